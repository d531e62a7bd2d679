// The item operations of the screen transition effects: an item is copied into its slot,
// started (its three phases bound to kernel ticks: start, middle and end), and the effect
// stopped; the source and destination rectangles are clipped to the screen.
#include <cstring>

#include "kernel/rtk.h"
#include "mmi_core/lk_res.h"

u8 gv_MMITransitionEffectAccelation1Time = 50;
u8 gv_MMITransitionEffectAccelation2Time = 30;
t_TransitionEffect gs_MMITransitionEffect = {};
u32 gv_MMITransitionEffectMenuDuration = 150;

namespace {
u32 ms_to_ticks(u32 ms) { return u32(u64(ms) * 1000 / RTK_TICK_US); }
}  // namespace

u8 lk24_2MMITransitionEffectAdd(t_TransitionEffect* effect, const t_TransItem* item, u16 index) {
  if (effect == nullptr || item == nullptr || effect->p_TransItem == nullptr) return LK_TRANS_ERR_NULL_PTR;
  if (index >= effect->v_NbTransItem) return LK_TRANS_ERR_WRONG_TRANS_ITEM_INDEX;
  std::memcpy(&effect->p_TransItem[index], item, sizeof(t_TransItem));
  return LK_TRANS_ERR_NONE;
}

u8 lk24_4MMITransitionEffectStop(t_TransitionEffect* effect) {
  if (effect == nullptr) return LK_TRANS_ERR_NULL_PTR;
  u8 rc = LK_TRANS_ERR_NONE;
  switch (effect->v_TransStatus) {
    case LK_TRANS_STATUS_READY:
    case LK_TRANS_STATUS_BUSY:
    case LK_TRANS_STATUS_END:
      // The items are dropped; a running effect leaves the screen to be drawn again whole.
      effect->v_NbTransItem = 0;
      break;
    default:
      rc = LK_TRANS_ERR_WRONG_STATUS;
      break;
  }
  effect->v_TransStatus = LK_TRANS_STATUS_IDLE;
  return rc;
}

u8 lk24_61MMITransitionEffectStartItem(t_TransitionEffect* effect, t_TransItem* item) {
  if (effect == nullptr || item == nullptr) return LK_TRANS_ERR_NULL_PTR;
  if (effect->v_TransStatus != LK_TRANS_STATUS_READY) return LK_TRANS_ERR_WRONG_STATUS;
  const u32 now = Rtk80_14GetTickCounterValue();
  item->v_CurrentTick = now;
  if (item->v_DurationMs == 0) {
    for (t_DurationTick& phase : item->a_DurationTick) phase = {now, now};
    return LK_TRANS_ERR_NONE;
  }
  const u32 d = ms_to_ticks(item->v_DurationMs) + 1;
  const u32 start_phase = d * gv_MMITransitionEffectAccelation1Time / 100;
  const u32 end_phase = d * gv_MMITransitionEffectAccelation2Time / 100;
  const u32 start = item->v_DelayMs != 0 ? now + ms_to_ticks(item->v_DelayMs) + 1 : now;
  item->a_DurationTick[0] = {start, start + start_phase};
  item->a_DurationTick[1] = {start + start_phase, start + d - end_phase};
  item->a_DurationTick[2] = {start + d - end_phase, start + d};
  return LK_TRANS_ERR_NONE;
}

namespace {
// Intersects [pos, pos + len) of the clip with [spos, spos + slen) of the screen: the
// visible start and length, and how far the start moved.
bool overlap(s16 spos, s16 slen, s16 pos, s16 len, s16* out_pos, s16* out_len, s16* cut) {
  const int a = pos > spos ? pos : spos;
  const int b = pos + len < spos + slen ? pos + len : spos + slen;
  if (b <= a) return false;
  *out_pos = s16(a);
  *out_len = s16(b - a);
  *cut = s16(a - pos);
  return true;
}
}  // namespace

u8 lk24_9MMITransitionEffectGetSrcDstPos(const t_LkRect* screen, const t_LkRect* clip, t_LkRect* src, t_LkRect* dst) {
  if (screen == nullptr || clip == nullptr || src == nullptr || dst == nullptr) return LK_TRANS_ERR_NULL_PTR;
  s16 cut = 0;
  if (overlap(screen->x, screen->w, clip->x, clip->w, &dst->x, &dst->w, &cut)) {
    src->x = s16(src->x + cut);
    src->w = dst->w;
  } else {
    dst->w = src->w = 0;
  }
  if (overlap(screen->y, screen->h, clip->y, clip->h, &dst->y, &dst->h, &cut)) {
    src->y = s16(src->y + cut);
    src->h = dst->h;
  } else {
    dst->h = src->h = 0;
  }
  return LK_TRANS_ERR_NONE;
}
