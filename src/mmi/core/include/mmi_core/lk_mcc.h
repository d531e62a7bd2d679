// The look's screen scripts: the instruction record, the opcodes, the running script's
// context, the current message and the application slots with their callback tables.
//
// A screen is a constant array of t_mcc instructions. The interpreter (lk1_2menu_edit_fsm)
// runs the handler of the opcode in s_me.v_State; a handler answers
//   0  continue: it has moved p_mcc, the next instruction runs at once;
//   1  the message is taken, or the script waits in the state the handler wrote;
//   2  the message is not the script's: the root state machine gets it.
// Applications are not processes: each of the 57 slots offers callbacks that instructions
// call by slot number (build and send a request, process its answer, process an
// indication, evaluate a condition, perform an action, build a dynamic menu, route).
//
// On the handset an instruction is 16 bytes; on the host its link pointer is wider, and the
// record never leaves the process.
#pragma once

#include "base/types.h"
#include "kernel/rtk.h"
#include "mmi_draw/lk_prim.h"
#include "mmi_draw/lkwdg.h"

// ---- the instruction -----------------------------------------------------------------------------
typedef struct mcc_s {
  u8 v_ctrl_code;             // opcode, below NB_MCC_CMD
  u8 v_attrib1;               // slot instructions: the application slot 0..56
  u16 v_attrib2;              // slot instructions: the selector
  u16 v_attrib3;
  u16 v_attrib4;
  const struct mcc_s* p_link;  // another script: branch target, error script, callee
  u16 v_attrib5;
} t_mcc;

