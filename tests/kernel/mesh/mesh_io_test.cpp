// Binary mesh and part records in both stream modes: golden bytes packed by
// Python's struct from the layout tables, round trips of every form, the
// version table, malformed records refused before anything is handed out,
// the count patch, write failures and the file checks.

#include "kernel/mesh/mesh_io.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "byte_layout.h"
#include "kernel/foundation/box.h"
#include "kernel/foundation/stream_fixture.h"
#include "mesh_fixture.h"

namespace {

using namespace meshtest;
using kestrova_test::Bytes;
using kestrova_test::Concat;
using kestrova_test::Le32;

// Text for the Python packer. It has to describe the same square that square() builds from
// kUnitSquare, since the golden test compares both results byte for byte.
const char* const kSquarePoints = "0,0,0;1,0,0;1,1,0;0,1,0";
const char* const kSquareIndices = "0,1,2,0,2,3";

// The bytes packed by tests/tools/mesh_record.py; false when Python cannot run.
bool pythonRecord(const std::string& args, Bytes* bytes)
{
    // `args` is pasted onto the command line unchanged, so the caller must quote it. The point
    // list holds semicolons, which a shell would otherwise take as the end of the command.
    return kestrova_test::BytesFromHexCommand("/usr/bin/python3 " KESTROVA_TEST_TOOLS "/mesh_record.py " + args, bytes);
}

// The unit square from arrays, units 3.
Mesh* square()
{
    // Units 3 differ from the 2 that squarePart() gives its part, so a reader or writer that swaps
    // the mesh's units with the part's shows up in the comparisons.
    Mesh* mesh = fromArrays(kUnitSquare);
    if (mesh) mesh->units = 3;
    return mesh;
}

// A part "Work\u00e9" (units 2, type 7) holding `count` unit squares.
PartGeom* squarePart(int count)
{
    // EXPECT is used because an ASSERT cannot stand in a function that returns a value. A failed
    // creation is therefore recorded as a failure and answered with null.
    PartGeom* part = nullptr;
    EXPECT_EQ(PARTCreate(2, PART_TYPE_WORK, &part), KRT_OK);
    if (!part) return nullptr;
    // The accented letter lies outside ASCII, so the golden bytes also cover how a wide character
    // is stored in the two-byte units of the name field.
    wcscpy(part->name, L"Work\u00e9");
    // No pointer to the new square is kept here, so afterwards the meshes are reached through the
    // part only.
    for (int k = 0; k < count; ++k) EXPECT_EQ(PARTAddMesh(square(), part), KRT_OK);
    return part;
}

// Every form other than 2.5 and 2.54 falls through to the current writer, MESH_FORM_NONE included.
// A test that uses MESH_FORM_NONE for a part record has to branch before it calls this.
int writeMeshIn(int form, FioHandle stream, const Mesh* mesh)
{
    switch (form) {
    case MESH_FORM_V25: return MESHIOWriteMeshV25(stream, mesh);
    case MESH_FORM_V254: return MESHIOWriteMeshV254(stream, mesh);
    default: return MESHIOWriteMesh(stream, mesh);
    }
}

// Mirrors writeMeshIn(), with the same fall-through, so one form value picks a matching writer and
// reader.
int readMeshIn(int form, FioHandle stream, Mesh** mesh)
{
    switch (form) {
    case MESH_FORM_V25: return MESHIOReadMeshV25(stream, mesh);
    case MESH_FORM_V254: return MESHIOReadMeshV254(stream, mesh);
    default: return MESHIOReadMesh(stream, mesh);
    }
}

// Copies the bytes because the record's words are not aligned: the vertex count sits at 262, which
// is not a multiple of 4. There is no range check, so offset + 4 must not exceed the size.
int32_t int32At(const Bytes& bytes, size_t offset)
{
    int32_t value = 0;
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

// Overwrites four bytes in place and leaves the length alone. As in int32At(), the caller makes
// sure that the word lies inside the record.
void setInt32(Bytes* bytes, size_t offset, int32_t value) { std::memcpy(bytes->data() + offset, &value, sizeof value); }

// ---- Golden bytes ----

struct GoldenCase {
    const char* name;
    const char* kind; // "mesh", "part" or "part25"
    // Selects the mesh form for "mesh" and is handed to the versioned writer for "part". For
    // "part25" the writer takes no version, so the value only reaches the Python command.
    double version;
    int count;   // meshes in the part
    // Checked apart from the bytes, so the layout arithmetic is still tested on a machine without
    // Python.
    size_t size; // expected record size
};

class MeshRecordGolden : public kestrova_test::StreamTestWith<GoldenCase> {};

// Builds the same objects for each row, writes one of them with the writer that `kind` selects,
// then checks the length and finally the content against the Python packer.
TEST_P(MeshRecordGolden, MatchesThePythonPackedBytes)
{
    const GoldenCase& c = Param();
    OwnedPart part(squarePart(c.count));
    OwnedMesh mesh(square());
    FioHandle stream = NewStream();
    const std::string kind = c.kind;
    if (kind == "mesh") {
        // The form is looked up from the version instead of being named in the row, so the lookup
        // is under test as well.
        ASSERT_EQ(writeMeshIn(MESHIOFormOf(c.version, 0), stream, mesh.m), KRT_OK);
    } else if (kind == "part") {
        ASSERT_EQ(PARTWriteGeomFile(c.version, stream, part.p), KRT_OK);
    } else {
        ASSERT_EQ(PARTWriteGeomFileV25(stream, part.p), KRT_OK);
    }
    // Contents() takes no stream. It gives the bytes of the stream that NewStream() made last, so
    // it must be read before another one is created.
    const Bytes written = Contents();
    EXPECT_EQ(written.size(), c.size);
    Bytes expected;
    char args[512];
    std::snprintf(args, sizeof args, "%s %g 'Work\\u00e9' 2 7 arrays 3 '%s' '%s' %d", c.kind, c.version, kSquarePoints,
                  kSquareIndices, c.count);
    if (!pythonRecord(args, &expected)) GTEST_SKIP() << "python3 is not available";
    EXPECT_EQ(written, expected);
}

// Full forms: 274 + V entries + 4 + 4 S + 24 E + 40 T with V 4, E 5, T 2, S 10; current form 270 + 12 V + 12 T.
const GoldenCase kGoldenCases[] = {
    {"Mesh25", "mesh", 2.5, 0, 274 + 4 * 32 + 4 + 40 + 120 + 80},
    {"Mesh254", "mesh", 2.54, 0, 274 + 4 * 20 + 4 + 40 + 120 + 80},
    {"MeshCurrent", "mesh", 5, 0, 270 + 48 + 24},
    {"Part25", "part", 2.5, 2, 270 + 2 * 646},
    {"Part254", "part", 2.54, 1, 270 + 598},
    {"Part5", "part", 5, 2, 270 + 2 * 342},
    {"PartV25Form", "part25", 2.5, 1, 270 + 646},
    {"EmptyPart5", "part", 5, 0, 4},
    {"EmptyPart25", "part", 2.5, 0, 4},
    {"EmptyPartV25Form", "part25", 2.5, 0, 270},
};

// Each row runs once per stream mode. Worked sizes: Mesh25 is 274 + 128 + 4 + 40 + 120 + 80 = 646,
// Mesh254 is 48 less at 598, and the current form is 270 + 48 + 24 = 342. An empty part is 4 bytes
// from the versioned writer, which stops after the zero count, but a full 270-byte header from the
// 2.5 writer.
INSTANTIATE_TEST_SUITE_P(Cases, MeshRecordGolden,
                         ::testing::Combine(::testing::Values(FIO_STDIO, FIO_ARCHIVE),
                                            ::testing::ValuesIn(kGoldenCases)),
                         kestrova_test::StreamCaseName<GoldenCase>);

// ---- Round trips ----

class MeshRecordStream : public kestrova_test::StreamTest {};

// Positions of a mesh's links, for comparing two meshes record by record.
void expectSameTopology(const Mesh* a, const Mesh* b)
{
    // The counts are asserted first because the loops below index both meshes with the limits of
    // `a`. A fatal failure leaves only this helper, and the calling test goes on.
    ASSERT_EQ(a->vertexcount, b->vertexcount);
    ASSERT_EQ(a->edgecount, b->edgecount);
    ASSERT_EQ(a->trianglecount, b->trianglecount);
    for (int k = 0; k < a->vertexcount; ++k) {
        SCOPED_TRACE(testing::Message() << "vertex " << k);
        const MeshVertex &u = a->vertices[k], &v = b->vertices[k];
        // `a` is the original and `b` the mesh read back. The reader puts all lists into one pool,
        // so the ownership flag is masked out of the original and must be absent from the copy.
        EXPECT_EQ(u.flags & ~MESH_VERTEX_OWNS_LIST, v.flags);
        ASSERT_EQ(u.edgelistcount, v.edgelistcount);
        // The two meshes have separate tables, so pointers are compared as positions within their
        // own table.
        for (int n = 0; n < u.edgelistcount; ++n) EXPECT_EQ(u.edgelist[n] - a->edges, v.edgelist[n] - b->edges);
    }
    for (int k = 0; k < a->edgecount; ++k) {
        SCOPED_TRACE(testing::Message() << "edge " << k);
        const MeshEdge &e = a->edges[k], &f = b->edges[k];
        EXPECT_EQ(e.vert0 - a->vertices, f.vert0 - b->vertices);
        EXPECT_EQ(e.vert1 - a->vertices, f.vert1 - b->vertices);
        // A missing triangle becomes -1, which no real position can equal, so null matches only
        // null.
        EXPECT_EQ(e.tri0 ? e.tri0 - a->triangles : -1, f.tri0 ? f.tri0 - b->triangles : -1);
        EXPECT_EQ(e.tri1 ? e.tri1 - a->triangles : -1, f.tri1 ? f.tri1 - b->triangles : -1);
        EXPECT_EQ(e.flags, f.flags);
    }
    for (int k = 0; k < a->trianglecount; ++k) {
        SCOPED_TRACE(testing::Message() << "triangle " << k);
        const MeshTriangle &s = a->triangles[k], &t = b->triangles[k];
        EXPECT_EQ(s.edge0 - a->edges, t.edge0 - b->edges);
        EXPECT_EQ(s.edge1 - a->edges, t.edge1 - b->edges);
        EXPECT_EQ(s.edge2 - a->edges, t.edge2 - b->edges);
        // Normals are compared exactly for both full forms. A triangle entry takes 40 bytes in
        // each, so 2.54 shortens the coordinates but not the normals.
        EXPECT_EQ(s.normal.x, t.normal.x);
        EXPECT_EQ(s.normal.y, t.normal.y);
        EXPECT_EQ(s.normal.z, t.normal.z);
        EXPECT_EQ(s.flags, t.flags);
    }
}

// A finalised mesh with merged (deleted) vertices, an owned vertex list and a flagged triangle.
Mesh* worn()
{
    // Twelve triangles share the segment from the origin to (0,0,1). Their outer points are all
    // distinct, as the angles run from 0 to 5.5 radians, so each end of the segment meets 12 outer
    // points and the other end. Such long lists are what FullFormsRoundTrip needs to find one
    // outside the pool.
    std::vector<Tri> tris;
    for (int k = 0; k < 12; ++k)
        tris.push_back({{0, 0, 0}, {std::cos(k * 0.5), std::sin(k * 0.5), 0.1 * k}, {0, 0, 1}});
    tris.push_back({{5, 5, 5}, {5, 5, 5}, {6, 5, 5}}); // collapsed: flagged by the finalisation
    Mesh* mesh = finalised(tris, 4);
    if (mesh) wcscpy(mesh->name, L"worn");
    return mesh;
}

// Sends one awkward mesh through both full forms and checks what the record stores, such as links
// and flags, as well as what the reader has to rebuild, such as the pool, the box and the stamp.
TEST_P(MeshRecordStream, FullFormsRoundTrip)
{
    OwnedMesh mesh(worn());
    // More vertices than live ones means that deleted entries are still in the table. Without them
    // the round trip would not show that they keep their positions.
    ASSERT_GT(mesh->vertexcount, liveVertices(mesh.m));
    bool owned = false;
    for (int k = 0; k < mesh->vertexcount; ++k) owned = owned || (mesh->vertices[k].flags & MESH_VERTEX_OWNS_LIST);
    ASSERT_TRUE(owned) << "the fixture should have a vertex list outside the pool";
    for (int form : {MESH_FORM_V25, MESH_FORM_V254}) {
        SCOPED_TRACE(form == MESH_FORM_V25 ? "2.5" : "2.54");
        FioHandle stream = NewStream();
        ASSERT_EQ(writeMeshIn(form, stream, mesh.m), KRT_OK);
        OwnedMesh back;
        ASSERT_EQ(readMeshIn(form, StreamHolding(Contents()), &back.m), KRT_OK);
        ASSERT_NE(back.m, nullptr);
        EXPECT_STREQ(back->name, L"worn");
        EXPECT_EQ(back->units, 4);
        expectSameTopology(mesh.m, back.m);
        expectLinksHold(back.m);
        // Sums the list lengths. The reader is expected to lay the lists end to end, so the pool's
        // size, used count and stride all equal this sum.
        int32_t pool = 0;
        // The 274-byte header is a name of 258 bytes, the units and three counts, with no box in
        // it, so the reader has to work the box out again. Only undeleted vertices may enter it.
        Box live;
        BOXInit(&live);
        for (int k = 0; k < mesh->vertexcount; ++k) {
            const MeshVertex &u = mesh->vertices[k], &v = back->vertices[k];
            pool += u.edgelistcount;
            // 2.5 keeps coordinates exactly; 2.54 moves them by single-precision rounding only.
            const auto want = [form](double c) { return form == MESH_FORM_V25 ? c : double(float(c)); };
            // In the 2.54 form a height of 0.1 comes back as about 0.10000000149, the nearest
            // single-precision value. Comparing with the same conversion keeps the check exact in
            // both forms.
            EXPECT_EQ(v.x, want(u.x));
            EXPECT_EQ(v.y, want(u.y));
            EXPECT_EQ(v.z, want(u.z));
            // The visit stamp has no place in the vertex entry, so a mesh that was just read
            // starts at 0.
            EXPECT_EQ(v.visitstamp, 0);
            const Point3 p{v.x, v.y, v.z};
            if (!(v.flags & MESH_VERTEX_DELETED)) BOXAddPoint(&p, &live);
        }
        EXPECT_EQ(back->edgepoolsize, pool);
        EXPECT_EQ(back->edgepoolused, pool);
        EXPECT_EQ(back->edgestride, pool);
        expectBox(back->box, live);
        // A mesh that was read gets a stamp of its own, later than that of the mesh it was written
        // from.
        EXPECT_GT(back->stamp, mesh->stamp);
    }
}

// Flags two triangles and checks that the writer leaves them out but still writes the whole vertex
// table, so the remaining triangles keep their vertex indices without renumbering.
TEST_P(MeshRecordStream, CurrentFormKeepsLiveTrianglesOverTheWholeTable)
{
    OwnedMesh mesh(fromArrays(kCube));
    ASSERT_NE(mesh.m, nullptr);
    mesh->triangles[3].flags |= MESH_TRIANGLE_FLAGGED;
    mesh->triangles[7].flags |= MESH_TRIANGLE_FLAGGED;
    FioHandle stream = NewStream();
    ASSERT_EQ(MESHIOWriteMesh(stream, mesh.m), KRT_OK);
    const Bytes bytes = Contents();
    // The current form stores no edge count, so the vertex count at 262 is followed directly by
    // the triangle count at 266.
    EXPECT_EQ(int32At(bytes, 262), mesh->vertexcount);
    EXPECT_EQ(int32At(bytes, 266), mesh->trianglecount - 2);
    EXPECT_EQ(bytes.size(), 270u + 12 * mesh->vertexcount + 12 * (mesh->trianglecount - 2));
    OwnedMesh back;
    ASSERT_EQ(MESHIOReadMesh(StreamHolding(bytes), &back.m), KRT_OK);
    ASSERT_NE(back.m, nullptr);
    EXPECT_STREQ(back->name, L"arrays");
    ASSERT_EQ(back->trianglecount, mesh->trianglecount - 2);
    // `t` walks the shorter table that was read while `k` walks the original. Original triangle 4
    // is compared with read triangle 3, and original 8 with read 6.
    int t = 0;
    for (int k = 0; k < mesh->trianglecount; ++k) {
        if (k == 3 || k == 7) continue;
        EXPECT_EQ(cornerIndices(back.m, t), cornerIndices(mesh.m, k)) << "triangle " << k;
        // The record holds only three indices for a triangle, so the reader computes this normal
        // afresh.
        EXPECT_EQ(back->triangles[t].normal.z, mesh->triangles[k].normal.z);
        ++t;
    }
    expectLinksHold(back.m);
}

TEST_P(MeshRecordStream, CurrentFormWithoutTrianglesReadsAsNoMesh)
{
    OwnedMesh empty;
    // The header alone is written here: 258 bytes of name, the units and two zero counts make 270.
    ASSERT_EQ(MESHCreate(L"bare", nullptr, &empty.m), KRT_OK);
    FioHandle stream = NewStream();
    ASSERT_EQ(MESHIOWriteMesh(stream, empty.m), KRT_OK);
    const Bytes bytes = Contents();
    EXPECT_EQ(bytes.size(), 270u);
    Mesh* back = reinterpret_cast<Mesh*>(&empty); // anything but null
    // Success with a null mesh is a valid result of this reader, so a caller has to test the
    // pointer as well as the status.
    EXPECT_EQ(MESHIOReadMesh(StreamHolding(bytes), &back), KRT_OK);
    EXPECT_EQ(back, nullptr);
    // Inside a part such a record adds nothing.
    const Bytes record = Concat({Le32(1), Bytes(258, 0), Le32(0), Le32(0), bytes});
    // The hand-made record is a 270-byte part header with a count of 1, followed by the empty
    // mesh. The part is still created, and the null mesh is passed over rather than added.
    OwnedPart part;
    ASSERT_EQ(PARTReadGeomFile(5, StreamHolding(record), &part.p), KRT_OK);
    ASSERT_NE(part.p, nullptr);
    EXPECT_EQ(PARTCountMeshes(part.p), 0);
    // Triangles over no vertices are refused by the constructor.
    const Bytes noVertices = Concat({Bytes(258, 0), Le32(0), Le32(0), Le32(1), Le32(0), Le32(0), Le32(0)});
    Mesh* refused = nullptr;
    // The bytes are long enough and both counts are plausible, 0 vertices and 1 triangle, so the
    // status is an argument error and not a read error.
    EXPECT_EQ(MESHIOReadMesh(StreamHolding(noVertices), &refused), KRT_ERR_ARG);
    EXPECT_EQ(refused, nullptr);
    // Full forms refuse an empty mesh.
    for (int form : {MESH_FORM_V25, MESH_FORM_V254}) {
        // Writing succeeds here. It is the reader that turns the mesh down, so a full-form record
        // of an empty mesh can be produced but not loaded.
        FioHandle full = NewStream();
        ASSERT_EQ(writeMeshIn(form, full, empty.m), KRT_OK);
        Mesh* none = nullptr;
        EXPECT_EQ(readMeshIn(form, StreamHolding(Contents()), &none), KRT_ERR_ARG);
        EXPECT_EQ(none, nullptr);
    }
}

// Writes a part of two squares with one version and reads it with the same or another one, then
// compares the header fields and the number of meshes that came back.
TEST_P(MeshRecordStream, PartsRoundTripAcrossTheVersionTable)
{
    struct Case {
        double writeVersion, readVersion;
        bool v25Writer; // PARTWriteGeomFileV25 in place of the versioned writer
        // May be less than the two meshes written: version 3.5 reads the header and leaves the
        // mesh records in the stream.
        int meshesBack;
    };
    const Case cases[] = {
        {5, 5, false, 2},       {3, 3, false, 2},     {4, 4, false, 2},    {7.5, 7.5, false, 2},
        {2.54, 2.54, false, 2}, {2.5, 2.5, false, 2}, {2.5, 2.0, true, 2}, // below 2.5 reads the 2.5 form
        {2.5, 3.5, true, 0},                                               // 3.5 reads no mesh records
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "written " << c.writeVersion << " read " << c.readVersion);
        OwnedPart part(squarePart(2));
        FioHandle stream = NewStream();
        ASSERT_EQ(c.v25Writer ? PARTWriteGeomFileV25(stream, part.p)
                              : PARTWriteGeomFile(c.writeVersion, stream, part.p),
                  KRT_OK);
        OwnedPart back;
        const int readStatus = PARTReadGeomFile(c.readVersion, StreamHolding(Contents()), &back.p);
        ASSERT_EQ(readStatus, KRT_OK);
        ASSERT_NE(back.p, nullptr);
        EXPECT_STREQ(back->name, L"Work\u00e9");
        EXPECT_EQ(back->units, 2);
        EXPECT_EQ(back->type, PART_TYPE_WORK);
        // The count is asserted before the loop because meshAt() is then called for each of those
        // positions.
        ASSERT_EQ(PARTCountMeshes(back.p), c.meshesBack);
        for (int k = 0; k < c.meshesBack; ++k) {
            EXPECT_EQ(meshAt(back.p, k)->units, 3);
            EXPECT_EQ(liveTriangles(meshAt(back.p, k)), 2);
        }
        // The box is compared only when meshes were read, as it comes from them and not from the
        // part header.
        if (c.meshesBack > 0) expectBox(back->box, Box{{0, 0, 0, 1, 1, 0}});
        EXPECT_GT(back->stamp, part->stamp);
    }
    // The 2.5-form reader reads its own record.
    OwnedPart part(squarePart(1));
    FioHandle stream = NewStream();
    ASSERT_EQ(PARTWriteGeomFileV25(stream, part.p), KRT_OK);
    OwnedPart back;
    ASSERT_EQ(PARTReadGeomFileV25(StreamHolding(Contents()), &back.p), KRT_OK);
    EXPECT_EQ(PARTCountMeshes(back.p), 1);
}

// Covers versions that lie between or below the supported ones. Versions 3, 4 and 5 write meshes,
// yet 3.5 and 4.5 do not, so support is not a plain range.
TEST_P(MeshRecordStream, VersionsWithoutAMeshForm)
{
    // A part with meshes is refused where no mesh record would be written: nothing at all goes out.
    OwnedPart part(squarePart(1));
    for (double version : {2.0, 3.5, 2.6, 4.5}) {
        SCOPED_TRACE(version);
        FioHandle stream = NewStream();
        // The refusal comes before the first byte, so the stream is left without a header that
        // promises meshes.
        EXPECT_EQ(PARTWriteGeomFile(version, stream, part.p), KRT_ERR_ARG);
        EXPECT_TRUE(Contents().empty());
    }
    // Without meshes these versions write the empty record, which reads back as no part.
    OwnedPart empty(squarePart(0));
    FioHandle stream = NewStream();
    ASSERT_EQ(PARTWriteGeomFile(3.5, stream, empty.p), KRT_OK);
    EXPECT_EQ(Contents(), Le32(0));
    // Only a second pointer to the part above, which stays its owner. On a zero count the part
    // reader leaves the output as it was, whereas MESHIOReadMesh() sets it to null.
    PartGeom* untouched = part.p;
    EXPECT_EQ(PARTReadGeomFile(3.5, StreamHolding(Le32(0)), &untouched), KRT_OK);
    EXPECT_EQ(untouched, part.p);
    // A null part writes a zero count, the 2.5 writer included; the header writer needs a part.
    FioHandle nothing = NewStream();
    EXPECT_EQ(PARTWriteGeomFileV25(nothing, nullptr), KRT_OK);
    EXPECT_EQ(Contents(), Le32(0));
    EXPECT_EQ(PARTWriteGeomHeader(NewStream(), nullptr), KRT_ERR_ARG);
}

// The name field is 258 bytes, or 129 two-byte units: 128 characters and a terminator.
TEST_P(MeshRecordStream, NamesAreCutTo128Characters)
{
    struct Case {
        size_t length;
        size_t kept;
    };
    for (const Case c : {Case{128, 128}, Case{129, 128}, Case{200, 128}, Case{5, 5}}) {
        SCOPED_TRACE(c.length);
        OwnedPart part(squarePart(0));
        const std::wstring name(c.length, L'n');
        // wcscpy checks no length, so the in-memory name must have room for the longest row, which
        // is 200 characters and the terminator.
        wcscpy(part->name, name.c_str());
        FioHandle stream = NewStream();
        ASSERT_EQ(PARTWriteGeomHeader(stream, part.p), KRT_OK);
        const Bytes bytes = Contents();
        ASSERT_EQ(bytes.size(), static_cast<size_t>(PARTIO_HEADER_BYTES));
        // The field starts after the 4-byte count. With 128 characters kept this is byte 260, the
        // first of the field's last two. The low byte of 'n' is not zero, so a zero here really
        // marks the end.
        EXPECT_EQ(bytes[4 + 2 * c.kept], 0); // the terminator stays inside the field
        OwnedPart back;
        // The 2.5 reader returns a part even when the count is 0, which lets a bare header be read
        // back.
        ASSERT_EQ(PARTReadGeomFileV25(StreamHolding(bytes), &back.p), KRT_OK);
        EXPECT_EQ(std::wstring(back->name), name.substr(0, c.kept));
    }
    // A stored name without a terminator is read as 128 characters.
    Bytes unterminated = Concat({Le32(0), Bytes(258, 'a'), Le32(0), Le32(0)});
    OwnedPart back;
    // All 129 units of the field are filled. The reader drops the last one to make room for the
    // terminator, which leaves 128.
    ASSERT_EQ(PARTReadGeomFileV25(StreamHolding(unterminated), &back.p), KRT_OK);
    EXPECT_EQ(std::wcslen(back->name), 128u);
}

// A header can be written before the number of meshes is known and its count filled in later. The
// patch must change those four bytes and nothing else.
TEST_P(MeshRecordStream, PatchMeshCountRewritesTheFirstWord)
{
    OwnedPart part(squarePart(0));
    FioHandle stream = NewStream();
    ASSERT_EQ(PARTWriteGeomHeader(stream, part.p), KRT_OK);
    ASSERT_EQ(PARTPatchMeshCount(stream, 7), KRT_OK);
    const int32_t tail = 99;
    // This write shows where the patch left the stream. Had the position stayed after the count,
    // the 99 would overwrite the name at byte 4 instead of landing at byte 270.
    ASSERT_EQ(FIOWrite(&tail, sizeof tail, 1, stream), 1u);
    const Bytes bytes = Contents();
    ASSERT_EQ(bytes.size(), static_cast<size_t>(PARTIO_HEADER_BYTES + 4));
    EXPECT_EQ(int32At(bytes, 0), 7);
    EXPECT_EQ(int32At(bytes, PARTIO_HEADER_BYTES), 99); // back at the end
}

// Runs each writer on a stream that accepts no data and expects the write status instead of a
// false success. Every call gets its own stream.
TEST_P(MeshRecordStream, WritesThatFailReportIt)
{
    OwnedMesh mesh(square());
    OwnedPart part(squarePart(1));
    const Bytes some(64, 0);
    // A stream opened only for reading takes no bytes.
    EXPECT_EQ(MESHIOWriteMesh(StreamHolding(some), mesh.m), KRT_ERR_WRITE);
    EXPECT_EQ(MESHIOWriteMeshV25(StreamHolding(some), mesh.m), KRT_ERR_WRITE);
    EXPECT_EQ(MESHIOWriteMeshV254(StreamHolding(some), mesh.m), KRT_ERR_WRITE);
    EXPECT_EQ(PARTWriteGeomFile(5, StreamHolding(some), part.p), KRT_ERR_WRITE);
    EXPECT_EQ(PARTWriteGeomHeader(StreamHolding(some), part.p), KRT_ERR_WRITE);
    EXPECT_EQ(PARTPatchMeshCount(StreamHolding(some), 1), KRT_ERR_WRITE);
    // A null mesh is an argument error even though this stream could be written.
    EXPECT_EQ(MESHIOWriteMesh(NewStream(), nullptr), KRT_ERR_ARG);
}

INSTANTIATE_TEST_SUITE_P(Modes, MeshRecordStream, ::testing::Values(FIO_STDIO, FIO_ARCHIVE),
                         kestrova_test::StreamModeName);

// Not run per mode, because the pipe is a plain stdio handle. The scope therefore sets the stdio
// mode for the calls that use it.
TEST(MeshRecordPipe, SeeksThatFailReportIt)
{
    // A pipe tells no position and cannot seek: the back-patching writers stop with a write failure.
    FioModeScope scope(FIO_STDIO);
    OwnedMesh mesh(square());
    // cat reads whatever arrives, so plain writes to the pipe succeed and the failure comes from
    // asking for or changing the position.
    std::FILE* pipe = popen("cat > /dev/null", "w");
    ASSERT_NE(pipe, nullptr);
    EXPECT_EQ(MESHIOWriteMesh(pipe, mesh.m), KRT_ERR_WRITE);
    EXPECT_EQ(PARTPatchMeshCount(pipe, 1), KRT_ERR_WRITE);
    // A stream from popen must be closed with pclose, which also waits for the command to end.
    pclose(pipe);
}

// ---- Malformed records ----

struct MalformedCase {
    const char* name;
    int form;      // the mesh form, or MESH_FORM_NONE for the part record of one square at version 5
    // An offset counts from the start of the whole record, so a mesh inside a part lies 270 bytes
    // further on.
    size_t offset; // the int32 changed; SIZE_MAX cuts the record to `value` bytes instead
    int32_t value;
    int status;
};

class MeshRecordMalformed : public kestrova_test::StreamTestWith<MalformedCase> {};

// Writes a good record, damages one word or cuts the end off, and reads it back. Since only one
// thing is wrong at a time, the status can be traced to that damage.
TEST_P(MeshRecordMalformed, IsRefusedAndNothingIsHandedOut)
{
    const MalformedCase& c = Param();
    OwnedMesh mesh(square());
    OwnedPart part(squarePart(1));
    FioHandle stream = NewStream();
    ASSERT_EQ(c.form == MESH_FORM_NONE ? PARTWriteGeomFile(5, stream, part.p) : writeMeshIn(c.form, stream, mesh.m),
              KRT_OK);
    Bytes bytes = Contents();
    if (c.offset == SIZE_MAX) {
        bytes.resize(static_cast<size_t>(c.value));
    } else {
        // Guards the offsets in the table: if the layout shrinks, the test stops here instead of
        // writing past the buffer.
        ASSERT_LE(c.offset + 4, bytes.size());
        setInt32(&bytes, c.offset, c.value);
    }
    if (c.form == MESH_FORM_NONE) {
        // The pointer starts as null, so the check accepts a reader that leaves it alone as well
        // as one that clears it.
        PartGeom* back = nullptr;
        EXPECT_EQ(PARTReadGeomFile(5, StreamHolding(bytes), &back), c.status);
        EXPECT_EQ(back, nullptr);
        return;
    }
    Mesh* back = nullptr;
    EXPECT_EQ(readMeshIn(c.form, StreamHolding(bytes), &back), c.status);
    EXPECT_EQ(back, nullptr);
}

// Offsets in the unit square's 2.5 record: counts V, E, T at 262, 266, 270; vertex k at 274 + 32 k (its list
// count at + 24); S at 402; the 10 list positions from 406; edge k at 446 + 24 k; triangle k at 566 + 40 k.
// In the 2.54 record every offset after the vertices is 48 lower. Current form: V at 262, T at 266, vertices
// from 270, triples from 318.
const MalformedCase kMalformedCases[] = {
    {"V25NegativeV", MESH_FORM_V25, 262, -1, KRT_ERR_READ},
    {"V25HugeV", MESH_FORM_V25, 262, INT32_MAX, KRT_ERR_READ},
    {"V25ZeroV", MESH_FORM_V25, 262, 0, KRT_ERR_ARG},
    {"V25NegativeE", MESH_FORM_V25, 266, -5, KRT_ERR_READ},
    {"V25HugeE", MESH_FORM_V25, 266, 1 << 26, KRT_ERR_READ},
    {"V25ZeroT", MESH_FORM_V25, 270, 0, KRT_ERR_ARG},
    {"V25HugeT", MESH_FORM_V25, 270, INT32_MAX, KRT_ERR_READ},
    {"V25NegativeListCount", MESH_FORM_V25, 274 + 24, -1, KRT_ERR_READ},
    {"V25HugeListCount", MESH_FORM_V25, 274 + 24, INT32_MAX, KRT_ERR_READ},
    {"V25TotalBelowNeed", MESH_FORM_V25, 402, 9, KRT_ERR_READ},
    {"V25NegativeTotal", MESH_FORM_V25, 402, -1, KRT_ERR_READ},
    {"V25HugeTotal", MESH_FORM_V25, 402, INT32_MAX, KRT_ERR_READ},
    {"V25EdgeVertexPastEnd", MESH_FORM_V25, 446, 4, KRT_ERR_READ},
    {"V25EdgeVertexNegative", MESH_FORM_V25, 446 + 24 + 4, -1, KRT_ERR_READ},
    {"V25EdgeTrianglePastEnd", MESH_FORM_V25, 446 + 12, 2, KRT_ERR_READ},
    {"V25EdgeSecondTriangleMissing", MESH_FORM_V25, 446 + 8, 2, KRT_ERR_READ},
    {"V25TriangleEdgePastEnd", MESH_FORM_V25, 566, 5, KRT_ERR_READ},
    {"V25TriangleEdgeNegative", MESH_FORM_V25, 566 + 40 + 8, -1, KRT_ERR_READ},
    {"V25CutInHeader", MESH_FORM_V25, SIZE_MAX, 100, KRT_ERR_READ},
    {"V25CutInVertices", MESH_FORM_V25, SIZE_MAX, 300, KRT_ERR_READ},
    {"V25CutInTriangles", MESH_FORM_V25, SIZE_MAX, 600, KRT_ERR_READ},
    {"V25CutByOneByte", MESH_FORM_V25, SIZE_MAX, 645, KRT_ERR_READ},
    {"V254HugeV", MESH_FORM_V254, 262, 1 << 28, KRT_ERR_READ},
    {"V254EdgeVertexPastEnd", MESH_FORM_V254, 446 - 48 + 4, 4, KRT_ERR_READ},
    {"V254CutByOneByte", MESH_FORM_V254, SIZE_MAX, 597, KRT_ERR_READ},
    {"CurrentNegativeV", MESH_FORM_CURRENT, 262, -1, KRT_ERR_READ},
    {"CurrentHugeV", MESH_FORM_CURRENT, 262, INT32_MAX, KRT_ERR_READ},
    {"CurrentNegativeT", MESH_FORM_CURRENT, 266, -1, KRT_ERR_READ},
    {"CurrentHugeT", MESH_FORM_CURRENT, 266, INT32_MAX, KRT_ERR_READ},
    {"CurrentIndexPastEnd", MESH_FORM_CURRENT, 318 + 4, 4, KRT_ERR_READ},
    {"CurrentIndexNegative", MESH_FORM_CURRENT, 318 + 12, -1, KRT_ERR_READ},
    {"CurrentEmptyStream", MESH_FORM_CURRENT, SIZE_MAX, 0, KRT_ERR_READ},
    {"CurrentCutInTriples", MESH_FORM_CURRENT, SIZE_MAX, 330, KRT_ERR_READ},
    {"CurrentCutInName", MESH_FORM_CURRENT, SIZE_MAX, 10, KRT_ERR_READ},
    {"PartNegativeCount", MESH_FORM_NONE, 0, -1, KRT_ERR_READ},
    {"PartHugeCount", MESH_FORM_NONE, 0, INT32_MAX, KRT_ERR_READ},
    {"PartCountOnePastItsMeshes", MESH_FORM_NONE, 0, 2, KRT_ERR_READ},
    {"PartMeshHugeV", MESH_FORM_NONE, 270 + 262, INT32_MAX, KRT_ERR_READ},
    {"PartCutInHeader", MESH_FORM_NONE, SIZE_MAX, 100, KRT_ERR_READ},
    {"PartCutInMesh", MESH_FORM_NONE, SIZE_MAX, 500, KRT_ERR_READ},
};

// Two rows traced: V25TriangleEdgeNegative changes byte 566 + 40 + 8 = 614, the third edge of the
// second triangle. CurrentCutInTriples keeps 330 bytes, so the first triple, 318 to 329, is whole
// and the second is missing. Counts of zero give an argument error, while impossible counts,
// positions and cuts give a read error.
INSTANTIATE_TEST_SUITE_P(Cases, MeshRecordMalformed,
                         ::testing::Combine(::testing::Values(FIO_STDIO, FIO_ARCHIVE),
                                            ::testing::ValuesIn(kMalformedCases)),
                         kestrova_test::StreamCaseName<MalformedCase>);

TEST_P(MeshRecordStream, ListPositionsOutsideTheEdgeTableAreDropped)
{
    OwnedMesh mesh(square());
    FioHandle stream = NewStream();
    ASSERT_EQ(MESHIOWriteMeshV25(stream, mesh.m), KRT_OK);
    Bytes bytes = Contents();
    // Vertex 0 lists edges 0, 2, 4 from offset 406: its second entry becomes E (one past the end).
    ASSERT_EQ(int32At(bytes, 406 + 4), 2);
    // The square has 5 edges, so valid positions are 0 to 4 and 5 is the first one outside.
    setInt32(&bytes, 406 + 4, 5);
    OwnedMesh back;
    ASSERT_EQ(MESHIOReadMeshV25(StreamHolding(bytes), &back.m), KRT_OK);
    // The bad entry is dropped rather than failing the record, and the edge after it moves up into
    // its slot.
    ASSERT_EQ(back->vertices[0].edgelistcount, 2);
    EXPECT_EQ(back->vertices[0].edgelist[0], back->edges + 0);
    EXPECT_EQ(back->vertices[0].edgelist[1], back->edges + 4);
    // The next vertex's list starts right after the kept entries.
    EXPECT_EQ(back->vertices[1].edgelist, back->edgepool + 2);
    EXPECT_EQ(back->vertices[1].edgelist[0], back->edges + 0);
    // The pool keeps the stored total of 10, although only 9 positions were kept.
    EXPECT_EQ(back->edgepoolsize, 10);

    // A total above what the lists need: the extra positions are passed over and the record ends where it did.
    Bytes wider(bytes.begin(), bytes.begin() + 446);
    // The total becomes 11 and four filler bytes go in at 446, right after the ten real positions,
    // so everything from the edges on moves up by four.
    setInt32(&wider, 402, 11);
    wider.insert(wider.end(), {0xAA, 0xAA, 0xAA, 0xAA});
    wider.insert(wider.end(), bytes.begin() + 446, bytes.end());
    const Bytes withTail = Concat({wider, Le32(12345)});
    // Kept in a variable because the same stream is read again after the mesh, to find where the
    // reader stopped.
    FioHandle in = StreamHolding(withTail);
    OwnedMesh wide;
    ASSERT_EQ(MESHIOReadMeshV25(in, &wide.m), KRT_OK);
    int32_t tail = 0;
    // The marker can be read correctly only if the reader consumed the filler position and nothing
    // beyond the record.
    ASSERT_EQ(FIORead(&tail, sizeof tail, 1, in), 1u);
    EXPECT_EQ(tail, 12345);
    EXPECT_EQ(wide->edgepoolsize, 11);
}

// ---- Files ----

TEST(MeshIoFiles, ExistReadableWritableDelete)
{
    // The process id keeps test runs that share a temporary folder from using the same file.
    const std::string path = ::testing::TempDir() + "kestrova_meshio_" + std::to_string(getpid());
    const std::wstring name = std::filesystem::path(path).wstring();
    {
        // The inner block closes the file, so its text is on disk before the checks open it.
        std::ofstream out(path);
        out << "contents";
    }
    EXPECT_EQ(MESHIOFileExists(L""), 0);
    EXPECT_EQ(MESHIOFileExists(nullptr), 0);
    EXPECT_EQ(MESHIOFileExists(name.c_str()), 1);
    EXPECT_EQ(MESHIOFileReadable(name.c_str()), 1);
    EXPECT_EQ(MESHIOFileWritable(name.c_str()), 1);
    std::ifstream in(path);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "contents"); // the writable test changed nothing
    // The superuser may write to a file whatever its mode bits say, so the read-only check would
    // mean nothing there.
    if (geteuid() != 0) {
        chmod(path.c_str(), 0444);
        EXPECT_EQ(MESHIOFileWritable(name.c_str()), 0);
        // The write permission is put back before the file is deleted.
        chmod(path.c_str(), 0644);
    }
    EXPECT_EQ(MESHIODeleteFile(name.c_str()), KRT_OK);
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(MESHIOFileExists(name.c_str()), 0);
    // A missing file counts as not writable, even though the folder would allow one to be created.
    EXPECT_EQ(MESHIOFileWritable(name.c_str()), 0);
    EXPECT_EQ(MESHIODeleteFile(name.c_str()), KRT_OK); // a missing file is no failure
    EXPECT_EQ(MESHIODeleteFile(L""), KRT_OK);
}

} // namespace
