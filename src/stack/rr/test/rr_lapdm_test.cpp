// L2M against libosmocore's network-side LAPDm over a lossy air (l2m_harness.h): one table of
// loss patterns through the same exchange (establishment with contention resolution, I frames
// both ways, 251-octet messages segmented and reassembled, SAPI 3 on SDCCH, UI frames on
// SACCH); T200 and N200 when the uplink dies; REJ; and one table of bad frames, each
// reported or dropped, none answered on the air, the link going on with the next good frame.
#include <gtest/gtest.h>

#include <vector>

#include "l2m_base.h"
#include "l2m_harness.h"
#include "process_kit.h"
#include "rr/l2m_sap.h"

extern "C" {
#include <osmocom/gsm/protocol/gsm_08_58.h>
}

using namespace l2mh;

namespace {

// PAGING RESPONSE as the initial message: 20 octets, the whole SDCCH information field.
const std::vector<u8> kPagingResponse = {0x06, 0x27, 0x07, 0x03, 0x50, 0x18, 0xA1, 0x08, 0x29, 0x26,
                                         0x20, 0x10, 0x32, 0x54, 0x76, 0x98, 0x10, 0x32, 0x54, 0x06};

std::vector<u8> pattern(u32 n, u8 seed) {
  std::vector<u8> v(n);
  for (u32 i = 0; i < n; ++i) v[i] = u8(seed + i * 7);
  return v;
}

bool established() { return !Received(DL_ESTABLISH_CNF).empty(); }

std::vector<std::vector<u8>> data_inds() {
  std::vector<std::vector<u8>> out;
  for (const auto& b : Received(DL_DATA_IND)) out.emplace_back(b.begin() + 2, b.begin() + 2 + b[1]);
  return out;
}

std::vector<std::vector<u8>> net_data(u8 link_id) {
  std::vector<std::vector<u8>> out;
  for (const NetEvent& e : NetEvents(RSL_MT_DATA_IND)) {
    if (e.link_id == link_id) out.push_back(e.l3);
  }
  return out;
}

struct LossCase {
  const char* name;
  Loss loss;
};

void PrintTo(const LossCase& c, std::ostream* os) { *os << c.name; }

class LossyLink : public ::testing::TestWithParam<LossCase> {
 protected:
  void TearDown() override { Close(); }
};

TEST_P(LossyLink, TheWholeExchangeCompletesOverTheLoss) {
  Boot(GetParam().loss);
  Establish(kPagingResponse);
  ASSERT_TRUE(RunUntil(established)) << "no DL_ESTABLISH_CNF";
  EXPECT_EQ(State(0), s_l2m_MFES);
  std::vector<NetEvent> est = NetEvents(RSL_MT_EST_IND);
  ASSERT_EQ(est.size(), 1u);
  EXPECT_EQ(est[0].l3, kPagingResponse) << "the network saw the initial message once";

  // I frames both ways, and a message of 251 octets each way (13 segments).
  const std::vector<u8> up_short = pattern(5, 1), up_long = pattern(251, 3);
  const std::vector<u8> down_short = pattern(9, 50), down_long = pattern(251, 77);
  DataReq(0, up_short);
  DataReq(0, up_long);
  NetData(0x00, down_short);
  NetData(0x00, down_long);
  ASSERT_TRUE(RunUntil([] { return net_data(0x00).size() >= 2 && data_inds().size() >= 2; }, 1500));
  EXPECT_EQ(net_data(0x00), (std::vector<std::vector<u8>>{up_short, up_long}));
  EXPECT_EQ(data_inds(), (std::vector<std::vector<u8>>{down_short, down_long}));

  // SAPI 3 on the SDCCH, set up by the network (as for a short message).
  NetEstablish(0x03);
  ASSERT_TRUE(RunUntil([] { return !Received(DL_ESTABLISH_IND).empty(); }, 400));
  EXPECT_EQ(State(1), s_l2m_MFES);
  const std::vector<u8> sms_down = pattern(40, 9), sms_up = pattern(30, 21);
  RunUntil([] { return !NetEvents(RSL_MT_EST_CONF).empty(); }, 400);
  NetData(0x03, sms_down);
  DataReq(1, sms_up);
  ASSERT_TRUE(RunUntil([] { return net_data(0x03).size() >= 1 && data_inds().size() >= 3; }, 1500));
  EXPECT_EQ(net_data(0x03), std::vector<std::vector<u8>>{sms_up});
  EXPECT_EQ(data_inds().back(), sms_down);

  // UI frames on the SACCH both ways. The network's go as format B4, without a length octet:
  // their message starts with its own pseudo length (as system information 5 and 6 do).
  const std::vector<u8> ui_up = pattern(17, 4);
  std::vector<u8> ui_down = pattern(18, 6);
  ui_down.insert(ui_down.begin(), u8(18 << 2 | 1));
  ToL2m(0, DL_UNIT_DATA_REQ, [&] {
    std::vector<u8> b{0, u8(ui_up.size())};
    b.insert(b.end(), ui_up.begin(), ui_up.end());
    return b;
  }());
  NetUnitData(0x40, ui_down);
  ASSERT_TRUE(RunUntil([] { return !NetEvents(RSL_MT_UNIT_DATA_IND).empty() && !Received(DL_UNIT_DATA_IND).empty(); },
                       200));
  EXPECT_EQ(NetEvents(RSL_MT_UNIT_DATA_IND)[0].l3, ui_up);
  const std::vector<u8> ind = Received(DL_UNIT_DATA_IND)[0];
  EXPECT_EQ(ind[1], 18);
  EXPECT_EQ(std::vector<u8>(ind.begin() + 2, ind.begin() + 2 + 18), std::vector<u8>(ui_down.begin() + 1, ui_down.end()));
  EXPECT_TRUE(Received(MDL_ERROR_IND).empty()) << "losses within N200 are no error";
  EXPECT_EQ(kit_Defenses(), std::vector<u32>{});
}

INSTANTIATE_TEST_SUITE_P(
    Patterns, LossyLink,
    ::testing::Values(LossCase{"none", {}},
                      LossCase{"first_sabm", {{0}, {}}},
                      LossCase{"ua", {{}, {0}}},
                      LossCase{"uplink_i_frames", {{2, 5, 6, 11}, {}}},
                      LossCase{"downlink_i_frames", {{}, {2, 4, 9}}},
                      LossCase{"both_ways", {{3, 8, 14}, {3, 7, 12}}},
                      LossCase{"every_seventh_up", {{7, 14, 21, 28, 35, 42}, {}}}),
    [](const ::testing::TestParamInfo<LossCase>& i) { return std::string(i.param.name); });

TEST(LapdmTimers, SixSabmsThenTheLinkIsGivenUpWithCause1) {
  Boot(Loss{{}, {}, true, 0});
  Establish(kPagingResponse);
  RunBlocks(600);
  EXPECT_EQ(g_up_frames, 6) << "the first SABM and five repetitions";
  EXPECT_EQ(Received(MDL_ERROR_IND), (std::vector<std::vector<u8>>{{0, L2M_MDL_T200_EXHAUSTED}}));
  EXPECT_EQ(Received(DL_RELEASE_IND).size(), 1u);
  EXPECT_EQ(State(0), s_l2m_IDLE);
  Close();
}

TEST(LapdmTimers, AnUnacknowledgedIFrameIsRepeatedN200TimesThenRrReleasesOnCause1) {
  Boot();
  Establish(kPagingResponse);
  ASSERT_TRUE(RunUntil(established));
  const int before = g_up_frames;
  SetLoss(Loss{{}, {}, true, 0});
  DataReq(0, pattern(10, 1));
  ASSERT_TRUE(RunUntil([] { return !Received(MDL_ERROR_IND).empty(); }, 4000));
  EXPECT_EQ(Received(MDL_ERROR_IND)[0], (std::vector<u8>{0, L2M_MDL_T200_EXHAUSTED}));
  EXPECT_EQ(g_up_frames - before, 1 + 23) << "the I frame and N200 = 23 repetitions on SDCCH";
  EXPECT_EQ(State(0), s_l2m_MFES) << "RR decides";
  ToL2m(0, DL_RELEASE_REQ, {0, 1});
  EXPECT_EQ(Received(DL_RELEASE_CNF).size(), 1u);
  EXPECT_EQ(State(0), s_l2m_IDLE);
  Close();
}

// The network's acknowledgement of an uplink I frame is lost: the handset repeats the frame,
// the network answers the duplicate with REJ, and the message arrives once. Then a downlink
// I frame out of sequence is answered with REJ by the handset.
TEST(LapdmTimers, RejBothWays) {
  Boot();
  Establish(kPagingResponse);
  ASSERT_TRUE(RunUntil(established));
  RunBlocks(5);
  SetLoss(Loss{{}, {0}});
  DataReq(0, pattern(12, 1));
  DataReq(0, pattern(5, 2));
  ASSERT_TRUE(RunUntil([] { return net_data(0x00).size() >= 2; }, 600));
  RunBlocks(20);
  EXPECT_EQ(net_data(0x00), (std::vector<std::vector<u8>>{pattern(12, 1), pattern(5, 2)})) << "each once";
  bool rej_down = false;
  for (const auto& f : g_down_log) rej_down = rej_down || (f[0] == 0x01 && (f[1] & 0x0F) == 0x09);
  EXPECT_TRUE(rej_down) << "the network answered the repetition with REJ";
  EXPECT_TRUE(Received(MDL_ERROR_IND).empty());

  // V(R) is 0: an I frame with N(S) = 1 is out of sequence.
  std::vector<u8> i1 = {0x03, 0x02 | 2 << 5, u8(3 << 2 | 1), 1, 2, 3};
  const size_t ups = g_up_log.size();
  Inject(L2M_CHAN_SDCCH, i1);
  RunBlocks(3);
  ASSERT_GT(g_up_log.size(), ups);
  EXPECT_EQ(g_up_log[ups][0], 0x03) << "a response";
  EXPECT_EQ(g_up_log[ups][1] & 0x0F, 0x09) << "REJ";
  EXPECT_EQ(g_up_log[ups][1] >> 5, 0) << "N(R) = V(R)";
  EXPECT_TRUE(data_inds().empty());
  Close();
}

TEST(LapdmService, ResumptionAfterSuspensionThenReleaseByDisc) {
  Boot();
  Establish(kPagingResponse);
  ASSERT_TRUE(RunUntil(established));
  RunBlocks(4);
  ToL2m(0, DL_SUSPEND_REQ);
  EXPECT_EQ(Received(DL_SUSPEND_CNF).size(), 1u);
  EXPECT_EQ(State(0), s_l2m_SUSPEND);
  DataReq(0, pattern(30, 8));  // waits for the new channel
  RunBlocks(4);
  EXPECT_TRUE(net_data(0x00).empty());
  const std::vector<u8> first = {0x06, 0x29, 0x00};  // the message that opens the new channel
  std::vector<u8> b{L2M_CHAN_SDCCH, u8(first.size())};
  b.insert(b.end(), first.begin(), first.end());
  const size_t ups = g_up_log.size();
  ToL2m(0, DL_RESUME_REQ, b);
  ASSERT_TRUE(RunUntil([] { return net_data(0x00).size() >= 2; }, 600));
  ASSERT_GT(g_up_log.size(), ups);
  EXPECT_EQ(g_up_log[ups][1] & 0xEF, 0x2F) << "SABM";
  EXPECT_EQ(g_up_log[ups][2], 0x01) << "without information field";
  EXPECT_EQ(Received(DL_RESUME_CNF).size(), 1u);
  EXPECT_EQ(net_data(0x00), (std::vector<std::vector<u8>>{first, pattern(30, 8)})) << "the resumption message first";
  EXPECT_EQ(State(0), s_l2m_MFES);

  ToL2m(0, DL_RELEASE_REQ, {0, 0});
  EXPECT_EQ(State(0), s_l2m_RELEASE);
  ASSERT_TRUE(RunUntil([] { return !Received(DL_RELEASE_CNF).empty(); }, 200));
  EXPECT_EQ(State(0), s_l2m_IDLE);
  EXPECT_FALSE(NetEvents(RSL_MT_REL_IND).empty()) << "the network saw the DISC";
  EXPECT_TRUE(Received(MDL_ERROR_IND).empty());
  Close();
}

// A 45-octet message on SDCCH: I frames of 20 (M = 1), 20 (M = 1) and 5 (M = 0), each in a
// new T200 slot of 48 frames; responses start no T200. In MFES a DL_ESTABLISH_REQ with an
// information field is ignored, one without resets the link at once.
TEST(LapdmService, SegmentsSlotsAndLocalReestablishment) {
  Boot();
  Establish(kPagingResponse);
  ASSERT_TRUE(RunUntil(established));
  EXPECT_EQ(g_up_t200[0], (std::pair<u16, u16>{0x00F0, 48})) << "the SABM";
  RunBlocks(4);
  const size_t from = g_up_log.size();
  DataReq(0, pattern(45, 1));
  ASSERT_TRUE(RunUntil([] { return !net_data(0x00).empty(); }, 400));
  std::vector<std::pair<u8, u8>> lm;
  std::vector<u16> slots;
  for (size_t i = from; i < g_up_log.size(); ++i) {
    if ((g_up_log[i][1] & 0x01) != 0) continue;
    lm.emplace_back(g_up_log[i][2] >> 2, (g_up_log[i][2] >> 1) & 1);
    slots.push_back(g_up_t200[i].first);
    EXPECT_EQ(g_up_t200[i].second, 48);
  }
  EXPECT_EQ(lm, (std::vector<std::pair<u8, u8>>{{20, 1}, {20, 1}, {5, 0}}));
  EXPECT_EQ(slots, (std::vector<u16>{0x00F1, 0x00F2, 0x00F3}));
  EXPECT_EQ(net_data(0x00)[0], pattern(45, 1));

  ToL2m(0, DL_ESTABLISH_REQ, {L2M_CHAN_SDCCH, 1, 0x05});
  EXPECT_TRUE(Received(DL_ESTABLISH_CNF).size() == 1u) << "ignored with an information field";
  ToL2m(0, DL_ESTABLISH_REQ, {L2M_CHAN_SDCCH, 0});
  EXPECT_EQ(Received(DL_ESTABLISH_CNF).size(), 2u) << "confirmed at once without one";
  EXPECT_EQ(State(0), s_l2m_MFES);
  EXPECT_EQ(kit_Defenses(), std::vector<u32>{});
  Close();
}

TEST(LapdmContention, AUaEchoingAnotherMessageLosesTheContention) {
  Boot(Loss{{}, {}, true, 0});
  Establish(kPagingResponse);
  std::vector<u8> ua = {0x01, 0x73, u8(20 << 2 | 1)};
  std::vector<u8> other = kPagingResponse;
  other[19] ^= 0xFF;
  ua.insert(ua.end(), other.begin(), other.end());
  Inject(L2M_CHAN_SDCCH, ua);
  EXPECT_EQ(Received(MDL_ERROR_IND), (std::vector<std::vector<u8>>{{0, L2M_MDL_CONTENTION_LOST}}));
  EXPECT_EQ(Received(DL_RELEASE_IND).size(), 1u);
  EXPECT_EQ(State(0), s_l2m_IDLE);
  Close();
}

struct BadFrame {
  const char* name;
  u8 chan;
  std::vector<u8> frame;
  u8 cause;  // 0: dropped without report
};

TEST(LapdmBadFrames, EachIsReportedOrDroppedNeverAnsweredAndTheLinkGoesOn) {
  std::vector<u8> sabm21 = {0x01, 0x3F, u8(21 << 2 | 1)};
  sabm21.resize(23, 0x2B);
  std::vector<u8> m_bit = {0x03, 0x00, u8(19 << 2 | 2 | 1)};
  m_bit.resize(23, 0x11);
  std::vector<u8> too_long = {0x03, 0x00, u8(21 << 2 | 1)};
  too_long.resize(23, 0x11);
  std::vector<u8> sacch_ui = {0x03, 0x03, u8(19 << 2 | 1)};
  sacch_ui.resize(21, 0x11);
  const std::vector<BadFrame> rows = {
      {"SAPI 1", L2M_CHAN_SDCCH, {0x07, 0x00, 0x05, 0x01}, 0},
      {"SAPI 2", L2M_CHAN_SDCCH, {0x0B, 0x03, 0x05, 0x01}, 0},
      {"SABM with L = 21", L2M_CHAN_SDCCH, sabm21, L2M_MDL_U_FRAME},
      {"I frame with M = 1 and L = 19", L2M_CHAN_SDCCH, m_bit, L2M_MDL_M_BIT},
      {"I frame with L = 21 past the block", L2M_CHAN_SDCCH, too_long, L2M_MDL_I_FRAME_LENGTH},
      {"UI with L = 19 on SACCH", L2M_CHAN_SACCH, sacch_ui, L2M_MDL_I_FRAME_LENGTH},
      {"UA with P/F and M = 1", L2M_CHAN_SDCCH, {0x01, 0x73, 0x03}, L2M_MDL_U_FRAME},
  };
  Boot();
  Establish(kPagingResponse);
  ASSERT_TRUE(RunUntil(established));
  RunBlocks(4);
  for (const BadFrame& row : rows) {
    SCOPED_TRACE(row.name);
    kit_ClearLog();
    const int up = g_up_frames;
    Inject(row.chan, row.frame);
    RunBlocks(3);
    const auto errors = Received(MDL_ERROR_IND);
    if (row.cause == 0) {
      EXPECT_TRUE(errors.empty());
    } else {
      EXPECT_EQ(errors, (std::vector<std::vector<u8>>{{0, row.cause}}));
    }
    EXPECT_EQ(g_up_frames, up) << "nothing answered on the air";
    const std::vector<u8> next = pattern(6, u8(row.cause + 1));
    NetData(0x00, next);
    ASSERT_TRUE(RunUntil([] { return !data_inds().empty(); }, 200));
    EXPECT_EQ(data_inds()[0], next) << "the next good frame goes through";
    RunBlocks(4);
  }

  // A reassembly of 252 octets is never delivered; the next message is.
  kit_ClearLog();
  kit_ClearDefenses();
  NetData(0x00, pattern(252, 1));
  NetData(0x00, pattern(7, 2));
  ASSERT_TRUE(RunUntil([] { return !data_inds().empty(); }, 600));
  EXPECT_EQ(data_inds(), std::vector<std::vector<u8>>{pattern(7, 2)});
  EXPECT_TRUE(kit_Reported(0x0F0A0F00));
  EXPECT_EQ(State(0), s_l2m_MFES);
  Close();
}

TEST(LapdmService, UnexpectedOperationsAreReportedByStateAndDropped) {
  Boot();
  ToL2m(0, DL_DATA_REQ, {0, 1, 0x05});
  EXPECT_TRUE(kit_Reported(0x0F130000u | 1u << 8 | DL_DATA_REQ));
  ToL2m(0, DL_RELEASE_REQ, {0, 0});
  EXPECT_EQ(Received(DL_RELEASE_CNF).size(), 1u) << "IDLE confirms a release at once";
  EXPECT_EQ(State(0), s_l2m_IDLE);
  Close();
}

}  // namespace
