// Accessory detection: debounced supplies, headsets recognised by their measurement, the
// jig, and reports of things that were not plugged.
#include <gtest/gtest.h>

#include "accessory/hacd.h"
#include "devices/accessories.h"
#include "power_testkit.h"

namespace {

void boot_and_init() {
  pk_Boot();
  kit_Send(9, HACD_PROCESS, MOBI_HACD_INIT_REQ, sizeof(t_MsgHeader));
  kit_Run(300 * VTIME_NS_PER_MS);
  kit_ClearLog();
  kit_ClearDefenses();
}

u32 accessory(const KitMessage& m) { return m.word(8); }

}  // namespace

TEST(Hacd, InitialisationConfirmsWithNothingPlugged) {
  pk_Boot();
  kit_Send(9, HACD_PROCESS, MOBI_HACD_INIT_REQ, sizeof(t_MsgHeader));
  kit_Run(300 * VTIME_NS_PER_MS);
  const auto cnf = kit_Received(9, HACD_INIT_CNF);
  ASSERT_EQ(cnf.size(), 1u);
  EXPECT_EQ(accessory(cnf[0]), 0u);
}

TEST(Hacd, ChargerPlugAndUnplugAreReported) {
  boot_and_init();
  acc_model_plug_supply(ACC_MAIN_INPUT);
  kit_Run(300 * VTIME_NS_PER_MS);
  acc_model_unplug_supply(ACC_MAIN_INPUT);
  kit_Run(300 * VTIME_NS_PER_MS);
  const auto in = kit_Received(9, HACD_PLUG_IN_IND);
  const auto out = kit_Received(9, HACD_PLUG_OUT_IND);
  ASSERT_EQ(in.size(), 1u);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(accessory(in[0]), 65537u);
  EXPECT_EQ(accessory(out[0]), 65537u);
}

TEST(Hacd, BouncingSupplyGivesNoIndicationAndOneReport) {
  boot_and_init();
  acc_model_plug_supply(ACC_MAIN_INPUT);
  kit_Run(40 * VTIME_NS_PER_MS);  // within the 11-tick debounce
  acc_model_unplug_supply(ACC_MAIN_INPUT);
  kit_Run(300 * VTIME_NS_PER_MS);
  EXPECT_TRUE(kit_Received(9, HACD_PLUG_IN_IND).empty());
  EXPECT_TRUE(kit_Received(9, HACD_PLUG_OUT_IND).empty());
  EXPECT_EQ(kit_DefenseCount(0x4B000705), 1u);
}

// A headset is one whose jack measures 11..1499.
TEST(Hacd, HeadsetIsRecognisedByItsMeasurement) {
  const struct {
    u16 raw;
    bool reported;
  } cases[] = {{1499, true}, {1500, false}, {11, true}, {10, false}};
  for (const auto& c : cases) {
    boot_and_init();
    acc_model_plug_headset(c.raw);
    kit_Run(300 * VTIME_NS_PER_MS);
    const auto in = kit_Received(9, HACD_PLUG_IN_IND);
    EXPECT_EQ(in.size(), c.reported ? 1u : 0u) << c.raw;
    if (c.reported && !in.empty()) {
      EXPECT_EQ(accessory(in[0]), 16u);
    }
    EXPECT_EQ(kit_DefenseCount(0x4B010F2B), c.reported ? 0u : 1u) << c.raw;
    acc_model_unplug_headset();
    kit_Run(300 * VTIME_NS_PER_MS);
    EXPECT_EQ(kit_Received(9, HACD_PLUG_OUT_IND).size(), c.reported ? 1u : 0u) << c.raw;
  }
}

TEST(Hacd, ChargerUnplugWithNoChargerRecordedSendsNothing) {
  boot_and_init();
  kit_Send(HACD_PROCESS, HACD_PROCESS, HARI_HACD_CHARGER_UNPLUG_IND, sizeof(t_hacd_ChargerMsg),
          [](u8* m) { reinterpret_cast<t_hacd_ChargerMsg*>(m)->v_eChargerType = NORMAL_POWER; });
  kit_Run(50 * VTIME_NS_PER_MS);
  EXPECT_TRUE(kit_Received(9, HACD_PLUG_OUT_IND).empty());
  EXPECT_EQ(kit_DefenseCount(0x4B010601), 1u);
}

TEST(Hacd, SecondJackInsertionWithoutRemovalIsReportedOnce) {
  boot_and_init();
  acc_model_plug_headset(800);
  kit_Run(300 * VTIME_NS_PER_MS);
  kit_Send(9, HACD_PROCESS, HACD_TEST_ACCESSORY_CON, sizeof(t_MsgHeader));
  kit_Run(300 * VTIME_NS_PER_MS);
  EXPECT_EQ(kit_Received(9, HACD_PLUG_IN_IND).size(), 1u);
}

TEST(Hacd, AudioAccessoryPlugWithoutAJackDetectionIsNotReported) {
  boot_and_init();
  kit_Send(9, HACD_PROCESS, HARI_HACD_AUDIO_ACCESSORY_PLUG_IND, sizeof(t_MsgHeader));
  kit_Run(50 * VTIME_NS_PER_MS);
  EXPECT_TRUE(kit_Received(9, HACD_PLUG_IN_IND).empty());
  EXPECT_EQ(kit_DefenseCount(0x4B012501), 1u);
}
