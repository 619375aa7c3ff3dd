#!/usr/bin/python3
"""Writes the test pictures of the image library and decodes each with Pillow
and OpenCV as references.

Usage: image_fixtures.py OUTDIR. For every case NAME it writes the picture
file NAME.<ext>, NAME.pil and NAME.cv (the reference's decoded pixels as raw
RGB bytes, top row first; absent when that reference cannot read the file),
NAME.bits (for colour pictures: the pixels as bottom-up BGR rows padded to
four bytes, computed with numpy from Pillow's decode) and one line of
OUTDIR/manifest.txt: "NAME FILE WIDTH HEIGHT DPIX DPIY" with Pillow's
resolution rounded, 0 when it reports none.

BMP files come from the writer below (every header, depth and compression);
JPEG files from Pillow; GIF files from Pillow, reshaped byte by byte where
Pillow cannot write the layout (a local colour table, a picture off the
screen's corner). Exit status 3 when Pillow, OpenCV or numpy is missing.
"""
import os
import struct
import sys

try:
    import cv2
    import numpy as np
    from PIL import Image
except ImportError as error:
    print("missing python module: %s" % error, file=sys.stderr)
    sys.exit(3)


# ---------------------------------------------------------------- pictures

def colour_picture(width, height, seed):
    """A picture with gradients, hard edges and a few exact colours."""
    rng = np.random.default_rng(seed)
    y, x = np.mgrid[0:height, 0:width]
    rgb = np.zeros((height, width, 3), np.uint8)
    rgb[..., 0] = (x * 255 // max(width - 1, 1)).astype(np.uint8)
    rgb[..., 1] = (y * 255 // max(height - 1, 1)).astype(np.uint8)
    rgb[..., 2] = ((x + 2 * y) * 7 % 256).astype(np.uint8)
    rgb[height // 3: height // 2, width // 4: width // 2] = (250, 20, 30)
    noise = rng.integers(0, 256, (height, width, 3), dtype=np.uint8)
    rgb[::5, ::3] = noise[::5, ::3]
    return rgb


def index_picture(width, height, colours, seed):
    rng = np.random.default_rng(seed)
    idx = rng.integers(0, colours, (height, width), dtype=np.uint8)
    idx[height // 2, :] = colours - 1
    return idx


def palette_of(count, seed):
    rng = np.random.default_rng(seed)
    return [tuple(int(v) for v in rng.integers(0, 256, 3)) for _ in range(count)]


# ---------------------------------------------------------------- BMP writer

def pad4(row):
    return row + b"\0" * (-len(row) % 4)


def pack_indices(row, bpp):
    per = 8 // bpp
    out = bytearray()
    for i in range(0, len(row), per):
        byte = 0
        for k in range(per):
            v = int(row[i + k]) if i + k < len(row) else 0
            byte |= v << (8 - bpp * (k + 1))
        out.append(byte)
    return bytes(out)


def raw_rows(pixels, bpp, masks=None, filler=0):
    """File rows, top row first, for an index array (bpp <= 8) or an RGB array."""
    rows = []
    for r in pixels:
        if bpp <= 8:
            rows.append(pad4(pack_indices(r, bpp)))
        elif bpp == 24:
            rows.append(pad4(r[:, ::-1].tobytes()))
        else:
            out = bytearray()
            for red, green, blue in r:
                value = 0
                for channel, mask in zip((red, green, blue), masks):
                    bits = bin(mask).count("1")
                    shift = (mask & -mask).bit_length() - 1
                    value |= ((int(channel) * ((1 << bits) - 1) + 127) // 255) << shift
                value |= filler
                out += struct.pack("<H" if bpp == 16 else "<I", value & (0xFFFF if bpp == 16 else 0xFFFFFFFF))
            rows.append(pad4(bytes(out)))
    return rows


def bmp_file(width, height, bpp, data, header="info", compression=0, top_down=False, palette=None,
             masks=None, alpha_mask=0, ppm=(0, 0), clr_used=0):
    """A BMP file; `data` is the pixel bytes as they stand in the file."""
    if header == "core":
        info = struct.pack("<IHHHH", 12, width, height, 1, bpp)
        table = b"".join(bytes((b, g, r)) for r, g, b in palette or [])
    else:
        size = {"info": 40, "v4": 108, "v5": 124}[header]
        info = struct.pack("<IiiHHIIiiII", size, width, -height if top_down else height, 1, bpp, compression,
                           len(data), ppm[0], ppm[1], clr_used, 0)
        if header == "info" and compression == 3:
            info += struct.pack("<III", *masks)
        elif header != "info":
            info += struct.pack("<IIII", *(masks or (0, 0, 0)), alpha_mask)
            info += b"BGRs" + b"\0" * 48
            if header == "v5":
                info += struct.pack("<IIII", 4, 0, 0, 0)
        table = b"".join(bytes((b, g, r, 0)) for r, g, b in palette or [])
    offset = 14 + len(info) + len(table)
    return b"BM" + struct.pack("<IHHI", offset + len(data), 0, 0, offset) + info + table + data


def rle_encode(indices, four):
    """Run-length codes for index rows given top row first: runs of three or more equal indices become
    runs, the rest literal runs (of even length for 4 bits) or runs of one; ends with end of picture."""
    out = bytearray()
    rows = indices[::-1]
    for n, row in enumerate(rows):
        row = [int(v) for v in row]
        i = 0
        while i < len(row):
            j = i
            while j < len(row) and row[j] == row[i] and j - i < 255:
                j += 1
            if j - i >= 3:
                out += bytes((j - i, row[i] * 17 if four else row[i]))
                i = j
                continue
            k = i
            while k < len(row) and k - i < 254 and not (k + 2 < len(row) and row[k] == row[k + 1] == row[k + 2]):
                k += 1
            count = k - i
            if four:
                count -= count % 2
            if count >= 3:
                lit = row[i:i + count]
                body = pack_indices(lit, 4) if four else bytes(lit)
                out += bytes((0, count)) + body + (b"\0" if len(body) % 2 else b"")
                i += count
            else:
                out += bytes((1, row[i] * 17 if four else row[i]))
                i += 1
        out += bytes((0, 1)) if n == len(rows) - 1 else bytes((0, 0))
    return bytes(out)


# ---------------------------------------------------------------- GIF surgery

def gif_parts(data):
    """Splits a single-picture GIF: header and screen, global table, blocks before the picture,
    picture descriptor, local table, picture data (code size and sub-blocks), rest."""
    flags = data[10]
    pos = 13
    gct = b""
    if flags & 0x80:
        gct = data[pos:pos + 3 * (2 << (flags & 7))]
        pos += len(gct)
    before = bytearray()
    while data[pos] == 0x21:
        start = pos
        pos += 2
        while data[pos]:
            pos += data[pos] + 1
        pos += 1
        before += data[start:pos]
    assert data[pos] == 0x2C
    desc = bytearray(data[pos:pos + 10])
    pos += 10
    lct = b""
    if desc[9] & 0x80:
        lct = data[pos:pos + 3 * (2 << (desc[9] & 7))]
        pos += len(lct)
    start = pos
    pos += 1
    while data[pos]:
        pos += data[pos] + 1
    pos += 1
    return bytearray(data[:13]), gct, bytes(before), desc, lct, data[start:pos], data[pos:]


def gif_join(screen, gct, before, desc, lct, body, rest):
    return bytes(screen) + gct + before + bytes(desc) + lct + body + rest


def gif_bytes(image, path, **options):
    image.save(path, **options)
    with open(path, "rb") as f:
        return f.read()


# ---------------------------------------------------------------- cases

def bmp_cases():
    cases = {}
    rgb = colour_picture(7, 5, 1)
    cases["bmp24_info"] = bmp_file(7, 5, 24, b"".join(raw_rows(rgb, 24)[::-1]), ppm=(2835, 3780))
    cases["bmp24_topdown"] = bmp_file(7, 5, 24, b"".join(raw_rows(rgb, 24)), top_down=True, ppm=(3780, 3780))
    cases["bmp24_core"] = bmp_file(7, 5, 24, b"".join(raw_rows(rgb, 24)[::-1]), header="core")
    pal = palette_of(20, 2)
    idx8 = index_picture(9, 6, 20, 3)
    cases["bmp8_info"] = bmp_file(9, 6, 8, b"".join(raw_rows(idx8, 8)[::-1]), palette=pal, clr_used=20)
    cases["bmp8_topdown"] = bmp_file(9, 6, 8, b"".join(raw_rows(idx8, 8)), top_down=True, palette=pal,
                                     clr_used=20)
    pal256 = palette_of(256, 4)
    cases["bmp8_core"] = bmp_file(9, 6, 8, b"".join(raw_rows(idx8, 8)[::-1]), header="core", palette=pal256)
    pal16 = palette_of(16, 5)
    idx4 = index_picture(11, 4, 16, 6)
    cases["bmp4_info"] = bmp_file(11, 4, 4, b"".join(raw_rows(idx4, 4)[::-1]), palette=pal16)
    idx1 = index_picture(13, 3, 2, 7)
    cases["bmp1_info"] = bmp_file(13, 3, 1, b"".join(raw_rows(idx1, 1)[::-1]), palette=[(10, 200, 30), (240, 5, 90)])
    # 16-bit pixels from channels that 5 and 6 bits hold exactly.
    rgb555 = (colour_picture(6, 4, 8) // 8 * 8).astype(np.uint8)
    rgb555 = (rgb555.astype(int) * 31 // 248 * 255 // 31).astype(np.uint8)
    cases["bmp16_rgb"] = bmp_file(6, 4, 16, b"".join(raw_rows(rgb555, 16, (0x7C00, 0x3E0, 0x1F))[::-1]))
    rgb565 = colour_picture(6, 4, 9).astype(int)
    rgb565[..., 0] = rgb565[..., 0] * 31 // 255 * 255 // 31
    rgb565[..., 1] = rgb565[..., 1] * 63 // 255 * 255 // 63
    rgb565[..., 2] = rgb565[..., 2] * 31 // 255 * 255 // 31
    rgb565 = rgb565.astype(np.uint8)
    masks565 = (0xF800, 0x7E0, 0x1F)
    cases["bmp16_565"] = bmp_file(6, 4, 16, b"".join(raw_rows(rgb565, 16, masks565)[::-1]), compression=3,
                                  masks=masks565)
    rgb32 = colour_picture(5, 4, 10)
    bgrx = (0xFF0000, 0xFF00, 0xFF)
    cases["bmp32_rgb"] = bmp_file(5, 4, 32, b"".join(raw_rows(rgb32, 32, bgrx, filler=0x7F000000)[::-1]))
    cases["bmp32_v4"] = bmp_file(5, 4, 32, b"".join(raw_rows(rgb32, 32, bgrx, filler=0x80000000)[::-1]),
                                 header="v4", compression=3, masks=bgrx, alpha_mask=0xFF000000, ppm=(5906, 5906))
    rgba = (0xFF, 0xFF00, 0xFF0000)
    cases["bmp32_v5"] = bmp_file(5, 4, 32, b"".join(raw_rows(rgb32, 32, rgba, filler=0xFF000000)[::-1]),
                                 header="v5", compression=3, masks=rgba, alpha_mask=0xFF000000, top_down=True)
    idx_rle = index_picture(23, 7, 6, 11)
    idx_rle[1, 2:17] = 4
    idx_rle[4, :] = 2
    idx_rle = np.repeat(idx_rle, 2, axis=1)[:, :23]
    cases["bmp8_rle"] = bmp_file(23, 7, 8, rle_encode(idx_rle, False), compression=1, palette=pal256[:6],
                                 clr_used=6)
    cases["bmp4_rle"] = bmp_file(23, 7, 4, rle_encode(idx_rle, True), compression=2, palette=pal16)
    return cases


def jpeg_cases(out):
    rgb = colour_picture(37, 23, 20)
    image = Image.fromarray(rgb, "RGB")
    cases = {}
    jobs = {
        "jpeg_420": dict(quality=90, subsampling=2, dpi=(150, 150)),
        "jpeg_444": dict(quality=95, subsampling=0, dpi=(300, 200)),
        "jpeg_progressive": dict(quality=85, progressive=True, dpi=(96, 96)),
        "jpeg_nodpi": dict(quality=80),
    }
    for name, options in jobs.items():
        path = os.path.join(out, name + ".jpg")
        image.save(path, **options)
        cases[name] = path
    grey = Image.fromarray(rgb[..., 1], "L")
    path = os.path.join(out, "jpeg_grey.jpg")
    grey.save(path, quality=90, dpi=(72, 72))
    cases["jpeg_grey"] = path
    return cases


def gif_cases(out):
    idx = index_picture(19, 17, 12, 30)
    idx[0:3, 0:5] = 5
    image = Image.fromarray(idx, "P")
    image.putpalette([v for c in palette_of(16, 31) for v in c])
    scratch = os.path.join(out, "scratch.gif")
    cases = {}
    cases["gif_plain"] = gif_bytes(image, scratch, interlace=False)
    cases["gif_interlaced"] = gif_bytes(image, scratch, interlace=True)
    # The picture's own colour table, under a global one of other colours that must not be used.
    screen, gct, before, desc, lct, body, rest = gif_parts(gif_bytes(image, scratch, interlace=False))
    desc[9] = (desc[9] & ~0x07) | 0x80 | (screen[10] & 0x07)
    cases["gif_local_palette"] = gif_join(screen, bytes(255 - b for b in gct), before, desc, gct, body, rest)
    # A transparent index, and a picture that covers only part of a wider screen.
    screen, gct, before, desc, lct, body, rest = gif_parts(gif_bytes(image, scratch, interlace=False,
                                                                     transparency=3))
    screen[6:10] = struct.pack("<HH", 25, 21)
    desc[1:5] = struct.pack("<HH", 4, 2)
    cases["gif_transparent"] = gif_join(screen, gct, before, desc, lct, body, rest)
    os.remove(scratch)
    return cases


# ---------------------------------------------------------------- references

def write_references(out, name, path, manifest):
    with Image.open(path) as im:
        dpi = im.info.get("dpi", (0, 0))
        rgb = np.asarray(im.convert("RGB"))
    height, width = rgb.shape[:2]
    with open(os.path.join(out, name + ".pil"), "wb") as f:
        f.write(rgb.tobytes())
    bgr = cv2.imread(path, cv2.IMREAD_COLOR)
    if bgr is not None:
        with open(os.path.join(out, name + ".cv"), "wb") as f:
            f.write(bgr[..., ::-1].tobytes())
    # The pixel bits as the library lays out a 24-bit picture.
    stride = (width * 3 + 3) // 4 * 4
    bits = np.zeros((height, stride), np.uint8)
    bits[:, :width * 3] = rgb[::-1, :, ::-1].reshape(height, width * 3)
    with open(os.path.join(out, name + ".bits"), "wb") as f:
        f.write(bits.tobytes())
    manifest.write("%s %s %d %d %d %d\n" % (name, os.path.basename(path), width, height,
                                            int(round(float(dpi[0]))), int(round(float(dpi[1])))))


def main(out):
    os.makedirs(out, exist_ok=True)
    files = {}
    for name, data in bmp_cases().items():
        files[name] = os.path.join(out, name + ".bmp")
        with open(files[name], "wb") as f:
            f.write(data)
    files.update(jpeg_cases(out))
    for name, data in gif_cases(out).items():
        files[name] = os.path.join(out, name + ".gif")
        with open(files[name], "wb") as f:
            f.write(data)
    with open(os.path.join(out, "manifest.txt"), "w") as manifest:
        for name, path in files.items():
            write_references(out, name, path, manifest)


if __name__ == "__main__":
    main(sys.argv[1])
