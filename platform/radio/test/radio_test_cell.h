// A scripted cell for the radio port's tests: GSMTAP datagrams of a cell on GSM 900
// carrier 10 (BSIC 13), and the hardware layer's programming of the receive windows that
// listen to it.
#pragma once

#include <vector>

#include "dsp_test_kit.h"
#include "gsmtap/gsmtap.h"
#include "radio/radio_port.h"

namespace radio_test {

using namespace dsp_test;

constexpr u16 kArfcn = 10;
constexpr u8 kBsic = 13;
constexpr u16 kRxBand = 0x4600;                 // GSM 900 band bits, a gain word
constexpr u16 kRxSynth = 9349 + 2 * kArfcn;     // receive synthesiser word of the carrier
constexpr u16 kTxSynth = 8898 + 2 * kArfcn;     // transmit synthesiser word
constexpr u16 kTxMode = 0x70EB;

inline std::vector<u8> datagram(u8 type, u8 sub_type, u32 fn, u8 tn, const std::vector<u8>& payload, u8 sub_slot = 0) {
  GsmtapHeader h{};
  h.type = type;
  h.sub_type = sub_type;
  h.frame_number = fn;
  h.timeslot = tn;
  h.arfcn = kArfcn;
  h.sub_slot = sub_slot;
  h.signal_dbm = -70;
  h.snr_db = 25;
  std::vector<u8> d(GSMTAP_HEADER_BYTES + payload.size());
  d.resize(gsmtap_encode(h, payload.data(), static_cast<u32>(payload.size()), d.data(), static_cast<u32>(d.size())));
  return d;
}
inline std::vector<u8> fcch(u32 fn) { return datagram(GSMTAP_TYPE_UM_BURST, GSMTAP_BURST_FCCH, fn, 0, {}); }
inline std::vector<u8> sch(u32 fn) {
  std::vector<u8> info(4);
  radio_port_sch_info(kBsic, fn, info.data());
  return datagram(GSMTAP_TYPE_UM_BURST, GSMTAP_BURST_SCH, fn, 0, info);
}
inline std::vector<u8> block(u8 channel, u32 fn, u8 tn, u8 first_octet, u8 sub_slot = 0) {
  std::vector<u8> l2(23, 0x2B);
  l2[0] = first_octet;
  return datagram(GSMTAP_TYPE_UM, channel, fn, tn, l2, sub_slot);
}
inline void feed(const std::vector<u8>& d) { radio_port_receive(d.data(), static_cast<u32>(d.size())); }

// Runs until model frame `frame` has begun (plus 100 quarter bits).
inline void run_to_frame(u64 frame) {
  while (timebase_model_frames() < frame) next_frame();
}

// Waits frame by frame for a flag, clearing it as the hardware layer does; the frame (0:
// it did not come).
inline u64 wait_result(u32 reg, u16 bit, u32 frames) {
  for (u32 i = 0; i < frames; ++i) {
    if ((hw_read32(reg) & bit) != 0) {
      hw_write32(reg, static_cast<u16>(~bit));
      return timebase_model_frames();
    }
    next_frame();
  }
  return 0;
}

// The hardware layer's programming, in the frame before the one the window runs in.
inline void program_rx(u8 window, u16 date) {
  fill_area(window, kRxBand, kRxSynth);
  put_descriptor(0, window, kStartRx[0], kStartRx[1], date);
}
inline void program_search(u8 command) {
  dp(0x16) = static_cast<u16>((dp(0x16) & 0xFFF0) | command);
  program_rx(1, 3);
}
inline void program_normal_burst(u8 window, u8 tn, bool first_of_block) {
  dp(0x14 + 2 * window) = static_cast<u16>((dp(0x14 + 2 * window) & 0xF0F0) + 3);
  if (first_of_block) dp(0x2C) = static_cast<u16>(dp(0x2C) | (window == 0 ? 0x4 : 0x8));
  program_rx(window, static_cast<u16>(tn * 625 + 25));
}
inline void program_tx(u8 tn, bool access) {
  dp(0x18) = access ? static_cast<u16>((dp(0x18) & 0xFF00) | 31) : static_cast<u16>((dp(0x18) & 0xFF01) | 1);
  fill_area(2, kTxMode, kTxSynth);
  put_descriptor(0, 2, kStartTx[0], kStartTx[1], static_cast<u16>((tn + 3) * 625 + 37));
}

// An access burst (access reference 5) on timeslot 0 in the next frame, then the first
// burst of an uplink control block (octets 01 03 02 03 ...) on timeslot 2 two frames on.
inline void transmit_rach_and_control() {
  dp(0x404) = 0x0005;
  hw_write32(fru_sc(2), 0x0001);
  program_tx(0, true);
  next_frame();
  clear_descriptors();
  next_frame();
  for (u32 i = 0; i < 12; ++i) dp(0x474 + 2 * i) = static_cast<u16>(0x0301 + i);
  hw_write32(fru_sc(1), 0x0008);
  dp(0x2C) = 0x0002;
  program_tx(2, false);
  next_frame();
  clear_descriptors();
  next_frame();
}

}  // namespace radio_test
