// Block queues: queues of pool blocks linked through the link word of their cluster
// headers, for subsystems that keep lists of messages or buffers without extra memory.
//
// A block's link word is all-ones while it is in no queue; that is how a block is refused
// when it is already in a queue or a mailbox (report 115). Inside a queue the link word holds
// the bus address of the next header, 0 at the tail. The calls take and return block
// addresses (the byte after the header). Every operation masks interrupt requests.
#include "platform/bus.h"
#include "rtk_internal.h"

namespace {

t_RtkCluster* header_of(void* block) {
  return reinterpret_cast<t_RtkCluster*>(static_cast<u8*>(block) - sizeof(t_RtkCluster));
}

void* block_of(t_RtkCluster* header) {
  return header != nullptr ? reinterpret_cast<u8*>(header) + sizeof(t_RtkCluster) : nullptr;
}

t_RtkCluster* next_of(const t_RtkCluster* header) {
  return header->p_PtrNext != 0 ? static_cast<t_RtkCluster*>(bus_ptr(header->p_PtrNext)) : nullptr;
}

u32 link_to(t_RtkCluster* header) { return header != nullptr ? bus_addr(header) : 0; }

bool refuse_queued(t_RtkCluster* header, u8 fn) {
  if (header->p_PtrNext == RTK_LINK_NOT_QUEUED) return false;
  Rtk91_Report(RTK_FILE_QUEUES, fn, RTK_ERR_ALREADY_QUEUED);
  return true;
}

void insert_after(t_RtkQueue* queue, t_RtkCluster* at, t_RtkCluster* h) {
  h->p_PtrNext = at->p_PtrNext;
  at->p_PtrNext = link_to(h);
  if (queue->p_Last == at) queue->p_Last = h;
}

}  // namespace

u32 RtkInitQueue(t_RtkQueue* queue) {
  trace_RtkInitQueue(queue);
  if (queue == nullptr) return 0;
  const u32 s = mc_rtk_save_disable_int();
  queue->p_First = queue->p_Last = nullptr;
  mc_rtk_restore_int(s);
  return RTK_OK;
}

u32 RtkQueue(t_RtkQueue* queue, void* block) {
  trace_RtkQueue(queue, block);
  if (queue == nullptr || block == nullptr) return 0;
  t_RtkCluster* h = header_of(block);
  const u32 s = mc_rtk_save_disable_int();
  u32 result = 0;
  if (!refuse_queued(h, RTK_FN_QUEUE)) {
    h->p_PtrNext = 0;
    if (queue->p_Last == nullptr) {
      queue->p_First = h;
    } else {
      queue->p_Last->p_PtrNext = link_to(h);
    }
    queue->p_Last = h;
    result = RTK_OK;
  }
  mc_rtk_restore_int(s);
  return result;
}

u32 RtkQueueFirst(t_RtkQueue* queue, void* block) {
  trace_RtkQueueFirst(queue, block);
  if (queue == nullptr || block == nullptr) return 0;
  t_RtkCluster* h = header_of(block);
  const u32 s = mc_rtk_save_disable_int();
  u32 result = 0;
  if (!refuse_queued(h, RTK_FN_QUEUE_FIRST)) {
    h->p_PtrNext = link_to(queue->p_First);
    queue->p_First = h;
    if (queue->p_Last == nullptr) queue->p_Last = h;
    result = RTK_OK;
  }
  mc_rtk_restore_int(s);
  return result;
}

u32 RtkInsertQueue(t_RtkQueue* queue, void* queued_block, void* new_block) {
  trace_RtkInsertQueue(queue, queued_block, new_block);
  if (queue == nullptr || queued_block == nullptr || new_block == nullptr) return 0;
  t_RtkCluster* at = header_of(queued_block);
  t_RtkCluster* h = header_of(new_block);
  const u32 s = mc_rtk_save_disable_int();
  u32 result = 0;
  if (!refuse_queued(h, RTK_FN_INSERT_QUEUE)) {
    t_RtkCluster* it = queue->p_First;
    while (it != nullptr && it != at) it = next_of(it);
    if (it != nullptr) {
      insert_after(queue, at, h);
      result = RTK_OK;
    }
  }
  mc_rtk_restore_int(s);
  return result;
}

