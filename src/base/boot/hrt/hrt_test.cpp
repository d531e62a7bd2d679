// The relay process HRT on the kernel, beside doubles of MIS and of the senders.
#include <gtest/gtest.h>

#include "hrt/hrt.h"
#include "process_kit.h"

namespace {

t_FsmCtx s_PROCESS_HRT_UNDER_TEST;
constexpr t_ProcessName kSender = 2;

// HRT in task 8 (instance 0 created with the configuration), MIS and a sender as doubles.
void boot() {
  KitOptions kit;
  kit.frames = false;
  kit.tasks = {
      {8, 170, nullptr,
       {{{.p_FsmPointer = &s_PROCESS_HRT_UNDER_TEST}, s_hrt_INIT, RTK_PROCESS_FSM, HRT_PROCESS, &s_NAMES_HRT}},
       {HRT_MIS_PROCESS}},
      {15, 100, nullptr, {}, {kSender}},
  };
  kit.initial_instances = {HRT_PROCESS};
  kit_Boot(kit);
  ASSERT_EQ(kit_Run(VTIME_NS_PER_MS), MACHINE_STOP_TIME);
}

void activate_all() {
  ASSERT_TRUE(kit_Call(kSender, [] {
    hrt1_03InstanceHrt();
    p_tatmain_hrt_init_req();
  }));
  ASSERT_EQ(kit_Run(10 * VTIME_NS_PER_MS), MACHINE_STOP_TIME);
}

TEST(Hrt, EachOfTheSevenInstancesRelaysToMisWithItsNumberInTheTransmitter) {
  boot();
  activate_all();
  for (t_ProcessInstance instance = 0; instance < HRT_INSTANCES; ++instance) {
    kit_ClearLog();
    const t_OperationType op = static_cast<t_OperationType>(0x0A05 + instance);
    kit_Send(kSender, static_cast<t_ProcessIdentity>((instance << 8) | HRT_PROCESS), op, 20, [instance](u8* m) {
      for (u32 i = sizeof(t_MsgHeader); i < 20; ++i) m[i] = static_cast<u8>(i * 3 + instance);
    });
    ASSERT_EQ(kit_Run(10 * VTIME_NS_PER_MS), MACHINE_STOP_TIME);
    const std::vector<KitMessage> got = kit_Received(HRT_MIS_PROCESS, op);
    ASSERT_EQ(got.size(), 1u) << "instance " << int(instance);
    EXPECT_EQ(got[0].from, static_cast<t_ProcessIdentity>((instance << 8) | kSender)) << "instance " << int(instance);
    ASSERT_EQ(got[0].bytes.size(), 20u);
    for (u32 i = sizeof(t_MsgHeader); i < 20; ++i) {
      EXPECT_EQ(got[0].bytes[i], static_cast<u8>(i * 3 + instance)) << "byte " << i;
    }
  }
  EXPECT_TRUE(kit_Defenses().empty());
}

TEST(Hrt, AMessageBeforeTheActivationIsFatal) {
  boot();
  kit_Send(kSender, HRT_PROCESS, 0x0A05, 12);
  kit_Run(10 * VTIME_NS_PER_MS);
  EXPECT_EQ(kit_FatalCode(), HRT_ERR_UNKNOWN_EVENT);
}

}  // namespace
