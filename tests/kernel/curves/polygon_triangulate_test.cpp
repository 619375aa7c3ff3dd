/*
 * Triangulates polygons and checks the triangles against exact index lists, summed areas or a
 * geometric check of many random shapes. A polygon enters as a point array with an index array, or
 * as a trace whose points carry tags, and the helpers here turn plain vectors into those arrays.
 * Pipeline lets the same case run through the cleaning and the non-cleaning entry point. The
 * result lands in a TriPolygon that the first successful start creates and later runs refill, so
 * its indices have to be read before the next run. They come in threes, with the degenerateCount
 * zero-area triangles at the back.
 */
#include "kernel/curves/polygon_triangulate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "kernel/curves/trace_walk.h"
#include "kernel/foundation/status.h"
#include "tests/kernel/kernel_test_support.h"
#include "tests/kernel/triangulation_fixture.h"

using namespace kestrova_test;

namespace {

// A TriPolygon freed at the end of the test.
struct OwnedPolygon {
    // Starts null so that the first run creates the record; later runs given the same pointer
    // refill it.
    TriPolygon* p = nullptr;
    OwnedPolygon() = default;
    OwnedPolygon(const OwnedPolygon&) = delete;
    OwnedPolygon& operator=(const OwnedPolygon&) = delete;
    ~OwnedPolygon() { TRIFree(&p); }
};

ElemArray* pointArray(const std::vector<Point3>& pts)
{
    ElemArray* a = nullptr;
    // The size asked for is one more than the number of points, so the empty array of the failure
    // test still asks for more than 0.
    EXPECT_EQ(ARRCreate(sizeof(Point3), static_cast<int>(pts.size()) + 1, 0, &a), KRT_OK);
    for (const Point3& p : pts) EXPECT_EQ(ARRAppend(&p, a), KRT_OK);
    return a;
}

ElemArray* indexArray(const std::vector<int>& idx)
{
    ElemArray* a = nullptr;
    EXPECT_EQ(ARRCreate(sizeof(int), static_cast<int>(idx.size()) + 1, 0, &a), KRT_OK);
    for (int i : idx) EXPECT_EQ(ARRAppend(&i, a), KRT_OK);
    return a;
}

std::vector<int> sequence(int n)
{
    std::vector<int> idx(n);
    for (int i = 0; i < n; ++i) idx[i] = i;
    return idx;
}

// Copies the indices out, so the result no longer depends on the polygon being kept.
std::vector<int> indicesOf(const TriPolygon* p)
{
    const int* data = static_cast<const int*>(p->indices->data);
    return std::vector<int>(data, data + p->indices->count);
}

using Pipeline = int (*)(ElemArray*, ElemArray*, TriPolygon**);

// Works on x and y and ignores z; positive when a, b, c run counter-clockwise.
double signedArea(const Point3& a, const Point3& b, const Point3& c)
{
    return 0.5 * ((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x));
}

const std::vector<Point3> kSquare = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
const std::vector<Point3> kSquareWithMid = {{0, 0, 0}, {0.5, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};

} // namespace

TEST(PolygonTriangulate, IndexArraysOfSmallPolygons)
{
    struct Case {
        const char* name;
        Pipeline run;
        std::vector<Point3> points;
        std::vector<int> order;
        std::vector<int> want;
        int degenerate;
    };
    // The triangles run against the input: the square 0, 1, 2, 3 is counter-clockwise and (3, 2,
    // 1) clockwise. Five points without cleaning give 5 - 2 = 3 proper triangles; with cleaning
    // the collinear vertex leaves two proper ones and a zero-area one, so there are nine indices
    // either way.
    const Case cases[] = {
        // Vertex 0 is cut first as (3, 1, 0); the head's triangle then goes to the front.
        {"square, cleaning", TRITriangulateArrays, kSquare, {0, 1, 2, 3}, {3, 2, 1, 3, 1, 0}, 0},
        {"square, no cleaning", TRITriangulateArraysNoClean, kSquare, {0, 1, 2, 3}, {3, 2, 1, 3, 1, 0}, 0},
        // The collinear vertex 1 becomes the zero-area triangle (1, 2, 0) at the back.
        {"square with a mid point, cleaning",
         TRITriangulateArrays,
         kSquareWithMid,
         {0, 1, 2, 3, 4},
         {4, 3, 2, 4, 2, 0, 1, 2, 0},
         1},
        // Kept, the collinear vertex is cut once its neighbour's cut has made it convex.
        {"square with a mid point, no cleaning",
         TRITriangulateArraysNoClean,
         kSquareWithMid,
         {0, 1, 2, 3, 4},
         {4, 3, 2, 4, 2, 1, 4, 1, 0},
         0},
        {"triangle, cleaning", TRITriangulateArrays, {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}}, {0, 1, 2}, {2, 1, 0}, 0},
        {"triangle, no cleaning",
         TRITriangulateArraysNoClean,
         {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}},
         {0, 1, 2},
         {2, 1, 0},
         0},
        // Two equal points: one zero-area triangle that names the later point first.
        {"repeated corner",
         TRITriangulateArrays,
         {{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}},
         {0, 1, 2, 3, 4},
         {4, 3, 1, 4, 1, 0, 2, 3, 1},
         1},
        // The caller's indices, not positions, go into the triangles.
        {"square through a permuted index array",
         TRITriangulateArrays,
         {{1, 1, 0}, {0, 0, 0}, {0, 1, 0}, {1, 0, 0}},
         {1, 3, 0, 2},
         {2, 0, 3, 2, 3, 1},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OwnedArray<Point3> pts(pointArray(c.points));
        OwnedArray<int> idx(indexArray(c.order));
        OwnedPolygon poly;
        ASSERT_EQ(c.run(pts.a, idx.a, &poly.p), KRT_OK);
        EXPECT_EQ(indicesOf(poly.p), c.want);
        EXPECT_EQ(poly.p->degenerateCount, c.degenerate);
    }
}

