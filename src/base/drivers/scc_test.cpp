// The system control coprocessor driver: protection regions and cacheability, cache
// maintenance of areas, lock-down, the identification string and the data TCM load.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "chip/cp15_backend.h"
#include "drivers/scc.h"
#include "board/test_machine.h"

using namespace chip_test;

namespace {

void boot_scc() {
  kid3apiInit();
  kid3apiSetup(SCC, SCC2_00Init, SCC2_01Reset, nullptr, nullptr, SCC2_04Ioctl);
}

t_ARM9MemRegion region(u8 n, u32 base, u32 size_code, bool dcache) {
  return t_ARM9MemRegion{n, 1, static_cast<u8>(dcache ? 1 : 0), 1, 3, 3, static_cast<u16>((size_code << 1) | 1), base};
}

// The highest-numbered region that contains an address decides its cacheability.
TEST(Coprocessor, HighestMatchingRegionDecidesCacheability) {
  t_kidIoctlResult inside_both = 1, inside_one = 0, outside = 1;
  u32 control = 0;
  run_on_core([&] {
    boot_scc();
    t_ARM9MemRegion regions[8] = {};
    for (u8 n = 0; n < 8; ++n) regions[n].ucRegionNumber = 0xFF;  // unused
    regions[1] = region(1, 0x30000000, 24, true);   // 32 MiB, cacheable
    regions[7] = region(7, 0x31F00000, 19, false);  // 1 MiB inside it, uncached
    kid3_00Init(SCC, 0, regions);
    inside_both = kid3_04Ioctl(SCC, 0, 31, 0x31F00010);
    inside_one = kid3_04Ioctl(SCC, 0, 31, 0x30000010);
    outside = kid3_04Ioctl(SCC, 0, 31, 0x40000000);
    kid3_04Ioctl(SCC, 0, 1, reinterpret_cast<t_kidArg>(&control));
  });
  EXPECT_EQ(inside_both, 0u);
  EXPECT_EQ(inside_one, 16u);
  EXPECT_EQ(outside, 0u);
  EXPECT_EQ(control & (CP15_CTRL_PU | CP15_CTRL_DCACHE | CP15_CTRL_ICACHE),
            CP15_CTRL_PU | CP15_CTRL_DCACHE | CP15_CTRL_ICACHE);
}

TEST(Coprocessor, AreaMaintenanceCoversItsLinesAndNothingForSizeZero) {
  u32 lines_empty = 1, lines_area = 0;
  run_on_core([&] {
    boot_scc();
    const u32 before = cp15_model_operations(CP15_OP_DCACHE_CLEAN_INVALIDATE_LINE) +
                       cp15_model_operations(CP15_OP_DCACHE_CLEAN_LINE);
    t_DCacheArea empty{0x30000000, 0};
    kid3_04Ioctl(SCC, 0, 32, reinterpret_cast<t_kidArg>(&empty));
    kid3_04Ioctl(SCC, 0, 33, reinterpret_cast<t_kidArg>(&empty));
    lines_empty = cp15_model_operations(CP15_OP_DCACHE_CLEAN_INVALIDATE_LINE) +
                  cp15_model_operations(CP15_OP_DCACHE_CLEAN_LINE) - before;
    t_DCacheArea area{0x3000001F, 34};  // bytes 0x1F..0x40: three lines
    kid3_04Ioctl(SCC, 0, 33, reinterpret_cast<t_kidArg>(&area));
    lines_area = cp15_model_operations(CP15_OP_DCACHE_CLEAN_LINE) - before;
  });
  EXPECT_EQ(lines_empty, 0u);
  EXPECT_EQ(lines_area, 3u);
}

TEST(Coprocessor, LockDownTakesThreeWaysAndRefusesTheFourth) {
  std::vector<t_kidIoctlResult> got;
  run_on_core([&] {
    boot_scc();
    u8* area = arena_new<u8>(4096);
    t_DCacheArea ok{bus_addr(area), 2048};
    t_DCacheArea too_big{bus_addr(area), 2049};
    t_DCacheArea empty{bus_addr(area), 0};
    got.push_back(kid3_04Ioctl(SCC, 0, 36, reinterpret_cast<t_kidArg>(&too_big)));
    got.push_back(kid3_04Ioctl(SCC, 0, 36, reinterpret_cast<t_kidArg>(&empty)));
    for (int i = 0; i < 4; ++i) got.push_back(kid3_04Ioctl(SCC, 0, 36, reinterpret_cast<t_kidArg>(&ok)));
  });
  EXPECT_EQ(got, (std::vector<t_kidIoctlResult>{KID_ALL_ONES, KID_ALL_ONES, 1, 2, 3, KID_ALL_ONES}));
}

TEST(Coprocessor, IdentificationString) {
  std::string id;
  run_on_core([&] {
    boot_scc();
    const char* text = nullptr;
    kid3_04Ioctl(SCC, 0, 26, reinterpret_cast<t_kidArg>(&text));
    id = text;
  });
  EXPECT_EQ(id, "ARM946.5TE-R.1 (A)");  // identification code 0x41059461
}

TEST(Coprocessor, DataTcmLoadCopiesAndZeroFills) {
  u32 region[3] = {};
  bool copied = false, zeroed = false;
  run_on_core([&] {
    boot_scc();
    u8* image = arena_new<u8>(64);
    for (u32 i = 0; i < 64; ++i) image[i] = static_cast<u8>(i + 1);
    u8* tcm = static_cast<u8*>(arena_ptr(ARENA_DTCM));
    std::memset(tcm, 0xEE, 256);
    const t_SCCTcmLoadEntry entries[2] = {{bus_addr(image), bus_addr(tcm), 64}, {0, bus_addr(tcm + 64), 100}};
    const t_SCCTcmLoad load{0, bus_addr(tcm), 2, entries};
    kid3_04Ioctl(SCC, 0, 5, reinterpret_cast<t_kidArg>(&load));
    kid3_04Ioctl(SCC, 0, 6, reinterpret_cast<t_kidArg>(region));
    copied = std::memcmp(tcm, image, 64) == 0;
    zeroed = tcm[64] == 0 && tcm[163] == 0 && tcm[164] == 0xEE;
  });
  EXPECT_TRUE(copied);
  EXPECT_TRUE(zeroed);
  EXPECT_EQ(region[1], 0x50700000u);
  EXPECT_EQ(region[2], 16384u);
}

}  // namespace
