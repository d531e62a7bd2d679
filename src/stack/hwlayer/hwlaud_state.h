// The audio device's state shared by its files (hwlaud1_device.cpp: the request queue, the
// RAM image and its hand-over at the audio frame's end; hwlaud3_ioctl.cpp: paths, loops,
// handover, TTY and the DSP's power; hwlaud6_bai.cpp: the codec's registers).
#pragma once

#include "base/types.h"
#include "hwlayer/hwlaud.h"

// ---- pending work (v_hwlaud_ParamControl) -------------------------------------------------
enum : u32 {
  AUD_SPEECH_CONTROL = 0x1,
  AUD_WRITTEN = 0x2,             // words handed to the DSP, not all taken yet
  AUD_COMPRESSION = 0x4,
  AUD_MUTE_RX = 0x8,
  AUD_MUTE_TX = 0x10,
  AUD_UPDATE_WORD = 0x20,
  AUD_GAIN = 0x40,
  AUD_BAI_TRANSFER = 0x80,
  AUD_START_TASKS = 0x100,
  AUD_DSP_TRANSFER = 0x200,
  AUD_CODEC_MODE = 0x400,
  AUD_BAI_ANALOG = 0x800,
  AUD_PREPARED = 0x1000,
  AUD_AUDIO_CONTROL = 0x2000,
  AUD_VOICE_CLARITY = 0x4000,
  AUD_BAI_TEST = 0x8000,
  AUD_BAI_GAIN = 0x10000,
  AUD_STEREO_TX = 0x40000,
  AUD_ANALOG_LOOP_MUTED = 0x100000,
  AUD_I2S_CONTROL_B = 0x800000,
  AUD_I2S_GAIN = 0x1000000,
  AUD_I2S_CONTROL = 0x2000000,
  AUD_TRANSFER_ENDED = 0x8000000,
};

constexpr u32 AUD_FEATURE_WORDS = 285;
constexpr u32 AUD_CUSTOM_WORDS = 128;
constexpr u32 AUD_I2S_WORDS = 65;
constexpr u32 AUD_WHEN_DONE_SLOTS = 5;

// The RAM images the DSP takes by transfer (in the processor's shared memory).
extern u16* a_hwlaud_DspFeatParam;
extern u16* a_hwlaud_DspCustFeatParam;
extern u16* a_hwlaud_DspFeatI2sMpParam;
extern u16 a_hwlaud_VolLevel[HWLAUD_VOLUMES];
extern u32 v_hwlaud_AudioMpGain;
extern u32 v_hwlaud_AudioUpdate;
extern u64 v_hwlaud_AudioCustControl;
extern u64 v_hwlaud_AudioCustControlWait;
extern u64 v_hwlaud_AudioCustUpdate;
extern u64 v_hwlaud_AudioCustEnable;
extern u32 v_hwlaud_AudioControlWait;
extern u16 v_hwlaud_DspAudioParamWait;
extern t_hwlaud_WhenDone a_hwlaud_WhenDone[AUD_WHEN_DONE_SLOTS];
extern u32 v_hwlaud_NewWhenDoneIndex;
extern u8 v_hwlaud_Mic_req;
extern u8 v_hwlaud_Spk_req;
extern u16 v_hwlaud_BaiAnalogConfigDelay;
extern u16 v_hwlaud_BaiGainConfigDelay;
extern u16 v_hwlaud_Iom2Config;

// Pending bits, changed with interrupts disabled.
void hwlaud_Pend(u32 bits);
void hwlaud_Clear(u32 bits);
inline bool hwlaud_Pending(u32 bits) { return (v_hwlaud_ParamControl & bits) != 0; }
// The DSP's command that starts its PCM task (on the parallel port).
constexpr u16 HWLAUD_PCM_TASK_COMMAND = 0x2001;
// An end-of-command function still registered for the DSP's last port command is called
// now (its event disabled), before another command takes that command's acknowledgement.
void hwlaud_EndPendingCommand();
// A command word to the DSP on FRU_sc3 (traced).
void hwlaud_Command(u16 command);
// The five completion slots called and cleared.
void hwlaud5_20CallWhenDone();
// Serves the request queue (from a task or an interrupt).
void hwlaud4_2TreatNextIorb();
// The configuration words handed to the DSP (the frame end and a first start).
void hwlaud5_10UpdateDspConfig();
// The DSP's audio tasks started with a sync type, stopped.
void hwlaud7_1StartDspTasks(u8 sync);
void hwlaud7_2StopDspTasks();
// The frame timing word pair of a sync type; false (fatal `code`) for an unknown type.
bool hwlaud7_3WriteTiming(u8 sync, u32 code);
// The codec's users of the audio path while a configuration goes over the serial link.
void hwlaud7_17StartBaiAudioPath();
void hwlaud7_18StopBaiAudioPath();
// The codec: a mode record programmed; the microphone bias; the delayed sets of the frame
// end; the current mode for the control entry.
void hwlaud6_0BaiSetMode(u32 mode, const t_hwlaud_BaiSetMode* record);
void hwlaud6_2Micbias(u16 value);
void hwlaud6_4SendAnalogConfig();
void hwlaud6_5SendGainConfig();
void hwlaud6_3BaiGetMode(t_hwlaud_BaiGetMode* out);
// Codec data at their power-on values; the slot words of the IOM-2 configuration.
void hwlaud6_InitData();
void hwlaud6_InitSlots(u16 iom2_config, u32 user_slot);
// Control-entry data at their power-on values.
void hwlaud3_InitData();
