// ENV's operational states: switched on without charger (s_env_OnUnplugged), with a
// charger (s_env_OnPlugged), charging while switched off (s_env_OffPlugged) and started by
// the clock's alarm (s_env_Wake_Up); the on-key's PMU interrupts.
//
//   s_env_OnUnplugged --charger plugged--> s_env_OnPlugged --last charger out--> s_env_OnUnplugged
//   s_env_OffPlugged --on-key--> s_env_OnPlugged
//   s_env_OffPlugged --last charger out--> s_env_Switch_Off (power-off cause 21)
//   any of them --MOBI_ENV_SWITCHOFF_REQ {1}--> s_env_Switch_Off
//
// Accessory indications from the accessory handler (10) become announcements to RR (3)
// and the supervisor 45; the battery handler (65) is told which chargers are present.
#include "accessory/hacd.h"
#include "battery/hbat.h"
#include "env_internal.h"
#include "init/defense.h"
#include "keypad/hkbd.h"
#include "kernel/rtk.h"
#include "layer1/l1s.h"
#include "power/dpw_pm.h"
#include "drivers/dpw.h"
#include "sim/sap.h"
#include "startup/din_int.h"
#include "startup/startup.h"
#include "storage/volman.h"
#include "trace/trace.h"

namespace {

u8 v_hen_OnkeyAckPending = 0;  // the debounce timer was stopped: the interrupt wants its acknowledgement
u8 v_hen_lowbat_interrupt = 0;
u8 v_hen_RemoteActivated = 0;

u8 hen_StateNumber() {
  const t_OperationDescriptor* state = nullptr;
  Rtk05_9GetActiveProcessState(ENV_PROCESS, &state);
  static const t_OperationDescriptor* const kStates[] = {s_env_Init, nullptr, nullptr, s_env_OnUnplugged,
                                                         s_env_OnPlugged, s_env_OffPlugged, s_env_Switch_Off, s_env_Wake_Up};
  for (u8 i = 0; i < 8; ++i) {
    if (kStates[i] != nullptr && kStates[i] == state) return static_cast<u8>(i + 1);
  }
  return 0;
}

// An accessory indication that does not fit what is plugged.
void hen5_113ErrorAccessories(u8 plug_in, u32 kind) {
  din3_0GeneralDefense(DIN_NON_FATAL, 0x3C000000u | ((160u + plug_in) << 16) | (kind & 0xFFFF), 0, 0);
  din3_0GeneralDefense(DIN_NON_FATAL, 0x3C000000u | (u32{hen_StateNumber()} << 16) | (v_hen_AccessoryPlugged & 0xFFFF), 0, 0);
}

void hen_Announce(t_ProcessName to, t_OperationType op, u32 bits) {
  auto* ind = static_cast<t_env_PlugInd*>(RtkGetMemory(sizeof(t_env_PlugInd)));
  ind->v_AccessoryType = bits;
  hen_Send(to, op, ind);
}

// A charger indication's kind bits: sub-kind 1 a travel charger, 2 to 4 a USB charger.
u32 hen2_39ConvertHACDIndicationToAccessoryType(u32 indication) {
  const u32 sub = indication >> 16;
  if (sub == 1) return ENV_ACC_TRAVEL_CHARGER;
  if (sub >= 2 && sub <= 4) return ENV_ACC_USB_CHARGER;
  return 0;
}

void hen_TellUsbCharging(u8 allowed) {
  auto* ind = static_cast<t_env_UsbChargingInd*>(RtkGetMemory(sizeof(t_env_UsbChargingInd)));
  ind->v_Allowed = allowed;
  ind->fp_Callback = nullptr;
  hen_Send(USB_PROCESS_FOR_ENV, ENV_USB_CHARGING_IND, ind);
}

void hen_TellBatteryChargers(u32 plugged) {
  auto* req = static_cast<t_hbat_StartChargeReq*>(RtkGetMemory(sizeof(t_hbat_StartChargeReq)));
  req->v_MobileState = (s_env_MobileState & ENV_MOBILE_ON) != 0 ? 1 : 0;
  req->v_ChargerDetection = static_cast<u8>(((plugged & ENV_ACC_TRAVEL_CHARGER) != 0 ? 1 : 0) |
                                            ((plugged & ENV_ACC_USB_CHARGER) != 0 ? 2 : 0));
  hen_Send(ENV_HBAT_PROCESS, MOBI_HBAT_START_CHARGE_REQ, req);
}

// A charger plugged in: 1 when it was taken.
u8 hen2_18ChargerPluginTreatment(u32 indication) {
  const u32 bits = hen2_39ConvertHACDIndicationToAccessoryType(indication);
  if (bits == 0 || (v_hen_AccessoryPlugged & bits) != 0) {
    hen5_113ErrorAccessories(1, indication & 0xFFFF);
    return 0;
  }
  if (bits == ENV_ACC_USB_CHARGER) hen_TellUsbCharging(1);
  hen_TellBatteryChargers(v_hen_AccessoryPlugged | bits);
  hen_Announce(ENV_RR_PROCESS, MOBI_ENV_PLUG_IN_IND, bits);
  hen_Announce(ENV_SPP_PROCESS, MOBI_ENV_PLUG_IN_IND, bits);
  v_hen_AccessoryPlugged |= bits;
  tra1_3trace(ENV_PROCESS, "charger plugged: accessories 0x%X", unsigned(v_hen_AccessoryPlugged));
  return 1;
}

// A charger removed: 1 when it was the last one.
u8 hen2_22ChargerPlugoutTreatment(u32 indication) {
  const u32 bits = hen2_39ConvertHACDIndicationToAccessoryType(indication);
  if (bits == 0 || (v_hen_AccessoryPlugged & bits) == 0) {
    hen5_113ErrorAccessories(0, indication & 0xFFFF);
    return 0;
  }
  if (bits == ENV_ACC_USB_CHARGER) hen_TellUsbCharging(0);
  const u32 remaining = v_hen_AccessoryPlugged & ENV_ACC_CHARGERS & ~bits;
  if (remaining == 0) {
    hen_SendEmpty(ENV_HBAT_PROCESS, MOBI_HBAT_START_DISCHARGE_REQ);
  } else {
    hen_TellBatteryChargers(remaining);
  }
  hen_Announce(ENV_RR_PROCESS, MOBI_ENV_PLUG_OUT_IND, bits);
  hen_Announce(ENV_SPP_PROCESS, MOBI_ENV_PLUG_OUT_IND, bits);
  v_hen_AccessoryPlugged &= ~bits;
  tra1_3trace(ENV_PROCESS, "charger removed: accessories 0x%X", unsigned(v_hen_AccessoryPlugged));
  return remaining == 0 ? 1 : 0;
}

u32 hen_Indication(const t_FsmObject* obj) {
  return reinterpret_cast<const t_hacd_AccessoryMsg*>(obj->u_ReceivedObj.p_MessageAddress)->v_Accessory;
}

// Plug-in by accessory kind: 1 when a charger was plugged.
u8 hen2_01PlugInMobile(u32 indication, bool headset_only) {
  const u32 kind = indication & 0xFFFF;
  if (headset_only && kind != 16) return 0;
  switch (kind) {
    case 1:
      return hen2_18ChargerPluginTreatment(indication);
    case 2:
      hen_Announce(ENV_SPP_PROCESS, MOBI_ENV_PLUG_IN_IND, ENV_ACC_JIG);
      v_hen_AccessoryPlugged |= ENV_ACC_JIG;
      return 0;
    case 16:
      // (The audio path to the headset joins with the audio services.)
      v_hen_AccessoryPlugged |= ENV_ACC_HEADSET;
      hen_Announce(ENV_SPP_PROCESS, MOBI_ENV_PLUG_IN_IND, ENV_ACC_HEADSET);
      return 0;
    default:
      din3_0GeneralDefense(DIN_FATAL, 0x3C020100u, 0, 0);
      return 0;
  }
}

u8 hen2_02PlugOutMobile(u32 indication, bool headset_only) {
  const u32 kind = indication & 0xFFFF;
  if (headset_only && kind != 16) return 0;
  switch (kind) {
    case 1:
      return hen2_22ChargerPlugoutTreatment(indication);
    case 2:
      v_hen_AccessoryPlugged &= ~ENV_ACC_JIG;
      hen_Announce(ENV_SPP_PROCESS, MOBI_ENV_PLUG_OUT_IND, ENV_ACC_JIG);
      return 0;
    case 16:
      if ((v_hen_AccessoryPlugged & ENV_ACC_HEADSET) == 0) {
        hen5_113ErrorAccessories(0, kind);
        return 0;
      }
      v_hen_AccessoryPlugged &= ~ENV_ACC_HEADSET;
      hen_Announce(ENV_SPP_PROCESS, MOBI_ENV_PLUG_OUT_IND, ENV_ACC_HEADSET);
      return 0;
    default:
      din3_0GeneralDefense(DIN_FATAL, 0x3C020100u, 0, 0);
      return 0;
  }
}

const t_OperationDescriptor* hen2_10PlugInMobileOnUnplugged(t_FsmObject* obj) {
  if (hen2_01PlugInMobile(hen_Indication(obj), false) == 0) return s_env_OnUnplugged;
  s_env_MobileState = static_cast<u8>(s_env_MobileState | ENV_MOBILE_PLUGGED);
  return s_env_OnPlugged;
}

const t_OperationDescriptor* hen2_04PlugInMobileOnPlugged(t_FsmObject* obj) {
  hen2_01PlugInMobile(hen_Indication(obj), false);
  return nullptr;
}

const t_OperationDescriptor* hen2_06PlugInMobileOffPlugged(t_FsmObject* obj) {
  hen2_01PlugInMobile(hen_Indication(obj), false);
  return nullptr;
}

const t_OperationDescriptor* hen2_37WakeupPlugInTreatment(t_FsmObject* obj) {
  hen2_01PlugInMobile(hen_Indication(obj), true);
  return nullptr;
}

const t_OperationDescriptor* hen2_11PlugOutMobileOnUnplugged(t_FsmObject* obj) {
  hen2_02PlugOutMobile(hen_Indication(obj), false);
  return nullptr;
}

const t_OperationDescriptor* hen2_05PlugOutMobileOnPlugged(t_FsmObject* obj) {
  if (hen2_02PlugOutMobile(hen_Indication(obj), false) == 0) return s_env_OnPlugged;
  s_env_MobileState = static_cast<u8>(s_env_MobileState & ~ENV_MOBILE_PLUGGED);
  return s_env_OnUnplugged;
}

const t_OperationDescriptor* hen2_07PlugOutMobileOffPlugged(t_FsmObject* obj) {
  if (hen2_02PlugOutMobile(hen_Indication(obj), false) == 0) return s_env_OffPlugged;
  v_PowerOffCause = ENV_CAUSE_CHARGER_REMOVED;
  hen3_22AddToQueueForPowerOffCause();
  din3_0GeneralDefense(DIN_NON_FATAL, 0x3C020700u, 0, 0);
  hen3_01SwitchOff();
  return s_env_Switch_Off;
}

const t_OperationDescriptor* hen2_38WakeupPlugOutTreatment(t_FsmObject* obj) {
  hen2_02PlugOutMobile(hen_Indication(obj), true);
  return nullptr;
}

// The accessory handler's start-up indication: a charger present at start is a plug-in.
const t_OperationDescriptor* hen1_44StartupChargerTreatment(t_FsmObject* obj) {
  const u32 indication = hen_Indication(obj);
  const t_OperationDescriptor* state = nullptr;
  Rtk05_9GetActiveProcessState(ENV_PROCESS, &state);
  const t_OperationDescriptor* next = state;
  if ((indication & 0xFFFF) == 1) {
    const u8 charger = hen2_01PlugInMobile(indication, false);
    if (charger != 0 && state == s_env_OnUnplugged) {
      s_env_MobileState = static_cast<u8>(s_env_MobileState | ENV_MOBILE_PLUGGED);
      next = s_env_OnPlugged;
    }
    if ((indication >> 16) != 2) hen_TellUsbCharging(0);
  }
  return next;
}

// Switching on from charging.
const t_OperationDescriptor* hen1_21Init_Start_OnPlugged(t_FsmObject*) {
  hen0_AckOnkeyInterrupt();
  if (v_env_OnkeyInhibition != 0) return s_env_OffPlugged;
  s_env_MobileState = static_cast<u8>(s_env_MobileState | ENV_MOBILE_ON);
  if (p_hwlgpm_CurrentFint0Function != din0_5NullProcedure) {
    din3_0GeneralDefense(DIN_FATAL, 0x3C0115F0u, 0, 0);
  } else {
    p_hwlgpm_CurrentFint0Function = l1s58_9TdmaInterrupt;
  }
  v_hen_PowerOn_OffPlugged = 1;
  v_dpw_FrameInterruptInSleep = 1;
  dpw_SetSleepBits(DPW_VETO_START_UP);
  v_env_OnkeyInhibition = 1;
  hen_StartTimer(ENV_ONKEY_TIMER_OP, ENV_ONKEY_CHARGING_TICKS, 11);
  if (v_env_VolCategory >= VOL_SYSTEM) hen_MountCategory(VOL_APPLICATION);
  if ((v_hen_AccessoryPlugged & ENV_ACC_USB_CHARGER) != 0) {
    auto* ind = static_cast<t_env_UsbAttachInd*>(RtkGetMemory(sizeof(t_env_UsbAttachInd)));
    ind->v_Value = 1;
    hen_Send(USB_PROCESS_FOR_ENV, ENV_USB_ATTACH_IND, ind);
  }
  hen1_ProgramPmuInterrupts(true);
  v_env_AccessStartType = 0;
  hen_SendStartInd();
  Rtk05_2SendMsgToProcess(SAP_PROCESS, SMCP_PROCESS_FOR_ENV, SMCP_POWER_ON_FOR_ENV, RtkGetMemory(sizeof(t_MsgHeader)));
  tra1_3trace(ENV_PROCESS, "switched on from charging");
  return s_env_OnPlugged;
}

// The battery handler's status goes on to the supervisor 45.
}  // namespace

