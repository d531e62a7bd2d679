// Font metrics against the text drawing, on the vector engine with the image's own fonts
// (cut at build time into build/*/fonts), in the user interface's task of the process kit:
// a run measured by the metrics ends exactly where its drawing ends, in every font, named
// and free size and style; the abbreviation of texts measured in their box's font; the
// metrics' edges.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "apps_settings/arabic.h"
#include "kernel/rtk.h"
#include "mmi_core/lk_res.h"
#include "mmi_core/lk_text.h"
#include "mmi_draw/kcp_text.h"
#include "mmi_draw/kdx_draw.h"
#include "mmi_draw/kre_font.h"
#include "mmi_draw/lk_draw.h"
#include "mmi_draw/lk_prim.h"
#include "mmi_draw/lk_str.h"
#include "mmi_draw/qt.h"
#include "mmi_editor/ed_bidi.h"
#include "process_kit.h"
#include "screen_png.h"
#include "test_support/command.h"
#include "test_support/temp_dir.h"

namespace {

constexpr t_ProcessName kUser = 54;

std::vector<char> g_latin, g_arabic;

class TextMetrics : public ::testing::Test {
 protected:
  PQFont latin = nullptr, arabic = nullptr;
  static void SetUpTestSuite() {
    g_latin = test_file_bytes(HANDSET_FONT_DIR "/latin.ttf");
    g_arabic = test_file_bytes(HANDSET_FONT_DIR "/arabic.ttf");
  }
  void SetUp() override {
    ASSERT_FALSE(g_latin.empty()) << HANDSET_FONT_DIR;
    KitOptions o;
    o.tasks = {{15, 100, nullptr, {}, {kUser}}};
    o.frames = true;   // the kernel's tick follows the frames (sliding texts step on it)
    o.before_tasks = [] { RtkInitSem(LK_SEM_FONT_ENGINE, 1, 1); };
    kit_Boot(o);
    kit_Run(5 * VTIME_NS_PER_MS);
    in_task([&] {
      lk_InitDrawData();
      lkres_Init();
      ASSERT_EQ(qt_InitFontEngine(0x8C000, 0x40000), 0);
      ASSERT_EQ(qt_InstallMemoryFont(g_latin.data(), int(g_latin.size())), 0);
      ASSERT_EQ(qt_InstallMemoryFont(g_arabic.data(), int(g_arabic.size())), 0);
      latin = qt_SelectFont("DejaVu Sans");
      arabic = qt_SelectFont("Noto Sans Arabic");
      gp_Qfont1 = latin;
    });
    ASSERT_NE(latin, nullptr);
    ASSERT_NE(arabic, nullptr);
  }
  void TearDown() override {
    in_task([] { qt_TermFontEngine(); });
  }
  void in_task(std::function<void()> fn) { ASSERT_TRUE(kit_Call(kUser, std::move(fn))); }
  PQFont arabic_font() const { return arabic; }
};

Position_t g_whole = {0, 0, s16(LK_SCREEN_WIDTH), s16(LK_SCREEN_HEIGHT)};

// Draws the runs one after the other on the drawing target `target`, into its screen
// buffer `id`, each at the end the metrics give for the ones before it.
void draw_runs(u8 target, u8 id, const kdxTextStyle_t& style, const std::vector<std::string>& runs) {
  std::memset(vScreenMem[id], 0, sizeof vScreenMem[id]);
  int x = 2;
  for (const std::string& r : runs) {
    const kdxArea_t area = {s16(x), 20, s16(LK_SCREEN_WIDTH - x), 100};
    gp_ClippingPos = &g_whole;
    kdx_DisplayString(&area, &style, r.c_str(), 0, 0, target, 0xFFFF, 0);
    x += kreGetTextWidth(style.fontsize, style.fontstyle, r.c_str(), 0, 0);
  }
}

int differing(u8 a, u8 b) {
  int n = 0;
  for (size_t i = 0; i < LK_SCREEN_WIDTH * LK_SCREEN_HEIGHT; ++i) n += vScreenMem[a][i] != vScreenMem[b][i];
  return n;
}

int inked(u8 a) {
  int n = 0;
  for (size_t i = 0; i < LK_SCREEN_WIDTH * LK_SCREEN_HEIGHT; ++i) n += vScreenMem[a][i] != 0;
  return n;
}

}  // namespace

