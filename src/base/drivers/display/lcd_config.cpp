// The configuration of the main display's controllers (see display/lcd_config.h).
#include "display/lcd_config.h"

const t_lcd_Ldr6aKeys k_lcd_Ldr6aKeys = {
    {0xC3, 0x3C},  // unlock, first key
    {0x96, 0x69},  // unlock, second key
    {0x3C, 0xC3},  // lock, first key
    {0x69, 0x96},  // lock, second key
};

const t_lcd_BusTiming k_lcd_BusTiming = {0, 1, 0, 0, 7, 0, 0, 3, 2, 3};
