// The panel driver's common part: the driver's data, the controller's detection and its
// operation table, the entry points that run through the table, the start-up picture and
// the standby control shared by both controllers.
#include <cstring>

#include "display/hsc.h"
#include "display/lcd_config.h"
#include "dscr_internal.h"
#include "imaging/gis.h"
#include "init/defense.h"
#include "init/din_status.h"
#include "kernel/rtk.h"
#include "pmu/dpc.h"
#include "startup/din_services.h"
#include "trace/trace.h"

u8 gvUseLcdDriver = LDR_UNKNOWN;
u8 gvMain_Gram_Write = 0;
MAIN_LCD_DRIVER_T MAIN_LCD_DRIVER = {};
u8 IsSourceESD = 0;
u8 MainLcdDisp_sema1_test_sw = 0;

namespace {

constexpr MAIN_LCD_DRIVER_T kLdr2bTable = [] {
  MAIN_LCD_DRIVER_T t{};
  t.Init = lcd_MainInit_LDR2B_AMLCD;
  t.WriteRegs = lcd_WriteRegs_LDR2B_AMLCD;
  t.WriteRegsInd = lcd_WriteRegsInd_LDR2B_AMLCD;
  t.SetInvalidateRegion = lcd_SetScrRegion_LDR2B_AMLCD;
  t.SetInvalidateWindow = lcd_SetWindowStart_LDR2B_AMLCD;
  t.ControlMainLCDSleepMode = lcd_ControlMainLCDSleepMode_LDR2B_AMLCD;
  t.SetGramWriteData = lcd_SetGramWriteData_LDR2B_AMLCD;
  t.DisplayTestColor = lcd_DisplayTestColor_LDR2B_AMLCD;
  t.InitForTAT = lcd_MainInitTAT_LDR2B_AMLCD;
  t.ESDInit = lcd_ESD_MainInit_LDR2B_AMLCD;
  return t;
}();

constexpr MAIN_LCD_DRIVER_T kLdr6aTable = [] {
  MAIN_LCD_DRIVER_T t{};
  t.Init = lcd_MainInit_LDR6A;
  t.PowerOff = lcd_LDR6A_PowerOff;
  t.WakeupStandbyMode = lcd_WakeupStandbyMode_LDR6A;
  t.WriteRegs = lcd_WriteRegs_LDR6A;
  t.WriteRegsInd = lcd_WriteRegsInd_LDR6A;
  t.SetInvalidateRegion = lcd_SetScrRegion_LDR6A;
  t.SetInvalidateWindow = lcd_SetWindowStart_LDR6A;
  t.ControlMainLCDSleepMode = lcd_ControlMainLCDSleepMode_LDR6A;
  t.SetGramWriteData = lcd_SetGramWriteData_LDR6A;
  t.DisplayTestColor = lcd_DisplayTestColor_LDR6A;
  t.InitForTAT = lcd_MainInitTAT_LDR6A;
  t.ESDInit = lcd_ESD_MainInit_LDR6A;
  return t;
}();

constexpr u32 kTatBannerFirstRow = 100;
constexpr u32 kTatBannerRows = LCD_TAT_BANNER_ROWS;

}  // namespace

void lcd_InitData() {
  gvUseLcdDriver = LDR_UNKNOWN;
  gvMain_Gram_Write = 0;
  MAIN_LCD_DRIVER = MAIN_LCD_DRIVER_T{};
  v_vde_initialized = 0;
  IsSourceESD = 0;
  MainLcdDisp_sema1_test_sw = 0;
  exceedCounter = 0;
  LockTaskList_Max = 0;
  for (u8& t : LockTaskListForLCD) t = 0;
}

