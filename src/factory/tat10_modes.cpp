// Factory-test starting modes, the factory test mode and the customer-mode background loop.
#include "factory/tat.h"

#include "drivers/scc.h"
#include "factory/imdsp.h"
#include "init/din_status.h"
#include "trace/trace.h"

u8 v_tat_TestMode = 0;

namespace {

constexpr u32 kFlag24 = 1u << 24;
constexpr u32 kFlag30 = 1u << 30;

struct t_tat_ModeRow {
  u8 byte;
  u32 flags;  // factory-test flags of the start-up status word
};
constexpr t_tat_ModeRow kTatModes[] = {
    {'O', 0},
    {'_', kFlag30},
    {0xCB, kFlag24},
    {0xDB, kFlag24 | kFlag30},
};

}  // namespace

u8 tat10_14IsTATModes(u8 byte) {
  for (const t_tat_ModeRow& row : kTatModes) {
    if (row.byte == byte) {
      s_din_InitStatus |= row.flags;
      return 1;
    }
  }
  return 0;
}

void tat10_10TatConfiguration() {
  if (v_din_FactoryAccessBuild == 0) {
    tra1_3trace(TAT_PROCESS, "factory test mode refused: not a factory image");
    return;
  }
  if (v_tat_TestMode != 0) return;
  imdsp50_14InitModuleDSP();
  v_tat_TestMode = 1;
  tra1_3trace(TAT_PROCESS, "factory test mode on");
}

void tat10_08BackGroundLoopInCustomerMode() { SCC_WaitForInterrupt(); }
