/*
 * Checks what the traversals of a part hand to their drawing callbacks, and which mesh, edge or
 * vertex the picking functions choose. Most tests use the same part: two separate triangles, A at
 * the left and B at the right, so an x coordinate tells which mesh an answer belongs to. The
 * callbacks are plain functions that append to a shared list, which has to be cleared before each
 * run. Picking takes a projection or a region test as a function argument, so only the colour test
 * needs an OpenGL context.
 */
#include "kernel/mesh/part_draw.h"

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <array>
#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#include "kernel/curves/nlib_records.h"
#include "kernel/foundation/status.h"
#include "tests/display/gl_context.h"
#include "tests/kernel/kernel_test_support.h"
#include "mesh_fixture.h"

using namespace meshtest;

namespace {

// What the callbacks saw: the position handed over and the colour current at that moment, in bytes.
struct SeenPart {
    Point3 at;
    std::array<int, 3> colour;
};
// Global because the callbacks have no argument through which a record could be passed.
std::vector<SeenPart> seen;

// OpenGL returns the channels as floats from 0 to 1. Rounding, not truncating, brings a value just
// under 44/255 back to 44.
std::array<int, 3> currentColour()
{
    GLfloat c[4] = {};
    glGetFloatv(GL_CURRENT_COLOR, c);
    return {static_cast<int>(std::lround(c[0] * 255)), static_cast<int>(std::lround(c[1] * 255)),
            static_cast<int>(std::lround(c[2] * 255))};
}

// The first vertex is enough to identify the mesh, since A ends at x = 10 and B starts at 20.
void seeEdge(const MeshVertex* a, const MeshVertex*) { seen.push_back({at(a), currentColour()}); }
void seeVertex(const MeshVertex* v) { seen.push_back({at(v), currentColour()}); }
void seeTriangle(const MeshVertex* a, const MeshVertex*, const MeshVertex*, const Point3*)
{
    seen.push_back({at(a), currentColour()});
}
void seeShaded(const MeshVertex* a, const Point3*, const MeshVertex*, const Point3*, const MeshVertex*, const Point3*)
{
    seen.push_back({at(a), currentColour()});
}

// Region 1: edges whose middle lies left of x = 12; region 2: right of x = 18; region 3: above y = 4.
int inRegion(const MeshVertex* a, const MeshVertex* b, int region)
{
    // The middle of the edge decides, so an edge is in or out as a whole.
    const double mx = (a->x + b->x) / 2, my = (a->y + b->y) / 2;
    return region == 1 ? mx < 12 : region == 2 ? mx > 18 : my > 4;
}

// Two single triangles side by side: A at x 0..10, B at x 20..30.
std::vector<Mesh*> twoTriangles()
{
    return {finalised({{{0, 0, 0}, {10, 0, 0}, {0, 10, 0}}}), finalised({{{20, 0, 0}, {30, 0, 0}, {20, 10, 0}}})};
}

} // namespace

TEST(PartDraw, EachMeshInItsColourBeforeItsFirstCallback)
{
    std::string why;
    std::unique_ptr<GlContext> gl = GlContext::create(8, 8, why);
    if (!gl) GTEST_SKIP() << why;
    OwnedPart part(twoTriangles());
    Mesh* first = meshesOf(part.p)[0];
    NlibFace face{};
    // 300 is 256 + 44.
    face.material.colour = {300, 20, 30}; // only the low byte of each channel counts: 300 draws as 44
    // The mesh only borrows this local face, and the pointer is cleared again at the end, because
    // the part outlives the face when the test returns.
    first->face = &face;
    const COLORREF colour = 0x00FF8000; // bytes from the lowest: 0, 128, 255
    const std::array<int, 3> faceColour{44, 20, 30}, defaultColour{0, 128, 255};

    using Run = void (*)(const PartGeom*, COLORREF);
    // The traversals take different callback types. Lambdas without captures convert to this one
    // pointer type and allow a single table.
    const struct {
        const char* name;
        Run run;
    } traversals[] = {
        {"feature edges", [](const PartGeom* p, COLORREF c) { PARTForEachFeatureEdge(p, c, seeEdge); }},
        {"edges", [](const PartGeom* p, COLORREF c) { PARTForEachEdge(p, c, seeEdge); }},
        {"feature vertices", [](const PartGeom* p, COLORREF c) { PARTForEachFeatureVertex(p, c, seeVertex); }},
        {"triangles", [](const PartGeom* p, COLORREF c) { PARTForEachTriangle(p, c, seeTriangle); }},
        {"shaded triangles", [](const PartGeom* p, COLORREF c) { PARTForEachShadedTriangle(p, c, seeShaded); }},
    };
    for (const auto& t : traversals) {
        SCOPED_TRACE(t.name);
        seen.clear();
        // A colour left over from earlier drawing must not be inherited by either mesh.
        glColor3ub(1, 2, 3);
        t.run(part.p, colour);
        ASSERT_FALSE(seen.empty());
        bool sawSecond = false;
        for (const SeenPart& s : seen) {
            const bool inSecond = s.at.x >= 20;
            EXPECT_EQ(s.colour, inSecond ? defaultColour : faceColour) << s.at.x;
            // Once a vertex of B has been seen, no vertex of A may follow.
            EXPECT_TRUE(!sawSecond || inSecond) << "the meshes are walked in ring order";
            sawSecond = sawSecond || inSecond;
        }
        EXPECT_TRUE(sawSecond);
    }
    seen.clear();
    // A missing callback and a missing part are both accepted and do nothing.
    PARTForEachEdge(part.p, colour, nullptr);
    PARTForEachEdge(nullptr, colour, seeEdge);
    EXPECT_TRUE(seen.empty());
    PARTCheckNormals(part.p); // unit normals: nothing to report
    first->face = nullptr;
}

