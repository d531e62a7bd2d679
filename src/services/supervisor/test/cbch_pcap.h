// Cell-broadcast pages for tshark: each 88-octet page in four CBCH blocks, each block in
// GSMTAP over UDP to port 4729 in IPv4 (pcap link type 228), one second apart; and the
// small helpers that run tshark and split its fields.
#pragma once

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "base/types.h"

namespace cbch {

inline void be16(std::vector<u8>& v, u16 x) {
  v.push_back(static_cast<u8>(x >> 8));
  v.push_back(static_cast<u8>(x));
}
inline void le32(std::vector<u8>& v, u32 x) {
  for (int i = 0; i < 4; ++i) v.push_back(static_cast<u8>(x >> (8 * i)));
}

// One CBCH block as a pcap record.
inline std::vector<u8> record(const std::vector<u8>& block, u32 seconds) {
  std::vector<u8> gsmtap = {2, 4, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x0F /* CBCH on SDCCH/4 */, 0, 0, 0};
  gsmtap.insert(gsmtap.end(), block.begin(), block.end());
  std::vector<u8> udp;
  be16(udp, 4729);
  be16(udp, 4729);
  be16(udp, static_cast<u16>(8 + gsmtap.size()));
  be16(udp, 0);
  udp.insert(udp.end(), gsmtap.begin(), gsmtap.end());
  std::vector<u8> ip = {0x45, 0};
  be16(ip, static_cast<u16>(20 + udp.size()));
  const u8 rest[] = {0, 0, 0x40, 0, 64, 17, 0, 0, 127, 0, 0, 1, 127, 0, 0, 1};
  ip.insert(ip.end(), rest, rest + sizeof rest);
  u32 sum = 0;
  for (u32 i = 0; i < 20; i += 2) sum += static_cast<u32>(ip[i] << 8 | ip[i + 1]);
  while (sum > 0xFFFF) sum = (sum & 0xFFFF) + (sum >> 16);
  ip[10] = static_cast<u8>(~sum >> 8);
  ip[11] = static_cast<u8>(~sum);
  ip.insert(ip.end(), udp.begin(), udp.end());
  std::vector<u8> r;
  le32(r, seconds);
  le32(r, 0);
  le32(r, static_cast<u32>(ip.size()));
  le32(r, static_cast<u32>(ip.size()));
  r.insert(r.end(), ip.begin(), ip.end());
  return r;
}

// Writes the pages to `path` as a pcap file; false when it cannot be written.
inline bool write_pages(const std::vector<std::vector<u8>>& pages, const std::string& path) {
  std::vector<u8> file;
  le32(file, 0xA1B2C3D4);
  file.insert(file.end(), {2, 0, 4, 0});
  le32(file, 0);
  le32(file, 0);
  le32(file, 65535);
  le32(file, 228);
  u32 t = 0;
  for (const std::vector<u8>& page : pages) {
    for (u8 b = 0; b < 4; ++b) {
      std::vector<u8> block = {static_cast<u8>(0x20 | b | (b == 3 ? 0x10 : 0))};
      block.insert(block.end(), page.begin() + 22 * b, page.begin() + 22 * (b + 1));
      const std::vector<u8> r = record(block, t++);
      file.insert(file.end(), r.begin(), r.end());
    }
  }
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  std::fwrite(file.data(), 1, file.size(), f);
  std::fclose(f);
  return true;
}

inline std::string run(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (p == nullptr) return out;
  char buf[4096];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  pclose(p);
  return out;
}

// The fields between separators; a separator at the end gives a last empty field.
inline std::vector<std::string> split(const std::string& s, char sep) {
  std::vector<std::string> out;
  std::string field;
  std::istringstream in(s);
  while (std::getline(in, field, sep)) out.push_back(field);
  if (!s.empty() && s.back() == sep) out.push_back("");
  return out;
}

}  // namespace cbch
