// The RF sequencer's scheduling, register words, frame lengths, the companion chip's power
// registers and the ramps, for a table of burst plans, against what an independent script
// (tests/burst_plans.py) computes from the radio's formulas and the default calibration.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "chip/csl_backend.h"
#include "chip/dsp_backend.h"
#include "hwl_internal.h"
#include "hwl_testkit.h"
#include "hwlayer/hwlgpm.h"
#include "hwlayer/hwlpa.h"
#include "hwlayer/hwlrf.h"
#include "hwlayer/hwlsyn.h"
#include "storage/param.h"
#include "test_support/temp_dir.h"

namespace {

struct Res {
  u32 kind;
  u16 rx_start, rx_arfcn;
  s16 rx_agc;
  u8 rx_band;
  u16 tx_start, tx_arfcn;
  u8 tx_band;
  u8 win, ta, fixed, dtx, rp;
  u8 rx[4], gmsk[4], ab[4], psk[4], pcl[4];
};

// The transmission of the frame after the plan (slot types 1 GMSK, 2 8PSK, 3 access burst).
struct Frame {
  u8 action;
  u16 arfcn;
  u8 band, ta, multi;
  u8 types[4];
  u8 pcl[4];
};

struct Plan {
  const char* name;
  std::vector<Res> res;
  Frame frame;
};

constexpr u8 F = 0xFF;

Res rx(u32 kind, u16 start, u16 arfcn, s16 agc, u8 band, u8 win) {
  return Res{kind, start, arfcn, agc, band, 0, 0, 0, win, 0, 0, 0, 0, {}, {}, {}, {}, {}};
}
Res tx(u32 kind, u16 start, u16 arfcn, u8 band) { return Res{kind, 0, 0, 0, 0, start, arfcn, band, 0, 0, 0, 0, 0, {}, {}, {}, {}, {}}; }

const std::vector<Plan>& plans() {
  static const std::vector<Plan> p = [] {
    std::vector<Plan> v;
    const Frame none{0, 0, 1, 0, 0, {0, 0, 0, 0}, {0, 0, 0, 0}};
    // One normal burst received on GSM 900 channel 1 in window 0.
    v.push_back({"rx-gsm900-channel-1", {rx(HWLRF_RX_NB, 400, 1, -60, 1, 0)}, none});
    // A power measurement whose end, shift and DSP work included, is 5,100: the next frame
    // is 5,479 long, the one after gives the 479 back.
    v.push_back({"late-measurement-stretches", {rx(HWLRF_RX_PWR, 4754, 62, 100, 1, 1)}, none});
    // A normal burst sent in DTX on GSM 900 channel 1; its ramp frame: GMSK on slot 2 only.
    {
      Res r = tx(HWLRF_TX_NB, 100, 1, 1);
      r.dtx = 1;
      v.push_back({"tx-gsm900-channel-1-dtx", {r}, {0, 1, 1, 0, 0, {0, 0, 1, 0}, {0, 0, 10, 0}}});
    }
    v.push_back({"access-burst-dcs", {tx(HWLRF_TX_AB, 200, 600, 4)}, {0, 600, 4, 3, 0, {3, 0, 0, 0}, {3, 0, 0, 0}}});
    // Multislot transmission on slots 1 and 2, GMSK in every outcome.
    {
      Res r = tx(HWLRF_TX_MULTI, 0, 60, 1);
      r.ta = 5;
      std::copy_n((const u8[]){0, F, F, 0}, 4, r.gmsk);
      std::copy_n((const u8[]){0, 7, 9, 0}, 4, r.pcl);
      v.push_back({"multislot-gmsk-slots-1-2", {r}, {0, 60, 1, 5, 1, {0, 1, 1, 0}, {0, 7, 9, 0}}});
    }
    // GMSK on slots 0 and 2: slot 1 is bridged.
    {
      Res r = tx(HWLRF_TX_MULTI, 0, 100, 1);
      std::copy_n((const u8[]){F, 0, F, 0}, 4, r.gmsk);
      std::copy_n((const u8[]){5, 0, 5, 0}, 4, r.pcl);
      v.push_back({"multislot-gmsk-bridged", {r}, {0, 100, 1, 0, 1, {1, 0, 1, 0}, {5, 0, 5, 0}}});
    }
    // GMSK on slot 0, 8PSK on slot 1 (DCS 1800).
    {
      Res r = tx(HWLRF_TX_MULTI, 0, 700, 4);
      r.ta = 12;
      std::copy_n((const u8[]){F, 0, 0, 0}, 4, r.gmsk);
      std::copy_n((const u8[]){0, F, 0, 0}, 4, r.psk);
      std::copy_n((const u8[]){5, 8, 0, 0}, 4, r.pcl);
      v.push_back({"multislot-gmsk-then-8psk", {r}, {0, 700, 4, 12, 1, {1, 2, 0, 0}, {5, 8, 0, 0}}});
    }
    // Slot kinds that depend on the USF outcome, with modulation changes.
    {
      Res r = tx(HWLRF_TX_MULTI, 0, 20, 1);
      r.ta = 2;
      std::copy_n((const u8[]){0x0F, 0xF0, 0, 0}, 4, r.gmsk);
      std::copy_n((const u8[]){0xF0, 0x0F, 0, 0x0F}, 4, r.psk);
      std::copy_n((const u8[]){0, 0, 0x01, 0}, 4, r.ab);
      std::copy_n((const u8[]){12, 6, 4, 15}, 4, r.pcl);
      v.push_back({"multislot-usf-dependent", {r}, {0, 20, 1, 2, 1, {2, 1, 3, 0}, {12, 6, 4, 0}}});
    }
    // Multislot GPRS reception on slots 0..2 (slot 2 in outcome 0 only); the peak-power
    // update of a transmission already ramped.
    {
      Res r = rx(HWLRF_RX_MULTI_GPRS, 0, 100, -70, 1, 3);
      std::copy_n((const u8[]){F, F, 1, 0}, 4, r.rx);
      v.push_back({"multislot-rx-gprs", {r}, {1, 100, 1, 0, 0, {1, 3, 0, 0}, {10, 12, 0, 0}}});
    }
    // EGPRS reception on slot 0, then a transmission on slot 2.
    {
      Res a = rx(HWLRF_RX_MULTI_EGPRS, 0, 30, -20, 1, 5);
      std::copy_n((const u8[]){F, 0, 0, 0}, 4, a.rx);
      Res b = tx(HWLRF_TX_MULTI, 0, 30, 1);
      std::copy_n((const u8[]){0, 0, F, 0}, 4, b.gmsk);
      std::copy_n((const u8[]){0, 0, 19, 0}, 4, b.pcl);
      v.push_back({"egprs-rx-then-tx", {a, b}, {0, 30, 1, 0, 1, {0, 0, 1, 0}, {0, 0, 19, 0}}});
    }
    // Fixed gain on GSM 850, then a receive synthesiser test on PCS with bit 15 of the channel set.
    {
      Res a = rx(HWLRF_RX_FIXED, 300, 150, 0, 16, 1);
      a.fixed = 40;
      v.push_back({"fixed-gain-and-rx-synth", {a, rx(HWLRF_RX_SYNTH, 2000, 0x8000 | 512, 0, 8, 4)}, none});
    }
    v.push_back({"tx-continuous-and-tx-synth", {tx(HWLRF_TX_CONT, 100, 1000, 2), tx(HWLRF_TX_SYNTH, 3000, 810, 8)}, none});
    v.push_back({"fch-then-sch", {rx(HWLRF_FCH_START, 100, 10, 0, 1, 0), rx(HWLRF_RX_SCH, 1500, 50, -90, 1, 2)}, none});
    {
      Res a = rx(HWLRF_RX_NB, 500, 700, -40, 8, 1);
      a.rp = 1;
      v.push_back({"pcs-reduced-paging-and-late-sch", {a, rx(HWLRF_RX_SCH_LATE, 2500, 885, -200, 4, 6)}, none});
    }
    return v;
  }();
  return p;
}

std::string hex4(u32 v) {
  char b[8];
  std::snprintf(b, sizeof b, "%04X", v & 0xFFFF);
  return b;
}

std::string join(const u8* a) {
  std::string s;
  for (u32 i = 0; i < 4; ++i) s += " " + std::to_string(a[i]);
  return s;
}

void write_inputs(const std::string& cal, const std::string& plan_file) {
  std::ofstream c(cal, std::ios::binary);
  c.write(reinterpret_cast<const char*>(hee_DefaultEepromBaseBand()), HEE_BASEBAND_BYTES);
  std::ofstream o(plan_file);
  for (const Plan& p : plans()) {
    o << "plan " << p.name << "\n";
    for (const Res& r : p.res) {
      o << "res " << r.kind << " " << r.rx_start << " " << r.rx_arfcn << " " << r.rx_agc << " " << +r.rx_band << " "
        << r.tx_start << " " << r.tx_arfcn << " " << +r.tx_band << " " << +r.win << " " << +r.ta << " " << +r.fixed
        << " " << +r.dtx << " " << +r.rp << join(r.rx) << join(r.gmsk) << join(r.ab) << join(r.psk) << join(r.pcl)
        << "\n";
    }
    const Frame& f = p.frame;
    o << "frame " << +f.action << " " << f.arfcn << " " << +f.band << " " << +f.ta << " " << +f.multi << join(f.types)
      << join(f.pcl) << "\nend\n";
  }
}

std::vector<std::string> read_lines(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

// ---- the handset's side: each plan scheduled inside a frame function --------------------------------
std::vector<std::string> g_lines;
u32 g_plan = 0;
u32 g_phase = 0;
std::string g_flr;

bool programming_register(u32 reg) { return (reg >= 12 && reg <= 20) || reg == 23 || reg == 32 || reg == 34 || reg == 35; }

void finish_plan() {
  std::string csl = "csl";
  for (u32 w : csl_model_control_words()) {
    if (!programming_register(w & 0x3F)) continue;
    char b[8];
    std::snprintf(b, sizeof b, " %05X", w);
    csl += b;
  }
  g_lines.push_back(csl);
  std::string ramp = "ramp";
  for (u32 i = 0; i < 80; ++i) ramp += " " + hex4(csl_model_ramp_memory(i));
  g_lines.push_back(ramp);
}

void schedule(const Plan& p) {
  csl_model_clear_log();
  for (u32 o = 0x6BC; o < 0x6BC + 8 * 40; o += 2) hwl_DpramPoke(o, 0);
  g_lines.push_back(std::string("plan ") + p.name);
  std::string gains = "gain";
  for (const Res& r : p.res) {
    t_hwlsyn_CtrlRfRx rec_rx{r.rx_start, r.rx_arfcn, r.rx_agc, r.rx_band, 0};
    t_hwlsyn_CtrlRfTx rec_tx{r.tx_start, r.tx_arfcn, r.tx_band};
    const t_hwlrf_FmwParam param{r.rx, r.gmsk, r.ab, r.psk, r.pcl, r.ta, r.win, r.fixed};
    const bool transmit = r.kind == 0 || r.kind == 1 || r.kind == 7 || r.kind == 10 || r.kind == 12;
    hwlrf2_1SetDtx(r.dtx);
    hwlrf2_2SetReducePaging(r.rp);
    s16 gain = 12345;
    hwlrf2_0PutResource(r.kind, transmit ? nullptr : &rec_rx, transmit ? &rec_tx : nullptr, &param, &gain);
    gains += " " + std::to_string(gain);
  }
  for (u32 i = 0; i < v_hwlrf_DescrCount; ++i) {
    const u32 at = 0x65C + 6 * i;
    g_lines.push_back("desc " + std::to_string(i) + " " + hex4(hwl_DpramPeek(at)) + " " + hex4(hwl_DpramPeek(at + 2)) +
                      " " + hex4(hwl_DpramPeek(at + 4)));
  }
  g_lines.push_back("mask " + hex4(hwl_DpramPeek(0x65A)) + hex4(hwl_DpramPeek(0x658)));
  for (u32 a = 0; a < 8; ++a) {
    std::string line = "area " + std::to_string(a);
    bool any = false;
    for (u32 i = 0; i < HWLRF_WORDS; ++i) {
      const u16 w = hwl_DpramPeek(0x6BC + 40 * a + 2 * i);
      any = any || w != 0;
      line += " " + hex4(w);
    }
    if (any) g_lines.push_back(line);
  }
  g_lines.push_back(gains);
  g_lines.push_back("bien " + hex4(a_hwlrf_Bien1[0]) + " " + hex4(a_hwlrf_Bien1[1]) + " " + hex4(a_hwlrf_Bien1[2]) + " " +
                    hex4(a_hwlrf_Bien1[3]));
  // The next frame's transmission, as the transmit controls leave it.
  const Frame& f = p.frame;
  std::copy_n(f.types, 4, a_hwlsyn_TxAlloc);
  std::copy_n(f.pcl, 4, s_hwlsyn_RampData.a_Pcl);
  s_hwlsyn_RampData.v_Arfcn = f.arfcn;
  s_hwlsyn_RampData.v_FreqBand = f.band;
  s_hwlsyn_RampData.v_TimingAdvance = f.ta;
  v_hwlsyn_MultiTxProgrammed = f.multi;
  v_hwlsyn_RampAction = f.action;
}

void plan_frame() {
  const std::vector<Plan>& all = plans();
  if (g_plan > all.size()) return;
  if (g_phase == 0) {
    if (g_plan > 0) finish_plan();
    if (g_plan == all.size()) {
      ++g_plan;
      return;
    }
    schedule(all[g_plan]);
    g_flr = "flr";
  } else {
    g_flr += " " + std::to_string(hw_read16(HWL_TBU_FLR));
    if (g_phase == 3) g_lines.push_back(g_flr);
  }
  if (++g_phase == 4) {
    g_phase = 0;
    ++g_plan;
  }
}

}  // namespace

TEST(HwlRfPlans, EachPlanProgramsWhatTheIndependentScriptComputes) {
  const std::string dir = test_own_dir();
  const std::string cal = dir + "/baseband.bin", plan_file = dir + "/plans.txt", expected = dir + "/expected.txt";
  write_inputs(cal, plan_file);
  const std::string command = "python3 " + std::string(HWL_BURST_PLANS_SCRIPT) + " " + cal + " " + plan_file + " " + expected;
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  const std::vector<std::string> want = read_lines(expected);
  ASSERT_FALSE(want.empty());

  g_lines.clear();
  g_plan = 0;
  g_phase = 0;
  hwlk_Boot();
  ASSERT_EQ(kit_Run(12 * VTIME_NS_PER_MS), MACHINE_STOP_TIME);
  p_hwlgpm_CurrentFint0Function = plan_frame;
  ASSERT_EQ(kit_Run((4 * plans().size() + 3) * 4700 * VTIME_NS_PER_US), MACHINE_STOP_TIME);
  EXPECT_EQ(kit_FatalCode(), 0u);
  ASSERT_EQ(g_lines.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(g_lines[i], want[i]) << "line " << i;

  // Values known by hand, so that the handset and the script cannot share a slip.
  const auto line_of = [&](const std::string& plan, const std::string& head) {
    size_t i = 0;
    while (i < g_lines.size() && g_lines[i] != "plan " + plan) ++i;
    while (i < g_lines.size() && g_lines[i].rfind(head, 0) != 0) ++i;
    return i < g_lines.size() ? g_lines[i] : std::string();
  };
  struct Known {
    const char* plan;
    const char* head;
    const char* part;
  };
  const Known known[] = {
      {"rx-gsm900-channel-1", "area 0 ", "area 0 2400 104E 8700 0124"},  // synthesiser 9351
      {"tx-gsm900-channel-1-dtx", "area 2 ", " C400 0122 "},             // synthesiser 8900
      {"late-measurement-stretches", "flr", "flr 5479 4521 5000"},
      {"multislot-gmsk-slots-1-2", "csl", "csl 0A417 00D4C 0000D 00020 0000F 0000E 0000E 00022"},  // one field, 7 entries
      {"tx-gsm900-channel-1-dtx", "csl", " 00022 01410 09351 00012"},  // up and down at offset 0, then register 18
  };
  for (const Known& k : known) {
    SCOPED_TRACE(k.plan);
    EXPECT_NE(line_of(k.plan, k.head).find(k.part), std::string::npos) << line_of(k.plan, k.head);
  }
}

TEST(HwlRfStart, TheTransceiverGetsItsStartSequenceAndTheDspTheListTemplate) {
  hwlk_Boot();
  ASSERT_EQ(kit_Run(30 * VTIME_NS_PER_MS), MACHINE_STOP_TIME);
  EXPECT_EQ(kit_FatalCode(), 0u);
  // The direct commands: the RF interface set-up, then one write per register in order.
  struct Row {
    u8 reg;
    u16 value;
  };
  const auto cal = [](u32 at) { return static_cast<u16>(s_hee_EepromBaseBand[at] | s_hee_EepromBaseBand[at + 1] << 8); };
  const auto start = [&](u8 reg) { return Row{reg, cal(HEE_BB_ZR_INIT + 2 * (reg - 4u))}; };
  const std::vector<Row> want = {
      start(0x04), start(0x07), start(0x08), {0x0A, 0x4C00}, {0x0B, 0x4956}, {0x0D, 0x4A52}, start(0x10), start(0x14),
      start(0x15), start(0x17), start(0x18), {0x1E, 0x0030}, {0x20, 0x8601}, {0x21, 0x3F04}, {0x29, 0x7C1F},
      start(0x2A), start(0x31), start(0x32), start(0x33), start(0x34), start(0x35), start(0x36), start(0x38),
      {0x39, static_cast<u16>(cal(HEE_BB_ZR_DCXO_TUNE) & 0x3FFF)}, {0x3A, static_cast<u16>(cal(HEE_BB_ZR_DCXO_COARSE) & 0x3E)},
      start(0x40), start(0x41), start(0x42), start(0x43), start(0x44), start(0x45), start(0x46), start(0x47),
      {0x48, 0x0031}, start(0x4A), start(0x4B), {0x51, 0xFC00}, start(0x54), start(0x55),
  };
  std::vector<const DspRfWrite*> direct;
  for (const DspRfWrite& w : dsp_model_rf_writes()) {
    if (w.command != 0) direct.push_back(&w);
  }
  ASSERT_EQ(direct.size(), want.size() + 1);
  EXPECT_EQ(direct[0]->command, 0x1001);
  for (size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(direct[i + 1]->command, 0x1002);
    EXPECT_EQ(direct[i + 1]->reg, want[i].reg);
    EXPECT_EQ(direct[i + 1]->value, want[i].value);
  }
  EXPECT_NE(want[0].value, 0) << "the calibration holds the start values";
  // The template in DSP data memory: each list starts with an event at its offset.
  for (u32 offset : {0, 10, 18, 28, 36, 48, 54, 62, 68, 70}) {
    SCOPED_TRACE(offset);
    const u16 kind = dsp_model_data_word(0x400 + offset) >> 12;
    EXPECT_GE(kind, 1);
    EXPECT_LE(kind, 5);
  }
  // The companion's start words from the calibration: receive selection 0x20, transmit
  // selection from the base-band selection word 0x5A000000 (bits 27..29 = 3, bit 30 set)
  // or 0x30 or 8, the interface enable.
  EXPECT_EQ(v_hwlrf_BaiBbrSel, 0x20);
  EXPECT_EQ(v_hwlrf_BaiBbtSel, 0x3B);
  EXPECT_EQ(v_hwlrf_BaiBien0, cal(HEE_BB_BIEN0_DEFAULT));
}

// The power manager's register-7 writes and the test tools' register write reach the
// transceiver through the DSP; a DSP that stops acknowledging stops each with its own code.
TEST(HwlRfStart, DirectRegisterWritesAndTheirFatalCodes) {
  struct Case {
    const char* what;
    void (*write)();
    u8 reg;
    u16 value;
    u32 fatal;  // with a DSP that no longer acknowledges
  };
  const Case cases[] = {
      {"register 7 before sleep", [] { hwlrf2_13WriteReg07BeforeSleep(); }, 0x07, 0x0000, 0xE903018A},
      {"register 7 after sleep", [] { hwlrf2_14WriteReg07AfterSleep(); }, 0x07, 0x0300, 0xE903018A},
      {"a test tool's write", [] { hwlrf3_0WriteRegister(0x54000, 0x0123); }, 0x54, 0x0123, 0xE903008A},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    hwlk_Boot();
    ASSERT_EQ(kit_Run(30 * VTIME_NS_PER_MS), MACHINE_STOP_TIME);
    const size_t before = dsp_model_rf_writes().size();
    ASSERT_TRUE(kit_Call(9, c.write));
    ASSERT_EQ(dsp_model_rf_writes().size(), before + 1);
    const DspRfWrite& w = dsp_model_rf_writes().back();
    EXPECT_EQ(w.command, 0x1002);
    EXPECT_EQ(w.reg, c.reg);
    EXPECT_EQ(w.value, c.value);
    EXPECT_EQ(kit_FatalCode(), 0u);

    DspFaults silent;
    silent.no_acknowledge = true;
    dsp_model_set_faults(silent);
    kit_Call(9, c.write);
    EXPECT_EQ(kit_FatalCode(), c.fatal);
  }
}
