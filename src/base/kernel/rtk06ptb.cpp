// The process table: for every process name, the task that hosts it and its number in that
// task. Lookups use the RAM copy, so that a process can be redirected at run time: entry a
// becomes a copy of entry b, and from then on whatever is sent to a (or started as a timer
// of a) reaches b's task and b's descriptor, with a's identity still in the message.
#include "rtk_internal.h"

t_ProcessTaskSpecification s_ProcessImplementationTable[RTK_NB_PROCESS_ENTRIES];
u16 v_NbProcess = RTK_NB_PROCESS_ENTRIES;
u16 v_NbProcessInSys = RTK_NB_PROCESSES_IN_SYS;
u8 v_Rtk_EnableReplaceProcess = 0;
void (*p_RtkProcessTracePoint1)(t_RtkObject* object, u32 a1, u32 a2, u32 a3) = nullptr;
void (*p_RtkProcessTracePoint2)(t_MsgHeader* message) = nullptr;
void (*p_RtkProcessTracePoint3)(t_ProcessName from, t_ProcessName to) = nullptr;

t_Mailbox_id Rtk06_3DetermineTaskNumber(t_ProcessName name) {
  trace_Rtk06_3DetermineTaskNumber(name);
  if (Rtk05_16RealProcess(name) == 0) {
    Rtk91_Report(RTK_FILE_PROCESS_TABLE, RTK_FN_DETERMINE_TASK, RTK_ERR_NOT_PROCESS);
    return 0;
  }
  return s_ProcessImplementationTable[name].p_TaskDescriptors->s_TaskMbx_id;
}

u32 Rtk06_2ReplaceProcess(t_ProcessName a, t_ProcessName b) {
  trace_Rtk06_2ReplaceProcess(a, b);
  if (Rtk05_16RealProcess(a) == 0 || Rtk05_16RealProcess(b) == 0) {
    Rtk91_Report(RTK_FILE_PROCESS_TABLE, RTK_FN_REPLACE_PROCESS, RTK_ERR_NOT_PROCESS);
    return RTK_ERR_NOT_PROCESS;
  }
  if (p_RtkProcessTracePoint3 != nullptr) p_RtkProcessTracePoint3(a, b);
  const u32 s = mc_rtk_save_disable_int();
  s_ProcessImplementationTable[a] = s_ProcessImplementationTable[b];
  mc_rtk_restore_int(s);
  return RTK_OK;
}
