// tracedump: decodes the handset's trace frames into readable lines.
//
//   tracedump FILE      a file of trace bytes (a headless run's trace, a capture)
//   tracedump /dev/pts/N  the trace serial line of a running phone; runs until it closes
//   tracedump -         standard input
//
// One line per frame; see docs/formats/trace-frames.md for what the lines show.
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "tracedump.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: tracedump FILE|PTY|-\n");
    return 2;
  }
  const bool from_stdin = std::strcmp(argv[1], "-") == 0;
  const int fd = from_stdin ? 0 : open(argv[1], O_RDONLY | O_NOCTTY);
  if (fd < 0) {
    std::fprintf(stderr, "tracedump: %s: %s\n", argv[1], std::strerror(errno));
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
    for (const std::string& l : lines) std::printf("%s\n", l.c_str());
    std::fflush(stdout);
    lines.clear();
  }
  td_finish(&d, &lines);
  for (const std::string& l : lines) std::printf("%s\n", l.c_str());
  if (!from_stdin) close(fd);
  std::fprintf(stderr, "tracedump: %llu frames, %llu bad\n", static_cast<unsigned long long>(d.frames),
               static_cast<unsigned long long>(d.bad));
  return 0;
}
