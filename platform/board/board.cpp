// The handset's board (see board/board.h).
#include "board/board.h"

#include "chip/chip.h"
#include "keypad/keypad_backend.h"
#include "lcd/lcd_backend.h"
#include "devices/pmu.h"
#include "devices/sdcard.h"
#include "platform/bus.h"
#include "platform/machine.h"
#include "platform/nor_flash_chip.h"
#include "simcard/sim_card.h"
#include "simcard/sim_supply.h"

#include <sys/stat.h>

#include <string>

namespace {
NorFlash* g_nor_flash = nullptr;
NorChip* g_nor_chip = nullptr;
std::string g_factory_image;  // what a new chip carries; empty: erased

// The state folder keeps the NOR flash's image and the memory card's.
constexpr const char* kNorImage = "nor.img";
constexpr const char* kCardImage = "sdcard.img";

bool exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

void save_nor(void*) {
  if (!nor_flash_save(g_nor_flash, machine_state_path(kNorImage).c_str())) {
    machine_log("board", "cannot save the NOR flash image in the state folder");
  }
}

void save_card(void*) {
  if (sdcard_present()) sdcard_save_image(machine_state_path(kCardImage).c_str());
}

// What the last run left in the state folder: the flash as it was (else as a new chip
// comes), the card when there was one (else an empty slot). True when the flash was there.
bool load_state() {
  const std::string nor = machine_state_path(kNorImage);
  const bool kept = exists(nor);
  if (kept && !nor_flash_load(g_nor_flash, nor.c_str())) {
    machine_fatal("board: %s is not an image of this NOR flash", nor.c_str());
  }
  machine_add_state_saver(save_nor, nullptr);
  const std::string card = machine_state_path(kCardImage);
  struct stat st {};
  if (::stat(card.c_str(), &st) == 0) {
    const u32 blocks = static_cast<u32>(st.st_size / SDCARD_BLOCK);
    if (!sdcard_insert_image(sdcard_kind_for_blocks(blocks), card.c_str())) {
      machine_fatal("board: %s is not a memory card image", card.c_str());
    }
  }
  machine_add_state_saver(save_card, nullptr);
  return kept;
}
}  // namespace

void board_set_factory_image(const char* path) { g_factory_image = path != nullptr ? path : ""; }

void board_init() {
  arena_init();
  chip_init();
  board_display_install();
  board_keypad_install();
  const bool new_chip = g_nor_chip == nullptr;
  if (new_chip) {
    // 16 sectors of 128 KiB; the array takes programs of up to 512 bytes within a page.
    g_nor_flash = nor_flash_create(NOR_CHIP_BASE, NOR_CHIP_SECTOR_SIZE, NOR_CHIP_SIZE / NOR_CHIP_SECTOR_SIZE, 512);
    g_nor_chip = nor_chip_create(g_nor_flash);
  }
  board_devices_install();
  // The SIM card in its slot on the SIM interface, with the board's default contents, on
  // the power chip's external SIM supply.
  sim_supply_install(pmu_model_raise);
  sim_card_install();
  sdcard_install();
  const bool kept = machine_state_kept() && load_state();
  if (new_chip && !kept && !g_factory_image.empty() && !nor_flash_load(g_nor_flash, g_factory_image.c_str())) {
    machine_fatal("board: the factory image %s is missing or not an image of this NOR flash", g_factory_image.c_str());
  }
}

NorChip* board_nor_chip() { return g_nor_chip; }
NorFlash* board_nor_flash() { return g_nor_flash; }
