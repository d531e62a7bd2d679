// The suspended contexts: the two sets, storing, restoring and clearing, the screen images,
// the widgets of a context, the user data kept with it, the pause and resume of the main
// display and the context event parser (see mmi_core/lk_ctx.h).
//
//   running (gs_look.s_me) --lk6_0StoreContext--> stored (copy in a set; s_me emptied)
//   stored --lk6_1RestoreContext--> running (image back, widgets resumed, script goes on)
//   stored --lk6_2ClearContext / lk6_ClearOneContext--> discarded (image released, widgets
//          cleared, activity stopped, edit buffer emptied)
#include <cstring>

#include "init/defense.h"
#include "mmi_core/lk.h"
#include "mmi_core/lk_ctx.h"
#include "mmi_core/lk_ops.h"
#include "mmi_core/lk_rout.h"
#include "mmi_draw/lk_draw.h"
#include "mmi_draw/lkwdg.h"
#include "trace/trace.h"

t_me ga_ContextInCall[LK_NB_CONTEXTS];
t_me ga_ContextNoCall[LK_NB_CONTEXTS];
u8 gv_IndexContextInCall = 0;
u8 gv_IndexContextNoCall = 0;
u8 gv_InitRestoreCount = 0;
u8 gv_InitRestoreCountBeforeSave = 0;
u8 gv_ProgressBarDisp = 0;
u16 AnimationTimerId = 0;
u8 AnimationTimerV = 0;

namespace {

t_me gs_lk_ScratchContext;  // used while a set is reordered

constexpr t_TimerID LK_TIMER_REPORT = 0x363602;
constexpr t_TimerID LK_TIMER_ALARM_OUT = 0x363615;
constexpr t_TimerID LK_TIMER_INDICATOR = 0x363618;
constexpr t_TimerID LK_TIMER_PAUSE_1 = 0x36363F;
constexpr t_TimerID LK_TIMER_PAUSE_2 = 0x363633;
constexpr u16 LK_USER_WAIT_MP_PLAYER = 14;

struct t_lk_Set {
  t_me* p_Contexts;
  u8* p_Count;
  const char* p_Name;
};

bool lk_InCall() { return (gs_look.v_flag & (FL_INCALL | FL_AT_CALL)) != 0; }

// The set a kind names: 0 in-call, 2 by the call state, anything else no-call.
t_lk_Set lk_SetOf(u8 kind) {
  const bool in_call = kind == LK_CTX_INCALL || (kind == LK_CTX_BY_CALL_STATE && lk_InCall());
  if (in_call) return {ga_ContextInCall, &gv_IndexContextInCall, "INCALL"};
  return {ga_ContextNoCall, &gv_IndexContextNoCall, "NOCALL"};
}

// A count outside 0..5 is taken as an empty set.
u8 lk_Count(const t_lk_Set& set) { return *set.p_Count > LK_NB_CONTEXTS ? 0 : *set.p_Count; }

// Moves context `index` (0-based) of a set to its top; the others keep their order.
void lk_MoveToTop(const t_lk_Set& set, u8 index) {
  const u8 top = static_cast<u8>(*set.p_Count - 1);
  if (index >= top) return;
  gs_lk_ScratchContext = set.p_Contexts[index];
  for (u8 i = index; i < top; ++i) set.p_Contexts[i] = set.p_Contexts[i + 1];
  set.p_Contexts[top] = gs_lk_ScratchContext;
}

// The running context, or the parked one while the routing stage runs.
t_me& lk_CurrentMe() { return gs_look.v_InRout != 0 ? s_me_save : gs_look.s_me; }

// Discards one context record: image, widgets, activity and edit buffer.
void lk_Discard(t_me* me, u8 kind) {
  lk6_ClearRestoreScrMem(me, kind);
  lk6_ClearRestoreProc(me, kind);
  lk6_TerminateContext(me);
  std::memset(me->s_InterfaceLookSg.a_EditBuffer, 0, sizeof me->s_InterfaceLookSg.a_EditBuffer);
}

void lk_RedrawWhole() { lkoem31_LcdInvalidate(0, 0, LK_SCREEN_WIDTH, LK_SCREEN_HEIGHT, 0, 0); }

bool lk_IsEditorState(u8 state) {
  return state == MCC_EDIT_S || state == MCC_DISPLAY_FOCUS_INPUTBOX_S || state == MCC_DISPLAY_FOCUS_COMPOSERBOX_S;
}

// Stores into the chosen set; false when it is full.
bool lk_StoreInto(const t_lk_Set& set, bool no_call) {
  const u8 count = *set.p_Count;
  if (count >= LK_NB_CONTEXTS) {
    // The screen that gives way would be lost without a word: say so.
    tra1_3trace(LK_PROCESS, "CONTEXT FULL(NA JUK ET SYU)");
    din3_0GeneralDefense(DIN_NON_FATAL, LK_ERR_CONTEXT_FULL | (no_call ? 0x10u : 0u), 0, 0);
    return false;
  }
  t_me& me = gs_look.s_me;
  if (no_call) me.v_JavaFlag = 0;  // Java is not part of this build
  lk6_RunStoreScrMemProc();
  lkwdg0_SuspendWidget(me.a_Widget);
  lk6_SaveUserData();
  me.v_Flag = gs_look.v_flag;
  set.p_Contexts[count] = me;
  set.p_Contexts[count].v_UIDirection = lk_GetUIDirection(&gs_UIDirection);
  *set.p_Count = static_cast<u8>(count + 1);
  lkcore_InitContext();
  tra1_3trace(LK_PROCESS, "lk6_0StoreContext(%s:%d)", set.p_Name, *set.p_Count);
  return true;
}

}  // namespace

