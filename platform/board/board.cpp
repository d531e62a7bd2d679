// The handset's board (see board/board.h).
#include "board/board.h"

#include "chip/chip.h"
#include "platform/bus.h"

void board_init() {
  arena_init();
  chip_init();
}
