// The audio device: the voice-band audio on the DSP and on the companion chip's codec.
//
// Two faces: request blocks queued by hwlaud2_0Write (configuration: modes, mutes,
// volumes, gains, equalisers, the codec's mode record), each completed as soon as its
// function is applied to the RAM image of the DSP's audio configuration, which the DSP
// takes at the end of its next audio frame; and the control entry hwlaud3_0Ioctl (paths,
// loops, handover, TTY, the users of the audio DSP's power), called by layer 1, the audio
// handler and the audio services. Misuse is fatal with the device's codes (below).
#pragma once

#include "base/types.h"
#include "drivers/kid.h"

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

struct t_hwlaud_IoctlStartAudioLoop {
  u32 v_AudioLoopType;  // 0 or 1
};
struct t_hwlaud_TchStatus {
  u8 v_TchStatus;
  u8 v_Mic_req;
  u8 v_Spk_req;
};
struct t_hwlaud_IoctlStartDynAudioLoop {
  u16 v_DynAudioLoopType;
};
struct t_hwlaud_BaiGetMode {
  u16 v_BaiMode;
  u8 v_AdcStereoMode;
};
// TTY start and stop: the speech control's value and mask.
struct t_hwlaud_IoctlTty {
  u16 v_SpeechControl;
  u16 v_SpeechControlMask;
};

// Codes of the control entry; any code from 18 to 20 or above 21 switches the audio DSP on.
enum : u32 {
  HWLAUD_START_AUDIO_LOOP = 0,
  HWLAUD_STOP_AUDIO_LOOP = 1,
  HWLAUD_START_AUDIO = 2,
  HWLAUD_STOP_AUDIO = 3,
  HWLAUD_UPDATE_AUDIO = 4,
  HWLAUD_HANDOVER_START = 5,
  HWLAUD_START_DAI_LOOP = 6,
  HWLAUD_STOP_DAI_LOOP = 7,
  HWLAUD_HANDOVER_DONE = 8,
  HWLAUD_AUDIO_RESYNC = 9,
  HWLAUD_SYNC_TYPE_UPDATE = 10,
  HWLAUD_INIT_PCM_LOOP = 11,
  HWLAUD_TCH_STATUS = 12,
  HWLAUD_START_DYN_LOOP = 13,
  HWLAUD_STOP_DYN_LOOP = 14,
  HWLAUD_TTY_START = 15,
  HWLAUD_TTY_STOP = 16,
  HWLAUD_BAI_GET_MODE = 17,
  HWLAUD_DSP_ON = 18,
  HWLAUD_DSP_OFF = 21,
};

// ---- request blocks (hwlaud2_0Write) ------------------------------------------------------
// A request is a t_kidIORB: usParam0 the function code (bit 15 a DSP request), pucDataStart
// its parameter block, pfnWhenDone called with the block once the function is applied.
enum : u16 {
  HWLAUD_BAI_SET_MODE = 0,
  HWLAUD_MICBIAS = 8,
  HWLAUD_DSP_SET_MODE = 0x8001,
  HWLAUD_MUTE = 0x8002,
  HWLAUD_VOLUME = 0x8003,
  HWLAUD_VOLUME_GAINS = 0x8004,
  HWLAUD_VOICE_EQUALISER = 0x8005,
  HWLAUD_WIDE_BAND = 0x8006,
  HWLAUD_VOICE_CLARITY = 0x8009,
  HWLAUD_ANALOG_LOOP_MUTE = 0x800A,
  HWLAUD_I2S_PATH = 0x800C,
  HWLAUD_I2S_VOLUME = 0x800D,
  HWLAUD_PCM_RECOVERY = 0x8012,
};
constexpr u32 HWLAUD_VOLUMES = 14;