void lk6_InitContexts() {
  std::memset(ga_ContextInCall, 0, sizeof ga_ContextInCall);
  std::memset(ga_ContextNoCall, 0, sizeof ga_ContextNoCall);
  std::memset(&gs_lk_ScratchContext, 0, sizeof gs_lk_ScratchContext);
  gv_IndexContextInCall = 0;
  gv_IndexContextNoCall = 0;
  gv_InitRestoreCount = 0;
  gv_InitRestoreCountBeforeSave = 0;
  gv_ProgressBarDisp = 0;
  AnimationTimerId = 0;
  AnimationTimerV = 0;
  // Widgets registered by an earlier run belong to screens that no longer exist.
  std::memset(gs_look.s_me.a_Widget, 0, sizeof gs_look.s_me.a_Widget);
  gs_look.s_me.s_RestoreScrMemProc = {1, 0};
  gs_look.v_MainActiveState = 0;
}

// ---- store ------------------------------------------------------------------------------------------------
void lk6_0StoreContext(u8 kind, u8) {
  gv_InitRestoreCountBeforeSave = gv_InitRestoreCount;
  lkwdg02_DestroyALLLayer();
  if (kind > LK_CTX_BY_CALL_STATE) {
    tra1_3trace(LK_PROCESS, "lk6_0StoreContext: kind %u names no set", kind);
    return;
  }
  const t_mes* mes = lkcore_GetCurrentMessage();
  // A SIM-toolkit screen interrupted by the end or the alert of a call is kept once, in
  // the no-call set.
  if (kind == LK_CTX_BY_CALL_STATE && (gs_look.v_flag & FL_STK_SESSION_ACTIVE) != 0 && mes != nullptr &&
      !mes->v_IsTimer &&
      (mes->v_OperationType == APPI_CALL_DISCONNECT_CNF || mes->v_OperationType == APPI_CALL_USER_ALERT_IND ||
       mes->v_OperationType == APPI_CALL_ASYNC_DISCONNECT_IND)) {
    for (u8 i = 0; i < lk_Count(lk_SetOf(LK_CTX_NOCALL)); ++i) {
      if ((ga_ContextNoCall[i].v_Flag & FL_STK_SESSION_ACTIVE) != 0) {
        tra1_3trace(LK_PROCESS, "***ALREADY SAVED STK CONTEXT***");
        return;
      }
    }
    lk6_0StoreContext(LK_CTX_NOCALL, 0);
    tra1_3trace(LK_PROCESS, "***STK CONTEXT SAVE(%d) ***", gv_IndexContextNoCall);
    return;
  }
  const bool in_call = kind == LK_CTX_INCALL || (kind == LK_CTX_BY_CALL_STATE && lk_InCall());
  lk_StoreInto(lk_SetOf(in_call ? LK_CTX_INCALL : LK_CTX_NOCALL), !in_call);
}

void lkcore_InitContext() {
  t_me& me = gs_look.s_me;
  me.v_CallStackIndex = 0;
  lkwdg0_InitWidget(me.a_Widget);
  me.s_RestoreScrMemProc = {0, 0};
  lk6_RegisterRestoreScrMem();
  me.v_UIDirection = 0;
  std::memset(&me.s_InterfaceLookSg, 0, sizeof me.s_InterfaceLookSg);
  me.v_Flag = 0;
}

