// The file calls, the open-file table and the path resolution, against the in-memory
// test module (test/memfs) and the test double of the adaptation layer.
#include "storage/ffs.h"
#include "storage/fsys.h"
#include "storage/tffsal.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "fsys_test_access.h"
#include "test/memfs.h"
#include "test/tffsal_double.h"

// The tests live in namespace tffs so that the file calls are found before the host's.
namespace tffs {
namespace {

const FsModuleFn kTestModules[FS_NUM_MODULES] = {memfs::module};

class FileCalls : public ::testing::Test {
 protected:
  void SetUp() override {
    tffsal_double::reset();
    memfs::reset();
    std::memset(Files, 0, sizeof Files);
    MountedList = {};
    FsMaxOpen = 0;
    fsys_ModuleTable = kTestModules;
    ASSERT_EQ(InitFFSForTest(), 0);
    memfs::add_volume("a");
    memfs::add_volume("b");
  }
  void TearDown() override {
    fsys_ModuleTable = ModuleList;
    EXPECT_EQ(tffsal_double::asserts(), 0);
    EXPECT_EQ(tffsal_double::would_block(), 0) << "a call left FileSysSem taken";
    EXPECT_EQ(tffsal_double::sem_value(FileSysSem), 1) << "FileSysSem not given back";
  }
  static int InitFFSForTest() { return int(FsModule(kInitMod)); }

  static int make(const char* path, const char* text) {
    const int fd = open(path, FS_O_CREAT | FS_O_RDWR, 0);
    if (fd < 0) return -1;
    const int n = write(fd, text, u32(std::strlen(text)));
    close(fd);
    return n;
  }

