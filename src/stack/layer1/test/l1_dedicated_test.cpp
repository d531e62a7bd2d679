// Layer 1's dedicated half through the hardware layer and the DSP model, against test
// cells in lockstep on the radio port: the channel reached by an access, LAPDm's queues
// drained on the channel's frames, received frames handed to LAPDm's instances, the SACCH's
// header, measurement reports, the radio link, ciphering, handover and the way back.
// RR and LAPDm are doubles.
#include <gsm.h>
#include <gtest/gtest.h>
extern "C" {
#include <osmocom/gsm/gsm0502.h>
#include <osmocom/gsm/gsm_utils.h>
}

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "chip/dsp.h"
#include "chip/dsp_backend.h"
#include "chip/wav_file.h"
#include "gsmtap/gsmtap.h"
#include "l1_testkit.h"
#include "layer1/l1s.h"
#include "platform/bus.h"
#include "radio/radio_port.h"
#include "test_support/command.h"
#include "test_support/temp_dir.h"

using namespace l1k;

namespace {

constexpr u8 kCellTa = 3;
constexpr u8 kCellPower = 5;  // the test cell's SACCH header orders power level 5

struct Up {
  u32 fn;
  u16 arfcn;
  u8 tn;
  u8 type;
  u8 sub;
  std::vector<u8> data;
};

// The radio port's uplink blocks (access bursts left out) from index `from` on.
std::vector<Up> Uplink(size_t from = 0) {
  std::vector<Up> out;
  const auto& all = radio_port_uplink();
  for (size_t i = from; i < all.size(); ++i) {
    GsmtapHeader h{};
    const u8* p = nullptr;
    u32 n = 0;
    if (gsmtap_decode(all[i].data(), static_cast<u32>(all[i].size()), &h, &p, &n) != GSMTAP_OK) continue;
    if (h.sub_type == GSMTAP_CHAN_RACH) continue;
    out.push_back(Up{h.frame_number, h.arfcn, h.timeslot, h.sub_type, h.sub_slot, std::vector<u8>(p, p + n)});
  }
  return out;
}

std::vector<u8> Padded(std::vector<u8> v) {
  v.resize(23, 0x2B);
  return v;
}

bool IsFill(const std::vector<u8>& d, u32 at) { return d.size() >= at + 3 && d[at] == 0x01 && d[at + 1] == 0x03 && d[at + 2] == 0x01; }

// LAPDm's instance of a frame: by its SAPI.
u8 CalcInstance(const Ph_DataInd_t* f) {
  const u8 address = f->Data[f->DataChanType == L1_DATA_SACCH ? 2 : 0];
  const u8 sapi = (address >> 2) & 7;
  return sapi == 0 ? 0 : (sapi == 3 ? 1 : 255);
}

// A DPRAM word as the DSP reads it.
u16 Dpram(u32 offset) { return static_cast<const u16*>(bus_ptr(DSP_DPRAM_BASE))[offset / 2]; }

std::vector<u32> g_started_fn;
void StartedAt(const Ph_DataReq_t*) { g_started_fn.push_back(l1s9_43GetFn()); }

// A hopping channel's frequencies: MAIO, HSN and the mobile allocation.
struct HopRow {
  u8 maio;
  u8 hsn;
  std::vector<u16> ma;
};

Ph_FreqDesc_t FreqOf(const HopRow& r) {
  Ph_FreqDesc_t f{};
  f.Maio = r.maio;
  f.Hsn = r.hsn;
  f.NbFreq = static_cast<u8>(r.ma.size());
  f.FreqBand = L1_BAND_PGSM;
  std::copy(r.ma.begin(), r.ma.end(), f.Ma);
  return f;
}

// libosmocore's carrier of frame fn.
u16 OsmoCarrier(const HopRow& r, u32 fn) {
  gsm_time t{};
  gsm_fn2gsmtime(&t, fn);
  return gsm0502_hop_seq_gen(&t, r.hsn, r.maio, r.ma.size(), r.ma.data());
}

void HopCell(Cell* cell, const HopRow& r) {
  CellConfig c = cell_config(cell);
  c.hop_ma = r.ma;
  c.hop_maio = r.maio;
  c.hop_hsn = r.hsn;
  cell_configure(cell, c);
}

}  // namespace

TEST(Layer1Dedicated, QueuedFramesLeaveOnTheChannelsFramesWithT200StartsAndFillFramesOtherwise) {
  Boot({{10, 13, -70, kCellTa}, {20, 21, -80}, {30, 7, -60}});
  ASSERT_TRUE(ToSdcch());
  LapdmOpen();
  const size_t from = radio_port_uplink().size();
  const std::vector<u8> i_frame = {0x01, 0x00, 0x09, 0x05, 0x24};    // SAPI 0 I frame
  const std::vector<u8> sabm3 = {0x0D, 0x3F, 0x01};                  // SAPI 3 SABM
  const std::vector<u8> report = {0, 0, 0x01, 0x03, 0x09, 0x06, 0x15};  // SACCH UI behind the header
  LapdmQueue(2, L1_DATA_SDCCH, 0x01F0, sabm3);
  LapdmQueue(0, L1_DATA_SDCCH, 0x00F0, i_frame);
  LapdmQueue(1, L1_DATA_SACCH, 0x00FF, report);
  RunFrames(3 * 102);
  const auto up = Uplink(from);
  const auto started = LapdmStarted();
  const auto slots = dsp_model_tx_slots();
  Close();
  ASSERT_EQ(kit_FatalCode(), 0u);
  std::vector<Up> sdcch, sacch;
  for (const Up& u : up) {
    SCOPED_TRACE(u.fn);
    EXPECT_EQ(u.arfcn, 10);
    EXPECT_EQ(u.sub, 0) << "sub-channel 0";
    if (u.type == GSMTAP_CHAN_SDCCH4) {
      EXPECT_EQ(u.fn % 51, 37u) << "SDCCH/4 sub-channel 0 sends in frames 37..40";
      sdcch.push_back(u);
    } else if (u.type == (GSMTAP_CHAN_SDCCH4 | GSMTAP_CHAN_ACCH)) {
      EXPECT_EQ(u.fn % 102, 57u) << "its SACCH in frames 57..60 of 102";
      sacch.push_back(u);
    } else {
      ADD_FAILURE() << "channel type " << unsigned(u.type);
    }
  }
  ASSERT_GE(sdcch.size(), 5u);
  ASSERT_GE(sacch.size(), 2u);
  EXPECT_EQ(sdcch[0].data, Padded(i_frame)) << "SAPI 0 first";
  EXPECT_EQ(sdcch[1].data, Padded(sabm3)) << "then SAPI 3, on the SDCCH";
  for (size_t i = 2; i < sdcch.size(); ++i) EXPECT_EQ(sdcch[i].data, Padded({0x01, 0x03, 0x01})) << "empty queues: fill";
  // The UI frame on SACCH, never SAPI 3 there; later SACCH blocks fill.
  const std::vector<u8> report_sent = Padded(report);
  EXPECT_EQ(std::vector<u8>(sacch[0].data.begin() + 2, sacch[0].data.end()),
            std::vector<u8>(report_sent.begin() + 2, report_sent.end()));
  for (size_t i = 1; i < sacch.size(); ++i) EXPECT_TRUE(IsFill(sacch[i].data, 2));
  // The SACCH header: power level and timing advance the cell's header ordered.
  EXPECT_EQ(sacch.back().data[0], kCellPower);
  EXPECT_EQ(sacch.back().data[1], kCellTa);
  // The bursts before the first SACCH header went with the request's advance (0), the
  // last ones advanced by the cell's (four quarter bits per bit).
  const auto first = std::find_if(slots.begin(), slots.end(), [](const DspTxSlot& t) { return !t.access; });
  ASSERT_NE(first, slots.end());
  EXPECT_EQ(first->date - slots.back().date, 4 * kCellTa) << "the bursts advanced by the timing advance";
  // T200 started with each frame sent from the queues, none for fill frames.
  ASSERT_EQ(started.size(), 3u);
  std::vector<u8> sent_order[3];
  for (u32 i = 0; i < 3; ++i) sent_order[i] = std::vector<u8>(started[i].Data, started[i].Data + 23);
  const bool sacch_first = sacch[0].fn < sdcch[0].fn;
  EXPECT_EQ(started[sacch_first ? 1 : 0].T200Ref, 0x00F0);
  EXPECT_EQ(sent_order[sacch_first ? 1 : 0], Padded(i_frame));
}

