// The keypad handler's process: its states, the timing of short presses, long presses
// and repeats, the on key, injection, input switching and key modes (see keypad/hkbd.h).
//
// Timers (kernel ticks of 9.23 ms, a one-shot timer expiring one tick late at most):
//   at a press        38 ticks in modes other than 0, 1 and 3; otherwise 103, 60 for the
//                     volume keys (values 18 and 19)
//   long detected     22 ticks in the repeating modes (2, 5, 8; 9 for class-0 keys),
//                     otherwise 103
//   while held        9 ticks (17 in mode 9) in the repeating modes, otherwise 103
//   on key            1084 ticks (about 10 s)
#include "apps_camera/camera.h"
#include "battery/hbat.h"
#include "init/defense.h"
#include "java_task/kvm.h"
#include "keypad/hkbd.h"
#include "mmi_core/lk.h"
#include "mmi_editor/edp.h"
#include "startup/din_int.h"
#include "trace/trace.h"

namespace {

constexpr u32 kOnKeyTicks = 1084;
constexpr u32 kRepeatTicks = 9;
constexpr u32 kRepeatTicksMode9 = 17;
constexpr u32 kFirstRepeatTicks = 38;
constexpr u32 kVolumeTicks = 60;
constexpr u8 kModeLimit = 10;
constexpr u8 kLookStateBrowser = 5;
constexpr u8 kKvmFlag = 5;
constexpr u8 kTraceKindPress = 0, kTraceKindLong = 1, kTraceKindRelease = 3;

const t_keytbl* key() { return vp_SaveKey; }
u8 kclass(const t_keytbl* k) { return static_cast<u8>(k->key_info); }
u8 value_short(const t_keytbl* k) { return static_cast<u8>(k->short_digit); }
u8 value_long(const t_keytbl* k) { return static_cast<u8>(k->long_digit); }
u8 mode() { return hkbd1_22GetCurrentKeyboardMode(); }
bool trace_on() { return gv_IsKeyTraceOK == 1 || gv_IsKeyTraceOnOff == 1; }

bool repeating(const t_keytbl* k, u8 m) {
  return m == 2 || m == 5 || m == 8 || (kclass(k) == HKBD_CLASS_OTHER && m == 9);
}
// Whether the press already gave the short key info.
bool info_at_press(const t_keytbl* k, u8 m) {
  return m == 0 || m == 1 || m == 2 || (kclass(k) == HKBD_CLASS_OTHER && m == 9);
}

// Counts the messages waiting at the three watched mailboxes; true when one is at its limit.
bool count_mailboxes() {
  bool full = false;
  for (u32 i = 0; i < 3; ++i) {
    a_hkd_MsgInMailBox[i] = RtkNumberMsgInMailBox(v_hkb_Mailbox[i], RTK_COUNT_NORMAL | RTK_COUNT_MEMORISED);
    if (a_hkd_MsgInMailBox[i] >= a_hkbd_MaxMailbox[i]) full = true;
  }
  v_hkbd_TooManyKeyMessages = full ? 1 : 0;
  return full;
}

void send(t_OperationType op, const t_keytbl* k, u8 value, u8 kind) { hkbd1_8SendMsgToApplication(op, kclass(k), value, kind); }
void send_trace(const t_keytbl* k, u8 value, u8 kind) {
  if (trace_on()) hkbd1_8SendMsgToApplication(HKBD_KEY_TRACE_IND, kclass(k), value, kind);
}

void start_key_timer(u32 ticks, u32 precision) {
  RtkStartTimer(HKBD_KEY_TIMER_ID, Rtk06_3DetermineTaskNumber(HKBD_PROCESS), ticks, 0, precision);
}

void stop_timers() {
  RtkStopTimer(HKBD_KEY_TIMER_ID);
  RtkStopTimer(HKBD_ONKEY_TIMER_ID);
}

u16 scancode_of(const t_FsmObject* obj) {
  const auto* m = reinterpret_cast<const t_hkbd_Msg*>(obj->u_ReceivedObj.p_MessageAddress);
  return static_cast<u16>(m->a_Body[0] | (m->a_Body[1] << 8));
}
const u8* body_of(const t_FsmObject* obj) {
  return reinterpret_cast<const t_hkbd_Msg*>(obj->u_ReceivedObj.p_MessageAddress)->a_Body;
}

// ---- start -------------------------------------------------------------------------------------------
void fill_mailboxes() {
  for (u32 i = 0; i < 3; ++i) v_hkb_Mailbox[i] = Rtk06_3DetermineTaskNumber(a_hkbd_ProcessToScan[i]);
}

const t_OperationDescriptor* hkbd0_0InitHkbd(t_FsmObject*) {
  if (!hkbd2_0InitKidKeyboardDriver()) din3_0GeneralDefense(DIN_NON_FATAL, HKBD_ERR_DRIVER, 0, 0);
  v_hkbd_ShortLong_Timeout = 103;
  v_hkbd_Repeat_Timeout = 22;
  for (u8& m : a_hkbd_KeyMode) m = 0;
  v_hkbd_TooManyKeyMessages = 0;
  fill_mailboxes();
  tra1_3trace(HKBD_PROCESS, "keypad started");
  return nullptr;
}

// ---- keys -----------------------------------------------------------------------------------------------
const t_OperationDescriptor* hkbd1_KeyPressed(t_FsmObject* obj) {
  const u16 scan = scancode_of(obj);
  v_hkbd_Scancode_bufferized = static_cast<u16>((scan & 0xFF) | ((scan >> 8) << 5));
  const t_keytbl* k = hkbd1_9CheckScanCode(scan);
  // The timer of a key timed before stops in both cases: Idle times nothing.
  RtkStopTimer(HKBD_KEY_TIMER_ID);
  if (k == nullptr) {
    tra1_3trace(HKBD_PROCESS, "scan code 0x%04X is not in the key table", scan);
    return a_hkbd_Idle;
  }
  vp_SaveKey = k;
  const bool too_many = count_mailboxes();
  const u8 v = value_short(k);
  if (kclass(k) == HKBD_CLASS_OTHER && (v == 4 || v == 5 || v == 18 || v == 19 || v == 13 || v == 20) &&
      (gv_IsCameraPreview != 0 || camcorder3_IsCamcorderIdle() == 0)) {
    gv_EdKeyPressed = 1;
    tra1_3trace(HKBD_PROCESS, "camera key %u", v);
  }
  if (!too_many) send(HKBD_KEY_PRESSED_IND, k, v, 0);
  send_trace(k, v, kTraceKindPress);
  const u8 m = mode();
  if (info_at_press(k, m) && !too_many) send(HKBD_KEY_INFO_IND, k, v, EDP_KIND_SHORT);
  if (m != 0 && m != 1 && m != 3) {
    start_key_timer(kFirstRepeatTicks, 10);
  } else {
    start_key_timer(v == 18 || v == 19 ? kVolumeTicks : v_hkbd_ShortLong_Timeout, 10);
  }
  return a_hkbd_Short;
}

const t_OperationDescriptor* hkbd1_ReleasedShort(t_FsmObject*) {
  stop_timers();
  const t_keytbl* k = key();
  if (k != nullptr) {
    const u8 m = mode();
    send_trace(k, value_short(k), kTraceKindRelease);
    if (!info_at_press(k, m) && !count_mailboxes()) send(HKBD_KEY_INFO_IND, k, value_short(k), EDP_KIND_SHORT);
    if (m == 1) send(HKBD_KEY_RELEASED_IND, k, value_short(k), 0);
  }
  gv_EdKeyPressed = 0;
  return nullptr;
}

const t_OperationDescriptor* hkbd1_LongDetected(t_FsmObject*) {
  const t_keytbl* k = key();
  if (k == nullptr) return nullptr;
  const u8 m = mode();
  if (repeating(k, m)) {
    if (v_hkbd_TooManyKeyMessages == 0) send(HKBD_KEY_INFO_IND, k, value_long(k), EDP_KIND_REPEAT);
    start_key_timer(v_hkbd_Repeat_Timeout, 5);
  } else {
    if (gv_IsKeyTraceOnOff == 1) {
      hkbd1_8SendMsgToApplication(HKBD_KEY_TRACE_IND, kclass(k), value_short(k), kTraceKindLong);
    } else {
      send(HKBD_KEY_INFO_IND, k, value_long(k), EDP_KIND_LONG);
    }
    start_key_timer(v_hkbd_ShortLong_Timeout, 5);
  }
  return nullptr;
}

const t_OperationDescriptor* hkbd1_LongRunning(t_FsmObject*) {
  const t_keytbl* k = key();
  if (k == nullptr) return nullptr;
  const u8 m = mode();
  if (repeating(k, m)) {
    if (!count_mailboxes()) send(HKBD_KEY_INFO_IND, k, value_long(k), EDP_KIND_REPEAT);
    const u8 value_mode = value_short(k) < HKBD_NB_KEYS ? a_hkbd_KeyMode[value_short(k)] : 0;
    start_key_timer(value_mode == 9 ? kRepeatTicksMode9 : kRepeatTicks, 5);
  } else {
    start_key_timer(v_hkbd_ShortLong_Timeout, 5);
  }
  return nullptr;
}

const t_OperationDescriptor* hkbd1_ReleasedLong(t_FsmObject*) {
  stop_timers();
  const t_keytbl* k = key();
  if (k != nullptr) {
    const u8 m = mode();
    send_trace(k, value_short(k), kTraceKindRelease);
    const bool browser_release = kclass(k) == HKBD_CLASS_OTHER && GetLookState() == kLookStateBrowser;
    if (browser_release || m == 1 || m == 8) send(HKBD_KEY_RELEASED_IND, k, value_long(k), 0);
    if (m == 7) send(HKBD_KEY_INFO_IND, k, value_long(k), EDP_KIND_LONG);
  }
  gv_EdKeyPressed = 0;
  return nullptr;
}

// ---- on key --------------------------------------------------------------------------------------------
void onkey_press() {
  RtkStopTimer(HKBD_KEY_TIMER_ID);
  v_hbat_BatteryDebugScreen = 0;
  v_Ed_DbgScreen = 0;
  const t_OperationType press = gv_IsKeyTraceOnOff == 1 ? t_OperationType{HKBD_KEY_TRACE_IND} : t_OperationType{HKBD_KEY_PRESSED_IND};
  hkbd1_8SendMsgToApplication(press, HKBD_CLASS_ON, 0, kTraceKindPress);
  hkbd1_8SendMsgToApplication(HKBD_KEY_INFO_IND, HKBD_CLASS_ON, 0, EDP_KIND_SHORT);
  RtkStartTimer(HKBD_ONKEY_TIMER_ID, Rtk06_3DetermineTaskNumber(HKBD_PROCESS), kOnKeyTicks, 0, 10);
}

const t_OperationDescriptor* hkbd1_OnKeyPressed(t_FsmObject*) {
  onkey_press();
  return nullptr;
}

const t_OperationDescriptor* hkbd1_OnKeyReleased(t_FsmObject*) {
  stop_timers();
  if (trace_on()) hkbd1_8SendMsgToApplication(HKBD_KEY_TRACE_IND, HKBD_CLASS_ON, 0, kTraceKindRelease);
  return nullptr;
}

const t_OperationDescriptor* hkbd1_OnKeyTimeout(t_FsmObject*) {
  RtkStopTimer(HKBD_ONKEY_TIMER_ID);
  if (!(IsKVMSuspend() != 0 && GetKVMStateFlag(kKvmFlag) != 0)) {
    hkbd1_8SendMsgToApplication(HKBD_KEY_INFO_IND, HKBD_CLASS_ON, 0, EDP_KIND_SHORT);
  }
  din3_0GeneralDefense(DIN_NON_FATAL, HKBD_ERR_ONKEY, 0, 0);
  return nullptr;
}

// ---- injection, input switch, modes ------------------------------------------------------------------------
const t_OperationDescriptor* hkbd1_Inject(t_FsmObject* obj) {
  const u8* b = body_of(obj);
  const u8 key_info = b[0], value = b[1], kind = b[2];
  if (kind != 1 && kind != 2) {
    din3_0GeneralDefense(DIN_NON_FATAL, HKBD_ERR_INJECT_KIND, 0, 0);
    return nullptr;
  }
  if (key_info == HKBD_CLASS_ON) {
    if (kind == 1) {
      onkey_press();
      return a_hkbd_OnKeyPressed;
    }
    stop_timers();
    return nullptr;
  }
  if (key_info == HKBD_CLASS_AT) {
    if (kind == 1) {
      hkbd1_8SendMsgToApplication(HKBD_KEY_PRESSED_IND, key_info, value, 0);
      hkbd1_8SendMsgToApplication(HKBD_KEY_INFO_IND, key_info, value, EDP_KIND_SHORT);
    } else {
      hkbd1_8SendMsgToApplication(HKBD_KEY_RELEASED_IND, key_info, value, 0);
    }
    return nullptr;
  }
  // A key from outside that the table does not know is refused, not fatal.
  const t_keytbl* k = hkbd1_12GiveKeyInfo(key_info, value);
  if (k == nullptr) {
    din3_0GeneralDefense(DIN_NON_FATAL, HKBD_ERR_INJECT_KEY, 0, 0);
    return nullptr;
  }
  auto* m = static_cast<t_hkbd_Msg*>(RtkGetMemory(sizeof(t_hkbd_Msg)));
  m->a_Body[0] = static_cast<u8>(k->scancode);
  m->a_Body[1] = static_cast<u8>(k->scancode >> 8);
  Rtk05_2SendMsgToProcess(HKBD_PROCESS, HKBD_PROCESS, kind == 1 ? HKBD_KEY_PRESSED : HKBD_KEY_RELEASED, m);
  return nullptr;
}

const t_OperationDescriptor* hkbd1_InputSwitch(t_FsmObject* obj) {
  switch (body_of(obj)[0]) {
    case 0:
      din2_02EnableInterrupt(DIN_MASK_KBS);
      v_hdkb_u8Flags = static_cast<u8>(v_hdkb_u8Flags & ~0x02u);
      break;
    case 1:
      din2_03DisableInterrupt(DIN_MASK_KBS);
      v_hdkb_u8Flags = static_cast<u8>(v_hdkb_u8Flags | 0x02u);
      break;
    default: din3_0GeneralDefense(DIN_NON_FATAL, HKBD_ERR_INPUT_SWITCH, 0, 0); break;
  }
  return nullptr;
}

const t_OperationDescriptor* hkbd1_SetModes(t_FsmObject* obj) {
  const t_MsgHeader* h = obj->u_ReceivedObj.p_MessageAddress;
  const u8* b = reinterpret_cast<const u8*>(h) + sizeof(t_MsgHeader);
  const u8 mode_byte = b[0];
  const u8 count = b[1];
  if (mode_byte > kModeLimit) {
    din3_0GeneralDefense(DIN_FATAL, HKBD_ERR_MODE, 0, 0);
    return nullptr;
  }
  const u32 per_entry = mode_byte == kModeLimit ? 2 : 1;
  const u32 room = h->v_Length > sizeof(t_MsgHeader) + 2 ? (h->v_Length - sizeof(t_MsgHeader) - 2) / per_entry : 0;
  const u32 n = count < room ? count : room;
  for (u32 i = 0; i < n; ++i) {
    const u8 value = b[2 + per_entry * i];
    const u8 m = per_entry == 2 ? b[3 + per_entry * i] : mode_byte;
    if (value >= HKBD_NB_KEYS) {
      din3_0GeneralDefense(DIN_FATAL, HKBD_ERR_MODE_KEY, 0, 0);
      return nullptr;
    }
    if (m > kModeLimit) {
      din3_0GeneralDefense(DIN_FATAL, HKBD_ERR_MODE, 0, 0);
      return nullptr;
    }
    a_hkbd_KeyMode[value] = m;
  }
  return nullptr;
}

const t_OperationDescriptor* hkbd1_Ignore(t_FsmObject*) { return nullptr; }

const t_OperationDescriptor* hkbd1_Reject(t_FsmObject* obj) {
  tra1_3trace(HKBD_PROCESS, "operation 0x%04X rejected", RtkObjectOperation(obj));
  din3_0GeneralDefense(DIN_NON_FATAL, HKBD_ERR_UNEXPECTED, 0, 0);
  return nullptr;
}

constexpr t_OperationType a_hkbd_KeyCofing_SaveTable[] = {HKBD_SET_MODE_REQ, RTK_OP_LIST_END};
#define HKBD_SAVE_ROW {{.p_OpTypeToMemorize = a_hkbd_KeyCofing_SaveTable}, nullptr, RTK_OP_SAVE}
#define HKBD_REJECT_ROW RTK_FSM_ROW(hkbd1_Reject, nullptr, RTK_OP_DEFAULT)

}  // namespace

