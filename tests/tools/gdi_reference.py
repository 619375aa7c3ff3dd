#!/usr/bin/python3
"""numpy and Pillow references for the drawing tests of the GDI substitute.

  gdi_reference.py cases DIR
      For each case NAME below, reads DIR/NAME.png (a `snap` of a white
      240 x 240 window that the test's case of the same name drew into),
      builds what the picture must be with numpy (text with Pillow) and prints
      "NAME ok" or "NAME <what differs>".
  gdi_reference.py extents FILE
      FILE holds lines "HEIGHT BOLD TEXT" (a LOGFONT height, 1 for bold, UTF-8
      text); prints "WIDTH CELLHEIGHT" for each: the sum of the characters'
      advances and ascent + descent, measured by Pillow's FreeType in Liberation
      Sans at the em the height stands for, hinted as the substitute hints.

Exit status 3 when Pillow or numpy is missing.
"""
import os
import sys

# The GDI substitute hints TrueType glyphs with the classic interpreter (stems fitted across as well as down);
# FreeType reads this when Pillow starts it.
os.environ["FREETYPE_PROPERTIES"] = "truetype:interpreter-version=35"

try:
    import numpy as np
    from PIL import Image, ImageDraw, ImageFont
except ImportError as error:
    print("missing python module: %s" % error, file=sys.stderr)
    sys.exit(3)

SIZE = 240
WHITE = (255, 255, 255)
REGULAR = "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf"
BOLD = "/usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf"


# ---------------------------------------------------------------- text

def font_at(em, bold=False):
    return ImageFont.truetype(BOLD if bold else REGULAR, em, layout_engine=ImageFont.Layout.BASIC)


def em_for(height, bold=False):
    """The em a LOGFONT height stands for: -height, or the largest em whose cell fits a positive height."""
    if height < 0:
        return -height
    if height == 0:
        return 11
    for em in range(height, 0, -1):
        if sum(font_at(em, bold).getmetrics()) <= height:
            return em
    return 1


def extent(font, text):
    # Characters one by one: the advances without kerning.
    return int(sum(font.getlength(c) for c in text) + 0.5), sum(font.getmetrics())


def ink(font, text, left, top):
    """Where Pillow's FreeType puts ink for the text with its cell's top-left corner at (left, top)."""
    picture = Image.new("L", (SIZE, SIZE), 0)
    ImageDraw.Draw(picture).text((left, top), text, fill=255, font=font, anchor="la")
    return np.asarray(picture) > 0


# ---------------------------------------------------------------- pixel rules

def canvas():
    return np.full((SIZE, SIZE, 3), 255, np.uint8)


def fill(c, left, top, right, bottom, colour):
    if right > left and bottom > top:
        c[max(top, 0):max(bottom, 0), max(left, 0):max(right, 0)] = colour


