// Pixel operations, the blitters of the stored bitmap formats, the bitmap drawers by version,
// glyphs with their effects, and the ten full-screen layers (see mmi_draw/lk_prim.h).
#include <algorithm>
#include <array>
#include <cstring>

#include "kernel/rtk.h"
#include "mmi_draw/lk_prim.h"
#include "mmi_draw/lkwdg.h"
#include "prim_internal.h"

t_lkresLayer a_lkresLayer[LK_NB_LAYERS];

namespace {

bool lk_IsGrey(t_ColorMain o) {
  const int g = (o >> 3) & 0xF8;
  return g == ((o >> 8) & 0xF8) && g == ((o & 0x1F) << 3);
}
int lk_Coverage(t_ColorMain o) { return (o >> 3) & 0xFC; }  // g(O)

t_ColorMain lk_To4444(t_ColorMain top, t_ColorMain colour) {
  return static_cast<t_ColorMain>((((top >> 3) & 0xF0) << 8) | (((colour >> 8) & 0xF0) << 4) | ((colour >> 3) & 0xF0) |
                                  ((colour & 0x1F) >> 1));
}

// Operation 33 (and 7) onto a pixel without alpha plane.
void lk_KeyedBlend(t_ColorMain* dst, t_ColorMain o, int a) {
  if (a >= 255) {
    *dst = o;
  } else if (a > 0) {
    *dst = lk_Blend(*dst, o, a);
  }
}

}  // namespace

void lkwdg02_DrawPixelRGB565(t_ColorMain* dst, const t_LkPixelItem* p, u8 op) {
  if (dst == nullptr || p == nullptr) return;
  const t_ColorMain o = p->v_OrgnClr, t = p->v_TrnsClr, k = p->v_TrnspClr;
  const int a = p->v_Opc;
  if (op == 0) {
    *dst = o;
    return;
  }
  if (o == k) return;
  switch (op) {
    case 7:
    case 33: lk_KeyedBlend(dst, o, a); break;
    case 36: *dst = o == 0 ? t : o; break;
    case 37:
      if (lk_IsGrey(o)) {
        int c = lk_Coverage(o);
        if (a != 255) c = c * a / 255;
        if (c != 0) *dst = lk_Blend(*dst, t, c);
      } else {
        lk_KeyedBlend(dst, o, a);
      }
      break;
    case 38:
      if (o != 0) {
        *dst = o;
      } else if (a >= 255) {
        *dst = t;
      } else if (a >= 1) {
        *dst = lk_Blend(*dst, t, a);
      } else {
        *dst = 0;
      }
      break;
    case 39: {
      int c = lk_Coverage(o);
      if (a != 0) c = c * a / 255;
      *dst = c == 0 ? p->v_BgClr : lk_Blend(p->v_BgClr, t, c);
      break;
    }
    case 40:
      if (lk_IsGrey(o)) {
        if (lk_Coverage(o) != 0) *dst = lk_To4444(o, t);
      } else {
        *dst = lk_To4444(o, o);
      }
      break;
    default: break;
  }
}

void lkwdg02_DrawPixelRGB565Alpha(t_ColorMain* dst, u8* alpha, const t_LkPixelItem* p, u8 op) {
  if (dst == nullptr || alpha == nullptr || p == nullptr) return;
  const t_ColorMain o = p->v_OrgnClr, t = p->v_TrnsClr, k = p->v_TrnspClr;
  if (op == 0) {
    *dst = o;
    *alpha = o == k ? 0 : 255;
    return;
  }
  if (op == 48) {
    *dst = o;
    return;
  }
  if (o == k) return;
  switch (op) {
    case 7:
    case 33: *dst = o; *alpha = 255; break;
    case 36: *dst = o == 0 ? t : o; *alpha = 255; break;
    case 37:
      if (lk_IsGrey(o)) {
        const int c = lk_Coverage(o);
        if (c != 0) *dst = lk_Blend(*dst, t, c);
        *alpha = lk_AccumulateAlpha(*alpha, c);
      } else {
        *dst = o;
        *alpha = 255;
      }
      break;
    case 38:
    case 40:
      lkwdg02_DrawPixelRGB565(dst, p, op);
      *alpha = 255;
      break;
    case 39: {
      const int c = lk_Coverage(o);
      *dst = c == 0 ? p->v_BgClr : lk_Blend(*dst, t, c);
      *alpha = 255;
      break;
    }
    default: break;
  }
}

