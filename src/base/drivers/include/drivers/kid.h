// The driver table and I/O request blocks: the one layer through which handler processes
// and the start-up code reach every on-chip device.
//
// Each device type has one row of five entries (init, reset, read, write, control).
// Callers hand a driver chains of request blocks (t_kidIORB); the request-routing core
// (RTB routines) queues chains per device and direction, starts them, advances them as
// the hardware finishes each block and reports each block's end through its completion
// callback, which runs in interrupt context. The layer allocates nothing: all state
// lives in the caller's blocks and in the drivers' static service elements.
//
// Host note: argument words of the control entries are pointer-sized (t_kidArg), since
// many control functions take a pointer; results that are pointers come back the same way.
#pragma once

#include <cstdint>

#include "base/types.h"

// ---- device types ----------------------------------------------------------------------
enum t_kidDevType : u32 {
  CSL = 0, DMAU = 1, FCI = 2, GIU = 3, IIC = 4, IIS = 5, JTAG = 6, KBS = 7, PIO = 8, SPI = 9,
  UART = 10, UCC = 11, USIM = 12, ADEC = 13, ARB = 14, CGU = 15, EBI = 16, EXTINT = 17, GEAC = 18,
  GPIO = 19, INTC = 20, PDCU = 21, PWM = 22, SCC = 23, SCON = 24, SCTU = 25, TBU = 26, WDRU = 27,
  WAKEUP = 28, CAM = 29, IPP = 30, ISS2ADN = 31, ISS2ARB = 32, ISS2INT = 33, ISS2ISA = 34, JDU = 35,
  VDE = 36,
  KID_NR_DEVTYPES = 37,  // rows of the driver table
  // Owners of interrupt sources only (no table row):
  FRU = 38, MAG = 39, MSI = 40, USBHS = 41, TSR = 42,
};
const char* kid_dev_type_name(u32 type);

typedef u32 t_kidError;     // result and status code (table below)
typedef u32 t_kidDevInst;   // instance of a device type, 0 for single devices
typedef u32 t_kidFuncCode;  // control function code, per driver
typedef uintptr_t t_kidArg; // control argument: a word or a pointer
typedef uintptr_t t_kidIoctlResult;  // a t_kidError, or a word or pointer the code defines

enum t_kidResetLevel : u32 {
  LEVEL_UNMODIFIED = 0,
  LEVEL_IO_CANCEL = 1,
  LEVEL_DISABLE_INTS = 2,
  LEVEL_DISABLE_CLK = 3,
  LEVEL_POWER_DOWN = 4,
};

enum t_kidCancelAttrib : u32 { CANCEL_NONE = 0, CANCEL_READ = 1, CANCEL_WRITE = 2, CANCEL_BOTH = 3 };

// ---- status and result codes (one number space for tErrorStatus and t_kidError) ---------
constexpr t_kidError KID_OK = 0;                       // success; a finished block
constexpr t_kidError KID_ERR_SUSPEND_DMA_LINKED = 15;  // suspended while a linked DMA stream runs
constexpr t_kidError KID_ST_RAW_DONE = 22;             // block reported by a raw-mode completion
constexpr t_kidError KID_ST_HELD = 24;                 // accepted but held
constexpr t_kidError KID_ERR_UNEXPECTED_REQUEST = 50;  // interrupt with no request to serve
constexpr t_kidError KID_ST_READY = 51;                // prepared and queued
constexpr t_kidError KID_ST_ACTIVE = 52;               // in progress
constexpr t_kidError KID_ST_PARTIAL_DONE = 55;         // reported while its successor runs
constexpr t_kidError KID_WD_SKIP_NEXT = 59;            // callback answer: skip the next block
constexpr t_kidError KID_ERR_NO_DRIVER = 60;           // type outside the table, or no entry
constexpr t_kidError KID_ERR_DMA_INVALID_CFG = 61;     // invalid DMA configuration
constexpr t_kidError KID_ERR_BAD_FUNCTION = 64;        // unknown function code or bad argument
constexpr t_kidError KID_ERR_DMA_LENGTH = 65;          // length not a multiple of the width ratio
constexpr t_kidError KID_ERR_NOT_SUPPORTED = 66;       // known function code, not offered
constexpr t_kidError KID_ERR_DMA_ALIGNMENT = 67;       // address not aligned to the configured width
constexpr t_kidError KID_ERR_DMA_BAD_INDEX = 72;       // bad routing group or configuration index
constexpr t_kidError KID_ERR_NO_SERVICE = 80;          // suspend/resume without a request service
constexpr t_kidError KID_ERR_BUFFER_ALIGNMENT = 82;    // buffer not aligned to the transfer item
constexpr t_kidError KID_ERR_NO_DMA = 83;              // no DMA services, or no channel free
constexpr t_kidError KID_ST_ABORTED = 90;              // aborted; also the answer that stops a chain
constexpr t_kidError KID_ERR_DMA_TRANSFER = 93;        // the DMA unit reported a transfer error
constexpr t_kidError KID_ERR_DMA_REPARSE = 95;         // a DMA block could not be prepared again
constexpr u32 KID_ALL_ONES = 0xFFFFFFFF;               // "refused" / "none" word
const char* kid_error_name(t_kidError code);

