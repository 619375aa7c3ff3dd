#!/usr/bin/python3
"""Lists a model database list file: a curve section followed by a mesh section.

Usage: list_file.py FILE

Layouts, all little-endian and packed:
  curve section: int32 count; per curve a trace (int32 point count N, then
  per point float64 x, y, z and int32 flags) and an attribute block.
  mesh section: int32 count; per mesh a mesh record of the current form
  (name as 129 UTF-16 units, int32 units, V, T; float32 x, y, z per vertex;
  int32 a, b, c per triangle) and an attribute block.
  attribute block (86 bytes): name as 32 UTF-16 units (the text, a zero
  unit, zeros to the end), int32 layer index, int32 colour by layer, int32
  style, uint16 red, green, blue, int32 change stamp.

Prints one line per record and per attribute block, numbers with %g; fails
(exit status 1) on a short file, bytes left over, or a name field that is
not zero after its text.
"""
import struct
import sys


class Reader:
    def __init__(self, data):
        self.data = data
        self.at = 0

    def take(self, fmt):
        size = struct.calcsize(fmt)
        if self.at + size > len(self.data):
            raise ValueError("short file at byte %d" % self.at)
        values = struct.unpack_from(fmt, self.data, self.at)
        self.at += size
        return values


def text_of(units, what):
    end = units.index(0) if 0 in units else len(units)
    if any(units[end:]):
        raise ValueError("%s: units after the terminator are not zero" % what)
    return struct.pack("<%dH" % end, *units[:end]).decode("utf-16-le")


def attributes(reader):
    name = text_of(list(reader.take("<32H")), "attribute name")
    if len(name.encode("utf-16-le")) // 2 > 31:
        raise ValueError("attribute name without terminator")
    layer, by_layer, style = reader.take("<3i")
    red, green, blue = reader.take("<3H")
    (stamp,) = reader.take("<i")
    return '  name "%s" layer %d bylayer %d style %d colour %d %d %d stamp %d' % (
        name, layer, by_layer, style, red, green, blue, stamp)


def main():
    with open(sys.argv[1], "rb") as f:
        reader = Reader(f.read())
    out = []
    (curves,) = reader.take("<i")
    out.append("curves %d" % curves)
    for k in range(curves):
        (points,) = reader.take("<i")
        out.append("curve %d points %d" % (k, points))
        for _ in range(points):
            x, y, z, flags = reader.take("<3di")
            out.append("  %g %g %g flags %d" % (x, y, z, flags))
        out.append(attributes(reader))
    (meshes,) = reader.take("<i")
    out.append("meshes %d" % meshes)
    for k in range(meshes):
        name = text_of(list(reader.take("<129H")), "mesh name")
        units, vertices, triangles = reader.take("<3i")
        out.append('mesh %d "%s" units %d vertices %d triangles %d' % (k, name, units, vertices, triangles))
        for _ in range(vertices):
            out.append("  v %g %g %g" % reader.take("<3f"))
        for _ in range(triangles):
            out.append("  t %d %d %d" % reader.take("<3i"))
        out.append(attributes(reader))
    if reader.at != len(reader.data):
        raise ValueError("%d bytes left over" % (len(reader.data) - reader.at))
    print("\n".join(out))


if __name__ == "__main__":
    try:
        main()
    except ValueError as error:
        print(error)
        sys.exit(1)
