// The starting-mode handshake as a PC tool meets it: `phone` runs in real time with its
// first UART on a pty, and this test is the tool on the other end. It waits for the
// phone's 'I', answers with a mode byte (or stays silent) and reads the echo; the phone's
// log then says which start it chose.
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "test_support/temp_dir.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

struct PhoneRun {
  pid_t pid = -1;
  int out = -1;  // the phone's standard output
};

PhoneRun start_phone(const std::string& trace) {
  int fds[2];
  EXPECT_EQ(pipe(fds), 0);
  PhoneRun run;
  run.pid = fork();
  if (run.pid == 0) {
    dup2(fds[1], STDOUT_FILENO);
    close(fds[0]);
    close(fds[1]);
    execl(PHONE_PATH, PHONE_PATH, "--state", "none", "--realtime", "--run", "1", "--wait-tool", "--trace", trace.c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  run.out = fds[0];
  return run;
}

// Reads the phone's output until the line naming UART0's pty; "" when it never comes.
std::string uart0_path(int out) {
  std::string text;
  char c;
  while (read(out, &c, 1) == 1) {
    text += c;
    const std::string key = "phone: UART0 on ";
    const auto at = text.find(key);
    const auto end = text.find('\n', at == std::string::npos ? 0 : at);
    if (at != std::string::npos && end != std::string::npos) return text.substr(at + key.size(), end - at - key.size());
  }
  return "";
}

// One byte from the line; -1 when none comes within the safety limit.
int read_byte(int fd, int limit_ms) {
  pollfd p{fd, POLLIN, 0};
  if (poll(&p, 1, limit_ms) <= 0) return -1;
  unsigned char b;
  return read(fd, &b, 1) == 1 ? b : -1;
}

std::string read_file(const std::string& path) {
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

struct Case {
  int answer;  // -1: the tool stays silent
  const char* logged;
};

TEST(HandshakeOnPty, TheToolsAnswerChoosesTheStart) {
  const Case cases[] = {
      {-1, "startup: no answer to the handshake; start type 0x0910"},
      {'a', "startup: handshake answered 0x61; start type 0x0910, tracer presence 2"},
      // A shipped image is closed to the factory modes: the factory byte starts normally.
      {'O', "startup: handshake answered 0x4F; start type 0x0910, tracer presence 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    const std::string trace = test_own_dir() + "/handshake.trace";
    PhoneRun run = start_phone(trace);
    const std::string path = uart0_path(run.out);
    ASSERT_FALSE(path.empty());
    const int tty = open(path.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(tty, 0) << path;
    termios tio{};
    tcgetattr(tty, &tio);
    cfmakeraw(&tio);
    cfsetispeed(&tio, B115200);
    cfsetospeed(&tio, B115200);
    tcsetattr(tty, TCSANOW, &tio);

    EXPECT_EQ(read_byte(tty, 10000), 'I') << "the phone offers the handshake";
    if (c.answer < 0) {
      // A silent tool sees every offer: four at 115,200 and four at 460,800 baud (a pty
      // carries them whatever the speed), and nothing after them.
      int offers = 1;
      for (int got = read_byte(tty, 500); got >= 0; got = read_byte(tty, 500)) offers += got == 'I' ? 1 : 0;
      EXPECT_EQ(offers, 8);
    }
    if (c.answer >= 0) {
      const unsigned char b = static_cast<unsigned char>(c.answer);
      ASSERT_EQ(write(tty, &b, 1), 1);
      // Offers already on the line may come first; then the echo.
      int got = read_byte(tty, 10000);
      while (got == 'I') got = read_byte(tty, 10000);
      EXPECT_EQ(got, c.answer) << "the phone echoes the mode byte";
    }
    int status = 0;
    ASSERT_EQ(waitpid(run.pid, &status, 0), run.pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    close(tty);
    close(run.out);
    const std::string log = read_file(trace);
    EXPECT_NE(log.find(c.logged), std::string::npos) << log.substr(0, 400);
  }
}

}  // namespace
