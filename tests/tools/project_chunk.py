#!/usr/bin/python3
"""Decodes a project data chunk with struct, field by field at fixed offsets.

Usage: project_chunk.py VERSION FILE
VERSION is 1.5 (texts of 256 UTF-16LE units) or 1.0 (texts of 256 bytes,
Windows-1252). Prints one line per field, "R.field value", R the record's
index from 0 (chunk fields have no prefix). Exits 1 with a line "error ..."
when the layout does not hold: a record whose length differs from what its
fields take, or bytes left after the last record.

Values: int32 in decimal; doubles as %.17g; points "x,y,z"; texts as the
code points before the terminator in hex joined by ".", then "|" and the
non-zero units (bytes) after the terminator in hex joined by "." (empty when
there are none); filter flags as 32 decimals joined by ","; id lists as the
count then each id in hex; an image block as "height width", its header as
"size width height planes bits", the information block's word at offset 4 in
hex, and its pixels as hex, in stored order.
"""
import struct
import sys

# Offsets of every field in each record body, as the layout tables give them.
# Kinds: i int32, d double, p three doubles, t text, f 32 int32 flags,
# image an image block, ids an id list. Fields after a variable-sized one
# carry offset None and follow it.
WORKSPACE = {
    "1.5": [(0, "i", "reserved0"), (4, "t", "name"), (516, "i", "unitIndex"), (520, "d", "length"),
            (528, "d", "width"), (536, "i", "resolution"), (540, "p", "corner1"), (564, "p", "corner2"),
            (588, "reserved", "reserved")],
    "1.0": [(0, "i", "reserved0"), (4, "t", "name"), (260, "i", "unitIndex"), (264, "d", "length"),
            (272, "d", "width"), (280, "i", "resolution"), (284, "p", "corner1"), (308, "p", "corner2"),
            (332, "reserved", "reserved")],
}
RELIEF = {
    "1.5": [(0, "i", "reserved0"), (4, "t", "imagePath"), (516, "t", "name"), (1028, "i", "combineMode"),
            (1032, "i", "weightRed"), (1036, "i", "weightGreen"), (1040, "i", "weightBlue"),
            (1044, "i", "invertColor"), (1048, "d", "height"), (1056, "d", "sizeX"), (1064, "d", "sizeY"),
            (1072, "i", "smoothing"), (1076, "p", "position"), (1100, "i", "filterCount"),
            (1104, "i", "useColorFilter"), (1108, "f", "filterFlags"), (1236, "image", "image"),
            (None, "ids", "curves"), (None, "reserved", "reserved")],
    "1.0": [(0, "i", "reserved0"), (4, "t", "imagePath"), (260, "t", "name"), (516, "i", "combineMode"),
            (520, "i", "weightRed"), (524, "i", "weightGreen"), (528, "i", "weightBlue"),
            (532, "i", "invertColor"), (536, "d", "height"), (544, "d", "sizeX"), (552, "d", "sizeY"),
            (560, "i", "smoothing"), (564, "p", "position"), (588, "i", "filterCount"),
            (592, "i", "useColorFilter"), (596, "f", "filterFlags"), (724, "image", "image"),
            (None, "ids", "curves"), (None, "reserved", "reserved")],
}
RASVEC = {
    "1.5": [(0, "i", "reserved0"), (4, "t", "imagePath"), (516, "t", "name"), (1028, "i", "combineMode"),
            (1032, "i", "keepAspect"), (1036, "i", "invert"), (1040, "i", "fitArcs"), (1044, "d", "sizeX"),
            (1052, "d", "sizeY"), (1060, "d", "tolerance"), (1068, "i", "threshold"), (1072, "p", "corner1"),
            (1096, "p", "corner2"), (1120, "i", "checkArcFit"), (1124, "d", "arcFitTolerance"),
            (1132, "i", "resolution"), (1136, "i", "filterCount"), (1140, "i", "useColorFilter"),
            (1144, "f", "filterFlags"), (1272, "image", "image"), (None, "reserved", "reserved")],
    "1.0": [(0, "i", "reserved0"), (4, "t", "imagePath"), (260, "t", "name"), (516, "i", "combineMode"),
            (520, "i", "keepAspect"), (524, "i", "invert"), (528, "i", "fitArcs"), (532, "d", "sizeX"),
            (540, "d", "sizeY"), (548, "d", "tolerance"), (556, "i", "threshold"), (560, "p", "corner1"),
            (584, "p", "corner2"), (608, "i", "checkArcFit"), (612, "d", "arcFitTolerance"),
            (620, "i", "resolution"), (624, "i", "filterCount"), (628, "i", "useColorFilter"),
            (632, "f", "filterFlags"), (760, "image", "image"), (None, "reserved", "reserved")],
}
SWEEP = {
    "1.5": [(0, "t", "name"), (512, "i", "combineMode"), (516, "i", "reserved"), (520, "i", "section"),
            (524, "p", "secPt1"), (548, "p", "secPt2"), (572, "d", "sectionScale"), (580, "d", "scale"),
            (588, "i", "fill"), (592, "ids", "rails"), (None, "reserved", "reserved")],
    "1.0": [(0, "t", "name"), (256, "i", "combineMode"), (260, "i", "reserved"), (264, "i", "section"),
            (268, "p", "secPt1"), (292, "p", "secPt2"), (316, "d", "sectionScale"), (324, "d", "scale"),
            (332, "i", "fill"), (336, "ids", "rails"), (None, "reserved", "reserved")],
}
PUFF = {
    "1.5": [(0, "i", "reserved0"), (4, "d", "profileH"), (12, "d", "profileR"), (20, "t", "name"),
            (532, "i", "smoothing"), (536, "i", "smooth"), (540, "d", "maxHeight"), (548, "i", "shape"),
            (552, "i", "combineMode"), (556, "ids", "borderCurves"), (None, "ids", "detailCurves"),
            (None, "reserved", "reserved")],
    "1.0": [(0, "i", "reserved0"), (4, "d", "profileH"), (12, "d", "profileR"), (20, "t", "name"),
            (276, "i", "smoothing"), (280, "i", "smooth"), (284, "d", "maxHeight"), (292, "i", "shape"),
            (296, "i", "combineMode"), (300, "ids", "borderCurves"), (None, "ids", "detailCurves"),
            (None, "reserved", "reserved")],
}
RECORDS = {1: WORKSPACE, 2: RELIEF, 3: RASVEC, 4: SWEEP, 5: PUFF}
# The chunk header: magic text size, then offsets of the version, the two counts and the first record.
HEADER = {"1.5": (64, 64, 72, 76, 80), "1.0": (32, 32, 40, 44, 48)}


