// The vector-font engine: a C-style wrapper (prefix qt_) over FreeType that installs font
// files as QFONT records, keeps the glyph caches within their byte budget, turns character
// codes into glyph bitmaps, draws and measures text runs into VIDEO_TARGETs through one
// pixel writer per pixel format, and composes text layers onto screen buffers.
//
// Every entry that reaches FreeType runs with the engine's semaphore held (qt_DrawText
// takes it itself); the option setters are plain stores from the user-interface task.
#pragma once

#include "base/types.h"

struct QTFont_ {
  char* filepathname;     // own copy; null for a memory font
  char* mem_start;        // the data of a memory font, else null
  int mem_size;
  int face_index;         // face inside the file
  int cmap_index;         // character map selected at installation
  int num_indices;        // size of the code space
  char* face_name;        // own copy of the family name
  int ascent;             // font units
  int descent;            // font units, negative
  int singleByteSpaceWidth;
  int maxWidth;
  int height;             // ascent - descent
  int EMsize;             // units per EM
  int hmtxSize;
};
typedef QTFont_ QFONT;
typedef QTFont_* PQFont;

struct SVIDEO_TARGET {
  u8 videoMap;            // 0 memory target, 1 measured only, 2 no sub-pixel rendering
  u16 width, height;      // pixels
  u16 pitch;              // bytes per row
  u16 bpPixel;            // 8, 16 or 32
  u8 pixelType;           // pixel format code
  u8* pPixelBuffer;
  int left, top, right, bottom;   // clip; right and bottom exclusive
  int nScreenAngle;       // 0, 90, 180, 270
  int nTextAngle;         // extra text rotation in degrees
  u8* pAlphaBuffer;       // pixel type 29: 8-bit alpha plane, `width` bytes per row
};
typedef SVIDEO_TARGET VIDEO_TARGET;
typedef SVIDEO_TARGET* PVIDEO_TARGET;

union QCOLOR_ {
  u32 value;              // transparency in bits 24..31 (0 opaque), then red, green, blue
  u8 argbTab[4];
};
typedef QCOLOR_ QCOLOR;
typedef int QRECT[4];
typedef int QQUAD[8];

struct QBITMAP {
  int rows;
  int width;              // bytes of coverage per row
  int pitch;              // bytes from one row to the next
  char mode;              // 1 one bit, 4 one byte, 9/11 three bytes side by side, 10/12 three rows
  short grays;
  u8* buffer;
};

// Text encodings.
constexpr int QT_ENC_UCS2 = 0;
constexpr int QT_ENC_UTF8 = 1;
constexpr int QT_ENC_KSC = 0x65;

// Style bits of qt_DrawText.
constexpr int QT_STYLE_BOLD = 0x1;
constexpr int QT_STYLE_ITALIC = 0x2;
constexpr int QT_STYLE_OUTLINE = 0x4;
constexpr int QT_STYLE_NO_SUBPIXEL = 0x80;
constexpr int QT_STYLE_UNDERLINE = 0x1000;
constexpr int QT_STYLE_STRIKE = 0x2000;

// Results of qt_DrawText.
constexpr int QT_ERR_NO_FONT = -1;
constexpr int QT_ERR_SIZE = -2;
constexpr int QT_ERR_GLYPH = -3;

// ---- engine and fonts ----------------------------------------------------------------------
int qt_InitFontEngine(int mem_bytes, int cache_bytes);
void qt_TermFontEngine();
// 0 installed, -1 refused (unreadable, not a font, list full). flag != 0: by path through the
// file hooks; 0: read whole into the engine's memory first.
int qt_InstallFont(char* path, int flag);
int qt_InstallMemoryFont(char* data, int size);
int qt_GetFontList(PQFont** list);
PQFont qt_SelectFont(const char* name);
void qt_DeleteFont(PQFont font);
void qt_SetFontBufferLength(int length);
void qt_SetLoadFontFlag(int flag);
void qt_ClearCache();
void qt_CompressCache();
int qt_GetCacheWeight();
int qt_GetCacheBudget();
void qt_GetMemoryStatus(s32* curalloc, s32* maxalloc, s32* totfree, s32* maxfree, s32* nget, s32* nrel);
int qt_GetLastError();

