// System events in the routing stage: the minute tick, a change of screen direction, the
// switch-off request, the USB cable and its function, a PC synchronisation, the volumes and
// the memory card, and the AT server's requests. They concern every screen, so the stage
// handles them before any script sees them.
#include <algorithm>
#include <cstring>

#include "clock/hclk.h"
#include "media_library/mmgrctr.h"
#include "mmi_core/lk.h"
#include "mmi_core/lk_apps.h"
#include "mmi_core/lk_ctx.h"
#include "mmi_core/lk_events.h"
#include "mmi_core/lk_mcc.h"
#include "mmi_core/lk_ops.h"
#include "mmi_core/lk_rout.h"
#include "mmi_draw/lk_draw.h"
#include "mmi_files/gfl.h"
#include "hwlayer/mel.h"
#include "storage/volman.h"
#include "trace/trace.h"
#include "lk_timer_numbers.h"

u8 gv_PlugInOutState = 0, gv_mtp_connect_state = 0, gv_BlockMassAOC = 0, gv_BlockMtp = 0, gv_BlockMtpAOC = 0,
   gv_BlockAOC = 0;
u8 gv_USBclass = 0;
u8 gv_EasyLoading = 0;
u8 gv_PhoneMemoryAvailable = 0;
u8 gs_IdleClock = 0;
u8 gv_MpMessageWait = 0;

u8 DspReadFsifReq[20], DspExecFscdReq[76], DspExecFsciReq[76], DspExecFsdiReq[76], DspExecFsdlReq[76],
    DspExecFsfeReq[66], DspExecFsfrReq[66], DspExecFsfwReq[100], DspExecFsslReq[82], DspExecFsfnReq[128],
    DspExecFsstReq[116], DspReadCmgrReq[16], DspExecCmgrReq[26], DspExecCmgwReq[276], DspExecCmgdReq[16];

const t_lk_AtRequestRow ga_lk_AtRequestTable[] = {
    {APPI_IMGMEL_READ_FSIF_REQ, DspReadFsifReq, sizeof DspReadFsifReq, mcc_sms_read_fsif_req},
    {APPI_IMGMEL_READ_FSCD_REQ, nullptr, 0, mcc_sms_read_fscd_req},
    {APPI_IMGMEL_EXEC_FSCD_REQ, DspExecFscdReq, sizeof DspExecFscdReq, mcc_sms_exec_fscd_req},
    {APPI_IMGMEL_EXEC_FSCI_REQ, DspExecFsciReq, sizeof DspExecFsciReq, mcc_sms_exec_fsci_req},
    {APPI_IMGMEL_EXEC_FSDI_REQ, DspExecFsdiReq, sizeof DspExecFsdiReq, mcc_sms_exec_fsdi_req},
    {APPI_IMGMEL_EXEC_FSDL_REQ, DspExecFsdlReq, sizeof DspExecFsdlReq, mcc_sms_exec_fsdl_req},
    {APPI_IMGMEL_EXEC_FSFE_REQ, DspExecFsfeReq, sizeof DspExecFsfeReq, mcc_sms_exec_fsfe_req},
    {APPI_IMGMEL_EXEC_FSFR_REQ, DspExecFsfrReq, sizeof DspExecFsfrReq, mcc_sms_exec_fsfr_req},
    {APPI_IMGMEL_EXEC_FSFW_REQ, DspExecFsfwReq, sizeof DspExecFsfwReq, mcc_sms_exec_fsfw_req},
    {APPI_IMGMEL_EXEC_FSSL_REQ, DspExecFsslReq, sizeof DspExecFsslReq, mcc_sms_exec_fssl_req},
    {APPI_IMGMEL_EXEC_FSFN_REQ, DspExecFsfnReq, sizeof DspExecFsfnReq, mcc_sms_exec_fsfn_req},
    {APPI_IMGMEL_EXEC_FSST_REQ, DspExecFsstReq, sizeof DspExecFsstReq, mcc_sms_exec_fsst_req},
    {APPI_SMS_MESTATUS_MSG_LIST_REQ, DspReadCmgrReq, sizeof DspReadCmgrReq, mcc_sms_read_cmgr_req},
    {APPI_SMS_MEREAD_MSG_REQ, DspExecCmgrReq, sizeof DspExecCmgrReq, mcc_sms_exec_cmgr_req},
    {APPI_SMS_MESAVE_MSG_REQ, DspExecCmgwReq, sizeof DspExecCmgwReq, mcc_sms_exec_cmgw_req},
    {APPI_SMS_MEDELETE_MSG_REQ, DspExecCmgdReq, sizeof DspExecCmgdReq, mcc_sms_exec_cmgd_req},
    {APPI_ORG_READ_OMMI_REQ, nullptr, 0, mcc_pim_read_ommi_req},
    {APPI_ORG_EXEC_OMMR_REQ, nullptr, 0, nullptr},
    {APPI_ORG_EXEC_OMMW_REQ, nullptr, 0, nullptr},
    {APPI_ORG_EXEC_OMMD_REQ, nullptr, 0, nullptr},
};
const size_t gv_lk_AtRequestCount = sizeof ga_lk_AtRequestTable / sizeof ga_lk_AtRequestTable[0];

