// The scripts' flag, sound, switch-off, menu, backlight and idle-popup instructions
// (lkmcc2_system.cpp), as rows of the interpreter's opcode table.
#pragma once

#include "mmi_core/lk_mcc.h"

u8 MCFN_MCC_FLAG(t_me* me);
u8 MCFN_MCC_2ND_FLAG(t_me* me);
u8 MCFN_MCC_LOCK_FLAG(t_me* me);
u8 MCFN_MCC_MELODY(t_me* me);
u8 MCFN_MCC_SWITCH_OFF(t_me* me);
u8 MCFN_MCC_MENU_CONFIG(t_me* me);
u8 MCFN_MCC_RESET_CONTINUOUS_BACKLIGHT(t_me* me);
u8 MCFN_MCC_IDLE_POPUP(t_me* me);
u8 MCFN_MCC_IDLE_POPUP_S(t_me* me);

// What the sound instructions read of other parts of the handset, kept by the look.
extern u8 gv_ConnectionTone;            // the connection tone (183) is wanted
extern u8 gv_AccessoryState;            // 2 headset, 16 or 32 a car kit, else none
extern u8 gv_TypeofCommand;             // the running SIM-toolkit command type
extern u8 Flag_For_Synth_Play_Continue; // the next synthesiser start only sets its volume
extern u8 gv_RingerVolume;              // the ringer volume of the settings
extern u32 gv_KeytoneVolumeWord;        // the first word of parameter block 0x0f08
void lkmcc2_InitSystem();
