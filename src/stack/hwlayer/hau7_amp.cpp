// The external audio amplifier (I2C device 0x9A): its 17 settings from the audio
// parameters, the choice of setting for a path request, the delayed switch-on through the
// melody process's timer, and the direct calls of the audio services, the melody process
// and the FM radio.
//
// Registers: 0 input mode, 1 speaker volume, 2 and 3 headphone volumes (left, right), 4
// output mode; 0 in register 4 switches the amplifier off.
#include "audio/gaudio.h"
#include "audio/gaudio_session.h"
#include "fm/dfm.h"
#include "hau_state.h"
#include "hwlayer/mel.h"
#include "i2c/hi2c.h"
#include "init/defense.h"
#include "apps_settings/settings.h"
#include "trace/trace.h"

u8 gv_AudioAmp_OrganType = 0;
u8 gv_AudioAmp_OrganIndex = 0;
u32 gv_plugoutcheck_quietmode_for_audio = 0;

namespace {

constexpr u32 kErrI2c = 0x4A0700FF;
constexpr u32 kErrCaller = 0x4A070000;
constexpr u8 kRegInput = 0, kRegSpeaker = 1, kRegLeft = 2, kRegRight = 3, kRegOutput = 4;

// Each caller waits for its own write on its own semaphore.
struct CallerSemaphore {
  t_ProcessName process;
  t_SemaphoreId semaphore;
};
constexpr CallerSemaphore kCallers[] = {{11, 456}, {54, 457}, {80, 459}, {97, 461}, {HAU_PROCESS, 458}, {118, 460}};
constexpr t_SemaphoreId kHauSemaphore = 458;

t_SemaphoreId caller_semaphore() {
  t_ProcessIdentityFields me{};
  Rtk05_12GetCurrentProcessIdentity(&me);
  for (const CallerSemaphore& c : kCallers) {
    if (c.process == me.v_ProcessName) return c.semaphore;
  }
  din3_0GeneralDefense(DIN_NON_FATAL, kErrCaller | Rtk06_3DetermineTaskNumber(me.v_ProcessName), me.v_ProcessName, 0);
  return kHauSemaphore;
}

void off() { (void)hau7_0CtrlAudioAmp(kRegOutput, 0); }

// The quiet condition of the amplifier rules.
bool quiet() {
  return gv_plugoutcheck_quietmode_for_audio != 0 || v_mel_mplayer_mute_state != 0 || gv_check_MuteStatus != 0 ||
         gv_early_assignment_check != 0;
}

bool in_call() { return hau1_InCall() != 0; }
bool bit(u32 b) { return (DeviceState & b) != 0; }

// The setting of a delayed switch-on for the recorded organ; 0xFF none, 0xFE off.
constexpr u8 kNone = 0xFF, kOff = 0xFE;
u8 delayed_setting(u8 type, u8 index) {
  const u8 t = hau1_84ActiveSessionType();
  if (type == DSP_IOM2_BAI_RX_TX) {
    switch (index) {
      case 0: return 0;
      case 1: return 1;
      case 2: return 2;
      case 3:
        return (t == HAU_COM || (in_call() && (t == HAU_TONE || hau1_81SearchSessionType(HAU_AMR_RECORD) != 0))) ? 3 : 4;
      case 4: return 5;
      case 5: return 6;
      case 7: return 7;
      case 8: return bit(DS_EARJACK_IN) ? 15 : 16;
      default: return kNone;
    }
  }
  if (type == DSP_IIS_BAI_RX) {
    switch (index) {
      case 0: return 9;
      case 3:
      case 4: return bit(DS_LOUD_SP_MP3_RINGTONE_ON) ? 13 : 11;
      case 5: return 10;
      case 1:
      case 2:
        return bit(DS_LOUD_SP_MP3_RINGTONE_ON) ? 14 : 8;
      default: return kNone;
    }
  }
  if (type == 7) {
    if (index == 0) return gv_plugoutcheck_quietmode_for_audio != 0 ? kOff : 16;
    if (index == 3) return 15;
  }
  return kNone;
}

}  // namespace

