#!/usr/bin/python3
"""Writes the pictures the relief command's tests read: a dark disc and a
dark bar on a light ground, drawn with Pillow and saved in several formats
and shapes.

Usage: relief_pictures.py OUTDIR. Writes disc.jpg, disc.png, disc.bmp and
disc.gif (120 x 90 pixels), wide.jpg (3:2, 150 x 100) and tall.gif (portrait,
60 x 90); phone.jpg, the wide picture as a phone stores it (turned a quarter,
100 x 150, with EXIF orientation 6 to show it upright); cmyk.jpg, the disc
picture in CMYK as print work saves it (Adobe's inverted samples). Exit status
3 when Pillow is missing.
"""
import os
import sys

try:
    from PIL import Image, ImageDraw
except ImportError as error:
    print("missing python module: %s" % error, file=sys.stderr)
    sys.exit(3)


def scene(width, height):
    picture = Image.new("RGB", (width, height), (230, 230, 230))
    draw = ImageDraw.Draw(picture)
    r = min(width, height) // 4
    draw.ellipse((width // 3 - r, height // 2 - r, width // 3 + r, height // 2 + r), fill=(30, 30, 30))
    draw.rectangle((2 * width // 3, height // 5, 2 * width // 3 + width // 10, 4 * height // 5), fill=(20, 20, 20))
    return picture


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    disc = scene(120, 90)
    disc.save(os.path.join(out, "disc.jpg"), quality=95)
    disc.save(os.path.join(out, "disc.png"))
    disc.save(os.path.join(out, "disc.bmp"))
    disc.convert("P", palette=Image.ADAPTIVE, colors=16).save(os.path.join(out, "disc.gif"))
    scene(150, 100).save(os.path.join(out, "wide.jpg"), quality=95)
    scene(60, 90).convert("P", palette=Image.ADAPTIVE, colors=16).save(os.path.join(out, "tall.gif"))
    exif = Image.Exif()
    exif[0x0112] = 6
    scene(150, 100).transpose(Image.Transpose.ROTATE_90).save(os.path.join(out, "phone.jpg"), quality=95,
                                                               exif=exif.tobytes())
    disc.convert("CMYK").save(os.path.join(out, "cmyk.jpg"), quality=95)


if __name__ == "__main__":
    main()
