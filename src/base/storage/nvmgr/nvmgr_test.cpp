// The NV manager on the parameter volume with the storage processes: the block layout,
// the files laid out from the factory values, the write permission of blocks 0 to 7 and of
// the initialisation file, the full reset, the log, a damaged data file rebuilt, and
// writes that survive a power-on of the image.
#include "storage/ffs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/machine.h"
#include "storage/nvmgr.h"
#include "storage_kit.h"

namespace {

VkOptions volumes_only(bool wipe = true) {
  VkOptions o;
  o.sections = 0;
  o.wipe_flash = wipe;
  return o;
}

bool has_trace(const std::string& part) {
  for (const VkTrace& t : g_vk_traces) {
    if (t.text.find(part) != std::string::npos) return true;
  }
  return false;
}

TEST(NvManager, BlockPositionsAndSizes) {
  struct Row {
    u16 block;
    u32 pos, size;
  };
  const Row rows[] = {{0, 0, 32}, {8, 256, 1}, {9, 257, 1060}, {98, 11090, 4}, {153, 25608, 18736}};
  vk_Run(volumes_only(), [] {}, nullptr, VTIME_NS_PER_S);
  for (const Row& r : rows) {
    EXPECT_EQ(Nvmgr0_GetNvBlockPos(r.block), r.pos) << r.block;
    EXPECT_EQ(ga_NvmgrNvSizeTable[r.block], r.size) << r.block;
  }
  EXPECT_EQ(Nvmgr0_GetNvBlockPos(153) + ga_NvmgrNvSizeTable[153], NVMGR_TOTAL_SIZE);
}

TEST(NvManager, FilesAreLaidOutReadAndWrittenAndTheLogKeepsWrites) {
  std::vector<u8> b153, b12_after;
  u16 log_after_read = 0xFFFF, log_after_write = 0xFFFF;
  std::vector<u8> data_file;
  const MachineStop stop = vk_Run(volumes_only(), [&] {
    vk_WaitPowerOn();
    b153.assign(18736, 0xAA);
    EXPECT_EQ(Nvmgr0_AccessNvBlock(153, b153.data(), NVMGR_MODE_READ, 0), NVMGR_ERROR_NO);
    log_after_read = gs_NvmgrErrorLog.LogPos;
    std::vector<u8> v(38);
    for (u32 i = 0; i < v.size(); ++i) v[i] = u8(i + 1);
    EXPECT_EQ(Nvmgr0_AccessNvBlock(12, v.data(), NVMGR_MODE_WRITE, 0), NVMGR_ERROR_NO);
    log_after_write = gs_NvmgrErrorLog.LogPos;
    b12_after.assign(38, 0);
    EXPECT_EQ(Nvmgr0_AccessNvBlock(12, b12_after.data(), NVMGR_MODE_READ, 0), NVMGR_ERROR_NO);
    data_file = vk_ReadFile("/sysv/a/customer/nvmgr/NvData.dat");
    EXPECT_EQ(Nvmgr0_IsNvBlockDefaultNv(12), 0);
    EXPECT_EQ(Nvmgr0_IsNvBlockDefaultNv(13), 1);
  });
  EXPECT_EQ(stop, MACHINE_STOP_TIME);
  EXPECT_EQ(b153, std::vector<u8>(18736, 0)) << "factory values: zeros";
  EXPECT_EQ(log_after_read, 0) << "a successful read is not logged";
  EXPECT_EQ(log_after_write, 1);
  EXPECT_EQ(gs_NvmgrErrorLog.LogInfo[0].v_ID, 12);
  EXPECT_EQ(gs_NvmgrErrorLog.LogInfo[0].v_ErrCode, NVMGR_ERROR_NO);
  EXPECT_EQ(b12_after[0], 1);
  EXPECT_EQ(b12_after[37], 38);
  ASSERT_EQ(data_file.size(), NVMGR_TOTAL_SIZE);
  EXPECT_EQ(data_file[Nvmgr0_GetNvBlockPos(12) + 37], 38);
  EXPECT_TRUE(has_trace("laying out /a/customer/nvmgr/NvInit.dat"));
}

TEST(NvManager, SwitchingFilesClosesAndReopensOnce) {
  vk_Run(volumes_only(), [&] {
    vk_WaitPowerOn();
    u8 a[32], b[32];
    EXPECT_EQ(Nvmgr0_AccessNvBlock(3, a, NVMGR_MODE_READ, 1), NVMGR_ERROR_NO);
    EXPECT_EQ(Nvmgr0_AccessNvBlock(3, b, NVMGR_MODE_READ, 0), NVMGR_ERROR_NO);
  });
  int infos = 0;
  for (const VkTrace& t : g_vk_traces) infos += t.text.find("[Info] Nvmgr0_AccessNvBlock") != std::string::npos;
  EXPECT_EQ(infos, 1);
}

// Block 5 outside a full reset: -25 and the fatal report 0x86EE0019.
TEST(NvManager, WritingAFunctionBlockOutsideAFullResetIsFatal) {
  t_NvmgrErrorCode r = NVMGR_ERROR_NO;
  const MachineStop stop = vk_Run(volumes_only(), [&] {
    vk_WaitPowerOn();
    u8 v[32] = {1};
    r = Nvmgr0_AccessNvBlock(5, v, NVMGR_MODE_WRITE, 0);
  });
  EXPECT_EQ(stop, MACHINE_STOP_RESTART);
  EXPECT_EQ(machine_restart_cause(), 0x86EE0019u);
  EXPECT_TRUE(has_trace("[ERR] Nvmgr0_AccessNvBlock : nv function cannot be changed"));
}

// A full reset writes every block but 98 from the initialisation file.
TEST(NvManager, AFullResetLeavesBlock98) {
  std::vector<u8> b98, b97, b5;
  vk_Run(volumes_only(), [&] {
    vk_WaitPowerOn();
    u8 v98[4] = {9, 8, 7, 6};
    u8 v97[23];
    for (u8& x : v97) x = 0x55;
    EXPECT_EQ(Nvmgr0_AccessNvBlock(98, v98, NVMGR_MODE_WRITE, 0), NVMGR_ERROR_NO);
    EXPECT_EQ(Nvmgr0_AccessNvBlock(97, v97, NVMGR_MODE_WRITE, 0), NVMGR_ERROR_NO);
    Nvmgr0_ResetFull();
    b98.assign(4, 0);
    b97.assign(23, 0xFF);
    b5.assign(32, 0xFF);
    Nvmgr0_AccessNvBlock(98, b98.data(), NVMGR_MODE_READ, 0);
    Nvmgr0_AccessNvBlock(97, b97.data(), NVMGR_MODE_READ, 0);
    Nvmgr0_AccessNvBlock(5, b5.data(), NVMGR_MODE_READ, 0);
  });
  EXPECT_EQ(b98, (std::vector<u8>{9, 8, 7, 6}));
  EXPECT_EQ(b97, std::vector<u8>(23, 0));
  EXPECT_EQ(b5, std::vector<u8>(32, 0));
  EXPECT_TRUE(has_trace("Nvmgr0_ResetFull is started"));
}

// Writes survive a power-on; a short data file is rebuilt from the initialisation file and
// reported, not fatal.
TEST(NvManager, WritesSurviveAPowerOnAndAShortDataFileIsRebuilt) {
  u8 back[36] = {};
  vk_Run(volumes_only(), [&] {
    vk_WaitPowerOn();
    u8 v[36];
    for (u32 i = 0; i < sizeof v; ++i) v[i] = u8(100 + i);
    EXPECT_EQ(Nvmgr0_AccessNvBlock(11, v, NVMGR_MODE_WRITE, 0), NVMGR_ERROR_NO);
  });
  vk_Run(volumes_only(false), [&] {
    vk_WaitPowerOn();
    EXPECT_EQ(Nvmgr0_AccessNvBlock(11, back, NVMGR_MODE_READ, 0), NVMGR_ERROR_NO);
  });
  EXPECT_EQ(back[0], 100);
  EXPECT_EQ(back[35], 135);
  // The data file cut short behind the manager's back.
  std::vector<u8> rebuilt;
  const MachineStop stop = vk_Run(volumes_only(false), [&] {
    vk_WaitPowerOn();
    const int fd = tffs::open("/sysv/a/customer/nvmgr/NvData.dat", tffs::FS_O_RDWR);
    tffs::ftruncate(fd, 1000);
    tffs::close(fd);
    u8 v[36];
    EXPECT_EQ(Nvmgr0_AccessNvBlock(11, v, NVMGR_MODE_READ, 0), NVMGR_ERROR_NO);
    rebuilt.assign(v, v + sizeof v);
  });
  EXPECT_EQ(stop, MACHINE_STOP_TIME);
  EXPECT_EQ(rebuilt, std::vector<u8>(36, 0)) << "the factory value from the initialisation file";
  const std::vector<u32> reports = vk_NonFatalReports();
  EXPECT_NE(std::find(reports.begin(), reports.end(), NVMGR_REPORT_DATA_REBUILT), reports.end());
}

}  // namespace
