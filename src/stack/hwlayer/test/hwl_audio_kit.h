// For the tests of the audio device and the voice service: the layer started on the process
// kit with the audio device initialised, runs counted in the DSP model's audio frames, and
// the commands the DSP took.
#pragma once

#include <algorithm>
#include <functional>
#include <vector>

#include "chip/csl_backend.h"
#include "chip/dsp_backend.h"
#include "hwl_internal.h"
#include "hwl_testkit.h"
#include "hwlayer/hwlaud.h"
#include "platform/vtime.h"

namespace hwla {

inline const u16 kVolumes[HWLAUD_VOLUMES] = {0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1A, 0x1B, 0x1C, 0x1D};

// Boots, runs the start, initialises the audio device (user slot 1, 8 kHz slots) from the
// environment double's task; true when nothing stopped the machine.
inline bool Boot() {
  hwlk_Boot();
  if (kit_Run(12 * VTIME_NS_PER_MS) != MACHINE_STOP_TIME) return false;
  kit_Call(9, [] {
    const t_hwlaud_InitData d{0x0004, kVolumes};
    (void)hwlaud1_0Init(0, 0, &d);
  });
  dsp_model_clear_audio_commands();
  csl_model_clear_log();
  return kit_LastStop() == MACHINE_STOP_TIME;
}

// Runs until `n` more audio frames have ended and their events are treated.
inline bool Frames(u32 n) {
  const u64 target = dsp_model_audio_frames() + n;
  if (!kit_RunUntil([target] { return dsp_model_audio_frames() >= target; }, (n + 2) * 25 * VTIME_NS_PER_MS,
                    VTIME_NS_PER_MS)) {
    return false;
  }
  return kit_Run(2 * VTIME_NS_PER_MS) == MACHINE_STOP_TIME;
}

// The commands the DSP took from the end of audio frame `from` on.
inline std::vector<u16> TakenSince(u64 from) {
  std::vector<u16> out;
  for (const DspAudioCommand& c : dsp_model_audio_commands()) {
    if (c.audio_frame >= from) out.push_back(c.command);
  }
  return out;
}
inline u32 Count(const std::vector<u16>& v, u16 x) { return static_cast<u32>(std::count(v.begin(), v.end(), x)); }
inline u32 Dpram32(u32 offset) { return hwl_DpramPeek(offset) | static_cast<u32>(hwl_DpramPeek(offset + 2)) << 16; }

// A request block for the audio device.
inline t_kidIORB Request(u16 code, void* block, t_KID2WDPROC done = nullptr) {
  t_kidIORB b{};
  b.usParam0 = code;
  b.pucDataStart = static_cast<u8*>(block);
  b.pfnWhenDone = done;
  b.ucDmaCfgIdx = KID_NONE;
  b.ucDmaChannelID = KID_NONE;
  return b;
}

inline void Ioctl(u32 code, void* data) {
  static u32 s_code;
  static void* s_data;
  s_code = code;
  s_data = data;
  kit_Call(9, [] { hwlaud3_0Ioctl(0, 0, s_code, s_data); });
}

}  // namespace hwla
