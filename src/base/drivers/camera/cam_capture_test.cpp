// The camera driver's capture flow on the kernel: a client's task opens sessions, sets
// their data paths and reads; snapshots wait on the driver's semaphores while the camera
// interface captures the sensor's picture (an image file) in virtual time. Lost and
// oversized captures restart; previews give way to a snapshot and come back after it.
#include <gtest/gtest.h>

#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <unistd.h>

#include "camera/cam.h"
#include "camera/cam_driver.h"
#include "chip/cam.h"
#include "platform/bus.h"
#include "process_kit.h"

namespace {

constexpr t_ProcessName kClient = 54;  // the camera's client: a double in its own task
constexpr t_ProcessName kOther = 9;    // a second client, in a task of lower priority
constexpr t_OperationType kStopIt = 0x7E01;

// ---- what the callbacks saw (interrupt and task context) -----------------------------------------
struct Seen {
  std::vector<tmErrorCode_t> session_errors;
  std::vector<tmErrorCode_t> jpeg_errors;
  std::vector<u32> jpeg_sizes;
  u32 session_done = 0;
};
Seen g_seen;

void on_done(tmHadSmm_SessionID_t, t_kidIORB*, void* data) {
  if (data != nullptr) ++*static_cast<u32*>(data);
  ++g_seen.session_done;
}
tmErrorCode_t on_error(tmHadSmm_SessionID_t, tmErrorCode_t error, void*) {
  g_seen.session_errors.push_back(error);
  return TM_OK;
}
void on_jpeg(t_kidIORB*, u32 size, void*) { g_seen.jpeg_sizes.push_back(size); }
void on_jpeg_error(tmErrorCode_t error, void*) { g_seen.jpeg_errors.push_back(error); }

// ---- the sensor's picture ------------------------------------------------------------------------------
std::string write_sensor(u32 w, u32 h, bool noise) {
  std::vector<u8> rgb(static_cast<size_t>(w) * h * 3);
  std::mt19937 random(7);
  for (size_t p = 0; p < rgb.size(); ++p) {
    const u32 x = static_cast<u32>((p / 3) % w), y = static_cast<u32>((p / 3) / w);
    rgb[p] = noise ? static_cast<u8>(random()) : static_cast<u8>((x * 255 / w + y * 128 / h + p % 3 * 60) % 256);
  }
  const std::string path = testing::TempDir() + "cam_capture_" + std::to_string(getpid()) + ".ppm";
  std::ofstream f(path, std::ios::binary);
  f << "P6\n" << w << " " << h << "\n255\n";
  f.write(reinterpret_cast<const char*>(rgb.data()), static_cast<std::streamsize>(rgb.size()));
  return path;
}

// Boots the kernel with the client's task and the camera interface, loads the sensor's
// picture and brings the driver up for a frame of w x h (state 3).
void boot(u32 w, u32 h, bool noise = false) {
  const std::string path = write_sensor(w, h, noise);
  ASSERT_TRUE(cam_model_sensor_load(path.c_str()));
  std::remove(path.c_str());
  g_seen = Seen{};
  KitOptions o;
  o.tasks = {{14, 150, nullptr, {}, {kClient}}, {15, 140, nullptr, {}, {kOther}}};
  o.frames = false;
  o.before_tasks = [] {
    // The semaphores as the image's configuration sets them; the camera interface's entries
    // on the driver table.
    RtkInitSem(TMDRVCAM_SEM_DONE, 0, 1);
    RtkInitSem(TMDRVCAM_SEM_STARTED, 0, 1);
    RtkInitSem(TMDRVCAM_SEM_JPEG, 1, 1);
    kid3apiSetup(CAM, CAM2_00Init, CAM2_01Reset, CAM2_02Read, nullptr, CAM2_04Ioctl);
  };
  kit_Boot(o);
  kit_Run(5 * VTIME_NS_PER_MS);
  tmErrorCode_t init = 1, props = 1;
  ASSERT_TRUE(kit_Call(kClient, [&] {
    init = tmDrvCam_Init(0, 0);
    const tmDrvCam_SetProperties_t p{0, 0, 0, 0, w, h};
    props = tmDrvCam_Ioctl(0, 0, reinterpret_cast<t_kidArg>(&p));
  }));
  ASSERT_EQ(init, TM_OK);
  ASSERT_EQ(props, TM_OK);
  ASSERT_EQ(tmDrvCam_State(), HAD_READY);
}

tmHadSmm_SessionID_t open_session(u32* frames = nullptr) {
  tmHadSmm_SessionID_t id = 0;
  tmErrorCode_t r = 1;
  EXPECT_TRUE(kit_Call(kClient, [&] {
    const tmHadSmm_SessionInfo_t info{on_done, on_error, 0, HAD_SESSION_SHARED, frames};
    r = tmDrvCam_Open(0, &info, &id);
  }));
  EXPECT_EQ(r, TM_OK);
  return id;
}

tmDrvCam_SetDataPath_t path_of(u32 out_id, u32 format, u32 w, u32 h, u32 mode, u32 in_w = 2600, u32 in_h = 2048) {
  tmDrvCam_SetDataPath_t p{};
  p.tInput = {in_w, in_h, nullptr, nullptr, nullptr, TMDRVCAM_IN_SENSOR, 12};
  p.tOutput = {w, h, out_id, format, mode};
  return p;
}

tmErrorCode_t ioctl(tmHadSmm_SessionID_t id, u32 code, const void* arg) {
  tmErrorCode_t r = 1;
  EXPECT_TRUE(kit_Call(kClient, [&] { r = tmDrvCam_Ioctl(id, code, reinterpret_cast<t_kidArg>(arg)); }));
  return r;
}

// A JPEG acquisition of w x h into a buffer of `size` bytes (and `guard` bytes after it).
struct JpegAcq {
  tmHadSmm_SessionID_t id;
  t_kidIORB* block;
  u8* buffer;
  u32 size;
};
constexpr u32 kGuard = 256;
constexpr u8 kFill = 0xA5;

JpegAcq jpeg_acquisition(u32 w, u32 h, u32 quality, u32 size) {
  JpegAcq j{open_session(), static_cast<t_kidIORB*>(arena_alloc(ARENA_HOST, sizeof(t_kidIORB), 16)),
            static_cast<u8*>(arena_alloc(ARENA_HOST, size + kGuard, 16)), size};
  for (u32 k = 0; k < size + kGuard; ++k) j.buffer[k] = kFill;
  *j.block = t_kidIORB{};
  j.block->pucDataStart = j.buffer;
  j.block->slLen = static_cast<s32>(size);
  const tmDrvCam_SetDataPath_t p = path_of(TMDRVCAM_OUT_JPEG, 12, w, h, TMDRVCAM_SNAPSHOT);
  EXPECT_EQ(ioctl(j.id, 2, &p), TM_OK);
  EXPECT_EQ(tmDrvCam_AcquisitionState(j.id), TMDRVCAM_ACQ_CONFIGURED);
  const tmDrvCam_SetJpegSpecificParameters_t params{j.block, on_jpeg, on_jpeg_error, nullptr, 1, quality};
  EXPECT_EQ(ioctl(j.id, 7, &params), TM_OK);
  EXPECT_EQ(tmDrvCam_AcquisitionState(j.id), TMDRVCAM_ACQ_IDLE);
  return j;
}

tmErrorCode_t read(tmHadSmm_SessionID_t id, t_kidIORB* block = nullptr) {
  tmErrorCode_t r = 1;
  EXPECT_TRUE(kit_Call(kClient, [&] { r = tmDrvCam_Read(id, block); }, 10 * VTIME_NS_PER_S));
  return r;
}

// Starts a streaming YUV acquisition of w x h (4:2:2, planar 12 or semi-planar 13) into
// planes of its own.
void start_preview(tmHadSmm_SessionID_t id, u32 format, u32 w, u32 h) {
  const tmDrvCam_SetDataPath_t p = path_of(TMDRVCAM_OUT_YUV, format, w, h, TMDRVCAM_STREAMING);
  ASSERT_EQ(ioctl(id, 2, &p), TM_OK);
  tmDrvCam_Buffers_t b{};
  b.pucY = static_cast<u8*>(arena_alloc(ARENA_HOST, w * h * 2, 16));
  b.pucCb = b.pucY + w * h;
  b.ulYSize = w * h;
  if (format == 13) {
    b.ulCbSize = w * h;
  } else {
    b.pucCr = b.pucCb + w * h / 2;
    b.ulCbSize = b.ulCrSize = w * h / 2;
  }
  ASSERT_EQ(ioctl(id, 14, &b), TM_OK);
  ASSERT_EQ(read(id), TM_OK);
}

bool guard_intact(const JpegAcq& j) {
  for (u32 k = j.size; k < j.size + kGuard; ++k) {
    if (j.buffer[k] != kFill) return false;
  }
  return true;
}

// ---- snapshots that lose their frames ---------------------------------------------------------------
struct LossCase {
  u32 lost;            // frames the memory interface loses in a row
  tmErrorCode_t result;
  u32 frames;          // frames the sensor delivered for the snapshot
  bool picture;        // a JPEG reached the client
};

TEST(CameraCapture, ALostSnapshotIsCapturedAgainAndFourLossesInARowGiveUpWith88104801) {
  const LossCase cases[] = {
      {0, TM_OK, 1, true},
      {1, TM_OK, 2, true},
      {3, TM_OK, 4, true},
      {4, TM_ERR_DRIVER_REFUSED, 4, false},
  };
  for (const LossCase& c : cases) {
    SCOPED_TRACE("lost " + std::to_string(c.lost));
    boot(320, 240);
    const JpegAcq j = jpeg_acquisition(320, 240, 2, 256 * 1024);
    cam_model_lose_frames(c.lost);
    const u32 before = cam_model_frames();
    EXPECT_EQ(read(j.id), c.result);
    EXPECT_EQ(cam_model_frames() - before, c.frames);
    if (c.picture) {
      ASSERT_EQ(g_seen.jpeg_sizes.size(), 1u);
      const u32 size = g_seen.jpeg_sizes[0];
      ASSERT_GT(size, 4u);
      EXPECT_EQ(static_cast<u32>(j.block->slCount), size);
      EXPECT_EQ(j.buffer[0], 0xFF);
      EXPECT_EQ(j.buffer[1], 0xD8);
      EXPECT_EQ(j.buffer[size - 2], 0xFF);
      EXPECT_EQ(j.buffer[size - 1], 0xD9);
      EXPECT_EQ(g_seen.session_done, 1u);
      EXPECT_TRUE(g_seen.session_errors.empty());
    } else {
      EXPECT_TRUE(g_seen.jpeg_sizes.empty());
      EXPECT_EQ(g_seen.jpeg_errors, std::vector<tmErrorCode_t>{TM_ERR_DRIVER_REFUSED});
      EXPECT_EQ(g_seen.session_errors, std::vector<tmErrorCode_t>{TM_ERR_DRIVER_REFUSED});
      EXPECT_EQ(g_seen.session_done, 0u);
    }
    // Back to the configured list either way, the JPEG semaphore free: the next snapshot
    // (with its JPEG parameters again) is taken at once.
    EXPECT_EQ(tmDrvCam_AcquisitionState(j.id), TMDRVCAM_ACQ_CONFIGURED);
    EXPECT_EQ(read(j.id), TM_ERR_NOT_READY);
    const tmDrvCam_SetJpegSpecificParameters_t again{j.block, on_jpeg, on_jpeg_error, nullptr, 1, 2};
    EXPECT_EQ(ioctl(j.id, 7, &again), TM_OK);
    const u32 next = cam_model_frames();
    EXPECT_EQ(read(j.id), TM_OK);
    EXPECT_EQ(cam_model_frames() - next, 1u);
    EXPECT_TRUE(kit_Defenses().empty());
  }
}

// ---- oversized pictures ---------------------------------------------------------------------------------
struct SizeCase {
  const char* name;
  bool limits_off;  // control 20
  u32 buffer;
  tmErrorCode_t result;
  u32 frames;
};

TEST(CameraCapture, AJpegOver1600000BytesOrOverItsBufferRestartsTheCaptureUnlessTheLimitsAreOff) {
  constexpr u32 kW = 1280, kH = 960;  // of noise: some 1.9 MB at 95 %
  const SizeCase cases[] = {
      {"over the limit", false, 8u << 20, TM_ERR_DRIVER_REFUSED, 4},
      {"limits off", true, 8u << 20, TM_OK, 1},
      {"over its buffer", true, 1u << 20, TM_ERR_DRIVER_REFUSED, 4},
  };
  boot(kW, kH, true);
  for (const SizeCase& c : cases) {
    SCOPED_TRACE(c.name);
    g_seen = Seen{};
    const JpegAcq j = jpeg_acquisition(kW, kH, 3, c.buffer);
    ASSERT_EQ(ioctl(0, 20, reinterpret_cast<const void*>(c.limits_off ? 1 : 0)), TM_OK);
    const u32 before = cam_model_frames();
    EXPECT_EQ(read(j.id), c.result);
    EXPECT_EQ(cam_model_frames() - before, c.frames);
    EXPECT_TRUE(guard_intact(j));
    if (c.result == TM_OK) {
      ASSERT_EQ(g_seen.jpeg_sizes.size(), 1u);
      EXPECT_GT(g_seen.jpeg_sizes[0], TMDRVCAM_JPEG_SIZE_LIMIT);
      EXPECT_EQ(j.buffer[g_seen.jpeg_sizes[0] - 1], 0xD9);
    } else {
      EXPECT_TRUE(g_seen.jpeg_sizes.empty());
      EXPECT_EQ(g_seen.session_errors, std::vector<tmErrorCode_t>{TM_ERR_DRIVER_REFUSED});
      EXPECT_EQ(static_cast<u32>(j.block->slCount), 0u);
    }
  }
}

// ---- a preview and a snapshot ---------------------------------------------------------------------------
TEST(CameraCapture, ASnapshotStopsThePreviewCapturesAndThePreviewStreamsAgainAfterIt) {
  boot(640, 480);
  u32 preview_frames = 0;
  const tmHadSmm_SessionID_t preview = open_session(&preview_frames);
  constexpr u32 kW = 320, kH = 240;
  const tmDrvCam_SetDataPath_t p = path_of(TMDRVCAM_OUT_YUV, 12, kW, kH, TMDRVCAM_STREAMING);
  ASSERT_EQ(ioctl(preview, 2, &p), TM_OK);
  EXPECT_EQ(tmDrvCam_AcquisitionState(preview), TMDRVCAM_ACQ_IDLE);
  EXPECT_EQ(read(preview), TM_ERR_BAD_ARGUMENT);  // no buffers yet
  tmDrvCam_Buffers_t b{};
  b.pucY = static_cast<u8*>(arena_alloc(ARENA_HOST, kW * kH, 16));
  b.pucCb = static_cast<u8*>(arena_alloc(ARENA_HOST, kW * kH / 2, 16));
  b.pucCr = static_cast<u8*>(arena_alloc(ARENA_HOST, kW * kH / 2, 16));
  b.ulYSize = kW * kH;
  b.ulCbSize = b.ulCrSize = kW * kH / 2;
  ASSERT_EQ(ioctl(preview, 14, &b), TM_OK);
  ASSERT_EQ(read(preview), TM_OK);
  EXPECT_EQ(tmDrvCam_AcquisitionState(preview), TMDRVCAM_ACQ_CAPTURING);
  kit_Run(10 * CAM_FRAME_NS + CAM_FRAME_NS / 2);
  EXPECT_GE(preview_frames, 9u);
  EXPECT_LE(preview_frames, 10u);
  // The picture is on the planes: the luma is not the blank arena.
  u32 lit = 0;
  for (u32 k = 0; k < kW * kH; ++k) lit += b.pucY[k] != 0 ? 1 : 0;
  EXPECT_GT(lit, kW * kH / 2);
  EXPECT_EQ(ioctl(preview, 2, &p), TM_ERR_NOT_READY);  // no new data path while capturing

  const JpegAcq j = jpeg_acquisition(640, 480, 2, 256 * 1024);
  EXPECT_EQ(read(j.id), TM_OK);
  ASSERT_EQ(g_seen.jpeg_sizes.size(), 1u);
  EXPECT_EQ(j.buffer[g_seen.jpeg_sizes[0] - 1], 0xD9);
  EXPECT_EQ(tmDrvCam_AcquisitionState(preview), TMDRVCAM_ACQ_CAPTURING);
  // The preview streams again with a new transaction.
  const u32 after_snapshot = preview_frames;
  kit_Run(5 * CAM_FRAME_NS + CAM_FRAME_NS / 2);
  EXPECT_GE(preview_frames - after_snapshot, 4u);
  // Closing refuses the capturing session; a stop returns it to idle and the frames end.
  tmErrorCode_t closed = 1;
  ASSERT_TRUE(kit_Call(kClient, [&] { closed = tmDrvCam_Close(preview); }));
  EXPECT_EQ(closed, TM_ERR_NOT_READY);
  EXPECT_EQ(ioctl(preview, 4, nullptr), TM_OK);
  EXPECT_EQ(tmDrvCam_AcquisitionState(preview), TMDRVCAM_ACQ_IDLE);
  const u32 stopped = preview_frames;
  kit_Run(5 * CAM_FRAME_NS);
  EXPECT_EQ(preview_frames, stopped);
  ASSERT_TRUE(kit_Call(kClient, [&] { closed = tmDrvCam_Close(preview); }));
  EXPECT_EQ(closed, TM_OK);
  EXPECT_TRUE(kit_Defenses().empty());
}

// ---- pictures read from memory -----------------------------------------------------------------------
struct JpegError {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
};
void jpeg_fail(j_common_ptr c) { std::longjmp(reinterpret_cast<JpegError*>(c->err)->jump, 1); }

// The luma plane of a JPEG (empty when it does not decode).
std::vector<u8> decode_luma(const u8* data, u32 size, u32* w, u32* h) {
  jpeg_decompress_struct d{};
  JpegError err{};
  d.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = jpeg_fail;
  std::vector<u8> luma;
  if (setjmp(err.jump) != 0) {
    jpeg_destroy_decompress(&d);
    return {};
  }
  jpeg_create_decompress(&d);
  jpeg_mem_src(&d, data, size);
  jpeg_read_header(&d, TRUE);
  d.out_color_space = JCS_YCbCr;
  jpeg_start_decompress(&d);
  *w = d.output_width;
  *h = d.output_height;
  std::vector<u8> row(static_cast<size_t>(d.output_width) * 3);
  while (d.output_scanline < d.output_height) {
    JSAMPROW r = row.data();
    jpeg_read_scanlines(&d, &r, 1);
    for (u32 x = 0; x < d.output_width; ++x) luma.push_back(row[x * 3]);
  }
  jpeg_finish_decompress(&d);
  jpeg_destroy_decompress(&d);
  return luma;
}

double psnr(const std::vector<u8>& a, const std::vector<u8>& b) {
  if (a.size() != b.size() || a.empty()) return 0;
  double se = 0;
  for (size_t k = 0; k < a.size(); ++k) se += (a[k] - b[k]) * (a[k] - b[k]);
  return se == 0 ? 99 : 10 * std::log10(255.0 * 255.0 * static_cast<double>(a.size()) / se);
}

struct MemoryCase {
  const char* name;
  u32 format;  // 12 planar, 13 semi-planar 4:2:2
  tmDrvCam_Zone_t window;
  tmErrorCode_t result;
};

TEST(CameraCapture, APictureInMemoryIsReadByDmaThroughTheEncoderFromItsWindow) {
  constexpr u32 kW = 320, kH = 240;
  const MemoryCase cases[] = {
      {"planar, whole", 12, {0, 0, 2600, 2048}, TM_OK},
      {"semi-planar, whole", 13, {0, 0, 2600, 2048}, TM_OK},
      {"planar, lower right quarter", 12, {160, 120, 160, 120}, TM_OK},
      {"window outside", 12, {320, 0, 32, 32}, TM_ERR_BAD_ARGUMENT},
  };
  boot(kW, kH);
  // A Y ramp with a bright square, neutral chroma with a tint.
  u8* y = static_cast<u8*>(arena_alloc(ARENA_HOST, kW * kH, 16));
  u8* cb = static_cast<u8*>(arena_alloc(ARENA_HOST, kW * kH, 16));
  u8* cr = static_cast<u8*>(arena_alloc(ARENA_HOST, kW * kH / 2, 16));
  for (u32 r = 0; r < kH; ++r) {
    for (u32 x = 0; x < kW; ++x) {
      const bool square = x >= 200 && x < 280 && r >= 150 && r < 210;
      y[r * kW + x] = static_cast<u8>(square ? 235 : 20 + (x + r) * 180 / (kW + kH));
    }
  }
  for (const MemoryCase& c : cases) {
    SCOPED_TRACE(c.name);
    g_seen = Seen{};
    for (u32 k = 0; k < kW * kH / 2; ++k) {
      cr[k] = 140;
      cb[k] = 110;
    }
    for (u32 k = 0; k < kW * kH; k += 2) {
      if (c.format == 13) {
        cb[k] = 110;
        cb[k + 1] = 140;
      }
    }
    const u32 out_w = c.window.ulWidth > kW ? kW : c.window.ulWidth, out_h = c.window.ulHeight > kH ? kH : c.window.ulHeight;
    const tmHadSmm_SessionID_t id = open_session();
    tmDrvCam_SetDataPath_t p = path_of(TMDRVCAM_OUT_JPEG, c.format, out_w, out_h, TMDRVCAM_SNAPSHOT, kW, kH);
    p.tInput = {kW, kH, y, cb, cr, TMDRVCAM_IN_MEMORY, c.format};
    ASSERT_EQ(ioctl(id, 2, &p), TM_OK);
    ASSERT_EQ(ioctl(id, 17, &c.window), TM_OK);
    auto* block = static_cast<t_kidIORB*>(arena_alloc(ARENA_HOST, sizeof(t_kidIORB), 16));
    *block = t_kidIORB{};
    block->pucDataStart = static_cast<u8*>(arena_alloc(ARENA_HOST, 128 * 1024, 16));
    block->slLen = 128 * 1024;
    const tmDrvCam_SetJpegSpecificParameters_t params{block, on_jpeg, on_jpeg_error, nullptr, 1, 3};
    ASSERT_EQ(ioctl(id, 7, &params), TM_OK);
    const u32 frames = cam_model_frames();
    EXPECT_EQ(read(id), c.result);
    EXPECT_EQ(cam_model_frames(), frames);  // the sensor took no part
    if (c.result == TM_OK) {
      ASSERT_EQ(g_seen.jpeg_sizes.size(), 1u);
      u32 w = 0, h = 0;
      const std::vector<u8> luma = decode_luma(block->pucDataStart, g_seen.jpeg_sizes[0], &w, &h);
      ASSERT_EQ(w, out_w);
      ASSERT_EQ(h, out_h);
      std::vector<u8> expected;
      for (u32 r = c.window.ulY; r < c.window.ulY + out_h; ++r) {
        for (u32 x = c.window.ulX; x < c.window.ulX + out_w; ++x) expected.push_back(y[r * kW + x]);
      }
      EXPECT_GT(psnr(luma, expected), 38.0);
    } else {
      EXPECT_TRUE(g_seen.jpeg_sizes.empty());
      EXPECT_EQ(tmDrvCam_AcquisitionState(id), TMDRVCAM_ACQ_IDLE);
    }
    tmErrorCode_t closed = 1;
    ASSERT_TRUE(kit_Call(kClient, [&] { closed = tmDrvCam_Close(id); }));
    EXPECT_EQ(closed, TM_OK);
  }
  EXPECT_TRUE(kit_Defenses().empty());
}

// ---- colour processing, effects and custom tables ---------------------------------------------------------
u32 status_flags() {
  u32 f = 0;
  EXPECT_EQ(ioctl(0, 27, &f), TM_OK);
  return f;
}

TEST(CameraCapture, ColourProcessingAndEffectsReachTheInterfaceFromTheNextFrameOfAPreview) {
  boot(320, 240);
  const tmHadSmm_SessionID_t id = open_session();
  start_preview(id, 13, 160, 120);
  kit_Run(CAM_FRAME_NS + CAM_FRAME_NS / 2);
  auto interface_state = [](t_CAMCpColorProcessingValues* cp, u32* effect_ctrl) {
    EXPECT_TRUE(kit_Call(kClient, [&] {
      kid3_04Ioctl(CAM, 0, 34, reinterpret_cast<t_kidArg>(cp));
      *effect_ctrl = hw_read32(CAM_MODEL_BASE + 0x200);
    }));
  };
  const u8 brightness = 0x20, contrast = 0x80, saturation = 0x40;
  const tmDrvCam_SetColorProcessingParameters colours{&brightness, &contrast, &saturation};
  t_CAMImageEffectData sepia{};
  sepia.tEffectMode = 2;
  sepia.ucIncrCr = 9;
  t_CAMImageEffectData seven{};
  seven.tEffectMode = 7;
  struct Step {
    const char* what;
    u32 code;
    const void* arg;
    tmErrorCode_t result;
    u32 flags_on, flags_off;  // after the next frame
    u8 colour_enabled;
    u32 effect_ctrl;  // the interface's effect control after the next frame
  };
  const Step steps[] = {
      {"colours", 3, &colours, TM_OK, TMDRVCAM_FLAG_COLOR_PROC, 0, 1, 0},
      {"sepia", 15, &sepia, TM_OK, TMDRVCAM_FLAG_EFFECT_SET, TMDRVCAM_FLAG_EFFECT_PENDING, 1, 0x15},
      {"mode 7", 15, &seven, TM_ERR_BAD_ARGUMENT, TMDRVCAM_FLAG_EFFECT_SET, TMDRVCAM_FLAG_EFFECT_PENDING, 1, 0x15},
      {"colours off", 3, nullptr, TM_OK, 0, TMDRVCAM_FLAG_COLOR_PROC, 0, 0x15},
      {"bypass", 15, nullptr, TM_OK, 0, TMDRVCAM_FLAG_EFFECT_SET | TMDRVCAM_FLAG_EFFECT_PENDING, 0, 0x14},
  };
  for (const Step& st : steps) {
    SCOPED_TRACE(st.what);
    // Within one call of the client's task no frame passes: an effect is held for the next.
    tmErrorCode_t r = 1;
    u32 pending = 0, ctrl_before = 0, ctrl_now = 0;
    ASSERT_TRUE(kit_Call(kClient, [&] {
      ctrl_before = hw_read32(CAM_MODEL_BASE + 0x200);
      r = tmDrvCam_Ioctl(id, st.code, reinterpret_cast<t_kidArg>(st.arg));
      u32 f = 0;
      tmDrvCam_Ioctl(id, 27, reinterpret_cast<t_kidArg>(&f));
      pending = f & TMDRVCAM_FLAG_EFFECT_PENDING;
      ctrl_now = hw_read32(CAM_MODEL_BASE + 0x200);
    }));
    EXPECT_EQ(r, st.result);
    if (st.result == TM_OK && st.code == 15) {
      EXPECT_NE(pending, 0u);
      EXPECT_EQ(ctrl_now, ctrl_before);
    }
    kit_Run(CAM_FRAME_NS);
    const u32 f = status_flags();
    EXPECT_EQ(f & st.flags_on, st.flags_on);
    EXPECT_EQ(f & st.flags_off, 0u);
    t_CAMCpColorProcessingValues cp{};
    u32 ctrl = 0;
    interface_state(&cp, &ctrl);
    EXPECT_EQ(cp.ucEnabled, st.colour_enabled);
    if (st.colour_enabled != 0) {
      EXPECT_EQ(cp.ucBrightness, brightness);
      EXPECT_EQ(cp.ucContrast, contrast);
      EXPECT_EQ(cp.ucSaturation, saturation);
    }
    EXPECT_EQ(ctrl & 0x1Fu, st.effect_ctrl);
  }
}

TEST(CameraCapture, CustomQuantisationTablesGivenInZigZagOrderAreTheOnesInTheJpeg) {
  boot(320, 240);
  const JpegAcq j = jpeg_acquisition(320, 240, 2, 256 * 1024);
  std::vector<u16> luma(64), chroma(64), other(64, 50);
  for (u32 k = 0; k < 64; ++k) {
    luma[k] = static_cast<u16>(k + 1);
    chroma[k] = static_cast<u16>(64 - k);
  }
  tmDrvCam_CustomQTables_t tables{};
  for (u32 k = 0; k < 8; ++k) tables.apusTables[k] = other.data();
  tables.apusTables[4] = luma.data();  // quality 2
  tables.apusTables[5] = chroma.data();
  const tmHadSmm_SessionID_t yuv = open_session();
  const tmDrvCam_SetDataPath_t p = path_of(TMDRVCAM_OUT_YUV, 12, 160, 120, TMDRVCAM_STREAMING);
  ASSERT_EQ(ioctl(yuv, 2, &p), TM_OK);
  EXPECT_EQ(ioctl(yuv, 16, &tables), TM_ERR_NOT_READY);
  tmDrvCam_CustomQTables_t missing = tables;
  missing.apusTables[7] = nullptr;
  EXPECT_EQ(ioctl(j.id, 16, &missing), TM_ERR_BAD_ARGUMENT);
  ASSERT_EQ(ioctl(j.id, 16, &tables), TM_OK);
  EXPECT_NE(status_flags() & TMDRVCAM_FLAG_CUSTOM_TABLES, 0u);
  ASSERT_EQ(read(j.id), TM_OK);
  ASSERT_EQ(g_seen.jpeg_sizes.size(), 1u);
  // The define-quantisation-table segments hold the tables in zig-zag order.
  std::vector<std::vector<u8>> found(2);
  const u32 size = g_seen.jpeg_sizes[0];
  for (u32 k = 0; k + 4 < size; ++k) {
    if (j.buffer[k] != 0xFF || j.buffer[k + 1] != 0xDB) continue;
    const u32 length = static_cast<u32>(j.buffer[k + 2]) << 8 | j.buffer[k + 3];
    for (u32 at = k + 4; at + 65 <= k + 2 + length; at += 65) {
      const u32 id = j.buffer[at] & 0xF;
      if (id < 2) found[id].assign(j.buffer + at + 1, j.buffer + at + 65);
    }
  }
  std::vector<u8> want_luma(luma.begin(), luma.end()), want_chroma(chroma.begin(), chroma.end());
  EXPECT_EQ(found[0], want_luma);
  EXPECT_EQ(found[1], want_chroma);
}

// ---- hardware restart and de-initialisation while capturing -------------------------------------------------
TEST(CameraCapture, AHardwareRestartOrADeinitialisationEndsTheCaptureAndLeavesTheDriverUsable) {
  for (const bool deinit : {false, true}) {
    SCOPED_TRACE(deinit ? "deinit" : "restart");
    boot(320, 240);
    u32 frames = 0;
    const tmHadSmm_SessionID_t id = open_session(&frames);
    start_preview(id, 12, 160, 120);
    kit_Run(3 * CAM_FRAME_NS);
    EXPECT_GE(frames, 2u);
    tmErrorCode_t r = 1;
    ASSERT_TRUE(kit_Call(kClient, [&] { r = deinit ? tmDrvCam_Deinit(0) : tmDrvCam_Ioctl(id, 13, 0); }));
    EXPECT_EQ(r, TM_OK);
    const u32 stopped = frames;
    kit_Run(3 * CAM_FRAME_NS);
    EXPECT_EQ(frames, stopped);
    if (deinit) {
      EXPECT_EQ(tmDrvCam_State(), HAD_NOT_INITIALISED);
      tmErrorCode_t init = 1;
      ASSERT_TRUE(kit_Call(kClient, [&] { init = tmDrvCam_Init(0, 0); }));
      EXPECT_EQ(init, TM_OK);
      continue;
    }
    // Back to idle; it streams again when read.
    EXPECT_EQ(tmDrvCam_AcquisitionState(id), TMDRVCAM_ACQ_IDLE);
    ASSERT_EQ(read(id), TM_OK);
    kit_Run(3 * CAM_FRAME_NS);
    EXPECT_GE(frames - stopped, 2u);
    // A JPEG snapshot after the restart is taken as usual.
    const JpegAcq j = jpeg_acquisition(320, 240, 1, 128 * 1024);
    EXPECT_EQ(read(j.id), TM_OK);
    EXPECT_EQ(g_seen.jpeg_sizes.size(), 1u);
    EXPECT_TRUE(kit_Defenses().empty());
  }
}

// ---- a snapshot stopped while its Read waits ------------------------------------------------------------------
TEST(CameraCapture, ASnapshotStoppedByAnotherTaskWhileItsReadWaitsEndsItAndFreesTheJpegCapture) {
  boot(320, 240);
  const JpegAcq j = jpeg_acquisition(320, 240, 2, 256 * 1024);
  // The other client stops the acquisition as soon as it runs: once the Read waits.
  tmErrorCode_t stopped = 1;
  u8 state_when_stopped = 0;
  g_kit_script = [&](const t_MsgHeader* m) {
    if (m->v_OperationType != kStopIt) return;
    state_when_stopped = tmDrvCam_AcquisitionState(j.id);
    stopped = tmDrvCam_Ioctl(j.id, 4, 0);
  };
  tmErrorCode_t r = 1;
  ASSERT_TRUE(kit_Call(kClient, [&] {
    kit_Post(kClient, kOther, kStopIt, sizeof(t_MsgHeader));
    r = tmDrvCam_Read(j.id, nullptr);
  }));
  g_kit_script = nullptr;
  EXPECT_EQ(state_when_stopped, TMDRVCAM_ACQ_CAPTURING);
  EXPECT_EQ(stopped, TM_OK);
  EXPECT_EQ(r, TM_ERR_DRIVER_REFUSED);
  EXPECT_EQ(tmDrvCam_AcquisitionState(j.id), TMDRVCAM_ACQ_CONFIGURED);
  EXPECT_TRUE(g_seen.jpeg_sizes.empty());
  // The JPEG semaphore is free again: the next snapshot is taken.
  const tmDrvCam_SetJpegSpecificParameters_t again{j.block, on_jpeg, on_jpeg_error, nullptr, 1, 2};
  ASSERT_EQ(ioctl(j.id, 7, &again), TM_OK);
  EXPECT_EQ(read(j.id), TM_OK);
  EXPECT_EQ(g_seen.jpeg_sizes.size(), 1u);
  EXPECT_TRUE(kit_Defenses().empty());
}

// ---- the driver's states and refusals --------------------------------------------------------------------
TEST(CameraCapture, TheDriverGoesThroughItsStatesAndRefusesWhatTheyDoNotAllow) {
  boot(320, 240);
  tmErrorCode_t again = 0, bad_props = 0, bad_code = 0, deinit = 0;
  ASSERT_TRUE(kit_Call(kClient, [&] {
    again = tmDrvCam_Init(0, 0);
    const tmDrvCam_SetProperties_t wrong{5, 0, 0, 0, 320, 240};
    bad_props = tmDrvCam_Ioctl(0, 0, reinterpret_cast<t_kidArg>(&wrong));
    bad_code = tmDrvCam_Ioctl(0, 28, 0);
  }));
  EXPECT_EQ(again, TM_ERR_ALREADY_INITIALISED);
  EXPECT_EQ(bad_props, TM_ERR_BAD_ARGUMENT);
  EXPECT_EQ(bad_code, TM_ERR_BAD_ARGUMENT);
  EXPECT_EQ(tmDrvCam_State(), HAD_READY);
  u32 flags = 0;
  ASSERT_EQ(ioctl(0, 21, nullptr), TM_OK);
  ASSERT_EQ(ioctl(0, 27, &flags), TM_OK);
  EXPECT_EQ(flags & TMDRVCAM_FLAG_CONTROL_21, TMDRVCAM_FLAG_CONTROL_21);

  std::vector<tmHadSmm_SessionID_t> ids;
  for (u32 k = 0; k < TMDRVCAM_MAX_SESSIONS; ++k) ids.push_back(open_session());
  EXPECT_EQ(tmDrvCam_State(), HAD_OPEN_SHARED);
  tmErrorCode_t fifth = 0, wrong_type = 0;
  ASSERT_TRUE(kit_Call(kClient, [&] {
    tmHadSmm_SessionID_t id = 0;
    const tmHadSmm_SessionInfo_t info{on_done, on_error, 0, HAD_SESSION_SHARED, nullptr};
    fifth = tmDrvCam_Open(0, &info, &id);
    const tmHadSmm_SessionInfo_t single{on_done, on_error, 0, HAD_SESSION_SINGLE, nullptr};
    wrong_type = tmDrvCam_Open(0, &single, &id);
  }));
  EXPECT_EQ(fifth, TMDRVCAM_ERR_NO_MEMORY);
  EXPECT_EQ(wrong_type, TM_ERR_BAD_ARGUMENT);

  struct Row {
    const char* what;
    u32 code;
    tmDrvCam_SetDataPath_t path;
    tmErrorCode_t expected;
  };
  const Row rows[] = {
      {"JPEG 16 wide", 2, path_of(TMDRVCAM_OUT_JPEG, 12, 16, 240, TMDRVCAM_SNAPSHOT), TM_ERR_BAD_ARGUMENT},
      {"JPEG 17 wide", 2, path_of(TMDRVCAM_OUT_JPEG, 12, 17, 240, TMDRVCAM_SNAPSHOT), TM_OK},
      {"YUV format 0", 2, path_of(TMDRVCAM_OUT_YUV, 0, 320, 240, TMDRVCAM_STREAMING), TM_ERR_BAD_ARGUMENT},
      {"mode 2", 2, path_of(TMDRVCAM_OUT_YUV, 12, 320, 240, 2), TM_ERR_BAD_ARGUMENT},
  };
  for (const Row& r : rows) EXPECT_EQ(ioctl(ids[0], r.code, &r.path), r.expected) << r.what;
  // The JPEG acquisition waits in the configured list for its parameters; a read before
  // them is refused, and so are parameters without a request block or of quality 4.
  EXPECT_EQ(tmDrvCam_AcquisitionState(ids[0]), TMDRVCAM_ACQ_CONFIGURED);
  EXPECT_EQ(read(ids[0]), TM_ERR_NOT_READY);
  const tmDrvCam_SetJpegSpecificParameters_t no_block{nullptr, on_jpeg, on_jpeg_error, nullptr, 1, 2};
  EXPECT_EQ(ioctl(ids[0], 7, &no_block), TM_ERR_BAD_ARGUMENT);
  t_kidIORB block{};
  u8* buffer = static_cast<u8*>(arena_alloc(ARENA_HOST, 1024, 16));
  block.pucDataStart = buffer;
  block.slLen = 1024;
  const tmDrvCam_SetJpegSpecificParameters_t quality4{&block, on_jpeg, on_jpeg_error, nullptr, 1, 4};
  EXPECT_EQ(ioctl(ids[0], 7, &quality4), TM_ERR_BAD_ARGUMENT);
  EXPECT_EQ(ioctl(ids[1], 7, &quality4), TM_ERR_NOT_READY);  // not a JPEG acquisition

  for (tmHadSmm_SessionID_t id : ids) {
    tmErrorCode_t closed = 1;
    ASSERT_TRUE(kit_Call(kClient, [&] { closed = tmDrvCam_Close(id); }));
    EXPECT_EQ(closed, TM_OK);
  }
  EXPECT_EQ(tmDrvCam_State(), HAD_READY);
  ASSERT_TRUE(kit_Call(kClient, [&] { deinit = tmDrvCam_Deinit(0); }));
  EXPECT_EQ(deinit, TM_OK);
  EXPECT_EQ(tmDrvCam_State(), HAD_NOT_INITIALISED);
  // Initialised again, the driver waits for the properties before it takes sessions.
  tmErrorCode_t init = 1, early_open = 0;
  ASSERT_TRUE(kit_Call(kClient, [&] {
    init = tmDrvCam_Init(0, 1);
    tmHadSmm_SessionID_t id = 0;
    const tmHadSmm_SessionInfo_t info{on_done, on_error, 0, HAD_SESSION_SHARED, nullptr};
    early_open = tmDrvCam_Open(0, &info, &id);
  }));
  EXPECT_EQ(init, TM_OK);
  EXPECT_EQ(tmDrvCam_State(), TMDRVCAM_STATE_NO_PROPERTIES);
  EXPECT_EQ(early_open, TM_ERR_DRIVER_REFUSED);
}

// ---- events ---------------------------------------------------------------------------------------------------
TEST(CameraCapture, InterfaceEventsReachTheCapturingSessionAsTheirErrorCodes) {
  struct Row {
    u32 event;
    t_kidError answer;
    tmErrorCode_t reported;  // 0: nothing reported
  };
  const Row rows[] = {
      {CAM_EV, KID_ST_ABORTED, TMDRVCAM_ERR_NO_CAUSE},
      {CAM_EV | CAM_EV_FRAME, KID_OK, 0},
      {CAM_EV | CAM_EV_AWB | CAM_EV_V_START | CAM_EV_BUFFER, KID_OK, 0},
      {CAM_EV | CAM_EV_WRP_MY, KID_OK, 0},
      {CAM_EV | CAM_EV_DATA_LOSS, KID_ST_ABORTED, TMDRVCAM_ERR_DATA_LOSS},
      {CAM_EV | CAM_EV_PIC_ERR | CAM_EV_FRAME, KID_ST_ABORTED, TM_ERR_NOT_READY},
      {CAM_EV | CAM_EV_AHB_ERR, KID_ST_ABORTED, TM_ERR_BAD_ARGUMENT},
      {CAM_EV | CAM_EV_VLC_SYM, KID_ST_ABORTED, TMDRVCAM_ERR_HUFFMAN_SYMBOL},
      {CAM_EV | CAM_EV_DCT, KID_ST_ABORTED, TMDRVCAM_ERR_RESTART},
      {CAM_EV | CAM_EV_VLC_TABLE, KID_ST_ABORTED, TMDRVCAM_ERR_NO_MEMORY},
      {CAM_EV | CAM_EV_SIZE, KID_ST_ABORTED, TMDRVCAM_ERR_JPEG_SIZE},
      {CAM_EV | 0x1000, KID_ST_ABORTED, TMDRVCAM_ERR_UNKNOWN_EVENT},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.event);
    boot(320, 240);
    const tmHadSmm_SessionID_t id = open_session();
    start_preview(id, 13, 160, 120);
    kit_Run(CAM_FRAME_NS + CAM_FRAME_NS / 2);
    EXPECT_EQ(g_seen.session_done, 1u);
    t_kidError answer = 0;
    kit_InIrq([&] { answer = tmDrvCam_OnError(CAM, 0, static_cast<t_kidError>(r.event)); });
    kit_Run(VTIME_NS_PER_MS);
    EXPECT_EQ(answer, r.answer);
    if (r.reported == 0) {
      EXPECT_TRUE(g_seen.session_errors.empty());
    } else {
      EXPECT_EQ(g_seen.session_errors, std::vector<tmErrorCode_t>{r.reported});
    }
  }
}

