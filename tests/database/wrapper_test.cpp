// Kernel wrappers: the curve polyline (lines, arcs and circles within the
// chord tolerance, joins once, one array per thread), surface outlines,
// duplicates that share nothing, and wrappers holding nothing.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <thread>
#include <vector>

#include "database/GCurve.h"
#include "database/GSurface.h"
#include "database/model_fixtures.h"

using kestrova_test::positionsOf;
using model_test::TP;

namespace {

std::vector<Point3> arrayPoints(const ElemArray* array)
{
    const Point3* p = static_cast<const Point3*>(array->data);
    return std::vector<Point3>(p, p + array->count);
}

double distance(const Point3& a, const Point3& b) { return std::hypot(a.x - b.x, a.y - b.y, a.z - b.z); }

// Every point lies on the circle about `centre` of radius r, and every chord stays within the chord tolerance.
void expectOnCircleWithin(const std::vector<Point3>& points, const Point3& centre, double r, double tolerance)
{
    for (const Point3& p : points) EXPECT_NEAR(distance(p, centre), r, 1e-9);
    for (std::size_t k = 1; k < points.size(); ++k) {
        const double half = distance(points[k - 1], points[k]) / 2;
        const double sagitta = r - std::sqrt(r * r - half * half);
        EXPECT_LE(sagitta, tolerance * (1 + 1e-9)) << k;
    }
}

// A polyline array freed at the end of a test (a surface's polylines belong to the caller).
struct OwnedPoints {
    ElemArray* array = nullptr;
    OwnedPoints() = default;
    OwnedPoints(const OwnedPoints&) = delete;
    OwnedPoints& operator=(const OwnedPoints&) = delete;
    ~OwnedPoints() { ARRFree(array); }
};

} // namespace

