// The screen dump over the trace with the automatic-test gate open: a factory image sends
// screen buffer 0 in 582 chunk lines and the end line; a shipped image sends nothing. Built
// twice, with the shipped and with the factory start-up.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "init/din_status.h"
#include "mmi_core/lk.h"
#include "mmi_core/lk_mcc.h"
#include "mmi_draw/lk_draw.h"
#include "mmi_core/lk_rout.h"
#include "platform/machine.h"
#include "lk_testkit.h"
#include "process_kit.h"

namespace {

constexpr t_ProcessName kEdp = 58;
std::vector<std::string> g_lines;

void trace_sink(const char*, const char* text) {
  const std::string t(text);
  if (t.rfind("<SATS-I>", 0) == 0) g_lines.push_back(t);
}

// The bytes of a chunk line, decoded back (after the two length characters).
std::vector<u8> decode(const std::string& line, u32* length) {
  const std::string body = line.substr(8, line.find("</SATS-I>") - 8);
  auto value = [](char c) { return c == '`' ? 0u : static_cast<u32>(c - 32); };
  *length = (value(body[0]) << 6) | value(body[1]);
  std::vector<u8> bytes;
  for (size_t i = 2; i + 4 <= body.size(); i += 4) {
    const u32 group = (value(body[i]) << 18) | (value(body[i + 1]) << 12) | (value(body[i + 2]) << 6) | value(body[i + 3]);
    bytes.push_back(static_cast<u8>(group >> 16));
    bytes.push_back(static_cast<u8>(group >> 8));
    bytes.push_back(static_cast<u8>(group));
  }
  return bytes;
}

u8 screen_byte(u32 k) { return static_cast<u8>(vScreenMem[0][k / 2] >> (8 * (k % 2))); }

TEST(LookDump, TheOpenGateDumpsTheScreenOnlyFromAFactoryImage) {
  static const t_mcc start_dump[] = {
      {MCC_TIMER, 7, 0, 2, 10, nullptr, 0},  // the capture timer, 10 ms
      {MCC_GETKEY, 0, 0, 0x0001, 0, nullptr, 0},
  };
  lk_kit_Boot({kEdp}, {}, true);  // the kernel's ticks: the capture timer expires
  g_lines.clear();
  machine_set_trace_sink(trace_sink);
  ASSERT_TRUE(kit_Call(kEdp, [] {
    for (u32 i = 0; i < LK_SCREEN_WIDTH * LK_SCREEN_HEIGHT; ++i) vScreenMem[0][i] = static_cast<u16>(i * 2654435761u >> 7);
    vScreenMem[0][0] = 0;  // zero values are written as the grave accent
    gv_GateEnabled = 1;
    lk2_12start_menu_edit_fsm(start_dump, nullptr);
  }));
  kit_Run(u64{582 * 3 + 60} * RTK_TICK_US * 1000);  // 2 ticks apart, and the tick in progress
  machine_set_trace_sink(nullptr);
  if (v_din_FactoryAccessBuild == 0) {
    EXPECT_TRUE(g_lines.empty());
    return;
  }
  ASSERT_GE(g_lines.size(), 583u);
  EXPECT_EQ(g_lines[582], "<SATS-I>End_of_img</SATS-I>\n");
  u32 offset = 0;
  for (size_t n = 0; n < 582; ++n) {
    u32 length = 0;
    const std::vector<u8> bytes = decode(g_lines[n], &length);
    ASSERT_EQ(length, n < 581 ? 264u : 216u) << n;
    ASSERT_GE(bytes.size(), length);
    for (u32 k = 0; k < length; ++k) ASSERT_EQ(bytes[k], screen_byte(offset + k)) << n << ":" << k;
    offset += length;
  }
  EXPECT_EQ(offset, 153600u);
  EXPECT_EQ(g_lines[0].substr(8, 4), "$(``");
}

}  // namespace
