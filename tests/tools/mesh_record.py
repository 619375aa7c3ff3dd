#!/usr/bin/python3
"""The bytes of binary mesh and part records, packed with struct.

Usage: mesh_record.py KIND VERSION PARTNAME UNITS TYPE MESHNAME MESHUNITS POINTS INDICES COUNT
KIND is "mesh" (one mesh record in the form VERSION picks), "part" (the
versioned part record) or "part25" (the 2.5 part record, header always
written). The part holds COUNT copies of the mesh built from POINTS
("x,y,z;x,y,z;...") and INDICES ("a,b,c,a,b,c,...") the way the indexed
constructor builds it: triangles in input order with edges (a, b), (b, c),
(c, a), each found either way round or made in order of first use with the
direction of its first triangle; every vertex lists the edges ending at it
in order of creation; normals (p1 - p0) x (p2 - p1) normalised over the
corners a, b, c; every flag 0. Output: lowercase hex on one line.

Layouts, all little-endian and packed:
  name: 129 UTF-16LE units, the text then zeros.
  mesh 2.5 / 2.54: name, int32 units, V, E, T; per vertex x, y, z (float64
  for 2.5, float32 for 2.54), int32 edge-list count, uint32 flags; int32 S;
  S int32 edge positions; per edge int32 vert0, vert1, number of links,
  tri0, tri1 (-1 for none), uint32 flags; per triangle int32 edge0, edge1,
  edge2, float64 normal x, y, z, uint32 flags.
  mesh current (versions 3, 4, >= 5): name, int32 units, V, T; float32
  x, y, z per vertex; int32 a, b, c per triangle.
  part: int32 N; then (N > 0, or always for part25) name, int32 units,
  int32 type and N mesh records.
"""
import math
import struct
import sys

NAME_UNITS = 129


def name_bytes(name):
    units = []
    for ch in name:
        encoded = ch.encode("utf-16-le")
        if len(units) + len(encoded) // 2 > NAME_UNITS - 1:
            break
        units.extend(struct.unpack("<%dH" % (len(encoded) // 2), encoded))
    units += [0] * (NAME_UNITS - len(units))
    return struct.pack("<%dH" % NAME_UNITS, *units)


def form_of(version, reading=False):
    if version in (3.0, 4.0) or version >= 5.0:
        return "current"
    if version == 2.54:
        return "2.54"
    if version == 2.5 or (version < 2.5 and reading):
        return "2.5"
    return None


class Mesh:
    def __init__(self, points, indices):
        self.points = [tuple(p) for p in points]
        self.edges = []  # [a, b, [triangles]]
        self.lists = [[] for _ in points]
        self.triangles = []  # ([e0, e1, e2], normal)
        for k in range(0, len(indices) // 3 * 3, 3):
            a, b, c = indices[k:k + 3]
            if len({a, b, c}) < 3:
                continue
            t = len(self.triangles)
            tri_edges = [self.edge(a, b, t), self.edge(b, c, t), self.edge(c, a, t)]
            self.triangles.append((tri_edges, self.normal(a, b, c)))

    def edge(self, a, b, t):
        for e in self.lists[a]:
            if {self.edges[e][0], self.edges[e][1]} == {a, b}:
                self.edges[e][2].append(t)
                return e
        e = len(self.edges)
        self.edges.append([a, b, [t]])
        self.lists[a].append(e)
        self.lists[b].append(e)
        return e

    def normal(self, a, b, c):
        p0, p1, p2 = self.points[a], self.points[b], self.points[c]
        u = [p1[i] - p0[i] for i in range(3)]
        v = [p2[i] - p1[i] for i in range(3)]
        n = [u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]]
        length = math.sqrt(sum(x * x for x in n))
        return [x / length for x in n]

    def corner_order(self, t):
        e0, e1, _ = (self.edges[e] for e in self.triangles[t][0])
        shared = ({e0[0], e0[1]} & {e1[0], e1[1]}).pop()
        first = e0[1] if e0[0] == shared else e0[0]
        third = e1[1] if e1[0] == shared else e1[0]
        return [first, shared, third]


def mesh_record(form, name, units, mesh):
    out = name_bytes(name) + struct.pack("<i", units)
    if form == "current":
        out += struct.pack("<ii", len(mesh.points), len(mesh.triangles))
        for p in mesh.points:
            out += struct.pack("<3f", *p)
        for t in range(len(mesh.triangles)):
            out += struct.pack("<3i", *mesh.corner_order(t))
        return out
    out += struct.pack("<iii", len(mesh.points), len(mesh.edges), len(mesh.triangles))
    for k, p in enumerate(mesh.points):
        out += struct.pack("<3d" if form == "2.5" else "<3f", *p) + struct.pack("<iI", len(mesh.lists[k]), 0)
    out += struct.pack("<i", sum(len(l) for l in mesh.lists))
    for l in mesh.lists:
        out += struct.pack("<%di" % len(l), *l)
    for a, b, tris in mesh.edges:
        links = tris[:2] + [-1] * (2 - len(tris[:2]))
        out += struct.pack("<5iI", a, b, len(tris[:2]), links[0], links[1], 0)
    for tri_edges, normal in mesh.triangles:
        out += struct.pack("<3i3dI", *tri_edges, *normal, 0)
    return out


def main(argv):
    kind, version = argv[1], float(argv[2])
    part_name = argv[3].encode("ascii").decode("unicode_escape")
    units, kind_code = int(argv[4]), int(argv[5])
    mesh_name = argv[6].encode("ascii").decode("unicode_escape")
    mesh_units = int(argv[7])
    points = [tuple(float(c) for c in p.split(",")) for p in argv[8].split(";")]
    indices = [int(i) for i in argv[9].split(",")]
    count = int(argv[10])
    mesh = Mesh(points, indices)
    if kind == "mesh":
        out = mesh_record(form_of(version), mesh_name, mesh_units, mesh)
    else:
        form = "2.5" if kind == "part25" else form_of(version)
        out = struct.pack("<i", count)
        if count > 0 or kind == "part25":
            out += name_bytes(part_name) + struct.pack("<ii", units, kind_code)
            if form is not None:
                for _ in range(count):
                    out += mesh_record(form, mesh_name, mesh_units, mesh)
    print(out.hex())


if __name__ == "__main__":
    main(sys.argv)