// The expected distances are the larger of the x and y differences, not the straight line: from
// (19, 1) to (20, 0) it is 1, and from (26, 9) to (20, 10) it is 6.
TEST(PartDraw, PicksOverTwoMeshes)
{
    OwnedPart part(twoTriangles());
    Mesh* a = meshesOf(part.p)[0];
    Mesh* b = meshesOf(part.p)[1];

    struct VertexCase {
        int x, y;
        Mesh* mesh;
        Point3 want;
        double distance;
    };
    const VertexCase vertexCases[] = {
        {19, 1, b, {20, 0, 0}, 1},
        {15, 0, a, {10, 0, 0}, 5}, // (10, 0) and (20, 0) both 5 away: the earlier mesh
        {26, 9, b, {20, 10, 0}, 6},
    };
    for (const VertexCase& c : vertexCases) {
        SCOPED_TRACE(c.x);
        Point3 out{-1, -1, -1};
        double distance = 0;
        Mesh* mesh = nullptr;
        MeshVertex* vertex = nullptr;
        // The point version and the mesh version are asked at the same place and have to agree on
        // the vertex.
        PARTPickFeatureVertexPointWith(topViewPixel, part.p, c.x, c.y, &out, &distance);
        PARTPickFeatureVertexWith(topViewPixel, part.p, c.x, c.y, &mesh, &vertex);
        kestrova_test::expectPoint(out, c.want.x, c.want.y, c.want.z, 0);
        EXPECT_EQ(distance, c.distance);
        EXPECT_EQ(mesh, c.mesh);
        ASSERT_NE(vertex, nullptr);
        kestrova_test::expectPoint(at(vertex), c.want.x, c.want.y, c.want.z, 0);
    }
    // 10000 or more window units from every feature vertex: nothing written, the distance the largest double.
    Point3 out{-1, -1, -1};
    double distance = 0;
    // The nearest vertex is B's at x = 30, so 10030 is exactly 10000 away and is refused, while
    // 10029 below is 9999 away and is taken.
    PARTPickFeatureVertexPointWith(topViewPixel, part.p, 10030, 0, &out, &distance);
    kestrova_test::expectPoint(out, -1, -1, -1, 0);
    EXPECT_EQ(distance, DBL_MAX);
    PARTPickFeatureVertexPointWith(topViewPixel, part.p, 10029, 0, &out, &distance);
    EXPECT_EQ(distance, 9999);

    Mesh* mesh = nullptr;
    MeshEdge* edge = nullptr;
    PARTPickFeatureEdgeWith(topViewPixel, part.p, 25, -1, &mesh, &edge);
    ASSERT_EQ(mesh, b);
    // Only the bottom side has both ends at y = 0; the ends of B's other sides add up to 10.
    EXPECT_EQ(edge->vert0->y + edge->vert1->y, 0) << "B's bottom side";
    PARTPickFeatureEdgeWith(topViewPixel, part.p, 6, 6, &mesh, &edge);
    ASSERT_EQ(mesh, a);
    EXPECT_EQ(edge->vert0->x + edge->vert1->x, 10) << "A's hypotenuse";
    // Near the corner (20, 0) two sides of B meet, so either edge is a right answer as long as it
    // has that corner.
    PARTPickFeatureEdgeEndWith(topViewPixel, part.p, 21, 1, &mesh, &edge);
    ASSERT_EQ(mesh, b);
    EXPECT_TRUE((at(edge->vert0).x == 20 && at(edge->vert0).y == 0) ||
                (at(edge->vert1).x == 20 && at(edge->vert1).y == 0));

    // Without a view no feature vertex is near enough.
    mesh = nullptr;
    MeshVertex* vertex = nullptr;
    PARTPickFeatureVertex(part.p, 20, 0, &mesh, &vertex);
    EXPECT_EQ(mesh, nullptr);
    EXPECT_EQ(vertex, nullptr);
}

// A mesh is found when it has an edge in both regions, not necessarily the same edge. A lies in
// regions 1 and 3 and B in 2 and 3, so regions 1 and 2 have no mesh in common.
TEST(PartDraw, MeshInTwoPickRegions)
{
    OwnedPart part(twoTriangles());
    Mesh* a = meshesOf(part.p)[0];
    struct Case {
        const char* name;
        int first, second;
        Mesh* want;
    };
    const Case cases[] = {
        {"one mesh in each region only", 1, 2, nullptr},
        {"both regions hold edges of A (and B is in the second only)", 1, 3, a},
        {"the first mesh of the first list found in the second", 3, 3, a},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A marker that is not null and is never dereferenced, so a null result proves that the
        // function wrote its output.
        Mesh* found = reinterpret_cast<Mesh*>(0x1);
        PARTFindMeshInPickRegionsWith(inRegion, part.p, c.first, c.second, &found);
        EXPECT_EQ(found, c.want);
    }
    Mesh* found = reinterpret_cast<Mesh*>(0x1);
    PARTFindMeshInPickRegions(part.p, 1, 3, &found);
    EXPECT_EQ(found, nullptr) << "no view: no region holds an edge";
    found = reinterpret_cast<Mesh*>(0x1);
    // Without a part the output is still written, as null.
    PARTFindMeshInPickRegionsWith(inRegion, nullptr, 1, 3, &found);
    EXPECT_EQ(found, nullptr);
}
