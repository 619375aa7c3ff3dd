#!/usr/bin/python3
"""Area, orientation, centroid and an inside point of closed polygons, measured with Shapely.

Input: a text file of polygons separated by blank lines, one "x y" vertex per
line (a ring may repeat its first vertex at the end). Output, one line per
polygon: area (positive), 1 when the ring runs counter-clockwise else -1,
centroid x, centroid y, and x, y of a point inside the polygon. Exit status 3
when Shapely is not installed, so that the calling test can skip.
"""
import sys

try:
    from shapely.geometry import LinearRing, Polygon
except ImportError:
    print("shapely is not installed")
    sys.exit(3)


def read_polygons(path):
    polygons, current = [], []
    with open(path) as f:
        for line in f:
            if line.strip():
                current.append(tuple(float(v) for v in line.split()))
            elif current:
                polygons.append(current)
                current = []
    if current:
        polygons.append(current)
    return polygons


def main(path):
    for points in read_polygons(path):
        ring = LinearRing(points)
        polygon = Polygon(ring)
        c = polygon.centroid
        inside = polygon.representative_point()
        print("%.17g %d %.17g %.17g %.17g %.17g" % (
            polygon.area, 1 if ring.is_ccw else -1, c.x, c.y, inside.x, inside.y))


if __name__ == "__main__":
    main(sys.argv[1])
