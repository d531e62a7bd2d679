// The card layer on the SIM interface and the board's card: answer to reset, PPS and the
// T=0 exchange, as the card layer reports them through its three callbacks.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "card_layer_kit.h"
#include "platform/bus.h"
#include "simcard/sim_card.h"
#include "sim/usim.h"

namespace {

struct AtrCase {
  const char* name;
  std::vector<u8> atr;
  std::vector<u8> pps_answer;  // empty: the card's own rules
  u8 level;
  std::string events;          // what the callbacks hear, in order
  std::vector<u8> pps_request; // what the card got, empty: none
  u32 card_d;                  // the card's D afterwards
  u8 guard;                    // extra guard time afterwards (255: not checked)
};

std::ostream& operator<<(std::ostream& o, const AtrCase& c) { return o << c.name; }

class AtrAndPps : public ::testing::TestWithParam<AtrCase> {};

TEST_P(AtrAndPps, EndsInTheExpectedCallbacks) {
  const AtrCase& c = GetParam();
  sim_card_reset_knobs();
  sim_card_knobs().atr = c.atr;
  sim_card_knobs().pps_answer = c.pps_answer;
  const u32 pps_before = sim_card_pps_count();
  cl_Run([&] {
    cl_ColdStart(c.level);
  });
  EXPECT_EQ(cl_Describe(g_cl_events), c.events);
  EXPECT_EQ(sim_card_current_d(), c.card_d);
  if (c.guard != 255) {
    EXPECT_EQ(tATR_Data.extraGuardtime, c.guard);
  }
  if (c.pps_request.size() > 1) {
    EXPECT_EQ(sim_card_last_pps(), c.pps_request);
  } else if (c.pps_request.empty()) {
    EXPECT_EQ(sim_card_pps_count(), pps_before);
  }
  sim_card_reset_knobs();
}

// D55: ATR accepted, next routine; D56: speed enhanced; D53: only T=0, no interface bytes.
INSTANTIATE_TEST_SUITE_P(
    Cases, AtrAndPps,
    ::testing::Values(
        AtrCase{"TsNeither3Bnor3F", {0x3A, 0x00}, {}, USIM_RESET_COLD, "E33", {}, 1, 255},
        AtrCase{"NoInterfaceBytes", {0x3B, 0x00}, {}, USIM_RESET_COLD, "D53", {}, 1, 255},
        AtrCase{"Ta1x94GivesPpsFF10947B", {0x3B, 0x10, 0x94}, {}, USIM_RESET_COLD, "D55 D56", {0xFF, 0x10, 0x94, 0x7B}, 8, 1},
        AtrCase{"Ta1x96NegotiatedAsD16", {0x3B, 0x10, 0x96}, {}, USIM_RESET_COLD, "D55 D56", {0xFF, 0x10, 0x95, 0x7A}, 16, 1},
        AtrCase{"EchoOnlyFF00FFFallsBackToF372", {0x3B, 0x10, 0x94}, {0xFF, 0x00, 0xFF}, USIM_RESET_COLD, "D55 D0",
                {0xFF}, 1, 255},
        AtrCase{"DefaultPpsAfterColdPpsReset", {0x3B, 0x10, 0x94}, {}, USIM_RESET_COLD_PPS, "D55 D0", {0xFF}, 1, 255},
        AtrCase{"Tc1Of5Refused", {0x3B, 0x40, 0x05}, {}, USIM_RESET_COLD, "E33", {}, 1, 255},
        AtrCase{"T0AndT1OfferedGoesOnWithT0", {0x3B, 0x80, 0x80, 0x01, 0x01}, {}, USIM_RESET_COLD, "D55 D0", {}, 1, 255},
        AtrCase{"WrongCheckByteRefused", {0x3B, 0x80, 0x80, 0x01, 0x00}, {}, USIM_RESET_COLD, "E32", {}, 1, 255},
        AtrCase{"OnlyT1Refused", {0x3B, 0x80, 0x01, 0x81}, {}, USIM_RESET_COLD, "E33", {}, 1, 255},
        AtrCase{"PpsAnswerWithBadCheckByte", {0x3B, 0x10, 0x94}, {0xFF, 0x10, 0x94, 0x7A}, USIM_RESET_COLD,
                "D55 E36 D0", {0xFF}, 1, 255},
        AtrCase{"PpsAnswerNamingAnotherSpeed", {0x3B, 0x10, 0x94}, {0xFF, 0x10, 0x95, 0x7A}, USIM_RESET_COLD,
                "D55 E36 D0", {0xFF}, 1, 255}),
    [](const ::testing::TestParamInfo<AtrCase>& i) { return std::string(i.param.name); });

}  // namespace

