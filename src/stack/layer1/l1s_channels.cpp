// The tables layer 1 plans its idle frames from: the blocks of timeslot 0 of a BCCH
// carrier over the 51-frame multiframe (TS 45.002 clause 7, tables 3 and 5), the TC of each system
// information (TS 45.002 6.3.1.3), the CCCH blocks by CCCH_CONF, the RACH frames of a
// combined carrier, the spreading of access bursts (TS 44.018 3.3.1.1.2) and the idle
// measurement schedule. Users: the frame routine (l1s_frame.cpp), read from the frame
// interrupt; nothing here changes.
#include "l1s_channels.h"

#include "l1s_internal.h"

const u8 a_l1s_CcchBlockStart[L1_CCCH_BLOCKS] = {6, 12, 16, 22, 26, 32, 36, 42, 46};

// TS 45.002 3.3.2.3 and 6.5.1: one CCCH with or without SDCCH/4 on timeslot 0, or two,
// three or four non-combined CCCHs on timeslots 0, 2, 4 and 6.
const L1CcchLayout a_l1s_CcchLayout[5] = {
    {0, 1, L1_CCCH_BLOCKS}, {1, 1, L1_CCCH_BLOCKS_COMBINED}, {2, 2, L1_CCCH_BLOCKS},
    {4, 3, L1_CCCH_BLOCKS}, {6, 4, L1_CCCH_BLOCKS},
};

const L1CcchLayout* l1s_CcchLayout(u8 ccch_conf) {
  for (const L1CcchLayout& l : a_l1s_CcchLayout) {
    if (l.ccch_conf == ccch_conf) return &l;
  }
  return nullptr;
}

u32 l1s_CcchBlocks(u8 ccch_conf) { return ccch_conf == 1 ? L1_CCCH_BLOCKS_COMBINED : L1_CCCH_BLOCKS; }

u8 l1s_CcchTimeslot(u8 ccch_group) { return static_cast<u8>(2u * (ccch_group & 3u)); }

int l1s_CcchBlockAt(u32 t) {
  for (u32 b = 0; b < L1_CCCH_BLOCKS; ++b) {
    if (a_l1s_CcchBlockStart[b] == t) return static_cast<int>(b);
  }
  return -1;
}

// Uplink timeslot 0 of a combined carrier: RACH in 4, 5, 14..36, 45, 46; the rest is the
// SDCCH/4 and its SACCH.
constexpr u64 rach_combined() {
  u64 m = 1ull << 4 | 1ull << 5 | 1ull << 45 | 1ull << 46;
  for (u32 t = 14; t <= 36; ++t) m |= 1ull << t;
  return m;
}
const u64 v_l1s_RachCombinedFrames = rach_combined();

bool l1s_IsRachFrame(u8 ccch_conf, u32 fn) {
  if (ccch_conf != 1) return true;
  return ((v_l1s_RachCombinedFrames >> (fn % 51)) & 1u) != 0;
}

namespace {
// SI2quater's rest octets open with BA_IND, 3G_BA_IND and MP_CHANGE_MARK, then
// SI2quater_INDEX and SI2quater_COUNT, four bits each (TS 44.018 10.5.2.33b).
void si2quater_instances(const u8* block, u8* index, u8* last) {
  *index = static_cast<u8>((block[3] >> 1) & 0xFu);
  *last = static_cast<u8>((block[3] & 1u) << 3 | block[4] >> 5);
}
}  // namespace

// By kind: SI1, SI2, SI2bis, SI2ter, SI2quater, SI3, SI4, SI7, SI8, SI9, SI13.
const L1SiPlace a_l1s_SiPlace[11] = {
    {"SI1", 1u << 0, 0, 0x19, nullptr},
    {"SI2", 1u << 1, 0, 0x1A, nullptr},
    {"SI2bis", 1u << 5, 0, 0x02, nullptr},
    {"SI2ter", 1u << 4 | 1u << 5, 1u << 5, 0x03, nullptr},
    {"SI2quater", 1u << 5, 1u << 5, 0x07, si2quater_instances},
    {"SI3", 1u << 2 | 1u << 6, 0, 0x1B, nullptr},
    {"SI4", 1u << 3 | 1u << 7, 0, 0x1C, nullptr},
    {"SI7", 0, 1u << 7, 0x1F, nullptr},
    {"SI8", 0, 1u << 3, 0x18, nullptr},
    {"SI9", 1u << 4, 0, 0x04, nullptr},
    {"SI13", 1u << 4, 1u << 0, 0x00, nullptr},
};

