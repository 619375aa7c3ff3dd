// Export into the host document: curve objects by the shape of their trace,
// kernel meshes, triangle arrays and a project's display mesh, single and
// split; input refused before anything is added, and no export off the
// interface thread.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "database/host_fixtures.h"
#include "database/host_geometry_text.h"
#include "kernel/foundation/array.h"
#include "kernel/mesh/mesh_finalize.h"
#include "project/Rop.h"

using bridge_test::BridgeTest;
using kestrova_test::makeCircle;
using kestrova_test::makeTrace;
using kestrova_test::TP;

namespace {

// Fourth member of a TP, so a middle point has to spell out its z as well: {0, 1, 0, M} is the
// point (0, 1, 0) through which the arc passes between its neighbours.
constexpr bool M = true; // an arc middle point

// Each test notes the document's object count, runs an export through db, then reads back what was
// appended from that count on. A mark is a plain index into Objects(), so it holds only while
// nothing in front of it is removed.
class ExportTest : public BridgeTest {
protected:
    // The host objects added since the mark, as texts.
    std::vector<std::string> addedSince(std::size_t mark)
    {
        std::vector<std::string> texts;
        // Deleted objects are skipped, so an export that added something and then deleted it again
        // reads as having added nothing.
        for (std::size_t i = mark; i < doc().Objects().size(); ++i)
            if (!doc().Objects()[i]->IsDeleted()) texts.push_back(host_text::object(doc().Objects()[i]));
        return texts;
    }
    const ON_Mesh* meshAt(std::size_t index)
    {
        // An index past the end throws from at(), while an object of another kind gives null,
        // which a caller has to check before reading the mesh.
        const auto* object = dynamic_cast<const CRhinoMeshObject*>(doc().Objects().at(index));
        return object ? object->Mesh() : nullptr;
    }
    std::size_t mark() { return doc().Objects().size(); }
};

// The display mesh of a project of nx x ny nodes one apart, node (i, j) vertex i * ny + j, two triangles a cell
// wound as the project's builder winds them, heights from the function, normals (0, 0, 1).
struct ProjectMesh {
    std::vector<double> vertices, normals;
    std::vector<int32_t> indices;
    // Both structs are value-initialized, so whatever the constructor does not set stays zero or
    // null.
    RopWorkspaceParams workspace{};
    Rop op{};
    ProjectMesh(int nx, int ny, double (*height)(int, int))
    {
        // The i loop is the outer one, which gives node (i, j) the index i * ny + j used for the
        // triangles below. Swapping the loops would leave the triangles joining the wrong nodes.
        for (int i = 0; i < nx; ++i)
            for (int j = 0; j < ny; ++j) {
                vertices.insert(vertices.end(), {double(i), double(j), height(i, j)});
                normals.insert(normals.end(), {0.0, 0.0, 1.0});
            }
        for (int i = 0; i + 1 < nx; ++i)
            for (int j = 0; j + 1 < ny; ++j) {
                // The corners go round the cell as a (i, j), b (i+1, j), c (i+1, j+1), d (i, j+1).
                // With nx = ny = 2 they are 0, 2, 3, 1 and the triples are (0, 1, 3) and (0, 3,
                // 2). Both run clockwise seen from +z, against the normals, which is why the
                // export has to reverse them.
                const int a = i * ny + j, b = (i + 1) * ny + j, c = (i + 1) * ny + j + 1, d = i * ny + j + 1;
                indices.insert(indices.end(), {a, d, c, a, c, b});
            }
        // The workspace points at this object's own vectors. Tests can therefore change heights or
        // indices after construction and the export sees the change, but a copied ProjectMesh
        // would still point into the one it was copied from.
        workspace.meshVertices = &vertices;
        workspace.meshIndices = &indices;
        workspace.meshNormals = &normals;
        op.type = ROP_WORKSPACE;
        op.workspace = &workspace;
    }
};

// All four indices are returned, because a host triangle is a face whose fourth index repeats the
// third, and the tests check that repeat too.
std::vector<int> faceOf(const ON_Mesh& mesh, int f)
{
    const int* vi = mesh.m_F.at(static_cast<std::size_t>(f)).vi;
    return {vi[0], vi[1], vi[2], vi[3]};
}

} // namespace

