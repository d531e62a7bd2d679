// The accessory detection process HACD (see accessory/hacd.h).
//
//   s_hacd_NotInitialised: 2696 init -> s_hacd_Idle; 2774 connection test; others saved.
//   s_hacd_Idle: charger plug/unplug, accessory removed, remote press/release, the
//     debounce timers, audio open/close, audio-accessory plug/unplug, jig plug/unplug,
//     connection test, the re-check timer; anything else reported (0xFFFF0000 + op).
//   s_hacd_RecognitionInProgress: the recognition delay, the detect indication, the ADC's
//     answer or error (-> s_hacd_Idle), connection test; others saved.
#include "accessory/hacd.h"

#include "adc/ha2d.h"
#include "init/defense.h"
#include "pmu/dpc.h"
#include "pmu/heci.h"
#include "trace/trace.h"

u32 v_hacd_ConnectedDev = 0;
u32 v_hacd_AccessoryStatus = 0;
u16 a_AudioAccessoryADC[10];

namespace {

struct t_hacd_Supply {
  u8 present;
  u8 connected;
  t_hacd_SupplyType type;
  u8 mode;
};

t_hacd_Supply v_sMainPower{};
t_hacd_Supply v_sSecondPower{};
u8 v_hacd_MessageToEnvInd = 0;
u8 v_hacd_MessageToEnvStatus = 0xFF;
u8 v_hacd_StateVChg = 0, v_hacd_FirstStateCh = 0;
u8 v_hacd_StateSecVChg = 0, v_hacd_FirstStateSecVChg = 0;
u8 v_bIgnoreRecInt = 0;
u8 v_hacd_RemoteActivated = 0, v_RemoteAtStartup = 0, v_RemoteInBetween = 0;
u8 v_hacd_StateRemote = 0, v_hacd_FirstStateRemote = 0;
u16 v_RequestId = 0;
u32 v_AudioAccADCCounter = 0;

constexpr u32 kId = static_cast<u32>(HACD_PROCESS) << 16;
constexpr u8 kFirstFall = 5;
constexpr u8 kFirstRise = 6;
constexpr u32 kPlugIn = 0x400, kPlugOut = 0x800, kJigFall = 0x200, kJigRise = 0x100;
constexpr u32 kMainFall = 0x400000, kMainRise = 0x800000;
constexpr u32 kSecondFall = 0x80000000, kSecondRise = 0x40000000;
constexpr u8 kJackBit = 0x04;
constexpr u32 kHeadset = 16;
constexpr u32 kJig = 2;

t_Mailbox_id mailbox() { return Rtk06_3DetermineTaskNumber(HACD_PROCESS); }
void start_timer(t_OperationType op, u32 ticks, u32 precision) {
  RtkStopTimer(kId | op);
  RtkStartTimer(kId | op, mailbox(), ticks, 0, precision);
}

u8 read_reg(u8 reg) {
  u8 v = 0;
  heci1_5ReadRegister(HACD_SEMAPHORE, HACD_PROCESS, reg, &v, 1);
  return v;
}

void to_env(t_OperationType op, u32 accessory) {
  auto* m = static_cast<t_hacd_AccessoryMsg*>(RtkGetMemory(sizeof(t_hacd_AccessoryMsg)));
  m->v_Accessory = accessory;
  Rtk05_2SendMsgToProcess(HACD_PROCESS, HACD_ENV_PROCESS, op, m);
}

void to_self(t_OperationType op, u8 charger = 0) {
  auto* m = static_cast<t_hacd_ChargerMsg*>(RtkGetMemory(sizeof(t_hacd_ChargerMsg)));
  m->v_eChargerType = static_cast<t_hacd_SupplyType>(charger);
  Rtk05_2SendMsgToProcess(HACD_PROCESS, HACD_PROCESS, op, m);
}

void hacd1_37SentPlugInToENV(u32 accessory) {
  if (accessory == kHeadset && v_hacd_MessageToEnvInd != 1) {
    din3_0GeneralDefense(DIN_NON_FATAL, 0x4B012501, 0, 0);
    return;
  }
  to_env(HACD_PLUG_IN_IND, accessory);
}

void hacd1_38SentPlugOutToENV(u32 accessory) {
  v_hacd_MessageToEnvInd = 0;
  to_env(HACD_PLUG_OUT_IND, accessory);
}

// ---- interrupt callbacks (run in HECI's task) --------------------------------------------------------
void supply_edge(bool main, bool fall) {
  u8& state = main ? v_hacd_StateVChg : v_hacd_StateSecVChg;
  u8& first = main ? v_hacd_FirstStateCh : v_hacd_FirstStateSecVChg;
  const u8& other_first = main ? v_hacd_FirstStateSecVChg : v_hacd_FirstStateCh;
  state = fall ? 1 : 0;
  if (first == 0) {
    first = fall ? kFirstFall : kFirstRise;
    if (v_sMainPower.present != 0 && v_sSecondPower.present != 0 && v_sSecondPower.type == USB_POWER &&
        v_sSecondPower.mode == 1 && other_first == first) {
      v_bIgnoreRecInt = 1;
    }
  }
  start_timer(main ? HACD_MAIN_DEBOUNCE_TIMER_OP : HACD_SECOND_DEBOUNCE_TIMER_OP, 11, 3);
}
void hacd0_03VChgFallInterrupt() { supply_edge(true, true); }
void hacd0_04VChgRiseInterrupt() { supply_edge(true, false); }
void hacd0_22SecondVChgFallInterrupt() { supply_edge(false, true); }
void hacd0_23SecondVChgRiseInterrupt() { supply_edge(false, false); }
void hacd0_36Rec1FallInterrupt() { to_self(HARI_HACD_JIG_PLUG_IND); }
void hacd0_37Rec1RiseInterrupt() { to_self(HARI_HACD_JIG_UNPLUG_IND); }
void hacd0_08AccessoryPlugIn() { start_timer(HACD_JACK_DEBOUNCE_TIMER_OP, 8, 1); }
void hacd0_09AccessoryPlugOut() {
  if (v_RemoteAtStartup != 0 && v_RemoteInBetween != 0) return;
  start_timer(HACD_JACK_DEBOUNCE_TIMER_OP, 8, 1);
}

void enable(u32 mask, t_heci_Treatment routine) {
  heci0_30SetInterruptFunction(HACD_SEMAPHORE, HACD_PROCESS, mask, routine);
}

void hacd0_25GetChargerConfiguration() {
  v_sMainPower = t_hacd_Supply{1, 0, NORMAL_POWER, 0};
  v_sSecondPower = t_hacd_Supply{1, 0, USB_POWER, 0};
}

void hacd0_18InitChargerInterrupts() {
  enable(kMainFall, hacd0_03VChgFallInterrupt);
  enable(kMainRise, hacd0_04VChgRiseInterrupt);
  enable(kSecondFall, hacd0_22SecondVChgFallInterrupt);
  enable(kSecondRise, hacd0_23SecondVChgRiseInterrupt);
  heci0_1EnableInterrupt(HACD_SEMAPHORE, HACD_PROCESS, kMainFall | kMainRise | kSecondFall | kSecondRise);
}

void hacd0_16TestJack() { start_timer(HACD_JACK_DEBOUNCE_TIMER_OP, 8, 1); }

const t_OperationDescriptor* hacd0_19TestAccessoryCon(t_FsmObject*) {
  read_reg(6);
  hacd0_16TestJack();
  return nullptr;
}

extern const t_OperationDescriptor s_hacd_Idle_[];
extern const t_OperationDescriptor s_hacd_RecognitionInProgress_[];

const t_OperationDescriptor* hacd0_00InitDetection(t_FsmObject*) {
  hacd0_25GetChargerConfiguration();
  hacd0_18InitChargerInterrupts();
  enable(kJigFall, hacd0_36Rec1FallInterrupt);
  enable(kJigRise, hacd0_37Rec1RiseInterrupt);
  heci0_1EnableInterrupt(HACD_SEMAPHORE, HACD_PROCESS, kJigFall | kJigRise);
  const u8 zero = 0;
  heci1_6WriteRegister(HACD_SEMAPHORE, HACD_PROCESS, 17, &zero, 1);
  enable(kPlugIn, hacd0_08AccessoryPlugIn);
  enable(kPlugOut, hacd0_09AccessoryPlugOut);
  dpc_53MicBiasOff(DPC_OWNER_ACCESSORY);
  dpc_55AudioAmpOff();
  dpc_58SwitchREC2Mode(1);
  heci0_1EnableInterrupt(HACD_SEMAPHORE, HACD_PROCESS, kPlugIn | kPlugOut);
  hacd0_16TestJack();
  const t_hacd_SupplyType type = hacd0_26GetChargerStateFromPMU();
  (void)type;
  if (v_sMainPower.connected == 0 && v_sSecondPower.connected == 0) {
    to_env(HACD_INIT_CNF, 0);
  } else {
    if (v_sMainPower.connected != 0) {
      v_hacd_StateVChg = 1;
      v_hacd_ConnectedDev |= HACD_CONNECTED_CHARGER;
      to_env(HACD_INIT_CNF, 1 + 65536u * NORMAL_POWER);
    }
    if (v_sSecondPower.connected != 0) {
      v_hacd_StateSecVChg = 1;
      v_hacd_ConnectedDev |= HACD_CONNECTED_USB;
      to_env(HACD_INIT_CNF, 1 + 65536u * USB_POWER);
    }
  }
  if (hacd0_14JigState() != 0) to_self(HARI_HACD_JIG_PLUG_IND);
  tra1_3trace(HACD_PROCESS, "initialised, connected 0x%02X", v_hacd_ConnectedDev);
  return nullptr;
}

// ---- debounce ----------------------------------------------------------------------------------------
void supply_debounce(bool main) {
  u8& state = main ? v_hacd_StateVChg : v_hacd_StateSecVChg;
  u8& first = main ? v_hacd_FirstStateCh : v_hacd_FirstStateSecVChg;
  t_hacd_Supply& supply = main ? v_sMainPower : v_sSecondPower;
  const bool stable = (first == kFirstFall && state == 1) || (first == kFirstRise && state == 0);
  if (stable) {
    if (!main || v_bIgnoreRecInt == 0) {
      supply.connected = state;
      to_self(state == 1 ? HARI_HACD_CHARGER_PLUG_IND : HARI_HACD_CHARGER_UNPLUG_IND, supply.type);
    }
  } else {
    din3_0GeneralDefense(DIN_NON_FATAL, main ? 0x4B000705 : 0x4B001805, 0, 0);
  }
  first = 0;
  if (main) v_bIgnoreRecInt = 0;
}
const t_OperationDescriptor* hacd0_07ChargerDebounceTim(t_FsmObject*) {
  supply_debounce(true);
  return nullptr;
}
const t_OperationDescriptor* hacd0_24SecondChargerDebounceTim(t_FsmObject*) {
  supply_debounce(false);
  return nullptr;
}

const t_OperationDescriptor* jack_check() {
  const u8 bit = read_reg(6) & kJackBit;
  if (bit == v_hacd_MessageToEnvStatus) return s_hacd_Idle_;
  v_hacd_MessageToEnvStatus = bit;
  if (bit == 0) {
    v_hacd_MessageToEnvInd = 1;
    to_self(HARI_HACD_ACCESSORY_DETECT_IND);
    return s_hacd_RecognitionInProgress_;
  }
  to_self(HARI_HACD_ACCESSORY_REMOVE_IND);
  return s_hacd_Idle_;
}
const t_OperationDescriptor* hacd0_05AccessoryDebounceTim(t_FsmObject*) { return jack_check(); }
const t_OperationDescriptor* hacd1_44AccessoryStatusAfterModeChangeTimerExpiry(t_FsmObject*) { return jack_check(); }

// ---- reports -------------------------------------------------------------------------------------------
const t_OperationDescriptor* hacd1_05PlugInCharger(t_FsmObject* obj) {
  const auto* m = reinterpret_cast<const t_hacd_ChargerMsg*>(obj->u_ReceivedObj.p_MessageAddress);
  v_hacd_ConnectedDev |= m->v_eChargerType == NORMAL_POWER ? HACD_CONNECTED_CHARGER : HACD_CONNECTED_USB;
  hacd1_37SentPlugInToENV(1 + 65536u * m->v_eChargerType);
  return nullptr;
}

const t_OperationDescriptor* hacd1_06PlugOutCharger(t_FsmObject* obj) {
  const auto* m = reinterpret_cast<const t_hacd_ChargerMsg*>(obj->u_ReceivedObj.p_MessageAddress);
  if ((v_hacd_ConnectedDev & (HACD_CONNECTED_CHARGER | HACD_CONNECTED_USB)) == 0) {
    din3_0GeneralDefense(DIN_NON_FATAL, 0x4B010600 + m->v_eChargerType, 0, 0);
    return nullptr;
  }
  v_hacd_ConnectedDev &= ~(m->v_eChargerType == NORMAL_POWER ? HACD_CONNECTED_CHARGER : HACD_CONNECTED_USB);
  hacd1_38SentPlugOutToENV(1 + 65536u * m->v_eChargerType);
  return nullptr;
}

const t_OperationDescriptor* hacd1_07PlugInJig(t_FsmObject*) {
  v_hacd_ConnectedDev |= HACD_CONNECTED_JIG;
  hacd1_37SentPlugInToENV(kJig);
  return nullptr;
}
const t_OperationDescriptor* hacd1_08PlugOutJig(t_FsmObject*) {
  v_hacd_ConnectedDev &= ~HACD_CONNECTED_JIG;
  hacd1_38SentPlugOutToENV(kJig);
  return nullptr;
}

const t_OperationDescriptor* hacd1_04AccessoryPlugOut(t_FsmObject*) {
  if ((v_hacd_ConnectedDev & HACD_CONNECTED_HEADSET) != 0) {
    v_hacd_ConnectedDev &= ~HACD_CONNECTED_HEADSET;
    hacd1_38SentPlugOutToENV(kHeadset);
  }
  v_hacd_AccessoryStatus = 0;
  return nullptr;
}

const t_OperationDescriptor* hacd1_11PlugInAudioAccessory(t_FsmObject*) {
  v_hacd_ConnectedDev |= HACD_CONNECTED_HEADSET;
  hacd1_37SentPlugInToENV(kHeadset);
  return nullptr;
}
const t_OperationDescriptor* hacd1_12PlugOutAudioAccessory(t_FsmObject*) {
  if ((v_hacd_ConnectedDev & HACD_CONNECTED_HEADSET) == 0) {
    din3_0GeneralDefense(DIN_NON_FATAL, 0x4B010C12, 0, 0);
    return nullptr;
  }
  v_hacd_ConnectedDev &= ~HACD_CONNECTED_HEADSET;
  v_hacd_AccessoryStatus = 0;
  hacd1_38SentPlugOutToENV(kHeadset);
  return nullptr;
}

void remote_to_env(u8 type) {
  auto* m = static_cast<t_hacd_RemoteMsg*>(RtkGetMemory(sizeof(t_hacd_RemoteMsg)));
  m->v_RemoteType = type;
  Rtk05_2SendMsgToProcess(HACD_PROCESS, HACD_ENV_PROCESS, HACD_REMOTE_HEADSET_IND, m);
}
const t_OperationDescriptor* hacd1_12RemotePressed(t_FsmObject*) {
  start_timer(HACD_REMOTE_HELD_TIMER_OP, 109, 22);
  v_hacd_RemoteActivated = 1;
  remote_to_env(0);
  return nullptr;
}
const t_OperationDescriptor* hacd1_13ReleaseRemote(t_FsmObject*) {
  hacd0_16TestJack();
  if (v_RemoteAtStartup != 0 || v_RemoteInBetween != 0) v_RemoteAtStartup = v_RemoteInBetween = 0;
  if (v_hacd_RemoteActivated != 0) {
    RtkStopTimer(kId | HACD_REMOTE_HELD_TIMER_OP);
    v_hacd_RemoteActivated = 0;
    remote_to_env(1);
  }
  return nullptr;
}
const t_OperationDescriptor* hacd1_28RemoteTimerOccurs(t_FsmObject*) {
  v_hacd_RemoteActivated = 0;
  remote_to_env(2);
  return nullptr;
}
const t_OperationDescriptor* hacd0_06RemoteDebounceTim(t_FsmObject*) {
  if (v_hacd_FirstStateRemote == 3 && v_hacd_StateRemote == 3) {
    to_self(HARI_HACD_REMOTE_PRESS_IND);
  } else if (v_hacd_FirstStateRemote == 4 && v_hacd_StateRemote == 4) {
    to_self(HARI_HACD_REMOTE_RELEASE_IND);
  } else {
    din3_0GeneralDefense(DIN_NON_FATAL, 0x4B000605, 0, 0);
  }
  return nullptr;
}

const t_OperationDescriptor* hacd1_40AudioOpenRequest(t_FsmObject*) {
  heci0_1EnableInterrupt(HACD_SEMAPHORE, HACD_PROCESS, kPlugIn | kPlugOut);
  hacd0_16TestJack();
  return nullptr;
}
const t_OperationDescriptor* hacd1_41AudioCloseRequest(t_FsmObject*) {
  heci0_2DisableInterrupt(HACD_SEMAPHORE, HACD_PROCESS, kPlugIn | kPlugOut);
  dpc_53MicBiasOff(DPC_OWNER_ACCESSORY);
  return nullptr;
}

// ---- recognition ---------------------------------------------------------------------------------------
const t_OperationDescriptor* hacd1_16AccessoryRecognitionInProgress(t_FsmObject*) {
  start_timer(HACD_RECOGNITION_TIMER_OP, 2, 1);
  return nullptr;
}
const t_OperationDescriptor* hacd1_43AccessoryRecognitionInProgressTimeout(t_FsmObject*) {
  ++v_RequestId;
  auto* m = static_cast<t_Ha2dReadRequest*>(RtkGetMemory(sizeof(t_Ha2dReadRequest)));
  m->v_RequestedAdc = HA2D_ACCESSORY;
  m->v_RequestId = v_RequestId;
  m->v_RequesterId = HACD_PROCESS;
  m->v_AdcMode = 0;
  m->v_MeasTime = HA2D_TIME_AT_ONCE;
  Rtk05_2SendMsgToProcess(HACD_PROCESS, HACD_ADC_PROCESS, MOBI_HA2D_READ_REQ, m);
  return nullptr;
}
const t_OperationDescriptor* hacd1_15AccessoryRecognitionDone(t_FsmObject* obj) {
  const auto* m = reinterpret_cast<const t_Ha2dReadConfirm*>(obj->u_ReceivedObj.p_MessageAddress);
  if (m->v_RequestId != v_RequestId) din3_0GeneralDefense(DIN_NON_FATAL, 0x4B010F02, 0, 0);
  if (m->v_AdcValue >= 11 && m->v_AdcValue <= 1499) {
    v_hacd_AccessoryStatus = kHeadset;
    v_hacd_ConnectedDev |= HACD_CONNECTED_HEADSET;
    hacd1_37SentPlugInToENV(kHeadset);
    din3_0GeneralDefense(DIN_NON_FATAL, 0x4B010F20, 0, 0);
  } else {
    din3_0GeneralDefense(DIN_NON_FATAL, 0x4B010F2B, 0, 0);
  }
  a_AudioAccessoryADC[v_AudioAccADCCounter++ % 10] = static_cast<u16>(m->v_AdcValue);
  return nullptr;
}
const t_OperationDescriptor* hacd1_17ErrorTreatmentHA2D(t_FsmObject*) {
  din3_0GeneralDefense(DIN_NON_FATAL, 0x4B012303, 0, 0);
  return nullptr;
}

const t_OperationDescriptor* hacd1_50ErrorEvent(t_FsmObject* obj) {
  const t_OperationType op = RtkObjectOperation(obj);
  tra1_3trace(HACD_PROCESS, "unexpected operation %u", op);
  din3_0GeneralDefense(DIN_NON_FATAL, 0xFFFF0000u + op, 0, 0);
  return nullptr;
}

// Everything that can come before the initialisation or during a recognition waits.
constexpr t_OperationType kSavedAll[] = {
    HARI_HACD_CHARGER_PLUG_IND,  HARI_HACD_CHARGER_UNPLUG_IND,     HARI_HACD_ACCESSORY_REMOVE_IND,
    HARI_HACD_JIG_PLUG_IND,      HARI_HACD_JIG_UNPLUG_IND,         HARI_HACD_REMOTE_PRESS_IND,
    HARI_HACD_REMOTE_RELEASE_IND, HARI_HACD_AUDIO_ACCESSORY_PLUG_IND, HARI_HACD_AUDIO_ACCESSORY_UNPLUG_IND,
    MOBI_AUDIO_OPEN_REQ,         MOBI_AUDIO_CLOSE_REQ,             HACD_JACK_DEBOUNCE_TIMER_OP,
    HACD_MAIN_DEBOUNCE_TIMER_OP, HACD_SECOND_DEBOUNCE_TIMER_OP,    HACD_REMOTE_DEBOUNCE_TIMER_OP,
    HACD_REMOTE_HELD_TIMER_OP,   HACD_RECHECK_TIMER_OP,            RTK_OP_LIST_END};

}  // namespace

