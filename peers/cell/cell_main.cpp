// test_cell: one test cell on a UDP socket, for interactive use beside `phone --realtime`
// on loopback. The cell answers each frame marker the phone's radio port sends; it has
// no clock of its own, so it follows the phone's paced frames.
//
//   test_cell [--listen ADDR:PORT] [--phone ADDR:PORT] [--arfcn N] [--bsic N] [--mcc N]
//             [--mnc N] [--lac N] [--cell-id N] [--gprs] [--register KI]
//
// With --register the cell plays the network of a location updating on its SDCCH (see
// cell_register): the SIM's Ki (32 hex digits) gives the SRES it expects; it allocates
// the TMSI 0BADF00D and names itself "Test Cell" in MM INFORMATION.
//
// Defaults: listens on 127.0.0.1:4730, sends to the phone at 127.0.0.1:4729.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cell/test_cell.h"

namespace {

bool parse_address(const char* text, sockaddr_in* out) {
  const std::string s = text;
  const size_t colon = s.rfind(':');
  if (colon == std::string::npos) return false;
  *out = sockaddr_in{};
  out->sin_family = AF_INET;
  out->sin_port = htons(static_cast<u16>(std::atoi(s.c_str() + colon + 1)));
  return inet_pton(AF_INET, s.substr(0, colon).c_str(), &out->sin_addr) == 1;
}

struct Socket {
  int fd = -1;
  sockaddr_in phone{};
};

void to_phone(void* context, const u8* datagram, u32 len) {
  const Socket* s = static_cast<const Socket*>(context);
  ::sendto(s->fd, datagram, len, 0, reinterpret_cast<const sockaddr*>(&s->phone), sizeof s->phone);
}

// 32 hex digits as 16 octets (empty when malformed).
std::vector<u8> parse_ki(const std::string& text) {
  std::vector<u8> out;
  if (text.size() != 32) return out;
  for (size_t i = 0; i < 32; i += 2) {
    char* end = nullptr;
    const std::string pair = text.substr(i, 2);
    const long v = std::strtol(pair.c_str(), &end, 16);
    if (end != pair.c_str() + 2) return {};
    out.push_back(static_cast<u8>(v));
  }
  return out;
}

int usage() {
  std::fprintf(stderr,
               "usage: test_cell [--listen ADDR:PORT] [--phone ADDR:PORT] [--arfcn N] [--bsic N] [--mcc N] [--mnc N]"
               " [--lac N] [--cell-id N] [--gprs] [--register KI]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  sockaddr_in listen{};
  Socket sock;
  parse_address("127.0.0.1:4730", &listen);
  parse_address("127.0.0.1:4729", &sock.phone);
  CellConfig config;
  std::vector<u8> ki;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
    if (a == "--gprs") {
      config.gprs = true;
      continue;
    }
    if (v == nullptr) return usage();
    ++i;
    const long n = std::strtol(v, nullptr, 0);
    if (a == "--listen") {
      if (!parse_address(v, &listen)) return usage();
    } else if (a == "--phone") {
      if (!parse_address(v, &sock.phone)) return usage();
    } else if (a == "--arfcn") {
      config.arfcn = static_cast<u16>(n);
    } else if (a == "--bsic") {
      config.bsic = static_cast<u8>(n);
    } else if (a == "--mcc") {
      config.mcc = static_cast<u16>(n);
    } else if (a == "--mnc") {
      config.mnc = static_cast<u16>(n);
    } else if (a == "--lac") {
      config.lac = static_cast<u16>(n);
    } else if (a == "--cell-id") {
      config.cell_id = static_cast<u16>(n);
    } else if (a == "--register") {
      ki = parse_ki(v);
      if (ki.empty()) return usage();
    } else {
      return usage();
    }
  }
  sock.fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (sock.fd < 0 || ::bind(sock.fd, reinterpret_cast<const sockaddr*>(&listen), sizeof listen) != 0) {
    std::perror("test_cell: socket");
    return 1;
  }
  cell_net_open({to_phone, &sock});
  Cell* cell = cell_net_add(config);
  if (!ki.empty()) {
    CellRegistration r;
    r.ki = ki;
    for (u8 i = 0; i < 16; ++i) r.rand.push_back(static_cast<u8>(0xA0 + i));
    r.tmsi = 0x0BADF00D;
    // Full network name "Test Cell": GSM 7-bit default alphabet, packed.
    r.mm_information = {0x43, 0x09, 0x81, 0xD4, 0xF2, 0x9C, 0x0E, 0x1A, 0x96, 0xD9, 0x6C};
    cell_register(cell, r);
  }
  std::printf("test_cell: ARFCN %u BSIC %u listening on port %u\n", config.arfcn, config.bsic, ntohs(listen.sin_port));
  std::fflush(stdout);
  u8 buf[256];
  size_t failures = 0;
  for (;;) {
    const ssize_t n = ::recv(sock.fd, buf, sizeof buf, 0);
    if (n < 0) break;
    if (!cell_net_uplink(buf, static_cast<u32>(n))) {
      std::printf("test_cell: dropped a malformed datagram (%u so far)\n", cell_net_dropped());
      std::fflush(stdout);
    }
    for (; failures < cell_failures(cell).size(); ++failures) {
      std::printf("test_cell: %s\n", cell_failures(cell)[failures].c_str());
      std::fflush(stdout);
    }
  }
  ::close(sock.fd);
  return 0;
}
