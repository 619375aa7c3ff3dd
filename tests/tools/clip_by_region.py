#!/usr/bin/python3
"""Shapely's clipping of stroked paths by a region, for the contour tests.

Input: a text file whose lines are "R x0 y0 x1 y1 ..." for the rings of one
polygon (the first ring is the shell, the others are holes) and "L x0 y0 ..."
for the paths to clip, arcs already stroked into short lines. Output, one line
per path in input order: the number of pieces of the path inside the region
(boundary included) after merging touching pieces, then their total length.
Exit status 3 when Shapely is not installed, so that the calling test can skip.
"""
import sys

try:
    from shapely.geometry import LineString, Polygon
    from shapely.ops import linemerge
except ImportError:
    print("shapely is not installed")
    sys.exit(3)


def pieces_of(geometry):
    if geometry.is_empty:
        return []
    if geometry.geom_type == "LineString":
        return [geometry]
    lines = [g for g in getattr(geometry, "geoms", []) if g.geom_type == "LineString"]
    if not lines:
        return []
    merged = linemerge(lines)
    return [merged] if merged.geom_type == "LineString" else list(merged.geoms)


def main(path):
    rings, paths = [], []
    with open(path) as f:
        for line in f:
            fields = line.split()
            if not fields:
                continue
            values = [float(v) for v in fields[1:]]
            points = list(zip(values[0::2], values[1::2]))
            if fields[0] == "R":
                rings.append(points)
            elif fields[0] == "L":
                paths.append(points)
    region = Polygon(rings[0], rings[1:])
    for points in paths:
        pieces = pieces_of(LineString(points).intersection(region))
        print(len(pieces), repr(sum(p.length for p in pieces)))


if __name__ == "__main__":
    main(sys.argv[1])
