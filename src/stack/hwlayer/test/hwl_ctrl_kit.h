// For the tests of the burst and block control: the layer started on the process kit with
// its RF sequencer, and a frame function that runs the test's step i
// in frame i, as layer 1 programs and reads bursts from its frame function. A step plays
// the DSP's part directly: result words and block buffers in the DPRAM, its flags through
// the model's backend.
#pragma once

#include <functional>
#include <vector>

#include "chip/dsp_backend.h"
#include "hwl_internal.h"
#include "hwl_testkit.h"
#include "hwlayer/hwlgpm.h"
#include "hwlayer/hwlrf.h"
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
  hwlk_Boot();
  if (kit_Run(12 * VTIME_NS_PER_MS) != MACHINE_STOP_TIME) return false;
  if (after_boot) after_boot();
  p_hwlgpm_CurrentFint0Function = [] {
    const u32 i = g_frame++;
    if (i < g_steps.size()) g_steps[i]();
  };
  const u64 frames = g_steps.size() + extra;
  return kit_Run(frames * 4615 * VTIME_NS_PER_US) == MACHINE_STOP_TIME;
}

// What the RF sequencer scheduled last in this frame: the resource kind of the latest
// list, the register area of the latest descriptor, and the synthesiser value an area's
// words carry (register 0x01: words 2 and 3).
inline u8 LastKind() { return s_hwlrf_LastResource.v_Type; }
inline u32 LastArea() {
  return v_hwlrf_DescrCount == 0 ? 8 : hwl_DpramPeek(0x65C + 6u * (v_hwlrf_DescrCount - 1u)) >> 13;
}
inline u32 AreaSynthesiser(u32 area) {
  const u32 at = 0x6BC + 40 * area;
  return (hwl_DpramPeek(at + 4) >> 8) | (hwl_DpramPeek(at + 6) & 0xFFu) << 8;
}
// The gain reference the sequencer computes for a reception on `rx` (circuit).
inline s16 GainOf(t_hwlsyn_CtrlRfRx rx) {
  s16 gain = 0;
  u16 word = 0;
  (void)hwlrf4_3ComputeRxAgc(&rx, &gain, &word, false);
  return gain;
}

// The DSP's result words (by byte offset), written as the DSP writes them.
inline void Put(u32 offset, std::initializer_list<u16> words) {
  for (u16 w : words) {
    hwl_DpramPoke(offset, w);
    offset += 2;
  }
}

}  // namespace hwlc
