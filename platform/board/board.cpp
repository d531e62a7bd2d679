// The handset's board (see board/board.h).
#include "board/board.h"

#include "chip/chip.h"
#include "devices/pmu.h"
#include "platform/bus.h"

void board_init() {
  arena_init();
  chip_init();
  board_devices_install();
}
