// The handset's board: the baseband chip with every device around it, wired once.
//
// board_init() maps the memory arenas and the chip's models (chip_init: interrupt lines,
// DMA requests, clocks, the UARTs and SPI blocks), then the devices on the board as they
// join: the SIM card in the SIM interface's slot (simcard/sim_card.h). Every program that
// runs the image starts here: `phone`, each test kit, each benchmark. Idempotent: the models are mapped once per process; a power-on
// (machine_power_on) then puts every register back to its reset value.
#pragma once

void board_init();
