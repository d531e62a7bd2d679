// The battery handler HBAT (see battery/hbat.h): initialisation, measurements through the
// ADC handler, the discharge level and the status to ENV, the start and end of a charge.
#include <cstring>

#include "adc/ha2d.h"
#include "battery/dbt.h"
#include "battery/hbat.h"
#include "hbat_internal.h"
#include "power/dpw_pm.h"
#include "init/defense.h"
#include "trace/trace.h"

t_hbat_StateofChargeStatus v_hbat_StateOfChargeStatus;
u8 v_hbat_ChargeStatusForDebug = 0;
u16 v_hbt1_AdcValue = 0;
s32 v_hbat_TemperatureAverage = 25000000;
s32 v_hbat_Voltage1Average = 0;
u8 v_hbat_TemperatureKnown = 0;
u8 v_hbat_BatteryDebugScreen = 0;

namespace {
constexpr t_ProcessName kEnv = 9;
constexpr t_ProcessName kMmi = 54;
constexpr u32 kVoltWindow = 16;
constexpr u32 kTempWindow = 4;
u32 v_hbat_startup = 0;
}  // namespace

// Protected: kept over a software restart.
u8 v_hbat_StateOfChargeLevel = HBAT_LEVEL_UNKNOWN;

t_hbat_Window a_hbat_VoltBatValues;
t_hbat_Window a_hbat_TemperatureValues;
s32 v_hbat_BatVoltageCurrentVal = 0;
s32 v_hbat_CurrentTemperature = 0;
u16 v_hbat_BatVoltRequestId = 0, v_hbat_BatVoltageMeasureDone = 0;
u16 v_hbat_TempMeasRequestId = 0, v_hbat_TemperatureMeasureDone = 0;
u16 v_hbat_BatTypeRequestId = 0;
u8 v_hbat_Status = 0;
u8 v_hbat_BatteryLevelAlreadyDetermined = 0;
u8 v_hbt1_InitType = 0;
u8 v_hbat_TemperatureRefusedInRow = 0;

void hbat_WindowClear(t_hbat_Window& w, u8 size) {
  std::memset(w.values, 0, sizeof w.values);
  w.count = 0;
  w.size = size;
}
void hbat_WindowPut(t_hbat_Window& w, s32 v) {
  if (w.count < w.size) {
    w.values[w.count++] = v;
    return;
  }
  std::memmove(w.values, w.values + 1, (w.size - 1) * sizeof(s32));
  w.values[w.size - 1] = v;
}
s32 hbat_WindowAverage(const t_hbat_Window& w) {
  if (w.count == 0) return 0;
  s64 sum = 0;
  for (u32 i = 0; i < w.count; ++i) sum += w.values[i];
  return static_cast<s32>(sum / w.count);
}

t_TimerID hbat_Timer(t_OperationType op) { return (static_cast<t_TimerID>(HBAT_PROCESS) << 16) | op; }
void hbat_StartTimer(t_OperationType op, u32 ticks, u32 precision) {
  RtkStartTimer(hbat_Timer(op), Rtk06_3DetermineTaskNumber(HBAT_PROCESS), ticks, 0, precision);
}
void hbat_StopTimer(t_OperationType op) { RtkStopTimer(hbat_Timer(op)); }

void hbat_SendEmpty(t_ProcessName to, t_OperationType op) {
  Rtk05_2SendMsgToProcess(HBAT_PROCESS, to, op, RtkGetMemory(sizeof(t_MsgHeader)));
}

namespace {
void request(t_ha2dDevInst kind, u8 mode, u8 timing, u16 id) {
  auto* req = static_cast<t_Ha2dReadRequest*>(RtkGetMemory(sizeof(t_Ha2dReadRequest)));
  req->v_RequestedAdc = kind;
  req->v_RequestId = id;
  req->v_RequesterId = HBAT_PROCESS;
  req->v_AdcMode = mode;
  req->v_MeasTime = timing;
  Rtk05_2SendMsgToProcess(HBAT_PROCESS, HA2D_PROCESS, MOBI_HA2D_READ_REQ, req);
}
}  // namespace

