#!/usr/bin/python3
"""Checks decimated meshes of height grids against the properties a decimation must keep.

Input: a text file of cases. Each case is a block of lines:

  case NAME
  grid NX NY CELL XMIN YMIN ASPECT LENGTH DEVIATION
  heights H(0,0) H(0,1) ...            nx*ny floats, node (i, j) at i*ny + j
  mask M(0,0) ...                      nx*ny ints
  part relief V T                      then two lines: 3V vertex coordinates, 3T indices
  part flat V T                        the same for the flat part
  faces F                              then one line of 4F ints: i0 j0 i1 j1 per face
  slivers PART S                       then one line of 5S ints: triangle index, face i0 j0 i1 j1
  end

Output, one line per case: "NAME ok" or "NAME FAIL: reasons". Exit status 3
when numpy is missing, so that the calling test can skip.

Vertices are snapped to the nodes they stand for (each must be exactly the
float the node's position rounds to); the plan tests then run exactly in
integer node units, the distance tests in double on positions relative to
node (0, 0), as the decimator measures them.
"""
import math
import sys

try:
    import numpy as np
except ImportError:
    print("numpy is not installed")
    sys.exit(3)


def read_cases(path):
    with open(path) as f:
        lines = [line.split() for line in f]
    cases, k = [], 0
    while k < len(lines):
        words = lines[k]
        k += 1
        if not words or words[0] != "case":
            continue
        case = {"name": words[1], "parts": {}, "slivers": {}}
        while lines[k][0] != "end":
            w = lines[k]
            k += 1
            if w[0] == "grid":
                case["nx"], case["ny"] = int(w[1]), int(w[2])
                case["cell"], case["xmin"], case["ymin"] = float(w[3]), float(w[4]), float(w[5])
                case["aspect"], case["length"], case["dev"] = float(w[6]), float(w[7]), float(w[8])
            elif w[0] == "heights":
                case["heights"] = np.array(w[1:], dtype=np.float32).reshape(case["nx"], case["ny"])
            elif w[0] == "mask":
                case["mask"] = np.array(w[1:], dtype=np.int64).reshape(case["nx"], case["ny"])
            elif w[0] == "part":
                nv, nt = int(w[2]), int(w[3])
                v = np.array(lines[k], dtype=np.float64).reshape(nv, 3) if nv else np.zeros((0, 3))
                t = np.array(lines[k + 1], dtype=np.int64).reshape(nt, 3) if nt else np.zeros((0, 3), np.int64)
                k += 2
                case["parts"][w[1]] = (v, t)
            elif w[0] == "faces":
                n = int(w[1])
                case["faces"] = np.array(lines[k], dtype=np.int64).reshape(n, 4) if n else np.zeros((0, 4), np.int64)
                k += 1
            elif w[0] == "slivers":
                n = int(w[2])
                s = np.array(lines[k], dtype=np.int64).reshape(n, 5) if n else np.zeros((0, 5), np.int64)
                k += 1
                case["slivers"][w[1]] = s
        k += 1
        cases.append(case)
    return cases


def local_points(case, i, j):
    """Node positions relative to node (0, 0), heights as stored."""
    return np.stack([i * case["cell"], j * case["cell"], case["heights"][i, j].astype(np.float64)], axis=-1)


