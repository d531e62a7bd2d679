// The PC tracer against the whole image in virtual time: the handset boots from its reset
// entry with the tracer's link state machine on the first UART, which answers the
// start-up's offer, confirms the trace process's opening request, sets the default filters
// and decodes the trace that follows.
//
// The line between them is a trace cable (no DTR) that carries a byte only when both ends
// run at the same speed; at different speeds the receiver gets noise, as on a real line.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "din3_internal.h"
#include "env/env.h"
#include "init/defense.h"
#include "platform/cpu.h"
#include "startup_internal.h"
#include "init/din_status.h"
#include "init/msg_history.h"
#include "platform/machine.h"
#include "chip/uart.h"
#include "chip/uart_backend.h"
#include "platform/vtime.h"
#include "startup/startup.h"
#include "startup_test_support.h"
#include "trace/trace.h"
#include "tracelink.h"

namespace {

constexpr u64 kUs = VTIME_NS_PER_US;
constexpr u64 kMs = VTIME_NS_PER_MS;
constexpr u8 kNoise = 0xF8;  // what a byte sent at another speed reads as
// The start-up starts the panel (its controller's waits take some 0.55 s) before it offers
// the handshake: the first offer leaves at about this time after the reset.
constexpr u64 kFirstOfferMs = 553;

struct Tracer {
  TdLink link;
  u64 listen_from_ns = 0;  // the tracer is plugged in at this time
  std::vector<std::string> lines;
  std::string notes;
  std::vector<u32> speeds;
};
Tracer g_tracer;

u64 now_ms() { return vtime_now_ns() / kMs; }

bool same_speed() {
  const double phone = uart_backend_baud(uart_model(0));
  return std::fabs(phone - g_tracer.link.speed) < 0.02 * g_tracer.link.speed;
}

void apply(const TdLinkOut& out) {
  if (out.speed != 0) g_tracer.speeds.push_back(out.speed);
  g_tracer.lines.insert(g_tracer.lines.end(), out.lines.begin(), out.lines.end());
  for (const std::string& n : out.notes) g_tracer.notes += n + "\n";
  std::vector<u8> bytes = out.send;
  if (!same_speed()) bytes.assign(bytes.size(), kNoise);
  if (!bytes.empty()) uart_backend_send(uart_model(0), bytes.data(), static_cast<u32>(bytes.size()));
}

// Every 100 us: what the phone sent since, then the time passing.
void tracer_poll(void*) {
  u8 buf[4096];
  const u32 n = uart_backend_receive(uart_model(0), buf, sizeof buf);
  if (vtime_now_ns() >= g_tracer.listen_from_ns) {
    if (!same_speed()) std::fill(buf, buf + n, kNoise);
    TdLinkOut out;
    if (n > 0) td_link_feed(&g_tracer.link, buf, n, now_ms(), &out);
    td_link_tick(&g_tracer.link, now_ms(), &out);
    apply(out);
  }
  vtime_schedule_in(100 * kUs, tracer_poll, nullptr, "pc-tracer");
}

// The tracer starts anew, as a PC tool does when the phone offers the handshake again.
void tracer_start(u64 listen_from_ms) {
  g_tracer = Tracer{};
  g_tracer.listen_from_ns = listen_from_ms * kMs;
  TdLinkOut out;
  td_link_start(&g_tracer.link, td_filter_commands(td_filter_default()), 0, &out);
  apply(out);
  vtime_schedule_in(100 * kUs, tracer_poll, nullptr, "pc-tracer");
}

// A cold power-on with the tracer plugged in at `listen_from_ms`: on a trace cable (no
// DTR), or as an ordinary serial program that holds DTR up. The flash is as every start
// but the handset's first finds it.
void power_on(u64 listen_from_ms, bool dtr = false) {
  startup_test::prepare_flash(SetStackPointers);
  startup_test::set_up_chip();
  uart_backend_set_remote_lines(uart_model(0), dtr ? UART_LINE_DTR | UART_LINE_RTS : UART_LINE_RTS);
  MachineConfig cfg{};
  machine_power_on(&cfg, SetStackPointers);
  tracer_start(listen_from_ms);
}

// ENV received this operation (its entry in the kernel's message history).
bool env_got(t_OperationType op) {
  for (u32 i = 0; i < v_dbg_MsgHistoryIdx; ++i) {
    if ((v_dbg_MsgHistoryRx[i] >> 16) == ENV_PROCESS && (v_dbg_MsgHistoryTypeLen[i] >> 16) == op) return true;
  }
  return false;
}

// What the handset traced, as the platform log would show it ("<source>: <text>").
std::vector<std::string> g_traced;
void keep_trace(const char* source, const char* text) { g_traced.push_back(std::string(source) + ": " + text); }

bool traced(const std::string& line) {
  for (const std::string& t : g_traced) {
    if (t == line) return true;
  }
  return false;
}

size_t lines_with(const char* what) {
  size_t n = 0;
  for (const std::string& l : g_tracer.lines) n += l.find(what) != std::string::npos ? 1 : 0;
  return n;
}

struct Case {
  const char* what;
  u64 listen_from_ms;       // when the tracer is plugged in
  std::vector<u32> speeds;  // the tracer's line speeds, in order
  u32 link_baud;            // the phone's first UART afterwards
};

const Case kCases[] = {
    {"plugged in before the start: the first offer at 115200 is answered", 0, {TD_SPEED_FIRST}, 115200},
    {"plugged in after the first four offers: heard as noise, answered at 460800",
     kFirstOfferMs + 17,
     {TD_SPEED_FIRST, TD_SPEED_SECOND},
     460800},
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.what; }

// One power-on per process: each case is its own test.
class TracerOnTheImage : public ::testing::TestWithParam<Case> {};

TEST_P(TracerOnTheImage, AnswersConfirmsSetsTheFiltersAndDecodesTheTrace) {
  const Case& c = GetParam();
  SCOPED_TRACE(c.what);
  g_traced.clear();
  machine_set_trace_sink(keep_trace);
  power_on(c.listen_from_ms);
  // (Run after other cases in one process, the start reads a flash that holds the errors
  // their restarts saved, and takes longer to reach the trace link.)
  ASSERT_EQ(machine_run_for((kFirstOfferMs + 600) * kMs), MACHINE_STOP_TIME);
  EXPECT_NE(g_tracer.notes.find("echo 'a': the phone starts with a tracer"), std::string::npos) << g_tracer.notes;
  EXPECT_EQ(v_din_TraceType, 'a');
  EXPECT_EQ(g_tracer.speeds, c.speeds);
  EXPECT_NEAR(uart_backend_baud(uart_model(0)), c.link_baud, 0.01 * c.link_baud);
  EXPECT_TRUE(env_got(TRA_INIT_CNF)) << "the tracer confirmed the link well before the trace's 2-second guard";

  // The filters go out four at a time between the trace of the processes already filtered.
  ASSERT_EQ(machine_run_for(400 * kMs), MACHINE_STOP_TIME);
  EXPECT_EQ(td_link_state_name(g_tracer.link.state), std::string("LIVE")) << g_tracer.notes;
  EXPECT_NE(g_tracer.notes.find("filters set: 31 commands, 30 confirmed"), std::string::npos) << g_tracer.notes;

  // The serial line's driver looks at its DTR input every 11 ticks: each look is a timer
  // expiry of a process the default filters trace.
  g_tracer.lines.clear();
  ASSERT_EQ(machine_run_for(1000 * kMs), MACHINE_STOP_TIME);
  EXPECT_GE(lines_with("TIMER id=0x0053"), 9u);
  EXPECT_EQ(lines_with("stray"), 0u);
  EXPECT_EQ(lines_with("bad frame"), 0u);
  EXPECT_EQ(g_tracer.link.decoder.bad, 0u);

  // Every change of state on the way, by the names of the process, its states and the
  // operation that caused it; ENV, SL3 and DSL keep their one state.
  EXPECT_TRUE(traced("MIS: MIS s_mis_Init -> s_mis_Idle on MIS_DRV_CONNECT_CNF"));
  EXPECT_TRUE(traced("TD_SC: TD_SC s_tra_INIT -> s_tra_OPEN on MIS_CONNECT_CNF"));
  machine_set_trace_sink(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Plugged, TracerOnTheImage, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           return info.param.listen_from_ms == 0 ? std::string("BeforeTheStart")
                                                                 : std::string("AfterTheFirstOffers");
                         });

// A tracer that holds DTR up, as any serial program on a pty does: the line the start-up
// gave to the trace stays with it (the AT line does not take UART 0), and the records keep
// coming with advancing frame numbers for a minute.
TEST(TracerOnTheImage, HoldingDtrUpKeepsTheTraceForAMinuteWithAdvancingFrameNumbers) {
  power_on(0, true);
  ASSERT_EQ(machine_run_for((kFirstOfferMs + 1000) * kMs), MACHINE_STOP_TIME);
  ASSERT_EQ(td_link_state_name(g_tracer.link.state), std::string("LIVE")) << g_tracer.notes;
  g_tracer.lines.clear();
  ASSERT_EQ(machine_run_for(60 * VTIME_NS_PER_S), MACHINE_STOP_TIME);
  std::vector<u32> stamps;
  for (const std::string& l : g_tracer.lines) {
    if (l.rfind("t=", 0) == 0) stamps.push_back(static_cast<u32>(std::stoul(l.substr(2))));
  }
  ASSERT_GE(stamps.size(), 500u) << "records over the minute";
  for (size_t i = 1; i < stamps.size(); ++i) ASSERT_GE(stamps[i], stamps[i - 1]) << "at record " << i;
  // A minute is 13,000 frames: the stamps span nearly all of it.
  EXPECT_GE(stamps.back() - stamps.front(), 12900u);
  EXPECT_EQ(lines_with("stray"), 0u);
  EXPECT_EQ(lines_with("bad frame"), 0u);
  EXPECT_EQ(g_tracer.link.decoder.bad, 0u);
}

// Restarts inside one run, as `phone` does them: a software restart, a watchdog restart
// and fatal errors. Each start begins clean, so the tracer's link opens again every time,
// and the error handler's history of fatal reports records the reports of each start (it
// used to stop after the tenth report of the whole run).
void software_restart() { din3_1Restart(DIN_RESTART_SOFTWARE); }
void hang() {
  for (;;) cpu_idle();
}
u32 g_fatal_code = 0;
void fatal_report() { din3_0GeneralDefense(DIN_FATAL, g_fatal_code, 0, 0); }

TEST(TracerOnTheImage, TheLinkOpensAgainAfterEveryKindOfRestart) {
  power_on(0);
  ASSERT_EQ(machine_run_for((kFirstOfferMs + 500) * kMs), MACHINE_STOP_TIME);
  ASSERT_EQ(td_link_state_name(g_tracer.link.state), std::string("LIVE")) << g_tracer.notes;
  struct Restart {
    const char* what;
    t_din_BackgroundPass pass;
    u64 within_ms;
  };
  // The crash evidence goes to flash first: the fatal path erases four sectors and writes
  // its blocks, and the start after a watchdog restart erases and writes the crash record
  // (half a second per sector erase).
  constexpr u64 kEvidenceMs = 3000;
  std::vector<Restart> restarts = {{"software", software_restart, kFirstOfferMs + 100},
                                   {"watchdog", hang, 30000}};
  for (u32 i = 0; i < 12; ++i) restarts.push_back({"fatal", fatal_report, kFirstOfferMs + 100 + kEvidenceMs});
  for (u32 i = 0; i < restarts.size(); ++i) {
    const Restart& r = restarts[i];
    SCOPED_TRACE(std::string(r.what) + " restart " + std::to_string(i));
    // More than two fatal errors without a quiet minute end the handset's power-on in a
    // switch-off; each fatal restart here stands for one after a quiet minute, whose end
    // the environment process marks by clearing its count.
    v_din_NbGeneralDefense = 0;
    g_fatal_code = 0x7001FF00u + i;
    p_din_BackgroundPass = r.pass;
    ASSERT_EQ(machine_run_for(r.within_ms * kMs), MACHINE_STOP_RESTART);
    if (r.pass == fatal_report) {
      EXPECT_EQ(din3HistoryForwardIdx, 1u) << "this start's first fatal report is recorded";
      EXPECT_EQ(din3BD_ForwardHistory[0], g_fatal_code);
    }
    machine_reset(din0_RestartEntry(machine_restart_cause()));
    tracer_start(0);
    // Each start after a fatal error also writes the saved errors into the debug section's
    // file, so later starts find more on the flash to scan before the link opens.
    ASSERT_EQ(machine_run_for((kFirstOfferMs + 1000 + kEvidenceMs) * kMs), MACHINE_STOP_TIME);
    EXPECT_EQ(td_link_state_name(g_tracer.link.state), std::string("LIVE")) << g_tracer.notes;
    EXPECT_TRUE(env_got(TRA_INIT_CNF)) << "the trace link is ready again";
  }
}

}  // namespace