TEST(Layer1Dedicated, T200StartsInTheFrameBeforeTheBlockGoesOut) {
  Boot({{10, 13, -70}});
  ASSERT_TRUE(ToSdcch());
  LapdmOpen();
  g_started_fn.clear();
  p_l1s_StartTimer = StartedAt;
  const size_t from = radio_port_uplink().size();
  LapdmQueue(0, L1_DATA_SDCCH, 0x00F0, {0x01, 0x00, 0x09, 0x05, 0x24});
  LapdmQueue(0, L1_DATA_SDCCH, 0x00F1, {0x01, 0x02, 0x09, 0x05, 0x25});
  RunFrames(2 * 51 + 10);
  std::vector<u32> fns;
  for (const Up& u : Uplink(from)) {
    if (u.type == GSMTAP_CHAN_SDCCH4 && !IsFill(u.data, 0)) fns.push_back(u.fn);
  }
  const std::vector<u32> started = g_started_fn;
  Close();
  ASSERT_EQ(fns.size(), 2u);
  ASSERT_EQ(started.size(), 2u);
  for (u32 i = 0; i < 2; ++i) EXPECT_EQ(started[i] + 1, fns[i]) << "the routine of the frame before plans the block";
}

TEST(Layer1Dedicated, ReceivedFramesReachTheInstanceTheCallBackNames) {
  Boot({{10, 13, -70, kCellTa}});
  ASSERT_TRUE(ToSdcch());
  LapdmOpen();
  l1s9_45SetCalcInstance(CalcInstance);
  const std::vector<u8> i0 = {0x03, 0x00, 0x09, 0x06, 0x2D};  // SAPI 0 from the network
  const std::vector<u8> i3 = {0x0F, 0x00, 0x05, 0x09};        // SAPI 3
  const std::vector<u8> s2 = {0x0B, 0x00, 0x05, 0x09};        // SAPI 2: not LAPDm's
  const std::vector<u8> si5 = {0x01, 0x03, 0x49, 0x06, 0x1D};  // UI on SACCH
  cell_send(CellAt(0), CELL_SDCCH, i0);
  cell_send(CellAt(0), CELL_SDCCH, s2);
  cell_send(CellAt(0), CELL_SDCCH, i3);
  cell_send(CellAt(0), CELL_SACCH, si5);
  RunFrames(4 * 51);
  const auto got = kit_Received(L1_LAPDM_PROCESS, PH_DATA_IND);
  Close();
  ASSERT_EQ(kit_FatalCode(), 0u);
  std::vector<std::pair<u8, std::vector<u8>>> frames;  // instance, data
  for (const KitMessage& m : got) {
    Ph_DataInd_t d{};
    std::memcpy(&d, m.bytes.data() + sizeof(t_MsgHeader), sizeof d);
    const u32 at = d.DataChanType == L1_DATA_SACCH ? 2 : 0;
    std::vector<u8> data(d.Data, d.Data + 23);
    EXPECT_EQ(d.Bfi, 0);
    if (d.DataChanType == L1_DATA_SACCH) {
      EXPECT_EQ(d.Data[0], kCellPower);
      EXPECT_EQ(d.Data[1], kCellTa);
    }
    if (IsFill(data, at)) continue;
    frames.emplace_back(static_cast<u8>(m.to >> 8), std::vector<u8>(data.begin() + at, data.end()));
  }
  ASSERT_EQ(frames.size(), 3u);
  auto pad = [](std::vector<u8> v, u32 n) {
    v.resize(n, 0x2B);
    return v;
  };
  EXPECT_EQ(frames[0], std::make_pair(u8{0}, pad(i0, 23)));
  EXPECT_EQ(frames[1].first, 0);
  EXPECT_EQ(frames[1].second, pad(si5, 21)) << "the SACCH frame behind its header";
  EXPECT_EQ(frames[2], std::make_pair(u8{1}, pad(i3, 23))) << "SAPI 3 to instance 1; SAPI 2 dropped";
}

TEST(Layer1Dedicated, MeasurementReportEvery104FramesWithTheCellsLevelsAndQualities) {
  Boot({{10, 13, -70}, {20, 21, -80}, {30, 7, -60}, {40, 9, -90}});
  ASSERT_TRUE(ToSdcch());
  const u32 before = kit_Count(kRr, PH_DEDI_MEASURE_IND);
  RunFrames(4 * 104);
  const u32 clean = kit_Count(kRr, PH_DEDI_MEASURE_IND) - before;
  // A lost downlink SDCCH block in the next period shows in its quality.
  g_drop = [](u8 type, u8 sub, u16 arfcn, u32) { return type == GSMTAP_TYPE_UM && sub == GSMTAP_CHAN_SDCCH4 && arfcn == 10; };
  RunFrames(2 * 104);
  g_drop = nullptr;
  Request(PH_ENHANCED_MEAS_REQ, Ph_EnhancedMeasReq_t{1, 0});
  ASSERT_TRUE(RunUntilReceived(PH_ENHANCED_MEAS_IND, 2, 220));  // the second: a period without losses
  const auto ind = Received<Ph_DediMeasInd_t>(PH_DEDI_MEASURE_IND);
  const auto enh = Received<Ph_EnhancedMeasInd_t>(PH_ENHANCED_MEAS_IND);
  Close();
  ASSERT_EQ(kit_FatalCode(), 0u);
  EXPECT_EQ(clean, 4u) << "one report per 104 frames (480 ms)";
  ASSERT_GE(ind.size(), before + 6);
  const Ph_DediMeasInd_t& m = ind[before + 2];
  EXPECT_EQ(m.Arfcn, 10);
  EXPECT_EQ(m.RxLevFull, 40);
  EXPECT_EQ(m.RxLevSub, 40);
  EXPECT_EQ(m.RxQualFull, 0);
  EXPECT_EQ(m.RxQualSub, 0);
  ASSERT_EQ(m.NbMeasNear, 2) << "the near carriers with their BSIC";
  EXPECT_EQ(m.MeasNear[0].Arfcn, 30);
  EXPECT_EQ(m.MeasNear[0].RxLev, 50);
  EXPECT_EQ(m.MeasNear[0].Spare, 7);
  EXPECT_EQ(m.MeasNear[1].Arfcn, 20);
  EXPECT_EQ(m.MeasNear[1].RxLev, 30);
  EXPECT_EQ(m.MeasNear[1].Spare, 21);
  const Ph_DediMeasInd_t& lossy = ind[before + 5];
  EXPECT_GT(lossy.RxQualFull, 0) << "SDCCH blocks lost";
  EXPECT_EQ(lossy.RxQualSub, 0) << "the SACCH's were not";
  EXPECT_EQ(enh[1].Arfcn, 10);
  EXPECT_EQ(enh[1].RxLevVal, 40);
  EXPECT_EQ(enh[1].RxQualFull, 0);
  EXPECT_EQ(enh[1].NbMeasNear, 2);
  EXPECT_GT(enh[1].NbrRcvdBlocks, 0);
}

TEST(Layer1Dedicated, CipheringModeAndKeyReachTheDspWords) {
  Boot({{10, 13, -70}});
  ASSERT_TRUE(ToSdcch());
  Request(PH_CIPHERING_REQ, Ph_CipheringReq_t{1, 1, {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88}});
  RunFrames(3);
  const u16 mode_on = Dpram(0x3E);
  const u16 k0 = Dpram(0x46);
  const u16 k3 = Dpram(0x40);
  Request(PH_CIPHERING_REQ, Ph_CipheringReq_t{0, 0, {}});
  RunFrames(3);
  const u16 mode_off = Dpram(0x3E);
  Close();
  ASSERT_EQ(kit_FatalCode(), 0u);
  EXPECT_EQ(mode_on & 0xF, 0x3) << "on, A5/2";
  EXPECT_EQ(k0, 0x1122);
  EXPECT_EQ(k3, 0x7788);
  EXPECT_EQ(mode_off & 1, 0);
}

TEST(Layer1Dedicated, SilencedSacchGivesErrorIndAfterTheRadioLinkTimeout) {
  Boot({{10, 13, -70}});
  ASSERT_TRUE(ToSdcch());
  g_drop = [](u8 type, u8 sub, u16, u32) { return type == GSMTAP_TYPE_UM && sub == (GSMTAP_CHAN_SDCCH4 | GSMTAP_CHAN_ACCH); };
  // RADIO-LINK-TIMEOUT 3: 16 SACCH blocks, one every 102 frames.
  RunFrames(14 * 102);
  const u32 early = kit_Count(kRr, PH_ERROR_IND);
  const bool lost = RunUntilReceived(PH_ERROR_IND, 1, 4 * 102);
  RunFrames(2 * 102);
  const auto errors = Received<Ph_ErrorInd_t>(PH_ERROR_IND);
  Close();
  EXPECT_EQ(early, 0u);
  ASSERT_TRUE(lost);
  EXPECT_EQ(errors.size(), 1u) << "once";
  EXPECT_EQ(errors[0].ErrorType, 16);
}

