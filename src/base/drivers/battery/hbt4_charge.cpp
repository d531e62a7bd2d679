// Charging control of the battery handler (s_hbat_CCCV_CHARGE, s_hbat_SUSPENDED_CHARGE) and
// the backup-battery process HBACK (67).
//
// While charging, the chip charges with constant current, then constant voltage (its
// regulation-voltage interrupt marks the change); the handler watches the voltage (16
// readings a second apart once the window is full) and the temperature (4 readings, then
// one a second) and shows the charge level from the voltage:
//
//   s_hbat_CCCV_CHARGE --average temperature >= 63 °C or <= -5 °C, or not measurable,
//                        or average voltage > 5 V (0x4163)--> s_hbat_SUSPENDED_CHARGE
//   s_hbat_SUSPENDED_CHARGE --temperature back within 0 .. 59 °C (0x416B)--> s_hbat_CCCV_CHARGE
//                            (never after an over-voltage: the charger must be replugged)
//
// A battery whose temperature cannot be measured (every reading refused: the sensor is
// open or shorted) is treated as one too hot: charging is suspended and does not resume
// until a window of accepted readings lies in range.
#include "battery/dbt.h"
#include "battery/hbat.h"
#include "hbat_internal.h"
#include "init/defense.h"
#include "pmu/heci.h"
#include "power/dpw_pm.h"
#include "trace/trace.h"

