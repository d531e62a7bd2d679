// The test cells: their frames, their scripts and the datagrams they exchange (see
// cell/test_cell.h).
#include "cell/test_cell.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <deque>

extern "C" {
#include <osmocom/crypt/auth.h>
#include <osmocom/gsm/gsm0502.h>
#include <osmocom/gsm/gsm_utils.h>
}

#include "cell_messages.h"
#include "gsmtap/gsmtap.h"
#include "radio/radio_port.h"

struct Cell {
  CellConfig config;
  std::array<std::deque<std::vector<u8>>, CELL_CHANNELS> queue;  // blocks the script queued
  struct Assignment {
    std::vector<u8> block;
    u32 access;  // its index in `accesses`
    u8 tn;       // the CCCH timeslot it goes out on
  };
  std::deque<Assignment> assignments;  // immediate assignments waiting for their CCCH block
  std::vector<CellExpect> script;
  u32 head = 0;          // the expectation now awaited
  bool armed = false;    // its time runs: from armed_fn, the first frame marked after it became the head
  u32 armed_fn = 0;
  std::vector<std::string> failures;
  std::vector<CellAccess> accesses;
  bool sdcch_active = false;  // an immediate assignment went out
  bool tch_active = false;    // an uplink block came on the traffic timeslot
  u8 usf = 0;
  std::deque<std::vector<u8>> speech;   // full-rate frames for the TCH/F's next free blocks
  std::vector<CellSpeech> speech_heard;
  // The network side of a registration (cell_register).
  bool registering = false;
  CellRegistration registration;
  CellRegistrationLog registration_log;
  u8 vs = 0, vr = 0, va = 0;                  // LAPDm send, receive and acknowledged states
  std::deque<std::vector<u8>> downlink_l3;    // the network's messages waiting for the window
  std::vector<std::vector<u8>> measurement_reports;  // the 16 octets of each, in order
};

