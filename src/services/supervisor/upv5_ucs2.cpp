// UCS-2 record strings (see supervisor/upv_ucs2.h).
#include "supervisor/upv_ucs2.h"

#include "upv_internal.h"

namespace {

constexpr u32 UPV_ERR_UCS2_TO_80 = 0x66050200;
constexpr u32 UPV_ERR_UCS2_TO_APPI = 0x66050300;
constexpr u32 UPV_ERR_UCS2_FROM_APPI = 0x66050400;
constexpr u32 UPV_ERR_UCS2_LENGTH = 0x66050500;
constexpr u32 UPV_ERR_UCS2_WITH_LENGTH = 0x66050600;

struct t_upv_SpecifChar {
  u8 v_Gsm;
  u8 v_High;
  u8 v_Low;
};
// GSM default-alphabet codes whose UCS-2 value is not the code itself; the escape gives
// a space.
constexpr t_upv_SpecifChar ar_upv_SpecifCharUcs2[] = {
    {0x00, 0x00, 0x40}, {0x01, 0x00, 0xA3}, {0x02, 0x00, 0x24}, {0x03, 0x00, 0xA5}, {0x04, 0x00, 0xE8},
    {0x05, 0x00, 0xE9}, {0x06, 0x00, 0xF9}, {0x07, 0x00, 0xEC}, {0x08, 0x00, 0xF2}, {0x09, 0x00, 0xC7},
    {0x0B, 0x00, 0xD8}, {0x0C, 0x00, 0xF8}, {0x0E, 0x00, 0xC5}, {0x0F, 0x00, 0xE5}, {0x10, 0x03, 0x94},
    {0x11, 0x00, 0x5F}, {0x12, 0x03, 0xA6}, {0x13, 0x03, 0x93}, {0x14, 0x03, 0x9B}, {0x15, 0x03, 0xA9},
    {0x16, 0x03, 0xA0}, {0x17, 0x03, 0xA8}, {0x18, 0x03, 0xA3}, {0x19, 0x03, 0x98}, {0x1A, 0x03, 0x9E},
    {0x1B, 0x00, 0x20}, {0x1C, 0x00, 0xC6}, {0x1D, 0x00, 0xE6}, {0x1E, 0x00, 0xDF}, {0x1F, 0x00, 0xC9},
    {0x24, 0x00, 0xA4}, {0x40, 0x00, 0xA1}, {0x5B, 0x00, 0xC4}, {0x5C, 0x00, 0xD6}, {0x5D, 0x00, 0xD1},
    {0x5E, 0x00, 0xDC}, {0x5F, 0x00, 0xA7}, {0x60, 0x00, 0xBF}, {0x7B, 0x00, 0xE4}, {0x7C, 0x00, 0xF6},
    {0x7D, 0x00, 0xF1}, {0x7E, 0x00, 0xFC}, {0x7F, 0x00, 0xE0}, {0xFF, 0x00, 0x00},
};

struct t_upv_PccUcs2 {
  u8 v_Pcc;
  u16 v_Ucs2;
};
// The platform characters above 0x7F (and the extension's page break).
constexpr t_upv_PccUcs2 a_upv_PccToUcs2Table[] = {
    {0x80, 0x0040}, {0x20, 0x000A}, {0x94, 0x005E}, {0xA8, 0x007B}, {0xA9, 0x007D}, {0xAF, 0x005C},
    {0xBC, 0x005B}, {0xBD, 0x007E}, {0xBE, 0x005D}, {0xC0, 0x007C}, {0xE5, 0x20AC}, {0xFF, 0x0000},
};

void fill(u8* out, u16 size) {
  for (u16 i = 0; i < size; ++i) out[i] = 0xFF;
}

// 0x81 and 0x82 to 0x80: count at rec[1], the base and characters after `header` bytes.
void packed_to_80(u8* out, const u8* rec, u16 out_size, u16 in_size, u16 base, u16 header) {
  fill(out, out_size);
  if (out_size == 0) return;
  out[0] = UPV_UCS2_80;
  const u16 count = rec[1];
  u16 o = 1;
  for (u16 i = 0; i < count && o + 2 <= out_size && header + i < in_size; ++i) {
    const u8 b = rec[header + i];
    if ((b & 0x80) != 0) {
      const u16 c = static_cast<u16>(base + (b & 0x7F));
      out[o] = static_cast<u8>(c >> 8);
      out[o + 1] = static_cast<u8>(c);
    } else {
      upv5_10GsmRecChrToUcs2RecChr(b, out + o);
    }
    o = static_cast<u16>(o + 2);
  }
}

// Characters of a 0x80 string's `bytes` character bytes before 0xFFFF or 0x0000.
u16 count_80(const u8* chars, u16 bytes) {
  u16 n = 0;
  for (u16 i = 0; i + 1 < bytes; i = static_cast<u16>(i + 2)) {
    const u16 c = static_cast<u16>(chars[i] << 8 | chars[i + 1]);
    if (c == 0xFFFF || c == 0x0000) break;
    ++n;
  }
  return n;
}

}  // namespace

