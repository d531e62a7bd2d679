// Arabic-script shaping and digit transforms.
//
// Shaping writes each letter's isolated, initial, medial or final form from whether its
// neighbours join, fuses lam with a following alef, and is undone letter by letter. It
// runs in place: the output never runs ahead of the input, and the one original character
// that a ligature may overwrite before it is read again is kept aside.
#include "apps_settings/arabic.h"

#include <array>
#include <iterator>

#include "kernel/rtk.h"
#include "mmi_core/lk_text.h"
#include "mmi_editor/ed_bidi.h"

u8 gv_arabic_number_display;

u8 GetCurrentTextLanguage() {
  switch (gv_TextLanguage) {
    case 1: return 2;
    case 2: return 3;
    case 3: return 4;
    case 4: return 5;
    default: return 1;
  }
}

u8 GetTextLanguageZone() {
  const u8 l = GetCurrentTextLanguage();
  return l >= 2 && l <= 4 ? 2 : 1;
}

bool CheckNeedToTranslateNumber2() {
  const u8 l = GetCurrentTextLanguage();
  return l >= 2 && l <= 4 && gv_arabic_number_display != 0;
}

namespace {

// Presentation forms by letter: isolated, initial, medial, final.
struct FormRow {
  u16 letter;
  u16 form[4];
};
constexpr FormRow kForms[] = {
    {0x0621, {0xFE80, 0xFE80, 0xFE80, 0xFE80}}, {0x0622, {0xFE81, 0xFE81, 0xFE82, 0xFE82}},
    {0x0623, {0xFE83, 0xFE83, 0xFE84, 0xFE84}}, {0x0624, {0xFE85, 0xFE85, 0xFE86, 0xFE86}},
    {0x0625, {0xFE87, 0xFE87, 0xFE88, 0xFE88}}, {0x0626, {0xFE89, 0xFE8B, 0xFE8C, 0xFE8A}},
    {0x0627, {0xFE8D, 0xFE8D, 0xFE8E, 0xFE8E}}, {0x0628, {0xFE8F, 0xFE91, 0xFE92, 0xFE90}},
    {0x0629, {0xFE93, 0xFE93, 0xFE94, 0xFE94}}, {0x062A, {0xFE95, 0xFE97, 0xFE98, 0xFE96}},
    {0x062B, {0xFE99, 0xFE9B, 0xFE9C, 0xFE9A}}, {0x062C, {0xFE9D, 0xFE9F, 0xFEA0, 0xFE9E}},
    {0x062D, {0xFEA1, 0xFEA3, 0xFEA4, 0xFEA2}}, {0x062E, {0xFEA5, 0xFEA7, 0xFEA8, 0xFEA6}},
    {0x062F, {0xFEA9, 0xFEA9, 0xFEAA, 0xFEAA}}, {0x0630, {0xFEAB, 0xFEAB, 0xFEAC, 0xFEAC}},
    {0x0631, {0xFEAD, 0xFEAD, 0xFEAE, 0xFEAE}}, {0x0632, {0xFEAF, 0xFEAF, 0xFEB0, 0xFEB0}},
    {0x0633, {0xFEB1, 0xFEB3, 0xFEB4, 0xFEB2}}, {0x0634, {0xFEB5, 0xFEB7, 0xFEB8, 0xFEB6}},
    {0x0635, {0xFEB9, 0xFEBB, 0xFEBC, 0xFEBA}}, {0x0636, {0xFEBD, 0xFEBF, 0xFEC0, 0xFEBE}},
    {0x0637, {0xFEC1, 0xFEC3, 0xFEC4, 0xFEC2}}, {0x0638, {0xFEC5, 0xFEC7, 0xFEC8, 0xFEC6}},
    {0x0639, {0xFEC9, 0xFECB, 0xFECC, 0xFECA}}, {0x063A, {0xFECD, 0xFECF, 0xFED0, 0xFECE}},
    {0x0640, {0x0640, 0x0640, 0x0640, 0x0640}}, {0x0641, {0xFED1, 0xFED3, 0xFED4, 0xFED2}},
    {0x0642, {0xFED5, 0xFED7, 0xFED8, 0xFED6}}, {0x0643, {0xFED9, 0xFEDB, 0xFEDC, 0xFEDA}},
    {0x0644, {0xFEDD, 0xFEDF, 0xFEE0, 0xFEDE}}, {0x0645, {0xFEE1, 0xFEE3, 0xFEE4, 0xFEE2}},
    {0x0646, {0xFEE5, 0xFEE7, 0xFEE8, 0xFEE6}}, {0x0647, {0xFEE9, 0xFEEB, 0xFEEC, 0xFEEA}},
    {0x0648, {0xFEED, 0xFEED, 0xFEEE, 0xFEEE}}, {0x0649, {0xFEEF, 0xFEEF, 0xFEF0, 0xFEF0}},
    {0x064A, {0xFEF1, 0xFEF3, 0xFEF4, 0xFEF2}}, {0x0650, {0xFE7A, 0xFE7A, 0xFE7B, 0xFE7B}},
    {0x0679, {0xFB66, 0xFB68, 0xFB69, 0xFB67}}, {0x067E, {0xFB56, 0xFB58, 0xFB59, 0xFB57}},
    {0x0686, {0xFB7A, 0xFB7C, 0xFB7D, 0xFB7B}}, {0x0688, {0xFB88, 0xFB88, 0xFB89, 0xFB89}},
    {0x0691, {0xFB8C, 0xFB8C, 0xFB8D, 0xFB8D}}, {0x0698, {0xFB8A, 0xFB8A, 0xFB8B, 0xFB8B}},
    {0x06A9, {0xFB8E, 0xFB90, 0xFB91, 0xFB8F}}, {0x06AF, {0xFB92, 0xFB94, 0xFB95, 0xFB93}},
    {0x06BA, {0xFB9E, 0xFB9E, 0xFB9F, 0xFB9F}}, {0x06BE, {0xFBAA, 0xFBAC, 0xFBAD, 0xFBAB}},
    {0x06C0, {0xFBA4, 0xFBA4, 0xFBA5, 0xFBA5}}, {0x06C1, {0xFBA6, 0xFBA8, 0xFBA9, 0xFBA7}},
    {0x06C2, {0xFBA4, 0xFBA4, 0xFBA5, 0xFBA5}}, {0x06C3, {0xFE93, 0xFE93, 0xFE94, 0xFE94}},
    {0x06CC, {0xFBFC, 0xFBFE, 0xFBFF, 0xFBFD}}, {0x06D2, {0xFBAE, 0xFBAE, 0xFBAF, 0xFBAF}},
    {0x06D3, {0xFBB0, 0xFBB0, 0xFBB1, 0xFBB1}},
};
enum Form { ISOLATED, INITIAL, MEDIAL, FINAL };

// One row per letter U+0621..U+06D3 (all zero where the letter has no forms).
constexpr std::array<std::array<u16, 4>, 179> make_trans() {
  std::array<std::array<u16, 4>, 179> t{};
  for (const FormRow& r : kForms)
    for (int f = 0; f < 4; ++f) t[r.letter - 0x0621][size_t(f)] = r.form[f];
  return t;
}
constexpr std::array<std::array<u16, 4>, 179> arrArabicTrans = make_trans();

constexpr u16 arrNonBindingChar[] = {0x0621, 0x0622, 0x0623, 0x0624, 0x0625, 0x0627, 0x062F, 0x0630, 0x0631, 0x0632,
                                     0x0648, 0x0688, 0x0690, 0x0691, 0x0698, 0x06C2, 0x06C3, 0x06D2, 0x06D3};

// The lam-alef ligatures by second letter: isolated and final forms.
struct Ligature {
  u16 alef;
  u16 isolated, final_;
};
constexpr Ligature arrTwoElement44[] = {
    {0x0622, 0xFEF5, 0xFEF6}, {0x0623, 0xFEF7, 0xFEF8}, {0x0625, 0xFEF9, 0xFEFA}, {0x0627, 0xFEFB, 0xFEFC}};

const Ligature* ligature(u16 first, u16 second) {
  if (first != 0x0644) return nullptr;
  for (const Ligature& l : arrTwoElement44)
    if (l.alef == second) return &l;
  return nullptr;
}


}  // namespace

