// Multi-poly melodies (MIDI and XMF files, converted iMelody tunes): the melody process
// opens one MIDI session of the audio services, writes the file into it and starts it; the
// player's end of data repeats it by the play mode or stops it. One plays at a time.
// Idle (nothing playing, no session) -> playing: a successful start. Playing -> idle: a
// stop, a new start, the end of data without repetition, a player error, or a refused start
// of playback (the session is then closed and nothing is marked playing).
#include <cstring>

#include "audio/gaudio.h"
#include "audio/gaudio_midi.h"
#include "audio/gaudio_session.h"
#include "hau_state.h"
#include "hmel_state.h"
#include "hwlayer/hau.h"
#include "hwlayer/mel_imelody.h"
#include "hwlayer/mel_midi.h"
#include "init/defense.h"
#include "kernel/rtk.h"
#include "mmi_core/lk_mcc.h"
#include "startup/din_services.h"
#include "trace/trace.h"

namespace {

constexpr u32 kErrNoData = 0x11011409;
constexpr u32 kErrSize = 0x11000C12;
constexpr u32 kErrOpen = 0x11000C0E;
constexpr u32 kErrWrite = 0x11080B13;
constexpr u32 kErrGetVolume = 0x11080B11;
constexpr u32 kErrStart = 0x11080B0F;
constexpr u32 kErrStartClose = 0x11080B0C;
constexpr u32 kErrStartOrgan = 0x11080B0A;
constexpr u32 kErrStopOrgan = 0x11080C0A;
constexpr u32 kErrStopClose = 0x11080C0C;
constexpr u8 kNoOrgan = 153;
constexpr u8 kNoStoredVolume = 8;

u8 MelData[MEL_DATA_SIZE];  // the shared melody buffer

u32 MultiPolySessionId = 0;
u16 sw_midi_playmode = 0;
u8 current_multipoly_priority = 0;
u16 gv_MelodyId = 0;
u8 gv_MidiSessionStoredVol = kNoStoredVolume;
u8 gv_UpdateMidiSessionStoredVol = 0;
u8 gv_MIDIMuteState = 0;
u8 gv_MIDIMute_Restore = 0;
u8 v_connect_start = 0;
u32 gv_midi_playtime = 0;

// Mute and unmute act on the current sessions (the audio services take them only so).
void path(u8 action) {
  const u8 none = 0;
  (void)gaudio5_0ControlAudioPath(-1, &none, action, nullptr);
}
// "No organ" (153) leaves the session to the default organ: the audio handler takes no
// request for it.
u8 organ(u8 value) {
  if (value == kNoOrgan) return GAUDIO_OK;
  return gaudio5_0ControlAudioPath(static_cast<s32>(MultiPolySessionId), &value, GAUDIO_ORGAN_CHANGE, nullptr);
}

void send_multipoly(u8 command, u16 id, u8 level, u16 play_mode, u8 priority, const u8* data, u32 size) {
  auto* m = static_cast<t_hm_MultiPolyMelodyReq*>(RtkGetMemory(sizeof(t_hm_MultiPolyMelodyReq)));
  m->v_Command = command;
  m->v_MelodyId = id;
  m->v_VolumeLevel = level;
  m->v_PlayMode = play_mode;
  m->v_Priority = priority;
  m->p_MelodyData = data;
  m->v_MelodyDataSize = size;
  Rtk05_2SendMsgToProcess(hmel_Caller(), MEL_PROCESS, MOBI_MEL_MULTIPOLY_MELODY_REQ, m);
}

// Closes the session after a failure at start: nothing is left marked playing.
void abandon(u32 close_fatal) {
  if (gaudio2_1CloseSession(MultiPolySessionId) != GAUDIO_OK) din3_0GeneralDefense(DIN_FATAL, close_fatal, 0, 0);
  multipoly_playing = 0;
  gv_MelodyId = 0;
  current_multipoly_priority = 0;
  gv_midi_playtime = 0;
}

}  // namespace

