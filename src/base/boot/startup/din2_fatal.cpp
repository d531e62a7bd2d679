// The start-up's services for the fatal path: the register snapshots taken at a fatal
// report, and the table through which the fatal-error handler (src/base/kernel/init)
// stops the chip without knowing its drivers.
//
// Users: the fatal-error handler only, with IRQ and FIQ masked and the kernel frozen.
// Load: once per fatal error.
//
// The services are the start-up's own (din2_36Gpio, din2_03DisableInterrupt,
// din2_07DisableDma, din2_31InitUart, the watchdog kick) and single driver-table calls;
// the one service of its own is the wait for the UARTs' DMA transmissions in flight,
// which lets a trace run that the link is sending reach the line whole before the DMA
// unit is reset and the UARTs' FIFOs are emptied.
//
// All waits are busy waits: on the host each poll passes a safe point of the virtual
// processor, so the DMA unit and the line move on while the core waits.
#include "hwlayer/hwltra.h"
#include "startup/din_fatal.h"

#include "drivers/cgu.h"
#include "drivers/dmau.h"
#include "drivers/intc.h"
#include "drivers/kid.h"
#include "drivers/pins.h"
#include "drivers/timers.h"
#include "drivers/uart.h"
#include "platform/bus.h"
#include "platform/cpu.h"
#include "startup/din_int.h"
#include "startup/din_ram.h"
#include "startup/din_services.h"

// ---- register snapshots ---------------------------------------------------------------------------------
u32 v_dbg_Regs_DMAU_INT[14];
u32 v_dbg_Regs_DMAU_CH[125];
u32 v_dbg_Regs_INTC1[9];
u32 v_dbg_Regs_INTC3[32];
u32 v_dbg_Regs_EXTINT[21];
u32 v_dbg_Regs_GPIOA[3];
u32 v_dbg_Regs_GPIOB[3];
u32 v_dbg_Regs_GPIOC[3];
u32 v_dbg_Regs_GPIOD[3];
u32 v_dbg_Regs_GPIOE[3];
u32 v_dbg_Regs_SCTU1[9];
u32 v_dbg_Regs_SCTU2[9];
u32 v_dbg_Regs_CGU[5];
u32 v_dbg_Regs_TBU[6];
u32 v_dbg_Regs_PDCU[6];
u32 v_dbg_Regs_SCON[11];

namespace {

constexpr u32 kPdcuBase = 0x50502000;  // power-down control (the chip's interrupt map)

// One snapshot: `words` words from `base`; bit i of `present` says the word at base + 4i
// is a register on the bus (the others are not read: an access nobody owns is a fault).
struct t_din2_Snapshot {
  u32* area;
  u32 base;
  u32 words;
  u32 present;
};

constexpr u32 all(u32 words) { return words >= 32 ? 0xFFFFFFFFu : (1u << words) - 1; }

// DMA unit: the status, clear, busy, 0x20, 0x24, configuration and synchronisation words.
constexpr u32 kDmaGlobalPresent = (1u << 1) | (1u << 2) | (1u << 3) | (1u << 4) | (1u << 7) | (1u << 8) | (1u << 9) |
                                  (1u << 12) | (1u << 13);
// Interrupt controller: level, end of interrupt, ghost, mask, status, global control, raw
// requests. Not the vector (word 0): reading it takes the interrupt it names.
constexpr u32 kIntcMainPresent = 0xFE;
constexpr u32 kDmaChannelWords = 8;  // per channel: source, destination, link, control, configuration
constexpr u32 kDmaChannelPresent = 0x1F;

void din2_Store(const t_din2_Snapshot& s) {
  for (u32 i = 0; i < s.words; ++i) {
    s.area[i] = (s.present & (1u << i)) != 0 ? hw_read32(s.base + 4 * i) : 0;
  }
}

}  // namespace

void din3_11StorePeripheralRegisters() {
  const t_din2_Snapshot snapshots[] = {
      {v_dbg_Regs_DMAU_INT, DMAU_BASE, 14, kDmaGlobalPresent},
      {v_dbg_Regs_INTC1, INTC_BASE, 9, kIntcMainPresent},
      {v_dbg_Regs_INTC3, INTC_BASE + 0x80, 32, all(32)},
      {v_dbg_Regs_EXTINT, EXTINT_BASE, 21, all(21)},
      {v_dbg_Regs_SCTU1, katSCTU_TableOfInstances[0].ulBase, 9, all(9)},
      {v_dbg_Regs_SCTU2, katSCTU_TableOfInstances[1].ulBase, 9, all(9)},
      {v_dbg_Regs_CGU, CGU_BASE, 5, all(5)},
      {v_dbg_Regs_TBU, TBU_BASE, 6, all(6)},
      {v_dbg_Regs_PDCU, kPdcuBase, 6, all(6)},
      {v_dbg_Regs_SCON, SCON_BASE, 11, all(11)},
  };
  for (const t_din2_Snapshot& s : snapshots) din2_Store(s);
  for (u32 ch = 0; ch < DMAU_CHANNELS; ++ch) {
    din2_Store({v_dbg_Regs_DMAU_CH + kDmaChannelWords * ch, DMACH1_05GetChannelAddress(ch), kDmaChannelWords,
                kDmaChannelPresent});
  }
  u32* const gpio[GPIO_BANKS] = {v_dbg_Regs_GPIOA, v_dbg_Regs_GPIOB, v_dbg_Regs_GPIOC, v_dbg_Regs_GPIOD,
                                 v_dbg_Regs_GPIOE};
  for (u32 port = 0; port < GPIO_BANKS; ++port) {
    const u32 base = atGPIO_TableOfInstances[port].ulBase;
    gpio[port][0] = hw_read32(base + 8);
    gpio[port][1] = hw_read32(base + 0);
    gpio[port][2] = hw_read32(base + 4);
  }
}