TEST(Layer1Dedicated, HandoverToASecondCellSendsItsReferenceThenTheNewChannelRuns) {
  Boot({{10, 13, -70}, {20, 21, -70}});
  ASSERT_TRUE(ToSdcch());
  LapdmOpen();
  Ph_DedicatedReq_t ho = DediReq(20, 0, 0, 0);
  ho.HandoRef = 0x5A;
  ho.Rlt = 15;
  Request(PH_DEDICATED_REQ, ho);
  ASSERT_TRUE(RunUntilReceived(PH_DEDICATED_CNF, 2, 200));
  RunFrames(102);
  const size_t from = radio_port_uplink().size();
  LapdmQueue(0, L1_DATA_SDCCH, 0x00F0, {0x01, 0x00, 0x09, 0x05, 0x24});
  RunFrames(102);
  const auto cnf = Received<Ph_DedicatedCnf_t>(PH_DEDICATED_CNF);
  const auto accesses = cell_accesses(CellAt(1));
  const auto up = Uplink(from);
  Close();
  ASSERT_EQ(kit_FatalCode(), 0u);
  EXPECT_EQ(cnf[1].Result, 0);
  ASSERT_EQ(accesses.size(), 4u) << "four handover access bursts (synchronised cells)";
  for (const CellAccess& a : accesses) {
    EXPECT_EQ(a.ra, 0x5A);
    EXPECT_TRUE(a.fn % 51 == 37 || a.fn % 51 == 39) << a.fn << ": the SDCCH's uplink frames, every second one";
  }
  bool sent = false;
  for (const Up& u : up) {
    EXPECT_EQ(u.arfcn, 20) << "on the new cell";
    sent = sent || (u.type == GSMTAP_CHAN_SDCCH4 && u.data[0] == 0x01 && u.data[1] == 0x00);
  }
  EXPECT_TRUE(sent);
}

TEST(Layer1Dedicated, FailedHandoverReportsItsCauseAndReestablishmentResumesTheOldChannel) {
  Boot({{10, 13, -70}});
  ASSERT_TRUE(ToSdcch());
  LapdmOpen();
  Request(PH_DEDICATED_REQ, DediReq(40, 0, 0, 0));  // nobody on carrier 40
  ASSERT_TRUE(RunUntilReceived(PH_DEDICATED_CNF, 2, 300));
  Request(PH_REESTAB_REQ);
  ASSERT_TRUE(RunUntilReceived(PH_REESTAB_CNF, 1, 10));
  const size_t from = radio_port_uplink().size();
  LapdmQueue(0, L1_DATA_SDCCH, 0x00F0, {0x01, 0x00, 0x09, 0x05, 0x24});
  RunFrames(102);
  const auto cnf = Received<Ph_DedicatedCnf_t>(PH_DEDICATED_CNF);
  const auto re = Received<Ph_ResultCnf_t>(PH_REESTAB_CNF);
  const auto up = Uplink(from);
  Close();
  ASSERT_EQ(kit_FatalCode(), 0u);
  EXPECT_EQ(cnf[1].Result, 2) << "the new cell not found";
  EXPECT_EQ(cnf[1].Cause, L1_CAUSE_HANDOVER_FAILURE);
  EXPECT_EQ(re[0].Result, 0);
  bool sent = false;
  for (const Up& u : up) {
    EXPECT_EQ(u.arfcn, 10) << "back on the old cell";
    if (u.type == GSMTAP_CHAN_SDCCH4) {
      EXPECT_EQ(u.fn % 51, 37u);
    }
    sent = sent || (u.type == GSMTAP_CHAN_SDCCH4 && u.data[0] == 0x01 && u.data[1] == 0x00);
  }
  EXPECT_TRUE(sent) << "the old channel runs as before";
}

TEST(Layer1Dedicated, TchFSignallingGoesOnFacchWhichNeverCarriesSapi3) {
  Boot({{10, 13, -70}});
  ASSERT_TRUE(ToSdcch());
  LapdmOpen();
  l1s9_45SetCalcInstance(CalcInstance);
  Request(PH_DEDICATED_REQ, DediReq(10, 2, 0, L1_MAP_TRAFFIC));  // assignment: TCH/F signalling only on timeslot 2
  ASSERT_TRUE(RunUntilReceived(PH_DEDICATED_CNF, 2, 10));
  const size_t from = radio_port_uplink().size();
  const std::vector<u8> i_frame = {0x01, 0x00, 0x09, 0x05, 0x24};
  LapdmQueue(2, L1_DATA_FACCH_F, 0x01F0, {0x0D, 0x3F, 0x01});  // SAPI 3: not on FACCH
  LapdmQueue(0, L1_DATA_FACCH_F, 0x00F0, i_frame);
  const std::vector<u8> down = {0x03, 0x00, 0x09, 0x06, 0x2E};
  cell_send(CellAt(0), CELL_FACCH, down);
  RunFrames(2 * 26);
  const auto up = Uplink(from);
  std::vector<Ph_DataInd_t> got;
  for (const KitMessage& m : kit_Received(L1_LAPDM_PROCESS, PH_DATA_IND)) {
    Ph_DataInd_t d{};
    std::memcpy(&d, m.bytes.data() + sizeof(t_MsgHeader), sizeof d);
    got.push_back(d);
  }
  const auto cnf = Received<Ph_DedicatedCnf_t>(PH_DEDICATED_CNF);
  const auto started = LapdmStarted();
  Close();
  ASSERT_EQ(kit_FatalCode(), 0u);
  EXPECT_EQ(cnf[1].Result, 0);
  ASSERT_GE(up.size(), 8u);
  for (const Up& u : up) {
    SCOPED_TRACE(u.fn);
    EXPECT_EQ(u.tn, 2);
    if (u.type == (GSMTAP_CHAN_TCH_F | GSMTAP_CHAN_ACCH)) {
      EXPECT_EQ(u.fn % 104, 38u) << "the SACCH of timeslot 2";
      continue;
    }
    EXPECT_EQ(u.type, GSMTAP_CHAN_TCH_F);
    const u32 t = u.fn % 26;
    EXPECT_TRUE(t == 0 || t == 4 || t == 8 || t == 13 || t == 17 || t == 21) << "a FACCH/F block's first frame: " << t;
    EXPECT_NE((u.data[0] >> 2) & 7, 3) << "no SAPI 3 on FACCH";
  }
  std::vector<Up> facch;
  for (const Up& u : up) {
    if (u.type == GSMTAP_CHAN_TCH_F) facch.push_back(u);
  }
  ASSERT_GE(facch.size(), 8u);
  EXPECT_EQ(facch[0].data, Padded(i_frame));
  for (size_t i = 1; i < facch.size(); ++i) EXPECT_TRUE(IsFill(facch[i].data, 0));
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0].T200Ref, 0x00F0);
  bool heard = false;
  for (const Ph_DataInd_t& d : got) {
    if (d.DataChanType != L1_DATA_FACCH_F) continue;
    heard = true;
    EXPECT_EQ(std::vector<u8>(d.Data, d.Data + 23), Padded(down));
  }
  EXPECT_TRUE(heard) << "the cell's FACCH frame to instance 0";
}

TEST(Layer1Dedicated, UnsynchronisedHandoverSendsAccessBurstsUntilHandoverEnd) {
  Boot({{10, 13, -70}, {20, 21, -70, 9}});
  ASSERT_TRUE(ToSdcch());
  LapdmOpen();
  RunFrames(51);
  const u16 date_ta0 = dsp_model_tx_slots().back().date;  // an SDCCH burst with no advance
  Ph_DedicatedReq_t ho = DediReq(20, 0, 0, 0);
  ho.HandoRef = 0x33;
  ho.ActMode = 0;  // non-synchronised: bursts until the network's PHYSICAL INFORMATION
  ho.TimAdv = 0xFF;
  ho.Rlt = 15;
  Request(PH_DEDICATED_REQ, ho);
  ASSERT_TRUE(RunUntilReceived(PH_DEDICATED_CNF, 2, 200));
  RunFrames(3 * 51);
  const size_t bursts = cell_accesses(CellAt(1)).size();
  Request(PH_HO_END_REQ, Ph_HoEndReq_t{6});
  RunFrames(3 * 51);
  const size_t after = cell_accesses(CellAt(1)).size();
  const auto slots = dsp_model_tx_slots();
  Close();
  ASSERT_EQ(kit_FatalCode(), 0u);
  EXPECT_GT(bursts, 4u) << "more than a synchronised handover's four";
  EXPECT_LE(after - bursts, 2u) << "at most the block under way when PH_HO_END_REQ came";
  ASSERT_FALSE(slots.back().access);
  EXPECT_EQ(slots.back().arfcn, 20);
  const auto last_access = std::find_if(slots.rbegin(), slots.rend(), [](const DspTxSlot& t) { return t.access; });
  ASSERT_NE(last_access, slots.rend());
  const DspTxSlot& first_normal = *(last_access - 1);
  EXPECT_EQ(date_ta0 - first_normal.date, 4 * 6) << "the timing advance PH_HO_END_REQ gave";
  EXPECT_EQ(date_ta0 - slots.back().date, 4 * 9) << "then the new cell's SACCH header's";
}

