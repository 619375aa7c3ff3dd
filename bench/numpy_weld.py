#!/usr/bin/python3
"""Times a sort-based weld of triangle corners in NumPy, as a reference for
the mesh finalisation's vertex merge: corners rounded to single precision,
sorted with lexsort, runs of equal corners numbered, and the inverse map
from corner to vertex built.

Usage: numpy_weld.py CORNERS REPEATS. CORNERS holds little-endian float64
x, y, z per corner. Prints "<best milliseconds> <distinct corners>". Exit
status 3 when NumPy is missing.
"""
import sys
import time

try:
    import numpy as np
except ImportError as error:
    print("missing python module: %s" % error, file=sys.stderr)
    sys.exit(3)


def weld(corners):
    c = corners.astype(np.float32)
    order = np.lexsort((c[:, 2], c[:, 1], c[:, 0]))
    s = c[order]
    starts = np.empty(len(s), dtype=bool)
    starts[:1] = True
    starts[1:] = np.any(s[1:] != s[:-1], axis=1)
    inverse = np.empty(len(s), dtype=np.int64)
    inverse[order] = np.cumsum(starts) - 1
    return int(starts.sum()), inverse


def main(argv):
    corners = np.fromfile(argv[1], dtype="<f8").reshape(-1, 3)
    best = float("inf")
    count = 0
    for _ in range(int(argv[2])):
        start = time.perf_counter()
        count, _ = weld(corners)
        best = min(best, time.perf_counter() - start)
    print("%.3f %d" % (best * 1000.0, count))


if __name__ == "__main__":
    main(sys.argv)
