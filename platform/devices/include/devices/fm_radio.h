// The FM radio chip on the board's first I2C bus (address 0x22, devices/pmu.h), with the
// stations on the air around the handset.
//
// Register face (what drivers rely on): the first byte written after the address selects a
// register, the following bytes fill it, high byte first, and the pointer moves with each
// byte read or written:
//   0   command register: a command word and up to four 16-bit parameters; the command runs
//       at the STOP that ends the write;
//   8   response register: the reply word of the last command, then its reply data;
//   16  interrupt-source register: bit 0 the last long operation succeeded, bit 1 it
//       failed; reading its two bytes clears it.
// Commands: power up, mode (1 FM receiver), standby, power down, configuration, version,
// register value, volume, DAC, mute, band, tune, embedded search, embedded scan, scan
// results, stop, state. The long ones (mode change, tune, search, scan, mute) end after a
// little virtual time with their interrupt bit; a stop abandons a search or scan without one.
//
// Channels: a tuning channel counts 50-kHz steps from 87.5 MHz; the band limits count
// 50-kHz steps above 70 MHz (350 = 87.5 MHz, 760 = 108.0 MHz). A search moves from the
// tuned channel in its direction to the next station inside the band heard at least at the
// RSSI threshold, without wrapping at the band's edge (it fails there); a scan lists, in
// ascending order, up to its count of such stations inside the band, each as its channel
// counted from the band's low limit and its level. Noise thresholds are kept, not used.
//
// The chip identifies itself as product 0x4311, firmware release 3.
#pragma once

#include <vector>

#include "base/types.h"

struct FmStation {
  u16 frequency;  // in 100 kHz (875 = 87.5 MHz)
  u16 level;      // received signal strength
};

// The stations on the air; by default a handful across the band, 104.0 MHz among them.
void fm_model_set_stations(const std::vector<FmStation>& stations);
// The chip's state for tests.
u16 fm_model_channel();                     // the tuned channel
void fm_model_band(u16* low, u16* high);    // the band limits of the last band command
bool fm_model_powered();
bool fm_model_muted();
u16 fm_model_volume();
u16 fm_model_register(u16 reg);             // a value set with the register command (0 if none)
// Every command word the chip received, in order (since the last clear).
const std::vector<u16>& fm_model_commands();
void fm_model_clear_commands();
// Fault knob: the next n commands answer with a wrong reply word.
void fm_model_fail_replies(u32 n);

// Attaches the chip to bus 0 (board_devices_install).
void fm_model_install();
