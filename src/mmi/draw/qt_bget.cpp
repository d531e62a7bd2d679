// The font engine's pool allocator (see mmi_draw/qt_bget.h).
//
// Layout. Every block starts with a header {prevfree, bsize}:
//   bsize > 0   free, its size including the header; the free-list links follow the header
//   bsize < 0   allocated, minus its size
//   bsize == 0  acquired directly: a total size word sits in front of the header
//   ESent       a pool's end sentinel
// prevfree is the size of the free block just before this one, 0 when that one is in use.
// A pool is one free block and an 8-byte sentinel. Free neighbours are always merged.
//
// On the host the links are host pointers, so a free block needs 8 + 16 bytes and the
// smallest request is 16 bytes (the handset's are 16 and 8), and sizes are multiples of 8.
#include "mmi_draw/qt_bget.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "klib/assert.h"

namespace {

// The size quantum keeps every block aligned for the host's pointers and 64-bit values
// (the handset's is 4).
constexpr bufsize kQuant = 8;
// A directly acquired block keeps its total size in front of its header, in a slot of one
// quantum.
constexpr bufsize kDirectSlot = kQuant;
constexpr bufsize kLinks = 2 * bufsize(sizeof(void*));
constexpr bufsize ESent = bufsize(0x80000000u);
constexpr u8 kFill = 0x55;

struct bhead {
  bufsize prevfree;
  bufsize bsize;
};
static_assert(sizeof(bhead) == BGET_HEAD);

// The free list's head: a header and links that never hold memory.
struct bfhead_static {
  bhead bh;
  u8* flink;
  u8* blink;
};

bfhead_static freelist;
bufsize totalloc, maxalloc;
s32 numget, numrel, numpblk, numpget, numprel, numdget, numdrel;
t_bcompact compfcn;
t_bacquire acqfcn;
t_brelease relfcn;
bufsize exp_incr;
bufsize pool_len;

u8* const kHead = reinterpret_cast<u8*>(&freelist);

bhead* H(u8* b) { return reinterpret_cast<bhead*>(b); }
u8* links(u8* b) { return b + sizeof(bhead); }
u8* flink(u8* b) {
  if (b == kHead) return freelist.flink;
  u8* p;
  std::memcpy(&p, links(b), sizeof p);
  return p;
}
u8* blink(u8* b) {
  if (b == kHead) return freelist.blink;
  u8* p;
  std::memcpy(&p, links(b) + sizeof(void*), sizeof p);
  return p;
}
void set_flink(u8* b, u8* v) {
  if (b == kHead) freelist.flink = v;
  else std::memcpy(links(b), &v, sizeof v);
}
void set_blink(u8* b, u8* v) {
  if (b == kHead) freelist.blink = v;
  else std::memcpy(links(b) + sizeof(void*), &v, sizeof v);
}

void unlink(u8* b) {
  CLIB_ASSERT(flink(blink(b)) == b && blink(flink(b)) == b);
  set_flink(blink(b), flink(b));
  set_blink(flink(b), blink(b));
}
void link_tail(u8* b) {
  u8* last = freelist.blink;
  set_flink(b, kHead);
  set_blink(b, last);
  set_flink(last, b);
  freelist.blink = b;
}
void fill_free(u8* b, bufsize size) {
  if (size > BGET_FREE_HEAD) std::memset(b + BGET_FREE_HEAD, kFill, size_t(size - BGET_FREE_HEAD));
}

bufsize need_of(bufsize size) {
  if (size < kLinks) size = kLinks;
  size = (size + (kQuant - 1)) & ~(kQuant - 1);
  return size + BGET_HEAD;
}

void count_get(bufsize n) {
  totalloc += n;
  numget++;
  if (totalloc > maxalloc) maxalloc = totalloc;
}

// Best fit by size, then the first block from there on that is large enough.
void* take(bufsize need) {
  u8* best = kHead;
  for (u8* b = freelist.flink; b != kHead; b = flink(b)) {
    if (H(b)->bsize >= need && (best == kHead || H(b)->bsize < H(best)->bsize)) best = b;
  }
  if (best == kHead) return nullptr;
  u8* b = best;
  const bufsize size = H(b)->bsize;
  if (size - need > BGET_FREE_HEAD) {
    // Cut from the top so that the free remainder keeps its place in the list.
    u8* a = b + (size - need);
    H(b)->bsize = size - need;
    H(a)->prevfree = size - need;
    H(a)->bsize = -need;
    H(a + need)->prevfree = 0;
    count_get(need);
    return a + BGET_HEAD;
  }
  unlink(b);
  H(b)->bsize = -size;
  H(b + size)->prevfree = 0;
  count_get(size);
  return b + BGET_HEAD;
}

// The size a block's user may use.
bufsize usable(void* buf) {
  u8* b = static_cast<u8*>(buf) - BGET_HEAD;
  if (H(b)->bsize == 0) {
    bufsize tsize;
    std::memcpy(&tsize, b - kDirectSlot, sizeof tsize);
    return tsize - kDirectSlot - BGET_HEAD;
  }
  return -H(b)->bsize - BGET_HEAD;
}

}  // namespace