int l1s_SiKind(const u8* block) {
  if ((block[1] & 0x0Fu) != 0x06) return -1;  // not radio resource management
  for (u32 k = 0; k < L1_SI_KINDS; ++k) {
    if (a_l1s_SiPlace[k].msg_type == block[2]) return static_cast<int>(k);
  }
  return -1;
}

u8 l1s_SiTcs(const L1SiOrder* order, bool extended) {
  u8 tcs = 0;
  for (u32 k = 0; k < L1_SI_KINDS; ++k) {
    if (order[k].decode == 0 || (order[k].ext != 0) != extended) continue;
    tcs = static_cast<u8>(tcs | (extended ? a_l1s_SiPlace[k].tc_extended : a_l1s_SiPlace[k].tc_normal));
  }
  return tcs;
}

void l1s_SiReceived(L1SiOrder* order, const u8* block) {
  const int k = l1s_SiKind(block);
  if (k < 0 || order[k].decode == 0) return;
  L1SiOrder& o = order[k];
  const L1SiPlace& place = a_l1s_SiPlace[k];
  if (o.decode == 1 || place.instances == nullptr) {
    o.decode = 0;
    return;
  }
  u8 index = 0, last = 0;
  place.instances(block, &index, &last);
  if (o.last != last) o.seen = 0;  // another set of instances: counted again
  o.last = last;
  if (index <= last) o.seen = static_cast<u16>(o.seen | 1u << index);
  if (o.seen == static_cast<u16>((1u << (last + 1u)) - 1u)) o.decode = 0;
}

const u8 a_l1s_TxInteger[16] = {3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14, 16, 20, 25, 32, 50};
const u8 a_l1s_MaxRetrans[4] = {1, 2, 4, 7};

namespace {
struct SpreadRow {
  u8 t[4];          // the Tx-integer values of the row (0 ends a shorter row)
  u8 s_noncombined;
  u8 s_combined;
};
constexpr SpreadRow kSpread[] = {
    {{3, 8, 14, 50}, 55, 41},
    {{4, 9, 16, 0}, 76, 52},
    {{5, 10, 20, 0}, 109, 58},
    {{6, 11, 25, 0}, 163, 86},
    {{7, 12, 32, 0}, 217, 115},
};
}  // namespace

u8 l1s_SpreadS(u8 t, bool combined) {
  for (const SpreadRow& r : kSpread) {
    for (u8 v : r.t) {
      if (v != 0 && v == t) return combined ? r.s_combined : r.s_noncombined;
    }
  }
  return combined ? 41 : 55;  // not a Tx-integer value: the shortest spacing
}

// Every 4th paging block reports the measurements; a near carrier's level is the mean of
// its last 4 samples; the phone wakes 3 frames before its paging block, enough for one
// serving and two neighbour measurements ahead of the block.
const L1Schedule s_l1s_Schedule = {4, 4, 3};

u8 l1s_RxLev(s16 dbm) {
  const s16 v = static_cast<s16>(dbm + 110);
  return static_cast<u8>(v < 0 ? 0 : (v > 63 ? 63 : v));
}

// SDCCH/4 (timeslot 0 of a combined carrier) by sub-channel: the first downlink frame of its
// blocks in the 51-multiframe, and of its SACCH in the 102-frame cycle. SDCCH/8 the same on
// its own timeslot.
namespace {
// FACCH/H by sub-channel: its blocks of four of the sub-channel's frames (TS 45.002 clause 7).
constexpr u8 kFacchHStarts[2][3] = {{0, 8, 17}, {1, 9, 18}};
constexpr u8 kSdcch4Down[4] = {22, 26, 32, 36};
constexpr u8 kSacch4Down[4] = {42, 46, 93, 97};
constexpr u8 kSdcch8Down[8] = {0, 4, 8, 12, 16, 20, 24, 28};
constexpr u8 kSacch8Down[8] = {32, 36, 40, 44, 83, 87, 91, 95};
// FACCH/F: the blocks of a 26-multiframe (frame 12 is the SACCH's, 25 idle).
constexpr u8 kFacchStarts[6] = {0, 4, 8, 13, 17, 21};
constexpr u32 kUplinkLag = 15;
}  // namespace

