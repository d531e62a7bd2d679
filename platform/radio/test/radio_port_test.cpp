// The radio port with the DSP model: a scripted cell's FCCH, SCH and blocks give the
// results the hardware layer reads, at the frames and windows asked; what the DSP sends
// leaves as GSMTAP datagrams; malformed datagrams are dropped and counted.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "radio_test_cell.h"

using namespace chip_test;
using namespace radio_test;

namespace {

constexpr u32 kFirstFn = 49200;  // the network's frame during model frame 0
constexpr u32 kSchFn = 49297;    // T1 37, T2 1, T3' 3
constexpr u64 frame_of(u32 fn) { return fn - kFirstFn; }

struct Results {
  u64 fch_frame = 0;       // the model frame in which each result was first seen
  u16 fch[3] = {};
  u64 sch_frame = 0;
  u16 sch_status = 0xFFFF, d0 = 0, d1 = 0;
  u64 block_frame = 0;
  u16 block_status = 0xFFFF;
  std::vector<u8> block;
};

// An FCH search with the SCH at once, from frame 90, finds the FCCH of fn 49296 (frame 96)
// and reads the SCH of 49297 after it; then the four bursts of the BCCH block at 49319.
TEST(RadioPort, ScriptedCellYieldsFchSchAndBlockResults) {
  Results r;
  run_on_core([&] {
    radio_port_open({.band = DSP_BAND_900, .arfcn = kArfcn, .first_fn = kFirstFn});
    feed(fcch(kSchFn - 1));
    feed(sch(kSchFn));
    feed(block(GSMTAP_CHAN_BCCH, 49319, 0, 0x55));
    ASSERT_EQ(download(), 0u);
    enable_dsp_frames();
    run_to_frame(89);
    program_search(5);  // FCH search, the SCH read at once after it
    next_frame();
    clear_descriptors();
    r.fch_frame = wait_result(fru_dsp(2), 0x0002, 20);
    for (u32 i = 0; i < 3; ++i) r.fch[i] = dp(0xEE + 2 * i);
    r.sch_frame = wait_result(fru_dsp(1), 0x0001, 4);
    r.sch_status = dp(0x138);
    r.d0 = dp(0x13A);
    r.d1 = dp(0x13C);
    put_descriptor(0, 1, kStopRx[0], kStopRx[1], 50);  // the search's stop list
    next_frame();
    clear_descriptors();

    for (u32 b = 0; b < 4; ++b) {
      run_to_frame(frame_of(49319 + b) - 1);
      program_normal_burst(0, 0, b == 0);
      next_frame();
      clear_descriptors();
    }
    r.block_frame = wait_result(fru_dsp(1), 0x0002, 4);
    r.block_status = dp(0x13E);
    for (u32 i = 0; i < 12; ++i) {
      r.block.push_back(static_cast<u8>(dp(0x140 + 2 * i)));
      r.block.push_back(static_cast<u8>(dp(0x140 + 2 * i) >> 8));
    }
    radio_port_close();
  });
  EXPECT_EQ(r.fch_frame, frame_of(kSchFn - 1) + 1);
  EXPECT_EQ(r.fch[0], 34);   // timing: the read's 0 offset
  EXPECT_NE(r.fch[2], 0);    // quality: found
  EXPECT_EQ(r.sch_frame, frame_of(kSchFn) + 1);
  EXPECT_EQ(r.sch_status, 0);
  EXPECT_EQ(r.d0, 0x1234);
  EXPECT_EQ(r.d1, 0x0185);
  EXPECT_EQ(r.block_frame, frame_of(49322) + 1);
  EXPECT_EQ(r.block_status, 0);
  ASSERT_EQ(r.block.size(), 24u);
  EXPECT_EQ(r.block[0], 0x55);
  EXPECT_EQ(r.block[22], 0x2B);
  EXPECT_EQ(r.block[23], 0);
  // The windows asked: window 1 for the search, window 0 for the block's bursts.
  const auto& rx = dsp_model_rx_windows();
  ASSERT_GE(rx.size(), 5u);
  EXPECT_EQ(rx[0].kind, DSP_RX_FCH);
  EXPECT_EQ(rx[0].window, 1);
  EXPECT_EQ(rx[0].frame, 90u);
  for (u32 b = 0; b < 4; ++b) {
    const DspRxWindow& w = rx[rx.size() - 4 + b];
    EXPECT_EQ(w.kind, DSP_RX_NORMAL);
    EXPECT_EQ(w.window, 0);
    EXPECT_EQ(w.fn, 49319 + b);
    EXPECT_EQ(w.tn, 0);
    EXPECT_EQ(w.arfcn, kArfcn);
  }
}

// The SCH words for BSIC 13, T1 37, T2 1, T3' 3, whether the cell sends the SCH or the
// port derives it from the frame number and the configured BSIC; an SCH window on a frame
// without one reports the decoding failed.
TEST(RadioPort, SchWordsFromTheCellOrDerived) {
  struct Case {
    const char* name;
    bool derive;
    bool send_sch;
    u32 fn;
    u16 status, d0, d1;
  };
  const Case cases[] = {
      {"sent by the cell", false, true, kSchFn, 0, 0x1234, 0x0185},
      {"derived", true, false, kSchFn, 0, 0x1234, 0x0185},
      {"nothing sent", false, false, kSchFn, 1, 0, 0},
      {"derived, not an SCH frame", true, false, kSchFn + 3, 1, 0, 0},
  };
  for (const Case& c : cases) {
    u16 status = 0xFFFF, d0 = 0, d1 = 0;
    run_on_core([&] {
      radio_port_open({.band = DSP_BAND_900, .arfcn = kArfcn, .bsic = kBsic, .derive_sync = c.derive, .first_fn = kFirstFn});
      if (c.send_sch) feed(sch(c.fn));
      ASSERT_EQ(download(), 0u);
      enable_dsp_frames();
      run_to_frame(frame_of(c.fn) - 1);
      program_search(2);
      next_frame();
      clear_descriptors();
      wait_result(fru_dsp(1), 0x0001, 3);
      status = dp(0x138);
      d0 = dp(0x13A);
      d1 = dp(0x13C);
      radio_port_close();
    });
    EXPECT_EQ(status & 1u, c.status) << c.name;
    if (c.status == 0) {
      EXPECT_EQ(d0, c.d0) << c.name;
      EXPECT_EQ(d1, c.d1) << c.name;
    }
  }
}

// What the DSP transmits leaves as uplink datagrams: an access burst as a RACH record, a
// control block named after the dedicated channel heard on its timeslot and the frame it
// starts in (FN mod 102 = 98 on SDCCH/8 is sub-channel 4's SACCH).
TEST(RadioPort, UplinkDatagrams) {
  std::vector<std::vector<u8>> sent;
  run_on_core([&] {
    radio_port_open({.band = DSP_BAND_900, .arfcn = kArfcn, .first_fn = kFirstFn});
    feed(block(GSMTAP_CHAN_SDCCH8, 49250, 2, 0x01, 3));
    ASSERT_EQ(download(), 0u);
    enable_dsp_frames();
    run_to_frame(59);
    transmit_rach_and_control();
    sent = radio_port_uplink();
    radio_port_close();
  });
  ASSERT_EQ(sent.size(), 2u);
  struct Want {
    u8 channel, tn, sub_slot;
    u32 fn;
    u32 len;
    u8 first;
  };
  const Want want[] = {{GSMTAP_CHAN_RACH, 0, 0, kFirstFn + 60, 1, 0x05}, {GSMTAP_CHAN_SDCCH8 | GSMTAP_CHAN_ACCH, 2, 4, kFirstFn + 62, 23, 0x01}};
  for (u32 i = 0; i < 2; ++i) {
    GsmtapHeader h{};
    const u8* payload = nullptr;
    u32 len = 0;
    ASSERT_EQ(gsmtap_decode(sent[i].data(), static_cast<u32>(sent[i].size()), &h, &payload, &len), GSMTAP_OK);
    EXPECT_TRUE(h.uplink) << i;
    EXPECT_EQ(sent[i][4] << 8 | sent[i][5], 0x4000 | kArfcn) << i;
    EXPECT_EQ(h.sub_type, want[i].channel) << i;
    EXPECT_EQ(h.timeslot, want[i].tn) << i;
    EXPECT_EQ(h.sub_slot, want[i].sub_slot) << i;
    EXPECT_EQ(h.frame_number, want[i].fn) << i;
    ASSERT_EQ(len, want[i].len) << i;
    EXPECT_EQ(payload[0], want[i].first) << i;
  }
}

// A control block's result comes at the frame after its last burst, or one frame later
// when the bursts lie late in the frame (the hardware layer's result delay 3 for a burst
// start above 2000).
TEST(RadioPort, BlockResultDelayFollowsTheBurstStart) {
  struct Case {
    u8 tn;
    u64 after_last;  // frames from the last burst's frame to the result
  };
  const Case cases[] = {{0, 1}, {3, 1}, {4, 2}, {7, 2}};
  constexpr u32 kBlockFn = kFirstFn + 30;
  for (const Case& c : cases) {
    u64 result_frame = 0;
    run_on_core([&] {
      radio_port_open({.band = DSP_BAND_900, .arfcn = kArfcn, .first_fn = kFirstFn});
      feed(block(GSMTAP_CHAN_SDCCH8, kBlockFn, c.tn, 0x03));
      ASSERT_EQ(download(), 0u);
      enable_dsp_frames();
      for (u32 b = 0; b < 4; ++b) {
        run_to_frame(30 + b - 1);
        program_normal_burst(0, c.tn, b == 0);
        next_frame();
        clear_descriptors();
      }
      result_frame = wait_result(fru_dsp(1), 0x0002, 4);
      radio_port_close();
    });
    EXPECT_EQ(result_frame, 33 + c.after_last) << "timeslot " << int{c.tn};
  }
}

// A packet block on timeslot 3 whose USF is ours: its result, data and flag, the USF
// outcome at 0x56; in the outcome's frame the uplink packet block leaves on timeslot 3.
TEST(RadioPort, PacketBlockAndItsUsfOutcome) {
  constexpr u32 kBlockFn = kFirstFn + 40;
  u64 result_frame = 0;
  u16 status = 0xFFFF, state = 0;
  u8 first = 0;
  std::vector<std::vector<u8>> sent;
  run_on_core([&] {
    radio_port_open({.band = DSP_BAND_900, .arfcn = kArfcn, .first_fn = kFirstFn});
    std::vector<u8> rlc(23, 0x2B);
    rlc[0] = 0x45;  // USF 5
    feed(datagram(GSMTAP_TYPE_UM, GSMTAP_CHAN_PDCH, kBlockFn, 3, rlc));
    ASSERT_EQ(download(), 0u);
    enable_dsp_frames();
    dp(0x1A) = 0x1000 | 0x0100 | 5 << 1 | 1;  // USF 5 first, USFs 1 and 2 unused
    for (u32 b = 0; b < 4; ++b) {
      run_to_frame(40 + b - 1);
      dp(0x14) = static_cast<u16>((dp(0x14) & 0xF8F0) | 3);  // one slot (pattern code 0)
      fill_area(0, kRxBand, kRxSynth - 1);
      put_descriptor(0, 0, kStartRx[0], kStartRx[1], 3 * 625 + 25);
      next_frame();
      clear_descriptors();
    }
    result_frame = wait_result(fru_dsp(1), 0x0040, 3);
    status = dp(0x172);
    first = static_cast<u8>(dp(0x174));
    state = dp(0x56);
    dp(0x1C + 2 * 1) = 0x0001;  // outcome 1 transmits, block 0
    dp(0x406) = 0;              // CS-1
    for (u32 i = 0; i < 12; ++i) dp(0x408 + 2 * i) = static_cast<u16>(0x0140 + i);
    program_tx(3, false);
    next_frame();
    clear_descriptors();
    next_frame();
    sent = radio_port_uplink();
    radio_port_close();
  });
  EXPECT_EQ(result_frame, 44u);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(first, 0x45);
  EXPECT_EQ(state, 0x0003);  // USF detection done, outcome 1
  ASSERT_EQ(sent.size(), 1u);
  GsmtapHeader h{};
  const u8* payload = nullptr;
  u32 len = 0;
  ASSERT_EQ(gsmtap_decode(sent[0].data(), static_cast<u32>(sent[0].size()), &h, &payload, &len), GSMTAP_OK);
  EXPECT_EQ(h.sub_type, GSMTAP_CHAN_PDCH);
  EXPECT_EQ(h.timeslot, 3);
  EXPECT_EQ(h.frame_number, kFirstFn + 45);
  ASSERT_EQ(len, 23u);
  EXPECT_EQ(payload[0], 0x40);
}

// Each malformed datagram is dropped and counted; a good one is taken.
TEST(RadioPort, MalformedDatagramsAreDroppedAndCounted) {
  const std::vector<u8> good = block(GSMTAP_CHAN_CCCH, 100, 0, 0x06);
  auto changed = [&](u32 at, u8 value) {
    std::vector<u8> d = good;
    d[at] = value;
    return d;
  };
  struct Case {
    const char* name;
    std::vector<u8> d;
  };
  const Case cases[] = {
      {"shorter than the header", std::vector<u8>(good.begin(), good.begin() + 12)},
      {"version 3", changed(0, 3)},
      {"header length below 16 bytes", changed(1, 3)},
      {"header length beyond the datagram", changed(1, 0x20)},
      {"an uplink datagram", changed(4, 0x40)},
      {"an unknown type", changed(2, 2)},
      {"timeslot 8", changed(3, 8)},
      {"frame number beyond the hyperframe", changed(8, 0xFF)},
      {"a 22-octet block", std::vector<u8>(good.begin(), good.end() - 1)},
      {"a RACH downlink", changed(12, GSMTAP_CHAN_RACH)},
      {"an SCH without its information", datagram(GSMTAP_TYPE_UM_BURST, GSMTAP_BURST_SCH, 1, 0, {1, 2})},
      {"a packet block over 54 octets", datagram(GSMTAP_TYPE_UM, GSMTAP_CHAN_PDCH, 1, 0, std::vector<u8>(55))},
      {"a speech frame of another codec", [] {
         std::vector<u8> v(34, 0xD0);
         v[0] = GSMTAP_VOICE_EFR;
         return datagram(GSMTAP_TYPE_UM, GSMTAP_CHAN_VOICE_F, 1, 2, v);
       }()},
      {"a 32-octet full-rate frame", datagram(GSMTAP_TYPE_UM, GSMTAP_CHAN_VOICE_F, 1, 2, std::vector<u8>(33, GSMTAP_VOICE_FR))},
      {"half-rate speech", datagram(GSMTAP_TYPE_UM, GSMTAP_CHAN_VOICE_H, 1, 2, std::vector<u8>(16, GSMTAP_VOICE_HR))},
  };
  run_on_core([&] {
    radio_port_open({.band = DSP_BAND_900, .arfcn = kArfcn});
    u32 dropped = 0;
    for (const Case& c : cases) {
      EXPECT_FALSE(radio_port_receive(c.d.data(), static_cast<u32>(c.d.size()))) << c.name;
      EXPECT_EQ(radio_port_dropped(), ++dropped) << c.name;
    }
    EXPECT_TRUE(radio_port_receive(good.data(), static_cast<u32>(good.size())));
    const std::vector<u8> speech = datagram(GSMTAP_TYPE_UM, GSMTAP_CHAN_VOICE_F, 1, 2, std::vector<u8>(34, GSMTAP_VOICE_FR));
    EXPECT_TRUE(radio_port_receive(speech.data(), static_cast<u32>(speech.size()))) << "a full-rate frame";
    EXPECT_EQ(radio_port_dropped(), dropped);
    radio_port_close();
  });
}

// A cell that paces its own frames: the port follows the frame numbers it hears.
TEST(RadioPort, FollowsTheFrameNumbersHeard) {
  u32 window_fn = 0;
  run_on_core([&] {
    radio_port_open({.band = DSP_BAND_900, .arfcn = kArfcn, .bsic = kBsic, .derive_sync = true, .follow_heard = true});
    ASSERT_EQ(download(), 0u);
    enable_dsp_frames();
    run_to_frame(20);
    feed(block(GSMTAP_CHAN_BCCH, 700002, 0, 0x55));  // heard during frame 20
    program_rx(7, 40);
    next_frame();
    clear_descriptors();
    next_frame();
    window_fn = dsp_model_rx_windows().back().fn;
    radio_port_close();
  });
  EXPECT_EQ(window_fn, 700003u);
}

// A network's datagram socket bound to a free loopback port (its address in `addr`); -1
// when none can be had.
int bind_loopback_network(sockaddr_in* addr) {
  const int fd = socket(AF_INET, SOCK_DGRAM, 0);
  if (fd < 0) return -1;
  *addr = sockaddr_in{};
  addr->sin_family = AF_INET;
  addr->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof *addr;
  if (bind(fd, reinterpret_cast<sockaddr*>(addr), sizeof *addr) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(addr), &len) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// A network on a loopback socket: its datagrams reach the port (a malformed one dropped
// and counted), and what the DSP sends comes back to it.
TEST(RadioPort, NetworkOnALoopbackSocket) {
  sockaddr_in cell_addr{};
  const int cell = bind_loopback_network(&cell_addr);
  ASSERT_GE(cell, 0);
  std::vector<std::vector<u8>> received;
  u32 dropped = 0;
  run_on_core([&] {
    radio_port_open({.band = DSP_BAND_900, .arfcn = kArfcn, .first_fn = kFirstFn});
    ASSERT_TRUE(radio_port_attach_socket(
        {.listen_address = "127.0.0.1", .listen_port = 0, .send_address = "127.0.0.1", .send_port = ntohs(cell_addr.sin_port)}));
    sockaddr_in port{};
    port.sin_family = AF_INET;
    port.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    port.sin_port = htons(radio_port_socket_port());
    const std::vector<u8> good = block(GSMTAP_CHAN_SDCCH8, kFirstFn + 20, 2, 0x01, 3);
    const std::vector<u8> bad(good.begin(), good.begin() + 10);
    for (const auto* d : {&good, &bad}) {
      sendto(cell, d->data(), d->size(), 0, reinterpret_cast<sockaddr*>(&port), sizeof port);
    }
    radio_port_poll_socket();
    dropped = radio_port_dropped();
    ASSERT_EQ(download(), 0u);
    enable_dsp_frames();
    run_to_frame(30);
    transmit_rach_and_control();
    u8 buf[256];
    for (ssize_t n; (n = recv(cell, buf, sizeof buf, MSG_DONTWAIT)) > 0;) received.emplace_back(buf, buf + n);
    radio_port_close();
  });
  close(cell);
  EXPECT_EQ(dropped, 1u);
  ASSERT_EQ(received.size(), 2u);
  EXPECT_EQ(received[0][12], GSMTAP_CHAN_RACH);
  EXPECT_EQ(received[1][12], GSMTAP_CHAN_SDCCH8);  // named after the block the cell sent
  EXPECT_EQ(received[1][14], 3);
}

}  // namespace

namespace {

// A network in lockstep, in-process: it logs what the port sends and closes every frame
// marked with its own marker.
struct Lockstep {
  std::vector<std::vector<u8>> heard;
};
Lockstep g_lockstep;

void lockstep_network(void*, const u8* d, u32 len) {
  g_lockstep.heard.emplace_back(d, d + len);
  GsmtapHeader h{};
  const u8* payload = nullptr;
  u32 n = 0;
  if (gsmtap_decode(d, len, &h, &payload, &n) != GSMTAP_OK || h.type != GSMTAP_TYPE_UM_BURST) return;
  std::vector<u8> marker = datagram(GSMTAP_TYPE_UM_BURST, GSMTAP_BURST_NONE, h.frame_number, 0, {});
  feed(marker);
}

// Before the DSP hears a frame, the port marks it and every frame since the last marked
// one, in order; an access burst leaves after its frame's marker; the network's markers
// are taken, not dropped, and name the last frame it closed; a marker with a payload is
// dropped.
TEST(RadioPort, LockstepMarksEveryFrameBeforeTheDspHearsIt) {
  g_lockstep = Lockstep{};
  u32 closed = 0, dropped_before = 0, dropped_after = 0;
  const RadioPortLink link = {lockstep_network, nullptr};
  run_on_core([&] {
    radio_port_open({.band = DSP_BAND_900, .arfcn = kArfcn, .first_fn = kFirstFn, .lockstep = true});
    radio_port_link(&link);
    ASSERT_EQ(download(), 0u);
    enable_dsp_frames();
    run_to_frame(9);
    program_rx(0, 100);  // a window in frame 10
    next_frame();
    clear_descriptors();
    run_to_frame(11);
    dp(0x404) = 0x0007;
    hw_write32(fru_sc(2), 0x0001);
    program_tx(0, true);  // an access burst in frame 12
    next_frame();
    clear_descriptors();
    next_frame();
    closed = radio_port_network_closed_frame();
    dropped_before = radio_port_dropped();
    feed(datagram(GSMTAP_TYPE_UM_BURST, GSMTAP_BURST_NONE, kFirstFn + 13, 0, {0x00}));
    dropped_after = radio_port_dropped();
    radio_port_close();
  });
  ASSERT_EQ(g_lockstep.heard.size(), 14u);
  for (u32 i = 0; i < 14; ++i) {
    const std::vector<u8>& d = g_lockstep.heard[i];
    GsmtapHeader h{};
    const u8* payload = nullptr;
    u32 len = 0;
    ASSERT_EQ(gsmtap_decode(d.data(), static_cast<u32>(d.size()), &h, &payload, &len), GSMTAP_OK) << i;
    EXPECT_TRUE(h.uplink) << i;
    const bool access = i == 13;
    EXPECT_EQ(h.type, access ? GSMTAP_TYPE_UM : GSMTAP_TYPE_UM_BURST) << i;
    EXPECT_EQ(h.sub_type, access ? u8{GSMTAP_CHAN_RACH} : u8{GSMTAP_BURST_NONE}) << i;
    EXPECT_EQ(h.frame_number, kFirstFn + (access ? 12 : i)) << i;
    EXPECT_EQ(len, access ? 1u : 0u) << i;
  }
  EXPECT_EQ(closed, kFirstFn + 12);
  EXPECT_EQ(dropped_before, 0u);
  EXPECT_EQ(dropped_after, 1u);
}

// Lockstep with a network on a loopback socket, virtual time running as fast as it can (no
// real-time idling to read the socket): the port waits for the network to close each frame,
// so a block the network sends in a frame is heard in that frame.
TEST(RadioPort, LockstepOnASocketWaitsForTheNetworkToCloseEachFrame) {
  sockaddr_in cell_addr{};
  const int cell = bind_loopback_network(&cell_addr);
  ASSERT_GE(cell, 0);
  std::atomic<u16> port_number{0};
  std::atomic<bool> stop{false};
  // The network: a BCCH block in frame kFirstFn + 20, every marked frame closed.
  std::thread network([&] {
    u8 buf[256];
    while (!stop) {
      pollfd p{cell, POLLIN, 0};
      if (poll(&p, 1, 20) <= 0) continue;
      const ssize_t n = recv(cell, buf, sizeof buf, 0);
      if (n < 16 || port_number == 0) continue;
      GsmtapHeader h{};
      const u8* payload = nullptr;
      u32 plen = 0;
      if (gsmtap_decode(buf, u32(n), &h, &payload, &plen) != GSMTAP_OK || h.type != GSMTAP_TYPE_UM_BURST) continue;
      sockaddr_in to{};
      to.sin_family = AF_INET;
      to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      to.sin_port = htons(port_number);
      if (h.frame_number == kFirstFn + 20) {
        const std::vector<u8> b = block(GSMTAP_CHAN_BCCH, kFirstFn + 20, 0, 0x55);
        sendto(cell, b.data(), b.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
      }
      const std::vector<u8> marker = datagram(GSMTAP_TYPE_UM_BURST, GSMTAP_BURST_NONE, h.frame_number, 0, {});
      sendto(cell, marker.data(), marker.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    }
  });
  u32 closed = 0;
  std::vector<u8> heard;
  run_on_core([&] {
    radio_port_open({.band = DSP_BAND_900, .arfcn = kArfcn, .first_fn = kFirstFn, .lockstep = true});
    ASSERT_TRUE(radio_port_attach_socket(
        {.listen_address = "127.0.0.1", .listen_port = 0, .send_address = "127.0.0.1", .send_port = ntohs(cell_addr.sin_port)}));
    port_number = radio_port_socket_port();
    ASSERT_EQ(download(), 0u);
    enable_dsp_frames();
    run_to_frame(19);
    for (u32 b = 0; b < 4; ++b) {
      program_normal_burst(0, 0, b == 0);
      next_frame();
      clear_descriptors();
    }
    if (wait_result(fru_dsp(1), 0x0002, 4) != 0) heard.push_back(static_cast<u8>(dp(0x140)));
    closed = radio_port_network_closed_frame();
    radio_port_close();
  });
  stop = true;
  network.join();
  close(cell);
  EXPECT_EQ(heard, (std::vector<u8>{0x55})) << "the network's block heard in its frame";
  EXPECT_GE(closed, kFirstFn + 23);
}

}  // namespace
