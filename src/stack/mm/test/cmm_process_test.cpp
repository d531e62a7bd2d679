// Circuit MM on the kernel beside SAP and the SIM card model, with the doubles of
// cmm_testkit.h.
#include "cmm_testkit.h"

namespace {

TEST(CmmProcess, PowerOnRegistersWithTheImsiAuthenticatesAndStoresTheTmsi) {
  start();
  ASSERT_EQ(kit_Count(kMmm, 0x0E69), 1u);
  const auto allowed = kit_Received(kMmm, 0x0E7B);
  ASSERT_EQ(allowed.size(), 1u);
  EXPECT_EQ(allowed[0].byte(8), 32) << "a normal location update";
  // LOCATION UPDATING REQUEST with the IMSI, as the initial message.
  const std::vector<u8> req = last_of_type(0x08);
  ASSERT_GE(req.size(), 18u);
  EXPECT_EQ(req[0], 0x05);
  EXPECT_EQ(req[2], 0x70) << "no key (7), normal updating";
  EXPECT_EQ(std::vector<u8>(req.begin() + 3, req.begin() + 8), (std::vector<u8>{0x00, 0xF1, 0x10, 0xFF, 0xFE}));
  EXPECT_EQ(req[9], 8);
  EXPECT_EQ(std::vector<u8>(req.begin() + 10, req.begin() + 18), kImsi);
  EXPECT_STREQ(cmm99_02GetCMMState(), "Lui");
  // Authentication with the SIM's COMP128.
  network(auth_request());
  const std::vector<u8> resp = last_of_type(0x14);
  ASSERT_EQ(resp.size(), 6u);
  EXPECT_EQ(std::vector<u8>(resp.begin() + 2, resp.end()), kSres);
  EXPECT_EQ(std::vector<u8>(a_cmm_Kc, a_cmm_Kc + 8), kKc);
  // ACCEPT with a TMSI: TMSI REALLOCATION COMPLETE, EF LOCI written, the coordinator told.
  network(lu_accept(true));
  EXPECT_EQ(last_of_type(0x1B).size(), 2u);
  const auto cnf = kit_Received(kMmm, 0x0E91);
  ASSERT_EQ(cnf.size(), 1u);
  EXPECT_EQ(cnf[0].byte(29), 1) << "valid TMSI";
  kit_Run(2 * VTIME_NS_PER_S);
  const std::vector<u8> loci = sim_card_file("3F00/7F20/6F7E");
  ASSERT_GE(loci.size(), 11u);
  EXPECT_EQ(std::vector<u8>(loci.begin(), loci.begin() + 4), (std::vector<u8>{0xCA, 0xFE, 0x00, 0x01}));
  EXPECT_EQ(std::vector<u8>(loci.begin() + 4, loci.begin() + 9), kLai);
  EXPECT_EQ(loci[10], 0) << "updated";
  const std::vector<u8> kc = sim_card_file("3F00/7F20/6F20");
  ASSERT_GE(kc.size(), 9u);
  EXPECT_EQ(std::vector<u8>(kc.begin(), kc.begin() + 8), kKc);
  EXPECT_EQ(kc[8], 1);
  EXPECT_STREQ(cmm99_02GetCMMState(), "Wnr");
  rr_release();
  EXPECT_STREQ(cmm99_02GetCMMState(), "Idl");
  // T3212 (1 decihour) brings a periodic update, with the TMSI.
  g_uplink.clear();
  kit_Run(7 * 60 * VTIME_NS_PER_S);
  const std::vector<u8> periodic = last_of_type(0x08);
  ASSERT_GE(periodic.size(), 15u);
  EXPECT_EQ(periodic[2] & 0x0F, 1) << "periodic";
  EXPECT_EQ(std::vector<u8>(periodic.begin() + 9, periodic.begin() + 15),
            (std::vector<u8>{0x05, 0xF4, 0xCA, 0xFE, 0x00, 0x01}));
  EXPECT_EQ(g_trace_overruns, 0u) << "every data request has room for its trace copy";
}

TEST(CmmProcess, TheNextPowerOnUpdatesWithTheTmsiAndDetachesAtSwitchOff) {
  // Stored LAI of another area, TMSI valid: the update carries the TMSI.
  start(0, {0x00, 0xF1, 0x10, 0x00, 0x07}, {0x11, 0x22, 0x33, 0x44});
  const std::vector<u8> req = last_of_type(0x08);
  ASSERT_GE(req.size(), 15u);
  EXPECT_EQ(std::vector<u8>(req.begin() + 9, req.begin() + 15), (std::vector<u8>{0x05, 0xF4, 0x11, 0x22, 0x33, 0x44}));
  network(lu_accept(false));
  rr_release();
  ASSERT_STREQ(cmm99_02GetCMMState(), "Idl");
  g_uplink.clear();
  from_mmm(0x0E50, {0});
  const std::vector<u8> detach = last_of_type(0x01);
  ASSERT_GE(detach.size(), 9u);
  EXPECT_EQ(std::vector<u8>(detach.begin() + 3, detach.begin() + 9), (std::vector<u8>{0x05, 0xF4, 0x11, 0x22, 0x33, 0x44}));
  EXPECT_EQ(kit_Count(kMmm, 0x0E51), 1u);
  EXPECT_STREQ(cmm99_02GetCMMState(), "Idi");
  kit_Run(6 * VTIME_NS_PER_S);  // T3220
  EXPECT_STREQ(cmm99_02GetCMMState(), "Wri");
}

struct RejectCase {
  u8 cause;
  u8 status;       // update status after
  bool imsi_kept;
  bool tmsi_kept;
  t_OperationType result;
  const char* state_after_release;
};
const RejectCase kRejects[] = {
    {2, 3, false, false, 0x0E92, "Ino"}, {3, 3, false, false, 0x0E92, "Ino"}, {6, 3, false, false, 0x0E92, "Ino"},
    {11, 3, true, false, 0x0E92, "Lim"}, {12, 3, true, false, 0x0E92, "Lim"}, {13, 3, true, true, 0x0E92, "Lim"},
    {15, 3, true, true, 0x0E92, "Lim"},  {17, 0, true, true, 0x0E91, "Idl"},
};

TEST(CmmProcess, RejectCausesGiveTheStatusTheSimWritesAndTheResult) {
  for (const RejectCase& c : kRejects) {
    SCOPED_TRACE(int(c.cause));
    // Registered in this LA with a TMSI, a forced update meets the reject.
    start(0, kLai, {0x11, 0x22, 0x33, 0x44});  // an IMSI attach
    ASSERT_STREQ(cmm99_02GetCMMState(), "Lui");
    kit_ClearLog();
    network({0x05, 0x04, c.cause});
    EXPECT_STREQ(cmm99_02GetCMMState(), "Lur");
    EXPECT_EQ(v_cmm_UpdateStatus, c.status);
    EXPECT_EQ(s_cmm_Imsi.v_Length != 0, c.imsi_kept);
    EXPECT_EQ(s_cmm_Tmsi[0] == 0x11, c.tmsi_kept);
    EXPECT_EQ(kit_Count(kMmm, c.result), 1u);
    if (c.result == 0x0E92) {
      const auto err = kit_Received(kMmm, 0x0E92);
      EXPECT_EQ(err[0].byte(25), 0x42);
      EXPECT_EQ(err[0].byte(26), c.cause);
    }
    kit_Run(2 * VTIME_NS_PER_S);
    if (c.status != 0) {
      const std::vector<u8> loci = sim_card_file("3F00/7F20/6F7E");
      ASSERT_GE(loci.size(), 11u);
      EXPECT_EQ(loci[10], c.status);
    }
    rr_release();
    EXPECT_STREQ(cmm99_02GetCMMState(), "Wci");
    if (c.cause == 17) {
      EXPECT_EQ(v_cmm_AttemptCounter, 1);
      EXPECT_TRUE(cmm_TimerRunning(CMM_T3211));
    }
    // The coordinator's next update request in the same area decides the idle state.
    from_mmm(0x0E90, {0x00, 0xF1, 0x10, 0x01, 0x02, 0, 1, 10, 0, 0});
    EXPECT_STREQ(cmm99_02GetCMMState(), c.state_after_release);
    if (c.cause == 11 || c.cause == 13) {
      // In limited service a call is refused (cause 1 after 11, 13 after 13); an emergency
      // call is asked for with CM service type 2 as an emergency establishment.
      kit_Send(kCmr, CMM_PROCESS, 0x0E10, 10, [](u8* m) { m[8] = 0x03; });
      kit_Send(kCmr, CMM_PROCESS, 0x0E08, 9, [](u8* m) { m[8] = 0x13; });
      kit_Run(200 * VTIME_NS_PER_MS);
      const auto rel = kit_Received(kCmr, 0x0E23);
      ASSERT_EQ(rel.size(), 1u);
      EXPECT_EQ(rel[0].byte(10), c.cause == 11 ? 1 : 13);
      const auto allowed = kit_Received(kMmm, 0x0E7B);
      ASSERT_FALSE(allowed.empty());
      EXPECT_EQ(allowed.back().byte(8), 130);
      const std::vector<u8> req = last_of_type(0x24);
      ASSERT_GE(req.size(), 3u);
      EXPECT_EQ(req[2] & 0x0F, 2);
    }
  }
}

TEST(CmmProcess, T3210ExpiriesCountAttemptsAndTheFourthDeletesTheRegistration) {
  start(0, kLai, {0x11, 0x22, 0x33, 0x44});  // an IMSI attach
  for (u8 attempt = 1; attempt <= 4; ++attempt) {
    SCOPED_TRACE(int(attempt));
    ASSERT_STREQ(cmm99_02GetCMMState(), "Lui");
    kit_Run(21 * VTIME_NS_PER_S);  // T3210
    EXPECT_EQ(v_cmm_AttemptCounter, attempt);
    EXPECT_STREQ(cmm99_02GetCMMState(), "Wri");
    EXPECT_EQ(cmm_TimerRunning(CMM_T3211), attempt <= 3);
    EXPECT_EQ(v_cmm_UpdateStatus, attempt < 4 ? 0 : 1);
    kit_Send(kRr, CMM_PROCESS, 0x9E01, 8);
    kit_Run(200 * VTIME_NS_PER_MS);
    if (attempt < 4) kit_Run(16 * VTIME_NS_PER_S);  // T3211: the next attempt
  }
  EXPECT_FALSE(cmm_TmsiValid());
  EXPECT_EQ(kit_Count(kMmm, 0x0E92), 1u);
  EXPECT_TRUE(cmm_TimerRunning(CMM_T3212));
  EXPECT_STREQ(cmm99_02GetCMMState(), "Atu");
}

TEST(CmmProcess, TheRouterDoubleGetsAConnectionAndARejectReleasesOnlyIt) {
  start(0, kLai, {0x11, 0x22, 0x33, 0x44}, 10, 0);
  ASSERT_STREQ(cmm99_02GetCMMState(), "Idl");
  g_uplink.clear();
  kit_Send(kCmr, CMM_PROCESS, 0x0E10, 10, [](u8* m) {
    m[8] = 0x03;  // TI 0, call control
    m[9] = 1;
  });
  kit_Run(200 * VTIME_NS_PER_MS);
  const std::vector<u8> req = last_of_type(0x24);
  ASSERT_EQ(req.size(), 13u);
  EXPECT_EQ(req[2], 0x71) << "key 7, MO call";
  EXPECT_EQ(req[3], 3) << "classmark 2";
  EXPECT_EQ(std::vector<u8>(req.begin() + 7, req.end()), (std::vector<u8>{0x05, 0xF4, 0x11, 0x22, 0x33, 0x44}));
  network({0x05, 0x21});
  ASSERT_EQ(kit_Count(kCmr, 0x0E11), 1u);
  EXPECT_STREQ(cmm99_02GetCMMState(), "Act");
  // A second connection (SS) is rejected with cause 22: only it is released, with 16.
  kit_Send(kCmr, CMM_PROCESS, 0x0E10, 10, [](u8* m) { m[8] = 0x1B; });
  kit_Run(200 * VTIME_NS_PER_MS);
  network({0x05, 0x22, 22});
  const auto rel = kit_Received(kCmr, 0x0E23);
  ASSERT_EQ(rel.size(), 1u);
  EXPECT_EQ(rel[0].byte(8), 0x1B);
  EXPECT_EQ(rel[0].byte(10), 16);
  EXPECT_STREQ(cmm99_02GetCMMState(), "Act");
  // The network's CC message on the active connection goes up as data.
  network({0x83, 0x02});
  EXPECT_EQ(kit_Count(kCmr, 0x0E03), 1u);
  // RR lost: the connection is interrupted with cause 17 and re-established on request.
  kit_Send(kRr, CMM_PROCESS, 0x9E03, 9, [](u8* m) { m[8] = 3; });
  kit_Run(200 * VTIME_NS_PER_MS);
  const auto err = kit_Received(kCmr, 0x0E2B);
  ASSERT_EQ(err.size(), 1u);
  EXPECT_EQ(err[0].byte(8), 0x03);
  EXPECT_EQ(err[0].byte(9), 17) << "the error indication's cause is its second octet";
  EXPECT_STREQ(cmm99_02GetCMMState(), "Wre");
  kit_Send(kCmr, CMM_PROCESS, 0x0E18, 9, [](u8* m) { m[8] = 0x03; });
  kit_Run(200 * VTIME_NS_PER_MS);
  const std::vector<u8> reest = last_of_type(0x28);
  ASSERT_EQ(reest.size(), 19u);
  EXPECT_EQ(std::vector<u8>(reest.begin() + 7, reest.begin() + 13), (std::vector<u8>{0x05, 0xF4, 0x11, 0x22, 0x33, 0x44}));
  EXPECT_EQ(std::vector<u8>(reest.begin() + 13, reest.end()), (std::vector<u8>{0x13, 0x00, 0xF1, 0x10, 0x01, 0x02}));
  EXPECT_STREQ(cmm99_02GetCMMState(), "Wrr");
  network({0x05, 0x21});
  EXPECT_EQ(kit_Count(kCmr, 0x0E19), 1u);
  EXPECT_EQ(kit_Count(kCmr, 0x0E11), 1u) << "re-established, not established";
  EXPECT_STREQ(cmm99_02GetCMMState(), "Act");
}

TEST(CmmProcess, APagingEndsInAConnectionThatDeliversTheFirstCcMessage) {
  start(0, kLai, {0x11, 0x22, 0x33, 0x44}, 10, 0);
  from_mmm(0x0E70, {});
  ASSERT_STREQ(cmm99_02GetCMMState(), "Wnc");
  network({0x03, 0x05, 0x04, 0x01, 0xA0});  // SETUP, TI 0 from the network
  const auto est = kit_Received(kCmr, 0x0E13);
  ASSERT_EQ(est.size(), 1u);
  EXPECT_EQ(est[0].byte(8), 0x03);
  EXPECT_EQ(est[0].byte(9), 0x05);
  EXPECT_EQ(a_cmm_MmConnectionTable[3][8], 3);
}

TEST(CmmProcess, MmInformationReachesTheSupervisorAndBadMessagesGetMmStatus) {
  start();
  network({0x05, 0x32, 0x43, 0x03, 0x81, 0x41, 0x42, 0x47, 0x62, 0x21, 0x81, 0x01, 0x00, 0x00, 0x00});
  const auto nitz = kit_Received(kSpn, 0x102B);
  ASSERT_EQ(nitz.size(), 1u);
  const std::vector<u8> want = {3, 0x81, 0x41, 0x42, 0, 0, 7, 0x62, 0x21, 0x81, 0x01, 0x00, 0x00, 0x00, 0, 0};
  EXPECT_EQ(std::vector<u8>(nitz[0].bytes.begin() + 8, nitz[0].bytes.end()), want);
  // Checks in tasks 9 and 7 interleaved: each keeps its own positions.
  kit_Send(kSpn, CC_PROCESS, 0x7E00, 8);
  kit_Run(200 * VTIME_NS_PER_MS);
  EXPECT_EQ(g_task9_positions, (std::vector<u8>{2, 5, 9, 255}));
  const auto nitz2 = kit_Received(kSpn, 0x102B);
  ASSERT_EQ(nitz2.size(), 2u);
  EXPECT_EQ(std::vector<u8>(nitz2[1].bytes.begin() + 8, nitz2[1].bytes.end()),
            (std::vector<u8>{0, 3, 0x81, 0x41, 0x42, 0, 0, 0, 0}));
  // Verdict 2 -> 96, unknown type -> 97, a CM SERVICE ACCEPT in LU initiated -> 98.
  struct Bad {
    std::vector<u8> msg;
    u8 cause;
  };
  const Bad bad[] = {{{0x05, 0x18, 0x00}, 96}, {{0x05, 0x3E}, 97}, {{0x05, 0x21}, 98}};
  for (const Bad& b : bad) {
    network(b.msg);
    const std::vector<u8> st = last_of_type(0x31);
    ASSERT_EQ(st.size(), 3u);
    EXPECT_EQ(st[2], b.cause);
  }
  // The IMEI in an ACCEPT: MM STATUS 95, ignored, T3210 runs on.
  network({0x05, 0x02, 0x00, 0xF1, 0x10, 0x01, 0x02, 0x17, 0x08, 0x1A, 1, 2, 3, 4, 5, 6, 7});
  EXPECT_EQ(last_of_type(0x31)[2], 95);
  EXPECT_STREQ(cmm99_02GetCMMState(), "Lui");
  EXPECT_TRUE(cmm_TimerRunning(CMM_T3210));
  // An ACCEPT whose identity element is empty: accepted, no identity taken.
  std::vector<u8> empty_id = lu_accept(false);
  empty_id.insert(empty_id.end(), {0x17, 0x00});
  network(empty_id);
  EXPECT_STREQ(cmm99_02GetCMMState(), "Wnr");
  EXPECT_FALSE(cmm_TmsiValid());
  EXPECT_TRUE(last_of_type(0x1B).empty());
}

}  // namespace
