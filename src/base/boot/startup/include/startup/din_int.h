// The start-up code's view of the interrupt sources, the interrupt hooks and the
// processor exceptions.
//
// One table entry per source (0..31 the interrupt controller's, 32..35 the imaging block's
// secondary ones) holds the handler the system wants for it, its priority level and its
// state. A source climbs the states as the start-up code and the owners set it up:
//
//   0 unknown --unit set-up--> 1 unit initialised --hook--> 2 hooked, disabled
//                                                            ^            | enable
//                                                            +- disable --v
//                                                               3 enabled
//
// Enabling registers the source with its device driver through the driver table; the
// routine registered is the dispatcher InterruptHandler_IRQ (entry mode 1), which calls
// the entry's handler, or the driver's own routine (mode 0). The table and the hooks are
// changed only with interrupt requests masked or before the kernel runs.
//
// Host note: the kernel's raw IRQ entry sits on the IRQ vector and calls the interrupt
// controller's dispatch (INTC1_ISR_irq), which calls the routine registered for the source;
// InterruptHandler_IRQ therefore stands where the handset registers the raw entry.
#pragma once

#include "base/types.h"
#include "drivers/kid.h"

// ---- the interrupt source table ----------------------------------------------------------------
constexpr u32 DIN_NB_INT_SOURCES = 36;

enum t_din_IntState : u32 {
  DIN_INT_UNKNOWN = 0,
  DIN_INT_UNIT_INIT = 1,  // the device's unit is initialised
  DIN_INT_HOOKED = 2,     // a handler is hooked, the source is disabled
  DIN_INT_ENABLED = 3,    // registered with its driver
};

constexpr u16 DIN_INT_MODE_DRIVER = 0;  // the driver's own routine is registered
constexpr u16 DIN_INT_MODE_TABLE = 1;   // the dispatcher calls this entry's handler

typedef struct st_din1_IntEntry {
  t_KID1IST pfnHandler;       // what the dispatcher calls for the source
  u16 usLevel;                // priority level 0..7
  u16 usMode;                 // DIN_INT_MODE_*
  t_KID1IST pfnSavedHandler;  // previous handler, kept by din2_05SetInterruptFunction
  u16 usSavedLevel;
  u16 usSavedMode;
  u32 ulState;                // t_din_IntState
} t_din1_IntEntry;

extern t_din1_IntEntry a_din1_AddrPtrInt[DIN_NB_INT_SOURCES];

// Transfer modes of the serial, SIM and SPI sources: 0 registered as a DMA service, 1 as an
// interrupt service, any other value not registered here (their drivers do it).
extern u8 a_din1_uartMode[2];  // UART 0, UART 1
extern u8 a_din1_simMode[1];
extern u8 a_din1_spiMode[3];   // SPI 0, 1, 2

// Source masks (bit n names source n).
constexpr u32 DIN_MASK_EXTINT0 = 1u << 0;
constexpr u32 DIN_MASK_EXTINT1 = 1u << 1;
constexpr u32 DIN_MASK_EXTINT2 = 1u << 2;
constexpr u32 DIN_MASK_CSL = 1u << 9;
constexpr u32 DIN_MASK_KBS = 1u << 16;
constexpr u32 DIN_MASK_TIMER1 = 1u << 17;
constexpr u32 DIN_MASK_TIMER0 = 1u << 18;
constexpr u32 DIN_MASK_PIO = 1u << 19;
constexpr u32 DIN_MASK_FRAME = 1u << 20;
constexpr u32 DIN_MASK_FINT1 = 1u << 21;
constexpr u32 DIN_MASK_DMAU = 1u << 29;
constexpr u32 DIN_MASK_USIM = 1u << 30;

// Hooks a handler on one source; result 1. Fatal 0x3D020500 for a mask without exactly one
// bit, 0x3D020501 when the source is not in state 2. A level of 8 or more takes the
// source's default. For the external interrupts 0..2 and the two system timers this is
// also where the source moves from state 1 to 2 (the timer is configured and started).
u32 din2_05SetInterruptFunction(u32 mask, t_KID1IST handler, u16 level, u16 mode, u32 extra);
// Per bit in state 2: register with the driver, state 3. 1 when every bit ended enabled.
u32 din2_02EnableInterrupt(u32 mask);
u32 din2_2EnableInterrupt(u32 mask);
// Per bit in state 3: deregister, state 2. 1 when every bit ended disabled.
u32 din2_03DisableInterrupt(u32 mask);
u32 din2_11DisableInterrupt(u32 mask);
u16 din2_18GetIRQPrioLevel(u32 mask);
u16 din2_98GetDeviceDefaultIntPriority(u32 source);
void din2_99RegisterRawInteruptHandlerServiceTask(u32 source, t_KID1IST handler);
// Raises the controller's current priority to the source's level; returns the previous
// one for din2_113RestorePriorityBeforeInterrupt. Callers bracket a short section.
u32 din2_112ChangePriorityInterrupt(u32 source);
void din2_113RestorePriorityBeforeInterrupt(u32 previous);

