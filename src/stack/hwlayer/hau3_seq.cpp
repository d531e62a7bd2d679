// The audio handler's sequencer: a scenario is a constant, zero-terminated list of steps;
// each step builds one request block for the audio device (or acts on a neighbour) and
// either completes at once (59) or starts an operation whose end comes back to HAU as
// HAU_HWL_COMPLETE_IND (0). The organ selection turns (path, organ) into the organ type and
// the records of the audio parameters the steps read.
//
// Sequencer states (v_FsmState): 0 idle; 1 the last step started, its completion ends the
// request; 2 further steps wait for the completions of the started ones.
#include <cstring>

#include "audio/gaudio.h"
#include "audio/gaudio_session.h"
#include "hau_state.h"
#include "hwl_internal.h"
#include "hwlayer/hwlaud.h"
#include "hwlayer/hwlvf.h"
#include "hwlayer/mel.h"
#include "init/defense.h"
#include "platform/bus.h"
#include "pmu/dpc.h"
#include "trace/trace.h"

t_hau_HwlSeqData s_hau_HwlSeqData;

namespace {

constexpr u32 kErrScenario = 0x4A030001;
constexpr u32 kErrStepResult = 0x4A030105;
constexpr u32 kErrOrganType = 0x4A030400;
constexpr u32 kErrTxBaiMode = 0x4A030401;
constexpr u32 kErrIorb = 0x4A030705;
constexpr u32 kErrSeqState = 0x4A030801;
constexpr u32 kErrComprLevel = 0x4A030C00;
constexpr u32 kStarted = 0;
constexpr u32 kDone = 59;
constexpr u32 kRefused = 93;
constexpr u32 kSconSysCon0 = HWL_SCON + 0x04;
constexpr u32 kPowerUpTicks = 2;

// ---- the read-only parameters --------------------------------------------------------------
struct t_hau_RoAudioParams {
  u8 s_Iom2Config[8];  // slot usage, BAI and user frequencies, swaps, push-pull, clock
  u8 s_BurstReduc[3][6];
  u8 s_Compression[2][47][180];
  u8 v_AfeVg, v_AfeDitherOffSel, v_AfeChop;
};
// Compression curve c: a look-ahead level and a time constant, then a gain table falling
// by one step per entry from the curve's number.
constexpr t_hau_RoAudioParams make_ro() {
  t_hau_RoAudioParams p{};
  p.s_Iom2Config[0] = 1;  // slot usage 1
  p.s_Iom2Config[1] = 1;  // BAI at 8 kHz
  for (u32 k = 0; k < 3; ++k) {
    p.s_BurstReduc[k][0] = static_cast<u8>(10 * (k + 1));
    p.s_BurstReduc[k][2] = static_cast<u8>(20 * (k + 1));
    p.s_BurstReduc[k][4] = static_cast<u8>(5 * (k + 1));
  }
  for (u32 f = 0; f < 2; ++f) {
    for (u32 c = 0; c < 47; ++c) {
      p.s_Compression[f][c][0] = static_cast<u8>(c + 1);
      p.s_Compression[f][c][2] = static_cast<u8>(f + 1);
      for (u32 i = 10; i < 180; i += 2) p.s_Compression[f][c][i] = static_cast<u8>((c + 200 - i / 2) & 0xFF);
    }
  }
  p.v_AfeVg = 1;
  p.v_AfeDitherOffSel = 0;
  p.v_AfeChop = 1;
  return p;
}
constexpr t_hau_RoAudioParams s_hau_RoAudioParams = make_ro();

// ---- the organ conversion table ---------------------------------------------------------------
// Rows: the paths HAU_DSP_IOM2, HAU_SC_IIS, HAU_BAI_IO and HAU_DSP_IIS; the external paths
// have no organ.
constexpr t_hau_OrganInfo a_hau_OrganConversionTbl[4][14] = {
    {{1, 0}, {1, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 5}, {1, 6}, {1, 7}, {1, 8}, {1, 9}, {1, 10}, {3, 0}, {1, 11}, {12, 0}},
    {{2, 5}, {2, 5}, {2, 1}, {2, 0}, {2, 5}, {2, 5}, {2, 5}, {2, 5}, {2, 2}, {0, 0}, {2, 4}, {9, 0}, {0, 0}, {0, 0}},
    {{7, 0}, {7, 2}, {7, 1}, {7, 3}, {7, 2}, {7, 2}, {7, 2}, {7, 2}, {7, 4}, {0, 0}, {7, 4}, {8, 0}, {0, 0}, {0, 0}},
    {{10, 5}, {10, 2}, {10, 1}, {10, 0}, {10, 5}, {10, 5}, {10, 2}, {10, 2}, {10, 2}, {10, 3}, {10, 4}, {10, 5}, {0, 0}, {0, 0}},
};

// ---- blocks and completion ------------------------------------------------------------------------
t_kidIORB s_Iorb;
t_kidIORB s_Iorb2;
t_hwlaud_DspModeNormal s_hau_DspSetMode;  // the block last written
bool v_hau_DspSetModeWritten = false;
t_hwlaud_WriteBaiSetMode s_hau_baiSetModeHead;
t_hwlaud_BaiSetMode s_hau_baiSetMode;  // the BAI words last written
bool v_hau_BaiWritten = false;
const u8* a_hau_ComprTable[HWLAUD_VOLUMES];
const u8* a_hau_VcTable[HWLAUD_VOLUMES];
u16 a_hau_VolumeGains[HWLAUD_VOLUMES];
bool v_hau_OrganChanged = false;

void send_complete() {
  ++s_hau_HwlSeqData.v_WhenDoneCnt;
  auto* m = static_cast<t_MsgHeader*>(RtkGetMemory(sizeof(t_MsgHeader)));
  m->v_Length = sizeof(t_MsgHeader);
  if (Rtk05_2SendMsgToProcess(HAU_PROCESS, HAU_PROCESS, HAU_HWL_COMPLETE_IND, m) != RTK_OK) RtkReleaseMemory(m);
}

t_kidError iorb_done(t_kidIORB* iorb) {
  if (iorb->tErrorStatus != 0) din3_0GeneralDefense(DIN_FATAL, kErrIorb, iorb->tErrorStatus, iorb->usParam0);
  if (iorb->pucDataStart != nullptr) RtkReleaseMemory(iorb->pucDataStart);
  iorb->pucDataStart = nullptr;
  send_complete();
  return 0;
}

void plain_done(void*) { send_complete(); }

// Hands a pool block to the audio device on `iorb`; a waited one counts one more expected
// completion, the other is released when the device is done with it.
u32 submit(u16 function, void* pool_block, t_kidIORB* iorb = &s_Iorb, bool waited = true) {
  *iorb = t_kidIORB{};
  iorb->pucDataStart = static_cast<u8*>(pool_block);
  iorb->usParam0 = function;
  iorb->ucMode = 2;
  iorb->ucDmaCfgIdx = KID_NONE;
  iorb->ucDmaChannelID = KID_NONE;
  if (waited) {
    iorb->pfnWhenDone = iorb_done;
    ++s_hau_HwlSeqData.v_NbExpectedWhenDone;
  } else {
    iorb->pfnWhenDone = [](t_kidIORB* b) -> t_kidError {
      if (b->pucDataStart != nullptr) RtkReleaseMemory(b->pucDataStart);
      b->pucDataStart = nullptr;
      return 0;
    };
  }
  tra1_3trace(HAU_PROCESS, "device function 0x%04X", function);
  (void)hwlaud2_0Write(0, 0, iorb);
  return waited ? kStarted : kDone;
}

// A copy of a block without pointers into itself, handed over.
u32 write(u16 function, const void* block, u32 bytes, t_kidIORB* iorb = &s_Iorb, bool waited = true) {
  void* copy = RtkGetMemory(bytes);
  std::memcpy(copy, block, bytes);
  return submit(function, copy, iorb, waited);
}

const u8* record_of(u32 family, u32 bytes, u32 index) { return p_hau_RwAudioParams + family + index * bytes; }

// ---- organ selection -------------------------------------------------------------------------------
typedef u32 (*t_hau_Step)(t_hau_Request& r);
u32 SwitchBaiPower(t_hau_Request& r);
u32 RxMute(t_hau_Request& r);
u32 IisMuxConfig(t_hau_Request& r);
u32 DspSetI2sPath(t_hau_Request& r);
u32 BaiSetMode(t_hau_Request& r);
u32 RxVolTabUpd(t_hau_Request& r);
u32 DspSetMode(t_hau_Request& r);
u32 TxRxPcmLoop(t_hau_Request& r);
u32 SetVolume(t_hau_Request& r);
u32 PcmDataPath(t_hau_Request& r);
u32 AudioMute(t_hau_Request& r);
u32 SetWbs(t_hau_Request& r);
u32 SetAuMmi(t_hau_Request& r);
u32 SetVc(t_hau_Request& r);
u32 Tty(t_hau_Request& r);

constexpr t_hau_Step HwlSeqScenDspBaiCfg[] = {SwitchBaiPower, RxMute,      IisMuxConfig, DspSetI2sPath,
                                              BaiSetMode,     RxVolTabUpd, DspSetMode,   TxRxPcmLoop,
                                              SetVolume,      PcmDataPath, AudioMute,    nullptr};
constexpr t_hau_Step HwlSeqScenBaiCfg[] = {SwitchBaiPower, IisMuxConfig, TxRxPcmLoop, BaiSetMode, SetVolume, nullptr};
constexpr t_hau_Step HwlSeqScenDspCfg[] = {RxMute,      IisMuxConfig, DspSetI2sPath, RxVolTabUpd, DspSetMode,
                                           TxRxPcmLoop, SetVolume,    PcmDataPath,   AudioMute,   nullptr};
constexpr t_hau_Step HwlSeqScenTtyAct[] = {SwitchBaiPower, RxMute,    IisMuxConfig, BaiSetMode,  RxVolTabUpd, DspSetMode,
                                           AudioMute,      SetVolume, PcmDataPath,  TxRxPcmLoop, Tty,         nullptr};
constexpr t_hau_Step HwlSeqScenMute[] = {AudioMute, nullptr};
constexpr t_hau_Step HwlSeqScenVolume[] = {SetVolume, nullptr};
constexpr t_hau_Step HwlSeqScenWbs[] = {SetWbs, nullptr};
constexpr t_hau_Step HwlSeqScenAuMmi[] = {SetAuMmi, nullptr};
constexpr t_hau_Step HwlSeqScenVc[] = {SetVc, nullptr};
constexpr t_hau_Step HwlSeqScenI2sEq[] = {DspSetI2sPath, nullptr};

// The voice organ's DSP records into the request.
void take_voice_dsp(t_hau_Request& r, const u8* rec, u32 gain, u32 tx, u32 rx, u32 volume) {
  r.s_DspConfig.p_DspRxControl = rec + rx;
  r.s_DspConfig.p_DspTxControl = rec + tx;
  r.s_DspConfig.p_DspGain = rec + gain;
  r.s_DspConfig.p_DspCommon = p_hau_RwAudioParams + hau_layout::kCommon;
  r.p_Iom2VolumeTable = rec + volume;
}

void take_voice_bai(t_hau_Request& r, const u8* rec) {
  r.s_BaiConfig.v_BaiMode = 1;
  r.s_BaiConfig.p_BaiRxConfig = rec + hau_layout::vBaiRx;
  r.s_BaiConfig.p_BaiTxConfig = rec + hau_layout::vBaiTx;
  r.s_BaiConfig.v_MicBias = rec[hau_layout::vMicBias];
}

enum ListKind : u8 { LIST_DSP_BAI = 0, LIST_DSP = 1, LIST_BAI = 2 };

// Fills the request from the organs; answers the list to run (v_Error 2: none).
const t_hau_Step* select_organ(t_hau_Request& r, u8& kind) {
  using namespace hau_layout;
  r.s_BaiConfig.v_BaiMode = 5;
  r.v_PcmLoopStatus = 0;
  kind = LIST_DSP_BAI;
  u8 rx_type = INVALID_ORGAN_TYPE;
  if (r.v_AudioRxPath < HAU_NB_AUDIOPATH) {
    const t_hau_OrganInfo e = hau3_OrganInfo(r.v_AudioRxPath, r.v_OrganRx);
    if (e.v_OrganType == INVALID_ORGAN_TYPE) {
      r.v_Error = INCOHERENT_ORDER;
      return nullptr;
    }
    rx_type = e.v_OrganType;
    r.v_RxOrganType = e.v_OrganType;
    switch (e.v_OrganType) {
      case DSP_IOM2_BAI_RX_TX: {
        const u8* rec = record_of(kVoice, kVoiceBytes, e.v_OrganIndex);
        r.s_DspConfig.v_DspMode = 0;
        take_voice_dsp(r, rec, vGain, vTxCtl, vRxCtl, vVolume);
        take_voice_bai(r, rec);
        break;
      }
      case DSP_IOM2_USER_RX_TX: {
        const u8* rec = p_hau_RwAudioParams + kBluetooth;
        r.s_DspConfig.v_DspMode = 1;
        take_voice_dsp(r, rec, bGain, bTxCtl, bRxCtl, bVolume);
        if (r.v_AudioRxPath == HAU_DSP_IIS && s_hau_State.v_DspI2sPathType == 0) {
          r.v_DspI2sPath = 1;
          r.v_RxMute = 1;
        } else {
          r.v_DspI2sPath = s_hau_State.v_DspI2sPathType;
        }
        if (s_hau_State.v_BaiMode == 5) kind = LIST_DSP;
        break;
      }
      case ANALOG_LOOP_BAI_RX_TX: {
        const u8* rec = record_of(kLoop, kLoopBytes, e.v_OrganIndex);
        r.s_BaiConfig.v_BaiMode = 2;
        r.s_BaiConfig.p_BaiRxConfig = rec + lBaiRx;
        r.s_BaiConfig.p_BaiTxConfig = rec + lBaiTx;
        r.s_BaiConfig.v_MicBias = rec[lMicBias];
        r.p_BaiVolumeTable = rec + lVolume;
        kind = LIST_BAI;
        break;
      }
      case DSP_IOM2_BAI_USER_RX_TX: {
        const u8* rec = p_hau_RwAudioParams + kBaiUser;
        r.s_DspConfig.v_DspMode = 3;
        r.v_PcmLoopStatus = 1;
        take_voice_dsp(r, rec, vGain, vTxCtl, vRxCtl, vVolume);
        take_voice_bai(r, rec);
        break;
      }
      case SC_IIS_BAI_IOM2_DSP_USER: {
        const u8* rec = p_hau_RwAudioParams + kIisIom2;
        r.v_PcmLoopStatus = 1;
        r.s_DspConfig.v_DspMode = 3;
        take_voice_dsp(r, rec, vGain, vTxCtl, vRxCtl, vVolume);
        r.p_IisVolumeTable = rec + vIisVolume;
        take_voice_bai(r, rec);
        r.s_BaiConfig.v_BaiMode = 3;
        break;
      }
      case DSP_IIS_BAI_RX: {
        u8 index = e.v_OrganIndex;
        if (index == 0 && (DeviceState & DS_RINGTONE_LOUD_PLAY) != 0 && r.v_RequestType == MOBI_HAU_OPEN_REQ) {
          tra1_3trace(HAU_PROCESS, "loud ring tone: the ringer's stereo organ");
          index = 5;
        }
        const u8* iis = record_of(kDspIis, kDspIisBytes, index);
        r.s_DspConfig.v_DspMode = 0;
        r.p_IisVolumeTable = iis + iVolume;
        const bool tty_wanted = r.s_TtyConfig.v_TtyState == 1;
        if (s_hau_State.v_DspI2sPathType == 0) {
          const bool voice = tty_wanted || r.v_OrganRx == BLUETOOTH;
          r.v_DspI2sPath = voice ? 1 : 0;
          r.v_RxMute = voice ? 1 : 0;
        } else if ((!tty_wanted && s_hau_State.v_TtyState == 1) || r.v_OrganRx != BLUETOOTH) {
          r.v_DspI2sPath = 0;
          r.v_RxMute = 1;
        } else {
          r.v_DspI2sPath = 1;
          r.v_RxMute = 0;
        }
        const t_hau_OrganInfo v = hau3_OrganInfo(HAU_DSP_IOM2, r.v_OrganRx);
        const u8* voice_rec = v.v_OrganType == DSP_IOM2_BAI_RX_TX ? record_of(kVoice, kVoiceBytes, v.v_OrganIndex)
                                                                 : record_of(kVoice, kVoiceBytes, 0);
        r.p_Iom2VolumeTable = voice_rec + vVolume;
        if (r.v_DspI2sPath == 1) {
          take_voice_dsp(r, voice_rec, vGain, vTxCtl, vRxCtl, vVolume);
          take_voice_bai(r, voice_rec);
        } else {
          r.s_BaiConfig.v_BaiMode = 0;
          r.s_BaiConfig.p_BaiRxConfig = iis + iBaiRx;
          r.s_BaiConfig.v_MicBias = 1;
        }
        break;
      }
      default: din3_0GeneralDefense(DIN_FATAL, kErrOrganType, e.v_OrganType, r.v_AudioRxPath); return nullptr;
    }
  }
  if (r.v_PcmLoopStatus == 0 && r.v_AudioTxPath < HAU_NB_AUDIOPATH) {
    const t_hau_OrganInfo e = hau3_OrganInfo(r.v_AudioTxPath, r.v_OrganTx);
    if (e.v_OrganType == INVALID_ORGAN_TYPE) {
      r.v_Error = INCOHERENT_ORDER;
      return nullptr;
    }
    const u32 rx_mode = r.s_BaiConfig.v_BaiMode;
    const bool recording = gaudio4_10IsRecordingStatus() != 0;
    u32 mode = 0;
    if (rx_mode == 1 || rx_mode == 5) {
      mode = (e.v_OrganType != ANALOG_DSP_IOM2_BAI_TX && recording && hau1_84ActiveSessionType() == HAU_PCM_RECORD &&
              (DeviceState & DS_FM_RADIO_ON) != 0)
                 ? 6
                 : 1;
    } else if (rx_mode == 0) {
      mode = 3;
    } else if (rx_mode == 2) {
      mode = (e.v_OrganType != ANALOG_DSP_IOM2_BAI_TX && recording) ? 1 : 6;
    } else {
      din3_0GeneralDefense(DIN_FATAL, kErrTxBaiMode, rx_mode, 0);
      return nullptr;
    }
    switch (e.v_OrganType) {
      case DSP_IOM2_BAI_RX_TX: {
        const u8* rec = record_of(kVoice, kVoiceBytes, e.v_OrganIndex);
        r.s_DspConfig.v_DspMode = 0;
        r.s_DspConfig.p_DspTxControl = rec + vTxCtl;
        r.s_DspConfig.p_DspGain = rec + vGain;
        r.s_BaiConfig.v_BaiMode = mode;
        r.s_BaiConfig.p_BaiTxConfig = rec + vBaiTx;
        r.s_BaiConfig.v_MicBias = rec[vMicBias];
        kind = LIST_DSP_BAI;
        break;
      }
      case DSP_IOM2_USER_RX_TX: {
        const u8* rec = p_hau_RwAudioParams + kBluetooth;
        r.s_DspConfig.v_DspMode = 1;
        r.s_DspConfig.p_DspTxControl = rec + bTxCtl;
        r.s_DspConfig.p_DspGain = rec + bGain;
        r.p_Iom2VolumeTable = rec + bVolume;
        if (s_hau_State.v_BaiMode == 5 && rx_type != DSP_IOM2_BAI_RX_TX) {
          kind = LIST_DSP;
        } else {
          r.s_BaiConfig.v_BaiMode = 5;
          kind = LIST_DSP_BAI;
        }
        break;
      }
      case ANALOG_DSP_IOM2_BAI_TX: {
        const u8* rec = p_hau_RwAudioParams + kAnalogIn;
        r.s_DspConfig.v_DspMode = 0;
        r.s_DspConfig.p_DspTxControl = rec + aTxCtl;
        r.s_DspConfig.p_DspGain = rec + aGain;
        r.s_BaiConfig.v_BaiMode = mode;
        r.s_BaiConfig.p_BaiTxConfig = rec + aBaiTx;
        r.s_BaiConfig.v_MicBias = rec[aMicBias];
        kind = LIST_DSP_BAI;
        break;
      }
      default: din3_0GeneralDefense(DIN_FATAL, kErrOrganType, e.v_OrganType, r.v_AudioTxPath); return nullptr;
    }
    if (r.v_AudioRxPath > HAU_UNUSED_AUDIOPATH - 1) {
      r.s_BaiConfig.p_BaiRxConfig = record_of(kVoice, kVoiceBytes, 0) + vBaiRx;
    }
  }
  if (hau3_OrganInfo(HAU_DSP_IIS, r.v_OrganRx).v_OrganType == DSP_IIS_BAI_RX) {
    u8 index = hau3_OrganInfo(HAU_DSP_IIS, r.v_OrganRx).v_OrganIndex;
    if (index == 0 && (DeviceState & DS_RINGTONE_LOUD_PLAY) != 0 && r.v_RequestType == MOBI_HAU_OPEN_REQ) index = 5;
    r.p_IisVolumeTable = record_of(kDspIis, kDspIisBytes, index) + iVolume;
  }
  switch (kind) {
    case LIST_DSP: return HwlSeqScenDspCfg;
    case LIST_BAI: return HwlSeqScenBaiCfg;
    default: return HwlSeqScenDspBaiCfg;
  }
}

// TTY: voice organ 11's records, the TTY parameters.
const t_hau_Step* select_tty(t_hau_Request& r) {
  using namespace hau_layout;
  if (hau1_81SearchSessionType(HAU_PCM_PLAYBACK) != 0) {
    r.v_DspI2sPath = 1;
    r.v_RxMute = 1;
  } else {
    r.v_DspI2sPath = s_hau_State.v_DspI2sPathType;
    r.v_RxMute = 0;
  }
  const u8* rec = record_of(kVoice, kVoiceBytes, 11);
  r.v_PcmLoopStatus = 0;
  r.v_RxOrganType = DSP_IOM2_BAI_RX_TX;
  r.s_DspConfig.v_DspMode = 0;
  take_voice_dsp(r, rec, vGain, vTxCtl, vRxCtl, vVolume);
  take_voice_bai(r, rec);
  r.s_TtyConfig.p_TtyConfig = p_hau_RwAudioParams + kTty;
  return HwlSeqScenTtyAct;
}

// ---- the steps ------------------------------------------------------------------------------------
u32 SwitchBaiPower(t_hau_Request& r) {
  const u32 now = s_hau_State.v_BaiMode;
  const u32 next = r.s_BaiConfig.v_BaiMode;
  if (now == 5 && next != 5) {
    dpc_54AudioAmpOn();
    gaudio5_4UpdateDeviceState(static_cast<s32>(DS_BAI_POWER_ON));
    RtkStartTimer(HAU_POWER_TIMER, Rtk06_3DetermineTaskNumber(HAU_PROCESS), kPowerUpTicks, 0, 0);
    tra1_3trace(HAU_PROCESS, "codec powered, %u ticks to settle", unsigned(kPowerUpTicks));
    return kStarted;
  }
  if (now != 5 && next == 5) {
    dpc_55AudioAmpOff();
    gaudio5_4UpdateDeviceState(static_cast<s32>(~DS_BAI_POWER_ON));
  }
  return kDone;
}

void voice_service_mute(bool mute) {
  const u32 action = mute ? HWLVF_MUTE : HWLVF_UNMUTE;
  (void)hwlvf4_0Ioctl(0, HWLVF_SPEECH_FILE, action, nullptr);
  (void)hwlvf4_0Ioctl(0, HWLVF_PCM_SAMPLES, action, nullptr);
}

u32 RxMute(t_hau_Request& r) {
  if (r.v_DspI2sPath == s_hau_State.v_DspI2sPathType) return kDone;
  if (r.v_DspI2sPath == 1) {
    if (r.v_AudioRxPath == HAU_DSP_IOM2 || (r.v_AudioRxPath == HAU_BAI_IO && r.v_PcmLoopStatus == 1)) {
      const bool mute = r.v_AudioRxPath == HAU_DSP_IOM2 && r.v_RxMute == 1;
      if (mute) voice_service_mute(true);
      const t_hwlaud_WriteAudioMute m{static_cast<u16>(mute ? 0x400 : 0)};
      return write(HWLAUD_MUTE, &m, sizeof m);
    }
    if (r.v_AudioRxPath == HAU_BAI_IO) {
      const t_hwlaud_WriteAnalogLoopMute m{0};
      return write(HWLAUD_ANALOG_LOOP_MUTE, &m, sizeof m, &s_Iorb2, false);
    }
    return kDone;
  }
  if (r.v_AudioRxPath == HAU_DSP_IIS && r.v_RxMute == 1) return commp4_0ControlAudioPath(0) != 0 ? kRefused : kDone;
  return kDone;
}

u32 IisMuxConfig(t_hau_Request& r) {
  RtkEnterRegion();
  u32 v = hw_read32(kSconSysCon0);
  switch (r.v_RxOrganType) {
    case SC_IIS_BAI_RX:
    case SC_IIS_BAI_IOM2_DSP_USER: v &= ~(0x3u << 10 | 1u << 12); break;
    case 6: v &= ~(1u << 12); break;
    case 5: v = (v & ~(0x3u << 10)) | 2u << 10; break;
    case DSP_IIS_BAI_RX: v = (v & ~(0x3u << 10)) | 1u << 10 | 1u << 12; break;
    case 11: v |= 1u << 12; break;
    default: break;
  }
  hw_write32(kSconSysCon0, v);
  RtkLeaveRegion();
  return kDone;
}

u32 DspSetI2sPath(t_hau_Request& r) {
  struct Block {
    t_hwlaud_WriteDspSetI2sPath head;
    t_hwlaud_DspI2sPath path;
  };
  static Block s_block;
  s_block = Block{};
  s_block.head.p_DspSetI2sPath = &s_block.path;
  s_hau_State.v_MmiEqI2sType = r.v_MmiEqI2sType;
  return write(HWLAUD_I2S_PATH, &s_block.head, sizeof s_block.head);
}

// The nine BAI words of the request (the device sets the digital and slot words).
t_hwlaud_BaiSetMode compose_bai(const t_hau_Request& r) {
  t_hwlaud_BaiSetMode w{};
  const u8* rx = r.s_BaiConfig.p_BaiRxConfig;
  const u8* tx = r.s_BaiConfig.p_BaiTxConfig;
  if (rx != nullptr) {
    for (u32 b = 0; b < 10; ++b) w.v_AnalogRxControl = static_cast<u16>(w.v_AnalogRxControl | (rx[b] & 1) << b);
    w.v_AnalogRxGain = static_cast<u16>((rx[hau_layout::rxBgh] & 0xF) | (s_hau_RoAudioParams.v_AfeVg & 3) << 4 |
                                        (rx[hau_layout::rxBge] & 0xF) << 6);
    w.v_DacControl = static_cast<u16>((rx[hau_layout::rxDacStereo] & 1) | (r.s_BaiConfig.v_AudioFreq & 0xF) << 1);
  }
  if (tx != nullptr) {
    const u8 sel = tx[0];
    w.v_AnalogTxControl = static_cast<u16>((sel & 1) | (sel & 2) << 1 | (tx[1] & 3) << 3 |
                                           (s_hau_RoAudioParams.v_AfeDitherOffSel & 3) << 5 |
                                           (s_hau_RoAudioParams.v_AfeChop & 1) << 7);
    w.v_AdcControl = static_cast<u16>((tx[2] & 1) | (r.s_BaiConfig.v_AudioTxFreq & 3) << 1);
  }
  w.v_MicbiasAct = 16;
  return w;
}

u32 BaiSetMode(t_hau_Request& r) {
  const t_hwlaud_BaiSetMode w = compose_bai(r);
  const u32 mode = r.s_BaiConfig.v_BaiMode;
  if (v_hau_BaiWritten && mode != 5 && mode == s_hau_baiSetModeHead.v_BaiMode &&
      std::memcmp(&w, &s_hau_baiSetMode, sizeof w) == 0) {
    return kDone;
  }
  s_hau_baiSetMode = w;
  s_hau_baiSetModeHead.v_BaiMode = mode;
  v_hau_BaiWritten = true;
  struct Block {
    t_hwlaud_WriteBaiSetMode head;
    t_hwlaud_BaiSetMode words;
  };
  // The device reads the words through the head's pointer: the pool block carries both.
  auto* copy = static_cast<Block*>(RtkGetMemory(sizeof(Block)));
  copy->head.v_BaiMode = mode;
  copy->words = w;
  copy->head.p_BaiSetMode = &copy->words;
  tra1_3trace(HAU_PROCESS, "codec mode %u: rx 0x%03X gain 0x%03X tx 0x%03X dac 0x%02X adc 0x%02X", unsigned(mode),
              w.v_AnalogRxControl, w.v_AnalogRxGain, w.v_AnalogTxControl, w.v_DacControl, w.v_AdcControl);
  return submit(HWLAUD_BAI_SET_MODE, copy);
}

u32 RxVolTabUpd(t_hau_Request& r) {
  if (r.p_Iom2VolumeTable == nullptr) return kDone;
  for (u32 i = 0; i < HWLAUD_VOLUMES; ++i) a_hau_VolumeGains[i] = hau_U16(r.p_Iom2VolumeTable + 2 * i);
  const t_hwlaud_WriteAudioVolGain g{a_hau_VolumeGains};
  return write(HWLAUD_VOLUME_GAINS, &g, sizeof g);
}

// The DSP's normal-mode block for the request (wbs: the wide-band variant).
t_hwlaud_DspModeNormal build_mode(const t_hau_Request& r, bool wbs) {
  using namespace hau_layout;
  t_hwlaud_DspModeNormal m{};
  const u8* rxc = r.s_DspConfig.p_DspRxControl;
  const u8* txc = r.s_DspConfig.p_DspTxControl;
  const u8* gain = r.s_DspConfig.p_DspGain;
  const u8* common = r.s_DspConfig.p_DspCommon;
  const t_hau_DspContraintList& c = s_hau_ConstraintList;
  const u8 rx_bw = s_hau_State.v_RxBandwidth > 1 ? 1 : s_hau_State.v_RxBandwidth;
  const u8 tx_bw = s_hau_State.v_TxBandwidth > 1 ? 1 : s_hau_State.v_TxBandwidth;
  const bool rx_active =
      r.v_AudioRxPath == HAU_DSP_IOM2 || (!wbs && r.v_AudioRxPath == HAU_DSP_IIS && r.v_DspI2sPath == 1);
  u32 act = 0;
  u32 upd = 0;
  u64 cust = 0;
  auto on = [&](u32 bit, const u8* param) {
    act |= 1u << bit;
    upd |= 1u << bit;
    m.a_FeatureParam[bit] = param;
  };
  const u32 prev_act = v_hau_DspSetModeWritten ? s_hau_DspSetMode.v_AudioAct : 0;
  auto kept = [&](u32 bit) { return !v_hau_OrganChanged && (prev_act & 1u << (16 + bit)) != 0; };
  if (rx_active && rxc != nullptr) {
    if (rxc[rHpf] != 0) on(1, common + cRxHpf + 20 * rx_bw);
    if (rxc[rAuls] != 0) on(11, rxc + rAulsParam + rAulsBytes * rx_bw);
    const u8 preset = r.s_DspConfig.v_MmiEqType;
    if (preset != 0 && c.v_DspAummiAct != 0) on(10, common + cAuMmi + cAuMmiBytes * (rx_bw * 5u + preset - 1));
    if (c.v_DspAcAct != 0) {
      const u8 freq = s_hau_State.v_DspAudioFreq > 1 ? 1 : s_hau_State.v_DspAudioFreq;
      for (u32 i = 0; i < HWLAUD_VOLUMES; ++i) {
        const u8 level = rxc[rCompr + i];
        if (level == 0) {
          a_hau_ComprTable[i] = nullptr;
        } else if (level > 49) {
          din3_0GeneralDefense(DIN_FATAL, kErrComprLevel + level - 1, level, 0);
          a_hau_ComprTable[i] = nullptr;
        } else if (level >= 48 && !wbs) {
          a_hau_ComprTable[i] = p_Nv_AudioParam + kAcParam + (freq * 2u + (level - 48u)) * 180;
        } else {
          a_hau_ComprTable[i] = level <= 47 ? s_hau_RoAudioParams.s_Compression[freq][level - 1] : nullptr;
        }
      }
      act |= 1u << 9;
      m.p_ComprLevel = a_hau_ComprTable;
    }
    if (r.v_AudioTxPath == HAU_DSP_IOM2 && rxc[rVc] != 0 && c.v_DspVcAct != 0 && r.s_DspConfig.v_VcState == 1) {
      cust |= 1ull << 1 | 1ull << 12;
    }
    if (c.v_DspFensAct != 0 && rxc[rFens] != 0 && hau1_81SearchSessionType(HAU_COM) != 0) cust |= 1ull << 18;
  }
  if (r.v_AudioTxPath == HAU_DSP_IOM2 && txc != nullptr) {
    if (!wbs && r.s_BaiConfig.v_AudioTxFreq == 2) {
      m.v_AudioParamAct = 0x80;
    } else {
      if (txc[tHpf] != 0) {
        on(0, common + cTxHpf + 20 * tx_bw);
        if (kept(0)) upd &= ~1u;
      }
      const u8 br = common[cBrLevel];
      if (br != 0 && br <= 3 && c.v_DspBrAct != 0) on(6, s_hau_RoAudioParams.s_BurstReduc[br - 1]);
      if (txc[tAfMic] != 0) {
        act |= 1u << (16 + 7);
        upd |= 1u << 12;
        m.a_FeatureParam[12] = txc + tAfMicParam;
        if (kept(7)) upd &= ~(1u << 12);
      }
      if (txc[tFns] != 0) cust |= 1ull << 10;
      if (r.v_AudioRxPath == HAU_DSP_IOM2 && c.v_DspDensAct != 0 && txc[tDens] != 0) cust |= 1ull << 2 | 1ull << 11;
      if (r.v_AudioRxPath == HAU_DSP_IOM2 && c.v_DspHfAct != 0 && txc[tHf] != 0) on(5, txc + tHfParam);
    }
  }
  // Act bits of the features sit in the high half, as the device takes them.
  for (u32 b = 0; b < 15; ++b) {
    if ((act & 1u << b) != 0 && b != 9) act = (act & ~(1u << b)) | 1u << (16 + b);
  }
  m.v_AudioAct = act;
  m.v_AudioUpdate = upd;
  m.v_AudioCustUpdate = cust;
  m.v_AudioCustAct = cust;
  if (rxc != nullptr) {
    for (u32 i = 0; i < HWLAUD_VOLUMES; ++i) a_hau_VcTable[i] = rxc + rVcParam + rVcBytes * i;
    m.p_Vc = a_hau_VcTable;
    m.p_Fens = rxc + rFensParam;
  }
  if (txc != nullptr) {
    m.p_Dens = txc + tDensParam;
    m.p_Fns = txc + tFnsParam;
  }
  m.v_Rxvol = static_cast<u16>(r.v_VolL > 0 ? r.v_VolL - 1 : 0);
  if (gain != nullptr) {
    m.v_TxGain = static_cast<u8>(hau_U16(gain + gTxpga));
    m.v_RxGain = static_cast<u8>(hau_U16(gain + gRxpga));
    m.v_MpRxga1 = static_cast<u8>(hau_U16(gain + gMpRxga1));
    if (r.v_AudioRxPath == HAU_DSP_IOM2 && r.v_AudioTxPath == HAU_DSP_IOM2) {
      m.v_SideToneGain = static_cast<u8>(hau_U16(gain + gSidePga));
    }
  }
  return m;
}

u32 write_mode(t_hau_Request& r, bool wbs) {
  s_hau_DspSetMode = build_mode(r, wbs);
  v_hau_DspSetModeWritten = true;
  v_hau_OrganChanged = false;
  struct Block {
    t_hwlaud_WriteDspSetMode head;
    t_hwlaud_DspModeNormal mode;
  };
  auto* copy = static_cast<Block*>(RtkGetMemory(sizeof(Block)));
  copy->head.v_DspMode = r.s_DspConfig.v_DspMode;
  copy->mode = s_hau_DspSetMode;
  copy->head.p_DspSetMode = &copy->mode;
  tra1_3trace(HAU_PROCESS, "DSP mode %u: act 0x%08X update 0x%04X volume %u", unsigned(r.s_DspConfig.v_DspMode),
              unsigned(s_hau_DspSetMode.v_AudioAct), unsigned(s_hau_DspSetMode.v_AudioUpdate), s_hau_DspSetMode.v_Rxvol);
  return submit(HWLAUD_DSP_SET_MODE, copy);
}

u32 DspSetMode(t_hau_Request& r) { return write_mode(r, false); }
u32 SetWbs(t_hau_Request& r) { return write_mode(r, true); }

u32 TxRxPcmLoop(t_hau_Request& r) {
  if (r.v_PcmLoopStatus == 1 && s_hau_State.v_PcmLoopStatus == 0) {
    t_hwlaud_IoctlStartDynAudioLoop loop{0x1000};
    hwlaud3_0Ioctl(0, 0, HWLAUD_START_DYN_LOOP, &loop);
  } else if (r.v_PcmLoopStatus == 0 && s_hau_State.v_PcmLoopStatus == 1) {
    hwlaud3_0Ioctl(0, 0, HWLAUD_STOP_DYN_LOOP, nullptr);
  }
  return kDone;
}

u16 i2s_gain(const t_hau_Request& r, u8 volume) {
  return r.p_IisVolumeTable == nullptr || volume < 1 || volume > 14 ? 0 : hau_U16(r.p_IisVolumeTable + 2 * (volume - 1));
}

u32 SetVolume(t_hau_Request& r) {
  u32 result = kDone;
  if (r.v_AudioRxPath == HAU_DSP_IOM2 || (r.v_AudioRxPath == HAU_BAI_IO && r.v_RxOrganType == DSP_IOM2_BAI_USER_RX_TX)) {
    const t_hwlaud_WriteAudioVolume v{static_cast<u16>(r.v_VolL > 0 ? r.v_VolL - 1 : 0)};
    result = write(HWLAUD_VOLUME, &v, sizeof v);
  } else if (r.v_AudioRxPath == HAU_BAI_IO && r.v_RxOrganType == ANALOG_LOOP_BAI_RX_TX) {
    v_hau_BaiWritten = false;
    result = BaiSetMode(r);
  }
  if (r.v_AudioRxPath == HAU_DSP_IIS && r.p_IisVolumeTable != nullptr) {
    const bool change = r.v_DspI2sPath != s_hau_State.v_DspI2sPathType;
    const u8 type = change ? r.v_DspI2sPath : s_hau_State.v_DspI2sPathType;
    const u16 left = type == 1 ? 2048 : i2s_gain(r, r.v_VolL);
    const u16 right = type == 1 ? 2048 : i2s_gain(r, r.v_VolR);
    if (change) {
      ++s_hau_HwlSeqData.v_NbExpectedWhenDone;
      if (commp4_1ControlVolume(left, right, plain_done, &s_Iorb) != 0) return kRefused;
      return kStarted;
    }
    if (commp4_1ControlVolume(left, right, nullptr, nullptr) != 0) return kRefused;
  }
  return result;
}

// The music playback's path follows the I2S path type.
u32 PcmDataPath(t_hau_Request& r) {
  if (r.v_DspI2sPath == s_hau_State.v_DspI2sPathType) return kDone;
  s_hau_State.v_DspI2sPathType = r.v_DspI2sPath;
  tra1_3trace(HAU_PROCESS, "I2S path type %u", r.v_DspI2sPath);
  return kDone;
}

// Amplifier setting a or b as the ear jack and the loud ring tone say.
u8 speaker_or_headset(u8 speaker, u8 headset) {
  return ((DeviceState & DS_EARJACK_IN) == 0 || (DeviceState & DS_RINGTONE_LOUD) != 0) ? speaker : headset;
}

u32 AudioMute(t_hau_Request& r) {
  const bool muted = s_hau_State.v_MuteStatus;
  if (muted) gv_check_MuteStatus = 1;
  const u8 t = hau1_84ActiveSessionType();
  u32 result = kDone;
  const bool voice = r.v_AudioRxPath == HAU_DSP_IOM2 || r.v_AudioTxPath == HAU_DSP_IOM2 ||
                     (r.v_AudioRxPath == HAU_BAI_IO && r.v_PcmLoopStatus == 1);
  if (voice) {
    u16 word = 0;
    if ((r.v_AudioRxPath == HAU_DSP_IOM2 || r.v_AudioRxPath == HAU_SC_IIS) && !muted) {
      if (t == HAU_AMR_PLAYBACK && gv_check_MuteStatus != 0) {
        gv_check_MuteStatus = 0;
        (void)hau7_4CheckAudioAmpOnTimer(speaker_or_headset(7, 2));
      }
      if (r.v_SpeakerStatus != 1) word |= 0x400;
      if (r.v_AudioRxPath == HAU_DSP_IOM2) voice_service_mute(false);
    } else {
      if (hau1_81SearchSessionType(HAU_AMR_PLAYBACK) != 0) (void)hau7_0CtrlAudioAmp(4, 0);
      word |= 0x400;
      voice_service_mute(true);
    }
    if (r.v_AudioTxPath == HAU_DSP_IOM2 && !muted) {
      if (r.v_MicroStatus != 1) word |= 0x200;
    } else if (!(r.v_AudioRxPath == HAU_BAI_IO && r.v_PcmLoopStatus == 1)) {
      word |= 0x200;
    }
    const t_hwlaud_WriteAudioMute m{word};
    result = write(HWLAUD_MUTE, &m, sizeof m);
  }
  if (r.v_AudioRxPath == HAU_BAI_IO && r.v_PcmLoopStatus == 0) {
    const t_hwlaud_WriteAnalogLoopMute m{static_cast<u16>(muted ? 0 : 1)};
    (void)write(HWLAUD_ANALOG_LOOP_MUTE, &m, sizeof m, &s_Iorb2, false);
  }
  if (r.v_AudioRxPath == HAU_DSP_IIS) {
    if (muted) {
      if (t == HAU_MIDI_IP) hmel6_78StopAudioAmpOnTimer();
      (void)hau7_0CtrlAudioAmp(4, 0);
      if (commp4_0ControlAudioPath(0) != 0) return kRefused;
    } else {
      if (t == HAU_MIDI_IP && gv_check_MuteStatus != 0) {
        gv_check_MuteStatus = 0;
        (void)hau7_4CheckAudioAmpOnTimer(speaker_or_headset(10, 9));
      } else if (t == HAU_PCM_PLAYBACK && gv_check_MuteStatus != 0) {
        gv_check_MuteStatus = 0;
        if ((DeviceState & DS_EARJACK_IN) == 0 || (DeviceState & DS_RINGTONE_LOUD) != 0) {
          (void)hau7_4CheckAudioAmpOnTimer(11);
        } else if (gv_check_BTActivateState_for_audio == 0) {
          (void)hau7_4CheckAudioAmpOnTimer(8);
        }
      }
      if (commp4_0ControlAudioPath(1) != 0) return kRefused;
    }
  }
  return result;
}

u32 SetAuMmi(t_hau_Request& r) {
  const u8 preset = r.s_DspConfig.v_MmiEqType;
  if (preset == s_hau_State.v_MmiEqType) return kDone;
  const u8 bw = s_hau_State.v_RxBandwidth > 1 ? 1 : s_hau_State.v_RxBandwidth;
  const t_hwlaud_WriteAuMmiUpdate u{
      preset == 0 ? nullptr
                  : r.s_DspConfig.p_DspCommon + hau_layout::cAuMmi + hau_layout::cAuMmiBytes * (bw * 5u + preset - 1)};
  s_hau_State.v_MmiEqType = preset;
  return write(HWLAUD_VOICE_EQUALISER, &u, sizeof u);
}

u32 SetVc(t_hau_Request& r) {
  const bool on = r.s_DspConfig.v_VcState == 1;
  for (u32 i = 0; i < HWLAUD_VOLUMES; ++i) {
    a_hau_VcTable[i] = on ? r.s_DspConfig.p_DspRxControl + hau_layout::rVcParam + hau_layout::rVcBytes * i : nullptr;
  }
  const t_hwlaud_WriteVcActivation v{on ? a_hau_VcTable : nullptr};
  return write(HWLAUD_VOICE_CLARITY, &v, sizeof v);
}

u32 Tty(t_hau_Request& r) {
  hau3_TtyNow();
  (void)r;
  return kDone;
}

// ---- running the steps -------------------------------------------------------------------------------
const t_hau_Step* v_hau_Step = nullptr;

struct StepName {
  t_hau_Step step;
  const char* name;
};
constexpr StepName kStepNames[] = {
    {SwitchBaiPower, "SwitchBaiPower"}, {RxMute, "RxMute"},         {IisMuxConfig, "IisMuxConfig"},
    {DspSetI2sPath, "DspSetI2sPath"},   {BaiSetMode, "BaiSetMode"}, {RxVolTabUpd, "RxVolTabUpd"},
    {DspSetMode, "DspSetMode"},         {TxRxPcmLoop, "TxRxPcmLoop"}, {SetVolume, "SetVolume"},
    {PcmDataPath, "PcmDataPath"},       {AudioMute, "AudioMute"},   {SetWbs, "SetWbs"},
    {SetAuMmi, "SetAuMmi"},             {SetVc, "SetVc"},           {Tty, "Tty"},
};
const char* step_name(t_hau_Step step) {
  for (const StepName& n : kStepNames) {
    if (n.step == step) return n.name;
  }
  return "?";
}

// Runs steps until one starts an operation or the list ends.
void process() {
  t_hau_HwlSeqData& d = s_hau_HwlSeqData;
  d.v_FsmState = 0;
  while (v_hau_Step != nullptr && *v_hau_Step != nullptr) {
    const t_hau_Step step = *v_hau_Step;
    const u32 result = step(s_hau_Request);
    tra1_3trace(HAU_PROCESS, "step %s: %s", step_name(step), result == kStarted ? "started" : "done");
    ++v_hau_Step;
    const bool more = *v_hau_Step != nullptr;
    if (result == kStarted) {
      d.v_FsmState = more ? 2 : 1;
      return;
    }
    if (result != kDone) {
      din3_0GeneralDefense(DIN_FATAL, kErrStepResult, result, 0);
      return;
    }
    if (!more) {
      // The end always arrives as a message.
      d.v_FsmState = 1;
      s_Iorb.tErrorStatus = 0;
      s_Iorb.pucDataStart = nullptr;
      ++d.v_NbExpectedWhenDone;
      (void)iorb_done(&s_Iorb);
      return;
    }
  }
}

// The result of a finished list kept as the hardware's state.
void hau3_3HwlSeqFinished() {
  const t_hau_Request& r = s_hau_Request;
  switch (s_hau_HwlSeqData.v_ScenId) {
    case LIST_DSP_BAI:
      s_hau_State.v_BaiMode = r.s_BaiConfig.v_BaiMode;
      s_hau_State.v_DspMode = r.s_DspConfig.v_DspMode;
      break;
    case LIST_DSP: s_hau_State.v_DspMode = r.s_DspConfig.v_DspMode; break;
    case LIST_BAI: s_hau_State.v_BaiMode = r.s_BaiConfig.v_BaiMode; break;
    default: break;
  }
  s_hau_State.v_PcmLoopStatus = r.v_PcmLoopStatus;
  if (r.v_RequestType == MOBI_HAU_CLOSE_REQ) hau1_SwitchDspHwMode();
}

// The path as the audio services keep it.
void hau3_51SetAudioPath() {
  const t_hau_Request& r = s_hau_Request;
  if (r.v_RequestType == MOBI_HAU_OPEN_REQ) {
    if (r.v_AudioRxPath == HAU_DSP_IIS) {
      v_iis_Rxpath = r.v_AudioRxPath;
      v_iis_Txpath = r.v_AudioTxPath;
      v_iis_Organ = r.v_Organ;
      v_iis_PathControlActive = 1;
    } else {
      gaudio5_6PathSetUsingOrgan(r.v_AudioRxPath, r.v_AudioTxPath, r.v_Organ);
    }
  } else if (r.v_RequestType == MOBI_HAU_CLOSE_REQ) {
    if (gaudio3_10IsPlaybackPauseStatus() != 0 && hau1_81SearchSessionType(HAU_COM) == 0 &&
        (r.v_AudioRxPath == HAU_DSP_IIS || r.v_AudioRxPath == HAU_DSP_IOM2)) {
      gaudio5_6PathSetUsingOrgan(HAU_UNUSED_AUDIOPATH, HAU_UNUSED_AUDIOPATH, r.v_Organ);
    } else {
      gaudio5_6PathSetUsingOrgan(r.v_AudioRxPath, r.v_AudioTxPath, r.v_Organ);
    }
  } else if (r.v_RequestType == MOBI_HAU_CHANGE_ORGAN_REQ) {
    gaudio5_6PathSetUsingOrgan(r.v_AudioRxPath, r.v_AudioTxPath, r.v_Organ);
  }
}

const t_OperationDescriptor* after_completion() {
  return s_hau_HwlSeqData.v_WhenDoneCnt != 0 || s_hau_HwlSeqData.v_FsmState != 0 ? s_hau_Wait : s_hau_Idle;
}

}  // namespace

