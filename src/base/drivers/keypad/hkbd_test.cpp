// The keypad handler on the kernel with the scanner's model: keys pressed on the board's
// matrix (or the headset key's line) reach the editor process as key messages with the
// timing of their mode, in virtual time; flow control towards a full editor; bad input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "chip/kbs_backend.h"
#include "init/din_status.h"
#include "keypad/hkbd.h"
#include "keypad/keypad_backend.h"
#include "mmi_core/lk.h"
#include "mmi_draw/lk_draw.h"
#include "mmi_editor/edp.h"
#include "test/handler_kit.h"

namespace {

constexpr u64 kMs = VTIME_NS_PER_MS;
constexpr t_ProcessName kAt = 56;

// Key modes {key value, mode}, set as EDP sets them (mode byte 10: pairs).
void set_modes(const std::vector<std::pair<u8, u8>>& modes) {
  if (modes.empty()) return;
  const u32 size = static_cast<u32>(10 + 2 * modes.size());
  hk_Send(EDP_PROCESS, HKBD_PROCESS, HKBD_SET_MODE_REQ, size, [modes](u8* m) {
    m[8] = 10;
    m[9] = static_cast<u8>(modes.size());
    for (size_t i = 0; i < modes.size(); ++i) {
      m[10 + 2 * i] = modes[i].first;
      m[11 + 2 * i] = modes[i].second;
    }
  });
  hk_Run(5 * kMs);
}

struct Action {
  u32 at_ms;
  bool down;
  const char* key;  // a board label, or "R4C0": the matrix position no key is fitted at
};

struct Want {
  t_OperationType op;
  u8 b8, b9, b10;
  int ticks_after_previous;  // -1: not timed (comes with the press or release)
};

struct KeyCase {
  const char* what;
  std::vector<std::pair<u8, u8>> modes;
  bool landscape;
  std::vector<Action> actions;
  std::vector<Want> want;
  std::vector<u32> errors;  // non-fatal reports expected
};

void act(const Action& a) {
  if (std::strcmp(a.key, "R4C0") == 0) {
    kbs_model_set_key(4, 0, a.down);
    return;
  }
  const KeypadKey* k = keypad_find(a.key);
  ASSERT_NE(k, nullptr) << a.key;
  if (a.down) {
    keypad_press(k);
  } else {
    keypad_release(k);
  }
}

constexpr t_OperationType P = HKBD_KEY_PRESSED_IND, I = HKBD_KEY_INFO_IND, R = HKBD_KEY_RELEASED_IND;

const KeyCase kCases[] = {
    {"a digit in mode 0: short info at the press, nothing at the release", {}, false,
     {{0, true, "5"}, {50, false, "5"}},
     {{P, 3, 5, 0, -1}, {I, 3, 0, 5, 0}}, {}},
    {"a digit held in mode 3: the long info at 103 ticks, nothing more", {{3, 3}}, false,
     {{0, true, "5"}, {3000, false, "5"}},
     {{P, 3, 5, 0, -1}, {I, 3, 1, 5, 103}}, {}},
    {"a digit held in mode 2 repeats after 38, then 22, then every 9 ticks", {{3, 2}}, false,
     {{0, true, "5"}, {1000, false, "5"}},
     // held 1,000 ms (108 ticks): repeats at 39, 62, 72, 82, 92 and 102 ticks
     {{P, 3, 5, 0, -1}, {I, 3, 0, 5, 0}, {I, 3, 2, 5, 38}, {I, 3, 2, 5, 22}, {I, 3, 2, 5, 9}, {I, 3, 2, 5, 9},
      {I, 3, 2, 5, 9}, {I, 3, 2, 5, 9}}, {}},
    {"a volume key in mode 0 is long at 60 ticks", {}, false,
     {{0, true, "VOL_UP"}, {1000, false, "VOL_UP"}},
     {{P, 18, 0, 0, -1}, {I, 18, 0, 0, 0}, {I, 18, 1, 0, 60}}, {}},
    {"mode 1 sends the release", {{3, 1}}, false,
     {{0, true, "7"}, {100, false, "7"}},
     {{P, 3, 7, 0, -1}, {I, 3, 0, 7, 0}, {R, 3, 7, 0, -1}}, {}},
    {"a second key held when the first is released takes over after a report", {}, false,
     {{0, true, "1"}, {100, true, "2"}, {200, false, "1"}, {300, false, "2"}},
     {{P, 3, 1, 0, -1}, {I, 3, 0, 1, 0}, {P, 3, 2, 0, -1}, {I, 3, 0, 2, 0}}, {HKBD_ERR_CONTINUOUS}},
    {"in landscape the up key (4) reaches the editor as 6", {}, true,
     {{0, true, "UP"}, {50, false, "UP"}},
     {{P, 6, 0, 0, -1}, {I, 6, 0, 0, 0}}, {}},
    {"the headset key on its line", {}, false,
     {{0, true, "HEADSET"}, {50, false, "HEADSET"}},
     {{P, 24, 0, 0, -1}, {I, 24, 0, 0, 0}}, {}},
    {"a key absent from the table sends nothing", {}, false,
     {{0, true, "R4C0"}, {50, false, "R4C0"}},
     {}, {}},
};

TEST(Keypad, KeysReachTheEditorWithTheirModesTiming) {
  for (const KeyCase& c : kCases) {
    SCOPED_TRACE(c.what);
    hk_Boot();
    set_modes(c.modes);
    lk_SetUIDirection(&gs_UIDirection, c.landscape ? LK_UI_LANDSCAPE : LK_UI_PORTRAIT);
    g_hk_edp.clear();
    const u64 start = vtime_now_ns();
    for (const Action& a : c.actions) {
      hk_Run(start + a.at_ms * kMs - vtime_now_ns());
      act(a);
    }
    hk_Run(500 * kMs);
    ASSERT_EQ(g_hk_edp.size(), c.want.size());
    for (size_t i = 0; i < c.want.size(); ++i) {
      SCOPED_TRACE("message " + std::to_string(i));
      const HkMessage& m = g_hk_edp[i];
      const Want& w = c.want[i];
      EXPECT_EQ(m.op, w.op);
      EXPECT_EQ(m.from, HKBD_PROCESS);
      ASSERT_EQ(m.bytes.size(), 12u) << "key messages are 12-byte blocks";
      EXPECT_EQ(m.bytes[8], w.b8);
      EXPECT_EQ(m.bytes[9], w.b9);
      EXPECT_EQ(m.bytes[10], w.b10);
      if (w.ticks_after_previous >= 0) {
        ASSERT_GT(i, 0u);
        // A timer of n ticks expires n or n + 1 ticks on (the tick it starts in is part gone).
        const double ticks = static_cast<double>(m.at_ns - g_hk_edp[i - 1].at_ns) / static_cast<double>(HK_TICK_NS);
        EXPECT_GE(ticks, w.ticks_after_previous - 0.001);
        EXPECT_LE(ticks, w.ticks_after_previous + 1.001);
      }
    }
    std::vector<u32> errors = hk_NonFatalErrors();
    EXPECT_EQ(errors, c.errors);
  }
}

// The scanner's debounce: a press reaches HKBD 8 ms (field 2) after the matrix closes.
TEST(Keypad, PressIsSeenAfterTheScannersDebounce) {
  hk_Boot();
  EXPECT_EQ(kbs_model_debounce_ns(), 8 * kMs);
  const u64 at = vtime_now_ns();
  keypad_press(keypad_find("9"));
  hk_Run(50 * kMs);
  ASSERT_FALSE(g_hk_edp.empty());
  EXPECT_EQ(g_hk_edp[0].at_ns - at, 8 * kMs);
  keypad_release(keypad_find("9"));
  hk_Run(50 * kMs);
}

// Flow control: with 10 messages queued at the editor, a press gives neither 0x2203 nor
// 0x2204, its release still goes out; once the editor has drained, presses come through.
TEST(Keypad, FullEditorGetsNoPressesButReleasesUntilItDrains) {
  hk_Boot();
  set_modes({{3, 1}});  // digits in mode 1: the release is sent
  hk_HoldEdp(true);
  for (u32 i = 0; i < 11; ++i) hk_Send(HK_MMI, EDP_PROCESS, 0x2299);  // the first is taken, then it holds
  hk_Run(5 * kMs);
  ASSERT_EQ(hk_QueuedAtEdp(), 10u);
  keypad_press(keypad_find("5"));
  hk_Run(100 * kMs);
  keypad_release(keypad_find("5"));
  hk_Run(100 * kMs);
  EXPECT_EQ(v_hkbd_TooManyKeyMessages, 1);
  EXPECT_EQ(hk_QueuedAtEdp(), 11u) << "only the release joined the queue";
  hk_HoldEdp(false);
  hk_Run(20 * kMs);
  ASSERT_EQ(g_hk_edp.size(), 12u);
  for (u32 i = 0; i < 11; ++i) EXPECT_EQ(g_hk_edp[i].op, 0x2299);
  EXPECT_EQ(g_hk_edp[11].op, HKBD_KEY_RELEASED_IND);

  g_hk_edp.clear();
  keypad_press(keypad_find("5"));
  hk_Run(100 * kMs);
  keypad_release(keypad_find("5"));
  hk_Run(100 * kMs);
  std::vector<t_OperationType> ops;
  for (const HkMessage& m : g_hk_edp) ops.push_back(m.op);
  EXPECT_EQ(ops, (std::vector<t_OperationType>{HKBD_KEY_PRESSED_IND, HKBD_KEY_INFO_IND, HKBD_KEY_RELEASED_IND}));
  EXPECT_EQ(v_hkbd_TooManyKeyMessages, 0);
}

// Keys injected from the AT side take the matrix's path; one the table does not know is
// refused with a non-fatal report (a PC tool's bad key must not stop the phone).
TEST(Keypad, InjectedKeysTakeTheTablesPathAndUnknownOnesAreRefused) {
  hk_Boot();
  auto inject = [](u8 key_info, u8 value, u8 kind) {
    hk_Send(kAt, HKBD_PROCESS, HKBD_KEY_INJECT_REQ, 12, [=](u8* m) {
      m[8] = key_info;
      m[9] = value;
      m[10] = kind;
    });
    hk_Run(20 * kMs);
  };
  inject(3, 5, 1);
  inject(3, 5, 2);
  inject(3, 99, 1);
  inject(3, 5, 7);
  std::vector<t_OperationType> ops;
  for (const HkMessage& m : g_hk_edp) ops.push_back(m.op);
  EXPECT_EQ(ops, (std::vector<t_OperationType>{HKBD_KEY_PRESSED_IND, HKBD_KEY_INFO_IND}));
  EXPECT_EQ(hk_NonFatalErrors(), (std::vector<u32>{HKBD_ERR_INJECT_KEY, HKBD_ERR_INJECT_KIND}));
}

TEST(Keypad, OperationAStateDoesNotTakeIsANonFatalReport) {
  hk_Boot();
  hk_Send(HK_ENV, HKBD_PROCESS, 0x22FF);
  hk_Run(10 * kMs);
  EXPECT_EQ(hk_NonFatalErrors(), (std::vector<u32>{HKBD_ERR_UNEXPECTED}));
}

TEST(Keypad, ModeAboveTenIsFatal) {
  hk_Boot();
  hk_Send(EDP_PROCESS, HKBD_PROCESS, HKBD_SET_MODE_REQ, 12, [](u8* m) {
    m[8] = 11;
    m[9] = 1;
    m[10] = 3;
  });
  hk_Run(10 * kMs);
  EXPECT_EQ(v_din_ErrorCode, HKBD_ERR_MODE);
}

// Input switched off: the scanner's interrupt source is disabled, a key gives nothing.
TEST(Keypad, InputSwitchedOffTakesNoKeysUntilSwitchedOn) {
  hk_Boot();
  auto input = [](u8 off) {
    hk_Send(HK_MMI, HKBD_PROCESS, HKBD_KEY_INPUT_REQ, 12, [=](u8* m) { m[8] = off; });
    hk_Run(10 * kMs);
  };
  input(1);
  EXPECT_EQ(v_hdkb_u8Flags & 0x02, 0x02);
  keypad_press(keypad_find("2"));
  hk_Run(50 * kMs);
  EXPECT_TRUE(g_hk_edp.empty());
  keypad_release(keypad_find("2"));
  hk_Run(50 * kMs);
  input(0);
  keypad_press(keypad_find("2"));
  hk_Run(50 * kMs);
  keypad_release(keypad_find("2"));
  hk_Run(50 * kMs);
  ASSERT_FALSE(g_hk_edp.empty());
  EXPECT_EQ(g_hk_edp[0].op, HKBD_KEY_PRESSED_IND);
  EXPECT_EQ(g_hk_edp[0].bytes[9], 2);
}

}  // namespace
