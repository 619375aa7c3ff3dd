#include "kernel/heightgrid/contour_trace.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <ostream>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#if __has_include(<omp.h>)
#include <omp.h>
#endif

#include "kernel/curves/trace_list.h"
#include "kernel/foundation/run_state.h"
#include "kernel/foundation/status.h"
#include "tests/kernel/kernel_test_support.h"

using namespace kestrova_test;

namespace {

using Points = std::vector<std::pair<double, double>>;

void mark(GBuff* grid, int i, int j) { grid->flags[GBUFFNodeOffset(grid, i, j)] |= GBUFF_MARK; }

// The trace's positions in XY.
Points pointsOf(Trace* trace)
{
    Points pts;
    for (const Point3& p : positionsOf(trace)) pts.push_back({p.x, p.y});
    return pts;
}

double signedArea(const Points& p)
{
    double twice = 0;
    for (size_t k = 0; k + 1 < p.size(); ++k) twice += p[k].first * p[k + 1].second - p[k + 1].first * p[k].second;
    return twice / 2;
}

// Traces with the raster-to-vector callbacks.
int traceMarks(GBuff* grid, TraceNode** list, const Box* window = nullptr, int* emitBudget = nullptr)
{
    return GBUFFTraceContours(grid, window, nullptr, nullptr, nullptr, markEdge, emitBudget, midpointEmitter, list);
}

struct Contours : ::testing::Test {
    GBuff* grid = nullptr;
    TraceNode* list = nullptr;
    void TearDown() override
    {
        TRACEListFree(&list);
        GBUFFFree(&grid);
    }
};

TEST_F(Contours, NoMarkedNodeNoContourAndReusedTracesStayEmpty)
{
    grid = makeGrid(6, 5);
    mark(grid, 2, 2);
    ASSERT_EQ(traceMarks(grid, &list), KRT_OK);
    ASSERT_EQ(TRACEListCount(list), 1);
    Trace* reused = list->trace;
    GBUFFClearMarks(grid);
    ASSERT_EQ(traceMarks(grid, &list), KRT_OK);
    ASSERT_EQ(TRACEListCount(list), 1);
    EXPECT_EQ(list->trace, reused);
    EXPECT_EQ(LSTCount(list->trace), 0);
}

TEST_F(Contours, OneMarkedNodeGivesSixPointsCounterClockwise)
{
    grid = makeGrid(7, 6);
    mark(grid, 3, 2);
    ASSERT_EQ(traceMarks(grid, &list), KRT_OK);
    ASSERT_EQ(TRACEListCount(list), 1);
    const Points expected = {{2.5, 2}, {2.5, 2}, {3, 1.5}, {3.5, 2}, {3, 2.5}, {2.5, 2}};
    EXPECT_EQ(pointsOf(list->trace), expected);
    EXPECT_GT(signedArea(expected), 0);
    // The cells the contour went through are passed, the others dead ends or unvisited.
    EXPECT_EQ(GBUFFCellState(grid, 2, 1), uint32_t(GBUFF_TS_PASSED));
    EXPECT_EQ(GBUFFCellState(grid, 3, 2), uint32_t(GBUFF_TS_PASSED));
    EXPECT_EQ(GBUFFCellState(grid, 0, 0), 0u);
}

TEST_F(Contours, BlockOnTheBorderGivesAnOpenTraceEndingOnBorderEdges)
{
    grid = makeGrid(6, 6);
    for (int i = 0; i < 2; ++i)
        for (int j = 2; j < 4; ++j) mark(grid, i, j);
    ASSERT_EQ(traceMarks(grid, &list), KRT_OK);
    ASSERT_EQ(TRACEListCount(list), 1);
    const Points p = pointsOf(list->trace);
    ASSERT_GE(p.size(), 3u);
    EXPECT_EQ(p.front().first, 0.0); // both ends on the left border, x = 0
    EXPECT_EQ(p.back().first, 0.0);
    EXPECT_NE(p.front(), p.back());
    // The start point stands twice where the two runs meet.
    int doubled = 0;
    for (size_t k = 0; k + 1 < p.size(); ++k) doubled += p[k] == p[k + 1] ? 1 : 0;
    EXPECT_EQ(doubled, 1);
}

// Nodes (2, 2) and (3, 3) touch only diagonally: cell (2, 2) is a saddle.
TEST_F(Contours, SaddleOnEqualHeightsTurnsToThePreviousEdge)
{
    grid = makeGrid(6, 6);
    mark(grid, 2, 2);
    mark(grid, 3, 3);
    ASSERT_EQ(traceMarks(grid, &list), KRT_OK);
    ASSERT_EQ(TRACEListCount(list), 2); // the marked nodes stay apart
    // Both saddle passes used two edges each.
    EXPECT_EQ(GBUFFCellState(grid, 2, 2),
              uint32_t(GBUFF_TS_SADDLE | GBUFF_TS_USED1 | GBUFF_TS_USED2 | GBUFF_TS_USED3 | GBUFF_TS_USED4));
    for (Trace* t : tracesOf(list)) {
        const Points p = pointsOf(t);
        EXPECT_EQ(p.size(), 6u);
        EXPECT_DOUBLE_EQ(signedArea(p), 0.5);
    }
}

TEST_F(Contours, SaddleStepsEnterByOneLeaveByFourThenTwoAndThree)
{
    grid = makeGrid(4, 4);
    mark(grid, 1, 1);
    mark(grid, 2, 2);
    int edge = 1;
    ASSERT_EQ(GBUFFNextEdge(grid, 1, 1, nullptr, nullptr, markEdge, &edge), 1);
    EXPECT_EQ(edge, 4);
    EXPECT_EQ(GBUFFCellState(grid, 1, 1), uint32_t(GBUFF_TS_SADDLE | GBUFF_TS_USED1 | GBUFF_TS_USED4));
    edge = 2;
    ASSERT_EQ(GBUFFNextEdge(grid, 1, 1, nullptr, nullptr, markEdge, &edge), 1);
    EXPECT_EQ(edge, 3);
    edge = 3;
    EXPECT_EQ(GBUFFNextEdge(grid, 1, 1, nullptr, nullptr, markEdge, &edge), 0); // all four used
}

TEST_F(Contours, SaddleHeightsTurnTowardsTheHigherCorner)
{
    grid = makeGrid(4, 4);
    mark(grid, 1, 1);
    mark(grid, 2, 2);
    grid->heights[GBUFFNodeOffset(grid, 2, 1)] = 1.0f; // corner 2 above corner 1
    int edge = 1;
    ASSERT_EQ(GBUFFNextEdge(grid, 1, 1, nullptr, nullptr, markEdge, &edge), 1);
    EXPECT_EQ(edge, 2);
}

// Without heights the walk keeps its direction: a trace coming from below
// into the bottom edge goes on to the side it is heading for.
TEST_F(Contours, SaddleWithoutHeightsFollowsTheDirectionOfTravel)
{
    grid = makeGrid(4, 4);
    std::free(grid->heights);
    grid->heights = nullptr;
    mark(grid, 1, 1);
    mark(grid, 2, 2);
    OwnedTrace trace(nullptr);
    ASSERT_EQ(LSTCreate(sizeof(TracePt), &trace.t), KRT_OK);
    TracePt pt{};
    pt.pos = Point3{1.0, 0.5, 0};
    LSTAppend(trace.t, &pt);
    pt.pos = Point3{1.5, 1.0, 0}; // running right and up into edge 1 of cell (1, 1)
    LSTAppend(trace.t, &pt);
    int edge = 1;
    ASSERT_EQ(GBUFFNextEdge(grid, 1, 1, trace.t, nullptr, markEdge, &edge), 1);
    EXPECT_EQ(edge, 2);
    LSTDestroy(&trace.t);

    // One point only: no direction; equal distances pick the higher-numbered candidate.
    GBUFFClearTraceState(grid);
    ASSERT_EQ(LSTCreate(sizeof(TracePt), &trace.t), KRT_OK);
    pt.pos = Point3{1.5, 1.0, 0};
    LSTAppend(trace.t, &pt);
    edge = 1;
    ASSERT_EQ(GBUFFNextEdge(grid, 1, 1, trace.t, nullptr, markEdge, &edge), 1);
    EXPECT_EQ(edge, 4);

    // Walking the whole contour, the direction rule carries it straight on
    // through the saddle: the two diagonal nodes get one contour.
    ASSERT_EQ(traceMarks(grid, &list), KRT_OK);
    ASSERT_EQ(TRACEListCount(list), 1);
    EXPECT_EQ(GBUFFCellState(grid, 1, 1),
              uint32_t(GBUFF_TS_SADDLE | GBUFF_TS_USED1 | GBUFF_TS_USED2 | GBUFF_TS_USED3 | GBUFF_TS_USED4));
}

TEST_F(Contours, WindowLimitsOnlyWhereContoursStart)
{
    grid = makeGrid(30, 10);
    for (int i = 3; i < 20; ++i)
        for (int j = 3; j < 6; ++j) mark(grid, i, j);
    mark(grid, 26, 5);
    // x from 22 to 23, widened by two cells: cells 20 to 24 hold no cell of either contour.
    Box window{{23, 9, 0, 22, 0, 0}};
    ASSERT_EQ(traceMarks(grid, &list, &window), KRT_OK);
    EXPECT_EQ(TRACEListCount(list), 0);
    // A window over the middle of the block yields its whole contour, and only it.
    window = Box{{14, 0, 0, 15, 9, 0}};
    ASSERT_EQ(traceMarks(grid, &list, &window), KRT_OK);
    ASSERT_EQ(TRACEListCount(list), 1);
    const Points p = pointsOf(list->trace);
    EXPECT_EQ(p.front(), p.back());
    EXPECT_DOUBLE_EQ(signedArea(p), 17 * 3 - 4 * 0.125); // corners cut by the diagonals
}

TEST_F(Contours, TracingTwiceGivesTheSameContoursInReusedTraces)
{
    grid = makeGrid(12, 12);
    mark(grid, 2, 2);
    for (int i = 5; i < 9; ++i) mark(grid, i, 7);
    ASSERT_EQ(traceMarks(grid, &list), KRT_OK);
    const std::vector<Trace*> first = tracesOf(list);
    ASSERT_EQ(first.size(), 2u);
    std::vector<Points> before;
    for (Trace* t : first) before.push_back(pointsOf(t));
    ASSERT_EQ(traceMarks(grid, &list), KRT_OK);
    const std::vector<Trace*> second = tracesOf(list);
    ASSERT_EQ(second.size(), 2u);
    for (size_t k = 0; k < 2; ++k) {
        EXPECT_EQ(pointsOf(second[k]), before[k]);
    }
    // The first contour's two runs took the two traces of the list, and the
    // joined contour lives in the second run's trace.
    EXPECT_EQ(second[0], first[1]);
}

TEST_F(Contours, UnneededReusedTracesStayAheadOfNewContours)
{
    grid = makeGrid(12, 12);
    for (int k = 0; k < 3; ++k) mark(grid, 2 + 3 * k, 2);
    ASSERT_EQ(traceMarks(grid, &list), KRT_OK);
    ASSERT_EQ(TRACEListCount(list), 3);
    const std::vector<Trace*> old = tracesOf(list);
    GBUFFClearMarks(grid);
    mark(grid, 9, 9);
    ASSERT_EQ(traceMarks(grid, &list), KRT_OK);
    const std::vector<Trace*> now = tracesOf(list);
    ASSERT_EQ(now.size(), 2u);
    // The one contour used the first two traces of the list (one per run); the third stays, emptied, in front.
    EXPECT_EQ(now[0], old[2]);
    EXPECT_EQ(LSTCount(now[0]), 0);
    EXPECT_EQ(now[1], old[1]);
    EXPECT_EQ(pointsOf(now[1]).size(), 6u);
}

// Point nodes held by the traces of a list, in use and spare.
int heldNodes(TraceNode* list)
{
    int held = 0;
    for (Trace* t : tracesOf(list)) held += t ? LSTCount(t) + LSTNodeCount(t->spare) : 0;
    return held;
}

TEST_F(Contours, RepeatedCallsRecycleTheirPointNodes)
{
    grid = makeGrid(40, 30);
    for (int k = 0; k < 6; ++k) // blocks of different sizes, so contour lengths differ
        for (int i = 2 + 6 * k; i < 4 + 6 * k + k % 3; ++i)
            for (int j = 3; j < 5 + 3 * k; ++j) mark(grid, i, j);
    for (int i = 0; i < 40; i += 2) // open contours along the border, with saddles
        mark(grid, i, (i / 2) % 2 == 0 ? 0 : 1);
    ASSERT_EQ(traceMarks(grid, &list), KRT_OK);
    const int points = heldNodes(list);
    const int contours = TRACEListCount(list);
    ASSERT_EQ(traceMarks(grid, &list), KRT_OK);
    const int held = heldNodes(list);
    EXPECT_LE(held, points + 2 * contours);
    for (int call = 0; call < 3; ++call) { // the same contours again: no node more
        ASSERT_EQ(traceMarks(grid, &list), KRT_OK);
        ASSERT_EQ(TRACEListCount(list), contours);
        EXPECT_EQ(heldNodes(list), held) << "call " << call;
    }
}

TEST_F(Contours, ManyTracesHandedBackAreEmptiedAndRecycledOnEveryThreadCount)
{
    // Enough contours that the traces handed back are emptied on several threads.
    grid = makeGrid(64, 64);
    for (int bi = 0; bi < 12; ++bi)
        for (int bj = 0; bj < 12; ++bj)
            for (int k = 0; k <= (bi + bj) % 3; ++k) mark(grid, 2 + 5 * bi + k, 2 + 5 * bj);
#if __has_include(<omp.h>)
    const int threadsBefore = omp_get_max_threads();
    const std::vector<int> threadCounts{1, 4, 8};
#else
    const std::vector<int> threadCounts{1};
#endif
    ASSERT_EQ(traceMarks(grid, &list), KRT_OK);
    ASSERT_EQ(TRACEListCount(list), 144);
    std::vector<Points> expected;
    for (Trace* t : tracesOf(list)) expected.push_back(pointsOf(t));
    ASSERT_EQ(traceMarks(grid, &list), KRT_OK);
    const int held = heldNodes(list);
    for (int threads : threadCounts) {
#if __has_include(<omp.h>)
        omp_set_num_threads(threads);
#endif
        for (int call = 0; call < 2; ++call) {
            ASSERT_EQ(traceMarks(grid, &list), KRT_OK);
            std::vector<Points> points;
            for (Trace* t : tracesOf(list)) points.push_back(pointsOf(t));
            EXPECT_EQ(points, expected) << threads << " threads, call " << call;
            EXPECT_EQ(heldNodes(list), held) << threads << " threads, call " << call;
        }
    }
#if __has_include(<omp.h>)
    omp_set_num_threads(threadsBefore);
#endif
}

TEST_F(Contours, AbortReturnsItsOwnStatusAndHandsOutNothingNew)
{
    grid = makeGrid(8, 8);
    mark(grid, 3, 3);
    KRTBeginOperation();
    KRTRequestAbort();
    const int status = traceMarks(grid, &list);
    KRTEndOperation();
    EXPECT_EQ(status, KRT_ERR_ABORTED);
    EXPECT_NE(status, KRT_OK);
    EXPECT_EQ(list, nullptr);
    ASSERT_EQ(traceMarks(grid, &list), KRT_OK); // no contours is success, with a contour here
    EXPECT_EQ(TRACEListCount(list), 1);
}

TEST_F(Contours, FailingEmitterSkipsTheStartCellOrCutsTheContourShort)
{
    grid = makeGrid(8, 8);
    mark(grid, 3, 3);
    int budget = 0;
    ASSERT_EQ(traceMarks(grid, &list, nullptr, &budget), KRT_OK);
    EXPECT_EQ(TRACEListCount(list), 0);
    budget = 3; // start point, then two more of the first run
    ASSERT_EQ(traceMarks(grid, &list, nullptr, &budget), KRT_OK);
    ASSERT_EQ(TRACEListCount(list), 1);
    EXPECT_EQ(pointsOf(list->trace).size(), 3u);
}

int acceptAll(void*, GBuff*, int, int) { return 1; }

TEST_F(Contours, CellFilterMarksTheCellsItExcludes)
{
    grid = makeGrid(8, 8);
    mark(grid, 3, 3);
    ASSERT_EQ(GBUFFTraceContoursFiltered(grid, nullptr, nullptr, nullptr, nullptr, acceptAll, nullptr, markEdge,
                                         nullptr, midpointEmitter, &list),
              KRT_OK);
    EXPECT_EQ(TRACEListCount(list), 0);
    EXPECT_TRUE(grid->flags[GBUFFNodeOffset(grid, 0, 0)] & GBUFF_CELLMARK);
    EXPECT_FALSE(grid->flags[GBUFFNodeOffset(grid, 7, 7)] & GBUFF_CELLMARK); // no cell starts there
}

int insideDisc(void*, GBuff*, int i, int j) { return (i - 5) * (i - 5) + (j - 5) * (j - 5) <= 4; }

int touchedMarkEdge(void* context, GBuff* grid, int i1, int j1, int i2, int j2)
{
    return GBUFFIsBoundaryEdge(context, grid, i1, j1, i2, j2);
}

TEST_F(Contours, ClassifierMarksFirstAndDefaultTestNeedsTouchedNodes)
{
    grid = makeGrid(11, 11);
    mark(grid, 0, 0); // cleared by the classification
    ASSERT_EQ(GBUFFTraceAllContours(grid, nullptr, insideDisc, nullptr, midpointEmitter, &list), KRT_OK);
    EXPECT_EQ(TRACEListCount(list), 0); // nothing touched: no boundary
    EXPECT_FALSE(grid->flags[0] & GBUFF_MARK);
    for (int k = 0; k < grid->nnodes; ++k) grid->flags[k] |= GBUFF_TOUCHED;
    ASSERT_EQ(GBUFFTraceAllContours(grid, nullptr, insideDisc, nullptr, midpointEmitter, &list), KRT_OK);
    ASSERT_EQ(TRACEListCount(list), 1);
    const double area = signedArea(pointsOf(list->trace));
    // The same contour through a wrapper, which takes the slow path of the walk.
    OwnedList other;
    ASSERT_EQ(GBUFFTraceContours(grid, nullptr, nullptr, nullptr, nullptr, touchedMarkEdge, nullptr, midpointEmitter,
                                 &other.first),
              KRT_OK);
    ASSERT_EQ(TRACEListCount(other.first), 1);
    EXPECT_EQ(pointsOf(other.first->trace), pointsOf(list->trace));
    EXPECT_GT(area, 0);
}

TEST(BoundaryEdge, DefaultTestTable)
{
    GBuff* grid = makeGrid(2, 1);
    const uint32_t M = GBUFF_MARK, O = GBUFF_OUTSIDE, T = GBUFF_TOUCHED;
    struct Case {
        uint32_t a, b;
        int boundary;
    };
    const Case cases[] = {
        {M, 0, 0}, {M | O, O, 0}, {T | M, 0, 1}, {T | M, T | M, 0}, {T | O | M, T | O, 0}, {T | O | M, T, 1},
        {T, 0, 1}, {T, T, 0},     {T | O, T, 1}, {T | O, T | O, 0}, {T | M, T | O, 1},     {0, 0, 0},
    };
    for (const Case& c : cases) {
        grid->flags[0] = c.a;
        grid->flags[1] = c.b;
        EXPECT_EQ(GBUFFIsBoundaryEdge(nullptr, grid, 0, 0, 1, 0), c.boundary) << c.a << " " << c.b;
        EXPECT_EQ(GBUFFIsBoundaryEdge(nullptr, grid, 1, 0, 0, 0), c.boundary) << c.b << " " << c.a;
    }
    GBUFFFree(&grid);
}

TEST(CrossEdge, StepsToTheNeighbourAndRenumbersTheEdge)
{
    GBuff* grid = makeGrid(4, 4); // cells 0..2
    struct Case {
        int i, j, edge;
        int ok, ni, nj, nedge;
    };
    const Case cases[] = {{1, 1, 1, 1, 1, 0, 3},  {1, 1, 2, 1, 2, 1, 4}, {1, 1, 3, 1, 1, 2, 1}, {1, 1, 4, 1, 0, 1, 2},
                          {0, 0, 1, 0, 0, -1, 3}, {2, 2, 2, 0, 3, 2, 4}, {1, 1, 0, 0, 1, 1, 0}, {3, 1, 4, 0, 3, 1, 4}};
    for (const Case& c : cases) {
        int i = c.i, j = c.j, edge = c.edge;
        EXPECT_EQ(GBUFFCrossEdge(grid, &i, &j, &edge), c.ok);
        EXPECT_EQ(i, c.ni);
        EXPECT_EQ(j, c.nj);
        EXPECT_EQ(edge, c.nedge);
    }
    GBUFFFree(&grid);
}

// An edge test that declares chosen edges of cell (1, 1) boundaries.
int chosenEdges(void* context, GBuff*, int i1, int j1, int i2, int j2)
{
    const int mask = *static_cast<int*>(context);
    const int lo_i = std::min(i1, i2), lo_j = std::min(j1, j2);
    int edge = 0;
    if (j1 == j2)
        edge = (lo_i == 1 && j1 == 1) ? 1 : (lo_i == 1 && j1 == 2) ? 3 : 0;
    else
        edge = (i1 == 2 && lo_j == 1) ? 2 : (i1 == 1 && lo_j == 1) ? 4 : 0;
    return edge && (mask & (1 << (edge - 1))) ? 1 : 0;
}

TEST(NextEdge, TwoEdgesAndThreeEdges)
{
    GBuff* grid = makeGrid(4, 4);
    struct Case {
        int mask, entry, ok, exit;
        uint32_t state;
    };
    const Case cases[] = {
        {0b0011, 1, 1, 2, GBUFF_TS_PASSED},  {0b0011, 2, 1, 1, GBUFF_TS_PASSED},
        {0b1010, 1, 1, 2, GBUFF_TS_PASSED}, // entry not a boundary edge: by 1, try 3, 2, 4
        {0b1001, 2, 1, 4, GBUFF_TS_PASSED}, // by 2, try 4, 3, 1
        {0b0011, 3, 1, 1, GBUFF_TS_PASSED}, // by 3, try 1, 2, 4
        {0b0101, 4, 1, 1, GBUFF_TS_PASSED}, // by 4, try 2, 1, 3
        {0b0111, 1, 0, 0, GBUFF_TS_BLOCKED}, {0b0001, 1, 0, 1, GBUFF_TS_DEADEND},
    };
    for (const Case& c : cases) {
        GBUFFClearTraceState(grid);
        int mask = c.mask, edge = c.entry;
        EXPECT_EQ(GBUFFNextEdge(grid, 1, 1, nullptr, &mask, chosenEdges, &edge), c.ok) << c.mask << "/" << c.entry;
        EXPECT_EQ(edge, c.exit) << c.mask << "/" << c.entry;
        EXPECT_EQ(GBUFFCellState(grid, 1, 1), c.state);
    }
    // A visited cell has no exit; the start test takes only unvisited cells.
    int mask = 0b0011, edge = 1;
    EXPECT_EQ(GBUFFNextEdge(grid, 1, 1, nullptr, &mask, chosenEdges, &edge), 0);
    GBUFFClearTraceState(grid);
    EXPECT_EQ(GBUFFIsStartCell(grid, 1, 1, nullptr, nullptr, &mask, chosenEdges, &edge), 1);
    EXPECT_EQ(edge, 2); // the higher of the two
    mask = 0b1111;
    EXPECT_EQ(GBUFFIsStartCell(grid, 1, 1, nullptr, nullptr, &mask, chosenEdges, &edge), 0);
    // Cells off the grid and entry edges that are no edge give no step and change nothing.
    mask = 0b0011;
    edge = 0;
    EXPECT_EQ(GBUFFNextEdge(grid, 1, 1, nullptr, &mask, chosenEdges, &edge), 0);
    edge = 5;
    EXPECT_EQ(GBUFFNextEdge(grid, 1, 1, nullptr, &mask, chosenEdges, &edge), 0);
    EXPECT_EQ(GBUFFCellState(grid, 1, 1), 0u);
    edge = 1;
    EXPECT_EQ(GBUFFNextEdge(grid, 3, 1, nullptr, &mask, chosenEdges, &edge), 0);
    EXPECT_EQ(GBUFFIsStartCell(grid, -1, 0, nullptr, nullptr, &mask, chosenEdges, &edge), 0);
    GBUFFFree(&grid);
}

TEST(TraceContours, RefusesMissingArguments)
{
    GBuff* grid = makeGrid(3, 3);
    TraceNode* list = nullptr;
    EXPECT_EQ(
        GBUFFTraceContours(nullptr, nullptr, nullptr, nullptr, nullptr, markEdge, nullptr, midpointEmitter, &list),
        KRT_ERR_ARG);
    EXPECT_EQ(GBUFFTraceContours(grid, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, midpointEmitter, &list),
              KRT_ERR_ARG);
    EXPECT_EQ(GBUFFTraceContours(grid, nullptr, nullptr, nullptr, nullptr, markEdge, nullptr, nullptr, &list),
              KRT_ERR_ARG);
    EXPECT_EQ(GBUFFTraceContours(grid, nullptr, nullptr, nullptr, nullptr, markEdge, nullptr, midpointEmitter, nullptr),
              KRT_ERR_ARG);
    GBUFFFree(&grid);
}

// ---- Every boundary edge once, every contour closed ----

// A grid with one background node round the picture; '#' marks a node,
// character k of line r being node (k + 1, r + 1).
GBuff* pictureGrid(const std::vector<std::string>& picture)
{
    const int nx = int(picture[0].size()) + 2, ny = int(picture.size()) + 2;
    GBuff* grid = makeGrid(nx, ny);
    for (int r = 0; r < int(picture.size()); ++r)
        for (int k = 0; k < int(picture[r].size()); ++k)
            if (picture[r][k] == '#') mark(grid, k + 1, r + 1);
    return grid;
}

std::string describe(std::pair<double, double> p)
{
    std::string text = "(";
    text += std::to_string(p.first);
    text += ", ";
    text += std::to_string(p.second);
    text += ")";
    return text;
}

// What is wrong with the traced contours of a picture with a background
// border, empty when nothing is: each contour must be closed (its start
// point twice at the front and once at the end), and the points of all
// contours, without those repeats, must be the midpoints of the boundary
// lattice edges, each exactly once.
std::string coverFault(GBuff* grid, TraceNode* list)
{
    std::set<std::pair<double, double>> boundary;
    for (int i = 0; i < grid->nx; ++i)
        for (int j = 0; j < grid->ny; ++j) {
            if (i + 1 < grid->nx && markEdge(nullptr, grid, i, j, i + 1, j)) boundary.insert({i + 0.5, double(j)});
            if (j + 1 < grid->ny && markEdge(nullptr, grid, i, j, i, j + 1)) boundary.insert({double(i), j + 0.5});
        }
    std::set<std::pair<double, double>> seen;
    int index = 0;
    for (Trace* t : tracesOf(list)) {
        const Points p = pointsOf(t);
        if (p.size() < 6 || p.front() != p.back() || p[0] != p[1])
            return "contour " + std::to_string(index) + " of " + std::to_string(p.size()) +
                   " points is not closed: " + (p.empty() ? "" : describe(p.front()) + " to " + describe(p.back()));
        for (size_t k = 1; k + 1 < p.size(); ++k) {
            if (!boundary.count(p[k])) return describe(p[k]) + " is no boundary edge";
            if (!seen.insert(p[k]).second) return describe(p[k]) + " emitted twice";
        }
        ++index;
    }
    if (seen.size() != boundary.size())
        return std::to_string(boundary.size() - seen.size()) + " boundary edges never emitted";
    return "";
}

int saddleCells(GBuff* grid)
{
    int saddles = 0;
    for (int i = 0; i + 1 < grid->nx; ++i)
        for (int j = 0; j + 1 < grid->ny; ++j) saddles += (GBUFFCellState(grid, i, j) & GBUFF_TS_SADDLE) ? 1 : 0;
    return saddles;
}

TEST_F(Contours, SaddleEnteredThroughAUsedEdgeHasNoExit)
{
    grid = makeGrid(4, 4);
    mark(grid, 1, 1);
    mark(grid, 2, 2);
    int edge = 1;
    ASSERT_EQ(GBUFFNextEdge(grid, 1, 1, nullptr, nullptr, markEdge, &edge), 1);
    ASSERT_EQ(edge, 4);
    const uint32_t state = GBUFFCellState(grid, 1, 1);
    edge = 4; // back the way the walk left
    EXPECT_EQ(GBUFFNextEdge(grid, 1, 1, nullptr, nullptr, markEdge, &edge), 0);
    EXPECT_EQ(edge, 4);
    EXPECT_EQ(GBUFFCellState(grid, 1, 1), state);
}

// The middle node's contour runs round a saddle on either side; the left
// shape's contour starts next to one of them and comes back through it by
// its start edge, where its second run must stop.
TEST_F(Contours, ClosedContourBackThroughASaddleByItsStartEdgeStaysOnItsOwn)
{
    grid = pictureGrid({"##.##", "#.#.#", "##.##"});
    ASSERT_EQ(traceMarks(grid, &list), KRT_OK);
    EXPECT_EQ(TRACEListCount(list), 3);
    EXPECT_EQ(coverFault(grid, list), "");
}

struct RandomMaskCase {
    unsigned seed;
    int percentMarked;
    bool heights; // without heights saddles follow the direction of travel
};

void PrintTo(const RandomMaskCase& c, std::ostream* os)
{
    *os << "seed " << c.seed << ", " << c.percentMarked << "% marked" << (c.heights ? "" : ", no heights");
}

std::vector<std::string> randomPicture(int width, int height, unsigned seed, int percentMarked)
{
    std::mt19937 rng(seed);
    std::vector<std::string> picture(height, std::string(width, '.'));
    for (std::string& line : picture)
        for (char& c : line) c = int(rng() % 100) < percentMarked ? '#' : '.';
    return picture;
}

class RandomMasks : public Contours, public ::testing::WithParamInterface<RandomMaskCase> {};

TEST_P(RandomMasks, EveryBoundaryEdgeOnceAndEveryContourClosed)
{
    const RandomMaskCase c = GetParam();
    grid = pictureGrid(randomPicture(40, 30, c.seed, c.percentMarked));
    if (!c.heights) {
        std::free(grid->heights);
        grid->heights = nullptr;
    }
    ASSERT_EQ(traceMarks(grid, &list), KRT_OK);
    EXPECT_GT(saddleCells(grid), 0) << "the mask should exercise the saddle rules";
    EXPECT_EQ(coverFault(grid, list), "");
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomMasks,
                         ::testing::Values(RandomMaskCase{1, 50, true}, RandomMaskCase{2, 30, true},
                                           RandomMaskCase{3, 70, true}, RandomMaskCase{4, 50, false},
                                           RandomMaskCase{5, 30, false}, RandomMaskCase{6, 70, false}));

// ---- The walk on edge masks against the walk on flag words ----

// The tracer as it ran before the edge masks, one cell at a time on the flag
// words through the public steps: the scan, two runs per contour, then the
// contours of saddles only. The tracer no longer holds this walk, and it is
// the measure of the one that replaced it: the same contours in the same
// order, point for point, and the same flag words.
struct Traced {
    std::vector<Points> contours; // non-empty ones, in list order
    std::vector<uint32_t> flags;
};

void referenceContour(GBuff* grid, int i, int j, int start, GBuffEdgeTest test, void* emitContext,
                      GBuffPointEmitter emit, std::vector<Points>* out)
{
    Trace* first = nullptr;
    Trace* second = nullptr;
    int ci = i, cj = j, edge = start;
    if (emit(emitContext, grid, ci, cj, edge, &first)) {
        while (GBUFFNextEdge(grid, ci, cj, first, nullptr, test, &edge))
            if (!emit(emitContext, grid, ci, cj, edge, &first) || !GBUFFCrossEdge(grid, &ci, &cj, &edge)) break;
        ci = i, cj = j, edge = start;
        while (emit(emitContext, grid, ci, cj, edge, &second) && GBUFFCrossEdge(grid, &ci, &cj, &edge) &&
               GBUFFNextEdge(grid, ci, cj, second, nullptr, test, &edge)) {}
    }
    Points joined = pointsOf(second);
    std::reverse(joined.begin(), joined.end());
    const Points forward = pointsOf(first);
    joined.insert(joined.end(), forward.begin(), forward.end());
    if (!joined.empty()) out->push_back(joined);
    LSTDestroy(&first);
    LSTDestroy(&second);
}

int usedCount(uint32_t state)
{
    int n = 0;
    for (int e = 1; e <= 4; ++e) n += (state & (GBUFF_TS_USED1 << (e - 1))) ? 1 : 0;
    return n;
}

Traced referenceTrace(GBuff* grid, GBuffEdgeTest test, void* emitContext, GBuffPointEmitter emit)
{
    Traced traced;
    GBUFFClearTraceState(grid);
    for (int i = 0; i + 1 < grid->nx; ++i)
        for (int j = 0; j + 1 < grid->ny; ++j) {
            int edge = 0;
            if (GBUFFIsStartCell(grid, i, j, nullptr, nullptr, nullptr, test, &edge))
                referenceContour(grid, i, j, edge, test, emitContext, emit, &traced.contours);
        }
    for (int i = 0; i + 1 < grid->nx; ++i)
        for (int j = 0; j + 1 < grid->ny; ++j)
            for (;;) {
                const uint32_t state = GBUFFCellState(grid, i, j);
                if (state != 0 && !((state & GBUFF_TS_SADDLE) && usedCount(state) == 2)) break;
                const int boundaries =
                    test(nullptr, grid, i, j, i + 1, j) + test(nullptr, grid, i + 1, j, i + 1, j + 1) +
                    test(nullptr, grid, i + 1, j + 1, i, j + 1) + test(nullptr, grid, i, j + 1, i, j);
                if (boundaries != 4) break;
                int edge = 4;
                while (state & (GBUFF_TS_USED1 << (edge - 1))) --edge;
                referenceContour(grid, i, j, edge, test, emitContext, emit, &traced.contours);
                if (GBUFFCellState(grid, i, j) == state) break;
            }
    traced.flags.assign(grid->flags, grid->flags + grid->nnodes);
    return traced;
}

Traced traceNow(GBuff* grid, GBuffEdgeTest test, void* emitContext, GBuffPointEmitter emit, TraceNode** list)
{
    Traced traced;
    EXPECT_EQ(GBUFFTraceContours(grid, nullptr, nullptr, nullptr, nullptr, test, emitContext, emit, list), KRT_OK);
    for (Trace* t : tracesOf(*list))
        if (!pointsOf(t).empty()) traced.contours.push_back(pointsOf(t));
    traced.flags.assign(grid->flags, grid->flags + grid->nnodes);
    return traced;
}

// Where two tracings part, empty when they agree.
std::string difference(const Traced& expected, const Traced& actual)
{
    for (size_t k = 0; k < std::min(expected.contours.size(), actual.contours.size()); ++k)
        if (expected.contours[k] != actual.contours[k])
            return "contour " + std::to_string(k) + " differs: " + std::to_string(expected.contours[k].size()) +
                   " points expected, " + std::to_string(actual.contours[k].size()) + " traced";
    if (expected.contours.size() != actual.contours.size())
        return std::to_string(expected.contours.size()) + " contours expected, " +
               std::to_string(actual.contours.size()) + " traced";
    for (size_t k = 0; k < expected.flags.size(); ++k)
        if (expected.flags[k] != actual.flags[k])
            return "flag word " + std::to_string(k) + ": " + std::to_string(expected.flags[k]) + " expected, " +
                   std::to_string(actual.flags[k]) + " left";
    return "";
}

// The midpoint emitter refusing every `period`-th call: a refusal ends a run wherever it falls.
struct Refusals {
    int period;
    int calls = 0;
};

int refusingEmitter(void* context, GBuff* grid, int i, int j, int edge, Trace** trace)
{
    Refusals* r = static_cast<Refusals*>(context);
    if (++r->calls % r->period == 0) return 0;
    return midpointEmitter(nullptr, grid, i, j, edge, trace);
}

// Comb: one outline of tens of thousands of points (teeth one node wide) beside noise.
enum class Picture { Noise, Blobs, AllBits, Comb };
enum class Heights { Zero, Random, None };

struct EqualCase {
    const char* name;
    int nx, ny;
    Picture picture;
    bool defaultTest; // else the raster-to-vector test as a caller's callback
    Heights heights;
    int refusalPeriod; // 0: the emitter never refuses
    unsigned seed;
};

void PrintTo(const EqualCase& c, std::ostream* os) { *os << c.name; }

// Tests that hold a CrewFrom run the tracer on the work crew from grids of
// kCrewSide + 1 by kCrewSide nodes up (its passes split over the crew, its
// scans reading an index of candidate words, its walk going ahead on a second
// thread), well below the size a call takes the crew from by default; smaller
// grids are done on the calling thread alone.
constexpr int kCrewSide = 1024;
struct CrewFrom {
    long before;
    CrewFrom() : before(GBUFFSetTraceCrewNodes(static_cast<long>(kCrewSide) * kCrewSide)) {}
    ~CrewFrom() { GBUFFSetTraceCrewNodes(before); }
};

// Flag words for a case: the picture in GBUFF_MARK (with the other bits the
// default test reads, where it is used) and stale trace states here and there.
void paint(GBuff* grid, const EqualCase& c)
{
    const uint32_t kMark = GBUFF_MARK, kOutside = GBUFF_OUTSIDE, kTouched = GBUFF_TOUCHED;
    std::mt19937 rng(c.seed);
    std::uniform_real_distribution<double> phase(0, 6.283);
    const double p1 = phase(rng), p2 = phase(rng), p3 = phase(rng);
    for (int i = 0; i < grid->nx; ++i)
        for (int j = 0; j < grid->ny; ++j) {
            uint32_t word = 0;
            const unsigned r = rng();
            switch (c.picture) {
            case Picture::Noise: word = r % 100 < 45 ? kMark : 0; break;
            case Picture::Blobs:
                word = std::sin(i / 4.3 + p1) * std::cos(j / 3.7 + p2) + 0.6 * std::sin((i + 2 * j) / 7.0 + p3) > 0.2
                           ? kMark
                           : 0;
                break;
            case Picture::AllBits:
                word = (r % 2 ? kMark : 0) | ((r >> 3) % 5 == 0 ? kOutside : 0) | ((r >> 6) % 10 < 7 ? kTouched : 0);
                break;
            case Picture::Comb:
                if (2 * i >= grid->nx)
                    word = r % 100 < 45 ? kMark : 0;
                else if ((i % 2 == 1 && j >= 1 && j + 3 <= grid->ny) || (j == 1 && i >= 1))
                    word = kMark;
                break;
            }
            if (c.defaultTest && c.picture != Picture::AllBits) word |= GBUFF_TOUCHED;
            if ((r >> 10) % 20 == 0) word |= ((r >> 15) % 127 + 1) << GBUFF_TRACESTATE_SHIFT;
            grid->flags[GBUFFNodeOffset(grid, i, j)] = word;
            if (grid->heights)
                grid->heights[GBUFFNodeOffset(grid, i, j)] = c.heights == Heights::Random ? (r >> 20) % 4 : 0;
        }
}

// A grid of the case's size, without heights where the case has none, painted.
GBuff* paintedGrid(const EqualCase& c)
{
    GBuff* grid = makeGrid(c.nx, c.ny);
    if (c.heights == Heights::None) {
        std::free(grid->heights);
        grid->heights = nullptr;
    }
    paint(grid, c);
    return grid;
}

class WalkOnMasks : public Contours, public ::testing::WithParamInterface<EqualCase> {};

// Every thread count gives the reference's result, and so does a second call
// handed back the first call's list (its nodes reused).
TEST_P(WalkOnMasks, SameContoursPointsAndFlagWordsAsTheWalkOnFlagWords)
{
    const CrewFrom crew;
    const EqualCase c = GetParam();
    grid = paintedGrid(c);
    const std::vector<uint32_t> painted(grid->flags, grid->flags + grid->nnodes);
    const GBuffEdgeTest test = c.defaultTest ? GBUFFIsBoundaryEdge : markEdge;
    Refusals refusals{c.refusalPeriod > 0 ? c.refusalPeriod : 1 << 30};
    const Traced expected = referenceTrace(grid, test, &refusals, refusingEmitter);
    ASSERT_GT(expected.contours.size(), 3u);
    EXPECT_GT(saddleCells(grid), 0) << "the picture should exercise the saddle rules";
#if __has_include(<omp.h>)
    const int threadsBefore = omp_get_max_threads();
    const std::vector<int> threadCounts{1, 3, 8};
#else
    const std::vector<int> threadCounts{1};
#endif
    for (int threads : threadCounts) {
#if __has_include(<omp.h>)
        omp_set_num_threads(threads);
#endif
        for (int call = 0; call < 2; ++call) {
            std::copy(painted.begin(), painted.end(), grid->flags);
            refusals.calls = 0;
            const Traced actual = traceNow(grid, test, &refusals, refusingEmitter, &list);
            EXPECT_EQ(difference(expected, actual), "") << threads << " threads, call " << call + 1;
        }
        TRACEListFree(&list);
    }
#if __has_include(<omp.h>)
    omp_set_num_threads(threadsBefore);
#endif
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, WalkOnMasks,
    ::testing::Values(
        EqualCase{"noise", 257, 256, Picture::Noise, false, Heights::Zero, 0, 1},
        EqualCase{"noise_default_test", 257, 256, Picture::Noise, true, Heights::Zero, 0, 2},
        EqualCase{"blobs_random_heights", 257, 256, Picture::Blobs, true, Heights::Random, 0, 3},
        EqualCase{"all_bits_blocked_cells", 257, 256, Picture::AllBits, true, Heights::Random, 0, 4},
        EqualCase{"noise_no_heights", 257, 256, Picture::Noise, false, Heights::None, 0, 5},
        EqualCase{"refusing_emitter", 257, 256, Picture::Noise, true, Heights::Zero, 97, 6},
        EqualCase{"refusing_no_heights", 257, 256, Picture::AllBits, true, Heights::None, 31, 7},
        EqualCase{"refusing_late", 257, 256, Picture::Noise, true, Heights::Random, 20011, 11},
        EqualCase{"long_outline", 257, 256, Picture::Comb, true, Heights::Random, 0, 12},
        EqualCase{"columns_of_129", 33, 129, Picture::Noise, false, Heights::Zero, 0, 8},
        EqualCase{"columns_of_64", 70, 64, Picture::Noise, true, Heights::Random, 0, 9},
        EqualCase{"columns_of_65", 70, 65, Picture::AllBits, true, Heights::None, 0, 10},
        // Large enough for the work crew (see kCrewSide).
        EqualCase{"blobs_on_the_crew", kCrewSide + 1, kCrewSide, Picture::Blobs, true, Heights::Random, 0, 13},
        EqualCase{"refusing_on_the_crew", kCrewSide + 1, kCrewSide, Picture::Blobs, true, Heights::Random, 97, 14}),
    [](const ::testing::TestParamInfo<EqualCase>& info) { return std::string(info.param.name); });

// The tracer keeps its masks and visits for the next call in one block sized
// to the grid: grids traced one after the other in one process, growing past
// the kept block (a tall grid, then a wide one of as many words), shrinking
// into it, and a grid of a few nodes whose masks fit small pages, each trace
// as the walk on the flag words does, its list handed back to the next.
TEST_F(Contours, GridsOfChangingSizeInTurnTraceAsTheWalkOnFlagWords)
{
    const EqualCase sizes[] = {
        {"small", 40, 33, Picture::Noise, true, Heights::Random, 0, 21},
        {"tall", 90, 300, Picture::Blobs, true, Heights::Zero, 0, 22},
        {"wide", 300, 90, Picture::Noise, false, Heights::Random, 0, 23},
        {"few_nodes", 5, 7, Picture::AllBits, true, Heights::Random, 0, 24},
        {"tall_again", 90, 300, Picture::Noise, true, Heights::None, 0, 25},
        {"one_column_word", 600, 64, Picture::Blobs, false, Heights::Zero, 0, 26},
    };
    for (const EqualCase& c : sizes) {
        SCOPED_TRACE(c.name);
        GBUFFFree(&grid);
        grid = paintedGrid(c);
        const std::vector<uint32_t> painted(grid->flags, grid->flags + grid->nnodes);
        const GBuffEdgeTest test = c.defaultTest ? GBUFFIsBoundaryEdge : markEdge;
        const Traced expected = referenceTrace(grid, test, nullptr, midpointEmitter);
        ASSERT_FALSE(expected.contours.empty());
        std::copy(painted.begin(), painted.end(), grid->flags);
        EXPECT_EQ(difference(expected, traceNow(grid, test, nullptr, midpointEmitter, &list)), "");
    }
}

// ---- Against scikit-image's marching squares on the same node mask ----

struct ContourSummary {
    int closed;
    double area;
    int distinct;
    bool operator<(const ContourSummary& o) const
    {
        return std::tie(closed, distinct, area) < std::tie(o.closed, o.distinct, o.area);
    }
};

std::vector<ContourSummary> summarise(TraceNode* list)
{
    std::vector<ContourSummary> out;
    for (Trace* t : tracesOf(list)) {
        const Points p = pointsOf(t);
        const bool closed = p.size() > 1 && p.front() == p.back();
        const std::set<std::pair<double, double>> distinct(p.begin(), p.end());
        out.push_back({closed ? 1 : 0, closed ? std::fabs(signedArea(p)) : 0.0, int(distinct.size())});
    }
    std::sort(out.begin(), out.end());
    return out;
}

// Runs the reference script; false (with a reason) when it cannot run.
bool referenceContours(const std::vector<std::string>& mask, const char* connected, std::vector<ContourSummary>* out,
                       std::string* why)
{
    char inPath[] = "/tmp/kestrova_maskXXXXXX";
    const int fd = mkstemp(inPath);
    if (fd < 0) {
        *why = "no temp file";
        return false;
    }
    close(fd);
    const std::string outPath = std::string(inPath) + ".out";
    {
        std::ofstream f(inPath);
        f << mask.size() << " " << mask[0].size() << "\n";
        for (const std::string& row : mask) f << row << "\n";
    }
    const std::string cmd = std::string("/usr/bin/python3 ") + KESTROVA_TEST_TOOLS + "/find_contours.py " + inPath +
                            " " + outPath + " " + connected;
    const int rc = std::system(cmd.c_str());
    std::remove(inPath);
    if (rc != 0) {
        *why = WIFEXITED(rc) && WEXITSTATUS(rc) == 3 ? "python3 with numpy and scikit-image is not installed"
                                                     : "the reference script failed";
        std::remove(outPath.c_str());
        return false;
    }
    std::ifstream f(outPath);
    ContourSummary s{};
    while (f >> s.closed >> s.area >> s.distinct) out->push_back(s);
    std::remove(outPath.c_str());
    std::sort(out->begin(), out->end());
    return true;
}

// Rectangles, each in its own 8 x 8 block away from the others and from the
// border, many with a partner rectangle touching one of its corners only
// diagonally (a saddle cell), some with a single-node hole. Inverted, the
// rectangles are the unmarked nodes in a marked field.
std::vector<std::string> rectanglesMask(int blocksX, int blocksY, unsigned seed, bool invert)
{
    std::mt19937 rng(seed);
    const int nx = 8 * blocksX + 1, ny = 8 * blocksY + 1;
    std::vector<std::string> mask(nx, std::string(ny, '0'));
    auto fill = [&](int i0, int j0, int w, int h) {
        for (int i = i0; i < i0 + w; ++i)
            for (int j = j0; j < j0 + h; ++j) mask[i][j] = '1';
    };
    for (int bx = 0; bx < blocksX; ++bx)
        for (int by = 0; by < blocksY; ++by) {
            const int w = 1 + rng() % 3, h = 1 + rng() % 3, w2 = 1 + rng() % 2, h2 = 1 + rng() % 2;
            const int i0 = 8 * bx + 1, j0 = 8 * by + 3;
            fill(i0, j0, w, h);
            switch (rng() % 4) {
            case 0: fill(i0 + w, j0 + h, w2, h2); break;  // touching the upper right corner
            case 1: fill(i0 + w, j0 - h2, w2, h2); break; // touching the lower right corner
            case 2:                                       // a ring with a one-node hole
                fill(i0 + w, j0 - 2, 3, 3);
                mask[i0 + w + 1][j0 - 1] = '0';
                break;
            default: break;
            }
        }
    if (invert)
        for (std::string& row : mask)
            for (char& c : row) c = c == '1' ? '0' : '1';
    return mask;
}

struct ScikitCase {
    unsigned seed;
    bool invert;
};

void PrintTo(const ScikitCase& c, std::ostream* os) { *os << "seed " << c.seed << (c.invert ? " inverted" : ""); }

class AgainstScikitImage : public Contours, public ::testing::WithParamInterface<ScikitCase> {};

// The walk turns left at the first pass of a saddle, and closed contours run
// counter-clockwise around what they enclose: the enclosed side stays
// face-connected at saddles. For marked rectangles that is scikit-image's
// "low" (unmarked nodes joined at saddles), for unmarked ones its "high".
TEST_P(AgainstScikitImage, SameContoursAndAreasSaddlesKeepTheEnclosedSideApart)
{
    const ScikitCase c = GetParam();
    const std::vector<std::string> mask = rectanglesMask(6, 5, c.seed, c.invert);
    const int nx = int(mask.size()), ny = int(mask[0].size());
    std::vector<ContourSummary> reference;
    std::string why;
    if (!referenceContours(mask, c.invert ? "high" : "low", &reference, &why))
        GTEST_SKIP() << "scikit-image reference not available: " << why;
    grid = makeGrid(nx, ny);
    for (int i = 0; i < nx; ++i)
        for (int j = 0; j < ny; ++j)
            if (mask[i][j] == '1') mark(grid, i, j);
    ASSERT_EQ(traceMarks(grid, &list), KRT_OK);
    int saddles = 0;
    for (int i = 0; i + 1 < nx; ++i)
        for (int j = 0; j + 1 < ny; ++j) saddles += (GBUFFCellState(grid, i, j) & GBUFF_TS_SADDLE) ? 1 : 0;
    EXPECT_GT(saddles, 0) << "the mask should exercise the saddle rule";
    const std::vector<ContourSummary> ours = summarise(list);
    ASSERT_EQ(ours.size(), reference.size());
    for (size_t k = 0; k < ours.size(); ++k) {
        EXPECT_EQ(ours[k].closed, reference[k].closed) << k;
        EXPECT_EQ(ours[k].distinct, reference[k].distinct) << k;
        EXPECT_NEAR(ours[k].area, reference[k].area, 0.5) << k;
    }
    // Resolved the other way, scikit-image finds a different set of contours.
    std::vector<ContourSummary> other;
    ASSERT_TRUE(referenceContours(mask, c.invert ? "low" : "high", &other, &why)) << why;
    EXPECT_NE(other.size(), ours.size());
}

INSTANTIATE_TEST_SUITE_P(Masks, AgainstScikitImage,
                         ::testing::Values(ScikitCase{1, false}, ScikitCase{2, false}, ScikitCase{3, false},
                                           ScikitCase{1, true}, ScikitCase{2, true}, ScikitCase{4, true}));

} // namespace

