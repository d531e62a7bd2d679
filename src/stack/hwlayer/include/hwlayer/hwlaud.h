// The audio device's control entry, as the radio side uses it: the speech path started,
// updated and stopped with the traffic channels, the DAI test loop, the audio
// re-synchronisation after a timing correction and the sync type of the DSP's audio tasks.
//
// This first slice keeps the speech-session state (the path count and the controls last
// asked for); the DSP's audio tasks, the loops and the other codes join with the audio
// device. A stop without a started path is fatal 0xEE070200, an update without one
// 0xEE070301.
#pragma once

#include "base/types.h"

typedef void (*t_hwlaud_WhenDone)();

struct t_hwlaud_StartAudio {
  u32 v_AudioControl;
  u32 v_AudioControlMask;
  u16 v_SpeechControl;
  u16 v_SpeechControlMask;
  u16 v_SpeechCodecMode;
  u16 v_SpeechCodecModeMask;
  t_hwlaud_WhenDone p_WhenDone;
  u8 v_AudioSync;
  u8 v_CodecReset;
};
struct t_hwlaud_StopAudio {
  u32 v_AudioControl;
  u32 v_AudioControlMask;
  u16 v_SpeechControl;
  u16 v_SpeechControlMask;
  t_hwlaud_WhenDone p_WhenDone;
};
struct t_hwlaud_UpdateAudio {
  u32 v_AudioControl;
  u32 v_AudioControlMask;
  u16 v_SpeechControl;
  u16 v_SpeechControlMask;
  u16 v_SpeechCodecMode;
  u16 v_SpeechCodecModeMask;
  u8 v_CodecReset;
  t_hwlaud_WhenDone p_WhenDone;
};
struct t_hwlaud_IoctlStartDaiLoop {
  u32 v_DaiFreq;
  u32 v_DaiTest;
};
struct t_hwlaud_IoctlAudioSyncTypeUpd {
  u8 v_AudioSync;
};

// Codes of the control entry used so far.
enum : u32 {
  HWLAUD_START_AUDIO = 2,
  HWLAUD_STOP_AUDIO = 3,
  HWLAUD_UPDATE_AUDIO = 4,
  HWLAUD_START_DAI_LOOP = 6,
  HWLAUD_STOP_DAI_LOOP = 7,
  HWLAUD_AUDIO_RESYNC = 9,
  HWLAUD_SYNC_TYPE_UPDATE = 10,
};

// The control entry (device 0, channel 0, code, the code's record).
void hwlaud3_0Ioctl(u32 device, u32 channel, u32 code, void* data);

// The speech session as the control entry keeps it.
extern s32 v_hwlaud_AudioSemaphore;     // started paths
extern u16 v_hwlaud_SpeechControl;
extern u16 v_hwlaud_SpeechCodecMode;
extern u32 v_hwlaud_AudioControl;
extern u8 v_hwlaud_AudioSync;           // the DSP audio tasks' sync type
extern u8 v_hwlaud_DaiLoop;             // 1 while the DAI loop runs
extern u32 v_hwlaud_ResyncCount;        // re-synchronisations asked for
// Data at their power-on values.
void hwlaud_InitData();
