// Look timers by milliseconds and the screen time-out widget (mmi_draw/lk_timeout.h).
#include <cstring>

#include "mmi_core/lk.h"
#include "mmi_core/lk_ctx.h"
#include "mmi_core/lk_mcc.h"
#include "mmi_core/lk_rout.h"
#include "mmi_draw/lk_timeout.h"
#include "mmi_draw/lkwdg.h"
#include "trace/trace.h"

namespace {

constexpr u8 LK_TIMER_INDICATOR_FLASH = 51;
constexpr u8 LK_TIMER_2ND_INDICATOR_FLASH = 63;

t_Mailbox_id task_of(t_TimerID id) { return Rtk06_3DetermineTaskNumber(static_cast<t_ProcessName>((id >> 16) & 0xFF)); }

void start(t_TimerID id, t_Mailbox_id task, u32 ms) {
  RtkStopTimer(id);
  RtkStartTimer(id, task, lk2_MsToTicks(ms), 0, lk2_MsToTicks(ms / 100));
}

t_LookTimeout read(const void* data) {
  t_LookTimeout r{};
  std::memcpy(&r, data, sizeof r);
  return r;
}

void write(void* data, const t_LookTimeout& r) { std::memcpy(data, &r, sizeof r); }

}  // namespace

void lk6_look_timeout_register(t_TimerID id, u32 ms) {
  if (id == 0 || ms == 0) return;
  t_WidgetData data{};
  write(&data, t_LookTimeout{id, 0});
  lk6_RegisterRestoreProc(RESTORE_TIMEOUT, &data, lk6_look_timeout_store, lk6_look_timeout_restore,
                          lk6_look_timeout_destroy);
  start(id, task_of(id), ms);
  tra1_3trace(LK_PROCESS, "lk6_look_timeout_register(%08x, %u ms)", unsigned(id), unsigned(ms));
}

void lk6_look_timeout_stop(t_TimerID id) {
  const void* data = lk6_GetRestoreData(RESTORE_TIMEOUT, LKWDG_NO_SLOT);
  if (data == nullptr || read(data).v_TimerId != id) return;
  lk6_ClearOneRestoreProc(LK_CTX_CURRENT, 0, RESTORE_TIMEOUT);
}

void lk6_look_timeout_store(void* data) {
  t_LookTimeout r = read(data);
  r.v_RemainTicks = RtkTimerExtractValue(r.v_TimerId);
  RtkStopTimer(r.v_TimerId);
  write(data, r);
  tra1_3trace(LK_PROCESS, "lk6_look_timeout_store(%08x, %u ticks left)", unsigned(r.v_TimerId),
              unsigned(r.v_RemainTicks));
}

void lk6_look_timeout_restore(void* data) {
  const t_LookTimeout r = read(data);
  // A timer that had expired while the screen was being stored has nothing left to run.
  if (r.v_TimerId == 0 || r.v_RemainTicks == 0) return;
  RtkStopTimer(r.v_TimerId);
  RtkStartTimer(r.v_TimerId, task_of(r.v_TimerId), r.v_RemainTicks, 0, 0);
  tra1_3trace(LK_PROCESS, "lk6_look_timeout_restore(%08x, %u ticks)", unsigned(r.v_TimerId), unsigned(r.v_RemainTicks));
}

void lk6_look_timeout_destroy(void* data, u8, u8) {
  const t_LookTimeout r = read(data);
  if (r.v_TimerId != 0) RtkStopTimer(r.v_TimerId);
  write(data, t_LookTimeout{});
}

void lk_StartTimer(t_TimerID id, u32 ms) {
  if (id == 0 || ms == 0) return;
  const u32 number = (id & 0xFFFF) - 0x3600u;
  if (number == LK_TIMER_INDICATOR_FLASH || number == LK_TIMER_2ND_INDICATOR_FLASH) {
    if (gs_look.v_MainActiveState == 1) return;  // the display sleeps: nothing to flash
    if (number == LK_TIMER_INDICATOR_FLASH) tra1_3trace(LK_PROCESS, "lk_StartTimer(MMI_INDICATOR_FLASH_TIMER");
    start(id, Rtk06_3DetermineTaskNumber(LK_PROCESS), ms);
    return;
  }
  start(id, task_of(id), ms);
}

void lk_StopTimer(t_TimerID id) {
  if (id != 0) RtkStopTimer(id);
}
