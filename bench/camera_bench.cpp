// A 640 x 480 JPEG snapshot on the host: from the sensor's frame through the camera
// interface's transaction (header, encoder, memory interface, interrupts through the
// combiner) into memory, beside libjpeg encoding the same frame directly at the same
// quality. One iteration of the camera path boots the interrupt path and runs the
// snapshot to its end in virtual time (the sensor's frame period passes in virtual time
// only); its host time is mostly the encoding.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <unistd.h>

#include "bench_ratio.h"
#include "board/test_machine.h"
#include "cam_testkit.h"
#include "chip/cam.h"

namespace {

constexpr u32 kW = 640, kH = 480;
constexpr u32 kBufSize = 512 * 1024;

std::vector<u8> frame() {
  std::vector<u8> rgb(static_cast<size_t>(kW) * kH * 3);
  for (u32 y = 0; y < kH; ++y) {
    for (u32 x = 0; x < kW; ++x) {
      u8* p = &rgb[(static_cast<size_t>(y) * kW + x) * 3];
      p[0] = static_cast<u8>(x * 255 / kW);
      p[1] = static_cast<u8>(y * 255 / kH);
      p[2] = static_cast<u8>((x / 40 + y / 40) % 2 != 0 ? 200 : 50);
    }
  }
  return rgb;
}

void BM_CameraSnapshot640x480(benchmark::State& state) {
  const std::vector<u8> rgb = frame();
  const std::string path = "/tmp/camera_bench_" + std::to_string(getpid()) + ".ppm";
  {
    std::ofstream f(path, std::ios::binary);
    f << "P6\n" << kW << " " << kH << "\n255\n";
    f.write(reinterpret_cast<const char*>(rgb.data()), static_cast<std::streamsize>(rgb.size()));
  }
  if (!cam_model_sensor_load(path.c_str())) state.SkipWithError("sensor picture");
  std::remove(path.c_str());
  u64 bytes = 0;
  for (auto _ : state) {
    chip_test::run_on_core(
        [&] {
          CamKitRecord record;
          camkit_Boot(&record);
          camkit_Window(0, 0, 0, 0);
          u8* buf = chip_test::arena_new<u8>(kBufSize);
          bytes += camkit_Snapshot({kW, kH, kW, kH, 2, buf, kBufSize}, &record).ulJPEGEncodedSize;
        },
        5 * VTIME_NS_PER_S);
  }
  state.counters["jpeg_bytes"] = benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_CameraSnapshot640x480)->Unit(benchmark::kMillisecond);

void BM_LibjpegEncode640x480(benchmark::State& state) {
  const std::vector<u8> rgb = frame();
  u64 bytes = 0;
  for (auto _ : state) {
    jpeg_compress_struct c{};
    jpeg_error_mgr err{};
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &out, &size);
    c.image_width = kW;
    c.image_height = kH;
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 75, TRUE);
    c.comp_info[0].h_samp_factor = 2;
    c.comp_info[0].v_samp_factor = 1;
    jpeg_start_compress(&c, TRUE);
    while (c.next_scanline < kH) {
      JSAMPROW row = const_cast<u8*>(&rgb[static_cast<size_t>(c.next_scanline) * kW * 3]);
      jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    bytes += size;
    free(out);
  }
  state.counters["jpeg_bytes"] = benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_LibjpegEncode640x480)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return bench_main(argc, argv, {{"BM_CameraSnapshot640x480", "BM_LibjpegEncode640x480"}});
}
