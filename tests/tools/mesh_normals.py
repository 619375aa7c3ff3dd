#!/usr/bin/python3
"""Unit normals of triangles, (p1 - p0) x (p2 - p1) normalised, computed
with NumPy.

Usage: mesh_normals.py POINTS TRIPLES NORMALS. POINTS holds little-endian
float64 x, y, z per point, TRIPLES little-endian int32 corner indices, three
per triangle; NORMALS receives float64 x, y, z per triangle. Exit status 3
when NumPy is missing.
"""
import sys

try:
    import numpy as np
except ImportError:
    print("numpy is not installed")
    sys.exit(3)


def main(points_path, triples_path, normals_path):
    p = np.fromfile(points_path, dtype="<f8").reshape(-1, 3)
    t = np.fromfile(triples_path, dtype="<i4").reshape(-1, 3)
    p0, p1, p2 = p[t[:, 0]], p[t[:, 1]], p[t[:, 2]]
    n = np.cross(p1 - p0, p2 - p1)
    n /= np.linalg.norm(n, axis=1)[:, None]
    n.astype("<f8").tofile(normals_path)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2], sys.argv[3])
