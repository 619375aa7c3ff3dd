// Repeated offsets: rings at equal steps, their count and distances, the
// stop where a loop vanishes, outward loops, and the chains of rings.

#include <cmath>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "kernel/contours/repeat_offsets.h"
#include "kernel/curves/contour_utils.h"
#include "kernel/curves/offset_checks.h"
#include "kernel/curves/trace_closed.h"
#include "kernel/foundation/status.h"
#include "tests/kernel/contours/offset_checks.h"
#include "tests/kernel/contours/voronoi_fixture.h"
#include "tests/kernel/curves/stroke_fixture.h"
#include "tests/kernel/kernel_test_support.h"

using namespace kestrova_test;
using namespace kestrova_test::vortest;

namespace {

// Measures the smallest distance between the two traces, so it shows how close a ring comes to its
// source but not whether other parts of it lie too far away. The nearest points themselves are
// dropped.
double nearestApproach(Trace* reference, Trace* measured)
{
    double smallest = 0;
    Point3 a{}, b{};
    EXPECT_EQ(OFFSETMinDistanceToTrace(reference, measured, &smallest, &a, &b), KRT_OK);
    return smallest;
}

// The rings of an array, which the test then owns.
struct OwnedRings {
    PtrArray* left = nullptr;
    PtrArray* right = nullptr;
    OwnedRings() = default;
    // Copying is ruled out because two copies would free the same rings.
    OwnedRings(const OwnedRings&) = delete;
    OwnedRings& operator=(const OwnedRings&) = delete;
    ~OwnedRings()
    {
        for (PtrArray* a : {left, right}) {
            for (int i = 0; i < ARRPtrCount(a); ++i) {
                // Each slot holds a whole ring of trace nodes, which has to be freed before the
                // array that points to it.
                TraceNode* ring = static_cast<TraceNode*>(a->slots[i]);
                TRACEListFree(&ring);
            }
            ARRPtrFree(a);
        }
    }
    // Does not check the index or the array, so the tests assert the count before they call it.
    static TraceNode* ring(PtrArray* a, int i) { return static_cast<TraceNode*>(a->slots[i]); }
};

// The largest step allowed is 3, and the number of rings is the total divided by it, rounded up;
// the total is then shared out equally. For 10 that is 3.33, so 4 rings 2.5 apart; 9 divides
// exactly into 3 rings; 2 is less than one step and gives a single ring at 2.
TEST(OffsetRepeat, TotalsAndStepsGiveTheRings)
{
    struct Case {
        const char* name;
        double total;
        std::vector<double> distances;
    };
    const Case cases[] = {
        {"total 10: four rings of 2.5", 10, {2.5, 5, 7.5, 10}},
        {"total 9: three rings of 3", 9, {3, 6, 9}},
        {"total 2: one ring at 2", 2, {2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Left of a clockwise square is its outside: no ring vanishes.
        OwnedTrace source(reversed(square10()));
        OwnedRings rings;
        ASSERT_EQ(OFFSETRepeatOffsets(1, 0, c.total, 3, 0.01, nullptr, source.t, &rings.left, &rings.right), KRT_OK);
        ASSERT_EQ(ARRPtrCount(rings.left), static_cast<int>(c.distances.size()));
        EXPECT_EQ(ARRPtrCount(rings.right), 0);
        for (int i = 0; i < ARRPtrCount(rings.left); ++i) {
            TraceNode* ring = OwnedRings::ring(rings.left, i);
            ASSERT_EQ(TRACEListCount(ring), 1);
            // The allowance grows with the ring's number, from 0.01 for the first to 0.04 for the
            // fourth.
            EXPECT_NEAR(nearestApproach(source.t, ring->trace), c.distances[i], 0.01 * (i + 1));
            EXPECT_EQ(senseOf(ring->trace), -1);
        }
    }
    OwnedTrace source(square10());
    OwnedRings rings;
    EXPECT_EQ(OFFSETRepeatOffsets(1, 0, 0, 3, 0.01, nullptr, source.t, &rings.left, &rings.right), KRT_ERR_ARG);
    EXPECT_EQ(OFFSETRepeatOffsets(1, 0, NAN, 3, 0.01, nullptr, source.t, &rings.left, &rings.right), KRT_ERR_ARG);
    // A tiny step is not an error, unlike a total of zero or NaN: the call succeeds but makes no
    // rings, and the array stays null.
    EXPECT_EQ(OFFSETRepeatOffsets(1, 0, 10, 1e-7, 0.01, nullptr, source.t, &rings.left, &rings.right), KRT_OK);
    EXPECT_EQ(rings.left, nullptr);
}

// The first flag is 0 and the second asks for both sides, yet the left rings must still land in
// the left array and the right ones in the right.
TEST(OffsetRepeat, BothSidesGoToTheirArraysWhicheverComesFirst)
{
    OwnedTrace source(square10());
    OwnedRings rings;
    // Right of a counter-clockwise square is its outside: three rings; inside, the loop vanishes after 4.
    ASSERT_EQ(OFFSETRepeatOffsets(0, 1, 6, 2, 0.01, nullptr, source.t, &rings.left, &rings.right), KRT_OK);
    ASSERT_EQ(ARRPtrCount(rings.right), 3);
    ASSERT_EQ(ARRPtrCount(rings.left), 2);
    // Index 1 is the second ring, at 2 + 2 = 4. A third at 6 would lie beyond the middle of the
    // square, which is why the left array stops at two.
    EXPECT_NEAR(nearestApproach(source.t, OwnedRings::ring(rings.left, 1)->trace), 4, 1e-9);
    EXPECT_NEAR(nearestApproach(source.t, OwnedRings::ring(rings.right, 2)->trace), 6, 0.03);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(senseOf(OwnedRings::ring(rings.right, i)->trace), 1);
}

TEST(OffsetRepeat, InwardRingsAgainstShapelyStopWhereTheLoopVanishes)
{
    const double tol = 0.01, step = 0.5;
    // A stadium 6 wide: rings at 0.5 to 2.5, none at 3.
    const std::vector<TP> stadium = {{0, 0}, {10, 0}, {13, 3, 0, true}, {10, 6}, {0, 6}, {-3, 3, 0, true}, {0, 0}};
    OwnedTrace source(stadium);
    OwnedRings rings;
    // A total of 4 in steps of 0.5 asks for eight rings. Half the width is 3, so the sixth has
    // nothing left to enclose and only five come back.
    ASSERT_EQ(OFFSETRepeatOffsets(1, 0, 4, step, tol, nullptr, source.t, &rings.left, &rings.right), KRT_OK);
    ASSERT_EQ(ARRPtrCount(rings.left), 5);
    std::ostringstream input;
    // Seventeen significant digits carry a double through text without loss, so the reference
    // works on exactly the same coordinates.
    input.precision(17);
    for (int i = 0; i < 5; ++i) {
        // One record per ring: the distance, negative for inward, then the source outline after R
        // and one L line for each loop of the ring.
        input << "N\nD " << -(i + 1) * step << "\nR";
        // Arcs are stroked to a tenth of the tolerance, 0.001, so that flattening them uses up
        // little of the error being measured.
        for (const Point3& p : strokedOutline(source.t, tol / 10)) input << " " << p.x << " " << p.y;
        input << "\n";
        for (Trace* loop : tracesOf(OwnedRings::ring(rings.left, i))) {
            input << "L";
            for (const Point3& p : strokedOutline(loop, tol / 10)) input << " " << p.x << " " << p.y;
            input << "\n";
        }
    }
    std::vector<std::string> lines;
    std::string why;
    // Where the tool cannot run, the comparison is skipped instead of failing; the ring count has
    // been checked by then.
    if (!runTool("offset_reference.py", input.str(), &lines, &why)) GTEST_SKIP() << why;
    ASSERT_EQ(lines.size(), 5u);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE("ring " + std::to_string(i + 1));
        double refArea = 0, area = 0, gap = 0, perimeter = 0;
        ASSERT_EQ(std::sscanf(lines[i].c_str(), "%lf %lf %lf %lf", &refArea, &area, &gap, &perimeter), 4) << lines[i];
        // An outline shifted by a small distance changes its area by about perimeter times that
        // distance. The fifth ring may be off by 0.05, so its area may differ by 0.05 times the
        // perimeter.
        EXPECT_NEAR(area, refArea, perimeter * tol * (i + 1));
        EXPECT_LE(gap, tol * (i + 1));
    }
}

TEST(OffsetLoopOutward, KeepsTheSenseAndRestoresTheSource)
{
    for (bool clockwise : {false, true}) {
        SCOPED_TRACE(clockwise ? "clockwise" : "counter-clockwise");
        const std::vector<TP> pts = clockwise ? reversed(square10()) : square10();
        OwnedTrace source(pts);
        Trace* out = nullptr;
        // The same positive distance goes outward for either sense, so the caller need not know
        // which way the loop turns.
        ASSERT_EQ(OFFSETOffsetLoopOutward(1, 0.01, nullptr, source.t, &out), KRT_OK);
        OwnedTrace owned(out);
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(senseOf(out), clockwise ? -1 : 1);
        EXPECT_NEAR(nearestApproach(source.t, out), 1, 1e-9);
        expectPositions(source.t, positionsOfPoints(pts));
    }
    // Two points do not close, so the trace has no outside; the call must refuse it and leave the
    // output null.
    OwnedTrace open({{0, 0}, {1, 0}});
    Trace* out = nullptr;
    EXPECT_EQ(OFFSETOffsetLoopOutward(1, 0.01, nullptr, open.t, &out), KRT_ERR_ARG);
    EXPECT_EQ(out, nullptr);
}

// A ring of one straight trace.
TraceNode* ringOf(const std::vector<TP>& pts)
{
    TraceNode* ring = nullptr;
    LSTNodeAppend(makeNode(makeTrace(pts)), &ring);
    return ring;
}

struct OwnedChains {
    OffsetChain* first = nullptr;
    OwnedChains() = default;
    OwnedChains(const OwnedChains&) = delete;
    OwnedChains& operator=(const OwnedChains&) = delete;
    ~OwnedChains()
    {
        while (first) {
            OffsetChain* c = nullptr;
            LSTNodePop(&first, &c);
            // Releases what the chain holds but not the chain itself, which is why a separate free
            // follows. The chain is unlinked first, so the ring never points to freed memory.
            OFFSETFreeChain(c);
            std::free(c);
        }
    }
};

TEST(OffsetChainRings, EndsWithinOneAndAHalfStepsAreMerged)
{
    struct Case {
        const char* name;
        double gap;
        int traces;
    };
    const Case cases[] = {{"1.4 steps apart: one path", 1.4, 1}, {"1.6 steps apart: two", 1.6, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OwnedPtrArray nearRings;
        ASSERT_EQ(ARRPtrCreate(2, 1, &nearRings.a), KRT_OK);
        ARRPtrAppend(ringOf({{0, 10}, {0, 0}}), nearRings.a);
        Trace* source = makeTrace({{c.gap * 2, 0}, {10, 0}});
        OwnedChains chains;
        ASSERT_EQ(OFFSETChainRings(0, 2, source, nearRings.a, nullptr, &chains.first), KRT_OK);
        // The array comes back empty because its traces now belong to the chain; leaving them in
        // both would free them twice.
        EXPECT_EQ(ARRPtrCount(nearRings.a), 0);
        ASSERT_NE(chains.first, nullptr);
        EXPECT_EQ(chains.first->unused, 0);
        EXPECT_EQ(chains.first->spare, nullptr);
        ASSERT_EQ(TRACEListCount(chains.first->traces), c.traces);
        // The first argument is 0, so the ring is not turned round: the path still starts at its
        // far end, y = 10.
        EXPECT_EQ(positionsOf(chains.first->traces->trace).front().y, 10);
    }
}

// Whether a ring is reversed depends on its place counted from the source: on both sides the first
// is reversed, the second is not, and so on. Neighbouring traces thus run in opposite directions
// and the chain can go back and forth.
TEST(OffsetChainRings, AlternateRingsRunBackAndForth)
{
    // Rings of one trace each, running in +x; far apart so that nothing merges.
    const auto ringAt = [](double y) { return ringOf({{0, y}, {1, y}}); };
    OwnedPtrArray nearRings, farRings;
    ASSERT_EQ(ARRPtrCreate(3, 1, &nearRings.a), KRT_OK);
    ASSERT_EQ(ARRPtrCreate(2, 1, &farRings.a), KRT_OK);
    for (double y : {10, 20, 30}) ARRPtrAppend(ringAt(y), nearRings.a);
    for (double y : {-10, -20}) ARRPtrAppend(ringAt(y), farRings.a);
    OwnedChains chains;
    ASSERT_EQ(OFFSETChainRings(1, 0.01, makeTrace({{0, 0}, {1, 0}}), nearRings.a, farRings.a, &chains.first), KRT_OK);
    // Farthest near ring first (odd count: reversed), alternating to the nearest (reversed), the source as it is,
    // then the nearest far ring reversed and the next not.
    const std::vector<std::pair<double, bool>> want = {{30, true}, {20, false}, {10, true},
                                                       {0, false}, {-10, true}, {-20, false}};
    const std::vector<Trace*> traces = tracesOf(chains.first->traces);
    ASSERT_EQ(traces.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        const Point3 start = positionsOf(traces[i]).front();
        EXPECT_EQ(start.y, want[i].first);
        // Every trace was built from x = 0 to x = 1, so one that starts at 1 has been reversed.
        EXPECT_EQ(start.x, want[i].second ? 1 : 0);
    }
    EXPECT_EQ(OFFSETChainRings(1, 1, nullptr, nullptr, nullptr, &chains.first), KRT_ERR_ARG);
    EXPECT_EQ(OFFSETFreeChain(nullptr), KRT_ERR_ARG);
}

TEST(OffsetRepeatList, OneChainPerSourceTakingTheSourcesOver)
{
    OwnedList sources(std::vector<Trace*>{makeTrace(reversed(square10())),
                                          makeTrace(reversed({{20, 0}, {30, 0}, {30, 10}, {20, 10}, {20, 0}}))});
    OwnedChains chains;
    ASSERT_EQ(OFFSETRepeatOffsetsList(1, 1, 0, 2, 1, 0.01, nullptr, sources.first, &chains.first), KRT_OK);
    ASSERT_EQ(LSTNodeCount(chains.first), 2);
    // The nodes stay in the caller's list with null traces, since the traces have passed to the
    // chains. List and chains can then both be freed.
    for (TraceNode* node : ringNodes(sources.first)) EXPECT_EQ(node->trace, nullptr);
    // Each chain holds its source's corners and points of its two outward rings, 1 and 2 away.
    OffsetChain* chain = chains.first;
    // The chains come in the order of their sources, so the first is looked up by the corner at x
    // = 0 and the second by the one at x = 20.
    for (double x0 : {0.0, 20.0}) {
        bool corner = false, far = false;
        for (Trace* t : tracesOf(chain->traces)) {
            for (const Point3& p : positionsOf(t)) {
                corner = corner || (p.x == x0 && p.y == 0);
                // The bottom side of both squares lies on y = 0, so a point at y = -2 can only
                // come from the outer of the two rings.
                far = far || std::fabs(p.y + 2) < 1e-9;
            }
        }
        EXPECT_TRUE(corner && far);
        chain = chain->next;
    }
}

} // namespace
