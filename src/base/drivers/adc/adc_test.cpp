// The ADC handler: conversions against the table adc/test/adc_table.py computes on its
// own, measurements through the companion device's converter, and refusals.
#include <gtest/gtest.h>

#include <cstring>

#include "adc/ha2d.h"
#include "devices/accessories.h"
#include "power_testkit.h"
#include "storage/param.h"

namespace {

// The calibration adc_table.py uses: {coefficient, offset} of the burst pair, the
// next-slot pair, the charge current and the accessory value.
constexpr s32 kCal[8] = {1200, 50000, 1190, -20000, -250, 3000, 2, 7};

void calibrate() {
  u8* section = hfd2_30ReadBlockNameInRamImage(HEE_BLOCK_NAME(18, 0));
  ASSERT_NE(section, nullptr);
  for (u32 i = 0; i < 8; ++i) {
    const u32 v = static_cast<u32>(kCal[i]);
    for (u32 b = 0; b < 4; ++b) section[HEE_ADC_PARAM_OFFSET + 4 * i + b] = static_cast<u8>(v >> (8 * b));
  }
}

void read_req(t_ha2dDevInst kind, u16 id, u8 mode, u8 timing) {
  kit_Send(36, HA2D_PROCESS, MOBI_HA2D_READ_REQ, sizeof(t_Ha2dReadRequest), [=](u8* m) {
    auto* r = reinterpret_cast<t_Ha2dReadRequest*>(m);
    r->v_RequestedAdc = kind;
    r->v_RequestId = id;
    r->v_RequesterId = 36;
    r->v_AdcMode = mode;
    r->v_MeasTime = timing;
  });
}

s32 value_of(const KitMessage& m) { return static_cast<s32>(m.word(offsetof(t_Ha2dReadConfirm, v_AdcValue))); }
u16 id_of(const KitMessage& m) { return static_cast<u16>(m.word(offsetof(t_Ha2dReadConfirm, v_RequestId))); }

}  // namespace

// Computed by adc_table.py.
TEST(Ha2d, ConversionsAgreeWithTheIndependentTable) {
  pk_Boot(PkOptions{false});
  struct Case {
    u16 raw;
    t_ha2dDevInst kind;
    u8 timing;
    s32 expected;
  };
  const Case cases[] = {
      {1182, HA2D_TEMPERATURE, 0, 0},              // exactly 0 C
      {1398, HA2D_TEMPERATURE, 0, -20000000},      // the first point
      {296, HA2D_TEMPERATURE, 0, 60000000},        // the last point
      {1000, HA2D_TEMPERATURE, 0, 11686000},       // between 10 and 15 C
      {771, HA2D_TEMPERATURE, 0, 25000000},
      {1400, HA2D_TEMPERATURE, 0, -20222000},      // above the first entry: below -20 C
      {200, HA2D_TEMPERATURE, 0, 69795000},        // below the last entry: above 60 C
      {0xF00, HA2D_TEMPERATURE, 0, 116326000},     // bit 11: negative raw
      {0x800, HA2D_TEMPERATURE, 0, 299183000},
      {1500, HA2D_BATTERY_VOLTAGE, HA2D_TIME_BURST, 1850000},
      {1500, HA2D_BATTERY_VOLTAGE, HA2D_TIME_NEXT_SLOT, 1765000},
      {0x900, HA2D_BATTERY_VOLTAGE, HA2D_TIME_BURST, -2100400},
      {0x900, HA2D_BATTERY_VOLTAGE, HA2D_TIME_NEXT_SLOT, -2152480},
      {1500, HA2D_BATTERY_ID, 0, -372000},
      {0x900, HA2D_BATTERY_ID, 0, 451000},
      {1500, HA2D_ACCESSORY, 0, 3007},
      {0x900, HA2D_ACCESSORY, 0, -3577},
  };
  kit_Call(9, [&] {
    calibrate();
    for (const Case& c : cases) {
      const s32 v = c.kind == HA2D_BATTERY_VOLTAGE ? ha2d1_101AdcBatVoltConvert(c.raw, c.timing)
                                                   : ha2d1_100AdcParamConvert(c.raw, c.kind);
      EXPECT_EQ(v, c.expected) << "raw " << c.raw << " kind " << c.kind;
    }
  });
}

TEST(Ha2d, TwoOutstandingRequestsAreAnsweredInTheOrderOfTheirCompletions) {
  pk_Boot(PkOptions{false});
  kit_Call(9, [] { calibrate(); });
  acc_model_set_adc(0, 1500);
  acc_model_set_adc(2, 1182);
  kit_ClearLog();
  read_req(HA2D_BATTERY_VOLTAGE, 1, 1, HA2D_TIME_NEXT_SLOT);  // at the next frame
  read_req(HA2D_TEMPERATURE, 2, 1, HA2D_TIME_AT_ONCE);        // at once
  kit_Run(50 * VTIME_NS_PER_MS);
  const auto cnf = kit_Received(36, MOBI_HA2D_READ_CNF);
  ASSERT_EQ(cnf.size(), 2u);
  // The temperature's conversion starts at once, the battery's at the next frame start; the
  // manager reads the results of both at the same frame end, channel 0 (the battery) first.
  EXPECT_EQ(id_of(cnf[0]), 1);
  EXPECT_EQ(value_of(cnf[0]), 1765000);
  EXPECT_EQ(id_of(cnf[1]), 2);
  EXPECT_EQ(value_of(cnf[1]), 0);
}

TEST(Ha2d, TimingTheChannelRefusesIsAnsweredWithAReadError) {
  pk_Boot(PkOptions{false});
  kit_ClearLog();
  read_req(HA2D_BATTERY_VOLTAGE, 7, 0, HA2D_TIME_AT_ONCE);  // channel 0 takes 5 and 6 only
  kit_Run(20 * VTIME_NS_PER_MS);
  const auto err = kit_Received(36, MOBI_HA2D_READ_ERR);
  ASSERT_EQ(err.size(), 1u);
  EXPECT_EQ(err[0].word(offsetof(t_Ha2dReadError, v_ErrorCode)), 3u);
  EXPECT_EQ(err[0].word(offsetof(t_Ha2dReadError, v_RequestId)) & 0xFFFF, 7u);
  EXPECT_TRUE(kit_Received(36, MOBI_HA2D_READ_CNF).empty());
}

TEST(Ha2d, SequenceCounterPassesFrom65535To0) {
  pk_Boot(PkOptions{false});
  v_ha2d_RequestIdCount = 65535;
  kit_ClearLog();
  read_req(HA2D_ACCESSORY, 3, 0, HA2D_TIME_AT_ONCE);
  kit_Run(20 * VTIME_NS_PER_MS);
  EXPECT_EQ(v_ha2d_RequestIdCount, 0u);
  EXPECT_EQ(kit_Received(36, MOBI_HA2D_READ_CNF).size(), 1u) << "the conversion numbered 0 is matched";
}

TEST(Ha2d, UnknownKindIsFatal) {
  pk_Boot(PkOptions{false});
  read_req(9, 1, 0, HA2D_TIME_AT_ONCE);
  kit_Run(20 * VTIME_NS_PER_MS);
  EXPECT_EQ(kit_FatalCode(), 0x4F010100u);
}
