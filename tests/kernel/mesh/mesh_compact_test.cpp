// Compactions in every order leave a mesh that passes the consistency check,
// with the same live geometry; the check catches a table of corruptions.

#include "kernel/mesh/mesh_compact.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "kernel/mesh/mesh_validate.h"
#include "mesh_fixture.h"

namespace {

using namespace meshtest;

// A finalised mesh with records of every kind to drop: merged vertices, a collapsed edge and its flagged
// triangle, joined duplicate edges, a fan whose centre owns its list, and a triangle standing on a fan edge.
Mesh* busyMesh()
{
    // Nine triangles around the origin, each sharing a spoke with the next: the first ends at (2,
    // 1, 0), where the second begins. Every triangle brings its own copies, so the origin comes
    // nine times and each inner spoke twice.
    std::vector<Tri> tris;
    for (int k = 0; k < 9; ++k) tris.push_back({{0, 0, 0}, {double(k + 1), 1, 0}, {double(k + 2), 1, 0}});
    // Its first two corners coincide, so one edge has no length and the triangle is flagged.
    tris.push_back({{5, 5, 5}, {5, 5, 5}, {6, 5, 5}});
    // Stands on the outer edge of the first fan triangle, from (1, 1, 0) to (2, 1, 0), and shares
    // no corner with the fan's centre.
    tris.push_back({{1, 1, 0}, {2, 1, 0}, {1.5, 1, 3}});
    return finalised(tris);
}

// The live triangles' corner positions, in order.
std::vector<double> liveGeometry(const Mesh* m)
{
    // Positions are collected rather than indices or pointers, because compaction moves the
    // records. The list follows the array, so a compaction that changes the order of the live
    // triangles also shows as a difference.
    std::vector<double> out;
    for (int t = 0; t < m->trianglecount; ++t) {
        if (m->triangles[t].flags & MESH_TRIANGLE_FLAGGED) continue;
        for (const Point3& p : corners(m, t)) out.insert(out.end(), {p.x, p.y, p.z});
    }
    return out;
}

TEST(MeshCompact, EveryOrderLeavesAValidMeshWithTheSameLiveGeometry)
{
    OwnedMesh source(busyMesh());
    ASSERT_NE(source.m, nullptr);
    const std::vector<double> geometry = liveGeometry(source.m);
    // Taken before anything is dropped; these are the counts each order of steps must end with.
    const int vertices = liveVertices(source.m), edges = liveEdges(source.m), triangles = liveTriangles(source.m);
    // Makes sure that there is something of each kind to drop, as the test would otherwise prove
    // nothing.
    ASSERT_LT(vertices, source->vertexcount);
    ASSERT_LT(edges, source->edgecount);
    ASSERT_LT(triangles, source->trianglecount);
    using Step = std::pair<const char*, int (*)(Mesh*)>;
    std::vector<Step> steps = {
        {"triangles", MESHCompactTriangles}, {"edges", MESHCompactEdges}, {"vertices", MESHCompactVertices}};
    // next_permutation reaches all 3! = 6 orders only from the sorted one, and the do loop runs
    // that one before the first step forward.
    std::sort(steps.begin(), steps.end());
    do {
        std::string order;
        Mesh* raw = nullptr;
        // Each order works on its own copy, so the source keeps its dropped records for the next
        // one.
        ASSERT_EQ(MESHCopy(source.m, &raw), KRT_OK);
        OwnedMesh mesh(raw);
        for (const Step& s : steps) {
            order += std::string(s.first) + " ";
            ASSERT_EQ(s.second(mesh.m), KRT_OK) << order;
            // Checked after every step and not just at the end: a mesh with only some of its
            // arrays compacted must already be consistent.
            EXPECT_EQ(stdoutOf([&] { EXPECT_EQ(MESHValidate(mesh.m), KRT_OK) << order; }), "") << order;
        }
        // Vertices and edges are compared by the full length of their arrays, so neither may hold
        // a dropped record any more.
        EXPECT_EQ(mesh->vertexcount, vertices) << order;
        EXPECT_EQ(mesh->edgecount, edges) << order;
        EXPECT_EQ(liveTriangles(mesh.m), triangles) << order;
        EXPECT_EQ(liveGeometry(mesh.m), geometry) << order;
        // An edge with a single triangle must hold it in tri0. When the first of two triangles is
        // dropped, the second therefore has to move down from tri1.
        for (int k = 0; k < mesh->edgecount; ++k)
            EXPECT_FALSE(!mesh->edges[k].tri0 && mesh->edges[k].tri1) << order << " edge " << k;
        expectLinksHold(mesh.m, order.c_str());
    } while (std::next_permutation(steps.begin(), steps.end()));
    // The fan's centre owned its list in the source; the copies' owned lists are freed as their vertices go.
    EXPECT_EQ(MESHCompactTriangles(nullptr), KRT_ERR_EMPTY);
    EXPECT_EQ(MESHCompactEdges(nullptr), KRT_ERR_EMPTY);
    EXPECT_EQ(MESHCompactVertices(nullptr), KRT_ERR_EMPTY);
}

TEST(MeshCompact, DroppingVerticesReleasesTheListsTheyOwn)
{
    // The fan's centre took in eight copies and owns its list; then it and its edges are dropped by hand.
    OwnedMesh mesh(busyMesh());
    ASSERT_NE(mesh.m, nullptr);
    MeshVertex& centre = mesh->vertices[0];
    // The release of an owned list is what is tested here, so the centre must have one to begin
    // with.
    ASSERT_TRUE(centre.flags & MESH_VERTEX_OWNS_LIST);
    centre.flags |= MESH_VERTEX_DELETED;
    // The edges are marked together with their vertex, since a live edge that ends at a deleted
    // vertex is reported by MESHCompactEdges.
    for (int k = 0; k < centre.edgelistcount; ++k) centre.edgelist[k]->flags |= MESH_EDGE_DELETED;
    ASSERT_EQ(MESHCompactEdges(mesh.m), KRT_OK);
    ASSERT_EQ(MESHCompactVertices(mesh.m), KRT_OK); // the sanitiser's leak check sees the block go
    ASSERT_EQ(MESHCompactTriangles(mesh.m), KRT_OK);
    EXPECT_EQ(stdoutOf([&] { EXPECT_EQ(MESHValidate(mesh.m), KRT_OK); }), "");
    // Of the eleven triangles the nine of the fan lose their spokes, and the collapsed one was
    // flagged from the start. The one standing on the outer edge remains.
    EXPECT_EQ(liveTriangles(mesh.m), 1);
}

TEST(MeshCompact, NothingToDropChangesNothing)
{
    OwnedMesh mesh(fromArrays(kCube));
    ASSERT_NE(mesh.m, nullptr);
    // Copies of the records as they are before the three calls, to compare with afterwards.
    const std::vector<MeshTriangle> triangles(mesh->triangles, mesh->triangles + mesh->trianglecount);
    const std::vector<MeshEdge> edges(mesh->edges, mesh->edges + mesh->edgecount);
    ASSERT_EQ(MESHCompactTriangles(mesh.m), KRT_OK);
    ASSERT_EQ(MESHCompactEdges(mesh.m), KRT_OK);
    ASSERT_EQ(MESHCompactVertices(mesh.m), KRT_OK);
    // The bytes include the pointers from triangles to edges, so this holds only if the edge array
    // has stayed where it was, not just if its contents are equal.
    EXPECT_EQ(std::memcmp(triangles.data(), mesh->triangles, triangles.size() * sizeof(MeshTriangle)), 0);
    EXPECT_EQ(std::memcmp(edges.data(), mesh->edges, edges.size() * sizeof(MeshEdge)), 0);
}

TEST(MeshCompact, ALiveEdgeAtADeletedVertexIsReported)
{
    OwnedMesh mesh(fromArrays(kUnitSquare));
    ASSERT_NE(mesh.m, nullptr);
    mesh->vertices[3].flags |= MESH_VERTEX_DELETED; // two live edges end there
    // The edges 2-3 and 3-0 end at vertex 3 and give one line each. The call still returns KRT_OK,
    // so the printed lines are the only sign of the bad vertex.
    const std::string out = stdoutOf([&] { EXPECT_EQ(MESHCompactEdges(mesh.m), KRT_OK); });
    EXPECT_EQ(out, "Ha! bad vertex found\nHa! bad vertex found\n");
}

TEST(MeshValidate, CleanMeshesPassSilently)
{
    for (const Arrays* arrays : {&kUnitSquare, &kCube}) {
        OwnedMesh mesh(fromArrays(*arrays));
        EXPECT_EQ(stdoutOf([&] { EXPECT_EQ(MESHValidate(mesh.m), KRT_OK); }), "");
    }
    // Not compacted, so flagged and deleted records are still in the arrays; by themselves they
    // are no corruption.
    OwnedMesh busy(busyMesh());
    EXPECT_EQ(stdoutOf([&] { EXPECT_EQ(MESHValidate(busy.m), KRT_OK); }), "");
    EXPECT_EQ(MESHValidate(nullptr), KRT_ERR_EMPTY);
}

// The edge of the square between vertices a and b.
MeshEdge* edgeBetween(Mesh* m, int a, int b) { return MESHFindEdge(&m->vertices[a], &m->vertices[b]); }

// Removes the edge from the vertex's list.
void unlist(MeshVertex* v, const MeshEdge* e)
{
    // std::remove moves the remaining entries down and returns the new end. Only the count
    // shrinks; the slots after it stay in the block, so no other vertex's list moves.
    MeshEdge** end = std::remove(v->edgelist, v->edgelist + v->edgelistcount, e);
    v->edgelistcount = static_cast<int32_t>(end - v->edgelist);
}

TEST(MeshValidate, CatchesCorruptions)
{
    // The unit square: triangles (0, 1, 2) and (0, 2, 3) sharing the edge 0-2.
    static MeshVertex foreignVertex{};
    // Static objects can be named by lambdas that capture nothing, and their addresses lie outside
    // the arrays of every mesh made here.
    static MeshEdge foreignEdge{};
    static MeshTriangle foreignTriangle{};
    struct Row {
        const char* what;
        std::function<void(Mesh*)> corrupt;
        int status;
        // The whole output expected, so a row must set off this one message and no second one.
        const char* message;
    };
    // The last row is used again by its position, rows[8], after the loop; a row added before it
    // would shift it.
    const Row rows[] = {
        {"a list entry naming an edge that does not end there",
         [](Mesh* m) { m->vertices[1].edgelist[0] = edgeBetween(m, 2, 3); }, KRT_ERR_ARG,
         "Serious error, vertex-edge does not point to vertex\n"},
        {"a list entry outside the edge array", [](Mesh* m) { m->vertices[1].edgelist[0] = &foreignEdge; }, KRT_ERR_ARG,
         "Serious error, vertex-edge not in edge array \n"},
        {"an edge missing from a vertex list", [](Mesh* m) { unlist(&m->vertices[3], edgeBetween(m, 2, 3)); },
         KRT_ERR_ARG, "Serious error, edge-vertex does not point to edge\n"},
        {"an edge end outside the array",
         [](Mesh* m) {
             // The edge is first taken off the list of vertex 3. Otherwise that list would name an
             // edge that no longer ends there, and the check of the vertex lists would stop with
             // its own message first.
             MeshEdge* e = edgeBetween(m, 2, 3);
             unlist(&m->vertices[3], e);
             (e->vert0 == &m->vertices[3] ? e->vert0 : e->vert1) = &foreignVertex;
         },
         KRT_ERR_ARG, "Serious error, edge-vertex not in vertex array \n"},
        {"a wrong triangle slot", [](Mesh* m) { edgeBetween(m, 0, 1)->tri0 = &m->triangles[1]; }, KRT_ERR_ARG,
         "Serious error, edge-polygon does not point to edge\n"},
        {"a triangle slot outside the array", [](Mesh* m) { edgeBetween(m, 0, 1)->tri0 = &foreignTriangle; },
         KRT_ERR_ARG, "Serious error, edge-polygon not in polygon array \n"},
        {"a shared edge that forgot its second triangle", [](Mesh* m) { edgeBetween(m, 0, 2)->tri1 = nullptr; },
         KRT_ERR_ARG, "Serious error, polygon-edge does not point to polygon\n"},
        {"a triangle edge outside the array",
         [](Mesh* m) {
             // The edge lets go of the triangle first. If it still named triangle 1, which is
             // about to lose it, the edge check would fail before the triangle check is reached.
             MeshEdge* e = edgeBetween(m, 2, 3);
             e->tri0 = nullptr;
             MeshTriangle& t = m->triangles[1];
             (t.edge1 == e ? t.edge1 : t.edge2) = &foreignEdge;
         },
         KRT_ERR_ARG, "Serious error, poly-edge not in edge array \n"},
        // Reported and flagged, and the check goes on to its end.
        {"a triangle with four corners",
         [](Mesh* m) {
             // Triangle 1 trades its edge 2-3 for 1-2 and then has the edges 0-2, 1-2 and 3-0,
             // which touch all four vertices.
             MeshEdge* e = edgeBetween(m, 2, 3);
             e->tri0 = nullptr;
             MeshTriangle& t = m->triangles[1];
             (t.edge1 == e ? t.edge1 : t.edge2) = edgeBetween(m, 1, 2);
             // The edge 1-2 lay on the border with its second slot free. Filling it makes the
             // links agree in both directions, so that only the number of corners is wrong.
             edgeBetween(m, 1, 2)->tri1 = &t;
         },
         KRT_OK, "Serious error, poly does not have 3 vertices \n"},
    };
    for (const Row& r : rows) {
        // A fresh square for each row, so that no corruption carries over.
        OwnedMesh mesh(fromArrays(kUnitSquare));
        ASSERT_NE(mesh.m, nullptr);
        r.corrupt(mesh.m);
        const std::string out = stdoutOf([&] { EXPECT_EQ(MESHValidate(mesh.m), r.status) << r.what; });
        EXPECT_EQ(out, r.message) << r.what;
    }
    OwnedMesh mesh(fromArrays(kUnitSquare));
    // The meshes of the loop are gone by now, so the row is applied once more to look at the flag
    // that the check leaves on the triangle.
    rows[8].corrupt(mesh.m);
    stdoutOf([&] { MESHValidate(mesh.m); });
    EXPECT_TRUE(mesh->triangles[1].flags & MESH_TRIANGLE_FLAGGED);
}

} // namespace
