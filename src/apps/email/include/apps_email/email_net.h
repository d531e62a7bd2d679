// What other subsystems ask of the e-mail application about its activity.
#pragma once

#include "base/types.h"

// Non-zero while the e-mail application works on the network (never until its engine
// sessions are built).
u8 email4_2EmailModeActive();
