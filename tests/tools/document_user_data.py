#!/usr/bin/python3
"""Lists the objects of a saved host document and the user data stored with
each, decoded with struct from the file's own layout, independently of the
code that wrote it.

Usage: document_user_data.py FILE

The file is a sequence of typed chunks (uint32 typecode, int32 length, then
the body), little-endian. The object table (0x4B440005) holds an int32 count
and one object chunk (0x4B440006) per object: the id of the object's class,
its attributes (id, text name, int32 layer, int32 colour, int32 source word,
int32 mode, and two int32 material fields when bit 8 of the source word is
set), the id of the geometry's class, a geometry chunk (0x4B440008), an
object data chunk (0x4B440009), an int32 count of user data and one user
data chunk (0x4B440007) each: class id, user-data id, int32 copy count, then
a body chunk (0x4B44000A). Ids are uint32, two uint16 and 8 bytes; texts an
int32 count of UTF-16LE units, then the units.

Prints per object "object I class ID geometry ID", per user data
"user data I.J class ID id ID copies N body HEX", and for the class
9705F2C4-89BA-4827-8B84-CDD269CB0096 also "tarnwick I.J NUMBER TEXT" (its
body: an int32 and a text, nothing more). Exits 1 with a line "error ..."
when the layout does not hold.
"""
import struct
import sys

OBJECTS = 0x4B440005
OBJECT = 0x4B440006
USER_DATA = 0x4B440007
GEOMETRY = 0x4B440008
OBJECT_DATA = 0x4B440009
USER_DATA_BODY = 0x4B44000A
END = 0x4B44FFFF
TARNWICK = "9705F2C4-89BA-4827-8B84-CDD269CB0096"
MATERIALS_FOLLOW = 0x100


class LayoutError(Exception):
    pass


class Reader:
    def __init__(self, data, start=0, end=None):
        self.data = data
        self.at = start
        self.end = len(data) if end is None else end

    def take(self, count):
        if count < 0 or self.at + count > self.end:
            raise LayoutError("%d bytes wanted at %d, the span ends at %d" % (count, self.at, self.end))
        piece = self.data[self.at:self.at + count]
        self.at += count
        return piece

    def int32(self):
        return struct.unpack("<i", self.take(4))[0]

    def uint32(self):
        return struct.unpack("<I", self.take(4))[0]

    def uuid(self):
        d1, d2, d3 = struct.unpack("<IHH", self.take(8))
        d4 = self.take(8)
        return "%08X-%04X-%04X-%s-%s" % (d1, d2, d3, d4[:2].hex().upper(), d4[2:].hex().upper())

    def text(self):
        units = self.int32()
        if units < 0:
            raise LayoutError("a text of %d units" % units)
        return self.take(2 * units).decode("utf-16-le")

    def chunk(self, expected=None):
        typecode = self.uint32()
        length = self.int32()
        if expected is not None and typecode != expected:
            raise LayoutError("chunk 0x%08X found where 0x%08X belongs" % (typecode, expected))
        body = Reader(self.data, self.at, self.at + length)
        self.take(length)
        return typecode, body

    def done(self):
        return self.at == self.end


def object_parts(index, body):
    """An object chunk's parts: its class id, its geometry's class id, the geometry chunk's body and its user data,
    each (class id, user-data id, copy count, body)."""
    object_class = body.uuid()
    body.uuid()  # the object's id
    body.text()  # its name
    body.int32()  # layer
    body.int32()  # colour
    source = body.int32()
    body.int32()  # mode
    if source & MATERIALS_FOLLOW:
        body.int32()
        body.int32()
    geometry_class = body.uuid()
    _, geometry = body.chunk(GEOMETRY)
    body.chunk(OBJECT_DATA)
    count = body.int32()
    user_data = []
    for j in range(count):
        _, data = body.chunk(USER_DATA)
        data_class = data.uuid()
        data_id = data.uuid()
        copies = data.int32()
        _, payload = data.chunk(USER_DATA_BODY)
        if not data.done():
            raise LayoutError("bytes after the body of user data %d.%d" % (index, j))
        user_data.append((data_class, data_id, copies, payload))
    if not body.done():
        raise LayoutError("bytes after the user data of object %d" % index)
    return object_class, geometry_class, geometry, user_data


def read_object(index, body, out):
    object_class, geometry_class, _, user_data = object_parts(index, body)
    out.append("object %d class %s geometry %s" % (index, object_class, geometry_class))
    for j, (data_class, data_id, copies, payload) in enumerate(user_data):
        raw = payload.data[payload.at:payload.end]
        out.append("user data %d.%d class %s id %s copies %d body %s" %
                   (index, j, data_class, data_id, copies, raw.hex()))
        if data_class == TARNWICK:
            number = payload.int32()
            text = payload.text()
            if not payload.done():
                raise LayoutError("bytes after the text of user data %d.%d" % (index, j))
            out.append("tarnwick %d.%d %d %s" % (index, j, number, text))


def main():
    if len(sys.argv) != 2:
        print("usage: document_user_data.py FILE")
        return 2
    with open(sys.argv[1], "rb") as f:
        data = f.read()
    out = []
    try:
        top = Reader(data)
        ended = False
        while not ended:
            typecode, body = top.chunk()
            if typecode == END:
                ended = True
            elif typecode == OBJECTS:
                count = body.int32()
                for i in range(count):
                    _, obj = body.chunk(OBJECT)
                    read_object(i, obj, out)
                if not body.done():
                    raise LayoutError("bytes after the last object")
        if not top.done():
            raise LayoutError("bytes after the end chunk")
    except LayoutError as fault:
        print("\n".join(out))
        print("error %s" % fault)
        return 1
    print("\n".join(out))
    return 0


if __name__ == "__main__":
    sys.exit(main())
