// The user interface's fonts: the engine's start with every file of "/a/font", the font the
// screens draw with, the character-width cache of the current pixel size, the text styles
// as the engine's style bits, and the engine's view of the screen buffers.
//
// Layout asks for character widths far more often than text is drawn; the byte arrays make
// Latin, Greek, Cyrillic, Vietnamese Latin and the euro sign at the current size a read.
#include <cstring>

#include "fat/dod4.h"
#include "mmi_core/lk.h"
#include "mmi_core/lk_res.h"
#include "mmi_draw/lk_draw.h"
#include "trace/trace.h"

PQFont gp_Qfont1;
PQFont* gppa_Qfont;
bool gv_VectorFontInit;
u8 gv_FontSizeUseWidthTable;

namespace {
bool s_FontInitDone;   // lk_FontInit has run

u8 ga_FontWidthBala[96], ga_FontWidthLasu[96], ga_FontWidthLaea[128], ga_FontWidthLaeb[208], ga_FontWidthGaco[144],
    ga_FontWidthCy7f[128], ga_FontWidthCyff[128], ga_FontWidthLa7f[128], ga_FontWidthLaff[128], ga_FontWidth20AC[1];
}  // namespace

const t_VectorFontWidthTable ga_VectorFontWidthTable[VECTOR_FONT_WIDTH_TABLE_NB] = {
    {0x0020, 0x007F, ga_FontWidthBala}, {0x00A0, 0x00FF, ga_FontWidthLasu}, {0x0100, 0x017F, ga_FontWidthLaea},
    {0x0180, 0x024F, ga_FontWidthLaeb}, {0x0370, 0x03FF, ga_FontWidthGaco}, {0x0400, 0x047F, ga_FontWidthCy7f},
    {0x0480, 0x04FF, ga_FontWidthCyff}, {0x1E00, 0x1E7F, ga_FontWidthLa7f}, {0x1E80, 0x1EFF, ga_FontWidthLaff},
    {0x20AC, 0x20AC, ga_FontWidth20AC},
};

void lkres_Init() {
  s_FontInitDone = false;
  gv_VectorFontInit = false;
  gp_Qfont1 = nullptr;
  gppa_Qfont = nullptr;
  gv_FontSizeUseWidthTable = 0;
  lkres_InitVectorFontWidthTable();
}

void lk_FontInit() {
  if (s_FontInitDone) return;
  s_FontInitDone = true;
  if (qt_InitFontEngine(0x8C000, 0x40000) != 0) {
    tra1_3trace(LK_PROCESS, "[ERROR : qt_InitFontEngine");
    return;
  }
  gv_VectorFontInit = true;
  t_dod4_Dir* dir = dod4_opendir(LK_FONT_DIR);
  if (dir != nullptr) {
    while (const char* name = dod4_readdir(dir)) {
      if (name[0] == '.') continue;
      char path[300];
      if (std::strlen(LK_FONT_DIR) + 1 + std::strlen(name) + 1 > sizeof path) continue;
      std::strcpy(path, LK_FONT_DIR);
      std::strcat(path, "/");
      std::strcat(path, name);
      if (qt_InstallFont(path, 1) != 0) tra1_3trace(LK_PROCESS, "font %s refused (error %d), skipped", path, qt_GetLastError());
    }
    dod4_closedir(dir);
  }
  if (qt_GetFontList(&gppa_Qfont) == 0) {
    tra1_3trace(LK_PROCESS, "[FAIL] qt_GetFontList");
    return;
  }
  gp_Qfont1 = gppa_Qfont[0];
  qt_SetGamma(10);
}

bool lk_FontMenuSave(u16 index) {
  PQFont* list = nullptr;
  if (index >= qt_GetFontList(&list)) return false;
  gp_Qfont1 = list[index];
  return true;
}

bool lk_VFIsSystemFont(u16 font) {
  const u16 n = font & 0xFF;
  return (font & 0x0F00) == 0 && ((n >= 27 && n <= 32) || (n >= 34 && n <= 36));
}

const t_VectorFontWidthTable* lkres_SearchVectorFontWidthTable(u16 code) {
  for (const t_VectorFontWidthTable& row : ga_VectorFontWidthTable)
    if (code >= row.v_CodeFirst && code <= row.v_CodeLast) return &row;
  return nullptr;
}

