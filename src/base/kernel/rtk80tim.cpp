// Timers and the kernel tick.
//
// All running timers are in one delta list ordered by expiry: each element's v_Counter is
// the number of ticks after its predecessor's expiry, so the tick only decrements the head.
// The tick (Rtk8_TimerHandler) runs every second TDMA frame, 9.23 ms, from the frame
// interrupt; an element that reaches 0 is queued on its mailbox (an expiry the process
// loop dispatches as the low half of the identifier) and kept in the expired list until
// the expiry is handled, stopped or its mailbox emptied.
//
// Elements are linked by 16-bit byte offsets from the first element (0xFFFF ends a list).
// Invariants (checked by the tests against a plain model):
//   * every element is in exactly one of the free, running and expired lists;
//   * the running list is ordered by expiry; an element's expiry is the sum of the
//     counters up to and including it; v_Rtk_TailTimerCount is the sum over the list;
//   * the head of the running list has a counter of at least 1.
//
// Load: a few dozen running timers; starts and stops walk the list.
#include "rtk_internal.h"

u8 v_RtkNbTimer = 0;
u32 v_Rtk_TickCounter = 0;
u8 v_Rtk_EnableTimer = 0;
t_RtkTimer* p_Rtk_PtrFirstTimer = nullptr;
t_RtkTimer* p_Rtk_PtrFirstFreeTimer = nullptr;
t_RtkTimer* p_Rtk_PtrFirstUsedTimer = nullptr;
t_RtkTimer* p_Rtk_PtrLastUsedTimer = nullptr;
u32 v_Rtk_TailTimerCount = 0;
t_RtkTimer* p_Rtk_PtrFirstExpiredTimer = nullptr;
t_RtkTimer* p_Rtk_PtrLastExpiredTimer = nullptr;

namespace {

constexpr u16 kEnd = 0xFFFF;

t_RtkTimer* at(u16 offset) {
  return offset == kEnd ? nullptr
                        : reinterpret_cast<t_RtkTimer*>(reinterpret_cast<u8*>(p_Rtk_PtrFirstTimer) + offset);
}

u16 offset_of(const t_RtkTimer* t) {
  return t == nullptr ? kEnd
                      : static_cast<u16>(reinterpret_cast<const u8*>(t) -
                                         reinterpret_cast<const u8*>(p_Rtk_PtrFirstTimer));
}

t_RtkTimer* next(const t_RtkTimer* t) { return at(t->v_NextPtrTimer); }

void free_push(t_RtkTimer* t) {
  t->v_TimerID = 0;
  t->p_PtrNext = RTK_LINK_NOT_QUEUED;
  t->v_NextPtrTimer = offset_of(p_Rtk_PtrFirstFreeTimer);
  p_Rtk_PtrFirstFreeTimer = t;
}

t_RtkTimer* free_pop() {
  t_RtkTimer* t = p_Rtk_PtrFirstFreeTimer;
  if (t != nullptr) p_Rtk_PtrFirstFreeTimer = next(t);
  return t;
}

t_RtkTimer* find_running(t_TimerID id) {
  for (t_RtkTimer* t = p_Rtk_PtrFirstUsedTimer; t != nullptr; t = next(t)) {
    if (t->v_TimerID == id) return t;
  }
  return nullptr;
}

// Inserts at expiry d (>= 1) ticks from now.
void insert_running(t_RtkTimer* t, u32 d) {
  t_RtkTimer* head = p_Rtk_PtrFirstUsedTimer;
  if (head == nullptr) {
    t->v_Counter = d;
    t->v_NextPtrTimer = kEnd;
    p_Rtk_PtrFirstUsedTimer = p_Rtk_PtrLastUsedTimer = t;
    v_Rtk_TailTimerCount = d;
  } else if (d < head->v_Counter) {
    t->v_Counter = d;
    head->v_Counter -= d;
    t->v_NextPtrTimer = offset_of(head);
    p_Rtk_PtrFirstUsedTimer = t;
  } else if (d >= v_Rtk_TailTimerCount) {
    t->v_Counter = d - v_Rtk_TailTimerCount;
    t->v_NextPtrTimer = kEnd;
    p_Rtk_PtrLastUsedTimer->v_NextPtrTimer = offset_of(t);
    p_Rtk_PtrLastUsedTimer = t;
    v_Rtk_TailTimerCount = d;
  } else {
    // Before the first element (after the head) whose expiry is at least d; one exists
    // because d is below the tail's expiry.
    t_RtkTimer* prev = head;
    u32 expiry = head->v_Counter;
    t_RtkTimer* it = next(head);
    while (expiry + it->v_Counter < d) {
      expiry += it->v_Counter;
      prev = it;
      it = next(it);
    }
    t->v_Counter = d - expiry;
    it->v_Counter -= t->v_Counter;
    t->v_NextPtrTimer = offset_of(it);
    prev->v_NextPtrTimer = offset_of(t);
  }
}

void unlink_running(t_RtkTimer* t) {
  t_RtkTimer* prev = nullptr;
  for (t_RtkTimer* it = p_Rtk_PtrFirstUsedTimer; it != t; it = next(it)) prev = it;
  t_RtkTimer* succ = next(t);
  if (prev == nullptr) {
    p_Rtk_PtrFirstUsedTimer = succ;
  } else {
    prev->v_NextPtrTimer = t->v_NextPtrTimer;
  }
  if (succ != nullptr) {
    succ->v_Counter += t->v_Counter;
  } else {
    p_Rtk_PtrLastUsedTimer = prev;
    v_Rtk_TailTimerCount -= t->v_Counter;
  }
  if (p_Rtk_PtrFirstUsedTimer == nullptr) v_Rtk_TailTimerCount = 0;
}

void expired_append(t_RtkTimer* t) {
  t->v_NextPtrTimer = kEnd;
  if (p_Rtk_PtrLastExpiredTimer == nullptr) {
    p_Rtk_PtrFirstExpiredTimer = t;
  } else {
    p_Rtk_PtrLastExpiredTimer->v_NextPtrTimer = offset_of(t);
  }
  p_Rtk_PtrLastExpiredTimer = t;
}

// Unlinks the first expired element that is `element` (when given) or carries `id`.
t_RtkTimer* expired_unlink(const t_RtkTimer* element, t_TimerID id) {
  t_RtkTimer* prev = nullptr;
  t_RtkTimer* it = p_Rtk_PtrFirstExpiredTimer;
  while (it != nullptr && (element != nullptr ? it != element : it->v_TimerID != id)) {
    prev = it;
    it = next(it);
  }
  if (it == nullptr) return nullptr;
  if (prev == nullptr) {
    p_Rtk_PtrFirstExpiredTimer = next(it);
  } else {
    prev->v_NextPtrTimer = it->v_NextPtrTimer;
  }
  if (p_Rtk_PtrLastExpiredTimer == it) p_Rtk_PtrLastExpiredTimer = prev;
  return it;
}

// Removes an expired element from its mailbox, normal queue first.
bool extract_element(t_RtkTimer* t) {
  t_RtkTaskDesc* task = &a_Rtk_TaskDesc[t->v_TaskId];
  u8* e = reinterpret_cast<u8*>(t);
  return Rtk70_RemoveElement(task, &task->s_MbxQueue.s_MsgQueue.s_NormalQueue, e) ||
         Rtk70_RemoveElement(task, &task->s_MbxQueue.s_MsgQueue.s_MemorisedQueue, e);
}

}  // namespace

