// The vector-font engine wrapper over FreeType: engine state, the memory port onto the pool
// allocator, font installation, caches and their budget, load flags, glyph bitmaps.
//
// Memory. With a pool size the engine's blocks come from the pool allocator (qt_bget.h)
// over a first pool from qt_alloc, grown by 128 KiB pools; an allocation that fails returns
// null to FreeType (which gives up that glyph), and the next glyph request first lowers the
// cache budget one step and rebuilds the caches, so a full pool gives up cached glyphs. When
// the budget cannot shrink any more the glyph is not produced and the drawing reports -3:
// the phone runs on. Blocks acquired for growth are recorded (256 at most; a 257th is
// refused) and given back when the allocator releases them or the engine ends.
//
// Files. A font installed by path is read through a FreeType stream over the file hooks
// (qt_port.h), never through the host's files.
#include <cmath>
#include <cstring>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_CACHE_H
#include FT_GLYPH_H
#include FT_TRIGONOMETRY_H
#include FT_OUTLINE_H
#include FT_STROKER_H
#include FT_MODULE_H
#include FT_TRUETYPE_TABLES_H

#include "mmi_draw/qt.h"
#include "mmi_draw/qt_bget.h"
#include "mmi_draw/qt_port.h"
#include "qt_internal.h"

QtEngine g_qt;
u8 qt_GammaTab[11][256];