// 0 when a request went out, 1 while one is still outstanding.
u32 hbt1_23BatVoltageMeasureFunc() {
  if (v_hbat_BatVoltRequestId != v_hbat_BatVoltageMeasureDone) return 1;
  request(HA2D_BATTERY_VOLTAGE, 1, HA2D_TIME_NEXT_SLOT, ++v_hbat_BatVoltRequestId);
  return 0;
}
u32 hbt1_22TempMeasureFunc() {
  if (v_hbat_TempMeasRequestId != v_hbat_TemperatureMeasureDone) return 1;
  request(HA2D_TEMPERATURE, 1, HA2D_TIME_AT_ONCE, ++v_hbat_TempMeasRequestId);
  return 0;
}
void hbt1_24BatTypeMeasureFunc() { request(HA2D_BATTERY_ID, 0, HA2D_TIME_AT_ONCE, ++v_hbat_BatTypeRequestId); }

// ---- the status to ENV ------------------------------------------------------------------------------
void hbt2_03InformMMI() {
  t_hbat_StateofChargeStatus& st = v_hbat_StateOfChargeStatus;
  v_hbat_ChargeStatusForDebug = st.v_InCharge;
  if (st.v_Battery_at_90_of_charge == 1) {
    din3_0GeneralDefense(DIN_NON_FATAL, 0x70020333u, 0, 0);
    v_hbat_ChargeStatusForDebug = 3;
    if (v_hbat_startup != 1) {
      hbat_SendEmpty(kMmi, MOBI_HBAT_CHARGE_FULLED);
      v_hbat_startup = 1;
    }
  } else {
    v_hbat_startup = 0;
  }
  if (st.v_InCharge == 1) {
    st.v_BatteryLow = 0;
  } else if (st.v_BatLevel == 0) {
    st.v_BatteryLow = 1;
  }
  auto* ind = static_cast<t_hbat_BatteryStatusInd*>(RtkGetMemory(sizeof(t_hbat_BatteryStatusInd)));
  ind->v_BatLevel = st.v_BatLevel;
  ind->v_InCharge = st.v_InCharge;
  ind->v_BatteryLow = st.v_BatteryLow;
  ind->v_90_of_charge_reached = st.v_Battery_at_90_of_charge;
  ind->v_ChargerUsed = v_dbat_ChargerConnected;
  Rtk05_2SendMsgToProcess(HBAT_PROCESS, kEnv, MOBI_HBAT_CHARGE_LEVEL_IND, ind);
}


// ---- the discharge level ----------------------------------------------------------------------------
struct LevelRow {
  s32 above;  // the average is above this
  u8 level;
  u8 low;
};
constexpr LevelRow a_hbat_DischargeLevels[] = {
    {3910000, 25, 0}, {3810000, 20, 0}, {3760000, 15, 0}, {3700000, 10, 0}, {3570000, 5, 0}, {3300000, 0, 1},
};

// The voltage timer's period by working level and load.
void hbt2_RestartVoltageTimer() {
  if (v_hbat_BatteryDebugScreen != 0) {
    hbat_StartTimer(HBAT_VOLTAGE_TIMER_OP, 217, 11);
    return;
  }
  const bool com = (v_hbat_Status & 0x01) != 0;
  const u8 level = v_hbat_StateOfChargeLevel;
  if (level == 25) {
    hbat_StartTimer(HBAT_VOLTAGE_TIMER_OP, com ? 542 : 3251, com ? 55 : 141);
  } else if (level >= 6) {
    hbat_StartTimer(HBAT_VOLTAGE_TIMER_OP, com ? 326 : 1084, com ? 33 : 109);
  } else {
    hbat_StartTimer(HBAT_VOLTAGE_TIMER_OP, com ? 217 : 326, com ? 22 : 33);
  }
}

