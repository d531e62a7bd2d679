// Key tones and the user interface's sound state. A key press may sound a plain key beep, a
// menu tone that depends on what the key does, or a digit tone of the dial pad; tones stay
// silent while music, the camera, the FM radio, the key lock or some call states would be
// disturbed. Chosen tones go through the melody start gate to the melody process.
//
//   lkoem11_BlackUIPlayKeyTone  tone 76 or 108 and a key -> a menu-tone index (0..8) or a tone
//   lkoem11_PlayKeyTone         availability, volume and style -> melody id and priority
//   hmel1_20SendStartMessage_chk  the settings' permissions -> the melody process
#include "apps_camera/camera.h"
#include "apps_media/mp.h"
#include "apps_settings/settings.h"
#include "hwlayer/mel.h"
#include "mmi_core/lk.h"
#include "mmi_core/lk_apps.h"
#include "mmi_core/lk_mcc.h"
#include "mmi_core/lk_oem.h"
#include "mmi_core/lk_rout.h"
#include "trace/trace.h"

t_SoundInfo gs_SoundInfo{};
u8 gv_keytone_alert = 0;
u8 keytone_volume = 0;
u8 mmi_quiet_mode_onoff = 0;
u8 gv_KeyToneKeyInfo = 0;
u8 gv_KeyToneTypeOfPress = 0;
u32 gv_lk_KeyTonesPlayed = 0;
u8 gv_lk_LastKeyTone = 0;

