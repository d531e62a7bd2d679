// The look's service layer towards the rest of the handset: the user interface's parameter
// blocks by index, the customer options and the operator data read from them, the refresh
// request to the display handler, keypad configurations and the key lock, key tones and the
// user-interface sound state, the main and keypad lights, and the global tick count.
//
// Everything here runs in the user-interface task (process 54); the other processes only
// receive plain messages: the display handler (35) the refresh request, the editor process
// (58) the key modes, which it hands to the keypad handler, the cyclic process (31) the light
// requests and the key-lock indication, the melody process (11) the tones.
#pragma once

#include "base/types.h"
#include "kernel/rtk.h"
#include "mmi_core/lk_image.h"

// ---- parameter blocks -----------------------------------------------------------------------------
// Block i of the user interface is the NV manager's block i (0 to 152).
struct t_LkoemNvInfo {
  u16 v_NvmgrIndex;  // the NV manager's block number (the row's own index)
  u32 v_BlockSize;   // bytes
};
constexpr u16 LKOEM_NB_NV_BLOCKS = 153;
extern const t_LkoemNvInfo (&ga_LkoemNvInfoTable)[LKOEM_NB_NV_BLOCKS];

// Reads block `index` from the data file (flag 0) or the initialisation file (flag 1): the
// NV manager's result (0, or its negative code); an index above 152 is returned unchanged and
// nothing is read.
s32 lkoem21_ReadNvBlock(u16 index, void* buffer, u8 flag);
// Writes block `block` to the data file; a block above 152 is ignored, and the option
// blocks 0 to 7 are refused (traced): they are read-only for the user interface.
void lkoem21_WriteNvBlock(u16 block, void* data);
// Puts block `index` back to its factory value; same bound and answer as the read.
s32 lkoem21_ResetNvBlock(u16 index);

// ---- customer options -----------------------------------------------------------------------------
// An option set: 32 bytes, one per option (0 off, 1 on, or a small number).
struct t_NvFunctionNvStruct {
  u8 v_FunctionNvBitField[32];  // v_FunctionNvBitField01 .. v_FunctionNvBitField32
};
extern t_NvFunctionNvStruct gv_NvDravoOptionSet1, gv_NvTangorOptionSet1, gv_NvCarrowelOptionSet1,
    gv_NvSolletOptionSet1, gv_NvPrivateOpenSet1, gv_NvPrivateOpenSet2, gv_NvFunctionOpenSet1,
    gv_NvFunctionOpenSet2;
extern u8 gv_NvLangSet;  // block 8: the build's language set

// Reads the operator data and builds its tables, then the eight option sets (blocks 0 to 7)
// and the language set (block 8). Run at start-up by the look's task selector 1.
void lkoem26_CommonBinaryGetOption();
// The option's byte (options 1 to 168 by fixed ranges); 0, traced, outside them.
u8 lkoem26_CommonBinaryCheckOption(u16 option);
u8 lkoem26_CommonBinaryCheckLangSet();

// ---- operator data (block 9, 1060 bytes, decoded field by field) ------------------------------------
constexpr u8 LKOEM_NB_OP_WALLPAPERS = 20;
constexpr u8 LKOEM_NB_RINGTONES = 30;
constexpr u32 LKOEM_OPERATOR_DATA_SIZE = 1060;
struct t_NvOpEachWallpaperInfo {
  u8 v_OpNvWallpaperNBFrame;
  char a_OpNvWallpaperTitleName[20];
};
struct t_NvOpEachRingtoneInfo {
  u8 v_OpNvRingtoneExtension;  // 1 MIDI, 2 MP3
  char a_OpNvRingtoneTitleName[20];
};
struct t_NvOperatorInfo {
  u8 v_OpNvWallpaperNBOperator;
  t_NvOpEachWallpaperInfo s_OpNvWallpaperInfo[LKOEM_NB_OP_WALLPAPERS];
  u8 v_OpNvRingtoneNBOperator;
  t_NvOpEachRingtoneInfo s_OpNvRingtoneInfo[LKOEM_NB_RINGTONES];
  u16 v_OpNvPwrImgDuTimeOn;   // power-on frame duration, 0: the default
  u16 v_OpNvPwrImgDuTimeOff;  // power-off frame duration, 0: the default
  u8 b_OpNvPwrLastImgUseFlag;
  u8 b_OpNvPwrLastImgChageFlag;
  u8 v_OpNvPwrLastImgIndex;
};
extern t_NvOperatorInfo gs_NvOperatorData;
// Decodes the stored layout of block 9 (little-endian words).
void lkoem26_DecodeOperatorData(const u8 (&stored)[LKOEM_OPERATOR_DATA_SIZE], t_NvOperatorInfo* out);

