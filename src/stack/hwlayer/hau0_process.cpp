// The audio handler HAU (see hwlayer/hau.h): its states, the requests of the audio
// services, the session list, the path resolution, the bandwidth state and the DSP's
// hardware mode. The configurations themselves run in the sequencer (hau3_seq.cpp).
//
//   s_hau_Init: MOBI_HAU_INIT_REQ -> Idle.
//   s_hau_Idle: the requests; a handler that starts a sequence answers Wait.
//   s_hau_Wait: HAU_HWL_COMPLETE_IND and the power-up timer; every request is saved and
//     replayed once the sequence ends.
#include <cstring>

#include "audio/gaudio.h"
#include "audio/gaudio_session.h"
#include "hau_state.h"
#include "hwlayer/hwlaud.h"
#include "hwlayer/mel.h"
#include "init/defense.h"
#include "mmi_core/lk_mcc.h"
#include "mmi_core/lk_rout.h"
#include "pmu/dpc.h"
#include "storage/nvmgr.h"
#include "storage/param.h"
#include "trace/trace.h"

t_hau_Request s_hau_Request;
t_hau_State s_hau_State;
t_hau_BandwidthState s_hau_BandwidthState;
t_hau_SessionList v_hau_ListId;
t_hau_DspContraintList s_hau_ConstraintList;
const u8* p_hau_RwAudioParams = nullptr;
const u8* p_Nv_AudioParam = nullptr;
u8 v_hen_AudioNvOn = 0;
u32 gv_check_MuteStatus = 0;
u32 gv_check_BTActivateState_for_audio = 0;
u32 gv_early_assignment_check = 0;

