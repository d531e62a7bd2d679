// The text cursor of an input box: the editor process's byte index turned into a rectangle
// in wrapped, scrolled, right-to-left or mixed text; the visible lines chosen so that the
// cursor stays on the page; moves up and down between wrapped lines at the same pixel
// column; and the drawing of its five shapes, blinking on look timer 0x363619.
//
// Users: the input and symbol boxes and the editor handler, on every echo and every blink.
#include <cstring>

#include "apps_settings/arabic.h"
#include "kernel/rtk.h"
#include "mmi_core/lk_ctx.h"
#include "mmi_draw/kre_font.h"
#include "mmi_draw/lk_draw.h"
#include "mmi_draw/lk_editor.h"
#include "mmi_draw/lk_theme.h"
#include "mmi_editor/ed_bidi.h"
#include "mmi_editor/ed_charset.h"
#include "mmi_editor/edp.h"
#include "trace/trace.h"

bool_t gv_TextCursorDirection = 0;

namespace {

constexpr u8 LK_LOOK_TASK = 15;
constexpr u32 LK_CURSOR_PRECISION = 1;
constexpr u8 LK_CURSOR_WIDGET = 35;  // the theme's cursor colour and opacity
constexpr s16 LK_CURSOR_LIMIT = 240;

void restart_timer() {
  if (lk6_GetMMIActiveState() != 1) RtkStartTimer(LK_TIMER_CURSOR, LK_LOOK_TASK, LK_CURSOR_TICKS, 0, LK_CURSOR_PRECISION);
}

bool rtl_char(u16 c) {
  const u8 t = GetBidiCharType(c);
  return t == BIDI_CT_R || t == BIDI_CT_AL;
}

// UTF-8 bytes a shaped glyph stands for (a ligature for two two-byte letters).
u16 glyph_bytes(u16 c) {
  if (isGlyphTrans(c)) return 4;
  if ((c >= 0xFB50 && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF)) return 2;
  return c < 0x80 ? 1 : c < 0x800 ? 2 : 3;
}

// The glyph index of a byte index of the object's text (the glyph that starts there or
// holds it); the end of the text for an index beyond it.
u16 glyph_of_byte(const kdxText_t* t, u16 byte) {
  const kdxUnicodeInfo_t& u = t->unicodeinfo;
  u16 b = 0, i = 0;
  while (i < u.len && b < byte) b = u16(b + glyph_bytes(u.data[i++]));
  return i;
}
u16 byte_of_glyph(const kdxText_t* t, u16 glyph) {
  u16 b = 0;
  for (u16 i = 0; i < glyph && i < t->unicodeinfo.len; ++i) b = u16(b + glyph_bytes(t->unicodeinfo.data[i]));
  return b;
}

u16 width_of(const kdxTextStyle_t* s, const u16* str, u16 from, u16 to) {
  if (to <= from) return 0;
  return kreGetTextWidthNew(s->fontsize, s->fontstyle, str, from, to);
}

// The y of the first visible line in a box, aligned as the text is drawn.
s16 first_line_y(const kdxArea_t* area, const kdxTextStyle_t* st, const kdxText_t* t) {
  const int h = kreGetFontHeight(st->fontsize);
  int shown = t->scrollinfo.lines_per_page < t->unicodeinfo.nb_lines ? t->scrollinfo.lines_per_page : t->unicodeinfo.nb_lines;
  if (t->scrollinfo.dsp_line + shown > t->unicodeinfo.nb_lines) shown = t->unicodeinfo.nb_lines - t->scrollinfo.dsp_line;
  const int block = shown * h < h ? h : shown * h;
  if ((st->align & 0xFF00) == KDX_ALIGN_MIDDLE) return s16(area->y + (area->h - block) / 2);
  if ((st->align & 0xFF00) == KDX_ALIGN_BOTTOM) return s16(area->y + area->h - block);
  return area->y;
}

}  // namespace