namespace {

constexpr u32 kFullChargeTicks = 1944001;  // about 4 h 59 min
constexpr s32 kSuspendHot = 63000000;
constexpr s32 kSuspendCold = -5000000;
constexpr s32 kResumeMax = 59000000;
constexpr s32 kOverVoltage = 5000000;
constexpr s32 kRechargeBelow = 4050000;
constexpr u32 kTemperatureWindow = 4;

u8 v_hbt4_RegulationVoltageAlreadyReached = 0;
u8 v_hbat_CurrentPhase = 0;  // 0 constant current, 1 constant voltage
u8 v_hbt4_ChageInfo = 0;     // bit 0: the chip limits the charge for temperature
u8 v_hbat_StartSuspendedDueToTempPb = 0;
u8 v_hbat_StartSuspendedDueToVoltPb = 0;
u32 v_hbat_RemainingTimeForFullCharge = 0;

// The level thresholds with either charger, in mV, for steps 0..4 (levels 5..25), in
// each of the four temperature ranges: the battery parameters' defaults.
constexpr s16 a_hbat_ChargeLevel[5] = {3680, 3810, 3870, 3920, 4020};

void hbt4_10AskReadVoltage() { hbt1_23BatVoltageMeasureFunc(); }

// The charge is complete: level 25, no longer in charge.
void hbt2_26StopScrollingBar() {
  t_hbat_StateofChargeStatus& st = v_hbat_StateOfChargeStatus;
  v_hbat_StateOfChargeLevel = 25;
  st.v_BatLevel = 25;
  st.v_BatteryLow = 0;
  st.v_InCharge = 0;
  st.v_Battery_at_90_of_charge = 1;
  hbt2_03InformMMI();
}

// The level shown while charging: it only rises.
void hbt2_30IndicateChargeLevel(s32 average) {
  t_hbat_StateofChargeStatus& st = v_hbat_StateOfChargeStatus;
  bool change = false;
  if (v_hbat_BatteryLevelAlreadyDetermined == 0) {
    v_hbat_BatteryLevelAlreadyDetermined = 1;
    v_hbat_StateOfChargeLevel = 0;
    change = true;
  }
  s32 step = -1;
  for (s32 k = 4; k >= 0; --k) {
    if (average > a_hbat_ChargeLevel[k] * 1000) {
      step = k;
      break;
    }
  }
  if (step < 0) {
    din3_0GeneralDefense(DIN_NON_FATAL, 0x70021E38u, 0, 0);
  } else {
    const u8 candidate = static_cast<u8>(5 * (step + 1));
    if (v_hbat_StateOfChargeLevel == HBAT_LEVEL_UNKNOWN || v_hbat_StateOfChargeLevel < candidate) {
      v_hbat_StateOfChargeLevel = candidate;
      change = true;
    }
  }
  if (st.v_Battery_at_90_of_charge == 1) {
    st.v_InCharge = 0;
    st.v_BatteryLow = 0;
    v_hbat_StateOfChargeLevel = 25;
    if (average < kRechargeBelow) {
      // Sagged since the end of the charge: the charger goes on again.
      din3_0GeneralDefense(DIN_NON_FATAL, 0x70021E38u, 0, 0);
      heci1_9ModifyBitRegister(HBAT_SEMAPHORE, HBAT_PROCESS, 46, 0x01, 1);
      hbat_StartTimer(HBAT_FULL_CHARGE_TIMER_OP, kFullChargeTicks, 0);
      tra1_3trace(HBAT_PROCESS, "charge restarted at %d uV", int(average));
    }
  } else {
    st.v_InCharge = 1;
    st.v_BatteryLow = 0;
  }
  st.v_BatLevel = v_hbat_StateOfChargeLevel;
  if (change) {
    tra1_3trace(HBAT_PROCESS, "charge level %u (average %d uV)", unsigned(st.v_BatLevel), int(average));
    hbt2_03InformMMI();
  }
}

// The voltage while charging.
const t_OperationDescriptor* hbt4_08BatVoltLevelInd(t_FsmObject*) {
  if (v_hbat_BatVoltRequestId != v_hbat_BatVoltageMeasureDone) {
    din3_0GeneralDefense(DIN_NON_FATAL, 0x70040800u, 0, 0);
    hbat_StartTimer(HBAT_VOLTAGE_TIMER_OP, 22, 6);
    return nullptr;
  }
  hbt4_10AskReadVoltage();
  t_hbat_Window& w = a_hbat_VoltBatValues;
  if (v_hbat_BatVoltageCurrentVal == 0 || w.count < w.size) {
    if (v_hbat_BatVoltageCurrentVal != 0) hbat_WindowPut(w, v_hbat_BatVoltageCurrentVal);
    hbat_StartTimer(HBAT_VOLTAGE_TIMER_OP, 22, 6);
    return nullptr;
  }
  hbat_WindowPut(w, v_hbat_BatVoltageCurrentVal);
  v_hbat_Voltage1Average = hbat_WindowAverage(w);
  tra1_3trace(HBAT_PROCESS, "BatVoltCurVal : %08d,  Volt1Aver : %08d", int(v_hbat_BatVoltageCurrentVal), int(v_hbat_Voltage1Average));
  hbt2_30IndicateChargeLevel(v_hbat_Voltage1Average);
  if (v_hbat_Voltage1Average > kOverVoltage) {
    din3_0GeneralDefense(DIN_NON_FATAL, 0x70040804u, 0, 0);
    v_hbat_StartSuspendedDueToVoltPb = 1;
    hbat_SendEmpty(HBAT_PROCESS, HBAT_START_SUSPENDED_CHARGE_IND);
  }
  hbat_StartTimer(HBAT_VOLTAGE_TIMER_OP, 109, 11);
  return nullptr;
}

// One round of the temperature window: the average once it is full, 0 while it fills; a
// temperature that cannot be measured (a whole window's readings refused) also counts as
// a full window, with `measurable` false.
bool hbt4_TemperatureRound(bool* measurable) {
  *measurable = true;
  hbt1_24BatTypeMeasureFunc();
  hbt1_22TempMeasureFunc();
  if (v_hbat_TemperatureRefusedInRow >= kTemperatureWindow) {
    *measurable = false;
    return true;
  }
  if (v_hbat_TemperatureKnown == 0) return false;
  t_hbat_Window& w = a_hbat_TemperatureValues;
  const bool filling = w.count < w.size;
  hbat_WindowPut(w, v_hbat_CurrentTemperature);
  if (filling && w.count < w.size) return false;
  v_hbat_TemperatureAverage = hbat_WindowAverage(w);
  tra1_3trace(HBAT_PROCESS, "BatTempCurVal : %08d,  Temp1Aver : %08d", int(v_hbat_CurrentTemperature), int(v_hbat_TemperatureAverage));
  return true;
}

// The temperature while charging: too hot, too cold or not measurable suspends.
const t_OperationDescriptor* hbt4_15TemperatureTreatment(t_FsmObject*) {
  if (v_hbat_TempMeasRequestId != v_hbat_TemperatureMeasureDone) {
    hbat_StartTimer(HBAT_TEMPERATURE_TIMER_OP, 22, 6);
    return nullptr;
  }
  bool measurable = true;
  if (!hbt4_TemperatureRound(&measurable)) {
    hbat_StartTimer(HBAT_TEMPERATURE_TIMER_OP, 22, 6);
    return nullptr;
  }
  if (!measurable || v_hbat_TemperatureAverage >= kSuspendHot || v_hbat_TemperatureAverage <= kSuspendCold) {
    if (!measurable) tra1_3trace(HBAT_PROCESS, "battery temperature not measurable");
    v_hbat_StartSuspendedDueToTempPb = 1;
    hbat_SendEmpty(HBAT_PROCESS, HBAT_START_SUSPENDED_CHARGE_IND);
  }
  hbat_StartTimer(HBAT_TEMPERATURE_TIMER_OP, 109, 11);
  return nullptr;
}

// Suspending: the charge stops; the full-charge time left is kept.
const t_OperationDescriptor* hbt4_09StartSuspendedCharge(t_FsmObject*) {
  dbt3_09DisableCCCVInterrupt();
  hbat_StopTimer(HBAT_END_OF_CHARGE_TIMER_OP);
  v_hbat_StateOfChargeStatus.v_InCharge = 2;
  hbt2_03InformMMI();
  dbt1_04StopChargeInCharge(v_dbat_ChargerConnected, 0, 0, 1);
  v_hbat_RemainingTimeForFullCharge = RtkTimerExtractValue(hbat_Timer(HBAT_FULL_CHARGE_TIMER_OP));
  hbat_StopTimer(HBAT_FULL_CHARGE_TIMER_OP);
  hbat_StopTimer(HBAT_INTERMEDIATE_TIMER_OP);
  hbat_StopTimer(HBAT_VOLTAGE_TIMER_OP);
  tra1_3trace(HBAT_PROCESS, "charge suspended (%s)", v_hbat_StartSuspendedDueToVoltPb != 0 ? "over-voltage" : "temperature");
  return nullptr;
}

// The temperature while suspended: back within 0 .. 59 °C resumes, unless the suspension
// was for over-voltage.
const t_OperationDescriptor* hbt5_04TempTreatement(t_FsmObject*) {
  if (v_hbat_TempMeasRequestId == v_hbat_TemperatureMeasureDone) {
    bool measurable = true;
    if (hbt4_TemperatureRound(&measurable) && measurable && v_hbat_StartSuspendedDueToVoltPb == 0 &&
        v_hbat_TemperatureAverage >= 0 && v_hbat_TemperatureAverage <= kResumeMax) {
      hbat_SendEmpty(HBAT_PROCESS, HBAT_STOP_SUSPENDED_CHARGE_IND);
    }
  }
  hbat_StartTimer(HBAT_TEMPERATURE_TIMER_OP, 1626, 163);
  return nullptr;
}

// Resuming: the charge starts afresh.
const t_OperationDescriptor* hbt5_01StopSuspendedCharge(t_FsmObject*) {
  v_hbat_StartSuspendedDueToTempPb = 0;
  t_hbat_StateofChargeStatus& st = v_hbat_StateOfChargeStatus;
  st.v_BatLevel = v_hbat_StateOfChargeLevel;
  st.v_InCharge = 1;
  st.v_BatteryLow = 0;
  st.v_Battery_at_90_of_charge = 0;
  hbt2_03InformMMI();
  tra1_3trace(HBAT_PROCESS, "charge resumed");
  return hbt4_ChargeStart(v_dbat_ChargerConnected);
}

// A charger change while suspended: the new charger is set up, the charge stays stopped.
const t_OperationDescriptor* hbt5_03UpdateChargerPriority(t_FsmObject* obj) {
  const u8 d = reinterpret_cast<const t_hbat_StartChargeReq*>(obj->u_ReceivedObj.p_MessageAddress)->v_ChargerDetection;
  if ((d & 1) != 0) {
    v_dbat_ChargerConnected = DBT_TRAVEL_CHARGER;
    dpw0_40ChargeOverUSBDisable();
  } else {
    v_dbat_ChargerConnected = DBT_USB;
    dpw0_39ChargeOverUSBEnable();
  }
  dbt1_01SetChargeMode(v_dbat_ChargerConnected, 0, 0, 1);
  dbt1_04StopChargeInCharge(v_dbat_ChargerConnected, 0, 0, 1);
  hbt2_03InformMMI();
  return nullptr;
}

const t_OperationDescriptor* hbt5_07StopSuspendedChargeStartDischarge(t_FsmObject*) {
  v_hbat_StartSuspendedDueToTempPb = 0;
  v_hbat_StartSuspendedDueToVoltPb = 0;
  hbt2_12ReStartDischargeFunc();
  return nullptr;
}

// The end of the charge by time: complete; the supervision resumes 30 s later.
const t_OperationDescriptor* hbt2_16IconeTimerEnded(t_FsmObject*) {
  hbat_StopTimer(HBAT_INTERMEDIATE_TIMER_OP);
  dbt1_04StopChargeInCharge(v_dbat_ChargerConnected, 0, 0, 1);
  hbat_StopTimer(HBAT_VOLTAGE_TIMER_OP);
  hbat_StartTimer(HBAT_DELAY_VOLT_TIMER_OP, 3251, 0);
  hbt2_26StopScrollingBar();
  tra1_3trace(HBAT_PROCESS, "charge complete by time");
  return nullptr;
}

const t_OperationDescriptor* hbt2_18DelayTimeVolt(t_FsmObject*) {
  hbat_StartTimer(HBAT_VOLTAGE_TIMER_OP, 4, 1);
  return nullptr;
}

// The end of the charge by current (the chip's battery-full).
const t_OperationDescriptor* hbt4_07BatCurrLevelInd(t_FsmObject*) {
  heci1_9ModifyBitRegister(HBAT_SEMAPHORE, HBAT_PROCESS, 46, 0x01, 0);
  din3_0GeneralDefense(DIN_NON_FATAL, 0x700407AAu, 0, 0);
  hbt2_26StopScrollingBar();
  hbat_StopTimer(HBAT_FULL_CHARGE_TIMER_OP);
  return nullptr;
}

// The chip reached its regulation voltage: constant voltage from here on.
const t_OperationDescriptor* hbt4_04SaveCVReachedVoltage(t_FsmObject*) {
  v_hbt4_RegulationVoltageAlreadyReached = 1;
  dbt3_10DisableVMAXInterrupt();
  v_hbat_CurrentPhase = 1;
  tra1_3trace(HBAT_PROCESS, "constant voltage");
  return nullptr;
}

const t_OperationDescriptor* hbt4_05ThermalLimOn(t_FsmObject*) {
  v_hbt4_ChageInfo |= 0x01;
  din3_0GeneralDefense(DIN_NON_FATAL, 0x70040500u, 0, 0);
  return nullptr;
}

const t_OperationDescriptor* hbt4_06ThermalLimOff(t_FsmObject*) {
  v_hbt4_ChageInfo &= static_cast<u8>(~0x01);
  din3_0GeneralDefense(DIN_NON_FATAL, 0x70040600u, 0, 0);
  return nullptr;
}

const t_OperationDescriptor* hbt4_13ThermalLimOffInSuspend(t_FsmObject*) {
  v_hbt4_ChageInfo &= static_cast<u8>(~0x01);
  din3_0GeneralDefense(DIN_NON_FATAL, 0x70040D00u, 0, 0);
  return nullptr;
}

}  // namespace

