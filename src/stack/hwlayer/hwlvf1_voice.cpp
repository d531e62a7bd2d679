// The voice service on the DSP (see hwlayer/hwlvf.h).
//
// A service's frame flow (v_AudioPath): 1 start requested, 2 started (the audio path's
// start completion), 3 running (the next decoder event; the speech counter re-based),
// 4 pause requested, 5 pausing, 6 paused, 7 resume requested, 8 resumed (back to 3 at the
// next decoder event). Frames move in states 3 to 5; playback frames are handed to the DSP
// one event ahead, in states 2 to 4 and 8.
//
// Speech-file frames go to the DSP as words of two bytes each, the first byte in the low
// half (FR 17 words, AMR 16, wide-band AMR 31); each frame written at DPRAM 0x5D2 is handed
// over with FRU_sc3 0x80. Speech frames of a call are 19 words (38 bytes, the same order).
#include <cstring>

#include "hwl_internal.h"
#include "hwlayer/hwlaud.h"
#include "hwlayer/hwlvf.h"
#include "kernel/rtk.h"
#include "platform/bus.h"

s8 v_hwlvf_SPEVoiceFeaturesSemaphore = 0;
s8 v_hwlvf_SPDVoiceFeaturesSemaphore = 0;

namespace {

constexpr u32 kErrSpeNegative = 0xEF040003;
constexpr u32 kErrSpdNegative = 0xEF040004;
constexpr u32 kErrInChain = 0xEF050100;
constexpr u32 kErrSelfChain = 0xEF050101;
constexpr u32 kErrNoRecordIorb = 0xEF070107;
constexpr u32 kErrStartState = 0xEF060800;
constexpr u32 kErrMelodyState = 0xEF080301;

constexpr u32 kPcmWords = 320;

enum : u32 { SVC_FILE = 1, SVC_PCM = 2, SVC_COM = 3, SVC_RECOVERY = 4, SVC_COUNT = 5 };

struct t_hwlvf_VoiceServiceData {
  t_hwlvf_IoctlData s_Ioctl;
  t_hwlvf_IoctlData s_NewIoctl;
  t_kidIORB* p_ReadIorbs;
  t_kidIORB* p_WriteIorbs;
  u32 v_NbRxFrames;
  u32 v_NbLostFrames;
  u32 v_InitialSpeechCounterValue;
  u8 v_Status;     // 0 off, 1 active, 2 pausing
  u8 v_AudioPath;  // the frame flow
  u8 v_NewConfig;  // 1 pending, 2 taken at the next decoder event
  u8 v_Mute;       // 1 play the frames, 0 silence
};
t_hwlvf_VoiceServiceData a_hwlvf_VoiceServicesData[SVC_COUNT];

u32* a_hwlvf_PcmLocRecBuffer = nullptr;
u32* a_hwlvf_PcmLocRecRightBuffer = nullptr;
u32* a_hwlvf_PcmLocPlaBuffer = nullptr;
u32* a_hwlvf_PcmLocRecBufferPcmPlugin = nullptr;
u8 v_hwlvf_NbActivePcmPlugin = 0;
u16 v_hwlvf_SpeechFileConfig = 0;
u8 v_hwlvf_DpVmConfMustBeUpdated = 0;
u16 v_hwlvf_tty_control_mask = 0;
u8 v_hwlvf_ctm_status = 0;
t_hwlvf_OnError v_hwlvf_pfnOnError = nullptr;

struct t_hwlvf_MelodyData {
  t_kidIORB* p_CurrentIorb;
  u8 v_AudioPath;  // 1 started
  u8 v_Status;     // 0 idle, 1 playing, 2 and 3 ending
  u8 v_Tone;       // the tone generation flag is on
};
t_hwlvf_MelodyData v_hwlvf_MelodyData;

typedef void (*t_Treatment)();
t_Treatment p_hwlvf_SPEInterruptTreatment = nullptr;
t_Treatment p_hwlvf_SPDInterruptTreatment = nullptr;

// Silence frames of the speech file.
constexpr u8 a_hwlvf_FrWhiteFrame[34] = {
    0xC9, 0xF5, 0xD0, 0xCD, 0x84, 0x02, 0x80, 0x24, 0x49, 0x92, 0x24, 0x89, 0x02, 0x80, 0x24, 0x49, 0x92,
    0x24, 0x89, 0x02, 0x80, 0x24, 0x49, 0x92, 0x24, 0x89, 0x02, 0x80, 0x24, 0x47, 0x92, 0x24, 0x09, 0x00,
};
constexpr u8 kNoData = 0x7C;  // the storage header of a NO_DATA frame

u32 file_frame_bytes(u8 format) { return format == 0 ? 34 : format == 1 ? 32 : 62; }
u32 pcm_frame_bytes(u8 freq) { return freq == 0 ? 320 : freq == 1 ? 640 : 1280; }

void white_frame(u8 format, u8* out) {
  std::memset(out, 0, 62);
  if (format == 0) {
    std::memcpy(out, a_hwlvf_FrWhiteFrame, sizeof a_hwlvf_FrWhiteFrame);
  } else {
    out[0] = kNoData;
  }
}

void bytes_to_dpram(u32 at, const u8* bytes, u32 count) {
  for (u32 i = 0; i < count; i += 2) {
    const u16 hi = i + 1 < count ? bytes[i + 1] : 0;
    hwl_DpramPoke(at + i, static_cast<u16>(bytes[i] | hi << 8));
  }
}
void dpram_to_bytes(u32 at, u8* bytes, u32 count) {
  for (u32 i = 0; i < count; i += 2) {
    const u16 w = hwl_DpramPeek(at + i);
    bytes[i] = static_cast<u8>(w);
    if (i + 1 < count) bytes[i + 1] = static_cast<u8>(w >> 8);
  }
}

void command(u16 c) {
  hw_write32(hwl_FruSc(3), c);
  hwl_Trace({0x16C3, c, hwl_Qbc()});
}

// ---- interrupt users ------------------------------------------------------------------------
void hwlvf7_0Spe();
void hwlvf7_1Spd();

void count(s8& semaphore, s32 delta, u32 negative) {
  const s32 n = semaphore + delta;
  if (n < 0) {
    hwl_Fatal(negative);
    return;
  }
  semaphore = static_cast<s8>(n);
}
void count_spe(s32 d) { count(v_hwlvf_SPEVoiceFeaturesSemaphore, d, kErrSpeNegative); }
void count_spd(s32 d) { count(v_hwlvf_SPDVoiceFeaturesSemaphore, d, kErrSpdNegative); }
void set_treatments() {
  p_hwlvf_SPEInterruptTreatment = v_hwlvf_SPEVoiceFeaturesSemaphore > 0 ? hwlvf7_0Spe : nullptr;
  p_hwlvf_SPDInterruptTreatment = v_hwlvf_SPDVoiceFeaturesSemaphore > 0 ? hwlvf7_1Spd : nullptr;
}

// ---- buffers --------------------------------------------------------------------------------
bool chain(t_kidIORB** head, t_kidIORB* b) {
  if (b->ptIORBChain == b) {
    hwl_Fatal(kErrSelfChain);
    return false;
  }
  t_kidIORB** at = head;
  while (*at != nullptr) {
    if (*at == b) {
      hwl_Fatal(kErrInChain);
      return false;
    }
    at = &(*at)->ptIORBChain;
  }
  b->ptIORBChain = nullptr;
  b->slCount = 0;
  *at = b;
  return true;
}

void complete(t_kidIORB** head) {
  t_kidIORB* b = *head;
  *head = b->ptIORBChain;
  b->ptIORBChain = nullptr;
  if (b->ucMode == 0 && b->pfnWhenDone != nullptr) b->pfnWhenDone(b);
}

void after_frame(t_kidIORB* b) {
  ++b->slCount;
  if (b->ucMode == 16 && b->pfnWhenDone != nullptr) b->pfnWhenDone(b);
}

// One record frame into the current record buffer (completed when full).
void record(t_hwlvf_VoiceServiceData& s, const u8* frame, u32 bytes) {
  t_kidIORB* b = s.p_ReadIorbs;
  if (b == nullptr) return;
  std::memcpy(b->pucDataStart + static_cast<u32>(b->slCount) * bytes, frame, bytes);
  after_frame(b);
  if (b->slCount >= b->slLen) complete(&s.p_ReadIorbs);
}

// The playback step: the buffer whose frames were all handed over is completed one event
// later; the next frame goes to the DSP through `put` (null frame: silence).
void playback(t_hwlvf_VoiceServiceData& s, u32 bytes, void (*put)(const u8* frame, u32 bytes)) {
  const u8 f = s.v_AudioPath;
  if (f >= 3 && f <= 5) {
    ++s.v_NbRxFrames;
    if (s.p_WriteIorbs != nullptr && s.p_WriteIorbs->slCount >= s.p_WriteIorbs->slLen) complete(&s.p_WriteIorbs);
  }
  if ((f >= 2 && f <= 4) || f == 8) {
    t_kidIORB* b = s.p_WriteIorbs;
    if (b != nullptr && b->slCount < b->slLen) {
      put(s.v_Mute != 0 ? b->pucDataStart + static_cast<u32>(b->slCount) * bytes : nullptr, bytes);
      after_frame(b);
      return;
    }
    if (b == nullptr) ++s.v_NbLostFrames;
  }
  put(nullptr, bytes);
}

void put_pcm(const u8* frame, u32 bytes) {
  if (frame == nullptr) {
    std::memset(a_hwlvf_PcmLocPlaBuffer, 0, bytes);
  } else {
    std::memcpy(a_hwlvf_PcmLocPlaBuffer, frame, bytes);
  }
}
void put_speech(const u8* frame, u32 bytes) {
  u8 silent[HWLVF_SPEECH_FRAME_BYTES] = {};
  bytes_to_dpram(0x174, frame != nullptr ? frame : silent, bytes);
}
u8 v_file_format = 0;
void put_file(const u8* frame, u32 bytes) {
  u8 white[62];
  if (frame == nullptr) {
    white_frame(v_file_format, white);
    frame = white;
  }
  bytes_to_dpram(0x5D2, frame, bytes);
  command(0x80);
}

// ---- the audio path ---------------------------------------------------------------------------
// The speech-control value and mask of a configuration change: transmit mute follows local
// recording, receive mute local playback (far recording for the speech file).
void mute_flags(u32 index, const t_hwlvf_IoctlData* now, const t_hwlvf_IoctlData* next, u16* value, u16* mask) {
  *value = 0;
  *mask = 0;
  if (next == nullptr) {
    *value = *mask = 0x600;
    return;
  }
  if (now == nullptr || now->v_LocalRecording != next->v_LocalRecording) {
    *mask = static_cast<u16>(*mask | 0x200);
    if (next->v_LocalRecording != 1) *value = static_cast<u16>(*value | 0x200);
  }
  const u8 rx_now = now == nullptr ? 0 : index == SVC_FILE ? now->v_FarRecording : now->v_LocalPlayback;
  const u8 rx_next = index == SVC_FILE ? next->v_FarRecording : next->v_LocalPlayback;
  if (now == nullptr || rx_now != rx_next) {
    *mask = static_cast<u16>(*mask | 0x400);
    if (rx_next != 1) *value = static_cast<u16>(*value | 0x400);
  }
}

void on_started(u32 index) {
  t_hwlvf_VoiceServiceData& s = a_hwlvf_VoiceServicesData[index];
  const u8 f = s.v_AudioPath;
  if (f == 1 || f == 5 || f == 6) {
    s.v_AudioPath = 2;
  } else if (f != 2 && f != 3 && index == SVC_FILE) {
    hwl_Error(2, kErrStartState);
  }
  if (s.v_NewConfig == 1) s.v_NewConfig = 2;
}
template <u32 I>
void started() {
  on_started(I);
}
constexpr t_hwlaud_WhenDone kStarted[SVC_COUNT] = {nullptr, started<1>, started<2>, started<3>, started<4>};

void path_start(u32 index, u32 audio, u16 speech, u16 speech_mask, u16 codec, u16 codec_mask, u8 reset) {
  t_hwlaud_StartAudio r{audio, audio != 0 ? 0x80F0u : 0u, speech, speech_mask, codec, codec_mask, kStarted[index], 0, reset};
  hwlaud3_0Ioctl(0, 0, HWLAUD_START_AUDIO, &r);
}
void path_update(u32 index, u16 speech, u16 speech_mask) {
  t_hwlaud_UpdateAudio r{0, 0, speech, speech_mask, 0, 0, 0, kStarted[index]};
  hwlaud3_0Ioctl(0, 0, HWLAUD_UPDATE_AUDIO, &r);
}
void path_stop(u16 speech, u16 speech_mask) {
  t_hwlaud_StopAudio r{0, 0x80F0u, speech, speech_mask, nullptr};
  hwlaud3_0Ioctl(0, 0, HWLAUD_STOP_AUDIO, &r);
}

// ---- validation ---------------------------------------------------------------------------------
bool valid(u32 index, const t_hwlvf_IoctlData& d) {
  const u8 flags[4] = {d.v_LocalRecording, d.v_FarRecording, d.v_LocalPlayback, d.v_FarPlayback};
  for (u8 f : flags) {
    if (f > 1) return false;
  }
  const bool rec = d.v_LocalRecording != 0 || d.v_FarRecording != 0;
  const bool play = d.v_LocalPlayback != 0 || d.v_FarPlayback != 0;
  switch (index) {
    case SVC_COM: return d.v_LocalRecording == 0 || d.v_AmrEncoderRate < 8;
    case SVC_FILE:
      if (rec && (d.v_DspToScSpeechFileFormat >= 3 || d.v_AmrEncoderRate >= (d.v_DspToScSpeechFileFormat == 2 ? 9 : 8))) return false;
      return !play || d.v_ScToDspSpeechFileFormat < 3;
    case SVC_PCM:
      if (rec && d.v_PcmTxFreq >= 3) return false;
      if (play && d.v_PcmRxFreq > 1) return false;
      return d.v_NbOfChannels <= 1;
    default: return true;
  }
}

u16 file_word(const t_hwlvf_IoctlData& d) {
  u16 w = 0;
  if (d.v_LocalRecording != 0) w |= 0x2;
  if (d.v_FarRecording != 0) w |= 0x1;
  if (d.v_LocalPlayback != 0) w |= 0x200;
  if (d.v_FarPlayback != 0) w |= 0x400;
  if (d.v_LocalRecording != 0 || d.v_FarRecording != 0) {
    if (d.v_DspToScSpeechFileFormat == 1) w |= 0xC;
    if (d.v_DspToScSpeechFileFormat == 2) w |= 0x1C;
    w = static_cast<u16>(w | (d.v_AmrEncoderRate & 0xFu) << 5);
  }
  if (d.v_LocalPlayback != 0 || d.v_FarPlayback != 0) {
    if (d.v_ScToDspSpeechFileFormat == 1) w |= 0x1800;
    if (d.v_ScToDspSpeechFileFormat == 2) w |= 0x3800;
  }
  return w;
}

u32 pcm_audio(const t_hwlvf_IoctlData& d) {
  u32 a = 0;
  if (d.v_LocalRecording != 0) a |= d.v_NbOfChannels != 0 ? 0x8010u : 0x10u;
  if (d.v_LocalPlayback != 0) a |= 0x20;
  if (d.v_PcmTxFreq == 1) a |= 0x40;
  if (d.v_PcmRxFreq == 1) a |= 0x80;
  return a;
}

// ---- start and stop ---------------------------------------------------------------------------
u32 start(u32 index, const t_hwlvf_IoctlData* data) {
  if (data == nullptr || !valid(index, *data)) return HWLVF_INVALID;
  t_hwlvf_VoiceServiceData& s = a_hwlvf_VoiceServicesData[index];
  u16 value = 0, mask = 0;
  const bool active = s.v_Status != 0;
  mute_flags(index, active ? &s.s_Ioctl : nullptr, data, &value, &mask);
  if (active) {
    s.s_NewIoctl = *data;
    s.v_NewConfig = 1;
    if (index == SVC_FILE) {
      v_hwlvf_SpeechFileConfig = file_word(*data);
      v_hwlvf_DpVmConfMustBeUpdated = 1;
    }
    path_update(index, value, mask);
    return HWLVF_OK;
  }
  s.s_Ioctl = *data;
  s.v_Status = 1;
  s.v_AudioPath = 1;
  s.v_NbRxFrames = s.v_NbLostFrames = 0;
  switch (index) {
    case SVC_COM:
      hwl_DpramWrite(0x60, static_cast<u16>((hwl_DpramPeek(0x60) & ~0xFu) | (data->v_AmrEncoderRate & 0xFu)));
      hwl_DpramWrite(0x172, 1);
      count_spe(1);
      count_spd(1);
      path_start(index, 0, value, mask, 11, 63, 1);
      break;
    case SVC_FILE: {
      const u16 w = file_word(*data);
      hwl_DpramWrite(0x6A, static_cast<u16>((hwl_DpramPeek(0x6A) & 0xC000u) | (w & 0x3FFFu)));
      if ((w & 0x600) != 0) {
        v_file_format = data->v_ScToDspSpeechFileFormat;
        const u32 frames = v_file_format == 1 ? 16 : v_file_format == 2 ? 31 : 17;
        const u32 bytes = file_frame_bytes(v_file_format);
        u8 white[62];
        white_frame(v_file_format, white);
        for (u32 i = 0; i < frames; ++i) {
          bytes_to_dpram(0x5D2, white, bytes);
          // The frame into the trace: 0x2A11 FR, 0x2A12 AMR, 0x2A13 wide-band AMR, then its words.
          u16 record[32] = {static_cast<u16>(0x2A11 + v_file_format)};
          for (u32 k = 0; k < (bytes + 1) / 2; ++k) record[1 + k] = hwl_DpramPeek(0x5D2 + 2 * k);
          hwl_TraceBlock(record, 1 + (bytes + 1) / 2);
          if (i + 1 < frames) command(0x80);
        }
      }
      command(0x40);
      command(0x80);
      count_spd(1);
      path_start(index, 0, static_cast<u16>(value | 0x8000), static_cast<u16>(mask | 0x8000), 0, 0, 0);
      break;
    }
    case SVC_PCM:
      std::memset(a_hwlvf_PcmLocRecBuffer, 0, kPcmWords * 4);
      std::memset(a_hwlvf_PcmLocRecRightBuffer, 0, kPcmWords * 4);
      std::memset(a_hwlvf_PcmLocPlaBuffer, 0, kPcmWords / 2 * 4);
      hwl_DpramWrite32(0xC0, bus_addr(a_hwlvf_PcmLocRecBuffer));
      hwl_DpramWrite32(0x89C, bus_addr(a_hwlvf_PcmLocRecRightBuffer));
      hwl_DpramWrite32(0xC4, bus_addr(a_hwlvf_PcmLocPlaBuffer));
      count_spe(1);
      count_spd(1);
      path_start(index, pcm_audio(*data), value, mask, 0, 0, 0);
      break;
    default: {  // PCM data recovery through a DSP plug-in
      std::memset(a_hwlvf_PcmLocRecBufferPcmPlugin, 0, 2 * kPcmWords * 4);
      static t_hwlaud_WritePcmRecoveryActivation s_on;
      static t_kidIORB s_request;
      s_on = {1, data->v_PcmRecoveryPluginId, data->v_PcmRecoveryPluginInstance, static_cast<u8>(data->v_NbOfChannels + 1),
              reinterpret_cast<u8*>(a_hwlvf_PcmLocRecBufferPcmPlugin)};
      std::memset(static_cast<void*>(&s_request), 0, sizeof s_request);
      s_request.usParam0 = HWLAUD_PCM_RECOVERY;
      s_request.pucDataStart = reinterpret_cast<u8*>(&s_on);
      (void)hwlaud2_0Write(0, 0, &s_request);
      ++v_hwlvf_NbActivePcmPlugin;
      if (data->v_PcmRecoveryPluginPath == 2) {
        count_spd(1);
      } else {
        count_spe(1);
      }
      s.v_AudioPath = 3;
      break;
    }
  }
  return HWLVF_OK;
}

u32 stop(u32 index) {
  t_hwlvf_VoiceServiceData& s = a_hwlvf_VoiceServicesData[index];
  const bool queued = s.p_ReadIorbs != nullptr || s.p_WriteIorbs != nullptr;
  switch (index) {
    case SVC_COM:
    case SVC_PCM:
      count_spe(-1);
      count_spd(-1);
      if (s.v_Status != 0) path_stop(0x600, 0x600);
      break;
    case SVC_FILE:
      count_spd(-1);
      if (s.v_Status != 0) path_stop(0x600, static_cast<u16>(0x600 | 0x8000));
      break;
    default: {
      static t_hwlaud_WritePcmRecoveryActivation s_off;
      static t_kidIORB s_request;
      s_off = {0, s.s_Ioctl.v_PcmRecoveryPluginId, s.s_Ioctl.v_PcmRecoveryPluginInstance, 0, nullptr};
      std::memset(static_cast<void*>(&s_request), 0, sizeof s_request);
      s_request.usParam0 = HWLAUD_PCM_RECOVERY;
      s_request.pucDataStart = reinterpret_cast<u8*>(&s_off);
      if (s.v_Status != 0) (void)hwlaud2_0Write(0, 0, &s_request);
      if (v_hwlvf_NbActivePcmPlugin > 0) --v_hwlvf_NbActivePcmPlugin;
      if (s.s_Ioctl.v_PcmRecoveryPluginPath == 2) {
        count_spd(-1);
      } else {
        count_spe(-1);
      }
      break;
    }
  }
  s = t_hwlvf_VoiceServiceData{};
  s.v_Mute = 1;
  return queued ? HWLVF_QUEUED : HWLVF_OK;
}

// ---- tone generation ----------------------------------------------------------------------------
void tone_flag(bool on) {
  v_hwlvf_MelodyData.v_Tone = on ? 1 : 0;
  t_hwlaud_UpdateAudio r{0, 0, static_cast<u16>(on ? 0x2000 : 0), 0x2000, 0, 0, 0, nullptr};
  hwlaud3_0Ioctl(0, 0, HWLAUD_UPDATE_AUDIO, &r);
}

// The next note of the chain into the tone generator's words; false when none is left.
bool next_note() {
  t_kidIORB* b = v_hwlvf_MelodyData.p_CurrentIorb;
  while (b != nullptr && b->slCount >= b->slLen) {
    v_hwlvf_MelodyData.p_CurrentIorb = b->ptIORBChain;
    b->ptIORBChain = nullptr;
    if (b->pfnWhenDone != nullptr && (b->ucMode == 0 || b->ucMode == 16)) b->pfnWhenDone(b);
    b = v_hwlvf_MelodyData.p_CurrentIorb;
  }
  if (b == nullptr) return false;
  const u8* p = b->pucDataStart + static_cast<u32>(b->slCount) * 8;
  u16 words[4];
  for (u32 i = 0; i < 4; ++i) words[i] = static_cast<u16>(p[2 * i] | p[2 * i + 1] << 8);
  if ((words[0] & 0xFF) == 0) words[0] = static_cast<u16>(words[0] | 1);
  for (u32 i = 0; i < 4; ++i) hwl_DpramWrite(0x62 + 2 * i, words[i]);
  ++b->slCount;
  return true;
}

u32 tone_write(t_kidIORB* b) {
  if (v_hwlvf_MelodyData.v_AudioPath == 0) return HWLVF_NOT_ACTIVE;
  if (b->ptIORBChain == b) {
    hwl_Fatal(kErrSelfChain);
    return HWLVF_INVALID;
  }
  b->slCount = 0;
  b->ptIORBChain = nullptr;
  t_kidIORB** at = &v_hwlvf_MelodyData.p_CurrentIorb;
  while (*at != nullptr) {
    if (*at == b) {
      hwl_Fatal(kErrInChain);
      return HWLVF_INVALID;
    }
    at = &(*at)->ptIORBChain;
  }
  *at = b;
  if (v_hwlvf_MelodyData.v_Status == 1) return HWLVF_OK;
  if (v_hwlvf_MelodyData.v_Status != 0) return HWLVF_OK;  // the ending states take it
  if (!next_note()) return HWLVF_OK;
  if (v_hwlvf_MelodyData.v_Tone == 0) tone_flag(true);
  v_hwlvf_MelodyData.v_Status = 1;
  return HWLVF_OK;
}

u32 tone_control(u32 action) {
  if (action == HWLVF_START) {
    if (v_hwlvf_MelodyData.v_AudioPath != 0) return HWLVF_OK;
    t_hwlaud_StartAudio r{0, 0, 0x600, 0x600, 0, 0, nullptr, 0, 0};
    hwlaud3_0Ioctl(0, 0, HWLAUD_START_AUDIO, &r);
    count_spd(1);
    v_hwlvf_MelodyData.v_AudioPath = 1;
    return HWLVF_OK;
  }
  if (action == HWLVF_STOP) {
    count_spd(-1);
    if (v_hwlvf_MelodyData.v_AudioPath != 0) path_stop(0x600, static_cast<u16>(0x600 | (v_hwlvf_MelodyData.v_Tone != 0 ? 0x2000 : 0)));
    v_hwlvf_MelodyData = t_hwlvf_MelodyData{};
    return HWLVF_OK;
  }
  return HWLVF_OK;
}

// ---- TTY ----------------------------------------------------------------------------------------
u32 tty_control(u32 action, const t_hwlvf_tty_IoctlData* d) {
  if (action == HWLVF_START) {
    if (d == nullptr || d->v_baudot_rate > 1 || d->v_baudot_att > 3 || d->v_ctm_att > 3) return HWLVF_BAD_SERVICE;
    const u16 word = static_cast<u16>((d->v_baudot_rate & 1u) << 2 | (d->v_baudot_att & 3u) << 9 | (d->v_ctm_att & 3u) << 13 | 0x43);
    hwl_DpramWrite(0xB4, word);
    v_hwlvf_tty_control_mask = word;
    v_hwlvf_ctm_status = 0;
    v_hwlvf_pfnOnError = d->p_fnOnError;
    t_hwlaud_IoctlTty t{0x4000, 0x4000};
    hwlaud3_0Ioctl(0, 0, HWLAUD_TTY_START, &t);
    count_spe(1);
    count_spd(1);
    return HWLVF_OK;
  }
  if (action == HWLVF_STOP) {
    hwl_DpramWrite(0xB4, static_cast<u16>(hwl_DpramPeek(0xB4) & ~3u));
    t_hwlaud_IoctlTty t{0, 0x4000};
    hwlaud3_0Ioctl(0, 0, HWLAUD_TTY_STOP, &t);
    count_spe(-1);
    count_spd(-1);
    v_hwlvf_tty_control_mask = 0;
    return HWLVF_OK;
  }
  return HWLVF_OK;
}

void tty_character(u32 at) {
  if (v_hwlvf_tty_control_mask == 0) return;
  const u16 w = hwl_DpramPeek(at);
  if ((w & 0x100) != 0) {
    hwl_DpramWrite(at, static_cast<u16>(w & ~0x100u));
    hwl_Trace({0x2B20, static_cast<u16>(at), static_cast<u16>(w & 0xFF)});
  }
  if (at != 0xB8) return;
  const u8 ctm = (w & 0x200) != 0 ? 1 : 0;
  if (ctm != v_hwlvf_ctm_status) {
    v_hwlvf_ctm_status = ctm;
    if (v_hwlvf_pfnOnError != nullptr) v_hwlvf_pfnOnError(HWLVF_TTY, ctm);
  }
}

// ---- the interrupts -------------------------------------------------------------------------------
bool running(const t_hwlvf_VoiceServiceData& s) { return s.v_Status != 0 && s.v_AudioPath >= 3 && s.v_AudioPath <= 5; }

void hwlvf7_0Spe() {
  t_hwlvf_VoiceServiceData& com = a_hwlvf_VoiceServicesData[SVC_COM];
  if (running(com) && com.s_Ioctl.v_LocalRecording != 0) {
    u8 frame[HWLVF_SPEECH_FRAME_BYTES];
    dpram_to_bytes(0x408, frame, sizeof frame);
    record(com, frame, sizeof frame);
  }
  t_hwlvf_VoiceServiceData& pcm = a_hwlvf_VoiceServicesData[SVC_PCM];
  if (running(pcm) && pcm.s_Ioctl.v_LocalRecording != 0) {
    record(pcm, reinterpret_cast<const u8*>(a_hwlvf_PcmLocRecBuffer), pcm_frame_bytes(pcm.s_Ioctl.v_PcmTxFreq));
  }
  tty_character(0xB6);
}

void advance(t_hwlvf_VoiceServiceData& s, u32 counter) {
  switch (s.v_AudioPath) {
    case 2:
    case 8:
      s.v_AudioPath = 3;
      s.v_InitialSpeechCounterValue = counter;
      break;
    case 5: s.v_AudioPath = 6; break;
    default: break;
  }
  if (s.v_NewConfig == 2) {
    s.s_Ioctl = s.s_NewIoctl;
    s.v_NewConfig = 0;
  }
}

u32 v_hwlvf_SpdCount = 0;

void hwlvf7_1Spd() {
  ++v_hwlvf_SpdCount;
  t_hwlvf_VoiceServiceData& com = a_hwlvf_VoiceServicesData[SVC_COM];
  if (com.v_Status != 0 && com.s_Ioctl.v_LocalPlayback != 0) playback(com, HWLVF_SPEECH_FRAME_BYTES, put_speech);
  t_hwlvf_VoiceServiceData& file = a_hwlvf_VoiceServicesData[SVC_FILE];
  if (file.v_Status != 0) {
    if (running(file) && (file.s_Ioctl.v_LocalRecording != 0 || file.s_Ioctl.v_FarRecording != 0)) {
      if (file.p_ReadIorbs == nullptr) {
        hwl_Error(2, kErrNoRecordIorb);
      } else {
        u8 frame[62];
        const u32 bytes = file_frame_bytes(file.s_Ioctl.v_DspToScSpeechFileFormat);
        dpram_to_bytes(0x612, frame, bytes);
        record(file, frame, bytes);
      }
    }
    if (file.s_Ioctl.v_LocalPlayback != 0 || file.s_Ioctl.v_FarPlayback != 0) {
      v_file_format = file.s_Ioctl.v_ScToDspSpeechFileFormat;
      playback(file, file_frame_bytes(v_file_format), put_file);
    }
    if (v_hwlvf_DpVmConfMustBeUpdated != 0) {
      v_hwlvf_DpVmConfMustBeUpdated = 0;
      hwl_DpramWrite(0x6A, static_cast<u16>((hwl_DpramPeek(0x6A) & 0xC000u) | (v_hwlvf_SpeechFileConfig & 0x3FFFu)));
      command(0x40);
      command(0x80);
    }
  }
  t_hwlvf_VoiceServiceData& pcm = a_hwlvf_VoiceServicesData[SVC_PCM];
  if (pcm.v_Status != 0 && pcm.s_Ioctl.v_LocalPlayback != 0) playback(pcm, pcm.s_Ioctl.v_PcmRxFreq == 1 ? 640 : 320, put_pcm);
  for (t_hwlvf_VoiceServiceData& s : a_hwlvf_VoiceServicesData) {
    if (s.v_Status != 0) advance(s, v_hwlvf_SpdCount);
  }
  tty_character(0xB8);
}

t_hwlvf_VoiceServiceData* service_of(u32 service, u32* index) {
  switch (service) {
    case HWLVF_SPEECH_FILE: *index = SVC_FILE; break;
    case HWLVF_PCM_SAMPLES: *index = SVC_PCM; break;
    case HWLVF_SPEECH_COM: *index = SVC_COM; break;
    case HWLVF_PCM_RECOVERY: *index = SVC_RECOVERY; break;
    default: return nullptr;
  }
  return &a_hwlvf_VoiceServicesData[*index];
}

bool in_interrupt() { return hw_read8(HWL_INTC_LEVEL) != 7; }

// The kernel's region lock, from a task (an interrupt routine runs alone anyway).
struct Region {
  bool held;
  Region() : held(!in_interrupt()) {
    if (held) RtkEnterRegion();
  }
  ~Region() {
    if (held) RtkLeaveRegion();
  }
  Region(const Region&) = delete;
  Region& operator=(const Region&) = delete;
};

u32 buffer(u32 service, t_kidIORB* iorb, bool write) {
  Region region;
  if (service == HWLVF_TONE && write) {
    if (iorb == nullptr || iorb->pucDataStart == nullptr) return HWLVF_INVALID;
    return tone_write(iorb);
  }
  u32 index = 0;
  t_hwlvf_VoiceServiceData* s = service_of(service, &index);
  if (s == nullptr) return HWLVF_BAD_SERVICE;
  if (iorb == nullptr || iorb->pucDataStart == nullptr) return HWLVF_INVALID;
  if (s->v_Status == 0) return HWLVF_NOT_ACTIVE;
  const t_hwlvf_IoctlData& d = s->s_Ioctl;
  const bool configured = write ? (d.v_LocalPlayback != 0 || d.v_FarPlayback != 0) : (d.v_LocalRecording != 0 || d.v_FarRecording != 0);
  if (!configured) return HWLVF_NO_DIRECTION;
  t_kidIORB** head = write ? &s->p_WriteIorbs : &s->p_ReadIorbs;
  // The chains are shared with the DSP's events.
  const u32 sr = mc_rtk_save_disable_int();
  const bool was_empty = *head == nullptr;
  const bool chained = chain(head, iorb);
  mc_rtk_restore_int(sr);
  if (!chained) return HWLVF_INVALID;
  // A playback buffer arriving on an empty chain while the frames flow goes over at once.
  if (write && was_empty && running(*s)) {
    if (index == SVC_PCM) {
      put_pcm(iorb->pucDataStart, d.v_PcmRxFreq == 1 ? 640 : 320);
      after_frame(iorb);
    } else if (index == SVC_COM) {
      put_speech(iorb->pucDataStart, HWLVF_SPEECH_FRAME_BYTES);
      after_frame(iorb);
    }
  }
  return HWLVF_OK;
}

}  // namespace