  static std::string slurp(const char* path) {
    const int fd = open(path, FS_O_RDONLY);
    if (fd < 0) return "<open failed>";
    char buf[256] = {};
    const int n = read(fd, buf, sizeof buf - 1);
    close(fd);
    return n < 0 ? "<read failed>" : std::string(buf, u32(n));
  }
};

TEST_F(FileCalls, OpenWriteSeekReadCloseStat) {
  ASSERT_EQ(mount("a"), 0);
  const int fd = open("/a/notes.txt", FS_O_CREAT | FS_O_RDWR, 0);
  ASSERT_EQ(fd, 0);
  EXPECT_EQ(write(fd, "hello world", 11), 11);
  EXPECT_EQ(lseek(fd, 6, FS_SEEK_SET), 6);
  char buf[8] = {};
  EXPECT_EQ(read(fd, buf, 5), 5);
  EXPECT_STREQ(buf, "world");
  struct stat st{};
  EXPECT_EQ(fstat(fd, &st), 0);
  EXPECT_EQ(st.st_size, 11);
  EXPECT_EQ(close(fd), 0);
  EXPECT_EQ(memfs::counters().open_files, 0);
  EXPECT_EQ(memfs::counters().last_release_access, FS_ACC_RDWR + FS_ACC_LAST_CLOSE);
  EXPECT_EQ(stat("/a/notes.txt", &st), 0);
  EXPECT_EQ(st.st_size, 11);
  EXPECT_EQ(read(fd, buf, 1), -1) << "a closed descriptor must be refused";
  EXPECT_EQ(GetErrno(), FS_EBADF);
}

TEST_F(FileCalls, DescriptorsExhaustedThenLowestFreeIsReused) {
  ASSERT_EQ(mount("a"), 0);
  std::vector<int> fds;
  for (int i = 0; i < FS_NUM_FILES; i++) {
    fds.push_back(open(("/a/f" + std::to_string(i)).c_str(), FS_O_CREAT | FS_O_RDWR, 0));
    EXPECT_EQ(fds.back(), i);
  }
  EXPECT_EQ(open("/a/one-too-many", FS_O_CREAT | FS_O_RDWR, 0), -1);
  EXPECT_EQ(GetErrno(), FS_EMFILE);
  EXPECT_EQ(fopenFFS("/a/stream", "w"), nullptr);
  EXPECT_EQ(GetErrno(), FS_EMFILE);
  EXPECT_EQ(opendir("/a"), nullptr);
  EXPECT_EQ(GetErrno(), FS_ENOMEM);
  EXPECT_EQ(close(3), 0);
  EXPECT_EQ(close(7), 0);
  EXPECT_EQ(open("/a/again", FS_O_CREAT | FS_O_RDWR, 0), 3);
  EXPECT_EQ(FsMaxOpen, FS_NUM_FILES);
  for (int fd : {0, 1, 2, 3, 4, 5, 6, 8, 9}) EXPECT_EQ(close(fd), 0);
}

TEST_F(FileCalls, FailedOpenGivesTheBlockBack) {
  ASSERT_EQ(mount("a"), 0);
  EXPECT_EQ(open("/a/missing", FS_O_RDONLY), -1);
  EXPECT_EQ(GetErrno(), FS_ENOENT);
  EXPECT_TRUE(IsFreeFCB(&Files[0]));
  EXPECT_EQ(open("/a/new", FS_O_CREAT | FS_O_EXCL | FS_O_RDWR, 0), 0);
  EXPECT_EQ(open("/a/new", FS_O_CREAT | FS_O_EXCL | FS_O_RDWR, 0), -1);
  EXPECT_EQ(GetErrno(), FS_EEXIST);
  EXPECT_TRUE(IsFreeFCB(&Files[1]));
  close(0);
}

TEST_F(FileCalls, UnlinkAndRename) {
  ASSERT_EQ(mount("a"), 0);
  ASSERT_EQ(mount("b"), 0);
  ASSERT_EQ(make("/a/x", "data"), 4);
  EXPECT_EQ(renameFFS("/a/x", "/a/y"), 0);
  EXPECT_FALSE(memfs::exists("a", "x"));
  EXPECT_EQ(slurp("/a/y"), "data");
  // Across volumes: refused, both names where they were.
  ASSERT_EQ(make("/b/z", "zz"), 2);
  EXPECT_EQ(renameFFS("/a/y", "/b/y"), -1);
  EXPECT_EQ(GetErrno(), FS_EXDEV);
  EXPECT_TRUE(memfs::exists("a", "y"));
  EXPECT_FALSE(memfs::exists("b", "y"));
  EXPECT_EQ(renameFFS("/a/nothing", "/a/w"), -1);
  EXPECT_EQ(GetErrno(), FS_ENOENT);
  EXPECT_EQ(unlink("/a/y"), 0);
  EXPECT_FALSE(memfs::exists("a", "y"));
  EXPECT_EQ(unlink("/a/y"), -1);
  EXPECT_EQ(GetErrno(), FS_ENOENT);
  EXPECT_EQ(removeFFS("/b/z"), 0);
}

TEST_F(FileCalls, DirectoriesAndTheRootListing) {
  ASSERT_EQ(mount("b"), 0);
  ASSERT_EQ(mount("a"), 0);
  EXPECT_EQ(mkdir("/a/docs", 0), 0);
  EXPECT_EQ(mkdir("/a/docs", 0), -1);
  EXPECT_EQ(GetErrno(), FS_EEXIST);
  ASSERT_EQ(make("/a/docs/one", "1"), 1);
  ASSERT_EQ(make("/a/docs/two", "22"), 2);

  DIR* d = opendir("/a/docs");
  ASSERT_NE(d, nullptr);
  std::vector<std::string> names;
  struct stat st{};
  while (dirent* e = readdir_stat(d, &st)) {
    names.push_back(e->d_name);
    EXPECT_EQ(st.st_mode & FS_S_IFDIR, 0);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"one", "two"}));
  EXPECT_EQ(rewinddir(d), 0);
  ASSERT_NE(readdir(d), nullptr);
  EXPECT_STREQ(readdir(d)->d_name, "two");
  EXPECT_EQ(closedir(d), 0);
  EXPECT_EQ(readdir(d), nullptr) << "a closed directory must be refused";
  EXPECT_EQ(GetErrno(), FS_EBADF);

  EXPECT_EQ(rmdir("/a/docs"), -1) << "not empty";
  unlink("/a/docs/one");
  unlink("/a/docs/two");
  EXPECT_EQ(rmdir("/a/docs"), 0);

  // "/" lists the mounted volumes in mounting order, then null.
  d = opendir("/");
  ASSERT_NE(d, nullptr);
  dirent* e = readdir_stat(d, &st);
  ASSERT_NE(e, nullptr);
  EXPECT_STREQ(e->d_name, "b");
  EXPECT_EQ(st.st_mode, 0x41C0);
  EXPECT_STREQ(readdir(d)->d_name, "a");
  EXPECT_EQ(readdir(d), nullptr);
  EXPECT_EQ(closedir(d), 0);

