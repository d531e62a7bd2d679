// The JPEG decoder unit through its driver on the virtual core: its YUV planes against
// what djpeg makes of the same files at the same scale, and what a bad stream or too
// small planes leave behind.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <unistd.h>

#include "board/test_machine.h"
#include "drivers/cgu.h"
#include "drivers/intc.h"
#include "imaging/iss.h"
#include "imaging/jdu.h"

using namespace chip_test;

namespace {

// ---- test pictures ----------------------------------------------------------------------------
struct Picture {
  const char* name;
  u32 width, height;
  int quality;
  int h_sampling, v_sampling;  // of the luma component (chroma 1x1)
};

// A scene with gradients, edges and a little texture.
std::vector<u8> scene(u32 w, u32 h) {
  std::vector<u8> rgb(static_cast<size_t>(w) * h * 3);
  for (u32 y = 0; y < h; ++y) {
    for (u32 x = 0; x < w; ++x) {
      u8* p = &rgb[(static_cast<size_t>(y) * w + x) * 3];
      const int dx = static_cast<int>(x) - static_cast<int>(w) / 2, dy = static_cast<int>(y) - static_cast<int>(h) / 3;
      const bool disc = dx * dx + dy * dy < static_cast<int>(w * h / 12);
      p[0] = static_cast<u8>(disc ? 230 : x * 255 / w);
      p[1] = static_cast<u8>(disc ? 40 : y * 255 / h);
      p[2] = static_cast<u8>(((x / 8 + y / 8) % 2 != 0 ? 200 : 60) ^ ((x * 7 + y * 13) & 15));
    }
  }
  return rgb;
}

std::vector<u8> encode(const Picture& p) {
  const std::vector<u8> rgb = scene(p.width, p.height);
  jpeg_compress_struct c{};
  jpeg_error_mgr err{};
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &out, &size);
  c.image_width = p.width;
  c.image_height = p.height;
  c.input_components = 3;
  c.in_color_space = JCS_RGB;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, p.quality, TRUE);
  c.comp_info[0].h_samp_factor = p.h_sampling;
  c.comp_info[0].v_samp_factor = p.v_sampling;
  jpeg_start_compress(&c, TRUE);
  while (c.next_scanline < c.image_height) {
    JSAMPROW row = const_cast<u8*>(&rgb[static_cast<size_t>(c.next_scanline) * p.width * 3]);
    jpeg_write_scanlines(&c, &row, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  std::vector<u8> jpeg(out, out + size);
  free(out);
  return jpeg;
}

std::string write_file(const std::string& name, const std::vector<u8>& bytes) {
  const std::string path = testing::TempDir() + "jdu_" + std::to_string(getpid()) + "_" + name;
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  return path;
}

struct Pnm {
  u32 width = 0, height = 0, channels = 0;
  std::vector<u8> data;
};

// djpeg's picture of a file at 1/denominator, grey (the luma) or in colour.
Pnm djpeg(const std::string& path, u32 denominator, bool grey) {
  const std::string cmd = std::string("djpeg -pnm ") + (grey ? "-grayscale " : "") + "-scale 1/" +
                          std::to_string(denominator) + " '" + path + "'";
  Pnm p;
  FILE* f = popen(cmd.c_str(), "r");
  if (f == nullptr) return p;
  char magic[3] = {};
  unsigned w = 0, h = 0, max = 0;
  if (std::fscanf(f, "%2s %u %u %u", magic, &w, &h, &max) == 4) {
    std::fgetc(f);
    p.width = w;
    p.height = h;
    p.channels = magic[1] == '6' ? 3 : 1;
    p.data.resize(static_cast<size_t>(w) * h * p.channels);
    if (std::fread(p.data.data(), 1, p.data.size(), f) != p.data.size()) p.data.clear();
  }
  pclose(f);
  return p;
}

// libjpeg's own YCbCr to RGB conversion (fixed point, 16 fraction bits).
void ycc_to_rgb(int y, int cb, int cr, u8* rgb) {
  auto fix = [](double v) { return static_cast<long>(v * 65536 + 0.5); };
  const long half = 1L << 15;
  const int x_cb = cb - 128, x_cr = cr - 128;
  const int r = y + static_cast<int>((fix(1.40200) * x_cr + half) >> 16);
  const int g = y + static_cast<int>((-fix(0.34414) * x_cb + half - fix(0.71414) * x_cr) >> 16);
  const int b = y + static_cast<int>((fix(1.77200) * x_cb + half) >> 16);
  auto clamp = [](int v) { return static_cast<u8>(v < 0 ? 0 : v > 255 ? 255 : v); };
  rgb[0] = clamp(r);
  rgb[1] = clamp(g);
  rgb[2] = clamp(b);
}

// ---- the unit on the core ------------------------------------------------------------------------
u32 g_status = 0;
u32 g_callbacks = 0;

t_kidError on_done(t_kidDevType type, t_kidDevInst, t_kidError status) {
  if (type == JDU) {
    g_status = status;
    ++g_callbacks;
  }
  return KID_OK;
}

void boot_unit() {
  g_status = 0;
  g_callbacks = 0;
  kid3apiInit();
  kid3apiSetup(INTC, INTC2_00Init, INTC2_01Reset, nullptr, nullptr, INTC2_04Ioctl);
  kid3apiSetup(CGU, CGU2_00Init, CGU2_01Reset, nullptr, nullptr, CGU2_04Ioctl);
  kid3apiSetup(ISS2INT, ISS2INT2_00Init, ISS2INT2_01Reset, nullptr, nullptr, ISS2INT2_04Ioctl);
  kid3apiSetup(JDU, JDU2_00Init, JDU2_01Reset, nullptr, nullptr, JDU2_04Ioctl);
  kid3_00Init(INTC, 0, nullptr);
  kid3_00Init(CGU, 0, nullptr);
  cpu_set_vector(CPU_VEC_IRQ, INTC1_ISR_irq);
  const t_ISS2INTInitData lines{ISS2INT_JDU, 0};
  kid3_00Init(ISS2INT, 0, &lines);
  t_kidSetRoutingServ combiner{ISS2INT1_00IST, 3, 0, nullptr, nullptr};
  kid3_04Ioctl(ISS2INT, 0, 1, reinterpret_cast<t_kidArg>(&combiner));
  kid3_00Init(JDU, 0, nullptr);
  t_kidSetRoutingServ unit{JDU1_00IST, 4, 0, on_done, nullptr};
  kid3_04Ioctl(JDU, 0, 1, reinterpret_cast<t_kidArg>(&unit));
  enable_interrupts();
}

constexpr u32 kGuard = 256;
constexpr u8 kFill = 0xA5;

struct Output {
  u32 status = 0;
  u32 callbacks = 0;
  u32 stride = 0, rows = 0;
  std::vector<u8> planes[3];  // each stride x rows, then its guard
};

// Decodes `jpeg` through the driver into planes of `stride` x `rows` (each followed by a
// guard), scaled down by 2^shift.
Output decode_on_core(const std::vector<u8>& jpeg, u32 stride, u32 rows, u32 shift) {
  Output out;
  out.stride = stride;
  out.rows = rows;
  run_on_core([&] {
    boot_unit();
    u8* stream = arena_new<u8>(static_cast<u32>(jpeg.size()));
    std::memcpy(stream, jpeg.data(), jpeg.size());
    u8* planes[3];
    for (u8*& p : planes) {
      p = arena_new<u8>(stride * rows + kGuard);
      std::memset(p, kFill, stride * rows + kGuard);
    }
    const u32 pixel_if[10] = {bus_addr(planes[0]), bus_addr(planes[1]), bus_addr(planes[2]), 0, 0, 0, 0, rows / 16, 0,
                              stride};
    kid3_04Ioctl(JDU, 0, 11, reinterpret_cast<t_kidArg>(pixel_if));
    const u32 stream_if[9] = {bus_addr(stream), 0xFFFFFFFF, bus_addr(stream), 0, 0, static_cast<u32>(jpeg.size() * 8),
                              0, 0, 0};
    kid3_04Ioctl(JDU, 0, 13, reinterpret_cast<t_kidArg>(stream_if));
    const u32 scaler[4] = {shift, 0, 0, 0};
    kid3_04Ioctl(JDU, 0, 17, reinterpret_cast<t_kidArg>(scaler));
    kid3_04Ioctl(JDU, 0, 4, 0);
    for (u32 k = 0; k < 1000 && g_callbacks == 0; ++k) cpu_delay_ns(100 * VTIME_NS_PER_US);
    kid3_04Ioctl(JDU, 0, 5, 0);
    out.status = g_status;
    out.callbacks = g_callbacks;
    for (u32 k = 0; k < 3; ++k) out.planes[k].assign(planes[k], planes[k] + stride * rows + kGuard);
  });
  return out;
}

bool guards_intact(const Output& o) {
  for (const auto& p : o.planes) {
    for (u32 k = 0; k < kGuard; ++k) {
      if (p[o.stride * o.rows + k] != kFill) return false;
    }
  }
  return true;
}

// ---- cases ---------------------------------------------------------------------------------------
struct DecodeCase {
  Picture picture;
  u32 shift;
};

void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.picture.name << " at 1/" << (1u << c.shift); }

