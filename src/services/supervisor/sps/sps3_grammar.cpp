// The grammar of dialled supplementary-service strings (see sps/sps_grammar.h).
//
// A string is tried against the prefix rows of ar_sps_GsmStringFormat in order; the row
// gives the operation, whether the SS code may be left out, the fields to empty before
// parsing, and per SS code the further fields with their presence: mandatory ('m'),
// optional ('o') or forbidden ('f'). Fields are the texts between '*' up to the final
// '#'. Each field kind has its length limits, its error code and its converter, which
// writes the field into the command's request layout for the operation.
#include <array>
#include <cstdio>
#include <cstring>

#include "at/stk.h"
#include "init/defense.h"
#include "sps/sps_grammar.h"
#include "storage/param.h"
#include "supervisor/upv.h"
#include "supervisor/upv_files.h"

u8 v_sps_SsCodeIndex = 0;
u8 p_sps_UUSServiceCode = 0xFF;

namespace {

constexpr u32 kStringCapacity = sizeof(t_upv_SsString::a_SsString);  // the terminating zero included

// ---- field kinds ---------------------------------------------------------------------------------------
enum : u8 {
  FIELD_SS_CODE = 1,
  FIELD_BASIC_SERVICE = 2,
  FIELD_PASSWORD = 3,
  FIELD_NEW_PASSWORD = 4,
  FIELD_NEW_PASSWORD_AGAIN = 5,
  FIELD_NUMBER = 6,
  FIELD_NO_REPLY_TIMER = 7,
  FIELD_CCBS_INDEX = 8,
  FIELD_UUS_FLAG = 9,
};
constexpr char kMandatory = 'm';
constexpr char kOptional = 'o';
constexpr char kForbidden = 'f';

struct t_sps_Element {
  const char* p_Text;
  u8 v_Length;
};
typedef u8 (*t_sps_Converter)(const t_sps_Element& element, t_sps_SsCommand* command);

struct t_sps_FieldLength {
  t_sps_Converter p_Methode;
  u8 v_MinLength;
  u8 v_MaxLength;
  u8 v_ErrorCode;
};

struct t_sps_OptParameter {
  u8 v_Field;     // 0: none
  char v_Presence;
};
struct t_sps_SsCodeStruct {
  u8 v_SsCode;  // 0xFF ends the rows (and is the row of an absent code)
  std::array<t_sps_OptParameter, 3> a_OptSsParameter;
};
struct t_sps_GsmStringFormat {
  const char* a_SsOperation;
  u8 v_SsOperation;
  t_sps_OptParameter a_SsParameters;  // the SS-code field
  std::array<u8, 3> a_SsAppiCoding;   // the fields emptied before parsing (0: none)
  std::array<t_sps_SsCodeStruct, 21> a_SsCodeStruct;
};

struct t_sps_SsCodeConversion {
  const char* a_SsMmiCode;
  u8 v_SsNetCode;
};

// ---- where a field lives in the request of each operation ----------------------------------------------
t_upv_AppiCommands& req(t_sps_SsCommand* c) { return c->u_AppiCommands; }

u8* ss_code_of(t_sps_SsCommand* c) { return &req(c).s_Activation.v_SsCode; }  // same place in every request
u8* basic_service_of(t_sps_SsCommand* c) {
  return c->v_OperationType == SPS_OP_REGISTER_PASSWORD ? nullptr : &req(c).s_Activation.v_BasicServiceCode;
}
char* password_of(t_sps_SsCommand* c) {
  switch (c->v_OperationType) {
    case SPS_OP_REGISTER_PASSWORD: return req(c).s_RegPassword.a_Password;
    case SPS_OP_ACTIVATE:
    case SPS_OP_DEACTIVATE: return req(c).s_Activation.a_Password;
    default: return nullptr;
  }
}
char* new_password_of(t_sps_SsCommand* c, u8 field) {
  if (c->v_OperationType != SPS_OP_REGISTER_PASSWORD) return nullptr;
  return field == FIELD_NEW_PASSWORD ? req(c).s_RegPassword.a_NewPassword1 : req(c).s_RegPassword.a_NewPassword2;
}
constexpr u32 kPasswordCapacity = sizeof(t_upv_AppiRegisterPasswordReq::a_Password);

bool all_digits(const t_sps_Element& e) {
  for (u8 i = 0; i < e.v_Length; ++i) {
    if (e.p_Text[i] < '0' || e.p_Text[i] > '9') return false;
  }
  return true;
}
u32 value_of(const t_sps_Element& e) {
  u32 v = 0;
  for (u8 i = 0; i < e.v_Length; ++i) v = v * 10 + static_cast<u32>(e.p_Text[i] - '0');
  return v;
}
void copy_element(char* to, u32 capacity, const t_sps_Element& e) {
  const u32 n = e.v_Length < capacity - 1 ? e.v_Length : capacity - 1;
  std::memcpy(to, e.p_Text, n);
  to[n] = 0;
}

// ---- tables ---------------------------------------------------------------------------------------------
constexpr t_sps_SsCodeConversion ar_sps_SsCodeConversion[] = {
    {"30", 0x11},  {"31", 0x12},  {"76", 0x13},  {"77", 0x14},  {"21", 0x21},  {"67", 0x29},  {"62", 0x2B},
    {"61", 0x2A},  {"002", 0x20}, {"004", 0x28}, {"43", 0x41},  {"33", 0x92},  {"331", 0x93}, {"332", 0x94},
    {"35", 0x9A},  {"351", 0x9B}, {"330", 0x90}, {"333", 0x91}, {"353", 0x99}, {"75", 0xA1},  {"750", 0xA1},
    {"751", 0xA1}, {"752", 0xA1}, {"753", 0xA1}, {"754", 0xA1}, {"361", 0x81}, {"362", 0x82}, {"363", 0x83},
    {"360", 0x80}, {"300", 0x19}, {"88", 0x45},  {nullptr, 0},
};

struct t_sps_BsPair {
  u8 v_NetCode;
  u8 v_MmiCode;
};
constexpr t_sps_BsPair ar_sps_TeleBasicServiceCode[] = {
    {0x00, 10},  {0x10, 100}, {0x11, 11},  {0xD1, 89},  {0xD0, 89},  {0x12, 101}, {0x70, 12},  {0x60, 13},  {0x61, 102},
    {0x62, 103}, {0x63, 104}, {0x40, 14},  {0x50, 15},  {0x20, 16},  {0x21, 105}, {0x22, 106}, {0x80, 19},  {0x70, 18},
};
constexpr t_sps_BsPair ar_sps_BearerBasicServiceCode[] = {
    {0x00, 20},  {0x60, 21},  {0x68, 22},  {0x58, 24},  {0x50, 25},  {0x28, 26},  {0x20, 27},  {0x78, 29},
    {0x10, 200}, {0x18, 201}, {0x20, 202}, {0x28, 203}, {0x30, 204}, {0x38, 205}, {0x40, 206}, {0x48, 207},
};

// The automatic setting and the international dialling codes, on four digits.
constexpr const char* ar_sps_CphsLangResetFormat[] = {
    "0000", "0043", "0355", "0376", "0374", "0994", "0032", "0880", "0359", "0973", "0673", "0237", "0041", "0086",
    "0225", "0357", "0420", "0049", "0045", "0020", "0034", "0372", "0251", "0033", "0358", "0679", "0995", "0233",
    "0350", "0030", "0036", "0852", "0385", "0039", "0062", "0091", "0098", "0353", "0354", "0962", "0855", "0965",
    "0856", "0961", "0266", "0370", "0352", "0371", "0356", "0001", "0261", "0389", "0853", "0230", "0265", "0060",
    "0258", "0047", "0264", "0687", "0031", "0064", "0968", "0351", "0675", "0063", "0092", "0048", "0974", "0262",
    "0007", "0027", "0046", "0966", "0248", "0421", "0386", "0221", "0094", "0249", "0963", "0066", "0090", "0886",
    "0255", "0380", "0044", "0998", "0685", "0381", "0263", "",
};

u8 sps3_10SsCodeToStruct(const t_sps_Element& e, t_sps_SsCommand* c);
u8 sps3_12BsCodeToStruct(const t_sps_Element& e, t_sps_SsCommand* c);
u8 sps3_16PasswordToStruct(const t_sps_Element& e, t_sps_SsCommand* c);
u8 sps3_18PhoneNumberToStruct(const t_sps_Element& e, t_sps_SsCommand* c);
u8 sps3_14NoReplyTimerToStruct(const t_sps_Element& e, t_sps_SsCommand* c);
u8 sps3_19CcbsIndexToStruct(const t_sps_Element& e, t_sps_SsCommand* c);
u8 sps3_20UUSServiceToStruct(const t_sps_Element& e, t_sps_SsCommand* c);

// Indexed by field kind - 1.
constexpr t_sps_FieldLength ar_sps_FieldLength[9] = {
    {sps3_10SsCodeToStruct, 2, 3, SPS_ERR_SS_CODE},
    {sps3_12BsCodeToStruct, 2, 2, SPS_ERR_BASIC_SERVICE},
    {sps3_16PasswordToStruct, 4, 4, SPS_ERR_PASSWORD},
    {sps3_16PasswordToStruct, 4, 4, SPS_ERR_NEW_PASSWORD},
    {sps3_16PasswordToStruct, 4, 4, SPS_ERR_NEW_PASSWORD_AGAIN},
    {sps3_18PhoneNumberToStruct, 2, 40, SPS_ERR_NUMBER},
    {sps3_14NoReplyTimerToStruct, 1, 2, SPS_ERR_NO_REPLY_TIMER},
    {sps3_19CcbsIndexToStruct, 1, 1, SPS_ERR_CCBS_INDEX},
    {sps3_20UUSServiceToStruct, 1, 1, 0},
};

constexpr t_sps_OptParameter M(u8 f) { return {f, kMandatory}; }
constexpr t_sps_OptParameter O(u8 f) { return {f, kOptional}; }
constexpr t_sps_OptParameter F(u8 f) { return {f, kForbidden}; }
constexpr t_sps_SsCodeStruct kEnd{0xFF, {}};

// Forwarding and barring rows several operations share.
constexpr std::array<t_sps_OptParameter, 3> kForwardNoFields{F(FIELD_NUMBER), O(FIELD_BASIC_SERVICE),
                                                             F(FIELD_NO_REPLY_TIMER)};
constexpr std::array<t_sps_OptParameter, 3> kBarringFields{O(FIELD_PASSWORD), O(FIELD_BASIC_SERVICE), {}};
constexpr std::array<t_sps_OptParameter, 3> kPasswordFields{O(FIELD_PASSWORD), O(FIELD_NEW_PASSWORD),
                                                            O(FIELD_NEW_PASSWORD_AGAIN)};
constexpr std::array<t_sps_OptParameter, 3> kWaitingFields{O(FIELD_BASIC_SERVICE), {}, {}};

constexpr t_sps_GsmStringFormat ar_sps_GsmStringFormat[] = {
    {"**03*", SPS_OP_REGISTER_PASSWORD, O(FIELD_SS_CODE), {FIELD_PASSWORD, FIELD_NEW_PASSWORD, FIELD_NEW_PASSWORD_AGAIN},
     {{{0x92, kPasswordFields}, {0x93, kPasswordFields}, {0x94, kPasswordFields}, {0x9A, kPasswordFields},
       {0x9B, kPasswordFields}, {0x90, kPasswordFields}, {0x91, kPasswordFields}, {0x99, kPasswordFields},
       {0x00, kPasswordFields}, {0xFF, kPasswordFields}}}},
    {"**", SPS_OP_REGISTER, M(FIELD_SS_CODE), {FIELD_NUMBER, FIELD_BASIC_SERVICE, FIELD_NO_REPLY_TIMER},
     {{{0x21, {M(FIELD_NUMBER), O(FIELD_BASIC_SERVICE), F(FIELD_NO_REPLY_TIMER)}},
       {0x29, {M(FIELD_NUMBER), O(FIELD_BASIC_SERVICE), F(FIELD_NO_REPLY_TIMER)}},
       {0x2B, {M(FIELD_NUMBER), O(FIELD_BASIC_SERVICE), F(FIELD_NO_REPLY_TIMER)}},
       {0x2A, {M(FIELD_NUMBER), O(FIELD_BASIC_SERVICE), O(FIELD_NO_REPLY_TIMER)}},
       {0x20, {M(FIELD_NUMBER), O(FIELD_BASIC_SERVICE), O(FIELD_NO_REPLY_TIMER)}},
       {0x28, {M(FIELD_NUMBER), O(FIELD_BASIC_SERVICE), O(FIELD_NO_REPLY_TIMER)}},
       {0xA1, {F(FIELD_NUMBER), F(FIELD_BASIC_SERVICE), F(FIELD_NO_REPLY_TIMER)}},
       {0xA1, {F(FIELD_NUMBER), F(FIELD_BASIC_SERVICE), F(FIELD_NO_REPLY_TIMER)}},
       {0xA1, {F(FIELD_NUMBER), F(FIELD_BASIC_SERVICE), F(FIELD_NO_REPLY_TIMER)}},
       {0xA1, {F(FIELD_NUMBER), F(FIELD_BASIC_SERVICE), F(FIELD_NO_REPLY_TIMER)}},
       {0xA1, {F(FIELD_NUMBER), F(FIELD_BASIC_SERVICE), F(FIELD_NO_REPLY_TIMER)}},
       {0xA1, {F(FIELD_NUMBER), F(FIELD_BASIC_SERVICE), F(FIELD_NO_REPLY_TIMER)}},
       {0x45, {}},
       kEnd}}},
    {"##", SPS_OP_ERASE, M(FIELD_SS_CODE), {FIELD_BASIC_SERVICE, 0, 0},
     {{{0x21, kForwardNoFields}, {0x29, kForwardNoFields}, {0x2A, kForwardNoFields}, {0x2B, kForwardNoFields},
       {0x20, kForwardNoFields}, {0x28, kForwardNoFields}, kEnd}}},
    {"*#", SPS_OP_INTERROGATE, M(FIELD_SS_CODE), {FIELD_BASIC_SERVICE, 0, 0},
     {{{0x21, kForwardNoFields},
       {0x29, kForwardNoFields},
       {0x2A, kForwardNoFields},
       {0x2B, kForwardNoFields},
       {0x41, kWaitingFields},
       {0x92, {F(FIELD_PASSWORD), O(FIELD_BASIC_SERVICE), {}}},
       {0x93, {F(FIELD_PASSWORD), O(FIELD_BASIC_SERVICE), {}}},
       {0x94, {F(FIELD_PASSWORD), O(FIELD_BASIC_SERVICE), {}}},
       {0x9A, {F(FIELD_PASSWORD), O(FIELD_BASIC_SERVICE), {}}},
       {0x9B, {F(FIELD_PASSWORD), O(FIELD_BASIC_SERVICE), {}}},
       {0x11, {}},
       {0x12, {}},
       {0x13, {}},
       {0x14, {}},
       {0x19, {}},
       kEnd}}},
    {"#", SPS_OP_DEACTIVATE, M(FIELD_SS_CODE), {FIELD_PASSWORD, FIELD_BASIC_SERVICE, 0},
     {{{0x21, kForwardNoFields}, {0x29, kForwardNoFields}, {0x2A, kForwardNoFields}, {0x2B, kForwardNoFields},
       {0x20, kForwardNoFields}, {0x28, kForwardNoFields}, {0x41, kWaitingFields}, {0x92, kBarringFields},
       {0x93, kBarringFields}, {0x94, kBarringFields}, {0x9A, kBarringFields}, {0x9B, kBarringFields},
       {0x90, kBarringFields}, {0x91, kBarringFields}, {0x99, kBarringFields}, kEnd}}},
    {"*", SPS_OP_ACTIVATE, M(FIELD_SS_CODE), {FIELD_PASSWORD, FIELD_BASIC_SERVICE, FIELD_UUS_FLAG},
     {{{0x21, kForwardNoFields}, {0x29, kForwardNoFields}, {0x2A, kForwardNoFields}, {0x2B, kForwardNoFields},
       {0x20, kForwardNoFields}, {0x28, kForwardNoFields}, {0x41, kWaitingFields}, {0x92, kBarringFields},
       {0x93, kBarringFields}, {0x94, kBarringFields}, {0x9A, kBarringFields}, {0x9B, kBarringFields},
       {0x90, kBarringFields}, {0x91, kBarringFields}, {0x99, kBarringFields}, {0x81, {M(FIELD_UUS_FLAG), {}, {}}},
       {0x82, {M(FIELD_UUS_FLAG), {}, {}}}, {0x83, {M(FIELD_UUS_FLAG), {}, {}}}, {0x80, {M(FIELD_UUS_FLAG), {}, {}}},
       kEnd}}},
    {"", 0xFF, {}, {}, {{kEnd}}},
};
constexpr u32 kRowCount = sizeof ar_sps_GsmStringFormat / sizeof ar_sps_GsmStringFormat[0] - 1;

// The operation's row, nullptr for none.
const t_sps_GsmStringFormat* format_of(u8 operation) {
  for (u32 i = 0; i < kRowCount; ++i) {
    if (ar_sps_GsmStringFormat[i].v_SsOperation == operation) return &ar_sps_GsmStringFormat[i];
  }
  return nullptr;
}
// The code row of a network SS code in a format (0xFF included), or -1.
int code_row(const t_sps_GsmStringFormat& f, u8 net_code) {
  for (int i = 0; i < static_cast<int>(f.a_SsCodeStruct.size()); ++i) {
    if (f.a_SsCodeStruct[i].v_SsCode == net_code) return i;
    if (f.a_SsCodeStruct[i].v_SsCode == 0xFF) break;
  }
  return -1;
}

// The row being parsed (the converters of the SS code look their code up in it).
const t_sps_GsmStringFormat* g_parsing = nullptr;

// ---- converters ----------------------------------------------------------------------------------------
u8 sps3_10SsCodeToStruct(const t_sps_Element& e, t_sps_SsCommand* c) {
  u8 net = 0xFF;
  if (e.v_Length != 0) {
    const t_sps_SsCodeConversion* row = ar_sps_SsCodeConversion;
    while (row->a_SsMmiCode != nullptr &&
           (std::strlen(row->a_SsMmiCode) != e.v_Length || std::strncmp(row->a_SsMmiCode, e.p_Text, e.v_Length) != 0)) {
      ++row;
    }
    if (row->a_SsMmiCode == nullptr) return SPS_ERR_SS_CODE;
    net = row->v_SsNetCode;
  }
  const int index = code_row(*g_parsing, net);
  if (index < 0) return SPS_ERR_SS_CODE;
  *ss_code_of(c) = net;
  v_sps_SsCodeIndex = static_cast<u8>(index);
  return SPS_GSM_STRING_OK;
}

u8 sps3_12BsCodeToStruct(const t_sps_Element& e, t_sps_SsCommand* c) {
  u8* bs = basic_service_of(c);
  if (bs == nullptr) return SPS_ERR_BASIC_SERVICE;
  if (e.v_Length == 0) {
    *bs = 0xFF;
    return SPS_GSM_STRING_OK;
  }
  if (!all_digits(e)) return SPS_ERR_NOT_DIGIT;
  const u32 value = value_of(e);
  t_sps_BsNetCode net{};
  if (value > 100) return SPS_ERR_BASIC_SERVICE;
  sps3_11ConvertBsCode(static_cast<u8>(value), &net);
  if (net.v_Length == 0) return SPS_ERR_BASIC_SERVICE;
  *bs = static_cast<u8>(value);
  return SPS_GSM_STRING_OK;
}

// The field kind a password converter fills is the one being parsed.
u8 g_password_field = FIELD_PASSWORD;

u8 sps3_16PasswordToStruct(const t_sps_Element& e, t_sps_SsCommand* c) {
  char* to = g_password_field == FIELD_PASSWORD ? password_of(c) : new_password_of(c, g_password_field);
  if (to == nullptr) return ar_sps_FieldLength[g_password_field - 1].v_ErrorCode;
  if (!all_digits(e)) return SPS_ERR_NOT_DIGIT;
  copy_element(to, kPasswordCapacity, e);
  return SPS_GSM_STRING_OK;
}

u8 sps3_18PhoneNumberToStruct(const t_sps_Element& e, t_sps_SsCommand* c) {
  t_upv_PhoneNumber& number = req(c).s_Registration.s_PhoneNumber;
  upv3_70ResetPhoneNumber(&number);
  if (e.v_Length == 0) return SPS_GSM_STRING_OK;
  if (e.v_Length >= sizeof number.a_PhoneNumber) return SPS_ERR_NUMBER;
  copy_element(number.a_PhoneNumber, sizeof number.a_PhoneNumber, e);
  const char* p = std::strchr(number.a_PhoneNumber, 'P');
  const u32 digits = p != nullptr ? static_cast<u32>(p - number.a_PhoneNumber) : e.v_Length;
  const u32 max = number.a_PhoneNumber[0] == '+' ? 39 : 38;
  if (digits > max) return SPS_ERR_NUMBER;
  upv3_10StdTonNpi(&number);
  return number.v_TonNpi == UPV_TON_NPI_NONE ? SPS_ERR_NUMBER : SPS_GSM_STRING_OK;
}

u8 sps3_14NoReplyTimerToStruct(const t_sps_Element& e, t_sps_SsCommand* c) {
  u8& timer = req(c).s_Registration.v_NoReplyTimer;
  if (e.v_Length == 0) {
    timer = 0xFF;
    return SPS_GSM_STRING_OK;
  }
  if (!all_digits(e)) return SPS_ERR_NOT_DIGIT;
  const u32 value = value_of(e);
  if (value < 5 || value > 30) return SPS_ERR_NO_REPLY_TIMER;
  timer = static_cast<u8>(value);
  return SPS_GSM_STRING_OK;
}

u8 sps3_19CcbsIndexToStruct(const t_sps_Element& e, t_sps_SsCommand*) {
  if (e.v_Length == 0) return SPS_GSM_STRING_OK;
  if (!all_digits(e)) return SPS_ERR_NOT_DIGIT;
  const u32 value = value_of(e);
  return value >= 1 && value <= 5 ? SPS_GSM_STRING_OK : SPS_ERR_CCBS_INDEX;
}

u8 sps3_20UUSServiceToStruct(const t_sps_Element& e, t_sps_SsCommand*) {
  if (e.v_Length == 0) {
    p_sps_UUSServiceCode = 0xFF;
    return SPS_GSM_STRING_OK;
  }
  if (!all_digits(e)) return SPS_ERR_NOT_DIGIT;
  const u32 value = value_of(e);
  if (value > 1) return SPS_ERR_UUS_FLAG;
  p_sps_UUSServiceCode = static_cast<u8>(value);
  return SPS_GSM_STRING_OK;
}

// A field kind's empty value, before parsing.
void empty_field(u8 field, t_sps_SsCommand* c) {
  switch (field) {
    case FIELD_BASIC_SERVICE:
      if (u8* bs = basic_service_of(c)) *bs = 0xFF;
      break;
    case FIELD_PASSWORD:
      if (char* pw = password_of(c)) pw[0] = 0;
      break;
    case FIELD_NEW_PASSWORD:
    case FIELD_NEW_PASSWORD_AGAIN:
      if (char* pw = new_password_of(c, field)) pw[0] = 0;
      break;
    case FIELD_NUMBER: upv3_70ResetPhoneNumber(&req(c).s_Registration.s_PhoneNumber); break;
    case FIELD_NO_REPLY_TIMER: req(c).s_Registration.v_NoReplyTimer = 0xFF; break;
    case FIELD_UUS_FLAG: p_sps_UUSServiceCode = 0xFF; break;
    default: break;
  }
}

// ---- the parser ----------------------------------------------------------------------------------------
// Elements: the texts between '*' from `at`, up to the last character (the '#').
struct t_sps_Cursor {
  const char* p_String;
  u32 v_At;
  u32 v_End;  // the index of the last character
};
t_sps_Element next_element(t_sps_Cursor& cur) {
  const u32 from = cur.v_At;
  u32 to = from;
  while (to < cur.v_End && cur.p_String[to] != '*') ++to;
  cur.v_At = to < cur.v_End ? to + 1 : to;
  const u32 length = to - from;
  return t_sps_Element{cur.p_String + from, static_cast<u8>(length > 0xFF ? 0xFF : length)};
}

// One field: presence, length, conversion; SPS_GSM_STRING_OK or the error.
u8 parse_field(t_sps_Cursor& cur, t_sps_OptParameter p, t_sps_SsCommand* c) {
  const t_sps_FieldLength& kind = ar_sps_FieldLength[p.v_Field - 1];
  t_sps_Element e = next_element(cur);
  if (p.v_Presence == kMandatory && e.v_Length == 0) {
    if (p.v_Field == FIELD_NUMBER) e = next_element(cur);
    if (e.v_Length == 0) return static_cast<u8>(kind.v_ErrorCode + SPS_ERR_MISSING);
  }
  if (p.v_Presence == kForbidden) {
    return e.v_Length == 0 ? SPS_GSM_STRING_OK : static_cast<u8>(kind.v_ErrorCode + SPS_ERR_FORBIDDEN);
  }
  if (e.v_Length != 0 && (e.v_Length < kind.v_MinLength || e.v_Length > kind.v_MaxLength)) return kind.v_ErrorCode;
  g_password_field = p.v_Field;
  return kind.p_Methode(e, c);
}

// The string as a USSD request.
void sps3_3ReturnSsError(const char* string, t_sps_SsCommand* c) {
  std::memset(c, 0, sizeof *c);
  c->v_OperationType = SPS_OP_USSD;
  t_upv_AppiUnstructuredSendReq& ussd = req(c).s_Ussd;
  ussd.v_RestrictionCmd = 0;
  ussd.s_UssdString.v_Alphabet = 0;
  ussd.s_UssdString.v_InitialDCS = 0x0F;
  std::snprintf(ussd.s_UssdString.a_UssdString, sizeof ussd.s_UssdString.a_UssdString, "%s", string);
}

bool language_reset(const char* s, u32 length, t_sps_SsCommand* c) {
  if (v_upv_PhaseCPHS == 0 || length != 7 || std::strncmp(s, "*#", 2) != 0 || s[6] != '#') return false;
  for (const char* const* code = ar_sps_CphsLangResetFormat; (*code)[0] != 0; ++code) {
    if (std::strncmp(*code, s + 2, 4) != 0) continue;
    const t_sps_Element e{s + 2, 4};
    const u16 value = static_cast<u16>(value_of(e));
    std::memset(c, 0, sizeof *c);
    c->v_OperationType = SPS_OP_LANGUAGE_RESET;
    req(c).s_CphsLangReset.v_Automatic = value == 0;
    req(c).s_CphsLangReset.v_IntDialCode = value;
    return true;
  }
  return false;
}

bool number_to_call(const char* s, u32 length, t_sps_SsCommand* c, u8 short_flag) {
  if (upv0_61CheckPhoneNumFormat(s) != 0 && !(short_flag != 0 && length == 2)) return false;
  std::memset(c, 0, sizeof *c);
  c->v_OperationType = SPS_OP_NUMBER;
  t_upv_AppiPhoneNumberReq& call = req(c).s_PhoneType;
  call.v_ClirSelect = 0;
  if (std::strncmp(s, "*31#", 4) == 0) {
    call.v_ClirSelect = 0xA1;
    s += 4;
  } else if (std::strncmp(s, "#31#", 4) == 0) {
    call.v_ClirSelect = 0xA2;
    s += 4;
  }
  upv3_70ResetPhoneNumber(&call.s_PhoneNumber);
  const u32 max = s[0] == '+' ? 41 : 40;
  std::snprintf(call.s_PhoneNumber.a_PhoneNumber, max + 1, "%s", s);
  upv3_10StdTonNpi(&call.s_PhoneNumber);
  return true;
}

u8 parse_service(const char* s, u32 length, t_sps_SsCommand* c) {
  const t_sps_GsmStringFormat* f = nullptr;
  u32 prefix = 0;
  for (u32 i = 0; i < kRowCount && f == nullptr; ++i) {
    const t_sps_GsmStringFormat& row = ar_sps_GsmStringFormat[i];
    const u32 n = static_cast<u32>(std::strlen(row.a_SsOperation));
    if (std::strncmp(s, row.a_SsOperation, n) == 0) {
      f = &row;
      prefix = n;
    } else if (row.v_SsOperation == SPS_OP_REGISTER_PASSWORD && std::strcmp(s, "**03#") == 0) {
      f = &row;
      prefix = 4;
    }
  }
  if (f == nullptr) return SPS_ERR_NO_PREFIX;
  // A string that does not end with its '#' would lose its last character to it.
  if (s[length - 1] != '#') return SPS_ERR_TRAILING;
  std::memset(c, 0, sizeof *c);
  c->v_OperationType = f->v_SsOperation;
  gv_SsStkModifiedOperationType = f->v_SsOperation;
  *ss_code_of(c) = 0xFF;
  for (u8 field : f->a_SsAppiCoding) empty_field(field, c);
  g_parsing = f;
  t_sps_Cursor cur{s, prefix, length - 1};
  u8 r = parse_field(cur, f->a_SsParameters, c);
  if (r != SPS_GSM_STRING_OK) return r;
  for (const t_sps_OptParameter& p : f->a_SsCodeStruct[v_sps_SsCodeIndex].a_OptSsParameter) {
    if (p.v_Field == 0) break;
    r = parse_field(cur, p, c);
    if (r != SPS_GSM_STRING_OK) return r;
  }
  return cur.v_At == cur.v_End ? SPS_GSM_STRING_OK : SPS_ERR_TRAILING;
}

// Inserts '+' at `at` of a string whose first character was a '+' (length kept).
void move_plus(char* string, u32 at) {
  std::memmove(string, string + 1, at);
  string[at] = '+';
}

// The length of the prefix and SS code of a registration string ("**21*"): up to the
// '*' after the code, or the whole string.
u32 behind_prefix_and_code(const char* s) {
  const char* star = std::strchr(s + 2, '*');
  return star != nullptr ? static_cast<u32>(star - s + 1) : static_cast<u32>(std::strlen(s));
}

// Bit 27 of the fifth word of the set-up parameters (bytes 16..19 of the section,
// little-endian): fixed-dialling strings are compared as text, numbers as numbers.
bool compare_as_text() {
  const u8* section = hfd2_30ReadBlockNameInRamImage(HEE_BLOCK_NAME(7, 0));
  if (section == nullptr) return false;
  return (section[16 + 3] & (1u << (27 - 24))) != 0;
}

bool equal_numbers(const t_upv_PhoneNumber& a, const t_upv_PhoneNumber& b) {
  if (a.a_PhoneNumber[0] == 0 || b.a_PhoneNumber[0] == 0) return a.a_PhoneNumber[0] == b.a_PhoneNumber[0];
  return upv3_30CmpPhoneNumber(&a, &b, 0) != 0;
}

// Two service commands of one operation, field by field.
bool equal_commands(t_sps_SsCommand* a, t_sps_SsCommand* b) {
  if (a->v_OperationType == SPS_OP_LANGUAGE_RESET) {
    return req(a).s_CphsLangReset.v_IntDialCode == req(b).s_CphsLangReset.v_IntDialCode;
  }
  const t_sps_GsmStringFormat* f = format_of(a->v_OperationType);
  if (f == nullptr || *ss_code_of(a) != *ss_code_of(b)) return false;
  for (u8 field : f->a_SsAppiCoding) {
    switch (field) {
      case FIELD_BASIC_SERVICE:
        if (*basic_service_of(a) != *basic_service_of(b)) return false;
        break;
      case FIELD_PASSWORD:
        if (std::strcmp(password_of(a), password_of(b)) != 0) return false;
        break;
      case FIELD_NEW_PASSWORD:
      case FIELD_NEW_PASSWORD_AGAIN:
        if (std::strcmp(new_password_of(a, field), new_password_of(b, field)) != 0) return false;
        break;
      case FIELD_NUMBER:
        if (!equal_numbers(req(a).s_Registration.s_PhoneNumber, req(b).s_Registration.s_PhoneNumber)) return false;
        break;
      case FIELD_NO_REPLY_TIMER:
        if (req(a).s_Registration.v_NoReplyTimer != req(b).s_Registration.v_NoReplyTimer) return false;
        break;
      default: break;
    }
  }
  return true;
}

// Appends text to a string of kStringCapacity, cutting it there.
void append(char* to, const char* text) {
  const u32 n = static_cast<u32>(std::strlen(to));
  std::snprintf(to + n, kStringCapacity - n, "%s", text);
}

}  // namespace

