// The routing stage: every message and expired timer of the user interface passes here first.
// The running screen is parked while the applications' routing callbacks and the look's
// special cases run in a fresh working context; afterwards the parked screen comes back,
// unless a handler cleared the restore flag to keep the screen it started.
#include <cstring>

#include "mmi_core/lk.h"
#include "mmi_core/lk_apps.h"
#include "mmi_core/lk_ctx.h"
#include "mmi_core/lk_events.h"
#include "mmi_core/lk_mcc.h"
#include "mmi_core/lk_ops.h"
#include "mmi_core/lk_rout.h"
#include "lk_timer_numbers.h"
#include "storage/mea.h"
#include "trace/trace.h"

t_me s_me_save{};


const t_RoutMesHandler ga_RoutMesHandlerTable[] = {
    {WSCUST_WSCUST_TO_MMI_CLEAR_SCREEN_IND, SG_MMIDM},
    {WSCUST_WSCUST_TO_MMIDM_IND, SG_MMIDM},
    {WSCUST_WSCUST_TO_MMIDS_IND, SG_MMIDS},
    {MMI_SYNCML_SMPB_ACCESS_IND, SG_MMIDS},
    {MMI_SYNCML_SMO_ACCESS_IND, SG_MMIDS},
    {MMI_SYNCML_TASK_ACCESS_IND, SG_MMIDS},
    {APPI_MMI_MUSIC_ON_IND, SG_MPLIB},
    {APPI_MMI_MUSIC_OFF_IND, SG_MPLIB},
    {APPI_MMI_MUSIC_CTR_IND, SG_MPLIB},
    {APPI_MMI_MPLIB_MLAT_INIT_DONE_IND, SG_MPLIB},
    {MOBI_HBGM_PLAY_CNF, SG_MPLIB},
    {MOBI_HBGM_CTR_CNF, SG_MPLIB},
    {MOBI_HBGM_PROGRESS_IND, SG_MPLIB},
    {APPI_MMI_AUTOSKIP_NEXT_IND, SG_MPLIB},
    {MOBI_HBGM_AUTOSTOP_IND, SG_MPLIB},
    {APPI_MMI_AUTOSKIP_PREV_IND, SG_MPLIB},
    {APPI_MMI_BGM_EVENT_IND, SG_MPLIB},
    {MMGRCTR_MMI_DBREBUILD_STARTED_IND, SG_MPLIB},
    {MMGRCTR_MMI_DBREBUILD_START_ERR_IND, SG_MPLIB},
    {MMGRCTR_MMI_DBREBUILD_COMPLETED_IND, SG_MPLIB},
    {MAPI_KVM_BT_ACTIVATE_OK_IND, SG_TJAVA},
    {MAPI_KVM_BT_ACTIVATE_ERR_IND, SG_TJAVA},
    {MAPI_KVM_BT_DESACTIVATE_OK_IND, SG_TJAVA},
    {MAPI_KVM_BT_DESACTIVATE_ERR_IND, SG_TJAVA},
    {MAPI_KVM_EXIT_GO_IDLE_IND, SG_TJAVA},
    {MAPI_KVM_SUSPEND_CNF, SG_TJAVA},
    {MOBI_VPS_PROGRESS_IND, SG_MP},
    {MOBI_HPLY_PROGRESS_IND, SG_MP},
    {MOBI_VPS_FATAL_ERR_IND, SG_MP},
    {MOBI_HPLY_AUTOSTOP_IND, SG_MP},
    {APPI_MMI_MUSIC_AUTO_OFF_IND, SG_MP},
    {MOBI_LIST_AUTOSTOP_IND, SG_MP},
    {MOBI_HPLY_CRITICAL_ERR, SG_MP},
    {MOBI_VPS_PDP_ACTIVATION_IND, SG_MPS},
    {MOBI_VPS_DOWN_LOAD_IND, SG_MPS},
    {MOBI_HCCD_CRITICAL_ERR, SG_CAMCORDER},
    {MOBI_VES_AUTOSTOPREC_IND, SG_CAMCORDER},
    {MOBI_HCCD_AUTOSTOP_IND, SG_CAMCORDER},
    {MOBI_VPS_LIST_AUTOSTOP_IND, SG_EXPL},
    {MOBI_MEL_MIDI_STOP_IND, SG_EXPL},
    {MOBI_BT_AV_AUTOSTOP_IND, SG_BT},
    {MOBI_BT_AV_START_IND, SG_BT},
    {MOBI_BT_AVRCP_KEY_INFO_IND, SG_BT},
    {MOBI_BT_AVRCP_STOP_IND, SG_BT},
    {MOBI_BT_AV_START_CNF, SG_BT},
    {MOBI_BT_AV_SUSPEND_CNF, SG_BT},
    {MOBI_BT_AV_JUMP_CNF, SG_BT},
    {MOBI_BT_AV_START_ERR, SG_BT},
    {MOBI_BT_AV_SUSPEND_ERR, SG_BT},
    {MOBI_BT_AV_JUMP_ERR, SG_BT},
    {BT_FLASH_ICON_IND, SG_BT},
    {MOBI_BT_VIRTUAL_KEY_IND, SG_BT},
    {MOBI_BT_CONNECT_CNF, SG_BT},
    {MOBI_BT_AUDIO_REDIAL_IND, SG_BT},
    {MOBI_BT_AUTHORISE_IND, SG_BT},
    {MOBI_BT_SAPS_CONNECT_IND, SG_BT},
    {MOBI_BT_AUDIO_CALL_LOG_REDIAL_IND, SG_BT},
    {MOBI_BT_AUDIO_DIAL_IND, SG_BT},
    {MOBI_BT_AUDIO_MEMORY_DIAL_IND, SG_BT},
    {MOBI_BT_AUDIO_CALL_LOG_IND, SG_BT},
    {MOBI_BT_AUDIO_DTMF_IND, SG_BT},
    {MOBI_BT_CALL_TRANSFERED_IND, SG_BT},
    {MOBI_BT_PROGRESSBAR_UPDATE_IND, SG_BT},
    {MOBI_BT_OBEX_FTS_HOW_IND, SG_BT},
    {MOBI_BT_OBEX_OPP_SENDALL_IND, SG_BT},
    {MOBI_BT_REMOTE_PIN_CODE_IND, SG_BT},
    {MAPI_EMCTR_INFORMATION_IND, SG_EMAIL},
    {MAPI_EMCTR_NOTIFICATION_IND, SG_EMAIL},
    {MAPI_EMCTR_SESSION_START_IND, SG_EMAIL},
    {MAPI_EMCTR_SESSION_END_IND, SG_EMAIL},
    {MAPI_EMCTR_PROGRESS_BAR_UPDATE_IND, SG_EMAIL},
    {MAPI_ATPCTM_CONFIG_ATP_IND, SG_AT},
    {DCM_APPL_PDP_ACT_ICON_ON_IND, SG_AT},
    {DCM_APPL_PDP_DEACT_ICON_OFF_IND, SG_AT},
    {MAPI_ATP_CONNECT_IND, SG_AT},
    {MAPI_ATP_GET_PERMISSION_IND, SG_AT},
    {MAPI_ATP_WTIMEUI_UPDATE_IND, SG_AT},
    {APPI_PAP_CONNECTION_STATUS_IND, SG_PAP},
    {MOBI_HBAT_CHARGE_FULLED, SG_PAP},
    {APPI_PAP_BAT_FIELD_STATUS_IND, SG_PAP},
    {APPI_MMI_LOW_BATTERY_IND, SG_PAP},
    {APPI_PAP_SERVICES_IND, SG_PAP},
    {APPI_PAP_READ_CSP_CNF, SG_PAP},
    {APPI_PAP_READ_CSP_ERR, SG_PAP},
    {LK_OP_FACTORY_TEST_4501, SG_ED},
    {LK_OP_FACTORY_TEST_REFRESH_STOP, SG_ED},
    {MAPI_WCTR_INIT_HSER_CNF, SG_WAP},
    {MAPI_WCTR_ALERT_ASER_IND, SG_WAP},
    {MOBI_CLK_TIME_DATE_CNF, SG_SET},
    {APPI_STK_PLAY_TONE_IND, SG_ST},
    {APPI_STK_DISPLAY_TEXT_IND, SG_ST},
    {APPI_STK_SELECT_ITEM_IND, SG_ST},
    {APPI_STK_SETUP_MENU_IND, SG_ST},
    {APPI_STK_LAUNCH_BROWSER_IND, SG_ST},
    {APPI_STK_REMOVE_MENU_IND, SG_ST},
    {APPI_STK_MENU_SELECTION_CNF, SG_ST},
    {APPI_STK_SEND_SM_CNF, SG_ST},
    {APPI_STK_SEND_SM_ERR, SG_ST},
    {APPI_STK_SEND_SS_CNF, SG_ST},
    {APPI_STK_SEND_SS_ERR, SG_ST},
    {APPI_STK_SET_UP_IDLE_MODE_TEXT_IND, SG_ST},
    {APPI_STK_END_SESSION_IND, SG_ST},
    {APPI_STK_END_CALL_IND, SG_ST},
    {MOBI_CLK_TIME_DATE_SETUP_CNF, SG_TMDT},
    {APPI_NET_NITZ_DATE_TIME_IND, SG_TMDT},
    {APPI_CB_RECEIVE_MSG_IND, SG_CB},
    {APPI_CB_STATUS_IND, SG_CB},
    {APPI_NET_NO_REGISTRATION_IND, SG_NET},
    {APPI_NET_REGISTRATION_IND, SG_NET},
    {APPI_NET_REGISTRATION_START_IND, SG_NET},
    {APPI_NET_REGISTRATION_ERR, SG_NET},
    {APPI_NET_GPRS_AVAILABILITY_IND, SG_NET},
    {MOBI_HAU_CHANGE_ORGAN_IND, SG_CALL},
    {APPI_CALL_DISCONNECT_IND, SG_CALL},
    {APPI_CALL_ASYNC_DISCONNECT_IND, SG_CALL},
    {APPI_CALL_COM_END_IND, SG_CALL},
    {APPI_CALL_NOTIFICATION_IND, SG_CALL},
    {APPI_CALL_DISCONNECT_CNF, SG_CALL},
    {APPI_CALL_DISCONNECT_ERR, SG_CALL},
    {APPI_CALL_MO_PROCEED_IND, SG_CALL},
    {APPI_CALL_MO_SETUP_IND, SG_CALL},
    {APPI_CALL_MO_PROGRESS_IND, SG_CALL},
    {APPI_CALL_MO_ALERT_IND, SG_CALL},
    {APPI_CALL_MO_CONNECT_IND, SG_CALL},
    {APPI_CALL_SETUP_IND, SG_CALL},
    {APPI_CALL_USER_ALERT_IND, SG_CALL},
    {APPI_CALL_READ_CNF, SG_CALL},
    {APPI_SMS_RECEIVE_MSG_IND, SG_SMS},
    {APPI_SMS_STATUS_MSG_LIST_IND, SG_SMS},
    {APPI_SMS_SEND_MSG_CNF, SG_SMS},
    {APPI_SMS_SEND_MSG_ERR, SG_SMS},
    {APPI_SMS_RECEIVE_MSG_OTA_SETTING_IND, SG_SMS},
    {APPI_SMS_SERVICES_IND, SG_SMS},
    {APPI_SS_SERVICES_IND, SG_SS},
    {APPI_SS_UNSTRUCTURED_NOTIFY_IND, SG_SS},
    {APPI_ACC_NEW_SIM_CARD_IN_IND, SG_ACC},
    {APPI_ACC_SIM_CONFIG_IND, SG_ACC},
    {MOBI_CLK_ALARM_EVENT_IND, SG_ALARM},
    {APPI_DIR_LIST_STATUS_IND, SG_PB},
    {MAPI_SMO_VNOTE_COMPLETE_IND, SG_VNT},
    {MAPI_AUP_RECORD_PROGRESS_IND, SG_SRG},
    {MAPI_AUP_RECORD_END_IND, SG_SRG},
    {MAPI_AUP_PLAY_END_IND, SG_SRG},
    {MAPI_AUP_ERROR_IND, SG_SRG},
    {MAPI_AUP_PLAY_PROGRESS_IND, SG_SRG},
    {HRFM_DRV_RECORD_TIMEINFO_IND, SG_FM},
    {APPI_MMID_RECORDING_END_IND, SG_MMID},
    {APPI_MMID_RECORDING_RUN_IND, SG_MMID},
    {MMGRCTR_MMI_MTP_CONNECT_IND, SG_FBOX},
    {MMGRCTR_MMI_MTP_DISCONNECT_IND, SG_FBOX},
    {MOBI_SMILE_DETECT_CAPTURE_IND, SG_CAMERA},
    {APPI_PAP_READ_PUCT_CNF, SG_AOC},
    {APPI_SMS_CB_HZ_UPDATE_IND, SG_CB},
    {MAPI_KVM_ALARM_BASED_PUSH_IND, SG_TJAVA},
    {MAPI_KVM_EXIT_GO_RETURN_AFTER_EXCEPTION_IND, SG_TJAVA},
};
const size_t gv_RoutMesHandlerCount = sizeof ga_RoutMesHandlerTable / sizeof ga_RoutMesHandlerTable[0];

