// The audio device's control entry: paths started, updated and stopped by their users (layer
// 1 with the traffic channels, the audio handler, the voice service), the test loops, the
// handover freeze, TTY, the sync type of the DSP's audio tasks and the users of the audio
// DSP's power (see hwlayer/hwlaud.h).
//
// The audio control takes only bits 0x80F0 of a user's value under its mask; the speech
// control takes bits 0xF020 from the value and clears bits 0xF620 where the mask has them,
// the mutes (0x600) being kept.
//
// Path users: the first start starts the DSP's audio tasks (commands 0x100, then 1 once the
// frame timing words of the sync type are written); the last stop stops them (4) and
// clears the device's words. Completions given with a start, stop or update run at the
// next audio frame end (all at once at the last stop).
#include <cstring>

#include "drivers/dpw.h"
#include "hwl_internal.h"
#include "hwlaud_state.h"
#include "hwlayer/hwlsyn.h"
#include "hwlsyn_state.h"
#include "kernel/rtk.h"
#include "platform/bus.h"
#include "power/dpw_pm.h"

s32 v_hwlaud_AudioSemaphore = 0;
u16 v_hwlaud_SpeechControl = 0;
u16 v_hwlaud_SpeechCodecMode = 0;
u32 v_hwlaud_AudioControl = 0;
u8 v_hwlaud_AudioSync = 0;
u8 v_hwlaud_DaiLoop = 0;
u32 v_hwlaud_ResyncCount = 0;
s32 v_hwlaud_DspSwitchSemaphore = 0;
s32 v_hwlaud_PcmTaskSemaphore = 0;
s32 v_hwlaud_AudioMuteRxSemaphore = 0;
s32 v_hwlaud_AudioMuteTxSemaphore = 0;
u16 v_hwlaud_HandoverCounter = 0;
u8 v_hwlaud_Mic_req = 0;
u8 v_hwlaud_Spk_req = 0;

namespace {

constexpr u32 kErrStopUnderflow = 0xEE070200;
constexpr u32 kErrUpdateNotStarted = 0xEE070301;
constexpr u32 kErrBaiTestStart = 0xEE07000C;
constexpr u32 kErrSyncType = 0xEE07010B;
constexpr u32 kErrSyncTypeUpdate = 0xEE070B0B;
constexpr u32 kErrDspOffInUse = 0xEE071800;
constexpr u32 kErrLoopInUse = 0xEE070402;
constexpr u32 kErrLoopType = 0xEE070403;
constexpr u32 kErrLoopStop = 0xEE070507;
constexpr u32 kErrDaiNotStarted = 0xEE070708;
constexpr u32 kErrPcmLoopBusy = 0xEE070C0E;
constexpr u32 kErrDynRunning = 0xEE070F10;
constexpr u32 kErrDynNotRunning = 0xEE07100F;
constexpr u32 kErrDynStop = 0xEE071007;
constexpr u32 kErrBaiUserUnderflow = 0xEE071200;
constexpr u32 kErrPcmNoAck = 0xEE07178A;
constexpr u32 kErrPcmPortBusy = 0xEE07178B;
constexpr u32 kPcmLoopWords = 160;
constexpr u32 kLoopSleepBit = 1u << 28;

s32 v_hwlaud_BaiUsers = 0;
u8 v_hwlaud_BaiStartedTasks = 0;
u32* a_hwlaud_PcmLoopBuffer = nullptr;

bool in_interrupt() { return hw_read8(HWL_INTC_LEVEL) != 7; }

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
  hwlaud_Pend(AUD_CODEC_MODE);
}

void queue_when_done(t_hwlaud_WhenDone f) {
  if (f == nullptr) return;
  a_hwlaud_WhenDone[v_hwlaud_NewWhenDoneIndex] = f;
  v_hwlaud_NewWhenDoneIndex = (v_hwlaud_NewWhenDoneIndex + 1) % AUD_WHEN_DONE_SLOTS;
}

// A user that clears a mute bit under its mask counts one mute user of that direction.
void count_mute_users(u16 value, u16 mask) {
  if ((mask & 0x200) != 0 && (value & 0x200) == 0) ++v_hwlaud_AudioMuteTxSemaphore;
  if ((mask & 0x400) != 0 && (value & 0x400) == 0) ++v_hwlaud_AudioMuteRxSemaphore;
}

