// Shared between the files of the virtual processor; not a public interface.
#pragma once

#include "base/types.h"

extern u32 g_vtime_in_callback;  // > 0 while a hardware event runs

void vtime_reset(bool keep_clock);
void vtime_set_now(u64 now_ns);  // real-time mode: the wall clock moved the time on

// The core's side of machine control.
void cpu_reset_core(void (*reset_entry)());
[[noreturn]] void cpu_abandon_to_host();
void cpu_stop_to_host();
void cpu_run_from_host();
bool cpu_core_running();
const char* cpu_current_name();
