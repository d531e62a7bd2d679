// Text layers onto screen buffers: the palette of the 8-bit layer format, the composition
// of one target's rectangle onto another by the pair of pixel formats (a constant table of
// rows {destination, source, rule}), and the perspective matrices.
#include "mmi_draw/qt_blend.h"

#include <cstring>

u32 qt_ColorLookUpTable[256];
GimpMatrix3 qt_trapezoid_matrix;
GimpMatrix3 qt_trapezoid_matrix2;

void qt_GenColorLookUpTable(const u32* colours, const u32* alpha_colours) {
  for (int i = 0; i < 12; ++i) {
    const u32 R = (colours[i] >> 20) & 15, G = (colours[i] >> 12) & 15, B = (colours[i] >> 4) & 15;
    for (u32 j = 0; j < 16; ++j)
      qt_ColorLookUpTable[16 * i + j] = 0xFF000000u | (((R + 1) * j + 15) & 255) << 16 | (((G + 1) * j + 15) & 255) << 8 |
                                        (((B + 1) * j + 15) & 255);
  }
  for (int k = 0; k < 4; ++k)
    for (u32 j = 0; j < 16; ++j) qt_ColorLookUpTable[192 + 16 * k + j] = (alpha_colours[k] & 0xFFFFFF) | (j * 16 + 15) << 24;
}