TEST(Layer1Dedicated, CbchBlocksAreReadSkippedAndStoppedAsAsked) {
  Boot({{10, 13, -70, 0, true}});
  ASSERT_TRUE(CampOn10());
  Ph_SmscbReadReq_t rq{};
  rq.NbSlots = 255;
  rq.ChanType = 0;  // SDCCH/4
  rq.Scn = 2;
  rq.TimeSlot = 0;
  rq.Tsc = 5;
  rq.Freq.NbFreq = 1;
  rq.Freq.Ma[0] = 10;
  Request(PH_SMSCB_READ_REQ, rq);
  ASSERT_TRUE(RunUntilReceived(PH_SMSCB_DATA_IND, 8, 9 * 51));
  const auto read = Received<Ph_SmscbDataInd_t>(PH_SMSCB_DATA_IND);
  // The first block of the next message comes; the rest of that message is skipped.
  ASSERT_TRUE(kit_RunUntil([] { return Received<Ph_SmscbDataInd_t>(PH_SMSCB_DATA_IND).back().Slot % 4 == 0 &&
                                       kit_Count(kRr, PH_SMSCB_DATA_IND) > 8; },
                           9 * 51 * 4615ull * VTIME_NS_PER_US, 4615ull * VTIME_NS_PER_US));
  const u32 before_skip = kit_Count(kRr, PH_SMSCB_DATA_IND);
  const u8 skipped_from = Received<Ph_SmscbDataInd_t>(PH_SMSCB_DATA_IND).back().Slot;
  Request(PH_SMSCB_SKIP_REQ);
  ASSERT_TRUE(RunUntilReceived(PH_SMSCB_DATA_IND, before_skip + 1, 5 * 51));
  const u8 after_skip = Received<Ph_SmscbDataInd_t>(PH_SMSCB_DATA_IND).back().Slot;
  Request(PH_SMSCB_STOP_REQ);
  RunFrames(2);
  const u32 at_stop = kit_Count(kRr, PH_SMSCB_DATA_IND);
  RunFrames(8 * 51);
  const u32 after_stop = kit_Count(kRr, PH_SMSCB_DATA_IND);
  Close();
  ASSERT_EQ(kit_FatalCode(), 0u);
  for (u32 i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    const Ph_SmscbDataInd_t& b = read[i];
    if (i > 0) {
      EXPECT_EQ(b.Slot, (read[i - 1].Slot + 1) % 8) << "every slot";
    }
    EXPECT_EQ(b.Arfcn, 10);
    EXPECT_EQ(b.BlockType, 0x20 | (b.Slot % 4));
    EXPECT_EQ(std::vector<u8>(b.Data, b.Data + 22), std::vector<u8>(22, b.Slot));
  }
  EXPECT_EQ(after_skip, (skipped_from + 4) % 8) << "the message's three other blocks skipped";
  EXPECT_EQ(after_stop, at_stop) << "nothing after PH_SMSCB_STOP_REQ";
}

// A hopping TCH/F: every burst both ways on the carrier libosmocore's hopping sequence
// gives for its frame, over a table of MAIO, HSN and allocations (pseudo-random with N
// below, at and above a power of two; cyclic), the first by assignment, the others by
// frequency redefinition at a starting time. FACCH frames pass both ways while it hops.
TEST(Layer1Dedicated, HoppingChannelsBurstsFollowTheHoppingSequenceFrameByFrame) {
  const std::vector<HopRow> rows = {
      {3, 7, {5, 10, 15, 20, 25, 30, 35}},
      {0, 0, {10, 20, 30, 40}},
      {1, 63, {11, 12}},
      {9, 33, {1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23, 25, 27, 29, 31, 33}},
      {7, 12, {60, 70, 80, 90, 100, 110, 120, 124}},
  };
  Boot({{10, 13, -70}});
  ASSERT_TRUE(ToSdcch());
  LapdmOpen();
  l1s9_45SetCalcInstance(CalcInstance);
  HopCell(CellAt(0), rows[0]);
  Ph_DedicatedReq_t rq = DediReq(10, 2, 0, L1_MAP_TRAFFIC | 1u << 2);
  rq.Freq = FreqOf(rows[0]);
  Request(PH_DEDICATED_REQ, rq);
  ASSERT_TRUE(RunUntilReceived(PH_DEDICATED_CNF, 2, 10));
  const std::vector<u8> i_frame = {0x01, 0x00, 0x09, 0x05, 0x24};
  const std::vector<u8> down = {0x03, 0x00, 0x09, 0x06, 0x2E};
  cell_expect(CellAt(0), CellExpect{"I frame on the hopping FACCH", CELL_FACCH, i_frame, {}, 60});
  LapdmQueue(0, L1_DATA_FACCH_F, 0x00F0, i_frame);
  cell_send(CellAt(0), CELL_FACCH, down);
  RunFrames(2 * 26);
  const bool cell_done = cell_script_done(CellAt(0));
  const std::vector<std::string> failures = cell_failures(CellAt(0));
  bool heard = false;
  for (const KitMessage& m : kit_Received(L1_LAPDM_PROCESS, PH_DATA_IND)) {
    Ph_DataInd_t d{};
    std::memcpy(&d, m.bytes.data() + sizeof(t_MsgHeader), sizeof d);
    heard = heard || (d.DataChanType == L1_DATA_FACCH_F && std::vector<u8>(d.Data, d.Data + 23) == Padded(down));
  }
  // The other rows from starting times 30 frames on.
  std::vector<u32> from = {0};
  for (size_t i = 1; i < rows.size(); ++i) {
    const u32 start = NetworkFn() + 30;
    from.push_back(start);
    HopCell(CellAt(0), rows[i]);
    Request(PH_MOD_ALLOC_REQ, Ph_ModAllocReq_t{static_cast<u16>(start % 42432), 5, 0, FreqOf(rows[i])});
    ASSERT_TRUE(RunUntilReceived(PH_MOD_ALLOC_CNF, static_cast<u32>(i), 40)) << i;
    RunFrames(2 * 26);
  }
  const auto cnf = Received<Ph_ResultCnf_t>(PH_MOD_ALLOC_CNF);
  const auto rx = dsp_model_rx_windows();
  const auto tx = dsp_model_tx_slots();
  Close();
  ASSERT_EQ(kit_FatalCode(), 0u);
  EXPECT_TRUE(cell_done) << (failures.empty() ? "" : failures[0]);
  EXPECT_TRUE(heard) << "the cell's FACCH frame, sent on each burst's carrier, to LAPDm";
  for (const Ph_ResultCnf_t& c : cnf) EXPECT_EQ(c.Result, 0);
  std::vector<u32> rx_n(rows.size()), tx_n(rows.size());
  auto row_of = [&from](u32 fn) {
    size_t r = 0;
    while (r + 1 < from.size() && fn >= from[r + 1]) ++r;
    return r;
  };
  for (const DspRxWindow& w : rx) {
    if (w.tn != 2) continue;
    const size_t r = row_of(w.fn);
    SCOPED_TRACE(testing::Message() << "downlink fn " << w.fn << ", row " << r);
    EXPECT_EQ(w.arfcn, OsmoCarrier(rows[r], w.fn));
    ++rx_n[r];
  }
  for (const DspTxSlot& t : tx) {
    if (t.tn != 2) continue;
    const size_t r = row_of(t.fn);
    SCOPED_TRACE(testing::Message() << "uplink fn " << t.fn << ", row " << r);
    EXPECT_EQ(t.arfcn, OsmoCarrier(rows[r], t.fn));
    ++tx_n[r];
  }
  for (size_t r = 0; r < rows.size(); ++r) {
    EXPECT_GE(rx_n[r], 20u) << "row " << r;
    EXPECT_GE(tx_n[r], 20u) << "row " << r;
  }
}

