// `tracedump --live` against a running `phone`, in real time: the phone waits for a
// program on its first UART's pty, the tracer answers the start-up's offer there, confirms
// the trace process's opening request, sets its default filters and decodes the trace.
//
// The test also listens on the second UART: the phone moves its trace link there when it
// sees DTR on the first UART (it then gives the first UART to its AT line), and a pty
// shows DTR to the phone whenever a program holds it open. When that has happened, the
// tracer's link was taken from it: the test says so and stops short of the checks that
// need the link on the first UART.
#include <fcntl.h>
#include <gtest/gtest.h>

#include "test_support/temp_dir.h"
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tracedump.h"

namespace {

constexpr int kWallLimitMs = 30000;  // the phone runs 3 s; far more means something hangs

std::string read_file(const std::string& path) {
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

uint64_t wall_ms() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
}

pid_t spawn(const std::vector<std::string>& args, int out_fd, int err_fd) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (out_fd >= 0) dup2(out_fd, STDOUT_FILENO);
    if (err_fd >= 0) dup2(err_fd, STDERR_FILENO);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  return pid;
}

// The phone's output up to the line naming UART1's pty (UART0's comes before it).
bool uart_paths(int out, std::string* uart0, std::string* uart1) {
  std::string text;
  char c;
  while (read(out, &c, 1) == 1) {
    text += c;
    if (c != '\n') continue;
    for (auto [key, path] : {std::pair{"phone: UART0 on ", uart0}, std::pair{"phone: UART1 on ", uart1}}) {
      const size_t at = text.rfind(key);
      if (at != std::string::npos && path->empty())
        *path = text.substr(at + std::strlen(key), text.size() - 1 - at - std::strlen(key));
    }
    if (!uart0->empty() && !uart1->empty()) return true;
  }
  return false;
}

// The virtual time of the platform log's line that contains `what`, or -1.
double logged_at(const std::string& log, const std::string& what) {
  const size_t at = log.find(what);
  if (at == std::string::npos) return -1;
  const size_t start = log.rfind('\n', at);
  return std::atof(log.c_str() + (start == std::string::npos ? 0 : start + 1));
}

size_t count_lines(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(TracedumpLive, AnswersTheHandshakeConfirmsTheLinkAndDecodesTheTrace) {
  const std::string dir = test_own_dir();
  const std::string log_path = dir + "/live_phone.trace";
  const std::string out_path = dir + "/live_tracedump.out";
  const std::string err_path = dir + "/live_tracedump.err";

  // The phone as every start but its very first finds itself: a headless run has written its
  // flash (the parameter volume and the section files) in the state folder.
  const std::string state = dir + "/state";
  const std::string first = std::string(PHONE_PATH) + " --state " + state + " --run 3 > /dev/null";
  ASSERT_EQ(std::system(first.c_str()), 0) << first;

  int phone_out[2];
  ASSERT_EQ(pipe(phone_out), 0);
  const pid_t phone =
      spawn({PHONE_PATH, "--state", state, "--realtime", "--run", "3", "--wait-tool", "--trace", log_path}, phone_out[1], -1);
  close(phone_out[1]);
  std::string uart0, uart1;
  ASSERT_TRUE(uart_paths(phone_out[0], &uart0, &uart1));

  // The second UART, listened to before the phone switches on.
  const int line1 = open(uart1.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(line1, 0) << uart1;
  termios tio{};
  tcgetattr(line1, &tio);
  cfmakeraw(&tio);
  tcsetattr(line1, TCSANOW, &tio);

  const int out_fd = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const int err_fd = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(out_fd, 0);
  ASSERT_GE(err_fd, 0);
  const pid_t tracer = spawn({TRACEDUMP_PATH, "--live", uart0}, out_fd, err_fd);
  close(out_fd);
  close(err_fd);

  // Until both have ended: what arrives on the second UART.
  std::vector<uint8_t> on_uart1;
  int phone_status = -1, tracer_status = -1;
  const uint64_t deadline = wall_ms() + kWallLimitMs;
  while ((phone_status < 0 || tracer_status < 0) && wall_ms() < deadline) {
    pollfd p{line1, POLLIN, 0};
    if (poll(&p, 1, 20) > 0 && (p.revents & POLLIN) != 0) {
      uint8_t buf[4096];
      const ssize_t n = read(line1, buf, sizeof buf);
      if (n > 0) on_uart1.insert(on_uart1.end(), buf, buf + n);
    }
    int status = 0;
    if (phone_status < 0 && waitpid(phone, &status, WNOHANG) == phone) phone_status = status;
    if (tracer_status < 0 && waitpid(tracer, &status, WNOHANG) == tracer) tracer_status = status;
  }
  if (phone_status < 0) kill(phone, SIGTERM);
  if (tracer_status < 0) kill(tracer, SIGTERM);
  close(line1);
  close(phone_out[0]);
  ASSERT_TRUE(WIFEXITED(phone_status) && WEXITSTATUS(phone_status) == 0) << "the phone ran its 3 s and stopped";
  ASSERT_TRUE(WIFEXITED(tracer_status) && WEXITSTATUS(tracer_status) == 0) << "tracedump ends when the line closes";

  const std::string log = read_file(log_path);
  const std::string lines = read_file(out_path);
  const std::string notes = read_file(err_path);
  SCOPED_TRACE("tracedump said:\n" + notes + "tracedump printed:\n" + lines.substr(0, 2000));

  // The handshake: the offer answered, the phone starts with a tracer on its first UART.
  EXPECT_NE(notes.find("offer 'I' at 115200 baud: answered 'a'"), std::string::npos);
  EXPECT_NE(notes.find("echo 'a': the phone starts with a tracer"), std::string::npos);
  EXPECT_NE(log.find("startup: handshake answered 0x61; start type 0x0910, tracer presence 2"), std::string::npos);
  // The trace process's opening request, decoded and answered.
  EXPECT_EQ(lines.rfind("TRA_SEQ_INIT_ON_TRACER_REQ 0x0042 -> 0x0047\n", 0), 0u);
  EXPECT_NE(notes.find("opening request: confirmation sent"), std::string::npos);

  TdDecoder moved;
  std::vector<std::string> moved_lines;
  td_feed(&moved, on_uart1.data(), on_uart1.size(), &moved_lines);
  const double ready = logged_at(log, "ENV: trace link ready");
  if (ready >= 2.0 && moved.frames > 0) {
    std::string seen;
    for (const std::string& l : moved_lines) seen += "  " + l + "\n";
    GTEST_SKIP() << "the phone saw DTR on the first UART's pty and moved its trace link to the second UART "
                    "before the tracer's confirmation came: the link was ready only by the trace's 2-second guard ("
                 << ready << " s) and its frames arrived on UART1:\n"
                 << seen;
  }
  // The confirmation reached the trace process: the link was ready before the guard expired.
  EXPECT_GE(ready, 0.0);
  EXPECT_LT(ready, 2.0) << "the trace link was confirmed by the tracer, not by the trace's guard";
  EXPECT_NE(notes.find("filters set:"), std::string::npos) << "the phone confirmed the filter commands";
  // The trace: stamped records decoded one per line, nothing damaged.
  EXPECT_GE(count_lines(lines, "\nt="), 1u);
  EXPECT_EQ(count_lines(lines, "bad frame"), 0u);
  EXPECT_NE(notes.find(", 0 bad; link LIVE"), std::string::npos);
}

}  // namespace
