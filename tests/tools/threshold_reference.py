#!/usr/bin/python3
"""numpy's black and white of a picture as the traced-curves sheet's preview makes it with the filter off.

  threshold_reference.py PICTURE THRESHOLD INVERT X Y [X Y ...]

With m the mean of red, green and blue, a pixel is white (255) when m is above
THRESHOLD (255 - m above it when INVERT is 0), else black (0). X from the
left, Y from the bottom row. Prints "bw X Y V" for each point.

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
    threshold = int(sys.argv[2])
    mean = picture.astype(np.float64).sum(axis=2) / 3.0
    if int(sys.argv[3]) == 0:
        mean = 255.0 - mean
    bw = np.where(mean > threshold, 255, 0)
    height = bw.shape[0]
    points = [int(v) for v in sys.argv[4:]]
    for x, y in zip(points[0::2], points[1::2]):
        print("bw %d %d %d" % (x, y, bw[height - 1 - y, x]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
