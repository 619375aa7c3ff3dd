#!/usr/bin/python3
"""Pictures for the preview reader's tests, written and decoded by Pillow.

  preview_picture.py jpeg OUT.jpg OUT.rgb WIDTH HEIGHT
      Writes a colourful WIDTH x HEIGHT picture as a JPEG file (quality 90)
      and Pillow's decode of that file as raw RGB bytes, top row first.
  preview_picture.py embed JPEG OUT
      Writes a data file holding the JPEG file's bytes as an embedded
      picture: two filler units, the marker unit (tag 8192), the name
      "Ostravelin Bitmap File" in 32 UTF-16LE units, the stream, a tail unit.

Exit status 3 when Pillow or numpy is missing.
"""
import struct
import sys

try:
    import numpy as np
    from PIL import Image
except ImportError as error:
    print("missing python module: %s" % error, file=sys.stderr)
    sys.exit(3)


def jpeg(out, raw, width, height):
    y, x = np.mgrid[0:height, 0:width]
    rgb = np.stack([(x * 255) // max(width - 1, 1), (y * 255) // max(height - 1, 1),
                    ((x + y) * 7) % 256], axis=-1).astype(np.uint8)
    Image.fromarray(rgb, "RGB").save(out, "JPEG", quality=90)
    with Image.open(out) as im:
        np.asarray(im.convert("RGB")).tofile(raw)


def embed(source, out):
    with open(source, "rb") as f:
        stream = f.read()
    name = "Ostravelin Bitmap File".encode("utf-16-le") + b"\0\0"
    name += b"\0" * (64 - len(name))
    data = struct.pack("<iiii", 1, 2, 3, 4) + struct.pack("<ii", 8192, 0) + name + stream
    data += struct.pack("<ii", 5, 6)
    with open(out, "wb") as f:
        f.write(data)


if __name__ == "__main__":
    if sys.argv[1] == "jpeg":
        jpeg(sys.argv[2], sys.argv[3], int(sys.argv[4]), int(sys.argv[5]))
    elif sys.argv[1] == "embed":
        embed(sys.argv[2], sys.argv[3])
    else:
        sys.exit("unknown command " + sys.argv[1])
