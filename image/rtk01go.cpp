// The common task entry: every task that hosts processes (and, until its owner's entry is
// built, every own-entry task) starts here. It runs the initialisers of its processes in
// the order of the configuration's table, skipping those whose subsystem is not built,
// then runs the process loop over the task's constant descriptor for good.
#include "kernel/rtk.h"
#include "layer1/l1s.h"
#include "trace/trace.h"
#include "rtk_config_tables.h"

namespace {

constexpr u8 kFileTaskEntry = 1;  // kernel file number of the task entries in misuse reports

}  // namespace

void RtkTask1() { l1a0_2AsynchTask(); }

void Rtk01_TaskEntry() {
  const u8 n = RtkCurrentTask();
  const t_cfg_TaskRow& task = a_cfg_Tasks[n];
  u32 run = 0;
  u32 not_built = 0;
  for (u32 i = 0; i < v_cfg_NbInitialisers; ++i) {
    const t_cfg_Initialiser& init = a_cfg_Initialisers[i];
    if (init.task != n) continue;
    if (init.function == nullptr) {
      ++not_built;
      continue;
    }
    init.function();
    ++run;
  }
  if (task.kind == CFG_OWN_ENTRY) {
    tra1_3trace(TRA_INDEX_STARTUP, "task %u %s: entry not built, waits in an empty process loop", n, task.entry);
  } else {
    tra1_3trace(TRA_INDEX_STARTUP, "task %u %s: %u initialisers run, %u not built; process loop", n, task.entry, run, not_built);
  }
  const u32 why = Rtk05_1RunProcess(&a_TaskDesc[n]);
  tra1_3trace(TRA_INDEX_STARTUP, "task %u %s: process loop returned %u", n, task.entry, why);
  // Report file 1, function = the task, error 6, fatal.
  Rtk91_1IndirectExcptHandler((static_cast<u32>(kFileTaskEntry) << 17) | (static_cast<u32>(n) << 9) |
                              (static_cast<u32>(RTK_ERR_LOOP_RETURNED) << 1) | 1u);
}
