#!/usr/bin/python3
"""Area of planar regions with holes, measured with Shapely.

Input: a text file of regions separated by a line holding "#"; a region is
rings separated by blank lines, the first its outer boundary and the others
its holes, one "x y" vertex per line. Output: the area of each region, one
line each. Exit status 3 when Shapely is not installed, so that the calling
test can skip.
"""
import sys

try:
    from shapely.geometry import Polygon
except ImportError:
    print("shapely is not installed")
    sys.exit(3)


def read_regions(path):
    regions, rings, current = [], [], []
    with open(path) as f:
        for line in f:
            text = line.strip()
            if text == "#":
                if current:
                    rings.append(current)
                if rings:
                    regions.append(rings)
                rings, current = [], []
            elif text:
                current.append(tuple(float(v) for v in text.split()))
            elif current:
                rings.append(current)
                current = []
    if current:
        rings.append(current)
    if rings:
        regions.append(rings)
    return regions


def main(path):
    for rings in read_regions(path):
        print("%.17g" % Polygon(rings[0], rings[1:]).area)


if __name__ == "__main__":
    main(sys.argv[1])
