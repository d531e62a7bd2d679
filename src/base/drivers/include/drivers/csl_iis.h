// The control serial link (CSL, device 0) and the sound serial interface (IIS, device 5).
//
// CSL: register writes to the companion device through a control FIFO ({address bits
// 0..5, data bits 6..17}), 10-bit values through a ramp FIFO, and reads of up to seven
// companion registers captured by filters. A write block with ucParam1 2 holds ready
// control words (u32), any other write block 16-bit ramp values; a read block
// (ucDirection 1) holds 1..7 register addresses (u32), overwritten on completion with
// {captured value bits 6..17, address bits 0..5}.
//
// IIS: 16-bit samples fed by DMA (configuration 12) into the output data register, with
// mute, a format field and an underflow flag. Write lengths below 2 or odd give 65.
#pragma once

#include "drivers/kid.h"

constexpr u32 CSL_BASE = 0x50301000;
constexpr u32 IIS_BASE = 0x50307000;
extern t_kidIOServTblElm atIOServTbl_CSL[1];
extern t_kidIOServTblElm atIOServTbl_IIS[1];

struct t_CSLInitData {
  u16 control;
  u16 intEnable;
  u32 readFlt0;
  u32 readFlt1;
};
typedef t_CSLInitData s_CSLInitData;
typedef u16 t_IISInitData;

constexpr u8 CSL_WRITE_CTL_FIFO = 2;  // ucParam1 of a control-FIFO write block

// Extension handlers: every control code the driver does not know.
extern t_kidIoctlFn pfnCSL_HWL;
extern t_kidIoctlFn pfnIIS_HWL;

t_kidError CSL2_00Init(t_kidDevType type, t_kidDevInst instance, const void* init_data);
t_kidError CSL2_01Reset(t_kidDevType type, t_kidDevInst instance, t_kidResetLevel level, t_kidCancelAttrib cancel);
t_kidError CSL2_02Read(t_kidDevType type, t_kidDevInst instance, t_kidIORB* first);
t_kidError CSL2_03Write(t_kidDevType type, t_kidDevInst instance, t_kidIORB* first);
t_kidIoctlResult CSL2_04Ioctl(t_kidDevType type, t_kidDevInst instance, t_kidFuncCode code, t_kidArg arg);
void CSL1_00IST(t_kidDevAddrTblElm* source);
void CSL1_05INTProgress(t_kidIOServTblElm* element, u32 progress);
void CSL1_04ReadFilterRegs(u32 unit, u32* out, u32 count);

t_kidError IIS2_00Init(t_kidDevType type, t_kidDevInst instance, const void* init_data);
t_kidError IIS2_01Reset(t_kidDevType type, t_kidDevInst instance, t_kidResetLevel level, t_kidCancelAttrib cancel);
t_kidError IIS2_03Write(t_kidDevType type, t_kidDevInst instance, t_kidIORB* first);
t_kidIoctlResult IIS2_04Ioctl(t_kidDevType type, t_kidDevInst instance, t_kidFuncCode code, t_kidArg arg);
void IIS1_00DST(t_kidDevAddrTblElm* source);
void IIS1_05DMAProgress(t_kidIOServTblElm* element, u32 progress);
