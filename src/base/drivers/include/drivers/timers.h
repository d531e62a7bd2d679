// Timing drivers: the two capture/compare timers (SCTU), the TDMA time base (TBU) with
// its busy wait, and the watchdog (WDRU).
#pragma once

#include "drivers/kid.h"

// ---- capture/compare timers ---------------------------------------------------------------
constexpr u32 SCTU_INSTANCES = 2;
constexpr u32 SCTU_EVENTS = 5;  // overflow, compare channels 0..3

struct t_SCTUInitData {
  u16 cr, rr, c0, c1, c2, c3;
  u8 pr;
};

struct t_SCTUInstance {
  u32 ulBase;
  u32 ulSource;
  u32 ulClockMask;
};
extern const t_SCTUInstance katSCTU_TableOfInstances[SCTU_INSTANCES];
extern t_KID1USER atSCTURoutingTbl[SCTU_INSTANCES][SCTU_EVENTS];
extern u8 atSCTUReloadMode[SCTU_INSTANCES];

struct t_SCTUStart {
  u8 ucMode;        // 1 = periodic
  u8 ucReloadMode;  // remembered: an overflow stops the timer unless it is 1
  u16 usReload;     // count until overflow (0: keep the reload register)
};

struct t_SCTUCallback {
  u32 ulEvent;  // 0 overflow, 1..4 compare channels 0..3
  t_KID1USER pfnUser;
};

t_kidError SCTU2_00Init(t_kidDevType type, t_kidDevInst instance, const void* init_data);
t_kidError SCTU2_01Reset(t_kidDevType type, t_kidDevInst instance, t_kidResetLevel level, t_kidCancelAttrib cancel);
t_kidIoctlResult SCTU2_04Ioctl(t_kidDevType type, t_kidDevInst instance, t_kidFuncCode code, t_kidArg arg);
t_kidError SCTU1_01StartTimer(const t_SCTUStart* start, u32 instance);
void SCTU1_00InitRoutingTbl(u32 instance);
void SCTU1_00IST(t_kidDevAddrTblElm* source);

// ---- time base ----------------------------------------------------------------------------------
constexpr u32 TBU_BASE = 0x50501000;

struct t_TBUInitData {
  u32 sqbcInc;
  u16 con;
  u16 flr;
  u16 f1sc;
  u16 f1dsp;
};

extern t_kidIoctlFn pfnTBU_HWL;  // extension for control codes the driver does not know

t_kidError TBU2_00Init(t_kidDevType type, t_kidDevInst instance, const void* init_data);
t_kidError TBU2_01Reset(t_kidDevType type, t_kidDevInst instance, t_kidResetLevel level, t_kidCancelAttrib cancel);
t_kidIoctlResult TBU2_04Ioctl(t_kidDevType type, t_kidDevInst instance, t_kidFuncCode code, t_kidArg arg);
void TBU1_02EnableSCInt(u32 instance);
void TBU1_03DisableSCInt(u32 instance);
void TBU1_04EnableDSPInt(u32 instance);
void TBU1_05DisableDSPInt(u32 instance);
// Busy wait on the frame counter: a short wait only. Returns the last counter value / 4.
u32 TBU1_01ActiveWaitLoop(u32 milliseconds);

// ---- watchdog -----------------------------------------------------------------------------------
constexpr u32 WDRU_BASE = 0x50503000;

struct t_WDRUInitData {
  u16 con;  // bit 2 runs the count, bit 0 lets an expiry reset the chip
};

t_kidError WDRU2_00Init(t_kidDevType type, t_kidDevInst instance, const void* init_data);
t_kidError WDRU2_01Reset(t_kidDevType type, t_kidDevInst instance, t_kidResetLevel level, t_kidCancelAttrib cancel);
t_kidIoctlResult WDRU2_04Ioctl(t_kidDevType type, t_kidDevInst instance, t_kidFuncCode code, t_kidArg arg);
