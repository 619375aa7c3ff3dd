/*
 * Checks which edges, vertices and triangles the mesh drawing functions visit, pick and draw. The
 * traversal tests pass plain callbacks that append to shared lists, and these must be emptied with
 * resetSeen before each new count. The pick tests hand in topViewPixel as the projection, so they
 * need no view. The tests on the GL fixture draw for real and then look either at lit pixels or at
 * the primitives that feedback mode returns.
 */
#include "kernel/mesh/mesh_draw.h"

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cmath>
#include <string>
#include <vector>

#include "display/viewdraw.h"
#include "kernel/foundation/spatial_grid.h"
#include "kernel/mesh/mesh_transform.h"
#include "kernel/mesh/stock_mesh.h"
#include "tests/display/gl_context.h"
#include "tests/kernel/kernel_test_support.h"
#include "mesh_fixture.h"

using namespace meshtest;

namespace {

// What the callbacks saw; the traversals take plain functions, so they record here.
std::vector<std::pair<Point3, Point3>> seenEdges;
std::vector<Point3> seenVertices;
// The flat traversal passes one normal for the whole triangle. It is stored three times, so that
// flat and shaded records have the same form.
struct SeenTriangle {
    Point3 c[3];
    Point3 n[3];
};
std::vector<SeenTriangle> seenTriangles;

void recordEdge(const MeshVertex* a, const MeshVertex* b) { seenEdges.push_back({at(a), at(b)}); }
void recordVertex(const MeshVertex* v) { seenVertices.push_back(at(v)); }
void recordTriangle(const MeshVertex* a, const MeshVertex* b, const MeshVertex* c, const Point3* n)
{
    seenTriangles.push_back({{at(a), at(b), at(c)}, {*n, *n, *n}});
}
void recordShaded(const MeshVertex* a, const Point3* na, const MeshVertex* b, const Point3* nb, const MeshVertex* c,
                  const Point3* nc)
{
    seenTriangles.push_back({{at(a), at(b), at(c)}, {*na, *nb, *nc}});
}

// The lists are globals and keep their contents from one traversal, and one test, to the next.
void resetSeen()
{
    seenEdges.clear();
    seenVertices.clear();
    seenTriangles.clear();
}

// Compares exactly and counts the coordinates that differ: 1 for an edge along an axis, 2 for a
// face diagonal such as (0, 0, 0) to (1, 1, 0).
int axesDiffering(const Point3& a, const Point3& b) { return (a.x != b.x) + (a.y != b.y) + (a.z != b.z); }

Mesh* stockOfBox(const Box& box)
{
    const Point3 margin{0, 0, 0};
    Mesh* mesh = nullptr;
    // EXPECT and not ASSERT, because ASSERT can only be used in functions that return void. After
    // a failure the caller may get null and has to check for it.
    EXPECT_EQ(STOCKCreateBoxMesh(&box, &margin, &mesh), KRT_OK);
    return mesh;
}

} // namespace

TEST(MeshDrawTraversal, CubeEdgesAndFeatureEdges)
{
    OwnedMesh cube(fromArrays(kCube));
    ASSERT_TRUE(cube.m);
    resetSeen();
    MESHDRAWForEachFeatureEdge(cube.m, recordEdge);
    // The 18 edges less the six face diagonals, whose two triangles lie in one plane.
    ASSERT_EQ(seenEdges.size(), 12u);
    for (const auto& [a, b] : seenEdges) EXPECT_EQ(axesDiffering(a, b), 1) << "a face diagonal";
    resetSeen();
    MESHDRAWForEachEdge(cube.m, recordEdge);
    EXPECT_EQ(seenEdges.size(), 18u);
    resetSeen();
    MESHDRAWForEachFeatureVertex(cube.m, recordVertex);
    // Each corner ends three feature edges, which makes 24 ends in all, yet a vertex is passed
    // just once.
    EXPECT_EQ(seenVertices.size(), 8u);

    // A deleted edge is passed by neither edge traversal.
    cube->edges[0].flags |= MESH_EDGE_DELETED;
    resetSeen();
    MESHDRAWForEachEdge(cube.m, recordEdge);
    EXPECT_EQ(seenEdges.size(), 17u);
}

