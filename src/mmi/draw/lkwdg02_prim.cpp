// Screen buffers, the drawing target, the rotation step, the blend rule and the plain-colour
// primitives (see mmi_draw/lk_prim.h).
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "init/defense.h"
#include "mmi_core/lk.h"
#include "mmi_draw/lk_prim.h"
#include "mmi_draw/lkwdg.h"
#include "prim_internal.h"
#include "trace/trace.h"

t_AlphaMain ga_MMIAlphaBuffer[LK_SCREEN_PIXELS];
t_ColorMain ga_TextSlidingScreenMem[LK_NB_SLIDING][LK_SLIDING_WIDTH * LK_SLIDING_HEIGHT];
t_RestoreScrMem ga_RestoreScrMem[LK_NB_RESTORE_SCRMEM];
t_MMIUserScreen gs_MMIUserScreen;
t_AlphaMain ga_LayerAlphaBuffer[LK_SCREEN_PIXELS];
t_LkDisplayItem gs_LkDspItem;
int gv_Opacity = 100;
t_ColorMain gs_TransColor = 0;
t_ColorMain gv_BGColor = 0xFFFF;

void lk_InitPrimData() {
  std::memset(ga_MMIAlphaBuffer, 0, sizeof ga_MMIAlphaBuffer);
  std::memset(ga_TextSlidingScreenMem, 0, sizeof ga_TextSlidingScreenMem);
  std::memset(ga_RestoreScrMem, 0, sizeof ga_RestoreScrMem);
  std::memset(ga_LayerAlphaBuffer, 0, sizeof ga_LayerAlphaBuffer);
  gs_MMIUserScreen = t_MMIUserScreen{};
  gs_LkDspItem = t_LkDisplayItem{};
  gv_Opacity = 100;
  gs_TransColor = 0;
  gv_BGColor = 0xFFFF;
  lk_InitLayers();
}

t_ColorMain* lk_GetScreenBufferPtr(u8 v_ScreenID, u16 v_PosX, u16 v_PosY) {
  if (v_ScreenID >= LCD_NB_SCREENS || v_PosX >= LK_SCREEN_WIDTH || v_PosY >= LK_SCREEN_HEIGHT) return nullptr;
  return &vScreenMem[v_ScreenID][v_PosY * LK_SCREEN_WIDTH + v_PosX];
}

void lcd_SetWorkingScreen(u8 ScreenId) { CurWorkingScreen = ScreenId; }

// ---- blend -----------------------------------------------------------------------------------------------
t_ColorMain lk_Blend(t_ColorMain d, t_ColorMain s, int a) {
  auto mix = [a](int d8, int s8) { return d8 + (((s8 - d8) * a) >> 8); };
  const int r = mix((d >> 8) & 0xF8, (s >> 8) & 0xF8);
  const int g = mix((d >> 3) & 0xFC, (s >> 3) & 0xFC);
  const int b = mix((d & 0x1F) << 3, (s & 0x1F) << 3);
  return static_cast<t_ColorMain>(((r & 0xF8) << 8) | ((g & 0xFC) << 3) | ((b & 0xFF) >> 3));
}

t_AlphaMain lk_AccumulateAlpha(t_AlphaMain alpha, int a) {
  a = std::clamp(a, 0, 255);
  if (alpha == 0) return static_cast<t_AlphaMain>(a);
  return static_cast<t_AlphaMain>(alpha + ((255 - alpha) * a) / 255);
}

// ---- target and rotation ---------------------------------------------------------------------------------
void lkwdg02_MakeLcdTarget(t_LkLcdTarget* t, u8 id) {
  if (t == nullptr) return;
  u16 w = 0, h = 0;
  s32 angle = 0;
  u8* pixels = nullptr;
  u8* alpha = nullptr;
  if (id < LCD_NB_SCREENS) {
    w = LK_SCREEN_WIDTH;
    h = LK_SCREEN_HEIGHT;
    angle = lk_GetUIDirection(&gs_UIDirection) == 1 ? 90 : 0;
    pixels = reinterpret_cast<u8*>(vScreenMem[id]);
    if (id == LCD_SCREEN4 || id == LCD_SCREEN8) alpha = ga_MMIAlphaBuffer;
  } else if (id >= LCD_SCREEN_SLIDING_START && id <= LCD_SCREEN_SLIDING_END) {
    w = LK_SLIDING_WIDTH;
    h = LK_SLIDING_HEIGHT;
    pixels = reinterpret_cast<u8*>(ga_TextSlidingScreenMem[id - LCD_SCREEN_SLIDING_START]);
  } else if (id == LCD_SCREEN_USER) {
    w = gs_MMIUserScreen.v_Width;
    h = gs_MMIUserScreen.v_Height;
    pixels = gs_MMIUserScreen.p_ScreenBuffer;
  } else if (id == LCD_SCREEN_LAYER_USER) {
    w = LK_SCREEN_WIDTH;
    h = LK_SCREEN_HEIGHT;
    pixels = gs_MMIUserScreen.p_ScreenBuffer;
    alpha = ga_LayerAlphaBuffer;
  } else {
    return;
  }
  t->s_Sz = {w, h};
  t->v_BPP = 16;
  t->v_Dummy16 = 0;
  t->v_ScrAngle = angle;
  t->s_ClipArea = {{0, 0}, {w, h}};
  t->p_ScrBuf = pixels;
  t->p_AlphaBuf = alpha;
}