// A text drawn in pieces, each piece placed at the measured width of those before it, is
// the same picture as the text drawn in one run: the measured width is the drawn advance,
// to the pixel, for every named vector size, free sizes, every style, both fonts; and the
// UCS-2 sum of single widths is the UTF-8 run's width.
TEST_F(TextMetrics, MeasuredWidthIsTheDrawnWidthInEveryFontSizeAndStyle) {
  struct Text {
    bool arabic;
    std::vector<std::string> pieces;
  };
  const Text texts[] = {
      {false, {"Hello", ", wor", "ld!"}},
      {false, {"W", "AVA ", "jumpy", " fog"}},
      {false, {"Gr\xc3\xb6\xc3\x9f", "e \xe2\x82\xac", "5 \xce\xa9\xd0\x96"}},
      {false, {"12:", "45 ", "iiil", "mmmw"}},
      // Presentation forms as the shaping gives them, with Latin and digits.
      {true, {"\xef\xbb\xb5\xef\xba\x8d", "\xef\xbb\xa3\xef\xba\xae", " 42 ", "ab"}},
  };
  std::vector<u16> sizes;
  for (u16 s = 0; s < KRE_NB_FONTSIZE; ++s) sizes.push_back(s);
  for (u16 h : {9, 15, 40}) sizes.push_back(u16(KRE_FONTSIZE_VECTOR | h));
  int compared = 0;
  for (const Text& t : texts) {
    for (u16 size : sizes) {
      for (u8 st = 0; st < KRE_NB_FONTSTYLE; ++st) {
        bool vector = false;
        int diff = -1, ink = 0;
        u16 run_w = 0, sum_w = 0;
        in_task([&] {
          vector = kreIsVectorFont(size, st);
          if (!vector) return;
          gp_Qfont1 = t.arabic ? arabic : latin;
          kdxTextStyle_t style{};
          style.fontstyle = st;
          style.fontsize = size;
          std::string whole;
          for (const std::string& p : t.pieces) whole += p;
          draw_runs(KDX_TARGET_MAIN, LCD_SCREEN1, style, {whole});
          draw_runs(KDX_TARGET_TEXT_LAYER, LCD_SCREEN4, style, t.pieces);
          diff = differing(LCD_SCREEN1, LCD_SCREEN4);
          ink = inked(0);
          run_w = kreGetTextWidth(size, st, whole.c_str(), 0, 0);
          std::vector<u16> wide(whole.size() + 1);
          UTF8Decode(whole.c_str(), wide.data(), int(whole.size()));
          sum_w = kreGetTextWidthNew(size, st, wide.data(), 0, 0);
        });
        if (!vector) continue;
        ++compared;
        EXPECT_GT(ink, 0) << "size " << size << " style " << int(st) << " drew nothing";
        EXPECT_EQ(diff, 0) << "size " << size << " style " << int(st) << " text " << t.pieces[0];
        EXPECT_EQ(run_w, sum_w) << "size " << size << " style " << int(st) << " text " << t.pieces[0];
      }
    }
  }
  EXPECT_GT(compared, 0);
}

// A drawing target code names a screen buffer: the main screen, the text layer, the
// camera's on-screen display and the idle layer are drawn into buffers 0, 3, 7 and 6; the
// other codes draw nothing anywhere.
TEST_F(TextMetrics, EachTargetCodeDrawsIntoTheScreenBufferItNames) {
  struct Case {
    u8 target;
    int buffer;   // -1: none
  } cases[] = {{0, 0}, {1, -1}, {2, 3}, {3, 7}, {4, -1}, {5, 6}, {6, -1}, {7, -1}, {8, -1}, {255, -1}};
  in_task([&] {
    kdxTextStyle_t style{};
    style.fontsize = KRE_FONTSIZE_16;
    const kdxArea_t area = {10, 20, 200, 20};
    for (const Case& c : cases) {
      for (int b = 0; b < int(LK_NB_SCREENS); ++b) std::memset(vScreenMem[b], 0, sizeof vScreenMem[b]);
      kdx_DisplayString(&area, &style, "HH", 0, 0, c.target, 0xFFFF, 0);
      for (int b = 0; b < int(LK_NB_SCREENS); ++b) {
        if (b == c.buffer) EXPECT_GT(inked(u8(b)), 0) << "target " << int(c.target) << " buffer " << b;
        else EXPECT_EQ(inked(u8(b)), 0) << "target " << int(c.target) << " buffer " << b;
      }
    }
  });
}

// The system fonts (dial, play time, digits) are bitmap fonts; none is in the image, so
// they measure 0 and draw nothing rather than drawing with a vector font at another width.
TEST_F(TextMetrics, SystemFontsMeasureAndDrawNothingWithoutTheirBitmaps) {
  in_task([&] {
    for (u16 size : {u16(KRE_FONTSIZE_DIAL_SMALL), u16(KRE_FONTSIZE_PLAYTIME), u16(KRE_FONTSIZE_IND_TIME)}) {
      EXPECT_FALSE(kreIsVectorFont(size, 0));
      EXPECT_EQ(kreGetTextWidth(size, 0, "0123", 0, 0), 0) << size;
      kdxTextStyle_t style{};
      style.fontsize = size;
      draw_runs(KDX_TARGET_MAIN, LCD_SCREEN1, style, {"0123"});
      EXPECT_EQ(inked(0), 0) << size;
    }
  });
}

