// The queued writer's queue: producers put write, erase and sync events into the ring
// area, readers see the flash as it will be, and QWRT executes the events in order (see
// storage/qwrite.h and qwrite_internal.h).
//
// Load: one event per page or byte write and per block erase of every queued volume, the
// data copied once into the area; a read searches the queue from its newest event.
#include <cstring>

#include "init/defense.h"
#include "qwrite_internal.h"
#include "flash_request.h"
#include "trace/trace.h"

namespace {

void fatal(u32 code) { din3_0GeneralDefense(DIN_FATAL, code, 0, 0); }

u32 round4(u32 n) { return (n + 3u) & ~3u; }
u32 round8(u32 n) { return (n + 7u) & ~7u; }
u8* area() { return reinterpret_cast<u8*>(a_qwrite_Area); }

// An access outside the volume: below its base, wrapping, or past its end.
bool outside(const tffs::t_VolumeDefinition* v, u32 address, u32 length) {
  const u32 end = address + length;
  return address < v->mem_base || end < address || end > v->mem_limit;
}

// ---- allocation and removal (under 448) ------------------------------------------------------------------
// The place of a new element of `size` bytes, or null when the area has no room for it.
t_qwrite_qElem* allocate(u32 size) {
  t_qwrite_Queue& q = s_qwrite_Queue;
  u32 at;
  if (q.v_bufLenUsedOnLeft != 0) {
    at = q.v_startIdxOnLeft + q.v_bufLenUsedOnLeft;
    if (at + size > q.v_startIdxOnRight) return nullptr;
    q.v_bufLenUsedOnLeft += size;
  } else if (q.v_startIdxOnRight + q.v_bufLenUsedOnRight + size <= QWRITE_AREA_BYTES) {
    at = q.v_startIdxOnRight + q.v_bufLenUsedOnRight;
    q.v_bufLenUsedOnRight += size;
  } else if (q.p_head != nullptr && size <= q.v_startIdxOnRight) {
    at = 0;
    q.v_startIdxOnLeft = 0;
    q.v_bufLenUsedOnLeft = size;
  } else {
    return nullptr;
  }
  const u32 used = q.v_bufLenUsedOnRight + q.v_bufLenUsedOnLeft;
  if (used > s_qwrite_Stats.v_MaxUsedBytes) s_qwrite_Stats.v_MaxUsedBytes = used;
  return reinterpret_cast<t_qwrite_qElem*>(area() + at);
}

void remove_head() {
  t_qwrite_Queue& q = s_qwrite_Queue;
  t_qwrite_qElem* next = q.p_head->p_next;
  q.v_numOfQElems--;
  if (next == nullptr) {
    q = t_qwrite_Queue{};
    return;
  }
  next->p_prev = nullptr;
  q.p_head = next;
  const u32 at = u32(reinterpret_cast<u8*>(next) - area());
  if (at == 0) {
    // The wrapped elements become the right region.
    q.v_startIdxOnRight = 0;
    q.v_bufLenUsedOnRight = q.v_bufLenUsedOnLeft;
    q.v_startIdxOnLeft = 0;
    q.v_bufLenUsedOnLeft = 0;
  } else {
    q.v_bufLenUsedOnRight -= at - q.v_startIdxOnRight;
    q.v_startIdxOnRight = at;
  }
}

// ---- executing an event (in QWRT) ------------------------------------------------------------------------
void execute_write(const t_qwrite_event* e) {
  if (outside(e->vol, e->addr, e->length)) {
    fatal(QWRITE_ERR_WRITE_RANGE);
    return;
  }
  int r;
  if (e->length == 1) {
    r = flash_request(QWRT_PROCESS, MOBI_FMM_WRITE_BYTE_REQ, nullptr, e->vol, e->addr, e->data()[0]);
  } else if (e->length == e->vol->page_size_wr) {
    r = flash_request(QWRT_PROCESS, MOBI_FMM_WRITE_PAGE_REQ, const_cast<u8*>(e->data()), e->vol, e->addr, 0);
  } else {
    fatal(QWRITE_ERR_WRITE_LENGTH);
    return;
  }
  if (r != 0) fatal(QWRITE_ERR_WRITE_FAILED);
}

void execute_erase(const t_qwrite_event* e) {
  if ((e->addr - e->vol->mem_base) % e->vol->block_size != 0) {
    fatal(QWRITE_ERR_ERASE_ALIGN);
    return;
  }
  if (outside(e->vol, e->addr, e->length)) {
    fatal(QWRITE_ERR_ERASE_RANGE);
    return;
  }
  if (flash_request(QWRT_PROCESS, MOBI_FMM_ERASE_BLOCK_REQ, nullptr, e->vol, e->addr, 0) != 0) {
    fatal(QWRITE_ERR_ERASE_FAILED);
  }
}

void execute_sync(const t_qwrite_event*) { RtkSemProduce(QWRITE_SEM_SYNC_DONE); }

bool known(t_qwrite_dispatch d) { return d == execute_write || d == execute_erase || d == execute_sync; }

// ---- producing --------------------------------------------------------------------------------------------
// Puts one event into the queue under 448: false (nothing queued) when the area is full.
bool queue(t_qwrite_dispatch kind, u32 address, const tffs::t_VolumeDefinition* vol, u32 length, const void* data) {
  const u32 data_bytes = kind == execute_write ? round4(length) : 0;
  const u32 size = round8(u32(sizeof(t_qwrite_qElem)) + data_bytes);
  if (size > QWRITE_AREA_BYTES) {
    fatal(QWRITE_ERR_ELEMENT_SIZE);
    return true;
  }
  RtkSemConsume(QWRITE_SEM_QUEUE);
  t_qwrite_Queue& q = s_qwrite_Queue;
  if (q.p_head == nullptr) {
    Rtk05_2SendMsgToProcess(QWRT_PROCESS, QWRT_PROCESS, MOBI_QWRITE_START_IND, RtkGetMemory(sizeof(t_MsgHeader)));
  }
  t_qwrite_qElem* el = allocate(size);
  if (el == nullptr) {
    qwrite_needs_memory = 1;
    s_qwrite_Stats.v_ProducerWaits++;
    RtkSemProduce(QWRITE_SEM_QUEUE);
    return false;
  }
  el->p_next = nullptr;
  el->p_prev = q.p_tail;
  if (q.p_tail != nullptr) {
    q.p_tail->p_next = el;
  } else {
    q.p_head = el;
  }
  q.p_tail = el;
  q.v_numOfQElems++;
  el->event = t_qwrite_event{kind, address, length, vol};
  if (data_bytes != 0) std::memcpy(el->event.data(), data, length);
  s_qwrite_Stats.v_Queued++;
  RtkSemProduce(QWRITE_SEM_QUEUE);
  return true;
}

// A producer: one at a time, waiting for room as long as the area is full.
void produce(t_qwrite_dispatch kind, u32 address, const tffs::t_VolumeDefinition* vol, u32 length, const void* data) {
  RtkSemConsume(QWRITE_SEM_PRODUCERS);
  while (!queue(kind, address, vol, length, data)) RtkSemConsume(QWRITE_SEM_ROOM);
  RtkSemProduce(QWRITE_SEM_PRODUCERS);
}

bool overlaps(const t_qwrite_event& e, u32 address, u32 length) {
  if (e.dispatchEvent == execute_sync) return false;
  return e.addr < address + length && address < e.addr + e.length;
}

// Applies one event to the bytes [address, address + length) of `out`.
void overlay(const t_qwrite_event& e, u8* out, u32 address, u32 length) {
  const u32 lo = e.addr > address ? e.addr : address;
  const u32 hi = e.addr + e.length < address + length ? e.addr + e.length : address + length;
  if (e.dispatchEvent == execute_write) {
    std::memcpy(out + (lo - address), e.data() + (lo - e.addr), hi - lo);
  } else {
    std::memset(out + (lo - address), 0xFF, hi - lo);
  }
}

// Reads the area as the flash will be (under 448): 0, or the flash read's error.
int read_data(u8* out, u32 address, const tffs::t_VolumeDefinition* vol, u32 length) {
  RtkSemConsume(QWRITE_SEM_QUEUE);
  const t_qwrite_qElem* newest = nullptr;
  for (const t_qwrite_qElem* el = s_qwrite_Queue.p_tail; el != nullptr; el = el->p_prev) {
    if (!known(el->event.dispatchEvent)) {
      fatal(QWRITE_ERR_UNKNOWN_EVENT);
      break;
    }
    if (overlaps(el->event, address, length)) {
      newest = el;
      break;
    }
  }
  int r = 0;
  if (newest != nullptr && newest->event.addr <= address && address + length <= newest->event.addr + newest->event.length) {
    overlay(newest->event, out, address, length);
  } else {
    if (outside(vol, address, length)) {
      RtkSemProduce(QWRITE_SEM_QUEUE);
      fatal(QWRITE_ERR_READ_RANGE);
      return -1;
    }
    if (length == 1) {
      RtkSemConsume(FMM_FLASH_SEMAPHORE);
      out[0] = flash_read_byte(address);
      RtkSemProduce(FMM_FLASH_SEMAPHORE);
    } else if (length == vol->page_size_rd) {
      r = flash_request(QWRT_PROCESS, MOBI_FMM_READ_PAGE_REQ, out, vol, address, 0);
    } else {
      RtkSemProduce(QWRITE_SEM_QUEUE);
      fatal(QWRITE_ERR_READ_LENGTH);
      return -1;
    }
    if (r == 0 && newest != nullptr) {
      for (const t_qwrite_qElem* el = s_qwrite_Queue.p_head; el != nullptr; el = el->p_next) {
        if (overlaps(el->event, address, length)) overlay(el->event, out, address, length);
        if (el == newest) break;
      }
    }
  }
  RtkSemProduce(QWRITE_SEM_QUEUE);
  return r;
}

}  // namespace

