// The audio device's request queue, its RAM image of the DSP's audio configuration and the
// hand-over of that image at the end of each DSP audio frame (see hwlayer/hwlaud.h).
//
// Writers: the audio handler's sequencer queues request blocks from its task; layer 1 and
// the audio services call the control entry (hwlaud3_ioctl.cpp). A request's function is
// applied to the RAM image when the queue is served, and its completion called at once;
// the words reach the DSP at the end of its next audio frame (hwlaud5_9EndAudioRxTxPath,
// from the DSP's event interrupt), the feature parameters by transfer into DSP data memory.
//
// Queue discipline: with no started path, DSP requests are served one after another while
// no transfer runs, a codec request ends the turn; with a started path, one request per
// turn, and a codec request only while no serial-link transfer runs.
#include <cstring>

#include "hwl_internal.h"
#include "hwlaud_state.h"
#include "hwlayer/hwlgpm.h"
#include "kernel/rtk.h"
#include "platform/bus.h"

u16* a_hwlaud_DspFeatParam = nullptr;
u16* a_hwlaud_DspCustFeatParam = nullptr;
u16* a_hwlaud_DspFeatI2sMpParam = nullptr;
u16 a_hwlaud_VolLevel[HWLAUD_VOLUMES] = {};
u32 v_hwlaud_ParamControl = 0;
u32 v_hwlaud_AudioGain = 0x00010101;
u32 v_hwlaud_AudioMpGain = 0;
u32 v_hwlaud_AudioUpdate = 0;
u64 v_hwlaud_AudioCustControl = 0;
u64 v_hwlaud_AudioCustControlWait = 0;
u64 v_hwlaud_AudioCustUpdate = 0;
u64 v_hwlaud_AudioCustEnable = 0;
u32 v_hwlaud_AudioControlWait = 0;
u16 v_hwlaud_DspAudioParam = 0;
u16 v_hwlaud_DspAudioParamWait = 0;
u16 v_hwlaud_CurrentVolume = 0;
u16 v_hwlaud_Iom2Config = 0;
t_hwlaud_WhenDone a_hwlaud_WhenDone[AUD_WHEN_DONE_SLOTS] = {};
u32 v_hwlaud_NewWhenDoneIndex = 0;
u64 v_hwlaud_AudioCustEnableWithoutReset = 0;

