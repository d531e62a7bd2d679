// The camera path on the virtual core, from an image file on the sensor: a preview into
// YUV planes and JPEG snapshots through the camera interface's transactions, read back
// with djpeg and compared with the source; the interface's refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include <unistd.h>

#include "board/test_machine.h"
#include "cam_testkit.h"
#include "camera/cam.h"
#include "camera/cam_driver.h"
#include "camera/cam_jpeg.h"
#include "chip/cam.h"

using namespace chip_test;

namespace {

// ---- the picture on the sensor ---------------------------------------------------------------
constexpr u32 kSensorW = 640, kSensorH = 480;

// Soft gradients, a disc and a few edges: what a camera sees, more or less.
std::vector<u8> scene(u32 w, u32 h) {
  std::vector<u8> rgb(static_cast<size_t>(w) * h * 3);
  for (u32 y = 0; y < h; ++y) {
    for (u32 x = 0; x < w; ++x) {
      u8* p = &rgb[(static_cast<size_t>(y) * w + x) * 3];
      const int dx = static_cast<int>(x) - static_cast<int>(w) / 2, dy = static_cast<int>(y) - static_cast<int>(h) / 2;
      const bool disc = dx * dx + dy * dy < static_cast<int>(w * h / 10);
      p[0] = static_cast<u8>(disc ? 200 : 40 + x * 160 / w);
      p[1] = static_cast<u8>(disc ? 90 + y * 60 / h : 60 + y * 150 / h);
      p[2] = static_cast<u8>((x / 80 + y / 60) % 2 != 0 ? 170 : 70);
    }
  }
  return rgb;
}

std::string temp_path(const std::string& name) {
  return testing::TempDir() + "cam_" + std::to_string(getpid()) + "_" + name;
}

std::string write_ppm(const std::string& name, const std::vector<u8>& rgb, u32 w, u32 h) {
  const std::string path = temp_path(name);
  std::ofstream f(path, std::ios::binary);
  f << "P6\n" << w << " " << h << "\n255\n";
  f.write(reinterpret_cast<const char*>(rgb.data()), static_cast<std::streamsize>(rgb.size()));
  return path;
}

struct Pnm {
  u32 width = 0, height = 0;
  std::vector<u8> rgb;
};

Pnm djpeg(const std::string& path) {
  Pnm p;
  FILE* f = popen(("djpeg -pnm '" + path + "' 2>/dev/null").c_str(), "r");
  if (f == nullptr) return p;
  char magic[3] = {};
  unsigned w = 0, h = 0, max = 0;
  if (std::fscanf(f, "%2s %u %u %u", magic, &w, &h, &max) == 4 && magic[1] == '6') {
    std::fgetc(f);
    p.width = w;
    p.height = h;
    p.rgb.resize(static_cast<size_t>(w) * h * 3);
    if (std::fread(p.rgb.data(), 1, p.rgb.size(), f) != p.rgb.size()) p.rgb.clear();
  }
  pclose(f);
  return p;
}

// Bilinear resampling of an interleaved picture (the reference for the resizer).
std::vector<u8> resample(const std::vector<u8>& in, u32 channels, u32 iw, u32 ih, u32 ow, u32 oh) {
  std::vector<u8> out(static_cast<size_t>(ow) * oh * channels);
  for (u32 y = 0; y < oh; ++y) {
    const double sy = oh > 1 ? static_cast<double>(y) * (ih - 1) / (oh - 1) : 0;
    const u32 y1 = static_cast<u32>(sy), y2 = y1 + 1 < ih ? y1 + 1 : y1;
    for (u32 x = 0; x < ow; ++x) {
      const double sx = ow > 1 ? static_cast<double>(x) * (iw - 1) / (ow - 1) : 0;
      const u32 x1 = static_cast<u32>(sx), x2 = x1 + 1 < iw ? x1 + 1 : x1;
      for (u32 c = 0; c < channels; ++c) {
        auto at = [&](u32 xx, u32 yy) { return in[(static_cast<size_t>(yy) * iw + xx) * channels + c]; };
        const double top = at(x1, y1) * (1 - (sx - x1)) + at(x2, y1) * (sx - x1);
        const double bottom = at(x1, y2) * (1 - (sx - x1)) + at(x2, y2) * (sx - x1);
        out[(static_cast<size_t>(y) * ow + x) * channels + c] = static_cast<u8>(top * (1 - (sy - y1)) + bottom * (sy - y1) + 0.5);
      }
    }
  }
  return out;
}

std::vector<u8> crop(const std::vector<u8>& rgb, u32 w, u32 x0, u32 y0, u32 cw, u32 ch) {
  std::vector<u8> out;
  for (u32 y = y0; y < y0 + ch; ++y) {
    const u8* row = &rgb[(static_cast<size_t>(y) * w + x0) * 3];
    out.insert(out.end(), row, row + static_cast<size_t>(cw) * 3);
  }
  return out;
}

double psnr(const std::vector<u8>& a, const std::vector<u8>& b) {
  if (a.size() != b.size() || a.empty()) return 0;
  double se = 0;
  for (size_t k = 0; k < a.size(); ++k) se += (a[k] - b[k]) * (a[k] - b[k]);
  if (se == 0) return 99;
  return 10 * std::log10(255.0 * 255.0 * static_cast<double>(a.size()) / se);
}

// ---- the interface on the core ---------------------------------------------------------------
constexpr u64 kRunSpan = 5 * VTIME_NS_PER_S;
constexpr u32 kGuard = 64;
constexpr u8 kFill = 0x5A;

struct Window {
  u32 x, y, w, h;
};

class CameraPath : public ::testing::Test {
 protected:
  void SetUp() override {
    source_ = scene(kSensorW, kSensorH);
    ppm_ = write_ppm("sensor.ppm", source_, kSensorW, kSensorH);
    ASSERT_TRUE(cam_model_sensor_load(ppm_.c_str()));
  }
  void TearDown() override { std::remove(ppm_.c_str()); }
  std::vector<u8> source_;
  std::string ppm_;
};

TEST_F(CameraPath, PreviewFrameFromTheImageFileLandsInPlanesScaledTo320x240) {
  constexpr u32 kW = 320, kH = 240;
  CamKitRecord run;
  std::vector<u8> planes[3];
  t_CAMTransaction t{};
  run_on_core([&] {
    camkit_Boot(&run);
    u8* buf[3];
    const u32 sizes[3] = {kW * kH, kW * kH / 2, kW * kH / 2};
    for (u32 k = 0; k < 3; ++k) {
      buf[k] = arena_new<u8>(sizes[k] + kGuard);
      std::memset(buf[k], kFill, sizes[k] + kGuard);
    }
    const t_CAMViSetDataPathData vi{0, 0, 0, 0, 0};
    const t_CAMScaleData scale = camkit_Scale(kSensorW, kSensorH, kW, kH);
    const t_CAMMiSetDataPath mi{CAM_MP_YUV, 0, CAM_MP_PLANAR_422, 0};
    const t_CAMMiSetBuffer buffers{{buf[0], sizes[0], 0, 0}, {buf[1], sizes[1], 0, 0}, {buf[2], sizes[2], 0, 0}, 1};
    t.ptViDataPath = &vi;
    t.ptMainScale = &scale;
    t.ptMiDataPath = &mi;
    t.ptMainBuffers = &buffers;
    t.usNumberOfFrames = 1;
    camkit_Window(0, 0, 0, 0);
    t_kidIORB block{};
    block.pucDataStart = reinterpret_cast<u8*>(&t);
    block.slLen = 1;
    block.pfnWhenDone = camkit_OnDone;
    EXPECT_EQ(kid3_02Read(CAM, 0, &block), KID_OK);
    for (u32 k = 0; k < 200 && run.completions == 0; ++k) cpu_delay_ns(10 * VTIME_NS_PER_MS);
    for (u32 k = 0; k < 3; ++k) planes[k].assign(buf[k], buf[k] + sizes[k] + kGuard);
  }, kRunSpan);
  ASSERT_EQ(run.completions, 1u);
  EXPECT_EQ(t.tDone & (CAM_DONE_STARTED | CAM_DONE_MI_FRAME_END), CAM_DONE_STARTED | CAM_DONE_MI_FRAME_END);
  EXPECT_EQ(t.usReserved, 0u);
  // Exactly 320 x 240 luma and 160 x 240 of each chroma: the guards are intact.
  for (u32 k = 0; k < 3; ++k) {
    const size_t size = planes[k].size() - kGuard;
    for (size_t g = size; g < planes[k].size(); ++g) ASSERT_EQ(planes[k][g], kFill) << "plane " << k;
  }
  // The luma against the source's, scaled the same way.
  std::vector<u8> luma(static_cast<size_t>(kSensorW) * kSensorH);
  for (size_t p = 0; p < luma.size(); ++p) {
    const u8* c = &source_[p * 3];
    luma[p] = static_cast<u8>(0.299 * c[0] + 0.587 * c[1] + 0.114 * c[2] + 0.5);
  }
  const std::vector<u8> expected = resample(luma, 1, kSensorW, kSensorH, kW, kH);
  planes[0].resize(static_cast<size_t>(kW) * kH);
  EXPECT_GT(psnr(planes[0], expected), 40.0);
}

struct SnapshotCase {
  const char* name;
  Window window;  // 0 sizes: the whole frame
  u32 out_w, out_h;
  u32 quality;    // 0..3
  bool zoom;      // the header is patched with the saved size afterwards
  double min_psnr;
};
void PrintTo(const SnapshotCase& c, std::ostream* os) { *os << c.name; }

class CameraSnapshot : public CameraPath, public ::testing::WithParamInterface<SnapshotCase> {};

TEST_P(CameraSnapshot, JpegFromTheCameraPathDecodesWithDjpegCloseToTheSource) {
  const SnapshotCase& c = GetParam();
  CamKitRecord run;
  t_CAMTransaction t{};
  std::vector<u8> jpeg;
  constexpr u32 kBufSize = 512 * 1024;
  run_on_core([&] {
    camkit_Boot(&run);
    u8* buf = arena_new<u8>(kBufSize);
    const u32 in_w = c.window.w == 0 ? kSensorW : c.window.w, in_h = c.window.h == 0 ? kSensorH : c.window.h;
    camkit_Window(c.window.x, c.window.y, c.window.w, c.window.h);
    t = camkit_Snapshot({in_w, in_h, c.out_w, c.out_h, c.quality, buf, kBufSize}, &run);
    if (t.ulJPEGEncodedSize <= kBufSize) jpeg.assign(buf, buf + t.ulJPEGEncodedSize);
  }, kRunSpan);
  ASSERT_EQ(run.completions, 1u);
  ASSERT_FALSE(run.events.empty());
  EXPECT_EQ(run.events.front(), CAM_EV | CAM_EV_HEADER_DONE);
  EXPECT_EQ(t.tDone & (CAM_DONE_HEADER | CAM_DONE_ENCODED | CAM_DONE_MI_FRAME_END),
            CAM_DONE_HEADER | CAM_DONE_ENCODED | CAM_DONE_MI_FRAME_END);
  ASSERT_GT(jpeg.size(), 4u);
  EXPECT_EQ(jpeg[jpeg.size() - 1], 0xD9);
  if (c.zoom) {
    ASSERT_EQ(tmDrvCam_35ChangeJpegHeader(jpeg, static_cast<u16>(c.out_w), static_cast<u16>(c.out_h)), TMDRVCAM_OK);
  }
  const std::string path = temp_path(std::string(c.name) + ".jpg");
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(jpeg.data()), static_cast<std::streamsize>(jpeg.size()));
  const Pnm decoded = djpeg(path);
  std::remove(path.c_str());
  ASSERT_EQ(decoded.width, c.out_w) << "djpeg (libjpeg-turbo-progs) is needed";
  ASSERT_EQ(decoded.height, c.out_h);
  const u32 in_w = c.window.w == 0 ? kSensorW : c.window.w, in_h = c.window.h == 0 ? kSensorH : c.window.h;
  const std::vector<u8> window = crop(source_, kSensorW, c.window.x, c.window.y, in_w, in_h);
  const std::vector<u8> expected = resample(window, 3, in_w, in_h, c.out_w, c.out_h);
  EXPECT_GT(psnr(decoded.rgb, expected), c.min_psnr);
}

