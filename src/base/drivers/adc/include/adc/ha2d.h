// The ADC handler HA2D (process 8, task 4): one analogue measurement per request message,
// converted into physical units with the calibration of parameter section 18.
//
// Kinds: 1 battery voltage, 2 battery identification (raw) or charge current (converted),
// 3 temperature, 4 accessory voltage. Timings: 5 during a transmit burst, 6 at the next
// measurement slot, 7 at once. Modes: 0 raw, 1 converted. Voltages in microvolts,
// temperatures in millionths of a degree Celsius.
#pragma once

#include "base/types.h"
#include "drivers/kid.h"
#include "kernel/rtk.h"

constexpr t_ProcessName HA2D_PROCESS = 8;
typedef u32 t_ha2dDevInst;
typedef u32 t_ha2dError;

enum t_ha2d_Operation : t_OperationType {
  MOBI_HA2D_READ_REQ = 0x0800,
  MOBI_HA2D_READ_CNF = 0x0809,
  MOBI_HA2D_READ_ERR = 0x0812,
  MOBI_HA2D_CONVERT_TO_ADC_REQ = 0x0818,
  MOBI_HA2D_CONVERT_TO_ADC_CNF = 0x0821,
  MOBI_HA2D_READ_READY_CNF = 0x0829,
};
constexpr t_ha2dDevInst HA2D_BATTERY_VOLTAGE = 1;
constexpr t_ha2dDevInst HA2D_BATTERY_ID = 2;
constexpr t_ha2dDevInst HA2D_TEMPERATURE = 3;
constexpr t_ha2dDevInst HA2D_ACCESSORY = 4;
constexpr u8 HA2D_TIME_BURST = 5;
constexpr u8 HA2D_TIME_NEXT_SLOT = 6;
constexpr u8 HA2D_TIME_AT_ONCE = 7;

struct t_Ha2dReadRequest {
  t_MsgHeader s_Header;
  t_ha2dDevInst v_RequestedAdc;
  u16 v_RequestId;
  u8 v_RequesterId;
  u8 v_AdcMode;
  u8 v_MeasTime;
};
struct t_Ha2dReadConfirm {
  t_MsgHeader s_Header;
  t_ha2dDevInst v_RequestedAdc;
  s32 v_AdcValue;
  u16 v_RequestId;
  u8 v_MeasTime;
  u8 v_BurstPower;
};
struct t_Ha2dReadError {
  t_MsgHeader s_Header;
  t_ha2dDevInst v_RequestedAdc;
  t_ha2dError v_ErrorCode;
  u16 v_RequestId;
};
struct t_Ha2dConvertRawToAdcRequest {
  t_MsgHeader s_Header;
  t_ha2dDevInst v_RequestedAdc;
  u16 v_RawValue;
  u8 v_MeasTime;
};
struct t_Ha2dConvertRawToAdcConfirm {
  t_MsgHeader s_Header;
  s32 v_AdcValue;
  t_ha2dError v_ErrorCode;
};
struct t_Ha2dReadReadyConfirm {
  t_MsgHeader s_Header;
  t_kidIORB* p_ThisIORB;
};

// The calibration record as it is kept in parameter section 18: after the 8-byte section
// header, eight signed 32-bit little-endian words in this order.
struct t_hee_AdcDataParam {
  s32 v_hee_BatteryVoltageCoefAuxadc;
  s32 v_hee_BatteryVoltageOffsetAuxadc;
  s32 v_hee_BatteryVoltageCoefGpadc;
  s32 v_hee_BatteryVoltageOffsetGpadc;
  s32 v_hee_ChargeCurrentCoef;
  s32 v_hee_ChargeCurrentOffset;
  s32 v_hee_AudioCoef;
  s32 v_hee_AudioOffset;
};
constexpr u32 HEE_ADC_PARAM_OFFSET = 8;
// Reads the record from the RAM image (byte by byte).
t_hee_AdcDataParam ha2d_ReadCalibration();

// The conversions (the raw value is 12-bit two's complement).
s32 ha2d1_101AdcBatVoltConvert(u16 raw, u8 timing);
s32 ha2d1_100AdcParamConvert(u16 raw, t_ha2dDevInst kind);

void ha2d1_0Init();
extern const t_OperationDescriptor s_ha2d_Idle[];
extern const t_ProcessNames s_NAMES_HA2D;
extern u32 v_ha2d_RequestIdCount;
