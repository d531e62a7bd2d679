// The process loop: every task that hosts processes runs Rtk05_1RunProcess, which turns
// the task's messages, expired timers and user events into calls of the processes' state
// rows, and the wait that feeds it (RtkWaitEvSysMsg).
//
// One pass per object:
//
//     wait ──> classify ──> process b of the task ──> plain function: call it
//                                                └──> state machine: instance, row search,
//                                                     handler, next state (saved objects
//                                                     back in front on a change)
//          <── release the message (unless saved) <── outside any process again
//
// The row search over the instance's current state, from its first row:
//   operation equal   the row is taken
//   0xFFFF            the default row is taken (it ends every state)
//   0xFFFD            the search goes on at the first row of the array NextState points to
//                     (a tail of rows several states share)
//   0xFFFE            with a null list, or a list that names the operation, the object is
//                     saved: no handler, no change of state, not released
//
// Users: every process of the handset. Load: every message and timer expiry passes here.
#include "rtk_internal.h"

namespace {

constexpr u16 kAllUserEvents = 0xFFFF;
constexpr t_OperationType kEventOperation = 0xFFF0;  // what an event is dispatched as
constexpr u8 kNoObject = 0xFE;                        // kind before the wait filled the object

bool in_save_list(const t_OperationType* list, t_OperationType op) {
  if (list == nullptr) return true;  // a null list saves every operation
  for (; *list != RTK_OP_LIST_END; ++list) {
    if (*list == op) return true;
  }
  return false;
}

void enter_process(t_RtkTaskDesc* task, t_ProcessName name, t_ProcessInstance instance) {
  const u32 s = mc_rtk_save_disable_int();
  task->s_CurrentProcess.v_ProcessName = name;
  task->s_CurrentProcess.v_FsmInstance = instance;
  v_Rtk_SnifferProcesses = (static_cast<u32>(name) << 16) | task->v_Id;
  mc_rtk_restore_int(s);
}

void leave_process(t_RtkTaskDesc* task) {
  const u32 s = mc_rtk_save_disable_int();
  task->s_CurrentProcess.v_ProcessName = RTK_PROCESS_NONE;
  task->s_CurrentProcess.v_FsmInstance = RTK_INSTANCE_NONE;
  v_Rtk_SnifferProcesses = (0xFFu << 16) | task->v_Id;
  mc_rtk_restore_int(s);
}

void trace_point1(t_RtkObject* object) {
  if (p_RtkProcessTracePoint1 != nullptr) p_RtkProcessTracePoint1(object, RTK_TP1_DISPATCH, 0, 0);
}

// One place for every change of state: the instance and the context move, the saved
// objects are offered again, the trace is told by name.
void change_state(const t_ProcessDescriptor* pd, t_FsmCtx* fsm, t_InstanceCtx* inst, t_RtkObject* object,
                  t_ProcessIdentity receiver, t_OperationType op, const t_OperationDescriptor* next) {
  const t_OperationDescriptor* left = inst->p_ActiveState;
  inst->p_PrecedentState = left;
  inst->p_ActiveState = next;
  fsm->p_PrecedentState = left;
  fsm->p_ActiveState = next;
  if (p_RtkProcessTracePoint1 != nullptr) {
    p_RtkProcessTracePoint1(object, RTK_TP1_STATE_CHANGE, receiver,
                            (Rtk05_StateIndex(pd, left) << 16) | Rtk05_StateIndex(pd, next));
  }
  RtkRestoreMsgQueue(receiver, op);
}

// True when a handler saved the message it was given (RtkSaveMessage): it is then in the
// task's memorised queue and the loop must not release it.
bool saved_by_handler(const t_RtkTaskDesc* task, const u8* element) {
  if (Rtk70_LinkWord(element) == RTK_LINK_NOT_QUEUED) return false;
  const u32 s = mc_rtk_save_disable_int();
  bool found = false;
  for (const u8* e = task->s_MbxQueue.s_MsgQueue.s_MemorisedQueue.p_First; e != nullptr && !found; e = Rtk70_Next(e)) {
    found = e == element;
  }
  mc_rtk_restore_int(s);
  return found;
}

// The row of `state` that takes `op`, or null when a save row saves it. Events are never
// saved (they are not queued objects): save rows let them pass to the rows after.
const t_OperationDescriptor* find_row(const t_OperationDescriptor* state, t_OperationType op, bool is_event) {
  const t_OperationDescriptor* row = state;
  for (;;) {
    switch (row->s_OperationType) {
      case RTK_OP_DEFAULT: return row;
      case RTK_OP_CONTINUE: row = row->NextState; continue;  // the search goes on at its first row
      case RTK_OP_SAVE:
        if (!is_event && in_save_list(row->u_FsmPtr.p_OpTypeToMemorize, op)) return nullptr;
        break;
      default:
        if (row->s_OperationType == op) return row;
        break;
    }
    ++row;
  }
}

void report(u8 error) { Rtk91_Report(RTK_FILE_PROCESS, RTK_FN_RUN_PROCESS, error); }

}  // namespace

