// String utilities: 16-bit strings, ASCII and byte-pair UCS-2, UTF-8 and the one-byte GSM
// form, the GSM 7-bit tests.
//
// The GSM tables are the editor's; the UTF-8 here is the lax decoding the widgets have
// always used (a byte that cannot start a character reads as a space).
#include <cstdio>
#include <cstring>

#include "apps_settings/arabic.h"
#include "init/defense.h"
#include "kernel/rtk.h"
#include "mmi_core/lk.h"
#include "mmi_core/lk_rout.h"
#include "mmi_core/lk_text.h"
#include "mmi_draw/kre_font.h"
#include "mmi_draw/lk_str.h"
#include "mmi_editor/ed_charset.h"
#include "trace/trace.h"

char gv_UTF8String[1801];

namespace {

// The task holding gv_UTF8String, 0xFF when free. A second task that converts while the
// buffer is held works in a buffer on its own stack instead.
u8 s_Utf8StringOwner = 0xFF;

struct WorkBuffer {
  char own[sizeof gv_UTF8String];
  char* buf;
  bool shared;
  WorkBuffer() : own{}, buf(nullptr), shared(false) {
    if (s_Utf8StringOwner == 0xFF) {
      s_Utf8StringOwner = RtkCurrentTask();
      shared = true;
      buf = gv_UTF8String;
    } else {
      buf = own;
    }
  }
  ~WorkBuffer() {
    if (shared) s_Utf8StringOwner = 0xFF;
  }
  WorkBuffer(const WorkBuffer&) = delete;
  WorkBuffer& operator=(const WorkBuffer&) = delete;
};

// Bytes of the UTF-8 encoding of c.
int utf8_len(u16 c) { return c < 0x80 ? 1 : c < 0x800 ? 2 : 3; }

// Encodes the big-endian pairs of in[0..n) into out, stopping before a character that
// would pass `room` bytes; returns the bytes written and whether everything went in.
int encode_pairs(const u8* in, int n, u8* out, int room, bool* complete) {
  int o = 0;
  *complete = true;
  for (int i = 0; i + 1 < n; i += 2) {
    const u16 c = u16((in[i] << 8) | in[i + 1]);
    const int len = utf8_len(c);
    if (o + len > room) {
      *complete = false;
      break;
    }
    if (len == 1) {
      out[o] = u8(c);
    } else if (len == 2) {
      out[o] = u8(0xC0 | (c >> 6));
      out[o + 1] = u8(0x80 | (c & 0x3F));
    } else {
      out[o] = u8(0xE0 | (c >> 12));
      out[o + 1] = u8(0x80 | ((c >> 6) & 0x3F));
      out[o + 2] = u8(0x80 | (c & 0x3F));
    }
    o += len;
  }
  return o;
}

bool gsm_sendable(const u16* p, bool no_symbols) {
  if (p == nullptr) return true;
  for (; *p != 0; ++p) {
    if (*p >= 0x100 || ui_UnicodeToGsmTab[*p] >= UI_GSM_NONE) return false;
    if (no_symbols && *p >= 0xA1 && *p <= 0xBF) return false;
  }
  return true;
}

}  // namespace

void lk_InitStringData() { s_Utf8StringOwner = 0xFF; }

// ---- 16-bit strings ------------------------------------------------------------------------

int ustrlen(const ucs* a) { return a == nullptr ? 0 : GetU16StrLength(a); }

int GetU16StrLength(const u16* s) {
  int n = 0;
  while (s[n] != 0) ++n;
  return n;
}

int strlen16(const char* s) {
  const auto* p = reinterpret_cast<const u8*>(s);
  int n = 0;
  while (!(p[n] == 0 && p[n + 1] == 0) && !(p[n] == 0xFF && p[n + 1] == 0xFF)) n += 2;
  return n;
}

ucs* ustrcpy(ucs* dst, const ucs* src) {
  int i = 0;
  for (; src[i] != 0; ++i) dst[i] = src[i];
  dst[i] = 0;
  return dst;
}

ucs* ustrcat(ucs* a, const ucs* b) {
  ustrcpy(a + GetU16StrLength(a), b);
  return a;
}

ucs* ustrncpy(ucs* dst, const ucs* src, int n) {
  int i = 0;
  for (; i < n && src[i] != 0; ++i) dst[i] = src[i];
  dst[i] = 0;
  return dst;
}

int ustrncmp(const ucs* s1, const ucs* s2, int n) {
  for (int i = 0; i < n; ++i) {
    if (s1[i] == 0 && s2[i] == 0) return 0;
    if (s1[i] == 0) return -1;
    if (s2[i] == 0) return 1;
    if (s1[i] != s2[i]) return s1[i] < s2[i] ? -1 : 1;
  }
  return 0;
}