namespace {

constexpr u32 kErrNotFound = 0x4A010B02;
constexpr u32 kErrCloseType = 0x4A010B05;
constexpr u32 kErrUpdateNotFound = 0x4A010C02;
constexpr u32 kErrInsert = 0x4A010A02;
constexpr u32 kErrDeviceInit = 0x4A010205;
constexpr u32 kErrNoParams = 0x4A015404;
constexpr u32 kErrAnswerCode = 0x4A020206;
constexpr u32 kErrAnswer = 0x4A020000;
constexpr u32 kErrUnknownOp = 0x4A014606;
constexpr u8 kMicBiasOwner = DPC_OWNER_AUDIO;
constexpr u8 kToneVolume = 8;

// The tone's constraints: no automatic volume compression.
constexpr t_hau_DspContraintList s_hau_ToneConstrainList = {1, 1, 0, 1, 1, 1, 1, 1};
constexpr t_hau_DspContraintList kAllAllowed = {1, 1, 1, 1, 1, 1, 1, 1};
constexpr u8 a_hau_LoopModeConversion[2] = {1, 0};

alignas(4) u8 v_Nv_AudioParam[HAU_AUDIO_PARAM_BYTES];

const t_hau_DspContraintList* constraint_of(u8 type) { return type == HAU_TONE ? &s_hau_ToneConstrainList : nullptr; }

// Combines the seven first flags (not v_DspFensAct) with a constraint list.
void and_constraints(const t_hau_DspContraintList& c) {
  t_hau_DspContraintList& l = s_hau_ConstraintList;
  l.v_DspVcAct &= c.v_DspVcAct;
  l.v_DspAummiAct &= c.v_DspAummiAct;
  l.v_DspAcAct &= c.v_DspAcAct;
  l.v_DspBrAct &= c.v_DspBrAct;
  l.v_DspDensAct &= c.v_DspDensAct;
  l.v_DspHfAct &= c.v_DspHfAct;
  l.v_DspWbsAct &= c.v_DspWbsAct;
}

// ---- the session list ------------------------------------------------------------------------
t_hau_SessionData* find(u32 id) {
  for (u32 i = 0; i < v_hau_ListId.v_Count; ++i) {
    if (v_hau_ListId.a_Session[i].v_SessionId == id) return &v_hau_ListId.a_Session[i];
  }
  return nullptr;
}

bool insert(const t_hau_SessionData& s) {
  t_hau_SessionList& l = v_hau_ListId;
  if (l.v_Count >= HAU_MAX_SESSIONS) return false;
  if (s.v_AudioType == HAU_COM) {
    for (u32 i = l.v_Count; i > 0; --i) l.a_Session[i] = l.a_Session[i - 1];
    l.a_Session[0] = s;
  } else {
    l.a_Session[l.v_Count] = s;
  }
  ++l.v_Count;
  return true;
}

void remove(const t_hau_SessionData* s) {
  t_hau_SessionList& l = v_hau_ListId;
  const u32 at = static_cast<u32>(s - l.a_Session.data());
  for (u32 i = at; i + 1 < l.v_Count; ++i) l.a_Session[i] = l.a_Session[i + 1];
  --l.v_Count;
}

u32 count_of(u8 type) {
  u32 n = 0;
  for (u32 i = 0; i < v_hau_ListId.v_Count; ++i) n += v_hau_ListId.a_Session[i].v_AudioType == type ? 1 : 0;
  return n;
}

// ---- answers ------------------------------------------------------------------------------------
template <class T>
T* new_message() {
  auto* m = static_cast<T*>(RtkGetMemory(sizeof(T)));
  std::memset(static_cast<void*>(m), 0, sizeof(T));
  reinterpret_cast<t_MsgHeader*>(m)->v_Length = sizeof(T);
  return m;
}

t_ProcessIdentity client() {
  return static_cast<t_ProcessIdentity>(s_hau_Request.v_ClientPid | s_hau_Request.v_ClientInstance << 8);
}

void send_to_client(t_OperationType op, void* m) {
  if (Rtk05_2SendMsgToProcess(HAU_PROCESS, client(), op, m) != RTK_OK) RtkReleaseMemory(m);
}

void indicate(t_OperationType op, u32 value) {
  auto* m = new_message<t_hau_Mobi_Ind>();
  m->v_Value = value;
  tra1_3trace(HAU_PROCESS, "indication 0x%04X (%u) to the user interface", op, unsigned(value));
  if (Rtk05_2SendMsgToProcess(HAU_PROCESS, HAU_UI_PROCESS, op, m) != RTK_OK) RtkReleaseMemory(m);
}

void save_request(t_FsmObject* obj) {
  const t_MsgHeader* h = obj->u_ReceivedObj.p_MessageAddress;
  s_hau_Request.v_ClientPid = static_cast<t_ProcessName>(h->s_Transmitter & 0xFF);
  s_hau_Request.v_ClientInstance = static_cast<t_ProcessInstance>(h->s_Transmitter >> 8);
  s_hau_Request.v_RequestType = h->v_OperationType;
}

template <class T>
const T* payload(t_FsmObject* obj) {
  return reinterpret_cast<const T*>(obj->u_ReceivedObj.p_MessageAddress);
}

const t_OperationDescriptor* idle() { return s_hau_Idle; }

bool both_paths_free() {
  return s_hau_Request.v_AudioRxPath == HAU_UNUSED_AUDIOPATH && s_hau_Request.v_AudioTxPath == HAU_UNUSED_AUDIOPATH;
}

bool tty_active() { return s_hau_State.v_TtyState == 1; }

// The traffic-channel status for a call.
void tch_status(u8 on, u8 mic, u8 spk) {
  t_hwlaud_TchStatus s{on, mic, spk};
  hwlaud3_0Ioctl(0, 0, HWLAUD_TCH_STATUS, &s);
}

// ---- bandwidth state -----------------------------------------------------------------------------
void bandwidth_update(u8 type, bool opening, u8 rx_bw, u8 tx_bw) {
  t_hau_BandwidthState& b = s_hau_BandwidthState;
  const bool playback = type == HAU_TONE || type == HAU_AMR_PLAYBACK || type == HAU_PCM_PLAYBACK;
  const bool record = type == HAU_AMR_RECORD || type == HAU_PCM_RECORD;
  if (opening) {
    if (playback) {
      b.v_VMPlaybackBandwidth = rx_bw;
      b.v_VMPlaybackStatus = 1;
    } else if (type == HAU_COM) {
      b.v_ComBandwidth = rx_bw;
      b.v_ComStatus = 1;
    } else if (record) {
      b.v_VMRecordBandwidth = tx_bw;
      b.v_VMRecordStatus = 1;
    } else if (type == 11) {
      b.v_WBSStatus = 1;
    }
  } else {
    if (playback && count_of(HAU_TONE) + count_of(HAU_AMR_PLAYBACK) + count_of(HAU_PCM_PLAYBACK) == 0) {
      b.v_VMPlaybackStatus = 0;
    } else if (type == HAU_COM) {
      b.v_ComStatus = 0;
    } else if (record && count_of(HAU_AMR_RECORD) + count_of(HAU_PCM_RECORD) == 0) {
      b.v_VMRecordStatus = 0;
    } else if (type == 11) {
      b.v_WBSStatus = 0;
    }
  }
  if (b.v_VMRecordStatus != 0) s_hau_State.v_TxBandwidth = b.v_VMRecordBandwidth;
  if (b.v_VMPlaybackStatus != 0) s_hau_State.v_RxBandwidth = b.v_VMPlaybackBandwidth;
  if (b.v_ComStatus != 0) {
    const u8 bw = (b.v_WBSStatus != 0 && b.v_VMRecordStatus == 0 && b.v_VMPlaybackStatus == 0) ? 1 : b.v_ComBandwidth;
    s_hau_State.v_RxBandwidth = bw;
    s_hau_State.v_TxBandwidth = bw;
  }
  if (b.v_ComStatus == 0 && b.v_VMRecordStatus == 0 && b.v_VMPlaybackStatus == 0) {
    s_hau_State.v_RxBandwidth = 0;
    s_hau_State.v_TxBandwidth = 0;
  }
}

// ---- the DSP's frequency -------------------------------------------------------------------------
// The DSP's clock for the audio work: the platform's clock takes it at once.
void dsp_frequency(bool high) { tra1_3trace(HAU_PROCESS, "DSP clock %s", high ? "high" : "low"); }

// ---- requests -----------------------------------------------------------------------------------------
const t_OperationDescriptor* start_configuration() { return hau3_2HwlSeqStart(both_paths_free() ? 1 : 0); }

void initialise() {
  hau1_102SetNvAudioParam();
  p_Nv_AudioParam = hau1_ReadAudioParam();
  p_hau_RwAudioParams = p_Nv_AudioParam + hau_layout::kHeader;
  v_hau_ListId.v_Count = 0;
  s_hau_State = t_hau_State{};
  s_hau_State.v_BaiMode = 5;
  s_hau_State.v_DspAudioFreq = 1;
  s_hau_State.v_Plug = 1;
  s_hau_BandwidthState = t_hau_BandwidthState{};
  s_hau_ConstraintList = kAllAllowed;
  t_hau_Request& r = s_hau_Request;
  const t_ProcessName pid = r.v_ClientPid;
  const t_ProcessInstance inst = r.v_ClientInstance;
  const t_OperationType op = r.v_RequestType;
  r = t_hau_Request{};
  r.v_ClientPid = pid;
  r.v_ClientInstance = inst;
  r.v_RequestType = op;
  r.v_AudioRxPath = HAU_UNUSED_AUDIOPATH;
  r.v_AudioTxPath = HAU_UNUSED_AUDIOPATH;
  r.v_VolL = 5;
  r.v_VolR = 5;
  const u8* voice0 = p_hau_RwAudioParams + hau_layout::kVoice;
  r.s_DspConfig.p_DspRxControl = voice0 + hau_layout::vRxCtl;
  r.s_DspConfig.p_DspTxControl = voice0 + hau_layout::vTxCtl;
  r.s_DspConfig.p_DspGain = voice0 + hau_layout::vGain;
  r.s_DspConfig.p_DspCommon = p_hau_RwAudioParams + hau_layout::kCommon;
  r.p_IisVolumeTable = p_hau_RwAudioParams + hau_layout::kDspIis + hau_layout::iVolume;
  r.p_Iom2VolumeTable = voice0 + hau_layout::vVolume;
  r.s_BaiConfig.v_BaiMode = 5;
  r.s_BaiConfig.p_BaiRxConfig = voice0 + hau_layout::vBaiRx;
  r.s_BaiConfig.p_BaiTxConfig = voice0 + hau_layout::vBaiTx;
  r.s_TtyConfig.p_TtyConfig = p_hau_RwAudioParams + hau_layout::kTty;
  hau3_InitData();
  // The audio device with the IOM-2 configuration word and voice organ 0's volumes.
  static u16 s_Volumes[HWLAUD_VOLUMES];
  for (u32 i = 0; i < HWLAUD_VOLUMES; ++i) s_Volumes[i] = hau_U16(r.p_Iom2VolumeTable + 2 * i);
  const t_hwlaud_InitData init{0x0004 | 0x0001, s_Volumes};
  if (hwlaud1_0Init(0, 0, &init) != 0) din3_0GeneralDefense(DIN_FATAL, kErrDeviceInit, 0, 0);
}

const t_OperationDescriptor* hau1_0Init(t_FsmObject* obj) {
  save_request(obj);
  initialise();
  hau2_SendCnf(MOBI_HAU_INIT_REQ);
  return idle();
}

const t_OperationDescriptor* hau1_1Open(t_FsmObject* obj) {
  save_request(obj);
  const auto* q = payload<t_hau_Mobi_OpenReq>(obj);
  t_hau_Request& r = s_hau_Request;
  if (q->v_AudioType != HAU_COM && (hau1_InCall() == 0 || q->v_AudioType != HAU_TONE)) (void)hau7_0CtrlAudioAmp(4, 0);
  r.v_SessionId = q->v_SessionId;
  if (q->v_AudioType >= HAU_NB_AUDIOTYPE || q->v_AudioPath >= HAU_NB_AUDIOPATH) {
    hau2_SendErr(INVALID_PARAMETER);
    return idle();
  }
  t_hau_SessionData s{};
  s.v_SessionId = q->v_SessionId;
  s.v_AudioType = q->v_AudioType;
  s.v_AudioRxPath = q->v_AudioPath;
  s.v_AudioTxPath = HAU_UNUSED_AUDIOPATH;
  s.v_MicroStatus = HAU_NO_PREF;
  s.v_SpeakerStatus = HAU_NO_PREF;
  switch (q->v_AudioType) {
    case HAU_AMR_RECORD:
    case HAU_PCM_RECORD:
      s.v_AudioTxPath = q->v_AudioPath;
      s.v_MicroStatus = HAU_ON;
      break;
    case HAU_PCM_PLAYBACK:
    case HAU_MIDI_IP:
      s.v_MicroStatus = q->v_MicroStatus;
      s.v_SpeakerStatus = q->v_SpeakerStatus;
      break;
    case HAU_COM:
      s.v_AudioTxPath = q->v_AudioPath;
      s.v_MicroStatus = q->v_MicroStatus;
      s.v_SpeakerStatus = q->v_SpeakerStatus;
      break;
    default: break;
  }
  if (s.v_AudioRxPath == HAU_SC_IIS || s.v_AudioRxPath == HAU_EXT_IIS || s.v_AudioRxPath == HAU_DSP_IIS) {
    s.v_AudioFreq = q->v_IisAudioFreq <= 8 ? q->v_IisAudioFreq : 0;
  } else {
    s.v_AudioTxFreq = (q->v_AudioType == HAU_PCM_RECORD && q->v_Iom2AudioFreq == 2) ? 2 : 1;
  }
  s.v_RxBandwidth = q->v_RX_Bandwidth;
  s.v_TxBandwidth = q->v_TX_Bandwidth;
  if (both_paths_free()) dpc_52MicBiasOn(kMicBiasOwner);
  if (!insert(s)) {
    din3_0GeneralDefense(DIN_FATAL, kErrInsert, 0, 0);
    return idle();
  }
  tra1_3trace(HAU_PROCESS, "session 0x%08X open: type %u, path %u", unsigned(s.v_SessionId), s.v_AudioType,
              s.v_AudioRxPath);
  if (s.v_AudioType == HAU_COM) tch_status(1, s.v_MicroStatus != 1, s.v_SpeakerStatus != 1);
  bandwidth_update(s.v_AudioType, true, s.v_RxBandwidth, s.v_TxBandwidth);
  hau1_SwitchDspHwMode();
  const bool call_open = hau1_81SearchSessionType(HAU_COM) != 0;
  if ((s.v_AudioType == HAU_COM && tty_active() && s_hau_State.v_Plug == 0) ||
      (r.s_TtyConfig.v_TtyState == 1 && (s.v_AudioType == HAU_PCM_PLAYBACK || s.v_AudioType == HAU_MIDI_IP))) {
    hau1_ResolvePaths();
    r.s_TtyConfig.v_TtyState = 1;
    return hau3_2HwlSeqStart(7);
  }
  if (!tty_active() || !call_open) {
    hau1_ResolvePaths();
    return hau3_2HwlSeqStart(0);
  }
  hau2_SendCnf(MOBI_HAU_OPEN_REQ);
  return idle();
}

const t_OperationDescriptor* hau1_2Close(t_FsmObject* obj) {
  save_request(obj);
  const auto* q = payload<t_hau_Mobi_CloseReq>(obj);
  t_hau_Request& r = s_hau_Request;
  t_hau_SessionData* s = find(q->v_SessionId);
  if (s == nullptr) {
    // Nothing is changed for a session that is not open.
    din3_0GeneralDefense(DIN_NON_FATAL, kErrNotFound, q->v_SessionId, 0);
    hau2_SendErr(INCOHERENT_ORDER);
    return idle();
  }
  if (hau1_65ExceptionCloseDefaultPathSetting() != 1) gaudio5_7DefaultPathSetting();
  r.v_SessionId = q->v_SessionId;
  const t_hau_SessionData closed = *s;
  if (closed.v_AudioType == HAU_PCM_RECORD && r.v_OrganTx == ANALOG_IN) r.v_OrganTx = r.v_OrganRx;
  remove(s);
  tra1_3trace(HAU_PROCESS, "session 0x%08X closed: type %u", unsigned(closed.v_SessionId), closed.v_AudioType);
  if (closed.v_AudioType >= HAU_NB_AUDIOTYPE) din3_0GeneralDefense(DIN_NON_FATAL, kErrCloseType, closed.v_AudioType, 0);
  else bandwidth_update(closed.v_AudioType, false, 0, 0);
  if (closed.v_AudioType == HAU_COM) tch_status(0, 1, 1);
  const t_OperationDescriptor* next = nullptr;
  if (closed.v_AudioType == HAU_COM && tty_active() && s_hau_State.v_Plug == 0) {
    r.s_TtyConfig.v_TtyState = 0;
    hau3_TtyNow();
    hau1_ResolvePaths();
    next = start_configuration();
  } else if (!tty_active() || hau1_81SearchSessionType(HAU_COM) == 0) {
    hau1_ResolvePaths();
    next = start_configuration();
  } else {
    hau2_SendCnf(MOBI_HAU_CLOSE_REQ);
    next = idle();
  }
  if (both_paths_free()) dpc_53MicBiasOff(kMicBiasOwner);
  return next;
}

const t_OperationDescriptor* hau1_3Update(t_FsmObject* obj) {
  save_request(obj);
  const auto* q = payload<t_hau_Mobi_UpdateReq>(obj);
  if (q->v_ConfigStatus == 1) return start_configuration();
  t_hau_SessionData* s = find(q->v_SessionId);
  if (s == nullptr) {
    din3_0GeneralDefense(DIN_NON_FATAL, kErrUpdateNotFound, q->v_SessionId, 0);
    hau2_SendErr(INCOHERENT_ORDER);
    return idle();
  }
  if (q->v_MicroStatus != HAU_UNCHANGED) s->v_MicroStatus = q->v_MicroStatus;
  if (q->v_SpeakerStatus != HAU_UNCHANGED) s->v_SpeakerStatus = q->v_SpeakerStatus;
  if (s->v_AudioType == HAU_COM) tch_status(1, s->v_MicroStatus != 1, s->v_SpeakerStatus != 1);
  if (tty_active() && s->v_AudioType != HAU_COM && hau1_81SearchSessionType(HAU_COM) != 0) {
    hau2_SendCnf(MOBI_HAU_UPDATE_REQ);
    return idle();
  }
  hau1_ResolvePaths();
  return hau3_2HwlSeqStart(2);
}

const t_OperationDescriptor* hau1_4ChangeOrgan(t_FsmObject* obj) {
  save_request(obj);
  const u8 organ = payload<t_hau_Mobi_ByteReq>(obj)->v_Value;
  t_hau_Request& r = s_hau_Request;
  if ((hau1_InCall() != 0 && r.v_Organ == HEADSET_SPEECH_2_CHANNELS && organ == LOUD_SLIDEUP) || organ == BLUETOOTH) {
    (void)hau7_0CtrlAudioAmp(4, 0);
  }
  if (tty_active() && hau1_81SearchSessionType(HAU_COM) != 0 && s_hau_State.v_Plug == 0) {
    r.v_Organ = organ;
    hau2_SendCnf(MOBI_HAU_CHANGE_ORGAN_REQ);
    return idle();
  }
  if (organ >= 16) {
    hau2_SendErr(INVALID_PARAMETER);
    return idle();
  }
  if (organ == ANALOG_IN) {
    r.v_OrganTx = organ;
  } else if (r.v_OrganTx == ANALOG_IN) {
    r.v_OrganRx = organ;
  } else {
    r.v_OrganRx = organ;
    r.v_OrganTx = organ;
  }
  r.v_Organ = organ;
  v_gaudio_CurrentOrgan = organ;
  if (!both_paths_free()) return hau3_2HwlSeqStart(0);
  hau2_SendCnf(MOBI_HAU_CHANGE_ORGAN_REQ);
  return idle();
}

const t_OperationDescriptor* hau1_5SetEqualizer(t_FsmObject* obj) {
  save_request(obj);
  const u8 eq = payload<t_hau_Mobi_ByteReq>(obj)->v_Value;
  t_hau_Request& r = s_hau_Request;
  if (eq > 5) {
    hau2_SendErr(INVALID_PARAMETER);
    return idle();
  }
  r.s_DspConfig.v_MmiEqType = eq;
  r.v_MmiEqI2sType = eq;
  if (r.v_AudioRxPath == HAU_DSP_IOM2) return hau3_2HwlSeqStart(5);
  if (r.v_AudioRxPath == HAU_DSP_IIS) return hau3_2HwlSeqStart(9);
  s_hau_State.v_MmiEqType = eq;
  hau2_SendCnf(MOBI_HAU_SET_EQUALIZER_REQ);
  return idle();
}

// Wide-band speech is not offered by this handset's audio: an activation is refused, so
// that its client is not left waiting. Deactivation still clears a state set otherwise.
const t_OperationDescriptor* hau1_6Wbs(t_FsmObject* obj) {
  save_request(obj);
  t_hau_Request& r = s_hau_Request;
  if (r.v_RequestType == MOBI_HAU_ACTIVATE_WBS_REQ) {
    hau2_SendErr(UNSUPPORTED_SERVICE);
    return idle();
  }
  if (r.s_DspConfig.v_WbsState == 1) {
    bandwidth_update(11, false, 0, 0);
    r.s_DspConfig.v_WbsState = 0;
    if (r.v_AudioRxPath == HAU_DSP_IOM2) return hau3_2HwlSeqStart(4);
  }
  hau2_SendCnf(r.v_RequestType);
  return idle();
}

const t_OperationDescriptor* hau1_7Tty(t_FsmObject* obj) {
  save_request(obj);
  t_hau_Request& r = s_hau_Request;
  const bool on = r.v_RequestType == MOBI_HAU_ACTIVATE_TTY_REQ;
  const bool call_plug = hau1_81SearchSessionType(HAU_COM) != 0 && s_hau_State.v_Plug == 0;
  if (on == tty_active()) {
    hau2_SendCnf(r.v_RequestType);
    return idle();
  }
  s_hau_State.v_TtyState = on ? 1 : 0;
  if (!call_plug) {
    hau2_SendCnf(r.v_RequestType);
    return idle();
  }
  r.s_TtyConfig.v_TtyState = on ? 1 : 0;
  if (on) return hau3_2HwlSeqStart(7);
  hau3_TtyNow();
  hau1_ResolvePaths();
  return hau3_2HwlSeqStart(0);
}

const t_OperationDescriptor* hau1_8Vc(t_FsmObject* obj) {
  save_request(obj);
  t_hau_Request& r = s_hau_Request;
  const bool on = r.v_RequestType == MOBI_HAU_ACTIVATE_VC_REQ;
  const bool both_voice = r.v_AudioRxPath == HAU_DSP_IOM2 && r.v_AudioTxPath == HAU_DSP_IOM2;
  if (on && r.s_DspConfig.v_VcState == 0) {
    r.s_DspConfig.v_VcState = 1;
    if (both_voice && r.s_DspConfig.p_DspRxControl[hau_layout::rVc] == 1) return hau3_2HwlSeqStart(6);
  } else if (!on && r.s_DspConfig.v_VcState == 1) {
    r.s_DspConfig.v_VcState = 0;
    if (both_voice) return hau3_2HwlSeqStart(6);
  }
  hau2_SendCnf(r.v_RequestType);
  return idle();
}

const t_OperationDescriptor* hau1_9Mute(t_FsmObject* obj) {
  save_request(obj);
  s_hau_State.v_MuteStatus = s_hau_Request.v_RequestType == MOBI_HAU_AUDIO_MUTE_REQ;
  return hau3_2HwlSeqStart(2);
}

const t_OperationDescriptor* hau1_10GetMuteStatus(t_FsmObject* obj) {
  save_request(obj);
  auto* m = new_message<t_hau_Mobi_MuteStatusCnf>();
  if (!s_hau_State.v_MuteStatus) {
    m->v_MicroStatus = s_hau_Request.v_MicroStatus;
    m->v_SpeakerStatus = s_hau_Request.v_SpeakerStatus;
  }
  send_to_client(MOBI_HAU_GET_MUTE_STATUS_REQ + 1, m);
  return idle();
}

const t_OperationDescriptor* hau1_11SetVolume(t_FsmObject* obj) {
  save_request(obj);
  const auto* q = payload<t_hau_Mobi_VolumeReq>(obj);
  t_hau_Request& r = s_hau_Request;
  if (q->v_VolumeLeft < 1 || q->v_VolumeLeft > 14 || q->v_VolumeRight < 1 || q->v_VolumeRight > 14) {
    hau2_SendErr(INVALID_PARAMETER);
    return idle();
  }
  if (r.v_VolLSaved != 0 && r.v_VolRSaved != 0 && !(multipoly_playing != 0 && IsJavaState() != 0)) {
    // A tone holds the volume: the new one is what comes back after it.
    r.v_VolLSaved = q->v_VolumeLeft;
    r.v_VolRSaved = q->v_VolumeRight;
    hau2_SendCnf(MOBI_HAU_SET_VOLUME_REQ);
    return idle();
  }
  r.v_VolL = q->v_VolumeLeft;
  r.v_VolR = q->v_VolumeRight;
  return hau3_2HwlSeqStart(3);
}

const t_OperationDescriptor* hau1_12GetVolume(t_FsmObject* obj) {
  save_request(obj);
  const t_hau_Request& r = s_hau_Request;
  auto* m = new_message<t_hau_Mobi_GetVolumeCnf>();
  m->v_VolumeLeft = r.v_VolLSaved != 0 ? r.v_VolLSaved : r.v_VolL;
  m->v_VolumeRight = r.v_VolRSaved != 0 ? r.v_VolRSaved : r.v_VolR;
  m->v_MinVolume = 1;
  m->v_MaxVolume = 14;
  send_to_client(MOBI_HAU_GET_VOLUME_REQ + 1, m);
  return idle();
}

// The test organ's parameters are not offered: both requests are refused.
const t_OperationDescriptor* hau1_13TestParam(t_FsmObject* obj) {
  save_request(obj);
  hau2_SendErr(UNSUPPORTED_SERVICE);
  return idle();
}

const t_OperationDescriptor* hau1_14AudioLoop(t_FsmObject* obj) {
  save_request(obj);
  const t_hau_Request& r = s_hau_Request;
  if (r.v_RequestType == MOBI_HAU_STOP_AUDIO_LOOP_REQ) {
    hwlaud3_0Ioctl(0, 0, HWLAUD_STOP_AUDIO_LOOP, nullptr);
    hau2_SendCnf(r.v_RequestType);
    return idle();
  }
  const u8 mode = payload<t_hau_Mobi_ByteReq>(obj)->v_Value;
  if (r.v_Organ > ANALOG_IN) {
    hau2_SendErr(UNSUPPORTED_SERVICE);
    return idle();
  }
  // The conversion table has two entries: another mode is refused, not read past it.
  if (mode > 1) {
    hau2_SendErr(INVALID_PARAMETER);
    return idle();
  }
  t_hwlaud_IoctlStartAudioLoop loop{a_hau_LoopModeConversion[mode]};
  hwlaud3_0Ioctl(0, 0, HWLAUD_START_AUDIO_LOOP, &loop);
  hau2_SendCnf(r.v_RequestType);
  return idle();
}

const t_OperationDescriptor* hau1_15ChangePlug(t_FsmObject* obj) {
  const u8 plug = payload<t_hau_Mobi_ByteReq>(obj)->v_Value;
  s_hau_State.v_Plug = plug;
  if (!tty_active() || hau1_81SearchSessionType(HAU_COM) == 0) return idle();
  save_request(obj);
  if (plug != 0) {
    s_hau_Request.s_TtyConfig.v_TtyState = 0;
    hau3_TtyNow();
    hau1_ResolvePaths();
    return hau3_2HwlSeqStart(0);
  }
  s_hau_Request.s_TtyConfig.v_TtyState = 1;
  return hau3_2HwlSeqStart(7);
}

const t_OperationDescriptor* hau1_70UnknownMessage(t_FsmObject* obj) {
  din3_0GeneralDefense(DIN_NON_FATAL, kErrUnknownOp, obj->u_ReceivedObj.p_MessageAddress->v_OperationType, 0);
  return nullptr;
}

constexpr t_OperationType s_hau_MsgMemorized[] = {
    MOBI_HAU_INIT_REQ,           MOBI_HAU_OPEN_REQ,           MOBI_HAU_UPDATE_REQ,          MOBI_HAU_CLOSE_REQ,
    MOBI_HAU_CHANGE_ORGAN_REQ,   MOBI_HAU_SET_VOLUME_REQ,     MOBI_HAU_GET_VOLUME_REQ,      MOBI_HAU_SET_EQUALIZER_REQ,
    MOBI_HAU_ACTIVATE_WBS_REQ,   MOBI_HAU_DEACTIVATE_WBS_REQ, MOBI_HAU_ACTIVATE_TTY_REQ,    MOBI_HAU_DEACTIVATE_TTY_REQ,
    MOBI_HAU_ACTIVATE_VC_REQ,    MOBI_HAU_DEACTIVATE_VC_REQ,  MOBI_HAU_AUDIO_MUTE_REQ,      MOBI_HAU_AUDIO_UNMUTE_REQ,
    MOBI_HAU_GET_MUTE_STATUS_REQ, MOBI_HAU_SET_TEST_PARAM_REQ, MOBI_HAU_GET_TEST_PARAM_REQ, MOBI_HAU_START_AUDIO_LOOP_REQ,
    MOBI_HAU_STOP_AUDIO_LOOP_REQ, MOBI_HAU_CHANGE_PLUG_IND,   MOBI_HAU_SET_AUDIOPATH_REQ,   RTK_OP_LIST_END};

#define HAU_ROW(handler, op) RTK_FSM_ROW(handler, RTK_NEXT_STATE_FROM_HANDLER, op)

}  // namespace