const t_RoutTimerHandler ga_RoutTimerHandlerTable[48] = {
    {lk_TimerId(TIMER_INS_PHN_TO_DB), SG_FBOX},
    {lk_TimerId(TIMER_INS_MMC_TO_DB), SG_FBOX},
    {lk_TimerId(TIMER_MPLIB_MLAT_INIT), SG_MPLIB},
    {lk_TimerId(TIMER_MP_NO_ACTION_TIMER), SG_MPLIB},
    {lk_TimerId(TIMER_STOPWATCH), SG_WATCH},
    {lk_TimerId(TIMER_ALARM_OUT_NOINPUT), SG_ALARM},
    {lk_TimerId(TIMER_ALARM_ALERT_MELODY_VIB), SG_ALARM},
    {lk_TimerId(TIMER_ALARM_ALERT_SET_MENU), SG_ALARM},
    {lk_TimerId(TIMER_AUTOPOWER_OFF), SG_ALARM},
    {lk_TimerId(TIMER_QUILLBOX), SG_SMS},
    {lk_TimerId(TIMER_SOS), SG_SMS},
    {lk_TimerId(TIMER_SOS_ALERT_VIB), SG_SMS},
    {lk_TimerId(TIMER_SMS_MOBILE_TRACKER), SG_SMS},
    {lk_TimerId(TIMER_SMS_ALERT), SG_SMS},
    {lk_TimerId(TIMER_SMS_VIB), SG_SMS},
    {lk_TimerId(TIMER_SMS_ALERT_MESSAGE_TONE), SG_SMS},
    {lk_TimerId(TIMER_VVM_SMS_RETRY_QUERY), SG_SMS},
    {lk_TimerId(TIMER_MMS_ALERT), SG_MMS},
    {lk_TimerId(TIMER_MMS_VIB), SG_MMS},
    {lk_TimerId(TIMER_MMS_GIF_TIMER), SG_MMS},
    {lk_TimerId(TIMER_MMS_SLIDE_LCD_OFF), SG_MMS},
    {lk_TimerId(TIMER_EMAIL_ALERT), SG_EMAIL},
    {lk_TimerId(TIMER_EMAIL_VIB), SG_EMAIL},
    {lk_TimerId(TIMER_AUTO_ANSWER), SG_CALL},
    {lk_TimerId(TIMER_REDIALMODE), SG_CALL},
    {lk_TimerId(TIMER_LONG_DTMF), SG_CALL},
    {lk_TimerId(TIMER_STK_NO_RESP), SG_ST},
    {lk_TimerId(TIMER_ST_PLAY_TONE), SG_ST},
    {lk_TimerId(TIMER_ST_DISPLAY_TEXT), SG_ST},
    {lk_TimerId(TIMER_INCOMMIGCALL_ALERT_MELODY_VIB), SG_SET},
    {lk_TimerId(TIMER_INCOMING_ALERT_SET_MENU), SG_SET},
    {lk_TimerId(TIMER_SMS_ALERT_SET_MENU), SG_SET},
    {lk_TimerId(TIMER_MMS_ALERT_SET_MENU), SG_SET},
    {lk_TimerId(TIMER_EMAIL_ALERT_SET_MENU), SG_SET},
    {lk_TimerId(TIMER_ME_FREEZE), SG_ACC},
    {lk_TimerId(TIMER_INIT_DELAY), SG_ACC},
    {lk_TimerId(TIMER_RTC_INIT_REQ), SG_ACC},
    {lk_TimerId(TIMER_CB_REDISPLAY), SG_CB},
    {lk_TimerId(TIMER_CAMERA_SHOT), SG_CAMERA},
    {lk_TimerId(TIMER_CAMERA_SCREEN_DISPLAY), SG_CAMERA},
    {lk_TimerId(TIMER_CAMERA_SLIDE_SHOW), SG_CAMERA},
    {lk_TimerId(TIMER_CAMERA_NO_ACTION), SG_CAMERA},
    {lk_TimerId(TIMER_DIR), SG_PB},
    {lk_TimerId(TIMER_SYNCDM_UI_TIMEOUT), SG_MMIDM},
    {lk_TimerId(TIMER_MP_VOLUME), SG_MPA},
    {lk_TimerId(TIMER_MPV_NO_ACTION), SG_MPV},
    {lk_TimerId(TIMER_MPV_DISPLAY_VOLUME), SG_MPV},
    {lk_TimerId(TIMER_MPV_DISPLAY_CONTROL), SG_MPV},
};