void bpool(void* buf, bufsize len) {
  u8* b = static_cast<u8*>(buf);
  const bufsize skew = bufsize((kQuant - reinterpret_cast<uintptr_t>(b) % kQuant) % kQuant);
  b += skew;
  len = (len - skew) & ~(kQuant - 1);
  if (b == nullptr || len < BGET_FREE_HEAD + BGET_HEAD) return;
  if (pool_len == 0) pool_len = len;
  else if (len != pool_len) pool_len = -1;
  numpget++;
  numpblk++;
  CLIB_ASSERT(numpblk == numpget - numprel);
  if (freelist.flink == nullptr) freelist.flink = freelist.blink = kHead;
  H(b)->prevfree = 0;
  H(b)->bsize = len - BGET_HEAD;
  fill_free(b, len - BGET_HEAD);
  link_tail(b);
  u8* sentinel = b + len - BGET_HEAD;
  H(sentinel)->prevfree = len - BGET_HEAD;
  H(sentinel)->bsize = ESent;
}

void* bget(bufsize requested) {
  if (requested <= 0) return nullptr;
  if (freelist.flink == nullptr) freelist.flink = freelist.blink = kHead;
  const bufsize need = need_of(requested);
  int seq = 0;
  for (;;) {
    if (void* p = take(need)) return p;
    if (compfcn != nullptr && compfcn(need, ++seq) != 0) continue;
    if (acqfcn == nullptr) return nullptr;
    if (need > exp_incr - BGET_HEAD) {
      // Too big for a growth pool: a block of its own, with its total size in front.
      const bufsize tsize = need + kDirectSlot;
      u8* d = static_cast<u8*>(acqfcn(tsize));
      if (d == nullptr) return nullptr;
      std::memcpy(d, &tsize, sizeof tsize);
      u8* b = d + kDirectSlot;
      H(b)->prevfree = 0;
      H(b)->bsize = 0;
      count_get(tsize);
      numdget++;
      return b + BGET_HEAD;
    }
    void* pool = acqfcn(exp_incr);
    if (pool == nullptr) return nullptr;
    bpool(pool, exp_incr);
    seq = 0;
  }
}

void* bgetz(bufsize size) {
  void* p = bget(size);
  if (p != nullptr) std::memset(p, 0, size_t(usable(p)));
  return p;
}

void* bgetr(void* buf, bufsize size) {
  void* n = bget(size);
  if (n == nullptr || buf == nullptr) return n;
  const bufsize old = usable(buf);
  std::memcpy(n, buf, size_t(old < size ? old : size));
  brel(buf);
  return n;
}

void brel(void* buf) {
  numrel++;
  CLIB_ASSERT(buf != nullptr);
  if (buf == nullptr) return;
  u8* b = static_cast<u8*>(buf) - BGET_HEAD;
  if (H(b)->bsize == 0) {
    u8* d = b - kDirectSlot;
    bufsize tsize;
    std::memcpy(&tsize, d, sizeof tsize);
    totalloc -= tsize;
    numdrel++;
    CLIB_ASSERT(relfcn != nullptr);
    std::memset(b + BGET_HEAD, kFill, size_t(tsize - kDirectSlot - BGET_HEAD));
    if (relfcn != nullptr) relfcn(d);
    return;
  }
  // A block that is not in use (a second release, an overwritten header) is refused.
  CLIB_ASSERT(H(b)->bsize < 0);
  if (H(b)->bsize >= 0) return;
  CLIB_ASSERT(H(b - H(b)->bsize)->prevfree == 0);
  totalloc += H(b)->bsize;
  CLIB_ASSERT(totalloc >= 0);
  if (H(b)->prevfree != 0) {
    const bufsize size = -H(b)->bsize;
    u8* before = b - H(b)->prevfree;
    CLIB_ASSERT(H(before)->bsize == H(b)->prevfree);
    H(before)->bsize += size;
    b = before;
  } else {
    H(b)->bsize = -H(b)->bsize;
    link_tail(b);
  }
  u8* after = b + H(b)->bsize;
  if (H(after)->bsize > 0) {
    unlink(after);
    H(b)->bsize += H(after)->bsize;
    after = b + H(b)->bsize;
  }
  fill_free(b, H(b)->bsize);
  H(after)->prevfree = H(b)->bsize;
  if (relfcn != nullptr && pool_len > 0 && H(b)->bsize == pool_len - BGET_HEAD) {
    CLIB_ASSERT(H(b)->prevfree == 0 && H(after)->bsize == ESent);
    unlink(b);
    relfcn(b);
    numprel++;
    numpblk--;
    CLIB_ASSERT(numpblk == numpget - numprel);
  }
}