// The wallpapers: the operator's first, then the six defaults.
constexpr u8 LKOEM_NB_DEFAULT_WALLPAPERS = 6;
struct t_DefaultWallpaparInfo {
  u16 v_NumOfFrame;
  const char* p_TitleLabel;
};
extern t_DefaultWallpaparInfo gs_WallpaperInfo[LKOEM_NB_OP_WALLPAPERS];
extern u8 gv_NBWallpaperOperator, gv_NBWallpaper;
u8 lkoem26_CommonBinaryWallpaperGetInfo();
// Block 10's default wallpaper index `which` (0 or 1); 0 for any other.
u8 lkoem26_CommonBinaryWallpaperGetDefaultIndexInfo(u8 which);

// The ringtones: the operator's first, then the defaults.
struct t_DefaultRingtoneInfo {
  u8 v_Extension;  // 1 MIDI, 2 MP3
  const char* p_Label;
  const char* p_RealFilename;
};
extern t_DefaultRingtoneInfo gs_RingtoneInfo[LKOEM_NB_RINGTONES];
extern u8 gv_NBRingtoneOperator, gv_NBRingtone, gv_DefaultMP3RingtoneSupport;
void lkoem26_CommonBinaryRingtoneGetInfo();
// Fills entry `index` (kind 0: an operator ringtone) or the default `index` after the
// operator's (kind 1).
void lkoem26_CommonBinaryRingtoneSetInfo(u8 kind, u8 index, u8 extension, const char* title);
void lkoem26_CommonBinaryGetOperatorInfo();

// The power-on and power-off animations: 20 frames each, files 459 to 478 (on) and 479 to 498
// (off), or the operator's 499 to 518 and 519 to 538 from its last-image index on.
constexpr u8 LKOEM_NB_POWER_FRAMES = 20;
constexpr u16 FM_FN_IMAGES_PWRON_01 = 459, FM_FN_IMAGES_PWROFF_01 = 479, FM_FN_IMAGES_PWRON_OP_01 = 499,
              FM_FN_IMAGES_PWROFF_OP_01 = 519;
extern t_OGM_ImageTable s_Ani_OGM_Power_On[LKOEM_NB_POWER_FRAMES];
extern t_OGM_ImageTable s_Ani_OGM_Power_Off[LKOEM_NB_POWER_FRAMES];
void lkoem26_CommonBinaryPowerImgGetInfo();
// The operator's frame duration (which 0: on, 1: off), or `default_time` when it gives none.
u16 lkoem26_CommonBinaryPowerImgSetInfo(u16 default_time, u8 which);

// ---- display refresh ------------------------------------------------------------------------------
// The invalidate level: 0 only a full-screen request passes (and opens the level), 1 normal,
// 2 paused.
constexpr u8 LKOEM_LCD_WAIT_FULL = 0, LKOEM_LCD_NORMAL = 1, LKOEM_LCD_PAUSED = 2;
extern u8 gs_LCDInvalidateSync;
// Sends the rectangle to the display handler (MOBI_LCD_INVALID_REQ, 20 bytes): `value` goes
// to byte 18, `type` (0 normal) to byte 19.
void lkoem31_LcdInvalidate(u16 x, u16 y, u16 w, u16 h, u8 value, u8 type);
void lkoem31_SetLcdInvalidateLevel(u8 level);
u8 lkoem31_GetLcdInvalidateLevel();
u8 lkoem31_CheckIsFullScreen(u16 x, u16 y, u16 w, u16 h);

// ---- keypad configurations and key lock ---------------------------------------------------------------
enum KbdConfigType_t : u8 {
  KBD_NONE, KBD_NORMAL, KBD_NORMAL_MENU, KBD_MAIN_MENU, KBD_GETKEY_INCALL, KBD_GETKEY_ACCEPT_REJECT, KBD_INPUT,
  KBD_INPUT_FOCUS, KBD_PB_SEARCH, KBD_PB_CG_SEARCH, KBD_PB_CONTACT, KBD_DSP_TEXT, KBD_QB7_VIEW, KBD_LR_REPEAT,
  KBD_UD_REPEAT, KBD_CALENDAR, KBD_CAMERA_MENU, KBD_CAM_PREVIEW, KBD_KEY_LOCK, KBD_FM_MAIN_TUNING,
  KBD_STREAMING_KEY, KBD_MUSIC_KEY, KBD_VIDEO_KEY, KBD_WAP, KBD_JAVA, KBD_JAVA_INPUT, KBD_VOICE_PLAYER_KEY,
  KBD_CALCULATOR, NB_KBD_CONFIG
};
enum t_HkbdKeyMode : u8 {
  HKBD_NORMAL_MODE, HKBD_DTMF_MODE, HKBD_REPEAT_MODE, HKBD_RELEASE_MODE, HKBD_MUSICKEY_MODE,
  HKBD_MULTIMEDIA1_MODE, HKBD_MULTIMEDIA2_MODE, HKBD_MULTIMEDIA3_MODE, HKBD_MULTIMEDIA4_MODE,
  HKBD_FMRADIO_MODE, HKBD_USER_KEY_MODE, HKBD_MAX_KEY_MODE
};
constexpr u8 LKOEM_MAX_KEY_PAIRS = 24;

