// The message player's state queries (see mms/mms_media.h).
#include "mms/mms_media.h"

bool mmsmedia3_30ControlMultiMediaPlayStatus() { return false; }
bool mmsmedia3_70CheckMelodyPlaying() { return false; }
bool mmsmedia3_67CheckVideoPlaying() { return false; }