class JduDecode : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(JduDecode, PlanesEqualDjpegAtTheProgrammedScale) {
  const DecodeCase& c = GetParam();
  const std::vector<u8> jpeg = encode(c.picture);
  const std::string path = write_file(std::string(c.picture.name) + "_" + std::to_string(c.shift) + ".jpg", jpeg);
  const u32 denominator = 1u << c.shift;
  const Pnm grey = djpeg(path, denominator, true);
  const Pnm colour = djpeg(path, denominator, false);
  std::remove(path.c_str());
  ASSERT_GT(grey.width, 0u) << "djpeg (libjpeg-turbo-progs) is needed";
  ASSERT_EQ(colour.channels, 3u);
  const u32 stride = (c.picture.width + 15) & ~15u;
  const u32 rows = (c.picture.height + 15) & ~15u;
  const Output o = decode_on_core(jpeg, stride, rows, c.shift);
  ASSERT_EQ(o.callbacks, 1u);
  EXPECT_EQ(o.status & JDU_STATUS_ERRORS, 0u);
  EXPECT_NE(o.status & JDU_STATUS_EOI, 0u);
  EXPECT_EQ((o.status >> 8) & 0xFF, 0xD9u);
  u32 luma_diff = 0, rgb_diff = 0;
  for (u32 y = 0; y < grey.height; ++y) {
    for (u32 x = 0; x < grey.width; ++x) {
      const u32 at = y * o.stride + x;
      luma_diff += o.planes[0][at] != grey.data[y * grey.width + x] ? 1 : 0;
      u8 rgb[3];
      ycc_to_rgb(o.planes[0][at], o.planes[1][at], o.planes[2][at], rgb);
      rgb_diff += std::memcmp(rgb, &colour.data[(static_cast<size_t>(y) * colour.width + x) * 3], 3) != 0 ? 1 : 0;
    }
  }
  EXPECT_EQ(luma_diff, 0u);
  EXPECT_EQ(rgb_diff, 0u);
  // Nothing beyond the picture's width or height, nor past the planes.
  for (u32 y = 0; y < o.rows; ++y) {
    for (u32 x = (y < grey.height ? grey.width : 0); x < o.stride; ++x) {
      if (o.planes[0][y * o.stride + x] != kFill) {
        ADD_FAILURE() << "written outside the picture at " << x << "," << y;
        y = o.rows;
        break;
      }
    }
  }
  EXPECT_TRUE(guards_intact(o));
}