namespace {

constexpr u32 kHyperframe = 2715648;

struct Net {
  CellSink sink{};
  std::array<Cell, kCellMax> cells;
  u32 count = 0;
  u32 dropped = 0;
};

Net g_net;

// BCCH by TC = (FN div 51) mod 8; 13 stands for SI3 in a cell without GPRS; with SI2quater
// its instances take TC 5 in turn.
constexpr std::array<u8, 8> kBcchCycle = {1, 2, 3, 4, 13, 2, 3, 4};
// First frames of the blocks of a 26-multiframe (FACCH/F) and a 52-multiframe (PDTCH).
constexpr std::array<u8, 6> kFacchStarts = {0, 4, 8, 13, 17, 21};
// FACCH/H: sub-channel 0 from 0, 8, 17; sub-channel 1 from 1, 9, 18.
constexpr std::array<u8, 6> kFacchHStarts = {0, 8, 17, 1, 9, 18};
constexpr std::array<u8, 12> kPdtchStarts = {0, 4, 8, 13, 17, 21, 26, 30, 34, 39, 43, 47};
// First frames of the CCCH blocks of a 51-multiframe: combined with SDCCH/4, the first 3.
constexpr std::array<u8, 9> kCcchStarts = {6, 12, 16, 22, 26, 32, 36, 42, 46};
constexpr u32 kCcchCombined = 3;

bool combined(const Cell& c) { return c.config.ccch_conf == 1; }
// The CCCH timeslots of the layout: 0 and, for CCCH_CONF 2, 4, 6, up to that one.
bool ccch_timeslot(const Cell& c, u8 tn) { return tn == 0 || (tn % 2 == 0 && tn <= (c.config.ccch_conf & 6)); }

constexpr std::array<const char*, CELL_CHANNELS> kChannelNames = {"CCCH", "SDCCH", "SACCH", "FACCH", "PDTCH", "CBCH", "TCH SACCH"};

template <size_t N>
bool in(const std::array<u8, N>& starts, u32 v) {
  for (const u8 s : starts) {
    if (s == v) return true;
  }
  return false;
}

std::string hex(const u8* p, u32 n) {
  std::string s;
  char b[4];
  for (u32 i = 0; i < n; ++i) {
    std::snprintf(b, sizeof b, i == 0 ? "%02x" : " %02x", p[i]);
    s += b;
  }
  return s;
}

void emit_on(const Cell& c, u16 arfcn, u8 type, u8 sub_type, u32 fn, u8 tn, const std::vector<u8>& payload, u8 sub_slot = 0) {
  GsmtapHeader h{};
  h.type = type;
  h.sub_type = sub_type;
  h.timeslot = tn;
  h.sub_slot = sub_slot;
  h.arfcn = arfcn;
  h.signal_dbm = c.config.level_dbm;
  h.snr_db = 20;
  h.frame_number = fn;
  std::vector<u8> d(GSMTAP_HEADER_BYTES + payload.size());
  const u32 n = gsmtap_encode(h, payload.data(), static_cast<u32>(payload.size()), d.data(), static_cast<u32>(d.size()));
  if (g_net.sink.send != nullptr) g_net.sink.send(g_net.sink.context, d.data(), n);
}

void emit(const Cell& c, u8 type, u8 sub_type, u32 fn, u8 tn, const std::vector<u8>& payload) {
  emit_on(c, c.config.arfcn, type, sub_type, fn, tn, payload);
}

u16 tch_carrier(const Cell& c, u32 fn) {
  const std::vector<u16>& ma = c.config.hop_ma;
  if (ma.empty()) return c.config.arfcn;
  gsm_time t{};
  gsm_fn2gsmtime(&t, fn);
  return gsm0502_hop_seq_gen(&t, c.config.hop_hsn, c.config.hop_maio, ma.size(), ma.data());
}

// The TCH/H sub-channel of a frame (-1: the SACCH's or the idle frame).
int tch_h_sub(u32 fn) {
  const u32 t = fn % 26;
  if (t == 12 || t == 25) return -1;
  return static_cast<int>((t < 12 ? t : t - 13) % 2);
}

// The frame of burst k of a traffic block from frame fn: each frame (FACCH/F), each frame
// of the sub-channel (FACCH/H) or every 26th (SACCH).
u32 burst_frame(const Cell& c, u32 fn, u32 k, bool sacch) {
  if (sacch) return (fn + 26 * k) % kHyperframe;
  if (!c.config.tch_half) return (fn + k) % kHyperframe;
  u32 f = fn;
  for (u32 i = 0; i < k; ++i) {
    do {
      f = (f + 1) % kHyperframe;
    } while (tch_h_sub(f) != static_cast<int>(c.config.tch_sub & 1));
  }
  return f;
}

// A block of the traffic channel from frame fn as `sub_type` (a speech frame like a FACCH
// block): once on each carrier its four bursts use.
void emit_tch_as(const Cell& c, u8 sub_type, bool sacch, u32 fn, const std::vector<u8>& payload) {
  const u8 sub_slot = static_cast<u8>(c.config.tch_half ? c.config.tch_sub & 1 : 0);
  u16 sent[4];
  u32 n = 0;
  for (u32 k = 0; k < 4; ++k) {
    const u16 arfcn = tch_carrier(c, burst_frame(c, fn, k, sacch));
    bool again = false;
    for (u32 i = 0; i < n; ++i) again = again || sent[i] == arfcn;
    if (again) continue;
    sent[n++] = arfcn;
    emit_on(c, arfcn, GSMTAP_TYPE_UM, sub_type, fn, c.config.tch_tn, payload, sub_slot);
  }
}

void emit_tch(const Cell& c, bool sacch, u32 fn, const std::vector<u8>& payload) {
  const u8 type = c.config.tch_half ? GSMTAP_CHAN_TCH_H : GSMTAP_CHAN_TCH_F;
  emit_tch_as(c, static_cast<u8>(sacch ? type | GSMTAP_CHAN_ACCH : type), sacch, fn, payload);
}

std::vector<u8> pop(std::deque<std::vector<u8>>* q) {
  std::vector<u8> b = std::move(q->front());
  q->pop_front();
  return b;
}

const std::vector<u8> kLapdmFill = {0x01, 0x03, 0x01};

// The CCCH block of timeslot tn: an immediate assignment for it first, then a queued
// paging, else an idle one.
std::vector<u8> ccch_block(Cell* c, u32 fn, u8 tn) {
  for (auto it = c->assignments.begin(); it != c->assignments.end(); ++it) {
    if (it->tn != tn) continue;
    std::vector<u8> block = std::move(it->block);
    c->accesses[it->access].answered_fn = fn;
    c->assignments.erase(it);
    c->sdcch_active = true;
    return block;
  }
  if (!c->queue[CELL_CCCH].empty()) return pop(&c->queue[CELL_CCCH]);
  return msg_paging_empty(c->config.page_mode);
}

void check_timeout(Cell* c, u32 fn) {
  if (c->head >= c->script.size()) return;
  const CellExpect& e = c->script[c->head];
  if (!c->armed) {
    c->armed = true;
    c->armed_fn = fn;
    return;
  }
  if ((fn + kHyperframe - c->armed_fn) % kHyperframe <= e.within_frames) return;
  c->failures.push_back(std::string("timed out waiting for ") + e.name + " on " + kChannelNames[e.channel] + " at fn " +
                        std::to_string(fn));
  ++c->head;
  c->armed = false;
}

// ---- speech on the TCH/F ---------------------------------------------------------------------
constexpr u32 kSpeechWaiting = 4;

// A block of the TCH/F from frame fn that no FACCH block takes: the next speech frame.
void send_speech(Cell* c, u32 fn) {
  if (c->speech.empty()) return;
  std::vector<u8> payload = {GSMTAP_VOICE_FR};
  const std::vector<u8> frame = pop(&c->speech);
  payload.insert(payload.end(), frame.begin(), frame.end());
  emit_tch_as(*c, GSMTAP_CHAN_VOICE_F, false, fn, payload);
}

// A frame looped back: at most kSpeechWaiting wait, the oldest giving way.
void loop_speech(Cell* c, const std::vector<u8>& frame) {
  if (c->speech.size() >= kSpeechWaiting) c->speech.pop_front();
  c->speech.push_back(frame);
}

// A speech frame from the mobile (codec octet and frame): kept, and looped back with
// `speech_loop`. False when it is no full-rate frame.
bool take_speech(Cell* c, u32 fn, const u8* p, u32 n) {
  if (n != 1 + GSMTAP_FR_FRAME_BYTES || p[0] != GSMTAP_VOICE_FR) return false;
  std::vector<u8> frame(p + 1, p + n);
  c->speech_heard.push_back(CellSpeech{fn, frame});
  if (c->config.speech_loop) loop_speech(c, frame);
  return true;
}

// What one cell sends in frame `fn`, closed with its marker.
void run_frame(Cell* c, u32 fn) {
  check_timeout(c, fn);
  const u32 t = fn % 51;
  if (t % 10 == 0 && t != 50) emit(*c, GSMTAP_TYPE_UM_BURST, GSMTAP_BURST_FCCH, fn, 0, {});
  if (t % 10 == 1) {
    std::vector<u8> info(4);
    radio_port_sch_info(c->config.bsic, fn, info.data());
    emit(*c, GSMTAP_TYPE_UM_BURST, GSMTAP_BURST_SCH, fn, 0, info);
  }
  if (t == 2) {
    u8 n = kBcchCycle[fn / 51 % 8];
    if (n == 13 && (!c->config.gprs || c->config.si13_extended)) n = 3;
    const u8 count = c->config.si2quater_count;
    if (fn / 51 % 8 == 5 && count != 0xFF) {
      // SI2quater in TC 5 (its position on the normal BCCH), its instances in turn.
      emit(*c, GSMTAP_TYPE_UM, GSMTAP_CHAN_BCCH, fn, 0, msg_si2quater(c->config, static_cast<u8>(fn / (51 * 8) % (count + 1u))));
    } else {
      emit(*c, GSMTAP_TYPE_UM, GSMTAP_CHAN_BCCH, fn, 0, msg_system_information(c->config, n));
    }
  }
  const u32 ccch_blocks = combined(*c) ? kCcchCombined : kCcchStarts.size();
  for (u32 b = 0; b < ccch_blocks; ++b) {
    if (kCcchStarts[b] != t) continue;
    for (u8 tn = 0; tn < 8; tn += 2) {
      if (!ccch_timeslot(*c, tn)) continue;
      if (tn == 0 && b == 0 && c->config.gprs && c->config.si13_extended && fn / 51 % 8 == 0) {
        emit(*c, GSMTAP_TYPE_UM, GSMTAP_CHAN_BCCH, fn, 0, msg_system_information(c->config, 13));  // BCCH extended, TC 0
      } else {
        emit(*c, GSMTAP_TYPE_UM, GSMTAP_CHAN_PCH, fn, tn, ccch_block(c, fn, tn));
      }
    }
  }
  if (c->config.cbch && combined(*c) && t == 32) {
    auto& q = c->queue[CELL_CBCH];
    const u8 slot = static_cast<u8>(fn / 51 % 8);
    std::vector<u8> block(23, slot);
    block[0] = static_cast<u8>(0x20 | (slot % 4));
    emit(*c, GSMTAP_TYPE_UM, GSMTAP_CHAN_CBCH51, fn, 0, q.empty() ? block : pop(&q));
  }
  if (c->sdcch_active && combined(*c) && t == 22) {
    auto& q = c->queue[CELL_SDCCH];
    emit(*c, GSMTAP_TYPE_UM, GSMTAP_CHAN_SDCCH4, fn, 0, q.empty() ? msg_padded(kLapdmFill) : pop(&q));
  }
  if (c->sdcch_active && combined(*c) && t == 42 && fn / 51 % 2 == 0) {
    auto& q = c->queue[CELL_SACCH];
    std::vector<u8> l2 = q.empty() ? kLapdmFill : pop(&q);
    std::vector<u8> block = {5, c->config.timing_advance};  // layer-1 header: power level, timing advance
    block.insert(block.end(), l2.begin(), l2.end());
    emit(*c, GSMTAP_TYPE_UM, GSMTAP_CHAN_SDCCH4 | GSMTAP_CHAN_ACCH, fn, 0, msg_padded(block));
  }
  const bool half = c->config.tch_half;
  const u32 sub = c->config.tch_sub & 1u;
  const bool facch_start = half ? in(kFacchHStarts, fn % 26) && tch_h_sub(fn) == static_cast<int>(sub) : in(kFacchStarts, fn % 26);
  if (facch_start && !c->queue[CELL_FACCH].empty()) {
    emit_tch(*c, false, fn, pop(&c->queue[CELL_FACCH]));
  } else if (facch_start && !half) {
    send_speech(c, fn);
  }
  const u32 sacch_frame = half && sub == 1 ? 25 : 12;
  if (c->tch_active && fn % 104 == sacch_frame + 26u * (c->config.tch_tn / 2u)) {
    auto& q = c->queue[CELL_TCH_SACCH];
    std::vector<u8> l2 = q.empty() ? kLapdmFill : pop(&q);
    std::vector<u8> block = {5, c->config.timing_advance};
    block.insert(block.end(), l2.begin(), l2.end());
    emit_tch(*c, true, fn, msg_padded(block));
  }
  if (c->config.gprs && in(kPdtchStarts, fn % 52)) {
    auto& q = c->queue[CELL_PDTCH];
    emit(*c, GSMTAP_TYPE_UM, GSMTAP_CHAN_PDCH, fn, c->config.pdch_tn, q.empty() ? msg_pdtch_dummy(c->usf) : pop(&q));
  }
  emit(*c, GSMTAP_TYPE_UM_BURST, GSMTAP_BURST_NONE, fn, 0, {});
}

bool is_fill(const u8* p, u32 n) {
  return n >= kLapdmFill.size() && p[0] == kLapdmFill[0] && p[1] == kLapdmFill[1] && p[2] == kLapdmFill[2];
}

void registration_block(Cell* c, const u8* p, u32 n);
// RR's MEASUREMENT REPORT on a SACCH (a UI frame on SAPI 0 behind the layer-1 header): kept
// for the test, never a block of the script.
bool take_measurement_report(Cell* c, u8 channel, const u8* p, u32 n) {
  if (channel != CELL_SACCH && channel != CELL_TCH_SACCH) return false;
  if (n < 2 + 3 + 18 || p[2] != 0x01 || p[3] != 0x03 || p[5] != 0x06 || p[6] != 0x15) return false;
  c->measurement_reports.emplace_back(p + 7, p + 7 + 16);
  return true;
}

void take_block(Cell* c, u8 channel, u32 fn, const u8* p, u32 n) {
  const u32 at = channel == CELL_SACCH || channel == CELL_TCH_SACCH ? 2 : 0;  // behind the layer-1 header
  if (channel != CELL_PDTCH && n >= at && is_fill(p + at, n - at)) return;
  if (c->registering && channel == CELL_SDCCH) {
    registration_block(c, p, n);
    return;
  }
  if (take_measurement_report(c, channel, p, n)) return;
  if (c->head < c->script.size()) {
    const CellExpect& e = c->script[c->head];
    bool match = e.channel == channel && e.match.size() <= n;
    for (u32 i = 0; match && i < e.match.size(); ++i) match = p[i] == e.match[i];
    if (match) {
      if (!e.answer.empty()) cell_send(c, channel, e.answer);
      ++c->head;
      c->armed = false;
      return;
    }
  }
  c->failures.push_back(std::string("unexpected uplink block on ") + kChannelNames[channel] + " at fn " + std::to_string(fn) +
                        ": " + hex(p, n));
}


// ---- the network side of a registration -------------------------------------------------------
std::vector<u8> cell_lai(const CellConfig& conf) {
  const u8 m1 = static_cast<u8>(conf.mcc / 100 % 10), m2 = static_cast<u8>(conf.mcc / 10 % 10),
           m3 = static_cast<u8>(conf.mcc % 10);
  u8 n1, n2, n3;
  if (conf.mnc_3_digits) {
    n1 = static_cast<u8>(conf.mnc / 100 % 10);
    n2 = static_cast<u8>(conf.mnc / 10 % 10);
    n3 = static_cast<u8>(conf.mnc % 10);
  } else {
    n1 = static_cast<u8>(conf.mnc / 10 % 10);
    n2 = static_cast<u8>(conf.mnc % 10);
    n3 = 0xF;
  }
  return {static_cast<u8>(m2 << 4 | m1), static_cast<u8>(n3 << 4 | m3), static_cast<u8>(n2 << 4 | n1),
          static_cast<u8>(conf.lac >> 8), static_cast<u8>(conf.lac)};
}

// The next waiting message of the network, once the mobile acknowledged the last one.
void registration_send_next(Cell* c) {
  if (c->va != c->vs || c->downlink_l3.empty()) return;
  const std::vector<u8> l3 = c->downlink_l3.front();
  c->downlink_l3.pop_front();
  cell_send(c, CELL_SDCCH, lapdm_i(c->vs, c->vr, l3, true));
  c->vs = static_cast<u8>((c->vs + 1) & 7);
  if (l3.size() >= 2 && l3[0] == 0x06 && l3[1] == 0x0D) c->registration_log.released = true;
}

void registration_release(Cell* c) {
  if (!c->registration.mm_information.empty()) {
    std::vector<u8> info = {0x05, 0x32};
    info.insert(info.end(), c->registration.mm_information.begin(), c->registration.mm_information.end());
    c->downlink_l3.push_back(info);
  }
  c->downlink_l3.push_back({0x06, 0x0D, 0x00});  // CHANNEL RELEASE, normal event
}

// A layer-3 message of the mobile.
void registration_message(Cell* c, const std::vector<u8>& l3) {
  c->registration_log.uplink.push_back(l3);
  if (l3.size() < 2 || (l3[0] & 0x0F) != 0x05) return;
  const CellRegistration& r = c->registration;
  switch (l3[1] & 0x3F) {
    case 0x08: {  // LOCATION UPDATING REQUEST
      std::vector<u8> auth = {0x05, 0x12, static_cast<u8>(r.cksn & 7)};
      auth.insert(auth.end(), r.rand.begin(), r.rand.end());
      c->downlink_l3.push_back(auth);
      break;
    }
    case 0x14: {  // AUTHENTICATION RESPONSE
      u8 sres[4] = {}, kc[8] = {};
      c->registration_log.sres_checked = true;
      c->registration_log.sres_ok = l3.size() >= 6 && cell_comp128v1(r.ki, r.rand, sres, kc) &&
                                    std::equal(sres, sres + 4, l3.begin() + 2);
      if (r.reject_cause != 0) {
        c->downlink_l3.push_back({0x05, 0x04, r.reject_cause});
        registration_release(c);
        break;
      }
      std::vector<u8> accept = {0x05, 0x02};
      const std::vector<u8> lai = cell_lai(c->config);
      accept.insert(accept.end(), lai.begin(), lai.end());
      if (r.tmsi != 0xFFFFFFFFu) {
        accept.insert(accept.end(), {0x17, 0x05, 0xF4, static_cast<u8>(r.tmsi >> 24), static_cast<u8>(r.tmsi >> 16),
                                     static_cast<u8>(r.tmsi >> 8), static_cast<u8>(r.tmsi)});
      }
      c->downlink_l3.push_back(accept);
      if (r.tmsi == 0xFFFFFFFFu) registration_release(c);
      break;
    }
    case 0x1B:  // TMSI REALLOCATION COMPLETE
      registration_release(c);
      break;
    case 0x01:  // IMSI DETACH INDICATION
      c->downlink_l3.push_back({0x06, 0x0D, 0x00});
      break;
    default:
      break;
  }
}

// A LAPDm frame of the mobile on SAPI 0.
void registration_block(Cell* c, const u8* p, u32 n) {
  if (n < 3 || (p[0] & 0x1C) != 0) return;  // SAPI 0 only
  const u8 control = p[1];
  const u32 length = std::min<u32>(p[2] >> 2, n - 3);
  const std::vector<u8> info(p + 3, p + 3 + length);
  if ((control & 0xEF) == 0x2F) {  // SABM
    c->vs = c->vr = c->va = 0;
    c->downlink_l3.clear();
    cell_send(c, CELL_SDCCH, lapdm_ua(info, true));
    if (!info.empty()) registration_message(c, info);
  } else if ((control & 0x01) == 0) {  // I frame
    const u8 ns = static_cast<u8>((control >> 1) & 7);
    c->va = static_cast<u8>((control >> 5) & 7);
    if (ns == c->vr) {
      c->vr = static_cast<u8>((c->vr + 1) & 7);
      registration_message(c, info);
    }
    if (c->va == c->vs && !c->downlink_l3.empty()) {
      registration_send_next(c);  // carries the acknowledgement
    } else {
      cell_send(c, CELL_SDCCH, lapdm_rr(c->vr, true));
    }
    return;
  } else if ((control & 0x0F) == 0x01) {  // RR: an acknowledgement
    c->va = static_cast<u8>((control >> 5) & 7);
  } else if ((control & 0xEF) == 0x43) {  // DISC
    cell_send(c, CELL_SDCCH, lapdm_ua({}, true));
    return;
  }
  registration_send_next(c);
}

Cell* cell_on(u16 arfcn) {
  for (u32 i = 0; i < g_net.count; ++i) {
    if (g_net.cells[i].config.arfcn == arfcn) return &g_net.cells[i];
  }
  return nullptr;
}

// The cell of an uplink datagram on a traffic timeslot that hops: the one whose
// allocation holds the carrier (null when none).
Cell* hopping_cell_on(u16 arfcn, u8 tn) {
  for (u32 i = 0; i < g_net.count; ++i) {
    Cell& c = g_net.cells[i];
    if (c.config.hop_ma.empty() || c.config.tch_tn != tn) continue;
    for (const u16 a : c.config.hop_ma) {
      if (a == arfcn) return &c;
    }
  }
  return nullptr;
}

// The cell's channel of an uplink block's GSMTAP channel type and length; false when the
// cell does not take such a block.
bool uplink_channel(u8 sub_type, u32 len, u8* channel) {
  switch (sub_type) {
    case GSMTAP_CHAN_SDCCH:
    case GSMTAP_CHAN_SDCCH4:
    case GSMTAP_CHAN_SDCCH8: *channel = CELL_SDCCH; return len == kBlockBytes;
    case GSMTAP_CHAN_SDCCH | GSMTAP_CHAN_ACCH:
    case GSMTAP_CHAN_SDCCH4 | GSMTAP_CHAN_ACCH:
    case GSMTAP_CHAN_SDCCH8 | GSMTAP_CHAN_ACCH: *channel = CELL_SACCH; return len == kBlockBytes;
    case GSMTAP_CHAN_TCH_F:
    case GSMTAP_CHAN_TCH_H: *channel = CELL_FACCH; return len == kBlockBytes;
    case GSMTAP_CHAN_TCH_F | GSMTAP_CHAN_ACCH:
    case GSMTAP_CHAN_TCH_H | GSMTAP_CHAN_ACCH: *channel = CELL_TCH_SACCH; return len == kBlockBytes;
    case GSMTAP_CHAN_PDCH: *channel = CELL_PDTCH; return len == 23 || len == 34 || len == 40 || len == 54;
    default: return false;
  }
}

}  // namespace

