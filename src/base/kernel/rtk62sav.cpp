// Saved (deferred) objects: a state that is not ready for an operation saves the message
// or expired timer in its task's memorised queue; after the instance's next change of
// state the memorised queue goes back in front of the normal queue, so the saved objects
// are offered again in the order they were saved and before anything queued meanwhile.
//
// The memorised queue links its elements exactly as the normal queue does (the link word
// at offset 4, bit 0 the element's kind, see rtk70mbx.cpp), so putting it back is a splice
// of two lists. Only the owning task touches its memorised queue; the normal queue is also
// written by senders and interrupt handlers, hence interrupt requests are masked.
#include "platform/bus.h"
#include "rtk_internal.h"

u32 RtkSaveMsgQueue(void* element, u8 kind) {
  trace_RtkSaveMsgQueue(element, kind);
  u8* e = static_cast<u8*>(element);
  const u32 s = mc_rtk_save_disable_int();
  if (kind == RTK_OBJ_MESSAGE && Rtk70_LinkWord(e) != RTK_LINK_NOT_QUEUED) {
    mc_rtk_restore_int(s);
    Rtk91_Report(RTK_FILE_SAVED, RTK_FN_SAVE_MSG_QUEUE, RTK_ERR_ALREADY_QUEUED);
    return RTK_ERR_ALREADY_QUEUED;
  }
  t_RtkTaskDesc* task = p_Rtk_PtrCurrentTask;
  t_rtk_CounterQueue* q = &task->s_MbxQueue.s_MsgQueue.s_MemorisedQueue;
  const u32 kind_bit = kind == RTK_OBJ_TIMER ? RTK_LINK_KIND_TIMER : 0;
  Rtk70_SetLinkWord(e, kind_bit);
  if (q->p_First == nullptr) {
    q->p_First = e;
  } else {
    Rtk70_SetLinkWord(q->p_Last, bus_addr(e) | (Rtk70_LinkWord(q->p_Last) & RTK_LINK_KIND_TIMER));
  }
  q->p_Last = e;
  ++q->v_NumberMsgInQueue;
  Rtk70_UpdateMaxCount(task);
  mc_rtk_restore_int(s);
  return RTK_OK;
}

u32 RtkSaveMessage(void* message) {
  trace_RtkSaveMessage(message);
  if (message == nullptr) {
    Rtk91_Report(RTK_FILE_SAVED, RTK_FN_SAVE_MSG_QUEUE, RTK_ERR_NULL_BLOCK);
    return RTK_ERR_NULL_BLOCK;
  }
  return RtkSaveMsgQueue(static_cast<u8*>(message) - sizeof(t_RtkCluster), RTK_OBJ_MESSAGE);
}

u32 RtkRestoreMsgQueue(u32 traced1, u32 traced2) {
  trace_RtkRestoreMsgQueue(traced1, traced2);
  const u32 s = mc_rtk_save_disable_int();
  t_RtkTaskDesc* task = p_Rtk_PtrCurrentTask;
  t_rtk_CounterQueue* saved = &task->s_MbxQueue.s_MsgQueue.s_MemorisedQueue;
  t_rtk_CounterQueue* normal = &task->s_MbxQueue.s_MsgQueue.s_NormalQueue;
  if (saved->p_First != nullptr) {
    if (normal->p_First != nullptr) {
      const u32 kind = Rtk70_LinkWord(saved->p_Last) & RTK_LINK_KIND_TIMER;
      Rtk70_SetLinkWord(saved->p_Last, bus_addr(normal->p_First) | kind);
      normal->v_NumberMsgInQueue = static_cast<u16>(normal->v_NumberMsgInQueue + saved->v_NumberMsgInQueue);
    } else {
      normal->p_Last = saved->p_Last;
      normal->v_NumberMsgInQueue = saved->v_NumberMsgInQueue;
    }
    normal->p_First = saved->p_First;
    saved->p_First = saved->p_Last = nullptr;
    saved->v_NumberMsgInQueue = 0;
    Rtk20_WakeTask(task, RTK_EVENT_MAILBOX);  // the mailbox holds objects again
  }
  mc_rtk_restore_int(s);
  return RTK_OK;
}