#define SAVE_ALL {{.p_OpTypeToMemorize = kSavedAll}, nullptr, RTK_OP_SAVE}

namespace {
const t_OperationDescriptor s_hacd_Idle_[] = {
    RTK_FSM_ROW(hacd1_05PlugInCharger, nullptr, HARI_HACD_CHARGER_PLUG_IND),
    RTK_FSM_ROW(hacd1_06PlugOutCharger, nullptr, HARI_HACD_CHARGER_UNPLUG_IND),
    RTK_FSM_ROW(hacd1_04AccessoryPlugOut, nullptr, HARI_HACD_ACCESSORY_REMOVE_IND),
    RTK_FSM_ROW(hacd1_12RemotePressed, nullptr, HARI_HACD_REMOTE_PRESS_IND),
    RTK_FSM_ROW(hacd1_13ReleaseRemote, nullptr, HARI_HACD_REMOTE_RELEASE_IND),
    RTK_FSM_ROW(hacd0_05AccessoryDebounceTim, RTK_NEXT_STATE_FROM_HANDLER, HACD_JACK_DEBOUNCE_TIMER_OP),
    RTK_FSM_ROW(hacd0_06RemoteDebounceTim, nullptr, HACD_REMOTE_DEBOUNCE_TIMER_OP),
    RTK_FSM_ROW(hacd0_07ChargerDebounceTim, nullptr, HACD_MAIN_DEBOUNCE_TIMER_OP),
    RTK_FSM_ROW(hacd0_24SecondChargerDebounceTim, nullptr, HACD_SECOND_DEBOUNCE_TIMER_OP),
    RTK_FSM_ROW(hacd1_28RemoteTimerOccurs, nullptr, HACD_REMOTE_HELD_TIMER_OP),
    RTK_FSM_ROW(hacd1_40AudioOpenRequest, nullptr, MOBI_AUDIO_OPEN_REQ),
    RTK_FSM_ROW(hacd1_41AudioCloseRequest, nullptr, MOBI_AUDIO_CLOSE_REQ),
    RTK_FSM_ROW(hacd1_11PlugInAudioAccessory, nullptr, HARI_HACD_AUDIO_ACCESSORY_PLUG_IND),
    RTK_FSM_ROW(hacd1_12PlugOutAudioAccessory, nullptr, HARI_HACD_AUDIO_ACCESSORY_UNPLUG_IND),
    RTK_FSM_ROW(hacd1_07PlugInJig, nullptr, HARI_HACD_JIG_PLUG_IND),
    RTK_FSM_ROW(hacd1_08PlugOutJig, nullptr, HARI_HACD_JIG_UNPLUG_IND),
    RTK_FSM_ROW(hacd0_19TestAccessoryCon, nullptr, HACD_TEST_ACCESSORY_CON),
    RTK_FSM_ROW(hacd1_44AccessoryStatusAfterModeChangeTimerExpiry, RTK_NEXT_STATE_FROM_HANDLER, HACD_RECHECK_TIMER_OP),
    RTK_FSM_ROW(hacd1_50ErrorEvent, nullptr, RTK_OP_DEFAULT),
};
const t_OperationDescriptor s_hacd_RecognitionInProgress_[] = {
    RTK_FSM_ROW(hacd1_43AccessoryRecognitionInProgressTimeout, nullptr, HACD_RECOGNITION_TIMER_OP),
    RTK_FSM_ROW(hacd1_16AccessoryRecognitionInProgress, nullptr, HARI_HACD_ACCESSORY_DETECT_IND),
    RTK_FSM_ROW(hacd1_15AccessoryRecognitionDone, s_hacd_Idle_, MOBI_HA2D_READ_CNF),
    RTK_FSM_ROW(hacd1_17ErrorTreatmentHA2D, s_hacd_Idle_, MOBI_HA2D_READ_ERR),
    RTK_FSM_ROW(hacd0_19TestAccessoryCon, nullptr, HACD_TEST_ACCESSORY_CON),
    SAVE_ALL,
    RTK_FSM_ROW(hacd1_50ErrorEvent, nullptr, RTK_OP_DEFAULT),
};
}  // namespace