t_OperationType RtkObjectOperation(const t_RtkObject* object) {
  switch (object->v_TypeOfObj) {
    case RTK_OBJ_MESSAGE: return object->u_ReceivedObj.p_MessageAddress->v_OperationType;
    case RTK_OBJ_TIMER: return static_cast<t_OperationType>(object->u_ReceivedObj.v_TimerID & 0xFFFF);
    default: return kEventOperation;
  }
}

u32 Rtk05_StateIndex(const t_ProcessDescriptor* process, const t_OperationDescriptor* state) {
  if (process == nullptr || process->p_Names == nullptr) return RTK_STATE_NO_NAME;
  const std::span<const t_StateName> states = process->p_Names->s_States;
  for (u32 i = 0; i < states.size(); ++i) {
    if (states[i].p_State == state) return i;
  }
  return RTK_STATE_NO_NAME;
}

const t_OperationDescriptor* Rtk05_UnexpectedOperation(t_FsmObject* obj) {
  t_RtkTaskDesc* task = p_Rtk_PtrCurrentTask;
  const t_ProcessName name = task->s_CurrentProcess.v_ProcessName;
  const t_ProcessDescriptor* pd = Rtk05_Descriptor(name);
  if (pd == nullptr || pd->v_ProcessType != RTK_PROCESS_FSM || p_RtkProcessTracePoint1 == nullptr) return nullptr;
  const t_ProcessIdentity receiver =
      static_cast<t_ProcessIdentity>(name | (static_cast<u32>(task->s_CurrentProcess.v_FsmInstance) << 8));
  p_RtkProcessTracePoint1(obj, RTK_TP1_UNEXPECTED, receiver,
                          Rtk05_StateIndex(pd, pd->u_PtrProcess.p_FsmPointer->p_ActiveState));
  return nullptr;
}

t_InstanceCtx* Rtk05_FindInstance(const t_FsmCtx* fsm, t_ProcessInstance instance) {
  for (t_InstanceCtx* i = fsm->p_InstanceCtxTop; i != nullptr; i = i->p_Next) {
    if (i->v_Instance_id == instance) return i;
  }
  return nullptr;
}

const t_ProcessDescriptor* Rtk05_Descriptor(t_ProcessName name) {
  if (Rtk05_16RealProcess(name) == 0) return nullptr;
  const t_ProcessTaskSpecification& entry = s_ProcessImplementationTable[name];
  if (entry.v_ProcessNumberInTask >= entry.p_TaskDescriptors->v_NbProcessDescriptors) return nullptr;
  return &entry.p_TaskDescriptors->p_AllProcessDescriptors[entry.v_ProcessNumberInTask];
}

