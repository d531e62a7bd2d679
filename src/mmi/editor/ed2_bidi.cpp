// Bidirectional reordering of one line: classes, weak and neutral resolution, levels,
// reversal. The classes cover the scripts the fonts carry (Latin, Greek, Cyrillic, Arabic
// with its presentation forms, Hebrew); anything else is a neutral.
#include "mmi_editor/ed_bidi.h"

#include "ed_internal.h"

namespace {

enum Cls : u8 { L, R, AL, EN, AN, ES, ET, CS, NSM, WS, ON, B };
constexpr int kMax = 2004;

// The characters of the Hebrew and Arabic blocks that are not letters of their script
// (marks, digits, separators, signs); the rest are R (Hebrew) or AL (Arabic).
struct Span {
  u16 lo, hi;
  Cls cls;
};
constexpr Span kHebrewArabic[] = {
    {0x0591, 0x05BD, NSM}, {0x05BF, 0x05BF, NSM}, {0x05C1, 0x05C2, NSM}, {0x05C4, 0x05C5, NSM},
    {0x05C7, 0x05C7, NSM}, {0x0600, 0x0605, AN},  {0x0606, 0x0607, ON},  {0x0609, 0x060A, ET},
    {0x060C, 0x060C, CS},  {0x060E, 0x060F, ON},  {0x0610, 0x061A, NSM}, {0x064B, 0x065F, NSM},
    {0x0660, 0x0669, AN},  {0x066A, 0x066A, ET},  {0x066B, 0x066C, AN},  {0x0670, 0x0670, NSM},
    {0x06D6, 0x06DC, NSM}, {0x06DD, 0x06DD, AN},  {0x06DE, 0x06DE, ON},  {0x06DF, 0x06E4, NSM},
    {0x06E7, 0x06E8, NSM}, {0x06E9, 0x06E9, ON},  {0x06EA, 0x06ED, NSM}, {0x06F0, 0x06F9, EN},
};

Cls class_of(u16 c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return L;
  if (c >= '0' && c <= '9') return EN;
  if (c == '+' || c == '-') return ES;
  if (c == '#' || c == '$' || c == '%' || c == 0xA2 || c == 0xA3 || c == 0xA4 || c == 0xA5 || c == 0xB0 ||
      c == 0x20AC)
    return ET;
  if (c == ',' || c == '.' || c == ':' || c == '/' || c == 0xA0) return CS;
  if (c == ' ' || c == '\t' || c == 0x0C) return WS;
  if (c == '\n' || c == '\r') return B;
  if (c >= 0x0590 && c <= 0x06FF) {
    for (const Span& r : kHebrewArabic)
      if (c >= r.lo && c <= r.hi) return r.cls;
    return c < 0x0600 ? R : AL;
  }
  if ((c >= 0x0700 && c <= 0x07BF) || (c >= 0xFB50 && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFE)) return AL;
  if (c < 0x80) return ON;
  if ((c >= 0xC0 && c <= 0x24F && c != 0xD7 && c != 0xF7) || (c >= 0x370 && c <= 0x52F) || (c >= 0x1E00 && c <= 0x1FFF))
    return L;
  return ON;
}

bool strong_rtl(Cls c) { return c == R || c == AL; }

u16 mirror(u16 c) {
  switch (c) {
    case '(': return ')';
    case ')': return '(';
    case '[': return ']';
    case ']': return '[';
    case '{': return '}';
    case '}': return '{';
    case '<': return '>';
    case '>': return '<';
    case 0xAB: return 0xBB;
    case 0xBB: return 0xAB;
    default: return c;
  }
}

}  // namespace

int GetBidiBaseLevel(const u16* text, int count, int) {
  if (text == nullptr) return 2;
  for (int i = 0; i < count && text[i] != 0; ++i) {
    const Cls c = class_of(text[i]);
    if (c == L) return 0;
    if (strong_rtl(c)) return 1;
  }
  return 2;
}

