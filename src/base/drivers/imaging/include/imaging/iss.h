// The imaging block's support units, each a row of the driver table: the bus arbiter
// ISS2ARB (32, seven instances), the abort detection units ISS2ADN (31, four instances),
// the register-list sequencer ISS2ISA (34) and the list-driven processing unit IPP (30).
// Their requests reach the processor through the interrupt combiner ISS2INT
// (drivers/iss2int.h) on secondary sources 32 + n (processing unit 35, abort detectors
// 36..39, sequencer 40). All are on clock domain 1; only the processing unit has a device
// bit of its own (bit 2).
#pragma once

#include "base/types.h"
#include "drivers/iss2int.h"
#include "drivers/kid.h"

// The combiner's unit bits (the same in every register).
constexpr u32 ISS2INT_CAM = 1u << 0, ISS2INT_JDU = 1u << 1, ISS2INT_VDE = 1u << 2, ISS2INT_IPP = 1u << 3;
constexpr u32 ISS2INT_ADN0 = 1u << 4;

// ---- bus arbiter ----------------------------------------------------------------------------------
constexpr u32 ISS2ARB_BASE = 0x50280000;
constexpr u32 ISS2ARB_INSTANCES = 7;
struct t_ISS2ARBInitData {
  u16 usPrio;
  u16 usSpare;
};
t_kidError ISS2ARB2_00Init(t_kidDevType type, t_kidDevInst instance, const void* init_data);
t_kidError ISS2ARB2_01Reset(t_kidDevType type, t_kidDevInst instance, t_kidResetLevel level, t_kidCancelAttrib cancel);
// 1 set the priority (argument AND 7), 2 store it through the argument (u32*), other 64.
t_kidIoctlResult ISS2ARB2_04Ioctl(t_kidDevType type, t_kidDevInst instance, t_kidFuncCode code, t_kidArg arg);

// ---- abort detection units -------------------------------------------------------------------------
constexpr u32 ISS2ADN_INSTANCES = 4;
struct t_ISS2ADNInitData {
  u32 cfg;
  u32 start;
  u32 stop;
};
struct t_ISS2ADNInstance {
  u32 ulBase;
  u32 ulSource;
};
extern const t_ISS2ADNInstance katISS2ADN_TableOfInstances[ISS2ADN_INSTANCES];
extern t_kidIOServTblElm atIOServTbl_ISS2ADN[ISS2ADN_INSTANCES];
t_kidError ISS2ADN2_00Init(t_kidDevType type, t_kidDevInst instance, const void* init_data);
t_kidError ISS2ADN2_01Reset(t_kidDevType type, t_kidDevInst instance, t_kidResetLevel level, t_kidCancelAttrib cancel);
// 1 register (the record's routine serves the detection, its error callback kept), 2
// deregister, 3 set the error callback, other 64.
t_kidIoctlResult ISS2ADN2_04Ioctl(t_kidDevType type, t_kidDevInst instance, t_kidFuncCode code, t_kidArg arg);
// Acknowledges a detection (for the user's routine).
void ISS2ADN1_Acknowledge(t_kidDevInst instance);

// ---- register-list sequencer -------------------------------------------------------------------------
constexpr u32 ISS2ISA_BASE = 0x502A0000;
constexpr u32 ISS2ISA_SOURCE = 40;
constexpr u8 ISS2ISA_MODE_INTERRUPT = 0x02;  // a write block's ucMode
constexpr t_kidError ISS2ISA_ERR_VERIFY = 0x80000001;
constexpr t_kidError ISS2ISA_ERR_BUS = 0x80000002;

struct t_ISS2ISAInitData {
  u32 ulControl;
  u32 ulTrigger;
  u32 ulList;
};
struct t_ISS2ISAList {  // one entry: a write (mask all ones) or a verification; address 0 ends
  u32 ulAddress;
  u32 ulData;
  u32 ulMask;
};
struct t_ISS2ISATransaction {
  t_ISS2ISAList* ptLists;
  u16 usControlValues;
  u16 usTriggerValues;
};
struct t_ISS2ISAControlValues {
  u8 ucManualTrig, ucTriggerAnd, ucStopOnErr, ucResetErr;
  u16 usRegisterValue;
};
struct t_ISS2ISATriggerValues {
  u8 ucTrigOnCAM, ucTrigOnJDU, ucTrigOnVDE, ucTrigOnIPP, ucTrigOnADN0, ucTrigOnADN1, ucTrigOnADN2, ucTrigOnADN3;
  u16 usRegisterValue;
};
struct t_ISS2ISAErrorData {
  u32 ulErrorAddress, ulErrorExpected, ulErrorValue;
};
typedef u32 t_ISS2ISAStatus;
extern t_kidIOServTblElm atIOServTbl_ISS2ISA;

t_kidError ISS2ISA2_00Init(t_kidDevType type, t_kidDevInst instance, const void* init_data);
t_kidError ISS2ISA2_01Reset(t_kidDevType type, t_kidDevInst instance, t_kidResetLevel level, t_kidCancelAttrib cancel);
t_kidError ISS2ISA2_03Write(t_kidDevType type, t_kidDevInst instance, t_kidIORB* first);
t_kidIoctlResult ISS2ISA2_04Ioctl(t_kidDevType type, t_kidDevInst instance, t_kidFuncCode code, t_kidArg arg);
void ISS2ISA1_05INTProgress(t_kidIOServTblElm* element, u32 progress);
void ISS2ISA1_00IST(t_kidDevAddrTblElm* source);

// ---- processing unit ---------------------------------------------------------------------------------
constexpr t_kidError IPP_ERR_TARGET = 101;
constexpr t_kidError IPP_ERR_INITIATOR = 102;
constexpr u8 IPP_CLOCK_BIT = 2;
struct t_IPPInstance {
  u32 ulBase;
  u32 ulSource;
  u8 ucClockBit;
};
extern const t_IPPInstance atIPP_TableOfInstances[1];
extern t_kidIOServTblElm atIOServTbl_IPP;

t_kidError IPP2_00Init(t_kidDevType type, t_kidDevInst instance, const void* init_data);
t_kidError IPP2_01Reset(t_kidDevType type, t_kidDevInst instance, t_kidResetLevel level, t_kidCancelAttrib cancel);
t_kidError IPP2_03Write(t_kidDevType type, t_kidDevInst instance, t_kidIORB* first);
t_kidIoctlResult IPP2_04Ioctl(t_kidDevType type, t_kidDevInst instance, t_kidFuncCode code, t_kidArg arg);
void IPP1_10DevInit(u32 base);
void IPP1_05INTProgress(t_kidIOServTblElm* element, u32 progress);
void IPP1_00IST(t_kidDevAddrTblElm* source);
