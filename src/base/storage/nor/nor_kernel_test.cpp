// The NOR file system on the real kernel and adaptation layer, on the virtual machine:
// the image's module list, a volume formatted, written and remounted from two tasks, and
// a few power cuts. (The thousands of cuts run on the adaptation layer's double.)
#include "storage/ffs.h"
#include "storage/fsys.h"
#include "storage/nor.h"
#include "storage/tffsal.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "test/fs_kernel_kit.h"
#include "fsys_test_access.h"
#include "tffsal_test_access.h"
#include "kernel/rtk_config.h"
#include "rtk_testkit.h"
#include "platform/bus.h"
#include "platform/cpu.h"
#include "platform/machine.h"
#include "platform/nor_flash_backend.h"
#include "platform/vtime.h"
#include "test/nor_driver_double.h"

namespace tffs {
namespace {

using fs_kernel_kit::g_log;
using fs_kernel_kit::g_reports;
using fs_kernel_kit::kTaskA;
using fs_kernel_kit::kTaskB;
using fs_kernel_kit::note;

NorFlash* g_flash;

int put(const std::string& path, const std::string& data) {
  const int fd = open(path.c_str(), FS_O_CREAT | FS_O_TRUNC | FS_O_WRONLY, 0x1C0);
  if (fd < 0) return -1;
  const int n = write(fd, data.data(), u32(data.size()));
  const int c = close(fd);
  return n == int(data.size()) && c == 0 ? 0 : -1;
}

std::string get(const std::string& path) {
  const int fd = open(path.c_str(), FS_O_RDONLY);
  if (fd < 0) return "<errno " + std::to_string(GetErrno()) + ">";
  char buf[4096];
  const int n = read(fd, buf, sizeof buf);
  close(fd);
  return n < 0 ? "<errno " + std::to_string(GetErrno()) + ">" : std::string(buf, u32(n));
}

// The image's module list, the NOR volume added over the model.
void start_nor() {
  EXPECT_EQ(InitFFS2(), 0);
  const FfsVol d = nor_double::describe("nor", g_flash);
  EXPECT_EQ(FfsAddVol(&d), 0);
}

class NorOnKernel : public ::testing::Test {
 protected:
  void SetUp() override {
    fs_kernel_kit::reset_file_layer(ModuleList);
    g_flash = nor_flash_create(0x04000000, 8192, 16, 256);
  }
  void TearDown() override {
    nor_flash_destroy(g_flash);
    EXPECT_TRUE(g_rtk_reports.empty()) << "kernel misuse report " << std::hex << g_rtk_reports[0].word;
    EXPECT_TRUE(g_reports.empty()) << "error report " << std::hex << g_reports[0].second;
  }
  static void Run(void (*a)(), void (*b)()) { fs_kernel_kit::run_two_tasks(a, b); }
};

// Task A formats, mounts and writes, then lets the lower task B write beside it; both
// files survive a remount.
TEST_F(NorOnKernel, TwoTasksWriteAVolumeThatSurvivesARemount) {
  static std::string a_read, b_read, after;
  Run(
      [] {
        start_nor();
        EXPECT_EQ(format("nor"), 0);
        EXPECT_EQ(mount("nor"), 0);
        EXPECT_EQ(mkdir("/nor/a", 0x1C0), 0);
        note("A mounted");
        EXPECT_EQ(put("/nor/a/one", std::string(3000, 'a')), 0);
        a_read = get("/nor/a/one");
        note("A wrote");
        RtkSuspendTask(kTaskA);  // B, the lower task, runs now
        EXPECT_EQ(unmount("nor"), 0);
        EXPECT_EQ(mount("nor"), 0);
        after = get("/nor/a/one") + "|" + get("/nor/b");
        note("A remounted");
      },
      [] {
        EXPECT_EQ(put("/nor/b", "written by B"), 0);
        b_read = get("/nor/b");
        note("B wrote");
        RtkResumeTask(kTaskA);
      });
  EXPECT_EQ(g_log, (std::vector<std::string>{"A mounted", "A wrote", "B wrote", "A remounted"}));
  EXPECT_EQ(a_read, std::string(3000, 'a'));
  EXPECT_EQ(b_read, "written by B");
  EXPECT_EQ(after, std::string(3000, 'a') + "|written by B");
}

// A few power cuts on the kernel: after each, the volume mounts again and the file holds
// its old content, its new content, or nothing (the truncating open is synced before the
// write), never anything else.
TEST_F(NorOnKernel, PowerCutsLeaveOldOrNewContent) {
  static int checked;
  static std::vector<std::string> bad;
  Run(
      [] {
        start_nor();
        EXPECT_EQ(format("nor"), 0);
        EXPECT_EQ(mount("nor"), 0);
        std::string current(500, '0');
        EXPECT_EQ(put("/nor/f", current), 0);
        for (int cut = 0; cut < 24; cut++) {
          const std::string next(500 + 37 * cut, char('a' + cut % 26));
          nor_flash_cut_after_writes(g_flash, cut % 12);
          const bool done = put("/nor/f", next) == 0 && nor_flash_powered(g_flash);
          nor_flash_power_on(g_flash);
          unmount("nor");
          if (mount("nor") != 0) {
            bad.push_back("cut " + std::to_string(cut) + ": no mount, errno " + std::to_string(GetErrno()));
            break;
          }
          const std::string got = get("/nor/f");
          if (got != current && got != next && !got.empty()) bad.push_back("cut " + std::to_string(cut) + ": " + got.substr(0, 16));
          if (done && got != next) bad.push_back("cut " + std::to_string(cut) + ": a completed write was lost");
          current = got;
          checked++;
        }
      },
      nullptr);
  EXPECT_EQ(checked, 24);
  EXPECT_TRUE(bad.empty()) << bad.front();
}

}  // namespace
}  // namespace tffs
