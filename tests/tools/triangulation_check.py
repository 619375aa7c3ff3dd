#!/usr/bin/python3
"""Checks triangulations of simple polygons with Shapely.

Input: a text file of cases. A case is a line "polygon N" followed by N lines
"x y", then a line "triangles M" followed by M lines "i j k" (indices into the
polygon's vertices). Output, one line per case: the polygon's area, the sum of
the triangles' areas, the largest area of a triangle outside the polygon
grown by 1e-9, the largest overlap area of two triangles, and the number of triangles
with an area below 1e-12 of the polygon's. Exit status 3 when Shapely is not
installed, so that the calling test can skip.
"""
import sys

try:
    from shapely.geometry import Polygon
except ImportError:
    print("shapely is not installed")
    sys.exit(3)


def read_cases(path):
    cases = []
    with open(path) as f:
        lines = [line.split() for line in f if line.strip()]
    i = 0
    while i < len(lines):
        n = int(lines[i][1])
        pts = [(float(x), float(y)) for x, y in lines[i + 1:i + 1 + n]]
        i += 1 + n
        m = int(lines[i][1])
        tris = [tuple(int(v) for v in t) for t in lines[i + 1:i + 1 + m]]
        i += 1 + m
        cases.append((pts, tris))
    return cases


def check(pts, tris):
    polygon = Polygon(pts)
    grown = polygon.buffer(1e-9)
    shapes = [Polygon([pts[a], pts[b], pts[c]]) for a, b, c in tris]
    area_sum = sum(s.area for s in shapes)
    outside = max([s.difference(grown).area for s in shapes] or [0.0])
    tiny = sum(1 for s in shapes if s.area <= 1e-12 * polygon.area)
    overlap = 0.0
    boxes = [s.bounds for s in shapes]
    for k, s in enumerate(shapes):
        for j in range(k + 1, len(shapes)):
            a, b = boxes[k], boxes[j]
            if a[0] < b[2] and b[0] < a[2] and a[1] < b[3] and b[1] < a[3]:
                overlap = max(overlap, s.intersection(shapes[j]).area)
    return polygon.area, area_sum, outside, overlap, tiny


def main(path):
    for pts, tris in read_cases(path):
        print("%.17g %.17g %.17g %.17g %d" % check(pts, tris))


if __name__ == "__main__":
    main(sys.argv[1])
