// The flash-card interface (base 0x50407000, interrupt source 27): register face. The
// model is described in fci_model.cpp; the card side is the backend (chip/fci_backend.h).
#pragma once

#include "base/types.h"

constexpr u32 FCI_MODEL_BASE = 0x50407000;
constexpr u32 FCI_MODEL_SOURCE = 27;
constexpr u32 FCI_MODEL_DMA_REQUEST = 0;  // its request line to the DMA unit

// Status bits.
constexpr u32 FCI_ST_CMD_CRC_FAIL = 1u << 0;
constexpr u32 FCI_ST_DATA_CRC_FAIL = 1u << 1;
constexpr u32 FCI_ST_CMD_TIMEOUT = 1u << 2;
constexpr u32 FCI_ST_DATA_TIMEOUT = 1u << 3;
constexpr u32 FCI_ST_CMD_RESP_END = 1u << 6;
constexpr u32 FCI_ST_CMD_SENT = 1u << 7;
constexpr u32 FCI_ST_DATA_END = 1u << 8;
constexpr u32 FCI_ST_RX_ACTIVE = 1u << 13;

typedef void (*FciIrqFn)(u32 source, bool level);
typedef void (*FciDmaRequestFn)(u32 request, bool level);
void fci_model_install();
void fci_model_connect(FciIrqFn irq);
void fci_model_connect_dma(FciDmaRequestFn request);
