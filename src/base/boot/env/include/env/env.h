// The environment process ENV (process 9, one instance, hosted by task 5): it sequences the
// handset's power-on and power-off.
//
// The background task sends it exactly one start message, whose operation is the start
// type; ENV then brings the system up in a fixed order of requests and confirms. This is
// the first slice of ENV: the initialisation state takes the start message, starts the
// frame interrupt and the power-management chip, then the flash manager, the volumes of
// category 1, the parameter store, the hardware layer, the serial line and the trace
// link, in that order; the rest of the sequence grows here.
#pragma once

#include "base/types.h"
#include "kernel/rtk.h"

constexpr t_ProcessName ENV_PROCESS = 9;

// Start messages (header only), from the background task.
enum t_env_Operation : t_OperationType {
  HARI_ENV_INIT_ON_REQ = 0x0910,       // normal start
  HARI_ENV_INIT_ERROR_REQ = 0x0918,    // start after a fatal error
  HARI_ENV_INIT_RESTART_REQ = 0x0920,  // software restart
  HARI_ENV_INIT_TAT_REQ = 0x0928,      // factory-test start
  HARI_ENV_INIT_SSITT_REQ = 0x0930,    // serial-link-test start
  HARI_ENV_ONKEY_IND = 0x0903,         // header only: the on-key asks to switch on or off
  HARI_ENV_LOWVOLT_IND = 0x090B,       // the SIM supply fell below the battery's limit (header only)
  HARI_ENV_ONKEY_DETECT_IND = 0x0933,  // t_env_OnkeyDetectInd
  MOBI_ENV_START_IND = 0x0953,         // t_env_StartInd, to the SIM-access supervisor (37)
  MOBI_ENV_PLUG_IN_IND = 0x095B,       // t_env_PlugInd
  MOBI_ENV_PLUG_OUT_IND = 0x0963,      // t_env_PlugInd
  MOBI_ENV_SWITCHOFF_REQ = 0x0968,     // t_env_SwitchOffReq: 1 confirms, anything else cancels
  MOBI_ENV_SWITCHOFF_IND = 0x096B,     // t_env_SwitchOffInd, to process 45
  MOBI_ENV_COM_START_REQ = 0x0970,     // header only
  MOBI_ENV_COM_END_REQ = 0x0978,       // header only
  MOBI_ENV_RADIO_ON_REQ = 0x0988,      // header only, from process 48
  MOBI_ENV_RADIO_ON_CNF = 0x0989,
  MOBI_ENV_RADIO_OFF_REQ = 0x0990,
  MOBI_ENV_RADIO_OFF_CNF = 0x0991,
  MOBI_ENV_REMOTE_HEADSET_PRESSED_IND = 0x099B,  // header only, to the user interface
  MOBI_ENV_REMOTE_HEADSET_INFO_IND = 0x09A3,     // t_env_RemoteHeadsetInfoInd
  MOBI_ENV_BAT_STATUS_IND = 0x09AB,    // t_env_BatStatusInd, to process 45
  MOBI_ENV_MEA_INIT_SYSTEM_RSP = 0x092C,
  MOBI_ENV_MEA_INIT_RSP = 0x9D0C,
  MOBI_ENV_TRANSFER_START_REQ = 0x9D18,
  MOBI_ENV_TRANSFER_STOP_REQ = 0x9D20,
  MOBI_ENV_BT_INIT_REQ = 0x9D38,       // header only, to the Bluetooth stack (73)
  MOBI_ENV_SELECT_USB_PROFILE_REQ = 0x9D48,
};
// ENV's timers: identifier (9 << 16) | operation; the expiry arrives as the operation.
enum t_env_TimerOperation : t_OperationType {
  ENV_ONKEY_TIMER_OP = 0x09B6,      // on-key inhibition
  ENV_RECONF_TIMER_OP = 0x09BE,     // a quiet minute clears the count of fatal errors
  ENV_SWOFF_TIMER_OP = 0x09C6,      // switch-off after too many fatal errors
  ENV_RADIO_OFF_TIMER_OP = 0x09D6,  // delay of the radio-off confirm
  ENV_DEBOUNCE_TIMER_OP = 0x09DE,   // on-key debounce while switched off
  ENV_UNMOUNT_TIMER_OP = 0x09E6,    // guard of the unmounting of all volumes
  ENV_SWOFF_GUARD_TIMER_OP = 0x09EE,  // guard of the whole switch-off dialogue
};
constexpr t_TimerID ENV_TIMER(t_OperationType op) { return (static_cast<t_TimerID>(ENV_PROCESS) << 16) | op; }
constexpr u32 ENV_ONKEY_START_TICKS = 217;
constexpr u32 ENV_ONKEY_CHARGING_TICKS = 867;
constexpr u32 ENV_ONKEY_SWITCHOFF_TICKS = 326;
constexpr u32 ENV_RECONF_TICKS = 6501;
constexpr u32 ENV_SWOFF_TICKS = 22;
constexpr u32 ENV_RADIO_OFF_TICKS = 8;
constexpr u32 ENV_DEBOUNCE_TICKS = 3;
constexpr u32 ENV_UNMOUNT_TICKS = 1626;
constexpr u32 ENV_SWOFF_GUARD_TICKS = 6501;

