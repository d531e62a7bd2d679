// The tone melody player: steps a note list with its repeat blocks and plays each word on
// the instance's organ (see hmel_state.h).
//
// Audio organ (instance 0): the tone session is opened at the first melody, the voice
// service's tone generation started at its first tone, and two tone writes are kept in
// flight (tIorbNote1 and tIorbNote2 used in turn): each completion steps one tone further.
// Session closed -> open -> generator started -> two writes in flight -> at the end, when no
// queued melody follows, generator stopped and session closed.
// Vibrator organ (instance 1): a note drives GPIO 30 high, a rest low, each for its length
// on the instance's note timer.
#include <cstring>

#include "audio/gaudio.h"
#include "audio/gaudio_session.h"
#include "drivers/dpw.h"
#include "hau_state.h"
#include "hmel_state.h"
#include "hwlayer/hwlvf.h"
#include "init/defense.h"
#include "kernel/rtk.h"
#include "mmi_core/lk_mcc.h"
#include "startup/din_services.h"
#include "trace/trace.h"

namespace {

constexpr u32 kVibratorGpio = 30;
constexpr u32 kToneDevice = 239;
constexpr u32 kErrWriteRefused = 0x11012000;
constexpr u32 kErrToneStart = 0x11012000;   // | the answer (2, 3)
constexpr u32 kErrToneStop = 0x11012600;    // | the answer (2, 3)
constexpr u32 kErrEndingOrgan = 0x11012601;
constexpr u32 kErrBadOrgan = 0x110100F0;
constexpr u32 kErrCloseSession = 0x1101190C;
constexpr u32 kMaxStepsWithoutSound = 1024;  // a list that loops without a note or rest ends

// The two tone writes and their attribute records (8 bytes: frames, two frequencies, two
// amplitudes, 16-bit words little-endian as the voice service reads them).
t_kidIORB tIorbNote1;
t_kidIORB tIorbNote2;
u8 s_hmel_NotesAudioAttributes1[8];
u8 s_hmel_NotesAudioAttributes2[8];
u8 v_hmel_IorbBusy[2];  // written and not yet completed

struct Attributes {
  u16 frames;
  u16 freq1;
  u16 freq2;
  u8 ampl1;
  u8 ampl2;
};

// Amplitude by level (low 4 bits of the volume).
constexpr u8 k_Amplitude[16] = {45, 21, 45, 64, 82, 128, 160, 181, 45, 45, 45, 45, 45, 45, 45, 45};

u8 amplitude(const t_hmel_melo* ctx) {
  if (CheckInCallState() == 0) return k_Amplitude[ctx->v_hm_volume & 0xF];
  const u16 id = ctx->v_hm_CurrentMelody;
  if (id == 94 || id == 112) return 45;
  if (id == 93) return (DeviceState & DS_EARJACK_IN) != 0 ? 50 : (DeviceState & DS_LOUD_SP_ON) != 0 ? 200 : 50;
  return (DeviceState & (DS_EARJACK_IN | DS_LOUD_SP_ON)) != 0 ? 21 : 45;
}

t_hmel_melo& ctx0() { return a_hmel_Context[0]; }

// One tone write (see the file's opening).
void hmel1_32StartTone(const Attributes& a, t_hmel_melo* ctx) {
  const bool first = (s_hm_MelodyInProgress & HMEL_DSP) == 0;
  if (first && ctx->v_hm_IsHwlActive == 0) {
    ctx->v_hm_IsHwlActive = 1;
    const u32 r = hwlvf4_0Ioctl(kToneDevice, HWLVF_TONE, HWLVF_START, nullptr);
    if (r == 2 || r == 3) din3_0GeneralDefense(DIN_FATAL, kErrToneStart | (r), 0, 0);
  }
  const u8 which = first ? 0 : v_mel_iorb_marker;
  if (v_hmel_IorbBusy[which] != 0) {
    // A late completion stepped the list while both writes are still in flight: the tone
    // waits for the next completion.
    tra1_3trace(MEL_PROCESS, "hmel1_32StartTone: write %u still in flight", which + 1u);
    return;
  }
  t_kidIORB& b = which == 0 ? tIorbNote1 : tIorbNote2;
  u8* rec = which == 0 ? s_hmel_NotesAudioAttributes1 : s_hmel_NotesAudioAttributes2;
  v_mel_iorb_marker = which == 0 ? 1 : 0;
  rec[0] = static_cast<u8>(a.frames);
  rec[1] = static_cast<u8>(a.frames >> 8);
  rec[2] = static_cast<u8>(a.freq1);
  rec[3] = static_cast<u8>(a.freq1 >> 8);
  rec[4] = static_cast<u8>(a.freq2);
  rec[5] = static_cast<u8>(a.freq2 >> 8);
  rec[6] = a.ampl1;
  rec[7] = a.ampl2;
  b = t_kidIORB{};
  b.pucDataStart = rec;
  b.slLen = 1;
  b.ucDirection = 2;
  b.ucMode = 16;
  b.pfnWhenDone = hmel1_34WhenDoneNote;
  b.ucDmaCfgIdx = 0xFF;
  b.ucDmaChannelID = 0xFF;
  ++ctx0().v_hm_WhenDoneCount;
  v_hmel_IorbBusy[which] = 1;
  ++v_hmel_TonesWritten;
  ++ctx->p_hm_MelPtr;
  if (hwlvf3_0Write(kToneDevice, HWLVF_TONE, &b) != HWLVF_OK) din3_0GeneralDefense(DIN_FATAL, kErrWriteRefused, 0, 0);
  if (first) {
    s_hm_MelodyInProgress |= HMEL_DSP;
    hmel1_3PlayMel(ctx, 0);  // the next tone is queued while the first sounds
  }
}

void stop_generator(t_hmel_melo* ctx) {
  if (ctx->v_hm_IsHwlActive == 0) return;
  ctx->v_hm_IsHwlActive = 0;
  const u32 r = hwlvf4_0Ioctl(kToneDevice, HWLVF_TONE, HWLVF_STOP, nullptr);
  if (r == 2 || r == 3) din3_0GeneralDefense(DIN_FATAL, kErrToneStop | r, 0, 0);
  v_hmel_IorbBusy[0] = v_hmel_IorbBusy[1] = 0;  // the voice service dropped its chain
}

void vibrator(u8 on) { (void)din2_36Gpio(kVibratorGpio, on != 0 ? DIN_GPIO_HIGH : DIN_GPIO_LOW); }

t_TimerID note_timer(u8 instance) { return static_cast<t_TimerID>(instance) << 24 | u32{MEL_PROCESS} << 16 | MOBI_MEL_NOTE_TIMER; }

// The words back from `at` (0: the list's start), never before the start.
const u32* back(const t_hmel_melo* ctx, const u32* at, u32 words) {
  if (words == 0 || words > static_cast<u32>(at - ctx->p_hm_MelStart)) return ctx->p_hm_MelStart;
  return at - words;
}

}  // namespace

