// The supervisor library's core (the upv library): what every supervisor process (ACC,
// SPE, SPM, SPB, SPP, SPD, SPS, SPN, SPC, SPG) calls to build its messages, create its
// instances, report what its states do not expect, decode the SIM's error causes, data
// coding schemes and language codes, convert the SIM's alpha strings and check dialling
// strings. Plain functions that run in the calling process; the only state is the
// constant tables below.
#pragma once

#include "base/types.h"
#include "kernel/rtk.h"
#include "sim/sap.h"

// ---- message headers ----------------------------------------------------------------------------
// Every message between an application (or another client) and a supervisor starts with
// this header; the message's own parameters start at the next 32-bit boundary (byte 12).
struct alignas(4) t_upv_AppiMsgHeader {
  t_MsgHeader s_FsmHeader;
  u8 v_Broadcasting;  // 0 when addressed to one receiver
  u8 v_rfu;
};
static_assert(sizeof(t_upv_AppiMsgHeader) == 12, "the parameters start at byte 12");
// The same between supervisors.
struct alignas(4) t_upv_SpvMsgHeader {
  t_MsgHeader s_FsmHeader;
  u8 v_rfu1;
  u8 v_rfu2;
};
static_assert(sizeof(t_upv_SpvMsgHeader) == 12, "the parameters start at byte 12");

typedef u8 t_upv_ProcessName;

// What a supervisor keeps of the request it is handling: who asked, with which operation,
// and the state to come back to.
struct t_upv_RcvObject {
  t_OperationType v_OperationType;
  t_upv_ProcessName v_ProcessName;         // the transmitter
  u8 v_ProcessInst : 4;                    // the transmitter's instance
  u8 v_Broadcast : 4;
  const t_OperationDescriptor* a_CurrentState;  // the receiver's state when it arrived
};

// A process's list of its states, ended by an entry whose pointer is null; a state's
// position in it numbers the state in the unexpected-event reports.
struct t_upv_FsmTable {
  const t_OperationDescriptor* p_FsmPtr;
};

// ---- messages and instances ---------------------------------------------------------------------
// A kernel message of the 8-byte header and `count` parameter bytes: each further argument
// (an int) is stored, cut to one byte, in order after the header. The caller sends it.
t_MsgHeader* upv0_1BuildFsmMessage(u32 count, ...);
// An application message: the 12-byte header (v_Broadcasting 0) and room for `count`
// parameter bytes rounded up to a multiple of four; the byte arguments follow the header.
t_upv_AppiMsgHeader* upv0_2BuildSpvMessage(u32 count, ...);
// A message of layout T whose parameters after the kernel header are all 0 (the header is
// filled when it is sent).
template <class T>
T* upv0_3NewMessage() {
  auto* m = static_cast<T*>(RtkGetMemory(sizeof(T)));
  u8* p = reinterpret_cast<u8*>(m) + sizeof(t_MsgHeader);
  for (u32 i = 0; i < sizeof(T) - sizeof(t_MsgHeader); ++i) p[i] = 0;
  return m;
}
// One more instance of a multi-instance process (the number is not returned).
void upv0_4CreateInstance(t_ProcessName process);
// Releases the block *pointer designates, if any, and sets *pointer to null.
void upv0_22FreeBuffer(void** pointer);
template <class T>
void upv0_22FreeBuffer(T** pointer) {
  void* p = *pointer;
  upv0_22FreeBuffer(&p);
  *pointer = nullptr;
}
// Fills `store` from the received message (its operation, transmitter, transmitter's
// instance in 4 bits, the receiver's current state) and returns the message.
t_MsgHeader* upv0_30StoreRcvMsg(const t_FsmObject* object, t_upv_RcvObject* store);
// The position of the process's current state in `states`; 255 when the list ends first.
u8 upv0_71GetIndexFsmTable(t_ProcessName process, const t_upv_FsmTable* states);
// The default handler of every supervisor state: the non-fatal report
// 0x66004600 | module << 24 | (state position | 0x80) << 16 | operation, and the process
// loop's trace of the operation the state did not expect. The message is freed as usual.
constexpr u32 UPV_ERR_UNEXPECTED_EVENT = 0x66004600;
void upv0_70UnexpectedEvent(u8 module, t_ProcessName process, const t_upv_FsmTable* states, t_FsmObject* object);

