// Flash-card interface driver (device 2) and the clock helpers of the shared driver
// module: the card clock table and the SIM interface's clock prescaler.
//
// Commands go interrupt-driven (control 6, their end through the element's error callback)
// or polled (control 35). Data moves by DMA through request blocks (read and write
// entries): a block without a DMA configuration takes one from tFCIDmaVarCfg by the
// alignment of its buffer; the progress routine FCI1_05DMAProgress starts the channel and
// the interface's data phase; the interrupt routine FCI1_00DST finishes the block at the
// phase's end with the interface's status bits (OR 0x8000) as its status.
#pragma once

#include "drivers/dmau.h"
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
constexpr u16 FCI_CMD_RESP = 0x40;       // a short response is expected
constexpr u16 FCI_CMD_LONG_RESP = 0x80;  // a 136-bit response
struct t_FCICommand {
  u32 argument;
  u16 command;    // index plus FCI_CMD_* bits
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
t_kidError FCI2_02Read(t_kidDevType type, t_kidDevInst instance, t_kidIORB* first);
t_kidError FCI2_03Write(t_kidDevType type, t_kidDevInst instance, t_kidIORB* first);
t_kidIoctlResult FCI2_04Ioctl(t_kidDevType type, t_kidDevInst instance, t_kidFuncCode code, t_kidArg arg);
void FCI1_00DST(t_kidDevAddrTblElm* source);
void FCI1_05DMAProgress(t_kidIOServTblElm* element, u32 progress);
// The DMA configuration pairs by memory alignment (initially the standard configurations
// 1 and 0 for every width).
extern t_DMAUVarCfg tFCIDmaVarCfg;
// Clock settings of control 17.
constexpr u32 FCI_CLOCK_ENABLE = 1u << 0;
constexpr u32 FCI_CLOCK_BYPASS = 1u << 1;
constexpr u32 FCI_CLOCK_PWRSAVE = 1u << 2;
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