namespace {

struct Rgb {
  int r, g, b;
};
u32 rd(const u8* p, int bytes) {
  u32 v = 0;
  std::memcpy(&v, p, size_t(bytes));
  return v;
}
void wr(u8* p, int bytes, u32 v) { std::memcpy(p, &v, size_t(bytes)); }
Rgb from565(u32 p) { return {int((p >> 11) & 31) * 8 + 7, int((p >> 5) & 63) * 4 + 3, int(p & 31) * 8 + 7}; }
u32 to565(Rgb c) { return u32((c.r >> 3) << 11 | (c.g >> 2) << 5 | (c.b >> 3)); }
Rgb from888(u32 p) { return {int((p >> 16) & 255), int((p >> 8) & 255), int(p & 255)}; }
u32 to888(Rgb c) { return u32(c.r << 16 | c.g << 8 | c.b); }
int cover(int bg, int fg, int c) { return ((255 - c) * bg + c * fg) / 256; }
Rgb cover3(Rgb bg, Rgb fg, Rgb c) { return {cover(bg.r, fg.r, c.r), cover(bg.g, fg.g, c.g), cover(bg.b, fg.b, c.b)}; }
Rgb mix(Rgb bg, Rgb fg, int a) { return {(a * fg.r + (255 - a) * bg.r) / 256, (a * fg.g + (255 - a) * bg.g) / 256, (a * fg.b + (255 - a) * bg.b) / 256}; }
u32 swap_halves(u32 p) { return p << 16 | p >> 16; }
Rgb from6642(u32 p) {
  auto w6 = [](u32 v) { return int(v) * 4 + 3; };
  return {w6(p >> 26), w6((p >> 20) & 63), w6(((p >> 16) & 15) << 2 | (p & 3))};
}
u32 to6642(Rgb c) {
  const u32 b = u32(c.b >> 2);
  return u32(c.r >> 2) << 26 | u32(c.g >> 2) << 20 | (b >> 2) << 16 | (b & 3);
}
Rgb from666(u32 p) { return {int(p >> 26) * 4 + 3, int((p >> 20) & 63) * 4 + 3, int((p >> 14) & 63) * 4 + 3}; }
u32 to666(Rgb c) { return u32(c.r >> 2) << 26 | u32(c.g >> 2) << 20 | u32(c.b >> 2) << 14; }

// One pixel: the destination word (at its format) and the source word; false when the
// source leaves the destination as it is.
typedef bool (*t_Rule)(u32* d, u32 s, Rgb colour, const u8* alpha);

bool r565_565(u32* d, u32 s, Rgb c, const u8*) {
  if (s == 0) return false;
  *d = to565(cover3(from565(*d), c, from565(s)));
  return true;
}
bool r565_palette(u32* d, u32 s, Rgb, const u8*) {
  if ((s & 255) == 255) return false;
  const u32 e = qt_ColorLookUpTable[s & 255];
  *d = to565(mix(from565(*d), from888(e), int(e >> 24)));
  return true;
}
bool r565_argb(u32* d, u32 s, Rgb, const u8*) {
  if (s == 0) return false;
  *d = to565(mix(from565(*d), from888(s), int(s >> 24)));
  return true;
}
bool r565_abgr(u32* d, u32 s, Rgb, const u8*) {
  if (s == 0) return false;
  const Rgb c = from888(s);
  *d = to565(mix(from565(*d), {c.b, c.g, c.r}, int(s >> 24)));
  return true;
}
bool r565_keyed(u32* d, u32 s, Rgb c, const u8*) {
  if (s == 0xF81F || s == 0) return false;
  const Rgb v = from565(s);
  *d = to565(cover3(from565(*d), c, {255 - v.r, v.g, 255 - v.b}));
  return true;
}
bool r565_keyed_xor(u32* d, u32 s, Rgb c, const u8*) {
  if (s == 0xF81F) return false;
  if (s < 0xF800 && (s & 31) != 31) {
    *d = s;
    return true;
  }
  *d = to565(cover3(from565(*d), c, from565(s)));
  return true;
}
bool r565_4444(u32* d, u32 s, Rgb, const u8*) {
  if (s == 0) return false;
  const int a = int(s >> 12) * 16 + 15;
  const Rgb v = {int((s >> 8) & 15) * 16 + 15, int((s >> 4) & 15) * 16 + 15, int(s & 15) * 16 + 15};
  *d = to565(mix(from565(*d), v, (s >> 12) == 15 ? 255 : a));
  return true;
}
bool r565_alpha(u32* d, u32 s, Rgb, const u8* alpha) {
  if (s == 0 || alpha == nullptr) return false;
  *d = to565(mix(from565(*d), from565(s), *alpha));
  return true;
}
bool r565_gray16(u32* d, u32 s, Rgb, const u8*) {
  *d = (s & 15) * 0x1082 + 0x0861;
  return true;
}
bool r565_gray4(u32* d, u32 s, Rgb, const u8*) {
  *d = (s & 3) * 0x4208 + 0x39E7;
  return true;
}
bool r888_cover(u32* d, u32 s, Rgb c, const u8*) {
  if ((s & 0xFFFFFF) == 0) return false;
  *d = to888(cover3(from888(*d), c, from888(s)));
  return true;
}
bool r8888_4444(u32* d, u32 s, Rgb, const u8*) {
  if (s == 0) return false;
  const Rgb v = {int((s >> 8) & 15) * 16 + 15, int((s >> 4) & 15) * 16 + 15, int(s & 15) * 16 + 15};
  *d = (*d & 0xFF000000u) | to888(mix(from888(*d), v, (s >> 12) == 15 ? 255 : int(s >> 12) * 16 + 15));
  return true;
}
bool r8888_1555(u32* d, u32 s, Rgb c, const u8*) {
  if ((s & 0x7FFF) == 0) return false;
  const Rgb v = {int((s >> 10) & 31) * 8 + 7, int((s >> 5) & 31) * 8 + 7, int(s & 31) * 8 + 7};
  *d = (*d & 0xFF000000u) | to888(cover3(from888(*d), c, v));
  return true;
}
bool r8888_keyed_xor(u32* d, u32 s, Rgb c, const u8* a) {
  u32 v = to565(from888(*d));
  if (!r565_keyed_xor(&v, s, c, a)) return false;
  *d = (*d & 0xFF000000u) | to888(from565(v));
  return true;
}
bool r8888_argb(u32* d, u32 s, Rgb, const u8*) {
  if (s == 0) return false;
  *d = (*d & 0xFF000000u) | to888(mix(from888(*d), from888(s), int(s >> 24)));
  return true;
}
bool r6642(u32* d, u32 s, Rgb c, const u8*) {
  if (s == 0) return false;
  *d = to6642(cover3(from6642(*d), c, from6642(s)));
  return true;
}
bool r666(u32* d, u32 s, Rgb c, const u8*) {
  if (s == 0) return false;
  *d = to666(cover3(from666(*d), c, from666(s)));
  return true;
}
bool r6642s_keyed(u32* d, u32 s, Rgb c, const u8*) {
  if (s == 0xFF00FF) return false;
  *d = swap_halves(to6642(cover3(from6642(swap_halves(*d)), c, from6642(swap_halves(s)))));
  return true;
}
bool r6642s(u32* d, u32 s, Rgb c, const u8*) {
  if (s == 0) return false;
  *d = swap_halves(to6642(cover3(from6642(swap_halves(*d)), c, from6642(swap_halves(s)))));
  return true;
}

constexpr int kAny = -1;
struct Pair {
  int dst, src;
  t_Rule rule;
};
constexpr Pair kPairs[] = {
    {1, 1, r565_565},      {1, 13, r565_palette},  {1, 14, r565_argb},   {1, 20, r565_keyed},
    {1, 22, r565_keyed_xor}, {1, 23, r565_4444},   {1, 28, r565_abgr},   {1, 29, r565_alpha},
    {1, 30, r565_gray16},  {1, 31, r565_gray4},    {5, kAny, r888_cover}, {7, 23, r8888_4444},
    {7, 27, r8888_1555},   {7, 22, r8888_keyed_xor}, {7, 14, r8888_argb}, {7, kAny, r888_cover},
    {9, 9, r6642},         {10, 10, r666},         {15, 21, r6642s_keyed}, {15, kAny, r6642s},
};

t_Rule rule_of(const VIDEO_TARGET* d, const VIDEO_TARGET* s) {
  for (const Pair& p : kPairs)
    if (p.dst == d->pixelType && (p.src == s->pixelType || (p.src == kAny && (p.dst != 5 || s->bpPixel == 32))))
      return p.rule;
  return nullptr;
}

// The source pixel's word: 4 or 2 bytes, one byte, or a nibble / two bits of the grey formats.
u32 source_word(const VIDEO_TARGET* s, int x, int y) {
  const u8* row = s->pPixelBuffer + y * s->pitch;
  if (s->pixelType == 30) return (row[x / 2] >> ((x & 1) ? 0 : 4)) & 15;
  if (s->pixelType == 31) return (row[x / 4] >> (6 - 2 * (x & 3))) & 3;
  return rd(row + x * s->bpPixel / 8, s->bpPixel / 8);
}

}  // namespace