const t_OperationDescriptor* hen2_26SemMobiEnvBatStatusInd(t_FsmObject* obj) {
  const auto* st = reinterpret_cast<const t_hbat_BatteryStatusInd*>(obj->u_ReceivedObj.p_MessageAddress);
  auto* ind = static_cast<t_env_BatStatusInd*>(RtkGetMemory(sizeof(t_env_BatStatusInd)));
  ind->v_BatLevel = st->v_BatLevel;
  ind->v_InCharge = st->v_InCharge;
  ind->v_LowBattery = st->v_BatteryLow;
  ind->v_BatType = 0;
  ind->v_90_of_charge_reached = st->v_90_of_charge_reached;
  ind->v_Plugged_PowerOn = v_hen_PowerOn_OffPlugged;
  ind->v_ChargerUsed = st->v_ChargerUsed == 0 ? 1u : st->v_ChargerUsed == 1 ? 4u : 0x4000u;
  hen_Send(ENV_SPP_PROCESS, MOBI_ENV_BAT_STATUS_IND, ind);
  v_hen_PowerOn_OffPlugged = 0;
  v_env_LowBattery = st->v_BatteryLow;
  return nullptr;
}

// ---- the on-key ------------------------------------------------------------------------------------
// The chip's status registers clear when HECI reads them: the interrupt needs no further
// acknowledgement than the mark being dropped.
void hen0_AckOnkeyInterrupt() { v_hen_OnkeyAckPending = 0; }

