// What other subsystems ask of the MMS application about the network.
#pragma once

#include "base/types.h"

// Non-zero while the MMS application is activating a network (none until its network
// side is built).
u8 mms11_71CheckNetworkActivating();
