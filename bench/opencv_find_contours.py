#!/usr/bin/python3
"""Times OpenCV's findContours on an 8-bit mask, as a reference for the grid
contour tracer.

Usage: opencv_find_contours.py MASK ROWS COLS REPEATS. MASK is ROWS x COLS
bytes, row-major, 0 or 255. Prints "<best milliseconds> <contours> <points>".
Exit status 3 when OpenCV or numpy is missing.
"""
import sys
import time

try:
    import cv2
    import numpy as np
except ImportError as error:
    print("missing python module: %s" % error, file=sys.stderr)
    sys.exit(3)


def main():
    rows, cols, repeats = int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
    mask = np.fromfile(sys.argv[1], dtype=np.uint8).reshape(rows, cols)
    best = float("inf")
    contours = []
    for _ in range(repeats):
        start = time.perf_counter()
        contours, _ = cv2.findContours(mask, cv2.RETR_LIST, cv2.CHAIN_APPROX_NONE)
        best = min(best, time.perf_counter() - start)
    points = sum(len(c) for c in contours)
    print("%.3f %d %d" % (best * 1000.0, len(contours), points))


if __name__ == "__main__":
    main()