// ---- request blocks ----------------------------------------------------------------------
// A DMA link item as the DMA unit reads it from memory: addresses are bus addresses.
struct t_kidDmaLli {
  u32 pucDmaLliSrcAddr;
  u32 pucDmaLliDestAddr;
  u32 ptDmaLliNext;     // next link item, 0 ends the list
  u32 ulDmaLliControl;  // DMA control word
};

struct s_iorb;
typedef s_iorb t_kidIORB;
typedef t_kidError (*t_KID2WDPROC)(t_kidIORB* block);

// ucMode bits used by the layer (other bits belong to the drivers).
constexpr u8 KID_MODE_DMA = 0x04;         // moved by the DMA unit
constexpr u8 KID_MODE_LLI_READY = 0x08;   // the caller built the DMA link items
constexpr u8 KID_MODE_LINK_IORBS = 0x10;  // link items of successive blocks are joined
constexpr u8 KID_MODE_REPEAT = 0x20;      // after completion the same block runs again
constexpr u8 KID_MODE_STREAM = 0x40;      // DMA ping-pong

// ucState bits.
constexpr u8 KID_STATE_HOLD = 0x01;         // queued but not started until resumed
constexpr u8 KID_STATE_HOLD_ALWAYS = 0x02;  // the hold bit survives a resume
constexpr u8 KID_STATE_SKIP = 0x04;         // passed over when it would be next

constexpr u8 KID_DIR_FROM_DEVICE = 1;  // ucDirection: device into memory (else memory to device)
constexpr u8 KID_NONE = 255;           // ucDmaCfgIdx / ucDmaChannelID: none

struct s_iorb {
  u8* pucDataStart;          // caller's buffer
  s32 slLen;                 // length in transfer items of the device
  u16 tErrorStatus;          // status of this block, written by the layer
  u16 usParam0;              // driver-specific
  u8 ucParam1;               // driver-specific
  u8 ucMode;                 // KID_MODE_* and driver bits
  u8 ucAddr;                 // driver-specific address
  u8 ucDirection;            // KID_DIR_FROM_DEVICE or any other value
  t_KID2WDPROC pfnWhenDone;  // completion callback (interrupt context), may be null
  t_kidIORB* ptIORBChain;    // next block of the request; null ends it, or back to the first (ring)
  u32 ulUsrPrivate;          // free for the caller
  u8 ucState;                // KID_STATE_* bits
  u8 ucSpare;
  u8 ucDmaCfgIdx;            // DMA configuration index, KID_NONE = none chosen
  u8 ucDmaChannelID;         // DMA channel in use, KID_NONE = none
  t_kidDmaLli* ptDmaLli;     // caller's link items for long DMA transfers, or null
  s32 slCount;               // items still to transfer (working copy of slLen)
  u8* pucDataWork;           // working pointer into the buffer
  t_kidIORB* ptIORBDrvChain; // on a chain's last block: the first block of the next queued chain
  t_kidDmaLli tDmaLli;       // the block's own first DMA link item
};

