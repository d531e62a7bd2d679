// The handset's board (see board/board.h).
#include "board/board.h"

#include "chip/chip.h"
#include "platform/bus.h"
#include "simcard/sim_card.h"

void board_init() {
  arena_init();
  chip_init();
  // The SIM card in its slot on the SIM interface, with the board's default contents.
  sim_card_install();
}
