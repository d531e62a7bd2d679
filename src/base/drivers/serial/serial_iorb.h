// Request blocks of the serial line handlers (SL3 and DSL): taking a zeroed block from the
// kernel's pools and laying one out for a transfer.
#pragma once

#include <cstring>

#include "drivers/kid.h"
#include "kernel/rtk.h"

// A zeroed request block from the pools, or null when they are exhausted.
inline t_kidIORB* serial_NewIorb() {
  auto* b = static_cast<t_kidIORB*>(RtkGetMemory(sizeof(t_kidIORB)));
  if (b != nullptr) std::memset(b, 0, sizeof *b);
  return b;
}

// Lays a block out for one transfer of `length` bytes at `buffer`; the DMA configuration
// and channel are left for the driver to choose.
inline void serial_ResetIorb(t_kidIORB* b, u8* buffer, s32 length, u8 mode, u8 direction, t_KID2WDPROC done,
                             u32 user) {
  std::memset(b, 0, sizeof *b);
  b->pucDataStart = buffer;
  b->slLen = length;
  b->ucMode = mode;
  b->ucDirection = direction;
  b->pfnWhenDone = done;
  b->ulUsrPrivate = user;
  b->ucDmaCfgIdx = KID_NONE;
  b->ucDmaChannelID = KID_NONE;
}