// The start of a charge: constant current, then constant voltage, under the chip's control.
const t_OperationDescriptor* hbt4_ChargeStart(u8 charger) {
  if (charger != DBT_TRAVEL_CHARGER && charger != DBT_USB) {
    din3_0GeneralDefense(DIN_FATAL, 0x70010700u, 0, 0);
    return s_hbat_SUSPENDED_CHARGE;
  }
  if (charger == DBT_USB) dpw0_39ChargeOverUSBEnable();
  v_hbt4_RegulationVoltageAlreadyReached = 0;
  v_hbt4_ChageInfo = 0;
  v_dbat_ChargeResumed = 0;
  hbat_StartTimer(HBAT_FULL_CHARGE_TIMER_OP, kFullChargeTicks, 0);
  hbat_WindowClear(a_hbat_VoltBatValues, 16);
  hbat_StartTimer(HBAT_VOLTAGE_TIMER_OP, 22, 6);
  hbat_StartTimer(HBAT_TEMPERATURE_TIMER_OP, 22, 6);
  dbt1_01SetChargeMode(charger, 0, 0, 1);
  dbt1_02SetChargeHighCurrent(charger, 0, 0, 1);
  dbt3_14RegisterCCCVInterrupt();
  dbt3_16SetCurrentMonitoring();
  v_hbat_CurrentPhase = 0;
  tra1_3trace(HBAT_PROCESS, "charging from the %s: constant current", charger == DBT_USB ? "USB supply" : "travel charger");
  return s_hbat_CCCV_CHARGE;
}

