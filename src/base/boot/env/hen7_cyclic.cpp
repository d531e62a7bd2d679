// The cyclic process CYC (process 31, task 10, one state s_env_CycProc): the display's and
// keypad's lights on behalf of the user interface, the radio temperature every 30 seconds,
// the power amplifier's identity at power-on and the key-lock indications.
//
//   1F88 -> hen7_29SemCycReadPAIdentReq (block 1793 handed to itself as a block-read
//           confirm, 2651) -> hen7_27ReadBlockDebugCnf -> 1F89 to ENV
//   1F90 lights on: the active period (1F66), then dimmed (1F76), then off
//   1FB8 keypad light off after a time (1F8E)
//   1F38 and every 1F2E: a temperature measurement (0800 to the ADC handler); 0809 keeps it
#include <cstring>

#include "adc/ha2d.h"
#include "battery/hbat.h"
#include "env/env.h"
#include "init/defense.h"
#include "pmu/dpc.h"
#include "storage/param.h"
#include "storage/pmg.h"
#include "trace/trace.h"

u8 v_hen_PA_TypeSource2 = 0;
u8 v_hen_MainlightActiveLevel = 0;
u32 v_hen_MainlightActiveTime = 0;
u32 v_hen_MainlightDimmingTime = 0;
u8 v_hen_KeypadLockInd = 0;
u8 v_hen_EndDuringCallInd = 0;
u32 v_KeypadlightActiveTime = 0;
u8 v_hen_BacklightOnOffStatus = 0;

namespace {

constexpr u32 kForever = 0xFFFFFFFF;
constexpr t_SemaphoreId kCycSemaphore = 29;  // CYC's semaphore for the chip's registers
constexpr t_ProcessName kMmiProcess = 54;

s32 v_hen_OldTempInDegree = 0;
s32 v_hen_NewTempInDegree = 0;
u8 v_hen_FirstRadioTempMeasurementInDegreeDone = 0;
u8 v_hen_MainlightDimmingLevel = 0;
u8 v_hen_KeyLockTimerStatus = 0;  // 0 expired, 1 running, 2 stopped
u32 v_hen_KeyLockTimerStartTick = 0;
u32 v_hen_KeyLockTimerStoppedTick = 0;
u32 v_hen_KeyLockTimerExpireedTick = 0;
u16 v_hen_RadioTempRequestId = 0;

t_TimerID cyc_Timer(t_OperationType op) { return (static_cast<t_TimerID>(CYC_PROCESS) << 16) | op; }
t_TimerID mmi_Timer(t_OperationType op) { return (static_cast<t_TimerID>(kMmiProcess) << 16) | op; }
void cyc_Start(t_TimerID id, u32 ticks, u32 precision) {
  RtkStartTimer(id, Rtk06_3DetermineTaskNumber(static_cast<t_ProcessName>(id >> 16)), ticks, 0, precision);
}

void cyc_SendEmpty(t_ProcessName to, t_OperationType op) {
  Rtk05_2SendMsgToProcess(CYC_PROCESS, to, op, RtkGetMemory(sizeof(t_MsgHeader)));
}

}  // namespace

void hen7_InitData() {
  v_hen_PA_TypeSource2 = 0;
  v_hen_MainlightActiveLevel = 0;
  v_hen_MainlightActiveTime = 0;
  v_hen_MainlightDimmingTime = 0;
  v_hen_KeypadLockInd = 0;
  v_hen_EndDuringCallInd = 0;
  v_KeypadlightActiveTime = 0;
  v_hen_OldTempInDegree = 0;
  v_hen_NewTempInDegree = 0;
  v_hen_FirstRadioTempMeasurementInDegreeDone = 0;
  v_hen_MainlightDimmingLevel = 0;
  v_hen_BacklightOnOffStatus = 0;
  v_hen_KeyLockTimerStatus = 0;
  v_hen_KeyLockTimerStartTick = 0;
  v_hen_KeyLockTimerStoppedTick = 0;
  v_hen_KeyLockTimerExpireedTick = 0;
  v_hen_RadioTempRequestId = 0;
}