namespace {

constexpr u32 kErrInitStarted = 0xEE010006;
constexpr u32 kErrUnknownBai = 0xEE04040B;
constexpr u32 kErrUnknownDsp = 0xEE04050B;
constexpr u32 kErrUnknownMode = 0xEE050005;
constexpr u32 kErrNoStereo = 0xEE05000D;
constexpr u32 kErrCustomReset = 0xEE050A00;

constexpr u16 kDspRequest = 0x8000;
constexpr u16 kFeatureAddress = 0x300;
constexpr u16 kCustomAddress = 0xB00;
constexpr u16 kI2sAddress = 0x900;
constexpr u16 kVoiceClarityBits = 1u << 1 | 1u << 12;
constexpr u64 kDensBits = 1ull << 2 | 1ull << 11;
constexpr u64 kFnsBit = 1ull << 10;
constexpr u64 kFensBit = 1ull << 18;
// The custom features the DSP mode carries.
constexpr u64 kModeCustomBits = kVoiceClarityBits | kDensBits | kFnsBit | kFensBit;
constexpr u32 kCustomFeatures = 63;
constexpr u32 kCustomSlots = 56;

t_kidIORB* p_hwlaud_FirstIorb = nullptr;
t_kidIORB* p_hwlaud_LastIorb = nullptr;
u32 v_hwlaud_I2sMpControl = 0;
u32 v_hwlaud_I2sMpControlWait = 0;
u32 v_hwlaud_I2sMpGain = 0;
const u8* const* a_hwlaud_AcComprLevel = nullptr;
const u8* const* a_hwlaud_VcParameters = nullptr;
u64 v_hwlaud_CustWritten = 0;  // the custom features last handed to the DSP as on

// The custom parameter list: words and position of each custom feature's parameters, by
// feature bit. Every size is set at initialisation (voice clarity's two features 24 words
// each, echo and noise suppression 39 on feature bit 2, near-end noise suppression 6,
// far-end 2), so that a feature's parameters never move within the list.
u16 a_hwlaud_ConfigCustomSize[kCustomFeatures] = {};
u16 a_hwlaud_ConfigCustomPosition[kCustomFeatures] = {};
struct CustomSizeRow {
  u8 bit;
  u16 words;
};
constexpr CustomSizeRow kCustomSizes[] = {{1, 24}, {12, 24}, {2, 39}, {10, 6}, {18, 2}};

void custom_layout() {
  std::memset(a_hwlaud_ConfigCustomSize, 0, sizeof a_hwlaud_ConfigCustomSize);
  for (const CustomSizeRow& r : kCustomSizes) a_hwlaud_ConfigCustomSize[r.bit] = r.words;
  u16 at = 0;
  for (u32 b = 0; b < kCustomFeatures; ++b) {
    a_hwlaud_ConfigCustomPosition[b] = at;
    at = static_cast<u16>(at + a_hwlaud_ConfigCustomSize[b]);
  }
}

// Positions (bytes) and sizes of the features in the image, by update bit.
struct FeatureRow {
  u8 bit;
  u16 position;
  u16 bytes;
};
constexpr FeatureRow kFeatures[] = {
    {0, 0, 20},   {1, 20, 20},  {2, 40, 20},  {3, 60, 20},   {5, 130, 22},
    {6, 152, 6},  {8, 164, 6},  {10, 350, 50}, {11, 400, 74}, {12, 474, 50},
};
constexpr u16 kComprPosition = 170;
constexpr u16 kComprBytes = 180;
constexpr u16 kEqualiserPosition = 350;
constexpr u16 kWideBandPosition = 164;
constexpr u32 kVoiceClarityWords = 24;

bool in_interrupt() { return hw_read8(HWL_INTC_LEVEL) != 7; }

void copy_into(u16* image, u16 position, const u8* from, u16 bytes) {
  if (from == nullptr) return;
  std::memcpy(reinterpret_cast<u8*>(image) + position, from, bytes);
}

// The voice-clarity set of the current volume into the custom list (features 2 and 13,
// 24 words each: a leading control word, then the set's 48 bytes, cut to fit).
void voice_clarity_set(u16 lead) {
  const u8* set = a_hwlaud_VcParameters != nullptr ? a_hwlaud_VcParameters[v_hwlaud_CurrentVolume] : nullptr;
  if (set == nullptr) return;
  constexpr u8 kFeatures[2] = {1, 12};
  for (u32 f = 0; f < 2; ++f) {
    u16* at = a_hwlaud_DspCustFeatParam + a_hwlaud_ConfigCustomPosition[kFeatures[f]];
    at[0] = lead;
    std::memcpy(at + 1, set + f * 2 * (kVoiceClarityWords - 1), 2 * (kVoiceClarityWords - 1));
  }
}

// ---- parameter transfers ------------------------------------------------------------------
bool transfer(const u16* image, u32 words, u16 dsp_address, t_EndPioCommandFunction end, u32 no_ack, u32 port_busy) {
  const u32 sr = mc_rtk_save_disable_int();
  hwlaud_EndPendingCommand();
  hwl_DspTransferBlock(2, static_cast<u16>(words), dsp_address, bus_addr(image));
  if (end != nullptr) p_hwlgpm_EndPioCommandFunction = end;
  hwl_DpramWrite(0x04, static_cast<u16>(hwl_DpramPeek(0x04) | 1u));
  const bool sent = hwl_DspCommandReady(no_ack, port_busy) && hwl_PioWrite(0x4001, port_busy);
  mc_rtk_restore_int(sr);
  return sent;
}

// The feature image, and the custom list after it when `custom`; the end function goes
// with the last transfer.
void transfer_configuration(bool custom, u32 no_ack, u32 port_busy) {
  hwlaud_Pend(AUD_DSP_TRANSFER);
  if (custom) {
    if (!transfer(a_hwlaud_DspFeatParam, AUD_FEATURE_WORDS, kFeatureAddress, nullptr, no_ack, port_busy)) return;
    (void)transfer(a_hwlaud_DspCustFeatParam, AUD_CUSTOM_WORDS, kCustomAddress, hwlaud5_8EndConfigTransfer, no_ack, port_busy);
    return;
  }
  (void)transfer(a_hwlaud_DspFeatParam, AUD_FEATURE_WORDS, kFeatureAddress, hwlaud5_8EndConfigTransfer, no_ack, port_busy);
}

// ---- functions --------------------------------------------------------------------------------
u16 volume_gain(u32 level) { return a_hwlaud_VolLevel[level < HWLAUD_VOLUMES ? level : HWLAUD_VOLUMES - 1]; }

void set_volume_gain() {
  v_hwlaud_AudioGain = (v_hwlaud_AudioGain & 0xFF00FFFFu) | static_cast<u32>(volume_gain(v_hwlaud_CurrentVolume) & 0xFFu) << 16;
  hwlaud_Pend(AUD_GAIN);
}

void compression_of_volume() {
  const u8* curve = a_hwlaud_AcComprLevel != nullptr ? a_hwlaud_AcComprLevel[v_hwlaud_CurrentVolume] : nullptr;
  if (curve == nullptr) {
    v_hwlaud_AudioUpdate &= ~(1u << 9);
    v_hwlaud_AudioControl &= ~(1u << 25);
    return;
  }
  copy_into(a_hwlaud_DspFeatParam, kComprPosition, curve, kComprBytes);
  v_hwlaud_AudioUpdate |= 1u << 9;
  v_hwlaud_AudioControlWait |= 1u << 25;
}

// The parameters of the mode's reloaded custom features into the custom list.
void custom_parameters(const t_hwlaud_DspModeNormal* m) {
  struct Row {
    u64 bits;
    u8 position_bit;
    u16 bytes;
    const u8* t_hwlaud_DspModeNormal::*param;
  };
  static constexpr Row kRows[] = {
      {kDensBits, 2, 78, &t_hwlaud_DspModeNormal::p_Dens},
      {kFnsBit, 10, 12, &t_hwlaud_DspModeNormal::p_Fns},
      {kFensBit, 18, 4, &t_hwlaud_DspModeNormal::p_Fens},
  };
  for (const Row& r : kRows) {
    const u8* from = m->*r.param;
    if ((m->v_AudioCustUpdate & r.bits) == 0 || from == nullptr) continue;
    std::memcpy(a_hwlaud_DspCustFeatParam + a_hwlaud_ConfigCustomPosition[r.position_bit], from, r.bytes);
  }
  if ((m->v_AudioCustUpdate & kVoiceClarityBits) != 0 && m->p_Vc != nullptr) {
    a_hwlaud_VcParameters = m->p_Vc;
    hwlaud_Pend(AUD_VOICE_CLARITY);
    voice_clarity_set(0);
  }
}

void dsp_set_mode(const t_hwlaud_WriteDspSetMode* w) {
  u32 mode_bits = 0;
  switch (w->v_DspMode) {
    case 0:
      mode_bits = hwlaud_Pending(AUD_STEREO_TX) ? 3 : 1;
      v_hwlaud_AudioControl &= ~0x80000000u;
      break;
    case 1: mode_bits = 8; break;
    case 3:
      if (!hwlaud_Pending(AUD_STEREO_TX)) {
        hwl_Fatal(kErrNoStereo);
        return;
      }
      mode_bits = 0xB;
      v_hwlaud_AudioControl |= 0x80000000u;
      break;
    default: hwl_Fatal(kErrUnknownMode); return;
  }
  v_hwlaud_AudioControl = (v_hwlaud_AudioControl & ~0x0E0Fu) | mode_bits;
  const t_hwlaud_DspModeNormal* m = w->p_DspSetMode;
  if (m == nullptr) return;
  // hwlaud5_7DspConfig
  v_hwlaud_AudioUpdate = m->v_AudioUpdate;
  v_hwlaud_AudioCustUpdate = m->v_AudioCustUpdate;
  v_hwlaud_AudioControl &= ~0x7FFF0000u;
  v_hwlaud_AudioControlWait = m->v_AudioAct & 0x7FFF0000u;
  v_hwlaud_DspAudioParamWait = static_cast<u16>(m->v_AudioParamAct & 0x80u);
  v_hwlaud_CurrentVolume = m->v_Rxvol < HWLAUD_VOLUMES ? m->v_Rxvol : HWLAUD_VOLUMES - 1;
  for (const FeatureRow& f : kFeatures) {
    if ((m->v_AudioUpdate & 1u << f.bit) != 0) copy_into(a_hwlaud_DspFeatParam, f.position, m->a_FeatureParam[f.bit], f.bytes);
  }
  if ((m->v_AudioAct & 1u << 9) != 0) {
    a_hwlaud_AcComprLevel = m->p_ComprLevel;
    hwlaud_Pend(AUD_COMPRESSION);
    compression_of_volume();
  } else {
    hwlaud_Clear(AUD_COMPRESSION);
  }
  v_hwlaud_AudioGain = static_cast<u32>(m->v_SideToneGain) << 24 | static_cast<u32>(volume_gain(v_hwlaud_CurrentVolume) & 0xFFu) << 16 |
                       static_cast<u32>(m->v_TxGain) << 8 | m->v_RxGain;
  if (m->v_MpRxga1 != 0) v_hwlaud_AudioMpGain = m->v_MpRxga1;
  hwlaud_Pend(AUD_GAIN | AUD_PREPARED);
  // The custom features of the mode go on with the end of the transfer, as the act bits.
  v_hwlaud_AudioCustControl &= ~kModeCustomBits;
  v_hwlaud_AudioCustControlWait = m->v_AudioCustAct & kModeCustomBits;
  const bool custom = (m->v_AudioCustUpdate & kModeCustomBits) != 0;
  if (custom) custom_parameters(m);
  transfer_configuration(custom, 0xEE05078A, 0xEE05078B);
}

void mute(u16 control) {
  if ((control & 0x400) != 0) {
    v_hwlaud_SpeechControl = static_cast<u16>(v_hwlaud_SpeechControl | 0x400 | 0x8);
  } else {
    if (v_hwlaud_AudioMuteRxSemaphore > 0) v_hwlaud_SpeechControl = static_cast<u16>(v_hwlaud_SpeechControl & ~0x400);
    if ((v_hwlaud_SpeechControl & 0x30) == 0x30) hwlaud_Pend(AUD_CODEC_MODE);
    v_hwlaud_SpeechControl = static_cast<u16>(v_hwlaud_SpeechControl & ~0x8);
  }
  if ((control & 0x200) != 0) {
    v_hwlaud_SpeechControl = static_cast<u16>(v_hwlaud_SpeechControl | 0x200 | 0x10);
  } else {
    if (v_hwlaud_AudioMuteTxSemaphore > 0) v_hwlaud_SpeechControl = static_cast<u16>(v_hwlaud_SpeechControl & ~0x200);
  }
  hwlaud_Pend(AUD_SPEECH_CONTROL);
}

void volume(u16 level) {
  if (level >= HWLAUD_VOLUMES || level == v_hwlaud_CurrentVolume) return;
  const u16 old = v_hwlaud_CurrentVolume;
  v_hwlaud_CurrentVolume = level;
  set_volume_gain();
  if (hwlaud_Pending(AUD_COMPRESSION)) {
    const u8* before = a_hwlaud_AcComprLevel[old];
    if (a_hwlaud_AcComprLevel[level] != before) {
      compression_of_volume();
      v_hwlaud_AudioControl |= v_hwlaud_AudioControlWait & (1u << 25);
      hwlaud_Pend(AUD_UPDATE_WORD | AUD_AUDIO_CONTROL);
    }
  }
  if (hwlaud_Pending(AUD_VOICE_CLARITY) && a_hwlaud_VcParameters[level] != a_hwlaud_VcParameters[old]) {
    if (a_hwlaud_VcParameters[level] == nullptr) {
      v_hwlaud_AudioCustControl &= ~static_cast<u64>(kVoiceClarityBits);
    } else {
      voice_clarity_set(1);
      v_hwlaud_AudioCustUpdate |= kVoiceClarityBits;
    }
    hwlaud_Pend(AUD_AUDIO_CONTROL);
  }
}

// The equaliser, wide-band speech and voice clarity: a null block switches the feature off,
// else its parameters go into the image and over at once, the act bit after the transfer.
void feature(u16 function, const void* block) {
  const bool off = block == nullptr;
  switch (function) {
    case HWLAUD_VOICE_EQUALISER:
      if (off) {
        v_hwlaud_AudioControl &= ~(1u << 26);
      } else {
        copy_into(a_hwlaud_DspFeatParam, kEqualiserPosition, static_cast<const u8*>(block), 50);
        v_hwlaud_AudioUpdate |= 1u << 10;
        v_hwlaud_AudioControlWait |= 1u << 26;
      }
      break;
    case HWLAUD_WIDE_BAND:
      if (off) {
        v_hwlaud_AudioControl &= ~(1u << 24);
      } else {
        copy_into(a_hwlaud_DspFeatParam, kWideBandPosition, static_cast<const u8*>(block), 6);
        v_hwlaud_AudioUpdate |= 1u << 8;
        v_hwlaud_AudioControlWait |= 1u << 24;
      }
      break;
    default:  // voice clarity
      if (off) {
        hwlaud_Clear(AUD_VOICE_CLARITY);
        v_hwlaud_AudioCustControl &= ~static_cast<u64>(kVoiceClarityBits);
      } else {
        a_hwlaud_VcParameters = static_cast<const u8* const*>(block);
        hwlaud_Pend(AUD_VOICE_CLARITY);
        voice_clarity_set(0);
        v_hwlaud_AudioCustUpdate |= kVoiceClarityBits;
        v_hwlaud_AudioCustControlWait |= kVoiceClarityBits;
      }
      break;
  }
  hwlaud_Pend(AUD_AUDIO_CONTROL);
  if (off) return;
  if (function == HWLAUD_VOICE_CLARITY) {
    transfer_configuration(true, 0xEE05048A, 0xEE05058A);
  } else {
    transfer_configuration(false, 0xEE05048A, 0xEE05058A);
  }
}

void i2s_path(const t_hwlaud_DspI2sPath* p) {
  if (p == nullptr) return;
  v_hwlaud_I2sMpControlWait = p->v_AudioI2sMpFeatureAct & 0x3000u;
  if ((p->v_AudioI2sMpFeatureUpd & 2u) != 0) copy_into(a_hwlaud_DspFeatI2sMpParam, 0, p->p_I2sMp_AfLs, 74);
  if ((p->v_AudioI2sMpFeatureUpd & 1u) != 0) copy_into(a_hwlaud_DspFeatI2sMpParam, 74, p->p_I2sMp_AfMmi, 50);
  v_hwlaud_I2sMpGain = (p->v_I2sMp_RxGaout & 0xFFu) << 16 | (p->v_I2sMp_RxGa1 & 0xFFu);
  hwlaud_Pend(AUD_I2S_GAIN | AUD_PREPARED | AUD_DSP_TRANSFER);
  (void)transfer(a_hwlaud_DspFeatI2sMpParam, AUD_I2S_WORDS, kI2sAddress, hwlaud5_16EndConfigI2sMpTransfer, 0xEE050F8A, 0xEE050F8A);
}

void pcm_recovery(const t_hwlaud_WritePcmRecoveryActivation* w) {
  const u32 id = w->v_PcmRecoveryPluginId;
  if (id == 0 || id > 56) return;
  const u32 slot = 0x90A + 2 * (id - 1);
  // The plug-in's slot is written here: the hand-over of the audio control finds it as
  // handed over already.
  if (w->v_PcmRecoveryCtrl != 0) {
    v_hwlaud_AudioCustControl |= 1ull << (id - 1);
    v_hwlaud_CustWritten |= 1ull << (id - 1);
    hwl_DpramWrite(slot, 3);
  } else {
    v_hwlaud_AudioCustControl &= ~(1ull << (id - 1));
    v_hwlaud_CustWritten &= ~(1ull << (id - 1));
    hwl_DpramWrite(slot, 0);
  }
  hwlaud_Command(0x2000);
}

// ---- the custom features' control slots ----------------------------------------------------------
// One hand-over of the custom features: `on` wanted now, `was` handed over as on before,
// `reloaded` their parameters reloaded since.
struct CustomPass {
  u64 on;
  u64 was;
  u64 reloaded;
  bool any;
};

u32 slot_of(u32 b) { return 0x90A + 2 * b; }

void put_slot(CustomPass& p, u32 b, u16 value) {
  hwl_DpramWrite(slot_of(b), value);
  p.any = true;
}

// A feature that is on: a running one whose parameters were reloaded restarts ((old AND
// NOT 2) OR 5, or 3 from 0); one that was off is enabled (3).
void slot_on(CustomPass& p, u32 b) {
  const u64 bit = 1ull << b;
  if ((p.was & bit) != 0) {
    if ((p.reloaded & bit) == 0) return;
    const u16 old = hwl_DpramPeek(slot_of(b));
    put_slot(p, b, old == 0 ? 3 : static_cast<u16>((old & ~2u) | 5u));
    return;
  }
  put_slot(p, b, 3);
}

// A feature that is off: its slot 0 when it was on.
void slot_off(CustomPass& p, u32 b) {
  if ((p.was & 1ull << b) != 0) put_slot(p, b, 0);
}

// The other features: a reloaded running one restarts; one whose state changed, or that is
// listed to lose its reset bits, has bits 1 and 2 of its slot cleared; outside echo and
// noise suppression only while the update or enable mask shares a bit with that list, else
// the case is reported (non-fatal).
void slot_other(CustomPass& p, u32 b) {
  const u64 bit = 1ull << b;
  if ((p.on & bit) != 0 && (p.reloaded & bit) != 0) {
    slot_on(p, b);
    return;
  }
  if ((p.reloaded & bit) != 0 || (((p.on ^ p.was) | v_hwlaud_AudioCustEnableWithoutReset) & bit) == 0) return;
  const bool echo = (kDensBits & bit) != 0;
  if (!echo && ((v_hwlaud_AudioCustUpdate | v_hwlaud_AudioCustEnable) & v_hwlaud_AudioCustEnableWithoutReset) == 0) {
    hwl_Trace({0x2A02, static_cast<u16>(b)});
    hwl_Error(2, kErrCustomReset);
    return;
  }
  put_slot(p, b, static_cast<u16>(hwl_DpramPeek(slot_of(b)) & 0xFFF9u));
}

// The slots in their order: voice clarity (both features or neither), far-end noise
// suppression, echo and noise suppression (feature 11, then 2, when on), near-end noise
// suppression, then the others; true when a slot was written.
bool custom_slots() {
  CustomPass p{v_hwlaud_AudioCustControl, v_hwlaud_CustWritten, v_hwlaud_AudioCustUpdate, false};
  if ((p.on & kVoiceClarityBits) == kVoiceClarityBits) {
    slot_on(p, 1);
    slot_on(p, 12);
  } else if ((p.was & kVoiceClarityBits) != 0) {
    put_slot(p, 1, 0);
    put_slot(p, 12, 0);
  }
  if ((p.on & kFensBit) != 0) {
    slot_on(p, 18);
  } else {
    slot_off(p, 18);
  }
  for (u32 b : {11u, 2u}) {
    if ((p.on & 1ull << b) != 0) slot_on(p, b);
  }
  if ((p.on & kFnsBit) != 0) {
    slot_on(p, 10);
  } else {
    slot_off(p, 10);
  }
  for (u32 b = 0; b < kCustomSlots; ++b) {
    const u64 bit = 1ull << b;
    if ((bit & (kVoiceClarityBits | kFensBit | kFnsBit)) != 0) continue;
    if ((bit & kDensBits) != 0 && (p.on & bit) != 0) continue;
    slot_other(p, b);
  }
  v_hwlaud_CustWritten = p.on;
  v_hwlaud_AudioCustUpdate = 0;
  if (p.any) v_hwlaud_AudioCustEnableWithoutReset = 0;
  return p.any;
}

// Applies one request's function; false for an unknown code (fatal reported).
bool apply(t_kidIORB* b) {
  const void* p = b->pucDataStart;
  switch (b->usParam0) {
    case HWLAUD_BAI_SET_MODE: {
      const auto* w = static_cast<const t_hwlaud_WriteBaiSetMode*>(p);
      hwlaud6_0BaiSetMode(w->v_BaiMode, w->p_BaiSetMode);
      return true;
    }
    case HWLAUD_MICBIAS: hwlaud6_2Micbias(static_cast<const t_hwlaud_WriteMicbiasActivation*>(p)->v_MicbiasAct); return true;
    case HWLAUD_DSP_SET_MODE: dsp_set_mode(static_cast<const t_hwlaud_WriteDspSetMode*>(p)); return true;
    case HWLAUD_MUTE: mute(static_cast<const t_hwlaud_WriteAudioMute*>(p)->v_MuteCtrl); return true;
    case HWLAUD_VOLUME: volume(static_cast<const t_hwlaud_WriteAudioVolume*>(p)->v_Rxvol); return true;
    case HWLAUD_VOLUME_GAINS:
      std::memcpy(a_hwlaud_VolLevel, static_cast<const t_hwlaud_WriteAudioVolGain*>(p)->p_VolLevel, sizeof a_hwlaud_VolLevel);
      set_volume_gain();
      return true;
    case HWLAUD_VOICE_EQUALISER: feature(HWLAUD_VOICE_EQUALISER, static_cast<const t_hwlaud_WriteAuMmiUpdate*>(p)->p_AuMmi); return true;
    case HWLAUD_WIDE_BAND: feature(HWLAUD_WIDE_BAND, static_cast<const t_hwlaud_WriteWbsActivation*>(p)->p_Wbs); return true;
    case HWLAUD_VOICE_CLARITY: feature(HWLAUD_VOICE_CLARITY, static_cast<const t_hwlaud_WriteVcActivation*>(p)->p_Vc); return true;
    case HWLAUD_ANALOG_LOOP_MUTE:
      if (static_cast<const t_hwlaud_WriteAnalogLoopMute*>(p)->v_AnalogLoopMuteCtrl == 0) {
        hwlaud_Pend(AUD_ANALOG_LOOP_MUTED);
      } else {
        hwlaud_Clear(AUD_ANALOG_LOOP_MUTED);
      }
      return true;
    case HWLAUD_I2S_PATH: i2s_path(static_cast<const t_hwlaud_WriteDspSetI2sPath*>(p)->p_DspSetI2sPath); return true;
    case HWLAUD_I2S_VOLUME:
      v_hwlaud_I2sMpGain = (v_hwlaud_I2sMpGain & 0xFF00FFFFu) |
                           (static_cast<const t_hwlaud_WriteAudioI2sMpVolume*>(p)->v_I2sMpRxGaout & 0xFFu) << 16;
      hwlaud_Pend(AUD_I2S_GAIN);
      return true;
    case HWLAUD_PCM_RECOVERY: pcm_recovery(static_cast<const t_hwlaud_WritePcmRecoveryActivation*>(p)); return true;
    default:
      hwl_Trace({0x2A01, b->usParam0});
      hwl_Fatal((b->usParam0 & kDspRequest) != 0 ? kErrUnknownDsp : kErrUnknownBai);
      return false;
  }
}

// The first request when it may be served now (removed from the queue), else null.
t_kidIORB* take(bool path_started) {
  const u32 sr = mc_rtk_save_disable_all_int();
  t_kidIORB* b = p_hwlaud_FirstIorb;
  bool ok = false;
  if (b != nullptr) {
    const bool dsp = (b->usParam0 & kDspRequest) != 0;
    if (dsp) {
      ok = !hwlaud_Pending(AUD_DSP_TRANSFER);
    } else {
      ok = !hwlaud_Pending(AUD_DSP_TRANSFER) && !(path_started && hwlaud_Pending(AUD_BAI_TRANSFER | AUD_BAI_ANALOG));
    }
  }
  if (ok) {
    p_hwlaud_FirstIorb = b->ptIORBChain;
    if (p_hwlaud_FirstIorb == nullptr) p_hwlaud_LastIorb = nullptr;
    b->ptIORBChain = nullptr;
  }
  mc_rtk_restore_all_int(sr);
  return ok ? b : nullptr;
}

}  // namespace

