// Operation codes the look's tables and instructions name whose senders are not built yet.
// Codes of built senders come from their own headers, included here.
#pragma once

#include "base/types.h"
#include "battery/hbat.h"
#include "clock/hclk.h"
#include "storage/volman.h"
#include "supervisor/appi_ops.h"
#include "supervisor/appi_ops.h"

constexpr t_OperationType APPI_BT_AUDIO_TEST_IND = 0xB07B;
constexpr t_OperationType APPI_CALL_ANSWER_ERR = 0x3102;
constexpr t_OperationType APPI_CALL_CHECK_EMERGENCY_CNF = 0xC101;
constexpr t_OperationType APPI_CALL_DISCONNECT_ERR = 0x3132;
constexpr t_OperationType APPI_CALL_ECT_IND = 0x313B;
constexpr t_OperationType APPI_CALL_EMERGENCY_NUMBERS_CNF = 0xC109;
constexpr t_OperationType APPI_CALL_HOLD_ERR = 0x3142;
constexpr t_OperationType APPI_CALL_MO_SETUP_ERR = 0x3162;
constexpr t_OperationType APPI_CALL_RETRIEVE_ERR = 0x3182;
constexpr t_OperationType APPI_CALL_SERVICES_IND = 0x3193;
constexpr t_OperationType APPI_DIR_SERVICES_IND = 0x2E4B;
constexpr t_OperationType APPI_EDP_QP2_ENTERMENU_IND = 0x3A93;
constexpr t_OperationType APPI_EGSTO_SYNC_IND = 0x38B3;
constexpr t_OperationType APPI_EXPL_COMPLETE_DB_REBUILD_IND = 0x36D3;
constexpr t_OperationType APPI_EXPL_COMPLETE_DB_REBUILD_MMC_IND = 0x36E3;
constexpr t_OperationType APPI_EXPL_ERROR_DB_REBUILD_IND = 0x36DB;
constexpr t_OperationType APPI_EXPL_ERROR_DB_REBUILD_MMC_IND = 0x36EB;
constexpr t_OperationType APPI_GCALL_PDP_DEACTIVATE_COMPLETE_IND = 0x3313;
constexpr t_OperationType APPI_GCALL_PDP_MODIFICATION_COMPLETE_IND = 0x331B;
constexpr t_OperationType APPI_MMI_BGM_EVENT_IND = 0x3653;
constexpr t_OperationType APPI_MMI_FM_RADIO_SLEEP_IND = 0x36F3;
constexpr t_OperationType APPI_MMI_LOW_BATTERY_IND = 0x362B;
constexpr t_OperationType APPI_MMI_MUSIC_AUTO_OFF_IND = 0x3663;
constexpr t_OperationType APPI_MMI_MUSIC_CTR_IND = 0x367B;
constexpr t_OperationType APPI_MMI_MUSIC_OFF_IND = 0x3673;
constexpr t_OperationType APPI_MMI_MUSIC_ON_IND = 0x366B;
constexpr t_OperationType APPI_PAP_SERVICES_IND = 0x2D43;
constexpr t_OperationType APPI_SMS_RECEIVE_MSG_MY5_VVM_IND = 0x2BE3;
constexpr t_OperationType APPI_SMS_SEND_MSG_CNF = 0x2B09;
constexpr t_OperationType APPI_SMS_SEND_MSG_ERR = 0x2B0A;
constexpr t_OperationType APPI_SMS_SEND_MSG_VVM_CNF = 0x2BD9;
constexpr t_OperationType APPI_SMS_SEND_MSG_VVM_ERR = 0x2BDA;
constexpr t_OperationType APPI_SMS_SERVICES_IND = 0x2B03;
constexpr t_OperationType APPI_SMS_STATUS_MSG_LIST_IND = 0x2B83;
constexpr t_OperationType APPI_STK_ABORT_SESSION_IND = 0x399B;
constexpr t_OperationType APPI_STK_CONTROL_BY_SIM_IND = 0x3923;
constexpr t_OperationType APPI_STK_DISPLAY_TEXT_IND = 0x392B;
constexpr t_OperationType APPI_STK_END_CALL_IND = 0x397B;
constexpr t_OperationType APPI_STK_END_SESSION_IND = 0x3993;
constexpr t_OperationType APPI_STK_GET_INKEY_IND = 0x3933;
constexpr t_OperationType APPI_STK_GET_INPUT_IND = 0x3943;
constexpr t_OperationType APPI_STK_LANGUAGE_NOTIFICATION_IND = 0x39AB;
constexpr t_OperationType APPI_STK_NOTIFICATION_IND = 0x3913;
constexpr t_OperationType APPI_STK_PLAY_TONE_IND = 0x3953;
constexpr t_OperationType APPI_STK_REFRESH_IND = 0x398B;
constexpr t_OperationType APPI_STK_SELECT_ITEM_IND = 0x395B;
constexpr t_OperationType APPI_STK_SETUP_CALL_IND = 0x391B;
constexpr t_OperationType APPI_STK_SET_UP_IDLE_MODE_TEXT_IND = 0x39B3;
constexpr t_OperationType BT_FLASH_ICON_IND = 0x125B;
constexpr t_OperationType DCM_APPL_PDP_ACT_ICON_ON_IND = 0x3473;
constexpr t_OperationType DCM_APPL_PDP_DEACT_ICON_OFF_IND = 0x347B;
constexpr t_OperationType HRFM_DRV_RECORD_TIMEINFO_IND = 0x5B5B;
constexpr t_OperationType HRFM_RADIO_RECORD_AUTOSTOP_IND = 0x5B23;
constexpr t_OperationType MAPI_ASYNC_REQ_MMI_CONFIRM_IND = 0x6223;
constexpr t_OperationType MAPI_ASYNC_REQ_MMI_POPUP_DISPLAY_IND = 0x6233;
constexpr t_OperationType MAPI_EMCTR_CHECK_NEW_MAIL_IND = 0x6053;
constexpr t_OperationType MAPI_EMCTR_EMN_CHECK_NEW_MAIL_IND = 0x6083;
constexpr t_OperationType MAPI_EMCTR_INFORMATION_IND = 0x606B;
constexpr t_OperationType MAPI_EMCTR_RETRIEVING_MAIL_IND = 0x6063;
constexpr t_OperationType MAPI_EMCTR_SECURE_INVALID_IND = 0x607B;
constexpr t_OperationType MAPI_EMCTR_SENDING_MAIL_IND = 0x605B;
constexpr t_OperationType MAPI_EMCTR_VVM_CHECK_GREETING_MAIL_IND = 0x609B;
constexpr t_OperationType MAPI_EMCTR_VVM_CHECK_GREETING_UPLOAD_MAIL_IND = 0x60A3;
constexpr t_OperationType MAPI_EMCTR_VVM_CHECK_NEW_MAIL_IND = 0x6093;
constexpr t_OperationType MAPI_KVM_MMI_INSTALL_END_IND = 0x614B;
constexpr t_OperationType MAPI_KVM_MMI_SEND_SMS_IND = 0x6143;
constexpr t_OperationType MAPI_KVM_REQ_END_SHUTDOWN_IND = 0x6243;
constexpr t_OperationType MAPI_KVM_REQ_INPUTMODE_LANGSEL_DISP_IND = 0x61BB;
constexpr t_OperationType MAPI_LAUNCH_BOOKMARK_BY_BROWSER_IND = 0xADDB;
constexpr t_OperationType MAPI_LAUNCH_EMAIL_BY_MAILTO_IND = 0xADBB;
constexpr t_OperationType MAPI_LAUNCH_FILEMANAGER_BY_BROWSER_IND = 0xADCB;
constexpr t_OperationType MAPI_LAUNCH_IME_IND = 0xADB3;
constexpr t_OperationType MAPI_LAUNCH_INPUTDIALOG_BY_BROWSER_IND = 0xADE3;
constexpr t_OperationType MAPI_LAUNCH_MESSAGEBOX_BY_BROWSER_IND = 0xADD3;
constexpr t_OperationType MAPI_LAUNCH_SMS_OR_MMS_BY_BROWSER_IND = 0xADC3;
constexpr t_OperationType MAPI_SMO_VNOTE_COMPLETE_IND = 0x811B;
constexpr t_OperationType MAPI_WCTR_ACTIVATE_UI_MENU_IND = 0x3D0B;
constexpr t_OperationType MAPI_WCTR_ALERT_ASER_IND = 0x3D83;
constexpr t_OperationType MAPI_WCTR_COMMON_BROWSERSCRIPT_IND = 0xAD7B;
constexpr t_OperationType MAPI_WCTR_COMMON_DOWNLOAD_IND = 0xAD93;
constexpr t_OperationType MAPI_WCTR_COMMON_POPUP_IND = 0xAD9B;
constexpr t_OperationType MAPI_WCTR_DEACTIVATE_HSER_CNF = 0x3D19;
constexpr t_OperationType MAPI_WCTR_DOWNLOAD_PRE_IND = 0x3DB3;
constexpr t_OperationType MAPI_WCTR_DOWNLOAD_SUCCESS_IND = 0x3DAB;
constexpr t_OperationType MAPI_WCTR_JAR_ONLY_DOWNLOAD_START_IND = 0xAD13;
constexpr t_OperationType MAPI_WCTR_PUSHOFF_ASER_IND = 0x3DEB;
constexpr t_OperationType MAPI_WCTR_PUSHON_ASER_IND = 0x3DE3;
constexpr t_OperationType MAPI_WCTR_PUSH_MSG_NOTIFY_IND = 0x3DF3;
constexpr t_OperationType MAPI_WCTR_REQUEST_CLIENT_CERT_SELECT_IND = 0xADAB;
constexpr t_OperationType MAPI_WCTR_REQUEST_SERVER_CERT_CONFIRM_IND = 0xADA3;
constexpr t_OperationType MAPI_WCTR_START_STREAMING_IND = 0x3D7B;
constexpr t_OperationType MAPI_WCTR_WAPSAR_POST_MESSAGE_SENT_IND = 0xAD0B;
constexpr t_OperationType MAPI_WCTR_WML_CALL_ASER_IND = 0x3D23;
constexpr t_OperationType MAPI_WNET_REQ_CHANGE_BEARER_STATE_IND = 0x3E63;
constexpr t_OperationType MMI_SYNCML_SMPB_ACCESS_IND = 0x3633;
constexpr t_OperationType MOBI_BT_ATCMD_DUT_IND = 0xB003;
constexpr t_OperationType MOBI_BT_AUTHORISE_IND = 0xAE23;
constexpr t_OperationType MOBI_BT_AVRCP_KEY_INFO_IND = 0xB053;
constexpr t_OperationType MOBI_BT_AVRCP_STOP_IND = 0xB05B;
constexpr t_OperationType MOBI_BT_AV_CONNECT_IND = 0xB033;
constexpr t_OperationType MOBI_BT_AV_DISCONNECT_IND = 0xB03B;
constexpr t_OperationType MOBI_BT_AV_START_IND = 0xB043;
constexpr t_OperationType MOBI_BT_JSR82_OFFLINE_MODE_IND = 0xB0AB;
constexpr t_OperationType MOBI_BT_OBEX_FTS_HOW_IND = 0xAFAB;
constexpr t_OperationType MOBI_BT_OBEX_FTS_PUT_IND = 0xAF8B;
constexpr t_OperationType MOBI_BT_RECEIVE_OBJECT_COMPLETE_IND = 0xAF4B;
constexpr t_OperationType MOBI_BT_VIRTUAL_KEY_IND = 0xAEEB;
constexpr t_OperationType MOBI_ENV_SELECT_USB_PROFILE_IND = 0x9D4B;
constexpr t_OperationType MOBI_HECI_PHONE_CLOSE_DETECTION_IND = 0x4B43;
constexpr t_OperationType MOBI_HECI_PHONE_OPEN_DETECTION_IND = 0x4B3B;
constexpr t_OperationType MOBI_HPLY_AUTOSTOP_IND = 0xB763;
constexpr t_OperationType MOBI_LIST_AUTOSTOP_IND = 0x7B7B;
constexpr t_OperationType MOBI_MEL_MIDI_STOP_IND = 0x0BC3;
constexpr t_OperationType MOBI_MIS_ACTIVATE_CNF = 0x1331;
constexpr t_OperationType MOBI_MIS_ACTIVATE_ERR = 0x1332;
constexpr t_OperationType MOBI_VPS_PDP_ACTIVATION_IND = 0x7693;
constexpr t_OperationType WSCUST_WSCUST_TO_MMIDS_SYNC_STATUS_IND = 0x6533;

// Look timers: process 54 in the high half, 0x3600 and the timer number below.
constexpr t_TimerID LK_TIMER_AUTO_ANSWER = 0x363604;
constexpr t_TimerID LK_TIMER_CALL_DTMF_STRING = 0x36362D;
constexpr t_TimerID LK_TIMER_KEYPAD_LOCKED = 0x363638;
constexpr t_TimerID LK_TIMER_BSRP_ABORT = 0x36364A;
constexpr t_TimerID LK_TIMER_STK_NO_RESP = 0x363646;
