#!/usr/bin/python3
"""FreeType's own rendering of glyphs, through python3-freetype, for the font engine's tests.

  ft_reference.py FONT LOAD_FLAGS < requests

Each request line is "WIDTH HEIGHT CODE"; each answer line is
"rows width pitch left top advance HEX", HEX the coverage bytes row by row (width bytes
per row, no padding)."""
import sys

import freetype

face = freetype.Face(sys.argv[1])
flags = int(sys.argv[2])
for line in sys.stdin:
    if not line.strip():
        continue
    w, h, code = (int(v) for v in line.split())
    face.set_pixel_sizes(w, h)
    face.load_char(code, flags | freetype.FT_LOAD_RENDER)
    g = face.glyph
    bm = g.bitmap
    data = bytes(bm.buffer)
    rows = b"".join(data[r * bm.pitch:r * bm.pitch + bm.width] for r in range(bm.rows))
    print(bm.rows, bm.width, bm.pitch, g.bitmap_left, g.bitmap_top, (g.advance.x + 32) >> 6, rows.hex() or "-")
    sys.stdout.flush()
