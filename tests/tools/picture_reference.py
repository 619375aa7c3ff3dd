#!/usr/bin/python3
"""Pillow and numpy as references for pictures the tests write.

  picture_reference.py read FILE OUT [FILE OUT...]
      Decodes each FILE with Pillow, writes its pixels to OUT as raw RGB
      bytes, top row first, and prints a line "WIDTH HEIGHT DPIX DPIY"
      (resolution rounded, 0 when Pillow reports none).
  picture_reference.py resample FILE PREFIX WIDTHxHEIGHT...
      Resamples FILE's pixels to each WIDTH x HEIGHT by nearest pixel: with
      numpy indexing, target column d taking source column
      (2d + 1) * w // (2 * WIDTH) and rows alike counted from the bottom, into
      PREFIX_WIDTHxHEIGHT.np, and with Pillow's NEAREST filter into
      PREFIX_WIDTHxHEIGHT.pil, both raw RGB, top row first.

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


def resample(path, prefix, sizes):
    with Image.open(path) as im:
        picture = im.convert("RGB")
    rgb = np.asarray(picture)
    h, w = rgb.shape[:2]
    # Rows are counted from the bottom in the library's pixel model.
    bottom_up = rgb[::-1]
    for size in sizes:
        width, height = (int(v) for v in size.split("x"))
        cols = (2 * np.arange(width) + 1) * w // (2 * width)
        rows = (2 * np.arange(height) + 1) * h // (2 * height)
        bottom_up[rows][:, cols][::-1].tofile("%s_%s.np" % (prefix, size))
        np.asarray(picture.resize((width, height), Image.Resampling.NEAREST)).tofile("%s_%s.pil" % (prefix, size))


def main(argv):
    if argv[1] == "read":
        for path, out in zip(argv[2::2], argv[3::2]):
            read(path, out)
    elif argv[1] == "resample":
        resample(argv[2], argv[3], argv[4:])
    else:
        sys.exit("unknown command " + argv[1])


if __name__ == "__main__":
    main(sys.argv)