def check(case):
    fails = []
    nx, ny, cell = case["nx"], case["ny"], case["cell"]
    vr, tr = case["parts"]["relief"]
    vf, tf = case["parts"]["flat"]
    if vr.shape != vf.shape or not np.array_equal(vr, vf):
        fails.append("the two parts do not share one vertex list")
    v = vr
    # Snap to nodes: each vertex must be the float32 of its node's position and the node's height.
    ii = np.rint((v[:, 0] - case["xmin"]) / cell).astype(np.int64)
    jj = np.rint((v[:, 1] - case["ymin"]) / cell).astype(np.int64)
    if np.any(ii < 0) or np.any(ii >= nx) or np.any(jj < 0) or np.any(jj >= ny):
        return ["a vertex lies outside the grid"]
    ex = (case["xmin"] + ii * cell).astype(np.float32).astype(np.float64)
    ey = (case["ymin"] + jj * cell).astype(np.float32).astype(np.float64)
    if not (np.array_equal(ex, v[:, 0]) and np.array_equal(ey, v[:, 1])):
        fails.append("a vertex is not at its node")
    if not np.array_equal(case["heights"][ii, jj].astype(np.float64), v[:, 2]):
        fails.append("a vertex is not at its node's height")
    if len(np.unique(ii * ny + jj)) != len(v):
        fails.append("two vertices share a node")

    relief_v = case["mask"][ii, jj] != 0
    t = np.concatenate([tr, tf])
    if len(t) and (t.min() < 0 or t.max() >= len(v)):
        return fails + ["an index is out of range"]
    if len(tr) and not np.all(relief_v[tr].any(axis=1)):
        fails.append("a relief-part triangle has no relief corner")
    if len(tf) and np.any(relief_v[tf].any(axis=1)):
        fails.append("a flat-part triangle has a relief corner")

    # Plan geometry in node units, exact.
    p = np.stack([ii, jj], axis=1)
    a, b, c = p[t[:, 0]], p[t[:, 1]], p[t[:, 2]]
    cross = (b[:, 0] - a[:, 0]) * (c[:, 1] - a[:, 1]) - (b[:, 1] - a[:, 1]) * (c[:, 0] - a[:, 0])
    cells = (nx - 1) * (ny - 1)
    if np.any(cross < 0):
        fails.append("%d triangles are clockwise from +z" % int(np.sum(cross < 0)))
    if int(cross.sum()) != 2 * cells:
        fails.append("plan areas sum to %g cells, not %d" % (cross.sum() / 2.0, cells))
    fa, fb, fc = v[t[:, 0]], v[t[:, 1]], v[t[:, 2]]
    farea = 0.5 * ((fb[:, 0] - fa[:, 0]) * (fc[:, 1] - fa[:, 1]) - (fb[:, 1] - fa[:, 1]) * (fc[:, 0] - fa[:, 0]))
    if abs(farea.sum() - cells * cell * cell) > 1e-4 * cells * cell * cell:
        fails.append("plan areas of the emitted vertices sum to %.9g, not %.9g" % (farea.sum(), cells * cell * cell))

    solid = cross != 0
    face_fails, owner = faces_ok(case, p, t)
    fails += face_fails
    if not face_fails:
        fails += random_points_once(nx, ny, a[solid], b[solid], c[solid], owner)
    fails += watertight(nx, ny, ii, jj, t, solid)
    fails += deviation(case, a[solid], b[solid], c[solid])
    fails += slivers_face_up(case, p, tr, tf, solid)
    return fails


def random_points_once(nx, ny, a, b, c, owner):
    """10 000 random plan points, each inside exactly one triangle. Only the triangles of the face under a point
    can hold it once faces_ok has found every triangle inside its face, so each point meets only those."""
    rng = np.random.default_rng(7)
    pts = rng.random((10000, 2)) * [nx - 1, ny - 1]
    face_of_tri = owner[np.minimum(np.minimum(a[:, 0], b[:, 0]), c[:, 0]).clip(0, nx - 2),
                        np.minimum(np.minimum(a[:, 1], b[:, 1]), c[:, 1]).clip(0, ny - 2)]
    order = np.argsort(face_of_tri, kind="stable")
    first = np.searchsorted(face_of_tri[order], np.arange(owner.max() + 2))
    face_of_pt = owner[np.floor(pts[:, 0]).astype(np.int64), np.floor(pts[:, 1]).astype(np.int64)]
    n = first[face_of_pt + 1] - first[face_of_pt]
    pt = np.repeat(np.arange(len(pts)), n)
    offs = np.arange(len(pt)) - np.repeat(np.cumsum(n) - n, n)
    tri = order[first[face_of_pt][pt] + offs]
    q = pts[pt]
    inside = np.ones(len(pt), dtype=bool)
    for u, w in ((a[tri], b[tri]), (b[tri], c[tri]), (c[tri], a[tri])):
        inside &= (w[:, 0] - u[:, 0]) * (q[:, 1] - u[:, 1]) - (w[:, 1] - u[:, 1]) * (q[:, 0] - u[:, 0]) >= 0
    count = np.bincount(pt[inside], minlength=len(pts))
    bad = int(np.sum(count != 1))
    return ["%d of 10000 random plan points lie in no triangle or in several" % bad] if bad else []