TEST(MeshDrawTraversal, OpenTriangle)
{
    OwnedMesh one(finalised({{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}}));
    ASSERT_TRUE(one.m);
    resetSeen();
    MESHDRAWForEachFeatureEdge(one.m, recordEdge);
    MESHDRAWForEachFeatureVertex(one.m, recordVertex);
    MESHDRAWForEachTriangle(one.m, recordTriangle);
    // Each edge has a triangle on one side only, and such a border edge counts as a feature edge.
    EXPECT_EQ(seenEdges.size(), 3u);
    EXPECT_EQ(seenVertices.size(), 3u);
    ASSERT_EQ(seenTriangles.size(), 1u);
    const std::vector<Point3> c = corners(one.m, 0);
    for (int k = 0; k < 3; ++k) kestrova_test::expectNear(seenTriangles[0].c[k], c[k], 0, "corner order");
    kestrova_test::expectPoint(seenTriangles[0].n[0], 0, 0, 1);
}

TEST(MeshDrawTraversal, TrianglesSkippedWhenFlaggedOrUnordered)
{
    OwnedMesh cube(fromArrays(kCube));
    ASSERT_TRUE(cube.m);
    cube->triangles[0].flags |= MESH_TRIANGLE_FLAGGED;
    // Triangle 1's first two edges made to share no vertex: its corners cannot be found.
    MeshTriangle& broken = cube->triangles[1];
    MeshEdge* far = nullptr;
    // Stops at the first edge that shares no end with the triangle's first edge.
    for (int e = 0; e < cube->edgecount && !far; ++e) {
        const MeshEdge& edge = cube->edges[e];
        auto touches = [&](const MeshEdge* other) {
            return edge.vert0 == other->vert0 || edge.vert0 == other->vert1 || edge.vert1 == other->vert0 ||
                   edge.vert1 == other->vert1;
        };
        if (!touches(broken.edge0)) far = &cube->edges[e];
    }
    ASSERT_TRUE(far);
    broken.edge1 = far;
    resetSeen();
    MESHDRAWForEachTriangle(cube.m, recordTriangle);
    // Twelve triangles less the flagged one and the one whose corners cannot be found. The second
    // is passed over without ending the traversal.
    EXPECT_EQ(seenTriangles.size(), 10u);
    resetSeen();
    MESHDRAWForEachShadedTriangle(cube.m, recordShaded);
    EXPECT_EQ(seenTriangles.size(), 10u);
    EXPECT_EQ(MESHDRAWDebugTriangles(cube.m), KRT_OK);
    EXPECT_EQ(MESHDRAWDebugTriangles(nullptr), KRT_ERR_EMPTY);

    for (int t = 0; t < cube->trianglecount; ++t) cube->triangles[t].flags |= MESH_TRIANGLE_FLAGGED;
    resetSeen();
    MESHDRAWForEachTriangle(cube.m, recordTriangle);
    MESHDRAWForEachShadedTriangle(cube.m, recordShaded);
    EXPECT_TRUE(seenTriangles.empty());
}

TEST(MeshDrawTraversal, ShadedNormalsKeepACrease)
{
    struct Case {
        const char* name;
        Arrays mesh;
    };
    const Case cases[] = {{"flat square", kUnitSquare}, {"cube", kCube}};
    for (const Case& c : cases) {
        OwnedMesh mesh(fromArrays(c.mesh));
        ASSERT_TRUE(mesh.m);
        resetSeen();
        MESHDRAWForEachShadedTriangle(mesh.m, recordShaded);
        // One record for each triangle is needed here, as the loop below pairs record t with
        // triangle t.
        ASSERT_EQ(static_cast<int>(seenTriangles.size()), mesh->trianglecount) << c.name;
        // Neighbours across a cube edge meet at 90 degrees: no corner normal blends them.
        for (int t = 0; t < mesh->trianglecount; ++t)
            for (int k = 0; k < 3; ++k)
                kestrova_test::expectNear(seenTriangles[t].n[k], mesh->triangles[t].normal, 1e-12, c.name);
    }
    // A shallow fold (dot above 0.8) is smoothed: the corners on the fold get a blend of both faces.
    OwnedMesh fold(finalised({{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{1, 0, 0}, {1, 1, 0.3}, {0, 1, 0}}}));
    // The normals are (0, 0, 1) and (-0.3, -0.3, 1) divided by its length of about 1.086, so their
    // dot product is about 0.92.
    ASSERT_TRUE(fold.m);
    resetSeen();
    MESHDRAWForEachShadedTriangle(fold.m, recordShaded);
    ASSERT_EQ(seenTriangles.size(), 2u);
    int blended = 0;
    // Triangle 0 lies flat, so an unblended corner has a normal with z = 1. The corner at the
    // origin is off the fold and keeps it; the two corners on the fold do not.
    for (int k = 0; k < 3; ++k) blended += std::fabs(seenTriangles[0].n[k].z - 1) > 1e-9;
    EXPECT_EQ(blended, 2);
}