void hbt2_32IndicateDisChargeLevel(s32 average) {
  t_hbat_StateofChargeStatus& st = v_hbat_StateOfChargeStatus;
  if (v_hbat_BatteryLevelAlreadyDetermined == 0) {
    v_hbat_BatteryLevelAlreadyDetermined = 1;
    v_hbat_StateOfChargeLevel = 25;
  }
  bool empty = true;
  LevelRow row{};
  for (const LevelRow& r : a_hbat_DischargeLevels) {
    if (average > r.above) {
      row = r;
      empty = false;
      break;
    }
  }
  if (empty) {
    if (st.v_BatLevel != 0) {
      st.v_BatLevel = 0;
      v_hbat_StateOfChargeLevel = 0;
    }
    st.v_BatteryLow = 1;
    st.v_Battery_at_90_of_charge = 0;
    hbt2_03InformMMI();
    tra1_3trace(HBAT_PROCESS, "battery empty (%d uV): switch-off asked", int(average));
    hbat_SendEmpty(kEnv, MOBI_HBAT_SWITCH_OFF_REQ);
    return;
  }
  bool change = false;
  if (row.level < st.v_BatLevel && (row.level != 25 || st.v_BatLevel > 24)) change = true;
  if (row.level == 25 && st.v_BatLevel > 24) change = true;
  if (change) {
    st.v_BatLevel = row.level;
    st.v_BatteryLow = row.low;
    st.v_Battery_at_90_of_charge = 0;
  }
  v_hbat_StateOfChargeLevel = st.v_BatLevel;
  if (change) {
    tra1_3trace(HBAT_PROCESS, "battery level %u (average %d uV)", unsigned(st.v_BatLevel), int(average));
    hbt2_03InformMMI();
  }
  hbt2_RestartVoltageTimer();
}

// The voltage timer while discharging: the 16-value window, then the level.
const t_OperationDescriptor* hbt2_06DischargeVoltage(t_FsmObject*) {
  if (v_hbat_BatVoltRequestId != v_hbat_BatVoltageMeasureDone) {
    hbat_StartTimer(HBAT_VOLTAGE_TIMER_OP, 4, 1);
    return nullptr;
  }
  hbt1_23BatVoltageMeasureFunc();
  t_hbat_Window& w = a_hbat_VoltBatValues;
  if (v_hbat_BatVoltageCurrentVal == 0) {  // nothing measured yet
    hbat_StartTimer(HBAT_VOLTAGE_TIMER_OP, 4, 1);
    return nullptr;
  }
  if (w.count < w.size) {
    hbat_WindowPut(w, v_hbat_BatVoltageCurrentVal);
    hbat_StartTimer(HBAT_VOLTAGE_TIMER_OP, 4, 1);
    return nullptr;
  }
  hbat_WindowPut(w, v_hbat_BatVoltageCurrentVal);
  v_hbat_Voltage1Average = hbat_WindowAverage(w);
  tra1_3trace(HBAT_PROCESS, "BatVoltCurVal : %08d,  Volt1Aver : %08d", int(v_hbat_BatVoltageCurrentVal), int(v_hbat_Voltage1Average));
  hbt2_32IndicateDisChargeLevel(v_hbat_Voltage1Average);
  return nullptr;
}

// The temperature window: 4 values at 22-tick spacing, then every minute.
const t_OperationDescriptor* hbt2_15TemperatureTreatment(t_FsmObject*) {
  if (v_hbat_TempMeasRequestId != v_hbat_TemperatureMeasureDone) {
    din3_0GeneralDefense(DIN_NON_FATAL, 0x70020F00u, 0, 0);
    hbat_StartTimer(HBAT_TEMPERATURE_TIMER_OP, 22, 6);
    return nullptr;
  }
  hbt1_22TempMeasureFunc();
  t_hbat_Window& w = a_hbat_TemperatureValues;
  if (v_hbat_TemperatureKnown == 0) {
    hbat_StartTimer(HBAT_TEMPERATURE_TIMER_OP, 22, 6);
    return nullptr;
  }
  const bool filling = w.count < w.size;
  hbat_WindowPut(w, v_hbat_CurrentTemperature);
  if (filling && w.count < w.size) {
    hbat_StartTimer(HBAT_TEMPERATURE_TIMER_OP, 22, 6);
    return nullptr;
  }
  v_hbat_TemperatureAverage = hbat_WindowAverage(w);
  hbat_StartTimer(HBAT_TEMPERATURE_TIMER_OP, 6501, 542);
  return nullptr;
}

