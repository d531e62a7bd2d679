// The keypad on the board (see keypad/keypad_backend.h).
//
// The matrix positions of the labels (row, column):
//        c0        c1        c2         c3      c4
//   r0   STAR      7         4          1       2
//   r1   0         9         6          3       5
//   r2   HASH      8         LEFT       RIGHT   OK
//   r3   CAMERA    VOL_UP    DOWN       UP      SOFT_RIGHT
//   r4   (none)    VOL_DOWN  SOFT_LEFT  SEND    END
#include <cctype>

#include "chip/extint_backend.h"
#include "chip/kbs_backend.h"
#include "devices/pmu.h"
#include "keypad/keypad_backend.h"
#include "platform/machine.h"

namespace {

constexpr u32 kHeadsetLine = 12;

constexpr KeypadKey kKeys[] = {
    {"STAR", 0, 0, false},      {"7", 0, 1, false},       {"4", 0, 2, false},         {"1", 0, 3, false},
    {"2", 0, 4, false},         {"0", 1, 0, false},       {"9", 1, 1, false},         {"6", 1, 2, false},
    {"3", 1, 3, false},         {"5", 1, 4, false},       {"HASH", 2, 0, false},      {"8", 2, 1, false},
    {"LEFT", 2, 2, false},      {"RIGHT", 2, 3, false},   {"OK", 2, 4, false},        {"CAMERA", 3, 0, false},
    {"VOL_UP", 3, 1, false},    {"DOWN", 3, 2, false},    {"UP", 3, 3, false},        {"SOFT_RIGHT", 3, 4, false},
    {"VOL_DOWN", 4, 1, false},  {"SOFT_LEFT", 4, 2, false}, {"SEND", 4, 3, false},    {"END", 4, 4, false},
    {"HEADSET", 0, 0, true},
    {"ON", 0, 0, false, true},
};
constexpr u32 kNbKeys = sizeof kKeys / sizeof kKeys[0];

bool g_headset_down = false;

bool same_label(const char* a, const char* b) {
  for (; *a != '\0' && *b != '\0'; ++a, ++b) {
    if (std::toupper(static_cast<unsigned char>(*a)) != std::toupper(static_cast<unsigned char>(*b))) return false;
  }
  return *a == *b;
}

}  // namespace

u32 keypad_key_count() { return kNbKeys; }

const KeypadKey* keypad_key(u32 index) { return index < kNbKeys ? &kKeys[index] : nullptr; }

const KeypadKey* keypad_find(const char* name) {
  for (const KeypadKey& k : kKeys) {
    if (same_label(k.name, name)) return &k;
  }
  return nullptr;
}

void keypad_press(const KeypadKey* key) {
  if (key->onkey) {
    pmu_model_press_onkey();
  } else if (key->headset) {
    g_headset_down = true;
    extint_model_set_line(kHeadsetLine, false);
  } else {
    kbs_model_set_key(key->row, key->column, true);
  }
}

void keypad_release(const KeypadKey* key) {
  if (key->onkey) {
    pmu_model_release_onkey();
  } else if (key->headset) {
    g_headset_down = false;
    extint_model_set_line(kHeadsetLine, true);
  } else {
    kbs_model_set_key(key->row, key->column, false);
  }
}

bool keypad_is_down(const KeypadKey* key) {
  if (key->onkey) return (pmu_model_reg(6) & 0x01) == 0;  // bit 0 set while it is let go
  return key->headset ? g_headset_down : kbs_model_key(key->row, key->column);
}

void keypad_release_all() {
  kbs_model_release_all();
  pmu_model_release_onkey();
  g_headset_down = false;
  extint_model_set_line(kHeadsetLine, true);
}

void board_keypad_install() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  extint_model_set_line(kHeadsetLine, true);
}
