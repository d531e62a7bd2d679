// The radio port (see radio/radio_port.h).
//
// What it keeps: the blocks heard per carrier, timeslot and first frame (a block answers
// for the four frames from its first one; a TCH/H block for the four frames of its
// sub-channel from its first one; a traffic channel's SACCH block for its first frame and
// the three 26 frames apart, one in each 26-multiframe), the FCCH and SCH bursts per carrier, timeslot
// and frame, and the last dedicated channel type heard per carrier and timeslot, which
// names the control blocks the DSP sends back on that timeslot. Entries older than
// kKeepFrames behind the newest frame heard are forgotten.
//
// Speech: a full-rate traffic channel's speech frames travel as GSMTAP voice blocks (channel
// type 0x10, the codec octet first: full rate only), both ways; one heard answers for the
// four frames from its first, like a FACCH/F block.
//
// Levels: a downlink datagram's signal level is the level heard, unless it is above 0 dBm
// (a network that fills the field with a constant): then -60 dBm. Uplink datagrams carry
// -60 dBm and a signal-to-noise ratio of 0.
#include "radio/radio_port.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <map>

#include "chip/dsp_backend.h"
#include "chip/timebase_backend.h"
#include "gsmtap/gsmtap.h"
#include "gsmtap/gsmtap_pcap.h"
#include "platform/machine.h"
#include "platform/vtime.h"

