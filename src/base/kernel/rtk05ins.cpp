// Process instances: creation, deletion and the queries of a state-machine process's
// instances and states.
//
// Each state-machine process keeps its instances in a list sorted by ascending number,
// each instance a small context from the kernel pools with its current and previous state
// and a user data word. A new instance takes the lowest free number. The process's own
// context (t_FsmCtx) holds the states of the instance being, or last, dispatched.
//
// Users: process initialisers (instance 0 of most processes) and processes that run one
// instance per call, connection or session.
#include "rtk_internal.h"

namespace {

constexpr u32 kMaxInstances = 255;  // numbers 0..254

void report(u8 fn, u8 error) { Rtk91_Report(RTK_FILE_PROCESS, fn, error); }

// The state-machine context of a real state-machine process, or null after a report (1).
t_FsmCtx* fsm_or_report(t_ProcessName name, u8 fn) {
  const t_ProcessDescriptor* pd = Rtk05_Descriptor(name);
  if (pd == nullptr || pd->v_ProcessType != RTK_PROCESS_FSM) {
    report(fn, RTK_ERR_NOT_PROCESS);
    return nullptr;
  }
  return pd->u_PtrProcess.p_FsmPointer;
}

// For the queries that also accept a plain-function process: its descriptor, or null after
// a report (1) for a name that is no real process or a descriptor of another type.
const t_ProcessDescriptor* known_or_report(t_ProcessName name, u8 fn) {
  const t_ProcessDescriptor* pd = Rtk05_Descriptor(name);
  if (pd == nullptr || (pd->v_ProcessType != RTK_PROCESS_FSM && pd->v_ProcessType != RTK_PROCESS_FUNCTION)) {
    report(fn, RTK_ERR_NOT_PROCESS);
    return nullptr;
  }
  return pd;
}

}  // namespace

u32 Rtk05_3CreateProcessInstance(t_ProcessName name, t_ProcessInstance* instance) {
  trace_Rtk05_3CreateProcessInstance(name, instance);
  const t_ProcessDescriptor* pd = Rtk05_Descriptor(name);
  if (pd == nullptr || pd->v_ProcessType != RTK_PROCESS_FSM) {
    report(RTK_FN_CREATE_INSTANCE, RTK_ERR_NOT_PROCESS);
    return RTK_ERR_NOT_PROCESS;
  }
  t_FsmCtx* fsm = pd->u_PtrProcess.p_FsmPointer;
  const u32 s = mc_rtk_save_disable_int();
  // After the run of numbers 0, 1, 2, ... from the head: the first missing number.
  u32 n = 0;
  t_InstanceCtx** link = &fsm->p_InstanceCtxTop;
  while (*link != nullptr && (*link)->v_Instance_id == n) {
    link = &(*link)->p_Next;
    ++n;
  }
  if (n >= kMaxInstances) {
    mc_rtk_restore_int(s);
    *instance = 0;
    report(RTK_FN_CREATE_INSTANCE, RTK_ERR_INSTANCES_FULL);
    return RTK_ERR_INSTANCES_FULL;
  }
  t_InstanceCtx* ctx = static_cast<t_InstanceCtx*>(RtkGetMemory(sizeof(t_InstanceCtx)));
  if (ctx == nullptr) {  // the pools reported it
    mc_rtk_restore_int(s);
    *instance = 0;
    return RTK_ERR_POOL_EMPTY;
  }
  *ctx = t_InstanceCtx{*link, pd->v_InitialState, pd->v_InitialState, 0, static_cast<t_ProcessInstance>(n)};
  *link = ctx;
  mc_rtk_restore_int(s);
  *instance = static_cast<t_ProcessInstance>(n);
  return RTK_OK;
}