// ---- detection ------------------------------------------------------------------------------------------
void lcd_driver_init() {
  if (din2_36Gpio(LCD_SELECT_GPIO, DIN_GPIO_READ) == 1) {
    gvUseLcdDriver = LDR6A;
    gvMain_Gram_Write = LCD_LDR6A_GRAM_WRITE;
    MAIN_LCD_DRIVER = kLdr6aTable;
  } else {
    gvUseLcdDriver = LDR2B;
    gvMain_Gram_Write = LCD_LDR2B_GRAM_WRITE;
    MAIN_LCD_DRIVER = kLdr2bTable;
  }
  tra1_3trace(TRA_INDEX_STARTUP, "LCD controller %s (selection pin %s)", gvUseLcdDriver == LDR6A ? "LDR6A" : "LDR2B",
              gvUseLcdDriver == LDR6A ? "high" : "low");
}

// ---- shared steps ----------------------------------------------------------------------------------------
void dscr_EngineSetUp() {
  const t_lcd_BusTiming& t = k_lcd_BusTiming;
  vde_initialize(t.display, t.cd, t.ch, t.cs, t.rh, t.rs, t.rc, t.wh, t.ws, t.wc);
}

void dscr_Wait(u32 milliseconds) { din2_04PassiveWait(milliseconds); }

void draw_startup_image(u8 gram_write) {
  u16* picture = dscr_Picture();
  if ((s_din_InitStatus & DIN_STATUS_TAT_MODE) == 0) {
    std::memcpy(picture, StartPicture, LCD_SCREEN_BYTES);
    vde_transfer_data(0, gram_write, picture, LCD_WIDTH_PIXELS, LCD_HEIGHT_PIXELS, LCD_WIDTH_PIXELS);
    return;
  }
  // The factory banner at rows 100..117, the factory line on every other row.
  std::memcpy(picture, TAT_DISPLAY_1Line, LCD_WIDTH_PIXELS * 2);
  u16* banner = picture + LCD_WIDTH_PIXELS;
  std::memcpy(banner, TAT_DISPLAY, LCD_WIDTH_PIXELS * LCD_TAT_BANNER_ROWS * 2);
  for (u32 row = 0; row < LCD_HEIGHT_PIXELS; ++row) {
    if (row == kTatBannerFirstRow) {
      MAIN_LCD_DRIVER.SetInvalidateRegion(0, static_cast<u16>(row), LCD_WIDTH_PIXELS - 1,
                                          static_cast<u16>(row + kTatBannerRows - 1));
      vde_transfer_data(0, gram_write, banner, LCD_WIDTH_PIXELS, kTatBannerRows, LCD_WIDTH_PIXELS);
      row += kTatBannerRows - 1;
      continue;
    }
    MAIN_LCD_DRIVER.SetInvalidateRegion(0, static_cast<u16>(row), LCD_WIDTH_PIXELS - 1, static_cast<u16>(row));
    vde_transfer_data(0, gram_write, picture, LCD_WIDTH_PIXELS, 1, LCD_WIDTH_PIXELS);
  }
  MAIN_LCD_DRIVER.SetInvalidateRegion(0, 0, LCD_WIDTH_PIXELS - 1, LCD_HEIGHT_PIXELS - 1);
}

s32 dscr_InitPanel(u32 first_ms, u32 low_ms, u32 after_ms, void (*power_on)(), u8 gram_write) {
  dscr_Wait(first_ms);
  dscr_EngineSetUp();
  if (lcd_set_gpio(LCD_RESET_GPIO, 0) != 1) return -1;
  dscr_Wait(low_ms);
  if (lcd_set_gpio(LCD_RESET_GPIO, 1) != 1) return -1;
  dscr_Wait(after_ms);
  vde_set_display(0);
  power_on();
  draw_startup_image(gram_write);
  return 0;
}

void dscr_FillScreen(u16 colour, u8 gram_write) {
  u16* picture = dscr_Picture();
  for (u32 i = 0; i < LCD_WIDTH_PIXELS * LCD_HEIGHT_PIXELS; ++i) picture[i] = colour;
  vde_transfer_data(0, gram_write, picture, LCD_WIDTH_PIXELS, LCD_HEIGHT_PIXELS, LCD_WIDTH_PIXELS);
}

