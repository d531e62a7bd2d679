// RR camping on the test cells: RR (task 3) over layer 1 (task 1), the hardware layer and
// the DSP model, the test cells in lockstep on the radio port, a double of the MM
// coordinator (16) asking RR to camp. Covered: the strongest suitable cell of the PLMN with
// its location area, limited service, barred cells, no cell and the timed retry, the
// measurement contexts, reselection by C2, a changed SI3, paging and its capture read by
// tshark, and the same run twice giving the same trace.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "gsmtap/gsmtap.h"
#include "layer1/l1a.h"
#include "radio/radio_port.h"
#include "rr/rr.h"
#include "rr/rr_sap.h"
#include "rr_testkit.h"
#include "rrm_cells.h"
#include "rrm_frame.h"
#include "rrm_states.h"
#include "rrm_sysinfo.h"
#include "test_support/temp_dir.h"

namespace {

using namespace rrk;

bool received(t_OperationType op, u32 count = 1) { return kit_Count(kMm, op) >= count; }
bool run_until(const std::function<bool()>& cond, u32 max_frames) { return RunUntil(cond, max_frames); }
const t_OperationDescriptor* rr_state() { return RrState(); }
u16 camped_arfcn() { return CampedArfcn(); }
void act_req() { ActReq(); }
void boot(const std::vector<CellConfig>& cells) { Boot(cells); }
void close() { Close(); }
CellConfig cell(u16 arfcn, s8 dbm, u16 mnc = 1, u16 lac = 1) { return MakeCell(arfcn, dbm, mnc, lac); }

template <typename T>
T in_rr(std::function<T()> f) {
  T out{};
  EXPECT_TRUE(kit_Call(kMm, [&] { out = f(); }));
  return out;
}

// ---- selection ----------------------------------------------------------------------------------
TEST(RrCamp, SelectionCampsOnTheStrongestSuitableCellOrGivesLimitedService) {
  struct Case {
    const char* name;
    std::vector<CellConfig> cells;
    t_OperationType answer;
    u16 camped;
    const t_OperationDescriptor* state;
  };
  CellConfig barred = cell(41, -60);
  barred.barred = true;
  CellConfig low = cell(45, -60);
  low.c2_params = true;
  low.cell_bar_qualify = true;
  const std::vector<Case> cases = {
      {"two cells of the PLMN: the stronger", {cell(10, -75), cell(40, -60)}, RR_ACT_CNF, 40, s_rrm_Idl},
      {"the stronger barred: skipped", {cell(11, -75), barred}, RR_ACT_CNF, 11, s_rrm_Idl},
      {"the stronger of another PLMN", {cell(12, -75), cell(42, -60, 2)}, RR_ACT_CNF, 12, s_rrm_Idl},
      {"only another PLMN: limited service", {cell(43, -60, 2)}, RR_ACT_REJ, 43, s_rrm_Emi},
      {"only a low-priority cell: taken once all were searched", {low}, RR_ACT_CNF, 45, s_rrm_Idl},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    boot(k.cells);
    act_req();
    ASSERT_TRUE(run_until([&] { return received(k.answer); }, 8000));
    EXPECT_EQ(rr_state(), k.state);
    EXPECT_EQ(camped_arfcn(), k.camped);
    const KitMessage m = kit_Received(kMm, k.answer).front();
    if (k.answer == RR_ACT_CNF) {
      const std::vector<u8> lai(m.bytes.begin() + 24, m.bytes.begin() + 29);
      EXPECT_EQ(lai, (std::vector<u8>{0x00, 0xF1, 0x10, 0x00, 0x01})) << "PLMN 001-01, LAC 1";
      EXPECT_EQ(m.byte(32) | m.byte(33) << 8, k.camped) << "the cell identity";
      EXPECT_EQ(m.byte(40), 7) << "the request's sequence number";
    } else {
      EXPECT_EQ(std::vector<u8>(m.bytes.begin() + 8, m.bytes.begin() + 12), (std::vector<u8>{0x00, 0xF1, 0x20, 1}))
          << "the PLMN found, with a cell outside forbidden areas";
      EXPECT_TRUE(in_rr<bool>([] { return rrm58_10EmergencyCallAllowed() != 0; })) << "emergency calls only";
      EXPECT_FALSE(in_rr<bool>([] { return rrm60_31SelectedPlmn(p_rrm_CampedCellPtr->lai) != 0; }));
    }
    close();
  }
}

TEST(RrCamp, NoSuitableCellGivesTheRejectAndATimedRetry) {
  boot({});
  act_req();
  ASSERT_TRUE(run_until([] { return received(RR_ACT_REJ); }, 8000));
  EXPECT_EQ(rr_state(), s_rrm_Sel);
  const KitMessage m = kit_Received(kMm, RR_ACT_REJ).front();
  EXPECT_EQ(m.byte(8) | m.byte(9) | m.byte(10), 0) << "no PLMN available";
  EXPECT_TRUE(in_rr<bool>([] { return rrm51_11TimerRunning(RRM_T_POWER_REQ) != 0; }));
  // The retry: a new scan once T_RRM_POWER_REQ expires, and again nothing.
  ASSERT_TRUE(run_until([] { return received(RR_ACT_REJ, 2); }, 90 * 217));
  close();
}

// A carrier whose synchronisation fails is black-listed: selection goes on with the next.
TEST(RrCamp, ACarrierThatCannotBeSynchronisedIsBlackListed) {
  boot({cell(13, -75), cell(46, -60)});
  g_drop = [](u8 type, u8 sub_type, u16 arfcn) {
    return arfcn == 46 && type == GSMTAP_TYPE_UM_BURST && sub_type == GSMTAP_BURST_SCH;
  };
  act_req();
  ASSERT_TRUE(run_until([] { return received(RR_ACT_CNF); }, 8000));
  EXPECT_EQ(camped_arfcn(), 13);
  EXPECT_EQ(in_rr<u8>([] { return rrm_BsicState(*rrm60_FindCell(46)); }), RRM_BSIC_BCCH_ERROR);
  close();
}

// Three bad BSICs on the carrier being read (layer 1's indications, put in before its own
// synchronisation can answer): read again twice, then black-listed.
TEST(RrCamp, ACarrierWhoseBsicFailsThreeTimesIsBlackListed) {
  boot({cell(16, -75), cell(51, -60)});
  act_req();
  const auto asked = [] { return in_rr<u16>([] { return v_rrm_LastReqArfcn; }); };
  ASSERT_TRUE(run_until([&] { return asked() == 51; }, 8000));
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(asked(), 51) << "read again after failure " << i;
    kit_Send(L1_PROCESS, RR_PROCESS, PH_BSIC_IND, sizeof(t_MsgHeader) + sizeof(Ph_BsicInd_t), [](u8* m) {
      const Ph_BsicInd_t b{51, 0xFF, 1};
      std::memcpy(m + sizeof(t_MsgHeader), &b, sizeof b);
    });
    kit_Run(VTIME_NS_PER_MS);
  }
  EXPECT_EQ(asked(), 16) << "the next carrier";
  ASSERT_TRUE(run_until([] { return received(RR_ACT_CNF); }, 8000));
  EXPECT_EQ(camped_arfcn(), 16);
  EXPECT_EQ(in_rr<u8>([] { return rrm_BsicState(*rrm60_FindCell(51)); }), RRM_BSIC_BCCH_ERROR);
  close();
}