u32 Rtk05_4DeleteProcessInstance(t_ProcessName name, t_ProcessInstance instance) {
  trace_Rtk05_4DeleteProcessInstance(name, instance);
  t_FsmCtx* fsm = fsm_or_report(name, RTK_FN_DELETE_INSTANCE);
  if (fsm == nullptr) return RTK_ERR_NOT_PROCESS;
  const u32 s = mc_rtk_save_disable_int();
  t_InstanceCtx** link = &fsm->p_InstanceCtxTop;
  while (*link != nullptr && (*link)->v_Instance_id != instance) link = &(*link)->p_Next;
  t_InstanceCtx* gone = *link;
  if (gone != nullptr) *link = gone->p_Next;
  mc_rtk_restore_int(s);
  if (gone == nullptr) {
    report(RTK_FN_DELETE_INSTANCE, RTK_ERR_NO_INSTANCE);
    return RTK_ERR_NO_INSTANCE;
  }
  RtkReleaseMemory(gone);
  return RTK_OK;
}

u32 Rtk05_6SetProcessInstanceUserData(t_ProcessName name, t_ProcessInstance instance, u32 value) {
  trace_Rtk05_6SetProcessInstanceUserData(name, instance, value);
  const t_ProcessDescriptor* pd = known_or_report(name, RTK_FN_SET_USER_DATA);
  if (pd == nullptr) return RTK_ERR_NOT_PROCESS;
  if (pd->v_ProcessType == RTK_PROCESS_FUNCTION) return RTK_OK;
  const u32 s = mc_rtk_save_disable_int();
  t_InstanceCtx* inst = Rtk05_FindInstance(pd->u_PtrProcess.p_FsmPointer, instance);
  if (inst != nullptr) inst->v_InstanceUserData = value;
  mc_rtk_restore_int(s);
  if (inst == nullptr) {
    report(RTK_FN_SET_USER_DATA, RTK_ERR_NO_INSTANCE);
    return RTK_ERR_NO_INSTANCE;
  }
  return RTK_OK;
}

u32 Rtk05_7GetProcessInstance(t_ProcessName name, t_ProcessInstance* instance) {
  trace_Rtk05_7GetProcessInstance(name, instance);
  const t_ProcessDescriptor* pd = known_or_report(name, RTK_FN_GET_INSTANCE);
  if (pd == nullptr) return RTK_ERR_NOT_PROCESS;
  if (pd->v_ProcessType == RTK_PROCESS_FSM) *instance = pd->u_PtrProcess.p_FsmPointer->v_RunningInstance_id;
  return RTK_OK;
}

u32 Rtk05_8GetPrecedentProcessState(t_ProcessName name, const t_OperationDescriptor** state) {
  trace_Rtk05_8GetPrecedentProcessState(name, state);
  const t_ProcessDescriptor* pd = known_or_report(name, RTK_FN_GET_PRECEDENT_STATE);
  if (pd == nullptr) return RTK_ERR_NOT_PROCESS;
  if (pd->v_ProcessType == RTK_PROCESS_FSM) *state = pd->u_PtrProcess.p_FsmPointer->p_PrecedentState;
  return RTK_OK;
}

u32 Rtk05_9GetActiveProcessState(t_ProcessName name, const t_OperationDescriptor** state) {
  trace_Rtk05_9GetActiveProcessState(name, state);
  const t_ProcessDescriptor* pd = known_or_report(name, RTK_FN_GET_ACTIVE_STATE);
  if (pd == nullptr) return RTK_ERR_NOT_PROCESS;
  if (pd->v_ProcessType == RTK_PROCESS_FSM) *state = pd->u_PtrProcess.p_FsmPointer->p_ActiveState;
  return RTK_OK;
}

u32 Rtk05_13GetCurrentInstanceState(t_ProcessName name, t_ProcessInstance instance,
                                    const t_OperationDescriptor** state) {
  t_FsmCtx* fsm = fsm_or_report(name, RTK_FN_GET_INSTANCE_STATE);
  if (fsm == nullptr) return RTK_ERR_NOT_PROCESS;
  const u32 s = mc_rtk_save_disable_int();
  const t_InstanceCtx* inst = Rtk05_FindInstance(fsm, instance);
  if (inst != nullptr) *state = inst->p_ActiveState;
  mc_rtk_restore_int(s);
  if (inst == nullptr) {
    report(RTK_FN_GET_INSTANCE_STATE, RTK_ERR_NO_INSTANCE);
    return RTK_ERR_NO_INSTANCE;
  }
  return RTK_OK;
}
