#!/usr/bin/python3
"""OpenCV as the reader of a view's captured picture.

  view_picture_check.py PNG SHAPES

SHAPES is a text file of what the view should show, in screen pixels (x right,
y down), one shape a line:
  wire X Y X Y ...    an object's sampled points, in order along it
  dot X Y             a point object
  red X Y X Y ...     the corners of the red square, in order

Prints, one a line:
  size WIDTH HEIGHT
  wire_missing N      sampled points with no wire pixel (dark grey to black)
                      within one pixel
  wire_samples N
  red_missing N       points along the red square's sides with no red pixel
                      within one pixel
  foreign N           pixels farther than three pixels from every shape that
                      are not the background colour
  background R G B    the colour taken as background (the corner pixel)

Exit status 3 when OpenCV or numpy is missing, 2 when the picture cannot be read.
demo_check.py probes its pictures with the same wire colour and neighbourhood
(wire_mask, near).
"""
import sys

try:
    import cv2
    import numpy as np
except ImportError as error:
    print("missing python module: %s" % error, file=sys.stderr)
    sys.exit(3)


def wire_mask(picture):
    """Where a picture (BGR) shows a wire: dark grey to black."""
    return picture.max(axis=2) < 100


def near(mask, x, y):
    """Whether the mask holds a pixel within one pixel of (x, y)."""
    h, w = mask.shape
    xi, yi = int(round(x)), int(round(y))
    x0, x1 = max(xi - 1, 0), min(xi + 2, w)
    y0, y1 = max(yi - 1, 0), min(yi + 2, h)
    return x0 < x1 and y0 < y1 and bool(mask[y0:y1, x0:x1].any())


def main():
    picture = cv2.imread(sys.argv[1], cv2.IMREAD_COLOR)
    if picture is None:
        print("cannot read %s" % sys.argv[1], file=sys.stderr)
        sys.exit(2)
    h, w = picture.shape[:2]
    b, g, r = [picture[:, :, i].astype(int) for i in range(3)]
    wire = wire_mask(picture)
    red = (r > 200) & (g < 80) & (b < 80)
    expected = np.zeros((h, w), np.uint8)
    wire_missing = wire_samples = red_missing = 0
    with open(sys.argv[2]) as shapes:
        for line in shapes:
            words = line.split()
            if not words:
                continue
            points = np.array([float(v) for v in words[1:]]).reshape(-1, 2)
            if words[0] == "dot":
                cv2.circle(expected, (int(round(points[0][0])), int(round(points[0][1]))), 6, 255, -1)
                wire_samples += 1
                wire_missing += 0 if near(wire, *points[0]) else 1
                continue
            closed = words[0] == "red"
            cv2.polylines(expected, [np.round(points).astype(np.int32)], closed, 255, 7)
            if words[0] == "wire":
                for x, y in points:
                    wire_samples += 1
                    wire_missing += 0 if near(wire, x, y) else 1
            else:
                for i in range(len(points)):
                    a, z = points[i], points[(i + 1) % len(points)]
                    for t in np.linspace(0.1, 0.9, 9):
                        x, y = a + t * (z - a)
                        red_missing += 0 if near(red, x, y) else 1
    background = picture[0, 0]
    differs = (picture != background).any(axis=2)
    foreign = int((differs & (expected == 0)).sum())
    print("size %d %d" % (w, h))
    print("wire_missing %d" % wire_missing)
    print("wire_samples %d" % wire_samples)
    print("red_missing %d" % red_missing)
    print("foreign %d" % foreign)
    print("background %d %d %d" % (background[2], background[1], background[0]))


if __name__ == "__main__":
    main()