void hwlvf8_3MelodyManagement() {
  t_hwlvf_MelodyData& m = v_hwlvf_MelodyData;
  switch (m.v_Status) {
    case 0: return;
    case 1:
      if ((hw_read32(hwl_FruDsp(2)) & 0x40u) == 0) return;
      hw_write32(hwl_FruDsp(2), 0xFFBF);
      if (!next_note()) m.v_Status = 2;
      return;
    case 2: m.v_Status = 3; return;
    case 3:
      if (next_note()) {
        m.v_Status = 1;
        return;
      }
      tone_flag(false);
      m.v_Status = 0;
      return;
    default: hwl_Fatal(kErrMelodyState); return;
  }
}

void hwlvf7_0HandleSpeInterrupt() {
  if (p_hwlvf_SPEInterruptTreatment != nullptr) p_hwlvf_SPEInterruptTreatment();
}
void hwlvf7_1HandleSpdInterrupt() {
  if (p_hwlvf_SPDInterruptTreatment != nullptr) p_hwlvf_SPDInterruptTreatment();
}

u32 hwlvf3_0Write(u32 device, u32 service, t_kidIORB* iorb) {
  (void)device;
  return buffer(service, iorb, true);
}
u32 hwlvf2_0Read(u32 device, u32 service, t_kidIORB* iorb) {
  (void)device;
  return buffer(service, iorb, false);
}