s32 dscr_ControlSleepMode(u8 mode, void (*power_on_direct)()) {
  const u8 wanted = mode == 2 ? 1 : 0;
  if (v_dpc_MainLcd_StandByModeStatus == wanted) return 0;
  if (v_din_ErrorByMacro != 0) {
    power_on_direct();
    v_dpc_MainLcd_StandByModeStatus = 0;
    return 0;
  }
  t_gi_DeviceHdl device = 0;
  t_gi_DisplayGetDeviceHandleParameters h{sizeof h, GI_DISPLAY_MAIN, &device};
  t_gi_Status status = GiSDisplay1_8GetDeviceHandle(&h);
  if (status == GI_STATUS_OK) {
    t_gi_DisplaySetPropertiesParameters p{};
    p.v_Size = sizeof p;
    p.v_DisplayDeviceHdl = device;
    const t_gi_PowerMode power = mode == 2 ? GI_POWER_STANDBY : GI_POWER_ON;
    p.p_PowerMode = &power;
    status = GiSDisplay1_5SetProperties(&p);
  }
  if (status == GI_STATUS_OK) v_dpc_MainLcd_StandByModeStatus = wanted;
  return static_cast<s32>(status);
}

// ---- entry points ------------------------------------------------------------------------------------------
s32 lcd_MainInit() {
  lcd_driver_init();
  const s32 result = MAIN_LCD_DRIVER.Init();
  // The ESD interrupt is served only for a panel that one of the initialisations set up:
  // the main one included, or the first discharge after power-on would never be served.
  if (result == 0) IsSourceESD = 1;
  return result;
}

s32 lcd_MainInitTAT() {
  lcd_driver_init();
  const s32 result = MAIN_LCD_DRIVER.InitForTAT();
  if (result == 0) IsSourceESD = 1;
  return result;
}

void lcd_ESD_MainInit() {
  if (MAIN_LCD_DRIVER.ESDInit == nullptr) lcd_driver_init();
  MAIN_LCD_DRIVER.ESDInit();
  IsSourceESD = 1;
}

void lcd_Any_ESD_LCDRecovery() {
  if (MAIN_LCD_DRIVER.ESDInit == nullptr) lcd_driver_init();
  if (gvUseLcdDriver == LDR6A) {
    lcd_LDR6A_ESD_LCDRecovery();
  } else {
    MAIN_LCD_DRIVER.ESDInit();
  }
}

s32 lcd_ControlMainLCDSleepMode(u8 mode) {
  if (MAIN_LCD_DRIVER.ControlMainLCDSleepMode == nullptr) return 0;
  lcd_SafetyLock(LCD_SAFETY_LOCK);
  const s32 result = MAIN_LCD_DRIVER.ControlMainLCDSleepMode(mode);
  lcd_SafetyLock(LCD_SAFETY_RELEASE);
  return result;
}

void lcd_WakeupStandbyMode() {
  if (MAIN_LCD_DRIVER.WakeupStandbyMode != nullptr) MAIN_LCD_DRIVER.WakeupStandbyMode();
}

void lcd_SetWindowSize(u16 x0, u16 y0, u16 x1, u16 y1) {
  if (MAIN_LCD_DRIVER.SetInvalidateRegion != nullptr) MAIN_LCD_DRIVER.SetInvalidateRegion(x0, y0, x1, y1);
}

void lcd_SetWindowStart(u16 x, u16 y) {
  if (MAIN_LCD_DRIVER.SetInvalidateWindow != nullptr) MAIN_LCD_DRIVER.SetInvalidateWindow(x, y);
}

void lcd_SetGramWriteData(u32 unused, const u16* buffer, u16 width, u16 height) {
  if (MAIN_LCD_DRIVER.SetGramWriteData != nullptr) MAIN_LCD_DRIVER.SetGramWriteData(unused, buffer, width, height);
}

void MainLcdDisplayTest_DispColor(u16 colour) {
  if (MAIN_LCD_DRIVER.DisplayTestColor == nullptr) return;
  MAIN_LCD_DRIVER.DisplayTestColor(colour);
  MainLcdDisp_sema1_test_sw = 1;
}
