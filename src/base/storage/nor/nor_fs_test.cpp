// The NOR file system through the file calls: the everyday operations, remounts, and the
// edge cases of its design as one table.
// The file system's headers come before the host's (glibc defines st_atime and friends).
#include "nor_test_access.h"
#include "test/nor_fixture.h"
#include "test/nor_scenarios.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>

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
  nor_scenarios::ScenarioVolume v{vol.name(), 255, 512, 300, [this] { return vol.reboot(); }};
  nor_scenarios::files_and_directories(v);
}

// The other calls the file layer forwards: current directory, links, access and modes,
// volume statistics and cleaning, and the removal of a volume.
TEST_F(NorFs, CurrentDirectoryLinksModesAndVolumeCalls) {
  nor_scenarios::ScenarioVolume v{vol.name(), 255, 512, 300, [this] { return vol.reboot(); }};
  nor_scenarios::cwd_links_modes_and_volume_calls(v);
}

// ---- edge cases ----------------------------------------------------------------------------------
std::string errno_text(int rc) { return rc == -1 ? "-1 errno " + std::to_string(GetErrno()) : std::to_string(rc); }

FfsVol geometry_only(const char* name, u32 block_size, u32 num_blocks, u32 page_size) {
  FfsVol d{};
  d.name = name;
  d.type = FFS_NOR_FLASH;
  d.block_size = block_size;
  d.num_blocks = num_blocks;
  d.page_size = page_size;
  d.mem_base = 0x08000000;
  d.driver = nor_double::driver();
  return d;
}

std::string geometry(const char* name) {
  const FFS* v = nor_test_volume(name);
  std::ostringstream o;
  o << v->num_sects << " sectors of " << v->sect_sz << " bytes, " << v->block_sects << " per block, max set "
    << v->max_set_blocks << ", set " << v->set_blocks;
  return o.str();
}

// The raw image of sector `s` (payload and type byte).
u8* raw_sector(nor_fixture::Volume& vol, u32 s) {
  const FFS* v = nor_test_volume(vol.name());
  return nor_flash_data_for_test(vol.flash()) + s * v->pages_per_sect * v->page_size;
}
u32 raw_size(nor_fixture::Volume& vol) {
  const FFS* v = nor_test_volume(vol.name());
  return v->pages_per_sect * v->page_size;
}

// The chain of a file, by sector numbers.
std::vector<u32> chain_of(nor_fixture::Volume& vol, const std::string& rest) {
  const FFS* v = nor_test_volume(vol.name());
  FILE_FFS block{};
  FsInitFCB(&block, FS_FCB_FILE);
  const char* path = nullptr;
  const std::string full = vol.path(rest);
  path = full.c_str();
  semPend(FileSysSem, TFFSAL_WAIT_FOREVER);
  FFSEnt* e = static_cast<FFSEnt*>(FSearch(&block, &path, FS_LOOKUP_ANY));
  semPost(FileSysSem);
  std::vector<u32> out;
  if (e == nullptr) return out;
  for (u32 s = e->entry.file.comm->entry.comm.frst_sect; s < v->num_sects; s = v->sect_tbl[s].next) {
    out.push_back(s);
    if (v->sect_tbl[s].next == SECT_END) break;
  }
  return out;
}

std::string cache_eviction_order() {
  // Sector cache with 8 sectors per block: kind-1 sectors 17, 19, 21 and 23 dirty, 21 the
  // victim of the next fetch.
  static std::vector<u32> written;
  written.clear();
  Cache c{};
  InitCache(&c, 4, [](CacheEntry* e, int) { written.push_back(e->sect_num); return 0; },
            [](void*, u32) { return 0; }, 16, 0, 4, 8);
  for (u32 s : {21u, 17u, 19u, 23u}) {
    CacheEntry* e = nullptr;
    GetSector(&c, s, 1, nullptr, &e);
    e->dirty = CACHE_DIRTY_INPLACE;
    AddToDirtyList(&c, e);
    FreeSector(&c, &e);
  }
  CacheEntry* e = nullptr;
  GetSector(&c, 40, 0, nullptr, &e);
  FreeSector(&c, &e);
  std::ostringstream o;
  for (u32 s : written) o << s << " ";
  o << "; 23 " << (InCache(&c, 23)->dirty != 0 ? "dirty" : "clean");
  DestroyCache(&c);
  return o.str();
}

