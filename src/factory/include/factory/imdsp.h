// The factory test's radio module: the result call-back and register completions it gives
// the hardware layer's static radio control (hwlayer/hwlsta.h). The module's test commands
// reach it from the factory-test process, which enters its test mode in a factory image
// only.
#pragma once

#include "base/types.h"
#include "hwlayer/hwlsta.h"

constexpr u32 IMDSP_EXPECTS = 16;
struct t_imdsp_Expects {
  t_hwlsta_TATExpect a_Expect[IMDSP_EXPECTS];
  u32 v_Count;
};
struct t_imdsp_Register {
  u16 v_Value;  // the value last read
  u32 v_Done;   // register reads and writes completed
};

// Installs the result call-back (once per start: a second is the layer's fatal 0xF1050001).
void imdsp50_14InitModuleDSP();
// A companion-chip register read or write (completes into imdsp50_Register()), and one
// frame of the test tool's slots programmed (hwlsta2_16RadioResource, from the test frame
// function): 1 done, 0 refused outside the factory test mode (tat10_10TatConfiguration).
u8 imdsp50_17ReadBbiRegister(u8 reg);
u8 imdsp50_18WriteBbiRegister(u8 reg, u16 value);
u8 imdsp50_19RadioResource(const t_hwlsta_TypeRadioResource* frame);
const t_imdsp_Expects& imdsp50_Expects();
const t_imdsp_Register& imdsp50_Register();