void lkwdg02_DrawAlphaPixelRGB565A8(t_ColorMain* dst, u8 v_Alpha, const t_LkPixelItem* p, u8 op) {
  if (dst == nullptr || p == nullptr) return;
  if (op == 37) {
    const int w = p->v_Opc * v_Alpha / 255;
    *dst = lk_Blend(*dst, p->v_OrgnClr == p->v_TrnspClr ? p->v_TrnsClr : p->v_OrgnClr, w);
  } else {
    *dst = lk_Blend(*dst, p->v_OrgnClr, v_Alpha);
  }
}

void lkwdg02_DrawAlphaPixelRGB565A8Alpha(t_ColorMain* dst, u8* alpha, u8 v_Alpha, const t_LkPixelItem* p, u8 op) {
  if (dst == nullptr || alpha == nullptr || p == nullptr) return;
  if (op == 37) {
    *dst = lk_Blend(*dst, p->v_OrgnClr == p->v_TrnspClr ? p->v_TrnsClr : p->v_OrgnClr, v_Alpha);
  } else if (op == 48) {
    *dst = p->v_OrgnClr;
  } else {
    *dst = lk_Blend(*dst, p->v_OrgnClr, v_Alpha);
  }
  *alpha = lk_AccumulateAlpha(*alpha, v_Alpha);
}

// ---- blitters --------------------------------------------------------------------------------------------
namespace {

bool lk_CanBlit(const t_LkDisplayItem* item, const t_LkPixelItem* pix) {
  return item != nullptr && pix != nullptr && item->s_ImgItem.p_ImgBuf != nullptr && item->s_LcdTrgt.p_ScrBuf != nullptr;
}

// One source pixel O through the operation onto buffer index i.
void lk_PutPixel(const t_LkDisplayItem* item, t_LkPixelItem* pix, u32 i, t_ColorMain o, u8 op) {
  auto* screen = reinterpret_cast<t_ColorMain*>(item->s_LcdTrgt.p_ScrBuf);
  pix->v_OrgnClr = o;
  if (item->s_LcdTrgt.p_AlphaBuf != nullptr) {
    lkwdg02_DrawPixelRGB565Alpha(&screen[i], &item->s_LcdTrgt.p_AlphaBuf[i], pix, op);
  } else {
    lkwdg02_DrawPixelRGB565(&screen[i], pix, op);
  }
}

// The level (0..3 for four-grey, 0..1 for one-bit) of source pixel s of a banded image.
u32 lk_BandLevel(const u8* image, u32 width, u32 s, bool four_grey) {
  const u32 row = s / width, col = s % width;
  const u32 band = row / 8, bit = row % 8;
  if (!four_grey) return (image[band * width + col] >> bit) & 1u;
  const u8* column = &image[band * width * 2 + col * 2];
  return ((column[0] >> bit) & 1u) | (((column[1] >> bit) & 1u) << 1);
}

}  // namespace

void lkwdg02_DisplayItemRGB565(t_LkDisplayItem* item, const t_LkPixelItem* pix) {
  if (!lk_CanBlit(item, pix)) return;
  t_LkPixelItem p = *pix;
  const u8* image = item->s_ImgItem.p_ImgBuf;
  lk_WalkItem(item, [&](u32 s, u32 i) {
    lk_PutPixel(item, &p, i, static_cast<t_ColorMain>(image[2 * s] | (image[2 * s + 1] << 8)), item->v_OprType);
  });
}

