// Private access to the error handler for tests: its bookkeeping and the settings it reads
// from the parameter store.
#pragma once

#include "din3_internal.h"
#include "init/din_status.h"
#include "init/msg_history.h"
