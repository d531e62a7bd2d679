// The drawing on the kernel (the drawing lock is a kernel semaphore): the test runs the
// drawing in the task of a double, as the user interface's task would.
// * Scenes of primitives, bitmaps of every format, the alpha plane, layers, copies and the
//   landscape rotation (lk_draw_scenes.txt) are drawn and their buffers written; the
//   reference (lk_draw_reference.py, numpy) computes the same scenes from the formulas and
//   compares them pixel for pixel.
// * Bad input, the widget registry, and the drawing lock.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "mmi_core/lk_mcc.h"
#include "mmi_draw/lk_draw.h"
#include "mmi_draw/lk_prim.h"
#include "mmi_draw/lkwdg.h"
#include "process_kit.h"
#include "test_support/temp_dir.h"

namespace {

constexpr t_ProcessName kDrawer = 58;  // the user interface's task
constexpr t_ProcessName kOther = 49;   // another task that draws

void boot() {
  KitOptions o;
  o.tasks = {{15, 100, nullptr, {}, {kDrawer}}, {14, 150, nullptr, {}, {kOther}}};
  o.frames = false;
  o.before_tasks = [] { RtkInitSem(LKWDG_LOCK_SEMAPHORE, 1, 1); };  // the drawing lock, as the image sets it
  kit_Boot(o);
  kit_Run(5 * VTIME_NS_PER_MS);
  kit_ClearDefenses();
}

bool draw(std::function<void()> fn, t_ProcessName as = kDrawer) { return kit_Call(as, std::move(fn)); }

// ---- scenes ----------------------------------------------------------------------------------------------
// The data of a bitmap or layer from its seed (the reference makes the same).
struct Lcg {
  u32 state;
  u32 next() {
    state = (state * 1103515245u + 12345u) & 0x7FFFFFFFu;
    return state >> 8;
  }
  u16 pixel() {
    const u16 v = static_cast<u16>(next() & 0xFFFF);
    return v % 7 == 0 ? LK_TRANSPARENT_KEY : v;
  }
  u8 alpha() {
    const u8 a = static_cast<u8>(next() & 0xFF);
    return a % 5 == 0 ? 255 : a % 5 == 1 ? 0 : a;
  }
};

std::vector<u8> bitmap_data(u32 version, s32 w, s32 h, u32 seed) {
  Lcg g{seed};
  std::vector<u8> d;
  const u32 bands = static_cast<u32>((h + 7) / 8);
  if (version == 1 || version == 2) {
    for (u32 i = 0; i < bands * static_cast<u32>(w); ++i) d.push_back(static_cast<u8>(g.next()));
  } else if (version == 3 || version == 4) {
    for (u32 i = 0; i < 2 * bands * static_cast<u32>(w); ++i) d.push_back(static_cast<u8>(g.next()));
  } else if (version == 8) {
    for (s32 i = 0; i < w * h; ++i) {
      const u16 p = g.pixel();
      d.push_back(static_cast<u8>(p));
      d.push_back(static_cast<u8>(p >> 8));
      d.push_back(g.alpha());
    }
  } else {
    for (s32 i = 0; i < w * h; ++i) {
      const u16 p = g.pixel();
      d.push_back(static_cast<u8>(p));
      d.push_back(static_cast<u8>(p >> 8));
    }
  }
  return d;
}

void start_scene() {
  for (u32 s = 0; s < LCD_NB_SCREENS; ++s)
    for (u32 y = 0; y < LK_SCREEN_HEIGHT; ++y)
      for (u32 x = 0; x < LK_SCREEN_WIDTH; ++x)
        vScreenMem[s][y * LK_SCREEN_WIDTH + x] = static_cast<u16>(((x * 0x0841) ^ (y * 0x01F3) ^ (s * 0x1111)) & 0xFFFF);
  std::memset(ga_MMIAlphaBuffer, 0, sizeof ga_MMIAlphaBuffer);
  lkwdg02_DestroyALLLayer();
  lk_SetUIDirection(&gs_UIDirection, LK_UI_PORTRAIT);
  gv_Opacity = 100;
  lcd_SetWorkingScreen(0);
}

void write_file(const std::string& path, const void* data, size_t bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(static_cast<const char*>(data), static_cast<std::streamsize>(bytes));
}

// Buffers are written little-endian, byte by byte.
void dump(const std::string& dir, const std::string& scene, u32 screen) {
  std::vector<u8> bytes;
  for (u32 i = 0; i < LK_SCREEN_PIXELS; ++i) {
    bytes.push_back(static_cast<u8>(vScreenMem[screen][i]));
    bytes.push_back(static_cast<u8>(vScreenMem[screen][i] >> 8));
  }
  write_file(dir + "/" + scene + "_" + std::to_string(screen) + ".bin", bytes.data(), bytes.size());
  if (screen == LCD_SCREEN4 || screen == LCD_SCREEN8)
    write_file(dir + "/" + scene + "_" + std::to_string(screen) + "_alpha.bin", ga_MMIAlphaBuffer,
               sizeof ga_MMIAlphaBuffer);
}

void run_command(const std::string& dir, const std::string& scene, std::istringstream& in, const std::string& cmd) {
  auto num = [&in] {
    std::string t;
    in >> t;
    return static_cast<s32>(std::stol(t, nullptr, 0));
  };
  if (cmd == "dir") {
    lk_SetUIDirection(&gs_UIDirection, num() == 1 ? LK_UI_LANDSCAPE : LK_UI_PORTRAIT);
  } else if (cmd == "fill") {
    const s32 s = num(), x = num(), y = num(), w = num(), h = num(), c = num(), rop = num();
    dsc0_FillBox(static_cast<u16>(x), static_cast<u16>(y), static_cast<u16>(w), static_cast<u16>(h),
                 static_cast<t_ColorMain>(c), static_cast<u16>(rop), static_cast<u8>(s));
  } else if (cmd == "fog") {
    const s32 s = num(), x = num(), y = num(), w = num(), h = num(), pct = num(), c = num();
    const Position_t p{static_cast<s16>(x), static_cast<s16>(y), static_cast<s16>(w), static_cast<s16>(h)};
    lk_MakeTransparentScreenColor(&p, 0, FOGGYTYPE_TRANSPARENT, static_cast<u16>(pct), static_cast<u8>(s),
                                  static_cast<u32>(c));
  } else if (cmd == "grad") {
    const s32 s = num(), x = num(), y = num(), w = num(), h = num(), type = num(), ts = num(), td = num(), cs = num(),
              cd = num();
    const Position_t p{static_cast<s16>(x), static_cast<s16>(y), static_cast<s16>(w), static_cast<s16>(h)};
    lk_DrawGradationFillBox(&p, static_cast<u8>(type), static_cast<u16>(ts), static_cast<u16>(td), static_cast<u32>(cs),
                            static_cast<u32>(cd), static_cast<u8>(s));
  } else if (cmd == "ellipse") {
    const s32 s = num(), x = num(), y = num(), w = num(), h = num(), pen = num(), c = num();
    const Position_t p{static_cast<s16>(x), static_cast<s16>(y), static_cast<s16>(w), static_cast<s16>(h)};
    lk_DrawEllipseScreen(&p, static_cast<u8>(pen), static_cast<t_ColorMain>(c), 0, static_cast<u8>(s));
  } else if (cmd == "alpha") {
    const s32 x = num(), y = num(), w = num(), h = num(), a = num();
    const Position_t p{static_cast<s16>(x), static_cast<s16>(y), static_cast<s16>(w), static_cast<s16>(h)};
    lk_SetMMIAlphaPosition(&p, static_cast<u8>(a));
  } else if (cmd == "work") {
    lcd_SetWorkingScreen(static_cast<u8>(num()));
  } else if (cmd == "opacity") {
    gv_Opacity = num();
  } else if (cmd == "bitmap") {
    const s32 v = num(), x = num(), y = num(), w = num(), h = num(), rop = num(), seed = num();
    const std::vector<u8> data = bitmap_data(static_cast<u32>(v), w, h, static_cast<u32>(seed));
    const Bitmap_t b{static_cast<s16>(w), static_cast<s16>(h), static_cast<u32>(data.size()), 0, static_cast<u8>(v),
                     data.data()};
    lcd_DrawBitmap(static_cast<s16>(x), static_cast<s16>(y), b, static_cast<u8>(rop));
  } else if (cmd == "layer") {
    const s32 x = num(), y = num(), w = num(), h = num(), seed = num();
    const u16 index = lkwdg02_CreateLayer();
    ASSERT_LT(index, LK_NB_LAYERS);
    Lcg g{static_cast<u32>(seed)};
    t_ColorMain* pixels = lkwdg02_GetLayerBufferPoint(index);
    t_AlphaMain* alpha = lkwdg02_GetLayerAlphaBufferPoint(index);
    for (u32 i = 0; i < LK_SCREEN_PIXELS; ++i) {
      pixels[i] = g.pixel();
      alpha[i] = g.alpha();
    }
    const Position_t p{static_cast<s16>(x), static_cast<s16>(y), static_cast<s16>(w), static_cast<s16>(h)};
    lkwdg_CopyLayerAllToScreen(LCD_SCREEN1, &p, 0x21);
  } else if (cmd == "copy") {
    const s32 d = num(), dx = num(), dy = num(), s = num(), sx = num(), sy = num(), w = num(), h = num(), rop = num();
    const Position_t dp{static_cast<s16>(dx), static_cast<s16>(dy), static_cast<s16>(w), static_cast<s16>(h)};
    const Position_t sp{static_cast<s16>(sx), static_cast<s16>(sy), static_cast<s16>(w), static_cast<s16>(h)};
    dsc0_CopyScreen(static_cast<u8>(d), &dp, static_cast<u8>(s), &sp, static_cast<u8>(rop));
  } else if (cmd == "frame") {
    const s32 x = num(), y = num(), w = num(), h = num();
    DspFrame(Position_t{static_cast<s16>(x), static_cast<s16>(y), static_cast<s16>(w), static_cast<s16>(h)}, 1);
  } else if (cmd == "fogbox") {
    const s32 s = num(), x = num(), y = num(), w = num(), h = num(), width = num(), pct = num(), c = num(), u = num(),
              b = num(), l = num(), r = num();
    const Position_t p{static_cast<s16>(x), static_cast<s16>(y), static_cast<s16>(w), static_cast<s16>(h)};
    lk_MakeTransparentScreenBox(&p, static_cast<u16>(width), FOGGYTYPE_TRANSPARENT, static_cast<u16>(pct),
                                static_cast<u8>(s), static_cast<u32>(c), static_cast<u8>(u), static_cast<u8>(b),
                                static_cast<u8>(l), static_cast<u8>(r));
  } else if (cmd == "interval") {
    const s32 ox = num(), oy = num(), ow = num(), oh = num(), ix = num(), iy = num(), iw = num(), ih = num(),
              oc = num(), ic = num(), fo = num(), fi = num();
    DrawIntervalArea(Position_t{static_cast<s16>(ox), static_cast<s16>(oy), static_cast<s16>(ow), static_cast<s16>(oh)},
                     Position_t{static_cast<s16>(ix), static_cast<s16>(iy), static_cast<s16>(iw), static_cast<s16>(ih)},
                     static_cast<t_ColorMain>(oc), static_cast<t_ColorMain>(ic), static_cast<u8>(fo),
                     static_cast<u8>(fi));
  } else if (cmd == "veil") {
    const s32 x = num(), y = num(), w = num(), h = num(), type = num();
    lk_DisplayFoggy(Position_t{static_cast<s16>(x), static_cast<s16>(y), static_cast<s16>(w), static_cast<s16>(h)}, 0,
                    static_cast<u8>(type), LCD_SCREEN1);
  } else if (cmd == "darkfog") {
    const s32 x = num(), y = num(), w = num(), h = num();
    const Position_t p{static_cast<s16>(x), static_cast<s16>(y), static_cast<s16>(w), static_cast<s16>(h)};
    kdxFoggy(&p, 0, 0);
  } else if (cmd == "dump") {
    dump(dir, scene, static_cast<u32>(num()));
  } else {
    ADD_FAILURE() << "unknown scene command " << cmd;
  }
}

TEST(Drawing, ScenesEqualPixelForPixelTheReferenceComputedFromTheFormulas) {
  const std::string source = HANDSET_DRAW_TEST_DIR;
  const std::string dir = test_own_dir();
  boot();
  std::ifstream scenes(source + "/lk_draw_scenes.txt");
  ASSERT_TRUE(scenes.good());
  std::string line, scene;
  u32 dumps = 0;
  while (std::getline(scenes, line)) {
    std::istringstream in(line);
    std::string cmd;
    if (!(in >> cmd) || cmd[0] == '#') continue;
    if (cmd == "scene") {
      in >> scene;
      ASSERT_TRUE(draw(start_scene));
      continue;
    }
    if (cmd == "dump") ++dumps;
    ASSERT_TRUE(draw([&] { run_command(dir, scene, in, cmd); })) << line;
  }
  EXPECT_GT(dumps, 0u);
  EXPECT_EQ(kit_FatalCode(), 0u);
  const std::string command = std::string(HANDSET_PYTHON3) + " " + source + "/lk_draw_reference.py " + source + "/lk_draw_scenes.txt " + dir;
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
}

TEST(Drawing, GeometryHelpersFollowTheirRules) {
  struct Intersection {
    Position_t a, b;
    bool ok;
    Position_t out;
  };
  const Intersection cases[] = {
      {{0, 0, 10, 10}, {10, 0, 5, 5}, true, {10, 0, 0, 5}},
      {{0, 0, 10, 10}, {0, 0, 5, 20}, true, {0, 0, 5, 10}},
      {{0, 5, 10, 10}, {3, 5, 10, 4}, true, {3, 5, 7, 4}},
      {{0, 0, 10, 10}, {20, 0, 5, 5}, false, {}},
      {{0, 0, 0, 10}, {0, 0, 5, 5}, false, {}},
  };
  boot();
  for (const Intersection& c : cases) {
    Position_t out{};
    EXPECT_EQ(lk_GetIntersectionalPos(&c.a, &c.b, &out), c.ok);
    if (c.ok) {
      EXPECT_EQ(std::vector<s16>({out.x, out.y, out.w, out.h}), std::vector<s16>({c.out.x, c.out.y, c.out.w, c.out.h}));
    }
  }
  EXPECT_FALSE(lk_GetIntersectionalPos(nullptr, &cases[0].b, nullptr));
  struct Level {
    u16 start, total, part, levels, level, at;
  };
  const Level levels[] = {
      {10, 100, 10, 5, 0, 10},   // level 0: the start
      {10, 100, 10, 5, 4, 100},  // the last: start + total - part
      {10, 100, 10, 5, 1, 30},   // share 25, rest 0: start + share + rest - part / 2
      {10, 100, 10, 5, 3, 80},   // the one before the last
      {10, 100, 10, 6, 2, 45},   // share 20 x 2 - 5
      {10, 100, 10, 2, 1, 10},   // two levels: the start
      {10, 10, 20, 5, 2, 10},    // part not below total: the start
  };
  for (const Level& l : levels) EXPECT_EQ(lk_GetLevelPos(l.start, l.total, l.part, l.levels, l.level), l.at);
  EXPECT_EQ(lk_GetCenterPos(10, 100, 20), 50);
  EXPECT_EQ(lk_GetCenterPos(10, 20, 20), 10);
}

// ---- bad input ---------------------------------------------------------------------------------------
u64 checksum() {
  u64 sum = 0;
  for (u32 s = 0; s < LCD_NB_SCREENS; ++s)
    for (u32 i = 0; i < LK_SCREEN_PIXELS; ++i) sum = sum * 31 + vScreenMem[s][i];
  for (u32 s = 0; s < LK_NB_SLIDING; ++s)
    for (u32 i = 0; i < LK_SLIDING_WIDTH * LK_SLIDING_HEIGHT; ++i) sum = sum * 31 + ga_TextSlidingScreenMem[s][i];
  for (u32 i = 0; i < LK_SCREEN_PIXELS; ++i) sum = sum * 31 + ga_MMIAlphaBuffer[i];
  return sum;
}

TEST(Drawing, BadScreensAndNullPointersDrawNothing) {
  struct Case {
    const char* what;
    void (*fn)();
  };
  static const Position_t kRect{10, 10, 20, 20};
  const Case cases[] = {
      {"a box on screen 9", [] { dsc0_FillBox(0, 0, 10, 10, 0xF800, 0, 9); }},
      {"a box on screen 19", [] { dsc0_FillBox(0, 0, 10, 10, 0xF800, 0, 19); }},
      {"a box on screen 100", [] { dsc0_FillBox(0, 0, 10, 10, 0xF800, 0, 100); }},
      {"a box on the user screen without buffer", [] { dsc0_FillBox(0, 0, 10, 10, 0xF800, 0, LCD_SCREEN_USER); }},
      {"fog on screen 12", [] { lk_MakeTransparentScreenColor(&kRect, 0, FOGGYTYPE_TRANSPARENT, 50, 12, 0); }},
      {"a dark fog", [] { lk_MakeTransparentScreen(&kRect, 0, FOGGYTYPE_DARK, 50, 0); }},
      {"a copy from screen 9", [] { dsc0_CopyScreen(0, &kRect, 9, &kRect, 0); }},
      {"a copy to restore screen 244", [] { dsc0_CopyScreen(244, &kRect, 0, &kRect, 0); }},
      {"a copy of rectangles of different sizes",
       [] {
         const Position_t other{0, 0, 20, 21};
         dsc0_CopyScreen(1, &other, 0, &kRect, 0);
       }},
      {"null rectangles",
       [] {
         lk_DrawBoxScreen(nullptr, 1, 0, 0, 1, 1, 1, 1, 0);
         lk_DrawEllipseScreen(nullptr, 1, 0, 0, 0);
         lk_MakeTransparentScreenColor(nullptr, 0, FOGGYTYPE_TRANSPARENT, 50, 0, 0);
         lk_DrawGradationFillBox(nullptr, 0, 100, 100, 0, 0xFFFF, 0);
         lk_SetMMIAlphaPosition(nullptr, 255);
         dsc0_CopyScreen(0, nullptr, 1, &kRect, 0);
         lk_ClearScreen(nullptr);
       }},
      {"null items and images",
       [] {
         const t_LkPixelItem pix{};
         lkwdg02_DisplayItemColor(nullptr, &pix);
         lkwdg02_DisplayItemRGB565(&gs_LkDspItem, nullptr);
         const Bitmap_t empty{10, 10, 200, 0, BITMAP_16BIT_COLOR, nullptr};
         lcd_DrawBitmap(0, 0, empty, 0);
         dsc0_DrawFont(0, 0, nullptr, 0, 0, 0);
         lkwdg_CopyLayerToScreen(0, &kRect, nullptr, &kRect, nullptr, 0x21);
       }},
      {"a bitmap of version 10", [] {
         const u8 data[200] = {};
         lcd_DrawBitmap(0, 0, Bitmap_t{10, 10, 200, 0, 10, data}, 0);
       }},
  };
  boot();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(draw([] { lk_InitDrawData(); }));
    const u64 before = checksum();
    ASSERT_TRUE(draw(c.fn));
    EXPECT_EQ(checksum(), before);
  }
  EXPECT_EQ(lk_GetScreenBufferPtr(9, 0, 0), nullptr);
  EXPECT_EQ(lk_GetScreenBufferPtr(0, 240, 0), nullptr);
  EXPECT_EQ(lk_GetScreenBufferPtr(0, 0, 320), nullptr);
  EXPECT_EQ(lk_GetScreenBufferPtr(8, 239, 319), &vScreenMem[8][LK_SCREEN_PIXELS - 1]);
  EXPECT_EQ(kit_FatalCode(), 0u);
}

