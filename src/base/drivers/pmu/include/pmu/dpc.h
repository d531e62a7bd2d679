// The power-control module of the power-management chip (dpc): the register settings for
// each supply, the microphone bias and the second receiver input, and the backlight chip
// on its software-driven two-wire line (GPIO 12 clock, GPIO 13 data of port 0).
//
// Register calls go through HECI and run in the caller's task, on the caller's semaphore
// (the pairs of the system: process 9 on 23, 36 on 24, 65 on 25, 67 on 33, 10 on 28, 17 on
// 29, 68 on 31, anything else on 477 as the power-management code).
#pragma once

#include "base/types.h"
#include "kernel/rtk.h"

// The semaphore of the current process for HECI calls.
t_SemaphoreId dpc_CallerSemaphore();

void dpc_0InitPMU();
void dpc_54AudioAmpOn();
void dpc_55AudioAmpOff();
void dpc_60BlueTooth_On();
void dpc_61BlueTooth_Off();
void dpc_78SetUSBRegulatorON();
void dpc_77SetUSBRegulatorOff();
void dpc_30KeypadBacklightOn();
void dpc_31KeypadBacklightOff();
void dpc_46CameraSupply_OnOff(u8 kind, u8 on);
constexpr u8 DPC_OWNER_AUDIO = 'f';
constexpr u8 DPC_OWNER_ACCESSORY = 10;
void dpc_52MicBiasOn(u8 owner);
void dpc_53MicBiasOff(u8 owner);
void dpc_58SwitchREC2Mode(u8 mode);
void dpc_57HighTempInt();
constexpr u32 DPC_ERR_HIGH_TEMPERATURE = 0x3B003900;

// ---- backlight chip -------------------------------------------------------------------------
void dpc_32MainLcdBacklightOn(t_ProcessName requester, t_SemaphoreId sem, u8 level);
void dpc_33MainLcdBacklightOff(t_ProcessName requester, t_SemaphoreId sem);
void dpc_32MainLcdBacklightOnTest(u8 index);
void dpc_BacklightOn_RN5T652(u8 index);
void dpc_BacklightOff_RN5T652();
void dpc_Backlight_SwitchOn();
void dpc_VddCam_Control(u8 on);
void dpc_VddCamCore_Control(u8 on);
void dpc_Flash_Light_Control(u8 mode);
// One byte to the chip; 1 when it was not acknowledged twice.
u8 dpc_80Set_RN5T652(u8 byte);

extern u8 v_dpc_CurrentMainLcdBacklightLevel;
extern u8 a_dpc_Backlight_Status[3];
extern u8 v_dpc_MainLcdBacklightOn;
extern u8 v_dpc_BacklightOn;
extern u8 v_dpc_MainLcd_StandByModeStatus;
extern u8 v_dpc_KeypadBacklightOn;
extern u8 v_dpc_HAUMicBiasOn;
extern u8 v_dpc_HACDAccDetOn;

void dpc_InitData();
