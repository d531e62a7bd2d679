// tracedump: decodes the handset's trace frames into readable lines, from a capture or live
// as the PC tracer of a running phone.
//
//   tracedump FILE          a file of trace bytes (a headless run's trace, a capture)
//   tracedump /dev/pts/N    the trace serial line of a running phone; runs until it closes
//   tracedump -             standard input
//   tracedump --live /dev/pts/N [filter options]
//                           the PC tracer on the phone's first UART: answers the start-up's
//                           offer, confirms the trace link, sets the filters and decodes
//                           until the line closes or Ctrl-C
//
// One line per frame on standard output (see docs/formats/trace-frames.md for what the lines
// show); the live link's progress on standard error.
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include "tracedump.h"
#include "tracelink.h"

namespace {

void usage(FILE* out) {
  std::fprintf(out,
               "usage: tracedump FILE|PTY|-\n"
               "       tracedump --live PTY [--sys LIST] [--appl LIST] [--recv LEVEL] [--send LEVEL]\n"
               "                 [--cut WORDS] [--select OPS | --exclude OPS]\n"
               "\n"
               "  FILE|PTY|-     decode the trace frames of a file, a serial line or standard input\n"
               "  --live PTY     be the PC tracer on the phone's first UART (start the phone with\n"
               "                 --wait-tool, then this): answer its offer, confirm the trace link,\n"
               "                 set the filters and decode until the line closes or Ctrl-C\n"
               "\n"
               "filters of --live (the phone holds at most 30 of each kind):\n"
               "  --sys LIST     processes whose received or sent messages are traced\n"
               "                 (default 1,2,3,9,14,19,20,25-28,54,56,68,83)\n"
               "  --appl LIST    trace indexes whose application output is on (default: as --sys)\n"
               "  --recv LEVEL   what is traced when a message is received: off, header, whole or\n"
               "                 cut (default header)\n"
               "  --send LEVEL   the same when it is sent (default off)\n"
               "  --cut WORDS    length kept by the level cut, and of application output, in 4-byte\n"
               "                 words (1 to 255)\n"
               "  --select OPS   trace only these operations (at most five, hex: 0x1301,0x13b3)\n"
               "  --exclude OPS  trace every operation but these\n"
               "  LIST           numbers and ranges of process names below 206 (9,19,25-28), or none;\n"
               "                 the trace process (66) and the serial link (84) carry the trace:\n"
               "                 tracing them traces the trace's own traffic\n");
}

volatile std::sig_atomic_t g_stop = 0;
void on_signal(int) { g_stop = 1; }

uint64_t now_ms() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
}

void print_lines(const std::vector<std::string>& lines) {
  for (const std::string& l : lines) std::printf("%s\n", l.c_str());
  std::fflush(stdout);
}

// ---- decoding a file, a line or standard input -------------------------------------------------------------
int run_decode(const char* path) {
  const bool from_stdin = std::strcmp(path, "-") == 0;
  const int fd = from_stdin ? 0 : open(path, O_RDONLY | O_NOCTTY);
  if (fd < 0) {
    std::fprintf(stderr, "tracedump: %s: %s\n", path, std::strerror(errno));
    return 1;
  }
  if (isatty(fd)) {
    // A serial line or pty: raw bytes, no line editing or translation.
    termios t;
    if (tcgetattr(fd, &t) == 0) {
      cfmakeraw(&t);
      tcsetattr(fd, TCSANOW, &t);
    }
  }
  TdDecoder d;
  std::vector<std::string> lines;
  uint8_t buf[4096];
  for (;;) {
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // end of file, or the other end of the pty closed (EIO)
    td_feed(&d, buf, static_cast<size_t>(n), &lines);
    print_lines(lines);
    lines.clear();
  }
  td_finish(&d, &lines);
  print_lines(lines);
  if (!from_stdin) close(fd);
  std::fprintf(stderr, "tracedump: %llu frames, %llu bad\n", static_cast<unsigned long long>(d.frames),
               static_cast<unsigned long long>(d.bad));
  return 0;
}