// ---- priorities ------------------------------------------------------------------------------------------------
TEST(CameraCapture, SnapshotsOutrankStreamsAndJpegSnapshotsOtherSnapshotsAndPreviewsPairAsAllowed) {
  const auto jpeg_snap = path_of(TMDRVCAM_OUT_JPEG, 12, 640, 480, TMDRVCAM_SNAPSHOT);
  const auto yuv_snap = path_of(TMDRVCAM_OUT_YUV, 12, 640, 480, TMDRVCAM_SNAPSHOT);
  const auto yuv_stream = path_of(TMDRVCAM_OUT_YUV, 12, 320, 240, TMDRVCAM_STREAMING);
  const auto semi_stream = path_of(TMDRVCAM_OUT_YUV, 13, 320, 240, TMDRVCAM_STREAMING);
  const auto wide_stream = path_of(TMDRVCAM_OUT_YUV, 12, 800, 600, TMDRVCAM_STREAMING);
  const auto rgb_stream = path_of(TMDRVCAM_OUT_RGB, 0, 320, 240, TMDRVCAM_STREAMING);
  struct Row {
    const char* what;
    tmDrvCam_SetDataPath_t a, b;
    bool outranks, compatible;
  };
  const Row rows[] = {
      {"JPEG snapshot, YUV preview", jpeg_snap, yuv_stream, true, true},
      {"JPEG snapshot, RGB preview", jpeg_snap, rgb_stream, true, true},
      {"YUV snapshot, YUV preview", yuv_snap, yuv_stream, true, false},
      {"JPEG snapshot, YUV snapshot", jpeg_snap, yuv_snap, true, false},
      {"YUV snapshot, JPEG snapshot", yuv_snap, jpeg_snap, false, false},
      {"stream, snapshot", yuv_stream, jpeg_snap, false, false},
      {"two planar streams", yuv_stream, yuv_stream, false, true},
      {"planar and semi-planar streams", yuv_stream, semi_stream, false, false},
      {"second stream wider than 640", yuv_stream, wide_stream, false, false},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(tmDrvCam_25CompareDatapathPriority(r.a, r.b), r.outranks) << r.what;
    EXPECT_EQ(tmDrvCam_Compatible(r.a, r.b), r.compatible) << r.what;
  }
}

}  // namespace