enum t_MCCState : u8 {
  MCC_ZERO_S, MCC_START, MCC_LONGFILTER, MCC_EBUF, MCC_EDIT, MCC_EDIT_CURRENT, MCC_EDIT_TIMEOUT,
  MCC_EDIT_START, MCC_EDIT_S, MCC_EDIT_END, MCC_EDIT_START_S, MCC_BSRP, MCC_IBSRP, MCC_CBSRP,
  MCC_ICBSRP, MCC_ICFBSRP, MCC_BSRP_S, MCC_RP, MCC_RSP, MCC_BS, MCC_IP, MCC_TASK, MCC_IF,
  MCC_ELSEIF, MCC_ELSE, MCC_CALL, MCC_TRANSF, MCC_TPRESENT, MCC_SOFTKEY, MCC_GETKEY,
  MCC_GETKEY_S, MCC_GETKEY_INCALL, MCC_GETKEY_INCALL_S, MCC_GETKEY_ACCEPT_REJECT,
  MCC_GETKEY_ACCEPT_REJECT_S, MCC_TGETKEY, MCC_TGETKEY_S, MCC_FLAG, MCC_2ND_FLAG, MCC_LOCK_FLAG,
  MCC_MELODY, MCC_MUTE, MCC_SWITCH_OFF, MCC_CLEAR_STORED_CONTEXT, MCC_TIMER, MCC_STATE,
  MCC_REDUCE_MENU_STACK, MCC_REDUCE_CALL_STACK, MCC_RETURN, MCC_EXIT, MCC_DSPANIM,
  MCC_FMTDISPLAY, MCC_SETFMT, MCC_PRESENTINVALID, MCC_SCREEN_DISPLAY, MCC_ANIMATION,
  MCC_SCREEN_NOSIM, MCC_CLEAR_SCREEN, MCC_DISP_TITLE, MCC_DISP_TIMER, MCC_DISP_TIMER_S,
  MCC_REPORT, MCC_CONFIRM, MCC_QUESTION, MCC_SET_CONFIRM, MCC_REPORT_S, MCC_CONFIRM_S,
  MCC_DISP_ALARM_OUT, MCC_DISP_ALARM_OUT_S, MCC_DISP_TIME_OUT, MCC_DISP_TIME_OUT_S,
  MCC_REPORT_MORE, MCC_REPORT_M, MCC_DISPLAY_VOLUME, MCC_DISPLAY_VOLUME_S, MCC_WAP_START,
  MCC_WAP_END, MCC_WAP_S, MCC_CLEAR_STORED_CONTEXT_INCALL, MCC_CLEAR_STORED_CONTEXT_NOCALL,
  MCC_NOTICE, MCC_INIT_RESTORE, MCC_RESTORE_CTX, MCC_CLEAR_CTX, MCC_SCROLL_TEXT,
  MCC_DISPLAY_TEXT, MCC_SCROLL_TEXT_S, MCC_SET_IMAGE, MCC_GETKEY_IN_QB7, MCC_GETKEY_IN_QB7_S,
  MCC_USER_EVENT_START, MCC_USER_EVENT, MCC_USER_TIMER, MCC_USER_KEY, MCC_USER_EVENT_WAIT,
  MCC_USER_EVENT_WAIT_S, MCC_RESET_INIT_RESTORE, MCC_SET_KEYBOARD, MCC_SET_INDICATOR,
  MCC_DISPLAY_INDICATOR, MCC_GETKEY_IN_MMS, MCC_GETKEY_IN_MMS_S, MCC_MENU_START,
  MCC_DISPLAY_MENU, MCC_DISPLAY_MENU_S, MCC_SET_CURMENU, MCC_MENU_SELECT, MCC_RETURN_MENU,
  MCC_MENU_EVENT, MCC_MENU_CONFIG, MCC_MENU_CHECK, MCC_2ND_INDICATOR, MCC_FOCUS_START,
  MCC_DISPLAY_FOCUS, MCC_DISPLAY_FOCUS_S, MCC_DISPLAY_FOCUS_INPUTBOX,
  MCC_DISPLAY_FOCUS_INPUTBOX_START_S, MCC_DISPLAY_FOCUS_INPUTBOX_S, MCC_DISPLAY_FOCUS_SPINBOX,
  MCC_DISPLAY_FOCUS_SPINBOX_S, MCC_DISPLAY_FOCUS_CHECKBOX, MCC_DISPLAY_FOCUS_CHECKBOX_S,
  MCC_DISPLAY_FOCUS_MENUBOX, MCC_DISPLAY_FOCUS_MENUBOX_S, MCC_DISPLAY_FOCUS_USERBOX,
  MCC_DISPLAY_FOCUS_USERBOX_S, MCC_SET_CURFOCUS, MCC_FOCUS_SELECT, MCC_FOCUS_CHANGE,
  MCC_FOCUS_CHANGE_S, MCC_KEYLOCK_REPORT_S, MCC_KEYLOCK_CONFIRM_S, MCC_STACK,
  MCC_CALENDAR_VIEW, MCC_MONTH_VIEW_S, MCC_WEEK_VIEW_S, MCC_IDLE_POPUP, MCC_IDLE_POPUP_S,
  MCC_RESET_CONTINUOUS_BACKLIGHT, MCC_IDLE, MCC_DISP_MY_MENU, MCC_DISP_MY_MENU_S,
  MCC_DISP_MUSIC_STUDIO, MCC_DISP_MUSIC_STUDIO_S, MCC_MULTI_TRACKING, MCC_LCD_DUMP,
  MCC_DISPLAY_FOCUS_COMPOSERBOX, MCC_DISPLAY_FOCUS_COMPOSERBOX_START_S,
  MCC_DISPLAY_FOCUS_COMPOSERBOX_S, MCC_SOFTKEY_DEBUG, MCC_REPORT_DEBUG, MCC_DISP_TITLE_DEBUG,
  MCC_DISP_FM_MINI_PLAYER, MCC_DISP_FM_MINI_PLAYER_S, MCC_OPT_IF, MCC_OPT_ELSEIF, MCC_OPT_ELSE,
  MCC_OPT_END, MCC_CONFIRM_CHARGING_SUSPEND_S, MCC_DISP_JAVA_BACKGROUND,
  MCC_DISP_JAVA_BACKGROUND_S,
  NB_MCC_CMD  // 161
};
static_assert(NB_MCC_CMD == 161, "the opcode table has 161 rows");

// ---- the running script's context ---------------------------------------------------------------
constexpr u8 LK_CALL_STACK_DEPTH = 20;
constexpr u8 LK_NB_SLOTS = 57;
constexpr u16 LK_EDIT_BUFFER = 256;