int getBidiTypeDirection(const u16* str, u16 index, u16 length, int defaultDir) {
  const u8 t = GetBidiCharType(str[index]);
  if (t == BIDI_CT_R || t == BIDI_CT_AL) return 1;
  if (t == BIDI_CT_L || t == BIDI_CT_EN) return 0;
  if (t == BIDI_CT_ET && ((index > 0 && GetBidiCharType(str[index - 1]) == BIDI_CT_EN) ||
                          (index + 1 < length && GetBidiCharType(str[index + 1]) == BIDI_CT_EN)))
    return 0;
  int before = -1, after = -1;
  for (int i = index - 1; i >= 0 && before < 0; --i) {
    const u8 c = GetBidiCharType(str[i]);
    if (c == BIDI_CT_L) before = 0;
    else if (c == BIDI_CT_R || c == BIDI_CT_AL) before = 1;
  }
  for (int i = index; i < length && after < 0; ++i) {
    const u8 c = GetBidiCharType(str[i]);
    if (c == BIDI_CT_L) after = 0;
    else if (c == BIDI_CT_R || c == BIDI_CT_AL) after = 1;
  }
  if (before >= 0 && after >= 0 && after != defaultDir) return before;
  return defaultDir;
}

u16 getBidiVisualIndex(const u16* str, const u16* bidiOrder, u16 length, u16 logIndex, u16 baseDir, u16 curPos) {
  if (logIndex > length) return 0;
  if (logIndex == 0) return baseDir == 1 ? length : 0;
  for (u16 i = 0; i < length; ++i) {
    if (bidiOrder[i] != logIndex) continue;
    if (curPos == 1) return u16(i + 1);
    if (curPos == 0) return i;
    return rtl_char(str[logIndex - 1]) ? i : u16(i + 1);
  }
  return baseDir == 1 ? length : 0;
}

void kdxGetCursorPos(const kdxArea_t* area, const kdxTextStyle_t* Style, const u16* str, u16 length, kdxCursor_t* Cursor,
                     u16 index, kdxArea_t* cursorto, u16 wordlength, bool firstLine) {
  const u16 width = length == 0 ? 0 : width_of(Style, str, 0, length);
  const bool rtl = (Style->align & (KDX_ALIGN_CURSOR_RIGHTALIGN | KDX_ALIGN_CURSOR_LEFTALIGN)) == KDX_ALIGN_CURSOR_RIGHTALIGN;
  const bool centred = (Style->align & 7) == KDX_ALIGN_CENTER;
  int start = 0;
  if (centred) start = (area->w - width) / 2;
  else if (rtl) start = area->w - width;
  if (start < 0) start = 0;
  cursorto->x = s16(area->x + start);
  cursorto->y = area->y;
  cursorto->w = 0;
  cursorto->h = s16(kreGetFontHeight(Style->fontsize));
  if (length == 0 || str == nullptr) {
    cursorto->w = 1;
    return;
  }
  // The display order: for each visual slot the one-based logical index shown there.
  auto* order = static_cast<u16*>(RtkGetMemory(u32(length + 2) * 2));
  getBidiString(str, order, length, rtl ? BIDI_RTL : BIDI_LTR, 1);
  auto left_width = [&](u16 slots) {
    int w = 0;
    for (u16 i = 0; i < slots && i < length; ++i) {
      const u16 li = u16(order[i] - 1);
      w += width_of(Style, str, li, u16(li + 1));
    }
    return w;
  };
  const u16 base = rtl ? 1 : 0;
  switch (Cursor->style) {
    case KDX_CURSORSTYLE_BAR: {
      const u16 v = getBidiVisualIndex(str, order, length, index, base, 2);
      int x = cursorto->x + left_width(v);
      if (index > 0 && index <= length && rtl_char(str[index - 1])) --x;
      if (x > area->x + area->w - 1) x = area->x + area->w - 1;
      cursorto->x = s16(x);
      break;
    }
    case KDX_CURSORSTYLE_CHAR:
      if (index == 0 && !firstLine) break;
      {
        const u16 v = getBidiVisualIndex(str, order, length, index, base, 0);
        cursorto->x = s16(cursorto->x + left_width(v));
        if (index > 0) cursorto->w = s16(width_of(Style, str, u16(index - 1), index));
      }
      break;
    case KDX_CURSORSTYLE_WORD: {
      // The word's start and its end at the cursor, each as the left edge of its slot.
      const u16 from = index > wordlength ? u16(index - wordlength) : 0;
      const u16 vs = getBidiVisualIndex(str, order, length, from, base, 0);
      const u16 ve = getBidiVisualIndex(str, order, length, index, base, 2);
      const int xs = cursorto->x + left_width(vs), xe = cursorto->x + left_width(ve);
      cursorto->x = s16(xs < xe ? xs : xe);
      cursorto->w = s16(xs < xe ? xe - xs : xs - xe);
      break;
    }
    case KDX_CURSORSTYLE_REVERSE:
    case KDX_CURSORSTYLE_UNDERLINE: {
      const u16 v = getBidiVisualIndex(str, order, length, index, base, Cursor->style == KDX_CURSORSTYLE_REVERSE ? 0 : 1);
      const u16 slot = Cursor->style == KDX_CURSORSTYLE_REVERSE ? v : (v > 0 ? u16(v - 1) : 0);
      cursorto->x = s16(cursorto->x + left_width(slot));
      if (slot < length) {
        const u16 li = u16(order[slot] - 1);
        cursorto->w = s16(width_of(Style, str, li, u16(li + 1)));
      }
      break;
    }
    default: break;
  }
  if (centred) ++cursorto->x;
  RtkReleaseMemory(order);
}