  st.st_size = 99;
  EXPECT_EQ(stat("/", &st), 0);
  EXPECT_EQ(st.st_size, 0);
}

// Equivalent spellings of one path, the relative forms and the current directory.
TEST_F(FileCalls, PathFormsResolveAlike) {
  ASSERT_EQ(mount("a"), 0);
  ASSERT_EQ(mount("b"), 0);
  ASSERT_EQ(mkdir("/a/d", 0), 0);
  ASSERT_EQ(make("/a/d/f", "abc"), 3);
  ASSERT_EQ(make("/b/x", "bx"), 2);
  for (const char* p : {"/a/d/f", "//a///d/f", "/./a/d/f", "/a/./d/../d/f"}) {
    SCOPED_TRACE(p);
    EXPECT_EQ(slurp(p), "abc");
  }
  char cwd[64];
  EXPECT_STREQ(getcwd(cwd, sizeof cwd), "/");
  EXPECT_EQ(getcwd(cwd, 0), nullptr);
  EXPECT_EQ(GetErrno(), FS_EINVAL);

  ASSERT_EQ(chdir("/a/d"), 0);
  EXPECT_STREQ(getcwd(cwd, sizeof cwd), "/a/d");
  EXPECT_EQ(slurp("f"), "abc");
  EXPECT_EQ(slurp("./f"), "abc");
  ASSERT_EQ(chdir(".."), 0);
  EXPECT_STREQ(getcwd(cwd, sizeof cwd), "/a");
  EXPECT_EQ(slurp("../b/x"), "bx") << "leaving the volume root goes on from /";
  ASSERT_EQ(chdir("/"), 0);
  EXPECT_STREQ(getcwd(cwd, sizeof cwd), "/");
}

TEST_F(FileCalls, PathResolutionErrors) {
  EXPECT_EQ(open("/a/x", FS_O_CREAT | FS_O_RDWR, 0), -1);
  EXPECT_EQ(GetErrno(), FS_EINVAL) << "no volume mounted";
  ASSERT_EQ(mount("a"), 0);
  EXPECT_EQ(open("/nope/x", FS_O_CREAT | FS_O_RDWR, 0), -1);
  EXPECT_EQ(GetErrno(), FS_ENXIO);
  EXPECT_EQ(open("/a", FS_O_CREAT | FS_O_RDWR, 0), -1);
  EXPECT_EQ(GetErrno(), FS_ENOENT) << "a volume name alone has no parent to create in";
  const std::string long_volume = "/" + std::string(256, 'v') + "/x";
  EXPECT_EQ(open(long_volume.c_str(), FS_O_CREAT | FS_O_RDWR, 0), -1);
  EXPECT_EQ(GetErrno(), FS_ENAMETOOLONG);
  const std::string long_name = "/a/" + std::string(256, 'n');
  EXPECT_EQ(open(long_name.c_str(), FS_O_CREAT | FS_O_RDWR, 0), -1);
  EXPECT_EQ(GetErrno(), FS_ENAMETOOLONG);
  EXPECT_EQ(stat(nullptr, nullptr), -1);
  EXPECT_EQ(GetErrno(), FS_EFAULT);
  struct stat st{};
  EXPECT_EQ(stat("/a", nullptr), -1);
  EXPECT_EQ(GetErrno(), FS_EFAULT);
  EXPECT_EQ(stat("/a/none", &st), -1);
  EXPECT_EQ(GetErrno(), FS_ENOENT);
}

// A name may not carry "/" in a disguised form: the overlong C0 AF is not UTF-8.
TEST_F(FileCalls, DisguisedSlashInNameIsRefused) {
  ASSERT_EQ(mount("a"), 0);
  EXPECT_EQ(InvalidName("ab\xC0\xAF" "cd", 0), 1);
  EXPECT_EQ(InvalidName("a*b", 0), 1);
  EXPECT_EQ(GetErrno(), FS_EINVAL);
  EXPECT_EQ(InvalidName("dir//", 1), 0);
  EXPECT_EQ(InvalidName("caf\xC3\xA9", 0), 0);
  EXPECT_EQ(open("/a/x\xC0\xAFy", FS_O_CREAT | FS_O_RDWR, 0), -1);
  EXPECT_EQ(mkdir("/a/x\xC0\x80y", 0), -1);
  EXPECT_TRUE(memfs::list("a", "").empty());
}