// ---- unit set-up of the interrupt states (called by the hardware initialisation) ------------------
u32 din2_25InitInterruptUnit();   // the interrupt controller and the external interrupts
void din2_26InitHwlInterrupts();  // frame, FINT1, PIO and CSL sources to state 2
void din2_32InitI2CBus();         // both I2C sources to state 2
u32 din2_34EnaIntKBSUnit();
// The imaging block's combiner: its low line (source 10) to state 2; its high line (source
// 5) to state 2 and the low line enabled; the units' secondary sources registered with
// their drivers; every unit on the low line.
void din2_117InitISS2LowInterrupt();
u32 din2_118InitISS2HighInterrupt();
u32 din2_119InitISS2Interrupts();
u32 din2_41InitISS2INT();
// The SIM interface's source in transfer mode `mode` (0 DMA, 1 interrupt), state 2, enabled.
u32 din2_33EnaIntUsim(u8 mode);
u32 din2_57EnaIntEXTINT1();
u32 din2_77EnaIntEXTINT2();

// ---- the dispatcher and the handlers of this table ------------------------------------------------
// The routine registered for every source of mode 1: calls the entry's handler with IRQ
// enabled, so that sources of higher levels nest.
void InterruptHandler_IRQ(t_kidDevAddrTblElm* source);
void din1_2Timer0Treatment(t_kidDevAddrTblElm* source);
void din1_3Timer1Treatment(t_kidDevAddrTblElm* source);
void din1_6PioTreatment(t_kidDevAddrTblElm* source);
// An interrupt from a source nobody hooked: non-fatal report 0x3D010101.
void din1_1UnInitInt(t_kidDevAddrTblElm* source);
// The hardware layer's interrupt trace is switched off in this build: empty routines,
// except the DMA unit's, which still serves the unit (DMAU1_00IST).
void din2_73HWLtrace_PDCU_IST(t_kidDevAddrTblElm* source);
void din2_74HWLtrace_PDCU_IST_RTK(t_kidDevAddrTblElm* source);
void din2_75HWLtrace_DMAU(t_kidDevAddrTblElm* source);
void din2_76HWLtrace_UART(t_kidDevAddrTblElm* source);

// ---- the TDMA frame interrupts (sources 20 and 21) ------------------------------------------------------
// FINT0, every frame (4.615 ms): acknowledge at the time base, the frame hook (layer 1's
// frame routine), a hit for the running task in v_dbg_process_hit, every second frame the
// kernel tick and the running clock, the system time and the task sleep timers, the end
// of the keypad debounce. FINT1: acknowledge, the FINT1 hook.
void din1_1FrameTreatment(t_kidDevAddrTblElm* source);
void din1_8Fint1Treatment(t_kidDevAddrTblElm* source);
extern u8 v_din1_RtkTick;                 // frames modulo 2

// ---- interrupt hooks ----------------------------------------------------------------------------------
typedef void (*t_din_Hook)();
extern t_din_Hook p_din_AddressFrameInt;  // layer 1's frame routine (initially the empty routine)
extern t_din_Hook p_din_AddressFint1;
extern t_din_Hook p_din_AddressPioInt;
extern t_din_Hook p_din_AddressFrameIntSaved;
extern t_din_Hook p_din_AddressFint1Saved;
extern t_din_Hook p_din_AddressPioIntSaved;
// Channel hooks of the two system timers, called by their treatments. Channel 0 of timer 0
// is the user interface's global timer, which acknowledges its own event.
extern t_din_Hook p_din_Tim0Chan0Int;
extern t_din_Hook p_din_Tim0Chan1Int;
extern t_din_Hook p_din_Tim0Chan2Int;
extern t_din_Hook p_din_Tim0Chan3Int;
extern t_din_Hook p_din_Tim1Chan0Int;
extern t_din_Hook p_din_Tim1Chan1Int;
extern t_din_Hook p_din_Tim1Chan2Int;
extern t_din_Hook p_din_Tim1Chan3Int;
// With IRQ masked: clear the saved copy and install the routine.
void din2_8ResetFrameIntTo(t_din_Hook routine);
void din2_109ResetFint1to(t_din_Hook routine);
void din2_71ResetPioIntTo(t_din_Hook routine);

