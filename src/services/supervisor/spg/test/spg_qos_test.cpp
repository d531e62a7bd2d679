// Quality-of-service profiles converted between the releases' attribute sets, as tables.
#include <gtest/gtest.h>

#include <cstring>

#include "spg/spg_qos.h"

namespace {

struct R97Case {
  u8 delay, reliability, peak;
  u8 traffic, handling, sdu_ratio, ber, deliv_err, max_rate;
};

TEST(SpgQos, Release97ProfilesGiveTheirRelease99Attributes) {
  const R97Case cases[] = {
      {4, 3, 5, 4, 9, 4, 7, 3, 72},     // peak class 5 is 72 (128 kbit/s); priority as copied
      {1, 1, 1, 3, 1, 6, 7, 3, 8},
      {2, 2, 9, 3, 2, 6, 7, 3, 151},
      {3, 4, 8, 3, 3, 3, 7, 3, 135},
      {3, 5, 4, 3, 3, 3, 4, 2, 64},
      {0, 0, 0, 9, 9, 9, 9, 9, 9},      // nothing given: the targets stay as copied
  };
  for (const R97Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << int(c.delay) << "/" << int(c.reliability) << "/" << int(c.peak));
    t_spg_Qos in{};
    std::memset(&in, 9, sizeof in);
    in.v_DelayClass = c.delay;
    in.v_ReliabilityClass = c.reliability;
    in.v_PeakThroughput = c.peak;
    t_spg_Qos out{};
    spg1_209DetermineQosR99fromR9798(&in, &out);
    EXPECT_EQ(out.v_TrafficClass, c.traffic);
    EXPECT_EQ(out.v_TrafficHandling, c.handling);
    EXPECT_EQ(out.v_SduErrorRatio, c.sdu_ratio);
    EXPECT_EQ(out.v_ResidualBer, c.ber);
    EXPECT_EQ(out.v_DelivErrorSdu, c.deliv_err);
    EXPECT_EQ(out.v_MaxUpBitRate, c.max_rate);
    EXPECT_EQ(out.v_MaxDwBitRate, c.max_rate);
    EXPECT_EQ(out.v_DelivOrder, 0);
    EXPECT_EQ(out.v_MaxSduSize, 150);
    EXPECT_EQ(out.v_PrecedenceClass, 9);  // untouched
  }
}

struct R99Case {
  u8 traffic, handling, sdu_ratio, ber, up, down;
  u8 delay, reliability, peak;
};

TEST(SpgQos, Release99ProfilesGiveTheirRelease97Attributes) {
  const R99Case cases[] = {
      {4, 0, 4, 7, 72, 0, 4, 3, 5},     // 72 back to class 5
      {3, 0, 0, 0, 150, 10, 0, 9, 8},   // 150 is class 8; priority 0: no delay class
      {3, 1, 5, 0, 10, 151, 1, 2, 9},   // 151 is class 9
      {1, 0, 6, 0, 15, 15, 1, 2, 1},
      {2, 0, 3, 4, 16, 0, 1, 5, 2},
      {3, 2, 2, 7, 119, 0, 2, 4, 6},
      {3, 3, 3, 0, 120, 0, 3, 9, 7},    // a residual BER of 0 leaves the class
      {0, 0, 0, 0, 0, 0, 9, 9, 1},
  };
  for (const R99Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << int(c.traffic) << "/" << int(c.handling) << "/" << int(c.up));
    t_spg_Qos in{};
    std::memset(&in, 9, sizeof in);
    in.v_TrafficClass = c.traffic;
    in.v_TrafficHandling = c.handling;
    in.v_SduErrorRatio = c.sdu_ratio;
    in.v_ResidualBer = c.ber;
    in.v_MaxUpBitRate = c.up;
    in.v_MaxDwBitRate = c.down;
    t_spg_Qos out{};
    spg1_210DetermineQosR9798fromR99(&in, &out);
    EXPECT_EQ(out.v_DelayClass, c.delay);
    EXPECT_EQ(out.v_ReliabilityClass, c.reliability);
    EXPECT_EQ(out.v_PeakThroughput, c.peak);
    EXPECT_EQ(out.v_PrecedenceClass, 0);
    EXPECT_EQ(out.v_MeanThroughput, 31);
  }
}

// Class 5 and back, and every class through both conversions.
TEST(SpgQos, PeakClassesSurviveTheRoundTrip) {
  for (u8 peak = 1; peak <= 9; ++peak) {
    t_spg_Qos r97{};
    r97.v_DelayClass = 4;
    r97.v_PeakThroughput = peak;
    t_spg_Qos r99{};
    t_spg_Qos back{};
    spg1_209DetermineQosR99fromR9798(&r97, &r99);
    spg1_210DetermineQosR9798fromR99(&r99, &back);
    EXPECT_EQ(back.v_PeakThroughput, peak);
    EXPECT_EQ(back.v_DelayClass, 4);
  }
}

}  // namespace