class LayoutError(Exception):
    pass


def need(data, at, size):
    if at + size > len(data):
        raise LayoutError("field at %d needs %d bytes, %d present" % (at, size, len(data) - at))


def text(data, at, version):
    if version == "1.5":
        need(data, at, 512)
        units = list(struct.unpack_from("<256H", data, at))
        end = units.index(0) if 0 in units else 256
        decoded = struct.pack("<%dH" % end, *units[:end]).decode("utf-16-le", errors="strict")
        tail = units[end + 1:]
        size = 512
    else:
        need(data, at, 256)
        raw = data[at:at + 256]
        end = raw.index(0) if 0 in raw else 256
        decoded = raw[:end].decode("cp1252", errors="strict")
        tail = list(raw[end + 1:])
        size = 256
    chars = ".".join("%x" % ord(c) for c in decoded)
    return chars + "|" + ".".join("%x" % u for u in tail if u != 0), size


def image(data, at, prefix, out):
    need(data, at, 472)
    height, width = struct.unpack_from("<ii", data, at)
    out.append("%simage %d %d" % (prefix, height, width))
    size, hw, hh, planes, bits = struct.unpack_from("<IiiHH", data, at + 8)
    out.append("%sheader %d %d %d %d %d" % (prefix, size, hw, hh, planes, bits))
    out.append("%spixelword %08x" % (prefix, struct.unpack_from("<I", data, at + 48 + 4)[0]))
    count = 4 * max(width, 0) * max(height, 0)
    need(data, at + 472, count)
    out.append("%spixels %s" % (prefix, data[at + 472:at + 472 + count].hex()))
    return 472 + count


