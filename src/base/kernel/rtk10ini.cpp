// Kernel initialisation: every object and global back to its initial state, from the
// records the configuration fills.
#include "rtk_internal.h"

u8 v_Rtk_DebugLevel = 0;
u8 v_RtkInitFlag = 0;

u32 RtkInitKernel(const t_rtk_KernelInit* init, t_RtkSemaphore* semaphores, t_RtkEnvelop* envelopes,
                  t_RtkTimer* timers, t_RtkPoolDesc* pools, t_RtkDynPoolDesc* dyn_pools) {
  ExcptHandler = init->rtkExceptionHandlerAdress;
  mc_rtk_init_image_int();
  p_Rtk_PtrCurrentTask = nullptr;
  if (v_Rtk_DebugLevel != RTK_DEBUG_LEVEL) {
    Rtk91_Report(RTK_FILE_INIT, RTK_FN_INIT_KERNEL, RTK_ERR_DEBUG_LEVEL);
    return RTK_ERR_DEBUG_LEVEL;
  }
  if (init->rtkNbOfTask == 0 || init->rtkNbOfTask > RTK_NB_TASKS) {
    Rtk91_Report(RTK_FILE_INIT, RTK_FN_INIT_KERNEL, RTK_ERR_TASK_NUMBER);
    return RTK_ERR_TASK_NUMBER;
  }
  Rtk07_TargetSpecificInit();

  // Tasks: all cleared, task 0 current, empty priority list.
  v_RtkNbTask = init->rtkNbOfTask;
  for (u8 i = 0; i < RTK_NB_TASKS; ++i) {
    a_Rtk_TaskDesc[i] = t_RtkTaskDesc{};
    v_dbg_rtk_last_runtime[i] = 0;
  }
  p_Rtk_PtrCurrentTask = &a_Rtk_TaskDesc[0];
  p_Rtk_PtrHighPrio = nullptr;
  p_Rtk_PtrNextTask = nullptr;
  v_Rtk_Sniffer = 0;
  v_Rtk_SnifferProcesses = 0;
  v_MbxMsgCountingEnabled = 1;

  v_RtkNbSem = init->rtkNbOfSemaphor;
  p_Rtk_Semaphores = semaphores;
  for (u16 i = 0; i < v_RtkNbSem; ++i) semaphores[i] = t_RtkSemaphore{};
  v_dbg_rtk_ID = 0;

  v_RtkNbEnv = init->rtkNbOfEnvelop;
  for (u16 i = 0; i < v_RtkNbEnv; ++i) {
    envelopes[i].u_obj.p_Obj = nullptr;
    envelopes[i].p_PtrNext = i + 1 < v_RtkNbEnv ? &envelopes[i + 1] : nullptr;
  }
  p_Rtk_PtrFirstFreeEnv = v_RtkNbEnv > 0 ? envelopes : nullptr;

  Rtk80_InitTimers(timers, init->rtkNbOfTimer);

  v_DefaultDynPool = 0;
  v_DefaultDynPoolSmallReq = 512;
  v_ReservedPoolsNb = 6;
  v_LogNonReservedPoolsNb = 5;
  v_Rtk_MemoryLengthRequired = 0;
  Rtk50_InitPools(init, pools);
  if (const u32 r = Rtk50_InitDynPools(init, dyn_pools); r != RTK_OK) return r;

  v_Rtk_RegionCount = 0;
  v_Rtk_Reschedule = 0;
  p_RtkProcessTracePoint3 = nullptr;
  return RTK_OK;
}