const t_OperationDescriptor s_hau_Init[] = {HAU_ROW(hau1_0Init, MOBI_HAU_INIT_REQ),
                                            RTK_FSM_ROW(hau1_70UnknownMessage, nullptr, RTK_OP_DEFAULT)};

const t_OperationDescriptor s_hau_Idle[] = {
    HAU_ROW(hau1_0Init, MOBI_HAU_INIT_REQ),
    HAU_ROW(hau1_1Open, MOBI_HAU_OPEN_REQ),
    HAU_ROW(hau1_2Close, MOBI_HAU_CLOSE_REQ),
    HAU_ROW(hau1_3Update, MOBI_HAU_UPDATE_REQ),
    HAU_ROW(hau1_4ChangeOrgan, MOBI_HAU_CHANGE_ORGAN_REQ),
    HAU_ROW(hau1_5SetEqualizer, MOBI_HAU_SET_EQUALIZER_REQ),
    HAU_ROW(hau1_6Wbs, MOBI_HAU_ACTIVATE_WBS_REQ),
    HAU_ROW(hau1_6Wbs, MOBI_HAU_DEACTIVATE_WBS_REQ),
    HAU_ROW(hau1_7Tty, MOBI_HAU_ACTIVATE_TTY_REQ),
    HAU_ROW(hau1_7Tty, MOBI_HAU_DEACTIVATE_TTY_REQ),
    HAU_ROW(hau1_8Vc, MOBI_HAU_ACTIVATE_VC_REQ),
    HAU_ROW(hau1_8Vc, MOBI_HAU_DEACTIVATE_VC_REQ),
    HAU_ROW(hau1_9Mute, MOBI_HAU_AUDIO_MUTE_REQ),
    HAU_ROW(hau1_9Mute, MOBI_HAU_AUDIO_UNMUTE_REQ),
    HAU_ROW(hau1_10GetMuteStatus, MOBI_HAU_GET_MUTE_STATUS_REQ),
    HAU_ROW(hau1_11SetVolume, MOBI_HAU_SET_VOLUME_REQ),
    HAU_ROW(hau1_12GetVolume, MOBI_HAU_GET_VOLUME_REQ),
    HAU_ROW(hau1_13TestParam, MOBI_HAU_SET_TEST_PARAM_REQ),
    HAU_ROW(hau1_13TestParam, MOBI_HAU_GET_TEST_PARAM_REQ),
    HAU_ROW(hau1_14AudioLoop, MOBI_HAU_START_AUDIO_LOOP_REQ),
    HAU_ROW(hau1_14AudioLoop, MOBI_HAU_STOP_AUDIO_LOOP_REQ),
    HAU_ROW(hau1_15ChangePlug, MOBI_HAU_CHANGE_PLUG_IND),
    HAU_ROW(hau7_SetAudioPathReq, MOBI_HAU_SET_AUDIOPATH_REQ),
    RTK_FSM_ROW(hau1_70UnknownMessage, nullptr, RTK_OP_DEFAULT)};

