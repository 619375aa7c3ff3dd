#!/usr/bin/python3
"""The relief converter's picture conversions written again with numpy, from
their definitions, as a reference.

Usage: relief_conversions.py SOURCE PREFIX OPERATION...
SOURCE is a picture Pillow reads; each OPERATION's result is written to
PREFIX_<n>.rgb (n counting operations from 0) as raw RGB, top row first.
Operations (flags: a number whose bit i is the flag of the i-th colour):
  grey:WR,WG,WB,INVERT         weighted grey, channels inverted first
  threshold:T,TONE             white where the mean m (255 - m for tone 0) > T
  filterbw:FLAGS               32-colour reduction, masked colours and black
                               to black, the rest white
  filtergrey:WR,WG,WB,INVERT,FLAGS
                               the same mask, the rest the weighted grey of the
                               source, 255 - grey when inverted
Exit status 3 when Pillow or numpy is missing.
"""
import sys

try:
    import numpy as np
    from PIL import Image
except ImportError as error:
    print("missing python module: %s" % error, file=sys.stderr)
    sys.exit(3)


def reduction_palette():
    levels = (0, 128, 255)
    palette = [(r, g, b) for r in levels for g in levels for b in levels]
    palette += [(v, v, v) for v in (64, 96, 160, 192, 224)]
    return np.array(palette, np.int64)


def reduce(rgb):
    """Each pixel to the nearest palette colour, the lowest index on a tie (argmin keeps the first)."""
    palette = reduction_palette()
    distance = ((rgb[:, :, None, :] - palette[None, None, :, :]) ** 2).sum(axis=-1)
    return palette[distance.argmin(axis=-1)]


def colours_in_order(rgb):
    """Distinct colours in order of first appearance, x from the left, then y from the bottom."""
    columns = rgb[::-1].transpose(1, 0, 2).reshape(-1, 3)
    keys = columns[:, 0] << 16 | columns[:, 1] << 8 | columns[:, 2]
    _, first = np.unique(keys, return_index=True)
    return [tuple(columns[i]) for i in sorted(first)]


def weighted(rgb, wr, wg, wb):
    return rgb[..., 0] * wr + rgb[..., 1] * wg + rgb[..., 2] * wb


def grey(rgb, wr, wg, wb, invert):
    channels = 255 - rgb if invert else rgb
    g = np.trunc(weighted(channels, wr, wg, wb) / 255.0 / 3.0).astype(np.int64) & 0xFF
    return np.repeat(g[..., None], 3, axis=-1)


def threshold(rgb, t, tone):
    m = rgb.sum(axis=-1) / 3.0
    if tone == 0:
        m = 255 - m
    return np.repeat(np.where(m > t, 255, 0)[..., None], 3, axis=-1)


def masked(reduced, flags):
    colours = colours_in_order(reduced)
    mask = reduced.sum(axis=-1) == 0
    for i, colour in enumerate(colours[:32]):
        if flags >> i & 1:
            mask |= (reduced == np.array(colour)).all(axis=-1)
    return mask


def filter_bw(rgb, flags):
    black = masked(reduce(rgb), flags)
    return np.repeat(np.where(black, 0, 255)[..., None], 3, axis=-1)


def filter_grey(rgb, wr, wg, wb, invert, flags):
    black = masked(reduce(rgb), flags)
    s = weighted(rgb, wr, wg, wb) / 255.0 / 3.0
    g = np.trunc(255 - s if invert else s).astype(np.int64) & 0xFF
    return np.repeat(np.where(black, 0, g)[..., None], 3, axis=-1)


def main(argv):
    with Image.open(argv[1]) as im:
        rgb = np.asarray(im.convert("RGB")).astype(np.int64)
    for n, operation in enumerate(argv[3:]):
        name, _, args = operation.partition(":")
        values = [int(v, 0) for v in args.split(",")]
        result = {"grey": grey, "threshold": threshold, "filterbw": filter_bw, "filtergrey": filter_grey}[name](
            rgb, *values)
        result.astype(np.uint8).tofile("%s_%d.rgb" % (argv[2], n))


if __name__ == "__main__":
    main(sys.argv)