def watertight(nx, ny, ii, jj, t, solid):
    fails = []
    e = np.concatenate([t[:, [0, 1]], t[:, [1, 2]], t[:, [2, 0]]])
    e.sort(axis=1)
    edges, count = np.unique(e, axis=0, return_counts=True)
    if np.any(count > 2):
        fails.append("an edge is used by more than two triangles")
    once = edges[count == 1]
    u, w = once[:, 0], once[:, 1]
    on_border = ((ii[u] == ii[w]) & ((ii[u] == 0) | (ii[u] == nx - 1))) | \
                ((jj[u] == jj[w]) & ((jj[u] == 0) | (jj[u] == ny - 1)))
    if not np.all(on_border):
        k = int(np.argmin(on_border))
        fails.append("an inner edge (%d,%d)-(%d,%d) is used once" % (ii[u[k]], jj[u[k]], ii[w[k]], jj[w[k]]))
    border = int(np.sum(np.abs(ii[u] - ii[w]) + np.abs(jj[u] - jj[w])))
    if border != 2 * (nx - 1) + 2 * (ny - 1):
        fails.append("edges used once cover %d of the border's %d cells" % (border, 2 * (nx - 1) + 2 * (ny - 1)))
    # A vertex strictly inside a triangle's edge (in plan) is allowed only where a sliver along that edge holds it.
    ts = t[solid]
    se = np.concatenate([ts[:, [0, 1]], ts[:, [1, 2]], ts[:, [2, 0]]])
    di, dj = ii[se[:, 1]] - ii[se[:, 0]], jj[se[:, 1]] - jj[se[:, 0]]
    g = np.gcd(np.abs(di), np.abs(dj))
    if not np.any(g > 1):
        return fails
    at = set((ii * ny + jj).tolist())
    sliver_edges = set()
    for tri in t[~solid]:
        for x, y in ((tri[0], tri[1]), (tri[1], tri[2]), (tri[2], tri[0])):
            sliver_edges.add((min(x, y), max(x, y)))
    for k in np.nonzero(g > 1)[0]:
        x, y = int(se[k, 0]), int(se[k, 1])
        for s in range(1, int(g[k])):
            node = (ii[x] + s * di[k] // g[k]) * ny + jj[x] + s * dj[k] // g[k]
            if int(node) in at and (min(x, y), max(x, y)) not in sliver_edges:
                return fails + ["a vertex lies inside edge (%d,%d)-(%d,%d)" % (ii[x], jj[x], ii[y], jj[y])]
    return fails


def deviation(case, a, b, c):
    """Every node within the chordal deviation of the plane of every triangle it lies in (closed). Triangles go
    in chunks of similar size, each node of a chunk's bounding boxes tested at once."""
    dev, cell, heights = case["dev"], case["cell"], case["heights"].astype(np.float64)
    if not len(a):
        return []
    lo = np.minimum(np.minimum(a, b), c)
    span = np.maximum(np.maximum(a, b), c) - lo + 1
    order = np.argsort(span[:, 0] * span[:, 1], kind="stable")
    worst, k = 0.0, 0
    while k < len(order):
        rest = span[order[k:]]
        cost = np.arange(1, len(rest) + 1) * np.maximum.accumulate(rest[:, 0]) * np.maximum.accumulate(rest[:, 1])
        n = max(1, int(np.searchsorted(cost, 2000000, "right")))
        idx = order[k:k + n]
        k += n
        w, h = np.max(span[idx], axis=0)
        gi = lo[idx, 0][:, None, None] + np.arange(w)[None, :, None]
        gj = lo[idx, 1][:, None, None] + np.arange(h)[None, None, :]
        gi, gj = np.broadcast_arrays(gi, gj)
        inside = (gi < case["nx"]) & (gj < case["ny"])
        for u, v in ((a[idx], b[idx]), (b[idx], c[idx]), (c[idx], a[idx])):
            inside &= (v[:, 0] - u[:, 0])[:, None, None] * (gj - u[:, 1][:, None, None]) - \
                      (v[:, 1] - u[:, 1])[:, None, None] * (gi - u[:, 0][:, None, None]) >= 0
        pa, pb, pc = (np.stack([q[idx, 0] * cell, q[idx, 1] * cell, heights[q[idx, 0], q[idx, 1]]], axis=1)
                      for q in (a, b, c))
        nrm = np.cross(pb - pa, pc - pa)
        nrm /= np.linalg.norm(nrm, axis=1)[:, None]
        ti, ni, nj = np.nonzero(inside)
        si, sj = gi[ti, ni, nj], gj[ti, ni, nj]
        q = np.stack([si * cell, sj * cell, heights[si, sj]], axis=1)
        d = np.abs(np.einsum("ij,ij->i", q - pa[ti], nrm[ti]))
        if len(d):
            worst = max(worst, float(d.max()))
    if worst > dev * (1 + 1e-9):
        return ["a node lies %.9g from its triangle, beyond the chordal deviation %.9g" % (worst, dev)]
    return []


def faces_ok(case, p, t):
    """Faces tile the grid within the aspect ratio and the limiting length; every triangle lies in one face.
    Returns the failures and the face index of every cell."""
    fails = []
    nx, ny, cell = case["nx"], case["ny"], case["cell"]
    owner = -np.ones((nx - 1, ny - 1), dtype=np.int64)
    for k, (i0, j0, i1, j1) in enumerate(case["faces"]):
        w, h = i1 - i0, j1 - j0
        if w <= 0 or h <= 0:
            return ["a face has no extent"], owner
        if np.any(owner[i0:i1, j0:j1] >= 0):
            return ["two faces overlap"], owner
        owner[i0:i1, j0:j1] = k
        if (w > 1 or h > 1) and math.hypot(w * cell, h * cell) > case["length"] * (1 + 1e-12):
            fails.append("face %d x %d is longer than the limiting length" % (w, h))
        if min(w, h) / max(w, h) < case["aspect"] - 1e-12:
            fails.append("face %d x %d breaks the aspect ratio" % (w, h))
    if np.any(owner < 0):
        fails.append("the faces leave cells uncovered")
    if fails:
        return fails[:3], owner
    # Every triangle lies in one face: the face under its bounding box's lower-left cell.
    q = p[t]
    lo, hi = q.min(axis=1), q.max(axis=1)
    f = case["faces"][owner[np.minimum(lo[:, 0], nx - 2), np.minimum(lo[:, 1], ny - 2)]]
    if np.any((lo[:, 0] < f[:, 0]) | (lo[:, 1] < f[:, 1]) | (hi[:, 0] > f[:, 2]) | (hi[:, 1] > f[:, 3])):
        fails.append("a triangle reaches outside its face")
    return fails, owner


def slivers_face_up(case, p, tr, tf, solid):
    """Triangles flat in plan: all listed, each facing its face's up normal."""
    fails = []
    listed = 0
    for name, tris, offset in (("relief", tr, 0), ("flat", tf, len(tr))):
        s = case["slivers"].get(name, np.zeros((0, 5), np.int64))
        listed += len(s)
        for idx, i0, j0, i1, j1 in s:
            if solid[offset + idx]:
                fails.append("a listed sliver is not flat in plan")
                continue
            tri = tris[idx]
            q = [local_points(case, p[k][0], p[k][1]) for k in tri]
            own = np.cross(q[1] - q[0], q[2] - q[0])
            a, b, c = (local_points(case, i, j) for i, j in ((i0, j0), (i0, j1), (i1, j1)))
            up = np.cross(b - a, c - a)
            up = up if up[2] > 0 else -up
            if own @ up < -1e-8 * np.linalg.norm(own) * np.linalg.norm(up):
                fails.append("a sliver faces away from its face's up normal")
    if listed != int(np.sum(~solid)):
        fails.append("%d triangles are flat in plan but %d are listed as slivers" % (int(np.sum(~solid)), listed))
    return fails


def main(path):
    for case in read_cases(path):
        fails = check(case)
        print("%s %s" % (case["name"], "ok" if not fails else "FAIL: " + "; ".join(fails)))


if __name__ == "__main__":
    main(sys.argv[1])
