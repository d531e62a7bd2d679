// Dialling numbers, BCD, subaddresses, the comparison of numbers and PLMN codes (see
// supervisor/upv_numbers.h).
#include <cstring>

#include "storage/param.h"
#include "supervisor/spn.h"
#include "supervisor/upv.h"
#include "upv_internal.h"

const char a_upv_BcdToAscii[16] = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9', '*', '#', 'P', '?', 0, 0};
void (*p_upv_CheckGsmString)(t_upv_PhoneNumber* number) = upv3_11GsmStringType;
u8 (*p_upv_CmpGsmString)(const t_upv_SsString* a, const t_upv_SsString* b, u8 mode) = nullptr;
u8 (*p_upv_GetBsNetCode)(const u8* parameter) = nullptr;
u8 v_upv_NbFloatingDigits = 0xFF;

namespace {

// The fields every number type shares, and the capacity of its text.
struct t_upv_NumberView {
  u8* p_TonNpi;
  u8* p_Config;
  char* p_Text;
  u32 v_Capacity;  // bytes, the terminating zero included
};
template <class T>
t_upv_NumberView view(T* n, char* text, u32 capacity) {
  return t_upv_NumberView{&n->v_TonNpi, &n->v_Config, text, capacity};
}
t_upv_NumberView view_of(t_upv_PhoneNumber* n) { return view(n, n->a_PhoneNumber, sizeof n->a_PhoneNumber); }
t_upv_NumberView view_of(t_upv_PhoneNumberAndDtmf* n) {
  return view(n, n->a_PhoneNumAndDtmf, sizeof n->a_PhoneNumAndDtmf);
}
t_upv_NumberView view_of(t_upv_SsString* n) { return view(n, n->a_SsString, sizeof n->a_SsString); }

u8 type_of_number(u8 ton_npi) { return static_cast<u8>((ton_npi >> 4) & 7); }
constexpr u8 kInternational = 1;

void add_plus(char* text, u32 capacity) {
  if (std::strchr(text, '+') != nullptr) return;
  const u32 n = static_cast<u32>(strnlen(text, capacity));
  if (n + 2 > capacity) return;  // no room for one more character
  std::memmove(text + 1, text, n + 1);
  text[0] = '+';
}

void std_ton_npi(const t_upv_NumberView& v) {
  const char* text = v.p_Text;
  const char* body = text[0] == '+' ? text + 1 : text;
  if (upv0_61CheckPhoneNumFormat(body) != 0 && std::strchr(text, '+') == nullptr) {
    *v.p_TonNpi = UPV_TON_NPI_NONE;
  } else if (std::strpbrk(text, "*#abc") != nullptr) {
    *v.p_TonNpi = UPV_TON_NPI_UNKNOWN;
  } else {
    *v.p_TonNpi = text[0] == '+' ? UPV_TON_NPI_INTERNATIONAL : UPV_TON_NPI_NATIONAL;
  }
  *v.p_Config = 0xFF;
}

void gsm_string_type(const t_upv_NumberView& v) {
  if (type_of_number(*v.p_TonNpi) == kInternational) add_plus(v.p_Text, v.v_Capacity);
  if (type_of_number(*v.p_TonNpi) == 0) upv3_13RemoveInterCharacter(v.p_Text);
  std_ton_npi(v);
}

void reset(const t_upv_NumberView& v) {
  v.p_Text[0] = 0;
  std_ton_npi(v);
}

// {length, type, digits} to the number; `min_length` the least length byte decoded.
u8 bcd_to_number(const u8* bcd, const t_upv_NumberView& v, u8 max_length, u8 min_length, bool phone_number,
                 t_upv_PhoneNumber* as_phone_number) {
  const u8 length = bcd[0];
  const u32 capacity = v.v_Capacity - 1;  // characters
  const u32 max = max_length < capacity ? max_length : capacity;
  if (length >= min_length && length > 1 && length != 0xFF) {
    *v.p_TonNpi = static_cast<u8>(bcd[1] | 0x80);
    const bool international = type_of_number(*v.p_TonNpi) == kInternational;
    const u32 room = international && max > 0 ? max - 1 : max;
    char* digits = international ? v.p_Text + 1 : v.p_Text;
    upv3_4BcdToStrWithDtmf(bcd + 2, static_cast<u8>(length - 1), digits, static_cast<u8>(room));
    if (international) v.p_Text[0] = '+';
    if (phone_number) {
      p_upv_CheckGsmString(as_phone_number);
    } else {
      gsm_string_type(v);
    }
  } else if (length == 1 && phone_number) {
    const u8 type = bcd[1];
    if (type_of_number(type) == kInternational && (type & 0x7F) != 0x7F) {
      *v.p_TonNpi = type;
      std::strcpy(v.p_Text, "+");
    } else {
      reset(v);
    }
  } else {
    reset(v);
  }
  return static_cast<u8>(std::strlen(v.p_Text));
}

// The number to {length, type, digits}; `derive` the type of a number with DTMF.
u8 number_to_bcd(const t_upv_NumberView& v, u8* bcd, u8 max_bytes, void (*type)(const t_upv_NumberView& v)) {
  std::memset(bcd, 0xFF, max_bytes);
  if (v.p_Text[0] == 0 || max_bytes < 2) return 0;
  type(v);
  const u8 digits = upv3_3StrToBcd(v.p_Text, bcd + 2, static_cast<u8>(max_bytes - 2));
  bcd[0] = static_cast<u8>(digits + 1);
  bcd[1] = *v.p_TonNpi;
  return bcd[0];
}

void phone_number_type(const t_upv_NumberView& v) {
  if (*v.p_Config == 0) *v.p_TonNpi = UPV_TON_NPI_NONE;
  *v.p_Config = 0xFF;
  const char* t = v.p_Text;
  if (t[0] == '+' && (t[1] == 0 || t[2] == 0)) {
    std_ton_npi(v);  // "+" alone or with one character: the standard type
  } else {
    // The hook is the phone number's; the longer types take the default's rule.
    gsm_string_type(v);
  }
}

void dtmf_number_type(const t_upv_NumberView& v) {
  if (*v.p_Config == 0) {
    const char* body = v.p_Text[0] == '+' ? v.p_Text + 1 : v.p_Text;
    if (upv0_61CheckPhoneNumFormat(body) != 0) {
      *v.p_TonNpi = UPV_TON_NPI_NONE;
    } else {
      *v.p_TonNpi = v.p_Text[0] == '+' ? UPV_TON_NPI_INTERNATIONAL : UPV_TON_NPI_NATIONAL;
    }
    *v.p_Config = 0xFF;
    return;
  }
  phone_number_type(v);
}

void copy_text(char* to, u32 capacity, const char* from) {
  const u32 n = static_cast<u32>(strnlen(from, capacity - 1));
  std::memcpy(to, from, n);
  to[n] = 0;
}

// The visited countries whose numbers may differ in their first digits, and by how many.
struct t_upv_FloatingRow {
  u16 v_Mcc;
  u8 v_Digits;
};
constexpr t_upv_FloatingRow a_upv_FloatingDigits[] = {
    {216, 8}, {219, 8}, {247, 8}, {250, 8}, {255, 8}, {259, 8}, {274, 8}, {415, 8}, {417, 8},
    {419, 8}, {422, 8}, {427, 8}, {617, 8}, {262, 11}, {404, 11}, {460, 10},
};
constexpr u8 kOtherCountryDigits = 9;
constexpr u32 kShortNumber = 6;

u8 floating_digits() {
  if (v_upv_NbFloatingDigits == 0xFF) {
    const u16 mcc = upv0_40BcdToDecimal(spn1_141GetVisitedMcc());
    v_upv_NbFloatingDigits = kOtherCountryDigits;
    for (const t_upv_FloatingRow& row : a_upv_FloatingDigits) {
      if (row.v_Mcc == mcc) v_upv_NbFloatingDigits = row.v_Digits;
    }
  }
  return v_upv_NbFloatingDigits;
}

bool digits_match(char a, char b) { return a == b || a == '?' || b == '?'; }

}  // namespace

