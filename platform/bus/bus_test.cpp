// Register bus decoding and memory arenas.
#include "platform/bus.h"

#include <cstring>

#include <gtest/gtest.h>

#include <array>

#include "platform/machine.h"
#if defined(HANDSET_ASAN)
#include <sanitizer/asan_interface.h>
#endif

namespace {

struct RegFile {
  std::array<u32, 4> reg{};
  u32 last_width = 0;
};

u32 regfile_read(void* model, u32 offset, u32 width) {
  auto* m = static_cast<RegFile*>(model);
  m->last_width = width;
  return m->reg[offset / 4] >> ((offset % 4) * 8);
}

void regfile_write(void* model, u32 offset, u32 value, u32 width) {
  auto* m = static_cast<RegFile*>(model);
  m->last_width = width;
  const u32 shift = (offset % 4) * 8;
  const u32 mask = (width == 4 ? 0xFFFFFFFFu : ((1u << (width * 8)) - 1)) << shift;
  m->reg[offset / 4] = (m->reg[offset / 4] & ~mask) | ((value << shift) & mask);
}

constexpr BusDeviceOps kRegFileOps = {regfile_read, regfile_write};

TEST(RegisterBus, DispatchesByRangeAndWidth) {
  RegFile a, b;
  bus_unmap_all();
  bus_map(0x50403000, 0x10, &kRegFileOps, &a, "a");
  bus_map(0x50100000, 0x10, &kRegFileOps, &b, "b");
  hw_write32(0x50403004, 0x11223344);
  hw_write8(0x50100009, 0xAB);
  hw_write16(0x5010000C, 0xBEEF);
  EXPECT_EQ(a.reg[1], 0x11223344u);
  EXPECT_EQ(hw_read32(0x50403004), 0x11223344u);
  EXPECT_EQ(b.reg[2], 0xAB00u);
  EXPECT_EQ(b.last_width, 2u);
  EXPECT_EQ(hw_read8(0x50100009), 0xABu);
  EXPECT_EQ(b.last_width, 1u);
  EXPECT_TRUE(bus_is_register(0x5040300C));
  EXPECT_FALSE(bus_is_register(0x50403010));
  bus_unmap_all();
}

TEST(RegisterBusDeath, AccessNobodyOwnsIsFatal) {
  EXPECT_DEATH(
      {
        bus_unmap_all();
        hw_read32(0x50999000);
      },
      "32-bit read at 0x50999000: no device model owns this address");
}

TEST(RegisterBusDeath, MisalignedAndOverlappingAreFatal) {
  RegFile a;
  EXPECT_DEATH(
      {
        bus_map(0x50403000, 0x10, &kRegFileOps, &a, "a");
        hw_write32(0x50403002, 1);
      },
      "misaligned 32-bit write");
  EXPECT_DEATH(
      {
        bus_map(0x50403000, 0x10, &kRegFileOps, &a, "a");
        bus_map(0x50403008, 0x10, &kRegFileOps, &a, "b");
      },
      "overlaps 'a'");
}

TEST(MemoryArenas, PointersAreBusAddressesAndSurviveRelease) {
  arena_init();
  EXPECT_EQ(bus_addr(arena_ptr(ARENA_EXT_RAM)), 0x30000000u);
  auto* p = static_cast<u32*>(arena_alloc(ARENA_HOST, 64, 16));
  *p = 0xCAFEF00D;
  const u32 addr = bus_addr(p);
  EXPECT_EQ(addr % 16, 0u);
  EXPECT_EQ(bus_ptr(addr), p);
  EXPECT_EQ(bus_addr(nullptr), 0u);
  EXPECT_EQ(bus_ptr(0), nullptr);
  arena_release_all(ARENA_HOST);  // a restart: same layout, contents kept
  auto* again = static_cast<u32*>(arena_alloc(ARENA_HOST, 64, 16));
  EXPECT_EQ(again, p);
  EXPECT_EQ(*again, 0xCAFEF00Du);
  arena_clear(ARENA_HOST);  // a cold start
  EXPECT_EQ(*static_cast<u32*>(arena_alloc(ARENA_HOST, 64, 16)), 0u);
}

// Zeroing gives whole pages back and writes the partial pages at both ends: every byte
// of the range reads 0 afterwards, and the bytes just outside it keep their value.
TEST(MemoryArenas, ZeroingARangeClearsExactlyIt) {
  arena_init();
  arena_clear(ARENA_HOST);
  const u32 kSpan = 5 * 4096;
  auto* p = static_cast<u8*>(arena_alloc(ARENA_HOST, kSpan, 4096));
  struct Case {
    u32 offset;
    u32 size;
  };
  for (const Case& c : {Case{100, 3 * 4096 + 50}, Case{4096, 2 * 4096}, Case{10, 20}, Case{4000, 200}}) {
    std::memset(p, 0xA5, kSpan);
    arena_zero(p + c.offset, c.size);
    for (u32 i = 0; i < kSpan; ++i) {
      const bool inside = i >= c.offset && i < c.offset + c.size;
      ASSERT_EQ(p[i], inside ? 0 : 0xA5) << "offset " << c.offset << " size " << c.size << " byte " << i;
    }
  }
}

#if defined(HANDSET_ASAN)
// Stack frames abandoned in an arena leave poisoned shadow behind: a cold start makes the
// whole arena addressable again, its first and last granules and the pages between them,
// and an allocation unpoisons exactly what it hands out, at odd sizes too.
TEST(MemoryArenas, ClearingForgetsPoisonOverTheWholeArena) {
  arena_init();
  const ArenaInfo& a = *arena_info(ARENA_HOST);
  auto* base = static_cast<u8*>(arena_ptr(ARENA_HOST));
  const u32 kSpots[] = {0, 8, 4096 * 8 - 8, a.size / 2 + 24, a.size - 8};
  for (const u32 at : kSpots) ASAN_POISON_MEMORY_REGION(base + at, 8);
  for (const u32 at : kSpots) ASSERT_TRUE(__asan_address_is_poisoned(base + at)) << at;
  arena_clear(ARENA_HOST);
  for (const u32 at : kSpots) EXPECT_FALSE(__asan_address_is_poisoned(base + at)) << at;
  EXPECT_EQ(__asan_region_is_poisoned(base, a.size), nullptr);

  ASAN_POISON_MEMORY_REGION(base, 1 << 20);
  auto* p = static_cast<u8*>(arena_alloc(ARENA_HOST, 300001, 8));
  EXPECT_EQ(__asan_region_is_poisoned(p, 300001), nullptr);
  EXPECT_TRUE(__asan_address_is_poisoned(p + 300008));
}
#endif

TEST(MemoryArenasDeath, HostPointerOutsideArenasIsFatal) {
  int on_stack = 0;
  EXPECT_DEATH({ arena_init(); bus_addr(&on_stack); }, "outside every arena");
  EXPECT_DEATH({ arena_init(); bus_ptr(0x00001000); }, "outside every memory arena");
}

}  // namespace