struct t_call_stack {
  const t_mcc* p_mcc;  // the calling instruction
  u8 v_IfCondition;    // the condition flag at the call
};
// The script's edit buffer and scratch values passed between instructions and applications.
struct t_InterfaceLookSg {
  char a_EditBuffer[LK_EDIT_BUFFER];
  u32 v_VarU32;
  u32 v_int1, v_int2, v_int3;
  void* p_Pointer;
};
// ---- the menu stack of a context -------------------------------------------------------------------
// The screens a context passed through on the way to its current one (list menus, focus
// forms, application-drawn user screens), kept so that going back rebuilds the screen where
// the user stood. The entries are filled and read by the menu widget (mmi_menus/lk_menu.h);
// the record travels with its context when the context is stored.
constexpr u8 MAX_MENU_STACK = 50;
constexpr u8 LK_NB_DESTROY_MCC = 50;
constexpr u8 LK_STACK_MENU = 0, LK_STACK_FOCUS = 1, LK_STACK_USER = 2, LK_STACK_END = 3;
// The file or media location a list shows: the strings and the navigation block are owned.
struct t_MenuPath {
  char* p_Path;
  u16 v_Category, v_SelectedMedia, v_MediaIndex, v_SelectedApp;
  void* p_MplibNaviInfo;  // the music library's navigation block (opaque here)
  u8 v_ListScanInfo;
  bool f_FileOnlyList;
};
typedef void (*t_MenuDestroyFunc)(u8 v_StackType, u8 v_SG, u16 v_MenuID);
struct t_DspFocus;
struct t_Menu_Stack {
  u8 v_StackType;  // LK_STACK_MENU, LK_STACK_FOCUS or LK_STACK_USER
  u8 v_SG;
  u16 v_MenuID;
  u8 v_Count;      // entries with the same key below this one when it was pushed
  u16 v_MenuType;
  u16 v_NbMenuList, v_NbDspMenuList, v_CurMenuIndex, v_FirstDspMenuIndex, v_RadioOnIndex;
  u8 v_CallStackIndex;
  const struct mcc_s* p_MenuStartMcc;  // the script that rebuilds the screen
  t_DspFocus* p_DspFocus;              // focus entries: an owned copy of the form
  u8* p_CheckState;                    // owned check bytes
  t_MenuPath s_MenuPath;
  t_MenuDestroyFunc p_DestroyFunc;
  const struct mcc_s* p_DestroyMcc;
};
// The destroy scripts queued by dropped stack entries; the framework runs and empties it.
extern const struct mcc_s* ga_DestroyMcc[LK_NB_DESTROY_MCC];
extern u8 gv_DestroyMccIndex;