struct t_KeyLockInfo {
  u8 v_KeyLockState;  // the key lock is on
  u8 v_ReturnToKeyLock;
  u8 v_KeylockAfterPopup;
  u8 v_EarKeyNotInIdle;
};
extern t_KeyLockInfo gs_KeyLockInfo;
extern u8 gv_KbdConfig;         // the configuration in force
extern u8 gv_LkoemLongKeyInfo;  // the type of the current long press

void lkoem61_SetKeyBoard(u8 config);
// Sends `n` (key, mode) pairs to the editor process (APPI_EDP_CHANGE_KBD_CONFIG_REQ,
// 0x3A68, mmi_editor/edp.h); returns 1.
u8 lkoem61_SetKeyMode(u8 n, const u8* pairs);
u8 lkoem61_GetKeyMode(u8 key);
void lkoem61_SetKeyLock(u8 state);
u8 lkoem61_CheckKeyLockState();
// Reports the key lock to the cyclic process and sets the key modes of the lock.
void lkoem61_KeylockInd(u8 on);
u8 lkoem61_GetKeyReleaseState();
void lkoem61_SetLongKeyType(u8 type);
u8 lkoem61_GetLongKeyType();

// ---- key tones and the user-interface sound ---------------------------------------------------------------
constexpr u16 MEL_KEY_TONE = 76;
constexpr u16 MEL_ERROR_BEEP = 108;
enum t_SoundState : u8 { LKOEM_SOUND_STOP, LKOEM_SOUND_PLAY, LKOEM_SOUND_PAUSE, LKOEM_SOUND_JUMP };
enum t_SoundResult : u8 {
  LKOEM_SOUND_RESULT_SUCCESS, LKOEM_SOUND_ALEADY_PLAY, LKOEM_SOUND_ALEADY_STOP, LKOEM_SOUND_INIT_ERROR,
  LKOEM_SOUND_OPEN_ERROR, LKOEM_SOUND_NOT_SUPPORTED_CONTENTS, LKOEM_SOUND_FILE_PATH_ERROR,
  LKOEM_SOUND_VOLUME_LEVEL_ERROR, LKOEM_SOUND_STATE_ERROR, LKOEM_SOUND_RESULT_ERROR
};
constexpr u8 LKOEM_MAX_VOLUME_LEVEL = 8;
struct t_SoundInfo {
  u8 v_SoundID;      // 0 MP3, 1 MIDI, 2 AMR
  u8 v_State;        // t_SoundState
  u8 v_VolumeLevel;  // 0 mute .. 7
  u8 v_Repeat;
  u16 v_IndexList;
};
extern t_SoundInfo gs_SoundInfo;

extern u8 gv_keytone_alert;       // menu-tone style: 0 beep, 1 xylophone, other values flash
extern u8 keytone_volume;         // 0: silent
extern u8 mmi_quiet_mode_onoff;   // 1: quiet mode

void lkoem11_BlackUIPlayKeyTone(u8 tone, u8 key, u8 mode);
u16 lkoem11_GetMenuKeytoneID(u8 index);
u16 lkoem11_GetDigitKeytoneID(u16 id);
u8 lkoem11_KeytoneAvailablecheck(u16 tone);
void lkoem11_PlayKeyTone(u16 id);
u8 lkoem11_GetSoundState();
void lkoem11_SetSoundState(u8 ignored, u8 state);
u8 lkoem11_IsSoundPlaying();
u8 lkoem11_IsSoundIdle();
u8 lkoem11_SetSoundVolume(u8 level);
// The gate in front of the melody process.
void hmel1_20SendStartMessage_chk(u16 id, u8 level, u8 priority);

// ---- lights ---------------------------------------------------------------------------------------------
constexpr u32 LKOEM_LIGHT_FOREVER = 0xFFFFFFFF;
struct t_BacklightInfo {
  u32 v_BacklightActiveTime;   // ms
  u32 v_BacklightPassiveTime;  // ms (dimmed)
  u8 v_BacklightStatus;        // a decision waits for the end of the message
};
struct t_LkoemBacklight {
  t_BacklightInfo s_MainBacklight;
};
extern t_LkoemBacklight gs_BacklightInfo;
extern u8 gv_MainLcdLight;  // 1 the last decision had an on time, 2 none, 0 off
// The continuous modes are the running script's (v_ContinueBacklightOnTime and
// v_ContinueBacklightDimTime of gs_look.s_me).

// Times in seconds, -1 for good.
void lkoem51_BackLightOn(u8 ignored, s32 on_time, s32 dim_time, u8 use_settings, u8 send_now);
void lkoem51_BackLightOnInDispatch(t_BacklightInfo* info);
void lkoem51_BackLightOff();
void lkoem51_BackLightResetContinuousFlag();
void lkoem51_KeypadLightOff(u32 seconds);

// ---- time ----------------------------------------------------------------------------------------------
// The running clock in seconds (0), tenths (1), hundredths (2), milliseconds (3) or
// microseconds (4); 0 for other units. The count wraps with its 32 bits.
u32 lk_GetGlobalTickCount(u8 unit);

// Sets the services' data to their power-on values (the look's initialiser).
void lkoem_Init();
