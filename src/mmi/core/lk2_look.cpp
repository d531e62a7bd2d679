// Small services of the look that the whole user interface calls: the pool of seven widget
// timers, the flag words and the questions asked of them, message classification, the
// trace switches, the idle-screen state, the slide decisions of the routing stage and the
// screen dump of the automatic tests.
#include <cstring>

#include "apps_camera/camera.h"
#include "apps_settings/settings.h"
#include "hwlayer/mel.h"
#include "init/din_status.h"
#include "keypad/hkbd.h"
#include "mmi_core/lk.h"
#include "mmi_core/lk_mcc.h"
#include "mmi_core/lk_ops.h"
#include "mmi_core/lk_rout.h"
#include "mmi_draw/lk_draw.h"
#include "trace/trace.h"

u32 lk2_TimerList[LK_TIMER_POOL];
u16 gv_IdleScreenState = 0;
u8 gv_GPRSIcon = 0;
u8 gv_SlideDownOperation = 0;
u8 gv_lk_SlowSliding = 0;
u8 gv_lk_MainPaused = 0;
u32 GreetingStartId = 0;
u32 GreetingEndId = 0;
u32 gv_lk_BackLightOnCalls = 0;
u32 gv_lk_MelodyStopCalls = 0;
u8 gv_GateEnabled = 0;
int next_block = 0;
t_MMITraceFlagData gs_MMITraceFlagData{};

namespace {
constexpr t_TimerID LK_WIDGET_TIMER_BASE = 0x36361F;  // slot n runs 0x36361F + n
constexpr u8 LK_TRACE_LCD = 37;
constexpr u32 LK_SCREEN_BYTES = sizeof vScreenMem[0];
constexpr u32 LK_DUMP_CHUNK = 264;

bool lk_SlotTaken(u32 slot) { return slot >= 1 && slot <= LK_TIMER_POOL && lk2_TimerList[slot - 1] != 0; }
t_Mailbox_id lk_Mailbox() { return Rtk06_3DetermineTaskNumber(LK_PROCESS); }

// The main display light: switched on, or kept as it is, by the slide decisions.
void lk_BackLightOn() { ++gv_lk_BackLightOnCalls; }
void lk_BackLightKeep() {}

constexpr t_OperationType ga_CommonEvent[] = {
    APPI_CALL_USER_ALERT_IND, APPI_CALL_NOTIFICATION_IND, APPI_CALL_ASYNC_DISCONNECT_IND, MOBI_CLK_ALARM_EVENT_IND,
    APPI_STK_PLAY_TONE_IND, APPI_STK_DISPLAY_TEXT_IND, APPI_NET_NO_REGISTRATION_IND,
    APPI_CALL_MO_SETUP_IND, MOBI_TFFS_HMMC_MEMORYCARD_INSERT_IND, MOBI_TFFS_HMMC_MEMORYCARD_REMOVE_IND,
    MOBI_HBAT_CHARGE_FULLED, APPI_PAP_BAT_FIELD_STATUS_IND, MOBI_BT_AUDIO_REDIAL_IND, MOBI_BT_AUDIO_DIAL_IND,
    MOBI_BT_AUDIO_MEMORY_DIAL_IND, APPI_MMI_MUSIC_ON_IND, APPI_MMI_MUSIC_OFF_IND, APPI_MMI_MUSIC_CTR_IND,
    APPI_PAP_CONNECTION_STATUS_IND, 0,
};
}  // namespace

// ---- widget timers ------------------------------------------------------------------------------
void lk2_InitTimer() { std::memset(lk2_TimerList, 0, sizeof lk2_TimerList); }

u32 lk2_GetTimer() {
  for (u32 i = 0; i < LK_TIMER_POOL; ++i) {
    if (lk2_TimerList[i] != 0) continue;
    lk2_TimerList[i] = i + 1;
    tra1_3trace(LK_PROCESS, "lk2_GetTimer[%u]", unsigned(i));
    return i + 1;
  }
  return 0;
}

u32 lk2_MsToTicks(u64 ms) { return static_cast<u32>((ms * 1000u / 4615u) / 2u + 1u); }