struct t_DspTitle;
struct t_me {
  const t_mcc* p_mcc;       // the current instruction
  u8 v_State;               // t_MCCState: the opcode to run or the waiting state; 0 none
  u8 v_IfCondition;
  u8 v_OptIfCondition;
  const t_mcc* p_RestoreMcc;
  const t_mcc* p_StackMcc;
  u8 v_CallStackIndex;      // 0..20
  t_call_stack a_CallStack[LK_CALL_STACK_DEPTH];
  t_InterfaceLookSg s_InterfaceLookSg;
  u32 v_Flag;
  u32 v_KeyFilter;          // keys a waiting instruction takes (short presses)
  u16 v_MsgToBeRestored;    // message kinds that may be replayed while it waits
  u32 v_LongKeyFlag;        // keys it takes as long presses
  u8 v_OpenedWithEditStart;
  u8 v_BSRP;                // the request instruction that waits for its answer
  u32 v_TimerId;
  u8 v_backUpActSg;
  u8 v_KbdConfig;               // the keypad configuration the screen chose
  u8 v_ContinueBacklightOnTime;  // the light stays on for good
  u8 v_ContinueBacklightDimTime; // the light dims and stays dimmed
  u8 v_IndicatorSubDisplay;
  struct {
    u8 v_MpPreStatus, v_MediaSelect, v_MediaTaskSelect, v_MemoryCardIn, v_TvOutEnable, v_BGMPreStatus,
        v_MusicCtrlKeyEvent, v_MusicHotKeyFlag;
  } s_MpRestoreData;
  u8 a_AppSg[LK_NB_SLOTS];  // per slot: 0 inactive, 1 active, 2 in stack
  u8 v_SaveContextCause;    // 0 normal, 1 the key-lock popup
  // Kept with a stored context (see lk6_ctx.cpp).
  u8 v_CurrentSG;             // the application slot the screen belongs to
  u8 v_UIDirection;           // the screen direction when it was stored
  u8 v_JavaFlag;              // Java ran when it was stored
  u8 v_FMRadioSoundInaccessible;
  u8 v_AnimationFrame;        // the running animation's frame (v_TimerId 1..3)
  u8 v_IndicatorMainDisplay;
  struct {
    u8 v_MCardStatus;
    u32 v_MCardCheckSum;
  } s_McardRestoreData;
  struct {
    u8 v_FlagUse;   // 1: the screen wants its image kept when stored
    u8 v_ScrMemId;  // the image slot 0..3 it holds (while v_FlagUse)
  } s_RestoreScrMemProc;
  t_Widget a_Widget[LKWDG_NB_WIDGETS];  // the screen's widget registry
  // The indicator line and the soft-key bar of the screen (kept with a stored context).
  u8 v_Indicator2ndDisplay;  // the title carries the indicator line
  u8 v_Indicator2ndType;     // 1 idle, 9 a title without background, 4, 5, 8 other titles
  u8 v_SoftkeyBG;            // t_SoftkeyBG: what the last soft-key drawing put behind the labels
  struct {
    void (*p_BackgroundDisplayFunc)(const Position_t*);
    void (*p_RssiAreaDisplayFunc)(struct t_DspTitle*, const Position_t*);
    void (*p_TimeAreaDisplayFunc)(const Position_t*);
  } s_IndicatorControl;
  u8 v_PopupFoggy;            // how much of the screen behind a popup is dimmed (0..2)
  struct {
    s16 x, y, w, h;
  } s_PopupPos;               // the rectangle of the screen's last popup
  // The menu stack (filled from entry 0 upwards) and the start script of its top entry.
  u16 v_NbMenuStack;
  t_Menu_Stack a_MenuStack[MAX_MENU_STACK];
  const struct mcc_s* p_MccPopupBG;
};

// The current message or expired timer.
struct t_mes {
  t_TimerID v_TimerID;
  t_OperationType v_OperationType;
  t_ProcessIdentity s_Transmitter;
  bool v_IsTimer;
  u8 v_MessageType;    // kind bit: 1 confirm, 2 error, 4 indication, 8 request, 16 response, 32 reject
  u8 v_KeyInfo, v_DigitValue, v_TypeOfPress;  // key information indications only
  void* v_Inparam;     // the message block (null for timers)
  const char* p_DebugString;
};
constexpr u8 LK_MSG_CNF = 1, LK_MSG_ERR = 2, LK_MSG_IND = 4, LK_MSG_REQ = 8, LK_MSG_RSP = 16, LK_MSG_REJ = 32;

// ---- the look's record ---------------------------------------------------------------------------
enum t_lk_MmiState : u8 {
  MMI_STATE_INIT = 1, MMI_STATE_WAIT = 2, MMI_STATE_OPERATIONAL = 3, MMI_STATE_FAILURE = 4,
  MMI_STATE_WAP = 5, MMI_STATE_JAVA = 8,
};
constexpr u32 FL_INCALL = 0x4;
constexpr u32 FL_NO_REPLAY = 0x100;
constexpr u32 FL_AT_CALL = 0x400000;
constexpr u32 FL_AUTOTEST_DISPLAY = 0x1000000;
constexpr u32 FL_STK_SESSION_ACTIVE = 0x80000;
constexpr u32 FL_SWITCH_ON = 0x20000000;

struct t_look {
  u8 v_State;              // t_lk_MmiState; changed only by scripts
  u8 v_InRout;
  u8 v_ContextStored;
  u8 v_UpdateIdleScreen;
  u32 v_flag, v_flag2, v_LockFlag;
  t_me s_me;               // the running script
  const t_mcc* p_AutoAnswerTimerSequence;
  // Scripts started when their look timer expires (left by TIMER instructions).
  const t_mcc* p_AOCTimerSequence;
  const t_mcc* p_SwitchOffTimerSequence;
  const t_mcc* p_AOCHourTimerSequence;
  const t_mcc* p_CallDtmfStringTimerSequence;
  const t_mcc* p_CallRetryTimerSequence;
  u8 v_UpdateIdleScreenStore;
  u8 v_MainActiveState;
};
extern t_look gs_look;
extern t_mes s_mes;
extern t_mes* p_mes;
extern u8 gv_PhoneClosedFlag;
extern u8 gv_MMIKeyEventFull;
extern u8 gv_KeyInfoSaved;
extern u8 gv_LowBattery;       // 1 while the battery is low