const t_OperationDescriptor s_hau_Wait[] = {
    HAU_ROW(hau3_8HwlComplete, HAU_HWL_COMPLETE_IND),
    RTK_FSM_ROW(hau3_9PowerOnComplete, nullptr, HAU_POWER_TIMER_OP),
    {{.p_OpTypeToMemorize = s_hau_MsgMemorized}, nullptr, RTK_OP_SAVE},
    RTK_FSM_ROW(hau1_70UnknownMessage, nullptr, RTK_OP_DEFAULT)};

namespace {
constexpr t_StateName a_hau_StateNames[] = {{s_hau_Init, "s_hau_Init"}, {s_hau_Idle, "s_hau_Idle"}, {s_hau_Wait, "s_hau_Wait"}};
constexpr t_NameRow a_hau_OperationNames[] = {
    {MOBI_HAU_INIT_REQ, "MOBI_HAU_INIT_REQ"},
    {HAU_HWL_COMPLETE_IND, "HAU_HWL_COMPLETE_IND"},
    {HAU_POWER_TIMER_OP, "HAU_POWER_TIMER"},
    {MOBI_HAU_OPEN_REQ, "MOBI_HAU_OPEN_REQ"},
    {MOBI_HAU_UPDATE_REQ, "MOBI_HAU_UPDATE_REQ"},
    {MOBI_HAU_CLOSE_REQ, "MOBI_HAU_CLOSE_REQ"},
    {MOBI_HAU_CHANGE_ORGAN_REQ, "MOBI_HAU_CHANGE_ORGAN_REQ"},
    {MOBI_HAU_SET_VOLUME_REQ, "MOBI_HAU_SET_VOLUME_REQ"},
    {MOBI_HAU_GET_VOLUME_REQ, "MOBI_HAU_GET_VOLUME_REQ"},
    {MOBI_HAU_SET_EQUALIZER_REQ, "MOBI_HAU_SET_EQUALIZER_REQ"},
    {MOBI_HAU_ACTIVATE_WBS_REQ, "MOBI_HAU_ACTIVATE_WBS_REQ"},
    {MOBI_HAU_DEACTIVATE_WBS_REQ, "MOBI_HAU_DEACTIVATE_WBS_REQ"},
    {MOBI_HAU_ACTIVATE_TTY_REQ, "MOBI_HAU_ACTIVATE_TTY_REQ"},
    {MOBI_HAU_DEACTIVATE_TTY_REQ, "MOBI_HAU_DEACTIVATE_TTY_REQ"},
    {MOBI_HAU_ACTIVATE_VC_REQ, "MOBI_HAU_ACTIVATE_VC_REQ"},
    {MOBI_HAU_DEACTIVATE_VC_REQ, "MOBI_HAU_DEACTIVATE_VC_REQ"},
    {MOBI_HAU_AUDIO_MUTE_REQ, "MOBI_HAU_AUDIO_MUTE_REQ"},
    {MOBI_HAU_AUDIO_UNMUTE_REQ, "MOBI_HAU_AUDIO_UNMUTE_REQ"},
    {MOBI_HAU_GET_MUTE_STATUS_REQ, "MOBI_HAU_GET_MUTE_STATUS_REQ"},
    {MOBI_HAU_SET_TEST_PARAM_REQ, "MOBI_HAU_SET_TEST_PARAM_REQ"},
    {MOBI_HAU_GET_TEST_PARAM_REQ, "MOBI_HAU_GET_TEST_PARAM_REQ"},
    {MOBI_HAU_START_AUDIO_LOOP_REQ, "MOBI_HAU_START_AUDIO_LOOP_REQ"},
    {MOBI_HAU_STOP_AUDIO_LOOP_REQ, "MOBI_HAU_STOP_AUDIO_LOOP_REQ"},
    {MOBI_HAU_CHANGE_PLUG_IND, "MOBI_HAU_CHANGE_PLUG_IND"},
    {MOBI_HAU_SET_AUDIOPATH_REQ, "MOBI_HAU_SET_AUDIOPATH_REQ"}};
}  // namespace

