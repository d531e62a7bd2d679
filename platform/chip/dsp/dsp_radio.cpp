// The DSP program's radio side: the frame descriptors, the receive windows and transmit
// slots they open, and the results the processor reads.
//
// At every frame start (the time base's DSP frame interrupt) the running program:
//   1. publishes the results due in this frame (DPRAM words, then their flags);
//   2. looks at the frequency-correction search of the frame that just ended;
//   3. takes what the processor programmed in the frame before: the valid-descriptor mask
//      (DPRAM 0x658, 32 bits), the descriptors (0x65C + 6i: {area << 13 | length << 8 |
//      offset, DTX flag 0x8000 | date, USF mask}), the twenty register words of each area
//      (0x6BC + 40a), the receive commands of windows 0 and 1 (0x14, 0x16; the low bits of
//      0x16 also carry the search commands), the transmit command (0x18) and the block
//      start bits (0x2C, cleared when taken);
//   4. runs each descriptor's event list at its date (quarter bits into this frame), in
//      date order, unless its USF mask holds the frame's USF outcome (bits 1..3 of 0x56).
// A start list sends its area's register words to the transceiver (recorded) and opens a
// receive window (the window is the area) or a transmit slot. The channel is read back from
// the register words: the band from bits 14..15 of the first register's value, the
// channel from the synthesiser register 0x01 (the hardware layer's formula, inverted).
//
// Receive windows, by window w and the commands taken:
//   w >= 2, or the receive command's kind 0       power measurement: DPRAM 0xDC + 2w
//   w = 1 with search command 1 or 5              frequency-correction search: from its
//       start to its stop list, each frame's timeslot 0 is searched; a FCCH found gives
//       0xEE, 0xF0, 0xF2 (timing 34, offset 0, quality) and FRU_dsp2 bit 1; with command
//       5 the SCH of the next frame follows (FRU_dsp1 bit 0)
//   w = 1 with search command 2 or 6              SCH: status 0x138 (bit 0 failed), the
//       information as two words 0x13A, 0x13C (octets low first), measurements 0xF6 (46:
//       timing), 0xF8, 0xFA (signal to noise); FRU_dsp1 bit 0
//   w = 0 or 1, kind 3                            normal burst: the result group 0xFC
//       (window 0) or 0x12C (window 1): power, timing 12, offset, signal to noise, 0, 0;
//       the four bursts of a control block started by 0x2C bit 2 (window 0) or 3
//       (window 1) are decoded: status 0x13E or 0x158 (bit 0 error), twelve data words at
//       0x140 or 0x15A (octets low first), quality 0x5B8, 0x5BA, 0x5C4; FRU_dsp1 bit 1 or
//       bit 10
//   w = 0, kind 3 or 7 with the multislot synthesiser word (one lower)   packet blocks:
//       the slots of the pattern code (0x14 bits 8..10) from the window's timeslot;
//       block b (the b-th slot received) after its fourth burst: status 0x172, 0x212,
//       0x2B2, 0x352 (bits 0..2 the coding scheme, bit 4 error), the octets after it,
//       quality 0x5C8 + 2b, FRU_dsp1 bit 6 + b; the USF seen on each slot against the
//       USF word at 0x1A gives the USF outcome in 0x56 (bit 0, outcome in bits 1..3)
// Every window raises its FRU_dsp3 bit with its result. Power words are in quarter dB
// against the gain reference the processor wrote for the window (0xD4 + 2w; 0 for windows
// 2..7). Burst results are published at the next frame start; a block's at the next frame
// start, or one frame later when its last burst lies after quarter bit 2025 (decoding
// time), both before FINT1.
//
// Transmit slots: an access burst (transmit command low byte 31) takes the words at 0x402
// and 0x404 when FRU_sc2 bit 0 is set and clears it; a normal burst that starts an uplink
// control block (0x2C bit 1) takes the twelve words at 0x474 when FRU_sc1 bit 3 is set,
// one that finds FRU_sc2 bit 1 the FACCH at 0x48C, FRU_sc2 bit 4 the data block at 0x408
// (fourteen words); each flag is cleared when its buffer is taken and the block goes to the
// air, with the traffic channel the channel-type word (0x30) names (full or half rate, the
// half-rate sub-channel in bit 8). Uplink timeslots lie three slots after the downlink's.
//
// Speech on a full-rate traffic channel (the channel-type word's type 2, TCH/FS): a normal
// burst at the first frame of a traffic block (FN mod 26 = 0, 4, 8, 13, 17, 21) that no
// FACCH and no data block takes sends the next speech frame coded from the microphone
// (dsp_audio.cpp), when one waits; a FACCH block sent there steals the frame instead. A
// speech frame heard over the four frames of a block in a normal-burst window goes to the
// loudspeaker's decoder once its fourth burst is heard (a block missing a burst is lost).
// A test loop (the loop word at DPRAM 0x3C not 0) sends the frames heard back instead: each
// in the next block that takes speech, in place of the microphone's frame (which is
// dropped); at most two wait, the oldest giving way.
//
// Packet transmission: in a packet transfer (0x1A bit 0) whose transmit-mode word for the
// USF outcome (0x1C + 2r, as taken at the frame start) has bit 0, the k-th slot sent takes uplink block n (bits 8 + 2k
// of the word): its coding word at 0x406, 0x4A6, 0x544 or 0x57C (CS-1..CS-4 as 0..3) and
// the octets after it.
//
// Left out: channel coding (blocks travel whole), EGPRS, incremental redundancy, half-rate
// and enhanced speech, the timing of the register writes within a list.
#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <functional>