const t_OperationType ga_BroadcastMsgTable[1] = {MOBI_HECI_PHONE_CLOSE_DETECTION_IND};

const u8 ga_PhoneOpenRoutSGTable[10] = {SG_LKMCC, SG_CALL, SG_CAMERA, SG_MP, SG_ED, SG_SMS, SG_MMS, SG_NET, SG_MPLIB, SG_MMIDM};
const u8 ga_PhoneCloseRoutSGTable[18] = {SG_LKMCC, SG_CALL, SG_CAMERA, SG_TJAVA, SG_EMAIL, SG_MMS, SG_SMS, SG_ED, SG_MP,
                                         SG_SET, SG_SEC, SG_TMDT, SG_SS, SG_NET, SG_MPLIB, SG_MMIDM, SG_IM, SG_EXPL};

u8 lk1_RoutMesServiceGroup(t_OperationType operation) {
  for (size_t i = 0; i < gv_RoutMesHandlerCount; ++i)
    if (ga_RoutMesHandlerTable[i].v_OperationType == operation) return ga_RoutMesHandlerTable[i].v_ServiceGroup;
  return SG_NOT_SET;
}

u8 lk1_RouteMessage(const t_RoutMesHandler* rows, size_t count, const t_rout_func* callbacks, t_mes* mes,
                    u8* restore, bool* routed) {
  *routed = false;
  for (size_t i = 0; i < count; ++i) {
    if (rows[i].v_OperationType != mes->v_OperationType) continue;
    *routed = true;
    return callbacks[rows[i].v_ServiceGroup](mes, restore);
  }
  return 2;
}

