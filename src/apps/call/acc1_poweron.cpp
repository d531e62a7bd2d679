// The power-on SIM application's first slice: what the user interface does with the SIM
// access supervisor's card and PIN indications on the way from power-on to the idle
// screen.
//
//   card in        the lock flags cleared, the greeting may start
//   PIN status     CHV1's status kept
//   status check   (started by the idle-screen handler in state 1 once the greeting may
//                  start) CHV1 enabled: the PIN screen; CHV1 disabled or not needed: the
//                  look goes to state 2, shows the greeting and goes to state 3
//   greeting timer the greeting ends (through the service-provider name when the SIM has
//                  one); the next idle-screen handling shows the idle screen
//
// The PIN screen shows its title and the emergency soft key and waits; the code entry joins
// with the security application.
#include <cstring>

#include "apps_call/acc_ui.h"
#include "apps_call/net.h"
#include "mmi_core/lk.h"
#include "mmi_core/lk_apps.h"
#include "mmi_core/lk_rout.h"
#include "mmi_core/lk_text.h"
#include "mmi_draw/lk_idle.h"
#include "mmi_draw/lk_indicator.h"
#include "mmi_draw/lk_softkey.h"
#include "mmi_draw/lk_title.h"
#include "supervisor/spe.h"
#include "trace/trace.h"

u8 gv_acc_Pin1Status = 0;
u8 gv_MMIPowerOn = 0;

namespace {
constexpr u16 TEXT_ENTER_PIN = 15;
constexpr u16 SOFTKEY_SOS = 32;
constexpr u32 LOCK_PIN1 = 0x10000;
// The greeting timer (look timer 44) and how long the greeting and the provider's name stay.
constexpr t_TimerID ACC_TIMER_GREETING = lk_TimerId(44);
constexpr u32 ACC_GREETING_MS = 2000;

void acc_StartGreetingTimer() {
  RtkStopTimer(ACC_TIMER_GREETING);
  RtkStartTimer(ACC_TIMER_GREETING, Rtk06_3DetermineTaskNumber(LK_PROCESS), lk2_MsToTicks(ACC_GREETING_MS), 0, 0);
}

// The code screen: title and the emergency soft key over a cleared screen.
void acc_DrawCodeScreen(u16 title) {
  ClearAllScreenInvalid();
  lk_Set2ndIndicatorFlag(&gs_look.s_me, 1, 4);
  Reg_Draw_Title(lk_get_text(title), TITLE_FILLBOX1, 0, 0);
  Reg_Draw_Softkey(lk_get_sofk(SOFTKEY_SOS), 0, nullptr, 0, nullptr, 0, 1);
  lkoem31_LcdInvalidate(0, 0, 240, 320, 0, 0);
}
}  // namespace

void acc1_RecordCardIn() {
  gs_look.v_LockFlag = 0;
  GreetingStartId = 1;
  tra1_3trace(LK_PROCESS, "ACC: card in, the greeting may start");
}

void acc1_RecordPinStatus(const void* message) {
  if (message == nullptr) return;
  const auto* ind = static_cast<const t_spe_AppiPinStatusCnf*>(message);
  for (u8 i = 0; i < ind->v_NbPin && i < 6; ++i) {
    if ((ind->a_PinList[i].v_PinId & 0x7F) == SPE_CHV1) gv_acc_Pin1Status = ind->a_PinList[i].v_PinStatus & 0x7F;
  }
  tra1_3trace(LK_PROCESS, "ACC: PIN1 status %u", gv_acc_Pin1Status);
}

u8 acc1_Condition(u16 selector) {
  switch (selector) {
    case ACC_IF_PIN1_ENABLED: return gv_acc_Pin1Status == SPE_ENABLED ? 1 : 0;
    case ACC_IF_PIN1_PASSED:
      return gv_acc_Pin1Status == SPE_DISABLED || gv_acc_Pin1Status == SPE_NOT_AVAILABLE ? 1 : 0;
    default: return 0;
  }
}

void acc1_Action(u16 selector) {
  switch (selector) {
    case ACC_TASK_GREETING:
      if (GreetingStartId != 1 || GreetingEndId != 0) return;
      gv_MMIPowerOn = 1;
      GreetingDisplay(true, false);
      GreetingEndId = 1;
      acc_StartGreetingTimer();
      break;
    case ACC_TASK_PIN_SCREEN:
      gs_look.v_LockFlag |= LOCK_PIN1;
      acc_DrawCodeScreen(TEXT_ENTER_PIN);
      break;
    default: break;
  }
}

u8 acc1_GreetingTimer(const t_mes* mes) {
  if (mes == nullptr || !mes->v_IsTimer || mes->v_TimerID != ACC_TIMER_GREETING) return 2;
  if ((gs_look.v_flag & FL_NO_REPLAY) != 0) return 1;  // switching off
  if (GreetingEndId == 1 && net1_14SpnExist()) {
    GreetingEndId = 2;
    SPN_Display();
    acc_StartGreetingTimer();
    return 1;
  }
  if (GreetingEndId == 1 || GreetingEndId == 2) {
    GreetingEndId = 3;
    tra1_3trace(LK_PROCESS, "ACC: greeting ended");
  }
  return 1;
}

void acc1_Init() {
  gv_acc_Pin1Status = 0;
  gv_MMIPowerOn = 0;
}
