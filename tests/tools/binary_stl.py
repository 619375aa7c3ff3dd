#!/usr/bin/python3
"""Writes binary STL files with numpy, as other programs write them, for the
host's STL import to read.

Usage: binary_stl.py OUTDIR. Writes
  tetra.stl    a tetrahedron (4 triangles), its 80-byte header starting
               "solid" as many exporters write it
  random.stl   1000 random triangles, a header of zero bytes, attributes set
  cut.stl      tetra.stl cut short after 250 bytes
and prints one line per whole file: "NAME COUNT MINX MINY MINZ MAXX MAXY
MAXZ" (the corners' extent, as float32). Exit status 3 when numpy is
missing.
"""
import os
import sys

try:
    import numpy as np
except ImportError as error:
    print("missing python module: %s" % error, file=sys.stderr)
    sys.exit(3)

RECORD = np.dtype([("normal", "<f4", (3,)), ("corners", "<f4", (3, 3)), ("attribute", "<u2")])


def write(path, header, corners, attributes):
    records = np.zeros(len(corners), RECORD)
    records["corners"] = corners
    edges = np.cross(corners[:, 1] - corners[:, 0], corners[:, 2] - corners[:, 0])
    length = np.linalg.norm(edges, axis=1, keepdims=True)
    records["normal"] = np.divide(edges, length, out=np.zeros_like(edges), where=length > 0)
    records["attribute"] = attributes
    with open(path, "wb") as out:
        out.write(header.ljust(80, b"\0")[:80])
        out.write(np.uint32(len(corners)).astype("<u4").tobytes())
        out.write(records.tobytes())
    name = os.path.basename(path)
    low, high = corners.reshape(-1, 3).min(axis=0), corners.reshape(-1, 3).max(axis=0)
    print(name, len(corners), " ".join(repr(float(v)) for v in list(low) + list(high)))


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    p = np.array([[0, 0, 0], [10, 0, 0], [0, 10, 0], [0, 0, 10]], np.float32)
    tetra = np.stack([p[[0, 2, 1]], p[[0, 1, 3]], p[[0, 3, 2]], p[[1, 2, 3]]])
    write(os.path.join(out, "tetra.stl"), b"solid tetra made by numpy", tetra, 0)
    rng = np.random.default_rng(7)
    corners = rng.uniform(-50, 50, (1000, 3, 3)).astype(np.float32)
    write(os.path.join(out, "random.stl"), b"", corners, rng.integers(0, 65535, 1000))
    with open(os.path.join(out, "tetra.stl"), "rb") as whole:
        data = whole.read()
    with open(os.path.join(out, "cut.stl"), "wb") as cut:
        cut.write(data[:250])


if __name__ == "__main__":
    main()
