#!/usr/bin/python3
"""Area of a planar face with holes, measured with Shapely.

Input: a text file of rings separated by blank lines, the first ring the
face's outer boundary and the others its holes. A ring is one "x y" vertex per
line, or one line "circle cx cy r" for a true circle (buffered finely enough
that its own chord error is far below any test tolerance). Output: the area.
Exit status 3 when Shapely is not installed, so that the calling test can skip.
"""
import sys

try:
    from shapely.geometry import Point, Polygon
except ImportError:
    print("shapely is not installed")
    sys.exit(3)


def read_rings(path):
    rings, current = [], []
    with open(path) as f:
        for line in f:
            words = line.split()
            if not words:
                if current:
                    rings.append(current)
                    current = []
            elif words[0] == "circle":
                cx, cy, r = (float(w) for w in words[1:4])
                current = list(Point(cx, cy).buffer(r, 16384).exterior.coords)
            else:
                current.append(tuple(float(w) for w in words))
    if current:
        rings.append(current)
    return rings


def main(path):
    rings = read_rings(path)
    polygon = Polygon(rings[0], rings[1:])
    if not polygon.is_valid:
        print("invalid face")
        sys.exit(2)
    print("%.17g" % polygon.area)


if __name__ == "__main__":
    main(sys.argv[1])