struct EdgeCase {
  const char* what;
  std::function<std::string(nor_fixture::Volume&)> run;
  const char* expect;
};

TEST(NorEdgeCases, Table) {
  const EdgeCase cases[] = {
      {"16 blocks of 128 KiB, 512-byte pages",
       [](nor_fixture::Volume&) {
         const FfsVol d = geometry_only("g1", 128 * 1024, 16, 512);
         const std::string rc = errno_text(FfsAddVol(&d));
         return rc + ": " + geometry("g1");
       },
       "0: 4096 sectors of 511 bytes, 256 per block, max set 1, set 1"},
      {"65536 pages of 512 bytes: sectors halved once",
       [](nor_fixture::Volume&) {
         const FfsVol d = geometry_only("g2", 256 * 1024, 128, 512);
         const std::string rc = errno_text(FfsAddVol(&d));
         return rc + ": " + geometry("g2");
       },
       "0: 32768 sectors of 1023 bytes, 256 per block, max set 12, set 1"},
      {"a second volume of an existing name",
       [](nor_fixture::Volume& vol) {
         const FfsVol d = nor_double::describe(vol.name(), vol.flash());
         return errno_text(FfsAddVol(&d));
       },
       "-1 errno 17"},
      {"the 17th volume",
       [](nor_fixture::Volume&) {
         FfsNumVols = FFS_MAX_VOLUMES;
         const FfsVol d = geometry_only("x17", 8192, 8, 256);
         const std::string r = errno_text(FfsAddVol(&d));
         FfsNumVols = 1;
         return r;
       },
       "-1 errno 12"},
      {"the 11th volume finds the semaphore table full",
       [](nor_fixture::Volume&) {
         std::string r;
         for (int i = 2; i <= 11; i++) {
           const std::string name = "v" + std::to_string(i);
           const FfsVol d = geometry_only(name.c_str(), 8192, 8, 256);
           r = std::to_string(i) + ": " + errno_text(FfsAddVol(&d));
           if (r.find("-1") != std::string::npos) break;
         }
         return r;
       },
       "11: -1 errno 12"},
      {"type byte 0xF5 is a control sector",
       [](nor_fixture::Volume& vol) {
         const u32 s = nor_test_volume(vol.name())->frst_ctrl_sect;
         unmount(vol.name());
         raw_sector(vol, s)[raw_size(vol) - 1] = 0xF5;
         return errno_text(mount(vol.name()));
       },
       "0"},
      {"type bytes 0x00 and 0x3C are not",
       [](nor_fixture::Volume& vol) {
         const u32 s = nor_test_volume(vol.name())->frst_ctrl_sect;
         unmount(vol.name());
         std::string r;
         for (u8 t : {0x00, 0x3C}) {
           raw_sector(vol, s)[raw_size(vol) - 1] = t;
           r += errno_text(mount(vol.name())) + " ";
         }
         return r;
       },
       "-1 errno 6 -1 errno 6 "},
      {"sequence numbers 0xFFFFFFFF and 0: the second is newer",
       [](nor_fixture::Volume& vol) {
         FFS* v = nor_test_volume(vol.name());
         v->seq_num = 0xFFFFFFFE;
         mkdir(vol.path("old").c_str(), 0x1C0);  // snapshot 0xFFFFFFFF
         const u32 older = v->frst_ctrl_sect;
         mkdir(vol.path("new").c_str(), 0x1C0);  // snapshot 0, the older one superseded
         const u32 seq = v->seq_num;
         unmount(vol.name());
         raw_sector(vol, older)[raw_size(vol) - 1] = 0xF0;  // valid again
         mount(vol.name());
         return std::to_string(seq) + " " + std::to_string(nor_test_volume(vol.name())->seq_num) + " " +
                std::to_string(list(vol.path("")).size());
       },
       "0 0 2"},
      {"a file of sectors 100 to 109 is stored as 100, 0xFFFE, 109, 0xFFFC",
       [](nor_fixture::Volume& vol) {
         FFS* v = nor_test_volume(vol.name());
         if (v->free_sect > 100) return std::string("free list starts beyond 100");
         put(vol.path("filler"), pattern(2, (100 - v->free_sect) * v->sect_sz));
         put(vol.path("ten"), pattern(3, 10 * v->sect_sz));
         const std::vector<u32> chain = chain_of(vol, "ten");
         u32 first;
         u8* stream;
         u32 len;
         FsNorMlcFindLastCtrl(v, &first, &stream, &len);
         const u8 items[8] = {100, 0, 0xFE, 0xFF, 109, 0, 0xFC, 0xFF};
         const bool found = std::search(stream, stream + len, items, items + 8) != stream + len;
         freeAL(stream);
         return std::to_string(chain.front()) + ".." + std::to_string(chain.back()) + (found ? " found" : " missing");
       },
       "100..109 found"},
      {"a 300-character name: 250 characters, _ and a number no sibling has",
       [](nor_fixture::Volume& vol) {
         FFS* v = nor_test_volume(vol.name());
         put(vol.path("x"), "1");
         put(vol.path("y"), "2");
         const std::string long_name(300, 'n');
         const std::string taken = std::string(250, 'n') + "_0000";
         for (FFSEnt* e = root_dir(v)->entry.dir.first; e != nullptr; e = e->entry.file.next) {
           const std::string& name = std::string(e->entry.file.name) == "x" ? long_name : taken;
           v->tbls_size += u32(name.size()) - u32(std::strlen(e->entry.file.name));
           smmDealloc(v->smm, &e->entry.file.name);
           std::strcpy(static_cast<char*>(smmAlloc(v->smm, &e->entry.file.name, u32(name.size() + 1))), name.c_str());
         }
         v->flags &= ~VF_CTRL_UPTODATE;
         Flash = v;
         if (FlashSync(v, 1) != 0) return "sync " + errno_text(-1);
         unmount(vol.name());
         mount(vol.name());
         std::string r;
         for (const std::string& n : list(vol.path(""))) r += std::to_string(n.size()) + ":" + n.substr(248) + " ";
         return r;
       },
       "255:nn_0000 255:nn_0001 "},
      {"sector cache eviction order",
       [](nor_fixture::Volume&) { return cache_eviction_order(); },
       "17 19 21 ; 23 dirty"},
      {"seek limits on a 100-byte file, and on an empty one",
       [](nor_fixture::Volume& vol) {
         put(vol.path("h"), pattern(4, 100));
         put(vol.path("e"), "");
         const int fd = open(vol.path("h").c_str(), FS_O_RDONLY);
         const int fe = open(vol.path("e").c_str(), FS_O_RDWR);
         std::string r = errno_text(lseek(fd, -1, FS_SEEK_SET)) + ", " + errno_text(lseek(fd, -100, FS_SEEK_END)) +
                         ", " + errno_text(lseek(fd, -101, FS_SEEK_END)) + ", empty " +
                         errno_text(lseek(fe, 7, FS_SEEK_END)) + " " + errno_text(lseek(fe, 3, FS_SEEK_CUR));
         close(fd);
         close(fe);
         return r;
       },
       "-1 errno 22, 0, -1 errno 22, empty 7 3"},
      {"a file of exactly one sector ends on its boundary; one more byte takes a sector",
       [](nor_fixture::Volume& vol) {
         const FFS* v = nor_test_volume(vol.name());
         put(vol.path("s"), pattern(5, v->sect_sz));
         const std::string a = std::to_string(chain_of(vol, "s").size());
         const int fd = open(vol.path("s").c_str(), FS_O_WRONLY | FS_O_APPEND);
         write(fd, "+", 1);
         close(fd);
         return a + " " + std::to_string(chain_of(vol, "s").size()) + " " +
                std::to_string(get(vol.path("s")).size() - v->sect_sz);
       },
       "1 2 1"},
      {"seeking 10 beyond the end and writing 1 byte leaves 10 zeros",
       [](nor_fixture::Volume& vol) {
         put(vol.path("z"), "abc");
         const int fd = open(vol.path("z").c_str(), FS_O_RDWR);
         lseek(fd, 10, FS_SEEK_END);
         write(fd, "!", 1);
         close(fd);
         const std::string got = get(vol.path("z"));
         return std::to_string(got.size()) + " " + (got == std::string("abc") + std::string(10, '\0') + "!" ? "ok" : "bad");
       },
       "14 ok"},
      {"a one-byte write in the middle of a 5-sector file moves exactly one sector",
       [](nor_fixture::Volume& vol) {
         const FFS* v = nor_test_volume(vol.name());
         put(vol.path("five"), pattern(6, 5 * v->sect_sz));
         const std::vector<u32> before = chain_of(vol, "five");
         const int fd = open(vol.path("five").c_str(), FS_O_RDWR);
         lseek(fd, s32(2 * v->sect_sz + 7), FS_SEEK_SET);
         write(fd, "#", 1);
         close(fd);
         const std::vector<u32> after = chain_of(vol, "five");
         int moved = 0;
         for (u32 i = 0; i < 5; i++) moved += before[i] != after[i];
         return std::to_string(moved) + " moved, index 2 " + (before[2] != after[2] ? "moved" : "kept");
       },
       "1 moved, index 2 moved"},
      {"a second writer is refused, a reader is not",
       [](nor_fixture::Volume& vol) {
         put(vol.path("w"), "w");
         const int a = open(vol.path("w").c_str(), FS_O_WRONLY);
         const int b = open(vol.path("w").c_str(), FS_O_RDWR);
         const std::string second = errno_text(b);
         const int c = open(vol.path("w").c_str(), FS_O_RDONLY);
         const std::string r = second + ", reader " + (c >= 0 ? "ok" : errno_text(c));
         close(a);
         if (c >= 0) close(c);
         return r;
       },
       "-1 errno 13, reader ok"},
      {"reading at the end gives 0; reading a write-only file gives EACCES",
       [](nor_fixture::Volume& vol) {
         put(vol.path("r"), "xy");
         char b[4];
         const int fd = open(vol.path("r").c_str(), FS_O_RDONLY);
         read(fd, b, 2);
         const std::string at_end = errno_text(read(fd, b, 2));
         close(fd);
         const int wo = open(vol.path("r").c_str(), FS_O_WRONLY);
         const std::string r = at_end + ", " + errno_text(read(wo, b, 1));
         close(wo);
         return r;
       },
       "0, -1 errno 13"},
      {"closing the last descriptor of a file removed while open frees its sectors",
       [](nor_fixture::Volume& vol) {
         const FFS* v = nor_test_volume(vol.name());
         const u32 used0 = v->used_sects;
         put(vol.path("gone"), pattern(7, 3 * v->sect_sz));
         const int fd = open(vol.path("gone").c_str(), FS_O_RDONLY);
         unlink(vol.path("gone").c_str());
         const u32 used_open = v->used_sects - used0;
         char b[8];
         const int n = read(fd, b, 8);
         close(fd);
         return std::to_string(used_open) + " " + std::to_string(n) + " " + std::to_string(v->used_sects - used0);
       },
       "3 8 0"},
  };
  for (const EdgeCase& c : cases) {
    nor_fixture::Volume vol;
    ASSERT_EQ(vol.boot(true), 0) << c.what;
    EXPECT_EQ(c.run(vol), c.expect) << c.what;
    EXPECT_EQ(tffsal_double::asserts(), 0) << c.what;
  }
}

