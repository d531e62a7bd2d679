// pcap files of GSMTAP datagrams (see gsmtap/gsmtap_pcap.h).
#include "gsmtap/gsmtap_pcap.h"

#include <vector>

#include "gsmtap/gsmtap.h"

namespace {

constexpr u32 kLinkRawIpv4 = 228;
constexpr u32 kIpHeader = 20;
constexpr u32 kUdpHeader = 8;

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

}  // namespace

bool gsmtap_pcap_open(GsmtapPcap* pcap, const char* path) {
  gsmtap_pcap_close(pcap);
  pcap->file = std::fopen(path, "wb");
  if (pcap->file == nullptr) return false;
  u8 h[24];
  le32(h, 0xA1B2C3D4);
  le16(h + 4, 2);
  le16(h + 6, 4);
  le32(h + 8, 0);
  le32(h + 12, 0);
  le32(h + 16, 65535);
  le32(h + 20, kLinkRawIpv4);
  std::fwrite(h, 1, sizeof h, pcap->file);
  std::fflush(pcap->file);
  return true;
}

void gsmtap_pcap_close(GsmtapPcap* pcap) {
  if (pcap->file != nullptr) std::fclose(pcap->file);
  pcap->file = nullptr;
}

bool gsmtap_pcap_is_open(const GsmtapPcap* pcap) { return pcap->file != nullptr; }

void gsmtap_pcap_write(GsmtapPcap* pcap, u64 time_ns, const u8* datagram, u32 len) {
  if (pcap->file == nullptr) return;
  const u32 total = kIpHeader + kUdpHeader + len;
  std::vector<u8> f(16 + total, 0);
  // Record header: seconds, microseconds, captured and original lengths.
  le32(f.data(), static_cast<u32>(time_ns / 1000000000u));
  le32(f.data() + 4, static_cast<u32>(time_ns % 1000000000u / 1000u));
  le32(f.data() + 8, total);
  le32(f.data() + 12, total);
  u8* p = f.data() + 16;
  // IPv4 from 127.0.0.1 to 127.0.0.1, UDP, don't fragment, time to live 64.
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
  for (u32 i = 0; i < kIpHeader; i += 2) sum += static_cast<u32>(p[i] << 8 | p[i + 1]);
  while (sum > 0xFFFF) sum = (sum & 0xFFFF) + (sum >> 16);
  be16(p + 10, static_cast<u16>(~sum));
  u8* u = p + kIpHeader;
  be16(u, GSMTAP_UDP_PORT);
  be16(u + 2, GSMTAP_UDP_PORT);
  be16(u + 4, static_cast<u16>(kUdpHeader + len));
  for (u32 i = 0; i < len; ++i) u[kUdpHeader + i] = datagram[i];
  std::fwrite(f.data(), 1, f.size(), pcap->file);
  std::fflush(pcap->file);
}
