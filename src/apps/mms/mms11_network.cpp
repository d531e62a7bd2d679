// The MMS application's network state (see apps_mms/mms_net.h): its first slice, which
// starts no network.
#include "apps_mms/mms_net.h"

u8 mms11_71CheckNetworkActivating() { return 0; }