// ---- direct calls -------------------------------------------------------------------------------------
u8 hen7_71ReturnRadioTemperatureInDegree(s32* out) {
  if (v_hen_FirstRadioTempMeasurementInDegreeDone == 0) return 0;
  *out = v_hen_NewTempInDegree;
  return 1;
}

void hen7_74SetRadioTemperatureInDegree(s32 value) {
  v_hen_OldTempInDegree = v_hen_NewTempInDegree;
  v_hen_NewTempInDegree = value;
  v_hen_FirstRadioTempMeasurementInDegreeDone = 1;
}

u8 hen7_75GetLowBattLevelState() { return v_hbat_StateOfChargeStatus.v_BatteryLow != 0 ? 1 : 0; }

void hen7_80SwitchOnMainlight(u8 level) {
  dpc_32MainLcdBacklightOn(CYC_PROCESS, kCycSemaphore, level);
  if (v_hen_BacklightOnOffStatus == 0) cyc_SendEmpty(HBAT_PROCESS, CYC_BACKLIGHT_ON_IND);
  v_hen_BacklightOnOffStatus = 1;
}

void hen7_81SwitchOffMainlight() {
  dpc_33MainLcdBacklightOff(CYC_PROCESS, kCycSemaphore);
  dpc_31KeypadBacklightOff();
  if (v_hen_BacklightOnOffStatus != 0) cyc_SendEmpty(HBAT_PROCESS, CYC_BACKLIGHT_OFF_IND);
  v_hen_BacklightOnOffStatus = 0;
}

void hen7_210StartKeyLockTimer(u32 ticks) {
  v_hen_KeyLockTimerStatus = 1;
  v_hen_KeyLockTimerStartTick = Rtk80_14GetTickCounterValue();
  v_hen_KeyLockTimerExpireedTick = v_hen_KeyLockTimerStartTick + ticks;
}

void hen7_211StopKeyLockTimer() {
  v_hen_KeyLockTimerStatus = 2;
  v_hen_KeyLockTimerStoppedTick = Rtk80_14GetTickCounterValue();
}

