// Registers of the DMA unit, shared by the two files of its driver.
#pragma once

#include "drivers/dmau.h"

constexpr u32 DMAU_REG_TC_STATUS = DMAU_BASE + 0x04;
constexpr u32 DMAU_REG_TC_CLEAR = DMAU_BASE + 0x08;
constexpr u32 DMAU_REG_ERR_STATUS = DMAU_BASE + 0x0C;
constexpr u32 DMAU_REG_ERR_CLEAR = DMAU_BASE + 0x10;
constexpr u32 DMAU_REG_ENABLED = DMAU_BASE + 0x1C;
constexpr u32 DMAU_REG_20 = DMAU_BASE + 0x20;
constexpr u32 DMAU_REG_24 = DMAU_BASE + 0x24;
constexpr u32 DMAU_REG_CONFIG = DMAU_BASE + 0x30;
constexpr u32 DMAU_REG_SYNC = DMAU_BASE + 0x34;
constexpr u32 dmau_channel_base(u32 ch) { return DMAU_BASE + 0x100 + 32 * ch; }
constexpr u32 DMAU_CH_SRC = 0x00, DMAU_CH_DST = 0x04, DMAU_CH_LLI = 0x08, DMAU_CH_CTRL = 0x0C, DMAU_CH_CFG = 0x10;

constexpr u32 DMAU_CFG_ENABLE = 1u << 0;
constexpr u32 DMAU_CFG_ACTIVE = 1u << 17;
constexpr u32 DMAU_CFG_HALT = 1u << 18;
constexpr u8 DMAU_STATE_SUSPENDED = 0x1;
constexpr u8 DMAU_STATE_STOPPED = 0x2;

bool dmau_valid_cfg(u32 cfg);  // an index below 28 of a slot in use
