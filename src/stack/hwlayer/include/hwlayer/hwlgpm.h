// The hardware layer as the environment process and the power manager see it: its
// initialisation and the frame function it runs inside every frame interrupt (FINT0).
//
// Start-up loads the DSP over its PIO command port (boot loader version 0x0307, program and
// data written, read back and compared, started, firmware version 0x9001240D checked),
// starts the layer's modules, sends the companion chip its start values and installs the
// three treatments: FINT0 at every frame start (its start, the current frame function, its
// end), FINT1 late in the frame (the DSP's results latched) and the PIO interrupt (the DSP's
// events). The frame function is the kernel's empty procedure until the environment
// process installs layer 1's frame routine at power-on. Another routine may take its place
// for a while (the sleep of layer 1, the factory test's idle routine):
// hwlgpm1_1SetFint0Vector saves the current one, hwlgpm1_2RestoreFint0Vector puts it back.
//
// Every start-up failure is fatal: 0xE7010081 wrong boot-loader answer, 0xE7010082,
// 0xE7010083, 0xE7010085 wrong answer after a download phase, 0xE7010084 and 0xE7010086
// read-back mismatch, 0xE7010088 wrong firmware version, 0xE7010089 DSP not running,
// 0xE701008A start command not acknowledged, 0xE701008D and 0xE701008E PIO time-out.
#pragma once

#include "base/types.h"

typedef void (*t_Fint0Function)();
typedef void (*t_EndPioCommandFunction)();

struct t_hwlgpm_Audio_Dwl_Storage {
  u16 a_PramDram[9070];
  u32 a_Inst_IF_Ctrl[63];
};

// The frame function called inside every FINT0; initially the kernel's empty procedure.
extern t_Fint0Function p_hwlgpm_CurrentFint0Function;
// The normal frame function saved while another one is installed; null otherwise.
extern t_Fint0Function p_hwlgpm_OldFint0Function;
extern u8 v_hwlgpm_HwlInitDone;
// Run once when the DSP acknowledges a PIO command; null for none.
extern t_EndPioCommandFunction p_hwlgpm_EndPioCommandFunction;
// 1: a FINT0 overrun is reported non-fatal.
extern u8 v_hwlgpm_Fint0CheckDisabled;
extern u32 v_hwlgpm_DPRAM_BaseAddress;
extern u16 v_hwlgpm_DPRAM_Size;
// The eight companion-chip words of the start-up.
extern u32 a_hwlgpm_InitBai[8];
// The area whose address the DSP is given (shared memory): the interface table at start-up.
extern t_hwlgpm_Audio_Dwl_Storage* p_hwlgpm_Cust_Audio_Dwl_Storage;

// Starts the hardware layer and the DSP (once per start, by the environment process).
void hwlgpm1_0Init();
// Saves the current frame function and installs another; a second installation without a
// restore is a fatal report 0xE7010101 and changes nothing.
void hwlgpm1_1SetFint0Vector(t_Fint0Function function);
// Puts the saved frame function back; with none saved a fatal report 0xE7010201.
void hwlgpm1_2RestoreFint0Vector();
// The FINT0 treatment: its start, the current frame function, its end.
void hwlgpm2_0Fint0Treatment();
void hwlgpm2_4Fint1Treatment();
void hwlgpm2_3SpiTreatment();
// From the interrupt dispatcher at the entry (1) and exit (0) of every interrupt: the
// interrupt log and, after start-up, the interrupt trace.
void hwlgpm4_3InterruptQbc(u32 number, u32 entering);
// A FINT0 overrun becomes a non-fatal report (the DSP's own check off), when it was on.
void hwlgpm5_0DisableFint0Check();
// The DSP's firmware version (DPRAM 0x02 << 16 | DPRAM 0x00).
void hwlgpm5_1ReadFwVersion(u32* version);
// Data of the layer at their power-on values (the start-up's data initialisation).
void hwlgpm_InitData();

// ---- the frame state -------------------------------------------------------------------------------
struct t_hwlgpm_FrameLength {
  u16 v_Current;  // the running frame, TBU_flr units
  u16 v_Next;     // the one already programmed
};
extern t_hwlgpm_FrameLength s_hwlgpm_FrameLen;
// The radio channel received in this frame (0xFFFF none; 5 marks a deep channel).
extern u16 v_hwlgpm_CurrentRxArfcn;
extern u16 v_hwlgpm_OldRxArfcn;
extern u16 v_hwlgpm_ScClockSwitch;
// The last 200 interrupt entries and exits {number, entering, TBU_qbc}.
extern u32 inter_log[200][3];
extern s32 inter_inx;
// The IRQ return log: {task, kernel tick, interrupted context}. The virtual processor has
// no return address below the interrupt stack's top: the record keeps the interrupted
// processor status word instead.
struct t_dbg_LrInIrq {
  u8 v_Task;
  u16 v_Tick;
  u32 v_Context;
};
constexpr u32 DBG_LR_IN_IRQ = 4096;
extern t_dbg_LrInIrq v_dbg_LR_InIRQ[DBG_LR_IN_IRQ];
extern u32 v_dbg_LR_InIRQ_Idx;

// ---- what the power manager asks of the hardware layer ---------------------------------------------
// The frame length in use (TBU_flr units), taken at every FINT1.
extern u16 v_hwl_gpm_CurrentFrameLength;
// 1 when the DSP is ready for a command (idle). Until the DSP's flag register joins with
// the DSP, the ready flag is the parallel port's write-side ready bit: the DSP takes a
// command word there.
u8 hwlgpm3_5DspReady();
// Put the DSP into sleep (command 0x4002) and wake it (0x4003) with the DSP command
// hand-shake: the DSP's ready flag (FRU_dsp2 bit 0) awaited at most 10,000 polls and
// cleared, the port checked, FRU_sc0 = 0x10, then the word; a time-out is fatal
// (0xE703008A sleep, 0xE703018A wake-up), and so is a port not ready to take the word
// (0xE703008B, 0xE703018B). Start records 0x0E11/0x0E12, end records 0x1211/0x1212.
void hwlgpm3_0DspSleep();
void hwlgpm3_1DspWakeUp();
// The radio front end's register 7 for sleep (0x0000) and back for operation (0x0300).
void hwlgpm3_3Reg07BeforeSleepMode();
void hwlgpm3_3Reg07AfterSleepMode();
// The RF sequencer's DSP clock raised or lowered, and the DSP's FINT1 position updated
// after such a change (hwlayer/hwlrf.h).
void hwlgpm4_6ToggleFreqUp();
void hwlgpm4_7ToggleFreqDwn();
void hwlgpm4_9DspFint1Update();
// The DSP's FINT1 position in quarter bits (4,840).
u16 hwlgpm4_8DspFint1Position();
// 1 while the synthesiser or the PCM sample path uses the digital audio interface.
u8 hwlsyn6_4EdgeState();
u8 hwlvf6_15PcmSamplesState();
