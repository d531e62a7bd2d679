// The toolkit test state (see apps_settings/sat_test.h). The canned data of a test: step 0
// a DISPLAY TEXT, step 1 a SET UP MENU, then data that is no proactive command (the end
// of the session).
#include "apps_settings/sat_test.h"

#include <cstring>

u8 gv_SatTestModeStatus = 0;
u8 ga_SatTest_FileData[256];
u8 gv_testIdentifier = 0;

namespace {
constexpr u32 kFirstCode = 1685;
constexpr u8 kDisplayText[] = {0x13, 0xD0, 0x11, 0x81, 0x03, 0x01, 0x21, 0x80, 0x82, 0x02, 0x81,
                               0x02, 0x8D, 0x06, 0x04, 0x54, 0x65, 0x73, 0x74, 0x31};
constexpr u8 kSetUpMenu[] = {0x81, 0x14, 0xD0, 0x12, 0x81, 0x03, 0x01, 0x25, 0x00, 0x82, 0x02, 0x81,
                             0x82, 0x85, 0x04, 0x4D, 0x65, 0x6E, 0x75, 0x8F, 0x01, 0x01};
constexpr u8 kEnd[] = {0x02, 0x90, 0x00};
}  // namespace

void ed0_12MakeTestCode(u32 code) {
  std::memset(ga_SatTest_FileData, 0xFF, sizeof ga_SatTest_FileData);
  const u32 step = code >= kFirstCode ? code - kFirstCode : 0;
  const u8* src = step == 0 ? kDisplayText : step == 1 ? kSetUpMenu : kEnd;
  const u32 n = step == 0 ? sizeof kDisplayText : step == 1 ? sizeof kSetUpMenu : sizeof kEnd;
  std::memcpy(ga_SatTest_FileData, src, n);
  gv_testIdentifier = static_cast<u8>(step);
}

void sat_test_InitData() {
  gv_SatTestModeStatus = 0;
  gv_testIdentifier = 0;
  std::memset(ga_SatTest_FileData, 0xFF, sizeof ga_SatTest_FileData);
}
