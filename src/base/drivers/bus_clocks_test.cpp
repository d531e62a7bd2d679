// The clock helpers of the shared driver module as tables: the flash-card clock, the SIM
// interface's prescaler.
#include <gtest/gtest.h>

#include "chip/fci_backend.h"
#include "drivers/fci.h"
#include "power_testkit.h"

TEST(BusClocks, FlashCardClock) {
  pk_Boot(PkOptions{false});
  const struct {
    u32 request;
    u32 result;
  } cases[] = {{45000000, 39000000}, {52000000, 52000000}, {400000, 400000}, {399999, 72},
               {0, 72},              {52000001, 72},       {39000000, 39000000}};
  for (const auto& c : cases) {
    u32 r = 0;
    u32 got = 0;
    kit_Call(9, [&] {
      FCI2_00Init(FCI, 0, nullptr);
      r = FCI1_01SetSpeed(c.request);
      got = FCI1_02GetSpeed();
    });
    EXPECT_EQ(r, c.result) << c.request;
    if (c.result != 72) {
      EXPECT_EQ(got, c.result) << c.request;
    }
  }
}

TEST(BusClocks, FlashCardTableDescendsFromTheHighestToTheLowestClock) {
  EXPECT_EQ(tFciFreq[0].ulFreq, 52000000u);
  u32 rows = 0;
  for (u32 i = 1; i < FCI_FREQ_ROWS && tFciFreq[i].ulFreq != 0xFFFFFFFF; ++i, ++rows) {
    EXPECT_LT(tFciFreq[i].ulFreq, tFciFreq[i - 1].ulFreq);
    const t_FciFreqRow& r = tFciFreq[i];
    EXPECT_EQ(r.ulFreq, (312000000u + (r.usSysDiv + 1u) * (2u * r.usFciDiv + 2u) / 2) /
                            ((r.usSysDiv + 1u) * (2u * r.usFciDiv + 2u)));
  }
  EXPECT_EQ(rows + 1, 115u);
}

TEST(BusClocks, SimPrescaler) {
  constexpr u32 kPclk = 10080000;  // divisible by every divider of the table
  const struct {
    u32 target;
    u8 code;
    u8 divider;
  } cases[] = {
      {kPclk / 7, 1, 7},     // divider 7: no code of its own
      {kPclk / 8, 3, 0},     // divider 8: code 3
      {kPclk / 2, 0, 0},     {kPclk / 4, 1, 0}, {kPclk / 12, 4, 0},
      {kPclk / 24, 6, 0},    {kPclk / 28, 6, 0}, {kPclk / 32, 7, 0},
      {kPclk / 40, 1, 40},   // beyond the table
      {kPclk / 9, 1, 9},
  };
  for (const auto& c : cases) {
    const t_USIMClockSetting s = USIM1_ClockSetting(kPclk, c.target);
    EXPECT_EQ(s.ucCode, c.code) << c.target;
    EXPECT_EQ(s.ucDivider, c.divider) << c.target;
  }
}

namespace {
FciCardAnswer card(void*, u32 index, u32 argument) { return FciCardAnswer{true, {index | (argument << 8), 2, 3, 4}}; }
}  // namespace

// The polled command: an answer is copied; a command that never ends leaves bit 0x4000 in
// the caller's status after the 499 reads.
TEST(FlashCard, PolledCommand) {
  pk_Boot(PkOptions{false});
  fci_model_set_card(card, nullptr);
  u32 response[4] = {};
  u32 status = 0;
  t_FCICommand cmd{0x12, 8, 0, response, &status};
  kit_Call(9, [&] {
    FCI2_00Init(FCI, 0, nullptr);  // the card handler registers the interface's row
    FCI2_04Ioctl(FCI, 0, 35, reinterpret_cast<t_kidArg>(&cmd));
  });
  EXPECT_EQ(response[0], 8u | (0x12u << 8));
  EXPECT_EQ(status & 0x4000, 0u);
  fci_model_hang_commands(true);
  status = 0;
  kit_Call(9, [&] { FCI2_04Ioctl(FCI, 0, 35, reinterpret_cast<t_kidArg>(&cmd)); });
  EXPECT_EQ(status & 0x4000, 0x4000u);
  fci_model_set_card(nullptr, nullptr);
}
