// Checks of dialling strings and small conversions (see supervisor/upv_lib.h).
#include <cstring>

#include "supervisor/spn.h"
#include "supervisor/upv.h"
#include "upv_internal.h"

namespace {

constexpr u32 kMaxPartLength = 40;  // before the first '/' or 'P'; 41 with a '+'
constexpr u16 kMccCroatia = 0x12F9;  // 219, as the SIM codes it
constexpr u16 kMccUkraine = 0x52F5;  // 255

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The characters of a dialling string: those that have a BCD code, '+' and '/'.
bool dialling_character(char c) {
  return is_digit(c) || c == '*' || c == '#' || c == 'P' || c == 'W' || c == '?' || c == '+' || c == '/';
}

u32 length_before(const char* text, char c) {
  const char* at = std::strchr(text, c);
  return at != nullptr ? static_cast<u32>(at - text) : static_cast<u32>(std::strlen(text));
}

// The visited country, the two first characters, the verdict: each traced.
bool two_digit_number(const char* text, u16 country, char first, char second_low, char second_high,
                      const char* name) {
  const u16 visited = spn1_141GetVisitedMcc();
  const bool in_country = visited == country;
  const bool prefix = text != nullptr && text[0] == first && text[1] >= second_low && text[1] <= second_high;
  const u8 channel = upv_CurrentProcess();
  upv2_1SpvTrace(channel, "%s two-digit number: visited MCC 0x%04X %s", name, visited, in_country ? "matches" : "differs");
  upv2_1SpvTrace(channel, "%s two-digit number: \"%s\" %s", name, text != nullptr ? text : "",
                 prefix ? "has the prefix" : "has not the prefix");
  upv2_1SpvTrace(channel, "%s two-digit number: %s", name, in_country && prefix ? "accepted" : "refused");
  return in_country && prefix;
}

}  // namespace

u8 upv0_60CheckDigitFormat(const char* text) {
  for (const char* p = text; *p != 0; ++p) {
    if (*p == 'P') return 0;
    if (!is_digit(*p)) return 0xFF;
  }
  return 0;
}

bool Check_TwoDigitCallNumber_Croatia(const char* text) {
  return two_digit_number(text, kMccCroatia, '9', '2', '6', "Croatia");
}

bool Check_TwoDigitCallNumber_Ukraine(const char* text) {
  return two_digit_number(text, kMccUkraine, '0', '1', '3', "Ukraine");
}

u8 upv0_61CheckPhoneNumFormat(const char* text) {
  // 1: null, empty, or one character other than '0'.
  if (text == nullptr || text[0] == 0) return 0xFF;
  const u32 length = static_cast<u32>(std::strlen(text));
  if (length == 1 && text[0] != '0') return 0xFF;
  // 2: the two-character strings that may be dialled.
  if (length == 2) {
    const bool ok = text[0] == '1' || std::strcmp(text, "08") == 0 || std::strcmp(text, "00") == 0 ||
                    (text[0] == '*' && text[1] != '#') || Check_TwoDigitCallNumber_Ukraine(text) ||
                    Check_TwoDigitCallNumber_Croatia(text);
    if (!ok) return 0xFF;
  }
  // 3: the parts before the first '/' and before the first 'P'.
  const u32 max = std::strchr(text, '+') != nullptr ? kMaxPartLength + 1 : kMaxPartLength;
  if (length_before(text, '/') > max || length_before(text, 'P') > max) return 0xFF;
  // 4: where 'W', 'P' and '#' may stand.
  const char* p = std::strchr(text, 'P');
  const char* w = std::strchr(text, 'W');
  if (w != nullptr && (p == nullptr || p > w)) return 0xFF;
  const bool ends_hash = text[length - 1] == '#';
  if (p == nullptr && w == nullptr && ends_hash) return 0xFF;
  if (p != nullptr && w == nullptr && text[0] == '*' && ends_hash) return 0xFF;
  // 5: the characters.
  for (const char* c = text; *c != 0; ++c) {
    if (!dialling_character(*c)) return 0xFF;
  }
  return 0;
}