void Rtk80_InitTimers(t_RtkTimer* timers, u8 count) {
  v_RtkNbTimer = count;
  p_Rtk_PtrFirstTimer = timers;
  p_Rtk_PtrFirstFreeTimer = count > 0 ? timers : nullptr;
  for (u8 i = 0; i < count; ++i) {
    timers[i] = t_RtkTimer{};
    timers[i].p_PtrNext = RTK_LINK_NOT_QUEUED;
    timers[i].v_NextPtrTimer = i + 1 < count ? offset_of(&timers[i + 1]) : kEnd;
  }
  p_Rtk_PtrFirstUsedTimer = p_Rtk_PtrLastUsedTimer = nullptr;
  p_Rtk_PtrFirstExpiredTimer = p_Rtk_PtrLastExpiredTimer = nullptr;
  v_Rtk_TailTimerCount = 0;
  v_Rtk_TickCounter = 0;
  v_Rtk_EnableTimer = 0;
}

u32 RtkStartTimer(t_TimerID id, t_Mailbox_id mailbox, u32 duration, u8 periodic, u32 precision) {
  trace_RtkStartTimer(id, mailbox, duration, periodic, precision);
  if (v_Rtk_EnableTimer != 0) return 0;
  if (mailbox >= v_RtkNbTask) {
    Rtk91_Report(RTK_FILE_TIMERS, RTK_FN_START_TIMER, RTK_ERR_MAILBOX_NUMBER);
    return 0;
  }
  if (precision > duration) {
    Rtk91_Report(RTK_FILE_TIMERS, RTK_FN_START_TIMER, RTK_ERR_PRECISION);
    precision = duration;
  }
  // A one-shot timer gets one more tick: the current tick is already partly gone. A
  // periodic timer of 0 ticks would expire for ever within one tick: it runs every tick.
  u32 d = duration;
  if (periodic == 0 && d != 0xFFFFFFFF) ++d;
  if (d == 0) d = 1;
  const u32 s = mc_rtk_save_disable_int();
  t_RtkTimer* t = find_running(id);
  if (t != nullptr) {
    if (t->v_TaskId != mailbox) {
      mc_rtk_restore_int(s);
      Rtk91_Report(RTK_FILE_TIMERS, RTK_FN_START_TIMER, RTK_ERR_TIMER_MAILBOX);
      return 0;
    }
    unlink_running(t);
  } else {
    t = free_pop();
    if (t == nullptr) {
      mc_rtk_restore_int(s);
      Rtk91_Report(RTK_FILE_TIMERS, RTK_FN_START_TIMER, RTK_ERR_NO_TIMER);
      return 0;
    }
  }
  t->v_TimerID = id;
  t->p_PtrNext = RTK_LINK_NOT_QUEUED;
  t->v_TaskId = mailbox;
  t->v_CounterInitial = d;
  t->v_Precision = precision;
  t->v_TypeOfTimer = periodic;
  insert_running(t, d);
  mc_rtk_restore_int(s);
  return RTK_OK;
}