TEST(Drawing, RectanglesReachingOutsideABufferAreClippedToIt) {
  boot();
  ASSERT_TRUE(draw([] {
    lk_InitDrawData();
    dsc0_FillBox(230, 310, 50, 50, 0xF800, 0, LCD_SCREEN2);
    dsc0_FillBox(static_cast<u16>(-5), static_cast<u16>(-5), 10, 10, 0x07E0, 0, LCD_SCREEN2);
    dsc0_FillBox(1190, 35, 50, 50, 0x001F, 0, LCD_SCREEN_SLIDING_START);
  }));
  u32 red = 0, green = 0, blue = 0;
  for (u32 i = 0; i < LK_SCREEN_PIXELS; ++i) {
    red += vScreenMem[1][i] == 0xF800;
    green += vScreenMem[1][i] == 0x07E0;
  }
  for (u32 i = 0; i < LK_SLIDING_WIDTH * LK_SLIDING_HEIGHT; ++i) blue += ga_TextSlidingScreenMem[0][i] == 0x001F;
  EXPECT_EQ(red, 10u * 10u);
  EXPECT_EQ(vScreenMem[1][319 * 240 + 239], 0xF800);
  EXPECT_EQ(green, 5u * 5u);
  EXPECT_EQ(vScreenMem[1][0], 0x07E0);
  EXPECT_EQ(blue, 10u * 5u);
  EXPECT_EQ(kit_FatalCode(), 0u);
}

