// The main light and the keypad light as the user interface decides them: how long the
// backlight stays fully on and then dimmed, from the settings, the key lock, the call in
// progress and the battery. The cyclic process (31) owns the light and runs the periods; the
// look sends it its decision, at once or at the end of the current message.
//
// Times are milliseconds; LKOEM_LIGHT_FOREVER (-1) means no limit.
#include <cstring>
#include <iterator>

#include "apps_settings/settings.h"
#include "battery/dbt.h"
#include "env/env.h"
#include "init/defense.h"
#include "mmi_core/lk.h"
#include "mmi_core/lk_apps.h"
#include "mmi_core/lk_ctx.h"
#include "mmi_core/lk_mcc.h"
#include "mmi_core/lk_oem.h"
#include "startup/din_int.h"
#include "trace/trace.h"

t_LkoemBacklight gs_BacklightInfo{};
u8 gv_MainLcdLight = 0;

void lk2_send_internal_event(u16 event, u8 display);

namespace {
constexpr u32 FOREVER = LKOEM_LIGHT_FOREVER;
constexpr u32 LK_KEYLOCK_DIM_MS = 5000;
constexpr u32 LK_LOW_BATTERY_DIM_MS = 5000;
constexpr u32 LK_INCOMING_ON_MS = 3000;
constexpr u32 LK_FLAG_DIM_FOREVER = 0x10000000;
constexpr u8 LK_INIT_LIGHT_LEVEL = 4;
constexpr u8 LK_CALL_INCOMING = 1;
constexpr u8 ga_lk_LitCallStates[] = {2, 3, 4, 7};  // active, held, alerting and the like
constexpr u32 LK_ERR_KEYPADLIGHT_MARK = 0xAABBCCDD;

u32 lk_Ms(s32 seconds) { return seconds < 0 ? FOREVER : static_cast<u32>(seconds) * 1000; }

void lk_SendMainLight(u32 on, u32 dim) {
  auto* req = static_cast<t_cyc_ActiveMainlightReq*>(RtkGetMemory(sizeof(t_cyc_ActiveMainlightReq)));
  std::memset(reinterpret_cast<u8*>(req) + sizeof(t_MsgHeader), 0, sizeof(t_cyc_ActiveMainlightReq) - sizeof(t_MsgHeader));
  req->v_MainlightActiveTime = on;
  req->v_MainlightPassiveTime = dim;
  req->v_MainlightLoop = 1;
  const bool starting = gs_look.v_State == MMI_STATE_INIT || gs_look.v_State == MMI_STATE_WAIT;
  req->v_MainlightActiveLevel = starting && lk_IsChargingPowerOn() == 0 ? LK_INIT_LIGHT_LEVEL : gv_MainContrastLevel;
  // The cyclic process's timers run in the user interface's name: stopped before a new period.
  RtkStopTimer((static_cast<t_TimerID>(LK_PROCESS) << 16) | CYC_MMI_KEYLOCK_TIMER_OP);
  RtkStopTimer((static_cast<t_TimerID>(LK_PROCESS) << 16) | CYC_MMI_DIM_TIMER_OP);
  Rtk05_2SendMsgToProcess(LK_PROCESS, CYC_PROCESS, MOBI_CYC_ACTIVE_MAINLIGHT_REQ, req);
}
}  // namespace

