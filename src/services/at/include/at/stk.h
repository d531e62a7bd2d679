// The SIM toolkit process STK (57, task 15): what the rest of the handset sees of it.
//
// First slice: the process takes what the SIM access process gives it (proactive commands
// 0x1493, fetch errors 0x1413, card availability 0x14EB, and the confirms of its requests)
// and traces each; the toolkit's command handling joins here.
#pragma once

#include "base/types.h"
#include "kernel/rtk_types.h"

constexpr t_ProcessName STK_PROCESS = 57;

void stk0_0InitProcess();
extern const t_OperationDescriptor s_stk_Idle[];
extern const t_ProcessNames s_NAMES_STK;

// The terminal profile's download switches (the toolkit's parameter block, its first
// byte, bits counted from the most significant): SMS-PP and cell-broadcast data
// download allowed, 0 or 1.
u8 stk5_23ReadPPDownload();
u8 stk5_24ReadCBDownload();

// The operation code of the last service string the supplementary-service parser read
// (SPS_OP_...), for the toolkit's call and service-string control.
extern u8 gv_SsStkModifiedOperationType;
