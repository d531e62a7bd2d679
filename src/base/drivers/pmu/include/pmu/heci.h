// The power-management chip's interrupt process HECI (process 75, task 21): every task
// reads and writes the chip's registers and receives its interrupts through it.
//
// Register access: each call sends a request to HECI from the given requester and waits
// on the caller's own semaphore until HECI produces it. HECI runs one I2C transaction at
// a time through the I2C handler (semaphore 20); a failure is reported non-fatally and the
// caller is released all the same (a failed read leaves its buffer as it was). A register
// number selects the device: 8..11 register n - 8 of the clock chip (0xD0), 12..15 its
// register n - 4, 0xF8 the raw device (the bytes as they are), any other the power chip.
//
// Interrupts: the chip's four status registers (1..4, cleared by reading) and four mask
// registers (18..21; a set bit masks). Interrupt n is bit n of the little-endian word of
// the four bytes; each has a treatment routine, called in HECI's task when the interrupt
// is pending and enabled, lowest number first. The chip's output is external-interrupt
// line 3; its routine only sets kernel event 0 of HECI's task.
//
// Phone open and closed (external-interrupt line 8, high = open): debounced and reported
// to the user interface (process 54) as 0x4B3B or 0x4B43.
#pragma once

#include "base/types.h"
#include "kernel/rtk.h"

constexpr t_ProcessName HECI_PROCESS = 75;
constexpr t_ProcessName HECI_MMI_PROCESS = 54;
constexpr t_ProcessName HECI_RR_PROCESS = 3;
constexpr t_SemaphoreId HECI_I2C_SEMAPHORE = 20;
constexpr u8 HECI_PMU_ADDRESS = 0x12;
constexpr u8 HECI_CLOCK_CHIP_ADDRESS = 0xD0;
constexpr u8 HECI_RAW_DEVICE = 0xF8;
constexpr u8 HECI_REG_STATUS = 1;
constexpr u8 HECI_REG_MASK = 18;

enum t_heci_Operation : t_OperationType {
  HECI_WRITE_REQ = 0x4B00,
  HECI_READ_REQ = 0x4B08,
  HECI_ENABLE_REQ = 0x4B10,
  HECI_DISABLE_REQ = 0x4B18,
  HECI_MODIFY_REQ = 0x4B20,
  HECI_OPEN_CLOSE_IND = 0x4B2B,      // to HECI itself: the slide's level changed
  HECI_DEBOUNCE_TIMER_OP = 0x4B36,
  HECI_PHONE_OPENED_IND = 0x4B3B,    // to the user interface
  HECI_PHONE_CLOSED_IND = 0x4B43,
  HECI_INIT_REPORT_TIMER_OP = 0x4B4E,
  HECI_EVENT_OP = 0xFFF0,
};
constexpr t_TimerID HECI_DEBOUNCE_TIMER = 0x004B4B36;
constexpr t_TimerID HECI_INIT_REPORT_TIMER = 0x004B4B4E;
constexpr u32 HECI_INIT_REPORT_TICKS = 109;

// Error codes.
constexpr u32 HECI_ERR_WRITE = 0x2E010000;
constexpr u32 HECI_ERR_READ = 0x2E010100;
constexpr u32 HECI_ERR_EVENT_READ = 0x2E010400;
constexpr u32 HECI_ERR_EVENT_KIND = 0x2E010401;
constexpr u32 HECI_ERR_ENABLE_READ = 0x2E010700;
constexpr u32 HECI_ERR_ENABLE_WRITE = 0x2E010701;
constexpr u32 HECI_ERR_DISABLE_WRITE = 0x2E010800;
constexpr u32 HECI_ERR_MODIFY_READ = 0x2E010A00;
constexpr u32 HECI_ERR_MODIFY_WRITE = 0x2E010A01;
constexpr u32 HECI_ERR_OPEN_UNCHANGED = 0x2E0023AA;
constexpr u32 HECI_ERR_CLOSED_UNCHANGED = 0x2E0023BB;
constexpr u32 HECI_ERR_UNEXPECTED = 0x2E016300;

// Requests (after the kernel header). The data pointer is a host pointer: these messages
// never leave the process.
struct t_heci_RegisterReq {  // 0x4B00, 0x4B08
  t_MsgHeader s_Header;
  u8* p_Data;
  t_SemaphoreId v_Semaphore;
  u8 v_FirstRegister;
  u8 v_Length;
};
struct t_heci_InterruptReq {  // 0x4B10, 0x4B18
  t_MsgHeader s_Header;
  u32 v_Mask;
  t_SemaphoreId v_Semaphore;
};
struct t_heci_ModifyReq {  // 0x4B20
  t_MsgHeader s_Header;
  t_SemaphoreId v_Semaphore;
  u8 v_Register;
  u8 v_Mask;
  u8 v_Set;
};
struct t_heci_OpenCloseInd {  // 0x4B2B
  t_MsgHeader s_Header;
  u8 v_Open;
};

typedef void (*t_heci_Treatment)();
extern u8 v_heci_InterruptMaskRegisterCopy[4];
extern t_heci_Treatment v_heci_InterruptTreatmentFunction[32];

// ---- calls of every task --------------------------------------------------------------------------
void heci1_6WriteRegister(t_SemaphoreId sem, t_ProcessName requester, u8 first, const u8* data, u8 length);
void heci1_5ReadRegister(t_SemaphoreId sem, t_ProcessName requester, u8 first, u8* destination, u8 length);
void heci1_9ModifyBitRegister(t_SemaphoreId sem, t_ProcessName requester, u8 reg, u8 mask, u8 set);
void heci0_1EnableInterrupt(t_SemaphoreId sem, t_ProcessName requester, u32 mask);
void heci0_2DisableInterrupt(t_SemaphoreId sem, t_ProcessName requester, u32 mask);
void heci0_30SetInterruptFunction(t_SemaphoreId sem, t_ProcessName requester, u32 mask, t_heci_Treatment routine);
// The bits of the mask that are enabled.
u32 heci0_3GetInterruptStatus(u32 mask);
// The initialisation, called once by the environment process from its task.
void heci0_0InitReq(t_SemaphoreId sem, t_ProcessName requester);
void heci1_98NullProc();
// Register access for the interrupt treatment routines, which run in HECI's own task (the
// calls above would wait on HECI itself): true when the transfer succeeded.
bool heci1_2ReadAccess(u8 reg, u8* destination, u8 length);

// The data of HECI back to its power-on values (start-up's driver data).
void heci_InitData();

// The process (instance 0 created by the kernel configuration).
extern const t_OperationDescriptor s_heci_Idle[];
extern const t_ProcessNames s_NAMES_HECI;

// The phone's slide as HECI last reported it (1 open, 0 closed, 255 none yet).
extern u8 v_heci_OpenCloseLastSent;
// The test jig mode: while set the slide's edges are not debounced.
extern u8 v_heci_TestJigMode;
