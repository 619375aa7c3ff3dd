// Meshes from index triples and back: topology of squares and cubes, the
// triples' edge cases, refusals, round trips and normals against NumPy.

#include "kernel/mesh/indexed_mesh.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <set>
#include <string>

#include "kernel/mesh/mesh_validate.h"
#include "mesh_fixture.h"

namespace {

using namespace meshtest;

// Every vertex lists as many edges as it has distinct neighbours through the usable triples.
void expectListsMatchNeighbours(const Mesh* m, const Arrays& in)
{
    // One set per point, so an edge used by several triples counts once, and a point no triple
    // uses keeps an empty set and must list no edges.
    std::vector<std::set<int>> neighbours(in.points.size());
    // Adding 2 to t rather than taking 2 from size() keeps an unsigned size below 2 from wrapping.
    // With seven indices the loop runs for t = 0 and 3 and stops at 6, since 8 is not below 7, so
    // a leftover index adds no neighbours.
    for (size_t t = 0; t + 2 < in.indices.size(); t += 3) {
        const int a = in.indices[t], b = in.indices[t + 1], c = in.indices[t + 2];
        // Such a triple makes no triangle. Counting (0, 0, 1) here would make point 0 its own
        // neighbour and expect one edge too many.
        if (a == b || b == c || a == c) continue;
        neighbours[a].insert({b, c});
        neighbours[b].insert({a, c});
        neighbours[c].insert({a, b});
    }
    int listed = 0;
    for (size_t k = 0; k < neighbours.size(); ++k) {
        EXPECT_EQ(m->vertices[k].edgelistcount, static_cast<int>(neighbours[k].size())) << "vertex " << k;
        listed += m->vertices[k].edgelistcount;
    }
    EXPECT_EQ(m->edgepoolsize, listed);
    // Each edge stands in the lists of both its ends. In the unit square the lists hold 3, 2, 3
    // and 2 entries, which is 10 for 5 edges.
    EXPECT_EQ(listed, 2 * m->edgecount);
}

TEST(IndexedMesh, SquareAndCube)
{
    // Four sides and the diagonal 0-2 make the five edges, and with two list entries each the pool
    // holds ten.
    OwnedMesh square(fromArrays(kUnitSquare));
    ASSERT_NE(square.m, nullptr);
    EXPECT_EQ(square->edgecount, 5);
    EXPECT_EQ(square->edgepoolsize, 10);
    EXPECT_EQ(square->edgestride, 1);
    EXPECT_EQ(square->trianglecount, 2);
    EXPECT_EQ(square->units, 0);
    EXPECT_EQ(cornerIndices(square.m, 0), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(cornerIndices(square.m, 1), (std::vector<int>{0, 2, 3}));
    // The edge 0-2 keeps the direction of its first triangle and links both.
    const MeshEdge* diagonal = MESHFindEdge(&square->vertices[2], &square->vertices[0]);
    ASSERT_NE(diagonal, nullptr);
    // Triangle (0, 1, 2) runs this edge from 2 back to 0, while (0, 2, 3) runs it from 0 to 2. So
    // vert0 tells which of the two triangles made the edge.
    EXPECT_EQ(diagonal->vert0, &square->vertices[2]);
    EXPECT_EQ(diagonal->tri0, &square->triangles[0]);
    EXPECT_EQ(diagonal->tri1, &square->triangles[1]);
    EXPECT_EQ(square->vertices[0].edgelist, square->edgepool);
    EXPECT_EQ(square->triangles[1].normal.z, 1.0);
    EXPECT_EQ(square->box.v[4], 1.0);
    EXPECT_EQ(square->vertices[3].visitstamp, 1);
    expectListsMatchNeighbours(square.m, kUnitSquare);

    OwnedMesh cube(fromArrays(kCube));
    ASSERT_NE(cube.m, nullptr);
    // Twelve sides of the cube and one diagonal on each of the six faces.
    EXPECT_EQ(cube->edgecount, 18);
    EXPECT_EQ(cube->trianglecount, 12);
    // The cube is closed, so no edge may be left with an empty triangle slot.
    for (int k = 0; k < cube->edgecount; ++k) EXPECT_TRUE(cube->edges[k].tri0 && cube->edges[k].tri1) << k;
    for (int t = 0; t < 12; ++t) {
        // Outward normals: the normal points away from the cube's centre.
        const std::vector<Point3> c = corners(cube.m, t);
        const Point3& n = cube->triangles[t].normal;
        // The dot product of the normal with the line from the centre (0.5, 0.5, 0.5) to a corner.
        // Any corner of the triangle serves: on the face x = 1 an outward unit normal gives 0.5
        // and an inward one -0.5.
        const double away = (c[0].x - 0.5) * n.x + (c[0].y - 0.5) * n.y + (c[0].z - 0.5) * n.z;
        EXPECT_GT(away, 0) << t;
    }
    expectListsMatchNeighbours(cube.m, kCube);
    // The validator prints what it finds wrong, so a passing mesh must give both KRT_OK and no
    // output.
    EXPECT_EQ(stdoutOf([&] { EXPECT_EQ(MESHValidate(cube.m), KRT_OK); }), "");
}

TEST(IndexedMesh, TriplesEdgeCases)
{
    // The counts of triangles and edges include flagged triangles, since those stay in the arrays;
    // flagged says how many of the triangles carry the flag.
    struct Row {
        const char* what;
        Arrays in;
        int triangles, edges;
        int flagged;
    };
    // Points 5 and 6 repeat points 0 and 1.
    const std::vector<Point3> p = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 0, 0}, {0, 0, 0}, {1, 0, 0}};
    // Edges are matched by index and not by position. The second triangle of (0, 1, 2), (6, 5, 3)
    // runs along points that coincide with 1 and 0, yet its edge 6-5 is a new one, which gives 6
    // edges instead of 5.
    const Row rows[] = {
        {"seven indices: the seventh is ignored", {p, {0, 1, 2, 1, 3, 2, 4}}, 2, 5, 0},
        {"a triple repeating an index is skipped", {p, {0, 0, 1, 0, 1, 2}}, 1, 3, 0},
        {"(a, b, c) and (c, b, a) share all three edges", {p, {0, 1, 2, 2, 1, 0}}, 2, 3, 0},
        {"points shared by coordinates only share no edge", {p, {0, 1, 2, 6, 5, 3}}, 2, 6, 0},
        {"unused points are vertices without edges", {p, {0, 1, 2}}, 1, 3, 0},
        {"collinear corners: kept, flagged", {p, {0, 1, 4}}, 1, 3, 1},
        {"coincident corners of distinct vertices: kept, flagged", {p, {0, 5, 1}}, 1, 3, 1},
    };
    for (const Row& r : rows) {
        OwnedMesh mesh(fromArrays(r.in));
        ASSERT_NE(mesh.m, nullptr) << r.what;
        // Each of the seven points becomes a vertex, whether a triple uses it or not, so vertex
        // numbers stay equal to point numbers.
        EXPECT_EQ(mesh->vertexcount, 7) << r.what;
        EXPECT_EQ(mesh->trianglecount, r.triangles) << r.what;
        EXPECT_EQ(mesh->edgecount, r.edges) << r.what;
        EXPECT_EQ(mesh->trianglecount - liveTriangles(mesh.m), r.flagged) << r.what;
        for (int t = 0; t < mesh->trianglecount; ++t)
            if (mesh->triangles[t].flags & MESH_TRIANGLE_FLAGGED) {
                // Collinear or coincident corners have a zero cross product and so no direction of
                // their own; the normal must then be upright instead of the result of dividing by
                // zero.
                EXPECT_EQ(mesh->triangles[t].normal.z, 1.0) << r.what;
            }
        expectListsMatchNeighbours(mesh.m, r.in);
    }
    // (a, b, c) and (c, b, a): each edge links both triangles.
    OwnedMesh twice(fromArrays({p, {0, 1, 2, 2, 1, 0}}));
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(twice->edges[k].tri0, &twice->triangles[0]);
        EXPECT_EQ(twice->edges[k].tri1, &twice->triangles[1]);
    }
}

