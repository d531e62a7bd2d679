// The audio handler's records shared by its files (hau0_process.cpp: requests, sessions,
// paths; hau3_seq.cpp: the sequencer, organ selection and steps; hau7_amp.cpp: the
// amplifier), and the layout of the audio parameter record it reads.
#pragma once

#include <array>

#include "base/types.h"
#include "drivers/kid.h"
#include "hwlayer/hau.h"

// ---- the audio parameter record ------------------------------------------------------------
// Offsets in the audio section (the record past its 8-byte header). Every multi-byte value
// is little-endian and read byte by byte.
namespace hau_layout {
constexpr u32 kHeader = 8;
constexpr u32 kVoice = 0, kVoiceBytes = 1084, kVoiceOrgans = 12;
constexpr u32 kBluetooth = 13008;
constexpr u32 kLoop = 14060, kLoopBytes = 60;
constexpr u32 kBaiUser = 14360;
constexpr u32 kIisIom2 = 15444;
constexpr u32 kDspIis = 16556, kDspIisBytes = 48;
constexpr u32 kAnalogIn = 16844;
constexpr u32 kTty = 17032;
constexpr u32 kCommon = 17036;
constexpr u32 kSectionBytes = 17660;
// After the section, from the start of the record.
constexpr u32 kAcParam = kHeader + kSectionBytes;  // 2 x 2 curves of 180 bytes
constexpr u32 kAmp = kAcParam + 720;               // 17 settings of 12 bytes
constexpr u32 kAmpBytes = 12;
// Inside a voice organ record (also the BAI-plus-user and I2S-plus-IOM-2 organs).
constexpr u32 vBaiRx = 0, vBaiTx = 16, vGain = 20, vTxCtl = 28, vRxCtl = 196, vVolume = 1044, vMicBias = 1072;
constexpr u32 vIisVolume = 1084;  // the I2S-plus-IOM-2 organ only
// The Bluetooth voice organ.
constexpr u32 bGain = 0, bTxCtl = 8, bRxCtl = 176, bVolume = 1024;
// An analog loop.
constexpr u32 lBaiRx = 0, lBaiTx = 16, lVolume = 20, lMicBias = 48;
// A DSP I2S organ.
constexpr u32 iBaiRx = 0, iVolume = 16;
// The analog-in organ.
constexpr u32 aBaiTx = 0, aGain = 4, aTxCtl = 12, aMicBias = 180;
// BAI receive configuration: 11 control bytes (Hfr1, Hfr2, Ear1, Ear2, Dc1..Dc4, Ear1Pol,
// SumLr, pad), gains Bge, Bgh, DAC stereo mode, DAC frequency.
constexpr u32 rxBge = 11, rxBgh = 12, rxDacStereo = 13;
// BAI transmit configuration: input selection, gain, ADC stereo mode, ADC frequency.
// Gains: Txpga, Rxpga, SidePga, MpRxga1 (u16 each).
constexpr u32 gTxpga = 0, gRxpga = 2, gSidePga = 4, gMpRxga1 = 6;
// Transmit control: act flags (Lpf, Hpf, Dens, Hf, Fns, AfMic), echo and noise suppression
// (78), half duplex (22), near-end noise suppression (12), microphone equaliser (50).
constexpr u32 tLpf = 0, tHpf = 1, tDens = 2, tHf = 3, tFns = 4, tAfMic = 5;
constexpr u32 tDensParam = 6, tHfParam = 84, tFnsParam = 106, tAfMicParam = 118;
// Receive control: act flags (Lpf, Hpf, Auls, Vc, pad, Fens), loudspeaker equaliser by
// bandwidth (74 each), 14 voice-clarity sets (48 each), 14 compression levels, Fens (4).
constexpr u32 rLpf = 0, rHpf = 1, rAuls = 2, rVc = 3, rFens = 5;
constexpr u32 rAulsParam = 6, rAulsBytes = 74, rVcParam = 154, rVcBytes = 48, rCompr = 826, rFensParam = 840;
// Common DSP parameters: receive and transmit high-pass by bandwidth (20 each), low-pass,
// the voice equaliser presets (2 bandwidths x 5 x 50), the burst-reduction level.
constexpr u32 cRxHpf = 0, cTxHpf = 40, cLpf = 80, cAuMmi = 120, cAuMmiBytes = 50, cBrLevel = 620;
}  // namespace hau_layout