void hwlaud_EndPendingCommand() {
  if (p_hwlgpm_EndPioCommandFunction == nullptr) return;
  hwl_DpramWrite(0x04, static_cast<u16>(hwl_DpramPeek(0x04) & ~1u));
  const t_EndPioCommandFunction f = p_hwlgpm_EndPioCommandFunction;
  p_hwlgpm_EndPioCommandFunction = nullptr;
  f();
}

void hwlaud_Pend(u32 bits) {
  const u32 sr = mc_rtk_save_disable_all_int();
  v_hwlaud_ParamControl |= bits;
  mc_rtk_restore_all_int(sr);
}

void hwlaud_Clear(u32 bits) {
  const u32 sr = mc_rtk_save_disable_all_int();
  v_hwlaud_ParamControl &= ~bits;
  mc_rtk_restore_all_int(sr);
}

void hwlaud_Command(u16 command) {
  hw_write32(hwl_FruSc(3), command);
  hwl_Trace({0x16C3, command, hwl_Qbc()});
}

void hwlaud4_2TreatNextIorb() {
  const bool region = !in_interrupt();
  if (region) RtkEnterRegion();
  for (;;) {
    const bool started = v_hwlaud_AudioSemaphore != 0;
    t_kidIORB* b = take(started);
    if (b == nullptr) break;
    const bool dsp = (b->usParam0 & kDspRequest) != 0;
    if (!apply(b)) break;
    if (b->pfnWhenDone != nullptr) b->pfnWhenDone(b);
    if (started || !dsp || hwlaud_Pending(AUD_DSP_TRANSFER)) break;
  }
  if (region) RtkLeaveRegion();
}