u8 lk2_StartTimer(u32 slot, u32 ms, u8 kind) {
  tra1_3trace(LK_PROCESS, "lk2_StartTimer[%u, %u], v_dur:%u", unsigned(slot), unsigned(ms), unsigned(kind));
  if (!lk_SlotTaken(slot)) return 0;
  if (kind == 1 || kind > 5) return 0;
  if (gv_lk_MainPaused == 1) return 0;
  if (kind == 0 && gv_lk_SlowSliding == 1 && ms < 500) ms = 500;
  const u32 ticks = lk2_MsToTicks(ms);
  const u32 second = lk2_MsToTicks(1000u * (ms / 100u));
  RtkStartTimer(LK_WIDGET_TIMER_BASE + slot, lk_Mailbox(), ticks, 0, second < ticks ? second : ticks);
  return 1;
}

void lk2_StopTimer(u32 slot) {
  tra1_3trace(LK_PROCESS, "lk2_StopTimer[%u]", unsigned(slot));
  if (lk_SlotTaken(slot)) RtkStopTimer(LK_WIDGET_TIMER_BASE + slot);
}

void lk2_EndTimer(u32 slot) {
  tra1_3trace(LK_PROCESS, "lk2_EndTimer[%u]", unsigned(slot));
  if (slot >= 1 && slot <= LK_TIMER_POOL) lk2_TimerList[slot - 1] = 0;
}

// ---- flags and state ----------------------------------------------------------------------------
void SetLookFlag(u8 word, u32 mask) {
  if (word == MCC_FLAG) {
    gs_look.v_flag |= mask;
  } else {
    gs_look.v_flag2 |= mask;
  }
}
u32 GetLookFlag() { return gs_look.v_flag; }
u32 Get_Lock_Flag() { return gs_look.v_LockFlag; }
u8 CheckInCallState() { return (gs_look.v_flag & FL_INCALL) != 0 ? 1 : 0; }
u8 CheckSwitchOffState() { return (gs_look.v_flag & 0x100) != 0 ? 1 : 0; }
u8 CheckPowerOnState() { return GreetingStartId == 0 ? 1 : 0; }
u8 CheckIdleState() { return gs_look.v_State == MMI_STATE_OPERATIONAL || gs_look.v_State == MMI_STATE_WAP ? 1 : 0; }
u8 IsJavaState() { return gs_look.v_State == MMI_STATE_JAVA ? 1 : 0; }
u8 lk_CheckJavaRunFlag() {
  const u8 status = (gs_look.v_flag2 & 0x800) != 0 ? 1 : 0;
  tra1_3trace(LK_PROCESS, "lk_CheckJavaRunFlag: vl_Status = %d", status);
  return status;
}
u8 lk_IsContinueOperation() { return gv_SlideDownOperation == 1 ? 1 : 0; }
u8 lk_IsStopOperation() { return gv_SlideDownOperation == 0 ? 1 : 0; }
u8 lk_IsMusicModeOperation() { return 0; }

void GprsIconFlagSet(u8 on) {
  tra1_3trace(LK_PROCESS, "GprsIconFlagSet [%d]", on);
  if (on != 0) {
    ++gv_GPRSIcon;
  } else if (gv_GPRSIcon != 0) {
    --gv_GPRSIcon;
  }
}

u8 lkcore16_GetIdleScreenState() { return static_cast<u8>(gv_IdleScreenState & 0xFF); }
void lkcore16_ChangeIdleScreenState(u16 state) { gv_IdleScreenState = state; }
u16 lkcore16_UpdateIdleScreenState() {
  if (gv_IdleScreenState < 2) ++gv_IdleScreenState;
  return gv_IdleScreenState;
}

// ---- message classification -----------------------------------------------------------------------
u8 lk_IsCommonEvent(t_OperationType operation) {
  for (const t_OperationType* op = ga_CommonEvent; *op != 0; ++op)
    if (*op == operation) return 1;
  return 0;
}

u8 lk_IsStkIndMsg(const t_mes* mes) {
  static constexpr t_OperationType stk[] = {
      APPI_STK_NOTIFICATION_IND, APPI_STK_SETUP_CALL_IND, APPI_STK_CONTROL_BY_SIM_IND, APPI_STK_DISPLAY_TEXT_IND,
      APPI_STK_GET_INKEY_IND,    APPI_STK_GET_INPUT_IND,  APPI_STK_PLAY_TONE_IND,      APPI_STK_SELECT_ITEM_IND,
      APPI_STK_REFRESH_IND,      APPI_STK_REPORT_IND,     APPI_STK_OPEN_CHANNEL_IND,
  };
  for (t_OperationType op : stk)
    if (!mes->v_IsTimer && mes->v_OperationType == op) return 1;
  return 0;
}