void upv5_10GsmRecChrToUcs2RecChr(u8 gsm, u8* out) {
  for (const t_upv_SpecifChar* r = ar_upv_SpecifCharUcs2; r->v_Gsm != 0xFF; ++r) {
    if (r->v_Gsm == gsm) {
      out[0] = r->v_High;
      out[1] = r->v_Low;
      return;
    }
  }
  out[0] = 0;
  out[1] = gsm;
}

void upv5_14GsmAppiChrToUcs2RecChr(u8 c, u8* out) {
  if (c <= 0x7F) {
    upv5_10GsmRecChrToUcs2RecChr(c, out);
    return;
  }
  for (const t_upv_PccUcs2* r = a_upv_PccToUcs2Table; r->v_Pcc != 0xFF; ++r) {
    if (r->v_Pcc == c) {
      out[0] = static_cast<u8>(r->v_Ucs2 >> 8);
      out[1] = static_cast<u8>(r->v_Ucs2);
      return;
    }
  }
  out[0] = 0;
  out[1] = c;
}

void upv5_0Type81ToType80(u8* out, const u8* rec, u16 out_size) {
  packed_to_80(out, rec, out_size, 0xFFFF, static_cast<u16>(rec[2] << 7), 3);
}

void upv5_1Type82ToType80(u8* out, const u8* rec, u16 out_size) {
  packed_to_80(out, rec, out_size, 0xFFFF, static_cast<u16>(rec[2] << 8 | rec[3]), 4);
}

u16 upv5_2AllUcs2RecStrToUcs2RecStrType80(u8* out, const u8* rec, u16 out_size, u16 in_size) {
  if (out_size == 0 || in_size == 0) return 0;
  switch (rec[0]) {
    case UPV_UCS2_80: {
      fill(out, out_size);
      u16 n = out_size < in_size ? out_size : in_size;
      if ((n & 1) == 0) --n;  // the coding byte and whole characters
      for (u16 i = 0; i < n; ++i) out[i] = rec[i];
      return count_80(out + 1, static_cast<u16>(n - 1));
    }
    case UPV_UCS2_81:
      if (in_size < 3) return 0;
      packed_to_80(out, rec, out_size, in_size, static_cast<u16>(rec[2] << 7), 3);
      break;
    case UPV_UCS2_82:
      if (in_size < 4) return 0;
      packed_to_80(out, rec, out_size, in_size, static_cast<u16>(rec[2] << 8 | rec[3]), 4);
      break;
    default: upv_ReportFatal(UPV_ERR_UCS2_TO_80); return 0;
  }
  return count_80(out + 1, static_cast<u16>(out_size - 1));
}

u16 upv5_5GetLengthUcs2RecStrInChar(const u8* rec, u16 size) {
  if (size == 0) return 0;
  switch (rec[0]) {
    case UPV_UCS2_80: return count_80(rec + 1, static_cast<u16>(size - 1));
    case UPV_UCS2_81:
    case UPV_UCS2_82: return size > 1 ? rec[1] : 0;
    default: upv_ReportFatal(UPV_ERR_UCS2_LENGTH); return 0;
  }
}

