// The grammar of the supplementary-service strings a user dials ("**21*0123456#", "*#43#",
// "**03*330*1234*5678*5678#"): the parser that turns a dialled string into a service
// command, a number to call or a USSD request; the builder that turns a command back into
// its string; the comparison of two strings (fixed dialling); the basic-service codes in
// their dialled and network forms. Everything runs in the caller's task; the tables are
// constant and the only state is the row the parser chose and the UUS flag it read.
#pragma once

#include "base/types.h"
#include "supervisor/upv_appi.h"
#include "supervisor/upv_numbers.h"

typedef t_upv_AppiSsRestriction t_sps_SsCommand;

// Operations (v_OperationType): the network's, and two of the handset's own.
constexpr u8 SPS_OP_REGISTER = 0x0A;
constexpr u8 SPS_OP_ERASE = 0x0B;
constexpr u8 SPS_OP_ACTIVATE = 0x0C;
constexpr u8 SPS_OP_DEACTIVATE = 0x0D;
constexpr u8 SPS_OP_INTERROGATE = 0x0E;
constexpr u8 SPS_OP_REGISTER_PASSWORD = 0x11;
constexpr u8 SPS_OP_USSD = 0x3C;
constexpr u8 SPS_OP_LANGUAGE_RESET = 0xFE;
constexpr u8 SPS_OP_NUMBER = 0xFF;

// Results of the parser: a service command, a number; any other value is the reason the
// string is sent as USSD.
constexpr u8 SPS_GSM_STRING_OK = 2;
constexpr u8 SPS_GSM_STRING_NUMBER = 0x8D;
constexpr u8 SPS_ERR_NO_PREFIX = 0x8C;
constexpr u8 SPS_ERR_TRAILING = 0x8E;
constexpr u8 SPS_ERR_NOT_DIGIT = 0x0D;
constexpr u8 SPS_ERR_SS_CODE = 0x9F;
constexpr u8 SPS_ERR_BASIC_SERVICE = 0x9C;
constexpr u8 SPS_ERR_PASSWORD = 0x93;
constexpr u8 SPS_ERR_NEW_PASSWORD = 0x96;
constexpr u8 SPS_ERR_NEW_PASSWORD_AGAIN = 0x99;
constexpr u8 SPS_ERR_NUMBER = 0x90;
constexpr u8 SPS_ERR_NO_REPLY_TIMER = 0xA2;
constexpr u8 SPS_ERR_CCBS_INDEX = 0xA5;
constexpr u8 SPS_ERR_UUS_FLAG = 0xA9;
// A field kind's code + 1: a mandatory field is missing; + 2: a forbidden field is there.
constexpr u8 SPS_ERR_MISSING = 1;
constexpr u8 SPS_ERR_FORBIDDEN = 2;

// Non-fatal reports of the builder: an SS code the operation has not; a code that has no
// string of its own.
constexpr u32 SPS_ERR_BUILD_UNKNOWN_CODE = 0x6B032800;
constexpr u32 SPS_ERR_BUILD_NO_STRING = 0x6B032801;

// Network SS codes the supervisor names.
constexpr u8 SPS_SS_CLIP = 0x11;
constexpr u8 SPS_SS_CFU = 0x21;
constexpr u8 SPS_SS_ALL_BARRING = 0x90;
constexpr u8 SPS_SS_NONE = 0xFF;

// A network basic-service parameter: {length 2, 1 bearer service or 0 teleservice, code}.
struct t_sps_BsNetCode {
  u8 v_Length;
  u8 v_Type;
  u8 v_Code;
};
constexpr u8 SPS_BS_TELESERVICE = 0;
constexpr u8 SPS_BS_BEARER = 1;

extern u8 v_sps_SsCodeIndex;     // the code row the parser chose
extern u8 p_sps_UUSServiceCode;  // the UUS flag of the last activation parsed (0xFF none)

// Parses a dialled string (at most 161 characters) into a command; SPS_GSM_STRING_OK,
// SPS_GSM_STRING_NUMBER, or the reason of a USSD request. A leading '+' of a
// registration is moved, in the string, behind its prefix and SS code (and of a number,
// behind its "*31#" or "#31#").
u8 sps3_1CheckGsmString(char* string, t_sps_SsCommand* command);
// The parser proper, on a string without a leading '+' (short: it had one).
u8 sps3_0CheckBasicCodeValidity(const char* string, t_sps_SsCommand* command, u8 short_flag);
// The number hook of the supervisor library: fixes the type of a decoded number that is
// a service string.
void sps3_2GsmStringType(t_upv_PhoneNumber* number);
// Builds the dialled form of a command; the result as sps3_1CheckGsmString gives for the
// built string, or SPS_ERR_SS_CODE.
u8 sps3_40ConvertSsStruct(const t_sps_SsCommand* command, t_upv_SsString* string);
// 1 when the strings match ('?' matches any character); mode 0xFF: the first is a prefix.
u8 sps3_50CmpGsmString(const t_upv_SsString* a, const t_upv_SsString* b, u8 mode);
// A dialled basic-service code (below 101) to its network form; the network code, or
// length 0 and 0 when there is none.
u8 sps3_11ConvertBsCode(u8 dialled, t_sps_BsNetCode* out);
// A network basic-service parameter {length, 1 bearer or teleservice, code} to its
// dialled code, 0xFF when unknown.
u8 sps4_110BasicServiceCode(const u8* parameter);
// True when the operation's rows list the network SS code.
bool sps3_CodeHasOperation(u8 operation, u8 net_code);
// The dialled SS code of a network code ("21" for CFU), nullptr when there is none.
const char* sps3_SsMmiCode(u8 net_code);
// Sets the parser's own state and publishes it through the library's hooks.
void sps3_InitGrammar();
