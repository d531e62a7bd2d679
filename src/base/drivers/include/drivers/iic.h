// I2C bus driver: the chip's two I2C master controllers through the driver table.
//
// A request block moves bytes between its buffer and the controller's queues from the
// interrupt routine: ucAddr the device's 8-bit address (the driver sets the read/write
// bit), ucDirection 1 read, 2 write ending with STOP, 3 write without STOP (the first block
// of a write-then-read pair: the next block starts with a repeated START), slLen the data
// bytes. Reads and writes of an instance share one service element, so transfers of an
// instance run one after the other. Errors (13 no acknowledge, 14 ended early, 15
// arbitration lost) reach the element's error callback; the chain is then aborted, the
// controller soft-reset and the next chain started.
//
// Two polled routines reach the power-management chip on instance 0 without interrupts or
// kernel, for the fatal path; IIC1_99_Release_IIC frees a bus held low by a device.
#pragma once

#include "drivers/kid.h"

constexpr u32 IIC_INSTANCES = 2;

struct t_ThisIIC {
  u32 ptThisInstance;  // register base
  u8 ucSource;         // interrupt source
  u8 ucDomain;         // clock domain
  u8 ucCGUEnableBit;
  u8 ucSpare;
};
extern const t_ThisIIC katIIC_TableOfInstances[IIC_INSTANCES];
extern t_kidIOServTblElm atIOServTbl_IIC[IIC_INSTANCES];

struct t_IICInitData {
  u16 ctl;
  u8 adr;
  u8 ucSpare;
};

// A speed configuration row for code 10 (and IIC1_02SetSpeedConfiguration).
struct t_kidIICSpeedCfg {
  u16 usPclk;   // peripheral clock, MHz
  u16 usSpeed;  // 100 or 400 kbit/s
  u16 usHigh;
  u16 usLow;
  u16 usHoldDat;
};

constexpr u8 IIC_DIR_READ = 1;
constexpr u8 IIC_DIR_WRITE = 2;
constexpr u8 IIC_DIR_WRITE_NO_STOP = 3;

// Result codes of the driver.
constexpr t_kidError IIC_ERR_NO_ACK = 13;
constexpr t_kidError IIC_ERR_EARLY_END = 14;
constexpr t_kidError IIC_ERR_ARBITRATION = 15;

// Control codes.
enum t_IICCtrl : u32 {
  IIC_CTRL_ROUTE = 1,
  IIC_CTRL_NOT_SUPPORTED = 2,
  IIC_CTRL_UNROUTE = 3,
  IIC_CTRL_ABORT = 4,
  IIC_CTRL_SET_SPEED = 5,
  IIC_CTRL_SOFT_RESET = 6,
  IIC_CTRL_SUSPEND = 7,
  IIC_CTRL_RESUME = 8,
  IIC_CTRL_SET_ERROR_CALLBACK = 9,
  IIC_CTRL_SPEED_CONFIG = 10,
  IIC_CTRL_GET_SPEED = 11,
  IIC_CTRL_ACTIVE = 255,
};

t_kidError IIC2_00Init(t_kidDevType type, t_kidDevInst instance, const void* init_data);
t_kidError IIC2_01Reset(t_kidDevType type, t_kidDevInst instance, t_kidResetLevel level, t_kidCancelAttrib cancel);
t_kidError IIC2_02Read(t_kidDevType type, t_kidDevInst instance, t_kidIORB* first);
t_kidError IIC2_03Write(t_kidDevType type, t_kidDevInst instance, t_kidIORB* first);
t_kidIoctlResult IIC2_04Ioctl(t_kidDevType type, t_kidDevInst instance, t_kidFuncCode code, t_kidArg arg);

void IIC1_00IST(t_kidDevAddrTblElm* source);
void IIC1_05INTProgress(t_kidIOServTblElm* element, u32 progress);
void IIC1_99_Release_IIC();

// Polled access to register `reg` of the power-management chip (0x12) on instance 0.
void hi2c3_12WriteByPolling(u8 reg, const u8* byte);
void hi2c3_13ReadByPolling(u8 reg, u8* byte);

// The transmit step's wait for drmi after a direction-3 block: at most this many polls of
// 1 us (a device that stretches the bus longer ends the block with error 14).
constexpr u32 IIC_DRMI_WAIT_POLLS = 1000;

// ---- bus speed (the shared driver module's speed table) -------------------------------------
constexpr u32 IIC_SPEED_ROWS = 55;
struct t_IICSpeedRow {
  u16 usPclk;  // MHz
  u16 usLow;
  u16 usHigh;
  u16 usHoldDat;
};
// [instance][0: 100 kbit/s, 1: 400 kbit/s][row], clocks descending.
extern t_IICSpeedRow aIICSpeed[IIC_INSTANCES][2][IIC_SPEED_ROWS];
// 0, or 72 for a speed other than 100 or 400 or no row of the current peripheral clock.
t_kidError IIC1_01SetSpeed(u32 base, u32 instance, u32 speed_kbits);
t_kidError IIC1_02SetSpeedConfiguration(const t_kidIICSpeedCfg* cfg, u32 instance);
// The speed (100 or 400) whose row of the current peripheral clock holds the instance's
// high and low counts, or -1.
s32 IIC1_03GetSpeed(u32 base, u32 instance);
// Puts the instance's rows of the speed table back to their built-in values (IIC2_00Init).
void IIC1_InitSpeedTable(u32 instance);