// ---- SIM error causes -----------------------------------------------------------------------------
constexpr u8 UPV_SIM_CAUSE_SELECT = 0x47;  // the cause comes from the card's SW1 SW2
// The one-byte cause for the applications of a SIM access error.
u8 upv0_90DecodeSimErrorCause(const t_sap_MobiErr* error);

// ---- data coding schemes and languages ---------------------------------------------------------------
constexpr u8 UPV_ALPHABET_GSM = 0;
constexpr u8 UPV_ALPHABET_8BIT = 1;
constexpr u8 UPV_ALPHABET_UCS2 = 2;
constexpr u8 UPV_CLASS_NONE = 4;
constexpr u8 UPV_LANGUAGE_NONE = 0xFF;
constexpr u8 UPV_LANGUAGE_IN_TEXT = 0x30;  // the text's first characters give the language
constexpr u16 UPV_SIM_LANGUAGE_NONE = 0xFFFF;

struct t_upv_DataCodingScheme {
  u8 v_Alphabet;        // UPV_ALPHABET_*
  u8 v_Class;           // 0 to 3, UPV_CLASS_NONE
  u8 v_Language;        // a language number, UPV_LANGUAGE_NONE or UPV_LANGUAGE_IN_TEXT
  u8 v_Other_DCS_Info;  // 0 none, 1 compressed, 2 coding group 0xE
  u16 v_ISO639Language;
};
void upv0_83DcsDecoding(u8 dcs, t_upv_DataCodingScheme* decoded);
// The coding scheme octet of an alphabet: 0 gives 0x0F, 2 0x48, 3 0x68, any other 0x44.
void upv0_102ConvertAlphabetToDcs(u8* dcs, u8 alphabet);

// Two-letter language codes (first letter in the high byte, upper case) and their
// language numbers; searches take the first matching row.
struct t_upv_LanguageRow {
  u16 v_Code;
  u8 v_Language;
};
constexpr u32 UPV_NB_LANGUAGES = 136;
extern const t_upv_LanguageRow a_upv_TabComparLang[UPV_NB_LANGUAGES];
// origin 0: *sim_language (a code, either case) to *user_language (UPV_LANGUAGE_NONE
// when unknown); origin 1: *user_language to *sim_language, in lower case when iso_case
// is 1 (UPV_SIM_LANGUAGE_NONE and a non-fatal report when unknown).
void upv0_91DecodLanguage(u16* sim_language, u8* user_language, u8 origin, u8 iso_case);

// ---- GSM alpha strings ---------------------------------------------------------------------------
// The platform's 8-bit string: GSM default-alphabet codes, one per byte, zero-terminated;
// '@' (code 0x00) is carried as 0x80 and the extension characters as the platform
// characters of the extension table.
struct t_upv_ExtensionPair {
  u8 v_GsmCode;   // after the escape 0x1B
  u8 v_Platform;
};
extern const t_upv_ExtensionPair a_upv_ExtensionTable1[];
extern const t_upv_ExtensionPair* const a_upv_ExtensionTables[];  // ended by null

