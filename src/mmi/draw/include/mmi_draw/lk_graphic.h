// The graphic window, through which every picture of the user interface reaches a screen
// buffer, and the saved wallpaper animation: the file the settings write when the user
// sets an animation as wallpaper ("/a/images/idle/wpaper.ani", and "wpaper_dummy.ani" for
// the second selector), read frame by frame into the shared graphic buffer.
//
// Wallpaper file (docs/formats/wallpaper-animation.md): frames from offset 0, each a
// 20-byte little-endian header (x, y, w, h u16; size u32; bit_size, version u8; duration
// u16; nframe u8; two pad fields) followed by `size` bytes of pixels. The file can come
// from outside: every header, size and frame count is checked against the file and the
// buffer before use; a bad file is traced, reported non-fatal and shows nothing.
#pragma once

#include "base/types.h"
#include "mmi_core/lk_image.h"
#include "mmi_core/lk_resfile.h"
#include "mmi_draw/lk_prim.h"

// ---- graphic window -------------------------------------------------------------------------------
// Draws a bitmap into screen v_AreaId, resets gv_Opacity to 100 and, with invalid, asks for
// a refresh of the rectangle. A null Graphic does nothing at all.
void lk4_8GraphicWindow(u8 v_AreaId, s16 x_pos, s16 y_pos, s16 width, s16 height, u32 size, u8 bit_size, u8 version,
                        const u8* Graphic, u8 rop, u8 invalid);
void dsc0_05DisplayGraphic(s16 x_pos, s16 y_pos, s16 width, s16 height, u32 size, u8 bit_size, u8 version, u8 rop,
                           const u8* imageData, u8 position, u8 invalid);

// ---- the current animation -------------------------------------------------------------------------
extern s16 ax_pos, ay_pos, awidth, aheight;
extern u32 asize;
extern u8 abit_size, aversion, arop, aframe;
extern u16 aduration;
extern const u8* aGraphic;

// ---- saved wallpaper ------------------------------------------------------------------------------
constexpr char LK_WALLPAPER_FILE[] = "/a/images/idle/wpaper.ani";
constexpr char LK_WALLPAPER_DUMMY_FILE[] = "/a/images/idle/wpaper_dummy.ani";
constexpr u32 LK_WALLPAPER_HEADER_SIZE = 20;
constexpr u8 LK_WALLPAPER_SAVED = 22;
constexpr u8 LK_WALLPAPER_NONE = 26;
constexpr u32 LK_ERR_WALLPAPER_FILE = 0x86061001;  // reported non-fatal: a saved wallpaper that cannot be shown

struct FboxImage_t {
  u16 x, y, w, h;
  u32 size;      // bytes of pixels after the header
  u8 bit_size;
  u8 version;    // t_BitmapVersion
  u16 duration;  // to the next frame
  u8 nframe;     // frames in the file
};
enum : int {
  LK_WP_OK = 0,
  LK_WP_ERR_HEADER = -1,      // a header does not fit in the file
  LK_WP_ERR_FRAME = -2,       // no such frame (past the count the file gives)
  LK_WP_ERR_SIZE = -3,        // the pixels run past the file or the buffer
  LK_WP_ERR_GEOMETRY = -4,    // the picture does not fit its pixels or the screen
  LK_WP_ERR_VERSION = -5,     // a pixel format the wallpaper does not take
  LK_WP_ERR_FILE = -6,        // the file cannot be opened or read
};
// Finds frame v_Frame in a wallpaper source and checks it: LK_WP_OK with its header and the
// offset of its pixels, or a negative code.
int lk_WallpaperLocateFrame(const t_lkresReader* p_Reader, u16 v_Frame, FboxImage_t* p_Header, u32* p_PixelOffset);

// Reads the header of frame v_frameIndex of the file of selector v_lcd (0 or 1); for
// selector 0 loads it into the current-animation variables (centred in landscape). The
// header goes to p_ImgInfo when given (zero for a bad file). LK_WP_OK or a negative code.
int lk_GetImageHeader(u16 v_frameIndex, u8 v_lcd, IconTable_t* p_ImgInfo);
// The pixels of a frame of the selector-0 file in ga_GraphicBuffer, or null.
u8* lk_GetSavedWallpaperFrame(u16 v_frameIndex);
// A wallpaper's frame: the saved wallpaper (22) from its file, "none" (26) without pixels;
// other numbers are traced and have no pixels.
IconTable_t lk_GetWallpaperBitmapInfo(u8 v_WallpaperIndex, u8 v_FrameIndex, u8 v_ScreenID);
void lk_InitGraphicData();
