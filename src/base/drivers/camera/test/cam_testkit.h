// The camera interface on the virtual core for tests and benchmarks: the interrupt path
// (controller, combiner, interface) booted with the camera driver's interrupt set, a
// recorder of the interface's reports and completions, and one-frame transactions.
#pragma once

#include <vector>

#include "base/types.h"
#include "camera/cam.h"

struct CamKitRecord {
  std::vector<u32> events;  // reports on the error path, in order
  u32 completions = 0;
};

// Boots the path and routes the interface's reports into `record` (the header-done report
// starts encoding and one ISP frame, as the camera driver does).
void camkit_Boot(CamKitRecord* record);
// A transaction block's completion callback that counts into the booted record.
t_kidError camkit_OnDone(t_kidIORB* block);
// Sets the acquisition window on the sensor frame (0 sizes: the whole frame).
void camkit_Window(u32 x, u32 y, u32 w, u32 h);
// Resizer factors from in to out (luma and chroma).
t_CAMScaleData camkit_Scale(u32 in_w, u32 in_h, u32 out_w, u32 out_h);

struct CamKitSnapshot {
  u32 in_w, in_h, out_w, out_h;
  u32 quality;  // 0..3
  u8* buffer;
  u32 size;
};
// One JPEG snapshot through a header-first transaction; waits (virtual time) for its end.
// The transaction as it ended.
t_CAMTransaction camkit_Snapshot(const CamKitSnapshot& s, CamKitRecord* record);