const char* cell_channel_name(u8 channel) { return channel < CELL_CHANNELS ? kChannelNames[channel] : "?"; }

void cell_net_open(const CellSink& sink) {
  g_net = Net{};
  g_net.sink = sink;
}

void cell_net_close() { g_net = Net{}; }

Cell* cell_net_add(const CellConfig& config) {
  if (g_net.count >= kCellMax) return nullptr;
  Cell* c = &g_net.cells[g_net.count++];
  *c = Cell{};
  c->config = config;
  return c;
}

bool cell_net_uplink(const u8* datagram, u32 len) {
  GsmtapHeader h{};
  const u8* p = nullptr;
  u32 n = 0;
  if (gsmtap_decode(datagram, len, &h, &p, &n) != GSMTAP_OK || !h.uplink || h.frame_number >= kHyperframe || h.timeslot > 7) {
    ++g_net.dropped;
    return false;
  }
  if (h.type == GSMTAP_TYPE_UM_BURST && h.sub_type == GSMTAP_BURST_NONE && n == 0) {
    for (u32 i = 0; i < g_net.count; ++i) run_frame(&g_net.cells[i], h.frame_number);
    return true;
  }
  Cell* c = hopping_cell_on(h.arfcn, h.timeslot);
  if (c == nullptr) c = cell_on(h.arfcn);
  u8 channel = 0;
  if (h.type != GSMTAP_TYPE_UM || c == nullptr) {
    ++g_net.dropped;
    return false;
  }
  if (h.sub_type == GSMTAP_CHAN_RACH && (n == 1 || n == 2)) {
    // An 11-bit access reference is not answered: the cell assigns on 8-bit ones only.
    if (n == 1) {
      c->accesses.push_back({p[0], h.frame_number, 0});
      c->assignments.push_back(
          {msg_immediate_assignment(c->config, p[0], h.frame_number), static_cast<u32>(c->accesses.size() - 1), h.timeslot});
    }
    return true;
  }
  const bool speech = h.sub_type == GSMTAP_CHAN_VOICE_F && h.timeslot == c->config.tch_tn && !c->config.tch_half;
  if (!speech && !uplink_channel(h.sub_type, n, &channel)) {
    ++g_net.dropped;
    return false;
  }
  const bool tch = speech || channel == CELL_FACCH || channel == CELL_TCH_SACCH;
  if (tch) c->tch_active = true;
  if (!c->config.hop_ma.empty() && h.timeslot == c->config.tch_tn && tch) {
    const u16 want = tch_carrier(*c, h.frame_number);
    if (h.arfcn != want) {
      c->failures.push_back("uplink on carrier " + std::to_string(h.arfcn) + " at fn " + std::to_string(h.frame_number) +
                            ", the hopping sequence gives " + std::to_string(want));
    }
  }
  if (speech) {
    if (take_speech(c, h.frame_number, p, n)) return true;
    ++g_net.dropped;
    return false;
  }
  take_block(c, channel, h.frame_number, p, n);
  return true;
}