// Abbreviation in the box's font: a six-letter text in a width of four letters keeps two
// letters and the mark (the mark being wider than one letter and at most two); two lines
// keep a line more; a line feed among what fits leaves a one-line text whole and ends the
// first of two lines (the cut falls in the second, which alone must fit the width); by
// bytes, 40 ASCII bytes in 10 keep seven and the mark, never half a character.
TEST_F(TextMetrics, AbbreviationKeepsWhatFitsWithTheMark) {
  u16 letter = 0, mark = 0;
  constexpr u16 kId = 9;   // size 16, normal
  in_task([&] {
    letter = kreGetFontWidthNew(KRE_FONTSIZE_16, 0, 'H');
    const u16 dots[] = {'.', '.', '.', 0};
    mark = kreGetTextWidthNew(KRE_FONTSIZE_16, 0, dots, 0, 0);
  });
  ASSERT_GT(mark, letter);
  ASSERT_LE(mark, 2 * letter);
  struct Case {
    const char* in;
    u16 width, height;
    const char* out;
  } cases[] = {
      {"HHHHHH", u16(4 * letter), 16, "HH..."},
      {"HHHHHHHHHH", u16(4 * letter), 32, "HHHHHH..."},
      {"HHHH", u16(4 * letter), 16, "HHHH"},
      {"HHHH\nHH", u16(4 * letter), 16, "HHHH\nHH"},
      {"HH\nHHHHHHHH", u16(4 * letter), 32, "HH\nHH..."},
      {"HHHHHH", u16(4 * letter), 15, "HHHHHH"},   // less than a line: unchanged
  };
  for (const Case& c : cases) {
    char buf[64] = {};
    std::strcpy(buf, c.in);
    in_task([&] { StringAbbreviation(buf, kId, c.width, c.height); });
    EXPECT_STREQ(buf, c.out) << c.in << " in " << c.width << " x " << c.height;
  }
  struct ByteCase {
    std::string in;
    u16 bytes;
    std::string out;
  } by_bytes[] = {
      {std::string(40, 'a'), 10, "aaaaaaa..."},
      {"\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9", 7, "\xc3\xa9\xc3\xa9..."},
      {"\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9", 8, "\xc3\xa9\xc3\xa9..."},   // the third would be cut in two
      {"short", 10, "short"},
  };
  for (const ByteCase& c : by_bytes) {
    std::vector<char> buf(c.in.begin(), c.in.end());
    buf.resize(c.in.size() + 8, 0);
    in_task([&] { StringAbbreviationByByte(buf.data(), kId, c.bytes, 16); });
    EXPECT_EQ(std::string(buf.data()), c.out) << c.in << " in " << c.bytes << " bytes";
  }
}

// The metrics' edges: zero-width codes, ranges, byte counts, words, identifiers, the cap.
TEST_F(TextMetrics, MetricsEdges) {
  in_task([&] {
    for (u16 c : {0x0A, 0x09, 0x0D, 0x81, 0x82, 0x202A, 0x202B})
      EXPECT_EQ(kreGetFontWidthNew(KRE_FONTSIZE_16, 1, c), 0) << c;
    const u16 text[] = {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 0};
    u32 w36 = 0, w3 = 0;
    for (int i = 3; i < 7; ++i) w36 += kreGetFontWidthNew(KRE_FONTSIZE_16, 0, text[i]);
    for (int i = 3; i < 10; ++i) w3 += kreGetFontWidthNew(KRE_FONTSIZE_16, 0, text[i]);
    EXPECT_EQ(kreGetTextWidthNew(KRE_FONTSIZE_16, 0, text, 3, 7), w36);
    EXPECT_EQ(kreGetTextWidthNew(KRE_FONTSIZE_16, 0, text, 3, 0), w3);
    EXPECT_EQ(kreGetEnableNbChar(100, KRE_FONTSIZE_16, 0, "\nabc"), 1);
    EXPECT_EQ(kreGetEnableNbChar(100, KRE_FONTSIZE_16, 0, ""), 1);
    EXPECT_EQ(kreGetEnableNbChar(2, KRE_FONTSIZE_16, 0, "Wide"), 0);
    EXPECT_EQ(kreGetEnableNbChar(1000, KRE_FONTSIZE_16, 0, "\xc3\xa9t\xc3\xa9\nx"), 5) << "bytes up to the line feed";
    const u16 line[] = {'a', 'b', '\n', '\n', 0};
    const u16 ab = kreGetTextWidthNew(KRE_FONTSIZE_16, 0, line, 0, 2);
    EXPECT_EQ(kreGetEnableNbCharNew(ab, KRE_FONTSIZE_16, 0, line), 4) << "line feeds fit a full line";
    const u16 hyph[] = {'w', 'e', 'l', 'l', '-', 'k', 'n', 'o', 'w', 'n', ' ', 0}, space[] = {' ', 'x', 0};
    u16 ww = 0;
    EXPECT_EQ(kreGetWordLengthNew(KRE_FONTSIZE_16, 0, hyph, &ww), 5);
    EXPECT_EQ(ww, kreGetTextWidthNew(KRE_FONTSIZE_16, 0, hyph, 0, 5));
    EXPECT_EQ(kreGetWordLengthNew(KRE_FONTSIZE_16, 0, space, &ww), 1);
    EXPECT_EQ(ww, kreGetFontWidthNew(KRE_FONTSIZE_16, 0, ' '));
    u16 size = 0, style = 0, height = 0;
    GetFontInfo(0x2118, &size, &style, &height);
    EXPECT_EQ(size, 0xFF18);
    EXPECT_EQ(style, 2);
    EXPECT_EQ(height, 0x18);
    GetFontInfo(38, &size, &style, &height);
    EXPECT_EQ(size, KRE_FONTSIZE_LIST_INDEX);
    EXPECT_EQ(style, 1);
    EXPECT_EQ(height, 14);
    EXPECT_EQ(kreGetFontHeight(KRE_FONTSIZE_DIAL_LARGE), 84);
    EXPECT_EQ(kreGetFontHeight(30), 0);
    std::string longtext(300, 'W');
    EXPECT_LE(CountImagLength2WithArabicNumber(longtext.c_str(), int(longtext.size()), 21), 480);
    char packed[] = "Abcdef";
    const u16 full = CountImagLength(packed, 6, 9);
    EXPECT_EQ(lk_PackedString(packed, full, 9), 6);
    EXPECT_STREQ(packed, "Abcdef");
    EXPECT_EQ(lk_PackedString(packed, u16(full - 1), 9), 5);
    EXPECT_STREQ(packed, "Abcde");
  });
}