PVIDEO_TARGET qt_BlendTarget(PVIDEO_TARGET dst, PVIDEO_TARGET src, int dx, int dy, int sx, int sy, int w, int h,
                             u32 colour) {
  if (dst == nullptr || src == nullptr || dst->pPixelBuffer == nullptr || src->pPixelBuffer == nullptr) return dst;
  if (dst->nScreenAngle != src->nScreenAngle) return dst;
  if (dst->nScreenAngle == 90) {
    const int ndx = dst->width - dy - h, ndy = dx, nsx = src->width - sy - h, nsy = sx;
    dx = ndx; dy = ndy; sx = nsx; sy = nsy;
    const int t = w; w = h; h = t;
  }
  const t_Rule rule = rule_of(dst, src);
  if (rule == nullptr) return dst;
  if (w > src->width) w = src->width;
  if (h > src->height) h = src->height;
  // Both rectangles inside their buffers.
  if (sx < 0) { w += sx; dx -= sx; sx = 0; }
  if (sy < 0) { h += sy; dy -= sy; sy = 0; }
  if (dx < 0) { w += dx; sx -= dx; dx = 0; }
  if (dy < 0) { h += dy; sy -= dy; dy = 0; }
  if (sx + w > src->width) w = src->width - sx;
  if (sy + h > src->height) h = src->height - sy;
  if (dx + w > dst->width) w = dst->width - dx;
  if (dy + h > dst->height) h = dst->height - dy;
  const Rgb c = {int((colour >> 16) & 255), int((colour >> 8) & 255), int(colour & 255)};
  const int db = dst->bpPixel / 8;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      u8* dp = dst->pPixelBuffer + (dy + y) * dst->pitch + (dx + x) * db;
      u32 d = rd(dp, db);
      const u8* a = src->pAlphaBuffer != nullptr ? src->pAlphaBuffer + (sy + y) * src->width + sx + x : nullptr;
      if (rule(&d, source_word(src, sx + x, sy + y), c, a)) wr(dp, db, d);
    }
  return dst;
}

