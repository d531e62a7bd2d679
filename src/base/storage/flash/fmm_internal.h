// Private to the flash manager: the process's globals and the store's handlers that the
// state tables name.
#pragma once

#include "storage/fmm.h"

// The erase of a page operation in progress.
struct t_fmm_EraseTimer {
  const t_OperationDescriptor* p_ReturnState;  // the state the erase came from
  u32 v_BlockAddress;
  u8* p_Buffer;
  const tffs::t_VolumeDefinition* p_Volume;
  int* p_Result;
  u8 v_Retry;
};
extern t_fmm_EraseTimer eraseTimer;

// The states the store's operations return to: s_FMM_Idle after a normal start, s_FMM_Tat
// after a factory-test start.
extern const t_OperationDescriptor* v_FmmStateNormal;

// The store (hfd2_store.cpp).
void hfd3_0ScanStore();  // the start-up scan: sectors, newest records, RAM sections
const t_OperationDescriptor* hfd1_1InitParamReq(t_FsmObject* obj);
const t_OperationDescriptor* hfd1_2CleanSectorReq(t_FsmObject* obj);
const t_OperationDescriptor* hfd1_3FreeSpaceReq(t_FsmObject* obj);
const t_OperationDescriptor* hfd1_4UpdateSectionReq(t_FsmObject* obj);
const t_OperationDescriptor* hfd1_5ResetReq(t_FsmObject* obj);
