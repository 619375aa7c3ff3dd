#!/usr/bin/python3
"""Pillow and numpy as references for pictures the tests write.

  picture_reference.py read FILE OUT
      Decodes FILE with Pillow, writes its pixels to OUT as raw RGB bytes, top
      row first, and prints "WIDTH HEIGHT DPIX DPIY" (resolution rounded, 0
      when Pillow reports none).
  picture_reference.py resample FILE WIDTH HEIGHT NUMPY_OUT PILLOW_OUT
      Resamples FILE's pixels to WIDTH x HEIGHT by nearest pixel: with numpy
      indexing, target column d taking source column (2d + 1) * w // (2 * WIDTH)
      and rows alike counted from the bottom, and with Pillow's NEAREST filter.
      Writes both as raw RGB, top row first.

Exit status 3 when Pillow or numpy is missing.
"""
import sys

try:
    import numpy as np
    from PIL import Image
except ImportError as error:
    print("missing python module: %s" % error, file=sys.stderr)
    sys.exit(3)


def read(path, out):
    with Image.open(path) as im:
        dpi = im.info.get("dpi", (0, 0))
        rgb = np.asarray(im.convert("RGB"))
    rgb.tofile(out)
    print("%d %d %d %d" % (rgb.shape[1], rgb.shape[0], round(float(dpi[0])), round(float(dpi[1]))))


def resample(path, width, height, numpy_out, pillow_out):
    with Image.open(path) as im:
        rgb = np.asarray(im.convert("RGB"))
        nearest = np.asarray(im.convert("RGB").resize((width, height), Image.Resampling.NEAREST))
    h, w = rgb.shape[:2]
    # Rows are counted from the bottom in the library's pixel model.
    bottom_up = rgb[::-1]
    cols = (2 * np.arange(width) + 1) * w // (2 * width)
    rows = (2 * np.arange(height) + 1) * h // (2 * height)
    bottom_up[rows][:, cols][::-1].tofile(numpy_out)
    nearest.tofile(pillow_out)


def main(argv):
    if argv[1] == "read":
        read(argv[2], argv[3])
    elif argv[1] == "resample":
        resample(argv[2], int(argv[3]), int(argv[4]), argv[5], argv[6])
    else:
        sys.exit("unknown command " + argv[1])


if __name__ == "__main__":
    main(sys.argv)