t_hmel_melo a_hmel_Context[2];
u8 s_hm_MelodyInProgress = 0;
u8 v_mel_iorb_marker = 0;
u8 v_Organ = 153;
u32 v_hmel_TonesWritten = 0;

void hmel1_NotesInit() {
  tIorbNote1 = t_kidIORB{};
  tIorbNote2 = t_kidIORB{};
  std::memset(s_hmel_NotesAudioAttributes1, 0, sizeof s_hmel_NotesAudioAttributes1);
  std::memset(s_hmel_NotesAudioAttributes2, 0, sizeof s_hmel_NotesAudioAttributes2);
  v_hmel_IorbBusy[0] = v_hmel_IorbBusy[1] = 0;
  s_hm_MelodyInProgress = 0;
  v_mel_iorb_marker = 0;
  v_Organ = 153;
  v_hmel_TonesWritten = 0;
}

t_kidError hmel1_34WhenDoneNote(t_kidIORB* iorb) {
  if (iorb == &tIorbNote1) v_hmel_IorbBusy[0] = 0;
  if (iorb == &tIorbNote2) v_hmel_IorbBusy[1] = 0;
  auto* m = static_cast<t_MsgHeader*>(RtkGetMemory(sizeof(t_MsgHeader)));
  Rtk05_2SendMsgToProcess(MEL_PROCESS, MEL_PROCESS, MOBI_MEL_WHENDONE_IND, m);
  return KID_OK;
}

