#!/usr/bin/python3
"""Times the puff profile computed from SciPy's exact Euclidean distance
transform, as a reference for the puff builder's distance and profile passes.

Usage: scipy_puff_profile.py MASK ROWS COLS CELL REPEATS. MASK is ROWS x COLS
bytes, row-major, 1 for a node inside the region and 0 outside. The profile is
the ellipsoidal one with H / R = 2 and maximum height 5. Prints
"<best milliseconds> <largest distance>". Exit status 3 when SciPy or numpy is
missing.
"""
import sys
import time

try:
    import numpy as np
    from scipy import ndimage
except ImportError as error:
    print("missing python module: %s" % error, file=sys.stderr)
    sys.exit(3)


def profile(mask, cell):
    dist = ndimage.distance_transform_edt(mask) * cell
    dmax = dist.max()
    t = dist / dmax
    return np.where(mask, np.sin(np.arccos(1.0 - t)) * 2.0 * 5.0, 0.0), dmax


def main():
    rows, cols, cell, repeats = int(sys.argv[2]), int(sys.argv[3]), float(sys.argv[4]), int(sys.argv[5])
    mask = np.fromfile(sys.argv[1], dtype=np.uint8).reshape(rows, cols).astype(bool)
    best = float("inf")
    dmax = 0.0
    for _ in range(repeats):
        start = time.perf_counter()
        _, dmax = profile(mask, cell)
        best = min(best, time.perf_counter() - start)
    print("%.3f %.6f" % (best * 1000.0, dmax))


if __name__ == "__main__":
    main()