inline u16 hau_U16(const u8* p) { return static_cast<u16>(p[0] | p[1] << 8); }

// ---- records ------------------------------------------------------------------------------------
struct t_hau_SessionData {
  u32 v_SessionId;
  u8 v_AudioType;
  u8 v_AudioRxPath;
  u8 v_AudioTxPath;
  u8 v_MicroStatus;
  u8 v_SpeakerStatus;
  u8 v_AudioFreq;
  u8 v_AudioTxFreq;
  u8 v_RxBandwidth;
  u8 v_TxBandwidth;
};
// The open sessions, oldest first; calls at the head, the tail the most recent.
constexpr u32 HAU_MAX_SESSIONS = 16;
struct t_hau_SessionList {
  std::array<t_hau_SessionData, HAU_MAX_SESSIONS> a_Session;
  u32 v_Count;
};

enum : u8 { HAU_OFF = 0, HAU_ON = 1, HAU_NO_PREF = 2, HAU_UNCHANGED = 3 };

// Which DSP features the sessions allow.
struct t_hau_DspContraintList {
  u8 v_DspVcAct, v_DspAummiAct, v_DspAcAct, v_DspBrAct, v_DspDensAct, v_DspHfAct, v_DspWbsAct, v_DspFensAct;
};

struct t_hau_DspConfig {
  u32 v_DspMode;
  const u8* p_DspRxControl;
  const u8* p_DspTxControl;
  const u8* p_DspGain;
  const u8* p_DspCommon;
  u8 v_MmiEqType, v_WbsState, v_VcState, v_FensState, v_FNSState;
};
struct t_hau_BaiConfig {
  u32 v_BaiMode;
  const u8* p_BaiRxConfig;
  const u8* p_BaiTxConfig;
  u8 v_MicBias, v_AudioFreq, v_AudioTxFreq;
};
struct t_hau_TtyConfig {
  const u8* p_TtyConfig;
  u8 v_TtyState;
};
struct t_hau_Request {
  t_ProcessName v_ClientPid;
  t_ProcessInstance v_ClientInstance;
  t_OperationType v_RequestType;
  u32 v_SessionId;
  u32 v_RxOrganType;
  u8 v_Organ, v_OrganRx, v_OrganTx;
  u8 v_AudioRxPath, v_AudioTxPath, v_MicroStatus, v_SpeakerStatus;
  u8 v_VolL, v_VolR, v_PcmLoopStatus;
  u32 v_Error;
  t_hau_DspConfig s_DspConfig;
  t_hau_BaiConfig s_BaiConfig;
  t_hau_TtyConfig s_TtyConfig;
  const u8* p_Iom2VolumeTable;
  const u8* p_IisVolumeTable;
  const u8* p_BaiVolumeTable;
  u8 v_VolLSaved, v_VolRSaved;
  u8 v_MmiEqI2sType;
  u8 v_DspI2sPath, v_RxMute;
};
struct t_hau_State {
  u8 v_RxBandwidth, v_TxBandwidth, v_DspAudioFreq;
  bool v_MuteStatus;
  u32 v_DspMode, v_DspState;
  u8 v_TtyState, v_MmiEqType, v_PcmLoopStatus;
  u32 v_BaiMode;
  u8 v_MmiEqI2sType, v_DspI2sPathType, v_Plug;
};
struct t_hau_BandwidthState {
  u8 v_ComBandwidth, v_VMRecordBandwidth, v_VMPlaybackBandwidth, v_ComStatus, v_VMRecordStatus, v_VMPlaybackStatus,
      v_WBSStatus;
};

