// The RF sequencer's frame timing: the descriptors of the event lists the DSP runs in the
// next frame, the length of that frame (stretched so that the latest list and the DSP's
// work after it fit, then given back), timing corrections and the DSP clock.
//
// Dates are in the time base's frame units (quarter bits); the frame boundary is shifted
// by v_hwlrf_ShiftWidth (-377 at rest).
#pragma once

#include "base/types.h"

constexpr u32 HWLRF_DESCRIPTORS = 16;
constexpr u8 HWLRF_NO_RESOURCE = 255;
constexpr s16 HWLRF_NORMAL_SHIFT = -377;
constexpr u32 HWLRF_ERR_EARLY_LIST = 0xE9020401;
constexpr u32 HWLRF_ERR_DESCRIPTORS = 0xE9020402;

// The latest-ending list of the frame: its end delay, reference date and resource kind.
struct t_hwlrf_LastResource {
  s16 v_EndDate;
  s16 v_RefDate;
  u8 v_Type;  // HWLRF_NO_RESOURCE: none
};
extern t_hwlrf_LastResource s_hwlrf_LastResource;
extern s16 v_hwlrf_ShiftWidth;
extern s16 v_hwlrf_DeltaShift_stored;
extern u8 v_hwlrf_DescrCount;
extern u8 v_hwlrf_DspFreq;  // 1 high DSP clock, 0 low

// One descriptor of event list `list` (0..14) for register area `area`: reference date
// `date`, DTX flag, USF mask; `previous_end` the end of the previous list. A list that
// would start before the previous end is fatal 0xE9020401, a seventeenth descriptor in
// one frame 0xE9020402 (neither is written).
void hwlrf2_4BuildDescriptor(u32 list, u32 area, s16 date, u16 dtx, u16 usf_mask, s16 previous_end);
// End of every FINT0: the next frame's length from the latest list.
void hwlrf1_1TimingManagement();
// A timing correction: -1 and +1 one count out of or into this frame, others shift the
// frame boundary from the next frame on.
void hwlrf2_3AdjustToi(s16 offset);
void hwlrf6_0ToggleFreqUp();
void hwlrf6_1ToggleFreqDwn();
// The earliest start of a burst control of resource type `type` (0..5) at the DSP clock.
u16 hwlrf6_2GetStartLimit(u32 type);
// TBU_f1dsp after a clock change.
void hwlrf6_3UpdateDspFint1();
// Start-up of the frame timing (no resource, the boundary shift at rest, high DSP clock).
void hwlrf_InitTiming();
