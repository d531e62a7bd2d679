// Dynamic memory flow control: the hysteresis of the flow state seen by the registered
// functions, limited access, and the misuse that is fatal.
#include <gtest/gtest.h>

#include <vector>

#include "klib/dmm.h"
#include "test/tra_testkit.h"

namespace {

std::vector<std::pair<char, u8>> g_calls;  // {function, state}
void flow_a(u8 state) { g_calls.push_back({'a', state}); }
void flow_b(u8 state) { g_calls.push_back({'b', state}); }

void in_image(std::function<void()> body) {
  ktk_Boot();
  g_calls.clear();
  ktk_InIrq(std::move(body));
  ASSERT_EQ(ktk_Run(VTIME_NS_PER_MS), MACHINE_STOP_TIME);
}

u32 percent_free(u8 pool) { return static_cast<u32>(100ull * Rtk50_13AvailableDynPoolSize(pool) / Rtk50_14InitialDynPoolSize(pool)); }

TEST(FlowControl, CallbacksShowTheHysteresisBetweenTheThresholds) {
  in_image([] {
    dmm0_0Init();
    dmm0_1AssociatePool(4, 55, 80);
    dmm0_3Register(4, flow_a);
    dmm0_3Register(4, flow_b);
    std::vector<void*> blocks;
    // Allocate until the free bytes fall to 55 %: the functions hear 1 once, newest first.
    while (g_calls.empty()) {
      blocks.push_back(dmm0_9GetMemory(4, 0, 4000));
      ASSERT_NE(blocks.back(), nullptr);
      if (g_calls.empty()) {
        ASSERT_GT(percent_free(4), 55u);
      }
    }
    EXPECT_LE(percent_free(4), 55u);
    EXPECT_EQ(g_calls, (std::vector<std::pair<char, u8>>{{'b', 1}, {'a', 1}}));
    blocks.push_back(dmm0_9GetMemory(4, 0, 4000));
    EXPECT_EQ(g_calls.size(), 2u) << "still short: no second call";
    // Release back to about 70 %: nothing.
    while (percent_free(4) < 70) {
      dmm0_5ReleaseMemory(blocks.back());
      blocks.pop_back();
    }
    EXPECT_EQ(g_calls.size(), 2u);
    // Up to 80 %: both hear 0.
    while (g_calls.size() == 2) {
      ASSERT_FALSE(blocks.empty());
      dmm0_5ReleaseMemory(blocks.back());
      blocks.pop_back();
    }
    EXPECT_GE(percent_free(4), 80u);
    EXPECT_EQ(g_calls[2], (std::pair<char, u8>{'b', 0}));
    EXPECT_EQ(g_calls[3], (std::pair<char, u8>{'a', 0}));
  });
}

TEST(FlowControl, LimitedPoolServesOnlyConfiguredUsers) {
  in_image([] {
    dmm0_0Init();
    dmm0_1AssociatePool(2, 15, 40);
    dmm0_7LimitAcces(2);
    const u32 users = (1u << 0) | (1u << 3);
    dmm0_2Configure(2, &users);
    u8 state = 0;
    dmm0_8GetAccesState(2, &state);
    EXPECT_EQ(state, 1);
    const u32 free_before = Rtk50_13AvailableDynPoolSize(2);
    EXPECT_EQ(dmm0_9GetMemory(2, 5, 100), nullptr);
    EXPECT_EQ(Rtk50_13AvailableDynPoolSize(2), free_before) << "nothing allocated";
    void* b3 = dmm0_9GetMemory(2, 3, 100);
    EXPECT_NE(b3, nullptr);
    EXPECT_NE(dmm0_9GetMemory(2, 40, 100), nullptr) << "user numbers above 31 count as allowed";
    dmm0_6UnlimitAcces(2);
    EXPECT_NE(dmm0_4GetMemoryNoTrap(2, 5, 100), nullptr);
  });
}

TEST(FlowControl, ReleaseOfAClusterOrAnUnassociatedPoolOnlyReleases) {
  in_image([] {
    dmm0_0Init();
    dmm0_1AssociatePool(4, 55, 80);
    dmm0_3Register(4, flow_a);
    void* cluster = RtkGetMemory(40);
    dmm0_5ReleaseMemory(cluster);
    void* other = dmm0_9GetMemory(3, 0, 1000);
    dmm0_5ReleaseMemory(other);
    EXPECT_TRUE(g_calls.empty());
  });
}

struct Misuse {
  const char* name;
  void (*act)();
  u32 code;
};
void PrintTo(const Misuse& c, std::ostream* os) { *os << c.name; }

class FlowControlMisuse : public ::testing::TestWithParam<Misuse> {};

TEST_P(FlowControlMisuse, IsAFatalReport) {
  ktk_Boot();
  ktk_InIrq([] {
    dmm0_0Init();
    GetParam().act();
  });
  ASSERT_EQ(ktk_Run(VTIME_NS_PER_MS), MACHINE_STOP_RESTART);
  EXPECT_EQ(machine_restart_cause(), GetParam().code) << std::hex << machine_restart_cause();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FlowControlMisuse,
    ::testing::Values(Misuse{"LowNotBelowHigh", [] { dmm0_1AssociatePool(4, 40, 15); }, 0xDA010106},
                      Misuse{"PercentAbove100", [] { dmm0_1AssociatePool(4, 50, 101); }, 0xDA010105},
                      Misuse{"AssociatedTwice",
                             [] {
                               dmm0_1AssociatePool(4, 55, 80);
                               dmm0_1AssociatePool(4, 55, 80);
                             },
                             0xDA010103},
                      Misuse{"PoolAboveTheLast", [] { dmm0_1AssociatePool(5, 15, 40); }, 0xDA010102},
                      Misuse{"ConfigureUnassociated",
                             [] {
                               const u32 m = 1;
                               dmm0_2Configure(3, &m);
                             },
                             0xDA010204},
                      Misuse{"GetFromPoolAboveTheLast", [] { dmm0_9GetMemory(7, 0, 10); }, 0xDA010902}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