// A 5,000-character message reaches the shared measuring buffer (600 characters), the
// shaped measurement's block and a text box (2,004 characters a text object): each measures
// or lays out what fits, reports the cut, never writes past it, and the phone runs on.
TEST_F(TextMetrics, LongTextsAreMeasuredAndLaidOutWithinTheirBuffers) {
  std::string msg;
  while (msg.size() < 5000) msg += "\xd9\x84\xd8\xa7 ab ";
  std::string huge;
  while (huge.size() < 20000) huge += msg;
  u16 w = 0, urdu = 0, huge_w = 0;
  in_task([&] {
    w = CountImagLengthWithArabicNumber(msg.c_str(), int(msg.size()), 9);
    urdu = kreGetTextWidth_URDU(KRE_FONTSIZE_16, 0, msg.c_str(), 0, u16(msg.size()));
    huge_w = kreGetTextWidth_URDU(KRE_FONTSIZE_16, 0, huge.c_str(), 0, 0);
  });
  EXPECT_GT(w, 0);
  EXPECT_GT(urdu, 0);
  EXPECT_GT(huge_w, 0);
  EXPECT_EQ(UTF8String[KRE_MEASURE_MAX], 0);
  EXPECT_TRUE(kit_Reported(KRE_ERR_MEASURE_CUT));
  in_task([&] {
    kdxTextStyle_t style{};
    style.fontsize = KRE_FONTSIZE_16;
    style.wrap = KDX_TEXTWRAP_WORDWRAP;
    Position_t pos = {0, 0, 240, 320};
    lk_DisplayText(&pos, &style, msg.c_str(), 0);
  });
  EXPECT_TRUE(kit_Reported(KCP_ERR_TOO_MANY_CHARS));
  EXPECT_EQ(kit_FatalCode(), 0u);
  kit_Run(100 * VTIME_NS_PER_MS);
  bool answered = false;
  in_task([&] { answered = true; });
  EXPECT_TRUE(answered);
}

