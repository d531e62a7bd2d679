// The text-language answers the widgets ask besides the zone: the alignment of a text, the
// setup wizard's step and the last key information of the engineering-code editor.
#include <cstring>

#include "apps_settings/arabic.h"
#include "mmi_core/lk_events.h"
#include "mmi_editor/ed_bidi.h"

u8 gv_SetupWizardStep = 0;
u8 gv_TypeOfPress = 0;

namespace {
// UTF-8 to UTF-16 for the direction test: at most `cap` characters; a broken sequence ends
// the text.
int decode(const char* s, int n, u16* out, int cap) {
  int i = 0, k = 0;
  while (i < n && k < cap && s[i] != 0) {
    const u8 c = static_cast<u8>(s[i]);
    u16 u;
    int len;
    if (c < 0x80) {
      u = c;
      len = 1;
    } else if ((c & 0xE0) == 0xC0 && i + 1 < n) {
      u = static_cast<u16>((c & 0x1F) << 6 | (s[i + 1] & 0x3F));
      len = 2;
    } else if ((c & 0xF0) == 0xE0 && i + 2 < n) {
      u = static_cast<u16>((c & 0x0F) << 12 | (s[i + 1] & 0x3F) << 6 | (s[i + 2] & 0x3F));
      len = 3;
    } else {
      break;
    }
    out[k++] = u;
    i += len;
  }
  return k;
}

bool right_to_left(const char* s, int n) {
  if (s == nullptr || n <= 0) return false;
  constexpr int kCap = 128;  // the first strong character decides; 128 are plenty
  u16 buf[kCap];
  const int k = decode(s, n, buf, kCap);
  return k > 0 && GetBidiBaseLevel(buf, k, 0) == BIDI_RTL;
}
}  // namespace

u16 GetDisplayTextAlign(const char* text, int length, const char* start, int count, u16 align) {
  if (GetTextLanguageZone() == 2) return static_cast<u16>(align | LK_ALIGN_RTL);
  const bool rtl = start != nullptr && count > 0 ? right_to_left(start, count) : right_to_left(text, length);
  return rtl ? static_cast<u16>(align | LK_ALIGN_RTL) : align;
}

void ed0_SetKeyInfo(u8 key, u8 digit, u8 press) {
  gv_KeyInfo = key;
  gv_DigitValue = digit;
  gv_TypeOfPress = press;
}
