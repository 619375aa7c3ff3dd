/*
 * Checks the cutting of a flat outline into triangles by clipping one corner at a time.
 * TRITriangulateTrace works on a copy, turned round if it runs clockwise, and returns an index
 * array of its own; TRIClipTraceEars works directly on a tagged trace, uses it up and appends to
 * an array the caller has created. Indices are the tags of the points, so for a clockwise outline
 * they count from the caller's last point. The tests compare exact indices for small shapes and
 * rely on areas, positions and an outside check for larger ones.
 */
#include "kernel/contours/trace_ear_clip.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "kernel/curves/trace_walk.h"
#include "kernel/foundation/status.h"
#include "tests/kernel/kernel_test_support.h"
#include "tests/kernel/triangulation_fixture.h"

using namespace kestrova_test;

namespace {

// Reads the data as int without checking the element size, so the array must exist and hold ints.
std::vector<int> indicesOf(const ElemArray* a)
{
    const int* data = static_cast<const int*>(a->data);
    return std::vector<int>(data, data + a->count);
}

// An open trace through the points (no closing repeat) whose points carry their position in the list as tag.
Trace* taggedTrace(const std::vector<Point3>& pts)
{
    Trace* trace = makePolyline(pts);
    int tag = 0;
    TRACEForEachPoint(trace, [&tag](TracePt* pt) { TRISetTracePointTag(pt, tag++); });
    return trace;
}

// Measured in the xy plane and positive for a counter-clockwise triangle: (0,0), (1,0), (0,1)
// gives 0.5.
double signedArea(const Point3& a, const Point3& b, const Point3& c)
{
    return 0.5 * ((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x));
}

double shoelaceAreaOfPoints(const std::vector<Point3>& pts)
{
    double s = 0;
    for (size_t i = 0; i < pts.size(); ++i) {
        const Point3& a = pts[i];
        // The index wraps round, so the closing segment is counted although the first point is not
        // repeated.
        const Point3& b = pts[(i + 1) % pts.size()];
        s += a.x * b.y - a.y * b.x;
    }
    return 0.5 * s;
}

} // namespace

TEST(TraceEarClip, SquaresGiveTheirTrianglesInCuttingOrder)
{
    // The expected capacity is 3 * (points - 2) with a closing repeat counted as a point: four
    // points give 6 and five give 9, although both squares yield six indices.
    struct Case {
        const char* name;
        std::vector<TP> points;
        std::vector<int> want;
        int capacity;
    };
    const Case cases[] = {
        // The second triangle is cut because its diagonal's midpoint lies on the trace.
        {"counter-clockwise unit square", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {0, 1, 3, 1, 2, 3}, 6},
        // Reversed, the copy runs (0,0) (1,0) (1,1) (0,1) (0,0): the repeat's tag 4 never occurs but counts in the room.
        {"clockwise closed square", {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}, {0, 0, 0}}, {0, 1, 3, 1, 2, 3}, 9},
        // The repeat is dropped before the first pass.
        {"counter-clockwise closed square",
         {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}},
         {0, 1, 3, 1, 2, 3},
         9},
        {"triangle", {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}}, {0, 1, 2}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OwnedTrace trace(c.points);
        const std::vector<Point3> before = positionsOf(trace.t);
        OwnedArray<int> out;
        ASSERT_EQ(TRITriangulateTrace(trace.t, &out.a), KRT_OK);
        ASSERT_NE(out.a, nullptr);
        EXPECT_EQ(indicesOf(out.a), c.want);
        EXPECT_EQ(out.a->capacity, c.capacity);
        EXPECT_EQ(positionsOf(trace.t).size(), before.size()) << "the caller's trace is not changed";
    }
}