const t_ProcessNames s_NAMES_HAU = {"HAU", a_hau_StateNames, a_hau_OperationNames, {}};

void hau0_0InitProcess() {
  s_hau_Request = t_hau_Request{};
  s_hau_State = t_hau_State{};
  s_hau_BandwidthState = t_hau_BandwidthState{};
  v_hau_ListId.v_Count = 0;
  s_hau_ConstraintList = kAllAllowed;
  p_hau_RwAudioParams = nullptr;
  p_Nv_AudioParam = nullptr;
  gv_check_MuteStatus = 0;
  gv_check_BTActivateState_for_audio = 0;
  gv_early_assignment_check = 0;
  gv_AudioAmp_OrganType = 0;
  gv_AudioAmp_OrganIndex = 0;
  gv_plugoutcheck_quietmode_for_audio = 0;
  hau3_InitData();
  t_ProcessInstance instance = 0;
  Rtk05_3CreateProcessInstance(HAU_PROCESS, &instance);
}

// ---- answers ------------------------------------------------------------------------------------------
void hau2_SendCnf(t_OperationType request) {
  const t_OperationType op = static_cast<t_OperationType>(request + 1);
  bool known = false;
  for (const t_OperationType* p = s_hau_MsgMemorized; *p != RTK_OP_LIST_END; ++p) known |= *p == request;
  if (!known || request == MOBI_HAU_CHANGE_PLUG_IND || request == MOBI_HAU_SET_AUDIOPATH_REQ) {
    din3_0GeneralDefense(DIN_FATAL, kErrAnswerCode, request, 0);
    return;
  }
  tra1_3trace(HAU_PROCESS, "confirm 0x%04X to 0x%04X", op, client());
  send_to_client(op, new_message<t_MsgHeader>());
  if (request == MOBI_HAU_OPEN_REQ) indicate(MOBI_HAU_OPEN_IND, s_hau_Request.v_SessionId & 0xFF);
  if (request == MOBI_HAU_CLOSE_REQ) indicate(MOBI_HAU_CLOSE_IND, s_hau_Request.v_SessionId & 0xFF);
  if (request == MOBI_HAU_CHANGE_ORGAN_REQ) indicate(MOBI_HAU_CHANGE_ORGAN_IND, s_hau_Request.v_Organ);
}

