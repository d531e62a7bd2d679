// The parameter store through two power-ons of the whole factory image on a fresh NOR
// flash: the first formats the parameter volume and creates every section's files, and
// takes a block write that the factory tool sends by message on the first UART; the
// second loads every section from its files, the block written among them.
//
// The tool is the PC tracer's link state machine (it answers the start-up's offer and opens
// the trace link), and, once the handset has configured its serial line for the factory
// tool, it sends a kernel message to the parameter manager in a factory frame.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "board/board.h"
#include "chip/uart.h"
#include "chip/uart_backend.h"
#include "platform/machine.h"
#include "platform/nor_flash_backend.h"
#include "platform/vtime.h"
#include "startup/startup.h"
#include "startup_test_support.h"
#include "storage/param.h"
#include "storage/pmg.h"
#include "tracelink.h"

namespace {

constexpr u64 kUs = VTIME_NS_PER_US;
constexpr u64 kMs = VTIME_NS_PER_MS;
constexpr u8 kFactoryFrame = 0x83;
constexpr t_hee_BlockNameId kBlock = HEE_BLOCK_NAME(21, 1);
constexpr u32 kBlockLength = 4;

struct Tool {
  TdLink link;
  std::vector<u8> pending;  // bytes to send once the line runs at the tool's speed
};
Tool g_tool;
std::vector<std::string> g_traces;  // "SOURCE text"

bool same_speed() {
  const double phone = uart_backend_baud(uart_model(0));
  return std::fabs(phone - g_tool.link.speed) < 0.02 * g_tool.link.speed;
}

void send(const std::vector<u8>& bytes) {
  if (!bytes.empty()) uart_backend_send(uart_model(0), bytes.data(), static_cast<u32>(bytes.size()));
}

void tool_poll(void*) {
  u8 buf[4096];
  const u32 n = uart_backend_receive(uart_model(0), buf, sizeof buf);
  TdLinkOut out;
  if (n > 0 && same_speed()) td_link_feed(&g_tool.link, buf, n, vtime_now_ns() / kMs, &out);
  td_link_tick(&g_tool.link, vtime_now_ns() / kMs, &out);
  if (same_speed()) send(out.send);
  vtime_schedule_in(100 * kUs, tool_poll, nullptr, "pc-tool");
}

void trace_sink(const char* source, const char* text) { g_traces.push_back(std::string(source) + " " + text); }

size_t traces_with(const std::string& part) {
  size_t n = 0;
  for (const std::string& t : g_traces) n += t.find(part) != std::string::npos ? 1 : 0;
  return n;
}

// A cold power-on of the factory image with the tool on the first UART.
void power_on() {
  startup_test::set_up_chip();
  uart_backend_set_remote_lines(uart_model(0), UART_LINE_RTS);
  g_tool = Tool{};
  g_traces.clear();
  machine_set_trace_sink(trace_sink);
  TdLinkOut out;
  td_link_start(&g_tool.link, td_filter_commands(td_filter_default()), 0, &out);
  send(out.send);
  MachineConfig cfg{};
  machine_power_on(&cfg, SetStackPointers);
  vtime_schedule_in(100 * kUs, tool_poll, nullptr, "pc-tool");
}

// The write request of mode 1 (the RAM image, the main file, then its copy), as the tool
// puts it on the line: the kernel header and the body, little-endian, byte by byte.
std::vector<u8> write_request(const std::vector<u8>& data) {
  std::vector<u8> m;
  auto put16 = [&m](u16 v) {
    m.push_back(static_cast<u8>(v));
    m.push_back(static_cast<u8>(v >> 8));
  };
  put16(8 + 4 + PMG_MESSAGE_DATA);  // length
  put16(PMG_ENV_PROCESS);           // transmitter: no answer is asked for
  put16(PMG_PROCESS);               // receiver
  put16(MOBI_PMG_WRITE_BLOCKNAME_REQ);
  put16(kBlock);
  m.push_back(0);  // v_Reply
  m.push_back(1);  // v_WriteMode
  for (u32 i = 0; i < PMG_MESSAGE_DATA; ++i) m.push_back(i < data.size() ? data[i] : 0);
  return m;
}

std::vector<u8> frame(u8 type, const std::vector<u8>& payload) {
  std::vector<u8> f = {0xAA, type, static_cast<u8>(payload.size()), static_cast<u8>(payload.size() >> 8)};
  f.insert(f.end(), payload.begin(), payload.end());
  u8 sum = 0;
  for (size_t i = 1; i < f.size(); ++i) sum = static_cast<u8>(sum + f[i]);
  f.push_back(static_cast<u8>(-sum));
  return f;
}

TEST(ParameterStore, AColdStartCreatesTheFilesAndTheNextStartLoadsThemWithABlockWrittenByMessage) {
  const std::vector<u8> block = {0x5A, 0xC3, 0x01, 0x7E};
  ASSERT_EQ(a_hee_BlockNameSectionsTables[21].p_Blocks[1].v_BlockLength, kBlockLength);

  // The first start, on a chip never written.
  startup_test::set_up_chip();
  nor_flash_wipe(board_nor_flash());
  power_on();
  ASSERT_EQ(machine_run_for(5 * VTIME_NS_PER_S), MACHINE_STOP_TIME);
  EXPECT_EQ(traces_with("VOLMAN sysv: mount failed"), 1u);
  EXPECT_EQ(traces_with("on an erased area: format"), 1u);
  EXPECT_EQ(traces_with("VOLMAN sysv mounted"), 1u);
  EXPECT_EQ(traces_with("and its backup created"), 31u) << "every section with files";
  EXPECT_EQ(traces_with("PMG section 21: no files, /sysv/heegprsappli.pmg and its backup created"), 1u);
  ASSERT_TRUE(same_speed());
  send(frame(kFactoryFrame, write_request(block)));
  ASSERT_EQ(machine_run_for(1 * VTIME_NS_PER_S), MACHINE_STOP_TIME);
  const u8* ram = hfd2_30ReadBlockNameInRamImage(kBlock);
  ASSERT_NE(ram, nullptr);
  EXPECT_EQ(std::vector<u8>(ram, ram + kBlockLength), block) << "the message reached the parameter manager";

  // The second start finds the files.
  power_on();
  ASSERT_EQ(machine_run_for(3 * VTIME_NS_PER_S), MACHINE_STOP_TIME);
  EXPECT_EQ(traces_with("format"), 0u);
  EXPECT_EQ(traces_with("created"), 0u);
  EXPECT_EQ(traces_with("loaded from the main file (sequence words 3 and 2)"), 28u);
  EXPECT_EQ(traces_with("loaded from the main file (sequence words 1 and 0)"), 2u) << "sections 5 and 6";
  EXPECT_EQ(traces_with("PMG section 21: loaded from the main file (sequence words 5 and 5)"), 1u)
      << "written once more, then copied";
  ram = hfd2_30ReadBlockNameInRamImage(kBlock);
  ASSERT_NE(ram, nullptr);
  EXPECT_EQ(std::vector<u8>(ram, ram + kBlockLength), block);
  machine_set_trace_sink(nullptr);
}

}  // namespace
