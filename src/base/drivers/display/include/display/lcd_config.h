// The configuration of the main display's controllers: the values that belong to the
// fitted parts rather than to the driver, in one place.
#pragma once

#include "base/types.h"

// The LDR6A's extended commands are guarded by two 2-byte keys, written with the commands
// 0xF0 and 0xFC: the unlock values open them before the power-on sequence, the lock
// values close them after it.
struct t_lcd_Ldr6aKeys {
  u8 unlock1[2];  // with 0xF0 (PASSWD1_PARAM0_LDR6A)
  u8 unlock2[2];  // with 0xFC (PASSWD3_PARAM1_LDR6A)
  u8 lock1[2];    // with 0xF0 (PASSWD1_PARAM1_LDR6A)
  u8 lock2[2];    // with 0xFC (PASSWD3_PARAM2_LDR6A)
};
extern const t_lcd_Ldr6aKeys k_lcd_Ldr6aKeys;

// The display engine's bus timing for the panel, as every user of vde_initialize passes
// it: display 0, clock divider 1, ch 0, cs 0, read hold 7, read setup 0, read cycle 0,
// write hold 3, write setup 2, write cycle 3.
struct t_lcd_BusTiming {
  u8 display, cd, ch, cs, rh, rs, rc, wh, ws, wc;
};
extern const t_lcd_BusTiming k_lcd_BusTiming;
