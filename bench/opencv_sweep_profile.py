#!/usr/bin/python3
"""Times OpenCV's version of a filled sweep with the linear section: fillPoly
of the outline into a mask, the Euclidean distance transform of the outside,
and the tent profile (height H inside, falling linearly to 0 at width W
outside), as a reference for the sweep builder.

Usage: opencv_sweep_profile.py POLYGON ROWS COLS CELL W H REPEATS. POLYGON is
a text file: one line "n", then n lines "x y" in node units. Prints "<best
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


def read_polygon(path):
    with open(path) as handle:
        lines = handle.read().split("\n")
    n = int(lines[0])
    pts = np.array([[float(v) for v in lines[1 + m].split()] for m in range(n)])
    return np.round(pts * (1 << SHIFT)).astype(np.int32)


def sweep_profile(polygon, mask, cell, width, height):
    mask[:] = 0
    cv2.fillPoly(mask, [polygon], 255, cv2.LINE_8, SHIFT)
    dist = cv2.distanceTransform(cv2.bitwise_not(mask), cv2.DIST_L2, cv2.DIST_MASK_PRECISE)
    tent = np.maximum(0.0, height * (1.0 - dist * (cell / width)))
    return np.where(mask != 0, np.float32(height), tent.astype(np.float32))


def main():
    rows, cols = int(sys.argv[2]), int(sys.argv[3])
    cell, width, height, repeats = float(sys.argv[4]), float(sys.argv[5]), float(sys.argv[6]), int(sys.argv[7])
    polygon = read_polygon(sys.argv[1])
    mask = np.zeros((rows, cols), dtype=np.uint8)
    best = float("inf")
    for _ in range(repeats):
        start = time.perf_counter()
        sweep_profile(polygon, mask, cell, width, height)
        best = min(best, time.perf_counter() - start)
    print("%.3f %d" % (best * 1000.0, int(np.count_nonzero(mask))))


if __name__ == "__main__":
    main()
