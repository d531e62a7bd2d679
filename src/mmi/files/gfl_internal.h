// Private to the application file layer.
#pragma once

#include "mmi_files/gfl.h"

extern s32 v_gfl_Errno;  // the error number of the last failed call

// Every stream slot free (the layer's initialisation).
void gfl02_00InitStreams();
// Every directory slot free (the layer's initialisation).
void gfl04_00InitDirs();

// True when the path may be handed to the file systems: a path relative to the current
// directory, or an absolute one on a routed volume.
bool gfl_Routed(const char* path);
