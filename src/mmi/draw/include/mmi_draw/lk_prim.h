// Drawing into the user interface's off-screen buffers: screen identities, the drawing
// target and the one shared display item, the rotation of a landscape user interface onto
// the portrait buffers, the blend and alpha rules, filled boxes, lines, frames, foggy
// boxes, gradients, ellipses, the alpha plane and copies between buffers; the pixel
// operations, the blitters of every stored bitmap format and the full-screen layers.
//
// The user interface never draws on the panel: it draws here and asks the display handler
// (lkoem31_LcdInvalidate) to show a rectangle of screen 0. Every item draw takes the
// drawing lock (mmi_draw/lkwdg.h) once; only the user-interface task draws.
//
// Bad screen identities and null pointers draw nothing; rectangles reaching outside a
// buffer are clipped to it.
#pragma once

#include "base/types.h"
#include "mmi_draw/lk_draw.h"

typedef u16 t_ColorMain;  // RGB565
typedef u8 t_AlphaMain;   // 0 transparent .. 255 opaque

constexpr t_ColorMain LK_TRANSPARENT_KEY = 0xF81F;
constexpr t_ColorMain LK_HALF_SHADOW_KEY = 0x780F;

enum t_ScreenBufferIndex : u8 {
  LCD_SCREEN1 = 0, LCD_SCREEN2, LCD_SCREEN3, LCD_SCREEN4, LCD_SCREEN5, LCD_SCREEN6, LCD_SCREEN7,
  LCD_SCREEN8, LCD_SCREEN13, LCD_NB_SCREENS,
};
constexpr u8 LCD_SCREEN_SLIDING_START = 16, LCD_SCREEN_SLIDING_END = 18;
constexpr u8 LCD_SCREEN_LAYER_USER = 224;   // gs_MMIUserScreen with the layer alpha plane
constexpr u8 LCD_SCREEN_RESTORE_START = 240;  // the four restore screens (copies only)
constexpr u8 LCD_SCREEN_USER = 255;         // gs_MMIUserScreen at its own size
constexpr u32 LK_SLIDING_WIDTH = 1200, LK_SLIDING_HEIGHT = 40, LK_NB_SLIDING = 3;
constexpr u32 LK_SCREEN_PIXELS = LK_SCREEN_WIDTH * LK_SCREEN_HEIGHT;

struct Position_t {
  s16 x, y, w, h;
};

// ---- buffers ----------------------------------------------------------------------------------------
extern t_AlphaMain ga_MMIAlphaBuffer[LK_SCREEN_PIXELS];  // alpha of screens 3 and 7
extern t_ColorMain ga_TextSlidingScreenMem[LK_NB_SLIDING][LK_SLIDING_WIDTH * LK_SLIDING_HEIGHT];
// The saved screen images of the suspended contexts (RESTORE_SCRMEM_01..04).
constexpr u8 LK_NB_RESTORE_SCRMEM = 4;
struct t_RestoreScrMem {
  u8 v_FlagUse;  // 1: the slot holds an image
  t_ColorMain v_RestoreMem[LK_SCREEN_PIXELS];
};
extern t_RestoreScrMem ga_RestoreScrMem[LK_NB_RESTORE_SCRMEM];

enum T_PixelType : u16 { LK_PIXEL_TYPE_RGB565 = 0, LK_PIXEL_TYPE_ARGB8888 = 1 };
struct t_MMIUserScreen {
  u16 v_Width, v_Height, v_BitPerPixel;
  u16 v_PixelType;  // T_PixelType
  u8* p_ScreenBuffer;
};
extern t_MMIUserScreen gs_MMIUserScreen;
extern t_AlphaMain ga_LayerAlphaBuffer[LK_SCREEN_PIXELS];

// The physical pixel (x, y) of screen 0..8, or null.
t_ColorMain* lk_GetScreenBufferPtr(u8 v_ScreenID, u16 v_PosX, u16 v_PosY);
void lcd_SetWorkingScreen(u8 ScreenId);