// ---- service elements and interrupt sources -------------------------------------------------
struct s_kidIOServTblElm;
typedef s_kidIOServTblElm t_kidIOServTblElm;

typedef t_kidError (*t_KID1ERR)(t_kidDevType type, t_kidDevInst instance, t_kidError error);
typedef void (*t_KID1PRO)(t_kidIOServTblElm* element, u32 progress);
typedef void (*t_KID1USER)();

// Progress codes passed to pfnProgress.
constexpr u32 KID_PROGRESS_START = 1;  // a chain became active, or a held one resumed
constexpr u32 KID_PROGRESS_NEXT = 2;   // the next block is now ptIORBRoot: start it
constexpr u32 KID_PROGRESS_STOP = 3;   // nothing left, or aborted

// Element mode bits.
constexpr u8 KID_SERV_DMA_PAIR = 0x01;   // a second DMA channel is reserved for the next block
constexpr u8 KID_SERV_SUSPENDED = 0x02;

// One per device instance and direction (element 0 read, element 1 write, by convention).
struct s_kidIOServTblElm {
  t_KID1ERR pfnOnError;      // error callback of the device's user, may be null
  t_kidIORB* ptIORBRoot;     // block in progress (head of the active chain); null = idle
  t_kidIORB* ptIORBLiC;      // last block of the last accepted chain (queue tail)
  t_KID1PRO pfnProgress;     // the driver's start routine; null = no request service
  u32 pvDeviceAddr;          // register base of the instance
  u8 ucCGUEnableBit;         // bit number of the device in the clock-gating masks
  u8 ucDevInst;              // instance number
  u8 ucMode;                 // KID_SERV_* bits
  u8 ucSpare;
  u32 ulSpare[2];
};

// An interrupt source of the interrupt controller (one entry per source number).
struct t_kidDevAddrTblElm {
  u8 ktDevType;        // owning device type
  u8 ktDevInst;        // its instance
  u8 kIID;             // the source number (= index of the entry)
  u8 ucSpare;
  u32 ptDevAddress;    // register base of the owner, 0 for none
  u32 ulLrOnIrqEntry;  // return address of the code the last IRQ interrupted (0 on the host)
  u32 ulSpare;
};

typedef void (*t_KID1IST)(t_kidDevAddrTblElm* source);

// Argument of every driver's register-routing control function.
struct t_kidSetRoutingServ {
  t_KID1IST pfnIST;     // interrupt service routine
  u16 usILevel;         // priority level 0..7
  u16 usIMode;          // 7 = fast interrupt
  t_KID1ERR pfnOnError;
  t_KID1PRO pfnProgress;
};

// Callback registered for an activity or an external-interrupt line.
struct t_kidRegisterActivity {
  u32 ulDeviceClock;          // device mask
  void (*pfnUser)(u32 mask);  // called with the devices concerned (busy) or 0 (idle)
};

struct t_kidRegisterFunc {
  u32 ulIntId;         // line
  t_KID1USER pfnUser;  // null unregisters
};

// ---- the driver table ----------------------------------------------------------------------
typedef t_kidError (*t_kidInitFn)(t_kidDevType type, t_kidDevInst instance, const void* init_data);
typedef t_kidError (*t_kidResetFn)(t_kidDevType type, t_kidDevInst instance, t_kidResetLevel level,
                                   t_kidCancelAttrib cancel);
typedef t_kidError (*t_kidIoFn)(t_kidDevType type, t_kidDevInst instance, t_kidIORB* first);
typedef t_kidIoctlResult (*t_kidIoctlFn)(t_kidDevType type, t_kidDevInst instance, t_kidFuncCode code, t_kidArg arg);

struct t_kidJumpTabRow {
  t_kidInitFn pfnInit;
  t_kidResetFn pfnReset;
  t_kidIoFn pfnRead;
  t_kidIoFn pfnWrite;
  t_kidIoctlFn pfnIoctl;
};

// Fills every row with the stubs below. Called once by the start-up code.
void kid3apiInit();
// Installs one row (a null entry installs its stub). 60 when the type is above 36, else 0.
t_kidError kid3apiSetup(u32 type, t_kidInitFn init, t_kidResetFn reset, t_kidIoFn read, t_kidIoFn write,
                        t_kidIoctlFn ioctl);

