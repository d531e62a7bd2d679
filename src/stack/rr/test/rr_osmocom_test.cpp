// RR's frequency-list decoder and paging block against outside references: random ARFCN
// sets coded by libosmocore's range encoder decode to the same sets, random bit map 0 and
// variable bit map lists decode to the sets tshark's dissector reads from the same octets
// (as SYSTEM INFORMATION TYPE 2 neighbour descriptions in GSMTAP), and the paging group RR
// computes for PH_IDLE_REQ is libosmocore's for a table of CCCH configurations and IMSIs.
#include <gtest/gtest.h>

extern "C" {
#include <osmocom/gsm/gsm0502.h>
#include <osmocom/gsm/gsm48_arfcn_range_encode.h>
}

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "rrm_cells.h"
#include "rrm_freqlist.h"
#include "rrm_l1req.h"
#include "test_support/temp_dir.h"

namespace {

// libosmocore's way of coding a set: the range, the filtered list, the W tree, the octets.
bool osmo_encode(std::vector<int> arfcns, u8 out[16], int* range) {
  std::sort(arfcns.begin(), arfcns.end());
  int f0 = 0;
  *range = osmo_gsm48_range_enc_determine_range(arfcns.data(), int(arfcns.size()), &f0);
  if (*range == OSMO_GSM48_ARFCN_RANGE_INVALID) return false;
  int f0_included = 0;
  const int used = osmo_gsm48_range_enc_filter_arfcns(arfcns.data(), int(arfcns.size()), f0, &f0_included);
  int w[64] = {};
  osmo_gsm48_range_enc_arfcns(osmo_gsm48_range(*range), arfcns.data(), used, w, 0);
  std::fill(out, out + 16, 0);
  switch (*range) {
    case OSMO_GSM48_ARFCN_RANGE_128: return osmo_gsm48_range_enc_128(out, f0, w) == 0;
    case OSMO_GSM48_ARFCN_RANGE_256: return osmo_gsm48_range_enc_256(out, f0, w) == 0;
    case OSMO_GSM48_ARFCN_RANGE_512: return osmo_gsm48_range_enc_512(out, f0, w) == 0;
    default: return osmo_gsm48_range_enc_1024(out, f0, f0_included, w) == 0;
  }
}

TEST(RrOsmocom, RandomSetsCodedByTheRangeEncoderDecodeToTheSameSets) {
  v_rrm_ConfigFreqBand = RRM_CFG_MULTI | RRM_CFG_EGSM | RRM_CFG_DCS;
  std::mt19937 rng(6060);
  std::set<int> ranges;
  const int spreads[] = {100, 250, 500, 1023};
  for (int round = 0; round < 400; ++round) {
    const int spread = spreads[round % 4];
    const int n = 1 + int(rng() % 12);
    const int base = spread == 1023 ? 0 : int(rng() % (1024 - spread));
    std::set<int> set;
    while (int(set.size()) < n) set.insert(base + int(rng() % (spread + 1)));
    if (spread == 1023 && round % 8 == 3) set.insert(0);  // ARFCN 0 rides as F0
    const std::vector<int> arfcns(set.begin(), set.end());
    u8 value[16];
    int range = 0;
    if (!osmo_encode(arfcns, value, &range)) continue;
    ranges.insert(range);
    T_radio_freq_no out[65];
    rrm57_22DecodeFreqList(value, 16, out, 64, 0, RRM_BAND_DCS, 0);
    std::set<int> got;
    for (int i = 0; i < 64 && out[i] != RRM_ARFCN_END; ++i) got.insert(out[i]);
    ASSERT_EQ(got, set) << "round " << round << ", range " << range;
  }
  EXPECT_EQ(ranges.size(), 4u) << "every range format was met";
}

// ---- tshark ---------------------------------------------------------------------------------
void be16(std::vector<u8>& v, u16 x) {
  v.push_back(u8(x >> 8));
  v.push_back(u8(x));
}
void le32(std::vector<u8>& v, u32 x) {
  for (int i = 0; i < 4; ++i) v.push_back(u8(x >> (8 * i)));
}

// One SYSTEM INFORMATION TYPE 2 carrying `description` in GSMTAP over UDP over IPv4.
std::vector<u8> si2_record(const u8 description[16], u32 seconds) {
  std::vector<u8> gsmtap = {2, 4, 1, 0, 0, 10, 0, 0, 0, 0, 0, 0, 1 /* BCCH */, 0, 0, 0};
  const u8 head[] = {0x59, 0x06, 0x1A};
  gsmtap.insert(gsmtap.end(), head, head + 3);
  gsmtap.insert(gsmtap.end(), description, description + 16);
  const u8 tail[] = {0xFF, 0x00, 0x00, 0x00};
  gsmtap.insert(gsmtap.end(), tail, tail + 4);
  std::vector<u8> udp;
  be16(udp, 4729);
  be16(udp, 4729);
  be16(udp, u16(8 + gsmtap.size()));
  be16(udp, 0);
  udp.insert(udp.end(), gsmtap.begin(), gsmtap.end());
  std::vector<u8> ip = {0x45, 0};
  be16(ip, u16(20 + udp.size()));
  const u8 rest[] = {0, 0, 0x40, 0, 64, 17, 0, 0, 127, 0, 0, 1, 127, 0, 0, 1};
  ip.insert(ip.end(), rest, rest + sizeof rest);
  u32 sum = 0;
  for (u32 i = 0; i < 20; i += 2) sum += u32(ip[i] << 8 | ip[i + 1]);
  while (sum > 0xFFFF) sum = (sum & 0xFFFF) + (sum >> 16);
  ip[10] = u8(~sum >> 8);
  ip[11] = u8(~sum);
  ip.insert(ip.end(), udp.begin(), udp.end());
  std::vector<u8> r;
  le32(r, seconds);
  le32(r, 0);
  le32(r, u32(ip.size()));
  le32(r, u32(ip.size()));
  r.insert(r.end(), ip.begin(), ip.end());
  return r;
}

// The "List of ARFCNs" tshark shows for each packet, in packet order.
std::vector<std::set<int>> tshark_lists(const std::string& pcap) {
  std::vector<std::set<int>> lists;
  FILE* p = popen(("tshark -r " + pcap + " -V 2>/dev/null").c_str(), "r");
  if (p == nullptr) return lists;
  std::string out;
  char buf[4096];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  pclose(p);
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    const size_t at = line.find("List of ARFCNs =");
    if (at == std::string::npos) continue;
    std::istringstream numbers(line.substr(at + 16));
    std::set<int> s;
    for (int a; numbers >> a;) s.insert(a);
    lists.push_back(s);
  }
  return lists;
}