void kdxGetTextCursorPos(const kdxArea_t* area, kdxTextStyle_t* Style, kdxText_t* Text, kdxCursor_t* Cursor) {
  kdxArea_t box = *area;
  const kdxUnicodeInfo_t& u = Text->unicodeinfo;
  // The writing direction decides the cursor's side (the dialling editor keeps its own).
  if (gs_Editor.v_Editor != ED_DIAL_PREP) {
    const int level = u.len == 0 || u.data == nullptr ? 2 : GetBidiBaseLevel(u.data, u.len, 0);
    bool rtl = level == 1;
    if (GetTextLanguageZone() == 2 && (u.len == 1 || level == 2)) {
      const u8 mode = gs_Editor.v_EditorMode;
      const u8 qp2 = gs_Editor.s_InputBox.QP2Mode;
      if (mode == 24 || mode == 25 || mode == 26 || mode == 31)
        rtl = qp2 != LK_QP2_SYMBOL_MODE || gv_TextCursorDirection || gs_Editor.v_Editor == ED_PBSEARCH;
      else rtl = qp2 == LK_QP2_SYMBOL_MODE && gv_TextCursorDirection == 1;
    }
    const bool centred = (Style->align & 7) == KDX_ALIGN_CENTER;
    u16 a = u16(Style->align & ~(7 | KDX_ALIGN_CURSOR_LEFTALIGN | KDX_ALIGN_CURSOR_RIGHTALIGN));
    if (centred) a = u16(a | KDX_ALIGN_CENTER | (rtl ? KDX_ALIGN_CURSOR_RIGHTALIGN : KDX_ALIGN_CURSOR_LEFTALIGN));
    else a = u16(a | (rtl ? (KDX_ALIGN_CURSOR_RIGHTALIGN | KDX_ALIGN_RIGHT) : KDX_ALIGN_CURSOR_LEFTALIGN));
    Style->align = a;
  }
  const u16 h = kreGetFontHeight(Style->fontsize);
  box.y = first_line_y(area, Style, Text);
  if (Cursor->index == KDX_NO_CURSOR) return;
  const u16 glyph = glyph_of_byte(Text, Cursor->index);
  const u16 word = glyph_of_byte(Text, Cursor->index > Cursor->wordlength ? u16(Cursor->index - Cursor->wordlength) : 0);
  if (u.nb_lines == 0 || u.data == nullptr) {
    kdxGetCursorPos(&box, Style, nullptr, 0, Cursor, 0, &Cursor->area, 0);
    Cursor->startarea = Cursor->area;
    return;
  }
  const kdxTextScrollInfo_t& sc = Text->scrollinfo;
  const bool dial = gs_Editor.p_EditorSpec != nullptr && gs_Editor.p_EditorSpec->v_Format >= ED_FORMAT_DIAL;
  u16 shown = sc.lines_per_page < u.nb_lines ? sc.lines_per_page : u.nb_lines;
  if (sc.dsp_line + shown > u.nb_lines) shown = u16(u.nb_lines - sc.dsp_line);
  bool placed = false;
  for (u16 i = sc.dsp_line; i < sc.dsp_line + shown && !placed; ++i) {
    const kdxTextLineInfo_t li = u.lines[i];
    kdxArea_t row = box;
    row.y = s16(box.y + (i - sc.dsp_line) * h);
    row.h = s16(h);
    const u16 end = u16(li.offset + li.length);
    if (Cursor->style == KDX_CURSORSTYLE_WORD && word >= li.offset && word <= end) {
      kdxCursor_t start = *Cursor;
      start.style = KDX_CURSORSTYLE_BAR;
      kdxGetCursorPos(&row, Style, u.data + li.offset, li.length, &start, u16(word - li.offset), &Cursor->startarea, 0);
    }
    bool here = glyph >= li.offset && glyph <= end;
    // The cursor at a line's end belongs to the next line unless the line is the last one
    // (or, in the dialling format, it stays at the end).
    if (here && glyph == end && i + 1 < u.nb_lines && !dial && u.lines[i + 1].offset == end) here = false;
    if (here && dial && Cursor->style == KDX_CURSORSTYLE_CHAR && glyph == li.offset && i > 0) here = false;
    if (!here) continue;
    kdxGetCursorPos(&row, Style, u.data + li.offset, li.length, Cursor, u16(glyph - li.offset), &Cursor->area,
                    u16(glyph - word), i == 0);
    if (gs_Editor.v_Editor == ED_DIAL_PREP && u.nb_lines > 1 && Style->fontsize == KRE_FONTSIZE_DIAL_SMALL && i == 0 &&
        li.length < 9)
      Cursor->area.x = s16(Cursor->area.x + area->w - width_of(Style, u.data + li.offset, 0, li.length));
    placed = true;
  }
  if (!placed) {
    // The cursor is not on the page: a rectangle on an empty line (not drawn where it matters).
    kdxGetCursorPos(&box, Style, nullptr, 0, Cursor, 0, &Cursor->area, 0);
  }
}

