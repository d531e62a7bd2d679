// The font engine's pool allocator: first fit after a best-fit search over one doubly
// linked list of free blocks, boundary tags with immediate coalescing, optional growth by
// further pools or directly acquired blocks, a compaction callback and statistics.
// Freed payloads are filled with 0x55 so that the pool checks find writes after release.
//
// Not thread-safe: the font engine calls it only under its semaphore.
#pragma once

#include "base/types.h"

typedef s32 bufsize;

// Adds the memory as a new pool (its length rounded down to the size quantum).
void bpool(void* buf, bufsize len);
// A block of at least `size` bytes, or null (size 0 or less, or no memory).
void* bget(bufsize size);
// As bget, with the block's whole usable size cleared.
void* bgetz(bufsize size);
// A new block with the old one's contents (up to the smaller size); the old one is released.
void* bgetr(void* buf, bufsize size);
// Releases a block from bget, bgetz or bgetr.
void brel(void* buf);
// Compaction callback (size needed, call number from 1) -> non-zero when it freed something.
typedef int (*t_bcompact)(bufsize, int);
typedef void* (*t_bacquire)(bufsize);
typedef void (*t_brelease)(void*);
// Installs the callbacks and the size of the pools acquired to grow.
void bectl(t_bcompact compact, t_bacquire acquire, t_brelease release, bufsize pool_incr);
// Forgets every pool and zeroes the statistics (the callbacks stay).
void bpoolclr();
// Allocated bytes now and at most, free bytes in all and the largest free block (-1: none),
// the get and release counts.
void bstats(bufsize* curalloc, bufsize* maxalloc, bufsize* totfree, bufsize* maxfree, s32* nget, s32* nrel);
// The growth size (negated when pools of different lengths exist), pools in use, pools got
// and released, direct gets and releases.
void bstatse(bufsize* pool_incr, s32* npool, s32* npget, s32* nprel, s32* ndget, s32* ndrel);
// Diagnostics on the platform's standard output: a hex dump of a block, a walk over a pool,
// and a validation of a pool (1 sound, 0 at the first fault).
void bufdump(void* buf);
void bpoold(void* pool, int dumpalloc, int dumpfree);
int bpoolv(void* pool);

// Bytes of header in front of every allocated block, and the smallest block a free block
// needs (its header and the free-list links).
constexpr bufsize BGET_HEAD = 8;
constexpr bufsize BGET_FREE_HEAD = 8 + 2 * bufsize(sizeof(void*));