namespace {
struct t_KeytoneTable {
  u16 v_BeepID;
  u16 v_XylophoneID;
  u16 v_FlashID;
  u16 v_Dummy;
};
// The menu tones by index: 1 up/down, 2 left/right, 4 select, 5 clear, 6 back, 7 activate,
// 8 deactivate.
constexpr t_KeytoneTable ga_MenuKeytoneMap[] = {
    {79, 212, 212, 0}, {79, 213, 213, 0}, {79, 214, 214, 0}, {79, 215, 215, 0}, {79, 216, 216, 0},
    {79, 211, 211, 0}, {79, 217, 217, 0}, {78, 218, 218, 0}, {78, 219, 219, 0},
};
constexpr u8 LK_MENU_UP_DOWN = 1, LK_MENU_LEFT_RIGHT = 2, LK_MENU_SELECT = 4, LK_MENU_CLEAR = 5, LK_MENU_BACK = 6,
             LK_MENU_ACTIVE = 7, LK_MENU_INACTIVE = 8;
constexpr u8 LK_MENU_LAST = 8;

// The two sets of digit tones: one per digit key, for style 0 and style 1.
constexpr u16 LK_DIGIT_SET0 = 114, LK_DIGIT_SET1 = 128, LK_NB_DIGIT_TONES = 12;
bool lk_IsDigitTone(u16 id) {
  return (id >= LK_DIGIT_SET0 && id < LK_DIGIT_SET0 + LK_NB_DIGIT_TONES) ||
         (id >= LK_DIGIT_SET1 && id < LK_DIGIT_SET1 + LK_NB_DIGIT_TONES);
}

constexpr u8 LK_CALL_ACTIVE = 2, LK_CALL_HELD = 3, LK_CALL_INCOMING = 4;
constexpr u8 LK_KEYTONE_VOLUME = 3;  // until the settings store the user's
constexpr u8 LK_TONE_PRIORITY = 3, LK_TONE_PRIORITY_HIGH = 4;
constexpr u8 LK_MODE_SILENT = 2;  // the key's tone is chosen but not played
// The browser front end is not in the build: its state stays 0, never the page state 5 in
// which a call keeps the plain key tone and its own key-tone volume.
constexpr u8 LK_BROWSER_STATE = 0, LK_BROWSER_IN_PAGE = 5;
constexpr u32 LK_FLAG_NO_MELODY = 0x100;
constexpr u16 LK_MELODY_ALWAYS = 198;

// A call is present but none is active or held: the call's own sounds come first.
bool lk_QuietCall() {
  return CheckInCallState() != 0 && cal4_3IsCallInState(LK_CALL_ACTIVE) == 0 && cal4_3IsCallInState(LK_CALL_HELD) == 0;
}

// The menu-tone index of a key (or 0xFF for the plain key tone), for the style.
struct t_lk_KeyTone {
  u8 v_Key;
  u8 v_Beep;
  u8 v_Other;
  const char* p_Trace;
};
constexpr u8 LK_PLAIN = 0xFF, LK_BY_STATE = 0xFE;
constexpr t_lk_KeyTone ga_lk_KeyTones[] = {
    {HKBD_KEY_CANCEL, LK_MENU_BACK, LK_MENU_BACK, "MMI_KEYTONE_MENU_BACK"},
    {HKBD_KEY_SOFTKEY2, LK_MENU_BACK, LK_MENU_BACK, "MMI_KEYTONE_MENU_BACK"},
    {HKBD_KEY_CLEAR, LK_MENU_CLEAR, LK_MENU_CLEAR, "MMI_KEYTOEN_MENU_CLEAR"},
    {HKBD_KEY_UP, LK_MENU_UP_DOWN, LK_BY_STATE, "MMI_KEYTONE_MENU_UP_DOWN"},
    {HKBD_KEY_DOWN, LK_MENU_UP_DOWN, LK_BY_STATE, "MMI_KEYTONE_MENU_UP_DOWN"},
    {HKBD_KEY_LEFT, LK_MENU_LEFT_RIGHT, LK_BY_STATE, "MMI_KEYTONE_MENU_LEFT_RIGHT"},
    {HKBD_KEY_RIGHT, LK_MENU_LEFT_RIGHT, LK_BY_STATE, "MMI_KEYTONE_MENU_LEFT_RIGHT"},
    {HKBD_KEY_SEND, LK_MENU_ACTIVE, LK_MENU_ACTIVE, "MMI_KEYTONE_MENU_ACTIVE"},
    {HKBD_KEY_END, LK_MENU_INACTIVE, LK_MENU_INACTIVE, "MMI_KEYTONE_MENU_INACTIVE"},
    {HKBD_KEY_OK, LK_MENU_SELECT, LK_MENU_SELECT, "MMI_KEYTONE_MENU_SELECT"},
    {HKBD_KEY_SOFTKEY1, LK_MENU_SELECT, LK_MENU_SELECT, "MMI_KEYTONE_MENU_SELECT"},
    {HKBD_KEY_CAMERA, LK_MENU_SELECT, LK_MENU_ACTIVE, nullptr},
};

// The index the up/down and left/right keys take outside the beep style: activate on the
// idle screen (and, for up and down, its popups and the own menu).
u8 lk_IndexByState(u8 key) {
  const u8 state = s_me_save.v_State;
  if (key == HKBD_KEY_UP || key == HKBD_KEY_DOWN)
    return state == MCC_ZERO_S || state == MCC_IDLE_POPUP_S || state == MCC_DISP_MY_MENU_S ? LK_MENU_ACTIVE
                                                                                            : LK_MENU_UP_DOWN;
  return state == MCC_ZERO_S ? LK_MENU_ACTIVE : LK_MENU_LEFT_RIGHT;
}

// The tone to play for a key under the menu tones: a menu-tone index, or the plain key tone.
u16 lk_MenuToneOfKey(u8 key) {
  for (const t_lk_KeyTone& row : ga_lk_KeyTones) {
    if (row.v_Key != key) continue;
    u8 index = gv_keytone_alert == 0 ? row.v_Beep : row.v_Other;
    if (index == LK_BY_STATE) index = lk_IndexByState(key);
    if (row.p_Trace != nullptr) tra1_3trace(LK_PROCESS, "%s", row.p_Trace);
    return index;
  }
  tra1_3trace(LK_PROCESS, "default!!!!MEL_KEY_TONE");
  return MEL_KEY_TONE;
}
}  // namespace