void lkwdg02_DisplayItemRGB565Alpha(t_LkDisplayItem* item, const t_LkPixelItem* pix) {
  if (!lk_CanBlit(item, pix)) return;
  t_LkPixelItem p = *pix;
  const u8* image = item->s_ImgItem.p_ImgBuf;
  auto* screen = reinterpret_cast<t_ColorMain*>(item->s_LcdTrgt.p_ScrBuf);
  u8* alpha = item->s_LcdTrgt.p_AlphaBuf;
  lk_WalkItem(item, [&](u32 s, u32 i) {
    p.v_OrgnClr = static_cast<t_ColorMain>(image[3 * s] | (image[3 * s + 1] << 8));
    const u8 a = image[3 * s + 2];
    if (alpha != nullptr) {
      lkwdg02_DrawAlphaPixelRGB565A8Alpha(&screen[i], &alpha[i], a, &p, item->v_OprType);
    } else {
      lkwdg02_DrawAlphaPixelRGB565A8(&screen[i], a, &p, item->v_OprType);
    }
  });
}

void lkwdg02_DisplayItemBW(t_LkDisplayItem* item, const t_LkPixelItem* pix) {
  if (!lk_CanBlit(item, pix)) return;
  t_LkPixelItem p = *pix;
  const u8* image = item->s_ImgItem.p_ImgBuf;
  const u32 width = item->s_ImgItem.s_Sz.w;
  lk_WalkItem(item, [&](u32 s, u32 i) {
    lk_PutPixel(item, &p, i, lk_BandLevel(image, width, s, false) != 0 ? pix->v_TrnsClr : pix->v_BgClr, 33);
  });
}

void lkwdg02_DisplayItem4G(t_LkDisplayItem* item, const t_LkPixelItem* pix) {
  if (!lk_CanBlit(item, pix)) return;
  t_LkPixelItem p = *pix;
  const u8* image = item->s_ImgItem.p_ImgBuf;
  const u32 width = item->s_ImgItem.s_Sz.w;
  const t_ColorMain t = pix->v_TrnsClr;
  const int sum = ((t >> 8) & 0xF8) + ((t >> 3) & 0xFC) + ((t & 0x1F) << 3);
  const t_ColorMain contrast = sum < 384 ? 0xFFFF : 0x0000;
  const std::array<t_ColorMain, 4> levels = {
      pix->v_TrnspClr == LK_TRANSPARENT_KEY ? LK_TRANSPARENT_KEY : pix->v_BgClr, lk_Blend(t, contrast, 0xA8),
      lk_Blend(t, contrast, 0x54), t};
  lk_WalkItem(item, [&](u32 s, u32 i) { lk_PutPixel(item, &p, i, levels[lk_BandLevel(image, width, s, true)], 33); });
}

// ---- bitmaps by version ----------------------------------------------------------------------------------
namespace {

// Sets the shared display item up for a bitmap on the working screen.
t_LkDisplayItem& lk_BitmapItem(s16 x, s16 y, const Bitmap_t& bitmap, u8 type, u8 op, bool own_clip) {
  t_LkDisplayItem& item = gs_LkDspItem;
  item = t_LkDisplayItem{};
  lkwdg02_MakeLcdTarget(&item.s_LcdTrgt, CurWorkingScreen);
  item.s_ImgItem = {type, bitmap.bitmap, {static_cast<u16>(bitmap.width), static_cast<u16>(bitmap.height)}};
  item.s_DspPos = {x, y};
  item.s_MvOffset = {1, 1};
  item.s_MvDirection = {1, 1};
  item.v_OprType = op;
  if (own_clip) item.s_LcdTrgt.s_ClipArea = {{x, y}, {static_cast<u16>(bitmap.width), static_cast<u16>(bitmap.height)}};
  return item;
}

bool lk_BitmapUsable(const Bitmap_t& b) { return b.bitmap != nullptr && b.width > 0 && b.height > 0; }

void lk_Draw16(s16 x, s16 y, const Bitmap_t& bitmap, u8 rop, bool with_alpha) {
  if (!lk_BitmapUsable(bitmap)) return;
  t_LkDisplayItem& item =
      lk_BitmapItem(x, y, bitmap, with_alpha ? LK_IMG_TYPE_RGB565ALPHA : LK_IMG_TYPE_RGB565, rop, false);
  const t_LkPixelItem pix{0, gs_TransColor, gv_BGColor, rop == 7 ? t_ColorMain{0xFFFF} : LK_TRANSPARENT_KEY,
                          gv_Opacity * 255 / 100};
  if (with_alpha) {
    lkwdg02_DisplayItemRGB565Alpha(&item, &pix);
  } else {
    lkwdg02_DisplayItemRGB565(&item, &pix);
  }
}

}  // namespace

