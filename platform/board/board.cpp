// The handset's board (see board/board.h).
#include "board/board.h"

#include "chip/chip.h"
#include "keypad/keypad_backend.h"
#include "lcd/lcd_backend.h"
#include "platform/bus.h"

void board_init() {
  arena_init();
  chip_init();
  board_display_install();
  board_keypad_install();
}