namespace {

constexpr u32 kHyperframe = 2715648;
constexpr u32 kKeepFrames = 2048;
constexpr s8 kUplinkLevel = -60;
static_assert(DSP_SPEECH_FRAME_BYTES == GSMTAP_FR_FRAME_BYTES, "the DSP's speech frames are GSM full-rate frames");

struct Heard {
  u8 kind;          // DspAirKind
  u8 channel;
  u8 sub_slot;
  u8 len;
  s8 level;
  s8 snr;
  u8 data[DSP_BLOCK_MAX];
};

struct Dedicated {
  u8 channel;  // without the ACCH flag
  u8 sub_slot;
};

struct Port {
  RadioPortConfig config;
  bool open = false;
  std::map<u64, Heard> heard;      // key: carrier, timeslot, frame
  std::map<u32, Dedicated> dedicated;  // key: carrier << 3 | timeslot
  std::vector<std::vector<u8>> uplink;
  u32 dropped = 0;
  s64 fn_offset = 0;               // network frame = model frame + offset
  u32 newest_fn = 0;
  GsmtapPcap pcap;
  int fd = -1;                     // the network's socket
  sockaddr_in to{};                // where uplink datagrams go
  const RadioPortLink* link = nullptr;  // the in-process network
  u32 next_marker = 0;             // lockstep: the next frame to mark
  u32 closed_fn = 0;               // lockstep: the last frame the network closed
  bool silent = false;             // lockstep on the socket: the network stopped answering
};

Port g_port;

u64 key(u16 arfcn, u8 tn, u32 fn) { return (static_cast<u64>(arfcn) << 3 | tn) << 32 | fn; }

void record(const u8* datagram, u32 len) {
  if (gsmtap_pcap_is_open(&g_port.pcap)) gsmtap_pcap_write(&g_port.pcap, vtime_now_ns(), datagram, len);
}

// Every datagram the port sends: recorded, then to the socket and the in-process network.
void to_network(const u8* datagram, u32 n) {
  record(datagram, n);
  if (g_port.fd >= 0) {
    ::sendto(g_port.fd, datagram, n, MSG_DONTWAIT, reinterpret_cast<const sockaddr*>(&g_port.to), sizeof g_port.to);
  }
  if (g_port.link != nullptr) g_port.link->uplink(g_port.link->context, datagram, n);
}

// Lockstep with a network on the socket: the frame is complete once the network closed
// it, however fast virtual time runs. A network silent for kSilentMs is not waited for
// again until it sends something.
constexpr int kSilentMs = 500;

void wait_for_close(u32 fn) {
  if (g_port.fd < 0 || g_port.link != nullptr) return;
  while (!g_port.silent && g_port.closed_fn != fn) {
    pollfd p{g_port.fd, POLLIN, 0};
    if (::poll(&p, 1, kSilentMs) <= 0) {
      g_port.silent = true;
      machine_log("radio", "the network closed no frame since %u: not waited for", g_port.closed_fn);
      return;
    }
    radio_port_poll_socket();
  }
}

// Lockstep: marks every frame from the next unmarked one up to `fn` (a frame already
// marked is behind us: nothing to do).
void mark_frames_to(u32 fn) {
  if (!g_port.config.lockstep) return;
  const u32 ahead = (fn + kHyperframe - g_port.next_marker) % kHyperframe;
  if (ahead >= kHyperframe / 2) return;
  for (u32 i = 0; i <= ahead; ++i) {
    GsmtapHeader h{};
    h.type = GSMTAP_TYPE_UM_BURST;
    h.sub_type = GSMTAP_BURST_NONE;
    h.arfcn = g_port.config.arfcn;
    h.pcs = g_port.config.band == DSP_BAND_1900;
    h.uplink = true;
    h.signal_dbm = kUplinkLevel;
    h.frame_number = g_port.next_marker;
    u8 datagram[GSMTAP_HEADER_BYTES];
    to_network(datagram, gsmtap_encode(h, nullptr, 0, datagram, sizeof datagram));
    wait_for_close(g_port.next_marker);  // one frame at a time: the socket's buffer holds it
    g_port.next_marker = (g_port.next_marker + 1) % kHyperframe;
  }
}

// ---- the antenna ---------------------------------------------------------------------------------
bool frame_number(u64 frame, u32* fn) {
  const s64 n = static_cast<s64>(frame % kHyperframe) + g_port.fn_offset;
  *fn = static_cast<u32>(((n % kHyperframe) + kHyperframe) % kHyperframe);
  mark_frames_to(*fn);
  return true;
}

bool derived(u16 arfcn, u32 fn, u8 tn, DspAirBurst* out) {
  const RadioPortConfig& c = g_port.config;
  if (!c.derive_sync || arfcn != c.arfcn || tn != 0) return false;
  const u32 t3 = fn % 51;
  if (t3 % 10 == 0 && t3 != 50) {
    out->kind = DSP_AIR_FCCH;
  } else if (t3 % 10 == 1) {
    out->kind = DSP_AIR_SCH;
    radio_port_sch_info(c.bsic, fn, out->sch);
  } else {
    return false;
  }
  out->level_dbm = kUplinkLevel;
  out->snr_db = 20;
  return true;
}

bool is_sacch_t(u8 channel) {
  return channel == (GSMTAP_CHAN_TCH_F | GSMTAP_CHAN_ACCH) || channel == (GSMTAP_CHAN_TCH_H | GSMTAP_CHAN_ACCH);
}

// The TCH/H sub-channel of a frame (0 or 1; -1 for the SACCH's and the idle frame).
int tch_h_sub(u32 fn) {
  const u32 t = fn % 26;
  if (t == 12 || t == 25) return -1;
  return static_cast<int>((t < 12 ? t : t - 13) % 2);
}

// Which burst of a block heard with its first frame `first` frame fn is: its channel's
// frames counted from the first (a TCH/H's sub-channel frames, a traffic SACCH's every 26th,
// else each frame); false beyond the block's four.
bool burst_of(const Heard& h, u32 first, u32 fn, u32* burst) {
  const u32 span = (fn + kHyperframe - first) % kHyperframe;
  if (is_sacch_t(h.channel)) {
    *burst = span / 26;
    return span % 26 == 0 && *burst < 4;
  }
  if (h.channel == GSMTAP_CHAN_TCH_H) {
    const int sub = tch_h_sub(first);
    if (sub < 0 || tch_h_sub(fn) != sub) return false;
    u32 n = 0;
    for (u32 i = 0; i < span; ++i) n += tch_h_sub((first + i) % kHyperframe) == sub ? 1 : 0;
    *burst = n;
    return n < 4;
  }
  *burst = span;
  return span < 4;
}

bool is_block(u8 kind) { return kind == DSP_AIR_BLOCK || kind == DSP_AIR_SPEECH; }

void hear(u8 band, u16 arfcn, u32 fn, u8 tn, DspAirBurst* out) {
  (void)band;
  if (derived(arfcn, fn, tn, out)) return;
  const auto burst = g_port.heard.find(key(arfcn, tn, fn));
  if (burst != g_port.heard.end() && !is_block(burst->second.kind)) {
    const Heard& h = burst->second;
    out->kind = h.kind;
    std::memcpy(out->sch, h.data, 4);
    out->level_dbm = h.level;
    out->snr_db = h.snr;
    return;
  }
  // The first frames a block answering fn may have: up to 7 frames back (a TCH/H block
  // spans 7 frames at most), or 26, 52 and 78 (a traffic SACCH's).
  static constexpr u32 kBack[11] = {0, 1, 2, 3, 4, 5, 6, 7, 26, 52, 78};
  for (const u32 back : kBack) {
    const u32 first = (fn + kHyperframe - back) % kHyperframe;
    const auto it = g_port.heard.find(key(arfcn, tn, first));
    u32 b = 0;
    if (it == g_port.heard.end() || !is_block(it->second.kind) || !burst_of(it->second, first, fn, &b)) continue;
    const Heard& h = it->second;
    out->kind = h.kind;
    std::memcpy(out->block, h.data, h.len);
    out->block_len = h.len;
    out->burst = static_cast<u8>(b);
    out->channel = h.channel;
    out->block_fn = first;
    out->level_dbm = h.level;
    out->snr_db = h.snr;
    return;
  }
}

// An uplink control block on an SDCCH/4 or SDCCH/8 timeslot, by the frame it starts in
// (TS 45.002 clause 7: the uplink lies 15 frames behind the downlink): its SACCH (the
// channel type with 0x80) or its SDCCH, and the sub-channel. False elsewhere.
bool sdcch_uplink(u8 heard, u32 fn, u8* type, u8* sub) {
  static constexpr u8 kSdcch4[4] = {37, 41, 47, 0};             // FN mod 51
  static constexpr u8 kSacch4[4] = {57, 61, 6, 10};             // FN mod 102
  static constexpr u8 kSdcch8[8] = {15, 19, 23, 27, 31, 35, 39, 43};
  static constexpr u8 kSacch8[8] = {47, 51, 55, 59, 98, 0, 4, 8};
  const bool four = heard == GSMTAP_CHAN_SDCCH4;
  if (!four && heard != GSMTAP_CHAN_SDCCH8) return false;
  const u32 n = four ? 4 : 8;
  for (u32 k = 0; k < n; ++k) {
    if (fn % 51 == (four ? kSdcch4 : kSdcch8)[k]) {
      *type = heard;
      *sub = static_cast<u8>(k);
      return true;
    }
    if (fn % 102 == (four ? kSacch4 : kSacch8)[k]) {
      *type = static_cast<u8>(heard | GSMTAP_CHAN_ACCH);
      *sub = static_cast<u8>(k);
      return true;
    }
  }
  return false;
}

u8 uplink_channel(const DspUplink* up, u8* sub_slot) {
  const u32 k = static_cast<u32>(up->arfcn) << 3 | up->tn;
  const auto d = g_port.dedicated.find(k);
  const u8 heard = d == g_port.dedicated.end() ? static_cast<u8>(GSMTAP_CHAN_SDCCH4) : d->second.channel;
  *sub_slot = d == g_port.dedicated.end() ? 0 : d->second.sub_slot;
  // A traffic channel's type and sub-channel as the DSP was set, else as heard.
  const bool half = up->traffic == DSP_TCH_HALF || (up->traffic == DSP_TCH_NONE && heard == GSMTAP_CHAN_TCH_H);
  const u8 tch = half ? GSMTAP_CHAN_TCH_H : GSMTAP_CHAN_TCH_F;
  if (up->traffic == DSP_TCH_HALF) *sub_slot = up->sub_channel;
  if (up->traffic == DSP_TCH_FULL) *sub_slot = 0;
  switch (up->kind) {
    case DSP_UP_ACCESS: *sub_slot = 0; return GSMTAP_CHAN_RACH;
    case DSP_UP_FACCH: return tch;
    case DSP_UP_DATA: return tch;
    case DSP_UP_PDTCH: *sub_slot = 0; return GSMTAP_CHAN_PDCH;
    case DSP_UP_SPEECH: *sub_slot = 0; return GSMTAP_CHAN_VOICE_F;
    default: {
      u8 type = 0;
      if (sdcch_uplink(heard, up->fn, &type, sub_slot)) return type;
      // A control block on a traffic timeslot is its SACCH.
      if (up->traffic != DSP_TCH_NONE || heard == GSMTAP_CHAN_TCH_F || heard == GSMTAP_CHAN_TCH_H) {
        return static_cast<u8>(tch | GSMTAP_CHAN_ACCH);
      }
      return heard;
    }
  }
}

void send(const DspUplink* up) {
  GsmtapHeader h{};
  h.type = GSMTAP_TYPE_UM;
  h.timeslot = up->tn;
  h.arfcn = up->arfcn;
  h.uplink = true;
  h.pcs = up->band == DSP_BAND_1900;
  h.signal_dbm = kUplinkLevel;
  h.snr_db = 0;
  h.frame_number = up->fn;
  h.sub_type = uplink_channel(up, &h.sub_slot);
  // A speech frame goes behind its codec octet.
  std::vector<u8> payload;
  if (up->kind == DSP_UP_SPEECH) payload.push_back(GSMTAP_VOICE_FR);
  payload.insert(payload.end(), up->data, up->data + up->len);
  std::vector<u8> datagram(GSMTAP_HEADER_BYTES + payload.size());
  const u32 n = gsmtap_encode(h, payload.data(), static_cast<u32>(payload.size()), datagram.data(), static_cast<u32>(datagram.size()));
  datagram.resize(n);
  to_network(datagram.data(), n);
  g_port.uplink.push_back(std::move(datagram));
}

constexpr DspAir kAir = {frame_number, hear, send};

// ---- downlink datagrams ------------------------------------------------------------------------
bool dedicated_type(u8 channel) {
  switch (channel & ~GSMTAP_CHAN_ACCH) {
    case GSMTAP_CHAN_SDCCH:
    case GSMTAP_CHAN_SDCCH4:
    case GSMTAP_CHAN_SDCCH8:
    case GSMTAP_CHAN_TCH_F:
    case GSMTAP_CHAN_TCH_H: return true;
    default: return false;
  }
}

// Checks a datagram's type and length; fills what the DSP will hear (a frame marker is
// taken with kind DSP_AIR_NOTHING).
bool accept(const GsmtapHeader& h, const u8* payload, u32 len, Heard* out) {
  *out = Heard{};
  out->level = h.signal_dbm > 0 ? kUplinkLevel : h.signal_dbm;
  out->snr = h.snr_db;
  out->channel = h.sub_type;
  out->sub_slot = h.sub_slot;
  if (h.uplink || h.timeslot > 7) return false;
  if (h.type == GSMTAP_TYPE_UM_BURST) {
    if (h.sub_type == GSMTAP_BURST_NONE && len == 0) {
      out->kind = DSP_AIR_NOTHING;
      return true;
    }
    if (h.sub_type == GSMTAP_BURST_FCCH) {
      out->kind = DSP_AIR_FCCH;
      return true;
    }
    if (h.sub_type == GSMTAP_BURST_SCH && len >= 4) {
      out->kind = DSP_AIR_SCH;
      std::memcpy(out->data, payload, 4);
      return true;
    }
    return false;
  }
  if (h.type != GSMTAP_TYPE_UM) return false;
  if (h.sub_type == GSMTAP_CHAN_VOICE_F) {
    // A full-rate speech frame behind its codec octet; other codecs are not carried.
    if (len != 1 + GSMTAP_FR_FRAME_BYTES || payload[0] != GSMTAP_VOICE_FR) return false;
    out->kind = DSP_AIR_SPEECH;
    out->len = static_cast<u8>(GSMTAP_FR_FRAME_BYTES);
    std::memcpy(out->data, payload + 1, GSMTAP_FR_FRAME_BYTES);
    return true;
  }
  const u8 channel = h.sub_type & ~GSMTAP_CHAN_ACCH;
  const bool packet = channel == GSMTAP_CHAN_PDCH || channel == GSMTAP_CHAN_PACCH || channel == GSMTAP_CHAN_PTCCH;
  if (channel == GSMTAP_CHAN_UNKNOWN || channel == GSMTAP_CHAN_RACH || channel > GSMTAP_CHAN_CBCH51) return false;
  if (packet ? (len < 1 || len > DSP_BLOCK_MAX) : len != 23) return false;
  out->kind = DSP_AIR_BLOCK;
  out->len = static_cast<u8>(len);
  std::memcpy(out->data, payload, len);
  return true;
}

void forget_old() {
  if (g_port.heard.size() < 4 * kKeepFrames) return;
  const u32 newest = g_port.newest_fn;
  for (auto it = g_port.heard.begin(); it != g_port.heard.end();) {
    const u32 fn = static_cast<u32>(it->first);
    const u32 age = (newest + kHyperframe - fn) % kHyperframe;
    it = age > kKeepFrames && age < kHyperframe / 2 ? g_port.heard.erase(it) : std::next(it);
  }
}

void close_socket() {
  if (g_port.fd < 0) return;
  machine_unwatch_fd(g_port.fd);
  ::close(g_port.fd);
  g_port.fd = -1;
}

void socket_readable(void*, int) { radio_port_poll_socket(); }

}  // namespace

