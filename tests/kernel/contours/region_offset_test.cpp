// The region offset: loops on the side asked, in the source's sense, against
// Shapely's buffer; the small-loop and open-trace paths; the Voronoi fallback.

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "kernel/contours/raw_offset.h"
#include "kernel/contours/region_offset.h"
#include "kernel/contours/region_tree.h"
#include "kernel/contours/voronoi_bridge.h"
#include "kernel/curves/contour_utils.h"
#include "kernel/curves/intersections.h"
#include "kernel/curves/trace_area.h"
#include "kernel/curves/trace_closed.h"
#include "kernel/curves/trace_join.h"
#include "kernel/curves/trace_measure.h"
#include "kernel/foundation/status.h"
#include "kernel/foundation/tolerance.h"
#include "tests/kernel/contours/offset_checks.h"
#include "tests/kernel/contours/voronoi_fixture.h"
#include "tests/kernel/curves/stroke_fixture.h"
#include "tests/kernel/kernel_test_support.h"

using namespace kestrova_test;
using namespace kestrova_test::vortest;

namespace {

// Lines and arcs: a stadium 10 long and 6 wide, counter-clockwise.
std::vector<TP> stadium() { return {{0, 0}, {10, 0}, {13, 3, 0, true}, {10, 6}, {0, 6}, {-3, 3, 0, true}, {0, 0}}; }

// A square 12 wide with a narrow inlet 1 wide from the top into a chamber 6 by 6, counter-clockwise.
std::vector<TP> inlet()
{
    return {{0, 0}, {12, 0}, {12, 12}, {6.5, 12}, {6.5, 9}, {9, 9}, {9, 3},
            {3, 3}, {3, 9},  {5.5, 9}, {5.5, 12}, {0, 12},  {0, 0}};
}

std::vector<TP> circle5() { return {{5, 0}, {0, 5, 0, true}, {-5, 0, 0, true}, {5, 0}}; }

bool anyPointFlagged(TraceNode* list, int flag)
{
    bool found = false;
    for (Trace* t : tracesOf(list))
        for (RNode* node : nodesOf(t)) found = found || (TRACEPointOf(node)->flags & flag);
    return found;
}

// Loops keep the source's sense; a loop of the other sense is a hole inside one of them; none touches the source.
void expectLoopsPlaced(Trace* source, TraceNode* loops)
{
    const int sense = senseOf(source);
    for (Trace* loop : tracesOf(loops)) {
        EXPECT_TRUE(TRCQIsClosed(loop));
        int cross = 1;
        EXPECT_EQ(TRCQTracesCross(1e-6, loop, source, &cross), KRT_OK);
        EXPECT_EQ(cross, 0);
        if (senseOf(loop) == sense) continue;
        bool held = false;
        for (Trace* outer : tracesOf(loops)) {
            int where = 0;
            if (outer != loop && senseOf(outer) == sense && RGNTraceInTrace(loop, outer, &where) == KRT_OK)
                held = held || where == 1;
        }
        EXPECT_TRUE(held) << "a hole outside every outer loop";
    }
}

TEST(OffsetRegion, TheSquaresEdgeCases)
{
    struct Case {
        const char* name;
        int side;
        double distance;
        int loops;
        double area;
    };
    const Case cases[] = {
        {"inward by 1: the 8 by 8 square", 1, 1, 1, 64},
        {"outward by 1: round corners", 0, 1, 1, 100 + 40 + M_PI},
        {"past the inscribed radius: nothing, after the fallback", 1, 6, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OwnedTrace source(square10());
        OwnedList result;
        ASSERT_EQ(OFFSETOffsetRegion(c.side, c.distance, 0.01, nullptr, source.t, &result.first), KRT_OK);
        ASSERT_EQ(TRACEListCount(result.first), c.loops);
        if (c.loops == 0) continue;
        EXPECT_NEAR(areaOf(result.first->trace), c.area, 40 * 0.01);
        EXPECT_EQ(senseOf(result.first->trace), 1);
        expectLoopsPlaced(source.t, result.first);
    }
    // Inward by its half-width a stadium shrinks to its axis: the fallback's loop there and back is no loop.
    OwnedTrace slot(stadium());
    OwnedList axis;
    ASSERT_EQ(OFFSETOffsetRegion(1, 3, 0.01, nullptr, slot.t, &axis.first), KRT_OK);
    EXPECT_EQ(axis.first, nullptr);

    OwnedTrace source(square10());
    OwnedList result;
    ASSERT_EQ(OFFSETOffsetRegion(1, 1, 0.01, nullptr, source.t, &result.first), KRT_OK);
    ASSERT_EQ(TRACEListCount(result.first), 1);
    EXPECT_DOUBLE_EQ(areaOf(result.first->trace), 64);
    // The source is untouched; no source, no result; no result list is an error.
    expectPositions(source.t, positionsOfPoints(square10()));
    EXPECT_EQ(OFFSETOffsetRegion(1, 1, 0.01, nullptr, nullptr, &result.first), KRT_OK);
    EXPECT_EQ(result.first, nullptr);
    EXPECT_EQ(OFFSETOffsetRegion(1, 1, 0.01, nullptr, source.t, nullptr), KRT_ERR_ARG);
}

TEST(OffsetRegion, TheSmallAreaFloorChoosesThePath)
{
    // Floor 10 * 2^-20; rectangles of width 2^-10 so that their areas are exact.
    const double unit = std::ldexp(1.0, -10);
    TOLSet(TOL_DIST, std::ldexp(1.0, -20));
    struct Case {
        const char* name;
        double height;
        bool smallPath; // the loop builder's cap join marks the small-loop path
    };
    const Case cases[] = {
        {"exactly at the floor: main path", 10 * unit, false},
        {"just below it: small-loop path", 9.99 * unit, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OwnedTrace source({{0, 0}, {unit, 0}, {unit, c.height}, {0, c.height}, {0, 0}});
        ASSERT_EQ(areaOf(source.t) == 10 * std::ldexp(1.0, -20), !c.smallPath);
        OwnedList result;
        ASSERT_EQ(OFFSETOffsetRegion(0, 0.01, 0.001, nullptr, source.t, &result.first), KRT_OK);
        ASSERT_EQ(TRACEListCount(result.first), 1);
        EXPECT_EQ(anyPointFlagged(result.first, OFFSET_PT_CAP), c.smallPath);
        EXPECT_EQ(senseOf(result.first->trace), 1);
        EXPECT_GT(areaOf(result.first->trace), 4e-4);
    }
    TOLLoadPreset(PRESET_INCH);
    OwnedTrace open({{0, 0}, {1, 0}});
    OwnedTrace closed(square10());
    OwnedList result;
    EXPECT_EQ(OFFSETOffsetSmallLoop(1, 1, 0.01, nullptr, open.t, &result.first), KRT_ERR_ARG);
    EXPECT_EQ(OFFSETOffsetOpenTrace(1, 1, 0.01, nullptr, closed.t, &result.first), KRT_ERR_ARG);
}

TEST(OffsetRegion, TheFallbackAgreesWithTheOwnMethod)
{
    struct Case {
        const char* name;
        std::vector<TP> source;
        int side;
        double distance;
    };
    const Case cases[] = {
        {"square inward", square10(), 1, 1.5},
        {"square outward", square10(), 0, 1.5},
        {"stadium inward", stadium(), 1, 1},
        {"inlet outward closes over the inlet", inlet(), 0, 1},
        {"clockwise square outward", reversed(square10()), 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OwnedTrace source(c.source);
        OwnedList own, fallback;
        ASSERT_EQ(OFFSETOffsetRegion(c.side, c.distance, 0.01, nullptr, source.t, &own.first), KRT_OK);
        ASSERT_EQ(VDOFFOffsetBoundary(c.side, c.distance, 0.01, 0.01, source.t, &fallback.first), KRT_OK);
        // The own method's loops carry the offset mark, so they did not come from the fallback.
        EXPECT_TRUE(anyPointFlagged(own.first, OFFSET_PT_MOVED));
        if (c.side == 0) TRACEListReverse(fallback.first);
        const std::vector<Trace*> a = tracesOf(own.first), b = tracesOf(fallback.first);
        ASSERT_EQ(a.size(), b.size());
        ASSERT_FALSE(a.empty());
        double areaA = 0, areaB = 0;
        for (std::size_t i = 0; i < a.size(); ++i) {
            areaA += senseOf(a[i]) * areaOf(a[i]);
            areaB += senseOf(b[i]) * areaOf(b[i]);
        }
        EXPECT_NEAR(areaA, areaB, 60 * 0.01);
        int senseA = 0, senseB = 0;
        for (std::size_t i = 0; i < a.size(); ++i) senseA += senseOf(a[i]), senseB += senseOf(b[i]);
        EXPECT_EQ(senseA, senseB);
    }
}

TEST(OffsetRegion, AgainstShapelysBufferOnBothSides)
{
    const double tol = 0.01;
    struct Source {
        const char* name;
        std::vector<TP> points;
    };
    const Source sources[] = {
        {"square", square10()}, {"stadium", stadium()}, {"inlet", inlet()}, {"circle", circle5()}};
    std::vector<std::string> names;
    std::ostringstream input;
    input.precision(17);
    int holes = 0;
    for (const Source& s : sources) {
        for (double d : {0.4, 1.0, 1.3}) {
            for (int side : {1, 0}) {
                const std::string name =
                    std::string(s.name) + (side ? " inward by " : " outward by ") + std::to_string(d);
                SCOPED_TRACE(name);
                OwnedTrace source(s.points);
                OwnedList loops;
                ASSERT_EQ(OFFSETOffsetRegion(side, d, tol, nullptr, source.t, &loops.first), KRT_OK);
                ASSERT_GT(TRACEListCount(loops.first), 0);
                expectLoopsPlaced(source.t, loops.first);
                for (Trace* loop : tracesOf(loops.first)) holes += senseOf(loop) == -1;
                input << "N\nD " << (side == 1 ? -d : d) << "\n";
                writeRing(input, 'R', strokedOutline(source.t, tol / 10));
                for (Trace* loop : tracesOf(loops.first)) writeRing(input, 'L', strokedOutline(loop, tol / 10));
                names.push_back(name);
            }
        }
    }
    // The inlet closes over the chamber when offset outward by 1 or 2.
    EXPECT_GE(holes, 2);
    std::vector<std::string> lines;
    std::string why;
    if (!runTool("offset_reference.py", input.str(), &lines, &why)) GTEST_SKIP() << why;
    ASSERT_EQ(lines.size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i]);
        double refArea = 0, area = 0, gap = 0, perimeter = 0;
        ASSERT_EQ(std::sscanf(lines[i].c_str(), "%lf %lf %lf %lf", &refArea, &area, &gap, &perimeter), 4) << lines[i];
        EXPECT_NEAR(area, refArea, perimeter * tol);
        EXPECT_LE(gap, tol);
    }
}

TEST(OffsetOpenTrace, PiecesOnTheSideAskedEndingAtTheSourcesEnds)
{
    const double tol = 0.01;
    struct Source {
        const char* name;
        std::vector<TP> points;
    };
    const Source sources[] = {
        {"a line", {{0, 0}, {10, 0}}},
        {"a zigzag", {{0, 0}, {4, 3}, {8, 0}, {12, 3}}},
        {"a line and an arc", {{0, 0}, {6, 0}, {9, 3, 0, true}, {6, 6}}},
    };
    std::vector<std::string> names;
    std::vector<double> distances;
    std::ostringstream input;
    input.precision(17);
    for (const Source& s : sources) {
        for (double d : {0.5, 1.0}) {
            for (int side : {1, 0}) {
                const std::string name = std::string(s.name) + (side ? " left by " : " right by ") + std::to_string(d);
                SCOPED_TRACE(name);
                OwnedTrace source(s.points);
                OwnedList pieces;
                ASSERT_EQ(OFFSETOffsetRegion(side, d, tol, nullptr, source.t, &pieces.first), KRT_OK);
                ASSERT_GT(TRACEListCount(pieces.first), 0);
                const Point3 start = positionsOf(source.t).front(), end = positionsOf(source.t).back();
                bool startSeen = false, endSeen = false;
                for (Trace* piece : tracesOf(pieces.first)) {
                    EXPECT_FALSE(anyPointFlagged(pieces.first, OFFSET_PT_RETURN | OFFSET_PT_CAP));
                    for (const Point3& p : positionsOf(piece)) {
                        EXPECT_NEAR(nearestByWalk({source.t}, p), d, tol);
                        startSeen = startSeen || std::fabs(std::hypot(p.x - start.x, p.y - start.y) - d) < 1e-9;
                        endSeen = endSeen || std::fabs(std::hypot(p.x - end.x, p.y - end.y) - d) < 1e-9;
                    }
                }
                EXPECT_TRUE(startSeen && endSeen);
                input << "N\nS";
                for (const Point3& p : strokedOutline(source.t, tol / 10)) input << " " << p.x << " " << p.y;
                input << "\nD " << d << (side ? " left" : " right") << "\n";
                for (Trace* piece : tracesOf(pieces.first)) writeRing(input, 'P', strokedOutline(piece, tol / 10));
                names.push_back(name);
                distances.push_back(d);
            }
        }
    }
    std::vector<std::string> lines;
    std::string why;
    if (!runTool("parallel_offset_reference.py", input.str(), &lines, &why)) GTEST_SKIP() << why;
    ASSERT_EQ(lines.size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i]);
        double gap = 0, length = 0;
        ASSERT_EQ(std::sscanf(lines[i].c_str(), "%lf %lf", &gap, &length), 2) << lines[i];
        // The reference simplifies its input line by a hundredth of the distance before offsetting it.
        EXPECT_LE(gap, tol + 0.01 * distances[i]);
    }
}