void lkwdg02_MakeRelativePosition(t_LkDisplayItem* item) {
  if (item == nullptr) return;
  t_LkLcdTarget& t = item->s_LcdTrgt;
  const int W = t.s_Sz.w;
  const int x = item->s_DspPos.x, y = item->s_DspPos.y;
  const int iw = item->s_ImgItem.s_Sz.w, ih = item->s_ImgItem.s_Sz.h;
  int ax = x, ay = y, aw = iw, ah = ih;
  if (t.v_ScrAngle == 0) {
    item->s_MvOffset = {1, static_cast<s16>(W)};
    item->s_MvDirection = {1, 1};
  } else if (t.v_ScrAngle == 90) {
    t_LkArea& c = t.s_ClipArea;
    const bool whole = c.s_Pos.x == 0 && c.s_Pos.y == 0 && c.s_Sz.w == LK_SCREEN_WIDTH && c.s_Sz.h == LK_SCREEN_HEIGHT;
    if (!whole) {
      c = t_LkArea{{static_cast<s16>(W - c.s_Pos.y - c.s_Sz.h), c.s_Pos.x}, {c.s_Sz.h, c.s_Sz.w}};
    }
    ax = W - y - ih;
    ay = x;
    aw = ih;
    ah = iw;
    item->s_DspPos = {static_cast<s16>(W - y - 1), static_cast<s16>(x)};
    item->s_MvOffset = {static_cast<s16>(W), -1};
    item->s_MvDirection = {1, -1};
  } else {
    return;
  }
  const t_LkArea& c = t.s_ClipArea;
  item->v_Clipped = !(ax >= c.s_Pos.x && c.s_Pos.x + c.s_Sz.w >= ax + aw && ay >= c.s_Pos.y &&
                      c.s_Pos.y + c.s_Sz.h >= ay + ah);
}

// Walks the item's iw x ih source pixels in row-major order and hands each one whose
// destination passes the clip (always cut to the buffer) to fn(source index, buffer index).
void lk_WalkItem(t_LkDisplayItem* item, const std::function<void(u32, u32)>& fn) {
  lkwdg02_MakeRelativePosition(item);
  const t_LkLcdTarget& t = item->s_LcdTrgt;
  if (t.v_ScrAngle != 0 && t.v_ScrAngle != 90) return;
  const int W = t.s_Sz.w, H = t.s_Sz.h;
  const int cx0 = std::max<int>(t.s_ClipArea.s_Pos.x, 0), cy0 = std::max<int>(t.s_ClipArea.s_Pos.y, 0);
  const int cx1 = std::min<int>(t.s_ClipArea.s_Pos.x + t.s_ClipArea.s_Sz.w, W);
  const int cy1 = std::min<int>(t.s_ClipArea.s_Pos.y + t.s_ClipArea.s_Sz.h, H);
  const int iw = item->s_ImgItem.s_Sz.w, ih = item->s_ImgItem.s_Sz.h;
  const bool turned = t.v_ScrAngle == 90;
  // The start pixel in physical (column, row).
  const int sx = item->s_DspPos.x, sy = item->s_DspPos.y;
  for (int r = 0; r < ih; ++r) {
    for (int c = 0; c < iw; ++c) {
      const int px = turned ? sx - r : sx + c;
      const int py = turned ? sy + c : sy + r;
      if (px < cx0 || px >= cx1 || py < cy0 || py >= cy1) continue;
      fn(static_cast<u32>(r * iw + c), static_cast<u32>(py * W + px));
    }
  }
}

