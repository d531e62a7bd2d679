// Three small drivers of the chip: the parallel I/O port (PIO, device 8), the power-down
// control unit (PDCU, device 21) through which the power manager idles, sleeps and stops
// the core, and the address decoder (ADEC, device 13) with the external bus's twelve
// windows and the report of bus aborts.
//
// PIO: an interrupt-driven halfword port to a companion device (registers at 0x60100000,
// interrupt source 19). Element 0 reads, element 1 writes; transfer items are halfwords
// and buffers must be 2-byte aligned (82 otherwise, nothing queued). Controls: 1 register
// routing, 2 unregister, 3 abort element (argument 0 or 1), 4 write the mode (argument
// OR 0x8000), 5 read the mode (into the u32 the argument points to), 6 / 7 suspend /
// resume element (argument), 8 / 9 the error callback of element 0 / 1; others 64.
//
// PDCU (0x50502000, interrupt source 31): controls 1 register routing on source 31, 2 idle
// (power-down until an interrupt), 3 sleep for the count the argument points to (the word
// receives the count left), 4 the sleep counter into the word, 5 stop as 3, 6 the stop
// counter, 7 unregister, 8 the element's error callback, 9 wake-up group (instance 0..2)
// enabled at the level of the argument's bit 0; others 64. A count of 0 returns 0 and
// 0xFFFF returns 0xFFFF, without power-down.
//
// ADEC: window w's {cfg, start, stop} at 0x50300010 + 16 w; the abort report at
// 0x503000D0 (area status, 16 bits; reading clears the report), 0x503000D4 (bus status),
// 0x503000D8 (address). Controls 1, 2, 3: area status, bus status, address into the u32
// the argument points to; others 64.
#pragma once

#include "drivers/kid.h"

// ---- parallel I/O ------------------------------------------------------------------------------
constexpr u32 PIO_BASE = 0x60100000;
constexpr u32 PIO_SOURCE = 19;
struct t_PIOInstance {
  u32 ulBase;
  u32 ulSource;
};
extern const t_PIOInstance katPIO_TableOfInstances[1];
extern t_kidIOServTblElm atIOServTbl_PIO[2];
struct t_PIOInitData {
  u32 control;  // status and control
  u32 mode;
};
constexpr t_kidError PIO_ERR_WRITE_NOT_READY = 20;  // reported when the mode enables it

t_kidError PIO2_00Init(t_kidDevType type, t_kidDevInst instance, const void* init_data);
t_kidError PIO2_01Reset(t_kidDevType type, t_kidDevInst instance, t_kidResetLevel level, t_kidCancelAttrib cancel);
t_kidError PIO2_02Read(t_kidDevType type, t_kidDevInst instance, t_kidIORB* first);
t_kidError PIO2_03Write(t_kidDevType type, t_kidDevInst instance, t_kidIORB* first);
t_kidIoctlResult PIO2_04Ioctl(t_kidDevType type, t_kidDevInst instance, t_kidFuncCode code, t_kidArg arg);
void PIO1_00IST(t_kidDevAddrTblElm* source);
void PIO1_05Progress(t_kidIOServTblElm* element, u32 progress);
u16 PIO1_20ReadWord();
void PIO1_21WriteWord(u16 word);

// ---- power-down control --------------------------------------------------------------------------
constexpr u32 PDCU_BASE = 0x50502000;
constexpr u32 PDCU_SOURCE = 31;
constexpr u32 PDCU_WAKEUP_MASK_REG = PDCU_BASE + 0x20;    // the wake-up unit's mask
constexpr u32 PDCU_WAKEUP_SECOND_REG = PDCU_BASE + 0x24;  // and its second register
constexpr t_kidError PDCU_WAKE_UP_NOTICE = 30;            // the error callback's code at wake-up
struct t_PDCUInitData {
  u16 con, gpon0, gpon1, gpon2;
};
extern t_kidIOServTblElm atIOServTbl_PDCU[1];

t_kidError PDCU2_00Init(t_kidDevType type, t_kidDevInst instance, const void* init_data);
t_kidError PDCU2_01Reset(t_kidDevType type, t_kidDevInst instance, t_kidResetLevel level, t_kidCancelAttrib cancel);
t_kidIoctlResult PDCU2_04Ioctl(t_kidDevType type, t_kidDevInst instance, t_kidFuncCode code, t_kidArg arg);
void PDCU1_00IST(t_kidDevAddrTblElm* source);
// Enters power-down and returns once the wake-up interrupt has been taken.
void PDCU1_Core();
void PDCU1_01SetIdle();
u16 PDCU1_02SetSleep(u16 count);  // the count left at wake-up (0 and 0xFFFF at once)
u16 PDCU1_03SetStop(u16 count);

// ---- address decoder ------------------------------------------------------------------------------
constexpr u32 ADEC_BASE = 0x50300000;
constexpr u32 ADEC_WINDOWS = 12;
struct t_ADECInitData {
  u32 start, stop, cfg;
};
t_kidError ADEC2_00Init(t_kidDevType type, t_kidDevInst window, const void* init_data);
t_kidError ADEC2_01Reset(t_kidDevType type, t_kidDevInst window, t_kidResetLevel level, t_kidCancelAttrib cancel);
t_kidIoctlResult ADEC2_04Ioctl(t_kidDevType type, t_kidDevInst instance, t_kidFuncCode code, t_kidArg arg);