TEST_F(FileCalls, DescriptorCallEdgeCases) {
  ASSERT_EQ(mount("a"), 0);
  const int fd = open("/a/f", FS_O_CREAT | FS_O_RDWR, 0);
  ASSERT_GE(fd, 0);
  char c;
  EXPECT_EQ(read(fd, &c, 0), 0);
  EXPECT_EQ(read(fd, nullptr, 1), -1);
  EXPECT_EQ(GetErrno(), FS_EFAULT);
  EXPECT_EQ(Files[fd].errcode, FS_EFAULT);
  EXPECT_EQ(write(fd, nullptr, 1), -1);
  EXPECT_EQ(GetErrno(), FS_EFAULT);
  EXPECT_EQ(ftruncate(fd, -1), -1);
  EXPECT_EQ(GetErrno(), FS_EINVAL);
  for (int bad : {-2, 10, 11, 5}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(write(bad, "x", 1), -1);
    EXPECT_EQ(GetErrno(), FS_EBADF);
  }
  // A bad descriptor never touches FileSysSem (checked in TearDown too).
  EXPECT_EQ(sync(12), -1);
  EXPECT_EQ(GetErrno(), FS_EBADF);
  FILE_FFS outside{};
  EXPECT_EQ(fflushFFS(&outside), -1);
  EXPECT_EQ(GetErrno(), FS_EBADF);
  close(fd);
}

TEST_F(FileCalls, StreamCalls) {
  ASSERT_EQ(mount("a"), 0);
  FILE_FFS* f = fopenFFS("/a/s", "w+");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(filenoFFS(f), 0);
  EXPECT_EQ(fwriteFFS("abcdefgh", 4, 2, f), 2);
  EXPECT_EQ(fseekFFS(f, 0, FS_SEEK_SET), 0);
  EXPECT_EQ(fgetcFFS(f), 'a');
  f->hold_char = 'Z';  // a pushed-back character comes first and counts
  char buf[4] = {};
  EXPECT_EQ(freadFFS(buf, 1, 3, f), 3);
  EXPECT_EQ(std::string(buf, 3), "Zbc");
  EXPECT_EQ(ftellFFS(f), 3);
  EXPECT_EQ(feofFFS(f), 0);
  EXPECT_EQ(fseekFFS(f, 0, FS_SEEK_END), 0);
  EXPECT_EQ(feofFFS(f), 1);
  EXPECT_EQ(getc(f), -1);
  EXPECT_EQ(setbufFFS(f, nullptr), -1);
  EXPECT_EQ(GetErrno(), FS_EINVAL);
  EXPECT_EQ(fcloseFFS(f), 0);
  EXPECT_EQ(ferrorFFS(f), -1);
  EXPECT_EQ(GetErrno(), FS_EBADF);
  EXPECT_EQ(fopenFFS("/a/s", nullptr), nullptr);
  EXPECT_EQ(GetErrno(), FS_EINVAL);
}

// fwrite of 3 items of 4 bytes of which only 10 bytes fit gives 2 whole items.
TEST_F(FileCalls, ShortWriteCountsWholeItems) {
  memfs::reset();
  memfs::add_volume("a", 10);
  ASSERT_EQ(mount("a"), 0);
  FILE_FFS* f = fopenFFS("/a/full", "w");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(fwriteFFS("0123456789AB", 4, 3, f), 2);
  EXPECT_EQ(ferrorFFS(f), FS_ENOSPC);
  EXPECT_EQ(fwriteFFS("x", 1, 1, f), -1);
  EXPECT_EQ(fcloseFFS(f), 0);
}

TEST_F(FileCalls, ReaddirFopenMapsModes) {
  ASSERT_EQ(mount("a"), 0);
  DIR* d = opendir("/a");
  ASSERT_NE(d, nullptr);
  FILE_FFS* s = nullptr;
  EXPECT_EQ(readdir_fopen(d, "rw", &s), nullptr);
  EXPECT_EQ(GetErrno(), FS_EINVAL);
  EXPECT_EQ(readdir_fopen(d, "r", nullptr), nullptr);
  EXPECT_EQ(GetErrno(), FS_EFAULT);
  FILE_FFS* not_a_dir = fopenFFS("/a/file", "w");
  ASSERT_NE(not_a_dir, nullptr);
  EXPECT_EQ(readdir(not_a_dir), nullptr);
  EXPECT_EQ(GetErrno(), FS_EBADF);
  fcloseFFS(not_a_dir);
  closedir(d);
}