// ---- bad input and failures ---------------------------------------------------------------------------
TEST_F(NorFs, AFullVolumeRefusesGrowthAndStillDeletes) {
  const std::string chunk = pattern(8, 4000);
  int files = 0;
  int last_rc = 0;
  for (; files < 200; files++) {
    const int fd = open(p("fill" + std::to_string(files)).c_str(), FS_O_CREAT | FS_O_WRONLY, 0x1C0);
    if (fd < 0) {
      last_rc = -1;
      break;
    }
    const int n = write(fd, chunk.data(), u32(chunk.size()));
    close(fd);
    if (n != int(chunk.size())) {
      last_rc = n;
      break;
    }
  }
  EXPECT_EQ(GetErrno(), FS_ENOSPC) << "after " << files << " files, result " << last_rc;
  EXPECT_GT(files, 20) << "the volume holds about 100 KiB";
  // Nothing takes a new sector any more (the rest of a file's last sector still fills)...
  const int fd = open(p("fill0").c_str(), FS_O_WRONLY | FS_O_APPEND);
  EXPECT_LT(write(fd, chunk.data(), u32(chunk.size())), nor_test_volume(vol.name())->sect_sz);
  EXPECT_EQ(write(fd, chunk.data(), u32(chunk.size())), -1);
  EXPECT_EQ(GetErrno(), FS_ENOSPC);
  EXPECT_EQ(mkdir(p("dir").c_str(), 0x1C0), -1);
  EXPECT_EQ(GetErrno(), FS_ENOSPC);
  close(fd);
  // ...but deleting works, and gives the room back.
  for (int i = 0; i < files; i += 2) EXPECT_EQ(unlink(p("fill" + std::to_string(i)).c_str()), 0) << i;
  EXPECT_EQ(put(p("again"), chunk), 0) << "errno " << GetErrno();
  ASSERT_EQ(vol.reboot(), 0);
  EXPECT_EQ(get(p("fill1")), chunk);
  EXPECT_EQ(get(p("again")), chunk);
}

