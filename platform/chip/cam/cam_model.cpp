// The camera interface and its sensor (chip/cam.h).
#include "chip/cam.h"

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
constexpr u32 kViId = 0x008, kViIrcl = 0x014, kViDpcl = 0x018;
constexpr u32 kIspCtrl = 0x400, kAcqHOffs = 0x408, kAcqVOffs = 0x40C, kAcqHSize = 0x410, kAcqVSize = 0x414;
constexpr u32 kAcqNrFrames = 0x418;
constexpr u32 kMrszCtrl = 0xC00, kMrszHy = 0xC04, kMrszVy = 0xC10;
constexpr u32 kMiCtrl = 0x1400, kMiInit = 0x1404, kMiMpY = 0x1408, kMiMpCb = 0x1418, kMiMpCr = 0x1424;
constexpr u32 kMiByteCnt = 0x1458;
constexpr u32 kMiDmaY = 0x14B0, kMiDmaWidth = 0x14B4, kMiDmaLLength = 0x14B8, kMiDmaSize = 0x14BC;
constexpr u32 kMiDmaCb = 0x14C0, kMiDmaCr = 0x14C4, kMiDmaCtrl = 0x14C8, kMiDmaStart = 0x14CC;
constexpr u32 kJpeGenHeader = 0x1800, kJpeEncode = 0x1804, kJpeInit = 0x1808, kJpeHSize = 0x1818, kJpeVSize = 0x181C;
constexpr u32 kJpeTqY = 0x1828, kJpeTqU = 0x182C, kJpeTableData = 0x183C, kJpeTableId = 0x1840, kJpeHeaderMode = 0x185C;

// An interrupt block: mask, raw, masked, clear, set.
struct IrqBlock {
  u32 imsc;
};
constexpr IrqBlock kIsp{0x5BC}, kMi{0x14F8}, kJpeErr{0x1870}, kJpeStat{0x1884};
constexpr std::array<IrqBlock, 4> kIrqBlocks = {kIsp, kMi, kJpeErr, kJpeStat};

constexpr u32 kIspEn = 1u << 0, kGenCfgUpd = 1u << 10;
constexpr u32 kIspOff = 1u << 0, kOutFrameEnd = 1u << 1, kDataLoss = 1u << 2, kVStart = 1u << 6;
constexpr u32 kMiFrameEnd = 1u << 0, kMiDmaFrameEnd = 1u << 1, kMiAhbErr = 1u << 10, kMiWrpMY = 1u << 4, kMiWrpMCb = 1u << 5, kMiWrpMCr = 1u << 6;
constexpr u32 kEncodeDone = 1u << 4, kHeaderDone = 1u << 5;
constexpr u32 kMiMainPath = 1u << 0, kMiJpeg = 1u << 2;
constexpr u32 kResetJpe = 1u << 5, kResetMi = 1u << 7;
constexpr u64 kHeaderNs = 20'000;
constexpr u64 kDmaReadNs = 5'000'000;

struct Cam {
  std::array<u32, kSize / 4> regs{};
  VtimeEventId frame_event = 0, header_event = 0, dma_event = 0;
  u32 frames_left = 0;     // 0 with a continuous acquisition
  bool continuous = false;
  bool encode_armed = false;
  u32 table_index = 0;     // the next word of the table being loaded
  std::array<std::array<u16, 64>, 4> qtables{};
  std::array<std::vector<u8>, 4> htables{};
  // The sensor's picture, RGB.
  u32 width = 0, height = 0;
  std::vector<u8> rgb;
  u32 frames = 0;        // frames the sensor delivered since the install
  u32 frames_to_lose = 0;
};

Cam g_cam;

u32& reg(u32 offset) { return g_cam.regs[offset / 4]; }

void update_request() {
  bool level = false;
  for (const IrqBlock& b : kIrqBlocks) level |= (reg(b.imsc) & reg(b.imsc + 4)) != 0;
  iss_model_unit_request(ISS_UNIT_CAM, level);
}

void raise(const IrqBlock& b, u32 bits) {
  reg(b.imsc + 4) |= bits;
  update_request();
}