TEST(Layer1Dedicated, HoppingDescriptionsThatNameNoChannelAreRefused) {
  Boot({{10, 13, -70}});
  ASSERT_TRUE(ToSdcch());
  struct Case {
    const char* what;
    Ph_FreqDesc_t freq;
  };
  Ph_FreqDesc_t no_carrier = FreqOf({0, 0, {10}});
  no_carrier.NbFreq = 0;
  Ph_FreqDesc_t too_many = FreqOf({0, 0, {10}});
  too_many.NbFreq = 65;
  const Case cases[] = {
      {"MAIO outside the allocation", FreqOf({4, 5, {10, 20, 30, 40}})},
      {"HSN above 63", FreqOf({0, 64, {10, 20}})},
      {"no carrier", no_carrier},
      {"more than 64 carriers", too_many},
  };
  u32 n = 1;
  for (const Case& c : cases) {
    Ph_DedicatedReq_t rq = DediReq(10, 2, 0, L1_MAP_TRAFFIC | 1u << 2);
    rq.Freq = c.freq;
    Request(PH_DEDICATED_REQ, rq);
    Request(PH_MOD_ALLOC_REQ, Ph_ModAllocReq_t{0xFFFF, 5, 0, c.freq});
    ++n;
    ASSERT_TRUE(RunUntilReceived(PH_DEDICATED_CNF, n, 5)) << c.what;
    ASSERT_TRUE(RunUntilReceived(PH_MOD_ALLOC_CNF, n - 1, 5)) << c.what;
  }
  // The SDCCH runs on: a frame queued leaves on it.
  LapdmOpen();
  const size_t from = radio_port_uplink().size();
  LapdmQueue(0, L1_DATA_SDCCH, 0x00F0, {0x01, 0x00, 0x09, 0x05, 0x24});
  RunFrames(60);
  const auto up = Uplink(from);
  const auto cnf = Received<Ph_DedicatedCnf_t>(PH_DEDICATED_CNF);
  const auto alloc = Received<Ph_ResultCnf_t>(PH_MOD_ALLOC_CNF);
  Close();
  ASSERT_EQ(kit_FatalCode(), 0u);
  for (u32 i = 1; i < cnf.size(); ++i) {
    EXPECT_EQ(cnf[i].Result, 4) << cases[i - 1].what;
    EXPECT_EQ(cnf[i].Cause, L1_CAUSE_REFUSED) << cases[i - 1].what;
    EXPECT_EQ(alloc[i - 1].Result, 4) << cases[i - 1].what;
  }
  bool sent = false;
  for (const Up& u : up) sent = sent || (u.type == GSMTAP_CHAN_SDCCH4 && u.data[0] == 0x01 && u.data[1] == 0x00);
  EXPECT_TRUE(sent) << "the SDCCH runs as before";
}

// A TCH/F's SACCH: one burst in frame 12 of each 26-multiframe, the block of timeslot 2
// from FN mod 104 = 38, both ways; its header sets power and advance, its frames reach
// LAPDm, SAPI 3 goes there beside the traffic channel, and its silence loses the link.
TEST(Layer1Dedicated, TchFSacchSpansFourMultiframesBothWaysAndKeepsTheRadioLink) {
  Boot({{10, 13, -70, kCellTa}});
  ASSERT_TRUE(ToSdcch());
  LapdmOpen();
  l1s9_45SetCalcInstance(CalcInstance);
  Ph_DedicatedReq_t rq = DediReq(10, 2, 0, L1_MAP_TRAFFIC | 1u << 2);
  rq.Rlt = 0;  // 4 SACCH blocks
  rq.TxPower = 9;
  Request(PH_DEDICATED_REQ, rq);
  ASSERT_TRUE(RunUntilReceived(PH_DEDICATED_CNF, 2, 10));
  const size_t from = radio_port_uplink().size();
  const u32 fn_from = NetworkFn() + 2;
  const std::vector<u8> report = {0, 0, 0x01, 0x03, 0x09, 0x06, 0x15};  // UI behind the header
  const std::vector<u8> sabm3 = {0x0D, 0x3F, 0x01};
  const std::vector<u8> si6 = {0x01, 0x03, 0x49, 0x06, 0x1E};
  LapdmQueue(1, L1_DATA_SACCH, 0x00FF, report);
  LapdmQueue(2, L1_DATA_SACCH, 0x01F0, {0, 0, 0x0D, 0x3F, 0x01});
  cell_send(CellAt(0), CELL_TCH_SACCH, si6);
  RunFrames(4 * 104);
  const auto up = Uplink(from);
  std::vector<DspTxSlot> slots;
  for (const DspTxSlot& t : dsp_model_tx_slots()) {
    if (t.fn >= fn_from) slots.push_back(t);
  }
  std::vector<Ph_DataInd_t> got;
  for (const KitMessage& m : kit_Received(L1_LAPDM_PROCESS, PH_DATA_IND)) {
    Ph_DataInd_t d{};
    std::memcpy(&d, m.bytes.data() + sizeof(t_MsgHeader), sizeof d);
    if (d.DataChanType == L1_DATA_SACCH) got.push_back(d);
  }
  const u32 early = kit_Count(kRr, PH_ERROR_IND);
  // Silence the SACCH: four blocks lost lose the link.
  g_drop = [](u8 type, u8 sub, u16, u32) { return type == GSMTAP_TYPE_UM && sub == (GSMTAP_CHAN_TCH_F | GSMTAP_CHAN_ACCH); };
  const bool lost = RunUntilReceived(PH_ERROR_IND, 1, 6 * 104);
  g_drop = nullptr;
  const auto cnf = Received<Ph_DedicatedCnf_t>(PH_DEDICATED_CNF);
  Close();
  ASSERT_EQ(kit_FatalCode(), 0u);
  EXPECT_EQ(cnf[1].Result, 0);
  std::vector<Up> sacch;
  for (const Up& u : up) {
    if (u.type == (GSMTAP_CHAN_TCH_F | GSMTAP_CHAN_ACCH)) sacch.push_back(u);
  }
  ASSERT_GE(sacch.size(), 3u);
  for (const Up& u : sacch) {
    SCOPED_TRACE(u.fn);
    EXPECT_EQ(u.tn, 2);
    EXPECT_EQ(u.fn % 104, 38u) << "the block of timeslot 2 starts at 38";
  }
  // SAPI 0 and SAPI 3 take turns beside a traffic channel: one block each.
  const std::vector<u8> report_sent = Padded(report);
  const bool ui_first = sacch[0].data[2] == 0x01;
  const Up& ui = sacch[ui_first ? 0 : 1];
  const Up& sapi3 = sacch[ui_first ? 1 : 0];
  EXPECT_EQ(std::vector<u8>(ui.data.begin() + 2, ui.data.end()), std::vector<u8>(report_sent.begin() + 2, report_sent.end()));
  EXPECT_EQ(std::vector<u8>(sapi3.data.begin() + 2, sapi3.data.begin() + 5), sabm3) << "SAPI 3 on the SACCH beside a TCH";
  EXPECT_EQ(sacch[0].data[0], 9) << "the header: the ordered power level";
  EXPECT_EQ(sacch.back().data[0], kCellPower) << "then the cell's header's";
  EXPECT_EQ(sacch.back().data[1], kCellTa);
  // The bursts of the SACCH: frame 12 of four successive 26-multiframes, from 38 mod 104.
  u32 in_12 = 0;
  for (const DspTxSlot& t : slots) {
    if (t.access || t.fn % 26 != 12) continue;
    EXPECT_EQ(t.tn, 2);
    ++in_12;
  }
  EXPECT_GE(in_12, 4u * 3u);
  bool heard = false;
  for (const Ph_DataInd_t& d : got) {
    EXPECT_EQ(d.Data[0], kCellPower);
    EXPECT_EQ(d.Data[1], kCellTa);
    heard = heard || std::vector<u8>(d.Data + 2, d.Data + 23) == [&] {
      std::vector<u8> v = si6;
      v.resize(21, 0x2B);
      return v;
    }();
  }
  EXPECT_TRUE(heard) << "the cell's SACCH frame to LAPDm";
  EXPECT_EQ(early, 0u) << "the link holds while the SACCH is heard";
  EXPECT_TRUE(lost) << "PH_ERROR_IND once four SACCH blocks were lost";
}

// PH_TEST_MODE_REQ: the loop word reaches the DSP on a traffic channel (confirmed 0), is
// refused on an SDCCH (1). PH_MOD_CHANNEL_REQ: a new MAIO and HSN take over from the next
// frames of a hopping channel.
TEST(Layer1Dedicated, TestLoopsReachTheDspOnATrafficChannelAndModeChangesTakeNewHopping) {
  Boot({{10, 13, -70}});
  ASSERT_TRUE(ToSdcch());
  Request(PH_TEST_MODE_REQ, Ph_TestModeReq_t{3});
  ASSERT_TRUE(RunUntilReceived(PH_TEST_MODE_CNF, 1, 5));
  const HopRow before{1, 5, {20, 30, 40, 50, 60}};
  const HopRow after{4, 21, {20, 30, 40, 50, 60}};
  Ph_DedicatedReq_t rq = DediReq(10, 2, 0, L1_MAP_TRAFFIC | 1u << 2);
  rq.Freq = FreqOf(before);
  Request(PH_DEDICATED_REQ, rq);
  ASSERT_TRUE(RunUntilReceived(PH_DEDICATED_CNF, 2, 10));
  Request(PH_TEST_MODE_REQ, Ph_TestModeReq_t{3});  // loop A
  ASSERT_TRUE(RunUntilReceived(PH_TEST_MODE_CNF, 2, 5));
  RunFrames(2);
  const u16 loop = Dpram(0x3C);
  RunFrames(30);
  const u32 changed = NetworkFn();
  Request(PH_MOD_CHANNEL_REQ, Ph_ModChannelReq_t{5, after.maio, after.hsn, L1_MAP_TRAFFIC | 1u << 2, {}});
  RunFrames(40);
  const auto cnf = Received<Ph_ResultCnf_t>(PH_TEST_MODE_CNF);
  const auto rx = dsp_model_rx_windows();
  Close();
  ASSERT_EQ(kit_FatalCode(), 0u);
  EXPECT_EQ(cnf[0].Result, 1) << "no traffic channel";
  EXPECT_EQ(cnf[1].Result, 0);
  EXPECT_EQ(loop, 3);
  u32 old_n = 0, new_n = 0;
  for (const DspRxWindow& w : rx) {
    if (w.tn != 2 || (w.fn + 2 >= changed && w.fn <= changed + 2)) continue;  // the frames around the change
    SCOPED_TRACE(w.fn);
    EXPECT_EQ(w.arfcn, OsmoCarrier(w.fn < changed ? before : after, w.fn));
    ++(w.fn < changed ? old_n : new_n);
  }
  EXPECT_GE(old_n, 10u);
  EXPECT_GE(new_n, 10u);
}