void release_mute_users(u16 value, u16 mask) {
  if ((mask & 0x200) != 0 && (value & 0x200) == 0 && v_hwlaud_AudioMuteTxSemaphore > 0) {
    if (--v_hwlaud_AudioMuteTxSemaphore == 0) {
      v_hwlaud_SpeechControl = static_cast<u16>(v_hwlaud_SpeechControl | 0x200);
      hwlaud_Pend(AUD_GAIN);
    }
  }
  if ((mask & 0x400) != 0 && (value & 0x400) == 0 && v_hwlaud_AudioMuteRxSemaphore > 0) {
    if (--v_hwlaud_AudioMuteRxSemaphore == 0) {
      v_hwlaud_SpeechControl = static_cast<u16>(v_hwlaud_SpeechControl | 0x400);
      hwlaud_Pend(AUD_GAIN);
    }
  }
}

void pending_mutes() {
  if (hwlaud_Pending(AUD_MUTE_TX)) v_hwlaud_SpeechControl = static_cast<u16>(v_hwlaud_SpeechControl | 0x200);
  if (hwlaud_Pending(AUD_MUTE_RX)) v_hwlaud_SpeechControl = static_cast<u16>(v_hwlaud_SpeechControl | 0x400);
}

// The audio DSP's power users.
void dsp_on() {
  if (v_hwlaud_DspSwitchSemaphore++ == 0) dpw0_37SwitchOnAudioDsp();
}
void dsp_off() {
  if (v_hwlaud_DspSwitchSemaphore <= 0) return;
  if (--v_hwlaud_DspSwitchSemaphore == 0) {
    if (v_hwlaud_AudioSemaphore != 0 || v_hwlaud_PcmTaskSemaphore != 0) {
      hwl_Fatal(kErrDspOffInUse);
      return;
    }
    dpw0_36SwitchOffAudioDsp();
  }
}

// The PCM task on its first user: the audio DSP's power, then the task's command on the
// DSP's port with the hand-shake of every DSP command (the previous command acknowledged,
// the port ready). A command whose end function is still registered is ended first, as
// before a parameter transfer, so that its acknowledgement is not lost.
void start_pcm_task() {
  if (v_hwlaud_PcmTaskSemaphore++ != 0) return;
  dsp_on();
  const u32 sr = mc_rtk_save_disable_int();
  hwlaud_EndPendingCommand();
  if (hwl_DspCommandReady(kErrPcmNoAck, kErrPcmPortBusy)) (void)hwl_PioWrite(HWLAUD_PCM_TASK_COMMAND, kErrPcmPortBusy);
  mc_rtk_restore_int(sr);
}
void stop_pcm_task() {
  if (v_hwlaud_PcmTaskSemaphore <= 0) return;
  if (--v_hwlaud_PcmTaskSemaphore == 0) dsp_off();
}

void clear_at_last_stop() {
  hwlaud7_2StopDspTasks();
  hwlaud5_20CallWhenDone();
  v_hwlaud_ParamControl &= AUD_BAI_TRANSFER | AUD_DSP_TRANSFER | AUD_STEREO_TX | AUD_ANALOG_LOOP_MUTED;
  v_hwlaud_AudioControl = 0;
  v_hwlaud_AudioGain = 0;
  v_hwlaud_SpeechControl = 0;
  v_hwlaud_CurrentVolume = 0;
  v_hwlaud_NewWhenDoneIndex = 0;
  v_hwlaud_AudioMuteRxSemaphore = 0;
  v_hwlaud_AudioMuteTxSemaphore = 0;
  v_hwlaud_AudioCustControl = v_hwlaud_AudioCustUpdate = v_hwlaud_AudioCustEnable = 0;
}

void first_start(u32 audio, u32 audio_mask, u8 sync) {
  if (hwlaud_Pending(AUD_DSP_TRANSFER)) {
    hwlaud_Pend(AUD_START_TASKS);
    merge_audio(audio, audio_mask);
    v_hwlaud_AudioSync = sync;
    return;
  }
  if (hwlaud_Pending(AUD_PREPARED)) {
    merge_audio(audio, audio_mask);
  } else {
    v_hwlaud_AudioControl = (audio & audio_mask & 0x80F0u) + 1;
    v_hwlaud_AudioGain = 0x00010101;
    v_hwlaud_AudioUpdate = 0;
    v_hwlaud_AudioCustUpdate = 0;
    hwlaud_Pend(AUD_AUDIO_CONTROL | AUD_GAIN | AUD_UPDATE_WORD);
  }
  hwlaud7_1StartDspTasks(sync);
}

