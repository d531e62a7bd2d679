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

enum : u8 { START_MELODY = 0, STOP_MELODY = 1 };
enum : u8 { MEL_NO_STK_MELODY = 0, MEL_STK_MELODY = 1 };
enum : u8 { MEL_AUDIO_ORGAN = 1, MEL_BUZZER_ORGAN = 2, MEL_VIBRATOR_ORGAN = 3, MEL_FDCK_ORGAN = 4, MEL_UNKNOWN_ORGAN = 5 };
enum : u8 { MEL_PRIORITY_LOW = 1, MEL_PRIORITY_MEDIUM = 2, MEL_PRIORITY_HIGH = 3 };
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

// The start gate for note lists: checks the request against the device state and sends it
// to the instance of the melody's organ (identifier, level, priority, size or toolkit
// duration, toolkit mark, play mode, data).
void hmel1_20SendStartMessageExt(u16 id, u8 level, u8 priority, u32 size, u8 stk, u16 play_mode, const u8* data);
// A toolkit melody with its duration in milliseconds (0: played once).
void hmel1_20SendStkMelody(u16 id, u8 level, u32 duration);
// The completion routine of a tone write (the voice service calls it).
t_kidError hmel1_34WhenDoneNote(t_kidIORB* iorb);
u8 hmel1_43VolumeLevel(u8 volume);