def line(c, x0, y0, x1, y1, colour):
    """The end point left out; the shorter axis steps by i * shorter / longer rounded, halves up."""
    dx, dy = x1 - x0, y1 - y0
    n = max(abs(dx), abs(dy))
    i = np.arange(n)
    if abs(dx) >= abs(dy):
        xs = x0 + np.sign(dx) * i
        ys = y0 + np.sign(dy) * ((2 * i * abs(dy) + abs(dx)) // (2 * abs(dx)))
    else:
        ys = y0 + np.sign(dy) * i
        xs = x0 + np.sign(dx) * ((2 * i * abs(dx) + abs(dy)) // (2 * abs(dy)))
    c[ys, xs] = colour


def outline(c, left, top, right, bottom, colour):
    c[top, left:right] = colour
    c[bottom - 1, left:right] = colour
    c[top:bottom, left] = colour
    c[top:bottom, right - 1] = colour


def three_d(c, left, top, right, bottom, top_left, bottom_right, sides="ltrb"):
    """One ring: left and top in one colour, then right and bottom over them in the other."""
    if "l" in sides:
        c[top:bottom, left] = top_left
    if "t" in sides:
        c[top, left:right] = top_left
    if "r" in sides:
        c[top:bottom, right - 1] = bottom_right
    if "b" in sides:
        c[bottom - 1, left:right] = bottom_right


def focus(c, left, top, right, bottom):
    ys, xs = np.mgrid[top:bottom, left:right]
    ring = (ys == top) | (ys == bottom - 1) | (xs == left) | (xs == right - 1)
    dotted = ring & ((xs + ys) % 2 == 0)
    region = c[top:bottom, left:right]
    region[dotted] = 255 - region[dotted]


def two_colours(c, left, top, right, bottom):
    half = (right - left) // 2
    fill(c, left, top, left + half, bottom, (10, 200, 30))
    fill(c, left + half, top, right, bottom, (250, 240, 10))


LIGHT, DKSHADOW = (227, 227, 227), (105, 105, 105)
SHADOW, HIGHLIGHT, FACE = (160, 160, 160), (255, 255, 255), (240, 240, 240)


# ---------------------------------------------------------------- cases
# Each returns the expected picture, or (expected, mask of pixels not compared, a further check).

def case_fills():
    c = canvas()
    fill(c, 10, 10, 60, 40, (200, 30, 40))
    fill(c, 70, 10, 90, 40, (20, 40, 220))
    fill(c, 100, 10, 130, 40, SHADOW)
    fill(c, 10, 50, 30, 70, (1, 2, 3))
    fill(c, 230, 230, 260, 260, (0, 200, 0))
    return c


def case_lines():
    c = canvas()
    for sx in (-1, 0, 1):
        for sy in (-1, 0, 1):
            if sx or sy:
                line(c, 120, 120, 120 + 40 * sx, 120 + 40 * sy, (0, 160, 0))
    line(c, 10, 10, 17, 13, (0, 0, 255))
    line(c, 30, 10, 33, 27, (0, 0, 255))
    line(c, 33, 27, 20, 30, (0, 0, 255))
    return c


def case_rectangles():
    c = canvas()
    fill(c, 20, 20, 120, 80, (250, 240, 10))
    outline(c, 30, 30, 90, 70, (0, 0, 0))
    fill(c, 130, 30, 189, 69, (200, 30, 40))
    fill(c, 131, 81, 189, 119, (200, 30, 40))
    outline(c, 130, 80, 190, 120, (0, 0, 0))
    return c


def case_edges():
    c = canvas()
    three_d(c, 10, 10, 60, 40, (255, 0, 0), (0, 0, 255))
    three_d(c, 80, 10, 130, 40, (120, 120, 120), (120, 120, 120))
    three_d(c, 79, 9, 131, 41, (160, 160, 160), (255, 255, 255))
    three_d(c, 10, 60, 60, 90, DKSHADOW, LIGHT)
    three_d(c, 80, 60, 130, 90, SHADOW, HIGHLIGHT)
    three_d(c, 81, 61, 129, 89, DKSHADOW, LIGHT)
    three_d(c, 150, 60, 200, 90, LIGHT, DKSHADOW)
    three_d(c, 151, 61, 199, 89, HIGHLIGHT, SHADOW)
    fill(c, 152, 62, 198, 88, FACE)
    three_d(c, 10, 110, 60, 140, SHADOW, HIGHLIGHT, "tb")
    three_d(c, 10, 111, 60, 139, HIGHLIGHT, SHADOW, "tb")
    return c


def case_focus_once():
    c = canvas()
    two_colours(c, 20, 20, 120, 80)
    focus(c, 30, 30, 110, 70)
    return c


def case_focus_twice():
    c = canvas()
    two_colours(c, 20, 20, 120, 80)
    return c


def case_bitblt():
    c = canvas()
    fill(c, 30, 40, 40, 50, (200, 30, 40))
    fill(c, 40, 40, 50, 50, (20, 40, 220))
    fill(c, 35, 45, 36, 46, (0, 160, 0))
    fill(c, 100, 40, 110, 45, (20, 40, 220))
    return c


def case_stretchblt():
    c = canvas()
    k = np.arange(190)
    column = np.stack([k, 255 - k, 7 * k % 256], axis=1).astype(np.uint8).reshape(190, 1, 3)
    c[20:210, 10:30] = np.repeat(column, 20, axis=1)
    three = np.array([[(0, 0, 255), (0, 255, 0), (255, 0, 0)]], np.uint8)
    d = np.arange(7)
    c[20:22, 60:67] = np.repeat(three[:, (2 * d + 1) * 3 // 14], 2, axis=0)
    return c


def case_opaque_text():
    c = canvas()
    fill(c, 20, 20, 140, 50, (250, 230, 60))
    fill(c, 20, 60, 60, 80, (250, 230, 60))
    glyphs = ink(font_at(11), "Opaque", 30, 25)
    # Anti-aliased edges may reach a pixel past Pillow's own coverage.
    near = glyphs.copy()
    for dy, dx in ((-1, 0), (1, 0), (0, -1), (0, 1)):
        near |= np.roll(glyphs, (dy, dx), axis=(0, 1))

    def drawn(picture):
        dark = picture[glyphs].sum(axis=1) < 200
        return "" if dark.any() else "no dark ink where the text lies"
    return c, near, drawn


def case_centred_text():
    c = canvas()
    font = font_at(11)
    width, height = extent(font, "Centred text")
    left, top = 20 + (200 - width) // 2, 100 + (60 - height) // 2
    if abs(left + width / 2 - 120) > 1 or abs(top + height / 2 - 130) > 1:
        return "the reference's cell is off centre"
    want = ink(font, "Centred text", left, top)

    def placed(picture):
        got = (picture != 255).any(axis=2)
        if not got.any():
            return "no text drawn"
        gy, gx = np.nonzero(got)
        wy, wx = np.nonzero(want)
        boxes = [(gx.min(), gy.min(), gx.max(), gy.max()), (wx.min(), wy.min(), wx.max(), wy.max())]
        if max(abs(int(a) - int(b)) for a, b in zip(*boxes)) > 1:
            return "ink box %s, Pillow's %s" % tuple(boxes)
        return ""
    return c, np.ones((SIZE, SIZE), bool), placed


CASES = {
    "fills": case_fills,
    "lines": case_lines,
    "rectangles": case_rectangles,
    "edges": case_edges,
    "focus-once": case_focus_once,
    "focus-twice": case_focus_twice,
    "bitblt": case_bitblt,
    "stretchblt": case_stretchblt,
    "opaque-text": case_opaque_text,
    "centred-text": case_centred_text,
}


def verdict(name, folder):
    try:
        with Image.open("%s/%s.png" % (folder, name)) as im:
            picture = np.asarray(im.convert("RGB"))
    except OSError as error:
        return "unreadable: %s" % error
    expected = CASES[name]()
    if isinstance(expected, str):
        return expected
    mask, check = np.zeros((SIZE, SIZE), bool), None
    if isinstance(expected, tuple):
        expected, mask, check = expected
    if picture.shape != expected.shape:
        return "size %s, expected %s" % (picture.shape, expected.shape)
    differ = (picture != expected).any(axis=2) & ~mask
    if differ.any():
        ys, xs = np.nonzero(differ)
        return "%d pixels differ, first (%d, %d): %s, expected %s" % (
            len(xs), xs[0], ys[0], tuple(picture[ys[0], xs[0]]), tuple(expected[ys[0], xs[0]]))
    problem = check(picture) if check else ""
    return problem or "ok"


def main(argv):
    if argv[1] == "cases":
        for name in CASES:
            print(name, verdict(name, argv[2]))
    elif argv[1] == "extents":
        with open(argv[2], encoding="utf-8") as listing:
            for entry in listing.read().split("\n"):
                if not entry:
                    continue
                height, bold, text = entry.split(" ", 2)
                bold = bold == "1"
                print("%d %d" % extent(font_at(em_for(int(height), bold), bold), text))
    else:
        sys.exit("unknown command " + argv[1])


if __name__ == "__main__":
    main(sys.argv)