// ---- camped -------------------------------------------------------------------------------------
struct Camped {
  explicit Camped(std::vector<CellConfig> cells) {
    boot(cells);
    act_req();
    ok = run_until([] { return received(RR_ACT_CNF); }, 8000);
  }
  ~Camped() { close(); }
  bool ok = false;
};

std::vector<u16> roles(bool near) {
  return in_rr<std::vector<u16>>([near] {
    std::vector<u16> out;
    for (const T_cell_info& c : a_rrm_CellList) {
      if (c.bcch_arfcn != RRM_ARFCN_END && (near ? c.v_Near : c.v_Far)) out.push_back(c.bcch_arfcn);
    }
    std::sort(out.begin(), out.end());
    return out;
  });
}

TEST(RrCamp, LoweringTheServingLevelReselectsByC2AndTheContextsFollow) {
  CellConfig a = cell(47, -60);
  a.neighbours = {14, 30};
  CellConfig b = cell(14, -75);
  b.neighbours = {47, 30};
  Camped run({a, b});
  ASSERT_TRUE(run.ok);
  ASSERT_EQ(camped_arfcn(), 47);
  EXPECT_EQ(roles(true), std::vector<u16>{14}) << "the neighbour cell is near";
  EXPECT_EQ(roles(false), std::vector<u16>{30}) << "a BA carrier without a cell is far";
  // The neighbour's SI3 and SI4 are read through its context: its C2 becomes known.
  ASSERT_TRUE(run_until([] { return in_rr<bool>([] { return rrm_PlmnDecoded(*rrm60_FindCell(14)); }); }, 2000));
  kit_Run(3 * VTIME_NS_PER_S);
  EXPECT_EQ(camped_arfcn(), 47) << "no reselection while the serving cell is better";
  CellConfig weaker = cell_config(CellAt(0));
  weaker.level_dbm = -95;
  cell_configure(CellAt(0), weaker);
  ASSERT_TRUE(run_until([] { return received(RR_ACT_IND); }, 8000));
  EXPECT_EQ(camped_arfcn(), 14);
  EXPECT_EQ(rr_state(), s_rrm_Idl);
  const KitMessage ind = kit_Received(kMm, RR_ACT_IND).back();
  EXPECT_EQ(ind.byte(36), 1) << "a new cell";
  EXPECT_EQ(ind.byte(32) | ind.byte(33) << 8, 14);
  EXPECT_EQ(roles(true), std::vector<u16>{47}) << "the cell left is the near cell now";
  EXPECT_EQ(roles(false), std::vector<u16>{30});
}