u32 hwlaud1_0Init(u32 device, u32 channel, const t_hwlaud_InitData* data) {
  (void)device;
  (void)channel;
  if (v_hwlaud_AudioSemaphore != 0) {
    hwl_Fatal(kErrInitStarted);
    return 0;
  }
  const u16 w = data->v_Iom2Config;
  v_hwlaud_Iom2Config = w;
  hwlaud6_InitSlots(w, (w >> 2) & 7u);
  hwl_DpramWrite(0xBE, static_cast<u16>(w & 0xE01F));
  v_hwlaud_DspAudioParam = static_cast<u16>(w & 0xE01F);
  if (data->p_VolLevel != nullptr) std::memcpy(a_hwlaud_VolLevel, data->p_VolLevel, sizeof a_hwlaud_VolLevel);
  std::memset(a_hwlaud_DspFeatParam, 0, 2 * AUD_FEATURE_WORDS);
  std::memset(a_hwlaud_DspCustFeatParam, 0, 2 * AUD_CUSTOM_WORDS);
  custom_layout();
  v_hwlaud_AudioSync = 2;
  v_hwlaud_AudioControl = 0;
  v_hwlaud_AudioGain = 0;
  v_hwlaud_SpeechControl = 0;
  v_hwlaud_I2sMpControl = 0;
  v_hwlaud_AudioCustControl = v_hwlaud_AudioCustUpdate = v_hwlaud_AudioCustEnable = 0;
  // The DSP's audio events: end of audio frame, speech encoder and decoder, note done.
  hwl_DpramWrite(0x04, static_cast<u16>(hwl_DpramPeek(0x04) | 0x0470));
  return 0;
}