// ---- target, display item, pixel item -----------------------------------------------------------------
struct t_LkPosition { s16 x, y; };
struct t_LkSize { u16 w, h; };
struct t_LkArea { t_LkPosition s_Pos; t_LkSize s_Sz; };
struct t_LkLcdTarget {
  t_LkSize s_Sz;        // physical size
  u16 v_BPP;            // 16
  s16 v_Dummy16;
  s32 v_ScrAngle;       // 90: screens 0..8 in landscape; else 0
  t_LkArea s_ClipArea;  // drawing is limited to it
  u8* p_ScrBuf;
  u8* p_AlphaBuf;       // null: no alpha plane
};
enum t_LkImageType : u8 {
  LK_IMG_TYPE_COLOR = 0, LK_IMG_TYPE_BW = 1, LK_IMG_TYPE_4G = 2, LK_IMG_TYPE_RGB565 = 3,
  LK_IMG_TYPE_RGB565ALPHA = 4,
};
struct t_LkImageItem {
  u8 v_ImgType;  // t_LkImageType
  const u8* p_ImgBuf;
  t_LkSize s_Sz;
};
struct t_LkDisplayItem {
  t_LkLcdTarget s_LcdTrgt;
  t_LkImageItem s_ImgItem;
  t_LkPosition s_DspPos;      // logical top-left; the physical start after the rotation step
  t_LkPosition s_MvOffset;    // index step per pixel (x) and per item row (y)
  t_LkPosition s_MvDirection; // physical position step for the clip test
  u8 v_OprType;
  bool v_Clipped;
};
struct t_LkPixelItem {
  t_ColorMain v_OrgnClr;   // the colour written (O)
  t_ColorMain v_TrnsClr;   // tint (T)
  t_ColorMain v_BgClr;     // background (B)
  t_ColorMain v_TrnspClr;  // transparency key (K)
  int v_Opc;               // opacity 0..255 (A)
};
extern t_LkDisplayItem gs_LkDspItem;
extern int gv_Opacity;  // percent, of bitmap and glyph draws
extern t_ColorMain gs_TransColor;
extern t_ColorMain gv_BGColor;

void lkwdg02_MakeLcdTarget(t_LkLcdTarget* ps_LcdTrgt, u8 v_ScrId);
void lkwdg02_MakeRelativePosition(t_LkDisplayItem* ps_DspItem);
void lkwdg02_DisplayItemColor(t_LkDisplayItem* ps_DspItem, const t_LkPixelItem* ps_PixItem);

// blend(d, s, a): per channel d + ((s - d) * a >> 8), in 8-bit channel space.
t_ColorMain lk_Blend(t_ColorMain d, t_ColorMain s, int a);
// An alpha plane's byte after a draw of weight a.
t_AlphaMain lk_AccumulateAlpha(t_AlphaMain alpha, int a);

// ---- boxes, lines, frames ------------------------------------------------------------------------------
void dsc0_FillBox(u16 x, u16 y, u16 w, u16 h, t_ColorMain color, u16 rop, u8 ScreenId);
void lk4_20DrawFillBox(Position_t Pos, t_ColorMain color, u16 rop, u8 ScreenId);
void DrawFillBox(Position_t Pos, t_ColorMain Color, u16 rop);
void DrawFillBoxTempScreen(u8 ScreenId, Position_t Pos, t_ColorMain Color, u16 rop);
void FillBoxColor(s16 xpos, s16 ypos, s16 width, s16 height, t_ColorMain color);  // and refreshes
void FillBoxColorInvalid(s16 xpos, s16 ypos, s16 width, s16 height, t_ColorMain color);
void ClearAllScreenInvalid();
void lk_ClearScreen(const Position_t* Pos);
void lk_DrawLineScreen(u16 v_PosX, u16 v_PosY, u16 v_PosW, u16 v_PosH, t_ColorMain v_Color, u16 v_Rop, u8 v_ScreenID);
void DrawHLine(u16 x, u16 y, u16 len, u16 lwi, t_ColorMain color, u16 rop);
void DrawVLine(u16 x, u16 y, u16 len, u16 lwi, t_ColorMain color, u16 rop);
void lk_DrawBoxScreen(const Position_t* to, u8 w, t_ColorMain color, u16 rop, u8 u, u8 b, u8 l, u8 r, u8 v_ScreenID);
void Draw_Box(const Position_t* to, u8 w, t_ColorMain color, u16 rop, u8 u, u8 b, u8 l, u8 r);

// ---- fog, gradient, ellipse, geometry ------------------------------------------------------------------
constexpr u8 FOGGYTYPE_DARK = 0, FOGGYTYPE_LIGHT = 1, FOGGYTYPE_GREY = 2, FOGGYTYPE_TRANSPARENT = 3;
constexpr u32 LK_FATAL_BAD_POSITION = 0x86021008;
constexpr u32 LK_FATAL_BAD_GRADATION = 0x8602100D;
void lk_DrawTransparentScreenFillBox(const Position_t* p_Pos, u8 v_PositionType, u8 v_TransparentType,
                                     u16 v_Transparency, u8 v_ScreenId, u32 v_Color, u8 rop);
void lk_MakeTransparentScreenColor(const Position_t* p_Pos, u8 v_PositionType, u8 v_TransparentType,
                                   u16 v_Transparency, u8 v_ScreenId, u32 v_Color);