// TCH/H sub-channel 1: its bursts both ways on the sub-channel's frames only, FACCH/H
// blocks from FN mod 26 = 1, 9, 18 (typed TCH/H with sub-channel 1 on the air), its SACCH
// from frame 25 (51 mod 104 on timeslot 2), frames both ways through the cell.
TEST(Layer1Dedicated, TchHSubchannelOneSendsAndHearsOnItsOwnFrames) {
  Boot({{10, 13, -70, kCellTa}});
  CellConfig cc = cell_config(CellAt(0));
  cc.tch_half = true;
  cc.tch_sub = 1;
  cell_configure(CellAt(0), cc);
  ASSERT_TRUE(ToSdcch());
  LapdmOpen();
  l1s9_45SetCalcInstance(CalcInstance);
  Request(PH_DEDICATED_REQ, DediReq(10, 2, 1, L1_MAP_TRAFFIC | L1_MAP_HALF | 1u << 2));
  ASSERT_TRUE(RunUntilReceived(PH_DEDICATED_CNF, 2, 10));
  const u32 fn_from = NetworkFn() + 2;
  const size_t from = radio_port_uplink().size();
  const std::vector<u8> i_frame = {0x01, 0x00, 0x09, 0x05, 0x24};
  const std::vector<u8> down = {0x03, 0x00, 0x09, 0x06, 0x2E};
  const std::vector<u8> si6 = {0x01, 0x03, 0x49, 0x06, 0x1E};
  cell_expect(CellAt(0), CellExpect{"I frame on FACCH/H", CELL_FACCH, i_frame, {}, 60});
  LapdmQueue(0, L1_DATA_FACCH_H, 0x00F0, i_frame);
  cell_send(CellAt(0), CELL_TCH_SACCH, si6);
  RunFrames(26);
  cell_send(CellAt(0), CELL_FACCH, down);  // the channel runs: its next FACCH/H block
  RunFrames(2 * 104);
  const auto up = Uplink(from);
  std::vector<DspTxSlot> slots;
  for (const DspTxSlot& t : dsp_model_tx_slots()) {
    if (t.fn >= fn_from) slots.push_back(t);
  }
  std::vector<DspRxWindow> windows;
  for (const DspRxWindow& w : dsp_model_rx_windows()) {
    if (w.fn >= fn_from && w.tn == 2) windows.push_back(w);
  }
  std::vector<Ph_DataInd_t> got;
  for (const KitMessage& m : kit_Received(L1_LAPDM_PROCESS, PH_DATA_IND)) {
    Ph_DataInd_t d{};
    std::memcpy(&d, m.bytes.data() + sizeof(t_MsgHeader), sizeof d);
    got.push_back(d);
  }
  const bool done = cell_script_done(CellAt(0));
  const u32 errors = kit_Count(kRr, PH_ERROR_IND);
  Close();
  ASSERT_EQ(kit_FatalCode(), 0u);
  EXPECT_TRUE(done) << "the I frame reached the cell";
  EXPECT_EQ(errors, 0u) << "the radio link holds on the SACCH/TH";
  u32 facch = 0, sacch = 0;
  for (const Up& u : up) {
    SCOPED_TRACE(u.fn);
    EXPECT_EQ(u.tn, 2);
    EXPECT_EQ(u.sub, 1) << "sub-channel 1";
    if (u.type == (GSMTAP_CHAN_TCH_H | GSMTAP_CHAN_ACCH)) {
      EXPECT_EQ(u.fn % 104, 51u) << "the SACCH/TH of sub-channel 1 on timeslot 2";
      ++sacch;
    } else {
      EXPECT_EQ(u.type, GSMTAP_CHAN_TCH_H);
      const u32 t = u.fn % 26;
      EXPECT_TRUE(t == 1 || t == 9 || t == 18) << "a FACCH/H block's first frame: " << t;
      ++facch;
    }
  }
  EXPECT_GE(facch, 3u * 9u - 1u) << "three FACCH/H blocks in each of the nine multiframes";
  EXPECT_GE(sacch, 2u);
  auto sub_1_or_sacch = [](u32 fn) {
    const u32 t = fn % 26;
    return t == 25 || (t != 12 && (t < 12 ? t : t - 13) % 2 == 1);
  };
  for (const DspTxSlot& t : slots) {
    EXPECT_EQ(t.tn, 2);
    EXPECT_TRUE(sub_1_or_sacch(t.fn)) << "uplink burst in frame " << t.fn % 26;
  }
  u32 own = 0;
  for (const DspRxWindow& w : windows) {
    EXPECT_TRUE(sub_1_or_sacch(w.fn)) << "downlink burst in frame " << w.fn % 26;
    ++own;
  }
  EXPECT_GE(own, 12u * 9u - 2u) << "every sub-channel frame heard";
  bool heard_facch = false, heard_sacch = false;
  for (const Ph_DataInd_t& d : got) {
    heard_facch = heard_facch || (d.DataChanType == L1_DATA_FACCH_H && std::vector<u8>(d.Data, d.Data + 23) == Padded(down));
    heard_sacch = heard_sacch || (d.DataChanType == L1_DATA_SACCH && d.Data[2] == si6[0] && d.Data[4] == si6[2]);
  }
  EXPECT_TRUE(heard_facch) << "the cell's FACCH/H frame to LAPDm";
  EXPECT_TRUE(heard_sacch) << "the cell's SACCH/TH frame to LAPDm";
}

// An assignment with a starting time and frequencies before it: one carrier until the
// starting time, the hopping allocation from it.
TEST(Layer1Dedicated, FrequenciesBeforeTheStartingTimeGiveWayToTheAllocationAtIt) {
  Boot({{10, 13, -70}});
  ASSERT_TRUE(ToSdcch());
  const HopRow after{2, 45, {10, 20, 30, 40, 50, 60}};
  const u32 start = NetworkFn() + 60;
  Ph_DedicatedReq_t rq = DediReq(10, 2, 0, L1_MAP_TRAFFIC | 1u << 2);
  rq.StartTime = static_cast<u16>(start % 42432);
  rq.Freq = FreqOf(after);
  rq.FreqBefore = FreqOf({0, 0, {70}});
  Request(PH_DEDICATED_REQ, rq);
  ASSERT_TRUE(RunUntilReceived(PH_DEDICATED_CNF, 2, 10));
  RunFrames(120);
  const auto rx = dsp_model_rx_windows();
  const auto mod = kit_Count(kRr, PH_MOD_ALLOC_CNF);
  Close();
  ASSERT_EQ(kit_FatalCode(), 0u);
  EXPECT_EQ(mod, 0u) << "no PH_MOD_ALLOC_CNF for an assignment";
  u32 before_n = 0, after_n = 0;
  for (const DspRxWindow& w : rx) {
    if (w.tn != 2) continue;
    SCOPED_TRACE(w.fn);
    if (w.fn < start) {
      EXPECT_EQ(w.arfcn, 70);
      ++before_n;
    } else {
      EXPECT_EQ(w.arfcn, OsmoCarrier(after, w.fn));
      ++after_n;
    }
  }
  EXPECT_GE(before_n, 20u);
  EXPECT_GE(after_n, 20u);
}