void drawbitmapColor_v1(s16 x, s16 y, Bitmap_t bitmap, u8 rop) {
  if (!lk_BitmapUsable(bitmap)) return;
  t_LkDisplayItem& item = lk_BitmapItem(x, y, bitmap, LK_IMG_TYPE_BW, rop, true);
  t_LkPixelItem pix{0, 0x0000, 0xFFFF, LK_TRANSPARENT_KEY, 255};
  if (rop == 7) {
    pix.v_TrnsClr = gs_TransColor;
    pix.v_TrnspClr = 0xFFFF;
  } else if (rop == 4) {
    pix.v_TrnsClr = 0xFFFF;
    pix.v_BgClr = 0x0000;
  }
  lkwdg02_DisplayItemBW(&item, &pix);
}

void drawbitmapColor_v2(s16 x, s16 y, Bitmap_t bitmap, u8 rop) { dsc0_DrawFont(x, y, &bitmap, 0x0000, rop, CurWorkingScreen); }

void drawbitmapColor_v4(s16 x, s16 y, Bitmap_t bitmap, u8) {
  if (!lk_BitmapUsable(bitmap)) return;
  t_LkDisplayItem& item = lk_BitmapItem(x, y, bitmap, LK_IMG_TYPE_4G, 33, true);
  const t_LkPixelItem pix{0, 0x0000, 0xFFFF, LK_TRANSPARENT_KEY, 255};
  lkwdg02_DisplayItem4G(&item, &pix);
}

void drawbitmapColor_v6(s16 x, s16 y, Bitmap_t bitmap, u8 rop) { lk_Draw16(x, y, bitmap, rop, false); }
void drawbitmapColor_bitmap_16alpha_compression(s16 x, s16 y, Bitmap_t bitmap, u8 rop) {
  lk_Draw16(x, y, bitmap, rop, true);
}

namespace {
struct t_BitmapDrawRow {
  u16 ntype;
  void (*func)(s16, s16, Bitmap_t, u8);
};
constexpr t_BitmapDrawRow bitmap_drawFuncColor[BITMAP_NB] = {
    {0, nullptr},
    {BITMAP_BW, drawbitmapColor_v1},
    {BITMAP_BW_EXT, drawbitmapColor_v2},
    {BITMAP_4G_EXT, drawbitmapColor_v4},
    {BITMAP_4G_EXT_COM, drawbitmapColor_v4},
    {BITMAP_16BIT_COLOR, drawbitmapColor_v6},
    {BITMAP_16BIT_COMPRESSION, drawbitmapColor_v6},
    {BITMAP_RGB565_COMPRESSION, drawbitmapColor_v6},
    {BITMAP_RGB565_ALPHA_COMPRESSION, drawbitmapColor_bitmap_16alpha_compression},
    {BITMAP_16TO18BIT_COLOR, drawbitmapColor_v6},
};
}  // namespace

void lcd_DrawBitmap(s16 x, s16 y, Bitmap_t bitmap, u8 rop) {
  if (bitmap.version >= BITMAP_NB || bitmap_drawFuncColor[bitmap.version].func == nullptr) return;
  // The one-bit glyph drawer takes the drawing lock itself: taking it here as well would
  // wait on ourselves for ever.
  if (bitmap.version == BITMAP_BW_EXT) {
    drawbitmapColor_v2(x, y, bitmap, rop);
    return;
  }
  lkwdg0_LockWidget();
  bitmap_drawFuncColor[bitmap.version].func(x, y, bitmap, rop);
  lkwdg0_UnlockWidget();
}

