// The audio device's control entry, first slice: the speech path of the traffic channels,
// the DAI loop, the re-synchronisation and the sync type (see hwlayer/hwlaud.h).
//
// The audio control takes only bits 0x80F0 of a user's value under its mask; the speech
// control takes bits 0xF020 from the value and clears bits 0xF620 where the mask has them,
// the mutes (0x600) being kept.
#include "hwl_internal.h"
#include "hwlayer/hwlaud.h"
#include "kernel/rtk.h"

s32 v_hwlaud_AudioSemaphore = 0;
u16 v_hwlaud_SpeechControl = 0;
u16 v_hwlaud_SpeechCodecMode = 0;
u32 v_hwlaud_AudioControl = 0;
u8 v_hwlaud_AudioSync = 0;
u8 v_hwlaud_DaiLoop = 0;
u32 v_hwlaud_ResyncCount = 0;

namespace {

constexpr u32 kErrStopUnderflow = 0xEE070200;
constexpr u32 kErrUpdateNotStarted = 0xEE070301;

void merge_audio(u32 value, u32 mask) {
  const u32 m = mask & 0x80F0u;
  v_hwlaud_AudioControl = (value & m) | (v_hwlaud_AudioControl & ~m);
}

void merge_speech(u16 value, u16 mask) {
  const u16 cleared = static_cast<u16>(v_hwlaud_SpeechControl & ~(mask & 0xF620u & ~0x600u));
  v_hwlaud_SpeechControl = static_cast<u16>(cleared | (value & mask & 0xF020u));
}

void merge_codec(u16 value, u16 mask) {
  v_hwlaud_SpeechCodecMode = static_cast<u16>((value & mask) | (v_hwlaud_SpeechCodecMode & ~mask));
}

void start(const t_hwlaud_StartAudio* r) {
  if (v_hwlaud_AudioSemaphore == 0) {
    v_hwlaud_SpeechControl =
        r->v_SpeechControlMask == 0 ? 0x40 : static_cast<u16>((r->v_SpeechControl & r->v_SpeechControlMask & 0xF620u) + 0x50);
    v_hwlaud_AudioControl = (r->v_AudioControl & r->v_AudioControlMask & 0x80F0u) + 1;
    v_hwlaud_AudioSync = r->v_AudioSync;
  } else {
    merge_speech(r->v_SpeechControl, r->v_SpeechControlMask);
    merge_audio(r->v_AudioControl, r->v_AudioControlMask);
  }
  if (r->v_CodecReset != 0) merge_codec(r->v_SpeechCodecMode, r->v_SpeechCodecModeMask);
  ++v_hwlaud_AudioSemaphore;
}

void stop(const t_hwlaud_StopAudio* r) {
  if (v_hwlaud_AudioSemaphore <= 0) {
    hwl_Fatal(kErrStopUnderflow);
    return;
  }
  if (--v_hwlaud_AudioSemaphore == 0) {
    v_hwlaud_AudioControl = 0;
    v_hwlaud_SpeechControl = 0;
    return;
  }
  merge_speech(r->v_SpeechControl, r->v_SpeechControlMask);
  merge_audio(r->v_AudioControl, r->v_AudioControlMask);
}

void update(const t_hwlaud_UpdateAudio* r) {
  if (v_hwlaud_AudioSemaphore <= 0) {
    hwl_Fatal(kErrUpdateNotStarted);
    return;
  }
  merge_audio(r->v_AudioControl, r->v_AudioControlMask);
  if (r->v_CodecReset != 0) merge_codec(r->v_SpeechCodecMode, r->v_SpeechCodecModeMask);
  merge_speech(r->v_SpeechControl, r->v_SpeechControlMask);
}

}  // namespace

void hwlaud3_0Ioctl(u32 device, u32 channel, u32 code, void* data) {
  (void)device;
  (void)channel;
  hwl_Trace({0x2A00, static_cast<u16>(code)});
  switch (code) {
    case HWLAUD_START_AUDIO: start(static_cast<const t_hwlaud_StartAudio*>(data)); break;
    case HWLAUD_STOP_AUDIO: stop(static_cast<const t_hwlaud_StopAudio*>(data)); break;
    case HWLAUD_UPDATE_AUDIO: update(static_cast<const t_hwlaud_UpdateAudio*>(data)); break;
    case HWLAUD_START_DAI_LOOP: v_hwlaud_DaiLoop = 1; break;
    case HWLAUD_STOP_DAI_LOOP: v_hwlaud_DaiLoop = 0; break;
    case HWLAUD_AUDIO_RESYNC: ++v_hwlaud_ResyncCount; break;
    case HWLAUD_SYNC_TYPE_UPDATE: v_hwlaud_AudioSync = static_cast<const t_hwlaud_IoctlAudioSyncTypeUpd*>(data)->v_AudioSync; break;
    default: break;  // the other codes join with the audio device
  }
}

void hwlaud_InitData() {
  v_hwlaud_AudioSemaphore = 0;
  v_hwlaud_SpeechControl = 0;
  v_hwlaud_SpeechCodecMode = 0;
  v_hwlaud_AudioControl = 0;
  v_hwlaud_AudioSync = 0;
  v_hwlaud_DaiLoop = 0;
  v_hwlaud_ResyncCount = 0;
}
