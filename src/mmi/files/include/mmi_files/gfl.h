// The application file layer of the user interface: file and directory calls for the
// applications over the file systems of phone memory and memory card.
//
// First slice: the initialisation that the start-up code runs once before the kernel
// starts. The calls of the layer grow here.
#pragma once

#include "base/types.h"

// Initialises the layer: no call has failed yet.
void gfl00_01Initialisations();

// The error number of the last failed call (0: none).
s32 gfl11_01Errno();