// ---- glyphs ----------------------------------------------------------------------------------------------
namespace {
void lk_DrawGlyph(int x, int y, const Bitmap_t* glyph, t_ColorMain colour, u8 rop, u8 lcd, bool four_grey) {
  if (glyph == nullptr || !lk_BitmapUsable(*glyph)) return;
  lkwdg0_LockWidget();
  const int opacity = four_grey ? 255 : gv_Opacity * 255 / 100;
  const auto pass = [&](int px, int py, t_ColorMain tint) {
    t_LkDisplayItem& item = gs_LkDspItem;
    item = t_LkDisplayItem{};
    lkwdg02_MakeLcdTarget(&item.s_LcdTrgt, lcd);
    item.s_ImgItem = {static_cast<u8>(four_grey ? LK_IMG_TYPE_4G : LK_IMG_TYPE_BW), glyph->bitmap,
                      {static_cast<u16>(glyph->width), static_cast<u16>(glyph->height)}};
    item.s_DspPos = {static_cast<s16>(px), static_cast<s16>(py)};
    item.s_MvOffset = {1, 1};
    item.s_MvDirection = {1, 1};
    item.v_OprType = rop;
    // The pass's own rectangle, cut to the buffer by the walk.
    item.s_LcdTrgt.s_ClipArea = {{static_cast<s16>(px), static_cast<s16>(py)},
                                 {static_cast<u16>(glyph->width), static_cast<u16>(glyph->height)}};
    const t_LkPixelItem pix{0, tint, LK_TRANSPARENT_KEY, LK_TRANSPARENT_KEY, opacity};
    if (four_grey) {
      lkwdg02_DisplayItem4G(&item, &pix);
    } else {
      lkwdg02_DisplayItemBW(&item, &pix);
    }
  };
  if (rop == 0x11 || rop == 0x12) {
    const t_ColorMain edge = rop == 0x11 ? 0xFFFF : 0x0000;
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        if (dx != 0 || dy != 0) pass(x + dx, y + dy, edge);
  } else if (rop == 0x13 || rop == 0x14) {
    pass(x + 1, y + 1, rop == 0x13 ? 0xFFFF : 0x0000);
  }
  pass(x, y, colour == LK_TRANSPARENT_KEY ? t_ColorMain{0xF81E} : colour);
  lkwdg0_UnlockWidget();
}
}  // namespace

void dsc0_DrawFont(int x, int y, const Bitmap_t* glyph, t_ColorMain colour, u8 rop, u8 lcd) {
  lk_DrawGlyph(x, y, glyph, colour, rop, lcd, false);
}
void dsc0_DrawFont4G(int x, int y, const Bitmap_t* glyph, t_ColorMain colour, u8 rop, u8 lcd) {
  lk_DrawGlyph(x, y, glyph, colour, rop, lcd, true);
}

// ---- layers ----------------------------------------------------------------------------------------------
void lk_InitLayers() { std::memset(a_lkresLayer, 0, sizeof a_lkresLayer); }

u16 lkwdg02_CreateLayer() {
  for (u16 i = 0; i < LK_NB_LAYERS; ++i) {
    t_lkresLayer& l = a_lkresLayer[i];
    if (l.p_Buffer != nullptr) continue;
    auto* pixels = static_cast<u8*>(Rtk50_11GetDynMemory(RTK_DYN_NO_REPORT | 0, LK_SCREEN_PIXELS * 2));
    auto* alpha = static_cast<t_AlphaMain*>(Rtk50_11GetDynMemory(RTK_DYN_NO_REPORT | 0, LK_SCREEN_PIXELS));
    if (pixels == nullptr || alpha == nullptr) {
      if (pixels != nullptr) RtkReleaseMemory(pixels);
      if (alpha != nullptr) RtkReleaseMemory(alpha);
      return LK_NO_LAYER;
    }
    std::memset(pixels, 0, LK_SCREEN_PIXELS * 2);
    std::memset(alpha, 0, LK_SCREEN_PIXELS);
    l = t_lkresLayer{};
    l.s_Pos = {0, 0, static_cast<s16>(LK_SCREEN_WIDTH), static_cast<s16>(LK_SCREEN_HEIGHT)};
    l.p_Buffer = pixels;
    l.p_Alphbuffer = alpha;
    return i;
  }
  return LK_NO_LAYER;
}

