#!/usr/bin/env python3
"""The drawing's reference: computes the scenes of lk_draw_scenes.txt from the drawing rules
(blend, alpha accumulation, rotation, pixel operations, image storage, layers, copies) with
numpy, and compares them pixel for pixel with the buffers the drawing test wrote.

usage: lk_draw_reference.py SCENES DUMP_DIR      exit status 0 when every dump matches
"""
import os
import sys

import numpy as np

W, H = 240, 320
KEY = 0xF81F
SHADOW = 0x780F


def blend(d, s, a):
    """d + ((s - d) * a >> 8) on each 5- or 6-bit channel (flooring shift)."""
    d = np.asarray(d, dtype=np.int64)
    s = np.asarray(s, dtype=np.int64)
    a = np.asarray(a, dtype=np.int64)
    out = np.zeros(np.broadcast(d, s, a).shape, dtype=np.int64)
    for shift, mask in ((11, 0x1F), (5, 0x3F), (0, 0x1F)):
        dc = (d >> shift) & mask
        sc = (s >> shift) & mask
        out |= (dc + (((sc - dc) * a) >> 8)) << shift
    return out


def accumulate(alpha, a):
    alpha = np.asarray(alpha, dtype=np.int64)
    a = np.clip(np.asarray(a, dtype=np.int64), 0, 255)
    return np.where(alpha == 0, a, alpha + ((255 - alpha) * a) // 255)


def trunc_div(a, b):
    q = abs(a) // abs(b)
    return q if (a >= 0) == (b > 0) else -q


class Lcg:
    def __init__(self, seed):
        self.state = seed

    def next(self):
        self.state = (self.state * 1103515245 + 12345) & 0x7FFFFFFF
        return self.state >> 8

    def pixel(self):
        v = self.next() & 0xFFFF
        return KEY if v % 7 == 0 else v

    def alpha(self):
        a = self.next() & 0xFF
        return 255 if a % 5 == 0 else 0 if a % 5 == 1 else a


class Machine:
    def __init__(self):
        self.start()

    def start(self):
        y, x = np.mgrid[0:H, 0:W]
        self.screens = np.stack([((x * 0x0841) ^ (y * 0x01F3) ^ (s * 0x1111)) & 0xFFFF for s in range(9)]).astype(np.int64)
        self.alpha = np.zeros((H, W), dtype=np.int64)
        self.landscape = False
        self.opacity = 100
        self.work = 0
        self.layers = []

    # Logical pixel (x, y) of a 240 x 320 screen to its physical (row, col).
    def place(self, lx, ly):
        if self.landscape:
            return lx, W - 1 - ly
        return ly, lx

    def item(self, x, y, w, h):
        """The item's pixels in source order: (source index, row, col) inside the buffer."""
        out = []
        for r in range(h):
            for c in range(w):
                row, col = self.place(x + c, y + r)
                if 0 <= row < H and 0 <= col < W:
                    out.append((r * w + c, row, col))
        return out

    def has_alpha(self, s):
        return s in (3, 7)

    def colour_item(self, s, x, y, w, h, colour, opc, rop):
        if w <= 0 or h <= 0 or not 0 <= s <= 8:
            return
        px = self.item(x, y, w, h)
        if not px:
            return
        rows = np.array([p[1] for p in px])
        cols = np.array([p[2] for p in px])
        scr = self.screens[s]
        dst = scr[rows, cols]
        col = (~dst & 0xFFFF) if rop == 3 else np.full(dst.shape, colour, dtype=np.int64)
        if opc >= 255:
            scr[rows, cols] = col
        elif opc > 0:
            scr[rows, cols] = blend(dst, col, opc)
        if self.has_alpha(s):
            self.alpha[rows, cols] = accumulate(self.alpha[rows, cols], opc)

    # ---- commands ------------------------------------------------------------------------------------
    def fill(self, s, x, y, w, h, c, rop):
        self.colour_item(s, x, y, w, h, c, 255, rop)

    def fog(self, s, x, y, w, h, pct, c):
        opc = pct * 255 // 100
        if opc > 0:
            self.colour_item(s, x, y, w, h, c & 0xFFFF, opc, 0)

    def grad(self, s, x, y, w, h, gtype, tsrc, tdst, csrc, cdst):
        ts, td = tsrc * 255 // 100, tdst * 255 // 100
        length = h if gtype == 1 else w
        if length == 0:
            return

        def widen(c):
            return [(c >> 8) & 0xF8, (c >> 3) & 0xFC, (c & 0x1F) << 3]

        def ramp(f, t):
            delta = abs(t - f)
            rem = delta % length
            step = 0
            if delta:
                step = delta // length + (1 if rem else 0)
                if t < f:
                    step = -step
            return {"start": f, "cur": f, "step": step, "rem": rem}

        src, dst = widen(csrc & 0xFFFF), widen(cdst & 0xFFFF)
        ramps = [ramp(a, b) for a, b in zip(src, dst)] + [ramp(ts, td)]
        diff = max([abs(a - b) for a, b in zip(src, dst)] + [abs(ts - td)])
        if diff == 0:
            return
        band = length // diff if length > diff else 1
        for i in range(0, length, band):
            r, g, b, t = (rp["cur"] for rp in ramps)
            if t != 0:
                colour = ((r & 0xF8) << 8) | ((g & 0xFC) << 3) | ((b >> 3) & 0x1F)
                if gtype == 1:
                    self.colour_item(s, x, y + i, w, band, colour, t, 0)
                else:
                    self.colour_item(s, x + i, y, band, h, colour, t, 0)
            for rp in ramps:
                rp["cur"] += rp["step"]
                if rp["rem"] and rp["cur"] == rp["start"] + rp["step"] * rp["rem"]:
                    rp["step"] += -1 if rp["step"] > 0 else 1

    def ellipse(self, s, x0, y0, w, h, pen, colour):
        a, b = trunc_div(w, 2), trunc_div(h, 2)
        if a == 0 or b == 0:
            return
        cx, cy = x0 + a, y0 + b
        a2, b2 = a * a, b * b

        def plot(x, y):
            for px, py in ((cx - x, cy + y), (cx + x, cy + y), (cx - x, cy - y), (cx + x, cy - y)):
                self.colour_item(s, px, py, pen, pen, colour, 255, 0)

        x, y = 0, b
        d, dx, dy = b2 - a2 * b + (a2 >> 2), 0, 2 * a2 * b
        while dx < dy:
            plot(x, y)
            if d > 0:
                y -= 1
                dy -= 2 * a2
                d -= dy
            x += 1
            dx += 2 * b2
            d += dx + b2
        d += trunc_div(3 * (a2 - b2), 2) - trunc_div(dx + dy, 2)
        while y >= 0:
            plot(x, y)
            if d < 0:
                x += 1
                dx += 2 * b2
                d += dx
            dy -= 2 * a2
            d += a2 - dy
            y -= 1

    def frame(self, x, y, w, h):
        for bx, by, bw, bh in ((x, y, w, 2), (x, y + h - 2, w, 2), (x, y, 2, h), (x + w - 2, y, 2, h)):
            self.fill(0, bx, by, bw, bh, 0x8410, 0)
        self.fill(0, x + 1, y + 1, w - 3, 1, 0x0000, 0)
        self.fill(0, x + 1, y + 1, 1, h - 3, 0x0000, 0)
        self.fill(0, x + 2, y + h - 2, w - 3, 1, 0xC618, 0)
        self.fill(0, x + w - 2, y + 2, 1, h - 3, 0xC618, 0)

    def fogbox(self, s, x, y, w, h, width, pct, colour, up, bottom, left, right):
        if w < 2 * width or h < 2 * width:
            return
        top, low = (width if up else 0), (width if bottom else 0)
        if up:
            self.fog(s, x, y, w, width, pct, colour)
        if bottom:
            self.fog(s, x, y + h - width, w, width, pct, colour)
        if left:
            self.fog(s, x, y + top, width, h - top - low, pct, colour)
        if right:
            self.fog(s, x + w - width, y + top, width, h - top - low, pct, colour)

    def interval(self, ox, oy, ow, oh, ix, iy, iw, ih, oc, ic, fill_out, fill_in):
        if fill_out:
            for bx, by, bw, bh in ((ox, oy, ow, iy - oy), (ox, iy + ih, ow, oy + oh - iy - ih), (ox, iy, ix - ox, ih),
                                   (ix + iw, iy, ox + ow - ix - iw, ih)):
                if bw > 0 and bh > 0:
                    self.fill(0, bx, by, bw, bh, oc, 0)
        if fill_in:
            self.fill(0, ix, iy, iw, ih, ic, 0)

    def veil(self, x, y, w, h, kind):
        if kind == 3:
            self.fog(0, x, y, w, h, 50, 0xFFFF)

    def darkfog(self, x, y, w, h):
        self.fog(0, x, y, w, h, 60, 0x0000)

    def set_alpha(self, x, y, w, h, a):
        mw, mh = (320, 240) if self.landscape else (240, 320)
        if w <= 0 or h <= 0 or x < 0 or y < 0 or x >= mw or y >= mh:
            return
        w, h = min(w, mw - x), min(h, mh - y)
        for i in range(h):
            for j in range(w):
                row, col = self.place(x + j, y + i)
                self.alpha[row, col] = a

    # ---- bitmaps --------------------------------------------------------------------------------------
    def put(self, s, row, col, o, op, t, bg, k, a):
        """One source pixel O through a pixel operation (0, 7, 33, 48) onto screen s."""
        scr = self.screens[s]
        if self.has_alpha(s):
            if op == 0:
                scr[row, col] = o
                self.alpha[row, col] = 0 if o == k else 255
            elif op in (7, 33) and o != k:
                scr[row, col] = o
                self.alpha[row, col] = 255
            return
        if op == 0:
            scr[row, col] = o
        elif op in (7, 33) and o != k:
            if a >= 255:
                scr[row, col] = o
            elif a > 0:
                scr[row, col] = int(blend(scr[row, col], o, a))

    def bitmap(self, version, x, y, w, h, rop, seed):
        g = Lcg(seed)
        s = self.work
        bands = (h + 7) // 8
        if version in (1, 3, 4):
            n = bands * w * (1 if version == 1 else 2)
            data = [g.next() & 0xFF for _ in range(n)]
            t, bg, k = 0x0000, 0xFFFF, KEY
            if version == 1 and rop == 7:
                t, k = 0x0000, 0xFFFF  # the global tint is black
            elif version == 1 and rop == 4:
                t, bg = 0xFFFF, 0x0000
            if version == 1:
                levels = [bg, t]
            else:
                contrast = 0xFFFF if (((t >> 8) & 0xF8) + ((t >> 3) & 0xFC) + ((t & 0x1F) << 3)) < 384 else 0
                levels = [KEY if k == KEY else bg, int(blend(t, contrast, 0xA8)), int(blend(t, contrast, 0x54)), t]
            for src, row, col in self.item(x, y, w, h):
                r, c = divmod(src, w)
                band, bit = divmod(r, 8)
                if version == 1:
                    level = (data[band * w + c] >> bit) & 1
                else:
                    base = band * w * 2 + c * 2
                    level = ((data[base] >> bit) & 1) | (((data[base + 1] >> bit) & 1) << 1)
                self.put(s, row, col, levels[level], 33, t, bg, k, 255)
        elif version == 2:
            # A one-bit glyph in black through the glyph drawer: its effect passes first (the
            # outline at the eight neighbours, or the shadow), then the glyph; 0 bits are the key.
            data = [g.next() & 0xFF for _ in range(bands * w)]
            a = self.opacity * 255 // 100
            passes = []
            if rop in (0x11, 0x12):
                edge = 0xFFFF if rop == 0x11 else 0x0000
                passes = [(dx, dy, edge) for dy in (-1, 0, 1) for dx in (-1, 0, 1) if dx or dy]
            elif rop in (0x13, 0x14):
                passes = [(1, 1, 0xFFFF if rop == 0x13 else 0x0000)]
            passes.append((0, 0, 0x0000))
            for dx, dy, tint in passes:
                for src, row, col in self.item(x + dx, y + dy, w, h):
                    r, c = divmod(src, w)
                    band, bit = divmod(r, 8)
                    o = tint if (data[band * w + c] >> bit) & 1 else KEY
                    self.put(s, row, col, o, 33, tint, KEY, KEY, a)
        elif version in (5, 6, 7, 9):
            data = [g.pixel() for _ in range(w * h)]
            k = 0xFFFF if rop == 7 else KEY
            a = self.opacity * 255 // 100
            for src, row, col in self.item(x, y, w, h):
                self.put(s, row, col, data[src], rop, 0, 0xFFFF, k, a)
        elif version == 8:
            data = []
            for _ in range(w * h):
                data.append((g.pixel(), g.alpha()))
            scr = self.screens[s]
            for src, row, col in self.item(x, y, w, h):
                o, va = data[src]
                if self.has_alpha(s):
                    scr[row, col] = o if rop == 48 else int(blend(scr[row, col], o, va))
                    self.alpha[row, col] = int(accumulate(self.alpha[row, col], va))
                else:
                    scr[row, col] = int(blend(scr[row, col], o, va))
        # any other version has no drawer

    def layer(self, x, y, w, h, seed):
        g = Lcg(seed)
        pix = np.zeros(W * H, dtype=np.int64)
        alp = np.zeros(W * H, dtype=np.int64)
        for i in range(W * H):
            pix[i] = g.pixel()
            alp[i] = g.alpha()
        self.layers.append((pix.reshape(H, W), alp.reshape(H, W)))
        w, h = min(w, W - x), min(h, H - y)
        scr = self.screens[0]
        for pix, alp in self.layers:
            d = scr[y:y + h, x:x + w]
            s = pix[y:y + h, x:x + w]
            a = alp[y:y + h, x:x + w]
            scr[y:y + h, x:x + w] = np.where(a == 255, s, np.where(a == 0, d, blend(d, s, a)))

    def copy(self, d, dx, dy, s, sx, sy, w, h, rop):
        mw, mh = (320, 240) if self.landscape else (240, 320)
        if not (0 <= d <= 8 and 0 <= s <= 8):
            return
        if dx >= mw or dy >= mh or sx >= mw or sy >= mh or w <= 0 or h <= 0:
            return
        w = min(w, mw - dx, mw - sx)
        h = min(h, mh - dy, mh - sy)
        rr, cc = np.mgrid[0:h, 0:w]
        drow, dcol = self.place(dx + cc, dy + rr)
        srow, scol = self.place(sx + cc, sy + rr)
        dst = self.screens[d]
        src = self.screens[s].copy()
        if rop != 0x21:
            dst[drow, dcol] = src[srow, scol]
        elif s == 3 and d == 0:
            sv = src[drow, dcol] if self.landscape else src[srow, scol]
            b = self.screens[1][drow, dcol]
            a = self.alpha[drow, dcol]
            dst[drow, dcol] = np.where((sv == KEY) | (a == 0), b, np.where(a == 255, sv, blend(b, sv, a)))
        else:
            sv = src[srow, scol]
            cur = dst[drow, dcol]
            dst[drow, dcol] = np.where(sv == KEY, cur, np.where(sv == SHADOW, blend(cur, 0, 127), sv))


def load(path, dtype, shape):
    return np.fromfile(path, dtype=dtype).astype(np.int64).reshape(shape)


def compare(what, expected, actual):
    bad = np.argwhere(expected != actual)
    if len(bad) == 0:
        return True
    print(f"{what}: {len(bad)} pixels differ")
    for row, col in bad[:8]:
        print(f"  (x {col}, y {row}): reference 0x{int(expected[row, col]):04X}, drawn 0x{int(actual[row, col]):04X}")
    return False


def main():
    scenes, dumps = sys.argv[1], sys.argv[2]
    m = Machine()
    scene = None
    ok = True
    compared = 0
    for line in open(scenes):
        words = line.split()
        if not words or words[0].startswith("#"):
            continue
        cmd, args = words[0], [int(w, 0) for w in words[1:]] if words[0] != "scene" else words[1:]
        if cmd == "scene":
            scene = args[0]
            m.start()
        elif cmd == "dir":
            m.landscape = args[0] == 1
        elif cmd == "work":
            m.work = args[0]
        elif cmd == "opacity":
            m.opacity = args[0]
        elif cmd == "alpha":
            m.set_alpha(*args)
        elif cmd == "dump":
            s = args[0]
            drawn = load(os.path.join(dumps, f"{scene}_{s}.bin"), "<u2", (H, W))
            ok &= compare(f"{scene}: screen {s}", m.screens[s], drawn)
            if s in (3, 7):
                drawn_alpha = load(os.path.join(dumps, f"{scene}_{s}_alpha.bin"), np.uint8, (H, W))
                ok &= compare(f"{scene}: alpha plane", m.alpha, drawn_alpha)
            compared += 1
        else:
            getattr(m, cmd)(*args)
    print(f"{compared} buffers compared with the reference: {'equal' if ok else 'DIFFERENT'}")
    return 0 if ok and compared > 0 else 1


if __name__ == "__main__":
    sys.exit(main())
