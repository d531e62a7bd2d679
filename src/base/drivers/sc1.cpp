// Critical sections of the drivers: IRQ and FIQ masked together, the previous state
// restored (not forced on), so sections nest.
#include "drivers/kid.h"
#include "platform/cpu.h"

namespace {
constexpr u32 kBoth = CPU_SR_IRQ_MASK | CPU_SR_FIQ_MASK;
}

u32 SC1_11SuspendInterrupts() {
  const u32 sr = cpu_get_status();
  cpu_set_status(sr | kBoth);
  return sr & kBoth;
}

void SC1_12ResumeInterrupts(u32 saved) {
  const u32 sr = cpu_get_status();
  cpu_set_status((sr & ~kBoth) | (saved & kBoth));
}

u32 SC1_17SuspendEnableInterrupts() {
  const u32 sr = cpu_get_status();
  cpu_set_status(sr & ~kBoth);
  return sr & kBoth;
}

t_kidArg SC1_30Int2ErrProc(t_kidArg word) { return word; }
