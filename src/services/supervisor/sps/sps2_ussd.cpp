// USSD texts on the air (see sps/sps_ussd.h).
//
// Packed texts: seven septets leave a last octet with one free septet that would read as
// '@', so a carriage return fills it; a text whose septets fill their octets exactly and
// end in a carriage return gets a second one, so the receiver's dropping of a padding
// carriage return does not eat the text's own.
#include <cstring>

#include "init/defense.h"
#include "sps/sps_ussd.h"
#include "supervisor/upv.h"

namespace {

constexpr u8 kCr = 0x0D;

u32 bounded_length(const char* text, u32 max) { return text == nullptr ? 0 : static_cast<u32>(strnlen(text, max)); }

}  // namespace

u8 sps2_101FormatPackedUssd(const char* text, u8* out, u8 max_out) {
  if (text == nullptr || text[0] == 0 || max_out == 0) return 0;
  // The septets first, to know their count and the last one.
  u8 septets[SPS_USSD_TEXT_SIZE + 1];
  const u32 room = static_cast<u32>(max_out) * 8 / 7;
  const u16 n = upv0_13PCCFormattoAllGsmFormats(reinterpret_cast<const u8*>(text), septets,
                                                static_cast<u16>(room < sizeof septets ? room : sizeof septets),
                                                UPV_CODING_UNPACKED);
  u8 octets = static_cast<u8>(upv0_13PCCFormattoAllGsmFormats(reinterpret_cast<const u8*>(text), out, max_out,
                                                              UPV_CODING_PACKED));
  if (n % 8 == 7) {
    out[octets - 1] = static_cast<u8>(out[octets - 1] | (kCr << 1));
  } else if (n != 0 && n % 8 == 0 && septets[n - 1] == kCr && octets < max_out) {
    out[octets++] = kCr;
  }
  return octets;
}

u8 sps2_100FormatDefaultUssd(const char* text, u8* out, u8 max_out) {
  const u32 n = bounded_length(text, max_out);
  if (n != 0) std::memcpy(out, text, n);
  return static_cast<u8>(n);
}

u8 sps2_102FormatUcs2Ussd(const u8* text, u32 size, u8* out, u8 max_out) {
  if (text == nullptr) return 0;
  u32 n = size < max_out ? size : max_out;
  n &= ~1u;
  while (n >= 2 && text[n - 2] == 0xFF && text[n - 1] == 0xFF) n -= 2;
  std::memcpy(out, text, n);
  return static_cast<u8>(n);
}

u8 sps2_104FormatUssd(u8 alphabet, const u8* text, u32 size, u8* out, u8 max_out, bool* valid) {
  *valid = true;
  const char* chars = reinterpret_cast<const char*>(text);
  switch (alphabet) {
    case UPV_ALPHABET_GSM: {
      // The text may fill its whole area: packed from a terminated copy.
      char copy[SPS_USSD_TEXT_SIZE + 1] = {};
      const u32 n = bounded_length(chars, size < SPS_USSD_TEXT_SIZE ? size : SPS_USSD_TEXT_SIZE);
      if (n != 0) std::memcpy(copy, chars, n);
      return sps2_101FormatPackedUssd(copy, out, max_out);
    }
    case UPV_ALPHABET_8BIT:
    case 0xFF: return sps2_100FormatDefaultUssd(chars, out, static_cast<u8>(size < max_out ? size : max_out));
    case UPV_ALPHABET_UCS2: return sps2_102FormatUcs2Ussd(text, size, out, max_out);
    default:
      din3_0GeneralDefense(DIN_NON_FATAL, SPS_ERR_USSD_ALPHABET, 0, 0);
      *valid = false;
      return 0;
  }
}

bool sps4_101UssdString(bool has_dcs, u8 dcs, const u8* string, u8 length, t_sps_UssdString* out) {
  if (string == nullptr) return false;
  std::memset(out->a_UssdString, 0xFF, sizeof out->a_UssdString);
  t_upv_DataCodingScheme scheme{};
  if (!has_dcs) {
    out->v_Alphabet = UPV_ALPHABET_8BIT;
    upv0_102ConvertAlphabetToDcs(&out->v_InitialDCS, 0xFF);
    scheme.v_Alphabet = UPV_ALPHABET_8BIT;
    scheme.v_Language = UPV_LANGUAGE_NONE;
  } else {
    out->v_InitialDCS = dcs;
    upv0_83DcsDecoding(dcs, &scheme);
    out->v_Alphabet = scheme.v_Alphabet;
  }
  const bool language_in_text = scheme.v_Language == UPV_LANGUAGE_IN_TEXT;
  constexpr u16 kMaxChars = SPS_USSD_TEXT_SIZE - 1;  // and the terminating zero
  u8* text = out->a_UssdString;
  switch (scheme.v_Alphabet) {
    case UPV_ALPHABET_GSM: {
      u16 n = upv0_16Coding7BitsToAscii(string, length, text, kMaxChars);
      const bool padded = n > 1 && text[n - 1] == kCr && (n % 8 == 0 || (n % 8 == 1 && text[n - 2] == kCr));
      if (padded) text[--n] = 0;
      if (language_in_text && n > 2) {
        std::memmove(text, text + 3, n - 3 + 1u);
        n = static_cast<u16>(n - 3);
      }
      break;
    }
    case UPV_ALPHABET_8BIT: upv0_14GsmToAsciiFormat(string, length, text, kMaxChars); break;
    case UPV_ALPHABET_UCS2: {
      u32 from = language_in_text ? 2 : 0;
      u32 end = length & ~1u;
      while (end >= from + 2 && string[end - 2] == 0x00 && string[end - 1] == kCr) end -= 2;
      u32 n = end > from ? end - from : 0;
      if (n > sizeof out->a_UssdString) n = sizeof out->a_UssdString;
      std::memcpy(text, string + from, n);
      break;
    }
    default: {
      const u32 n = length < sizeof out->a_UssdString ? length : sizeof out->a_UssdString;
      std::memcpy(text, string, n);
      out->v_Alphabet = 0xFF;
      break;
    }
  }
  return true;
}
