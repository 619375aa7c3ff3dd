#!/usr/bin/python3
"""The relief grid, its smoothing and its containment written again with
numpy and Shapely, from their definitions, as a reference.

Usage:
  relief_grid_reference.py relief PIXELS W H OUT RES SIZEX SIZEY POSX POSY XMIN YMIN NX NY HEIGHT SMOOTHING
      PIXELS: W x H grey bytes, bottom row first. OUT: NX x NY float32 heights, node (i, j) at i * NY + j.
      The picture is resampled to trunc(RES x SIZE) pixels by nearest pixel when its size differs,
      smoothed, and placed with its lower-left pixel at node trunc(RES x (POS - MIN)).
  relief_grid_reference.py smooth PIXELS W H N OUT
      OUT: the smoothed W x H grey bytes.
  relief_grid_reference.py gridsmooth HEIGHTS NX NY N OUT
      HEIGHTS, OUT: NX x NY float32, node (i, j) at i * NY + j.
  relief_grid_reference.py contain RINGS XMIN YMIN CELL NX NY OUT
      RINGS: lines "S x0 y0 x1 y1 ..." (a new polygon's shell) and "H ..." (a hole of the last shell).
      OUT: NX x NY bytes: 2 where node (i, j) lies nearer a boundary than half a cell, else 1 where some
      polygon contains it, else 0.
  relief_grid_reference.py batch JOBS
      JOBS: one of the commands above with its arguments per line, run in order in one process.
Exit status 3 when numpy or Shapely is missing.
"""
import math
import sys

try:
    import numpy as np
except ImportError as error:
    print("missing python module: %s" % error, file=sys.stderr)
    sys.exit(3)


def binomial_row(n):
    return [float(math.comb(n, k)) for k in range(n + 1)]


def taps(n):
    left = n // 2 if n % 2 == 0 else (n + 1) // 2
    right = n // 2 if n % 2 == 0 else left - 1
    return left, right


def smooth_picture(grey, n):
    """grey: H x W array of red values. Pass along x then along y, sums in the written order."""
    if n == 0:
        return grey.copy()
    weights = binomial_row(n)
    total = sum(weights)
    left, right = taps(n)
    h, w = grey.shape

    def line_sums(values):
        sums = np.zeros(values.shape, dtype=np.float64)
        count = values.shape[-1]
        for d in range(-left, right + 1):
            shifted = np.zeros(values.shape, dtype=np.float64)
            lo, hi = max(0, -d), min(count, count - d)
            shifted[..., lo:hi] = values[..., lo + d:hi + d] / 255.0 * weights[d + left]
            sums = sums + shifted
        return sums

    first = np.trunc(255.0 * line_sums(grey.astype(np.float64)) / total).astype(np.uint8)
    second = np.trunc(line_sums(first.T.astype(np.float64)) / total * 255.0).astype(np.uint8).T
    return second


def resample(grey, newx, newy):
    h, w = grey.shape
    cols = [(2 * d + 1) * w // (2 * newx) for d in range(newx)]
    rows = [(2 * d + 1) * h // (2 * newy) for d in range(newy)]
    return grey[np.ix_(rows, cols)]


def relief(args):
    path, w, h, out = args[0], int(args[1]), int(args[2]), args[3]
    res, size_x, size_y, pos_x, pos_y, xmin, ymin = (float(v) for v in args[4:11])
    nx, ny, height, smoothing = int(args[11]), int(args[12]), float(args[13]), int(args[14])
    grey = np.fromfile(path, dtype=np.uint8).reshape(h, w)
    nx_image, ny_image = math.trunc(res * size_x), math.trunc(res * size_y)
    if (w, h) != (nx_image, ny_image):
        grey = resample(grey, nx_image, ny_image)
    grey = smooth_picture(grey, smoothing)
    off_x, off_y = math.trunc(res * (pos_x - xmin)), math.trunc(res * (pos_y - ymin))
    heights = np.zeros((nx, ny), dtype=np.float32)
    for x in range(nx_image):
        for y in range(ny_image):
            i, j = off_x + x, off_y + y
            if 0 <= i < nx and 0 <= j < ny:
                heights[i, j] = np.float32(grey[y, x] / 255.0 * height)
    heights.tofile(out)


def smooth(args):
    path, w, h, n, out = args[0], int(args[1]), int(args[2]), int(args[3]), args[4]
    grey = np.fromfile(path, dtype=np.uint8).reshape(h, w)
    smooth_picture(grey, n).tofile(out)


def grid_smooth(args):
    path, nx, ny, n, out = args[0], int(args[1]), int(args[2]), int(args[3]), args[4]
    heights = np.fromfile(path, dtype=np.float32).reshape(nx, ny).astype(np.float64)
    weights = binomial_row(n)
    total = sum(weights)
    left, right = taps(n)

    def one_axis(values):
        """Correlation along the last axis, interior nodes only; the bands keep their values."""
        result = values.copy()
        count = values.shape[-1]
        for p in range(left, count - left):
            acc = np.zeros(values.shape[:-1])
            for d in range(-left, right + 1):
                acc = acc + values[..., p + d] * weights[d + left]
            result[..., p] = (acc / total).astype(np.float32)
        return result.astype(np.float32).astype(np.float64)

    first = one_axis(heights.T).T
    second = one_axis(first)
    second.astype(np.float32).tofile(out)


def contain(args):
    try:
        from shapely.geometry import Point, Polygon
    except ImportError as error:
        print("missing python module: %s" % error, file=sys.stderr)
        sys.exit(3)
    path, xmin, ymin, cell, nx, ny, out = args[0], float(args[1]), float(args[2]), float(args[3]), int(
        args[4]), int(args[5]), args[6]
    polygons = []
    with open(path) as f:
        for line in f:
            fields = line.split()
            if not fields:
                continue
            values = [float(v) for v in fields[1:]]
            ring = list(zip(values[0::2], values[1::2]))
            if fields[0] == "S":
                polygons.append([ring, []])
            else:
                polygons[-1][1].append(ring)
    shapes = [Polygon(shell, holes) for shell, holes in polygons]
    mask = np.zeros((nx, ny), dtype=np.uint8)
    for i in range(nx):
        for j in range(ny):
            p = Point(xmin + i * cell, ymin + j * cell)
            if any(s.boundary.distance(p) < cell / 2 for s in shapes):
                mask[i, j] = 2
            else:
                mask[i, j] = 1 if any(s.contains(p) for s in shapes) else 0
    mask.tofile(out)


COMMANDS = {"relief": relief, "smooth": smooth, "gridsmooth": grid_smooth, "contain": contain}


def main():
    command, args = sys.argv[1], sys.argv[2:]
    if command == "batch":
        with open(args[0]) as jobs:
            for line in jobs:
                fields = line.split()
                if fields:
                    COMMANDS[fields[0]](fields[1:])
        return
    COMMANDS[command](args)


if __name__ == "__main__":
    main()