namespace {
void hen0_SendDetect(u8 cause) {
  if (RtkStopTimer(ENV_TIMER(ENV_DEBOUNCE_TIMER_OP)) != 129) v_hen_OnkeyAckPending = 1;
  auto* ind = static_cast<t_env_OnkeyDetectInd*>(RtkGetMemory(sizeof(t_env_OnkeyDetectInd)));
  ind->v_DetectCause = cause;
  Rtk05_2SendMsgToProcess(ENV_PROCESS, ENV_PROCESS, HARI_ENV_ONKEY_DETECT_IND, ind);
}
}  // namespace

void hen0_9OnKeyPressed() { hen0_SendDetect(1); }
void hen0_10OnKeyReleased() { hen0_SendDetect(2); }

void hen0_8LowBat_Interrupt() {
  v_hen_lowbat_interrupt = 1;
  Rtk05_2SendMsgToProcess(ENV_PROCESS, ENV_PROCESS, HARI_ENV_LOWVOLT_IND, RtkGetMemory(sizeof(t_MsgHeader)));
}

// The on-key held for a second: switched off (charging), after a debounce; on, at once.
void hen0_5Onkey_1s_Interrupt() {
  if ((s_env_MobileState & ENV_MOBILE_ON) == 0) {
    RtkStartTimer(ENV_TIMER(ENV_DEBOUNCE_TIMER_OP), Rtk06_3DetermineTaskNumber(ENV_PROCESS), ENV_DEBOUNCE_TICKS, 0, 1);
    return;
  }
  s_env_MobileState = static_cast<u8>(s_env_MobileState & ~ENV_MOBILE_ALARM);
  Rtk05_2SendMsgToProcess(ENV_PROCESS, ENV_PROCESS, HARI_ENV_ONKEY_IND, RtkGetMemory(sizeof(t_MsgHeader)));
}