// The discharge (re)starts from an empty voltage window.
void hbt2_12ReStartDischargeFunc() {
  hbat_WindowClear(a_hbat_VoltBatValues, kVoltWindow);
  if (v_dbat_ChargerConnected != DBT_NO_CHARGER) {
    dbt1_05StopChargeInDischarge(v_dbat_ChargerConnected, 0, 0, 1);
    v_dbat_ChargerConnected = DBT_NO_CHARGER;
  }
  dpw0_40ChargeOverUSBDisable();
  hbat_StopTimer(HBAT_FULL_CHARGE_TIMER_OP);
  hbat_StopTimer(HBAT_INTERMEDIATE_TIMER_OP);
  hbat_StopTimer(HBAT_END_OF_CHARGE_TIMER_OP);
  hbt1_23BatVoltageMeasureFunc();
  hbat_StartTimer(HBAT_TEMPERATURE_TIMER_OP, 22, 6);
  t_hbat_StateofChargeStatus& st = v_hbat_StateOfChargeStatus;
  if (v_hbat_BatteryLevelAlreadyDetermined != 0) st.v_BatLevel = v_hbat_StateOfChargeLevel;
  st.v_InCharge = 0;
  st.v_BatteryLow = 0;
  st.v_Battery_at_90_of_charge = 0;
  hbt2_03InformMMI();
  hbat_StartTimer(HBAT_VOLTAGE_TIMER_OP, 4, 1);
}

// ---- initialisation -----------------------------------------------------------------------------------
const t_OperationDescriptor* hbt1_01StartInitialisation(t_FsmObject* obj) {
  const auto* req = reinterpret_cast<const t_hbat_InitReq*>(obj->u_ReceivedObj.p_MessageAddress);
  if ((req->v_MobileStart & 0x10) != 0) {
    din3_0GeneralDefense(DIN_NON_FATAL, 0x70010100u, 0, 0);
  } else if ((req->v_MobileStart & 0x80) != 0) {
    v_hbat_BatteryLevelAlreadyDetermined = v_hbat_StateOfChargeLevel != HBAT_LEVEL_UNKNOWN ? 1 : 0;
  } else {
    v_hbat_StateOfChargeLevel = HBAT_LEVEL_UNKNOWN;
    v_hbat_BatteryLevelAlreadyDetermined = 0;
  }
  v_hbat_StateOfChargeStatus.v_BatLevel = v_hbat_StateOfChargeLevel;
  hbat_WindowClear(a_hbat_VoltBatValues, kVoltWindow);
  hbat_WindowClear(a_hbat_TemperatureValues, kTempWindow);
  v_hbt1_InitType = req->v_InitType;
  if (v_hbt1_InitType != 7 && v_hbt1_InitType != 3) hbt1_24BatTypeMeasureFunc();
  hbt1_22TempMeasureFunc();
  dbt1_11SetBVMCRegister(dbt1_10ReadBVMCRegister());
  hbat_SendEmpty(HBACK_PROCESS, HBACK_START_REQ);
  hbat_SendEmpty(kEnv, MOBI_HBAT_INIT_CNF);
  return s_hbat_INIT;
}

const t_OperationDescriptor* hbt1_03InitDischarge(t_FsmObject*) {
  hbt2_12ReStartDischargeFunc();
  return nullptr;
}

// The load: communication and backlight.
const t_OperationDescriptor* hbt1_04UpdateMobileState(t_FsmObject* obj) {
  const u32 mode = reinterpret_cast<const t_hbat_PowerConsumptionUpdateInd*>(obj->u_ReceivedObj.p_MessageAddress)->v_NewPowerMode;
  if (mode == 0) v_hbat_Status |= 0x01;
  if (mode == 1) v_hbat_Status &= static_cast<u8>(~0x01);
  if (mode == 2) v_hbat_Status |= 0x04;
  if (mode == 3) v_hbat_Status &= static_cast<u8>(~0x04);
  return nullptr;
}