void lk_MakeTransparentScreen(const Position_t* p_Pos, u8 v_PositionType, u8 v_TransparentType, u16 v_Transparency,
                              u8 v_ScreenId);
void lk_DrawGradationFillBox(const Position_t* p_Pos, u8 v_GradationType, u16 v_TransparencySrc, u16 v_TransparencyDst,
                             u32 v_ColorSrc, u32 v_ColorDst, u8 v_ScreenId);
void lk_DrawEllipseScreen(const Position_t* to, u8 w, t_ColorMain color, u16 rop, u8 v_ScreenID);
bool lk_GetIntersectionalPos(const Position_t* p_Pos1, const Position_t* p_Pos2, Position_t* p_IntPos);

void FillScreen(s16 xpos, s16 ypos, s16 width, s16 height, t_ColorMain color);  // and refreshes
void FillScreenInvalid(s16 xpos, s16 ypos, s16 width, s16 height, t_ColorMain color);
void FillBoxColorInvalidArea(u8 AreaId, s16 xpos, s16 ypos, s16 width, s16 height, t_ColorMain color);
void lk_MakeTransparentScreenLine(s16 x, s16 y, s16 w, s16 h, u8 v_PositionType, u8 v_TransparentType,
                                  u16 v_Transparency, u8 v_ScreenId, u32 v_Color);
// A foggy frame of the selected sides; the side strips leave the corners out.
void lk_MakeTransparentScreenBox(const Position_t* p_Pos, u16 v_Width, u8 v_TransparentType, u16 v_Transparency,
                                 u8 v_ScreenId, u32 v_Color, u8 v_Up, u8 v_Bottom, u8 v_Left, u8 v_Right);
void kdxFoggy(const Position_t* to, u8 PosType, u8 FoggyType);  // 60 % black on screen 0
void lk_DisplayFoggy(Position_t s_Pos, u8 v_PosType, u8 v_FoggyType, u8 v_ScreenID);  // a 50 % white veil
void DspFrame(Position_t Position, u8 Type);  // type 1: a sunken frame on screen 0
void DrawIntervalArea(Position_t OutPos, Position_t InPos, t_ColorMain OutColor, t_ColorMain InColor, u8 FillOut_Flag,
                      u8 FillIn_Flag);
u16 lk_GetCenterPos(u16 v_Start, u16 v_Total, u16 v_Part);
u16 lk_GetLevelPos(u16 v_Start, u16 v_Total, u16 v_Part, u16 v_NbLevel, u16 v_CurLevel);

// ---- alpha plane and copies ----------------------------------------------------------------------------
void lk_SetMMIAlphaPos(u16 v_PosX, u16 v_PosY, u16 v_PosW, u16 v_PosH, u8 v_Alpha);
void lk4_CopyScreen(u8 DstScreenId, s16 DstPos_x, s16 DstPos_y, s16 DstPos_w, s16 DstPos_h, u8 SrcScreenId,
                    s16 SrcPos_x, s16 SrcPos_y, s16 SrcPos_w, s16 SrcPos_h);  // transparent copy
void lk4_CopyScreenBitmapCopy(u8 DstScreenId, s16 DstPos_x, s16 DstPos_y, s16 DstPos_w, s16 DstPos_h, u8 SrcScreenId,
                              s16 SrcPos_x, s16 SrcPos_y, s16 SrcPos_w, s16 SrcPos_h);  // plain copy
void lk4_CopyScreenAll(u8 v_SrcID, u8 v_DstID, s16 v_PosY, s16 v_PosH);
void CaptureImage(Position_t Pos, u8 v_ScreenId);  // screen 0 into the screen, transparent copy
void FillCapImage(Position_t Pos, u8 v_ScreenId);  // and back
void lk_DisplayMenuBackground(s16 v_PosX, s16 v_PosY, s16 v_PosW, s16 v_PosH);
void lk_SetMMIAlphaPosition(const Position_t* p_Pos, u8 v_Alpha);
void dsc0_CopyScreen(u8 v_DstScreenID, const Position_t* p_DstPos, u8 v_SrcScreenID, const Position_t* p_SrcPos,
                     u8 v_Rop);

// ---- pixel operations, blitters, bitmaps ---------------------------------------------------------------
void lkwdg02_DrawPixelRGB565(t_ColorMain* p_ScrBuf, const t_LkPixelItem* ps_PixItem, u8 v_OperationType);
void lkwdg02_DrawPixelRGB565Alpha(t_ColorMain* p_ScrBuf, u8* p_AlphaBuf, const t_LkPixelItem* ps_PixItem,
                                  u8 v_OperationType);