bool isTransformArabic(u16 c) { return (c >= 0x0621 && c <= 0x064A) || c == 0x0650 || (c >= 0x0671 && c <= 0x06D3); }

bool isNonBindingChar(u16 c) {
  for (u16 x : arrNonBindingChar)
    if (x == c) return true;
  return false;
}

bool isGlyphTrans(u16 c) { return c >= 0xFEF5 && c <= 0xFEFC; }

int ConvertToGlyphForm(u16* t, int n, int digits) {
  if (t == nullptr || n <= 0) return 0;
  int out = 0;
  bool lig = false;   // a ligature was the last letter written
  u16 before = 0;     // the original character at i - 1 (the output may have covered it)
  for (int i = 0; i < n; ++i) {
    const u16 c = t[i];
    const bool has_p = i > 0;
    const bool pj = has_p && isTransformArabic(before);
    const bool p_nonbinding = has_p && isNonBindingChar(before);
    const u16 prev_char = has_p ? before : 0;
    before = c;
    if (!isTransformArabic(c)) {
      u16 o = c;
      if (digits == ARABIC_DIGITS && c >= '0' && c <= '9') o = u16(0x0660 + (c - '0'));
      else if (c == 0x06D4) o = '-';
      t[out++] = o;
      continue;
    }
    const bool nj = i + 1 < n && isTransformArabic(t[i + 1]);
    const bool n2j = i + 2 < n && isTransformArabic(t[i + 2]);
    const Ligature* l = nj ? ligature(c, t[i + 1]) : nullptr;
    if (l != nullptr) {
      u16 o = l->isolated;
      if (pj) {
        if (n2j) o = p_nonbinding ? l->isolated : l->final_;
        else o = !p_nonbinding || lig ? l->final_ : l->isolated;
      }
      t[out++] = o;
      before = t[i + 1];
      ++i;
      lig = true;
      continue;
    }
    Form f = ISOLATED;
    if (nj) f = !pj || p_nonbinding ? INITIAL : MEDIAL;
    else if (pj && !p_nonbinding) f = FINAL;
    // A letter beside a hamza stands alone; meem keeps its initial form.
    if (prev_char == 0x0621 || (i + 1 < n && t[i + 1] == 0x0621)) f = c == 0x0645 ? INITIAL : ISOLATED;
    t[out++] = arrArabicTrans[size_t(c - 0x0621)][f];
    lig = false;
  }
  for (int i = out; i < n; ++i) t[i] = 0;
  return out;
}

