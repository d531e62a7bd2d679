// The keypad handler HKBD (process 34, task 11): turns the scanner's key events into key
// messages to the editor process EDP (58), with short presses, long presses and repeats
// timed per key by kernel timers, and serves the on key, the headset key, keys injected
// from the AT side and a key-trace feed for it.
//
//   a_hkbd_Init            0x2202 start (ENV) -> Idle; 0x220A ignored
//   a_hkbd_Idle            0x2207 key pressed -> Short (a key not in the table: stay);
//                          0x2209 on key -> OnKeyPressed; 0x2201, 0x220B, 0x220C served;
//                          0x2208 and 0x220A ignored
//   a_hkbd_Short           0x2208 -> Idle; 0x2207; 0x2206 -> Long; 0x220B; 0x220C;
//                          0x2201 saved
//   a_hkbd_Long            0x2208 -> Idle; 0x2207; 0x2206 (repeats); 0x220B; 0x220C;
//                          0x2201 saved
//   a_hkbd_OnKeyPressed    0x220A -> Idle; 0x220D -> Idle; 0x2201 saved
// Every other operation: a non-fatal report 0x43010101.
//
// The scanner's ring of two request blocks stays queued from the start on; its completion
// (interrupt context) turns each event into 0x2207 or 0x2208 to HKBD itself.
#pragma once

#include "base/types.h"
#include "drivers/kid.h"
#include "kernel/rtk.h"

constexpr t_ProcessName HKBD_PROCESS = 34;
constexpr u8 FMM_SECTION_KBD_INDEX = 16;  // the keypad's parameter section

enum t_hkbd_Operation : t_OperationType {
  HKBD_SET_MODE_REQ = 0x2201,      // EDP: +8 mode, +9 count, +10 list
  HKBD_START_REQ = 0x2202,         // ENV
  HKBD_KEY_TIMER = 0x2206,
  HKBD_KEY_PRESSED = 0x2207,       // HKBD itself: +8 u16 scan code
  HKBD_KEY_RELEASED = 0x2208,      // HKBD itself: +8 u16 scan code
  HKBD_ONKEY_PRESSED = 0x2209,
  HKBD_ONKEY_RELEASED = 0x220A,
  HKBD_KEY_INJECT_REQ = 0x220B,    // ATPCTM: +8 key_info, +9 value, +10 1 press / 2 release
  HKBD_KEY_INPUT_REQ = 0x220C,     // +8 0 on, 1 off
  HKBD_ONKEY_TIMER = 0x220D,
  HKBD_KEY_TRACE_IND = 0x220E,     // to ATPCTM: +8, +9 as 0x2203, +10 0 press, 1 long, 3 release
};
// The messages to EDP (0x2203, 0x2204, 0x2205) and their layout: mmi_editor/edp.h.
constexpr t_TimerID HKBD_KEY_TIMER_ID = (static_cast<t_TimerID>(HKBD_PROCESS) << 16) | HKBD_KEY_TIMER;
constexpr t_TimerID HKBD_ONKEY_TIMER_ID = (static_cast<t_TimerID>(HKBD_PROCESS) << 16) | HKBD_ONKEY_TIMER;

// A message of the keypad (12 bytes): header and four bytes.
struct t_hkbd_Msg {
  t_MsgHeader s_Header;
  u8 a_Body[4];
};
static_assert(sizeof(t_hkbd_Msg) == 12, "keypad messages are 12 bytes");

// ---- the key table (the keypad parameter block) ------------------------------------------------
struct t_keytbl {
  u16 scancode;     // column pattern << 8 | row pattern; 0 ends the table
  u16 key_info;     // key class
  u16 short_digit;  // the key value
  u16 long_digit;   // the value of a long press
};
constexpr u32 HKBD_NB_KEYS = 29;
constexpr u8 HKBD_CLASS_OTHER = 0;   // the value is the key's identity
constexpr u8 HKBD_CLASS_DIGIT = 3;
constexpr u8 HKBD_CLASS_ON = 9;      // the on key
constexpr u8 HKBD_CLASS_AT = 17;     // a key injected from the AT side only
constexpr u16 HKBD_SCAN_HEADSET = 0xEAFF;
constexpr u8 HKBD_NO_MODE = 11;      // the mode query for the on key and injected keys