void lkwdg02_DisplayItemColor(t_LkDisplayItem* item, const t_LkPixelItem* pix) {
  if (item == nullptr || pix == nullptr || item->s_LcdTrgt.p_ScrBuf == nullptr) return;
  auto* screen = reinterpret_cast<t_ColorMain*>(item->s_LcdTrgt.p_ScrBuf);
  u8* alpha = item->s_LcdTrgt.p_AlphaBuf;
  const bool invert = item->v_OprType == 3;
  lk_WalkItem(item, [&](u32, u32 i) {
    const t_ColorMain colour = invert ? static_cast<t_ColorMain>(~screen[i]) : pix->v_OrgnClr;
    if (pix->v_Opc >= 255) {
      screen[i] = colour;
    } else if (pix->v_Opc > 0) {
      screen[i] = lk_Blend(screen[i], colour, pix->v_Opc);
    }
    if (alpha != nullptr) alpha[i] = lk_AccumulateAlpha(alpha[i], pix->v_Opc);
  });
}

// ---- filled boxes ----------------------------------------------------------------------------------------
namespace {
// One colour item of (x, y, w, h) on the screen; the caller holds the lock.
void lk_ColourItem(s32 x, s32 y, s32 w, s32 h, t_ColorMain colour, int opacity, u8 rop, u8 screen) {
  if (w <= 0 || h <= 0) return;
  t_LkDisplayItem& item = gs_LkDspItem;
  item = t_LkDisplayItem{};
  item.s_LcdTrgt.p_ScrBuf = nullptr;
  lkwdg02_MakeLcdTarget(&item.s_LcdTrgt, screen);
  item.s_ImgItem = {LK_IMG_TYPE_COLOR, nullptr, {static_cast<u16>(w), static_cast<u16>(h)}};
  item.s_DspPos = {static_cast<s16>(x), static_cast<s16>(y)};
  item.s_MvOffset = {1, 1};
  item.s_MvDirection = {1, 1};
  item.v_OprType = rop;
  const t_LkPixelItem pix{colour, colour, 0xFFFF, LK_TRANSPARENT_KEY, opacity};
  lkwdg02_DisplayItemColor(&item, &pix);
}
}  // namespace

void dsc0_FillBox(u16 x, u16 y, u16 w, u16 h, t_ColorMain color, u16 rop, u8 ScreenId) {
  lkwdg0_LockWidget();
  lk_ColourItem(static_cast<s16>(x), static_cast<s16>(y), w, h, color, 255, static_cast<u8>(rop), ScreenId);
  lkwdg0_UnlockWidget();
}
void lk4_20DrawFillBox(Position_t p, t_ColorMain color, u16 rop, u8 ScreenId) {
  dsc0_FillBox(static_cast<u16>(p.x), static_cast<u16>(p.y), static_cast<u16>(p.w), static_cast<u16>(p.h), color, rop,
               ScreenId);
}
void DrawFillBox(Position_t p, t_ColorMain Color, u16 rop) { lk4_20DrawFillBox(p, Color, rop, LCD_SCREEN1); }
void DrawFillBoxTempScreen(u8 ScreenId, Position_t p, t_ColorMain Color, u16 rop) {
  lk4_20DrawFillBox(p, Color, rop, ScreenId);
}
void FillBoxColorInvalid(s16 x, s16 y, s16 w, s16 h, t_ColorMain color) {
  dsc0_FillBox(static_cast<u16>(x), static_cast<u16>(y), static_cast<u16>(w), static_cast<u16>(h), color, 0, LCD_SCREEN1);
}
void FillBoxColor(s16 x, s16 y, s16 w, s16 h, t_ColorMain color) {
  FillBoxColorInvalid(x, y, w, h, color);
  lkoem31_LcdInvalidate(x, y, w, h, 0, 0);
}
void ClearAllScreenInvalid() { dsc0_FillBox(0, 0, LK_SCREEN_WIDTH, LK_SCREEN_HEIGHT, 0xFFFF, 0, LCD_SCREEN1); }
void lk_ClearScreen(const Position_t* p) {
  if (p != nullptr) lk4_20DrawFillBox(*p, 0xFFFF, 0, LCD_SCREEN1);
}