void start(const t_hwlaud_StartAudio* r) {
  if (hwlaud_Pending(AUD_BAI_TEST) && (r->v_SpeechControlMask != 0 || r->v_AudioControlMask != 0)) {
    hwl_Fatal(kErrBaiTestStart);
    return;
  }
  if ((r->v_SpeechControlMask & r->v_SpeechControl & 0x20) != 0 && r->v_AudioSync == 0) {
    hwlaud_Pend(static_cast<u32>(v_hwlaud_Mic_req | v_hwlaud_Spk_req));
  }
  if (v_hwlaud_AudioSemaphore == 0) hwlaud5_20CallWhenDone();
  queue_when_done(r->p_WhenDone);
  if (v_hwlaud_AudioSemaphore == 0) {
    v_hwlaud_SpeechControl =
        r->v_SpeechControlMask == 0 ? 0x40 : static_cast<u16>((r->v_SpeechControl & r->v_SpeechControlMask & 0xF620u) + 0x50);
    if (v_hwlaud_AudioMuteTxSemaphore > 0) v_hwlaud_SpeechControl = static_cast<u16>(v_hwlaud_SpeechControl | 0x8);
    count_mute_users(r->v_SpeechControl, r->v_SpeechControlMask);
    pending_mutes();
    hwlaud_Pend(AUD_SPEECH_CONTROL);
    if (r->v_CodecReset != 0) merge_codec(r->v_SpeechCodecMode, r->v_SpeechCodecModeMask);
    v_hwlaud_AudioSync = r->v_AudioSync;
    first_start(r->v_AudioControl, r->v_AudioControlMask, r->v_AudioSync);
  } else {
    merge_speech(r->v_SpeechControl, r->v_SpeechControlMask);
    count_mute_users(r->v_SpeechControl, r->v_SpeechControlMask);
    hwlaud_Pend(AUD_SPEECH_CONTROL);
    merge_audio(r->v_AudioControl, r->v_AudioControlMask);
    hwlaud_Pend(AUD_AUDIO_CONTROL);
    if (r->v_CodecReset != 0) merge_codec(r->v_SpeechCodecMode, r->v_SpeechCodecModeMask);
  }
  ++v_hwlaud_AudioSemaphore;
}

void stop(const t_hwlaud_StopAudio* r) {
  queue_when_done(r->p_WhenDone);
  if (v_hwlaud_AudioSemaphore == 1 && hwlaud_Pending(AUD_BAI_ANALOG | AUD_BAI_GAIN)) {
    hwlaud_Clear(AUD_BAI_ANALOG | AUD_BAI_GAIN);
    hwlaud4_2TreatNextIorb();
  }
  if (v_hwlaud_AudioSemaphore <= 0) {
    hwl_Fatal(kErrStopUnderflow);
    return;
  }
  if (--v_hwlaud_AudioSemaphore == 0) {
    clear_at_last_stop();
    return;
  }
  release_mute_users(r->v_SpeechControl, r->v_SpeechControlMask);
  merge_speech(r->v_SpeechControl, r->v_SpeechControlMask);
  merge_audio(r->v_AudioControl, r->v_AudioControlMask);
  hwlaud_Pend(AUD_SPEECH_CONTROL | AUD_AUDIO_CONTROL);
}

void update(const t_hwlaud_UpdateAudio* r) {
  if (v_hwlaud_AudioSemaphore <= 0) {
    hwl_Fatal(kErrUpdateNotStarted);
    return;
  }
  queue_when_done(r->p_WhenDone);
  merge_audio(r->v_AudioControl, r->v_AudioControlMask);
  hwlaud_Pend(AUD_AUDIO_CONTROL);
  if (r->v_CodecReset != 0) merge_codec(r->v_SpeechCodecMode, r->v_SpeechCodecModeMask);
  count_mute_users(r->v_SpeechControl, r->v_SpeechControlMask);
  merge_speech(r->v_SpeechControl, r->v_SpeechControlMask);
  hwlaud_Pend(AUD_SPEECH_CONTROL);
}

