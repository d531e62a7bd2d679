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