// ---- lines and frames ------------------------------------------------------------------------------------
void lk_DrawLineScreen(u16 x, u16 y, u16 w, u16 h, t_ColorMain color, u16 rop, u8 screen) {
  dsc0_FillBox(x, y, w, h, color, rop, screen);
}
void DrawHLine(u16 x, u16 y, u16 len, u16 lwi, t_ColorMain color, u16 rop) {
  dsc0_FillBox(x, y, len, lwi, color, rop, LCD_SCREEN1);
}
void DrawVLine(u16 x, u16 y, u16 len, u16 lwi, t_ColorMain color, u16 rop) {
  dsc0_FillBox(x, y, lwi, len, color, rop, LCD_SCREEN1);
}
void lk_DrawBoxScreen(const Position_t* to, u8 w, t_ColorMain color, u16 rop, u8 u, u8 b, u8 l, u8 r, u8 screen) {
  if (to == nullptr) return;
  const auto box = [&](int x, int y, int bw, int bh) {
    dsc0_FillBox(static_cast<u16>(x), static_cast<u16>(y), static_cast<u16>(bw), static_cast<u16>(bh), color, rop, screen);
  };
  if (u != 0) box(to->x, to->y, to->w, w);
  if (b != 0) box(to->x, to->y + to->h - w, to->w, w);
  if (l != 0) box(to->x, to->y, w, to->h);
  if (r != 0) box(to->x + to->w - w, to->y, w, to->h);
}
void Draw_Box(const Position_t* to, u8 w, t_ColorMain color, u16 rop, u8 u, u8 b, u8 l, u8 r) {
  lk_DrawBoxScreen(to, w, color, rop, u, b, l, r, LCD_SCREEN1);
}

// ---- fog ------------------------------------------------------------------------------------------------
void lk_DrawTransparentScreenFillBox(const Position_t* p, u8 position_type, u8 transparent_type, u16 transparency,
                                     u8 screen, u32 colour, u8 rop) {
  const u32 opacity = transparency * 255u / 100u;
  lkwdg0_LockWidget();
  if (p != nullptr) {
    if (p->w < 0 || p->h < 0) {
      tra1_3trace(LK_PROCESS, "LK_ERR_BAD_POSITION x(%d), y(%d), w(%d), h(%d)", p->x, p->y, p->w, p->h);
      lkwdg0_UnlockWidget();
      din3_0GeneralDefense(DIN_FATAL, LK_FATAL_BAD_POSITION, 0, 0);
      return;
    }
    Position_t r = *p;
    if (position_type == 1) {
      t_LkLcdTarget t{};
      lkwdg02_MakeLcdTarget(&t, screen);
      r = {t.s_ClipArea.s_Pos.x, t.s_ClipArea.s_Pos.y, static_cast<s16>(t.s_ClipArea.s_Sz.w),
           static_cast<s16>(t.s_ClipArea.s_Sz.h)};
      if (t.v_ScrAngle == 90 || t.v_ScrAngle == 270) std::swap(r.w, r.h);
    }
    if (transparent_type == FOGGYTYPE_TRANSPARENT && opacity > 0) {
      lk_ColourItem(r.x, r.y, r.w, r.h, static_cast<t_ColorMain>(colour), static_cast<int>(opacity), rop, screen);
    }
  }
  lkwdg0_UnlockWidget();
}
void lk_MakeTransparentScreenColor(const Position_t* p, u8 position_type, u8 transparent_type, u16 transparency,
                                   u8 screen, u32 colour) {
  lk_DrawTransparentScreenFillBox(p, position_type, transparent_type, transparency, screen, colour, 0);
}
void lk_MakeTransparentScreen(const Position_t* p, u8 position_type, u8 transparent_type, u16 transparency, u8 screen) {
  lk_MakeTransparentScreenColor(p, position_type, transparent_type, transparency, screen,
                                transparent_type != 0 ? 0xFFFF : 0x0000);
}

// ---- gradient --------------------------------------------------------------------------------------------
namespace {
// One running value of the gradient: a colour channel in 8-bit space or the opacity.
struct t_Ramp {
  int v_Start, v_Current, v_Step, v_Remainder;
};
t_Ramp lk_MakeRamp(int from, int to, int length) {
  const int delta = std::abs(to - from);
  t_Ramp ramp{from, from, 0, delta % length};
  if (delta != 0) {
    ramp.v_Step = delta / length + (ramp.v_Remainder != 0 ? 1 : 0);
    if (to < from) ramp.v_Step = -ramp.v_Step;
  }
  return ramp;
}
void lk_Advance(t_Ramp& ramp) {
  ramp.v_Current += ramp.v_Step;
  // The rounded-up steps are spent first; then the step moves one unit toward 0.
  if (ramp.v_Remainder != 0 && ramp.v_Current == ramp.v_Start + ramp.v_Step * ramp.v_Remainder)
    ramp.v_Step += ramp.v_Step > 0 ? -1 : 1;
}
}  // namespace

