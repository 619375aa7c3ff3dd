#!/usr/bin/python3
"""Moves points by a frame with numpy, as the model objects' frame transform
is meant to: out of the frame to the world (direction other than 0) takes
the frame's axes as the columns of the rotation and its origin as the
translation; into the frame (direction 0) is the inverse of that.

Usage: frame_transform.py DIRECTION OX OY OZ XX XY XZ YX YY YZ ZX ZY ZZ X Y Z [X Y Z ...]
(the origin, then the x, y and z axes in world coordinates). Prints one
line "X Y Z" per point, each number as %.17g.
"""
import sys

import numpy as np


def main():
    values = [float(word) for word in sys.argv[1:]]
    if len(values) < 16 or (len(values) - 13) % 3 != 0:
        print(__doc__)
        return 2
    direction = values[0]
    origin = np.array(values[1:4])
    axes = np.array(values[4:13]).reshape(3, 3)  # rows: the x, y and z axes
    out_of_frame = np.eye(4)
    out_of_frame[:3, :3] = axes.T
    out_of_frame[:3, 3] = origin
    matrix = out_of_frame if direction != 0 else np.linalg.inv(out_of_frame)
    points = np.array(values[13:]).reshape(-1, 3)
    for point in points:
        moved = matrix @ np.append(point, 1.0)
        print(" ".join("%.17g" % c for c in moved[:3] / moved[3]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
