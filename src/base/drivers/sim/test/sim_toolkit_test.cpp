// The toolkit through SAP: TERMINAL PROFILE, an ENVELOPE answered 91 20 that leads to FETCH
// and the proactive command reaching the toolkit process, STATUS polling at the interval the
// toolkit asks.
#include <gtest/gtest.h>

#include "sim_requests.h"
#include "simcard/sim_card.h"

namespace {

std::vector<u8> proactive_command(u8 length) {
  // DISPLAY TEXT with a text that fills the command to `length` bytes.
  std::vector<u8> c = {0xD0, static_cast<u8>(length - 2), 0x81, 0x03, 0x01, 0x21, 0x80, 0x82, 0x02, 0x81, 0x02, 0x8D,
                       static_cast<u8>(length - 13), 0x04};
  while (c.size() < length) c.push_back(static_cast<u8>('a' + c.size() % 26));
  return c;
}

u32 count_ins(u8 ins, size_t from = 0) {
  u32 n = 0;
  const std::vector<SimCardApdu>& a = sim_card_apdus();
  for (size_t i = from; i < a.size(); ++i) n += a[i].header[1] == ins ? 1 : 0;
  return n;
}

TEST(SimToolkit, AnEnvelopeAnswered9120LeadsToFetchAndTheCommandReachesTheToolkit) {
  st_Boot();
  const std::vector<u8> profile(20, 0xFF);
  const StMessage tp = st_Request(MOBI_SAP_TERMINAL_PROFILE_REQ, sizeof(t_sap_TerminalProfileReq), [&](u8* m) {
    auto* r = reinterpret_cast<t_sap_TerminalProfileReq*>(m);
    r->v_Length = 20;
    std::memcpy(r->a_TerminalProfile, profile.data(), 20);
  });
  ASSERT_EQ(tp.op, MOBI_SAP_TERMINAL_PROFILE_CNF);
  EXPECT_EQ(sim_card_terminal_profile(), profile);
  const std::vector<u8> command = proactive_command(0x20);
  sim_card_queue_proactive(command, true);
  const StMessage env = st_Request(MOBI_SAP_ENVELOPE_REQ, sizeof(t_sap_EnvelopeReq), [](u8* m) {
    const u8 menu[] = {0xD3, 0x07, 0x82, 0x02, 0x01, 0x81, 0x90, 0x01, 0x01};
    auto* r = reinterpret_cast<t_sap_EnvelopeReq*>(m);
    r->v_Length = sizeof menu;
    std::memcpy(r->a_EnvParam, menu, sizeof menu);
  });
  ASSERT_EQ(env.op, MOBI_SAP_ENVELOPE_CNF);
  EXPECT_EQ(reinterpret_cast<const t_sap_EnvelopeCnf*>(env.bytes.data())->v_MoreInfo, 0x91);
  ASSERT_TRUE(st_RunUntil([] { return st_Count(ST_STK, MOBI_SAP_SIM_TOOLKIT_IND) == 1; }));
  const StMessage ind = st_Received(ST_STK, MOBI_SAP_SIM_TOOLKIT_IND)[0];
  const auto* t = reinterpret_cast<const t_sap_SimToolkitInd*>(ind.bytes.data());
  EXPECT_EQ(t->v_LengthData, 0x20);
  EXPECT_EQ(std::vector<u8>(t->a_ToolkitCmd, t->a_ToolkitCmd + 0x20), command);
  const SimCardApdu& fetch = sim_card_apdus().back();
  EXPECT_EQ(std::vector<u8>(fetch.header, fetch.header + 5), (std::vector<u8>{0xA0, 0x12, 0x00, 0x00, 0x20}));
  EXPECT_EQ(sim_card_proactive_pending(), 0u);
  // The terminal response closes the session.
  const StMessage tr = st_Request(MOBI_SAP_TERMINAL_RESPONSE_REQ, sizeof(t_sap_TerminalResponseReq), [](u8* m) {
    const u8 ok[] = {0x81, 0x03, 0x01, 0x21, 0x80, 0x82, 0x02, 0x82, 0x81, 0x83, 0x01, 0x00};
    auto* r = reinterpret_cast<t_sap_TerminalResponseReq*>(m);
    r->v_Length = sizeof ok;
    std::memcpy(r->a_TerminalResponse, ok, sizeof ok);
  });
  ASSERT_EQ(tr.op, MOBI_SAP_TERMINAL_RESPONSE_CNF);
  EXPECT_EQ(tr.byte(8), 0x90);
}

// STATUS goes to the card at the interval the toolkit asks (here 54 ticks, half a second),
// and stops when it asks for 0.
TEST(SimToolkit, StatusPollingFollowsTheIntervalTheToolkitAsks) {
  st_Boot();
  const size_t from = sim_card_apdus().size();
  kit_Send(ST_STK, SAP_PROCESS, MOBI_SAP_SIM_PROACTIVE_POLLING_REQ, sizeof(t_sap_SimProactivePollingReq),
          [](u8* m) { reinterpret_cast<t_sap_SimProactivePollingReq*>(m)->v_TimeInTicks = 54; });
  kit_Run(5 * VTIME_NS_PER_S);
  const u32 polls = count_ins(0xF2, from);
  EXPECT_GE(polls, 9u);
  EXPECT_LE(polls, 11u);
  EXPECT_EQ(st_Count(ST_ACC, MOBI_SAP_SIM_CARD_OUT_IND), 0u) << "the card answered as the same card";
  kit_Send(ST_STK, SAP_PROCESS, MOBI_SAP_SIM_PROACTIVE_POLLING_REQ, sizeof(t_sap_SimProactivePollingReq));
  kit_Run(100 * VTIME_NS_PER_MS);
  const size_t after = sim_card_apdus().size();
  kit_Run(3 * VTIME_NS_PER_S);
  EXPECT_EQ(count_ins(0xF2, after), 0u);
}

// A proactive command pending at a poll is fetched at the next idle point.
TEST(SimToolkit, APollAnswered91xxLeadsToFetch) {
  st_Boot();
  ASSERT_EQ(st_Request(MOBI_SAP_TERMINAL_PROFILE_REQ, sizeof(t_sap_TerminalProfileReq), [](u8* m) {
              reinterpret_cast<t_sap_TerminalProfileReq*>(m)->v_Length = 6;
            }).op,
            MOBI_SAP_TERMINAL_PROFILE_CNF);
  sim_card_queue_proactive(proactive_command(0x18), false);
  kit_Send(ST_STK, SAP_PROCESS, MOBI_SAP_SIM_PROACTIVE_POLLING_REQ, sizeof(t_sap_SimProactivePollingReq),
          [](u8* m) { reinterpret_cast<t_sap_SimProactivePollingReq*>(m)->v_TimeInTicks = 54; });
  ASSERT_TRUE(st_RunUntil([] { return st_Count(ST_STK, MOBI_SAP_SIM_TOOLKIT_IND) == 1; }));
  EXPECT_EQ(reinterpret_cast<const t_sap_SimToolkitInd*>(st_Received(ST_STK, MOBI_SAP_SIM_TOOLKIT_IND)[0].bytes.data())
                ->v_LengthData,
            0x18);
}

}  // namespace
