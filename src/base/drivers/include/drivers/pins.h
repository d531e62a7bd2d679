// Pin drivers: the system controller (pin multiplexers, pads, identification), the
// general-purpose I/O banks and the external-interrupt lines.
#pragma once

#include "drivers/kid.h"

// ---- system controller (SCON) -----------------------------------------------------------------
constexpr u32 SCON_BASE = 0x50504000;

struct t_SCONInitData {
  u32 sysCon0;
  u32 sysCon1;
  u32 sysProt;
  u32 atSCONMUXInitData[10];  // sysMux words; word 7 unused (reads back as 0)
  u32 atSCONPADInitData[4];   // sysPad words
};

struct t_SYSMUXADDR {
  u32 pMuxAddr;  // 0 = none
  u8 ucWidth;    // pins in the register
};
extern const t_SYSMUXADDR kapSYSMUX[10];

struct t_CHANGE_MUX {
  u32 ulBank;
  u32 ulPin;
  u32 ulMuxValue;
  u32 ulSpare;
};

struct t_SCONChangePad {
  u32 ulPadSet;  // 0 or 1
  u32 ulPin;     // 0..31
  u32 ulValue;
};

t_kidError SCON2_00Init(t_kidDevType type, t_kidDevInst instance, const void* init_data);
t_kidError SCON2_01Reset(t_kidDevType type, t_kidDevInst instance, t_kidResetLevel level, t_kidCancelAttrib cancel);
t_kidIoctlResult SCON2_04Ioctl(t_kidDevType type, t_kidDevInst instance, t_kidFuncCode code, t_kidArg arg);
void SCON1_00Init(const t_SCONInitData* init);
void SCON1_02GetInitValues(t_SCONInitData* out);
void SCON1_04ChangeMux(u32 bank, u32 pin, u32 value);
void SCON1_05ChangePad(u32 pad_set, u32 pin, u32 value);

// ---- GPIO -------------------------------------------------------------------------------------------
constexpr u32 GPIO_BANKS = 5;
constexpr t_kidError GPIO_HIGH = 40;
constexpr t_kidError GPIO_LOW = 41;
constexpr t_kidError GPIO_NOT_USABLE = 83;

struct t_GPIOInstance {
  u32 ulBase;           // register base
  u32 ulUsableMask;     // pins now multiplexed to GPIO
  u8 ucGpioFunction;    // multiplexer value of the GPIO function
  u8 ucPinsLow;         // pins in the bank's first multiplexer register
  u8 ucPinsHigh;        // pins in its second one
};
extern t_GPIOInstance atGPIO_TableOfInstances[GPIO_BANKS];

struct t_GPIOInitData {
  u32 or_;  // output values
  u32 dr;   // directions (1 = output)
};

struct t_GPIOInitMuxData {
  u32 ulPin;
  u32 ulMuxValue;
};

t_kidError GPIO2_00Init(t_kidDevType type, t_kidDevInst bank, const void* init_data);
t_kidError GPIO2_01Reset(t_kidDevType type, t_kidDevInst bank, t_kidResetLevel level, t_kidCancelAttrib cancel);
t_kidIoctlResult GPIO2_04Ioctl(t_kidDevType type, t_kidDevInst bank, t_kidFuncCode code, t_kidArg arg);
void GPIO1_00Init();
void GPIO1_04ChangeMux(u32 bank, u32 pin, u32 value);
void GPIO2_05GpioOutDirection(u32 bank, u32 pin);
void GPIO2_06GpioInDirection(u32 bank, u32 pin);
void GPIO2_07GpioOutOne(u32 bank, u32 pin);
void GPIO2_08GpioOutZero(u32 bank, u32 pin);
t_kidError GPIO2_09GpioGetValue(u32 bank, u32 pin);  // 40 high, 41 low
void GPIO0_OutputOne(u32 base, u32 mask);
void GPIO0_OutputZero(u32 base, u32 mask);
void GPIO0_OutputToggle(u32 base, u32 mask);

// ---- external interrupts (EXTINT) -------------------------------------------------------------
constexpr u32 EXTINT_BASE = 0x50303000;
constexpr u32 EXTINT_LINES = 24;
constexpr u32 EXTINT_GROUPS = 3;

struct t_EXTINTInitData {
  u32 enable1;
  u32 enable2;
  u32 enable3;
  u8 aucExtintCfg[EXTINT_LINES];
};

struct t_EXTINTCFGInitData {
  u8 ucMode;  // 0 active edge, 1 level, 2 both edges
  u8 ucDeb;
  u8 ucPol;   // 1 active high / rising
  u8 ucSel;
};

struct t_EXTINTInstance {
  u32 ulBase;
  u32 ulEnableReg;
  u32 ulSource;
};
extern const t_EXTINTInstance katEXTINT_TableOfInstances[EXTINT_GROUPS];
extern t_KID1USER atEXTINTRoutingTbl[EXTINT_LINES];

t_kidError EXTINT2_00Init(t_kidDevType type, t_kidDevInst instance, const void* init_data);
t_kidError EXTINT2_01Reset(t_kidDevType type, t_kidDevInst instance, t_kidResetLevel level, t_kidCancelAttrib cancel);
t_kidIoctlResult EXTINT2_04Ioctl(t_kidDevType type, t_kidDevInst instance, t_kidFuncCode code, t_kidArg arg);
void EXTINT1_00IST(t_kidDevAddrTblElm* source);