void lk_DrawGradationFillBox(const Position_t* p, u8 type, u16 transparency_src, u16 transparency_dst, u32 colour_src,
                             u32 colour_dst, u8 screen) {
  if (p == nullptr || p->w < 0 || p->h < 0) return;
  const int ts = transparency_src * 255 / 100, td = transparency_dst * 255 / 100;
  const int s = static_cast<t_ColorMain>(colour_src), d = static_cast<t_ColorMain>(colour_dst);
  const int length = type == 1 ? p->h : p->w;
  if (length == 0) return;
  t_Ramp r = lk_MakeRamp((s >> 8) & 0xF8, (d >> 8) & 0xF8, length);
  t_Ramp g = lk_MakeRamp((s >> 3) & 0xFC, (d >> 3) & 0xFC, length);
  t_Ramp b = lk_MakeRamp((s & 0x1F) << 3, (d & 0x1F) << 3, length);
  t_Ramp t = lk_MakeRamp(ts, td, length);
  const int diff = std::max({std::abs(r.v_Start - ((d >> 8) & 0xF8)), std::abs(g.v_Start - ((d >> 3) & 0xFC)),
                             std::abs(b.v_Start - ((d & 0x1F) << 3)), std::abs(ts - td)});
  if (diff == 0) return;
  const int band = length > diff ? length / diff : 1;
  lkwdg0_LockWidget();
  if (type > 1) {
    lkwdg0_UnlockWidget();
    din3_0GeneralDefense(DIN_FATAL, LK_FATAL_BAD_GRADATION, 0, 0);
    return;
  }
  for (int i = 0; i < length; i += band) {
    if (t.v_Current != 0) {
      const t_ColorMain colour = static_cast<t_ColorMain>(((r.v_Current & 0xF8) << 8) | ((g.v_Current & 0xFC) << 3) |
                                                          ((b.v_Current >> 3) & 0x1F));
      if (type == 1) {
        lk_ColourItem(p->x, p->y + i, p->w, band, colour, t.v_Current, 0, screen);
      } else {
        lk_ColourItem(p->x + i, p->y, band, p->h, colour, t.v_Current, 0, screen);
      }
    }
    lk_Advance(r);
    lk_Advance(g);
    lk_Advance(b);
    lk_Advance(t);
  }
  lkwdg0_UnlockWidget();
}

// ---- ellipse and geometry --------------------------------------------------------------------------------
void lk_DrawEllipseScreen(const Position_t* to, u8 w, t_ColorMain color, u16 rop, u8 screen) {
  if (to == nullptr) return;
  const int a = to->w / 2, b = to->h / 2;
  if (a == 0 || b == 0) return;
  const int cx = to->x + a, cy = to->y + b;
  const long a2 = static_cast<long>(a) * a, b2 = static_cast<long>(b) * b;
  const auto plot = [&](int x, int y) {
    const int pts[4][2] = {{cx - x, cy + y}, {cx + x, cy + y}, {cx - x, cy - y}, {cx + x, cy - y}};
    for (const auto& pt : pts) {
      lkwdg0_LockWidget();
      lk_ColourItem(pt[0], pt[1], w, w, color, 255, static_cast<u8>(rop), screen);
      lkwdg0_UnlockWidget();
    }
  };
  long x = 0, y = b;
  long d = b2 - a2 * b + (a2 >> 2), dx = 0, dy = 2 * a2 * b;
  while (dx < dy) {
    plot(static_cast<int>(x), static_cast<int>(y));
    if (d > 0) {
      y -= 1;
      dy -= 2 * a2;
      d -= dy;
    }
    x += 1;
    dx += 2 * b2;
    d += dx + b2;
  }
  d += (3 * (a2 - b2)) / 2 - (dx + dy) / 2;
  while (y >= 0) {
    plot(static_cast<int>(x), static_cast<int>(y));
    if (d < 0) {
      x += 1;
      dx += 2 * b2;
      d += dx;
    }
    dy -= 2 * a2;
    d += a2 - dy;
    y -= 1;
  }
}

