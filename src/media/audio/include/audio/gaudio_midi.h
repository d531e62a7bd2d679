// The audio services' MIDI file readers: the playing time of a Standard MIDI File (what a
// MIDI session reports as its duration) and the XMF reader that finds the MIDI file and
// the sound bank an XMF file carries.
//
// Files come from messages and downloads: every chunk length, track count, node length and
// offset is checked against the data before it is walked; a bad file is refused with a
// result code and never read past its end.
#pragma once

#include "base/types.h"

// Results.
enum : u8 {
  GAUDIO_MIDI_OK = 0,
  GAUDIO_MIDI_BAD_HEADER = 1,   // no MThd / XMF_ header, or a header field out of range
  GAUDIO_MIDI_TRUNCATED = 2,    // a chunk, event or node runs past the data
  GAUDIO_MIDI_BAD_EVENT = 3,    // a data byte where a status byte was needed
  GAUDIO_MIDI_TOO_COMPLEX = 4,  // more tempo changes or tree depth than the reader keeps
  GAUDIO_MIDI_NO_SMF = 5,       // an XMF file without a MIDI file the reader can take
};

// The playing time of the file in [data, data + size) in milliseconds (format 0 and 1;
// format 2 plays its tracks one after another).
u8 gaudio6_0MidiDuration(const u8* data, u32 size, u32* milliseconds);

// What an XMF file carries.
struct t_mfp_Result {
  const u8* p_SmfPtr;  // the Standard MIDI File
  u32 v_SmfSize;
  const u8* p_DlsPtr;  // the sound bank, null when none
  u32 v_DlsSize;
};
// Reads the XMF file in [data, data + size) (versions 1.00 and 2.00, unpacked in-line and
// in-file resources); mode 0 is the only mode.
u8 mfp1_0ParseFile(u8 mode, const u8* data, u32 size, t_mfp_Result* result);

// ---- MIDI session playback ------------------------------------------------------------------------
// What a MIDI session (opened with gaudio2_0OpenSession, type 7) plays and where it stands.
// This build has no synthesiser: the session keeps the file written to it with its playing
// time, its position, volume and playing state; the synthesiser's events (4 end of data,
// 2 invalid parameter, others errors) reach the session's callback from whoever renders.
typedef void (*t_gaudio_MidiCallback)(u32 user, u8 status);
enum : u8 { GAUDIO_STATUS_INVALID_PARAMETER = 2, GAUDIO_STATUS_END_OF_DATA = 4 };
// The file (a Standard MIDI File) and the callback of the session; 0 or 2 (refused: another
// session plays, or the file does not hold together).
u8 gaudio3_2Write(u32 session, const u8* data, u32 size, t_gaudio_MidiCallback callback);
u8 gaudio3_0StartPlayback(u32 session);
u8 gaudio3_1StopPlayback(u32 session);
u8 gaudio2_4Pause(u32 session);
u8 gaudio2_5Resume(u32 session);
u8 gaudio3_3GetTime(u32 session, u32* milliseconds);
u8 gaudio3_4SetTime(u32 session, u32 milliseconds);
u8 gaudio2_6GetSessionInfo(u32 session, u32* duration_ms);
u8 gaudio3_5GetVolume(u32 session, u8* volume);
u8 gaudio3_6SetVolume(u32 session, u8 left, u8 right);
// The synthesiser's event on the playing session: its callback runs with the status.
void gaudio3_7PlayerEvent(u8 status);
// What the session does (read by tests): starts of playback since the write, playing.
struct t_gaudio_MidiPlayback {
  u32 v_Session;
  const u8* p_Data;
  u32 v_Size;
  u32 v_Duration;
  u32 v_Position;
  u32 v_Starts;
  u8 v_Playing;
  u8 v_Paused;
  u8 v_Volume;
  t_gaudio_MidiCallback p_Callback;
};
extern t_gaudio_MidiPlayback v_gaudio_MidiPlayback;
void gaudio3_InitMidi();