#include "chip/chip.h"
#include "chip/timebase_backend.h"
#include "dsp_internal.h"
#include "platform/vtime.h"

namespace {

constexpr u32 kDescriptorMask = 0x658;
constexpr u32 kDescriptors = 0x65C;
constexpr u32 kDescriptorCount = 16;
constexpr u32 kAreas = 0x6BC;
constexpr u32 kAreaWords = 20;
constexpr u32 kAreaCount = 8;
constexpr u32 kQuarterBitsPerSlot = 625;
constexpr u32 kLateBlockDate = 2025;

struct ListShape {
  u8 offset;
  u8 length;
  u8 list;
};
constexpr std::array<ListShape, 10> kLists = {{
    {0, 5, DSP_LIST_START_RX},
    {10, 3, DSP_LIST_STOP_RX},
    {18, 5, DSP_LIST_START_TX},
    {28, 3, DSP_LIST_STOP_TX},
    {36, 6, DSP_LIST_START_TX_8PSK},
    {48, 2, DSP_LIST_STOP_TX_8PSK},
    {54, 4, DSP_LIST_GMSK_TO_8PSK},
    {62, 3, DSP_LIST_8PSK_TO_GMSK},
    {68, 1, DSP_LIST_8PSK_TO_8PSK},
    {70, 1, DSP_LIST_TEST},
}};
constexpr const char* kListNames[] = {"start rx", "stop rx", "start tx", "stop tx", "start tx 8psk",
                                      "stop tx 8psk", "gmsk to 8psk", "8psk to gmsk", "8psk to 8psk", "test"};

struct Descriptor {
  u8 list;
  u8 area;
  u16 date;
  u8 usf_mask;
};

struct Block {
  bool active;
  u8 bursts;                  // bursts taken so far
  bool whole;                 // every burst so far heard this block
  u32 block_fn;
  DspAirBurst last;
};

// Packet blocks: the flag, result and data places of downlink block b (the b-th slot
// received), the coding and data places of uplink block n, and the block sizes in octets
// by coding scheme CS-1..CS-4.
constexpr u16 kRxPdchFlag[4] = {0x0040, 0x0080, 0x0100, 0x0200};
constexpr u32 kRxPdchStatus[4] = {0x172, 0x212, 0x2B2, 0x352};
constexpr u32 kTxPdchMode[4] = {0x406, 0x4A6, 0x544, 0x57C};
constexpr u32 kPdchSize[4] = {23, 34, 40, 54};
// Receive slots, relative to the first, of the slot pattern codes in DPRAM 0x14 bits 8..10.
constexpr u8 kSlotPattern[8] = {0x1, 0x3, 0x5, 0x7, 0x9, 0xB, 0xD, 0xF};

struct PacketSlot {
  u32 block_fn;
  u8 bursts;                  // bits of the bursts heard of that block
};

// First frames of the traffic blocks of a 26-multiframe (frame 12 is the SACCH's, 25 idle).
constexpr u8 kTchFBlockStarts[6] = {0, 4, 8, 13, 17, 21};

struct Search {
  bool active;
  bool immediate;             // the SCH follows a FCCH found
  bool sch_next;              // a FCCH was found: the next frame's SCH is read
  u8 band;
  u16 arfcn;
  u64 since_frame;            // the first frame searched
};

struct Pending {
  u64 due_frame;
  std::function<void()> publish;
};

struct Radio {
  // Taken at the frame start.
  std::array<u16, kAreaCount * kAreaWords> areas{};
  u16 rx_command[2]{};
  u8 search_command = 0;      // the search command in window 1's word (0: none)
  u16 tx_command = 0;
  u32 block_start = 0;
  u8 usf_outcome = 0;
  u16 tx_modes[8]{};          // the transmit-mode words of the USF outcomes (0x1C..0x2A)
  std::vector<Descriptor> frame_lists;
  std::vector<VtimeEventId> events;
  Block blocks[2]{};
  PacketSlot packet[8]{};     // by timeslot
  PacketSlot speech{};        // the speech frame being heard
  std::deque<std::array<u8, DSP_SPEECH_FRAME_BYTES>> looped;  // heard frames the test loop sends back
  u8 packet_tx = 0;           // packet blocks sent in this frame
  Search search{};
  std::vector<Pending> pending;
  u64 frame = 0;
  // How late the handset's frame boundary lies against the network's, in quarter bits:
  // the lengths of its frames beyond 5000 summed (a timing correction moves the boundary;
  // a stretched frame's surplus is given back by the next one). Gaps of a frame or more
  // (the clock stopped) are not counted: the lockstep counts frames, not time.
  u64 last_start_t13 = 0;
  s64 late_qb = 0;
};

Radio g_radio;
const DspAir* g_air = nullptr;  // the board's wiring: survives resets

std::deque<DspRfWrite> g_rf_writes;
std::deque<DspListRun> g_list_runs;
std::deque<DspRxWindow> g_rx_windows;
std::deque<DspTxSlot> g_tx_slots;

template <typename T>
void keep(std::deque<T>& d, const T& v) {
  d.push_back(v);
  if (d.size() > DSP_RECORDS) d.pop_front();
}

// ---- the channel from the register words -------------------------------------------------------
// The synthesiser word of a channel, as the hardware layer computes it (receive: with the
// band's receive offset).
u32 synthesiser(u8 band, u16 n, bool receive) {
  double f = 0;
  u32 k = 0;
  switch (band) {
    case DSP_BAND_900: f = 890.0 + 0.2 * (n >= 125 ? static_cast<int>(n) - 1024 : n); k = 451; break;
    case DSP_BAND_1800: f = 1710.2 + 0.2 * (static_cast<int>(n) - 512); k = 951; break;
    case DSP_BAND_1900: f = 1850.2 + 0.2 * (static_cast<int>(n) - 512); k = 801; break;
    default: f = 824.2 + 0.2 * (static_cast<int>(n) - 128); k = 451; break;
  }
  return static_cast<u32>(static_cast<int>(10.0 * f - 2.0)) + (receive ? k : 0);
}

struct ChannelRange {
  u8 band;
  u16 first;
  u16 last;
};
constexpr std::array<ChannelRange, 5> kChannels = {{
    {DSP_BAND_900, 0, 124}, {DSP_BAND_900, 975, 1023}, {DSP_BAND_1800, 512, 885}, {DSP_BAND_1900, 512, 810},
    {DSP_BAND_850, 128, 251},
}};

u32 area_word24(u8 area, u32 event) {
  const u16 lo = g_radio.areas[area * kAreaWords + 2 * event];
  const u16 hi = g_radio.areas[area * kAreaWords + 2 * event + 1];
  return (static_cast<u32>(hi) << 8 | lo >> 8) & 0xFFFFFF;
}

// The band and channel an area tunes to (and whether a receive word is a multislot one);
// false when its words name none.
bool area_channel(u8 area, bool receive, u8* band, u16* arfcn, bool* multislot = nullptr) {
  *band = static_cast<u8>((area_word24(area, 0) >> 14) & 3);
  const u32 t = area_word24(area, 1) & 0xFFFF;
  for (const ChannelRange& r : kChannels) {
    if (r.band != *band) continue;
    for (u32 n = r.first; n <= r.last; ++n) {
      const u32 want = synthesiser(*band, static_cast<u16>(n), receive);
      if (t == want || (receive && t + 1 == want)) {  // a multislot reception is one lower
        *arfcn = static_cast<u16>(n);
        if (multislot != nullptr) *multislot = t != want;
        return true;
      }
    }
  }
  return false;
}

// ---- the air ---------------------------------------------------------------------------------------
// The network's frame and timeslot at `date` quarter bits into model frame `frame`, with
// the uplink three slots behind.
bool air_position(u64 frame, u32 date, bool uplink, u32* fn, u8* tn) {
  u32 base = 0;
  if (g_air == nullptr || !g_air->frame_number(frame, &base)) return false;
  const s64 at = static_cast<s64>(date) + g_radio.late_qb + kQuarterBitsPerSlot / 2;
  s32 slot = static_cast<s32>(at >= 0 ? at / kQuarterBitsPerSlot : (at - kQuarterBitsPerSlot + 1) / kQuarterBitsPerSlot);
  if (uplink) slot -= 3;
  s32 frames = slot >= 0 ? slot / 8 : -1;
  slot -= frames * 8;
  *fn = static_cast<u32>((static_cast<s64>(base) + frames + 2715648) % 2715648);
  *tn = static_cast<u8>(slot);
  return true;
}

void hear(u8 band, u16 arfcn, u32 fn, u8 tn, DspAirBurst* out) {
  *out = DspAirBurst{};
  out->level_dbm = -110;
  if (g_air != nullptr) g_air->hear(band, arfcn, fn, tn, out);
}

void later(u64 due_frame, std::function<void()> publish) { g_radio.pending.push_back({due_frame, std::move(publish)}); }

void set_words(u32 offset, const u16* words, u32 n) {
  for (u32 i = 0; i < n; ++i) dsp_dpram_set(offset + 2 * i, words[i]);
}

// Block octets as words, low octet first.
void set_octets(u32 offset, const u8* octets, u32 len, u32 words) {
  for (u32 i = 0; i < words; ++i) {
    const u8 lo = 2 * i < len ? octets[2 * i] : 0;
    const u8 hi = 2 * i + 1 < len ? octets[2 * i + 1] : 0;
    dsp_dpram_set(offset + 2 * i, static_cast<u16>(lo | hi << 8));
  }
}

u16 power_word(u8 window, s8 level) {
  const s16 reference = window < 2 ? static_cast<s16>(dsp_dpram(0xD4 + 2 * window)) : 0;
  return static_cast<u16>(4 * (level - reference));
}

// ---- receive windows -------------------------------------------------------------------------------
void publish_sch(const DspAirBurst& b) {
  if (b.kind == DSP_AIR_SCH) {
    dsp_dpram_set(0x138, 0);
    dsp_dpram_set(0x13A, static_cast<u16>(b.sch[0] | b.sch[1] << 8));
    dsp_dpram_set(0x13C, static_cast<u16>(b.sch[2] | b.sch[3] << 8));
  } else {
    dsp_dpram_set(0x138, 1);
  }
  const u16 m[3] = {46, 0, static_cast<u16>(b.snr_db)};
  set_words(0xF6, m, 3);
  dsp_raise(1, 0x0001);
  dsp_raise(3, 0x0002);
}

void publish_fch(const DspAirBurst& b) {
  const u16 r[3] = {34, 0, static_cast<u16>(0x100 + std::max<s8>(b.snr_db, 0))};
  set_words(0xEE, r, 3);
  dsp_raise(2, 0x0002);
  dsp_raise(3, 0x0002);
}

void decode_block(u8 w, u32 date) {
  const Block blk = g_radio.blocks[w];
  g_radio.blocks[w].active = false;
  const bool ok = blk.whole && blk.last.kind == DSP_AIR_BLOCK;
  const u64 due = g_radio.frame + (date > kLateBlockDate ? 2 : 1);
  later(due, [w, ok, blk] {
    const u32 status = w == 0 ? 0x13E : 0x158;
    set_octets(status + 2, blk.last.block, ok ? blk.last.block_len : 0, 12);
    dsp_dpram_set(status, ok ? 0 : 1);
    if (w == 0) {
      const u16 q[3] = {static_cast<u16>(ok ? 0x10 : 0xFF), 0, static_cast<u16>(ok ? 0 : 7)};
      dsp_dpram_set(0x5B8, q[0]);
      dsp_dpram_set(0x5BA, q[1]);
      dsp_dpram_set(0x5C4, q[2]);
    }
    dsp_raise(1, w == 0 ? 0x0002 : 0x0400);
  });
}

bool speech_channel() { return (dsp_dpram(0x30) & 0xFF) == 2; }

bool tch_f_block_start(u32 fn) {
  return std::find(std::begin(kTchFBlockStarts), std::end(kTchFBlockStarts), fn % 26) != std::end(kTchFBlockStarts);
}

// A burst of a speech frame: the frame goes to the decoder with its fourth burst, when all
// four were heard.
void speech_burst(const DspAirBurst& b) {
  if (b.kind != DSP_AIR_SPEECH || !speech_channel() || b.burst > 3) return;
  PacketSlot& s = g_radio.speech;
  if (b.block_fn != s.block_fn || b.burst == 0) s = PacketSlot{b.block_fn, 0};
  s.bursts = static_cast<u8>(s.bursts | 1u << b.burst);
  if (b.burst != 3 || s.bursts != 0xF) return;
  if (dsp_dpram(0x3C) == 0) {
    dsp_audio_downlink_speech(b.block);
    return;
  }
  dsp_audio_speech_looped();
  if (g_radio.looped.size() >= 2) g_radio.looped.pop_front();
  std::array<u8, DSP_SPEECH_FRAME_BYTES> f{};
  std::copy(b.block, b.block + DSP_SPEECH_FRAME_BYTES, f.begin());
  g_radio.looped.push_back(f);
}

// The speech frame of an uplink block: the microphone's, or in a test loop the next frame
// heard; false when none waits.
bool speech_frame(u8* frame) {
  if (dsp_dpram(0x3C) == 0) return dsp_audio_uplink_speech(frame);
  dsp_audio_speech_stolen();
  if (g_radio.looped.empty()) return false;
  std::copy(g_radio.looped.front().begin(), g_radio.looped.front().end(), frame);
  g_radio.looped.pop_front();
  return true;
}

void normal_burst(u8 w, u32 date, const DspAirBurst& b) {
  speech_burst(b);
  const u16 level = power_word(w, b.level_dbm);
  const u16 snr = static_cast<u16>(b.snr_db);
  later(g_radio.frame + 1, [w, level, snr] {
    const u16 r[6] = {level, 12, 0, snr, 0, 0};
    set_words(w == 0 ? 0xFC : 0x12C, r, 6);
    dsp_raise(3, static_cast<u16>(1u << w));
  });
  Block& blk = g_radio.blocks[w];
  if (!blk.active) return;
  const bool same = b.kind == DSP_AIR_BLOCK && b.burst == blk.bursts && (blk.bursts == 0 || b.block_fn == blk.block_fn);
  blk.whole = blk.whole && same;
  if (b.kind == DSP_AIR_BLOCK) blk.block_fn = b.block_fn;
  blk.last = b;
  if (++blk.bursts == 4) decode_block(w, date);
}

u8 coding_scheme(u8 len) {
  u8 cs = 0;
  while (cs < 3 && len > kPdchSize[cs]) ++cs;
  return cs;
}

// The USF outcome (bit j: USF j seen on its slot) from the blocks decoded this frame, by
// the USF word at 0x1A: values in bits 1..3, 5..7, 9..11, a used flag cleared in bits 4,
// 8, 12, the first USF slot relative to the first received slot in bits 13..15.
void usf_outcome(u8 first_tn, const u8* usf_by_tn) {
  const u16 config = dsp_dpram(0x1A);
  if ((config & 1) == 0) return;
  const u32 base = first_tn + (config >> 13);
  u16 outcome = 0;
  for (u32 j = 0; j < 3 && base + j < 8; ++j) {
    const bool used = (config & (1u << (4 + 4 * j))) == 0;
    const u8 value = static_cast<u8>((config >> (1 + 4 * j)) & 7);
    if (used && usf_by_tn[base + j] == value) outcome = static_cast<u16>(outcome | 1u << j);
  }
  dsp_dpram_set(0x56, static_cast<u16>((dsp_dpram(0x56) & ~0xFu) | 1 | outcome << 1));
}

// A multislot packet reception: each slot of the pattern is heard; a slot whose block is
// complete (its fourth burst, all four heard) is decoded into block b, b counting the
// slots received. Blocks 0 and 1 are published at the next frame start, 2 and 3 one frame
// later (decoding time); the USF outcome with the first of them.
void packet_window(u8 band, u16 arfcn, u32 date) {
  u32 fn = 0;
  u8 tn = 0;
  if (!air_position(g_radio.frame, date, false, &fn, &tn)) return;
  const u8 pattern = kSlotPattern[(g_radio.rx_command[0] >> 8) & 7];
  u8 usf[8];
  std::fill(std::begin(usf), std::end(usf), 0xFF);
  u8 b = 0;
  for (u32 r = 0; r < 4 && tn + r < 8; ++r) {
    if ((pattern & (1u << r)) == 0) continue;
    const u8 slot = static_cast<u8>(tn + r);
    DspAirBurst burst{};
    hear(band, arfcn, fn, slot, &burst);
    PacketSlot& ps = g_radio.packet[slot];
    if (burst.kind != DSP_AIR_BLOCK) {
      ps = PacketSlot{};
      ++b;
      continue;
    }
    if (burst.block_fn != ps.block_fn) ps = PacketSlot{burst.block_fn, 0};
    ps.bursts = static_cast<u8>(ps.bursts | 1u << burst.burst);
    if (burst.burst == 3) {
      const bool ok = ps.bursts == 0xF;
      if (ok) usf[slot] = burst.block[0] & 7;
      const u8 cs = coding_scheme(burst.block_len);
      later(g_radio.frame + (b < 2 ? 1 : 2), [b, ok, cs, burst] {
        set_octets(kRxPdchStatus[b] + 2, burst.block, ok ? burst.block_len : 0, (kPdchSize[cs] + 1) / 2);
        dsp_dpram_set(kRxPdchStatus[b], static_cast<u16>(cs | (ok ? 0 : 0x10)));
        dsp_dpram_set(0x5C8 + 2 * b, static_cast<u16>(ok ? 0 : 7));
        dsp_dpram_set(0x3F0 + 4 * b, static_cast<u16>(ok ? 0x10 : 0xFF));
        dsp_dpram_set(0x3F2 + 4 * b, 0);
        dsp_raise(1, kRxPdchFlag[b]);
      });
    }
    ++b;
  }
  const bool any = std::any_of(std::begin(usf), std::end(usf), [](u8 u) { return u != 0xFF; });
  if (any) later(g_radio.frame + 1, [tn, usf_copy = std::to_array(usf)] { usf_outcome(tn, usf_copy.data()); });
  later(g_radio.frame + 1, [] { dsp_raise(3, 0x0001); });
}

void open_window(u8 w, u32 date) {
  u8 band = 0;
  u16 arfcn = 0;
  bool multislot = false;
  if (!area_channel(w, true, &band, &arfcn, &multislot)) return;
  u8 kind = DSP_RX_POWER;
  if (w == 1 && g_radio.search_command != 0) {
    const u8 s = g_radio.search_command;
    kind = (s == 1 || s == 5) ? DSP_RX_FCH : DSP_RX_SCH;
    if (kind == DSP_RX_FCH) g_radio.search = Search{true, s == 5, false, band, arfcn, g_radio.frame};
  } else if (w < 2) {
    switch (g_radio.rx_command[w] & 0xF) {
      case 3: kind = DSP_RX_NORMAL; break;
      case 4: kind = DSP_RX_INTERFERENCE; break;
      case 7: kind = DSP_RX_MULTISLOT; break;
      default: kind = DSP_RX_POWER; break;
    }
  }
  if (w == 0 && multislot && (kind == DSP_RX_NORMAL || kind == DSP_RX_MULTISLOT)) kind = DSP_RX_MULTISLOT;
  u32 fn = 0;
  u8 tn = 0;
  const bool heard = air_position(g_radio.frame, date, false, &fn, &tn);
  keep(g_rx_windows, DspRxWindow{g_radio.frame, static_cast<u16>(date), w, kind, band, arfcn, fn, tn});
  if (kind == DSP_RX_MULTISLOT) {
    packet_window(band, arfcn, date);
    return;
  }
  DspAirBurst b{};
  if (heard) {
    hear(band, arfcn, fn, tn, &b);
  } else {
    b.level_dbm = -110;
  }
  switch (kind) {
    case DSP_RX_FCH: return;  // searched frame by frame
    case DSP_RX_SCH: later(g_radio.frame + 1, [b] { publish_sch(b); }); return;
    case DSP_RX_NORMAL: normal_burst(w, date, b); return;
    default: {
      const u16 level = power_word(w, b.level_dbm);
      later(g_radio.frame + 1, [w, level] {
        dsp_dpram_set(0xDC + 2 * w, level);
        dsp_raise(3, static_cast<u16>(1u << w));
      });
      return;
    }
  }
}

// The search looks at timeslot 0 of the frame that just ended.
void search_frame() {
  Search& s = g_radio.search;
  if (!s.active || g_radio.frame == 0 || g_radio.frame - 1 < s.since_frame) return;
  u32 fn = 0;
  u8 tn = 0;
  if (!air_position(g_radio.frame - 1, 0, false, &fn, &tn)) return;
  DspAirBurst b{};
  hear(s.band, s.arfcn, fn, 0, &b);
  if (s.sch_next) {
    s.active = false;
    publish_sch(b);
    return;
  }
  if (b.kind == DSP_AIR_FCCH) {
    publish_fch(b);
    s.sch_next = s.immediate;
    s.active = s.immediate;
    return;
  }
  dsp_raise(3, 0x0002);  // the search window's frame is done, nothing found yet
}

// ---- transmit slots -------------------------------------------------------------------------------
// The traffic channel of the channel-type word (DPRAM 0x30: the type in the low octet, 2,
// 130, 6, 8, 10, 12 full rate, 3 and 7 half rate; bit 8 the half-rate sub-channel).
DspTraffic traffic_of(u16 word) {
  switch (word & 0xFF) {
    case 2: case 6: case 8: case 10: case 12: case 130: return DSP_TCH_FULL;
    case 3: case 7: return DSP_TCH_HALF;
    default: return DSP_TCH_NONE;
  }
}

void send(u8 kind, u8 band, u16 arfcn, u32 fn, u8 tn, const u8* data, u8 len) {
  if (g_air == nullptr) return;
  const u16 type = dsp_dpram(0x30);
  const DspUplink up{kind, band, arfcn, fn, tn, data, len, traffic_of(type), static_cast<u8>((type >> 8) & 1)};
  g_air->send(&up);
}

// Takes the uplink buffer at `offset` (words) announced by FRU_sc<reg> `bit`.
bool take(u32 reg, u16 bit, u32 offset, u32 words, u8 len, u8 kind, u8 band, u16 arfcn, u32 fn, u8 tn) {
  if ((g_dsp.sc[reg] & bit) == 0) return false;
  dsp_take(reg, bit);
  u8 octets[28];
  for (u32 i = 0; i < words; ++i) {
    const u16 w = dsp_dpram(offset + 2 * i);
    octets[2 * i] = static_cast<u8>(w);
    octets[2 * i + 1] = static_cast<u8>(w >> 8);
  }
  send(kind, band, arfcn, fn, tn, octets, len);
  return true;
}

void open_slot(u8 area, u32 date) {
  u8 band = 0;
  u16 arfcn = 0;
  if (!area_channel(area, false, &band, &arfcn)) return;
  const bool access = (g_radio.tx_command & 0xFF) == 31;
  u32 fn = 0;
  u8 tn = 0;
  air_position(g_radio.frame, date, true, &fn, &tn);
  keep(g_tx_slots, DspTxSlot{g_radio.frame, static_cast<u16>(date), area, band, arfcn, fn, tn, access});
  if (access) {
    if ((g_dsp.sc[2] & 0x0001) == 0) return;
    dsp_take(2, 0x0001);
    const u16 rach = dsp_dpram(0x404);
    const u8 ra[2] = {static_cast<u8>(rach), static_cast<u8>(rach >> 8)};
    send(DSP_UP_ACCESS, band, arfcn, fn, tn, ra, rach > 0xFF ? 2 : 1);
    return;
  }
  // A packet transfer (0x1A bit 0) whose transmit-mode word for the frame's USF outcome
  // (0x1C + 2r) has its enable bit: the k-th slot sent takes the uplink block named by
  // bits 8 + 2k of the word.
  const u16 mode = g_radio.tx_modes[g_radio.usf_outcome];
  if ((dsp_dpram(0x1A) & 1) != 0 && (mode & 1) != 0 && g_radio.packet_tx < 4) {
    const u8 n = static_cast<u8>((mode >> (8 + 2 * g_radio.packet_tx)) & 3);
    ++g_radio.packet_tx;
    const u8 len = static_cast<u8>(kPdchSize[dsp_dpram(kTxPdchMode[n]) & 3]);
    u8 octets[DSP_BLOCK_MAX];
    for (u32 i = 0; i < len; ++i) {
      const u16 w = dsp_dpram(kTxPdchMode[n] + 2 + 2 * (i / 2));
      octets[i] = static_cast<u8>(i % 2 == 0 ? w : w >> 8);
    }
    send(DSP_UP_PDTCH, band, arfcn, fn, tn, octets, len);
    return;
  }
  if ((g_radio.block_start & 0x2) != 0) {
    g_radio.block_start &= ~0x2u;
    if (take(1, 0x0008, 0x474, 12, 23, DSP_UP_CONTROL, band, arfcn, fn, tn)) return;
  }
  const bool speech = speech_channel() && tch_f_block_start(fn);
  if (take(2, 0x0002, 0x48C, 12, 23, DSP_UP_FACCH, band, arfcn, fn, tn)) {
    if (speech) dsp_audio_speech_stolen();
    return;
  }
  if (take(2, 0x0010, 0x408, 14, 28, DSP_UP_DATA, band, arfcn, fn, tn)) return;
  u8 frame[DSP_SPEECH_FRAME_BYTES];
  if (speech && speech_frame(frame)) send(DSP_UP_SPEECH, band, arfcn, fn, tn, frame, sizeof frame);
}

// ---- the frame's lists ---------------------------------------------------------------------------
void run_list(void* arg) {
  const u32 i = static_cast<u32>(reinterpret_cast<uintptr_t>(arg));
  if (i >= g_radio.frame_lists.size()) return;
  const Descriptor d = g_radio.frame_lists[i];
  const bool ran = (d.usf_mask & (1u << g_radio.usf_outcome)) == 0;
  keep(g_list_runs, DspListRun{g_radio.frame, d.date, d.list, d.area, d.usf_mask, ran});
  if (!ran) return;
  const bool start = d.list == DSP_LIST_START_RX || d.list == DSP_LIST_START_TX || d.list == DSP_LIST_START_TX_8PSK;
  if (start) {
    for (u32 e = 0; e < kAreaWords / 2; ++e) {
      const u16 lo = g_radio.areas[d.area * kAreaWords + 2 * e];
      const u16 hi = g_radio.areas[d.area * kAreaWords + 2 * e + 1];
      if (lo != 0 || hi != 0) dsp_record_rf(g_radio.frame, d.date, 0, d.area, lo, hi);
    }
  }
  if (d.list == DSP_LIST_START_RX) open_window(d.area, d.date);
  if (d.list == DSP_LIST_STOP_RX && d.area == 1) g_radio.search.active = g_radio.search.sch_next;
  if (d.list == DSP_LIST_START_TX || d.list == DSP_LIST_START_TX_8PSK) open_slot(d.area, d.date);
}

void take_programming() {
  for (u32 i = 0; i < g_radio.areas.size(); ++i) g_radio.areas[i] = dsp_dpram(kAreas + 2 * i);
  g_radio.rx_command[0] = dsp_dpram(0x14);
  // Window 1's receive command word carries the search commands in the same bits.
  g_radio.rx_command[1] = dsp_dpram(0x16);
  const u8 search = g_radio.rx_command[1] & 0xF;
  g_radio.search_command = (search == 1 || search == 2 || search == 5 || search == 6) ? search : 0;
  g_radio.tx_command = dsp_dpram(0x18);
  const u32 starts = dsp_dpram32(0x2C);
  g_radio.block_start = starts;
  if ((starts & 0x4) != 0) g_radio.blocks[0] = Block{true, 0, true, 0, {}};
  if ((starts & 0x8) != 0) g_radio.blocks[1] = Block{true, 0, true, 0, {}};
  dsp_dpram_set(0x2C, static_cast<u16>(starts & ~0x1Eu));
  g_radio.usf_outcome = static_cast<u8>((dsp_dpram(0x56) >> 1) & 7);
  for (u32 r = 0; r < 8; ++r) g_radio.tx_modes[r] = dsp_dpram(0x1C + 2 * r);
  g_radio.packet_tx = 0;

  g_radio.frame_lists.clear();
  const u32 mask = dsp_dpram32(kDescriptorMask);
  for (u32 i = 0; i < kDescriptorCount; ++i) {
    if ((mask & (1u << i)) == 0) continue;
    const u16 w0 = dsp_dpram(kDescriptors + 6 * i);
    const u16 w1 = dsp_dpram(kDescriptors + 6 * i + 2);
    const u16 w2 = dsp_dpram(kDescriptors + 6 * i + 4);
    const u8 offset = static_cast<u8>(w0);
    const u8 length = static_cast<u8>((w0 >> 8) & 0x1F);
    const auto shape = std::find_if(kLists.begin(), kLists.end(),
                                    [&](const ListShape& s) { return s.offset == offset && s.length == length; });
    if (shape == kLists.end()) {
      dsp_error(DSP_ERR_DESCRIPTOR);
      continue;
    }
    g_radio.frame_lists.push_back(
        Descriptor{shape->list, static_cast<u8>(w0 >> 13), static_cast<u16>(w1 & 0x7FFF), static_cast<u8>(w2)});
  }
  std::stable_sort(g_radio.frame_lists.begin(), g_radio.frame_lists.end(),
                   [](const Descriptor& a, const Descriptor& b) { return a.date < b.date; });
  const u64 start_t13 = timebase_model_frame_start_t13();
  for (u32 i = 0; i < g_radio.frame_lists.size(); ++i) {
    const u64 at = chip_t13_to_ns_ceil(start_t13 + g_radio.frame_lists[i].date * CHIP_T13_PER_QUARTER_BIT);
    g_radio.events.push_back(
        vtime_schedule_at(std::max(at, vtime_now_ns()), run_list, reinterpret_cast<void*>(static_cast<uintptr_t>(i)), "dsp list"));
  }
}

void cancel_events() {
  for (VtimeEventId e : g_radio.events) vtime_cancel(e);
  g_radio.events.clear();
}

}  // namespace