// ---- choosing the tone -----------------------------------------------------------------------------------
u16 lkoem11_GetMenuKeytoneID(u8 index) {
  if (index > LK_MENU_LAST) return 0;
  if (gv_keytone_alert == 0) return ga_MenuKeytoneMap[index].v_BeepID;
  if (gv_keytone_alert == 1) return ga_MenuKeytoneMap[index].v_XylophoneID;
  return 0;
}

u16 lkoem11_GetDigitKeytoneID(u16 id) {
  u16 digit = 0;
  if (id >= LK_DIGIT_SET0 && id < LK_DIGIT_SET0 + LK_NB_DIGIT_TONES) digit = static_cast<u16>(id - LK_DIGIT_SET0);
  else if (id >= LK_DIGIT_SET1 && id < LK_DIGIT_SET1 + LK_NB_DIGIT_TONES) digit = static_cast<u16>(id - LK_DIGIT_SET1);
  else return id;
  return static_cast<u16>((gv_keytone_alert == 0 ? LK_DIGIT_SET0 : LK_DIGIT_SET1) + digit);
}

void lkoem11_BlackUIPlayKeyTone(u8 tone, u8 key, u8 mode) {
  ++gv_lk_KeyTonesPlayed;
  gv_lk_LastKeyTone = tone;
  tra1_3trace(LK_PROCESS, "lkoem11_BlackUIPlayKeyTone START");
  u16 id = tone;
  if (tone == MEL_KEY_TONE) {
    const bool call = CheckInCallState() != 0 || gs_look.v_flag == FL_INCALL;
    const bool menu_tones = !call || cal4_3IsCallInState(LK_CALL_ACTIVE) != 0 ||
                            cal4_3IsCallInState(LK_CALL_HELD) != 0 || LK_BROWSER_STATE != LK_BROWSER_IN_PAGE;
    if (menu_tones) id = lk_MenuToneOfKey(key);
  } else if (tone == MEL_ERROR_BEEP && CheckInCallState() == 0) {
    if (key == HKBD_KEY_CLEAR) id = LK_MENU_CLEAR;
    if (key == HKBD_KEY_SEND) id = LK_MENU_ACTIVE;
    if (key == HKBD_KEY_END) id = LK_MENU_INACTIVE;
  }
  if (mode == LK_MODE_SILENT) return;
  lkoem11_PlayKeyTone(id);
}

// ---- availability ----------------------------------------------------------------------------------------
u8 lkoem11_KeytoneAvailablecheck(u16 tone) {
  if (gv_FmPressKeyToRadioON != 0) {
    gv_FmPressKeyToRadioON = 0;
    return 0;
  }
  if (gv_ArmStatus == 1) return 0;
  if (gs_SoundInfo.v_State == LKOEM_SOUND_PLAY || mp_isPlaying() != 0) return 0;
  if (NoKeyBeep == 1) return 1;
  if (gs_KeyLockInfo.v_KeyLockState != 0) return 0;
  const bool call = CheckInCallState() != 0;
  if (call && gv_DtmfSet == 0 && lk_IsDigitTone(tone)) return 0;
  if (gv_CallStopRingtone == 0 && cal4_3IsCallInState(LK_CALL_INCOMING) != 0) return 0;
  if (gv_SendDtmfInCall == 1 && call && !(tone >= LK_DIGIT_SET0 && tone < LK_DIGIT_SET0 + LK_NB_DIGIT_TONES)) return 0;
  return 1;
}

