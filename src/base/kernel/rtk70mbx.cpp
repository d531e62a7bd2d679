// Mailboxes: one per task, holding messages and expired timers in delivery order.
//
// Each mailbox has a normal queue (what the task receives next) and a memorised queue
// (objects saved by the process being dispatched, put back in front on a change of state).
// Elements are pool blocks (linked through their cluster header) and timer elements; both
// keep their 32-bit link word at offset 4:
//
//     bit 0      kind of the element holding the word: 0 message, 1 timer
//     bits 1-31  bus address of the next element (0 at the tail)
//     all-ones   a message in no queue (cannot be sent or queued again: report 115)
//
// Senders never block and a mailbox has no capacity limit; the pools are the only limit.
// A send to an empty mailbox sets the task's mailbox event (bit 29), which wakes the task
// when it waits for it, and switches to it at once when it has a higher priority than the
// sender (at the end of the region or interrupt otherwise).
#include <cstddef>
#include <cstring>

#include "platform/bus.h"
#include "rtk_internal.h"

static_assert(offsetof(t_RtkCluster, p_PtrNext) == 4 && offsetof(t_RtkTimer, p_PtrNext) == 4,
              "messages and timers share the mailbox link word at offset 4");

u8 v_MbxMsgCountingEnabled = 0;
u32 v_dbg_rtk_last_runtime[RTK_NB_TASKS];

u32 Rtk70_LinkWord(const u8* element) {
  u32 w;
  std::memcpy(&w, element + 4, sizeof w);
  return w;
}

void Rtk70_SetLinkWord(u8* element, u32 word) { std::memcpy(element + 4, &word, sizeof word); }

u8* Rtk70_Next(const u8* element) {
  const u32 next = Rtk70_LinkWord(element) & ~RTK_LINK_KIND_TIMER;
  return next != 0 ? static_cast<u8*>(bus_ptr(next)) : nullptr;
}

void Rtk70_UpdateMaxCount(t_RtkTaskDesc* task) {
  if (v_MbxMsgCountingEnabled == 0) return;
  t_RtkQueueTask* mbx = &task->s_MbxQueue;
  const u16 n = static_cast<u16>(mbx->s_MsgQueue.s_NormalQueue.v_NumberMsgInQueue +
                                 mbx->s_MsgQueue.s_MemorisedQueue.v_NumberMsgInQueue);
  if (n > mbx->v_MaxNumberMsgMailbox) mbx->v_MaxNumberMsgMailbox = n;
}

namespace {

// Queues an element (interrupt requests masked): at the tail, or at the head for a
// priority message. `kind` is the element's own kind bit.
void enqueue(t_RtkTaskDesc* task, u8* element, u32 kind, bool at_head) {
  t_rtk_CounterQueue* q = &task->s_MbxQueue.s_MsgQueue.s_NormalQueue;
  const bool was_empty = q->p_First == nullptr;
  if (was_empty) {
    Rtk70_SetLinkWord(element, kind);
    q->p_First = q->p_Last = element;
  } else if (at_head) {
    Rtk70_SetLinkWord(element, bus_addr(q->p_First) | kind);
    q->p_First = element;
  } else {
    Rtk70_SetLinkWord(element, kind);
    Rtk70_SetLinkWord(q->p_Last, bus_addr(element) | (Rtk70_LinkWord(q->p_Last) & RTK_LINK_KIND_TIMER));
    q->p_Last = element;
  }
  ++q->v_NumberMsgInQueue;
  Rtk70_UpdateMaxCount(task);
  if (was_empty) Rtk20_WakeTask(task, RTK_EVENT_MAILBOX);
}

u32 send(t_Mailbox_id mailbox, void* message, bool at_head, u8 fn) {
  if (mailbox >= v_RtkNbTask) {
    Rtk91_Report(RTK_FILE_MAILBOXES, fn, RTK_ERR_MAILBOX_NUMBER);
    return 0;
  }
  if (message == nullptr) {
    Rtk91_Report(RTK_FILE_MAILBOXES, fn, RTK_ERR_NULL_BLOCK);
    return 0;
  }
  u8* element = static_cast<u8*>(message) - sizeof(t_RtkCluster);
  const u32 s = mc_rtk_save_disable_int();
  if (Rtk70_LinkWord(element) != RTK_LINK_NOT_QUEUED) {
    mc_rtk_restore_int(s);
    Rtk91_Report(RTK_FILE_MAILBOXES, fn, RTK_ERR_ALREADY_QUEUED);
    return 0;
  }
  enqueue(&a_Rtk_TaskDesc[mailbox], element, 0, at_head);
  mc_rtk_restore_int(s);
  return RTK_OK;
}

}  // namespace

u32 RtkSend(t_Mailbox_id mailbox, void* message) {
  trace_RtkSend(mailbox, message);
  return send(mailbox, message, false, RTK_FN_SEND);
}

u32 RtkSendWithPrio(t_Mailbox_id mailbox, void* message) {
  trace_RtkSendWithPrio(mailbox, message);
  return send(mailbox, message, true, RTK_FN_SEND_WITH_PRIO);
}