// ---- the picture path ----------------------------------------------------------------------------
struct Ycc {
  u32 w = 0, h = 0;
  std::vector<u8> y, cb, cr;  // full resolution
};

u8 clamp(int v) { return static_cast<u8>(v < 0 ? 0 : v > 255 ? 255 : v); }

// The acquisition window of the sensor frame in YCbCr (full-range BT.601, as JPEG wants).
Ycc acquire() {
  Ycc f;
  const u32 x0 = reg(kAcqHOffs), y0 = reg(kAcqVOffs);
  u32 w = reg(kAcqHSize), h = reg(kAcqVSize);
  if (w == 0) w = g_cam.width;
  if (h == 0) h = g_cam.height;
  if (x0 >= g_cam.width || y0 >= g_cam.height) return f;
  if (x0 + w > g_cam.width) w = g_cam.width - x0;
  if (y0 + h > g_cam.height) h = g_cam.height - y0;
  f.w = w;
  f.h = h;
  const size_t n = static_cast<size_t>(w) * h;
  f.y.resize(n);
  f.cb.resize(n);
  f.cr.resize(n);
  for (u32 y = 0; y < h; ++y) {
    for (u32 x = 0; x < w; ++x) {
      const u8* p = &g_cam.rgb[((static_cast<size_t>(y0) + y) * g_cam.width + x0 + x) * 3];
      const int r = p[0], g = p[1], b = p[2];
      const size_t at = static_cast<size_t>(y) * w + x;
      f.y[at] = clamp((19595 * r + 38470 * g + 7471 * b + 32768) >> 16);
      f.cb[at] = clamp(((-11059 * r - 21709 * g + 32768 * b + 32768) >> 16) + 128);
      f.cr[at] = clamp(((32768 * r - 27439 * g - 5329 * b + 32768) >> 16) + 128);
    }
  }
  return f;
}

// The resizer's output size for `in` samples (its factor semantics, 0x4000 = 1:1).
u32 scaled_size(u32 in, u32 factor, bool enabled, bool up) {
  if (!enabled || in < 2 || factor == 0) return in;
  if (up) return (in - 1) * 0x4000u / factor + 1;
  return (in - 1) * (factor - 1) / 0x4000u + 1;
}

// Bilinear resampling of one plane from iw x ih to ow x oh.
std::vector<u8> resample(const std::vector<u8>& in, u32 iw, u32 ih, u32 ow, u32 oh) {
  if (iw == ow && ih == oh) return in;
  std::vector<u8> out(static_cast<size_t>(ow) * oh);
  for (u32 y = 0; y < oh; ++y) {
    const u64 sy = oh > 1 ? static_cast<u64>(y) * (ih - 1) * 256 / (oh - 1) : 0;
    const u32 y1 = static_cast<u32>(sy / 256), y2 = y1 + 1 < ih ? y1 + 1 : y1;
    const u32 fy = static_cast<u32>(sy % 256);
    for (u32 x = 0; x < ow; ++x) {
      const u64 sx = ow > 1 ? static_cast<u64>(x) * (iw - 1) * 256 / (ow - 1) : 0;
      const u32 x1 = static_cast<u32>(sx / 256), x2 = x1 + 1 < iw ? x1 + 1 : x1;
      const u32 fx = static_cast<u32>(sx % 256);
      const u32 a = in[static_cast<size_t>(y1) * iw + x1], b = in[static_cast<size_t>(y1) * iw + x2];
      const u32 c = in[static_cast<size_t>(y2) * iw + x1], d = in[static_cast<size_t>(y2) * iw + x2];
      const u32 top = a * (256 - fx) + b * fx, bottom = c * (256 - fx) + d * fx;
      out[static_cast<size_t>(y) * ow + x] = static_cast<u8>((top * (256 - fy) + bottom * fy + 32768) >> 16);
    }
  }
  return out;
}