void hbt4_StopCharge() {
  dbt3_09DisableCCCVInterrupt();
  hbat_StopTimer(HBAT_END_OF_CHARGE_TIMER_OP);
}

void hbat_ChargeInitData() {
  v_hbt4_RegulationVoltageAlreadyReached = 0;
  v_hbat_CurrentPhase = 0;
  v_hbt4_ChageInfo = 0;
  v_hbat_StartSuspendedDueToTempPb = 0;
  v_hbat_StartSuspendedDueToVoltPb = 0;
  v_hbat_RemainingTimeForFullCharge = 0;
}

const t_OperationDescriptor s_hbat_CCCV_CHARGE[] = {
    RTK_FSM_ROW(hbt4_16StopChargeStartDischarge, s_hbat_DISCHARGE, MOBI_HBAT_START_DISCHARGE_REQ),
    RTK_FSM_ROW(hbt1_02InitCharge, RTK_NEXT_STATE_FROM_HANDLER, MOBI_HBAT_START_CHARGE_REQ),
    RTK_FSM_ROW(hbt1_29DoNothing, nullptr, HBACK_STARTED_IND),
    RTK_FSM_ROW(hbt1_04UpdateMobileState, nullptr, MOBI_HBAT_POWER_CONSUMPTION_UPDATE_IND),
    RTK_FSM_ROW(hbt2_05AdcResults, nullptr, MOBI_HA2D_READ_CNF),
    RTK_FSM_ROW(hbt1_06ErrorTreatmentHA2D, nullptr, MOBI_HA2D_READ_ERR),
    RTK_FSM_ROW(hbt4_04SaveCVReachedVoltage, nullptr, HBAT_REG_VOLTAGE_REACHED_INT),
    RTK_FSM_ROW(hbt4_05ThermalLimOn, nullptr, HBAT_CHARGE_THERMAL_LIMITED_INT),
    RTK_FSM_ROW(hbt4_06ThermalLimOff, nullptr, HBAT_CHARGE_UNLIMITED_INT),
    RTK_FSM_ROW(hbt4_07BatCurrLevelInd, nullptr, HBAT_END_OF_CHARGE_TIMER_OP),
    RTK_FSM_ROW(hbt4_08BatVoltLevelInd, nullptr, HBAT_VOLTAGE_TIMER_OP),
    RTK_FSM_ROW(hbt4_15TemperatureTreatment, nullptr, HBAT_TEMPERATURE_TIMER_OP),
    RTK_FSM_ROW(hbt2_16IconeTimerEnded, nullptr, HBAT_FULL_CHARGE_TIMER_OP),
    RTK_FSM_ROW(hbt4_09StartSuspendedCharge, s_hbat_SUSPENDED_CHARGE, HBAT_START_SUSPENDED_CHARGE_IND),
    RTK_FSM_ROW(hbt2_18DelayTimeVolt, nullptr, HBAT_DELAY_VOLT_TIMER_OP),
    RTK_FSM_ROW(hbt1_29DoNothing, nullptr, RTK_OP_DEFAULT),
};

