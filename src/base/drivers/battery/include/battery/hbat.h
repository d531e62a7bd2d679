// The battery handler HBAT (process 65, task 17): it measures the battery's voltage,
// temperature and type through the ADC handler (8), turns the averaged voltage into a
// level of six steps (0, 5, ... 25; 255 not yet determined), reports it to the
// environment process (9), asks ENV to switch off when the battery is empty, and
// supervises charging (constant current, then constant voltage) while a charger is in.
// The backup-battery process HBACK (67) shares its task.
//
//   s_hbat_INIT --0x4110--> s_hbat_DISCHARGE --0x4108--> s_hbat_CCCV_CHARGE
//        \--0x4108--> s_hbat_CCCV_CHARGE <--0x416B-- s_hbat_SUSPENDED_CHARGE
//   s_hbat_CCCV_CHARGE --0x4163 (too hot, too cold, over-voltage)--> s_hbat_SUSPENDED_CHARGE
//   either charging state --0x4110--> s_hbat_DISCHARGE
//
// Units: microvolts, millionths of a degree Celsius, kernel ticks of 9.23 ms.
#pragma once

#include "base/types.h"
#include "kernel/rtk.h"

constexpr t_ProcessName HBAT_PROCESS = 65;
constexpr t_ProcessName HBACK_PROCESS = 67;
constexpr t_SemaphoreId HBAT_SEMAPHORE = 25;
constexpr t_SemaphoreId HBACK_SEMAPHORE = 33;

enum t_hbat_Operation : t_OperationType {
  MOBI_HBAT_INIT_REQ = 0x4100,             // t_hbat_InitReq, from ENV
  MOBI_HBAT_INIT_CNF = 0x4101,             // header only, to ENV
  MOBI_HBAT_START_CHARGE_REQ = 0x4108,     // t_hbat_StartChargeReq
  MOBI_HBAT_START_DISCHARGE_REQ = 0x4110,  // header only
  MOBI_HBAT_POWER_CONSUMPTION_UPDATE_IND = 0x411B,  // t_hbat_PowerConsumptionUpdateInd
  MOBI_HBAT_CHARGE_LEVEL_IND = 0x4123,     // t_hbat_BatteryStatusInd, to ENV
  MOBI_HBAT_CHARGE_FULLED = 0x412B,        // header only, to the user interface
  MOBI_HBAT_SWITCH_OFF_REQ = 0x4130,       // header only, to ENV
  HBAT_CHARGE_RESUMED_INT = 0x413B,
  HBAT_REG_VOLTAGE_REACHED_INT = 0x4143,
  HBAT_CHARGE_THERMAL_LIMITED_INT = 0x414B,
  HBAT_CHARGE_UNLIMITED_INT = 0x4153,
  HBAT_CHARGE_CURRENT_INT = 0x415B,
  HBAT_START_SUSPENDED_CHARGE_IND = 0x4163,
  HBAT_STOP_SUSPENDED_CHARGE_IND = 0x416B,
  HBAT_STOP_USB_SUSPEND_STATE_IND = 0x4173,
  HBACK_START_REQ = 0x4300,                // header only, HBAT to HBACK
  HBACK_STARTED_IND = 0x4309,              // header only, HBACK to HBAT
  HBACK_START_CHARGE_IND = 0x4313,
  HBACK_SUSPEND_CHARGE_IND = 0x431B,
};
// Timers: identifier (process << 16) | operation.
enum t_hbat_TimerOperation : t_OperationType {
  HBAT_FULL_CHARGE_TIMER_OP = 0x4106,
  HBAT_TEMPERATURE_TIMER_OP = 0x410E,
  HBAT_VOLTAGE_TIMER_OP = 0x4116,
  HBAT_RESTART_DISCHARGE_TIMER_OP = 0x411E,
  HBAT_BURST_TIMER_OP = 0x4126,
  HBAT_BURST_DELAY_TIMER_OP = 0x412E,
  HBAT_INTERMEDIATE_TIMER_OP = 0x4136,
  HBAT_END_OF_CHARGE_TIMER_OP = 0x413E,
  HBAT_DELAY_VOLT_TIMER_OP = 0x414E,
  HBACK_PERIOD_TIMER_OP = 0x4306,
  HBACK_PAUSE_TIMER_OP = 0x430E,
  HBACK_TEMPERATURE_TIMER_OP = 0x4316,
};

