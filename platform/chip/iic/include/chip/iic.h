// The chip's two I2C master controllers: register face.
//
// Controller 0 at 0x50405000 (interrupt source 28), controller 1 at 0x5040F000 (source 6).
// Each drives a bus of its own; the devices on a bus are attached through the backend
// (chip/iic_backend.h). The model is described in iic_model.cpp.
#pragma once

#include "base/types.h"

constexpr u32 IIC_MODEL_COUNT = 2;
constexpr u32 IIC_MODEL_BASE[IIC_MODEL_COUNT] = {0x50405000, 0x5040F000};
constexpr u32 IIC_MODEL_SOURCE[IIC_MODEL_COUNT] = {28, 6};

enum IicReg : u32 {
  IIC_REG_TX_RX = 0x00,  // write: bits 0..7 data, bit 8 START, bit 9 STOP; read: received byte
  IIC_REG_STS = 0x04,
  IIC_REG_CTL = 0x08,
  IIC_REG_CLK_HI = 0x0C,
  IIC_REG_CLK_LO = 0x10,
  IIC_REG_ADR = 0x14,
  IIC_REG_HOLD_DAT = 0x18,
  IIC_REG_TXS = 0x28,
};

constexpr u32 IIC_TX_START = 1u << 8;
constexpr u32 IIC_TX_STOP = 1u << 9;
constexpr u32 IIC_STS_TDI = 1u << 0;
constexpr u32 IIC_STS_AFI = 1u << 1;
constexpr u32 IIC_STS_NAI = 1u << 2;
constexpr u32 IIC_STS_DRMI = 1u << 3;
constexpr u32 IIC_STS_ACTIVE = 1u << 5;
constexpr u32 IIC_STS_RFE = 1u << 9;
constexpr u32 IIC_STS_TFF = 1u << 10;
constexpr u32 IIC_STS_TFE = 1u << 11;
constexpr u32 IIC_CTL_TDIE = 1u << 0;
constexpr u32 IIC_CTL_AFIE = 1u << 1;
constexpr u32 IIC_CTL_NAIE = 1u << 2;
constexpr u32 IIC_CTL_DRMIE = 1u << 3;
constexpr u32 IIC_CTL_DAIE = 1u << 5;
constexpr u32 IIC_CTL_SR = 1u << 8;
constexpr u32 IIC_FIFO_DEPTH = 8;

typedef void (*IicIrqFn)(u32 source, bool level);

// Maps both controllers and registers their reset hook (once per process).
void iic_models_install();
void iic_models_connect(IicIrqFn irq);