u32 RtkTimerSend(t_Mailbox_id mailbox, t_RtkTimer* timer) {
  trace_RtkTimerSend(mailbox, timer->v_TimerID);
  const u32 s = mc_rtk_save_disable_int();
  enqueue(&a_Rtk_TaskDesc[mailbox], reinterpret_cast<u8*>(timer), RTK_LINK_KIND_TIMER, false);
  mc_rtk_restore_int(s);
  return RTK_OK;
}

u8* Rtk70_DequeueNormal(t_RtkTaskDesc* task, u8* kind) {
  t_rtk_CounterQueue* q = &task->s_MbxQueue.s_MsgQueue.s_NormalQueue;
  u8* e = q->p_First;
  if (e == nullptr) {
    task->v_Set_Event &= ~RTK_EVENT_MAILBOX;
    return nullptr;
  }
  *kind = static_cast<u8>(Rtk70_LinkWord(e) & RTK_LINK_KIND_TIMER);
  --q->v_NumberMsgInQueue;
  if (q->v_NumberMsgInQueue == 0) {
    q->p_First = q->p_Last = nullptr;
    task->v_Set_Event &= ~RTK_EVENT_MAILBOX;
  } else {
    q->p_First = Rtk70_Next(e);
  }
  Rtk70_SetLinkWord(e, RTK_LINK_NOT_QUEUED);
  return e;
}

bool Rtk70_RemoveElement(t_RtkTaskDesc* task, t_rtk_CounterQueue* q, u8* element) {
  u8* prev = nullptr;
  u8* it = q->p_First;
  while (it != nullptr && it != element) {
    prev = it;
    it = Rtk70_Next(it);
  }
  if (it == nullptr) return false;
  if (prev == nullptr) {
    q->p_First = Rtk70_Next(it);
  } else {
    const u32 next = Rtk70_LinkWord(it) & ~RTK_LINK_KIND_TIMER;
    Rtk70_SetLinkWord(prev, next | (Rtk70_LinkWord(prev) & RTK_LINK_KIND_TIMER));
  }
  if (q->p_Last == it) q->p_Last = prev;
  --q->v_NumberMsgInQueue;
  if (q->v_NumberMsgInQueue == 0) {
    q->p_First = q->p_Last = nullptr;
    if (q == &task->s_MbxQueue.s_MsgQueue.s_NormalQueue) task->v_Set_Event &= ~RTK_EVENT_MAILBOX;
  }
  Rtk70_SetLinkWord(it, RTK_LINK_NOT_QUEUED);
  return true;
}

namespace {

// Fills the receive object from a dequeued element; an expired timer goes back to the
// free list at once.
void fill_object(u8* element, u8 kind, t_RtkObject* object) {
  if (kind == RTK_LINK_KIND_TIMER) {
    t_RtkTimer* timer = reinterpret_cast<t_RtkTimer*>(element);
    object->v_TypeOfObj = RTK_OBJ_TIMER;
    object->u_ReceivedObj.v_TimerID = timer->v_TimerID;
    Rtk80_ClearElement(timer);
  } else {
    object->v_TypeOfObj = RTK_OBJ_MESSAGE;
    object->u_ReceivedObj.p_MessageAddress = reinterpret_cast<t_MsgHeader*>(element + sizeof(t_RtkCluster));
  }
}

// Common part of the receive calls: 10 with the object filled, 113 when the mailbox is
// empty and `wait` is false, 0 after a report.
u32 receive(t_Mailbox_id mailbox, t_RtkObject* object, bool wait, u8 fn) {
  if (mailbox >= v_RtkNbTask) {
    Rtk91_Report(RTK_FILE_MAILBOXES, fn, RTK_ERR_MAILBOX_NUMBER);
    return 0;
  }
  const u32 s = mc_rtk_save_disable_int();
  if (!Rtk30_CanBlock()) {
    mc_rtk_restore_int(s);
    Rtk91_Report(RTK_FILE_MAILBOXES, fn, RTK_ERR_CANNOT_BLOCK);
    return 0;
  }
  t_RtkTaskDesc* task = &a_Rtk_TaskDesc[mailbox];
  u8 kind = 0;
  u8* e = Rtk70_DequeueNormal(task, &kind);
  while (e == nullptr && wait) {
    if (task != p_Rtk_PtrCurrentTask) {
      // Only the owner can wait on its mailbox: nothing would wake this caller.
      mc_rtk_restore_int(s);
      Rtk91_Report(RTK_FILE_MAILBOXES, fn, RTK_ERR_CANNOT_BLOCK);
      return 0;
    }
    Rtk20_WaitEvents(RTK_EVENT_MAILBOX);
    e = Rtk70_DequeueNormal(task, &kind);
  }
  if (e == nullptr) {
    mc_rtk_restore_int(s);
    return RTK_MAILBOX_EMPTY;
  }
  fill_object(e, kind, object);
  v_dbg_rtk_last_runtime[mailbox] = v_Rtk_TickCounter;
  mc_rtk_restore_int(s);
  return RTK_OK;
}

}  // namespace