const t_OperationDescriptor* hbt2_04UpdateMobileStateInDischarge(t_FsmObject* obj) {
  hbt1_04UpdateMobileState(obj);
  const u32 mode = reinterpret_cast<const t_hbat_PowerConsumptionUpdateInd*>(obj->u_ReceivedObj.p_MessageAddress)->v_NewPowerMode;
  if (mode == 0 || mode == 1) {
    hbat_StopTimer(HBAT_VOLTAGE_TIMER_OP);
    hbat_StartTimer(HBAT_RESTART_DISCHARGE_TIMER_OP, mode == 0 ? 4 : 8, 1);
  }
  return nullptr;
}

const t_OperationDescriptor* hbt2_02ReStartDischarge(t_FsmObject*) {
  hbt2_12ReStartDischargeFunc();
  return nullptr;
}

// A voltage reading outside 2.5 V to 5 V is reported and kept. (It is not measured again at
// once: that request would still be outstanding at every round of the voltage timer, so
// the window would never fill, an over-voltage would never suspend a charge and the
// converter would be asked without pause; the next round measures anyway.)
void hbt1_41TreatVoltage1OutOfRange(s32 v) {
  if (v < 2500000 || v > 5000000) din3_0GeneralDefense(DIN_NON_FATAL, 0x70012904u, 0, 0);
}

// Temperature check: outside -40 °C .. 75 °C refused.
bool hbt1_44TemperatureAcceptable(s32 t) {
  if (t > 75000000 || t < -40000000) {
    din3_0GeneralDefense(DIN_NON_FATAL, 0x70012C01u, 0, 0);
    return false;
  }
  return true;
}


// Results of the ADC handler, in every state (the charging states add their supervision).
void hbt_TakeResult(const t_Ha2dReadConfirm* cnf) {
  switch (cnf->v_RequestedAdc) {
    case HA2D_TEMPERATURE:
      v_hbat_TemperatureMeasureDone = cnf->v_RequestId;
      if (!hbt1_44TemperatureAcceptable(cnf->v_AdcValue)) {
        if (v_hbat_TemperatureRefusedInRow < 0xFF) ++v_hbat_TemperatureRefusedInRow;
      } else {
        v_hbat_TemperatureRefusedInRow = 0;
        v_hbat_CurrentTemperature = cnf->v_AdcValue;
        if (v_hbat_TemperatureKnown == 0) v_hbat_TemperatureAverage = cnf->v_AdcValue;
        v_hbat_TemperatureKnown = 1;
      }
      break;
    case HA2D_BATTERY_VOLTAGE:
      if (cnf->v_MeasTime == HA2D_TIME_BURST) break;
      v_hbat_BatVoltageMeasureDone = cnf->v_RequestId;
      v_hbat_BatVoltageCurrentVal = cnf->v_AdcValue;
      hbt1_41TreatVoltage1OutOfRange(cnf->v_AdcValue);
      if ((v_hbat_Status & 0x01) == 0) v_hbat_BatVoltageCurrentVal += 40000;
      v_hbt1_AdcValue = static_cast<u16>(v_hbat_BatVoltageCurrentVal / 1000);
      break;
    case HA2D_BATTERY_ID:
      break;
    default:
      break;
  }
}


const t_OperationDescriptor* hbt2_05AdcResults(t_FsmObject* obj) {
  hbt_TakeResult(reinterpret_cast<const t_Ha2dReadConfirm*>(obj->u_ReceivedObj.p_MessageAddress));
  return nullptr;
}

const t_OperationDescriptor* hbt1_06ErrorTreatmentHA2D(t_FsmObject*) {
  din3_0GeneralDefense(DIN_FATAL, 0x70010600u, 0, 0);
  return nullptr;
}

const t_OperationDescriptor* hbt1_29DoNothing(t_FsmObject*) { return nullptr; }


// ---- charging --------------------------------------------------------------------------------------


