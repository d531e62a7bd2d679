// Private to the application file layer.
#pragma once

#include "mmi_files/gfl.h"

extern s32 v_gfl_Errno;  // the error number of the last failed call

// Every stream slot free (the layer's initialisation).
void gfl02_00InitStreams();