TEST_F(NorFs, ASnapshotWithAValidCrcButItemsOutOfRangeFailsTheMountAndWritesNothing) {
  ASSERT_EQ(put(p("f"), "data"), 0);
  const FFS* v = nor_test_volume(vol.name());
  const u32 first = v->frst_ctrl_sect, n = v->ctrl_sects;
  ASSERT_EQ(v->last_ctrl_sect, first + n - 1) << "the test edits a snapshot that stays in one block";
  // The first item of the sector chains: after the header, wear nibbles, signature, read
  // counts, free_ctrl_sect and the entry tables.
  const u32 chains = 36 + (v->num_blocks + 1) / 2 + 4 + 4 * v->num_blocks + 4 + v->tbls_size + v->total_ent;
  const u32 sect_sz = v->sect_sz, raw = v->pages_per_sect * v->page_size;
  ASSERT_EQ(unmount(vol.name()), 0);
  std::vector<u8> payload;
  for (u32 i = 0; i < n; i++) {
    const u8* sp = raw_sector(vol, first + i);
    payload.insert(payload.end(), sp, sp + sect_sz);
  }
  payload[chains] = 0xF0;  // a sector number far beyond the volume's 512
  payload[chains + 1] = 0xFF;
  const u32 crc = ~ctrl_stream_crc(payload.data(), u32(payload.size()) - 4, 0xFFFFFFFF);
  for (int k = 0; k < 4; k++) payload[payload.size() - 4 + k] = u8(crc >> (8 * k));
  for (u32 i = 0; i < n; i++) std::memcpy(raw_sector(vol, first + i), &payload[i * sect_sz], sect_sz);
  (void)raw;
  const u64 writes = nor_flash_writes(vol.flash());
  EXPECT_EQ(mount(vol.name()), -1);
  EXPECT_EQ(GetErrno(), FS_EIO);
  EXPECT_EQ(nor_flash_writes(vol.flash()), writes) << "a mount that fails writes nothing";
  EXPECT_EQ(format(vol.name()), 0) << "the volume can be formatted again";
  EXPECT_EQ(mount(vol.name()), 0);
}

