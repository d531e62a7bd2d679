// The table-driven checker of received layer-3 messages (the guf2/guf6 group): every
// downlink message of circuit MM, GPRS MM, call control and supplementary services is
// checked here first. The checker finds the message's definition, walks its information
// elements in order, runs each present element's check, removes bad or unrecognised
// optional elements in place and records where each known element was found, so that the
// protocol handlers fetch elements by position afterwards.
//
// The working state (verdict, length, positions, diagnostics) is kept per calling task: a
// check in task 7 (circuit and GPRS MM) and one in task 9 (CC, SS and the router) can
// pre-empt each other without disturbing the other's positions. Any other caller (a host
// tool, a fuzz target) shares one further state.
#pragma once

#include "base/types.h"

// Verdicts (v_guf_CheckMsgResult).
constexpr u8 GUF_MSG_CORRECT = 0;
constexpr u8 GUF_MSG_OPTIONAL_DROPPED = 1;  // a non-mandatory element was bad or unknown: removed
constexpr u8 GUF_MSG_UNUSABLE = 2;          // mandatory element missing or wrong, or comprehension required
constexpr u8 GUF_MSG_CUT_AT_REPEAT = 3;     // cut at a repeat-indicator error

constexpr u8 GUF_NOT_FOUND = 255;
constexpr u8 GUF_FOUND_ROWS = 29;
constexpr u8 GUF_DIAGNOSTICS = 28;

// Slots of the position tables (the element numbers by which handlers ask for positions).
enum : u8 {  // circuit MM
  GUF_MM_MIDENT = 0, GUF_MM_FOLLOW_ON = 1, GUF_MM_LAI = 2, GUF_MM_CAUSE = 3, GUF_MM_CKSN = 4, GUF_MM_SPARE = 5,
  GUF_MM_RAND = 6, GUF_MM_ITYPE = 7, GUF_MM_CTS = 8, GUF_MM_AUTN = 9, GUF_MM_EQUIV_PLMNS = 10,
  GUF_MM_FULL_NAME = 11, GUF_MM_SHORT_NAME = 12, GUF_MM_TIME_ZONE = 13, GUF_MM_TIME_AND_ZONE = 14,
  GUF_MM_LSA = 15, GUF_MM_DST = 16,
};
enum : u8 {  // call control
  GUF_CC_BC = 0, GUF_CC_CALL_STATE = 1, GUF_CC_FACILITY = 2, GUF_CC_CALLING_SUB = 3, GUF_CC_CALLED_NUMBER = 4,
  GUF_CC_CALLED_SUB = 5, GUF_CC_LLC = 6, GUF_CC_HLC = 7, GUF_CC_USER_USER = 8, GUF_CC_PROGRESS = 9,
  GUF_CC_SIGNAL = 10, GUF_CC_CALLING_NUMBER = 11, GUF_CC_CAUSE = 12, GUF_CC_NOTIFICATION = 13,
  GUF_CC_KEYPAD = 14, GUF_CC_CONNECTED_NUMBER = 15, GUF_CC_CONNECTED_SUB = 16, GUF_CC_CONGESTION = 17,
  GUF_CC_REVERSE_SETUP = 18, GUF_CC_REDIRECTING_NUMBER = 19, GUF_CC_REDIRECTING_SUB = 20, GUF_CC_PRIORITY = 21,
  GUF_CC_ALERT = 22, GUF_CC_NETWORK_CC_CAP = 23, GUF_CC_NO_CLI_CAUSE = 24,
};

struct t_guf_CheckState {
  u8 v_guf_CheckMsgResult;
  u16 v_guf_MsgLength;
  u8 v_guf_Pd;
  u8 v_guf_FirstRow, v_guf_LastRow;  // the protocol's search range in the definition table
  u8 v_guf_CurrentIe;                // the element definition being checked
  u16 v_guf_ie_start;                // cursor, in half octets
  u8 v_guf_IeFound, v_guf_IeError, v_guf_IeUnrecognised, v_guf_ComprehensionRequired;
  u8 a_guf_IEI_offset_table[GUF_FOUND_ROWS][4];  // {repeat indicator, first, second, spare}
  u8 sdl_base_offset;                            // the position the last query found
  u8 v_guf_CurrentCause;                         // the last cause value a cause check saw
  u8 v_guf_ProgressLocation, v_guf_ProgressDescription;
  u8 a_guf_Diagnostic[GUF_DIAGNOSTICS];          // identifiers reported, in order
  u8 v_guf_DiagnosticLength;
};

// The calling task's working state.
t_guf_CheckState* guf2_State();

// Checks `message` (protocol discriminator and transaction identifier first) in place and
// returns its new length; the verdict is guf2_State()->v_guf_CheckMsgResult.
u16 guf2_30DecodeL3Msg(u8* message, u16 length);
// Whether the slot's first occurrence (second occurrence, repeat indicator) was found; the
// position is left in guf2_State()->sdl_base_offset.
bool guf2_6IEPosition(u8 slot);
bool guf2_9RepeatIEPosition(u8 slot);
bool guf2_8RepeatIndPosition(u8 slot);
// Whether, in the definition of the message's type, identifier A is defined and B after it.
bool guf2_20InTheIETable(const u8* message, u8 a, u8 b, u8 firstRow, u8 lastRow);
// The row of `type` among rows first..last, or 255.
u8 guf2_04SearchMsgType(u8 type, u8 firstRow, u8 lastRow);
// The slot of `identifier` in a position lookup table, or 255.
u8 guf2_03SearchLookup(u8 identifier, const u8* table, u8 length);
void guf2_15ResetTheIETable();
