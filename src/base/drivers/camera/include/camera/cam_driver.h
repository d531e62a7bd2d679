// The camera driver's encoder set-up over the camera interface (camera/cam.h).
#pragma once

#include "base/types.h"
#include "camera/cam.h"

// Loads the quality tables after an encoder reset: tables 0 and 1 (luma, chroma) at 25 %
// (75 % when `high`), tables 2 and 3 at 55 % (95 %), and the standard AC Huffman tables
// (ids 5 and 7). 0, or 0x88104801 when the interface refuses.
u32 tmDrvCam_29SetJPEGHighQuality(bool high);
// The encoder's table selection for a quality 0..3 (25, 55, 75, 95 % with the matching
// tables loaded).
t_CAMJpeSelectTables tmDrvCam_TablesForQuality(u32 quality);