// ---- loops --------------------------------------------------------------------------------
void start_audio_loop(const t_hwlaud_IoctlStartAudioLoop* r) {
  if (v_hwlaud_AudioSemaphore > 1 || (v_hwlaud_AudioSemaphore == 1 && hwlaud_Pending(AUD_BAI_ANALOG | AUD_BAI_GAIN))) {
    hwl_Fatal(kErrLoopInUse);
    return;
  }
  u16 bit = 0;
  if (r->v_AudioLoopType == 1) bit = 0x20;
  if (r->v_AudioLoopType == 0) bit = 0x40;
  if (bit == 0) {
    hwl_Fatal(kErrLoopType);
    return;
  }
  {
    const u32 sr = mc_rtk_save_disable_all_int();
    v_dpw_SleepBitField = v_dpw_SleepBitField | kLoopSleepBit;
    mc_rtk_restore_all_int(sr);
  }
  v_hwlaud_AudioSync = 2;
  v_hwlaud_SpeechControl = 0x50;
  ++v_hwlaud_AudioSemaphore;
  ++v_hwlaud_AudioMuteRxSemaphore;
  ++v_hwlaud_AudioMuteTxSemaphore;
  v_hwlaud_DspAudioParam = static_cast<u16>(v_hwlaud_DspAudioParam | bit);
  hwl_DpramWrite(0xBE, v_hwlaud_DspAudioParam);
  hwlaud_Pend(AUD_SPEECH_CONTROL);
  if (v_hwlaud_AudioSemaphore == 1) first_start(0, 0, 2);
}

void stop_audio_loop() {
  if (v_hwlaud_AudioSemaphore <= 0) {
    hwl_Fatal(kErrLoopStop);
    return;
  }
  --v_hwlaud_AudioSemaphore;
  if (v_hwlaud_AudioMuteRxSemaphore > 0) --v_hwlaud_AudioMuteRxSemaphore;
  if (v_hwlaud_AudioMuteTxSemaphore > 0) --v_hwlaud_AudioMuteTxSemaphore;
  v_hwlaud_DspAudioParam = static_cast<u16>(v_hwlaud_DspAudioParam & ~0x60u);
  hwl_DpramWrite(0xBE, v_hwlaud_DspAudioParam);
  {
    const u32 sr = mc_rtk_save_disable_all_int();
    v_dpw_SleepBitField = v_dpw_SleepBitField & ~kLoopSleepBit;
    mc_rtk_restore_all_int(sr);
  }
  clear_at_last_stop();
}

void start_dyn_loop(const t_hwlaud_IoctlStartDynAudioLoop* r) {
  if ((v_hwlaud_AudioControl & 0x7000u) != 0) {
    hwl_Fatal(kErrDynRunning);
    return;
  }
  if (v_hwlaud_AudioSemaphore == 0) {
    v_hwlaud_SpeechControl = 0x38;
    hwlaud_Pend(AUD_SPEECH_CONTROL);
    v_hwlaud_AudioSync = 2;
    first_start(0, 0, 2);
  }
  ++v_hwlaud_AudioSemaphore;
  v_hwlaud_AudioControl |= r->v_DynAudioLoopType;
  hwlaud_Pend(AUD_AUDIO_CONTROL);
}

void stop_dyn_loop() {
  if ((v_hwlaud_AudioControl & 0x7000u) == 0) {
    hwl_Fatal(kErrDynNotRunning);
    return;
  }
  if (v_hwlaud_AudioSemaphore <= 0) {
    hwl_Fatal(kErrDynStop);
    return;
  }
  if (--v_hwlaud_AudioSemaphore > 0) {
    v_hwlaud_AudioControl &= ~0x7000u;
    hwlaud_Pend(AUD_AUDIO_CONTROL);
    return;
  }
  clear_at_last_stop();
}

void init_pcm_loop() {
  if ((v_hwlaud_AudioControl & 0x30u) != 0) {
    hwl_Fatal(kErrPcmLoopBusy);
    return;
  }
  std::memset(a_hwlaud_PcmLoopBuffer, 0, kPcmLoopWords * 4);
  hwl_DpramWrite32(0xC0, bus_addr(a_hwlaud_PcmLoopBuffer));
  hwl_DpramWrite32(0xC4, bus_addr(a_hwlaud_PcmLoopBuffer));
}

