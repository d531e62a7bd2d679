// The NOR flash file system on the chip model through each flash-driver adapter: the
// everyday scenarios of the file system, the registration's geometry, and power cuts that
// never lose what a caller synced, flushed or closed.
// The file system's headers come before the host's (glibc defines st_atime and friends).
#include "nor_test_access.h"
#include "storage/qwrite.h"
#include "test/nor_scenarios.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/nor_flash_chip.h"
#include "qwrite_internal.h"
#include "storage/dfd.h"
#include "test/flash_kit.h"

namespace tffs {
namespace {

constexpr u32 B = DFD_WINDOW_BASE;
const t_DeviceDefinition kDevice = {"NOR_PARAM", 0x20000, 512, 16, B, 0, 0};

struct Adapter {
  const char* name;
  int (*reg)(const char*, const t_DeviceDefinition*, const t_PartitionEntry*);
  int (*unreg)(const char*);
};
const Adapter kAdapters[] = {
    {"direct", nor_registervolume, nor_unregistervolume},
    {"queued", qwrite_registervolume, qwrite_unregistervolume},
};

const Adapter* g_adapter;
t_PartitionEntry g_partition;

// Registers the volume and mounts it (formatting it first when asked).
int bring_up(bool format_first) {
  if (g_adapter->reg("nor", &kDevice, &g_partition) != 0) return -1;
  if (format_first && format("nor") != 0) return -1;
  return mount("nor");
}

// The nearest a task comes to a power cycle: the volume removed, added again and mounted.
int remove_and_add() {
  g_adapter->unreg("nor");
  return bring_up(false);
}

// ---- the file system's everyday scenarios through both adapters, one table -------------------------------
TEST(NorThroughAdapters, EverydayScenarios) {
  struct Scenario {
    const char* name;
    void (*run)(nor_scenarios::ScenarioVolume&);
  };
  static const Scenario scenarios[] = {
      {"files and directories", nor_scenarios::files_and_directories},
      {"current directory, links, modes and volume calls", nor_scenarios::cwd_links_modes_and_volume_calls},
  };
  for (const Adapter& a : kAdapters) {
    for (const Scenario& s : scenarios) {
      SCOPED_TRACE(std::string(a.name) + ": " + s.name);
      static const Scenario* scenario;
      static bool ran;
      g_adapter = &a;
      scenario = &s;
      ran = false;
      g_partition = {2, 8, 0};  // 1 MiB: 2048 sectors of 511 bytes
      const MachineStop stop = fk_Run(FkOptions{}, [] {
        ASSERT_EQ(bring_up(true), 0) << "errno " << GetErrno();
        nor_scenarios::ScenarioVolume v{"nor", 511, 2048, 900, remove_and_add};
        scenario->run(v);
        g_adapter->unreg("nor");
        ran = true;
      }, nullptr, 600 * VTIME_NS_PER_S);
      EXPECT_EQ(stop, MACHINE_STOP_TIME);
      EXPECT_TRUE(ran);
      EXPECT_EQ(nor_flash_stats(fk_Flash()).misuses, 0u);
      EXPECT_EQ(nor_chip_stats(fk_Chip()).bad_sequences, 0u);
      EXPECT_EQ(fk_NonFatalReports(), std::vector<u32>{});
    }
  }
}

// A 16-block partition of 128 KiB blocks at block 2 of a device at A lies at A + 0x40000
// with 4,096 sectors; the named volume record spans it; removal removes both.
TEST(NorThroughAdapters, RegistrationGeometry) {
  static std::vector<std::string> seen;
  seen.clear();
  fk_Run(FkOptions{}, [] {
    const t_DeviceDefinition device = {"dev", 0x20000, 512, 32, 0x08000000, 0, 0};
    const t_PartitionEntry part = {2, 16, 0};
    for (const Adapter& a : kAdapters) {
      const int r = a.reg("g", &device, &part);
      const FFS* v = nor_test_volume("g");
      const t_volume_list* named = find_named_volume("g");
      seen.push_back(std::string(a.name) + " " + std::to_string(r) + ": base 0x" +
                     (v ? std::to_string(v->mem_base - 0x08000000) : "?") + " sectors " +
                     (v ? std::to_string(v->num_sects) : "?") + " named " +
                     (named ? std::to_string(named->def.mem_limit - named->def.mem_base) : "?"));
      a.unreg("g");
      seen.back() += find_named_volume("g") == nullptr && nor_test_volume("g") == nullptr ? ", removed" : ", left";
    }
    seen.push_back("ftl class " + std::to_string(qwrite_registervolume_ftl("g", &device, &part)));
  });
  EXPECT_EQ(seen, (std::vector<std::string>{"direct 0: base 0x262144 sectors 4096 named 2097152, removed",
                                            "queued 0: base 0x262144 sectors 4096 named 2097152, removed",
                                            "ftl class -1"}));
}

// ---- power cuts ---------------------------------------------------------------------------------------------
// The chip halts the machine at the flash operation the cut meets; the next run is a cold
// start on the flash as the cut left it. The writing task runs above QWRT (priority 145
// against 143), as a handler task may: QWRT then runs only when the writer waits, and the
// queue holds what the writer has not waited for.
constexpr u8 kAboveQwrt = 145;
// Writes the file and completes it as the row says: 0 when the call returned success.
struct Finish {
  const char* name;
  int (*write_and_finish)(const std::string& path, const std::string& data);
};
const Finish kFinishes[] = {
    {"sync (the file stays open)",
     [](const std::string& path, const std::string& data) {
       const int fd = open(path.c_str(), FS_O_CREAT | FS_O_TRUNC | FS_O_WRONLY, 0x1C0);
       return fd >= 0 && write(fd, data.data(), u32(data.size())) == int(data.size()) && sync(fd) == 0 ? 0 : -1;
     }},
    {"flush of a stream (the stream stays open)",
     [](const std::string& path, const std::string& data) {
       FILE_FFS* st = fopenFFS(path.c_str(), "w");
       return st != nullptr && fwriteFFS(data.data(), 1, u32(data.size()), st) == int(data.size()) &&
                      fflushFFS(st) == 0
                  ? 0
                  : -1;
     }},
    {"close", [](const std::string& path, const std::string& data) { return nor_fixture::put(path, data); }},
};

std::string read_back(const std::string& path) { return nor_fixture::get(path); }

// After a completed sync, flush or close, a cut at the very next flash operation loses
// nothing of that file, on both adapters; the queued adapter's queue is empty when they
// return.
TEST(NorThroughAdapters, APowerCutAfterACompletedSyncFlushOrCloseLosesNothing) {
  for (const Adapter& a : kAdapters) {
    for (const Finish& f : kFinishes) {
      SCOPED_TRACE(std::string(a.name) + ", " + f.name);
      static const Finish* finish;
      static u32 queued_at_return;
      static bool cut_armed;
      g_adapter = &a;
      finish = &f;
      g_partition = {2, 8, 0};
      queued_at_return = 99;
      cut_armed = false;
      FkOptions o;
      o.a_priority = kAboveQwrt;
      const MachineStop first = fk_Run(o, [] {
        ASSERT_EQ(bring_up(true), 0) << "errno " << GetErrno();
        ASSERT_EQ(finish->write_and_finish("/nor/kept", nor_fixture::pattern(1, 2000)), 0) << "errno " << GetErrno();
        // (An executed sync event may still wait for QWRT to take it out: only writes and
        // erases count.)
        queued_at_return = 0;
        for (const t_qwrite_qElem* e = s_qwrite_Queue.p_head; e != nullptr; e = e->p_next) {
          queued_at_return += e->event.vol != nullptr;
        }
        nor_flash_cut_after_writes(fk_Flash(), 0);
        cut_armed = true;
        const int fd = open("/nor/later", FS_O_CREAT | FS_O_WRONLY, 0x1C0);
        write(fd, "never synced", 12);
        sync(-1);
      });
      EXPECT_TRUE(cut_armed);
      EXPECT_EQ(first, MACHINE_STOP_HALT) << "the cut came";
      EXPECT_EQ(queued_at_return, 0u) << "no write waits in the queue";
      static std::string kept;
      FkOptions again;
      again.wipe_flash = false;
      again.a_priority = kAboveQwrt;
      fk_Run(again, [] {
        kept = bring_up(false) == 0 ? read_back("/nor/kept") : "<no mount>";
      });
      EXPECT_EQ(kept, nor_fixture::pattern(1, 2000));
    }
  }
}

// A cut at every flash operation of a workload that writes and closes a file: the volume
// always mounts, the file synced before is always intact, and the file being written is
// gone, old or new, and new once its close had returned.
TEST(NorThroughAdapters, ACutBeforeTheSyncLosesAtMostTheUnsyncedWrites) {
  for (const Adapter& a : kAdapters) {
    static std::vector<std::string> bad;
    static bool closed;
    static bool finished;
    // Built before the runs: a cut abandons the body's stack, so nothing it needs may live there.
    static const std::string kNew = nor_fixture::pattern(3, 3000);
    bad.clear();
    g_adapter = &a;
    g_partition = {2, 8, 0};
    // The base image: "base" written and closed; "f" holds its old content.
    static std::vector<u8> image;
    FkOptions first;
    first.a_priority = kAboveQwrt;
    fk_Run(first, [] {
      ASSERT_EQ(bring_up(true), 0);
      ASSERT_EQ(nor_fixture::put("/nor/base", nor_fixture::pattern(2, 1500)), 0);
      ASSERT_EQ(nor_fixture::put("/nor/f", "old"), 0);
    });
    image.assign(nor_flash_data(fk_Flash()), nor_flash_data(fk_Flash()) + nor_flash_size(fk_Flash()));
    u32 cuts = 0;
    for (s64 n = 0; n < 200; n++) {
      closed = finished = false;
      FkOptions o;
      o.wipe_flash = false;
      o.a_priority = kAboveQwrt;
      o.before_boot = [] {
        std::copy(image.begin(), image.end(), nor_flash_data_for_test(fk_Flash()));
        nor_flash_clear_stats(fk_Flash());
      };
      static s64 cut_at;
      cut_at = n;
      const MachineStop stop = fk_Run(o, [] {
        if (bring_up(false) != 0) return;
        nor_flash_cut_after_writes(fk_Flash(), cut_at);
        closed = nor_fixture::put("/nor/f", kNew) == 0;
        sync(-1);
        finished = true;
      });
      if (stop != MACHINE_STOP_HALT) break;  // the workload ended before the cut
      cuts++;
      static std::string base, f;
      FkOptions after;
      after.wipe_flash = false;
      fk_Run(after, [] {
        if (bring_up(false) != 0) {
          base = f = "<no mount>";
          return;
        }
        base = read_back("/nor/base");
        f = read_back("/nor/f");
      });
      const std::string at = std::string(a.name) + " cut " + std::to_string(n) + ": ";
      if (base != nor_fixture::pattern(2, 1500)) bad.push_back(at + "base " + base.substr(0, 12));
      const bool f_ok = f == "old" || f == nor_fixture::pattern(3, 3000) || f.rfind("<errno", 0) == 0 || f.empty();
      if (!f_ok) bad.push_back(at + "f " + f.substr(0, 12));
      if (closed && f != nor_fixture::pattern(3, 3000)) bad.push_back(at + "a closed file lost");
    }
    EXPECT_GT(cuts, 10u) << a.name;
    EXPECT_TRUE(bad.empty()) << bad.front();
  }
}

}  // namespace
}  // namespace tffs