Ycc main_resize(const Ycc& in) {
  const u32 c = reg(kMrszCtrl);
  const u32 ow = scaled_size(in.w, reg(kMrszHy), (c & 1) != 0, (c & 0x10) != 0);
  const u32 oh = scaled_size(in.h, reg(kMrszVy), (c & 4) != 0, (c & 0x40) != 0);
  Ycc out;
  out.w = ow;
  out.h = oh;
  out.y = resample(in.y, in.w, in.h, ow, oh);
  out.cb = resample(in.cb, in.w, in.h, ow, oh);
  out.cr = resample(in.cr, in.w, in.h, ow, oh);
  return out;
}

// One main-path ring buffer: base, size, offset; true when it wrapped.
struct Ring {
  u32 block;
  bool wrapped = false;
  void put(u8 v) {
    const u32 base = reg(block), size = reg(block + 4);
    u32& offs = reg(block + 8);
    if (size == 0) return;
    if (offs >= size) {
      offs = 0;
      wrapped = true;
    }
    if (bus_is_memory(base + offs)) *static_cast<u8*>(bus_ptr(base + offs)) = v;
    ++offs;
  }
};

void write_main_path(const Ycc& f) {
  const u32 format = (reg(kMiCtrl) >> 8) & 3;
  const bool semi = (format & 1) != 0, half_rows = (format & 2) != 0;
  Ring y{kMiMpY}, cb{kMiMpCb}, cr{kMiMpCr};
  for (u32 r = 0; r < f.h; ++r) {
    for (u32 x = 0; x < f.w; ++x) y.put(f.y[static_cast<size_t>(r) * f.w + x]);
  }
  for (u32 r = 0; r < f.h; r += half_rows ? 2 : 1) {
    for (u32 x = 0; x < f.w; x += 2) {
      const size_t at = static_cast<size_t>(r) * f.w + x;
      cb.put(f.cb[at]);
      (semi ? cb : cr).put(f.cr[at]);
    }
  }
  raise(kMi, (y.wrapped ? kMiWrpMY : 0) | (cb.wrapped ? kMiWrpMCb : 0) | (cr.wrapped ? kMiWrpMCr : 0));
}

// The quantisation tables are held column by column; libjpeg wants them row by row.
void set_qtable(jpeg_compress_struct* c, int slot, u32 id) {
  unsigned int natural[64];
  for (u32 k = 0; k < 64; ++k) natural[(k % 8) * 8 + k / 8] = g_cam.qtables[id & 3][k] == 0 ? 1 : g_cam.qtables[id & 3][k];
  jpeg_add_quant_table(c, slot, natural, 100, TRUE);
}

void set_htable(jpeg_compress_struct* c, JHUFF_TBL** slot, const std::vector<u8>& bytes) {
  if (bytes.size() < 17) return;
  u32 n = 0;
  for (u32 k = 0; k < 16; ++k) n += bytes[k];
  if (n > 256 || bytes.size() < 16 + n) return;
  if (*slot == nullptr) *slot = jpeg_alloc_huff_table(reinterpret_cast<j_common_ptr>(c));
  (*slot)->bits[0] = 0;
  for (u32 k = 0; k < 16; ++k) (*slot)->bits[k + 1] = bytes[k];
  for (u32 k = 0; k < n; ++k) (*slot)->huffval[k] = bytes[16 + k];
  (*slot)->sent_table = FALSE;
}

struct ErrorJump {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
};
void on_error(j_common_ptr cinfo) { std::longjmp(reinterpret_cast<ErrorJump*>(cinfo->err)->jump, 1); }
void on_message(j_common_ptr) {}