// ---- basic services ----------------------------------------------------------------------------------
u8 sps3_11ConvertBsCode(u8 dialled, t_sps_BsNetCode* out) {
  *out = t_sps_BsNetCode{0, 0, 0};
  if (dialled > 100) return 0;
  for (const t_sps_BsPair& p : ar_sps_BearerBasicServiceCode) {
    if (p.v_MmiCode == dialled) {
      *out = t_sps_BsNetCode{2, SPS_BS_BEARER, p.v_NetCode};
      return p.v_NetCode;
    }
  }
  for (const t_sps_BsPair& p : ar_sps_TeleBasicServiceCode) {
    if (p.v_MmiCode == dialled) {
      *out = t_sps_BsNetCode{2, SPS_BS_TELESERVICE, p.v_NetCode};
      return p.v_NetCode;
    }
  }
  return 0;
}

u8 sps4_110BasicServiceCode(const u8* parameter) {
  if (parameter == nullptr || parameter[0] == 0) return 0xFF;
  if (parameter[1] == SPS_BS_BEARER) {
    for (const t_sps_BsPair& p : ar_sps_BearerBasicServiceCode) {
      if (p.v_NetCode == parameter[2]) return p.v_MmiCode;
    }
    return 0xFF;
  }
  for (const t_sps_BsPair& p : ar_sps_TeleBasicServiceCode) {
    if (p.v_NetCode == parameter[2]) return p.v_MmiCode;
  }
  return 0xFF;
}

