// The idle-screen settings (see apps_settings/idle_settings.h).
#include "apps_settings/idle_settings.h"

u8 gv_TextDispPos = 0;
u8 gv_TextDispColour = 0;
u16 gv_PLMNTextStyle = 0;
u8 gv_HSClockType = 1;
t_RFOffMode gs_RFOffMode{};

namespace {
constexpr u16 a_set_TextColours[] = {0xFFFF, 0x0000, 0x001F, 0xF800, 0x07E0, 0xFFE0};
}

u16 set05_TextDisplayGetColor(u8 v_Choice) {
  return v_Choice < sizeof a_set_TextColours / sizeof a_set_TextColours[0] ? a_set_TextColours[v_Choice] : 0xFFFF;
}

u8 set05_HSClockGetTypeIndex() { return gv_HSClockType; }

void set05_InitIdleSettings() {
  gv_TextDispPos = 0;
  gv_TextDispColour = 0;
  gv_PLMNTextStyle = 0;
  gv_HSClockType = 1;
  gs_RFOffMode = t_RFOffMode{};
}
