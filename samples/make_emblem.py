#!/usr/bin/python3
"""Draws the demo's picture, samples/emblem.jpg: shaded dark shapes on a light
ground (a domed disc, a five-pointed star on it, a ring and a bar), 320 x 240
pixels. The relief raises the dark areas; the tracing outlines them.

Usage: make_emblem.py [OUT]  (default: emblem.jpg beside this script)
"""
import math
import os
import sys

from PIL import Image, ImageDraw

WIDTH, HEIGHT = 320, 240
GROUND = 236


def star(cx, cy, r_outer, r_inner, tips=5):
    points = []
    for k in range(2 * tips):
        a = math.pi / 2 + k * math.pi / tips
        r = r_outer if k % 2 == 0 else r_inner
        points.append((cx + r * math.cos(a), cy - r * math.sin(a)))
    return points


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "emblem.jpg")
    image = Image.new("RGB", (WIDTH, HEIGHT), (GROUND, GROUND, GROUND - 6))
    draw = ImageDraw.Draw(image)
    # A dome: concentric discs darkening towards the middle.
    cx, cy, radius = 112, 120, 88
    for r in range(radius, 0, -2):
        v = int(40 + 120 * (r / radius) ** 2)
        draw.ellipse((cx - r, cy - r, cx + r, cy + r), fill=(v, v - 10, v - 25))
    # A light star cut into it, shaded from its tips to its centre.
    for s in range(10):
        v = 200 + 4 * s
        scale = 1.0 - s * 0.08
        draw.polygon(star(cx, cy, 62 * scale, 26 * scale), fill=(v, v, v - 8))
    # A ring and a bar on the right, in graded dark tones.
    for w in range(14, 0, -2):
        v = 30 + 6 * w
        draw.ellipse((214 - w, 40 - w, 290 + w, 116 + w), outline=(v, v, v + 10), width=3)
    for k in range(6):
        v = 50 + 12 * k
        draw.rectangle((204 + 3 * k, 150 + 2 * k, 298 - 3 * k, 204 - 2 * k), fill=(v, v - 5, v - 15))
    image.save(out, quality=92)


if __name__ == "__main__":
    main()
