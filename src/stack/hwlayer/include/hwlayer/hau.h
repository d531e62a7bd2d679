// The audio handler HAU (process 102, task 41): audio sessions, their receive and transmit
// paths, organs, volume and mute, carried out on the audio device by numbered scenarios of
// steps; and the external audio amplifier on the I2C bus.
//
// Its client is the audio services' process (GAUDIO, 80). Every request is answered to its
// transmitter with the confirm (request + 1, a bare header unless said) or MOBI_HAU_ERR;
// open, close and change of organ are also announced to the user interface (54).
#pragma once

#include "base/types.h"
#include "kernel/rtk.h"

constexpr t_ProcessName HAU_PROCESS = 102;
constexpr t_ProcessName HAU_UI_PROCESS = 54;

enum : t_OperationType {
  MOBI_HAU_INIT_REQ = 0x6600,
  MOBI_HAU_INIT_CNF = 0x6601,
  MOBI_HAU_ERR = 0x6602,
  HAU_HWL_COMPLETE_IND = 0x6603,
  HAU_POWER_TIMER_OP = 0x6606,
  MOBI_HAU_OPEN_REQ = 0x6608,
  MOBI_HAU_OPEN_CNF = 0x6609,
  MOBI_HAU_OPEN_IND = 0x660b,
  MOBI_HAU_UPDATE_REQ = 0x6610,
  MOBI_HAU_UPDATE_CNF = 0x6611,
  MOBI_HAU_CLOSE_REQ = 0x6618,
  MOBI_HAU_CLOSE_CNF = 0x6619,
  MOBI_HAU_CLOSE_IND = 0x661b,
  MOBI_HAU_CHANGE_ORGAN_REQ = 0x6620,
  MOBI_HAU_CHANGE_ORGAN_CNF = 0x6621,
  MOBI_HAU_CHANGE_ORGAN_IND = 0x6623,
  MOBI_HAU_SET_VOLUME_REQ = 0x6628,
  MOBI_HAU_GET_VOLUME_REQ = 0x6630,
  MOBI_HAU_SET_EQUALIZER_REQ = 0x6638,
  MOBI_HAU_ACTIVATE_WBS_REQ = 0x6640,
  MOBI_HAU_DEACTIVATE_WBS_REQ = 0x6648,
  MOBI_HAU_ACTIVATE_TTY_REQ = 0x6650,
  MOBI_HAU_DEACTIVATE_TTY_REQ = 0x6658,
  MOBI_HAU_ACTIVATE_VC_REQ = 0x6660,
  MOBI_HAU_DEACTIVATE_VC_REQ = 0x6668,
  MOBI_HAU_AUDIO_MUTE_REQ = 0x6670,
  MOBI_HAU_AUDIO_UNMUTE_REQ = 0x6678,
  MOBI_HAU_GET_MUTE_STATUS_REQ = 0x6680,
  MOBI_HAU_SET_TEST_PARAM_REQ = 0x6688,
  MOBI_HAU_GET_TEST_PARAM_REQ = 0x6690,
  MOBI_HAU_START_AUDIO_LOOP_REQ = 0x6698,
  MOBI_HAU_STOP_AUDIO_LOOP_REQ = 0x66a0,
  MOBI_HAU_CHANGE_PLUG_IND = 0x66ab,
  MOBI_HAU_SET_AUDIOPATH_REQ = 0x66b0,
};
constexpr t_TimerID HAU_POWER_TIMER = 0x00666606;

enum : u8 {
  HAU_TONE = 0,
  HAU_COM = 1,
  HAU_AMR_PLAYBACK = 2,
  HAU_AMR_RECORD = 3,
  HAU_PCM_PLAYBACK = 4,
  HAU_PCM_RECORD = 5,
  HAU_ANALOG_LOOP = 6,
  HAU_MIDI_IP = 7,
  HAU_NB_AUDIOTYPE = 8,
  HAU_INVALID_SESSION = 9,
  HAU_NONE = 12,
};
enum : u8 {
  HAU_DSP_IOM2 = 0,
  HAU_EXT_IOM2 = 1,
  HAU_SC_IIS = 2,
  HAU_EXT_IIS = 3,
  HAU_BAI_IO = 4,
  HAU_DSP_IIS = 5,
  HAU_NB_AUDIOPATH = 6,
  HAU_UNUSED_AUDIOPATH = 7,
};
enum : u8 {
  NORMAL_1_INNER_SPEAKER = 0,
  NORMAL_2_INNER_SPEAKERS = 1,
  HEADSET_SPEECH_1_CHANNEL = 2,
  HEADSET_SPEECH_2_CHANNELS = 3,
  LOUD_SLIDEUP = 4,
  LOUD_SLIDEDOWN = 5,
  LOUD_EXT = 6,
  LOUD_ONLY = 7,
  HANDSFREE_SPEECH = 8,
  MULTIMEDIA = 9,
  RINGER_ON_LOUDSPEAKER = 10,
  BLUETOOTH = 11,
  TTY_HCO_VCO = 12,
  ANALOG_IN = 13,
  HAU_TEST_ORGAN = 15,
};
enum : u32 { INVALID_PARAMETER = 1, INCOHERENT_ORDER = 2, UNSUPPORTED_SERVICE = 3 };