TEST(Drawing, TheEleventhLayerAnswers255AndCompositingStopsAtTheFirstFreeSlot) {
  boot();
  ASSERT_TRUE(draw([] {
    lk_InitDrawData();
    for (u16 i = 0; i < LK_NB_LAYERS; ++i) EXPECT_EQ(lkwdg02_CreateLayer(), i);
    EXPECT_EQ(lkwdg02_CreateLayer(), LK_NO_LAYER);
    EXPECT_EQ(lkwdg02_GetNumberOfLayer(), LK_NB_LAYERS);
    lkwdg02_PutLayerID(77, 4);
    EXPECT_EQ(lkwdg02_GetIndexByLayerID(77), 4);
    EXPECT_EQ(lkwdg02_GetIndexByLayerID(78), LK_NB_LAYERS);
    EXPECT_EQ(lkwdg02_GetLayerBufferPoint(10), nullptr);
    // Slots 0 and 2 opaque red and green, slot 1 gone: only slot 0 reaches the screen.
    lkwdg02_DestroyALLLayer();
    EXPECT_FALSE(lkwdg02_CheckLayerExist());
    for (u16 i = 0; i < 3; ++i) {
      lkwdg02_CreateLayer();
      for (u32 p = 0; p < LK_SCREEN_PIXELS; ++p) {
        lkwdg02_GetLayerBufferPoint(i)[p] = i == 0 ? 0xF800 : 0x07E0;
        lkwdg02_GetLayerAlphaBufferPoint(i)[p] = 255;
      }
    }
    lkwdg02_DestroyLayer(1);
    EXPECT_EQ(lkwdg02_GetIndexByLayerID(5), LK_NB_LAYERS);
    const Position_t all{0, 0, 240, 320};
    lkwdg_CopyLayerAllToScreen(LCD_SCREEN1, &all, 0x21);
    EXPECT_EQ(vScreenMem[0][1000], 0xF800);
    lkwdg02_DestroyALLLayer();
  }));
  EXPECT_EQ(kit_FatalCode(), 0u);
}

