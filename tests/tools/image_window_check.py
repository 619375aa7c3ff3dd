#!/usr/bin/python3
"""OpenCV as the reader of an image window's picture.

  image_window_check.py PNG [X Y ...] [-- PNG [X Y ...] ...]

Takes the top-left pixel's colour as the background and prints, one a line:
  size WIDTH HEIGHT
  background R G B
  box X0 Y0 X1 Y1     the smallest rectangle (inclusive, x right, y down) that
                      holds every pixel differing from the background by more
                      than 2 in a channel; "box none" when there is none
  holes N             pixels inside the box that are background
  at X Y R G B        the colour of each point asked for

Several pictures, each with its points, are read by one start of Python when
they are parted by "--": each picture's lines then follow a line
"picture PNG", and one that cannot be read gives "unreadable PNG" in place of
its lines.

Exit status 3 when OpenCV or numpy is missing, 2 when a picture cannot be read.
"""
import sys

try:
    import cv2
    import numpy as np
except ImportError as error:
    print("missing python module: %s" % error, file=sys.stderr)
    sys.exit(3)


def check(path, points):
    """Prints the lines of one picture; False when it cannot be read."""
    picture = cv2.imread(path, cv2.IMREAD_COLOR)
    if picture is None:
        print("cannot read %s" % path, file=sys.stderr)
        return False
    rgb = cv2.cvtColor(picture, cv2.COLOR_BGR2RGB).astype(np.int32)
    height, width = rgb.shape[:2]
    background = rgb[0, 0]
    print("size %d %d" % (width, height))
    print("background %d %d %d" % tuple(background))
    differs = (np.abs(rgb - background) > 2).any(axis=2)
    ys, xs = np.nonzero(differs)
    if len(xs) == 0:
        print("box none")
        print("holes 0")
    else:
        x0, x1, y0, y1 = xs.min(), xs.max(), ys.min(), ys.max()
        print("box %d %d %d %d" % (x0, y0, x1, y1))
        print("holes %d" % int((~differs[y0:y1 + 1, x0:x1 + 1]).sum()))
    for i in range(0, len(points) - 1, 2):
        x, y = int(points[i]), int(points[i + 1])
        print("at %d %d %d %d %d" % ((x, y) + tuple(rgb[y, x])))
    return True


def main():
    words = sys.argv[1:]
    if "--" not in words:
        return 0 if check(words[0], words[1:]) else 2
    status = 0
    groups = [[]]
    for word in words:
        if word == "--":
            groups.append([])
        else:
            groups[-1].append(word)
    for group in groups:
        if not group:
            continue
        print("picture %s" % group[0])
        if not check(group[0], group[1:]):
            print("unreadable %s" % group[0])
            status = 2
    return status


if __name__ == "__main__":
    sys.exit(main())