void start_dai_loop(const t_hwlaud_IoctlStartDaiLoop* r) {
  if (v_hwlaud_AudioSemaphore <= 0) {
    hwl_Fatal(kErrDaiNotStarted);
    return;
  }
  v_hwlaud_DaiLoop = 1;
  if (r == nullptr) return;
  v_hwlaud_AudioControl = (((v_hwlaud_AudioControl & ~0x100u) | r->v_DaiFreq) & ~0xE00u) | r->v_DaiTest | 4u;
  hwlaud_Pend(AUD_AUDIO_CONTROL);
}

void stop_dai_loop() {
  v_hwlaud_DaiLoop = 0;
  v_hwlaud_AudioControl &= ~0xE04u;
  hwlaud_Pend(AUD_AUDIO_CONTROL);
}

void sync_type_update(u8 type) {
  if (v_hwlaud_AudioSemaphore > 0 && type != 2 && type != v_hwlaud_AudioSync) {
    if (hwlaud7_3WriteTiming(type, kErrSyncTypeUpdate)) hwlaud_Command(0x1);
  }
  v_hwlaud_AudioSync = type;
}

void tch_status(const t_hwlaud_TchStatus* r) {
  if (r->v_TchStatus == 1) {
    v_hwlaud_Mic_req = r->v_Mic_req != 0 ? 0 : 16;
    v_hwlaud_Spk_req = r->v_Spk_req != 0 ? 0 : 8;
  } else {
    v_hwlaud_Mic_req = 16;
    v_hwlaud_Spk_req = 8;
  }
}

void tty(const t_hwlaud_IoctlTty* r) {
  if ((r->v_SpeechControlMask & 0x4000) == 0) return;
  if (v_hwlaud_AudioSemaphore > 0) {
    merge_speech(r->v_SpeechControl, r->v_SpeechControlMask);
    hwlaud_Pend(AUD_SPEECH_CONTROL);
    return;
  }
  const u16 word = hwl_DpramPeek(0xB4);
  hwl_DpramWrite(0xB4, r->v_SpeechControl == 0x4000 ? static_cast<u16>(word | 0x4000) : static_cast<u16>(word & ~0x4000));
}

}  // namespace

bool hwlaud7_3WriteTiming(u8 sync, u32 code) {
  u16 a = 0, b = 0;
  switch (sync) {
    case 0:
      if ((v_hwlsyn_ChannelType == 3 || v_hwlsyn_ChannelType == 7) && v_hwlsyn_HrSubChannel == 0) {
        a = 0x4807;
        b = 0x6B05;
      } else {
        a = 0x7807;
        b = 0x9F58;
      }
      break;
    case 1:
    case 3:
      a = 0x9F01;
      b = 0x9E05;
      break;
    case 2:
      a = 0x7800;
      b = 0x9E58;
      break;
    default: hwl_Fatal(code); return false;
  }
  hwl_DpramWrite(0x58, a);
  hwl_DpramWrite(0x5A, b);
  return true;
}

void hwlaud7_1StartDspTasks(u8 sync) {
  v_hwlaud_AudioCustEnable |= v_hwlaud_AudioCustUpdate;
  if (v_hwlaud_AudioSemaphore == 0) hwlaud5_10UpdateDspConfig();
  hwlaud_Command(0x100);
  start_pcm_task();
  if (!hwlaud7_3WriteTiming(sync, kErrSyncType)) return;
  hwlaud_Command(0x1);
}

void hwlaud7_2StopDspTasks() {
  hwlaud_Command(0x4);
  stop_pcm_task();
}

// The codec's user of the audio path: it runs the DSP's audio tasks only when no path does,
// and its release never stops the tasks under a path started meanwhile.
void hwlaud7_17StartBaiAudioPath() {
  if (v_hwlaud_BaiUsers++ != 0 || v_hwlaud_AudioSemaphore != 0) return;
  v_hwlaud_SpeechControl = 80;
  hwlaud_Pend(AUD_SPEECH_CONTROL);
  hwlaud7_1StartDspTasks(v_hwlaud_AudioSync);
  v_hwlaud_BaiStartedTasks = 1;
}

