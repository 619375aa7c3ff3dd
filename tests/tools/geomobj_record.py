#!/usr/bin/python3
"""The bytes of a geometry object's stream record, packed with struct.

Usage: geomobj_record.py VERSION NAME UNITS TYPE TRACE...
Each TRACE is a list of points "x,y,z,flags;x,y,z,flags;...". The name is
given as Python escapes (e.g. "\\u00e9"). Output: the record as lowercase
hex on one line.

Layout: int32 trace count; the name as 129 UTF-16LE units (cut before a
surrogate pair that would not fit, zero-filled); int32 units; int32 type;
int32 trace count again; per trace int32 point count, then per point three
doubles and, from version 4 on, int32 flags. All little-endian, packed.
"""
import struct
import sys

NAME_UNITS = 129


def name_bytes(name):
    units = []
    for ch in name:
        encoded = ch.encode("utf-16-le")
        if len(units) + len(encoded) // 2 > NAME_UNITS:
            break
        units.extend(struct.unpack("<%dH" % (len(encoded) // 2), encoded))
    units += [0] * (NAME_UNITS - len(units))
    return struct.pack("<%dH" % NAME_UNITS, *units)


def main(argv):
    version = float(argv[1])
    name = argv[2].encode("ascii").decode("unicode_escape")
    units, kind = int(argv[3]), int(argv[4])
    traces = [[p.split(",") for p in t.split(";")] for t in argv[5:]]
    out = struct.pack("<i", len(traces))
    if traces:
        out += name_bytes(name) + struct.pack("<ii", units, kind) + struct.pack("<i", len(traces))
        for trace in traces:
            out += struct.pack("<i", len(trace))
            for x, y, z, flags in trace:
                out += struct.pack("<ddd", float(x), float(y), float(z))
                if version >= 4.0:
                    out += struct.pack("<i", int(flags))
    print(out.hex())


if __name__ == "__main__":
    main(sys.argv)
