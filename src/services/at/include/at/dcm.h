// The data connection manager's calls that other subsystems make (DCM, process 52).
#pragma once

#include "base/types.h"

constexpr u8 DCM_GPRS_NETWORK_AVAILABLE = 2;
// The packet network's availability: DCM_GPRS_NETWORK_AVAILABLE when a packet bearer may
// be used. Until the manager follows the packet network it reports none (0).
u8 dcm2_5GetGprsNetworkAvailability();
