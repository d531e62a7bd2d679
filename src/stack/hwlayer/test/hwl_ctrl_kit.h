// For the tests of the burst and block control: the layer started on the process kit with
// the RF sequencer's recording stand-in, and a frame function that runs the test's step i
// in frame i, as layer 1 programs and reads bursts from its frame function. A step plays
// the DSP's part directly: result words and block buffers in the DPRAM, its flags through
// the model's backend.
#pragma once

#include <functional>
#include <vector>

#include "chip/dsp_backend.h"
#include "hwl_internal.h"
#include "hwl_rf_double.h"
#include "hwl_testkit.h"
#include "hwlayer/hwlgpm.h"
#include "platform/vtime.h"

namespace hwlc {

inline std::vector<std::function<void()>> g_steps;
inline u32 g_frame = 0;

// Boots, then runs the steps in consecutive frames and `extra` frames more: true when no
// fatal report stopped the machine.
// `after_boot` runs once the layer has started, before the first step.
inline bool RunFrames(std::vector<std::function<void()>> steps, u32 extra = 1, const std::function<void()>& after_boot = {}) {
  g_steps = std::move(steps);
  g_frame = 0;
  rf_double_reset();
  hwlk_Boot();
  if (kit_Run(12 * VTIME_NS_PER_MS) != MACHINE_STOP_TIME) return false;
  if (after_boot) after_boot();
  p_hwlgpm_CurrentFint0Function = [] {
    // The RF sequencer's frame programming clears the descriptors the DSP took (the
    // stand-in's part until the sequencer's frame task joins the layer).
    hwl_DpramPoke(0x658, 0);
    hwl_DpramPoke(0x65A, 0);
    const u32 i = g_frame++;
    if (i < g_steps.size()) g_steps[i]();
  };
  const u64 frames = g_steps.size() + extra;
  return kit_Run(frames * 4615 * VTIME_NS_PER_US) == MACHINE_STOP_TIME;
}

// The DSP's result words (by byte offset), written as the DSP writes them.
inline void Put(u32 offset, std::initializer_list<u16> words) {
  for (u16 w : words) {
    hwl_DpramPoke(offset, w);
    offset += 2;
  }
}

}  // namespace hwlc
