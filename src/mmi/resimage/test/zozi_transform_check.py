#!/usr/bin/env python3
"""Recomputes the block generation's dequantisation and 4x4 inverse transform with numpy from
the H.264 formulas, on the cases the dump program prints, and compares."""
import subprocess
import sys

import numpy as np

SCAN = np.array([0, 4, 1, 2, 5, 8, 12, 9, 6, 3, 7, 10, 13, 14, 11, 15])
# H.264 normalisation values v(QP % 6) for the position classes (0,0), (1,1) and the others.
V = np.array([[10, 16, 13], [11, 18, 14], [13, 20, 16], [14, 23, 18], [16, 25, 20], [18, 29, 23]])


def level_scale(qp):
    r, c = np.divmod(np.arange(16), 4)
    cls = np.where((r % 2 == 0) & (c % 2 == 0), 0, np.where((r % 2 == 1) & (c % 2 == 1), 1, 2))
    return V[qp % 6][cls]  # by raster position


def idct_1d(x):
    """One 1-D pass of the H.264 4x4 inverse transform over the first axis."""
    a = x[0] + x[2]
    b = x[0] - x[2]
    d = (x[1] >> 1) - x[3]
    e = x[1] + (x[3] >> 1)
    return np.stack([a + e, b + d, b - d, a - e])


def reference(qp, entries, pred):
    coef = np.zeros(16, dtype=np.int64)
    n = -1
    for level, run in entries:
        if level == 0:
            break
        n += 1 + run
        coef[SCAN[n]] = level
        if n == 15:
            break
    w = (coef * level_scale(qp)) << (qp // 6)
    m = w.reshape(4, 4)
    m = idct_1d(m)            # columns first: rows of the matrix combine
    m = idct_1d(m.T).T        # then each row
    v = (m.reshape(16) + 64 * pred + 32) >> 6
    if v.min() < -84 or v.max() > 339:
        return m.reshape(16), None
    return m.reshape(16), np.clip(v, 0, 255)


def main():
    lines = subprocess.run([sys.argv[1]], check=True, capture_output=True, text=True).stdout.splitlines()
    bad = 0
    for line in lines:
        head, pred, m, out = line.split("|")
        fields = head.split()
        qp = int(fields[0])
        entries = [tuple(int(v) for v in f.split(",")) for f in fields[2:]]
        pred = np.array([int(v) for v in pred.split()], dtype=np.int64)
        want_m, want_out = reference(qp, entries, pred)
        got_m = np.array([int(v) for v in m.split()], dtype=np.int64)
        got_out = None if out.strip() == "refused" else np.array([int(v) for v in out.split()])
        same = np.array_equal(want_m, got_m) and (
            (want_out is None and got_out is None) or
            (want_out is not None and got_out is not None and np.array_equal(want_out, got_out)))
        if not same:
            bad += 1
            print("differs:", line)
            print("  numpy m:", want_m.tolist(), "out:", None if want_out is None else want_out.tolist())
    print(f"{len(lines)} blocks, {bad} differ")
    return 1 if bad or len(lines) < 100 else 0


if __name__ == "__main__":
    sys.exit(main())