void* RtkWaitEvSysMsg(t_Mailbox_id mailbox, t_RtkObject* object) {
  trace_RtkWaitEvSysMsg(mailbox, object);
  if (mailbox >= v_RtkNbTask) {
    Rtk91_Report(RTK_FILE_MAILBOXES, RTK_FN_WAIT_EV_SYS_MSG, RTK_ERR_MAILBOX_NUMBER);
    return nullptr;
  }
  const u32 s = mc_rtk_save_disable_int();
  t_RtkTaskDesc* task = &a_Rtk_TaskDesc[mailbox];
  if (!Rtk30_CanBlock() || task != p_Rtk_PtrCurrentTask) {
    // Only the owner waits on its mailbox: nothing would wake another task here.
    mc_rtk_restore_int(s);
    Rtk91_Report(RTK_FILE_MAILBOXES, RTK_FN_WAIT_EV_SYS_MSG, RTK_ERR_CANNOT_BLOCK);
    return nullptr;
  }
  const u32 user = object->v_UserEventMask & RTK_EVENT_USER_MASK;
  const u32 set = Rtk20_WaitEvents(0xFFFF0000u | user);
  u8* element = nullptr;
  if ((set & user) != 0) {
    object->v_TypeOfObj = RTK_OBJ_EVENT;
    object->u_ReceivedObj.v_UserEvent = static_cast<u16>(task->v_Set_Event & user);  // left set: the loop clears
  } else {
    u8 kind = 0;
    element = Rtk70_DequeueNormal(task, &kind);
    while (element == nullptr) {
      Rtk20_WaitEvents(RTK_EVENT_MAILBOX);
      element = Rtk70_DequeueNormal(task, &kind);
    }
    if (kind == RTK_LINK_KIND_TIMER) {
      object->v_TypeOfObj = RTK_OBJ_TIMER;
      object->u_ReceivedObj.v_TimerID = reinterpret_cast<t_RtkTimer*>(element)->v_TimerID;
    } else {
      object->v_TypeOfObj = RTK_OBJ_MESSAGE;
      object->u_ReceivedObj.p_MessageAddress = reinterpret_cast<t_MsgHeader*>(element + sizeof(t_RtkCluster));
    }
  }
  v_dbg_rtk_last_runtime[mailbox] = v_Rtk_TickCounter;
  mc_rtk_restore_int(s);
  return element;
}

