// The data connection manager's report of the packet network (see at/dcm.h).
#include "at/dcm.h"
#include "dcm_internal.h"

t_dcm_Globals s_dcm_Globals;

u8 dcm2_5GetGprsNetworkAvailability() { return s_dcm_Globals.v_GprsNetworkRegistrationState; }