void dsp_radio_reset() {
  cancel_events();
  g_radio = Radio{};
}

void dsp_radio_clear_records() {
  g_rf_writes.clear();
  g_list_runs.clear();
  g_rx_windows.clear();
  g_tx_slots.clear();
}

void dsp_radio_frame() {
  cancel_events();  // lists of the last frame that did not run (dates beyond its end)
  g_radio.frame = timebase_model_frames();
  const u64 start_t13 = timebase_model_frame_start_t13();
  constexpr s64 kFrameT13 = 5000 * static_cast<s64>(CHIP_T13_PER_QUARTER_BIT);
  if (g_radio.last_start_t13 != 0 && start_t13 > g_radio.last_start_t13) {
    const s64 surplus = static_cast<s64>(start_t13 - g_radio.last_start_t13) - kFrameT13;
    if (surplus > -kFrameT13 && surplus < kFrameT13) g_radio.late_qb += surplus / static_cast<s64>(CHIP_T13_PER_QUARTER_BIT);
  }
  g_radio.last_start_t13 = start_t13;
  std::vector<Pending> due;
  std::vector<Pending> rest;
  for (Pending& p : g_radio.pending) (p.due_frame <= g_radio.frame ? due : rest).push_back(std::move(p));
  g_radio.pending = std::move(rest);
  for (Pending& p : due) p.publish();
  search_frame();
  take_programming();
}

void dsp_record_rf(u64 frame, u16 date, u16 command, u8 area, u16 word_low, u16 word_high) {
  const u32 w = (static_cast<u32>(word_high) << 8 | word_low >> 8) & 0xFFFFFF;
  keep(g_rf_writes, DspRfWrite{frame, date, command, area, static_cast<u8>(w >> 16), static_cast<u16>(w)});
}

const char* dsp_list_name(u8 list) { return list < std::size(kListNames) ? kListNames[list] : "?"; }
const std::deque<DspRfWrite>& dsp_model_rf_writes() { return g_rf_writes; }
const std::deque<DspListRun>& dsp_model_list_runs() { return g_list_runs; }
const std::deque<DspRxWindow>& dsp_model_rx_windows() { return g_rx_windows; }
const std::deque<DspTxSlot>& dsp_model_tx_slots() { return g_tx_slots; }
void dsp_model_connect_air(const DspAir* air) { g_air = air; }