namespace {

constexpr int kDefaultPool = 1048576;
constexpr int kGrowPool = 131072;
constexpr int kCacheStep = 65536;
constexpr int kMaxAcquired = 256;
constexpr int kMaxFonts = 32;

// ---- memory port ----------------------------------------------------------------------------
void* acquire(bufsize size) {
  int slot = -1;
  for (int i = 0; i < kMaxAcquired; ++i)
    if (g_qt.acquired[i] == nullptr) { slot = i; break; }
  if (slot < 0) return nullptr;   // the record is full: refuse rather than lose the block
  void* p = qt_alloc(size);
  if (p != nullptr) g_qt.acquired[slot] = p;
  return p;
}
void release(void* p) {
  for (int i = 0; i < kMaxAcquired; ++i)
    if (g_qt.acquired[i] == p) {
      g_qt.acquired[i] = nullptr;
      qt_free(p);
      return;
    }
}

void* port_alloc(long size) {
  if (size <= 0) return nullptr;
  if (g_qt.mem_bytes == 0) return qt_alloc(int(size));
  if (g_qt.pool == nullptr) {
    g_qt.pool = qt_alloc(g_qt.mem_bytes);
    if (g_qt.pool == nullptr) return nullptr;
    bpool(g_qt.pool, g_qt.mem_bytes);
    bectl(nullptr, acquire, release, kGrowPool);
  }
  void* p = bgetz(bufsize(size));
  if (p == nullptr) g_qt.memory_short = true;
  return p;
}
void port_free(void* p) {
  if (p == nullptr) return;
  if (g_qt.mem_bytes == 0) qt_free(p);
  else brel(p);
}

void* ft_alloc(FT_Memory, long size) { return port_alloc(size); }
void ft_free(FT_Memory, void* block) { port_free(block); }
void* ft_realloc(FT_Memory, long cur, long size, void* block) {
  void* n = port_alloc(size);
  if (n == nullptr) return nullptr;
  if (block != nullptr) {
    std::memcpy(n, block, size_t(cur < size ? cur : size));
    port_free(block);
  }
  return n;
}

// ---- font files as FreeType streams over the file hooks -----------------------------------
unsigned long stream_io(FT_Stream stream, unsigned long offset, unsigned char* buffer, unsigned long count) {
  QTFILE* f = static_cast<QTFILE*>(stream->descriptor.pointer);
  if (qt_FileSeek(f, int(offset), 0) != int(offset)) return count == 0 ? 1 : 0;   // a failed seek
  if (count == 0) return 0;
  return unsigned(qt_FileRead(f, buffer, int(count)));
}
void stream_close(FT_Stream stream) {
  QTFILE* f = static_cast<QTFILE*>(stream->descriptor.pointer);
  if (f != nullptr) qt_FileClose(f);
  port_free(stream);
}

FT_Error open_face(QFONT* font, const char* path, const char* mem, int mem_size, int index, FT_Face* face) {
  FT_Open_Args args = {};
  if (mem != nullptr) {
    args.flags = FT_OPEN_MEMORY;
    args.memory_base = reinterpret_cast<const FT_Byte*>(mem);
    args.memory_size = mem_size;
  } else {
    QTFILE* f = qt_FileOpen(path);
    if (f == nullptr) return FT_Err_Cannot_Open_Resource;
    const int size = qt_FileSeek(f, 0, 2);
    if (size <= 0) {
      qt_FileClose(f);
      return FT_Err_Cannot_Open_Stream;
    }
    FT_Stream s = static_cast<FT_Stream>(port_alloc(sizeof(FT_StreamRec)));
    if (s == nullptr) {
      qt_FileClose(f);
      return FT_Err_Out_Of_Memory;
    }
    s->size = unsigned(size);
    s->descriptor.pointer = f;
    s->read = stream_io;
    s->close = stream_close;
    args.flags = FT_OPEN_STREAM;
    args.stream = s;
  }
  FT_Error e = FT_Open_Face(g_qt.library, &args, index, face);
  // FreeType closes a stream it was given even when the open fails.
  if (e == 0 && font != nullptr && font->cmap_index >= 0 && font->cmap_index < (*face)->num_charmaps)
    FT_Set_Charmap(*face, (*face)->charmaps[font->cmap_index]);
  return e;
}

FT_Error face_requester(FTC_FaceID id, FT_Library, FT_Pointer, FT_Face* face) {
  QFONT* f = static_cast<QFONT*>(id);
  g_qt.error = open_face(f, f->filepathname, f->mem_start, f->mem_size, f->face_index, face);
  return g_qt.error;
}

bool init_cache() {
  if (FTC_Manager_New(g_qt.library, 3, 0, FT_ULong(g_qt.cache_budget), face_requester, nullptr, &g_qt.manager) != 0)
    return false;
  FTC_SBitCache_New(g_qt.manager, &g_qt.sbits_cache);
  FTC_ImageCache_New(g_qt.manager, &g_qt.image_cache);
  FTC_CMapCache_New(g_qt.manager, &g_qt.cmap_cache);
  g_qt.cache_base = 0;
  s32 cur, mx, tf, mf, ng, nr;
  qt_GetMemoryStatus(&cur, &mx, &tf, &mf, &ng, &nr);
  g_qt.cache_base = cur;
  return true;
}
void done_cache() {
  if (g_qt.manager != nullptr) FTC_Manager_Done(g_qt.manager);
  g_qt.manager = nullptr;
}

char* copy_string(const char* s) {
  const size_t n = std::strlen(s) + 1;
  char* c = static_cast<char*>(port_alloc(long(n)));
  if (c != nullptr) std::memcpy(c, s, n);
  return c;
}

int install(const char* path, const char* mem, int mem_size) {
  if (g_qt.library == nullptr) return -1;
  FT_Face face = nullptr;
  g_qt.error = open_face(nullptr, path, mem, mem_size, 0, &face);
  if (g_qt.error != 0) return -1;
  const int faces = int(face->num_faces);
  int installed = 0;
  for (int index = 0; index < faces; ++index) {
    if (index > 0 && open_face(nullptr, path, mem, mem_size, index, &face) != 0) continue;
    // Only faces with the Unicode character map are usable.
    if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0 || g_qt.num_fonts >= kMaxFonts) {
      FT_Done_Face(face);
      continue;
    }
    QFONT* f = static_cast<QFONT*>(port_alloc(sizeof(QFONT)));
    if (f == nullptr) {
      FT_Done_Face(face);
      break;
    }
    if (path != nullptr) f->filepathname = copy_string(path);
    f->mem_start = const_cast<char*>(mem);
    f->mem_size = mem_size;
    f->face_index = index;
    f->cmap_index = FT_Get_Charmap_Index(face->charmap);
    f->num_indices = 0x110000;
    f->face_name = copy_string(face->family_name != nullptr ? face->family_name : "");
    f->ascent = face->ascender;
    f->descent = face->descender;
    f->height = face->ascender - face->descender;
    f->maxWidth = int(face->bbox.xMax);
    f->EMsize = face->units_per_EM;
    FT_Done_Face(face);
    g_qt.fonts[g_qt.num_fonts++] = f;
    ++installed;
  }
  return installed > 0 ? 0 : -1;
}

