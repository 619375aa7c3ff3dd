#!/usr/bin/python3
"""Welds triangle corners as a mesh stores them: every corner rounded to
single precision, equal corners made one vertex, by a sort (lexsort) and an
inverse map in NumPy.

Usage: mesh_weld.py CORNERS LABELS [CORNERS LABELS ...]. Each CORNERS file
holds n corners as little-endian float64 x, y, z; its LABELS file receives n
little-endian int32 vertex labels, equal for equal corners, numbered in
sorted order. Prints the number of distinct corners of each pair, one line
each. Exit status 3 when NumPy is missing.
"""
import sys

try:
    import numpy as np
except ImportError:
    print("numpy is not installed", file=sys.stderr)
    sys.exit(3)


def weld(corners):
    c = corners.astype(np.float32)
    order = np.lexsort((c[:, 2], c[:, 1], c[:, 0]))
    s = c[order]
    starts = np.empty(len(s), dtype=bool)
    starts[:1] = True
    starts[1:] = np.any(s[1:] != s[:-1], axis=1)
    labels = np.empty(len(s), dtype=np.int32)
    labels[order] = np.cumsum(starts) - 1
    return int(starts.sum()), labels


def main(paths):
    for corner_path, label_path in zip(paths[0::2], paths[1::2]):
        corners = np.fromfile(corner_path, dtype="<f8").reshape(-1, 3)
        count, labels = weld(corners)
        labels.astype("<i4").tofile(label_path)
        print(count)


if __name__ == "__main__":
    main(sys.argv[1:])
