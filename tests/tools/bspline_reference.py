#!/usr/bin/python3
"""Points of rational B-spline curves and surfaces, evaluated with SciPy.

Input: a text file of whitespace-separated records.
  curve p K knots... N x y z w ... (N homogeneous control points) M t...
  surface p q KU u-knots... KV v-knots... NU NV (NU x NV homogeneous points,
      u index outer) M u v ... (M parameter pairs)
Control points are homogeneous (w x, w y, w z, w). Curves are evaluated as
scipy.interpolate.BSpline on the four coordinates, divided by w; surfaces
direction by direction: the u and v basis functions from BSpline, combined
with the net as a tensor product, divided by w.
Output, one line per parameter: x y z. Exit status 3 when SciPy is missing,
so that the calling test can skip.
"""
import sys

try:
    import numpy as np
    from scipy.interpolate import BSpline
except ImportError:
    print("scipy is not installed")
    sys.exit(3)


def main(path):
    tokens = open(path).read().split()
    pos = 0

    def take(n=1, kind=float):
        nonlocal pos
        values = [kind(v) for v in tokens[pos:pos + n]]
        pos += n
        return values

    out = []
    while pos < len(tokens):
        record = tokens[pos]
        pos += 1
        if record == "curve":
            p, = take(1, int)
            k, = take(1, int)
            knots = np.array(take(k))
            n, = take(1, int)
            c = np.array(take(4 * n)).reshape(n, 4)
            m, = take(1, int)
            ts = np.array(take(m))
            h = BSpline(knots, c, p)(ts)
            for row in h:
                out.append(row[:3] / row[3])
        elif record == "surface":
            p, q = take(2, int)
            ku, = take(1, int)
            uk = np.array(take(ku))
            kv, = take(1, int)
            vk = np.array(take(kv))
            nu, nv = take(2, int)
            c = np.array(take(4 * nu * nv)).reshape(nu, nv, 4)
            m, = take(1, int)
            uv = np.array(take(2 * m)).reshape(m, 2)
            # One B-spline per direction with the identity as coefficients gives every basis function's
            # value at every parameter; the surface is their tensor product with the control net.
            bu = BSpline(uk, np.eye(nu), p)(uv[:, 0])
            bv = BSpline(vk, np.eye(nv), q)(uv[:, 1])
            for h in np.einsum("ki,kj,ijd->kd", bu, bv, c):
                out.append(h[:3] / h[3])
        else:
            print("unknown record " + record)
            sys.exit(2)
    for x, y, z in out:
        print("%.17g %.17g %.17g" % (x, y, z))


if __name__ == "__main__":
    main(sys.argv[1])