TEST(RrCamp, AChangedSi3IsReadAgainAndAT3212ChangeReportsTheLocationArea) {
  Camped run({cell(48, -60)});
  ASSERT_TRUE(run.ok);
  kit_ClearLog();
  CellConfig c = cell_config(CellAt(0));
  c.t3212 = 20;
  cell_configure(CellAt(0), c);
  ASSERT_TRUE(run_until([] { return received(RR_ACT_IND); }, 40 * 217)) << "read again within T_RRM_DECODE_FULL_BCCH";
  EXPECT_EQ(kit_Received(kMm, RR_ACT_IND).back().byte(35), 20);
  EXPECT_EQ(in_rr<u8>([] { return v_rrm_PagingParamChanged; }), 0);
  EXPECT_EQ(rr_state(), s_rrm_Idl);
}

// ---- paging -------------------------------------------------------------------------------------
std::string tshark(const std::string& pcap, const std::string& filter, const std::string& field) {
  const std::string cmd = "tshark -r " + pcap + " -Y '" + filter + "' -T fields -e " + field + " 2>/dev/null | sort -u";
  std::string out;
  if (FILE* p = popen(cmd.c_str(), "r")) {
    char buf[256];
    while (fgets(buf, sizeof buf, p) != nullptr) out += buf;
    pclose(p);
  }
  return out;
}

