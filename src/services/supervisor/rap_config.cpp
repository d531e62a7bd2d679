// The configuration of the application message routing: which processes are registered,
// which operations are broadcast and to whom at start-up, who is served first for a
// sequential broadcast, and which confirms are also broadcast as indications. Change the
// routing here; rap1_7Init builds the routing tables from it.
#include "clock/hclk.h"
#include "sim/sap.h"
#include "supervisor/appi_ops.h"
#include "supervisor/rap.h"

namespace {

// A registration mask of process positions (positions in ar_rap_PS_ProcessesToBroadcastTo).
constexpr u32 P(u8 position) { return 1u << position; }
constexpr u8 kWctr = 0, kWnet = 1, kAtpctm = 2, kStk = 3, kUnused4 = 4, kMat = 5, kMmi = 6, kUnused9 = 9, kIrmc = 10,
             kDcm = 11, kMmsnet = 19, kWscust = 21;

constexpr t_rap_ProcessToBroadcastTo kUnused = {RAP_NO_PROCESS, RAP_BROADCAST_OFF, RAP_NO_PROCESS};
constexpr t_rap_ProcessToBroadcastTo own(t_ProcessName p) { return {p, 0, p}; }

// The registered processes, each its own stub (positions 0 to 22).
constexpr t_rap_ProcessToBroadcastTo ar_rap_PS_ProcessesToBroadcastTo[] = {
    own(RAP_WCTR),  own(RAP_WNET), own(RAP_ATPCTM), own(RAP_STK), kUnused,  own(RAP_MAT), own(RAP_MMI),  kUnused,
    kUnused,        kUnused,       own(RAP_IRMC),   own(RAP_DCM), kUnused,  kUnused,      kUnused,       kUnused,
    kUnused,        kUnused,       kUnused,         own(RAP_MMSNET), kUnused, own(RAP_WSCUST), kUnused,
};

// The indications broadcast in parallel, with their subscribers at start-up (none: by
// subscription only).
constexpr t_rap_ConfigParallel ar_rap_PS_ParallelBroadcastedMessages[] = {
    {MOBI_SAP_SMART_CARD_AVAILABLE_INFO_IND, P(kStk)},
    {MOBI_DSM_CONNECT_IND, P(kAtpctm) | P(kDcm)},
    {MOBI_DSM_DISCONNECT_IND, P(kAtpctm) | P(kDcm)},
    {MOBI_CLK_TIME_DATE_SETUP_IND, P(kUnused4) | P(kMmi)},
    {MOBI_CLK_EVENT_IND, P(kMmi)},
    {MOBI_CLK_ALARM_EVENT_IND, P(kUnused4) | P(kMmi)},
    {APPI_ACC_ERROR_IND, P(kAtpctm) | P(kMmi)},
    {APPI_ACC_SIM_CARD_IN_IND, P(kAtpctm) | P(kUnused4) | P(kMmi) | P(kUnused9) | P(kIrmc)},
    {APPI_ACC_SIM_CARD_OUT_IND, P(kAtpctm) | P(kUnused4) | P(kMmi) | P(kUnused9) | P(kIrmc)},
    {APPI_ACC_NEW_SIM_CARD_IN_IND, P(kWnet) | P(kAtpctm) | P(kMmi) | P(kMmsnet)},
    {APPI_ACC_PIN_STATUS_IND, P(kAtpctm) | P(kMmi)},
    {APPI_ACC_SIM_CONFIG_IND, P(kAtpctm) | P(kMmi)},
    {APPI_ACC_SERVICES_READY_IND, P(kAtpctm) | P(kMmi)},
    {APPI_SEC_PIN_VERIFY_IND, P(kAtpctm)},
    {APPI_SEC_PIN_UNBLOCK_IND, P(kAtpctm)},
    {APPI_SMS_WAITING_IND, P(kMmi)},
    {APPI_SMS_NO_WAITING_IND, P(kMmi)},
    {APPI_SMS_RECEIVE_MSG_IND, P(kAtpctm) | P(kMmi)},
    {APPI_SMS_RECEIVE_STATUS_REPORT_IND, P(kAtpctm) | P(kMmi)},
    {APPI_SMS_RECEIVE_MSG_WAP_IND, P(kWnet)},
    {APPI_CB_RECEIVE_MSG_IND, P(kAtpctm) | P(kMmi)},
    {APPI_CB_RECEIVE_MSG_PDU_IND, P(kAtpctm) | P(kMmi)},
    {APPI_PAP_BAT_FIELD_STATUS_IND, P(kAtpctm) | P(kMmi)},
    {APPI_PAP_CONNECTION_STATUS_IND, P(kMmi)},
    {APPI_PAP_READ_LANGUAGE_IND, 0},
    {APPI_PAP_SAVE_LANGUAGE_IND, P(kWctr) | P(kMmi)},
    {APPI_PAP_SAVE_PUCT_IND, P(kMmi)},
    {APPI_DIR_LIST_STATUS_IND, P(kWnet) | P(kMmi) | P(kMmsnet) | P(kWscust)},
    {APPI_SS_CHECK_SS_IND, P(kMmi)},
    {APPI_SS_UNSTRUCTURED_IND, P(kMmi)},
    {APPI_SS_UNSTRUCTURED_NOTIFY_IND, P(kMmi)},
    {APPI_SS_GET_PASSWORD_IND, P(kMmi)},
    {APPI_SS_FEATURE_SS_IND, P(kMmi)},
    {APPI_NET_REGISTRATION_IND, P(kWnet) | P(kAtpctm) | P(kMmi) | P(kDcm) | P(kMmsnet)},
    {APPI_NET_NO_REGISTRATION_IND, P(kWnet) | P(kAtpctm) | P(kMmi) | P(kDcm) | P(kMmsnet)},
    {APPI_NET_SAVE_PLMN_LIST_IND, P(kMmi)},
    {APPI_NET_GPRS_SWITCH_CLASS_IND, P(kWnet) | P(kAtpctm) | P(kDcm) | P(kMmsnet) | P(kWscust)},
    {APPI_NET_GPRS_AVAILABILITY_IND, P(kWnet) | P(kAtpctm) | P(kDcm) | P(kMmsnet) | P(kWscust)},
    {APPI_NET_NITZ_DATE_TIME_IND, P(kStk) | P(kMmi)},
    {APPI_CALL_ANSWER_IND, P(kAtpctm) | P(kMmi)},
    {APPI_CALL_BC_ACCEPT_IND, P(kAtpctm) | P(kMmi)},
    {APPI_CALL_BC_REJECT_IND, P(kAtpctm) | P(kMmi)},
    {APPI_CALL_COMPLETION_IND, P(kMmi)},
    {APPI_CALL_COST_IND, P(kMmi)},
    {APPI_CALL_CUG_INFO_IND, P(kMmi)},
    {APPI_CALL_DISCONNECT_IND, P(kAtpctm) | P(kStk) | P(kMmi)},
    {APPI_CALL_HOLD_IND, P(kMmi)},
    {APPI_CALL_MO_ALERT_IND, P(kMmi)},
    {APPI_CALL_MO_CONNECT_IND, P(kAtpctm) | P(kStk) | P(kMmi)},
    {APPI_CALL_MO_PROCEED_IND, P(kMmi)},
    {APPI_CALL_MO_SETUP_IND, P(kAtpctm) | P(kMmi)},
    {APPI_CALL_MPTY_IND, P(kMmi)},
    {APPI_CALL_NOTIFICATION_IND, P(kMmi)},
    {APPI_CALL_RETRIEVE_IND, P(kMmi)},
    {APPI_CALL_SETUP_IND, P(kAtpctm) | P(kMmi)},
    {APPI_CALL_USER_ALERT_IND, P(kAtpctm) | P(kMmi)},
    {APPI_CALL_COM_START_IND, P(kMmi) | P(kDcm)},
    {APPI_CALL_COM_END_IND, P(kMmi) | P(kDcm)},
    {APPI_CALL_ASYNC_DISCONNECT_IND, P(kAtpctm) | P(kStk) | P(kMmi)},
    {APPI_CALL_DTMF_SEND_FINISH_IND, 0},
    {APPI_CALL_CONNECT_NOTIFICATION_IND, 0},
    {APPI_CALL_DISCONNECT_NOTIFICATION_IND, 0},
    {APPI_CALL_MT_SETUP_NOTIFICATION_IND, 0},
    {APPI_STK_USER_ACTIVITY_IND, 0},
    {APPI_STK_IDLE_SCREEN_AVAILABLE_IND, 0},
    {APPI_STK_WAP_BROWSER_DEACTIVATED_IND, 0},
    {APPI_EDP_KEY_PRESSED_IND, P(kMat) | P(kMmi)},
    {APPI_EDP_KEY_RELEASED_IND, P(kMat) | P(kMmi)},
};
static_assert(sizeof ar_rap_PS_ParallelBroadcastedMessages / sizeof ar_rap_PS_ParallelBroadcastedMessages[0] == 68);

// The key information goes to one process at a time, the smallest priority number first.
constexpr t_rap_PrioritiesForSequentialBroadcast ar_rap_PS_PriorityOrderKeyInfoInd[] = {
    {RAP_WCTR, 16}, {RAP_MAT, 32}, {RAP_MMI, 48}, {RAP_NO_PROCESS, 0}};
constexpr t_rap_ConfigSequential ar_rap_PS_SequentialBroadcastedMessages[] = {
    {APPI_EDP_KEY_INFO_IND, P(kMat) | P(kMmi), ar_rap_PS_PriorityOrderKeyInfoInd},
};

// Confirms that also reach the other subscribers as the matching indication.
constexpr t_OperationType ar_rap_PS_CnfBroadcastedAsInd[] = {
    MOBI_CLK_TIME_DATE_SETUP_CNF, APPI_SEC_PIN_VERIFY_CNF, APPI_SEC_PIN_UNBLOCK_CNF,    APPI_CALL_MO_SETUP_CNF,
    APPI_CALL_MPTY_CNF,           APPI_CALL_HOLD_CNF,      APPI_CALL_RETRIEVE_CNF,      APPI_CALL_ANSWER_CNF,
    APPI_CALL_DISCONNECT_CNF,     APPI_PAP_SAVE_LANGUAGE_CNF, APPI_PAP_SAVE_PUCT_CNF,   APPI_NET_SAVE_PLMN_LIST_CNF,
    APPI_NET_REGISTRATION_CNF,    APPI_NET_GPRS_SWITCH_CLASS_CNF,
};

template <class T, u32 N>
constexpr u32 count(const T (&)[N]) {
  return N;
}

}  // namespace

const t_rap_Config ar_rap_PS_Config = {
    ar_rap_PS_ProcessesToBroadcastTo,       count(ar_rap_PS_ProcessesToBroadcastTo),
    ar_rap_PS_ParallelBroadcastedMessages,  count(ar_rap_PS_ParallelBroadcastedMessages),
    ar_rap_PS_SequentialBroadcastedMessages, count(ar_rap_PS_SequentialBroadcastedMessages),
    ar_rap_PS_CnfBroadcastedAsInd,          count(ar_rap_PS_CnfBroadcastedAsInd),
};

// The additional set: empty in this build.
const t_rap_AdditionalConfig ar_rap_CTM_Config = {nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0};
