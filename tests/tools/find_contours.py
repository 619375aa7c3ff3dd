#!/usr/bin/python3
"""Marching squares of scikit-image on a 0/1 node mask, as a reference for
the grid contour tracer.

Usage: find_contours.py MASK OUT low|high. MASK: first line "nx ny", then nx
lines of ny digits 0 or 1 (node (i, j) is digit j of line i). The third
argument says which side is fully connected at saddles: "low" joins the
unmarked nodes there, "high" the marked ones. OUT: one line per contour,
"<closed 0/1> <absolute area> <distinct points>", in index units.
Exit status 3 when scikit-image or numpy is missing.
"""
import sys

try:
    import numpy as np
    from skimage import measure
except ImportError as error:
    print("missing python module: %s" % error, file=sys.stderr)
    sys.exit(3)


def read_mask(path):
    with open(path) as f:
        nx, ny = (int(v) for v in f.readline().split())
        rows = [f.readline().strip() for _ in range(nx)]
    mask = np.array([[int(c) for c in row] for row in rows], dtype=float)
    assert mask.shape == (nx, ny)
    return mask


def shoelace(points):
    x, y = points[:, 0], points[:, 1]
    return 0.5 * abs(np.dot(x, np.roll(y, -1)) - np.dot(y, np.roll(x, -1)))


def main():
    mask = read_mask(sys.argv[1])
    contours = measure.find_contours(mask, 0.5, fully_connected=sys.argv[3])
    with open(sys.argv[2], "w") as out:
        for c in contours:
            closed = len(c) > 1 and np.allclose(c[0], c[-1])
            distinct = len({(round(p[0], 6), round(p[1], 6)) for p in c})
            area = shoelace(c[:-1]) if closed else 0.0
            out.write("%d %.6f %d\n" % (closed, area, distinct))


if __name__ == "__main__":
    main()
