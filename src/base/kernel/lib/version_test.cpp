// Build identification and the configuration's stubs.
#include <gtest/gtest.h>

#include <cstring>

#include "init/msg_history.h"
#include "klib/assert.h"
#include "klib/version.h"
#include "test/tra_testkit.h"

namespace {

TEST(BuildIdentification, GettersReturnTheBuildValues) {
  EXPECT_EQ(GetHighSoftwareVersion(), 0x34000200u);
  EXPECT_EQ(GetLowSoftwareVersion(), 0x38000207u);
  EXPECT_EQ(GetFtaSoftwareVersion(), 1u);
  const std::pair<const char* (*)(), const char*> strings[] = {
      {GetManufacturerId, "TARVIK"},
      {GetModelId, "TARVIK V71E"},
      {GetATModelID, "V71E"},
      {GetFTAApprovalSWVername, "V71E.01"},
      {GetFTAApprovalHWVername, "Rev0.3"},
      {GetRevisionId, "31/03/06"},
      {GetBtQualificationHWVersion, "V44_BTHW_V1.0"},
      {GetBtQualificationSWVersion, "V44_BTSW_V1.0"},
      {GetJAVACldcVersionID, "Configuration/CLDC-1.1"},
      {GetJAVAMidpVersionID, "Profile/MIDP-2.0"},
  };
  for (const auto& [get, want] : strings) EXPECT_STREQ(get(), want);
  EXPECT_EQ(std::strlen(GetBuildSoftwareLabel()), 10u);
  EXPECT_STREQ(GetBuildSoftwareVersion(), GetBuildSoftwareLabel());
}

// A failed assertion reaches the error report with the low byte of the address it failed
// at, and the code after it runs.
TEST(BuildIdentification, FailedAssertionLeavesOneNonFatalEntryAndGoesOn) {
  ktk_Boot();
  static bool went_on = false;
  static int checked = 0;
  ktk_InIrq([] {
    CLIB_ASSERT(checked == 0);  // holds: nothing recorded
    ++checked;
    CLIB_ASSERT(checked == 0);  // fails
    went_on = true;
  });
  ASSERT_EQ(ktk_Run(VTIME_NS_PER_MS), MACHINE_STOP_TIME);
  EXPECT_TRUE(went_on);
  ASSERT_EQ(v_dbg_MsgHistoryIdx, 1u);
  EXPECT_EQ(v_dbg_MsgHistoryTypeLen[0] & 0xFFFFFF00u, 0x9B000100u) << std::hex << v_dbg_MsgHistoryTypeLen[0];
  EXPECT_EQ(hen_00ClearFrameInterruptRequest(77), 77u);
}

}  // namespace
