// Interrupt controller driver: the routing of interrupt sources to the routines of the
// drivers that registered them, the IRQ and FIQ entries, priority levels and classes,
// and the error reports every interrupt routine uses.
#pragma once

#include "drivers/kid.h"

constexpr u32 INTC_BASE = 0x50302000;
constexpr u32 INTC_SOURCES = 32;       // sources of the controller
constexpr u32 INTC_ALL_SOURCES = 43;   // with the imaging block's secondary sources 32..42
constexpr u32 INTC_LEVEL_FIQ = 7;

struct t_INTCCNTLInitData {
  u32 cntl;
};

struct t_INTCInitData {
  u32 mask;
  u16 ghost;
  u16 gCntl;
  t_INTCCNTLInitData tINTCCNTLInitData[INTC_SOURCES];
};

struct t_INTCRouting {
  t_KID1IST pfnIST;                 // null = none
  t_kidDevAddrTblElm* ptDevAddrElm;
};

extern t_kidDevAddrTblElm atKidDevAddrTbl[INTC_ALL_SOURCES];
extern t_INTCRouting atKidIntRouting[INTC_ALL_SOURCES];
extern t_kidIOServTblElm atIOServTbl_INTC;

// Driver entries.
t_kidError INTC2_00Init(t_kidDevType type, t_kidDevInst instance, const void* init_data);
t_kidError INTC2_01Reset(t_kidDevType type, t_kidDevInst instance, t_kidResetLevel level, t_kidCancelAttrib cancel);
t_kidIoctlResult INTC2_04Ioctl(t_kidDevType type, t_kidDevInst source, t_kidFuncCode code, t_kidArg arg);

// The IRQ entry (the core's IRQ vector, or called by the kernel's interrupt entry) and
// the FIQ entry that calls the preloaded fast-interrupt routine.
void INTC1_ISR_irq();
void INTC1_ISR_fiq();

// Routines of the drivers (sources 0..31 unless said; others are ignored).
void INTC1_00InitRoutingTables();
t_kidError INTC1_17RegisterIST(u32 source, t_KID1IST ist);  // sources up to 42
t_kidError INTC1_18DeRegisterIST(u32 source);               // sources up to 42
void INTC1_04EnableIID(u32 source);
void INTC1_03DisableIID(u32 source);
void INTC1_01SetPriorityLevel(u32 source, u32 mode, u32 level);
u32 INTC1_02GetPriorityLevel(u32 source);
u32 INTC1_06SetInterruptPriority(u32 level);    // raises; returns the previous level
void INTC1_10ResetInterruptPriority(u32 level);  // restores what the raise returned
u32 INTC1_08GetInterruptMask();
t_KID1IST INTC1_11GiveServiceRoutingEntry(u32 index);
t_kidDevAddrTblElm* INTC1_12GiveDeviceAddressEntry(u32 index);
t_kidError INTC1_20ExecIST(u32 index);  // 0..42
t_kidError INTC1_19UnexpectedRequest(t_kidDevAddrTblElm* source, t_kidIOServTblElm* element);
t_kidError INTC1_23ExecOnError(t_kidDevAddrTblElm* source, t_kidIOServTblElm* element, t_kidError code);

// Priority-class bookkeeping (a smaller class is more urgent; class 0 is the FIQ level,
// class 8 "nothing raised").
void INTC1_40InitPrio();
void INTC1_41SetMemberOfPrioClass(u32 source, u32 prio_class);
void INTC1_42ResetMemberOfPrioClass(u32 source, u32 prio_class);
u32 INTC1_43GetMaskFromPrioClass(u32 prio_class);
void INTC1_45EnableIID(u32 source);
void INTC1_46DisableIID(u32 source);
u32 INTC1_47GetCurrentEnabled();
void INTC1_48SetNewPriority(u32 prio_class);
u32 INTC1_49GetMaskOfCurrentPrio();
u32 INTC1_50GetCurrentPriority();
bool INTC1_51TestPriorities(u32 prio_class);  // true when the class is more urgent than the current one

extern const u8 kaucChip2Prio[9];
extern const u8 kaucPrio2Chip[9];
