// The messaging engine's memory manager: first slice, the heap figures that the
// supervisor trace prints. The engine's heap holds nothing until the engine joins.
#pragma once

#include "base/types.h"

// The bytes in use in the engine's heap.
u32 MMS_MemMgr_BytesInBlocks();
// Writes the peak use in bytes; a null pointer resets the peak.
void MMS_MemMgr_PeakMemoryUsed(u32* peak);