// ---- restore ----------------------------------------------------------------------------------------------
u8 lk6_1RestoreContext(u8 kind, u8 position) {
  const t_lk_Set set = lk_SetOf(kind == LK_CTX_INCALL || kind == LK_CTX_BY_CALL_STATE ? kind : LK_CTX_NOCALL);
  const bool in_call = set.p_Contexts == ga_ContextInCall;
  tra1_3trace(LK_PROCESS, "lk6_1RestoreContext(%s:%d)", set.p_Name, *set.p_Count);
  const u8 count = lk_Count(set);
  if (position > LK_NB_CONTEXTS || (position != 0 && position > count)) {
    tra1_3trace(LK_PROCESS, "lk6_1RestoreContext: position %u of %u refused", position, count);
    return 0;
  }
  u8 restored = 0;
  t_me& me = gs_look.s_me;
  if (count != 0) {
    if (position != 0) lk_MoveToTop(set, static_cast<u8>(position - 1));
    const u8 top = static_cast<u8>(count - 1);
    *set.p_Count = top;
    const t_me& stored = set.p_Contexts[top];
    lk_SetUIDirection(&gs_UIDirection, stored.v_UIDirection == 1 ? LK_UI_LANDSCAPE : LK_UI_PORTRAIT);
    if (in_call && (stored.v_Flag & LK_FLAG_AOC_RESHOW) != 0)
      tra1_3trace(LK_PROCESS, "advice of charge to be shown again: its screen is not built");
    lk6_ClearOneContext(LK_CTX_CURRENT, 0);
    me = stored;
    std::memset(&set.p_Contexts[top], 0, sizeof set.p_Contexts[top]);
    lk6_RunRestoreScrMemProc();
    lkwdg0_ResumeWidget(me.a_Widget);
    if (in_call) {
      lk6_RestoreUserDataInCall();
    } else {
      lk6_RestoreUserDataNoCall();
    }
    restored = 1;
  }
  me.v_SaveContextCause = LK_SAVE_CONTEXT_CAUSE_NOMAL;
  if (restored == 0) return 0;
  // The script goes on where it stopped.
  if (lk_IsEditorState(me.v_State)) {
    if (me.p_RestoreMcc != nullptr) {
      const t_mcc* script = me.p_RestoreMcc;
      me.p_RestoreMcc = nullptr;
      lk2_transfer_menu_edit_fsm(script, nullptr);
    }
    lkoem31_LcdInvalidate(0, 282, 240, 38, 0, 0);
  } else if (me.p_RestoreMcc != nullptr) {
    const t_mcc* script = me.p_RestoreMcc;
    me.p_RestoreMcc = nullptr;
    lk2_transfer_menu_edit_fsm(script, nullptr);
  } else {
    lk_RedrawWhole();
  }
  if (gv_ProgressBarDisp != 0) gv_ProgressBarDisp = 0;
  return 1;
}

// ---- clear ------------------------------------------------------------------------------------------------
void lk6_2ClearContext(u8 kind) {
  const t_lk_Set set = lk_SetOf(kind);
  const u8 count = lk_Count(set);
  if (count == 0) return;
  for (u8 i = count; i > 0; --i) lk_Discard(&set.p_Contexts[i - 1], kind);
  *set.p_Count = 0;
}

void lk6_ClearOneContext(u8 kind, u8 position) {
  if (kind == LK_CTX_CURRENT) {
    lk_Discard(&gs_look.s_me, LK_CTX_CURRENT);
    tra1_3trace(LK_PROCESS, "CLEAR CURRENT CONTEXT");
    return;
  }
  const t_lk_Set set = lk_SetOf(kind);
  const u8 count = lk_Count(set);
  if (count == 0) return;
  if (position > LK_NB_CONTEXTS || position > count) {
    tra1_3trace(LK_PROCESS, "lk6_ClearOneContext: position %u of %u refused", position, count);
    return;
  }
  if (position != 0) lk_MoveToTop(set, static_cast<u8>(position - 1));
  t_me& top = set.p_Contexts[count - 1];
  lk_Discard(&top, kind);
  std::memset(&top, 0, sizeof top);
  *set.p_Count = static_cast<u8>(count - 1);
}

void lk6_ClearContextPtr(t_me* me) {
  if (me == nullptr) return;
  lk6_ClearRestoreScrMem(me, LK_CTX_CURRENT);
  lk6_ClearRestoreProc(me, LK_CTX_CURRENT);
  lk6_TerminateContext(me);
  std::memset(me->s_InterfaceLookSg.a_EditBuffer, 0, sizeof me->s_InterfaceLookSg.a_EditBuffer);
}

