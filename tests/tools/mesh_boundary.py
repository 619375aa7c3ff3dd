#!/usr/bin/python3
"""Boundary of a triangle mesh: the edges used by exactly one triangle,
counted with NumPy, and the areas of the outline and of its holes, from the
union of the triangles in Shapely.

Usage: mesh_boundary.py POINTS TRIPLES OUT. POINTS holds little-endian
float64 x, y, z per point, TRIPLES little-endian int32 corner indices, three
per triangle. OUT receives the text lines "areas OUTER HOLES" (the outline's
area, the sum of the holes' areas) and "edge I J" (I < J) per boundary edge.
Exit status 3 when NumPy or Shapely is missing.
"""
import sys

try:
    import numpy as np
    from shapely.geometry import Polygon
    from shapely.ops import unary_union
except ImportError:
    print("numpy or shapely is not installed")
    sys.exit(3)


def main(points_path, triples_path, out_path):
    p = np.fromfile(points_path, dtype="<f8").reshape(-1, 3)
    t = np.fromfile(triples_path, dtype="<i4").reshape(-1, 3)
    edges = np.concatenate([t[:, [0, 1]], t[:, [1, 2]], t[:, [2, 0]]])
    edges.sort(axis=1)
    unique, counts = np.unique(edges, axis=0, return_counts=True)
    boundary = unique[counts == 1]
    shape = unary_union([Polygon(p[tri, :2]) for tri in t])
    outer = Polygon(shape.exterior).area
    holes = sum(Polygon(ring).area for ring in shape.interiors)
    with open(out_path, "w") as out:
        out.write("areas %.17g %.17g\n" % (outer, holes))
        for i, j in boundary:
            out.write("edge %d %d\n" % (i, j))


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2], sys.argv[3])
