// The audio services' session and path calls (see audio/gaudio_session.h): each becomes a
// request to the audio handler HAU, sent as the audio services' process GAUDIO.
#include "audio/gaudio_session.h"

#include <cstring>

#include "audio/gaudio.h"
#include "audio/gaudio_midi.h"
#include "gaudio_internal.h"
#include "hwlayer/hau.h"
#include "hwlayer/mel.h"
#include "kernel/rtk.h"
#include "trace/trace.h"

u8 v_gaudio_CurrentOrgan = 0;
u8 v_commp_I2sPathOn = 0;
u16 v_commp_VolumeLeft = 0x8000;
u16 v_commp_VolumeRight = 0x8000;
u8 v_iis_Rxpath = HAU_UNUSED_AUDIOPATH;
u8 v_iis_Txpath = HAU_UNUSED_AUDIOPATH;
u8 v_iis_Organ = 0;
u8 v_iis_PathControlActive = 0;
u32 v_gaudio_ComSessionId = 0;
u8 v_gaudio_MicroMuteStatus = 0;

namespace {

constexpr u32 kEarJack = 0x1;
constexpr u8 kMidiKind = 3;

u32 v_gaudio_SessionCounter = 0;
u8 v_gaudio_SkipDefaultPath = 0;

template <class T>
T* new_request() {
  auto* m = static_cast<T*>(RtkGetMemory(sizeof(T)));
  std::memset(static_cast<void*>(m), 0, sizeof(T));
  reinterpret_cast<t_MsgHeader*>(m)->v_Length = sizeof(T);
  return m;
}

u8 send(t_OperationType op, void* m) {
  if (Rtk05_2SendMsgToProcess(GAUDIO_PROCESS, HAU_PROCESS, op, m) != RTK_OK) {
    RtkReleaseMemory(m);
    return GAUDIO_REFUSED;
  }
  return GAUDIO_OK;
}

u8 send_byte(t_OperationType op, u8 value) {
  auto* m = new_request<t_hau_Mobi_ByteReq>();
  m->v_Value = value;
  return send(op, m);
}

u8 send_bare(t_OperationType op) { return send(op, new_request<t_MsgHeader>()); }

u8 send_update(u32 session, u8 micro, u8 speaker) {
  auto* m = new_request<t_hau_Mobi_UpdateReq>();
  m->v_SessionId = session;
  m->v_MicroStatus = micro;
  m->v_SpeakerStatus = speaker;
  m->v_ConfigStatus = 0;
  return send(MOBI_HAU_UPDATE_REQ, m);
}

// Which actions a session allows: the current sessions, the voice call's, any other.
bool action_allowed(s32 session, u8 action) {
  if (session == -1) return action <= GAUDIO_UNMUTE || action == GAUDIO_GET_USER_MICRO_STATUS;
  if (v_gaudio_ComSessionId != 0 && u32(session) == v_gaudio_ComSessionId) {
    return action == GAUDIO_ORGAN_CHANGE || (action >= GAUDIO_MUTE && action <= GAUDIO_RESET_USER_MICRO);
  }
  return action == GAUDIO_ORGAN_CHANGE || action == GAUDIO_SET_USER_MICRO || action == GAUDIO_RESET_USER_MICRO;
}

}  // namespace

void gaudio2_InitSessionData() {
  v_gaudio_SessionCounter = 0;
  v_gaudio_SkipDefaultPath = 0;
  v_gaudio_ComSessionId = 0;
  v_gaudio_MicroMuteStatus = 0;
}

void gaudio1_0Init() {
  v_gaudio_CurrentOrgan = 0;
  v_commp_I2sPathOn = 0;
  v_commp_VolumeLeft = 0x8000;
  v_commp_VolumeRight = 0x8000;
  v_iis_Rxpath = HAU_UNUSED_AUDIOPATH;
  v_iis_Txpath = HAU_UNUSED_AUDIOPATH;
  v_iis_Organ = 0;
  v_iis_PathControlActive = 0;
  gaudio2_InitSessionData();
  gaudio3_InitMidi();
  (void)send_bare(MOBI_HAU_INIT_REQ);
}

u8 gaudio2_0OpenSession(const t_gaudio_SessionDescriptor* d, u32* session) {
  if (d == nullptr || session == nullptr) return GAUDIO_REFUSED;
  ++v_gaudio_SessionCounter;
  const u32 id = (v_gaudio_SessionCounter << 8) | d->v_CodecKind;
  auto* m = new_request<t_hau_Mobi_OpenReq>();
  m->v_SessionId = id;
  m->v_AudioType = d->v_AudioType;
  m->v_AudioPath = d->v_AudioPath;
  m->v_MicroStatus = d->v_MicroStatus;
  m->v_SpeakerStatus = d->v_SpeakerStatus;
  m->v_IisAudioFreq = d->v_IisAudioFreq;
  m->v_RX_Bandwidth = d->v_RxBandwidth;
  m->v_TX_Bandwidth = d->v_TxBandwidth;
  m->v_Iom2AudioFreq = 1;
  const u8 r = send(MOBI_HAU_OPEN_REQ, m);
  if (r != GAUDIO_OK) return r;
  *session = id;
  if (d->v_AudioType == HAU_COM) v_gaudio_ComSessionId = id;
  tra1_3trace(GAUDIO_PROCESS, "session 0x%08X opened: type %u, path %u", unsigned(id), d->v_AudioType, d->v_AudioPath);
  return GAUDIO_OK;
}

