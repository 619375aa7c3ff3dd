#!/usr/bin/python3
"""Times numpy making a relief's heights from an RGB picture, as a reference
for the relief build: the weighted grey, inverted, scaled to a height and
placed into a grid of zeros one node wider and taller than the picture.

Usage: numpy_relief.py PICTURE ROWS COLS WR WG WB HEIGHT REPEATS. PICTURE is
ROWS x COLS x 3 bytes, red, green, blue, top row first. Prints
"<best milliseconds> <sum of the heights>".
Exit status 3 when numpy is missing.
"""
import sys
import time

try:
    import numpy as np
except ImportError as error:
    print("missing python module: %s" % error, file=sys.stderr)
    sys.exit(3)


def main(argv):
    rows, cols = int(argv[2]), int(argv[3])
    wr, wg, wb = (int(v) for v in argv[4:7])
    height, repeats = float(argv[7]), int(argv[8])
    rgb = np.fromfile(argv[1], dtype=np.uint8).reshape(rows, cols, 3)
    best = float("inf")
    grid = None
    for _ in range(repeats):
        start = time.perf_counter()
        channels = 255 - rgb.astype(np.int32)
        grey = ((channels[..., 0] * wr + channels[..., 1] * wg + channels[..., 2] * wb) // 765).astype(np.uint8)
        grid = np.zeros((cols + 1, rows + 1), dtype=np.float32)
        # Node (i, j) is pixel (i, j) counted from the bottom row.
        grid[:cols, :rows] = (grey[::-1].T / 255.0 * height).astype(np.float32)
        best = min(best, time.perf_counter() - start)
    print("%.3f %.17g" % (best * 1000.0, float(grid.sum(dtype=np.float64))))


if __name__ == "__main__":
    main(sys.argv)