void free_font(QFONT* f) {
  port_free(f->filepathname);
  port_free(f->face_name);
  port_free(f);
}

}  // namespace

void qt_BuildGammaTables() {
  for (int r = 0; r < 11; ++r) {
    const double e = 0.5 + 0.1 * r;
    for (int c = 0; c < 256; ++c) {
      const double v = std::pow(c / 255.0, e);
      qt_GammaTab[r][c] = u8(int(255.0 * v + 0.5));
    }
    qt_GammaTab[r][0] = 0;
    qt_GammaTab[r][255] = 255;
  }
}

// Starts the engine afresh: whatever an engine of an earlier start held is forgotten, not
// freed (its memory belonged to that start); a running engine is ended with
// qt_TermFontEngine first.
int qt_InitFontEngine(int mem_bytes, int cache_bytes) {
  g_qt = QtEngine{};
  qt_BuildGammaTables();
  g_qt.mem_bytes = mem_bytes < 0 ? kDefaultPool : mem_bytes;
  g_qt.cache_amount = cache_bytes > 0 ? cache_bytes : 524288;
  g_qt.cache_budget = g_qt.cache_amount;
  bpoolclr();
  bectl(nullptr, nullptr, nullptr, 0);
  g_qt.ft_memory.alloc = ft_alloc;
  g_qt.ft_memory.free = ft_free;
  g_qt.ft_memory.realloc = ft_realloc;
  if (FT_New_Library(&g_qt.ft_memory, &g_qt.library) != 0) {
    g_qt.library = nullptr;
    return -1;
  }
  FT_Add_Default_Modules(g_qt.library);
  if (!init_cache()) return -1;
  return 0;
}

void qt_TermFontEngine() {
  if (g_qt.library == nullptr) return;
  done_cache();
  for (int i = 0; i < g_qt.num_fonts; ++i) free_font(g_qt.fonts[i]);
  g_qt.num_fonts = 0;
  FT_Done_Library(g_qt.library);
  g_qt.library = nullptr;
  if (g_qt.mem_bytes != 0) {
    bpoolclr();
    for (void*& p : g_qt.acquired)
      if (p != nullptr) {
        qt_free(p);
        p = nullptr;
      }
    if (g_qt.pool != nullptr) qt_free(g_qt.pool);
    g_qt.pool = nullptr;
  }
}

int qt_InstallFont(char* path, int flag) {
  if (path == nullptr || std::strlen(path) > 1024) return -1;
  if (flag != 0) return install(path, nullptr, 0);
  // Read whole into the engine's memory, then installed from there.
  QTFILE* f = qt_FileOpen(path);
  if (f == nullptr) return -1;
  const int size = qt_FileSeek(f, 0, 2);
  char* data = size > 0 ? static_cast<char*>(port_alloc(size)) : nullptr;
  const bool ok = data != nullptr && qt_FileSeek(f, 0, 0) == 0 && qt_FileRead(f, reinterpret_cast<u8*>(data), size) == size;
  qt_FileClose(f);
  if (!ok || install(nullptr, data, size) != 0) {
    port_free(data);
    return -1;
  }
  return 0;
}

