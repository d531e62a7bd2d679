// The EMS melody stop, as the user interface asks it of the melody process.
#include "hwlayer/mel.h"

void hmel4_StopEmsMelody() { hmel1_21SendStopMessage(0, 3, "hmel6_vib", __LINE__); }