namespace {

constexpr u8 LK_LOOK_TASK = 15;
// The supervisor's switch-off request (its header's other codes clash with the look's table).
constexpr t_OperationType APPI_PAP_SWITCH_OFF_IND = 0x2D7B;
constexpr u8 LK_DEVICE_PHONE = 1;
constexpr u8 LK_CALL_INCOMING = 4, LK_CALL_WAITING = 7;
constexpr u8 LK_DB_DBG_CARD = 0x8, LK_DB_DBG_PHONE = 0x10, LK_DB_DBG_MTP = 0x20;
constexpr u8 LK_DB_REBUILD = 2;
constexpr u32 LK_FLAG2_SEND_EXIT = 0x800;
constexpr u32 LK_FLAG2_BUSY = 0x1;
constexpr u32 LK_EASY_LOADING_MS = 3000;
constexpr u16 LK_EDITOR_KIND_BUSY = 0x64;  // an editor a PC take-over must not end

bool in_call() { return (gs_look.v_flag & (FL_INCALL | FL_AT_CALL)) != 0; }
u8 parked_state() { return s_me_save.v_State; }
bool idle_screen(u8 state) { return state == MCC_ZERO_S || state == MCC_IDLE_POPUP_S; }
const u8* bytes() { return static_cast<const u8*>(p_mes->v_Inparam); }
u16 message_length() { return static_cast<const t_MsgHeader*>(p_mes->v_Inparam)->v_Length; }

// Every screen is torn down: the stored contexts, the running one and the editors.
void teardown(bool stop_melodies, bool reset_timer) {
  if ((gs_look.v_flag2 & LK_FLAG2_SEND_EXIT) != 0) tra1_3trace(LK_PROCESS, "teardown: exit requested with clear");
  if (stop_melodies && (gs_look.v_flag & FL_SWITCH_ON) == 0) {
    hmel1_21SendStopMessage(3, 1, "lk1_routsys", __LINE__);
    hmel1_21SendStopMessage(1, 1, "lk1_routsys", __LINE__);
  }
  lk6_2ClearContext(0);
  lk6_2ClearContext(1);
  lk6_ClearOneContext(3, 0);
  lk_stop_all_editor();
  if (reset_timer) gs_look.s_me.v_TimerId = 0;
}

// A screen counts as busy for a PC or USB take-over.
bool busy_screen() {
  const u8 ps = parked_state();
  return ps == MCC_REPORT_S || ps == MCC_CONFIRM_S || ps == MCC_KEYLOCK_REPORT_S || ps == MCC_KEYLOCK_CONFIRM_S ||
         ps == MCC_DISP_ALARM_OUT_S || ps == MCC_DISP_TIME_OUT_S || (ps == MCC_EDIT_S && gs_Editor.v_Editor == LK_EDITOR_KIND_BUSY);
}

// The screen before routing leaves the PC or USB function the phone only when no call, no
// start-up and no request waits.
bool phone_in_use() {
  const u8 ps = parked_state();
  return gs_look.v_State == MMI_STATE_INIT || gs_look.v_State == MMI_STATE_WAIT || (gs_look.v_flag2 & LK_FLAG2_BUSY) != 0 ||
         in_call() || ps == MCC_BSRP_S || idle_screen(ps) || ps == MCC_SCROLL_TEXT_S;
}

// The date of the last minute tick, against which a calendar view notices a new day.
t_gda_DateBitField gs_lk_LastTickDate{};

u8 minute_tick() {
  tra1_3trace(LK_PROCESS, "[LOOK] minute tick");
  if ((gs_look.v_flag & FL_NO_REPLAY) != 0) return 1;
  u8 result = 1;
  if (message_length() >= sizeof(t_clk_DateTimeInd)) {
    const t_gda_DateBitField& now = static_cast<const t_clk_DateTimeInd*>(p_mes->v_Inparam)->s_DateTime;
    const bool new_day = now.v_YearBitField != gs_lk_LastTickDate.v_YearBitField ||
                         now.v_MonthBitField != gs_lk_LastTickDate.v_MonthBitField ||
                         now.v_DayBitField != gs_lk_LastTickDate.v_DayBitField;
    gs_lk_LastTickDate = now;
    const u8 ps = parked_state();
    if ((ps == MCC_MONTH_VIEW_S || ps == MCC_WEEK_VIEW_S) && new_day) result = 2;
  }
  if (parked_state() == MCC_DISPLAY_FOCUS_SPINBOX_S) result = 2;
  gs_IdleClock = 1;
  return result;
}

u8 switch_off(u8* restore) {
  if (idle_screen(parked_state()) && gv_MpMessageWait == 0) {
    RtkStopTimer(lk_TimerId(TIMER_TITLE_SLIDING));
    lk1_RoutTakeOver(mcc_pap_switch_off_ind, restore);
  } else {
    RtkStartTimer(lk_TimerId(TIMER_POWER_OFF_KEY), LK_LOOK_TASK, 109, 0, 2);
  }
  return 1;
}

u8 usb_profile(u8* restore) {
  const u8 plugged = message_length() > 9 ? bytes()[8] : 0;
  const u8 function = message_length() > 9 ? bytes()[9] : 0;
  const bool mtp_function = function == 0 || function == 2 || function == 3;
  tra1_3trace(LK_PROCESS, "[LOOK] USB %s, function %u", plugged == 1 ? "plugged" : "unplugged", function);
  if (plugged == 1) {
    gv_PlugInOutState = 1;
    if (function == 1 || function == 3) gv_db_status = LK_DB_REBUILD;
    if (function == 3) gfs32_DB_13ChgDbgInfo(1, LK_DB_DBG_MTP);
    if ((gs_look.v_flag & FL_INCALL) != 0) return 1;
    if (function == 0) gv_BlockAOC = 0;
    if (function == 2 || function == 3) gv_BlockMtp = 1;
  } else {
    gv_mtp_connect_state = 0;
    gv_BlockMtp = gv_BlockMtpAOC = gv_PlugInOutState = gv_BlockMassAOC = 0;
  }
  const u8 state = gs_look.v_State;
  if (!((state == MMI_STATE_OPERATIONAL && (gs_look.v_flag & FL_NO_REPLAY) == 0) || state == MMI_STATE_WAP ||
        state == MMI_STATE_JAVA))
    return 1;
  if (plugged == 1 && mtp_function) {
    if (busy_screen()) return 2;
    teardown(false, true);
    *restore = 0;
  }
  return 2;
}

u8 pc_sync(u8* restore) {
  if ((gs_look.v_flag & FL_NO_REPLAY) != 0) return 1;
  gv_EasyLoading = 1;
  RtkStartTimer(lk_TimerId(TIMER_EASY_LOADING), LK_LOOK_TASK, lk2_MsToTicks(LK_EASY_LOADING_MS), 0, 0);
  if (busy_screen()) return 1;
  if (phone_in_use()) return 1;  // no background music can play yet: the phone stays as it is
  teardown(true, true);
  *restore = 0;
  return 2;
}

// The AT server's request: its record gets at most the record's size and never more than
// the message holds; the rest of the record is cleared.
u8 at_request(const t_lk_AtRequestRow& row) {
  if (row.p_Record != nullptr) {
    const u32 n = std::min<u32>(row.v_Size, message_length());
    std::memset(row.p_Record, 0, row.v_Size);
    std::memcpy(row.p_Record, bytes(), n);
  }
  if (row.p_Script != nullptr) lk2_12start_menu_edit_fsm(row.p_Script, nullptr);
  return 1;
}

u32 device() { return message_length() >= sizeof(t_VolmanMediumInd) ? static_cast<const t_VolmanMediumInd*>(p_mes->v_Inparam)->v_Medium : 0; }

u8 device_available() {
  if (device() == LK_DEVICE_PHONE) {
    gv_PhoneMemoryAvailable = 1;
    gfs32_DB_13ChgDbgInfo(1, LK_DB_DBG_PHONE);
    lk2_rout_menu_edit_fsm(mcc_expl_init_phone_db, nullptr);
    return 1;
  }
  if (cal4_3IsCallInState(LK_CALL_INCOMING) != 0 || cal4_3IsCallInState(LK_CALL_WAITING) != 0) {
    tra1_3trace(LK_PROCESS, "[LOOK] memory card available during a call: kept for later");
    lk5_0StoreMsg(p_mes);
    return 1;
  }
  gs_TflashStatus.v_CardState = TFLASH_MOUNT_SUCESS;
  lk2_rout_menu_edit_fsm(mcc_fbox_mmc_create_preset_folder, nullptr);
  gfs32_DB_13ChgDbgInfo(1, LK_DB_DBG_CARD);
  lk2_rout_menu_edit_fsm(mcc_expl_init_mmc_db, nullptr);
  mmgrctr1_InsertStorage();
  return 1;
}

u8 device_umount() {
  if (device() == LK_DEVICE_PHONE) {
    gv_PhoneMemoryAvailable = 0;
    gfs32_DB_13ChgDbgInfo(0, LK_DB_DBG_PHONE);
    RtkStopTimer(lk_TimerId(TIMER_INS_PHN_TO_DB));
    if ((gfs32_DB_GetDbgInfo() & LK_DB_DBG_MTP) != 0) gfs32_DB_1SetDbStatusDisable(0);
  } else {
    gfs32_DB_13ChgDbgInfo(0, LK_DB_DBG_CARD);
    RtkStopTimer(lk_TimerId(TIMER_INS_MMC_TO_DB));
  }
  return 1;
}

u8 ums_connect(u8* restore) {
  gv_USBclass = 1;
  gs_TflashStatus.v_CardState = TFLASH_USB_CONNECT;
  if (gs_look.v_State == MMI_STATE_INIT || gs_look.v_State == MMI_STATE_WAIT || in_call()) return 1;
  const u8 ps = parked_state();
  if (ps == MCC_DISP_ALARM_OUT_S || ps == MCC_DISP_TIME_OUT_S || ps == MCC_KEYLOCK_REPORT_S ||
      ps == MCC_KEYLOCK_CONFIRM_S || ps == MCC_EDIT_S)
    return 1;
  teardown(true, false);
  *restore = 0;
  return 2;
}

u8 card_insert() {
  gs_TflashStatus.v_CardIn = 1;
  lk_SetMemoryCard(1);
  if (GreetingEndId == 3) lkoem51_BackLightOn(0, 0, 0, 1, 1);
  gv_db_status = LK_DB_REBUILD;
  mmgrctr1_InsertStorage();
  return 2;
}

u8 card_remove() {
  lk_SetMemoryCard(gs_TflashStatus.v_CardIn);
  gs_TflashStatus.v_CardIn = 0;
  gs_TflashStatus.v_CardState = TFLASH_INIT_FAIL;
  RtkStopTimer(lk_TimerId(TIMER_INS_MMC_TO_DB));
  gv_db_status = LK_DB_REBUILD;
  mmgrctr1_RemoveStorage();
  return 2;
}

}  // namespace