void upv3_InitNumberData() {
  p_upv_CheckGsmString = upv3_11GsmStringType;
  p_upv_CmpGsmString = nullptr;
  p_upv_GetBsNetCode = nullptr;
  v_upv_NbFloatingDigits = 0xFF;
}

// ---- text and BCD ------------------------------------------------------------------------------------------
u8 upv3_1AsciiToBcdArray(char c) {
  if (c >= '0' && c <= '9') return static_cast<u8>(c - '0');
  switch (c) {
    case '*': return 0xA;
    case '#': return 0xB;
    case 'P':
    case 'W': return 0xC;
    case '?': return 0xD;
    default: return 0xFF;
  }
}

u8 upv3_3StrToBcd(const char* text, u8* bcd, u8 max_bytes) {
  std::memset(bcd, 0xFF, max_bytes);
  u32 digits = 0;
  for (const char* p = text; *p != 0 && digits < 2u * max_bytes; ++p) {
    const u8 code = upv3_1AsciiToBcdArray(*p);
    if (code == 0xFF) continue;
    u8& byte = bcd[digits / 2];
    byte = digits % 2 == 0 ? static_cast<u8>(0xF0 | code) : static_cast<u8>((byte & 0x0F) | (code << 4));
    ++digits;
  }
  return static_cast<u8>((digits + 1) / 2);
}