int qt_InstallMemoryFont(char* data, int size) {
  if (data == nullptr || size <= 0) return -1;
  return install(nullptr, data, size);
}

int qt_GetFontList(PQFont** list) {
  if (list != nullptr) *list = g_qt.fonts;
  return g_qt.num_fonts;
}

PQFont qt_SelectFont(const char* name) {
  for (int i = 0; i < g_qt.num_fonts; ++i)
    if (std::strcmp(g_qt.fonts[i]->face_name, name) == 0) return g_qt.fonts[i];
  return nullptr;
}

void qt_DeleteFont(PQFont font) {
  for (int i = 0; i < g_qt.num_fonts; ++i) {
    if (g_qt.fonts[i] != font) continue;
    FTC_Manager_RemoveFaceID(g_qt.manager, font);
    free_font(font);
    for (int j = i + 1; j < g_qt.num_fonts; ++j) g_qt.fonts[j - 1] = g_qt.fonts[j];
    g_qt.fonts[--g_qt.num_fonts] = nullptr;
    return;
  }
}

void qt_SetFontBufferLength(int length) { g_qt.font_buffer_length = length; }
void qt_SetLoadFontFlag(int flag) { g_qt.load_font_flag = flag; }

void qt_ClearCache() {
  if (g_qt.library == nullptr) return;
  done_cache();
  g_qt.cache_budget = g_qt.cache_amount;
  init_cache();
}

// One step smaller: the caches are rebuilt under the lower budget, so every cached glyph is
// given up (FreeType's public interface has no partial flush).
void qt_CompressCache() {
  if (g_qt.library == nullptr || g_qt.cache_budget <= 0) return;
  g_qt.cache_budget -= kCacheStep;
  if (g_qt.cache_budget < 0) g_qt.cache_budget = 0;
  done_cache();
  if (g_qt.cache_budget > 0) init_cache();
}

int qt_GetCacheWeight() {
  if (g_qt.manager == nullptr) return 0;
  s32 cur, mx, tf, mf, ng, nr;
  qt_GetMemoryStatus(&cur, &mx, &tf, &mf, &ng, &nr);
  return cur > g_qt.cache_base ? cur - g_qt.cache_base : 0;
}
int qt_GetCacheBudget() { return g_qt.cache_budget; }

void qt_GetMemoryStatus(s32* curalloc, s32* maxalloc, s32* totfree, s32* maxfree, s32* nget, s32* nrel) {
  bstats(curalloc, maxalloc, totfree, maxfree, nget, nrel);
}
int qt_GetLastError() { return g_qt.error; }

// ---- load flags and glyphs --------------------------------------------------------------------
int qt_GetLoadFlags() {
  int flags = FT_LOAD_IGNORE_GLOBAL_ADVANCE_WIDTH;
  if (!g_qt.antialias) flags |= FT_LOAD_TARGET_MONO;
  if (!g_qt.hinted) flags |= FT_LOAD_NO_HINTING;
  if (g_qt.autohint) flags |= FT_LOAD_FORCE_AUTOHINT;
  if (!g_qt.use_sbits) flags |= FT_LOAD_NO_BITMAP;
  if (g_qt.antialias) {
    if (g_qt.lcd_mode == 1) flags |= FT_LOAD_TARGET_LIGHT;
    else if (g_qt.lcd_mode == 2 || g_qt.lcd_mode == 3) flags |= FT_LOAD_TARGET_LCD;
    else if (g_qt.lcd_mode >= 4) flags |= FT_LOAD_TARGET_LCD_V;
  }
  return flags;
}

void qt_SetAntialias(int on) { g_qt.antialias = on; }
void qt_SetHinting(int hinted, int autohint) {
  g_qt.hinted = hinted;
  g_qt.autohint = autohint;
}
void qt_SetLcdMode(int mode) { g_qt.lcd_mode = mode; }

int qt_GetGlyphIndexFromUnicode(PQFont font, int code) {
  if (font == nullptr || g_qt.manager == nullptr) return 0;
  return int(FTC_CMapCache_Lookup(g_qt.cmap_cache, font, font->cmap_index, FT_UInt32(code)));
}