t_hau_OrganInfo hau3_OrganInfo(u8 path, u8 organ) {
  if (organ >= 14) return {INVALID_ORGAN_TYPE, 16};
  switch (path) {
    case HAU_DSP_IOM2: return a_hau_OrganConversionTbl[0][organ];
    case HAU_SC_IIS: return a_hau_OrganConversionTbl[1][organ];
    case HAU_BAI_IO: return a_hau_OrganConversionTbl[2][organ];
    case HAU_DSP_IIS: return a_hau_OrganConversionTbl[3][organ];
    default: return {INVALID_ORGAN_TYPE, 16};
  }
}

void hau3_InitData() {
  s_hau_HwlSeqData = t_hau_HwlSeqData{};
  s_Iorb = t_kidIORB{};
  s_Iorb2 = t_kidIORB{};
  s_hau_DspSetMode = t_hwlaud_DspModeNormal{};
  v_hau_DspSetModeWritten = false;
  s_hau_baiSetModeHead = t_hwlaud_WriteBaiSetMode{};
  s_hau_baiSetMode = t_hwlaud_BaiSetMode{};
  v_hau_BaiWritten = false;
  v_hau_OrganChanged = false;
  v_hau_Step = nullptr;
}

void hau3_TtyNow() {
  const t_hau_Request& r = s_hau_Request;
  if (r.s_TtyConfig.v_TtyState == 1) {
    const u8* p = r.s_TtyConfig.p_TtyConfig;
    t_hwlvf_tty_IoctlData d{nullptr, p != nullptr ? p[0] : u8{0}, p != nullptr ? p[1] : u8{0}, p != nullptr ? p[2] : u8{0}};
    (void)hwlvf4_0Ioctl(0, HWLVF_TTY, HWLVF_START, &d);
  } else {
    (void)hwlvf4_0Ioctl(0, HWLVF_TTY, HWLVF_STOP, nullptr);
  }
}

