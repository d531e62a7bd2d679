// The chip's SIM interface: register face.
//
// One SIM/USIM interface at 0x50406000 (interrupt source 30, DMA peripheral 9). Byte and
// halfword registers on 32-bit strides. The model is described in usim_model.cpp; what is
// in the card slot (the card's side of the contacts) is chip/usim_backend.h.
#pragma once

#include "base/types.h"

constexpr u32 USIM_MODEL_BASE = 0x50406000;
constexpr u32 USIM_MODEL_SIZE = 0x1000;
constexpr u32 USIM_IRQ_SOURCE = 30;
constexpr u32 USIM_DMA_PERIPHERAL = 9;        // transfers of the T=0 engine
constexpr u32 USIM_DMA_PERIPHERAL_BLOCK = 10; // block mode (not modelled beyond its line)

enum UsimReg : u32 {
  USIM_REG_RER = 0x000,   // 16: events, write 1 to acknowledge
  USIM_REG_CCR = 0x004,   // 16: clock control
  USIM_REG_PDR = 0x008,   // 8: etu divider
  USIM_REG_UCR2 = 0x00C,  // 8: contacts and rate
  USIM_REG_GTR = 0x014,   // 8: extra guard time
  USIM_REG_UCR1 = 0x018,  // 8: direction and modes
  USIM_REG_TOC = 0x020,   // 8: timer control
  USIM_REG_TOR1 = 0x024,
  USIM_REG_TOR2 = 0x028,
  USIM_REG_TOR3 = 0x02C,
  USIM_REG_FCR = 0x030,   // 8: FIFO control / status
  USIM_REG_UTR = 0x034,   // 8: data
  USIM_REG_USR = 0x038,   // 8: timer status
  USIM_REG_CRE = 0x040,   // 8
  USIM_REG_CFG0 = 0x800,
  USIM_REG_CFG1 = 0x804,  // 16
  USIM_REG_CFG2 = 0x808,
  USIM_REG_CFG3 = 0x80C,
  USIM_REG_CFG4 = 0x810,
  USIM_REG_CFG5 = 0x814,
  USIM_REG_CFG6 = 0x818,
  USIM_REG_STAT0 = 0x81C,  // 16
  USIM_REG_STAT1 = 0x820,  // 16
  USIM_REG_STAT2 = 0x824,  // 16
  USIM_REG_INT_STATUS = 0xFE0,
  USIM_REG_INT_ENABLE = 0xFE4,
  USIM_REG_INT_CLEAR = 0xFE8,
  USIM_REG_INT_SET = 0xFEC,
};

// Interrupt bits (status, enable, clear, set).
constexpr u16 USIM_INT_CHAR = 1u << 0;      // character transmitted or received
constexpr u16 USIM_INT_FRAME = 1u << 1;
constexpr u16 USIM_INT_OVERRUN = 1u << 2;
constexpr u16 USIM_INT_PARITY = 1u << 3;
constexpr u16 USIM_INT_EARLY = 1u << 4;     // early answer to reset
constexpr u16 USIM_INT_TO1 = 1u << 5;
constexpr u16 USIM_INT_TO2 = 1u << 6;
constexpr u16 USIM_INT_TO3 = 1u << 7;
constexpr u16 USIM_INT_DMA_ABORT = 1u << 8;
constexpr u16 USIM_INT_PRESENCE = 1u << 10; // card-presence change
constexpr u16 USIM_INT_DMA_DONE = 1u << 11;

// Maps the interface on the register bus and registers its reset hook (once per process);
// its interrupt goes to the interrupt controller, its DMA request to the DMA unit, its
// clock comes from the clock unit's peripheral clock.
typedef void (*UsimIrqFn)(u32 source, bool level);
typedef void (*UsimDmaRequestFn)(u32 peripheral, bool level);
typedef u32 (*UsimClockFn)();
void usim_model_install();
void usim_model_connect(UsimIrqFn irq, UsimDmaRequestFn dma, UsimClockFn peripheral_clock);
