// The mesh record's life cycle: creation, triangles added one by one, growth,
// copies, reset, release and the upward flip of normals.

#include "kernel/mesh/mesh.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <string>

#include "kernel/foundation/box.h"
#include "mesh_fixture.h"

namespace {

using namespace meshtest;

const Point3 kUp{0, 0, 1};

// Each row creates a fresh mesh and checks the reserved pool and the empty starting state. A null
// capacity pointer and a capacity of 0 both fall back to 10000 triangles, so a caller cannot ask
// for a mesh with no room by passing 0.
TEST(MeshCreate, ReservesTheCapacityOrTenThousandTriangles)
{
    struct Row {
        const char* what;
        bool given;
        int32_t capacity;
        // Pool slots are reserved at 32 per triangle of capacity: 7 triangles give 224 slots, and
        // the default gives 320000.
        int32_t poolSlots;
    };
    const Row rows[] = {
        {"no capacity", false, 0, 32 * 10000},
        {"capacity 0", true, 0, 32 * 10000},
        {"capacity 7", true, 7, 32 * 7},
    };
    for (const Row& r : rows) {
        Mesh* raw = nullptr;
        ASSERT_EQ(MESHCreate(L"name", r.given ? &r.capacity : nullptr, &raw), KRT_OK) << r.what;
        OwnedMesh mesh(raw);
        EXPECT_EQ(mesh->edgepoolsize, r.poolSlots) << r.what;
        EXPECT_EQ(mesh->edgestride, 8) << r.what;
        EXPECT_EQ(mesh->vertexcount + mesh->edgecount + mesh->trianglecount + mesh->edgepoolused, 0) << r.what;
        EXPECT_FALSE(BOXIsSet(&mesh->box)) << r.what;
        EXPECT_EQ(std::wstring(mesh->name), L"name") << r.what;
        EXPECT_EQ(mesh->offsets, nullptr);
    }
}

TEST(MeshCreate, RefusesNegativeAndOversizedCapacitiesAndCutsLongNames)
{
    // A made-up non-null address that is never dereferenced. It shows below that a failed creation
    // leaves the caller's pointer exactly as it was, so callers must go by the return code and not
    // by a null result.
    Mesh* mesh = reinterpret_cast<Mesh*>(0x1);
    // 70000000 * 32 is 2240000000, above the int32 limit of 2147483647, so the size is refused as
    // a memory error, while a negative capacity is an argument error.
    const int32_t negative = -1, huge = 70000000; // 32 slots each pass int32
    EXPECT_EQ(MESHCreate(L"x", &negative, &mesh), KRT_ERR_ARG);
    EXPECT_EQ(MESHCreate(L"x", &huge, &mesh), KRT_ERR_NOMEM);
    EXPECT_EQ(mesh, reinterpret_cast<Mesh*>(0x1));
    EXPECT_EQ(MESHCreate(L"x", nullptr, nullptr), KRT_ERR_ARG);

    // A name longer than 128 characters is no error: the first 128 of these 200 are kept and still
    // read back as a terminated string.
    const std::wstring longName(200, L'n');
    const int32_t one = 1;
    Mesh* raw = nullptr;
    ASSERT_EQ(MESHCreate(longName.c_str(), &one, &raw), KRT_OK);
    OwnedMesh named(raw);
    EXPECT_EQ(std::wstring(named->name), std::wstring(128, L'n'));
}

TEST(MeshAddTriangle, StoresSinglePrecisionCornersWithOwnVerticesAndEdges)
{
    const int32_t capacity = 2;
    Mesh* raw = nullptr;
    ASSERT_EQ(MESHCreate(L"m", &capacity, &raw), KRT_OK);
    OwnedMesh mesh(raw);
    // 0.1, 0.3 and -0.7 have no exact single-precision form, so the comparisons below can tell a
    // rounded corner from one kept in double.
    const Point3 p[3] = {{0.1, 0, 0}, {1, 0, 0.3}, {0, 1, -0.7}};
    const Point3 given{0.3, 0.4, 5}; // kept as it is, not normalised
    ASSERT_EQ(MESHAddTriangle(p, &given, mesh.m), KRT_OK);
    // The same points again: three more vertices, three more edges.
    ASSERT_EQ(MESHAddTriangle(p, &given, mesh.m), KRT_OK);
    EXPECT_EQ(mesh->vertexcount, 6);
    EXPECT_EQ(mesh->edgecount, 6);
    EXPECT_EQ(mesh->trianglecount, 2);
    // Each new vertex takes 8 pool slots for its edge list whether it fills them or not: 2
    // triangles * 3 vertices * 8 = 48.
    EXPECT_EQ(mesh->edgepoolused, 48);
    EXPECT_EQ(mesh->vertices[0].x, static_cast<double>(0.1f));
    EXPECT_NE(mesh->vertices[0].x, 0.1);
    // The box holds the minimum x, y, z and then the maximum x, y, z, and is built from the
    // rounded corners. Bounds taken from the given doubles would differ in the last digits and
    // fail the exact comparison.
    const Box want{{static_cast<double>(0.0f), 0, static_cast<double>(-0.7f), 1, 1, static_cast<double>(0.3f)}};
    for (int k = 0; k < 6; ++k) EXPECT_EQ(mesh->box.v[k], want.v[k]) << k;
    // The second triangle is examined because its records start at vertex 3 and edge 3. Links
    // wrongly made to the start of the arrays would pass unnoticed on the first one.
    const MeshTriangle& t = mesh->triangles[1];
    EXPECT_EQ(t.normal.x, 0.3);
    EXPECT_EQ(t.normal.z, 5.0);
    // Edges (a, a+1), (a+1, a+2), (a, a+2); lists [b, b+2], [b, b+1], [b+1, b+2]; tri0 set.
    const MeshVertex* v = mesh->vertices + 3;
    const MeshEdge* e = mesh->edges + 3;
    EXPECT_TRUE(e[0].vert0 == &v[0] && e[0].vert1 == &v[1]);
    EXPECT_TRUE(e[1].vert0 == &v[1] && e[1].vert1 == &v[2]);
    EXPECT_TRUE(e[2].vert0 == &v[0] && e[2].vert1 == &v[2]);
    EXPECT_TRUE(v[0].edgelist[0] == &e[0] && v[0].edgelist[1] == &e[2]);
    EXPECT_TRUE(v[1].edgelist[0] == &e[0] && v[1].edgelist[1] == &e[1]);
    EXPECT_TRUE(v[2].edgelist[0] == &e[1] && v[2].edgelist[1] == &e[2]);
    // Lists lie 8 slots apart in vertex order, so vertex 3 starts at slot 3 * 8 = 24.
    EXPECT_EQ(v[0].edgelist, mesh->edgepool + 24);
    // Adding does not look for shared edges, so even these coincident triangles leave the second
    // side of each edge empty.
    for (int k = 0; k < 3; ++k) EXPECT_TRUE(e[k].tri0 == &t && !e[k].tri1);
    EXPECT_EQ(corners(mesh.m, 1)[0].y, 0.0);
    EXPECT_EQ(corners(mesh.m, 1)[2].y, 1.0); // the order of the given points
}

TEST(MeshAddTriangleGrow, DoublesTheCapacityAndKeepsEveryEarlierTriangle)
{
    // The capacity is passed by address and updated by the call, so the same variable has to go
    // into each later call for the mesh.
    int32_t capacity = 4;
    Mesh* raw = nullptr;
    ASSERT_EQ(MESHCreate(L"grow", &capacity, &raw), KRT_OK);
    OwnedMesh mesh(raw);
    // Nine triangles into room for four force two growths: 4 to 8 at the fifth triangle (t = 4)
    // and 8 to 16 at the ninth (t = 8). Small whole coordinates survive single precision, so the
    // checks can be exact.
    for (int t = 0; t < 9; ++t) {
        const Point3 p[3] = {{double(t), 0, 0}, {t + 1.0, 0, 0}, {double(t), 1, 0}};
        const Point3 n{0, 0, double(t)};
        ASSERT_EQ(MESHAddTriangleGrow(p, &n, &capacity, mesh.m), KRT_OK);
        if (t == 4) {
            EXPECT_EQ(capacity, 8);
        }
    }
    EXPECT_EQ(capacity, 16);
    EXPECT_EQ(mesh->edgepoolsize, 16 * 32);
    for (int t = 0; t < 9; ++t) {
        const auto c = corners(mesh.m, t);
        EXPECT_EQ(c[0].x, t);
        EXPECT_EQ(c[1].x, t + 1);
        EXPECT_EQ(c[2].y, 1);
        EXPECT_EQ(mesh->triangles[t].normal.z, t);
        // Growth may move the arrays, so the links are compared with the addresses the arrays have
        // now. A pointer left aimed at an old block would fail here or on the next line.
        EXPECT_EQ(mesh->triangles[t].edge0->tri0, &mesh->triangles[t]);
        EXPECT_EQ(mesh->vertices[3 * t].edgelist, mesh->edgepool + 24 * t);
    }
    // The grown mesh finalises like any other: the nine triangles share edges along y = 0 and y = 1 rows.
    EXPECT_EQ(MESHFinalize(mesh.m), KRT_OK);
    expectLinksHold(mesh.m, "grown");

    // A null points argument is refused, and so is a negative capacity, even though this mesh
    // still has room.
    EXPECT_EQ(MESHAddTriangleGrow(nullptr, &kUp, &capacity, mesh.m), KRT_ERR_ARG);
    int32_t negative = -3;
    const Point3 p[3] = {};
    EXPECT_EQ(MESHAddTriangleGrow(p, &kUp, &negative, mesh.m), KRT_ERR_ARG);
}

TEST(MeshCopy, PacksListsAndKeepsEveryRecordByIndex)
{
    // A fan of nine triangles, finalised: lists spread over the pool, the centre's owned, and a collapsed
    // triangle for flags of every kind.
    std::vector<Tri> tris;
    // Nine steps of 0.6 radians cover 5.4 of the full 6.28, so the fan stays open and has boundary
    // edges, with one side empty, as well as shared ones.
    for (int k = 0; k < 9; ++k) {
        const double a = k * 0.6;
        tris.push_back({{0, 0, 0}, {std::cos(a), std::sin(a), 0}, {std::cos(a + 0.6), std::sin(a + 0.6), 0}});
    }
    tris.push_back({{5, 5, 5}, {5, 5, 5}, {6, 5, 5}}); // collapsed: a flagged triangle and a deleted edge
    OwnedMesh source(finalised(tris));
    ASSERT_NE(source.m, nullptr);
    int owners = 0;
    // An owned list is one that outgrew its pool slots and has a block of its own. Exactly one is
    // needed here so that the copy has to bring such a list back into the pool.
    for (int k = 0; k < source->vertexcount; ++k) owners += (source->vertices[k].flags & MESH_VERTEX_OWNS_LIST) ? 1 : 0;
    ASSERT_EQ(owners, 1); // the centre, where nine triangles meet
    Mesh* raw = nullptr;
    ASSERT_EQ(MESHCopy(source.m, &raw), KRT_OK);
    OwnedMesh copy(raw);
    EXPECT_EQ(copy->vertexcount, source->vertexcount);
    EXPECT_EQ(copy->edgecount, source->edgecount);
    EXPECT_EQ(copy->trianglecount, source->trianglecount);
    EXPECT_EQ(copy->stamp, source->stamp);
    EXPECT_EQ(copy->edgestride, source->edgestride);
    // Running sum of the list lengths. The copy's lists follow one another without gaps, so with
    // lengths 3, 2 and 4 they would start at slots 0, 3 and 5.
    int slot = 0;
    for (int k = 0; k < source->vertexcount; ++k) {
        const MeshVertex &s = source->vertices[k], &c = copy->vertices[k];
        EXPECT_EQ(c.x, s.x);
        // The flag must be dropped because the copied list lies in the copy's pool. Kept, it would
        // mark pool memory as a block to be released on its own.
        EXPECT_EQ(c.flags, s.flags & ~MESH_VERTEX_OWNS_LIST) << k;
        EXPECT_EQ(c.edgelist, copy->edgepool + slot) << k;
        ASSERT_EQ(c.edgelistcount, s.edgelistcount);
        // Edge pointers differ between the two meshes by design, so they are compared as positions
        // within each mesh's own edge array.
        for (int n = 0; n < s.edgelistcount; ++n) EXPECT_EQ(c.edgelist[n] - copy->edges, s.edgelist[n] - source->edges);
        slot += s.edgelistcount;
    }
    // Turns a record pointer into its index, or -1 for null, so that links into different arrays
    // can be compared and a missing triangle must be missing in both.
    auto index = [](const void* p, const void* base, size_t size) {
        return p ? (static_cast<const char*>(p) - static_cast<const char*>(base)) / static_cast<long>(size) : -1L;
    };
    for (int k = 0; k < source->edgecount; ++k) {
        const MeshEdge &s = source->edges[k], &c = copy->edges[k];
        EXPECT_EQ(index(c.vert0, copy->vertices, sizeof(MeshVertex)),
                  index(s.vert0, source->vertices, sizeof(MeshVertex)));
        EXPECT_EQ(index(c.vert1, copy->vertices, sizeof(MeshVertex)),
                  index(s.vert1, source->vertices, sizeof(MeshVertex)));
        EXPECT_EQ(index(c.tri0, copy->triangles, sizeof(MeshTriangle)),
                  index(s.tri0, source->triangles, sizeof(MeshTriangle)));
        EXPECT_EQ(index(c.tri1, copy->triangles, sizeof(MeshTriangle)),
                  index(s.tri1, source->triangles, sizeof(MeshTriangle)));
        EXPECT_EQ(c.flags, s.flags);
    }
    for (int k = 0; k < source->trianglecount; ++k) {
        const MeshTriangle &s = source->triangles[k], &c = copy->triangles[k];
        EXPECT_EQ(index(c.edge0, copy->edges, sizeof(MeshEdge)), index(s.edge0, source->edges, sizeof(MeshEdge)));
        EXPECT_EQ(index(c.edge2, copy->edges, sizeof(MeshEdge)), index(s.edge2, source->edges, sizeof(MeshEdge)));
        // Normals are compared byte for byte: the copy must carry them over and not compute them
        // again.
        EXPECT_EQ(std::memcmp(&c.normal, &s.normal, sizeof(Point3)), 0);
        EXPECT_EQ(c.flags, s.flags);
        // The visit stamp is not carried over; each triangle of the copy starts at 0 whatever the
        // source held.
        EXPECT_EQ(c.visitstamp, 0);
    }
}

TEST(MeshCopy, RefusesMissingAndEmptySources)
{
    Mesh* out = reinterpret_cast<Mesh*>(0x1);
    EXPECT_EQ(MESHCopy(nullptr, &out), KRT_ERR_ARG);
    const int32_t capacity = 1;
    Mesh* raw = nullptr;
    ASSERT_EQ(MESHCreate(L"empty", &capacity, &raw), KRT_OK);
    OwnedMesh empty(raw);
    // A mesh that exists but has no triangles is refused just like a null source, and the output
    // pointer again stays untouched.
    EXPECT_EQ(MESHCopy(empty.m, &out), KRT_ERR_ARG);
    EXPECT_EQ(out, reinterpret_cast<Mesh*>(0x1));
}

TEST(MeshFree, ReleasesOwnedListsAndNullsThePointer)
{
    // Nine triangles around one corner give it 18 entries, past its 8 pool slots.
    std::vector<Tri> fan;
    for (int k = 0; k < 9; ++k) fan.push_back({{0, 0, 0}, {double(k + 1), 1, 0}, {double(k + 2), 1, 0}});
    Mesh* mesh = finalised(fan);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->vertices[0].edgelistcount, 18);
    EXPECT_TRUE(mesh->vertices[0].flags & MESH_VERTEX_OWNS_LIST);
    EXPECT_EQ(MESHFree(&mesh), KRT_OK); // the sanitiser's leak check sees the owned block go
    EXPECT_EQ(mesh, nullptr);
    // The first call set the pointer to null, so freeing again through the same variable succeeds
    // and does nothing. Only a null address of the pointer is reported as an error.
    EXPECT_EQ(MESHFree(&mesh), KRT_OK);
    EXPECT_EQ(MESHFree(nullptr), KRT_ERR_EMPTY);
}

