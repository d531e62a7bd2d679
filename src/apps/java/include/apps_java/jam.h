// The Java application manager's calls that the Java runtime's services make.
#pragma once

#include "base/types.h"

// The DNS servers of the current Java network profile; negative when the profile names
// none (the servers are then left as they were).
s32 JavaProfileListCur_LoadDns(u32* primary, u32* secondary);
// Shows the packet-data icon (LCDUI_GprsIcon_Display(1, 1)).
void LCDUI_GprsIcon_Display(u8 show, u8 refresh);
