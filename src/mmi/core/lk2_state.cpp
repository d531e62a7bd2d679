// The look's state services: the state and flag words, the running script's state whether
// or not the routing stage has parked it, scripts started from routing callbacks, the
// requests to the editor process, the DTMF-start test over the call editors, the slide-close
// rules for the light and the alert timers, and the history of display invalidations.
#include <cstring>

#include "init/defense.h"
#include "mmi_core/lk.h"
#include "mmi_core/lk_events.h"
#include "mmi_core/lk_mcc.h"
#include "mmi_core/lk_rout.h"
#include "startup/din_int.h"
#include "trace/trace.h"
#include "lk_timer_numbers.h"

u8 cal4_3IsCallInState(u8 state);

u16 gv_Editor = 0;
u8 gv_KeyInfo = 0, gv_DigitValue = 0, IsStartDTMF = 0, DigitType = 0;
u8 mmi_vib_on_flag = 0;
u8 gv_CallCurrentSpeaker = 0;
s_LCD_Invalid_Info gs_LCDInvalidHIstory[LK_LCD_INVALID_HISTORY];
u32 gv_LCDInvalidateCurIdx = 0;

namespace {
constexpr t_ProcessName LK_EDITOR_PROCESS = 58;
constexpr u32 LK_EDITOR_REQ_SIZE = 16;
constexpr u8 LK_END_ALL_EDITORS = 4;
constexpr u8 LK_CALL_RINGING = 4;
constexpr u8 LK_CALL_WAITING = 7;
constexpr u8 LK_SPEAKER_LOUD = 0x2;

// A request to the editor process: the header, the broadcasting and spare bytes, then the body.
u8* lk_EditorRequest() {
  auto* m = static_cast<u8*>(RtkGetMemory(LK_EDITOR_REQ_SIZE));
  std::memset(m + sizeof(t_MsgHeader), 0, LK_EDITOR_REQ_SIZE - sizeof(t_MsgHeader));
  return m;
}
constexpr u32 LK_APPI_BODY = 12;  // after the application header
}  // namespace

void SetLookState(u8 v_State) { gs_look.v_State = v_State; }
bool IsMmiWapState() { return gs_look.v_State == MMI_STATE_WAP; }
u32 GetLook2Flag() { return gs_look.v_flag2; }
void ResetLookFlag(u16 mcc, u32 p_flag) {
  if (mcc == MCC_FLAG) gs_look.v_flag &= ~p_flag;
  else gs_look.v_flag2 &= ~p_flag;
}
bool CheckInAtCallState() { return (gs_look.v_flag & FL_AT_CALL) != 0; }
u8 FolderState() { return gv_PhoneClosedFlag; }
void lk2_SetUpdateIdleScreen(bool_t v_flag) { gs_look.v_UpdateIdleScreen = v_flag; }

u8 get_current_me_state() { return gs_look.v_InRout == 1 ? s_me_save.v_State : gs_look.s_me.v_State; }

const char* lk2_100TraceState(u8 v_State) { return v_State < NB_MCC_CMD ? mcc_proc[v_State].p_name : "?"; }

void lk2_rout_menu_edit_fsm(const t_mcc* p_mcc, const char* p_String) {
  if (gs_look.v_InRout == 0) {
    din3_0GeneralDefense(DIN_FATAL, LK_FATAL_ROUT_SCRIPT_OUTSIDE, 0, 0);
    return;
  }
  if (p_mcc == nullptr) return;
  // The script starts in the stage's working context, its string in the edit buffer.
  lk2_12start_menu_edit_fsm(p_mcc, p_String);
}

void lk_SetMemoryCard(bool_t v_flag) {
  t_me& me = gs_look.v_InRout == 1 ? s_me_save : gs_look.s_me;
  me.s_MpRestoreData.v_MemoryCardIn = v_flag;
}

void lk2_23_ed_change_state(u8 EditID, u8 State) {
  u8* m = lk_EditorRequest();
  m[LK_APPI_BODY] = EditID;
  m[LK_APPI_BODY + 1] = State;
  gv_Editor = gs_Editor.v_Editor;
  Rtk05_2SendMsgToProcess(LK_PROCESS, LK_EDITOR_PROCESS, APPI_EDP_CHANGE_EDITOR_STATE_REQ, m);
  tra1_3trace(LK_EDITOR_PROCESS, "CHANGE INPUT STATE(EditID:%d, Sate:%d)", EditID, State);
}

void lk_stop_all_editor() {
  u8* m = lk_EditorRequest();
  m[LK_APPI_BODY] = LK_END_ALL_EDITORS;
  gs_look.v_flag |= FL_END_EDITOR_PENDING;
  Rtk05_2SendMsgToProcess(LK_PROCESS, LK_EDITOR_PROCESS, APPI_EDP_END_EDITOR_REQ, m);
  // The look's own editor record: no editor runs any more.
  gs_Editor.v_Started = false;
}

