// The power-on texts (see mmi_draw/lk_idle.h): the greeting, the service-provider name and
// the operator name string with a welcome, each alone on a black screen; and whether an
// operator name fits one idle line.
#include <cstdio>
#include <cstring>

#include "apps_call/net.h"
#include "mmi_core/lk_oem.h"
#include "mmi_draw/kcp_text.h"
#include "mmi_draw/kdx_draw.h"
#include "mmi_draw/kre_font.h"
#include "mmi_draw/lk_idle.h"

namespace {
constexpr u16 LK_BLOCK_GREETING = 40;
constexpr char kDefaultGreeting[] = "TARVIK";
constexpr char kWelcome[] = "Welcome!!";
}  // namespace

void Init_popup_draw(const char* disp_msg) {
  DrawHLine(0, 0, 240, 320, 0x0000, 0);
  if (disp_msg != nullptr && disp_msg[0] != '\0') {
    char text[127];
    std::strncpy(text, disp_msg, 126);
    text[126] = '\0';
    Position_t box = {20, 20, 200, 280};
    kdxTextStyle_t style{};
    style.fontsize = 5;
    style.align = KDX_ALIGN_CENTER | KDX_ALIGN_MIDDLE;
    style.wrap = KDX_TEXTWRAP_WORDWRAP;
    f_color = 0xFFFF;
    lk_DisplayText(&box, &style, text, 0);
  }
  lkoem31_LcdInvalidate(0, 0, 240, 320, 0, 0);
}

void SPN_Display() { Init_popup_draw(ga_SpName); }

void ONS_Display() {
  char text[128];
  if (ga_OnsName[0] != '\0') std::snprintf(text, sizeof text, "%s\n%s", ga_OnsName, kWelcome);
  else std::snprintf(text, sizeof text, "%s", kWelcome);
  Init_popup_draw(text);
}

void GreetingDisplay(bool MainLCD, bool) {
  u8 block[88] = {};
  lkoem21_ReadNvBlock(LK_BLOCK_GREETING, block, 0);
  char text[128] = {};
  size_t n = 0;
  for (int i = 0; i < 42 && n + 4 < sizeof text; ++i) {
    const u16 c = u16(block[2 * i] | block[2 * i + 1] << 8);
    if (c == 0) break;
    if (c < 0x80) {
      text[n++] = char(c);
    } else if (c < 0x800) {
      text[n++] = char(0xC0 | c >> 6);
      text[n++] = char(0x80 | (c & 0x3F));
    } else {
      text[n++] = char(0xE0 | c >> 12);
      text[n++] = char(0x80 | ((c >> 6) & 0x3F));
      text[n++] = char(0x80 | (c & 0x3F));
    }
  }
  text[n] = '\0';
  if (text[0] == '\0') std::snprintf(text, sizeof text, "%s", kDefaultGreeting);
  if (MainLCD) Init_popup_draw(text);
}

bool chk_oneline_plmn_display(const char* ons_string) {
  if (ons_string == nullptr) return true;
  return CountImagLength(ons_string, int(std::strlen(ons_string)), 16) <= 240;
}