TEST_F(NorFs, AFailingFlashWriteGivesEioUntilRemountedAndKeepsTheLastSnapshot) {
  ASSERT_EQ(put(p("keep"), "synced"), 0);
  const int fd = open(p("keep").c_str(), FS_O_RDWR);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(write(fd, "CHANGED", 7), 7);  // in the cache
  nor_flash_fail_after_writes(vol.flash(), 0);
  EXPECT_EQ(sync(fd), -1);
  EXPECT_EQ(GetErrno(), FS_EIO);
  // The chip works again, but the volume refuses until it is mounted again.
  EXPECT_EQ(open(p("other").c_str(), FS_O_CREAT | FS_O_RDWR, 0x1C0), -1);
  EXPECT_EQ(GetErrno(), FS_EIO);
  EXPECT_EQ(mkdir(p("d").c_str(), 0x1C0), -1);
  EXPECT_EQ(GetErrno(), FS_EIO);
  char b[8];
  EXPECT_EQ(read(fd, b, 1), -1);
  EXPECT_EQ(GetErrno(), FS_EIO);
  close(fd);
  ASSERT_EQ(unmount(vol.name()), 0);
  ASSERT_EQ(mount(vol.name()), 0);
  EXPECT_EQ(get(p("keep")), "synced");
  EXPECT_EQ(put(p("other"), "works"), 0);
}

