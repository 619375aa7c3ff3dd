#!/usr/bin/python3
"""Times numpy's weighted grey of an RGB picture, as a reference for the
relief converter's grey conversion.

Usage: numpy_grey.py PICTURE ROWS COLS WR WG WB REPEATS OUT. PICTURE is
ROWS x COLS x 3 bytes, red, green, blue. Computes
((R*WR + G*WG + B*WB) / 255 / 3) truncated to bytes, writes the grey of the
last run to OUT (ROWS x COLS bytes) and prints "<best milliseconds>".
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
    wr, wg, wb, repeats = (int(v) for v in argv[4:8])
    rgb = np.fromfile(argv[1], dtype=np.uint8).reshape(rows, cols, 3)
    best = float("inf")
    grey = None
    for _ in range(repeats):
        start = time.perf_counter()
        channels = rgb.astype(np.int32)
        grey = ((channels[..., 0] * wr + channels[..., 1] * wg + channels[..., 2] * wb) / 255 / 3).astype(np.uint8)
        best = min(best, time.perf_counter() - start)
    grey.tofile(argv[8])
    print("%.3f" % (best * 1000.0))


if __name__ == "__main__":
    main(sys.argv)