int ConvertGlyphFormToBasic(u16* t, int n, int digits) {
  if (t == nullptr || n <= 0) return 0;
  int ligatures = 0;
  for (int i = 0; i < n; ++i) ligatures += isGlyphTrans(t[i]) ? 1 : 0;
  // From the end, so that each ligature's second letter lands in room not yet read.
  int out = n + ligatures;
  for (int i = n - 1; i >= 0; --i) {
    const u16 c = t[i];
    if (isGlyphTrans(c)) {
      t[--out] = arrTwoElement44[(c - 0xFEF5) / 2].alef;
      t[--out] = 0x0644;
      continue;
    }
    u16 o = c;
    if (digits == ARABIC_DIGITS && c >= 0x0660 && c <= 0x0669) {
      o = u16('0' + (c - 0x0660));
    } else if (c == 0xFE93 || c == 0xFE94) {
      o = GetCurrentTextLanguage() == 4 ? 0x06C3 : 0x0629;
    } else if (c == 0xFBA4 || c == 0xFBA5) {
      o = 0x06C0;
    } else if (c == 0xFE80) {
      o = 0x0621;
    } else if (c == 0xFE7A || c == 0xFE7B) {
      o = 0x0650;
    } else if ((c >= 0xFB50 && c <= 0xFBFF) || (c >= 0xFE70 && c <= 0xFEFF)) {
      for (const FormRow& r : kForms)
        if (r.form[0] == c || r.form[1] == c || r.form[2] == c || r.form[3] == c) {
          o = r.letter;
          break;
        }
    }
    t[--out] = o;
  }
  return n + ligatures;
}