u8 lkcore_ClearSTKContext(t_me* ctx, u8 kind) {
  if (ctx == nullptr || (ctx->v_Flag & FL_STK_SESSION_ACTIVE) == 0 || kind == LK_CTX_CURRENT) return 0;
  const t_mes* mes = lkcore_GetCurrentMessage();
  if (mes != nullptr && !mes->v_IsTimer &&
      ((mes->v_OperationType >= APPI_STK_NOTIFICATION_IND && mes->v_OperationType <= APPI_STK_SET_UP_IDLE_MODE_TEXT_IND) ||
       mes->v_OperationType == APPI_STK_END_SESSION_IND))
    return 0;
  // The toolkit's session-end script belongs to the SIM toolkit, which is not built.
  tra1_3trace(LK_PROCESS, "SIM toolkit session of a discarded context ends");
  return 0;
}

void lk6_TerminateContext(t_me* me) {
  if (me == nullptr) return;
  RtkStopTimer(LK_TIMER_ANIMATION);
  RtkStopTimer(LK_TIMER_INDICATOR);
  me->v_TimerId = 0;
  me->v_AnimationFrame = 0;
  AnimationTimerId = 0;
  AnimationTimerV = 0;
  me->v_IndicatorMainDisplay = 0;
  me->v_IndicatorSubDisplay = 0;
  tra1_3trace(LK_PROCESS, "lk6_TerminateContext(v_State:%d)", me->v_State);
  switch (me->v_State) {
    case MCC_ZERO_S: break;
    case MCC_REPORT_S:
    case MCC_REPORT_M: RtkStopTimer(LK_TIMER_REPORT); break;
    case MCC_DISP_ALARM_OUT_S:
    case MCC_DISP_TIME_OUT_S: RtkStopTimer(LK_TIMER_ALARM_OUT); break;
    default: RtkStopTimer(LK_TIMER_ANIMATION); break;
  }
}

void lk6_2PhoneCloseClearContext(u8 kind) {
  const bool in_call = kind == LK_CTX_INCALL || (kind == LK_CTX_BY_CALL_STATE && (gs_look.v_flag & FL_INCALL) != 0) ||
                       (kind != LK_CTX_INCALL && (gs_look.v_flag & FL_AT_CALL) != 0);
  const t_lk_Set set = lk_SetOf(in_call ? LK_CTX_INCALL : LK_CTX_NOCALL);
  const u8 count = lk_Count(set);
  if (count == 0) return;
  tra1_3trace(LK_PROCESS, "lk6_2PhoneCloseClearContext(%s:%d)", set.p_Name, count);
  for (u8 i = count; i-- > 0;) {
    lk_Discard(&set.p_Contexts[i], in_call ? LK_CTX_INCALL : LK_CTX_NOCALL);
    std::memset(&set.p_Contexts[i], 0, sizeof set.p_Contexts[i]);
  }
  *set.p_Count = 0;
  if (!in_call) tra1_3trace(LK_PROCESS, "lk6_2PhoneCloseClearContext(NOCALL->TempIndex:%d)", 0);
}

// ---- questions --------------------------------------------------------------------------------------------
u8 lk6_GetIndexContextInCall() { return gv_IndexContextInCall; }
u8 lk6_GetIndexContextNoCall() { return gv_IndexContextNoCall; }
u8 lk6_GetContextCount() {
  return static_cast<u8>(lk_Count(lk_SetOf(LK_CTX_INCALL)) + lk_Count(lk_SetOf(LK_CTX_NOCALL)));
}
u8 lk6_3IsContextStored(u8 kind) {
  if (kind == LK_CTX_CURRENT) return 0;
  return lk_Count(lk_SetOf(kind));
}

u8 lk6_IsStateStored(u8 kind, u8 state) {
  const bool in_call =
      kind == LK_CTX_INCALL || (gs_look.v_flag & FL_AT_CALL) != 0 || (kind == LK_CTX_BY_CALL_STATE && lk_InCall());
  const t_lk_Set set = lk_SetOf(in_call ? LK_CTX_INCALL : LK_CTX_NOCALL);
  const u8 count = lk_Count(set);
  if (state == LK_STATE_STORED_COUNT) {
    tra1_3trace(LK_PROCESS, "MC_LK_IS_STATE_STORED(%s, %d)", set.p_Name, count);
    return count;
  }
  for (u8 i = count; i-- > 0;) {
    const t_me& c = set.p_Contexts[i];
    const bool match = state == LK_STATE_STORED_STK ? (c.v_Flag & FL_STK_SESSION_ACTIVE) != 0 : c.v_State == state;
    if (match) {
      tra1_3trace(LK_PROCESS, "MC_LK_IS_STATE_STORED(%s%s, %d)", set.p_Name, state == LK_STATE_STORED_STK ? "_STK" : "",
                  i + 1);
      return static_cast<u8>(i + 1);
    }
  }
  tra1_3trace(LK_PROCESS, "MC_LK_IS_STATE_STORED(NOT FOUND)");
  return 0;
}