u32 hwlaud2_0Write(u32 device, u32 channel, t_kidIORB* chain) {
  (void)device;
  (void)channel;
  if (chain == nullptr) return 0;
  const u32 sr = mc_rtk_save_disable_all_int();
  if (p_hwlaud_LastIorb == nullptr) {
    p_hwlaud_FirstIorb = chain;
  } else {
    p_hwlaud_LastIorb->ptIORBChain = chain;
  }
  t_kidIORB* last = chain;
  while (last->ptIORBChain != nullptr) last = last->ptIORBChain;
  p_hwlaud_LastIorb = last;
  mc_rtk_restore_all_int(sr);
  hwlaud4_2TreatNextIorb();
  return 0;
}

void hwlaud5_8EndConfigTransfer() {
  hwlaud_Clear(AUD_DSP_TRANSFER);
  v_hwlaud_AudioControl |= v_hwlaud_AudioControlWait;
  v_hwlaud_AudioControlWait = 0;
  v_hwlaud_AudioCustControl |= v_hwlaud_AudioCustControlWait;
  v_hwlaud_AudioCustControlWait = 0;
  v_hwlaud_DspAudioParam = static_cast<u16>((v_hwlaud_DspAudioParam & ~0x80u) | v_hwlaud_DspAudioParamWait);
  hwlaud_Pend(AUD_TRANSFER_ENDED | AUD_AUDIO_CONTROL | AUD_UPDATE_WORD);
  if (hwlaud_Pending(AUD_START_TASKS)) {
    hwlaud_Clear(AUD_START_TASKS);
    hwlaud7_1StartDspTasks(v_hwlaud_AudioSync);
  }
  hwlaud4_2TreatNextIorb();
}

