// The LDR2B controller: 16-bit registers written as an index cycle and the value's two
// bytes, low byte first. Its power-on is three register tables, in which register 0xFE
// is a wait of that many milliseconds and 0xFF the end.
#include "display/hsc.h"
#include "dscr_internal.h"

namespace {

struct t_RegValue {
  u16 reg;
  u16 value;
};
constexpr u16 kWait = 0xFE;
constexpr u16 kEnd = 0xFF;
constexpr u8 kWindowX = 0x44;
constexpr u8 kWindowYEnd = 0x45;
constexpr u8 kWindowYStart = 0x46;
constexpr u8 kAddressX = 0x20;
constexpr u8 kAddressY = 0x21;

constexpr t_RegValue PowerSettingSequence_LDR2B[] = {
    {0x11, 0x1907}, {0x14, 0x1E65}, {0x10, 0x7D00}, {0x0A, 0x0001}, {0x13, 0x0040}, {kWait, 50},
    {0x13, 0x0060}, {kWait, 20},    {0x13, 0x0062}, {kWait, 15},    {0x13, 0x0063}, {kWait, 20},
    {0x13, 0x0073}, {kWait, 50},    {kEnd, 0},
};
constexpr t_RegValue InitialzingSequence_LDR2B[] = {
    {0x01, 0x0127}, {0x02, 0x0300}, {0x03, 0x0030}, {0x07, 0x0004}, {0x08, 0x4400}, {0x0B, 0x0800},
    {0x0C, 0x0000}, {0x30, 0x0000}, {0x31, 0x0707}, {0x32, 0x0007}, {0x33, 0x0600}, {0x34, 0x0007},
    {0x35, 0x0000}, {0x36, 0x0707}, {0x37, 0x0006}, {0x38, 0x0500}, {0x39, 0x0005}, {0x44, 0xEF00},
    {0x45, 0x013F}, {0x46, 0x0000}, {0x09, 0x0001}, {kEnd, 0},
};
constexpr t_RegValue DisplayOn_LDR2B[] = {{0x07, 0x0012}, {kWait, 50}, {0x07, 0x0013}, {kEnd, 0}};

void write_table(const t_RegValue* table) {
  for (const t_RegValue* r = table; r->reg != kEnd; ++r) {
    if (r->reg == kWait) {
      dscr_Wait(r->value);
    } else {
      vde_send_16BitsCommandData(static_cast<u8>(r->reg), r->value);
    }
  }
}

s32 init(u32 first_ms, u32 low_ms, u32 after_ms) {
  return dscr_InitPanel(first_ms, low_ms, after_ms, Lcd_PowerOn_LDR2B_AMLCD, LCD_LDR2B_GRAM_WRITE);
}

void gram_index() { vde_send_command(LCD_LDR2B_GRAM_WRITE, nullptr, 0); }

}  // namespace

void Lcd_PowerOn_LDR2B_AMLCD() {
  write_table(PowerSettingSequence_LDR2B);
  write_table(InitialzingSequence_LDR2B);
  write_table(DisplayOn_LDR2B);
  vde_send_16BitsCommandData(kAddressX, 0);
  vde_send_16BitsCommandData(kAddressY, 0);
  gram_index();
}

s32 lcd_MainInit_LDR2B_AMLCD() { return init(0, 0, 0); }

s32 lcd_MainInitTAT_LDR2B_AMLCD() {
  const s32 result = init(1, 120, 1);
  if (result == 0) vde_send_command(0x29, nullptr, 0);
  return result;
}

void Lcd_PowerOn_InGeneralBD_LDR2B_AMLCD() {
  lcd_set_gpio(LCD_RESET_GPIO, 0);
  dscr_Wait(120);
  lcd_set_gpio(LCD_RESET_GPIO, 1);
  Lcd_PowerOn_LDR2B_AMLCD();
  vde_send_command(0x29, nullptr, 0);
}

void lcd_WriteRegs_LDR2B_AMLCD(u16 reg, u16 value) { vde_send_16BitsCommandData(static_cast<u8>(reg), value); }

void lcd_WriteRegsInd_LDR2B_AMLCD(u8 command, const u8*, u32) { vde_send_command(command, nullptr, 0); }

void lcd_SetScrRegion_LDR2B_AMLCD(u16 x0, u16 y0, u16 x1, u16 y1) {
  vde_send_16BitsCommandData(kWindowX, static_cast<u16>((x0 & 0xFF) | (x1 << 8)));
  vde_send_16BitsCommandData(kWindowYEnd, y1);
  vde_send_16BitsCommandData(kWindowYStart, y0);
  vde_send_16BitsCommandData(kAddressX, x0);
  vde_send_16BitsCommandData(kAddressY, y0);
}

void lcd_SetWindowStart_LDR2B_AMLCD(u16, u16) {}

s32 lcd_ControlMainLCDSleepMode_LDR2B_AMLCD(u8 mode) {
  return dscr_ControlSleepMode(mode, Lcd_PowerOn_InGeneralBD_LDR2B_AMLCD);
}

void lcd_SetGramWriteData_LDR2B_AMLCD(u32, const u16* buffer, u16 width, u16 height) {
  vde_transfer_data(0, LCD_LDR2B_GRAM_WRITE, buffer, width, height, width);
}

void lcd_DisplayTestColor_LDR2B_AMLCD(u16 colour) {
  lcd_SetScrRegion_LDR2B_AMLCD(0, 0, LCD_WIDTH_PIXELS - 1, LCD_HEIGHT_PIXELS - 1);
  dscr_FillScreen(colour, LCD_LDR2B_GRAM_WRITE);
}

void lcd_ESD_MainInit_LDR2B_AMLCD() {
  lcd_set_gpio(LCD_RESET_GPIO, 0);
  dscr_Wait(120);
  lcd_set_gpio(LCD_RESET_GPIO, 1);
  dscr_Wait(1);
  vde_set_display(0);
  Lcd_PowerOn_LDR2B_AMLCD();
  bLcdEsdInterrupt = 0;
}