INSTANTIATE_TEST_SUITE_P(
    Files, CameraSnapshot,
    ::testing::Values(SnapshotCase{"vga_q75", {0, 0, 0, 0}, 640, 480, 2, false, 30.0},
                      SnapshotCase{"vga_q95", {0, 0, 0, 0}, 640, 480, 3, false, 32.0},
                      SnapshotCase{"qvga_q25", {0, 0, 0, 0}, 320, 240, 0, false, 26.0},
                      SnapshotCase{"zoom_q55", {160, 120, 320, 240}, 640, 480, 1, true, 28.0}),
    [](const ::testing::TestParamInfo<SnapshotCase>& i) { return std::string(i.param.name); });

TEST(CameraInterface, MisalignedBuffersUnknownCodesAndBadArgumentsAreRefusedWithNothingWritten) {
  struct Row {
    const char* what;
    u32 code;
    u32 y_shift, y_size, y_offs;  // the Y buffer's address shift, size and offset
    u32 expected;
  };
  const Row rows[] = {
      {"main Y offset 2", 38, 0, 256, 2, CAM_ERR_MAIN_ALIGN},
      {"main Y size 254", 38, 0, 254, 0, CAM_ERR_MAIN_ALIGN},
      {"main Y address + 1", 38, 1, 256, 0, CAM_ERR_MAIN_ALIGN},
      {"self Y offset 2", 40, 0, 256, 2, CAM_ERR_BAD},
      {"self Y address + 3", 40, 3, 256, 0, CAM_ERR_BAD},
      {"main aligned", 38, 0, 256, 8, KID_OK},
  };
  struct Result {
    u32 got;
    u32 base_before, base_after;
  };
  std::vector<Result> results;
  u32 unknown[4] = {}, bad_table = 0, bad_path = 0, id = 0;
  run_on_core([&] {
    CamKitRecord run;
    camkit_Boot(&run);
    const u32 b = atCAM_TableOfInstances[0].ulBase;
    u8* mem = arena_new<u8>(1024);
    for (const Row& r : rows) {
      const u32 reg = r.code == 38 ? 0x1408 : 0x1430;
      const u32 before = hw_read32(b + reg);
      const t_CAMBuffer y{mem + r.y_shift, r.y_size, r.y_offs, 0};
      const t_CAMBuffer c{mem + 512, 256, 0, 0};
      u32 got = 0;
      if (r.code == 38) {
        const t_CAMMiSetBuffer m{y, c, c, 1};
        got = static_cast<u32>(kid3_04Ioctl(CAM, 0, 38, reinterpret_cast<t_kidArg>(&m)));
      } else {
        const t_CAMMiSpSetBuffer s{y, c, c, 256, 16, 16, 1};
        got = static_cast<u32>(kid3_04Ioctl(CAM, 0, 40, reinterpret_cast<t_kidArg>(&s)));
      }
      results.push_back({got, before, hw_read32(b + reg)});
    }
    const u32 codes[4] = {8, 11, 58, 200};
    for (u32 k = 0; k < 4; ++k) unknown[k] = static_cast<u32>(kid3_04Ioctl(CAM, 0, codes[k], 0));
    const t_CAMJpeHuffTable h{3, 178, gtACLumaTableAnnexK.data()};
    bad_table = static_cast<u32>(kid3_04Ioctl(CAM, 0, 47, reinterpret_cast<t_kidArg>(&h)));
    const t_CAMMiSetDataPath p{5, 0, 0, 0};
    bad_path = static_cast<u32>(kid3_04Ioctl(CAM, 0, 42, reinterpret_cast<t_kidArg>(&p)));
    id = static_cast<u32>(kid3_04Ioctl(CAM, 0, 7, 0));
  });
  ASSERT_EQ(results.size(), std::size(rows));
  for (size_t k = 0; k < results.size(); ++k) {
    EXPECT_EQ(results[k].got, rows[k].expected) << rows[k].what;
    if (rows[k].expected != KID_OK) {
      EXPECT_EQ(results[k].base_after, results[k].base_before) << rows[k].what;
    } else {
      EXPECT_NE(results[k].base_after, results[k].base_before) << rows[k].what;
    }
  }
  for (u32 u : unknown) EXPECT_EQ(u, CAM_ERR_BAD);
  EXPECT_EQ(bad_table, CAM_ERR_BAD);
  EXPECT_EQ(bad_path, CAM_ERR_BAD);
  EXPECT_EQ(id, CAM_MODEL_ID);
}

