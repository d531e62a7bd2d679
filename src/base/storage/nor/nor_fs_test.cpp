// The NOR file system through the file calls: the everyday operations, remounts, and the
// edge cases of its design as one table.
// The file system's headers come before the host's (glibc defines st_atime and friends).
#include "nor_test_access.h"
#include "test/nor_fixture.h"

#include <gtest/gtest.h>

namespace tffs {
namespace {

using nor_fixture::get;
using nor_fixture::list;
using nor_fixture::pattern;
using nor_fixture::put;

class NorFs : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(vol.boot(true), 0) << "format and mount: errno " << GetErrno(); }
  void TearDown() override {
    EXPECT_EQ(tffsal_double::asserts(), 0) << "an internal assertion failed";
    EXPECT_EQ(nor_flash_stats(vol.flash()).misuses, 0u) << "a program asked a 0 bit to become 1";
  }
  std::string p(const std::string& rest) { return vol.path(rest); }
  nor_fixture::Volume vol;
};

TEST_F(NorFs, FilesAndDirectoriesThroughTheFileCalls) {
  ASSERT_EQ(mkdir(p("docs").c_str(), 0x1C0), 0);
  ASSERT_EQ(put(p("docs/a.txt"), "hello world"), 0);
  const std::string big = pattern(1, 3000);  // several sectors
  ASSERT_EQ(put(p("docs/big"), big), 0);
  EXPECT_EQ(get(p("docs/a.txt")), "hello world");
  EXPECT_EQ(get(p("docs/big")), big);

  // seek, overwrite in the middle, read back
  const int fd = open(p("docs/big").c_str(), FS_O_RDWR);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(lseek(fd, 1000, FS_SEEK_SET), 1000);
  EXPECT_EQ(write(fd, "XYZ", 3), 3);
  EXPECT_EQ(lseek(fd, -3, FS_SEEK_CUR), 1000);
  char buf[4] = {};
  EXPECT_EQ(read(fd, buf, 3), 3);
  EXPECT_STREQ(buf, "XYZ");
  EXPECT_EQ(ftruncate(fd, 1500), 0);
  EXPECT_EQ(close(fd), 0);
  std::string expect = big.substr(0, 1500);
  expect.replace(1000, 3, "XYZ");
  EXPECT_EQ(get(p("docs/big")), expect);

  struct stat st{};
  EXPECT_EQ(stat(p("docs/big").c_str(), &st), 0);
  EXPECT_EQ(st.st_size, 1500);
  EXPECT_EQ(truncate(p("docs/a.txt").c_str(), 5), 0);
  EXPECT_EQ(renameFFS(p("docs/a.txt").c_str(), p("b.txt").c_str()), 0);
  EXPECT_EQ(list(p("")), (std::vector<std::string>{"b.txt", "docs"}));
  EXPECT_EQ(list(p("docs")), std::vector<std::string>{"big"});
  EXPECT_EQ(unlink(p("docs/big").c_str()), 0);
  EXPECT_EQ(rmdir(p("docs").c_str()), 0);

  // Everything above was synced as it happened: a remount finds it.
  ASSERT_EQ(unmount(vol.name()), 0);
  ASSERT_EQ(mount(vol.name()), 0);
  EXPECT_EQ(list(p("")), std::vector<std::string>{"b.txt"});
  EXPECT_EQ(get(p("b.txt")), "hello");
  ASSERT_EQ(vol.reboot(), 0) << "a power cycle mounts too";
  EXPECT_EQ(get(p("b.txt")), "hello");
}

}  // namespace
}  // namespace tffs
