// The image decoders against the project's encoder and against streams built by hand: the
// format's sizes and results, every output layout, lossless round trips, animations frame
// by frame (also two in turn), and hostile input (truncated, lying, random data, no memory).
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "mmi_resimage/zozi.h"
#include "mmi_resimage/zozi_codec.h"
#include "zozi_test_hooks.h"
#include "zozienc.h"

namespace {

using zozienc::BitWriter;

u32 le_advance(const std::vector<u8>& b) { return u32(b[21] | b[22] << 8 | b[23] << 16 | u32(b[24]) << 24); }
using zozienc::Bytes;
using zozienc::Pixels;

// A deterministic picture with flat areas, gradients, edges and noise, so every block kind
// and difference size is used.
Pixels picture(int w, int h, u32 seed) {
  Pixels px(size_t(w * h));
  u32 s = seed;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      s = s * 1103515245u + 12345u;
      const int zone = ((x / 7) + (y / 5) + int(seed)) % 4;
      u16 v;
      if (zone == 0) v = 0x07E0;                                                // flat
      else if (zone == 1) v = u16((x & 31) << 11 | (y & 63) << 5 | (x + y) % 32);  // gradient
      else if (zone == 2) v = u16(s >> 16);                                      // noise
      else v = u16(0xF800 + ((s >> 20) & 3));                                    // small differences
      px[size_t(y * w + x)] = v;
    }
  return px;
}