// ---- matrices ------------------------------------------------------------------------------------
void gimp_matrix3_identity(GimpMatrix3 m) {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) m[i][j] = i == j ? 1.0 : 0.0;
}
void gimp_matrix3_translate(GimpMatrix3 m, double x, double y) {
  for (int j = 0; j < 3; ++j) {
    m[0][j] += x * m[2][j];
    m[1][j] += y * m[2][j];
  }
}
void gimp_matrix3_scale(GimpMatrix3 m, double x, double y) {
  for (int j = 0; j < 3; ++j) {
    m[0][j] *= x;
    m[1][j] *= y;
  }
}
void gimp_matrix3_mult(const GimpMatrix3 a, GimpMatrix3 b) {
  GimpMatrix3 r;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j];
  std::memcpy(b, r, sizeof r);
}
void gimp_matrix3_transform_point(const GimpMatrix3 m, double x, double y, double* nx, double* ny) {
  double w = m[2][0] * x + m[2][1] * y + m[2][2];
  if (w == 0.0) w = 1.0;
  *nx = (m[0][0] * x + m[0][1] * y + m[0][2]) / w;
  *ny = (m[1][0] * x + m[1][1] * y + m[1][2]) / w;
}

void gimp_transform_matrix_perspective(int x, int y, int width, int height, double t_x1, double t_y1, double t_x2,
                                       double t_y2, double t_x3, double t_y3, double t_x4, double t_y4,
                                       GimpMatrix3 result) {
  const double scalex = width > 0 ? 1.0 / width : 1.0;
  const double scaley = height > 0 ? 1.0 / height : 1.0;
  GimpMatrix3 trafo;
  // The unit square onto the quadrilateral t1 (0,0), t2 (1,0), t3 (0,1), t4 (1,1).
  const double dx1 = t_x2 - t_x4, dx2 = t_x3 - t_x4, dx3 = t_x1 - t_x2 + t_x4 - t_x3;
  const double dy1 = t_y2 - t_y4, dy2 = t_y3 - t_y4, dy3 = t_y1 - t_y2 + t_y4 - t_y3;
  if (dx3 == 0.0 && dy3 == 0.0) {
    trafo[0][0] = t_x2 - t_x1; trafo[0][1] = t_x4 - t_x2; trafo[0][2] = t_x1;
    trafo[1][0] = t_y2 - t_y1; trafo[1][1] = t_y4 - t_y2; trafo[1][2] = t_y1;
    trafo[2][0] = 0.0;         trafo[2][1] = 0.0;         trafo[2][2] = 1.0;
  } else {
    const double det = dx1 * dy2 - dy1 * dx2;
    // A degenerate quadrilateral keeps the affine part only.
    trafo[2][0] = det == 0.0 ? 0.0 : (dx3 * dy2 - dy3 * dx2) / det;
    trafo[2][1] = det == 0.0 ? 0.0 : (dx1 * dy3 - dy1 * dx3) / det;
    trafo[0][0] = t_x2 - t_x1 + trafo[2][0] * t_x2;
    trafo[0][1] = t_x3 - t_x1 + trafo[2][1] * t_x3;
    trafo[0][2] = t_x1;
    trafo[1][0] = t_y2 - t_y1 + trafo[2][0] * t_y2;
    trafo[1][1] = t_y3 - t_y1 + trafo[2][1] * t_y3;
    trafo[1][2] = t_y1;
    trafo[2][2] = 1.0;
  }
  gimp_matrix3_identity(result);
  gimp_matrix3_translate(result, -x, -y);
  gimp_matrix3_scale(result, scalex, scaley);
  gimp_matrix3_mult(trafo, result);
}

void qt_get_trapezoid_metrix() {
  gimp_transform_matrix_perspective(256, 300, 512, 512, 100, 0, 450, 0, 0, 500, 500, 500, qt_trapezoid_matrix);
  gimp_transform_matrix_perspective(256, 300, 512, 512, 0, 0, 500, 0, 100, 500, 450, 500, qt_trapezoid_matrix2);
}

void qt_matrix3_transform_point(int x, int y, int* ox, int* oy) {
  double nx, ny;
  gimp_matrix3_transform_point(qt_trapezoid_matrix, x, y, &nx, &ny);
  *ox = int(nx);
  *oy = int(ny);
}
void qt_matrix3_transform_point2(int x, int y, int* ox, int* oy) {
  double nx, ny;
  gimp_matrix3_transform_point(qt_trapezoid_matrix2, x, y, &nx, &ny);
  *ox = int(nx);
  *oy = int(ny);
}