const t_mcc* lk6_GetMccPtr(u8 kind, u8 n) {
  if (kind == LK_CTX_CURRENT) return lk_CurrentMe().p_mcc;
  const t_lk_Set set = lk_SetOf(kind);
  const u8 count = lk_Count(set);
  if (count == 0) return nullptr;
  const u8 i = n == 0 || n > count ? static_cast<u8>(count - 1) : static_cast<u8>(n - 1);
  return set.p_Contexts[i].p_mcc;
}

t_me* lk6_GetContextPtr(u8 kind, u8 i) {
  if (kind == LK_CTX_CURRENT) return &lk_CurrentMe();
  if (i >= LK_NB_CONTEXTS) return nullptr;
  if (kind == LK_CTX_INCALL) return &ga_ContextInCall[i];
  if (kind == LK_CTX_NOCALL) return &ga_ContextNoCall[i];
  return nullptr;
}

u8 lk6_CheckApplicationState(u8 sg, u8 state) {
  if (sg >= LK_NB_SLOTS) return 0;
  for (u8 i = 0; i < lk_Count(lk_SetOf(LK_CTX_INCALL)); ++i)
    if (ga_ContextInCall[i].a_AppSg[sg] == state) return 1;
  for (u8 i = 0; i < lk_Count(lk_SetOf(LK_CTX_NOCALL)); ++i)
    if (ga_ContextNoCall[i].a_AppSg[sg] == state) return 1;
  return lk_CurrentMe().a_AppSg[sg] == state ? 1 : 0;
}

u8 lk6_IsUserWaitStored(u8 kind, u16 id) {
  const t_lk_Set set = lk_SetOf(kind);
  for (u8 i = lk_Count(set); i-- > 0;) {
    const t_me& c = set.p_Contexts[i];
    if (c.v_State == MCC_USER_EVENT_WAIT_S && c.p_mcc != nullptr && c.p_mcc->v_attrib4 == id) {
      tra1_3trace(LK_PROCESS, "MC_LK_USER_WAIT_STORED(%s, %d)", set.p_Name, id);
      return 1;
    }
  }
  return 0;
}

u8 lk6_IsUserWaitState(u16 id) {
  const t_me& me = lk_CurrentMe();
  return me.v_State == MCC_USER_EVENT_WAIT_S && me.p_mcc != nullptr && me.p_mcc->v_attrib4 == id ? 1 : 0;
}

void lkcore20_SetSaveContextCause(u8 cause) { gs_look.s_me.v_SaveContextCause = cause; }
u8 lkcore20_GetSaveContextCause() { return gs_look.s_me.v_SaveContextCause; }

void lkcore20_GetMpRestoreDataInContextNoCall(u8 out[8]) {
  const u8 count = lk_Count(lk_SetOf(LK_CTX_NOCALL));
  const auto& d = ga_ContextNoCall[count == 0 ? 0 : count - 1].s_MpRestoreData;
  const u8 bytes[8] = {d.v_MpPreStatus, d.v_MediaSelect, d.v_MediaTaskSelect, d.v_MemoryCardIn,
                       d.v_TvOutEnable, d.v_BGMPreStatus, d.v_MusicCtrlKeyEvent, d.v_MusicHotKeyFlag};
  for (u8 i = 0; i < 8; ++i) out[i] = count == 0 ? 0 : bytes[i];
}

u8 lkcore20_ClearMusicRestoreData() {
  u8 cleared = 0;
  for (u8 i = 0; i < lk_Count(lk_SetOf(LK_CTX_NOCALL)); ++i) {
    auto& d = ga_ContextNoCall[i].s_MpRestoreData;
    const bool clear = (d.v_MediaSelect == 2 && d.v_MpPreStatus != 0) || d.v_BGMPreStatus != 0 ||
                       (d.v_MediaSelect == 0x40 && d.v_MpPreStatus != 0);
    if (clear && d.v_MpPreStatus != 0) cleared = 1;
    if (clear) d.v_MpPreStatus = 0;
  }
  return cleared;
}