u32 RtkStopTimer(t_TimerID id) {
  trace_RtkStopTimer(id);
  const u32 s = mc_rtk_save_disable_int();
  u32 result = RTK_OK;
  if (t_RtkTimer* t = find_running(id); t != nullptr) {
    unlink_running(t);
    free_push(t);
  } else if (t_RtkTimer* e = expired_unlink(nullptr, id); e != nullptr) {
    // Withdraw the very element that waits in the mailbox, so that its handler never runs.
    if (!extract_element(e)) Rtk91_Report(RTK_FILE_TIMERS, RTK_FN_TIMER_EXTRACT, RTK_ERR_EXPIRED_NOT_QUEUED);
    free_push(e);
  } else {
    result = RTK_TIMER_NOT_FOUND;
  }
  mc_rtk_restore_int(s);
  return result;
}

void Rtk8_TimerHandler() {
  const u32 s = mc_rtk_save_disable_int();
  ++v_Rtk_TickCounter;
  t_RtkTimer* head = p_Rtk_PtrFirstUsedTimer;
  if (head != nullptr) {
    --head->v_Counter;
    --v_Rtk_TailTimerCount;
    while (head != nullptr && head->v_Counter == 0) {
      p_Rtk_PtrFirstUsedTimer = next(head);
      if (p_Rtk_PtrFirstUsedTimer == nullptr) {
        p_Rtk_PtrLastUsedTimer = nullptr;
        v_Rtk_TailTimerCount = 0;
      }
      expired_append(head);
      // The periodic successor is in the running list before the expiry is queued, so the
      // lists are whole should the send switch tasks.
      if (head->v_TypeOfTimer != 0) {
        RtkStartTimer(head->v_TimerID, head->v_TaskId, head->v_CounterInitial, head->v_TypeOfTimer,
                      head->v_Precision);
      }
      RtkTimerSend(head->v_TaskId, head);
      head = p_Rtk_PtrFirstUsedTimer;
    }
  }
  mc_rtk_restore_int(s);
}

namespace {

// Frees an expired timer waiting in a mailbox: the given element, or else the first of the
// identifier.
u32 clear_expired(t_RtkTimer* timer, t_TimerID id) {
  const u32 s = mc_rtk_save_disable_int();
  t_RtkTimer* t = expired_unlink(timer, id);
  if (t != nullptr) free_push(t);
  mc_rtk_restore_int(s);
  if (t == nullptr) {
    Rtk91_Report(RTK_FILE_TIMERS, RTK_FN_CLEAR_TIMER, RTK_ERR_EXPIRED_NOT_FOUND);
    return 0;
  }
  return RTK_OK;
}

}  // namespace

u32 Rtk80_ClearElement(t_RtkTimer* timer) { return clear_expired(timer, 0); }

u32 Rtk8_ClearTimer(t_TimerID id) { return clear_expired(nullptr, id); }

u32 Rtk8_ExtractTimerOfQueue(u8 task, t_TimerID id, u8 queue) {
  t_RtkTaskDesc* desc = &a_Rtk_TaskDesc[task];
  t_rtk_CounterQueue* q = queue == RTK_COUNT_MEMORISED ? &desc->s_MbxQueue.s_MsgQueue.s_MemorisedQueue
                                                       : &desc->s_MbxQueue.s_MsgQueue.s_NormalQueue;
  const u32 s = mc_rtk_save_disable_int();
  u8* e = q->p_First;
  while (e != nullptr &&
         !((Rtk70_LinkWord(e) & RTK_LINK_KIND_TIMER) != 0 && reinterpret_cast<t_RtkTimer*>(e)->v_TimerID == id)) {
    e = Rtk70_Next(e);
  }
  const bool found = e != nullptr && Rtk70_RemoveElement(desc, q, e);
  mc_rtk_restore_int(s);
  return found ? RTK_OK : RTK_TIMER_NOT_FOUND;
}