// ---- options -----------------------------------------------------------------------------------
void qt_SetUseBkColor(int on);
void qt_SetBkColor(u32 colour);
u8* qt_SetRefferenceTargetBuffer(u8* buffer);
u8* qt_GetRefferenceTargetBuffer();
void qt_SetMaskOut(int on);
void qt_SetKeepHeightFlag(int flag);
int qt_GetKeepHeightFlag();
void qt_SetKerningFlag(int flag);
int qt_GetKerningFlag();
void qt_SetNotDefCharacter(u16 code);
void qt_SetFlashText(int on);
void qt_SetFixedPitchFlag(int on);
void qt_SetGrayScaleMode(int on);
int qt_GetGrayScaleMode();
void qt_SetCurrentVideoTarget(PVIDEO_TARGET target);
void qt_SetWordSpace(int space);
void qt_SetCharSpace(int eng, int han);
int qt_SetGamma(unsigned index);
int qt_GetGamma();
int qt_IncreaseGamma();
int qt_DecreaseGamma();
int qt_SetClipRect(PVIDEO_TARGET target, int left, int top, int right, int bottom);
int qt_GetClipRect(PVIDEO_TARGET target, int* left, int* top, int* right, int* bottom);
void qt_SetScreenAngle(PVIDEO_TARGET target, int angle);
int qt_GetScreenAngle(PVIDEO_TARGET target);
// Rendering switches (anti-aliasing, hinting, automatic hinter, sub-pixel layout).
void qt_SetAntialias(int on);
void qt_SetHinting(int hinted, int autohint);
void qt_SetLcdMode(int mode);
// The load flags of the current settings (FreeType's FT_LOAD_* bits).
int qt_GetLoadFlags();

// ---- metrics and glyphs ------------------------------------------------------------------------
int qt_GetAscender(PQFont font, int size);
int qt_GetDescender(PQFont font, int size);
int qt_MulDiv(int a, int b, int c);
int qt_GetGlyphIndexFromUnicode(PQFont font, int code);
// The coverage of one glyph as the drawing gets it: 0, or a negative error.
int qt_GetGlyphBitmap(PQFont font, int width, int height, int code, int flags, QBITMAP* out, int* left,
                      int* top, int* advance);
void qt_RotatePoint(int cx, int cy, int* x, int* y, int angle);

// ---- drawing and measuring -------------------------------------------------------------------
int qt_DrawText(PVIDEO_TARGET target, PQFont font, int x, int y, int width, int height, const void* text,
                int length, int encoding, u32 colour, int flags, int attr, int* advances);
int qt_GetTextWidth(PQFont font, int width, int height, const void* text, int length, int encoding, int flags,
                    int attr);
int qt_GetTextBytes(int max_width, PQFont font, int width, int height, const void* text, int length,
                    int encoding, int flags, int attr);
void qt_GetTextBBOX(int* left, int* top, int* right, int* bottom);
int qt_GetCurrentTextWidth();
void qt_DrawRectangle(PVIDEO_TARGET target, int x0, int y0, int x1, int y1, u32 colour);

// ---- pixel writers -------------------------------------------------------------------------------
typedef void (*t_qt_Writer)(PVIDEO_TARGET target, int x, int y, int size, int offset, QBITMAP* bitmap,
                            int left, int top, u32 colour, int flags, u32 attr);
// The writer of a pixel type (0..31), or null for a type nothing is drawn to.
t_qt_Writer qt_WriterOf(int pixel_type);
// The RGB565 writer (pixel type 1).
void DumpToTarget(PVIDEO_TARGET target, int x, int y, int size, int offset, QBITMAP* bitmap, int left, int top,
                  u32 colour, int flags, u32 attr);
extern u8 qt_GammaTab[11][256];
// Fills the gamma tables (row r: 255 x (c / 255)^(0.5 + 0.1 r)); the engine's start does it.
void qt_BuildGammaTables();