u32 Rtk05_1RunProcess(const t_TaskDescriptor* td) {
  trace_Rtk05_1RunProcess(td);
  t_RtkTaskDesc* task = &a_Rtk_TaskDesc[td->s_TaskMbx_id];
  u16 waited = kAllUserEvents;
  for (;;) {
    t_RtkObject obj{};
    obj.v_UserData = 0;
    obj.v_UserEventMask = waited;
    obj.v_TypeOfObj = kNoObject;
    u8* element = static_cast<u8*>(RtkWaitEvSysMsg(td->s_TaskMbx_id, &obj));

    // ---- what the object is and whom it is for ----
    t_ProcessIdentity receiver = 0;
    t_OperationType op = 0;
    u8 b = 0;  // process number in the task
    switch (obj.v_TypeOfObj) {
      case RTK_OBJ_MESSAGE:
        receiver = obj.u_ReceivedObj.p_MessageAddress->s_Receiver;
        op = obj.u_ReceivedObj.p_MessageAddress->v_OperationType;
        break;
      case RTK_OBJ_TIMER:
        receiver = static_cast<t_ProcessIdentity>(obj.u_ReceivedObj.v_TimerID >> 16);
        op = static_cast<t_OperationType>(obj.u_ReceivedObj.v_TimerID & 0xFFFF);
        break;
      case RTK_OBJ_EVENT:
        while (b < 3 && (a_ProcessMask[b] & obj.u_ReceivedObj.v_UserEvent) == 0) ++b;
        waited = static_cast<u16>(waited & ~a_ProcessMask[b]);
        RtkClearEvents(a_ProcessMask[b]);
        op = kEventOperation;  // instance 0
        break;
      default: report(RTK_ERR_OBJECT_KIND); return RTK_ERR_OBJECT_KIND;
    }
    const t_ProcessName name = static_cast<t_ProcessName>(receiver & 0xFF);
    const t_ProcessInstance instance = static_cast<t_ProcessInstance>(receiver >> 8);
    if (obj.v_TypeOfObj != RTK_OBJ_EVENT) {
      // A name whose table entry is another task's (or none) cannot be dispatched here:
      // its number in the task would select an unrelated process.
      const t_ProcessTaskSpecification* entry =
          Rtk05_16RealProcess(name) != 0 ? &s_ProcessImplementationTable[name] : nullptr;
      if (entry == nullptr || entry->p_TaskDescriptors->s_TaskMbx_id != td->s_TaskMbx_id) {
        report(RTK_ERR_NOT_PROCESS);
        return RTK_ERR_NOT_PROCESS;
      }
      b = entry->v_ProcessNumberInTask;
    }
    if (b >= td->v_NbProcessDescriptors) {
      report(RTK_ERR_NOT_PROCESS);
      return RTK_ERR_NOT_PROCESS;
    }
    const t_ProcessDescriptor* pd = &td->p_AllProcessDescriptors[b];

    // ---- dispatch ----
    bool handled = false;  // a handler was called
    bool saved = false;
    if (pd->v_ProcessType == RTK_PROCESS_FUNCTION) {
      trace_point1(&obj);
      if (obj.v_TypeOfObj == RTK_OBJ_TIMER) Rtk80_ClearElement(reinterpret_cast<t_RtkTimer*>(element));
      enter_process(task, pd->v_ProcessName, instance);
      pd->u_PtrProcess.p_CFunction(&obj);
      handled = true;
    } else if (pd->v_ProcessType == RTK_PROCESS_FSM) {
      t_FsmCtx* fsm = pd->u_PtrProcess.p_FsmPointer;
      t_InstanceCtx* inst = Rtk05_FindInstance(fsm, instance);
      if (inst == nullptr) {
        report(RTK_ERR_NO_INSTANCE);
        return RTK_ERR_NO_INSTANCE;
      }
      fsm->p_ActiveState = inst->p_ActiveState;
      fsm->p_PrecedentState = inst->p_PrecedentState;
      fsm->v_RunningInstance_id = inst->v_Instance_id;
      obj.v_UserData = inst->v_InstanceUserData;
      const t_OperationDescriptor* state = inst->p_ActiveState;
      const t_OperationDescriptor* row = find_row(state, op, obj.v_TypeOfObj == RTK_OBJ_EVENT);
      if (row == nullptr) {
        RtkSaveMsgQueue(element, obj.v_TypeOfObj);
        saved = true;
      } else {
        trace_point1(&obj);
        if (obj.v_TypeOfObj == RTK_OBJ_TIMER) Rtk80_ClearElement(reinterpret_cast<t_RtkTimer*>(element));
        const t_OperationDescriptor* asked = nullptr;
        if (row->u_FsmPtr.p_Function != nullptr) {
          enter_process(task, pd->v_ProcessName, instance);
          asked = row->u_FsmPtr.p_Function(&obj);
          handled = true;
          inst = Rtk05_FindInstance(fsm, instance);  // the handler may have deleted it
        }
        const t_OperationDescriptor* next = row->NextState == RTK_NEXT_STATE_FROM_HANDLER ? asked : row->NextState;
        if (inst != nullptr && next != nullptr && next != inst->p_ActiveState) {
          change_state(pd, fsm, inst, &obj, receiver, op, next);
        }
      }
    } else {
      report(RTK_ERR_NOT_PROCESS);
      return RTK_ERR_NOT_PROCESS;
    }

    // ---- after the dispatch ----
    leave_process(task);
    if (obj.v_TypeOfObj == RTK_OBJ_EVENT) waited = static_cast<u16>(waited | (a_ProcessMask[b] & obj.v_UserEventMask));
    if (handled) {
      obj.v_UserData = 1;
      trace_point1(&obj);
    }
    if (obj.v_TypeOfObj == RTK_OBJ_MESSAGE && !saved && !saved_by_handler(task, element)) {
      RtkReleaseMemory(element + sizeof(t_RtkCluster));
    }
  }
}