void radio_port_open(const RadioPortConfig& config) {
  gsmtap_pcap_close(&g_port.pcap);
  close_socket();
  g_port = Port{};
  g_port.config = config;
  g_port.open = true;
  g_port.fn_offset = config.first_fn;
  g_port.next_marker = config.first_fn % kHyperframe;
  g_port.closed_fn = (g_port.next_marker + kHyperframe - 1) % kHyperframe;
  dsp_model_connect_air(&kAir);
}

void radio_port_close() {
  dsp_model_connect_air(nullptr);
  g_port.link = nullptr;
  gsmtap_pcap_close(&g_port.pcap);
  close_socket();
  g_port.open = false;
}

bool radio_port_receive(const u8* datagram, u32 len) {
  GsmtapHeader h{};
  const u8* payload = nullptr;
  u32 payload_len = 0;
  Heard heard{};
  if (!g_port.open || gsmtap_decode(datagram, len, &h, &payload, &payload_len) != GSMTAP_OK ||
      h.frame_number >= kHyperframe || !accept(h, payload, payload_len, &heard)) {
    ++g_port.dropped;
    return false;
  }
  record(datagram, len);
  g_port.silent = false;
  if (heard.kind == DSP_AIR_NOTHING) {
    g_port.closed_fn = h.frame_number;
    return true;
  }
  if (g_port.config.follow_heard) {
    g_port.fn_offset = static_cast<s64>(h.frame_number) - static_cast<s64>(timebase_model_frames() % kHyperframe);
  }
  g_port.newest_fn = h.frame_number;
  if (heard.kind == DSP_AIR_BLOCK && dedicated_type(heard.channel)) {
    const u32 k = static_cast<u32>(h.arfcn) << 3 | h.timeslot;
    g_port.dedicated[k] = Dedicated{static_cast<u8>(heard.channel & ~GSMTAP_CHAN_ACCH), heard.sub_slot};
  }
  g_port.heard[key(h.arfcn, h.timeslot, h.frame_number)] = heard;
  forget_old();
  return true;
}

