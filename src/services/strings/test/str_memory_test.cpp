// The two conversions that allocate their output from the kernel's memory, run in a task
// of the process kit as a caller's task would run them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/rtk.h"
#include "process_kit.h"
#include "strings/str.h"

namespace {

constexpr t_ProcessName kCaller = 42;

void boot() {
  KitOptions o;
  o.frames = false;
  o.tasks = {{15, 100, nullptr, {}, {kCaller}}};
  kit_Boot(o);
  kit_Run(5 * VTIME_NS_PER_MS);
}

TEST(StrMemory, Gsmat80AndUcs2ConvertIntoBlocksTheCallerReleases) {
  boot();
  struct Case {
    std::vector<u8> gsmat80;  // zero-terminated
    std::vector<u8> ucs2;     // with its count
    u8 result;
  } cases[] = {
      {{0x80, 'a', 0x05, 0x10, 0}, {0, 4, 0x00, 0x40, 0x00, 0x61, 0x00, 0xE9, 0x03, 0x94}, STR_OK},
      {{'A', 'b', 0}, {0, 2, 0x00, 0x41, 0x00, 0x62}, STR_OK},
  };
  for (const Case& c : cases) {
    u8 r4 = 0xEE, r5 = 0xEE;
    std::vector<u8> ucs2, back;
    ASSERT_TRUE(kit_Call(kCaller, [&] {
      u8* out = nullptr;
      r4 = strC4_CnvFromGsmat80ToUcs2WithLen(c.gsmat80.data(), &out);
      if (out != nullptr) {
        ucs2.assign(out, out + 2 + str06_ExtractLenFromUcs2WithLen(out));
        u8* text = nullptr;
        r5 = strC5_CnvFromUcs2WithLenToGsmat80(out, &text);
        if (text != nullptr) {
          back.assign(text, text + std::string(reinterpret_cast<char*>(text)).size() + 1);
          RtkReleaseMemory(text);
        }
        RtkReleaseMemory(out);
      }
    }));
    EXPECT_EQ(r4, c.result);
    EXPECT_EQ(ucs2, c.ucs2);
    EXPECT_EQ(r5, c.result);
    EXPECT_EQ(back, c.gsmat80) << "and back, zero-terminated";
  }
  // A character without a GSM form: "?" and result 3; approximated: result 1.
  u8 r = 0;
  std::string text;
  ASSERT_TRUE(kit_Call(kCaller, [&] {
    const u8 in[] = {0, 2, 0x4E, 0x2D, 0x00, 0x7B};
    u8* out = nullptr;
    r = strC5_CnvFromUcs2WithLenToGsmat80(in, &out);
    if (out != nullptr) {
      text = reinterpret_cast<char*>(out);
      RtkReleaseMemory(out);
    }
  }));
  EXPECT_EQ(r, STR_NOT_CONVERTIBLE);
  EXPECT_EQ(text, "?(");
}

}  // namespace