// ---- the drawing lock --------------------------------------------------------------------------------
TEST(Drawing, DrawingWaitsWhileAnotherTaskHoldsTheLock) {
  boot();
  ASSERT_TRUE(draw([] { lk_InitDrawData(); }));
  ASSERT_TRUE(draw(lkwdg0_LockWidget, kOther));
  bool done = false;
  // The user interface's fill waits for the lock...
  EXPECT_FALSE(draw([&done] {
    dsc0_FillBox(0, 0, 240, 320, 0xF800, 0, LCD_SCREEN1);
    done = true;
  }, kDrawer));
  EXPECT_FALSE(done);
  EXPECT_EQ(vScreenMem[0][0], 0);
  // ... and draws once it is given back.
  ASSERT_TRUE(draw(lkwdg0_UnlockWidget, kOther));
  EXPECT_TRUE(kit_RunUntil([&done] { return done; }));
  EXPECT_EQ(vScreenMem[0][0], 0xF800);
}

// ---- the widget registry -----------------------------------------------------------------------------
std::vector<std::string> g_events;
void on_suspend(void* d) { g_events.push_back("suspend " + std::to_string(static_cast<u8*>(d)[0])); }
void on_resume(void* d) { g_events.push_back("resume " + std::to_string(static_cast<u8*>(d)[0])); }
void on_destroy(void* d, u8 flag, u8 kind) {
  g_events.push_back("destroy " + std::to_string(static_cast<u8*>(d)[0]) + " " + std::to_string(flag) + " " +
                     std::to_string(kind));
}
t_WidgetData tagged(u8 tag) {
  t_WidgetData d{};
  d.a_Bytes[0] = tag;
  return d;
}
u8 add(t_Widget* r, u16 type, u8 tag) {
  const t_WidgetData d = tagged(tag);
  return lkwdg0_RegisterWidget(r, type, &d, on_suspend, on_resume, nullptr, on_destroy);
}

