// The audio services' session and path calls, as the handset's clients use them.
//
// Sessions and paths are served by the audio handler HAU (102) of the hardware layer: each
// call here sends it the matching request on behalf of the audio services' process GAUDIO
// (80), to which HAU answers. The calls run in the caller's task and do not wait for the
// answer: a 0 result says the request left; non-zero that it was refused here.
#pragma once

#include "base/types.h"
#include "kernel/rtk.h"

constexpr u32 GAUDIO_PROCESS = 80;

// What a session is opened for: the audio handler's type (0 tone, 1 call, 2 AMR playback,
// 3 AMR record, 4 PCM playback, 5 PCM record, 6 analog loop, 7 MIDI), its path (0 voice
// on the DSP, 2 the companion chip's I2S, 4 the codec's analog path, 5 I2S on the DSP),
// the microphone and speaker wished (0 off, 1 on, 2 no preference), the I2S frequency
// index and the codec kind that becomes the low byte of the session identifier (3: MIDI).
struct t_gaudio_SessionDescriptor {
  u8 v_AudioType;
  u8 v_AudioPath;
  u8 v_MicroStatus;
  u8 v_SpeakerStatus;
  u8 v_IisAudioFreq;
  u8 v_RxBandwidth;
  u8 v_TxBandwidth;
  u8 v_CodecKind;
};

// The voice call's session: the handler's call type on the DSP's voice path.
constexpr u8 GAUDIO_AUDIO_TYPE_CALL = 1;
constexpr u8 GAUDIO_AUDIO_PATH_VOICE = 0;

// Result codes of the calls.
enum : u8 { GAUDIO_OK = 0, GAUDIO_REFUSED = 2 };

// Opens a session; *session takes its identifier (a counter above the codec kind's byte).
u8 gaudio2_0OpenSession(const t_gaudio_SessionDescriptor* descriptor, u32* session);
u8 gaudio2_1CloseSession(u32 session);

// Actions of gaudio5_0ControlAudioPath. For the current sessions (-1) the actions 0 to 3 and
// 6 are allowed; for the voice call's session 0 and 2 to 5; for any other session 0, 4 and 5.
// On the voice call's session, mute, unmute and the user's microphone become an update of
// the session's microphone and speaker (MOBI_HAU_UPDATE_REQ); elsewhere mute and unmute act
// on every session.
enum : u8 {
  GAUDIO_ORGAN_CHANGE = 0,       // configuration: the organ byte
  GAUDIO_SET_DEFAULT_ORGAN = 1,  // configuration: {plug, organ}
  GAUDIO_MUTE = 2,
  GAUDIO_UNMUTE = 3,
  GAUDIO_SET_USER_MICRO = 4,
  GAUDIO_RESET_USER_MICRO = 5,
  GAUDIO_GET_USER_MICRO_STATUS = 6,  // out: one byte, the microphone's last known status
};
// Session or -1 for the current sessions, the action's configuration, the action, the
// result byte of GAUDIO_GET_USER_MICRO_STATUS. GAUDIO_REFUSED for an action the session
// does not allow or a missing configuration or result byte.
u8 gaudio5_0ControlAudioPath(s32 session, const u8* config, u8 action, void* out);
// Voice clarity on or off for all sessions (session -1, 0, on, 2).
u8 gaudio5_1AudioAlgorithm(s32 session, u32 reserved, u8 on, u8 kind);
// Volume of a direction (1: the speaker), levels 1 to 14.
u8 gaudio5_2VolumeControl(s32 session, u8 direction, u8 left, u8 right);
// The amplifier's path: MOBI_HAU_SET_AUDIOPATH_REQ to HAU with {path, organ} (the transmit
// path when the receive path is 7, else the receive path).
void gaudio5_6PathSetUsingOrgan(u8 rx_path, u8 tx_path, u8 organ);
// Amplifier off and the melody process's amplifier timer stopped.
void gaudio5_7DefaultPathSetting();
// The default organ for the device state: the headset with the ear jack in, else the first
// inner speaker.
void gaudio5_9DefaultOrganSetting();
void gaudio5_11CallOffOrganSetting();
// The skip of the default-path setting at the next close: 1 stores 1, anything else 0.
void gaudio5_12SetExceptionOfSetDefaultPath(u8 value);
u8 gaudio5_13GetExceptionOfSetDefaultPath();

// Queries the audio handler makes.
u8 gaudio3_10IsPlaybackPauseStatus();
u8 gaudio3_12IsMidiSessionId(u32 session);
u8 gaudio3_13IsToneClosingStatus();
u8 gaudio3_15IsCallSessionOpenStatus();
u8 gaudio4_10IsRecordingStatus();

// The music codec's I2S stream: on/off (0 or 1, else 2) and its software volume (each at
// most 0x8000, else 2). A completion, when given, is called with the request at once.
typedef void (*t_gaudio_Completion)(void* request);
u8 commp4_0ControlAudioPath(u8 on);
u8 commp4_1ControlVolume(u16 left, u16 right, t_gaudio_Completion completion, void* request);

extern u8 v_gaudio_CurrentOrgan;
// The voice call's session (0 when none is open) and the microphone status the audio
// handler last confirmed (1 on).
extern u32 v_gaudio_ComSessionId;
extern u8 v_gaudio_MicroMuteStatus;
extern u8 v_commp_I2sPathOn;
extern u16 v_commp_VolumeLeft;
extern u16 v_commp_VolumeRight;
// The I2S path request kept by the codec sessions (filled by the audio handler).
extern u8 v_iis_Rxpath;
extern u8 v_iis_Txpath;
extern u8 v_iis_Organ;
extern u8 v_iis_PathControlActive;

// The audio services' start: their session data set up and the audio handler initialised
// (MOBI_HAU_INIT_REQ).
void gaudio1_0Init();

// The audio services' process GAUDIO (80): it takes the audio handler's answers to the
// requests above. Its first slice keeps the microphone status of the mute-status confirm
// and traces the others.
extern const t_OperationDescriptor a_gaudio_Idle[];
extern const t_ProcessNames s_NAMES_GAUDIO;
