// Private to the queued writer (and its tests): the queue in its ring area.
//
// The area is a ring of variable-size elements. Occupied bytes form the right region
// (from v_startIdxOnRight, v_bufLenUsedOnRight bytes) and, after a wrap, the left region at
// the start of the area (from v_startIdxOnLeft, v_bufLenUsedOnLeft bytes), which then ends
// before the right region starts. Elements are linked oldest (p_head) to newest (p_tail).
// Invariants: the queue is empty exactly when p_head is null, and then every index and
// length is 0; p_head lies at v_startIdxOnRight; an element never straddles the end.
#pragma once

#include "storage/qwrite.h"

struct t_qwrite_event;
typedef void (*t_qwrite_dispatch)(const t_qwrite_event* event);

struct t_qwrite_event {
  t_qwrite_dispatch dispatchEvent;          // write, erase or sync
  u32 addr;                                 // flash address
  u32 length;                               // bytes
  const tffs::t_VolumeDefinition* vol;      // the named volume record
  // a write's data follows
  u8* data() { return reinterpret_cast<u8*>(this + 1); }
  const u8* data() const { return reinterpret_cast<const u8*>(this + 1); }
};

struct t_qwrite_qElem {
  t_qwrite_qElem* p_next;
  t_qwrite_qElem* p_prev;
  t_qwrite_event event;
};

struct t_qwrite_Queue {
  t_qwrite_qElem* p_head;
  t_qwrite_qElem* p_tail;
  u32 v_numOfQElems;
  u32 v_startIdxOnRight;
  u32 v_bufLenUsedOnRight;
  u32 v_startIdxOnLeft;
  u32 v_bufLenUsedOnLeft;
};

extern t_qwrite_Queue s_qwrite_Queue;
extern u8 qwrite_needs_memory;
extern u64 a_qwrite_Area[QWRITE_AREA_BYTES / 8];

// Counters for tests and benchmarks, since the module's start.
struct t_qwrite_Stats {
  u32 v_Queued;
  u32 v_Executed;
  u32 v_ProducerWaits;  // times a producer found the area full
  u32 v_MaxUsedBytes;
};
extern t_qwrite_Stats s_qwrite_Stats;

// The consumer's work on MOBI_QWRITE_START_IND: executes the queue until it is empty.
void qwrite00_02RunQueue();