u16 kdxGetDisplayStartLine(kdxText_t* Text, u16 index) {
  kdxTextScrollInfo_t& sc = Text->scrollinfo;
  const kdxTextInfo_t& ti = Text->textinfo;
  const bool dial = gs_Editor.p_EditorSpec != nullptr && gs_Editor.p_EditorSpec->v_Format >= ED_FORMAT_DIAL;
  if (ti.nb_lines > 1) {
    u16 line = u16(ti.nb_lines - 1);
    for (u16 i = 0; i + 1 < ti.nb_lines; ++i) {
      const u16 next = ti.lines[i + 1].offset;
      if (index < next || (dial && index == next)) {
        line = i;
        break;
      }
    }
    sc.cur_line = line;
    if (sc.cur_line < sc.dsp_line) sc.dsp_line = sc.cur_line;
    else if (sc.lines_per_page > 0 && sc.cur_line >= sc.dsp_line + sc.lines_per_page)
      sc.dsp_line = u16(sc.cur_line - (sc.lines_per_page - 1));
    return sc.cur_line;
  }
  sc.cur_line = 0;
  sc.dsp_line = 0;
  if (ti.nb_lines == 1 && Text->unicodeinfo.nb_lines == 1 && ti.data != nullptr) {
    // One line that may be longer than its box: slide the visible part so that it holds the cursor.
    const InputBox_t& box = gs_Editor.s_InputBox;
    const kdxTextStyle_t& st = box.TextStyle;
    kdxUnicodeInfo_t& u = Text->unicodeinfo;
    const u16 total = u.len;
    if (width_of(&st, u.data, 0, total) <= box.TextPos.w) {
      u.lines[0] = {0, total};
      return 0;
    }
    const u16 glyph = glyph_of_byte(Text, index);
    u16 first = u.lines[0].offset, count = u.lines[0].length;
    if (first + count > total) count = u16(total - first);
    if (width_of(&st, u.data, first, u16(first + count)) > box.TextPos.w)
      count = kreGetEnableNbCharNew(u16(box.TextPos.w), st.fontsize, st.fontstyle, u.data + first);
    if (glyph <= first && first > 0) {
      first = glyph > 0 ? u16(glyph - 1) : 0;
      count = kreGetEnableNbCharNew(u16(box.TextPos.w), st.fontsize, st.fontstyle, u.data + first);
    } else if (glyph >= first + count) {
      // The view ends at the cursor.
      u16 from = glyph;
      while (from > 0 && width_of(&st, u.data, u16(from - 1), glyph) <= box.TextPos.w) --from;
      first = from;
      count = u16(glyph - from);
    }
    if (first + count > total) count = u16(total - first);
    u.lines[0] = {first, count};
    ti.lines[0] = {byte_of_glyph(Text, first), u16(byte_of_glyph(Text, u16(first + count)) - byte_of_glyph(Text, first))};
  }
  return 0;
}

