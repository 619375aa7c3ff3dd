// Offset read-back from hand-made kit tables: straight pieces, arcs about
// points and about arc centres in both senses, one-arc curves, arcs too short
// to open, and the kinds it passes over.

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "kernel/curves/trace_list.h"
#include "kernel/foundation/status.h"
#include "tests/kernel/contours/voronoi_fixture.h"

using namespace kestrova_test;

namespace {

using namespace vortest;

// One curve of the given elements, after the elements already in the tables.
void addCurve(const std::vector<VDOffsetElement>& elements)
{
    VDTables& t = *API_Tables();
    // A curve names its elements by first and last index, both inclusive, so the start index has
    // to be read before the insert. Three elements added to empty tables make the curve {0, 2}.
    const int first = static_cast<int>(t.elements.size());
    t.elements.insert(t.elements.end(), elements.begin(), elements.end());
    t.curves.push_back({first, static_cast<int>(t.elements.size()) - 1});
}

// Reads the kit's curves into a fresh list.
struct ReadBack {
    OwnedList list;
    // Members initialise in declaration order, so the list has to stand above the status, whose
    // initialiser already fills it through list.first.
    int status = VDOFFReadOffsets(0.01, &list.first);
    std::vector<Trace*> traces() const { return tracesOf(list.first); }
};

TEST(VoronoiReadBack, StraightPiecesCloseOnTheFirstVertexInModelUnits)
{
    KitScope kit;
    // Scale 2 and offset (1, -1): a kit vertex is divided by the scale, then shifted, so (2, 1)
    // becomes 2 / 2 + 1 = 2 and 1 / 2 - 1 = -0.5. Three vertices give four points because the
    // first is repeated to close the trace.
    handTables(2.0, 1.0, -1.0);
    addCurve({{0, VD_OFF_LINE, 0, 0}, {1, VD_OFF_LINE, 2, 0}, {2, VD_OFF_LINE, 2, 1}});
    ReadBack r;
    ASSERT_EQ(r.status, KRT_OK);
    ASSERT_EQ(r.traces().size(), 1u);
    const std::vector<Pt> pts = pointsOf(r.traces()[0]);
    ASSERT_EQ(pts.size(), 4u);
    const double want[4][2] = {{1, -1}, {2, -1}, {2, -0.5}, {1, -1}};
    for (int i = 0; i < 4; ++i) {
        expectPoint(pts[i].pos, want[i][0], want[i][1], 0);
        EXPECT_EQ(pts[i].flags, 0);
    }
}

TEST(VoronoiReadBack, ArcsTurnAboutTheirCentreInTheirKindsSense)
{
    struct Case {
        const char* name;
        int kind;
        double midX, midY; // middle of the arc from (1, 0) to (0, 1) about the origin
    };
    const double h = std::sqrt(0.5);
    const Case cases[] = {
        {"about a point, clockwise", VD_OFF_POINT_ARC, -h, -h},
        {"about an arc, counter-clockwise", VD_OFF_ARC_CCW, h, h},
        {"about an arc, clockwise", VD_OFF_ARC_CW, -h, -h},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KitScope kit;
        // At scale 4 the kit vertices (4, 0) and (0, 4) lie one model unit from a centre that
        // lands at (10, 20). Clockwise between them is three quarters of a turn with its middle at
        // (-h, -h); counter-clockwise is a quarter with its middle at (h, h).
        handTables(4.0, 10.0, 20.0);
        VDTables& t = kit.t();
        // The site index selects from the points for a point arc and from the arcs for the other
        // two kinds. Point 0 at (7, 7) is a decoy that would shift the centre if the wrong table
        // or slot were used.
        t.points = {{7, 7}, {0, 0}};
        t.arcs = {{0, 0, 0, 0, 4, 1}};
        const int site = c.kind == VD_OFF_POINT_ARC ? 1 : 0;
        addCurve({{site, c.kind, 4, 0}, {0, VD_OFF_LINE, 0, 4}});
        ReadBack r;
        ASSERT_EQ(r.status, KRT_OK);
        ASSERT_EQ(r.traces().size(), 1u);
        const std::vector<Pt> pts = pointsOf(r.traces()[0]);
        ASSERT_EQ(pts.size(), 4u);
        expectPoint(pts[0].pos, 11, 20, 0);
        expectPoint(pts[1].pos, 10 + c.midX, 20 + c.midY, 0);
        expectPoint(pts[2].pos, 10, 21, 0);
        expectPoint(pts[3].pos, 11, 20, 0);
        EXPECT_EQ(pts[1].flags, TRACEPT_ARC_MID);
        EXPECT_EQ(pts[0].flags | pts[2].flags | pts[3].flags, 0);
    }
}

TEST(VoronoiReadBack, TwoVerticesJoinedByTwoArcsGiveFivePoints)
{
    KitScope kit;
    handTables();
    kit.t().points = {{0, 0}};
    // Each arc ends at the next element's vertex, and the last one at the first vertex. Both turn
    // clockwise about the origin: (1, 0) through (0, -1) to (-1, 0), then through (0, 1) back, so
    // odd indices are arc middles.
    addCurve({{0, VD_OFF_POINT_ARC, 1, 0}, {0, VD_OFF_POINT_ARC, -1, 0}});
    ReadBack r;
    ASSERT_EQ(r.traces().size(), 1u);
    const std::vector<Pt> pts = pointsOf(r.traces()[0]);
    ASSERT_EQ(pts.size(), 5u);
    const double want[5][2] = {{1, 0}, {0, -1}, {-1, 0}, {0, 1}, {1, 0}};
    for (int i = 0; i < 5; ++i) {
        expectPoint(pts[i].pos, want[i][0], want[i][1], 0);
        EXPECT_EQ(pts[i].flags, i % 2 ? TRACEPT_ARC_MID : 0);
    }
}

TEST(VoronoiReadBack, ACurveOfOneArcIsAFullCircle)
{
    for (int kind : {VD_OFF_POINT_ARC, VD_OFF_ARC_CCW}) {
        SCOPED_TRACE(kind);
        KitScope kit;
        handTables();
        kit.t().points = {{3, 1}};
        kit.t().arcs = {{0, 0, 3, 1, 2, 1}};
        // With a single element the start vertex is also the end, so the two ends give no sweep; a
        // circle of radius 2 about (3, 1) is expected instead.
        addCurve({{0, kind, 5, 1}});
        ReadBack r;
        ASSERT_EQ(r.traces().size(), 1u);
        Trace* circle = r.traces()[0];
        TraceEle ele{};
        RNode* cursor = nullptr;
        ASSERT_TRUE(TRACENextElement(circle, &cursor, &ele));
        EXPECT_EQ(ele.kind, TELE_CIRCLE);
        EXPECT_FALSE(TRACENextElement(circle, &cursor, &ele));
        const std::vector<Pt> pts = pointsOf(circle);
        ASSERT_EQ(pts.size(), 4u);
        for (const Pt& p : pts) EXPECT_NEAR(std::hypot(p.pos.x - 3, p.pos.y - 1), 2, 1e-12);
        expectPoint(pts[3].pos, 5, 1, 0);
        // Clockwise about a point, counter-clockwise about an arc of kind 6: the second point a third of a turn on.
        const double sense = kind == VD_OFF_POINT_ARC ? -1 : 1;
        // The cosine of 120 degrees is -0.5, so x is 2 in both senses; y is 1 - 1.732 = -0.732
        // clockwise and 2.732 counter-clockwise.
        expectPoint(pts[1].pos, 3 + 2 * std::cos(2 * kPi / 3), 1 + sense * 2 * std::sin(2 * kPi / 3), 0);
    }
}

TEST(VoronoiReadBack, ArcsWhoseEndsNearlyMeetAndOtherKinds)
{
    KitScope kit;
    handTables(1e6);
    kit.t().points = {{0, 0}};
    // An arc element whose next vertex lies 5e-7 kit units on opens no arc; kind 5 is passed over.
    addCurve({{0, VD_OFF_POINT_ARC, 1e6, 0}, {0, VD_OFF_LINE, 1e6, 5e-7}, {0, 5, 9e6, 9e6}, {0, VD_OFF_LINE, 0, 1e6}});
    ReadBack r;
    ASSERT_EQ(r.status, KRT_OK);
    ASSERT_EQ(r.traces().size(), 1u);
    const std::vector<Pt> pts = pointsOf(r.traces()[0]);
    // Four elements less the skipped one leave three vertices, and the closing point makes four.
    ASSERT_EQ(pts.size(), 4u);
    for (const Pt& p : pts) EXPECT_EQ(p.flags, 0);
    expectPoint(pts[1].pos, 1, 5e-13, 0);
    expectPoint(pts[2].pos, 0, 1, 0);
}

TEST(VoronoiReadBack, NoCurveLeavesTheListAsItWas)
{
    KitScope kit;
    handTables();
    OwnedList list;
    list.add(makeTrace({{0, 0, 0}, {1, 0, 0}}));
    EXPECT_EQ(VDOFFReadOffsets(0.01, &list.first), KRT_OK);
    EXPECT_EQ(TRACEListCount(list.first), 1);
    EXPECT_EQ(VDOFFReadOffsets(0.01, nullptr), KRT_ERR_ARG);
}

TEST(VoronoiReadBack, AnArcTooSmallToTurnIsLeftAsItsChord)
{
    KitScope kit;
    handTables();
    OwnedTrace trace(std::vector<TP>{});
    const Point3 start{1e-7, 0, 0}, centre{0, 0, 0};
    int pending = 1;
    // The start is passed in and is not in the empty trace, so the one point expected is the end
    // vertex, with no arc middle before it.
    ASSERT_EQ(VDOFFAppendOffsetElement(0, 1e-7, -1, &start, &centre, &pending, trace.t), KRT_OK);
    EXPECT_EQ(pending, 0);
    const std::vector<Pt> pts = pointsOf(trace.t);
    ASSERT_EQ(pts.size(), 1u);
    expectPoint(pts[0].pos, 0, 1e-7, 0);
}

} // namespace