u8 upv3_4BcdToStrWithDtmf(const u8* bcd, u8 count, char* text, u8 max_length) {
  u32 n = 0;
  for (u32 i = 0; i < count && n < max_length; ++i) {
    const u8 low = bcd[i] & 0x0F;
    if (low == 0x0E) continue;  // the rest of the byte is skipped
    const char c = a_upv_BcdToAscii[low];
    if (c == 0) break;
    text[n++] = c;
    if (n >= max_length) break;
    const char h = a_upv_BcdToAscii[bcd[i] >> 4];
    if (h == 0) break;
    text[n++] = h;
  }
  text[n] = 0;
  return static_cast<u8>(n);
}

u8 upv3_2BcdToStr(const u8* bcd, u8 count, char* text, u8 max_length) {
  return upv3_4BcdToStrWithDtmf(bcd, count, text, max_length);
}

u8 upv3_20BcdToPhoneNum(const u8* bcd, t_upv_PhoneNumber* number, u8 max_length) {
  return bcd_to_number(bcd, view_of(number), max_length, 0, true, number);
}
u8 upv3_25BcdToPhoneNumAndDtmf(const u8* bcd, t_upv_PhoneNumberAndDtmf* number, u8 max_length) {
  return bcd_to_number(bcd, view_of(number), max_length, 2, false, nullptr);
}
u8 upv3_28BcdToSsString(const u8* bcd, t_upv_SsString* string, u8 max_length) {
  return bcd_to_number(bcd, view_of(string), max_length, 2, false, nullptr);
}

u8 upv3_21PhoneNumToBcd(t_upv_PhoneNumber* number, u8* bcd, u8 max_bytes) {
  std::memset(bcd, 0xFF, max_bytes);
  const t_upv_NumberView v = view_of(number);
  if (v.p_Text[0] == 0 || max_bytes < 2) return 0;
  if (*v.p_Config == 0) *v.p_TonNpi = UPV_TON_NPI_NONE;
  *v.p_Config = 0xFF;
  const char* t = v.p_Text;
  if (t[0] == '+' && (t[1] == 0 || t[2] == 0)) {
    upv3_10StdTonNpi(number);
  } else {
    p_upv_CheckGsmString(number);
  }
  const u8 digits = upv3_3StrToBcd(v.p_Text, bcd + 2, static_cast<u8>(max_bytes - 2));
  bcd[0] = static_cast<u8>(digits + 1);
  bcd[1] = number->v_TonNpi;
  return bcd[0];
}
u8 upv3_22PhoneNumberAndDtmfToBcd(t_upv_PhoneNumberAndDtmf* number, u8* bcd, u8 max_bytes) {
  return number_to_bcd(view_of(number), bcd, max_bytes, dtmf_number_type);
}
u8 upv3_24SsStringToBcd(t_upv_SsString* string, u8* bcd, u8 max_bytes) {
  return number_to_bcd(view_of(string), bcd, max_bytes, dtmf_number_type);
}