namespace {

// The Part's five-tap spreading (1 4 6 4 1 over 16) of sub-pixel coverage along a row.
void spread_row(u8* row, int n) {
  u8 a[3076] = {}, b[3076] = {};
  if (n + 4 > 3076) return;
  for (int i = 0; i < n; ++i) {
    const int v = row[i], q = v / 4;
    a[i] = u8(a[i] + q);
    a[i + 1] = u8(a[i + 1] + v - 2 * q);
    a[i + 2] = u8(a[i + 2] + q);
  }
  for (int i = 0; i < n + 2; ++i) {
    const int v = a[i], q = v / 4;
    b[i] = u8(b[i] + q);
    b[i + 1] = u8(b[i + 1] + v - 2 * q);
    b[i + 2] = u8(b[i + 2] + q);
  }
  for (int i = 0; i < n; ++i) row[i] = b[i + 2];
}

bool to_qbitmap(const FT_Bitmap& bm, QBITMAP* out) {
  out->rows = int(bm.rows);
  out->width = int(bm.width);
  out->pitch = bm.pitch;
  out->buffer = bm.buffer;
  switch (bm.pixel_mode) {
    case FT_PIXEL_MODE_MONO: out->mode = 1; out->grays = 2; return true;
    case FT_PIXEL_MODE_GRAY: out->mode = 4; out->grays = short(bm.num_grays); return true;
    case FT_PIXEL_MODE_LCD: out->mode = g_qt.lcd_mode == 2 ? 9 : 11; out->grays = 256; return true;
    case FT_PIXEL_MODE_LCD_V: out->mode = g_qt.lcd_mode == 4 ? 10 : 12; out->grays = 256; return true;
    default: return false;
  }
}

FT_Render_Mode render_mode() {
  if (!g_qt.antialias) return FT_RENDER_MODE_MONO;
  if (g_qt.lcd_mode == 2 || g_qt.lcd_mode == 3) return FT_RENDER_MODE_LCD;
  if (g_qt.lcd_mode >= 4) return FT_RENDER_MODE_LCD_V;
  return FT_RENDER_MODE_NORMAL;
}

}  // namespace

void qt_ReleaseGlyph() {
  if (g_qt.styled != nullptr) FT_Done_Glyph(g_qt.styled);
  g_qt.styled = nullptr;
}