// ---- the slots -----------------------------------------------------------------------------------
typedef void (*t_bs_func)(const t_mcc* instruction);
typedef void (*t_rp_func)(void* message, u8 message_type);
typedef void (*t_ip_func)(void* message, const t_mcc* instruction);
typedef u8 (*t_if_func)(void* message, const t_mcc* instruction);
typedef void (*t_task_func)(const t_mcc* instruction);
typedef void (*t_menu_func)(const t_mcc* instruction);
typedef u8 (*t_rout_func)(t_mes* mes, u8* restore);

// One row of an application's answer table, indexed by the request selector.
struct t_ce {
  u16 v_cnf;
  u16 v_err;
};
struct t_ce_table {
  const t_ce* p_rows;
  u16 v_count;
};
extern const t_bs_func bs_func_tab[LK_NB_SLOTS];
extern const t_rp_func rp_func_tab[LK_NB_SLOTS];
extern const t_ip_func ip_func_tab[LK_NB_SLOTS];
extern const t_if_func if_func_tab[LK_NB_SLOTS];
extern const t_task_func task_func_tab[LK_NB_SLOTS];
extern const t_menu_func menu_func_tab[LK_NB_SLOTS];
extern const t_rout_func rout_func_tab[LK_NB_SLOTS - 1];
extern const t_ce_table ga_CnfErrTable[LK_NB_SLOTS];

// ---- the interpreter -----------------------------------------------------------------------------
typedef u8 (*mcc_func)(t_me* me);
struct t_mcc_proc {
  mcc_func p_func;
  const char* p_name;
};
extern const t_mcc_proc mcc_proc[NB_MCC_CMD];

u8 lk2_12start_menu_edit_fsm(const t_mcc* script, const char* string);
u8 lk2_transfer_menu_edit_fsm(const t_mcc* instruction, const char* string);
u8 lk1_2menu_edit_fsm();
u8 lkmcc1_RunMccProc(u8 opcode, t_me* me);
void lk2_11init_menu_edit_fsm();
void lkmcc1_InitInterpreter();
// The last script started, branched to or called (the interpreter's history ring).
const t_mcc* lkdbg_GetLastMcc();
// Records a script started, branched to or called in that ring.
void lkdbg_MccHistory(const t_mcc* mcc);
void lk2_ResetM(u8 type, t_me* me);
u8 lk_CheckBsrpMsg(const t_mes* mes, const t_mcc* request);
// What a user-event declaration does with the message (store the screen, end it, keep the
// message, go on, call): 0 go on, 1 taken, 2 the root state machine gets it.
u8 lk6_RunUserOperation(u8 type, t_mes* mes);
// Runs the event block's first declaration for the message; 1 when one matched (*result
// then holds its answer).
u8 lkmcc5_UserEvent(t_mes* mes, t_me* me, u8* result);
// A customer-option condition of OPT_IF and OPT_ELSEIF: 1 when the option is on.
u8 lkmcc0_8optif(const t_mcc* instruction);
const char* lkdbg_GetServiceGroupName(u8 slot);

// Fatal reports of the interpreter.
constexpr u32 LK_FATAL_CALL_STACK = 0x861F0000;
constexpr u32 LK_FATAL_BAD_SLOT = 0x861F0009;
constexpr u32 LK_FATAL_SLOT_NAMES = 0x86100109;

