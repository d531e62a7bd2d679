// RR's system information and idle criteria on their own, against messages coded by the
// test cell (libosmocore's encoders) and against a plain model of the path-loss and
// reselection formulas: decoded fields equal the cell's, rest octets cut short read as L,
// change detection of SI3, SI2quater instances assembled and discarded, C1 and C2, the
// cell-change decision's margins, paging identities.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "cell_messages.h"
#include "rrm_cells.h"
#include "rrm_frame.h"
#include "rrm_l1req.h"
#include "rrm_lists.h"
#include "rrm_states.h"
#include "rrm_sysinfo.h"

namespace {

constexpr u8 kSingle900 = RRM_CFG_EGSM;

T_cell_info* record(u16 arfcn, u8 level) {
  T_cell_info* c = rrm60_30SearchCellInList(arfcn);
  rrm60_23InitCell(c);
  c->bcch_arfcn = arfcn;
  c->rx_level = level;
  return c;
}

void feed(const CellConfig& cfg, std::initializer_list<u8> types, u8 serving = 1) {
  for (u8 n : types) {
    const std::vector<u8> b = msg_system_information(cfg, n);
    const u8 tc = n == 1 ? 0 : n == 2 ? 1 : n == 3 ? 2 : 3;
    rrm57_09StoreSysinfo(serving, 2, tc, b.data(), cfg.arfcn);
  }
}

// MCC and MNC digits of a LAI as numbers.
u16 mcc_of(const u8* lai) { return u16((lai[0] & 0xF) * 100 + (lai[0] >> 4) * 10 + (lai[1] & 0xF)); }
u16 mnc_of(const u8* lai) {
  const u16 two = u16((lai[2] & 0xF) * 10 + (lai[2] >> 4));
  return (lai[1] >> 4) == 0xF ? two : u16(two * 10 + (lai[1] >> 4));
}

class RrSysinfo : public ::testing::Test {
 protected:
  void SetUp() override {
    v_rrm_ConfigFreqBand = kSingle900;
    v_lint_UsNwMode = 0;
    v_lint_BandIndicator = 0;
    v_rrm_TestSim = 0;
    rrm60_22Init();
    rrm57_InitSysinfo();
    v_rrm_CampedStatus = 1;
    v_rrm_DbgCellSelectionHysteresisLevel = 3;
    v_rrm_LastCampedArfcn = RRM_ARFCN_END;
    v_rrm_LaChangeCounter = 0;
    s_rrm_Flags = T_rrm_flags{};
    std::memset(a_rrm_ForbidenLaiList, 0, sizeof a_rrm_ForbidenLaiList);
    const u8 plmn[3] = {0x00, 0xF1, 0x10};  // 001-01
    std::memcpy(s_rrm_SelectedPlmn, plmn, 3);
  }
};

// ---- decoded fields --------------------------------------------------------------------------
TEST_F(RrSysinfo, TheDecodedFieldsOfSi1To4EqualTheCellsOwnRestOctetsIncluded) {
  struct Case {
    const char* name;
    CellConfig cfg;
  };
  std::vector<Case> cases;
  {
    CellConfig c;
    c.arfcn = 20, c.mcc = 1, c.mnc = 1, c.lac = 0x1234, c.cell_id = 77, c.neighbours = {10, 30, 124};
    cases.push_back({"plain cell, no rest-octet options", c});
  }
  {
    CellConfig c;
    c.arfcn = 62, c.mcc = 262, c.mnc = 2, c.lac = 7, c.cell_id = 0xBEEF, c.t3212 = 30, c.bs_pa_mfrms = 5;
    c.rxlev_access_min = 10, c.ms_txpwr_max_ccch = 7, c.cell_resel_hyst = 5, c.neighbours = {1};
    c.c2_params = true, c.cell_bar_qualify = true, c.cell_reselect_offset = 33, c.temporary_offset = 6;
    c.penalty_time = 31, c.si2quater_count = 2;
    cases.push_back({"selection parameters and SI2quater indicator", c});
  }
  {
    CellConfig c;
    c.arfcn = 100, c.mcc = 310, c.mnc = 410, c.mnc_3_digits = true, c.lac = 65534, c.cell_id = 1, c.barred = true;
    c.gprs = true, c.c2_params = true, c.cell_reselect_offset = 1, c.temporary_offset = 7, c.penalty_time = 0;
    cases.push_back({"3-digit MNC, barred, GPRS indicator", c});
  }
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    SetUp();
    T_cell_info* cell = record(k.cfg.arfcn, 40);
    feed(k.cfg, {1, 2, 3, 4});
    cell = rrm60_FindCell(k.cfg.arfcn);
    ASSERT_NE(cell, nullptr);
    EXPECT_TRUE(rrm57_17SysinfoCompleted());
    EXPECT_TRUE(rrm57_01CheckBcchData());
    EXPECT_EQ(mcc_of(cell->lai), k.cfg.mcc);
    EXPECT_EQ(mnc_of(cell->lai), k.cfg.mnc);
    EXPECT_EQ(u16(cell->lai[3] << 8 | cell->lai[4]), k.cfg.lac);
    EXPECT_EQ(v_rrm_CellIdentity, k.cfg.cell_id);
    EXPECT_EQ(v_rrm_T3212Value, k.cfg.t3212);
    EXPECT_EQ(v_rrm_BaPaMfrms, k.cfg.bs_pa_mfrms);
    EXPECT_EQ(v_rrm_Attach, 1);
    EXPECT_EQ(v_rrm_CellReselectHysteresisField, k.cfg.cell_resel_hyst);
    EXPECT_EQ(cell->rxlev_access_min, k.cfg.rxlev_access_min);
    EXPECT_EQ(cell->ms_txpwr_max_cch & 0x1F, k.cfg.ms_txpwr_max_ccch);
    EXPECT_EQ(cell->v_CellBarred, k.cfg.barred ? 1 : 0);
    EXPECT_EQ(cell->cell_bar_qualify, k.cfg.c2_params && k.cfg.cell_bar_qualify ? 1 : 0);
    EXPECT_EQ(cell->cell_reselect_offset, k.cfg.c2_params ? k.cfg.cell_reselect_offset : 0);
    EXPECT_EQ(cell->temporary_offset, k.cfg.c2_params ? k.cfg.temporary_offset : 0);
    EXPECT_EQ(cell->penalty_time, k.cfg.c2_params ? k.cfg.penalty_time : 0);
    EXPECT_EQ(cell->Si3GprsIndicatorFlag, k.cfg.gprs ? 1 : 0);
    EXPECT_EQ(cell->Si4GprsIndicatorFlag, k.cfg.gprs ? 1 : 0);
    EXPECT_EQ(cell->Si2QuaterInd, k.cfg.si2quater_count != 0xFF ? 1 : 0);
    std::vector<u16> ba;
    for (u8 i = 0; i < 33 && s_rrm_BaCells[i] != RRM_ARFCN_END; ++i) ba.push_back(s_rrm_BaCells[i]);
    EXPECT_EQ(ba, k.cfg.neighbours) << "the BA list of SI2";
  }
}

