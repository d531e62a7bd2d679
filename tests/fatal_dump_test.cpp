// The fatal path on the whole image: a fatal error that strikes while the trace link is
// sending a run of trace frames by DMA gives a dump that the PC tracer decodes whole, and
// leaves the chip stopped (interrupt sources off, DMA unit and interrupt controller reset,
// UARTs polled); a restart by the watchdog is reported to a PC tracer by the error frame
// of code 0x3D0000FF.
//
// The tracer is tracedump's link side on the first UART (an in-memory pipe): it answers
// the start-up's offer, opens the link and sets its filters; every byte the phone sends
// is also kept, to be decoded again from the start once the dump is complete.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "chip/dma.h"
#include "chip/dma_backend.h"
#include "chip/intc.h"
#include "chip/intc_backend.h"
#include "chip/uart.h"
#include "chip/uart_backend.h"
#include "chip/watchdog.h"
#include "chip/watchdog_backend.h"
#include "drivers/dmau.h"
#include "drivers/uart.h"
#include "init/defense.h"
#include "init/din_status.h"
#include "platform/bus.h"
#include "platform/cpu.h"
#include "platform/machine.h"
#include "platform/vtime.h"
#include "startup/din_fatal.h"
#include "startup/din_int.h"
#include "startup/startup.h"
#include "startup_internal.h"
#include "startup_test_support.h"
#include "trace/trace.h"
#include "tracedump.h"
#include "tracelink.h"

namespace {

constexpr u64 kUs = VTIME_NS_PER_US;
constexpr u64 kMs = VTIME_NS_PER_MS;
constexpr u64 kS = VTIME_NS_PER_S;

// ---- the PC tracer on the first UART -------------------------------------------------------------------
struct Tracer {
  TdLink link;
  std::vector<u8> line;  // every byte the phone sent, in order
  std::string notes;
};
Tracer g_tracer;

void apply(const TdLinkOut& out) {
  for (const std::string& n : out.notes) g_tracer.notes += n + "\n";
  if (!out.send.empty()) uart_backend_send(uart_model(0), out.send.data(), static_cast<u32>(out.send.size()));
}

void tracer_poll(void*) {
  u8 buf[4096];
  const u32 n = uart_backend_receive(uart_model(0), buf, sizeof buf);
  g_tracer.line.insert(g_tracer.line.end(), buf, buf + n);
  TdLinkOut out;
  const u64 now_ms = vtime_now_ns() / kMs;
  if (n > 0) td_link_feed(&g_tracer.link, buf, n, now_ms, &out);
  td_link_tick(&g_tracer.link, now_ms, &out);
  apply(out);
  vtime_schedule_in(100 * kUs, tracer_poll, nullptr, "pc-tracer");
}

// A cold power-on with the tracer plugged in; it also asks for the start-up's own trace
// (the background task's texts).
void power_on_with_tracer() {
  startup_test::prepare_flash(SetStackPointers);
  startup_test::set_up_chip();
  uart_backend_set_remote_lines(uart_model(0), UART_LINE_RTS);  // a trace cable: no DTR
  MachineConfig cfg{};
  machine_power_on(&cfg, SetStackPointers);
  g_tracer = Tracer{};
  TdFilter filter = td_filter_default();
  filter.indexes.push_back(TRA_INDEX_STARTUP);
  TdLinkOut out;
  td_link_start(&g_tracer.link, td_filter_commands(filter), 0, &out);
  apply(out);
  vtime_schedule_in(100 * kUs, tracer_poll, nullptr, "pc-tracer");
}

// The line after the echo of the tracer's answer (before it: the start-up's offers).
std::vector<u8> after_echo(const std::vector<u8>& line) {
  const auto echo = std::find(line.begin(), line.end(), static_cast<u8>('a'));
  return echo == line.end() ? std::vector<u8>{} : std::vector<u8>(echo + 1, line.end());
}

// ---- the fault: in the background task, while the trace link sends by DMA ----------------------------------
constexpr u32 kTexts = 16;
constexpr u32 kFaultAddress = 0x20012344;

// The transmit channel of the first UART, or DMAU_CHANNELS while none is assigned.
u32 uart0_tx_channel() {
  const u8 channel = atDMACHConfig[katUART_TableOfInstances[0].ucDmaStdCfgTX].ucChnIndex;
  return channel < DMAU_CHANNELS ? channel : DMAU_CHANNELS;
}

struct Fault {
  u32 channel = DMAU_CHANNELS;  // the channel sending when the fault struck
  bool sending = false;         // it was busy then
  size_t line_bytes = 0;        // bytes the tracer had received by then
};
Fault g_fault;

// Traces kTexts texts, waits until the trace link's DMA transmission has been running for
// 3 ms (some 35 bytes at 115,200 baud: inside a frame), then takes a data abort.
void trace_then_abort() {
  for (u32 i = 0; i < kTexts; ++i) {
    tra1_3trace(TRA_INDEX_STARTUP, "text %02u: %0180u", static_cast<unsigned>(i), 0u);
  }
  for (u32 waited = 0; waited < 10000 && uart0_tx_channel() == DMAU_CHANNELS; ++waited) cpu_delay_ns(100 * kUs);
  cpu_delay_ns(3 * kMs);
  g_fault.channel = uart0_tx_channel();
  g_fault.sending = g_fault.channel < DMAU_CHANNELS && dma_model_channel_busy(g_fault.channel);
  g_fault.line_bytes = g_tracer.line.size();
  cpu_raise_exception(CPU_VEC_DABORT, kFaultAddress);
}

size_t count_with(const std::vector<std::string>& lines, const std::string& what) {
  size_t n = 0;
  for (const std::string& l : lines) n += l.find(what) != std::string::npos ? 1 : 0;
  return n;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines) s += l + "\n";
  return s;
}

