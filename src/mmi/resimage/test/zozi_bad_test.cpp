// Hostile images: cut short, lying about their offsets and sizes, filled with random bytes,
// or met without memory. Every such decode gives the decoder's failure result with an error
// kept, writes nothing to the output, keeps no memory, and a good image decodes right after.
#include <gtest/gtest.h>

#include <vector>

#include "mmi_resimage/zozi.h"
#include "zozi_test_hooks.h"
#include "zozienc.h"

namespace {

using zozienc::Bytes;
using zozienc::Pixels;

Pixels noise(int w, int h, u32 s) {
  Pixels px(size_t(w * h));
  for (size_t i = 0; i < px.size(); ++i) {
    s = s * 1664525u + 1013904223u;
    px[i] = (i / 5) % 3 == 0 ? u16(0x1111 * (i % 7)) : u16(s >> 13);
  }
  return px;
}
std::vector<u8> alpha(int w, int h) {
  std::vector<u8> a(size_t(w * h));
  for (size_t i = 0; i < a.size(); ++i) a[i] = i % 3 == 0 ? 0 : i % 7 == 0 ? u8(i) : 255;
  return a;
}

struct Outcome {
  int rc, err;
  bool untouched;
};

// One decoder call of a subject: the result, and whether it counts as a failure.
struct Subject {
  const char* what;
  Bytes img;
  int out_bytes;
  int failure;  // the decoder's failure result: 0 or -1
  int (*decode)(const u8*, int, u8*, int, Latest_DideverVDecoder_AniInfo*);
  int (*last_err)();
  std::vector<u32> offset_fields;  // where the image keeps offsets
  int w = 0, h = 0;
  int frame_at = 0;  // a later frame's position (animations): the subject is that frame
  int end = 0;       // where the subject's frame ends (its good result)
};

int block(const u8* p, int n, u8* o, int on, Latest_DideverVDecoder_AniInfo*) { return ZOZIDecodeFrame(p, n, o, on); }
int latest_still(const u8* p, int n, u8* o, int on, Latest_DideverVDecoder_AniInfo*) {
  return Latest_DideverVDecoder_DecodeFrame(p, n, o, on);
}
int latest_ani(const u8* p, int n, u8* o, int on, Latest_DideverVDecoder_AniInfo* a) {
  return Latest_DideverVDecoder_DecodeAniFrame(p, n, o, on, a);
}
int first(const u8* p, int n, u8* o, int on, Latest_DideverVDecoder_AniInfo* a) { return DideverVDecoder_DecodeFrame(p, n, o, on, a); }

std::vector<Subject> subjects() {
  const int w = 19, h = 18;
  const Pixels px = noise(w, h, 7);
  std::vector<u8> r(size_t(w * h)), g(r.size()), b(r.size());
  for (size_t i = 0; i < r.size(); ++i) r[i] = u8(px[i] >> 8), g[i] = u8(px[i]), b[i] = u8(px[i] * 3);
  const std::vector<Pixels> frames = {noise(w, h, 1), noise(w, h, 2), noise(w, h, 3)};
  const Bytes lani = zozienc::latest_animation(frames, {alpha(w, h), alpha(w, h), alpha(w, h)}, w, h);
  const Bytes fani = zozienc::first_animation(frames, w, h);
  std::vector<Subject> s = {
      {"block mode 0", zozienc::block_mode0(px, w, h), 2 * w * h, -1, block, ZOZIGetLastErr, {12}},
      {"block transform", zozienc::block_transform(r, g, b, w, h, 20), 2 * w * h, -1, block, ZOZIGetLastErr, {}},
      {"latest still with alpha", zozienc::latest_still(px, alpha(w, h), w, h), 3 * w * h, 0, latest_still,
       Latest_DideverVDecoder_GetLastErr, {9, 13, 17}},
      {"latest key frame", lani, 3 * w * h, 0, latest_ani, Latest_DideverVDecoder_GetLastErr, {17, 21, 25}},
      {"first A9LL with alpha", zozienc::first_still(px, alpha(w, h), w, h), 3 * w * h, 0, first, DideverVDecoder_GetLastErr,
       {17, 21, 25}},
      {"first A7LL", zozienc::first_still(px, {}, w, h, zozienc::Coding::A7LL), 2 * w * h, 0, first, DideverVDecoder_GetLastErr,
       {21, 25}},
      {"first short form", zozienc::first_short(px, w, h), 2 * w * h, 0, first, DideverVDecoder_GetLastErr, {}},
      {"first key frame", fani, 2 * w * h, 0, first, DideverVDecoder_GetLastErr, {21, 25, 29}},
  };
  // The later frames, decoded after their key frame: they start where the key frame ends.
  s.reserve(s.size() + 2);
  for (const Subject* key : {&s[3], &s[7]}) {
    Subject later = *key;
    later.what = key == &s[3] ? "latest later frame" : "first later frame";
    Latest_DideverVDecoder_AniInfo* rec = Latest_DideverVDecoder_CreateAniInfo(w, h);
    std::vector<u8> out(size_t(later.out_bytes));
    later.frame_at = key->decode(key->img.data(), int(key->img.size()), out.data(), later.out_bytes, rec);
    Latest_DideverVDecoder_DestroyAniInfo(rec);
    later.offset_fields = key == &s[3] ? std::vector<u32>{17, 21} : std::vector<u32>{21, 25};
    s.push_back(later);
  }
  for (Subject& x : s) x.w = w, x.h = h;
  return s;
}

Outcome run(const Subject& s, const Bytes& bytes);
std::vector<Subject> measured() {
  std::vector<Subject> s = subjects();
  for (Subject& x : s) x.end = x.frame_at + run(x, x.img).rc;
  return s;
}

// Decodes the subject's frame (after its key frame into a fresh record) from bytes.

Outcome run(const Subject& s, const Bytes& bytes) {
  Latest_DideverVDecoder_AniInfo* rec = Latest_DideverVDecoder_CreateAniInfo(s.w, s.h);
  std::vector<u8> out(size_t(s.out_bytes) + 16, 0xE5);
  if (s.frame_at > 0) {  // the key frame first, from the good image
    s.decode(s.img.data(), s.frame_at, out.data(), s.out_bytes, rec);
    std::fill(out.begin(), out.end(), u8(0xE5));
  }
  const std::vector<u8> before = out;
  const int at = s.frame_at;
  const int n = int(bytes.size()) - at;
  const int rc = s.decode(bytes.data() + at, n, out.data(), s.out_bytes, rec);
  const Outcome r{rc, s.last_err(), out == before};
  Latest_DideverVDecoder_DestroyAniInfo(rec);
  return r;
}

class ZoziBad : public ::testing::Test {
 protected:
  void SetUp() override { zozi_test::g_FailAfter = -1; }
  void TearDown() override {
    zozi_test::g_FailAfter = -1;
    EXPECT_EQ(zozi_test::g_Live, 0) << "every block taken is released";
  }
};

TEST_F(ZoziBad, GoodImagesDecode) {
  for (const Subject& s : measured()) {
    const Outcome r = run(s, s.img);
    EXPECT_GT(r.rc, 0) << s.what;
    EXPECT_FALSE(r.untouched) << s.what;
  }
}

TEST_F(ZoziBad, TruncatedImagesFailWithNothingDrawn) {
  for (const Subject& s : measured()) {
    // Cuts into the frame's used data (its last 3 bytes may be padding), down to nothing.
    ASSERT_GT(s.end, s.frame_at) << s.what;
    for (int len = s.frame_at; len <= s.end - 4; len += len < s.frame_at + 48 ? 1 : 7) {
      const Bytes cut(s.img.begin(), s.img.begin() + len);
      const Outcome r = run(s, cut);
      ASSERT_EQ(r.rc, s.failure) << s.what << " cut to " << len;
      EXPECT_NE(r.err, 0) << s.what << " cut to " << len;
      EXPECT_TRUE(r.untouched) << s.what << " cut to " << len;
    }
  }
}

TEST_F(ZoziBad, LyingOffsetsAndSizesFail) {
  for (const Subject& s : measured()) {
    const u32 lies[] = {0xFFFFFFF0u, u32(s.img.size() - s.frame_at) + 4, 3};
    for (u32 field : s.offset_fields)
      for (u32 lie : lies) {
        Bytes bad = s.img;
        zozienc::set32(bad, size_t(s.frame_at) + field, lie);
        const Outcome r = run(s, bad);
        EXPECT_EQ(r.rc, s.failure) << s.what << " field " << field << " = " << lie;
        EXPECT_NE(r.err, 0) << s.what;
        EXPECT_TRUE(r.untouched) << s.what;
      }
    // A width far beyond the output buffer (or the record).
    Bytes big = s.img;
    const size_t at = size_t(s.frame_at);
    if (big[at] == 'Z') big[at + 4] = 0xFF, big[at + 5] = 0x7F;
    else if (big[at + 1] == 'M') big[at + 2] = 0xFF, big[at + 3] = 0xFF;
    else big[at + 2] = 0xFF;
    const Outcome r = run(s, big);
    EXPECT_EQ(r.rc, s.failure) << s.what << ": width beyond the output";
    EXPECT_NE(r.err, 0) << s.what;
    EXPECT_TRUE(r.untouched) << s.what;
  }
}

TEST_F(ZoziBad, RandomBodiesNeverReachOutsideTheirBounds) {
  u32 seed = 99;
  for (const Subject& s : measured()) {
    const size_t keep = size_t(s.frame_at) + (s.img[size_t(s.frame_at)] == 'I' && s.img[size_t(s.frame_at) + 1] == 'T' ? 12 : 17);
    for (int k = 0; k < 40; ++k) {
      Bytes bad = s.img;
      for (size_t i = keep; i < bad.size(); ++i) {
        seed = seed * 1103515245u + 12345u;
        if (k % 2 == 0 || (seed >> 28) == 0) bad[i] = u8(seed >> 16);  // all, or one in sixteen
      }
      const Outcome r = run(s, bad);
      if (r.rc == s.failure) {
        EXPECT_NE(r.err, 0) << s.what << " seed " << k;
        EXPECT_TRUE(r.untouched) << s.what << " seed " << k;
      }
    }
  }
}

TEST_F(ZoziBad, NoMemoryFailsAndKeepsNothing) {
  for (const Subject& s : measured()) {
    if (s.frame_at > 0) continue;
    for (int n = 0; n < 3; ++n) {
      std::vector<u8> out(size_t(s.out_bytes), 0xE5);
      Latest_DideverVDecoder_AniInfo* rec = Latest_DideverVDecoder_CreateAniInfo(s.w, s.h);
      zozi_test::g_FailAfter = n;
      const int rc = s.decode(s.img.data(), int(s.img.size()), out.data(), s.out_bytes, rec);
      zozi_test::g_FailAfter = -1;
      Latest_DideverVDecoder_DestroyAniInfo(rec);
      if (rc == s.failure) {
        EXPECT_EQ(s.last_err(), DideverVDecErr_FAIL) << s.what << " allocation " << n;
        EXPECT_EQ(out, std::vector<u8>(size_t(s.out_bytes), 0xE5)) << s.what;
      }
    }
    EXPECT_EQ(zozi_test::g_Live, 0) << s.what;
  }
  zozi_test::g_FailAfter = 0;
  EXPECT_EQ(Latest_DideverVDecoder_CreateAniInfo(16, 16), nullptr);
  zozi_test::g_FailAfter = 2;
  EXPECT_EQ(Latest_DideverVDecoder_CreateAniInfo(16, 16), nullptr) << "a record missing a plane is not handed out";
  zozi_test::g_FailAfter = -1;
}

}  // namespace