namespace {
constexpr const char* gsExceptionWordList[] = {"KB",  "kb",  "MHz", "3gp", "3GP", "mp3",   "MP3",  "mp4", "MP4",
                                               "m4a", "M4A", "3G",  "2G",  "POP3", "IMAP4", "PIN2", "PUK2"};
bool word_at(const u16* t, int n, int i, const char* w) {
  int k = 0;
  for (; w[k] != 0; ++k)
    if (i + k >= n || t[i + k] != u16(u8(w[k]))) return false;
  return true;
}
int word_len(const char* w) {
  int k = 0;
  while (w[k] != 0) ++k;
  return k;
}
}  // namespace

void CheckExceptionChangeD2ANumU16(u16* t, int n) {
  if (t == nullptr) return;
  int i = 0;
  while (i < n) {
    int matched = -1;
    for (int w = 0; w < int(std::size(gsExceptionWordList)); ++w)
      if (word_at(t, n, i, gsExceptionWordList[w])) {
        matched = w;
        break;
      }
    if (matched < 0) {
      if (t[i] >= '0' && t[i] <= '9') t[i] = u16(0x0660 + (t[i] - '0'));
      ++i;
      continue;
    }
    if (matched < 3) {
      // The size or frequency before the unit goes back to ASCII digits ("KB" after a "["
      // only from that "[" on).
      int from = 0;
      if (matched == 0)
        for (int k = 0; k < i; ++k)
          if (t[k] == '[') {
            from = k;
            break;
          }
      for (int k = from; k < i; ++k)
        if (t[k] >= 0x0660 && t[k] <= 0x0669) t[k] = u16('0' + (t[k] - 0x0660));
    }
    i += word_len(gsExceptionWordList[matched]);
  }
}

void ChangeDigitToArabicNumberU16(u16* t) {
  if (t == nullptr || !CheckNeedToTranslateNumber2()) return;
  int n = 0;
  while (t[n] != 0) ++n;
  CheckExceptionChangeD2ANumU16(t, n);
}

int ChangeArabicToDigitNumberU16(u16* t) {
  if (t == nullptr) return 0;
  int n = 0;
  for (; t[n] != 0; ++n) {
    if (t[n] >= 0x0660 && t[n] <= 0x0669) t[n] = u16('0' + (t[n] - 0x0660));
    else if (t[n] >= 0x06F0 && t[n] <= 0x06F9) t[n] = u16('0' + (t[n] - 0x06F0));
  }
  return n;
}

int StrNCmpU16(const u16* a, const u16* b, int n) {
  if (a == nullptr || b == nullptr) return a == b ? 0 : a == nullptr ? -1 : 1;
  for (int i = 0; i < n; ++i) {
    if (a[i] == 0 || b[i] == 0) return 0;
    if (a[i] != b[i]) return -1;
  }
  return 0;
}

int idxGlyphStrToNonGlyphStr(const char* s, int k) {
  if (s == nullptr) return 0;
  const auto* p = reinterpret_cast<const u8*>(s);
  int j = 0, u = 0;
  while (j < k && p[u] != 0) {
    const u8 b = p[u];
    const int len = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : 1;
    u16 c = b;
    if (len == 2) c = u16(((b & 0x1F) << 6) | (p[u + 1] & 0x3F));
    else if (len == 3) c = u16(((b & 0x0F) << 12) | ((p[u + 1] & 0x3F) << 6) | (p[u + 2] & 0x3F));
    if (c == 0x0644) {
      u16 next = 0;
      if (j + 3 < k && (p[u + 2] & 0xE0) == 0xC0) next = u16(((p[u + 2] & 0x1F) << 6) | (p[u + 3] & 0x3F));
      u += ligature(c, next) != nullptr ? 4 : 2;
      j += 3;
      continue;
    }
    u += len;
    j += c >= 0x0621 && c <= 0x06FE ? 3 : len;
  }
  return u;
}