const t_OperationDescriptor s_hbat_SUSPENDED_CHARGE[] = {
    RTK_FSM_ROW(hbt5_07StopSuspendedChargeStartDischarge, s_hbat_DISCHARGE, MOBI_HBAT_START_DISCHARGE_REQ),
    RTK_FSM_ROW(hbt5_03UpdateChargerPriority, nullptr, MOBI_HBAT_START_CHARGE_REQ),
    RTK_FSM_ROW(hbt1_04UpdateMobileState, nullptr, MOBI_HBAT_POWER_CONSUMPTION_UPDATE_IND),
    RTK_FSM_ROW(hbt2_05AdcResults, nullptr, MOBI_HA2D_READ_CNF),
    RTK_FSM_ROW(hbt1_06ErrorTreatmentHA2D, nullptr, MOBI_HA2D_READ_ERR),
    RTK_FSM_ROW(hbt5_04TempTreatement, nullptr, HBAT_TEMPERATURE_TIMER_OP),
    RTK_FSM_ROW(hbt5_01StopSuspendedCharge, RTK_NEXT_STATE_FROM_HANDLER, HBAT_STOP_SUSPENDED_CHARGE_IND),
    RTK_FSM_ROW(hbt4_05ThermalLimOn, nullptr, HBAT_CHARGE_THERMAL_LIMITED_INT),
    RTK_FSM_ROW(hbt4_13ThermalLimOffInSuspend, nullptr, HBAT_CHARGE_UNLIMITED_INT),
    RTK_FSM_ROW(hbt1_29DoNothing, nullptr, RTK_OP_DEFAULT),
};

