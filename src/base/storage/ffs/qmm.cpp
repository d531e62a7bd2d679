// The object queue of the file systems: a first-in first-out list of fixed-size records.
//
// Users: the FAT module's directory walks (a queue of directories still to visit).
// Load: a handful of records at a time; each push is one allocation of the record size
// plus the two links.
#include <cstring>

#include "storage/smm.h"
#include "storage/tffsal.h"

namespace tffs {

static u8* record_of(QUEObj* o) { return reinterpret_cast<u8*>(o) + sizeof(QUEObj); }

QMM* qmmCreate(u32 record_size) {
  QMM* q = static_cast<QMM*>(callocAL(1, sizeof(QMM)));
  if (q == nullptr) return nullptr;
  q->obj_sz = record_size;
  q->obj_sz_4B = (record_size + 3) & ~u32(3);
  return q;
}

int qmmPush(QMM* q, const void* record) {
  FFS_ASSERT(q != nullptr && record != nullptr);
  if (q == nullptr || record == nullptr) return -1;
  QUEObj* o = static_cast<QUEObj*>(mallocAL(sizeof(QUEObj) + q->obj_sz_4B));
  if (o == nullptr) return -1;
  std::memcpy(record_of(o), record, q->obj_sz);
  o->next = nullptr;
  o->prev = q->tail;
  if (q->tail != nullptr) {
    q->tail->next = o;
  } else {
    q->head = o;
  }
  q->tail = o;
  q->num_objs++;
  return 0;
}

int qmmPop(QMM* q, void* destination) {
  FFS_ASSERT(q != nullptr && destination != nullptr);
  if (q == nullptr || destination == nullptr || q->head == nullptr) return -1;
  QUEObj* o = q->head;
  std::memcpy(destination, record_of(o), q->obj_sz);
  q->head = o->next;
  if (q->head != nullptr) {
    q->head->prev = nullptr;
  } else {
    q->tail = nullptr;
  }
  q->num_objs--;
  freeAL(o);
  return 0;
}

int qmmIsEmpty(const QMM* q) { return q == nullptr || q->head == nullptr; }

void qmmDelete(QMM** q_ref) {
  if (q_ref == nullptr || *q_ref == nullptr) return;
  QMM* q = *q_ref;
  for (QUEObj* o = q->head; o != nullptr;) {
    QUEObj* next = o->next;
    freeAL(o);
    o = next;
  }
  freeAL(q);
  *q_ref = nullptr;
}

}  // namespace tffs