int l1s_SacchTBurst(const L1Channel& c, u32 fn) {
  if (c.kind != L1K_TCHF && c.kind != L1K_TCHH) return -1;
  const u32 frame = c.kind == L1K_TCHH && (c.sub & 1u) != 0 ? 25 : 12;
  if (fn % 26 != frame) return -1;
  const u32 mf = (fn % 104) / 26;
  return static_cast<int>((mf + 4u - (c.tn & 7u) / 2u) % 4u);
}

bool l1s_TrafficFrame(const L1Channel& c, u32 fn) {
  const u32 t = fn % 26;
  if (c.kind == L1K_TCHF) return t != 12 && t != 25;
  if (c.kind != L1K_TCHH) return true;
  if (t == 12 || t == 25) return false;
  return (t < 12 ? t : t - 13) % 2 == (c.sub & 1u);
}

bool l1s_DediBlockAt(const L1Channel& c, u32 fn, bool uplink, u8* chan) {
  if (c.kind == L1K_TCHH) {
    for (const u8 s : kFacchHStarts[c.sub & 1u]) {
      if (fn % 26 == s) {
        *chan = L1_DATA_FACCH_H;
        return true;
      }
    }
    return false;
  }
  if (c.kind == L1K_TCHF) {
    for (const u8 s : kFacchStarts) {
      if (fn % 26 == s) {
        *chan = L1_DATA_FACCH_F;
        return true;
      }
    }
    return false;
  }
  const bool four = c.kind == L1K_SDCCH4;
  const u32 sub = c.sub & (four ? 3u : 7u);
  const u32 lag = uplink ? kUplinkLag : 0;
  const u32 d = four ? kSdcch4Down[sub] : kSdcch8Down[sub];
  const u32 a = four ? kSacch4Down[sub] : kSacch8Down[sub];
  if (fn % 51 == (d + lag) % 51) {
    *chan = L1_DATA_SDCCH;
    return true;
  }
  if (fn % 102 == (a + lag) % 102) {
    *chan = L1_DATA_SACCH;
    return true;
  }
  return false;
}

// TS 45.002 6.2.3: the pseudo-random table of the hopping sequence generator.
const u8 a_l1s_RnTable[114] = {
    48,  98,  63,  1,   36,  95,  78,  102, 94,  73,  0,   64,  25,  81,  76,  59,  124, 23,  104,
    100, 101, 47,  118, 85,  18,  56,  96,  86,  54,  2,   80,  34,  127, 13,  6,   89,  57,  103,
    12,  74,  55,  111, 75,  38,  109, 71,  112, 29,  11,  88,  87,  19,  3,   68,  110, 26,  33,
    31,  8,   45,  82,  58,  40,  107, 32,  5,   106, 92,  62,  67,  77,  108, 122, 37,  60,  66,
    121, 42,  51,  126, 117, 114, 4,   90,  43,  52,  53,  113, 120, 72,  16,  49,  7,   79,  119,
    61,  22,  84,  9,   97,  91,  15,  21,  24,  46,  39,  93,  105, 65,  70,  125, 99,  17,  123,
};

u32 l1s_HopIndex(u32 fn, u8 maio, u8 hsn, u32 n) {
  if (n == 0) return 0;
  if (hsn == 0) return (fn + maio) % n;
  const u32 t1r = (fn / (26u * 51u)) % 64u;
  const u32 t2 = fn % 26u;
  const u32 t3 = fn % 51u;
  u32 nbin = 1;  // NBIN = INTEGER(log2(N)) + 1
  while ((1u << nbin) <= n) ++nbin;
  const u32 mask = (1u << nbin) - 1u;
  const u32 m = t2 + a_l1s_RnTable[((hsn & 0x3Fu) ^ t1r) + t3];
  const u32 mp = m & mask;
  const u32 tp = t3 & mask;
  const u32 s = mp < n ? mp : (mp + tp) % n;
  return (s + maio) % n;
}

u16 l1s_Carrier(const L1Channel& c, u32 fn) {
  if (c.nb_freq <= 1) return c.arfcn;
  return c.ma[l1s_HopIndex(fn, c.maio, c.hsn, c.nb_freq)];
}