// ---- the UARTs' transmissions in flight ---------------------------------------------------------------------
namespace {

constexpr u32 kDmaBusyChannels = DMAU_BASE + 0x1C;
constexpr u32 kChannelSource = 0x00;  // the channel's current source address
constexpr u32 kUartLsr = 0x14;
constexpr u8 kLsrTxIdle = 0x40;        // transmit FIFO and shift register empty
constexpr u64 kPollNs = 100 * 1000;    // 100 us between two looks
constexpr u64 kMsNs = 1000 * 1000;

// The channel that the UART's transmit configuration holds, or DMAU_CHANNELS for none.
u32 din2_TxChannel(u8 uart) {
  const u8 channel = atDMACHConfig[katUART_TableOfInstances[uart].ucDmaStdCfgTX].ucChnIndex;
  return channel < DMAU_CHANNELS ? channel : DMAU_CHANNELS;
}

// Until the channel has ended, stopped moving, or run for the longest frame.
void din2_WaitChannelEnd(u32 channel) {
  const u32 source = DMACH1_05GetChannelAddress(channel) + kChannelSource;
  u32 last = hw_read32(source);
  u64 still_ns = 0;
  for (u64 waited_ns = 0; waited_ns < DIN_DRAIN_MAX_MS * kMsNs; waited_ns += kPollNs) {
    if ((hw_read32(kDmaBusyChannels) & (1u << channel)) == 0) return;
    cpu_delay_ns(kPollNs);
    const u32 now = hw_read32(source);
    still_ns = now == last ? still_ns + kPollNs : 0;
    if (still_ns >= DIN_DRAIN_STALL_MS * kMsNs) return;
    last = now;
  }
}

}  // namespace

void din2_WaitUartTxIdle(u8 uart) {
  if (uart >= UART_INSTANCES) return;
  const u32 lsr = katUART_TableOfInstances[uart].ptThisInstance + kUartLsr;
  for (u64 waited_ns = 0; waited_ns < DIN_DRAIN_FIFO_MS * kMsNs; waited_ns += kPollNs) {
    if ((hw_read8(lsr) & kLsrTxIdle) != 0) return;
    cpu_delay_ns(kPollNs);
  }
}

void din2_EndUartTransmissions() {
  for (u8 uart = 0; uart < UART_INSTANCES; ++uart) {
    const u32 channel = din2_TxChannel(uart);
    if (channel == DMAU_CHANNELS) continue;  // no DMA transmission on this UART
    din2_WaitChannelEnd(channel);
    din2_WaitUartTxIdle(uart);
  }
}

// ---- the table ------------------------------------------------------------------------------------------------
namespace {

u32 din2_FatalGpioHigh(u32 line) { return din2_36Gpio(line, DIN_GPIO_HIGH); }

u32 din2_FatalResetIntc() { return kid3_01Reset(INTC, 0, LEVEL_DISABLE_INTS, CANCEL_BOTH) == KID_OK ? 1 : 0; }

u32 din2_FatalInitUart(u8 uart) { return din2_31InitUart(uart, DIN_UART_POLLED); }

u32 din2_FatalUartSpeed(u8 uart, u32 speed) {
  return kid3_04Ioctl(UART, uart, UART_CTRL_SET_SPEED, speed) == KID_OK ? 1 : 0;
}

u32 din2_FatalClockControl(u32 code, u32 mask) {
  return kid3_04Ioctl(CGU, CGU_DOMAIN_SC, code, mask) == KID_OK ? 1 : 0;
}

void din2_FatalClockEnable(u32 mask) { CGU1_34DeviceClockEnable(CGU_DOMAIN_SC, mask); }

}  // namespace

const t_din_FatalHardware k_din2_FatalHardware = {
    din3_11StorePeripheralRegisters,
    din2_29StartWDTimer,
    din2_FatalGpioHigh,
    din2_EndUartTransmissions,
    din2_03DisableInterrupt,
    din2_07DisableDma,
    din2_FatalResetIntc,
    din2_FatalInitUart,
    din2_FatalUartSpeed,
    din2_FatalClockControl,
    din2_FatalClockEnable,
    din6_5CleanDCache,
    hwltra1_3FatalSteps,
};
