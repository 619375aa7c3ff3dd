#!/usr/bin/python3
"""Eigenvalues of symmetric 3 x 3 matrices with numpy.linalg.eigh.

Usage: symmetric_eigen.py MATRICES VALUES. MATRICES holds little-endian
float64, nine per matrix row by row (only the lower triangle is read, which
for a symmetric matrix is the upper one mirrored); VALUES receives three
float64 per matrix, ascending. Exit status 3 when NumPy is missing.
"""
import sys

try:
    import numpy as np
except ImportError:
    print("numpy is not installed")
    sys.exit(3)


def main(matrices_path, values_path):
    a = np.fromfile(matrices_path, dtype="<f8").reshape(-1, 3, 3)
    np.linalg.eigvalsh(a).astype("<f8").tofile(values_path)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
