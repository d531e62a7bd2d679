// The scheduler: the priority list, the ready search, regions (scheduler locks) and the
// pre-emption decision at the end of a region or an interrupt.
//
// The ready task of highest priority always runs. A call that makes a higher-priority task
// ready switches to it before returning, unless a region holds the scheduler (interrupt
// handlers run counted as a region): then only v_Rtk_Reschedule is set, and the switch
// happens when the outermost region is left or the interrupt returns.
//
// Invariants:
//   * the priority list is ordered by descending priority; the background task (priority
//     0, always ready) ends it, so a ready search from any task finds one;
//   * a task is ready when its state is exactly created | started;
//   * outside a region and an interrupt handler, the current task is the first ready task
//     of the list.
#include "platform/machine.h"
#include "rtk_internal.h"

t_RtkTaskDesc* p_Rtk_PtrHighPrio = nullptr;
t_RtkTaskDesc* p_Rtk_PtrCurrentTask = nullptr;
t_RtkTaskDesc* p_Rtk_PtrNextTask = nullptr;
u8 v_Rtk_RegionCount = 0;
u8 v_Rtk_Reschedule = 0;

t_RtkTaskDesc* Rtk30_FirstReady(t_RtkTaskDesc* from) {
  for (t_RtkTaskDesc* t = from; t != nullptr; t = t->p_PtrNext) {
    if (Rtk30_IsReady(t)) return t;
  }
  machine_fatal("kernel: no task is ready (the background task must never wait)");
}

bool Rtk30_CanBlock() {
  const t_RtkTaskDesc* cur = p_Rtk_PtrCurrentTask;
  return cur != nullptr && cur->v_Id != 0 && v_Rtk_RegionCount == 0 && !Rtk07_InInterruptMode();
}

void Rtk30_SwitchOrAsk(t_RtkTaskDesc* next) {
  if (v_Rtk_RegionCount > 0) {
    v_Rtk_Reschedule = 1;
    return;
  }
  p_Rtk_PtrNextTask = next;
  Rtk07_ActivateTask();
}

void Rtk3_Schedule(t_RtkTaskDesc* from) {
  t_RtkTaskDesc* t = Rtk30_FirstReady(from);
  if (t == p_Rtk_PtrCurrentTask) return;
  p_Rtk_PtrNextTask = t;
  Rtk07_ActivateTask();
}

u8 Rtk30_PreemptionAsked() {
  if (v_Rtk_Reschedule == 0) return 0;
  v_Rtk_Reschedule = 0;
  t_RtkTaskDesc* t = Rtk30_FirstReady(p_Rtk_PtrHighPrio);
  if (t == p_Rtk_PtrCurrentTask) return 0;
  p_Rtk_PtrNextTask = t;
  return 1;
}

u32 RtkEnterRegion() {
  const u32 s = mc_rtk_save_disable_int();
  if (v_Rtk_RegionCount == 255) {
    mc_rtk_restore_int(s);
    Rtk91_Report(RTK_FILE_REGIONS, RTK_FN_ENTER_REGION, RTK_ERR_REGION_OVERFLOW);
    return RTK_ERR_REGION_OVERFLOW;
  }
  ++v_Rtk_RegionCount;
  mc_rtk_restore_int(s);
  return RTK_OK;
}

u32 RtkLeaveRegion() {
  const u32 s = mc_rtk_save_disable_int();
  if (v_Rtk_RegionCount == 0) {
    mc_rtk_restore_int(s);
    Rtk91_Report(RTK_FILE_REGIONS, RTK_FN_LEAVE_REGION, RTK_ERR_REGION_UNDERFLOW);
    return RTK_ERR_REGION_UNDERFLOW;
  }
  --v_Rtk_RegionCount;
  if (v_Rtk_RegionCount == 0 && v_Rtk_Reschedule != 0) {
    v_Rtk_Reschedule = 0;
    Rtk3_Schedule(p_Rtk_PtrHighPrio);
  }
  mc_rtk_restore_int(s);
  return RTK_OK;
}
