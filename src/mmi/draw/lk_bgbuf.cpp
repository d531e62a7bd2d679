// Saved rectangles of a screen buffer (see mmi_draw/lk_bgbuf.h).
#include "kernel/rtk.h"
#include "mmi_core/lk.h"
#include "mmi_draw/lk_bgbuf.h"
#include "mmi_draw/lk_graphic.h"
#include "trace/trace.h"

namespace {
bool lk_Turned() { return lk_GetUIDirection(&gs_UIDirection) == 1; }
// True when the rectangle lies inside the screen of the current direction.
bool lk_Clip(const Position_t& p) {
  const s16 w = s16(lk_Turned() ? LK_SCREEN_HEIGHT : LK_SCREEN_WIDTH);
  const s16 h = s16(lk_Turned() ? LK_SCREEN_WIDTH : LK_SCREEN_HEIGHT);
  return p.x >= 0 && p.y >= 0 && p.w > 0 && p.h > 0 && p.x + p.w <= w && p.y + p.h <= h;
}
// The buffer's pixel under the screen's (x, y): turned, the screen's (x, y) is the buffer's
// (239 - y, x).
u16& lk_Pixel(u8 screen, int x, int y) {
  return lk_Turned() ? vScreenMem[screen][size_t(x) * LK_SCREEN_WIDTH + size_t(LK_SCREEN_WIDTH - 1 - y)]
                     : vScreenMem[screen][size_t(y) * LK_SCREEN_WIDTH + size_t(x)];
}
}  // namespace

void lk_MakeBackgroundBuffer(t_BackgroundBuffer* b) {
  if (b == nullptr) {
    tra1_3trace(LK_PROCESS, "lk_MakeBackgroundBuffer[p_Background : NULL]");
    return;
  }
  lk_DestroyBackgroundBuffer(b);
  if (b->v_ScreenID >= LK_NB_SCREENS || !lk_Clip(b->s_Pos)) {
    tra1_3trace(LK_PROCESS, "lk_MakeBackgroundBuffer[wrong v_ScreenID]");
    return;
  }
  const u32 bytes = u32(b->s_Pos.w) * u32(b->s_Pos.h) * 2;
  auto* block = static_cast<u8*>(bytes > 12000 ? Rtk50_11GetDynMemory(0 | RTK_DYN_NO_REPORT, bytes)
                                               : RtkGetMemoryNoTrap(bytes));
  if (block == nullptr) {
    tra1_3trace(LK_PROCESS, "lk_MakeBackgroundBuffer[p_ImageBuffer : NULL]");
    return;
  }
  auto* px = reinterpret_cast<u16*>(block);
  for (s16 row = 0; row < b->s_Pos.h; ++row)
    for (s16 col = 0; col < b->s_Pos.w; ++col)
      px[size_t(row) * size_t(b->s_Pos.w) + size_t(col)] = lk_Pixel(b->v_ScreenID, b->s_Pos.x + col, b->s_Pos.y + row);
  b->p_Buffer = block;
}

void lk_DestroyBackgroundBuffer(t_BackgroundBuffer* b) {
  if (b == nullptr) {
    tra1_3trace(LK_PROCESS, "lk_DestroyBackgroundBuffer[p_Background : NULL]");
    return;
  }
  if (b->p_Buffer != nullptr) RtkReleaseMemory(b->p_Buffer);
  b->p_Buffer = nullptr;
}

void lk_DisplayBackgroundBuffer(const t_BackgroundBuffer* b) {
  if (b == nullptr || b->p_Buffer == nullptr) {
    tra1_3trace(LK_PROCESS, b == nullptr ? "lk_DisplayBackgroundBuffer[p_Background : NULL]"
                                         : "lk_DisplayBackgroundBuffer[p_Buffer : NULL]");
    return;
  }
  if (b->v_ScreenID >= LK_NB_SCREENS || !lk_Clip(b->s_Pos)) return;
  const auto* px = reinterpret_cast<const u16*>(b->p_Buffer);
  for (s16 row = 0; row < b->s_Pos.h; ++row)
    for (s16 col = 0; col < b->s_Pos.w; ++col)
      lk_Pixel(b->v_ScreenID, b->s_Pos.x + col, b->s_Pos.y + row) = px[size_t(row) * size_t(b->s_Pos.w) + size_t(col)];
}