// The codec's mode record: nine register values, in order to registers 0x30, 0x31, 0x33,
// 0x37, 0x38, 0x02, 0x34, 0x35, 0x36.
struct t_hwlaud_BaiSetMode {
  u16 v_AnalogRxControl;
  u16 v_AnalogRxGain;
  u16 v_AnalogTxControl;
  u16 v_DacControl;
  u16 v_AdcControl;
  u16 v_MicbiasAct;
  u16 v_DigitalControl;
  u16 v_AudioTxSlotSelect;
  u16 v_AudioRxSlotSelect;
};
struct t_hwlaud_WriteBaiSetMode {
  u32 v_BaiMode;  // 0 to 7 (5 off, 4 test)
  const t_hwlaud_BaiSetMode* p_BaiSetMode;
};
struct t_hwlaud_WriteMicbiasActivation {
  u16 v_MicbiasAct;
};
// The DSP's normal mode: the features' parameters by update bit (bit 0 transmit high-pass,
// 1 receive high-pass, 2 transmit low-pass, 3 receive low-pass, 5 half duplex, 6 burst
// reduction, 8 wide-band speech, 10 voice equaliser, 11 loudspeaker equaliser, 12
// microphone equaliser; null for the others), the compression curves by volume; the
// custom features on (act) and reloaded (update): bits 1 and 12 voice clarity (`p_Vc`, 14
// sets of 48 bytes by volume), 2 and 11 echo and noise suppression (`p_Dens`, 78 bytes), 10
// near-end noise suppression (`p_Fns`, 12 bytes), 18 far-end noise suppression (`p_Fens`,
// 4 bytes).
struct t_hwlaud_DspModeNormal {
  u32 v_AudioUpdate;
  u64 v_AudioCustUpdate;
  u64 v_AudioCustAct;
  u32 v_AudioAct;       // bit 9 compression, bit 24 wide-band speech, bit 26 voice equaliser
  u16 v_AudioParamAct;  // bit 7 waits for the end of the transfer
  u16 v_Rxvol;          // 0 to 13
  u8 v_SideToneGain;
  u8 v_TxGain;
  u8 v_RxGain;
  u8 v_MpRxga1;         // the multimedia gain; 0 keeps the current one
  const u8* a_FeatureParam[13];
  const u8* const* p_ComprLevel;  // 14 curves of 180 bytes (null entries: none at that volume)
  const u8* const* p_Vc;
  const u8* p_Dens;
  const u8* p_Fns;
  const u8* p_Fens;
};
struct t_hwlaud_WriteDspSetMode {
  u32 v_DspMode;  // 0 voice, 1 to the external user interface, 3 voice to codec and interface
  const t_hwlaud_DspModeNormal* p_DspSetMode;
};
struct t_hwlaud_WriteAudioMute {
  u16 v_MuteCtrl;  // 0x400 receive, 0x200 transmit
};
struct t_hwlaud_WriteAudioVolume {
  u16 v_Rxvol;
};
struct t_hwlaud_WriteAudioVolGain {
  const u16* p_VolLevel;  // 14 gains
};
struct t_hwlaud_WriteAuMmiUpdate {
  const u8* p_AuMmi;  // 50 bytes, null: off
};
struct t_hwlaud_WriteWbsActivation {
  const u8* p_Wbs;  // 6 bytes, null: off
};
struct t_hwlaud_WriteVcActivation {
  const u8* const* p_Vc;  // 14 sets of 48 bytes by volume, null: off
};
struct t_hwlaud_WriteAnalogLoopMute {
  u16 v_AnalogLoopMuteCtrl;  // 0 mute, 1 unmute
};
struct t_hwlaud_DspI2sPath {
  u32 v_AudioI2sMpFeatureAct;
  u32 v_AudioI2sMpFeatureUpd;  // bit 0 voice equaliser, bit 1 loudspeaker equaliser
  u32 v_I2sMp_RxGaout;
  u32 v_I2sMp_RxGa1;
  const u8* p_I2sMp_AfLs;   // 74 bytes
  const u8* p_I2sMp_AfMmi;  // 50 bytes
};
struct t_hwlaud_WriteDspSetI2sPath {
  const t_hwlaud_DspI2sPath* p_DspSetI2sPath;
};
struct t_hwlaud_WriteAudioI2sMpVolume {
  u32 v_I2sMpRxGaout;
};
struct t_hwlaud_WritePcmRecoveryActivation {
  u8 v_PcmRecoveryCtrl;  // 1 enable, 0 disable
  u8 v_PcmRecoveryPluginId;
  u8 v_PcmRecoveryPluginInstance;
  u8 v_NbOfChannels;     // 1 or 2
  u8* p_PCMRecBuffer;
};
struct t_hwlaud_InitData {
  u16 v_Iom2Config;
  const u16* p_VolLevel;  // 14 gains
};

// Initialisation (0, 0, data): fatal 0xEE010006 with a started path; answers 0.
u32 hwlaud1_0Init(u32 device, u32 channel, const t_hwlaud_InitData* data);
// Queues a chain of request blocks and serves the queue; answers 0. Unknown functions are
// fatal 0xEE04040B (codec) and 0xEE04050B (DSP).
u32 hwlaud2_0Write(u32 device, u32 channel, t_kidIORB* chain);
// The DSP's audio events, from the PIO treatment: the end of an audio frame, and the end of
// a configuration transfer (registered as the end-of-command function).
void hwlaud5_9EndAudioRxTxPath();
void hwlaud5_8EndConfigTransfer();
void hwlaud5_16EndConfigI2sMpTransfer();
void hwlaud5_20CallWhenDone();
// The dynamic PCM loop stopped as the audio loop.
void hwlaud7_62DevStopPCMLoop();

// The control entry (device 0, channel 0, code, the code's record).
void hwlaud3_0Ioctl(u32 device, u32 channel, u32 code, void* data);

// The device's state, read by tests and the audio services.
extern s32 v_hwlaud_AudioSemaphore;     // started paths
extern u16 v_hwlaud_SpeechControl;
extern u16 v_hwlaud_SpeechCodecMode;
extern u32 v_hwlaud_AudioControl;
extern u32 v_hwlaud_AudioGain;
extern u32 v_hwlaud_ParamControl;       // pending work
extern u16 v_hwlaud_DspAudioParam;
extern u16 v_hwlaud_CurrentVolume;
extern u8 v_hwlaud_AudioSync;           // the DSP audio tasks' sync type
extern u8 v_hwlaud_DaiLoop;             // 1 while the DAI loop runs
extern u32 v_hwlaud_ResyncCount;        // re-synchronisations asked for
extern s32 v_hwlaud_DspSwitchSemaphore; // users of the audio DSP's power
extern s32 v_hwlaud_PcmTaskSemaphore;
extern s32 v_hwlaud_AudioMuteRxSemaphore;
extern s32 v_hwlaud_AudioMuteTxSemaphore;
extern u16 v_hwlaud_HandoverCounter;
extern u16 v_hwlaud_BaiMode;
// Custom features whose reset bits (1 and 2 of their control slot) are cleared at the next
// hand-over of the audio control even though their on/off state did not change.
extern u64 v_hwlaud_AudioCustEnableWithoutReset;
// Data at their power-on values.
void hwlaud_InitData();