bool sps3_CodeHasOperation(u8 operation, u8 net_code) {
  const t_sps_GsmStringFormat* f = format_of(operation);
  return f != nullptr && net_code != 0xFF && code_row(*f, net_code) >= 0;
}

const char* sps3_SsMmiCode(u8 net_code) {
  for (const t_sps_SsCodeConversion* row = ar_sps_SsCodeConversion; row->a_SsMmiCode != nullptr; ++row) {
    if (row->v_SsNetCode == net_code) return row->a_SsMmiCode;
  }
  return nullptr;
}

// ---- parsing ----------------------------------------------------------------------------------------------
u8 sps3_0CheckBasicCodeValidity(const char* string, t_sps_SsCommand* command, u8 short_flag) {
  const u32 length = static_cast<u32>(strnlen(string, kStringCapacity));
  if (language_reset(string, length, command)) return SPS_GSM_STRING_OK;
  if (number_to_call(string, length, command, short_flag)) return SPS_GSM_STRING_NUMBER;
  const u8 r = length == 0 || length >= kStringCapacity ? SPS_ERR_NO_PREFIX : parse_service(string, length, command);
  if (r != SPS_GSM_STRING_OK) sps3_3ReturnSsError(string, command);
  return r;
}

u8 sps3_1CheckGsmString(char* string, t_sps_SsCommand* command) {
  const u8 short_flag = string[0] == '+' ? 1 : 0;
  const char* body = string + short_flag;
  u8 r = sps3_0CheckBasicCodeValidity(body, command, short_flag);
  if (r != SPS_GSM_STRING_OK && body[0] == '*' && body[1] != '*' && body[1] != '#') {
    char again[kStringCapacity + 1];
    std::snprintf(again, sizeof again, "*%s", body);
    t_sps_SsCommand second{};
    if (sps3_0CheckBasicCodeValidity(again, &second, short_flag) == SPS_GSM_STRING_OK) {
      *command = second;
      r = SPS_GSM_STRING_OK;
    }
    std::memset(&second, 0, sizeof second);  // it may hold a password
  }
  if (short_flag != 0) {
    switch (command->v_OperationType) {
      case SPS_OP_REGISTER: {
        t_upv_PhoneNumber& number = req(command).s_Registration.s_PhoneNumber;
        upv3_12AddInterCharacter(number.a_PhoneNumber, sizeof number.a_PhoneNumber);
        upv3_10StdTonNpi(&number);
        move_plus(string, static_cast<u32>(behind_prefix_and_code(body)));
        break;
      }
      case SPS_OP_USSD: sps3_3ReturnSsError(string, command); break;
      case SPS_OP_NUMBER: {
        t_upv_PhoneNumber& number = req(command).s_PhoneType.s_PhoneNumber;
        upv3_12AddInterCharacter(number.a_PhoneNumber, sizeof number.a_PhoneNumber);
        upv3_10StdTonNpi(&number);
        if (req(command).s_PhoneType.v_ClirSelect != 0) move_plus(string, 4);
        break;
      }
      default:
        sps3_3ReturnSsError(string, command);
        r = SPS_ERR_NO_PREFIX;
        break;
    }
  }
  if (command->v_OperationType == SPS_OP_INTERROGATE) req(command).s_Interrogation.v_InfoStorage = 0xFF;
  if (command->v_OperationType == SPS_OP_REGISTER) upv3_71ResetSubAddress(&req(command).s_Registration.s_SubAddress);
  return r;
}

