// Envelopes and envelope queues: queues of arbitrary pointers for other subsystems.
//
// The 862 envelopes form one free list shared with the waiting lists of the semaphores, so
// a subsystem that hoards envelopes can starve semaphore waits (report 71) and the other
// way round. Every operation runs with interrupt requests masked.
#include "rtk_internal.h"

u16 v_RtkNbEnv = 0;
t_RtkEnvelop* p_Rtk_PtrFirstFreeEnv = nullptr;

t_RtkEnvelop* Rtk61_TakeEnvelope() {
  t_RtkEnvelop* env = p_Rtk_PtrFirstFreeEnv;
  if (env != nullptr) {
    p_Rtk_PtrFirstFreeEnv = env->p_PtrNext;
    env->p_PtrNext = nullptr;
  }
  return env;
}

void Rtk61_GiveEnvelope(t_RtkEnvelop* env) {
  env->u_obj.p_Obj = nullptr;
  env->p_PtrNext = p_Rtk_PtrFirstFreeEnv;
  p_Rtk_PtrFirstFreeEnv = env;
}

u32 RtkInitQueueEnv(t_RtkQueueEnv* queue) {
  trace_RtkInitQueueEnv(queue);
  if (queue == nullptr) return 0;
  const u32 s = mc_rtk_save_disable_int();
  queue->p_First = queue->p_Last = nullptr;
  mc_rtk_restore_int(s);
  return RTK_OK;
}

namespace {

t_RtkEnvelop* new_envelope(void* object, u8 fn) {
  t_RtkEnvelop* env = Rtk61_TakeEnvelope();
  if (env == nullptr) {
    Rtk91_Report(RTK_FILE_ENV_QUEUES, fn, RTK_ERR_NO_ENVELOPE);
    return nullptr;
  }
  env->u_obj.p_Obj = object;
  return env;
}

}  // namespace

u32 RtkQueueEnv(t_RtkQueueEnv* queue, void* object) {
  trace_RtkQueueEnv(queue, object);
  if (queue == nullptr) return 0;
  const u32 s = mc_rtk_save_disable_int();
  t_RtkEnvelop* env = new_envelope(object, RTK_FN_QUEUE);
  if (env != nullptr) {
    if (queue->p_Last == nullptr) {
      queue->p_First = env;
    } else {
      queue->p_Last->p_PtrNext = env;
    }
    queue->p_Last = env;
  }
  mc_rtk_restore_int(s);
  return env != nullptr ? u32{RTK_OK} : 0u;
}

u32 RtkQueueEnvFirst(t_RtkQueueEnv* queue, void* object) {
  trace_RtkQueueEnvFirst(queue, object);
  if (queue == nullptr) return 0;
  const u32 s = mc_rtk_save_disable_int();
  t_RtkEnvelop* env = new_envelope(object, RTK_FN_QUEUE_FIRST);
  if (env != nullptr) {
    env->p_PtrNext = queue->p_First;
    queue->p_First = env;
    if (queue->p_Last == nullptr) queue->p_Last = env;
  }
  mc_rtk_restore_int(s);
  return env != nullptr ? u32{RTK_OK} : 0u;
}

u32 RtkInsertQueueEnv(t_RtkQueueEnv* queue, void* existing, void* object) {
  trace_RtkInsertQueueEnv(queue, existing, object);
  if (queue == nullptr) return 0;
  const u32 s = mc_rtk_save_disable_int();
  t_RtkEnvelop* at = queue->p_First;
  while (at != nullptr && at->u_obj.p_Obj != existing) at = at->p_PtrNext;
  t_RtkEnvelop* env = at != nullptr ? new_envelope(object, RTK_FN_INSERT_QUEUE) : nullptr;
  if (env != nullptr) {
    env->p_PtrNext = at->p_PtrNext;
    at->p_PtrNext = env;
    if (queue->p_Last == at) queue->p_Last = env;
  }
  mc_rtk_restore_int(s);
  return env != nullptr ? u32{RTK_OK} : 0u;
}

u32 RtkDeleteQueueEnv(t_RtkQueueEnv* queue, void* object) {
  trace_RtkDeleteQueueEnv(queue, object);
  if (queue == nullptr) return 0;
  const u32 s = mc_rtk_save_disable_int();
  t_RtkEnvelop* prev = nullptr;
  t_RtkEnvelop* at = queue->p_First;
  while (at != nullptr && at->u_obj.p_Obj != object) {
    prev = at;
    at = at->p_PtrNext;
  }
  if (at != nullptr) {
    if (prev == nullptr) {
      queue->p_First = at->p_PtrNext;
    } else {
      prev->p_PtrNext = at->p_PtrNext;
    }
    if (queue->p_Last == at) queue->p_Last = prev;
    Rtk61_GiveEnvelope(at);
  }
  mc_rtk_restore_int(s);
  return at != nullptr ? u32{RTK_OK} : 0u;
}

void* RtkDeQueueEnv(t_RtkQueueEnv* queue, u32 ignored) {
  trace_RtkDeQueueEnv(queue, ignored);
  if (queue == nullptr) return nullptr;
  const u32 s = mc_rtk_save_disable_int();
  t_RtkEnvelop* env = queue->p_First;
  void* object = nullptr;
  if (env != nullptr) {
    queue->p_First = env->p_PtrNext;
    if (queue->p_First == nullptr) queue->p_Last = nullptr;
    object = env->u_obj.p_Obj;
    Rtk61_GiveEnvelope(env);
  }
  mc_rtk_restore_int(s);
  return object;
}

void* RtkTopQueueEnv(t_RtkQueueEnv* queue, t_RtkEnvelop** cursor) {
  trace_RtkTopQueueEnv(queue, cursor);
  if (queue == nullptr || cursor == nullptr) return nullptr;
  const u32 s = mc_rtk_save_disable_int();
  *cursor = queue->p_First;
  void* object = *cursor != nullptr ? (*cursor)->u_obj.p_Obj : nullptr;
  mc_rtk_restore_int(s);
  return object;
}

void* RtkNextQueueEnv(t_RtkEnvelop** cursor) {
  trace_RtkNextQueueEnv(cursor);
  if (cursor == nullptr || *cursor == nullptr) return nullptr;
  const u32 s = mc_rtk_save_disable_int();
  *cursor = (*cursor)->p_PtrNext;
  void* object = *cursor != nullptr ? (*cursor)->u_obj.p_Obj : nullptr;
  mc_rtk_restore_int(s);
  return object;
}

void* RtkObjQueueEnv(t_RtkEnvelop** cursor) {
  trace_RtkObjQueueEnv(cursor);
  if (cursor == nullptr || *cursor == nullptr) return nullptr;
  return (*cursor)->u_obj.p_Obj;
}