// Each way of breaking lines, in widths measured in the font: by characters (line feeds
// inside a line do not break it; refilled from the end for the bottom weight), by words
// (a space at a break is skipped, a word wider than the box is broken), and one line
// showing its start or its end.
TEST_F(TextMetrics, EachWrappingMode) {
  u16 H = 0, HH_HH = 0;
  in_task([&] {
    H = kreGetFontWidthNew(KRE_FONTSIZE_16, 0, 'H');
    const u16 t[] = {'H', 'H', ' ', 'H', 'H', 0};
    HH_HH = kreGetTextWidthNew(KRE_FONTSIZE_16, 0, t, 0, 0);
  });
  struct Line {
    u16 offset, length;
    bool operator==(const Line& o) const { return offset == o.offset && length == o.length; }
  };
  struct Case {
    const char* text;
    u16 wrap;
    u8 weight;
    u16 width;
    std::vector<Line> lines;
  } cases[] = {
      {"HHHHHHHHHH", KDX_TEXTWRAP_WRAP, KDX_TEXTWEIGHT_TOP, u16(4 * H), {{0, 4}, {4, 4}, {8, 2}}},
      {"HH\nHHHHHH", KDX_TEXTWRAP_WRAP, KDX_TEXTWEIGHT_TOP, u16(4 * H), {{0, 5}, {5, 4}}},
      {"HHHH\nHH", KDX_TEXTWRAP_WRAP, KDX_TEXTWEIGHT_TOP, u16(4 * H), {{0, 5}, {5, 2}}},
      {"HHHHHHHHHH", KDX_TEXTWRAP_WRAP, KDX_TEXTWEIGHT_BOTTOM, u16(4 * H), {{0, 2}, {2, 4}, {6, 5}}},
      {"HH HH HH", KDX_TEXTWRAP_WORDWRAP, KDX_TEXTWEIGHT_TOP, HH_HH, {{0, 5}, {6, 2}}},
      {"HH HH\nHH", KDX_TEXTWRAP_WORDWRAP, KDX_TEXTWEIGHT_TOP, u16(10 * H), {{0, 6}, {6, 2}}},
      {"HHHHHHHHHH", KDX_TEXTWRAP_WORDWRAP, KDX_TEXTWEIGHT_TOP, u16(4 * H), {{0, 4}, {4, 4}, {8, 2}}},
      {"HHHHHH", KDX_TEXTWRAP_NONE, KDX_TEXTWEIGHT_TOP, u16(4 * H), {{0, 4}}},
      {"HHHHHH", KDX_TEXTWRAP_NONE, KDX_TEXTWEIGHT_BOTTOM, u16(4 * H + 1), {{2, 4}}},
      {"", KDX_TEXTWRAP_WRAP, KDX_TEXTWEIGHT_TOP, u16(4 * H), {}},
  };
  for (const Case& c : cases) {
    std::vector<u16> w(std::strlen(c.text) + 1);
    UTF8Decode(c.text, w.data(), int(std::strlen(c.text)));
    if (c.text[0] == 0) w[0] = 0;
    kdxTextStyle_t style{};
    style.fontsize = KRE_FONTSIZE_16;
    style.wrap = c.wrap;
    style.Weight = c.weight;
    std::vector<kdxTextLineInfo_t> out(KCP_MAX_LINES);
    u16 n = 0;
    in_task([&] { n = kcp_Wrap(c.width, &style, w.data(), out.data()); });
    std::vector<Line> got;
    for (u16 i = 0; i < n; ++i) got.push_back({out[i].offset, out[i].length});
    std::string g, e;
    for (const Line& l : got) g += std::to_string(l.offset) + "+" + std::to_string(l.length) + " ";
    for (const Line& l : c.lines) e += std::to_string(l.offset) + "+" + std::to_string(l.length) + " ";
    EXPECT_EQ(g, e) << c.text << " wrap " << c.wrap << " weight " << int(c.weight);
  }
  // A text of more lines than a text object holds is cut at 256 lines and reported.
  std::vector<u16> many(1500, 'H');
  many.push_back(0);
  kdxTextStyle_t style{};
  style.fontsize = KRE_FONTSIZE_16;
  style.wrap = KDX_TEXTWRAP_WRAP;
  std::vector<kdxTextLineInfo_t> out(KCP_MAX_LINES);
  u16 n = 0;
  in_task([&] { n = kcp_Wrap(u16(H), &style, many.data(), out.data()); });
  EXPECT_EQ(n, KCP_MAX_LINES);
  EXPECT_TRUE(kit_Reported(KCP_ERR_TOO_MANY_LINES));
}