void hen0_InitData() {
  v_hen_OnkeyAckPending = 0;
  v_hen_lowbat_interrupt = 0;
  v_hen_RemoteActivated = 0;
}

// The on-key's press and release go to the keypad handler.
const t_OperationDescriptor* hen0_11OnKeyDetectHandler(t_FsmObject* obj) {
  const u8 cause = reinterpret_cast<const t_env_OnkeyDetectInd*>(obj->u_ReceivedObj.p_MessageAddress)->v_DetectCause;
  if (v_hen_OnkeyAckPending != 0) hen0_AckOnkeyInterrupt();
  if (cause != 1 && cause != 2) {
    din3_0GeneralDefense(DIN_NON_FATAL, 0x3C000B03u, 0, 0);
    return nullptr;
  }
  tra1_3trace(ENV_PROCESS, "on-key %s", cause == 1 ? "pressed" : "released");
  hen_SendEmpty(HKBD_PROCESS, cause == 1 ? HKBD_ONKEY_PRESSED : HKBD_ONKEY_RELEASED);
  return nullptr;
}

namespace {

// The on-key inhibition ends.
const t_OperationDescriptor* hen3_02EnvOnkeyTim(t_FsmObject*) {
  v_env_OnkeyInhibition = 0;
  return nullptr;
}

// The on-key's debounce while switched off: switch on unless the key was let go.
const t_OperationDescriptor* hen3_19SwitchOnkeyDebounceTimer(t_FsmObject*) {
  hen0_AckOnkeyInterrupt();
  if ((hen_ReadPmu(6) & 0x01) != 0) return nullptr;
  s_env_MobileState = static_cast<u8>(s_env_MobileState & ~ENV_MOBILE_ALARM);
  hen_SendEmpty(ENV_PROCESS, HARI_ENV_ONKEY_IND);
  return nullptr;
}

// A quiet minute since the start: the count of fatal errors starts again.
const t_OperationDescriptor* hen5_01EnvReconfTim(t_FsmObject*) {
  v_din_NbGeneralDefense = 0;
  return nullptr;
}

// Communication start and end: the SIM access process and the battery handler's load.
void hen4_Com(u8 start) {
  auto* sap = static_cast<t_env_SapComReq*>(RtkGetMemory(sizeof(t_env_SapComReq)));
  sap->v_Value = start;
  hen_Send(SAP_PROCESS, ENV_SAP_COM_REQ, sap);
  auto* load = static_cast<t_hbat_PowerConsumptionUpdateInd*>(RtkGetMemory(sizeof(t_hbat_PowerConsumptionUpdateInd)));
  load->v_NewPowerMode = start != 0 ? 0 : 1;
  hen_Send(ENV_HBAT_PROCESS, MOBI_HBAT_POWER_CONSUMPTION_UPDATE_IND, load);
}

const t_OperationDescriptor* hen4_02EnvComStartReq(t_FsmObject*) {
  hen4_Com(1);
  return nullptr;
}

const t_OperationDescriptor* hen4_03EnvComEndReq(t_FsmObject*) {
  hen4_Com(0);
  return nullptr;
}

// Radio on and off for process 48.
const t_OperationDescriptor* hen4_06SemMobiEnvRadioOnReq(t_FsmObject*) {
  din2_02EnableInterrupt(DIN_MASK_FRAME);
  hen_SendEmpty(ENV_RADIO_PROCESS, MOBI_ENV_RADIO_ON_CNF);
  return nullptr;
}

const t_OperationDescriptor* hen4_04SemEnvRadioOffTimer(t_FsmObject*) {
  hen_StartTimer(ENV_RADIO_OFF_TIMER_OP, ENV_RADIO_OFF_TICKS, 2);
  return nullptr;
}

const t_OperationDescriptor* hen4_05SemMobiEnvRadioOffReq(t_FsmObject*) {
  hen_SendEmpty(ENV_RADIO_PROCESS, MOBI_ENV_RADIO_OFF_CNF);
  return nullptr;
}

// The remote headset's key.
const t_OperationDescriptor* hen2_03RemoteHeadset(t_FsmObject* obj) {
  const u32 info = hen_Indication(obj);
  if (info == 0) {
    hen_SendEmpty(ENV_MMI_PROCESS, MOBI_ENV_REMOTE_HEADSET_PRESSED_IND);
    v_hen_RemoteActivated = 1;
  } else {
    auto* ind = static_cast<t_env_RemoteHeadsetInfoInd*>(RtkGetMemory(sizeof(t_env_RemoteHeadsetInfoInd)));
    ind->v_RemoteType = info == 2 ? 1 : 0;
    hen_Send(ENV_MMI_PROCESS, MOBI_ENV_REMOTE_HEADSET_INFO_IND, ind);
    v_hen_RemoteActivated = 0;
  }
  return nullptr;
}

}  // namespace