void kcp_MakeCursorObjWithTimer(kdxCursor_t* cursor) {
  RtkStopTimer(LK_TIMER_CURSOR);
  restart_timer();
  cursor->state = KDX_CURSORSTATE_HIDE;
}

namespace {

void fill(const kdxArea_t& a, bool opaque, t_ColorMain colour) {
  if (a.w <= 0 || a.h <= 0) return;
  const Position_t p{a.x, a.y, a.w, a.h};
  if (opaque) DrawFillBox(p, colour, 3);
  else
    lk_DrawTransparentScreenFillBox(&p, 0, 3, lkwdg3_56GetWidgetOpacity(LK_CURSOR_WIDGET), 0,
                                    lkwdg3_53GetWidgetColor(LK_CURSOR_WIDGET), 3);
}

void draw_cursor(const kdxArea_t* Textpos, kdxCursor_t* c, bool opaque, t_ColorMain colour, s16 limit) {
  (void)Textpos;
  RtkStopTimer(LK_TIMER_CURSOR);
  kdxArea_t a = c->area;
  bool once = false;  // drawn now and nothing more (the reverse box)
  switch (c->style) {
    case KDX_CURSORSTYLE_BAR:
      if (a.w != 1) a.x = s16(a.x + a.w);
      a.w = 1;
      break;
    case KDX_CURSORSTYLE_UNDERLINE:
      if (a.w != 1) {
        a.y = s16(a.y + a.h - 2);
        a.h = 2;
      }
      break;
    case KDX_CURSORSTYLE_REVERSE:
      if (a.w < 1) a.w = 1;
      once = true;
      break;
    case KDX_CURSORSTYLE_CHAR:
    case KDX_CURSORSTYLE_WORD:
      if (a.x + a.w > limit) a.w = s16(limit - a.x);
      break;
    default: return;
  }
  if (c->style == KDX_CURSORSTYLE_BAR || c->style == KDX_CURSORSTYLE_UNDERLINE) {
    if (a.x < 1) a.x = 1;
    if (a.x > limit - 2) a.x = s16(limit - 2);
  }
  if (once) {
    fill(a, opaque, colour);
    c->area = a;
    return;
  }
  if (c->style == KDX_CURSORSTYLE_WORD && (c->wordlength == 0 || c->index == 0)) return;
  auto draw = [&] {
    if (c->style == KDX_CURSORSTYLE_WORD && c->startarea.y != c->area.y) {
      // Over several rows: the rest of the first row, the full rows between, the start of the last.
      const kdxArea_t s = c->startarea;
      fill({s.x, s.y, s16(limit - s.x), s.h}, opaque, colour);
      for (s16 y = s16(s.y + s.h); y < c->area.y; y = s16(y + s.h)) fill({0, y, limit, s.h}, opaque, colour);
      fill({0, c->area.y, s16(c->area.x + c->area.w), c->area.h}, opaque, colour);
    } else {
      fill(a, opaque, colour);
    }
  };
  if (c->state == KDX_CURSORSTATE_OFF) return;
  if (c->Op == KDX_CURSOROP_HIDE) {
    if (c->state == KDX_CURSORSTATE_SHOW) {
      draw();
      c->state = KDX_CURSORSTATE_HIDE;
    }
  } else {
    draw();
    c->state = c->state == KDX_CURSORSTATE_SHOW ? KDX_CURSORSTATE_HIDE : KDX_CURSORSTATE_SHOW;
    if (c->style == KDX_CURSORSTYLE_BAR || c->style == KDX_CURSORSTYLE_UNDERLINE) restart_timer();
  }
  c->area = a;
}

}  // namespace