u8 hau7_0CtrlAudioAmp(u8 reg, u8 value) {
  const t_SemaphoreId sem = caller_semaphore();
  u8 bytes[2] = {reg, value};
  struct {
    u8* p_Data;
  } record{bytes};
  u8 result = 0;
  for (u32 attempt = 0; attempt < 3 && result != 1; ++attempt) {
    hi2c3_1SendWriteReq(sem, HAU_PROCESS, HAU_AMP_I2C_ADDRESS, 2, &record, &result);
  }
  if (result != 1) din3_0GeneralDefense(DIN_NON_FATAL, kErrI2c, reg, value);
  tra1_3trace(HAU_PROCESS, "amplifier register %u := 0x%02X%s", reg, value, result == 1 ? "" : " (failed)");
  return result;
}

u8 hau7_2ConfigAudioAmp(u8 n) {
  const u8* s = hau1_AmpSetting(n);
  if (s == nullptr) return 1;
  // Zcd, InA, InB, PgaInA, PgaInB, Vol, OutMode, Osc, Bypass, Shdn, Delay (u16).
  u8 volume = s[5];
  const u16 fm_level = gv_radio_volume < 16 ? gv_radio_volume : 15;
  if (n == 15) volume = gt_HeadsetFmRadioVol[fm_level];
  if (n == 16) volume = gt_FmRadioVol[fm_level];
  const u8 out_mode = s[6];
  tra1_3trace(HAU_PROCESS, "amplifier setting %u", n);
  switch (out_mode) {
    case 1:
    case 4:
    case 7: (void)hau7_0CtrlAudioAmp(kRegSpeaker, volume); break;
    case 2:
    case 5:
    case 8:
      (void)hau7_0CtrlAudioAmp(kRegLeft, volume);
      (void)hau7_0CtrlAudioAmp(kRegRight, volume);
      break;
    case 3:
    case 6:
    case 9:
      (void)hau7_0CtrlAudioAmp(kRegSpeaker, volume);
      (void)hau7_0CtrlAudioAmp(kRegLeft, volume);
      (void)hau7_0CtrlAudioAmp(kRegRight, volume);
      break;
    default: break;
  }
  const u32 input = (s[0] & 3u) << 6 | (s[1] & 7u) << 5 | (s[2] & 15u) << 4 | (s[3] & 63u) << 2 | s[4];
  (void)hau7_0CtrlAudioAmp(kRegInput, static_cast<u8>(input));
  const u32 output = (s[9] & 1u) << 7 | (s[8] & 3u) << 6 | (s[7] & 15u) << 4 | out_mode;
  (void)hau7_0CtrlAudioAmp(kRegOutput, static_cast<u8>(output));
  return 1;
}

u8 hau7_4CheckAudioAmpOnTimer(u8 n) {
  const u8* s = hau1_AmpSetting(n);
  if (s == nullptr) return 1;
  const u16 delay = hau_U16(s + 10);
  if (delay != 0) {
    tra1_3trace(HAU_PROCESS, "amplifier setting %u after %u ms", n, delay);
    hmel6_76AudioAmpOnTimer(delay);
  } else {
    (void)hau7_2ConfigAudioAmp(n);
  }
  return 1;
}

void hau7_5AudioAmpPath() {
  const u8 n = delayed_setting(gv_AudioAmp_OrganType, gv_AudioAmp_OrganIndex);
  if (n == kOff) off();
  else if (n != kNone) (void)hau7_2ConfigAudioAmp(n);
}

void hau7_AudioFMRadioAmpControl(u8 enable) {
  if (enable != 0) {
    (void)hau7_4CheckAudioAmpOnTimer(bit(DS_EARJACK_IN) ? 15 : 16);
    return;
  }
  hmel6_78StopAudioAmpOnTimer();
  off();
}

void hau7_20MelTestMode() {
  // Without the engineering screens' position switch, the left channel sounds.
  (void)hau7_0CtrlAudioAmp(kRegLeft, 30);
  (void)hau7_0CtrlAudioAmp(kRegRight, 0);
}

u8 hau7_3ConfigGpioState(u8 n) { return n; }

namespace {
void apply(u8 n) { (void)hau7_4CheckAudioAmpOnTimer(n); }
}  // namespace

