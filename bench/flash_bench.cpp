// The flash path in host time: a 512-byte page write and a 128 KiB block erase through the
// flash manager FMM (the direct adapter's request) and through the queued writer QWRT
// (queued, then synced), beside pwrite of the same bytes to a host file, with the ratios.
//
// Each measured batch runs inside one boot of the flash path's test kit on the virtual
// machine; only the batch is timed (manual time), the boot is not. The virtual time a
// page write or an erase takes (the chip's own times and FMM's 11-tick erase polls) is
// printed beside as a counter: it costs the host almost nothing, since the clock jumps.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench_ratio.h"
#include "flash_request.h"
#include "storage/dfd.h"
#include "storage/qwrite.h"
#include "test/flash_kit.h"

namespace {

constexpr u32 kBase = DFD_WINDOW_BASE + 0x40000;  // four blocks from block 2
const tffs::t_VolumeDefinition kVol = {0, "b", 0x20000, 512, 512, kBase, kBase + 4 * 0x20000};

enum Kind { kPageFmm, kPageQwrt, kEraseFmm, kEraseQwrt };

struct Batch {
  double host_s = 0;
  double virtual_s = 0;
};

// `count` operations of one kind in one boot.
Batch run_batch(Kind kind, u32 count) {
  static Kind k;
  static u32 n;
  static Batch result;
  k = kind;
  n = count;
  result = Batch{};
  FkOptions o;
  fk_Run(o, [] {
    static u8 page[512];
    std::memset(page, 0x3C, sizeof page);
    const tffs::t_VolumeDefinition* named = &kVol;
    if (k == kPageQwrt || k == kEraseQwrt) {
      named = &tffs::tffsal_register_volume(5, "b", 0x20000, 512, kBase, 4 * 0x20000)->def;
    }
    const u64 v0 = vtime_now_ns();
    const auto t0 = std::chrono::steady_clock::now();
    for (u32 i = 0; i < n; i++) {
      const u32 page_at = kBase + (i % 1024) * 512;
      const u32 block_at = kBase + (i % 4) * 0x20000;
      switch (k) {
        case kPageFmm: flash_request(FK_TASK_A, MOBI_FMM_WRITE_PAGE_REQ, page, named, page_at, 0); break;
        case kPageQwrt: qwrite_04write(page, page_at, named, 512); break;
        case kEraseFmm: flash_request(FK_TASK_A, MOBI_FMM_ERASE_BLOCK_REQ, nullptr, named, block_at, 0); break;
        case kEraseQwrt: qwrite_01erase(block_at, named, 0x20000); break;
      }
    }
    if (k == kPageQwrt || k == kEraseQwrt) qwrite_05sync();
    const auto t1 = std::chrono::steady_clock::now();
    result.host_s = std::chrono::duration<double>(t1 - t0).count();
    result.virtual_s = double(vtime_now_ns() - v0) / 1e9;
  }, nullptr, 3600 * VTIME_NS_PER_S);
  return result;
}

void flash_op(benchmark::State& state, Kind kind, u32 batch) {
  double virtual_s = 0;
  for (auto _ : state) {
    const Batch b = run_batch(kind, batch);
    state.SetIterationTime(b.host_s / batch);
    virtual_s = b.virtual_s / batch;
  }
  state.counters["virtual_ms_per_op"] = virtual_s * 1e3;
}

void BM_PageWriteFmm(benchmark::State& s) { flash_op(s, kPageFmm, 1024); }
void BM_PageWriteQwrt(benchmark::State& s) { flash_op(s, kPageQwrt, 1024); }
void BM_BlockEraseFmm(benchmark::State& s) { flash_op(s, kEraseFmm, 16); }
void BM_BlockEraseQwrt(benchmark::State& s) { flash_op(s, kEraseQwrt, 16); }

// The same bytes to a host file: 512 bytes, or a block's 128 KiB of 0xFF, with pwrite.
void host_pwrite(benchmark::State& state, u32 bytes) {
  const std::string path = "/tmp/flash_bench_pwrite.bin";
  const int fd = ::open(path.c_str(), O_CREAT | O_RDWR | O_TRUNC, 0600);
  std::vector<u8> data(bytes, 0xFF);
  u64 i = 0;
  for (auto _ : state) {
    if (::pwrite(fd, data.data(), bytes, off_t((i++ % 64) * bytes)) != ssize_t(bytes)) state.SkipWithError("pwrite");
  }
  ::close(fd);
  ::unlink(path.c_str());
}
void BM_PageWritePwrite(benchmark::State& s) { host_pwrite(s, 512); }
void BM_BlockErasePwrite(benchmark::State& s) { host_pwrite(s, 0x20000); }

}  // namespace

BENCHMARK(BM_PageWriteFmm)->UseManualTime()->Iterations(5)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PageWriteQwrt)->UseManualTime()->Iterations(5)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PageWritePwrite)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BlockEraseFmm)->UseManualTime()->Iterations(3)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BlockEraseQwrt)->UseManualTime()->Iterations(3)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BlockErasePwrite)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
  return bench_main(argc, argv,
                    {{"BM_PageWriteFmm", "BM_PageWritePwrite"},
                     {"BM_PageWriteQwrt", "BM_PageWritePwrite"},
                     {"BM_BlockEraseFmm", "BM_BlockErasePwrite"},
                     {"BM_BlockEraseQwrt", "BM_BlockErasePwrite"}});
}