INSTANTIATE_TEST_SUITE_P(
    Files, JduDecode,
    ::testing::Values(DecodeCase{{"q75_420", 160, 120, 75, 2, 2}, 0}, DecodeCase{{"q75_420", 160, 120, 75, 2, 2}, 1},
                      DecodeCase{{"q90_444", 96, 64, 90, 1, 1}, 2}, DecodeCase{{"q50_422", 97, 61, 50, 2, 1}, 0},
                      DecodeCase{{"q50_422", 97, 61, 50, 2, 1}, 3}),
    [](const ::testing::TestParamInfo<DecodeCase>& i) {
      return std::string(i.param.picture.name) + "_scale" + std::to_string(1u << i.param.shift);
    });

TEST(JduDriver, BadStreamsAndSmallPlanesReachTheCallbackAsErrorsWithNothingWrittenPastThePlanes) {
  const std::vector<u8> good = encode({"bad", 96, 64, 75, 2, 2});
  struct Row {
    const char* what;
    std::vector<u8> stream;
    u32 rows;
    u32 error;
  };
  std::vector<u8> truncated(good.begin(), good.begin() + static_cast<long>(good.size() / 2));
  // A stray marker in the middle of the entropy-coded data.
  std::vector<u8> garbled = good;
  garbled[garbled.size() * 2 / 3] = 0xFF;
  garbled[garbled.size() * 2 / 3 + 1] = 0xD5;
  std::vector<u8> not_jpeg(500, 0x42);
  const Row rows[] = {
      {"truncated", truncated, 64, JDU_STATUS_STREAM_ERR},
      {"garbled entropy data", garbled, 64, JDU_STATUS_STREAM_ERR},
      {"no JPEG at all", not_jpeg, 64, JDU_STATUS_STREAM_ERR},
      {"planes too small", good, 32, JDU_STATUS_PIXEL_ERR},
  };
  for (const Row& r : rows) {
    const Output o = decode_on_core(r.stream, 96, r.rows, 0);
    EXPECT_EQ(o.callbacks, 1u) << r.what;
    EXPECT_NE(o.status & r.error, 0u) << r.what;
    EXPECT_EQ(o.status & JDU_STATUS_EOI, 0u) << r.what;
    EXPECT_TRUE(guards_intact(o)) << r.what;
    if (r.error == JDU_STATUS_PIXEL_ERR) {
      bool untouched = true;
      for (u8 b : o.planes[0]) untouched &= b == kFill;
      EXPECT_TRUE(untouched) << r.what;
    }
  }
}