u32 RtkQuickInsertQueue(t_RtkQueue* queue, void* queued_block, void* new_block) {
  if (queue == nullptr || queued_block == nullptr || new_block == nullptr) return 0;
  t_RtkCluster* h = header_of(new_block);
  const u32 s = mc_rtk_save_disable_int();
  u32 result = 0;
  if (!refuse_queued(h, RTK_FN_QUICK_INSERT_QUEUE)) {
    insert_after(queue, header_of(queued_block), h);
    result = RTK_OK;
  }
  mc_rtk_restore_int(s);
  return result;
}

void* RtkDeQueue(t_RtkQueue* queue, u32 ignored) {
  trace_RtkDeQueue(queue, ignored);
  if (queue == nullptr) return nullptr;
  const u32 s = mc_rtk_save_disable_int();
  t_RtkCluster* h = queue->p_First;
  if (h != nullptr) {
    queue->p_First = next_of(h);
    if (queue->p_First == nullptr) queue->p_Last = nullptr;
    h->p_PtrNext = RTK_LINK_NOT_QUEUED;
  }
  mc_rtk_restore_int(s);
  return block_of(h);
}

u32 RtkDeleteQueue(t_RtkQueue* queue, void* block) {
  trace_RtkDeleteQueue(queue, block);
  if (queue == nullptr || block == nullptr) return 0;
  t_RtkCluster* h = header_of(block);
  const u32 s = mc_rtk_save_disable_int();
  t_RtkCluster* prev = nullptr;
  t_RtkCluster* it = queue->p_First;
  while (it != nullptr && it != h) {
    prev = it;
    it = next_of(it);
  }
  if (it != nullptr) {
    if (prev == nullptr) {
      queue->p_First = next_of(h);
    } else {
      prev->p_PtrNext = h->p_PtrNext;
    }
    if (queue->p_Last == h) queue->p_Last = prev;
    h->p_PtrNext = RTK_LINK_NOT_QUEUED;
  }
  mc_rtk_restore_int(s);
  return it != nullptr ? u32{RTK_OK} : 0u;
}

u32 RtkQuickDeleteQueue(t_RtkQueue* queue, void* predecessor, void* block) {
  if (queue == nullptr || block == nullptr) return 0;
  t_RtkCluster* h = header_of(block);
  t_RtkCluster* prev = predecessor != nullptr ? header_of(predecessor) : nullptr;
  const u32 s = mc_rtk_save_disable_int();
  u32 result = 0;
  if (queue->p_First != nullptr) {
    if (prev == nullptr) {
      queue->p_First = next_of(h);
    } else {
      prev->p_PtrNext = h->p_PtrNext;
    }
    if (queue->p_Last == h) queue->p_Last = prev;
    h->p_PtrNext = RTK_LINK_NOT_QUEUED;
    result = RTK_OK;
  }
  mc_rtk_restore_int(s);
  return result;
}

void* RtkTopQueue(t_RtkQueue* queue, t_RtkCluster** cursor) {
  trace_RtkTopQueue(queue, cursor);
  if (queue == nullptr || cursor == nullptr) return nullptr;
  *cursor = queue->p_First;
  return block_of(*cursor);
}

void* RtkEndQueue(t_RtkQueue* queue, t_RtkCluster** cursor) {
  if (queue == nullptr || cursor == nullptr) return nullptr;
  *cursor = queue->p_Last;
  return block_of(*cursor);
}

void* RtkNextQueue(t_RtkCluster** cursor) {
  trace_RtkNextQueue(cursor);
  if (cursor == nullptr || *cursor == nullptr) return nullptr;
  const u32 s = mc_rtk_save_disable_int();
  *cursor = next_of(*cursor);
  mc_rtk_restore_int(s);
  return block_of(*cursor);
}

void* RtkObjQueue(t_RtkCluster** cursor) {
  trace_RtkObjQueue(cursor);
  if (cursor == nullptr) return nullptr;
  return block_of(*cursor);
}