void hmel8_InitData() {
  std::memset(MelData, 0xFF, sizeof MelData);
  MultiPolySessionId = 0;
  sw_midi_playmode = 0;
  current_multipoly_priority = 0;
  gv_MelodyId = 0;
  gv_MidiSessionStoredVol = kNoStoredVolume;
  gv_UpdateMidiSessionStoredVol = 0;
  gv_MIDIMuteState = 0;
  gv_MIDIMute_Restore = 0;
  v_connect_start = 0;
  gv_midi_playtime = 0;
}

u16 hmel8_PlayMode() { return sw_midi_playmode; }
u16 hmel8_MelodyId() { return gv_MelodyId; }

void hmel8_10SWMidiSendCallBack(u32, u8 status) {
  tra1_3trace(MEL_PROCESS, "hmel8_10SWMidiSendCallBack : t_gaudio_status value -> %d", status);
  if (multipoly_playing == 0) return;
  auto* m = static_cast<t_hm_YmaCbfuncInd*>(RtkGetMemory(sizeof(t_hm_YmaCbfuncInd)));
  m->status = status;
  Rtk05_2SendMsgToProcess(MEL_PROCESS, MEL_PROCESS, MOBI_MEL_CBFUNC_IND, m);
}

u8 hmel8_13SWMidiSetVolume(u32 session, u8 left, u8 right) {
  if (left != 0 && right != 0) {
    if (gv_MIDIMuteState != 0) path(GAUDIO_UNMUTE);
    gv_MIDIMuteState = 0;
  } else if ((DeviceState & DS_BAI_POWER_ON) != 0) {
    path(GAUDIO_MUTE);
    gv_MIDIMuteState = 1;
    left = right = 1;
  } else {
    gv_MIDIMute_Restore = 1;
  }
  return gaudio3_6SetVolume(session, left, right);
}

void hmel8_12SWMidiPlayStop(u32 session) {
  if (multipoly_playing == 0) return;
  gv_MelodyId = 0;
  DeviceState &= ~(DS_LOUD_SP_MIDI_ON | DS_RINGTONE_LOUD);
  multipoly_playing = 0;
  gv_midi_playtime = 0;
  current_multipoly_priority = 0;
  v_connect_start = 0;
  if (gv_MIDIMuteState != 0) {
    path(GAUDIO_UNMUTE);
    gv_MIDIMuteState = 0;
  }
  (void)gaudio3_1StopPlayback(session);
  if ((DeviceState & DS_RINGTONE_LOUD_PLAY) != 0) {
    DeviceState |= DS_RINGTONE_LOUD;
  } else {
    const u8 r = organ(kNoOrgan);
    if (r != GAUDIO_OK) {
      tra1_3trace(MEL_PROCESS, "hmel8_12SWMidiPlayStop: GAUDIO_OrgnaChange failed 0x%x ", r);
      (void)gaudio2_1CloseSession(session);
      din3_0GeneralDefense(DIN_NON_FATAL, kErrStopOrgan, r, 0);
      return;
    }
  }
  if (gv_MidiSessionStoredVol != kNoStoredVolume && gv_UpdateMidiSessionStoredVol != 0) {
    (void)gaudio3_6SetVolume(session, gv_MidiSessionStoredVol, gv_MidiSessionStoredVol);
  }
  if (gaudio2_1CloseSession(session) != GAUDIO_OK) {
    tra1_3trace(MEL_PROCESS, "hmel1_61YamaPlayEnd: GAUDIO CloseeError");
    din3_0GeneralDefense(DIN_FATAL, kErrStopClose, 0, 0);
  }
}

