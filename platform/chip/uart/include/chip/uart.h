// The chip's two UARTs: register face.
//
// UART 0 at 0x50403000 (interrupt source 23) and UART 1 at 0x50404000 (source 22). The
// register set is the 16550 layout, byte registers on 32-bit strides, with the chip's
// additions: an auxiliary control register, a receive time-out timer, an IrDA register
// and a fractional baud divider. The models are described in uart_model.cpp; the host side
// (what is on the other end of each line) is platform/uart_backend.h.
#pragma once

#include "base/types.h"

constexpr u32 UART_MODEL_COUNT = 2;
constexpr u32 UART0_BASE = 0x50403000;
constexpr u32 UART1_BASE = 0x50404000;
constexpr u32 UART_REGION_SIZE = 0x1000;
constexpr u32 UART0_IRQ_SOURCE = 23;
constexpr u32 UART1_IRQ_SOURCE = 22;
// Peripheral numbers of the DMA request lines (the DMA unit's request inputs).
constexpr u32 UART0_DMA_TX_PERIPHERAL = 1;
constexpr u32 UART0_DMA_RX_PERIPHERAL = 2;
constexpr u32 UART1_DMA_TX_PERIPHERAL = 3;
constexpr u32 UART1_DMA_RX_PERIPHERAL = 4;

// Register offsets.
enum UartReg : u32 {
  UART_REG_THR = 0x000,  // write: transmit holding; read: receive buffer; DLAB: divisor low
  UART_REG_IER = 0x004,  // interrupt enable; DLAB: divisor high
  UART_REG_FCR = 0x008,  // write: FIFO control; read: interrupt identification
  UART_REG_LCR = 0x00C,
  UART_REG_MCR = 0x010,
  UART_REG_LSR = 0x014,
  UART_REG_MSR = 0x018,
  UART_REG_ACR = 0x01C,
  UART_REG_TIMER_CTRL = 0x400,
  UART_REG_TIMER_COUNT = 0x404,
  UART_REG_TIMER_STATUS = 0x408,
  UART_REG_IRDA = 0x800,
  UART_REG_FDIV_CTRL = 0xC00,
  UART_REG_FDIV_M = 0xC04,
  UART_REG_FDIV_N = 0xC08,
};

// Interrupt enable.
constexpr u8 UART_IER_RX_DATA = 0x01;
constexpr u8 UART_IER_TX_EMPTY = 0x02;
constexpr u8 UART_IER_LINE_STATUS = 0x04;
constexpr u8 UART_IER_MODEM_STATUS = 0x08;
// Interrupt identification (read at UART_REG_FCR): bit 0 set = nothing pending, bits 1-3 id.
constexpr u8 UART_IIR_NONE = 0x01;
constexpr u8 UART_IIR_ID_MODEM = 0;
constexpr u8 UART_IIR_ID_TX_EMPTY = 1;
constexpr u8 UART_IIR_ID_RX_DATA = 2;
constexpr u8 UART_IIR_ID_LINE = 3;
constexpr u8 UART_IIR_ID_RX_TIMEOUT = 6;
constexpr u8 UART_IIR_FIFOS_ON = 0xC0;
// FIFO control.
constexpr u8 UART_FCR_ENABLE = 0x01;
constexpr u8 UART_FCR_CLEAR_RX = 0x02;
constexpr u8 UART_FCR_CLEAR_TX = 0x04;
constexpr u8 UART_FCR_TRIGGER_SHIFT = 6;  // receive trigger 1, 16, 32 or 56 bytes
constexpr u32 UART_FIFO_SIZE = 64;
// Line control.
constexpr u8 UART_LCR_BREAK = 0x40;
constexpr u8 UART_LCR_DLAB = 0x80;
// Modem control.
constexpr u8 UART_MCR_DTR = 0x01;
constexpr u8 UART_MCR_RTS = 0x02;
constexpr u8 UART_MCR_AUTO_FLOW = 0x20;
// Line status.
constexpr u8 UART_LSR_DATA_READY = 0x01;
constexpr u8 UART_LSR_OVERRUN = 0x02;
constexpr u8 UART_LSR_PARITY = 0x04;
constexpr u8 UART_LSR_FRAMING = 0x08;
constexpr u8 UART_LSR_BREAK = 0x10;
constexpr u8 UART_LSR_TX_EMPTY = 0x20;   // transmit holding register (FIFO) empty
constexpr u8 UART_LSR_TX_IDLE = 0x40;    // holding register and shift register empty
constexpr u8 UART_LSR_FIFO_ERROR = 0x80;
// Modem status.
constexpr u8 UART_MSR_CTS_CHANGED = 0x01;
constexpr u8 UART_MSR_DSR_CHANGED = 0x02;
constexpr u8 UART_MSR_RI_ENDED = 0x04;
constexpr u8 UART_MSR_DCD_CHANGED = 0x08;
constexpr u8 UART_MSR_CTS = 0x10;
constexpr u8 UART_MSR_DSR = 0x20;
constexpr u8 UART_MSR_RI = 0x40;
constexpr u8 UART_MSR_DCD = 0x80;
// Receive time-out timer.
constexpr u8 UART_TIMER_STOP = 0x02;
constexpr u8 UART_TIMER_RUN = 0x04;
constexpr u16 UART_TIMER_EXPIRED = 0x8000;
// Fractional divider control.
constexpr u8 UART_FDIV_SOURCE_MASK = 0x03;  // 0 peripheral clock, 1 13 MHz, 2 26 MHz
constexpr u8 UART_FDIV_ON = 0x80;

// Outputs of the UARTs towards the rest of the chip. Whoever assembles the chip (phone,
// a test) connects them: the interrupt request of a UART goes to its interrupt-controller
// source, the DMA request lines to the DMA unit's peripheral request inputs.
typedef void (*UartIrqFn)(u32 source, bool level);
typedef void (*UartDmaRequestFn)(u32 peripheral, bool level);
// The peripheral clock in Hz, as the clock unit makes it (clock source 0).
typedef u32 (*UartClockFn)();

// Maps both UARTs on the register bus and registers their reset hook (once per process).
void uart_models_install();
void uart_models_connect(UartIrqFn irq, UartDmaRequestFn dma, UartClockFn peripheral_clock);