// ---- truncation -----------------------------------------------------------------------------
TEST_F(RrSysinfo, RestOctetsCutShortReadTheMissingPartAsL) {
  CellConfig c;
  c.c2_params = true, c.cell_reselect_offset = 5, c.temporary_offset = 2, c.penalty_time = 3;
  c.si2quater_count = 0, c.gprs = true;
  const std::vector<u8> si3 = msg_system_information(c, 3);
  struct Case {
    u8 count;      // rest octets given
    u8 present;    // selection parameters read
    u8 gprs;       // GPRS indicator read as H
    u8 si2quater;  // SI2quater indicator read as H
  };
  // The selection parameters' H at bit 0 and their 15 bits after it, the GPRS indicator's
  // H at bit 20, the SI2quater indicator's at bit 26.
  for (const Case& k : {Case{0, 0, 0, 0}, Case{1, 1, 0, 0}, Case{2, 1, 0, 0}, Case{3, 1, 1, 0}, Case{4, 1, 1, 1}}) {
    SCOPED_TRACE(int(k.count));
    T_cell_info cell{};
    rrm60_23InitCell(&cell);
    EXPECT_EQ(rrm57_32DecodeSiRestOctets(si3.data() + 19, &cell, RRM_SI3, k.count), k.present);
    EXPECT_EQ(cell.Si3GprsIndicatorFlag, k.gprs);
    EXPECT_EQ(cell.Si2QuaterInd, k.si2quater);
    if (k.count >= 2) {
      EXPECT_EQ(cell.cell_reselect_offset, 5);
      EXPECT_EQ(cell.penalty_time, 3);
    }
  }
}