// ---- the live tracer --------------------------------------------------------------------------------------------
bool set_line_speed(int fd, uint32_t speed) {
  termios t;
  if (tcgetattr(fd, &t) != 0) return false;
  const speed_t code = speed == TD_SPEED_SECOND ? B460800 : B115200;
  cfsetispeed(&t, code);
  cfsetospeed(&t, code);
  return tcsetattr(fd, TCSANOW, &t) == 0;
}

bool write_all(int fd, const std::vector<uint8_t>& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
      pollfd p{fd, POLLOUT, 0};
      poll(&p, 1, 100);
    } else {
      return false;
    }
  }
  return true;
}

// Carries out a step of the link: the speed, the bytes, the lines and the notes.
bool apply(int fd, const TdLinkOut& out) {
  if (out.speed != 0) set_line_speed(fd, out.speed);
  print_lines(out.lines);
  for (const std::string& n : out.notes) std::fprintf(stderr, "tracedump: %s\n", n.c_str());
  return out.send.empty() || write_all(fd, out.send);
}

int run_live(const char* path, const TdFilter& filter) {
  const int fd = open(path, O_RDWR | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    std::fprintf(stderr, "tracedump: %s: %s\n", path, std::strerror(errno));
    return 1;
  }
  termios t;
  if (tcgetattr(fd, &t) != 0) {
    std::fprintf(stderr, "tracedump: %s is not a serial line\n", path);
    close(fd);
    return 1;
  }
  cfmakeraw(&t);
  t.c_cflag |= CLOCAL | CREAD;
  tcsetattr(fd, TCSANOW, &t);
  // A trace cable carries no DTR: raised, it would give the phone's UART to its AT line.
  int dtr = TIOCM_DTR;
  if (ioctl(fd, TIOCMBIC, &dtr) != 0) {
    std::fprintf(stderr, "tracedump: %s has no modem lines (a pty): the phone sees DTR while the line is open\n", path);
  }

  struct sigaction sa {};
  sa.sa_handler = on_signal;  // no SA_RESTART: poll returns, the loop ends
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);

  TdLink link;
  TdLinkOut out;
  td_link_start(&link, td_filter_commands(filter), now_ms(), &out);
  bool open_line = apply(fd, out);
  uint8_t buf[4096];
  while (open_line && g_stop == 0) {
    pollfd p{fd, POLLIN, 0};
    const int ready = poll(&p, 1, 10);
    if (ready < 0 && errno == EINTR) continue;
    out = TdLinkOut{};
    if (ready > 0) {
      const ssize_t n = read(fd, buf, sizeof buf);
      if (n > 0) {
        td_link_feed(&link, buf, static_cast<size_t>(n), now_ms(), &out);
      } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
        open_line = false;  // the phone closed the line (EIO on a pty)
      }
    }
    td_link_tick(&link, now_ms(), &out);
    open_line = apply(fd, out) && open_line;
  }
  std::vector<std::string> lines;
  td_finish(&link.decoder, &lines);
  print_lines(lines);
  close(fd);
  std::fprintf(stderr, "tracedump: %s; %llu frames, %llu bad; link %s\n", g_stop != 0 ? "stopped" : "the line closed",
               static_cast<unsigned long long>(link.decoder.frames), static_cast<unsigned long long>(link.decoder.bad),
               td_link_state_name(link.state));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    usage(stdout);
    return 0;
  }
  if (argc == 2 && std::strncmp(argv[1], "--", 2) != 0) return run_decode(argv[1]);
  if (argc < 3 || std::strcmp(argv[1], "--live") != 0) {
    usage(stderr);
    return 2;
  }
  TdFilter filter = td_filter_default();
  for (int i = 3; i < argc; i += 2) {
    const std::string option = argv[i];
    if (option.rfind("--", 0) != 0 || i + 1 >= argc) {
      std::fprintf(stderr, "tracedump: '%s' needs a value\n", argv[i]);
      return 2;
    }
    const std::string error = td_filter_option(&filter, option.substr(2), argv[i + 1]);
    if (!error.empty()) {
      std::fprintf(stderr, "tracedump: %s: %s\n", argv[i], error.c_str());
      return 2;
    }
  }
  const std::string error = td_filter_check(filter);
  if (!error.empty()) {
    std::fprintf(stderr, "tracedump: %s\n", error.c_str());
    return 2;
  }
  return run_live(argv[2], filter);
}
