#!/usr/bin/python3
"""References for the colour picker: Python's colorsys for its model, numpy for its painted field and bar.

  colour_picker_reference.py model HLS_FILE RGB_FILE
      HLS_FILE holds, for every colour r * 65536 + g * 256 + b in turn, the
      picker's hue, luminance and saturation (one byte each); RGB_FILE holds,
      for every (hue 0-239, luminance 0-240, saturation 0-240) in turn,
      hue slowest, the picker's red, green and blue. Each is compared with
      colorsys on the scale 240 (255 for channels): luminance equal to the
      rounded value; hue within half a unit round the circle, up to float
      noise (160 for greys, which colorsys gives 0); saturation within three
      units; channels within two units. Either file may be "-": not
      checked. Prints "ok" and the largest differences, or the worst cases.
      colorsys is applied through array forms of its two functions that
      repeat its operations one for one (every colour in seconds rather
      than minutes); they are first held to colorsys itself, to the bit, on
      every 97th colour and every 29th hue, luminance and saturation.
  colour_picker_reference.py picture PNG CURSORX CURSORY
      Compares every pixel of the colour field (190 x 190 at (14, 13)) and
      of the luminance bar (20 x 190 at (218, 13)) of a snap of the picker
      with the picture that numpy computes from the same integer model, the
      bar for the crosshair (CURSORX, CURSORY), whose black arms lie over the
      field. Prints "ok" or the first differences.

Exit status 3 when numpy or Pillow is missing.
"""
import colorsys
import sys

try:
    import numpy as np
    from PIL import Image
except ImportError as error:
    print("missing python module: %s" % error, file=sys.stderr)
    sys.exit(3)

NOISE = 1e-6

# colorsys's constants, for the array forms below.
ONE_THIRD = 1.0 / 3.0
ONE_SIXTH = 1.0 / 6.0
TWO_THIRD = 2.0 / 3.0


def colorsys_rgb_to_hls(r, g, b):
    """colorsys.rgb_to_hls on arrays, operation for operation, so every value is the same double."""
    maxc = np.maximum(np.maximum(r, g), b)
    minc = np.minimum(np.minimum(r, g), b)
    sumc = maxc + minc
    rangec = maxc - minc
    l = sumc / 2.0
    grey = minc == maxc
    with np.errstate(divide="ignore", invalid="ignore"):
        s = np.where(l <= 0.5, rangec / sumc, rangec / (2.0 - sumc))
        rc = (maxc - r) / rangec
        gc = (maxc - g) / rangec
        bc = (maxc - b) / rangec
    h = np.where(r == maxc, bc - gc, np.where(g == maxc, 2.0 + rc - bc, 4.0 + gc - rc))
    h = np.mod(h / 6.0, 1.0)
    return np.stack([np.where(grey, 0.0, h), l, np.where(grey, 0.0, s)], axis=-1)


def colorsys_channel(m1, m2, hue):
    hue = np.mod(hue, 1.0)
    return np.where(hue < ONE_SIXTH, m1 + (m2 - m1) * hue * 6.0,
                    np.where(hue < 0.5, m2,
                             np.where(hue < TWO_THIRD, m1 + (m2 - m1) * (TWO_THIRD - hue) * 6.0, m1)))


def colorsys_hls_to_rgb(h, l, s):
    """colorsys.hls_to_rgb on arrays, operation for operation, so every value is the same double."""
    m2 = np.where(l <= 0.5, l * (1.0 + s), l + s - (l * s))
    m1 = 2.0 * l - m2
    channels = [colorsys_channel(m1, m2, h + ONE_THIRD), colorsys_channel(m1, m2, h),
                colorsys_channel(m1, m2, h - ONE_THIRD)]
    return np.stack([np.where(s == 0.0, l, c) for c in channels], axis=-1)


def colorsys_itself(function, args):
    """colorsys called value by value: the standard the array forms are held to."""
    return np.array(list(map(function, *(a.tolist() for a in args))), dtype=np.float64)