// Handlers of the switch-off file that these tables name.
const t_OperationDescriptor* hen3_04OnkeyInd_MobileOn(t_FsmObject* obj);
const t_OperationDescriptor* hen3_03LowvoltInd(t_FsmObject* obj);
const t_OperationDescriptor* hen3_21UnMountAllVolReq(t_FsmObject* obj);

#define ENV_COMMON_ON_ROWS                                                                  \
  RTK_FSM_ROW(hen2_26SemMobiEnvBatStatusInd, nullptr, MOBI_HBAT_CHARGE_LEVEL_IND),           \
  RTK_FSM_ROW(hen0_11OnKeyDetectHandler, nullptr, HARI_ENV_ONKEY_DETECT_IND),                \
  RTK_FSM_ROW(hen3_04OnkeyInd_MobileOn, nullptr, HARI_ENV_ONKEY_IND),                        \
  RTK_FSM_ROW(hen3_03LowvoltInd, nullptr, HARI_ENV_LOWVOLT_IND),                             \
  RTK_FSM_ROW(hen3_21UnMountAllVolReq, RTK_NEXT_STATE_FROM_HANDLER, MOBI_ENV_SWITCHOFF_REQ), \
  RTK_FSM_ROW(hen3_20SwitchOff, nullptr, MOBI_VOLMAN_UNMOUNTALL_CNF),                        \
  RTK_FSM_ROW(hen3_02EnvOnkeyTim, nullptr, ENV_ONKEY_TIMER_OP),                              \
  RTK_FSM_ROW(hen3_01EnvSwoffTim, nullptr, ENV_SWOFF_GUARD_TIMER_OP),                        \
  RTK_FSM_ROW(hen2_03RemoteHeadset, nullptr, HACD_REMOTE_HEADSET_IND),                       \
  RTK_FSM_ROW(hen4_02EnvComStartReq, nullptr, MOBI_ENV_COM_START_REQ),                       \
  RTK_FSM_ROW(hen4_02EnvComStartReq, nullptr, MOBI_ENV_TRANSFER_START_REQ),                  \
  RTK_FSM_ROW(hen4_03EnvComEndReq, nullptr, MOBI_ENV_COM_END_REQ),                           \
  RTK_FSM_ROW(hen4_03EnvComEndReq, nullptr, MOBI_ENV_TRANSFER_STOP_REQ),                     \
  RTK_FSM_ROW(hen4_04SemEnvRadioOffTimer, nullptr, MOBI_ENV_RADIO_OFF_REQ),                  \
  RTK_FSM_ROW(hen4_05SemMobiEnvRadioOffReq, nullptr, ENV_RADIO_OFF_TIMER_OP),                \
  RTK_FSM_ROW(hen4_06SemMobiEnvRadioOnReq, nullptr, MOBI_ENV_RADIO_ON_REQ),                  \
  RTK_FSM_ROW(hen5_01EnvReconfTim, nullptr, ENV_RECONF_TIMER_OP),                            \
  RTK_FSM_ROW(hen1_36MountOtherVolumes, nullptr, MOBI_VOLMAN_MOUNTVOL_CNF),                  \
  RTK_FSM_ROW(hen1_35VolMountErrHandler, nullptr, MOBI_VOLMAN_MOUNTVOL_ERR)

