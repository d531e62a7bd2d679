// The handset boots: from the reset entry through the starting-mode handshake on the first
// UART, the kernel configuration and the background task to the start message that the
// environment process receives; restarts by the watchdog and by software; processor
// exceptions.
//
// A scripted PC tool sits on the first UART's line (an in-memory pipe): it collects what
// the phone sends, counts the 'I' offers and, when it has an answer, sends it after the
// n-th offer. The same scenarios run in two images: the shipped one (boot_test) and the
// factory one (boot_factory_test), whose handshake may open the test modes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "chip/chip.h"
#include "chip/dma.h"
#include "chip/intc.h"
#include "chip/watchdog.h"
#include "chip/watchdog_backend.h"
#include "drivers/cgu.h"
#include "env/env.h"
#include "factory/tat.h"
#include "init/defense.h"
#include "init/din_status.h"
#include "init/msg_history.h"
#include "kernel/rtk.h"
#include "platform/bus.h"
#include "platform/cpu.h"
#include "platform/machine.h"
#include "chip/uart.h"
#include "chip/uart_backend.h"
#include "platform/vtime.h"
#include "power/dpw_pm.h"
#include "startup/din_int.h"
#include "startup/startup.h"
#include "trace/trace.h"
#include "startup_test_support.h"
#include "tracedump.h"