TEST(JduDriver, StatusAfterInitControlReadsLeaveTheConfigurationAndUnknownCodesGet64) {
  u32 status = 0, id = 0, unknown = 0, prescale_reg = 0;
  u32 before[10] = {}, after[10] = {}, control[6] = {};
  u8 prescale[8] = {};
  run_on_core([&] {
    boot_unit();
    status = static_cast<u32>(kid3_04Ioctl(JDU, 0, 6, 0));
    id = static_cast<u32>(kid3_04Ioctl(JDU, 0, 7, 0));
    const u32 pixel_if[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    kid3_04Ioctl(JDU, 0, 11, reinterpret_cast<t_kidArg>(pixel_if));
    kid3_04Ioctl(JDU, 0, 10, reinterpret_cast<t_kidArg>(before));
    kid3_04Ioctl(JDU, 0, 8, reinterpret_cast<t_kidArg>(control));
    kid3_04Ioctl(JDU, 0, 10, reinterpret_cast<t_kidArg>(after));
    const u8 set[8] = {0x9, 0x3, 1, 2, 3, 0, 1, 2};
    kid3_04Ioctl(JDU, 0, 19, reinterpret_cast<t_kidArg>(set));
    kid3_04Ioctl(JDU, 0, 18, reinterpret_cast<t_kidArg>(prescale));
    kid3_04Ioctl(JDU, 0, 19, 0);
    prescale_reg = hw_read32(atJDU_TableOfInstances[0].ulBase + 0x2010);
    unknown = static_cast<u32>(kid3_04Ioctl(JDU, 0, 20, 0));
  });
  EXPECT_EQ(status & JDU_STATUS_ERRORS, 0u);
  EXPECT_NE(status & JDU_STATUS_IN_IDLE, 0u);
  EXPECT_EQ(control[0], id);
  EXPECT_EQ(control[1], status);
  EXPECT_EQ(std::vector<u32>(before, before + 10), std::vector<u32>(after, after + 10));
  EXPECT_EQ(after[9], 10u);
  EXPECT_EQ(std::vector<u8>(prescale, prescale + 8), (std::vector<u8>{0x9, 0x3, 1, 2, 3, 0, 1, 2}));
  EXPECT_EQ(prescale_reg, 1u);
  EXPECT_EQ(unknown, 64u);
}

}  // namespace
