// NOR flash file system: bytes programmed per byte written and blocks erased, on a 2 MiB
// volume of 64 KiB blocks and 512-byte pages, and the bytes a mount reads. The counters
// come from the NOR flash model and are deterministic (fixed seeds); the host time is
// beside them. littlefs has no package here: its numbers on the same geometry (v2.11.2)
// are printed beside ours as anchors.
//
//   (a) one 512 KiB file written in 512-byte writes
//   (b) 2,000 random 512-byte overwrites of a 256 KiB file, each followed by a sync, and
//       the bytes the next mount reads
//   (c) 200 files of 100 bytes
#include "test/nor_fixture.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <random>
#include <string>

#include "bench_ratio.h"

namespace {

using nor_fixture::pattern;

struct Result {
  double programmed_per_byte = 0;
  u64 erases = 0;
  u64 mount_bytes_read = 0;
};
std::map<std::string, Result> g_results;

struct Counted {
  explicit Counted(NorFlash* f) : flash(f) { nor_flash_clear_stats(f); }
  u64 programmed() const { return nor_flash_stats(flash).bytes_programmed; }
  u64 erased() const { return nor_flash_stats(flash).erase_ops; }
  NorFlash* flash;
};

void BM_NorSequentialFile(benchmark::State& state) {
  Result r;
  for (auto _ : state) {
    nor_fixture::Volume vol(nor_fixture::kBench);
    if (vol.boot(true) != 0) state.SkipWithError("format and mount failed");
    const std::string block = pattern(1, 512);
    Counted c(vol.flash());
    const int fd = tffs::open(vol.path("big").c_str(), tffs::FS_O_CREAT | tffs::FS_O_WRONLY, 0x1C0);
    for (int i = 0; i < 1024; i++) {
      if (tffs::write(fd, block.data(), 512) != 512) state.SkipWithError("write failed");
    }
    tffs::close(fd);
    r.programmed_per_byte = double(c.programmed()) / (1024.0 * 512);
    r.erases = c.erased();
  }
  state.counters["programmed_per_byte"] = r.programmed_per_byte;
  state.counters["erases"] = double(r.erases);
  g_results["a"] = r;
}

void BM_NorRandomOverwritesWithSync(benchmark::State& state) {
  Result r;
  for (auto _ : state) {
    nor_fixture::Volume vol(nor_fixture::kBench);
    if (vol.boot(true) != 0) state.SkipWithError("format and mount failed");
    if (nor_fixture::put(vol.path("file"), pattern(2, 256 * 1024)) != 0) state.SkipWithError("setup failed");
    std::mt19937 rng(2000);
    const std::string block = pattern(3, 512);
    Counted c(vol.flash());
    const int fd = tffs::open(vol.path("file").c_str(), tffs::FS_O_RDWR);
    for (int i = 0; i < 2000; i++) {
      tffs::lseek(fd, s32((rng() % 512) * 512), tffs::FS_SEEK_SET);
      if (tffs::write(fd, block.data(), 512) != 512 || tffs::sync(fd) != 0) state.SkipWithError("overwrite failed");
    }
    tffs::close(fd);
    r.programmed_per_byte = double(c.programmed()) / (2000.0 * 512);
    r.erases = c.erased();
    tffs::unmount(vol.name());
    nor_flash_clear_stats(vol.flash());
    if (tffs::mount(vol.name()) != 0) state.SkipWithError("mount failed");
    r.mount_bytes_read = nor_flash_stats(vol.flash()).bytes_read;
  }
  state.counters["programmed_per_byte"] = r.programmed_per_byte;
  state.counters["erases"] = double(r.erases);
  state.counters["mount_bytes_read"] = double(r.mount_bytes_read);
  g_results["b"] = r;
}

void BM_NorSmallFiles(benchmark::State& state) {
  Result r;
  for (auto _ : state) {
    nor_fixture::Volume vol(nor_fixture::kBench);
    if (vol.boot(true) != 0) state.SkipWithError("format and mount failed");
    Counted c(vol.flash());
    for (int i = 0; i < 200; i++) {
      if (nor_fixture::put(vol.path("f" + std::to_string(i)), pattern(u32(i), 100)) != 0) {
        state.SkipWithError("write failed");
      }
    }
    r.programmed_per_byte = double(c.programmed()) / (200.0 * 100);
    r.erases = c.erased();
  }
  state.counters["programmed_per_byte"] = r.programmed_per_byte;
  state.counters["erases"] = double(r.erases);
  g_results["c"] = r;
}

BENCHMARK(BM_NorSequentialFile)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NorRandomOverwritesWithSync)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NorSmallFiles)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  const int rc = bench_main(argc, argv, {});
  std::printf("\nNOR volume of 2 MiB, 64 KiB blocks, 512-byte pages   ours      littlefs v2.11.2   goal\n");
  auto row = [](const char* what, const char* key, const char* anchor, const char* goal) {
    auto it = g_results.find(key);
    if (it == g_results.end()) return;
    std::printf("(%s) %-44s %8.4f  %-18s %s   (%llu blocks erased)\n", key, what, it->second.programmed_per_byte,
                anchor, goal, static_cast<unsigned long long>(it->second.erases));
  };
  row("512 KiB file, 512-byte writes: prog/byte", "a", "1.0002", "<= 1.1");
  row("2000 random 512 B overwrites + sync", "b", "323", "<= 4");
  row("200 files of 100 bytes", "c", "1.6", "(beside 1.6)");
  auto b = g_results.find("b");
  if (b != g_results.end()) {
    std::printf("    bytes read by the mount after (b)            %8llu  %-18s %s\n",
                static_cast<unsigned long long>(b->second.mount_bytes_read), "112600", "<= littlefs");
  }
  return rc;
}
