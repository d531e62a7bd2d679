// The card's command record as a pcap file of GSMTAP SIM frames (test equipment): one
// frame per answered command, carried in UDP to port 4729 in IPv4 (pcap link type 228),
// stamped with virtual time. The layout is in docs/formats/sim-apdu-pcap.md.
#include <cstdio>

#include "sim_card_internal.h"

namespace {

FILE* g_pcap = nullptr;

void le32(u8* p, u32 v) {
  for (u32 i = 0; i < 4; ++i) p[i] = static_cast<u8>(v >> (8 * i));
}
void le16(u8* p, u16 v) {
  p[0] = static_cast<u8>(v);
  p[1] = static_cast<u8>(v >> 8);
}
void be16(u8* p, u16 v) {
  p[0] = static_cast<u8>(v >> 8);
  p[1] = static_cast<u8>(v);
}

constexpr u32 kLinkIpv4 = 228;
constexpr u16 kGsmtapPort = 4729;
constexpr u8 kGsmtapVersion = 2;
constexpr u8 kGsmtapTypeSim = 4;

}  // namespace

bool simcard_pcap_open(const char* path) {
  g_pcap = std::fopen(path, "wb");
  if (g_pcap == nullptr) return false;
  u8 h[24];
  le32(h, 0xA1B2C3D4);
  le16(h + 4, 2);
  le16(h + 6, 4);
  le32(h + 8, 0);
  le32(h + 12, 0);
  le32(h + 16, 65535);
  le32(h + 20, kLinkIpv4);
  std::fwrite(h, 1, sizeof h, g_pcap);
  std::fflush(g_pcap);
  return true;
}

void simcard_pcap_close() {
  if (g_pcap != nullptr) std::fclose(g_pcap);
  g_pcap = nullptr;
}

void simcard_pcap_write(const SimCardApdu& a, u64 time_ns) {
  if (g_pcap == nullptr) return;
  std::vector<u8> apdu(a.header, a.header + 5);
  apdu.insert(apdu.end(), a.data_in.begin(), a.data_in.end());
  apdu.insert(apdu.end(), a.data_out.begin(), a.data_out.end());
  apdu.push_back(a.sw1);
  apdu.push_back(a.sw2);
  const u32 gsmtap = 16, udp = 8, ip = 20;
  const u32 total = ip + udp + gsmtap + static_cast<u32>(apdu.size());
  std::vector<u8> f(16 + total, 0);
  // Record header: seconds, microseconds, captured and original lengths.
  le32(f.data(), static_cast<u32>(time_ns / 1000000000u));
  le32(f.data() + 4, static_cast<u32>(time_ns % 1000000000u / 1000u));
  le32(f.data() + 8, total);
  le32(f.data() + 12, total);
  u8* p = f.data() + 16;
  // IPv4 from 127.0.0.1 to 127.0.0.1, UDP.
  p[0] = 0x45;
  be16(p + 2, static_cast<u16>(total));
  p[6] = 0x40;
  p[8] = 64;
  p[9] = 17;
  p[12] = 127;
  p[15] = 1;
  p[16] = 127;
  p[19] = 1;
  u32 sum = 0;
  for (u32 i = 0; i < ip; i += 2) sum += static_cast<u32>(p[i] << 8 | p[i + 1]);
  while (sum > 0xFFFF) sum = (sum & 0xFFFF) + (sum >> 16);
  be16(p + 10, static_cast<u16>(~sum));
  u8* u = p + ip;
  be16(u, kGsmtapPort);
  be16(u + 2, kGsmtapPort);
  be16(u + 4, static_cast<u16>(udp + gsmtap + apdu.size()));
  u8* g = u + udp;
  g[0] = kGsmtapVersion;
  g[1] = gsmtap / 4;
  g[2] = kGsmtapTypeSim;
  std::copy(apdu.begin(), apdu.end(), g + gsmtap);
  std::fwrite(f.data(), 1, f.size(), g_pcap);
  std::fflush(g_pcap);
}