const char* GetString(u16, u16 v_Index) { return lk_get_text(v_Index); }

// ---- ASCII and byte-pair UCS-2 -------------------------------------------------------------

void ConvAsc2Ucs(const char* in, char* out, u16 v_MaxLength) {
  for (u16 i = 0; i < v_MaxLength; ++i) {
    const u8 b = u8(in[i]);
    if (b == 0x00 || b == 0xFF) break;
    out[2 * i] = char(b);
    out[2 * i + 1] = 0;
  }
}

void ConvUcs2Asc(const char* in, char* out, u16 v_MaxLength) {
  const auto* p = reinterpret_cast<const u8*>(in);
  for (u32 i = 0; i + 1 < v_MaxLength; i += 2) {
    if ((p[i] == 0 && p[i + 1] == 0) || (p[i] == 0xFF && p[i + 1] == 0xFF)) break;
    *out++ = char(p[i]);
  }
}

void ConvUcs2AscQP2(const u16* in, char* out, u16 v_MaxLength) {
  for (u16 i = 0; i < v_MaxLength; ++i) {
    if (in[i] == 0x0000 || in[i] == 0xFFFF) break;
    out[i] = char(in[i] & 0xFF);
  }
}

// ---- UTF-8 ------------------------------------------------------------------------------------

int UTF8DecodeOneChar(const char* in, u16* out) {
  const auto* s = reinterpret_cast<const u8*>(in);
  if (s[0] < 0x80) {
    *out = s[0];
    return 1;
  }
  // A lead whose continuation is the terminator is cut: it reads as a space rather than
  // running past the end of the text.
  if ((s[0] & 0xE0) == 0xC0 && s[1] != 0) {
    *out = u16(((s[0] & 0x1F) << 6) | (s[1] & 0x3F));
    return 2;
  }
  if ((s[0] & 0xF0) == 0xE0 && s[1] != 0 && s[2] != 0) {
    *out = u16(((s[0] & 0x0F) << 12) | ((s[1] & 0x3F) << 6) | (s[2] & 0x3F));
    return 3;
  }
  *out = 0x20;
  return 1;
}

int UTF8Decode(const char* in, u16* out, int v_Length) {
  if (in == nullptr || out == nullptr || v_Length <= 0) return 0;
  int i = 0, n = 0;
  while (i < v_Length && n < LK_UTF8_DECODE_MAX) {
    // The last character may not reach beyond the given length.
    u16 c = 0;
    const int used = UTF8DecodeOneChar(in + i, &c);
    if (i + used > v_Length) {
      out[n++] = 0x20;
      i += 1;
      continue;
    }
    out[n++] = c;
    i += used;
  }
  out[n] = 0;
  return n;
}

void UTF8Encode(char* buf, int v_Length) {
  if (buf == nullptr || v_Length <= 0) return;
  if (v_Length == 1) {
    const u8 b = u8(buf[0]);
    if (b < 0x80) {
      buf[1] = 0;
    } else {
      buf[0] = char(0xC0 | (b >> 6));
      buf[1] = char(0x80 | (b & 0x3F));
      buf[2] = 0;
    }
    return;
  }
  const u32 room = u32(3 * v_Length + 1);
  auto* tmp = static_cast<u8*>(RtkGetMemoryNoTrap(room));
  if (tmp == nullptr) {
    din3_0GeneralDefense(DIN_NON_FATAL, LK_STR_ERR_UTF8_ENCODE, 0, 0);
    buf[0] = 0;
    return;
  }
  bool complete = true;
  const int n = encode_pairs(reinterpret_cast<const u8*>(buf), v_Length, tmp, int(room) - 1, &complete);
  std::memcpy(buf, tmp, size_t(n));
  buf[n] = 0;
  RtkReleaseMemory(tmp);
}

int ConvUCS2UTF8(char* buf, int v_Length) {
  if (buf == nullptr) return 0;
  if (v_Length < 0) v_Length = 0;
  u8 local[LK_UCS2_UTF8_MAX + 1];
  bool complete = true;
  const int n = encode_pairs(reinterpret_cast<const u8*>(buf), v_Length, local, LK_UCS2_UTF8_MAX, &complete);
  if (!complete) din3_0GeneralDefense(DIN_NON_FATAL, LK_STR_ERR_UCS2_UTF8, 0, 0);
  std::memcpy(buf, local, size_t(n));
  buf[n] = 0;
  return n;
}

// ---- GSM --------------------------------------------------------------------------------------