u8 lk1_RouteTimer(const t_RoutTimerHandler* rows, size_t count, const t_rout_func* callbacks, t_mes* mes,
                  u8* restore, bool* routed) {
  *routed = false;
  u8 result = 2;
  for (size_t i = 0; i < count; ++i) {
    if (rows[i].v_TimerID != mes->v_TimerID) continue;
    *routed = true;
    result = callbacks[rows[i].v_ServiceGroup](mes, restore);
  }
  return result;
}

namespace {

// MEA's word on the applications' directories: they are noted; when they go the user
// interface lets them go at once, and at a power-off it has nothing to close.
u8 lk_MeaDirectories(t_mea_MapiAvailableDirInd* m) {
  const t_OperationType op = m->s_Header.s_FsmHeader.v_OperationType;
  tra1_3trace(LK_PROCESS, "volume %u: %u application directories %s", unsigned(m->v_VolumeId),
              unsigned(m->s_ApplicationIdList.v_ApplicationIdListNb),
              op == MAPI_MEA_AVAILABLE_DIR_IND ? "available" : "gone");
  if (m->s_ApplicationIdList.p_ApplicationIdList != nullptr) RtkReleaseMemory(m->s_ApplicationIdList.p_ApplicationIdList);
  m->s_ApplicationIdList.p_ApplicationIdList = nullptr;
  if (op == MAPI_MEA_REMOVE_DIR_IND) {
    auto* rsp = static_cast<t_mea_MapiHeaderOnly*>(RtkGetMemory(sizeof(t_mea_MapiHeaderOnly)));
    Rtk05_2SendMsgToProcess(LK_PROCESS, MEA_PROCESS, MAPI_MEA_REMOVE_DIR_RSP, rsp);
  }
  return 1;
}

u8 lk_MeaShutDown() {
  auto* cnf = static_cast<t_mea_MapiHeaderOnly*>(RtkGetMemory(sizeof(t_mea_MapiHeaderOnly)));
  Rtk05_2SendMsgToProcess(LK_PROCESS, MEA_PROCESS, MAPI_MEA_SHUT_DOWN_APPLI_CNF, cnf);
  return 1;
}

// The look's own handling of the messages that must be seen whatever screen is shown: keys,
// the slide and the system events have their rules, MEA is answered. True when the operation
// is one of them; *result then holds the answer.
bool lk_SpecialMessage(u8* result, u8* restore) {
  if (lk1_RoutKeyEvent(result, restore) || lk1_RoutSystemEvent(result, restore)) return true;
  switch (p_mes->v_OperationType) {
    case MAPI_MEA_AVAILABLE_DIR_IND:
    case MAPI_MEA_REMOVE_DIR_IND:
      *result = lk_MeaDirectories(static_cast<t_mea_MapiAvailableDirInd*>(p_mes->v_Inparam));
      return true;
    case MAPI_MEA_SHUT_DOWN_APPLI_REQ: *result = lk_MeaShutDown(); return true;
    default: return false;
  }
}

// The indication tables of the look state: the first, then the second (or none).
void lk_IndicationTables(const t_lk_RootRow** first, const t_lk_RootRow** second) {
  *second = nullptr;
  switch (gs_look.v_State) {
    case MMI_STATE_INIT: *first = ga_ind_init; break;
    case MMI_STATE_WAIT: *first = ga_ind_wait; break;
    case MMI_STATE_OPERATIONAL: *first = ga_ind_operational; *second = ga_ind_operational_no_disp; break;
    case MMI_STATE_WAP: *first = ga_ind_wap_disp; *second = ga_ind_wap_no_disp; break;
    case MMI_STATE_JAVA: *first = ga_ind_java_disp; *second = ga_ind_java_no_disp; break;
    default: *first = ga_ind_failure; break;
  }
}

// An indication nobody claimed: kept for the running screen and the root state machine when
// the state's tables list it, else consumed here.
u8 lk_UnclaimedIndication() {
  const t_lk_RootRow* first = nullptr;
  const t_lk_RootRow* second = nullptr;
  lk_IndicationTables(&first, &second);
  if (lk_FindRootRow(first, p_mes->v_OperationType) != nullptr) return 2;
  gs_look.v_UpdateIdleScreen = 0;
  if (second != nullptr && lk_FindRootRow(second, p_mes->v_OperationType) != nullptr) return 2;
  tra1_3trace(LK_PROCESS, "lk1_1rout_fsm: 0x%04X not accepted in look state %u", p_mes->v_OperationType, gs_look.v_State);
  return 1;
}

constexpr t_ProcessName LK_EDITOR_PROCESS = 58;
constexpr t_ProcessName LK_MMID_PROCESS = 127;

u8 lk_OtherMessage(u8* restore) {
  const t_ProcessName sender = static_cast<t_ProcessName>(p_mes->s_Transmitter & 0xFF);
  if (sender == LK_MMID_PROCESS) return mmid0_7rout(p_mes, restore);
  if (p_mes->v_MessageType == LK_MSG_IND && sender != LK_EDITOR_PROCESS) return lk_UnclaimedIndication();
  return 2;
}

bool lk_RedrawsIdleScreen(t_TimerID id) {
  static constexpr u8 redraw[] = {TIMER_NO_KEY,  TIMER_DISPLAY,     TIMER_TGETKEY_TIMEOUT, TIMER_INIT_DELAY,
                                  TIMER_CALL_RETRY, TIMER_CB_REDISPLAY, TIMER_SMS_ALERT,    TIMER_MMS_ALERT,
                                  TIMER_EMAIL_ALERT, TIMER_SYNCDM_UI_TIMEOUT, TIMER_KEYLOCK, TIMER_IDLE_SEARCHING,
                                  TIMER_NO_CALL};
  for (u8 n : redraw)
    if (id == lk_TimerId(n)) return true;
  return id == 0x1F7E || id == ((static_cast<t_TimerID>(LK_PROCESS) << 16) | 0x1F7E);
}

}  // namespace