const t_OperationDescriptor* hau3_2HwlSeqStart(u8 scenario) {
  t_hau_HwlSeqData& d = s_hau_HwlSeqData;
  t_hau_Request& r = s_hau_Request;
  d.v_WhenDoneCnt = 0;
  d.v_NbExpectedWhenDone = 0;
  d.v_FsmState = 0;
  d.v_ScenId = scenario;
  const t_hau_Step* list = nullptr;
  switch (scenario) {
    case 0: {
      u8 kind = LIST_DSP_BAI;
      v_hau_OrganChanged = r.v_RequestType == MOBI_HAU_CHANGE_ORGAN_REQ;
      list = select_organ(r, kind);
      d.v_ScenId = kind;
      break;
    }
    case 1:
      r.s_BaiConfig.v_BaiMode = 5;
      r.v_PcmLoopStatus = 0;
      v_hau_BaiWritten = false;
      v_hau_DspSetModeWritten = false;
      list = HwlSeqScenBaiCfg;
      d.v_ScenId = LIST_BAI;
      break;
    case 2: list = HwlSeqScenMute; break;
    case 3: list = HwlSeqScenVolume; break;
    case 4: list = HwlSeqScenWbs; break;
    case 5: list = HwlSeqScenAuMmi; break;
    case 6: list = HwlSeqScenVc; break;
    case 7: list = select_tty(r); break;
    case 9: list = HwlSeqScenI2sEq; break;
    default: din3_0GeneralDefense(DIN_FATAL, kErrScenario, scenario, 0); return s_hau_Idle;
  }
  tra1_3trace(HAU_PROCESS, "scenario %u for 0x%04X", scenario, r.v_RequestType);
  if (r.v_Error != 0 || list == nullptr) {
    const u32 e = r.v_Error != 0 ? r.v_Error : INCOHERENT_ORDER;
    r.v_Error = 0;
    hau2_SendErr(e);
    return s_hau_Idle;
  }
  v_hau_Step = list;
  process();
  return s_hau_Wait;
}

const t_OperationDescriptor* hau3_8HwlComplete(t_FsmObject*) {
  t_hau_HwlSeqData& d = s_hau_HwlSeqData;
  if (d.v_WhenDoneCnt > 0) --d.v_WhenDoneCnt;
  const u8 expected = d.v_NbExpectedWhenDone;
  if (d.v_NbExpectedWhenDone > 0) --d.v_NbExpectedWhenDone;
  const bool last = expected <= 1;
  switch (d.v_FsmState) {
    case 0: return after_completion();
    case 1:
      if (last) {
        // A change of plug is an indication: its configuration ends without an answer.
        if (s_hau_Request.v_RequestType != MOBI_HAU_CHANGE_PLUG_IND) hau2_SendCnf(s_hau_Request.v_RequestType);
        hau3_51SetAudioPath();
        hau3_3HwlSeqFinished();
        d.v_FsmState = 0;
      }
      return after_completion();
    case 2:
      if (last) process();
      return s_hau_Wait;
    default: din3_0GeneralDefense(DIN_FATAL, kErrSeqState, d.v_FsmState, 0); return s_hau_Idle;
  }
}

const t_OperationDescriptor* hau3_9PowerOnComplete(t_FsmObject*) {
  process();
  return nullptr;
}
