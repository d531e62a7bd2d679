// The JPEG decoder unit (chip/jdu.h).
#include "chip/jdu.h"

#include <array>
#include <csetjmp>
#include <cstdio>
#include <vector>

#include <jpeglib.h>

#include "chip/iss.h"
#include "chip/model_util.h"
#include "platform/bus.h"
#include "platform/machine.h"
#include "platform/vtime.h"

namespace {

constexpr u32 kSize = 0x4000;
constexpr u32 kReset = 0x404, kInterrupt = 0x408, kStatus = 0x40C, kRun = 0x420;
constexpr u32 kFbC0 = 0x800, kNoMbLines = 0x81C, kStride = 0x824;
constexpr u32 kSbAddress = 0xC00, kEndBitLocation = 0xC20, kScalCtrl = 0x2000, kIpId = 0x3000;
constexpr u32 kEnable = 1u << 0, kAcknowledge = 1u << 8;
constexpr u32 kInIdle = 1u << 0, kInProgress = 1u << 1, kEoi = 1u << 2, kPixelErr = 1u << 5, kStreamErr = 1u << 6;
constexpr u32 kRunBit = 1u << 0;
constexpr u32 kEoiMarker = 0xD9u << 8;

struct Jdu {
  std::array<u32, kSize / 4> regs{};
  VtimeEventId event = 0;
  u32 result = 0;  // the status the running decode ends with
  u32 runs = 0;
};

Jdu g_jdu;

u32& reg(u32 offset) { return g_jdu.regs[offset / 4]; }

void update_request() {
  const u32 i = reg(kInterrupt);
  iss_model_unit_request(ISS_UNIT_JDU, (i & kEnable) != 0 && (i & kAcknowledge) != 0);
}

struct ErrorJump {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
};

void on_error(j_common_ptr cinfo) { std::longjmp(reinterpret_cast<ErrorJump*>(cinfo->err)->jump, 1); }
void on_message(j_common_ptr) {}

struct Planes {
  u32 width = 0, height = 0;
  std::vector<u8> c[3];
};

// Decodes the stream into three full-resolution planes; false when it does not decode
// cleanly (a warning counts: libjpeg goes on with made-up data).
bool decode(const u8* stream, u32 length, u32 shift, Planes* out) {
  jpeg_decompress_struct cinfo{};
  ErrorJump err{};
  cinfo.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = on_error;
  err.mgr.output_message = on_message;
  if (setjmp(err.jump) != 0) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, stream, length);
  jpeg_read_header(&cinfo, TRUE);
  const bool gray = cinfo.jpeg_color_space == JCS_GRAYSCALE;
  cinfo.out_color_space = gray ? JCS_GRAYSCALE : JCS_YCbCr;
  cinfo.scale_num = 1;
  cinfo.scale_denom = 1u << shift;
  jpeg_start_decompress(&cinfo);
  out->width = cinfo.output_width;
  out->height = cinfo.output_height;
  const u32 n = out->width * out->height;
  for (auto& p : out->c) p.assign(n, 128);
  // The row buffer is libjpeg's own: an error jumps back over this frame, which must hold
  // nothing to destroy.
  JSAMPARRAY rows = (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
                                               out->width * cinfo.output_components, 1);
  const JSAMPROW row = rows[0];
  while (cinfo.output_scanline < cinfo.output_height) {
    const u32 y = cinfo.output_scanline;
    jpeg_read_scanlines(&cinfo, rows, 1);
    for (u32 x = 0; x < out->width; ++x) {
      for (int k = 0; k < cinfo.output_components; ++k) out->c[k][y * out->width + x] = row[x * cinfo.output_components + k];
    }
  }
  jpeg_finish_decompress(&cinfo);
  const bool clean = err.mgr.num_warnings == 0;
  jpeg_destroy_decompress(&cinfo);
  return clean;
}

void finish(void*) {
  g_jdu.event = 0;
  reg(kStatus) = g_jdu.result;
  reg(kRun) &= ~kRunBit;
  reg(kInterrupt) |= kAcknowledge;
  update_request();
}

void start_run() {
  ++g_jdu.runs;
  const u32 length = reg(kEndBitLocation) / 8;
  const u32 stream = reg(kSbAddress);
  Planes planes;
  bool clean = false;
  if (length > 0 && bus_is_memory(stream) && bus_is_memory(stream + length - 1)) {
    clean = decode(static_cast<const u8*>(bus_ptr(stream)), length, reg(kScalCtrl) & 3, &planes);
  }
  const u32 stride = reg(kStride);
  const u32 rows = reg(kNoMbLines) * 16;
  u32 status = kInIdle;
  if (!clean) {
    status |= kStreamErr;
  } else if (planes.width > stride || planes.height > rows) {
    status |= kPixelErr;
  } else {
    for (u32 k = 0; k < 3; ++k) {
      const u32 base = reg(kFbC0 + 4 * k);
      if (!bus_is_memory(base) || !bus_is_memory(base + stride * planes.height - 1)) {
        status |= kPixelErr;
        break;
      }
    }
  }
  if (status == kInIdle) {
    for (u32 k = 0; k < 3; ++k) {
      u8* plane = static_cast<u8*>(bus_ptr(reg(kFbC0 + 4 * k)));
      for (u32 y = 0; y < planes.height; ++y) {
        for (u32 x = 0; x < planes.width; ++x) plane[y * stride + x] = planes.c[k][y * planes.width + x];
      }
    }
    status |= kEoi | kEoiMarker;
  }
  g_jdu.result = status;
  reg(kStatus) = kInProgress;
  const u64 pixels = static_cast<u64>(planes.width) * planes.height;
  g_jdu.event = vtime_schedule_in(1000 + pixels * JDU_NS_PER_PIXEL, finish, nullptr, "jdu");
}

void abandon() {
  if (g_jdu.event != 0) vtime_cancel(g_jdu.event);
  g_jdu.event = 0;
  reg(kStatus) = kInIdle;
  reg(kRun) &= ~kRunBit;
}

u32 jdu_read(void*, u32 offset, u32 width) {
  if (width != 4 || offset % 4 != 0) chip_bad_access("jdu", "read", offset, width);
  if (offset == kIpId) return JDU_MODEL_ID;
  return reg(offset);
}

void jdu_write(void*, u32 offset, u32 value, u32 width) {
  if (width != 4 || offset % 4 != 0) chip_bad_access("jdu", "write", offset, width);
  switch (offset) {
    case kStatus:
      if (g_jdu.event == 0) reg(kStatus) = kInIdle;  // the sticky bits cleared
      return;
    case kReset:
      reg(kReset) = value;
      if (value != 0) abandon();
      return;
    case kIpId:
      return;
    case kRun:
      reg(kRun) = value;
      if ((value & kRunBit) != 0 && g_jdu.event == 0) {
        start_run();
      } else if ((value & kRunBit) == 0 && g_jdu.event != 0) {
        abandon();
      }
      return;
    case kInterrupt:
      reg(kInterrupt) = value;
      update_request();
      return;
    default:
      reg(offset) = value;
      return;
  }
}

const BusDeviceOps kJduOps = {jdu_read, jdu_write};

void jdu_reset(void*) {
  if (g_jdu.event != 0) vtime_cancel(g_jdu.event);
  g_jdu = Jdu{};
  reg(kStatus) = kInIdle;
}

}  // namespace

void jdu_model_install() {
  jdu_reset(nullptr);
  bus_map(JDU_MODEL_BASE, kSize, &kJduOps, nullptr, "jdu");
  machine_add_reset_hook(jdu_reset, nullptr);
}

u32 jdu_model_runs() { return g_jdu.runs; }
