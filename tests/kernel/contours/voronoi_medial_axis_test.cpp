// The medial axis: the corner filter and the parabola conversion on
// hand-made kit tables, then whole diagrams of a rectangle and of a square
// with an island, checked point by point against Shapely's distances.

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kernel/curves/trace_list.h"
#include "kernel/foundation/status.h"
#include "tests/kernel/contours/voronoi_fixture.h"

using namespace kestrova_test;

namespace {

using namespace vortest;

struct XY {
    double x, y;
};

// Frame nodes and sides as the kit puts them first: edges 0 to 3 are never part of the axis.
void frame(VDTables& t)
{
    t.nodes = {{-100, -100, 0}, {100, -100, 0}, {100, 100, 0}, {-100, 100, 0}};
    t.edges.clear();
    for (int i = 0; i < 4; ++i) t.edges.push_back({i, (i + 1) % 4, {-1, -1}, {-1, -1}, 0});
}

int addNode(VDTables& t, XY p, double r)
{
    t.nodes.push_back({p.x, p.y, r});
    return static_cast<int>(t.nodes.size()) - 1;
}

VDSegment segment(const VDTables& t, int i1, int i2)
{
    const VDPoint& a = t.points[i1];
    const VDPoint& b = t.points[i2];
    const double len = std::hypot(b.x - a.x, b.y - a.y);
    const double na = -(b.y - a.y) / len, nb = (b.x - a.x) / len;
    return {i1, i2, na, nb, -(na * a.x + nb * a.y)};
}

// The corner A -> B -> C as two segments and one edge between them from `from` to `to`, site 1 on its right.
void cornerTables(XY a, XY b, XY c, XY from, XY to)
{
    handTables();
    VDTables& t = *API_Tables();
    frame(t);
    t.points = {{a.x, a.y}, {b.x, b.y}, {c.x, c.y}};
    t.segments = {segment(t, 0, 1), segment(t, 1, 2)};
    const int n1 = addNode(t, from, 0), n2 = addNode(t, to, 0);
    // Site 1 is the segment whose far end lies on the right of the edge.
    const double dx = to.x - from.x, dy = to.y - from.y;
    const bool aRight = dx * (a.y - from.y) - dy * (a.x - from.x) < 0;
    t.edges.push_back({n1, n2, {aRight ? 0 : 1, VD_SITE_SEGMENT}, {aRight ? 1 : 0, VD_SITE_SEGMENT}, 0});
}

TEST(VoronoiMedialAxis, CornersPassByDepthBulgeAndAngle)
{
    struct Case {
        const char* name;
        XY a, b, c, from, to;
        double threshold;
        bool kept;
    };
    const double s = std::sin(15 * kPi / 180) * 10, k = std::cos(15 * kPi / 180) * 10;
    const Case cases[] = {
        {"square corner, edge into the corner", {0, 1}, {0, 0}, {1, 0}, {0.5, 0.5}, {0, 0}, 0.1, true},
        {"square corner, edge from the corner", {0, 1}, {0, 0}, {1, 0}, {0, 0}, {0.5, 0.5}, 0.1, true},
        {"square corner deeper than it is", {0, 1}, {0, 0}, {1, 0}, {0.5, 0.5}, {0, 0}, 0.8, false},
        {"square corner bulging less than the threshold", {0, 1}, {0, 0}, {1, 0}, {0.5, 0.5}, {0, 0}, 0.3, false},
        {"120 degrees", {-8.660254037844386, 5}, {0, 0}, {8.660254037844386, 5}, {0, 0}, {0, 3}, 0.1, true},
        {"150 degrees", {-k, s}, {0, 0}, {k, s}, {0, 0}, {0, 3}, 0.1, false},
        {"150 degrees, edge into the corner", {-k, s}, {0, 0}, {k, s}, {0, 3}, {0, 0}, 0.1, false},
        {"collinear", {-1, 0}, {0, 0}, {1, 0}, {0, 0}, {0, 1}, 0.1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KitScope kit;
        cornerTables(c.a, c.b, c.c, c.from, c.to);
        EXPECT_EQ(VDOFFIsMedialAxisEdge(c.threshold, 4), c.kept);
        OwnedList axis;
        ASSERT_EQ(VDOFFMedialAxis(c.threshold, &axis.first), KRT_OK);
        EXPECT_EQ(TRACEListCount(axis.first), c.kept ? 1 : 0);
    }
}

// A point P = (0, 2) (point 0) above the segment S from (-10, 0) to (10, 0) (points 1, 2), an arc record, and edges
// between them (from 4 on): the parabola y = (x^2 + 4) / 4, whose clearance is y.
struct ParabolaTables {
    KitScope kit;
    ParabolaTables()
    {
        handTables();
        VDTables& t = kit.t();
        frame(t);
        t.points = {{0, 2}, {-10, 0}, {10, 0}};
        t.segments = {segment(t, 1, 2)};
        t.arcs = {{1, 2, 0, 0, 10, 1}};
    }
    // An edge between the two sites from one place of the parabola to another; its index.
    int edge(double x1, double x2, VDSiteRef site1 = {0, VD_SITE_SEGMENT}, VDSiteRef site2 = {0, VD_SITE_POINT})
    {
        VDTables& t = kit.t();
        const int n1 = addNode(t, {x1, y(x1)}, y(x1)), n2 = addNode(t, {x2, y(x2)}, y(x2));
        t.edges.push_back({n1, n2, site1, site2, 0});
        return static_cast<int>(t.edges.size()) - 1;
    }
    static double y(double x) { return (x * x + 4) / 4; }
    int convert(int e, double threshold, TraceNode** list)
    {
        const VDEdge& ed = kit.t().edges[e];
        const VDNode& a = kit.t().nodes[ed.start];
        const VDNode& b = kit.t().nodes[ed.end];
        return VDOFFParabolaEdgeToTraces(threshold, e, a.r, b.r, a.x, a.y, b.x, b.y, list);
    }
};

// Every point of the trace on the parabola, and every chord within tol of it (to first order: the gap in y over the
// gradient's length).
void expectOnParabola(Trace* trace, double tol)
{
    const std::vector<Pt> pts = pointsOf(trace);
    ASSERT_GE(pts.size(), 2u);
    for (std::size_t i = 0; i < pts.size(); ++i) {
        EXPECT_NEAR(pts[i].pos.y, ParabolaTables::y(pts[i].pos.x), 1e-9);
        if (i == 0) continue;
        for (int k = 1; k < 16; ++k) {
            const double x = pts[i - 1].pos.x + (pts[i].pos.x - pts[i - 1].pos.x) * k / 16;
            const double y = pts[i - 1].pos.y + (pts[i].pos.y - pts[i - 1].pos.y) * k / 16;
            EXPECT_LE(std::fabs(y - ParabolaTables::y(x)) / std::hypot(x / 2, 1.0), tol * 1.01);
        }
    }
}

TEST(VoronoiMedialAxis, ParabolasAreSampledFromTheirLowerEnd)
{
    const double threshold = 0.02;
    {
        SCOPED_TRACE("nodes on both sides of the axis: two traces from the apex");
        ParabolaTables p;
        OwnedList list;
        ASSERT_EQ(p.convert(p.edge(-2, 4), threshold, &list.first), KRT_OK);
        const std::vector<Trace*> traces = tracesOf(list.first);
        ASSERT_EQ(traces.size(), 2u);
        for (Trace* t : traces) {
            expectPoint(pointsOf(t).front().pos, 0, 1, 0);
            expectOnParabola(t, threshold / 2);
        }
        expectPoint(pointsOf(traces[0]).back().pos, -2, 2, 0);
        expectPoint(pointsOf(traces[1]).back().pos, 4, 5, 0);
        EXPECT_GT(pointsOf(traces[1]).size(), 4u);
    }
    for (const auto& [x1, x2] : {std::pair{1.0, 3.0}, std::pair{3.0, 1.0}}) {
        SCOPED_TRACE("one side, from x = " + std::to_string(x1));
        ParabolaTables p;
        OwnedList list;
        ASSERT_EQ(p.convert(p.edge(x1, x2), threshold, &list.first), KRT_OK);
        ASSERT_EQ(TRACEListCount(list.first), 1);
        expectOnParabola(list.first->trace, threshold / 2);
        expectPoint(pointsOf(list.first->trace).front().pos, 1, 1.25, 0);
        expectPoint(pointsOf(list.first->trace).back().pos, 3, 3.25, 0);
    }
    {
        SCOPED_TRACE("one side, one clearance");
        ParabolaTables p;
        OwnedList list;
        ASSERT_EQ(p.convert(p.edge(2, 2), threshold, &list.first), KRT_OK);
        EXPECT_EQ(list.first, nullptr);
    }
    {
        SCOPED_TRACE("the point ends the segment: straight");
        ParabolaTables p;
        OwnedList list;
        ASSERT_EQ(p.convert(p.edge(1, 3, {0, VD_SITE_SEGMENT}, {1, VD_SITE_POINT}), threshold, &list.first), KRT_OK);
        ASSERT_EQ(TRACEListCount(list.first), 1);
        EXPECT_EQ(pointsOf(list.first->trace).size(), 2u);
    }
}

TEST(VoronoiMedialAxis, TheFilterByKindsOfSites)
{
    struct Case {
        const char* name;
        VDSiteRef site1, site2;
        bool kept;
    };
    const Case cases[] = {
        {"segment and point", {0, VD_SITE_SEGMENT}, {0, VD_SITE_POINT}, true},
        {"point and segment", {0, VD_SITE_POINT}, {0, VD_SITE_SEGMENT}, true},
        {"segment and its own end", {0, VD_SITE_SEGMENT}, {1, VD_SITE_POINT}, false},
        {"its own end and the segment", {2, VD_SITE_POINT}, {0, VD_SITE_SEGMENT}, false},
        {"two points", {0, VD_SITE_POINT}, {1, VD_SITE_POINT}, true},
        {"a point and itself", {1, VD_SITE_POINT}, {1, VD_SITE_POINT}, false},
        {"an arc and a point", {0, VD_SITE_ARC}, {0, VD_SITE_POINT}, false},
        {"a segment and an arc", {0, VD_SITE_SEGMENT}, {0, VD_SITE_ARC}, false},
        {"a missing site", {-1, VD_SITE_POINT}, {0, VD_SITE_POINT}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ParabolaTables p;
        const int e = p.edge(1, 3, c.site1, c.site2);
        EXPECT_EQ(VDOFFIsMedialAxisEdge(0.1, e), c.kept);
        OwnedList axis;
        ASSERT_EQ(VDOFFMedialAxis(0.1, &axis.first), KRT_OK);
        EXPECT_EQ(axis.first != nullptr, c.kept);
        // Unfiltered, only arcs and missing sites stay out.
        OwnedList all;
        ASSERT_EQ(VDOFFAllVoronoiEdges(0.1, &all.first), KRT_OK);
        const bool drawn = c.site1.kind != VD_SITE_ARC && c.site2.kind != VD_SITE_ARC && c.site1.index >= 0;
        EXPECT_EQ(TRACEListCount(all.first), 4 + (drawn ? 1 : 0));
    }
}

TEST(VoronoiMedialAxis, FrameAndWhatTheWalkPassesOver)
{
    {
        KitScope kit;
        handTables();
        frame(kit.t());
        OwnedList axis;
        EXPECT_EQ(VDOFFMedialAxis(0.1, &axis.first), KRT_OK);
        EXPECT_EQ(axis.first, nullptr);
        EXPECT_EQ(VDOFFMedialAxis(-0.1, &axis.first), KRT_ERR_ARG);
        EXPECT_EQ(VDOFFMedialAxis(NAN, &axis.first), KRT_ERR_ARG);
    }
    {
        // The frame's sides are drawn from their end node, one input width or height along.
        ParabolaTables p;
        p.kit.t().edges.push_back({4, 4, {0, VD_SITE_SEGMENT}, {0, VD_SITE_POINT}, 1});
        OwnedList all;
        ASSERT_EQ(VDOFFAllVoronoiEdges(0.1, &all.first), KRT_OK);
        const std::vector<Trace*> traces = tracesOf(all.first);
        ASSERT_EQ(traces.size(), 4u);         // the deleted edge is passed over
        const double dx = 10 - 0, dy = 0 - 2; // last point minus first
        const double ends[4][4] = {{100, -100, 100 - dx, -100},
                                   {100, 100, 100, 100 + dy},
                                   {-100, 100, -100 + dx, 100},
                                   {-100, -100, -100, -100 - dy}};
        for (int i = 0; i < 4; ++i) {
            const std::vector<Pt> pts = pointsOf(traces[i]);
            ASSERT_EQ(pts.size(), 2u);
            expectPoint(pts[0].pos, ends[i][0], ends[i][1], 0);
            expectPoint(pts[1].pos, ends[i][2], ends[i][3], 0);
        }
    }
}

// The traces of the medial axis of the closed boundaries at the threshold.
void medialAxis(const std::vector<std::vector<TP>>& rings, double threshold, OwnedList* axis)
{
    OwnedList boundaries;
    for (const auto& r : rings) boundaries.add(makeTrace(r));
    ASSERT_EQ(VDOFFComputeDiagram(boundaries.first), KRT_OK);
    ASSERT_EQ(VDOFFMedialAxis(threshold, &axis->first), KRT_OK);
    VDOFFFree();
}

// True when some trace runs straight between the two points, either way.
bool hasSegment(TraceNode* list, XY a, XY b)
{
    for (Trace* t : tracesOf(list)) {
        const std::vector<Pt> pts = pointsOf(t);
        if (pts.size() != 2) continue;
        auto at = [](const Pt& p, XY q) { return std::hypot(p.pos.x - q.x, p.pos.y - q.y) < 1e-9; };
        if ((at(pts[0], a) && at(pts[1], b)) || (at(pts[0], b) && at(pts[1], a))) return true;
    }
    return false;
}

TEST(VoronoiMedialAxis, RectangleOfTenByFour)
{
    OwnedList axis;
    medialAxis({polygon({{0, 0}, {10, 0}, {10, 4}, {0, 4}})}, 0.1, &axis);
    EXPECT_EQ(TRACEListCount(axis.first), 5);
    EXPECT_TRUE(hasSegment(axis.first, {0, 0}, {2, 2}));
    EXPECT_TRUE(hasSegment(axis.first, {0, 4}, {2, 2}));
    EXPECT_TRUE(hasSegment(axis.first, {10, 0}, {8, 2}));
    EXPECT_TRUE(hasSegment(axis.first, {10, 4}, {8, 2}));
    EXPECT_TRUE(hasSegment(axis.first, {2, 2}, {8, 2}));
}

// Where an outer corner's bisector meets the parabolas of the island corner and the two sides: t = |(t, t) - (4, 4)|.
const double kMeet = 8 - 4 * std::sqrt(2.0);

// A trace from the apex of an island corner's parabola (on the corner's perpendicular, half way to the outer side) to
// where it meets an outer corner's bisector.
bool isParabola(const std::vector<Pt>& pts)
{
    const XY apexes[8] = {{4, 2}, {6, 2}, {8, 4}, {8, 6}, {6, 8}, {4, 8}, {2, 6}, {2, 4}};
    const XY meets[4] = {{kMeet, kMeet}, {10 - kMeet, kMeet}, {10 - kMeet, 10 - kMeet}, {kMeet, 10 - kMeet}};
    auto at = [](const Pt& p, XY q) { return std::hypot(p.pos.x - q.x, p.pos.y - q.y) < 1e-9; };
    bool apex = false, meet = false;
    for (const Pt* end : {&pts.front(), &pts.back()}) {
        for (XY q : apexes) apex |= at(*end, q);
        for (XY q : meets) meet |= at(*end, q);
    }
    return apex && meet;
}

// The deviation of p from the parabola between the island corner and the outer side nearest it, to first order.
double parabolaDeviation(const Point3& p)
{
    const XY corners[4] = {{4, 4}, {6, 4}, {6, 6}, {4, 6}};
    XY c = corners[0];
    for (const XY& q : corners)
        if (std::hypot(p.x - q.x, p.y - q.y) < std::hypot(p.x - c.x, p.y - c.y)) c = q;
    // The nearest outer side, with the unit normal from it towards p.
    const double sides[4] = {p.x, 10 - p.x, p.y, 10 - p.y};
    const XY normals[4] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    int s = 0;
    for (int i = 1; i < 4; ++i)
        if (sides[i] < sides[s]) s = i;
    const double toCorner = std::hypot(p.x - c.x, p.y - c.y);
    const double gx = (p.x - c.x) / toCorner - normals[s].x, gy = (p.y - c.y) / toCorner - normals[s].y;
    return std::fabs(toCorner - sides[s]) / std::hypot(gx, gy);
}

TEST(VoronoiMedialAxis, SquareWithACentredIslandAgainstShapely)
{
    const std::vector<TP> outer = polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    const std::vector<TP> island = polygon({{4, 4}, {4, 6}, {6, 6}, {6, 4}}); // clockwise
    for (double threshold : {0.1, 0.5}) {
        SCOPED_TRACE(threshold);
        OwnedList axis;
        medialAxis({outer, island}, threshold, &axis);
        // The island's diagonals bulge 0.414 over its sides: kept at 0.1, pruned at 0.5.
        const bool diagonals = threshold < 0.4;
        for (XY corner : {XY{4, 4}, XY{6, 4}, XY{6, 6}, XY{4, 6}}) {
            EXPECT_EQ(hasSegment(axis.first, corner, {5, 5}), diagonals);
        }
        // Between the outer sides and the island's: corner bisectors up to where an island corner is as near, and
        // straight runs between parallel sides.
        EXPECT_TRUE(hasSegment(axis.first, {0, 0}, {kMeet, kMeet}));
        EXPECT_TRUE(hasSegment(axis.first, {10, 10}, {10 - kMeet, 10 - kMeet}));
        EXPECT_TRUE(hasSegment(axis.first, {4, 2}, {6, 2}));
        EXPECT_TRUE(hasSegment(axis.first, {8, 4}, {8, 6}));
        int parabolas = 0;
        std::ostringstream input;
        input.precision(17);
        input << "R 0 0 10 0 10 10 0 10\nR 4 4 4 6 6 6 6 4\n";
        for (Trace* t : tracesOf(axis.first)) {
            const std::vector<Pt> pts = pointsOf(t);
            for (const Pt& p : pts) {
                EXPECT_EQ(p.pos.z, 0.0);
                input << "P " << p.pos.x << " " << p.pos.y << "\n";
            }
            if (!isParabola(pts)) continue;
            ++parabolas;
            for (std::size_t i = 1; i < pts.size(); ++i) {
                for (int k = 0; k <= 8; ++k) {
                    const Point3 q{pts[i - 1].pos.x + (pts[i].pos.x - pts[i - 1].pos.x) * k / 8,
                                   pts[i - 1].pos.y + (pts[i].pos.y - pts[i - 1].pos.y) * k / 8, 0};
                    EXPECT_LE(parabolaDeviation(q), threshold / 2 * 1.01);
                }
            }
        }
        EXPECT_EQ(parabolas, 8); // from each island corner to the two outer sides beside it
        std::vector<std::string> lines;
        std::string why;
        if (!runTool("medial_axis_reference.py", input.str(), &lines, &why)) GTEST_SKIP() << why;
        for (const std::string& line : lines) {
            double d1 = 0, d2 = 0;
            ASSERT_EQ(std::sscanf(line.c_str(), "%lf %lf", &d1, &d2), 2) << line;
            if (d1 > 1e-6) {
                EXPECT_NEAR(d1, d2, 1e-6) << line;
            }
        }
    }
}

} // namespace
