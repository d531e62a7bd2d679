// Private to the flash-driver adapters and the queued writer: one page request to FMM.
#pragma once

#include "storage/fmm.h"

// Sends FMM the request from `transmitter` and waits until FMM has completed it (semaphore
// 318 taken, the message sent from transmitter to FMM, 318 taken again, which blocks until
// FMM gives it back, and given back). Returns the result word FMM stored.
int flash_request(t_ProcessName transmitter, t_OperationType operation, u8* buffer,
                  const tffs::t_VolumeDefinition* volume, u32 address, u8 data);

// One byte straight from the memory-mapped flash (the caller holds 318 when it must).
u8 flash_read_byte(u32 address);
