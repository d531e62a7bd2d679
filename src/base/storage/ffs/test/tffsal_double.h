// A test double of the file-system adaptation layer (storage/tffsal.h) for unit tests
// that run without the kernel: host memory with a count of live blocks, counting
// semaphores that never block (a wait that would block is recorded and fails), a
// settable current task, and fatal reports recorded instead of stopping the machine.
//
// The real layer (tffsal.cpp, on the kernel) is tested on its own in tffsal_test.cpp.
#pragma once

#include <string>
#include <vector>

#include "base/types.h"

namespace tffsal_double {

void reset();                 // everything back to the state of a fresh process
void set_task(int task);      // the "current task" for errno and current directory
int live_blocks();            // mallocAL blocks not yet released
void fail_mallocs_after(int n);  // the (n+1)th mallocAL from now fails (-1: never)
int asserts();                // AssertError calls so far
int would_block();            // semPend(-1) calls that found the semaphore taken
int sem_value(int sem);       // current count of a created semaphore

}  // namespace tffsal_double