TEST(TraceEarClip, ClockwiseTagsNameTheCallersPointsFromTheEnd)
{
    const std::vector<Point3> pts = {{0, 0, 0}, {0, 2, 0}, {1, 1, 0}, {2, 2, 0}, {2, 0, 0}};
    OwnedTrace trace(makePolyline(pts));
    OwnedArray<int> out;
    ASSERT_EQ(TRITriangulateTrace(trace.t, &out.a), KRT_OK);
    ASSERT_EQ(out.count(), 9);
    const int n = static_cast<int>(pts.size());
    double sum = 0;
    for (int t = 0; t < 3; ++t) {
        // Tag k belongs to the reversed copy, so the caller's point is n - 1 - k: with five
        // points, tag 0 is (2,0) and tag 4 is (0,0).
        const double a = signedArea(pts[n - 1 - out[3 * t]], pts[n - 1 - out[3 * t + 1]], pts[n - 1 - out[3 * t + 2]]);
        EXPECT_GT(a, 0) << "triangle " << t << " runs counter-clockwise in the caller's points";
        sum += a;
    }
    // The outline runs clockwise and has a signed area of -3, while its three triangles run
    // counter-clockwise and add up to 3, hence the minus sign.
    EXPECT_NEAR(sum, -shoelaceAreaOfPoints(pts), 1e-12);
}

TEST(TraceEarClip, ShortTracesAndBadArguments)
{
    ElemArray* out = nullptr;
    EXPECT_EQ(TRITriangulateTrace(nullptr, &out), KRT_ERR_ARG);
    OwnedTrace two({{0, 0, 0}, {1, 0, 0}});
    // Too few points for a triangle is a success without an array, so a caller has to check the
    // pointer as well as the status.
    EXPECT_EQ(TRITriangulateTrace(two.t, &out), KRT_OK);
    EXPECT_EQ(out, nullptr) << "no array for two points";
    EXPECT_EQ(TRITriangulateTrace(two.t, nullptr), KRT_ERR_ARG);
    EXPECT_EQ(TRIClipTraceEars(nullptr, nullptr), KRT_ERR_ARG);
}

TEST(TraceEarClip, ClassesOfAPoint)
{
    const Point3 o{0, 0, 0};
    struct Case {
        Point3 prev, next;
        int want;
    };
    // The class follows the turn from prev through the origin to next. Coming down from (0,1) and
    // leaving to (1,0) is a left turn, hence convex; swapping the two neighbours makes it reflex.
    // A neighbour at the point itself has no direction and is degenerate.
    const Case cases[] = {
        {{0, 1, 0}, {1, 0, 0}, TRI_TRACE_CONVEX},
        {{1, 0, 0}, {0, 1, 0}, TRI_TRACE_REFLEX},
        {{-1, 0, 0}, {1, 0, 0}, TRI_TRACE_COLLINEAR},
        {{0, 0, 0}, {1, 0, 0}, TRI_TRACE_DEGENERATE},
        // The length is measured in space: a vertical neighbour is not degenerate, only collinear in plan.
        {{0, 0, 1}, {1, 0, 0}, TRI_TRACE_COLLINEAR},
    };
    for (const Case& c : cases) EXPECT_EQ(TRIClassifyTracePoint(&c.prev, &o, &c.next), c.want);
}

