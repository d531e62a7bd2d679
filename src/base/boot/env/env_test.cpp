// ENV's operational states on the kernel, beside doubles of the accessory handler (10), RR
// (3), the supervisor 45, the battery handler (65), the USB process (99), the flash manager
// (38), the parameter manager (113) and the volume manager (107), which log what ENV tells them: chargers plugged and
// removed, a charger indication that does not fit what is plugged.
#include <gtest/gtest.h>

#include "accessory/hacd.h"
#include "battery/hbat.h"
#include "env/env.h"
#include "process_kit.h"

namespace {

t_FsmCtx s_Env;

void boot(const t_OperationDescriptor* state, u8 mobile_state) {
  KitOptions kit;
  kit.tasks = {
      {16, 190, nullptr, {{{.p_FsmPointer = &s_Env}, state, RTK_PROCESS_FSM, ENV_PROCESS, &s_NAMES_ENV}}, {}},
      {15, 100, nullptr, {}, {HACD_PROCESS, ENV_RR_PROCESS, ENV_SPP_PROCESS, HBAT_PROCESS, USB_PROCESS_FOR_ENV, 38, 113, 107}},
  };
  kit.initial_instances = {ENV_PROCESS};
  s_Env = t_FsmCtx{};
  kit_Boot(kit);
  s_env_MobileState = mobile_state;
  kit_Run(5 * VTIME_NS_PER_MS);
}

// The accessory handler's indication of a charger: kind 1, sub-kind 1 travel, 2 USB.
void charger(t_OperationType op, u32 sub_kind) {
  kit_Send(HACD_PROCESS, ENV_PROCESS, op, sizeof(t_hacd_AccessoryMsg),
           [sub_kind](u8* m) { reinterpret_cast<t_hacd_AccessoryMsg*>(m)->v_Accessory = 1 + (sub_kind << 16); });
  kit_Run(5 * VTIME_NS_PER_MS);
}

const t_OperationDescriptor* env_state() {
  const t_OperationDescriptor* s = nullptr;
  Rtk05_9GetActiveProcessState(ENV_PROCESS, &s);
  return s;
}

u32 announced(t_ProcessName to, t_OperationType op) {
  u32 bits = 0;
  for (const KitMessage& m : kit_Received(to, op)) bits |= m.word(sizeof(t_MsgHeader));
  return bits;
}

// The chargers' bits in the battery handler's last 0x4108.
u8 chargers_told() {
  const auto r = kit_Received(HBAT_PROCESS, MOBI_HBAT_START_CHARGE_REQ);
  return r.empty() ? 0 : r.back().byte(sizeof(t_MsgHeader) + 1);
}

TEST(EnvAccessories, ChargersMoveBetweenOnUnpluggedAndOnPlugged) {
  boot(s_env_OnUnplugged, ENV_MOBILE_ON);
  charger(HACD_PLUG_IN_IND, 1);
  EXPECT_EQ(env_state(), s_env_OnPlugged);
  EXPECT_EQ(announced(ENV_RR_PROCESS, MOBI_ENV_PLUG_IN_IND), ENV_ACC_TRAVEL_CHARGER);
  EXPECT_EQ(announced(ENV_SPP_PROCESS, MOBI_ENV_PLUG_IN_IND), ENV_ACC_TRAVEL_CHARGER);
  EXPECT_EQ(chargers_told(), 0x01);
  charger(HACD_PLUG_IN_IND, 2);
  EXPECT_EQ(env_state(), s_env_OnPlugged) << "a second charger keeps it there";
  EXPECT_EQ(chargers_told(), 0x03);
  EXPECT_EQ(kit_Count(USB_PROCESS_FOR_ENV, ENV_USB_CHARGING_IND), 1u) << "USB is told charging is allowed";
  charger(HACD_PLUG_OUT_IND, 1);
  EXPECT_EQ(env_state(), s_env_OnPlugged) << "one charger remains";
  EXPECT_EQ(chargers_told(), 0x02) << "the battery handler is told which";
  charger(HACD_PLUG_OUT_IND, 2);
  EXPECT_EQ(env_state(), s_env_OnUnplugged);
  EXPECT_EQ(kit_Count(HBAT_PROCESS, MOBI_HBAT_START_DISCHARGE_REQ), 1u);
  EXPECT_EQ(s_env_MobileState & ENV_MOBILE_PLUGGED, 0);
  EXPECT_EQ(kit_Defenses().size(), 0u);
}

TEST(EnvAccessories, ASecondPlugInOfTheSameKindGivesTwoReportsAndNoAnnouncement) {
  boot(s_env_OnUnplugged, ENV_MOBILE_ON);
  charger(HACD_PLUG_IN_IND, 1);
  kit_ClearLog();
  kit_ClearDefenses();
  charger(HACD_PLUG_IN_IND, 1);
  EXPECT_EQ(kit_Count(ENV_SPP_PROCESS, MOBI_ENV_PLUG_IN_IND), 0u);
  EXPECT_EQ(kit_Count(ENV_RR_PROCESS, MOBI_ENV_PLUG_IN_IND), 0u);
  EXPECT_EQ(kit_Count(HBAT_PROCESS, MOBI_HBAT_START_CHARGE_REQ), 0u);
  const std::vector<u32> reports = kit_Defenses();
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[0], 0x3CA10001u) << "plug-in of kind 1";
  EXPECT_EQ(reports[1], 0x3C050001u) << "in s_env_OnPlugged, with the travel charger plugged";
  EXPECT_EQ(env_state(), s_env_OnPlugged);
}