namespace {

constexpr u64 kUs = VTIME_NS_PER_US;
constexpr u64 kMs = VTIME_NS_PER_MS;
constexpr u64 kS = VTIME_NS_PER_S;
constexpr int kNoAnswer = -1;

// The factory variant of this file is built with BOOT_FACTORY_IMAGE and the factory gate.
#if defined(BOOT_FACTORY_IMAGE)
#define BOOT_SUITE(name) Factory##name
constexpr bool kFactoryImage = true;
#else
#define BOOT_SUITE(name) name
constexpr bool kFactoryImage = false;
#endif

bool factory_image() { return v_din_FactoryAccessBuild != 0; }

// ---- the PC tool on the first UART ---------------------------------------------------------------------
struct PcTool {
  int answer = kNoAnswer;   // the byte it answers, or none
  u32 after_offers = 1;     // it answers once it has seen this many 'I'
  bool answered = false;
  std::string seen;         // every byte the phone sent on the line
  u64 listen_until_ns = 0;  // the tool listens during the handshake only (which follows the
                            // start-up's display step, 0.55 s on a cold start)
};
PcTool g_tool;

u32 offers() { return static_cast<u32>(std::count(g_tool.seen.begin(), g_tool.seen.end(), 'I')); }

void tool_listen(void*) {
  u8 buf[256];
  for (u32 n; (n = uart_backend_receive(uart_model(0), buf, sizeof buf)) > 0;) {
    g_tool.seen.append(reinterpret_cast<const char*>(buf), n);
  }
  if (!g_tool.answered && g_tool.answer != kNoAnswer && offers() >= g_tool.after_offers) {
    const u8 b = static_cast<u8>(g_tool.answer);
    uart_backend_send(uart_model(0), &b, 1);
    g_tool.answered = true;
  }
  if (vtime_now_ns() < g_tool.listen_until_ns) vtime_schedule_in(20 * kUs, tool_listen, nullptr, "pc-tool");
}

void tool_start(int answer, u32 after_offers, u64 listen_ns = 800 * kMs) {
  g_tool = PcTool{};
  g_tool.answer = answer;
  g_tool.after_offers = after_offers;
  g_tool.listen_until_ns = vtime_now_ns() + listen_ns;
  vtime_schedule_in(20 * kUs, tool_listen, nullptr, "pc-tool");
}

// ---- the machine ---------------------------------------------------------------------------------------------
using startup_test::set_up_chip;

// A cold power-on with the tool on the line; runs `span`. The flash is as every start but
// the handset's first finds it (the first start's work on it is the storage tests').
// BOOT_TEST_TRACE=1 in the environment prints every trace line of the run (debugging).
void print_trace(const char* source, const char* text) {
  std::fprintf(stderr, "%12.6f %s: %s\n", static_cast<double>(vtime_now_ns()) / 1e9, source, text);
}
MachineStop power_on(int answer = kNoAnswer, u32 after_offers = 1, u64 span = 1 * kS, u64 listen = 800 * kMs) {
  if (std::getenv("BOOT_TEST_TRACE") != nullptr) machine_set_trace_sink(print_trace);
  startup_test::prepare_flash(SetStackPointers);
  set_up_chip();
  // The tool's cable carries no DTR: a raised DTR would open the AT line on this UART.
  uart_backend_set_remote_lines(uart_model(0), UART_LINE_RTS);
  MachineConfig cfg{};
  machine_power_on(&cfg, SetStackPointers);
  tool_start(answer, after_offers, listen);
  return machine_run_for(span);
}

// The restart the image asked for, at the entry the host takes for its cause.
// The start after a watchdog restart writes the crash record to flash first (a sector
// erase and 64 KB of programming, about a second).
MachineStop restart(u64 span = 2 * kS) {
  machine_reset(din0_RestartEntry(machine_restart_cause()));
  tool_start(kNoAnswer, 1, span);
  return machine_run_for(span);
}

// The environment process received (dispatched) a start message of this type from the
// background task: its entry in the message history.
bool env_received(t_OperationType type) {
  for (u32 i = 0; i < v_dbg_MsgHistoryIdx; ++i) {
    const bool from_to_env =
        (v_dbg_MsgHistoryTx[i] >> 16) == ENV_PROCESS && (v_dbg_MsgHistoryRx[i] >> 16) == ENV_PROCESS;
    if (from_to_env && (v_dbg_MsgHistoryTypeLen[i] >> 16) == type && (v_dbg_MsgHistoryRx[i] & 1) == 0) return true;
  }
  return false;
}

// ---- tests ---------------------------------------------------------------------------------------------------
TEST(BOOT_SUITE(Boot), WithoutToolOffersEightTimesAndStartsNormally) {
  ASSERT_EQ(power_on(), MACHINE_STOP_TIME);
  EXPECT_EQ(g_tool.seen, std::string(8, 'I')) << "four offers at 115,200 baud, four at 460,800";
  // The factory port that the serial interface manager then opens keeps the line at the
  // same nominal speed through its own divisor (within 0.5 %).
  EXPECT_NEAR(uart_backend_baud(uart_model(0)), 115200.0, 576.0) << "the UART ends at speed code 6";
  EXPECT_EQ(v_din_EnvTypeMsg, DIN_START_NORMAL);
  EXPECT_EQ(v_env_StartMsg, HARI_ENV_INIT_ON_REQ);
  EXPECT_TRUE(env_received(HARI_ENV_INIT_ON_REQ)) << "the start message, in the message history";
  EXPECT_EQ(v_din_RTKInitComplete, 1);
  EXPECT_EQ(v_din_PC_Tracer_Presence, 0);
  // The background task kicks the watchdog; ENV started the frame interrupt, so the kernel
  // tick runs and with it the running clock.
  EXPECT_TRUE(watchdog_model_running());
  ASSERT_EQ(machine_run_for(30 * kS), MACHINE_STOP_TIME) << "no watchdog restart";
  EXPECT_EQ(watchdog_model_expiries(), 0u);
  EXPECT_EQ(v_din_second, 30u);
}

struct ModeCase {
  int byte;
  u16 factory_type;     // start type in a factory image
  u32 factory_status;   // start-up status bits 24..30 in a factory image
  u16 shipped_type;     // in a shipped image
  u32 shipped_status;
  const char* what;
};

constexpr u32 kTat = DIN_STATUS_TAT_MODE;
constexpr ModeCase kModes[] = {
    {'a', DIN_START_NORMAL, 0, DIN_START_NORMAL, 0, "PC tracer on the first UART"},
    {'O', DIN_START_TAT, kTat, DIN_START_NORMAL, 0, "factory test"},
    {'_', DIN_START_TAT, kTat | DIN_STATUS_TAT_FLAG30, DIN_START_NORMAL, 0, "factory test, flag 30"},
    {0xDB, DIN_START_TAT, kTat | DIN_STATUS_TAT_FLAG24 | DIN_STATUS_TAT_FLAG30, DIN_START_NORMAL, 0, "flags 24 and 30"},
    {'Y', DIN_START_TAT, kTat | DIN_STATUS_TAT_Y, DIN_START_NORMAL, 0, "factory test 'Y'"},
    {'Z', DIN_START_TAT, kTat | DIN_STATUS_TAT_Z, DIN_START_NORMAL, 0, "factory test 'Z'"},
    {'X', DIN_START_SSITT, DIN_STATUS_SSITT_MODE, DIN_START_NORMAL, 0, "serial-link test"},
    {0xB0, DIN_START_NORMAL, kTat, DIN_START_NORMAL, 0, "normal start in factory-test mode"},
    {'i', DIN_START_NORMAL, 0, DIN_START_NORMAL, 0, "battery trace data"},
    {'`', DIN_START_NORMAL, 0, DIN_START_NORMAL, 0, "grave accent"},
    {0x42, DIN_START_NORMAL, 0, DIN_START_NORMAL, 0, "any other byte"},
};

TEST(BOOT_SUITE(Boot), ToolAnswerSelectsTheStart) {
  ASSERT_EQ(factory_image(), kFactoryImage) << "the image's factory-access gate";
  for (const ModeCase& c : kModes) {
    SCOPED_TRACE(c.what);
    // The tool listens for the whole second: a factory start's reports go on after the
    // handshake, to the end of ENV's power-on.
    ASSERT_EQ(power_on(c.byte, 1, 1 * kS, 1 * kS), MACHINE_STOP_TIME);
    const u16 type = factory_image() ? c.factory_type : c.shipped_type;
    const u32 status = factory_image() ? c.factory_status : c.shipped_status;
    // One offer, then the echo; only a tracer's link sends on (the trace's frames), and in
    // a factory-test mode the factory port: the non-fatal errors of the start go to the
    // factory tool, here the trace's "no PC tracer" (0x01020500) in one framed message.
    EXPECT_EQ(g_tool.seen.substr(0, 2), std::string("I") + static_cast<char>(c.byte)) << "one offer, then the echo";
    const bool tat_mode = (status & (DIN_STATUS_TAT_MODE | DIN_STATUS_SSITT_MODE)) != 0;
    const bool ssitt = (status & DIN_STATUS_SSITT_MODE) != 0;
    if (ssitt) {
      // The serial-link test serves the trace process by the serial link process: the
      // background task redirects it while ENV waits on the power-management chip, so
      // ENV's trace request (0xC500 from 9 to 66) reaches the tool in one framed message.
      // Before it goes MEA's word to the user interface, redirected the same way, that the
      // parameter volume's application directory is there (0x4D43 from 77 to 54).
      const std::string rest = g_tool.seen.substr(2);
      ASSERT_EQ(rest.size(), 60u) << "two frames after the echo";
      EXPECT_EQ(static_cast<u8>(rest[0]), 0xAA);
      EXPECT_EQ(static_cast<u8>(rest[1]), 0x83) << "a factory-test frame";
      EXPECT_EQ(rest.substr(6, 6), std::string("\x4D\x00\x36\x00\x43\x4D", 6)) << "MEA's indication";
      const std::string env = rest.substr(45);
      EXPECT_EQ(static_cast<u8>(env[0]), 0xAA);
      EXPECT_EQ(static_cast<u8>(env[1]), 0x83) << "a factory-test frame";
      EXPECT_EQ(env.substr(6, 6), std::string("\x09\x00\x42\x00\x00\xC5", 6)) << "ENV's trace request";
    } else if (tat_mode) {
      // Then the board's empty card slot: volume category 3 is not mounted (0x3C012303).
      // A normal start goes on to the registration: the network supervisor's local
      // information reaches the cell-broadcast supervisor before its start, which reports
      // it as unexpected (0x6F80DEE3) in a third frame.
      const std::string rest = g_tool.seen.substr(2);
      const bool registers = type == DIN_START_NORMAL;
      ASSERT_EQ(rest.size(), registers ? 75u : 50u) << "two frames after the echo, three after a normal start";
      if (registers) {
        EXPECT_EQ(static_cast<u8>(rest[50]), 0xAA);
        EXPECT_EQ(rest.substr(70, 4), std::string("\xE3\xDE\x80\x6F", 4)) << "the unexpected event's code";
      }
      EXPECT_EQ(static_cast<u8>(rest[0]), 0xAA);
      EXPECT_EQ(static_cast<u8>(rest[10]) | (static_cast<u8>(rest[11]) << 8), 0x4250) << "the factory tool's error message";
      EXPECT_EQ(rest.substr(20, 4), std::string("\x00\x05\x02\x01", 4)) << "the trace's code, 0x01020500";
      EXPECT_EQ(rest.substr(45, 4), std::string("\x03\x23\x01\x3C", 4)) << "the mount error's code, 0x3C012303";
    } else if (c.byte != 'a') {
      EXPECT_EQ(g_tool.seen.size(), 2u) << "nothing after the echo";
    }
    EXPECT_EQ(v_din_InitStatusUart0, c.byte);
    EXPECT_EQ(v_din_EnvTypeMsg, type);
    EXPECT_EQ(s_din_InitStatus & 0x7F000000u, status);
    EXPECT_EQ(v_env_StartMsg, type) << "ENV received the start type";
    EXPECT_TRUE(env_received(type));
    EXPECT_EQ(v_din_PC_Tracer_Presence, c.byte == 'a' ? 2 : 0);
    EXPECT_EQ(v_din_TraceOnUart0, c.byte == 'a' ? 1 : 0);
    EXPECT_EQ(v_din_TraceType, c.byte == 'a' ? 'a' : 0);
  }
}

TEST(BOOT_SUITE(Boot), AnswerToTheSecondAttemptStaysAtItsSpeed) {
  ASSERT_EQ(power_on('a', 5), MACHINE_STOP_TIME);
  EXPECT_EQ(g_tool.seen.substr(0, 6), "IIIIIa") << "the trace's frames follow the echo";
  EXPECT_NEAR(uart_backend_baud(uart_model(0)), 460800.0, 2304.0);
  EXPECT_EQ(v_din_TraceType, 'a');
  EXPECT_EQ(v_din_EnvTypeMsg, DIN_START_NORMAL);
}

// The background task hangs: the watchdog restarts the phone, which starts again as after
// a fatal error, with the protected RAM kept; a cold power-on clears it.
void hang() {
  for (;;) cpu_idle();
}

TEST(BOOT_SUITE(Restart), WatchdogRestartKeepsTheProtectedRamAndStartsAfterError) {
  ASSERT_EQ(power_on(), MACHINE_STOP_TIME);
  ASSERT_EQ(v_din_EnvTypeMsg, DIN_START_NORMAL);
  din2_Protected()->v_din_IllegalExceptionInfo = 0x20012344;
  v_din_ErrorCode = 0x3D01001B;
  p_din_BackgroundPass = hang;
  ASSERT_EQ(machine_run_for(30 * kS), MACHINE_STOP_RESTART);
  EXPECT_EQ(machine_restart_cause(), WDRU_MODEL_RESTART_CAUSE);

  ASSERT_EQ(restart(), MACHINE_STOP_TIME);
  EXPECT_EQ(din2_Protected()->v_din2_WatchdogExpired, 1);
  EXPECT_EQ(v_din_WatchdogRamdump, 1u);
  EXPECT_EQ(v_din_EnvTypeMsg, DIN_START_AFTER_ERROR);
  EXPECT_EQ(v_env_StartMsg, HARI_ENV_INIT_ERROR_REQ);
  EXPECT_TRUE(env_received(HARI_ENV_INIT_ERROR_REQ));
  EXPECT_EQ(din2_Protected()->v_din_IllegalExceptionInfo, 0x20012344u) << "protected area kept";
  EXPECT_EQ(v_din_ErrorCode, 0x3D01001Bu) << "the error handler's protected word kept";
  EXPECT_EQ(p_din_BackgroundPass, dpw0_0BackgroundLoop) << "the start-up state is set up again";
  EXPECT_EQ(g_tool.seen, std::string(8, 'I')) << "the handshake runs again";

  ASSERT_EQ(power_on(), MACHINE_STOP_TIME);
  EXPECT_EQ(din2_Protected()->v_din2_WatchdogExpired, 0);
  EXPECT_EQ(din2_Protected()->v_din_IllegalExceptionInfo, 0u) << "a cold start clears the protected area";
  EXPECT_EQ(v_din_ErrorCode, 0u);
  EXPECT_EQ(v_din_EnvTypeMsg, DIN_START_NORMAL);
}

// A software restart: the image restarts at din0_4RestartInit with start type 0x0920,
// the protected RAM kept, even though the handshake runs again.
void software_restart() { din3_1Restart(DIN_RESTART_SOFTWARE); }

TEST(BOOT_SUITE(Restart), SoftwareRestartStartsAsRestartWithTheProtectedRamKept) {
  ASSERT_EQ(power_on(), MACHINE_STOP_TIME);
  din2_Protected()->v_din_IllegalExceptionInfo = 0x20012344;
  p_din_BackgroundPass = software_restart;
  ASSERT_EQ(machine_run_for(1 * kS), MACHINE_STOP_RESTART);
  EXPECT_EQ(machine_restart_cause(), DIN_RESTART_SOFTWARE);

  ASSERT_EQ(restart(), MACHINE_STOP_TIME);
  EXPECT_EQ(v_din_EnvTypeMsg, DIN_START_RESTART);
  EXPECT_EQ(v_env_StartMsg, HARI_ENV_INIT_RESTART_REQ);
  EXPECT_TRUE(env_received(HARI_ENV_INIT_RESTART_REQ));
  EXPECT_EQ(v_din_RestartCause, DIN_RESTART_SOFTWARE);
  EXPECT_EQ(din2_Protected()->v_din_IllegalExceptionInfo, 0x20012344u);
  EXPECT_EQ(g_tool.seen, std::string(8, 'I')) << "the handshake runs again";
  // The restarted phone keeps running: its background task kicks the watchdog.
  ASSERT_EQ(machine_run_for(30 * kS), MACHINE_STOP_TIME);
}

// Exceptions raised in the running background task: recorded, reported as fatal with the
// processor mode, the dump ends with 0xBD on the first UART, and the phone restarts.
CpuVector g_vector = CPU_VEC_UNDEF;
void fault() { cpu_raise_exception(g_vector, 0x20012344); }

TEST(BOOT_SUITE(Exceptions), UndefinedInstructionAndAbortAreFatalWithTheirMode) {
  struct Case {
    CpuVector vector;
    u32 mode;
  };
  for (const Case c : {Case{CPU_VEC_UNDEF, CPU_MODE_UND}, Case{CPU_VEC_PABORT, CPU_MODE_ABT},
                       Case{CPU_VEC_DABORT, CPU_MODE_ABT}}) {
    SCOPED_TRACE(c.vector);
    ASSERT_EQ(power_on(), MACHINE_STOP_TIME);
    g_vector = c.vector;
    p_din_BackgroundPass = fault;
    // The fatal path erases and writes its four flash blocks (two seconds) before the restart.
    ASSERT_EQ(machine_run_for(4 * kS), MACHINE_STOP_RESTART);
    EXPECT_EQ(machine_restart_cause(), WDRU_MODEL_RESTART_CAUSE) << "the watchdog restarts the phone";
    EXPECT_EQ(v_din_ErrorCode, DIN_ERR_EXCEPTION | c.mode);
    EXPECT_EQ(din1_IllegalExceptionInfo(), 0x20012344u);
    EXPECT_EQ(s_din_StructureError[0] & CPU_SR_MODE_MASK, c.mode) << "the record's status word";
    vtime_advance_to(vtime_now_ns() + 1 * kMs);  // the last byte leaves the UART
    u8 buf[64];
    const u32 n = uart_backend_receive(uart_model(0), buf, sizeof buf);
    ASSERT_GT(n, 0u);
    EXPECT_EQ(buf[n - 1], 0xBD) << "the end of the dump on the first UART";
    ASSERT_EQ(restart(), MACHINE_STOP_TIME);
    EXPECT_EQ(v_din_EnvTypeMsg, DIN_START_AFTER_ERROR) << "the next start follows a fatal error";
    EXPECT_EQ(v_din_ErrorCode, DIN_ERR_EXCEPTION | c.mode) << "the error code is kept";
  }
}

}  // namespace