TEST(CurveWrapper, PolylineOfLinesAndPoints)
{
    struct Case {
        const char* name;
        std::vector<TP> points;
        std::vector<Point3> polyline;
    };
    const Case cases[] = {
        {"two lines", {{0, 0}, {1, 0}, {1, 2, 3}}, {{0, 0, 0}, {1, 0, 0}, {1, 2, 3}}},
        {"one point", {{4, 5, 6}}, {{4, 5, 6}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GCurve wrapper(model_test::makeTrace(c.points));
        ElemArray* out = nullptr;
        wrapper.Tessellate(0.01, &out);
        ASSERT_NE(out, nullptr);
        const std::vector<Point3> got = arrayPoints(out);
        ASSERT_EQ(got.size(), c.polyline.size());
        for (std::size_t k = 0; k < got.size(); ++k) EXPECT_EQ(distance(got[k], c.polyline[k]), 0.0) << k;
    }
}

TEST(CurveWrapper, ArcsAndCirclesWithinTheChordTolerance)
{
    // (Tolerances the stroking reaches before its cap of 99 segments per arc binds.)
    for (double tolerance : {0.5, 0.1, 0.01}) {
        SCOPED_TRACE(tolerance);
        // A line, then a half circle of radius 2 about (2, 0): the join (0, 0) appears once.
        GCurve lineArc(model_test::makeTrace({{-1, 0}, {0, 0}, {2, 2, 0, true}, {4, 0}}));
        ElemArray* out = nullptr;
        lineArc.Tessellate(tolerance, &out);
        ASSERT_NE(out, nullptr);
        std::vector<Point3> got = arrayPoints(out);
        ASSERT_GT(got.size(), 4u);
        EXPECT_EQ(distance(got[0], {-1, 0, 0}), 0.0);
        EXPECT_EQ(distance(got[1], {0, 0, 0}), 0.0);
        EXPECT_GT(distance(got[2], got[1]), 1e-9); // not repeated
        EXPECT_NEAR(distance(got.back(), {4, 0, 0}), 0.0, 1e-12);
        expectOnCircleWithin(std::vector<Point3>(got.begin() + 1, got.end()), {2, 0, 0}, 2.0, tolerance);

        GCurve circle(model_test::makeCircle(1, -1, 5, 2));
        circle.Tessellate(tolerance, &out);
        got = arrayPoints(out);
        ASSERT_GT(got.size(), 4u);
        EXPECT_NEAR(distance(got.front(), got.back()), 0.0, 1e-12);
        expectOnCircleWithin(got, {1, -1, 2}, 5.0, tolerance);
    }
}

TEST(CurveWrapper, OneSharedArrayPerThread)
{
    GCurve first(model_test::makeTrace({{0, 0}, {1, 0}}));
    GCurve second(model_test::makeTrace({{5, 5}, {6, 5}, {7, 5}}));
    ElemArray* a = nullptr;
    ElemArray* b = nullptr;
    first.Tessellate(0.01, &a);
    second.Tessellate(0.01, &b);
    EXPECT_EQ(a, b); // the second call overwrites the first result
    EXPECT_EQ(b->count, 3);

    // Two threads at once each keep their own result.
    auto tessellateOften = [](GCurve* curve, int points, double x, bool* ok) {
        for (int n = 0; n < 2000 && *ok; ++n) {
            ElemArray* out = nullptr;
            curve->Tessellate(0.01, &out);
            *ok = out && out->count == points && static_cast<Point3*>(out->data)[0].x == x;
        }
    };
    bool firstOk = true, secondOk = true;
    std::thread worker(tessellateOften, &first, 2, 0.0, &firstOk);
    tessellateOften(&second, 3, 5.0, &secondOk);
    worker.join();
    EXPECT_TRUE(firstOk);
    EXPECT_TRUE(secondOk);
}

TEST(CurveWrapper, WithoutATraceNothingIsWrittenOrDuplicated)
{
    GCurve empty;
    ElemArray* sentinel = reinterpret_cast<ElemArray*>(&empty);
    ElemArray* out = sentinel;
    empty.Tessellate(0.01, &out);
    EXPECT_EQ(out, sentinel);
    EXPECT_EQ(empty.Duplicate(), nullptr);
    Point3 start{}, middle{}, tangent{};
    EXPECT_FALSE(empty.GetDirectionMarks(&start, &middle, &tangent));
    EXPECT_EQ(empty.IsValid(), 1);
}

TEST(CurveWrapper, DuplicateSharesNothing)
{
    GCurve source(model_test::makeTrace({{0, 0}, {3, 0}, {3, 4}}));
    std::unique_ptr<GObject> copy(source.Duplicate());
    auto* twin = dynamic_cast<GCurve*>(copy.get());
    ASSERT_NE(twin, nullptr);
    ASSERT_NE(twin->GetTrace(), source.GetTrace());
    const Point3 offset{0, 0, 1};
    twin->Move(&offset);
    EXPECT_EQ(positionsOf(source.GetTrace())[2].z, 0.0);
    EXPECT_EQ(positionsOf(twin->GetTrace())[2].z, 1.0);

    // Direction marks: the start, the middle by length (3.5 along: (3, 0.5)) and the tangent there.
    Point3 start{}, middle{}, tangent{};
    ASSERT_TRUE(source.GetDirectionMarks(&start, &middle, &tangent));
    EXPECT_NEAR(distance(start, {0, 0, 0}), 0.0, 1e-12);
    EXPECT_NEAR(distance(middle, {3, 0.5, 0}), 0.0, 1e-12);
    EXPECT_NEAR(distance(tangent, {0, 1, 0}), 0.0, 1e-12);
}

TEST(SurfaceWrapper, OutlineOfAFlatGridAndNoneOfAClosedMesh)
{
    GSurface grid(meshtest::fromArrays(model_test::flatGrid(3, 2)));
    OwnedPoints outline;
    grid.Tessellate(0.01, &outline.array);
    ASSERT_NE(outline.array, nullptr);
    const std::vector<Point3> got = arrayPoints(outline.array);
    // The ten boundary vertices, closed: the first repeated at the end; no inner vertex.
    ASSERT_EQ(got.size(), 11u);
    EXPECT_EQ(distance(got.front(), got.back()), 0.0);
    for (const Point3& p : got) EXPECT_TRUE(p.x == 0 || p.x == 3 || p.y == 0 || p.y == 2) << p.x << " " << p.y;
    for (double x = 0; x <= 3; ++x)
        for (double y = 0; y <= 2; ++y) {
            if (x > 0 && x < 3 && y > 0 && y < 2) continue;
            bool found = false;
            for (const Point3& p : got) found = found || distance(p, {x, y, 0}) == 0.0;
            EXPECT_TRUE(found) << x << " " << y;
        }

    GSurface cube(meshtest::fromArrays(meshtest::kCube));
    ElemArray* sentinel = reinterpret_cast<ElemArray*>(&cube);
    ElemArray* out = sentinel;
    cube.Tessellate(0.01, &out);
    EXPECT_EQ(out, sentinel);

    GSurface empty;
    empty.Tessellate(0.01, &out);
    EXPECT_EQ(out, sentinel);
    EXPECT_EQ(empty.Duplicate(), nullptr);
}

TEST(SurfaceWrapper, BoundaryPolylinesOneNodePerRegion)
{
    // Two unit squares apart in one mesh: two boundary regions.
    meshtest::Arrays two = meshtest::kUnitSquare;
    for (const Point3& p : meshtest::kUnitSquare.points) two.points.push_back({p.x + 5, p.y, 0});
    for (int32_t i : meshtest::kUnitSquare.indices) two.indices.push_back(i + 4);
    GSurface surface(meshtest::fromArrays(two));

    PolylineNode* tail = static_cast<PolylineNode*>(std::calloc(1, sizeof(PolylineNode)));
    PolylineNode first{tail, nullptr};
    TraceList regions = nullptr;
    surface.GetBoundaryPolylines(0.01, &first, &regions);
    ASSERT_NE(regions, nullptr);
    EXPECT_EQ(TRACEListCount(regions), 2);
    ASSERT_NE(first.points, nullptr);
    PolylineNode* added = first.next;
    ASSERT_NE(added, tail);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->next, tail); // what followed the given node stays linked after the new node
    EXPECT_EQ(first.points->count, 5);
    EXPECT_EQ(added->points->count, 5);
    const double firstX = static_cast<Point3*>(first.points->data)[0].x;
    const double addedX = static_cast<Point3*>(added->points->data)[0].x;
    EXPECT_EQ(std::abs(firstX - addedX) >= 4, true);
    ARRFree(first.points);
    ARRFree(added->points);
    std::free(added);
    std::free(tail);
    TRACEListFree(&regions);

    // A curve hands its polyline (its thread's shared array) to the first node.
    GCurve curve(model_test::makeTrace({{0, 0}, {1, 1}}));
    PolylineNode node{nullptr, nullptr};
    curve.GetBoundaryPolylines(0.01, &node, nullptr);
    ASSERT_NE(node.points, nullptr);
    EXPECT_EQ(node.points->count, 2);
}
