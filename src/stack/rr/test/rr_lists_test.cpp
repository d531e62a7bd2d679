// RR's lists on their own: frequency-list formats and their limits, the power-level list
// and its search orders, the cell list's sorts and searches against a plain reference,
// failure counters and back-off delays, band look-ups and the paging block.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <vector>

#include "rrm_cells.h"
#include "rrm_freqlist.h"
#include "rrm_l1req.h"
#include "rrm_lists.h"

namespace {

constexpr u8 kMulti = RRM_CFG_MULTI | RRM_CFG_EGSM | RRM_CFG_DCS;

std::vector<u16> as_vector(const T_radio_freq_no* list, u16 capacity) {
  std::vector<u16> v;
  for (u16 i = 0; i < capacity && list[i] != RRM_ARFCN_END; ++i) v.push_back(list[i]);
  return v;
}

std::vector<u16> decode(const std::vector<u8>& value, u16 capacity = 64, u8 serving = RRM_BAND_DCS, u8 indicator = 0) {
  std::vector<T_radio_freq_no> out(capacity + 1u, 0x1234);
  rrm57_22DecodeFreqList(value.data(), u16(value.size()), out.data(), capacity, 0, serving, indicator);
  const std::vector<u16> v = as_vector(out.data(), capacity);
  EXPECT_EQ(out[v.size()], RRM_ARFCN_END) << "the end mark follows the last entry";
  return v;
}

class RrLists : public ::testing::Test {
 protected:
  void SetUp() override {
    v_rrm_ConfigFreqBand = kMulti;
    v_lint_UsNwMode = 0;
    v_lint_BandIndicator = 0;
    v_rrm_CampedStatus = 0;
    rrm60_22Init();
  }
};

// ---- frequency lists ------------------------------------------------------------------------
TEST_F(RrLists, FrequencyListFormatsAsATable) {
  struct Case {
    const char* what;
    u8 config;
    std::vector<u8> value;
    std::vector<u16> arfcns;  // in the order the decoder leaves them
  };
  std::vector<u8> last_bit(16, 0);
  last_bit[15] = 0x01;
  std::vector<u8> first_bit(16, 0);
  first_bit[0] = 0x08;
  // Range 512, ORIG-ARFCN 1000 (bit 1 of octet 1 = 1, octet 2 = 244, bit 8 of octet 3 = 0),
  // W(1) = 40 in the 9 bits after it.
  const std::vector<u8> range512 = {0x89, 0xF4, u8(40 >> 2), u8((40 & 3) << 6), 0, 0};
  // Variable bit map, ORIG-ARFCN 1020, RRFCN 3 and 5.
  const std::vector<u8> variable = {0x8F, 0xFE, 0x00 | 0x40 >> 2 | 0x40 >> 4, 0x00};
  const Case cases[] = {
      {"bit map 0, last octet's lowest bit", RRM_CFG_PGSM, last_bit, {1}},
      {"bit map 0, first octet's bit 4", RRM_CFG_PGSM, first_bit, {124}},
      {"range 512 wraps at 1024", kMulti, range512, {16, 1000}},
      {"variable bit map wraps", kMulti, variable, {1, 1020, 1023}},
      {"format 01: nothing", kMulti, {0x40, 1, 2, 3}, {}},
      {"format 11: nothing", kMulti, {0xC0, 1, 2, 3}, {}},
      {"range 512 without its origin: nothing", kMulti, {0x88, 0x01}, {}},
      {"an empty value: nothing", kMulti, {}, {}},
  };
  for (const Case& c : cases) {
    v_rrm_ConfigFreqBand = c.config;
    EXPECT_EQ(decode(c.value), c.arfcns) << c.what;
  }
}

TEST_F(RrLists, Range1024AddsArfcnZeroOnlyWithEgsm) {
  // Range 1024 with F0 = 1 (bit 3) and W(1) = 5 (the first octet's two low bits, then
  // the second octet): ARFCN 5 and, with E-GSM, ARFCN 0 (sorted last).
  const std::vector<u8> v = {0x84, 0x05, 0x00};
  v_rrm_ConfigFreqBand = kMulti;
  EXPECT_EQ(decode(v), (std::vector<u16>{5, 0}));
  v_rrm_ConfigFreqBand = RRM_CFG_MULTI | RRM_CFG_PGSM | RRM_CFG_DCS;
  EXPECT_EQ(decode(v), (std::vector<u16>{5}));
}

TEST_F(RrLists, OverlongListsStopAtCapacityWithTheirEndMark) {
  std::vector<u8> all(16, 0xFF);
  all[0] = 0x0F;  // bit map 0 with all 124 carriers
  v_rrm_ConfigFreqBand = RRM_CFG_PGSM;
  const std::vector<u16> v = decode(all, 10);
  ASSERT_EQ(v.size(), 10u);
  EXPECT_EQ(v.front(), 1);
  EXPECT_EQ(v.back(), 10);
  // A variable bit map of all ones over 30 octets, into 33 places.
  std::vector<u8> var(30, 0xFF);
  var[0] = 0x8E;
  v_rrm_ConfigFreqBand = kMulti;
  EXPECT_EQ(decode(var, 33).size(), 33u);
}

TEST_F(RrLists, SortingPutsArfcnZeroLastWhenSeveralBands) {
  T_radio_freq_no list[4] = {0, 5, 3, RRM_ARFCN_END};
  rrm57_34SortListByIncreasingArfcnOrder(list, 3, 0);
  EXPECT_EQ(as_vector(list, 3), (std::vector<u16>{3, 5, 0}));
  v_rrm_ConfigFreqBand = RRM_CFG_PGSM;
  T_radio_freq_no single[4] = {0, 5, 3, RRM_ARFCN_END};
  rrm57_34SortListByIncreasingArfcnOrder(single, 3, 0);
  EXPECT_EQ(as_vector(single, 3), (std::vector<u16>{0, 3, 5}));
}

TEST_F(RrLists, Pcs1900MarkingFollowsTheServingBand) {
  v_rrm_ConfigFreqBand = RRM_CFG_MULTI | RRM_CFG_DCS | RRM_CFG_PCS;
  v_lint_BandIndicator = 1;
  T_radio_freq_no pcs[3] = {600, 900, RRM_ARFCN_END};
  rrm57_51Handle1900Freqs(pcs, 2, RRM_BAND_PCS, 1);
  EXPECT_EQ(pcs[0], 600 | RRM_PCS_BIT);
  EXPECT_EQ(pcs[1], 900);
  T_radio_freq_no dcs[2] = {600, RRM_ARFCN_END};
  rrm57_51Handle1900Freqs(dcs, 1, RRM_BAND_DCS, 1);
  EXPECT_EQ(dcs[0], 600);
}

TEST_F(RrLists, AddingAListDropsRepeats) {
  T_radio_freq_no list[34] = {10, 20, RRM_ARFCN_END};
  v_rrm_ConfigFreqBand = RRM_CFG_PGSM;
  std::vector<u8> bm(16, 0);
  bm[15 - (20 - 1) / 8] = u8(1 << ((20 - 1) % 8));  // 20 again
  bm[15 - (5 - 1) / 8] |= u8(1 << ((5 - 1) % 8));   // and 5
  rrm57_28DecodeAndAddFreqList(bm.data(), 16, list, 33, 0);
  EXPECT_EQ(as_vector(list, 33), (std::vector<u16>{5, 10, 20}));
}

// ---- power-level list and search order -----------------------------------------------------
TEST_F(RrLists, CarriersAreTakenStrongestFirstBandByBand) {
  struct Case {
    const char* what;
    u8 config;
    std::vector<std::pair<u16, u8>> levels;  // carrier, scan level
    bool us;
    std::vector<u16> order;  // the carriers in the order they are taken
  };
  const u16 pcs = RRM_PCS_BIT;
  const Case cases[] = {
      {"strongest first across bands", kMulti, {{10, 30}, {600, 40}, {20, 35}}, false, {600, 20, 10}},
      {"equal levels: 900 before 1800", kMulti, {{600, 40}, {10, 40}}, false, {10, 600}},
      {"equal levels in a band: lowest index", kMulti, {{30, 40}, {12, 40}}, false, {12, 30}},
      {"too weak to search", kMulti, {{10, 1}, {11, 20}}, false, {11}},
      {"US order: 1900, 850, 1800, 900 by presence",
       u8(RRM_CFG_MULTI | RRM_CFG_EGSM | RRM_CFG_DCS | RRM_CFG_PCS | RRM_CFG_850),
       {{10, 60}, {600, 50}, {u16(pcs | 700), 5}, {130, 7}},
       true,
       {u16(pcs | 700), 130, 600, 10}},
      {"US order with 900 and 1800 only", kMulti, {{10, 40}, {600, 40}}, true, {600, 10}},
  };
  for (const Case& c : cases) {
    v_rrm_ConfigFreqBand = c.config;
    rrm60_22Init();
    a_rrm_PowerLevelList = {};
    v_rrm_searched_cells_850 = v_rrm_searched_cells_900 = v_rrm_searched_cells_1800 = v_rrm_searched_cells_1900 = 0;
    for (const auto& [arfcn, level] : c.levels) rrm51_34PutRxlevInLevelList(arfcn, level, 2);
    std::vector<u16> taken;
    for (;;) {
      u8 level = 0;
      const u16 a = c.us ? rrm51_48GetNextHighestCellInUSA(0, 2, &level, 0) : rrm51_32GetNextHighestCell(0, 2, &level, 0);
      if (a == RRM_ARFCN_END) {
        EXPECT_EQ(level, 0xFF);
        break;
      }
      taken.push_back(a);
      ASSERT_LT(taken.size(), 10u);
    }
    EXPECT_EQ(taken, c.order) << c.what;
  }
}

TEST_F(RrLists, UsOrderWalksThePcsSubBandsFromTheLastServingOne) {
  v_rrm_ConfigFreqBand = RRM_CFG_MULTI | RRM_CFG_PCS;
  v_lint_UsNwMode = 1;
  v_rrm_InSelection = 1;
  v_lint_LastServingCell = RRM_PCS_BIT | 700;  // sub-band E
  a_rrm_PowerLevelList = {};
  v_rrm_searched_cells_1900 = 0;
  // One carrier per sub-band, the weakest in E; the last carrier of A (585) included.
  const std::pair<u16, u8> levels[] = {{585, 10}, {650, 60}, {800, 50}, {600, 40}, {700, 5}, {720, 30}};
  for (const auto& [ch, level] : levels) rrm51_34PutRxlevInLevelList(RRM_PCS_BIT | ch, level, 2);
  std::vector<u16> taken;
  u8 level = 0;
  for (u16 a; (a = rrm51_48GetNextHighestCellInUSA(0, 2, &level, 0)) != RRM_ARFCN_END;) taken.push_back(a & 0x3FF);
  EXPECT_EQ(taken, (std::vector<u16>{700, 585, 800, 600, 650, 720}));  // E, A, C, D, B, F
  v_lint_UsNwMode = 0;
  v_rrm_InSelection = 0;
}

TEST_F(RrLists, PerBandLimitsAndTheNonGsmDelay) {
  a_rrm_PowerLevelList = {};
  v_rrm_searched_cells_900 = 0;
  for (u16 a = 1; a <= 45; ++a) rrm51_34PutRxlevInLevelList(a, 30, 2);
  u8 level = 0;
  for (int i = 0; i < 40; ++i) ASSERT_NE(rrm51_32GetNextHighestCell(0, 2, &level, 0), RRM_ARFCN_END);
  EXPECT_EQ(rrm51_32GetNextHighestCell(0, 2, &level, 0), RRM_ARFCN_END) << "40 taken in 900: the band is skipped";
  EXPECT_EQ(rrm51_32GetNextHighestCell(1, 2, &level, 0), 41) << "mode 1 still searches it";
  // No GSM cell while not camped: delay 1; the next scan makes it a searched carrier of value 0.
  rrm51_36SetPowerLevListSearchStatus(41, 4);
  EXPECT_EQ(rrm51_44IsNonGsmCell(41), 1);
  rrm51_34PutRxlevInLevelList(41, 30, 2);
  EXPECT_EQ(rrm51_44IsNonGsmCell(41), 0);
  EXPECT_EQ(rrm51_35GetRxLevFromLevelList(41), 0);
  T_radio_freq_no bad = RRM_PCS_BIT | 811;
  v_rrm_ConfigFreqBand = RRM_CFG_MULTI | RRM_CFG_PCS;
  EXPECT_EQ(rrm51_38ValidateArfcn(&bad), 0);
  T_radio_freq_no big = 1024;
  EXPECT_EQ(rrm51_38ValidateArfcn(&big), 0);
}

TEST_F(RrLists, BandRequestListCoversTwoCampaigns) {
  struct Case {
    u8 config;
    u8 first, second;
  };
  const Case cases[] = {
      {u8(RRM_CFG_MULTI | RRM_CFG_EGSM | RRM_CFG_DCS | RRM_CFG_PCS | RRM_CFG_850), 0x06, 0x18},
      {u8(RRM_CFG_MULTI | RRM_CFG_PGSM | RRM_CFG_PCS), 0x01, 0x08},
      {u8(RRM_CFG_MULTI | RRM_CFG_PGSM | RRM_CFG_DCS), 0x05, 0x00},
      {u8(RRM_CFG_MULTI | RRM_CFG_PCS | RRM_CFG_850), 0x18, 0x00},
  };
  for (const Case& c : cases) {
    v_rrm_ConfigFreqBand = c.config;
    rrm52_BuildBandRequestList(0);
    EXPECT_EQ(v_rrm_FreqBandReq.List[0], c.first) << int(c.config);
    EXPECT_EQ(v_rrm_FreqBandReq.List[1], c.second) << int(c.config);
  }
}

// ---- cell list -------------------------------------------------------------------------------------
struct Ref {
  u16 arfcn;
  u8 level;
  s16 c1;
  u8 bsicState;
};

void fill_list(const std::vector<Ref>& cells) {
  const u8 camped = v_rrm_CampedStatus;
  rrm60_22Init();
  v_rrm_CampedStatus = camped;
  for (const Ref& r : cells) {
    T_cell_info* c = rrm60_30SearchCellInList(r.arfcn);
    ASSERT_NE(c, nullptr);
    rrm60_23InitCell(c);
    c->bcch_arfcn = r.arfcn;
    c->rx_level = r.level;
    c->c1 = r.c1;
    c->bsic = u8((r.bsicState << 6) | 5);
  }
}

std::vector<u16> list_arfcns() {
  std::vector<u16> v;
  for (u16 i = 0; i < RRM_MAX_NEIGHBOURS && a_rrm_CellList[i].bcch_arfcn != RRM_ARFCN_END; ++i) {
    v.push_back(a_rrm_CellList[i].bcch_arfcn);
  }
  return v;
}

TEST_F(RrLists, SortsAgreeWithAPlainReferenceOnRandomCells) {
  std::mt19937 rng(6001);
  for (int round = 0; round < 200; ++round) {
    const int n = 1 + int(rng() % 37);
    std::vector<Ref> cells;
    std::set<u16> used;
    while (int(cells.size()) < n) {
      const u16 a = u16(1 + rng() % 124);
      if (!used.insert(a).second) continue;
      // Few distinct values, so that ties are common.
      cells.push_back({a, u8(rng() % 6), s16(int(rng() % 5) - 2), u8(rng() % 4)});
    }
    // Level: descending, a valid BSIC first among equals, else the earlier record.
    fill_list(cells);
    rrm60_38SortCellListByLevel();
    std::vector<Ref> ref = cells;
    for (size_t pos = 0; pos + 1 < ref.size(); ++pos) {
      size_t best = pos;
      for (size_t i = pos + 1; i < ref.size(); ++i) {
        if (ref[i].level > ref[best].level ||
            (ref[i].level == ref[best].level && ref[i].bsicState == 0 && ref[best].bsicState != 0)) {
          best = i;
        }
      }
      std::swap(ref[pos], ref[best]);
    }
    std::vector<u16> want;
    for (const Ref& r : ref) want.push_back(r.arfcn);
    ASSERT_EQ(list_arfcns(), want) << "level sort, round " << round;
    for (size_t i = 0; i + 1 < want.size(); ++i) {
      ASSERT_GE(a_rrm_CellList[i].rx_level, a_rrm_CellList[i + 1].rx_level);
    }

    // C1: descending; within a run of equal C1 the camped cell, else the strongest, leads.
    fill_list(cells);
    const u16 camped = cells[rng() % cells.size()].arfcn;
    p_rrm_CampedCellPtr = rrm60_FindCell(camped);
    rrm60_37SortCellListByC1();
    ASSERT_NE(p_rrm_CampedCellPtr, nullptr);
    EXPECT_EQ(p_rrm_CampedCellPtr->bcch_arfcn, camped) << "the camped pointer follows its cell";
    std::vector<Ref> c1 = cells;
    std::stable_sort(c1.begin(), c1.end(), [](const Ref& a, const Ref& b) { return a.c1 > b.c1; });
    const std::vector<u16> got = list_arfcns();
    for (size_t i = 0; i < got.size(); ++i) {
      const T_cell_info* c = rrm60_FindCell(got[i]);
      ASSERT_EQ(c->c1, c1[i].c1) << "C1 order, round " << round;
      const bool runStart = i == 0 || c1[i - 1].c1 != c1[i].c1;
      if (!runStart) continue;
      s16 value = c1[i].c1;
      bool campedInRun = false;
      u8 best = 0;
      for (const Ref& r : cells) {
        if (r.c1 != value) continue;
        campedInRun = campedInRun || r.arfcn == camped;
        best = std::max(best, r.level);
      }
      if (campedInRun) {
        EXPECT_EQ(got[i], camped) << "round " << round;
      } else {
        EXPECT_EQ(c->rx_level, best) << "round " << round;
      }
    }
    // Searches find every cell; removing one closes the gap.
    for (const Ref& r : cells) ASSERT_EQ(rrm60_30SearchCellInList(r.arfcn)->bcch_arfcn, r.arfcn);
    const u16 gone = cells[rng() % cells.size()].arfcn;
    rrm60_10RemoveCell(rrm60_FindCell(gone));
    EXPECT_EQ(rrm60_FindCell(gone), nullptr);
    EXPECT_EQ(list_arfcns().size(), cells.size() - 1);
    if (gone == camped) {
      EXPECT_EQ(p_rrm_CampedCellPtr, nullptr);
    }
  }
}

TEST_F(RrLists, AFullListGivesItsLastPlaceCleared) {
  std::vector<Ref> cells;
  for (u16 a = 1; a <= 37; ++a) cells.push_back({a, 10, 0, 0});
  fill_list(cells);
  T_cell_info* c = rrm60_30SearchCellInList(100);
  ASSERT_EQ(c, &a_rrm_CellList[37]);
  EXPECT_EQ(c->bcch_arfcn, RRM_ARFCN_END);
  EXPECT_EQ(v_rrm_MaxNeighCountExceeded, 1);
}

TEST_F(RrLists, BackOffDelaysGrowByStep) {
  struct Case {
    const char* what;
    u8 camped;
    u8 nearCells;
    std::vector<u16> units;
  };
  const Case cases[] = {
      {"limited service", 2, 0, {3, 7, 13, 37, 73, 73}},
      {"normal idle, five near cells (d = 3)", 1, 5, {9, 19, 31, 49, 91, 133, 133}},
      {"normal idle, no near cells", 1, 0, {3, 7, 13, 25, 61, 97}},
      {"dedicated", 3, 0, {1, 2, 2}},
      {"not camped", 0, 0, {3, 3}},
  };
  for (const Case& c : cases) {
    v_rrm_CampedStatus = c.camped;
    std::vector<Ref> cells = {{10, 30, 0, 0}};
    for (u16 i = 0; i < c.nearCells; ++i) cells.push_back({u16(20 + i), 20, 0, 0});
    fill_list(cells);
    for (u16 i = 1; i <= c.nearCells; ++i) a_rrm_CellList[i].v_Near = 1;
    T_cell_info* cell = rrm60_FindCell(10);
    std::vector<u16> got;
    for (size_t k = 0; k < c.units.size(); ++k) {
      rrm60_33SetCellDelay(cell);
      got.push_back(u16(cell->timer_counters / 5));
    }
    EXPECT_EQ(got, c.units) << c.what;
  }
}

TEST_F(RrLists, FailuresStartDelaysExceptBsicErrorsInDedicatedMode) {
  fill_list({{10, 30, 0, 0}});
  v_rrm_CampedStatus = 6;
  rrm60_40UpdateCellList(1, 10);
  T_cell_info* cell = rrm60_FindCell(10);
  EXPECT_EQ(cell->v_IgnoreCellDelay, 1);
  EXPECT_EQ(cell->timer_counters, 0);
  EXPECT_EQ(rrm_BsicState(*cell), RRM_BSIC_BCCH_ERROR);
  v_rrm_CampedStatus = 1;
  fill_list({{10, 30, 0, 0}});
  cell = rrm60_FindCell(10);
  cell->lai[0] = 0x62;
  rrm60_40UpdateCellList(1, 10);
  EXPECT_EQ(cell->v_IgnoreCellDelay, 0);
  EXPECT_EQ(cell->timer_counters, 15);
  EXPECT_EQ(cell->c1, -100);
  EXPECT_EQ(cell->lai[0], 0);
  EXPECT_EQ(cell->sync_errs & 0x3F, 17) << "(4 + 30 + 1) / 2";
  // In delay: a second failure changes nothing.
  rrm60_40UpdateCellList(0, 10);
  EXPECT_EQ(rrm_BsicState(*cell), RRM_BSIC_BCCH_ERROR);
  // Three delay units later the cell is free again.
  for (int i = 0; i < 3; ++i) rrm60_CountDelayUnit();
  EXPECT_FALSE(rrm_InDelay(*cell));
}

TEST_F(RrLists, FailureCountersReachTheirLimits) {
  struct Case {
    u8 type;
    bool callDrop;
    u8 limit;
  };
  const Case cases[] = {{0, false, 3}, {1, false, 3}, {1, true, 1}, {2, false, 1}, {4, false, 2}, {5, false, 15},
                        {6, false, 2}, {7, false, 3},  {8, false, 3}, {12, false, 1}, {13, true, 1}, {13, false, 2},
                        {14, false, 2}, {16, false, 3}, {17, true, 1}, {18, false, 9}, {19, false, 3}, {20, false, 1}};
  for (const Case& c : cases) {
    fill_list({{10, 30, 0, 0}, {20, 30, 0, 0}});
    p_rrm_CampedCellPtr = rrm60_FindCell(10);
    v_rrm_CallDropTimerRunning = c.callDrop ? 1 : 0;
    for (u8 i = 1; i < c.limit; ++i) EXPECT_EQ(rrm60_27MaxValueReached(c.type, 20), 0) << int(c.type) << " #" << int(i);
    EXPECT_EQ(rrm60_27MaxValueReached(c.type, 20), 1) << "type " << int(c.type);
    EXPECT_EQ(rrm60_27MaxValueReached(c.type, 20), c.limit == 1 ? 1 : 0) << "reset after the limit, type " << int(c.type);
  }
  v_rrm_CallDropTimerRunning = 0;
  EXPECT_EQ(rrm60_27MaxValueReached(3, 20), 0) << "an invalid type";
}

// ---- band look-ups and BA bit maps -------------------------------------------------------
TEST_F(RrLists, BandsAndPlmnBaBitMaps) {
  v_rrm_ConfigFreqBand = RRM_CFG_MULTI | RRM_CFG_DCS | RRM_CFG_PCS | RRM_CFG_EGSM;
  EXPECT_EQ(rrm64_06ArfcnInWhichBand(0), RRM_BAND_EGSM);
  EXPECT_EQ(rrm64_06ArfcnInWhichBand(600), RRM_BAND_DCS);
  EXPECT_EQ(rrm64_06ArfcnInWhichBand(0x8258), RRM_BAND_PCS);
  EXPECT_EQ(rrm64_15ArfcnInWhichPCSSubBand(RRM_PCS_BIT | 650), 2);
  EXPECT_EQ(rrm64_15ArfcnInWhichPCSSubBand(RRM_PCS_BIT | 600), 4);
  EXPECT_EQ(rrm64_15ArfcnInWhichPCSSubBand(650), 0xFF);
  rrm64_ClearPlmnBaLists();
  const u8 plmn[3] = {0x62, 0xF2, 0x10};
  const u8 index = rrm64_98SearchPlmnInPlmnBaList(plmn);
  rrm64_99StorePlmnBaList(975, index);
  rrm64_99StorePlmnBaList(600, index);
  EXPECT_EQ(s_rrm_plmn_ba_list[index].bit_map[16], 0x01);
  EXPECT_EQ(rrm64_97SearchArfcnInPlmnBaList(0x8258, index), 1) << "1800 and 1900 share a bit";
  v_rrm_ConfigFreqBand = RRM_CFG_MULTI | RRM_CFG_PGSM | RRM_CFG_DCS;
  EXPECT_EQ(rrm64_06ArfcnInWhichBand(0), RRM_BAND_NONE);
  // A tenth PLMN drops the oldest and lands in entry 8.
  rrm64_ClearPlmnBaLists();
  for (u8 i = 0; i < 9; ++i) {
    const u8 p[3] = {u8(0x10 + i), 0xF0, 0x01};
    EXPECT_EQ(rrm64_98SearchPlmnInPlmnBaList(p), i);
  }
  const u8 tenth[3] = {0x99, 0xF9, 0x09};
  EXPECT_EQ(rrm64_98SearchPlmnInPlmnBaList(tenth), 8);
  EXPECT_EQ(s_rrm_plmn_ba_list[0].plmn[0], 0x11);
  EXPECT_EQ(s_rrm_plmn_ba_list[9].plmn[0], 0xFF);
}

TEST_F(RrLists, PagingBlockOfTheSpecExample) {
  v_rrm_CcchConf = 0;
  v_rrm_BsAgBlksRes = 1;
  v_rrm_BaPaMfrms = 0;
  v_rrm_MsIdentity = {};
  // IMSI 001010000000123 (odd): digit 1 with the odd flag and type 1, then pairs low first.
  const u8 imsi[8] = {0x09, 0x10, 0x10, 0x00, 0x00, 0x00, 0x10, 0x32};
  v_rrm_MsIdentity.imsi_length = 8;
  std::copy(imsi, imsi + 8, v_rrm_MsIdentity.imsi);
  EXPECT_EQ(rrm52_ImsiMod1000(), 123);
  EXPECT_EQ(rrm52_37GetNbOfPageBlocks(), 16);
  u8 multi = 0, block = 0, grp = 0;
  rrm52_PagingIndexes(&multi, &block, &grp);
  EXPECT_EQ(multi, 1);
  EXPECT_EQ(block, 3);
  EXPECT_EQ(grp, 0);
}

}  // namespace
