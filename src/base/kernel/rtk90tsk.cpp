// Tasks: creation, start, suspension and the priority list.
//
// A task is created (RtkInitTask) with a fixed, unique priority and inserted in the
// priority list; it runs once started (RtkStartTask) and whenever it is the ready task of
// highest priority. Task 0 is the background task: always ready, lowest priority, never
// started, suspended or blocked.
#include <cstdio>

#include "rtk_internal.h"

t_RtkTaskDesc a_Rtk_TaskDesc[RTK_NB_TASKS];
u8 v_RtkNbTask = 0;

namespace {

void insert_by_priority(t_RtkTaskDesc* t) {
  bool same = false;
  for (const t_RtkTaskDesc* p = p_Rtk_PtrHighPrio; p != nullptr; p = p->p_PtrNext) same |= p->v_Prio == t->v_Prio;
  if (p_Rtk_PtrHighPrio == nullptr || t->v_Prio > p_Rtk_PtrHighPrio->v_Prio) {
    t->p_PtrNext = p_Rtk_PtrHighPrio;
    p_Rtk_PtrHighPrio = t;
  } else {
    t_RtkTaskDesc* p = p_Rtk_PtrHighPrio;  // after the last task of higher priority
    while (p->p_PtrNext != nullptr && p->p_PtrNext->v_Prio > t->v_Prio) p = p->p_PtrNext;
    t->p_PtrNext = p->p_PtrNext;
    p->p_PtrNext = t;
  }
  if (same) Rtk91_Report(RTK_FILE_TASKS, RTK_FN_INIT_TASK, RTK_ERR_SAME_PRIORITY);
}

bool bad_task(u8 task, u8 fn) {
  if (task != 0 && task < v_RtkNbTask) return false;
  Rtk91_Report(RTK_FILE_TASKS, fn, RTK_ERR_TASK_NUMBER);
  return true;
}

}  // namespace

u32 RtkInitTask(const t_rtk_TaskInit* init) {
  const u8 n = init->rtkTaskNumber;
  if (n >= v_RtkNbTask) {
    Rtk91_Report(RTK_FILE_TASKS, RTK_FN_INIT_TASK, RTK_ERR_TASK_NUMBER);
    return RTK_ERR_TASK_NUMBER;
  }
  const u32 s = mc_rtk_save_disable_int();
  t_RtkTaskDesc* t = &a_Rtk_TaskDesc[n];
  t->p_PtrNext = nullptr;
  t->v_Prio = init->rtkTaskPriority;
  t->v_Id = n;
  t->s_CurrentProcess = init->rtkTaskProcess;
  t->s_Reg.p_TopOfStack = init->rtkTaskStack - init->rtkTaskStackSize;
  t->s_Reg.v_StackSize = init->rtkTaskStackSize;
  t->p_Entry = init->rtkStartAdress;
  std::snprintf(t->a_Name, sizeof t->a_Name, "task %u", n);
  t->s_MbxQueue.s_MsgQueue.s_NormalQueue.v_NumberMsgInQueue = 0;
  t->s_MbxQueue.s_MsgQueue.s_MemorisedQueue.v_NumberMsgInQueue = 0;
  if (n == 0) {
    t->v_Task_State = RTK_TASK_READY;  // the background task gets its context when activated
  } else {
    t->v_Task_State = RTK_TASK_CREATED;
    Rtk90_InitContext(t, CPU_MODE_SYS);  // system mode, both interrupt kinds enabled
  }
  insert_by_priority(t);
  mc_rtk_restore_int(s);
  return RTK_OK;
}

u32 RtkStartTask(u8 task) {
  trace_RtkStartTask(task);
  if (bad_task(task, RTK_FN_START_TASK)) return 0;
  const u32 s = mc_rtk_save_disable_int();
  t_RtkTaskDesc* t = &a_Rtk_TaskDesc[task];
  t->v_Task_State |= RTK_TASK_STARTED;
  if (Rtk30_IsReady(t) && t->v_Prio > p_Rtk_PtrCurrentTask->v_Prio) Rtk30_SwitchOrAsk(t);
  mc_rtk_restore_int(s);
  return RTK_OK;
}

u32 RtkSuspendTask(u8 task) {
  trace_RtkSuspendTask(task);
  if (bad_task(task, RTK_FN_SUSPEND_TASK)) return 0;
  const u32 s = mc_rtk_save_disable_int();
  t_RtkTaskDesc* t = &a_Rtk_TaskDesc[task];
  t->v_Task_State |= RTK_TASK_SUSPENDED;
  if (t == p_Rtk_PtrCurrentTask) {
    if (v_Rtk_RegionCount > 0) {
      v_Rtk_Reschedule = 1;  // leaves the processor at the end of the region or interrupt
    } else {
      p_Rtk_PtrNextTask = Rtk30_FirstReady(t->p_PtrNext);
      Rtk07_ActivateTask();
    }
  }
  mc_rtk_restore_int(s);
  return RTK_OK;
}

u32 RtkResumeTask(u8 task) {
  trace_RtkResumeTask(task);
  if (bad_task(task, RTK_FN_RESUME_TASK)) return 0;
  const u32 s = mc_rtk_save_disable_int();
  t_RtkTaskDesc* t = &a_Rtk_TaskDesc[task];
  t->v_Task_State &= static_cast<u8>(~RTK_TASK_SUSPENDED);
  if (Rtk30_IsReady(t) && t->v_Prio > p_Rtk_PtrCurrentTask->v_Prio) Rtk30_SwitchOrAsk(t);
  mc_rtk_restore_int(s);
  return RTK_OK;
}

u8 RtkCurrentTask() { return p_Rtk_PtrCurrentTask != nullptr ? p_Rtk_PtrCurrentTask->v_Id : 0; }
u8 RtkGetNbTasks() { return v_RtkNbTask; }
