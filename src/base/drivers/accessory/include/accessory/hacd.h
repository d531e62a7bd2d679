// The accessory detection process HACD (process 10, task 5): chargers on the two supply
// inputs, the factory jig and wired headsets, debounced from the power-management chip's
// comparator interrupts (through HECI) and reported to the environment process (9).
#pragma once

#include "base/types.h"
#include "kernel/rtk.h"

constexpr t_ProcessName HACD_PROCESS = 10;
constexpr t_ProcessName HACD_ENV_PROCESS = 9;
constexpr t_ProcessName HACD_ADC_PROCESS = 8;
constexpr t_SemaphoreId HACD_SEMAPHORE = 28;

enum t_hacd_SupplyType : u8 { NO_POWERSUPPLY = 0, NORMAL_POWER = 1, USB_POWER = 2, USB_HOST = 3, USB_CHARGER = 4 };

enum t_hacd_Operation : t_OperationType {
  MOBI_HACD_INIT_REQ = 2696,
  HACD_INIT_CNF = 2561,
  HACD_PLUG_IN_IND = 2571,
  HACD_PLUG_OUT_IND = 2579,
  HACD_REMOTE_HEADSET_IND = 2587,
  HARI_HACD_ACCESSORY_DETECT_IND = 2595,
  HARI_HACD_ACCESSORY_REMOVE_IND = 2603,
  HARI_HACD_REMOTE_PRESS_IND = 2611,
  HARI_HACD_REMOTE_RELEASE_IND = 2627,
  HARI_HACD_CHARGER_PLUG_IND = 2635,
  HARI_HACD_CHARGER_UNPLUG_IND = 2643,
  HARI_HACD_JIG_PLUG_IND = 2755,
  HARI_HACD_JIG_UNPLUG_IND = 2763,
  HARI_HACD_AUDIO_ACCESSORY_PLUG_IND = 2731,
  HARI_HACD_AUDIO_ACCESSORY_UNPLUG_IND = 2739,
  MOBI_AUDIO_OPEN_REQ = 2704,
  MOBI_AUDIO_CLOSE_REQ = 2712,
  HACD_TEST_ACCESSORY_CON = 2774,
  HACD_JACK_DEBOUNCE_TIMER_OP = 2654,
  HACD_REMOTE_DEBOUNCE_TIMER_OP = 2662,
  HACD_MAIN_DEBOUNCE_TIMER_OP = 2670,
  HACD_SECOND_DEBOUNCE_TIMER_OP = 2694,
  HACD_REMOTE_HELD_TIMER_OP = 2678,
  HACD_RECOGNITION_TIMER_OP = 2686,
  HACD_RECHECK_TIMER_OP = 166,
};

struct t_hacd_AccessoryMsg {  // HACD_INIT_CNF, HACD_PLUG_IN_IND, HACD_PLUG_OUT_IND
  t_MsgHeader s_Header;
  u32 v_Accessory;
};
struct t_hacd_ChargerMsg {  // HARI_HACD_CHARGER_PLUG_IND / _UNPLUG_IND
  t_MsgHeader s_Header;
  t_hacd_SupplyType v_eChargerType;
};
struct t_hacd_RemoteMsg {
  t_MsgHeader s_Header;
  u8 v_RemoteType;
};

constexpr u32 HACD_CONNECTED_CHARGER = 0x01;
constexpr u32 HACD_CONNECTED_JIG = 0x02;
constexpr u32 HACD_CONNECTED_USB = 0x04;
constexpr u32 HACD_CONNECTED_HEADSET = 0x10;
constexpr u32 HACD_RECHECK_ARG = 102;

void hacd1_00Init();
extern const t_OperationDescriptor s_hacd_NotInitialised[];
extern const t_ProcessNames s_NAMES_HACD;

u8 hacd0_13ChargerState();
u8 hacd0_14JigState();
t_hacd_SupplyType hacd0_26GetChargerStateFromPMU();
u8 hacd0_33IsUSBChargerConnected();
void hacd0_34CheckAccessoryStatusAfterModeChange(u32 argument);

extern u32 v_hacd_ConnectedDev;
extern u32 v_hacd_AccessoryStatus;
extern u16 a_AudioAccessoryADC[10];