namespace {

// SELECT of a path from the MF and VERIFY CHV1, each by the given method.
void select_path(std::initializer_list<u16> ids) {
  for (u16 id : ids) {
    cl_Command(cl_CommandRecord(0xA0, 0xA4, 0, 0, 2, USIM_MODE_GET_LATER, {static_cast<u8>(id >> 8), static_cast<u8>(id)}));
  }
}
void verify_chv1() {
  cl_Command(cl_CommandRecord(0xA0, 0x20, 0, 1, 8, USIM_MODE_TO_CARD, {'1', '2', '3', '4', 0xFF, 0xFF, 0xFF, 0xFF}));
}

struct T0Run {
  std::string events;
  std::vector<u8> rx;  // the receive buffer after the last command
  u8 sw1 = 0, sw2 = 0;
};

// A session: cold start, then `commands` (with ucMode `mode`); the last command's result.
T0Run run_session(u8 mode, const std::function<void()>& commands) {
  T0Run r;
  cl_Run([&] {
    cl_ColdStart();
    ucMode = mode;
    g_cl_events.clear();
    commands();
    const u8* rx = hUSIM_GetBufferAddress(1);
    r.rx.assign(rx, rx + USIM_NC_RX_BUFFER);
    const auto* c = reinterpret_cast<const t_USIM_Command*>(hUSIM_GetBufferAddress(0));
    r.sw1 = c->sw[0];
    r.sw2 = c->sw[1];
  });
  r.events = cl_Describe(g_cl_events);
  return r;
}

class T0Methods : public ::testing::TestWithParam<u8> {
 protected:
  void SetUp() override { sim_card_reset_knobs(); }
  void TearDown() override { sim_card_reset_knobs(); }
};

// READ BINARY with P3 = 0 expects 256 bytes: SW1 SW2 stand at offsets 256 and 257.
TEST_P(T0Methods, ReadBinaryOf256BytesPutsTheStatusWordsBehindThem) {
  const T0Run r = run_session(GetParam(), [] {
    verify_chv1();
    select_path({0x7F20, 0x6F48});
    cl_Command(cl_CommandRecord(0xA0, 0xB0, 0, 0, 0, USIM_MODE_FROM_CARD));
  });
  EXPECT_EQ(r.events, "D0 D0 D0 D0");
  const std::vector<u8> file = sim_card_file("3F00/7F20/6F48");
  ASSERT_EQ(file.size(), 600u);
  EXPECT_TRUE(std::equal(file.begin(), file.begin() + 256, r.rx.begin()));
  EXPECT_EQ(r.rx[256], 0x90);
  EXPECT_EQ(r.rx[257], 0x00);
}

// A card answering 6C xx to a wrong length gets the command again with P3 = xx.
TEST_P(T0Methods, WrongLengthAnswered6CIsSentAgainWithTheLengthTheCardNamed) {
  sim_card_knobs().wrong_length_sw1 = 0x6C;
  const T0Run r = run_session(GetParam(), [] {
    verify_chv1();
    select_path({0x7F10, 0x6F3A});
    sim_card_clear_apdus();
    cl_Command(cl_CommandRecord(0xA0, 0xB2, 1, 4, 0x10, USIM_MODE_FROM_CARD));
  });
  EXPECT_EQ(r.events, "D0 D0 D0 D0");
  const std::vector<SimCardApdu>& a = sim_card_apdus();
  ASSERT_EQ(a.size(), 2u);
  EXPECT_EQ(a[0].header[4], 0x10);
  EXPECT_EQ(a[0].sw1, 0x6C);
  EXPECT_EQ(a[0].sw2, 0x1C);
  EXPECT_EQ(a[1].header[4], 0x1C);
  EXPECT_EQ(a[1].sw1, 0x90);
  EXPECT_EQ(r.rx[0], 'A');  // record 1: "Alice"
  EXPECT_EQ(r.rx[0x1C], 0x90);
}

// A read that moves fewer bytes than asked (the card answers at once with its status
// words) reports completion 7 with SW1 SW2 right behind the bytes moved.
TEST_P(T0Methods, ShortReadReportsTheLengthWarningWithTheStatusWordsBehindWhatCame) {
  const T0Run r = run_session(GetParam(), [] {
    select_path({0x7F20, 0x6F07});
    cl_Command(cl_CommandRecord(0xA0, 0xB0, 0, 0, 9, USIM_MODE_FROM_CARD));  // IMSI needs CHV1
  });
  EXPECT_EQ(r.events, "D0 D0 D7");
  EXPECT_EQ(r.rx[0], 0x98);
  EXPECT_EQ(r.rx[1], 0x04);
}

// UPDATE RECORD acknowledged byte by byte with the complement of INS, behind NULL bytes.
TEST_P(T0Methods, DataAcknowledgedByteByByteReachesTheCardWhole) {
  sim_card_knobs().ack_byte_by_byte = true;
  sim_card_knobs().null_bytes = 3;
  std::vector<u8> rec(28, 0xFF);
  rec[0] = 'Z';
  rec[14] = 0x02;
  rec[15] = 0x81;
  rec[16] = 0x21;
  const T0Run r = run_session(GetParam(), [&] {
    verify_chv1();
    select_path({0x7F10, 0x6F3A});
    cl_Command(cl_CommandRecord(0xA0, 0xDC, 5, 4, 28, USIM_MODE_TO_CARD, rec));
  });
  EXPECT_EQ(r.events, "D0 D0 D0 D0");
  EXPECT_EQ(r.sw1, 0x90);
  const std::vector<u8> adn = sim_card_file("3F00/7F10/6F3A");
  EXPECT_TRUE(std::equal(rec.begin(), rec.end(), adn.begin() + 4 * 28));
}

INSTANTIATE_TEST_SUITE_P(Methods, T0Methods, ::testing::Values(u8{4}, u8{3}),
                         [](const ::testing::TestParamInfo<u8>& i) { return i.param == 4 ? "Dma" : "Characters"; });

}  // namespace

namespace {

// The fourth command after an ATR and every later one run with frame errors off (the
// T=0 engine's method; the character method runs without them from the first command).
TEST(T0Engine, FrameErrorsAreOffFromTheFourthCommand) {
  sim_card_reset_knobs();
  bool on_after_three = false, on_after_four = true;
  run_session(4, [&] {
    select_path({0x7F20, 0x6F07, 0x6F05});
    on_after_three = (hw_read16(USIM_BASE_ADDRESS + 0xFE4) & 0x02) != 0;
    select_path({0x6F05});
    on_after_four = (hw_read16(USIM_BASE_ADDRESS + 0xFE4) & 0x02) != 0;
  });
  EXPECT_TRUE(on_after_three);
  EXPECT_FALSE(on_after_four);
}

}  // namespace
