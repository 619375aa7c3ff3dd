#!/usr/bin/python3
"""Distances from points to the two nearest boundary sites, measured with Shapely.

Input: a text file of lines "R x0 y0 x1 y1 ..." for the closed rings of a
boundary (each ring's last point joins its first) and "P x y" for the points
to measure. Output, one line per point in input order: d1, the distance to the
nearest edge of the boundary, and d2, the distance to the nearest edge whose
nearest point lies more than 1e-6 from that of the first (a second site: two
edges that meet at a corner count as one site there). A point of the medial
axis has d1 = d2. Exit status 3 when Shapely is not installed, so that the
calling test can skip.
"""
import sys

try:
    from shapely.geometry import LineString, Point
    from shapely.ops import nearest_points
except ImportError:
    print("shapely is not installed")
    sys.exit(3)


def main(path):
    edges, points = [], []
    with open(path) as f:
        for line in f:
            fields = line.split()
            if not fields:
                continue
            values = [float(v) for v in fields[1:]]
            if fields[0] == "R":
                ring = list(zip(values[0::2], values[1::2]))
                for a, b in zip(ring, ring[1:] + ring[:1]):
                    if a != b:
                        edges.append(LineString([a, b]))
            elif fields[0] == "P":
                points.append(Point(values[0], values[1]))
    for p in points:
        found = sorted(((e.distance(p), nearest_points(e, p)[0]) for e in edges), key=lambda f: f[0])
        d1, n1 = found[0]
        d2 = float("inf")
        for d, n in found[1:]:
            if n.distance(n1) > 1e-6:
                d2 = d
                break
        print(repr(d1), repr(d2))


if __name__ == "__main__":
    main(sys.argv[1])
