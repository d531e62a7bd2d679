// The start-up's side of the fatal path: the services through which the fatal-error
// handler stops the chip (init/defense.h, t_din_FatalHardware), and the snapshots of the
// chip's registers that it takes when a fatal error is reported.
//
// The snapshots lie in RAM and are read from the RAM image. Each holds the registers of
// one device, word by word from the device's base; a word whose register this chip does
// not have on its bus stays 0, and devices without registers on the bus (the external
// bus interface, the parallel I/O block, the bus arbiter, CSL, the SIM interface, FRU,
// TSR) have no snapshot.
#pragma once

#include "base/types.h"
#include "init/defense.h"

// ---- register snapshots (filled by din3_11StorePeripheralRegisters) ---------------------------------
extern u32 v_dbg_Regs_DMAU_INT[14];   // the DMA unit's global registers, 0x00..0x34
extern u32 v_dbg_Regs_DMAU_CH[125];   // its channel registers from 0x100: 8 words per channel
extern u32 v_dbg_Regs_INTC1[9];       // the interrupt controller's main registers, 0x00..0x20
extern u32 v_dbg_Regs_INTC3[32];      // its source control registers, 0x80..0xFC
extern u32 v_dbg_Regs_EXTINT[21];     // external interrupts, 0x00..0x50
// The GPIO ports A to E: the words at offsets 8 (direction), 0 (levels) and 4 (outputs).
extern u32 v_dbg_Regs_GPIOA[3];
extern u32 v_dbg_Regs_GPIOB[3];
extern u32 v_dbg_Regs_GPIOC[3];
extern u32 v_dbg_Regs_GPIOD[3];
extern u32 v_dbg_Regs_GPIOE[3];
extern u32 v_dbg_Regs_SCTU1[9];       // system timer 0, 0x00..0x20
extern u32 v_dbg_Regs_SCTU2[9];       // system timer 1
extern u32 v_dbg_Regs_CGU[5];
extern u32 v_dbg_Regs_TBU[6];
extern u32 v_dbg_Regs_PDCU[6];
extern u32 v_dbg_Regs_SCON[11];

// Fills the snapshots from the registers as they are now (interrupts masked).
void din3_11StorePeripheralRegisters();

// ---- services of the fatal path ---------------------------------------------------------------------
// The table that the start-up installs with din3_SetFatalHardware at every start.
extern const t_din_FatalHardware k_din2_FatalHardware;

// Waits, by polling, until the transmission that each UART's transmit DMA channel has in
// flight has left the UART: the channel has ended and the transmitter is idle. A channel
// that stops moving for DIN_DRAIN_STALL_MS, or still moves after DIN_DRAIN_MAX_MS (the
// serial link's longest frame at 9,600 baud), or a transmitter that does not fall idle
// within DIN_DRAIN_FIFO_MS (its FIFO at 9,600 baud), is given up: flow control held, no
// baud clock.
constexpr u32 DIN_DRAIN_STALL_MS = 50;
constexpr u32 DIN_DRAIN_MAX_MS = 4000;
constexpr u32 DIN_DRAIN_FIFO_MS = 100;
void din2_EndUartTransmissions();
// Waits, by polling, until the UART's transmitter is idle (its FIFO and shift register
// empty), at most DIN_DRAIN_FIFO_MS: the last byte written is then on the line, and
// re-initialising the UART (which empties its FIFOs) loses nothing.
void din2_WaitUartTxIdle(u8 uart);
