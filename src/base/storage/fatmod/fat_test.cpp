// The FAT module through the file calls, on card images that the Debian tools make and
// check: mkfs.fat makes them, mcopy/mdir/minfo read and write them beside the module,
// fsck.fat -n judges what the module leaves behind. Images damaged on purpose must be
// refused or give EIO, never stop the module.
// The file system's headers come before the host's (glibc defines st_atime and friends).
#include "fsys_test_access.h"
#include "storage/fat.h"
#include "storage/ffs.h"
#include "storage/tffsal.h"
#include "test/tffsal_double.h"

#include <gtest/gtest.h>

#include "test/fat_tools.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace tffs {
namespace {

using fat_tools::have_tools;
using fat_tools::pattern;
using fat_tools::read_host;
using fat_tools::run;


// A block device over an image file, with a write counter that can cut the power.
struct Image {
  std::string path;
  std::FILE* file = nullptr;
  u32 sectors = 0;
  int writes = 0;
  int cut_after = -1;  // writes allowed before the cut, -1: never
  std::vector<std::pair<u32, u32>> transfers;  // (first, count) of every write

  static int rd(void* buffer, u32 first, u32 count, void* vol) {
    auto* im = static_cast<Image*>(vol);
    if (u64(first) + count > im->sectors) return -1;
    std::fseek(im->file, long(first) * 512, SEEK_SET);
    return std::fread(buffer, 512, count, im->file) == count ? 0 : -1;
  }
  static int wr(const void* buffer, u32 first, u32 count, void* vol) {
    auto* im = static_cast<Image*>(vol);
    if (im->cut_after >= 0 && im->writes >= im->cut_after) return -1;
    ++im->writes;
    im->transfers.emplace_back(first, count);
    if (u64(first) + count > im->sectors) return -1;
    std::fseek(im->file, long(first) * 512, SEEK_SET);
    const bool ok = std::fwrite(buffer, 512, count, im->file) == count;
    std::fflush(im->file);
    return ok ? 0 : -1;
  }
  void open_file() {
    file = std::fopen(path.c_str(), "r+b");
    sectors = u32(std::filesystem::file_size(path) / 512);
  }
  void close_file() {
    if (file != nullptr) std::fclose(file);
    file = nullptr;
  }
};

const FsModuleFn kModules[FS_NUM_MODULES] = {FatModule};

class Fat : public ::testing::Test {
 public:
  void SetUp() override {
    if (!have_tools()) GTEST_SKIP() << "dosfstools and mtools are not installed (scripts/setup.sh)";
    dir_ = std::filesystem::temp_directory_path() /
           ("fat_test_" + std::to_string(::getpid()) + "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
    img_.path = (dir_ / "card.img").string();
  }
  void TearDown() override {
    if (started_) {
      unmount("e");
      FatRemoveVol("e");
      fsys_ModuleTable = ModuleList;
      EXPECT_EQ(tffsal_double::asserts(), 0);
    }
    img_.close_file();
    std::filesystem::remove_all(dir_);
  }
  void make(u32 sectors, const std::string& mkfs_args) {
    run("truncate -s " + std::to_string(u64(sectors) * 512) + " " + img_.path);
    int rc;
    const std::string out = run("mkfs.fat " + mkfs_args + " " + img_.path, &rc);
    ASSERT_EQ(rc, 0) << out;
  }
  void start() {
    tffsal_double::reset();
    fsys_ModuleTable = kModules;
    FsModule(kInitMod);
    modInit();
    started_ = true;
    img_.open_file();
    FatDriver d{};
    d.name = "e";
    d.vol = &img_;
    d.read_sectors = Image::rd;
    d.write_sectors = Image::wr;
    d.num_sects = img_.sectors;
    d.flags = FAT_VOL_SYNCHRONOUS;
    ASSERT_EQ(FatAddVol(&d), 0);
  }
  // Stops the handset side (unmount) so the tools see the image.
  void stop() {
    unmount("e");
    FatRemoveVol("e");
    img_.close_file();
  }
  std::string m(const std::string& cmd) { return run("MTOOLS_SKIP_CHECK=1 " + cmd + " -i " + img_.path + " "); }
  std::string fsck() {
    int rc;
    const std::string out = run("fsck.fat -n " + img_.path, &rc);
    return rc == 0 ? "" : out;
  }
  std::string host(const std::string& name) { return (dir_ / name).string(); }

  std::filesystem::path dir_;
  Image img_;
  bool started_ = false;
};


int put(const std::string& path, const std::string& data) {
  const int fd = open(path.c_str(), FS_O_WRONLY | FS_O_CREAT | FS_O_TRUNC);
  if (fd < 0) return -GetErrno();
  const int n = write(fd, data.data(), u32(data.size()));
  close(fd);
  return n == int(data.size()) ? 0 : -GetErrno();
}

std::string get(const std::string& path) {
  const int fd = open(path.c_str(), FS_O_RDONLY);
  if (fd < 0) return "<errno " + std::to_string(GetErrno()) + ">";
  std::string out;
  char buf[7000];
  int n;
  while ((n = read(fd, buf, sizeof buf)) > 0) out.append(buf, u32(n));
  close(fd);
  return out;
}

std::vector<std::string> list(const std::string& path) {
  std::vector<std::string> names;
  DIR* d = opendir(path.c_str());
  if (d == nullptr) return {"<errno " + std::to_string(GetErrno()) + ">"};
  for (dirent* e = readdir(d); e != nullptr; e = readdir(d)) names.emplace_back(e->d_name);
  closedir(d);
  return names;
}


// ---- images of the three types, both ways round -------------------------------------------------------------
struct TypeCase {
  const char* label;
  u32 sectors;
  const char* mkfs;
  u32 fat_type;
};
const TypeCase kTypes[] = {
    {"FAT12", 8000, "-F 12", 1},
    {"FAT16", 70000, "-F 16", 2},
    {"FAT32", 140000, "-F 32 -s 1", 3},
};

TEST_F(Fat, ImagesOfEveryTypeExchangeFilesWithMtoolsAndStayClean) {
  for (const TypeCase& c : kTypes) {
    SCOPED_TRACE(c.label);
    make(c.sectors, c.mkfs);
    // Files put there by the tools read back equal.
    const std::string from_host = pattern(20000, 1);
    std::ofstream(host("h.bin"), std::ios::binary) << from_host;
    run("MTOOLS_SKIP_CHECK=1 mmd -i " + img_.path + " ::/Host");
    run("MTOOLS_SKIP_CHECK=1 mcopy -i " + img_.path + " " + host("h.bin") + " '::/Host/From The Host.bin'");
    start();
    ASSERT_EQ(mount("e"), 0) << GetErrno();
    union vstat vs{};
    ASSERT_EQ(vstat("e", &vs), 0);
    EXPECT_EQ(vs.fat.fat_type, c.fat_type);
    EXPECT_TRUE(get("/e/Host/From The Host.bin") == from_host);
    // Files the handset writes, long names included, read back equal with mcopy.
    const std::string small = pattern(100, 2);
    const std::string big = pattern(70000, 3);
    ASSERT_EQ(mkdir("/e/Photos", 0), 0);
    ASSERT_EQ(put("/e/readme.txt", small), 0);
    ASSERT_EQ(put("/e/Photos/A Long Holiday Picture Name.jpeg", big), 0);
    stop();
    EXPECT_EQ(fsck(), "");
    run("MTOOLS_SKIP_CHECK=1 mcopy -n -i " + img_.path + " '::/Photos/A Long Holiday Picture Name.jpeg' " + host("out.bin"));
    EXPECT_TRUE(read_host(host("out.bin")) == big);
    run("MTOOLS_SKIP_CHECK=1 mcopy -n -i " + img_.path + " ::/readme.txt " + host("out2.bin"));
    EXPECT_EQ(read_host(host("out2.bin")), small);
    const std::string listing = run("MTOOLS_SKIP_CHECK=1 mdir -i " + img_.path + " ::/Photos");
    EXPECT_NE(listing.find("A Long Holiday Picture Name.jpeg"), std::string::npos) << listing;
    EXPECT_NE(run("MTOOLS_SKIP_CHECK=1 mdir -i " + img_.path + " ::/").find("readme"), std::string::npos);
    fsys_ModuleTable = ModuleList;
    started_ = false;
  }
}

// ---- the geometry of a format --------------------------------------------------------------------------------
struct FormatCase {
  u32 sectors;
  u8 type, spc;          // arguments (0: chosen)
  const char* fat_bits;  // what minfo reports
  u32 want_spc, want_fat_len;
};
const FormatCase kFormats[] = {
    {8400, 0, 0, "12", 4, 7},
    {8401, 0, 0, "16", 2, 17},
    {30000, 0, 0, "16", 2, 59},
    {0x3FFF61, 0, 0, "32", 8, 4088},
    {1048576, FAT_TYPE_32, 16, "32", 16, 512},
};

TEST_F(Fat, FormatsHaveTheComputedGeometryAndPassFsck) {
  for (const FormatCase& c : kFormats) {
    SCOPED_TRACE(c.sectors);
    run("rm -f " + img_.path + " && truncate -s " + std::to_string(u64(c.sectors) * 512) + " " + img_.path);
    start();
    ASSERT_EQ(FatFormatVol("e", c.type, c.spc), 0) << GetErrno();
    ASSERT_EQ(mount("e"), 0) << GetErrno();
    ASSERT_EQ(put("/e/after format.txt", "x"), 0);
    stop();
    const std::string info = run("MTOOLS_SKIP_CHECK=1 minfo -i " + img_.path + " ::");
    EXPECT_NE(info.find("cluster size: " + std::to_string(c.want_spc) + " sectors"), std::string::npos) << info;
    const std::string fat_len = std::string(c.fat_bits) == "32" ? "Big fatlen=" : "sectors per fat: ";
    EXPECT_NE(info.find(fat_len + std::to_string(c.want_fat_len)), std::string::npos) << info;
    EXPECT_NE(info.find("FAT" + std::string(c.fat_bits)), std::string::npos) << info;
    EXPECT_EQ(fsck(), "");
    fsys_ModuleTable = ModuleList;
    started_ = false;
    img_.transfers.clear();
  }
}

// ---- directory and file cases ---------------------------------------------------------------------------------
struct FileCase {
  const char* what;
  std::function<std::string(Fat&)> act;  // returns what happened
  const char* expect;
};

TEST_F(Fat, DirectoryAndFileCases) {
  make(20000, "-F 16 -s 1");
  start();
  const u32 clust = 512;
  const FileCase cases[] = {
      {"ReadMe.txt gets the short name README~1.TXT",
       [](Fat& t) {
         put("/e/ReadMe.txt", "a");
         t.stop();
         return t.m("mdir -a").find("README~1 TXT") != std::string::npos ? std::string("ok") : t.m("mdir");
       },
       "ok"},
      {"foobarbaz after FOOBAR~1 and FOOBAR~2 is FOOBAR~3",
       [](Fat& t) {
         put("/e/FooBar One", "1");
         put("/e/FooBar Two", "2");
         put("/e/foobarbaz", "3");
         t.stop();
         return t.m("mdir -a").find("FOOBAR~3") != std::string::npos ? std::string("ok") : t.m("mdir -a");
       },
       "ok"},
      {"13 and 14 unit names round trip",
       [](Fat& t) {
         put("/e/abcdefghijklM", "13");
         put("/e/abcdefghijklMN", "14");
         t.stop();
         const std::string l = t.m("mdir -a");
         return l.find("abcdefghijklM") != std::string::npos && l.find("abcdefghijklMN") != std::string::npos &&
                        t.fsck().empty()
                    ? std::string("ok")
                    : l + t.fsck();
       },
       "ok"},
      {"a hidden file is found but not listed",
       [](Fat& t) {
         t.stop();
         std::ofstream(t.host("hid"), std::ios::binary) << "secret";
         run("MTOOLS_SKIP_CHECK=1 mcopy -i " + t.img_.path + " " + t.host("hid") + " ::/HIDDEN.TXT");
         run("MTOOLS_SKIP_CHECK=1 mattrib -i " + t.img_.path + " +h ::/HIDDEN.TXT");
         t.start();
         mount("e");
         std::string r = get("/e/HIDDEN.TXT");
         for (const std::string& n : list("/e")) {
           if (n == "HIDDEN.TXT") r += " listed";
         }
         return r;
       },
       "secret"},
      {"a second writer is refused, a reader is not",
       [](Fat&) {
         put("/e/w.txt", "w");
         const int a = open("/e/w.txt", FS_O_WRONLY);
         const int b = open("/e/w.txt", FS_O_RDWR);
         const int eb = GetErrno();
         const int c = open("/e/w.txt", FS_O_RDONLY);
         std::string r = std::to_string(b) + " " + std::to_string(eb) + " " + std::to_string(c >= 0);
         close(a);
         close(c);
         return r;
       },
       "-1 13 1"},
      {"three whole clusters reach the driver as one transfer",
       [clust](Fat& t) {
         const int fd = open("/e/three.bin", FS_O_WRONLY | FS_O_CREAT);
         write(fd, "x", 1);
         lseek(fd, 0, FS_SEEK_SET);
         t.img_.transfers.clear();
         const std::string more = pattern(3 * clust, 10);
         lseek(fd, s32(clust), FS_SEEK_SET);
         write(fd, more.data(), u32(more.size()));
         close(fd);
         for (auto& tr : t.img_.transfers) {
           if (tr.second == 3) return std::string("one transfer");
         }
         return std::string("split");
       },
       "one transfer"},
      {"a seek 10000 past the end of 100 bytes zero-fills",
       [](Fat&) {
         put("/e/seek.bin", pattern(100, 4));
         const int fd = open("/e/seek.bin", FS_O_RDWR);
         const int at = lseek(fd, 10000, FS_SEEK_END);
         close(fd);
         const std::string s = get("/e/seek.bin");
         const bool zeros = s.size() == 10100 && s.substr(100) == std::string(10000, '\0') && s.substr(0, 100) == pattern(100, 4);
         return std::to_string(at) + (zeros ? " zeros" : " bad");
       },
       "10100 zeros"},
      {"REMOVE of an open file is EBUSY and changes nothing",
       [](Fat&) {
         put("/e/busy.txt", "still here");
         const int fd = open("/e/busy.txt", FS_O_RDONLY);
         const int r = unlink("/e/busy.txt");
         const int e = GetErrno();
         close(fd);
         return std::to_string(r) + " " + std::to_string(e) + " " + get("/e/busy.txt");
       },
       "-1 16 still here"},
      {"create with read only and create gives the read-only attribute",
       [](Fat&) {
         const int fd = open("/e/ro.txt", FS_O_RDONLY | FS_O_CREAT);
         close(fd);
         const int w = open("/e/ro.txt", FS_O_WRONLY);
         return std::to_string(w) + " " + std::to_string(GetErrno());
       },
       "-1 1"},
      {"rename, rmdir of a non-empty directory, then of an empty one",
       [](Fat&) {
         mkdir("/e/d1", 0);
         put("/e/d1/f", "f");
         const int a = rmdir("/e/d1");
         const int ea = GetErrno();
         renameFFS("/e/d1/f", "/e/moved");
         const int b = rmdir("/e/d1");
         return std::to_string(a) + " " + std::to_string(ea) + " " + std::to_string(b) + " " + get("/e/moved");
       },
       "-1 17 0 f"},
  };
  for (const FileCase& c : cases) {
    SCOPED_TRACE(c.what);
    if (!started_) start();
    if (mount("e") != 0) {
      ASSERT_EQ(GetErrno(), FS_EEXIST);
    }
    EXPECT_EQ(c.act(*this), c.expect);
    if (started_ && img_.file == nullptr) {
      fsys_ModuleTable = ModuleList;
      started_ = false;
    }
  }
  stop();
  EXPECT_EQ(fsck(), "");
}

// ---- a power cut between the two copies ------------------------------------------------------------------
TEST_F(Fat, PowerCutAtAnyWriteKeepsClosedFilesAndLeavesAVolumeFsckAccepts) {
  make(20000, "-F 16 -s 1");
  const std::string keep = pattern(3000, 5);
  for (int cut = 0; cut < 40; ++cut) {
    SCOPED_TRACE("cut after write " + std::to_string(cut));
    make(20000, "-F 16 -s 1");
    start();
    ASSERT_EQ(mount("e"), 0);
    ASSERT_EQ(put("/e/keep.bin", keep), 0);
    ASSERT_EQ(put("/e/gone.bin", pattern(2000, 6)), 0);
    img_.writes = 0;
    img_.cut_after = cut;
    unlink("/e/gone.bin");
    mkdir("/e/new dir", 0);
    img_.cut_after = -1;
    // The power comes back: the handset starts again on the same medium.
    img_.close_file();  // no unmount: the power is gone
    start();
    ASSERT_EQ(mount("e"), 0) << GetErrno();
    EXPECT_TRUE(get("/e/keep.bin") == keep);
    stop();
    EXPECT_EQ(fsck(), "");
    fsys_ModuleTable = ModuleList;
    started_ = false;
  }
}

// ---- damaged images ----------------------------------------------------------------------------------------
void poke(const std::string& path, long at, const std::vector<u8>& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "r+b");
  std::fseek(f, at, SEEK_SET);
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

// Sets a FAT16 entry in both copies of the table.
void poke_fat16(const std::string& path, u32 cluster, u16 value) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  u8 boot[512];
  const size_t n = std::fread(boot, 1, sizeof boot, f);
  std::fclose(f);
  ASSERT_EQ(n, sizeof boot);
  const long reserved = boot[14] | (boot[15] << 8);
  const long spf = boot[22] | (boot[23] << 8);
  for (long copy = 0; copy < 2; ++copy) {
    poke(path, (reserved + copy * spf) * 512 + long(cluster) * 2, {u8(value), u8(value >> 8)});
  }
}

struct DamageCase {
  const char* what;
  std::function<void(const std::string&)> damage;
  bool mounts;
};

TEST_F(Fat, DamagedImagesAreRefusedOrGiveEio) {
  // FAT16, 1 sector per cluster: DATA.BIN's chain runs 3, 4, 5, ...
  const DamageCase cases[] = {
      {"bad boot signature", [](const std::string& p) { poke(p, 510, {0, 0}); }, false},
      {"1024-byte sectors", [](const std::string& p) { poke(p, 11, {0x00, 0x04}); }, false},
      {"looping chain", [](const std::string& p) { poke_fat16(p, 4, 3); }, true},
      {"cluster beyond the table", [](const std::string& p) { poke_fat16(p, 4, 0xEFF0); }, true},
  };
  for (const DamageCase& c : cases) {
    SCOPED_TRACE(c.what);
    make(20000, "-F 16 -s 1");
    std::ofstream(host("d.bin"), std::ios::binary) << pattern(5000, 8);
    run("MTOOLS_SKIP_CHECK=1 mcopy -i " + img_.path + " " + host("d.bin") + " ::/DATA.BIN");
    c.damage(img_.path);
    start();
    const int r = mount("e");
    if (!c.mounts) {
      EXPECT_EQ(r, -1);
      EXPECT_EQ(GetErrno(), FS_EINVAL);
    } else {
      ASSERT_EQ(r, 0);
      EXPECT_EQ(open("/e/DATA.BIN", FS_O_RDONLY), -1);
      EXPECT_EQ(GetErrno(), FS_EIO);
      EXPECT_EQ(unlink("/e/DATA.BIN"), -1);
      EXPECT_EQ(GetErrno(), FS_EIO);
      // The volume goes on serving everything else.
      EXPECT_EQ(put("/e/other.txt", "fine"), 0);
      EXPECT_EQ(get("/e/other.txt"), "fine");
    }
    stop();
    fsys_ModuleTable = ModuleList;
    started_ = false;
  }
}

}  // namespace
}  // namespace tffs