u8 lk_IsEmailUserWaitMsg(const t_mes* mes) {
  if (mes->v_IsTimer || (mes->s_Transmitter & 0xFF) != 96) return 0;
  if (mes->v_MessageType != LK_MSG_CNF && mes->v_MessageType != LK_MSG_ERR) return 0;
  const u8 bits = static_cast<u8>((mes->v_OperationType >> 3) & 0x1F);
  return bits == 0 || bits == 1 || bits == 2 || bits == 4 ? 1 : 0;
}

// ---- trace switches ---------------------------------------------------------------------------------
u8 lk2_GetMMITraceLevel(u8 level) {
  const u8 word = level / 32;
  const u8 bit = level % 32;
  if (word > 2 || bit == 31) return 0;
  return (gs_MMITraceFlagData.s_MMITraceFlags[word] >> (31 - bit)) & 1u;
}

u32 lk2_RotateBit(u32 value, u8 n) {
  n %= 32;
  return n == 0 ? value : (value >> n) | (value << (32 - n));
}

// ---- slide decisions -----------------------------------------------------------------------------
u8 lk_PhoneOpenRoutBackLightSlide(const t_me* context, u8* out) {
  if (lk2_GetMMITraceLevel(LK2SUB) == 1)
    tra1_3trace(LK_PROCESS,
                "lk_PhoneOpenRoutBackLightSlide: GetLookFlag(%x), GetLookState(%d), p_Context->v_State(%d), GreetingEndId(%d)",
                unsigned(gs_look.v_flag), gs_look.v_State, context->v_State, int(GreetingEndId));
  if ((gs_look.v_flag & 0x100) != 0) {
    lk_BackLightKeep();
    *out = 1;
    return 1;
  }
  const u8 state = gs_look.v_State;
  if (state == MMI_STATE_INIT || state == MMI_STATE_WAIT) {
    if (lk_IsChargingPowerOn() != 0) {
      if (context->v_State == MCC_DISP_ALARM_OUT_S) lk_BackLightKeep(); else lk_BackLightOn();
      *out = 1;
    } else if ((gs_look.v_flag & FL_SWITCH_ON) != 0) {
      *out = 1;
    } else if (CheckInCallState() == 0 && context->v_State == MCC_EDIT_S) {
      lk_BackLightOn();
      *out = 1;
    } else {
      *out = 2;
    }
    return 1;
  }
  if ((state == MMI_STATE_OPERATIONAL && GreetingEndId != 3) || (state == MMI_STATE_FAILURE && CheckInCallState() == 0)) {
    lk_BackLightOn();
    *out = 1;
    return 1;
  }
  return 0;
}

u8 lk_PhoneOpenRoutBackLight(const t_me* context, u8* out) { return lk_PhoneOpenRoutBackLightSlide(context, out); }

void lk_PhoneCloseRoutContinueOperation(const t_me* context, u8* out) {
  if (lk2_GetMMITraceLevel(LK2SUB) == 1)
    tra1_3trace(LK_PROCESS, "lk_PhoneCloseRoutContinueOperation: GetLookFlag(%x), GetLookState(%d), p_Context->v_State(%d)",
                unsigned(gs_look.v_flag), gs_look.v_State, context->v_State);
  gv_EdKeyPressed = 0;
  if (CheckInCallState() == 0) lk_BackLightOn();
  if ((gs_look.v_flag & (FL_SWITCH_ON | FL_INCALL)) == 0) {
    hmel1_21SendStopMessage(4, 1, "lk2_look", __LINE__);
    hmel1_21SendStopMessage(1, 1, "lk2_look", __LINE__);
    gv_lk_MelodyStopCalls += 2;
  }
  const bool idle = (context->v_State == MCC_ZERO_S || context->v_State == MCC_IDLE_POPUP_S) && gs_look.v_State == MMI_STATE_OPERATIONAL;
  const bool camera_busy = gv_IsCameraPreview != 0 || camcorder3_IsCamcorderIdle() == 0;
  const bool user_wait = context->v_State == MCC_USER_EVENT_WAIT_S && context->p_mcc != nullptr && context->p_mcc->v_attrib4 == 54;
  *out = idle || camera_busy || user_wait ? 2 : 1;
}