const t_OperationDescriptor s_hacd_NotInitialised[] = {
    RTK_FSM_ROW(hacd0_00InitDetection, s_hacd_Idle_, MOBI_HACD_INIT_REQ),
    RTK_FSM_ROW(hacd0_19TestAccessoryCon, nullptr, HACD_TEST_ACCESSORY_CON),
    SAVE_ALL,
    RTK_FSM_ROW(hacd1_50ErrorEvent, nullptr, RTK_OP_DEFAULT),
};

namespace {
constexpr t_NameRow a_hacd_OperationNames[] = {
    {MOBI_HACD_INIT_REQ, "MOBI_HACD_INIT_REQ"},
    {HARI_HACD_ACCESSORY_DETECT_IND, "HARI_HACD_ACCESSORY_DETECT_IND"},
    {HARI_HACD_ACCESSORY_REMOVE_IND, "HARI_HACD_ACCESSORY_REMOVE_IND"},
    {HARI_HACD_CHARGER_PLUG_IND, "HARI_HACD_CHARGER_PLUG_IND"},
    {HARI_HACD_CHARGER_UNPLUG_IND, "HARI_HACD_CHARGER_UNPLUG_IND"},
    {HARI_HACD_JIG_PLUG_IND, "HARI_HACD_JIG_PLUG_IND"},
    {HARI_HACD_JIG_UNPLUG_IND, "HARI_HACD_JIG_UNPLUG_IND"},
    {HACD_JACK_DEBOUNCE_TIMER_OP, "HACD_JACK_DEBOUNCE_TIMER"},
    {HACD_MAIN_DEBOUNCE_TIMER_OP, "HACD_MAIN_DEBOUNCE_TIMER"},
    {HACD_SECOND_DEBOUNCE_TIMER_OP, "HACD_SECOND_DEBOUNCE_TIMER"},
    {HACD_RECOGNITION_TIMER_OP, "HACD_RECOGNITION_TIMER"},
    {MOBI_HA2D_READ_CNF, "MOBI_HA2D_READ_CNF"},
    {MOBI_HA2D_READ_ERR, "MOBI_HA2D_READ_ERR"},
};
constexpr t_StateName a_hacd_StateNames[] = {{s_hacd_NotInitialised, "s_hacd_NotInitialised"},
                                             {s_hacd_Idle_, "s_hacd_Idle"},
                                             {s_hacd_RecognitionInProgress_, "s_hacd_RecognitionInProgress"}};
}  // namespace
const t_ProcessNames s_NAMES_HACD = {"HACD", a_hacd_StateNames, a_hacd_OperationNames, {}};