// ---- the states ---------------------------------------------------------------------------------------------------
const t_OperationDescriptor a_hkbd_Init[] = {
    RTK_FSM_ROW(hkbd0_0InitHkbd, a_hkbd_Idle, HKBD_START_REQ),
    RTK_FSM_ROW(hkbd1_Ignore, nullptr, HKBD_ONKEY_RELEASED),
    HKBD_REJECT_ROW,
};

// A release in Idle follows a press of a key the table does not know: nothing to do.
const t_OperationDescriptor a_hkbd_Idle[] = {
    RTK_FSM_ROW(hkbd1_KeyPressed, RTK_NEXT_STATE_FROM_HANDLER, HKBD_KEY_PRESSED),
    RTK_FSM_ROW(hkbd1_OnKeyPressed, a_hkbd_OnKeyPressed, HKBD_ONKEY_PRESSED),
    RTK_FSM_ROW(hkbd1_SetModes, nullptr, HKBD_SET_MODE_REQ),
    RTK_FSM_ROW(hkbd1_Inject, RTK_NEXT_STATE_FROM_HANDLER, HKBD_KEY_INJECT_REQ),
    RTK_FSM_ROW(hkbd1_InputSwitch, nullptr, HKBD_KEY_INPUT_REQ),
    RTK_FSM_ROW(hkbd1_Ignore, nullptr, HKBD_ONKEY_RELEASED),
    RTK_FSM_ROW(hkbd1_Ignore, nullptr, HKBD_KEY_RELEASED),
    HKBD_REJECT_ROW,
};

