// Glyphs rendered per second through the font engine's wrapper (its memory port on the pool
// allocator, its caches and load flags, on the kernel) beside FreeType's own cache (FTC)
// rendering the same glyphs of the same face and size with the same load flags in the same
// program. One iteration asks for the 94 printable ASCII glyphs at 16 pixels; after the
// first iteration both answer from their small-bitmap caches.
//
// Deterministic counter: glyphs per iteration (94).
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_CACHE_H

#include "bench_ratio.h"
#include "kernel/rtk.h"
#include "mmi_draw/qt.h"
#include "process_kit.h"

namespace {

constexpr t_ProcessName kUser = 58;
constexpr int kSize = 16;
constexpr int kFirst = 0x21, kLast = 0x7E;
const char kFont[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

std::vector<char> font_bytes() {
  std::ifstream f(kFont, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(f), {});
}

void BM_WrapperGlyphs(benchmark::State& state) {
  std::vector<char> font = font_bytes();
  KitOptions o;
  o.tasks = {{15, 100, nullptr, {}, {kUser}}};
  o.frames = false;
  o.before_tasks = [] { RtkInitSem(468, 1, 1); };
  kit_Boot(o);
  kit_Run(5 * VTIME_NS_PER_MS);
  PQFont face = nullptr;
  kit_Call(kUser, [&] {
    qt_InitFontEngine(0x8C000, 0x40000);
    qt_InstallMemoryFont(font.data(), int(font.size()));
    face = qt_SelectFont("DejaVu Sans");
    qt_SetLcdMode(0);
  });
  if (face == nullptr) state.SkipWithError("no font");
  bool failed = false;
  for (auto _ : state) {
    kit_Call(kUser, [&] {
      QBITMAP bm;
      int l, t, a;
      for (int code = kFirst; code <= kLast; ++code) {
        if (qt_GetGlyphBitmap(face, kSize, kSize, code, 0, &bm, &l, &t, &a) != 0) failed = true;
        benchmark::DoNotOptimize(bm.buffer);
      }
    });
  }
  if (failed) state.SkipWithError("the wrapper gave no glyph");
  kit_Call(kUser, [] { qt_TermFontEngine(); });
  state.counters["glyphs"] = kLast - kFirst + 1;
  state.SetItemsProcessed(static_cast<s64>(state.iterations()) * (kLast - kFirst + 1));
}
BENCHMARK(BM_WrapperGlyphs)->Unit(benchmark::kMicrosecond);

FT_Error requester(FTC_FaceID, FT_Library lib, FT_Pointer data, FT_Face* face) {
  const auto* font = static_cast<const std::vector<char>*>(data);
  return FT_New_Memory_Face(lib, reinterpret_cast<const FT_Byte*>(font->data()), FT_Long(font->size()), 0, face);
}

void BM_FreeTypeCacheGlyphs(benchmark::State& state) {
  std::vector<char> font = font_bytes();
  FT_Library lib;
  FT_Init_FreeType(&lib);
  FTC_Manager manager;
  FTC_Manager_New(lib, 3, 0, 0x40000, requester, &font, &manager);
  FTC_SBitCache sbits;
  FTC_SBitCache_New(manager, &sbits);
  FTC_CMapCache cmaps;
  FTC_CMapCache_New(manager, &cmaps);
  // The wrapper's load flags for an unstyled, anti-aliased, grey glyph.
  const FT_ULong flags = FT_LOAD_IGNORE_GLOBAL_ADVANCE_WIDTH | FT_LOAD_FORCE_AUTOHINT | FT_LOAD_NO_BITMAP;
  FTC_ScalerRec scaler = {&font, kSize, kSize, 1, 0, 0};
  FT_Face face = nullptr;
  FTC_Manager_LookupFace(manager, &font, &face);
  const FT_Int cmap = face != nullptr ? FT_Get_Charmap_Index(face->charmap) : 0;
  for (auto _ : state) {
    for (int code = kFirst; code <= kLast; ++code) {
      const FT_UInt index = FTC_CMapCache_Lookup(cmaps, &font, cmap, FT_UInt32(code));
      FTC_SBit sbit;
      if (FTC_SBitCache_LookupScaler(sbits, &scaler, flags, index, &sbit, nullptr) != 0 || sbit->buffer == nullptr) {
        state.SkipWithError("FreeType's cache gave no glyph");
        break;
      }
      benchmark::DoNotOptimize(sbit->buffer);
    }
  }
  FTC_Manager_Done(manager);
  FT_Done_FreeType(lib);
  state.counters["glyphs"] = kLast - kFirst + 1;
  state.SetItemsProcessed(static_cast<s64>(state.iterations()) * (kLast - kFirst + 1));
}
BENCHMARK(BM_FreeTypeCacheGlyphs)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return bench_main(argc, argv, {{"BM_WrapperGlyphs", "BM_FreeTypeCacheGlyphs"}}); }