void hmel1_3PlayMel(t_hmel_melo* ctx, u8 instance) {
  if (ctx->v_hm_EndMelody != 0) {
    if (ctx->v_hm_WhenDoneCount == 0) {
      ctx->v_hm_EndMelody = 0;
      hmel1_2MelodyInitialization(ctx, instance);
      hmel1_0OrganActivation(255, ctx, instance);
    }
    tra1_3trace(MEL_PROCESS, "hmel1_3PlayMel -END Mel Reached (%d)", ctx->v_hm_CurrentMelody);
    if (vg_KeyTonePressed != 0) --vg_KeyTonePressed;
    // The end takes effect at the next completion: the writes in flight are not waited
    // for again. (Applied to this instance: a vibration's end must not end the ring tone.)
    ctx->v_hm_EndMelody = ctx->v_hm_CurrentMelody != 0 ? 1 : 0;
    ctx->v_hm_WhenDoneCount = 0;
    gv_keytonecheck_for_normal1 = 0;
    return;
  }
  if (ctx->p_hm_MelPtr == nullptr) return;
  for (u32 steps = 0; steps < kMaxStepsWithoutSound; ++steps) {
    const u32* at = ctx->p_hm_MelPtr;
    const u32 word = *at;
    const u8 command = static_cast<u8>(word >> 24);
    ctx->v_hm_CommandLine = command;
    if (command < 0xFE) {
      hmel1_0OrganActivation(command, ctx, instance);
      return;
    }
    if (command == 0xFF) {
      if (ctx->v_hm_StkMelody != 0 && ctx->v_hm_STKDurationIsDefault == 0) {
        // Loops until the toolkit's duration timer ends it.
        ctx->p_hm_MelPtr = ctx->p_hm_MelStart;
        if (instance == 0 && (*ctx->p_hm_MelPtr >> 24) == 0) ++ctx->p_hm_MelPtr;
        continue;
      }
      ctx->v_hm_EndMelody = 1;
      v_mel_stop_ongoing = 1;
      // The vibrator has nothing in flight that would step it again: it ends now.
      if (instance == 1) hmel1_3PlayMel(ctx, instance);
      return;
    }
    const u8 r = static_cast<u8>(word >> 16);
    const u32 n = word & 0xFFFF;
    if (r == 0xFF) {  // end of a pass
      if (ctx->v_hm_StkMelody != 0 && ctx->v_hm_STKDurationIsDefault != 0) {
        ctx->v_hm_EndMelody = 1;
        if (instance == 1) hmel1_3PlayMel(ctx, instance);
        return;
      }
      ctx->p_hm_MelPtr = back(ctx, at, n);
      continue;
    }
    if (r == 0) {  // a block heard once: nothing to repeat
      ctx->p_hm_MelPtr = at + 1;
      continue;
    }
    t_hmel_RepeatEntry& open = ctx->s_hmel_RepeatLoopInfo;
    if (ctx->v_hm_CurrentRep != 0 && open.p_hm_RepetitionPtr == at) {
      if (open.v_hm_RepetitionNumber != 0) {
        --open.v_hm_RepetitionNumber;
        ctx->p_hm_MelPtr = back(ctx, at, n);
        continue;
      }
      if (ctx->v_hm_StackCntr != 0) {
        open = ctx->h_RepStackPtr[--ctx->v_hm_StackCntr];
      } else {
        ctx->v_hm_CurrentRep = 0;
        open = t_hmel_RepeatEntry{nullptr, 0};
      }
      ctx->p_hm_MelPtr = at + 1;
      continue;
    }
    if (ctx->v_hm_CurrentRep != 0) {
      if (ctx->v_hm_StackCntr == HMEL_REPEAT_DEPTH) {
        // Deeper than the stack: this block is heard once.
        ctx->p_hm_MelPtr = at + 1;
        continue;
      }
      ctx->h_RepStackPtr[ctx->v_hm_StackCntr++] = open;
    }
    open = t_hmel_RepeatEntry{at, static_cast<u16>(r - 1)};
    ctx->v_hm_CurrentRep = 1;
    ctx->p_hm_MelPtr = back(ctx, at, n);
  }
  tra1_3trace(MEL_PROCESS, "hmel1_3PlayMel: melody %u loops without a sound, ended", ctx->v_hm_CurrentMelody);
  ctx->v_hm_EndMelody = 1;
  ctx->v_hm_WhenDoneCount = 0;
  hmel1_3PlayMel(ctx, instance);
}

