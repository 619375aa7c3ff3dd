"""References for the machining height grids, independent of the kernel.

Usage: machining_grid_reference.py INPUT.json OUTPUT.bin
INPUT names a mode and its data; OUTPUT receives float64 values, little endian.

Modes:
  dilate   grey dilation of a source grid by a cutter footprint (scipy.ndimage)
  balldrop ball centre heights of a sphere dropped on triangles (faces, edges, vertices)
  tipdrop  tip heights of a flat or bull cutter dropped on densely sampled triangles
  bary     highest barycentric height of the triangles over each node, and nodes near an edge
  regions  nodes inside the union of polygons (1), outside (0), within `band` of a boundary (2) (shapely)
"""
import json
import sys

import numpy as np


def dilate(d):
    nx, ny, pad, size = d["nx"], d["ny"], d["pad"], d["size"]
    floor = d["floorz"]
    low = -1e300
    src = np.array(d["src"], dtype=np.float64).reshape(nx, ny)
    src = np.where(src > floor, src, low)
    src = np.pad(src, pad, constant_values=low)
    fp = np.array(d["fp"], dtype=np.float64).reshape(size, size)
    mask = fp > -1e300
    from scipy import ndimage
    out = ndimage.grey_dilation(src, footprint=mask, structure=np.where(mask, fp, 0.0), mode="constant", cval=low)
    out = np.maximum(out, floor)
    return out.astype(np.float32).astype(np.float64).ravel()


def nodes_of(d):
    xs = d["x0"] + np.arange(d["nx"]) * d["dx"]
    ys = d["y0"] + np.arange(d["ny"]) * d["dx"]
    X, Y = np.meshgrid(xs, ys, indexing="ij")
    return X.ravel(), Y.ravel()


def concave_max(f, lo, hi, iterations=200):
    """Maximum of functions concave in t on [lo, hi] (arrays), by ternary search."""
    best = np.maximum(f(lo), f(hi))
    for _ in range(iterations):
        m1 = lo + (hi - lo) / 3
        m2 = hi - (hi - lo) / 3
        left = f(m1) < f(m2)
        lo = np.where(left, m1, lo)
        hi = np.where(left, hi, m2)
    return np.maximum(best, f((lo + hi) / 2))


def balldrop(d):
    X, Y = nodes_of(d)
    R = d["R"]
    best = np.full(X.shape, -np.inf)
    for tri in d["tris"]:
        P = np.array(tri, dtype=np.float64)
        n = np.cross(P[1] - P[0], P[2] - P[0])
        n = n / np.linalg.norm(n)
        if n[2] < 0:
            n = -n
        if abs(n[2]) > 1e-12:
            qx, qy = X - R * n[0], Y - R * n[1]
            a = P[0]
            det = (P[1, 0] - a[0]) * (P[2, 1] - a[1]) - (P[2, 0] - a[0]) * (P[1, 1] - a[1])
            u = ((qx - a[0]) * (P[2, 1] - a[1]) - (P[2, 0] - a[0]) * (qy - a[1])) / det
            v = ((P[1, 0] - a[0]) * (qy - a[1]) - (qx - a[0]) * (P[1, 1] - a[1])) / det
            inside = (u >= -1e-12) & (v >= -1e-12) & (u + v <= 1 + 1e-12)
            z = a[2] + u * (P[1, 2] - a[2]) + v * (P[2, 2] - a[2]) + R * n[2]
            best = np.where(inside, np.maximum(best, z), best)
        for k in range(3):
            A, B = P[k], P[(k + 1) % 3]
            d2 = (X - A[0]) ** 2 + (Y - A[1]) ** 2
            best = np.where(d2 <= R * R, np.maximum(best, A[2] + np.sqrt(np.maximum(R * R - d2, 0))), best)
            ex, ey = B[0] - A[0], B[1] - A[1]
            L2 = ex * ex + ey * ey
            if L2 < 1e-20:
                continue
            t0 = ((X - A[0]) * ex + (Y - A[1]) * ey) / L2
            perp2 = np.maximum(d2 - t0 * t0 * L2, 0)
            ok = perp2 <= R * R
            w = np.sqrt(np.maximum(R * R - perp2, 0) / L2)
            ok &= (t0 - w <= 1) & (t0 + w >= 0)
            lo = np.clip(t0 - w, 0, 1)
            hi = np.clip(t0 + w, 0, 1)

            def f(t):
                dd = perp2 + (t - t0) ** 2 * L2
                return A[2] + t * (B[2] - A[2]) + np.sqrt(np.maximum(R * R - dd, 0))

            z = concave_max(f, lo, hi)
            best = np.where(ok, np.maximum(best, z), best)
    return best


