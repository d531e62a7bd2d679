// Vector text drawing and measuring: decodes a run (UCS-2, UTF-8 or KS C 5601), turns each
// character into a glyph through the engine, places it with the target's clip rectangle and
// rotation, hands it to the writer of the target's pixel format, and keeps the run's width
// and bounding box. Measuring is drawing without a target.
#include <cstring>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "mmi_draw/qt_port.h"
#include "qt_internal.h"

namespace {

// Decodes one character at `p` (`avail` bytes left): its code and its byte count.
int decode(const u8* p, int avail, int encoding, int* bytes) {
  if (encoding == QT_ENC_UCS2) {
    *bytes = 2;
    return avail >= 2 ? p[0] | p[1] << 8 : p[0];
  }
  if (encoding == QT_ENC_UTF8) {
    const u8 c = p[0];
    auto cont = [&](int i) { return i < avail && p[i] >= 0x80; };
    if (c >= 0xF0 && cont(1) && cont(2) && cont(3)) {
      *bytes = 4;
      return int(((u32(c & 7) << 18) | (u32(p[1] & 0x3F) << 12) | (u32(p[2] & 0x3F) << 6) | (p[3] & 0x3F)) & 0xFFFF);
    }
    if (c >= 0xE0 && cont(1) && cont(2)) {
      *bytes = 3;
      return ((c & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F);
    }
    if (c >= 0xC0 && cont(1)) {
      *bytes = 2;
      return ((c & 0x3F) << 6) | (p[1] & 0x3F);
    }
    *bytes = 1;
    return c;
  }
  // KS C 5601: single bytes below 0x81; the conversion table is not built, so two-byte
  // codes end the run.
  if (p[0] < 0x81) {
    *bytes = 1;
    return p[0];
  }
  *bytes = 2;
  return 0;
}

// The text angle of the engine: (360 - text angle - screen angle) mod 360.
void set_rotation(PVIDEO_TARGET t) {
  int angle = 0;
  if (t != nullptr) angle = ((360 - t->nTextAngle - t->nScreenAngle) % 360 + 360) % 360;
  if (angle == g_qt.rotation) return;
  g_qt.rotation = angle;
  FT_Vector unit;
  FT_Vector_Unit(&unit, FT_Angle(angle) << 16);
  g_qt.rotate_matrix = {unit.x, -unit.y, unit.y, unit.x};
  qt_ClearCache();
}

// The screen angle a target was last drawn with; a change clears the caches.
void check_screen_angle(PVIDEO_TARGET t) {
  for (int i = 0; i < g_qt.prev_angle_count; ++i) {
    if (g_qt.prev_angles[i].target != t) continue;
    if (g_qt.prev_angles[i].angle != t->nScreenAngle) {
      qt_ClearCache();
      g_qt.prev_angles[i].angle = t->nScreenAngle;
    }
    return;
  }
  if (t->nScreenAngle != 0) qt_ClearCache();
  // A 65th target takes the oldest entry's place.
  const int slot = g_qt.prev_angle_count < 64 ? g_qt.prev_angle_count++ : 63;
  g_qt.prev_angles[slot] = {t->nScreenAngle, t};
}

void turn_point(PVIDEO_TARGET t, int* x, int* y) {
  const int px = *x, py = *y;
  switch (t->nScreenAngle) {
    case 90: *x = t->width - py; *y = px; break;
    case 180: *x = t->width - px; *y = t->height - py; break;
    case 270: *x = py; *y = t->height - px; break;
    default: break;
  }
}

}  // namespace

int qt_DrawText_normal(PVIDEO_TARGET target, PQFont font, int x, int y, int width, int height, const void* text,
                       int length, int encoding, u32 colour, int flags, int attr, int* advances) {
  g_qt.attribute = flags;
  g_qt.attr_value = u32(attr);
  g_qt.bbox[0] = g_qt.bbox[1] = 32000;
  g_qt.bbox[2] = g_qt.bbox[3] = -32000;
  if (font == nullptr || g_qt.library == nullptr) return QT_ERR_NO_FONT;
  if (g_qt.keep_height == 1) {
    width = qt_MulDiv(font->EMsize, width, font->height);
    height = qt_MulDiv(font->EMsize, height, font->height);
  } else if (g_qt.keep_height == 2) {
    height = qt_MulDiv(font->EMsize, height, font->height);
  }
  if (width <= 0 || height <= 0) return QT_ERR_SIZE;
  const int ascent = g_qt.flash_text ? 0 : font->ascent * height / font->EMsize;
  const int baseline = y + ascent;
  const u8* p = static_cast<const u8*>(text);
  if (encoding == QT_ENC_UCS2) length *= 2;
  int pen = 0, glyphs = 0, used = 0;
  while (p != nullptr && used < length) {
    int bytes = 1;
    int code = decode(p + used, length - used, encoding, &bytes);
    const int last_byte = used + bytes - 1;
    used += bytes;
    if (encoding == QT_ENC_KSC && code == 0) break;
    if (code < 0x20 || (code >= 0x7F && code <= 0x9F) || code == 0xAD) continue;
    if (code == 0xA0) code = 0x20;
    const bool single = code < 0x80;
    // Ideographs and box-drawing characters are drawn without hinting.
    const bool no_hint = (code >= 0x4E00 && code <= 0x9FFF) || (code & 0x2500) == 0x2500;
    const int saved_hint = g_qt.hinted;
    if (no_hint) g_qt.hinted = 0;
    if (qt_GetGlyphIndexFromUnicode(font, code) == 0 && g_qt.notdef != 0) code = g_qt.notdef;
    QBITMAP bm{};
    int left = 0, top = 0, advance = 0;
    const int rc = qt_GetGlyphBitmap(font, width, height, code, flags, &bm, &left, &top, &advance);
    g_qt.hinted = saved_hint;
    if (rc != 0) {
      qt_ReleaseGlyph();
      if (target != nullptr) g_qt.current_text_width = pen;
      return QT_ERR_GLYPH;
    }
    if (bm.mode == 1 && (flags & QT_STYLE_BOLD)) advance += 1;
    int gx = x + pen, gy = baseline;
    if (target != nullptr && g_qt.rotation != 0) {
      // The pen and the drop to the baseline both turn with the text: on a turned screen
      // the baseline lies beside the line's start, not below it.
      FT_Vector v = {FT_Pos(pen) << 6, FT_Pos(-ascent) << 6};
      FT_Vector_Transform(&v, &g_qt.rotate_matrix);
      gx = x + int(v.x >> 6);
      gy = y - int(v.y >> 6);
    }
    const int cols = bm.mode == 9 || bm.mode == 11 ? bm.width / 3 : bm.width;
    const int rows = bm.mode == 10 || bm.mode == 12 ? bm.rows / 3 : bm.rows;
    const int bl = gx + left, bt = gy - top;
    if (bm.buffer != nullptr) {
      if (bl < g_qt.bbox[0]) g_qt.bbox[0] = bl;
      if (bt < g_qt.bbox[1]) g_qt.bbox[1] = bt;
      if (bl + cols > g_qt.bbox[2]) g_qt.bbox[2] = bl + cols;
      if (bt + rows > g_qt.bbox[3]) g_qt.bbox[3] = bt + rows;
    }
    if (target != nullptr && target->videoMap != 1 && target->pixelType < 32) {
      if (t_qt_Writer w = qt_WriterOf(target->pixelType))
        w(target, gx, gy, height, (font->height * height / font->EMsize - height) / 2, &bm, left, top, colour, flags,
          u32(attr));
    }
    qt_ReleaseGlyph();
    const int step = qt_MulDiv(advance, single ? g_qt.eng_space : g_qt.han_space, 1000);
    if (advances != nullptr) advances[last_byte] = step;
    pen += step;
    ++glyphs;
  }
  if (target != nullptr) {
    g_qt.current_text_width = pen;
    return glyphs;
  }
  return pen;
}

int qt_DrawText(PVIDEO_TARGET target, PQFont font, int x, int y, int width, int height, const void* text, int length,
                int encoding, u32 colour, int flags, int attr, int* advances) {
  qt_MutexLock();
  const int saved_lcd = g_qt.lcd_mode, saved_hint = g_qt.hinted, saved_auto = g_qt.autohint;
  if (target != nullptr) {
    if (target->videoMap == 1) {
      g_qt.lcd_mode = 5;
      g_qt.hinted = height >= 11 && height <= 24;
    } else if (target->videoMap == 2) {
      g_qt.lcd_mode = 0;
      g_qt.hinted = height >= 11 && height <= 23;
    } else {
      g_qt.lcd_mode = 2;
      check_screen_angle(target);
    }
    turn_point(target, &x, &y);
    const int type = target->pixelType;
    if (type == 0 || type == 13 || type == 22 || type == 30 || type == 31 || type == 17 || type == 18 || type == 24 ||
        type == 25) {
      g_qt.lcd_mode = 0;
      if (type == 17 || type == 18 || type == 24 || type == 25) flags &= 0x1007;
    }
    if (type == 14 || type == 23 || type == 28 || type == 29) g_qt.lcd_mode = 0;   // alpha layers take one coverage
  }
  set_rotation(target);
  if (width > 24 || height > 24) g_qt.lcd_mode = 0;
  if (flags & (0x8 | 0x10 | 0x20 | 0x80 | 0x100)) g_qt.lcd_mode = 0;
  if (g_qt.gray_scale) g_qt.lcd_mode = 0;
  const int result = qt_DrawText_normal(target, font, x, y, width, height, text, length, encoding, colour, flags, attr,
                                        advances);
  if (target != nullptr && result >= 0 && (flags & (QT_STYLE_UNDERLINE | QT_STYLE_STRIKE)) && target->nTextAngle == 0) {
    const int J = qt_MulDiv(font->ascent - font->descent, height, font->EMsize);
    const int t = J / 20 + 1;
    int y0 = y + J - t, y1 = y + J;
    if (flags & QT_STYLE_STRIKE) {
      y0 = y + J / 2;
      y1 = y0 + t;
    }
    qt_DrawRectangle(target, x, y0, x + g_qt.current_text_width, y1, colour);
  }
  g_qt.lcd_mode = saved_lcd;
  g_qt.hinted = saved_hint;
  g_qt.autohint = saved_auto;
  qt_MutexUnlock();
  return result;
}

int qt_GetTextWidth(PQFont font, int width, int height, const void* text, int length, int encoding, int flags,
                    int attr) {
  return qt_DrawText(nullptr, font, -1024, -1024, width, height, text, length, encoding, 0, flags, attr, nullptr);
}

int qt_GetTextBytes(int max_width, PQFont font, int width, int height, const void* text, int length, int encoding,
                    int flags, int attr) {
  int adv[1024] = {};
  const int bytes = encoding == QT_ENC_UCS2 ? length * 2 : length;
  if (bytes > 1024) return 0;
  const int w = qt_DrawText(nullptr, font, -1024, -1024, width, height, text, length, encoding, 0, flags, attr, adv);
  if (w <= max_width) return 0;
  int sum = 0;
  for (int i = 0; i < bytes; ++i) {
    sum += adv[i];
    if (sum > max_width) return i;
  }
  return 0;
}

void qt_GetTextBBOX(int* left, int* top, int* right, int* bottom) {
  *left = g_qt.bbox[0];
  *top = g_qt.bbox[1];
  *right = g_qt.bbox[2];
  *bottom = g_qt.bbox[3];
}

int qt_GetCurrentTextWidth() { return g_qt.current_text_width; }

void qt_DrawRectangle(PVIDEO_TARGET t, int x0, int y0, int x1, int y1, u32 colour) {
  if (t == nullptr || t->pPixelBuffer == nullptr) return;
  if (x0 < t->left) x0 = t->left;
  if (y0 < t->top) y0 = t->top;
  if (x1 > t->right) x1 = t->right;
  if (y1 > t->bottom) y1 = t->bottom;
  if (x0 < 0) x0 = 0;
  if (y0 < 0) y0 = 0;
  if (x1 > t->width) x1 = t->width;
  if (y1 > t->height) y1 = t->height;
  const u32 r = (colour >> 16) & 255, g = (colour >> 8) & 255, b = colour & 255;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      u8* p = t->pPixelBuffer + y * t->pitch + x * t->bpPixel / 8;
      if (t->bpPixel == 32) {
        u32 v = colour;
        if (t->pixelType == 21) v = (r >> 2) << 26 | (g >> 2) << 20 | ((b >> 2) >> 2) << 16 | ((b >> 2) & 3);
        std::memcpy(p, &v, 4);
      } else if (t->bpPixel == 16) {
        u16 v;
        if (t->pixelType == 23) v = u16(((colour >> 28) & 15) << 12 | (r >> 4) << 8 | (g >> 4) << 4 | (b >> 4));
        else if (t->pixelType == 27) v = u16((r >> 3) << 10 | (g >> 3) << 5 | (b >> 3));
        else v = u16((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3));
        std::memcpy(p, &v, 2);
      }
    }
}