TEST(MeshDrawPick, OrthographicNearestVertexAndEdge)
{
    OwnedMesh mesh(finalised({{{0, 0, 0}, {10, 0, 0}, {0, 10, 0}}}));
    ASSERT_TRUE(mesh.m);
    struct Case {
        int x, y;
        bool found;
        Point3 want;
    };
    const Case cases[] = {
        {9, 1, true, {10, 0, 0}},     {1, 8, true, {0, 10, 0}},
        {5, 5, true, {0, 0, 0}},      // three at distance 5: the first in array order
        {10009, 0, true, {10, 0, 0}}, // 9999 away
        {10010, 0, false, {}},        // 10000 away: nothing
        {0, -10010, false, {}},
    };
    for (const Case& c : cases) {
        // Starts at a point that is no corner of the mesh, so a pick that finds nothing shows by
        // leaving it alone.
        Point3 out{-1, -1, -1};
        MESHDRAWPickFeatureVertexWith(topViewPixel, mesh.m, c.x, c.y, &out);
        if (c.found) {
            kestrova_test::expectNear(out, c.want, 0, "picked vertex");
        } else {
            kestrova_test::expectPoint(out, -1, -1, -1, 0);
        }
    }
    // The tie at (5, 5) is expected to give the origin, which holds only while the origin is
    // stored first.
    ASSERT_EQ(mesh->vertices[0].x, 0); // the first in array order is the origin
    // Without a view every pick fails.
    Point3 out{-1, -1, -1};
    MESHDRAWPickFeatureVertex(mesh.m, 0, 0, &out);
    kestrova_test::expectPoint(out, -1, -1, -1, 0);

    MeshEdge* edge = nullptr;
    MeshVertex* vertex = nullptr;
    MESHDRAWPickFeatureEdgeEndWith(topViewPixel, mesh.m, 9, 2, &edge, &vertex);
    ASSERT_TRUE(edge && vertex);
    kestrova_test::expectPoint(at(vertex), 10, 0, 0, 0);
    EXPECT_TRUE(edge->vert0 == vertex || edge->vert1 == vertex);
    // The first feature edge listing the vertex wins the tie between the two edges ending there.
    for (int e = 0; e < mesh->edgecount; ++e) {
        // No feature test is needed in this loop, since all three edges of a lone triangle are
        // border edges.
        if (mesh->edges[e].vert0 == vertex || mesh->edges[e].vert1 == vertex) {
            EXPECT_EQ(edge, &mesh->edges[e]);
            break;
        }
    }

    MeshEdge* picked = nullptr;
    MESHDRAWPickFeatureEdgeWith(topViewPixel, 6, 6, mesh.m, &picked); // nearest the hypotenuse
    ASSERT_TRUE(picked);
    // The hypotenuse joins (10, 0) and (0, 10), so both sums are 10 whichever end is vert0. The
    // two other sides each have one sum of 0.
    EXPECT_EQ(at(picked->vert0).x + at(picked->vert1).x, 10);
    EXPECT_EQ(at(picked->vert0).y + at(picked->vert1).y, 10);
    MESHDRAWPickFeatureEdgeWith(topViewPixel, 5, -1, mesh.m, &picked); // nearest the bottom side
    EXPECT_EQ(picked->vert0->y + picked->vert1->y, 0);

    // A pillow of two faces back to back has no feature edge: both outputs null, the edge pick untouched.
    OwnedMesh pillow(finalised({{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}}}));
    ASSERT_TRUE(pillow.m);
    // Marker addresses that are compared but not followed. Null afterwards proves that the call
    // wrote to both outputs.
    edge = reinterpret_cast<MeshEdge*>(0x1);
    vertex = reinterpret_cast<MeshVertex*>(0x1);
    MESHDRAWPickFeatureEdgeEndWith(topViewPixel, pillow.m, 0, 0, &edge, &vertex);
    EXPECT_EQ(edge, nullptr);
    EXPECT_EQ(vertex, nullptr);
    // The same marker must survive here: unlike the pick of an edge end, this one writes nothing
    // when it finds no edge, so a caller has to set the pointer beforehand.
    picked = reinterpret_cast<MeshEdge*>(0x1);
    MESHDRAWPickFeatureEdgeWith(topViewPixel, 0, 0, pillow.m, &picked);
    EXPECT_EQ(picked, reinterpret_cast<MeshEdge*>(0x1));
}