std::vector<u8> alpha_of(int w, int h, u32 seed) {
  std::vector<u8> a(size_t(w * h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) a[size_t(y * w + x)] = u8((x * 3 + y + int(seed)) % 9 < 3 ? 0 : (x + y) % 5 == 0 ? 128 + x : 255);
  return a;
}

Pixels words_of(const std::vector<u8>& out, int n) {
  Pixels px(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) px[size_t(i)] = u16(out[size_t(2 * i)] | out[size_t(2 * i + 1)] << 8);
  return px;
}

class Zozi : public ::testing::Test {
 protected:
  void SetUp() override { zozi_test::g_FailAfter = -1; }
  void TearDown() override { EXPECT_EQ(zozi_test::g_Live, 0) << "every block taken is released"; }
};

// ---- the format's own sizes and results ---------------------------------------------------------

// A mode-0 image of w x h whose first n pixels (in decoding order) are literals of one
// colour and the rest copy their left neighbour; the word stream at words_at.
Bytes mode0_by_hand(int w, int h, int literals, u32 words_at) {
  BitWriter b;
  int n = 0;
  auto block = [&](int x, int y, int bw, int bh) {
    b.put(x == 0 && y > 0 ? 1 : 0, 2);  // the first column copies from above, the others from the left
    for (int i = 0; i < bw * bh; ++i, ++n) {
      if (n < literals) b.put(0, 1), b.put(7, 3);
      else b.put(1, 1);
    }
  };
  const int w4 = w - w % 4, h4 = h - h % 4;
  for (int y = 0; y < h4; y += 4) {
    for (int x = 0; x < w4; x += 4) block(x, y, 4, 4);
    if (w % 4) block(w4, y, w % 4, 4);
  }
  if (h % 4) {
    for (int x = 0; x < w4; x += 4) block(x, h4, 4, h % 4);
    if (w % 4) block(w4, h4, w % 4, h % 4);
  }
  Bytes img{'Z', 'O', 'Z', 'I', u8(w), 0, u8(h), 0, 1, 0, 0, 101};
  zozienc::put32(img, words_at);
  img.insert(img.end(), b.bytes.begin(), b.bytes.end());
  EXPECT_LE(img.size(), words_at) << "the bit stream fits before the words";
  img.resize(words_at, 0);
  for (int i = 0; i < literals; ++i) zozienc::put16(img, 0x1234);
  return img;
}

// The 240 x 156 latest image with alpha whose colour words start at 620 and use 122 bytes,
// and whose alpha words end 7156 bytes behind the alpha head.
Bytes latest_240x156_by_hand() {
  Bytes img{'I', 'M', 240, 0, 156, 0, 0x20, 93, 0x40};
  zozienc::put32(img, 744);  // alpha part offset
  zozienc::put32(img, 620);  // code stream (unused: the escape variant's literals need no code)
  zozienc::put32(img, 620);  // word stream
  BitWriter b;
  Bytes words;
  int predicted = 0;
  for (int y = 0; y < 156; y += 4)
    for (int x = 0; x < 240; x += 4) {
      if ((x == 0 && y == 0) || (y == 4 && x < 56)) {  // 15 predicted blocks: flags and 4 or 3 literals
        b.put(0, 2);
        const bool first = x == 0 && y == 0;
        zozienc::put16(words, first ? 0xEEEE : 0xFFF1);  // literals at pixels 0, 4, 8, 12 (first) or 1, 2, 3
        for (int i = 0; i < (first ? 4 : 3); ++i) b.put(1, 1), zozienc::put16(words, u16(0x1000 * predicted + i));
        ++predicted;
      } else {
        b.put(3, 2);
      }
    }
  img.insert(img.end(), b.bytes.begin(), b.bytes.end());
  EXPECT_LE(img.size(), 620u);
  img.resize(620, 0);
  img.insert(img.end(), words.begin(), words.end());
  EXPECT_EQ(img.size(), 742u) << "122 bytes of words";
  img.resize(744, 0);
  // Alpha: 120 x 156 units; 171 blocks of 16 literals (flag word 0, codes 7), the rest filled.
  Bytes head(8, 0);
  BitWriter ab, codes;
  Bytes awords;
  int coded = 0;
  for (int y = 0; y < 156; y += 4)
    for (int x = 0; x < 120; x += 4) {
      if (coded < 171 && (x == 0 || y < 24)) {
        ab.put(0, 2);
        zozienc::put16(awords, 0);
        for (int i = 0; i < 16; ++i) codes.put(7, 3), zozienc::put16(awords, u16(0xFF00 + coded));
        ++coded;
      } else {
        ab.put(3, 2);
      }
    }
  EXPECT_EQ(coded, 171);
  Bytes part = head;
  part.insert(part.end(), ab.bytes.begin(), ab.bytes.end());
  zozienc::set32(part, 0, u32(part.size() - 8));
  part.insert(part.end(), codes.bytes.begin(), codes.bytes.end());
  EXPECT_LE(part.size(), 8u + 1342u);
  part.resize(8 + 1342, 0);
  zozienc::set32(part, 4, 1342);
  part.insert(part.end(), awords.begin(), awords.end());
  EXPECT_EQ(part.size(), 8u + 7156u);
  img.insert(img.end(), part.begin(), part.end());
  return img;
}

TEST_F(Zozi, TheFormatsEdgeCasesGiveTheirResults) {
  struct Case {
    const char* what;
    Bytes img;
    int w, h, bytes_per_pixel;
    int expected;
    int (*decode)(const Bytes&, std::vector<u8>&);
  };
  auto block = [](const Bytes& i, std::vector<u8>& o) { return ZOZIDecodeFrame(i.data(), int(i.size()), o.data(), int(o.size())); };
  auto latest = [](const Bytes& i, std::vector<u8>& o) {
    return Latest_DideverVDecoder_DecodeFrame(i.data(), int(i.size()), o.data(), int(o.size()));
  };
  Pixels dct_pixels;
  std::vector<u8> r(60), g(60), bl(60);
  for (int i = 0; i < 60; ++i) r[size_t(i)] = u8(i * 4), g[size_t(i)] = u8(255 - i * 3), bl[size_t(i)] = u8((i * 37) % 256);
  const Bytes dct = zozienc::block_transform(r, g, bl, 10, 6, 12, &dct_pixels);
  const Case cases[] = {
      {"28 x 28 mode 0, words at 198, 132 literals", mode0_by_hand(28, 28, 132, 198), 28, 28, 2, 462, block},
      {"23 x 23 mode 0, words at 146, partial blocks", mode0_by_hand(23, 23, 54, 146), 23, 23, 2, 254, block},
      {"10 x 6 transform coded, QP 12", dct, 10, 6, 2, int(dct.size()), block},
      {"240 x 156 latest with alpha", latest_240x156_by_hand(), 240, 156, 3, 7908, latest},
  };
  for (const Case& c : cases) {
    std::vector<u8> out(size_t(c.w * c.h * c.bytes_per_pixel), 0xAA);
    EXPECT_EQ(c.decode(c.img, out), c.expected) << c.what;
  }
  // The mode-0 images are one colour; the transform image is the encoder's reconstruction
  // from the padded 12 x 8 planes, cropped to 10 x 6.
  std::vector<u8> out(28 * 28 * 2);
  const Bytes m28 = mode0_by_hand(28, 28, 132, 198);
  ASSERT_EQ(ZOZIDecodeFrame(m28.data(), int(m28.size()), out.data(), int(out.size())), 462);
  EXPECT_EQ(words_of(out, 28 * 28), Pixels(28 * 28, 0x1234));
  std::vector<u8> small(10 * 6 * 2);
  ASSERT_GT(ZOZIDecodeFrame(dct.data(), int(dct.size()), small.data(), int(small.size())), 0);
  EXPECT_EQ(words_of(small, 60), dct_pixels);
}

TEST_F(Zozi, HeadersAreClassifiedAndParsed) {
  const Pixels px = picture(8, 8, 1);
  const Bytes block = zozienc::block_mode0(px, 8, 8);
  const Bytes first = zozienc::first_still(px, {}, 8, 8);
  const Bytes latest = zozienc::latest_still(px, {}, 8, 8);
  const Bytes other{'P', 'N', 'G', '!', 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  // The reader's order: latest, first generation, else the block decoder.
  struct Case {
    const char* what;
    const Bytes* img;
    int latest_ok, first_ok, first_err, size_rc;
  } cases[] = {
      {"block image", &block, 0, 0, DideverVDecErr_INCORRECT_VERSION, 0},
      {"first generation", &first, 0, 1, 0, 0},
      {"latest", &latest, 1, 0, DideverVDecErr_INCORRECT_FILE, ZOZI_ERR_NOT_ZOZI},
      {"neither", &other, 0, 0, DideverVDecErr_INCORRECT_FILE, ZOZI_ERR_NOT_ZOZI},
  };
  for (const Case& c : cases) {
    const int n = int(c.img->size());
    EXPECT_EQ(Latest_DideverVDecoder_VersionCheck(c.img->data(), n), c.latest_ok) << c.what;
    EXPECT_EQ(DideverVDecoder_VersionCheck(c.img->data(), n), c.first_ok) << c.what;
    if (c.first_ok == 0) {
      EXPECT_EQ(DideverVDecoder_GetLastErr(), c.first_err) << c.what;
    }
    int w = -7, h = -7;
    EXPECT_EQ(ZOZIGetImageSize(c.img->data(), n, &w, &h), c.size_rc) << c.what;
    if (c.size_rc == 0) {
      EXPECT_EQ(w * 100 + h, 808) << c.what;
    } else {
      EXPECT_EQ(w, -7) << c.what << ": nothing written";
    }
  }
  int version = 0;
  EXPECT_EQ(DideverVDecoder_GetVersion(&version), 1);
  EXPECT_EQ(version, 0x02001115);
  EXPECT_EQ(Latest_DideverVDecoder_GetVersion(&version), 1);
  EXPECT_EQ(version, 0x0301125D);
  EXPECT_EQ(ZOZIGetVersion(&version), 0);
  EXPECT_EQ(version, 101);
  // Chroma-key bit beside version 21; odd colour codes count as 16 bits.
  Bytes keyed = first;
  keyed[11] = 0x95;
  keyed[8] = 0x63;
  DideverVDecoder_Header d{};
  ASSERT_EQ(DideverVDecoder_ParseHeader(keyed.data(), int(keyed.size()), &d), 1);
  EXPECT_EQ(d.chromakey_flag, 1);
  EXPECT_EQ(d.output_bpp, 16);
  EXPECT_EQ(d.version, 21);
  // The latest header's fields; an absent field keeps the caller's value.
  zozienc::LatestOptions o;
  o.qp = 5, o.bpp = 24, o.rgba_order = true, o.chromakey = true;
  const Bytes l2 = zozienc::latest_still(px, alpha_of(8, 8, 1), 8, 8, o);
  Latest_DideverVDecoder_Header lh{};
  lh.totalFrameNumber = 77;
  ASSERT_EQ(Latest_DideverVDecoder_ParseHeader(l2.data(), int(l2.size()), &lh), 1);
  EXPECT_EQ(lh.Width * 100 + lh.Height, 808);
  EXPECT_EQ(lh.output_bpp, 24);
  EXPECT_EQ(lh.qp, 5);
  EXPECT_EQ(lh.version, 93);
  EXPECT_EQ(lh.mode, 0);
  EXPECT_EQ(lh.totalFrameNumber, 77) << "a still image carries no frame count";
  EXPECT_EQ(lh.alphaFlag * 100 + lh.rgba_order * 10 + lh.chromakey_flag, 111);
  EXPECT_EQ(Latest_DideverVDecoder_OutputSize(&lh), 4 * 64);
}

// ---- round trips ------------------------------------------------------------------------------

struct Trip {
  const char* what;
  int w, h;
  Bytes (*encode)(const Pixels&, int, int);
  int (*decode)(const Bytes&, std::vector<u8>&);
};

int dec_block(const Bytes& i, std::vector<u8>& o) { return ZOZIDecodeFrame(i.data(), int(i.size()), o.data(), int(o.size())); }
int dec_latest(const Bytes& i, std::vector<u8>& o) {
  return Latest_DideverVDecoder_DecodeFrame(i.data(), int(i.size()), o.data(), int(o.size()));
}
int dec_first(const Bytes& i, std::vector<u8>& o) {
  return DideverVDecoder_DecodeFrame(i.data(), int(i.size()), o.data(), int(o.size()), nullptr);
}

TEST_F(Zozi, EncodingThenDecodingGivesThePixelsBack) {
  const Trip trips[] = {
      {"block mode 0", 28, 28, [](const Pixels& p, int w, int h) { return zozienc::block_mode0(p, w, h); }, dec_block},
      {"block mode 0, partial blocks", 23, 23, [](const Pixels& p, int w, int h) { return zozienc::block_mode0(p, w, h); }, dec_block},
      {"block mode 0, doubled table", 17, 9, [](const Pixels& p, int w, int h) { return zozienc::block_mode0(p, w, h, 2); }, dec_block},
      {"block mode 0, 3 x 2", 3, 2, [](const Pixels& p, int w, int h) { return zozienc::block_mode0(p, w, h); }, dec_block},
      {"latest plain, qp 0", 23, 19, [](const Pixels& p, int w, int h) { return zozienc::latest_still(p, {}, w, h); }, dec_latest},
      {"latest plain, qp 5", 24, 24,
       [](const Pixels& p, int w, int h) {
         zozienc::LatestOptions o;
         o.qp = 5;
         return zozienc::latest_still(p, {}, w, h, o);
       },
       dec_latest},
      {"latest escape variant", 35, 13,
       [](const Pixels& p, int w, int h) {
         zozienc::LatestOptions o;
         o.escape = true, o.qp = 3;
         return zozienc::latest_still(p, {}, w, h, o);
       },
       dec_latest},
      {"latest 3 x 2", 3, 2, [](const Pixels& p, int w, int h) { return zozienc::latest_still(p, {}, w, h); }, dec_latest},
      {"first A9LL", 23, 21, [](const Pixels& p, int w, int h) { return zozienc::first_still(p, {}, w, h); }, dec_first},
      {"first A7LL", 26, 18,
       [](const Pixels& p, int w, int h) { return zozienc::first_still(p, {}, w, h, zozienc::Coding::A7LL); }, dec_first},
      {"first A7LL 4 x 4", 4, 4,
       [](const Pixels& p, int w, int h) { return zozienc::first_still(p, {}, w, h, zozienc::Coding::A7LL); }, dec_first},
      {"first short form", 21, 14, [](const Pixels& p, int w, int h) { return zozienc::first_short(p, w, h); }, dec_first},
  };
  u32 seed = 3;
  for (const Trip& t : trips) {
    const Pixels px = picture(t.w, t.h, seed++);
    const Bytes img = t.encode(px, t.w, t.h);
    ASSERT_FALSE(img.empty()) << t.what;
    std::vector<u8> out(size_t(2 * t.w * t.h), 0);
    EXPECT_GT(t.decode(img, out), 0) << t.what;
    EXPECT_EQ(words_of(out, t.w * t.h), px) << t.what;
  }
}

// Alpha planes in both V generations, and the first generation's 32-bit conversion.
TEST_F(Zozi, AlphaPlanesAndWideOutputComeBack) {
  for (int w : {23, 24}) {
    const int h = 10;
    const Pixels px = picture(w, h, 11);
    const std::vector<u8> a = alpha_of(w, h, 4);
    const Bytes first = zozienc::first_still(px, a, w, h);
    const Bytes latest = zozienc::latest_still(px, a, w, h);
    for (const Bytes* img : {&first, &latest}) {
      std::vector<u8> out(size_t(3 * w * h) + 8, 0x5A);
      const int rc = img == &first ? DideverVDecoder_DecodeFrame(img->data(), int(img->size()), out.data(), 3 * w * h, nullptr)
                                   : Latest_DideverVDecoder_DecodeFrame(img->data(), int(img->size()), out.data(), 3 * w * h);
      ASSERT_GT(rc, 0) << w;
      if (img == &latest) {
        EXPECT_EQ(rc, int(img->size())) << "the whole image is counted";
      }
      for (int i = 0; i < w * h; ++i) {
        ASSERT_EQ(out[size_t(3 * i)] | out[size_t(3 * i + 1)] << 8, px[size_t(i)]) << w << " pixel " << i;
        ASSERT_EQ(out[size_t(3 * i + 2)], a[size_t(i)]) << w << " alpha " << i;
      }
      EXPECT_EQ(out[size_t(3 * w * h)], 0x5A) << "nothing beyond the output";
    }
  }
  const Pixels px = picture(9, 5, 2);
  const Bytes wide = zozienc::first_still(px, {}, 9, 5, zozienc::Coding::A9LL, 3);
  std::vector<u8> out(4 * 45);
  ASSERT_GT(DideverVDecoder_DecodeFrame(wide.data(), int(wide.size()), out.data(), int(out.size()), nullptr), 0);
  for (int i = 0; i < 45; ++i) {
    const u16 c = px[size_t(i)];
    const u8 want[4] = {u8((c & 31) << 3), u8(((c >> 5) & 63) << 2), u8((c >> 11) << 3), 0xFF};
    ASSERT_EQ(std::memcmp(&out[size_t(4 * i)], want, 4), 0) << i;
  }
}

// Every output layout of the latest generation from one source picture.
TEST_F(Zozi, EveryLatestOutputLayoutFromOneSource) {
  const int w = 23, h = 6, n = w * h;
  const Pixels px = picture(w, h, 9);
  const std::vector<u8> a = alpha_of(w, h, 2);
  struct Case {
    int bpp;
    bool alpha, rgba, swap;
    int size;
  } cases[] = {
      {16, false, false, false, 2 * n}, {16, false, false, true, 2 * n}, {16, true, true, false, 3 * n},
      {16, true, false, false, 3 * n},  {24, false, false, false, 3 * n}, {24, true, true, false, 4 * n},
      {24, true, false, false, 4 * n},  {32, false, true, false, 4 * n},  {32, true, false, false, 4 * n},
      {32, true, true, true, 4 * n},
  };
  for (const Case& c : cases) {
    zozienc::LatestOptions o;
    o.bpp = c.bpp, o.rgba_order = c.rgba, o.swap = c.swap;
    const Bytes img = zozienc::latest_still(px, c.alpha ? a : std::vector<u8>{}, w, h, o);
    std::vector<u8> want(size_t(c.size));
    for (int i = 0; i < n; ++i) {
      const u16 p = px[size_t(i)];
      const u8 R = u8((p >> 11) << 3), G = u8(((p >> 5) & 63) << 2), B = u8((p & 31) << 3);
      const u8 A = c.alpha && c.bpp != 32 ? a[size_t(i)] : 255;
      if (c.bpp == 16 && c.alpha && !c.rgba) {
        want[size_t(3 * i)] = u8(p), want[size_t(3 * i + 1)] = u8(p >> 8), want[size_t(3 * i + 2)] = A;
      } else if (c.bpp == 16) {
        want[size_t(2 * i)] = u8(p), want[size_t(2 * i + 1)] = u8(p >> 8);
        if (c.alpha) want[size_t(2 * n + i)] = A;
      } else if (c.bpp == 24 && !c.alpha) {
        want[size_t(3 * i)] = R, want[size_t(3 * i + 1)] = G, want[size_t(3 * i + 2)] = B;
      } else if (c.rgba) {
        want[size_t(3 * i)] = R, want[size_t(3 * i + 1)] = G, want[size_t(3 * i + 2)] = B, want[size_t(3 * n + i)] = A;
      } else {
        want[size_t(4 * i)] = R, want[size_t(4 * i + 1)] = G, want[size_t(4 * i + 2)] = B, want[size_t(4 * i + 3)] = A;
      }
    }
    std::vector<u8> out(size_t(c.size) + 4, 0xC3);
    Latest_DideverVDecoder_Header hdr{};
    ASSERT_EQ(Latest_DideverVDecoder_ParseHeader(img.data(), int(img.size()), &hdr), 1);
    EXPECT_EQ(Latest_DideverVDecoder_OutputSize(&hdr), c.size);
    EXPECT_EQ(Latest_DideverVDecoder_DecodeFrame(img.data(), int(img.size()), out.data(), c.size), int(img.size()))
        << c.bpp << " alpha " << c.alpha << " rgba " << c.rgba;
    EXPECT_TRUE(std::equal(want.begin(), want.end(), out.begin())) << c.bpp << " alpha " << c.alpha << " rgba " << c.rgba;
    EXPECT_EQ(out[size_t(c.size)], 0xC3) << "nothing beyond the layout";
    EXPECT_EQ(Latest_DideverVDecoder_DecodeFrame(img.data(), int(img.size()), out.data(), c.size - 1), 0) << "too small an output";
    EXPECT_EQ(Latest_DideverVDecoder_GetLastErr(), DideverVDecErr_CORRUPT);
  }
}

// ---- animations -------------------------------------------------------------------------------

// Frames that change a little each time: a moving square over a still picture.
std::vector<Pixels> frames_of(int w, int h, int count, u32 seed) {
  std::vector<Pixels> f;
  Pixels base = picture(w, h, seed);
  for (int k = 0; k < count; ++k) {
    Pixels px = base;
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 6; ++x) px[size_t((y + k * 2 % h) % h * w + (x + k * 5) % w)] = u16(0x001F + k * 64);
    if (k == 2) px[0] = 0xFFFF, px[size_t(w * h - 1)] = 0x1234;
    f.push_back(px);
  }
  return f;
}

struct Ani {
  Bytes img;
  int w = 0, h = 0;
  bool latest = false, alpha = false;
  std::vector<Pixels> frames;
  std::vector<std::vector<u8>> alphas;
  Latest_DideverVDecoder_AniInfo* rec = nullptr;
  int pos = 0;
  std::vector<u8> out;

  void start() {
    rec = Latest_DideverVDecoder_CreateAniInfo(w, h);
    pos = 0;
    out.assign(size_t((alpha ? 3 : 2) * w * h), 0);
  }
  // Decodes the next frame and checks it against frame k.
  void next(int k) {
    const int left = int(img.size()) - pos;
    const int rc = latest ? Latest_DideverVDecoder_DecodeAniFrame(img.data() + pos, left, out.data(), int(out.size()), rec)
                          : DideverVDecoder_DecodeFrame(img.data() + pos, left, out.data(), int(out.size()), rec);
    ASSERT_GT(rc, 0) << "frame " << k;
    pos += rc;
    const int n = w * h;
    for (int i = 0; i < n; ++i) {
      const u16 v = alpha ? u16(out[size_t(3 * i)] | out[size_t(3 * i + 1)] << 8) : u16(out[size_t(2 * i)] | out[size_t(2 * i + 1)] << 8);
      ASSERT_EQ(v, frames[size_t(k)][size_t(i)]) << "frame " << k << " pixel " << i;
      if (alpha) {
        ASSERT_EQ(out[size_t(3 * i + 2)], alphas[size_t(k)][size_t(i)]) << "frame " << k << " alpha " << i;
      }
    }
  }
  void stop() { Latest_DideverVDecoder_DestroyAniInfo(rec); }
};

TEST_F(Zozi, AnimationsDecodeFrameByFrameAlsoTwoInTurn) {
  std::vector<Ani> anis;
  {
    Ani a;
    a.w = 35, a.h = 35, a.latest = true, a.alpha = false, a.frames = frames_of(35, 35, 4, 1);
    a.img = zozienc::latest_animation(a.frames, {}, a.w, a.h);
    anis.push_back(a);
  }
  {
    Ani a;
    a.w = 40, a.h = 22, a.latest = true, a.alpha = true, a.frames = frames_of(40, 22, 3, 2);
    for (int k = 0; k < 3; ++k) a.alphas.push_back(alpha_of(40, 22, u32(k)));
    zozienc::LatestOptions o;
    o.qp = 4;
    a.img = zozienc::latest_animation(a.frames, a.alphas, a.w, a.h, o);
    anis.push_back(a);
  }
  {
    Ani a;
    a.w = 20, a.h = 20, a.latest = false, a.alpha = false, a.frames = frames_of(20, 20, 4, 3);
    a.img = zozienc::first_animation(a.frames, a.w, a.h);
    anis.push_back(a);
  }
  {
    Ani a;
    a.w = 33, a.h = 18, a.latest = false, a.alpha = false, a.frames = frames_of(33, 18, 3, 4);
    a.img = zozienc::first_animation(a.frames, a.w, a.h);
    anis.push_back(a);
  }
  // Each alone, frame by frame, ending at the image's end.
  for (Ani& a : anis) {
    ASSERT_FALSE(a.img.empty());
    a.start();
    for (int k = 0; k < int(a.frames.size()); ++k) a.next(k);
    EXPECT_EQ(a.pos, int(a.img.size()));
    a.stop();
  }
  // Two of each generation in turn, each with its own record.
  for (int pair : {0, 2}) {
    Ani& a = anis[size_t(pair)];
    Ani& b = anis[size_t(pair + 1)];
    a.start(), b.start();
    for (int k = 0; k < 3; ++k) {
      a.next(k);
      b.next(k);
    }
    a.stop(), b.stop();
  }
}

TEST_F(Zozi, FrameCallsThatDoNotFitTheImageAreRefused) {
  const std::vector<Pixels> frames = frames_of(16, 16, 2, 5);
  const Bytes latest = zozienc::latest_animation(frames, {}, 16, 16);
  const Bytes first = zozienc::first_animation(frames, 16, 16);
  const Bytes still = zozienc::latest_still(frames[0], {}, 16, 16);
  std::vector<u8> out(2 * 256, 0x77);
  Latest_DideverVDecoder_AniInfo* rec = Latest_DideverVDecoder_CreateAniInfo(16, 16);
  Latest_DideverVDecoder_AniInfo* other = Latest_DideverVDecoder_CreateAniInfo(8, 8);
  Latest_DideverVDecoder_AniInfo empty{nullptr, nullptr, 16, 16};
  const int key = int(le_advance(first));
  struct Case {
    const char* what;
    int rc, err;
  } cases[] = {
      {"animated image as a still", Latest_DideverVDecoder_DecodeFrame(latest.data(), int(latest.size()), out.data(), 512),
       Latest_DideverVDecoder_GetLastErr()},
      {"still image as a frame", Latest_DideverVDecoder_DecodeAniFrame(still.data(), int(still.size()), out.data(), 512, rec),
       Latest_DideverVDecoder_GetLastErr()},
      {"record without planes", Latest_DideverVDecoder_DecodeAniFrame(latest.data(), int(latest.size()), out.data(), 512, &empty),
       Latest_DideverVDecoder_GetLastErr()},
      {"record of another size", Latest_DideverVDecoder_DecodeAniFrame(latest.data(), int(latest.size()), out.data(), 512, other),
       Latest_DideverVDecoder_GetLastErr()},
      {"first-generation frame without a record",
       DideverVDecoder_DecodeFrame(first.data() + key, int(first.size()) - key, out.data(), 512, nullptr), DideverVDecoder_GetLastErr()},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.rc, 0) << c.what;
    EXPECT_EQ(c.err, DideverVDecErr_INCORRECT_ANIMATION) << c.what;
  }
  EXPECT_EQ(out, std::vector<u8>(512, 0x77)) << "nothing written";
  Latest_DideverVDecoder_DestroyAniInfo(rec);
  Latest_DideverVDecoder_DestroyAniInfo(other);
  Latest_DideverVDecoder_DestroyAniInfo(nullptr);
}

}  // namespace