TEST(RrOsmocom, BitMapListsAgreeWithTshark) {
  v_rrm_ConfigFreqBand = RRM_CFG_MULTI | RRM_CFG_EGSM | RRM_CFG_DCS;
  std::mt19937 rng(6061);
  std::vector<u8> file;
  le32(file, 0xA1B2C3D4);
  file.insert(file.end(), {2, 0, 4, 0});
  le32(file, 0);
  le32(file, 0);
  le32(file, 65535);
  le32(file, 228);
  std::vector<std::set<int>> ours;
  for (u32 k = 0; k < 60; ++k) {
    u8 d[16] = {};
    if (k % 2 == 0) {
      // Bit map 0: random carriers 1..124.
      for (int a = 1; a <= 124; ++a) {
        if (rng() % 6 == 0) d[15 - (a - 1) / 8] = u8(d[15 - (a - 1) / 8] | 1 << ((a - 1) % 8));
      }
    } else {
      // Variable bit map: a random origin and random carriers after it.
      const u16 orig = u16(rng() % 1024);
      d[0] = u8(0x8E | (orig >> 9));
      d[1] = u8(orig >> 1);
      d[2] = u8((orig & 1) << 7);
      for (u32 bit = 17; bit < 128; ++bit) {
        if (rng() % 5 == 0) d[bit / 8] = u8(d[bit / 8] | 0x80 >> (bit % 8));
      }
    }
    T_radio_freq_no out[65];
    rrm57_22DecodeFreqList(d, 16, out, 64, 0, RRM_BAND_DCS, 0);
    std::set<int> s;
    for (int i = 0; i < 64 && out[i] != RRM_ARFCN_END; ++i) s.insert(out[i]);
    ours.push_back(s);
    const std::vector<u8> r = si2_record(d, k);
    file.insert(file.end(), r.begin(), r.end());
  }
  const std::string pcap = test_own_dir() + "/si2_lists.pcap";
  std::ofstream(pcap, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
  const std::vector<std::set<int>> theirs = tshark_lists(pcap);
  ASSERT_EQ(theirs.size(), ours.size()) << "tshark read every list";
  for (size_t i = 0; i < ours.size(); ++i) EXPECT_EQ(ours[i], theirs[i]) << "list " << i;
}

TEST(RrOsmocom, PagingGroupOfIdleRequestsIsLibosmocores) {
  struct Ccch {
    u8 conf, agBlks, paMfrms;
  };
  const Ccch configs[] = {{0, 0, 0}, {0, 1, 0}, {1, 0, 2}, {1, 2, 7}, {2, 3, 5}, {4, 7, 1}, {6, 2, 3}, {0, 7, 7}};
  const u64 imsis[] = {1010000000123ULL, 262420000000000ULL, 310150123456789ULL, 1ULL, 999999999999999ULL,
                       208150000000999ULL};
  for (const Ccch& c : configs) {
    for (const u64 imsi : imsis) {
      v_rrm_CcchConf = c.conf;
      v_rrm_BsAgBlksRes = c.agBlks;
      v_rrm_BaPaMfrms = c.paMfrms;
      // The IMSI as its element carries it: 15 digits, odd, type 1.
      char digits[16];
      std::snprintf(digits, sizeof digits, "%015llu", static_cast<unsigned long long>(imsi));
      v_rrm_MsIdentity = {};
      v_rrm_MsIdentity.imsi_length = 8;
      v_rrm_MsIdentity.imsi[0] = u8(((digits[0] - '0') << 4) | 0x08 | 1);
      for (int i = 1; i < 15; i += 2) {
        v_rrm_MsIdentity.imsi[(i + 1) / 2] = u8((digits[i] - '0') | ((digits[i + 1] - '0') << 4));
      }
      u8 multi = 0, block = 0, grp = 0;
      rrm52_PagingIndexes(&multi, &block, &grp);
      gsm48_control_channel_descr d{};
      d.ccch_conf = c.conf;
      d.bs_ag_blks_res = c.agBlks;
      d.bs_pa_mfrms = c.paMfrms;
      const unsigned perMultiframe = rrm52_37GetNbOfPageBlocks() / (c.paMfrms + 2u);
      EXPECT_EQ(multi * perMultiframe + block, gsm0502_calc_paging_group(&d, imsi))
          << "CCCH_CONF " << int(c.conf) << " AG " << int(c.agBlks) << " PA " << int(c.paMfrms) << " IMSI " << digits;
      EXPECT_EQ(grp >> 5, c.conf);
    }
  }
}

}  // namespace
