// The melody process MEL (11, task 5) as the rest of the handset sees it.
//
// Two instances: 0 plays note-list melodies on the audio organ (the tone generator), 1 on
// the vibrator; each keeps one melody current and queues the others (hwlayer/mel_melody.h).
// It takes the environment process's start request at power-on on both instances.
#pragma once

#include "kernel/rtk.h"

constexpr t_ProcessName MEL_PROCESS = 11;
constexpr t_OperationType MEL_INIT_REQ = 0x0B00;  // header only, from the environment process
// The audio amplifier's switch-on timer: process 11 in the high half, operation 0x0B8E.
constexpr t_OperationType MEL_AMP_ON_TIMER_OP = 0x0B8E;
constexpr t_TimerID MEL_AMP_ON_TIMER = 0x000B0B8E;

// States of each instance: before the environment's start request, nothing current, a
// melody current.
extern const t_OperationDescriptor s_mel_INIT[];
extern const t_OperationDescriptor s_mel_IDLE[];
extern const t_OperationDescriptor s_mel_ON[];
extern const t_ProcessNames s_NAMES_MEL;

// MEL's initialiser (task 5): creates its two instances and sets its data up.
void hmel1_22InstanceMelody();

// Asks the melody process to stop what a selector plays (0 the audio organ, 2 the vibrator,
// 1 nothing; kinds 0 the current melody, 1 with both queues emptied, 2 and 3 multi-poly);
// the file and line only feed the trace.
void hmel1_21SendStopMessage(u8 player, u8 stop_type, const char* file, u32 line);

// Asks the melody process to play melody `id` at a volume level and priority (through the
// start gate, hwlayer/mel_melody.h); the request is also kept as the last one asked.
void hmel1_20SendStartMessage(u16 id, u8 level, u8 priority, u32 reserved1, u32 reserved2);
// Non-zero when the melody may sound in the quiet mode as it stands; in this slice every
// melody may.
u8 hmel6_10CheckQuietMelody(u16 id);
// Makes the external speaker the default output organ.
void hmel6_32ExtSpeakerOn();
// What the start call has been asked since the initialisation: start requests, and the last one.
extern u32 v_mel_StartRequests;
extern u16 v_mel_LastStartId;
extern u8 v_mel_LastStartLevel;
extern u8 v_mel_LastStartPriority;

// The audio amplifier's delayed switch-on: (ms x 1000 / 4615) / 2 + 1 kernel ticks; a
// running timer is restarted. Its expiry, in MEL, programs the amplifier setting of the
// audio handler's last path request (hau7_5AudioAmpPath).
void hmel6_76AudioAmpOnTimer(u32 milliseconds);
void hmel6_78StopAudioAmpOnTimer();
u32 hmel6_AmpOnTicks(u32 milliseconds);

// What the audio handler and the amplifier rules read of the melody process.
extern u8 v_mel_mplayer_mute_state;   // the music player muted
extern u8 v_mel_AlarmOnRadio;         // an alarm plays on the FM radio
extern u8 v_mel_RingbackTone;         // the ring-back tone plays
extern u8 multipoly_playing;          // a multi-polyphony melody plays
// FM radio amplifier volumes by the FM driver's volume level (0 to 15), headset and speaker.
extern const u8 gt_HeadsetFmRadioVol[16];
extern const u8 gt_FmRadioVol[16];
u8 hmel6_61IsAlarmOnRadio();
u8 hmel1_62IsRingbackTone();

// The vibrator that accompanies a melody (hmel6_16SetMultiPolyMelodyVibrator) is asked with
// the multi-poly request of hwlayer/mel_melody.h.
// Stops the melody of a received EMS message (the playing melody, stop type 3).
void hmel4_StopEmsMelody();