struct t_hau_Mobi_OpenReq {
  t_MsgHeader s_Header;
  u32 v_SessionId;
  u8 v_AudioType;
  u8 v_AudioPath;
  u8 v_MicroStatus;
  u8 v_SpeakerStatus;
  u8 v_IisAudioFreq;
  u8 v_RX_Bandwidth;
  u8 v_TX_Bandwidth;
  u8 v_Pad;
  u8 v_Iom2AudioFreq;
  u8 a_Pad[3];
};
struct t_hau_Mobi_UpdateReq {
  t_MsgHeader s_Header;
  u32 v_SessionId;
  u8 v_MicroStatus;
  u8 v_SpeakerStatus;
  u8 v_ConfigStatus;
  u8 v_Pad;
};
struct t_hau_Mobi_CloseReq {
  t_MsgHeader s_Header;
  u32 v_SessionId;
};
struct t_hau_Mobi_ByteReq {  // change of organ, equaliser, audio loop, change of plug
  t_MsgHeader s_Header;
  u8 v_Value;
  u8 a_Pad[3];
};
struct t_hau_Mobi_VolumeReq {
  t_MsgHeader s_Header;
  u8 v_VolumeLeft;
  u8 v_VolumeRight;
  u8 a_Pad[2];
};
struct t_hau_Mobi_GetVolumeCnf {
  t_MsgHeader s_Header;
  u8 v_VolumeLeft;
  u8 v_VolumeRight;
  u8 v_MinVolume;
  u8 v_MaxVolume;
};
struct t_hau_Mobi_MuteStatusCnf {
  t_MsgHeader s_Header;
  u8 v_MicroStatus;
  u8 v_SpeakerStatus;
  u8 a_Pad[2];
};
struct t_hau_Mobi_Err {
  t_MsgHeader s_Header;
  u16 v_RequestType;
  u16 v_Pad;
  u32 v_ErrorCode;
};
struct t_hau_Mobi_SetAudioPathReq {
  t_MsgHeader s_Header;
  u8 v_AudioPath;
  u8 v_Organ;
  u8 a_Pad[2];
};
struct t_hau_Mobi_Ind {  // open and close: the session's low byte; change of organ: the organ
  t_MsgHeader s_Header;
  u32 v_Value;
};

extern const t_OperationDescriptor s_hau_Init[];
extern const t_ProcessNames s_NAMES_HAU;

// Task 41's initialiser: the process instance and its data.
void hau0_0InitProcess();

// The most recent session's type (HAU_MIDI_IP for a MIDI session of the audio services,
// HAU_NONE without session), under the kernel's region lock.
u8 hau1_84ActiveSessionType();
// 1 when a session of the type is open.
u8 hau1_81SearchSessionType(u8 type);

// ---- the amplifier (I2C 0x9A) ---------------------------------------------------------------
constexpr u8 HAU_AMP_I2C_ADDRESS = 0x9A;
constexpr u32 HAU_AMP_SETTINGS = 17;
// Writes {register, value}; the caller waits on its own semaphore. Answers the I2C result
// (1 written).
u8 hau7_0CtrlAudioAmp(u8 reg, u8 value);
// Programs setting n at once; answers 1.
u8 hau7_2ConfigAudioAmp(u8 n);
// Setting n at once, or after its delay through the melody process's amplifier timer.
u8 hau7_4CheckAudioAmpOnTimer(u8 n);
// The melody process's amplifier timer expired: the setting of the last path request.
void hau7_5AudioAmpPath();
void hau7_AudioFMRadioAmpControl(u8 enable);
void hau7_20MelTestMode();
u8 hau7_3ConfigGpioState(u8 n);

// Organ type and index of the last path request.
extern u8 gv_AudioAmp_OrganType;
extern u8 gv_AudioAmp_OrganIndex;
// Markers kept with the handler's records.
extern u32 gv_check_MuteStatus;
extern u32 gv_check_BTActivateState_for_audio;
extern u32 gv_early_assignment_check;
// The plug-out quiet mode: the amplifier stays off while it is set.
extern u32 gv_plugoutcheck_quietmode_for_audio;

// The audio parameter record: NV block 153 when v_hen_AudioNvOn is set, else parameter
// block 1024.
constexpr u16 HAU_NV_BLOCK = 153;
constexpr u16 HAU_PARAM_BLOCK = 1024;
constexpr u32 HAU_AUDIO_PARAM_BYTES = 18736;
extern u8 v_hen_AudioNvOn;
const u8* hau1_ReadAudioParam();
void hau1_WriteAudioParam(const u8* record);
void hau1_102SetNvAudioParam();
