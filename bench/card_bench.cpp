// Sequential write and read of a 16 MiB file on a FAT32 card image, through the handset
// (the file calls, the FAT module, the card handler and the card model on the kernel),
// beside mcopy writing and reading the same file on the same image. Host time per pass,
// and the handset's virtual time as a counter.
#include "storage/ffs.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_ratio.h"
#include "devices/sdcard.h"
#include "platform/vtime.h"
#include "storage/volman.h"
#include "storage_kit.h"

namespace {

constexpr u32 kFileBytes = 16u << 20;
constexpr u32 kChunk = 64u << 10;
constexpr u32 kCardBlocks = 256u * 1024;  // 128 MiB
const std::string kImage = "/tmp/card_bench.img";
const std::string kHostFile = "/tmp/card_bench.bin";

void make_image() {
  std::system(("rm -f " + kImage + " && truncate -s " + std::to_string(u64(kCardBlocks) * 512) + " " + kImage +
               " && mkfs.fat -F 32 " + kImage + " >/dev/null")
                  .c_str());
}

struct Pass {
  double host_s = 0, virtual_s = 0;
};

Pass handset_pass(bool write) {
  Pass p;
  VkOptions o;
  o.sections = 0;
  vk_Run(o, [&] {
    vk_WaitPowerOn();
    sdcard_insert_image(sdcard_kind_for_blocks(kCardBlocks), kImage.c_str());
    for (u32 t = 0; t < 2000 && vk_Received(MOBI_VOLMAN_DEVICE_AVAILABLE_IND).empty(); ++t) vk_Sleep(1);
    std::vector<u8> chunk(kChunk, 0x5A);
    const auto t0 = std::chrono::steady_clock::now();
    const u64 v0 = vtime_now_ns();
    const int fd = tffs::open("/e/bench.bin", write ? tffs::FS_O_WRONLY | tffs::FS_O_CREAT | tffs::FS_O_TRUNC
                                                    : tffs::FS_O_RDONLY);
    for (u32 done = 0; fd >= 0 && done < kFileBytes; done += kChunk) {
      if ((write ? tffs::write(fd, chunk.data(), kChunk) : tffs::read(fd, chunk.data(), kChunk)) != int(kChunk)) break;
    }
    tffs::close(fd);
    p.host_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    p.virtual_s = double(vtime_now_ns() - v0) / 1e9;
    if (write) sdcard_save_image(kImage.c_str());
    sdcard_remove();
  }, nullptr, 3600 * VTIME_NS_PER_S);
  return p;
}

void BM_HandsetWrite16MiB(benchmark::State& state) {
  make_image();
  Pass p;
  for (auto _ : state) {
    p = handset_pass(true);
    state.SetIterationTime(p.host_s);
  }
  state.counters["virtual_ms"] = p.virtual_s * 1e3;
}

void BM_HandsetRead16MiB(benchmark::State& state) {
  Pass p;
  for (auto _ : state) {
    p = handset_pass(false);
    state.SetIterationTime(p.host_s);
  }
  state.counters["virtual_ms"] = p.virtual_s * 1e3;
}

void BM_McopyWrite16MiB(benchmark::State& state) {
  std::system(("head -c " + std::to_string(kFileBytes) + " /dev/zero | tr '\\0' 'Z' > " + kHostFile).c_str());
  for (auto _ : state) {
    std::system(("MTOOLS_SKIP_CHECK=1 mcopy -o -i " + kImage + " " + kHostFile + " ::/MCOPY.BIN").c_str());
  }
}

void BM_McopyRead16MiB(benchmark::State& state) {
  for (auto _ : state) {
    std::system(("MTOOLS_SKIP_CHECK=1 mcopy -n -i " + kImage + " ::/MCOPY.BIN /dev/null").c_str());
  }
}

}  // namespace

BENCHMARK(BM_HandsetWrite16MiB)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_McopyWrite16MiB)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HandsetRead16MiB)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_McopyRead16MiB)->Iterations(2)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  return bench_main(argc, argv,
                    {{"BM_HandsetWrite16MiB", "BM_McopyWrite16MiB"}, {"BM_HandsetRead16MiB", "BM_McopyRead16MiB"}});
}
