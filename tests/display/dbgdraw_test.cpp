/*
 * Checks that the debug drawing and view query hooks leave their point arguments unread and
 * unchanged, and that the queries give fixed answers. One helper sends a pair of pointers through
 * the drawing hooks, and the tests call it with null, unreadable and ordinary points, from one
 * thread and from several. Projection must write VIEW_NO_PROJECTION to the outputs it is given,
 * which the pick test then has to reject, and the edge query must answer 0. The last test covers
 * the separate mapping from line weight to width.
 */
#include "display/dbgdraw.h"
#include "display/gldraw.h"
#include "display/viewhooks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

// Addresses no hook may read through: null and a pointer into the unmapped
// first page, so any dereference faults.
const Point3* const kNull = nullptr;
const Point3* const kUnmapped = reinterpret_cast<const Point3*>(std::uintptr_t{0x18});
const MeshVertex* const kUnmappedVertex = reinterpret_cast<const MeshVertex*>(std::uintptr_t{0x28});

// Swaps p and q between calls, so that one bad pointer reaches both the first and the second place
// of the two-point hooks.
void callEveryHook(const Point3* p, const Point3* q, int colour)
{
    DBGDRAWPoint(p);
    DBGDRAWColorPoint(colour, p);
    DBGDRAWEdge(p, q);
    DBGDRAWSegment(q, p);
    DBGDRAWLine(colour, p, q);
    DBGDRAWArc(colour, p, q, p);
    DBGDRAWExtendedArc(colour, q, p, q);
    DBGDRAWUpdate();
    VIEWSetColorIndex(colour);
}

// The pick test the mesh and trace pickers run on a projected point: the
// Chebyshev distance to the pick position, below the limit is a hit.
bool pickDistanceTestPasses(int pickX, int pickY, int projectedX, int projectedY, int limit)
{
    const int d = std::max(std::abs(pickX - projectedX), std::abs(pickY - projectedY));
    return d < limit;
}

} // namespace

TEST(DebugDrawHooks, IgnoreNullAndUnreadablePoints)
{
    callEveryHook(kNull, kNull, 0);
    callEveryHook(kUnmapped, kNull, 6);
    callEveryHook(kNull, kUnmapped, -1);
    int x = 0, y = 0;
    VIEWProjectPoint(kUnmapped, &x, &y);
    // Unreadable input and missing outputs together: neither side may be touched.
    VIEWProjectPoint(kUnmapped, nullptr, nullptr);
    EXPECT_EQ(VIEWEdgeInPickRegion(kUnmappedVertex, kUnmappedVertex, 1), 0);
}

TEST(DebugDrawHooks, LeavePointsAsTheyWere)
{
    Point3 a{1.5, -2.0, 3.25};
    Point3 b{-7.0, 0.0, 1e300};
    // Copies for an exact comparison; even 1e300 must come back unrounded.
    const Point3 aBefore = a, bBefore = b;
    callEveryHook(&a, &b, 3);
    int x = 0, y = 0;
    VIEWProjectPoint(&a, &x, &y);
    EXPECT_EQ(a.x, aBefore.x);
    EXPECT_EQ(a.y, aBefore.y);
    EXPECT_EQ(a.z, aBefore.z);
    EXPECT_EQ(b.x, bBefore.x);
    EXPECT_EQ(b.y, bBefore.y);
    EXPECT_EQ(b.z, bBefore.z);
}

TEST(DebugDrawHooks, RunFromManyThreadsAtOnce)
{
    constexpr int kThreads = 8;
    constexpr int kCalls = 20000;
    std::atomic<int> wrongAnswers{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // The thread number is captured by value because the loop goes on changing it; the counter
        // is shared and therefore atomic.
        threads.emplace_back([t, &wrongAnswers] {
            const Point3 own{double(t), 1.0, 2.0};
            for (int i = 0; i < kCalls; ++i) {
                callEveryHook(i % 2 ? &own : kUnmapped, kNull, i % 7);
                // Start values that change with i, so that an output left unwritten is counted as
                // a wrong answer.
                int x = i, y = -i;
                VIEWProjectPoint(&own, &x, &y);
                if (x != VIEW_NO_PROJECTION || y != VIEW_NO_PROJECTION) ++wrongAnswers;
                if (VIEWEdgeInPickRegion(kUnmappedVertex, nullptr, i) != 0) ++wrongAnswers;
            }
        });
    }
    // The joins come before the counter is read and before it goes out of scope.
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(wrongAnswers.load(), 0);
}

TEST(ViewProjectPoint, OverwritesStaleOutputsSoNoPickSucceeds)
{
    const Point3 point{10.0, 20.0, 30.0};
    int x = 100, y = 100; // a caller's stale values right at the pick position
    VIEWProjectPoint(&point, &x, &y);
    EXPECT_EQ(x, VIEW_NO_PROJECTION);
    EXPECT_EQ(y, VIEW_NO_PROJECTION);

    // Pick positions across and far beyond any window; the limits are those
    // of the trace and mesh pickers (10000) and the vertex snap (1000000).
    const int positions[] = {0, 1, -1, 100, 4096, -4096, 65535, -65535, 10000000, -10000000};
    for (int px : positions) {
        for (int py : positions) {
            // The larger of the two offsets decides, so one coordinate at least 1000000 away from
            // the position is enough to miss. For the position 10000000 that means a value outside
            // 9000000 to 11000000.
            for (int limit : {10000, 1000000}) {
                EXPECT_FALSE(pickDistanceTestPasses(px, py, x, y, limit))
                    << "pick at (" << px << ", " << py << ") limit " << limit;
            }
        }
    }
}

// Either output may be null on its own, and the other is still written.
TEST(ViewProjectPoint, AcceptsMissingOutputs)
{
    const Point3 point{0.0, 0.0, 0.0};
    int x = 5;
    VIEWProjectPoint(&point, &x, nullptr);
    EXPECT_EQ(x, VIEW_NO_PROJECTION);
    int y = 5;
    VIEWProjectPoint(&point, nullptr, &y);
    EXPECT_EQ(y, VIEW_NO_PROJECTION);
}

TEST(ViewEdgeInPickRegion, NeverPlacesAnEdgeInARegion)
{
    const MeshVertex* const vertices[] = {nullptr, kUnmappedVertex};
    for (const MeshVertex* first : vertices) {
        for (const MeshVertex* second : vertices) {
            for (int region : {0, 1, 2, -1, 1 << 30}) {
                EXPECT_EQ(VIEWEdgeInPickRegion(first, second, region), 0) << "region " << region;
            }
        }
    }
}

TEST(GldrawLineWidthFromWeight, ClampsZeroAndHeavyWeights)
{
    struct Case {
        int weight;
        double width;
    };
    // Weight 0 becomes 0.5 and weights above 10 stop at 10, while a negative weight passes through
    // unchanged, as -3 does.
    const Case cases[] = {{0, 0.5}, {1, 1.0}, {7, 7.0}, {10, 10.0}, {11, 10.0}, {12, 10.0}, {1000, 10.0}, {-3, -3.0}};
    for (const Case& c : cases) {
        EXPECT_EQ(GLDRAWLineWidthFromWeight(c.weight), c.width) << "weight " << c.weight;
    }
}
