// The channel mapping of timeslot 0 on a BCCH carrier (the 51-frame multiframe), the
// random-access spreading and the idle measurement schedule: constant tables that the frame
// routine plans from (l1s_channels.cpp holds them, with the reasons).
#pragma once

#include "base/types.h"

// Timeslot 0 of a BCCH carrier over the 51-multiframe (downlink): FCCH at 0, 10, 20, 30,
// 40; SCH one frame later; BCCH normal in 2..5; CCCH blocks in fours between them (on a
// combined carrier only the first three, the SDCCH/4 and its SACCH taking 22..50); 50 idle.
// BCCH extended takes the first CCCH block (6..9) in the multiframes of the TCs it carries.
constexpr u32 L1_BCCH_NORM_START = 2;
constexpr u32 L1_BCCH_EXT_START = 6;

// CCCH blocks of a 51-multiframe: their first frames, non-combined (9 blocks) and combined
// with SDCCH/4 (CCCH_CONF 1: the first 3).
constexpr u32 L1_CCCH_BLOCKS = 9;
constexpr u32 L1_CCCH_BLOCKS_COMBINED = 3;
extern const u8 a_l1s_CcchBlockStart[L1_CCCH_BLOCKS];

// The CCCH layouts by CCCH_CONF (the top three bits of CchCnfGrp): how many basic physical
// channels carry a CCCH (BS_CC_CHANS, on timeslots 0, 2, 4, 6: CCCH_GROUP n on timeslot
// 2n) and how many CCCH blocks each has in a multiframe.
struct L1CcchLayout {
  u8 ccch_conf;
  u8 bs_cc_chans;
  u8 blocks;
};
extern const L1CcchLayout a_l1s_CcchLayout[5];
// The layout of a CCCH_CONF, null for a reserved code.
const L1CcchLayout* l1s_CcchLayout(u8 ccch_conf);
// The CCCH blocks of a configuration (a reserved code: those of a non-combined CCCH).
u32 l1s_CcchBlocks(u8 ccch_conf);
// The timeslot of a CCCH group.
u8 l1s_CcchTimeslot(u8 ccch_group);
// The CCCH block starting at FN mod 51 = t, or -1.
int l1s_CcchBlockAt(u32 t);

// The uplink frames of timeslot 0 that carry the RACH, when combined with SDCCH/4 (bit t:
// FN mod 51 = t); on a non-combined CCCH timeslot every frame does.
extern const u64 v_l1s_RachCombinedFrames;
bool l1s_IsRachFrame(u8 ccch_conf, u32 fn);

// System information by kind (the index of Sysinfo_ToDecode): where it comes on the BCCH
// (bit n: TC n; normal and extended), its message type (TS 44.018 10.4) and, for a kind
// sent in several instances, the reader of a block's instance index and highest index.
struct L1SiPlace {
  const char* name;
  u8 tc_normal;    // TCs on BCCH normal
  u8 tc_extended;  // TCs on BCCH extended
  u8 msg_type;
  void (*instances)(const u8* block, u8* index, u8* last);  // null: one instance
};
extern const L1SiPlace a_l1s_SiPlace[11];
// The kind of a received BCCH block (23 octets, pseudo-length first), -1 when it is no
// system information of the table.
int l1s_SiKind(const u8* block);

// The system information ordered, per kind, and what came of it.
struct L1SiOrder {
  u8 decode;  // 0 not wanted, 1 one block of it, 2 each instance once
  u8 ext;     // 1: on BCCH extended
  u8 last;    // its highest instance index, once a block told it (0xFF not yet)
  u16 seen;   // the instances read (bit n: index n)
};
// The TCs where some kind still wanted comes (BCCH normal, or extended).
u8 l1s_SiTcs(const L1SiOrder* order, bool extended);
// A received block of the serving cell's BCCH: the order of its kind is met (read once) or
// records the instance (each instance once, met when all were read).
void l1s_SiReceived(L1SiOrder* order, const u8* block);

// Random access (TS 44.018 3.3.1.1.2): slots between two bursts are drawn from S .. S + T - 1,
// T the Tx-integer's value and S by T and the CCCH's configuration.
extern const u8 a_l1s_TxInteger[16];
u8 l1s_SpreadS(u8 tx_integer_value, bool combined);
// Retransmissions by the max-retrans field.
extern const u8 a_l1s_MaxRetrans[4];

// The idle measurement schedule: how often each activity comes, in paging periods.
struct L1Schedule {
  u8 report_every;      // PH_IDLE_MEASURE_IND every n paging blocks
  u8 near_samples;      // levels averaged per near carrier
  u8 frames_before_page;  // frames awake before a paging block: measurements
};
extern const L1Schedule s_l1s_Schedule;

// RXLEV (0 .. 63) of a level in dBm.
u8 l1s_RxLev(s16 dbm);

// Dedicated channels' blocks (TS 45.002 clause 7): whether a block of the channel starts in
// frame fn, and which (an L1_DATA_* channel type). Downlink and uplink apart: on SDCCH the
// uplink lies 15 frames behind the downlink.
struct L1Channel;
bool l1s_DediBlockAt(const L1Channel& c, u32 fn, bool uplink, u8* chan);
// A traffic channel's SACCH (TS 45.002 clause 7): one burst in frame 12 (TCH/H
// sub-channel 1: 25) of each 26-multiframe, a block over four of them from FN mod 104 =
// that frame + 26 (TN div 2), the same frames both ways. The burst of the block (0..3) in
// frame fn, -1 when fn has none (or the channel is no traffic channel).
int l1s_SacchTBurst(const L1Channel& c, u32 fn);
// Whether frame fn carries a burst of the channel's main blocks: every frame for an SDCCH
// (its block tables place them), all but the SACCH's and the idle frame (12, 25) for a
// TCH/F, the sub-channel's six frames of each half 26-multiframe for a TCH/H (sub-channel
// 0: 0, 2, .. 10, 13, 15, .. 23; 1: one frame later).
bool l1s_TrafficFrame(const L1Channel& c, u32 fn);

// Frequency hopping (TS 45.002 6.2.3): the index into a mobile allocation of n carriers of
// frame fn, for MAIO and HSN (HSN 0: cyclic hopping), and the carrier a channel uses in
// frame fn (its one carrier when it does not hop).
extern const u8 a_l1s_RnTable[114];
u32 l1s_HopIndex(u32 fn, u8 maio, u8 hsn, u32 n);
u16 l1s_Carrier(const L1Channel& c, u32 fn);