// Messages (after the kernel header).
struct t_env_OnkeyDetectInd {  // 0x0933
  t_MsgHeader s_Header;
  u8 v_DetectCause;  // 1 pressed, 2 released
};
struct t_env_StartInd {  // 0x0953
  t_MsgHeader s_Header;
  u8 v_StartInfo;  // v_env_AccessStartType
};
struct t_env_PlugInd {  // 0x095B, 0x0963
  t_MsgHeader s_Header;
  u32 v_AccessoryType;  // ENV_ACC_* bits
};
struct t_env_SwitchOffReq {  // 0x0968
  t_MsgHeader s_Header;
  u8 v_SwitchOffInfo;
};
struct t_env_SwitchOffInd {  // 0x096B
  t_MsgHeader s_Header;
  u8 v_SwitchOffType;  // 0 on-key, 1 low voltage
};
struct t_env_RemoteHeadsetInfoInd {  // 0x09A3
  t_MsgHeader s_Header;
  u8 v_RemoteType;
};
struct t_env_BatStatusInd {  // 0x09AB
  t_MsgHeader s_Header;
  u8 v_BatLevel;
  u8 v_InCharge;
  u8 v_LowBattery;
  u8 v_BatType;
  u8 v_90_of_charge_reached;
  u8 v_Plugged_PowerOn;
  u32 v_ChargerUsed;  // 1 travel charger, 4 USB charger, 0x4000 none
};

// Accessory kinds as ENV announces them (v_hen_AccessoryPlugged).
constexpr u32 ENV_ACC_TRAVEL_CHARGER = 1;
constexpr u32 ENV_ACC_JIG = 2;
constexpr u32 ENV_ACC_USB_CHARGER = 4;
constexpr u32 ENV_ACC_HEADSET = 0x10;
constexpr u32 ENV_ACC_AUDIO = 0x500018;
constexpr u32 ENV_ACC_CHARGERS = ENV_ACC_TRAVEL_CHARGER | ENV_ACC_USB_CHARGER;

// The processes ENV talks to beyond those with headers of their own.
constexpr t_ProcessName ENV_RR_PROCESS = 3;
constexpr t_ProcessName ENV_SPP_PROCESS = 45;  // the supervisor that closes the user interface down
constexpr t_ProcessName ENV_ACC_PROCESS = 37;  // the SIM-access supervisor: the start indication
constexpr t_ProcessName ENV_RADIO_PROCESS = 48;
constexpr t_ProcessName ENV_MMI_PROCESS = 54;
constexpr t_ProcessName ENV_MEL_PROCESS = 11;
constexpr t_OperationType ENV_MEL_INIT_REQ = 0x0B00;
constexpr t_OperationType ENV_SAP_COM_REQ = 0x1470;  // {u8 1 start, 0 end} to process 20

// The USB process's (99) messages with ENV.
constexpr t_ProcessName USB_PROCESS_FOR_ENV = 99;
enum t_env_UsbOperation : t_OperationType {
  ENV_USB_INIT_REQ = 0x6300,       // header only
  ENV_USB_INIT_CNF = 0x6301,       // t_env_UsbInitCnf
  ENV_USB_CHARGING_IND = 0x632B,   // t_env_UsbChargingInd
  ENV_USB_ATTACH_IND = 0x636B,     // t_env_UsbAttachInd
};
struct t_env_UsbInitCnf {  // 0x6301
  t_MsgHeader s_Header;
  u8 v_Status;    // 'O' when the USB start-up handshake succeeded
  u8 v_TestMode;  // the USB test mode the handshake gave
};
struct t_env_UsbChargingInd {  // 0x632B
  t_MsgHeader s_Header;
  u8 v_Allowed;                     // 1 charging from USB is allowed
  void (*fp_Callback)(u32 current);  // called with the current USB grants (mA); may be null
};
struct t_env_UsbAttachInd {  // 0x636B
  t_MsgHeader s_Header;
  u8 v_Value;
};

