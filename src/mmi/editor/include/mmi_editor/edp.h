// The editor process EDP (58, task 15) as the keypad handler sees it: the first slice of
// the text-entry subsystem. It takes the keypad handler's key messages and traces each by
// name with its key and hands it on to the user interface (process 54) as its key
// indication; turning keys into edits grows here.
//
//   s_edp_Idle: 0x2203 key pressed, 0x2204 key info (short, long, repeat), 0x2205 key
//   released: traced; 0x3A68 key modes from the user interface: handed to the keypad
//   handler as its mode request. Anything else is not expected.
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