// A U whose notch is bounded by the closing segment, from every start point: a diagonal across that segment would
// make a triangle outside the trace.
TEST(TraceEarClip, EveryStartOfANotchedOutlineStaysInside)
{
    const std::vector<Point3> u = {{0, 0, 0}, {3, 0, 0},   {3, 3, 0}, {2, 3, 0},
                                   {2, 1, 0}, {1, 1.5, 0}, {1, 3, 0}, {0, 3, 0}};
    const int n = static_cast<int>(u.size());
    for (int start = 0; start < n; ++start) {
        SCOPED_TRACE(start);
        std::vector<Point3> pts;
        // Rotates the outline so that each corner takes a turn as the first point, which moves the
        // closing segment to each of the eight sides in turn.
        for (int i = 0; i < n; ++i) pts.push_back(u[(start + i) % n]);
        OwnedTrace trace(taggedTrace(pts));
        OwnedArray<int> out;
        ASSERT_EQ(ARRCreate(sizeof(int), 3, 3, &out.a), KRT_OK);
        ASSERT_EQ(TRIClipTraceEars(trace.t, out.a), KRT_OK);
        ASSERT_EQ(out.count(), 3 * (n - 2));
        double sum = 0;
        for (int t = 0; t < n - 2; ++t) {
            const Point3 &a = pts[out[3 * t]], &b = pts[out[3 * t + 1]], &c = pts[out[3 * t + 2]];
            const Point3 centroid{(a.x + b.x + c.x) / 3, (a.y + b.y + c.y) / 3, 0};
            // The notch lies between x = 1 and x = 2, and its sloping floor is at 1.25 halfway
            // across. This check is needed beside the sum below: cutting corners one by one keeps
            // the signed sum equal to the outline's area even if a triangle lies outside.
            EXPECT_FALSE(centroid.x > 1 && centroid.x < 2 && centroid.y > 1.25) << "triangle " << t << " in the notch";
            sum += signedArea(a, b, c);
        }
        // The sum is 7.25 for each start: the 3 by 3 square less the notch of 1.75.
        EXPECT_NEAR(sum, shoelaceAreaOfPoints(pts), 1e-12);
        // Clipping stops at the last two points, so a trace passed here is used up. A caller who
        // still needs it has to pass a copy.
        EXPECT_EQ(LSTCount(trace.t), 2) << "clipped points leave the trace";
    }
}

TEST(TraceEarClip, SelfTouchingOutlineEndsWithoutAllTriangles)
{
    // Two squares sharing the corner (1,1), walked as one outline through it twice.
    const std::vector<Point3> pts = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {2, 1, 0},
                                     {2, 2, 0}, {1, 2, 0}, {1, 1, 0}, {0, 1, 0}};
    OwnedTrace trace(taggedTrace(pts));
    OwnedArray<int> out;
    ASSERT_EQ(ARRCreate(sizeof(int), 3, 3, &out.a), KRT_OK);
    // Running out of corners to cut is not an error. The status stays KRT_OK, and only the count
    // can show that fewer than six triangles were found.
    EXPECT_EQ(TRIClipTraceEars(trace.t, out.a), KRT_OK);
    EXPECT_EQ(out.count() % 3, 0);
    EXPECT_LE(out.count(), 3 * (static_cast<int>(pts.size()) - 2));
}

TEST(TraceEarClip, RandomSimplePolygonsAgainstShapely)
{
    // The fixed seed repeats the same random sequence on each run, so a failure can be reproduced.
    std::mt19937 rng(20261214);
    std::vector<std::vector<Point3>> polygons;
    std::vector<std::vector<Triangle>> triangles;
    for (int n : {5, 9, 40, 120, 300}) {
        for (int kind = 0; kind < 4; ++kind) {
            // Odd kinds run clockwise; kinds 0 and 1 are stars, 2 and 3 monotone outlines. With
            // five sizes this gives 20 polygons.
            const bool clockwise = kind & 1;
            const std::vector<Point3> pts =
                kind < 2 ? starPolygon(rng, n, clockwise) : monotonePolygon(rng, n, clockwise);
            OwnedTrace trace(makePolyline(pts));
            OwnedArray<int> out;
            ASSERT_EQ(TRITriangulateTrace(trace.t, &out.a), KRT_OK);
            const int m = static_cast<int>(pts.size());
            ASSERT_EQ(out.count(), 3 * (m - 2)) << "n " << n << " kind " << kind;
            std::vector<Triangle> tris = trianglesOf(static_cast<const int*>(out.a->data), out.count());
            // Brings the indices of a clockwise outline back to the caller's points, as tag k
            // stands for point m - 1 - k.
            if (clockwise)
                for (Triangle& t : tris)
                    for (int& i : t) i = m - 1 - i;
            polygons.push_back(pts);
            triangles.push_back(tris);
        }
    }
    // The two lists run in parallel, one set of triangles for each polygon, and are checked
    // together in a single call after the loops.
    expectProperTriangulations(polygons, triangles);
}