TEST_F(FileCalls, VolumeCalls) {
  ASSERT_EQ(mount("/a"), 0);
  EXPECT_EQ(mount("a"), -1) << "\"/a\" and \"a\" name the same volume";
  EXPECT_EQ(GetErrno(), FS_EEXIST);
  EXPECT_EQ(mount("\\b"), 0);
  EXPECT_EQ(mount("c"), -1);
  EXPECT_EQ(GetErrno(), FS_ENOENT);
  EXPECT_EQ(vclean("/a"), -1) << "vclean does not skip a leading /";
  EXPECT_EQ(GetErrno(), FS_ENOENT);
  EXPECT_EQ(vclean("a"), 0);
  EXPECT_EQ(memfs::counters().vcleans, 1);
  union vstat vs{};
  EXPECT_EQ(vstat("/a", &vs), 0);
  EXPECT_EQ(vs.ffs.num_sects, 1u << 20);
  EXPECT_EQ(vstat("a", nullptr), -1);
  EXPECT_EQ(GetErrno(), FS_EFAULT);
  ASSERT_EQ(make("/a/f", "x"), 1);
  EXPECT_EQ(format("a"), 0);
  EXPECT_FALSE(memfs::exists("a", "f"));
  EXPECT_EQ(format("zz"), -1);
  EXPECT_EQ(GetErrno(), FS_ENOENT);
  ASSERT_EQ(chdir("/a"), 0);
  EXPECT_EQ(unmount("a"), 0);
  char cwd[8];
  EXPECT_STREQ(getcwd(cwd, sizeof cwd), "/") << "the task left the unmounted volume";
  EXPECT_EQ(unmount("a"), -1);
  EXPECT_EQ(GetErrno(), FS_ENOENT);
  const std::string long_name(256, 'v');
  EXPECT_EQ(mount(long_name.c_str()), -1);
  EXPECT_EQ(GetErrno(), FS_ENAMETOOLONG);
}

TEST_F(FileCalls, FlushEverythingReachesFilesAndModules) {
  ASSERT_EQ(mount("a"), 0);
  const int f1 = open("/a/1", FS_O_CREAT | FS_O_RDWR, 0);
  const int f2 = open("/a/2", FS_O_CREAT | FS_O_RDWR, 0);
  DIR* root = opendir("/");  // a directory block is not flushed
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(fflushFFS(nullptr), 0);
  EXPECT_EQ(memfs::counters().flushes, 2);
  EXPECT_EQ(memfs::counters().syncs, 1);
  EXPECT_EQ(sync(-1), 0);
  EXPECT_EQ(sync(f1), 0);
  EXPECT_EQ(memfs::counters().flushes, 5);
  EXPECT_EQ(memfs::counters().syncs, 2);
  closedir(root);
  close(f1);
  close(f2);
}

// errno belongs to the task that made the call.
TEST_F(FileCalls, ErrnoIsPerTask) {
  ASSERT_EQ(mount("a"), 0);
  tffsal_double::set_task(5);
  EXPECT_EQ(open("/a/missing", FS_O_RDONLY), -1);
  tffsal_double::set_task(6);
  EXPECT_EQ(GetErrno(), 0) << "a task that never failed reads 0";
  EXPECT_EQ(unlink("/nope/x"), -1);
  EXPECT_EQ(GetErrno(), FS_ENXIO);
  tffsal_double::set_task(5);
  EXPECT_EQ(GetErrno(), FS_ENOENT);
}

TEST_F(FileCalls, MountListDemandsTheLock) {
  FileSys fs{};
  FsAddMount(&fs);  // without FileSysSem
  EXPECT_EQ(tffsal_double::asserts(), 1);
  semPend(FileSysSem, TFFSAL_WAIT_FOREVER);
  FsDelMount(&fs);
  semPost(FileSysSem);
  EXPECT_EQ(MountedList.head, nullptr);
  tffsal_double::reset();  // the expected assertion is not a failure of TearDown
  FileSysSem = semCreate("fsys sem", 1, 0);
}

TEST(FileCallsText, StrerrorTable) {
  EXPECT_STREQ(strerror(FS_ENOENT), "ENOENT: a file or directory does not exist");
  EXPECT_STREQ(strerror(FS_ENAMETOOLONG), "ENAMETOOLONG: filename length exceeds PATH_MAX");
  EXPECT_STREQ(strerror(3), "Error number not recognised");
}

}  // namespace
}  // namespace tffs