namespace {

const t_OperationDescriptor* hen7_29SemCycReadPAIdentReq(t_FsmObject*) {
  auto* cnf = static_cast<t_pmg_ReadBlockNameCnf*>(RtkGetMemory(sizeof(t_pmg_ReadBlockNameCnf)));
  std::memset(cnf->a_Data, 0, sizeof cnf->a_Data);
  cnf->v_BlockName = CYC_PA_IDENT_BLOCK;
  if (const u8* block = hfd2_30ReadBlockNameInRamImage(CYC_PA_IDENT_BLOCK)) cnf->a_Data[0] = block[0];
  Rtk05_2SendMsgToProcess(CYC_PROCESS, CYC_PROCESS, CYC_READ_BLOCKNAME_CNF, cnf);
  return nullptr;
}

// The debug blocks' confirms (the debug period and its saves) join with the debug saves.
const t_OperationDescriptor* hen7_27ReadBlockDebugCnf(t_FsmObject* obj) {
  const auto* cnf = reinterpret_cast<const t_pmg_ReadBlockNameCnf*>(obj->u_ReceivedObj.p_MessageAddress);
  if (cnf->v_BlockName != CYC_PA_IDENT_BLOCK) return nullptr;
  v_hen_PA_TypeSource2 = (cnf->a_Data[0] & 0x80) != 0 ? 1 : 0;
  tra1_3trace(CYC_PROCESS, "power amplifier identity %u", unsigned(v_hen_PA_TypeSource2));
  cyc_SendEmpty(ENV_PROCESS, CYC_READ_PA_IDENT_CNF);
  return nullptr;
}

// ---- the lights ---------------------------------------------------------------------------------------
void cyc_StopLightTimers() {
  RtkStopTimer(cyc_Timer(CYC_MAINLIGHT_ON_TIMER_OP));
  RtkStopTimer(cyc_Timer(CYC_MAINLIGHT_FULL_OFF_TIMER_OP));
  RtkStopTimer(mmi_Timer(CYC_MMI_DIM_TIMER_OP));
  RtkStopTimer(mmi_Timer(CYC_MMI_KEYLOCK_TIMER_OP));
  RtkStopTimer(cyc_Timer(CYC_KEYPADLIGHT_TIMER_OP));
}

const t_OperationDescriptor* hen7_82SemMobiCycActiveMainlightReq(t_FsmObject* obj) {
  const auto* req = reinterpret_cast<const t_cyc_ActiveMainlightReq*>(obj->u_ReceivedObj.p_MessageAddress);
  v_hen_MainlightActiveTime = req->v_MainlightActiveTime;
  v_hen_MainlightDimmingTime = req->v_MainlightPassiveTime;
  if (req->v_MainlightActiveLevel > 5) {
    din3_0GeneralDefense(DIN_FATAL, 0x3C075252u, 0, 0);
    return nullptr;
  }
  v_hen_MainlightActiveLevel = req->v_MainlightActiveLevel;
  v_hen_MainlightDimmingLevel = 0;
  cyc_StopLightTimers();
  // (The display's sleep and the camcorder's wait join with the display and the camera.)
  if (v_hen_MainlightActiveTime != 0) {
    hen7_80SwitchOnMainlight(v_hen_MainlightActiveLevel);
    dpc_30KeypadBacklightOn();
  }
  if (v_hen_MainlightActiveTime != kForever) {
    cyc_Start(cyc_Timer(CYC_MAINLIGHT_ON_TIMER_OP), cyc_MsToTicks(v_hen_MainlightActiveTime), 1);
  }
  if (v_hen_MainlightActiveTime != kForever && v_hen_MainlightDimmingTime != kForever) {
    hen7_210StartKeyLockTimer(cyc_MsToTicks(v_hen_MainlightActiveTime) + cyc_MsToTicks(v_hen_MainlightDimmingTime));
  } else {
    hen7_211StopKeyLockTimer();
  }
  return nullptr;
}

const t_OperationDescriptor* hen7_86SemCycMainlightFullOffTim(t_FsmObject*) {
  hen7_81SwitchOffMainlight();
  return nullptr;
}

// The active period is over: dimmed, or off without a dimming time.
const t_OperationDescriptor* hen7_84SemCycMainlightOnTim(t_FsmObject* obj) {
  dpc_31KeypadBacklightOff();
  if (v_hen_MainlightDimmingTime == 0) return hen7_86SemCycMainlightFullOffTim(obj);
  dpc_32MainLcdBacklightOn(CYC_PROCESS, kCycSemaphore, v_hen_MainlightDimmingLevel);
  cyc_Start(mmi_Timer(CYC_MMI_DIM_TIMER_OP), 1, 0);
  if (v_hen_MainlightDimmingTime != kForever) {
    cyc_Start(cyc_Timer(CYC_MAINLIGHT_FULL_OFF_TIMER_OP), cyc_MsToTicks(v_hen_MainlightDimmingTime), 1);
  }
  return nullptr;
}

const t_OperationDescriptor* hen7_85SemCycMainlightOffTim(t_FsmObject*) {
  hen7_80SwitchOnMainlight(v_hen_MainlightActiveLevel);
  cyc_Start(cyc_Timer(CYC_MAINLIGHT_ON_TIMER_OP), cyc_MsToTicks(v_hen_MainlightActiveTime), 1);
  return nullptr;
}

const t_OperationDescriptor* hen7_83SemMobiCycDeactiveMainlightReq(t_FsmObject*) {
  hen7_81SwitchOffMainlight();
  RtkStopTimer(cyc_Timer(CYC_MAINLIGHT_ON_TIMER_OP));
  RtkStopTimer(cyc_Timer(CYC_MAINLIGHT_OFF_TIMER_OP));
  RtkStopTimer(cyc_Timer(CYC_MAINLIGHT_FULL_OFF_TIMER_OP));
  return nullptr;
}

// The keypad light off after a time; a time of 0 switches it off at once (and the timer
// still runs one tick).
const t_OperationDescriptor* hen7_93SemMobiCycKeypadlightOffReq(t_FsmObject* obj) {
  v_KeypadlightActiveTime = reinterpret_cast<const t_cyc_KeypadlightOffReq*>(obj->u_ReceivedObj.p_MessageAddress)->v_KeypadlightActiveTime;
  RtkStopTimer(cyc_Timer(CYC_KEYPADLIGHT_TIMER_OP));
  if (v_KeypadlightActiveTime == 0) dpc_31KeypadBacklightOff();
  cyc_Start(cyc_Timer(CYC_KEYPADLIGHT_TIMER_OP), cyc_MsToTicks(v_KeypadlightActiveTime), 1);
  return nullptr;
}

const t_OperationDescriptor* hen7_95SemCycKeypadlightOffTim(t_FsmObject*) {
  dpc_31KeypadBacklightOff();
  return nullptr;
}

const t_OperationDescriptor* hen7_89SemCycKeyPadLockInd(t_FsmObject* obj) {
  v_hen_KeypadLockInd = reinterpret_cast<const t_cyc_ValueInd*>(obj->u_ReceivedObj.p_MessageAddress)->v_Value;
  return nullptr;
}

const t_OperationDescriptor* hen7_90SemCycEndKeyDurCallInd(t_FsmObject* obj) {
  v_hen_EndDuringCallInd = reinterpret_cast<const t_cyc_ValueInd*>(obj->u_ReceivedObj.p_MessageAddress)->v_Value;
  return nullptr;
}

// ---- the radio temperature --------------------------------------------------------------------------
const t_OperationDescriptor* hen7_04SemCycRadioTempTim(t_FsmObject*) {
  auto* req = static_cast<t_Ha2dReadRequest*>(RtkGetMemory(sizeof(t_Ha2dReadRequest)));
  req->v_RequestedAdc = HA2D_TEMPERATURE;
  req->v_AdcMode = 1;
  req->v_RequesterId = CYC_PROCESS;
  req->v_RequestId = ++v_hen_RadioTempRequestId;
  req->v_MeasTime = HA2D_TIME_AT_ONCE;
  Rtk05_2SendMsgToProcess(CYC_PROCESS, HA2D_PROCESS, MOBI_HA2D_READ_REQ, req);
  cyc_Start(cyc_Timer(CYC_RADIO_TEMP_TIMER_OP), CYC_RADIO_TEMP_TICKS, 109);
  return nullptr;
}

const t_OperationDescriptor* hen7_42SemCycStopRadioTempMeasure(t_FsmObject*) {
  RtkStopTimer(cyc_Timer(CYC_RADIO_TEMP_TIMER_OP));
  return nullptr;
}

const t_OperationDescriptor* hen7_07SemRadioTempTreatment(t_FsmObject* obj) {
  const auto* cnf = reinterpret_cast<const t_Ha2dReadConfirm*>(obj->u_ReceivedObj.p_MessageAddress);
  hen7_74SetRadioTemperatureInDegree(cnf->v_AdcValue);
  return nullptr;
}

const t_OperationDescriptor* hen7_73SemRadioTempTreatmentError(t_FsmObject* obj) {
  const auto* err = reinterpret_cast<const t_Ha2dReadError*>(obj->u_ReceivedObj.p_MessageAddress);
  const s32 code = static_cast<s32>(err->v_ErrorCode);
  const u32 low = code == 0 ? 0 : code == 3 ? 2 : code == -1 ? 1 : 3;
  din3_0GeneralDefense(DIN_NON_FATAL, 0x3C074900u + low, 0, 0);
  return nullptr;
}

}  // namespace