// ---- data ----------------------------------------------------------------------------------------
extern u8 a_hkbd_KeyMode[HKBD_NB_KEYS];      // modes 0..10 by key value
extern const u8 a_hkbd_ProcessToScan[3];     // HSC, EDP, HBAT
extern const u16 a_hkbd_MaxMailbox[3];       // 40, 10, 10
extern u8 v_hkb_Mailbox[3];
extern u16 a_hkd_MsgInMailBox[3];
extern u8 v_hkbd_TooManyKeyMessages;
extern const t_keytbl* vp_SaveKey;           // the key being timed
extern u16 v_hkbd_Scancode_bufferized;
extern u8 v_hdkb_u8Flags;  // bit 0: the opened indication from HECI too; bit 1: key input off
extern u8 gv_IsKeyTraceOK;
extern u8 gv_IsKeyTraceOnOff;
extern u8 gv_IsEarKeyPressed;
extern u8 gv_EdKeyPressed;
extern u32 v_hkbd_ShortLong_Timeout;         // 103 ticks
extern u32 v_hkbd_Repeat_Timeout;            // 22 ticks
extern const u8 a_hkbd_phy_to_edp_tab1[26];  // for the factory tests
// Interrupt side.
extern u8 v_int_state;                       // 1 while a key is down
extern u16 v_prev_scancode;                  // the key down, 0xFFFF when not in the table
extern u16 v_multi_pressed_scancode;
extern u8 v_bool_Key_Pressed_Continously;
extern u8 v_IsHashKeyPress;

// ---- entry points ------------------------------------------------------------------------------------
// Initialiser run by task 11 before its loop: the instance, the handler's data, the
// headset key's line.
void hkbd0_1Initialization();
// Starts the scanner: its driver row, its control byte, its interrupt, the request ring.
bool hkbd2_0InitKidKeyboardDriver();
// The mode of the key being timed (11 for a key of another class).
u8 hkbd1_22GetCurrentKeyboardMode();
// With automatic answer on (parameter block 3855), a press of key value 8 to EDP.
void hkbd1_23SendAutoAnswer();
const t_keytbl* hkbd1_9CheckScanCode(u16 scancode);
const t_keytbl* hkbd1_12GiveKeyInfo(u8 key_info, u8 value);
// Builds and sends a key message to EDP (0x2203, 0x2204, 0x2205) or to ATPCTM (0x220E).
void hkbd1_8SendMsgToApplication(t_OperationType operation, u8 key_info, u8 value, u8 kind);
// The scanner requests' completion and the headset key's line routine (interrupt context).
t_kidError hkbd2_1WhenDone(t_kidIORB* block);
void hkbd1_18EarKeyExtInterruptFct();

extern const t_OperationDescriptor a_hkbd_Init[];
extern const t_OperationDescriptor a_hkbd_Idle[];
extern const t_OperationDescriptor a_hkbd_Short[];
extern const t_OperationDescriptor a_hkbd_Long[];
extern const t_OperationDescriptor a_hkbd_OnKeyPressed[];
extern const t_ProcessNames s_NAMES_HKBD;

// Error codes.
constexpr u32 HKBD_ERR_DRIVER = 0x43000000;       // non-fatal: the scanner did not start
constexpr u32 HKBD_ERR_UNEXPECTED = 0x43010101;   // non-fatal: an operation the state does not take
constexpr u32 HKBD_ERR_MODE = 0x430102EE;         // fatal: a mode above 10
constexpr u32 HKBD_ERR_MODE_KEY = 0x430102FF;     // fatal: a key value of 29 or more
constexpr u32 HKBD_ERR_INPUT_SWITCH = 0x43010D00; // non-fatal: neither on nor off
constexpr u32 HKBD_ERR_INJECT_KEY = 0x43010E00;   // non-fatal: an injected key not in the table
constexpr u32 HKBD_ERR_INJECT_KIND = 0x43010E01;  // non-fatal: neither press nor release
constexpr u32 HKBD_ERR_ONKEY = 0x43010F02;        // non-fatal: the on key held 10 s
constexpr u32 HKBD_ERR_RAMDUMP = 0x43020144;      // fatal: the RAM dump asked from the keypad
constexpr u32 HKBD_ERR_CONTINUOUS = 0xABABABAB;   // non-fatal: a second key took over
