// The LCD panel driver on the chip's models, before any kernel (as at start-up and on the
// fatal path): detection of both controllers by the selection pin and their own
// identification, their power-on and start-up picture, windows and memory writes, the
// LDR6A's keys, the ESD re-initialisation, the factory banner and the timing helpers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "board/test_machine.h"
#include "chip/gpio_backend.h"
#include "chip/vde_backend.h"
#include "display/hsc.h"
#include "display/lcd.h"
#include "drivers/timers.h"
#include "init/din_status.h"
#include "lcd/lcd_backend.h"
#include "platform/bus.h"
#include "startup/din_services.h"
#include "startup_kit.h"

namespace {

using chip_test::arena_new;
using chip_test::run_on_core;

constexpr u64 kMs = VTIME_NS_PER_MS;

struct Kind {
  LcdKind panel;
  u8 driver;
  u8 gram_write;
};
constexpr Kind kKinds[] = {{LCD_KIND_LDR6A, LDR6A, 0x2C}, {LCD_KIND_LDR2B, LDR2B, 0x22}};

// The start-up's units and the display step's first pin, then `fn`.
MachineStop on_core(LcdKind panel, std::function<void()> fn, u64 span = 5 * VTIME_NS_PER_S) {
  board_init();
  lcd_backend_fit(panel);
  return run_on_core(
      [fn] {
        sk_StartUpUnits();
        din2_36Gpio(LCD_RESET_GPIO, DIN_GPIO_HIGH);
        fn();
      },
      span);
}

bool frame_is(const u16* picture, u32 x0, u32 y0, u32 w, u32 h, u32 stride) {
  for (u32 y = 0; y < h; ++y) {
    for (u32 x = 0; x < w; ++x) {
      if (lcd_backend_pixel(x0 + x, y0 + y) != picture[y * stride + x]) return false;
    }
  }
  return true;
}

TEST(LcdPanel, EachControllerIsDetectedInitialisedAndIdentifiesItself) {
  for (const Kind& k : kKinds) {
    SCOPED_TRACE(lcd_kind_name(k.panel));
    const u32 inits = lcd_backend_inits();
    const u32 violations = lcd_backend_violations();
    s32 result = -2;
    std::vector<u8> id;
    ASSERT_EQ(on_core(k.panel, [&] {
                result = lcd_MainInit();
                // The controller's own identification through the engine.
                auto* d = arena_new<t_VDEDESC>();
                u8* buf = arena_new<u8>(4);
                const bool six_a = gvUseLcdDriver == LDR6A;
                VDE1_22SetRead(d, six_a ? 0x04 : 0x00, bus_addr(buf), six_a ? 3 : 2);
                if (vde_send_and_wait(d) == 0) id.assign(buf, buf + (six_a ? 3 : 2));
              }),
              MACHINE_STOP_HALT);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(gvUseLcdDriver, k.driver) << "the selection pin names the controller";
    EXPECT_EQ(gvMain_Gram_Write, k.gram_write);
    if (k.panel == LCD_KIND_LDR6A) {
      EXPECT_EQ(id, (std::vector<u8>{LCD_LDR6A_ID[0], LCD_LDR6A_ID[1], LCD_LDR6A_ID[2]}));
    } else {
      EXPECT_EQ(id, (std::vector<u8>{static_cast<u8>(LCD_LDR2B_DEVICE_CODE), LCD_LDR2B_DEVICE_CODE >> 8}));
    }
    EXPECT_TRUE(lcd_backend_showing());
    EXPECT_EQ(lcd_backend_inits(), inits + 1);
    EXPECT_EQ(lcd_backend_violations(), violations) << "no cycle came while the controller could not take it";
    EXPECT_EQ(lcd_backend_refused(), 0u);
    EXPECT_TRUE(frame_is(StartPicture, 0, 0, LCD_WIDTH, LCD_HEIGHT, LCD_WIDTH)) << "the start-up picture";
    EXPECT_EQ(IsSourceESD, 1) << "the panel takes ESD interrupts once initialised";
  }
}

// The LDR6A's extended commands opened with the configured unlock values are taken, and
// the lock values close them again.
TEST(LcdPanel, Ldr6aKeysOpenTheExtendedCommandsAndLockThem) {
  u32 refused_by_init = 99;
  ASSERT_EQ(on_core(LCD_KIND_LDR6A, [&] {
              lcd_MainInit();
              refused_by_init = lcd_backend_refused();
              const u8 p[2] = {0x0B, 0x00};
              vde_send_command(0xF4, p, 2);  // a guarded command after the lock
              vde_send_command(0x00, nullptr, 0);  // the next command closes its parameters
            }),
            MACHINE_STOP_HALT);
  EXPECT_EQ(refused_by_init, 0u) << "every guarded command of the power-on came while unlocked";
  u8 seq[8];
  ASSERT_EQ(lcd_backend_extended(0xF3, seq, sizeof seq), 1u);
  EXPECT_EQ(seq[0], 0x01) << "the power sequence's last step";
  u8 gamma[16];
  EXPECT_EQ(lcd_backend_extended(0xFA, gamma, sizeof gamma), 16u);
  EXPECT_EQ(lcd_backend_refused(), 1u) << "locked again after the sequence";
  u8 power[32];
  EXPECT_EQ(lcd_backend_extended(0xF4, power, sizeof power), 20u) << "the last accepted power control is kept";
  EXPECT_TRUE(lcd_backend_showing());
}

struct WindowCase {
  u16 x0, y0, w, h;
};

TEST(LcdPanel, WindowAndMemoryWritePutARectangleOnEitherController) {
  const WindowCase cases[] = {{0, 0, 240, 320}, {10, 20, 100, 50}, {239, 319, 1, 1}, {170, 10, 50, 100}};
  for (const Kind& k : kKinds) {
    for (const WindowCase& c : cases) {
      SCOPED_TRACE(std::string(lcd_kind_name(k.panel)) + " " + std::to_string(c.x0) + "," + std::to_string(c.y0));
      std::vector<u16> want(c.w * c.h);
      for (u32 i = 0; i < want.size(); ++i) want[i] = static_cast<u16>(0x1234 + 7 * i + c.x0);
      ASSERT_EQ(on_core(k.panel, [&] {
                  lcd_MainInit();
                  u16* buf = arena_new<u16>(c.w * c.h);
                  std::memcpy(buf, want.data(), want.size() * 2);
                  lcd_SetWindowSize(c.x0, c.y0, static_cast<u16>(c.x0 + c.w - 1), static_cast<u16>(c.y0 + c.h - 1));
                  lcd_SetGramWriteData(0, buf, c.w, c.h);
                }),
                MACHINE_STOP_HALT);
      EXPECT_TRUE(frame_is(want.data(), c.x0, c.y0, c.w, c.h, c.w));
      if (c.x0 > 0) {
        EXPECT_EQ(lcd_backend_pixel(c.x0 - 1, c.y0), StartPicture[c.y0 * LCD_WIDTH + c.x0 - 1]) << "left of it";
      }
    }
  }
}

TEST(LcdPanel, EsdReinitialisationBringsTheControllerBackWithItsMemory) {
  for (const Kind& k : kKinds) {
    SCOPED_TRACE(lcd_kind_name(k.panel));
    bool dark_after_strike = false;
    ASSERT_EQ(on_core(k.panel, [&] {
                lcd_MainInit();
                lcd_backend_esd_strike();
                dark_after_strike = !lcd_backend_showing();
                IsSourceESD = 0;
                lcd_ESD_MainInit();
              }),
              MACHINE_STOP_HALT);
    EXPECT_TRUE(dark_after_strike);
    EXPECT_TRUE(lcd_backend_showing());
    EXPECT_EQ(IsSourceESD, 1);
    EXPECT_TRUE(frame_is(StartPicture, 0, 0, LCD_WIDTH, LCD_HEIGHT, LCD_WIDTH)) << "the memory was kept";
  }
}

// In factory-test mode the start-up screen is the factory line with the 18-row banner at
// rows 100..117.
TEST(LcdPanel, FactoryStartShowsTheBannerAtRows100To117) {
  for (const Kind& k : kKinds) {
    SCOPED_TRACE(lcd_kind_name(k.panel));
    ASSERT_EQ(on_core(k.panel, [] {
                s_din_InitStatus |= DIN_STATUS_TAT_MODE;
                lcd_MainInitTAT();
              }),
              MACHINE_STOP_HALT);
    for (u32 y = 0; y < LCD_HEIGHT; ++y) {
      const bool banner = y >= 100 && y < 118;
      ASSERT_TRUE(frame_is(banner ? TAT_DISPLAY + (y - 100) * LCD_WIDTH : TAT_DISPLAY_1Line, 0, y, LCD_WIDTH, 1,
                           LCD_WIDTH))
          << "row " << y;
    }
    EXPECT_TRUE(lcd_backend_showing());
  }
}

TEST(LcdPanel, PinOutsideTheBanksIsRefusedAndTouchesNothing) {
  u32 result = 0;
  std::vector<u32> before, after;
  ASSERT_EQ(on_core(LCD_KIND_LDR6A, [&] {
              for (u32 b = 0; b < 5; ++b) {
                before.push_back(gpio_model_output(b));
                before.push_back(gpio_model_direction(b));
              }
              result = lcd_set_gpio(200, 1);
              for (u32 b = 0; b < 5; ++b) {
                after.push_back(gpio_model_output(b));
                after.push_back(gpio_model_direction(b));
              }
            }),
            MACHINE_STOP_HALT);
  EXPECT_EQ(result, 64u);
  EXPECT_EQ(before, after);
}

TEST(LcdPanel, BusyLoopWaitsTenThousandthsOfAMillisecond) {
  u64 one_ms = 0, half = 0;
  ASSERT_EQ(on_core(LCD_KIND_LDR6A, [&] {
              u64 t = vtime_now_ns();
              busy_loop(10000);
              one_ms = vtime_now_ns() - t;
              t = vtime_now_ns();
              busy_loop(5000);
              half = vtime_now_ns() - t;
            }),
            MACHINE_STOP_HALT);
  EXPECT_GE(one_ms, 950 * VTIME_NS_PER_US);
  EXPECT_LE(one_ms, 1100 * VTIME_NS_PER_US);
  EXPECT_LT(half, 10 * VTIME_NS_PER_US) << "0 ms: back at once";
}

// The millisecond timer arms compare channel 1 of timer unit 0: 100 ms is 100,000 counts,
// the low 16 bits plus one for the one wrap left to count.
TEST(LcdPanel, MillisecondTimerArmsTheCompareWithItsWraps) {
  u32 counter = 0, compare = 0;
  u16 wraps = 0;
  ASSERT_EQ(on_core(LCD_KIND_LDR6A, [&] {
              counter = hw_read16(0x50409000 + 0x08);
              LCD_SCTU_Start(100 * 1000);
              compare = hw_read16(0x50409000 + 0x10);
              wraps = exceedCounter;
              LCD_SCTU_Stop();
            }),
            MACHINE_STOP_HALT);
  EXPECT_EQ(wraps, 1u);
  EXPECT_EQ(static_cast<u16>(compare - counter), static_cast<u16>(100000 % 65536 + 1));
}

TEST(LcdPanel, EngineErrorEndsTheBlockingSendWithMinusOne) {
  s32 outside = 0, fine = -1;
  ASSERT_EQ(on_core(LCD_KIND_LDR6A, [&] {
              lcd_MainInit();
              auto* d = arena_new<t_VDEDESC>();
              VDE1_20SetCommand(d, 0x00, 0x0000F000, 4);  // data outside memory
              outside = vde_send_and_wait(d);
              VDE1_20SetCommand(d, 0x00, 0, 0);
              fine = vde_send_and_wait(d);
            }),
            MACHINE_STOP_HALT);
  EXPECT_EQ(outside, -1);
  EXPECT_EQ(fine, 0);
}

// The engine's control entry: the tearing control round trip keeps the 24-bit delay; a
// display other than 0 and 1 is refused with 60.
TEST(DisplayEngine, ControlCodesOfTheTearingAndTheDisplays) {
  t_VDETearParam back{};
  t_kidIoctlResult bad_read = 0, bad_write = 0;
  ASSERT_EQ(on_core(LCD_KIND_LDR6A, [&] {
              const t_VDETearParam tear{0xABCDEF, 0x55, 1, 0};
              kid3_04Ioctl(VDE, 0, 14, reinterpret_cast<t_kidArg>(&tear));
              kid3_04Ioctl(VDE, 0, 13, reinterpret_cast<t_kidArg>(&back));
              t_VDEDisplayParam p{};
              bad_read = kid3_04Ioctl(VDE, 2, 7, reinterpret_cast<t_kidArg>(&p));
              bad_write = kid3_04Ioctl(VDE, 2, 8, reinterpret_cast<t_kidArg>(&p));
            }),
            MACHINE_STOP_HALT);
  EXPECT_EQ(back.del, 0xABCDEFu);
  EXPECT_EQ(back.skip, 0x55);
  EXPECT_EQ(back.pol, 1);
  EXPECT_EQ(bad_read, KID_ERR_NO_DRIVER);
  EXPECT_EQ(bad_write, KID_ERR_NO_DRIVER);
}

// A timing word written through the engine's control entry reads back field by field;
// bit 22 is written from cs, cskip, bswap in that order (bswap decides).
TEST(DisplayEngine, TimingWordFieldsRoundTripAndBswapDecidesBit22) {
  t_VDEDisplayParam back{};
  u32 word = 0;
  ASSERT_EQ(on_core(LCD_KIND_LDR6A, [&] {
              t_VDEDisplayParam p{2, 1, 1, 5, 6, 3, 4, 7, 2, 1, 1, 1, 0, {}};
              kid3_04Ioctl(VDE, 1, 8, reinterpret_cast<t_kidArg>(&p));
              word = hw_read32(VDE_BASE + VDE_CFG_DPLY2);
              kid3_04Ioctl(VDE, 1, 7, reinterpret_cast<t_kidArg>(&back));
            }),
            MACHINE_STOP_HALT);
  EXPECT_EQ(word & (1u << 22), 0u) << "bswap 0 wrote bit 22";
  EXPECT_EQ(back.mode, 2);
  EXPECT_EQ(back.ser, 1);
  EXPECT_EQ(back.hold, 1);
  EXPECT_EQ(back.rh, 5);
  EXPECT_EQ(back.rc, 6);
  EXPECT_EQ(back.rs, 3);
  EXPECT_EQ(back.wh, 4);
  EXPECT_EQ(back.wc, 7);
  EXPECT_EQ(back.ws, 2);
  EXPECT_EQ(back.ch, 1);
  EXPECT_EQ(back.cs, 0);
  EXPECT_EQ(back.bswap, 0);
}

}  // namespace
