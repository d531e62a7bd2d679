// Initialisation of the application file layer.
#include "mmi_files/gfl.h"

namespace {
s32 v_gfl_Errno = 0;
}  // namespace

void gfl00_01Initialisations() { v_gfl_Errno = 0; }

s32 gfl11_01Errno() { return v_gfl_Errno; }