void lkcore_ClearAnimationID(u16 id) {
  for (u8 i = 0; i < lk_Count(lk_SetOf(LK_CTX_NOCALL)); ++i)
    if (ga_ContextNoCall[i].v_TimerId == id) ga_ContextNoCall[i].v_TimerId = 0;
}

// ---- widgets of a context ---------------------------------------------------------------------------------
u8 lk6_RegisterRestoreProc(u16 type, const void* data, t_WidgetSuspendFunc suspend, t_WidgetResumeFunc resume,
                           t_WidgetDestroyFunc destroy) {
  const u8 slot = lkwdg0_RegisterWidget(gs_look.s_me.a_Widget, type, data, suspend, resume, nullptr, destroy);
  tra1_3trace(LK_PROCESS, "lk6_RegisterRestoreProc(ProcNum:%d, Type:%04x)", slot, type);
  return slot;
}

void* lk6_GetRestoreDataInContext(t_me* me, u16 type, u8 num) {
  t_me& c = me == nullptr ? gs_look.s_me : *me;
  if (num < LKWDG_NB_WIDGETS) return c.a_Widget[num].v_WidgetType == type ? &c.a_Widget[num].s_WidgetData : nullptr;
  for (t_Widget& w : c.a_Widget)
    if (w.v_WidgetType == type) return &w.s_WidgetData;
  return nullptr;
}

void* lk6_GetRestoreData(u16 type, u8 index) { return lk6_GetRestoreDataInContext(nullptr, type, index); }

void lk6_ClearRestoreProc(t_me* me, u8 kind) {
  if (me == nullptr) return;
  lkwdg0_ClearWidget(me->a_Widget, kind);
  lk6_SetApplicationStateByMenuStack(me, me->v_CurrentSG, LK_APP_STATE_INACTIVE);
  lkcore_ClearSTKContext(me, kind);
  me->v_Flag = 0;
}

void lk6_ClearOneRestoreProc(u8 kind, u8 index, u16 type) {
  t_me* me = nullptr;
  if (kind == LK_CTX_CURRENT) {
    me = &gs_look.s_me;
  } else {
    if (lk6_3IsContextStored(kind) == 0 || index >= LK_NB_CONTEXTS) return;
    me = &lk_SetOf(kind).p_Contexts[index];
  }
  tra1_3trace(LK_PROCESS, "lk6_ClearOneRestoreProc(v_ContextType:%d, v_CtxIdx:%d, v_RestoreType:%04x)", kind, index,
              type);
  lkwdg0_ClearWidgetType(me->a_Widget, kind, type);
}

// The menu stack is not kept in the context yet: no slot is found in it.
void lk6_SetApplicationStateByMenuStack(t_me* me, u8 slot, u8 value) {
  t_me& c = me == nullptr ? lk_CurrentMe() : *me;
  if (slot < LK_NB_SLOTS) c.a_AppSg[slot] = value;
}

void lk6_ResetApplicationState() { std::memset(gs_look.s_me.a_AppSg, 0, sizeof gs_look.s_me.a_AppSg); }

// ---- screen images ----------------------------------------------------------------------------------------
void lk6_RegisterRestoreScrMem() { gs_look.s_me.s_RestoreScrMemProc.v_FlagUse = 1; }
void lk6_InitRestoreScrMem() { gs_look.s_me.s_RestoreScrMemProc.v_FlagUse = 0; }

u8 lk6_GetRestoreScrMemId() {
  for (u8 i = 0; i < LK_NB_RESTORE_SCRMEM; ++i)
    if (ga_RestoreScrMem[i].v_FlagUse == 0) return i;
  return LK_NB_RESTORE_SCRMEM;
}

void lk6_RunStoreScrMemProc() {
  auto& proc = gs_look.s_me.s_RestoreScrMemProc;
  if (proc.v_FlagUse != 1) return;
  const u8 slot = lk6_GetRestoreScrMemId();
  if (slot >= LK_NB_RESTORE_SCRMEM) {
    tra1_3trace(LK_PROCESS, "RESTORE SCRMEM FULL");
    proc.v_FlagUse = 0;  // stored without an image: its widgets redraw it
    return;
  }
  proc.v_ScrMemId = slot;
  const u8 screen = gs_look.v_State == MMI_STATE_WAP ? LCD_SCREEN5 : LCD_SCREEN1;
  std::memcpy(ga_RestoreScrMem[slot].v_RestoreMem, vScreenMem[screen], sizeof ga_RestoreScrMem[slot].v_RestoreMem);
  ga_RestoreScrMem[slot].v_FlagUse = 1;
}