TEST(MeshFree, AnOwnedListShortenedByACompactionStillGrowsSafely)
{
    // The centre of a fan owns a list of 18; a compaction that drops entries keeps the block, and later appends
    // find room by the same rule (the sanitiser would see an overrun).
    std::vector<Tri> fan;
    for (int k = 0; k < 9; ++k) fan.push_back({{0, 0, 0}, {double(k + 1), 1, 0}, {double(k + 2), 1, 0}});
    OwnedMesh mesh(finalised(fan));
    ASSERT_NE(mesh.m, nullptr);
    MeshVertex* centre = &mesh->vertices[0];
    ASSERT_TRUE(centre->flags & MESH_VERTEX_OWNS_LIST);
    // Shortened by hand to stand in for a compaction: the count falls to 3 while the owned block
    // and its flag stay.
    centre->edgelistcount = 3;
    // 3 entries plus 40 appended make 43, well past the 18 the block once held, so the list has to
    // grow again along the way. The last append is k = 39, which stores edge 39 % 9 = 3 at
    // position 42.
    for (int k = 0; k < 40; ++k) ASSERT_EQ(MESHAppendVertexEdge(mesh.m, centre, &mesh->edges[k % 9], 0), KRT_OK);
    EXPECT_EQ(centre->edgelistcount, 43);
    EXPECT_EQ(centre->edgelist[42], &mesh->edges[39 % 9]);
}