TEST(IndexedMesh, AThirdTriangleOnAnEdgeLeavesItsLinksAsTheyAre)
{
    // The triples (0, 1, 2), (1, 0, 3) and (0, 1, 4) all run along the edge 0-1, which has just
    // the two slots tri0 and tri1.
    OwnedMesh mesh(fromArrays({{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}}, {0, 1, 2, 1, 0, 3, 0, 1, 4}}));
    ASSERT_NE(mesh.m, nullptr);
    const MeshEdge* e = MESHFindEdge(&mesh->vertices[0], &mesh->vertices[1]);
    EXPECT_EQ(e->tri0, &mesh->triangles[0]);
    EXPECT_EQ(e->tri1, &mesh->triangles[1]);
    EXPECT_EQ(mesh->triangles[2].edge0, e); // the third uses the edge, which does not carry it
    // Creation accepts such a mesh but validation does not: triangle 2 names the edge, and neither
    // slot of the edge names triangle 2.
    EXPECT_EQ(stdoutOf([&] { EXPECT_EQ(MESHValidate(mesh.m), KRT_ERR_ARG); }),
              "Serious error, polygon-edge does not point to polygon\n");
}

TEST(IndexedMesh, RefusalsLeaveEverythingWithTheCaller)
{
    struct Row {
        const char* what;
        Arrays in;
    };
    const std::vector<Point3> p = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    // The last two rows hold only indices in range but no usable triple: (0, 0, 1) and (2, 2, 2)
    // repeat an index, and two indices make no triple at all.
    const Row rows[] = {
        {"no points", {{}, {0, 1, 2}}},
        {"no indices", {p, {}}},
        {"an index past the points", {p, {0, 1, 3}}},
        {"a negative index", {p, {0, -1, 2}}},
        {"no triple of three distinct indices", {p, {0, 0, 1, 2, 2, 2}}},
        {"fewer than three indices", {p, {0, 1}}},
    };
    for (const Row& r : rows) {
        int status = KRT_OK;
        OwnedMesh mesh(fromArrays(r.in, &status));
        EXPECT_EQ(status, KRT_ERR_ARG) << r.what;
        EXPECT_EQ(mesh.m, nullptr) << r.what;
    }
    Mesh* out = nullptr;
    EXPECT_EQ(MESHCreateFromArrays(L"x", nullptr, nullptr, &out), KRT_ERR_ARG);

    // The vertex table: refused calls leave it with the caller; a good one takes it.
    SizedArray indices(sizeof(int32_t), 4);
    // The index 3 lies past a table of three vertices, so the first call below must refuse it.
    for (int32_t i : {0, 1, 3}) ARRAppend(&i, indices.a);
    // A heap block, because a successful call hands it over to the mesh. calloc also leaves the
    // fields not set here at zero.
    MeshVertex* table = static_cast<MeshVertex*>(std::calloc(3, sizeof(MeshVertex)));
    table[1].x = 1;
    table[2].y = 1;
    // Three refusals, each with its own cause: the index 3, a vertex count of zero and no index
    // array. The same table goes through all of them, so each must leave it as it was.
    EXPECT_EQ(MESHCreateFromVertexTable(L"t", indices.a, 3, &table, &out), KRT_ERR_ARG);
    EXPECT_EQ(MESHCreateFromVertexTable(L"t", indices.a, 0, &table, &out), KRT_ERR_ARG);
    EXPECT_EQ(MESHCreateFromVertexTable(L"t", nullptr, 3, &table, &out), KRT_ERR_ARG);
    ASSERT_NE(table, nullptr);
    const int32_t two = 2;
    // Overwrites the third index in place, so the count stays 3 and the triple becomes (0, 1, 2).
    std::memcpy(static_cast<int32_t*>(indices.a->data) + 2, &two, sizeof two);
    ASSERT_EQ(MESHCreateFromVertexTable(L"t", indices.a, 3, &table, &out), KRT_OK);
    OwnedMesh taken(out);
    // The caller's pointer is nulled to show that the block has changed hands; from here it goes
    // with the mesh and must not be freed separately.
    EXPECT_EQ(table, nullptr);
    EXPECT_EQ(taken->vertexcount, 3);
    EXPECT_EQ(taken->vertices[1].x, 1.0);
    EXPECT_EQ(taken->triangles[0].normal.z, 1.0);
}