void upv3_10StdTonNpi(t_upv_PhoneNumber* number) { std_ton_npi(view_of(number)); }
void upv3_11GsmStringType(t_upv_PhoneNumber* number) { gsm_string_type(view_of(number)); }
void upv3_12AddInterCharacter(char* text, u32 capacity) { add_plus(text, capacity); }

void upv3_13RemoveInterCharacter(char* text) {
  char* plus = std::strchr(text, '+');
  if (plus != nullptr) std::memmove(plus, plus + 1, std::strlen(plus + 1) + 1);
}

void upv3_23RemoveDtmf(const t_upv_PhoneNumber* in, t_upv_PhoneNumber* out) {
  upv3_40CopyPhoneNumber(out, in);
  char* p = std::strchr(out->a_PhoneNumber, 'P');
  if (p != nullptr) *p = 0;
}

// ---- copies and resets ------------------------------------------------------------------------------------------
void upv3_70ResetPhoneNumber(t_upv_PhoneNumber* number) { reset(view_of(number)); }

void upv3_40CopyPhoneNumber(t_upv_PhoneNumber* to, const t_upv_PhoneNumber* from) {
  if (from == nullptr) {
    upv3_70ResetPhoneNumber(to);
    return;
  }
  to->v_TonNpi = from->v_TonNpi;
  to->v_Config = from->v_Config;
  copy_text(to->a_PhoneNumber, sizeof to->a_PhoneNumber, from->a_PhoneNumber);
}

void upv3_44CopyPhoneNumAndDtmf(t_upv_PhoneNumberAndDtmf* to, const t_upv_PhoneNumberAndDtmf* from) {
  if (from == nullptr) {
    reset(view_of(to));
    return;
  }
  to->v_TonNpi = from->v_TonNpi;
  to->v_Config = from->v_Config;
  copy_text(to->a_PhoneNumAndDtmf, sizeof to->a_PhoneNumAndDtmf, from->a_PhoneNumAndDtmf);
}

void upv3_45CopySsString(t_upv_SsString* to, const t_upv_SsString* from) {
  if (from == nullptr) {
    reset(view_of(to));
    return;
  }
  to->v_TonNpi = from->v_TonNpi;
  to->v_Config = from->v_Config;
  copy_text(to->a_SsString, sizeof to->a_SsString, from->a_SsString);
}

void upv3_71ResetSubAddress(t_upv_SubAddress* subaddress) {
  subaddress->v_Type = 0xFF;
  subaddress->v_AFI = 0xFF;
  std::memset(subaddress->a_Data, 0, sizeof subaddress->a_Data);
}

void upv3_41CopySubAddress(t_upv_SubAddress* to, const t_upv_SubAddress* from) {
  if (from == nullptr) {
    upv3_71ResetSubAddress(to);
    return;
  }
  to->v_Type = from->v_Type;
  to->v_AFI = from->v_AFI;
  copy_text(to->a_Data, sizeof to->a_Data, from->a_Data);
}

void upv3_72ResetBearer(t_upv_Bc* bearer) {
  bearer->v_Length = 0;
  std::memset(bearer->a_Contents, 0, sizeof bearer->a_Contents);
}