void lkcore16_TestSlideTimeTicks(u32) {}

// ---- screen dump -----------------------------------------------------------------------------------
namespace {
char lk_DumpChar(u32 v) { return v == 0 ? '`' : static_cast<char>(v + 32); }
// Byte k of screen buffer 0, its pixels written low byte first.
u8 lk_ScreenByte(u32 k) { return static_cast<u8>(vScreenMem[0][k / 2] >> (8 * (k % 2))); }
}  // namespace

// Only a factory image shows the screen over the trace: in a shipped image the open gate
// dumps nothing.
void Send_LCD() {
  if (v_din_FactoryAccessBuild == 0) return;
  const u32 start = static_cast<u32>(next_block) * LK_DUMP_CHUNK;
  if (start > LK_SCREEN_BYTES - 8) {
    tra1_3trace(LK_TRACE_LCD, "<SATS-I>End_of_img</SATS-I>\n");
    return;
  }
  const u32 n = LK_SCREEN_BYTES - start < LK_DUMP_CHUNK ? LK_SCREEN_BYTES - start : LK_DUMP_CHUNK;
  char line[2 + LK_DUMP_CHUNK / 3 * 4 + 1];
  u32 len = 0;
  line[len++] = lk_DumpChar((n >> 6) & 0x3F);
  line[len++] = lk_DumpChar(n & 0x3F);
  for (u32 i = 0; i < n; i += 3) {
    u32 group = 0;
    for (u32 j = 0; j < 3; ++j) group = (group << 8) | (i + j < n ? lk_ScreenByte(start + i + j) : 0u);
    for (int s = 18; s >= 0; s -= 6) line[len++] = lk_DumpChar((group >> s) & 0x3F);
  }
  line[len] = '\0';
  tra1_3trace(LK_TRACE_LCD, "<SATS-I>%s</SATS-I>\n", line);
  ++next_block;
  RtkStartTimer(LK_TIMER_LCD_CAPTURE, lk_Mailbox(), 2, 0, 1);
}

void lk2_InitLookServices() {
  lk2_InitTimer();
  gv_IdleScreenState = 0;
  gv_GPRSIcon = 0;
  gv_SlideDownOperation = 0;
  gv_lk_SlowSliding = 0;
  gv_lk_MainPaused = 0;
  GreetingStartId = 0;
  GreetingEndId = 0;
  gv_EdKeyPressed = 0;
  gv_lk_BackLightOnCalls = 0;
  gv_lk_MelodyStopCalls = 0;
  gv_GateEnabled = 0;
  next_block = 0;
  gs_MMITraceFlagData = {};
}

// ---- script variables ----------------------------------------------------------------------------
// One 32-bit variable, three integers (types 0xFFF1 to 0xFFF3) and a pointer that scripts and
// the applications they call pass to each other.
namespace {
u32* lk_Integer(u16 type) {
  t_InterfaceLookSg& sg = gs_look.s_me.s_InterfaceLookSg;
  switch (type) {
    case 0xFFF1: return &sg.v_int1;
    case 0xFFF2: return &sg.v_int2;
    case 0xFFF3: return &sg.v_int3;
    default: return nullptr;
  }
}
}  // namespace

u32 lk3_6ReadVariable() { return gs_look.s_me.s_InterfaceLookSg.v_VarU32; }
void lk3_7WriteVariable(u32 value) { gs_look.s_me.s_InterfaceLookSg.v_VarU32 = value; }
u32 lk3_6ReadInteger(u16 type) {
  const u32* slot = lk_Integer(type);
  const u32 value = slot != nullptr ? *slot : 0;
  tra1_3trace(LK_PROCESS, "lk3_6ReadInteger(TYPE:%d, VALUE:%d)", type, int(value));
  return value;
}
void lk3_7WriteInteger(u16 type, u32 value) {
  tra1_3trace(LK_PROCESS, "lk3_7WriteInteger(TYPE:%d, VALUE:%d)", type, int(value));
  u32* slot = lk_Integer(type);
  if (slot != nullptr) *slot = value;
}
void lk3_9WritePointer(void* pointer) { gs_look.s_me.s_InterfaceLookSg.p_Pointer = pointer; }