// One screen of drawn text as a picture: sizes, styles, alignments, colours, outline,
// shadow, underline, strike-through and a mixed right-to-left line, compared with the
// golden PNG beside this test (HANDSET_UPDATE_GOLDEN=1 writes it again).
TEST_F(TextMetrics, DrawnTextMatchesTheGoldenPicture) {
  std::vector<u16> shot;
  in_task([&] {
    std::memset(vScreenMem[0], 0xFF, sizeof vScreenMem[0]);
    struct Line {
      const char* text;
      u16 size;
      u8 style;
      u32 mode;
      u16 align;
      u16 colour;
    } lines[] = {
        {"Menu 10 px", KRE_FONTSIZE_10, 0, 0, KDX_ALIGN_LEFT, 0x0000},
        {"Bold 14, right", KRE_FONTSIZE_14, 1, 0, KDX_ALIGN_RIGHT, 0x001F},
        {"Italic 16, centred", KRE_FONTSIZE_16, 2, 0, KDX_ALIGN_CENTER, 0xF800},
        {"Bold italic 18", KRE_FONTSIZE_18, 3, 0, KDX_ALIGN_LEFT, 0x07E0},
        // An underlined or struck run is drawn with its length (0 draws nothing).
        {"Underlined 20", KRE_FONTSIZE_20, 0, KRE_FONTMODE_UNDERLINE, KDX_ALIGN_LEFT, 0x0000},
        {"Struck 20", KRE_FONTSIZE_20, 0, KRE_FONTMODE_STRIKETHROUGH, KDX_ALIGN_RIGHT, 0x0000},
        {"Outline 24", KRE_FONTSIZE_24, 0, KRE_FONTMODE_OUTLINE, KDX_ALIGN_LEFT, 0xFFE0},
        {"Shadow 24", KRE_FONTSIZE_24, 1, KRE_FONTMODE_SHADOW, KDX_ALIGN_CENTER, 0xFFFF},
        {"\xc2\xa3 12.50 \xe2\x82\xac \xc3\xa9t\xc3\xa9", KRE_FONTSIZE_28, 0, 0, KDX_ALIGN_LEFT, 0x8010},
    };
    int y = 2;
    for (const Line& l : lines) {
      kdxTextStyle_t style{};
      style.fontsize = l.size;
      style.fontstyle = l.style;
      style.fontmode = l.mode;
      style.align = l.align;
      const kdxArea_t area = {4, s16(y), 232, s16(kreGetFontHeight(l.size) + 4)};
      gp_Qfont1 = latin;
      kdx_DisplayString(&area, &style, l.text, 0, u16(std::strlen(l.text)), 0, l.colour, 0);
      y += kreGetFontHeight(l.size) + 6;
    }
    // A right-to-left line: Arabic-Indic digits, shaped, in display order, right-aligned
    // (the Arabic font carries no Latin letters).
    gv_TextLanguage = 1;
    gv_arabic_number_display = 1;
    const char* arabic = "\xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7 123 \xd9\x84\xd8\xa7";
    u16 w[64] = {};
    int n = UTF8Decode(arabic, w, int(std::strlen(arabic)));
    CheckExceptionChangeD2ANumU16(w, n);
    n = ConvertToGlyphForm(w, n, 0);
    u16 shown[64] = {};
    getBidiString(w, shown, n, BIDI_AUTO, 0);
    kdxTextStyle_t style{};
    style.fontsize = KRE_FONTSIZE_24;
    style.align = KDX_ALIGN_RIGHT;
    const kdxArea_t area = {4, s16(y), 232, 40};
    gp_Qfont1 = arabic_font();
    kdx_DisplayStringNew(&area, &style, shown, 0, 0, 0, 0x0000, 0);
    gv_TextLanguage = 0;
    gv_arabic_number_display = 0;
    shot.assign(vScreenMem[0], vScreenMem[0] + LK_SCREEN_WIDTH * LK_SCREEN_HEIGHT);
  });
  const std::string png = test_own_dir() + "/text_scene.png";
  std::string error;
  ASSERT_TRUE(screen_write_png(png.c_str(), shot.data(), LK_SCREEN_WIDTH, LK_SCREEN_HEIGHT, &error)) << error;
  const std::string golden = HANDSET_DRAW_TEST_DIR "/golden/text_scene.png";
  const std::vector<char> drawn = test_file_bytes(png);
  if (std::getenv("HANDSET_UPDATE_GOLDEN") != nullptr)
    std::ofstream(golden, std::ios::binary).write(drawn.data(), std::streamsize(drawn.size()));
  EXPECT_TRUE(drawn == test_file_bytes(golden)) << "the drawn text differs from " << golden << " (see " << png << ")";
}

namespace {
char* kernel_copy(const char* s) {
  char* p = static_cast<char*>(RtkGetMemory(u32(std::strlen(s) + 1)));
  std::strcpy(p, s);
  return p;
}
std::string glyphs(const kdxText_t& t) {
  std::string s;
  for (int i = 0; i < t.unicodeinfo.len; ++i) s += t.unicodeinfo.data[i] < 0x80 ? char(t.unicodeinfo.data[i]) : '?';
  return s;
}
}  // namespace

