#!/usr/bin/python3
"""numpy's grey of a picture as the relief sheet's preview makes it with the filter off.

  relief_grey_reference.py PICTURE RED GREEN BLUE INVERT X Y [X Y ...]

grey = trunc((R * RED + G * GREEN + B * BLUE) / 255 / 3), each channel first
255 minus itself when INVERT is not 0. X from the left, Y from the bottom row.
Prints "grey X Y G" for each point.

Exit status 3 when OpenCV or numpy is missing, 2 when the picture cannot be read.
"""
import sys

try:
    import cv2
    import numpy as np
except ImportError as error:
    print("missing python module: %s" % error, file=sys.stderr)
    sys.exit(3)


def main():
    picture = cv2.imread(sys.argv[1], cv2.IMREAD_COLOR)
    if picture is None:
        print("cannot read %s" % sys.argv[1], file=sys.stderr)
        return 2
    weights = np.array([int(sys.argv[4]), int(sys.argv[3]), int(sys.argv[2])], dtype=np.int64)  # blue, green, red
    channels = picture.astype(np.int64)
    if int(sys.argv[5]) != 0:
        channels = 255 - channels
    grey = np.floor((channels * weights).sum(axis=2) / 255.0 / 3.0).astype(np.int64) & 0xFF
    height = grey.shape[0]
    points = [int(v) for v in sys.argv[6:]]
    for x, y in zip(points[0::2], points[1::2]):
        print("grey %d %d %d" % (x, y, grey[height - 1 - y, x]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
