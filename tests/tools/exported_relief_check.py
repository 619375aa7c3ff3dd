#!/usr/bin/python3
"""Reads the meshes of a relief exported into the host document, as the
host's Export wrote them (ASCII STL), and measures them against the plain
export of the same relief.

Usage: exported_relief_check.py PLAIN.stl [DECIMATED.stl ...]

PLAIN is the export without decimation: a height field over a grid of
nodes. Its distinct corners give the grid (the distinct x and y values) and
the surface every other mesh is measured against. Prints

  plain facets F grid NX NY box X0 Y0 Z0 X1 Y1 Z1

then, for each DECIMATED file,

  decimated facets F box X0 Y0 Z0 X1 Y1 Z1 off V deviation D covered N

where V is the largest vertical distance of a corner from the plain surface
at its place in plan, D the largest distance of a plain node from the plane
of the decimated triangle over it in plan (the nearest plane where it lies
on a shared side), and N the number of plain nodes some decimated triangle
covers in plan. Triangles flat in plan (slivers along a side) cover
nothing. A corner outside the plain surface's plan counts as off by
infinity. Exit status 3 when NumPy is missing, 2 for a file that is not an
ASCII STL of whole facets.
"""
import sys

try:
    import numpy as np
except ImportError:
    print("numpy is not installed", file=sys.stderr)
    sys.exit(3)

# Plan coordinates are exact floats of the grid; this only absorbs the rounding of barycentric sums.
INSIDE = 1e-9


def read_stl(path):
    """The facets as an (F, 3, 3) array of corners; exits 2 when the file is not whole ASCII STL."""
    corners = []
    with open(path) as f:
        words = [line.split() for line in f]
    if not words or not words[0] or words[0][0] != "solid":
        sys.exit("%s: not an ASCII STL" % path)
    for w in words:
        if w and w[0] == "vertex":
            if len(w) != 4:
                sys.exit("%s: a vertex line without three numbers" % path)
            corners.append([float(v) for v in w[1:4]])
    if len(corners) % 3 != 0 or sum(1 for w in words if w and w[0] == "endfacet") * 3 != len(corners):
        sys.exit("%s: facets are not whole triangles" % path)
    return np.array(corners, dtype=np.float64).reshape(-1, 3, 3)


def plan_barycentric(triangles, points):
    """(P, T, 3) barycentric coordinates of every point in every triangle's plan, and (T,) the plan areas x 2."""
    a, b, c = triangles[:, 0, :2], triangles[:, 1, :2], triangles[:, 2, :2]
    area2 = (b[:, 0] - a[:, 0]) * (c[:, 1] - a[:, 1]) - (b[:, 1] - a[:, 1]) * (c[:, 0] - a[:, 0])
    safe = np.where(area2 == 0.0, 1.0, area2)
    p = points[:, None, :2]

    def cross(u, v):
        return (v[None, :, 0] - u[None, :, 0]) * (p[..., 1] - u[None, :, 1]) - (v[None, :, 1] - u[None, :, 1]) * (
            p[..., 0] - u[None, :, 0])

    weights = np.stack([cross(b, c), cross(c, a), cross(a, b)], axis=-1) / safe[None, :, None]
    return weights, area2


def covering(triangles, points):
    """(P, T) mask: the triangle covers the point in plan (slivers cover nothing)."""
    weights, area2 = plan_barycentric(triangles, points)
    return np.all(weights >= -INSIDE, axis=-1) & (area2 != 0.0)[None, :], weights


def box(points):
    return " ".join("%.9g" % v for v in np.concatenate([points.min(axis=0), points.max(axis=0)]))


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    plain = read_stl(sys.argv[1])
    nodes = np.unique(plain.reshape(-1, 3), axis=0)
    nx, ny = len(np.unique(nodes[:, 0])), len(np.unique(nodes[:, 1]))
    print("plain facets %d grid %d %d box %s" % (len(plain), nx, ny, box(nodes)))

    for path in sys.argv[2:]:
        mesh = read_stl(path)
        corners = np.unique(mesh.reshape(-1, 3), axis=0)

        # Corners against the plain surface: its height where the corner lies in plan.
        inside, weights = covering(plain, corners)
        heights = np.einsum("ptk,tk->pt", weights, plain[:, :, 2])
        # The plain surface is continuous: any triangle over the corner gives its height there.
        first = np.argmax(inside, axis=1)
        gaps = np.abs(corners[:, 2] - heights[np.arange(len(corners)), first])
        off = float(np.max(np.where(inside.any(axis=1), gaps, np.inf))) if len(corners) else 0.0

        # Plain nodes against the decimated triangles over them: distance from each triangle's plane.
        over, _ = covering(mesh, nodes)
        normal = np.cross(mesh[:, 1] - mesh[:, 0], mesh[:, 2] - mesh[:, 0])
        length = np.linalg.norm(normal, axis=1)
        normal = normal / np.where(length == 0.0, 1.0, length)[:, None]
        distance = np.abs(np.einsum("tk,ptk->pt", normal, nodes[:, None, :] - mesh[None, :, 0, :]))
        nearest = np.min(np.where(over, distance, np.inf), axis=1)
        covered = over.any(axis=1)
        deviation = float(nearest[covered].max()) if covered.any() else 0.0

        print("decimated facets %d box %s off %.9g deviation %.9g covered %d" % (
            len(mesh), box(corners), off, deviation, int(covered.sum())))


if __name__ == "__main__":
    main()
