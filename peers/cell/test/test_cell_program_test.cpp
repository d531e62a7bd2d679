// The test_cell program on loopback: it answers a frame marker with that frame's
// datagrams and its own marker, reports a malformed datagram as dropped and counted and an
// unexpected uplink block with its octets.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "cell/test_cell.h"
#include "gsmtap/gsmtap.h"

namespace {

struct Udp {
  int fd = -1;
  u16 port = 0;
};

Udp bound() {
  Udp u;
  u.fd = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(u.fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  getsockname(u.fd, reinterpret_cast<sockaddr*>(&a), &len);
  u.port = ntohs(a.sin_port);
  return u;
}

std::vector<u8> uplink(u8 type, u8 sub_type, u32 fn, const std::vector<u8>& payload) {
  GsmtapHeader h{};
  h.type = type;
  h.sub_type = sub_type;
  h.arfcn = 10;
  h.uplink = true;
  h.frame_number = fn;
  std::vector<u8> d(GSMTAP_HEADER_BYTES + payload.size());
  d.resize(gsmtap_encode(h, payload.data(), static_cast<u32>(payload.size()), d.data(), static_cast<u32>(d.size())));
  return d;
}

// The datagrams that come within two seconds of wall clock, up to `count`.
std::vector<std::vector<u8>> receive(int fd, u32 count) {
  std::vector<std::vector<u8>> got;
  pollfd p{fd, POLLIN, 0};
  while (got.size() < count && poll(&p, 1, 2000) > 0) {
    u8 buf[256];
    const ssize_t n = recv(fd, buf, sizeof buf, 0);
    if (n > 0) got.emplace_back(buf, buf + n);
  }
  return got;
}

// The program, started with its output on a pipe; ended by its pid when the test ends.
struct Program {
  pid_t pid = -1;
  FILE* out = nullptr;
  ~Program();
};

void start(const std::vector<std::string>& args, Program* program) {
  int fds[2];
  if (pipe(fds) != 0) return;
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(fds[1], 1);
    close(fds[0]);
    close(fds[1]);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(fds[1]);
  program->pid = pid;
  program->out = fdopen(fds[0], "r");
}

Program::~Program() {
  if (pid > 0) {
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
  }
  if (out != nullptr) std::fclose(out);
}

TEST(TestCellProgram, AnswersMarkersOnLoopback) {
  Udp phone = bound();
  Udp probe = bound();  // a free port for the cell
  const u16 cell_port = probe.port;
  close(probe.fd);
  Program program;
  start({TEST_CELL_PROGRAM, "--listen", "127.0.0.1:" + std::to_string(cell_port), "--phone",
                           "127.0.0.1:" + std::to_string(phone.port), "--bsic", "13", "--cell-id", "66"}, &program);
  ASSERT_NE(program.out, nullptr);
  FILE* out = program.out;
  char line[256] = {};
  ASSERT_NE(std::fgets(line, sizeof line, out), nullptr);  // started: listening
  EXPECT_NE(std::string(line).find("listening on port " + std::to_string(cell_port)), std::string::npos) << line;
  sockaddr_in cell{};
  cell.sin_family = AF_INET;
  cell.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  cell.sin_port = htons(cell_port);
  auto to_cell = [&](const std::vector<u8>& d) {
    sendto(phone.fd, d.data(), d.size(), 0, reinterpret_cast<sockaddr*>(&cell), sizeof cell);
  };
  // Frame 51 * 2 + 2: a BCCH block (TC 2: SI3), then the cell's marker.
  to_cell(uplink(GSMTAP_TYPE_UM_BURST, GSMTAP_BURST_NONE, 104, {}));
  const auto got = receive(phone.fd, 2);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].size(), GSMTAP_HEADER_BYTES + 23);
  EXPECT_EQ(got[0][12], GSMTAP_CHAN_BCCH);
  EXPECT_EQ(got[0][GSMTAP_HEADER_BYTES + 2], 0x1B);  // SI3
  EXPECT_EQ(got[0][GSMTAP_HEADER_BYTES + 4], 66);    // its cell identity
  EXPECT_EQ(got[1].size(), GSMTAP_HEADER_BYTES);
  EXPECT_EQ(got[1][2], GSMTAP_TYPE_UM_BURST);
  EXPECT_EQ(got[1][12], GSMTAP_BURST_NONE);
  EXPECT_EQ(got[1][4] & 0x40, 0);  // downlink
  EXPECT_EQ(got[1][11], 104);

  std::vector<u8> bad = uplink(GSMTAP_TYPE_UM, GSMTAP_CHAN_SDCCH4, 105, std::vector<u8>(23, 0x2B));
  bad[0] = 1;  // version 1
  to_cell(bad);
  ASSERT_NE(std::fgets(line, sizeof line, out), nullptr);
  EXPECT_EQ(std::string(line), "test_cell: dropped a malformed datagram (1 so far)\n");
  std::vector<u8> sabm = lapdm_sabm({}, false);
  to_cell(uplink(GSMTAP_TYPE_UM, GSMTAP_CHAN_SDCCH4, 106, sabm));
  to_cell(uplink(GSMTAP_TYPE_UM_BURST, GSMTAP_BURST_NONE, 107, {}));
  ASSERT_NE(std::fgets(line, sizeof line, out), nullptr);
  EXPECT_EQ(std::string(line).rfind("test_cell: unexpected uplink block on SDCCH at fn 106: 01 3f 01 2b", 0), 0u) << line;

  close(phone.fd);
}

}  // namespace