// A charge request: the charger in use (the travel charger has priority).
const t_OperationDescriptor* hbt1_02InitCharge(t_FsmObject* obj) {
  const u8 d = reinterpret_cast<const t_hbat_StartChargeReq*>(obj->u_ReceivedObj.p_MessageAddress)->v_ChargerDetection;
  u8 c = v_dbat_ChargerConnected;
  const bool choose = c == DBT_NO_CHARGER || (c == DBT_USB && (d & 1) != 0) || (c == DBT_TRAVEL_CHARGER && d == 2);
  if (choose) {
    if ((d & 1) != 0) {
      c = DBT_TRAVEL_CHARGER;
    } else if ((d & 2) != 0) {
      c = DBT_USB;
    } else {
      din3_0GeneralDefense(DIN_FATAL, 0x70010200u | d, 0, 0);
      return nullptr;
    }
  }
  v_dbat_ChargerConnected = c;
  hbat_StopTimer(HBAT_RESTART_DISCHARGE_TIMER_OP);
  t_hbat_StateofChargeStatus& st = v_hbat_StateOfChargeStatus;
  if (v_hbat_BatteryLevelAlreadyDetermined == 0) st.v_BatLevel = HBAT_LEVEL_UNKNOWN;
  st.v_InCharge = 1;
  st.v_BatteryLow = 0;
  st.v_Battery_at_90_of_charge = 0;
  hbt2_03InformMMI();
  return hbt4_ChargeStart(c);
}

const t_OperationDescriptor* hbt4_16StopChargeStartDischarge(t_FsmObject*) {
  hbt4_StopCharge();
  hbt2_12ReStartDischargeFunc();
  return nullptr;
}


// ---- direct calls --------------------------------------------------------------------------------------
u32 hbt1_31GetBatVoltageInVolt(s32* out) {
  if (v_hbat_BatVoltageCurrentVal == 0) return 1;
  *out = v_hbat_BatVoltageCurrentVal;
  return 0;
}
void hbt1_32SetBatVoltageInVolt(s32 value) { v_hbat_BatVoltageCurrentVal = value; }
void hbt1_37VoidFunction() {}
u32 hbt1_13USBEnterSuspendState() {
  v_dbat_USBChargeNotAllowedDueToSuspend = 1;
  if (v_dbat_ChargerConnected == DBT_USB) {
    dbt1_04StopChargeInCharge(DBT_USB, 0, 0, 1);
    return 0;
  }
  return 1;
}
void hbt1_14USBLeaveSuspendState(u32 current_ma) {
  if (current_ma < 100) {
    hbt1_13USBEnterSuspendState();
    return;
  }
  v_dbat_USBChargeNotAllowedDueToSuspend = 0;
  v_hbat_USBCurrentAllowed = current_ma >= 500 ? 2 : 1;
  hbat_SendEmpty(HBAT_PROCESS, HBAT_STOP_USB_SUSPEND_STATE_IND);
}

void hbat_ClearProtected() { v_hbat_StateOfChargeLevel = HBAT_LEVEL_UNKNOWN; }

void hbat_InitData() {
  std::memset(&v_hbat_StateOfChargeStatus, 0, sizeof v_hbat_StateOfChargeStatus);
  v_hbat_StateOfChargeStatus.v_BatLevel = HBAT_LEVEL_UNKNOWN;
  v_hbat_ChargeStatusForDebug = 0;
  v_hbt1_AdcValue = 0;
  v_hbat_TemperatureAverage = 25000000;
  v_hbat_Voltage1Average = 0;
  v_hbat_TemperatureKnown = 0;
  v_hbat_BatteryDebugScreen = 0;
  hbat_WindowClear(a_hbat_VoltBatValues, kVoltWindow);
  hbat_WindowClear(a_hbat_TemperatureValues, kTempWindow);
  v_hbat_BatVoltageCurrentVal = 0;
  v_hbat_CurrentTemperature = 0;
  v_hbat_BatVoltRequestId = v_hbat_BatVoltageMeasureDone = 0;
  v_hbat_TempMeasRequestId = v_hbat_TemperatureMeasureDone = 0;
  v_hbat_BatTypeRequestId = 0;
  v_hbat_Status = 0;
  v_hbat_BatteryLevelAlreadyDetermined = 0;
  v_hbt1_InitType = 0;
  v_hbat_startup = 0;
  v_hbat_TemperatureRefusedInRow = 0;
  hbat_ChargeInitData();
}