TEST(MeshDrawCheck, NormalsAlongFeatureEdges)
{
    OwnedMesh cube(fromArrays(kCube));
    ASSERT_TRUE(cube.m);
    EXPECT_EQ(stdoutOf([&] { MESHDRAWCheckNormals(cube.m); }), "");
    const Point3 n = cube->triangles[0].normal;
    // The direction stays the same and only the length changes, from 1 to 2, so it is the length
    // that the check must notice.
    cube->triangles[0].normal = {2 * n.x, 2 * n.y, 2 * n.z};
    // Triangle 0 lies along two cube edges (its third edge is a diagonal, no feature edge).
    EXPECT_EQ(stdoutOf([&] { MESHDRAWCheckNormals(cube.m); }), "HaHa");
}

// Adds nothing to the fixture and only gives these tests a suite name of their own.
class MeshDrawGl : public GlPixelTest {};

namespace {

// Window points of the primitives `draw` emits in feedback mode, per primitive.
template <typename Draw>
std::vector<std::vector<Point3>> fedBack(Draw draw)
{
    // OpenGL needs the buffer before it enters feedback mode. In that mode it writes the
    // transformed primitives there and draws no pixels.
    std::vector<GLfloat> buffer(1 << 14);
    glFeedbackBuffer(GLsizei(buffer.size()), GL_3D, buffer.data());
    glRenderMode(GL_FEEDBACK);
    draw();
    // Leaving feedback mode returns the number of values written, or a negative number if the
    // buffer was too small. In that case the loop does not run and the result is empty.
    const GLint used = glRenderMode(GL_RENDER);
    std::vector<std::vector<Point3>> out;
    for (GLint i = 0; i < used;) {
        const GLfloat token = buffer[i++];
        const int points = token == GL_POINT_TOKEN                                    ? 1
                           : (token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN) ? 2
                                                                                      : 0;
        EXPECT_NE(points, 0) << "unexpected feedback token " << token;
        // The length of an unexpected primitive is not known, so the next token cannot be found
        // and reading stops.
        if (!points) break;
        std::vector<Point3> primitive;
        for (int k = 0; k < points; ++k, i += 3) primitive.push_back({buffer[i], buffer[i + 1], buffer[i + 2]});
        out.push_back(primitive);
    }
    return out;
}

} // namespace

TEST_F(MeshDrawGl, SharpEdgesOfTheBoxStockLightOnlyTheBoxEdges)
{
    OwnedMesh box(stockOfBox(kestrova_test::makeBox(6, 6, 0, 38, 38, 30)));
    ASSERT_TRUE(box.m);
    // An oblique parallel view, window x = x + 0.4 z and y = y + 0.7 z: every face diagonal's midpoint lies at
    // least 5 pixels from every box edge.
    const GLdouble shear[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0.4, 0.7, 0, 0, 0, 0, 0, 1};
    // The array is in column order, so 0.4 and 0.7 are the share of z in x and y. The share of z
    // in z is 0, which puts all points at one depth whatever their height.
    glLoadMatrixd(shear);
    VIEWSetColor(255, 0, 0);
    EXPECT_EQ(MESHDRAWSharpEdges(box.m), KRT_OK);
    glLoadIdentity();
    // Repeats the shear by hand to find the pixel of a model point. The middle of the upright edge
    // at (6, 6), at height 15, lands at (12, 16.5).
    auto window = [](const Point3& p) { return std::pair<double, double>{p.x + 0.4 * p.z, p.y + 0.7 * p.z}; };
    auto litNear = [&](const Point3& p) {
        const auto [wx, wy] = window(p);
        int lit = 0;
        // A block of 3 x 3 pixels allows for the rounding of lines to pixels, and is still too
        // small to reach from the middle of a diagonal to a box edge 5 pixels away.
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy) lit += pixel(int(wx) + dx, int(wy) + dy) != kBackground;
        return lit;
    };
    int boxEdges = 0, diagonals = 0;
    for (int e = 0; e < box->edgecount; ++e) {
        const MeshEdge& edge = box->edges[e];
        // Dropped edges are still in the array and would spoil the counts of 12 and 6 below.
        if (edge.flags & MESH_EDGE_DELETED) continue;
        const Point3 a = at(edge.vert0), b = at(edge.vert1);
        const Point3 mid{(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2};
        if (axesDiffering(a, b) == 1) {
            ++boxEdges;
            EXPECT_GT(litNear(mid), 0) << "box edge " << e << " not drawn";
        } else {
            ++diagonals;
            EXPECT_EQ(litNear(mid), 0) << "face diagonal " << e << " drawn";
        }
    }
    EXPECT_EQ(boxEdges, 12);
    EXPECT_EQ(diagonals, 6);
    EXPECT_EQ(MESHDRAWSharpEdges(nullptr), KRT_ERR_EMPTY);
}