void sps3_2GsmStringType(t_upv_PhoneNumber* number) {
  t_sps_SsCommand command{};
  char text[kStringCapacity];
  std::snprintf(text, sizeof text, "%s", number->a_PhoneNumber);
  sps3_1CheckGsmString(text, &command);
  if (text[0] == '+' && command.v_OperationType == SPS_OP_USSD) {
    if (sps3_1CheckGsmString(text + 1, &command) == SPS_GSM_STRING_OK) std::memmove(text, text + 1, std::strlen(text));
  }
  const u32 n = static_cast<u32>(strnlen(text, sizeof number->a_PhoneNumber - 1));  // no longer than it was
  std::memcpy(number->a_PhoneNumber, text, n);
  number->a_PhoneNumber[n] = 0;
  u8 ton_npi = 0xFF;
  if (command.v_OperationType == SPS_OP_REGISTER) ton_npi = req(&command).s_Registration.s_PhoneNumber.v_TonNpi;
  if (command.v_OperationType == SPS_OP_NUMBER) ton_npi = req(&command).s_PhoneType.s_PhoneNumber.v_TonNpi;
  if (ton_npi != 0xFF && number->v_TonNpi != 0xFF) number->v_TonNpi = ton_npi;
  std::memset(&command, 0, sizeof command);
}