u8 lk1_1rout_fsm() {
  u8 restore = 1;
  u8 result = 2;
  gs_look.v_UpdateIdleScreen = 1;
  gs_look.v_InRout = 1;

  // Park the running screen and hand the handlers a fresh working context.
  s_me_save = gs_look.s_me;
  t_me& work = gs_look.s_me;
  std::memset(&work.s_InterfaceLookSg, 0, sizeof work.s_InterfaceLookSg);
  std::memset(work.a_Widget, 0, sizeof work.a_Widget);
  work.v_State = MCC_ZERO_S;

  if (p_mes->v_IsTimer) {
    bool routed = false;
    result = lk1_RouteTimer(ga_RoutTimerHandlerTable, 48, rout_func_tab, p_mes, &restore, &routed);
    if (!routed) result = lk1_RoutLookTimer(&restore);
    gs_look.v_UpdateIdleScreen = lk_RedrawsIdleScreen(p_mes->v_TimerID) ? 1 : 0;
  } else {
    bool routed = false;
    result = lk1_RouteMessage(ga_RoutMesHandlerTable, gv_RoutMesHandlerCount, rout_func_tab, p_mes, &restore, &routed);
    if (lk6_3IsContextStored(2) != 0 && lk5_10IsStoredBroadcastMsg(p_mes->v_OperationType) == 0) {
      for (t_OperationType op : ga_BroadcastMsgTable)
        if (op == p_mes->v_OperationType) lk5_9BroadcastMsg(p_mes);
    }
    if (!routed && !lk_SpecialMessage(&result, &restore)) result = lk_OtherMessage(&restore);
  }

  if (restore == 1) {
    // Nothing took the screen over: what the working context registered is released and the
    // parked screen comes back as it was.
    lk6_ClearRestoreProc(&work, LK_CTX_CURRENT);
    gs_look.s_me = s_me_save;
  } else {
    // The new screen stays: the parked one is released.
    lk6_ClearContextPtr(&s_me_save);
  }
  gs_look.v_InRout = 0;
  if (gs_look.v_State == MMI_STATE_INIT || gs_look.v_State == MMI_STATE_WAIT ||
      (gs_look.v_flag & (FL_INCALL | FL_AT_CALL)) != 0)
    gs_look.v_UpdateIdleScreen = 1;
  return result;
}
