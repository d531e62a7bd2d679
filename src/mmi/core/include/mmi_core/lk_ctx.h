// The suspended contexts of the look.
//
// When a screen must give way to another (a call over a menu, an alarm over a call), the
// running context gs_look.s_me (its script, call stack, edit buffer, application states and
// widgets, and on request an image of screen 0) is pushed onto one of two stacks of five:
// the in-call set while a call exists, the no-call set otherwise. When the interrupting
// screen ends, the dispatcher restores the newest context, which redraws itself and goes on
// where it stopped.
//
// Context kinds (v_ContextType): 0 the in-call set; 1 the no-call set; 2 the set that fits
// the call state (in-call while gs_look.v_flag has FL_INCALL or FL_AT_CALL); 3 the running
// context itself. Positions count from 1 at the bottom of a set; 0 means the newest.
//
// A full set stores nothing: the refusal is traced and reported as a non-fatal error
// (LK_ERR_CONTEXT_FULL); the contexts already stored are kept and still restore.
// User-interface task only; nothing is allocated, every push and restore copies records.
#pragma once

#include "base/types.h"
#include "mmi_core/lk_mcc.h"
#include "mmi_draw/lk_prim.h"

constexpr u8 LK_NB_CONTEXTS = 5;
constexpr u8 LK_CTX_INCALL = 0, LK_CTX_NOCALL = 1, LK_CTX_BY_CALL_STATE = 2, LK_CTX_CURRENT = 3;
constexpr u32 LK_ERR_CONTEXT_FULL = 0x86060001;  // non-fatal: a full set refused a context
constexpr u8 LK_SAVE_CONTEXT_CAUSE_NOMAL = 0, LK_SAVE_CONTEXT_CAUSE_KEYLOCK_POPUP = 1;
constexpr u8 LK_APP_STATE_INACTIVE = 0, LK_APP_STATE_ACTIVE = 1, LK_APP_STATE_IN_STACK = 2;
constexpr u8 LK_STATE_STORED_COUNT = 161, LK_STATE_STORED_STK = 162;  // lk6_IsStateStored's questions
constexpr u32 LK_FLAG_AOC_RESHOW = 0x10;  // t_me.v_Flag: the advice-of-charge screen comes back
constexpr t_OperationType APPI_MMI_INTERNAL_IND = 0x361B;
constexpr t_OperationType APPI_MMI_CHANGE_UI_DIRECTION = 0x365B;
constexpr u16 LK_INTERNAL_PAUSE = 3, LK_INTERNAL_RESUME = 4;
constexpr t_TimerID LK_TIMER_ANIMATION = 0x363606;

extern t_me ga_ContextInCall[LK_NB_CONTEXTS];
extern t_me ga_ContextNoCall[LK_NB_CONTEXTS];
extern u8 gv_IndexContextInCall, gv_IndexContextNoCall;
extern u8 gv_InitRestoreCount, gv_InitRestoreCountBeforeSave;
extern u8 gv_ProgressBarDisp;
extern u16 AnimationTimerId;  // 0 none, 1..3 an animation runs
extern u8 AnimationTimerV;    // its current frame

// ---- store, restore, clear ------------------------------------------------------------------------------
// Kinds 0 to 2; the second argument has no effect.
void lk6_0StoreContext(u8 v_ContextType, u8 unused);
// 1 when a context came back into gs_look.s_me, else 0.
u8 lk6_1RestoreContext(u8 v_ContextType, u8 v_CtxIdx);
void lk6_2ClearContext(u8 v_ContextType);
void lk6_ClearOneContext(u8 v_ContextType, u8 v_CtxIdx);
void lk6_ClearContextPtr(t_me* p_me);
void lkcore_InitContext();
u8 lkcore_ClearSTKContext(t_me* p_Context, u8 v_ContextType);
void lk6_TerminateContext(t_me* p_me);
// Discards the stored contexts when the slide closes (the player and the radio are not
// running in this build, so no no-call context is kept).
void lk6_2PhoneCloseClearContext(u8 v_ContextType);

// ---- questions ------------------------------------------------------------------------------------------
u8 lk6_GetIndexContextInCall();
u8 lk6_GetIndexContextNoCall();
u8 lk6_GetContextCount();  // both sets together
u8 lk6_3IsContextStored(u8 v_ContextType);
u8 lk6_IsStateStored(u8 v_ContextType, u8 v_State);
const t_mcc* lk6_GetMccPtr(u8 v_ContextType, u8 n);
t_me* lk6_GetContextPtr(u8 v_ContextType, u8 i);
u8 lk6_CheckApplicationState(u8 v_SG, u8 v_AppState);
u8 lk6_IsUserWaitStored(u8 v_ContextType, u16 v_WaitId);
u8 lk6_IsUserWaitState(u16 v_WaitId);
void lkcore20_SetSaveContextCause(u8 cause);
u8 lkcore20_GetSaveContextCause();
void lkcore20_GetMpRestoreDataInContextNoCall(u8 out[8]);
u8 lkcore20_ClearMusicRestoreData();
void lkcore_ClearAnimationID(u16 id);

// ---- widgets of a context (restore procedures) -------------------------------------------------------
u8 lk6_RegisterRestoreProc(u16 type, const void* data, t_WidgetSuspendFunc suspend, t_WidgetResumeFunc resume,
                           t_WidgetDestroyFunc destroy);
void* lk6_GetRestoreDataInContext(t_me* p_me, u16 RestoreType, u8 RestoreProcNum);
void* lk6_GetRestoreData(u16 type, u8 index);  // index 255: the first of that type
void lk6_ClearRestoreProc(t_me* p_me, u8 v_ContextType);
void lk6_ClearOneRestoreProc(u8 v_ContextType, u8 v_CtxIdx, u16 v_RestoreType);
void lk6_SetApplicationStateByMenuStack(t_me* p_me, u8 slot, u8 value);
void lk6_ResetApplicationState();

// ---- screen images --------------------------------------------------------------------------------------
void lk6_RegisterRestoreScrMem();
void lk6_InitRestoreScrMem();
u8 lk6_GetRestoreScrMemId();  // the first free slot 0..3; 4 when all are taken
void lk6_RunStoreScrMemProc();
u8 lk6_RunRestoreScrMemProc();
void lk6_ClearRestoreScrMem(t_me* p_me, u8 v_ContextType);

// ---- user data, display pause ------------------------------------------------------------------------
void lk6_SaveUserData();
void lk6_RestoreUserDataInCall();
void lk6_RestoreUserDataNoCall();
void lk6_PauseMMI(t_look* look, u8 display);
void lk6_ResumeMMI(t_look* look, u8 display);
u8 lk6_GetMMIActiveState();

// ---- context events ---------------------------------------------------------------------------------
u8 lk6_msg_to_opcode(u32 id);
u32 lk6_opcode_to_msg(u8 opcode);  // opcodes 1 to 9; 0 otherwise
u8 lk6_get_opcode(const t_mes* mes);
u16 lk6_common_operation_parser(t_me* p_me, u8 i, u8 opcode, const t_mes* mes);
void lk2_send_internal_event(u16 event, u8 display);

// 1 unless the first rectangle lies wholly outside the second.
u8 IsOverrapRect(const Position_t* rc1, const Position_t* rc2);

// The sets empty at start (the look's initialiser).
void lk6_InitContexts();