def same_as_colorsys():
    """Every 97th colour and every 29th hue, luminance and saturation through colorsys itself and through the
    array forms: a difference in any bit (the sign of a zero too) is a failure of the reference, not of ours."""
    rgb = np.arange(0, 1 << 24, 97)
    args = [(rgb >> 16) / 255.0, ((rgb >> 8) & 255) / 255.0, (rgb & 255) / 255.0]
    want, got = colorsys_itself(colorsys.rgb_to_hls, args), colorsys_rgb_to_hls(*args)
    problems = []
    if not np.array_equal(want, got) or not np.array_equal(np.signbit(want), np.signbit(got)):
        problems.append("the array form of colorsys.rgb_to_hls differs from colorsys")
    hls = np.arange(0, 240 * 241 * 241, 29)
    h, ls = np.divmod(hls, 241 * 241)
    l, s = np.divmod(ls, 241)
    args = [h / 240.0, l / 240.0, s / 240.0]
    if not np.array_equal(colorsys_itself(colorsys.hls_to_rgb, args), colorsys_hls_to_rgb(*args)):
        problems.append("the array form of colorsys.hls_to_rgb differs from colorsys")
    return problems


def hls_slice(red):
    """colorsys's hue, luminance and saturation (scaled to 240) of every colour of one red value."""
    g, b = np.meshgrid(np.arange(256), np.arange(256), indexing="ij")
    gl = g.ravel() / 255.0
    bl = b.ravel() / 255.0
    rl = np.full(gl.shape, red / 255.0)
    return red, colorsys_rgb_to_hls(rl, gl, bl) * 240.0


def rgb_slice(hue):
    """colorsys's red, green and blue (scaled to 255) for one hue, every luminance and saturation."""
    l, s = np.meshgrid(np.arange(241), np.arange(241), indexing="ij")
    ll = l.ravel() / 240.0
    sl = s.ravel() / 240.0
    hl = np.full(ll.shape, hue / 240.0)
    return hue, colorsys_hls_to_rgb(hl, ll, sl) * 255.0


def model(hls_path, rgb_path):
    failures = same_as_colorsys()
    worst = {"hue": 0.0, "saturation": 0.0, "channel": 0.0}
    reds = hues = range(0)
    if hls_path != "-":
        # Bytes until each slice is compared: the whole file as doubles would be hundreds of megabytes.
        ours_hls = np.fromfile(hls_path, dtype=np.uint8).reshape(256, 65536, 3)
        reds = range(256)
    if rgb_path != "-":
        ours_rgb = np.fromfile(rgb_path, dtype=np.uint8).reshape(240, 241 * 241, 3)
        hues = range(240)
    for red, ref in map(hls_slice, reds):
        ours = ours_hls[red].astype(np.float64)
        g, b = np.divmod(np.arange(65536), 256)
        grey = (g == red) & (b == red)
        lum_ok = ours[:, 1] == np.floor(ref[:, 1] + 0.5)
        diff = np.abs(ours[:, 0] - ref[:, 0]) % 240.0
        diff = np.minimum(diff, 240.0 - diff)
        hue_ok = np.where(grey, ours[:, 0] == 160, diff <= 0.5 + NOISE)
        sat = np.abs(ours[:, 2] - ref[:, 2])
        sat_ok = sat <= 3 + NOISE
        worst["hue"] = max(worst["hue"], float(np.max(np.where(grey, 0, diff))))
        worst["saturation"] = max(worst["saturation"], float(np.max(sat)))
        bad = np.nonzero(~(lum_ok & hue_ok & sat_ok))[0]
        for i in bad[:3]:
            failures.append("rgb (%d, %d, %d): ours hls %s, colorsys %s" % (
                red, g[i], b[i], ours[i].astype(int).tolist(), np.round(ref[i], 3).tolist()))
    for hue, ref in map(rgb_slice, hues):
        ours = ours_rgb[hue].astype(np.float64)
        err = np.abs(ours - ref)
        worst["channel"] = max(worst["channel"], float(np.max(err)))
        bad = np.nonzero(np.any(err > 2 + NOISE, axis=1))[0]
        l, s = np.divmod(np.arange(241 * 241), 241)
        for i in bad[:3]:
            failures.append("hls (%d, %d, %d): ours rgb %s, colorsys %s" % (
                hue, l[i], s[i], ours[i].astype(int).tolist(), np.round(ref[i], 3).tolist()))
    if failures:
        print("\n".join(failures[:20]))
    else:
        print("ok hue %.3f saturation %.3f channel %.3f" % (worst["hue"], worst["saturation"], worst["channel"]))