void kdxDisplayCursor(const kdxArea_t* Textpos, kdxCursor_t* cursor) {
  draw_cursor(Textpos, cursor, false, 0, LK_CURSOR_LIMIT);
}
void kdxDisplayColorCursor(const kdxArea_t* Textpos, kdxCursor_t* cursor, t_ColorMain vl_Color) {
  draw_cursor(Textpos, cursor, true, vl_Color == 0xFFFF ? 0 : vl_Color, LK_CURSOR_LIMIT);
}

// ---- moving between wrapped lines -----------------------------------------------------------------
u8 kcp_CursorMove(InputBox_t* pCom, u8 Event) {
  constexpr u8 KEY_UP = 4, KEY_DOWN = 5;
  if (Event != KEY_UP && Event != KEY_DOWN) return 0;
  kdxText_t& t = pCom->DspData;
  const kdxUnicodeInfo_t& u = t.unicodeinfo;
  if (u.nb_lines == 0 || u.data == nullptr) return 0;
  const u16 pos = glyph_of_byte(&t, pCom->cursor.index == KDX_NO_CURSOR ? 0 : pCom->cursor.index);
  // The current line: the one whose range holds the cursor; a gap belongs to the line before.
  u16 line = u16(u.nb_lines - 1);
  for (u16 i = 0; i < u.nb_lines; ++i) {
    if (i + 1 < u.nb_lines && pos < u.lines[i + 1].offset) {
      line = i;
      break;
    }
  }
  const kdxTextLineInfo_t cur = u.lines[line];
  const u16 in_line = pos > cur.offset + cur.length ? cur.length : pos > cur.offset ? u16(pos - cur.offset) : 0;
  const u16 column = width_of(&pCom->TextStyle, u.data + cur.offset, 0, in_line);
  u16 target = pos;
  if (Event == KEY_UP) {
    if (line == 0) target = cur.offset;
    else {
      const kdxTextLineInfo_t up = u.lines[line - 1];
      target = up.offset;
      if (column > 0) {
        u16 n = 0;
        while (n < up.length && width_of(&pCom->TextStyle, u.data + up.offset, 0, u16(n + 1)) <= column) ++n;
        if (n < up.length) {
          const u16 w0 = width_of(&pCom->TextStyle, u.data + up.offset, 0, n);
          const u16 w1 = width_of(&pCom->TextStyle, u.data + up.offset, 0, u16(n + 1));
          if (column - w0 > (w1 - w0) / 2) ++n;
        }
        target = u16(up.offset + n);
      }
    }
  } else {
    const u16 end = u16(cur.offset + cur.length);
    if (line + 1 >= u.nb_lines) {
      if (pos >= end) return 0;
      target = end;
    } else {
      const kdxTextLineInfo_t down = u.lines[line + 1];
      target = down.offset;
      if (pos == 0 && down.length > 0) target = u16(down.offset + 1);
      else if (column > 0) {
        u16 n = 0;
        while (n < down.length && width_of(&pCom->TextStyle, u.data + down.offset, 0, u16(n + 1)) <= column) ++n;
        if (n < down.length) {
          const u16 w0 = width_of(&pCom->TextStyle, u.data + down.offset, 0, n);
          const u16 w1 = width_of(&pCom->TextStyle, u.data + down.offset, 0, u16(n + 1));
          if (column - w0 > (w1 - w0) / 2) ++n;
        }
        target = u16(down.offset + n);
      }
    }
  }
  if (target > u.len) target = u.len;
  if (target == pos && Event == KEY_UP && line == 0 && pos == cur.offset) return 0;
  const u16 byte = byte_of_glyph(&t, target);
  pCom->cursor.index = byte;
  gs_Editor.s_InputBox.cursor.index = byte;
  edp0_SetCursorPos(byte, u16(GetNbUTF8Char(t.textinfo.data, byte)));
  return 1;
}
