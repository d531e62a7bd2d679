// The system control coprocessor driver: protection regions and cacheability, cache
// maintenance of areas, lock-down, the identification string and the data TCM load.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "chip/cp15.h"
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

// ---- the processor-level routines, one coprocessor operation each ---------------------------------

// Each writer puts its value into its own register and nowhere else.
struct WriterRow {
  const char* name;
  void (*write)(u32 value);
  Cp15Reg reg;
  u32 value;
};
const WriterRow kWriters[] = {
    {"SCC_SetControlReg", SCC_SetControlReg, CP15_CONTROL, 0x0005107D},
    {"SCC_SetupPURegion0", SCC_SetupPURegion0, CP15_REGION0, 0x0000003F},
    {"SCC_SetupPURegion1", SCC_SetupPURegion1, static_cast<Cp15Reg>(CP15_REGION0 + 1), 0x20000033},
    {"SCC_SetupPURegion2", SCC_SetupPURegion2, static_cast<Cp15Reg>(CP15_REGION0 + 2), 0x21E00029},
    {"SCC_SetupPURegion3", SCC_SetupPURegion3, static_cast<Cp15Reg>(CP15_REGION0 + 3), 0x1C00001F},
    {"SCC_SetupPURegion4", SCC_SetupPURegion4, static_cast<Cp15Reg>(CP15_REGION0 + 4), 0x1C00F017},
    {"SCC_SetupPURegion5", SCC_SetupPURegion5, static_cast<Cp15Reg>(CP15_REGION0 + 5), 0x30000031},
    {"SCC_SetupPURegion6", SCC_SetupPURegion6, static_cast<Cp15Reg>(CP15_REGION0 + 6), 0x31F00027},
    {"SCC_SetupPURegion7", SCC_SetupPURegion7, CP15_REGION7, 0x40000035},
    {"SCC_SetupICache", SCC_SetupICache, CP15_ICACHE_BITS, 0x0000002A},
    {"SCC_SetupDCache", SCC_SetupDCache, CP15_DCACHE_BITS, 0x00000028},
    {"SCC_SetupDBuffer", SCC_SetupDBuffer, CP15_WBUF_BITS, 0x0000007C},
    {"SCC_ResumeIPerm", SCC_ResumeIPerm, CP15_IPERM, 0x33336333},
    {"SCC_ResumeDPerm", SCC_ResumeDPerm, CP15_DPERM, 0x33303333},
    {"SCC_SetDTCMregion", SCC_SetDTCMregion, CP15_DTCM_REGION, 0x5070000A},
};

TEST(CoprocessorRoutines, EachWriterSetsItsOwnRegisterOnly) {
  for (const WriterRow& row : kWriters) {
    std::vector<u32> before(CP15_REG_COUNT), after(CP15_REG_COUNT);
    run_on_core([&] {
      for (u32 r = 0; r < CP15_REG_COUNT; ++r) before[r] = cp15_read(static_cast<Cp15Reg>(r));
      row.write(row.value);
      for (u32 r = 0; r < CP15_REG_COUNT; ++r) after[r] = cp15_read(static_cast<Cp15Reg>(r));
    });
    for (u32 r = 0; r < CP15_REG_COUNT; ++r) {
      EXPECT_EQ(after[r], r == row.reg ? row.value : before[r]) << row.name << ", register " << r;
    }
  }
}

// Each reader returns its register: written first where it is writable, the model's fixed
// identification, cache type and TCM sizes where it is not.
struct ReaderRow {
  const char* name;
  u32 (*read)();
  Cp15Reg reg;
  u32 value;  // written first; 0 for the read-only registers
};
const ReaderRow kReaders[] = {
    {"SCC_GetControlReg", SCC_GetControlReg, CP15_CONTROL, 0x00001079},
    {"SCC_ReadRegion0", SCC_ReadRegion0, CP15_REGION0, 0x0000003F},
    {"SCC_ReadRegion1", SCC_ReadRegion1, static_cast<Cp15Reg>(CP15_REGION0 + 1), 0x20000033},
    {"SCC_ReadRegion2", SCC_ReadRegion2, static_cast<Cp15Reg>(CP15_REGION0 + 2), 0x21E00029},
    {"SCC_ReadRegion3", SCC_ReadRegion3, static_cast<Cp15Reg>(CP15_REGION0 + 3), 0x1C00001F},
    {"SCC_ReadRegion4", SCC_ReadRegion4, static_cast<Cp15Reg>(CP15_REGION0 + 4), 0x1C00F017},
    {"SCC_ReadRegion5", SCC_ReadRegion5, static_cast<Cp15Reg>(CP15_REGION0 + 5), 0x30000031},
    {"SCC_ReadRegion6", SCC_ReadRegion6, static_cast<Cp15Reg>(CP15_REGION0 + 6), 0x31F00027},
    {"SCC_ReadRegion7", SCC_ReadRegion7, CP15_REGION7, 0x40000035},
    {"SCC_GetIPerm", SCC_GetIPerm, CP15_IPERM, 0x01234567},
    {"SCC_GetDPerm", SCC_GetDPerm, CP15_DPERM, 0x76543210},
    {"SCC_GetITCMregion", SCC_GetITCMregion, CP15_ITCM_REGION, 0x0000000B},
    {"SCC_GetDTCMregion", SCC_GetDTCMregion, CP15_DTCM_REGION, 0x5070000B},
    {"SCC_GetIDCode", SCC_GetIDCode, CP15_ID, 0},
    {"SCC_GetCacheType", SCC_GetCacheType, CP15_CACHE_TYPE, 0},
    {"SCC_GetTCMSize", SCC_GetTCMSize, CP15_TCM_SIZE, 0},
};