TEST(FatalDump, FatalErrorDuringDmaTraceOutputGivesADumpThatTracedumpDecodesWhole) {
  power_on_with_tracer();
  ASSERT_EQ(machine_run_for(1200 * kMs), MACHINE_STOP_TIME);  // past the panel start
  ASSERT_EQ(td_link_state_name(g_tracer.link.state), std::string("LIVE")) << g_tracer.notes;

  ASSERT_EQ(atIOServTbl_UART[0][1].pfnProgress, UART1_05DMAProgress) << "the trace link sends by DMA";
  p_din_BackgroundPass = trace_then_abort;
  ASSERT_EQ(machine_run_for(10 * kS), MACHINE_STOP_RESTART) << "the dump ends in the watchdog's restart";
  EXPECT_EQ(machine_restart_cause(), WDRU_MODEL_RESTART_CAUSE);
  ASSERT_TRUE(g_fault.sending) << "the fault struck while the trace link's DMA channel was sending";

  // The fault struck inside a frame: what the tracer had then ends in an incomplete one.
  const std::vector<u8> before(g_tracer.line.begin(), g_tracer.line.begin() + static_cast<long>(g_fault.line_bytes));
  TdDecoder cut;
  std::vector<TdUnit> units;
  const std::vector<u8> sent_before = after_echo(before);
  td_split(&cut, sent_before.data(), sent_before.size(), &units);
  EXPECT_FALSE(cut.pending.empty()) << "a frame was on its way when the fault struck";

  // The whole line, decoded from the start: whole frames only, then the end byte.
  vtime_advance_to(vtime_now_ns() + 5 * kMs);  // the last bytes leave the UART
  const std::vector<u8> line = after_echo(g_tracer.line);
  ASSERT_GT(line.size(), 2u);
  EXPECT_EQ(line.back(), 0xBD) << "the end of the dump on the first UART";
  TdDecoder decoder;
  std::vector<std::string> lines;
  td_feed(&decoder, line.data(), line.size() - 1, &lines);
  td_finish(&decoder, &lines);
  EXPECT_EQ(decoder.bad, 0u) << joined(lines);
  EXPECT_EQ(count_with(lines, "stray"), 0u) << joined(lines);
  EXPECT_EQ(count_with(lines, "bad frame"), 0u) << joined(lines);

  // The dump: every traced text (the run in flight and the ones still waiting), the error
  // frame, the exception frame, then the queued kernel messages.
  for (u32 i = 0; i < kTexts; ++i) {
    char text[16];
    std::snprintf(text, sizeof text, "\"text %02u: ", static_cast<unsigned>(i));
    EXPECT_GE(count_with(lines, text), 1u) << text;
  }
  const auto error = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
    return l.find("ERROR fatal code=0x3d010017 flag=10") != std::string::npos;
  });
  ASSERT_NE(error, lines.end()) << joined(lines);
  EXPECT_EQ(count_with(lines, "ERROR fatal"), 1u);
  ASSERT_NE(error + 1, lines.end());
  EXPECT_EQ((error + 1)->rfind("t=0 EXCEPTION record=", 0), 0u) << *(error + 1);
  for (auto l = error + 2; l != lines.end(); ++l) EXPECT_NE(l->find("QUEUED"), std::string::npos) << *l;
  const auto last_text = std::find_if(lines.rbegin(), lines.rend(), [](const std::string& l) {
    return l.find("\"text ") != std::string::npos;
  });
  EXPECT_EQ(last_text.base(), error) << "the trace's texts, then the error frame";

  // The chip as the fatal path left it.
  EXPECT_EQ(v_din_ErrorCode, DIN_ERR_EXCEPTION | CPU_MODE_ABT);
  EXPECT_EQ(intc_model_mask(), 0xFFFFFFFFu) << "every source masked at the controller";
  for (u32 s = 0; s < CHIP_IRQ_SOURCES; ++s) EXPECT_EQ(intc_model_level(s), 0u) << "source " << s;
  EXPECT_EQ(intc_model_in_service_depth(), 0u);
  for (u32 s = 0; s < DIN_NB_INT_SOURCES; ++s) {
    EXPECT_NE(a_din1_AddrPtrInt[s].ulState, static_cast<u32>(DIN_INT_ENABLED)) << "source " << s;
  }
  for (u32 ch = 0; ch < DMA_MODEL_CHANNELS; ++ch) EXPECT_FALSE(dma_model_channel_busy(ch)) << "channel " << ch;
  EXPECT_EQ(hw_read32(DMA_MODEL_BASE + 0x30), 0u) << "the DMA unit's configuration: disabled by its reset";
  for (u32 uart = 0; uart < UART_INSTANCES; ++uart) {
    for (const t_kidIOServTblElm& element : atIOServTbl_UART[uart]) {
      EXPECT_EQ(element.pfnProgress, UART1_05POLLProgress) << "UART " << uart << " polled";
      EXPECT_EQ(element.ptIORBRoot, nullptr) << "UART " << uart << ": the serial link's requests dropped";
    }
  }
  EXPECT_NEAR(uart_backend_baud(uart_model(0)), 115200.0, 576.0);

  // The snapshots show the chip as the fault found it: the trace's channel enabled, the
  // sources then enabled open at the controller.
  EXPECT_EQ(v_dbg_Regs_DMAU_CH[8 * g_fault.channel + 4] & 1u, 1u) << "the channel's enable bit";
  EXPECT_NE(v_dbg_Regs_DMAU_INT[7] & (1u << g_fault.channel), 0u) << "busy channels";
  EXPECT_EQ(v_dbg_Regs_INTC1[4] & (1u << IRQ_SRC_TBU_FINT0), 0u) << "the frame interrupt was open";
}

