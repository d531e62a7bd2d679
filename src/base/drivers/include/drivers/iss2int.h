// Interrupt combiner of the imaging block (device type ISS2INT, one instance): gathers the
// interrupt requests of the imaging units onto two interrupt sources, the high line
// (source 5) and the low line (source 10), and fans them out to the secondary sources
// 32 + n of the units (camera 32, JPEG decoder 33, display engine 34, processing unit 35,
// abort detectors 36..39, register-list sequencer 40), whose routines it calls through the
// interrupt controller.
#pragma once

#include "drivers/kid.h"

constexpr u32 ISS2INT_BASE = 0x50290000;
constexpr u32 ISS2INT_SOURCE_HIGH = 5;
constexpr u32 ISS2INT_SOURCE_LOW = 10;
constexpr u32 ISS2INT_FIRST_SECONDARY = 32;
constexpr u32 ISS2INT_UNITS = 9;
// Registers (offsets from ISS2INT_BASE).
constexpr u32 ISS2INT_ENABLE_L = 0x00;
constexpr u32 ISS2INT_CLR_L = 0x04;
constexpr u32 ISS2INT_SET_L = 0x08;
constexpr u32 ISS2INT_ENABLE_H = 0x0C;
constexpr u32 ISS2INT_CLR_H = 0x10;
constexpr u32 ISS2INT_SET_H = 0x14;
constexpr u32 ISS2INT_STATUS = 0x18;

struct t_ISS2INTInitData {
  u32 enableL;  // units on the low line
  u32 enableH;  // units on the high line (no unit on both)
};

// With masks sharing a bit: 66, nothing touched. Otherwise resets the imaging block,
// disables every unit on both lines and enables the record's units.
t_kidError ISS2INT2_00Init(t_kidDevType type, t_kidDevInst instance, const void* init_data);
t_kidError ISS2INT2_01Reset(t_kidDevType type, t_kidDevInst instance, t_kidResetLevel level, t_kidCancelAttrib cancel);
// Codes: 1 routing of both lines (t_kidSetRoutingServ), 2 the high line (source 5), 3 the
// low line (source 10), 4 every unit off and both lines deregistered, 5 set the masks
// ({low, high}: 66 when they share a bit), 6 read them into {low, high}; others 64.
t_kidIoctlResult ISS2INT2_04Ioctl(t_kidDevType type, t_kidDevInst instance, t_kidFuncCode code, t_kidArg arg);
// The routine of both lines: acknowledges the requesting units of the line it serves and
// calls their secondary routines in unit order.
void ISS2INT1_00IST(t_kidDevAddrTblElm* source);