// A marquee turns by one character a step (the first goes to the end; for a right-to-left
// text the last comes to the front), in the UTF-8 text and the glyphs alike; a toggled text
// shows its next line a step; a sliding text moves 12 pixels only when the kernel's tick has
// moved on, through its three phases, and comes back to the start.
TEST_F(TextMetrics, MarqueeToggleAndSlidingStepOnTheirTicks) {
  in_task([&] {
    kdxText_t t{};
    kdxTextStyle_t style{};
    style.fontsize = KRE_FONTSIZE_16;
    style.wrap = KDX_TEXTWRAP_SHIFT | KDX_TEXTWRAP_WRAP;
    t.textinfo.data = kernel_copy("Hello marquee world");
    EXPECT_EQ(kcp_MakeTextObj(Position_t{0, 0, 60, 16}, &style, &t), KDX_TEXTWRAP_SHIFT);
    EXPECT_STREQ(t.textinfo.data, "Hello marquee world     ");
    EXPECT_EQ(glyphs(t), "Hello marquee world     ");
    ChangeTextShift(KDX_TEXTWRAP_SHIFT, &t);
    ChangeTextShift(KDX_TEXTWRAP_SHIFT, &t);
    EXPECT_STREQ(t.textinfo.data, "llo marquee world     He");
    EXPECT_EQ(glyphs(t), "llo marquee world     He");
    kcp_ReleaseTextObj(&t);

    // Right to left: display order, the tail that fits in front, then the last glyph turns.
    t.textinfo.data = kernel_copy("\xd8\xa8\xd8\xa8 \xd9\x85\xd9\x85 \xd8\xb3\xd8\xb3 \xd9\x83\xd9\x83 \xd8\xaf\xd8\xaf");
    EXPECT_EQ(kcp_MakeTextObj(Position_t{0, 0, 30, 16}, &style, &t), KDX_TEXTWRAP_SHIFT);
    EXPECT_EQ(t.unicodeinfo.IsStringRTL, 1);
    const std::vector<u16> before(t.unicodeinfo.data, t.unicodeinfo.data + t.unicodeinfo.len);
    ChangeTextShift(KDX_TEXTWRAP_SHIFT, &t);
    EXPECT_EQ(t.unicodeinfo.data[0], before.back());
    EXPECT_EQ(t.unicodeinfo.data[1], before[0]);
    kcp_ReleaseTextObj(&t);

    // Toggle: one line a page, the next line a step, back to the first.
    style.wrap = KDX_TEXTWRAP_TOGGLE | KDX_TEXTWRAP_WRAP;
    t.textinfo.data = kernel_copy("HHHHHHHH");
    const u16 H = kreGetFontWidthNew(KRE_FONTSIZE_16, 0, 'H');
    EXPECT_EQ(kcp_MakeTextObj(Position_t{0, 0, s16(3 * H), 16}, &style, &t), KDX_TEXTWRAP_TOGGLE);
    EXPECT_EQ(t.unicodeinfo.nb_lines, 3);
    std::vector<u16> shown;
    for (int i = 0; i < 4; ++i) {
      shown.push_back(t.scrollinfo.dsp_line);
      ChangeTextShift(KDX_TEXTWRAP_TOGGLE, &t);
    }
    EXPECT_EQ(shown, (std::vector<u16>{0, 1, 2, 0}));
    kcp_ReleaseTextObj(&t);
  });

  // Sliding, left to right: a text 2.5 boxes wide.
  kdxText_t t{};
  kdxTextStyle_t style{};
  style.fontsize = KRE_FONTSIZE_16;
  style.wrap = KDX_TEXTWRAP_SLIDING | KDX_TEXTWRAP_WRAP;
  s16 TW = 0;
  in_task([&] {
    t.textinfo.data = kernel_copy("Sliding along the title bar of a screen");
    const u16 w = kreGetTextWidth(KRE_FONTSIZE_16, 0, t.textinfo.data, 0, 0);
    EXPECT_EQ(kcp_MakeTextObj(Position_t{0, 0, s16(w * 2 / 5), 16}, &style, &t), KDX_TEXTWRAP_SLIDING);
    TW = t.scrollinfo.v_TextW;
    EXPECT_EQ(TW, w);
    EXPECT_EQ(t.scrollinfo.v_SlidingState, SLIDING_READY);
    ChangeTextShift(KDX_TEXTWRAP_SLIDING, &t);
    EXPECT_EQ(t.scrollinfo.v_SlidingState, SLIDING_START);
    ChangeTextShift(KDX_TEXTWRAP_SLIDING, &t);   // the same tick: nothing moves
    EXPECT_EQ(t.scrollinfo.v_SlidingX, 0);
  });
  const s16 PW = t.scrollinfo.v_PosW;
  // A step a tick: the slice moves, stays within the text and the box, and the phases
  // follow each other (while starting, the source moves on 12 pixels a tick).
  std::vector<u8> phases;
  for (int step = 0; step < 200; ++step) {
    const kdxTextScrollInfo_t was = t.scrollinfo;
    kit_Run(20 * VTIME_NS_PER_MS);
    in_task([&] { ChangeTextShift(KDX_TEXTWRAP_SLIDING, &t); });
    const kdxTextScrollInfo_t& now = t.scrollinfo;
    const s16 X = now.v_SlidingX, W = now.v_SlidingW, T = now.v_TargetX;
    ASSERT_TRUE(X != was.v_SlidingX || W != was.v_SlidingW || T != was.v_TargetX)
        << "step " << step << " state " << int(now.v_SlidingState) << " tick " << now.v_CurrentTick << " X " << X
        << " W " << W << " T " << T;
    ASSERT_TRUE(X >= 0 && W >= 0 && T >= 0 && W <= PW && T + W <= PW && X + W <= TW)
        << "step " << step << ": X " << X << " W " << W << " T " << T;
    if (was.v_SlidingState == SLIDING_START && now.v_SlidingState == SLIDING_START) {
      ASSERT_EQ(X, was.v_SlidingX + KCP_SLIDING_STEP) << "step " << step;
    }
    if (phases.empty() || phases.back() != now.v_SlidingState) phases.push_back(now.v_SlidingState);
  }
  ASSERT_GE(phases.size(), 4u);
  EXPECT_EQ(std::vector<u8>(phases.begin(), phases.begin() + 4),
            (std::vector<u8>{SLIDING_START, SLIDING_IN, SLIDING_OUT, SLIDING_START}));
  in_task([&] { kcp_ReleaseTextObj(&t); });
}

