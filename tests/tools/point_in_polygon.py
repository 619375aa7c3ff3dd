#!/usr/bin/python3
"""Point-in-polygon answers of Shapely for the contour tests.

Input: a text file whose lines are "R x0 y0 x1 y1 ..." for the rings of one
polygon (the first ring is the shell, the others are holes) and "P x y" for
the points to test. Output, one line per point in input order: 1 when the
polygon contains the point, else 0, then the point's distance to the
polygon's boundary. Exit status 3 when Shapely is not installed, so that the
calling test can skip.
"""
import sys

try:
    from shapely.geometry import Point, Polygon
except ImportError:
    print("shapely is not installed")
    sys.exit(3)


def main(path):
    rings, points = [], []
    with open(path) as f:
        for line in f:
            fields = line.split()
            if not fields:
                continue
            values = [float(v) for v in fields[1:]]
            if fields[0] == "R":
                rings.append(list(zip(values[0::2], values[1::2])))
            elif fields[0] == "P":
                points.append(Point(values[0], values[1]))
    polygon = Polygon(rings[0], rings[1:])
    boundary = polygon.boundary
    for p in points:
        print("%d %.17g" % (1 if polygon.contains(p) else 0, boundary.distance(p)))


if __name__ == "__main__":
    main(sys.argv[1])
