#!/usr/bin/python3
"""A puff over a circular border written again with SciPy, as a reference.

Usage:
  puff_reference.py NX NY XMIN YMIN CELL CX CY RADIUS H R MAXHEIGHT OUT
      OUT: NX x NY float32 heights, node (i, j) at i * NY + j, of the paraboloidal profile
      H / R x MAXHEIGHT x (1 - (1 - d / dmax)^2) inside the circle, d the distance to the border (from a
      k-d tree over points spaced a thousandth of the radius along it), dmax the largest d of a node; 0 outside.
Exit status 3 when numpy or SciPy is missing.
"""
import math
import sys

try:
    import numpy as np
    from scipy.spatial import cKDTree
except ImportError as error:
    print("missing python module: %s" % error, file=sys.stderr)
    sys.exit(3)


def main(argv):
    nx, ny = int(argv[1]), int(argv[2])
    xmin, ymin, cell = float(argv[3]), float(argv[4]), float(argv[5])
    cx, cy, radius = float(argv[6]), float(argv[7]), float(argv[8])
    H, R, M = float(argv[9]), float(argv[10]), float(argv[11])
    samples = int(2 * math.pi * 1000)
    angles = np.linspace(0.0, 2 * math.pi, samples, endpoint=False)
    border = np.column_stack((cx + radius * np.cos(angles), cy + radius * np.sin(angles)))
    tree = cKDTree(border)
    i, j = np.meshgrid(np.arange(nx), np.arange(ny), indexing="ij")
    points = np.column_stack(((xmin + i * cell).ravel(), (ymin + j * cell).ravel()))
    inside = np.hypot(points[:, 0] - cx, points[:, 1] - cy) < radius
    d, _ = tree.query(points)
    d = np.where(inside, d, 0.0)
    dmax = d.max()
    t = d / dmax
    heights = np.where(inside, H / R * M * (1.0 - (1.0 - t) ** 2), 0.0)
    heights.astype(np.float32).tofile(argv[12])


if __name__ == "__main__":
    sys.exit(main(sys.argv))