bool lk_GetIntersectionalPos(const Position_t* p1, const Position_t* p2, Position_t* out) {
  if (p1 == nullptr || p2 == nullptr || out == nullptr) {
    tra1_3trace(LK_PROCESS, "refer NULL pointer");
    return false;
  }
  if (p1->w == 0 || p1->h == 0 || p2->w == 0 || p2->h == 0) {
    tra1_3trace(LK_PROCESS, "Width or Height is Zero!!!");
    return false;
  }
  const auto axis = [](int a, int al, int b, int bl, int* start, int* len) {
    const int ae = a + al, be = b + bl;
    if (a == b) {
      *start = a;
    } else if (b >= a && b <= ae) {
      *start = b;
    } else if (a >= b && a <= be) {
      *start = a;
    } else {
      return false;
    }
    *len = std::min(ae, be) - *start;
    return true;
  };
  int x, w, y, h;
  if (!axis(p1->x, p1->w, p2->x, p2->w, &x, &w) || !axis(p1->y, p1->h, p2->y, p2->h, &y, &h)) {
    tra1_3trace(LK_PROCESS, "There is no intersectional area");
    return false;
  }
  *out = {static_cast<s16>(x), static_cast<s16>(y), static_cast<s16>(w), static_cast<s16>(h)};
  tra1_3trace(LK_PROCESS, "Intersectional area   : x(%d), y(%d), w(%d), h(%d)\n", x, y, w, h);
  return true;
}

// ---- alpha plane -----------------------------------------------------------------------------------------
void lk_SetMMIAlphaPosition(const Position_t* p, u8 alpha) {
  const bool turned = lk_GetUIDirection(&gs_UIDirection) == 1;
  const int max_w = turned ? 320 : 240, max_h = turned ? 240 : 320;
  if (p == nullptr || p->w <= 0 || p->h <= 0 || p->x < 0 || p->y < 0 || p->x >= max_w || p->y >= max_h) return;
  const int w = std::min<int>(p->w, max_w - p->x), h = std::min<int>(p->h, max_h - p->y);
  for (int i = 0; i < h; ++i) {
    for (int j = 0; j < w; ++j) {
      const int lx = p->x + j, ly = p->y + i;
      const int idx = turned ? lx * 240 + (239 - ly) : ly * 240 + lx;
      ga_MMIAlphaBuffer[idx] = alpha;
    }
  }
}

// ---- copies ----------------------------------------------------------------------------------------------
namespace {
struct t_CopySide {
  t_ColorMain* p_Pixels;
  int v_Width, v_Height;  // logical limits in the current direction
  int v_Stride;
  bool v_Turned;
};
bool lk_CopySide(u8 id, bool landscape, t_CopySide* side) {
  if (id < LCD_NB_SCREENS || (id >= LCD_SCREEN_RESTORE_START && id < LCD_SCREEN_RESTORE_START + LK_NB_RESTORE_SCRMEM)) {
    side->p_Pixels = id < LCD_NB_SCREENS ? vScreenMem[id] : ga_RestoreScrMem[id - LCD_SCREEN_RESTORE_START].v_RestoreMem;
    side->v_Width = landscape ? 320 : 240;
    side->v_Height = landscape ? 240 : 320;
    side->v_Stride = LK_SCREEN_WIDTH;
    side->v_Turned = landscape;
    return true;
  }
  if (id >= LCD_SCREEN_SLIDING_START && id <= LCD_SCREEN_SLIDING_END) {
    side->p_Pixels = ga_TextSlidingScreenMem[id - LCD_SCREEN_SLIDING_START];
    side->v_Width = LK_SLIDING_WIDTH;
    side->v_Height = LK_SLIDING_HEIGHT;
    side->v_Stride = LK_SLIDING_WIDTH;
    side->v_Turned = false;
    return true;
  }
  return false;
}
int lk_CopyIndex(const t_CopySide& s, int x, int y) {
  return s.v_Turned ? x * s.v_Stride + (s.v_Stride - 1 - y) : y * s.v_Stride + x;
}
}  // namespace

