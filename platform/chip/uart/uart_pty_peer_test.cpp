// The pty backend with a real terminal program on the other end: python3's serial module
// opens the pty, exchanges lines with the UART, hangs up (speed 0, the terminal's way to
// drop DTR) and comes back. The machine runs in real time so that it watches the pty;
// each wait is a loop of short runs that ends as soon as its condition holds (the bound
// is only a safety net).
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "board/board.h"
#include "platform/bus.h"
#include "platform/cpu.h"
#include "platform/machine.h"
#include "chip/uart.h"
#include "chip/uart_backend.h"
#include "platform/vtime.h"

extern char** environ;

namespace {

const char* const kPeer = R"PY(
import sys, serial
s = serial.Serial(sys.argv[1], 115200, timeout=20)
s.write(b"AT\r")
if s.read_until(b"OK\r\n") != b"OK\r\n": sys.exit(2)
s.baudrate = 0           # hang up: DTR off
if s.read_until(b"BYE") != b"BYE": sys.exit(3)
s.baudrate = 115200      # DTR on again
if s.read_until(b"HI") != b"HI": sys.exit(4)
s.close()
)PY";

void idle_forever() {
  for (;;) cpu_idle();
}

constexpr u32 kBase = UART0_BASE;

// Runs the machine in 5 ms slices until cond() holds; false after about 20 s.
bool run_until(const std::function<bool()>& cond) {
  for (int i = 0; i < 4000; ++i) {
    if (cond()) return true;
    machine_run_for(5 * VTIME_NS_PER_MS);
  }
  return cond();
}

void send(const std::string& s) {
  for (char c : s) hw_write8(kBase + UART_REG_THR, static_cast<u8>(c));
}

TEST(UartPtyPeer, TerminalProgramExchangesLinesAndHangsUp) {
  board_init();
  MachineConfig rt{true};
  machine_power_on(&rt, idle_forever);
  UartModel* u = uart_model(0);
  // 115200 baud from the 13 MHz source, FIFOs on.
  hw_write8(kBase + UART_REG_LCR, UART_LCR_DLAB);
  hw_write8(kBase + UART_REG_THR, 4);
  hw_write8(kBase + UART_REG_LCR, 0x03);
  hw_write16(kBase + UART_REG_FDIV_M, 24375);
  hw_write16(kBase + UART_REG_FDIV_N, 13824);
  hw_write8(kBase + UART_REG_FDIV_CTRL, UART_FDIV_ON | 1);
  hw_write8(kBase + UART_REG_FCR, UART_FCR_ENABLE);

  const char* path = uart_backend_attach_pty(u);
  ASSERT_NE(path, nullptr);
  EXPECT_EQ(hw_read8(kBase + UART_REG_MSR) & UART_MSR_DSR, 0) << "nobody holds the terminal yet";

  std::string script = kPeer;
  std::string dev = path;
  char* argv[] = {const_cast<char*>("/usr/bin/python3"), const_cast<char*>("-c"), script.data(), dev.data(), nullptr};
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, "/usr/bin/python3", nullptr, nullptr, argv, environ), 0);

  std::string got;
  auto take = [&] {
    while ((hw_read8(kBase + UART_REG_LSR) & UART_LSR_DATA_READY) != 0) got += static_cast<char>(hw_read8(kBase));
    return got.size() >= 3;
  };
  EXPECT_TRUE(run_until(take));
  EXPECT_EQ(got, "AT\r");
  EXPECT_NE(hw_read8(kBase + UART_REG_MSR) & UART_MSR_DSR, 0) << "the program holds the terminal: DTR on";
  send("OK\r\n");

  EXPECT_TRUE(run_until([] { return (uart_backend_remote_lines(uart_model(0)) & UART_LINE_DTR) == 0; }))
      << "speed 0 drops DTR";
  EXPECT_EQ(hw_read8(kBase + UART_REG_MSR) & (UART_MSR_DSR | UART_MSR_DCD), 0);
  send("BYE");

  EXPECT_TRUE(run_until([] { return (uart_backend_remote_lines(uart_model(0)) & UART_LINE_DTR) != 0; }));
  send("HI");

  int status = -1;
  const bool exited = run_until([&] { return waitpid(pid, &status, WNOHANG) == pid; });
  if (!exited) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  EXPECT_TRUE(exited);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "peer status " << status;
  EXPECT_TRUE(run_until([] { return uart_backend_remote_lines(uart_model(0)) == 0; })) << "closing drops DTR";
  uart_backend_detach(u);
}

}  // namespace