// The running clock, kept by the frame treatment every second frame.
extern u32 v_din_RtkTick_Cur;      // kernel ticks at the last update of the running clock
extern u32 v_din_RtkTick_Old;
extern u32 v_din_microsecond_cnt;  // the running clock: microseconds below one second
extern u32 v_din_second;           // and whole seconds
extern u8 v_din1_KbsTick;          // tick at which the keypad source was masked
extern u8 v_din1_KbsMasked;

// ---- error callbacks given to the drivers -----------------------------------------------------------
// Sources whose errors are not reported: answer 0.
t_kidError din1_01ErrIntExt0(t_kidDevType type, t_kidDevInst instance, t_kidError error);
t_kidError din1_03ErrIntExt1(t_kidDevType type, t_kidDevInst instance, t_kidError error);
t_kidError din1_05ErrIntExt2(t_kidDevType type, t_kidDevInst instance, t_kidError error);
t_kidError din1_07ErrIntCsl(t_kidDevType type, t_kidDevInst instance, t_kidError error);
t_kidError din1_21ErrIntKbs(t_kidDevType type, t_kidDevInst instance, t_kidError error);
t_kidError din1_22ErrIntSctu0(t_kidDevType type, t_kidDevInst instance, t_kidError error);
t_kidError din1_23ErrIntSctu1(t_kidDevType type, t_kidDevInst instance, t_kidError error);
t_kidError din1_27ErrIntPio(t_kidDevType type, t_kidDevInst instance, t_kidError error);
t_kidError din1_29ErrIntFrame0(t_kidDevType type, t_kidDevInst instance, t_kidError error);
t_kidError din1_31ErrIntFrame1(t_kidDevType type, t_kidDevInst instance, t_kidError error);
t_kidError din1_51ErrIntPdcu(t_kidDevType type, t_kidDevInst instance, t_kidError error);
// Sources whose errors are reported non-fatally as 0x3D01nn00: answer 90 (abort the chain).
t_kidError din1_33ErrIntUart1(t_kidDevType type, t_kidDevInst instance, t_kidError error);
t_kidError din1_47ErrIntDMAUnit(t_kidDevType type, t_kidDevInst instance, t_kidError error);
t_kidError din1_49ErrIntUSIMUnit(t_kidDevType type, t_kidDevInst instance, t_kidError error);
t_kidError din1_53ErrIntIIS(t_kidDevType type, t_kidDevInst instance, t_kidError error);
t_kidError din1_54ErrIntSpi2(t_kidDevType type, t_kidDevInst instance, t_kidError error);
t_kidError din1_55ErrIntSpi1(t_kidDevType type, t_kidDevInst instance, t_kidError error);
t_kidError din1_56ErrIntSpi0(t_kidDevType type, t_kidDevInst instance, t_kidError error);
t_kidError din1_58ErrIntIss2Low(t_kidDevType type, t_kidDevInst instance, t_kidError error);
t_kidError din1_59ErrIntIss2High(t_kidDevType type, t_kidDevInst instance, t_kidError error);
t_kidError din1_60ErrIntIss2Cam(t_kidDevType type, t_kidDevInst instance, t_kidError error);
t_kidError din1_61ErrIntIss2Jdu(t_kidDevType type, t_kidDevInst instance, t_kidError error);
t_kidError din1_62ErrIntIss2Vde(t_kidDevType type, t_kidDevInst instance, t_kidError error);
t_kidError din1_63ErrIntIss2Ipp(t_kidDevType type, t_kidDevInst instance, t_kidError error);

// ---- processor exceptions ---------------------------------------------------------------------------
// The exception vectors' entry (undefined instruction, prefetch and data abort): records
// the exception and reports fatal error 0x3D010000 | the processor mode; never returns.
[[noreturn]] void din1_0IllegalException(u32 return_address);
// The return address of the last exception (protected: kept over a restart).
u32 din1_IllegalExceptionInfo();

// Error codes of this table.
constexpr u32 DIN_ERR_UNINIT_INT = 0x3D010101;     // interrupt of a source nobody hooked
constexpr u32 DIN_ERR_TIMER0_CHANNEL = 0x3D010201; // timer 0 channel without hook
constexpr u32 DIN_ERR_TIMER1_CHANNEL = 0x3D010300; // timer 1 channel without hook
constexpr u32 DIN_ERR_TDMA_MODE = 0x3D020200;      // a frame source not served by the table
constexpr u32 DIN_ERR_HOOK_MASK = 0x3D020500;      // not exactly one source in the mask
constexpr u32 DIN_ERR_HOOK_STATE = 0x3D020501;     // hooking a source that is not in state 2