void hwlaud5_16EndConfigI2sMpTransfer() {
  hwlaud_Clear(AUD_DSP_TRANSFER);
  v_hwlaud_I2sMpControl = v_hwlaud_I2sMpControlWait;
  hwlaud_Pend(AUD_I2S_CONTROL | AUD_I2S_CONTROL_B);
  if (hwlaud_Pending(AUD_START_TASKS)) {
    hwlaud_Clear(AUD_START_TASKS);
    hwlaud7_1StartDspTasks(v_hwlaud_AudioSync);
  }
  hwlaud4_2TreatNextIorb();
}

void hwlaud5_20CallWhenDone() {
  for (t_hwlaud_WhenDone& f : a_hwlaud_WhenDone) {
    const t_hwlaud_WhenDone g = f;
    f = nullptr;
    if (g != nullptr) g();
  }
}

void hwlaud5_10UpdateDspConfig() {
  const u32 sr = mc_rtk_save_disable_all_int();
  bool control_or_gain = false;
  if (hwlaud_Pending(AUD_CODEC_MODE)) {
    hwl_DpramWrite(0x5E, v_hwlaud_SpeechCodecMode);
    hwlaud_Command(0x20);
    if ((v_hwlaud_AudioControl & 1u << 21) != 0) {
      v_hwlaud_AudioUpdate |= 0x20;
      v_hwlaud_ParamControl |= AUD_UPDATE_WORD;
    }
    v_hwlaud_ParamControl = (v_hwlaud_ParamControl | AUD_WRITTEN) & ~AUD_CODEC_MODE;
  }
  if (hwlaud_Pending(AUD_AUDIO_CONTROL)) {
    hwl_DpramWrite32(0xC8, v_hwlaud_AudioControl);
    if (custom_slots()) hwlaud_Command(0x2000);
    v_hwlaud_ParamControl = (v_hwlaud_ParamControl | AUD_WRITTEN) & ~AUD_AUDIO_CONTROL;
    control_or_gain = true;
  }
  if (hwlaud_Pending(AUD_SPEECH_CONTROL)) {
    hwl_DpramWrite(0x5C, v_hwlaud_SpeechControl);
    hwlaud_Command(0x2);
    v_hwlaud_ParamControl = (v_hwlaud_ParamControl | AUD_WRITTEN) & ~AUD_SPEECH_CONTROL;
  }
  if (hwlaud_Pending(AUD_GAIN)) {
    u32 gain = v_hwlaud_AudioGain;
    if (!(v_hwlaud_AudioMuteRxSemaphore >= 1 && v_hwlaud_AudioMuteTxSemaphore >= 1)) gain &= 0xC0FFFFFFu;
    hwl_DpramWrite32(0xCC, gain);
    hwl_DpramWrite(0x876, static_cast<u16>(v_hwlaud_AudioMpGain == 0 ? 1 : v_hwlaud_AudioMpGain));
    v_hwlaud_ParamControl = (v_hwlaud_ParamControl | AUD_WRITTEN) & ~AUD_GAIN;
    control_or_gain = true;
  }
  if (control_or_gain) hwlaud_Command(0x200);
  if (hwlaud_Pending(AUD_UPDATE_WORD)) {
    hwl_DpramWrite(0xD0, static_cast<u16>(v_hwlaud_AudioUpdate));
    hwl_DpramWrite(0xD2, 0);
    v_hwlaud_AudioUpdate = 0;
    hwlaud_Command(0x400);
    v_hwlaud_ParamControl = (v_hwlaud_ParamControl | AUD_WRITTEN) & ~AUD_UPDATE_WORD;
  }
  if (hwlaud_Pending(AUD_I2S_CONTROL)) {
    v_hwlaud_I2sMpControl |= 0x8000;
    hwl_DpramWrite(0x88C, static_cast<u16>(hwl_DpramPeek(0x88C) | v_hwlaud_I2sMpControl));
    hwlaud_Command(0x8000);
    hwlaud_Command(0x200);
    v_hwlaud_ParamControl = (v_hwlaud_ParamControl | AUD_WRITTEN) & ~AUD_I2S_CONTROL;
  }
  v_hwlaud_ParamControl &= ~(AUD_I2S_GAIN | AUD_I2S_CONTROL_B);
  if (hwlaud_Pending(AUD_TRANSFER_ENDED)) {
    hwl_DpramWrite(0xBE, v_hwlaud_DspAudioParam);
    hwlaud_Command(0x100);
    hwlaud_Command(0x400);
    hwlaud_Command(0x8);
    v_hwlaud_ParamControl = (v_hwlaud_ParamControl | AUD_WRITTEN) & ~AUD_TRANSFER_ENDED;
  }
  mc_rtk_restore_all_int(sr);
}