TEST(EnvAccessories, RemovingTheOnlyChargerWhileChargingSwitchedOffSwitchesOff) {
  boot(s_env_OffPlugged, ENV_MOBILE_PLUGGED);
  charger(HACD_PLUG_IN_IND, 1);
  ASSERT_EQ(env_state(), s_env_OffPlugged);
  charger(HACD_PLUG_OUT_IND, 1);
  EXPECT_EQ(env_state(), s_env_Switch_Off);
  EXPECT_EQ(v_PowerOffCause, ENV_CAUSE_SWITCH_OFF_DONE) << "21 recorded, then the completion's 31";
  EXPECT_TRUE(kit_Reported(0x3C020700u));
  EXPECT_EQ(kit_Count(38, 0x2680), 1u) << "the flash manager's final writes";
}

void switch_off_answer(u8 info) {
  kit_Send(ENV_SPP_PROCESS, ENV_PROCESS, MOBI_ENV_SWITCHOFF_REQ, sizeof(t_env_SwitchOffReq),
           [info](u8* m) { reinterpret_cast<t_env_SwitchOffReq*>(m)->v_SwitchOffInfo = info; });
  kit_Run(5 * VTIME_NS_PER_MS);
}

TEST(EnvSwitchOffGuard, AVolumeManagerThatNeverConfirmsTheUnmountIsEndedAfter15Seconds) {
  boot(s_env_OnUnplugged, ENV_MOBILE_ON);
  switch_off_answer(1);
  EXPECT_EQ(env_state(), s_env_Switch_Off);
  EXPECT_EQ(kit_Count(107, 0x6B18), 1u) << "every volume asked to unmount";
  kit_Run(14 * VTIME_NS_PER_S);
  EXPECT_EQ(kit_Count(38, 0x2680), 0u) << "still waiting for the volume manager";
  kit_Run(2 * VTIME_NS_PER_S);
  EXPECT_EQ(kit_Count(38, 0x2680), 1u) << "the 15-second guard goes on with the flash manager";
  EXPECT_EQ(v_PowerOffCause, ENV_CAUSE_SWITCH_OFF_DONE);
}

TEST(EnvSwitchOffGuard, AnyOtherAnswerCancelsTheSwitchOff) {
  boot(s_env_OnUnplugged, ENV_MOBILE_ON);
  v_env_PhaseSwitchoff = 1;
  v_env_OnkeyInhibition = 1;
  switch_off_answer(0);
  EXPECT_EQ(env_state(), s_env_OnUnplugged);
  EXPECT_EQ(v_env_PhaseSwitchoff, 0);
  EXPECT_EQ(v_env_OnkeyInhibition, 0) << "the on-key works again at once";
  EXPECT_EQ(kit_Count(107, 0x6B18), 0u);
}

}  // namespace