void lkoem51_BackLightOn(u8, s32 on_time, s32 dim_time, u8 use_settings, u8 send_now) {
  t_me& me = gs_look.s_me;
  if (gs_look.v_MainActiveState == 1) lk2_send_internal_event(LK_INTERNAL_RESUME, 1);
  u32 on, dim;
  if (me.v_ContinueBacklightOnTime != 0) {
    on = FOREVER;
    dim = 0;
  } else if (me.v_ContinueBacklightDimTime != 0) {
    on = gv_backlight;
    dim = FOREVER;
  } else if (use_settings != 0) {
    on = gs_KeyLockInfo.v_KeyLockState != 0 ? 0 : gv_backlight;
    dim = gs_KeyLockInfo.v_KeyLockState != 0 ? LK_KEYLOCK_DIM_MS : gv_dimmingtime;
  } else {
    on = lk_Ms(on_time);
    dim = lk_Ms(dim_time);
  }
  if (gs_look.v_State == MMI_STATE_OPERATIONAL) {
    if (on == FOREVER) me.v_ContinueBacklightOnTime = 1;
    else if (dim == FOREVER) me.v_ContinueBacklightDimTime = 1;
  }
  if (gv_LowBattery == 1 && v_dbat_ChargerConnected == DBT_NO_CHARGER) {
    on = 0;
    dim = me.v_ContinueBacklightOnTime != 0 || cal4_3IsCallInState(LK_CALL_INCOMING) != 0 ? FOREVER
                                                                                        : LK_LOW_BATTERY_DIM_MS;
  } else if (CheckInCallState() != 0) {
    bool lit = false;
    for (u8 state : ga_lk_LitCallStates) lit = lit || cal4_3IsCallInState(state) != 0;
    if (lit) {
      on = FOREVER;
      dim = 0;
    } else if (cal4_3IsCallInState(LK_CALL_INCOMING) != 0) {
      on = LK_INCOMING_ON_MS;
      dim = FOREVER;
    }
  }
  if ((gs_look.v_flag & LK_FLAG_DIM_FOREVER) != 0) dim = FOREVER;
  const u8 was = gv_MainLcdLight;
  gv_MainLcdLight = on != 0 ? 1 : 2;
  // A screen drawn while the light was off is made current before it lights up.
  if (was == 0 && gs_look.v_State == MMI_STATE_OPERATIONAL && CheckInCallState() == 0)
    lkoem31_LcdInvalidate(0, 0, 240, 320, 0, 0);
  t_BacklightInfo& info = gs_BacklightInfo.s_MainBacklight;
  if (send_now == 0) {
    info = {on, dim, 1};
    return;
  }
  info.v_BacklightStatus = 0;
  lk_SendMainLight(on, dim);
}

void lkoem51_BackLightOnInDispatch(t_BacklightInfo* info) {
  if (info == nullptr) return;
  if (info->v_BacklightStatus != 0) lk_SendMainLight(info->v_BacklightActiveTime, info->v_BacklightPassiveTime);
  *info = {};
}

void lkoem51_BackLightOff() {
  tra1_3trace(LK_PROCESS, "lkoem51_BackLightOff : MAIN");
  auto* req = RtkGetMemory(sizeof(t_MsgHeader));
  Rtk05_2SendMsgToProcess(LK_PROCESS, CYC_PROCESS, MOBI_CYC_DEACTIVE_MAINLIGHT_REQ, req);
  lkoem51_BackLightResetContinuousFlag();
  gs_BacklightInfo.s_MainBacklight = {};
}

void lkoem51_BackLightResetContinuousFlag() {
  gs_look.s_me.v_ContinueBacklightOnTime = 0;
  gs_look.s_me.v_ContinueBacklightDimTime = 0;
}

void lkoem51_KeypadLightOff(u32 seconds) {
  tra1_3trace(LK_PROCESS, "lkoem51_KeypadLightOff");
  din3_0GeneralDefense(DIN_NON_FATAL, LK_ERR_KEYPADLIGHT_MARK, 0, 0);
  auto* req = static_cast<t_cyc_KeypadlightOffReq*>(RtkGetMemory(sizeof(t_cyc_KeypadlightOffReq)));
  std::memset(reinterpret_cast<u8*>(req) + sizeof(t_MsgHeader), 0, sizeof(t_cyc_KeypadlightOffReq) - sizeof(t_MsgHeader));
  req->v_KeypadlightActiveTime = seconds * 1000;
  Rtk05_2SendMsgToProcess(LK_PROCESS, CYC_PROCESS, MOBI_CYC_KEYPADLIGHT_OFF_REQ, req);
}

// ---- time ----------------------------------------------------------------------------------------------
// Unit n counts 10^-d seconds with d = 0, 1, 2, 3 and, for microseconds, 6.
u32 lk_GetGlobalTickCount(u8 unit) {
  constexpr u32 kDigits[] = {0, 1, 2, 3, 6};
  constexpr u32 kPow10[] = {1, 10, 100, 1000, 10000, 100000, 1000000};
  if (unit >= std::size(kDigits)) return 0;
  const u32 d = kDigits[unit];
  return v_din_second * kPow10[d] + v_din_microsecond_cnt / kPow10[6 - d];
}

void lkoem51_InitLight() {
  gs_BacklightInfo = {};
  gv_MainLcdLight = 0;
}