// ---- building -----------------------------------------------------------------------------------------
u8 sps3_40ConvertSsStruct(const t_sps_SsCommand* command, t_upv_SsString* string) {
  t_sps_SsCommand c = *command;
  char text[kStringCapacity] = {};
  const t_sps_GsmStringFormat* f = format_of(c.v_OperationType);
  if (c.v_OperationType == SPS_OP_USSD) {
    append(text, req(&c).s_Ussd.s_UssdString.a_UssdString);
  } else if (c.v_OperationType == SPS_OP_NUMBER) {
    const u8 clir = req(&c).s_PhoneType.v_ClirSelect;
    if (clir == 0xA1) append(text, "*31#");
    if (clir == 0xA2) append(text, "#31#");
    append(text, req(&c).s_PhoneType.s_PhoneNumber.a_PhoneNumber);
  } else if (f != nullptr) {
    const u8 code = *ss_code_of(&c);
    if (code == 0xA1 || code == 0x81 || code == 0x19 || code == 0x45) {
      din3_0GeneralDefense(DIN_NON_FATAL, SPS_ERR_BUILD_NO_STRING, 0, 0);
      return SPS_ERR_SS_CODE;
    }
    const int row = code_row(*f, code);
    const char* mmi = code == 0xFF ? "" : sps3_SsMmiCode(code);
    if (row < 0 || mmi == nullptr) {
      din3_0GeneralDefense(DIN_NON_FATAL, SPS_ERR_BUILD_UNKNOWN_CODE, 0, 0);
      return SPS_ERR_SS_CODE;
    }
    append(text, f->a_SsOperation);
    append(text, mmi);
    append(text, "*");
    for (const t_sps_OptParameter& p : f->a_SsCodeStruct[static_cast<u32>(row)].a_OptSsParameter) {
      if (p.v_Field == 0) break;
      char field[48] = {};
      if (p.v_Presence != kForbidden) {
        switch (p.v_Field) {
          case FIELD_BASIC_SERVICE:
            if (*basic_service_of(&c) != 0xFF) std::snprintf(field, sizeof field, "%u", *basic_service_of(&c));
            break;
          case FIELD_PASSWORD: std::snprintf(field, sizeof field, "%s", password_of(&c)); break;
          case FIELD_NEW_PASSWORD:
          case FIELD_NEW_PASSWORD_AGAIN:
            std::snprintf(field, sizeof field, "%s", new_password_of(&c, p.v_Field));
            break;
          case FIELD_NUMBER:
            std::snprintf(field, sizeof field, "%s", req(&c).s_Registration.s_PhoneNumber.a_PhoneNumber);
            break;
          case FIELD_NO_REPLY_TIMER:
            if (req(&c).s_Registration.v_NoReplyTimer != 0xFF) {
              std::snprintf(field, sizeof field, "%u", req(&c).s_Registration.v_NoReplyTimer);
            }
            break;
          case FIELD_UUS_FLAG:
            if (p_sps_UUSServiceCode != 0xFF) std::snprintf(field, sizeof field, "%u", p_sps_UUSServiceCode);
            break;
          default: break;
        }
      }
      append(text, field);
      append(text, "*");
      std::memset(field, 0, sizeof field);
    }
    u32 n = static_cast<u32>(std::strlen(text));
    while (n > 0 && text[n - 1] == '*') text[--n] = 0;
    append(text, "#");
  } else {
    return SPS_ERR_SS_CODE;
  }
  std::memset(&c, 0, sizeof c);
  const u8 r = sps3_1CheckGsmString(text, &c);
  string->v_Config = 0xFF;
  string->v_TonNpi = UPV_TON_NPI_UNKNOWN;
  if (c.v_OperationType == SPS_OP_NUMBER) string->v_TonNpi = req(&c).s_PhoneType.s_PhoneNumber.v_TonNpi;
  if (c.v_OperationType == SPS_OP_REGISTER) string->v_TonNpi = req(&c).s_Registration.s_PhoneNumber.v_TonNpi;
  std::snprintf(string->a_SsString, sizeof string->a_SsString, "%s", text);
  std::memset(&c, 0, sizeof c);
  std::memset(text, 0, sizeof text);
  return r;
}