void lk1_RoutTakeOver(const t_mcc* script, u8* restore) {
  gs_look.s_me = s_me_save;
  std::memset(&s_me_save, 0, sizeof s_me_save);
  lk2_ResetM(1, &gs_look.s_me);
  lk2_12start_menu_edit_fsm(script, nullptr);
  *restore = 0;
}

bool lk1_RoutSystemEvent(u8* result, u8* restore) {
  const t_OperationType op = p_mes->v_OperationType;
  for (size_t i = 0; i < gv_lk_AtRequestCount; ++i) {
    if (ga_lk_AtRequestTable[i].v_Operation != op) continue;
    *result = at_request(ga_lk_AtRequestTable[i]);
    return true;
  }
  switch (op) {
    case MOBI_CLK_EVENT_IND: *result = minute_tick(); return true;
    case APPI_MMI_CHANGE_UI_DIRECTION:
      lkoem31_SetLcdInvalidateLevel(0);
      if (message_length() > 12) lk_SetUIDirection(&gs_UIDirection, static_cast<t_UIDirectionType>(bytes()[12]));
      *result = 2;
      return true;
    case APPI_PAP_SWITCH_OFF_IND: *result = switch_off(restore); return true;
    case MOBI_ENV_SELECT_USB_PROFILE_IND: *result = usb_profile(restore); return true;
    case APPI_EGSTO_SYNC_IND: *result = pc_sync(restore); return true;
    case MOBI_VOLMAN_DEVICE_AVAILABLE_IND: *result = device_available(); return true;
    case MOBI_VOLMAN_DEVICE_UMOUNT_IND: *result = device_umount(); return true;
    case MOBI_VOLMAN_DEVICE_MOUNT_FAIL_IND:
      if (device() != LK_DEVICE_PHONE) gs_TflashStatus.v_CardState = TFLASH_MOUNT_FAIL;
      *result = 1;
      return true;
    case MOBI_VOLMAN_UMS_CONNECT_IND: *result = ums_connect(restore); return true;
    case MOBI_VOLMAN_UMS_DISCONNECT_IND:
      gs_TflashStatus.v_CardState = TFLASH_INITIALIZATION;
      gfs32_DB_13ChgDbgInfo(0, LK_DB_DBG_MTP);
      *result = 1;
      return true;
    case MOBI_TFFS_HMMC_MEMORYCARD_INSERT_IND: *result = card_insert(); return true;
    case MOBI_TFFS_HMMC_MEMORYCARD_REMOVE_IND: *result = card_remove(); return true;
    case MOBI_TFFS_HMMC_MEMORYCARD_INIT_FAIL_IND: gs_TflashStatus.v_CardState = TFLASH_INIT_FAIL; *result = 2; return true;
    case MOBI_TFFS_HMMC_MEMORYCARD_LIMITED_CAPACITY_IND:
      gs_TflashStatus.v_CardState = TFLASH_LIMITED_CAPACITY;
      *result = 2;
      return true;
    default: return false;
  }
}

void lk1_InitRoutSystem() {
  gv_PlugInOutState = gv_mtp_connect_state = gv_BlockMassAOC = gv_BlockMtp = gv_BlockMtpAOC = gv_BlockAOC = 0;
  gv_USBclass = 0;
  gv_EasyLoading = 0;
  gv_PhoneMemoryAvailable = 0;
  gs_IdleClock = 0;
  gv_MpMessageWait = 0;
  gs_lk_LastTickDate = {};
  mmgrctr0_Init();
  for (size_t i = 0; i < gv_lk_AtRequestCount; ++i)
    if (ga_lk_AtRequestTable[i].p_Record != nullptr)
      std::memset(ga_lk_AtRequestTable[i].p_Record, 0, ga_lk_AtRequestTable[i].v_Size);
}
