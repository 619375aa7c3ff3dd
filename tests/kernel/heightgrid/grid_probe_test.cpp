#include "kernel/heightgrid/grid_probe.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <vector>

#include "kernel/foundation/ring.h"
#include "tests/kernel/kernel_test_support.h"

using namespace kestrova_test;

namespace {

// The highest height the walk meets on a 7 x 7 grid of cell 1 that is 0 everywhere but `value` at node (i, j).
double probeOne(const Point3& a, const Point3& b, int i, int j, double value = 100)
{
    OwnedGrid g(makeGrid(7, 7, 1.0, 0, 0, 0, [&](int k, int l) { return k == i && l == j ? value : 0.0; }));
    double highest = 0;
    EXPECT_EQ(GBUFFSegmentMaxHeight(&a, &b, g, &highest), KRT_OK);
    return highest;
}

// The walks hand the reference point as the probe's context; the recorder is reached through a global.
struct WalkLog {
    std::vector<std::pair<Point3, Point3>> tested;
    std::vector<std::pair<Point3, Point3>> probed;
    int modified = 0;
};
WalkLog* gLog = nullptr;

int logProbe(int, const Point3* before, const Point3* after, const Point3*, const Point3*, void*)
{
    gLog->probed.push_back({*before, *after});
    return 1;
}

int chainTestLongerThan2(int, const TracePt* p0, const TracePt*, const TracePt* p1, int* subdivide)
{
    gLog->tested.push_back({p0->pos, p1->pos});
    *subdivide = std::hypot(p1->pos.x - p0->pos.x, p1->pos.y - p0->pos.y) > 2;
    return 0;
}

int chainTestNever(int, const TracePt* p0, const TracePt*, const TracePt* p1, int* subdivide)
{
    gLog->tested.push_back({p0->pos, p1->pos});
    *subdivide = 0;
    return 0;
}

// Inserts the midpoint after k0 when the segment is longer than 2 in plan.
int insertMidpoint(int key, RNode** head, const TracePt*, RNode* k0)
{
    EXPECT_EQ(key, 3);
    ++gLog->modified;
    const TracePt* a = static_cast<const TracePt*>(k0->data);
    const TracePt* b = static_cast<const TracePt*>(k0->next->data);
    if (std::hypot(b->pos.x - a->pos.x, b->pos.y - a->pos.y) <= 2) return 0;
    TracePt mid = tracePoint((a->pos.x + b->pos.x) / 2, (a->pos.y + b->pos.y) / 2, 0);
    // The head slot is the first word of the trace's ring.
    return LSTInsertAfter(k0, reinterpret_cast<Ring*>(head), &mid);
}

int traceTestAll(int, const TracePt* p0, const TracePt* p1, int* subdivide)
{
    gLog->tested.push_back({p0->pos, p1->pos});
    *subdivide = 1;
    return 0;
}

int traceInsertMidpoint(int, Trace* trace, const TracePt*, RNode* k0)
{
    ++gLog->modified;
    const TracePt* a = static_cast<const TracePt*>(k0->data);
    const TracePt* b = static_cast<const TracePt*>(k0->next->data);
    if (std::hypot(b->pos.x - a->pos.x, b->pos.y - a->pos.y) <= 2) return 0;
    TracePt mid = tracePoint((a->pos.x + b->pos.x) / 2, (a->pos.y + b->pos.y) / 2, 0);
    return LSTInsertAfter(k0, trace, &mid);
}

int failingTest(int, const TracePt*, const TracePt*, int*) { return -34; }

} // namespace

TEST(SegmentMaxHeight, WalksOneCellStepsAndTheNeighbourAcross)
{
    // From (1, 1) to (4, 2): nodes (1, 1), (1, 2), (2, 1), (2, 2), (3, 2), (3, 3) and no others.
    const Point3 a{1, 1, 0}, b{4, 2, 0};
    const int sampled[][2] = {{1, 1}, {1, 2}, {2, 1}, {2, 2}, {3, 2}, {3, 3}};
    for (const auto& n : sampled) EXPECT_EQ(probeOne(a, b, n[0], n[1]), 100) << n[0] << "," << n[1];
    const int skipped[][2] = {{4, 2}, {3, 1}, {1, 0}, {0, 1}, {2, 3}, {4, 3}};
    for (const auto& n : skipped) EXPECT_EQ(probeOne(a, b, n[0], n[1]), 0) << n[0] << "," << n[1];
    // The same segment given the other way round.
    for (const auto& n : sampled) EXPECT_EQ(probeOne(b, a, n[0], n[1]), 100) << n[0] << "," << n[1];

    OwnedGrid g(makeGrid(7, 7));
    double highest = 0;
    const Point3 c{1, 1, 0}, d{1.0000005, 1.0000005, 0};
    EXPECT_EQ(GBUFFSegmentMaxHeight(&c, &d, g, &highest), KRT_ERR_ARG);
    EXPECT_EQ(GBUFFSegmentMaxHeight(&a, &b, nullptr, &highest), KRT_ERR_ARG);
}

