// Finding and checking a frame of the saved wallpaper animation over any byte source (the
// file on the volume, or a fuzzer's bytes). Nothing from the source is used unchecked:
// each header must lie wholly in the source, each frame's pixels too, the frame asked for
// must be within the count the first header gives, and the picture must fit the screen,
// its own pixels and the graphic buffer it is read into.
#include "mmi_draw/lk_graphic.h"

namespace {

constexpr u32 kMaxSide = 320;

bool read_header(const t_lkresReader* r, u32 offset, FboxImage_t* h) {
  if (offset > r->v_Size || r->v_Size - offset < LK_WALLPAPER_HEADER_SIZE) return false;
  u8 b[LK_WALLPAPER_HEADER_SIZE];
  if (r->read_at(r->p_Ctx, offset, b, sizeof b) != int(sizeof b)) return false;
  const auto u16le = [&](int i) { return u16(b[i] | (b[i + 1] << 8)); };
  h->x = u16le(0);
  h->y = u16le(2);
  h->w = u16le(4);
  h->h = u16le(6);
  h->size = u32(b[8]) | (u32(b[9]) << 8) | (u32(b[10]) << 16) | (u32(b[11]) << 24);
  h->bit_size = b[12];
  h->version = b[13];
  h->duration = u16le(14);
  h->nframe = b[16];
  return true;
}

// Bytes per pixel of the formats a wallpaper frame may take; 0 for any other.
u32 bytes_per_pixel(u8 version) {
  switch (version) {
    case BITMAP_16BIT_COLOR:
    case BITMAP_16TO18BIT_COLOR: return 2;
    case BITMAP_RGB565_ALPHA_COMPRESSION: return 3;
    default: return 0;
  }
}

}  // namespace

int lk_WallpaperLocateFrame(const t_lkresReader* r, u16 frame, FboxImage_t* out, u32* p_PixelOffset) {
  if (r == nullptr || r->read_at == nullptr || out == nullptr || p_PixelOffset == nullptr) return LK_WP_ERR_FILE;
  FboxImage_t h{};
  if (!read_header(r, 0, &h)) return LK_WP_ERR_HEADER;
  if (h.nframe == 0 || frame >= h.nframe) return LK_WP_ERR_FRAME;
  u64 offset = 0;
  for (u16 k = 0;; ++k) {
    if (offset > r->v_Size || !read_header(r, u32(offset), &h)) return LK_WP_ERR_HEADER;
    const u64 pixels = offset + LK_WALLPAPER_HEADER_SIZE;
    if (u64(h.size) > r->v_Size - pixels) return LK_WP_ERR_SIZE;
    if (k == frame) {
      *p_PixelOffset = u32(pixels);
      break;
    }
    offset = pixels + h.size;
  }
  const u32 bpp = bytes_per_pixel(h.version);
  if (bpp == 0) return LK_WP_ERR_VERSION;
  if (h.size > LK_GRAPHIC_BUFFER_SIZE) return LK_WP_ERR_SIZE;
  if (h.w == 0 || h.h == 0 || h.w > kMaxSide || h.h > kMaxSide || u32(h.x) + h.w > kMaxSide || u32(h.y) + h.h > kMaxSide ||
      u64(h.w) * h.h * bpp > h.size)
    return LK_WP_ERR_GEOMETRY;
  *out = h;
  return LK_WP_OK;
}