const t_OperationDescriptor s_env_OnUnplugged[] = {
    RTK_FSM_ROW(hen1_44StartupChargerTreatment, RTK_NEXT_STATE_FROM_HANDLER, HACD_INIT_CNF),
    RTK_FSM_ROW(hen2_10PlugInMobileOnUnplugged, RTK_NEXT_STATE_FROM_HANDLER, HACD_PLUG_IN_IND),
    RTK_FSM_ROW(hen2_11PlugOutMobileOnUnplugged, nullptr, HACD_PLUG_OUT_IND),
    RTK_FSM_ROW(hen3_03LowvoltInd, nullptr, MOBI_HBAT_SWITCH_OFF_REQ),
    ENV_COMMON_ON_ROWS,
    RTK_FSM_UNEXPECTED_ROW,
};

const t_OperationDescriptor s_env_OnPlugged[] = {
    RTK_FSM_ROW(hen1_44StartupChargerTreatment, nullptr, HACD_INIT_CNF),
    RTK_FSM_ROW(hen2_04PlugInMobileOnPlugged, nullptr, HACD_PLUG_IN_IND),
    RTK_FSM_ROW(hen2_05PlugOutMobileOnPlugged, RTK_NEXT_STATE_FROM_HANDLER, HACD_PLUG_OUT_IND),
    ENV_COMMON_ON_ROWS,
    RTK_FSM_UNEXPECTED_ROW,
};

