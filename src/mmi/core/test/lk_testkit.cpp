#include "lk_testkit.h"

#include "mmi_core/lk_ops.h"
#include "mmi_core/lk_res.h"
#include "mmi_draw/lkwdg.h"

namespace {
t_FsmCtx s_PROCESS_LOOK;
}

void lk_kit_Boot(std::initializer_list<t_ProcessName> beside, std::initializer_list<t_ProcessName> others,
                 bool frames) {
  KitOptions o;
  s_PROCESS_LOOK = t_FsmCtx{};
  o.tasks = {
      {15, 100, lk0_0InitLook,
       {{{.p_FsmPointer = &s_PROCESS_LOOK}, a_lk_StandbyLook, RTK_PROCESS_FSM, LK_PROCESS, &s_NAMES_MMI}},
       beside},
      {14, 150, nullptr, {}, others},
  };
  o.frames = frames;
  // The drawing lock and the font engine's semaphore, as the image sets them.
  o.before_tasks = [] {
    RtkInitSem(LKWDG_LOCK_SEMAPHORE, 1, 1);
    RtkInitSem(LK_SEM_FONT_ENGINE, 1, 1);
  };
  kit_Boot(o);
  kit_Run(10 * VTIME_NS_PER_MS);
  kit_ClearLog();
  kit_ClearDefenses();
}

void lk_kit_Send(t_ProcessName from, t_OperationType op, u32 size) {
  kit_Send(from, LK_PROCESS, op, size);
  kit_Run(5 * VTIME_NS_PER_MS);
}

void lk_kit_Key(u8 key, u8 digit, u8 press) {
  kit_Send(LK_KIT_EDITOR, LK_PROCESS, APPI_EDP_KEY_INFO_IND, 16, [=](u8* m) {
    m[12] = key;
    m[13] = press;
    m[14] = digit;
  });
  kit_Run(5 * VTIME_NS_PER_MS);
}