void hau2_SendErr(u32 code) {
  auto* m = new_message<t_hau_Mobi_Err>();
  m->v_RequestType = s_hau_Request.v_RequestType;
  m->v_ErrorCode = code;
  din3_0GeneralDefense(DIN_NON_FATAL, kErrAnswer | code, s_hau_Request.v_RequestType, 0);
  tra1_3trace(HAU_PROCESS, "error %u for 0x%04X", unsigned(code), s_hau_Request.v_RequestType);
  send_to_client(MOBI_HAU_ERR, m);
}

// ---- queries ----------------------------------------------------------------------------------------------
u8 hau1_InCall() { return CheckInCallState(); }

u8 hau1_84ActiveSessionType() {
  RtkEnterRegion();
  u8 type = HAU_NONE;
  if (v_hau_ListId.v_Count != 0) {
    const t_hau_SessionData& s = v_hau_ListId.a_Session[v_hau_ListId.v_Count - 1];
    type = gaudio3_12IsMidiSessionId(s.v_SessionId) != 0 ? u8{HAU_MIDI_IP} : s.v_AudioType;
  }
  RtkLeaveRegion();
  return type;
}

u8 hau1_81SearchSessionType(u8 type) { return count_of(type) != 0 ? 1 : 0; }

u8 hau1_65ExceptionCloseDefaultPathSetting() {
  if (hau1_InCall() != 0 && gaudio3_15IsCallSessionOpenStatus() != 0) {
    if (gaudio5_13GetExceptionOfSetDefaultPath() == 1) {
      gaudio5_12SetExceptionOfSetDefaultPath(2);
      return 1;
    }
    return gaudio3_13IsToneClosingStatus() != 0 ? 1 : 0;
  }
  return 0;
}

