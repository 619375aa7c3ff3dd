#!/usr/bin/python3
"""Reads the words in window pictures as a user reads them: each PNG scaled up
three times (Pillow, bicubic) and read by tesseract, several pictures at once.
Ruled lines are taken out first, as form readers do: a control's border or a
group box's frame beside a label reads as a letter ('[', 'f', '|') joined to
its first character otherwise, and a focus rectangle hides its caption. A line
is a straight run of dark pixels, solid or dotted, longer than any glyph of a
dialog's font.

    ocr_words.py PICTURE...

Prints one line per picture, in the order given: its path, a tab, and the
words tesseract found, separated by spaces. Exits 2 when tesseract or Pillow
is missing, 1 when a picture cannot be read.
"""

import concurrent.futures
import os
import shutil
import subprocess
import sys
import tempfile

try:
    import numpy as np
    from PIL import Image
except ImportError:
    print("ocr_words: Pillow (python3-pil) or NumPy (python3-numpy) is missing", file=sys.stderr)
    sys.exit(2)

SCALE = 3
# Darker than this is ink: text, and the shadows of borders and frames.
INK = 215
# Runs of ink at least this long, across or down, are lines: the tallest glyph of an 8-point font is shorter.
LINE = 16


def runs_down(ink):
    """The pixels of `ink` (rows, columns) in vertical runs of at least LINE."""
    height, width = ink.shape
    lines = np.zeros_like(ink)
    length = np.zeros(width, dtype=np.int32)
    for y in range(height + 1):
        row = ink[y] if y < height else np.zeros(width, dtype=bool)
        for x in np.nonzero(~row & (length >= LINE))[0]:
            lines[y - length[x]:y, x] = True
        length = np.where(row, length + 1, 0)
    return lines


def dotted_down(ink):
    """The pixels of `ink` (rows, columns) on vertical dotted lines (a focus rectangle's): where ink and gap take
    turns pixel by pixel for at least LINE pixels."""
    turns = np.zeros_like(ink)
    turns[:-1] = ink[:-1] != ink[1:]
    dotted = runs_down(turns)
    dotted[1:] |= dotted[:-1]
    return dotted & ink


def without_lines(picture):
    pixels = np.asarray(picture.convert("RGB")).astype(np.int32)
    ink = pixels.sum(axis=2) < 3 * INK
    lines = runs_down(ink) | runs_down(ink.T).T | dotted_down(ink) | dotted_down(ink.T).T
    pixels[lines] = (255, 255, 255)
    return Image.fromarray(pixels.astype(np.uint8))


def read_words(path, folder):
    scaled = os.path.join(folder, os.path.basename(path) + ".x3.png")
    with Image.open(path) as picture:
        without_lines(picture).resize((picture.width * SCALE, picture.height * SCALE), Image.BICUBIC).save(scaled)
    # Sparse text first: a dialog's labels are scattered, not a page of paragraphs. A picture that is mostly one
    # dark image with a line of text in it (an About box) reads as nothing that way; the page layout reads it.
    for layout in ("11", "3"):
        words = tesseract(scaled, layout, path)
        if words:
            return words
    return ""


def tesseract(picture, layout, path):
    # One thread per tesseract, as several run side by side.
    result = subprocess.run(["tesseract", picture, "-", "--psm", layout, "-l", "eng"], capture_output=True,
                            text=True, env=dict(os.environ, OMP_THREAD_LIMIT="1"), check=False)
    if result.returncode != 0:
        raise RuntimeError(f"tesseract failed on {path}: {result.stderr.strip()}")
    return " ".join(result.stdout.split())


def main(paths):
    if shutil.which("tesseract") is None:
        print("ocr_words: tesseract (tesseract-ocr) is missing", file=sys.stderr)
        return 2
    with tempfile.TemporaryDirectory() as folder:
        with concurrent.futures.ThreadPoolExecutor(max_workers=min(4, max(1, len(paths)))) as pool:
            futures = [pool.submit(read_words, path, folder) for path in paths]
            try:
                words = [future.result() for future in futures]
            except (OSError, RuntimeError) as error:
                print(f"ocr_words: {error}", file=sys.stderr)
                return 1
    for path, text in zip(paths, words):
        print(f"{path}\t{text}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