// ---- wear ---------------------------------------------------------------------------------------------------
// One hot file rewritten thousands of times beside cold files that never change: erase
// counts stay within the wear rule's bound (a block 15 or more below the most worn is
// recycled first), give or take one erase set.
TEST_F(NorFs, WearStaysWithinTheRuleBesideColdFiles) {
  for (int i = 0; i < 8; i++) ASSERT_EQ(put(p("cold" + std::to_string(i)), pattern(100 + i, 5000)), 0);
  for (int round = 0; round < 3000; round++) {
    ASSERT_EQ(put(p("hot"), pattern(u32(round), 2000)), 0) << "round " << round << " errno " << GetErrno();
  }
  const FFS* v = nor_test_volume(vol.name());
  u32 lo = ~0u, hi = 0;
  for (u32 b = 0; b < nor_flash_num_blocks(vol.flash()); b++) {
    lo = std::min(lo, nor_flash_erase_count(vol.flash(), b));
    hi = std::max(hi, nor_flash_erase_count(vol.flash(), b));
    EXPECT_EQ(v->blocks[b].wear_count, nor_flash_erase_count(vol.flash(), b)) << "block " << b;
  }
  std::printf("erase counts %u..%u after 3000 rewrites\n", lo, hi);
  EXPECT_GT(hi, 100u) << "the rewrites must have recycled";
  EXPECT_LE(hi - lo, WEAR_LIMIT + v->set_blocks) << "erase counts " << lo << ".." << hi;
  for (int i = 0; i < 8; i++) EXPECT_EQ(get(p("cold" + std::to_string(i))), pattern(100 + i, 5000)) << i;
}

// A block whose read count reached the limit is recycled at the next mount, even without
// a dirty sector: its data moves and the block is erased.
TEST_F(NorFs, ABlockAtTheReadCountLimitIsRecycledAtTheNextMount) {
  ASSERT_EQ(put(p("cold"), pattern(9, 3000)), 0);
  FFS* v = nor_test_volume(vol.name());
  const u32 s = chain_of(vol, "cold").front();
  const u32 b = block_of(v, s);
  v->blocks[b].read_count = v->max_read_count;
  v->flags &= ~VF_CTRL_UPTODATE;
  Flash = v;
  ASSERT_EQ(FlashSync(v, 1), 0);  // the snapshot keeps the read count
  ASSERT_EQ(unmount(vol.name()), 0);
  const u32 erased_before = nor_flash_erase_count(vol.flash(), b);
  ASSERT_EQ(mount(vol.name()), 0);
  v = nor_test_volume(vol.name());
  EXPECT_EQ(nor_flash_erase_count(vol.flash(), b), erased_before + 1) << "block " << b << " was not recycled";
  EXPECT_NE(chain_of(vol, "cold").front(), s) << "the data moved";
  EXPECT_LT(v->blocks[b].read_count, v->max_read_count);
  EXPECT_EQ(get(p("cold")), pattern(9, 3000));
}

// A volume without sync mode keeps its changes in RAM until a sync; unmounting it writes
// them out, so that nothing written before the unmount is lost.
TEST(NorFsUnmount, UnmountingAVolumeWithoutSyncModeKeepsWhatWasWritten) {
  nor_fixture::Volume vol;
  ASSERT_EQ(vol.boot(true, true, 0), 0) << "errno " << GetErrno();
  ASSERT_EQ(nor_fixture::put(vol.path("kept"), "written before the unmount"), 0);
  ASSERT_EQ(unmount(vol.name()), 0);
  ASSERT_EQ(mount(vol.name()), 0);
  EXPECT_EQ(nor_fixture::get(vol.path("kept")), "written before the unmount");
}

}  // namespace
}  // namespace tffs