void lkwdg02_PutLayerID(u16 id, u16 index) {
  if (index < LK_NB_LAYERS) a_lkresLayer[index].v_Index = id;
}
u16 lkwdg02_GetIndexByLayerID(u16 id) {
  for (u16 i = 0; i < LK_NB_LAYERS; ++i)
    if (a_lkresLayer[i].v_Index == id) return i;
  return LK_NB_LAYERS;
}
void lkwdg02_ClearLayer(u16 index) {
  if (index >= LK_NB_LAYERS || a_lkresLayer[index].p_Buffer == nullptr) return;
  std::memset(a_lkresLayer[index].p_Buffer, 0, LK_SCREEN_PIXELS * 2);
  std::memset(a_lkresLayer[index].p_Alphbuffer, 0, LK_SCREEN_PIXELS);
}
t_ColorMain* lkwdg02_GetLayerBufferPoint(u16 index) {
  return index < LK_NB_LAYERS ? reinterpret_cast<t_ColorMain*>(a_lkresLayer[index].p_Buffer) : nullptr;
}
t_AlphaMain* lkwdg02_GetLayerAlphaBufferPoint(u16 index) {
  return index < LK_NB_LAYERS ? a_lkresLayer[index].p_Alphbuffer : nullptr;
}
void lkwdg02_DestroyLayer(u16 index) {
  if (index >= LK_NB_LAYERS || a_lkresLayer[index].p_Buffer == nullptr) return;
  RtkReleaseMemory(a_lkresLayer[index].p_Buffer);
  RtkReleaseMemory(a_lkresLayer[index].p_Alphbuffer);
  a_lkresLayer[index] = t_lkresLayer{};
}
void lkwdg02_DestroyALLLayer() {
  for (u16 i = 0; i < LK_NB_LAYERS; ++i) lkwdg02_DestroyLayer(i);
}
bool lkwdg02_CheckLayerExist() { return lkwdg02_GetNumberOfLayer() != 0; }
u16 lkwdg02_GetNumberOfLayer() {
  u16 n = 0;
  for (const t_lkresLayer& l : a_lkresLayer)
    if (l.p_Buffer != nullptr) ++n;
  return n;
}

void lkwdg_CopyLayerToScreen(u8 dst_id, const Position_t* dp, const t_ColorMain* src, const Position_t* sp,
                             const t_AlphaMain* alpha, u8 rop) {
  if (rop != 0x21 || dst_id >= LCD_NB_SCREENS || dp == nullptr || sp == nullptr || src == nullptr || alpha == nullptr)
    return;
  const int W = LK_SCREEN_WIDTH, H = LK_SCREEN_HEIGHT;
  if (sp->x < 0 || sp->y < 0 || dp->x < 0 || dp->y < 0) return;
  if (sp->y * W + sp->x >= W * H || sp->x >= W || sp->y >= H || dp->x >= W || dp->y >= H) return;
  if (sp->w != dp->w || sp->h != dp->h) return;
  const int w = std::min({static_cast<int>(dp->w), W - dp->x, W - sp->x});
  const int h = std::min({static_cast<int>(dp->h), H - dp->y, H - sp->y});
  t_ColorMain* dst = vScreenMem[dst_id];
  for (int r = 0; r < h; ++r) {
    for (int c = 0; c < w; ++c) {
      const int si = (sp->y + r) * W + sp->x + c, di = (dp->y + r) * W + dp->x + c;
      const t_AlphaMain a = alpha[si];
      if (a == 255) {
        dst[di] = src[si];
      } else if (a != 0) {
        dst[di] = lk_Blend(dst[di], src[si], a);
      }
    }
  }
}

void lkwdg_CopyLayerAllToScreen(u8 dst_id, const Position_t* dp, u8 rop) {
  for (u16 i = 0; i < LK_NB_LAYERS && a_lkresLayer[i].p_Buffer != nullptr; ++i) {
    lkwdg_CopyLayerToScreen(dst_id, dp, reinterpret_cast<const t_ColorMain*>(a_lkresLayer[i].p_Buffer), dp,
                            a_lkresLayer[i].p_Alphbuffer, rop);
  }
}
