// The JPEG decoder unit JDU (device type 35, one instance, secondary source 33 of the
// imaging interrupt combiner, clock bit 0 of the imaging domain): a register-level service
// without request blocks. Its user (the decoder plug-in of the imaging drivers) loads the
// tables and interfaces through control codes, starts a run and is called back from the
// unit's interrupt with the status register.
#pragma once

#include "base/types.h"
#include "drivers/kid.h"

struct t_JDUInstance {
  u32 ulBase;
  u32 ulSource;
  u8 ucClockBit;
};
extern const t_JDUInstance atJDU_TableOfInstances[1];
extern t_kidIOServTblElm atIOServTbl_JDU;

// Status register bits.
constexpr u32 JDU_STATUS_IN_IDLE = 1u << 0, JDU_STATUS_IN_PROGRESS = 1u << 1, JDU_STATUS_EOI = 1u << 2;
constexpr u32 JDU_STATUS_EO_SEGM = 1u << 3, JDU_STATUS_PIXEL_ERR = 1u << 5, JDU_STATUS_STREAM_ERR = 1u << 6;
constexpr u32 JDU_STATUS_ACCESS_ERR = 1u << 7;
constexpr u32 JDU_STATUS_ERRORS = JDU_STATUS_PIXEL_ERR | JDU_STATUS_STREAM_ERR | JDU_STATUS_ACCESS_ERR;
// Run register fields (control 4 sets run and MBO itself).
constexpr u32 JDU_RUN = 1u << 0, JDU_RUN_MBO = 1u << 16, JDU_RUN_BYTE_SWAP = 1u << 17, JDU_RUN_PIXEL_ORDER = 1u << 20;

// Control 14: the entropy decoder's tables.
struct t_JDUEntropyTables {
  u32 ulCodeCount;
  const u32* pulCodes;
  u32 ulMinCodeCount;
  const u32* pulMinCodes;
  u32 ulValPtrCount;
  u32 ulValPtrFirst;
  const u32* pulValPtrs;
};
// Control 15: quantisation table words from a first word index.
struct t_JDUQuantTables {
  u32 ulFirst;
  u32 ulCount;
  const u32* pulWords;
};

// Control codes (argument): 1 register (t_kidSetRoutingServ*: its error callback becomes the
// completion callback), 2 deregister, 3 set the completion callback (t_KID1ERR), 4 start
// (the run register's value), 5 stop, 6 status (the result), 7 identification (the result),
// 8/9 get/set control and status (u32[6]), 10/11 get/set the pixel interface (u32[10]),
// 12/13 get/set the stream interface (u32[9]), 14 entropy tables, 15 quantisation tables,
// 16/17 get/set the scaler (u32[4]), 18/19 get/set the pre-scaler (u8[8]; 19 with null
// sets only its bit 0); other codes 64.
t_kidError JDU2_00Init(t_kidDevType type, t_kidDevInst instance, const void* init_data);
t_kidError JDU2_01Reset(t_kidDevType type, t_kidDevInst instance, t_kidResetLevel level, t_kidCancelAttrib cancel);
t_kidIoctlResult JDU2_04Ioctl(t_kidDevType type, t_kidDevInst instance, t_kidFuncCode code, t_kidArg arg);
void JDU1_00Init(u32 unit);
void JDU1_01Reset(u32 unit);
// The unit's routine: drops the request and calls the completion callback with the status.
void JDU1_00IST(t_kidDevAddrTblElm* source);
