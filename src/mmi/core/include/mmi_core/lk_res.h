// Resources of the user interface around the vector-font engine: the engine's start with
// the fonts of "/a/font", the font the screens draw with, the character-width cache of the
// current size, the text styles as the engine's style bits, the engine's hooks into the
// platform (memory, files, lock), the font engine's view of the screen buffers, and the
// item operations of the screen transition effects.
#pragma once

#include "base/types.h"
#include "mmi_draw/qt.h"

// ---- fonts -------------------------------------------------------------------------------------
extern PQFont gp_Qfont1;            // the font the user interface draws with
extern PQFont* gppa_Qfont;          // the engine's font list
extern bool gv_VectorFontInit;      // the engine has been started
constexpr char LK_FONT_DIR[] = "/a/font";
constexpr u16 LK_SEM_FONT_ENGINE = 468;

// Resets the resource module's state (engine not started, width cache empty).
void lkres_Init();
// Once: starts the engine, installs every file of "/a/font" (a file the engine refuses is
// skipped with a trace), makes the first font current, sets gamma 10.
void lk_FontInit();
// Makes the installed font at `index` current (the font menu's choice); false when absent.
bool lk_FontMenuSave(u16 index);
// True for the font numbers 27..32 and 34..36 whose bits 8..11 are clear.
bool lk_VFIsSystemFont(u16 font);

// ---- character widths ------------------------------------------------------------------------
enum t_VectorFontWidthTableID : u8 {
  VECTOR_FONT_WIDTH_TABLE_BALA, VECTOR_FONT_WIDTH_TABLE_LASU, VECTOR_FONT_WIDTH_TABLE_LAEA,
  VECTOR_FONT_WIDTH_TABLE_LAEB, VECTOR_FONT_WIDTH_TABLE_GACO, VECTOR_FONT_WIDTH_TABLE_CY7F,
  VECTOR_FONT_WIDTH_TABLE_CYFF, VECTOR_FONT_WIDTH_TABLE_LA7F, VECTOR_FONT_WIDTH_TABLE_LAFF,
  VECTOR_FONT_WIDTH_TABLE_20AC, VECTOR_FONT_WIDTH_TABLE_NB
};
struct t_VectorFontWidthTable {
  u16 v_CodeFirst;
  u16 v_CodeLast;
  u8* p_WidthTable;   // one byte per code, 0 = not measured yet
};
extern const t_VectorFontWidthTable ga_VectorFontWidthTable[VECTOR_FONT_WIDTH_TABLE_NB];
extern u8 gv_FontSizeUseWidthTable;
// The first row whose range holds the code, or null.
const t_VectorFontWidthTable* lkres_SearchVectorFontWidthTable(u16 code);
int lkres_GetFontWidth(const char* p_Char, int v_NbByte, u16 v_Unicode, int v_Size, int v_Attribute);
bool lkres_SetVectorFontSizeUseWidthTable(u8 v_FontSize);
void lkres_InitVectorFontWidthTable();
u8 lkres_GetVectorFontWidth(u16 v_Code);
void lkres_SetVectorFontWidth(u16 v_Code, u8 v_Width);

// ---- text styles ---------------------------------------------------------------------------------
constexpr u8 KRE_FONTSTYLE_NORMAL = 0;
constexpr u8 KRE_FONTSTYLE_BOLD = 1;
constexpr u8 KRE_FONTSTYLE_ITALIC = 2;
constexpr u8 KRE_FONTSTYLE_BOLDITALIC = 3;
// How a text is set. The first two fields come first so that a style written as
// {style, mode} still reads the same.
struct kdxTextStyle_t {
  u8 fontstyle = 0;
  u32 fontmode = 0;    // kreFontMode_t bits: 1 underline, 2 strike-through, 256 outline, 512 shadow...
  u16 fontsize = 0;    // kreFontSize_t: a named size 0..25 or 0xFF00 | pixel height
  u16 align = 0;       // kdxAlign_t bits: horizontal in the low three, direction, vertical
  u16 wrap = 0;        // kdxTextWrap_t: line breaking in the low byte, overflow in the high
  u8 Weight = 0;       // kdxTextWeight_t
};
int lk_GetFontAttribute(const kdxTextStyle_t* p_TextStyle);
int lk_GetFontAttributeID(u16 v_FontID);

// ---- the engine's view of the screen buffers ----------------------------------------------------
// Fills `target` for buffer id 0..8, 16..18 or 255 (the clip is the whole target): 0, or -1.
int lk_VFGetScreenBuffer(u8 id, VIDEO_TARGET* target);
// Draws the picture of a character the font lacks: 1 drawn (width stored), 0 none.
int qt_Emoticon(PVIDEO_TARGET pVideoTarget, int x, int y, int size, unsigned short nCharCode, int* width);

// ---- screen transition items ----------------------------------------------------------------------
enum T_TransitionEffectStatus : u8 {
  LK_TRANS_STATUS_IDLE, LK_TRANS_STATUS_READY, LK_TRANS_STATUS_BUSY, LK_TRANS_STATUS_END
};
enum T_TransitionEffectError : u8 {
  LK_TRANS_ERR_NONE, LK_TRANS_ERR_NULL_PTR, LK_TRANS_ERR_ZERO_ITEM_CREATE, LK_TRANS_ERR_GET_MEMORY_FAIL,
  LK_TRANS_ERR_WRONG_TYPE, LK_TRANS_ERR_WRONG_STATUS, LK_TRANS_ERR_ZERO_DURATION, LK_TRANS_ERR_ZERO_DURATION_TICK,
  LK_TRANS_ERR_WRONG_TRANS_ITEM_INDEX
};
struct t_LkRect {
  s16 x, y, w, h;
};
struct t_MovePixel {
  s16 dx, dy;
};
struct t_TransMoveData {
  u8 v_Screen;
  t_LkRect s_Clip, s_Start, s_End;
  t_MovePixel a_Step[3];
};
struct t_DurationTick {
  u32 v_StartTick, v_EndTick;
};
struct t_TransItem {
  u8 v_TransItemStatus;
  u8 v_TransEffectType;     // 0 none, 1 move
  t_TransMoveData s_TransData;
  u32 v_DelayMs;
  u32 v_DurationMs;
  t_DurationTick a_DurationTick[3];   // start, middle and end phases
  u32 v_CurrentTick;
  u8 v_CurrentDuration;
  u8 v_ScrScreenID;
};
struct t_TransitionEffect {
  u8 v_TransStatus;
  u16 v_NbTransItem;
  t_TransItem* p_TransItem;
  u8 v_Error;
  u32 v_MaxRendering;
};
extern u8 gv_MMITransitionEffectAccelation1Time;   // percent of the duration in the start phase
extern u8 gv_MMITransitionEffectAccelation2Time;   // percent in the end phase
// The one screen transition of the look; its first byte is the status (0 while none shows).
extern t_TransitionEffect gs_MMITransitionEffect;
// The duration given to a menu's focus-bar slide, in milliseconds.
extern u32 gv_MMITransitionEffectMenuDuration;
u8 lk24_2MMITransitionEffectAdd(t_TransitionEffect* effect, const t_TransItem* item, u16 index);
u8 lk24_4MMITransitionEffectStop(t_TransitionEffect* effect);
// Binds the item's three phases from now (the kernel tick), after its delay.
u8 lk24_61MMITransitionEffectStartItem(t_TransitionEffect* effect, t_TransItem* item);
u8 lk24_9MMITransitionEffectGetSrcDstPos(const t_LkRect* screen, const t_LkRect* clip, t_LkRect* src, t_LkRect* dst);
