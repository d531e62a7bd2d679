// Small instructions of the screen scripts: the look's three flag words, melodies, tones and
// the vibrator, the deferred store at switch-off, dynamic menus, the continuous backlight and
// the idle-popup wait. All but the idle-popup wait go on with the next instruction at once.
//
// Flag operands: v_attrib2 1 sets, any other value clears the mask
// (v_attrib3 << 16) | v_attrib4.
#include "apps_settings/settings.h"
#include "hwlayer/mel.h"
#include "hwlayer/mel_melody.h"
#include "init/defense.h"
#include "mmi_core/lk.h"
#include "mmi_core/lk_ctx.h"
#include "mmi_core/lk_events.h"
#include "mmi_core/lk_mcc.h"
#include "mmi_core/lk_oem.h"
#include "mmi_core/lk_rout.h"
#include "mmi_core/lk_system.h"
#include "mmi_draw/lk_idle.h"
#include "supervisor/appi_ops.h"
#include "trace/trace.h"
#include "lk_timer_numbers.h"

u8 gv_ConnectionTone = 0;
u8 gv_AccessoryState = 0;
u8 gv_TypeofCommand = 0;
u8 Flag_For_Synth_Play_Continue = 0;
u8 gv_RingerVolume = 0;
u32 gv_KeytoneVolumeWord = 0;

namespace {

constexpr u8 LK_TONE_KEY = 0x4C, LK_TONE_REFUSED = 0x6C;
constexpr u8 MEL_START_MELODY = 2, MEL_START_TONE = 5;
constexpr u8 MEL_STOP_DEFAULT = 1, MEL_STOP_SYNTH = 3;
constexpr u16 TONE_POWER_OFF = 198, TONE_CONNECTION = 183, TONE_CONNECTION_2 = 184;
constexpr u8 ACCESSORY_HEADSET = 2, ACCESSORY_KIT_A = 32, ACCESSORY_KIT_B = 16;
constexpr u8 PATH_HEADSET = 7, PATH_KIT = 1, PATH_NONE = 2, PATH_DEFAULT = 5;
constexpr u8 STK_CMD_PLAY_TONE = 32;
constexpr u8 KBD_IDLE_POPUP = 13;
constexpr u16 IDLE_POPUP_RESTORED = 0x3F;

void next(t_me* me) { ++me->p_mcc; }
u32 mask_of(const t_mcc* in) { return (static_cast<u32>(in->v_attrib3) << 16) | in->v_attrib4; }
bool sets(const t_mcc* in) { return in->v_attrib2 == 1; }

void apply(u32& word, const t_mcc* in) {
  if (sets(in)) word |= mask_of(in);
  else word &= ~mask_of(in);
}

void tone(u8 t) { lkoem11_BlackUIPlayKeyTone(t, gv_KeyToneKeyInfo, gv_KeyToneTypeOfPress); }

void play_tone(u16 id) {
  const bool in_call = (gs_look.v_flag & FL_INCALL) != 0;
  if (id == TONE_POWER_OFF) {
    if (gv_power_onoff == 0) hmel1_20SendStartMessage_chk(id, in_call ? 1 : keytone_volume, MEL_START_TONE);
    return;
  }
  if (id == TONE_CONNECTION || id == TONE_CONNECTION_2) {
    if (id == TONE_CONNECTION && gv_ConnectionTone == 0) return;
    const u8 path = gv_AccessoryState == ACCESSORY_HEADSET                                         ? PATH_HEADSET
                    : gv_AccessoryState == ACCESSORY_KIT_A || gv_AccessoryState == ACCESSORY_KIT_B ? PATH_KIT
                                                                                                   : PATH_NONE;
    hmel1_20SendStartMessage_chk(id, path, MEL_START_TONE);
    return;
  }
  u8 path = PATH_DEFAULT;
  if (gv_TypeofCommand == STK_CMD_PLAY_TONE && (gs_look.v_flag & FL_STK_SESSION_ACTIVE) != 0) {
    tra1_3trace(LK_PROCESS, "MCC_MELODY !!!!! ");
    path = PATH_HEADSET;
  }
  hmel1_20SendStartMessage_chk(id, path, MEL_START_TONE);
}

}  // namespace

u8 MCFN_MCC_FLAG(t_me* me) {
  const t_mcc* in = me->p_mcc;
  apply(gs_look.v_flag, in);
  // Only a call's end clears the in-call flag alone: the stored in-call screens go with it.
  if (!sets(in) && mask_of(in) == FL_INCALL) lk6_2ClearContext(LK_CTX_INCALL);
  next(me);
  return 0;
}

u8 MCFN_MCC_2ND_FLAG(t_me* me) {
  apply(gs_look.v_flag2, me->p_mcc);
  if (sets(me->p_mcc)) tra1_3trace(LK_PROCESS, "MCC_2ND_FLAG: FL_TJAVA_RUN_FLAG = SET");
  next(me);
  return 0;
}

u8 MCFN_MCC_LOCK_FLAG(t_me* me) {
  apply(gs_look.v_LockFlag, me->p_mcc);
  next(me);
  return 0;
}

