// The test cell: test equipment, not part of the handset. One or more scriptable GSM cells
// that speak GSMTAP version 2 (docs/formats/radio-gsmtap.md) with the DSP model's radio
// port, in-process (tests: the same datagram bytes, no socket) or over UDP on loopback
// (the test_cell program beside `phone --realtime`).
//
// What a cell sends, frame by frame (timeslot 0 is a combined BCCH/CCCH with SDCCH/4, or
// with `ccch_conf` another CCCH layout):
//   FCCH at FN mod 51 = 0, 10, 20, 30, 40 and SCH at 1, 11, 21, 31, 41 (burst records);
//   BCCH at 2: System Information 1, 2, 3, 4, 13 (with GPRS; else 3), 2, 3, 4 by TC;
//     with `si13_extended` SI13 comes on BCCH extended instead (TC 0, at 6) and TC 4 of
//     BCCH normal carries SI3;
//   CCCH at 6, 12, 16 (combined) or at 6, 12, 16, 22, 26, 32, 36, 42, 46 on timeslot 0 and
//     the other CCCH timeslots 2, 4, 6 of the layout: an immediate assignment answering an
//     access burst (on the CCCH of the burst's timeslot), else a paging request the script
//     queued, else an empty paging request with the cell's page mode (all labelled PCH, as
//     the network's virtual air interface labels them);
//   CBCH (with `cbch`) on SDCCH/4 sub-channel 2 at 32: the block the script queued, else one
//     of block type 0x20 + slot mod 4 whose 22 octets all carry the slot (FN div 51 mod 8);
//   on a combined timeslot 0, SDCCH/4 sub-channel 0 at 22 and its SACCH at 42 (even
//   multiframes) once assigned: the
//     LAPDm frames the script queued or the expectations answer, else a fill frame (on
//     SACCH behind the layer-1 header: power level 5, the timing advance);
//   FACCH/F on the traffic timeslot (26-multiframe blocks) and PDTCH on the packet timeslot
//     (52-multiframe blocks, a dummy control block carrying the USF the script set). A
//     hopping TCH/F sends a block once on each carrier its four frames hop to, every copy
//     stamped with the block's first frame (the radio port hears a burst on its carrier);
//     uplink on the traffic timeslot must come on the carrier of its frame: any other is a
//     failure that names both carriers;
//   speech on the TCH/F (GSMTAP voice, codec octet 1 and a 33-octet full-rate frame) at the
//     blocks that carry no FACCH, in order: the frames the script queued and, with
//     `speech_loop`, each frame heard on the uplink, sent back in the next free block (at
//     most four waiting, the oldest giving way);
//   the TCH/F's SACCH once an uplink block came on the traffic timeslot: a block from FN
//     mod 104 = 12 + 26 (TN div 2), its bursts in frame 12 of four 26-multiframes (the
//     frames queued, else a fill frame, behind the layer-1 header as on SDCCH);
//   with `tch_half` a TCH/H on sub-channel `tch_sub` instead: FACCH/H blocks from FN mod
//     26 = 0, 8, 17 (sub-channel 1: 1, 9, 18) over four frames of the sub-channel, its
//     SACCH from frame 25 for sub-channel 1, GSMTAP type TCH/H with the sub-channel.
// The messages are coded with libosmocore: system information and their rest octets,
// paging, immediate assignment; the LAPDm frame header is written here.
//
// Frame clock: the handset leads. Each frame marker from the radio port (a burst record
// of type none with the uplink flag) makes every cell send what it has for that frame and
// close it with its own marker; the cell has no clock of its own.
//
// Script: expectations are checked in order against each uplink block (an access burst
// is answered by the cell itself). A block matching the head expectation's channel and
// leading octets passes and its answer is queued on the same channel; any other block
// (a LAPDm fill frame excepted) is a failure that shows the block; an expectation not met
// within its frames is a failure too. Malformed uplink datagrams (wrong version, header
// length or channel type) are dropped and counted, never taken as blocks.
#pragma once

#include <string>
#include <vector>

#include "base/types.h"

