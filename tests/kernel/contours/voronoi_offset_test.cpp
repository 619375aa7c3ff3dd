// The offset drivers: boundaries offset through the kit against Shapely's
// buffer of the same region, the fallback's edge cases, and the cutter
// drivers.

#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kernel/contours/region_lists.h"
#include "kernel/curves/contour_utils.h"
#include "kernel/curves/intersections.h"
#include "kernel/curves/trace_area.h"
#include "kernel/curves/trace_list.h"
#include "kernel/foundation/array.h"
#include "kernel/foundation/status.h"
#include "kernel/foundation/tolerance.h"
#include "tests/kernel/contours/region_fixture.h"
#include "tests/kernel/contours/offset_checks.h"
#include "tests/kernel/contours/voronoi_fixture.h"
#include "tests/kernel/curves/stroke_fixture.h"
#include "tests/kernel/shapes/tool_fixture.h"

using namespace kestrova_test;

namespace {

using namespace vortest;

// A source region: an outer boundary, counter-clockwise, and islands, clockwise.
struct Shape {
    std::string name;
    std::vector<std::vector<TP>> rings;
};

// A star-shaped polygon of n corners at random radii about (10, 10), counter-clockwise.
std::vector<TP> star(unsigned seed, int n)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> radius(3.0, 7.0);
    std::vector<std::vector<double>> corners;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * kPi * i / n, r = radius(rng);
        corners.push_back({10 + r * std::cos(a), 10 + r * std::sin(a)});
    }
    return polygon(corners);
}

// The rectangle (0, 0)-(8, 4) with corners rounded to radius 1.
std::vector<TP> roundedRectangle()
{
    std::vector<TP> pts;
    const double cx[4] = {7, 7, 1, 1}, cy[4] = {1, 3, 3, 1};
    for (int i = 0; i < 4; ++i) {
        const double a0 = (i - 1) * kPi / 2;
        const std::vector<TP> arc = arcPoints(cx[i], cy[i], 1, a0, kPi / 2);
        pts.insert(pts.end(), arc.begin(), arc.end());
    }
    pts.push_back(pts.front());
    return pts;
}

// A block whose top is a concave arc from (6, 4) down through (3, 2.5) to (0, 4).
std::vector<TP> dentedBlock() { return {{0, 0, 0}, {6, 0, 0}, {6, 4, 0}, {3, 2.5, 0, true}, {0, 4, 0}, {0, 0, 0}}; }

// A circle of radius 3 about (2, 1).
std::vector<TP> circle()
{
    std::vector<TP> pts = arcPoints(2, 1, 3, 0, 4 * kPi / 3);
    pts[2].mid = true;
    pts.push_back(pts.front());
    return pts;
}

std::vector<Shape> shapes()
{
    std::vector<TP> hole = reversed(circle());
    for (TP& p : hole) p.x += 4, p.y += 5;
    return {
        {"unit square", {polygon({{0, 0}, {1, 0}, {1, 1}, {0, 1}})}},
        {"star 1", {star(1, 15)}},
        {"star 2", {star(2, 15)}},
        {"star 3", {star(3, 19)}},
        {"rounded rectangle", {roundedRectangle()}},
        {"dented block", {dentedBlock()}},
        {"circle", {circle()}},
        {"square with islands",
         {polygon({{0, 0}, {20, 0}, {20, 20}, {0, 20}}), hole,
          reversed(polygon({{12, 12}, {16, 12}, {16, 16}, {12, 16}}))}},
    };
}

// The offsets of the shape at the distance on the side: the fallback for one boundary, the diagram of all rings and the
// offsets read from it for a region with islands.
int offsetShape(const Shape& shape, int side, double distance, double tol, OwnedList* out)
{
    if (shape.rings.size() == 1) {
        OwnedTrace boundary(shape.rings[0]);
        return VDOFFOffsetBoundary(side, distance, tol, tol, boundary.t, &out->first);
    }
    OwnedList rings;
    for (const auto& r : shape.rings) rings.add(makeTrace(r));
    int status = VDOFFComputeDiagram(rings.first);
    if (status == KRT_OK) status = VDOFFComputeOffsets(tol, side, distance, &out->first);
    VDOFFFree();
    return status;
}

