#!/usr/bin/python3
"""Times a sort-based weld of triangle corners in NumPy, as a reference for
the mesh finalisation's vertex merge: the weld the mesh tests compare with
(tests/tools/mesh_weld.py: corners rounded to single precision, sorted with
lexsort, runs of equal corners numbered, the inverse map from corner to
vertex built).

Usage: numpy_weld.py CORNERS REPEATS. CORNERS holds little-endian float64
x, y, z per corner. Prints "<best milliseconds> <distinct corners>". Exit
status 3 when NumPy is missing.
"""
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "tools"))
from mesh_weld import np, weld  # noqa: E402  (exits with status 3 when NumPy is missing)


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
