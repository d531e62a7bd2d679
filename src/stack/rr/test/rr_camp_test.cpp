// RR camping on the test cells: RR (task 3) over layer 1 (task 1), the hardware layer and
// the DSP model, the test cells in lockstep on the radio port, a double of the MM
// coordinator (16) asking RR to camp. Covered: the strongest suitable cell of the PLMN with
// its location area, limited service, barred cells, no cell and the timed retry, the
// measurement contexts, reselection by C2, a changed SI3, paging answered by the random
// access up to the SABM with PAGING RESPONSE and its UA (with LAPDm on the test cell), a
// contention failure, the capture read by tshark, and the same run twice giving the same
// trace.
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
#include "rrm_dedicated.h"
#include "rrm_frame.h"
#include "rrm_states.h"
#include "rrm_sysinfo.h"
#include "mm/lint_cap.h"
#include "storage/param.h"
#include "test_support/temp_dir.h"

namespace {

using namespace rrk;

bool received(t_OperationType op, u32 count = 1) { return kit_Count(kMm, op) >= count; }
bool run_until(const std::function<bool()>& cond, u32 max_frames) { return RunUntil(cond, max_frames); }
const t_OperationDescriptor* rr_state() { return RrState(); }
u16 camped_arfcn() { return CampedArfcn(); }
void act_req() { ActReq(); }
void boot(const std::vector<CellConfig>& cells, bool lapdm = false) { Boot(cells, lapdm); }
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

// The handset's capabilities as the parameter blocks give them: E-GSM 900 and DCS 1800,
// power classes 4 and 1, A5/1 to A5/3 stored (A5/2 is never offered).
void capabilities() {
  ASSERT_TRUE(kit_Call(kMm, [] {
    u8 settings[4096];
    const t_hee_BlockName* e = pmg_BlockEntry(0x0F00);
    std::memcpy(settings, hfd2_30ReadBlockNameInRamImage(0x0F00), e->v_BlockLength);
    const u32 bands = 0x20000 | 0x10000;
    std::memcpy(settings + 160, &bands, 4);
    hfd2_31SaveBlockNameInRamImage(0x0F00, settings);
    u8 rr[512];
    e = pmg_BlockEntry(0x1800);
    std::memcpy(rr, hfd2_30ReadBlockNameInRamImage(0x1800), e->v_BlockLength);
    const u32 classes = 0x4 | 0x4 << 4 | 0x1 << 12;
    std::memcpy(rr + 84, &classes, 4);
    rr[216] = 0x07;
    hfd2_31SaveBlockNameInRamImage(0x1800, rr);
    lint01_00ResetCache();
  }));
}

// Classmark 2 as the handset sends it on a 900 carrier.
std::vector<u8> classmark2() {
  return in_rr<std::vector<u8>>([] {
    v_lint_FreqBandInUse = LINT_BAND_EGSM;
    std::vector<u8> cm(4);
    lint01_21MsClassmark2(cm.data());
    return cm;
  });
}

// PAGING RESPONSE's information in the SABM: PD, type, CKSN 7, classmark 2, the identity.
std::vector<u8> paging_response(const std::vector<u8>& identity) {
  std::vector<u8> m = {0x06, 0x27, 0x07};
  const std::vector<u8> cm = classmark2();
  m.insert(m.end(), cm.begin(), cm.end());
  m.insert(m.end(), identity.begin(), identity.end());
  return m;
}

std::vector<u8> sabm_head(const std::vector<u8>& info) {
  std::vector<u8> h = {0x01, 0x3F, static_cast<u8>(info.size() << 2 | 1)};
  h.insert(h.end(), info.begin(), info.end());
  return h;
}

void our_tmsi() {
  kit_Send(kMm, RR_PROCESS, RR_NEW_CS_PARAM_REQ, 28, [](u8* m) {
    const u32 tmsi = 0x0BADCAFE;
    std::memcpy(m + 16, &tmsi, 4);
    m[25] = 7;  // no key yet
  });
  kit_Run(20 * VTIME_NS_PER_MS);
}

// The cell sends a paging in its next CCCH block, whatever the group: six copies fill the
// six blocks of two multiframes, so the handset's own block carries exactly one.
void six(const std::function<void()>& once) {
  for (int i = 0; i < 6; ++i) once();
}

std::string tshark_fields(const std::string& pcap, const std::string& filter, const std::vector<std::string>& fields) {
  std::string cmd = "tshark -r " + pcap + " -Y '" + filter + "' -T fields -E separator=';' -E occurrence=f";
  for (const std::string& f : fields) cmd += " -e " + f;
  std::string out;
  if (FILE* p = popen((cmd + " 2>/dev/null | sort -u").c_str(), "r")) {
    char buf[256];
    while (fgets(buf, sizeof buf, p) != nullptr) out += buf;
    pclose(p);
  }
  return out;
}

TEST(RrCamp, APagingEndsInSabmWithPagingResponseAndUaAndTsharkReadsTheAccess) {
  boot({cell(49, -60)}, true);
  const std::string pcap = test_own_dir() + "/paging.pcap";
  ASSERT_TRUE(radio_port_record(pcap.c_str()));
  act_req();
  ASSERT_TRUE(run_until([] { return received(RR_ACT_CNF); }, 8000));
  capabilities();
  our_tmsi();
  // Pagings for other mobiles are not answered.
  six([] { cell_page_tmsi(CellAt(0), 0x0BADCAFF); });
  six([] { cell_page_imsi(CellAt(0), "001010123456780"); });
  kit_Run(8 * 51 * kFrameNs);
  EXPECT_TRUE(cell_accesses(CellAt(0)).empty());
  EXPECT_EQ(rr_state(), s_rrm_Idl);
  // Ours by TMSI: the random access, the SABM with PAGING RESPONSE (the TMSI) and the UA.
  const std::vector<u8> response = paging_response({0x05, 0xF4, 0x0B, 0xAD, 0xCA, 0xFE});
  cell_expect(CellAt(0), {"SABM with PAGING RESPONSE", CELL_SDCCH, sabm_head(response), lapdm_ua(response, true), 3000});
  six([] { cell_page_tmsi(CellAt(0), 0x0BADCAFE); });
  ASSERT_TRUE(run_until([] { return received(RR_PAGING_IND); }, 3000));
  EXPECT_EQ(rr_state(), s_rrm_Es0);
  EXPECT_TRUE(cell_script_done(CellAt(0))) << (cell_failures(CellAt(0)).empty() ? "" : cell_failures(CellAt(0))[0]);
  EXPECT_EQ(kit_Received(kMm, RR_PAGING_IND).front().byte(9), 0) << "circuit-switched";
  ASSERT_FALSE(cell_accesses(CellAt(0)).empty());
  const CellAccess first = cell_accesses(CellAt(0)).front();
  EXPECT_EQ(first.ra >> 5, 4) << "answer to paging, any channel: 100xxxxx";
  close();  // the capture complete
  if (std::system("command -v tshark >/dev/null 2>&1") != 0) GTEST_SKIP() << "tshark not installed";
  // The capture holds the blocks the handset heard and sent.
  EXPECT_EQ(tshark(pcap, "gsm_a.dtap.msg_rr_type == 0x21 && 3gpp.tmsi", "3gpp.tmsi"), "195939070\n195939071\n");
  EXPECT_EQ(tshark(pcap, "gsm_a.dtap.msg_rr_type == 0x21 && e212.imsi", "e212.imsi"), "001010123456780\n");
  // One reading of the access: uplink flag, GSMTAP channel, RACH data, RR message type,
  // request reference (RA, T1', T3, T2), LAPDm U frame (command, response), TMSI and
  // classmark 2 (A5/1 not available, A5/2, A5/3 available, RF power capability).
  char rach[64], ia[64];
  std::snprintf(rach, sizeof rach, "1;3;%02x;;;;;;;;;;;;", first.ra);
  std::snprintf(ia, sizeof ia, "0;5;;0x3f;%u;%u;%u;%u;;;;;;;", first.ra, first.fn / 1326 % 32, first.fn % 51, first.fn % 26);
  const std::string seen = tshark_fields(
      pcap, "(gsmtap.uplink == 1 && gsmtap.chan_type == 3) || gsm_a.dtap.msg_rr_type == 0x3f || gsm_a.dtap.msg_rr_type == 0x27",
      {"gsmtap.uplink", "gsmtap.chan_type", "data.data", "gsm_a.dtap.msg_rr_type", "gsm_a.rr.ra", "gsm_a.rr.T1prim",
       "gsm_a.rr.T3", "gsm_a.rr.T2", "lapdm.control.u_modifier_cmd", "lapdm.control.u_modifier_resp", "3gpp.tmsi",
       "gsm_a.A5_1_algorithm_sup", "gsm_a.A5_2_algorithm_sup", "gsm_a.A5_3_algorithm_sup", "gsm_a.RF_power_capability"});
  const std::string expected = std::string(ia) + "\n" +
                               "0;7;;0x27;;;;;;0x18;195939070;0;0;1;3\n"   // UA echoing the PAGING RESPONSE
                               + rach + "\n" +                             // CHANNEL REQUEST
                               "1;7;;0x27;;;;;0x0b;;195939070;0;0;1;3\n";  // SABM with it: never A5/2, class 4
  EXPECT_EQ(seen, expected);
}

TEST(RrCamp, AUaEchoingAnotherMessageIsAContentionFailureAndTheAccessIsRepeatedOnce) {
  boot({cell(52, -60)}, true);
  act_req();
  ASSERT_TRUE(run_until([] { return received(RR_ACT_CNF); }, 8000));
  capabilities();
  // Paged by IMSI: the response carries the IMSI; the network's UA carries another mobile's.
  std::vector<u8> imsi = {8};
  imsi.insert(imsi.end(), kImsi, kImsi + 8);
  const std::vector<u8> response = paging_response(imsi);
  std::vector<u8> other = response;
  other.back() ^= 0x10;
  for (int i = 0; i < 2; ++i) {
    cell_expect(CellAt(0), {"SABM with PAGING RESPONSE", CELL_SDCCH, sabm_head(response), lapdm_ua(other, true), 3000});
  }
  six([] { cell_page_imsi(CellAt(0), "001010123456789"); });
  ASSERT_TRUE(run_until([] { return cell_script_done(CellAt(0)) && rr_state() != s_rrm_Wl0 && rr_state() != s_rrm_Wac; }, 6000));
  EXPECT_GE(cell_accesses(CellAt(0)).size(), 2u) << "the random access repeated after the first failure";
  EXPECT_EQ(kit_Count(kMm, RR_PAGING_IND), 0u);
  EXPECT_EQ(kit_Count(kMm, RR_RELEASE_IND), 0u) << "a paging answer: nothing to release towards MM";
  EXPECT_NE(rr_state(), s_rrm_Es0);
  close();
}

// Over the air with LAPDm: on the SDCCH the network orders ciphering with A5/1 and releases
// the channel; the handset acknowledges, completes the ciphering, answers the release with
// DISC and, on the network's UA, goes back to idle on the cell by a reselection; MM learns
// the release. An order for A5/2 before it gets no answer at all. Meanwhile the SACCH
// carries MEASUREMENT REPORTs that tshark reads with the serving level and the neighbour's
// level and BSIC.
TEST(RrCamp, CipheringAndChannelReleaseOverTheAirBackToIdle) {
  CellConfig serving = cell(47, -60);
  serving.neighbours = {51};
  CellConfig neighbour = cell(51, -75);  // BSIC 51: NCC 6, BCC 3
  neighbour.neighbours = {47};
  boot({serving, neighbour}, true);
  const std::string pcap = test_own_dir() + "/dedicated.pcap";
  ASSERT_TRUE(radio_port_record(pcap.c_str()));
  act_req();
  ASSERT_TRUE(run_until([] { return received(RR_ACT_CNF); }, 8000));
  capabilities();
  kit_Send(kMm, RR_PROCESS, RR_NEW_CS_PARAM_REQ, 28, [](u8* m) {
    for (u8 i = 0; i < 8; ++i) m[8 + i] = u8(0xA0 + i);
    m[25] = 2;
  });
  kit_Run(20 * VTIME_NS_PER_MS);
  std::vector<u8> imsi = {8};
  imsi.insert(imsi.end(), kImsi, kImsi + 8);
  std::vector<u8> response = paging_response(imsi);
  response[2] = 0x02;  // the key sequence number MM gave
  Cell* c = CellAt(0);
  cell_expect(c, {"SABM with PAGING RESPONSE", CELL_SDCCH, sabm_head(response), lapdm_ua(response, true), 3000});
  six([] { cell_page_imsi(CellAt(0), "001010123456789"); });
  ASSERT_TRUE(run_until([] { return received(RR_PAGING_IND); }, 3000));
  ASSERT_EQ(rr_state(), s_rrm_Es0);
  kit_Run(4 * 102 * kFrameNs);  // measurement periods on the SACCH
  // A5/2 first: acknowledged by LAPDm, no RR answer; then A5/1: CIPHERING MODE COMPLETE.
  cell_send(c, CELL_SDCCH, lapdm_i(0, 0, {0x06, 0x35, 0x03}, true));
  cell_expect(c, {"RR for the A5/2 order", CELL_SDCCH, {0x03, 0x21}, lapdm_i(1, 0, {0x06, 0x35, 0x01}, true), 400});
  cell_expect(c, {"CIPHERING MODE COMPLETE", CELL_SDCCH, {0x01, 0x40, 0x09, 0x06, 0x32},
                  lapdm_i(2, 1, {0x06, 0x0D, 0x00}, true), 400});
  cell_expect(c, {"RR for CHANNEL RELEASE", CELL_SDCCH, {0x03, 0x61}, {}, 400});
  cell_expect(c, {"DISC", CELL_SDCCH, {0x01, 0x53}, lapdm_ua({}, true), 600});
  ASSERT_TRUE(run_until([] { return received(RR_RELEASE_IND); }, 3000))
      << (cell_failures(CellAt(0)).empty() ? "" : cell_failures(CellAt(0))[0]);
  EXPECT_TRUE(cell_script_done(c)) << (cell_failures(c).empty() ? "" : cell_failures(c)[0]);
  EXPECT_EQ(kit_Received(kMm, RR_RELEASE_IND).back().byte(8), 0) << "a normal release";
  ASSERT_TRUE(run_until([] { return rr_state() == s_rrm_Idl; }, 3000));
  EXPECT_EQ(camped_arfcn(), 47);
  EXPECT_EQ(in_rr<u8>([] { return s_rrm_Flags.ciphering_mode; }), 0);
  ASSERT_FALSE(cell_measurement_reports(c).empty());
  close();  // the capture complete
  if (std::system("command -v tshark >/dev/null 2>&1") != 0) GTEST_SKIP() << "tshark not installed";
  const std::string reports = tshark_fields(pcap, "gsm_a.dtap.msg_rr_type == 0x15",
                                            {"gsm_a.rr.meas_valid", "gsm_a.rr.rxlev_full_serv_cell",
                                             "gsm_a.rr.no_ncell_m", "gsm_a.rr.rxlev_ncell", "gsm_a.rr.bsic_ncell"});
  EXPECT_NE(reports.find("0;50;1;35;51\n"), std::string::npos) << reports;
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
