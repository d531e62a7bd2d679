// The chip's three SPI blocks: register face, and the device on each bus.
//
// SPI 0 at 0x50400000 (interrupt source 26), SPI 1 at 0x50401000 (25), SPI 2 at
// 0x50402000 (24), each with a DMA request line. The device on each bus is a loopback store: what a transmit transfer
// shifts out is what later receive transfers shift in, in order (all ones when it holds
// nothing). The model is described in spi_model.cpp.
#pragma once

#include "base/types.h"

constexpr u32 SPI_MODEL_COUNT = 3;
constexpr u32 SPI0_BASE = 0x50400000;
constexpr u32 SPI_REGION_SIZE = 0x1000;

enum SpiReg : u32 {
  SPI_REG_GLOBAL = 0x000,   // bit 0 enable
  SPI_REG_CON = 0x004,      // bits 7, 8 mode, bit 12 16-bit items, bit 14 block mode, bit 15 transmit
  SPI_REG_FRM = 0x008,      // items of the transfer (0: one item); writing it starts a receive
  SPI_REG_IER = 0x00C,      // bit 0 threshold, bit 1 end of transfer in DMA mode, bit 2 mode
  SPI_REG_STAT = 0x010,     // bit 0 receive data, 1 threshold, 4 error, 5 error kind, 7 end of transfer, 8 acknowledged
  SPI_REG_DAT = 0x014,
  SPI_REG_DAT_MASK = 0x018,
  SPI_REG_MASK = 0x01C,
  SPI_REG_ADDR = 0x020,
  SPI_REG_TIMER_CTRL = 0x400,
  SPI_REG_TIMER_COUNT = 0x404,
  SPI_REG_TIMER_STATUS = 0x408,
};

constexpr u32 SPI_CON_MODE7 = 1u << 7;
constexpr u32 SPI_CON_MODE8 = 1u << 8;
constexpr u32 SPI_CON_16BIT = 1u << 12;
constexpr u32 SPI_CON_BLOCK = 1u << 14;
constexpr u32 SPI_CON_TRANSMIT = 1u << 15;
constexpr u32 SPI_IER_THRESHOLD = 1u << 0;
constexpr u32 SPI_IER_EOT_DMA = 1u << 1;
constexpr u32 SPI_IER_MODE = 1u << 2;
constexpr u32 SPI_STAT_RX_READY = 1u << 0;  // this model's: the receive FIFO holds an item
constexpr u32 SPI_STAT_THRESHOLD = 1u << 1;
constexpr u32 SPI_STAT_ERROR = 1u << 4;
constexpr u32 SPI_STAT_ERROR_KIND = 1u << 5;
constexpr u32 SPI_STAT_EOT = 1u << 7;
constexpr u32 SPI_STAT_ACK = 1u << 8;
constexpr u32 SPI_FIFO_ITEMS = 64;
constexpr u32 SPI_RX_THRESHOLD = 56;
constexpr u64 SPI_NS_PER_ITEM = 1000;  // the bus clock: one item per microsecond

// The DMA unit's peripheral request inputs of the blocks: 5, 6 and 7 for SPI 0, 1 and 2.
constexpr u32 SPI0_DMA_PERIPHERAL = 5;

typedef void (*SpiIrqFn)(u32 source, bool level);
typedef void (*SpiDmaRequestFn)(u32 peripheral, bool level);

// Maps the three blocks and registers their reset hook (once per process).
void spi_models_install();
void spi_models_connect(SpiIrqFn irq, SpiDmaRequestFn dma);

// ---- device side, for tests ---------------------------------------------------------------
// Items the loopback store holds; the next error: the next item shifted ends the transfer
// with the error bit (and the kind bit when kind is set).
u32 spi_backend_stored(u32 index);
void spi_backend_inject_error(u32 index, bool kind);