TEST(OffsetOpenTrace, TheCappedFormKeepsTheCaps)
{
    OwnedTrace source({{0, 0}, {10, 0}});
    OwnedList plain, capped;
    ASSERT_EQ(OFFSETOffsetOpenTrace(1, 1, 0.01, nullptr, source.t, &plain.first), KRT_OK);
    ASSERT_EQ(OFFSETOffsetOpenTraceCapped(1, 1, 0.01, nullptr, source.t, &capped.first), KRT_OK);
    EXPECT_FALSE(anyPointFlagged(plain.first, OFFSET_PT_CAP));
    EXPECT_TRUE(anyPointFlagged(capped.first, OFFSET_PT_CAP));
    // Of the return half only the caps stay.
    for (Trace* piece : tracesOf(capped.first)) {
        for (RNode* node : nodesOf(piece)) {
            const int flags = TRACEPointOf(node)->flags;
            EXPECT_TRUE(!(flags & OFFSET_PT_RETURN) || (flags & OFFSET_PT_CAP));
        }
    }
    ASSERT_EQ(TRACEListCount(plain.first), 1);
    expectPositions(plain.first->trace, {{0, 1, 0}, {10, 1, 0}}, 1e-12);
}

TEST(OffsetRegionSelection, InnerLoopsAreAtTheDistanceCounterClockwiseAndEncloseNoOther)
{
    OwnedTrace working(square10());
    const std::vector<TP> at1 = {{1, 1}, {9, 1}, {9, 9}, {1, 9}, {1, 1}};
    // At 1 inside; the same run clockwise; at 2 inside (off the distance).
    OwnedList loops(std::vector<Trace*>{makeTrace(at1), makeTrace(reversed(at1)),
                                        makeTrace({{2, 2}, {8, 2}, {8, 8}, {2, 8}, {2, 2}})});
    ASSERT_EQ(OFFSETSelectInnerLoops(1, 0.01, working.t, &loops.first), KRT_OK);
    ASSERT_EQ(TRACEListCount(loops.first), 1);
    expectPositions(loops.first->trace, positionsOfPoints(at1));

    // Outer selection: the loop round the clockwise working copy stays, one inside it goes.
    OwnedTrace clockwise(reversed(square10()));
    OwnedList outer(std::vector<Trace*>{makeTrace(reversed({{-1, -1}, {11, -1}, {11, 11}, {-1, 11}, {-1, -1}})),
                                        makeTrace(reversed({{-3, -3}, {13, -3}, {13, 13}, {-3, 13}, {-3, -3}}))});
    ASSERT_EQ(OFFSETSelectOuterLoops(1, 0.01, clockwise.t, &outer.first), KRT_OK);
    ASSERT_EQ(TRACEListCount(outer.first), 1);
    expectPoint(positionsOf(outer.first->trace).front(), -3, -3, 0);
}

} // namespace

