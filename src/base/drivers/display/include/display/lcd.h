// The LCD panel driver: the main display (240 x 320, 16-bit colour) on the display
// engine's parallel bus, with one of two controllers, the LDR6A (8-bit commands with
// parameter bytes) or the LDR2B (16-bit register index and value writes).
//
// The driver detects the fitted controller by the selection pin (GPIO 31 high: LDR6A),
// fills the panel operation table for it and provides the power-on and initialisation
// sequences, the start-up picture, the window and memory-write operations, standby
// control, re-initialisation after an electrostatic discharge, the factory-test start and
// test colours, and timing helpers. It drives the engine directly, one blocking
// descriptor at a time, polling its status: it works at start-up, in factory-test mode
// and from the fatal-error handler with interrupts masked, before or without the imaging
// services. In normal operation the screen reaches the panel through the display handler
// and the imaging render service instead.
//
// Host note: the engine reads only memory it can reach, so parameter tables and pixels
// are copied into the driver's buffers in the uncached external RAM before a transfer,
// and the pixel buffers callers pass must lie in such memory.
#pragma once

#include "base/types.h"
#include "drivers/vde.h"

constexpr u32 LCD_WIDTH_PIXELS = 240;
constexpr u32 LCD_HEIGHT_PIXELS = 320;
constexpr u32 LCD_SCREEN_BYTES = LCD_WIDTH_PIXELS * LCD_HEIGHT_PIXELS * 2;  // 153,600

// ---- the fitted controller ------------------------------------------------------------------------
enum LcdDriverType : u8 {
  LDR2B = 0,
  LDR6A = 1,
  LDR_OTHER_2 = 2,  // panel types this build does not drive
  LDR_OTHER_3 = 3,
  LDR_UNKNOWN = 0xFF,  // not detected yet in this start
};
extern u8 gvUseLcdDriver;
extern u8 gvMain_Gram_Write;  // memory-write command: 0x22 (LDR2B) or 0x2C (LDR6A)
constexpr u8 LCD_LDR2B_GRAM_WRITE = 0x22;
constexpr u8 LCD_LDR6A_GRAM_WRITE = 0x2C;
constexpr u32 LCD_SELECT_GPIO = 31;
constexpr u32 LCD_RESET_GPIO = 17;

// The panel operation table; slots a controller does not fill stay null.
typedef s32 (*t_lcd_InitFn)();
typedef void (*t_lcd_VoidFn)();
typedef void (*t_lcd_WriteRegsFn)(u16 reg, u16 value);
typedef void (*t_lcd_WriteRegsIndFn)(u8 command, const u8* params, u32 count);
typedef void (*t_lcd_RegionFn)(u16 x0, u16 y0, u16 x1, u16 y1);
typedef void (*t_lcd_WindowStartFn)(u16 x, u16 y);
typedef s32 (*t_lcd_SleepModeFn)(u8 mode);
typedef void (*t_lcd_GramWriteFn)(u32 unused, const u16* buffer, u16 width, u16 height);
typedef void (*t_lcd_ColorFn)(u16 colour);
typedef struct st_MAIN_LCD_DRIVER_T {
  t_lcd_InitFn Init;
  t_lcd_VoidFn DisplayOn;
  t_lcd_VoidFn DisplayOff;
  t_lcd_VoidFn PowerOff;
  t_lcd_VoidFn SetDimming;
  t_lcd_VoidFn SetDimmingDrivingCondition;
  t_lcd_VoidFn EnterStandbyMode;
  t_lcd_VoidFn WakeupStandbyMode;
  t_lcd_VoidFn EnterSleepMode;
  t_lcd_VoidFn WakeupSleepMode;
  t_lcd_VoidFn SetEntryMode;
  t_lcd_WriteRegsFn WriteRegs;
  t_lcd_WriteRegsIndFn WriteRegsInd;
  t_lcd_VoidFn WriteRegsData;
  t_lcd_VoidFn InvalidateScreen;
  t_lcd_VoidFn InvalidateAllScreen;
  t_lcd_VoidFn InvalidateScreenColorDepth16;
  t_lcd_RegionFn SetInvalidateRegion;
  t_lcd_WindowStartFn SetInvalidateWindow;
  t_lcd_SleepModeFn ControlMainLCDSleepMode;
  t_lcd_GramWriteFn SetGramWriteData;
  t_lcd_ColorFn DisplayTestColor;
  t_lcd_VoidFn PreventNoiseInLowFreqbyGammaVal;
  t_lcd_VoidFn RestoreOriGammaVal;
  t_lcd_InitFn InitForTAT;
  t_lcd_VoidFn ESDInit;
  t_lcd_VoidFn EnterStandbyModeForceSleep;
} MAIN_LCD_DRIVER_T;
extern MAIN_LCD_DRIVER_T MAIN_LCD_DRIVER;