# ---- The integer model, vectorised ----

def hue_to_channel(lo, hi, h):
    h = np.where(h > 240, h - 240, h)
    h = np.where(h < 0, h + 240, h)
    return np.where(h < 40, lo + ((hi - lo) * h + 20) // 40,
                    np.where(h < 120, hi,
                             np.where(h < 160, lo + ((hi - lo) * (160 - h) + 20) // 40, lo)))


def hls_to_rgb(h, l, s):
    """Integer arrays of hue, luminance, saturation to an array (..., 3) of red, green, blue."""
    h, l, s = np.broadcast_arrays(np.asarray(h, np.int64), np.asarray(l, np.int64), np.asarray(s, np.int64))
    m2 = np.where(l <= 120, (l * (240 + s) + 120) // 240, l + s - (l * s + 120) // 240)
    m1 = 2 * l - m2
    chan = [(hue_to_channel(m1, m2, hh) * 255 + 120) // 240 for hh in (h + 80, h, h - 80)]
    rgb = np.stack(chan, axis=-1)
    grey = (l * 255 // 240)[..., None]
    return np.where((s == 0)[..., None], grey, rgb)


def picture(path, cursor_x, cursor_y):
    with Image.open(path) as im:
        pixels = np.asarray(im.convert("RGB")).astype(np.int64)
    # The field: column x, row i counted from the bottom.
    x = np.arange(190)[None, :]
    i = np.arange(190)[::-1][:, None]          # top row of the picture is i = 189
    hue = np.trunc(1.3 * x).astype(np.int64)
    lum = np.trunc(i / 1.48).astype(np.int64)
    field = hls_to_rgb(hue, lum, 240) + ((250 - i) // 2)[..., None]
    field = np.minimum(field, 255)
    # The bar: row k from the bottom, the same in every one of its 20 columns.
    bar_hue = int(np.trunc(cursor_x / 190 * 239))
    bar_sat = int(np.trunc(240 - cursor_y / 190 * 240))
    k = np.arange(190)[::-1]
    bar = hls_to_rgb(bar_hue, np.trunc(k / 190 * 240).astype(np.int64), bar_sat)
    bar = np.repeat(bar[:, None, :], 20, axis=1)
    # The crosshair's arms lie over the field in black.
    cx, cy = cursor_x + 14, cursor_y + 13
    for d in list(range(-10, -2)) + list(range(3, 11)):
        for px, py in ((cx, cy + d), (cx + d, cy)):
            if 14 <= px < 14 + 190 and 13 <= py < 13 + 190:
                field[py - 13, px - 14] = 0
    problems = []
    for name, want, left in (("field", field, 14), ("bar", bar, 218)):
        got = pixels[13:13 + 190, left:left + want.shape[1]]
        if got.shape != want.shape:
            problems.append("%s: picture too small" % name)
            continue
        bad = np.argwhere(np.any(got != want, axis=-1))
        for r, c in bad[:5]:
            problems.append("%s pixel (%d, %d): got %s want %s" % (
                name, left + c, 13 + r, got[r, c].tolist(), want[r, c].tolist()))
        if len(bad):
            problems.append("%s: %d pixels differ" % (name, len(bad)))
    print("\n".join(problems) if problems else "ok")


if __name__ == "__main__":
    if len(sys.argv) == 4 and sys.argv[1] == "model":
        model(sys.argv[2], sys.argv[3])
    elif len(sys.argv) == 5 and sys.argv[1] == "picture":
        picture(sys.argv[2], int(sys.argv[3]), int(sys.argv[4]))
    else:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