struct CellConfig {
  u16 arfcn = 10;
  u8 bsic = 13;
  s8 level_dbm = -70;         // the signal level of every downlink datagram
  u8 timing_advance = 0;      // in the immediate assignment and the SACCH's layer-1 header
  u16 mcc = 1, mnc = 1;       // mobile country and network code
  bool mnc_3_digits = false;
  u16 lac = 1;
  u16 cell_id = 1;
  std::vector<u16> neighbours;  // ARFCNs in System Information 2
  bool gprs = false;          // System Information 13, GPRS indicator in SI3 and SI4
  u8 rac = 0;                 // routing area code (SI13)
  u8 tch_tn = 2;              // timeslot of the TCH/F
  bool tch_half = false;      // a TCH/H there instead, on sub-channel `tch_sub`
  u8 tch_sub = 0;
  // With carriers here the TCH/F hops over them (its mobile allocation, in order) with
  // `hop_maio` and `hop_hsn`: the carrier of each frame is libosmocore's hopping sequence
  // (gsm0502_hop_seq_gen). Empty: the TCH/F stays on `arfcn`.
  std::vector<u16> hop_ma;
  u8 hop_maio = 0;
  u8 hop_hsn = 0;
  bool speech_loop = false;   // the TCH/F sends the speech frames it hears back
  u8 pdch_tn = 3;             // timeslot of the PDTCH
  bool cbch = false;          // a CBCH on SDCCH/4 sub-channel 2 (frames 32..35)
  // CCCH_CONF as coded in SI3: 1 one CCCH combined with SDCCH/4; 0, 2, 4, 6 one, two, three
  // or four non-combined CCCHs on timeslots 0, 2, 4, 6.
  u8 ccch_conf = 1;
  bool si13_extended = false;  // SI13 on BCCH extended (with `gprs`)
  u8 page_mode = 0;            // of its empty paging requests: 0 normal, 1 extended, 2 reorganisation
  // Idle-mode parameters of SI3 and SI4 (the values as coded).
  bool barred = false;             // CELL_BAR_ACCESS of the RACH control
  bool c2_params = false;          // selection parameters in the SI3 and SI4 rest octets:
  bool cell_bar_qualify = false;   //   CBQ (low priority)
  u8 cell_reselect_offset = 0;     //   CELL_RESELECT_OFFSET (2 dB steps)
  u8 temporary_offset = 0;         //   TEMPORARY_OFFSET (10 dB steps, 7 infinity)
  u8 penalty_time = 0;             //   PENALTY_TIME (20 s steps; 31 reverses CRO)
  u8 t3212 = 0;                    // periodic updating, decihours
  u8 bs_pa_mfrms = 0;              // 0..7 for 2..9 multiframes
  u8 rxlev_access_min = 0;
  u8 cell_resel_hyst = 2;          // CELL_RESELECT_HYSTERESIS (2 dB steps)
  u8 ms_txpwr_max_ccch = 5;
  u8 si2quater_count = 0xFF;       // SI2quater instances 0..count on TC 5 in turn (0xFF none)
  std::vector<u16> uarfcns;        // UTRAN FDD neighbours of SI2quater, one scrambling code each
  std::vector<u16> scrambling;     //   (as many as uarfcns)
};

// Logical channels the script names.
enum CellChannel : u8 {
  CELL_CCCH,
  CELL_SDCCH,    // SDCCH/4 sub-channel 0 on timeslot 0
  CELL_SACCH,    // its slow associated control channel
  CELL_FACCH,    // FACCH/F on the traffic timeslot
  CELL_PDTCH,    // PDTCH on the packet timeslot
  CELL_CBCH,     // the CBCH (with `cbch`)
  CELL_TCH_SACCH,  // the slow associated control channel of the TCH/F
  CELL_CHANNELS,
};
const char* cell_channel_name(u8 channel);

// One expected uplink block. `match` is compared with the block's first octets;
// `answer` (when not empty) is queued on the same channel once it is met.
struct CellExpect {
  const char* name;
  u8 channel;                  // CellChannel
  std::vector<u8> match;
  std::vector<u8> answer;
  u32 within_frames = 204;     // from the frame it becomes the head of the script
};

struct Cell;

// Where a cell's downlink datagrams go.
struct CellSink {
  void (*send)(void* context, const u8* datagram, u32 len);
  void* context;
};

// The cells (up to kCellMax) and their common state; opening forgets every cell.
constexpr u32 kCellMax = 4;
void cell_net_open(const CellSink& sink);
void cell_net_close();
Cell* cell_net_add(const CellConfig& config);
// An uplink datagram (a block, an access burst or a frame marker). False when it was
// malformed: dropped and counted.
bool cell_net_uplink(const u8* datagram, u32 len);
u32 cell_net_dropped();
// Opens the cells in-process with the DSP model's radio port: they take its uplink and
// give it their downlink (call after radio_port_open, then add the cells).
void cell_net_open_on_radio_port();

