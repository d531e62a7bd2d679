// The key filter: one bit per key, in the filter of short presses and in that of long
// presses. The digit key has three bits: star, hash and the other digits (which star and
// hash also pass when their own bits are clear).
#include "mmi_core/lk_mcc.h"

namespace {
struct t_lk_KeyBit {
  u8 v_Key;
  u32 v_Bit;
};
constexpr t_lk_KeyBit ga_lk_KeyBits[] = {
    {HKBD_KEY_SEND, 0x00001},     {HKBD_KEY_END, 0x00002},      {HKBD_KEY_CLEAR, 0x00004},
    {HKBD_KEY_CANCEL, 0x00008},   {HKBD_KEY_UP, 0x00010},       {HKBD_KEY_DOWN, 0x00020},
    {HKBD_KEY_LEFT, 0x00040},     {HKBD_KEY_RIGHT, 0x00080},    {HKBD_KEY_SOFTKEY1, 0x00100},
    {HKBD_KEY_SOFTKEY2, 0x00200}, {HKBD_KEY_VOLUP, 0x00400},    {HKBD_KEY_VOLDOWN, 0x00800},
    {HKBD_KEY_STAR, 0x01000},     {HKBD_KEY_HASH, 0x02000},     {HKBD_KEY_DIGIT, 0x04000},
    {HKBD_KEY_EAR, 0x08000},      {HKBD_KEY_OK, 0x10000},       {HKBD_KEY_CAMERA, 0x20000},
};
constexpr u32 LK_FILTER_STAR = 0x1000, LK_FILTER_HASH = 0x2000, LK_FILTER_DIGITS = 0x4000;
}  // namespace

u32 lkoem61_GetKeyFilter(u8 key) {
  for (const t_lk_KeyBit& row : ga_lk_KeyBits)
    if (row.v_Key == key) return row.v_Bit;
  return 0;
}

u8 lkoem61_IsKeyInFilter(u8 key, u8 digit, u32 filter, u32 long_filter, u8 long_press) {
  if (key == HKBD_KEY_DIGIT) {
    u32 own = LK_FILTER_DIGITS;
    if (digit == EDP_DIGIT_STAR) own = LK_FILTER_STAR;
    if (digit == EDP_DIGIT_HASH) own = LK_FILTER_HASH;
    const bool short_ok = (filter & (own | LK_FILTER_DIGITS)) != 0;
    if (own == LK_FILTER_DIGITS && (filter & LK_FILTER_DIGITS) == 0) return 0;
    if (!short_ok) return 0;
    if (long_press != 0 && (long_filter & own) == 0) return 0;
    return 1;
  }
  const u32 bit = lkoem61_GetKeyFilter(key);
  if (bit == 0) return 0;
  return ((long_press != 0 ? long_filter : filter) & bit) != 0 ? 1 : 0;
}