// The power-off causes (v_PowerOffCause).
enum t_env_PowerOffCause : u8 {
  ENV_CAUSE_NO_VALID_START = 12,
  ENV_CAUSE_TOO_MANY_ERRORS_NORMAL = 13,  // 13..17 by start message
  ENV_CAUSE_NEITHER_ON_NOR_CHARGING = 18,
  ENV_CAUSE_CHARGER_REMOVED = 21,
  ENV_CAUSE_SWITCH_OFF_DONE = 31,
  ENV_CAUSE_LOW_VOLTAGE = 32,
  ENV_CAUSE_ONKEY = 33,
  ENV_CAUSE_LOW_VOLTAGE_1 = 36,
  ENV_CAUSE_LOW_VOLTAGE_2 = 37,
  ENV_CAUSE_WRONG_BATTERY = 41,
};
extern u8 v_PowerOffCause;
// Records a power-off cause in the ring of the last eight (with the clock's date and time
// and the battery's reading) once the parameter store is ready; sets v_PowerOffCause.
void hen3_22AddToQueueForPowerOffCause();

// The handset state bits of s_env_MobileState.
constexpr u8 ENV_MOBILE_ON = 0x01;
constexpr u8 ENV_MOBILE_PLUGGED = 0x02;
constexpr u8 ENV_MOBILE_ALARM = 0x04;

// The states after the power-on (for the trace and tests).
extern const t_OperationDescriptor s_env_OnUnplugged[];
extern const t_OperationDescriptor s_env_OnPlugged[];
extern const t_OperationDescriptor s_env_OffPlugged[];
extern const t_OperationDescriptor s_env_Wake_Up[];
extern const t_OperationDescriptor s_env_Switch_Off[];

// What the power-on decided.
extern u8 v_env_InitType;         // 1 on-key or test, 2 alarm, 3 watchdog, 4 charger, 5 restart, 7 jig, 15 error
extern u8 v_env_AccessStartType;  // announced in MOBI_ENV_START_IND
extern u8 v_env_OnkeyInhibition;
extern u32 v_hen_AccessoryPlugged;
extern u8 v_hen_PowerOn_OffPlugged;
extern u8 v_env_LowBattery;
// The name of an ENV operation ("HARI_ENV_INIT_ON_REQ"), or "?".
const char* env_OperationName(t_OperationType operation);

// The initial state (the kernel configuration creates instance 0 in it).
extern const t_OperationDescriptor s_env_Init[];
// ENV's names for the trace: its states and the operations it receives.
extern const t_ProcessNames s_NAMES_ENV;

// Puts ENV's data back to its power-on values (the start-up runs it at every start, after
// it has read the RAM-dump switch of the previous run). The handset state s_env_MobileState
// lies in RAM that a restart keeps: hen_ClearProtected clears it at a cold start.
void hen_InitData();
void hen_ClearProtected();

