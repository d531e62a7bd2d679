// The handset's board (see board/board.h).
#include "board/board.h"

#include "chip/chip.h"
#include "devices/pmu.h"
#include "platform/bus.h"
#include "platform/nor_flash_chip.h"
#include "simcard/sim_card.h"
#include "simcard/sim_supply.h"

namespace {
NorFlash* g_nor_flash = nullptr;
NorChip* g_nor_chip = nullptr;
}  // namespace

void board_init() {
  arena_init();
  chip_init();
  if (g_nor_chip == nullptr) {
    // 16 sectors of 128 KiB; the array takes programs of up to 512 bytes within a page.
    g_nor_flash = nor_flash_create(NOR_CHIP_BASE, NOR_CHIP_SECTOR_SIZE, NOR_CHIP_SIZE / NOR_CHIP_SECTOR_SIZE, 512);
    g_nor_chip = nor_chip_create(g_nor_flash);
  }
  board_devices_install();
  // The SIM card in its slot on the SIM interface, with the board's default contents, on
  // the power chip's external SIM supply.
  sim_supply_install(pmu_model_raise);
  sim_card_install();
}

NorChip* board_nor_chip() { return g_nor_chip; }
NorFlash* board_nor_flash() { return g_nor_flash; }