void radio_port_link(const RadioPortLink* link) { g_port.link = link; }
u32 radio_port_network_closed_frame() { return g_port.closed_fn; }

u32 radio_port_dropped() { return g_port.dropped; }
const std::vector<std::vector<u8>>& radio_port_uplink() { return g_port.uplink; }
bool radio_port_record(const char* pcap_path) { return gsmtap_pcap_open(&g_port.pcap, pcap_path); }

void radio_port_sch_info(u8 bsic, u32 fn, u8 out[4]) {
  const u32 t1 = fn / (26 * 51);
  const u32 t2 = fn % 26;
  const u32 t3p = (fn % 51 - 1) / 10;
  out[0] = static_cast<u8>((bsic & 0x3F) << 2 | (t1 >> 9 & 3));
  out[1] = static_cast<u8>(t1 >> 1);
  out[2] = static_cast<u8>((t1 & 1) << 7 | t2 << 2 | t3p >> 1);
  out[3] = static_cast<u8>(t3p & 1);
}

bool radio_port_attach_socket(const RadioPortSocket& socket) {
  close_socket();
  const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  const int on = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_port = htons(socket.listen_port);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(socket.send_port);
  bool ok = inet_pton(AF_INET, socket.listen_address, &local.sin_addr) == 1 &&
            inet_pton(AF_INET, socket.send_address, &to.sin_addr) == 1 &&
            ::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) == 0;
  if (ok && socket.group != nullptr) {
    ip_mreq join{};
    ok = inet_pton(AF_INET, socket.group, &join.imr_multiaddr) == 1 &&
         ::setsockopt(fd, IPPROTO_IP, IP_ADD_MEMBERSHIP, &join, sizeof join) == 0;
    // Hear the joined group only (not every group another socket of the host joined).
    const int off = 0;
    ok = ok && ::setsockopt(fd, IPPROTO_IP, IP_MULTICAST_ALL, &off, sizeof off) == 0;
  }
  if (!ok) {
    ::close(fd);
    return false;
  }
  g_port.fd = fd;
  g_port.to = to;
  machine_watch_fd(fd, socket_readable, nullptr);
  return true;
}

u16 radio_port_socket_port() {
  sockaddr_in local{};
  socklen_t len = sizeof local;
  if (g_port.fd < 0 || ::getsockname(g_port.fd, reinterpret_cast<sockaddr*>(&local), &len) != 0) return 0;
  return ntohs(local.sin_port);
}

void radio_port_poll_socket() {
  u8 buf[256];
  for (;;) {
    if (g_port.fd < 0) return;
    const ssize_t n = ::recv(g_port.fd, buf, sizeof buf, MSG_DONTWAIT);
    if (n < 0) return;
    radio_port_receive(buf, static_cast<u32>(n));
  }
}
