// Identification of the build, and the small stubs that complete the kernel configuration.
//
// The version words are read by the factory test tool (high word first, as one 64-bit
// value) and by the PC trace tool; the strings by the AT command server, the approval
// screens, the start-up code (the build label it keeps in RAM) and the Java runtime. The
// strings are constant and NUL-terminated; callers never modify them.
#pragma once

#include "base/types.h"
#include "kernel/rtk.h"

u32 GetHighSoftwareVersion();
u32 GetLowSoftwareVersion();
u32 GetFtaSoftwareVersion();
const char* GetManufacturerId();
const char* GetModelId();
const char* GetATModelID();
const char* GetFTAApprovalSWVername();
const char* GetFTAApprovalHWVername();
const char* GetRevisionId();
const char* GetBuildSoftwareLabel();    // ten characters: model variant, region and release
const char* GetBuildSoftwareVersion();  // the same text as the label
const char* GetBtQualificationHWVersion();
const char* GetBtQualificationSWVersion();
const char* GetJAVACldcVersionID();
const char* GetJAVAMidpVersionID();

// ---- stubs of the kernel configuration --------------------------------------------------------
// Entries of tasks 79 and 80: they suspend themselves at once.
void RtkTaskLvth();
void RtkTaskLvt();
void dummy();
// The function of the plain-function process 71 (task 17): returns 1, so that a message
// sent to it is only released by the kernel.
u32 x15g_1MsgTmpBuffer(t_RtkObject* object);
// The run-time library's assertion report: a non-fatal error 0x9B000100 | (value & 0xFF);
// execution goes on after the failed assertion.
void clib01RaiseError(u32 value);
// The test mode's switch-off path calls it; it does nothing and returns its argument.
u32 hen_00ClearFrameInterruptRequest(u32 value);
