// Saved rectangles of a screen buffer (see mmi_draw/lk_bgbuf.h).
#include <cstring>

#include "kernel/rtk.h"
#include "mmi_core/lk.h"
#include "mmi_draw/lk_bgbuf.h"
#include "mmi_draw/lk_graphic.h"
#include "trace/trace.h"

namespace {
// The rectangle clipped to the buffer; false when nothing is left.
bool lk_Clip(const Position_t& p) {
  return p.x >= 0 && p.y >= 0 && p.w > 0 && p.h > 0 && p.x + p.w <= s16(LK_SCREEN_WIDTH) &&
         p.y + p.h <= s16(LK_SCREEN_HEIGHT);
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
  for (s16 row = 0; row < b->s_Pos.h; ++row)
    std::memcpy(block + size_t(row) * size_t(b->s_Pos.w) * 2,
                &vScreenMem[b->v_ScreenID][size_t(b->s_Pos.y + row) * LK_SCREEN_WIDTH + size_t(b->s_Pos.x)],
                size_t(b->s_Pos.w) * 2);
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
  for (s16 row = 0; row < b->s_Pos.h; ++row)
    std::memcpy(&vScreenMem[b->v_ScreenID][size_t(b->s_Pos.y + row) * LK_SCREEN_WIDTH + size_t(b->s_Pos.x)],
                b->p_Buffer + size_t(row) * size_t(b->s_Pos.w) * 2, size_t(b->s_Pos.w) * 2);
}
