// Line breaking. Each mode walks the text once with the font metrics, so a line holds
// exactly what its drawing will fit. A character wider than the whole box still takes a
// line of its own: the walk always moves on.
#include "init/defense.h"
#include "mmi_draw/kcp_text.h"
#include "mmi_draw/kre_font.h"
#include "mmi_draw/lk_str.h"

namespace {

// Adds a line unless the table is full (reported once per text): false when full.
bool add_line(kdxTextLineInfo_t* lines, u16* n, int offset, int length) {
  if (*n >= KCP_MAX_LINES) {
    din3_0GeneralDefense(DIN_NON_FATAL, KCP_ERR_TOO_MANY_LINES, 0, 0);
    return false;
  }
  lines[*n] = {u16(offset), u16(length)};
  ++*n;
  return true;
}

int text_length(const u16* s) {
  int n = 0;
  while (n < KCP_MAX_CHARS && s[n] != 0) ++n;
  return n;
}

}  // namespace

u16 kcp_Wrap(u16 w, const kdxTextStyle_t* style, const u16* str, kdxTextLineInfo_t* lines) {
  if (style == nullptr || str == nullptr || lines == nullptr || str[0] == 0) return 0;
  const u16 size = style->fontsize;
  const u8 fstyle = style->fontstyle;
  switch (style->wrap & 0xFF) {
    case KDX_TEXTWRAP_WRAP:
      return kcp_libTextWrap(w, size, fstyle, str, lines, kdxTextWeight_t(style->Weight));
    case KDX_TEXTWRAP_WORDWRAP:
      return kcp_libTextWordWrap(w, size, fstyle, str, lines);
    default: break;
  }
  const int len = text_length(str);
  if (style->Weight == KDX_TEXTWEIGHT_BOTTOM) {
    // The end of the text shows: the first start whose tail is narrower than the box.
    int i = 0;
    while (i < len && kreGetTextWidthNew(size, fstyle, str, u16(i), u16(len)) >= w) ++i;
    lines[0] = {u16(i), u16(len - i)};
  } else {
    lines[0] = {0, kreGetEnableNbCharNew(w, size, fstyle, str)};
  }
  return 1;
}

u16 kcp_libTextWrap(u16 w, u16 size, u8 fstyle, const u16* str, kdxTextLineInfo_t* lines, kdxTextWeight_t weight) {
  if (str == nullptr || lines == nullptr || str[0] == 0) return 0;
  const int len = text_length(str);
  u16 n = 0;
  int pos = 0;
  while (pos < len) {
    int fit = kreGetEnableNbCharNew(w, size, fstyle, str + pos);
    if (pos + fit > len) fit = len - pos;
    if (fit == 0) fit = 1;
    if (!add_line(lines, &n, pos, fit)) break;
    pos += fit;
    // A line feed at the break starts the next line after it, unless the line was that
    // line feed alone.
    if (pos < len && str[pos] == '\n' && !(fit == 1 && str[pos - 1] == '\n')) ++pos;
  }
  if (weight != KDX_TEXTWEIGHT_BOTTOM || n < 2) return n;
  // Refilled from the end: every line but the first is full; the last one holds the
  // end-of-text position too.
  int end = len;
  for (int k = n - 1; k > 0; --k) {
    u32 sum = 0;
    int start = end;
    while (start > 0) {
      const u16 cw = kreGetFontWidthNew(size, fstyle, str[start - 1]);
      if (sum + cw > w) break;
      sum += cw;
      --start;
    }
    if (start == end && start > 0) --start;
    lines[k] = {u16(start), u16(end - start + (k == n - 1 ? 1 : 0))};
    end = start;
  }
  lines[0] = {0, u16(end)};
  return n;
}

u16 kcp_libTextWordWrap(u16 w, u16 size, u8 fstyle, const u16* str, kdxTextLineInfo_t* lines) {
  if (str == nullptr || lines == nullptr || str[0] == 0) return 0;
  const int len = text_length(str);
  u16 n = 0;
  int start = 0, pos = 0;
  u32 line_w = 0;
  auto close = [&](int end) {
    int length = end - start;
    // A space ending a longer line is not counted.
    if (length > 1 && str[end - 1] == ' ') --length;
    return add_line(lines, &n, start, length);
  };
  while (pos < len) {
    u16 word_w = 0;
    int wl = kreGetWordLengthNew(size, fstyle, str + pos, &word_w);
    if (wl == 0) wl = 1;   // a word that starts with 0x81 or 0x82 still moves on
    if (pos + wl > len) wl = len - pos;
    if (word_w > w) {
      // Broken by characters: the line so far first, then what fits as a line of its own.
      if (pos > start && !close(pos)) return n;
      int fit = 0;
      u32 sum = 0;
      while (fit < wl) {
        const u16 cw = kreGetFontWidthNew(size, fstyle, str[pos + fit]);
        if (sum + cw > w) break;
        sum += cw;
        ++fit;
      }
      if (fit == 0) fit = 1;
      start = pos;
      if (!close(pos + fit)) return n;
      pos += fit;
      start = pos;
      line_w = 0;
      continue;
    }
    if (line_w + word_w > w && pos > start) {
      if (!close(pos)) return n;
      start = pos;
      line_w = 0;
      // A space at the break is skipped, unless it is the text's last character.
      if (str[pos] == ' ' && pos + 1 < len) {
        ++pos;
        start = pos;
        continue;
      }
    }
    line_w += word_w;
    pos += wl;
    if (pos < len && str[pos] == '\n') {
      ++pos;
      if (!add_line(lines, &n, start, pos - start)) return n;
      start = pos;
      line_w = 0;
    }
  }
  if (pos > start) close(pos);
  return n;
}
