/*
 * Checks how a trimmed face becomes a mesh through the Nlib tessellator, from the input arrays to
 * the finished topology. The first tests look at the trim arrays built from a face's loops, the
 * next put a double in the tessellator's place to watch the retries, and then hand-written point,
 * edge and triangle tables go straight to the mesh builder. The last tests run whole faces and
 * measure closed topology, area and chord deviation. The double reports through a global pointer,
 * which a test must set before the call. Names starting with h hold highest indices, while the
 * mesh builder takes real counts.
 */
#include "kernel/mesh/nlib_tessellate.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "kernel/foundation/ring.h"
#include "kernel/foundation/status.h"
#include "kernel/mesh/mesh_finalize.h"
#include "tests/kernel/curves/surface_fixture.h"
#include "tests/kernel/mesh/facet_deviation.h"
#include "tests/kernel/mesh/mesh_fixture.h"
#include "tests/kernel/shapes/trimmed_face_fixture.h"
#include "tests/platform/nlib/tess_checks.h"

namespace {

using meshtest::OwnedMesh;
using surface_test::OwnedStack;

using face_test::pointerRing;
using TrimmedFace = face_test::TrimmedFaceTest;

// ---- The trim arrays ----

// What FACETBuildNlibTrimArrays hands out.
struct TrimArraysOut {
    NlibSurface* surface = nullptr;
    NlibCurve*** outer = nullptr;
    NlibCurve**** inner = nullptr;
    // Starts at a value that no highest index takes, so the 0 expected after a build must have
    // been written by the call.
    int hOuter = -5;
    int* hOuterCurves = nullptr;
    int* hInner = nullptr;
    int** hInnerCurves = nullptr;
    int build(NlibFace* face, NlibStack* stack)
    {
        return FACETBuildNlibTrimArrays(face, &surface, &outer, &inner, &hOuter, &hOuterCurves, &hInner, &hInnerCurves,
                                        stack);
    }
};

using TrimArrays = TrimmedFace;

// The first loop added becomes the outer one and the later loops become its holes, in the order
// they were added. The compound curve in the outer loop disappears: its two members stand in the
// array after the plain curve, as if they had been trims of their own.
TEST_F(TrimArrays, LoopsBecomeOneOuterLoopWithItsHolesAndSubCurvesOneLevelDeep)
{
    useSurface(surface_test::plane(stack));
    KdrCurve* a = plain({{0, 0, 0}, {1, 0, 0}});
    KdrCurve* b = plain({{1, 0, 0}, {1, 1, 0}});
    KdrCurve* c = plain({{1, 1, 0}, {0, 0, 0}});
    KdrCurve* group = compound({b, c});
    addLoop({a, group});
    KdrCurve* hole1 = square(0.5, 0.1, 0.6, 0.2);
    KdrCurve* hole2a = plain({{0.7, 0.2, 0}, {0.8, 0.2, 0}});
    KdrCurve* hole2b = plain({{0.8, 0.2, 0}, {0.8, 0.3, 0}, {0.7, 0.2, 0}});
    addLoop({hole1});
    addLoop({hole2a, hole2b});
    TrimArraysOut t;
    ASSERT_EQ(t.build(&face, stack), KRT_OK);
    EXPECT_EQ(t.surface, surface.surface);
    EXPECT_EQ(t.hOuter, 0);
    // A highest index, so 2 means three curves: a, then b and c out of the group.
    ASSERT_EQ(t.hOuterCurves[0], 2);
    EXPECT_EQ(t.outer[0][0], a->curve);
    EXPECT_EQ(t.outer[0][1], b->curve);
    EXPECT_EQ(t.outer[0][2], c->curve);
    // Two holes give 1 here. The first hole is a single curve, hence 0 below, and the second has
    // two, hence 1.
    ASSERT_EQ(t.hInner[0], 1);
    ASSERT_EQ(t.hInnerCurves[0][0], 0);
    ASSERT_EQ(t.hInnerCurves[0][1], 1);
    // The indices run outer loop, hole, curve. The curves are compared by address: the arrays
    // point at the face's own curves and not at copies.
    EXPECT_EQ(t.inner[0][0][0], hole1->curve);
    EXPECT_EQ(t.inner[0][1][0], hole2a->curve);
    EXPECT_EQ(t.inner[0][1][1], hole2b->curve);
}

// Covers both ends of the range: a face without loops is refused before any output is written, and
// a face with one loop succeeds with empty hole entries.
TEST_F(TrimArrays, OneLoopHasNoInnerLoopsAndNoLoopListIsRefused)
{
    useSurface(surface_test::plane(stack));
    TrimArraysOut t;
    EXPECT_EQ(t.build(&face, stack), KRT_ERR_EMPTY);
    EXPECT_EQ(t.outer, nullptr);
    Mesh* mesh = nullptr;
    // The whole tessellation passes on the same status as the array builder and leaves the
    // caller's mesh pointer null.
    EXPECT_EQ(FACETTessellateFaceNlib(0.01, &face, &mesh), KRT_ERR_EMPTY);
    EXPECT_EQ(mesh, nullptr);

    addLoop({square(0, 0, 1, 1)});
    ASSERT_EQ(t.build(&face, stack), KRT_OK);
    // With highest indices, -1 stands for no holes at all, and a loop over 0..hInner does not run.
    // The two hole arrays are null in that case, so they must not be read before this value is
    // checked.
    EXPECT_EQ(t.hInner[0], -1);
    EXPECT_EQ(t.hInnerCurves[0], nullptr);
    EXPECT_EQ(t.inner[0], nullptr);
    EXPECT_EQ(t.hOuterCurves[0], 0);
}

// ---- Tries with a tessellator double ----

// Puts a double in the tessellator's place for one test.
struct TessellatorDouble {
    // The tessellator is called through a global function pointer, so a swap affects the whole
    // process while this object lives. The destructor puts N_tessur back, not the value found
    // here, so leaving an inner one of two nested doubles would already restore the real
    // tessellator.
    explicit TessellatorDouble(NlibTessellator fn) { FACETNlibTessellator = fn; }
    ~TessellatorDouble() { FACETNlibTessellator = N_tessur; }
};

// What the doubles saw: the third tolerance of every call, and whether the surface was the original at each.
struct SeenTessellation {
    std::vector<double> tol3;
    std::vector<bool> original;
    std::vector<NlibHPoint> net; // the original control points, row by row
    std::vector<double> knots;   // the original u then v knots
    // Counted down by one on each call of the double; from 0 downwards the calls go through to
    // N_tessur.
    int failures = 0;            // calls that fail before the real tessellator is called
    int16_t result = NLIB_FAILED;
};
// A tessellator is a bare function pointer and cannot carry state, so the double finds its record
// here. It dereferences this without a check, so the pointer must be set while the double is in
// use.
SeenTessellation* g_seen = nullptr;

// Copies the control points by value, so that the copy outlives later damage to the surface. hu
// and hv are highest indices: each row holds hv + 1 points and the loop includes row hu.
std::vector<NlibHPoint> netOf(const NlibSurface* s)
{
    std::vector<NlibHPoint> net;
    for (int i = 0; i <= s->net->hu; ++i) net.insert(net.end(), s->net->rows[i], s->net->rows[i] + s->net->hv + 1);
    return net;
}

// m is the highest knot index, so m + 1 values are taken from each vector. The u knots come first,
// which the test below relies on when it writes them back.
std::vector<double> knotsOf(const NlibSurface* s)
{
    std::vector<double> knots(s->U->U, s->U->U + s->U->m + 1);
    knots.insert(knots.end(), s->V->U, s->V->U + s->V->m + 1);
    return knots;
}

// Compares with no tolerance, since a restored surface has to hold the very values it had and not
// nearly the same ones.
bool sameNet(const std::vector<NlibHPoint>& a, const std::vector<NlibHPoint>& b)
{
    if (a.size() != b.size()) return false;
    for (size_t k = 0; k < a.size(); ++k)
        if (a[k].x != b[k].x || a[k].y != b[k].y || a[k].z != b[k].z || a[k].w != b[k].w) return false;
    return true;
}

// Records the call, spoils the surface's points and knots as a failing tessellator may, and fails.
int16_t spoilAndFail(NlibSurface* surface, NlibCurve*** outer, NlibCurve**** inner, int hOuter, int* hOuterCurves,
                     int* hInner, int** hInnerCurves, double tol1, double tol2, double tol3, double** u, double** v,
                     int* hPoints, NlibTessellation** triangulation, NlibTessellation** companion, NlibStack* stack)
{
    // Recorded before the choice below, so calls handed on to the real tessellator are counted as
    // well.
    g_seen->tol3.push_back(tol3);
    // Has to be evaluated before the spoiling further down, because it tells in what state the
    // surface arrived and not how this call leaves it.
    g_seen->original.push_back(sameNet(netOf(surface), g_seen->net) && knotsOf(surface) == g_seen->knots);
    // The value is tested before it is decremented. With 2, the first two calls see 2 and 1 and
    // fail, and the third sees 0 and runs the real tessellator.
    if (g_seen->failures-- <= 0)
        return N_tessur(surface, outer, inner, hOuter, hOuterCurves, hInner, hInnerCurves, tol1, tol2, tol3, u, v,
                        hPoints, triangulation, companion, stack);
    for (int i = 0; i <= surface->net->hu; ++i)
        for (int j = 0; j <= surface->net->hv; ++j) surface->net->rows[i][j].z += 7.0;
    // One knot is moved as well as the points, so putting back the control points alone would
    // still show up as a changed surface.
    surface->U->U[surface->U->m] += 1.0;
    return g_seen->result;
}

using NlibTries = TrimmedFace;

// The third tolerance starts at 1e-9 and is multiplied by ten for each new try, with four tries at
// most. The test also separates a reported NLIB_FAILED, after which the surface is restored, from
// other results, which leave it as the tessellator left it.
TEST_F(NlibTries, FailedTriesGrowTheThirdToleranceTenfoldAndRestoreTheSurface)
{
    useSurface(surface_test::bump(stack));
    addLoop({square(0, 0, 1, 1)});
    struct Case {
        const char* name;
        int failures;
        // Returned by the double on its failing calls.
        int16_t result;
        // Expected from the whole tessellation. NLIB_FAILED comes out as KRT_ERR_FAIL, while the 2
        // of the last case comes out unchanged.
        int status;
        size_t calls;
    };
    // 99 is far more than the four tries, so such a case never reaches the real tessellator. With
    // two failures the third call succeeds and no fourth is made.
    const Case cases[] = {
        {"always failing", 99, NLIB_FAILED, KRT_ERR_FAIL, 4},
        {"failing twice", 2, NLIB_FAILED, KRT_OK, 3},
        {"failing in its own way", 99, 2, 2, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SeenTessellation seen;
        // Taken afresh in each case, so a case has to leave the surface intact for the next one.
        seen.net = netOf(surface.surface);
        seen.knots = knotsOf(surface.surface);
        seen.failures = c.failures;
        seen.result = c.result;
        // Must come before the tessellation below, whose first act through the double is to write
        // into this record.
        g_seen = &seen;
        // Lives until the end of this pass of the loop, so each case installs the double again.
        TessellatorDouble swap(spoilAndFail);
        OwnedMesh mesh;
        EXPECT_EQ(FACETTessellateFaceNlib(0.01, &face, &mesh.m), c.status);
        // A mesh is handed out exactly when the status is KRT_OK.
        EXPECT_EQ(mesh.m != nullptr, c.status == KRT_OK);
        ASSERT_EQ(seen.tol3.size(), c.calls);
        const double want[] = {1e-9, 1e-8, 1e-7, 1e-6};
        // The bound is relative, a 1e-12 part of each value: an absolute one that suits 1e-6 would
        // say little about 1e-9, and repeated multiplication by ten may round.
        for (size_t k = 0; k < c.calls; ++k) EXPECT_NEAR(seen.tol3[k], want[k], want[k] * 1e-12) << k;
        if (c.result == NLIB_FAILED) {
            // Every try started from the surface as it was, and it is so again.
            for (size_t k = 0; k < c.calls; ++k) EXPECT_TRUE(seen.original[k]) << k;
            EXPECT_TRUE(sameNet(netOf(surface.surface), seen.net));
            EXPECT_EQ(knotsOf(surface.surface), seen.knots);
        } else {
            // Only a reported failure restores the surface: other results are passed on as they are.
            EXPECT_FALSE(seen.original[1]);
            // Put the surface back for the fixture.
            for (size_t k = 0; k < seen.net.size(); ++k)
                surface.surface->net->rows[k / (surface.surface->net->hv + 1)][k % (surface.surface->net->hv + 1)] =
                    seen.net[k];
            // Four unrestored tries have raised each z by 28 and the last u knot by 4, so the
            // saved values are copied back instead of undoing a sum. The double leaves the v knots
            // alone, so only the leading U->m + 1 entries of the saved knots are needed.
            std::copy(seen.knots.begin(), seen.knots.begin() + surface.surface->U->m + 1, surface.surface->U->U);
        }
        // The record is local to this pass of the loop, so the global must not keep pointing at
        // it.
        g_seen = nullptr;
    }
}

// ---- The mesh from tables ----

struct Tables {
    std::vector<NlibPoint> points;
    // The first two give the end points of each edge, the other three the corners of each
    // triangle, all as indices into points.
    std::vector<int> alfE, betE, alfT, betT, gamT;
    int build(Mesh** out) const
    {
        // Sizes are passed as plain counts here, 5 for five points, and not as highest indices.
        return FACETMeshFromTessellation(points.data(), alfE.data(), betE.data(), alfT.data(), betT.data(), gamT.data(),
                                         static_cast<int>(points.size()), static_cast<int>(alfE.size()),
                                         static_cast<int>(alfT.size()), out);
    }
};

// The triangle table names corners only, so the builder has to find the edges of each triangle by
// matching corner pairs against the edge table. The diagonal 0-2 belongs to both triangles and
// shows how a shared edge is linked.
TEST(MeshFromTessellation, TwoTrianglesGetFullTopologyRoundedVerticesAndANewId)
{
    // A unit square in two triangles, one corner at 0.1 so that its rounding shows; point 4 is on no edge.
    const Tables square{{{0.1, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {5, 5, 5}},
                        {0, 1, 2, 3, 0},
                        {1, 2, 3, 0, 2},
                        {0, 0},
                        {1, 2},
                        {2, 3}};
    // Both meshes come from the same tables; the first serves only to show that a second build
    // gets a different stamp.
    OwnedMesh first, mesh;
    ASSERT_EQ(square.build(&first.m), KRT_OK);
    ASSERT_EQ(square.build(&mesh.m), KRT_OK);
    Mesh* m = mesh.m;
    EXPECT_NE(m->stamp, first.m->stamp);
    EXPECT_EQ(m->name[0], L'\0');
    // Point 4 still counts although no edge uses it. Vertices are not renumbered, so table indices
    // remain valid as vertex indices.
    ASSERT_EQ(m->vertexcount, 5);
    ASSERT_EQ(m->edgecount, 5);
    ASSERT_EQ(m->trianglecount, 2);
    // Coordinates pass through single precision and are widened again. 0.1 has no exact float, so
    // the stored value differs from the double 0.1, as the next check confirms.
    EXPECT_EQ(m->vertices[0].x, static_cast<double>(0.1f));
    EXPECT_NE(m->vertices[0].x, 0.1);
    EXPECT_TRUE(m->vertices[4].flags & MESH_VERTEX_DELETED);
    EXPECT_EQ(m->edgestride, 1);
    // Each of the five edges stands in the lists of its two end vertices, which makes 10 entries.
    EXPECT_EQ(m->edgepoolsize, 10);
    // Edge j joins alfE[j] and betE[j]; vertex lists take the edges in edge order.
    for (int j = 0; j < 5; ++j) {
        EXPECT_EQ(m->edges[j].vert0, &m->vertices[square.alfE[j]]);
        EXPECT_EQ(m->edges[j].vert1, &m->vertices[square.betE[j]]);
    }
    // Vertex 0 is an end of edges 0 (0-1), 3 (3-0) and 4 (0-2).
    ASSERT_EQ(m->vertices[0].edgelistcount, 3);
    EXPECT_EQ(m->vertices[0].edgelist[0], &m->edges[0]);
    EXPECT_EQ(m->vertices[0].edgelist[1], &m->edges[3]);
    EXPECT_EQ(m->vertices[0].edgelist[2], &m->edges[4]);
    // Triangle 0 is 0, 1, 2: edges 0-1, 1-2, 2-0 in its slots, corners back in order, normal up.
    EXPECT_EQ(m->triangles[0].edge0, &m->edges[0]);
    EXPECT_EQ(m->triangles[0].edge1, &m->edges[1]);
    // The table holds this edge as 0 to 2 while the triangle runs from 2 to 0, so an edge is
    // matched whatever its direction.
    EXPECT_EQ(m->triangles[0].edge2, &m->edges[4]);
    EXPECT_EQ(meshtest::cornerIndices(m, 0), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(meshtest::cornerIndices(m, 1), (std::vector<int>{0, 2, 3}));
    for (int t = 0; t < 2; ++t) {
        EXPECT_FALSE(m->triangles[t].flags & MESH_TRIANGLE_FLAGGED);
        EXPECT_NEAR(m->triangles[t].normal.z, 1.0, 1e-12);
    }
    // The diagonal lists its triangles in table order. Edge 0 lies on the rim and so has no second
    // one.
    EXPECT_EQ(m->edges[4].tri0, &m->triangles[0]);
    EXPECT_EQ(m->edges[4].tri1, &m->triangles[1]);
    EXPECT_EQ(m->edges[0].tri1, nullptr);
    // Both entries stay at 1 although point 4 lies at (5, 5, 5): a point on no edge does not
    // stretch the box.
    EXPECT_DOUBLE_EQ(m->box.v[3], 1.0);
    EXPECT_DOUBLE_EQ(m->box.v[4], 1.0);
    meshtest::expectLinksHold(m);
}

// Tables that do not form a proper surface still give a mesh, with the doubtful triangles flagged
// for the caller to notice. Only an index that points outside the tables makes the build fail.
TEST(MeshFromTessellation, OddTablesAreFlaggedNotRefused)
{
    // Edge 0-1 in three triangles: the third is its second triangle. Triangle 3 (2, 3, 4) has no edge at all.
    const Tables odd{{{0, 0, 0}, {1, 0, 0}, {0.5, 1, 0}, {0.5, -1, 0}, {0.5, 0.5, 1}},
                     {0, 1, 2, 0, 1, 0},
                     {1, 2, 0, 3, 3, 4},
                     {0, 1, 0, 2},
                     {1, 0, 1, 3},
                     {2, 3, 4, 4}};
    OwnedMesh mesh;
    ASSERT_EQ(odd.build(&mesh.m), KRT_OK);
    const Mesh* m = mesh.m;
    EXPECT_EQ(m->edges[0].tri0, &m->triangles[0]);
    // Triangles 0, 1 and 2 all use edge 0-1. The last one found takes the second place, so
    // triangle 1 is no longer reachable from this edge.
    EXPECT_EQ(m->edges[0].tri1, &m->triangles[2]);
    // Its corner pairs 2-3, 3-4 and 4-2 are all absent from the edge table.
    const MeshTriangle& bare = m->triangles[3];
    EXPECT_TRUE(bare.flags & MESH_TRIANGLE_FLAGGED);
    EXPECT_EQ(bare.edge0, nullptr);
    EXPECT_EQ(bare.edge1, nullptr);
    EXPECT_EQ(bare.edge2, nullptr);
    // Triangle 2 (0, 1, 4) misses edges 1-4: flagged, its later edge moved up into the free slot.
    const MeshTriangle& partial = m->triangles[2];
    EXPECT_TRUE(partial.flags & MESH_TRIANGLE_FLAGGED);
    // Of the pairs 0-1, 1-4 and 4-0 only the first and last exist, as edges 0 and 5. Edge 5
    // therefore sits in the second slot, and a null slot comes after the edges that were found.
    EXPECT_EQ(partial.edge0, &m->edges[0]);
    EXPECT_EQ(partial.edge1, &m->edges[5]);
    EXPECT_EQ(partial.edge2, nullptr);
    // Edge 0-4 carries triangle 2 only.
    EXPECT_EQ(m->edges[5].tri0, &m->triangles[2]);
    EXPECT_FALSE(m->edges[5].flags & MESH_EDGE_DELETED);

    // A collinear triangle is flagged; an index out of range is refused with nothing made.
    const Tables flat{{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {0, 1, 2}, {1, 2, 0}, {0}, {1}, {2}};
    OwnedMesh flatMesh;
    // All three edges exist here, so the flag comes from the shape alone: the points lie on one
    // line and give no normal.
    ASSERT_EQ(flat.build(&flatMesh.m), KRT_OK);
    EXPECT_TRUE(flatMesh.m->triangles[0].flags & MESH_TRIANGLE_FLAGGED);
    Tables wrong = odd;
    // The points are numbered 0 to 4, so 5 is the smallest index out of range.
    wrong.gamT[0] = 5;
    OwnedMesh none;
    EXPECT_EQ(wrong.build(&none.m), KRT_ERR_ARG);
    EXPECT_EQ(none.m, nullptr);
}

// ---- The fallback on whole faces ----

// The triangles of a mesh as vertex indices, and its vertices as points.
struct MeshTables {
    std::vector<tess_check::Tri> tris;
    std::vector<tess_check::Pt> points;
    // Sum of the triangle areas in space, not in the plane of the parameters.
    double area = 0;
};

// Deleted vertices are copied too, which keeps the corner indices valid for points.
MeshTables tablesOf(const Mesh* m)
{
    MeshTables out;
    for (int k = 0; k < m->vertexcount; ++k)
        out.points.push_back({m->vertices[k].x, m->vertices[k].y, m->vertices[k].z});
    for (int t = 0; t < m->trianglecount; ++t) {
        // A flagged triangle may lack edges, and the corner lookup below needs a complete one, so
        // a flag is reported as a test failure first.
        EXPECT_FALSE(m->triangles[t].flags & MESH_TRIANGLE_FLAGGED) << t;
        const std::vector<int> c = meshtest::cornerIndices(m, t);
        out.tris.push_back({c[0], c[1], c[2]});
        const auto &a = out.points[c[0]], &b = out.points[c[1]], &d = out.points[c[2]];
        const double ux = b[0] - a[0], uy = b[1] - a[1], uz = b[2] - a[2];
        const double vx = d[0] - a[0], vy = d[1] - a[1], vz = d[2] - a[2];
        // Half the length of the cross product of two sides, which is positive for either winding:
        // triangles that fold back add to the sum instead of cancelling.
        out.area += 0.5 * std::hypot(uy * vz - uz * vy, uz * vx - ux * vz, ux * vy - uy * vx);
    }
    return out;
}

// The area of the face whose rings the text gives (see tests/tools/face_area.py); NAN when Shapely cannot run.
double shapelyArea(const std::string& rings)
{
    // mkstemp replaces the six X characters in place, so the string must be writable and holds the
    // real file name afterwards.
    std::string path = ::testing::TempDir() + "kestrova_face_XXXXXX";
    const int fd = mkstemp(path.data());
    if (fd < 0) return NAN;
    // The stream takes over the descriptor, so fclose closes both. It also flushes the text, which
    // has to be on disk before the script reads it.
    FILE* f = fdopen(fd, "w");
    std::fputs(rings.c_str(), f);
    std::fclose(f);
    // Error output is sent into the same pipe, so a message from Python meets the number parser
    // below instead of the test log.
    const std::string cmd = "/usr/bin/python3 " KESTROVA_TEST_TOOLS "/face_area.py " + path + " 2>&1";
    FILE* pipe = popen(cmd.c_str(), "r");
    double area = NAN;
    if (pipe && std::fscanf(pipe, "%lf", &area) != 1) area = NAN;
    // pclose waits for the script to end, so the file can be removed after it. The area counts
    // only if a number was read and the script exited normally with 0.
    const int rc = pipe ? pclose(pipe) : -1;
    std::remove(path.c_str());
    return WIFEXITED(rc) && WEXITSTATUS(rc) == 0 ? area : NAN;
}

using NlibFallback = TrimmedFace;

// The plane maps the unit parameter square to 10 by 10 in space, so a parameter of 0.25 is 2.5 in
// the rings passed to the script.
TEST_F(NlibFallback, PlanarFaceWithSquareAndCircularHolesIsWatertightWithShapelysArea)
{
    useSurface(surface_test::plane(stack));
    const double tol = 0.01;
    addLoop({square(0, 0, 1, 1)});
    addLoop({square(0.25, 0.25, 0.5, 0.5)});
    OwnedMesh straight;
    ASSERT_EQ(FACETTessellateFaceNlib(tol, &face, &straight.m), KRT_OK);
    MeshTables s = tablesOf(straight.m);
    auto tight = tess_check::checkWatertight(s.tris, s.points, 1e-9);
    EXPECT_EQ(tight.fault, "");
    // The rim of the square and the rim of its hole.
    EXPECT_EQ(tight.boundaryLoops, 2);
    const double straightArea = shapelyArea("0 0\n10 0\n10 10\n0 10\n\n2.5 2.5\n5 2.5\n5 5\n2.5 5\n");
    // Leaves the test here, so without Shapely the circular hole below is not tried either.
    if (std::isnan(straightArea)) GTEST_SKIP() << "python3 with shapely is not available";
    // Straight edges lose nothing to chords, so the area has to be 100 - 6.25 = 93.75 almost
    // exactly.
    EXPECT_NEAR(s.area, straightArea, 1e-9);

    // The circle of radius 0.15 about (0.7, 0.7) is (7, 7) radius 1.5 in space.
    addLoop({circle(0.7, 0.7, 0.15)});
    // The circle was added to the same face, which keeps its square hole, so this mesh has three
    // boundary loops.
    OwnedMesh both;
    ASSERT_EQ(FACETTessellateFaceNlib(tol, &face, &both.m), KRT_OK);
    MeshTables b = tablesOf(both.m);
    tight = tess_check::checkWatertight(b.tris, b.points, 1e-9);
    EXPECT_EQ(tight.fault, "");
    EXPECT_EQ(tight.boundaryLoops, 3);
    const double area = shapelyArea("0 0\n10 0\n10 10\n0 10\n\n2.5 2.5\n5 2.5\n5 5\n2.5 5\n\ncircle 7 7 1.5\n");
    // Chords cut off at most the tolerance across the circle's length: the mesh is larger by no more than that.
    EXPECT_GT(b.area, area);
    // The bound is about 0.094: a circumference of 9.42 times the tolerance 0.01.
    EXPECT_LT(b.area - area, 2 * nlib_test::kPi * 1.5 * tol);
    // Every boundary point of the hole lies on the circle (to single precision).
    int onCircle = 0;
    // The distance is compared within 1e-6 because the vertices went through single precision,
    // where neighbouring values just above 8 lie about 9.5e-7 apart.
    for (const auto& p : b.points)
        if (std::fabs(std::hypot(p[0] - 7, p[1] - 7) - 1.5) < 1e-6) ++onCircle;
    EXPECT_GE(onCircle, 8);
}

// A curved surface adds two questions the plane cannot answer: how far the triangles lie from the
// surface, and how far the hole's straight edges lie from the circle carried onto it. Both need
// parameter values, which the mesh does not give, so the tessellator is run a second time.
TEST_F(NlibFallback, BicubicFaceWithCircularHoleIsWatertightAndWithinTheTolerance)
{
    useSurface(surface_test::bump(stack));
    const double tol = 0.005;
    addLoop({square(0, 0, 1, 1)});
    addLoop({circle(0.5, 0.5, 0.2)});
    OwnedMesh mesh;
    ASSERT_EQ(FACETTessellateFaceNlib(tol, &face, &mesh.m), KRT_OK);
    EXPECT_EQ(mesh.m->face, nullptr);
    MeshTables t = tablesOf(mesh.m);
    const auto tight = tess_check::checkWatertight(t.tris, t.points, 1e-7);
    EXPECT_EQ(tight.fault, "");
    EXPECT_EQ(tight.boundaryLoops, 2);

    // The same tessellation's (u, v) points, read through the same calls, measure the mesh's triangles.
    TrimArraysOut in;
    ASSERT_EQ(in.build(&face, stack), KRT_OK);
    double *u = nullptr, *v = nullptr;
    int hPoints = -1;
    NlibTessellation *triangulation = nullptr, *companion = nullptr;
    // The tolerances are those of the first try above, 1e-9 being the third. The points must come
    // out in the same number and order, since they are paired with the mesh vertices by index.
    ASSERT_EQ(FACETRunNlibTessellator(in.surface, in.outer, in.inner, in.hOuter, in.hOuterCurves, in.hInner,
                                      in.hInnerCurves, tol, tol, 1e-9, &u, &v, &hPoints, &triangulation, &companion,
                                      stack),
              KRT_OK);
    // hPoints is a highest index, so the number of points is one more.
    ASSERT_EQ(hPoints + 1, mesh.m->vertexcount);
    std::vector<double> uv;
    for (int k = 0; k <= hPoints; ++k) {
        uv.push_back(u[k]);
        uv.push_back(v[k]);
        const Point3 p = surface_test::at(surface, u[k], v[k]);
        EXPECT_NEAR(mesh.m->vertices[k].x, p.x, 1e-6);
        EXPECT_NEAR(mesh.m->vertices[k].z, p.z, 1e-6);
    }
    std::vector<int> ids;
    for (const auto& tri : t.tris) ids.insert(ids.end(), tri.begin(), tri.end());
    // Allows a tenth above the tolerance, 0.0055 here.
    EXPECT_LE(facet_deviation::largestDeviation(surface.surface, uv, ids, 10), 1.1 * tol);
    // The hole's edges on the surface stay within the tolerance of the circle there: sampled between neighbours.
    for (const auto& tri : t.tris)
        for (int k = 0; k < 3; ++k) {
            const int a = tri[k], b = tri[(k + 1) % 3];
            const double ra = std::hypot(u[a] - 0.5, v[a] - 0.5), rb = std::hypot(u[b] - 0.5, v[b] - 0.5);
            // Keeps only edges with both ends on the hole's circle of radius 0.2 in the parameter
            // plane. The narrow bound works because u and v are doubles that were not rounded to
            // float.
            if (std::fabs(ra - 0.2) > 1e-12 || std::fabs(rb - 0.2) > 1e-12) continue;
            // Subtracting 1.0 from each sum gives twice the offset of the middle from the centre
            // (0.5, 0.5), and atan2 ignores the factor. For (0.7, 0.5) and (0.5, 0.7) both
            // differences are 0.2, so the angle is 45 degrees.
            const double mid = std::atan2(v[a] + v[b] - 1.0, u[a] + u[b] - 1.0);
            const Point3 onCurve = surface_test::at(surface, 0.5 + 0.2 * std::cos(mid), 0.5 + 0.2 * std::sin(mid));
            const Point3 pa = surface_test::at(surface, u[a], v[a]), pb = surface_test::at(surface, u[b], v[b]);
            const Point3 chordMid{(pa.x + pb.x) / 2, (pa.y + pb.y) / 2, (pa.z + pb.z) / 2};
            EXPECT_LE(std::hypot(onCurve.x - chordMid.x, onCurve.y - chordMid.y, onCurve.z - chordMid.z), 1.1 * tol);
        }
}

// Loops that cannot bound an area end in KRT_ERR_FAIL with no mesh. The first face has a hole that
// reaches from 0.8 to 1.2 in u and so crosses the outer edge at 1.
TEST_F(NlibFallback, CrossingOrCollapsedLoopsFailEveryTry)
{
    useSurface(surface_test::plane(stack));
    addLoop({square(0, 0, 1, 1)});
    addLoop({square(0.8, 0.4, 1.2, 0.6)});
    OwnedMesh crossing;
    EXPECT_EQ(FACETTessellateFaceNlib(0.01, &face, &crossing.m), KRT_ERR_FAIL);
    EXPECT_EQ(crossing.m, nullptr);

    // Put together by hand, because the fixture's own face already holds the crossing loops.
    NlibFace collapsed{};
    collapsed.surface = &surface;
    collapsed.loops = pointerRing();
    NlibLoop loop{};
    loop.trims = pointerRing();
    NlibTrim trim{};
    // Runs out to (0.6, 0.2) and back along the same line, so the loop is closed but encloses
    // nothing.
    trim.paramCurve = plain({{0.2, 0.2, 0}, {0.6, 0.2, 0}, {0.2, 0.2, 0}});
    // The ring's elements are pointers, so LSTAppend is given the address of a pointer variable
    // and not that of the trim itself.
    NlibTrim* trimPtr = &trim;
    LSTAppend(loop.trims, &trimPtr);
    NlibLoop* loopPtr = &loop;
    LSTAppend(collapsed.loops, &loopPtr);
    OwnedMesh none;
    EXPECT_EQ(FACETTessellateFaceNlib(0.01, &collapsed, &none.m), KRT_ERR_FAIL);
    EXPECT_EQ(none.m, nullptr);
    // Both rings were made in this test and are released here; the loop and the trim are local
    // variables.
    LSTDestroy(&loop.trims);
    LSTDestroy(&collapsed.loops);
}

} // namespace
