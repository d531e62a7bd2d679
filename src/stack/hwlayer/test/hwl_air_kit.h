// For the tests against the test cell: the cell (carrier 10, BSIC 13, -70 dBm) on the DSP
// model's radio port in lockstep, and layer 1's way of reading a control block through
// the burst and block control.
#pragma once

#include "cell/test_cell.h"
#include "chip/timebase_backend.h"
#include "hwl_ctrl_kit.h"
#include "hwlayer/hwlsyn_ctrl.h"
#include "radio/radio_port.h"

namespace hwla {

constexpr u32 kFirstFn = 49200;
constexpr u16 kCarrier = 10;
inline Cell* g_cell = nullptr;

inline void open_cell(bool gprs = false) {
  radio_port_open({.band = DSP_BAND_900, .arfcn = kCarrier, .bsic = 13, .first_fn = kFirstFn, .lockstep = true});
  cell_net_open_on_radio_port();
  CellConfig c;
  c.arfcn = kCarrier;
  c.bsic = 13;
  c.level_dbm = -70;
  c.gprs = gprs;
  g_cell = cell_net_add(c);
}

inline void close_cell() {
  radio_port_close();
  cell_net_close();
}

// The network's frame in which the bursts programmed now run.
inline u32 next_fn() { return static_cast<u32>(kFirstFn + timebase_model_frames() + 1); }

inline t_hwlsyn_CtrlRfRx rx(u16 arfcn, u8 tn) { return t_hwlsyn_CtrlRfRx{static_cast<u16>(tn * 625 + 25), arfcn, 0, 1, 0}; }

// Reads the next control block on timeslot 0 whose first frame's FN mod 51 is in `t3s`,
// through window 0 (layer 1's window table puts control-channel bursts there), from frame
// `from` of the test on.
struct BlockRead {
  u64 t3s;  // bit t: a block starts at FN mod 51 = t
  u32 from;
  u32 first_fn;   // 0: not started
  u32 bursts;
  bool read;
  t_hwlsyn_CtrlRxBlockResults results;
  t_hwlsyn_ReadRxCchBlock out;
  u8 data[24];
};
constexpr u8 kWindowTable[16] = {1, 1, 0, 0, 0, 0, 0, 0, 7, 6, 5, 4, 3, 2, 1, 0};

inline void block_step(BlockRead* b) {
  const u32 fn = next_fn();
  if (b->read || hwlc::g_frame < b->from) return;
  if (b->first_fn == 0 && ((b->t3s >> (fn % 51)) & 1u) == 0) return;
  if (b->bursts < 4) {
    if (b->bursts == 0) {
      b->first_fn = fn;
      t_hwlsyn_CtrlRxStartCchBlock start{0, 1};
      hwlsyn3_0CtrlRxStartCchBlock(&start);
    }
    t_hwlsyn_CtrlRxNormalBurst nb{};
    nb.s_RfRx = t_hwlsyn_CtrlRfRx{25, kCarrier, 0, 1, static_cast<u8>(b->bursts)};
    nb.v_NormalBurstType = 1;
    hwlsyn2_11CtrlRxNormalBurst(&nb);
    if (++b->bursts == 4) {
      b->results = {};
      b->results.v_NormalBurstType = 1;
      hwlsyn3_2CtrlRxBlockResults(&b->results);
    }
    return;
  }
  if ((hw_read32(hwl_FruDsp(1)) & 0x0002u) == 0) return;
  b->out = {b->data, b->results.s_Header.v_CtrlId, b->results.s_Header.v_RxWinNumber, 0, 0, 0, false};
  hwlsyn3_3ReadRxCchBlock(&b->out);
  b->read = true;
}

// Layer 1's power control before its first transmission: power level 5 on every slot in
// GSM 900, the band of the frame's companion power registers.
inline void tx_power_gsm900() {
  t_hwlsyn_CtrlSetTxPower power{{{5, 5, 5, 5}, 1}};
  hwlsyn5_0CtrlSetTxPower(&power);
}

inline void idle_with_window_table() {
  t_hwlsyn_CtrlStartIdle idle{{kWindowTable, 0}};
  hwlsyn4_0CtrlStartIdle(&idle);
}

}  // namespace hwla
