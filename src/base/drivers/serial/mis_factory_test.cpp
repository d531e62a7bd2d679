// MIS in a factory image (linked with the factory-access setting): a kernel message the
// factory test tool sends in a frame reaches its receiver as it was sent, and one that
// does not hold together is refused.
#include <gtest/gtest.h>

#include "mis_test_access.h"
#include "serial/mis.h"
#include "serial/sl3.h"
#include "serial_testkit.h"

namespace {

TEST(MisFactoryImage, ToolMessagesReachTheirReceiverWhenTheyHoldTogether) {
  stk_Boot();
  const std::vector<u8> message = {12, 0, 0x34, 0x12, MIS_TAT_PROCESS, 0, 0x00, 0x77, 1, 2, 3, 4};
  stk_HostSend(0, stk_Frame(SL3_FRAME_TAT, message));
  kit_Run();
  const auto got = kit_Received(MIS_TAT_PROCESS, 0x7700);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].bytes, message);
  EXPECT_EQ(got[0].from, 0x1234) << "sent on as it is, transmitter included";

  struct Case {
    const char* name;
    std::vector<u8> message;
  };
  const Case refused[] = {
      {"length field longer than the payload", {20, 0, 0, 0, MIS_TAT_PROCESS, 0, 0x00, 0x77, 1, 2, 3, 4}},
      {"receiver that is no process", {12, 0, 0, 0, 200, 0, 0x00, 0x77, 1, 2, 3, 4}},
  };
  for (const Case& c : refused) {
    kit_ClearLog();
    stk_HostSend(0, stk_Frame(SL3_FRAME_TAT, c.message));
    kit_Run();
    EXPECT_TRUE(g_kit_log.empty()) << c.name;
  }
  u32 refusals = 0;
  for (u32 code : kit_Defenses()) refusals += code == 0x48020404 ? 1 : 0;
  EXPECT_EQ(refusals, 2u);
  EXPECT_TRUE(g_kit_reports.empty());
}

}  // namespace