TEST_F(MeshDrawGl, SharpEdgeThresholdAndSilhouettesFromAbove)
{
    // Two triangles hinged along x = 1 whose normals meet at a chosen dot product.
    auto hinge = [](double dotWanted) {
        // The first normal is (0, 0, 1). Raising the far corner by this angle turns the second
        // normal to (-sin, 0, cos), so the dot product of the two is the cosine, which is the
        // value asked for.
        const double angle = std::acos(dotWanted);
        const Point3 far{1 + std::cos(angle), 0.5, std::sin(angle)};
        return finalised({{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, {{1, 0, 0}, far, {1, 1, 0}}});
    };
    struct Case {
        double dot;
        size_t lines; // the five border edges, and the hinge when sharp
    };
    // The two triangles have 3 + 3 - 2 = 4 edges besides the hinge. At 0.85 only those four are
    // drawn and at 0.849 the hinge is drawn too, so the limit lies between the two values.
    for (const Case& c : {Case{0.85, 4}, Case{0.849, 5}}) {
        OwnedMesh mesh(hinge(c.dot));
        ASSERT_TRUE(mesh.m);
        // Measured again on the finished mesh, because the two cases are only 0.001 apart and a
        // small shift of the corners could move one across the limit.
        const double d = kestrova_test::dot(mesh->triangles[0].normal, mesh->triangles[1].normal);
        if (std::fabs(d - c.dot) > 1e-6) GTEST_SKIP() << "single precision moved the hinge to " << d;
        EXPECT_EQ(fedBack([&] { MESHDRAWSharpEdges(mesh.m); }).size(), c.lines) << c.dot;
    }

    // The box from above: only the edges between its top and its walls (the bottom faces down, not up).
    OwnedMesh box(stockOfBox(kestrova_test::makeBox(10, 10, 0, 40, 40, 30)));
    ASSERT_TRUE(box.m);
    const auto lines = fedBack([&] { EXPECT_EQ(MESHDRAWSilhouetteEdges(box.m), KRT_OK); });
    // The diagonal of the top has an upward face on both sides, so it is no part of the outline.
    EXPECT_EQ(lines.size(), 4u);
    for (const auto& line : lines) {
        // The top's outline: every end at a corner of the 10..40 square.
        for (const Point3& p : line) {
            EXPECT_TRUE(p.x == 10 || p.x == 40);
            EXPECT_TRUE(p.y == 10 || p.y == 40);
        }
    }
    EXPECT_EQ(MESHDRAWSilhouetteEdges(nullptr), KRT_ERR_EMPTY);
}

TEST_F(MeshDrawGl, HitVerticesDrawOnlyVertexEntries)
{
    OwnedMesh mesh(finalised({{{10, 12, 0}, {50, 12, 0}, {30, 40, 0}}}));
    ASSERT_TRUE(mesh.m);
    SizedArray hits(sizeof(GridHit), 8);
    // The pointer in an entry leads to a different kind of record for each type, so the type must
    // be tested before the pointer is used as a vertex.
    const GridHit entries[] = {
        {0, GRID_VERTICES, &mesh->vertices[0], 0},
        {0, GRID_EDGES, &mesh->edges[0], 0},
        {0, GRID_TRIANGLES, &mesh->triangles[0], 0},
        {0, GRID_VERTICES, &mesh->vertices[2], 0},
    };
    for (const GridHit& h : entries) ARRAppend(&h, hits.a);
    const auto points = fedBack([&] { EXPECT_EQ(MESHDRAWHitVertices(hits.a), KRT_OK); });
    ASSERT_EQ(points.size(), 2u);
    // The points come out in the order of the entries: first vertex 0 and then vertex 2.
    EXPECT_EQ(points[0][0].x, 10);
    EXPECT_EQ(points[0][0].y, 12);
    EXPECT_EQ(points[1][0].x, 30);
    EXPECT_EQ(points[1][0].y, 40);
    // A null hit list counts as nothing to draw and gives KRT_OK, whereas the edge drawing
    // functions answer a null mesh with KRT_ERR_EMPTY.
    EXPECT_EQ(MESHDRAWHitVertices(nullptr), KRT_OK);
}
