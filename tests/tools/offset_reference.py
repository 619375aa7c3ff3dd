#!/usr/bin/python3
"""Shapely's buffer of a region beside offset loops, for the Voronoi offset tests.

Input: a text file of cases, each begun by a line "N", then lines
"R x0 y0 x1 y1 ..." for the rings of the source region (the first is its
shell, the others its holes; arcs already stroked finely), "D d" for the
signed offset distance (positive grows the region, negative shrinks it) and
"L x0 y0 ..." for each offset loop to compare, arcs stroked. Output, one line
per case: the area of the buffered region, the area the loops enclose (the
absolute sum of their signed areas, so that holes run the other way), the
Hausdorff distance between the loops and the buffer's boundary, and the
length of that boundary. Exit status 3 when Shapely is not installed, so that
the calling test can skip.
"""
import sys

try:
    from shapely.geometry import LinearRing, MultiLineString, Polygon
except ImportError:
    print("shapely is not installed")
    sys.exit(3)


def measure(rings, loops, distance):
    region = Polygon(rings[0], rings[1:]).buffer(distance, resolution=128)
    area = 0.0
    for points in loops:
        ring = LinearRing(points)
        area += Polygon(ring).area * (1 if ring.is_ccw else -1)
    if region.is_empty or not loops:
        gap = 0.0 if region.is_empty and not loops else float("inf")
    else:
        gap = MultiLineString(loops).hausdorff_distance(region.boundary)
    print(repr(region.area), repr(abs(area)), repr(gap), repr(region.length))


def main(path):
    cases = []
    with open(path) as f:
        for line in f:
            fields = line.split()
            if not fields:
                continue
            if fields[0] == "N":
                cases.append(([], [], [0.0]))
                continue
            rings, loops, distance = cases[-1]
            values = [float(v) for v in fields[1:]]
            points = list(zip(values[0::2], values[1::2]))
            if fields[0] == "R":
                rings.append(points)
            elif fields[0] == "L":
                loops.append(points)
            elif fields[0] == "D":
                distance[0] = values[0]
    for rings, loops, distance in cases:
        measure(rings, loops, distance[0])


if __name__ == "__main__":
    main(sys.argv[1])