void hmel8_11SWMidiPlayStart(u32 session, const u8* data, u32 size, u16 play_mode, u8 left, u8 right) {
  (void)play_mode;
  multipoly_playing = 1;
  const u8* smf = data;
  u32 smf_size = size;
  if (hmel6_44SupportedMultipolyMelodyCheck(data, size) == MEL_FILE_FORMAT_XMF) {
    t_mfp_Result x{};
    (void)mfp1_0ParseFile(0, data, size, &x);
    smf = x.p_SmfPtr;
    smf_size = x.v_SmfSize;
  }
  if (gaudio3_2Write(session, smf, smf_size, hmel8_10SWMidiSendCallBack) != GAUDIO_OK) {
    din3_0GeneralDefense(DIN_NON_FATAL, kErrWrite, 0, 0);
    abandon(kErrStartClose);
    return;
  }
  if ((sw_midi_playmode & 0x20) != 0) (void)gaudio2_6GetSessionInfo(session, &gv_midi_playtime);
  if (gaudio3_5GetVolume(session, &gv_MidiSessionStoredVol) != GAUDIO_OK) din3_0GeneralDefense(DIN_NON_FATAL, kErrGetVolume, 0, 0);
  (void)hmel8_13SWMidiSetVolume(session, left, right);
  const u8 r = gaudio3_0StartPlayback(session);
  if (r != GAUDIO_OK) {
    tra1_3trace(MEL_PROCESS, "gaudio3_0StartPlayback ERROR=%d", r);
    DeviceState &= ~(DS_LOUD_SP_MIDI_ON | DS_RINGTONE_LOUD_PLAY);
    abandon(kErrStartClose);
    din3_0GeneralDefense(DIN_NON_FATAL, kErrStart, r, 0);
    return;
  }
  if (gv_MIDIMute_Restore != 0) {
    gv_MIDIMute_Restore = 0;
    path(GAUDIO_MUTE);
    gv_MIDIMuteState = 1;
    tra1_3trace(MEL_PROCESS, "hmel8_11SWMidiPlayStart : MIDI MUTE RESTORE");
  }
  if ((DeviceState & DS_RINGTONE_LOUD) != 0) {
    DeviceState &= ~DS_RINGTONE_LOUD_PLAY;
    const u8 o = organ(0);
    if (o != GAUDIO_OK) {
      tra1_3trace(MEL_PROCESS, "hmel8_11SWMidiPlayStart: GAUDIO_OrgnaChange failed 0x%x ", o);
      DeviceState &= ~(DS_LOUD_SP_MIDI_ON | DS_RINGTONE_LOUD);
      (void)gaudio3_1StopPlayback(session);
      abandon(kErrStartClose);
      din3_0GeneralDefense(DIN_NON_FATAL, kErrStartOrgan, o, 0);
    }
  }
}

