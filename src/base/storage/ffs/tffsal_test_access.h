// Private access for the adaptation layer's tests: the per-task records and the
// semaphore name table.
#pragma once

#include "storage/tffsal.h"

namespace tffs {

extern t_tffsal_taskenv tffsenv[TFFSAL_NUM_TASK_ENVS];
extern char sem[TFFSAL_NUM_SEMS][TFFSAL_SEM_NAME_LEN];

}  // namespace tffs