namespace {

// A first-generation A7LL animation of 32 x 16 built by hand: a key frame of literal blocks
// and a later frame whose bits the case gives (the code-byte stream empty, the words given).
Bytes a7ll_animation(const Pixels& key, const std::vector<std::pair<u32, int>>& bits, const Pixels& words) {
  auto head = [](int current) {
    Bytes b{'Z', 'O', 'Z', 'I', 32, 0, 16, 0, 0, 0x10, 0, 21};
    zozienc::put16(b, 2);
    zozienc::put16(b, u16(current));
    b.push_back(0);
    zozienc::put32(b, 0);  // alpha offset
    zozienc::put32(b, 0);  // frame advance
    zozienc::put32(b, 0);  // code bytes
    zozienc::put32(b, 0);  // their length
    return b;
  };
  Bytes first = head(1);
  BitWriter kb;
  for (int i = 0; i < 32; ++i) kb.put(0, 6);  // k = 0: 16 literals
  first.insert(first.end(), kb.bytes.begin(), kb.bytes.end());
  zozienc::set32(first, 25, u32(first.size()));
  for (int by = 0; by < 16; by += 4)
    for (int bx = 0; bx < 32; bx += 4)
      for (int i = 0; i < 16; ++i) zozienc::put16(first, key[size_t((by + i / 4) * 32 + bx + i % 4)]);
  zozienc::set32(first, 21, u32(first.size()));
  Bytes later = head(2);
  BitWriter lb;
  for (const auto& [v, n] : bits) lb.put(v, n);
  later.insert(later.end(), lb.bytes.begin(), lb.bytes.end());
  zozienc::set32(later, 25, u32(later.size()));
  for (u16 w : words) zozienc::put16(later, w);
  zozienc::set32(later, 21, u32(later.size()));
  first.insert(first.end(), later.begin(), later.end());
  return first;
}

TEST_F(Zozi, FirstGenerationA7llFramesSkipCopyAndCorrect) {
  const Pixels key = picture(32, 16, 21);
  Pixels moved = key, corrected = key;
  for (int y = 0; y < 16; ++y)
    for (int x = 16; x < 32; ++x) moved[size_t(y * 32 + x)] = key[size_t(y * 32 + x - 16)];
  Pixels lits(16);
  for (int i = 0; i < 16; ++i) lits[size_t(i)] = u16(0xA000 + i), corrected[size_t(i / 4 * 32 + i % 4)] = lits[size_t(i)];
  std::vector<std::pair<u32, int>> correct_bits = {{1, 1}, {1, 2}, {0, 1}, {0, 4}};  // mode 1, sub-block 0: literals
  for (int s = 1; s < 16; ++s) correct_bits.push_back({0, 1}), correct_bits.push_back({11, 4});  // the rest unchanged
  correct_bits.push_back({1, 1}), correct_bits.push_back({3, 2});                              // macroblock 1 skipped
  struct Case {
    const char* what;
    Bytes img;
    int expected_err;  // 0: decodes
    Pixels want;
  } cases[] = {
      {"mode 3 skips, mode 2 copies the displaced macroblock",
       a7ll_animation(key, {{1, 1}, {3, 2}, {1, 1}, {2, 2}, {127 - 16, 8}, {63, 7}}, {}), 0, moved},
      {"mode 1 corrects the output pixels", a7ll_animation(key, correct_bits, lits), 0, corrected},
      {"a vector leaving the previous frame", a7ll_animation(key, {{1, 1}, {2, 2}, {127 + 20, 8}, {63, 7}, {1, 1}, {3, 2}}, {}),
       DideverVDecErr_CORRUPT, {}},
      {"an intra fill from before the plane", a7ll_animation(key, {{0, 1}, {0, 1}, {0, 1}, {10, 4}}, {}), DideverVDecErr_CORRUPT, {}},
  };
  for (Case& c : cases) {
    Latest_DideverVDecoder_AniInfo* rec = Latest_DideverVDecoder_CreateAniInfo(32, 16);
    std::vector<u8> out(2 * 32 * 16);
    const int first = DideverVDecoder_DecodeFrame(c.img.data(), int(c.img.size()), out.data(), int(out.size()), rec);
    ASSERT_GT(first, 0) << c.what;
    ASSERT_EQ(words_of(out, 512), key) << c.what;
    const std::vector<u8> before = out;
    const int rc = DideverVDecoder_DecodeFrame(c.img.data() + first, int(c.img.size()) - first, out.data(), int(out.size()), rec);
    if (c.expected_err == 0) {
      EXPECT_EQ(rc, int(c.img.size()) - first) << c.what << ": the frame advance";
      EXPECT_EQ(words_of(out, 512), c.want) << c.what;
    } else {
      EXPECT_EQ(rc, 0) << c.what;
      EXPECT_EQ(DideverVDecoder_GetLastErr(), c.expected_err) << c.what;
      EXPECT_EQ(out, before) << c.what << ": nothing written";
    }
    Latest_DideverVDecoder_DestroyAniInfo(rec);
  }
}

}  // namespace