u8 lk6_RunRestoreScrMemProc() {
  auto& proc = gs_look.s_me.s_RestoreScrMemProc;
  if (proc.v_FlagUse != 1 || proc.v_ScrMemId >= LK_NB_RESTORE_SCRMEM) {
    tra1_3trace(LK_PROCESS, "NOT RESTORE SCRMEM");
    return 1;
  }
  t_RestoreScrMem& slot = ga_RestoreScrMem[proc.v_ScrMemId];
  if (slot.v_FlagUse != 1) return 1;
  std::memcpy(vScreenMem[LCD_SCREEN1], slot.v_RestoreMem, sizeof slot.v_RestoreMem);
  slot.v_FlagUse = 0;
  return 0;
}

void lk6_ClearRestoreScrMem(t_me* me, u8 kind) {
  if (me == nullptr || kind == LK_CTX_CURRENT) return;
  auto& proc = me->s_RestoreScrMemProc;
  if (proc.v_FlagUse == 1 && proc.v_ScrMemId < LK_NB_RESTORE_SCRMEM) ga_RestoreScrMem[proc.v_ScrMemId].v_FlagUse = 0;
  proc.v_FlagUse = 0;
}

// ---- user data ---------------------------------------------------------------------------------------------
void lk6_SaveUserData() {
  t_me& me = gs_look.s_me;
  me.v_TimerId = AnimationTimerId;
  me.v_AnimationFrame = AnimationTimerV;
  AnimationTimerId = 0;
  AnimationTimerV = 0;
  RtkStopTimer(LK_TIMER_ANIMATION);
  tra1_3trace(LK_PROCESS, "gs_look.s_me.v_TimerId(%d)", static_cast<int>(me.v_TimerId));
  tra1_3trace(LK_PROCESS, "AnimationTimerId(%d)", AnimationTimerId);
  if (me.v_State == MCC_USER_EVENT_WAIT_S && me.p_mcc != nullptr)
    tra1_3trace(LK_PROCESS, "Store(MCC_USER_EVENT_WAIT_S)==>(WaitId:%d)", me.p_mcc->v_attrib4);
  // The player and the memory card are not part of this build: nothing of theirs to keep.
  me.s_MpRestoreData.v_TvOutEnable = 0;
  me.s_MpRestoreData.v_MusicCtrlKeyEvent =
      p_mes != nullptr && !p_mes->v_IsTimer && p_mes->v_OperationType == APPI_MMI_MUSIC_CTR_IND ? 1 : 0;
}

void lk6_RestoreUserDataInCall() {
  const t_me& me = gs_look.s_me;
  tra1_3trace(LK_PROCESS, "lk6_RestoreUserDataInCall(v_State:%d)", me.v_State);
  if (me.v_State == MCC_CONFIRM_S) lk_RedrawWhole();
  if (me.v_State == MCC_USER_EVENT_WAIT_S && me.p_mcc != nullptr)
    tra1_3trace(LK_PROCESS, "RestoreInCall(MCC_USER_EVENT_WAIT_S)==>(WaitId:%d)", me.p_mcc->v_attrib4);
  tra1_3trace(LK_PROCESS, "Context restored %s", mcc_proc[me.v_State < NB_MCC_CMD ? me.v_State : 0].p_name);
}

void lk6_RestoreUserDataNoCall() {
  const t_me& me = gs_look.s_me;
  tra1_3trace(LK_PROCESS, "lk6_RestoreUserDataNoCall(v_State:%s)",
              mcc_proc[me.v_State < NB_MCC_CMD ? me.v_State : 0].p_name);
}

// ---- pause and resume of the main display ------------------------------------------------------------------
void lk6_PauseMMI(t_look* look, u8 display) {
  if (look == nullptr || display != 1) return;
  RtkStopTimer(LK_TIMER_ANIMATION);
  RtkStopTimer(LK_TIMER_PAUSE_1);
  RtkStopTimer(LK_TIMER_PAUSE_2);
  look->v_MainActiveState = 1;
  tra1_3trace(LK_PROCESS, "lk6_PauseMMI(MAIN)");
}

void lk6_ResumeMMI(t_look* look, u8) {
  if (look == nullptr) return;
  RtkStopTimer(LK_TIMER_ANIMATION);
  look->v_MainActiveState = 0;
  if (lk6_IsUserWaitState(LK_USER_WAIT_MP_PLAYER) != 0) tra1_3trace(LK_PROCESS, "player screen resumed");
  tra1_3trace(LK_PROCESS, "lk6_ResumeMMI(MAIN)");
}