struct t_hbat_InitReq {  // 0x4100
  t_MsgHeader s_Header;
  u8 v_MobileStart;  // bit 7: start after a crash; bit 4: refused
  u8 v_InitType;     // ENV's v_env_InitType
};
struct t_hbat_StartChargeReq {  // 0x4108
  t_MsgHeader s_Header;
  u8 v_MobileState;       // 1 the handset is on
  u8 v_ChargerDetection;  // bit 0 travel charger present, bit 1 USB charger present
};
struct t_hbat_PowerConsumptionUpdateInd {  // 0x411B
  t_MsgHeader s_Header;
  u32 v_NewPowerMode;  // 0 communication start, 1 end, 2 backlight on, 3 backlight off
};
struct t_hbat_BatteryStatusInd {  // 0x4123
  t_MsgHeader s_Header;
  u8 v_BatLevel;
  u8 v_InCharge;   // 1 charging, 2 suspended
  u8 v_BatteryLow;
  u8 v_90_of_charge_reached;
  u8 v_ChargerUsed;  // v_dbat_ChargerConnected: 0 travel, 1 USB, 2 none
};

constexpr u8 HBAT_LEVEL_UNKNOWN = 255;

// The status reported last.
struct t_hbat_StateofChargeStatus {
  u8 v_BatLevel;
  u8 v_InCharge;
  u8 v_BatteryLow;
  u8 v_Battery_at_90_of_charge;
};
extern t_hbat_StateofChargeStatus v_hbat_StateOfChargeStatus;
extern u8 v_hbat_ChargeStatusForDebug;  // v_InCharge, or 3 once the charge is complete
extern u16 v_hbt1_AdcValue;             // the battery reading kept with a power-off cause
extern s32 v_hbat_TemperatureAverage;
extern s32 v_hbat_Voltage1Average;
extern u8 v_hbat_TemperatureKnown;      // 1 once a measured temperature was accepted
// The battery handler's debug-screen flag (set while the settings' engineering screen shows
// battery data); the keypad handler clears it when the on key is pressed.
extern u8 v_hbat_BatteryDebugScreen;

// Direct calls.
u32 hbt1_31GetBatVoltageInVolt(s32* out);  // 0 and the latest voltage; 1 while none was measured
void hbt1_32SetBatVoltageInVolt(s32 value);
u32 hbt1_13USBEnterSuspendState();
void hbt1_14USBLeaveSuspendState(u32 current_ma);
void hbt1_37VoidFunction();

// The processes (instance 0 of each created by the kernel configuration).
extern const t_OperationDescriptor s_hbat_INIT[];
extern const t_OperationDescriptor s_hbat_DISCHARGE[];
extern const t_OperationDescriptor s_hbat_CCCV_CHARGE[];
extern const t_OperationDescriptor s_hbat_SUSPENDED_CHARGE[];
extern const t_ProcessNames s_NAMES_HBAT;
extern const t_OperationDescriptor s_hback_INIT[];
extern const t_OperationDescriptor s_hback_CHARGE[];
extern const t_OperationDescriptor s_hback_SUSPENDED_CHARGE[];
extern const t_ProcessNames s_NAMES_HBACK;

// The data of both processes back to their power-on values (the protected level excepted,
// which a cold start clears and a restart keeps).
void hbat_InitData();
// Part of the protected RAM: cleared at a cold start only.
void hbat_ClearProtected();