// ---- comparison ------------------------------------------------------------------------------------------
u8 sps3_50CmpGsmString(const t_upv_SsString* a, const t_upv_SsString* b, u8 mode) {
  char x[kStringCapacity];
  char y[kStringCapacity];
  std::snprintf(x, sizeof x, "%s", a->a_SsString);
  std::snprintf(y, sizeof y, "%s", b->a_SsString);
  for (u32 i = 0; x[i] != 0 && y[i] != 0; ++i) {
    if (x[i] == '?' && y[i] == '?') break;
    if (x[i] == '?') x[i] = y[i];
    if (y[i] == '?') y[i] = x[i];
  }
  char px[kStringCapacity];
  char py[kStringCapacity];
  std::memcpy(px, x, sizeof px);
  std::memcpy(py, y, sizeof py);
  t_sps_SsCommand ca{};
  t_sps_SsCommand cb{};
  sps3_1CheckGsmString(px, &ca);
  sps3_1CheckGsmString(py, &cb);
  u8 same = 0;
  if (compare_as_text() || mode == 0xFF) {
    if (mode != 0xFF && ca.v_OperationType == SPS_OP_NUMBER && cb.v_OperationType == SPS_OP_NUMBER) {
      same = upv3_30CmpPhoneNumber(&req(&ca).s_PhoneType.s_PhoneNumber, &req(&cb).s_PhoneType.s_PhoneNumber, 0) != 0;
    } else {
      const u32 ny = static_cast<u32>(std::strlen(y));
      if (mode == 0xFF && ny != 0 && std::strlen(x) > ny) x[ny] = 0;
      same = std::strcmp(x, y) == 0;
    }
  } else if (ca.v_OperationType == cb.v_OperationType) {
    switch (ca.v_OperationType) {
      case SPS_OP_USSD:
        same = std::strcmp(req(&ca).s_Ussd.s_UssdString.a_UssdString, req(&cb).s_Ussd.s_UssdString.a_UssdString) == 0;
        break;
      case SPS_OP_NUMBER:
        same = upv3_30CmpPhoneNumber(&req(&ca).s_PhoneType.s_PhoneNumber, &req(&cb).s_PhoneType.s_PhoneNumber, 0) != 0;
        break;
      default: same = equal_commands(&ca, &cb); break;
    }
  }
  std::memset(&ca, 0, sizeof ca);
  std::memset(&cb, 0, sizeof cb);
  std::memset(x, 0, sizeof x);
  std::memset(y, 0, sizeof y);
  std::memset(px, 0, sizeof px);
  std::memset(py, 0, sizeof py);
  return same;
}

void sps3_InitGrammar() {
  v_sps_SsCodeIndex = 0;
  p_sps_UUSServiceCode = 0xFF;
  g_parsing = nullptr;
  g_password_field = FIELD_PASSWORD;
  p_upv_CheckGsmString = sps3_2GsmStringType;
  p_upv_CmpGsmString = sps3_50CmpGsmString;
  p_upv_GetBsNetCode = sps4_110BasicServiceCode;
}
