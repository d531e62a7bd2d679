// The media player applications' state queries (see apps_media/mp.h).
#include "apps_media/mp.h"

u8 mp_isCamcorderPlayer() { return 0; }
