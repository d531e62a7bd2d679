// Interrupt controller model: bus face and the one way other models raise their lines.
//
// Every device model drives its interrupt line through intc_model_set_source(); the
// controller combines the lines with its mask, priority levels and in-service state and
// drives the core's IRQ and FIQ inputs.
#pragma once

#include "base/types.h"

constexpr u32 INTC_MODEL_BASE = 0x50302000;

// The chip's interrupt sources, by line number (one named table for every model).
enum ChipIrqSource : u32 {
  IRQ_SRC_EXTINT0 = 0,   // external interrupt group 0
  IRQ_SRC_EXTINT1 = 1,   // external interrupt group 1
  IRQ_SRC_EXTINT2 = 2,   // external interrupt group 2
  IRQ_SRC_MSI = 3,
  IRQ_SRC_NONE4 = 4,
  IRQ_SRC_ISS2_HIGH = 5, // imaging block, high half
  IRQ_SRC_IIC1 = 6,
  IRQ_SRC_MAG = 7,
  IRQ_SRC_GIU = 8,
  IRQ_SRC_CSL = 9,
  IRQ_SRC_ISS2_LOW = 10, // imaging block, low half
  IRQ_SRC_IIS = 11,
  IRQ_SRC_NONE12 = 12,
  IRQ_SRC_USBHS = 13,
  IRQ_SRC_JTAG0 = 14,
  IRQ_SRC_JTAG1 = 15,
  IRQ_SRC_KBS = 16,      // keypad scanner
  IRQ_SRC_SCTU1 = 17,    // capture/compare timer 1
  IRQ_SRC_SCTU0 = 18,    // capture/compare timer 0
  IRQ_SRC_PIO = 19,
  IRQ_SRC_TBU_FINT0 = 20,  // time base: TDMA frame interrupt
  IRQ_SRC_TBU_FINT1 = 21,  // time base: second frame interrupt
  IRQ_SRC_UART1 = 22,
  IRQ_SRC_UART0 = 23,
  IRQ_SRC_SPI2 = 24,
  IRQ_SRC_SPI1 = 25,
  IRQ_SRC_SPI0 = 26,
  IRQ_SRC_FCI = 27,      // flash-card interface
  IRQ_SRC_IIC0 = 28,
  IRQ_SRC_DMAU = 29,     // DMA unit
  IRQ_SRC_USIM = 30,     // SIM interface
  IRQ_SRC_PDCU = 31,     // power-down control: wake-up
  CHIP_IRQ_SOURCES = 32,
};
const char* chip_irq_source_name(u32 source);

void intc_model_init();  // maps the registers and registers the reset hook (chip_init)

// A device model's interrupt line: level-sensitive, stays asserted until the device
// releases it.
void intc_model_set_source(u32 source, bool asserted);

// Called whenever a source line rises (the power-down unit wakes the chip on any line).
typedef void (*IntcRiseListener)(u32 source);
void intc_model_set_rise_listener(IntcRiseListener fn);
