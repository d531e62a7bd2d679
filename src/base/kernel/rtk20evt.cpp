// Task events, and the wake-up and blocking rules that every waiting call shares (mailbox,
// semaphore, user events).
//
// Event word of a task: bit 29 a message or timer waits in the mailbox, bit 25 a semaphore
// was granted, bits 0-15 user events (RtkSetEvent accepts event numbers 0-31).
// A waiting task has the waiting state bit set and its waited bits in v_Waited_Event; it
// stops waiting as soon as one of them is set, whoever sets it (a task, an interrupt
// handler, the timer tick).
#include "rtk_internal.h"

void Rtk20_WakeTask(t_RtkTaskDesc* task, u32 bits) {
  task->v_Set_Event |= bits;
  if ((task->v_Set_Event & task->v_Waited_Event) == 0) return;
  task->v_Waited_Event = 0;
  task->v_Task_State &= static_cast<u8>(~RTK_TASK_WAITING);
  const t_RtkTaskDesc* cur = p_Rtk_PtrCurrentTask;
  if (Rtk30_IsReady(task) && task->v_Prio > cur->v_Prio) Rtk30_SwitchOrAsk(task);
}

u32 Rtk20_WaitEvents(u32 mask) {
  t_RtkTaskDesc* cur = p_Rtk_PtrCurrentTask;
  while ((cur->v_Set_Event & mask) == 0) {
    cur->v_Waited_Event = mask;
    cur->v_Task_State |= RTK_TASK_WAITING;
    p_Rtk_PtrNextTask = Rtk30_FirstReady(cur->p_PtrNext);
    Rtk07_ActivateTask();
  }
  return cur->v_Set_Event & mask;
}

u32 RtkSetEvent(u8 task, u8 event) {
  trace_RtkSetEvent(task, event);
  if (task >= v_RtkNbTask) {
    Rtk91_Report(RTK_FILE_EVENTS, RTK_FN_SET_EVENT, RTK_ERR_MAILBOX_NUMBER);
    return RTK_ERR_MAILBOX_NUMBER;
  }
  if (event >= 32) {
    Rtk91_Report(RTK_FILE_EVENTS, RTK_FN_SET_EVENT, RTK_ERR_EVENT_NUMBER);
    return RTK_ERR_EVENT_NUMBER;
  }
  const u32 s = mc_rtk_save_disable_int();
  Rtk20_WakeTask(&a_Rtk_TaskDesc[task], 1u << event);
  mc_rtk_restore_int(s);
  return RTK_OK;
}

u32 RtkWaitEvents(u32 mask) {
  trace_RtkWaitEvents(mask);
  if (v_Rtk_RegionCount != 0) {
    Rtk91_Report(RTK_FILE_EVENTS, RTK_FN_WAIT_EVENTS, RTK_ERR_WAIT_IN_REGION);
    return RTK_ERR_WAIT_IN_REGION;
  }
  const u32 s = mc_rtk_save_disable_int();
  if ((p_Rtk_PtrCurrentTask->v_Set_Event & mask) == 0 && !Rtk30_CanBlock()) {
    // The background task or the configuration cannot wait: nothing could run instead.
    mc_rtk_restore_int(s);
    Rtk91_Report(RTK_FILE_EVENTS, RTK_FN_WAIT_EVENTS, RTK_ERR_CANNOT_BLOCK);
    return RTK_ERR_CANNOT_BLOCK;
  }
  const u32 set = Rtk20_WaitEvents(mask);
  mc_rtk_restore_int(s);
  return set;
}

u32 RtkClearEvents(u32 mask) {
  trace_RtkClearEvents(mask);
  const u32 s = mc_rtk_save_disable_int();
  p_Rtk_PtrCurrentTask->v_Set_Event &= ~mask;
  mc_rtk_restore_int(s);
  return RTK_OK;
}