struct t_hau_OrganInfo {
  u8 v_OrganType;
  u8 v_OrganIndex;
};
enum : u8 {
  INVALID_ORGAN_TYPE = 0,
  DSP_IOM2_BAI_RX_TX = 1,
  SC_IIS_BAI_RX = 2,
  DSP_IOM2_USER_RX_TX = 3,
  ANALOG_LOOP_BAI_RX_TX = 7,
  DSP_IOM2_BAI_USER_RX_TX = 8,
  SC_IIS_BAI_IOM2_DSP_USER = 9,
  DSP_IIS_BAI_RX = 10,
  ANALOG_DSP_IOM2_BAI_TX = 12,
};
// The organ conversion table's entry of (path, organ); type 0 for a pair without one.
t_hau_OrganInfo hau3_OrganInfo(u8 path, u8 organ);

// DeviceState bits the handler reads.
enum : u32 {
  DS_EARJACK_IN = 1u << 0,
  DS_EXTSPK_IN = 1u << 1,
  DS_BT_ACTIVE = 1u << 4,
  DS_LOUD_SP_ON = 1u << 5,
  DS_LOUD_SP_MP3_ON = 1u << 6,
  DS_LOUD_SP_AMR_PLAY_ON = 1u << 7,
  DS_RINGTONE_LOUD = 1u << 8,
  DS_RINGTONE_LOUD_PLAY = 1u << 9,
  DS_MULTIMEDIA_ON = 1u << 11,
  DS_BAI_POWER_ON = 1u << 12,
  DS_KEYTONE_NORMAL2_ON = 1u << 14,
  DS_FM_RADIO_ON = 1u << 16,
  DS_LOUD_SP_MIDI_ON = 1u << 20,
  DS_LOUD_SP_MP3_RINGTONE_ON = 1u << 22,
};

extern t_hau_Request s_hau_Request;
extern t_hau_State s_hau_State;
extern t_hau_BandwidthState s_hau_BandwidthState;
extern t_hau_SessionList v_hau_ListId;
extern t_hau_DspContraintList s_hau_ConstraintList;
extern const u8* p_hau_RwAudioParams;  // the audio section
extern const u8* p_Nv_AudioParam;      // the whole record, header first

// ---- sequencer (hau3_seq.cpp) ---------------------------------------------------------------------
struct t_hau_HwlSeqData {
  const void* p_Scenario;  // the current step of the running list
  u8 v_ScenId;
  u8 v_WhenDoneCnt;
  u8 v_FsmState;
  u8 v_NbExpectedWhenDone;
};
extern t_hau_HwlSeqData s_hau_HwlSeqData;
// Starts scenario n for the request; answers the next state (Idle or Wait).
const t_OperationDescriptor* hau3_2HwlSeqStart(u8 scenario);
const t_OperationDescriptor* hau3_8HwlComplete(t_FsmObject* obj);
const t_OperationDescriptor* hau3_9PowerOnComplete(t_FsmObject* obj);
void hau3_InitData();
// The TTY step run at once.
void hau3_TtyNow();

// ---- the process (hau0_process.cpp) --------------------------------------------------------------
extern const t_OperationDescriptor s_hau_Idle[];
extern const t_OperationDescriptor s_hau_Wait[];
void hau2_SendCnf(t_OperationType request);
void hau2_SendErr(u32 code);
void hau1_ResolvePaths();
void hau1_SwitchDspHwMode();
u8 hau1_InCall();
u8 hau1_65ExceptionCloseDefaultPathSetting();
// MOBI_HAU_SET_AUDIOPATH_REQ (hau7_amp.cpp).
const t_OperationDescriptor* hau7_SetAudioPathReq(t_FsmObject* obj);
// The parameter record's amplifier setting n.
const u8* hau1_AmpSetting(u8 n);