u8 upv0_62CheckPhoneNumToNetwork(const char* text) {
  if (text != nullptr && std::strpbrk(text, "?PW/") != nullptr) return 0xFF;
  return upv0_61CheckPhoneNumFormat(text);
}

void upv0_63PhoneNumAndDtmfStringToDecodedFormat(const t_upv_PhoneNumberAndDtmf* in, u8* clir,
                                                 t_upv_PhoneNumber* number, char* dtmf) {
  upv3_70ResetPhoneNumber(number);
  dtmf[0] = 0;
  const char* text = in->a_PhoneNumAndDtmf;
  *clir = 0;
  if (std::strncmp(text, "*31#", 4) == 0) {
    *clir = 0xA1;
    text += 4;
  } else if (std::strncmp(text, "#31#", 4) == 0) {
    *clir = 0xA2;
    text += 4;
  }
  number->v_TonNpi = in->v_TonNpi;
  number->v_Config = in->v_Config;
  const u32 all = static_cast<u32>(strnlen(text, sizeof in->a_PhoneNumAndDtmf));
  const u32 before = length_before(text, 'P') < all ? length_before(text, 'P') : all;
  const u32 kept = before < sizeof number->a_PhoneNumber - 1 ? before : sizeof number->a_PhoneNumber - 1;
  std::memcpy(number->a_PhoneNumber, text, kept);
  number->a_PhoneNumber[kept] = 0;
  std::memcpy(dtmf, text + before, all - before);
  dtmf[all - before] = 0;
}

bool upv0_64CheckPhoneNumSize(const char* text, u8 max_length) {
  const u32 length = static_cast<u32>(std::strlen(text));
  const u32 limit = text[0] == '+' ? max_length - 1u : max_length - 2u;
  return length <= limit;
}

u16 upv0_101GetNumberOfRecords(const u8* status) {
  const u16 size = static_cast<u16>(status[2] << 8 | status[3]);
  const u8 record = status[14];
  if (size == 0 || record == 0) return size;
  return static_cast<u16>(size / record);
}

void upv0_18SwapBytes(const u8* in, u8* out, u16 count) {
  for (u16 i = 0; i < count; ++i) out[i] = static_cast<u8>((in[i] << 4) | (in[i] >> 4));
}

u32 upv0_42ConvDecimalToBcd(u8 digits, u32 number) {
  // Nibble positions: high nibble of byte 0, its low nibble, high nibble of byte 1, ...
  u32 result = 0xFFFFFFFFu;
  u32 position = 0;
  auto put = [&](u32 nibble) {
    const u32 shift = 8 * (position / 2) + (position % 2 == 0 ? 4 : 0);
    result = (result & ~(0xFu << shift)) | (nibble << shift);
    ++position;
  };
  if (digits % 2 != 0) put(0xF);
  for (u8 i = 0; i < digits; ++i) {
    put(number % 10);
    number /= 10;
  }
  const u32 used_bits = 4 * position;
  return used_bits >= 32 ? result : result & ((1u << used_bits) - 1);
}

u16 upv0_40BcdToDecimal(u16 bcd) {
  const u16 swapped = static_cast<u16>(((bcd & 0x0F0F) << 4) | ((bcd & 0xF0F0) >> 4));
  u32 nibbles = 4;
  u32 value = swapped;
  if ((value & 0xF) == 0xF) {
    value >>= 4;
    nibbles = 3;
  }
  u32 decimal = 0;
  for (u32 i = nibbles; i-- > 0;) decimal = decimal * 10 + ((value >> (4 * i)) & 0xF);
  return static_cast<u16>(decimal);
}

u8 upv0_65GetBsCode(const void*) { return 0xFF; }