void dsc0_CopyScreen(u8 dst_id, const Position_t* dp, u8 src_id, const Position_t* sp, u8 rop) {
  if (dp == nullptr || sp == nullptr) return;
  const bool landscape = lk_GetUIDirection(&gs_UIDirection) == 1;
  t_CopySide dst{}, src{};
  if (!lk_CopySide(dst_id, landscape, &dst) || !lk_CopySide(src_id, landscape, &src)) return;
  if (dp->x < 0 || dp->y < 0 || sp->x < 0 || sp->y < 0) return;
  if (dp->x >= dst.v_Width || dp->y >= dst.v_Height || sp->x >= src.v_Width || sp->y >= src.v_Height) return;
  if (dp->w != sp->w || dp->h != sp->h || dp->w <= 0 || dp->h <= 0) return;
  const int w = std::min({static_cast<int>(dp->w), dst.v_Width - dp->x, src.v_Width - sp->x});
  const int h = std::min({static_cast<int>(dp->h), dst.v_Height - dp->y, src.v_Height - sp->y});
  const bool overlay = rop == 0x21 && src_id == LCD_SCREEN4 && dst_id == LCD_SCREEN1;
  for (int r = 0; r < h; ++r) {
    for (int c = 0; c < w; ++c) {
      const int di = lk_CopyIndex(dst, dp->x + c, dp->y + r);
      const int si = lk_CopyIndex(src, sp->x + c, sp->y + r);
      t_ColorMain& out = dst.p_Pixels[di];
      if (rop != 0x21) {
        out = src.p_Pixels[si];
      } else if (overlay) {
        // The overlay of screen 3 over the background of screen 1, by the alpha plane; in
        // landscape every side is read at the destination rectangle.
        const t_ColorMain s = landscape ? src.p_Pixels[di] : src.p_Pixels[si];
        const t_ColorMain b = vScreenMem[LCD_SCREEN2][di];
        const t_AlphaMain a = ga_MMIAlphaBuffer[di];
        out = (s == LK_TRANSPARENT_KEY || a == 0) ? b : a == 255 ? s : lk_Blend(b, s, a);
      } else {
        const t_ColorMain s = src.p_Pixels[si];
        if (s == LK_TRANSPARENT_KEY) continue;
        out = s == LK_HALF_SHADOW_KEY ? lk_Blend(out, 0x0000, 127) : s;
        if (dst_id == LCD_SCREEN4 && src_id >= LCD_SCREEN_SLIDING_START && src_id <= LCD_SCREEN_SLIDING_END)
          ga_MMIAlphaBuffer[di] = 255;
      }
    }
  }
}

// ---- the wrappers of the widgets -------------------------------------------------------------------------
void FillScreen(s16 x, s16 y, s16 w, s16 h, t_ColorMain color) { FillBoxColor(x, y, w, h, color); }
void FillScreenInvalid(s16 x, s16 y, s16 w, s16 h, t_ColorMain color) { FillBoxColorInvalid(x, y, w, h, color); }
void FillBoxColorInvalidArea(u8 area, s16 x, s16 y, s16 w, s16 h, t_ColorMain color) {
  const u8 screen = area >= 1 && area <= 3 ? area : static_cast<u8>(LCD_SCREEN1);
  dsc0_FillBox(static_cast<u16>(x), static_cast<u16>(y), static_cast<u16>(w), static_cast<u16>(h), color, 0, screen);
}
void lk_SetMMIAlphaPos(u16 x, u16 y, u16 w, u16 h, u8 alpha) {
  const Position_t p{static_cast<s16>(x), static_cast<s16>(y), static_cast<s16>(w), static_cast<s16>(h)};
  lk_SetMMIAlphaPosition(&p, alpha);
}

void lk_MakeTransparentScreenLine(s16 x, s16 y, s16 w, s16 h, u8 position_type, u8 transparent_type,
                                  u16 transparency, u8 screen, u32 colour) {
  const Position_t p{x, y, w, h};
  lk_MakeTransparentScreenColor(&p, position_type, transparent_type, transparency, screen, colour);
}

void lk_MakeTransparentScreenBox(const Position_t* p, u16 width, u8 transparent_type, u16 transparency, u8 screen,
                                 u32 colour, u8 up, u8 bottom, u8 left, u8 right) {
  if (p == nullptr || p->w < 2 * width || p->h < 2 * width) return;
  const s16 bw = static_cast<s16>(width);
  const s16 top = up != 0 ? bw : 0, low = bottom != 0 ? bw : 0;
  const auto strip = [&](int x, int y, int w, int h) {
    lk_MakeTransparentScreenLine(static_cast<s16>(x), static_cast<s16>(y), static_cast<s16>(w), static_cast<s16>(h), 0,
                                 transparent_type, transparency, screen, colour);
  };
  if (up != 0) strip(p->x, p->y, p->w, bw);
  if (bottom != 0) strip(p->x, p->y + p->h - bw, p->w, bw);
  if (left != 0) strip(p->x, p->y + top, bw, p->h - top - low);
  if (right != 0) strip(p->x + p->w - bw, p->y + top, bw, p->h - top - low);
}

void kdxFoggy(const Position_t* to, u8 position_type, u8) {
  lk_MakeTransparentScreenColor(to, position_type == 1 ? 1 : 0, FOGGYTYPE_TRANSPARENT, 60, LCD_SCREEN1, 0x0000);
}

void lk_DisplayFoggy(Position_t p, u8 position_type, u8 foggy_type, u8 screen) {
  if (foggy_type != FOGGYTYPE_TRANSPARENT) return;
  lk_MakeTransparentScreen(&p, position_type, foggy_type, 50, screen);
}