int qt_GetGlyphBitmap(PQFont font, int width, int height, int code, int flags, QBITMAP* out, int* left, int* top,
                      int* advance) {
  qt_ReleaseGlyph();
  if (font == nullptr) return QT_ERR_NO_FONT;
  if (width > 512) width = 512;
  if (height > 512) height = 512;
  // A pool that ran short gives up cached glyphs first, one budget step per glyph.
  for (int attempt = 0;; ++attempt) {
    if (g_qt.memory_short) {
      g_qt.memory_short = false;
      qt_CompressCache();
    }
    if (g_qt.manager == nullptr) return QT_ERR_GLYPH;
    const FT_UInt index = FTC_CMapCache_Lookup(g_qt.cmap_cache, font, font->cmap_index, FT_UInt32(code));
    FTC_ScalerRec scaler = {font, FT_UInt(width), FT_UInt(height), 1, 0, 0};
    const int load = qt_GetLoadFlags();
    const bool styled = (flags & (QT_STYLE_BOLD | QT_STYLE_ITALIC | QT_STYLE_OUTLINE)) != 0 || g_qt.rotation != 0;
    FT_Error e = 0;
    if (!styled && g_qt.use_sbits_cache && width < 256 && height < 256) {
      FTC_SBit sbit = nullptr;
      e = FTC_SBitCache_LookupScaler(g_qt.sbits_cache, &scaler, FT_ULong(load), index, &sbit, nullptr);
      if (e == 0 && sbit != nullptr && sbit->buffer != nullptr) {
        FT_Bitmap bm = {};
        bm.rows = sbit->height;
        bm.width = sbit->width;
        bm.pitch = sbit->pitch;
        bm.buffer = sbit->buffer;
        bm.num_grays = u16(sbit->max_grays + 1);
        bm.pixel_mode = sbit->format;
        if (!to_qbitmap(bm, out)) return QT_ERR_GLYPH;
        *left = sbit->left;
        *top = sbit->top;
        *advance = sbit->xadvance;
        return 0;
      }
      if (e == 0 && sbit != nullptr && sbit->width == 0 && sbit->height == 0 && sbit->xadvance != 0) {
        *out = QBITMAP{0, 0, 0, 4, 256, nullptr};   // a blank (the space)
        *left = *top = 0;
        *advance = sbit->xadvance;
        return 0;
      }
    }
    FT_Glyph glyph = nullptr;
    if (e == 0 && !styled) {
      e = FTC_ImageCache_LookupScaler(g_qt.image_cache, &scaler, FT_ULong(load), index, &glyph, nullptr);
      if (e == 0) e = FT_Glyph_Copy(glyph, &glyph);
    } else if (e == 0) {
      FT_Size size = nullptr;
      e = FTC_Manager_LookupSize(g_qt.manager, &scaler, &size);
      if (e == 0) e = FT_Load_Glyph(size->face, index, load | FT_LOAD_NO_BITMAP);
      if (e == 0 && size->face->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
        FT_GlyphSlot slot = size->face->glyph;
        const FT_Pos em = FT_Pos(height) * 64;
        if (flags & QT_STYLE_BOLD) {
          const FT_Pos strength = em / 80;
          FT_Outline_Embolden(&slot->outline, strength);
          slot->advance.x += 4 * strength / 2;
        }
        if (flags & QT_STYLE_ITALIC) {
          FT_Matrix shear = {0x10000, 0x3000, 0, 0x10000};   // x' = x + 0.1875 y
          FT_Outline_Transform(&slot->outline, &shear);
        }
        e = FT_Get_Glyph(slot, &glyph);
        if (e == 0 && (flags & QT_STYLE_OUTLINE)) {
          FT_Stroker stroker = nullptr;
          e = FT_Stroker_New(g_qt.library, &stroker);
          if (e == 0) {
            FT_Stroker_Set(stroker, FT_Fixed(g_qt.attr_value) * 16, FT_STROKER_LINECAP_ROUND, FT_STROKER_LINEJOIN_ROUND, 0);
            e = FT_Glyph_Stroke(&glyph, stroker, 1);
            FT_Stroker_Done(stroker);
          }
        }
        if (e == 0 && g_qt.rotation != 0) {
          // The run's direction is turned by the drawing; the pen advances along it.
          const FT_Vector advance = glyph->advance;
          FT_Vector delta = {0, 0};
          FT_Glyph_Transform(glyph, &g_qt.rotate_matrix, &delta);
          glyph->advance = advance;
        }
      }
    }
    if (e == 0 && glyph != nullptr && glyph->format != FT_GLYPH_FORMAT_BITMAP)
      e = FT_Glyph_To_Bitmap(&glyph, render_mode(), nullptr, 1);
    if (e != 0 || glyph == nullptr) {
      if (glyph != nullptr) FT_Done_Glyph(glyph);
      g_qt.error = e;
      if (g_qt.memory_short && attempt < 64 && g_qt.cache_budget > 0) continue;
      return QT_ERR_GLYPH;
    }
    g_qt.styled = glyph;
    FT_BitmapGlyph bg = reinterpret_cast<FT_BitmapGlyph>(glyph);
    if (bg->bitmap.pixel_mode == FT_PIXEL_MODE_LCD && g_qt.ft_render_mode == 3)
      for (unsigned r = 0; r < bg->bitmap.rows; ++r) spread_row(bg->bitmap.buffer + r * bg->bitmap.pitch, int(bg->bitmap.width));
    if (!to_qbitmap(bg->bitmap, out)) return QT_ERR_GLYPH;
    *left = bg->left;
    *top = bg->top;
    *advance = int((glyph->advance.x + 0x8000) >> 16);
    return 0;
  }
}

