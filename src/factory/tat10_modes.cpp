// Factory-test starting modes and the customer-mode background loop.
#include "factory/tat.h"

#include "drivers/scc.h"
#include "init/din_status.h"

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

void tat10_08BackGroundLoopInCustomerMode() { SCC_WaitForInterrupt(); }