const t_OperationDescriptor s_env_CycProc[] = {
    RTK_FSM_ROW(hen7_29SemCycReadPAIdentReq, nullptr, CYC_READ_PA_IDENT_REQ),
    RTK_FSM_ROW(hen7_04SemCycRadioTempTim, nullptr, CYC_START_RADIO_TEMP_TIMER_REQ),
    RTK_FSM_ROW(hen7_04SemCycRadioTempTim, nullptr, CYC_RADIO_TEMP_TIMER_OP),
    RTK_FSM_ROW(hen7_42SemCycStopRadioTempMeasure, nullptr, CYC_STOP_RADIO_TEMP_TIMER_REQ),
    RTK_FSM_ROW(hen7_07SemRadioTempTreatment, nullptr, MOBI_HA2D_READ_CNF),
    RTK_FSM_ROW(hen7_73SemRadioTempTreatmentError, nullptr, MOBI_HA2D_READ_ERR),
    RTK_FSM_ROW(hen7_82SemMobiCycActiveMainlightReq, nullptr, MOBI_CYC_ACTIVE_MAINLIGHT_REQ),
    RTK_FSM_ROW(hen7_83SemMobiCycDeactiveMainlightReq, nullptr, MOBI_CYC_DEACTIVE_MAINLIGHT_REQ),
    RTK_FSM_ROW(hen7_84SemCycMainlightOnTim, nullptr, CYC_MAINLIGHT_ON_TIMER_OP),
    RTK_FSM_ROW(hen7_85SemCycMainlightOffTim, nullptr, CYC_MAINLIGHT_OFF_TIMER_OP),
    RTK_FSM_ROW(hen7_86SemCycMainlightFullOffTim, nullptr, CYC_MAINLIGHT_FULL_OFF_TIMER_OP),
    RTK_FSM_ROW(hen7_93SemMobiCycKeypadlightOffReq, nullptr, MOBI_CYC_KEYPADLIGHT_OFF_REQ),
    RTK_FSM_ROW(hen7_95SemCycKeypadlightOffTim, nullptr, CYC_KEYPADLIGHT_TIMER_OP),
    RTK_FSM_ROW(hen7_89SemCycKeyPadLockInd, nullptr, MOBI_CYC_KEYLOCK_IND),
    RTK_FSM_ROW(hen7_90SemCycEndKeyDurCallInd, nullptr, MOBI_CYC_ENDKEY_DURING_CALL_IND),
    RTK_FSM_ROW(hen7_27ReadBlockDebugCnf, nullptr, CYC_READ_BLOCKNAME_CNF),
    RTK_FSM_UNEXPECTED_ROW,
};