const t_OperationDescriptor s_env_OffPlugged[] = {
    RTK_FSM_ROW(hen2_26SemMobiEnvBatStatusInd, nullptr, MOBI_HBAT_CHARGE_LEVEL_IND),
    RTK_FSM_ROW(hen1_44StartupChargerTreatment, nullptr, HACD_INIT_CNF),
    RTK_FSM_ROW(hen2_06PlugInMobileOffPlugged, nullptr, HACD_PLUG_IN_IND),
    RTK_FSM_ROW(hen2_07PlugOutMobileOffPlugged, RTK_NEXT_STATE_FROM_HANDLER, HACD_PLUG_OUT_IND),
    RTK_FSM_ROW(hen5_108SemNull, nullptr, HACD_REMOTE_HEADSET_IND),
    RTK_FSM_ROW(hen1_21Init_Start_OnPlugged, RTK_NEXT_STATE_FROM_HANDLER, HARI_ENV_ONKEY_IND),
    RTK_FSM_ROW(hen0_11OnKeyDetectHandler, nullptr, HARI_ENV_ONKEY_DETECT_IND),
    RTK_FSM_ROW(hen5_108SemNull, nullptr, MOBI_ENV_SWITCHOFF_REQ),
    RTK_FSM_ROW(hen3_02EnvOnkeyTim, nullptr, ENV_ONKEY_TIMER_OP),
    RTK_FSM_ROW(hen5_108SemNull, nullptr, ENV_UNMOUNT_TIMER_OP),
    RTK_FSM_ROW(hen5_108SemNull, nullptr, MOBI_FMM_SWITCH_OFF_CNF_FOR_ENV),
    RTK_FSM_ROW(hen3_19SwitchOnkeyDebounceTimer, nullptr, ENV_DEBOUNCE_TIMER_OP),
    RTK_FSM_ROW(hen5_01EnvReconfTim, nullptr, ENV_RECONF_TIMER_OP),
    RTK_FSM_ROW(hen1_36MountOtherVolumes, nullptr, MOBI_VOLMAN_MOUNTVOL_CNF),
    RTK_FSM_ROW(hen1_35VolMountErrHandler, nullptr, MOBI_VOLMAN_MOUNTVOL_ERR),
    RTK_FSM_UNEXPECTED_ROW,
};

