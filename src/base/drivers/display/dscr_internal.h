// Shared by the files of the panel driver (not an interface).
#pragma once

#include "base/types.h"
#include "display/lcd.h"

// The driver's buffers in the uncached external RAM (startup/din_ram.h): the descriptor,
// the staging bytes, the parameter staging area and one screen-sized picture buffer.
t_VDEDESC* dscr_Descriptor();
u8* dscr_CmdData();        // vde_cmd_data: 2 bytes
u8* dscr_Data1();          // vde_data1: 4 bytes
constexpr u32 DSCR_STAGING_BYTES = 64;
u8* dscr_Staging();        // parameters copied from the driver's tables
u16* dscr_Picture();       // 240 x 320 pixels

// The engine's set-up with the panel's bus timing.
void dscr_EngineSetUp();
// Waits in milliseconds (the start-up service's time-base busy wait: usable with
// interrupts masked).
void dscr_Wait(u32 milliseconds);
// The start-up picture (or the factory banner in factory-test mode) with the memory-write
// command.
void draw_startup_image(u8 gram_write);
// The start of a controller's initialisation: a first wait, the engine, the reset pulse of
// the given lengths, display 0, the controller's power-on, the start-up picture. -1 when
// the reset pin could not be driven.
s32 dscr_InitPanel(u32 first_ms, u32 low_ms, u32 after_ms, void (*power_on)(), u8 gram_write);
// Fills the picture buffer with one colour and sends it with the memory-write command.
void dscr_FillScreen(u16 colour, u8 gram_write);

// The two controllers' table entries.
s32 lcd_MainInit_LDR6A();
s32 lcd_MainInitTAT_LDR6A();
void lcd_LDR6A_PowerOff();
void lcd_WakeupStandbyMode_LDR6A();
void lcd_WriteRegs_LDR6A(u16 reg, u16 value);
void lcd_WriteRegsInd_LDR6A(u8 command, const u8* params, u32 count);
void lcd_SetScrRegion_LDR6A(u16 x0, u16 y0, u16 x1, u16 y1);
void lcd_SetWindowStart_LDR6A(u16 x, u16 y);
s32 lcd_ControlMainLCDSleepMode_LDR6A(u8 mode);
void lcd_SetGramWriteData_LDR6A(u32 unused, const u16* buffer, u16 width, u16 height);
void lcd_DisplayTestColor_LDR6A(u16 colour);
void lcd_ESD_MainInit_LDR6A();
void lcd_LDR6A_ESD_LCDRecovery();
void Lcd_PowerOn_InGeneralBD_LDR6A();

s32 lcd_MainInit_LDR2B_AMLCD();
s32 lcd_MainInitTAT_LDR2B_AMLCD();
void lcd_WriteRegs_LDR2B_AMLCD(u16 reg, u16 value);
void lcd_WriteRegsInd_LDR2B_AMLCD(u8 command, const u8* params, u32 count);
void lcd_SetScrRegion_LDR2B_AMLCD(u16 x0, u16 y0, u16 x1, u16 y1);
void lcd_SetWindowStart_LDR2B_AMLCD(u16 x, u16 y);
s32 lcd_ControlMainLCDSleepMode_LDR2B_AMLCD(u8 mode);
void lcd_SetGramWriteData_LDR2B_AMLCD(u32 unused, const u16* buffer, u16 width, u16 height);
void lcd_DisplayTestColor_LDR2B_AMLCD(u16 colour);
void lcd_ESD_MainInit_LDR2B_AMLCD();
void Lcd_PowerOn_InGeneralBD_LDR2B_AMLCD();
void Lcd_PowerOn_LDR2B_AMLCD();

// The standby control shared by both controllers: the power manager's status, the fatal
// path's direct power-on, otherwise the imaging display service.
s32 dscr_ControlSleepMode(u8 mode, void (*power_on_direct)());