TEST(PolygonTriangulate, ClosedTracePointsUseTheirValuesAsIndices)
{
    OwnedTrace trace(makeSquare(0, 0, 1));
    // The closed square repeats its first corner, so five points get the tags 10 to 14, and 10 and
    // 14 lie at the same place.
    int tag = 10;
    TRACEForEachPoint(trace.t, [&tag](TracePt* pt) { TRISetTracePointTag(pt, tag++); });
    OwnedPolygon poly;
    ASSERT_EQ(TRITriangulateTracePoints(trace.t, &poly.p), KRT_OK);
    // The first point (10) meets the closing repeat before it and goes as a zero-area triangle naming it first.
    EXPECT_EQ(indicesOf(poly.p), (std::vector<int>{14, 13, 12, 14, 12, 11, 10, 11, 14}));
    EXPECT_EQ(poly.p->degenerateCount, 1);
}

TEST(PolygonTriangulate, ClockwiseAndTiltedPolygons)
{
    // An L, clockwise in XY, then the same L tilted out of the XY plane.
    const std::vector<Point3> l = {{0, 0, 0}, {0, 3, 0}, {1, 3, 0}, {1, 1, 0}, {3, 1, 0}, {3, 0, 0}};
    std::vector<Point3> tilted;
    // Turns the L about the x axis and lifts it by 2. As 0.6 * 0.6 + 0.8 * 0.8 = 1, lengths and
    // angles stay as they were.
    for (const Point3& p : l) tilted.push_back({p.x, p.y * 0.6, p.y * 0.8 + 2.0});
    for (Pipeline run : {TRITriangulateArrays, TRITriangulateArraysNoClean}) {
        // The braced list needs entries of one type; tilted is not const, so its address is cast
        // to match that of l.
        for (const std::vector<Point3>* pts : {&l, static_cast<const std::vector<Point3>*>(&tilted)}) {
            OwnedArray<Point3> pa(pointArray(*pts));
            OwnedArray<int> idx(indexArray(sequence(6)));
            OwnedPolygon poly;
            ASSERT_EQ(run(pa.a, idx.a, &poly.p), KRT_OK);
            ASSERT_EQ(poly.p->indices->count, 12);
            double sum = 0;
            for (int t = 0; t < 4; ++t) {
                const int* tri = static_cast<const int*>(poly.p->indices->data) + 3 * t;
                // Areas are taken from the flat L for the tilted one too, because the indices name
                // the same corners in both.
                const double a = signedArea(l[tri[0]], l[tri[1]], l[tri[2]]);
                EXPECT_GT(a, 0) << "ear triangles run against the clockwise input";
                sum += a;
            }
            // The L is a 1 by 3 bar and a 2 by 1 bar: 3 + 2 = 5.
            EXPECT_NEAR(sum, 5.0, 1e-12);
        }
    }
}

