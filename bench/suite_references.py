#!/usr/bin/python3
"""References and inputs for the suite benchmark (suite_bench), each timed
inside python, best of REPEATS.

  suite_references.py text SIDE OUT
      Writes a SIDE x SIDE mask (bytes, row-major, 1 inside) of lines of
      text with islands, drawn with Pillow in the DejaVu font.
  suite_references.py puff MASK ROWS COLS CELL PROFILE REPEATS
      SciPy's exact Euclidean distance transform of the inside mask (bytes,
      1 inside) and the puff profile PROFILE (1 spherical, 2 ellipsoidal,
      3 paraboloidal; H / R = 2, height 5) over it. Prints "<ms> <dmax>".
  suite_references.py sweep POLYGONS ROWS COLS CELL W H REPEATS
      OpenCV's fillPoly of every polygon (a text file: per polygon a line
      "n", then n lines "x y" in node units), the distance transform of the
      outside and the linear section's tent over it. Prints "<ms> <inside>".
  suite_references.py contours MASK ROWS COLS REPEATS
      OpenCV's findContours on the mask (bytes, 0 or 255). Prints
      "<ms> <contours>".
  suite_references.py contours-new MASK ROWS COLS
      OpenCV's first call on a new mask: one untimed call on another mask
      of the same size (this one mirrored left to right), then the mask
      read afresh into new memory and one call timed. Prints
      "<ms> <contours>".
Exit status 3 when a module is missing.
"""
import sys
import time

try:
    import numpy as np
except ImportError as error:
    print("missing python module: %s" % error, file=sys.stderr)
    sys.exit(3)

FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
LINES = ["Kestrova 08 BAD dog", "reliefs @ ABQR 469", "puff & sweep gap %", "OPQ bde 0xB8 egg"]


def best_of(repeats, work):
    best = float("inf")
    result = None
    for _ in range(repeats):
        start = time.perf_counter()
        result = work()
        best = min(best, time.perf_counter() - start)
    return best * 1000.0, result


def text(side, out):
    try:
        from PIL import Image, ImageDraw, ImageFont
    except ImportError as error:
        print("missing python module: %s" % error, file=sys.stderr)
        sys.exit(3)
    image = Image.new("L", (side, side), 0)
    draw = ImageDraw.Draw(image)
    font = ImageFont.truetype(FONT, max(8, side // 14))
    step = side // (len(LINES) + 1)
    for k, line in enumerate(LINES):
        draw.text((side // 24, step // 2 + k * step), line, fill=255, font=font)
    (np.asarray(image) > 127).astype(np.uint8).tofile(out)


def puff(mask_path, rows, cols, cell, profile, repeats):
    from scipy import ndimage

    mask = np.fromfile(mask_path, dtype=np.uint8).reshape(rows, cols).astype(bool)
    k, height = 2.0, 5.0
    r = (1.0 + k * k) / (2.0 * k)

    def work():
        dist = ndimage.distance_transform_edt(mask) * cell
        dmax = dist.max()
        t = dist / dmax
        if profile == 1:
            z = (np.sqrt(np.maximum(0.0, r * r - (1.0 - t) ** 2)) - (r - k)) * height
        elif profile == 2:
            z = np.sin(np.arccos(1.0 - t)) * k * height
        else:
            z = (1.0 - (1.0 - t) ** 2) * k * height
        return np.where(mask, z, 0.0), dmax

    ms, (_, dmax) = best_of(repeats, work)
    print("%.3f %.6f" % (ms, dmax))


def sweep(path, rows, cols, cell, width, height, repeats):
    import cv2

    shift = 8
    polygons = []
    with open(path) as handle:
        values = handle.read().split()
    at = 0
    while at < len(values):
        n = int(values[at])
        pts = np.array(values[at + 1:at + 1 + 2 * n], dtype=float).reshape(n, 2)
        polygons.append(np.round(pts * (1 << shift)).astype(np.int32))
        at += 1 + 2 * n
    mask = np.zeros((rows, cols), dtype=np.uint8)

    def work():
        mask[:] = 0
        cv2.fillPoly(mask, polygons, 255, cv2.LINE_8, shift)
        dist = cv2.distanceTransform(cv2.bitwise_not(mask), cv2.DIST_L2, cv2.DIST_MASK_PRECISE)
        tent = np.maximum(0.0, height * (1.0 - dist * (cell / width)))
        return np.where(mask != 0, np.float32(height), tent.astype(np.float32))

    ms, _ = best_of(repeats, work)
    print("%.3f %d" % (ms, int(np.count_nonzero(mask))))


def contours(path, rows, cols, repeats):
    import cv2

    mask = np.fromfile(path, dtype=np.uint8).reshape(rows, cols)
    ms, (found, _) = best_of(repeats, lambda: cv2.findContours(mask, cv2.RETR_LIST, cv2.CHAIN_APPROX_NONE))
    print("%.3f %d" % (ms, len(found)))


def contours_new(path, rows, cols):
    import cv2

    # Every array stays alive until the end, so that the new mask's memory is none of the others'.
    other_read = np.fromfile(path, dtype=np.uint8).reshape(rows, cols)
    other = np.ascontiguousarray(other_read[:, ::-1])
    found, _ = cv2.findContours(other, cv2.RETR_LIST, cv2.CHAIN_APPROX_NONE)
    del found  # done with, as a caller would be
    mask = np.fromfile(path, dtype=np.uint8).reshape(rows, cols)
    ms, (found, _) = best_of(1, lambda: cv2.findContours(mask, cv2.RETR_LIST, cv2.CHAIN_APPROX_NONE))
    print("%.3f %d" % (ms, len(found)))


def main():
    try:
        what, a = sys.argv[1], sys.argv[2:]
        if what == "text":
            text(int(a[0]), a[1])
        elif what == "puff":
            puff(a[0], int(a[1]), int(a[2]), float(a[3]), int(a[4]), int(a[5]))
        elif what == "sweep":
            sweep(a[0], int(a[1]), int(a[2]), float(a[3]), float(a[4]), float(a[5]), int(a[6]))
        elif what == "contours":
            contours(a[0], int(a[1]), int(a[2]), int(a[3]))
        elif what == "contours-new":
            contours_new(a[0], int(a[1]), int(a[2]))
        else:
            sys.exit(2)
    except ImportError as error:
        print("missing python module: %s" % error, file=sys.stderr)
        sys.exit(3)


if __name__ == "__main__":
    main()