void DspFrame(Position_t p, u8 type) {
  if (type != 1) return;
  Draw_Box(&p, 2, 0x8410, 0, 1, 1, 1, 1);
  const auto line = [](int x, int y, int w, int h, t_ColorMain c) {
    dsc0_FillBox(static_cast<u16>(x), static_cast<u16>(y), static_cast<u16>(w), static_cast<u16>(h), c, 0, LCD_SCREEN1);
  };
  line(p.x + 1, p.y + 1, p.w - 3, 1, 0x0000);
  line(p.x + 1, p.y + 1, 1, p.h - 3, 0x0000);
  line(p.x + 2, p.y + p.h - 2, p.w - 3, 1, 0xC618);
  line(p.x + p.w - 2, p.y + 2, 1, p.h - 3, 0xC618);
}

void DrawIntervalArea(Position_t out, Position_t in, t_ColorMain out_colour, t_ColorMain in_colour, u8 fill_out,
                      u8 fill_in) {
  const auto box = [](int x, int y, int w, int h, t_ColorMain c) {
    if (w > 0 && h > 0)
      dsc0_FillBox(static_cast<u16>(x), static_cast<u16>(y), static_cast<u16>(w), static_cast<u16>(h), c, 0, LCD_SCREEN1);
  };
  if (fill_out != 0) {
    box(out.x, out.y, out.w, in.y - out.y, out_colour);
    box(out.x, in.y + in.h, out.w, out.y + out.h - in.y - in.h, out_colour);
    box(out.x, in.y, in.x - out.x, in.h, out_colour);
    box(in.x + in.w, in.y, out.x + out.w - in.x - in.w, in.h, out_colour);
  }
  if (fill_in != 0) box(in.x, in.y, in.w, in.h, in_colour);
}

u16 lk_GetCenterPos(u16 start, u16 total, u16 part) {
  return part < total ? static_cast<u16>(start + (total - part) / 2) : start;
}

u16 lk_GetLevelPos(u16 start, u16 total, u16 part, u16 levels, u16 level) {
  if (!(part < total && levels > 2 && level < levels && level != 0)) return start;
  if (level == levels - 1) return static_cast<u16>(start + total - part);
  const int share = total / (levels - 1), rest = total % (levels - 1);
  if (level == 1) return static_cast<u16>(start + share + rest - part / 2);
  if (level == levels - 2) return static_cast<u16>(start + total - part + part / 2 - rest - share);
  return static_cast<u16>(start + share * level - part / 2);
}

// ---- copies by value ------------------------------------------------------------------------------------
namespace {
void lk_CopyByValue(u8 dst, s16 dx, s16 dy, s16 dw, s16 dh, u8 src, s16 sx, s16 sy, s16 sw, s16 sh, u8 rop) {
  const Position_t d{dx, dy, dw, dh}, s{sx, sy, sw, sh};
  dsc0_CopyScreen(dst, &d, src, &s, rop);
}
}  // namespace

void lk4_CopyScreen(u8 dst, s16 dx, s16 dy, s16 dw, s16 dh, u8 src, s16 sx, s16 sy, s16 sw, s16 sh) {
  lk_CopyByValue(dst, dx, dy, dw, dh, src, sx, sy, sw, sh, 0x21);
}
void lk4_CopyScreenBitmapCopy(u8 dst, s16 dx, s16 dy, s16 dw, s16 dh, u8 src, s16 sx, s16 sy, s16 sw, s16 sh) {
  lk_CopyByValue(dst, dx, dy, dw, dh, src, sx, sy, sw, sh, 0);
}
void lk4_CopyScreenAll(u8 src, u8 dst, s16 y, s16 h) {
  lk_CopyByValue(dst, 0, y, static_cast<s16>(LK_SCREEN_WIDTH), h, src, 0, y, static_cast<s16>(LK_SCREEN_WIDTH), h, 0);
}
void CaptureImage(Position_t p, u8 screen) { dsc0_CopyScreen(screen, &p, LCD_SCREEN1, &p, 0x21); }
void FillCapImage(Position_t p, u8 screen) { dsc0_CopyScreen(LCD_SCREEN1, &p, screen, &p, 0x21); }
void lk_DisplayMenuBackground(s16 x, s16 y, s16 w, s16 h) {
  const Position_t p{x, y, w, h};
  dsc0_CopyScreen(LCD_SCREEN1, &p, LCD_SCREEN7, &p, 0);
}
