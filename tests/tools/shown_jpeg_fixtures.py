#!/usr/bin/python3
"""Writes JPEG pictures that are stored otherwise than they are shown, with
Pillow's view of each as the reference.

Usage: shown_jpeg_fixtures.py OUTDIR. For every case NAME it writes NAME.jpg,
NAME.ref (the picture as Pillow shows it: raw RGB bytes, top row first) and a
line of OUTDIR/manifest.txt: "NAME WIDTH HEIGHT TOLERANCE", the shown size and
how far (in grey levels per channel) a decoder may differ from the reference.

- orientN (N 1 to 8): an upright colour picture stored turned or mirrored so
  that EXIF orientation N shows it upright again, the EXIF block little-endian
  ("II"); orient6_motorola the same in big-endian ("MM") order; grey_orient5 a
  grey picture; orient_past8 an orientation of 9, which no viewer applies.
  The reference is Pillow's decode turned by ImageOps.exif_transpose; it must
  be met pixel for pixel. Each is stored at 300 x 150 dots per inch.
- cmyk_adobe: a CMYK picture as Pillow writes it, with Adobe's marker and
  inverted samples; cmyk_plain: the same file without the marker, so its
  samples count ink as plain CMYK does. The reference is Pillow's CMYK to RGB
  conversion of the samples as each file means them (Pillow reads every CMYK
  JPEG as inverted, so the plain file's samples are inverted back first).

Exit status 3 when Pillow or numpy is missing.
"""
import os
import struct
import sys

try:
    import numpy as np
    from PIL import Image, ImageChops, ImageOps
except ImportError as error:
    print("missing python module: %s" % error, file=sys.stderr)
    sys.exit(3)

WIDTH, HEIGHT = 37, 23

# The transposition that makes the stored picture from the upright one, per orientation: the inverse of what
# shows it upright (ImageOps.exif_transpose's table).
STORED_FROM_UPRIGHT = {
    1: None,
    2: Image.Transpose.FLIP_LEFT_RIGHT,
    3: Image.Transpose.ROTATE_180,
    4: Image.Transpose.FLIP_TOP_BOTTOM,
    5: Image.Transpose.TRANSPOSE,
    6: Image.Transpose.ROTATE_90,
    7: Image.Transpose.TRANSVERSE,
    8: Image.Transpose.ROTATE_270,
}


def upright_picture(seed):
    """Gradients, a block of one colour near the top-left corner and noise: every turn and mirror shows."""
    rng = np.random.default_rng(seed)
    y, x = np.mgrid[0:HEIGHT, 0:WIDTH]
    rgb = np.zeros((HEIGHT, WIDTH, 3), np.uint8)
    rgb[..., 0] = (x * 255 // (WIDTH - 1)).astype(np.uint8)
    rgb[..., 1] = (y * 255 // (HEIGHT - 1)).astype(np.uint8)
    rgb[..., 2] = ((x + 3 * y) * 5 % 256).astype(np.uint8)
    rgb[2:7, 3:12] = (240, 30, 20)
    rgb[::4, ::5] = rng.integers(0, 256, (HEIGHT, WIDTH, 3), dtype=np.uint8)[::4, ::5]
    return rgb


def exif_block(orientation, big_endian):
    """An EXIF APP1 payload whose first directory holds the picture's width, then its orientation."""
    order = ">" if big_endian else "<"
    entries = struct.pack(order + "HHII", 0x0100, 4, 1, WIDTH)
    entries += struct.pack(order + "HHIHH", 0x0112, 3, 1, orientation, 0)
    tiff = (b"MM" if big_endian else b"II") + struct.pack(order + "HI", 42, 8)
    tiff += struct.pack(order + "H", 2) + entries + struct.pack(order + "I", 0)
    return b"Exif\0\0" + tiff


def shown_by_pillow(path):
    with Image.open(path) as im:
        return np.asarray(ImageOps.exif_transpose(im).convert("RGB"))


def without_adobe_marker(data):
    """The JPEG bytes with every APP14 segment left out."""
    out = bytearray(data[:2])
    pos = 2
    while pos + 4 <= len(data) and data[pos] == 0xFF and data[pos + 1] not in (0xDA, 0xD9):
        length = struct.unpack(">H", data[pos + 2:pos + 4])[0]
        if data[pos + 1] != 0xEE:
            out += data[pos:pos + 2 + length]
        pos += 2 + length
    return bytes(out + data[pos:])


def cmyk_picture():
    y, x = np.mgrid[0:HEIGHT, 0:WIDTH]
    cmyk = np.zeros((HEIGHT, WIDTH, 4), np.uint8)
    cmyk[..., 0] = (x * 255 // (WIDTH - 1)).astype(np.uint8)
    cmyk[..., 1] = (y * 255 // (HEIGHT - 1)).astype(np.uint8)
    cmyk[..., 2] = ((x + y) * 6 % 256).astype(np.uint8)
    cmyk[..., 3] = ((x // 6) * 40 % 256).astype(np.uint8)
    return Image.fromarray(cmyk, "CMYK")


def main(out):
    os.makedirs(out, exist_ok=True)
    cases = []  # (name, shown RGB, tolerance)
    upright = Image.fromarray(upright_picture(40), "RGB")
    jobs = [("orient%d" % n, upright, n, False) for n in range(1, 9)]
    jobs += [("orient6_motorola", upright, 6, True),
             ("grey_orient5", upright.convert("L"), 5, False),
             ("orient_past8", upright, 9, False)]
    for name, picture, orientation, big_endian in jobs:
        method = STORED_FROM_UPRIGHT.get(orientation)
        stored = picture.transpose(method) if method is not None else picture
        path = os.path.join(out, name + ".jpg")
        stored.save(path, quality=95, subsampling=0, dpi=(300, 150), exif=exif_block(orientation, big_endian))
        cases.append((name, shown_by_pillow(path), 0))

    adobe = os.path.join(out, "cmyk_adobe.jpg")
    cmyk_picture().save(adobe, quality=95)
    with Image.open(adobe) as im:
        cases.append(("cmyk_adobe", np.asarray(im.convert("RGB")), 2))
    with open(adobe, "rb") as f:
        plain_bytes = without_adobe_marker(f.read())
    plain = os.path.join(out, "cmyk_plain.jpg")
    with open(plain, "wb") as f:
        f.write(plain_bytes)
    with Image.open(plain) as im:
        cases.append(("cmyk_plain", np.asarray(ImageChops.invert(im).convert("RGB")), 2))

    with open(os.path.join(out, "manifest.txt"), "w") as manifest:
        for name, rgb, tolerance in cases:
            with open(os.path.join(out, name + ".ref"), "wb") as f:
                f.write(np.ascontiguousarray(rgb).tobytes())
            manifest.write("%s %d %d %d\n" % (name, rgb.shape[1], rgb.shape[0], tolerance))


if __name__ == "__main__":
    main(sys.argv[1])
