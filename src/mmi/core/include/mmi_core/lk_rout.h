// The look's routing stage and what it leans on: the routing tables of the service groups,
// the deferred and broadcast message stores, the pool of widget timers, the look's flag
// words and state queries, the trace switches, the slide decisions and the screen dump.
#pragma once

#include <cstddef>

#include "base/types.h"
#include "kernel/rtk.h"
#include "mmi_core/lk_mcc.h"

// ---- service groups (the application slots) ------------------------------------------------------
enum t_lk_ServiceGroup : u8 {
  SG_CALL, SG_NET, SG_SEC, SG_SS, SG_ACC, SG_PAP, SG_CB, SG_SMS, SG_ED, SG_SET, SG_AOC, SG_ST,
  SG_INT, SG_AT, SG_WAP, SG_FM, SG_SRG, SG_PIM, SG_APP, SG_TST, SG_ALARM, SG_TMDT, SG_CALC,
  SG_WATCH, SG_GAME, SG_MMS, SG_TJAVA, SG_EMAIL, SG_CAMERA, SG_CAMCORDER, SG_VEDITOR, SG_MP,
  SG_MPA, SG_MPLIB, SG_MPV, SG_MPS, SG_VPLAYER, SG_BT, SG_IM, SG_MMID, SG_MMIDS, SG_MMIDM,
  SG_FBOX, SG_MX, SG_MESSAGES, SG_VSTUI, SG_PRT, SG_PB, SG_IMGEDITOR, SG_IMGAPP,
  SG_VNT = 51, SG_EXPL, SG_UCS, SG_NSET, SG_LKMCC, SG_LOOK,
  NB_MMI_SG = 57,
  SG_NOT_SET = 255,
};

// ---- routing tables ------------------------------------------------------------------------------
struct t_RoutMesHandler {
  t_OperationType v_OperationType;
  u8 v_ServiceGroup;
};
struct t_RoutTimerHandler {
  t_TimerID v_TimerID;
  u8 v_ServiceGroup;
};
// The look's timers: (54 << 16) | (0x3600 + number).
constexpr t_TimerID lk_TimerId(u8 number) { return (static_cast<t_TimerID>(54) << 16) | (0x3600u + number); }
constexpr u8 MAX_TIMER = 101;

extern const t_RoutMesHandler ga_RoutMesHandlerTable[];
extern const size_t gv_RoutMesHandlerCount;
extern const t_RoutTimerHandler ga_RoutTimerHandlerTable[48];
extern const t_OperationType ga_BroadcastMsgTable[1];
extern const u8 ga_PhoneOpenRoutSGTable[10];
extern const u8 ga_PhoneCloseRoutSGTable[18];

// The service group whose routing row claims the operation, or SG_NOT_SET.
u8 lk1_RoutMesServiceGroup(t_OperationType operation);

// One walk of a message table: at the first row of the operation, its group's callback of
// `callbacks` is called and its answer returned; *routed tells whether a row matched.
u8 lk1_RouteMessage(const t_RoutMesHandler* rows, size_t count, const t_rout_func* callbacks, t_mes* mes,
                    u8* restore, bool* routed);
// One walk of a timer table: every row of the timer calls its group's callback; the last
// answer is returned; *routed tells whether a row matched.
u8 lk1_RouteTimer(const t_RoutTimerHandler* rows, size_t count, const t_rout_func* callbacks, t_mes* mes,
                  u8* restore, bool* routed);

// The routing stage: 1 the object is consumed, 2 it goes on to the context parser, the
// running script and the root state machine.
u8 lk1_1rout_fsm();
// The running context parked while a routing callback runs (valid only inside the stage).
extern t_me s_me_save;

// ---- deferred and broadcast stores --------------------------------------------------------------
constexpr u8 LK_STORED_MSG_ROWS = 20;
struct t_StoredMsgInfo {
  t_mes s_mes;
  bool v_Restored;  // handed back for replay and not stored again
};
extern t_StoredMsgInfo a_StoredMsgInfoTable[LK_STORED_MSG_ROWS + 1];
extern t_mes a_StoredBroadcastMsgTable[LK_STORED_MSG_ROWS + 1];
// A full deferred store reports this non-fatal error, the operation in the low half.
constexpr u32 LK_ERR_DEFERRED_FULL = 0x86050000;

