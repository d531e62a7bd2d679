// The SIM's GSM alpha strings and the platform's 8-bit strings (see supervisor/upv_lib.h).
//
// A GSM string is either unpacked (one character per byte, 0xFF ends it) or packed (septets
// in the order of 3GPP TS 23.038: septet n starts at bit 7 x n of the octet stream, least
// significant bits first). The escape 0x1B introduces a character of the extension table.
#include "init/defense.h"
#include "supervisor/upv.h"
#include "upv_internal.h"

const t_upv_ExtensionPair a_upv_ExtensionTable1[] = {
    {0x0A, 0x20},  // form feed
    {0x14, 0x94},  // ^
    {0x28, 0xA8},  // {
    {0x29, 0xA9},  // }
    {0x2F, 0xAF},  // backslash
    {0x3C, 0xBC},  // [
    {0x3D, 0xBD},  // ~
    {0x3E, 0xBE},  // ]
    {0x40, 0xC0},  // |
    {0x65, 0xE5},  // euro sign
    {0xFF, 0xFF},
};
const t_upv_ExtensionPair* const a_upv_ExtensionTables[] = {a_upv_ExtensionTable1, nullptr};

namespace {

constexpr u8 kEscape = 0x1B;
constexpr u8 kSpace = 0x20;
constexpr u32 UPV_ERR_BAD_CODING = 0x66000600;
constexpr u32 UPV_ERR_END_STRING_CUT = 0x66000A00;
constexpr u32 UPV_ERR_TO_PCC_DCS = 0x66006400;
constexpr u32 UPV_ERR_TO_GSM_DCS = 0x66006500;
constexpr u32 UPV_ERR_TO_GSM_UNKNOWN = 0x66006500;
constexpr u32 UPV_ERR_TO_GSM_NO_ROOM = 0x66006501;

u8 septet_at(const u8* octets, u32 octet_count, u32 n) {
  const u32 bit = 7 * n;
  const u32 byte = bit / 8;
  const u32 shift = bit % 8;
  u32 v = octets[byte] >> shift;
  if (shift > 1 && byte + 1 < octet_count) v |= static_cast<u32>(octets[byte + 1]) << (8 - shift);
  return static_cast<u8>(v & 0x7F);
}

// The platform character after an escape: the table's, or the code itself.
u8 extension_to_platform(u8 code) {
  for (u32 t = 0; a_upv_ExtensionTables[t] != nullptr; ++t) {
    for (const t_upv_ExtensionPair* p = a_upv_ExtensionTables[t]; p->v_GsmCode != 0xFF; ++p) {
      if (p->v_GsmCode == code) return p->v_Platform;
    }
  }
  return code;
}

// The GSM code after an escape of a platform character above 0x80; 0xFF when none.
u8 platform_to_extension(u8 c) {
  for (u32 t = 0; a_upv_ExtensionTables[t] != nullptr; ++t) {
    for (const t_upv_ExtensionPair* p = a_upv_ExtensionTables[t]; p->v_GsmCode != 0xFF; ++p) {
      if (p->v_Platform == c) return p->v_GsmCode;
    }
  }
  return 0xFF;
}

// at_sign: what the code 0x00 ('@') becomes; high_ends: an unpacked byte with bit 7 set
// ends the string (else it gives a space).
u16 to_platform(const u8* gsm, u16 length, u8* out, u16 max_out, u8 dcs, u8 at_sign, bool high_ends) {
  if (dcs != UPV_CODING_PACKED && dcs != UPV_CODING_UNPACKED) {
    upv_ReportFatal(UPV_ERR_TO_PCC_DCS);
    dcs = UPV_CODING_PACKED;
  }
  const bool packed = dcs == UPV_CODING_PACKED;
  const u32 count = packed ? static_cast<u32>(length) * 8 / 7 : length;
  u16 n = 0;
  bool escape = false;
  for (u32 i = 0; i < count && n < max_out; ++i) {
    u8 c = packed ? septet_at(gsm, length, i) : gsm[i];
    if (!packed && (c & 0x80) != 0) {
      if (c == 0xFF || high_ends) break;
      out[n++] = kSpace;
      escape = false;
      continue;
    }
    if (escape) {
      escape = false;
      c = c == kEscape ? kSpace : extension_to_platform(c);
    } else if (c == kEscape) {
      escape = true;
      continue;
    }
    out[n++] = c == 0x00 ? at_sign : c;
  }
  out[n] = 0;
  return n;
}

}  // namespace

u8 upv0_7DecodGsmCoding(const u8* gsm) {
  if (gsm == nullptr) return UPV_CODING_UNPACKED;
  if (gsm[0] == 0x80 || gsm[0] == 0x81 || gsm[0] == 0x82) return UPV_CODING_UCS2;
  if (gsm[0] == 0xFF || gsm[0] < 0x80) return UPV_CODING_UNPACKED;
  return UPV_CODING_INVALID;
}