// ---- speech on a TCH/F ------------------------------------------------------------------------
namespace {

constexpr u32 kFrameSamples = 160;
using Frame = std::vector<u8>;

// `total` samples of silence with a tone of `hz` and `peak` from sample `from` for `len`.
std::vector<s16> ToneBurst(u32 total, u32 from, u32 len, double hz, double peak) {
  std::vector<s16> v(total, 0);
  for (u32 i = from; i < from + len && i < total; ++i) v[i] = static_cast<s16>(peak * std::sin(2 * M_PI * hz * (i - from) / 8000.0));
  return v;
}

// The frequency of samples [from, to) by their sign changes.
double CrossingHz(const std::vector<s16>& v, size_t from, size_t to) {
  u32 changes = 0;
  for (size_t i = from + 1; i < to && i < v.size(); ++i) changes += (v[i - 1] < 0) != (v[i] < 0) ? 1 : 0;
  return changes * 8000.0 / 2.0 / static_cast<double>(to - from);
}

// The first sample of the first 20 ms window whose mean magnitude reaches `level`.
size_t Onset(const std::vector<s16>& v, double level) {
  for (size_t at = 0; at + kFrameSamples <= v.size(); at += 8) {
    double sum = 0;
    for (size_t i = at; i < at + kFrameSamples; ++i) sum += std::abs(static_cast<double>(v[i]));
    if (sum / kFrameSamples >= level) return at;
  }
  return v.size();
}

// A WAV file's samples (16-bit mono behind the 44-byte header the DSP model writes).
std::vector<s16> WavSamples(const std::string& path) {
  const std::vector<char> b = test_file_bytes(path);
  std::vector<s16> out;
  for (size_t i = 44; i + 1 < b.size(); i += 2) out.push_back(static_cast<s16>(static_cast<u8>(b[i]) | static_cast<u8>(b[i + 1]) << 8));
  return out;
}

// libgsm's frames of `pcm` from frame `first` on, with an encoder of its own.
std::vector<Frame> GsmEncode(const std::vector<s16>& pcm, size_t first) {
  gsm g = gsm_create();
  std::vector<Frame> out;
  for (size_t f = first; (f + 1) * kFrameSamples <= pcm.size(); ++f) {
    gsm_signal x[kFrameSamples];
    for (u32 i = 0; i < kFrameSamples; ++i) x[i] = pcm[f * kFrameSamples + i];
    Frame c(33);
    gsm_encode(g, x, c.data());
    out.push_back(c);
  }
  gsm_destroy(g);
  return out;
}

// libgsm's samples of `frames`, frame by frame, with a decoder of its own.
std::vector<std::vector<s16>> GsmDecode(const std::vector<Frame>& frames) {
  gsm g = gsm_create();
  std::vector<std::vector<s16>> out;
  for (Frame f : frames) {
    gsm_signal x[kFrameSamples];
    if (gsm_decode(g, f.data(), x) != 0) break;
    out.emplace_back(x, x + kFrameSamples);
  }
  gsm_destroy(g);
  return out;
}

bool Silent(const std::vector<s16>& frame) {
  return std::all_of(frame.begin(), frame.end(), [](s16 x) { return x == 0; });
}

}  // namespace

// Speech both ways on a TCH/F in speech, through the hardware layer's audio device, the DSP
// model and the radio port, with the cell looping its speech back: a tone played into the
// microphone from a WAV file leaves as the frames libgsm codes from it, one at the first
// frame of every traffic block (six in 26 frames: one per 20 ms) but the block a FACCH frame
// of LAPDm's steals; each comes back as the loudspeaker's WAV file shows libgsm decoding it,
// a fixed number of 20 ms frames after the microphone took it, and the tone keeps its
// frequency.
TEST(Layer1Dedicated, SpeechOnTchFLeavesAsFullRateFramesAndComesBackDecodedThroughTheCellsLoop) {
  const std::string dir = test_own_dir();
  Boot({{10, 13, -70}});
  CellConfig cc = cell_config(CellAt(0));
  cc.speech_loop = true;
  cell_configure(CellAt(0), cc);
  ASSERT_TRUE(ToSdcch());
  LapdmOpen();
  // 100 ms of silence, 600 ms of 700 Hz, then silence.
  const std::vector<s16> mic = ToneBurst(8000, 800, 4800, 700.0, 8000.0);
  ASSERT_TRUE(chip_write_wav(dir + "/microphone.wav", mic, 8000));
  ASSERT_TRUE(dsp_model_read_microphone_wav(dir + "/microphone.wav"));
  const size_t speaker_from = dsp_model_speaker().size();
  const size_t up_from = radio_port_uplink().size();
  // The traffic channel in speech: the hardware layer opens the speech path with it.
  Request(PH_DEDICATED_REQ, DediReq(10, 2, 0, L1_MAP_TRAFFIC | 1u << 2));
  ASSERT_TRUE(RunUntilReceived(PH_DEDICATED_CNF, 2, 10));
  RunFrames(180);  // past the tone
  const std::vector<u8> i_frame = {0x01, 0x00, 0x09, 0x05, 0x24};
  cell_expect(CellAt(0), CellExpect{"I frame on FACCH in speech", CELL_FACCH, i_frame, {}, 30});
  LapdmQueue(0, L1_DATA_FACCH_F, 0x00F0, i_frame);
  RunFrames(60);
  ASSERT_TRUE(dsp_model_write_speaker_wav(dir + "/speaker.wav"));
  const DspSpeechCounts counts = dsp_model_speech_counts();
  const std::vector<CellSpeech> heard = cell_speech_heard(CellAt(0));
  const auto up = Uplink(up_from);
  const bool done = cell_script_done(CellAt(0));
  const std::vector<std::string> failures = cell_failures(CellAt(0));
  Close();
  ASSERT_EQ(kit_FatalCode(), 0u);
  EXPECT_TRUE(done) << (failures.empty() ? "" : failures[0]);

  // Uplink: full-rate frames at every traffic block's first frame, the stolen one a FACCH.
  ASSERT_GE(heard.size(), 40u);
  u32 facch = 0;
  for (const Up& u : up) {
    SCOPED_TRACE(u.fn);
    EXPECT_EQ(u.tn, 2);
    if (u.type == GSMTAP_CHAN_TCH_F) {
      EXPECT_FALSE(IsFill(u.data, 0)) << "no fill frame on the FACCH of a speech channel";
      ++facch;
    }
  }
  EXPECT_EQ(facch, 1u);
  EXPECT_EQ(counts.stolen, 1u);
  EXPECT_EQ(counts.dropped, 0u);
  EXPECT_EQ(counts.bad, 0u);
  std::vector<u32> blocks;  // every traffic block's first frame from the first speech frame on
  for (u32 fn = heard.front().fn; fn <= heard.back().fn; ++fn) {
    const u32 t = fn % 26;
    if (t == 0 || t == 4 || t == 8 || t == 13 || t == 17 || t == 21) blocks.push_back(fn);
  }
  EXPECT_EQ(heard.size() + counts.stolen, blocks.size()) << "one frame in each block: six every 26 frames (120 ms)";
  for (size_t i = 0, b = 0; i < heard.size() && b < blocks.size(); ++i, ++b) {
    if (heard[i].fn != blocks[b] && b + 1 < blocks.size()) ++b;  // the stolen block
    EXPECT_EQ(heard[i].fn, blocks[b]) << "frame " << i;
  }
  EXPECT_EQ(counts.sent, heard.size());

  // The frames are libgsm's of the microphone's frames (silence once it is used up), in
  // order, the stolen one left out.
  std::vector<s16> source = mic;
  source.resize(mic.size() + 40 * kFrameSamples, 0);
  size_t first = source.size();
  for (size_t m = 0; m < 30; ++m) {
    if (GsmEncode(source, m).at(0) == heard[0].frame && GsmEncode(source, m).at(10) == heard[10].frame) first = m;
  }
  ASSERT_LT(first, source.size()) << "the first frame sent is libgsm's of a microphone frame";
  const std::vector<Frame> coded = GsmEncode(source, first);
  std::vector<size_t> mic_frame;  // the microphone frame of each heard frame
  size_t skipped = 0;
  for (size_t i = 0, k = 0; i < heard.size(); ++i) {
    while (k < coded.size() && coded[k] != heard[i].frame && skipped <= counts.stolen) {
      ++k;
      ++skipped;
    }
    ASSERT_LT(k, coded.size()) << "frame " << i << " is libgsm's";
    mic_frame.push_back(first + k++);
  }
  EXPECT_LE(skipped, counts.stolen);

  // Downlink: the loudspeaker's frames are libgsm's decoding of the frames looped back, each
  // a fixed number of audio frames after the microphone frame it was coded from.
  const std::vector<s16> speaker = WavSamples(dir + "/speaker.wav");
  ASSERT_GE(speaker.size(), speaker_from + 50 * kFrameSamples);
  std::vector<Frame> looped;
  for (const CellSpeech& h : heard) looped.push_back(h.frame);
  const std::vector<std::vector<s16>> decoded = GsmDecode(looped);
  ASSERT_EQ(decoded.size(), looped.size());
  std::vector<size_t> lags;
  size_t at = speaker_from;
  for (size_t i = 0; i < decoded.size() && at + kFrameSamples <= speaker.size(); ++i) {
    if (Silent(decoded[i])) continue;
    while (at + kFrameSamples <= speaker.size() &&
           !std::equal(decoded[i].begin(), decoded[i].end(), speaker.begin() + static_cast<long>(at))) {
      at += kFrameSamples;
    }
    if (at + kFrameSamples > speaker.size()) break;
    lags.push_back((at - speaker_from) / kFrameSamples - mic_frame[i]);
    at += kFrameSamples;
  }
  EXPECT_GE(lags.size() + 3, decoded.size()) << "every frame heard back on the loudspeaker";
  ASSERT_FALSE(lags.empty());
  EXPECT_TRUE(std::all_of(lags.begin(), lags.end(), [&](size_t l) { return l == lags[0]; })) << "a fixed delay";
  // A frame coded at the end of its audio frame leaves in the next block (0 to 5 TDMA frames
  // on), comes back in the cell's next block (4 or 5 frames on), is heard over its four
  // frames and played at the next audio frame's end: 40 to 80 ms.
  EXPECT_GE(lags[0], 2u);
  EXPECT_LE(lags[0], 4u);

  // The tone: its onset that many frames late, its frequency kept.
  const std::vector<s16> back(speaker.begin() + static_cast<long>(speaker_from), speaker.end());
  const size_t mic_onset = Onset(mic, 2000);
  const size_t back_onset = Onset(back, 2000);
  ASSERT_LT(back_onset, back.size());
  const long delay = static_cast<long>(back_onset) - static_cast<long>(mic_onset);
  EXPECT_NEAR(delay, static_cast<long>(lags[0] * kFrameSamples), 80) << "samples";
  EXPECT_NEAR(CrossingHz(back, back_onset + 800, back_onset + 4000), 700.0, 10.0);
}