u8 gaudio2_1CloseSession(u32 session) {
  auto* m = new_request<t_hau_Mobi_CloseReq>();
  m->v_SessionId = session;
  tra1_3trace(GAUDIO_PROCESS, "session 0x%08X closing", unsigned(session));
  if (session == v_gaudio_ComSessionId) v_gaudio_ComSessionId = 0;
  return send(MOBI_HAU_CLOSE_REQ, m);
}

u8 gaudio5_0ControlAudioPath(s32 session, const u8* config, u8 action, void* out) {
  if (!action_allowed(session, action)) return GAUDIO_REFUSED;
  const bool call = session != -1 && u32(session) == v_gaudio_ComSessionId;
  switch (action) {
    case GAUDIO_ORGAN_CHANGE:
      if (config == nullptr) return GAUDIO_REFUSED;
      v_gaudio_CurrentOrgan = config[0];
      return send_byte(MOBI_HAU_CHANGE_ORGAN_REQ, config[0]);
    case GAUDIO_SET_DEFAULT_ORGAN:
      if (config == nullptr) return GAUDIO_REFUSED;
      v_gaudio_CurrentOrgan = config[1];
      return send_byte(MOBI_HAU_CHANGE_ORGAN_REQ, config[1]);
    case GAUDIO_MUTE: return call ? send_update(u32(session), 0, 0) : send_bare(MOBI_HAU_AUDIO_MUTE_REQ);
    case GAUDIO_UNMUTE: return call ? send_update(u32(session), 1, 1) : send_bare(MOBI_HAU_AUDIO_UNMUTE_REQ);
    case GAUDIO_SET_USER_MICRO: return send_update(u32(session), 1, 3);
    case GAUDIO_RESET_USER_MICRO: return send_update(u32(session), 0, 3);
    case GAUDIO_GET_USER_MICRO_STATUS:
      if (out == nullptr) return GAUDIO_REFUSED;
      *static_cast<u8*>(out) = v_gaudio_MicroMuteStatus;
      return send_bare(MOBI_HAU_GET_MUTE_STATUS_REQ);
    default: return GAUDIO_REFUSED;
  }
}

u8 gaudio5_1AudioAlgorithm(s32, u32, u8 on, u8) {
  return send_bare(on != 0 ? MOBI_HAU_ACTIVATE_VC_REQ : MOBI_HAU_DEACTIVATE_VC_REQ);
}

u8 gaudio5_2VolumeControl(s32, u8 direction, u8 left, u8 right) {
  if (direction != 1) return GAUDIO_REFUSED;
  auto* m = new_request<t_hau_Mobi_VolumeReq>();
  m->v_VolumeLeft = left;
  m->v_VolumeRight = right;
  return send(MOBI_HAU_SET_VOLUME_REQ, m);
}

void gaudio5_6PathSetUsingOrgan(u8 rx_path, u8 tx_path, u8 organ) {
  auto* m = new_request<t_hau_Mobi_SetAudioPathReq>();
  m->v_AudioPath = rx_path == HAU_UNUSED_AUDIOPATH ? tx_path : rx_path;
  m->v_Organ = organ;
  (void)send(MOBI_HAU_SET_AUDIOPATH_REQ, m);
}

void gaudio5_7DefaultPathSetting() {
  (void)hau7_0CtrlAudioAmp(4, 0);
  hmel6_78StopAudioAmpOnTimer();
}

void gaudio5_9DefaultOrganSetting() {
  const u8 organ = (DeviceState & kEarJack) != 0 ? HEADSET_SPEECH_2_CHANNELS : NORMAL_1_INNER_SPEAKER;
  v_gaudio_CurrentOrgan = organ;
  (void)send_byte(MOBI_HAU_CHANGE_ORGAN_REQ, organ);
}

void gaudio5_11CallOffOrganSetting() { gaudio5_9DefaultOrganSetting(); }

void gaudio5_12SetExceptionOfSetDefaultPath(u8 value) { v_gaudio_SkipDefaultPath = value == 1 ? 1 : 0; }
u8 gaudio5_13GetExceptionOfSetDefaultPath() { return v_gaudio_SkipDefaultPath; }

u8 gaudio3_10IsPlaybackPauseStatus() { return 0; }
u8 gaudio3_12IsMidiSessionId(u32 session) { return (session & 0xFF) == kMidiKind ? 1 : 0; }
u8 gaudio3_13IsToneClosingStatus() { return 0; }
u8 gaudio3_15IsCallSessionOpenStatus() { return hau1_81SearchSessionType(HAU_COM); }
u8 gaudio4_10IsRecordingStatus() {
  return (hau1_81SearchSessionType(HAU_AMR_RECORD) != 0 || hau1_81SearchSessionType(HAU_PCM_RECORD) != 0) ? 1 : 0;
}

u8 commp4_0ControlAudioPath(u8 on) {
  if (on > 1) return GAUDIO_REFUSED;
  v_commp_I2sPathOn = on;
  return GAUDIO_OK;
}

u8 commp4_1ControlVolume(u16 left, u16 right, t_gaudio_Completion completion, void* request) {
  if (left > 0x8000 || right > 0x8000) return GAUDIO_REFUSED;
  v_commp_VolumeLeft = left;
  v_commp_VolumeRight = right;
  if (completion != nullptr) completion(request);
  return GAUDIO_OK;
}
