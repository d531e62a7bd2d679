// crashtool: what a crashed handset leaves for its developers.
//
//   crashtool records NOR_IMAGE [N]       the watchdog crash records in the NOR flash image
//                                         (a state folder's nor.img), with N history lines
//   crashtool ramdump TTY OUT [0xAB..0xAE] the serial RAM dump from a phone on its halt
//                                         screen (a factory image's first UART, e.g. the pty
//                                         that `phone` names), written to OUT
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "crashtool.h"

namespace {

int records(const char* path, u32 lines) {
  CrashBlock block;
  std::string error;
  if (!crash_read_nor_image(path, &block, &error)) {
    std::fprintf(stderr, "crashtool: %s\n", error.c_str());
    return 1;
  }
  std::fputs(crash_format(block, lines).c_str(), stdout);
  return 0;
}

bool send_all(int fd, const std::vector<u8>& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

int ramdump(const char* tty, const char* out_path, u8 speed) {
  const int fd = ::open(tty, O_RDWR | O_NOCTTY);
  if (fd < 0) {
    std::perror(tty);
    return 1;
  }
  termios t{};
  if (::tcgetattr(fd, &t) == 0) {
    ::cfmakeraw(&t);
    ::tcsetattr(fd, TCSANOW, &t);
  }
  RamDumpClient client;
  send_all(fd, ramdump_start(&client, speed));
  u8 buf[65536];
  int quiet_ms = 0;
  while (client.state != RamDumpClient::DONE && client.state != RamDumpClient::FAILED) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 100) <= 0) {
      quiet_ms += 100;
      if (quiet_ms >= 30000) {
        std::fprintf(stderr, "crashtool: the phone stopped sending\n");
        ::close(fd);
        return 1;
      }
      continue;
    }
    quiet_ms = 0;
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n <= 0) break;
    send_all(fd, ramdump_feed(&client, buf, static_cast<size_t>(n)));
  }
  ::close(fd);
  if (client.state != RamDumpClient::DONE) {
    std::fprintf(stderr, "crashtool: %s\n", client.error.empty() ? "the dump ended early" : client.error.c_str());
    return 1;
  }
  std::ofstream f(out_path, std::ios::binary);
  f.write(reinterpret_cast<const char*>(client.ram.data()), static_cast<std::streamsize>(client.ram.size()));
  std::printf("code=0x%08X start=0x%08X length=%u\n", client.code, client.start_address, client.length);
  return f ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string what = argc > 1 ? argv[1] : "";
  if (what == "records" && argc >= 3) {
    return records(argv[2], argc > 3 ? static_cast<u32>(std::strtoul(argv[3], nullptr, 0)) : 0);
  }
  if (what == "ramdump" && argc >= 4) {
    const u8 speed = argc > 4 ? static_cast<u8>(std::strtoul(argv[4], nullptr, 0)) : 0xAB;
    if (speed < 0xAB || speed > 0xAE) {
      std::fprintf(stderr, "crashtool: the speed command is 0xAB to 0xAE\n");
      return 2;
    }
    return ramdump(argv[2], argv[3], speed);
  }
  std::fprintf(stderr, "usage: crashtool records NOR_IMAGE [N] | crashtool ramdump TTY OUT [0xAB..0xAE]\n");
  return 2;
}