u32 RtkReceive(t_Mailbox_id mailbox, t_RtkObject* object) {
  trace_RtkReceive(mailbox, object);
  return receive(mailbox, object, true, RTK_FN_RECEIVE);
}

u32 RtkTestReceive(t_Mailbox_id mailbox, t_RtkObject* object) {
  trace_RtkTestReceive(mailbox, object);
  return receive(mailbox, object, false, RTK_FN_TEST_RECEIVE);
}

u16 RtkNumberMsgInMailBox(t_Mailbox_id mailbox, u8 flags) {
  trace_RtkNumberMsgInMailBox(mailbox, flags);
  if (mailbox >= v_RtkNbTask) {
    Rtk91_Report(RTK_FILE_MAILBOXES, RTK_FN_NUMBER_MSG, RTK_ERR_MAILBOX_NUMBER);
    return 0;
  }
  const t_rtk_AssociatedQueues* q = &a_Rtk_TaskDesc[mailbox].s_MbxQueue.s_MsgQueue;
  u16 n = 0;
  if ((flags & RTK_COUNT_NORMAL) != 0) n = static_cast<u16>(n + q->s_NormalQueue.v_NumberMsgInQueue);
  if ((flags & RTK_COUNT_MEMORISED) != 0) n = static_cast<u16>(n + q->s_MemorisedQueue.v_NumberMsgInQueue);
  return n;
}

namespace {

void RtkInitMailBoxQueue(t_rtk_CounterQueue* q) {
  while (q->p_First != nullptr) {
    u8* e = q->p_First;
    const u32 link = Rtk70_LinkWord(e);
    q->p_First = Rtk70_Next(e);
    Rtk70_SetLinkWord(e, RTK_LINK_NOT_QUEUED);
    if ((link & RTK_LINK_KIND_TIMER) != 0) {
      Rtk80_ClearElement(reinterpret_cast<t_RtkTimer*>(e));
    } else {
      RtkReleaseMemory(e + sizeof(t_RtkCluster));
    }
  }
  q->p_Last = nullptr;
  q->v_NumberMsgInQueue = 0;
}

}  // namespace

u32 RtkInitMailBox(t_Mailbox_id mailbox) {
  trace_RtkInitMailBox(mailbox);
  if (mailbox >= v_RtkNbTask) {
    Rtk91_Report(RTK_FILE_MAILBOXES, RTK_FN_INIT_MAILBOX, RTK_ERR_MAILBOX_NUMBER);
    return 0;
  }
  const u32 s = mc_rtk_save_disable_int();
  t_RtkTaskDesc* task = &a_Rtk_TaskDesc[mailbox];
  RtkInitMailBoxQueue(&task->s_MbxQueue.s_MsgQueue.s_NormalQueue);
  RtkInitMailBoxQueue(&task->s_MbxQueue.s_MsgQueue.s_MemorisedQueue);
  task->v_Set_Event &= ~RTK_EVENT_MAILBOX;
  mc_rtk_restore_int(s);
  return RTK_OK;
}

void Rtk70_9DisableMailboxCounting() { v_MbxMsgCountingEnabled = 0; }

void Rtk70_10EnableMailboxCounting(u8 reset) {
  const u32 s = mc_rtk_save_disable_int();
  v_MbxMsgCountingEnabled = 1;
  if (reset != 0) {
    for (u8 i = 0; i < v_RtkNbTask; ++i) a_Rtk_TaskDesc[i].s_MbxQueue.v_MaxNumberMsgMailbox = 0;
  }
  mc_rtk_restore_int(s);
}

u16 Rtk70_11MaxMsgInMailbox(t_Mailbox_id mailbox) {
  if (mailbox >= v_RtkNbTask) {
    Rtk91_Report(RTK_FILE_MAILBOXES, RTK_FN_MAX_MSG_IN_MAILBOX, RTK_ERR_MAILBOX_NUMBER);
    return 0;
  }
  return a_Rtk_TaskDesc[mailbox].s_MbxQueue.v_MaxNumberMsgMailbox;
}

void Rtk70_12WalkMailbox(t_Mailbox_id mailbox, t_RtkQueuedMsgFn fn, void* arg) {
  if (mailbox >= v_RtkNbTask || fn == nullptr) return;
  const t_rtk_CounterQueue& q = a_Rtk_TaskDesc[mailbox].s_MbxQueue.s_MsgQueue.s_NormalQueue;
  u8* e = q.p_First;
  for (u32 i = 0; i < q.v_NumberMsgInQueue && e != nullptr; ++i) {
    if ((Rtk70_LinkWord(e) & RTK_LINK_KIND_TIMER) == 0) {
      fn(reinterpret_cast<const t_MsgHeader*>(e + sizeof(t_RtkCluster)), arg);
    }
    if (e == q.p_Last) break;
    e = Rtk70_Next(e);
  }
}

u32 RtkTraceInputMsg(t_RtkObject* object, u32 a1, u32 a2, u32 a3) {
  if (p_RtkProcessTracePoint1 != nullptr) p_RtkProcessTracePoint1(object, a1, a2, a3);
  return RTK_OK;
}
