// Register bus: address decoding to device models, and the low memory arenas.
//
// Decoding: a sorted table of non-overlapping ranges, searched by binary search with the
// last hit cached (drivers touch the same unit many times in a row). An access that no
// model owns, or a misaligned one, is a fatal report: on the handset it would be a bus
// abort or a silent wrong value, both worth stopping for.
//
// Arenas: mapped at fixed addresses below 2 GiB, so that an arena pointer is also a
// 32-bit bus address and every run sees the same addresses (traces stay identical).
#include "platform/bus.h"

#include "platform/cpu.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/machine.h"

#if defined(HANDSET_ASAN)
#include <sanitizer/asan_interface.h>
#endif

namespace {

struct Range {
  u32 base;
  u32 size;
  const BusDeviceOps* ops;
  void* model;
  const char* name;
};

std::vector<Range> g_ranges;  // sorted by base
const Range* g_last_hit = nullptr;

constexpr ArenaInfo kArenas[ARENA_COUNT] = {
    {0x30000000u, 32u << 20, "external RAM"},
    {0x1C000000u, 64u << 10, "internal SRAM"},
    {0x50700000u, 16u << 10, "DTCM"},
    {0x40000000u, 256u << 20, "host arena"},
    {0x60000000u, 4u << 10, "DPRAM"},
};

struct ArenaState {
  bool mapped = false;
  u32 used = 0;  // bump offset
};
ArenaState g_arena[ARENA_COUNT];

const Range* find_range(u32 addr) {
  if (g_last_hit != nullptr && addr - g_last_hit->base < g_last_hit->size) return g_last_hit;
  auto it = std::upper_bound(g_ranges.begin(), g_ranges.end(), addr,
                             [](u32 a, const Range& r) { return a < r.base; });
  if (it == g_ranges.begin()) return nullptr;
  --it;
  if (addr - it->base >= it->size) return nullptr;
  g_last_hit = &*it;
  return g_last_hit;
}

const Range& decode(u32 addr, u32 width, const char* what) {
  if ((addr & (width - 1)) != 0) {
    machine_fatal("bus: misaligned %u-bit %s at 0x%08X", width * 8, what, addr);
  }
  const Range* r = find_range(addr);
  if (r == nullptr) {
    machine_fatal("bus: %u-bit %s at 0x%08X: no device model owns this address", width * 8, what, addr);
  }
  return *r;
}

u32 bus_read(u32 addr, u32 width) {
  const Range& r = decode(addr, width, "read");
  return r.ops->read(r.model, addr - r.base, width);
}

void bus_write(u32 addr, u32 value, u32 width) {
  const Range& r = decode(addr, width, "write");
  r.ops->write(r.model, addr - r.base, value, width);
}

// Memory handed out again (after a restart or a clear) may still carry the shadow state of
// stack frames that lived there when their contexts were abandoned: forget it.
// The shadow of a whole arena is tens of megabytes: writing it zero would touch every page
// of it at each start, so the whole pages of it are given back instead (they read as zero,
// "addressable"), and only the granules at the ends are written.
void unpoison(void* p, u32 size) {
#if defined(HANDSET_ASAN)
  size_t scale = 0;
  size_t offset = 0;
  __asan_get_shadow_mapping(&scale, &offset);
  const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  const uintptr_t lo = reinterpret_cast<uintptr_t>(p);
  const uintptr_t hi = lo + size;
  const uintptr_t granule = uintptr_t{1} << scale;
  // Shadow bytes that stand for whole granules inside [lo, hi), then their whole pages.
  const uintptr_t shadow_lo = ((lo + granule - 1) >> scale) + offset;
  const uintptr_t shadow_hi = (hi >> scale) + offset;
  const uintptr_t first = (shadow_lo + page - 1) & ~(page - 1);
  const uintptr_t last = shadow_hi & ~(page - 1);
  constexpr uintptr_t kWorthReleasing = 16;  // pages of shadow
  if (last > first && (last - first) / page >= kWorthReleasing &&
      madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED) == 0) {
    const uintptr_t mid_lo = (first - offset) << scale;
    const uintptr_t mid_hi = (last - offset) << scale;
    __asan_unpoison_memory_region(p, mid_lo - lo);
    __asan_unpoison_memory_region(reinterpret_cast<void*>(mid_hi), hi - mid_hi);
    return;
  }
  __asan_unpoison_memory_region(p, size);
#else
  (void)p;
  (void)size;
#endif
}

bool overlaps(u32 base_a, u32 size_a, u32 base_b, u32 size_b) {
  return static_cast<u64>(base_a) < static_cast<u64>(base_b) + size_b &&
         static_cast<u64>(base_b) < static_cast<u64>(base_a) + size_a;
}

}  // namespace

void bus_map(u32 base, u32 size, const BusDeviceOps* ops, void* model, const char* name) {
  if (size == 0 || ops == nullptr || ops->read == nullptr || ops->write == nullptr) {
    machine_fatal("bus: model '%s' mapped without a size or register operations", name);
  }
  for (const Range& r : g_ranges) {
    if (overlaps(base, size, r.base, r.size)) {
      machine_fatal("bus: model '%s' at 0x%08X overlaps '%s' at 0x%08X", name, base, r.name, r.base);
    }
  }
  for (const ArenaInfo& a : kArenas) {
    if (overlaps(base, size, a.base, a.size)) {
      machine_fatal("bus: model '%s' at 0x%08X overlaps the %s arena", name, base, a.name);
    }
  }
  Range nr{base, size, ops, model, name};
  g_ranges.insert(std::upper_bound(g_ranges.begin(), g_ranges.end(), base,
                                   [](u32 a, const Range& r) { return a < r.base; }),
                  nr);
  g_last_hit = nullptr;
}