namespace {

// Everything the phone sent on the first UART that the tool has not read yet.
std::string uart0_drain() {
  std::string out;
  u8 buf[4096];
  for (u32 n; (n = uart_backend_receive(uart_model(0), buf, sizeof buf)) > 0;) {
    out.append(reinterpret_cast<const char*>(buf), n);
  }
  return out;
}

// The tracer's answer to the trace process's opening request, as a trace-link frame: the
// message header {length, transmitter, receiver, operation} to the trace process, then
// the frame checksum that makes the bytes after the start byte sum to 0.
std::string tracer_init_confirm() {
  const u16 op = TRA_SEQ_INIT_ON_TRACER_CNF;
  const u8 payload[8] = {8, 0, 0, 0, TRA_PROCESS, 0, static_cast<u8>(op), static_cast<u8>(op >> 8)};
  std::string f = {static_cast<char>(0xAA), static_cast<char>(0xC2), 8, 0};
  f.append(reinterpret_cast<const char*>(payload), sizeof payload);
  u8 sum = 0;
  for (size_t i = 1; i < f.size(); ++i) sum = static_cast<u8>(sum + static_cast<u8>(f[i]));
  f.push_back(static_cast<char>(-sum));
  return f;
}

// A message the environment process received, in the kernel's message history.
bool env_got(t_OperationType type) {
  for (u32 i = 0; i < v_dbg_MsgHistoryIdx; ++i) {
    if ((v_dbg_MsgHistoryRx[i] >> 16) == ENV_PROCESS && (v_dbg_MsgHistoryTypeLen[i] >> 16) == type) return true;
  }
  return false;
}

// A PC tracer answers the handshake with 'a': ENV configures the serial line and starts
// the trace, whose link opens on the first UART through the serial interface manager and
// the framed link. The tracer decodes the trace process's opening request, confirms it,
// and the trace process reports its link ready to ENV.
TEST(BOOT_SUITE(Trace), TracerOnTheFirstUartOpensTheTraceLink) {
  startup_test::prepare_flash(SetStackPointers);
  set_up_chip();
  // A trace cable: the tracer does not raise DTR (that would open the AT line instead).
  uart_backend_set_remote_lines(uart_model(0), UART_LINE_RTS);
  MachineConfig cfg{};
  machine_power_on(&cfg, SetStackPointers);
  tool_start('a', 1);
  // The display step, then the handshake (a start after the fatal errors of another test in
  // this process reads a flash holding the errors saved then).
  ASSERT_EQ(machine_run_for(1500 * kMs), MACHINE_STOP_TIME);
  const std::string line = g_tool.seen + uart0_drain();
  const size_t echo = line.find('a');
  ASSERT_NE(echo, std::string::npos) << "the phone echoes the tracer byte";
  TdDecoder decoder;
  std::vector<std::string> lines;
  td_feed(&decoder, reinterpret_cast<const u8*>(line.data()) + echo + 1, line.size() - echo - 1, &lines);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(decoder.bad, 0u);
  EXPECT_EQ(lines[0].rfind("TRA_SEQ_INIT_ON_TRACER_REQ", 0), 0u) << lines[0];
  EXPECT_FALSE(env_got(TRA_INIT_CNF)) << "the trace waits for the tracer";

  const std::string cnf = tracer_init_confirm();
  uart_backend_send(uart_model(0), reinterpret_cast<const u8*>(cnf.data()), static_cast<u32>(cnf.size()));
  ASSERT_EQ(machine_run_for(100 * kMs), MACHINE_STOP_TIME);
  EXPECT_TRUE(env_got(TRA_INIT_CNF)) << "the trace link is ready";
}

// The factory-test process's test mode, in which it transmits at a PC's command: only the
// factory image enters it.
TEST(BOOT_SUITE(TestMode), OnlyTheFactoryImageEntersTheFactoryTestMode) {
  ASSERT_EQ(factory_image(), kFactoryImage);
  v_tat_TestMode = 0;
  tat10_10TatConfiguration();
  EXPECT_EQ(v_tat_TestMode, kFactoryImage ? 1 : 0);
}

}  // namespace
