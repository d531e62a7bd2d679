// The sound serial interface (base 0x50307000, interrupt source 11): register face. The
// model is described in iis_model.cpp.
#pragma once

#include "base/types.h"

constexpr u32 IIS_MODEL_BASE = 0x50307000;
constexpr u32 IIS_MODEL_SOURCE = 11;
constexpr u32 IIS_MODEL_DMA_REQUEST = 8;  // the DMA unit's peripheral request line
constexpr u32 IIS_MODEL_FIFO = 8;         // samples

typedef void (*IisIrqFn)(u32 source, bool level);
typedef void (*IisDmaRequestFn)(u32 peripheral, bool level);
void iis_model_install();
void iis_model_connect(IisIrqFn irq, IisDmaRequestFn dma);