u8 lk5_0StoreMsg(const t_mes* mes);
u8 lk5_5StoreMsgPrio(const t_mes* mes);
// The next message the filter lets through becomes *out; its block, or null when none.
void* lk5_1GetStoredMsg(u16 filter, t_mes* out);
void lk5_2FreeRestoredMsg();
void lk5_3DeleteAllStoredMsg();
void lk5_4DeleteStoredMsg(t_OperationType operation);
u8 lk5_6IsStoredMsg(t_OperationType operation);
u8 lk5_7GetNbStoredMsg(t_OperationType operation);
u8 lk5_8IsRestoredMsg(t_OperationType operation);
void* lk5_13GetStoredMsgInfo(t_OperationType operation);
void lk5_9BroadcastMsg(const t_mes* mes);
u8 lk5_10IsStoredBroadcastMsg(t_OperationType operation);
bool lk5_11GetStoredBroadcastMsg(t_mes* mes);
void lk5_12DeleteAllStoredBroadcastMsg();
extern u8 gv_GetContextCountBefore;

// ---- look timers, flags and state queries ---------------------------------------------------------
constexpr u8 LK_TIMER_POOL = 7;
extern u32 lk2_TimerList[LK_TIMER_POOL];
void lk2_InitTimer();
u32 lk2_GetTimer();
u8 lk2_StartTimer(u32 slot, u32 ms, u8 kind);
void lk2_StopTimer(u32 slot);
void lk2_EndTimer(u32 slot);
// Kernel ticks of a duration in milliseconds: (ms * 1000 / 4615) / 2 + 1.
u32 lk2_MsToTicks(u64 ms);

void SetLookFlag(u8 word, u32 mask);
u32 GetLookFlag();
u32 Get_Lock_Flag();
u8 CheckSwitchOffState();
u8 CheckPowerOnState();
u8 CheckIdleState();
u8 IsJavaState();
u8 lk_CheckJavaRunFlag();
u8 lk_IsContinueOperation();
u8 lk_IsStopOperation();
u8 lk_IsMusicModeOperation();
void GprsIconFlagSet(u8 on);
u8 lkcore16_GetIdleScreenState();
void lkcore16_ChangeIdleScreenState(u16 state);
u16 lkcore16_UpdateIdleScreenState();
void lkcore16_TestSlideTimeTicks(u32 n);
u8 lk_IsCommonEvent(t_OperationType operation);
u8 lk_IsStkIndMsg(const t_mes* mes);
u8 lk_IsEmailUserWaitMsg(const t_mes* mes);
extern u16 gv_IdleScreenState;
extern u8 gv_GPRSIcon;
extern u8 gv_SlideDownOperation;
extern u8 gv_lk_SlowSliding;    // the slide moves slowly: short widget timers are lengthened
extern u8 gv_lk_MainPaused;     // the main display is paused: no widget timer starts
extern u32 GreetingStartId, GreetingEndId;

// Trace switches: three words, one per module (look, applications, framework).
enum t_MMITraceModule : u8 { MMITRACE_LOOK, MMITRACE_APP, MMITRACE_MFL };
struct t_MMITraceFlagData {
  u32 s_MMITraceFlags[3];
};
extern t_MMITraceFlagData gs_MMITraceFlagData;
u8 lk2_GetMMITraceLevel(u8 level);
u32 lk2_RotateBit(u32 value, u8 n);
constexpr u8 LK2SUB = 1, LK5MSG = 4;

// Slide decisions of the routing stage: out 1 handled here, 2 to the running screen.
u8 lk_PhoneOpenRoutBackLightSlide(const t_me* context, u8* out);
u8 lk_PhoneOpenRoutBackLight(const t_me* context, u8* out);
void lk_PhoneCloseRoutContinueOperation(const t_me* context, u8* out);
extern u32 gv_lk_BackLightOnCalls;    // backlight switched on by the slide decisions
extern u32 gv_lk_MelodyStopCalls;     // melody kinds stopped by the slide-close decision

// The automatic-test gate: while open, the screen dump answers look timer 7.
extern u8 gv_GateEnabled;
constexpr t_TimerID LK_TIMER_LCD_CAPTURE = 0x363607;
// Sends the next chunk of screen buffer 0 over the trace (factory images only).
void Send_LCD();
extern int next_block;

// ---- script variables ----------------------------------------------------------------------------
u32 lk3_6ReadVariable();
void lk3_7WriteVariable(u32 value);
// Types 0xFFF1 to 0xFFF3 address the three integers; any other type reads 0 and writes nothing.
u32 lk3_6ReadInteger(u16 type);
void lk3_7WriteInteger(u16 type, u32 value);
void lk3_9WritePointer(void* pointer);
