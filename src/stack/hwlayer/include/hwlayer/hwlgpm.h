// The hardware layer as the environment process and the power manager see it: its
// initialisation and the frame function it runs inside every frame interrupt (FINT0).
//
// The frame interrupt's treatment is the hardware layer's own (hwlgpm2_0Fint0Treatment):
// it calls the current frame function, which is the kernel's empty procedure until the
// environment process installs layer 1's frame routine at power-on. Another routine may
// take its place for a while (the sleep of layer 1, the factory test's idle routine):
// hwlgpm1_1SetFint0Vector saves the current one, hwlgpm1_2RestoreFint0Vector puts it back.
//
// This is the first slice of the hardware layer: the radio front end, the DSP and the voice
// path, the frame treatment's start and end and the other interrupt treatments join here.
#pragma once

#include "base/types.h"

typedef void (*t_Fint0Function)();

// The frame function called inside every FINT0; initially the kernel's empty procedure.
extern t_Fint0Function p_hwlgpm_CurrentFint0Function;
// The normal frame function saved while another one is installed; null otherwise.
extern t_Fint0Function p_hwlgpm_OldFint0Function;
extern u8 v_hwlgpm_HwlInitDone;

// Initialises the hardware layer (once per start, by the environment process): the frame
// interrupt's treatment is installed, the frame function is the empty procedure.
void hwlgpm1_0Init();
// Saves the current frame function and installs another; a second installation without a
// restore is a fatal report 0xE7010101 and changes nothing.
void hwlgpm1_1SetFint0Vector(t_Fint0Function function);
// Puts the saved frame function back; with none saved a fatal report 0xE7010201.
void hwlgpm1_2RestoreFint0Vector();
// The FINT0 treatment: the current frame function.
void hwlgpm2_0Fint0Treatment();

// ---- what the power manager asks of the hardware layer ---------------------------------------------
// The frame length in use, in quarter bits (5000).
extern u16 v_hwl_gpm_CurrentFrameLength;
// 1 when the DSP is ready for a command (idle). Until the DSP's flag register joins with
// the DSP, the ready flag is the parallel port's write-side ready bit: the DSP takes a
// command word there.
u8 hwlgpm3_5DspReady();
// Put the DSP into sleep (command 0x4002) and wake it (0x4003) through the parallel port,
// each after waiting (at most 10,000 polls) until the DSP is ready; a time-out is fatal
// (0xE703008A sleep, 0xE703018A wake-up), and so is a port not ready to take the word
// (0xE703008B, 0xE703018B).
void hwlgpm3_0DspSleep();
void hwlgpm3_1DspWakeUp();
// The radio front end's register 7 for sleep (0x0000) and back for operation (0x0300).
void hwlgpm3_3Reg07BeforeSleepMode();
void hwlgpm3_3Reg07AfterSleepMode();
extern u16 v_hwlrf_Reg07;
// The layer-1 timing frequency raised or lowered with the DSP clock, and the DSP's FINT1
// timing updated after such a change (recorded: the radio front end joins with layer 1).
void hwlgpm4_6ToggleFreqUp();
void hwlgpm4_7ToggleFreqDwn();
void hwlgpm4_9DspFint1Update();
extern u8 v_hwlrf_DspFreq;  // 1 high, 0 low
// The DSP's FINT1 position in quarter bits (4,840).
u16 hwlgpm4_8DspFint1Position();
// 1 while the synthesiser or the PCM sample path uses the digital audio interface.
u8 hwlsyn6_4EdgeState();
u8 hwlvf6_15PcmSamplesState();