def ids(data, at, prefix, name, out):
    need(data, at, 4)
    (count,) = struct.unpack_from("<i", data, at)
    need(data, at + 4, 16 * max(count, 0))
    listed = [data[at + 4 + 16 * k:at + 20 + 16 * k].hex() for k in range(max(count, 0))]
    out.append(("%s%s %d " % (prefix, name, count) + " ".join(listed)).rstrip())
    return 4 + 16 * max(count, 0)


def body(data, start, kind, version, prefix, out):
    at = start
    if kind not in RECORDS:
        raise LayoutError("%stype %d is no record type" % (prefix, kind))
    for offset, form, name in RECORDS[kind][version]:
        if offset is not None:
            if start + offset != at:
                raise LayoutError("%s%s at %d, expected %d" % (prefix, name, at - start, offset))
        if form == "i":
            need(data, at, 4)
            out.append("%s%s %d" % (prefix, name, struct.unpack_from("<i", data, at)[0]))
            at += 4
        elif form == "d":
            need(data, at, 8)
            out.append("%s%s %.17g" % (prefix, name, struct.unpack_from("<d", data, at)[0]))
            at += 8
        elif form == "p":
            need(data, at, 24)
            out.append("%s%s %.17g,%.17g,%.17g" % ((prefix, name) + struct.unpack_from("<ddd", data, at)))
            at += 24
        elif form == "f":
            need(data, at, 128)
            out.append("%s%s %s" % (prefix, name, ",".join(str(v) for v in struct.unpack_from("<32i", data, at))))
            at += 128
        elif form == "t":
            value, size = text(data, at, version)
            out.append("%s%s %s" % (prefix, name, value))
            at += size
        elif form == "image":
            at += image(data, at, prefix, out)
        elif form == "ids":
            at += ids(data, at, prefix, name, out)
        else:
            need(data, at, 256)
            out.append("%sreserved %s" % (prefix, "zero" if not any(data[at:at + 256]) else "set"))
            at += 256
    return at - start


def decode(version, data):
    out = []
    magic_size, version_at, relief_at, raster_at, records_at = HEADER[version]
    need(data, 0, records_at)
    if version == "1.5":
        magic = struct.unpack_from("<32H", data, 0)
        out.append("magic " + ".".join("%x" % u for u in magic))
    else:
        out.append("magic " + ".".join("%x" % b for b in data[:magic_size]))
    out.append("version %.17g" % struct.unpack_from("<d", data, version_at)[0])
    out.append("reliefCount %d" % struct.unpack_from("<i", data, relief_at)[0])
    out.append("rasterCount %d" % struct.unpack_from("<i", data, raster_at)[0])
    at = records_at
    index = 0
    while at < len(data):
        need(data, at, 8)
        kind, length = struct.unpack_from("<ii", data, at)
        prefix = "%d." % index
        out.append("%stype %d length %d" % (prefix, kind, length))
        used = body(data, at + 8, kind, version, prefix, out)
        if used != length:
            raise LayoutError("record %d: length %d, its fields take %d" % (index, length, used))
        at += 8 + length
        index += 1
    return out


def main(argv):
    with open(argv[2], "rb") as f:
        data = f.read()
    try:
        lines = decode(argv[1], data)
    except LayoutError as e:
        print("error " + str(e))
        return 1
    print("\n".join(lines))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
