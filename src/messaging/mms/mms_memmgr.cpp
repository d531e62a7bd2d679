// The messaging engine's heap figures (see mms/mms_memmgr.h). No block is taken from the
// heap yet: nothing is in use and the peak stays 0.
#include "mms/mms_memmgr.h"

u32 MMS_MemMgr_BytesInBlocks() { return 0; }

void MMS_MemMgr_PeakMemoryUsed(u32* peak) {
  if (peak != nullptr) *peak = 0;
}
