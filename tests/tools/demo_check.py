#!/usr/bin/python3
"""Checks what samples/host/relief.script wrote, with NumPy and OpenCV.

  demo_check.py FOLDER LENGTH WIDTH RESOLUTION DEVIATION

FOLDER holds relief.stl (the project's relief exported without decimation),
relief-decimated.stl (with it), top.png and perspective.png. LENGTH, WIDTH
and RESOLUTION are the workspace's (cells per unit), DEVIATION the chordal
deviation of the decimation.

Prints one line per check, "ok NAME" or "FAIL NAME: what", and exits 1 when
one failed, 3 when NumPy or OpenCV is missing, 2 when a file cannot be read.
  plain_facets     the plain export's facets add up to 2(nx-1)(ny-1),
                   nx = LENGTH * RESOLUTION + 1, ny = WIDTH * RESOLUTION + 1
  plain_box        they span the workspace: x from 0 to LENGTH, y to WIDTH
  decimated_fewer  the decimated export has fewer facets
  decimated_close  each of its vertices lies within DEVIATION of the plain
                   surface (its height at that point, bilinear in the grid)
  pictures         each picture shows more than the background: pixels of
                   another colour in its middle half
"""
import sys

try:
    import cv2
    import numpy as np
except ImportError as error:
    print("missing python module: %s" % error, file=sys.stderr)
    sys.exit(3)


def read_stl(path):
    """The triangles of an ASCII STL file, shape (n, 3, 3)."""
    vertices = []
    try:
        with open(path) as stl:
            for line in stl:
                words = line.split()
                if words and words[0] == "vertex":
                    vertices.append([float(v) for v in words[1:4]])
    except OSError as error:
        print("cannot read %s: %s" % (path, error), file=sys.stderr)
        sys.exit(2)
    if len(vertices) % 3:
        print("%s: a facet without three vertices" % path, file=sys.stderr)
        sys.exit(2)
    return np.array(vertices, dtype=float).reshape(-1, 3, 3)


def grid_heights(triangles, nx, ny, cell):
    """The plain surface's height at each lattice node; NaN where no vertex lies."""
    heights = np.full((nx, ny), np.nan)
    points = triangles.reshape(-1, 3)
    i = np.rint(points[:, 0] / cell).astype(int)
    j = np.rint(points[:, 1] / cell).astype(int)
    inside = (i >= 0) & (i < nx) & (j >= 0) & (j < ny)
    # Where two meshes share a node (the relief and its triangles at height 0) the higher is the surface.
    np.fmax.at(heights, (i[inside], j[inside]), points[inside, 2])
    return heights


def height_at(heights, cell, x, y):
    nx, ny = heights.shape
    fx = np.clip(x / cell, 0, nx - 1 - 1e-9)
    fy = np.clip(y / cell, 0, ny - 1 - 1e-9)
    i, j = fx.astype(int), fy.astype(int)
    u, v = fx - i, fy - j
    return ((1 - u) * (1 - v) * heights[i, j] + u * (1 - v) * heights[i + 1, j] + (1 - u) * v * heights[i, j + 1] +
            u * v * heights[i + 1, j + 1])


def main():
    if len(sys.argv) != 6:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    folder = sys.argv[1]
    length, width, resolution, deviation = (float(v) for v in sys.argv[2:6])
    nx, ny = int(round(length * resolution)) + 1, int(round(width * resolution)) + 1
    cell = 1.0 / resolution
    failed = []

    def check(name, good, what):
        print("ok %s" % name if good else "FAIL %s: %s" % (name, what))
        if not good:
            failed.append(name)

    plain = read_stl(folder + "/relief.stl")
    expected = 2 * (nx - 1) * (ny - 1)
    check("plain_facets", len(plain) == expected, "%d facets, not %d" % (len(plain), expected))
    low, high = plain.reshape(-1, 3).min(0), plain.reshape(-1, 3).max(0)
    check("plain_box", np.allclose(low[:2], [0, 0]) and np.allclose(high[:2], [length, width]),
          "x %g..%g, y %g..%g" % (low[0], high[0], low[1], high[1]))

    decimated = read_stl(folder + "/relief-decimated.stl")
    check("decimated_fewer", len(decimated) < len(plain), "%d facets, plain %d" % (len(decimated), len(plain)))
    heights = grid_heights(plain, nx, ny, cell)
    if np.isnan(heights).any():
        check("decimated_close", False, "the plain export leaves lattice nodes without a vertex")
    else:
        points = decimated.reshape(-1, 3)
        gap = np.abs(points[:, 2] - height_at(heights, cell, points[:, 0], points[:, 1]))
        check("decimated_close", gap.max(initial=0) <= deviation + 1e-6,
              "a vertex %g off the plain surface" % gap.max(initial=0))

    for name in ("top.png", "perspective.png"):
        picture = cv2.imread(folder + "/" + name, cv2.IMREAD_COLOR)
        if picture is None:
            print("cannot read %s" % name, file=sys.stderr)
            sys.exit(2)
        h, w = picture.shape[:2]
        background = picture[0, 0].astype(int)
        middle = picture[h // 4:3 * h // 4, w // 4:3 * w // 4].astype(int)
        other = (np.abs(middle - background).sum(axis=2) > 30).mean()
        check("pictures", other > 0.05, "%s: %.1f%% of its middle differs from the background" % (name, 100 * other))

    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
