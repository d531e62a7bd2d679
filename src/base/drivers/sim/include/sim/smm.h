// The SIM memory manager SMM (process 50, task 14): a handful of SIM files served from
// copies in the parameter store instead of from the card, on interface 0x32, answered with
// the SIM access process's confirm operations (a client cannot tell where the data came
// from). Files marked for special treatment go to the card through SAP when their access
// conditions allow it. The two capability-configuration files (indexes 12 and 13) are
// always read and written together.
#pragma once

#include "base/types.h"
#include "kernel/rtk.h"
#include "storage/pmg.h"  // the parameter manager's block read and its confirm

constexpr t_ProcessName SMM_PROCESS = 50;
constexpr t_ProcessName SMM_PMG_PROCESS = 113;

enum t_smm_Operation : t_OperationType {
  MOBI_SMM_RECORD_READ_REQ = 0x32B0,
  MOBI_SMM_RECORD_UPDATE_REQ = 0x32B8,
  MOBI_SMM_BINARY_READ_REQ = 0x32C8,
  MOBI_SMM_BINARY_UPDATE_REQ = 0x32D0,
  MOBI_SMM_NEW_CARD_IND = 0x98A3,
};

// One row of the conversion table (ended by a row with v_IndexId 255).
struct t_smm_ConversionTable {
  u8 v_IndexId;            // SAP file index
  u8 v_MaxRecordNum;       // 255: transparent
  u16 v_FirstBlockName;    // record n is in block first + n - 1
  u8 v_SimFileLength;
  u8 v_EepromFileLength;
  u8 v_NeedSpecialReadingTreat : 1;
  u8 v_NeedSpecialWritingTreat : 1;
  u8 v_AssociateFunction : 2;  // confirm builder of a store read: 0, 1, 2
  u8 v_DefaultReadAccessCondition : 2;
  u8 v_DefaultWriteAccessCondition : 2;
};
extern const t_smm_ConversionTable ar_smm_ConversionTable[8];

// Synchronous calls of the supervisor processes.
const t_smm_ConversionTable* smm1_109GetIndexAddInConvTable(u8 index);
u8 smm1_4ReadingSpecialTreatment(u8 index);
u8 smm1_5WritingSpecialTreatment(u8 index);
u16 smm1_101GetBlocknameNumber(u8 index, u8 record);
u8 smm1_102GetSapIndexId(u16 block);
u8 smm1_107GetTheRecordNumber(u16 block);
u8 smm1_2RecordLength(u8 index);
u8 smm1_3NumberOfRecord(u8 index);
u8 smm1_7GetSmmIndexId(u8 index);

void smm1_0InitProcess();
extern const t_OperationDescriptor ar_smm_Init[];
extern const t_OperationDescriptor ar_smm_Wait[];
extern const t_ProcessNames s_NAMES_SMM;