TEST(IndexedMesh, RoundTripsKeepPointsAndTriplesInOrder)
{
    // A fixed seed, so that a failure can be repeated.
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> coord(-10, 10);
    Arrays in;
    for (int k = 0; k < 200; ++k) in.points.push_back({coord(rng), coord(rng), coord(rng)});
    std::uniform_int_distribution<int> pick(0, 199);
    // Triples with a repeated index are drawn again. Creation would skip them, and the exported
    // triples would no longer line up with the input by position.
    while (in.indices.size() < 900) {
        const int a = pick(rng), b = pick(rng), c = pick(rng);
        if (a != b && b != c && a != c) in.indices.insert(in.indices.end(), {a, b, c});
    }
    OwnedMesh mesh(fromArrays(in));
    ASSERT_NE(mesh.m, nullptr);
    // Points of 32 bytes (wider than three doubles) and indices of 8: read and written for their first bytes.
    SizedArray points(32, 4), indices(8, 4);
    ASSERT_EQ(MESHExportToArrays(mesh.m, points.a, indices.a), KRT_OK);
    ASSERT_EQ(points.a->count, 200);
    ASSERT_EQ(indices.a->count, 900);
    for (int k = 0; k < 200; ++k) {
        // The step is the element size of 32 bytes, not the 24 that the coordinates fill, so point
        // 2 starts at byte 64.
        const double* xyz = reinterpret_cast<const double*>(static_cast<const char*>(points.a->data) + 32 * k);
        EXPECT_EQ(xyz[0], in.points[k].x);
        EXPECT_EQ(xyz[2], in.points[k].z);
    }
    for (int k = 0; k < 900; ++k)
        EXPECT_EQ(*reinterpret_cast<const int32_t*>(static_cast<const char*>(indices.a->data) + 8 * k), in.indices[k]);

    double* xyz = nullptr;
    int32_t* triples = nullptr;
    ASSERT_EQ(MESHExportToBuffers(mesh.m, &xyz, &triples), KRT_OK);
    for (int k = 0; k < 900; ++k) EXPECT_EQ(triples[k], in.indices[k]);
    // The buffers are packed, three doubles to a point, so the y of the last point is at 3 * 199 +
    // 1 = 598.
    EXPECT_EQ(xyz[3 * 199 + 1], in.points[199].y);
    // Both buffers belong to the caller after a successful export and are released with free.
    std::free(xyz);
    std::free(triples);

    // A flagged triangle: no triple in the arrays, 0, 0, 0 in the buffers.
    mesh->triangles[1].flags |= MESH_TRIANGLE_FLAGGED;
    ASSERT_EQ(MESHExportToArrays(mesh.m, points.a, indices.a), KRT_OK);
    // The 300 triangles less one give 897. The arrays still held the first export, so this also
    // shows that a new export starts them afresh; appending would give 1797.
    EXPECT_EQ(indices.a->count, 897);
    // The arrays close the gap, so entry 3 is already the first corner of triangle 2. The buffers
    // keep triangle t at 3 * t, where triangle 2 still starts at 6.
    EXPECT_EQ(*reinterpret_cast<const int32_t*>(static_cast<const char*>(indices.a->data) + 8 * 3), in.indices[6]);
    ASSERT_EQ(MESHExportToBuffers(mesh.m, &xyz, &triples), KRT_OK);
    EXPECT_EQ(triples[3] + triples[4] + triples[5], 0);
    EXPECT_EQ(triples[6], in.indices[6]);
    std::free(xyz);
    std::free(triples);

    // An element of 16 bytes cannot hold three doubles, which need 24.
    SizedArray narrow(16, 4);
    EXPECT_EQ(MESHExportToArrays(mesh.m, narrow.a, indices.a), KRT_ERR_ARG);
    EXPECT_EQ(indices.a->count, 897); // untouched
    EXPECT_EQ(MESHExportToArrays(nullptr, points.a, indices.a), KRT_ERR_ARG);
    EXPECT_EQ(MESHExportToBuffers(mesh.m, nullptr, &triples), KRT_ERR_ARG);
    // A broken triangle (its first two edges share no vertex): its status, and no buffers handed out.
    MeshTriangle& broken = mesh->triangles[1];
    // Clears the flag set above, since a flagged triangle would be skipped before its corners are
    // looked for.
    broken.flags = 0;
    // Looks for an edge with no end in common with the triangle's first edge, so that no corner
    // can be found between the two.
    for (int k = 0; k < mesh->edgecount; ++k) {
        const MeshEdge& e = mesh->edges[k];
        const MeshEdge* first = broken.edge0;
        if (e.vert0 != first->vert0 && e.vert0 != first->vert1 && e.vert1 != first->vert0 && e.vert1 != first->vert1) {
            broken.edge1 = &mesh->edges[k];
            break;
        }
    }
    // The old values point to freed blocks, so they are cleared for the null checks after the call
    // to mean something.
    xyz = nullptr;
    triples = nullptr;
    EXPECT_EQ(MESHExportToBuffers(mesh.m, &xyz, &triples), KRT_ERR_ARG);
    EXPECT_EQ(xyz, nullptr);
    EXPECT_EQ(triples, nullptr);
    EXPECT_EQ(MESHExportToArrays(mesh.m, points.a, indices.a), KRT_ERR_ARG);
    // Triangle 0 wrote its three indices before triangle 1 stopped the export. The arrays are not
    // rolled back, so a caller must not use them after an error.
    EXPECT_EQ(indices.a->count, 3); // what was appended before the broken triangle stays
}

