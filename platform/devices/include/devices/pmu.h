// The devices on the board's first I2C bus and around it, for tests and the `phone`
// program (backend faces; the register faces are the I2C buses of chip/iic_backend.h):
//
//   0x12  the power-management chip: registers 0..70; status 1..4 (cleared by reading),
//         comparator status 6 and 7 (from the accessory model), masks 18..21 (reset 0xFF),
//         regulators 22..35, charger 36..65; its interrupt output is external-interrupt
//         line 3, low while an unmasked status bit is set;
//   0xD0  the clock chip: a seconds counter at registers 0..3 that runs in virtual time,
//         an alarm compare value at 8..11 (little-endian); each second it raises the
//         power-management chip's interrupt 1, each minute interrupt 2 and on the alarm
//         interrupt 3. Battery-backed: counter and alarm survive resets and, with a state
//         folder, runs (file "clock-chip");
//   0x9A  the audio amplifier: a register file; 0x22 the FM radio chip (devices/fm_radio.h);
//   0xF8  a device that takes bytes without a register (logged);
//   and, on GPIO bank 0 pins 12 (clock) and 13 (data), the backlight chip at 0x64.
// Every register device takes the register number as the first byte written after its
// address and moves to the next register with each byte read or written.
#pragma once

#include <vector>

#include "base/types.h"

constexpr u8 PMU_I2C_ADDRESS = 0x12;
constexpr u8 CLOCK_CHIP_I2C_ADDRESS = 0xD0;
constexpr u8 AMP_I2C_ADDRESS = 0x9A;
constexpr u8 FM_I2C_ADDRESS = 0x22;
constexpr u8 RAW_I2C_ADDRESS = 0xF8;
constexpr u32 PMU_NB_REGS = 71;
constexpr u32 PMU_IRQ_EXTINT_LINE = 3;

// Maps the devices on bus 0 and the backlight chip's pins (board_init).
void board_devices_install();

// ---- power-management chip ----------------------------------------------------------------------
u8 pmu_model_reg(u32 reg);
void pmu_model_set_reg(u32 reg, u8 value);
// Sets status bit n (interrupt number n, bit n of the four status bytes).
void pmu_model_raise(u32 interrupt);
// Register writes the chip received since the last clear: (register << 8) | value.
const std::vector<u16>& pmu_model_writes();
void pmu_model_clear_writes();
// Fault knob: the chip does not acknowledge its address for the next n selections.
void pmu_model_refuse(u32 n);
bool pmu_model_irq_asserted();

// What powered the chip up, as its status registers show it after every reset: the on-key
// (register 1 bit 4, the default), the clock's alarm (register 1 bit 3 with register 5 bit
// 4) or something else (a charger, the watchdog: no bit).
enum PmuStart : u32 { PMU_START_ONKEY = 0, PMU_START_ALARM = 1, PMU_START_OTHER = 2 };
void pmu_model_set_start(PmuStart start);
// The on-key: register 6 bit 0 is set while it is let go. Pressing it raises interrupt 5,
// holding it for a second interrupt 6, letting it go interrupt 4. Writing register 5 with
// bit 0 set switches the supply off (machine_power_off).
constexpr u32 PMU_IRQ_ONKEY_RELEASED = 4;
constexpr u32 PMU_IRQ_ONKEY_PRESSED = 5;
constexpr u32 PMU_IRQ_ONKEY_HELD_1S = 6;
void pmu_model_press_onkey();
void pmu_model_release_onkey();

// ---- other devices on bus 0 ---------------------------------------------------------------------
u8 clock_chip_model_reg(u32 reg);
void clock_chip_model_set_reg(u32 reg, u8 value);
u32 clock_chip_model_counter();            // seconds since 1970-01-01, now
void clock_chip_model_set_counter(u32 count);  // the second's prescaler restarts
u32 clock_chip_model_alarm();
void clock_chip_model_set_alarm(u32 alarm);
u8 amp_model_reg(u32 reg);
const std::vector<u8>& raw_device_model_bytes();

// ---- backlight chip -----------------------------------------------------------------------------
// Transactions addressed to it, each the bytes after the address, in order.
const std::vector<std::vector<u8>>& backlight_model_transactions();
void backlight_model_clear();
// Fault knob: the chip does not acknowledge the next n bytes.
void backlight_model_refuse(u32 n);
