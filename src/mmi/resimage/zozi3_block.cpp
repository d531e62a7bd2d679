// The block generation ("ZOZI", type byte 101): predictive mode 0, which holds nearly all
// icons, and the transform coding for photographic content. Both decode into work planes
// of their own, so a refused image leaves the caller's output as it was.
//
// Header: "ZOZI", s16 Width, s16 Height, (1), mode, table/QP, 101, u32 word stream offset,
// then the bit stream at 16.
#include <cstring>

#include "mmi_resimage/zozi.h"
#include "mmi_resimage/zozi_codec.h"
#include "zozi_reader.h"

namespace {

using zozi::BitReader;
using zozi::WordReader;

constexpr int kHeaderBytes = 16;
int im9_LastErr;  // the last failure; success leaves it

bool is_zozi(const u8* p) { return p[0] == 'Z' && p[1] == 'O' && p[2] == 'Z' && p[3] == 'I'; }

int fail(int err) {
  im9_LastErr = err;
  return -1;
}

// ---- mode 0 ---------------------------------------------------------------------------------
struct Mode0 {
  u16* px;  // W x H
  int w, h;
  const std::array<s32, 508>* table;
  BitReader bits;
  WordReader words;
  bool bad;
};

// One block of bw x bh pixels at (x, y).
void mode0_block(Mode0& m, int x, int y, int bw, int bh) {
  const u32 t = m.bits.get(2);
  for (int r = 0; r < bh && !m.bad; ++r)
    for (int c = 0; c < bw; ++c) {
      const int idx = (y + r) * m.w + x + c;
      if (t == 3) {  // each pixel copies its left neighbour: the row repeats the pixel left of the block
        if (idx < 1) { m.bad = true; break; }
        m.px[idx] = m.px[idx - 1];
        continue;
      }
      const int from = t == 0 ? idx - 1 : t == 1 ? idx - m.w : idx - m.w - 1;
      u16 v = 0;
      if (m.bits.get(1) == 1) {
        if (from < 0) { m.bad = true; break; }
        v = m.px[from];
      } else {
        const u32 code = m.bits.get(3);
        if (code == 7) {
          v = m.words.get();
        } else {
          if (from < 0) { m.bad = true; break; }
          const u32 bits = m.bits.get(int(code) + 2);
          v = u16(m.px[from] + (*m.table)[size_t((4u << code) + bits - 4u)]);
        }
      }
      m.px[idx] = v;
    }
}

int decode_mode0(const u8* p, int size, u16* px, int w, int h) {
  Mode0 m{px, w, h, p[10] == 2 ? &qnt_deltaRGB : &deltaRGB, {}, {}, false};
  const int words_at = zozi::offset_in(zozi::le32(p + 12), size);
  if (words_at < kHeaderBytes) return fail(DideverVDecErr_CORRUPT);
  m.bits.start(p, size, kHeaderBytes);
  m.words.start(p, size, words_at);
  const int w4 = w - w % 4, h4 = h - h % 4;
  for (int y = 0; y < h4 && !m.bad; y += 4) {
    for (int x = 0; x < w4 && !m.bad; x += 4) mode0_block(m, x, y, 4, 4);
    if (w % 4 != 0 && !m.bad) mode0_block(m, w4, y, w % 4, 4);
  }
  if (h % 4 != 0) {
    for (int x = 0; x < w4 && !m.bad; x += 4) mode0_block(m, x, h4, 4, h % 4);
    if (w % 4 != 0 && !m.bad) mode0_block(m, w4, h4, w % 4, h % 4);
  }
  if (m.bad || m.bits.overrun || m.words.overrun || m.words.pos <= 0) return fail(DideverVDecErr_CORRUPT);
  return m.words.pos;
}

// ---- transform coding ------------------------------------------------------------------------
// One coefficient list (a broken-off stream reads zeros and marks the reader).
void read_list(BitReader& b, int escape_bits, Im9CoefList& list) {
  list.count = 0;
  while (list.count < 16) {
    s32 level = 0;
    if (b.get(1) == 1) {  // end of block
      list.level[list.count] = 0, list.run[list.count] = 0;
      ++list.count;
      return;
    }
    const u32 two = b.get(2);
    if (two == 0) level = -1;
    else if (two == 1) level = 1;
    else if (two == 3) level = 2;
    else if (b.get(1) == 0) level = -2;
    else level = b.get(1) == 0 ? -s32(b.get(escape_bits)) : s32(b.get(escape_bits));
    list.level[list.count] = level;
    list.run[list.count] = u8(b.get(4));
    ++list.count;
  }
}

int decode_transform(const u8* p, int size, u16* px, int w, int h) {
  const int qp = p[10];
  if (qp > 51) return fail(DideverVDecErr_CORRUPT);
  const int wdt = (w + 3) & ~3, hgt = (h + 3) & ~3, npixel = wdt * hgt;
  u8* planes = static_cast<u8*>(ZOZI_Malloc(3 * npixel));
  if (planes == nullptr) return fail(DideverVDecErr_FAIL);
  std::memset(planes, 0, size_t(3 * npixel));
  BitReader b{};
  b.start(p, size, kHeaderBytes);
  const int g = im9_LEVEL_BITS[size_t(qp)];
  bool bad = false;
  Im9CoefList lists[3];
  for (int y = 0; y < hgt && !bad && !b.overrun; y += 4)
    for (int x = 0; x < wdt && !bad && !b.overrun; x += 4) {
      const int mode = y == 0 ? -1 : int(b.get(3));
      for (Im9CoefList& l : lists) read_list(b, g, l);
      for (int k = 0; k < 3 && !bad; ++k) {
        u8* plane = planes + k * npixel;
        const int idx = y * wdt + x;
        u8 pred[16], out[16];
        if (mode < 0) im9_PredictDc1stRow(plane, idx, wdt, x, pred);
        else im9_Predict4x4(plane, idx, wdt, mode, pred);
        if (im9_Reconstruct4x4(lists[k], qp, pred, out) != 0) { bad = true; break; }
        for (int r = 0; r < 4; ++r) std::memcpy(plane + idx + r * wdt, out + 4 * r, 4);
      }
    }
  if (!bad && !b.overrun)
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const int i = y * wdt + x;
        px[y * w + x] = u16((planes[i] >> 3) << 11 | (planes[npixel + i] >> 2) << 5 | planes[2 * npixel + i] >> 3);
      }
  ZOZI_Free(planes);
  if (bad || b.overrun) return fail(DideverVDecErr_CORRUPT);
  return kHeaderBytes + b.used_from(kHeaderBytes);
}

}  // namespace