void lkwdg02_DrawAlphaPixelRGB565A8(t_ColorMain* p_ScrBuf, u8 v_Alpha, const t_LkPixelItem* ps_PixItem,
                                    u8 v_OperationType);
void lkwdg02_DrawAlphaPixelRGB565A8Alpha(t_ColorMain* p_ScrBuf, u8* p_AlphaBuf, u8 v_Alpha,
                                         const t_LkPixelItem* ps_PixItem, u8 v_OperationType);
void lkwdg02_DisplayItemBW(t_LkDisplayItem* ps_DspItem, const t_LkPixelItem* ps_PixItem);
void lkwdg02_DisplayItem4G(t_LkDisplayItem* ps_DspItem, const t_LkPixelItem* ps_PixItem);
void lkwdg02_DisplayItemRGB565(t_LkDisplayItem* ps_DspItem, const t_LkPixelItem* ps_PixItem);
void lkwdg02_DisplayItemRGB565Alpha(t_LkDisplayItem* ps_DspItem, const t_LkPixelItem* ps_PixItem);

enum t_BitmapVersion : u8 {
  BITMAP_BW = 1, BITMAP_BW_EXT, BITMAP_4G_EXT, BITMAP_4G_EXT_COM, BITMAP_16BIT_COLOR, BITMAP_16BIT_COMPRESSION,
  BITMAP_RGB565_COMPRESSION, BITMAP_RGB565_ALPHA_COMPRESSION, BITMAP_16TO18BIT_COLOR, BITMAP_NB,
};
struct Bitmap_t {
  s16 width, height;
  u32 size;  // bytes of pixel data
  u8 bit_size;
  u8 version;  // t_BitmapVersion
  const u8* bitmap;
};
void lcd_DrawBitmap(s16 x, s16 y, Bitmap_t bitmap, u8 rop);
void drawbitmapColor_v1(s16 x, s16 y, Bitmap_t bitmap, u8 rop);
void drawbitmapColor_v2(s16 x, s16 y, Bitmap_t bitmap, u8 rop);
void drawbitmapColor_v4(s16 x, s16 y, Bitmap_t bitmap, u8 rop);
void drawbitmapColor_v6(s16 x, s16 y, Bitmap_t bitmap, u8 rop);
void drawbitmapColor_bitmap_16alpha_compression(s16 x, s16 y, Bitmap_t bitmap, u8 rop);
void dsc0_DrawFont(int v_PosX, int v_PosY, const Bitmap_t* p_FontBitmap, t_ColorMain v_FontColor, u8 v_Rop, u8 v_Lcd);
void dsc0_DrawFont4G(int v_PosX, int v_PosY, const Bitmap_t* p_FontBitmap, t_ColorMain v_FontColor, u8 v_Rop,
                     u8 v_Lcd);

// ---- layers --------------------------------------------------------------------------------------------
constexpr u16 LK_NB_LAYERS = 10;
constexpr u16 LK_NO_LAYER = 255;
struct t_lkresLayer {
  u16 v_Index;  // the owner's identity; 0 when free
  Position_t s_Pos;
  u8 v_Bitsize;
  u16 v_BitPerPixel;
  u16 v_PixelType;
  u8* p_Buffer;              // 240 x 320 RGB565; null marks a free slot
  t_AlphaMain* p_Alphbuffer; // 240 x 320
};
extern t_lkresLayer a_lkresLayer[LK_NB_LAYERS];
u16 lkwdg02_CreateLayer();  // 255 when all ten are used or memory is short
void lkwdg02_PutLayerID(u16 v_LayerID, u16 v_Index);
u16 lkwdg02_GetIndexByLayerID(u16 v_LayerID);  // 10 when none
void lkwdg02_ClearLayer(u16 v_LayerNum);
t_ColorMain* lkwdg02_GetLayerBufferPoint(u16 v_Index);
t_AlphaMain* lkwdg02_GetLayerAlphaBufferPoint(u16 v_Index);
void lkwdg02_DestroyLayer(u16 v_Index);
void lkwdg02_DestroyALLLayer();
bool lkwdg02_CheckLayerExist();
u16 lkwdg02_GetNumberOfLayer();
void lkwdg_CopyLayerToScreen(u8 v_DstScreenID, const Position_t* p_DstPos, const t_ColorMain* p_SrcScreen,
                             const Position_t* p_SrcPos, const t_AlphaMain* p_AlphaBuf, u8 v_Rop);
void lkwdg_CopyLayerAllToScreen(u8 v_DstScreenID, const Position_t* p_DstPos, u8 v_Rop);

// The drawing's state at power-on (from lk_InitDrawData).
void lk_InitPrimData();