// ---- producer side ----------------------------------------------------------------------------------------
void qwrite_04write(const void* data, u32 address, const tffs::t_VolumeDefinition* volume, u32 length) {
  produce(execute_write, address, volume, length, data);
}

void qwrite_01erase(u32 address, const tffs::t_VolumeDefinition* volume, u32 length) {
  produce(execute_erase, address, volume, length, nullptr);
}

void qwrite_05sync() {
  RtkSemConsume(QWRITE_SEM_SYNCS);
  produce(execute_sync, 0, nullptr, 0, nullptr);
  RtkSemConsume(QWRITE_SEM_SYNC_DONE);
  RtkSemProduce(QWRITE_SEM_SYNCS);
}

int qwrite_03read(void* destination, u32 address, const tffs::t_VolumeDefinition* volume, u32 length) {
  return read_data(static_cast<u8*>(destination), address, volume, length);
}

int qwrite_02page_erased(u32 address, const tffs::t_VolumeDefinition* volume, u32 length) {
  if (length > QWRITE_MAX_CHECK) {
    fatal(QWRITE_ERR_CHECK_LENGTH);
    return 0;
  }
  u8 bytes[QWRITE_MAX_CHECK];
  if (read_data(bytes, address, volume, length) != 0) {
    fatal(QWRITE_ERR_CHECK_READ);
    return 0;
  }
  for (u32 i = 0; i < length; i++) {
    if (bytes[i] != 0xFF) return 0;
  }
  return 1;
}

// ---- consumer side (QWRT) ---------------------------------------------------------------------------------
void qwrite00_02RunQueue() {
  for (;;) {
    RtkSemConsume(QWRITE_SEM_QUEUE);
    t_qwrite_qElem* head = s_qwrite_Queue.p_head;
    RtkSemProduce(QWRITE_SEM_QUEUE);
    if (head == nullptr) return;
    if (!known(head->event.dispatchEvent)) {
      fatal(QWRITE_ERR_UNKNOWN_EVENT);
      return;
    }
    head->event.dispatchEvent(&head->event);  // outside 448: producers go on queueing
    RtkSemConsume(QWRITE_SEM_QUEUE);
    remove_head();
    s_qwrite_Stats.v_Executed++;
    if (qwrite_needs_memory != 0) {
      qwrite_needs_memory = 0;
      RtkSemProduce(QWRITE_SEM_ROOM);
    }
    RtkSemProduce(QWRITE_SEM_QUEUE);
  }
}