// Encodes the frame as the encoder is set up; empty when it cannot.
std::vector<u8> encode(const Ycc& f) {
  const u32 w = reg(kJpeHSize), h = reg(kJpeVSize);
  std::vector<u8> out;
  if (w == 0 || h == 0 || w > f.w || h > f.h) return out;
  jpeg_compress_struct c{};
  ErrorJump err{};
  c.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = on_error;
  err.mgr.output_message = on_message;
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  if (setjmp(err.jump) != 0) {
    jpeg_destroy_compress(&c);
    free(buffer);
    return {};
  }
  jpeg_create_compress(&c);
  jpeg_mem_dest(&c, &buffer, &size);
  c.image_width = w;
  c.image_height = h;
  c.input_components = 3;
  c.in_color_space = JCS_YCbCr;
  jpeg_set_defaults(&c);
  c.write_JFIF_header = reg(kJpeHeaderMode) == 1 ? TRUE : FALSE;
  c.comp_info[0].h_samp_factor = 2;
  c.comp_info[0].v_samp_factor = 1;
  set_qtable(&c, 0, reg(kJpeTqY));
  set_qtable(&c, 1, reg(kJpeTqU));
  set_htable(&c, &c.dc_huff_tbl_ptrs[0], g_cam.htables[0]);
  set_htable(&c, &c.ac_huff_tbl_ptrs[0], g_cam.htables[1]);
  set_htable(&c, &c.dc_huff_tbl_ptrs[1], g_cam.htables[2]);
  set_htable(&c, &c.ac_huff_tbl_ptrs[1], g_cam.htables[3]);
  jpeg_start_compress(&c, TRUE);
  std::vector<u8> row(static_cast<size_t>(w) * 3);
  while (c.next_scanline < h) {
    const size_t line = static_cast<size_t>(c.next_scanline) * f.w;
    for (u32 x = 0; x < w; ++x) {
      row[x * 3] = f.y[line + x];
      row[x * 3 + 1] = f.cb[line + x];
      row[x * 3 + 2] = f.cr[line + x];
    }
    JSAMPROW r = row.data();
    jpeg_write_scanlines(&c, &r, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  out.assign(buffer, buffer + size);
  free(buffer);
  return out;
}

void write_jpeg(const Ycc& f) {
  const std::vector<u8> stream = encode(f);
  Ring y{kMiMpY};
  const u32 room = reg(kMiMpY + 4) - (reg(kMiMpY + 8) < reg(kMiMpY + 4) ? reg(kMiMpY + 8) : reg(kMiMpY + 4));
  for (size_t k = 0; k < stream.size() && k < room; ++k) y.put(stream[k]);
  reg(kMiByteCnt) = static_cast<u32>(stream.size());
  raise(kMi, stream.size() > room ? kMiWrpMY : 0);
  raise(kJpeStat, kEncodeDone);
}

// A frame at the resizer's output goes to the encoder (JPEG path, encoding armed) or
// through the main path to memory.
void deliver(const Ycc& f) {
  const bool jpeg_path = (reg(kViDpcl) & 3) == 2 && (reg(kMiCtrl) & kMiJpeg) != 0;
  if (jpeg_path) {
    if (g_cam.encode_armed) {
      g_cam.encode_armed = false;
      write_jpeg(f);
      raise(kMi, kMiFrameEnd);
    }
  } else if ((reg(kMiCtrl) & kMiMainPath) != 0) {
    write_main_path(f);
    raise(kMi, kMiFrameEnd);
  }
}

u8 memory_byte(u32 address) {
  return bus_is_memory(address) ? *static_cast<const u8*>(bus_ptr(address)) : 0;
}

// Reading a picture from memory: the source image's Y plane of width x (size / line
// length) lines, its chroma half as wide, planar (Cb and Cr planes) or semi-planar (Cb Cr
// pairs in the Cb plane), through the main resizer to the encoder or the main path.
void dma_read(void*) {
  g_cam.dma_event = 0;
  const u32 w = reg(kMiDmaWidth), line = reg(kMiDmaLLength), size = reg(kMiDmaSize);
  if (w < 2 || line < w || size < line) {
    raise(kMi, kMiAhbErr);
    return;
  }
  const bool semi = ((reg(kMiDmaCtrl) >> 4) & 3) == 1;
  Ycc f;
  f.w = w;
  f.h = size / line;
  const size_t n = static_cast<size_t>(f.w) * f.h;
  f.y.resize(n);
  f.cb.resize(n);
  f.cr.resize(n);
  const u32 y0 = reg(kMiDmaY), cb0 = reg(kMiDmaCb), cr0 = reg(kMiDmaCr);
  const u32 chroma_line = semi ? line : line / 2;
  for (u32 r = 0; r < f.h; ++r) {
    for (u32 x = 0; x < f.w; ++x) {
      const size_t at = static_cast<size_t>(r) * f.w + x;
      f.y[at] = memory_byte(y0 + r * line + x);
      if (semi) {
        f.cb[at] = memory_byte(cb0 + r * chroma_line + (x / 2) * 2);
        f.cr[at] = memory_byte(cb0 + r * chroma_line + (x / 2) * 2 + 1);
      } else {
        f.cb[at] = memory_byte(cb0 + r * chroma_line + x / 2);
        f.cr[at] = memory_byte(cr0 + r * chroma_line + x / 2);
      }
    }
  }
  deliver(main_resize(f));
  raise(kMi, kMiDmaFrameEnd);
}

void stop_isp() {
  if (g_cam.frame_event != 0) vtime_cancel(g_cam.frame_event);
  g_cam.frame_event = 0;
  g_cam.frames_left = 0;
  g_cam.continuous = false;
}

void frame(void*) {
  g_cam.frame_event = 0;
  raise(kIsp, kVStart);
  ++g_cam.frames;
  if (g_cam.frames_to_lose > 0) {
    // The memory interface could not keep up: nothing of this frame reaches memory.
    --g_cam.frames_to_lose;
    raise(kIsp, kDataLoss);
  } else if (g_cam.width > 0) {
    deliver(main_resize(acquire()));
    raise(kIsp, kOutFrameEnd);
  }
  if (!g_cam.continuous && --g_cam.frames_left == 0) {
    reg(kIspCtrl) &= ~kIspEn;
    raise(kIsp, kIspOff);
    return;
  }
  g_cam.frame_event = vtime_schedule_in(CAM_FRAME_NS, frame, nullptr, "cam frame");
}

void start_isp() {
  stop_isp();
  g_cam.frames_left = reg(kAcqNrFrames);
  g_cam.continuous = g_cam.frames_left == 0;
  g_cam.frame_event = vtime_schedule_in(CAM_FRAME_NS, frame, nullptr, "cam frame");
}

void header_done(void*) {
  g_cam.header_event = 0;
  raise(kJpeStat, kHeaderDone);
}

void stop_dma() {
  if (g_cam.dma_event != 0) vtime_cancel(g_cam.dma_event);
  g_cam.dma_event = 0;
}

void reset_encoder() {
  if (g_cam.header_event != 0) vtime_cancel(g_cam.header_event);
  g_cam.header_event = 0;
  g_cam.encode_armed = false;
}

bool irq_write(u32 offset, u32 value) {
  for (const IrqBlock& b : kIrqBlocks) {
    if (offset == b.imsc) {
      reg(offset) = value;
    } else if (offset == b.imsc + 12) {
      reg(b.imsc + 4) &= ~value;  // ICR
    } else if (offset == b.imsc + 16) {
      reg(b.imsc + 4) |= value;  // ISR
    } else if (offset == b.imsc + 4 || offset == b.imsc + 8) {
      return true;  // read-only
    } else {
      continue;
    }
    update_request();
    return true;
  }
  return false;
}

u32 cam_read(void*, u32 offset, u32 width) {
  if (width != 4 || offset % 4 != 0) chip_bad_access("cam", "read", offset, width);
  if (offset == kViId) return CAM_MODEL_ID;
  for (const IrqBlock& b : kIrqBlocks) {
    if (offset == b.imsc + 8) return reg(b.imsc) & reg(b.imsc + 4);
  }
  return reg(offset);
}

void cam_write(void*, u32 offset, u32 value, u32 width) {
  if (width != 4 || offset % 4 != 0) chip_bad_access("cam", "write", offset, width);
  if (irq_write(offset, value)) return;
  switch (offset) {
    case kViId:
    case kMiByteCnt:
      return;
    case kViIrcl:
      reg(offset) = value;
      if ((value & kResetJpe) != 0) reset_encoder();
      if ((value & kResetMi) != 0) {
        reg(kMiByteCnt) = 0;
        stop_dma();
      }
      return;
    case kIspCtrl: {
      const bool was = (reg(kIspCtrl) & kIspEn) != 0;
      reg(kIspCtrl) = value & ~(kGenCfgUpd | (1u << 9));
      if ((value & kIspEn) == 0) {
        if (was) {
          stop_isp();
          raise(kIsp, kIspOff);
        }
      } else if ((value & kGenCfgUpd) != 0 && g_cam.frame_event == 0) {
        start_isp();
      }
      return;
    }
    case kMiInit:
      if ((value & (1u << 5)) != 0) {
        for (u32 b : {kMiMpY, kMiMpCb, kMiMpCr}) reg(b + 8) = 0;
      }
      return;
    case kJpeGenHeader:
      if ((value & 1) != 0 && g_cam.header_event == 0) {
        g_cam.header_event = vtime_schedule_in(kHeaderNs, header_done, nullptr, "cam header");
      }
      return;
    case kJpeEncode:
      if ((value & 1) != 0) g_cam.encode_armed = true;
      return;
    case kJpeInit:
      return;
    case kMiDmaStart:
      if ((value & 1) != 0 && g_cam.dma_event == 0) {
        g_cam.dma_event = vtime_schedule_in(kDmaReadNs, dma_read, nullptr, "cam dma read");
      }
      return;
    case kJpeTableId:
      reg(offset) = value & 7;
      g_cam.table_index = 0;
      if (value >= 4) g_cam.htables[(value & 7) - 4].clear();
      return;
    case kJpeTableData: {
      const u32 id = reg(kJpeTableId);
      if (id < 4) {
        if (g_cam.table_index < 32) {
          g_cam.qtables[id][2 * g_cam.table_index] = static_cast<u16>(value >> 16);
          g_cam.qtables[id][2 * g_cam.table_index + 1] = static_cast<u16>(value);
          ++g_cam.table_index;
        }
      } else if (g_cam.htables[id - 4].size() < 16 + 256) {
        g_cam.htables[id - 4].push_back(static_cast<u8>(value));
      }
      return;
    }
    default:
      reg(offset) = value;
      return;
  }
}

const BusDeviceOps kCamOps = {cam_read, cam_write};

void cam_reset(void*) {
  stop_isp();
  stop_dma();
  reset_encoder();
  const u32 w = g_cam.width, h = g_cam.height, frames = g_cam.frames, lose = g_cam.frames_to_lose;
  std::vector<u8> rgb = std::move(g_cam.rgb);
  g_cam = Cam{};
  g_cam.frames = frames;
  g_cam.frames_to_lose = lose;
  // The sensor's picture is the board's, not the chip's: it survives a reset.
  g_cam.width = w;
  g_cam.height = h;
  g_cam.rgb = std::move(rgb);
}

}  // namespace

void cam_model_install() {
  cam_reset(nullptr);
  g_cam.frames = 0;
  g_cam.frames_to_lose = 0;
  bus_map(CAM_MODEL_BASE, kSize, &kCamOps, nullptr, "cam");
  machine_add_reset_hook(cam_reset, nullptr);
}

bool cam_model_sensor_load(const char* path) {
  FILE* f = std::fopen(path, "rb");
  if (f == nullptr) return false;
  char magic[3] = {};
  unsigned w = 0, h = 0, max = 0;
  bool ok = std::fscanf(f, "%2s %u %u %u", magic, &w, &h, &max) == 4 && magic[0] == 'P' && magic[1] == '6' &&
            max == 255 && w > 0 && h > 0 && w <= 4096 && h <= 4096;
  std::vector<u8> rgb;
  if (ok) {
    std::fgetc(f);
    rgb.resize(static_cast<size_t>(w) * h * 3);
    ok = std::fread(rgb.data(), 1, rgb.size(), f) == rgb.size();
  }
  std::fclose(f);
  if (!ok) return false;
  g_cam.width = w;
  g_cam.height = h;
  g_cam.rgb = std::move(rgb);
  return true;
}

u32 cam_model_frames() { return g_cam.frames; }

void cam_model_lose_frames(u32 count) { g_cam.frames_to_lose = count; }
