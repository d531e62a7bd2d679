// The routing stage's own handling of the events that concern every screen: keys and the
// slide, the minute tick, power, USB, PC synchronisation, the volumes and the memory card,
// the AT server's requests and the look's own timers; and the small state services through
// which the applications, the instructions and the routing stage read and change the
// look's record.
//
// Every handler answers as the routing stage does: 1 consumed, 2 passed on to the context
// parser, the running script and the root state machine. All of it runs in the
// user-interface task.
#pragma once

#include "base/types.h"
#include "kernel/rtk.h"
#include "mmi_core/lk_mcc.h"
#include "mmi_draw/lk_editor.h"

// ---- the routing stage's handlers (called by lk1_1rout_fsm) ---------------------------------------------
// The look's rules for a key, editor or slide message: true when the operation is one of
// them, *result then holds the routing answer.
bool lk1_RoutKeyEvent(u8* result, u8* restore);
// The same for the clock, power, USB, PC, volume, card and AT server messages.
bool lk1_RoutSystemEvent(u8* result, u8* restore);
// The expiry rule of a look timer that no application's row claims: 1 or 2; a timer
// without a rule is consumed.
u8 lk1_RoutLookTimer(u8* restore);
// A handler takes the screen over: the parked screen becomes the running one, is reset and
// starts `script`; the new screen stays (*restore 0).
void lk1_RoutTakeOver(const t_mcc* script, u8* restore);
// Sets the handlers' data to their power-on values (the look's initialiser).
void lk1_InitRoutEvents();

// ---- keys and the slide ---------------------------------------------------------------------------------
constexpr u8 DESTROY_CAUSE_NONE = 0, DESTROY_CAUSE_PHONE_CLOSE = 1, DESTROY_CAUSE_END_KEY = 2;
extern u8 gv_DestroyCause;
extern u8 gv_SOSMessages_key_count;  // presses counted for the emergency-message sequence
extern u8 gv_SOSMessage_Onoff;       // the emergency-message setting
extern u8 gv_IsSOSVibAlert, gv_IsSOSVib_Chk;
extern u8 gv_Call_IgnoreLongPressAftershort, gv_EarKeyLongPressAtIdle, gv_IgnoreLongPressAftershort;
extern u8 gv_IsMsgToneAlert;
// Look flag bits of the key rules.
constexpr u32 FL_NO_STK_ACTIVITY = 0x1;       // no user-activity report to the SIM toolkit
constexpr u32 FL_KEYS_IGNORED = 0x400;        // keys are not the scripts' (with 0x100)
constexpr u32 FL_END_EDITOR_PENDING = 0x800000;
constexpr u32 FL_KEY_WAKES_ONLY = 0x10000000;  // a key that lights the display goes on
constexpr t_OperationType APPI_EDP_EDITOR_ECHO_IND = 0x3A0B;
constexpr t_OperationType APPI_EDP_INIT_EDITOR_CNF = 0x3A19;
constexpr t_OperationType APPI_EDP_INIT_EDITOR_ERR = 0x3A1A;
constexpr t_OperationType APPI_EDP_END_EDITOR_REQ = 0x3A10;
constexpr t_OperationType APPI_EDP_END_EDITOR_CNF = 0x3A11;
constexpr t_OperationType APPI_EDP_CHANGE_EDITOR_STATE_REQ = 0x3A20;
constexpr u8 LK_KEY_WAKE = 30;  // the key code of a pressed indication that only wakes the light

// ---- system events ----------------------------------------------------------------------------------------
// The USB cable and its function, as the USB profile message gave them.
extern u8 gv_PlugInOutState, gv_mtp_connect_state, gv_BlockMassAOC, gv_BlockMtp, gv_BlockMtpAOC, gv_BlockAOC;
extern u8 gv_USBclass;
extern u8 gv_EasyLoading;    // a PC synchronisation is under way
extern u8 gv_PhoneMemoryAvailable;
extern u8 gs_IdleClock;      // the idle clock is to be redrawn
extern u8 gv_MpMessageWait;  // the media player waits for an answer
// The memory card as the look follows it.
struct t_TflashStatus {
  u8 v_CardIn;       // 1 while a memory card is in
  u8 v_CardState;    // TFLASH_INITIALIZATION .. TFLASH_LIMITED_CAPACITY
  u32 v_CheckValue;  // the tick of the last change of v_CardIn by a script
};
extern t_TflashStatus gs_TflashStatus;
constexpr u8 TFLASH_INITIALIZATION = 0, TFLASH_MOUNT_SUCESS = 1, TFLASH_MOUNT_FAIL = 2, TFLASH_INIT_FAIL = 3,
             TFLASH_USB_CONNECT = 4, TFLASH_LIMITED_CAPACITY = 5;