// ---- a restart by the watchdog, reported to the tracer ------------------------------------------------------
struct Tool {
  std::string seen;
  bool answered = false;
};
Tool g_tool;

void tool_listen(void*) {
  u8 buf[256];
  for (u32 n; (n = uart_backend_receive(uart_model(0), buf, sizeof buf)) > 0;) {
    g_tool.seen.append(reinterpret_cast<const char*>(buf), n);
  }
  if (!g_tool.answered && g_tool.seen.find('I') != std::string::npos) {
    const u8 answer = 'a';
    uart_backend_send(uart_model(0), &answer, 1);
    g_tool.answered = true;
  }
  vtime_schedule_in(20 * kUs, tool_listen, nullptr, "pc-tool");
}

void hang() {
  for (;;) cpu_idle();
}

TEST(FatalDump, WatchdogRestartIsReportedToTheTracerByTheErrorFrame) {
  startup_test::prepare_flash(SetStackPointers);
  startup_test::set_up_chip();
  uart_backend_set_remote_lines(uart_model(0), UART_LINE_RTS);
  MachineConfig cfg{};
  machine_power_on(&cfg, SetStackPointers);
  ASSERT_EQ(machine_run_for(1 * kS), MACHINE_STOP_TIME);
  p_din_BackgroundPass = hang;
  ASSERT_EQ(machine_run_for(30 * kS), MACHINE_STOP_RESTART);
  ASSERT_EQ(machine_restart_cause(), WDRU_MODEL_RESTART_CAUSE);

  // The tracer answers the restarted phone's first offer.
  u8 before[4096];
  while (uart_backend_receive(uart_model(0), before, sizeof before) > 0) {
  }
  machine_reset(din0_RestartEntry(machine_restart_cause()));
  g_tool = Tool{};
  vtime_schedule_in(20 * kUs, tool_listen, nullptr, "pc-tool");
  ASSERT_EQ(machine_run_for(100 * kMs), MACHINE_STOP_TIME);
  EXPECT_EQ(v_din_SendWatchDogError, 0) << "reported once";

  ASSERT_GE(g_tool.seen.size(), 2u + 29u);
  EXPECT_EQ(g_tool.seen.substr(0, 2), "Ia") << "one offer, the echo";
  // Error frame: record TRA_ERR_SEND_TO_PC from the trace process to the tracer, time 0,
  // flag 10, kind 1, the code 0x3D0000FF, no process state.
  const u8 frame[29] = {0xAA, 0xC2, 24, 0, 20, 0, 0x42, 0, 0x47, 0, 0x50, 0x42, 0, 0, 0, 0, 0x0A,
                        0,    1,    0,  0xFF, 0x00, 0x00, 0x3D, 0xFF, 0xFF, 0xFF, 0xFF, 0xB4};
  EXPECT_EQ(g_tool.seen.substr(2, 29), std::string(reinterpret_cast<const char*>(frame), sizeof frame));
  TdDecoder decoder;
  std::vector<std::string> lines;
  td_feed(&decoder, reinterpret_cast<const u8*>(g_tool.seen.data()) + 2, 29, &lines);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "t=0 ERROR fatal code=0x3d0000ff flag=10");
}

}  // namespace
