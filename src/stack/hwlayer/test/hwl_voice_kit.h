// For the tests of the voice service (after hwl_audio_kit.h): its calls from the
// environment double's task, PCM buffers of 8 kHz frames, and whole plays and records.
#pragma once

#include <algorithm>
#include <cstring>
#include <vector>

#include "hwl_audio_kit.h"
#include "hwlayer/hwlvf.h"

namespace hwlv {

inline u32 Ioctl(u32 service, u32 action, void* data) {
  static u32 s_service, s_action, s_result;
  static void* s_data;
  s_service = service;
  s_action = action;
  s_data = data;
  s_result = 0xFF;
  kit_Call(9, [] { s_result = hwlvf4_0Ioctl(0, s_service, s_action, s_data); });
  return s_result;
}

inline u32 g_completed = 0;
inline t_kidError Completed(t_kidIORB*) {
  ++g_completed;
  return KID_OK;
}

// A buffer of `frames` frames at `data` (160 samples, 320 bytes each; notes 8 bytes each).
inline t_kidIORB Buffer(void* data, u32 frames) {
  t_kidIORB b{};
  b.pucDataStart = static_cast<u8*>(data);
  b.slLen = static_cast<s32>(frames);
  b.pfnWhenDone = Completed;
  b.ucDmaCfgIdx = KID_NONE;
  b.ucDmaChannelID = KID_NONE;
  return b;
}

inline u32 Write(u32 service, t_kidIORB* b) {
  static u32 s_service, s_result;
  static t_kidIORB* s_b;
  s_service = service;
  s_b = b;
  kit_Call(9, [] { s_result = hwlvf3_0Write(0, s_service, s_b); });
  return s_result;
}
inline u32 Read(u32 service, t_kidIORB* b) {
  static u32 s_service, s_result;
  static t_kidIORB* s_b;
  s_service = service;
  s_b = b;
  kit_Call(9, [] { s_result = hwlvf2_0Read(0, s_service, s_b); });
  return s_result;
}

// A signal that starts loud and never repeats within a few seconds.
inline std::vector<s16> TestSignal(u32 samples) {
  std::vector<s16> v(samples);
  for (u32 i = 0; i < samples; ++i) v[i] = static_cast<s16>(((i * 7919u + 12345u) % 60000u) - 30000);
  return v;
}

inline std::vector<u8> Bytes(const std::vector<s16>& s) {
  std::vector<u8> b(2 * s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    b[2 * i] = static_cast<u8>(s[i]);
    b[2 * i + 1] = static_cast<u8>(static_cast<u16>(s[i]) >> 8);
  }
  return b;
}

// Whether `part` appears in `whole` as it is.
inline bool Find(const std::vector<s16>& whole, const std::vector<s16>& part) {
  return !part.empty() && std::search(whole.begin(), whole.end(), part.begin(), part.end()) != whole.end();
}

// Plays `pcm` (whole frames) through the PCM samples service and stops it.
inline bool Play(const std::vector<s16>& pcm) {
  static std::vector<u8> s_bytes;
  static t_kidIORB s_b;
  s_bytes = Bytes(pcm);
  static t_hwlvf_IoctlData s_play{};
  s_play.v_LocalPlayback = 1;
  if (Ioctl(HWLVF_PCM_SAMPLES, HWLVF_START, &s_play) != HWLVF_OK) return false;
  s_b = Buffer(s_bytes.data(), static_cast<u32>(pcm.size() / 160));
  g_completed = 0;
  if (Write(HWLVF_PCM_SAMPLES, &s_b) != HWLVF_OK) return false;
  if (!kit_RunUntil([] { return g_completed == 1; }, static_cast<u64>(s_b.slLen + 10) * 25 * VTIME_NS_PER_MS)) return false;
  if (!hwla::Frames(2)) return false;
  return Ioctl(HWLVF_PCM_SAMPLES, HWLVF_STOP, nullptr) == HWLVF_OK && hwla::Frames(2);
}

// Records `frames` frames from the microphone through the PCM samples service.
inline std::vector<s16> Record(u32 frames) {
  static std::vector<u8> s_bytes;
  static t_kidIORB s_b;
  s_bytes.assign(frames * 320, 0);
  static t_hwlvf_IoctlData s_rec{};
  s_rec.v_LocalRecording = 1;
  if (Ioctl(HWLVF_PCM_SAMPLES, HWLVF_START, &s_rec) != HWLVF_OK) return {};
  s_b = Buffer(s_bytes.data(), frames);
  g_completed = 0;
  if (Read(HWLVF_PCM_SAMPLES, &s_b) != HWLVF_OK) return {};
  if (!kit_RunUntil([] { return g_completed == 1; }, static_cast<u64>(frames + 10) * 25 * VTIME_NS_PER_MS)) return {};
  if (Ioctl(HWLVF_PCM_SAMPLES, HWLVF_STOP, nullptr) != HWLVF_OK || !hwla::Frames(2)) return {};
  std::vector<s16> out(frames * 160);
  for (u32 i = 0; i < out.size(); ++i) out[i] = static_cast<s16>(s_bytes[2 * i] | s_bytes[2 * i + 1] << 8);
  return out;
}

// Plays notes on the tone generator until it is idle again, then stops the service.
inline bool PlayNotes(const t_hwlvf_Note* notes, u32 count) {
  static std::vector<u8> s_bytes;
  static t_kidIORB s_b;
  s_bytes.assign(8 * count, 0);
  for (u32 i = 0; i < count; ++i) {
    const u16 w[4] = {notes[i].v_FrameCounter, notes[i].v_Freq1, notes[i].v_Freq2,
                      static_cast<u16>(notes[i].v_Ampl1 | notes[i].v_Ampl2 << 8)};
    for (u32 k = 0; k < 4; ++k) {
      s_bytes[8 * i + 2 * k] = static_cast<u8>(w[k]);
      s_bytes[8 * i + 2 * k + 1] = static_cast<u8>(w[k] >> 8);
    }
  }
  if (Ioctl(HWLVF_TONE, HWLVF_START, nullptr) != HWLVF_OK) return false;
  s_b = Buffer(s_bytes.data(), count);
  g_completed = 0;
  if (Write(HWLVF_TONE, &s_b) != HWLVF_OK) return false;
  u32 frames = 6;
  for (u32 i = 0; i < count; ++i) frames += notes[i].v_FrameCounter + 2;
  if (!hwla::Frames(frames)) return false;
  if (Ioctl(HWLVF_TONE, HWLVF_STOP, nullptr) != HWLVF_OK) return false;
  return hwla::Frames(2);
}

}  // namespace hwlv