void hwlaud7_18StopBaiAudioPath() {
  if (v_hwlaud_BaiUsers <= 0) {
    hwl_Fatal(kErrBaiUserUnderflow);
    return;
  }
  if (--v_hwlaud_BaiUsers != 0 || v_hwlaud_BaiStartedTasks == 0) return;
  v_hwlaud_BaiStartedTasks = 0;
  if (v_hwlaud_AudioSemaphore != 0) {
    stop_pcm_task();
    return;
  }
  v_hwlaud_SpeechControl = 0;
  hwlaud7_2StopDspTasks();
}

void hwlaud7_62DevStopPCMLoop() { stop_audio_loop(); }

void hwlaud3_0Ioctl(u32 device, u32 channel, u32 code, void* data) {
  (void)device;
  (void)channel;
  hwl_Trace({0x2A00, static_cast<u16>(code)});
  const bool region = !in_interrupt();
  if (region) RtkEnterRegion();
  switch (code) {
    case HWLAUD_START_AUDIO_LOOP: start_audio_loop(static_cast<const t_hwlaud_IoctlStartAudioLoop*>(data)); break;
    case HWLAUD_STOP_AUDIO_LOOP: stop_audio_loop(); break;
    case HWLAUD_START_AUDIO: start(static_cast<const t_hwlaud_StartAudio*>(data)); break;
    case HWLAUD_STOP_AUDIO: stop(static_cast<const t_hwlaud_StopAudio*>(data)); break;
    case HWLAUD_UPDATE_AUDIO: update(static_cast<const t_hwlaud_UpdateAudio*>(data)); break;
    case HWLAUD_HANDOVER_START:
      hwlaud_Command(0x800);
      v_hwlaud_HandoverCounter = 0;
      break;
    case HWLAUD_START_DAI_LOOP: start_dai_loop(static_cast<const t_hwlaud_IoctlStartDaiLoop*>(data)); break;
    case HWLAUD_STOP_DAI_LOOP: stop_dai_loop(); break;
    case HWLAUD_HANDOVER_DONE: v_hwlaud_HandoverCounter = 10; break;
    case HWLAUD_AUDIO_RESYNC:
      ++v_hwlaud_ResyncCount;
      if (v_hwlaud_AudioSemaphore > 0 && v_hwlaud_AudioSync != 2) hwlaud_Command(0x10);
      break;
    case HWLAUD_SYNC_TYPE_UPDATE: sync_type_update(static_cast<const t_hwlaud_IoctlAudioSyncTypeUpd*>(data)->v_AudioSync); break;
    case HWLAUD_INIT_PCM_LOOP: init_pcm_loop(); break;
    case HWLAUD_TCH_STATUS: tch_status(static_cast<const t_hwlaud_TchStatus*>(data)); break;
    case HWLAUD_START_DYN_LOOP: start_dyn_loop(static_cast<const t_hwlaud_IoctlStartDynAudioLoop*>(data)); break;
    case HWLAUD_STOP_DYN_LOOP: stop_dyn_loop(); break;
    case HWLAUD_TTY_START:
    case HWLAUD_TTY_STOP: tty(static_cast<const t_hwlaud_IoctlTty*>(data)); break;
    case HWLAUD_BAI_GET_MODE: hwlaud6_3BaiGetMode(static_cast<t_hwlaud_BaiGetMode*>(data)); break;
    case HWLAUD_DSP_OFF: dsp_off(); break;
    default: dsp_on(); break;
  }
  if (region) RtkLeaveRegion();
}

void hwlaud3_InitData() {
  v_hwlaud_AudioSemaphore = 0;
  v_hwlaud_SpeechControl = 0;
  v_hwlaud_SpeechCodecMode = 0;
  v_hwlaud_AudioControl = 0;
  v_hwlaud_AudioSync = 0;
  v_hwlaud_DaiLoop = 0;
  v_hwlaud_ResyncCount = 0;
  v_hwlaud_DspSwitchSemaphore = 0;
  v_hwlaud_PcmTaskSemaphore = 0;
  v_hwlaud_AudioMuteRxSemaphore = 0;
  v_hwlaud_AudioMuteTxSemaphore = 0;
  v_hwlaud_HandoverCounter = 0;
  v_hwlaud_Mic_req = 0;
  v_hwlaud_Spk_req = 0;
  v_hwlaud_BaiUsers = 0;
  v_hwlaud_BaiStartedTasks = 0;
  a_hwlaud_PcmLoopBuffer = static_cast<u32*>(arena_alloc(ARENA_EXT_RAM, kPcmLoopWords * 4, 8));
}