// ---- the audio parameters ---------------------------------------------------------------------
const u8* hau1_ReadAudioParam() {
  const u8* p = v_hen_AudioNvOn != 0 ? p_Nv_AudioParam : hfd2_30ReadBlockNameInRamImage(HAU_PARAM_BLOCK);
  if (p == nullptr) din3_0GeneralDefense(DIN_FATAL, kErrNoParams, 0, 0);
  return p;
}

void hau1_WriteAudioParam(const u8* record) {
  if (v_hen_AudioNvOn != 0) {
    std::memcpy(v_Nv_AudioParam, record, HAU_AUDIO_PARAM_BYTES);
    p_Nv_AudioParam = v_Nv_AudioParam;
    (void)Nvmgr0_AccessNvBlock(HAU_NV_BLOCK, v_Nv_AudioParam, 2, 0);
  } else {
    (void)hfd2_31SaveBlockNameInRamImage(HAU_PARAM_BLOCK, record);
  }
}

void hau1_102SetNvAudioParam() {
  if (v_hen_AudioNvOn == 0) return;
  (void)Nvmgr0_AccessNvBlock(HAU_NV_BLOCK, v_Nv_AudioParam, 0, 0);
  p_Nv_AudioParam = v_Nv_AudioParam;
}

const u8* hau1_AmpSetting(u8 n) {
  if (p_Nv_AudioParam == nullptr || n >= HAU_AMP_SETTINGS) return nullptr;
  return p_Nv_AudioParam + hau_layout::kAmp + n * hau_layout::kAmpBytes;
}

