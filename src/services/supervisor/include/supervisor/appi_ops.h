// Operation codes of the application messages that the routing configuration names (those
// of the SIM access process and the clock handler are in their own headers), by
// interface (the high byte names the owning process's interface, the low three bits the
// kind: 1 confirm, 3 indication). Each code belongs to the process that sends it; until
// that process is built its code lives here, and moves to the process's own header when
// it joins.
//
// The codes marked "(own)" are numbers of this header's own choosing, in a free place of
// the interface's numbering, for indications whose sender is not built yet.
#pragma once

#include "base/types.h"
#include "kernel/rtk.h"
#include "supervisor/acc.h"

enum t_appi_Operation : t_OperationType {
  // data service manager (0x21)
  MOBI_DSM_CONNECT_IND = 0x213B,
  MOBI_DSM_DISCONNECT_IND = 0x2143,
  // clock handler (0x24; its other codes are in clock/hclk.h): a setting confirm copied
  MOBI_CLK_TIME_DATE_SETUP_IND = 0x2403,
  // SIM-access supervisor ACC (0x25): supervisor/acc.h
  // security supervisor SPE (0x2A)
  APPI_SEC_PIN_VERIFY_CNF = 0x2A11,
  APPI_SEC_PIN_VERIFY_IND = 0x2A13,
  APPI_SEC_PIN_UNBLOCK_CNF = 0x2A19,
  APPI_SEC_PIN_UNBLOCK_IND = 0x2A1B,
  // SMS supervisor SPM (0x2B)
  APPI_SMS_RECEIVE_MSG_IND = 0x2B13,
  APPI_SMS_RECEIVE_STATUS_REPORT_IND = 0x2B33,  // (own)
  APPI_SMS_WAITING_IND = 0x2B3B,
  APPI_SMS_NO_WAITING_IND = 0x2B43,             // (own)
  APPI_SMS_RECEIVE_MSG_WAP_IND = 0x2BD3,
  // cell-broadcast supervisor SPB (0x2C)
  APPI_CB_RECEIVE_MSG_IND = 0x2C13,
  APPI_CB_RECEIVE_MSG_PDU_IND = 0x2C1B,
  // SIM-parameters supervisor SPP (0x2D)
  APPI_PAP_BAT_FIELD_STATUS_IND = 0x2D0B,
  APPI_PAP_CONNECTION_STATUS_IND = 0x2D13,
  APPI_PAP_READ_LANGUAGE_IND = 0x2D33,
  APPI_PAP_SAVE_LANGUAGE_CNF = 0x2D39,
  APPI_PAP_SAVE_LANGUAGE_IND = 0x2D3B,
  APPI_PAP_SAVE_PUCT_CNF = 0x2D51,
  APPI_PAP_SAVE_PUCT_IND = 0x2D53,
  // directory supervisor SPD (0x2E)
  APPI_DIR_LIST_STATUS_IND = 0x2E1B,
  // supplementary-services supervisor SPS (0x2F)
  APPI_SS_UNSTRUCTURED_IND = 0x2F43,
  APPI_SS_UNSTRUCTURED_NOTIFY_IND = 0x2F4B,
  APPI_SS_GET_PASSWORD_IND = 0x2F53,
  APPI_SS_CHECK_SS_IND = 0x2F63,  // (own)
  APPI_SS_FEATURE_SS_IND = 0x2F7B,
  // network supervisor SPN (0x30)
  APPI_NET_REGISTRATION_CNF = 0x3009,
  APPI_NET_REGISTRATION_IND = 0x300B,
  APPI_NET_NO_REGISTRATION_IND = 0x3013,
  APPI_NET_SAVE_PLMN_LIST_CNF = 0x3041,  // (own)
  APPI_NET_SAVE_PLMN_LIST_IND = 0x3043,  // (own)
  APPI_NET_GPRS_SWITCH_CLASS_CNF = 0x3059,
  APPI_NET_GPRS_SWITCH_CLASS_IND = 0x305B,
  APPI_NET_GPRS_AVAILABILITY_IND = 0x3063,
  APPI_NET_NITZ_NETWORK_NAME_IND = 0x306B,  // (own)
  APPI_NET_NITZ_DATE_TIME_IND = 0x3073,
  // call supervisor SPC (0x31)
  APPI_CALL_ANSWER_CNF = 0x3101,
  APPI_CALL_ANSWER_IND = 0x3103,
  APPI_CALL_BC_ACCEPT_IND = 0x310B,
  APPI_CALL_BC_REJECT_IND = 0x3113,
  APPI_CALL_COMPLETION_IND = 0x311B,  // (own)
  APPI_CALL_COST_IND = 0x3123,
  APPI_CALL_CUG_INFO_IND = 0x312B,
  APPI_CALL_DISCONNECT_CNF = 0x3131,
  APPI_CALL_DISCONNECT_IND = 0x3133,
  APPI_CALL_HOLD_CNF = 0x3141,
  APPI_CALL_HOLD_IND = 0x3143,
  APPI_CALL_MO_ALERT_IND = 0x314B,
  APPI_CALL_MO_CONNECT_IND = 0x3153,
  APPI_CALL_MO_PROCEED_IND = 0x315B,
  APPI_CALL_MO_SETUP_CNF = 0x3161,
  APPI_CALL_MO_SETUP_IND = 0x3163,
  APPI_CALL_MPTY_CNF = 0x3169,
  APPI_CALL_MPTY_IND = 0x316B,
  APPI_CALL_NOTIFICATION_IND = 0x3173,
  APPI_CALL_RETRIEVE_CNF = 0x3181,
  APPI_CALL_RETRIEVE_IND = 0x3183,
  APPI_CALL_SETUP_IND = 0x319B,
  APPI_CALL_USER_ALERT_IND = 0x31BB,
  APPI_CALL_COM_START_IND = 0x31C3,
  APPI_CALL_COM_END_IND = 0x31CB,
  APPI_CALL_ASYNC_DISCONNECT_IND = 0x31D3,
  APPI_CALL_DTMF_SEND_FINISH_IND = 0x31DB,
  APPI_CALL_CONNECT_NOTIFICATION_IND = 0x31E3,
  APPI_CALL_DISCONNECT_NOTIFICATION_IND = 0x31EB,
  APPI_CALL_MT_SETUP_NOTIFICATION_IND = 0x31FB,
  // SIM toolkit and its user interface
  APPI_STK_USER_ACTIVITY_IND = 0x36BB,
  APPI_STK_WAP_BROWSER_DEACTIVATED_IND = 0xC12B,
  APPI_STK_IDLE_SCREEN_AVAILABLE_IND = 0xC133,
  // editor process EDP (0x3A)
  APPI_EDP_KEY_INFO_IND = 0x3A53,
  APPI_EDP_KEY_PRESSED_IND = 0x3A5B,
  APPI_EDP_KEY_RELEASED_IND = 0x3A63,
};

// The processes the routing configuration registers.
constexpr t_ProcessName RAP_WCTR = 61;
constexpr t_ProcessName RAP_WNET = 62;
constexpr t_ProcessName RAP_ATPCTM = 56;
constexpr t_ProcessName RAP_STK = 57;
constexpr t_ProcessName RAP_MAT = 69;
constexpr t_ProcessName RAP_MMI = 54;
constexpr t_ProcessName RAP_IRMC = 23;
constexpr t_ProcessName RAP_DCM = 52;
constexpr t_ProcessName RAP_MMSNET = 103;
constexpr t_ProcessName RAP_WSCUST = 101;