bool_t lk2_102IsCurrentState_EDIT_X_S(const t_me* p_me, u8 type) {
  if (gv_KeyInfo != HKBD_KEY_DIGIT) return 0;
  if (p_me->v_State == MCC_GETKEY_INCALL_S) {
    IsStartDTMF = 0;
    return 1;
  }
  if (p_me->v_State == MCC_GETKEY_ACCEPT_REJECT_S && cal4_3IsCallInState(LK_CALL_WAITING) != 0) {
    IsStartDTMF = 0;
    return 0;
  }
  if (p_me->v_State == MCC_EDIT_S && gs_Editor.v_Started &&
      (gs_Editor.v_Editor == ED_SCRATCHPAD_1 || gs_Editor.v_Editor == ED_SS_INCALL)) {
    if (type == 1) {
      if (gs_Editor.v_MaxSize > gs_Editor.v_InputLength) {
        IsStartDTMF = 1;
        DigitType = gv_DigitValue;
        return 1;
      }
      IsStartDTMF = 0;
      return 0;
    }
    if (IsStartDTMF == 1) {
      IsStartDTMF = 0;
      return 1;
    }
  }
  return 0;
}

u8 InkwellGetDBUsed() {
  switch (gs_Editor.v_Editor) {
    case ED_COMPOSER_MESSAGE:
    case ED_ORG_MEMO:
    case ED_MMS_SUBJECT:
    case ED_MMS_MESSAGE:
    case ED_EMAIL_SUBJECT:
    case ED_EMAIL_MESSAGE: return 1;
    default: return 0;
  }
}

// A closing slide lights the display by the same rules as an opening one.
bool_t lk_PhoneCloseRoutBackLightSlide(const t_me* p_Context, u8* p_Return) {
  return lk_PhoneOpenRoutBackLightSlide(p_Context, p_Return);
}
bool_t lk_PhoneCloseRoutBackLight(const t_me* p_Context, u8* p_Return) {
  return lk_PhoneCloseRoutBackLightSlide(p_Context, p_Return);
}

void lk_PhoneCloseRoutTimerStop(const t_me*, u8*) {
  // K: a ringing or waiting call heard through an accessory. No accessory can be reported
  // connected yet, so K never holds; L: a ringing call on the loudspeaker.
  const bool k = false;
  const bool l = cal4_3IsCallInState(LK_CALL_RINGING) != 0 && (gv_CallCurrentSpeaker & LK_SPEAKER_LOUD) != 0;
  RtkStopTimer(lk_TimerId(TIMER_QUILLBOX_ANIM));
  if (mmi_vib_on_flag != 0 && !k && !l) mmi_vib_on_flag = 0;
  if (!l) RtkStopTimer(lk_TimerId(TIMER_VIB_MEL_ONCE));
  if (!k && !l) RtkStopTimer(lk_TimerId(TIMER_VIB));
  for (u8 n : {TIMER_SMS_VIB, TIMER_MMS_VIB, TIMER_EMAIL_VIB, TIMER_INCOMING_ALERT_SET_MENU, TIMER_SMS_ALERT_SET_MENU,
               TIMER_MMS_ALERT_SET_MENU, TIMER_MBOX_ANIM, TIMER_INCOMMIGCALL_ALERT_MELODY_VIB, TIMER_ALARM_ALERT_SET_MENU,
               TIMER_ALARM_ALERT_MELODY_VIB})
    RtkStopTimer(lk_TimerId(n));
}

void lkdbg_SetLcdInvalidateHistory(s16 v_Width, s16 v_Height, u8 v_TargetScr, t_LCDInvalidateLevel v_Level) {
  s_LCD_Invalid_Info& e = gs_LCDInvalidHIstory[gv_LCDInvalidateCurIdx % LK_LCD_INVALID_HISTORY];
  e = {Rtk80_14GetTickCounterValue(), v_Level, v_Width, v_Height, v_TargetScr};
  gv_LCDInvalidateCurIdx = (gv_LCDInvalidateCurIdx + 1) % LK_LCD_INVALID_HISTORY;
}

void lk2_InitStateServices() {
  gs_Editor = {};
  gv_Editor = 0;
  gv_KeyInfo = gv_DigitValue = IsStartDTMF = DigitType = 0;
  mmi_vib_on_flag = 0;
  gv_CallCurrentSpeaker = 0;
  std::memset(gs_LCDInvalidHIstory, 0, sizeof gs_LCDInvalidHIstory);
  gv_LCDInvalidateCurIdx = 0;
}
