// Process management: sending a message to a process, and the identity of the process that
// runs now.
//
// A process is addressed by its identity (name in the low byte, instance in the high
// byte). A send fills the message header and queues the message on the mailbox of the task
// that hosts the receiver's process, as the RAM process table says (so a redirected
// process receives what was sent to the original name). A send to a name that is no real
// process is the ordinary misuse report, and the message stays with the sender.
#include "rtk_internal.h"

namespace {

t_MsgHeader* header(void* message) { return static_cast<t_MsgHeader*>(message); }

u32 send_filled(t_MsgHeader* m, bool prio, u8 fn) {
  const t_ProcessName name = static_cast<t_ProcessName>(m->s_Receiver & 0xFF);
  if (Rtk05_16RealProcess(name) == 0) {
    Rtk91_Report(RTK_FILE_PROCESS, fn, RTK_ERR_NOT_PROCESS);
    return RTK_ERR_NOT_PROCESS;
  }
  if (p_RtkProcessTracePoint2 != nullptr) p_RtkProcessTracePoint2(m);
  const t_Mailbox_id mailbox = s_ProcessImplementationTable[name].p_TaskDescriptors->s_TaskMbx_id;
  if (prio) {
    RtkSendWithPrio(mailbox, m);
  } else {
    RtkSend(mailbox, m);
  }
  return RTK_OK;
}

u32 send(t_ProcessIdentity transmitter, t_ProcessIdentity receiver, t_OperationType operation, void* message,
         bool prio, u8 fn) {
  if (message == nullptr) {
    Rtk91_Report(RTK_FILE_PROCESS, fn, RTK_ERR_NULL_BLOCK);
    return RTK_ERR_NULL_BLOCK;
  }
  t_MsgHeader* m = header(message);
  m->s_Transmitter = transmitter;
  if (Rtk05_16RealProcess(static_cast<t_ProcessName>(receiver & 0xFF)) == 0) {
    Rtk91_Report(RTK_FILE_PROCESS, fn, RTK_ERR_NOT_PROCESS);
    return RTK_ERR_NOT_PROCESS;
  }
  m->s_Receiver = receiver;
  m->v_OperationType = operation;
  return send_filled(m, prio, fn);
}

}  // namespace

u32 Rtk05_2SendMsgToProcess(t_ProcessIdentity transmitter, t_ProcessIdentity receiver, t_OperationType operation,
                            void* message) {
  trace_Rtk05_2SendMsgToProcess(transmitter, receiver, operation, message);
  return send(transmitter, receiver, operation, message, false, RTK_FN_SEND_MSG);
}

u32 Rtk05_5SendMsgPrioToProcess(t_ProcessIdentity transmitter, t_ProcessIdentity receiver,
                                t_OperationType operation, void* message) {
  trace_Rtk05_5SendMsgPrioToProcess(transmitter, receiver, operation, message);
  return send(transmitter, receiver, operation, message, true, RTK_FN_SEND_MSG_PRIO);
}

u32 Rtk05_10SendFilledMsgToProcess(void* message) {
  trace_Rtk05_10SendFilledMsgToProcess(message);
  if (message == nullptr) {
    Rtk91_Report(RTK_FILE_PROCESS, RTK_FN_SEND_FILLED, RTK_ERR_NULL_BLOCK);
    return RTK_ERR_NULL_BLOCK;
  }
  return send_filled(header(message), false, RTK_FN_SEND_FILLED);
}

u32 Rtk05_11SendFilledMsgPrioToProcess(void* message) {
  trace_Rtk05_11SendFilledMsgPrioToProcess(message);
  if (message == nullptr) {
    Rtk91_Report(RTK_FILE_PROCESS, RTK_FN_SEND_FILLED_PRIO, RTK_ERR_NULL_BLOCK);
    return RTK_ERR_NULL_BLOCK;
  }
  return send_filled(header(message), true, RTK_FN_SEND_FILLED_PRIO);
}

u32 Rtk05_12GetCurrentProcessIdentity(t_ProcessIdentityFields* identity) {
  const u32 s = mc_rtk_save_disable_int();
  if (Rtk07_InInterruptMode()) {
    identity->v_ProcessName = RTK_PROCESS_NONE;
    identity->v_FsmInstance = RTK_INSTANCE_INTERRUPT;
  } else if (p_Rtk_PtrCurrentTask == nullptr || v_RtkInitFlag != 0) {
    identity->v_ProcessName = RTK_PROCESS_NONE;
    identity->v_FsmInstance = RTK_INSTANCE_CONFIGURING;
  } else {
    *identity = p_Rtk_PtrCurrentTask->s_CurrentProcess;
  }
  mc_rtk_restore_int(s);
  return RTK_OK;
}

u16 Rtk05_14GetNbProcesses() { return v_NbProcess; }
u16 Rtk05_15GetNbProcessesInSys() { return v_NbProcessInSys; }

u8 Rtk05_16RealProcess(t_ProcessName name) {
  return name < v_NbProcess && s_ProcessImplementationTable[name].p_TaskDescriptors != nullptr ? 1 : 0;
}
