// The handset's board: the baseband chip with every device around it, wired once.
//
// board_init() maps the memory arenas and the chip's models (chip_init: interrupt lines,
// DMA requests, clocks, the UARTs and SPI blocks), then the devices on the board: the NOR
// flash chip's writable window (platform/nor_flash_chip.h) over its array, the
// power-management chip and the other devices of the first I2C bus, the backlight chip, the
// analogue world, the memory card's slot (platform/devices), the SIM card in the SIM
// interface's slot (simcard/sim_card.h). Every program that runs the image starts here:
// `phone`, each test kit, each benchmark. Idempotent: the models are mapped once per
// process; a power-on (machine_power_on) then puts every register back to its reset value
// (the flash array keeps its content, as flash does).
//
// With a state folder (machine_set_state_dir, before board_init) the board loads what the
// last run left there, at every board_init: the NOR flash's image "nor.img" (none: the
// flash as it is, erased on a new chip) and the memory card's "sdcard.img" (none: an empty
// slot; a card of up to 1 GiB that a version-1 CSD describes is an SD card, a larger one a
// high-capacity card), and saves both when the host saves the state.
//
// A new NOR flash chip (no state folder, or none with "nor.img" in it) is erased, unless a
// factory image is named: then the chip comes as the production line programs it, with that
// image's array and erase counts (platform/nor_flash_backend.h's file format; `phone` names
// the one its build makes, host/phone/factory_nor_image.cpp).
#pragma once

struct NorChip;
struct NorFlash;

// Before board_init: the image a new NOR flash chip carries (null or "": none, erased).
void board_set_factory_image(const char* path);

void board_init();

// The NOR flash chip of the board and the array behind it (after board_init).
NorChip* board_nor_chip();
NorFlash* board_nor_flash();
