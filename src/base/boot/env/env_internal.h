// What ENV's files share: the helpers every handler uses, the handlers that several
// states' tables name, and the data of the power-on that the later states read.
#pragma once

#include "env/env.h"
#include "hwlayer/hwlgpm.h"
#include "storage/param.h"

constexpr t_SemaphoreId ENV_SEMAPHORE = 23;  // ENV's semaphore for the chip's registers
constexpr t_ProcessName ENV_TAT_PROCESS = 68;
constexpr t_ProcessName ENV_BT_PROCESS = 73;
constexpr t_ProcessName ENV_HBAT_PROCESS = 65;
constexpr t_ProcessName SMCP_PROCESS_FOR_ENV = 17;
constexpr t_OperationType SMCP_POWER_ON_FOR_ENV = 0x1100;  // header only, in the SIM access process's name
constexpr t_OperationType MOBI_FMM_SWITCH_OFF_CNF_FOR_ENV = 0x2681;
constexpr t_OperationType ENV_SPP_OFF_IND_FOR_69 = 0x4543;

struct t_env_SapComReq {  // 0x1470 to the SIM access process
  t_MsgHeader s_Header;
  u8 v_Value;  // 1 communication start, 0 end
};

// PMU interrupts ENV handles (bits of the first status register).
constexpr u32 ENV_PMU_LOWBAT = 0x01;
constexpr u32 ENV_PMU_ONKEY_RELEASED = 0x10;
constexpr u32 ENV_PMU_ONKEY_PRESSED = 0x20;
constexpr u32 ENV_PMU_ONKEY_1S = 0x40;

// Parameter blocks ENV reads.
constexpr t_hee_BlockNameId ENV_RAMDUMP_BLOCK = 3952;
constexpr t_hee_BlockNameId ENV_TRACE_UNUSED_BLOCK = 3972;  // nonzero: the trace is not used
constexpr t_hee_BlockNameId ENV_DEFENCE_COUNT_BLOCK = 3585;  // {number of saved errors, last index}
constexpr t_hee_BlockNameId ENV_FIRST_ERROR_BLOCK = 3586;
constexpr t_hee_BlockNameId ENV_CAUSE_TIMES_BLOCK = 3331;   // dates, times and battery readings
constexpr t_hee_BlockNameId ENV_CAUSES_BLOCK = 3332;        // eight causes
constexpr t_hee_BlockNameId ENV_CAUSE_OLDEST_BLOCK = 3333;
constexpr t_hee_BlockNameId ENV_CAUSE_NEXT_BLOCK = 3334;

extern u8 v_env_UsbStatus;
extern u8 v_env_UsbTestMode;
extern u8 v_env_UsbTestModeNormal;
extern t_Fint0Function p_env_Fint0Function;  // the frame function the start chose
extern u8 v_hen_DefenseSaveMode;
extern u8 v_hen_DBGNumberOfErrors;
extern u8 v_hen_DBGLastErrorIndex;

// Helpers.
void hen_Send(t_ProcessName to, t_OperationType op, void* message);
void hen_SendEmpty(t_ProcessName to, t_OperationType op);
void hen_StartTimer(t_OperationType op, u32 ticks, u32 precision);
void hen_StopTimer(t_OperationType op);
u8 hen_ReadPmu(u8 reg);
void hen_WritePmu(u8 reg, u8 value);
void hen_MountCategory(u8 category);
u32 hen_ParamWord(t_hee_BlockNameId block);
u8 hen_ParamByte(t_hee_BlockNameId block);
void hen_SendStartInd();
void hen1_10SendTraceInitReq();
void hen1_ProgramPmuInterrupts(bool low_battery);

// The PMU's interrupt routines (run in HECI's task) and the on-key.
void hen0_5Onkey_1s_Interrupt();
void hen0_8LowBat_Interrupt();
void hen0_9OnKeyPressed();
void hen0_10OnKeyReleased();
void hen0_AckOnkeyInterrupt();
void hen0_InitData();

// Handlers several tables name.
const t_OperationDescriptor* hen0_11OnKeyDetectHandler(t_FsmObject* obj);
const t_OperationDescriptor* hen1_35VolMountErrHandler(t_FsmObject* obj);
const t_OperationDescriptor* hen1_36MountOtherVolumes(t_FsmObject* obj);
const t_OperationDescriptor* hen2_26SemMobiEnvBatStatusInd(t_FsmObject* obj);
const t_OperationDescriptor* hen3_01EnvSwoffTim(t_FsmObject* obj);
const t_OperationDescriptor* hen3_20SwitchOff(t_FsmObject* obj);
const t_OperationDescriptor* hen5_108SemNull(t_FsmObject* obj);

// Switch-off.
void hen3_01SwitchOff();  // the completion: FMM's final writes, then the power-off
[[noreturn]] void hen3_17SwitchOffTooManyBlockingDefenses();
void hen3_10SendSPPSwitchOffInd(u8 type);
void hen3_InitData();

// Saved defences.
void hen5_TakeDefenceCounters(u8 number, u8 last_index);
void hen5_5ErrorCodeSaving();
void hen5_7SaveDefenses();

void hen7_InitData();
