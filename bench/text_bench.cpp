// Laying out and drawing a 1,000-character mixed text (Latin, Arabic, digits) in a
// 240-pixel box through the user interface's own path, beside FreeType rendering the same
// glyph run alone in the same program, with the same face and pixel size.
//
// One iteration of the layout: decode, digits as the Arabic language shows them, shaping,
// word wrapping at 240 pixels, each line reordered into display order and drawn into a
// screen buffer by the vector engine. One iteration of FreeType: load and render each glyph
// of the shaped text, without a cache (the engine keeps its own glyph cache).
//
// Deterministic counters: characters, shaped glyphs and lines per iteration.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "apps_settings/arabic.h"
#include "bench_ratio.h"
#include "kernel/rtk.h"
#include "mmi_core/lk_res.h"
#include "mmi_core/lk_text.h"
#include "mmi_draw/kcp_text.h"
#include "mmi_draw/kdx_draw.h"
#include "mmi_draw/kre_font.h"
#include "mmi_draw/lk_draw.h"
#include "mmi_draw/lk_str.h"
#include "mmi_draw/qt.h"
#include "mmi_editor/ed_bidi.h"
#include "process_kit.h"

namespace {

constexpr t_ProcessName kUser = 54;
constexpr int kChars = 1000;
constexpr u16 kBoxWidth = 240;
const char kFont[] = HANDSET_FONT_DIR "/arabic.ttf";

std::vector<char> font_bytes() {
  std::ifstream f(kFont, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(f), {});
}

// 1,000 characters of mixed text.
std::vector<u16> mixed_text() {
  const char* words[] = {"Hello", "\xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7", "2024", "\xd9\x84\xd8\xa7",
                         "world,", "\xd9\x83\xd8\xaa\xd8\xa7\xd8\xa8", "12.50", "text"};
  std::vector<u16> t;
  for (int i = 0; int(t.size()) < kChars; ++i) {
    u16 w[16];
    const char* s = words[i % 8];
    const int n = UTF8Decode(s, w, int(std::string(s).size()));
    for (int k = 0; k < n && int(t.size()) < kChars; ++k) t.push_back(w[k]);
    if (int(t.size()) < kChars) t.push_back(' ');
  }
  t.push_back(0);
  return t;
}

void BM_LayoutAndDraw(benchmark::State& state) {
  std::vector<char> font = font_bytes();
  KitOptions o;
  o.tasks = {{15, 100, nullptr, {}, {kUser}}};
  o.frames = false;
  o.before_tasks = [] { RtkInitSem(LK_SEM_FONT_ENGINE, 1, 1); };
  kit_Boot(o);
  kit_Run(5 * VTIME_NS_PER_MS);
  bool ok = false;
  kit_Call(kUser, [&] {
    lk_InitDrawData();
    lkres_Init();
    qt_InitFontEngine(0x8C000, 0x40000);
    qt_InstallMemoryFont(font.data(), int(font.size()));
    gp_Qfont1 = qt_SelectFont("Noto Sans Arabic");
    ok = gp_Qfont1 != nullptr;
    gv_TextLanguage = 1;
    gv_arabic_number_display = 1;
  });
  if (!ok) state.SkipWithError("no font");
  const std::vector<u16> text = mixed_text();
  int glyphs = 0, lines = 0;
  for (auto _ : state) {
    kit_Call(kUser, [&] {
      std::vector<u16> t = text;
      CheckExceptionChangeD2ANumU16(t.data(), kChars);
      glyphs = ConvertToGlyphForm(t.data(), kChars, 0);
      t[size_t(glyphs)] = 0;
      kdxTextStyle_t style{};
      style.fontsize = KRE_FONTSIZE_16;
      style.wrap = KDX_TEXTWRAP_WORDWRAP;
      kdxTextLineInfo_t info[KCP_MAX_LINES];
      lines = kcp_Wrap(kBoxWidth, &style, t.data(), info);
      u16 line[KDX_WORK_MAX + 1];
      for (int i = 0; i < lines; ++i) {
        getBidiString(t.data() + info[i].offset, line, info[i].length, BIDI_AUTO, 0);
        line[info[i].length] = 0;
        const kdxArea_t area = {0, s16((i * 16) % 304), s16(kBoxWidth), 16};
        kdx_DisplayStringNew(&area, &style, line, 0, 0, 0, 0xFFFF, 0);
      }
    });
  }
  kit_Call(kUser, [] { qt_TermFontEngine(); });
  state.counters["chars"] = kChars;
  state.counters["glyphs"] = glyphs;
  state.counters["lines"] = lines;
}
BENCHMARK(BM_LayoutAndDraw)->Unit(benchmark::kMicrosecond);

void BM_FreeTypeGlyphRun(benchmark::State& state) {
  std::vector<char> font = font_bytes();
  std::vector<u16> t = mixed_text();
  gv_TextLanguage = 1;
  gv_arabic_number_display = 1;
  CheckExceptionChangeD2ANumU16(t.data(), kChars);
  const int glyphs = ConvertToGlyphForm(t.data(), kChars, 0);
  FT_Library lib;
  FT_Init_FreeType(&lib);
  FT_Face face = nullptr;
  if (FT_New_Memory_Face(lib, reinterpret_cast<const FT_Byte*>(font.data()), FT_Long(font.size()), 0, &face) != 0) {
    state.SkipWithError("no font");
    return;
  }
  FT_Set_Pixel_Sizes(face, 16, 16);
  for (auto _ : state) {
    long pen = 0;
    for (int i = 0; i < glyphs; ++i) {
      if (FT_Load_Char(face, t[size_t(i)], FT_LOAD_RENDER) == 0) pen += face->glyph->advance.x >> 6;
      benchmark::DoNotOptimize(face->glyph->bitmap.buffer);
    }
    benchmark::DoNotOptimize(pen);
  }
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
  state.counters["glyphs"] = glyphs;
}
BENCHMARK(BM_FreeTypeGlyphRun)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return bench_main(argc, argv, {{"BM_LayoutAndDraw", "BM_FreeTypeGlyphRun"}}); }