t_kidError kid3_00Init(u32 type, t_kidDevInst instance, const void* init_data);
t_kidError kid3_01Reset(u32 type, t_kidDevInst instance, t_kidResetLevel level, t_kidCancelAttrib cancel);
t_kidError kid3_02Read(u32 type, t_kidDevInst instance, t_kidIORB* first);
t_kidError kid3_03Write(u32 type, t_kidDevInst instance, t_kidIORB* first);
t_kidIoctlResult kid3_04Ioctl(u32 type, t_kidDevInst instance, t_kidFuncCode code, t_kidArg arg);

// Stubs of an unused entry: they return 60.
t_kidError NOOP_kid3_00Init(t_kidDevType, t_kidDevInst, const void*);
t_kidError NOOP_kid3_01Reset(t_kidDevType, t_kidDevInst, t_kidResetLevel, t_kidCancelAttrib);
t_kidError NOOP_kid3_02Read(t_kidDevType, t_kidDevInst, t_kidIORB*);
t_kidError NOOP_kid3_03Write(t_kidDevType, t_kidDevInst, t_kidIORB*);
t_kidIoctlResult NOOP_kid3_04Ioctl(t_kidDevType, t_kidDevInst, t_kidFuncCode, t_kidArg);

// ---- request routing (called by drivers) ---------------------------------------------------
void RTB1_12ClearIOServTbl(t_kidIOServTblElm* element, u32 register_base);
void RTB1_02ACGServiceElm(t_kidIOServTblElm* element, u8 instance, u8 clock_bit);
void RTB1_06SetSeviceMode(t_kidIOServTblElm* element, u8 bits);
void RTB1_07ClrSeviceMode(t_kidIOServTblElm* element, u8 bits);
// 1: the chain became active and was started; 0: queued or held; KID_ALL_ONES: refused.
u32 RTB1_05AcceptIORB(t_kidIORB* first, t_kidIOServTblElm* element);
// The hardware finished the active block (interrupt context): the block now active or null.
t_kidIORB* RTB1_03WhenDoneProcessing(t_kidIORB* finished, t_kidIOServTblElm* element);
t_kidIORB* RTB1_16IorbDispatcher(t_kidIORB* next, t_kidIOServTblElm* element, u8 finished_cfg, s32 other_cfg);
t_kidError RTB1_04RawModeWhenDone(t_kidIORB* block);
t_kidError RTB1_14SuspendIOService(t_kidIOServTblElm* element);
t_kidError RTB1_15ResumeIOService(t_kidIOServTblElm* element);
t_kidIORB* RTB1_17AbortIORBChain(t_kidIOServTblElm* element);
t_kidError RTB1_18AbortService(t_kidIOServTblElm* element);
t_kidError RTB_20ParseIORBAgain(t_kidIORB* block);

// DMA service hooks, installed by the DMA driver.
typedef t_kidIORB* (*t_kidDmaAcceptFn)(t_kidIORB* first, t_kidIOServTblElm* element);
typedef s32 (*t_kidDmaReassignFn)(u8 old_cfg, u8 new_cfg);
typedef s32 (*t_kidDmaShutdownFn)(u8 cfg);
typedef t_kidError (*t_kidDmaParseAgainFn)(t_kidIORB* block);
void RTB1_01EnableDMAServices(t_kidDmaAcceptFn accept, t_kidDmaReassignFn reassign, t_kidDmaShutdownFn shutdown,
                              t_kidDmaParseAgainFn parse_again);

// ---- critical sections ---------------------------------------------------------------------
// Masks IRQ and FIQ; returns their previous state (the two bits alone). Nests.
u32 SC1_11SuspendInterrupts();
void SC1_12ResumeInterrupts(u32 saved);
// Unmasks IRQ and FIQ; returns their previous state.
u32 SC1_17SuspendEnableInterrupts();
// A plain word passed where an error callback is expected.
t_kidArg SC1_30Int2ErrProc(t_kidArg word);