void upv3_42BearerCapability(t_upv_Bc* to, const t_upv_Bc* from) {
  upv3_72ResetBearer(to);
  if (from == nullptr) return;
  to->v_Length = from->v_Length;
  const u32 n = from->v_Length < sizeof to->a_Contents ? from->v_Length : sizeof to->a_Contents;
  std::memcpy(to->a_Contents, from->a_Contents, n);
}

void upv3_43CopyBcList(t_upv_BcList* to, const t_upv_BcList* from) {
  if (from == nullptr) {
    to->v_RepeatIndicator = 0;
    to->v_Gap = 0;
    upv3_72ResetBearer(&to->s_BcList1);
    upv3_72ResetBearer(&to->s_BcList2);
    return;
  }
  to->v_RepeatIndicator = from->v_RepeatIndicator;
  to->v_Gap = from->v_Gap;
  upv3_42BearerCapability(&to->s_BcList1, &from->s_BcList1);
  upv3_42BearerCapability(&to->s_BcList2, &from->s_BcList2);
}

// ---- subaddresses ----------------------------------------------------------------------------------------------
namespace {
bool nsap_ia5(u8 type, u8 afi) {
  return (type == UPV_SUBADDRESS_NSAP_EVEN || type == UPV_SUBADDRESS_NSAP_ODD) && afi == UPV_SUBADDRESS_AFI_IA5;
}
}  // namespace

void upv3_26SubAdrToStr(const u8* ie, t_upv_SubAddress* subaddress) {
  const u8 length = ie[0];
  if (length < 2 || length > 21 || !nsap_ia5(ie[1], ie[2])) {
    upv3_71ResetSubAddress(subaddress);
    return;
  }
  subaddress->v_Type = ie[1];
  subaddress->v_AFI = ie[2];
  const u32 n = length - 2u;
  for (u32 i = 0; i < n; ++i) subaddress->a_Data[i] = static_cast<char>((ie[3 + i] & 0x7F) + 32);
  subaddress->a_Data[n] = 0;
}

u8 upv3_27StrToSubAdr(const t_upv_SubAddress* subaddress, u8* ie, u8 max_bytes) {
  std::memset(ie, 0xFF, max_bytes);
  const u32 text = static_cast<u32>(strnlen(subaddress->a_Data, sizeof subaddress->a_Data));
  if (text == 0 || max_bytes < 4 || !nsap_ia5(subaddress->v_Type, subaddress->v_AFI)) return 0;
  const u32 n = text < max_bytes - 3u ? text : max_bytes - 3u;
  ie[0] = static_cast<u8>(n + 2);
  ie[1] = subaddress->v_Type;
  ie[2] = subaddress->v_AFI;
  for (u32 i = 0; i < n; ++i) ie[3 + i] = static_cast<u8>(subaddress->a_Data[i] - 32);
  return ie[0];
}

bool upv3_32CmpSubAddress(const t_upv_SubAddress* a, const t_upv_SubAddress* b) {
  return a->v_Type == b->v_Type && a->v_AFI == b->v_AFI &&
         std::strncmp(a->a_Data, b->a_Data, sizeof a->a_Data) == 0;
}

// ---- comparison -------------------------------------------------------------------------------------------------
u8 upv3_30CmpPhoneNumber(const t_upv_PhoneNumber* a, const t_upv_PhoneNumber* b, u8 included) {
  const char* ta = a->a_PhoneNumber;
  const char* tb = b->a_PhoneNumber;
  if (ta[0] == 0 || tb[0] == 0) return 0;
  if (included == 0xFF) {
    const u32 la = static_cast<u32>(std::strlen(ta));
    if (std::strlen(tb) < la) return 0;
    for (u32 i = 0; i < la; ++i) {
      if (!digits_match(ta[i], tb[i])) return 0;
    }
    return static_cast<u8>(la);
  }
  while (*ta == '+') ++ta;
  while (*tb == '+') ++tb;
  const s32 la = static_cast<s32>(std::strlen(ta));
  const s32 lb = static_cast<s32>(std::strlen(tb));
  if ((la < static_cast<s32>(kShortNumber) || lb < static_cast<s32>(kShortNumber)) && la != lb) return 0;
  const s32 floating = floating_digits();
  if ((la > lb ? la - lb : lb - la) > floating) return 0;
  const s32 shorter = la < lb ? la : lb;
  s32 count = 0;
  while (count < shorter && digits_match(ta[la - 1 - count], tb[lb - 1 - count])) ++count;
  if (count == shorter) return static_cast<u8>(count);
  const s32 need_a = la - floating > static_cast<s32>(kShortNumber) ? la - floating : static_cast<s32>(kShortNumber);
  const s32 need_b = lb - floating > static_cast<s32>(kShortNumber) ? lb - floating : static_cast<s32>(kShortNumber);
  return count >= (need_a > need_b ? need_a : need_b) ? static_cast<u8>(count) : 0;
}