TEST(CoprocessorRoutines, EachReaderReturnsItsRegister) {
  for (const ReaderRow& row : kReaders) {
    u32 got = 0, want = 0;
    run_on_core([&] {
      if (row.value != 0) cp15_write(row.reg, row.value);
      want = cp15_read(row.reg);
      got = row.read();
    });
    EXPECT_EQ(got, want) << row.name;
    if (row.value != 0) {
      EXPECT_EQ(got, row.value) << row.name;
    }
  }
  u32 id = 0, cache_type = 0, tcm = 0;
  run_on_core([&] {
    id = SCC_GetIDCode();
    cache_type = SCC_GetCacheType();
    tcm = SCC_GetTCMSize();
  });
  EXPECT_EQ(id, 0x41059461u);
  EXPECT_EQ(cache_type, 0x0F112112u);
  EXPECT_EQ(tcm, 0x00140140u);  // 16 KiB data and instruction TCMs
}

// Each maintenance routine runs its one operation once, on the line of the address.
struct OperationRow {
  const char* name;
  void (*run)(u32 address);
  Cp15Op op;
  bool on_line;  // takes a line address (else the address is not used)
};
const OperationRow kOperations[] = {
    {"SCC_FlushICache", [](u32) { SCC_FlushICache(); }, CP15_OP_ICACHE_INVALIDATE_ALL, false},
    {"SCC_FlushICacheEntry", SCC_FlushICacheEntry, CP15_OP_ICACHE_INVALIDATE_LINE, true},
    {"SCC_PrefetchICacheLine", SCC_PrefetchICacheLine, CP15_OP_ICACHE_PREFETCH_LINE, true},
    {"SCC_FlushDCache", [](u32) { SCC_FlushDCache(); }, CP15_OP_DCACHE_INVALIDATE_ALL, false},
    {"SCC_FlushDCacheEntry", SCC_FlushDCacheEntry, CP15_OP_DCACHE_INVALIDATE_LINE, true},
    {"SCC_CleanDCacheEntry", SCC_CleanDCacheEntry, CP15_OP_DCACHE_CLEAN_LINE, true},
    {"SCC_CleanAndFlushDCacheEntry", SCC_CleanAndFlushDCacheEntry, CP15_OP_DCACHE_CLEAN_INVALIDATE_LINE, true},
    {"SCC_DrainWriteBuffer", [](u32) { SCC_DrainWriteBuffer(); }, CP15_OP_DRAIN_WRITE_BUFFER, false},
};

TEST(CoprocessorRoutines, EachMaintenanceRoutineRunsOneOperationOnTheLine) {
  for (const OperationRow& row : kOperations) {
    std::vector<u32> counts(CP15_OP_COUNT);
    u32 address = 0;
    run_on_core([&] {
      row.run(0x3000105F);
      for (u32 op = 0; op < CP15_OP_COUNT; ++op) counts[op] = cp15_model_operations(static_cast<Cp15Op>(op));
      address = cp15_model_last_address(row.op);
    });
    for (u32 op = 0; op < CP15_OP_COUNT; ++op) EXPECT_EQ(counts[op], op == row.op ? 1u : 0u) << row.name << ", op " << op;
    if (row.on_line) {
      EXPECT_EQ(address, 0x30001040u) << row.name;
    }
  }
}

TEST(CoprocessorRoutines, EnableSetsBitsAndKeepsTheOthers) {
  u32 control = 0;
  run_on_core([&] {
    SCC_SetControlReg(0x78 | CP15_CTRL_ICACHE);
    SCC_Enable(CP15_CTRL_PU | CP15_CTRL_DCACHE);
    control = SCC_GetControlReg();
  });
  EXPECT_EQ(control, 0x78u | CP15_CTRL_ICACHE | CP15_CTRL_PU | CP15_CTRL_DCACHE);
}