// ---- the backup battery ------------------------------------------------------------------------------
// HBACK charges the clock's backup battery in periods: 360 minutes first, then 60 minutes
// after every pause of 1,440, while the battery's temperature allows it.
namespace {

constexpr s32 kBackupMinToCharge = -15, kBackupMaxToCharge = 85;
constexpr s32 kBackupMinToRestart = -10, kBackupMaxToRestart = 80;
constexpr u32 kFirstPeriodMin = 360, kPeriodMin = 60, kPauseMin = 1440;
constexpr u32 kTicksPerMinute = 6480;

u32 v_hback_SavedRemainingTime = 0;

t_TimerID hback_Timer(t_OperationType op) { return (static_cast<t_TimerID>(HBACK_PROCESS) << 16) | op; }
void hback_Start(t_OperationType op, u32 ticks, u32 precision) {
  RtkStartTimer(hback_Timer(op), Rtk06_3DetermineTaskNumber(HBACK_PROCESS), ticks, 0, precision);
}
void hback_Self(t_OperationType op) {
  Rtk05_2SendMsgToProcess(HBACK_PROCESS, HBACK_PROCESS, op, RtkGetMemory(sizeof(t_MsgHeader)));
}
bool within(s32 average, s32 min_deg, s32 max_deg) { return average >= min_deg * 1000000 && average <= max_deg * 1000000; }
void hback_Register53(u8 mask, u8 set) { heci1_9ModifyBitRegister(HBACK_SEMAPHORE, HBACK_PROCESS, 53, mask, set); }

const t_OperationDescriptor* hback1_01StartInitialisation(t_FsmObject*) {
  const u8 value = 0x65 | 0x10;  // constant current and voltage, the higher charge voltage
  heci1_6WriteRegister(HBACK_SEMAPHORE, HBACK_PROCESS, 53, &value, 1);
  v_hback_SavedRemainingTime = kFirstPeriodMin * kTicksPerMinute + 1;
  hback_Start(HBACK_TEMPERATURE_TIMER_OP, 1626, 217);
  Rtk05_2SendMsgToProcess(HBACK_PROCESS, HBAT_PROCESS, HBACK_STARTED_IND, RtkGetMemory(sizeof(t_MsgHeader)));
  return nullptr;
}

// A period starts with the time left, when the temperature allows.
const t_OperationDescriptor* hback1_07CheckConditionToStartCharge(t_FsmObject*) {
  if (v_hback_SavedRemainingTime <= 217) v_hback_SavedRemainingTime = 218;
  hback_Start(HBACK_PERIOD_TIMER_OP, v_hback_SavedRemainingTime, 217);
  hback_Self(within(v_hbat_TemperatureAverage, kBackupMinToRestart, kBackupMaxToRestart) ? HBACK_START_CHARGE_IND
                                                                                          : HBACK_SUSPEND_CHARGE_IND);
  hback_Start(HBACK_TEMPERATURE_TIMER_OP, 6501, 217);
  return nullptr;
}

const t_OperationDescriptor* hback1_02StartChargePeriode(t_FsmObject*) {
  hback_Register53(0x41, 1);
  tra1_3trace(HBACK_PROCESS, "backup battery charging");
  return nullptr;
}

const t_OperationDescriptor* hback1_04StartSuspendedCharge(t_FsmObject*) {
  hback_Register53(0x41, 0);
  v_hback_SavedRemainingTime = RtkTimerExtractValue(hback_Timer(HBACK_PERIOD_TIMER_OP));
  RtkStopTimer(hback_Timer(HBACK_PERIOD_TIMER_OP));
  tra1_3trace(HBACK_PROCESS, "backup battery charge held off");
  return nullptr;
}

// The period is over: a pause, then a shorter period.
const t_OperationDescriptor* hback1_03StartStopChargePeriode(t_FsmObject*) {
  hback_Register53(0x41, 0);
  v_hback_SavedRemainingTime = kPeriodMin * kTicksPerMinute + 1;
  RtkStopTimer(hback_Timer(HBACK_TEMPERATURE_TIMER_OP));
  hback_Start(HBACK_PAUSE_TIMER_OP, kPauseMin * kTicksPerMinute + 1, 217);
  tra1_3trace(HBACK_PROCESS, "backup battery period over: pause");
  return nullptr;
}

const t_OperationDescriptor* hback1_05TempTreatment(t_FsmObject*) {
  if (!within(v_hbat_TemperatureAverage, kBackupMinToCharge, kBackupMaxToCharge)) hback_Self(HBACK_SUSPEND_CHARGE_IND);
  hback_Start(HBACK_TEMPERATURE_TIMER_OP, 6501, 217);
  return nullptr;
}

const t_OperationDescriptor* hback1_06TempTreatmentSuspended(t_FsmObject*) {
  const s32 t = v_hbat_TemperatureAverage;
  if (t > kBackupMinToRestart * 1000000 && t < kBackupMaxToRestart * 1000000) {
    hback_Self(HBACK_START_CHARGE_IND);
    hback_Start(HBACK_PERIOD_TIMER_OP, v_hback_SavedRemainingTime <= 217 ? 218 : v_hback_SavedRemainingTime, 217);
  }
  hback_Start(HBACK_TEMPERATURE_TIMER_OP, 6501, 217);
  return nullptr;
}

// Any other operation is a fatal report with the state's code.
template <u32 kStateCode>
const t_OperationDescriptor* hback1_00Error(t_FsmObject* obj) {
  din3_0GeneralDefense(DIN_FATAL, 0x03000000u + (kStateCode << 16) + RtkObjectOperation(obj), 0, 0);
  return nullptr;
}

}  // namespace

