// MIDI session playback (see audio/gaudio_midi.h): the least the melody process needs of a
// MIDI session: the file, its playing time, position, volume and state, and the
// synthesiser's events passed to the session's callback. Users: the melody process's
// multi-poly path. Load: one session at a time.
#include "audio/gaudio_midi.h"

#include "audio/gaudio_session.h"

t_gaudio_MidiPlayback v_gaudio_MidiPlayback;

void gaudio3_InitMidi() { v_gaudio_MidiPlayback = t_gaudio_MidiPlayback{}; }

namespace {
t_gaudio_MidiPlayback& p() { return v_gaudio_MidiPlayback; }
bool ours(u32 session) { return p().p_Data != nullptr && p().v_Session == session; }
}  // namespace

u8 gaudio3_2Write(u32 session, const u8* data, u32 size, t_gaudio_MidiCallback callback) {
  if (p().v_Playing != 0 && p().v_Session != session) return GAUDIO_REFUSED;
  u32 duration = 0;
  if (data == nullptr || gaudio6_0MidiDuration(data, size, &duration) != GAUDIO_MIDI_OK) return GAUDIO_REFUSED;
  p() = t_gaudio_MidiPlayback{session, data, size, duration, 0, 0, 0, 0, 8, callback};
  return GAUDIO_OK;
}
u8 gaudio3_0StartPlayback(u32 session) {
  if (!ours(session)) return GAUDIO_REFUSED;
  p().v_Playing = 1;
  p().v_Paused = 0;
  ++p().v_Starts;
  return GAUDIO_OK;
}
u8 gaudio3_1StopPlayback(u32 session) {
  if (!ours(session)) return GAUDIO_REFUSED;
  p().v_Playing = 0;
  return GAUDIO_OK;
}
u8 gaudio2_4Pause(u32 session) {
  if (!ours(session) || p().v_Playing == 0) return GAUDIO_REFUSED;
  p().v_Paused = 1;
  return GAUDIO_OK;
}
u8 gaudio2_5Resume(u32 session) {
  if (!ours(session) || p().v_Paused == 0) return GAUDIO_REFUSED;
  p().v_Paused = 0;
  return GAUDIO_OK;
}
u8 gaudio3_3GetTime(u32 session, u32* milliseconds) {
  if (!ours(session)) return GAUDIO_REFUSED;
  *milliseconds = p().v_Position;
  return GAUDIO_OK;
}
u8 gaudio3_4SetTime(u32 session, u32 milliseconds) {
  if (!ours(session)) return GAUDIO_REFUSED;
  p().v_Position = milliseconds > p().v_Duration ? p().v_Duration : milliseconds;
  return GAUDIO_OK;
}
u8 gaudio2_6GetSessionInfo(u32 session, u32* duration_ms) {
  if (!ours(session)) return GAUDIO_REFUSED;
  *duration_ms = p().v_Duration;
  return GAUDIO_OK;
}
u8 gaudio3_5GetVolume(u32 session, u8* volume) {
  if (!ours(session)) return GAUDIO_REFUSED;
  *volume = p().v_Volume;
  return GAUDIO_OK;
}
u8 gaudio3_6SetVolume(u32 session, u8 left, u8 right) {
  if (!ours(session)) return GAUDIO_REFUSED;
  p().v_Volume = left > right ? left : right;
  return gaudio5_2VolumeControl(static_cast<s32>(session), 1, left, right);
}
void gaudio3_7PlayerEvent(u8 status) {
  if (p().v_Playing == 0) return;
  if (status == GAUDIO_STATUS_END_OF_DATA) {
    p().v_Playing = 0;
    p().v_Position = p().v_Duration;
  }
  if (p().p_Callback != nullptr) p().p_Callback(p().v_Session, status);
}
