#!/usr/bin/python3
"""Even-odd region membership of grid nodes by Shapely, the reference for the
region fill tests.

Input: a text file whose lines are "G x0 y0 dx dy nx ny" (the node lattice)
and "R x0 y0 x1 y1 ..." (one closed boundary ring each; rings nested in
rings make holes and islands by the even-odd rule). Output, one line per node
in the grid's order (x column by column, y fastest): 1 when an odd number of
rings contain the node, else 0, then the node's distance to the nearest ring.
Exit status 3 when Shapely is not installed, so that the calling test can skip.
"""
import sys

try:
    from shapely.geometry import LinearRing, Point, Polygon
    from shapely.prepared import prep
except ImportError:
    print("shapely is not installed")
    sys.exit(3)


def main(path):
    grid, rings = None, []
    with open(path) as f:
        for line in f:
            fields = line.split()
            if not fields:
                continue
            if fields[0] == "G":
                grid = [float(v) for v in fields[1:5]] + [int(v) for v in fields[5:7]]
            elif fields[0] == "R":
                values = [float(v) for v in fields[1:]]
                rings.append(list(zip(values[0::2], values[1::2])))
    x0, y0, dx, dy, nx, ny = grid
    areas = [prep(Polygon(r)) for r in rings]
    lines = [LinearRing(r) for r in rings]
    out = []
    for i in range(nx):
        for j in range(ny):
            p = Point(x0 + i * dx, y0 + j * dy)
            count = sum(1 for a in areas if a.contains(p))
            distance = min(l.distance(p) for l in lines)
            out.append("%d %.9f" % (count % 2, distance))
    print("\n".join(out))


if __name__ == "__main__":
    main(sys.argv[1])