// ---- keys ----------------------------------------------------------------------------------------
enum t_HkbdKey : u8 {
  HKBD_KEY_CANCEL = 1, HKBD_KEY_CLEAR, HKBD_KEY_DIGIT, HKBD_KEY_UP, HKBD_KEY_DOWN, HKBD_KEY_LEFT,
  HKBD_KEY_RIGHT, HKBD_KEY_SEND, HKBD_KEY_END, HKBD_KEY_MENU, HKBD_KEY_STAR, HKBD_KEY_HASH,
  HKBD_KEY_OK, HKBD_KEY_SOFTKEY1, HKBD_KEY_SOFTKEY2, HKBD_KEY_SOFTKEY3, HKBD_KEY_EXTRA,
  HKBD_KEY_VOLUP, HKBD_KEY_VOLDOWN, HKBD_KEY_CAMERA, HKBD_KEY_INT, HKBD_FLIP_OPEN,
  HKBD_FLIP_CLOSE, HKBD_KEY_EAR, HKBD_KEY_SNAPSHOT, HKBD_KEY_VIDEO, HKBD_KEY_MUSIC, HKBD_KEY_HOLD,
};
constexpr u8 HKBD_SHORT_PRESS = 0, HKBD_LONG_PRESS = 1, HKBD_REPEAT_PRESS = 2, HKBD_RELEASE = 3;
constexpr u8 EDP_DIGIT_STAR = 11, EDP_DIGIT_HASH = 12;
// The filter bit of a key (0: the key has none and never passes a filter).
u32 lkoem61_GetKeyFilter(u8 key);
// 1 when the key passes: for a long press the long filter is tested, else the filter; the
// digit key tests star (0x1000), hash (0x2000) and the other digits (0x4000).
u8 lkoem61_IsKeyInFilter(u8 key, u8 digit, u32 filter, u32 long_filter, u8 long_press);

// ---- the root state machine ----------------------------------------------------------------------
struct t_lk_RootRow {
  t_OperationType v_Operation;  // 0 ends a table
  const t_mcc* p_Script;        // null: the operation is known and ignored
};
extern const t_lk_RootRow ga_ind_init[], ga_ind_wait[], ga_ind_operational[],
    ga_ind_operational_no_disp[], ga_ind_failure[], ga_ind_wap_disp[], ga_ind_wap_no_disp[],
    ga_ind_java_disp[], ga_ind_java_no_disp[], ga_cnf_mmi[], ga_err_mmi[], ga_cnf_wap[],
    ga_err_wap[];
// The row of a table for the operation (first match), or null.
const t_lk_RootRow* lk_FindRootRow(const t_lk_RootRow* table, t_OperationType operation);
void lk1_3root_fsm();
void lk2_10init_mmi_root_fsm();
// The look's own scripts of the root state machine: a screen ended (one EXIT), the slide
// closed in states 1 and 2, the keypad-locked popup, the slide closed over a stop operation.
extern const t_mcc mcc_lk_exit[];
extern const t_mcc mcc_lk_phone_close_root_init_wait[];
extern const t_mcc mcc_lk_popup_keypad_locked[];
extern const t_mcc mcc_lk_phone_close_exit[];

// ---- the dispatcher and its helpers --------------------------------------------------------------
const t_OperationDescriptor* lk1_0dispatch(t_FsmObject* object);
void lk2_30SaveMessage(t_mes* mes, const t_FsmObject* object);
u8 lk2_34GetMsgType(t_OperationType operation);
const t_mes* lkcore_GetCurrentMessage();
extern const t_OperationDescriptor a_lk_StandbyLook[];

// The stages of the other share of the framework, in their least form until they are built.
u8 lk1_1rout_fsm();
// The suspended contexts (mmi_core/lk_ctx.h).
u16 lk6_context_event_parser();  // the sum of the widgets' parser results
u8 lk6_3IsContextStored(u8 kind);
u8 lk6_1RestoreContext(u8 kind, u8 position);
void lk6_0StoreContext(u8 kind, u8 unused);
void lk6_ClearOneContext(u8 kind, u8 position);
u8 lk6_GetContextCount();
// The deferred store (mmi_core/lk_rout.h has the rest): keeps a message for replay, 1 when kept.
u8 lk5_0StoreMsg(const t_mes* mes);
u8 lk5_StoredCount();  // messages kept and not handed back
u8 lk5_6IsStoredMsg(t_OperationType operation);
void lkoem11_BlackUIPlayKeyTone(u8 kind, u8 key, u8 press);
extern u8 gv_KeyToneKeyInfo, gv_KeyToneTypeOfPress;
extern u32 gv_lk_KeyTonesPlayed;   // tones asked for since the initialisation
extern u8 gv_lk_LastKeyTone;
u8 CheckInCallState();
