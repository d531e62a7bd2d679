// The adaptation layer on the real kernel, on the virtual machine: per-task errno and
// current directory (also through the file calls, from two tasks), the named semaphore
// table and its fatal reports, blocking and non-blocking takes, memory from the kernel's
// dynamic pools, the volume registry, and the start of the file layer.
#include "storage/ffs.h"
#include "storage/fileserver.h"
#include "storage/fsys.h"
#include "storage/tffsal.h"

#include <gtest/gtest.h>

#include "clock/hclk.h"
#include "klib/ost.h"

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
#include "platform/vtime.h"
#include "test/memfs.h"

namespace tffs {
namespace {

using fs_kernel_kit::g_log;
using fs_kernel_kit::g_reports;
using fs_kernel_kit::kTaskA;
using fs_kernel_kit::kTaskB;
using fs_kernel_kit::note;

const FsModuleFn kTestModules[FS_NUM_MODULES] = {memfs::module};

class OnKernel : public ::testing::Test {
 protected:
  void SetUp() override {
    memfs::reset();
    fs_kernel_kit::reset_file_layer(kTestModules);
  }
  void TearDown() override {
    fsys_ModuleTable = ModuleList;
    EXPECT_TRUE(g_rtk_reports.empty()) << "kernel misuse report " << std::hex << g_rtk_reports[0].word;
  }
  static void Run(void (*a)(), void (*b)()) { fs_kernel_kit::run_two_tasks(a, b); }
};

// errno and the current directory belong to the task that set them; a task that never
// failed reads 0.
TEST_F(OnKernel, ErrnoAndCurrentDirectoryArePerTask) {
  static int a_errno_after;
  static int b_errno_before;
  static void* b_cwd;
  Run(
      [] {
        SetErrno(FS_ENOENT);
        int fake_volume;
        FsSaveCWD(&fake_volume, nullptr);
        EXPECT_EQ(getTaskId(), kTaskA);
        RtkSuspendTask(kTaskA);  // let task B run
        a_errno_after = GetErrno();
      },
      [] {
        b_errno_before = GetErrno();
        void* dir;
        FsReadCWD(&b_cwd, &dir);
        SetErrno(FS_EXDEV);
        RtkResumeTask(kTaskA);
      });
  EXPECT_EQ(b_errno_before, 0);
  EXPECT_EQ(b_cwd, nullptr);
  EXPECT_EQ(a_errno_after, FS_ENOENT);
}

// The file calls from two tasks: task A blocks on the file-system lock that task B holds,
// runs on when B gives it back, and each task then reads its own errno.
TEST_F(OnKernel, FileCallsFromTwoTasks) {
  memfs::add_volume("a");
  static int a_errno;
  static int b_errno;
  Run(
      [] {
        RtkSuspendTask(kTaskA);  // B first
        note("A opens");
        EXPECT_EQ(open("/a/none", FS_O_RDONLY), -1);
        a_errno = GetErrno();
        note("A failed");
      },
      [] {
        EXPECT_EQ(mount("a"), 0);
        EXPECT_EQ(semPend(FileSysSem, TFFSAL_WAIT_FOREVER), 0);
        RtkResumeTask(kTaskA);  // A pre-empts B and waits for the lock
        note("B releases");
        semPost(FileSysSem);    // A pre-empts B again, fails its open and parks
        const int fd = open("/a/made-by-b", FS_O_CREAT | FS_O_RDWR, 0);
        note(fd == 0 ? "B opened 0" : "B failed");
        b_errno = GetErrno();
        EXPECT_EQ(write(fd, "x", 1), 1);
        EXPECT_EQ(close(fd), 0);
      });
  EXPECT_EQ(g_log, (std::vector<std::string>{"A opens", "B releases", "A failed", "B opened 0"}));
  EXPECT_EQ(a_errno, FS_ENOENT);
  EXPECT_EQ(b_errno, 0) << "B never failed: A's error must not show in B";
  EXPECT_TRUE(memfs::exists("a", "made-by-b"));
}

// A task that waits on a taken semaphore resumes when its holder gives it back.
TEST_F(OnKernel, SemPendWaitsForThePost) {
  static int sem_id;
  Run(
      [] {
        RtkSuspendTask(kTaskA);  // B first
        note("A waits");
        EXPECT_EQ(semPend(sem_id, TFFSAL_WAIT_FOREVER), 0);
        note("A has it");
      },
      [] {
        sem_id = semCreate("lock", 1, 0);
        EXPECT_EQ(semPend(sem_id, TFFSAL_WAIT_FOREVER), 0);
        EXPECT_EQ(semPend(sem_id, TFFSAL_NO_WAIT), -1) << "taken: refused at once";
        RtkResumeTask(kTaskA);
        note("B posts");
        semPost(sem_id);
        note("B done");
      });
  EXPECT_EQ(g_log, (std::vector<std::string>{"A waits", "B posts", "A has it", "B done"}));
}

TEST_F(OnKernel, SemaphoreTable) {
  Run(
      [] {
        // InitFFS took the first slot for the file-system lock.
        EXPECT_EQ(FileSysSem, TFFSAL_SEM_FIRST);
        std::vector<int> ids;
        for (int i = 1; i < TFFSAL_NUM_SEMS; i++) ids.push_back(semCreate(("s" + std::to_string(i)).c_str(), 0, 0));
        EXPECT_EQ(ids.front(), TFFSAL_SEM_FIRST + 1);
        EXPECT_EQ(ids.back(), TFFSAL_SEM_FIRST + TFFSAL_NUM_SEMS - 1);
        EXPECT_EQ(semCreate("one-too-many", 1, 0), 0);
        // A count-0 semaphore counts up and down; a take of an empty one fails at once.
        EXPECT_EQ(semPend(ids[0], TFFSAL_NO_WAIT), -1);
        EXPECT_EQ(semPost(ids[0]), 0);
        EXPECT_EQ(semPend(ids[0], TFFSAL_NO_WAIT), 0);
        EXPECT_EQ(semPend(ids[0], TFFSAL_NO_WAIT), -1) << "a failed take leaves the count as it was";
        int freed = ids[3];
        EXPECT_EQ(semDelete(&freed), 0);
        EXPECT_EQ(semCreate("reused", 1, 0), ids[3]) << "a deleted slot is taken again";
        EXPECT_EQ(semCreate("reused", 1, 0), 0);
        EXPECT_EQ(semCreate("opt", 1, 7), 0);
        EXPECT_EQ(semPend(319, TFFSAL_NO_WAIT), -1);
        EXPECT_EQ(semPost(342), -1);
        EXPECT_EQ(semPend(ids[0], 5), -1);
        int gone = ids[5];
        semDelete(&gone);
        EXPECT_EQ(semPost(ids[5]), -1);
      },
      nullptr);
  const std::vector<std::pair<u8, u32>> expected = {
      {1, TFFSAL_SEM_TABLE_FULL}, {1, TFFSAL_SEM_DUPLICATE}, {1, TFFSAL_SEM_OPTION}, {1, TFFSAL_SEM_BAD_ID},
      {1, TFFSAL_SEM_BAD_ID},     {1, TFFSAL_SEM_BAD_WAIT},  {1, TFFSAL_SEM_FREE_SLOT},
  };
  EXPECT_EQ(g_reports, expected);
}

TEST_F(OnKernel, MemoryComesFromTheDynamicPoolsAndGoesBack) {
  static u32 free0_before, free1_before;
  Run(
      [] {
        free0_before = Rtk50_13AvailableDynPoolSize(0);
        free1_before = Rtk50_13AvailableDynPoolSize(1);
        std::vector<void*> blocks;
        for (u32 size : {1u, 7u, 24u, 100u, 600u, 4096u, 70000u}) {
          void* p = mallocAL(size);
          ASSERT_NE(p, nullptr);
          EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 8, 0u) << "host structures need 8-byte alignment";
          std::memset(p, 0x5A, size);
          blocks.push_back(p);
        }
        u8* z = static_cast<u8*>(callocAL(10, 30));
        for (int i = 0; i < 300; i++) ASSERT_EQ(z[i], 0);
        blocks.push_back(z);
        for (void* p : blocks) freeAL(p);
        EXPECT_EQ(Rtk50_13AvailableDynPoolSize(0), free0_before);
        EXPECT_EQ(Rtk50_13AvailableDynPoolSize(1), free1_before);
        EXPECT_EQ(mallocAL(16u << 20), nullptr);  // more than the largest dynamic pool
        EXPECT_EQ(callocAL(0x10000, 0x10000), nullptr);
      },
      nullptr);
  EXPECT_EQ(g_reports, (std::vector<std::pair<u8, u32>>{{1, TFFSAL_NO_MEM}, {1, TFFSAL_NO_MEM}}));
}

TEST_F(OnKernel, VolumeRegistry) {
  Run(
      [] {
        t_volume_list* v = tffsal_register_volume(2, "nor0", 0x20000, 512, 0x00400000, 0x00800000);
        ASSERT_NE(v, nullptr);
        EXPECT_STREQ(v->def.name, "nor0");
        EXPECT_EQ(v->def.page_size_wr, 512u);
        EXPECT_EQ(v->def.page_size_rd, 512u);
        EXPECT_EQ(v->def.mem_base, 0x00400000u);
        EXPECT_EQ(v->def.mem_limit, 0x00C00000u);
        tffsal_register_volume(2, "nor1", 0x20000, 512, 0, 0x100000);
        EXPECT_EQ(find_named_volume("nor0"), v);
        EXPECT_EQ(tffsal_register_volume(2, "nor0", 1, 1, 0, 1), nullptr);
        tffsal_unregister_volume("nor0");
        EXPECT_EQ(find_named_volume("nor0"), nullptr);
        EXPECT_NE(find_named_volume("nor1"), nullptr);
        tffsal_unregister_volume("nor0");
        tffsal_unregister_volume("nor1");
        AssertError(__LINE__, __FILE__);
        u32 user, group;
        FsGetId(&user, &group);
        EXPECT_EQ(user, 1u);
        EXPECT_EQ(group, 1u);
      },
      nullptr);
  EXPECT_EQ(g_reports, (std::vector<std::pair<u8, u32>>{
                           {1, TFFSAL_VOLUME_REGISTERED}, {1, TFFSAL_VOLUME_UNKNOWN}, {1, TFFSAL_ASSERT}}));
}

TEST_F(OnKernel, StartOfTheFileLayer) {
  static bool ran;
  ran = false;
  Run(
      [] {
        ran = true;
        EXPECT_EQ(Files[FS_ROOT_BLOCK].ioctl, RootIoctl);
        EXPECT_EQ(Files[FS_ROOT_BLOCK].flags, FS_FCB_DIR);
        for (int i = 0; i < FS_NUM_FILES; i++) EXPECT_TRUE(IsFreeFCB(&Files[i]));
        EXPECT_EQ(InitFFS2(), 0);
        char cwd[4];
        EXPECT_STREQ(getcwd(cwd, sizeof cwd), "/");
        // The time of day is the clock handler's estimate: its counter at the last minute
        // (2009-01-01 00:00:00) and the system time since (2000 frames, 9.23 s).
        v_clk_RTCCount = 1230768000;
        v_clk_OSSystemCount = ost0_1GetSysTime();
        ost0_2IncSysTime(2000);
        u32 t = 0;
        EXPECT_EQ(timeAL(&t), 1230768009u);
        EXPECT_EQ(t, 1230768009u);
      },
      nullptr);
  EXPECT_TRUE(ran);
  EXPECT_TRUE(g_reports.empty());
}

// The file server takes whatever reaches its mailbox and gives it back to its pool.
TEST_F(OnKernel, FileServerTaskReleasesWhatItReceives) {
  static void* msg;
  Run(
      [] {
        RtkSuspendTask(kTaskA);
        msg = RtkGetMemory(16);
        RtkLinkMemory(msg);  // keep a reference to look at the block afterwards
        EXPECT_EQ(RtkSend(kTaskB, msg), RTK_OK);
      },
      [] {
        RtkResumeTask(kTaskA);
        Fs10_00FileServer();
      });
  EXPECT_EQ(v_CurrentTask, kTaskB);
  ASSERT_NE(msg, nullptr);
  const t_RtkCluster* header = reinterpret_cast<const t_RtkCluster*>(static_cast<u8*>(msg) - sizeof(t_RtkCluster));
  EXPECT_EQ(header->v_Linkcounter, 1) << "the file server must release the message it received";
  EXPECT_EQ(fVmi05_02FssFvmInterfaceProcess(nullptr), 0u);
}

}  // namespace
}  // namespace tffs
