#pragma once
// Meshes for the mesh tests: owners that free what a failed ASSERT leaves,
// builders from triangle lists and from index arrays, live-record counts, a
// reference check of every link, and the capture of standard output.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "kernel/curves/nlib_records.h"
#include "kernel/foundation/array.h"
#include "kernel/foundation/status.h"
#include "kernel/mesh/indexed_mesh.h"
#include "kernel/mesh/mesh.h"
#include "kernel/mesh/mesh_finalize.h"
#include "kernel/mesh/part.h"

namespace meshtest {

// A mesh freed at the end of the test.
struct OwnedMesh {
    Mesh* m = nullptr;
    OwnedMesh() = default;
    explicit OwnedMesh(Mesh* mesh) : m(mesh) {}
    OwnedMesh(const OwnedMesh&) = delete;
    OwnedMesh& operator=(const OwnedMesh&) = delete;
    ~OwnedMesh() { MESHFree(&m); }
    Mesh* operator->() const { return m; }
};

// A part freed, with everything it owns, at the end of the test; the list constructor makes a part owning the
// meshes.
struct OwnedPart {
    PartGeom* p = nullptr;
    OwnedPart() = default;
    explicit OwnedPart(PartGeom* part) : p(part) {}
    explicit OwnedPart(const std::vector<Mesh*>& meshes)
    {
        EXPECT_EQ(PARTCreate(0, PART_TYPE_SHAPE, &p), KRT_OK);
        for (Mesh* m : meshes) EXPECT_EQ(PARTAddMesh(m, p), KRT_OK);
    }
    OwnedPart(const OwnedPart&) = delete;
    OwnedPart& operator=(const OwnedPart&) = delete;
    ~OwnedPart() { PARTFree(&p); }
    PartGeom* operator->() const { return p; }
};

// A new empty part, freed with everything it owns at the end of the test; meshes are handed to it with add.
struct NewPart : OwnedPart {
    NewPart() : OwnedPart(std::vector<Mesh*>{}) {}
    // The mesh is freed here when the part does not take it.
    Mesh* add(Mesh* mesh)
    {
        if (PARTAddMesh(mesh, p) != KRT_OK) {
            ADD_FAILURE() << "PARTAddMesh";
            MESHFree(&mesh);
        }
        return mesh;
    }
};

// The meshes of a part in ring order.
inline std::vector<Mesh*> meshesOf(const PartGeom* part)
{
    std::vector<Mesh*> out;
    if (part && part->meshes)
        LSTForEachNode(part->meshes->head, [&](RNode* node) { out.push_back(*static_cast<Mesh**>(node->data)); });
    return out;
}

// An element array of elements of a given size, freed at the end of the test.
struct SizedArray {
    ElemArray* a = nullptr;
    SizedArray(int elemSize, int capacity) { EXPECT_EQ(ARRCreate(elemSize, capacity, 0, &a), KRT_OK); }
    SizedArray(const SizedArray&) = delete;
    SizedArray& operator=(const SizedArray&) = delete;
    ~SizedArray() { ARRFree(a); }
};

struct Tri {
    Point3 a, b, c;
};

// A mesh of the triangles added one by one with MESHAddTriangle (normal (0, 0, 1)), not finalised.
inline Mesh* addTriangles(const std::vector<Tri>& tris, int units = 0)
{
    const int32_t capacity = static_cast<int32_t>(tris.size());
    Mesh* mesh = nullptr;
    EXPECT_EQ(MESHCreate(L"test", &capacity, &mesh), KRT_OK);
    if (!mesh) return nullptr;
    mesh->units = units;
    const Point3 up{0, 0, 1};
    for (const Tri& t : tris) {
        const Point3 p[3] = {t.a, t.b, t.c};
        EXPECT_EQ(MESHAddTriangle(p, &up, mesh), KRT_OK);
    }
    return mesh;
}

// The same, finalised.
inline Mesh* finalised(const std::vector<Tri>& tris, int units = 0)
{
    Mesh* mesh = addTriangles(tris, units);
    if (mesh) {
        EXPECT_EQ(MESHFinalize(mesh), KRT_OK);
    }
    return mesh;
}

// A unit triangle lifted to height z and moved by dx, finalised.
inline Mesh* triangleAt(double dx, double z) { return finalised({{{dx, 0, z}, {dx + 1, 0, z}, {dx, 1, z}}}); }

// A part holding unit triangles at x offsets 0, 10, 20, ... (z = k) and as many empty breps as asked.
inline PartGeom* partOf(int meshes, int breps = 0)
{
    PartGeom* part = nullptr;
    EXPECT_EQ(PARTCreate(0, PART_TYPE_SHAPE, &part), KRT_OK);
    if (!part) return nullptr;
    for (int k = 0; k < meshes; ++k) EXPECT_EQ(PARTAddMesh(triangleAt(10.0 * k, k), part), KRT_OK);
    for (int k = 0; k < breps; ++k)
        EXPECT_EQ(PARTAddBrep(static_cast<NlibBrep*>(std::calloc(1, sizeof(NlibBrep))), part), KRT_OK);
    return part;
}

// The x of each mesh's first vertex, in ring order: which meshes are left.
inline std::vector<double> meshOffsets(PartGeom* part)
{
    std::vector<double> out;
    for (int k = 0; k < PARTCountMeshes(part); ++k)
        out.push_back((*static_cast<Mesh**>(LSTGetAt(part->meshes, k)))->vertices[0].x);
    return out;
}

// The mesh at a position of the part's ring.
inline Mesh* meshAt(PartGeom* part, int k) { return *static_cast<Mesh**>(LSTGetAt(part->meshes, k)); }

inline int brepCount(const PartGeom* part) { return part->breps ? LSTCount(part->breps) : 0; }

inline void expectBox(const Box& box, const Box& want)
{
    for (int k = 0; k < 6; ++k) EXPECT_EQ(box.v[k], want.v[k]) << "box value " << k;
}

// Point and index arrays of plain values.
struct Arrays {
    std::vector<Point3> points;
    std::vector<int32_t> indices;
};

inline Mesh* fromArrays(const Arrays& in, int* status = nullptr)
{
    SizedArray points(sizeof(Point3), static_cast<int>(in.points.size()) + 1);
    SizedArray indices(sizeof(int32_t), static_cast<int>(in.indices.size()) + 1);
    for (const Point3& p : in.points) ARRAppend(&p, points.a);
    for (int32_t i : in.indices) ARRAppend(&i, indices.a);
    Mesh* mesh = nullptr;
    const int s = MESHCreateFromArrays(L"arrays", points.a, indices.a, &mesh);
    if (status) {
        *status = s;
    } else {
        EXPECT_EQ(s, KRT_OK);
    }
    return mesh;
}

// A reference script of tests/tools run on the arrays, written as raw doubles and int32s to temporary files; the
// script writes its answer to output(). The files are removed when the run ends.
class MeshScriptRun {
public:
    MeshScriptRun(const char* script, const Arrays& in)
    {
        const std::string dir = ::testing::TempDir();
        for (std::string& f : files_) {
            f = dir + "kestrova_meshXXXXXX";
            const int fd = mkstemp(f.data());
            ok_ = ok_ && fd >= 0;
            if (fd >= 0) close(fd);
        }
        FILE* p = std::fopen(files_[0].c_str(), "wb");
        FILE* t = std::fopen(files_[1].c_str(), "wb");
        ok_ = ok_ && p && t && std::fwrite(in.points.data(), sizeof(Point3), in.points.size(), p) == in.points.size() &&
              std::fwrite(in.indices.data(), sizeof(int32_t), in.indices.size(), t) == in.indices.size();
        if (p) std::fclose(p);
        if (t) std::fclose(t);
        const std::string cmd = std::string("/usr/bin/python3 " KESTROVA_TEST_TOOLS "/") + script + " " + files_[0] +
                                " " + files_[1] + " " + files_[2];
        const int rc = ok_ ? std::system(cmd.c_str()) : -1;
        ok_ = ok_ && WIFEXITED(rc) && WEXITSTATUS(rc) == 0;
    }
    MeshScriptRun(const MeshScriptRun&) = delete;
    MeshScriptRun& operator=(const MeshScriptRun&) = delete;
    ~MeshScriptRun()
    {
        for (const std::string& f : files_) std::remove(f.c_str());
    }
    // False when a file could not be written or the script did not run to a clean exit.
    bool ok() const { return ok_; }
    const std::string& output() const { return files_[2]; }

private:
    std::string files_[3];
    bool ok_ = true;
};

inline const Arrays kUnitSquare{{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {0, 1, 2, 0, 2, 3}};

// The unit cube, each face split along one diagonal, every triangle facing out.
inline const Arrays kCube{
    {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}},
    {0, 2, 1, 0, 3, 2, 4, 5, 6, 4, 6, 7, 0, 1, 5, 0, 5, 4, 1, 2, 6, 1, 6, 5, 2, 3, 7, 2, 7, 6, 3, 0, 4, 3, 4, 7}};

inline int liveVertices(const Mesh* m)
{
    int n = 0;
    for (int k = 0; k < m->vertexcount; ++k) n += (m->vertices[k].flags & MESH_VERTEX_DELETED) ? 0 : 1;
    return n;
}
inline int liveEdges(const Mesh* m)
{
    int n = 0;
    for (int k = 0; k < m->edgecount; ++k) n += (m->edges[k].flags & MESH_EDGE_DELETED) ? 0 : 1;
    return n;
}
inline int liveTriangles(const Mesh* m)
{
    int n = 0;
    for (int k = 0; k < m->trianglecount; ++k) n += (m->triangles[k].flags & MESH_TRIANGLE_FLAGGED) ? 0 : 1;
    return n;
}

inline Point3 at(const MeshVertex* v) { return {v->x, v->y, v->z}; }

// Loose records for tests that wire a triangle by hand.
inline MeshEdge edgeOf(MeshVertex* a, MeshVertex* b)
{
    MeshEdge e{};
    e.vert0 = a;
    e.vert1 = b;
    return e;
}
inline MeshTriangle triangleOf(MeshEdge* e0, MeshEdge* e1, MeshEdge* e2, Point3 normal = {0, 0, 1})
{
    MeshTriangle t{};
    t.edge0 = e0;
    t.edge1 = e1;
    t.edge2 = e2;
    t.normal = normal;
    return t;
}

// The corners of triangle t in order, as points.
inline std::vector<Point3> corners(const Mesh* m, int t)
{
    MeshVertex* v[3];
    EXPECT_EQ(MESHGetTriangleVertices(&m->triangles[t], v), KRT_OK);
    return {at(v[0]), at(v[1]), at(v[2])};
}

// The vertex indices of the corners of triangle t.
inline std::vector<int> cornerIndices(const Mesh* m, int t)
{
    MeshVertex* v[3];
    EXPECT_EQ(MESHGetTriangleVertices(&m->triangles[t], v), KRT_OK);
    return {static_cast<int>(v[0] - m->vertices), static_cast<int>(v[1] - m->vertices),
            static_cast<int>(v[2] - m->vertices)};
}

// Standard output written while fn runs.
template <typename Fn>
std::string stdoutOf(Fn fn)
{
    ::testing::internal::CaptureStdout();
    fn();
    return ::testing::internal::GetCapturedStdout();
}

// Written independently of the kernel: every live edge ends at live vertices that list it, and every
// unflagged triangle's edges are live and carry it.
inline void expectLinksHold(const Mesh* m, const char* what = "")
{
    for (int k = 0; k < m->edgecount; ++k) {
        const MeshEdge& e = m->edges[k];
        if (e.flags & MESH_EDGE_DELETED) continue;
        for (const MeshVertex* v : {e.vert0, e.vert1}) {
            ASSERT_TRUE(v >= m->vertices && v < m->vertices + m->vertexcount) << what << " edge " << k;
            EXPECT_FALSE(v->flags & MESH_VERTEX_DELETED) << what << " edge " << k << " ends at a deleted vertex";
            bool listed = false;
            for (int n = 0; n < v->edgelistcount; ++n) listed = listed || v->edgelist[n] == &e;
            EXPECT_TRUE(listed) << what << " edge " << k;
        }
    }
    for (int k = 0; k < m->trianglecount; ++k) {
        const MeshTriangle& t = m->triangles[k];
        if (t.flags & MESH_TRIANGLE_FLAGGED) continue;
        for (const MeshEdge* e : {t.edge0, t.edge1, t.edge2}) {
            ASSERT_TRUE(e >= m->edges && e < m->edges + m->edgecount) << what << " triangle " << k;
            EXPECT_FALSE(e->flags & MESH_EDGE_DELETED) << what << " triangle " << k << " uses a deleted edge";
            EXPECT_TRUE(e->tri0 == &t || e->tri1 == &t) << what << " triangle " << k;
        }
    }
}

} // namespace meshtest