int qt_GetAscender(PQFont f, int size) { return f == nullptr ? 0 : int(FT_MulDiv(f->ascent, size, f->EMsize)); }
int qt_GetDescender(PQFont f, int size) { return f == nullptr ? 0 : int(FT_MulDiv(-f->descent, size, f->EMsize)); }
int qt_MulDiv(int a, int b, int c) { return int(FT_MulDiv(a, b, c)); }

void qt_RotatePoint(int cx, int cy, int* x, int* y, int angle) {
  FT_Vector v = {FT_Pos(*x - cx) << 16, FT_Pos(*y - cy) << 16};
  FT_Vector_Rotate(&v, FT_Angle(((360 - angle) % 360 + 360) % 360) << 16);
  *x = cx + int((v.x + 0x8000) >> 16);
  *y = cy + int((v.y + 0x8000) >> 16);
}

// ---- options ---------------------------------------------------------------------------------------
void qt_SetUseBkColor(int on) { g_qt.use_bk_color = on; }
void qt_SetBkColor(u32 colour) { g_qt.bk_color = colour; }
u8* qt_SetRefferenceTargetBuffer(u8* buffer) { return g_qt.reference_buffer = buffer; }
u8* qt_GetRefferenceTargetBuffer() { return g_qt.reference_buffer; }
void qt_SetMaskOut(int on) { g_qt.mask_out = on; }
void qt_SetKeepHeightFlag(int flag) { g_qt.keep_height = flag; }
int qt_GetKeepHeightFlag() { return g_qt.keep_height; }
void qt_SetKerningFlag(int flag) { g_qt.kerning = flag; }
int qt_GetKerningFlag() { return g_qt.kerning; }
void qt_SetNotDefCharacter(u16 code) { g_qt.notdef = code; }
void qt_SetFlashText(int on) { g_qt.flash_text = on; }
void qt_SetFixedPitchFlag(int on) { g_qt.fixed_pitch = on; }
void qt_SetGrayScaleMode(int on) { g_qt.gray_scale = on; }
int qt_GetGrayScaleMode() { return g_qt.gray_scale; }
void qt_SetCurrentVideoTarget(PVIDEO_TARGET target) { g_qt.current_target = target; }
void qt_SetWordSpace(int space) { g_qt.word_space = space; }
void qt_SetCharSpace(int eng, int han) {
  g_qt.eng_space = eng;
  g_qt.han_space = han;
}
int qt_SetGamma(unsigned index) {
  if (index <= 10) g_qt.gamma = int(index);
  return g_qt.gamma;
}
int qt_GetGamma() { return g_qt.gamma; }
int qt_IncreaseGamma() { return g_qt.gamma = g_qt.gamma > 0 ? g_qt.gamma - 1 : 0; }
int qt_DecreaseGamma() { return g_qt.gamma = g_qt.gamma < 10 ? g_qt.gamma + 1 : 10; }
int qt_SetClipRect(PVIDEO_TARGET t, int left, int top, int right, int bottom) {
  if (t == nullptr) return 1;
  t->left = left;
  t->top = top;
  t->right = right;
  t->bottom = bottom;
  return 0;
}
int qt_GetClipRect(PVIDEO_TARGET t, int* left, int* top, int* right, int* bottom) {
  if (t == nullptr) return 1;
  *left = t->left;
  *top = t->top;
  *right = t->right;
  *bottom = t->bottom;
  return 0;
}
void qt_SetScreenAngle(PVIDEO_TARGET t, int angle) {
  if (t != nullptr) t->nScreenAngle = angle;
}
int qt_GetScreenAngle(PVIDEO_TARGET t) { return t == nullptr ? 0 : t->nScreenAngle; }