const t_OperationDescriptor* hmel0_12MultiPolyMelodyReq(t_FsmObject* obj) {
  const auto* q = reinterpret_cast<const t_hm_MultiPolyMelodyReq*>(obj->u_ReceivedObj.p_MessageAddress);
  switch (q->v_Command) {
    case START_MELODY: {
      tra1_3trace(MEL_PROCESS, "MOBI_MEL_MULTIPOLY_MELODY_REQ : START MELODY id %u level %u mode 0x%x priority %u", q->v_MelodyId,
                  q->v_VolumeLevel, q->v_PlayMode, q->v_Priority);
      hmel8_12SWMidiPlayStop(MultiPolySessionId);
      if (q->p_MelodyData == nullptr) {
        DeviceState &= ~DS_RINGTONE_LOUD_PLAY;
        break;
      }
      if (q->v_MelodyId >= 167 && q->v_MelodyId <= 179) hmel1_21SendStopMessage(MEL_STOP_AUDIO, MEL_STOP_ALL, "hmel8_player", __LINE__);
      const u32 available = q->v_MelodyDataSize < MEL_DATA_SIZE ? q->v_MelodyDataSize : MEL_DATA_SIZE;
      const u8 format = hmel6_44SupportedMultipolyMelodyCheck(q->p_MelodyData, available);
      if (format != MEL_FILE_FORMAT_MIDI && format != MEL_FILE_FORMAT_XMF) break;
      sw_midi_playmode = q->v_PlayMode;
      current_multipoly_priority = q->v_Priority;
      const u32 size = hmel6_45MultiPolySize(q->p_MelodyData, format == MEL_FILE_FORMAT_MIDI ? available : 0, available);
      if (size == 0 || size > MEL_DATA_SIZE) {
        din3_0GeneralDefense(DIN_NON_FATAL, kErrSize, MEL_DATA_SIZE, 0);
        break;
      }
      const t_gaudio_SessionDescriptor d{7, 0, 0, 1, 0, 0, 0, 3};  // a MIDI session, the speaker on
      u32 session = 0;
      const u8 r = gaudio2_0OpenSession(&d, &session);
      if (r != GAUDIO_OK) {
        tra1_3trace(MEL_PROCESS, "hmel0_12MultMelReq: GAUDIO_OpenSession failed  0x%x !! ", r);
        DeviceState &= ~DS_RINGTONE_LOUD_PLAY;
        DeviceState |= DS_RINGTONE_LOUD;
        din3_0GeneralDefense(DIN_NON_FATAL, kErrOpen, r, 0);
        break;
      }
      MultiPolySessionId = session;
      DeviceState |= DS_LOUD_SP_MIDI_ON;
      gv_MelodyId = q->v_MelodyId;
      if (q->v_MelodyId >= 199 && q->v_MelodyId <= 219) sw_midi_playmode = static_cast<u16>(sw_midi_playmode + 0x10);
      if (q->v_MelodyId == 233) sw_midi_playmode = static_cast<u16>(sw_midi_playmode + 0x20);
      v_connect_start = 0;
      hmel8_11SWMidiPlayStart(session, q->p_MelodyData, size, sw_midi_playmode, q->v_VolumeLevel, q->v_VolumeLevel);
      break;
    }
    case STOP_MELODY:
      tra1_3trace(MEL_PROCESS, "MOBI_MEL_MULTIPOLY_MELODY_REQ : STOP MELODY");
      hmel8_12SWMidiPlayStop(MultiPolySessionId);
      break;
    case SET_VOLUME:
      tra1_3trace(MEL_PROCESS, "MOBI_MEL_MULTIPOLY_MELODY_REQ : SET VOLUME");
      if (multipoly_playing != 0) (void)hmel8_13SWMidiSetVolume(MultiPolySessionId, q->v_VolumeLevel, q->v_VolumeLevel);
      break;
    case VIBRATOR_ON:
    case VIBRATOR_OFF:
      tra1_3trace(MEL_PROCESS, "MOBI_MEL_MULTIPOLY_MELODY_REQ : VIBRATOR %s", q->v_Command == VIBRATOR_ON ? "ON" : "OFF");
      (void)din2_36Gpio(30, q->v_Command == VIBRATOR_ON ? DIN_GPIO_HIGH : DIN_GPIO_LOW);
      break;
    case PLAY_PAUSE:
      tra1_3trace(MEL_PROCESS, "MOBI_MEL_MULTIPOLY_MELODY_REQ : PLAY PAUSE");
      if (gaudio2_4Pause(MultiPolySessionId) != GAUDIO_OK) tra1_3trace(MEL_PROCESS, "hmel8_14SWMidiPlayPause: GAUDIO PauseError");
      break;
    case PLAY_RESTART:
      tra1_3trace(MEL_PROCESS, "MOBI_MEL_MULTIPOLY_MELODY_REQ : PLAY RESTART");
      if (gaudio2_5Resume(MultiPolySessionId) != GAUDIO_OK) tra1_3trace(MEL_PROCESS, "hmel8_15SWMidiPlayResume: GAUDIO ResumeError");
      break;
    default: break;
  }
  return nullptr;
}

const t_OperationDescriptor* hmel8_17SWMidiCallBack(t_FsmObject* obj) {
  const auto* q = reinterpret_cast<const t_hm_YmaCbfuncInd*>(obj->u_ReceivedObj.p_MessageAddress);
  tra1_3trace(MEL_PROCESS, "hmel8_17SWMidiCallBack : sw_midi_playmode[%d],  status =%d", sw_midi_playmode, q->status);
  if (multipoly_playing == 0) return nullptr;
  if (q->status == GAUDIO_STATUS_END_OF_DATA) {
    u16 mode = sw_midi_playmode;
    if (hmel8_PlaysAgain(&mode)) {
      tra1_3trace(MEL_PROCESS, "hmel8_17SWMidiCallBack : Repeat~");
      sw_midi_playmode = mode;
      u8 volume = kNoStoredVolume;
      (void)gaudio3_5GetVolume(MultiPolySessionId, &volume);
      (void)gaudio3_1StopPlayback(MultiPolySessionId);
      (void)gaudio3_4SetTime(MultiPolySessionId, 0);
      (void)gaudio3_0StartPlayback(MultiPolySessionId);
      (void)gaudio3_6SetVolume(MultiPolySessionId, volume, volume);
      return nullptr;
    }
    tra1_3trace(MEL_PROCESS, "hmel8_17SWMidiCallBack : onshot! ");
    if ((sw_midi_playmode & 0x40) != 0) {
      auto* m = static_cast<t_MsgHeader*>(RtkGetMemory(sizeof(t_MsgHeader)));
      Rtk05_2SendMsgToProcess(MEL_PROCESS, 54, MOBI_MEL_MIDI_STOP_IND, m);
    }
  } else if (q->status == GAUDIO_STATUS_INVALID_PARAMETER) {
    tra1_3trace(MEL_PROCESS, "hmel8_17SWMidiCallBack :ERROR !!!  GAUDIO_INVALID_PARAMETER ");
  } else {
    tra1_3trace(MEL_PROCESS, "hmel8_17SWMidiCallBack : ERROR !!! ");
  }
  hmel8_12SWMidiPlayStop(MultiPolySessionId);
  return nullptr;
}