void bus_unmap(u32 base) {
  for (auto it = g_ranges.begin(); it != g_ranges.end(); ++it) {
    if (it->base == base) {
      g_ranges.erase(it);
      g_last_hit = nullptr;
      return;
    }
  }
}

void bus_unmap_all() {
  g_ranges.clear();
  g_last_hit = nullptr;
}

bool bus_is_register(u32 addr) { return find_range(addr) != nullptr; }

u8 hw_read8(u32 addr) { return static_cast<u8>(bus_read(addr, 1)); }
u16 hw_read16(u32 addr) { return static_cast<u16>(bus_read(addr, 2)); }
u32 hw_read32(u32 addr) { return bus_read(addr, 4); }
void hw_write8(u32 addr, u8 value) { bus_write(addr, value, 1); }
void hw_write16(u32 addr, u16 value) { bus_write(addr, value, 2); }
void hw_write32(u32 addr, u32 value) { bus_write(addr, value, 4); }

// ---- arenas ------------------------------------------------------------------------------

const ArenaInfo* arena_info(ArenaId id) {
  if (id >= ARENA_COUNT) machine_fatal("arena: no arena %u", id);
  return &kArenas[id];
}

void arena_init() {
  for (u32 i = 0; i < ARENA_COUNT; ++i) {
    if (g_arena[i].mapped) continue;
    const ArenaInfo& a = kArenas[i];
    void* want = reinterpret_cast<void*>(static_cast<uintptr_t>(a.base));
    void* got = mmap(want, a.size, PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE | MAP_NORESERVE, -1, 0);
    if (got == MAP_FAILED || got != want) {
      machine_fatal("arena: cannot map the %s at 0x%08X (%u bytes): %s", a.name, a.base, a.size,
                    got == MAP_FAILED ? std::strerror(errno) : "placed elsewhere");
    }
    g_arena[i].mapped = true;
    g_arena[i].used = 0;
  }
}

void arena_clear(ArenaId id) {
  arena_init();
  const ArenaInfo& a = *arena_info(id);
  // Giving the pages back zero-fills them without touching every byte.
  cpu_unguard_range(arena_ptr(id), a.size);
  unpoison(arena_ptr(id), a.size);
  if (madvise(arena_ptr(id), a.size, MADV_DONTNEED) != 0) std::memset(arena_ptr(id), 0, a.size);
  g_arena[id].used = 0;
}

void arena_release_all(ArenaId id) {
  const ArenaInfo& a = *arena_info(id);
  if (g_arena[id].mapped) cpu_unguard_range(arena_ptr(id), a.size);
  g_arena[id].used = 0;
}

void* arena_alloc(ArenaId id, u32 size, u32 align) {
  arena_init();
  const ArenaInfo& a = *arena_info(id);
  if (align == 0 || (align & (align - 1)) != 0) machine_fatal("arena: alignment %u is not a power of two", align);
  u64 start = (static_cast<u64>(g_arena[id].used) + align - 1) & ~static_cast<u64>(align - 1);
  if (start + size > a.size) {
    machine_fatal("arena: the %s is full (%u bytes asked, %u of %u used)", a.name, size, g_arena[id].used, a.size);
  }
  g_arena[id].used = static_cast<u32>(start + size);
  u8* p = static_cast<u8*>(arena_ptr(id)) + start;
  unpoison(p, size);
  return p;
}

void* arena_ptr(ArenaId id) {
  return reinterpret_cast<void*>(static_cast<uintptr_t>(arena_info(id)->base));
}

void arena_zero(void* p, u32 size) {
  if (size == 0) return;
  const uintptr_t lo = reinterpret_cast<uintptr_t>(p);
  const uintptr_t hi = lo + size;
  if (!bus_is_memory(static_cast<u32>(lo)) || lo > 0xFFFFFFFFu || !bus_is_memory(static_cast<u32>(hi - 1))) {
    machine_fatal("arena: cannot zero %u bytes at %p: not inside an arena", size, p);
  }
  const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  const uintptr_t first = (lo + page - 1) & ~(page - 1);
  const uintptr_t last = hi & ~(page - 1);
  if (first >= last) {
    std::memset(p, 0, size);
    return;
  }
  std::memset(p, 0, first - lo);
  std::memset(reinterpret_cast<void*>(last), 0, hi - last);
  if (madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED) != 0) {
    std::memset(reinterpret_cast<void*>(first), 0, last - first);
  }
}

bool bus_is_memory(u32 addr) {
  // Drivers reach the same arena many times in a row: the last one found is tried first.
  static u32 last = 0;
  if (g_arena[last].mapped && addr - kArenas[last].base < kArenas[last].size) return true;
  for (u32 i = 0; i < ARENA_COUNT; ++i) {
    if (g_arena[i].mapped && addr - kArenas[i].base < kArenas[i].size) {
      last = i;
      return true;
    }
  }
  return false;
}

u32 bus_addr(const void* ptr) {
  if (ptr == nullptr) return 0;
  const uintptr_t p = reinterpret_cast<uintptr_t>(ptr);
  for (u32 i = 0; i < ARENA_COUNT; ++i) {
    if (g_arena[i].mapped && p >= kArenas[i].base && p - kArenas[i].base < kArenas[i].size) {
      return static_cast<u32>(p);
    }
  }
  machine_fatal("bus: host pointer %p lies outside every arena and has no bus address", ptr);
}

void* bus_ptr(u32 addr) {
  if (addr == 0) return nullptr;
  if (!bus_is_memory(addr)) machine_fatal("bus: address 0x%08X lies outside every memory arena", addr);
  return reinterpret_cast<void*>(static_cast<uintptr_t>(addr));
}
