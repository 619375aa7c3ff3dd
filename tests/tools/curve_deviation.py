#!/usr/bin/python3
"""How far rational B-spline curves stray from the traces that approximate them.

Input: a text file of whitespace-separated cases.
  case LABEL
  curve p K knots... N x y z w ... (N homogeneous control points, w x, w y, w z, w)
  trace E, then E elements, each one of:
      line x0 y0 z0 x1 y1 z1
      arc x0 y0 z0 xm ym zm x1 y1 z1         (start, a point inside, end)
      circle x0 y0 z0 x1 y1 z1 x2 y2 z2      (three points of the full circle)
  samples S
The curve is sampled at S parameters evenly over its domain with
scipy.interpolate.BSpline on the homogeneous coordinates, divided by w. Each
sample's distance to the nearest element is found with NumPy (segments by
clamped projection, all segments at once; arcs by the distance to the circle where the sample lies
within the arc's angle, else to the nearer end).
Output, one line per case: LABEL largest-distance.
Exit status 3 when SciPy is missing, so that the calling test can skip.
"""
import sys

try:
    import numpy as np
    from scipy.interpolate import BSpline
except ImportError:
    print("scipy is not installed")
    sys.exit(3)


def segment_distances(points, a, b, chunk=1024):
    """Distance of each point to the nearest of the segments a[k]-b[k].

    Chunks of points meet all segments at once through matrix products: with d = b - a and
    t the clamped projection parameter, |p - a - t d|^2 = |p - a|^2 - 2 t (p - a).d + t^2 |d|^2.
    """
    d = b - a
    length2 = np.einsum("ij,ij->i", d, d)
    safe = np.where(length2 > 0.0, length2, 1.0)
    ad = np.einsum("ij,ij->i", a, d)
    aa = np.einsum("ij,ij->i", a, a)
    best = np.empty(len(points))
    for start in range(0, len(points), chunk):
        p = points[start:start + chunk]
        along = p @ d.T - ad
        t = np.where(length2 > 0.0, np.clip(along / safe, 0.0, 1.0), 0.0)
        pa2 = np.einsum("ij,ij->i", p, p)[:, None] - 2.0 * (p @ a.T) + aa
        d2 = pa2 - 2.0 * t * along + t * t * length2
        best[start:start + chunk] = np.sqrt(np.maximum(d2.min(axis=1), 0.0))
    return best


def circle_through(p0, p1, p2):
    """Centre, radius, unit normal and in-plane axes of the circle through three points."""
    u, v = p1 - p0, p2 - p0
    n = np.cross(u, v)
    n2 = float(n @ n)
    centre = p0 + (np.cross(n, u) * float(v @ v) + np.cross(v, n) * float(u @ u)) / (2.0 * n2)
    normal = n / np.sqrt(n2)
    x = (p0 - centre) / np.linalg.norm(p0 - centre)
    y = np.cross(normal, x)
    return centre, np.linalg.norm(p0 - centre), normal, x, y


def circle_distances(points, centre, radius, normal):
    rel = points - centre
    h = rel @ normal
    rho = np.linalg.norm(rel - h[:, None] * normal, axis=1)
    return np.hypot(h, rho - radius)


def arc_distances(points, p0, pm, p1):
    centre, radius, normal, x, y = circle_through(p0, pm, p1)
    # The arc turns from p0 through pm to p1: its sweep measured about the normal from x.
    sweep = np.arctan2((p1 - centre) @ y, (p1 - centre) @ x) % (2.0 * np.pi)
    rel = points - centre
    angle = np.arctan2(rel @ y, rel @ x) % (2.0 * np.pi)
    on_circle = circle_distances(points, centre, radius, normal)
    ends = np.minimum(np.linalg.norm(points - p0, axis=1), np.linalg.norm(points - p1, axis=1))
    return np.where(angle <= sweep, on_circle, ends)


def main(path):
    tokens = open(path).read().split()
    pos = 0

    def take(n=1, kind=float):
        nonlocal pos
        values = [kind(v) for v in tokens[pos:pos + n]]
        pos += n
        return values

    while pos < len(tokens):
        assert tokens[pos] == "case", tokens[pos]
        label = tokens[pos + 1]
        pos += 2
        assert tokens[pos] == "curve"
        pos += 1
        p, = take(1, int)
        k, = take(1, int)
        knots = np.array(take(k))
        n, = take(1, int)
        c = np.array(take(4 * n)).reshape(n, 4)
        assert tokens[pos] == "trace"
        pos += 1
        e, = take(1, int)
        elements = []
        for _ in range(e):
            kind = tokens[pos]
            pos += 1
            count = 2 if kind == "line" else 3
            elements.append((kind, np.array(take(3 * count)).reshape(count, 3)))
        assert tokens[pos] == "samples"
        pos += 1
        s, = take(1, int)
        ts = np.linspace(knots[p], knots[len(knots) - p - 1], s)
        h = BSpline(knots, c, p)(ts)
        samples = h[:, :3] / h[:, 3:4]
        best = np.full(s, np.inf)
        lines = [q for kind, q in elements if kind == "line"]
        if lines:
            ends = np.array(lines)
            best = segment_distances(samples, ends[:, 0], ends[:, 1])
        for kind, q in elements:
            if kind == "arc":
                best = np.minimum(best, arc_distances(samples, q[0], q[1], q[2]))
            elif kind == "circle":
                centre, radius, normal, _, _ = circle_through(q[0], q[1], q[2])
                best = np.minimum(best, circle_distances(samples, centre, radius, normal))
        print("%s %.17g" % (label, best.max()))


if __name__ == "__main__":
    main(sys.argv[1])