TEST(MeshReset, EmptiesTheMeshAndKeepsItsAllocations)
{
    std::vector<Tri> fan;
    for (int k = 0; k < 9; ++k) fan.push_back({{0, 0, 0}, {double(k + 1), 1, 0}, {double(k + 2), 1, 0}});
    OwnedMesh mesh(finalised(fan));
    ASSERT_NE(mesh.m, nullptr);
    // Remembered so that the check after the reset can tell a kept array from one released and
    // allocated anew.
    const MeshVertex* vertices = mesh->vertices;
    MESHReset(mesh.m);
    EXPECT_EQ(mesh->vertexcount + mesh->edgecount + mesh->trianglecount + mesh->edgepoolused + mesh->stamp, 0);
    EXPECT_EQ(mesh->vertices, vertices);
    // Reading the record is still valid because the array stays allocated. Its ownership flag must
    // be gone, or a later release would free the same list twice.
    EXPECT_EQ(mesh->vertices[0].flags, 0u); // the owned list went with it
    EXPECT_EQ(mesh->edgestride, 8);
    EXPECT_EQ(std::wstring(mesh->name), L"test");
    // Built again after the reset.
    const Point3 p[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    EXPECT_EQ(MESHAddTriangle(p, &kUp, mesh.m), KRT_OK);
    EXPECT_EQ(MESHFinalize(mesh.m), KRT_OK);
    // Three live edges are those of the new triangle alone, so nothing of the fan is left to be
    // counted or joined to it.
    EXPECT_EQ(liveEdges(mesh.m), 3);
    MESHReset(nullptr);
}

TEST(MeshBoxAndFlip, BoxCopiedAndDownwardNormalsTurnedUp)
{
    // Two triangles, so that one can be flagged below and the other left unflagged.
    OwnedMesh mesh(addTriangles({{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}}));
    ASSERT_NE(mesh.m, nullptr);
    Box box{};
    EXPECT_EQ(MESHGetBox(mesh.m, &box), KRT_OK);
    EXPECT_EQ(box.v[3], 1.0);
    EXPECT_EQ(MESHGetBox(nullptr, &box), KRT_ERR_ARG);
    // Turning up changes the sign of z alone: (0.6, 0, -0.8) becomes (0.6, 0, 0.8). Reversing the
    // whole vector would give x = -0.6 and fail the check below.
    mesh->triangles[0].normal = {0.6, 0, -0.8};
    mesh->triangles[1].normal = {0.6, 0, -0.8};
    mesh->triangles[1].flags |= MESH_TRIANGLE_FLAGGED; // flagged ones are turned too
    EXPECT_EQ(MESHFlipNormalsUp(mesh.m), KRT_OK);
    for (int t = 0; t < 2; ++t) {
        EXPECT_EQ(mesh->triangles[t].normal.x, 0.6);
        EXPECT_EQ(mesh->triangles[t].normal.z, 0.8);
    }
    EXPECT_EQ(MESHFlipNormalsUp(nullptr), KRT_ERR_EMPTY);
}

} // namespace