void bectl(t_bcompact compact, t_bacquire acquire, t_brelease release, bufsize pool_incr) {
  compfcn = compact;
  acqfcn = acquire;
  relfcn = release;
  exp_incr = pool_incr;
}

void bpoolclr() {
  freelist.bh = {};
  freelist.flink = freelist.blink = kHead;
  totalloc = maxalloc = 0;
  numget = numrel = numpblk = numpget = numprel = numdget = numdrel = 0;
  pool_len = 0;
}

void bstats(bufsize* curalloc, bufsize* maxalloc_out, bufsize* totfree, bufsize* maxfree, s32* nget, s32* nrel) {
  *curalloc = totalloc;
  *maxalloc_out = maxalloc;
  *nget = numget;
  *nrel = numrel;
  *totfree = 0;
  *maxfree = -1;
  if (freelist.flink == nullptr) return;
  for (u8* b = freelist.flink; b != kHead; b = flink(b)) {
    *totfree += H(b)->bsize;
    if (H(b)->bsize > *maxfree) *maxfree = H(b)->bsize;
  }
}

void bstatse(bufsize* pool_incr, s32* npool, s32* npget, s32* nprel, s32* ndget, s32* ndrel) {
  *pool_incr = pool_len < 0 ? -exp_incr : exp_incr;
  *npool = numpblk;
  *npget = numpget;
  *nprel = numprel;
  *ndget = numdget;
  *ndrel = numdrel;
}

namespace {
bool overstored(u8* b) {
  for (bufsize i = BGET_FREE_HEAD; i < H(b)->bsize; ++i)
    if (b[i] != kFill) return true;
  return false;
}
bool links_mutual(u8* b) { return flink(blink(b)) == b && blink(flink(b)) == b; }
// A pool's first block, where bpool placed it.
u8* pool_start(void* pool) {
  u8* b = static_cast<u8*>(pool);
  return b + (kQuant - reinterpret_cast<uintptr_t>(b) % kQuant) % kQuant;
}
}  // namespace

void bufdump(void* buf) {
  u8* b = static_cast<u8*>(buf) - BGET_HEAD;
  bufsize n = H(b)->bsize > 0 ? H(b)->bsize - BGET_FREE_HEAD : usable(buf);
  u8* bdump = H(b)->bsize > 0 ? b + BGET_FREE_HEAD : static_cast<u8*>(buf);
  int dupes = 0;
  u8* last = nullptr;
  while (n > 0) {
    const bufsize l = n > 16 ? 16 : n;
    if (last != nullptr && l == 16 && std::memcmp(last, bdump, 16) == 0) {
      ++dupes;
    } else {
      if (dupes > 0) std::printf("     (%d lines [%d bytes] identical to above line skipped)\n", dupes, dupes * 16);
      dupes = 0;
      char hex[49] = {}, text[17] = {};
      for (bufsize i = 0; i < l; ++i) {
        std::snprintf(hex + 3 * i, 4, "%02X ", bdump[i]);
        text[i] = bdump[i] >= 0x20 && bdump[i] < 0x7F ? char(bdump[i]) : ' ';
      }
      std::printf("%-48s   %s\n", hex, text);
    }
    last = bdump;
    bdump += l;
    n -= l;
  }
  if (dupes > 0) std::printf("     (%d lines [%d bytes] identical to above line skipped)\n", dupes, dupes * 16);
}

void bpoold(void* pool, int dumpalloc, int dumpfree) {
  for (u8* b = pool_start(pool); H(b)->bsize != ESent;) {
    const bufsize bs = H(b)->bsize;
    if (bs < 0) {
      std::printf("Allocated buffer: size %6ld bytes.\n", long(-bs));
      if (dumpalloc) bufdump(b + BGET_HEAD);
      b -= bs;
    } else {
      std::printf("Free block:       size %6ld bytes.%s\n", long(bs), links_mutual(b) ? "" : "  (Bad free list links)");
      if (overstored(b)) {
        std::printf("(Contents of above free block have been overstored.)\n");
        bufdump(b + BGET_HEAD);
      } else if (dumpfree) {
        bufdump(b + BGET_HEAD);
      }
      b += bs;
    }
  }
}

int bpoolv(void* pool) {
  for (u8* b = pool_start(pool); H(b)->bsize != ESent;) {
    const bufsize bs = H(b)->bsize;
    if (bs < 0) {
      b -= bs;
      continue;
    }
    if (!links_mutual(b)) {
      std::printf("Free block: size %6ld bytes.  (Bad free list links)\n", long(bs));
      CLIB_ASSERT(false);
      return 0;
    }
    if (overstored(b)) {
      std::printf("(Contents of above free block have been overstored.)\n");
      bufdump(b + BGET_HEAD);
      CLIB_ASSERT(false);
      return 0;
    }
    b += bs;
  }
  return 1;
}