// ---- SI3 change detection -----------------------------------------------------------------------
TEST_F(RrSysinfo, AChangedSi3SetsOnlyTheFlagsOfWhatChanged) {
  struct Case {
    const char* name;
    void (*change)(CellConfig*);
    u8 code, la, paging;
  };
  const Case cases[] = {
      {"identical", [](CellConfig*) {}, RRM_SI_SAME, 0, 0},
      {"T3212", [](CellConfig* c) { c->t3212 = 10; }, RRM_SI_CHANGED, 1, 0},
      {"BS_PA_MFRMS", [](CellConfig* c) { c->bs_pa_mfrms = 3; }, RRM_SI_CHANGED, 0, 1},
      {"LAC", [](CellConfig* c) { c->lac = 99; }, RRM_SI_CHANGED, 1, 0},
      {"cell identity", [](CellConfig* c) { c->cell_id = 2; }, RRM_SI_CHANGED, 0, 0},
      {"SI2quater indicator on", [](CellConfig* c) { c->si2quater_count = 1; }, RRM_SI_REREAD, 0, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    SetUp();
    CellConfig c;
    record(c.arfcn, 40);
    feed(c, {1, 2, 3, 4});
    k.change(&c);
    const std::vector<u8> si3 = msg_system_information(c, 3);
    EXPECT_EQ(rrm57_13Sysinfo3Changed(si3.data(), rrm60_FindCell(c.arfcn)), k.code);
    EXPECT_EQ(v_rrm_LaParamChanged, k.la);
    EXPECT_EQ(v_rrm_PagingParamChanged, k.paging);
    EXPECT_EQ(v_rrm_CcchConfChanged, 0);
    EXPECT_EQ(rrm57_13Sysinfo3Changed(si3.data(), rrm60_FindCell(c.arfcn)), RRM_SI_SAME) << "the second copy";
  }
}

// ---- SI2quater --------------------------------------------------------------------------------------
TEST_F(RrSysinfo, Si2quaterInstancesAreAssembledAndANewCountDiscardsThem) {
  CellConfig c;
  c.si2quater_count = 2;
  record(c.arfcn, 40);
  const t_rrm_SIRcvFlags& f = v_rrm_ReceivedSysinfoFlags;
  const auto take = [&](const CellConfig& cfg, u8 index) {
    const std::vector<u8> b = msg_si2quater(cfg, index);
    return rrm57_56Sysinfo2QuaterChanged(b.data());
  };
  take(c, 0);
  take(c, 2);
  EXPECT_FALSE(f.v_AllSi2QInstReceived) << "instances 0 and 2 of 0..2";
  EXPECT_EQ(f.v_SI2QuaterBitmap, 0b101);
  take(c, 2);
  EXPECT_EQ(f.v_SI2QuaterNumRcv, 2) << "an instance held is not counted twice";
  take(c, 1);
  EXPECT_TRUE(f.v_AllSi2QInstReceived);
  EXPECT_TRUE(f.v_Si2QuaterValid);
  EXPECT_EQ(f.v_SI2QuaterBitmap, 0b111);
  EXPECT_EQ(take(c, 1), RRM_SI_SAME) << "the complete set again";
  CellConfig d = c;
  d.si2quater_count = 1;
  EXPECT_EQ(take(d, 0), RRM_SI_REREAD) << "a new count: read again";
  EXPECT_FALSE(f.v_AllSi2QInstReceived);
  EXPECT_EQ(f.v_SI2QuaterBitmap, 0b1) << "the old instances discarded";
  EXPECT_EQ(f.v_SI2QuaterCount, 1);
  take(d, 1);
  EXPECT_TRUE(f.v_AllSi2QInstReceived);
}

TEST_F(RrSysinfo, TheUtranNeighboursOfAllInstancesMakeOneList) {
  CellConfig c;
  c.si2quater_count = 1;
  c.uarfcns = {10562, 10587, 10612, 10637, 10662, 10687, 10712};
  c.scrambling = {1, 2, 3, 4, 5, 6, 7};
  record(c.arfcn, 40);
  rrm57_56Sysinfo2QuaterChanged(msg_si2quater(c, 1).data());
  EXPECT_EQ(s_rrm_Si2q3gFdd.n, 0) << "one instance of two";
  rrm57_56Sysinfo2QuaterChanged(msg_si2quater(c, 0).data());
  ASSERT_TRUE(v_rrm_ReceivedSysinfoFlags.v_Si2QuaterValid);
  std::vector<u16> got;
  for (u8 i = 0; i < s_rrm_Si2q3gFdd.n; ++i) {
    got.push_back(s_rrm_Si2q3gFdd.entries[i].uarfcn);
    EXPECT_EQ(s_rrm_Si2q3gFdd.entries[i].cells, 1);
  }
  EXPECT_EQ(got, c.uarfcns) << "instance 0's then instance 1's";
}

// The store has room for 8 instances; the 4-bit index reaches 15.
TEST_F(RrSysinfo, AnSi2quaterIndexBeyondTheStoreIsNotWrittenAndTheSetStaysIncomplete) {
  CellConfig c;
  c.si2quater_count = 12;
  record(c.arfcn, 40);
  for (u8 i = 0; i <= 12; ++i) {
    const std::vector<u8> b = msg_si2quater(c, i);
    rrm57_57HandleSI2QuaterInstReception(b.data(), 1);
  }
  EXPECT_EQ(v_rrm_ReceivedSysinfoFlags.v_SI2QuaterNumRcv, 8);
  EXPECT_FALSE(v_rrm_ReceivedSysinfoFlags.v_AllSi2QInstReceived);
}

// ---- C1 and C2 against the formulas -----------------------------------------------------------
// The path-loss and reselection criteria as written in 3GPP TS 45.008 6.4 and 6.6.2 for a
// class 4 (33 dBm) handset in the 900 band: C1 = (RLA - RXLEV_ACCESS_MIN) - max(B, 0), B =
// MS_TXPWR_MAX_CCH - P; C2 = C1 + CRO - TO x H(PT - T) for PT < 31, C1 - CRO for PT = 31,
// TO of 7 meaning infinity.
struct Reference {
  static int power(int level) { return level <= 2 ? 39 : level <= 19 ? 43 - 2 * level : 5; }
  static int c1(int rla, int access_min, int txpwr) {
    const int b = power(txpwr) - 33;
    return rla - access_min - (b > 0 ? b : 0);
  }
  static long c2(int c1v, int cro, int to, int pt, int t_seconds) {
    if (pt == 31) return c1v - 2 * cro;
    const bool penalty = t_seconds < 20 * pt + 20;
    if (!penalty) return c1v + 2 * cro;
    if (to == 7) return -1000000;  // infinity
    return c1v + 2 * cro - 10 * to;
  }
};

TEST_F(RrSysinfo, C1AndC2EqualTheReferenceFormulas) {
  struct Case {
    u8 rla, access_min, txpwr, cro, to, pt;
    u16 t;
  };
  const Case cases[] = {
      {40, 10, 5, 0, 0, 0, 0},     {40, 10, 2, 0, 0, 0, 0},    {40, 10, 0, 0, 0, 0, 0},    {20, 25, 19, 0, 0, 0, 0},
      {63, 0, 5, 63, 0, 0, 100},   {30, 5, 5, 10, 3, 2, 10},   {30, 5, 5, 10, 3, 2, 59},   {30, 5, 5, 10, 3, 2, 60},
      {30, 5, 5, 10, 0, 31, 0},    {30, 5, 5, 4, 7, 0, 1000},  {15, 15, 5, 1, 1, 30, 619}, {15, 15, 5, 1, 1, 30, 620},
      {10, 0, 3, 0, 0, 0, 0},      {2, 2, 5, 0, 0, 0, 0},      {45, 20, 10, 20, 5, 5, 119}, {45, 20, 10, 20, 5, 5, 120},
  };
  v_rrm_CampedStatus = 1;
  for (const Case& k : cases) {
    SCOPED_TRACE(::testing::Message() << "RLA " << int(k.rla) << " min " << int(k.access_min) << " txpwr "
                                      << int(k.txpwr) << " CRO " << int(k.cro) << " TO " << int(k.to) << " PT "
                                      << int(k.pt) << " T " << k.t);
    T_cell_info* camped = record(1, 50);
    p_rrm_CampedCellPtr = camped;
    T_cell_info* c = record(20, k.rla);
    c->rxlev_access_min = k.access_min;
    c->ms_txpwr_max_cch = k.txpwr;
    c->cell_reselect_offset = k.cro;
    c->temporary_offset = k.to;
    c->penalty_time = k.pt;
    c->penalty_time_timer = k.t;
    rrm81_25C1Calculation(c);
    const int c1 = Reference::c1(k.rla, k.access_min, k.txpwr);
    EXPECT_EQ(c->c1, c1);
    rrm58_36OverwriteC1ByC2(c);
    const long c2 = Reference::c2(c1, k.cro, k.to, k.pt, k.t);
    // TEMPORARY_OFFSET 7 during the penalty time: the handset holds C2 at -6 dB, below
    // every cell it would take, instead of minus infinity.
    EXPECT_EQ(c->c1, c2 == -1000000 ? -6 : c2);
  }
}

TEST_F(RrSysinfo, TheServingCellBelowThresholdIsToleratedOnceAndLeftTheSecondTime) {
  T_cell_info* s = record(1, 10);
  p_rrm_CampedCellPtr = s;
  s->v_C1BelowThreshold = 0;  // as camping leaves it
  s->rxlev_access_min = 16;   // C1 = -6
  rrm58_07CalculateC1(s);
  EXPECT_EQ(s->v_C1BelowThreshold, 0) << "tolerated once";
  rrm58_07CalculateC1(s);
  EXPECT_EQ(s->v_C1BelowThreshold, 1);
  u8 reason = 0xFF;
  EXPECT_TRUE(rrm58_18CellChangeNeeded(&reason));
  EXPECT_EQ(reason, 0);
}

// ---- the cell-change decision's margins ------------------------------------------------------
TEST_F(RrSysinfo, ANeighbourMustBeBetterByTheMarginsAndAlreadyAtThePreviousEvaluation) {
  struct Case {
    const char* name;
    s16 better;      // dB above the serving C2
    bool other_la;
    u8 la_counter;   // LA change counter at the evaluation
    u8 hyst_field;   // CELL_RESELECT_HYSTERESIS of the serving SI3
    bool changes;
  };
  const Case cases[] = {
      {"same LA, 3 dB: within the introduced hysteresis", 3, false, 0, 2, false},
      {"same LA, 4 dB", 4, false, 0, 2, true},
      {"same LA, 8 dB while the LA counter runs", 8, false, 15, 2, false},
      {"same LA, 9 dB while the LA counter runs", 9, false, 15, 2, true},
      {"other LA, 7 dB with CRH 4 dB", 7, true, 0, 2, false},
      {"other LA, 8 dB with CRH 4 dB", 8, true, 0, 2, true},
      {"other LA, 12 dB with CRH 8 dB", 12, true, 0, 4, true},
      {"other LA, 11 dB with CRH 8 dB", 11, true, 0, 4, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    SetUp();
    CellConfig sc;
    sc.arfcn = 1, sc.cell_resel_hyst = k.hyst_field;
    record(1, 30);
    feed(sc, {1, 2, 3, 4});
    p_rrm_CampedCellPtr = rrm60_FindCell(1);
    CellConfig nc;
    nc.arfcn = 20, nc.lac = k.other_la ? 2 : 1;
    record(20, u8(30 + k.better));
    feed(nc, {3, 4}, 0);
    p_rrm_CampedCellPtr = rrm60_FindCell(1);
    const auto evaluate = [&] {
      v_rrm_LaChangeCounter = k.la_counter;
      for (u16 a : {1, 20}) rrm58_07CalculateC1(rrm60_FindCell(a));
      u8 reason = 0xFF;
      return rrm58_18CellChangeNeeded(&reason) != 0 && reason == 1;
    };
    EXPECT_FALSE(evaluate()) << "the first evaluation only notes the better cell";
    EXPECT_EQ(evaluate(), k.changes);
  }
}

// ---- paging ---------------------------------------------------------------------------------------
TEST_F(RrSysinfo, OnlyAPagingForTheImsiOrTheTmsiIsOurs) {
  // IMSI 001010123456789 as the SIM gives it: odd, type 1.
  const u8 imsi[8] = {0x09, 0x10, 0x10, 0x10, 0x32, 0x54, 0x76, 0x98};
  v_rrm_MsIdentity.imsi_length = 8;
  std::memcpy(v_rrm_MsIdentity.imsi, imsi, 8);
  v_rrm_MsIdentity.tmsi = 0x12345678;
  struct Case {
    const char* name;
    std::vector<u8> block;
    u8 ours;
  };
  const Case cases[] = {
      {"our TMSI", msg_paging_tmsi(0x12345678), 1},
      {"another TMSI", msg_paging_tmsi(0x12345679), 0},
      {"our IMSI", msg_paging_imsi("001010123456789"), 1},
      {"another IMSI", msg_paging_imsi("001010123456788"), 0},
      {"no identity", msg_paging_empty(), 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    EXPECT_EQ(rrm56_30OurPaging(k.block.data()), k.ours);
  }
}

}  // namespace
