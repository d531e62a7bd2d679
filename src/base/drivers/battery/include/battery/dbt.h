// The charger driver (dbt): the power-management chip's charger for the battery handler,
// through HECI on semaphore 25 with requester 65, in the caller's task.
//
// Charger codes: 0 travel charger, 1 USB supply, 2 none. Input configurations: 0 single,
// 1 dual. A non-zero reserved argument makes a high-level call do nothing; an unknown
// charger code is a fatal report (0x710101nn .. 0x710105nn by call).
#pragma once

#include "base/types.h"

constexpr u8 DBT_TRAVEL_CHARGER = 0;
constexpr u8 DBT_USB = 1;
constexpr u8 DBT_NO_CHARGER = 2;

extern u8 v_dbat_ChargerConnected;
extern u8 v_IPreVChag, v_IPreVBus, v_IFastVChag, v_IFastVBus, v_ITopOff;
extern u8 v_dbat_USBChargeNotAllowedDueToSuspend;
extern u8 v_dbat_ChargeResumed;
extern u8 v_hbat_USBCurrentAllowed;  // 1: 100 mA, 2: 500 mA

// The battery parameters the driver reads (parameter section 3, offsets after the
// section's start; the block's layout beyond these belongs to the battery handler).
constexpr u32 HEE_BAT_VPSELECT_OFFSET = 8;
constexpr u32 HEE_BAT_CMAIN_RATE_LOW_OFFSET = 9;
constexpr u32 HEE_BAT_CUSB_RATE_LOW_OFFSET = 10;

void dbt1_01SetChargeMode(u8 charger, u32 reserved1, u32 reserved2, u8 config);
void dbt1_02SetChargeHighCurrent(u8 charger, u32 reserved1, u32 reserved2, u8 config);
void dbt1_03SetChargeLowCurrent(u8 charger, u32 reserved1, u32 reserved2, u8 config);
void dbt1_04StopChargeInCharge(u8 charger, u32 reserved1, u32 reserved2, u8 config);
void dbt1_05StopChargeInDischarge(u8 charger, u32 reserved1, u32 reserved2, u8 config);
u8 dbt1_10ReadBVMCRegister();
void dbt1_11SetBVMCRegister(u8 value);
void dbt3_04SetCURRAT1Register(u8 rate);
void dbt3_05SetCURRAT2Register(u8 rate);
void dbt3_09DisableCCCVInterrupt();
void dbt3_10DisableVMAXInterrupt();
u8 dbt3_11CheckThermalLimit();
void dbt3_14RegisterCCCVInterrupt();
void dbt3_16SetCurrentMonitoring();
void dbt3_26ChargeSoftResumed();

// The battery handler's interrupt routines, which belong to the charging control; their
// first slice here: a trace each.
void hbt4_20VMAXInterruprTreatment();
void hbt4_22THLIMOFFInterruprTreatment();
void hbt4_23THLIMONInterruprTreatment();
void hbt4_24BATFULInterruprTreatment();

void dbt_InitData();