const t_OperationDescriptor s_env_Wake_Up[] = {
    RTK_FSM_ROW(hen2_26SemMobiEnvBatStatusInd, nullptr, MOBI_HBAT_CHARGE_LEVEL_IND),
    RTK_FSM_ROW(hen2_37WakeupPlugInTreatment, nullptr, HACD_PLUG_IN_IND),
    RTK_FSM_ROW(hen2_38WakeupPlugOutTreatment, nullptr, HACD_PLUG_OUT_IND),
    RTK_FSM_ROW(hen5_108SemNull, nullptr, HARI_ENV_ONKEY_IND),
    RTK_FSM_ROW(hen0_11OnKeyDetectHandler, nullptr, HARI_ENV_ONKEY_DETECT_IND),
    RTK_FSM_ROW(hen3_03LowvoltInd, nullptr, HARI_ENV_LOWVOLT_IND),
    RTK_FSM_ROW(hen3_03LowvoltInd, nullptr, MOBI_HBAT_SWITCH_OFF_REQ),
    RTK_FSM_ROW(hen3_21UnMountAllVolReq, RTK_NEXT_STATE_FROM_HANDLER, MOBI_ENV_SWITCHOFF_REQ),
    RTK_FSM_ROW(hen1_36MountOtherVolumes, nullptr, MOBI_VOLMAN_MOUNTVOL_CNF),
    RTK_FSM_ROW(hen1_35VolMountErrHandler, nullptr, MOBI_VOLMAN_MOUNTVOL_ERR),
    RTK_FSM_UNEXPECTED_ROW,
};