// ---- the multi-poly start gate --------------------------------------------------------------------
void hmel1_MultiPolyStart(u16 id, u8 level, u8 priority, u32 size, u16 play_mode, const u8* data) {
  level = static_cast<u8>((level & 0x7F) * 2);
  if (data == nullptr) {
    if (id >= 231 && id <= 234) din3_0GeneralDefense(DIN_NON_FATAL, kErrNoData, id, 0);
    else tra1_3trace(MEL_PROCESS, "multi-poly melody %u: no data in the image", id);
    return;
  }
  // Copied into the shared buffer (the caller's data may go once this returns).
  std::memset(MelData, 0xFF, sizeof MelData);
  std::memcpy(MelData, data, size);
  send_multipoly(START_MELODY, id, level, play_mode, priority, MelData, size);
}

void hmel6_15SetMultiPolyMelodyVolume(u8 volume) { send_multipoly(SET_VOLUME, 0, volume, 0, 0, nullptr, 0); }
void hmel6_16SetMultiPolyMelodyVibrator(u8 on) { send_multipoly(on != 0 ? VIBRATOR_ON : VIBRATOR_OFF, 0, 0, 0, 0, nullptr, 0); }
void hmel6_18SetMultiPolyMelodyPlay_PauseRestart(u8 command) { send_multipoly(command, 0, 0, 0, 0, nullptr, 0); }
void hmel4_StopMultiPoly() { send_multipoly(STOP_MELODY, 0, 0, 0, 0, nullptr, 0); }

// ---- iMelody --------------------------------------------------------------------------------------
void hmel6_19IMelodyPlay(const u8* text, u32 length, u8 volume, u8 play_mode) {
  auto* m = static_cast<t_hm_StartImelReq*>(RtkGetMemory(sizeof(t_hm_StartImelReq)));
  m->p_MelodyData = text;
  m->v_MelodyLength = length;
  m->v_VolumeLevel = volume;
  m->v_PlayMode = play_mode;
  Rtk05_2SendMsgToProcess(MEL_PROCESS, MEL_PROCESS, MOBI_MEL_IMELODY_REQ, m);
}

const t_OperationDescriptor* hmel5_20PlayEmsMelody(t_FsmObject* obj) {
  const auto* q = reinterpret_cast<const t_hm_StartImelReq*>(obj->u_ReceivedObj.p_MessageAddress);
  u32 size = 0;
  u8 ok = 0;
  const u8* midi = hmel5_21GetMidiDataFromImy(q->p_MelodyData, q->v_MelodyLength, &size, &ok);
  tra1_3trace(MEL_PROCESS, "hmel5_20: imelLen=%d; midiSize=%d; vol=%d", static_cast<int>(q->v_MelodyLength), static_cast<int>(size),
              q->v_VolumeLevel);
  // A text that did not convert is not played.
  if (ok == 0) return nullptr;
  hmel1_20SendStartMessageExt(231, q->v_VolumeLevel & 7, MEL_MULTIPOLY_PRIORITY_MEDIUM, size, MEL_NO_STK_MELODY, q->v_PlayMode, midi);
  return nullptr;
}

u8 hmel8_27IsMidiPlaying() { return multipoly_playing; }
