// The compacting name heap of the file systems.
//
// Users: the NOR module keeps every entry name of a mounted volume here; the FAT module
// its long names. Load: many short strings (a few to a few dozen bytes) that come and go
// with the entries; a few large ones that are served outside the blocks.
//
// Layout of a block of block_size bytes:
//
//   +-----------+--------+------+--------+------+-----+------------------+
//   | SMMBlock  | SMMUsed| data | SMMUsed| data | ... | free tail (avail)|
//   +-----------+--------+------+--------+------+-----+------------------+
//   0           SMM_BLOCK_HDR                          block_size - avail
//
// Invariants (checked whenever a header is read; a breach is a fatal assertion):
// * allocations lie back to back from SMM_BLOCK_HDR, each a multiple of 4 bytes,
//   header included, and the free space is one piece at the block's end;
// * an allocation's header records its own offset (in words) and its owner, and the
//   owner slot holds the address of the allocation's data;
// * total_avail is the sum of every block's avail; an empty block never stays in the list.
// Headers are read and written with memcpy: a block only guarantees 4-byte alignment.
#include "storage/smm.h"

#include <cstring>

#include "storage/fs_errno.h"
#include "storage/tffsal.h"

namespace tffs {

// ---- header access -------------------------------------------------------------------
static void* owner_get(void* owner) {
  void* value;
  std::memcpy(&value, owner, sizeof value);
  return value;
}

static void owner_set(void* owner, void* value) { std::memcpy(owner, &value, sizeof value); }

static SMMBlock block_get(const u8* b) {
  SMMBlock h;
  std::memcpy(&h, b, sizeof h);
  return h;
}

static void block_put(u8* b, const SMMBlock& h) { std::memcpy(b, &h, sizeof h); }

static SMMUsed used_get(const u8* p) {
  SMMUsed h;
  std::memcpy(&h.back_ptr, p, sizeof(void*));
  std::memcpy(&h.size, p + sizeof(void*), 2);
  std::memcpy(&h.offset, p + sizeof(void*) + 2, 2);
  return h;
}

static void used_put(u8* p, const SMMUsed& h) {
  std::memcpy(p, &h.back_ptr, sizeof(void*));
  std::memcpy(p + sizeof(void*), &h.size, 2);
  std::memcpy(p + sizeof(void*) + 2, &h.offset, 2);
}

static u8* bytes(SMMBlock* b) { return reinterpret_cast<u8*>(b); }

// Reads the header at pos of a block and checks it; false after a fatal assertion.
static bool used_check(const SMM* heap, const u8* block, u32 pos, SMMUsed* h) {
  if (pos % 4 != 0 || pos < SMM_BLOCK_HDR || pos + SMM_USED_HDR > heap->block_size) {
    AssertError(__LINE__, "smm.c");
    return false;
  }
  *h = used_get(block + pos);
  const u32 size = u32(h->size) * 4;
  if (h->offset * 4u != pos || size < SMM_USED_HDR + 8 || pos + size > heap->block_size) {
    AssertError(__LINE__, "smm.c");
    return false;
  }
  return true;
}

static bool block_check(const SMM* heap, const SMMBlock& b) {
  if (b.avail > heap->block_avail || b.avail % 4 != 0) {
    AssertError(__LINE__, "smm.c");
    return false;
  }
  return true;
}

// Re-points an allocation whose header now lies at pos of block.
static void rehome(u8* block, u32 pos) {
  SMMUsed h = used_get(block + pos);
  h.offset = u16(pos / 4);
  used_put(block + pos, h);
  owner_set(h.back_ptr, block + pos + SMM_USED_HDR);
}

static void unlink_block(SMM* heap, SMMBlock* b) {
  const SMMBlock h = block_get(bytes(b));
  if (h.prev != nullptr) {
    SMMBlock p = block_get(bytes(h.prev));
    p.next = h.next;
    block_put(bytes(h.prev), p);
  } else {
    heap->head = h.next;
  }
  if (h.next != nullptr) {
    SMMBlock n = block_get(bytes(h.next));
    n.prev = h.prev;
    block_put(bytes(h.next), n);
  } else {
    heap->tail = h.prev;
  }
  heap->num_blocks--;
  heap->total_avail -= h.avail;
  freeAL(b);
}

static SMMBlock* add_block(SMM* heap) {
  u8* mem = static_cast<u8*>(mallocAL(heap->block_size));
  if (mem == nullptr) return nullptr;
  SMMBlock* b = reinterpret_cast<SMMBlock*>(mem);
  block_put(mem, SMMBlock{nullptr, heap->tail, heap->block_avail});
  if (heap->tail != nullptr) {
    SMMBlock t = block_get(bytes(heap->tail));
    t.next = b;
    block_put(bytes(heap->tail), t);
  } else {
    heap->head = b;
  }
  heap->tail = b;
  heap->num_blocks++;
  heap->total_avail += heap->block_avail;
  return b;
}

// ---- calls -----------------------------------------------------------------------------
SMM* smmCreate(u32 block_size) {
  if (block_size < SMM_MIN_BLOCK || block_size > SMM_MAX_BLOCK) {
    SetErrno(FS_EINVAL);
    return nullptr;
  }
  SMM* heap = static_cast<SMM*>(callocAL(1, sizeof(SMM)));
  if (heap == nullptr) {
    SetErrno(FS_ENOMEM);
    return nullptr;
  }
  heap->block_size = block_size & ~u32(3);
  heap->block_avail = heap->block_size - SMM_BLOCK_HDR;
  heap->max_size = heap->block_avail - SMM_USED_HDR;
  return heap;
}

void* smmAlloc(SMM* heap, void* owner, u32 size) {
  if (heap == nullptr || owner == nullptr) {
    SetErrno(FS_EINVAL);
    return nullptr;
  }
  if (size < 8) size = 8;
  size = (size + 3) & ~u32(3);
  const u32 request = size + SMM_USED_HDR;

  if (size > heap->max_size) {
    u8* mem = static_cast<u8*>(mallocAL(request));
    if (mem == nullptr) return nullptr;
    used_put(mem, SMMUsed{owner, u16(SMM_OUTSIDE), u16(SMM_OUTSIDE)});
    owner_set(owner, mem + SMM_USED_HDR);
    return mem + SMM_USED_HDR;
  }

  // Best fit: the block with the smallest avail that still takes the request.
  SMMBlock* best = nullptr;
  u32 best_avail = 0;
  if (heap->total_avail >= request) {
    for (SMMBlock* b = heap->head; b != nullptr;) {
      const SMMBlock h = block_get(bytes(b));
      if (h.avail >= request && (best == nullptr || h.avail < best_avail)) {
        best = b;
        best_avail = h.avail;
      }
      b = h.next;
    }
  }
  if (best == nullptr) {
    best = add_block(heap);
    if (best == nullptr) return nullptr;
  }
  SMMBlock h = block_get(bytes(best));
  const u32 pos = heap->block_size - h.avail;
  used_put(bytes(best) + pos, SMMUsed{owner, u16(request / 4), u16(pos / 4)});
  h.avail -= request;
  block_put(bytes(best), h);
  heap->total_avail -= request;
  heap->total_used += size;
  u8* data = bytes(best) + pos + SMM_USED_HDR;
  owner_set(owner, data);
  return data;
}

void smmDealloc(SMM* heap, void* owner) {
  if (heap == nullptr || owner == nullptr) {
    AssertError(__LINE__, "smm.c");
    return;
  }
  u8* data = static_cast<u8*>(owner_get(owner));
  if (data == nullptr) {
    AssertError(__LINE__, "smm.c");
    return;
  }
  u8* hdr = data - SMM_USED_HDR;
  const SMMUsed u = used_get(hdr);
  if (u.size == SMM_OUTSIDE && u.offset == SMM_OUTSIDE) {
    freeAL(hdr);
    owner_set(owner, nullptr);
    return;
  }
  u8* block = hdr - u32(u.offset) * 4;
  SMMUsed check;
  if (!used_check(heap, block, u32(u.offset) * 4, &check)) return;
  if (u.back_ptr != owner) {
    AssertError(__LINE__, "smm.c");
    return;
  }
  SMMBlock b = block_get(block);
  if (!block_check(heap, b)) return;

  const u32 pos = u32(u.offset) * 4;
  const u32 freed = u32(u.size) * 4;
  const u32 used_end = heap->block_size - b.avail;
  b.avail += freed;
  block_put(block, b);
  heap->total_avail += freed;
  heap->total_used -= freed - SMM_USED_HDR;
  owner_set(owner, nullptr);

  if (b.avail == heap->block_avail) {
    unlink_block(heap, reinterpret_cast<SMMBlock*>(block));
    return;
  }
  // Close the gap: every later allocation moves down by the freed size.
  std::memmove(block + pos, block + pos + freed, used_end - pos - freed);
  for (u32 p = pos; p < used_end - freed;) {
    SMMUsed moved = used_get(block + p);
    moved.offset = u16(p / 4);
    used_put(block + p, moved);
    SMMUsed h;
    if (!used_check(heap, block, p, &h)) return;
    owner_set(h.back_ptr, block + p + SMM_USED_HDR);
    p += u32(h.size) * 4;
  }
}

void smmUpdateBackPtr(SMM* heap, void* old_owner, void* new_owner) {
  if (heap == nullptr || old_owner == nullptr || new_owner == nullptr) {
    AssertError(__LINE__, "smm.c");
    return;
  }
  u8* data = static_cast<u8*>(owner_get(old_owner));
  if (data == nullptr) {
    AssertError(__LINE__, "smm.c");
    return;
  }
  SMMUsed h = used_get(data - SMM_USED_HDR);
  h.back_ptr = new_owner;
  used_put(data - SMM_USED_HDR, h);
  owner_set(new_owner, data);
  owner_set(old_owner, nullptr);
}

u32 smmCompress(SMM* heap) {
  if (heap == nullptr) {
    AssertError(__LINE__, "smm.c");
    return 0;
  }
  if (heap->total_avail < heap->block_avail) return heap->total_avail;

  for (SMMBlock* dst = heap->head; dst != nullptr; dst = block_get(bytes(dst)).next) {
    SMMBlock* src = block_get(bytes(dst)).next;
    while (src != nullptr) {
      SMMBlock* next_src = block_get(bytes(src)).next;
      SMMBlock d = block_get(bytes(dst));
      SMMBlock s = block_get(bytes(src));
      if (!block_check(heap, d) || !block_check(heap, s)) return heap->total_avail;
      const u32 end = heap->block_size - s.avail;
      u32 keep = SMM_BLOCK_HDR;  // where the next allocation that stays in src goes
      for (u32 rd = SMM_BLOCK_HDR; rd < end;) {
        SMMUsed h;
        if (!used_check(heap, bytes(src), rd, &h)) return heap->total_avail;
        const u32 size = u32(h.size) * 4;
        if (d.avail >= size) {
          const u32 at = heap->block_size - d.avail;
          std::memcpy(bytes(dst) + at, bytes(src) + rd, size);
          rehome(bytes(dst), at);
          d.avail -= size;
        } else {
          if (keep != rd) std::memmove(bytes(src) + keep, bytes(src) + rd, size);
          rehome(bytes(src), keep);
          keep += size;
        }
        rd += size;
      }
      // Bytes only moved between blocks: total_avail is unchanged until a block goes.
      s.avail = heap->block_size - keep;
      block_put(bytes(dst), d);
      block_put(bytes(src), s);
      if (keep == SMM_BLOCK_HDR) unlink_block(heap, src);
      src = next_src;
    }
  }
  return heap->total_avail;
}

void smmDelete(SMM** heap_ref) {
  if (heap_ref == nullptr || *heap_ref == nullptr) {
    AssertError(__LINE__, "smm.c");
    return;
  }
  SMM* heap = *heap_ref;
  for (SMMBlock* b = heap->head; b != nullptr;) {
    const SMMBlock h = block_get(bytes(b));
    const u32 end = heap->block_size - h.avail;
    for (u32 p = SMM_BLOCK_HDR; p < end;) {
      SMMUsed u;
      if (!used_check(heap, bytes(b), p, &u)) break;
      owner_set(u.back_ptr, nullptr);
      p += u32(u.size) * 4;
    }
    freeAL(b);
    b = h.next;
  }
  freeAL(heap);
  *heap_ref = nullptr;
}

}  // namespace tffs
