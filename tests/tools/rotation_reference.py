#!/usr/bin/python3
"""Points turned about an axis through a centre by Rodrigues' formula, in NumPy.

Input: float64 values in groups of ten: point x y z, centre x y z, unit axis
x y z, angle in radians. Output: float64 values, the turned point x y z of
each group: R (p - c) + c with R = cos(a) I + sin(a) [k]x + (1 - cos(a)) k k^T.
"""
import sys

import numpy as np


def main(source, target):
    groups = np.fromfile(source, dtype="<f8").reshape(-1, 10)
    out = np.empty((len(groups), 3))
    for n, g in enumerate(groups):
        p, c, k, a = g[0:3], g[3:6], g[6:9], g[9]
        cross = np.array([[0.0, -k[2], k[1]], [k[2], 0.0, -k[0]], [-k[1], k[0], 0.0]])
        rotation = np.cos(a) * np.eye(3) + np.sin(a) * cross + (1.0 - np.cos(a)) * np.outer(k, k)
        out[n] = rotation @ (p - c) + c
    out.astype("<f8").tofile(target)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
