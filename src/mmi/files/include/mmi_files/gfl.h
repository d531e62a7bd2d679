// The application file layer of the user interface: file and directory calls for the
// applications over the file systems of phone memory and memory card, and the file-index
// database that mirrors them.
//
// First slice: the initialisation that the start-up code runs once before the kernel
// starts, the garbage collection of a volume (for the background clean process) and the
// disabling of the file-index database (for the section resets). The calls of the layer
// grow here.
#pragma once

#include "base/types.h"

// Initialises the layer: no call has failed yet, the file-index database is usable.
void gfl00_01Initialisations();

// The error number of the last failed call (0: none).
s32 gfl11_01Errno();

// Collects garbage on the volume of that name ("sysv"): 0, or -1 for an unknown volume
// (the reason kept for gfl11_01Errno).
s32 gfl06_05Vclean(const char* volume);

// ---- the file-index database ----------------------------------------------------------------
// Marks the file index of a device (0: phone memory) disabled: unusable until it is
// rebuilt. 0, or -1 for a device it does not know.
s32 gfs32_DB_1SetDbStatusDisable(s8 device);
// 1 while the index of the device is usable.
u8 gfs32_DbEnabled(s8 device);
