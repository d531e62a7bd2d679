// Text objects: a UTF-8 text shaped, broken into lines for its box, with its page and its
// overflow treatment (abbreviation, marquee, toggling pages, sliding), and the step that
// moves a running treatment on.
#include <cstring>

#include "apps_settings/arabic.h"
#include "init/defense.h"
#include "kernel/rtk.h"
#include "mmi_draw/kcp_text.h"
#include "mmi_draw/kdx_draw.h"
#include "mmi_draw/kre_font.h"
#include "mmi_draw/lk_str.h"
#include "mmi_editor/ed_bidi.h"
#include "mmi_editor/ed_charset.h"

namespace {

// The decode and shaping area and the line table of the object being built (the
// user-interface task only).
u16 unicodeGlyph[KCP_MAX_CHARS + 1];
kdxTextLineInfo_t unicodeLines[KCP_MAX_LINES];

template <typename T>
T* take(u32 count) {
  return static_cast<T*>(RtkGetMemory(u32(sizeof(T)) * (count == 0 ? 1 : count)));
}

void release(void* p) {
  if (p != nullptr) RtkReleaseMemory(p);
}

// UTF-8 bytes of n shaped characters (a ligature stands for two two-byte letters).
u16 utf8_bytes(const u16* s, int n) {
  int b = 0;
  for (int i = 0; i < n; ++i) {
    const u16 c = s[i];
    b += isGlyphTrans(c) ? 4 : ((c >= 0xFB50 && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF)) ? 2 : c < 0x80 ? 1 : c < 0x800 ? 2 : 3;
  }
  return u16(b);
}

// Decodes, shapes and wraps textinfo.data into the object's line tables: the lines.
u16 build_lines(kdxText_t* t, u16 w, const kdxTextStyle_t* style) {
  std::memset(unicodeGlyph, 0, sizeof unicodeGlyph);
  const int bytes = int(std::strlen(t->textinfo.data));
  int n = 0;
  for (int i = 0; i < bytes;) {
    if (n == KCP_MAX_CHARS) {
      din3_0GeneralDefense(DIN_NON_FATAL, KCP_ERR_TOO_MANY_CHARS, 0, 0);
      break;
    }
    i += UTF8DecodeOneChar(t->textinfo.data + i, &unicodeGlyph[n]);
    ++n;
  }
  unicodeGlyph[n] = 0;
  n = ConvertToGlyphForm(unicodeGlyph, n, 0);
  release(t->unicodeinfo.data);
  t->unicodeinfo.data = take<u16>(u32(n + 1));
  std::memcpy(t->unicodeinfo.data, unicodeGlyph, size_t(n) * 2);
  t->unicodeinfo.data[n] = 0;
  t->unicodeinfo.len = u16(n);
  const u16 lines = kcp_Wrap(w, style, t->unicodeinfo.data, unicodeLines);
  release(t->unicodeinfo.lines);
  release(t->textinfo.lines);
  t->unicodeinfo.lines = take<kdxTextLineInfo_t>(lines);
  t->textinfo.lines = take<kdxTextLineInfo_t>(lines);
  for (u16 i = 0; i < lines; ++i) {
    t->unicodeinfo.lines[i] = unicodeLines[i];
    t->textinfo.lines[i] = {utf8_bytes(t->unicodeinfo.data, unicodeLines[i].offset),
                            utf8_bytes(t->unicodeinfo.data + unicodeLines[i].offset, unicodeLines[i].length)};
  }
  t->unicodeinfo.nb_lines = lines;
  t->textinfo.nb_lines = lines;
  return lines;
}

// The object becomes one line covering the whole text, with no scroll or slide.
void single_line(kdxText_t* t) {
  const u16 bytes = u16(std::strlen(t->textinfo.data));
  t->textinfo.nb_lines = t->unicodeinfo.nb_lines = 1;
  t->textinfo.lines[0] = {0, bytes};
  t->unicodeinfo.lines[0] = {0, t->unicodeinfo.len};
  t->scrollinfo = kdxTextScrollInfo_t{};
  t->scrollinfo.lines_per_page = 1;
}

// A marquee: the text and five spaces turning; a right-to-left text in display order
// with the tail that fits moved in front.
u16 marquee(kdxText_t* t, Position_t pos, const kdxTextStyle_t* style) {
  const int bytes = int(std::strlen(t->textinfo.data));
  char* text = take<char>(u32(bytes + 6));
  std::memcpy(text, t->textinfo.data, size_t(bytes));
  std::memcpy(text + bytes, "     ", 6);
  const int n = t->unicodeinfo.len;
  u16* shown = take<u16>(u32(n + 6));
  const int dir = (style->align & KDX_ALIGN_CURSOR_LEFTALIGN) ? BIDI_LTR
                  : (style->align & KDX_ALIGN_CURSOR_RIGHTALIGN) ? BIDI_RTL
                                                                  : BIDI_AUTO;
  const int level = getBidiString(t->unicodeinfo.data, shown, n, dir, 0);
  const bool rtl = level == BIDI_RTL;
  if (rtl) {
    int tail = n;
    while (tail > 0 && kreGetTextWidthNew(style->fontsize, style->fontstyle, shown, u16(tail - 1), u16(n)) <= pos.w) --tail;
    u16* turned = take<u16>(u32(n + 6));
    int k = 0;
    for (int i = tail; i < n; ++i) turned[k++] = shown[i];
    for (int i = 0; i < 5; ++i) turned[k++] = ' ';
    for (int i = 0; i < tail; ++i) turned[k++] = shown[i];
    std::memcpy(shown, turned, size_t(k) * 2);
    release(turned);
  } else {
    for (int i = 0; i < 5; ++i) shown[n + i] = ' ';
  }
  shown[n + 5] = 0;
  release(t->textinfo.data);
  release(t->unicodeinfo.data);
  t->textinfo.data = text;
  t->unicodeinfo.data = shown;
  t->unicodeinfo.len = u16(n + 5);
  t->textinfo.nb_lines = t->unicodeinfo.nb_lines = 1;
  t->textinfo.lines[0] = {0, u16(bytes + 5 + 1)};
  t->unicodeinfo.lines[0] = {0, u16(n + 5 + 1)};
  t->scrollinfo.lines_per_page = 1;
  t->scrollinfo.FlagShift = 1;
  t->unicodeinfo.IsStringRTL = rtl ? 1 : 0;
  return KDX_TEXTWRAP_SHIFT;
}

// Moves a byte range [from, to) of text to the front (or the first `len` bytes to the end).
void rotate_bytes(char* s, int total, int len, bool to_front) {
  char keep[4];
  if (len <= 0 || len > 4 || len > total) return;
  if (to_front) {
    std::memcpy(keep, s + total - len, size_t(len));
    std::memmove(s + len, s, size_t(total - len));
    std::memcpy(s, keep, size_t(len));
  } else {
    std::memcpy(keep, s, size_t(len));
    std::memmove(s, s + len, size_t(total - len));
    std::memcpy(s + total - len, keep, size_t(len));
  }
}

}  // namespace