// The AT server's requests and the records the routing stage copies them into. A record
// holds the request's first bytes after the kernel header.
enum t_lk_AtRequest : t_OperationType {
  APPI_IMGMEL_READ_FSIF_REQ = 0x3830,
  APPI_IMGMEL_READ_FSCD_REQ = 0x3838,
  APPI_IMGMEL_EXEC_FSCD_REQ = 0x3840,
  APPI_IMGMEL_EXEC_FSCI_REQ = 0x3848,
  APPI_IMGMEL_EXEC_FSDI_REQ = 0x3850,
  APPI_IMGMEL_EXEC_FSDL_REQ = 0x3858,
  APPI_IMGMEL_EXEC_FSFE_REQ = 0x3860,
  APPI_IMGMEL_EXEC_FSFR_REQ = 0x3868,
  APPI_IMGMEL_EXEC_FSFW_REQ = 0x3870,
  APPI_IMGMEL_EXEC_FSSL_REQ = 0x3878,
  APPI_IMGMEL_EXEC_FSFN_REQ = 0x3880,
  APPI_IMGMEL_EXEC_FSST_REQ = 0x3888,
  APPI_SMS_MESTATUS_MSG_LIST_REQ = 0x3890,
  APPI_SMS_MEREAD_MSG_REQ = 0x3898,
  APPI_SMS_MESAVE_MSG_REQ = 0x38A0,
  APPI_SMS_MEDELETE_MSG_REQ = 0x38A8,
  APPI_ORG_READ_OMMI_REQ = 0x38C8,
  APPI_ORG_EXEC_OMMR_REQ = 0x38D0,
  APPI_ORG_EXEC_OMMW_REQ = 0x38D8,
  APPI_ORG_EXEC_OMMD_REQ = 0x38E0,
};
extern u8 DspReadFsifReq[20], DspExecFscdReq[76], DspExecFsciReq[76], DspExecFsdiReq[76], DspExecFsdlReq[76],
    DspExecFsfeReq[66], DspExecFsfrReq[66], DspExecFsfwReq[100], DspExecFsslReq[82], DspExecFsfnReq[128],
    DspExecFsstReq[116], DspReadCmgrReq[16], DspExecCmgrReq[26], DspExecCmgwReq[276], DspExecCmgdReq[16];
struct t_lk_AtRequestRow {
  t_OperationType v_Operation;
  u8* p_Record;  // null: the request has no record
  u16 v_Size;
  const t_mcc* p_Script;  // null: consumed without action
};
extern const t_lk_AtRequestRow ga_lk_AtRequestTable[];
extern const size_t gv_lk_AtRequestCount;

// ---- the look's timers ------------------------------------------------------------------------------------
// The count-downs of the organiser timer, the radio sleep and the music auto-off.
struct t_lk_CountDown {
  u32 v_Remaining;  // org_sec: the time left
  u32 v_Old;        // the last reading of the 10-millisecond counter
  u32 v_New;
};
extern t_lk_CountDown gs_OrgTimer, gs_FmSleep, gs_MpAutoOff;
extern u8 fTimeout, fTimerOn, fDspTimer, DspTimer;
extern u8 gv_FmRadioOn, gv_MpPlaying, gv_MpAutoOffMode;
// The increasing ring: the level reached and the level it climbs to.
extern u8 gv_RingVolSlideup, gv_RingVolTarget, gv_VolumeUpKeyMark;
extern u8 gv_SendDtmfInCall, gv_DtmfSting, gv_DtmfRestore;
extern u8 gv_RegState, gv_RegStart, gv_RegStartTemp;
constexpr t_OperationType APPI_ORG_TIMER_TIMEOUT_IND = 0x36FB;
constexpr t_TimerID LK_TIMER_MAIN_LIGHT_OFF = 0x1F7E, LK_TIMER_MAIN_LIGHT_DIM = 0x1F86;

// ---- state services ---------------------------------------------------------------------------------------
u8 GetLookState();
void SetLookState(u8 v_State);
bool IsMmiWapState();
u32 GetLook2Flag();
// Clears the bits of p_flag in the first look flag word when mcc is MCC_FLAG, else in the second.
void ResetLookFlag(u16 mcc, u32 p_flag);
bool CheckInAtCallState();
u8 FolderState();
void lk2_SetUpdateIdleScreen(bool_t v_flag);
// The opcode the running script waits in: the parked screen's inside the routing stage.
u8 get_current_me_state();
const char* lk2_100TraceState(u8 v_State);
// Runs a script from a routing callback; outside the routing stage it is a fatal misuse.
void lk2_rout_menu_edit_fsm(const t_mcc* p_mcc, const char* p_String);
constexpr u32 LK_FATAL_ROUT_SCRIPT_OUTSIDE = 0x86020C00;
void lk_SetMemoryCard(bool_t v_flag);

// The current editor (gs_Editor) and the editor kinds are the editor display's
// (mmi_draw/lk_editor.h).
extern u16 gv_Editor;
extern u8 gv_KeyInfo, gv_DigitValue, IsStartDTMF, DigitType;
void lk2_23_ed_change_state(u8 EditID, u8 State);
void lk_stop_all_editor();
bool_t lk2_102IsCurrentState_EDIT_X_S(const t_me* p_me, u8 type);
u8 InkwellGetDBUsed();

// The slide-close rules for the light and the alert timers.
bool_t lk_PhoneCloseRoutBackLightSlide(const t_me* p_Context, u8* p_Return);
bool_t lk_PhoneCloseRoutBackLight(const t_me* p_Context, u8* p_Return);
void lk_PhoneCloseRoutTimerStop(const t_me* p_Context, u8* p_Return);
extern u8 mmi_vib_on_flag;
extern u8 gv_CallCurrentSpeaker;

// The history of display invalidations: a ring of 128 entries.
constexpr u8 LK_OEM_LCD_INVALIDATE_FULL_SCREEN = 0, LK_OEM_LCD_INVALIDATE_PARTIAL_SCREEN = 1,
             LK_OEM_LCD_INVALIDATE_PAUSE = 2;
typedef u8 t_LCDInvalidateLevel;
struct s_LCD_Invalid_Info {
  u32 v_TckCnt;
  t_LCDInvalidateLevel v_CurInvalidLevel;
  s16 v_Width;
  s16 v_Height;
  u8 v_TargetScr;
};
constexpr u32 LK_LCD_INVALID_HISTORY = 128;
extern s_LCD_Invalid_Info gs_LCDInvalidHIstory[LK_LCD_INVALID_HISTORY];
extern u32 gv_LCDInvalidateCurIdx;
void lkdbg_SetLcdInvalidateHistory(s16 v_Width, s16 v_Height, u8 v_TargetScr, t_LCDInvalidateLevel v_Level);
