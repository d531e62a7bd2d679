// The voice service: speech and PCM frames moved between the DSP and RAM buffers in the
// DSP's speech encoder (SPE, uplink) and decoder (SPD, downlink) events, for the codec
// processes, the melody process's tone generator and the factory's audio tests.
//
// Services (as callers name them): 1 speech file (record and playback of FR, AMR and
// wide-band AMR storage frames), 2 PCM samples (20 ms frames), 4 speech communication (AMR
// frames of a call), 0x10 tone generation (notes), 0x20 TTY, 0x100 PCM data recovery.
// A buffer is a t_kidIORB of slLen frames stored one after another (slCount counts those
// moved); it is completed when its frames are moved (pfnWhenDone: ucMode 0 at the end, 16
// after every frame, other modes never).
#pragma once

#include "base/types.h"
#include "drivers/kid.h"

enum : u32 {
  HWLVF_SPEECH_FILE = 1,
  HWLVF_PCM_SAMPLES = 2,
  HWLVF_SPEECH_COM = 4,
  HWLVF_TONE = 0x10,
  HWLVF_TTY = 0x20,
  HWLVF_PCM_RECOVERY = 0x100,
};
// Control actions.
enum : u32 {
  HWLVF_START = 0, HWLVF_STOP = 1, HWLVF_PAUSE = 2, HWLVF_RESUME = 3, HWLVF_COUNTERS = 4,
  HWLVF_MUTE = 5, HWLVF_UNMUTE = 6, HWLVF_FILE_OFF = 7, HWLVF_FILE_ON = 8,
};
// Results.
enum : u32 {
  HWLVF_OK = 0,
  HWLVF_QUEUED = 1,       // stopped with buffers still queued
  HWLVF_BAD_SERVICE = 2,
  HWLVF_NOT_ACTIVE = 4,
  HWLVF_NO_DIRECTION = 5,
  HWLVF_INVALID = 6,      // invalid configuration, or a buffer without data
};

struct t_hwlvf_IoctlData {
  u8 v_LocalRecording;
  u8 v_FarRecording;
  u8 v_LocalPlayback;
  u8 v_FarPlayback;
  u8 v_AmrEncoderRate;
  u8 v_DspToScSpeechFileFormat;  // 0 FR, 1 AMR, 2 wide-band AMR
  u8 v_ScToDspSpeechFileFormat;
  u8 v_PcmTxFreq;                // 0, 1, 2
  u8 v_PcmRxFreq;                // 0, 1
  u8 v_NbOfChannels;             // 0 mono, 1 two
  u8 v_PcmRecoveryPluginId;
  u8 v_PcmRecoveryPluginInstance;
  u8 v_PcmRecoveryPluginPath;    // 2 downlink, else uplink
};
struct t_hwlvf_SpeechAndPcmCounters {
  u32 v_SpeechFrameCount;
  u8 v_PcmCount;
};
typedef void (*t_hwlvf_OnError)(u32 service, u32 value);
struct t_hwlvf_tty_IoctlData {
  t_hwlvf_OnError p_fnOnError;
  u8 v_baudot_rate;
  u8 v_baudot_att;
  u8 v_ctm_att;
};
// One note of the tone generator: its length in 20 ms frames, two frequencies as phase
// steps of an 8 kHz oscillator (f x 65,536 / 8,000; 0 none), two amplitudes.
struct t_hwlvf_Note {
  u16 v_FrameCounter;
  u16 v_Freq1;
  u16 v_Freq2;
  u8 v_Ampl1;
  u8 v_Ampl2;
};

// Frame sizes in the buffers.
constexpr u32 HWLVF_SPEECH_FRAME_BYTES = 38;

void hwlvf1_0Init();
// (0, service, action, data): data is a t_hwlvf_IoctlData for start and pause (or null),
// a t_hwlvf_SpeechAndPcmCounters for the counters, a t_hwlvf_tty_IoctlData for TTY.
u32 hwlvf4_0Ioctl(u32 device, u32 service, u32 action, void* data);
// A playback buffer, a record buffer.
u32 hwlvf3_0Write(u32 device, u32 service, t_kidIORB* iorb);
u32 hwlvf2_0Read(u32 device, u32 service, t_kidIORB* iorb);
// From the DSP's event interrupt.
void hwlvf7_0HandleSpeInterrupt();
void hwlvf7_1HandleSpdInterrupt();
void hwlvf8_3MelodyManagement();

// Interrupt users (read by tests).
extern s8 v_hwlvf_SPEVoiceFeaturesSemaphore;
extern s8 v_hwlvf_SPDVoiceFeaturesSemaphore;
