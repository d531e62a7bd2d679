// The chip's two ciphering coprocessors: register faces.
//
// The universal ciphering coprocessor (UCC, 0x50306000) computes KASUMI's keystream
// generator (f8, GEA3, A5/3 for GSM and EDGE bursts) and the integrity function f9; the
// GEA coprocessor (GEAC, 0x50309000) is fed the GPRS ciphering algorithms' keys and
// inputs. The models are described in ucc_model.cpp and geac_model.cpp.
#pragma once

#include "base/types.h"

constexpr u32 UCC_MODEL_BASE = 0x50306000;
enum UccReg : u32 {
  UCC_REG_CONTROL = 0x00,   // bit 0 reset (self-clearing), bit 1 start (cleared when done)
  UCC_REG_CONFIG = 0x04,    // bits 0..9 number of 64-bit blocks, bit 10 integrity mode
  UCC_REG_STATUS = 0x08,    // bit 0: keystream block ready; integrity mode: input busy
  UCC_REG_KEY0 = 0x0C,      // key0..key3: the 128-bit key, key3 its most significant word
  UCC_REG_KEY1 = 0x10,
  UCC_REG_KEY2 = 0x14,
  UCC_REG_KEY3 = 0x18,
  UCC_REG_DATA_IN0 = 0x1C,  // the low word of a 64-bit input block
  UCC_REG_DATA_IN1 = 0x20,  // its high word
  UCC_REG_DATA_OUT0 = 0x24,
  UCC_REG_DATA_OUT1 = 0x28,
};
constexpr u32 UCC_CONTROL_RESET = 1u << 0;
constexpr u32 UCC_CONTROL_START = 1u << 1;
constexpr u32 UCC_CONFIG_BLOCKS = 0x3FF;
constexpr u32 UCC_CONFIG_INTEGRITY = 1u << 10;
constexpr u32 UCC_STATUS_READY = 1u << 0;
constexpr u64 UCC_NS_PER_BLOCK = 200;  // one KASUMI block

constexpr u32 GEAC_MODEL_BASE = 0x50309000;
enum GeacReg : u32 {
  GEAC_REG_DAT_IN = 0x0,   // 16-bit input
  GEAC_REG_DAT_OUT = 0x4,  // 16-bit output, also read as a byte
  GEAC_REG_STAT = 0x8,     // bit 0 ready
  GEAC_REG_CON = 0xC,      // bits 0..3 phase code, bit 4 algorithm variant
};
constexpr u32 GEAC_STAT_READY = 1u << 0;
constexpr u64 GEAC_NS_PER_INPUT = 16;  // 16 clocks of the unit per input halfword

// Map each unit and register its reset hook (once per process, chip_init).
void ucc_model_install();
void geac_model_install();