int getBidiString(const u16* in, u16* out, int count, int base, int mode) {
  if (in == nullptr || out == nullptr || count <= 0) return 0;
  if (count > kMax) count = kMax;
  int level = base;
  if (level != BIDI_LTR && level != BIDI_RTL) level = GetBidiBaseLevel(in, count, 0) == 1 ? 1 : 0;
  Cls cls[kMax];
  for (int i = 0; i < count; ++i) cls[i] = class_of(in[i]);
  const Cls sos = level ? R : L;
  // W1: a mark takes the class of what it follows.
  for (int i = 0; i < count; ++i)
    if (cls[i] == NSM) cls[i] = i == 0 ? sos : cls[i - 1];
  // W2: a European digit after Arabic letters is an Arabic number; W3: AL is R.
  Cls last = sos;
  for (int i = 0; i < count; ++i) {
    if (cls[i] == L || cls[i] == R || cls[i] == AL) last = cls[i];
    else if (cls[i] == EN && last == AL) cls[i] = AN;
  }
  for (int i = 0; i < count; ++i)
    if (cls[i] == AL) cls[i] = R;
  // W4: one separator between two numbers of a kind joins them.
  for (int i = 1; i + 1 < count; ++i) {
    if (cls[i] == ES && cls[i - 1] == EN && cls[i + 1] == EN) cls[i] = EN;
    else if (cls[i] == CS && cls[i - 1] == cls[i + 1] && (cls[i - 1] == EN || cls[i - 1] == AN)) cls[i] = cls[i - 1];
  }
  // W5: terminators next to European numbers join them.
  for (int i = 0; i < count; ++i) {
    if (cls[i] != ET) continue;
    int j = i;
    while (j < count && cls[j] == ET) ++j;
    const bool en = (i > 0 && cls[i - 1] == EN) || (j < count && cls[j] == EN);
    for (int k = i; k < j; ++k) cls[k] = en ? EN : ON;
    i = j - 1;
  }
  // W6: remaining separators and terminators are neutrals.
  for (int i = 0; i < count; ++i)
    if (cls[i] == ES || cls[i] == ET || cls[i] == CS) cls[i] = ON;
  // W7: European numbers after Latin are Latin.
  last = sos;
  for (int i = 0; i < count; ++i) {
    if (cls[i] == L || cls[i] == R) last = cls[i];
    else if (cls[i] == EN && last == L) cls[i] = L;
  }
  // N1, N2: a run of neutrals between the same direction takes it, else the paragraph's.
  for (int i = 0; i < count; ++i) {
    if (cls[i] != ON && cls[i] != WS && cls[i] != B) continue;
    int j = i;
    while (j < count && (cls[j] == ON || cls[j] == WS || cls[j] == B)) ++j;
    auto dir = [](Cls c) { return c == L ? L : R; };   // numbers count as right to left
    const Cls before = i == 0 ? sos : dir(cls[i - 1]);
    const Cls after = j == count ? sos : dir(cls[j]);
    const Cls take = before == after ? before : sos;
    for (int k = i; k < j; ++k) cls[k] = take;
    i = j - 1;
  }
  // I1, I2: levels.
  u8 lev[kMax];
  for (int i = 0; i < count; ++i) {
    if (level == 0) lev[i] = cls[i] == R ? 1 : (cls[i] == AN || cls[i] == EN) ? 2 : 0;
    else lev[i] = cls[i] == L || cls[i] == EN || cls[i] == AN ? 2 : 1;
  }
  // L1: whitespace at the end of the line goes back to the paragraph level.
  for (int i = count - 1; i >= 0 && class_of(in[i]) == WS; --i) lev[i] = u8(level);
  // L2: from the highest level down, reverse every run at that level or above.
  u16 order[kMax];
  for (int i = 0; i < count; ++i) order[i] = u16(i);
  u8 top = 0;
  for (int i = 0; i < count; ++i)
    if (lev[i] > top) top = lev[i];
  for (int l = top; l >= 1; --l) {
    for (int i = 0; i < count; ++i) {
      if (lev[order[i]] < l) continue;
      int j = i;
      while (j < count && lev[order[j]] >= l) ++j;
      for (int a = i, b = j - 1; a < b; ++a, --b) {
        const u16 t = order[a];
        order[a] = order[b];
        order[b] = t;
      }
      i = j;
    }
  }
  for (int i = 0; i < count; ++i) {
    const int k = order[i];
    out[i] = mode == 1 ? u16(k + 1) : (lev[k] & 1) ? mirror(in[k]) : in[k];
  }
  return level;
}

int GetBidiBaseLevelUTF8(const char* text, int length, int flag) {
  (void)flag;
  if (text == nullptr) return BIDI_AUTO;
  const auto* s = reinterpret_cast<const u8*>(text);
  u16 buf[64];
  int at = 0;
  // A piece of whole characters at a time, so that a long text needs no buffer of its size.
  while (at < length && s[at] != 0) {
    int n = 0;
    while (n < 64 && at < length && s[at] != 0) at += ed3_DecodeUtf8(s + at, length - at, &buf[n++]);
    const int level = GetBidiBaseLevel(buf, n, 0);
    if (level != BIDI_AUTO) return level;
  }
  return BIDI_AUTO;
}

u8 GetBidiCharType(u16 c) {
  switch (class_of(c)) {
    case L: return BIDI_CT_L;
    case R: return BIDI_CT_R;
    case AL: return BIDI_CT_AL;
    case EN: return BIDI_CT_EN;
    case AN: return BIDI_CT_AN;
    case ES: return BIDI_CT_ES;
    case ET: return BIDI_CT_ET;
    case CS: return BIDI_CT_CS;
    case NSM: return BIDI_CT_NSM;
    case WS: return BIDI_CT_WS;
    case B: return BIDI_CT_B;
    default: return BIDI_CT_ON;
  }
}
