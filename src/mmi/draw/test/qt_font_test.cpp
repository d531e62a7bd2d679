// The vector-font engine on the kernel (its memory comes from the kernel's dynamic pool and
// its lock is a kernel semaphore, so every call runs in a task of the kit): glyph coverage
// against FreeType's own rendering through python3-freetype, measured against drawn widths,
// the styles, the cache budget, the allocator's figures, and drawing with the memory gone.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "kernel/rtk.h"
#include "mmi_draw/qt.h"
#include "process_kit.h"
#include "test_support/temp_dir.h"

namespace {

constexpr t_ProcessName kUser = 58;
constexpr char kLatin[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr char kArabic[] = "/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf";

std::vector<char> read_host_file(const char* path) {
  std::ifstream f(path, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(f), {});
}
std::vector<char> g_latin, g_arabic;

struct Screen {
  std::vector<u16> pixels = std::vector<u16>(240 * 320, 0);
  VIDEO_TARGET t{};
  Screen() {
    t.width = 240;
    t.height = 320;
    t.pitch = 480;
    t.bpPixel = 16;
    t.pixelType = 1;
    t.pPixelBuffer = reinterpret_cast<u8*>(pixels.data());
    t.right = 240;
    t.bottom = 320;
  }
  int ink() const {
    int n = 0;
    for (u16 p : pixels) n += p != 0;
    return n;
  }
  // The box of the pixels drawn: left, top, right, bottom (exclusive).
  std::array<int, 4> box() const {
    std::array<int, 4> b = {9999, 9999, -1, -1};
    for (int y = 0; y < 320; ++y)
      for (int x = 0; x < 240; ++x)
        if (pixels[y * 240 + x] != 0) {
          b[0] = std::min(b[0], x);
          b[1] = std::min(b[1], y);
          b[2] = std::max(b[2], x + 1);
          b[3] = std::max(b[3], y + 1);
        }
    return b;
  }
};

class FontEngine : public ::testing::Test {
 protected:
  PQFont latin = nullptr, arabic = nullptr;
  static void SetUpTestSuite() {
    g_latin = read_host_file(kLatin);
    g_arabic = read_host_file(kArabic);
  }
  void SetUp() override {
    ASSERT_FALSE(g_latin.empty()) << kLatin << " (fonts-dejavu-core)";
    ASSERT_FALSE(g_arabic.empty()) << kArabic << " (fonts-noto-core)";
    KitOptions o;
    o.tasks = {{15, 100, nullptr, {}, {kUser}}};
    o.frames = false;
    // The engine's lock, as the image's configuration sets it: semaphore 468, free.
    o.before_tasks = [] { RtkInitSem(468, 1, 1); };
    kit_Boot(o);
    kit_Run(5 * VTIME_NS_PER_MS);
  }
  void TearDown() override {
    in_task([] { qt_TermFontEngine(); });
  }
  void in_task(std::function<void()> fn) { ASSERT_TRUE(kit_Call(kUser, std::move(fn))); }
  void start(int pool, int cache) {
    in_task([&] {
      ASSERT_EQ(qt_InitFontEngine(pool, cache), 0);
      ASSERT_EQ(qt_InstallMemoryFont(g_latin.data(), int(g_latin.size())), 0);
      ASSERT_EQ(qt_InstallMemoryFont(g_arabic.data(), int(g_arabic.size())), 0);
      latin = qt_SelectFont("DejaVu Sans");
      arabic = qt_SelectFont("Noto Sans Arabic");
    });
    ASSERT_NE(latin, nullptr);
    ASSERT_NE(arabic, nullptr);
  }
};

struct GlyphCase {
  const char* font;
  int code;
};

// The engine's glyphs are FreeType's own: same face, size, load flags and render mode.
TEST_F(FontEngine, GlyphCoverageEqualsFreeTypesOwn) {
  start(0x8C000, 0x40000);
  const GlyphCase glyphs[] = {
      {kLatin, 'A'},    {kLatin, 'g'},    {kLatin, 0xE9},   {kLatin, 0xDF},    // Latin
      {kLatin, 0x3A9},  {kLatin, 0x3BB},  {kLatin, 0x3C2},                       // Greek
      {kLatin, 0x416},  {kLatin, 0x44F},  {kLatin, 0x4E8},                       // Cyrillic
      {kArabic, 0xFE8D}, {kArabic, 0xFEDF}, {kArabic, 0xFEB3}, {kArabic, 0xFEE9}, {kArabic, 0xFEFB},  // Arabic forms
  };
  const int sizes[] = {9, 12, 16, 24, 33, 300};
  int flags = 0;
  in_task([&] {
    qt_SetLcdMode(0);
    flags = qt_GetLoadFlags();
  });
  for (const char* font : {kLatin, kArabic}) {
    const std::string req = test_own_dir() + "/glyphs.txt";
    std::vector<std::pair<int, int>> asked;
    {
      std::ofstream out(req);
      for (const GlyphCase& g : glyphs) {
        if (g.font != font) continue;
        for (int s : sizes) {
          out << s << " " << s << " " << g.code << "\n";
          asked.push_back({s, g.code});
        }
      }
    }
    const std::string cmd = "/usr/bin/python3 " HANDSET_DRAW_TEST_DIR "/ft_reference.py " + std::string(font) + " " +
                            std::to_string(flags) + " < " + req;
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string all;
    char buf[4096];
    while (size_t n = fread(buf, 1, sizeof buf, p)) all.append(buf, n);
    ASSERT_EQ(pclose(p), 0) << cmd;
    std::istringstream lines(all);
    for (auto [size, code] : asked) {
      int rows, width, pitch, left, top, advance;
      std::string hex;
      ASSERT_TRUE(lines >> rows >> width >> pitch >> left >> top >> advance >> hex) << code;
      in_task([&, size = size, code = code] {
        QBITMAP bm{};
        int l = 0, t = 0, a = 0;
        ASSERT_EQ(qt_GetGlyphBitmap(font == kLatin ? latin : arabic, size, size, code, 0, &bm, &l, &t, &a), 0);
        const std::string what = "U+" + std::to_string(code) + " at " + std::to_string(size);
        EXPECT_EQ(bm.mode, 4) << what;
        EXPECT_EQ(bm.rows, rows) << what;
        EXPECT_EQ(bm.width, width) << what;
        EXPECT_EQ(l, left) << what;
        EXPECT_EQ(t, top) << what;
        EXPECT_EQ(a, advance) << what;
        std::string mine;
        char h[3];
        for (int r = 0; r < bm.rows; ++r)
          for (int c = 0; c < bm.width; ++c) {
            std::snprintf(h, sizeof h, "%02x", bm.buffer[r * bm.pitch + c]);
            mine += h;
          }
        if (mine.empty()) mine = "-";
        EXPECT_EQ(mine, hex) << what;
      });
    }
  }
}

struct WidthCase {
  const char* utf8;
  int size;
  int flags;
};

TEST_F(FontEngine, MeasuredWidthEqualsDrawnWidth) {
  start(0x8C000, 0x40000);
  const WidthCase cases[] = {
      {"Hello", 16, 0},      {"Ελληνικά", 12, 0},   {"Русский", 24, 0},   {"Français €", 20, 0},
      {"Bold text", 18, QT_STYLE_BOLD},   {"Italic", 22, QT_STYLE_ITALIC}, {"Wide 40", 40, 0},
      {"a\xC2\xAD" "b\tc", 16, 0},        // soft hyphen and tab draw nothing
  };
  for (const WidthCase& c : cases) {
    Screen s;
    int measured = 0, drawn = 0, glyphs = 0;
    int bbox[4];
    in_task([&] {
      const int len = int(std::strlen(c.utf8));
      measured = qt_GetTextWidth(latin, c.size, c.size, c.utf8, len, QT_ENC_UTF8, c.flags, 0);
      glyphs = qt_DrawText(&s.t, latin, 10, 100, c.size, c.size, c.utf8, len, QT_ENC_UTF8, 0xFFFFFF, c.flags, 0, nullptr);
      drawn = qt_GetCurrentTextWidth();
      qt_GetTextBBOX(&bbox[0], &bbox[1], &bbox[2], &bbox[3]);
    });
    EXPECT_GT(glyphs, 0) << c.utf8;
    EXPECT_GT(measured, 0) << c.utf8;
    EXPECT_EQ(measured, drawn) << c.utf8;
    const auto ink = s.box();
    EXPECT_GE(ink[0], bbox[0]) << c.utf8;
    EXPECT_GE(ink[1], bbox[1]) << c.utf8;
    EXPECT_LE(ink[2], bbox[2]) << c.utf8;
    EXPECT_LE(ink[3], bbox[3]) << c.utf8;
  }
  // The soft hyphen and the tab move the pen by nothing.
  int ab = 0, with_controls = 0;
  in_task([&] {
    ab = qt_GetTextWidth(latin, 16, 16, "abc", 3, QT_ENC_UTF8, 0, 0);
    with_controls = qt_GetTextWidth(latin, 16, 16, "a\xC2\xAD" "b\tc", 6, QT_ENC_UTF8, 0, 0);
  });
  EXPECT_EQ(with_controls, ab);
}

TEST_F(FontEngine, StylesBoldObliqueOutlineRotation) {
  start(0x8C000, 0x40000);
  auto draw = [&](const char* text, int size, int flags, int attr, int text_angle) {
    Screen s;
    s.t.nTextAngle = text_angle;
    in_task([&] {
      qt_DrawText(&s.t, latin, 20, 120, size, size, text, int(std::strlen(text)), QT_ENC_UTF8, 0xFFFFFF, flags, attr, nullptr);
    });
    return s;
  };
  // Bold: more ink and a wider run.
  int plain_w = 0, bold_w = 0;
  in_task([&] {
    plain_w = qt_GetTextWidth(latin, 30, 30, "Hm", 2, QT_ENC_UTF8, 0, 0);
    bold_w = qt_GetTextWidth(latin, 30, 30, "Hm", 2, QT_ENC_UTF8, QT_STYLE_BOLD, 0);
  });
  EXPECT_GT(bold_w, plain_w);
  EXPECT_GT(draw("Hm", 30, QT_STYLE_BOLD, 0, 0).ink(), draw("Hm", 30, 0, 0, 0).ink() * 11 / 10);
  // Oblique: the top of an upright stem leans right by about 0.1875 of its height.
  auto lean = [](const Screen& s) {
    const auto b = s.box();
    auto mean_x = [&](int y) {
      double sum = 0, n = 0;
      for (int x = 0; x < 240; ++x)
        if (s.pixels[y * 240 + x] != 0) sum += x, ++n;
      return n > 0 ? sum / n : 0;
    };
    return mean_x(b[1] + 1) - mean_x(b[3] - 2);
  };
  const Screen upright = draw("l", 60, 0, 0, 0), italic = draw("l", 60, QT_STYLE_ITALIC, 0, 0);
  EXPECT_NEAR(lean(upright), 0.0, 1.0);
  const double height = italic.box()[3] - italic.box()[1];
  EXPECT_NEAR(lean(italic), 0.1875 * height, 3.0);
  // Outline: only the stroke is drawn, so the middle of a thick stem stays empty.
  const Screen stroke = draw("l", 80, QT_STYLE_OUTLINE, 4, 0);
  const auto sb = stroke.box();
  const int mid_y = (sb[1] + sb[3]) / 2, mid_x = (sb[0] + sb[2]) / 2;
  EXPECT_EQ(stroke.pixels[mid_y * 240 + mid_x], 0) << "hollow stem";
  EXPECT_NE(upright.ink(), 0);
  EXPECT_GT(stroke.ink(), 0);
  // Rotation: a wide run turned by 90 degrees stands upright.
  const Screen flat = draw("HHHH", 20, 0, 0, 0), turned = draw("HHHH", 20, 0, 0, 90);
  const auto fb = flat.box(), tb = turned.box();
  EXPECT_GT(fb[2] - fb[0], fb[3] - fb[1]);
  EXPECT_GT(tb[3] - tb[1], tb[2] - tb[0]);
  EXPECT_NEAR(turned.ink(), flat.ink(), flat.ink() / 5);
}

// The cache manager keeps its nodes within the budget (it drops the least recently used
// after adding a node, so one node may stand over it for a moment); the weight seen here
// also carries the pool allocator's header of every block.
TEST_F(FontEngine, CachesStayWithinTheirBudgetAndTheAllocatorAddsUp) {
  struct Run { int budget; int base, peak; s32 live; };
  Run runs[] = {{131072, 0, 0, 0}, {2097152, 0, 0, 0}};
  for (Run& r : runs) {
    start(0x8C000, r.budget);
    in_task([&] {
      qt_SetLcdMode(0);
      QBITMAP bm;
      int l, t, a;
      // The faces and the size objects (the cache manager keeps four sizes) come first.
      const int sizes[] = {40, 56, 72, 88};
      qt_GetGlyphBitmap(arabic, 12, 12, 0xFE8D, 0, &bm, &l, &t, &a);
      for (int size : sizes) qt_GetGlyphBitmap(latin, size, size, 'A', 0, &bm, &l, &t, &a);
      r.base = qt_GetCacheWeight();
      for (int size : sizes)
        for (int code = 0x21; code < 0x7F; ++code) {
          ASSERT_EQ(qt_GetGlyphBitmap(latin, size, size, code, 0, &bm, &l, &t, &a), 0);
          r.peak = std::max(r.peak, qt_GetCacheWeight());
        }
      s32 cur, max, totfree, maxfree, nget, nrel;
      qt_GetMemoryStatus(&cur, &max, &totfree, &maxfree, &nget, &nrel);
      std::printf("budget %d: faces and sizes %d, peak weight %d; allocator: in use %d, peak %d, free %d (largest %d), "
                  "gets %d, releases %d\n", r.budget, r.base, r.peak, cur, max, totfree, maxfree, nget, nrel);
      r.live = nget - nrel;
      EXPECT_LE(cur, max);
      EXPECT_LE(maxfree, totfree);
      qt_TermFontEngine();
    });
  }
  const int one_node = 16 * 88 * 88;   // a small-bitmap node holds up to 16 glyphs
  EXPECT_LE(runs[0].peak, runs[0].base + runs[0].budget + one_node + runs[0].live * 16);
  EXPECT_GT(runs[1].peak, runs[0].peak + runs[0].budget / 2) << "the same glyphs need more than the small budget";
}

// With the kernel's memory gone, glyphs that need memory are not drawn (-3) and the phone
// runs on; once memory is back the text is drawn whole.
TEST_F(FontEngine, TextDrawnWithThePoolExhaustedMissesGlyphsAndThePhoneRunsOn) {
  start(0x20000, 0x40000);
  std::vector<void*> held;
  int rc = 0, rc_after = 0;
  Screen s;
  const char text[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  in_task([&] {
    for (u32 chunk = 1u << 20; chunk >= 64; chunk /= 2)
      while (void* p = Rtk50_11GetDynMemory(0 | RTK_DYN_NO_REPORT, chunk)) held.push_back(p);
    rc = qt_DrawText(&s.t, latin, 0, 0, 120, 120, text, int(sizeof text - 1), QT_ENC_UTF8, 0xFFFFFF, 0, 0, nullptr);
    for (void* p : held) RtkReleaseMemory(p);
    qt_ClearCache();
    rc_after = qt_DrawText(&s.t, latin, 0, 0, 20, 20, text, int(sizeof text - 1), QT_ENC_UTF8, 0xFFFFFF, 0, 0, nullptr);
  });
  EXPECT_EQ(rc, QT_ERR_GLYPH);
  EXPECT_EQ(rc_after, int(sizeof text - 1));
  EXPECT_EQ(kit_FatalCode(), 0u);
  EXPECT_EQ(kit_Run(5 * VTIME_NS_PER_MS), MACHINE_STOP_TIME);
}

}  // namespace