TEST(PolygonTriangulate, FailuresAndReuse)
{
    OwnedArray<Point3> line(pointArray({{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {3, 3, 3}}));
    OwnedArray<int> four(indexArray(sequence(4)));
    OwnedArray<int> two(indexArray(sequence(2)));
    OwnedArray<int> outside(indexArray({0, 1, 4}));
    OwnedArray<Point3> none(pointArray({}));
    OwnedPolygon poly;
    EXPECT_EQ(TRITriangulateArrays(nullptr, four.a, &poly.p), KRT_ERR_ARG);
    EXPECT_EQ(TRITriangulateArrays(line.a, four.a, nullptr), KRT_ERR_ARG);
    EXPECT_EQ(TRITriangulateArraysNoClean(none.a, four.a, &poly.p), KRT_ERR_ARG);
    EXPECT_EQ(TRITriangulateArrays(line.a, outside.a, &poly.p), KRT_ERR_ARG) << "an index past the point array";
    // Refused arguments leave the caller's pointer null; no record is made for them.
    EXPECT_EQ(poly.p, nullptr);
    EXPECT_EQ(TRITriangulateTracePoints(nullptr, &poly.p), KRT_ERR_ARG);

    // Collinear points and two points give no plane frame; the polygon stays, empty, at the pointer.
    EXPECT_EQ(TRITriangulateArrays(line.a, four.a, &poly.p), KRT_ERR_FAIL);
    ASSERT_NE(poly.p, nullptr);
    EXPECT_EQ(poly.p->indices->count, 0);
    EXPECT_EQ(TRITriangulateArraysNoClean(line.a, two.a, &poly.p), KRT_ERR_FAIL);

    // The same record serves the next polygon, its counts and flag reset.
    OwnedArray<Point3> square(pointArray(kSquareWithMid));
    OwnedArray<int> five(indexArray(sequence(5)));
    // This run leaves one zero-area triangle and nine indices in the record, so the plain square
    // after it shows 0 and 6 only if both were reset.
    ASSERT_EQ(TRITriangulateArrays(square.a, five.a, &poly.p), KRT_OK);
    OwnedArray<Point3> plain(pointArray(kSquare));
    ASSERT_EQ(TRITriangulateArrays(plain.a, four.a, &poly.p), KRT_OK);
    EXPECT_EQ(poly.p->degenerateCount, 0);
    EXPECT_EQ(poly.p->indices->count, 6);
    TRIFree(&poly.p);
    // Freeing clears the pointer, so the second call finds null; a null address is accepted as
    // well.
    EXPECT_EQ(poly.p, nullptr);
    TRIFree(&poly.p);
    TRIFree(nullptr);
}

TEST(PolygonTriangulate, SelfTouchingPolygonsEnd)
{
    // Two squares sharing the corner (1,1), walked through it twice; and a polygon folded back onto itself.
    const std::vector<std::vector<Point3>> shapes = {
        {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {2, 1, 0}, {2, 2, 0}, {1, 2, 0}, {1, 1, 0}, {0, 1, 0}},
        {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {2, 0, 0}, {0, 0, 0}, {0, 1, 0}},
    };
    for (Pipeline run : {TRITriangulateArrays, TRITriangulateArraysNoClean}) {
        for (const auto& shape : shapes) {
            OwnedArray<Point3> pts(pointArray(shape));
            OwnedArray<int> idx(indexArray(sequence(static_cast<int>(shape.size()))));
            OwnedPolygon poly;
            const int status = run(pts.a, idx.a, &poly.p);
            // Either status passes for such shapes. What counts is that the call returns, leaves a
            // record and has written whole triangles.
            EXPECT_TRUE(status == KRT_OK || status == KRT_ERR_FAIL) << status;
            ASSERT_NE(poly.p, nullptr);
            EXPECT_EQ(poly.p->indices->count % 3, 0);
        }
    }
}

TEST(PolygonTriangulate, RandomSimplePolygonsAgainstShapely)
{
    // The fixed seed draws the same polygons again when the test is repeated.
    std::mt19937 rng(1214);
    std::vector<std::vector<Point3>> polygons;
    std::vector<std::vector<Triangle>> triangles;
    OwnedPolygon poly; // reused across the cases, as a caller triangulating many faces would
    for (int n : {5, 12, 60, 201, 300}) {
        for (int kind = 0; kind < 4; ++kind) {
            // The lowest bit of kind picks the direction and the half it lies in picks the shape:
            // 0 and 1 are stars, 2 and 3 monotone polygons.
            const bool clockwise = kind & 1;
            const std::vector<Point3> pts =
                kind < 2 ? starPolygon(rng, n, clockwise) : monotonePolygon(rng, n, clockwise);
            const int m = static_cast<int>(pts.size());
            for (Pipeline run : {TRITriangulateArrays, TRITriangulateArraysNoClean}) {
                OwnedArray<Point3> pa(pointArray(pts));
                OwnedArray<int> idx(indexArray(sequence(m)));
                ASSERT_EQ(run(pa.a, idx.a, &poly.p), KRT_OK);
                // A simple polygon of m corners splits into m - 2 triangles, so 12 corners give
                // 10. Zero-area triangles come on top of these and are taken off before comparing.
                const int proper = poly.p->indices->count / 3 - poly.p->degenerateCount;
                ASSERT_EQ(proper, m - 2) << "n " << n << " kind " << kind;
                polygons.push_back(pts);
                // Since the zero-area triangles stand at the back, the first 3 * proper indices
                // are the proper ones.
                triangles.push_back(trianglesOf(static_cast<const int*>(poly.p->indices->data), 3 * proper));
            }
        }
    }
    // One call after the loops covers 5 sizes, 4 kinds and 2 pipelines, 40 triangulations
    // together.
    expectProperTriangulations(polygons, triangles);
}