TEST_F(ExportTest, CurvesBecomeHostObjectsByTheirShape)
{
    struct Case {
        const char* name;
        std::vector<TP> points;
        // What ClassifyShape must answer; 0 stands for a trace that mixes kinds of segment and so
        // comes out as a polycurve.
        int shape;
        std::string host; // empty: nothing added
    };
    // One middle point between two ends gives an arc; two middle points with the end back at the
    // start give a circle, as (7,5), (5,7), (3,5), (7,5) does round (5,5) with radius 2. A
    // repeated point is dropped from a polyline. Inside a polycurve a lone straight piece is a
    // line, but the straight run that ends the trace is a polyline even with two points. An arc
    // whose three points are collinear has no circle and is left out, so alone it adds nothing.
    const Case cases[] = {
        {"a point", {{1, 2, 3}}, MTYPE_SHAPE_POINT, "point 1 2 3"},
        {"a line", {{0, 0}, {3, 4}}, MTYPE_SHAPE_LINE, "line 0 0 0 > 3 4 0"},
        {"an arc", {{1, 0}, {0, 1, 0, M}, {-1, 0}}, MTYPE_SHAPE_ARC,
         "arc centre 0 0 0 radius 1 angle 3.141592654"},
        {"a circle", {{7, 5}, {5, 7, 0, M}, {3, 5, 0, M}, {7, 5}}, MTYPE_SHAPE_CIRCLE, "circle centre 5 5 0 radius 2"},
        {"three lines", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, MTYPE_SHAPE_POLYLINE,
         "polyline 0 0 0, 1 0 0, 1 1 0, 0 1 0"},
        {"lines with a repeated point", {{0, 0}, {1, 0}, {1, 0}, {2, 0}}, MTYPE_SHAPE_POLYLINE,
         "polyline 0 0 0, 1 0 0, 2 0 0"},
        {"line, arc, two lines", {{0, 0}, {2, 0}, {3, 1, 0, M}, {4, 0}, {5, 0}, {6, 1}}, 0,
         "polycurve [line 0 0 0 > 2 0 0; arc centre 3 0 0 radius 1 angle 3.141592654; polyline 4 0 0, 5 0 0, 6 1 0]"},
        {"a trace ending in one line", {{0, 0}, {1, 1, 0, M}, {2, 0}, {3, 0}}, 0,
         "polycurve [arc centre 1 0 0 radius 1 angle 3.141592654; polyline 2 0 0, 3 0 0]"},
        {"one line between arcs", {{0, 0}, {1, 1, 0, M}, {2, 0}, {3, 0}, {4, 1, 0, M}, {5, 0}}, 0,
         "polycurve [arc centre 1 0 0 radius 1 angle 3.141592654; line 2 0 0 > 3 0 0; arc centre 4 0 0 radius 1 "
         "angle 3.141592654]"},
        {"a circle among lines", {{0, 0}, {2, 0}, {3, 1, 0, M}, {4, 0, 0, M}, {2, 0}, {2, 5}}, 0,
         "polycurve [line 0 0 0 > 2 0 0; circle centre 3 0 0 radius 1; polyline 2 0 0, 2 5 0]"},
        {"an arc of collinear points", {{0, 0}, {1, 0, 0, M}, {2, 0}}, MTYPE_SHAPE_ARC, ""},
        {"a collinear arc among lines", {{0, 0}, {1, 0}, {2, 0, 0, M}, {3, 0}, {4, 1}}, 0,
         "polycurve [line 0 0 0 > 1 0 0; polyline 3 0 0, 4 1 0]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MCurve curve(makeTrace(c.points), &db);
        // Checked before the export, so that a wrong classification is reported as such and not as
        // a wrong host object.
        ASSERT_EQ(curve.ClassifyShape(), c.shape);
        const std::size_t before = mark();
        // Starts as nil, so the check after a refused export shows that no id was handed out.
        ON_UUID id = ON_nil_uuid;
        EXPECT_EQ(db.AddObjectToDocument(&curve, &id), !c.host.empty());
        const std::vector<std::string> added = addedSince(before);
        if (c.host.empty()) {
            EXPECT_TRUE(added.empty());
            EXPECT_EQ(id, ON_nil_uuid);
            continue;
        }
        // Comparing whole lists also pins the count: one trace gives exactly one host object, even
        // when it has several segments.
        ASSERT_EQ(added, std::vector<std::string>{c.host});
        EXPECT_EQ(id, doc().Objects().back()->ModelObjectId());
        EXPECT_EQ(CMObjId::Find(doc().Objects().back()), nullptr) << "exported objects are not linked back";
    }
}

// The list mixes two usable curves with a null entry, a curve with an empty trace and a curve
// without one. Unusable entries are passed over without stopping the rest, and the call succeeds
// as long as something was added.
TEST_F(ExportTest, AListOfCurvesHandsBackTheIdsOfThoseAdded)
{
    MCurve line(makeTrace({{0, 0}, {1, 0}}), &db);
    MCurve empty(makeTrace({}), &db);
    MCurve bare;
    MCurve circle(makeCircle(0, 0, 1), &db);
    model_test::ObjectList objects{&line, nullptr, &empty, &bare, &circle};
    ElemArray* ids = nullptr;
    ASSERT_EQ(ARRCreate(sizeof(ON_UUID), 4, 4, &ids), KRT_OK);
    const ON_UUID stale = ON_UuidFromString("11111111-2222-3333-4444-555555555555");
    // Puts one id in the array beforehand; if the export appended without emptying it first, the
    // count below would be 3.
    ARRAppend(&stale, ids);
    EXPECT_TRUE(db.AddObjectsToDocument(&objects, ids));
    ASSERT_EQ(ARRCount(ids), 2) << "the stale id emptied, one per object added";
    ASSERT_EQ(doc().Objects().size(), 2u);
    // The document was empty before the call, so id k belongs to object k, in the order of the
    // list.
    for (int k = 0; k < 2; ++k)
        EXPECT_EQ(static_cast<ON_UUID*>(ids->data)[k], doc().Objects()[static_cast<std::size_t>(k)]->ModelObjectId());
    // The id array is optional. The same curves can be exported again and become new objects,
    // taking the count from 2 to 4.
    EXPECT_TRUE(db.AddObjectsToDocument(&objects, nullptr));
    EXPECT_EQ(doc().Objects().size(), 4u);
    // A list of which nothing could be added, and an empty one, add nothing and say so.
    model_test::ObjectList unusable{nullptr, &empty, &bare};
    model_test::ObjectList none{};
    for (model_test::ObjectList* list : {&unusable, &none}) {
        // Refilled on each round, since the previous call emptied the array; otherwise a count of
        // 0 would prove nothing.
        ARRAppend(&stale, ids);
        EXPECT_FALSE(db.AddObjectsToDocument(list, ids));
        EXPECT_EQ(ARRCount(ids), 0);
    }
    EXPECT_FALSE(db.AddObjectsToDocument(nullptr, ids));
    // Still the four objects from before: none of the three refused calls added any.
    EXPECT_EQ(doc().Objects().size(), 4u);
    ARRFree(ids);
}

TEST_F(ExportTest, AKernelMeshExportsItsLiveTrianglesOverVerticesOfTheirOwn)
{
    MSurface surface(meshtest::fromArrays(model_test::flatGrid(2, 1)), &db);
    Mesh* kernel = surface.GetKernelObject();
    ASSERT_EQ(kernel->trianglecount, 4);
    // The flag marks the triangle as deleted but leaves it in its slot, so the export has to skip
    // it while walking the array.
    kernel->triangles[1].flags |= MESH_TRIANGLE_FLAGGED;
    ASSERT_TRUE(db.AddSurfaceMeshToDocument(&surface));
    const ON_Mesh* mesh = meshAt(0);
    ASSERT_NE(mesh, nullptr);
    // Three live triangles with three vertices each make 9; corners are not shared between
    // neighbouring triangles.
    ASSERT_EQ(mesh->VertexCount(), 9);
    ASSERT_EQ(mesh->FaceCount(), 3);
    EXPECT_TRUE(mesh->HasFaceNormals());
    EXPECT_TRUE(mesh->m_N.empty());
    // Slots of the triangles still live after slot 1 was flagged; host face f must come from
    // kernel triangle kept[f].
    const int kept[] = {0, 2, 3};
    for (int f = 0; f < 3; ++f) {
        // Face f owns the vertices 3f to 3f + 2, so face 1 is 3, 4, 5, 5.
        EXPECT_EQ(faceOf(*mesh, f), (std::vector<int>{3 * f, 3 * f + 1, 3 * f + 2, 3 * f + 2}));
        MeshVertex* corners[3] = {};
        ASSERT_EQ(MESHGetTriangleVertices(&kernel->triangles[kept[f]], corners), KRT_OK);
        for (int c = 0; c < 3; ++c) {
            // Host vertices are single precision and are compared exactly, which works because the
            // grid's coordinates survive the conversion to float. A grid with a spacing such as
            // 0.1 would need a tolerance here.
            const ON_3fPoint& v = mesh->m_V[static_cast<std::size_t>(3 * f + c)];
            EXPECT_EQ((std::vector<double>{v.x, v.y, v.z}),
                      (std::vector<double>{corners[c]->x, corners[c]->y, corners[c]->z}));
        }
        EXPECT_FLOAT_EQ(mesh->m_FN[static_cast<std::size_t>(f)].z, 1.0f);
    }
    // No surface, no mesh, every triangle deleted: nothing; the list form answers true for what it added.
    MSurface bare;
    MSurface gone(meshtest::fromArrays(meshtest::kUnitSquare), &db);
    for (int t = 0; t < 2; ++t) gone.GetKernelObject()->triangles[t].flags |= MESH_TRIANGLE_FLAGGED;
    EXPECT_FALSE(db.AddSurfaceMeshToDocument(nullptr));
    EXPECT_FALSE(db.AddSurfaceMeshToDocument(&bare));
    EXPECT_FALSE(db.AddSurfaceMeshToDocument(&gone));
    // The same surface stands in the list twice and is exported twice, while the bare and the
    // fully deleted one are passed over.
    model_test::ObjectList surfaces{&bare, &surface, &gone, &surface};
    EXPECT_TRUE(db.AddSurfaceMeshesToDocument(&surfaces));
    // Object 0 is the single export from above, so the list's two meshes start at index 1.
    EXPECT_EQ(addedSince(1), (std::vector<std::string>{"mesh 9 vertices 3 faces", "mesh 9 vertices 3 faces"}));
    model_test::ObjectList unusable{&bare, &gone};
    EXPECT_FALSE(db.AddSurfaceMeshesToDocument(&unusable)) << "nothing added";
    EXPECT_EQ(addedSince(3), std::vector<std::string>{});
}

TEST_F(ExportTest, TriangleArraysKeepTheirOrderAndRefuseBadInput)
{
    const double vertices[] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 2};
    const int indices[] = {0, 1, 2, 2, 3, 0};
    ASSERT_TRUE(db.AddTriangleMeshToDocument(4, 2, vertices, indices));
    const ON_Mesh* mesh = meshAt(0);
    ASSERT_EQ(mesh->VertexCount(), 6);
    EXPECT_EQ(faceOf(*mesh, 1), (std::vector<int>{3, 4, 5, 5}));
    // Triangle 1 (2, 3, 0): vertices 3, 4, 5 are input vertices 2, 3 and 0.
    EXPECT_FLOAT_EQ(mesh->m_V[3].x, 1.0f);
    EXPECT_FLOAT_EQ(mesh->m_V[4].z, 2.0f);
    EXPECT_FLOAT_EQ(mesh->m_V[5].y, 0.0f);
    EXPECT_TRUE(mesh->m_N.empty());

    // With 4 vertices the valid indices are 0 to 3. The 4 stands in the second triangle, after a
    // good first one, so the input has to be refused as a whole.
    const int outside[] = {0, 1, 2, 2, 3, 4};
    const int negative[] = {0, 1, -1};
    const int repeated[] = {0, 1, 1};
    EXPECT_FALSE(db.AddTriangleMeshToDocument(4, 2, vertices, outside));
    EXPECT_FALSE(db.AddTriangleMeshToDocument(4, 1, vertices, negative));
    EXPECT_FALSE(db.AddTriangleMeshToDocument(4, 0, vertices, indices)) << "an empty mesh is not valid";
    EXPECT_FALSE(db.AddTriangleMeshToDocument(4, 1, nullptr, indices));
    // The same vertex twice makes a triangle of two equal corners: still three vertices of its own, all valid.
    EXPECT_TRUE(db.AddTriangleMeshToDocument(4, 1, vertices, repeated));
    // Only the first call and the one with the repeated vertex added a mesh; the four refused
    // calls left nothing behind.
    EXPECT_EQ(doc().Objects().size(), 2u);
}

