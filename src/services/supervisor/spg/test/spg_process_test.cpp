// The packet-data supervisor on the kernel of the SIM test kit: the data connection manager
// (52), session management (29) and SNDCP (32) are doubles, as are ACC and ENV; the tests
// send the manager's requests and the session-management primitives and read what SPG sends.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <vector>

#include "env/env.h"
#include "sim_testkit.h"
#include "spg/spg.h"
#include "storage/param.h"
#include "supervisor/acc.h"
#include "supervisor/upv_appi.h"

namespace {

t_FsmCtx s_PROCESS_SPG_KIT;
constexpr t_ProcessName kDcm = SPG_DCM_PROCESS, kSmr = SPG_SMR_PROCESS, kSn = SPG_SN_PROCESS, kEnv = 9;
constexpr u32 kHeader = sizeof(t_MsgHeader);

using Bytes = std::vector<u8>;

void start() {
  StOptions o;
  o.doubles = {kSmr, kSn, kDcm};
  o.task14 = {{{.p_FsmPointer = &s_PROCESS_SPG_KIT}, a_spg_Idle, RTK_PROCESS_FSM, SPG_PROCESS, &s_NAMES_SPG}};
  o.task14_init = [] {
    s_PROCESS_SPG_KIT = t_FsmCtx{};
    spg0_01InitInstance();
  };
  st_Boot(o);
  st_PmgAnswersFromRam();
  kit_ClearLog();
}

const t_OperationDescriptor* state() { return s_PROCESS_SPG_KIT.p_ActiveState; }

t_spg_Qos qos(u8 release, u8 delay, u8 reliability, u8 peak, u8 precedence, u8 mean, u8 traffic = 0) {
  t_spg_Qos q{};
  q.v_ReleaseVersion = release;
  q.v_DelayClass = delay;
  q.v_ReliabilityClass = reliability;
  q.v_PeakThroughput = peak;
  q.v_PrecedenceClass = precedence;
  q.v_MeanThroughput = mean;
  q.v_TrafficClass = traffic;
  return q;
}

// The manager's activation request from its instance `instance`.
void activate(const t_spg_Qos& asked, const t_spg_Qos& minimum, u8 instance = 0) {
  kit_Send(t_ProcessIdentity(kDcm | instance << 8), SPG_PROCESS, APPI_GCALL_PDP_ACTIVATE_REQ,
           sizeof(t_spg_PdpActivateReq), [asked, minimum](u8* m) {
             auto* r = reinterpret_cast<t_spg_PdpActivateReq*>(m);
             t_spg_GprsBearerProfile& b = r->s_GprsBearerProfile;
             b.s_Qos = asked;
             b.s_QosMin = minimum;
             b.s_PdpType = {1, 0x21};
             b.s_Apn.v_Length = 9;
             std::memcpy(b.s_Apn.a_ApnValue, "\x08internet", 9);
             b.v_HComp = 1;
             b.v_DComp = 0;
             r->v_Process = 60;
             r->v_Instance = 2;
           });
  kit_Run(20 * VTIME_NS_PER_MS);
}
void deactivate(u8 nsapi, u8 instance = 0) {
  kit_Send(t_ProcessIdentity(kDcm | instance << 8), SPG_PROCESS, APPI_GCALL_PDP_DEACTIVATE_REQ, kHeader + 4,
           [nsapi](u8* m) { m[kHeader] = nsapi; });
  kit_Run(20 * VTIME_NS_PER_MS);
}
// A session-management primitive whose parameters are `size` bytes, `set` at their offsets.
void from_smr(t_OperationType op, u32 size, std::vector<std::pair<u32, u8>> set, const t_spg_Qos* q = nullptr,
              u32 qos_at = 0) {
  kit_Send(kSmr, SPG_PROCESS, op, kHeader + size, [set, qos_copy = q != nullptr ? *q : t_spg_Qos{}, has = q != nullptr,
                                                   qos_at](u8* m) {
    for (const auto& [at, value] : set) m[kHeader + at] = value;
    if (has) std::memcpy(m + kHeader + qos_at, &qos_copy, sizeof qos_copy);
  });
  kit_Run(20 * VTIME_NS_PER_MS);
}
void act_cnf(u8 nsapi, const t_spg_Qos& granted) {
  from_smr(CAPI_SM_PDP_ACT_CNF, SPG_SM_ACT_CNF_NSAPI + 1,
           {{SPG_SM_ACT_CNF_ADDRESS, 6}, {SPG_SM_ACT_CNF_ADDRESS + 1, 1}, {SPG_SM_ACT_CNF_ADDRESS + 2, 0x21},
            {SPG_SM_ACT_CNF_ADDRESS + 3, 10}, {SPG_SM_ACT_CNF_ADDRESS + 6, 7}, {SPG_SM_ACT_CNF_NSAPI, nsapi}},
           &granted, SPG_SM_ACT_CNF_QOS);
}
void deact_cnf(u8 nsapi) { from_smr(CAPI_SM_PDP_DEACT_CNF, 4, {{0, nsapi}}); }

// The parameters of the messages a double received, in order.
std::vector<Bytes> params(t_ProcessName to, t_OperationType op) {
  std::vector<Bytes> out;
  for (const KitMessage& m : kit_Received(to, op)) out.emplace_back(m.bytes.begin() + kHeader, m.bytes.end());
  return out;
}
// The NSAPI of each CAPI_SM_PDP_ACT_REQ, and {NSAPI, select, cause} of each DEACT_REQ.
std::vector<u8> act_reqs() {
  std::vector<u8> out;
  for (const Bytes& p : params(kSmr, CAPI_SM_PDP_ACT_REQ)) out.push_back(p.at(SPG_SM_ACT_REQ_NSAPI));
  return out;
}
std::vector<Bytes> deact_reqs() {
  std::vector<Bytes> out;
  for (const Bytes& p : params(kSmr, CAPI_SM_PDP_DEACT_REQ)) out.push_back(Bytes(p.begin(), p.begin() + 3));
  return out;
}
std::vector<Bytes> activate_errs() {
  std::vector<Bytes> out;
  for (const Bytes& p : params(kDcm, APPI_GCALL_PDP_ACTIVATE_ERR)) out.push_back(Bytes(p.begin(), p.begin() + 2));
  return out;
}

const t_spg_Qos kAny = qos(0, 0, 0, 0, 0, 0);
const t_spg_Qos kGood = qos(1, 2, 3, 5, 2, 10);

// One context activated and confirmed with the profile asked; its NSAPI.
u8 connected(u8 instance = 0) {
  kit_ClearLog();
  activate(kGood, kAny, instance);
  const std::vector<u8> n = act_reqs();
  EXPECT_EQ(n.size(), 1u);
  if (n.empty()) return 0;
  act_cnf(n[0], kGood);
  EXPECT_EQ(params(kDcm, APPI_GCALL_PDP_ACTIVATE_CNF).size(), 1u);
  return n[0];
}

TEST(SpgProcess, ThreeContextsTakeTheLowestNsapisAndAFourthIsRefusedWhileNsapisAreFree) {
  start();
  const u8 a = connected(), b = connected(1), c = connected(2);
  EXPECT_EQ((std::vector<u8>{a, b, c}), (std::vector<u8>{5, 6, 7}));
  kit_ClearLog();
  activate(kGood, kAny);
  EXPECT_EQ(activate_errs(), (std::vector<Bytes>{{0x49, 26}}));
  EXPECT_TRUE(act_reqs().empty());
  // The second context goes: confirmed at once, the network asked, the NSAPI freed at its confirm.
  deactivate(6, 1);
  EXPECT_EQ(params(kDcm, APPI_GCALL_PDP_DEACTIVATE_CNF), (std::vector<Bytes>{{6, 0}}));
  EXPECT_EQ(deact_reqs(), (std::vector<Bytes>{{6, 0x49, 36}}));
  deact_cnf(6);
  EXPECT_EQ(state(), a_spg_Idle);
  EXPECT_EQ(connected(), 6) << "the lowest free NSAPI comes next";
  EXPECT_EQ(kit_Count(kEnv, MOBI_ENV_TRANSFER_START_REQ), 0u) << "no start while other contexts run";
}

TEST(SpgProcess, AnActivationRegistersTheNsapiAndAsksTheNetworkWithTheRequestsFields) {
  start();
  activate(kGood, kAny, 3);
  const auto reg = kit_Received(kSn, SN_REGISTER_REQ);
  ASSERT_EQ(reg.size(), 1u);
  // {upper-layer ack 0, RFC 1144 = header compression, V.42 bis = data compression, default 1,
  // the data user's process and instance}, then the NSAPI.
  EXPECT_EQ(Bytes(reg[0].bytes.begin() + kHeader, reg[0].bytes.begin() + kHeader + 7), (Bytes{0, 1, 0, 1, 60, 2, 5}));
  const auto req = params(kSmr, CAPI_SM_PDP_ACT_REQ);
  ASSERT_EQ(req.size(), 1u);
  ASSERT_EQ(req[0].size(), SPG_SM_ACT_REQ_SIZE);
  EXPECT_EQ(Bytes(req[0].begin(), req[0].begin() + 3), (Bytes{2, 1, 0x21})) << "no address: length 2, type";
  EXPECT_EQ(std::memcmp(req[0].data() + SPG_SM_ACT_REQ_QOS, &kGood, sizeof kGood), 0);
  EXPECT_EQ(Bytes(req[0].begin() + SPG_SM_ACT_REQ_APN, req[0].begin() + SPG_SM_ACT_REQ_APN + 10),
            (Bytes{9, 8, 'i', 'n', 't', 'e', 'r', 'n', 'e', 't'}));
  EXPECT_EQ(req[0][SPG_SM_ACT_REQ_NSAPI], 5);
  EXPECT_EQ(state(), a_spg_WaitPdPActivateReq);
  // The confirm reaches the asking instance with the address without its two type bytes.
  kit_ClearLog();
  act_cnf(5, kGood);
  const auto cnf = kit_Received(kDcm, APPI_GCALL_PDP_ACTIVATE_CNF);
  ASSERT_EQ(cnf.size(), 1u);
  EXPECT_EQ(cnf[0].to, t_ProcessIdentity(kDcm | 3 << 8));
  const auto* c = reinterpret_cast<const t_spg_PdpActivateCnf*>(cnf[0].bytes.data());
  EXPECT_EQ(c->s_PdpAddressInfo.v_Length, 4);
  EXPECT_EQ(Bytes(c->s_PdpAddressInfo.a_AddressInfo, c->s_PdpAddressInfo.a_AddressInfo + 4), (Bytes{10, 0, 0, 7}));
  EXPECT_EQ(c->v_Nsapi, 5);
  EXPECT_EQ(kit_Count(kEnv, MOBI_ENV_TRANSFER_START_REQ), 1u);
  EXPECT_EQ(state(), a_spg_Idle);
}

// The minimum's check, through the activation: a request below its own minimum is refused
// at once with (0x49, 37); an acceptable one goes to the network (which rejects it here).
TEST(SpgProcess, TheAskedProfileIsCheckedAgainstTheMinimum) {
  start();
  struct Case {
    const char* name;
    t_spg_Qos asked, minimum;
    bool accepted;
  };
  const Case cases[] = {
      {"no profile given", qos(0, 4, 5, 1, 3, 1), qos(1, 1, 1, 9, 1, 18), true},
      {"minimum not given", qos(1, 4, 5, 1, 3, 1), qos(1, 0, 0, 0, 0, 0), true},
      {"delay class above", qos(1, 3, 3, 5, 2, 10), qos(1, 2, 3, 5, 2, 10), false},
      {"reliability above", qos(1, 2, 4, 5, 2, 10), qos(1, 2, 3, 5, 2, 10), false},
      {"precedence above", qos(1, 2, 3, 5, 3, 10), qos(1, 2, 3, 5, 2, 10), false},
      {"peak below", qos(1, 2, 3, 4, 2, 10), qos(1, 2, 3, 5, 2, 10), false},
      {"mean best effort against a mean", qos(1, 2, 3, 5, 2, 31), qos(1, 2, 3, 5, 2, 10), false},
      {"mean below", qos(1, 2, 3, 5, 2, 9), qos(1, 2, 3, 5, 2, 10), false},
      {"a best-effort minimum takes any mean", qos(1, 2, 3, 5, 2, 1), qos(1, 2, 3, 5, 2, 31), true},
      {"traffic class above, release 99", qos(2, 0, 0, 0, 0, 0, 4), qos(2, 0, 0, 0, 0, 0, 3), false},
      {"traffic class above, release 98", qos(1, 0, 0, 0, 0, 0, 4), qos(1, 0, 0, 0, 0, 0, 3), true},
      {"everything equal", kGood, kGood, true},
  };
  for (const Case& c : cases) {
    kit_ClearLog();
    activate(c.asked, c.minimum);
    if (c.accepted) {
      ASSERT_EQ(act_reqs().size(), 1u) << c.name;
      from_smr(CAPI_SM_PDP_ACT_REJ, SPG_SM_ACT_REJ_NSAPI + 3,
               {{SPG_SM_ACT_REJ_NSAPI, act_reqs()[0]}, {SPG_SM_ACT_REJ_NSAPI + 1, 0x49}, {SPG_SM_ACT_REJ_NSAPI + 2, 31}});
      EXPECT_EQ(activate_errs(), (std::vector<Bytes>{{0x49, 31}})) << c.name;
    } else {
      EXPECT_TRUE(act_reqs().empty()) << c.name;
      EXPECT_EQ(activate_errs(), (std::vector<Bytes>{{0x49, 37}})) << c.name;
    }
    EXPECT_EQ(state(), a_spg_Idle) << c.name;
  }
  EXPECT_EQ(connected(), 5) << "every refusal freed its NSAPI";
}

TEST(SpgProcess, AGrantedProfileBelowTheMinimumIsDeactivatedAndRefused) {
  start();
  activate(kGood, kGood);
  act_cnf(5, qos(1, 3, 3, 5, 2, 10));
  EXPECT_EQ(deact_reqs(), (std::vector<Bytes>{{5, 0x49, 37}}));
  EXPECT_TRUE(params(kDcm, APPI_GCALL_PDP_ACTIVATE_CNF).empty());
  deact_cnf(5);
  EXPECT_EQ(activate_errs(), (std::vector<Bytes>{{0x49, 37}}));
  EXPECT_EQ(kit_Count(kEnv, MOBI_ENV_TRANSFER_START_REQ), 0u);
  EXPECT_EQ(state(), a_spg_Idle);
}

TEST(SpgProcess, ADeactivationDuringTheActivationAnswersAtOnceAndFollowsTheNetworksConfirm) {
  start();
  const u8 first = connected();
  kit_ClearLog();
  activate(kGood, kAny);
  deactivate(6);
  EXPECT_EQ(activate_errs(), (std::vector<Bytes>{{0x49, 38}}));
  EXPECT_EQ(params(kDcm, APPI_GCALL_PDP_DEACTIVATE_ERR), (std::vector<Bytes>{{36, 0x49}}));
  EXPECT_TRUE(deact_reqs().empty()) << "its request waits for the activation's end";
  // A second activation meanwhile is busy.
  activate(kGood, kAny);
  EXPECT_EQ(activate_errs().back(), (Bytes{0x49, 41}));
  act_cnf(6, kGood);
  EXPECT_TRUE(params(kDcm, APPI_GCALL_PDP_ACTIVATE_CNF).empty());
  EXPECT_EQ(deact_reqs(), (std::vector<Bytes>{{6, 0x49, 36}}));
  deact_cnf(6);
  EXPECT_EQ(state(), a_spg_Idle);
  EXPECT_EQ(kit_Count(kEnv, MOBI_ENV_TRANSFER_STOP_REQ), 0u) << "the first context still runs";
  // The first goes too: now the transfer stops.
  deactivate(first);
  deact_cnf(first);
  EXPECT_EQ(kit_Count(kEnv, MOBI_ENV_TRANSFER_STOP_REQ), 1u);
}

TEST(SpgProcess, NsapiZeroNamesTheRequestersContext) {
  start();
  connected(0);
  const u8 b = connected(4);
  kit_ClearLog();
  deactivate(0, 4);
  EXPECT_EQ(deact_reqs(), (std::vector<Bytes>{{b, 0x49, 36}}));
  deact_cnf(b);
  kit_ClearLog();
  deactivate(0, 5);
  EXPECT_EQ(params(kDcm, APPI_GCALL_PDP_DEACTIVATE_ERR).size(), 1u) << "no context of instance 5";
  EXPECT_TRUE(deact_reqs().empty());
}

TEST(SpgProcess, AReleaseWithTwoContextsGivesTwoIndicationsAndOneTransferStop) {
  start();
  connected(0);
  connected(1);
  kit_ClearLog();
  from_smr(CAPI_SM_REL_IND, 4, {{0, 0x49}, {1, 38}});
  const auto rel = kit_Received(kDcm, APPI_GCALL_PDP_RELEASE_IND);
  ASSERT_EQ(rel.size(), 2u);
  EXPECT_EQ(rel[0].to, t_ProcessIdentity(kDcm));
  EXPECT_EQ(rel[1].to, t_ProcessIdentity(kDcm | 1 << 8));
  EXPECT_EQ(Bytes(rel[0].bytes.begin() + kHeader, rel[0].bytes.begin() + kHeader + 2), (Bytes{38, 0x49}));
  EXPECT_EQ(kit_Count(kEnv, MOBI_ENV_TRANSFER_STOP_REQ), 1u);
  EXPECT_EQ(connected(), 5);
}

TEST(SpgProcess, TheNetworksDeactivationAndModificationReachTheManager) {
  start();
  const u8 n = connected();
  // Modification: accepted, then completed with the new profile.
  kit_ClearLog();
  const t_spg_Qos better = qos(1, 1, 3, 6, 2, 12);
  from_smr(CAPI_SM_PDP_MOD_IND, 48, {{SPG_SM_MOD_IND_NSAPI, n}}, &better, SPG_SM_MOD_IND_QOS);
  EXPECT_EQ(params(kSmr, CAPI_SM_PDP_MOD_RSP).size(), 1u);
  EXPECT_EQ(state(), a_spg_WaitPdPModification);
  from_smr(CAPI_SM_PDP_MOD_COMPLETE_IND, 4, {{0, n}});
  const auto mod = kit_Received(kDcm, APPI_GCALL_PDP_MODIFICATION_COMPLETE_IND);
  ASSERT_EQ(mod.size(), 1u);
  const auto* m = reinterpret_cast<const t_spg_PdpModificationCompleteInd*>(mod[0].bytes.data());
  EXPECT_EQ(std::memcmp(&m->s_Qos, &better, sizeof better), 0);
  EXPECT_EQ(m->v_Nsapi, n);
  // The network deactivates it: answered, completed with its cause, the transfer stops.
  kit_ClearLog();
  from_smr(CAPI_SM_PDP_DEACT_IND, 4, {{0, n}, {1, 0x49}, {2, 36}});
  EXPECT_EQ(params(kSmr, CAPI_SM_PDP_DEACT_RSP).size(), 1u);
  from_smr(CAPI_SM_PDP_DEACT_COMPLETE_IND, 4, {{0, n}});
  EXPECT_EQ(params(kDcm, APPI_GCALL_PDP_DEACTIVATE_COMPLETE_IND), (std::vector<Bytes>{{n, 36, 0x49, 0}}));
  EXPECT_EQ(kit_Count(kEnv, MOBI_ENV_TRANSFER_STOP_REQ), 1u);
  // A modification below the minimum ends in the context's deactivation with cause 37.
  const u8 k = connected();
  kit_ClearLog();
  activate(kGood, kGood);  // a context whose minimum is what it asked
  act_cnf(act_reqs().at(0), kGood);
  const u8 strict = params(kDcm, APPI_GCALL_PDP_ACTIVATE_CNF).at(0).at(offsetof(t_spg_PdpActivateCnf, v_Nsapi) - kHeader);
  kit_ClearLog();
  const t_spg_Qos worse = qos(1, 4, 3, 5, 2, 10);
  from_smr(CAPI_SM_PDP_MOD_IND, 48, {{SPG_SM_MOD_IND_NSAPI, strict}}, &worse, SPG_SM_MOD_IND_QOS);
  EXPECT_EQ(deact_reqs(), (std::vector<Bytes>{{strict, 0x49, 37}}));
  deact_cnf(strict);
  EXPECT_EQ(params(kDcm, APPI_GCALL_PDP_DEACTIVATE_COMPLETE_IND), (std::vector<Bytes>{{strict, 37, 0x49, 0}}));
  EXPECT_EQ(state(), a_spg_Idle);
  EXPECT_NE(k, strict);
}

TEST(SpgProcess, TheFixedDiallingCheckGatesTheActivation) {
  start();
  u8* fdn = hfd2_30ReadBlockNameInRamImage(0x0F66);
  ASSERT_NE(fdn, nullptr);
  fdn[0] = 1;
  // Refused by the list: the manager hears the check's own cause.
  g_kit_script = [](const t_MsgHeader* m) {
    if (m->v_OperationType != SPV_CHECK_RESTRICTION_REQ) return;
    const auto* r = reinterpret_cast<const t_upv_CheckRestrictionReq*>(m);
    EXPECT_EQ(r->v_RestrictionType, 0);
    EXPECT_EQ(r->v_RestrictionCmd, 2);
    EXPECT_STREQ(r->u_RestrictionData.s_CallRestriction.s_PhoneNumAndDtmf.a_PhoneNumAndDtmf, "*99#");
    kit_Post(ST_ACC, SPG_PROCESS, SPV_CHECK_RESTRICTION_ERR, sizeof(t_upv_CheckRestrictionErr), [](u8* e) {
      e[offsetof(t_upv_CheckRestrictionErr, v_CauseSelect)] = 0x10;
      e[offsetof(t_upv_CheckRestrictionErr, v_Cause)] = 0x55;
    });
  };
  activate(kGood, kAny);
  EXPECT_EQ(kit_Count(ST_ACC, SPV_CHECK_RESTRICTION_REQ), 1u);
  EXPECT_TRUE(act_reqs().empty());
  EXPECT_EQ(activate_errs(), (std::vector<Bytes>{{0x10, 0x55}}));
  EXPECT_EQ(state(), a_spg_Idle);
  // Allowed: the kept request goes to the network.
  kit_ClearLog();
  g_kit_script = [](const t_MsgHeader* m) {
    if (m->v_OperationType == SPV_CHECK_RESTRICTION_REQ) {
      kit_Post(ST_ACC, SPG_PROCESS, SPV_CHECK_RESTRICTION_CNF, sizeof(t_upv_CheckRestrictionCnf));
    }
  };
  activate(kGood, kAny);
  EXPECT_EQ(act_reqs(), (std::vector<u8>{5}));
  EXPECT_EQ(state(), a_spg_WaitPdPActivateReq);
  // Cancelled while the check runs: the answer then refuses with (0x49, 38).
  act_cnf(5, kGood);
  kit_ClearLog();
  g_kit_script = nullptr;
  activate(kGood, kAny);
  EXPECT_EQ(state(), a_spg_WaitPdPCheckRestriction);
  deactivate(6);
  kit_Send(ST_ACC, SPG_PROCESS, SPV_CHECK_RESTRICTION_CNF, sizeof(t_upv_CheckRestrictionCnf));
  kit_Run(20 * VTIME_NS_PER_MS);
  EXPECT_EQ(activate_errs(), (std::vector<Bytes>{{0x49, 38}}));
  EXPECT_EQ(params(kDcm, APPI_GCALL_PDP_DEACTIVATE_ERR).size(), 1u);
  EXPECT_TRUE(act_reqs().empty());
  EXPECT_EQ(state(), a_spg_Idle);
  fdn[0] = 0;  // the setting back to its default for the tests after this one in the process
}

TEST(SpgProcess, TheStartRequestIsAnsweredWithItsInitIdAndADisconnectIsAnswered) {
  start();
  kit_Send(ST_ACC, SPG_PROCESS, SPV_GCALL_START_INIT_PDP_REQ, 16, [](u8* m) {
    m[12] = 12;
    m[13] = 0xFF;
  });
  kit_Run(20 * VTIME_NS_PER_MS);
  const auto cnf = kit_Received(ST_ACC, SPV_ACC_START_INIT_CNF);
  ASSERT_EQ(cnf.size(), 1u);
  EXPECT_EQ(cnf[0].byte(12), 12);
  EXPECT_EQ(cnf[0].byte(13), 0xFF);
  kit_Send(ST_ACC, SPG_PROCESS, SPV_GCALL_DISCONNECT_IND, 16);
  kit_Run(20 * VTIME_NS_PER_MS);
  EXPECT_EQ(kit_Count(ST_ACC, SPV_GCALL_DISCONNECT_RSP), 1u);
  // Primitives for NSAPIs nobody holds are reported and change nothing; a short one too.
  from_smr(CAPI_SM_PDP_ACT_IND, SPG_SM_ACT_IND_NSAPI + 1, {{SPG_SM_ACT_IND_NSAPI, 9}});
  from_smr(CAPI_SM_PDP_DEACT_IND, 4, {{0, 9}});
  from_smr(CAPI_SM_PDP_ACT_IND, 4, {});
  EXPECT_EQ(state(), a_spg_Idle);
  EXPECT_EQ(kit_FatalCode(), 0u);
  EXPECT_EQ(connected(), 5);
}

}  // namespace