int ZOZIGetVersion(int* p_Version) {
  if (p_Version != nullptr) *p_Version = ZOZI_VERSION;
  return 0;
}

int ZOZIGetImageSize(const u8* p, int v_Size, int* p_Width, int* p_Height) {
  if (p == nullptr || v_Size < ZOZI_HEADER_SIZE || !is_zozi(p)) return ZOZI_ERR_NOT_ZOZI;
  if (p_Width != nullptr) *p_Width = zozi::les16(p + 4);
  if (p_Height != nullptr) *p_Height = zozi::les16(p + 6);
  return 0;
}

int ZOZIGetLastErr() { return im9_LastErr; }

int ZOZIDecodeFrame(const u8* p, int v_Size, u8* p_Output, int v_OutSize) {
  if (p == nullptr || v_Size < 4 || !is_zozi(p)) return fail(DideverVDecErr_FAIL);
  if (v_Size < 12) return fail(DideverVDecErr_CORRUPT);
  const int w = zozi::les16(p + 4), h = zozi::les16(p + 6);
  if (p[11] != ZOZI_VERSION) return fail(DideverVDecErr_INCORRECT_ANIMATION);
  if (v_Size < kHeaderBytes || w <= 0 || h <= 0 || s64(w) * h > zozi::kMaxPixels || p_Output == nullptr ||
      v_OutSize < 2 * w * h)
    return fail(DideverVDecErr_CORRUPT);
  u16* px = static_cast<u16*>(ZOZI_Malloc(2 * w * h));
  if (px == nullptr) return fail(DideverVDecErr_FAIL);
  const int rc = p[9] == 0 ? decode_mode0(p, v_Size, px, w, h) : decode_transform(p, v_Size, px, w, h);
  if (rc > 0)
    for (int i = 0; i < w * h; ++i) zozi::put16(p_Output + 2 * i, px[i]);
  ZOZI_Free(px);
  return rc > 0 ? rc : -1;
}
