// The plain AT line on a pty with a real terminal program on the other end (python3's
// serial module): it raises DTR by opening the terminal, exchanges lines with the AT
// server (a double holding the line in data mode), sends the "+++" escape after a pause,
// drops DTR (speed 0) and raises it again. The handset sees each as MIS and DSL make it:
// the line opens, data indications, one escape indication, the line closes and the
// factory-test port comes back, the line opens again.
//
// The machine runs in real time so that it watches the pty. The program waits for the
// handset's cue before each step instead of sleeping: the escape's pause is the handset's
// own timer. Waits are loops of short runs that end when their condition holds; the bound
// is only a safety net.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <string>

#include "board/board.h"
#include "chip/uart.h"
#include "chip/uart_backend.h"
#include "serial/mis.h"
#include "serial_testkit.h"

extern char** environ;

namespace {

const char* const kPeer = R"PY(
import sys, serial
s = serial.Serial(sys.argv[1], 115200, timeout=30)
def expect(token, code):
    got = s.read_until(token)
    if not got.endswith(token):
        sys.stderr.write("wanted %r, got %r\n" % (token, got))
        sys.exit(code)
expect(b"READY\r\n", 2)       # the AT server holds the line
s.write(b"AT\r")
expect(b"OK\r\n", 3)
s.write(b"AT+ESC\r")
expect(b"GO\r\n", 4)          # the handset's cue: a pause has passed since our last data
s.write(b"+++")
expect(b"ESCAPED\r\n", 5)
s.baudrate = 0                # hang up: DTR off
expect(b"DTR-OFF-SEEN", 6)    # inside a frame of the factory-test port, back on UART 0
s.baudrate = 115200           # DTR on again
expect(b"AGAIN\r\n", 7)
s.close()
)PY";

constexpr t_TimerID kPauseTimer = (static_cast<u32>(MIS_ATP_PROCESS) << 16) | 0x5601;
constexpr u32 kPauseTicks = 120;  // more than the escape's 100 ticks

u32 g_connects = 0;

void post_line(t_ProcessName from, u8 port, const std::string& text) { stk_PostData(from, port, text, 0x03); }

// The AT server double: takes the line in data mode, greets, answers lines, gives the cue
// for the escape after a pause and acknowledges the escape.
void script() {
  g_connects = 0;
  g_kit_script = [](const t_MsgHeader* m) {
    const u8* b = reinterpret_cast<const u8*>(m);
    const u8 port = b[8];
    const t_ProcessName to = static_cast<t_ProcessName>(m->s_Receiver & 0xFF);
    if (to == MIS_TAT_PROCESS && m->v_OperationType == MIS_CONNECT_CNF && kit_Count(MIS_TAT_PROCESS, MIS_CONNECT_CNF) > 1) {
      post_line(MIS_TAT_PROCESS, port, "DTR-OFF-SEEN");
      return;
    }
    if (to != MIS_ATP_PROCESS) return;
    switch (m->v_OperationType) {
      case MIS_CONNECT_IND:
        kit_Post(MIS_ATP_PROCESS, MIS_PROCESS, MIS_CONNECT_RSP, sizeof(t_mis_ConnectRsp), [port](u8* msg) { msg[8] = port; });
        break;
      case MIS_CONNECT_CNF:
        kit_Post(MIS_ATP_PROCESS, MIS_PROCESS, MIS_STATUS_REQ, sizeof(t_mis_StatusReq), [port](u8* msg) {
          msg[8] = port;
          msg[9] = MIS_STATUS_HANDOVER;
          msg[10] = MIS_ATP_PROCESS;
        });
        post_line(MIS_ATP_PROCESS, port, ++g_connects == 1 ? "\r\nREADY\r\n" : "\r\nAGAIN\r\n");
        break;
      case MIS_DATA_IND: {
        const std::string text(reinterpret_cast<const char*>(b) + MIS_DATA_OFFSET, b[10] | (b[11] << 8));
        if (text.find("AT+ESC\r") != std::string::npos) {
          RtkStartTimer(kPauseTimer, Rtk06_3DetermineTaskNumber(MIS_ATP_PROCESS), kPauseTicks, 0, 0);
        } else if (text.find("AT\r") != std::string::npos) {
          post_line(MIS_ATP_PROCESS, port, "\r\nOK\r\n");
        }
        break;
      }
      case MIS_STATUS_IND:
        if (b[10] == MIS_STATUS_ESCAPE) post_line(MIS_ATP_PROCESS, port, "\r\nESCAPED\r\n");
        break;
      default: break;
    }
  };
  g_kit_timer_script = [](t_TimerID id) {
    if (id != kPauseTimer) return;
    const auto cnf = kit_Received(MIS_ATP_PROCESS, MIS_CONNECT_CNF);
    if (!cnf.empty()) post_line(MIS_ATP_PROCESS, cnf.back().byte(8), "\r\nGO\r\n");
  };
}

TEST(AtLinePeer, TerminalProgramExchangesLinesEscapesAndTogglesDtr) {
  StkOptions o;
  o.realtime = true;
  o.attach_pipes = false;
  board_init();
  const char* path = uart_backend_attach_pty(uart_model(0));
  ASSERT_NE(path, nullptr);
  uart_backend_attach_pipe(uart_model(1));
  stk_Boot(o);
  script();
  ASSERT_EQ(kit_Count(MIS_TAT_PROCESS, MIS_CONNECT_CNF), 1u) << "the factory-test port at start";

  std::string program = kPeer;
  std::string dev = path;
  char* argv[] = {const_cast<char*>("/usr/bin/python3"), const_cast<char*>("-c"), program.data(), dev.data(), nullptr};
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, "/usr/bin/python3", nullptr, nullptr, argv, environ), 0);
  int status = -1;
  const bool exited = kit_RunUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; }, 60 * VTIME_NS_PER_S,
                                   10 * VTIME_NS_PER_MS);
  if (!exited) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  ASSERT_TRUE(exited);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "peer status " << status;

  // What the handset saw, in the AT server's and the factory test process's logs.
  EXPECT_EQ(kit_Count(MIS_ATP_PROCESS, MIS_CONNECT_IND), 2u) << "DTR on, twice";
  EXPECT_EQ(kit_Count(MIS_ATP_PROCESS, MIS_DISCONNECT_IND), 1u) << "DTR off once";
  std::string received;
  for (const KitMessage& m : kit_Received(MIS_ATP_PROCESS, MIS_DATA_IND)) received += stk_DataOf(m);
  EXPECT_EQ(received, "AT\rAT+ESC\r+++");
  u32 escapes = 0;
  for (const KitMessage& m : kit_Received(MIS_ATP_PROCESS, MIS_STATUS_IND)) escapes += m.byte(10) == MIS_STATUS_ESCAPE;
  EXPECT_EQ(escapes, 1u);
  EXPECT_EQ(kit_Count(MIS_TAT_PROCESS, MIS_CONNECT_CNF), 2u) << "the factory-test port came back after DTR off";
  EXPECT_TRUE(g_kit_reports.empty());
  uart_backend_detach(uart_model(0));
}

}  // namespace
