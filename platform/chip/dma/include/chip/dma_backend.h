// DMA unit model: inspection and fault knobs for tests.
#pragma once

#include "base/types.h"

// The next link item the channel begins ends in a transfer error instead of moving data.
void dma_model_fail_next(u32 channel);
bool dma_model_channel_busy(u32 channel);
u64 dma_model_items_moved();     // source items moved since the last reset
u32 dma_model_link_items_done(); // link items completed since the last reset