u32 hwlvf4_0Ioctl(u32 device, u32 service, u32 action, void* data) {
  (void)device;
  u32 result = HWLVF_OK;
  {
    Region region;
    if (service == HWLVF_TONE) {
      result = tone_control(action);
    } else if (service == HWLVF_TTY) {
      result = tty_control(action, static_cast<const t_hwlvf_tty_IoctlData*>(data));
    } else {
      u32 index = 0;
      t_hwlvf_VoiceServiceData* s = service_of(service, &index);
      if (s == nullptr) return HWLVF_BAD_SERVICE;
      switch (action) {
        case HWLVF_START: result = start(index, static_cast<const t_hwlvf_IoctlData*>(data)); break;
        case HWLVF_STOP: result = stop(index); break;
        case HWLVF_PAUSE:
          if (s->v_Status == 0) {
            result = HWLVF_NOT_ACTIVE;
            break;
          }
          if (data != nullptr) {
            s->s_NewIoctl = *static_cast<const t_hwlvf_IoctlData*>(data);
            s->v_NewConfig = 1;
          }
          if (s->v_AudioPath == 3) s->v_AudioPath = 4;
          break;
        case HWLVF_RESUME:
          if (s->v_AudioPath == 6) s->v_AudioPath = 7;
          break;
        case HWLVF_COUNTERS: {
          auto* out = static_cast<t_hwlvf_SpeechAndPcmCounters*>(data);
          if (out == nullptr) break;
          u16 low = 0, high = 0;
          if (hwl_DspCommandReady(0xEF04008A, 0xEF04008B) && hwl_PioWrite(0x2003, 0xEF04008B) && hwl_WaitFlag(2, 0x0001)) {
            low = hwl_DpramPeek(0x654);
            high = hwl_DpramPeek(0x656);
          }
          out->v_SpeechFrameCount = (static_cast<u32>(high) << 16 | low) - s->v_InitialSpeechCounterValue;
          out->v_PcmCount = static_cast<u8>(s->v_NbRxFrames);
          break;
        }
        case HWLVF_MUTE: s->v_Mute = 0; break;
        case HWLVF_UNMUTE: s->v_Mute = 1; break;
        case HWLVF_FILE_OFF:
          hwl_DpramWrite(0x6A, static_cast<u16>(hwl_DpramPeek(0x6A) & 0xC000u));
          command(0x40);
          break;
        case HWLVF_FILE_ON:
          hwl_DpramWrite(0x6A, static_cast<u16>((hwl_DpramPeek(0x6A) & 0xC000u) | (file_word(s->s_Ioctl) & 0x3FFFu)));
          command(0x40);
          break;
        default: result = HWLVF_INVALID; break;
      }
    }
    set_treatments();
  }
  return result;
}