void hmel1_0OrganActivation(u8 command, t_hmel_melo* ctx, u8 instance) {
  if (instance == 0) {
    if (command == 253 || command == 255) {
      v_premelodyid = 0;
      hmel1_38MelodyEndingTreatment(ctx, instance);
      return;
    }
    const u32 word = *ctx->p_hm_MelPtr;
    Attributes a{static_cast<u16>((word & 0xFFFF) / 20), 0, 0, 0, 0};
    if (command == 0x80) {
      const u32 note = (word >> 16) & 0x7FFF;
      if (note >= 1 && note <= HMEL_NB_FREQUENCIES) {
        const t_hmel_NotesAudioFreq& f = a_hmel_NotesAudioFreq[note - 1];
        a.freq1 = f.v_hmel_ToneFreq1;
        a.freq2 = f.v_hmel_ToneFreq2;
        a.ampl1 = amplitude(ctx);
        a.ampl2 = f.v_hmel_ToneFreq2 != 0 ? a.ampl1 : 0;
      }
    }
    if ((s_hm_MelodyInProgress & HMEL_AUDIO_ON) != 0) hmel1_32StartTone(a, ctx);
    return;
  }
  if (instance == 1) {
    if (command == 253 || command == 255) {
      vibrator(0);
      if (command == 253) RtkStopTimer(note_timer(instance));
      hmel1_38MelodyEndingTreatment(ctx, instance);
      return;
    }
    const u32 word = *ctx->p_hm_MelPtr;
    vibrator(command == 0x80 ? 1 : 0);
    ++ctx->p_hm_MelPtr;
    RtkStopTimer(note_timer(instance));
    RtkStartTimer(note_timer(instance), Rtk06_3DetermineTaskNumber(MEL_PROCESS), hmel_Ticks(word & 0xFFFF), 0, 0);
    return;
  }
  din3_0GeneralDefense(DIN_NON_FATAL, kErrBadOrgan | (ctx->v_hm_DedicatedOrgan & 0xF), 0, 0);
}

u8 hmel1_40SetOrganON(u16 id, t_hmel_melo* ctx) {
  v_Organ = 153;
  if ((id >= 1 && id <= 10 && ctx->v_hm_Priority == MEL_PRIORITY_HIGH) || (id == 70 && v_hm_MobileInIdleModeStatus == 1)) v_Organ = 10;
  const bool key_tone = (id >= 76 && id <= 79) || id == 108 || (id >= 114 && id <= 125);
  if ((key_tone && CheckInCallState() == 0 && (DeviceState & (DS_EARJACK_IN | DS_EXTSPK_IN | DS_LOUD_SP_ON)) == 0) || id == 140) {
    v_Organ = 1;
    DeviceState |= DS_KEYTONE_NORMAL2_ON;
  }
  if ((s_hm_MelodyInProgress & HMEL_AUDIO_ON) == 0) {
    const t_gaudio_SessionDescriptor d{0, 0, 0, 1, 0, 0, 0, 0};  // a tone session, the speaker on
    u32 session = 0;
    const u8 r = gaudio2_0OpenSession(&d, &session);
    if (r != GAUDIO_OK) {
      DeviceState &= ~DS_KEYTONE_NORMAL2_ON;
      return r;
    }
    ctx->v_SessionId = session;
    s_hm_MelodyInProgress |= HMEL_AUDIO_ON;
    dpw_SetSleepBits(DPW_SLEEP_MELODY);
  }
  if (v_Organ == 1 || v_Organ == 10) {
    const u8 organ = v_Organ;
    const u8 r = gaudio5_0ControlAudioPath(static_cast<s32>(ctx->v_SessionId), &organ, GAUDIO_ORGAN_CHANGE, nullptr);
    if (r != GAUDIO_OK) {
      DeviceState &= ~DS_KEYTONE_NORMAL2_ON;
      return r;
    }
  }
  return 0;
}