// A grid of 11 x 6 nodes has 66 vertices and 10 x 5 cells, hence 100 triangles. A split export
// adds the relief mesh and then the base mesh, and a part without triangles adds no object: flat
// leaves only a base, lifted only a relief.
TEST_F(ExportTest, AProjectMeshSingleOrSplitWithItsWindingReversed)
{
    struct Case {
        const char* name;
        double (*height)(int, int);
        bool single;
        std::vector<int> faces; // faces of each mesh added, in order
    };
    const auto flat = [](int, int) { return 0.0; };
    // One node raised: the six triangles round it form the relief.
    const auto raised = [](int i, int j) { return i == 5 && j == 3 ? 1.5 : 0.0; };
    const auto lifted = [](int, int) { return 2.0; };
    const Case cases[] = {
        {"flat, single", flat, true, {100}},
        {"flat, split", flat, false, {100}},
        {"raised, single", raised, true, {100}},
        {"raised, split", raised, false, {6, 94}},
        {"lifted, split", lifted, false, {100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProjectMesh project(11, 6, c.height);
        const std::size_t before = mark();
        ASSERT_TRUE(db.AddOperationMeshToDocument(&project.op, c.single));
        ASSERT_EQ(doc().Objects().size() - before, c.faces.size());
        std::size_t total = 0;
        for (std::size_t m = 0; m < c.faces.size(); ++m) {
            const ON_Mesh* mesh = meshAt(before + m);
            ASSERT_EQ(mesh->FaceCount(), c.faces[m]);
            EXPECT_EQ(mesh->VertexCount(), 66) << "every mesh carries every vertex";
            EXPECT_TRUE(mesh->HasVertexNormals());
            total += static_cast<std::size_t>(mesh->FaceCount());
        }
        EXPECT_EQ(total, project.indices.size() / 3);
        // Each face is its display triple reversed; in split mode the relief faces first, then the base's.
        std::vector<std::vector<int>> faces;
        // Gathers the faces of all meshes in document order, so that one comparison covers both
        // the winding and the division into parts.
        for (std::size_t m = 0; m < c.faces.size(); ++m)
            for (int f = 0; f < c.faces[m]; ++f) faces.push_back(faceOf(*meshAt(before + m), f));
        std::vector<std::vector<int>> expected, base;
        for (std::size_t f = 0; f < project.indices.size(); f += 3) {
            const int a = project.indices[f], b = project.indices[f + 1], cc = project.indices[f + 2];
            // In single mode nothing counts as base, so all triples keep their original order. An
            // exact comparison with 0 is enough here because the heights used are exactly 0, 1.5
            // or 2.
            const bool onBase = !c.single && project.vertices[3 * a + 2] == 0 && project.vertices[3 * b + 2] == 0 &&
                                project.vertices[3 * cc + 2] == 0;
            (onBase ? base : expected).push_back({cc, b, a, a});
        }
        // The base goes last because the relief mesh is added to the document first.
        expected.insert(expected.end(), base.begin(), base.end());
        EXPECT_EQ(faces, expected);
    }
}

// The limit is 1e-14 either way and includes the limit itself: a corner at 1e-14 still lies on the
// base, one at 1.1e-14 does not. A single corner beyond it sends its whole triangle to the relief.
TEST_F(ExportTest, TheFlatBaseTakesOnlyTrianglesWhollyAtHeightZero)
{
    struct Case {
        const char* name;
        double z[4]; // heights of the four corners of one cell
        std::vector<int> faces;
    };
    // Corner k is vertex k and the triangles are (0, 1, 3) and (0, 3, 2). Corners 1 and 2 each
    // belong to one triangle only, so raising either gives one face in each part; raising 0 or 3
    // would move both.
    const Case cases[] = {
        {"all at 0", {0, 0, 0, 0}, {2}},
        {"within 1e-14", {1e-14, -1e-14, 0, 0}, {2}},
        {"one corner at 1.1e-14", {0, 0, 1.1e-14, 0}, {1, 1}},
        {"one corner up", {0, 1, 0, 0}, {1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProjectMesh project(2, 2, [](int, int) { return 0.0; });
        // Component 3k + 2 is the z of vertex k.
        for (int k = 0; k < 4; ++k) project.vertices[3 * k + 2] = c.z[k];
        const std::size_t before = mark();
        ASSERT_TRUE(db.AddOperationMeshToDocument(&project.op, false));
        std::vector<int> faces;
        for (std::size_t m = before; m < doc().Objects().size(); ++m) faces.push_back(meshAt(m)->FaceCount());
        EXPECT_EQ(faces, c.faces);
    }
    // Corner 2 (node (1, 0)) at 1.1e-14 lies in the second triangle only: that one goes to the relief.
    ProjectMesh project(2, 2, [](int, int) { return 0.0; });
    project.vertices[3 * 2 + 2] = 1.1e-14;
    const std::size_t before = mark();
    ASSERT_TRUE(db.AddOperationMeshToDocument(&project.op, false));
    ASSERT_EQ(doc().Objects().size() - before, 2u);
    // The relief comes first: the second triple (0, 3, 2) reversed. The base then holds (0, 1, 3)
    // reversed.
    EXPECT_EQ(faceOf(*meshAt(before), 0), (std::vector<int>{2, 3, 0, 0}));
    EXPECT_EQ(faceOf(*meshAt(before + 1), 0), (std::vector<int>{3, 1, 0, 0}));
}

TEST_F(ExportTest, BadProjectInputAddsNothing)
{
    struct Case {
        const char* name;
        void (*spoil)(ProjectMesh&);
    };
    // The 11 x 6 grid has vertices 0 to 65, so 66 is the first index out of range. A triangle with
    // two equal corners is refused here although the triangle arrays accept one: these meshes
    // share their vertices, so the face itself would name the same vertex twice.
    const Case cases[] = {
        {"an index past the vertices", [](ProjectMesh& p) { p.indices[7] = 66; }},
        {"a negative index", [](ProjectMesh& p) { p.indices.back() = -1; }},
        {"a short normal array", [](ProjectMesh& p) { p.normals.resize(p.normals.size() - 3); }},
        {"half a triangle", [](ProjectMesh& p) { p.indices.push_back(0); }},
        {"no triangles", [](ProjectMesh& p) { p.indices.clear(); }},
        {"no normals", [](ProjectMesh& p) { p.workspace.meshNormals = nullptr; }},
        {"no workspace", [](ProjectMesh& p) { p.op.workspace = nullptr; }},
        {"a triangle of two equal corners", [](ProjectMesh& p) { p.indices[1] = p.indices[0]; }},
    };
    for (const Case& c : cases) {
        for (const bool single : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (single ? ", single" : ", split"));
            // Nodes with i > 5 are raised, so a split has both a relief and a base. Index 7 lies
            // in a base triangle and the last index in a relief one; since the relief is added
            // first, a bad base triangle must be found before anything is added.
            ProjectMesh project(11, 6, [](int i, int) { return i > 5 ? 1.0 : 0.0; });
            c.spoil(project);
            EXPECT_FALSE(db.AddOperationMeshToDocument(&project.op, single));
            EXPECT_TRUE(doc().Objects().empty());
        }
    }
    EXPECT_FALSE(db.AddOperationMeshToDocument(nullptr, true));
}

TEST_F(ExportTest, NothingIsAddedOffTheInterfaceThread)
{
    MCurve line(makeTrace({{0, 0}, {1, 0}}), &db);
    MSurface square(meshtest::fromArrays(meshtest::kUnitSquare), &db);
    ProjectMesh project(3, 3, [](int, int) { return 0.0; });
    const double vertices[] = {0, 0, 0, 1, 0, 0, 1, 1, 0};
    const int indices[] = {0, 1, 2};
    std::vector<bool> answers;
    // Capture starts before the worker exists and is read after it has been joined, so everything
    // it prints is caught.
    testing::internal::CaptureStdout();
    // The worker only records answers, and the checks run on the test's own thread. The captured
    // locals are shared by reference, which is sound because join() comes before they are read or
    // go out of scope.
    std::thread worker([&] {
        ON_UUID id = ON_nil_uuid;
        answers.push_back(db.AddObjectToDocument(&line, &id));
        answers.push_back(db.AddSurfaceMeshToDocument(&square));
        answers.push_back(db.AddTriangleMeshToDocument(3, 1, vertices, indices));
        answers.push_back(db.AddOperationMeshToDocument(&project.op, true));
        // The list forms say it once for the whole list.
        model_test::ObjectList curves{&line, &line};
        model_test::ObjectList surfaces{&square, &square};
        answers.push_back(db.AddObjectsToDocument(&curves, nullptr));
        answers.push_back(db.AddSurfaceMeshesToDocument(&surfaces));
    });
    worker.join();
    const std::string said = testing::internal::GetCapturedStdout();
    EXPECT_EQ(answers, std::vector<bool>(6, false));
    EXPECT_TRUE(doc().Objects().empty());
    // Four single calls and two list calls give one line each. A message per list entry would make
    // it 8.
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 6) << said;
    EXPECT_NE(said.find("interface thread only"), std::string::npos) << said;
}