u16 kcp_MakeTextObj(Position_t pos, kdxTextStyle_t* style, kdxText_t* t) {
  if (t == nullptr || style == nullptr) return 0;
  if (t->textinfo.data == nullptr || t->textinfo.data[0] == 0 || pos.w == 0 || pos.h == 0) {
    t->scrollinfo.dsp_line = 0;
    t->textinfo.nb_lines = 0;
    return 0;
  }
  const u16 n = build_lines(t, u16(pos.w), style);
  kdxTextScrollInfo_t& sc = t->scrollinfo;
  const u16 height = kreGetFontHeight(style->fontsize);
  if (style->wrap != 0) {
    sc.lines_per_page = height == 0 ? 1 : u16(pos.h / height);
    sc.FlagScroll = n > sc.lines_per_page ? 1 : 0;
  } else {
    sc.lines_per_page = 1;
    sc.FlagScroll = 0;
  }
  u16 applied = 0;
  switch (style->wrap & 0xFF00) {
    case KDX_TEXTWRAP_ABBREV:
      if (n > 1 && sc.FlagScroll == 1 && sc.lines_per_page > 0) {
        const u16 size = style->fontsize, st = style->fontstyle;
        const u16 id = size > 25 || st > 3 ? 18 : kreFontIdTable[size][st];
        const u16 from = t->textinfo.lines[sc.lines_per_page - 1].offset;
        const int bytes = int(std::strlen(t->textinfo.data));
        char* cut = take<char>(u32(bytes + 5));
        std::memcpy(cut, t->textinfo.data, size_t(bytes) + 1);
        StringAbbreviation(cut + from, id, u16(pos.w), height);
        release(t->textinfo.data);
        t->textinfo.data = cut;
        sc.lines_per_page = build_lines(t, u16(pos.w), style);
        sc.FlagShift = 0;
        applied = KDX_TEXTWRAP_ABBREV;
      }
      break;
    case KDX_TEXTWRAP_SHIFT:
      if (t->unicodeinfo.nb_lines < 2) {
        sc.FlagShift = 0;
      } else if (kreGetTextWidth(style->fontsize, style->fontstyle, t->textinfo.data, 0, 0) > pos.w) {
        applied = marquee(t, pos, style);
      } else {
        single_line(t);
      }
      break;
    case KDX_TEXTWRAP_TOGGLE:
      if (n > 1) {
        sc.lines_per_page = 1;
        sc.FlagShift = 1;
        applied = KDX_TEXTWRAP_TOGGLE;
      } else {
        sc.FlagShift = 0;
      }
      break;
    case KDX_TEXTWRAP_SLIDING: {
      const int level = getBidiString(t->unicodeinfo.data, unicodeGlyph, t->unicodeinfo.len, BIDI_AUTO, 0);
      if (t->unicodeinfo.nb_lines < 2) {
        sc.FlagShift = 0;
        sc.v_SlidingState = SLIDING_NONE;
        sc.v_TextW = sc.v_PosW = sc.v_SlidingX = sc.v_SlidingW = sc.v_TargetX = 0;
        if (level == BIDI_RTL) t->unicodeinfo.IsStringRTL = 1;
        break;
      }
      const int W = kreGetTextWidthNew(style->fontsize, style->fontstyle, t->unicodeinfo.data, 0, 0);
      if (W > KCP_SLIDING_MAX_WIDTH) {
        applied = marquee(t, pos, style);
        style->wrap = KDX_TEXTWRAP_SHIFT | KDX_TEXTWRAP_WRAP;
      } else if (W <= pos.w) {
        single_line(t);
      } else {
        single_line(t);
        sc.FlagShift = 1;
        sc.v_SlidingState = SLIDING_READY;
        sc.v_TextW = s16(W);
        sc.v_PosW = sc.v_SlidingW = pos.w;
        if (level == BIDI_RTL) {
          sc.v_SlidingX = s16(W - sc.v_SlidingW);
          t->unicodeinfo.IsStringRTL = 1;
        }
        applied = KDX_TEXTWRAP_SLIDING;
      }
      break;
    }
    default:
      sc.FlagShift = 0;
      break;
  }
  const int extra = int(t->textinfo.nb_lines) - int(sc.lines_per_page);
  sc.dsp_line = (style->align & 0xFF00) == KDX_ALIGN_BOTTOM && extra > 0 ? u16(extra) : 0;
  return applied;
}