namespace {
constexpr t_NameRow a_cyc_OperationNames[] = {
    {CYC_READ_PA_IDENT_REQ, "CYC_READ_PA_IDENT_REQ"},
    {CYC_READ_PA_IDENT_CNF, "CYC_READ_PA_IDENT_CNF"},
    {CYC_READ_BLOCKNAME_CNF, "CYC_READ_BLOCKNAME_CNF"},
    {CYC_START_RADIO_TEMP_TIMER_REQ, "CYC_START_RADIO_TEMP_TIMER_REQ"},
    {CYC_STOP_RADIO_TEMP_TIMER_REQ, "CYC_STOP_RADIO_TEMP_TIMER_REQ"},
    {MOBI_CYC_ACTIVE_MAINLIGHT_REQ, "MOBI_CYC_ACTIVE_MAINLIGHT_REQ"},
    {MOBI_CYC_DEACTIVE_MAINLIGHT_REQ, "MOBI_CYC_DEACTIVE_MAINLIGHT_REQ"},
    {MOBI_CYC_KEYPADLIGHT_OFF_REQ, "MOBI_CYC_KEYPADLIGHT_OFF_REQ"},
    {MOBI_CYC_KEYLOCK_IND, "MOBI_CYC_KEYLOCK_IND"},
    {MOBI_CYC_ENDKEY_DURING_CALL_IND, "MOBI_CYC_ENDKEY_DURING_CALL_IND"},
    {MOBI_HA2D_READ_CNF, "MOBI_HA2D_READ_CNF"},
    {MOBI_HA2D_READ_ERR, "MOBI_HA2D_READ_ERR"},
};
constexpr t_StateName a_cyc_StateNames[] = {{s_env_CycProc, "s_env_CycProc"}};
}  // namespace

const t_ProcessNames s_NAMES_CYC = {"CYC", a_cyc_StateNames, a_cyc_OperationNames, {}};