// The processing blocks' controls: each row sets something through a control and checks
// the registers, or what the matching read control gives back.
TEST(CameraInterface, ProcessingControlsWriteTheirBlocksAndReadThemBack) {
  struct Outcome {
    const char* what;
    u32 got, expected;
  };
  std::vector<Outcome> out;
  run_on_core([&] {
    CamKitRecord run;
    camkit_Boot(&run);
    const u32 b = atCAM_TableOfInstances[0].ulBase;
    auto reg = [b](u32 offset) { return hw_read32(b + offset); };
    auto call = [](u32 code, const void* arg) {
      return static_cast<u32>(kid3_04Ioctl(CAM, 0, code, reinterpret_cast<t_kidArg>(arg)));
    };
    // Image effects.
    t_CAMImageEffectData sepia{};
    sepia.tEffectMode = 2;
    sepia.ucIncrCr = 0x12;
    sepia.ucIncrCb = 0x34;
    out.push_back({"sepia", call(52, &sepia), KID_OK});
    out.push_back({"sepia control: on, mode 2, update", reg(0x200), 0x1 | 2u << 1 | 0x10});
    t_CAMImageEffectData back{};
    back.tEffectMode = 2;
    out.push_back({"sepia read", call(53, &back), KID_OK});
    out.push_back({"sepia Cr", back.ucIncrCr, 0x12});
    out.push_back({"sepia Cb", back.ucIncrCb, 0x34});
    t_CAMImageEffectData emboss{};
    emboss.tEffectMode = 4;
    for (u32 k = 0; k < 9; ++k) emboss.atMatrix[k] = {static_cast<u8>(k % 2), static_cast<u8>((k * 3) % 8)};
    out.push_back({"emboss", call(52, &emboss), KID_OK});
    t_CAMImageEffectData matrix{};
    matrix.tEffectMode = 5;
    out.push_back({"matrix read", call(53, &matrix), KID_OK});
    for (u32 k = 0; k < 9; ++k) {
      out.push_back({"matrix enable", matrix.atMatrix[k].ucEnable, emboss.atMatrix[k].ucEnable});
      out.push_back({"matrix value", matrix.atMatrix[k].ucValue, emboss.atMatrix[k].ucValue});
    }
    const u32 before_bad = reg(0x200);
    t_CAMImageEffectData six{};
    six.tEffectMode = 6;
    out.push_back({"effect mode 6", call(52, &six), CAM_ERR_BAD});
    out.push_back({"mode 6 leaves the control", reg(0x200), before_bad});
    t_CAMImageEffectData one{};
    one.tEffectMode = 1;
    out.push_back({"read mode 1", call(53, &one), CAM_ERR_BAD});
    out.push_back({"bypass", call(52, nullptr), KID_OK});
    out.push_back({"bypass: off, update", reg(0x200) & 0x11u, 0x10});
    // Colour processing: only the values given change.
    const u8 contrast = 0x90, brightness = 0x10;
    t_CAMCpColorProcessingData cp{&contrast, &brightness, nullptr, nullptr, 1, 0, 1};
    out.push_back({"colour processing", call(33, &cp), KID_OK});
    const u8 contrast2 = 0x70;
    t_CAMCpColorProcessingData cp2{&contrast2, nullptr, nullptr, nullptr, 0, 0, 0};
    call(33, &cp2);
    t_CAMCpColorProcessingValues v{};
    out.push_back({"colour read", call(34, &v), KID_OK});
    out.push_back({"contrast", v.ucContrast, 0x70});
    out.push_back({"brightness kept", v.ucBrightness, 0x10});
    out.push_back({"enabled", v.ucEnabled, 1});
    call(33, nullptr);
    call(34, &v);
    out.push_back({"disabled", v.ucEnabled, 0});
    // ISP flags, black level, gamma, white balance, exposure.
    call(29, reinterpret_cast<const void*>(3));
    out.push_back({"ISP flags 3", reg(0x400) >> 13 & 3u, 3});
    call(29, reinterpret_cast<const void*>(1));
    out.push_back({"ISP flags 1", reg(0x400) >> 13 & 3u, 1});
    const t_CAMIspSetBlackLevelData bls{0, {16, 17, 18, 19}};
    call(19, &bls);
    out.push_back({"black level on", reg(0x400) >> 5 & 1u, 1});
    out.push_back({"black level D", reg(0x273C), 19});
    call(19, nullptr);
    out.push_back({"black level off", reg(0x400) >> 5 & 1u, 0});
    t_CAMIspSetGammaData gamma{};
    gamma.ucInputGamma = 1;
    for (u32 k = 0; k < 17; ++k) gamma.ausBlue[k] = static_cast<u16>(k * 256);
    call(21, &gamma);
    out.push_back({"gamma in and out on", reg(0x400) & (1u << 6 | 1u << 11), 1u << 6 | 1u << 11});
    out.push_back({"last blue point", reg(0x4B0 + 16 * 4), 16 * 256});
    call(21, nullptr);
    out.push_back({"gamma off", reg(0x400) & (1u << 6 | 1u << 11), 0});
    for (u32 k = 0; k < 25; ++k) hw_write32(b + 0x2614 + 4 * k, 100 + k);
    t_CAMIspGetAecMeanData means{};
    out.push_back({"exposure means", call(27, &means), KID_OK});
    out.push_back({"first mean", means.aucMean[0], 100});
    out.push_back({"last mean", means.aucMean[24], 124});
    // Self resizer and mirroring: the main path's bits stay.
    t_CAMScaleData self{};
    self.usScaleHY = 0x2000;
    call(37, &self);
    out.push_back({"self resizer HY", reg(0x1004), 0x2000});
    out.push_back({"main resizer untouched", reg(0xC04) == 0x2000 ? 1u : 0u, 0});
    const t_CAMMiSetDataPath main{CAM_MP_YUV, 0, CAM_MP_SEMI_420, 0};
    call(42, &main);
    const t_CAMMiSetSelfMirror mirror{1, 0, 1};
    call(43, &mirror);
    out.push_back({"mirror bits", reg(0x1400) >> 4 & 7u, 5});
    out.push_back({"main path kept", reg(0x1400) & 1u, 1});
    out.push_back({"write format kept", reg(0x1400) >> 8 & 3u, CAM_MP_SEMI_420});
    // The source image of a memory read.
    u8* mem = arena_new<u8>(4096);
    const t_CAMSourceImageParameters src{mem + 64, 32, 48, 48 * 20, mem + 1024, mem + 2048, 1};
    call(54, &src);
    t_CAMSourceImageParameters read_back{};
    call(55, &read_back);
    out.push_back({"source Y", read_back.pucY == src.pucY ? 1u : 0u, 1});
    out.push_back({"source Cr", read_back.pucCr == src.pucCr ? 1u : 0u, 1});
    out.push_back({"source size", read_back.ulSize, 48 * 20});
    out.push_back({"source line", read_back.ulLineLength, 48});
  });
  ASSERT_FALSE(out.empty());
  for (const Outcome& o : out) EXPECT_EQ(o.got, o.expected) << o.what;
}

}  // namespace