// ---- PLMN codes --------------------------------------------------------------------------------------------------
void upv3_50GetPlmnElements(u8 length, const u8* bytes, u16* mcc, u16* mnc) {
  if (length != 3 || bytes[0] == 0xFF) {
    *mcc = 0xFFFF;
    *mnc = 0xFFFF;
    return;
  }
  *mcc = static_cast<u16>(bytes[0] << 8 | bytes[1] | 0xF0);
  if ((bytes[1] >> 4) == 0xF) {
    *mnc = bytes[2];
  } else {
    *mnc = static_cast<u16>(bytes[2] << 8 | (bytes[1] >> 4) | 0xF0);
  }
}

// A three-digit MNC has 0xF in its second-lowest nibble, where a two-digit one has its
// second digit: MNCs 000 to 009 (0x00F0 to 0x00F9) have no high byte but are three digits.
namespace {
bool three_digit_mnc(u16 mnc) { return (mnc & 0x00F0) == 0x00F0; }
}  // namespace

void upv3_51SavePlmnElements(u16 mcc, u16 mnc, u8* length, u8* bytes) {
  if (mcc == 0xFFFF) {
    *length = 0;
    return;
  }
  *length = 3;
  bytes[0] = static_cast<u8>(mcc >> 8);
  if (three_digit_mnc(mnc)) {
    bytes[1] = static_cast<u8>((mcc & 0x0F) | ((mnc & 0x0F) << 4));
    bytes[2] = static_cast<u8>(mnc >> 8);
  } else {
    bytes[1] = static_cast<u8>((mcc & 0x0F) | 0xF0);
    bytes[2] = static_cast<u8>(mnc);
  }
}

bool upv3_53IsHomePlmnWithImsi(const u8* imsi, u16 mcc, u16 mnc) {
  if (mcc == 0xFFFF || imsi == nullptr) return false;
  // The IMSI as on the SIM: a length byte, then digit 1 in the high nibble of byte 1, and
  // two digits per byte, low nibble first.
  const u8 d1 = imsi[1] >> 4, d2 = imsi[2] & 0x0F, d3 = imsi[2] >> 4;
  const u8 d4 = imsi[3] & 0x0F, d5 = imsi[3] >> 4, d6 = imsi[4] & 0x0F;
  const u16 imsi_mcc = static_cast<u16>(d2 << 12 | d1 << 8 | 0xF0 | d3);
  if (mcc != imsi_mcc) return false;
  const u32 decimal = d1 * 100u + d2 * 10u + d3;
  const bool imsi_three = decimal >= 310 && decimal <= 316 && d6 != 0xF && imsi[0] >= 4;
  const bool three = three_digit_mnc(mnc);
  if (three != imsi_three) return false;
  if (three) return mnc == static_cast<u16>(d5 << 12 | d4 << 8 | 0xF0 | d6);
  return mnc == static_cast<u16>(d5 << 4 | d4);
}

bool upv3_52IsHomePlmn(u16 mcc, u16 mnc) {
  return upv3_53IsHomePlmnWithImsi(hfd2_30ReadBlockNameInRamImage(UPV_IMSI_BLOCK), mcc, mnc);
}
