// The melody process MEL (11, task 5) as the rest of the handset sees it.
//
// This is its first slice: the process exists with its initial state and two instances, so
// that the serial-link test mode can redirect it; it takes the environment process's start
// request at power-on, and every other message reaching it is traced by name as not
// expected. Tones and melodies grow here.
#pragma once

#include "kernel/rtk.h"

constexpr t_ProcessName MEL_PROCESS = 11;
constexpr t_OperationType MEL_INIT_REQ = 0x0B00;  // header only, from the environment process

extern const t_OperationDescriptor s_mel_Idle[];
extern const t_ProcessNames s_NAMES_MEL;

// MEL's initialiser (task 5): creates its two instances and sets its data up.
void hmel1_22InstanceMelody();

// Asks the melody handler to stop what a player (0 to 3) plays, by stop type; the file and
// line only feed the trace. In this slice the request is traced.
void hmel1_21SendStopMessage(u8 player, u8 stop_type, const char* file, u32 line);

// Asks the melody handler to play melody `id` at a volume level and priority. In this slice
// the request is traced and kept as the last one asked.
void hmel1_20SendStartMessage(u16 id, u8 level, u8 priority, u32 reserved1, u32 reserved2);
// Non-zero when the melody may sound in the quiet mode as it stands; in this slice every
// melody may.
u8 hmel6_10CheckQuietMelody(u16 id);
// Makes the external speaker the default output organ.
void hmel6_32ExtSpeakerOn();
// What the slice has been asked since its initialisation: start requests, and the last one.
extern u32 v_mel_StartRequests;
extern u16 v_mel_LastStartId;
extern u8 v_mel_LastStartLevel;
extern u8 v_mel_LastStartPriority;
