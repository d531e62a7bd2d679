// DMA unit model: bus face.
#pragma once

#include "base/types.h"

constexpr u32 DMA_MODEL_BASE = 0x50100000;
constexpr u32 DMA_MODEL_CHANNELS = 8;
// Each item (one source-width read and the matching writes) takes this long.
constexpr u64 DMA_MODEL_NS_PER_ITEM = 25;

void dma_model_init();

// The request inputs of the peripherals (numbers 0..31 of the configuration word's source
// and destination fields). A channel whose flow-control field says memory to peripheral (1)
// or peripheral to memory (2) moves an item only while the request of that peripheral is
// asserted; other channels, and peripherals that never drive their line, run at the fixed
// item rate.
void dma_model_peripheral_request(u32 peripheral, bool level);
