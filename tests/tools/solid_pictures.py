#!/usr/bin/python3
"""Writes pictures whose reliefs, at the relief command's defaults, have raised
areas that meet along edges on the base: gaps one grid node wide between
them, where a solid that is no manifold would have four facets meet.

Usage: solid_pictures.py OUTDIR. Writes horse.bmp, scikit-image's horse
(400 x 328, the horse black on white: the gaps between its legs), and
gap.bmp, the smallest picture with such a gap: 21 x 1 pixels, black but for
its eighth pixel, which is white (at one node per millimetre over 80 mm the
white pixel spans under four nodes, and the smoothing leaves one column of
them on the base). Exit status 3 when scikit-image or Pillow is missing.
"""
import os
import sys

try:
    import numpy as np
    from PIL import Image
    from skimage import data
except ImportError as error:
    print("missing python module: %s" % error, file=sys.stderr)
    sys.exit(3)


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    horse = np.where(data.horse(), 255, 0).astype(np.uint8)
    Image.fromarray(horse).convert("RGB").save(os.path.join(out, "horse.bmp"))
    gap = np.zeros((1, 21), dtype=np.uint8)
    gap[0, 7] = 255
    Image.fromarray(gap).convert("RGB").save(os.path.join(out, "gap.bmp"))


if __name__ == "__main__":
    main()