TEST(VoronoiOffset, AgainstShapelysBufferOnBothSides)
{
    PresetScope scope(PRESET_MM);
    double tol = 0;
    TOLGet(TOL_ARC, &tol);
    struct Run {
        std::string name;
        int loops;
    };
    std::vector<Run> runs;
    std::ostringstream input;
    input.precision(17);
    for (const Shape& shape : shapes()) {
        for (double d : {0.1, 0.35, 1.2}) {
            for (int side : {1, 0}) {
                OwnedList loops;
                ASSERT_EQ(offsetShape(shape, side, d, tol, &loops), KRT_OK) << shape.name;
                input << "N\nD " << (side == 1 ? -d : d) << "\n";
                for (const auto& ring : shape.rings) {
                    OwnedTrace t(ring);
                    writeRing(input, 'R', strokedOutline(t.t, tol / 100));
                }
                for (Trace* loop : tracesOf(loops.first)) {
                    const std::vector<Pt> pts = pointsOf(loop);
                    EXPECT_EQ(pts.front().pos.x, pts.back().pos.x) << shape.name;
                    EXPECT_EQ(pts.front().pos.y, pts.back().pos.y) << shape.name;
                    writeRing(input, 'L', strokedOutline(loop, tol / 100));
                }
                runs.push_back({shape.name + (side ? " inside by " : " outside by ") + std::to_string(d),
                                TRACEListCount(loops.first)});
            }
        }
    }
    std::vector<std::string> lines;
    std::string why;
    if (!runTool("offset_reference.py", input.str(), &lines, &why)) GTEST_SKIP() << why;
    ASSERT_EQ(lines.size(), runs.size());
    int nonEmpty = 0;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE(runs[i].name);
        double refArea = 0, area = 0, gap = 0, perimeter = 0;
        ASSERT_EQ(std::sscanf(lines[i].c_str(), "%lf %lf %lf %lf", &refArea, &area, &gap, &perimeter), 4) << lines[i];
        EXPECT_NEAR(area, refArea, perimeter * tol);
        EXPECT_LE(gap, tol);
        nonEmpty += runs[i].loops > 0;
    }
    EXPECT_GT(nonEmpty, static_cast<int>(runs.size()) * 3 / 4);
}

TEST(VoronoiOffset, LoopsAreClosedAtTheBoundarysHeightAndTurnByTheirSide)
{
    OwnedTrace boundary(polygon({{0, 0}, {4, 0}, {4, 3}, {0, 3}}, 1.25));
    for (int side : {1, 0}) {
        SCOPED_TRACE(side);
        OwnedList out;
        ASSERT_EQ(VDOFFOffsetBoundary(side, 0.5, 0.001, 0.001, boundary.t, &out.first), KRT_OK);
        ASSERT_EQ(TRACEListCount(out.first), 1);
        for (const Pt& p : pointsOf(out.first->trace)) EXPECT_EQ(p.pos.z, 1.25);
        int turn = 0;
        G3DTraceTurn(out.first->trace, &turn);
        EXPECT_EQ(turn, side == 1 ? 1 : -1);
        // The area sums stroke the corners' arcs at the chord tolerance.
        double area = 0;
        ASSERT_EQ(TRACEGetArea(out.first->trace, &area), KRT_OK);
        EXPECT_NEAR(area, side == 1 ? 3 * 2 : 5 * 4 - (4 - kPi) * 0.25, 1e-3);
        EXPECT_TRUE(kitEmpty());
    }
    // A clockwise boundary: its left is its outside.
    OwnedTrace clockwise(reversed(polygon({{0, 0}, {4, 0}, {4, 3}, {0, 3}})));
    OwnedList out;
    ASSERT_EQ(VDOFFOffsetBoundary(1, 0.5, 0.001, 0.001, clockwise.t, &out.first), KRT_OK);
    ASSERT_EQ(TRACEListCount(out.first), 1);
    int turn = 0;
    G3DTraceTurn(out.first->trace, &turn);
    EXPECT_EQ(turn, -1);
}

