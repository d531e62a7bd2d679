// Helpers the soft-key bar, the title bar and the indicator line share (bars_internal.h).
#include "bars_internal.h"
#include "mmi_core/lk_image.h"
#include "mmi_core/lk_mcc.h"
#include "mmi_core/lk_rout.h"
#include "mmi_draw/lk_draw.h"
#include "mmi_draw/lk_graphic.h"
#include "mmi_draw/lk_theme.h"

t_me& lk_BarContext() { return gs_look.v_InRout != 0 ? s_me_save : gs_look.s_me; }

bool lk_BarRotated() { return lk_GetUIDirection(&gs_UIDirection) == 1; }

namespace {
struct t_BarPicture {
  s16 x, y, w, h;
  u8 version;
  const u8* bits;
};
// Resources from n 500, drawing-set pictures from 251, flash bitmaps below.
t_BarPicture lk_Picture(u16 id) {
  const u16 n = id % 1000;
  if (n >= 500) {
    if (const ImageTable_t* f = lkres_GetImageFrameInfo(id, 0)) return {f->x, f->y, f->width, f->height, f->version, f->bitmap};
  } else if (n >= 251) {
    if (const t_OGM_Image* o = lk_GetImageInfoOgm(id); o != nullptr && o->p_FirstImg != nullptr) {
      const IconTable_t& f = o->p_FirstImg->s_ImageTable;
      return {f.x, f.y, f.width, f.height, f.version, f.bitmap};
    }
  } else if (const t_Image2* b = lk_GetImageInfoBin(id, 0)) {
    const IconTable_t& f = b->s_Image;
    return {f.x, f.y, f.width, f.height, f.version, f.bitmap};
  }
  return {0, 0, 0, 0, 0, nullptr};
}
}  // namespace

bool lk_BarImageSize(u16 id, s16* w, s16* h) {
  if (id == 0) return false;
  const t_BarPicture p = lk_Picture(id);
  if (p.bits == nullptr) return false;
  if (w != nullptr) *w = p.w;
  if (h != nullptr) *h = p.h;
  return true;
}

void lk_BarImage(u16 id, s16 x, s16 y, u8 screen, u8 rop) {
  if (id == 0) return;
  const t_BarPicture p = lk_Picture(id);
  if (p.bits == nullptr) return;
  lk4_8GraphicWindow(screen, x < 0 ? p.x : x, y < 0 ? p.y : y, p.w, p.h, u32(p.w) * u32(p.h) * 2, 4, p.version,
                     p.bits, rop, 0);
  lcd_SetWorkingScreen(LCD_SCREEN1);
}

void lk_BarBlend(const Position_t& pos, u8 widget, u8 screen) {
  lk_MakeTransparentScreenColor(&pos, 0, FOGGYTYPE_TRANSPARENT, lkwdg3_56GetWidgetOpacity(widget), screen,
                                lkwdg3_53GetWidgetColor(widget));
}