void hacd1_00Init() {
  v_hacd_ConnectedDev = 0;
  v_hacd_AccessoryStatus = 0;
  v_hacd_MessageToEnvInd = 0;
  v_hacd_MessageToEnvStatus = 0xFF;
  v_hacd_StateVChg = v_hacd_FirstStateCh = v_hacd_StateSecVChg = v_hacd_FirstStateSecVChg = 0;
  v_bIgnoreRecInt = 0;
  v_hacd_RemoteActivated = v_RemoteAtStartup = v_RemoteInBetween = 0;
  v_RequestId = 0;
  v_AudioAccADCCounter = 0;
  for (u16& v : a_AudioAccessoryADC) v = 0;
  t_ProcessInstance instance = 0;
  Rtk05_3CreateProcessInstance(HACD_PROCESS, &instance);
}

u8 hacd0_14JigState() { return (read_reg(6) & 0x02) == 0 ? 1 : 0; }

t_hacd_SupplyType hacd0_26GetChargerStateFromPMU() {
  const u8 r6 = read_reg(6);
  const u8 r7 = read_reg(7);
  v_sMainPower.connected = (r6 & 0x20) != 0 && (r7 & 0x10) == 0 ? 1 : 0;
  v_sSecondPower.connected = (r7 & 0x08) != 0 && (r7 & 0x20) == 0 ? 1 : 0;
  if (v_sMainPower.connected != 0) return v_sMainPower.type;
  if (v_sSecondPower.connected != 0) return v_sSecondPower.type;
  return NO_POWERSUPPLY;
}

u8 hacd0_13ChargerState() { return hacd0_26GetChargerStateFromPMU() != NO_POWERSUPPLY ? 1 : 0; }
u8 hacd0_33IsUSBChargerConnected() { return hacd0_13ChargerState() != 0 && v_sSecondPower.connected != 0 ? 1 : 0; }

void hacd0_34CheckAccessoryStatusAfterModeChange(u32 argument) {
  if (argument == HACD_RECHECK_ARG) start_timer(HACD_RECHECK_TIMER_OP, 16, 1);
}