def tipdrop(d):
    X, Y = nodes_of(d)
    R, r, m = d["R"], d["r"], d["samples"]
    pts = []
    for tri in d["tris"]:
        P = np.array(tri, dtype=np.float64)
        s, t = np.meshgrid(np.linspace(0, 1, m), np.linspace(0, 1, m), indexing="ij")
        keep = s + t <= 1
        s, t = s[keep], t[keep]
        pts.append(P[0] + np.outer(s, P[1] - P[0]) + np.outer(t, P[2] - P[0]))
    pts = np.concatenate(pts)
    best = np.full(X.shape, -np.inf)
    for k in range(0, len(pts), 2000):
        q = pts[k:k + 2000]
        dist = np.hypot(X[:, None] - q[None, :, 0], Y[:, None] - q[None, :, 1])
        u = np.clip(dist - (R - r), 0, None)
        h = np.where(u > 0, r - np.sqrt(np.maximum(r * r - u * u, 0)), 0.0)
        z = np.where(dist <= R, q[None, :, 2] - h, -np.inf)
        best = np.maximum(best, z.max(axis=1))
    return best


def bary(d):
    X, Y = nodes_of(d)
    best = np.full(X.shape, d["floorz"])
    near = np.zeros(X.shape)
    for tri in d["tris"]:
        P = np.array(tri, dtype=np.float64)
        a = P[0]
        det = (P[1, 0] - a[0]) * (P[2, 1] - a[1]) - (P[2, 0] - a[0]) * (P[1, 1] - a[1])
        if abs(det) < 1e-14:
            continue
        u = ((X - a[0]) * (P[2, 1] - a[1]) - (P[2, 0] - a[0]) * (Y - a[1])) / det
        v = ((P[1, 0] - a[0]) * (Y - a[1]) - (X - a[0]) * (P[1, 1] - a[1])) / det
        w = 1 - u - v
        inside = (u >= 0) & (v >= 0) & (w >= 0)
        edge = (np.minimum(np.minimum(u, v), w) > -1e-6) & (np.minimum(np.minimum(u, v), w) < 1e-6)
        z = a[2] + u * (P[1, 2] - a[2]) + v * (P[2, 2] - a[2])
        best = np.where(inside, np.maximum(best, z), best)
        near = np.where(edge, 1.0, near)
    return np.concatenate([best, near])


def regions(d):
    from shapely.geometry import Point, Polygon
    from shapely.ops import unary_union
    shape = unary_union([Polygon(p) for p in d["polys"]])
    X, Y = nodes_of(d)
    out = []
    for x, y in zip(X, Y):
        p = Point(x, y)
        if shape.boundary.distance(p) < d["band"]:
            out.append(2.0)
        else:
            out.append(1.0 if shape.contains(p) else 0.0)
    return np.array(out)


def main():
    with open(sys.argv[1]) as f:
        d = json.load(f)
    out = {"dilate": dilate, "balldrop": balldrop, "tipdrop": tipdrop, "bary": bary, "regions": regions}[d["mode"]](d)
    np.asarray(out, dtype="<f8").tofile(sys.argv[2])


if __name__ == "__main__":
    main()