void upv5_3Ucs2RecStrToUcs2AppiStr(u8* appi, const u8* rec, u16 rec_len, u16 appi_max, u8 coding) {
  fill(appi, appi_max);
  if (appi_max < 2) return;
  switch (coding) {
    case UPV_UCS2_80: {
      u16 n = rec_len >= 2 ? static_cast<u16>(rec_len - 2) : 0;
      if (n > appi_max - 2) n = static_cast<u16>(appi_max - 2);
      n = static_cast<u16>(n & ~1u);
      for (u16 i = 0; i < n; ++i) appi[2 + i] = rec[1 + i];
      appi[0] = UPV_UCS2_80;
      appi[1] = static_cast<u8>(count_80(appi + 2, n));
      return;
    }
    case UPV_UCS2_81:
    case UPV_UCS2_82: {
      const u16 room = static_cast<u16>(appi_max - 1);
      const u16 have = rec_len >= 1 ? static_cast<u16>(rec_len - 1) : 0;
      const u16 n = have < room ? have : room;
      appi[0] = coding;
      for (u16 i = 0; i < n; ++i) appi[1 + i] = rec[1 + i];
      const u16 header = coding == UPV_UCS2_81 ? 2 : 3;
      if (have > room && appi_max > header) {
        const u16 limit = static_cast<u16>(appi_max - header);
        if (appi[1] > limit) appi[1] = static_cast<u8>(limit);
      }
      return;
    }
    default: upv_ReportFatal(UPV_ERR_UCS2_TO_APPI); return;
  }
}

u16 upv5_4AppiToUcs2WithoutTypeByte(u8* out, const u8* appi, u16 out_len, u16 appi_max) {
  fill(out, out_len);
  if (appi_max < 2) return 0;
  u16 n = 0;
  switch (appi[0]) {
    case UPV_UCS2_80:
      n = static_cast<u16>(appi[1] * 2);
      if (n > appi_max - 2) n = static_cast<u16>(appi_max - 2);
      if (n > out_len) n = out_len;
      n = static_cast<u16>(n & ~1u);
      for (u16 i = 0; i < n; ++i) out[i] = appi[2 + i];
      return n;
    case UPV_UCS2_81:
    case UPV_UCS2_82: {
      n = static_cast<u16>(appi[1] + (appi[0] == UPV_UCS2_81 ? 2 : 3));
      if (n > appi_max - 1) n = static_cast<u16>(appi_max - 1);
      if (n > out_len) n = out_len;
      for (u16 i = 0; i < n; ++i) out[i] = appi[1 + i];
      return n;
    }
    default: upv_ReportFatal(UPV_ERR_UCS2_FROM_APPI); return 0;
  }
}

void upv5_6Ucs2AppiStrToUcs2RecStrType80WithLength(u8* out, const u8* appi, u16 out_len, u16 appi_max) {
  fill(out, out_len);
  if (out_len == 0 || appi_max < 2) return;
  u8 converted[256];
  const u8* form = appi;
  u16 form_max = appi_max;
  switch (appi[0]) {
    case UPV_UCS2_80: break;
    case UPV_UCS2_81:
    case UPV_UCS2_82: {
      const u16 size = appi_max < sizeof converted ? appi_max : static_cast<u16>(sizeof converted);
      const u16 count = upv5_2AllUcs2RecStrToUcs2RecStrType80(converted + 1, appi, static_cast<u16>(size - 1), appi_max);
      // converted[1..] holds {0x80, characters}: the count replaces the coding byte.
      converted[1] = static_cast<u8>(count);
      form = converted;
      form_max = size;
      u16 n = static_cast<u16>(count * 2 + 1);
      if (n > form_max - 1) n = static_cast<u16>(form_max - 1);
      if (n > out_len) n = out_len;
      if ((n & 1) == 0) --n;
      for (u16 i = 0; i < n; ++i) out[i] = form[1 + i];
      return;
    }
    default: upv_ReportFatal(UPV_ERR_UCS2_WITH_LENGTH); return;
  }
  u16 n = static_cast<u16>(form[1] * 2 + 1);
  if (n > form_max - 1) n = static_cast<u16>(form_max - 1);
  if (n > out_len) n = out_len;
  if ((n & 1) == 0) --n;
  for (u16 i = 0; i < n; ++i) out[i] = form[1 + i];
}