// PH_TEST_MODE_REQ on a TCH/F in speech: the DSP's test loop sends each speech frame the
// cell sends back in the next block, in order, in place of the microphone's frames.
TEST(Layer1Dedicated, TestLoopOnTchFSendsTheCellsSpeechFramesBack) {
  Boot({{10, 13, -70}});
  ASSERT_TRUE(ToSdcch());
  Request(PH_DEDICATED_REQ, DediReq(10, 2, 0, L1_MAP_TRAFFIC | 1u << 2));
  ASSERT_TRUE(RunUntilReceived(PH_DEDICATED_CNF, 2, 10));
  Request(PH_TEST_MODE_REQ, Ph_TestModeReq_t{3});  // loop A
  ASSERT_TRUE(RunUntilReceived(PH_TEST_MODE_CNF, 1, 5));
  RunFrames(2);
  // Twenty frames libgsm codes from a rising tone: no two alike.
  std::vector<s16> sweep(20 * kFrameSamples);
  for (size_t i = 0; i < sweep.size(); ++i) sweep[i] = static_cast<s16>(6000 * std::sin(2 * M_PI * (300.0 + 0.5 * static_cast<double>(i)) * static_cast<double>(i) / 8000.0));
  const std::vector<Frame> frames = GsmEncode(sweep, 0);
  const u32 from_fn = NetworkFn();
  for (const Frame& f : frames) cell_send_speech(CellAt(0), f);
  RunFrames(26 * 4 + 10);
  const std::vector<CellSpeech> heard = cell_speech_heard(CellAt(0));
  const DspSpeechCounts counts = dsp_model_speech_counts();
  Close();
  ASSERT_EQ(kit_FatalCode(), 0u);
  std::vector<Frame> back;
  std::vector<u32> fns;
  for (const CellSpeech& h : heard) {
    if (h.fn < from_fn) continue;
    back.push_back(h.frame);
    fns.push_back(h.fn);
  }
  EXPECT_EQ(back, frames) << "the cell's frames, whole and in order, nothing else";
  EXPECT_EQ(counts.looped, frames.size());
  for (size_t i = 1; i < fns.size(); ++i) EXPECT_LE(fns[i] - fns[i - 1], 5u) << "one a block";
}

// A hopping CBCH (SDCCH/8 sub-channel 2 on timeslot 1): each of its bursts is read on the
// carrier libosmocore's hopping sequence gives for its frame, over a table of MAIO, HSN and
// allocations, at the sub-channel's frames (FN mod 51 = 8..11) of the slots asked for.
TEST(Layer1Dedicated, HoppingCbchBurstsFollowTheHoppingSequence) {
  const std::vector<HopRow> rows = {
      {2, 9, {10, 20, 30, 40, 50}},
      {0, 0, {15, 25, 35}},
      {5, 44, {3, 6, 9, 12, 15, 18, 21, 24, 27}},
  };
  Boot({{10, 13, -70}});
  ASSERT_TRUE(CampOn10());
  std::vector<u32> from;
  for (const HopRow& r : rows) {
    Ph_SmscbReadReq_t rq{};
    rq.NbSlots = 255;
    rq.ChanType = 1;  // SDCCH/8
    rq.Scn = 2;
    rq.TimeSlot = 1;
    rq.Tsc = 5;
    rq.Freq = FreqOf(r);
    Request(PH_SMSCB_READ_REQ, rq);
    RunFrames(51);
    from.push_back(NetworkFn());
    RunFrames(2 * 51);
  }
  const auto rx = dsp_model_rx_windows();
  Close();
  ASSERT_EQ(kit_FatalCode(), 0u);
  std::vector<u32> n(rows.size());
  for (const DspRxWindow& w : rx) {
    if (w.tn != 1 || w.fn < from[0]) continue;
    size_t r = 0;
    while (r + 1 < from.size() && w.fn >= from[r + 1] - 51) ++r;
    if (w.fn < from[r]) continue;  // the multiframe after a request, not counted
    SCOPED_TRACE(testing::Message() << "fn " << w.fn << ", row " << r);
    EXPECT_GE(w.fn % 51, 8u);
    EXPECT_LE(w.fn % 51, 11u);
    EXPECT_EQ(w.arfcn, OsmoCarrier(rows[r], w.fn));
    ++n[r];
  }
  for (size_t r = 0; r < rows.size(); ++r) EXPECT_EQ(n[r], 8u) << "two blocks of row " << r;
}

// Handover from the SDCCH to a TCH/H (sub-channel 1) of a second cell: four access bursts
// with the handover reference on the sub-channel's frames, then the channel runs there: a
// FACCH/H frame reaches the new cell typed TCH/H with sub-channel 1.
TEST(Layer1Dedicated, HandoverToATchHOfASecondCell) {
  Boot({{10, 13, -70}, {20, 21, -70}});
  CellConfig cc = cell_config(CellAt(1));
  cc.tch_half = true;
  cc.tch_sub = 1;
  cell_configure(CellAt(1), cc);
  ASSERT_TRUE(ToSdcch());
  LapdmOpen();
  Ph_DedicatedReq_t ho = DediReq(20, 2, 1, L1_MAP_TRAFFIC | L1_MAP_HALF | 1u << 2);
  ho.HandoRef = 0x5A;
  ho.Rlt = 15;
  Request(PH_DEDICATED_REQ, ho);
  ASSERT_TRUE(RunUntilReceived(PH_DEDICATED_CNF, 2, 200));
  RunFrames(52);
  const size_t from = radio_port_uplink().size();
  const std::vector<u8> i_frame = {0x01, 0x00, 0x09, 0x05, 0x24};
  cell_expect(CellAt(1), CellExpect{"I frame on the new FACCH/H", CELL_FACCH, i_frame, {}, 60});
  LapdmQueue(0, L1_DATA_FACCH_H, 0x00F0, i_frame);
  RunFrames(52);
  const auto cnf = Received<Ph_DedicatedCnf_t>(PH_DEDICATED_CNF);
  const auto accesses = cell_accesses(CellAt(1));
  const auto up = Uplink(from);
  const bool done = cell_script_done(CellAt(1));
  const std::vector<std::string> failures = cell_failures(CellAt(1));
  Close();
  ASSERT_EQ(kit_FatalCode(), 0u);
  EXPECT_EQ(cnf[1].Result, 0);
  ASSERT_EQ(accesses.size(), 4u) << "four handover access bursts (synchronised cells)";
  for (const CellAccess& a : accesses) {
    SCOPED_TRACE(a.fn);
    EXPECT_EQ(a.ra, 0x5A);
    const u32 t = a.fn % 26;
    EXPECT_TRUE(t != 12 && t != 25 && (t < 12 ? t : t - 13) % 2 == 1) << "a frame of sub-channel 1";
  }
  EXPECT_TRUE(done) << (failures.empty() ? "" : failures[0]);
  ASSERT_FALSE(up.empty());
  for (const Up& u : up) {
    SCOPED_TRACE(u.fn);
    EXPECT_EQ(u.arfcn, 20) << "on the new cell";
    EXPECT_EQ(u.tn, 2);
    EXPECT_EQ(u.sub, 1);
    EXPECT_TRUE(u.type == GSMTAP_CHAN_TCH_H || u.type == (GSMTAP_CHAN_TCH_H | GSMTAP_CHAN_ACCH));
  }
}