namespace {
bool is_punct(u8 b) { return (b >= '!' && b <= '/') || (b >= ':' && b <= '@') || (b >= '[' && b <= '`') || (b >= '{' && b <= '~'); }
bool is_alnum(u8 b) { return (b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z'); }
u8 lower(u8 b) { return b >= 'A' && b <= 'Z' ? u8(b + 32) : b; }
}  // namespace

void ChangeDigitToArabicNumberCheckAllUTF8(char* text, int n, int latin_check, int keep_after_latin) {
  if (text == nullptr || n <= 0) return;
  const auto* s = reinterpret_cast<const u8*>(text);
  // A media file's name keeps its digits.
  for (int i = 0; i + 3 < n; ++i) {
    if (s[i] != '.') continue;
    const u8 a = lower(s[i + 1]), b = lower(s[i + 2]), c = lower(s[i + 3]);
    if ((a == '3' && b == 'g' && c == 'p') || (a == 'm' && b == 'p' && (c == '3' || c == '4'))) return;
  }
  if (latin_check == 1) {
    u16 w[64];
    int level = 2;
    // The base level from the first strong character.
    for (int i = 0; i < n && level == 2;) {
      int k = 0;
      while (k < 64 && i < n) {
        const u8 b = s[i];
        const int len = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : 1;
        w[k++] = len == 1 ? b : len == 2 ? u16(((b & 0x1F) << 6) | (s[i + 1] & 0x3F))
                                         : u16(((b & 0x0F) << 12) | ((s[i + 1] & 0x3F) << 6) | (s[i + 2] & 0x3F));
        i += len;
      }
      level = GetBidiBaseLevel(w, k, 0);
    }
    if (level == 0)
      for (int i = 0; i < n; ++i)
        if ((s[i] >= 'A' && s[i] <= 'Z') || (s[i] >= 'a' && s[i] <= 'z')) return;
  }
  auto* out = static_cast<u8*>(RtkGetMemoryNoTrap(u32(2 * n + 1)));
  if (out == nullptr) return;
  int o = 0;
  for (int i = 0; i < n;) {
    const u8 b = s[i];
    if ((b & 0xE0) == 0xC0 && i + 1 < n) {
      out[o++] = b;
      out[o++] = s[i + 1];
      i += 2;
      continue;
    }
    if ((b & 0xF0) == 0xE0 && i + 2 < n) {
      out[o++] = b;
      out[o++] = s[i + 1];
      out[o++] = s[i + 2];
      i += 3;
      continue;
    }
    if (b & 0x80) {
      out[o++] = ' ';
      ++i;
      continue;
    }
    if (b >= '0' && b <= '9') {
      bool keep = false;
      if (o > 0 && !is_punct(out[o - 1])) {
        keep = keep_after_latin == 1 && is_alnum(out[o - 1]);
      } else if (o > 0) {
        int k = o - 1;
        while (k >= 0 && is_punct(out[k])) --k;
        keep = k >= 0 && keep_after_latin == 1 && is_alnum(out[k]);
      }
      if (keep) {
        out[o++] = b;
      } else {
        out[o++] = 0xD9;
        out[o++] = u8(0xA0 + (b - '0'));
      }
      ++i;
      continue;
    }
    out[o++] = b;
    ++i;
  }
  for (int i = 0; i < o; ++i) text[i] = char(out[i]);
  text[o] = 0;
  RtkReleaseMemory(out);
}

int ChangeDigitToArabicNumberUTF8(char* text) {
  if (text == nullptr || !CheckNeedToTranslateNumber2()) return 0;
  int n = 0;
  while (text[n] != 0) ++n;
  ChangeDigitToArabicNumberCheckAllUTF8(text, n, 1, 1);
  return n;
}