void hwlvf1_0Init() {
  for (t_hwlvf_VoiceServiceData& s : a_hwlvf_VoiceServicesData) {
    s = t_hwlvf_VoiceServiceData{};
    s.v_Mute = 1;
  }
  a_hwlvf_PcmLocRecBuffer = static_cast<u32*>(arena_alloc(ARENA_EXT_RAM, kPcmWords * 4, 8));
  a_hwlvf_PcmLocRecRightBuffer = static_cast<u32*>(arena_alloc(ARENA_EXT_RAM, kPcmWords * 4, 8));
  a_hwlvf_PcmLocPlaBuffer = static_cast<u32*>(arena_alloc(ARENA_EXT_RAM, kPcmWords / 2 * 4, 8));
  a_hwlvf_PcmLocRecBufferPcmPlugin = static_cast<u32*>(arena_alloc(ARENA_EXT_RAM, 2 * kPcmWords * 4, 8));
  v_hwlvf_NbActivePcmPlugin = 0;
  v_hwlvf_SPEVoiceFeaturesSemaphore = 0;
  v_hwlvf_SPDVoiceFeaturesSemaphore = 0;
  p_hwlvf_SPEInterruptTreatment = nullptr;
  p_hwlvf_SPDInterruptTreatment = nullptr;
  v_hwlvf_SpeechFileConfig = 0;
  v_hwlvf_DpVmConfMustBeUpdated = 0;
  v_hwlvf_tty_control_mask = 0;
  v_hwlvf_ctm_status = 0;
  v_hwlvf_pfnOnError = nullptr;
  v_hwlvf_MelodyData = t_hwlvf_MelodyData{};
  v_file_format = 0;
  v_hwlvf_SpdCount = 0;
}
