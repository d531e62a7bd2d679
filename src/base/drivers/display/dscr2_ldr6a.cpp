// The LDR6A controller: 8-bit commands with parameter bytes. Its power-on sequence (the
// table below, with the unlock and lock values of the display configuration) runs at
// start, at the ESD re-initialisation, at the wake-up from standby and on the fatal path.
#include "display/hsc.h"
#include "display/lcd_config.h"
#include "dscr_internal.h"
#include "imaging/gis.h"
#include "mmi_draw/lk_draw.h"

namespace {

constexpr u8 kSleepOut = 0x11;
constexpr u8 kTearingOn = 0x35;
constexpr u8 kMadctl = 0x36;
constexpr u8 kColmod = 0x3A;
constexpr u8 kDisplayOn = 0x29;
constexpr u8 kColumnSet = 0x2A;
constexpr u8 kRowSet = 0x2B;

constexpr u8 MANPWRSEQ_PARAM9_LDR6A[] = {0x00, 0x00, 0x00};
constexpr u8 ANALOG_TEST_PARAM0_LDR6A[] = {0x00, 0x00, 0x10, 0x14, 0x12, 0x0A, 0x04};
constexpr u8 MADCTL_PARAM_LDR6A[] = {0x48};
constexpr u8 COLMOD_PARAM_LDR6A[] = {0x55};
constexpr u8 DISCTL_PARAM_LDR6A[] = {0x28, 0x63, 0x7F, 0x08, 0x08, 0x00, 0x00, 0x15, 0x48,
                                     0x04, 0x07, 0x01, 0x00, 0x00, 0x63, 0x08, 0x08};
constexpr u8 IFCTL_PARAM_LDR6A[] = {0x00, 0x00, 0x10, 0x00};
constexpr u8 PANELCTL_PARAM_LDR6A[] = {0x33, 0x00, 0x00};
constexpr u8 PWRCTL_PARAM0_LDR6A[] = {0x0B, 0x00, 0x00, 0x00, 0x22, 0x64, 0x01, 0x02, 0x3F, 0x66, 0x05};
constexpr u8 MANPWRSEQ_PARAM0_LDR6A[] = {0x00, 0x03, 0x08, 0x00, 0x00};
constexpr u8 MANPWRSEQ_PARAM1_LDR6A[] = {0x00, 0x0F, 0x09};
constexpr u8 MANPWRSEQ_PARAM2_LDR6A[] = {0x00, 0x1F};
constexpr u8 MANPWRSEQ_PARAM3_LDR6A[] = {0x00, 0x3F};
constexpr u8 MANPWRSEQ_PARAM4_LDR6A[] = {0x00, 0x3F, 0x0B};
constexpr u8 MANPWRSEQ_PARAM5_LDR6A[] = {0x00, 0x7F};
constexpr u8 MANPWRSEQ_PARAM6_LDR6A[] = {0x00, 0xFF};
constexpr u8 ANALOG_TEST_PARAM1_LDR6A[] = {0x00, 0x00, 0x10, 0x14, 0x12, 0x00};
constexpr u8 MANPWRSEQ_PARAM7_LDR6A[] = {0x00, 0xFF, 0x1F, 0x00, 0x02};
constexpr u8 PWRCTL_PARAM1_LDR6A[] = {0x0B, 0x00, 0x00, 0x00, 0x22, 0x67, 0x04, 0x02, 0x1A, 0x66, 0x05};
constexpr u8 SRCCTL_PARAM_LDR6A[] = {0x01, 0x01, 0x07, 0x00, 0x01, 0x0C, 0x03, 0x0C, 0x03};
constexpr u8 VCMCTL_PARAM_LDR6A[] = {0x00, 0x2F, 0x4C, 0x00, 0x00, 0x01, 0x00, 0x00, 0x0D, 0x0D, 0x00, 0x00};
constexpr u8 PWRCTL_PARAM2_LDR6A[] = {0x07, 0x00, 0x00, 0x00, 0x22, 0x64, 0x01, 0x02, 0x1A, 0x4D,
                                      0x06, 0x2A, 0x00, 0x06, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
constexpr u8 PGAMMACTL_PARAM0_LDR6A[] = {0x0C, 0x18, 0x0E, 0x1A, 0x27, 0x3A, 0x34, 0x1F,
                                         0x1B, 0x19, 0x14, 0x00, 0x00, 0x00, 0x00, 0x00};
constexpr u8 NGAMMACTL_PARAM0_LDR6A[] = {0x09, 0x05, 0x14, 0x19, 0x1B, 0x1F, 0x14, 0x3C,
                                         0x28, 0x1A, 0x0C, 0x00, 0x00, 0x00, 0x00, 0x00};
constexpr u8 MANPWRSEQ_PARAM8_LDR6A[] = {0x01};
constexpr u8 GAMMASEL_R[] = {0x04};
constexpr u8 GAMMASEL_G[] = {0x02};
constexpr u8 GAMMASEL_B[] = {0x01};
const u8* const PASSWD1_PARAM0_LDR6A = k_lcd_Ldr6aKeys.unlock1;
const u8* const PASSWD3_PARAM1_LDR6A = k_lcd_Ldr6aKeys.unlock2;
const u8* const PASSWD1_PARAM1_LDR6A = k_lcd_Ldr6aKeys.lock1;
const u8* const PASSWD3_PARAM2_LDR6A = k_lcd_Ldr6aKeys.lock2;

struct t_Step {
  u8 command;
  const u8* params;
  u8 count;
  u16 wait_ms;
};
#define STEP(cmd, table, wait) t_Step{cmd, table, sizeof table, wait}

// Steps 1..25 of the power-on sequence, then the three gamma groups, then the lock.
const t_Step kPowerOnHead[] = {
    STEP(0xF3, MANPWRSEQ_PARAM9_LDR6A, 0),
    t_Step{kSleepOut, nullptr, 0, 10},
    t_Step{0xF0, PASSWD1_PARAM0_LDR6A, 2, 0},
    t_Step{0xFC, PASSWD3_PARAM1_LDR6A, 2, 0},
    STEP(0xFD, ANALOG_TEST_PARAM0_LDR6A, 0),
    t_Step{kTearingOn, nullptr, 0, 0},
    STEP(kMadctl, MADCTL_PARAM_LDR6A, 0),
    STEP(kColmod, COLMOD_PARAM_LDR6A, 0),
    STEP(0xF2, DISCTL_PARAM_LDR6A, 0),
    STEP(0xF7, IFCTL_PARAM_LDR6A, 0),
    STEP(0xF8, PANELCTL_PARAM_LDR6A, 0),
    STEP(0xF4, PWRCTL_PARAM0_LDR6A, 0),
    STEP(0xF3, MANPWRSEQ_PARAM0_LDR6A, 20),
    STEP(0xF3, MANPWRSEQ_PARAM1_LDR6A, 20),
    STEP(0xF3, MANPWRSEQ_PARAM2_LDR6A, 30),
    STEP(0xF3, MANPWRSEQ_PARAM3_LDR6A, 60),
    STEP(0xF3, MANPWRSEQ_PARAM4_LDR6A, 30),
    STEP(0xF3, MANPWRSEQ_PARAM5_LDR6A, 80),
    STEP(0xF3, MANPWRSEQ_PARAM6_LDR6A, 0),
    STEP(0xFD, ANALOG_TEST_PARAM1_LDR6A, 60),
    STEP(0xF3, MANPWRSEQ_PARAM7_LDR6A, 0),
    STEP(0xF4, PWRCTL_PARAM1_LDR6A, 20),
    STEP(0xF6, SRCCTL_PARAM_LDR6A, 0),
    STEP(0xF5, VCMCTL_PARAM_LDR6A, 0),
    STEP(0xF4, PWRCTL_PARAM2_LDR6A, 0),
};
const u8* const kGammaSelectors[3] = {GAMMASEL_R, GAMMASEL_G, GAMMASEL_B};
const t_Step kPowerOnTail[] = {
    STEP(0xF3, MANPWRSEQ_PARAM8_LDR6A, 0),
    t_Step{0xF0, PASSWD1_PARAM1_LDR6A, 2, 0},
    t_Step{0xFC, PASSWD3_PARAM2_LDR6A, 2, 0},
    t_Step{kDisplayOn, nullptr, 0, 0},
};
#undef STEP

void run(const t_Step& s) {
  vde_send_command(s.command, s.params, s.count);
  if (s.wait_ms != 0) dscr_Wait(s.wait_ms);
}

// The power-on sequence: its table, the gamma groups, the lock, display on, the window of
// the whole screen.
void power_on_sequence() {
  for (const t_Step& s : kPowerOnHead) run(s);
  for (const u8* selector : kGammaSelectors) {
    vde_send_command(0xF9, selector, 1);
    vde_send_command(0xFA, PGAMMACTL_PARAM0_LDR6A, sizeof PGAMMACTL_PARAM0_LDR6A);
    vde_send_command(0xFB, NGAMMACTL_PARAM0_LDR6A, sizeof NGAMMACTL_PARAM0_LDR6A);
  }
  for (const t_Step& s : kPowerOnTail) run(s);
  lcd_SetScrRegion_LDR6A(0, 0, LCD_WIDTH_PIXELS - 1, LCD_HEIGHT_PIXELS - 1);
}

// Start of both initialisations (the backlight off joins with the power-control module's
// backlight call).
s32 init(u32 first_ms, u32 low_ms, u32 after_ms) {
  return dscr_InitPanel(first_ms, low_ms, after_ms, power_on_sequence, LCD_LDR6A_GRAM_WRITE);
}

void be16(u8* p, u16 v) {
  p[0] = static_cast<u8>(v >> 8);
  p[1] = static_cast<u8>(v);
}

}  // namespace

s32 lcd_MainInit_LDR6A() {
  const s32 result = init(50, 10, 50);
  if (result == 0) dscr_Wait(100);
  return result;
}

s32 lcd_MainInitTAT_LDR6A() {
  const s32 result = init(50, 10, 50);
  if (result == 0) vde_send_command(kDisplayOn, nullptr, 0);
  return result;
}

void lcd_LDR6A_PowerOff() {
  t_gi_DeviceHdl device = 0;
  t_gi_DisplayGetDeviceHandleParameters h{sizeof h, GI_DISPLAY_MAIN, &device};
  if (GiSDisplay1_8GetDeviceHandle(&h) == GI_STATUS_OK) {
    t_gi_DisplaySetPropertiesParameters p{};
    p.v_Size = sizeof p;
    p.v_DisplayDeviceHdl = device;
    const t_gi_PowerMode power = GI_POWER_OFF;
    p.p_PowerMode = &power;
    GiSDisplay1_5SetProperties(&p);
  }
  dscr_Wait(500);
}

void Lcd_PowerOn_InGeneralBD_LDR6A() {
  lcd_set_gpio(LCD_RESET_GPIO, 0);
  dscr_Wait(120);
  lcd_set_gpio(LCD_RESET_GPIO, 1);
  power_on_sequence();
  vde_send_command(kDisplayOn, nullptr, 0);
}

void lcd_WakeupStandbyMode_LDR6A() { Lcd_PowerOn_InGeneralBD_LDR6A(); }

void lcd_WriteRegs_LDR6A(u16 reg, u16 value) {
  const u8 param = static_cast<u8>(value);
  vde_send_command(static_cast<u8>(reg), &param, 1);
}

void lcd_WriteRegsInd_LDR6A(u8 command, const u8* params, u32 count) { vde_send_command(command, params, count); }

void lcd_SetScrRegion_LDR6A(u16 x0, u16 y0, u16 x1, u16 y1) {
  u8 columns[4];
  u8 rows[4];
  be16(columns, x0);
  be16(columns + 2, x1);
  be16(rows, y0);
  be16(rows + 2, y1);
  vde_send_command(kColumnSet, columns, 4);
  vde_send_command(kRowSet, rows, 4);
}

void lcd_SetWindowStart_LDR6A(u16, u16) {}

s32 lcd_ControlMainLCDSleepMode_LDR6A(u8 mode) { return dscr_ControlSleepMode(mode, Lcd_PowerOn_InGeneralBD_LDR6A); }

void lcd_SetGramWriteData_LDR6A(u32, const u16* buffer, u16 width, u16 height) {
  vde_transfer_data(0, LCD_LDR6A_GRAM_WRITE, buffer, width, height, width);
}

void lcd_DisplayTestColor_LDR6A(u16 colour) {
  // The first screen buffer cleared and pushed through the display handler, then the
  // colour over the whole screen.
  for (u32 i = 0; i < LCD_WIDTH_PIXELS * LCD_HEIGHT_PIXELS; ++i) vScreenMem[0][i] = 0;
  t_hsc_DisplayReq req{0, 0, LCD_WIDTH_PIXELS, LCD_HEIGHT_PIXELS, 1, 0};
  lcd_DispatchDisplayReq(&req);
  lcd_SetScrRegion_LDR6A(0, 0, LCD_WIDTH_PIXELS - 1, LCD_HEIGHT_PIXELS - 1);
  dscr_FillScreen(colour, LCD_LDR6A_GRAM_WRITE);
}

void lcd_ESD_MainInit_LDR6A() {
  lcd_set_gpio(LCD_RESET_GPIO, 0);
  dscr_Wait(120);
  lcd_set_gpio(LCD_RESET_GPIO, 1);
  dscr_Wait(1);
  vde_set_display(0);
  power_on_sequence();
  vde_send_command(kDisplayOn, nullptr, 0);
  bLcdEsdInterrupt = 0;
}

void lcd_LDR6A_ESD_LCDRecovery() {
  v_vde_initialized = 0;
  dscr_EngineSetUp();
  dscr_Wait(5);
  lcd_ESD_MainInit();
  dscr_Wait(5);
}