const t_OperationDescriptor a_hkbd_Short[] = {
    RTK_FSM_ROW(hkbd1_ReleasedShort, a_hkbd_Idle, HKBD_KEY_RELEASED),
    RTK_FSM_ROW(hkbd1_KeyPressed, RTK_NEXT_STATE_FROM_HANDLER, HKBD_KEY_PRESSED),
    RTK_FSM_ROW(hkbd1_LongDetected, a_hkbd_Long, HKBD_KEY_TIMER),
    RTK_FSM_ROW(hkbd1_Inject, RTK_NEXT_STATE_FROM_HANDLER, HKBD_KEY_INJECT_REQ),
    RTK_FSM_ROW(hkbd1_InputSwitch, nullptr, HKBD_KEY_INPUT_REQ),
    HKBD_SAVE_ROW,
    HKBD_REJECT_ROW,
};

const t_OperationDescriptor a_hkbd_Long[] = {
    RTK_FSM_ROW(hkbd1_ReleasedLong, a_hkbd_Idle, HKBD_KEY_RELEASED),
    RTK_FSM_ROW(hkbd1_KeyPressed, RTK_NEXT_STATE_FROM_HANDLER, HKBD_KEY_PRESSED),
    RTK_FSM_ROW(hkbd1_LongRunning, nullptr, HKBD_KEY_TIMER),
    RTK_FSM_ROW(hkbd1_Inject, RTK_NEXT_STATE_FROM_HANDLER, HKBD_KEY_INJECT_REQ),
    RTK_FSM_ROW(hkbd1_InputSwitch, nullptr, HKBD_KEY_INPUT_REQ),
    HKBD_SAVE_ROW,
    HKBD_REJECT_ROW,
};

