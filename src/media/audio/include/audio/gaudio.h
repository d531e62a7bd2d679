// The audio services as the device handlers see them: for now the audio manager's
// device-state word.
#pragma once

#include "base/types.h"

// Bit 0 ear jack, bits 8 and 9 headset states, bit 16 FM radio on, bit 17 FM radio on the
// loudspeaker; bit 2 the phone is open.
extern u32 DeviceState;
// A value with a single set bit sets it, a negative value clears the bits of its complement
// (the slide: 4 the phone opened, -5 closed).
void gaudio5_4UpdateDeviceState(s32 state);
void gaudio_InitData();

// ---- the voice call's session and path (gaudio_call.cpp) ------------------------------------------------
struct t_gaudio_SessionRequest {
  u8 v_SessionKind;  // 2 a voice call
  u8 v_Reserved;     // 0xFF
  u8 v_Flag;         // 1
};
struct t_gaudio_SetDefaultOrganConfig {
  u8 v_Plug;
  u8 v_Organ;
};
constexpr u32 GAUDIO_ALL_SESSIONS = 0xFFFFFFFF;
// Path commands: the default organ, then the call's path held, released from hold,
// connected, and the question whether it is connected (out: one byte, 1 connected).
constexpr u8 GAUDIO_PATH_SET_DEFAULT_ORGAN = 1;
constexpr u8 GAUDIO_PATH_HOLD = 2;
constexpr u8 GAUDIO_PATH_UNHOLD = 3;
constexpr u8 GAUDIO_PATH_CONNECT = 4;
constexpr u8 GAUDIO_PATH_STATE = 6;
void gaudio2_InitSessions();
// 0 on success (the identifier in *session); non-zero when no session is free.
s32 gaudio2_0OpenSession(const t_gaudio_SessionRequest* request, u32* session);
s32 gaudio2_1CloseSession(u32 session);  // non-zero when the session is not open
s32 gaudio5_0ControlAudioPath(u32 session, const void* config, u8 command, void* out);
s32 gaudio5_1AudioAlgorithm(u32 session, u8 reserved, u8 enable, u8 algorithm);
s32 gaudio5_2VolumeControl(u32 session, u8 direction, u8 volume);
void gaudio5_9DefaultOrganSetting();
void gaudio5_12SetExceptionOfSetDefaultPath(u8 value);
u8 gaudio5_13GetExceptionOfSetDefaultPath();
// What the call's audio stands at: open sessions, the path (GAUDIO_PATH_HOLD or _CONNECT,
// 0 none), the output organ, the voice-processing algorithm (1 on).
u32 gaudio2_OpenSessions();
u8 gaudio5_PathState();
u8 gaudio5_Organ();
u8 gaudio5_AlgorithmOn();