// ---- the cyclic process CYC (process 31, task 10), whose code lives with ENV ---------------------
// First slice: at power-on it reads the power amplifier's identity for ENV. The lights,
// the radio temperature and the key lock grow here.
constexpr t_ProcessName CYC_PROCESS = 31;
enum t_cyc_Operation : t_OperationType {
  CYC_READ_PA_IDENT_REQ = 0x1F88,  // header only, from ENV
  CYC_READ_PA_IDENT_CNF = 0x1F89,  // header only, to ENV
  CYC_READ_BLOCKNAME_CNF = 0x2651,  // a parameter block read, CYC to itself
  CYC_START_RADIO_TEMP_TIMER_REQ = 0x1F38,  // header only
  CYC_STOP_RADIO_TEMP_TIMER_REQ = 0x1F40,   // header only
  MOBI_CYC_ACTIVE_MAINLIGHT_REQ = 0x1F90,   // t_cyc_ActiveMainlightReq
  MOBI_CYC_DEACTIVE_MAINLIGHT_REQ = 0x1F98,  // header only
  MOBI_CYC_KEYLOCK_IND = 0x1FAB,            // t_cyc_ValueInd
  MOBI_CYC_ENDKEY_DURING_CALL_IND = 0x1FB3,  // t_cyc_ValueInd
  MOBI_CYC_KEYPADLIGHT_OFF_REQ = 0x1FB8,    // t_cyc_KeypadlightOffReq
  CYC_BACKLIGHT_ON_IND = 0x1F2B,            // header only, to the battery handler
  CYC_BACKLIGHT_OFF_IND = 0x1F33,
  // Timers ((31 << 16) | operation).
  CYC_MAINLIGHT_ON_TIMER_OP = 0x1F66,       // end of the active period
  CYC_MAINLIGHT_OFF_TIMER_OP = 0x1F6E,      // end of a blinking off period
  CYC_MAINLIGHT_FULL_OFF_TIMER_OP = 0x1F76,  // end of the dimmed period
  CYC_KEYPADLIGHT_TIMER_OP = 0x1F8E,
  CYC_RADIO_TEMP_TIMER_OP = 0x1F2E,
  // Timers started in the user interface's name ((54 << 16) | operation).
  CYC_MMI_DIM_TIMER_OP = 0x1F86,
  CYC_MMI_KEYLOCK_TIMER_OP = 0x1F7E,
};
struct t_cyc_ActiveMainlightReq {  // 0x1F90
  t_MsgHeader s_Header;
  u32 v_MainlightActiveTime;   // ms; all ones: forever
  u32 v_MainlightPassiveTime;  // ms (the dimmed period); all ones: forever
  u16 v_MainlightLoop;
  u8 v_MainlightActiveLevel;   // 0..5
  u8 v_MainlightPassiveLevel;
};
struct t_cyc_ValueInd {  // 0x1FAB, 0x1FB3
  t_MsgHeader s_Header;
  u8 v_Value;
};
struct t_cyc_KeypadlightOffReq {  // 0x1FB8
  t_MsgHeader s_Header;
  u32 v_KeypadlightActiveTime;  // ms
};
// Milliseconds to ticks as the cyclic process counts them: (ms x 1000 / 4615) / 2 + 1.
constexpr u32 cyc_MsToTicks(u32 ms) { return static_cast<u32>((static_cast<u64>(ms) * 1000 / 4615) / 2 + 1); }
constexpr u32 CYC_RADIO_TEMP_TICKS = 3251;
// The light's state (for the trace and tests).
extern u8 v_hen_MainlightActiveLevel;
extern u32 v_hen_MainlightActiveTime;
extern u32 v_hen_MainlightDimmingTime;
extern u8 v_hen_KeypadLockInd;
extern u8 v_hen_EndDuringCallInd;
extern u32 v_KeypadlightActiveTime;
constexpr u16 CYC_PA_IDENT_BLOCK = 1793;  // the amplifier's identity
extern const t_OperationDescriptor s_env_CycProc[];
extern const t_ProcessNames s_NAMES_CYC;
// The amplifier's identity from its parameter (the sign bit of its first byte).
extern u8 v_hen_PA_TypeSource2;

// The power-on state ENV keeps: the start mode given to the flash manager (0 normal, 1 a
// test start), the volume category asked for last, the parameter store ready (section 15,
// then all sections).
extern u8 v_env_InitMode;
extern u8 v_env_VolCategory;
extern u8 v_env_E2pInitialised;
extern u8 v_hen_PMGInitialised;

// The start message ENV received (0 before it came).
extern t_OperationType v_env_StartMsg;
// The display backlight's state as the cyclic process keeps it (1 on): ENV's power-on sets
// it when the display and its backlight are switched on.
extern u8 v_hen_BacklightOnOffStatus;

// The handset's state as the power manager reads it: bit 0 set while the handset is on
// (from ENV's start message on); v_env_PhaseSwitchoff non-zero during the switch-off.
extern u8 s_env_MobileState;
extern u8 v_env_PhaseSwitchoff;

// ---- the cyclic process's direct calls (its process joins with the operational states) -------
// The latest radio temperature in degrees into *out: 1 once one was measured, else 0.
u8 hen7_71ReturnRadioTemperatureInDegree(s32* out);
void hen7_74SetRadioTemperatureInDegree(s32 value);
// Copy of the RAM-dump parameter: nonzero, a watchdog reset stops at the halt screen for
// a RAM dump. The start-up code clears it after the flash driver's OTP-lock restart.
extern u32 v_hen_RamdumpOn;
// Copy of the GCF test-mode parameter: nonzero, the SIM card is never put to sleep; 1, the
// power manager sleeps whatever the peripheral clocks say.
extern u32 v_hen_GCFTESTMODE;