u16 upv0_6CodingStructuredString(u8 coding, const u8* gsm, u16 length, u8* out, u16 max_out) {
  switch (coding) {
    case UPV_CODING_PACKED:
    case UPV_CODING_UNPACKED: return upv0_12AllGsmFormatsToPCCFormat(gsm, length, out, max_out, coding);
    case UPV_CODING_UCS2: return upv0_10CompleteEndString(gsm, length, out, max_out);
    default: upv_ReportNonFatal(UPV_ERR_BAD_CODING); return 0;
  }
}

u8 upv0_8DecodGsmFormat(const u8* gsm, u16 length, u8* out, u16 max_out) {
  const u8 coding = upv0_7DecodGsmCoding(gsm);
  upv0_6CodingStructuredString(coding, gsm, length, out, max_out);
  return coding;
}

u16 upv0_10CompleteEndString(const u8* in, u16 max_in, u8* out, u16 max_out) {
  for (u16 i = 0; i < max_out; ++i) out[i] = 0xFF;
  u16 n = max_in;
  if (max_in > max_out) {
    upv_ReportNonFatal(UPV_ERR_END_STRING_CUT);
    n = max_out;
  }
  for (u16 i = 0; i < n; ++i) out[i] = in[i];
  return n;
}

u16 upv0_12AllGsmFormatsToPCCFormat(const u8* gsm, u16 length, u8* out, u16 max_out, u8 dcs) {
  return to_platform(gsm, length, out, max_out, dcs, 0x80, false);
}

u16 upv0_110AllGsmFormatsToPCCFormat(const u8* gsm, u16 length, u8* out, u16 max_out, u8 dcs) {
  return to_platform(gsm, length, out, max_out, dcs, 0x40, true);
}

u16 upv0_13PCCFormattoAllGsmFormats(const u8* pcc, u8* gsm, u16 max_gsm, u8 dcs) {
  if (dcs != UPV_CODING_PACKED && dcs != UPV_CODING_UNPACKED) {
    upv_ReportFatal(UPV_ERR_TO_GSM_DCS);
    dcs = UPV_CODING_PACKED;
  }
  const bool packed = dcs == UPV_CODING_PACKED;
  // The septets first; packed, max_gsm octets hold max_gsm x 8 / 7 of them.
  const u32 room = packed ? static_cast<u32>(max_gsm) * 8 / 7 : max_gsm;
  u8 septets[2048];
  const u32 cap = room < sizeof septets ? room : sizeof septets;
  u32 n = 0;
  for (const u8* p = pcc; *p != 0 && n < cap; ++p) {
    const u8 c = *p;
    if (c < 0x80) {
      septets[n++] = c;
    } else if (c == 0x80) {
      septets[n++] = 0x00;
    } else {
      const u8 code = platform_to_extension(c);
      if (code == 0xFF) {
        upv_ReportNonFatal(UPV_ERR_TO_GSM_UNKNOWN);
        septets[n++] = kSpace;
      } else if (n + 2 <= cap) {
        septets[n++] = kEscape;
        septets[n++] = code;
      } else {
        upv_ReportNonFatal(UPV_ERR_TO_GSM_NO_ROOM);
        septets[n++] = kSpace;
      }
    }
  }
  if (!packed) {
    for (u32 i = 0; i < max_gsm; ++i) gsm[i] = i < n ? septets[i] : 0xFF;
    return static_cast<u16>(n);
  }
  const u32 octets = (n * 7 + 7) / 8;
  for (u32 i = 0; i < octets; ++i) gsm[i] = 0;
  for (u32 i = 0; i < n; ++i) {
    const u32 bit = 7 * i;
    gsm[bit / 8] = static_cast<u8>(gsm[bit / 8] | (septets[i] << (bit % 8)));
    if (bit % 8 > 1) gsm[bit / 8 + 1] = static_cast<u8>(gsm[bit / 8 + 1] | (septets[i] >> (8 - bit % 8)));
  }
  return static_cast<u16>(octets);
}

u16 upv0_14GsmToAsciiFormat(const u8* gsm, u16 length, u8* out, u16 max_out) {
  return upv0_12AllGsmFormatsToPCCFormat(gsm, length, out, max_out, UPV_CODING_UNPACKED);
}
u16 upv0_16Coding7BitsToAscii(const u8* gsm, u16 length, u8* out, u16 max_out) {
  return upv0_12AllGsmFormatsToPCCFormat(gsm, length, out, max_out, UPV_CODING_PACKED);
}
u16 upv0_15AsciiToGsmFormat(const u8* pcc, u8* gsm, u16 max_gsm) {
  return upv0_13PCCFormattoAllGsmFormats(pcc, gsm, max_gsm, UPV_CODING_UNPACKED);
}
u16 upv0_17CodingAsciiTo7Bits(const u8* pcc, u8* gsm, u16 max_gsm) {
  return upv0_13PCCFormattoAllGsmFormats(pcc, gsm, max_gsm, UPV_CODING_PACKED);
}
