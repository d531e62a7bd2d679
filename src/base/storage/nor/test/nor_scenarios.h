// The everyday scenarios of the NOR file system through the file calls, written against a
// small description of the volume so that they run on the flash model through the driver
// double and on the chip model through each flash-driver adapter alike.
// (Include after the file system's own headers: the host's define st_atime and friends.)
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "storage/ffs.h"
#include "storage/nor.h"
#include "test/nor_fixture.h"

namespace tffs {
namespace nor_scenarios {

using nor_fixture::get;
using nor_fixture::list;
using nor_fixture::pattern;
using nor_fixture::put;

struct ScenarioVolume {
  std::string name;
  u32 sect_size;                 // payload bytes per sector
  u32 num_sects;
  u32 min_avail;                 // free sectors at least, with two small files
  std::function<int()> reboot;   // a power cycle (or the nearest the harness has); 0 when mounted again
  std::string path(const std::string& rest) const { return "/" + name + "/" + rest; }
};

inline void files_and_directories(ScenarioVolume& vol) {
  auto p = [&](const std::string& rest) { return vol.path(rest); };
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
  ASSERT_EQ(unmount(vol.name.c_str()), 0);
  ASSERT_EQ(mount(vol.name.c_str()), 0);
  EXPECT_EQ(list(p("")), std::vector<std::string>{"b.txt"});
  EXPECT_EQ(get(p("b.txt")), "hello");
  ASSERT_EQ(vol.reboot(), 0) << "a power cycle mounts too";
  EXPECT_EQ(get(p("b.txt")), "hello");
}

// The other calls the file layer forwards: current directory, links, access and modes,
// volume statistics and cleaning, and the removal of a volume.
inline void cwd_links_modes_and_volume_calls(ScenarioVolume& vol) {
  auto p = [&](const std::string& rest) { return vol.path(rest); };
  ASSERT_EQ(mkdir(p("d").c_str(), 0x1C0), 0);
  ASSERT_EQ(put(p("d/f"), "12345"), 0);
  ASSERT_EQ(chdir(p("d").c_str()), 0);
  char cwd[64];
  EXPECT_EQ(std::string(getcwd(cwd, sizeof cwd)), "/" + vol.name + "/d/");
  EXPECT_EQ(get("f"), "12345") << "a relative path starts at the current directory";
  EXPECT_EQ(rmdir(p("d").c_str()), -1);
  EXPECT_EQ(GetErrno(), FS_EEXIST) << "a directory with children";
  ASSERT_EQ(mkdir(p("d/empty").c_str(), 0x1C0), 0);
  ASSERT_EQ(chdir("empty"), 0);
  EXPECT_EQ(rmdir(p("d/empty").c_str()), -1);
  EXPECT_EQ(GetErrno(), FS_EBUSY) << "the task's current directory";
  ASSERT_EQ(chdir("/"), 0);
  EXPECT_EQ(rmdir(p("d/empty").c_str()), 0);

  ASSERT_EQ(link(p("d/f").c_str(), p("g").c_str()), 0);
  struct stat st{};
  ASSERT_EQ(stat(p("g").c_str(), &st), 0);
  EXPECT_EQ(st.st_nlink, 2u);
  EXPECT_EQ(unlink(p("d/f").c_str()), 0);
  EXPECT_EQ(get(p("g")), "12345") << "the data stays with the other name";
  EXPECT_EQ(link(p("d").c_str(), p("e").c_str()), -1) << "no second name for a directory";
  EXPECT_EQ(GetErrno(), FS_EPERM);

  EXPECT_EQ(access(p("g").c_str(), 1), 0);
  EXPECT_EQ(chmod(p("g").c_str(), 0x100), 0);  // read only for its owner
  EXPECT_EQ(access(p("g").c_str(), 1), -1);
  EXPECT_EQ(GetErrno(), FS_EACCES);
  EXPECT_EQ(open(p("g").c_str(), FS_O_WRONLY), -1);
  EXPECT_EQ(GetErrno(), FS_EACCES);
  EXPECT_EQ(get(p("g")), "12345");

  DIR* dir = opendir(p("").c_str());
  ASSERT_NE(dir, nullptr);
  std::vector<std::string> seen;
  while (dirent* e = readdir_stat(dir, &st)) seen.push_back(std::string(e->d_name) + ((st.st_mode & FS_S_IFDIR) ? "/" : ""));
  closedir(dir);
  EXPECT_EQ(seen, (std::vector<std::string>{"g", "d/"}));

  union vstat vs{};
  ASSERT_EQ(vstat(vol.name.c_str(), &vs), 0);
  EXPECT_EQ(vs.ffs.sect_size, vol.sect_size);
  EXPECT_EQ(vs.ffs.num_sects, vol.num_sects);
  EXPECT_EQ(vs.ffs.used_sects, 1u);
  EXPECT_GT(vs.ffs.avail_sects, vol.min_avail);
  EXPECT_GE(vclean(vol.name.c_str()), 0);
  EXPECT_EQ(get(p("g")), "12345");

  ASSERT_EQ(FfsDelVol(vol.name.c_str()), 0);
  EXPECT_EQ(get(p("g")).substr(0, 6), "<errno") << "the volume is gone";
  EXPECT_EQ(FfsDelVol(vol.name.c_str()), -1);
  EXPECT_EQ(GetErrno(), FS_ENOENT);
  ASSERT_EQ(vol.reboot(), 0);
  EXPECT_EQ(get(p("g")), "12345") << "removal unmounted it with its data";
}

}  // namespace nor_scenarios
}  // namespace tffs