void hwlaud5_9EndAudioRxTxPath() {
  if (hwlaud_Pending(AUD_BAI_ANALOG) && !hwlaud_Pending(AUD_BAI_TRANSFER)) {
    if (v_hwlaud_BaiAnalogConfigDelay != 0) --v_hwlaud_BaiAnalogConfigDelay;
    if (v_hwlaud_BaiAnalogConfigDelay == 0) {
      hwlaud_Clear(AUD_BAI_ANALOG);
      hwlaud_Pend(AUD_BAI_TRANSFER);
      hwlaud6_4SendAnalogConfig();
      hwlaud7_18StopBaiAudioPath();
    }
  }
  if (hwlaud_Pending(AUD_BAI_GAIN)) {
    if (v_hwlaud_BaiGainConfigDelay != 0) --v_hwlaud_BaiGainConfigDelay;
    if (v_hwlaud_BaiGainConfigDelay == 0 && !hwlaud_Pending(AUD_BAI_TRANSFER)) {
      bool settled = true;
      if (v_hwlaud_BaiMode == 0 || v_hwlaud_BaiMode == 3) settled = (hwl_DpramPeek(0xB2) & 3u) != 0;
      if (v_hwlaud_BaiMode == 1 || v_hwlaud_BaiMode == 6) settled = (v_hwlaud_SpeechControl & 0x10) != 0;
      if (settled) {
        hwlaud_Clear(AUD_BAI_GAIN);
        hwlaud_Pend(AUD_BAI_TRANSFER);
        hwlaud6_5SendGainConfig();
      }
    }
  }
  // The DSP has taken every word once none of its speech, control and update flags is left.
  if ((hw_read32(hwl_FruSc(3)) & 0x0602u) == 0) hwlaud_Clear(AUD_WRITTEN);
  if (!hwlaud_Pending(AUD_WRITTEN)) {
    hwlaud5_20CallWhenDone();
    hwlaud5_10UpdateDspConfig();
  }
  if (v_hwlaud_HandoverCounter != 0 && --v_hwlaud_HandoverCounter == 0) hwlaud_Command(0x1000);
  hwlaud4_2TreatNextIorb();
}