const t_OperationDescriptor a_hkbd_OnKeyPressed[] = {
    RTK_FSM_ROW(hkbd1_OnKeyReleased, a_hkbd_Idle, HKBD_ONKEY_RELEASED),
    RTK_FSM_ROW(hkbd1_OnKeyTimeout, a_hkbd_Idle, HKBD_ONKEY_TIMER),
    HKBD_SAVE_ROW,
    HKBD_REJECT_ROW,
};

// ---- names -------------------------------------------------------------------------------------------------------
namespace {
constexpr t_NameRow a_hkbd_OperationNames[] = {
    {HKBD_SET_MODE_REQ, "HKBD_SET_MODE_REQ"},     {HKBD_START_REQ, "HKBD_START_REQ"},
    {HKBD_KEY_TIMER, "HKBD_KEY_TIMER"},           {HKBD_KEY_PRESSED, "HKBD_KEY_PRESSED"},
    {HKBD_KEY_RELEASED, "HKBD_KEY_RELEASED"},     {HKBD_ONKEY_PRESSED, "HKBD_ONKEY_PRESSED"},
    {HKBD_ONKEY_RELEASED, "HKBD_ONKEY_RELEASED"}, {HKBD_KEY_INJECT_REQ, "HKBD_KEY_INJECT_REQ"},
    {HKBD_KEY_INPUT_REQ, "HKBD_KEY_INPUT_REQ"},   {HKBD_ONKEY_TIMER, "HKBD_ONKEY_TIMER"},
};
constexpr t_StateName a_hkbd_StateNames[] = {
    {a_hkbd_Init, "a_hkbd_Init"}, {a_hkbd_Idle, "a_hkbd_Idle"}, {a_hkbd_Short, "a_hkbd_Short"},
    {a_hkbd_Long, "a_hkbd_Long"}, {a_hkbd_OnKeyPressed, "a_hkbd_OnKeyPressed"},
};
}  // namespace

const t_ProcessNames s_NAMES_HKBD = {"HKBD", a_hkbd_StateNames, a_hkbd_OperationNames, {}};
