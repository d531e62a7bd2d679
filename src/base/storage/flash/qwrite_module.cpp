// The queued writer's storage and its entry in the file layer's module list.
#include <cstdarg>

#include "qwrite_internal.h"
#include "storage/fsys.h"

t_qwrite_Queue s_qwrite_Queue;
u8 qwrite_needs_memory;
u64 a_qwrite_Area[QWRITE_AREA_BYTES / 8];
t_qwrite_Stats s_qwrite_Stats;

intptr_t QwriteDriverModule(int command, ...) {
  if (command == tffs::kInitMod) {
    s_qwrite_Queue = t_qwrite_Queue{};
    qwrite_needs_memory = 0;
    s_qwrite_Stats = t_qwrite_Stats{};
  }
  return 0;
}
