// The melody process's note-list melodies as other processes ask for them: key tones,
// call-progress and alert tones, built-in ring tones and vibration patterns.
//
// Instance 0 plays melodies of the audio organ (notes as tones of the DSP's tone generator
// through the voice service, inside a tone session of the audio services); instance 1
// melodies of the vibrator organ (the motor on GPIO 30 on for a note, off for a rest).
#pragma once

#include "drivers/kid.h"
#include "kernel/rtk.h"

// Operations (interface 0x0B).
constexpr t_OperationType MOBI_MEL_INIT_REQ = 0x0B00;
constexpr t_OperationType MOBI_MEL_MELODY_REQ = 0x0B08;
constexpr t_OperationType MOBI_MEL_MELODY_CNF = 0x0B09;
constexpr t_OperationType MOBI_MEL_STK_TIMER = 0x0B16;
constexpr t_OperationType MOBI_MEL_NOTE_TIMER = 0x0B1E;
constexpr t_OperationType MOBI_MEL_INC_VOLUME_TIMER = 0x0B2E;
constexpr t_OperationType MOBI_MEL_WHENDONE_IND = 0x0B33;
constexpr t_OperationType MOBI_MEL_ONERROR_IND = 0x0B3B;
constexpr t_OperationType MOBI_MEL_MULTIPOLY_MELODY_REQ = 0x0B68;
constexpr t_OperationType MOBI_MEL_CBFUNC_IND = 0x0B73;
constexpr t_OperationType MOBI_MEL_IMELODY_REQ = 0x0B78;
constexpr t_OperationType MOBI_MEL_MIDI_STOP_IND = 0x0BC3;

enum : u8 { START_MELODY = 0, STOP_MELODY = 1, SET_VOLUME = 2, VIBRATOR_ON = 3, VIBRATOR_OFF = 4, PLAY_PAUSE = 5, PLAY_RESTART = 6 };
enum : u8 { MEL_NO_STK_MELODY = 0, MEL_STK_MELODY = 1 };
enum : u8 { MEL_AUDIO_ORGAN = 1, MEL_BUZZER_ORGAN = 2, MEL_VIBRATOR_ORGAN = 3, MEL_FDCK_ORGAN = 4, MEL_UNKNOWN_ORGAN = 5 };
enum : u8 { MEL_PRIORITY_LOW = 1, MEL_PRIORITY_MEDIUM = 2, MEL_PRIORITY_HIGH = 3 };
enum : u8 { MEL_MULTIPOLY_PRIORITY_LOW = 4, MEL_MULTIPOLY_PRIORITY_MEDIUM = 5, MEL_OKI_SOUND = 6, MEL_MULTIPOLY_PRIORITY_HIGH = 7 };
enum : u8 { MEL_INFINITE = 0, MEL_FINITE = 1 };
enum : u8 { MEL_LEVEL_OFF = 0, MEL_LEVEL_CRESCENDO = 8, MEL_LEVEL_DEFAULT = 9, MEL_LEVEL_CURRENT = 10 };
// Stop selectors and kinds.
enum : u8 { MEL_STOP_AUDIO = 0, MEL_STOP_BUZZER = 1, MEL_STOP_ACCESSORIES = 2 };
enum : u8 { MEL_STOP_CURRENT = 0, MEL_STOP_ALL = 1 };

struct t_hm_StartMelodyReq {
  t_MsgHeader s_Header;
  u8 v_Command;       // START_MELODY
  u16 v_MelodyId;
  u8 v_VolumeLevel;
  u8 v_Priority;
  u32 v_Duration;     // ms, toolkit melodies
  u8 v_STKMark;
  u8 v_Type;
};
struct t_hm_StopMelodyReq {
  t_MsgHeader s_Header;
  u8 v_Command;       // STOP_MELODY
  u16 v_MelodyId;     // the stop selector of the sender
  u8 v_StopType;
};

// A multi-poly melody (a MIDI or XMF file) and its controls.
struct t_hm_MultiPolyMelodyReq {
  t_MsgHeader s_Header;
  u8 v_Command;
  u16 v_MelodyId;
  u8 v_VolumeLevel;
  u16 v_PlayMode;     // bit 0 repeat, 0x10 key sound, 0x20 measure, 0x40 report the end; high byte plays
  u8 v_Priority;
  const u8* p_MelodyData;
  u32 v_MelodyDataSize;
};
// The player's event: 4 end of data, 2 invalid parameter, others errors.
struct t_hm_YmaCbfuncInd {
  t_MsgHeader s_Header;
  u8 status;
};
struct t_hm_StartImelReq {
  t_MsgHeader s_Header;
  const u8* p_MelodyData;
  u32 v_MelodyLength;
  u8 v_VolumeLevel;
  u8 v_PlayMode;
};

// The start gate for note lists: checks the request against the device state and sends it
// to the instance of the melody's organ (identifier, level, priority, size or toolkit
// duration, toolkit mark, play mode, data).
void hmel1_20SendStartMessageExt(u16 id, u8 level, u8 priority, u32 size, u8 stk, u16 play_mode, const u8* data);
// A toolkit melody with its duration in milliseconds (0: played once).
void hmel1_20SendStkMelody(u16 id, u8 level, u32 duration);
// Plays an iMelody text (converted to a MIDI file, melody 231); the text must stay until the
// melody process has taken the request.
void hmel6_19IMelodyPlay(const u8* text, u32 length, u8 volume, u8 play_mode);
void hmel6_15SetMultiPolyMelodyVolume(u8 volume);
void hmel6_16SetMultiPolyMelodyVibrator(u8 on);
void hmel6_18SetMultiPolyMelodyPlay_PauseRestart(u8 command);
// The multi-poly melody's player event, called by the audio services.
void hmel8_10SWMidiSendCallBack(u32 user, u8 status);
u8 hmel8_27IsMidiPlaying();
// The completion routine of a tone write (the voice service calls it).
t_kidError hmel1_34WhenDoneNote(t_kidIORB* iorb);
u8 hmel1_43VolumeLevel(u8 volume);
