// Private access to SL3 for its tests: queues, transmitter state and sleep-veto bits. Test
// builds only.
#pragma once

#include "sl3_internal.h"