// ---- path resolution ------------------------------------------------------------------------------
void hau1_ResolvePaths() {
  t_hau_Request& r = s_hau_Request;
  t_hau_BaiConfig& b = r.s_BaiConfig;
  r.v_AudioRxPath = HAU_UNUSED_AUDIOPATH;
  r.v_AudioTxPath = HAU_UNUSED_AUDIOPATH;
  const u8 fens = s_hau_ConstraintList.v_DspFensAct;
  s_hau_ConstraintList = kAllAllowed;
  s_hau_ConstraintList.v_DspFensAct = fens;
  t_hau_SessionList& l = v_hau_ListId;
  if (l.v_Count == 0) {
    r.v_MicroStatus = HAU_OFF;
    r.v_SpeakerStatus = HAU_OFF;
    if (r.v_VolLSaved != 0) r.v_VolL = r.v_VolLSaved;
    if (r.v_VolRSaved != 0) r.v_VolR = r.v_VolRSaved;
    r.v_VolLSaved = 0;
    r.v_VolRSaved = 0;
    return;
  }
  const bool call_open = count_of(HAU_COM) != 0;
  const t_hau_SessionData& s = l.a_Session[l.v_Count - 1];
  r.v_AudioRxPath = s.v_AudioRxPath;
  if (s.v_AudioRxPath == HAU_SC_IIS || s.v_AudioRxPath == HAU_EXT_IIS || s.v_AudioRxPath == HAU_DSP_IIS) {
    b.v_AudioFreq = s.v_AudioFreq;
    r.v_DspI2sPath = s_hau_State.v_DspI2sPathType;
  }
  r.v_AudioTxPath = s.v_AudioTxPath;
  if (s.v_AudioTxPath == HAU_DSP_IOM2) b.v_AudioTxFreq = s.v_AudioTxFreq;
  r.v_MicroStatus = s.v_MicroStatus;
  r.v_SpeakerStatus = s.v_SpeakerStatus;
  if (constraint_of(s.v_AudioType) != nullptr && !call_open) and_constraints(*constraint_of(s.v_AudioType));
  if (r.v_AudioRxPath == HAU_SC_IIS && r.v_Organ == BLUETOOTH) r.v_AudioTxPath = HAU_DSP_IOM2;
  // A tone or a MIDI melody outside a call plays at volume 8; the volume comes back when
  // the last of them closes.
  const bool tone_like = s.v_AudioType == HAU_TONE || s.v_AudioType == HAU_MIDI_IP;
  if ((tone_like && hau1_InCall() == 0) || (s.v_AudioType == HAU_TONE && hmel1_62IsRingbackTone() != 0)) {
    if (r.v_VolLSaved == 0 && r.v_VolRSaved == 0) {
      r.v_VolLSaved = r.v_VolL;
      r.v_VolRSaved = r.v_VolR;
    }
    r.v_VolL = kToneVolume;
    r.v_VolR = kToneVolume;
  } else if (r.v_VolLSaved != 0 && r.v_VolRSaved != 0 && count_of(HAU_TONE) == 0 && count_of(HAU_MIDI_IP) == 0) {
    r.v_VolL = r.v_VolLSaved;
    r.v_VolR = r.v_VolRSaved;
    r.v_VolLSaved = 0;
    r.v_VolRSaved = 0;
  }
  for (u32 k = l.v_Count - 1; k > 0; --k) {
    const t_hau_SessionData& o = l.a_Session[k - 1];
    if (r.v_AudioRxPath == HAU_UNUSED_AUDIOPATH && !(o.v_AudioRxPath == HAU_SC_IIS && r.v_Organ == BLUETOOTH)) {
      r.v_AudioRxPath = o.v_AudioRxPath;
      b.v_AudioFreq = o.v_AudioFreq;
    }
    if (r.v_AudioTxPath == HAU_UNUSED_AUDIOPATH) {
      r.v_AudioTxPath = o.v_AudioTxPath;
      b.v_AudioTxFreq = o.v_AudioTxFreq;
    }
    if (o.v_MicroStatus != HAU_NO_PREF) {
      r.v_MicroStatus = r.v_MicroStatus == HAU_NO_PREF ? o.v_MicroStatus : static_cast<u8>(r.v_MicroStatus & o.v_MicroStatus);
    }
    if (o.v_SpeakerStatus != HAU_NO_PREF) {
      r.v_SpeakerStatus =
          r.v_SpeakerStatus == HAU_NO_PREF ? o.v_SpeakerStatus : static_cast<u8>(r.v_SpeakerStatus & o.v_SpeakerStatus);
    }
    if (constraint_of(o.v_AudioType) != nullptr) and_constraints(*constraint_of(o.v_AudioType));
  }
  if (r.v_MicroStatus == HAU_NO_PREF) r.v_MicroStatus = HAU_OFF;
  if (r.v_SpeakerStatus == HAU_NO_PREF) r.v_SpeakerStatus = HAU_OFF;
  tra1_3trace(HAU_PROCESS, "paths: receive %u, transmit %u, microphone %u, speaker %u, volume %u/%u", r.v_AudioRxPath,
              r.v_AudioTxPath, r.v_MicroStatus, r.v_SpeakerStatus, r.v_VolL, r.v_VolR);
}

// ---- the DSP's hardware mode --------------------------------------------------------------------------
void hau1_SwitchDspHwMode() {
  bool needed = false;
  bool high = false;
  for (u32 i = 0; i < v_hau_ListId.v_Count; ++i) {
    const t_hau_SessionData& s = v_hau_ListId.a_Session[i];
    const bool rx_off = s.v_AudioRxPath == HAU_SC_IIS || s.v_AudioRxPath == HAU_BAI_IO ||
                        s.v_AudioRxPath == HAU_UNUSED_AUDIOPATH;
    const bool tx_off = s.v_AudioTxPath == HAU_BAI_IO || s.v_AudioTxPath == HAU_UNUSED_AUDIOPATH;
    needed |= !(rx_off && tx_off);
    high |= s.v_AudioType == HAU_AMR_RECORD && (s.v_RxBandwidth != 0 || s.v_TxBandwidth != 0);
    high |= s.v_AudioType == HAU_PCM_RECORD && s.v_AudioTxFreq == 2;
  }
  const bool on = (s_hau_State.v_DspState & 1) != 0;
  const bool was_high = (s_hau_State.v_DspState & 2) != 0;
  if (needed && !on) {
    hwlaud3_0Ioctl(0, 0, 20, nullptr);
    dsp_frequency(high);
  } else if (!needed && on) {
    if (was_high) dsp_frequency(false);
    hwlaud3_0Ioctl(0, 0, HWLAUD_DSP_OFF, nullptr);
    high = false;
  } else if (needed && high != was_high) {
    dsp_frequency(high);
  } else if (!needed) {
    high = false;
  }
  s_hau_State.v_DspState = (needed ? 1u : 0u) | (high ? 2u : 0u);
}