// ---- state ------------------------------------------------------------------------------------------
extern u8 v_vde_initialized;             // the engine's one-time reset happened this start
extern u8 IsSourceESD;                   // 1: the panel may take an ESD interrupt
extern u8 MainLcdDisp_sema1_test_sw;     // a factory test colour is shown
extern u16 exceedCounter;                // wraps left of the millisecond timer
constexpr u8 LCD_SAFETY_LOCK = 0;
constexpr u8 LCD_SAFETY_RELEASE = 1;
constexpr u32 LCD_LOCK_PROCESSES = 8;
constexpr u32 LCD_LOCK_TASKS_MAX = 10;
extern const u8 LockProcessListForLCD[LCD_LOCK_PROCESSES];  // MMI, HCAM, HCCD, VES, VPS, Java, WCTR, WNET
extern u8 LockTaskListForLCD[LCD_LOCK_TASKS_MAX];
extern u8 LockTaskList_Max;

// The pictures (constant data of the image): the start-up picture (240 x 320), the
// factory-test banner (240 x 18) and the factory-test line (240 x 1).
constexpr u32 LCD_TAT_BANNER_ROWS = 18;
extern const u16* const StartPicture;
extern const u16* const TAT_DISPLAY;
extern const u16* const TAT_DISPLAY_1Line;

// Puts the driver's data back to its power-on values (the region initialiser, every start).
void lcd_InitData();

// ---- entry points ------------------------------------------------------------------------------------
// Detects the controller and runs its initialisation (power-on, start-up picture).
// 0, or -1 when the reset pin could not be driven.
s32 lcd_MainInit();
s32 lcd_MainInitTAT();
void lcd_ESD_MainInit();        // the controller's ESD re-initialisation, then IsSourceESD = 1
void lcd_Any_ESD_LCDRecovery();
// Mode 0 on, 2 standby, with the drawing tasks suspended around it. 0 done or nothing to
// do, else the imaging service's status.
s32 lcd_ControlMainLCDSleepMode(u8 mode);
void lcd_WakeupStandbyMode();
void lcd_SetWindowSize(u16 x0, u16 y0, u16 x1, u16 y1);
void lcd_SetWindowStart(u16 x, u16 y);
void lcd_SetGramWriteData(u32 unused, const u16* buffer, u16 width, u16 height);
void MainLcdDisplayTest_DispColor(u16 colour);
// Which controller the selection pin names, and the operation table filled for it.
void lcd_driver_init();

void lcd_InitSafetyLockList();
void lcd_SafetyLock(u8 action);  // LCD_SAFETY_LOCK suspends, LCD_SAFETY_RELEASE resumes
u8 lcd_SafetyLock_FindTask(u8 task);
// Pin 0..159 to output at level 0 or 1: 1, or 64 for a pin of 160 or more.
u32 lcd_set_gpio(u32 pin, u8 level);
// Busy waits: n / 10,000 ms on the frame timer's counter; a millisecond delay on compare
// channel 1 of timer unit 0 that blocks the calling task on semaphore 463.
void busy_loop(u32 n);
void LCD_SCTU_Timer(u32 milliseconds);
void LCD_SCTU_Start(u32 counts);
void LCD_SCTU_Stop();
void LCD_SCTU_ISR();
constexpr u16 LCD_SCTU_SEMAPHORE = 463;

// ---- the display engine, one blocking descriptor at a time --------------------------------------------
void vde_initialize(u8 display, u8 cd, u8 ch, u8 cs, u8 rh, u8 rs, u8 rc, u8 wh, u8 ws, u8 wc);
// 0 at the end of processing, -1 on a bus or descriptor error.
s32 vde_send_and_wait(const t_VDEDESC* d);
s32 vde_send_command(u8 command, const u8* data, u32 count);
s32 vde_send_command_with_8bit_data(u8 command, const u8* data, u32 count);
s32 vde_send_16BitsCommandData(u8 reg, u16 value);
s32 vde_send_8BitCommand32bitsData(u8 command, u32 value);
s32 vde_transfer_data(u8 display, u8 command, const u16* pixels, u16 width, u16 height, u16 stride);
void vde_set_display(u8 display);
void vde_reset_isr_EOP();
