// The camera applications' first slice (see apps_camera/camera.h).
#include "apps_camera/camera.h"

u8 gv_IsCameraPreview = 0;
u8 gv_ArmStatus = 0;

u8 camcorder3_IsCamcorderIdle() { return 1; }