u8 lk6_GetMMIActiveState() { return gs_look.v_MainActiveState; }

// ---- context events ---------------------------------------------------------------------------------------
namespace {
struct t_lk_EventRow {
  u8 v_Opcode;
  bool v_IsTimer;
  u32 v_Id;
};
constexpr t_lk_EventRow a_lk_ContextEvents[] = {
    {1, true, 0x363620},  {2, true, 0x363621},  {3, true, 0x363622}, {4, true, 0x363623},
    {5, true, 0x363624},  {6, true, 0x363625},  {7, true, 0x363626}, {8, false, APPI_EDP_KEY_INFO_IND},
    {9, false, APPI_MMI_INTERNAL_IND}, {10, false, MOBI_CLK_EVENT_IND}, {11, true, 0x36360B},
    {12, false, APPI_MMI_CHANGE_UI_DIRECTION},
};
}  // namespace

u8 lk6_msg_to_opcode(u32 id) {
  for (const t_lk_EventRow& row : a_lk_ContextEvents)
    if (row.v_Id == id) return row.v_Opcode;
  return 0;
}

u32 lk6_opcode_to_msg(u8 opcode) {
  if (opcode < 1 || opcode > 9) return 0;
  for (const t_lk_EventRow& row : a_lk_ContextEvents)
    if (row.v_Opcode == opcode) return row.v_Id;
  return 0;
}

u8 lk6_get_opcode(const t_mes* mes) {
  if (mes == nullptr) return 0;
  return lk6_msg_to_opcode(mes->v_IsTimer ? mes->v_TimerID : mes->v_OperationType);
}

u16 lk6_common_operation_parser(t_me* me, u8 i, u8 opcode, const t_mes* mes) {
  if (me == nullptr || i >= LKWDG_NB_WIDGETS) return 0;
  t_Widget& w = me->a_Widget[i];
  if (w.v_WidgetType == LKWDG_TYPE_NONE || w.p_ParserFunc == nullptr) return 0;
  return w.p_ParserFunc(&w.s_WidgetData, opcode, mes);
}

u16 lk6_context_event_parser() {
  const u8 opcode = lk6_get_opcode(p_mes);
  if (opcode == 0) return 0;
  if (opcode == 9 && p_mes->v_Inparam != nullptr) {
    const auto* block = static_cast<const u8*>(p_mes->v_Inparam);
    const u16 event = static_cast<u16>(block[8] | (block[9] << 8));
    const u8 display = block[10];
    if (event == LK_INTERNAL_PAUSE) lk6_PauseMMI(&gs_look, display);
    if (event == LK_INTERNAL_RESUME) lk6_ResumeMMI(&gs_look, display);
  }
  u16 sum = 0;
  for (u8 i = 0; i < LKWDG_NB_WIDGETS; ++i)
    sum = static_cast<u16>(sum + lk6_common_operation_parser(&lk_CurrentMe(), i, opcode, p_mes));
  return sum;
}

void lk2_send_internal_event(u16 event, u8 display) {
  auto* block = static_cast<u8*>(RtkGetMemory(12));
  std::memset(block + sizeof(t_MsgHeader), 0, 12 - sizeof(t_MsgHeader));
  block[8] = static_cast<u8>(event & 0xFF);
  block[9] = static_cast<u8>(event >> 8);
  block[10] = display;
  Rtk05_5SendMsgPrioToProcess(LK_PROCESS, LK_PROCESS, APPI_MMI_INTERNAL_IND, block);
}

u8 IsOverrapRect(const Position_t* rc1, const Position_t* rc2) {
  if (rc1 == nullptr || rc2 == nullptr) return 0;
  const auto edges = [](const Position_t& p, int e[4]) {
    e[0] = p.x;
    e[1] = p.y;
    e[2] = p.x + p.w;
    e[3] = p.y + p.h;
    if (e[2] > 0) --e[2];
    if (e[3] > 0) --e[3];
  };
  int a[4], b[4];
  edges(*rc1, a);
  edges(*rc2, b);
  tra1_3trace(LK_PROCESS, "rc1(%d,%d,%d,%d) rc(%d,%d,%d,%d)", a[0], a[1], a[2], a[3], b[0], b[1], b[2], b[3]);
  const bool outside = a[2] < b[0] || a[0] > b[2] || a[3] < b[1] || a[1] > b[3];
  return outside ? 0 : 1;
}
