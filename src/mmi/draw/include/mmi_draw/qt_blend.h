// Composition of text layers onto screen buffers, the 256-colour palette of the 8-bit layer
// format, and the projective 3 x 3 matrices behind the two perspective text styles.
#pragma once

#include "base/types.h"
#include "mmi_draw/qt.h"

extern u32 qt_ColorLookUpTable[256];   // ARGB, alpha in the top byte (255 opaque)
typedef double GimpMatrix3[3][3];      // row-major: rows 1 and 2 give x' and y', row 3 the divisor
extern GimpMatrix3 qt_trapezoid_matrix;    // narrow at the top
extern GimpMatrix3 qt_trapezoid_matrix2;   // narrow at the bottom

// Fills the palette: twelve 16-level ramps from `colours`, four colours with 16 alpha levels.
void qt_GenColorLookUpTable(const u32* colours, const u32* alpha_colours);
// Composes the w x h rectangle at (sx, sy) of src onto (dx, dy) of dst; `colour` (0xRRGGBB)
// colours the sources that are coverage masks. Returns dst.
PVIDEO_TARGET qt_BlendTarget(PVIDEO_TARGET dst, PVIDEO_TARGET src, int dx, int dy, int sx, int sy, int w, int h,
                             u32 colour);

void gimp_matrix3_identity(GimpMatrix3 m);
void gimp_matrix3_translate(GimpMatrix3 m, double x, double y);
void gimp_matrix3_scale(GimpMatrix3 m, double x, double y);
void gimp_matrix3_mult(const GimpMatrix3 a, GimpMatrix3 b);   // b = a x b
void gimp_matrix3_transform_point(const GimpMatrix3 m, double x, double y, double* nx, double* ny);
void gimp_transform_matrix_perspective(int x, int y, int width, int height, double t_x1, double t_y1, double t_x2,
                                       double t_y2, double t_x3, double t_y3, double t_x4, double t_y4,
                                       GimpMatrix3 result);
void qt_get_trapezoid_metrix();
void qt_matrix3_transform_point(int x, int y, int* ox, int* oy);
void qt_matrix3_transform_point2(int x, int y, int* ox, int* oy);
