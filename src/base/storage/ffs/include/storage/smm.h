// Small memory managers of the file systems: the compacting name heap (SMM) and the
// object queue (QMM).
//
// SMM keeps the names of a mounted volume's entries: many short strings packed into
// equal-sized blocks, so the general allocator sees few, equal requests. Because it
// moves strings to close gaps, every allocation remembers its owner, the address of the
// one pointer that refers to it, and the heap rewrites that pointer when it moves the
// string. An owner is therefore a pointer-sized slot (typically a `char*` field); the
// heap writes the data address into it.
//
// QMM is a first-in first-out list of fixed-size records (directory walks of FAT).
#pragma once

#include "base/types.h"

namespace tffs {

struct SMMBlock {
  SMMBlock* next;
  SMMBlock* prev;
  u32 avail;  // free bytes at the end of the block
};

// Header before each allocation. Its bytes are kept packed (the owner address, then
// the two 16-bit fields) and read and written through memcpy, so allocations stay on
// 4-byte boundaries while the owner address has the host's pointer width.
struct SMMUsed {
  void* back_ptr;  // the owner: address of the pointer to this allocation
  u16 size;        // allocation size, header included, in 4-byte words; 0xFFFF outside
  u16 offset;      // header position from the block start, in 4-byte words; 0xFFFF outside
};

constexpr u32 SMM_USED_HDR = sizeof(void*) + 4;                       // packed SMMUsed
constexpr u32 SMM_BLOCK_HDR = (sizeof(SMMBlock) + 3) & ~u32(3);
constexpr u32 SMM_OUTSIDE = 0xFFFF;                                    // separate allocation
constexpr u32 SMM_MIN_BLOCK = 64;
constexpr u32 SMM_MAX_BLOCK = 262144;

struct SMM {
  SMMBlock* head;
  SMMBlock* tail;
  u32 num_blocks;
  u32 block_size;
  u32 total_avail;  // free bytes in all blocks
  u32 total_used;   // bytes handed out, headers not counted
  u32 max_size;     // largest request served inside a block: block_size - both headers
  u32 block_avail;  // free bytes of an empty block: block_size - block header
};

// Null with errno FS_EINVAL (block size outside 64..262144) or FS_ENOMEM.
SMM* smmCreate(u32 block_size);
// Stores the data address in *owner and returns it; null with FS_EINVAL for a null heap
// or owner. `owner` is the address of a pointer-sized slot.
void* smmAlloc(SMM* heap, void* owner, u32 size);
// Frees the allocation *owner points to and clears *owner.
void smmDealloc(SMM* heap, void* owner);
// The allocation of *old_owner now belongs to new_owner (which receives the address);
// *old_owner is cleared.
void smmUpdateBackPtr(SMM* heap, void* old_owner, void* new_owner);
// Moves allocations of later blocks into the free tails of earlier ones and releases the
// blocks that become empty. Returns total_avail.
u32 smmCompress(SMM* heap);
// Clears every owner of an allocation inside the blocks, releases the blocks and the heap,
// clears *heap. Separate allocations are not touched.
void smmDelete(SMM** heap);

struct QUEObj {
  QUEObj* next;
  QUEObj* prev;
  // the record follows
};

struct QMM {
  QUEObj* head;
  QUEObj* tail;
  u32 obj_sz;     // record size
  u32 obj_sz_4B;  // record size rounded up to 4
  u32 num_objs;
};

QMM* qmmCreate(u32 record_size);
int qmmPush(QMM* queue, const void* record);  // copies to the tail; 0, or -1 when memory is short
int qmmPop(QMM* queue, void* destination);    // copies and removes the head; 0, or -1 when empty
int qmmIsEmpty(const QMM* queue);
void qmmDelete(QMM** queue);

}  // namespace tffs