TEST(CoprocessorRoutines, SetupRegionTableCallsTheRegionsRoutine) {
  std::vector<u32> regions(8);
  run_on_core([&] {
    for (u32 n = 0; n < 8; ++n) SCC1_04SetupPURegion(n, 0x30000000u | (n << 1) | 1u);
    SCC1_04SetupPURegion(8, 0xFFFFFFFF);  // no region 8: nothing written
    for (u32 n = 0; n < 8; ++n) regions[n] = cp15_read(static_cast<Cp15Reg>(CP15_REGION0 + n));
  });
  for (u32 n = 0; n < 8; ++n) EXPECT_EQ(regions[n], 0x30000000u | (n << 1) | 1u) << "region " << n;
}

// The control entry's single operations: the register written or the operation run, with
// the line address, and whether the write buffer was drained after it.
struct IoctlRow {
  t_kidFuncCode code;
  Cp15Reg reg;  // CP15_REG_COUNT: an operation, not a register
  Cp15Op op;
  bool on_line;
  bool drains;
};
const IoctlRow kIoctls[] = {
    {7, CP15_ICACHE_BITS, CP15_OP_COUNT, false, false},
    {8, CP15_IPERM, CP15_OP_COUNT, false, false},
    {9, CP15_REG_COUNT, CP15_OP_ICACHE_PREFETCH_LINE, true, false},
    {10, CP15_REG_COUNT, CP15_OP_ICACHE_INVALIDATE_LINE, true, false},
    {11, CP15_REG_COUNT, CP15_OP_ICACHE_INVALIDATE_ALL, false, false},
    {14, CP15_DCACHE_BITS, CP15_OP_COUNT, false, false},
    {15, CP15_DPERM, CP15_OP_COUNT, false, false},
    {16, CP15_WBUF_BITS, CP15_OP_COUNT, false, false},
    {17, CP15_REG_COUNT, CP15_OP_DCACHE_INVALIDATE_ALL, false, false},
    {18, CP15_REG_COUNT, CP15_OP_DCACHE_INVALIDATE_LINE, true, false},
    {19, CP15_REG_COUNT, CP15_OP_DCACHE_CLEAN_LINE, true, true},
    {21, CP15_REG_COUNT, CP15_OP_DCACHE_CLEAN_INVALIDATE_LINE, true, true},
    {24, CP15_REG_COUNT, CP15_OP_DRAIN_WRITE_BUFFER, false, false},
};

TEST(CoprocessorRoutines, ControlEntryCodesReachTheirOperation) {
  constexpr u32 kArg = 0x3000105F;
  for (const IoctlRow& row : kIoctls) {
    u32 reg = 0, count = 0, address = 0, drains = 0;
    run_on_core([&] {
      boot_scc();
      kid3_04Ioctl(SCC, 0, row.code, kArg);
      if (row.reg != CP15_REG_COUNT) reg = cp15_read(row.reg);
      if (row.op != CP15_OP_COUNT) {
        count = cp15_model_operations(row.op);
        address = cp15_model_last_address(row.op);
      }
      drains = cp15_model_operations(CP15_OP_DRAIN_WRITE_BUFFER);
    });
    if (row.reg != CP15_REG_COUNT) {
      EXPECT_EQ(reg, kArg) << "code " << row.code;
    } else {
      EXPECT_EQ(count, 1u) << "code " << row.code;
      if (row.on_line) {
        EXPECT_EQ(address, 0x30001040u) << "code " << row.code;
      }
      if (row.op != CP15_OP_DRAIN_WRITE_BUFFER) {
        EXPECT_EQ(drains, row.drains ? 1u : 0u) << "code " << row.code;
      }
    }
  }
}

// Codes 12/13 and 22/23: full access for one region, its old permission kept and put back.
TEST(CoprocessorRoutines, PermissionSwapGivesFullAccessAndRestores) {
  struct Row {
    t_kidFuncCode get, resume;
    Cp15Reg reg;
    u32 saved_byte;
  };
  const Row rows[] = {{12, 13, CP15_IPERM, 4}, {22, 23, CP15_DPERM, 5}};
  for (const Row& row : rows) {
    u32 during = 0, after = 0;
    t_SCCPermSwap swap{};
    run_on_core([&] {
      boot_scc();
      cp15_write(row.reg, 0x11111511);
      swap.aucBytes[0] = 2;
      kid3_04Ioctl(SCC, 0, row.get, reinterpret_cast<t_kidArg>(&swap));
      during = cp15_read(row.reg);
      kid3_04Ioctl(SCC, 0, row.resume, reinterpret_cast<t_kidArg>(&swap));
      after = cp15_read(row.reg);
    });
    EXPECT_EQ(during, 0x11111311u) << "code " << row.get;
    EXPECT_EQ(swap.aucBytes[row.saved_byte], 5u) << "code " << row.get;
    EXPECT_EQ(after, 0x11111511u) << "code " << row.resume;
  }
}

}  // namespace