void hmel1_2MelodyInitialization(t_hmel_melo* ctx, u8 instance) {
  RtkStopTimer(u32{MEL_PROCESS} << 16 | MOBI_MEL_INC_VOLUME_TIMER);
  ctx->v_hm_CurrentRep = 0;
  ctx->v_hm_StackCntr = 0;
  ctx->s_hmel_RepeatLoopInfo = t_hmel_RepeatEntry{nullptr, 0};
  if (ctx->v_hm_StkMelody != 0) {
    if (ctx->v_hm_STKDurationIsDefault == 0) RtkStopTimer(static_cast<t_TimerID>(instance) << 24 | u32{MEL_PROCESS} << 16 | MOBI_MEL_STK_TIMER);
    hmel1_23SendMelodyCnf(instance);
  }
  ctx->v_hm_crescendo = 0;
}

void hmel1_38MelodyEndingTreatment(t_hmel_melo* ctx, u8 instance) {
  const bool stk = ctx->v_hm_StkMelody != 0;
  if (ctx->v_hm_DedicatedOrgan == MEL_AUDIO_ORGAN) {
    s_hm_MelodyInProgress &= static_cast<u8>(~HMEL_DSP);
    ctx->v_hm_CurrentMelody = 0;
    const bool posted = hmel_PostNext(ctx, instance);
    if (v_mel_audio_infinit_stop != 2) {
      RtkStopTimer(u32{MEL_PROCESS} << 16 | MOBI_MEL_INC_VOLUME_TIMER);
      if (!posted) {
        stop_generator(ctx);
        if (v_mel_audio_infinit_stop == 0) dpw_ClearSleepBits(DPW_SLEEP_MELODY);
        if ((s_hm_MelodyInProgress & HMEL_AUDIO_ON) != 0) hmel1_25AudioDeactivation(ctx);
      }
    }
    s_hm_MelodyInProgress &= static_cast<u8>(~HMEL_DTMF_TYPE);
    v_mel_audio_infinit_stop = 0;
  } else if (ctx->v_hm_DedicatedOrgan == MEL_VIBRATOR_ORGAN) {
    ctx->v_hm_CurrentMelody = 0;
    (void)hmel_PostNext(ctx, instance);
    s_hm_MelodyInProgress &= static_cast<u8>(~HMEL_VIBRATOR);
  } else {
    din3_0GeneralDefense(DIN_NON_FATAL, kErrEndingOrgan, 0, 0);
  }
  if (stk) hmel1_23SendMelodyCnf(instance);
  ctx->v_hm_StkMelody = 0;
}

void hmel1_25AudioDeactivation(t_hmel_melo* ctx) {
  DeviceState &= ~DS_KEYTONE_NORMAL2_ON;
  if (ctx->v_hm_CurrentMelody == 140) DeviceState &= ~DS_RINGTONE_LOUD_PLAY;
  if (v_Organ == 10) {
    // Back to "no organ" (153): the session returns to the default organ, which needs no
    // request to the audio handler.
    v_Organ = 153;
  }
  if (gaudio2_1CloseSession(ctx->v_SessionId) != GAUDIO_OK) din3_0GeneralDefense(DIN_FATAL, kErrCloseSession, 0, 0);
  s_hm_MelodyInProgress &= static_cast<u8>(~HMEL_AUDIO_ON);
}

void hmel1_4IncreaseVolume(t_hmel_melo* ctx, u8 level) {
  if (level == MEL_LEVEL_CRESCENDO && ctx->v_hm_crescendo == 0) {
    ctx->v_hm_crescendo = 1;
    ctx->v_hm_volume = 1;
    RtkStopTimer(u32{MEL_PROCESS} << 16 | MOBI_MEL_INC_VOLUME_TIMER);
    RtkStartTimer(u32{MEL_PROCESS} << 16 | MOBI_MEL_INC_VOLUME_TIMER, Rtk06_3DetermineTaskNumber(MEL_PROCESS), 1084, 0, 0);
    return;
  }
  if (ctx->v_hm_crescendo != 0) return;
  if (level == MEL_LEVEL_DEFAULT) level = v_hmel_ProfileLevel;
  const u8 low = level & 0xF;
  ctx->v_hm_volume = (low == 2 || low == 3) ? level : low;
}

u8 hmel1_43VolumeLevel(u8 volume) { return volume == 0 ? 0 : volume == 1 ? 2 : volume == 2 ? 6 : 9; }
