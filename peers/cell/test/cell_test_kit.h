// The test cell in-process with the DSP model's radio port, driven as the hardware layer
// drives the DSP: receive windows for the cell's FCCH, SCH and blocks, transmit slots for
// access bursts and control blocks.
#pragma once

#include <vector>

#include "cell/test_cell.h"
#include "radio_test_cell.h"

namespace cell_test {

using namespace chip_test;
using namespace radio_test;

constexpr u32 kFirstFn = 49200;  // the network's frame during model frame 0
constexpr u64 frame_of(u32 fn) { return fn - kFirstFn; }

// The first frame after `fn` whose place in the 51-multiframe is `t`.
constexpr u32 next_at(u32 fn, u32 t) { return fn + 1 + (t + 51 - (fn + 1) % 51) % 51; }

// The cell the tests script: carrier 10, BSIC 13, MCC 262, MNC 42, LAC 0x1234, cell 0x0042.
inline CellConfig scripted_config() {
  CellConfig c;
  c.arfcn = kArfcn;
  c.bsic = kBsic;
  c.mcc = 262;
  c.mnc = 42;
  c.lac = 0x1234;
  c.cell_id = 0x0042;
  return c;
}

// Opens the radio port in lockstep with the cells; the DSP is booted and framing.
inline Cell* open_cell(const CellConfig& config) {
  radio_port_open({.band = DSP_BAND_900, .arfcn = config.arfcn, .first_fn = kFirstFn, .lockstep = true});
  cell_net_open_on_radio_port();
  Cell* cell = cell_net_add(config);
  if (download() != 0) return nullptr;
  enable_dsp_frames();
  return cell;
}

inline void close_cell() {
  radio_port_close();
  cell_net_close();
}

// Receives the block whose first frame is `fn` on timeslot `tn`: its 23 octets (empty
// when no result came).
inline std::vector<u8> read_block(u32 fn, u8 tn) {
  for (u32 b = 0; b < 4; ++b) {
    run_to_frame(frame_of(fn + b) - 1);
    program_normal_burst(0, tn, b == 0);
    next_frame();
    clear_descriptors();
  }
  if (wait_result(fru_dsp(1), 0x0002, 4) == 0) return {};
  std::vector<u8> block;
  for (u32 i = 0; i < 12; ++i) {
    block.push_back(static_cast<u8>(dp(0x140 + 2 * i)));
    block.push_back(static_cast<u8>(dp(0x140 + 2 * i) >> 8));
  }
  block.resize(23);
  return block;
}

// Sends an access burst in the frame of `fn` (timeslot 0).
inline void send_access(u32 fn, u8 ra) {
  run_to_frame(frame_of(fn) - 1);
  dp(0x404) = ra;
  hw_write32(fru_sc(2), 0x0001);
  program_tx(0, true);
  next_frame();
  clear_descriptors();
  next_frame();
}

// Sends a control block (23 octets) from the frame of `fn` on timeslot 0.
inline void send_block(u32 fn, const std::vector<u8>& l2) {
  run_to_frame(frame_of(fn) - 1);
  std::vector<u8> b = l2;
  b.resize(24, 0);
  for (u32 i = 0; i < 12; ++i) dp(0x474 + 2 * i) = static_cast<u16>(b[2 * i] | b[2 * i + 1] << 8);
  hw_write32(fru_sc(1), 0x0008);
  dp(0x2C) = 0x0002;
  program_tx(0, false);
  next_frame();
  clear_descriptors();
  next_frame();
}

}  // namespace cell_test