constexpr u8 UPV_CODING_PACKED = 0;
constexpr u8 UPV_CODING_UCS2 = 2;
constexpr u8 UPV_CODING_UNPACKED = 4;
constexpr u8 UPV_CODING_INVALID = 0xFF;
// The coding of a SIM alpha field from its first byte.
u8 upv0_7DecodGsmCoding(const u8* gsm);
// Converts by coding (packed, unpacked or UCS-2); the output's length.
u16 upv0_6CodingStructuredString(u8 coding, const u8* gsm, u16 length, u8* out, u16 max_out);
// upv0_7DecodGsmCoding, then upv0_6CodingStructuredString; returns the coding.
u8 upv0_8DecodGsmFormat(const u8* gsm, u16 length, u8* out, u16 max_out);
// Fills `out` with 0xFF over max_out bytes and copies the input over its start; returns
// the bytes copied (an input longer than the output is cut and reported).
u16 upv0_10CompleteEndString(const u8* in, u16 max_in, u8* out, u16 max_out);
// GSM string (dcs 0 packed septets in `length` octets, 4 unpacked) to the platform string
// of at most max_out characters; `out` needs one byte more for the terminating zero.
// Returns the output's length.
u16 upv0_12AllGsmFormatsToPCCFormat(const u8* gsm, u16 length, u8* out, u16 max_out, u8 dcs);
// The same, except that '@' gives 0x40 and any unpacked byte with bit 7 set ends the string.
u16 upv0_110AllGsmFormatsToPCCFormat(const u8* gsm, u16 length, u8* out, u16 max_out, u8 dcs);
// The platform string to a GSM string of at most max_gsm octets (dcs 0 packed, 4
// unpacked and filled up with 0xFF); returns the octets written.
u16 upv0_13PCCFormattoAllGsmFormats(const u8* pcc, u8* gsm, u16 max_gsm, u8 dcs);
u16 upv0_14GsmToAsciiFormat(const u8* gsm, u16 length, u8* out, u16 max_out);
u16 upv0_15AsciiToGsmFormat(const u8* pcc, u8* gsm, u16 max_gsm);
u16 upv0_16Coding7BitsToAscii(const u8* gsm, u16 length, u8* out, u16 max_out);
u16 upv0_17CodingAsciiTo7Bits(const u8* pcc, u8* gsm, u16 max_gsm);

// ---- dialling strings and small conversions ------------------------------------------------------------
struct t_upv_PhoneNumber;
struct t_upv_PhoneNumberAndDtmf;
// 0 when every character is a digit (or a 'P' comes before any other); else 0xFF.
u8 upv0_60CheckDigitFormat(const char* text);
// 0 for a valid dialling string, 0xFF otherwise.
u8 upv0_61CheckPhoneNumFormat(const char* text);
// 0xFF when the string holds any of "?", "P", "W", "/"; else upv0_61CheckPhoneNumFormat.
u8 upv0_62CheckPhoneNumToNetwork(const char* text);
// Splits a number with DTMF into the caller-identity choice (0xA1 after "*31#", 0xA2
// after "#31#", else 0), the number (before the first 'P') and the DTMF string (from the
// 'P' on; `dtmf` holds 160 bytes).
void upv0_63PhoneNumAndDtmfStringToDecodedFormat(const t_upv_PhoneNumberAndDtmf* in, u8* clir,
                                                 t_upv_PhoneNumber* number, char* dtmf);
// True when the string has at most max_length - 2 characters (max_length - 1 with a
// leading '+').
bool upv0_64CheckPhoneNumSize(const char* text, u8 max_length);
// Two-digit numbers of the visited country: Croatia (MCC 219) "92" to "96", Ukraine (255)
// "01" to "03".
bool Check_TwoDigitCallNumber_Croatia(const char* text);
bool Check_TwoDigitCallNumber_Ukraine(const char* text);
// A SIM file's record count from its status response (size / record length, or the size).
u16 upv0_101GetNumberOfRecords(const u8* status);
void upv0_18SwapBytes(const u8* in, u8* out, u16 count);
// The lowest `digits` decimal digits as nibble-swapped BCD (219 with 3 digits: 0x12F9).
u32 upv0_42ConvDecimalToBcd(u8 digits, u32 number);
// The inverse for four nibbles, a filler 0xF in the lowest one dropped (0x12F9: 219).
u16 upv0_40BcdToDecimal(u16 bcd);
u8 upv0_65GetBsCode(const void* message);

// The module numbers of the library's own reports (the top byte of its error codes).
constexpr u32 UPV_MODULE = 0x66;