const t_OperationDescriptor s_hbat_INIT[] = {
    RTK_FSM_ROW(hbt1_01StartInitialisation, RTK_NEXT_STATE_FROM_HANDLER, MOBI_HBAT_INIT_REQ),
    RTK_FSM_ROW(hbt1_02InitCharge, RTK_NEXT_STATE_FROM_HANDLER, MOBI_HBAT_START_CHARGE_REQ),
    RTK_FSM_ROW(hbt1_03InitDischarge, s_hbat_DISCHARGE, MOBI_HBAT_START_DISCHARGE_REQ),
    RTK_FSM_ROW(hbt1_04UpdateMobileState, nullptr, MOBI_HBAT_POWER_CONSUMPTION_UPDATE_IND),
    RTK_FSM_ROW(hbt1_29DoNothing, nullptr, HBACK_STARTED_IND),
    RTK_FSM_ROW(hbt1_29DoNothing, nullptr, HBAT_STOP_USB_SUSPEND_STATE_IND),
    RTK_FSM_ROW(hbt2_05AdcResults, nullptr, MOBI_HA2D_READ_CNF),
    RTK_FSM_ROW(hbt1_06ErrorTreatmentHA2D, nullptr, MOBI_HA2D_READ_ERR),
    RTK_FSM_ROW(hbt1_29DoNothing, nullptr, RTK_OP_DEFAULT),
};

const t_OperationDescriptor s_hbat_DISCHARGE[] = {
    RTK_FSM_ROW(hbt1_02InitCharge, RTK_NEXT_STATE_FROM_HANDLER, MOBI_HBAT_START_CHARGE_REQ),
    RTK_FSM_ROW(hbt1_29DoNothing, nullptr, HBACK_STARTED_IND),
    RTK_FSM_ROW(hbt2_04UpdateMobileStateInDischarge, nullptr, MOBI_HBAT_POWER_CONSUMPTION_UPDATE_IND),
    RTK_FSM_ROW(hbt2_02ReStartDischarge, nullptr, HBAT_RESTART_DISCHARGE_TIMER_OP),
    RTK_FSM_ROW(hbt2_05AdcResults, nullptr, MOBI_HA2D_READ_CNF),
    RTK_FSM_ROW(hbt1_06ErrorTreatmentHA2D, nullptr, MOBI_HA2D_READ_ERR),
    RTK_FSM_ROW(hbt2_06DischargeVoltage, nullptr, HBAT_VOLTAGE_TIMER_OP),
    RTK_FSM_ROW(hbt2_15TemperatureTreatment, nullptr, HBAT_TEMPERATURE_TIMER_OP),
    RTK_FSM_ROW(hbt1_29DoNothing, nullptr, RTK_OP_DEFAULT),
};

namespace {
constexpr t_NameRow a_hbat_OperationNames[] = {
    {MOBI_HBAT_INIT_REQ, "MOBI_HBAT_INIT_REQ"},
    {MOBI_HBAT_START_CHARGE_REQ, "MOBI_HBAT_START_CHARGE_REQ"},
    {MOBI_HBAT_START_DISCHARGE_REQ, "MOBI_HBAT_START_DISCHARGE_REQ"},
    {MOBI_HBAT_POWER_CONSUMPTION_UPDATE_IND, "MOBI_HBAT_POWER_CONSUMPTION_UPDATE_IND"},
    {MOBI_HA2D_READ_CNF, "MOBI_HA2D_READ_CNF"},
    {MOBI_HA2D_READ_ERR, "MOBI_HA2D_READ_ERR"},
    {HBAT_VOLTAGE_TIMER_OP, "HBAT_VOLTAGE_TIMER"},
    {HBAT_TEMPERATURE_TIMER_OP, "HBAT_TEMPERATURE_TIMER"},
};
constexpr t_StateName a_hbat_StateNames[] = {
    {s_hbat_INIT, "s_hbat_INIT"},
    {s_hbat_DISCHARGE, "s_hbat_DISCHARGE"},
    {s_hbat_CCCV_CHARGE, "s_hbat_CCCV_CHARGE"},
    {s_hbat_SUSPENDED_CHARGE, "s_hbat_SUSPENDED_CHARGE"},
};
}  // namespace

const t_ProcessNames s_NAMES_HBAT = {"HBAT", a_hbat_StateNames, a_hbat_OperationNames, {}};
