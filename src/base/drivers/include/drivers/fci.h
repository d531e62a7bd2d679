// Flash-card interface driver (device 2) and the clock helpers of the shared driver
// module: the card clock table and the SIM interface's clock prescaler.
//
// This is the interface's command and clock part: init, reset, the control entry (codes
// 1..40), the polled command and the interrupt routine's command path. The data path
// (DMA blocks and their progress routine) joins with the card handler that uses it.
#pragma once

#include "drivers/kid.h"

constexpr u32 FCI_BASE = 0x50407000;
extern t_kidIOServTblElm atIOServTbl_FCI;

struct t_FCIInitData {
  u8 power;
};
struct t_FCIDataSetUp {
  u32 dataTimer;
  u16 dataLength;
  u8 dataCtrl;
};
struct t_FCICommand {
  u32 argument;
  u16 command;
  u16 spare;
  u32* response;  // four words
  u32* status;
};

struct t_FciFreqRow {
  u32 ulFreq;  // Hz
  u16 usSysDiv;
  u16 usFciDiv;
};
constexpr u32 FCI_FREQ_ROWS = 116;  // 115 rows and the end row
extern const t_FciFreqRow* const tFciFreq;  // FCI_FREQ_ROWS rows

t_kidError FCI2_00Init(t_kidDevType type, t_kidDevInst instance, const void* init_data);
t_kidError FCI2_01Reset(t_kidDevType type, t_kidDevInst instance, t_kidResetLevel level, t_kidCancelAttrib cancel);
t_kidIoctlResult FCI2_04Ioctl(t_kidDevType type, t_kidDevInst instance, t_kidFuncCode code, t_kidArg arg);
void FCI1_00DST(t_kidDevAddrTblElm* source);
// The frequency set, or 72 (0, above 52 MHz, or below the last row).
u32 FCI1_01SetSpeed(u32 hz);
u32 FCI1_02GetSpeed();
u32 FCI1_03GetMaxSpeed();
u32 FCI1_04GetMinSpeed();

// ---- SIM interface clock ----------------------------------------------------------------
constexpr u32 USIM_BASE = 0x50406000;
extern const u8 kaPrescaler2Ac[33];
struct t_USIMClockSetting {
  u8 ucCode;     // bits 0..2 of the clock register
  u8 ucDivider;  // bits 8..14 (0: not used)
};
// The setting USIM1_03SetClock writes for a target clock at a peripheral clock.
t_USIMClockSetting USIM1_ClockSetting(u32 pclk_hz, u32 target_hz);
void USIM1_03SetClock(u32 target_hz);
u32 USIM1_08GetClock();