u32 cell_net_dropped() { return g_net.dropped; }

void cell_expect(Cell* c, const CellExpect& e) { c->script.push_back(e); }

void cell_send(Cell* c, u8 channel, const std::vector<u8>& l2) {
  if (channel >= CELL_CHANNELS) return;
  c->queue[channel].push_back(channel == CELL_SACCH || channel == CELL_TCH_SACCH ? l2 : msg_padded(l2));
}

void cell_page_tmsi(Cell* c, u32 tmsi) { c->queue[CELL_CCCH].push_back(msg_paging_tmsi(tmsi)); }
void cell_page_imsi(Cell* c, const char* imsi) { c->queue[CELL_CCCH].push_back(msg_paging_imsi(imsi)); }
void cell_configure(Cell* c, const CellConfig& config) {
  const u16 arfcn = c->config.arfcn;
  c->config = config;
  c->config.arfcn = arfcn;
}
const CellConfig& cell_config(const Cell* c) { return c->config; }
void cell_set_usf(Cell* c, u8 usf) { c->usf = usf & 7; }

bool cell_script_done(const Cell* c) { return c->failures.empty() && c->head >= c->script.size(); }
const std::vector<std::string>& cell_failures(const Cell* c) { return c->failures; }
std::vector<u8> cell_system_information(const Cell* c, u8 n) { return msg_system_information(c->config, n); }
const std::vector<CellAccess>& cell_accesses(const Cell* c) { return c->accesses; }
u16 cell_tch_carrier(const Cell* c, u32 fn) { return tch_carrier(*c, fn); }
void cell_send_speech(Cell* c, const std::vector<u8>& frame) {
  if (frame.size() == GSMTAP_FR_FRAME_BYTES) c->speech.push_back(frame);
}
const std::vector<CellSpeech>& cell_speech_heard(const Cell* c) { return c->speech_heard; }
const std::vector<std::vector<u8>>& cell_measurement_reports(const Cell* c) { return c->measurement_reports; }