void LcdToGsm(char* text, int v_Length) {
  if (text == nullptr || v_Length <= 0) return;
  if (v_Length > LK_LCD_TO_GSM_MAX) {
    din3_0GeneralDefense(DIN_NON_FATAL, LK_STR_ERR_LCD_TO_GSM, 0, 0);
    v_Length = LK_LCD_TO_GSM_MAX;
  }
  WorkBuffer w;
  for (int i = 0; i < v_Length; ++i) {
    const u8 b = u8(text[i]);
    w.buf[i] = char(b == '@' ? 0x80 : ui_UnicodeToGsmTab[b]);
  }
  std::memcpy(text, w.buf, size_t(v_Length));
  text[v_Length] = 0;
}

void lk_GsmToUTF8(char* text, int v_Length) {
  if (text == nullptr || v_Length <= 0) return;
  WorkBuffer w;
  if (v_Length > LK_GSM_TO_UTF8_MAX) {
    // Formerly a fatal error; a long message is now shown cut.
    std::snprintf(w.buf, sizeof gv_UTF8String, "v_Length:%d", v_Length);
    din3_0GeneralDefense(DIN_NON_FATAL, LK_STR_ERR_GSM_TO_UTF8, 0, 0);
    v_Length = LK_GSM_TO_UTF8_MAX;
  }
  for (int i = 0; i < v_Length; ++i) {
    const u8 b = u8(text[i]);
    u16 c = 0;
    if (b <= 0x80) c = ui_GsmToUnicodeTab[b & 0x7F];
    else c = ui_EXT_GsmToUnicodeTab[b - 0x80] != 0 ? ui_EXT_GsmToUnicodeTab[b - 0x80] : b;
    w.buf[2 * i] = char(c >> 8);
    w.buf[2 * i + 1] = char(c);
  }
  bool complete = true;
  u8 out[sizeof gv_UTF8String];
  const int n = encode_pairs(reinterpret_cast<const u8*>(w.buf), 2 * v_Length, out, int(sizeof out) - 1, &complete);
  std::memcpy(text, out, size_t(n));
  text[n] = 0;
}

bool ChkAllASCII(const u16* text) { return gsm_sendable(text, false); }

bool ChkSymUnicode(const u16* text) { return gsm_sendable(text, true); }

// ---- abbreviation -------------------------------------------------------------------------------
//
// The text is shaped (and its digits turned) as it will be drawn, cut where the metrics say
// the mark still fits, turned back into basic letters and encoded again; while the result
// measures wider than the box, one more character before the mark goes.

namespace {

constexpr ucs kMark[] = {'.', '.', '.', 0};
constexpr int kAbbrWork = 2004;     // characters of StringAbbreviation's work buffer
constexpr int kByteWork = 720;      // characters of StringAbbreviationByByte's

// Basic letters and ASCII digits again, encoded into the caller's buffer (cleared first
// over its old length): the bytes written.
int encode_back(ucs* work, int n, char* text, int old_bytes) {
  const int basic = ConvertGlyphFormToBasic(work, n, ARABIC_DIGITS);
  work[basic] = 0;
  std::memset(text, 0, size_t(old_bytes));
  // Never more than the text had: whole characters only.
  int bytes = 0;
  for (int i = 0; i < basic; ++i) {
    const int len = UCS2toUTF8(work + i, 1, nullptr);
    if (bytes + len > old_bytes) break;
    bytes += UCS2toUTF8(work + i, 1, text + bytes);
  }
  text[bytes] = 0;
  return bytes;
}

// Decodes and shapes the text into work (room for kAbbrWork + a ligature's growth): the
// shaped length.
int decode_shaped(const char* text, ucs* work, int room) {
  int n = 0;
  for (int i = 0; text[i] != 0 && n < room;) {
    ucs c = 0;
    i += UTF8DecodeOneChar(text + i, &c);
    work[n++] = c;
  }
  work[n] = 0;
  n = ConvertToGlyphForm(work, n, 0);
  ChangeDigitToArabicNumberU16(work);
  return n;
}

// Drops the last character before the trailing mark (a mark alone loses a full stop): the
// new length. Keeps "..." at the end.
int drop_before_mark(ucs* work, int n) {
  if (n > 3) {
    work[n - 4] = '.';
    work[n - 1] = 0;
    return n - 1;
  }
  if (n > 0) work[n - 1] = 0;
  return n > 0 ? n - 1 : 0;
}

}  // namespace