void kcp_ReleaseTextObj(kdxText_t* t) {
  if (t == nullptr) return;
  release(t->textinfo.data);
  release(t->textinfo.lines);
  release(t->unicodeinfo.data);
  release(t->unicodeinfo.lines);
  *t = kdxText_t{};
}

void ChangeTextShift(u16 wrap, kdxText_t* t) {
  if (t == nullptr) return;
  kdxTextScrollInfo_t& sc = t->scrollinfo;
  if (wrap == KDX_TEXTWRAP_SHIFT) {
    const int n = t->unicodeinfo.len;
    if (t->unicodeinfo.lines == nullptr || n < 2 || n >= t->unicodeinfo.lines[sc.dsp_line].length) return;
    u16* g = t->unicodeinfo.data;
    char* s = t->textinfo.data;
    const int bytes = int(std::strlen(s));
    if (t->unicodeinfo.IsStringRTL) {
      const u16 last = g[n - 1];
      std::memmove(g + 1, g, size_t(n - 1) * 2);
      g[0] = last;
      int len = 1;
      while (len < 4 && len < bytes && (u8(s[bytes - len]) & 0xC0) == 0x80) ++len;
      rotate_bytes(s, bytes, len, true);
    } else {
      const u16 first = g[0];
      std::memmove(g, g + 1, size_t(n - 1) * 2);
      g[n - 1] = first;
      u32 len = 0;
      FindNextUTF8(s, &len);
      rotate_bytes(s, bytes, int(len), false);
    }
    return;
  }
  if (wrap == KDX_TEXTWRAP_TOGGLE) {
    sc.dsp_line = u16(sc.dsp_line + 1);
    if (t->unicodeinfo.nb_lines == 0 || sc.dsp_line > t->unicodeinfo.nb_lines - 1) sc.dsp_line = 0;
    return;
  }
  if (wrap != KDX_TEXTWRAP_SLIDING) return;
  const u32 now = Rtk80_14GetTickCounterValue();
  if (sc.v_SlidingState == SLIDING_READY) {
    sc.v_SlidingState = SLIDING_START;
    sc.v_CurrentTick = now;
    return;
  }
  if (now <= sc.v_CurrentTick) return;
  sc.v_CurrentTick = now;
  const s16 step = KCP_SLIDING_STEP, TW = sc.v_TextW, PW = sc.v_PosW;
  s16 &X = sc.v_SlidingX, &W = sc.v_SlidingW, &T = sc.v_TargetX;
  const bool rtl = t->unicodeinfo.IsStringRTL == 1;
  switch (sc.v_SlidingState) {
    case SLIDING_START:
      if (!rtl) {
        X = s16(X + step);
        if (X + W >= TW) {
          W = s16(TW - X);
          sc.v_SlidingState = SLIDING_IN;
        } else {
          W = PW;
        }
      } else {
        X = s16(X - step);
        if (X > 0) {
          W = PW;
        } else {
          W = s16(PW + X);
          T = s16(-X);
          X = 0;
          sc.v_SlidingState = SLIDING_IN;
        }
      }
      break;
    case SLIDING_IN:
      if (!rtl) {
        X = s16(X + step);
        if (X < TW) {
          W = s16(W - step);
        } else {
          X = 0, W = 0, T = PW;
          sc.v_SlidingState = SLIDING_OUT;
        }
      } else {
        T = s16(T + step);
        if (T < PW) {
          W = s16(W - step);
        } else {
          X = TW, W = 0, T = 0;
          sc.v_SlidingState = SLIDING_OUT;
        }
      }
      break;
    case SLIDING_OUT:
      if (!rtl) {
        W = s16(W + step);
        if (X + W < PW) {
          T = s16(PW - W);
        } else {
          X = s16(X + W - PW), W = PW, T = 0;
          sc.v_SlidingState = SLIDING_START;
        }
      } else {
        X = s16(X - step);
        W = s16(W + step);
        if (W >= PW) {
          X = s16(TW - W), W = PW;
          sc.v_SlidingState = SLIDING_START;
        }
      }
      break;
    default:
      break;
  }
}
