// The editor process EDP (58, task 15) as the keypad handler sees it: the first slice of
// the text-entry subsystem. It takes the keypad handler's key messages and traces each by
// name with its key and hands it on to the user interface (process 54) as its key
// indication; turning keys into edits grows here.
//
//   s_edp_Idle: 0x2203 key pressed, 0x2204 key info (short, long, repeat), 0x2205 key
//   released: traced; 0x3A68 key modes from the user interface: handed to the keypad
//   handler as its mode request; 0x3A83 an action on the typed code (code entry, below).
//   Anything else is not expected.
#pragma once

#include "base/types.h"
#include "kernel/rtk.h"

constexpr t_ProcessName EDP_PROCESS = 58;

// The keypad handler's key messages (12 bytes: header and four bytes).
enum t_edp_KeyOperation : t_OperationType {
  HKBD_KEY_PRESSED_IND = 0x2203,
  HKBD_KEY_INFO_IND = 0x2204,
  HKBD_KEY_RELEASED_IND = 0x2205,
};
struct t_edp_KeyMsg {
  t_MsgHeader s_Header;
  u8 v_Key;    // the key_info when nonzero, else the key value
  u8 v_Byte9;  // 0x2203 / 0x2205: the value with a key_info, else 0; 0x2204: the kind
  u8 v_Byte10; // 0x2204: the value with a key_info, else 0
  u8 v_Spare;
};
static_assert(sizeof(t_edp_KeyMsg) == 12, "key messages are 12 bytes");
// The user interface's key modes (0x3A68): the header, a mode byte (10: the list holds
// {key, mode} pairs, else the mode of every listed key), a count and the list.
constexpr t_OperationType APPI_EDP_CHANGE_KBD_CONFIG_REQ = 0x3A68;
constexpr u8 EDP_KIND_SHORT = 0;
constexpr u8 EDP_KIND_LONG = 1;
constexpr u8 EDP_KIND_REPEAT = 2;

// The editor's debug-screen flag; the keypad handler clears it when the on key is pressed.
extern u8 v_Ed_DbgScreen;

// Initialiser of process 58 (task 15): creates its instance and sets its data up.
void edp0_0Init();

// What the slice has seen since its initialisation: key messages by kind.
extern u32 v_edp_KeyMessages;

extern const t_OperationDescriptor s_edp_Idle[];
extern const t_ProcessNames s_NAMES_EDP;

// ---- the text-entry engine ----------------------------------------------------------------------
// The engine's state as multi-tap entry keeps it: the text typed so far, the cursor in it,
// the open word (the characters still changing under repeated presses of one key), the
// input modules and the insert mode. No predictive engine is built: the open word is the
// multi-tap character being cycled, at most one.
constexpr u32 EDP_EDIT_MAX = 1002;  // characters: the 2,005-byte edited string in UCS-2
struct t_edp_Engine {
  u16 v_OpenWordLength;
  u16 v_TextLength;
  ucs a_Buffer[EDP_EDIT_MAX];
  u16 v_Cursor;
  u8 v_CurrentInputModule;
  u8 v_PreviousInputModule;
  u8 v_InsertMode;  // 1: insert, 0: overwrite
};
extern t_edp_Engine gs_edp_Engine;
// Empties the engine's text (overwritten, so no typed code stays in memory).
void edp2_ClearText();

// ---- code entry ---------------------------------------------------------------------------------
// The editor application's request selector 0 asks the editor process for an action on
// the code just typed (APPI_EDP_ACTIVATION_EXT_IND, the action at byte 12). Verify, enable
// and disable send the typed code to SPE; 22, 23 and 24 keep it as the old, new and
// confirmation code, and 24 sets gv_PinMismatch when the new code and its confirmation
// differ and answers APPI_EDP_ACTIVATION_EXT_CNF to the user interface; unblock and change
// send the kept codes. The requests go to SPE in the user interface's name, so that its
// answers reach the security application. Every typed and kept code is overwritten once
// used; none is traced, and the messages that carry one show their header alone in the
// trace and the dump.
constexpr t_OperationType APPI_EDP_ACTIVATION_EXT_CNF = 0x3A81;
constexpr t_OperationType APPI_EDP_ACTIVATION_EXT_IND = 0x3A83;
struct t_edp_AppiActivationExt {  // both, 16 bytes
  t_MsgHeader s_Header;
  u8 a_Rfu[4];  // the rest of the application header
  u8 v_Action;
  u8 a_Pad[3];
};
static_assert(sizeof(t_edp_AppiActivationExt) == 16, "the activation messages are 16 bytes");

enum t_edp_Action : u8 {
  EDP_VERIFY_PHONE_PASSWORD = 0,
  EDP_VERIFY_PIN = 1,
  EDP_VERIFY_PIN2 = 2,
  EDP_ENABLE_PIN = 3,
  EDP_DISABLE_PIN = 4,
  EDP_UNBLOCK_PIN = 11,
  EDP_UNBLOCK_PIN2 = 12,
  EDP_CHANGE_PIN = 13,
  EDP_CHANGE_PIN2 = 14,
  EDP_KEEP_OLD_CODE = 22,
  EDP_KEEP_NEW_CODE = 23,
  EDP_KEEP_CONFIRMATION = 24,
};
// 1 when the last confirmation differed from the new code.
extern u8 gv_PinMismatch;
// 1 while a typed or kept code is held (for the tests: the codes themselves never leave).
u8 edp2_CodesHeld();

// The answer to the network's password request (APPI_SS_GET_PASSWORD_IND): the first four
// characters typed go to the supplementary-services supervisor in APPI_SS_GET_PASSWORD_RSP,
// in the user interface's name; the typed text is then overwritten.
void edp2_AnswerPassword();

// ---- the cursor -----------------------------------------------------------------------------------
// The cursor as the user interface reads and moves it: its byte position in the UTF-8 text
// and its character position in the engine (the user-interface task calls these between
// messages; the engine is changed by the editor process in the same task).
u16 edp0_GetCursorPos();
void edp0_SetCursorPos(u16 v_BytePos, u16 v_CharPos);

// ---- editing sessions ---------------------------------------------------------------------------
// The look starts an editor (its request: the header, type at 12, display format at 13,
// maximum at 14 (u16 little-endian), minimum at 16, events 18..21, conversion 22, key block
// 23, the UTF-8 text at 24) and ends it (the editor identifier at 12, 4 every editor). The
// confirmation and the echoes: cursor byte position (12, u16), cursor type (14), word
// length (15), characters (16, u16), status (18), editor identifier (19), characters still
// allowed (20, s16), mode (22), shift (23), predictive state (24, u16), type of press (26),
// the display format the editor was started with (27), the UTF-8 text (28, 2,005 bytes).
constexpr t_OperationType EDP_OP_INIT_EDITOR_REQ = 0x3A18;
constexpr t_OperationType EDP_OP_INIT_EDITOR_CNF = 0x3A19;
constexpr t_OperationType EDP_OP_END_EDITOR_REQ = 0x3A10;
constexpr t_OperationType EDP_OP_EDITOR_ECHO_IND = 0x3A0B;
// 1 while an editor runs.
u8 edp3_EditorActive();
