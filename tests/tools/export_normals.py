#!/usr/bin/python3
"""Compares an exported ASCII STL with the display mesh it came from.

Usage: export_normals.py DISPLAY STL
DISPLAY holds one triangle a line, nine coordinates, in the display mesh's
winding; STL is the host's export. Every exported facet is matched to the
display triangle over the same three corners (rounded to 1e-4) and the unit
normals of both, from their corners in order, are compared.

Prints: faces N box X0 Y0 Z0 X1 Y1 Z1 opposite K unmatched U
where K counts the facets whose normal is opposite to their display
triangle's (dot product below -0.999999) and U the facets without one.
"""
import sys

import numpy as np


def unit_normals(triangles):
    n = np.cross(triangles[:, 1] - triangles[:, 0], triangles[:, 2] - triangles[:, 0])
    return n / np.linalg.norm(n, axis=1)[:, None]


def key(triangle):
    return tuple(sorted(tuple(np.round(p, 4)) for p in triangle))


def main():
    display = np.loadtxt(sys.argv[1]).reshape(-1, 3, 3)
    vertices = []
    with open(sys.argv[2]) as f:
        for line in f:
            words = line.split()
            if words and words[0] == "vertex":
                vertices.append([float(w) for w in words[1:4]])
    exported = np.array(vertices).reshape(-1, 3, 3)
    by_corners = {key(t): n for t, n in zip(display, unit_normals(display))}
    opposite = unmatched = 0
    for t, n in zip(exported, unit_normals(exported)):
        d = by_corners.get(key(t))
        if d is None:
            unmatched += 1
        elif np.dot(n, d) < -0.999999:
            opposite += 1
    lo, hi = exported.reshape(-1, 3).min(axis=0), exported.reshape(-1, 3).max(axis=0)
    print("faces %d box %s %s opposite %d unmatched %d" % (
        len(exported), " ".join("%g" % v for v in lo), " ".join("%g" % v for v in hi), opposite, unmatched))


if __name__ == "__main__":
    main()