TEST(SegmentMaxHeight, FallingSegmentsFollowTheSegmentNotTheOtherDiagonal)
{
    // A segment rising in x and falling in y: the walk stays on it; the spike at (1, 1) on the box's other
    // diagonal is never met, the node (3, 2) on the segment is.
    const Point3 a{1, 4, 0}, b{4, 1, 0};
    OwnedGrid g(makeGrid(7, 7, 1.0, 0, 0, 0, [](int i, int j) {
        if (i == 1 && j == 1) return 1000.0;
        return i == 3 && j == 2 ? 7.0 : 0.0;
    }));
    double highest = 0;
    ASSERT_EQ(GBUFFSegmentMaxHeight(&a, &b, g, &highest), KRT_OK);
    EXPECT_EQ(highest, 7.0);
    ASSERT_EQ(GBUFFSegmentMaxHeight(&b, &a, g, &highest), KRT_OK);
    EXPECT_EQ(highest, 7.0);
    // x-major falling: (0, 3) to (5, 1) against the largest height of the nodes nearest to points along it.
    OwnedGrid h(makeGrid(7, 7, 1.0, 0, 0, 0, [](int i, int j) { return 10.0 * i + j; }));
    const Point3 p{0.2, 3.1, 0}, q{5.3, 1.2, 0};
    ASSERT_EQ(GBUFFSegmentMaxHeight(&p, &q, h, &highest), KRT_OK);
    double along = -DBL_MAX;
    for (int k = 0; k <= 1000; ++k) {
        const double t = k / 1000.0;
        const int i = static_cast<int>(std::lround(p.x + t * (q.x - p.x)));
        const int j = static_cast<int>(std::lround(p.y + t * (q.y - p.y)));
        along = std::max(along, 10.0 * i + j);
    }
    EXPECT_GE(highest, along - 10.0); // the last step falls short of the far end by less than a cell
    EXPECT_LE(highest, along + 1.0);  // the neighbour across is one row off
}

TEST(SegmentMaxHeight, NodesOffTheLatticeAddNothing)
{
    OwnedGrid g(makeGrid(6, 6, 1.0, 0, 0, 0, [](int i, int) { return 1.0 * i; }));
    struct Case {
        Point3 a, b;
        double want;
    };
    const Case cases[] = {
        {{-3, 2, 0}, {8, 3, 0}, 5.0},           // crosses the whole grid and leaves it on both sides
        {{3, 5, 0}, {5.4, 9, 0}, 4.0},          // leaves over the last row after one step: (3, 5) and (4, 5)
        {{20, 20, 0}, {30, 25, 0}, -DBL_MAX},   // wholly outside
        {{-1, -1, 0}, {-0.2, -3, 0}, -DBL_MAX}, // below the lattice
    };
    for (const Case& c : cases) {
        double highest = 0;
        ASSERT_EQ(GBUFFSegmentMaxHeight(&c.a, &c.b, g, &highest), KRT_OK);
        EXPECT_EQ(highest, c.want) << c.a.x << "," << c.a.y;
    }
}

TEST(ProbeToolPositions, FourPositionsAroundTheMidpoint)
{
    struct Seen {
        Point3 p[4];
        int calls = 0;
    } seen;
    auto probe = [](int key, const Point3* b, const Point3* a, const Point3* r, const Point3* l, void* ctx) {
        auto* s = static_cast<Seen*>(ctx);
        s->p[0] = *b, s->p[1] = *a, s->p[2] = *r, s->p[3] = *l;
        ++s->calls;
        return key * 2;
    };
    const Point3 p0{0, 0, 0}, p1{2, 0, 0};
    EXPECT_EQ(GBUFFProbeToolPositions(0.5, &p0, &p1, 21, probe, &seen), 42);
    expectPoint(seen.p[0], 0.5, 0, 0);
    expectPoint(seen.p[1], 1.5, 0, 0);
    expectPoint(seen.p[2], 1, -0.5, 0);
    expectPoint(seen.p[3], 1, 0.5, 0);
    const Point3 up{0, 0, 3};
    EXPECT_EQ(GBUFFProbeToolPositions(0.5, &p0, &up, 21, probe, &seen), 0);
    EXPECT_EQ(GBUFFProbeToolPositions(0.5, &p0, &p0, 21, probe, &seen), 0);
    EXPECT_EQ(seen.calls, 1);
}