u32 Rtk8_TimerExtract(t_Mailbox_id mailbox, t_TimerID id) {
  if (mailbox >= v_RtkNbTask) {
    Rtk91_Report(RTK_FILE_TIMERS, RTK_FN_TIMER_EXTRACT, RTK_ERR_MAILBOX_NUMBER);
    return 0;
  }
  if (Rtk8_ExtractTimerOfQueue(mailbox, id, RTK_COUNT_NORMAL) == RTK_OK ||
      Rtk8_ExtractTimerOfQueue(mailbox, id, RTK_COUNT_MEMORISED) == RTK_OK) {
    return RTK_OK;
  }
  Rtk91_Report(RTK_FILE_TIMERS, RTK_FN_TIMER_EXTRACT, RTK_ERR_EXPIRED_NOT_QUEUED);
  return 0;
}

u32 RtkTimerExtractValue(t_TimerID id) {
  trace_RtkTimerExtractValue(id);
  const u32 s = mc_rtk_save_disable_int();
  u32 expiry = 0;
  u32 result = 0;
  for (t_RtkTimer* t = p_Rtk_PtrFirstUsedTimer; t != nullptr; t = next(t)) {
    expiry += t->v_Counter;
    if (t->v_TimerID == id) {
      result = expiry;
      break;
    }
  }
  mc_rtk_restore_int(s);
  return result;
}

u32 RtkGetHeadTimer() {
  trace_RtkGetHeadTimer();
  const u32 s = mc_rtk_save_disable_int();
  const u32 result = p_Rtk_PtrFirstUsedTimer != nullptr ? p_Rtk_PtrFirstUsedTimer->v_Counter : 0;
  mc_rtk_restore_int(s);
  return result;
}

u32 RtkDetermineSleep() {
  trace_RtkDetermineSleep();
  const u32 s = mc_rtk_save_disable_int();
  u64 answer = 0xFFFFFFFF;
  if (const t_RtkTimer* t = p_Rtk_PtrFirstUsedTimer; t != nullptr) {
    u64 expiry = t->v_Counter;
    answer = expiry + t->v_Precision;
    for (t = next(t); t != nullptr; t = next(t)) {
      expiry += t->v_Counter;
      if (static_cast<s64>(expiry) - static_cast<s64>(t->v_Precision) > static_cast<s64>(answer)) break;
      if (expiry + t->v_Precision < answer) answer = expiry + t->v_Precision;
    }
    if (answer > 0xFFFFFFFF) answer = 0xFFFFFFFF;
  }
  mc_rtk_restore_int(s);
  return static_cast<u32>(answer);
}

u32 RtkUpdateTimerAfterSleep(u32 ticks) {
  trace_RtkUpdateTimerAfterSleep(ticks);
  const u32 s = mc_rtk_save_disable_int();
  bool any_due = false;
  if (p_Rtk_PtrFirstUsedTimer != nullptr) {
    v_Rtk_TailTimerCount = v_Rtk_TailTimerCount > ticks ? v_Rtk_TailTimerCount - ticks : 0;
    u64 expiry = 0;
    for (t_RtkTimer* t = p_Rtk_PtrFirstUsedTimer; t != nullptr; t = next(t)) {
      expiry += t->v_Counter;
      if (static_cast<s64>(expiry) - static_cast<s64>(t->v_Precision) <= static_cast<s64>(ticks)) {
        t->v_Counter = any_due ? 0 : 1;  // all due ones expire at the handler's tick below
        any_due = true;
      } else {
        t->v_Counter = static_cast<u32>(expiry - ticks);
        break;
      }
    }
  }
  if (any_due) {
    ++v_Rtk_TailTimerCount;
    v_Rtk_TickCounter += ticks - 1;  // the handler adds the last one
    RtkEnterRegion();
    Rtk8_TimerHandler();
    mc_rtk_restore_int(s);
    RtkLeaveRegion();
  } else {
    v_Rtk_TickCounter += ticks;
    mc_rtk_restore_int(s);
  }
  return RTK_OK;
}

void Rtk80_13SetTickCounterValue(u32 value) { v_Rtk_TickCounter = value; }
u32 Rtk80_14GetTickCounterValue() { return v_Rtk_TickCounter; }
