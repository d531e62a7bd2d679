// The data connection manager's report of the packet network (see at/dcm.h).
#include "at/dcm.h"

u8 dcm2_5GetGprsNetworkAvailability() { return 0; }
