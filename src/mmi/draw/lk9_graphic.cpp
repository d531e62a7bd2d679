// The graphic window and the saved wallpaper animation (see mmi_draw/lk_graphic.h).
#include <cstring>

#include "fat/dod4.h"
#include "init/defense.h"
#include "mmi_core/lk.h"
#include "mmi_core/lk_oem.h"
#include "mmi_draw/lk_graphic.h"
#include "storage/ffs.h"
#include "trace/trace.h"

s16 ax_pos, ay_pos, awidth, aheight;
u32 asize;
u8 abit_size, aversion, arop, aframe;
u16 aduration;
const u8* aGraphic;

void lk_InitGraphicData() {
  ax_pos = ay_pos = awidth = aheight = 0;
  asize = 0;
  abit_size = aversion = arop = aframe = 0;
  aduration = 0;
  aGraphic = nullptr;
}

// ---- graphic window -------------------------------------------------------------------------------
void dsc0_05DisplayGraphic(s16 x, s16 y, s16 w, s16 h, u32 size, u8 bit_size, u8 version, u8 rop, const u8* data,
                           u8 position, u8 invalid) {
  (void)invalid;
  if (data == nullptr) return;
  lcd_SetWorkingScreen(position);
  lcd_DrawBitmap(x, y, Bitmap_t{w, h, size, bit_size, version, data}, rop);
}

void lk4_8GraphicWindow(u8 area, s16 x, s16 y, s16 w, s16 h, u32 size, u8 bit_size, u8 version, const u8* graphic,
                        u8 rop, u8 invalid) {
  if (graphic == nullptr) return;
  dsc0_05DisplayGraphic(x, y, w, h, size, bit_size, version, rop, graphic, area, invalid);
  gv_Opacity = 100;
  if (invalid != 0) lkoem31_LcdInvalidate(u16(x), u16(y), u16(w), u16(h), 0, 0);
}

// ---- saved wallpaper ------------------------------------------------------------------------------
namespace {

struct t_WallpaperFile {
  int fd = -1;
  t_lkresReader reader{};
};
int read_at(void* ctx, u32 offset, u8* dst, u32 len) {
  const int fd = *static_cast<int*>(ctx);
  if (dod4_lseek(fd, s32(offset), tffs::FS_SEEK_SET) < 0) return -1;
  return dod4_read(fd, dst, len);
}

bool open_wallpaper(u8 lcd, t_WallpaperFile* f) {
  f->fd = dod4_open(lcd == 0 ? LK_WALLPAPER_FILE : LK_WALLPAPER_DUMMY_FILE, tffs::FS_O_RDONLY);
  if (f->fd < 0) return false;
  const int end = dod4_lseek(f->fd, 0, tffs::FS_SEEK_END);
  if (end < 0) {
    dod4_close(f->fd);
    return false;
  }
  f->reader = t_lkresReader{&f->fd, u32(end), read_at};
  return true;
}

// A frame found and checked in the selector's file; the file stays open on success.
int locate(u8 lcd, u16 frame, t_WallpaperFile* f, FboxImage_t* h, u32* pixels) {
  const int rc = open_wallpaper(lcd, f) ? lk_WallpaperLocateFrame(&f->reader, frame, h, pixels) : LK_WP_ERR_FILE;
  if (rc != LK_WP_OK) {
    if (f->fd >= 0) dod4_close(f->fd);
    f->fd = -1;
    tra1_3trace(LK_PROCESS, "lk_GetImageHeader | [ERR] frame %u of %s: %d", unsigned(frame),
                lcd == 0 ? LK_WALLPAPER_FILE : LK_WALLPAPER_DUMMY_FILE, rc);
    din3_0GeneralDefense(DIN_NON_FATAL, LK_ERR_WALLPAPER_FILE, 0, 0);
  }
  return rc;
}

}  // namespace

int lk_GetImageHeader(u16 frame, u8 lcd, IconTable_t* p_ImgInfo) {
  t_WallpaperFile f;
  FboxImage_t h{};
  u32 pixels = 0;
  const int rc = locate(lcd, frame, &f, &h, &pixels);
  if (rc == LK_WP_OK) dod4_close(f.fd);
  else h = FboxImage_t{};
  if (lcd == 0 && rc == LK_WP_OK) {
    ax_pos = lk_IsHorizontalUI() != 0 ? s16((320 - h.w) / 2) : s16(h.x);
    ay_pos = s16(h.y);
    awidth = s16(h.w);
    aheight = s16(h.h);
    asize = h.size;
    abit_size = h.bit_size;
    aversion = h.version;
    aduration = h.duration;
    arop = 0;
  }
  if (p_ImgInfo != nullptr) {
    *p_ImgInfo = IconTable_t{};
    if (lcd == 0) {
      *p_ImgInfo = IconTable_t{s16(h.x), s16(h.y), s16(h.w), s16(h.h), h.size, h.bit_size, h.version, nullptr, h.duration};
      tra1_3trace(LK_PROCESS, "lk_GetImageHeader | %d,%d,%d,%d size:%u frame:%u", h.x, h.y, h.w, h.h, unsigned(h.size),
                  unsigned(frame));
    }
  }
  return rc;
}

u8* lk_GetSavedWallpaperFrame(u16 frame) {
  t_WallpaperFile f;
  FboxImage_t h{};
  u32 pixels = 0;
  if (locate(0, frame, &f, &h, &pixels) != LK_WP_OK) return nullptr;
  const int n = read_at(&f.fd, pixels, ga_GraphicBuffer, h.size);
  dod4_close(f.fd);
  if (n != int(h.size)) {
    tra1_3trace(LK_PROCESS, "lk_GetSavedWallpaperFrame | [ERR] read %d of %u (errno %d)", n, unsigned(h.size), dod4_errno());
    din3_0GeneralDefense(DIN_NON_FATAL, LK_ERR_WALLPAPER_FILE, 0, 0);
    return nullptr;
  }
  return ga_GraphicBuffer;
}

IconTable_t lk_GetWallpaperBitmapInfo(u8 index, u8 frame, u8 screen) {
  (void)screen;
  const bool horizontal = lk_IsHorizontalUI() != 0;
  IconTable_t t{0, 0, s16(horizontal ? 320 : 240), s16(horizontal ? 240 : 320), 0, 4, 0, nullptr, 0xFFFF};
  switch (index) {
    case LK_WALLPAPER_SAVED: {
      IconTable_t h{};
      if (lk_GetImageHeader(frame, 0, &h) != LK_WP_OK) return t;  // nothing to show
      t = h;
      t.bitmap = lk_GetSavedWallpaperFrame(frame);
      return t;
    }
    case LK_WALLPAPER_NONE:
      t.size = 0, t.version = LK_IMAGE_RAW;
      return t;
    default:
      tra1_3trace(LK_PROCESS, "lk_GetWallpaperBitmapInfo(v_WallpaperIndex:%d %d)", index, frame);
      return t;
  }
}