TEST(VoronoiOffset, TheFallbacksEdgeCases)
{
    struct Case {
        const char* name;
        std::vector<TP> boundary;
        double distance;
        int status;
    };
    const std::vector<TP> square = polygon({{0, 0}, {2, 0}, {2, 2}, {0, 2}});
    const Case cases[] = {
        {"distance 1e-6", square, 1e-6, KRT_OK},
        {"distance 0", square, 0, KRT_OK},
        {"past the inscribed radius", square, 1.2, KRT_OK},
        {"exactly the inscribed radius: a single point", square, 1.0, KRT_OK},
        {"no element long enough to be a site", {{0, 0, 0}, {5e-7, 0, 0}, {0, 5e-7, 0}, {0, 0, 0}}, 0.5, KRT_ERR_EMPTY},
        {"a boundary crossing itself", polygon({{0, 0}, {2, 2}, {2, 0}, {0, 2}}), 0.1, KRT_ERR_DEGENERATE},
        {"an arc through collinear points",
         {{0, 0, 0}, {2, 0, 0}, {3, 0, 0, true}, {4, 0, 0}, {0, 0, 0}},
         0.1,
         KRT_ERR_COLLINEAR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OwnedTrace boundary(c.boundary);
        OwnedList out;
        out.add(makeTrace({{9, 9, 0}, {9, 8, 0}}));
        EXPECT_EQ(VDOFFOffsetBoundary(1, c.distance, 0.001, 0.001, boundary.t, &out.first), c.status);
        EXPECT_EQ(TRACEListCount(out.first), 1); // nothing added, nothing lost
        EXPECT_TRUE(kitEmpty());
    }
    OwnedList out;
    EXPECT_EQ(VDOFFOffsetBoundary(1, 0.5, 0.001, 0.001, nullptr, &out.first), KRT_OK);
    EXPECT_EQ(out.first, nullptr);
    OwnedTrace boundary(square);
    EXPECT_EQ(VDOFFOffsetBoundary(1, 0.5, 0.001, 0.001, boundary.t, nullptr), KRT_ERR_ARG);
    EXPECT_TRUE(kitEmpty());
}

TEST(VoronoiOffset, InPlaceAppendsAtZeroHeight)
{
    OwnedTrace boundary(polygon({{0, 0}, {4, 0}, {4, 3}, {0, 3}}, 2.0));
    OwnedList list;
    list.add(makeTrace({{9, 9, 0}, {9, 8, 0}}));
    ASSERT_EQ(VDOFFOffsetBoundaryInPlace(1, 0.5, 0.001, 0.001, boundary.t, &list.first), KRT_OK);
    ASSERT_EQ(TRACEListCount(list.first), 2);
    for (const Pt& p : pointsOf(list.first->next->trace)) EXPECT_EQ(p.pos.z, 0.0);
    EXPECT_TRUE(kitEmpty());
    ASSERT_EQ(VDOFFOffsetBoundaryInPlace(1, 1e-7, 0.001, 0.001, boundary.t, &list.first), KRT_OK);
    EXPECT_EQ(TRACEListCount(list.first), 2);
}

TEST(VoronoiOffset, CutterOffsetsAtAHeight)
{
    OwnedTool flat, ball;
    CutterArgs flatArgs;
    flatArgs.diameter = 2.0;
    ASSERT_EQ(createTool(flatArgs, &flat.t), KRT_OK);
    CutterArgs ballArgs;
    ballArgs.diameter = 2.0;
    ballArgs.corner = 1.0;
    ASSERT_EQ(createTool(ballArgs, &ball.t), KRT_OK);

    KitScope kit;
    OwnedList boundary;
    boundary.add(makeTrace(polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}})));
    ASSERT_EQ(VDOFFComputeDiagram(boundary.first), KRT_OK);
    {
        // A flat cutter of radius 1 plus 0.5: the square of side 7 inside.
        OwnedList out;
        ASSERT_EQ(VDOFFToolOffsetsAtHeight(0.001, flat.t, 2.0, 3.0, 1, 0.5, &out.first), KRT_OK);
        ASSERT_EQ(TRACEListCount(out.first), 1);
        double area = 0;
        ASSERT_EQ(TRACEGetArea(out.first->trace, &area), KRT_OK);
        EXPECT_NEAR(area, 49, 1e-9);
    }
    {
        // A ball at its tip has no width: nothing.
        OwnedList out;
        ASSERT_EQ(VDOFFToolOffsetsAtHeight(0.001, ball.t, 2.0, 2.0, 1, 0.5, &out.first), KRT_OK);
        EXPECT_EQ(out.first, nullptr);
        // Below the tip the cutter has no width to ask for.
        EXPECT_EQ(VDOFFToolOffsetsAtHeight(0.001, flat.t, 2.0, 1.0, 1, 0.5, &out.first), KRT_ERR_ARG);
    }
    {
        // Loops whose area is 1e-6 or less are dropped: inside by a hair less than the inscribed radius.
        OwnedList out;
        ASSERT_EQ(VDOFFToolOffsetsAtHeight(0.001, flat.t, 0, 3.0, 1, 4 - 1e-5, &out.first), KRT_OK);
        EXPECT_EQ(out.first, nullptr);
    }
    EXPECT_FALSE(kitEmpty()); // the diagram stays for the caller
}

// Two region loops of a ring, each a square at the height, with the cut loops freed at the end.
struct TwoRegions {
    OwnedTrace a, b;
    Loop* ring = nullptr;
    ElemArray* crossings = nullptr;
    TwoRegions(double gap, double za, double zb)
        : a(polygon({{0, 0}, {4, 0}, {4, 4}, {0, 4}}, za)),
          b(polygon({{4 + gap, 0}, {8 + gap, 0}, {8 + gap, 4}, {4 + gap, 4}}, zb))
    {
        ring = makeLoop(a.t);
        Loop* second = makeLoop(b.t);
        LSTNodeAppend(second, &ring);
        ARRCreate(sizeof(Intersection), 10, 10, &crossings);
    }
    ~TwoRegions()
    {
        LSTForEachNode(ring, [](Loop* loop) {
            Loop* cuts = static_cast<Loop*>(loop->cutloops);
            LSTFreeCutLoops(&cuts);
        });
        LSTNodeFreeAll(&ring);
        ARRFree(crossings);
    }
    Loop* loop(int i) const { return i == 0 ? ring : ring->next; }
    std::vector<Trace*> cuts(int i) const
    {
        std::vector<Trace*> out;
        LSTForEachNode(static_cast<Loop*>(loop(i)->cutloops), [&](Loop* c) { out.push_back(c->trace); });
        return out;
    }
};