TEST(RrCamp, APagingForTheImsiOrTheTmsiReachesMmAndTsharkReadsTheSamePages) {
  boot({cell(49, -60)});
  const std::string pcap = test_own_dir() + "/paging.pcap";
  ASSERT_TRUE(radio_port_record(pcap.c_str()));
  act_req();
  ASSERT_TRUE(run_until([] { return received(RR_ACT_CNF); }, 8000));
  kit_Send(kMm, RR_PROCESS, RR_NEW_CS_PARAM_REQ, 28, [](u8* m) {
    const u32 tmsi = 0x0BADCAFE;
    std::memcpy(m + 16, &tmsi, 4);
  });
  kit_Run(20 * VTIME_NS_PER_MS);
  struct Case {
    const char* name;
    std::function<void()> page;
    u32 total;  // RR_PAGING_IND so far
  };
  // The cell sends a paging in its next CCCH block, whatever the group: six copies fill the
  // six blocks of two multiframes, so the handset's own block carries exactly one.
  const auto six = [](std::function<void()> once) {
    for (int i = 0; i < 6; ++i) once();
  };
  const Case cases[] = {
      {"our TMSI", [&] { six([] { cell_page_tmsi(CellAt(0), 0x0BADCAFE); }); }, 1},
      {"another TMSI", [&] { six([] { cell_page_tmsi(CellAt(0), 0x0BADCAFF); }); }, 1},
      {"our IMSI", [&] { six([] { cell_page_imsi(CellAt(0), "001010123456789"); }); }, 2},
      {"another IMSI", [&] { six([] { cell_page_imsi(CellAt(0), "001010123456780"); }); }, 2},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    k.page();
    // Paging every second multiframe: the group's block comes within 2 x 51 frames.
    kit_Run(4 * 51 * kFrameNs);
    EXPECT_EQ(kit_Count(kMm, RR_PAGING_IND), k.total);
  }
  const KitMessage ind = kit_Received(kMm, RR_PAGING_IND).front();
  EXPECT_EQ(ind.byte(9), 0) << "circuit-switched";
  close();  // the capture complete
  if (std::system("command -v tshark >/dev/null 2>&1") != 0) GTEST_SKIP() << "tshark not installed";
  // The capture holds the blocks the handset heard: its own paging block of each round.
  EXPECT_EQ(tshark(pcap, "gsm_a.dtap.msg_rr_type == 0x21 && 3gpp.tmsi", "3gpp.tmsi"), "195939070\n195939071\n");
  EXPECT_EQ(tshark(pcap, "gsm_a.dtap.msg_rr_type == 0x21 && e212.imsi", "e212.imsi"), "001010123456780\n001010123456789\n");
}

// ---- determinism --------------------------------------------------------------------------------
// One run: camped on one of two cells, two more seconds; every message the doubles received
// with its virtual time, one line each, into the file RR_CAMP_TRACE names. Run on its own
// by the next test, in a process of its own each time.
TEST(RrCamp, DISABLED_OneRunsTrace) {
  CellConfig a = cell(50, -60);
  a.neighbours = {15};
  Camped run({a, cell(15, -70)});
  ASSERT_TRUE(run.ok);
  kit_Run(2 * VTIME_NS_PER_S);
  const char* path = std::getenv("RR_CAMP_TRACE");
  ASSERT_NE(path, nullptr);
  FILE* f = std::fopen(path, "w");
  ASSERT_NE(f, nullptr);
  for (const Timed& t : g_trace) {
    std::fprintf(f, "%llu %04X", static_cast<unsigned long long>(t.ns), t.op);
    for (u8 b : t.bytes) std::fprintf(f, " %02X", b);
    std::fprintf(f, "\n");
  }
  std::fclose(f);
}

std::string slurp(const std::string& path) {
  std::string out;
  if (FILE* f = std::fopen(path.c_str(), "r")) {
    char buf[4096];
    size_t n = 0;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    std::fclose(f);
  }
  return out;
}

TEST(RrCamp, TwoRunsGiveTheSameTrace) {
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  std::vector<std::string> traces;
  for (int i = 0; i < 2; ++i) {
    const std::string path = test_own_dir() + "/trace" + std::to_string(i) + ".txt";
    const std::string cmd = "RR_CAMP_TRACE=" + path + " " + self +
                            " --gtest_also_run_disabled_tests --gtest_filter=RrCamp.DISABLED_OneRunsTrace >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    traces.push_back(slurp(path));
  }
  EXPECT_GT(traces[0].size(), 100u) << "camped and traced";
  EXPECT_EQ(traces[0], traces[1]);
}

}  // namespace
