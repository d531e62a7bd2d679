// Counting semaphores with a FIFO of waiting tasks.
//
// A semaphore's value is the number of free units; a negative value is minus the number of
// waiting tasks, each held in an envelope of the shared free-envelope list. A produce on a
// semaphore with waiters hands the unit straight to the first waiter (first come, first
// served) and wakes it with the semaphore event (bit 25).
//
// Semaphores with initial value 1 and maximum 1 are mutual-exclusion locks of file systems
// and drivers; with initial value 0 they are signals, often produced from interrupt handlers.
#include "rtk_internal.h"

t_RtkSemaphore* p_Rtk_Semaphores = nullptr;
u16 v_RtkNbSem = 0;
t_SemaphoreId v_dbg_rtk_ID = 0;

namespace {

bool bad_number(t_SemaphoreId id, u8 fn) {
  v_dbg_rtk_ID = id;
  if (id < v_RtkNbSem) return false;
  Rtk91_Report(RTK_FILE_SEMAPHORES, fn, RTK_ERR_SEM_NUMBER);
  return true;
}

}  // namespace

u32 RtkInitSem(t_SemaphoreId id, s16 initial, s16 maximum) {
  trace_RtkInitSem(id, initial, maximum);
  if (bad_number(id, RTK_FN_INIT_SEM)) return RTK_ERR_SEM_NUMBER;
  const u32 s = mc_rtk_save_disable_int();
  t_RtkSemaphore* sem = &p_Rtk_Semaphores[id];
  if (sem->v_CurrentValue < 0) {
    mc_rtk_restore_int(s);
    Rtk91_Report(RTK_FILE_SEMAPHORES, RTK_FN_INIT_SEM, RTK_ERR_SEM_INIT_WAITERS);
    return RTK_ERR_SEM_INIT_WAITERS;
  }
  if (maximum < initial) {
    mc_rtk_restore_int(s);
    Rtk91_Report(RTK_FILE_SEMAPHORES, RTK_FN_INIT_SEM, RTK_ERR_SEM_MAX_BELOW_INIT);
    return RTK_ERR_SEM_MAX_BELOW_INIT;
  }
  sem->p_FirstEnv = sem->p_LastEnv = nullptr;
  sem->v_CurrentValue = initial;
  sem->v_MaxValue = maximum;
  mc_rtk_restore_int(s);
  return RTK_OK;
}

// Refusals leave the semaphore as it was: the checks that can refuse a waiting caller
// (region, no task, no envelope) come before the value is decremented.
u32 RtkSemConsume(t_SemaphoreId id) {
  trace_RtkSemConsume(id);
  if (bad_number(id, RTK_FN_SEM_CONSUME)) return RTK_ERR_SEM_NUMBER;
  const u32 s = mc_rtk_save_disable_int();
  t_RtkSemaphore* sem = &p_Rtk_Semaphores[id];
  u8 error = 0;
  if (sem->v_CurrentValue < -255) {
    error = RTK_ERR_SEM_WAITERS;
  } else if (sem->v_CurrentValue > 0) {
    --sem->v_CurrentValue;
    mc_rtk_restore_int(s);
    return RTK_OK;
  } else if (!Rtk30_CanBlock()) {
    error = RTK_ERR_CANNOT_BLOCK;
  }
  t_RtkEnvelop* env = nullptr;
  if (error == 0) {
    env = Rtk61_TakeEnvelope();
    if (env == nullptr) error = RTK_ERR_SEM_NO_ENVELOPE;
  }
  if (error != 0) {
    mc_rtk_restore_int(s);
    Rtk91_Report(RTK_FILE_SEMAPHORES, RTK_FN_SEM_CONSUME, error);
    return 0;
  }
  --sem->v_CurrentValue;
  t_RtkTaskDesc* cur = p_Rtk_PtrCurrentTask;
  env->u_obj.p_Task = cur;
  env->p_PtrNext = nullptr;
  if (sem->p_LastEnv == nullptr) {
    sem->p_FirstEnv = env;
  } else {
    sem->p_LastEnv->p_PtrNext = env;
  }
  sem->p_LastEnv = env;
  Rtk20_WaitEvents(RTK_EVENT_SEMAPHORE);
  cur->v_Set_Event &= ~RTK_EVENT_SEMAPHORE;
  mc_rtk_restore_int(s);
  return RTK_OK;
}

u32 RtkSemProduce(t_SemaphoreId id) {
  trace_RtkSemProduce(id);
  if (bad_number(id, RTK_FN_SEM_PRODUCE)) return RTK_ERR_SEM_NUMBER;
  const u32 s = mc_rtk_save_disable_int();
  t_RtkSemaphore* sem = &p_Rtk_Semaphores[id];
  if (sem->v_CurrentValue >= sem->v_MaxValue) {
    mc_rtk_restore_int(s);
    Rtk91_Report(RTK_FILE_SEMAPHORES, RTK_FN_SEM_PRODUCE, RTK_ERR_SEM_AT_MAX);
    return RTK_ERR_SEM_AT_MAX;
  }
  const bool had_waiters = sem->v_CurrentValue < 0;
  ++sem->v_CurrentValue;
  if (had_waiters) {
    t_RtkEnvelop* env = sem->p_FirstEnv;
    sem->p_FirstEnv = env->p_PtrNext;
    if (sem->p_FirstEnv == nullptr) sem->p_LastEnv = nullptr;
    t_RtkTaskDesc* waiter = env->u_obj.p_Task;
    Rtk61_GiveEnvelope(env);
    Rtk20_WakeTask(waiter, RTK_EVENT_SEMAPHORE);
  }
  mc_rtk_restore_int(s);
  return RTK_OK;
}

u32 RtkSemTestConsume(t_SemaphoreId id) {
  trace_RtkSemTestConsume(id);
  if (bad_number(id, RTK_FN_SEM_TEST_CONSUME)) return RTK_ERR_SEM_NUMBER;
  const u32 s = mc_rtk_save_disable_int();
  t_RtkSemaphore* sem = &p_Rtk_Semaphores[id];
  u32 result = RTK_SEM_TAKEN_NONE;
  if (sem->v_CurrentValue >= 1) {
    --sem->v_CurrentValue;
    result = RTK_OK;
  }
  mc_rtk_restore_int(s);
  return result;
}

u32 RtkSemTest(t_SemaphoreId id) {
  if (bad_number(id, RTK_FN_SEM_TEST)) return RTK_ERR_SEM_NUMBER;
  return p_Rtk_Semaphores[id].v_CurrentValue < 0 ? RTK_SEM_TAKEN_NONE : RTK_SEM_NO_WAITER;
}