// A flat triangle offset outward by less than the chord tolerance: the pieces builder's corners get no join points,
// and its closing step moves the last offset end (within the tolerance of the first offset start) onto that start,
// so the closing segment cuts across the acute corner and crosses the source. Every attempt drops that loop (the
// simplified copies are the same triangle); the fallback's loop is the result, in the source's sense.
TEST(OffsetRegion, TheFallbacksLoopsAreTheResultWhereTheOwnAttemptsLeaveNothing)
{
    const std::vector<TP> flat{{0, 0}, {10, 0}, {5, 0.5}, {0, 0}};
    const double d = 0.003, tol = 0.01;
    struct Case {
        const char* name;
        std::vector<TP> source;
        int side; // outward: right of the counter-clockwise triangle, left of the clockwise one
    };
    const Case cases[] = {{"counter-clockwise", flat, 0}, {"clockwise", reversed(flat), 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OwnedTrace source(c.source);
        // The own method's working copy runs clockwise (side 0 reverses it): its loop is dropped.
        OwnedTrace working(c.side == 0 ? reversed(c.source) : c.source);
        OwnedList own;
        ASSERT_EQ(OFFSETOffsetCore(0, d, tol, nullptr, working.t, &own.first), KRT_OK);
        EXPECT_EQ(own.first, nullptr);

        OwnedList result, fallback;
        ASSERT_EQ(OFFSETOffsetRegion(c.side, d, tol, nullptr, source.t, &result.first), KRT_OK);
        ASSERT_EQ(TRACEListCount(result.first), 1);
        EXPECT_FALSE(anyPointFlagged(result.first, OFFSET_PT_MOVED)) << "not the own method's loop";
        Trace* loop = result.first->trace;
        EXPECT_EQ(senseOf(loop), senseOf(source.t));
        // Area of the outward offset: the triangle, its perimeter times d, a full turn of corner arcs.
        const double perimeter = 10 + 2 * std::hypot(5.0, 0.5);
        EXPECT_NEAR(areaOf(loop), 2.5 + perimeter * d + M_PI * d * d, 1e-4);
        expectLoopsPlaced(source.t, result.first);
        // The fallback called directly gives the same loop, reversed for side 0 as the region offset does.
        ASSERT_EQ(VDOFFOffsetBoundary(c.side, d, tol, tol, source.t, &fallback.first), KRT_OK);
        if (c.side == 0) TRACEListReverse(fallback.first);
        ASSERT_EQ(TRACEListCount(fallback.first), 1);
        EXPECT_EQ(senseOf(fallback.first->trace), senseOf(loop));
        EXPECT_NEAR(areaOf(fallback.first->trace), areaOf(loop), 1e-9);
    }
    // A tolerance below the distance gives the corners their points: the own method's loop stands.
    OwnedTrace source(flat);
    OwnedList result;
    ASSERT_EQ(OFFSETOffsetRegion(0, d, 0.001, nullptr, source.t, &result.first), KRT_OK);
    ASSERT_EQ(TRACEListCount(result.first), 1);
    EXPECT_TRUE(anyPointFlagged(result.first, OFFSET_PT_MOVED));
}