// ---- one cell's script ---------------------------------------------------------------------
void cell_expect(Cell* cell, const CellExpect& expect);
// Queues a layer-2 block (23 octets; shorter is padded with 2B) on a channel, sent in its
// next block; on SACCH the two-octet layer-1 header is put in front.
void cell_send(Cell* cell, u8 channel, const std::vector<u8>& l2);
// Pages a mobile by TMSI in the next free CCCH block.
void cell_page_tmsi(Cell* cell, u32 tmsi);
// Pages a mobile by IMSI (decimal digits) in the next free CCCH block.
void cell_page_imsi(Cell* cell, const char* imsi);
// The cell's configuration from now on (its system information coded anew); its carrier
// stays the one it was added with.
void cell_configure(Cell* cell, const CellConfig& config);
const CellConfig& cell_config(const Cell* cell);
// The USF the following PDTCH blocks carry.
void cell_set_usf(Cell* cell, u8 usf);
// Whether every expectation was met and no block came unexpected; what went wrong.
bool cell_script_done(const Cell* cell);
const std::vector<std::string>& cell_failures(const Cell* cell);

// What the cell built and heard, for tests.
// System Information n (1, 2, 3, 4 or 13) as broadcast: 23 octets.
std::vector<u8> cell_system_information(const Cell* cell, u8 n);
struct CellAccess {
  u8 ra;
  u32 fn;            // the access burst's frame
  u32 answered_fn;   // the frame of the immediate assignment's block (0: not yet sent)
};
const std::vector<CellAccess>& cell_accesses(const Cell* cell);
// The carrier of the cell's TCH/F in frame fn (its hopping sequence, or its carrier).
u16 cell_tch_carrier(const Cell* cell, u32 fn);
// The MEASUREMENT REPORTs the handset sent on the cell's SACCHs (the 16 octets of their
// measurement results each); they are never blocks of the script.
const std::vector<std::vector<u8>>& cell_measurement_reports(const Cell* cell);

// Speech on the TCH/F: a full-rate frame (33 octets) queued for the next block without a
// FACCH block, and the frames heard on the uplink with their first frames, in order.
void cell_send_speech(Cell* cell, const std::vector<u8>& frame);
struct CellSpeech {
  u32 fn;
  std::vector<u8> frame;  // 33 octets
};
const std::vector<CellSpeech>& cell_speech_heard(const Cell* cell);
// ---- the network side of a registration ------------------------------------------------------
// Instead of a script, the cell can play the network of a location updating on its SDCCH:
// it answers the mobile's SABM with the UA that echoes it, acknowledges every I frame and
// sends its own one at a time (each after the mobile acknowledged the one before). To the
// LOCATION UPDATING REQUEST it sends AUTHENTICATION REQUEST with `rand` and `cksn`; the
// AUTHENTICATION RESPONSE's SRES is checked against COMP128 version 1 of `ki` and RAND as
// libosmocore computes it; then LOCATION UPDATING ACCEPT with the cell's LAI and, when
// `tmsi` is not FFFFFFFF, that TMSI (or REJECT with `reject_cause` when not 0). After the
// TMSI REALLOCATION COMPLETE (or the accept without a TMSI, or the reject) it sends the MM
// INFORMATION whose elements `mm_information` holds (none when empty) and CHANNEL RELEASE.
// An IMSI DETACH INDICATION is answered by CHANNEL RELEASE.
struct CellRegistration {
  std::vector<u8> ki;    // 16 octets
  std::vector<u8> rand;  // 16 octets
  u8 cksn = 1;
  u32 tmsi = 0xFFFFFFFF;
  u8 reject_cause = 0;
  std::vector<u8> mm_information;
};
struct CellRegistrationLog {
  std::vector<std::vector<u8>> uplink;  // the mobile's layer-3 messages, in order
  bool sres_checked = false;            // an AUTHENTICATION RESPONSE came
  bool sres_ok = false;                 // and its SRES was libosmocore's
  bool released = false;                // CHANNEL RELEASE was sent
};
void cell_register(Cell* cell, const CellRegistration& registration);
const CellRegistrationLog& cell_registration_log(const Cell* cell);
// SRES (4 octets) and Kc (8) of COMP128 version 1, as libosmocore computes them.
bool cell_comp128v1(const std::vector<u8>& ki, const std::vector<u8>& rand, u8* sres, u8* kc);

// LAPDm frames on SAPI 0 (address, control, length indicator, information, 2B fill to
// 23 octets), sent by the network or by the mobile: a command carries C/R 1 from the
// network and 0 from the mobile, a response the other way round. The poll/final bit is set
// on SABM and UA.
std::vector<u8> lapdm_sabm(const std::vector<u8>& info, bool from_network);
std::vector<u8> lapdm_ua(const std::vector<u8>& info, bool from_network);
std::vector<u8> lapdm_i(u8 ns, u8 nr, const std::vector<u8>& info, bool from_network);
std::vector<u8> lapdm_rr(u8 nr, bool from_network);
