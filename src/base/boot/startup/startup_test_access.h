// Private access to the start-up code for tests: the background loop's pass (to make the
// background task hang, restart or fault at a chosen moment) and the start-up's own
// records.
#pragma once

#include "startup_internal.h"
