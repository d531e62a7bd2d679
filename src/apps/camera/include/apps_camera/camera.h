// The camera and camcorder applications as the base sees them: first slice of subsystem
// 47. No preview runs and the camcorder is idle until they are built.
#pragma once

#include "base/types.h"

extern u8 gv_IsCameraPreview;        // nonzero while the camera application shows its preview
u8 camcorder3_IsCamcorderIdle();
extern u8 gv_ArmStatus;              // 1 while the camera is armed to shoot     // nonzero while the camcorder application is idle
