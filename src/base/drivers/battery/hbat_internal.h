// What the battery handler's files share: the measurement windows and requests, the status
// to ENV, the discharge restart, and the handlers that several state tables name.
#pragma once

#include "adc/ha2d.h"
#include "battery/hbat.h"

struct t_hbat_Window {
  s32 values[16];
  u8 count;  // filled entries
  u8 size;   // 16 for the voltage, 4 for the temperature
};
extern t_hbat_Window a_hbat_VoltBatValues;
extern t_hbat_Window a_hbat_TemperatureValues;
void hbat_WindowClear(t_hbat_Window& w, u8 size);
void hbat_WindowPut(t_hbat_Window& w, s32 v);  // appends, or shifts the oldest out once full
s32 hbat_WindowAverage(const t_hbat_Window& w);

extern u8 v_hbat_StateOfChargeLevel;  // the working level (protected RAM)
extern s32 v_hbat_BatVoltageCurrentVal;
extern s32 v_hbat_CurrentTemperature;
extern u16 v_hbat_BatVoltRequestId, v_hbat_BatVoltageMeasureDone;
extern u16 v_hbat_TempMeasRequestId, v_hbat_TemperatureMeasureDone;
extern u8 v_hbat_Status;
extern u8 v_hbat_BatteryLevelAlreadyDetermined;
// Temperature readings refused one after the other (outside -40 °C .. 75 °C): a battery
// whose sensor is open or shorted gives nothing else.
extern u8 v_hbat_TemperatureRefusedInRow;

t_TimerID hbat_Timer(t_OperationType op);
void hbat_StartTimer(t_OperationType op, u32 ticks, u32 precision);
void hbat_StopTimer(t_OperationType op);
void hbat_SendEmpty(t_ProcessName to, t_OperationType op);

u32 hbt1_23BatVoltageMeasureFunc();
u32 hbt1_22TempMeasureFunc();
void hbt1_24BatTypeMeasureFunc();
void hbt2_03InformMMI();
void hbt2_12ReStartDischargeFunc();
void hbt_TakeResult(const t_Ha2dReadConfirm* cnf);

const t_OperationDescriptor* hbt1_02InitCharge(t_FsmObject* obj);
const t_OperationDescriptor* hbt1_04UpdateMobileState(t_FsmObject* obj);
const t_OperationDescriptor* hbt2_05AdcResults(t_FsmObject* obj);
const t_OperationDescriptor* hbt1_06ErrorTreatmentHA2D(t_FsmObject* obj);
const t_OperationDescriptor* hbt1_29DoNothing(t_FsmObject* obj);
const t_OperationDescriptor* hbt4_16StopChargeStartDischarge(t_FsmObject* obj);

// Charging (hbt4_charge.cpp): the start of a charge with the chosen charger gives the next
// state; the stop leaves the chip's charger off.
const t_OperationDescriptor* hbt4_ChargeStart(u8 charger);
void hbt4_StopCharge();
void hbat_ChargeInitData();
