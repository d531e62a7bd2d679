// Video display engine driver (device type VDE, one instance): one request block carries
// one list of 16-byte descriptors, which the engine follows to display 0 or 1 and ends
// with its end-of-processing interrupt (unit 2 of the imaging block's combiner, secondary
// source 34).
//
// Request block use: pucDataStart = the first descriptor of the list (in memory the
// engine reaches), ucAddr = the display (0 or 1); the display's remembered clock divider
// and burst are applied at the start of each block.
//
// The LCD panel driver also programs the engine directly, one descriptor at a time, when
// this driver's requests are idle (start-up, factory test, fatal error).
#pragma once

#include "drivers/kid.h"

constexpr u32 VDE_BASE = 0x50230000;
constexpr u32 VDE_SOURCE = 34;

// Registers (offsets from VDE_BASE).
constexpr u32 VDE_CONTROL = 0x00;     // bit 0 enable (start), bit 1 reset, bit 2 TV reset
constexpr u32 VDE_CONFIG = 0x04;      // bit 0 display, bit 1 burst, bits 2..3 divider, 4 align
constexpr u32 VDE_CFG_DPLY1 = 0x08;   // timing word of display 0
constexpr u32 VDE_CFG_DPLY2 = 0x0C;   // timing word of display 1
constexpr u32 VDE_EOFI_CTRL = 0x10;   // tearing control
constexpr u32 VDE_DESC_START = 0x14;
constexpr u32 VDE_DESC_CUR = 0x18;
constexpr u32 VDE_INT_STATUS = 0x1C;
constexpr u32 VDE_IER = 0x20;
constexpr u32 VDE_ISR = 0x24;
constexpr u32 VDE_ICR = 0x28;
constexpr u32 VDE_IP_ID = 0x2C;
constexpr u32 VDE_CTRL_ENABLE = 0x1;
constexpr u32 VDE_CTRL_RESET = 0x2;
constexpr u32 VDE_CTRL_TV_RESET = 0x4;
constexpr u32 VDE_CFG_DISPLAY = 0x1;
constexpr u32 VDE_CFG_BURST = 0x2;
constexpr u32 VDE_CFG_TV = 0x100;
constexpr u32 VDE_INT_EOP = 0x01;
constexpr u32 VDE_INT_AHB_ERROR = 0x02;
constexpr u32 VDE_INT_DESC_ERROR = 0x04;
constexpr u32 VDE_INT_TV_UNDERFLOW = 0x08;
constexpr u32 VDE_INT_TV_OVERFLOW = 0x10;

// ---- types (kid2VDE) ---------------------------------------------------------------------------------
struct t_VDEInitData {
  u8 cd;     // clock divider 0..3
  u8 burst;  // 0 or 1
  u8 lcd;    // display 0 or 1
  u8 spare;
};

// The fields of a display's timing word. Written back, cs, cskip and bswap are stored
// into bit 22 in that order (bswap decides); read, all three take bit 22.
struct t_VDEDisplayParam {
  u8 mode, ser, hold, rh, rc, rs, wh, wc, ws, ch, cs, cskip, bswap;
  u8 spare[3];
};

struct t_VDETearParam {
  u32 del;  // 24 bits
  u8 skip;  // 7 bits
  u8 pol;   // 1 bit
  u16 spare;
};

struct t_VDETvConfig {
  u32 ulConfigTv;
};

// One descriptor as the engine reads it (four little-endian words, 16-byte aligned):
//   word 0: the command byte in bits 31..24; the kind in bits 23..22 (command with
//           parameter bytes, pixel rectangle, or command and read bytes); a byte count in
//           bits 15..0, or for a rectangle its width in bits 10..0 and height in 21..11
//   word 1: the data address
//   word 2: the data format in bits 19..16 (bytes, or RGB565 pixels) and the line stride
//           in pixels in bits 15..0 (0: the width)
//   word 3: bit 0 the last descriptor; otherwise the next descriptor's address
struct alignas(16) t_VDEDESC {
  u32 VDEDESC0_reg;
  u32 VDEDESC1_reg;
  u32 VDEDESC2_reg;
  u32 VDEDESC3_reg;
};
static_assert(sizeof(t_VDEDESC) == 16, "a descriptor is 16 bytes");
constexpr u32 VDEDESC_KIND_COMMAND = 0u << 22;
constexpr u32 VDEDESC_KIND_PIXELS = 1u << 22;
constexpr u32 VDEDESC_KIND_READ = 2u << 22;
constexpr u32 VDEDESC_FORMAT_BYTES = 0u << 16;
constexpr u32 VDEDESC_FORMAT_RGB565 = 1u << 16;
constexpr u32 VDEDESC_LAST = 1;
// Fills a descriptor: a command with `count` parameter bytes at `data` (bus address).
void VDE1_20SetCommand(t_VDEDESC* d, u8 command, u32 data, u16 count);
// A command followed by a width x height rectangle of RGB565 pixels read with `stride`.
void VDE1_21SetPixels(t_VDEDESC* d, u8 command, u32 data, u16 width, u16 height, u16 stride);
// A command followed by `count` bytes read from the display into `data`.
void VDE1_22SetRead(t_VDEDESC* d, u8 command, u32 data, u16 count);
// Makes d the last descriptor of its list, or links it to `next`.
void VDE1_23SetLast(t_VDEDESC* d);
void VDE1_24SetNext(t_VDEDESC* d, const t_VDEDESC* next);

// The instance: register base, interrupt source, clock domain and clock bit.
struct t_VDEInstance {
  u32 ulBase;
  u32 ulSource;
  u32 ulDomain;
  u8 ucClockBit;
};
extern const t_VDEInstance katVDE_TableOfInstances[1];
// {divider, burst} of each display, remembered at init and applied at each start.
extern u8 aucVDE_DisplayBus[2][2];
extern t_kidIOServTblElm atIOServTbl_VDE;

// Puts the driver's data back to its power-on values (the engine is reset again at the
// first init of the start).
void VDE1_InitData();

t_kidError VDE2_00Init(t_kidDevType type, t_kidDevInst instance, const void* init_data);
t_kidError VDE2_01Reset(t_kidDevType type, t_kidDevInst instance, t_kidResetLevel level, t_kidCancelAttrib cancel);
t_kidError VDE2_02Read(t_kidDevType type, t_kidDevInst instance, t_kidIORB* first);
t_kidError VDE2_03Write(t_kidDevType type, t_kidDevInst instance, t_kidIORB* first);
// The codes of the engine's control table: 1 routing, 2 unregister, 3 / 4 suspend / resume,
// 5 error callback, 6 abort, 7 / 8 read / write a display's timing word (the instance
// argument is the display), 9 / 10 interrupts off / on, 11 the current descriptor, 12 align
// bit, 13 / 14 tearing control, 15 / 16 configuration bits 0x2E0, 17 / 18 TV on / off,
// 19 TV reset cleared; others 64.
t_kidIoctlResult VDE2_04Ioctl(t_kidDevType type, t_kidDevInst instance, t_kidFuncCode code, t_kidArg arg);

void VDE1_05INTProgress(t_kidIOServTblElm* element, u32 progress);
void VDE1_00IST(t_kidDevAddrTblElm* source);
void VDE1_10EnableInterrupts();
void VDE1_11DisableInterrupts();
