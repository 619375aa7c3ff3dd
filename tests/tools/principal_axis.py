#!/usr/bin/python3
"""Principal axis of triangles: the eigenvector of the largest eigenvalue of
their area-weighted covariance, each triangle counted as a uniform plate.

Usage: principal_axis.py TRIANGLES AXIS. TRIANGLES holds little-endian
float64, nine per triangle (three corners x, y, z); AXIS receives the unit
axis as three float64 and the ratio of the two largest eigenvalues as a
fourth. Exit status 3 when NumPy is missing.
"""
import sys

try:
    import numpy as np
except ImportError:
    print("numpy is not installed")
    sys.exit(3)


def main(triangles_path, axis_path):
    t = np.fromfile(triangles_path, dtype="<f8").reshape(-1, 3, 3)
    p, q, r = t[:, 0], t[:, 1], t[:, 2]
    area = 0.5 * np.linalg.norm(np.cross(q - p, r - p), axis=1)
    centroid = (p + q + r) / 3.0
    total = area.sum()
    mean = (area[:, None] * centroid).sum(axis=0) / total
    # Second moment of a uniform triangle about the origin:
    # A / 12 (9 c c^T + p p^T + q q^T + r r^T).
    outer = lambda u: u[:, :, None] * u[:, None, :]
    s = (area[:, None, None] / 12.0 * (9 * outer(centroid) + outer(p) + outer(q) + outer(r))).sum(axis=0)
    cov = s - total * np.outer(mean, mean)
    w, v = np.linalg.eigh(cov)
    out = np.concatenate([v[:, 2], [w[1] / w[2]]])
    out.astype("<f8").tofile(axis_path)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