void lkres_InitVectorFontWidthTable() {
  for (const t_VectorFontWidthTable& row : ga_VectorFontWidthTable)
    if (row.v_CodeFirst <= row.v_CodeLast) std::memset(row.p_WidthTable, 0, size_t(row.v_CodeLast - row.v_CodeFirst + 1));
}

bool lkres_SetVectorFontSizeUseWidthTable(u8 v_FontSize) {
  if (v_FontSize == gv_FontSizeUseWidthTable) return false;
  gv_FontSizeUseWidthTable = v_FontSize;
  lkres_InitVectorFontWidthTable();
  return true;
}

u8 lkres_GetVectorFontWidth(u16 v_Code) {
  const t_VectorFontWidthTable* row = lkres_SearchVectorFontWidthTable(v_Code);
  return row == nullptr ? 0 : row->p_WidthTable[v_Code - row->v_CodeFirst];
}

void lkres_SetVectorFontWidth(u16 v_Code, u8 v_Width) {
  const t_VectorFontWidthTable* row = lkres_SearchVectorFontWidthTable(v_Code);
  if (row != nullptr) row->p_WidthTable[v_Code - row->v_CodeFirst] = v_Width;
}

int lkres_GetFontWidth(const char* p_Char, int v_NbByte, u16 v_Unicode, int v_Size, int v_Attribute) {
  if (p_Char == nullptr || v_NbByte <= 0) return 0;
  // A style, or a size other than the cached one (the arrays are then cleared): measured
  // directly and not stored.
  if (v_Attribute != 0 || lkres_SetVectorFontSizeUseWidthTable(u8(v_Size)))
    return qt_GetTextWidth(gp_Qfont1, v_Size, v_Size, p_Char, v_NbByte, QT_ENC_UTF8, v_Attribute, 0);
  const u8 cached = lkres_GetVectorFontWidth(v_Unicode);
  if (cached != 0) return cached;
  const int w = qt_GetTextWidth(gp_Qfont1, v_Size, v_Size, p_Char, v_NbByte, QT_ENC_UTF8, 0, 0);
  if (w > 0 && w < 256) lkres_SetVectorFontWidth(v_Unicode, u8(w));
  return w;
}

int lk_GetFontAttribute(const kdxTextStyle_t* p_TextStyle) {
  if (p_TextStyle == nullptr) return 0;
  int bits = 0;
  switch (p_TextStyle->fontstyle) {
    case KRE_FONTSTYLE_BOLD: bits = 1; break;
    case KRE_FONTSTYLE_ITALIC: bits = 2; break;
    case KRE_FONTSTYLE_BOLDITALIC: bits = 3; break;
    default: break;
  }
  if (p_TextStyle->fontmode & 1) bits |= QT_STYLE_UNDERLINE;
  else if (p_TextStyle->fontmode & 2) bits |= QT_STYLE_STRIKE;
  return bits;
}

int lk_GetFontAttributeID(u16 v_FontID) {
  const int high = v_FontID >> 12;
  if (high >= 1 && high <= 3) return high;
  switch (v_FontID) {
    case 4: case 7: case 10: case 13: case 16: case 19: case 22: return 1;   // the bold bitmap fonts
    case 5: case 8: case 11: case 14: case 17: case 20: case 23: return 2;   // the italic ones
    default: return 0;
  }
}

int lk_VFGetScreenBuffer(u8 id, VIDEO_TARGET* t) {
  if (t == nullptr || id >= LK_NB_SCREENS) return -1;
  *t = VIDEO_TARGET{};
  t->width = u16(LK_SCREEN_WIDTH);
  t->height = u16(LK_SCREEN_HEIGHT);
  t->pitch = u16(LK_SCREEN_WIDTH * 2);
  t->bpPixel = 16;
  t->pixelType = id == 1 || id == 6 ? 23 : 1;
  t->pPixelBuffer = reinterpret_cast<u8*>(vScreenMem[id]);
  t->right = t->width;
  t->bottom = t->height;
  t->nScreenAngle = lk_IsHorizontalUI() ? 90 : 0;
  return 0;
}

// The messaging application's emoticon pictures are not in the image yet: no character has
// a picture, so the font's not-defined glyph is drawn.
int qt_Emoticon(PVIDEO_TARGET, int, int, int, unsigned short, int*) { return 0; }
