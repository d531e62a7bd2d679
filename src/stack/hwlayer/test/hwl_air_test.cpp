// Bursts against the test cell through the DSP model: the controls and reads of the layer,
// the cell on the model's radio port in lockstep.
#include <gtest/gtest.h>

#include <vector>

#include "cell/test_cell.h"
#include "chip/timebase_backend.h"
#include "hwl_ctrl_kit.h"
#include "hwlayer/hwlsyn.h"
#include "hwlayer/hwlsyn_ctrl.h"
#include "hwlsyn_state.h"
#include "radio/radio_port.h"

using hwlc::RunFrames;

namespace {

constexpr u32 kFirstFn = 49200;
constexpr u16 kCarrier = 10;
Cell* g_cell = nullptr;

void open_cell() {
  radio_port_open({.band = DSP_BAND_900, .arfcn = kCarrier, .bsic = 13, .first_fn = kFirstFn, .lockstep = true});
  cell_net_open_on_radio_port();
  CellConfig c;
  c.arfcn = kCarrier;
  c.bsic = 13;
  c.level_dbm = -70;
  g_cell = cell_net_add(c);
}

void close_cell() {
  radio_port_close();
  cell_net_close();
}

t_hwlsyn_CtrlRfRx rx(u16 arfcn, u8 tn) { return t_hwlsyn_CtrlRfRx{static_cast<u16>(tn * 625 + 25), arfcn, 0, 1, 0}; }

}  // namespace

// Whether the cell sends on its carrier's timeslot 0 in a frame (FN mod 51): FCCH and
// SCH, BCCH, the three CCCH blocks; the SDCCH/4 is not assigned.
bool cell_sends(u32 fn) {
  const u32 t = fn % 51;
  return t <= 21 || t == 30 || t == 31 || t == 40 || t == 41;
}

TEST(HwlAir, PowerMeasurementsFollowTheCellsLevel) {
  struct Measure {
    t_hwlsyn_CtrlPowerMeasure ctrl[2];
    u32 fn;
  };
  static std::vector<Measure> s_m;
  static std::vector<s16> s_power[2];
  s_m.clear();
  for (auto& p : s_power) p.clear();
  std::vector<std::function<void()>> steps(40, [] {
    const u32 k = hwlc::g_frame - 1;
    if (k >= 3) {
      for (u32 i = 0; i < 2; ++i) {
        const t_hwlsyn_CtrlHeaderOutput& h = s_m[k - 3].ctrl[i].s_Header;
        t_hwlsyn_ReadPowerMeasure r{h.v_CtrlId, h.v_AgcRef, h.v_RxWinNumber, 0};
        hwlsyn2_1ReadPowerMeasure(&r);
        s_power[i].push_back(r.v_Power);
      }
    }
    Measure m{};
    m.fn = static_cast<u32>(kFirstFn + timebase_model_frames() + 1);
    m.ctrl[0].s_RfRx = rx(kCarrier, 0);
    m.ctrl[1].s_RfRx = rx(40, 2);
    for (auto& c : m.ctrl) hwlsyn2_0CtrlPowerMeasure(&c);
    s_m.push_back(m);
  });
  const bool ran = RunFrames(steps, 1, open_cell);
  close_cell();
  ASSERT_TRUE(ran);
  ASSERT_EQ(s_power[0].size(), 37u);
  u32 heard = 0;
  for (u32 k = 0; k < s_power[0].size(); ++k) {
    SCOPED_TRACE(s_m[k].fn);
    EXPECT_EQ(s_power[0][k], cell_sends(s_m[k].fn) ? -70 : -110) << "the carrier";
    EXPECT_EQ(s_power[1][k], -110) << "another channel";
    heard += cell_sends(s_m[k].fn) ? 1 : 0;
  }
  EXPECT_GT(heard, 10u);
}