void hwlaud_InitData() {
  hwlaud3_InitData();
  hwlaud6_InitData();
  a_hwlaud_DspFeatParam = static_cast<u16*>(arena_alloc(ARENA_EXT_RAM, 2 * AUD_FEATURE_WORDS, 8));
  a_hwlaud_DspCustFeatParam = static_cast<u16*>(arena_alloc(ARENA_EXT_RAM, 2 * AUD_CUSTOM_WORDS, 8));
  a_hwlaud_DspFeatI2sMpParam = static_cast<u16*>(arena_alloc(ARENA_EXT_RAM, 2 * AUD_I2S_WORDS, 8));
  std::memset(a_hwlaud_DspFeatParam, 0, 2 * AUD_FEATURE_WORDS);
  std::memset(a_hwlaud_DspCustFeatParam, 0, 2 * AUD_CUSTOM_WORDS);
  std::memset(a_hwlaud_DspFeatI2sMpParam, 0, 2 * AUD_I2S_WORDS);
  std::memset(a_hwlaud_VolLevel, 0, sizeof a_hwlaud_VolLevel);
  p_hwlaud_FirstIorb = p_hwlaud_LastIorb = nullptr;
  v_hwlaud_ParamControl = 0;
  v_hwlaud_AudioGain = 0x00010101;
  v_hwlaud_AudioMpGain = 0;
  v_hwlaud_AudioUpdate = 0;
  v_hwlaud_AudioCustControl = v_hwlaud_AudioCustControlWait = v_hwlaud_AudioCustUpdate = v_hwlaud_AudioCustEnable = 0;
  v_hwlaud_AudioControlWait = 0;
  v_hwlaud_DspAudioParam = v_hwlaud_DspAudioParamWait = 0;
  v_hwlaud_CurrentVolume = 0;
  v_hwlaud_Iom2Config = 0;
  std::memset(a_hwlaud_WhenDone, 0, sizeof a_hwlaud_WhenDone);
  v_hwlaud_NewWhenDoneIndex = 0;
  v_hwlaud_I2sMpControl = v_hwlaud_I2sMpControlWait = v_hwlaud_I2sMpGain = 0;
  a_hwlaud_AcComprLevel = nullptr;
  a_hwlaud_VcParameters = nullptr;
  v_hwlaud_CustWritten = 0;
  v_hwlaud_AudioCustEnableWithoutReset = 0;
  custom_layout();
}