// ---- LAPDm frames -----------------------------------------------------------------------------
namespace {

// Address: SAPI 0, C/R, EA 1; length indicator: length, M 0, EL 1.
std::vector<u8> lapdm(bool cr, u8 control, const std::vector<u8>& info) {
  std::vector<u8> f = {static_cast<u8>((cr ? 0x02 : 0) | 0x01), control, static_cast<u8>(info.size() << 2 | 1)};
  f.insert(f.end(), info.begin(), info.end());
  return msg_padded(f);
}

}  // namespace

std::vector<u8> lapdm_sabm(const std::vector<u8>& info, bool from_network) { return lapdm(from_network, 0x3F, info); }
std::vector<u8> lapdm_ua(const std::vector<u8>& info, bool from_network) { return lapdm(!from_network, 0x73, info); }
std::vector<u8> lapdm_i(u8 ns, u8 nr, const std::vector<u8>& info, bool from_network) {
  return lapdm(from_network, static_cast<u8>((nr & 7) << 5 | (ns & 7) << 1), info);
}
std::vector<u8> lapdm_rr(u8 nr, bool from_network) { return lapdm(!from_network, static_cast<u8>((nr & 7) << 5 | 0x01), {}); }

void cell_register(Cell* c, const CellRegistration& registration) {
  c->registering = true;
  c->registration = registration;
  c->registration_log = CellRegistrationLog{};
  c->vs = c->vr = c->va = 0;
  c->downlink_l3.clear();
}

const CellRegistrationLog& cell_registration_log(const Cell* c) { return c->registration_log; }

bool cell_comp128v1(const std::vector<u8>& ki, const std::vector<u8>& rand, u8* sres, u8* kc) {
  if (ki.size() != 16 || rand.size() != 16) return false;
  osmo_sub_auth_data aud{};
  aud.type = OSMO_AUTH_TYPE_GSM;
  aud.algo = OSMO_AUTH_ALG_COMP128v1;
  std::copy(ki.begin(), ki.end(), aud.u.gsm.ki);
  osmo_auth_vector vec{};
  if (osmo_auth_gen_vec(&vec, &aud, rand.data()) != 0) return false;
  std::copy(vec.sres, vec.sres + 4, sres);
  std::copy(vec.kc, vec.kc + 8, kc);
  return true;
}