// NumPy's normals of the triangles; false when it cannot run.
bool numpyNormals(const Arrays& in, std::vector<Point3>* normals)
{
    // The script's output is read as raw Point3 records, one for each triple. A file that cannot
    // be opened or is too short counts as a failed run.
    const MeshScriptRun run("mesh_normals.py", in);
    normals->assign(in.indices.size() / 3, Point3{});
    FILE* n = run.ok() ? std::fopen(run.output().c_str(), "rb") : nullptr;
    const bool ok = n && std::fread(normals->data(), sizeof(Point3), normals->size(), n) == normals->size();
    if (n) std::fclose(n);
    return ok;
}

TEST(IndexedMesh, NormalsAgreeWithNumpy)
{
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> coord(-1000, 1000);
    Arrays in;
    // The heights are scaled down to within 1 of zero while x and y reach 1000, which makes the
    // triangles nearly flat.
    for (int k = 0; k < 3000; ++k) in.points.push_back({coord(rng), coord(rng), coord(rng) * 1e-3});
    std::uniform_int_distribution<int> pick(0, 2999);
    // Distinct indices only, so that no triple is skipped and triangle t matches row t of the
    // reference.
    while (in.indices.size() < 3 * 5000) {
        const int a = pick(rng), b = pick(rng), c = pick(rng);
        if (a != b && b != c && a != c) in.indices.insert(in.indices.end(), {a, b, c});
    }
    std::vector<Point3> reference;
    if (!numpyNormals(in, &reference)) GTEST_SKIP() << "python3 with numpy is not available";
    OwnedMesh mesh(fromArrays(in));
    ASSERT_NE(mesh.m, nullptr);
    ASSERT_EQ(mesh->trianglecount, 5000);
    for (int t = 0; t < 5000; ++t) {
        const Point3& n = mesh->triangles[t].normal;
        EXPECT_NEAR(n.x, reference[t].x, 1e-12) << t;
        EXPECT_NEAR(n.y, reference[t].y, 1e-12) << t;
        EXPECT_NEAR(n.z, reference[t].z, 1e-12) << t;
    }
}

} // namespace