TEST(WidgetRegistry, SlotsFollowTheTypeRules) {
  struct Case {
    const char* what;
    std::vector<u16> registered;  // in order
    std::vector<u8> slots;        // the answers
  };
  const Case cases[] = {
      {"a second title replaces the first in its slot", {RESTORE_TITLE, RESTORE_DSPTEXT, RESTORE_TITLE}, {0, 1, 0}},
      {"soft keys and time-out exist once", {RESTORE_SOFTKEY, RESTORE_TIMEOUT, RESTORE_SOFTKEY}, {0, 1, 0}},
      {"a menu takes slot 9", {RESTORE_MENU, RESTORE_TITLE}, {9, 0}},
      {"a focus form after a menu takes slot 9 too", {RESTORE_MENU, RESTORE_FOCUS}, {9, 9}},
      {"texts take the first free slots", {RESTORE_DSPTEXT, RESTORE_DSPTEXT, RESTORE_IMAGE}, {0, 1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    t_Widget r[LKWDG_NB_WIDGETS]{};
    std::vector<u8> slots;
    for (u16 type : c.registered) slots.push_back(add(r, type, 1));
    EXPECT_EQ(slots, c.slots);
  }
  EXPECT_EQ(lkwdg0_GetEmptyWidgetIndex(nullptr, RESTORE_MENU), LKWDG_NO_SLOT);
  EXPECT_EQ(lkwdg0_RegisterWidget(nullptr, RESTORE_MENU, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(lkwdg00_CreateWidget(RESTORE_TITLE), nullptr);
}

TEST(WidgetRegistry, SuspendResumeAndDestroyFollowTheirOrder) {
  struct Case {
    const char* what;
    std::function<void(t_Widget*)> act;
    std::vector<std::string> events;
  };
  const Case cases[] = {
      {"re-registering a title destroys the first with (1, 3)",
       [](t_Widget* r) {
         add(r, RESTORE_TITLE, 1);
         add(r, RESTORE_TITLE, 2);
       },
       {"destroy 1 1 3"}},
      {"resume: the focus form in slot 9 first, then the title",
       [](t_Widget* r) {
         add(r, RESTORE_TITLE, 1);
         add(r, RESTORE_FOCUS, 2);
         lkwdg0_SuspendWidget(r);
         lkwdg0_ResumeWidget(r);
       },
       {"suspend 1", "suspend 2", "resume 2", "resume 1"}},
      {"without a main widget, resume in slot order",
       [](t_Widget* r) {
         add(r, RESTORE_TITLE, 1);
         add(r, RESTORE_DSPTEXT, 2);
         lkwdg0_ResumeWidget(r);
       },
       {"resume 1", "resume 2"}},
      {"a kept widget survives one clear",
       [](t_Widget* r) {
         add(r, RESTORE_MENU, 1);
         add(r, RESTORE_TITLE, 2);
         lkwdg0_SetWidgetKeepFlag(r, RESTORE_MENU, true);
         lkwdg0_ClearWidget(r, 1);
         lkwdg0_ClearWidget(r, 0);
       },
       {"destroy 2 1 1", "destroy 1 1 0"}},
      {"clearing one type leaves the others",
       [](t_Widget* r) {
         add(r, RESTORE_DSPTEXT, 1);
         add(r, RESTORE_TITLE, 2);
         add(r, RESTORE_DSPTEXT, 3);
         lkwdg0_ClearWidgetType(r, 2, RESTORE_DSPTEXT);
         lkwdg0_ResumeWidget(r);
       },
       {"destroy 1 1 2", "destroy 3 1 2", "resume 2"}},
      {"initialising destroys every widget with (0, 3), keep flags aside",
       [](t_Widget* r) {
         add(r, RESTORE_TITLE, 1);
         add(r, RESTORE_USER, 2);
         lkwdg0_SetWidgetKeepFlag(r, RESTORE_USER, true);
         lkwdg0_InitWidget(r);
         lkwdg0_ResumeWidget(r);
       },
       {"destroy 1 0 3", "destroy 2 0 3"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    t_Widget r[LKWDG_NB_WIDGETS]{};
    g_events.clear();
    c.act(r);
    EXPECT_EQ(g_events, c.events);
  }
}

TEST(WidgetRegistry, AMenuIntoAFullRegistryIsAFatalError) {
  boot();
  static t_Widget r[LKWDG_NB_WIDGETS];
  ASSERT_TRUE(draw([] {
    std::memset(r, 0, sizeof r);
    for (u8 i = 0; i < LKWDG_NB_WIDGETS; ++i) add(r, RESTORE_DSPTEXT, i);
  }));
  draw([] { add(r, RESTORE_MENU, 99); });
  kit_Run(5 * VTIME_NS_PER_MS);
  EXPECT_EQ(kit_FatalCode(), LKWDG_FATAL_REGISTRY_FULL);
}

}  // namespace