// ---- playing ---------------------------------------------------------------------------------------------
void lkoem11_PlayKeyTone(u16 id) {
  if (lkoem11_KeytoneAvailablecheck(id) == 0) return;
  const u8 volume = keytone_volume;
  if (mmi_quiet_mode_onoff != 0 || volume == 0 || gv_SOSMessage_wait_call_status != 0) return;
  const bool quiet_call = lk_QuietCall();
  const bool digit = lk_IsDigitTone(id);
  const bool menu = id <= LK_MENU_LAST;
  if (gv_keytone_alert == 0) {
    if (digit) hmel1_20SendStartMessage_chk(quiet_call ? id : lkoem11_GetDigitKeytoneID(id), volume, LK_TONE_PRIORITY);
    else if (menu) hmel1_20SendStartMessage_chk(quiet_call ? MEL_KEY_TONE : lkoem11_GetMenuKeytoneID(static_cast<u8>(id)), volume, LK_TONE_PRIORITY);
    else hmel1_20SendStartMessage_chk(MEL_KEY_TONE, volume, LK_TONE_PRIORITY);
  } else if (gv_keytone_alert == 1) {
    if (digit && quiet_call) hmel1_20SendStartMessage_chk(id, volume, LK_TONE_PRIORITY);
    else if (digit) hmel1_20SendStartMessage_chk(lkoem11_GetDigitKeytoneID(id), volume, LK_TONE_PRIORITY_HIGH);
    else if (menu && !quiet_call) hmel1_20SendStartMessage_chk(lkoem11_GetMenuKeytoneID(static_cast<u8>(id)), volume, LK_TONE_PRIORITY_HIGH);
    else hmel1_20SendStartMessage_chk(MEL_KEY_TONE, volume, LK_TONE_PRIORITY);
  }
  // Other styles sound no key tone.
}

void hmel1_20SendStartMessage_chk(u16 id, u8 level, u8 priority) {
  if ((gs_look.v_flag & LK_FLAG_NO_MELODY) != 0 && id != LK_MELODY_ALWAYS) return;
  const bool needs_permission = (id >= 1 && id <= 30) || (id >= 146 && id <= 150) || (id >= 156 && id <= 165) ||
                                id == 197 || (id >= 243 && id <= 246) || id == 248;
  const bool needs_both = id == MEL_KEY_TONE || id == 114 || id == 199;
  if (needs_permission) {
    if (set2_151IsSoundPlayUserAllowed() == 0) return;
  } else if (needs_both) {
    if (set2_151IsSoundPlayUserAllowed() == 0 || set2_153IsSoundPlayNecessary() == 0) return;
  } else if (hmel6_10CheckQuietMelody(id) == 0 || set2_153IsSoundPlayNecessary() == 0) {
    return;
  }
  hmel1_20SendStartMessage(id, level, priority, 0, 0);
}

// ---- the user interface's sound state -----------------------------------------------------------------------
u8 lkoem11_GetSoundState() { return gs_SoundInfo.v_State; }
void lkoem11_SetSoundState(u8, u8 state) { gs_SoundInfo.v_State = state; }
u8 lkoem11_IsSoundPlaying() { return gs_SoundInfo.v_State == LKOEM_SOUND_PLAY ? 1 : 0; }
u8 lkoem11_IsSoundIdle() { return gs_SoundInfo.v_State == LKOEM_SOUND_STOP ? 1 : 0; }

// The list player that plays the user interface's sound files is not in the build: nothing
// can refuse the stop or the volume change.
u8 lkoem11_SoundStop() {
  if (gs_SoundInfo.v_State == LKOEM_SOUND_PLAY) gs_SoundInfo.v_State = LKOEM_SOUND_STOP;
  return 0;
}

u8 lkoem11_SetSoundVolume(u8 level) {
  if (level > LKOEM_MAX_VOLUME_LEVEL) return LKOEM_SOUND_VOLUME_LEVEL_ERROR;
  gs_SoundInfo.v_VolumeLevel = level;
  return LKOEM_SOUND_RESULT_SUCCESS;
}

void lkoem11_InitSound() {
  gs_SoundInfo = {};
  gv_keytone_alert = 0;
  keytone_volume = LK_KEYTONE_VOLUME;
  mmi_quiet_mode_onoff = 0;
  gv_KeyToneKeyInfo = 0;
  gv_KeyToneTypeOfPress = 0;
  gv_lk_KeyTonesPlayed = 0;
  gv_lk_LastKeyTone = 0;
}
