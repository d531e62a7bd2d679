// The look's idle-screen selection (lk1_4idle_screen, run by the dispatcher when a dispatch
// ends with no script running and the idle screen to be redrawn), its own idle scripts, the
// idle animation instruction and the root state machine's keys on the idle screen.
#pragma once

#include "base/types.h"
#include "mmi_core/lk_mcc.h"

void lk1_4idle_screen();
// The idle-key rule of the root state machine in the operational state: the key of the
// current message starts its script (with its key tone) or is refused.
void lk1_IdleKey();
u8 MCFN_MCC_ANIMATION(t_me* me);

// The look slot's (SG_LOOK) conditions and actions in the idle scripts.
constexpr u16 LK_IF_IDLE_POPUP_SHOWN = 1;
constexpr u16 LK_TASK_IDLE_INDICATORS = 1;
u8 lk_IdleCondition(void* message, const t_mcc* instruction);
void lk_IdleTask(const t_mcc* instruction);

extern u8 gv_Vib_Test_Mode_Test, gv_DisplayPowerOffCharging, gv_full_charge_reached, gv_wallpaperchange;
extern u16 AnimationTimerId;  // the running animation (kept with the contexts)
extern u8 AnimationTimerV;
extern u8 gv_NoSimMode;       // 1 in no-SIM mode

extern const t_mcc mcc_lk_idle_screen[], mcc_lk_idle_popup_wait[], mcc_lk_idle_screen_mat[], mcc_lk_idle_charging[],
    mcc_lk_idle_charging_full[], mcc_lk_idle_charging_err[], mcc_lk_sms_class_0_screen[],
    mcc_lk_sms_ota_setting_screen[], mcc_lk_confirm_offline_mode[], mcc_lk_dir_mcl_consult[],
    mcc_lk_sms_voice_mail_waiting[], mcc_lk_messages_new_consult[], mcc_lk_email_new_consult[],
    mcc_lk_email_vvm_new_consult[];
// The scripts the idle keys start, owned by their applications (the main menu is the look's).
extern const t_mcc mcc_ed_dial_prep[], mcc_lk_main_menu[], mcc_pb_before_contact_list[], mcc_lk_sms_cb_new_consult[];