// Digits of a UTF-8 text as the drawing turns them: never in a media file's name; with the
// Latin check, not in a left-to-right text with letters; a digit after a letter or digit
// (also across punctuation) stays when asked to.
TEST_F(TextMetrics, Utf8DigitsTurnWhereTheLanguageShowsThem) {
  struct Case {
    const char* in;
    int latin_check, keep;
    const char* out;
  } cases[] = {
      {"song.mp3 12", 0, 0, "song.mp3 12"},
      {"Tel 12", 1, 1, "Tel 12"},
      {"12 34", 1, 1, "\xd9\xa1\xd9\xa2 \xd9\xa3\xd9\xa4"},
      {"A4", 0, 1, "A4"},
      {"x-4", 0, 1, "x-4"},
      {"A4", 0, 0, "A\xd9\xa4"},
      {"x-4", 0, 0, "x-\xd9\xa4"},
  };
  for (const Case& c : cases) {
    char buf[64] = {};
    std::strcpy(buf, c.in);
    in_task([&] { ChangeDigitToArabicNumberCheckAllUTF8(buf, int(std::strlen(buf)), c.latin_check, c.keep); });
    EXPECT_STREQ(buf, c.out) << c.in << " check " << c.latin_check << " keep " << c.keep;
  }
  // The setting decides: Arabic without Arabic-Indic digits leaves "12".
  char buf[16] = "12";
  gv_TextLanguage = 1;
  gv_arabic_number_display = 0;
  in_task([&] { ChangeDigitToArabicNumberUTF8(buf); });
  EXPECT_STREQ(buf, "12");
  gv_arabic_number_display = 1;
  in_task([&] { ChangeDigitToArabicNumberUTF8(buf); });
  EXPECT_STREQ(buf, "\xd9\xa1\xd9\xa2");
  gv_TextLanguage = 0;
  gv_arabic_number_display = 0;
}

// A one-call text box lays the text out for the box and draws its page where the single
// lines would be drawn by hand: the same picture, vertically centred or from the top; then
// the next call's colour is black again and the outline automatic.
TEST_F(TextMetrics, OneCallTextBoxDrawsItsLinesWhereTheyBelong) {
  in_task([&] {
    const u16 t[] = {'H', 'H', ' ', 'H', 'H', 0};
    const s16 w = s16(kreGetTextWidthNew(KRE_FONTSIZE_16, 0, t, 0, 0));
    struct Case {
      const char* text;
      u16 align;
      std::vector<std::pair<const char*, s16>> lines;   // text and its y
    } cases[] = {
        {"HH HH", KDX_ALIGN_MIDDLE, {{"HH HH", s16(10 + (60 - 16) / 2)}}},
        {"HH HH HH", KDX_ALIGN_TOP, {{"HH HH", 10}, {"HH", 26}}},
        {"HH HH HH", KDX_ALIGN_BOTTOM, {{"HH HH", 10 + 60 - 32}, {"HH", 10 + 60 - 16}}},
    };
    for (const Case& c : cases) {
      std::memset(vScreenMem[0], 0, sizeof vScreenMem[0]);
      std::memset(vScreenMem[LCD_SCREEN4], 0, sizeof vScreenMem[LCD_SCREEN4]);
      kdxTextStyle_t style{};
      style.fontsize = KRE_FONTSIZE_16;
      style.wrap = KDX_TEXTWRAP_WORDWRAP;
      style.align = c.align;
      Position_t pos = {10, 10, w, 60};
      f_color = 0xFFFF;
      lk_DisplayText(&pos, &style, c.text, 0);
      EXPECT_EQ(f_color, 0);
      EXPECT_EQ(gv_OutlineColor, 0xF81F);
      kdxTextStyle_t plain{};
      plain.fontsize = KRE_FONTSIZE_16;
      for (const auto& [line, y] : c.lines) {
        const kdxArea_t area = {10, y, w, 16};
        kdx_DisplayString(&area, &plain, line, 0, 0, KDX_TARGET_TEXT_LAYER, 0xFFFF, 0);
      }
      EXPECT_GT(inked(0), 0) << c.text;
      EXPECT_EQ(differing(LCD_SCREEN1, LCD_SCREEN4), 0) << c.text << " align " << c.align;
    }
  });
}

// The short form is chosen when the text (with room for a number and a separator before
// it) does not fit one line; no texts, no font height or no room for a line choose none.
TEST_F(TextMetrics, CheckTextAbbreviationChoosesTheShortFormWhenTheTextDoesNotFit) {
  u16 yes = 0;
  in_task([&] { yes = kreGetTextWidth(KRE_FONTSIZE_16, 0, "Yes", 0, 0); });
  struct Case {
    u16 height, width, nb, label, abbr, want;
  } cases[] = {
      {16, yes, 0, 2, 1, 2},                // "Yes" fits exactly
      {16, u16(yes - 1), 0, 2, 1, 1},       // one pixel short
      {16, 200, 7, 2, 1, 1},                // "7 " added: the text alone is measured
      {16, yes, 0, 0, 1, 0},
      {16, yes, 0, 2, 0, 0},
      {15, yes, 0, 2, 1, 0},                // less than a line
  };
  for (const Case& c : cases) {
    u16 got = 0xFFFF;
    in_task([&] { got = CheckTextAbbreviation(c.height, c.width, 9, c.nb, c.label, c.abbr); });
    EXPECT_EQ(got, c.want) << "height " << c.height << " width " << c.width << " nb " << c.nb;
  }
}
