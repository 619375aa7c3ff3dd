#!/usr/bin/python3
"""Silhouette edges of a triangle mesh seen from an eye, with NumPy.

Input file: a line "eye perspective x y z" (perspective 1: the eye point; 0:
the direction towards the viewer), then one line per triangle with its three
corners as vertex numbers and "v x y z" lines for the vertices. An edge is a
silhouette when it has one triangle, when its two triangles' unit normals
meet at a dot product of at most 0.75 in magnitude, or when the unit vector
from the edge's middle to the eye sees one face from the front and the other
from the back: (e . na)(e . nb) <= 1e-6 with na and nb taken over the edge in
opposite directions. Prints one line per silhouette edge: its two vertex
numbers, smaller first, in increasing order.
"""

import sys
from collections import defaultdict

import numpy as np


def unit(v):
    n = np.linalg.norm(v)
    return v / n if n > 0 else v


def main():
    vertices, triangles, eye, perspective = [], [], None, False
    for line in open(sys.argv[1]):
        w = line.split()
        if not w:
            continue
        if w[0] == "eye":
            perspective = w[1] == "1"
            eye = np.array([float(x) for x in w[2:5]])
        elif w[0] == "v":
            vertices.append(np.array([float(x) for x in w[1:4]]))
        else:
            triangles.append([int(x) for x in w[:3]])
    faces = defaultdict(list)
    for t, tri in enumerate(triangles):
        for k in range(3):
            a, b = tri[k], tri[(k + 1) % 3]
            faces[(min(a, b), max(a, b))].append(t)
    out = []
    for (a, b), ts in sorted(faces.items()):
        if len(ts) == 1:
            out.append((a, b))
            continue
        if len(ts) != 2:
            continue

        def third(t):
            return [v for v in triangles[t] if v not in (a, b)][0]

        pa, pb = vertices[a], vertices[b]
        na = unit(np.cross(pb - pa, vertices[third(ts[0])] - pb))
        nb = unit(np.cross(pa - pb, vertices[third(ts[1])] - pa))
        if abs(np.dot(na, nb)) <= 0.75:
            out.append((a, b))
            continue
        e = unit(eye - (pa + pb) / 2) if perspective else unit(eye)
        if np.dot(e, na) * np.dot(e, nb) <= 1e-6:
            out.append((a, b))
    for a, b in out:
        print(a, b)


if __name__ == "__main__":
    main()