void StringAbbreviationByByte(char* text, u16 FontId, u16 Byte, u16) {
  if (text == nullptr || text[0] == 0) return;
  u16 size = 0, style = 0, height = 0;
  GetFontInfo(FontId, &size, &style, &height);
  const int old_bytes = int(std::strlen(text));
  if (old_bytes <= Byte) return;
  ucs work[kByteWork + 2 * sizeof kMark];
  const int keep = Byte > 3 ? Byte - 3 : 0;
  // The first keep bytes, never a character cut in two.
  int n = 0;
  for (int i = 0; i < keep && text[i] != 0 && n < kByteWork;) {
    ucs c = 0;
    const int used = UTF8DecodeOneChar(text + i, &c);
    if (i + used > keep) break;
    work[n++] = c;
    i += used;
  }
  work[n] = 0;
  n = ConvertToGlyphForm(work, n, 0);
  ChangeDigitToArabicNumberU16(work);
  ustrcpy(work + n, kMark);
  n += 3;
  int bytes = encode_back(work, n, text, old_bytes);
  while (bytes > Byte && n > 0) {
    n = decode_shaped(text, work, kByteWork);
    n = drop_before_mark(work, n);
    bytes = encode_back(work, n, text, bytes);
  }
  tra1_3trace(LK_PROCESS, "[MMS]RESULT v_TotalLen[%d]", bytes);
  text[bytes] = 0;
}

void StringAbbreviation(char* text, u16 v_FontId, u16 v_Width, u16 v_Height) {
  if (text == nullptr || text[0] == 0) return;
  u16 size = 0, style = 0, line_h = 0;
  GetFontInfo(v_FontId, &size, &style, &line_h);
  if (line_h == 0 || v_Height < line_h) return;
  const int lines = v_Height / line_h;
  ucs work[kAbbrWork + 1 + 4];
  const int old_bytes = int(std::strlen(text));
  const int total = decode_shaped(text, work, kAbbrWork);
  int count = 0, filled = 0, line_start = 0;
  bool ended = false;
  while (filled < lines) {
    line_start = count;
    const int fit = kreGetEnableNbCharNew(v_Width, size, u8(style), work + count);
    ++filled;
    // A line feed among what fits ends the line there; on a single line the text stays.
    int lf = -1;
    for (int k = count; k < count + fit; ++k)
      if (work[k] == '\n') {
        lf = k;
        break;
      }
    if (lf >= 0) {
      if (lines == 1) return;
      count = lf + 1;
    } else {
      count += fit;
      if (work[count] == '\n') {
        if (lines == 1) return;
        if (fit != 0) ++count;
      }
    }
    if (count >= total || work[count] == 0) {
      ended = true;
      break;
    }
  }
  if (ended) return;
  const u16 mark_w = kreGetTextWidthNew(size, u8(style), kMark, 0, 0);
  const u16 room = v_Width > mark_w ? u16(v_Width - mark_w) : 0;
  const int fit = kreGetEnableNbCharNew(room, size, u8(style), work + line_start);
  int n = line_start + fit;
  ustrcpy(work + n, kMark);
  n += 3;
  int bytes = encode_back(work, n, text, old_bytes);
  // The last line must fit the box: it loses one character before the mark at a time.
  auto last_line_width = [&]() {
    n = decode_shaped(text, work, kAbbrWork);
    u32 w = 0;
    for (int i = line_start; i < n; ++i) w += GetImageLengthNew(work[i], v_FontId);
    return w;
  };
  while (bytes > 0) {
    if (last_line_width() <= v_Width || n <= line_start) break;
    n = drop_before_mark(work, n);
    bytes = encode_back(work, n, text, bytes);
  }
}

u16 CheckTextAbbreviation(u16 v_Height, u16 v_Width, u16 v_FontId, u16 v_Nb, u16 v_Label, u16 v_LabelAbbr) {
  int prefix = 0;
  if (v_Nb != 0) {
    for (u16 n = v_Nb; n != 0; n = u16(n / 10)) ++prefix;
    ++prefix;   // the separator
  }
  if (v_Label == 0 || v_LabelAbbr == 0) return 0;
  u16 size = 0, style = 0, height = 0;
  GetFontInfo(v_FontId, &size, &style, &height);
  if (height == 0 || v_Height < height) return 0;
  const char* text = lk_get_text(v_Label);
  if (text == nullptr) return 0;
  const int total = int(std::strlen(text)) + prefix;
  const int fit = kreGetEnableNbChar(v_Width, size, u8(style), text);
  if (lk2_GetMMITraceLevel(17) == 1) {
    tra1_3trace(LK_PROCESS, "CheckTextAbbreviation v_PrefixedNB = %d", prefix);
    tra1_3trace(LK_PROCESS, "CheckTextAbbreviation p_TempString = %s", text);
    tra1_3trace(LK_PROCESS, "CheckTextAbbreviation v_TotalLen = %d", total);
    tra1_3trace(LK_PROCESS, "CheckTextAbbreviation v_LineLen = %d", fit);
  }
  return fit < total ? v_LabelAbbr : v_Label;
}