// MOBI_HAU_SET_AUDIOPATH_REQ: no answer.
const t_OperationDescriptor* hau7_SetAudioPathReq(t_FsmObject* obj) {
  const auto* q = reinterpret_cast<const t_hau_Mobi_SetAudioPathReq*>(obj->u_ReceivedObj.p_MessageAddress);
  const t_hau_OrganInfo e = hau3_OrganInfo(q->v_AudioPath, q->v_Organ);
  gv_AudioAmp_OrganType = e.v_OrganType;
  gv_AudioAmp_OrganIndex = e.v_OrganIndex;
  hmel6_78StopAudioAmpOnTimer();
  const u8 t = hau1_84ActiveSessionType();
  const u8 i = e.v_OrganIndex;
  const bool tone_normal = t == HAU_TONE && !bit(DS_KEYTONE_NORMAL2_ON);
  tra1_3trace(HAU_PROCESS, "amplifier path: type %u index %u, session type %u", e.v_OrganType, i, t);
  switch (e.v_OrganType) {
    case DSP_IOM2_BAI_RX_TX:
      switch (i) {
        case 0:
          if (t == HAU_COM || t == HAU_AMR_PLAYBACK || t == HAU_AMR_RECORD || t == HAU_AMR_PLAYBACK || tone_normal ||
              (in_call() && hau1_81SearchSessionType(HAU_AMR_RECORD) != 0)) {
            apply(0);
          }
          break;
        case 1:
          if (t == HAU_TONE) apply(1);
          break;
        case 2:
          if (t == HAU_AMR_PLAYBACK) apply(2);
          break;
        case 3:
          if (t == HAU_COM || (in_call() && t == HAU_TONE) ||
              (in_call() && (hau1_81SearchSessionType(HAU_AMR_RECORD) != 0 ||
                             hau1_81SearchSessionType(HAU_AMR_PLAYBACK) != 0))) {
            apply(3);
          } else if (t == HAU_TONE) {
            apply(4);
          }
          break;
        case 4:
          if (t == HAU_COM || t == HAU_TONE || (in_call() && hau1_81SearchSessionType(HAU_AMR_RECORD) != 0)) apply(5);
          break;
        case 5:
          if (t == HAU_COM || t == HAU_TONE || t == HAU_AMR_RECORD) apply(6);
          break;
        case 7:
          if (t == HAU_AMR_PLAYBACK) {
            if (gv_plugoutcheck_quietmode_for_audio != 0 || v_mel_mplayer_mute_state != 0 || gv_check_MuteStatus != 0) {
              off();
            } else if (set2_153IsSoundPlayNecessary() != 0 || set2_151IsSoundPlayUserAllowed() != 0) {
              apply(7);
            } else {
              off();
            }
          }
          break;
        case 8:
          if ((t == HAU_PCM_RECORD || t == HAU_ANALOG_LOOP) && bit(DS_FM_RADIO_ON)) apply(bit(DS_EARJACK_IN) ? 15 : 16);
          break;
        default: break;
      }
      break;
    case DSP_IIS_BAI_RX:
      if (i == 0 && t == HAU_MIDI_IP) {
        if (!bit(DS_RINGTONE_LOUD_PLAY)) apply(9);
      } else if ((i == 1 || i == 2) && t == HAU_PCM_PLAYBACK) {
        if (!bit(DS_RINGTONE_LOUD_PLAY) && gv_check_BTActivateState_for_audio == 0) {
          apply(bit(DS_LOUD_SP_MP3_RINGTONE_ON) ? 14 : 8);
        }
      } else if ((i == 3 || i == 4) && t == HAU_PCM_PLAYBACK) {
        const bool paused = gaudio3_10IsPlaybackPauseStatus() != 0 && !bit(DS_LOUD_SP_MP3_ON);
        if (bit(DS_BT_ACTIVE) || paused || gv_check_BTActivateState_for_audio != 0) break;
        if (quiet() || (set2_153IsSoundPlayNecessary() == 0 && set2_151IsSoundPlayUserAllowed() == 0)) {
          off();
        } else {
          apply(bit(DS_LOUD_SP_MP3_RINGTONE_ON) ? 13 : 11);
        }
      } else if (i == 5 && t == HAU_MIDI_IP) {
        const bool paused = gaudio3_10IsPlaybackPauseStatus() != 0 && !bit(DS_LOUD_SP_MIDI_ON);
        if (bit(DS_BT_ACTIVE) || paused) break;
        if (quiet()) off();
        else apply(10);
      }
      break;
    case DSP_IOM2_USER_RX_TX:
      if (i == 0) off();
      break;
    case 7:
      if (!bit(DS_FM_RADIO_ON)) break;
      if (i == 0) {
        if (gv_plugoutcheck_quietmode_for_audio != 0) off();
        else if (hmel6_61IsAlarmOnRadio() == 0) apply(16);
      } else if (i == 3) {
        apply(15);
      }
      break;
    default: off(); break;
  }
  return s_hau_Idle;
}