const t_OperationDescriptor s_hback_INIT[] = {
    RTK_FSM_ROW(hback1_01StartInitialisation, nullptr, HBACK_START_REQ),
    RTK_FSM_ROW(hback1_07CheckConditionToStartCharge, nullptr, HBACK_TEMPERATURE_TIMER_OP),
    RTK_FSM_ROW(hback1_02StartChargePeriode, s_hback_CHARGE, HBACK_START_CHARGE_IND),
    RTK_FSM_ROW(hback1_04StartSuspendedCharge, s_hback_SUSPENDED_CHARGE, HBACK_SUSPEND_CHARGE_IND),
    RTK_FSM_ROW(hback1_00Error<241>, nullptr, RTK_OP_DEFAULT),
};
const t_OperationDescriptor s_hback_CHARGE[] = {
    RTK_FSM_ROW(hback1_04StartSuspendedCharge, s_hback_SUSPENDED_CHARGE, HBACK_SUSPEND_CHARGE_IND),
    RTK_FSM_ROW(hback1_03StartStopChargePeriode, nullptr, HBACK_PERIOD_TIMER_OP),
    RTK_FSM_ROW(hback1_07CheckConditionToStartCharge, nullptr, HBACK_PAUSE_TIMER_OP),
    RTK_FSM_ROW(hback1_02StartChargePeriode, nullptr, HBACK_START_CHARGE_IND),
    RTK_FSM_ROW(hback1_05TempTreatment, nullptr, HBACK_TEMPERATURE_TIMER_OP),
    RTK_FSM_ROW(hback1_00Error<242>, nullptr, RTK_OP_DEFAULT),
};
const t_OperationDescriptor s_hback_SUSPENDED_CHARGE[] = {
    RTK_FSM_ROW(hback1_02StartChargePeriode, s_hback_CHARGE, HBACK_START_CHARGE_IND),
    RTK_FSM_ROW(hback1_06TempTreatmentSuspended, nullptr, HBACK_TEMPERATURE_TIMER_OP),
    RTK_FSM_ROW(hback1_00Error<243>, nullptr, RTK_OP_DEFAULT),
};

namespace {
constexpr t_StateName a_hback_StateNames[] = {
    {s_hback_INIT, "s_hback_INIT"}, {s_hback_CHARGE, "s_hback_CHARGE"}, {s_hback_SUSPENDED_CHARGE, "s_hback_SUSPENDED_CHARGE"}};
constexpr t_NameRow a_hback_OperationNames[] = {
    {HBACK_START_REQ, "HBACK_START_REQ"},
    {HBACK_START_CHARGE_IND, "HBACK_START_CHARGE_IND"},
    {HBACK_SUSPEND_CHARGE_IND, "HBACK_SUSPEND_CHARGE_IND"},
    {HBACK_PERIOD_TIMER_OP, "HBACK_PERIOD_TIMER"},
    {HBACK_PAUSE_TIMER_OP, "HBACK_PAUSE_TIMER"},
    {HBACK_TEMPERATURE_TIMER_OP, "HBACK_TEMPERATURE_TIMER"},
};
}  // namespace

const t_ProcessNames s_NAMES_HBACK = {"HBACK", a_hback_StateNames, a_hback_OperationNames, {}};