TEST(SubdivideWalks, ChainWithoutSubdivisionTestsEverySegmentAndProbesOnlyTheLast)
{
    WalkLog log;
    gLog = &log;
    OwnedTrace chain(makePolyline({{0, 0, 0}, {4, 0, 0}, {8, 1, 0}, {12, 0, 0}, {16, 0, 0}}));
    const TracePt reference = tracePoint(-10, 0, 0);
    ASSERT_EQ(GBUFFSubdivideChain(0, 0.5, 7, logProbe, 3, nullptr, 5, chainTestNever, &reference, &chain.t->head),
              KRT_OK);
    ASSERT_EQ(log.tested.size(), 3u);
    expectPoint(log.tested[0].first, 0, 0, 0);
    expectPoint(log.tested[2].second, 12, 0, 0);
    // The last segment is handled without asking the test.
    EXPECT_EQ(log.probed.size(), 1u);
    EXPECT_EQ(LSTCount(chain.t), 5);
    gLog = nullptr;
}

TEST(SubdivideWalks, ModifyInsertingAPointIsExaminedAgain)
{
    WalkLog log;
    gLog = &log;
    OwnedTrace chain(makePolyline({{0, 0, 0}, {8, 0, 0}, {9, 0, 0}, {10, 0, 0}}));
    const TracePt reference = tracePoint(-10, 0.5, 0);
    ASSERT_EQ(GBUFFSubdivideChain(0, 0.5, 7, logProbe, 3, insertMidpoint, 5, chainTestLongerThan2, &reference,
                                  &chain.t->head),
              KRT_OK);
    const std::vector<Point3> want{{0, 0, 0}, {2, 0, 0}, {4, 0, 0}, {6, 0, 0}, {8, 0, 0}, {9, 0, 0}, {10, 0, 0}};
    expectPositions(chain.t, want);
    // (0, 8) split at 4, then (0, 4) split at 2: the same k0 is examined with each new next point; later (4, 8)
    // is split at 6.
    ASSERT_GE(log.tested.size(), 3u);
    expectPoint(log.tested[0].second, 8, 0, 0);
    expectPoint(log.tested[1].second, 4, 0, 0);
    expectPoint(log.tested[2].second, 2, 0, 0);

    // A segment across the line from the reference is probed but not modified.
    WalkLog across;
    gLog = &across;
    OwnedTrace crossing(makePolyline({{0, -4, 0}, {0, 4, 0}, {0, 5, 0}}));
    const TracePt side = tracePoint(-10, 0, 0);
    ASSERT_EQ(
        GBUFFSubdivideChain(0, 0.5, 7, logProbe, 3, insertMidpoint, 5, chainTestLongerThan2, &side, &crossing.t->head),
        KRT_OK);
    EXPECT_EQ(across.modified, 0);
    EXPECT_EQ(across.probed.size(), 2u);
    EXPECT_EQ(LSTCount(crossing.t), 3);
    gLog = nullptr;
}

TEST(SubdivideWalks, TraceWalkSkipsShortSegmentsAndStopsOnAFailure)
{
    WalkLog log;
    gLog = &log;
    // T = 10: the segment (4, 0)-(4.05, 0.05) is shorter than 0.1 in x and y and is skipped before the test.
    OwnedTrace trace(makePolyline({{0, 0, 0}, {4, 0, 0}, {4.05, 0.05, 0}, {6, 5, 0}}));
    const TracePt reference = tracePoint(-10, 0, 0);
    ASSERT_EQ(GBUFFSubdivideTrace(10, 0.5, 7, logProbe, 3, traceInsertMidpoint, 5, traceTestAll, &reference, trace.t),
              KRT_OK);
    for (const auto& seg : log.tested) EXPECT_GT(std::fabs(seg.second.x - seg.first.x), 0.06);
    // (0, 0)-(4, 0) runs along the line from the reference: split to (0, 2) and (2, 4); (0, 2) is then too short
    // for the modify's own rule; (6, 5) lies across.
    expectPositions(trace.t, {{0, 0, 0}, {2, 0, 0}, {4, 0, 0}, {4.05, 0.05, 0}, {6, 5, 0}});
    EXPECT_EQ(GBUFFSubdivideTrace(10, 0.5, 7, logProbe, 3, traceInsertMidpoint, 5, failingTest, &reference, trace.t),
              -34);
    gLog = nullptr;
}