u8 MCFN_MCC_MELODY(t_me* me) {
  const t_mcc* in = me->p_mcc;
  const u16 id = in->v_attrib1;
  switch (in->v_attrib2) {
    case 0: {
      // Identifiers 92..125 take their volume from bits 14..17 of the key-tone word.
      const u8 volume = id >= 92 && id <= 125 ? static_cast<u8>((gv_KeytoneVolumeWord >> 14) & 0xF) : gv_RingerVolume;
      hmel1_20SendStartMessage_chk(id, volume, MEL_START_MELODY);
      break;
    }
    case 2: play_tone(id); break;
    case 3:
      hmel1_21SendStopMessage(static_cast<u8>(id), MEL_STOP_SYNTH, "lkmcc2_system", __LINE__);
      Flag_For_Synth_Play_Continue = 0;
      break;
    case 4:
      hmel6_16SetMultiPolyMelodyVibrator(0);
      for (u8 n : {TIMER_VIB, TIMER_SMS_VIB, TIMER_MMS_VIB, TIMER_EMAIL_VIB}) RtkStopTimer(lk_TimerId(n));
      mmi_vib_on_flag = 0;
      break;
    case 5: hmel4_StopEmsMelody(); break;
    default: hmel1_21SendStopMessage(static_cast<u8>(id), MEL_STOP_DEFAULT, "lkmcc2_system", __LINE__); break;
  }
  next(me);
  return 0;
}

u8 MCFN_MCC_SWITCH_OFF(t_me* me) {
  lk5_3DeleteAllStoredMsg();
  next(me);
  return 0;
}

u8 MCFN_MCC_MENU_CONFIG(t_me* me) {
  const t_mcc* in = me->p_mcc;
  if (in->v_attrib1 >= LK_NB_SLOTS) {
    din3_0GeneralDefense(1, LK_FATAL_BAD_SLOT, 0, 0);
    return 1;
  }
  if (menu_func_tab[in->v_attrib1] != nullptr) menu_func_tab[in->v_attrib1](in);
  next(me);
  return 0;
}

u8 MCFN_MCC_RESET_CONTINUOUS_BACKLIGHT(t_me* me) {
  me->v_ContinueBacklightDimTime = 0;
  me->v_ContinueBacklightOnTime = 0;
  next(me);
  return 0;
}

u8 MCFN_MCC_IDLE_POPUP(t_me* me) {
  lkoem61_SetKeyBoard(KBD_IDLE_POPUP);
  me->v_State = MCC_IDLE_POPUP_S;
  me->v_MsgToBeRestored = IDLE_POPUP_RESTORED;
  return 1;
}

namespace {
u8 end_wait(t_me* me, bool redraw) {
  if (redraw) gs_look.v_UpdateIdleScreen = 1;
  me->v_State = 0;
  return 2;
}

// The idle popup's keys: the band moves, opens the highlighted entry's application, removes
// it, closes, or leaves the key to the idle screen.
u8 idle_popup_key(t_me* me) {
  gs_look.v_UpdateIdleScreen = 0;
  if (lkoem61_CheckKeyLockState() != 0 && gv_SOSMessage_wait_call_status == 0) return end_wait(me, false);
  if (p_mes->v_KeyInfo == HKBD_KEY_CAMERA && p_mes->v_TypeOfPress == HKBD_SHORT_PRESS) {
    tone(LK_TONE_REFUSED);
    return 1;
  }
  switch (lk_MoveIdlePopup(&gs_IdlePopup, p_mes->v_KeyInfo)) {
    case LK_POPUP_MOVED:
    case LK_POPUP_REMOVED:
      tone(LK_TONE_KEY);
      lk_DisplayIdlePopup(&gs_IdlePopup, 1);
      return 1;
    case LK_POPUP_SELECT: {
      const t_mcc* script = lk_TransferIdlePopup(&gs_IdlePopup);
      tone(LK_TONE_KEY);
      if (script == nullptr) {
        next(me);
      } else {
        me->p_mcc = script;
      }
      return 0;
    }
    case LK_POPUP_CLOSED:
      gs_look.v_UpdateIdleScreen = 1;
      tone(LK_TONE_KEY);
      lkoem61_SetKeyBoard(1);
      me->v_CallStackIndex = 0;
      me->v_State = MCC_ZERO_S;
      me->v_MsgToBeRestored = 0x3F;
      return 1;
    case LK_POPUP_LEAVE:
      me->v_State = 0;
      lk2_ResetM(1, me);
      return 2;
    default: break;
  }
  if (p_mes->v_KeyInfo == HKBD_KEY_SEND) {
    tone(LK_TONE_KEY);
    next(me);
    return 0;
  }
  tone(LK_TONE_REFUSED);
  return 1;
}
}  // namespace

u8 MCFN_MCC_IDLE_POPUP_S(t_me* me) {
  if (p_mes->v_IsTimer) return end_wait(me, true);
  if (p_mes->v_OperationType == APPI_EDP_KEY_INFO_IND) return idle_popup_key(me);
  u8 result = 0;
  if (lkmcc5_UserEvent(p_mes, me, &result) != 0) return result;
  return end_wait(me, true);
}

void lkmcc2_InitSystem() {
  gv_ConnectionTone = gv_AccessoryState = gv_TypeofCommand = 0;
  Flag_For_Synth_Play_Continue = 0;
  gv_RingerVolume = 0;
  gv_KeytoneVolumeWord = 0;
}
