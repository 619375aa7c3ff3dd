#!/usr/bin/python3
"""Crossing points of pairs of plan polylines, found with Shapely.

Input: float64 values: the number of pairs, then for each pair the first
polyline (its point count n, then n x y pairs) and the second polyline in the
same form. Output: float64 values, for each pair the number of crossing
points, then their x y pairs sorted by x, then y. Exit status 3 when Shapely
is not installed, so that the calling test can skip.
"""
import sys

import numpy as np

try:
    from shapely.geometry import LineString
except ImportError:
    print("shapely is not installed")
    sys.exit(3)


def points_of(geometry):
    if geometry.is_empty:
        return []
    if geometry.geom_type == "Point":
        return [(geometry.x, geometry.y)]
    if hasattr(geometry, "geoms"):
        found = []
        for part in geometry.geoms:
            found.extend(points_of(part))
        return found
    return list(geometry.coords)


def main(source, target):
    values = np.fromfile(source, dtype="<f8")
    at = 1
    out = []
    for _ in range(int(values[0])):
        lines = []
        for _ in range(2):
            n = int(values[at])
            lines.append(LineString(values[at + 1:at + 1 + 2 * n].reshape(n, 2)))
            at += 1 + 2 * n
        crossings = sorted(points_of(lines[0].intersection(lines[1])))
        out.append(len(crossings))
        for x, y in crossings:
            out.extend([x, y])
    np.array(out, dtype="<f8").tofile(target)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