// The smallest distance from the points of the trace to the square's sides.
double clearance(Trace* trace, double x0, double x1)
{
    double best = INFINITY;
    for (const Pt& p : pointsOf(trace)) {
        const double dx = std::max({x0 - p.pos.x, 0.0, p.pos.x - x1}), dy = std::max({-p.pos.y, 0.0, p.pos.y - 4});
        best = std::min(best, std::hypot(dx, dy));
    }
    return best;
}

TEST(VoronoiOffset, CutLoopsOfACutterAroundRegionLoops)
{
    OwnedTool flat;
    CutterArgs args;
    args.diameter = 2.0;
    ASSERT_EQ(createTool(args, &flat.t), KRT_OK);
    const double tol = 0.001;
    {
        // Far apart: one loop each, round the square at distance 1, at the base height.
        TwoRegions r(5.0, 0.0, 0.0);
        ASSERT_EQ(VDOFFCutLoopsForTool(flat.t, 0.0, 0, tol, tol, 0.0, r.crossings, r.ring), KRT_OK);
        for (int i = 0; i < 2; ++i) {
            ASSERT_EQ(r.cuts(i).size(), 1u);
            double area = 0;
            ASSERT_EQ(TRACEGetArea(r.cuts(i)[0], &area), KRT_OK);
            EXPECT_NEAR(area, 16 + 16 + kPi, 2e-3); // the area sums stroke the corners' arcs
        }
        EXPECT_EQ(ARRCount(r.crossings), 0);
        EXPECT_TRUE(kitEmpty());
    }
    {
        // A gap of 1 under a cutter of radius 1: the loops cross and only what keeps clear of both squares stays.
        TwoRegions r(1.0, 0.0, 0.0);
        ASSERT_EQ(VDOFFCutLoopsForTool(flat.t, 0.0, 0, tol, tol, 0.0, r.crossings, r.ring), KRT_OK);
        const double sides[2][2] = {{0, 4}, {5, 9}};
        for (int i = 0; i < 2; ++i) {
            SCOPED_TRACE(i);
            ASSERT_FALSE(r.cuts(i).empty());
            for (Trace* piece : r.cuts(i)) {
                for (const auto& s : sides) EXPECT_GE(clearance(piece, s[0], s[1]), 1 - tol);
                for (const Pt& p : pointsOf(piece)) EXPECT_EQ(p.pos.z, 0.0);
            }
        }
        EXPECT_EQ(ARRCount(r.crossings), 0);
    }
    {
        // The second square lies below the base: it gets no cut loops; the first, at the base, its own copy when the
        // cutter has no width there.
        OwnedTool ball;
        CutterArgs b;
        b.diameter = 2.0;
        b.corner = 1.0;
        ASSERT_EQ(createTool(b, &ball.t), KRT_OK);
        TwoRegions r(5.0, 0.0, -1.0);
        ASSERT_EQ(VDOFFCutLoopsForTool(ball.t, 0.0, 0, tol, tol, 0.0, r.crossings, r.ring), KRT_OK);
        ASSERT_EQ(r.cuts(0).size(), 1u);
        EXPECT_EQ(positionsOf(r.cuts(0)[0]).size(), positionsOf(r.a.t).size());
        EXPECT_TRUE(r.cuts(1).empty());
    }
    TwoRegions r(1.0, 0.0, 0.0);
    EXPECT_EQ(VDOFFCutLoopsForTool(flat.t, 0.0, 0, tol, tol, 0.0, r.crossings, nullptr), KRT_ERR_ARG);
    EXPECT_EQ(VDOFFCutLoopsForTool(nullptr, 0.0, 0, tol, tol, 0.0, r.crossings, r.ring), KRT_ERR_ARG);
}

TEST(VoronoiOffset, AHolderGoesWithItsTrace)
{
    auto* holder = static_cast<VDOFFTraceHolder*>(calloc(1, sizeof(VDOFFTraceHolder)));
    holder->trace = makeTrace({{0, 0, 0}, {1, 0, 0}});
    VDOFFFreeTraceHolder(&holder);
    EXPECT_EQ(holder, nullptr);
    VDOFFFreeTraceHolder(&holder);
    VDOFFFreeTraceHolder(nullptr);
}

} // namespace
