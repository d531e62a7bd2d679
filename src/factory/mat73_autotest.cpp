// The factory test service's SIM-card decision and the engineering loop-back flag.
//
// A card whose administrative data begin with one of the four test-card identities of
// parameter block 0x0702 (four 3-byte identities) is a test card. Only a factory image
// (the start-up built with factory access) starts the factory's auto-test for it; a shipped
// image starts nothing and treats every card as an ordinary one.
#include <cstring>

#include "factory/tat.h"
#include "init/din_status.h"
#include "storage/param.h"
#include "trace/trace.h"

u8 gv_ed_Loopback_Test_Ready;
u8 v_mat_AutotestStarted;

namespace {
constexpr t_hee_BlockNameId kTestCardBlock = 0x0702;
constexpr u8 kCardDecision = 68;
constexpr u8 kSimOut = 252;
constexpr u8 kNoTestCard = 51;
constexpr u8 kFourthPattern = 34;
constexpr u8 kPatternResults[3] = {249, 251, 253};

void start_autotest(u8 reason) {
  v_mat_AutotestStarted = reason;
  tra1_3trace(TAT_PROCESS, "factory auto-test started (%u)", unsigned(reason));
}
}  // namespace

u8 mat73_05StartAutotestMode(u8 value, const u8* data) {
  if (value == kSimOut) {
    if (v_din_FactoryAccessBuild != 0) start_autotest(kSimOut);
    return kSimOut;
  }
  if (value != kCardDecision || data == nullptr || v_din_FactoryAccessBuild == 0) return kNoTestCard;
  const u8* patterns = hfd2_30ReadBlockNameInRamImage(kTestCardBlock);
  if (patterns == nullptr) return kNoTestCard;
  for (u8 n = 0; n < 4; ++n) {
    if (std::memcmp(patterns + 3 * n, data, 3) != 0) continue;
    if (n == 3) return kFourthPattern;
    start_autotest(kPatternResults[n]);
    return kPatternResults[n];
  }
  return kNoTestCard;
}

void mat73_InitData() {
  gv_ed_Loopback_Test_Ready = 0;
  v_mat_AutotestStarted = 0;
}