int excludesNothing(void*, GBuff*, int, int) { return 0; }

// Windows whose rows start and end inside a word of a column: starting the
// contours from the cells found beforehand gives what the scan of every cell
// gives (a filter that excludes nothing takes that scan), with and without a
// refusing emitter, on one thread and on several. The cells are found by the
// scans themselves on a small grid and through the index of candidate words,
// built on the work crew, on a grid large enough for it.
TEST_F(Contours, WindowedScanOfFoundStartCellsEqualsTheScanOfEveryCell)
{
    struct WindowCase {
        Box window;
        int refusalPeriod;
    };
    const WindowCase cases[] = {
        {Box{{40, 70, 0, 200, 190, 0}}, 0},  {Box{{3, 1, 0, 250, 130, 0}}, 0},  {Box{{100, 63, 0, 101, 66, 0}}, 0},
        {Box{{40, 70, 0, 200, 190, 0}}, 53}, {Box{{0, 0, 0, 300, 300, 0}}, 29},
    };
    const CrewFrom crew;
    const EqualCase pictures[] = {
        {"noise", 257, 256, Picture::Noise, true, Heights::Random, 0, 21},
        {"noise_indexed", kCrewSide + 1, kCrewSide, Picture::Noise, true, Heights::Random, 0, 22}};
#if __has_include(<omp.h>)
    const int threadsBefore = omp_get_max_threads();
    // One thread on the large grid scans as on the small one.
    const std::vector<int> smallThreads{1, 4}, largeThreads{4};
#else
    const std::vector<int> smallThreads{1}, largeThreads{1};
#endif
    for (const EqualCase& picture : pictures) {
        const std::vector<int>& threadCounts = picture.nx > kCrewSide ? largeThreads : smallThreads;
        GBUFFFree(&grid);
        grid = makeGrid(picture.nx, picture.ny);
        paint(grid, picture);
        const std::vector<uint32_t> painted(grid->flags, grid->flags + grid->nnodes);
        for (const WindowCase& c : cases)
            for (int threads : threadCounts) {
#if __has_include(<omp.h>)
                omp_set_num_threads(threads);
#endif
                auto trace = [&](GBuffCellFilter filter) {
                    std::copy(painted.begin(), painted.end(), grid->flags);
                    Refusals refusals{c.refusalPeriod > 0 ? c.refusalPeriod : 1 << 30};
                    EXPECT_EQ(GBUFFTraceContoursFiltered(grid, &c.window, nullptr, nullptr, nullptr, filter, nullptr,
                                                         GBUFFIsBoundaryEdge, &refusals, refusingEmitter, &list),
                              KRT_OK);
                    Traced traced;
                    for (Trace* t : tracesOf(list))
                        if (!pointsOf(t).empty()) traced.contours.push_back(pointsOf(t));
                    traced.flags.assign(grid->flags, grid->flags + grid->nnodes);
                    TRACEListFree(&list);
                    return traced;
                };
                const Traced everyCell = trace(excludesNothing);
                const Traced found = trace(nullptr);
                EXPECT_FALSE(everyCell.contours.empty());
                EXPECT_EQ(difference(everyCell, found), "")
                    << picture.name << ", window " << c.window.v[0] << ".." << c.window.v[3] << " x " << c.window.v[1]
                    << ".." << c.window.v[4] << ", " << threads << " threads";
            }
    }
#if __has_include(<omp.h>)
    omp_set_num_threads(threadsBefore);
#endif
}
