#!/usr/bin/python3
"""Times OpenCV's fillPoly of a region (outer boundary and islands) into an
8-bit mask, as a reference for the grid's region fill.

Usage: opencv_fill_poly.py POLYGONS ROWS COLS REPEATS. POLYGONS is a text file:
per polygon one line "n", then n lines "x y" in node units. Prints "<best
milliseconds> <inside pixels>". Exit status 3 when OpenCV or numpy is missing.
"""
import sys
import time

try:
    import cv2
    import numpy as np
except ImportError as error:
    print("missing python module: %s" % error, file=sys.stderr)
    sys.exit(3)

SHIFT = 8  # sub-pixel bits of the vertex coordinates


def read_polygons(path):
    polygons = []
    with open(path) as handle:
        lines = handle.read().split("\n")
    k = 0
    while k < len(lines) and lines[k].strip():
        n = int(lines[k])
        pts = np.array([[float(v) for v in lines[k + 1 + m].split()] for m in range(n)])
        polygons.append(np.round(pts * (1 << SHIFT)).astype(np.int32))
        k += n + 1
    return polygons


def main():
    rows, cols, repeats = int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
    polygons = read_polygons(sys.argv[1])
    best = float("inf")
    mask = np.zeros((rows, cols), dtype=np.uint8)
    for _ in range(repeats):
        start = time.perf_counter()
        mask[:] = 0
        cv2.fillPoly(mask, polygons, 255, cv2.LINE_8, SHIFT)
        best = min(best, time.perf_counter() - start)
    print("%.3f %d" % (best * 1000.0, int(np.count_nonzero(mask))))


if __name__ == "__main__":
    main()
