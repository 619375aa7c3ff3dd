#include "kernel/contours/trace_rails.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/kernel/kernel_test_support.h"
#include "kernel/curves/intersections.h"
#include "kernel/contours/trace_split.h"
#include "kernel/foundation/status.h"
#include "kernel/shapes/trace_plane.h"

using namespace kestrova_test;

namespace {

// Owns the two outputs of a rail preparation.
struct RailPieces {
    TraceNode* a = reinterpret_cast<TraceNode*>(1);
    TraceNode* b = reinterpret_cast<TraceNode*>(1);
    ~RailPieces()
    {
        if (a != reinterpret_cast<TraceNode*>(1)) TRACEListFree(&a);
        if (b != reinterpret_cast<TraceNode*>(1)) TRACEListFree(&b);
    }
};

TEST(TraceRails, ExplodePolylineKeepsTheCallersNodesAndTheDirection)
{
    OwnedTrace poly({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 2}});
    OwnedList list;
    list.add(makeTrace({{9, 9, 9}}), 42);
    ASSERT_EQ(G3DExplodeTrace(poly.t, &list.first), KRT_OK);
    const auto nodes = ringNodes(list.first);
    ASSERT_EQ(nodes.size(), 4u);
    EXPECT_EQ(nodes[0]->stamp, 42);
    const Point3 want[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 2}};
    for (int i = 0; i < 3; ++i) {
        const auto pts = positionsOf(nodes[i + 1]->trace);
        ASSERT_EQ(pts.size(), 2u);
        expectPoint(pts[0], want[i].x, want[i].y, want[i].z, 0.0);
        expectPoint(pts[1], want[i + 1].x, want[i + 1].y, want[i + 1].z, 0.0);
        EXPECT_EQ(nodes[i + 1]->stamp, 0);
    }
}

TEST(TraceRails, ExplodeSingleElementAndArcs)
{
    OwnedTrace line({{0, 0, 0}, {3, 4, 0}});
    OwnedList one;
    ASSERT_EQ(G3DExplodeTrace(line.t, &one.first), KRT_OK);
    ASSERT_EQ(TRACEListCount(one.first), 1);
    const auto copy = positionsOf(one.first->trace);
    ASSERT_EQ(copy.size(), 2u);
    expectPoint(copy[1], 3, 4, 0, 0.0);

    // Line, arc, full circle: three traces; the circle becomes the arc through its first three points.
    OwnedTrace mixed({{-1, 0, 0}, {0, 0, 0}, {1, 1, 0, true}, {2, 0, 0}, {3, 1, 0, true}, {2, 2, 0, true}, {2, 0, 0}});
    OwnedList parts;
    ASSERT_EQ(G3DExplodeTrace(mixed.t, &parts.first), KRT_OK);
    const auto nodes = ringNodes(parts.first);
    ASSERT_EQ(nodes.size(), 3u);
    const auto arc = nodesOf(nodes[1]->trace);
    ASSERT_EQ(arc.size(), 3u);
    EXPECT_TRUE(TRACEPointOf(arc[1])->flags & TRACEPT_ARC_MID);
    expectPoint(TRACEPointOf(arc[2])->pos, 2, 0, 0, 0.0);
    const auto circleArc = positionsOf(nodes[2]->trace);
    ASSERT_EQ(circleArc.size(), 3u);
    expectPoint(circleArc[0], 2, 0, 0, 0.0);
    expectPoint(circleArc[1], 3, 1, 0, 0.0);
    expectPoint(circleArc[2], 2, 2, 0, 0.0);

    // No trace: refused, and the caller's list is kept.
    OwnedList kept;
    kept.add(makeTrace({{1, 1, 1}}));
    EXPECT_EQ(G3DExplodeTrace(nullptr, &kept.first), KRT_ERR_ARG);
    EXPECT_EQ(TRACEListCount(kept.first), 1);
}

TEST(TraceRails, ArcExtendedParameter)
{
    Arc quarter{};
    quarter.radius = 1;
    quarter.startAngle = 0;
    quarter.endAngle = kPi / 2;
    struct {
        double angle, want;
    } cases[] = {
        {kPi / 4, 0.5},       // on the arc
        {kPi, 1 + 1.0 / 3.0}, // nearer past the end: 1 + the complementary arc's parameter
        {kPi * 1.75, -0.5},   // nearer before the start
    };
    for (const auto& c : cases) {
        const Point3 p{std::cos(c.angle), std::sin(c.angle), 0};
        double param = 99;
        ASSERT_EQ(G3DArcExtendedParam(&quarter, quarter.startAngle, quarter.endAngle, 0, &p, &param), KRT_OK);
        EXPECT_NEAR(param, c.want, 1e-12) << "angle " << c.angle;
    }
    Arc flat = quarter;
    double param = 99;
    const Point3 p{1, 0, 0};
    EXPECT_NE(G3DArcExtendedParam(&flat, 1.0, 1.0, 0, &p, &param), KRT_OK);
}

TEST(TraceRails, EndCandidates)
{
    EXPECT_EQ(G3DIsEndCandidate(3, 1, -0.2), 1);
    EXPECT_EQ(G3DIsEndCandidate(3, 1, 0.2), 0);
    EXPECT_EQ(G3DIsEndCandidate(3, 3, 0.9), 0);
    EXPECT_EQ(G3DIsEndCandidate(3, 3, 1.2), 1);
    EXPECT_EQ(G3DIsEndCandidate(1, 1, 0.5), 1);
    EXPECT_EQ(G3DIsEndCandidate(3, 2, 5.0), KRT_ERR_ARG);

    OwnedTrace tr({{0, 0, 0}, {1, 0, 0}, {1, 1, 0, true}, {0, 1, 0}});
    RNode* cursor = nullptr;
    TraceEle line{}, arc{};
    ASSERT_TRUE(TRACENextElement(tr.t, &cursor, &line));
    arc = line;
    ASSERT_TRUE(TRACENextElement(tr.t, &cursor, &arc));
    int answer = -1;
    const Point3 before{-1, 0.5, 0}, inside{0.5, 1, 0};
    ASSERT_EQ(G3DElementEndCandidate(&before, &line, 1, 2, &answer), KRT_OK);
    EXPECT_EQ(answer, 1);
    ASSERT_EQ(G3DElementEndCandidate(&inside, &line, 1, 2, &answer), KRT_OK);
    EXPECT_EQ(answer, 0);
    // The half circle about (1, 0.5) from (1, 0) to (0, 1)... through (1, 1): past its end lies (0, 0.5)+.
    const Point3 pastEnd{-0.2, 0.2, 0}, onArc{1.5, 0.5, 0};
    ASSERT_EQ(G3DElementEndCandidate(&pastEnd, &arc, 2, 2, &answer), KRT_OK);
    EXPECT_EQ(answer, 1);
    ASSERT_EQ(G3DElementEndCandidate(&onArc, &arc, 2, 2, &answer), KRT_OK);
    EXPECT_EQ(answer, 0);
    answer = -1;
    EXPECT_EQ(G3DElementEndCandidate(&onArc, &arc, 2, 3, &answer), KRT_ERR_ARG);
    EXPECT_EQ(answer, -1);
}

TEST(TraceRails, SnapRailsToASlantedSection)
{
    OwnedTrace rail1({{0, 0, 0}, {10, 0, 0}});
    OwnedTrace rail2({{0, 5, 0}, {10, 5, 0}});
    OwnedTrace section({{3, 0, 0}, {4, 5, 0}});
    OwnedTrace reversed({{4, 5, 0}, {3, 0, 0}});
    OwnedTrace back1({{10, 0, 0}, {0, 0, 0}}), back2({{10, 5, 0}, {0, 5, 0}});
    struct {
        const char* name;
        Trace *r1, *r2, *sec;
        Point3 a0, a1, b0, b1;
    } cases[] = {
        // Against the section's start direction the first rail ends at the section's start; the second starts at its end.
        {"rails along x", rail1.t, rail2.t, section.t, {0, 0, 0}, {3, 0, 0}, {4, 5, 0}, {10, 5, 0}},
        // The section given the other way round pairs its ends with the rails by distance: the same result.
        {"section reversed", rail1.t, rail2.t, reversed.t, {0, 0, 0}, {3, 0, 0}, {4, 5, 0}, {10, 5, 0}},
        // Rails running the other way: the first rail now starts at the section, the second ends there.
        {"rails reversed", back1.t, back2.t, section.t, {3, 0, 0}, {0, 0, 0}, {10, 5, 0}, {4, 5, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RailPieces r;
        ASSERT_EQ(G3DSnapRailsToSection(c.r1, c.r2, c.sec, &r.a, &r.b), KRT_OK);
        const auto p1 = positionsOf(r.a->trace), p2 = positionsOf(r.b->trace);
        expectPoint(p1[0], c.a0.x, c.a0.y, c.a0.z, 0.0);
        expectPoint(p1[1], c.a1.x, c.a1.y, c.a1.z, 0.0);
        expectPoint(p2[0], c.b0.x, c.b0.y, c.b0.z, 0.0);
        expectPoint(p2[1], c.b1.x, c.b1.y, c.b1.z, 0.0);
    }
    // The callers' rails are untouched.
    expectPoint(positionsOf(rail1.t)[1], 10, 0, 0, 0.0);
}

TEST(TraceRails, SnapRefusals)
{
    OwnedTrace rail1({{0, 0, 0}, {10, 0, 0}});
    OwnedTrace skew({{0, 5, 3}, {0, 15, 3}});
    OwnedTrace section({{3, 0, 0}, {4, 5, 0}});
    RailPieces r;
    EXPECT_EQ(G3DSnapRailsToSection(rail1.t, skew.t, section.t, &r.a, &r.b), G3D_ERR_NO_TRACE);
    EXPECT_EQ(r.a, nullptr);
    EXPECT_EQ(r.b, nullptr);
    EXPECT_EQ(G3DSnapRailsToSection(rail1.t, nullptr, section.t, &r.a, &r.b), KRT_ERR_ARG);
}

TEST(TraceRails, IntersectTraceWithListAcrossADirection)
{
    // The frame: origin (0, 0, 5), world axes. The trace is given in frame coordinates.
    const Csys frame{{0, 0, 5}, Matrix3{{1, 0, 0, 0, 1, 0, 0, 0, 1}}};
    const Point3 up{0, 0, 1};
    OwnedTrace probe({{0, -5, 0}, {0, 5, 0}});
    OwnedList list;
    list.add(makeTrace({{-3, 1, 5}, {3, 1, 5}}));               // horizontal, crosses at (0, 1)
    list.add(makeTrace({{-3, 1 + 1e-9, 5}, {3, 1 + 1e-9, 5}})); // crosses 1e-9 away: a duplicate
    list.add(makeTrace({{-3, -2, 5}, {3, -2, 5}, {3, -2, 9}})); // in a vertical plane: not across
    list.add(makeTrace({{0, 3, 5}}));                           // one point lying on the probe
    list.add(makeTrace({{-3, -4, 5}, {3, -4, 5}}));             // the trace left out
    Trace* skip = list.first->prev->trace;
    OwnedIntersections r;
    ASSERT_EQ(G3DIntersectTraceWithList(skip, probe.t, &up, &frame, &list.first, r.a), KRT_OK);
    ASSERT_EQ(r.a->count, 2);
    expectPoint(r.at(0).first.point, 0, 1, 0, 1e-12);
    EXPECT_EQ(r.at(0).first.trace, probe.t);
    // The second place names the list's own trace, not a working copy.
    EXPECT_EQ(r.at(0).second.trace, list.first->trace);
    EXPECT_EQ(r.at(0).second.startNode, list.first->trace->head);
    expectPoint(r.at(1).first.point, 0, 3, 0, 1e-12);
    EXPECT_EQ(r.at(1).second.trace, list.first->next->next->next->trace);

    // A sloped direction matches no trace of the list; the old contents are cleared.
    const Point3 sloped{0, 0.6, 0.8};
    ASSERT_EQ(G3DIntersectTraceWithList(nullptr, probe.t, &sloped, &frame, &list.first, r.a), KRT_OK);
    EXPECT_EQ(r.a->count, 0);
}

TEST(TraceRails, IntersectTraceWithListRefusals)
{
    const Csys frame{{0, 0, 0}, Matrix3{{1, 0, 0, 0, 1, 0, 0, 0, 1}}};
    const Point3 up{0, 0, 1};
    OwnedTrace probe({{0, -5, 0}, {0, 5, 0}});
    OwnedList list;
    list.add(makeTrace({{-3, 1, 0}, {3, 1, 0}}));
    OwnedIntersections r;
    EXPECT_EQ(G3DIntersectTraceWithList(nullptr, nullptr, &up, &frame, &list.first, r.a), KRT_ERR_ARG);
    EXPECT_EQ(G3DIntersectTraceWithList(nullptr, probe.t, &up, &frame, nullptr, r.a), KRT_ERR_ARG);
    EXPECT_EQ(G3DIntersectTraceWithList(nullptr, probe.t, &up, &frame, &list.first, nullptr), KRT_ERR_ARG);
    // An empty list leaves the array as it was.
    ASSERT_EQ(G3DIntersectTraceWithList(nullptr, probe.t, &up, &frame, &list.first, r.a), KRT_OK);
    ASSERT_EQ(r.a->count, 1);
    TraceNode* empty = nullptr;
    EXPECT_EQ(G3DIntersectTraceWithList(nullptr, probe.t, &up, &frame, &empty, r.a), KRT_OK);
    EXPECT_EQ(r.a->count, 1);
}

} // namespace

namespace {

TEST(TraceRails, TrimRailsAtASection)
{
    OwnedTrace rail1({{0, 0, 0}, {10, 0, 0}});
    OwnedTrace rail2({{0, 5, 0}, {10, 5, 0}});
    OwnedTrace section({{3, 0, 0}, {4, 5, 0}});
    Point3 up{0, 0, 1};
    RailPieces r;
    ASSERT_EQ(G3DTrimRailsAtSection(rail1.t, rail2.t, section.t, &r.a, &r.b, &up, 0), KRT_OK);
    ASSERT_EQ(TRACEListCount(r.a), 1);
    ASSERT_EQ(TRACEListCount(r.b), 1);
    const auto p1 = positionsOf(r.a->trace), p2 = positionsOf(r.b->trace);
    ASSERT_EQ(p1.size(), 2u);
    ASSERT_EQ(p2.size(), 2u);
    expectPoint(p1[0], 0, 0, 0, 1e-12);
    expectPoint(p1[1], 3, 0, 0, 1e-12);
    expectPoint(p2[0], 4, 5, 0, 1e-12);
    expectPoint(p2[1], 10, 5, 0, 1e-12);
    // The cut ends carry the cut mark; the callers' rails are untouched.
    EXPECT_TRUE(TRACEPointOf(nodesOf(r.a->trace)[1])->flags & TRACEPT_CUT);
    EXPECT_EQ(positionsOf(rail1.t).size(), 2u);
    expectPoint(up, 0, 0, 1, 0.0);

    // A section starting on the second rail: that rail is the near one and comes out first.
    OwnedTrace reversed({{4, 5, 0}, {3, 0, 0}});
    RailPieces q;
    ASSERT_EQ(G3DTrimRailsAtSection(rail1.t, rail2.t, reversed.t, &q.a, &q.b, &up, 0), KRT_OK);
    for (const Point3& p : positionsOf(q.a->trace)) EXPECT_NEAR(p.y, 5.0, 1e-12);
    for (const Point3& p : positionsOf(q.b->trace)) EXPECT_NEAR(p.y, 0.0, 1e-12);
}

TEST(TraceRails, TrimRailsTakesTheSectionPlaneWhenAsked)
{
    // A bent section in the plane z = 2 between rails at z = 2.
    OwnedTrace rail1({{0, 0, 2}, {10, 0, 2}});
    OwnedTrace rail2({{10, 5, 2}, {0, 5, 2}});
    OwnedTrace section({{3, 0, 2}, {2, 2.5, 2}, {4, 5, 2}});
    Point3 dir{1, 0, 0};
    RailPieces r;
    ASSERT_EQ(G3DTrimRailsAtSection(rail1.t, rail2.t, section.t, &r.a, &r.b, &dir, 1), KRT_OK);
    EXPECT_NEAR(std::fabs(dir.z), 1.0, 1e-15);
    ASSERT_NE(r.a, nullptr);
    ASSERT_NE(r.b, nullptr);
    for (const Point3& p : positionsOf(r.a->trace)) EXPECT_NEAR(p.z, 2.0, 1e-12);
    // Each output touches its section end.
    const auto a = positionsOf(r.a->trace), b = positionsOf(r.b->trace);
    EXPECT_TRUE(std::hypot(a.front().x - 3, a.front().y) < 1e-9 || std::hypot(a.back().x - 3, a.back().y) < 1e-9);
    EXPECT_TRUE(std::hypot(b.front().x - 4, b.front().y - 5) < 1e-9 ||
                std::hypot(b.back().x - 4, b.back().y - 5) < 1e-9);
}

TEST(TraceRails, TrimRailsRefusals)
{
    OwnedTrace rail1({{0, 0, 0}, {10, 0, 0}});
    OwnedTrace rail2({{0, 5, 0}, {10, 5, 0}});
    OwnedTrace skew({{0, 5, 3}, {0, 15, 3}});
    OwnedTrace point({{0, 5, 0}});
    OwnedTrace section({{3, 0, 0}, {4, 5, 0}});
    OwnedTrace offRails({{3, -1, 0}, {4, 6, 0}});
    Point3 up{0, 0, 1};
    {
        RailPieces r;
        EXPECT_EQ(G3DTrimRailsAtSection(rail1.t, nullptr, section.t, &r.a, &r.b, &up, 0), KRT_ERR_ARG);
        EXPECT_EQ(r.a, nullptr);
        EXPECT_EQ(r.b, nullptr);
    }
    {
        // No common plane: a failure, not success with nothing handed out.
        RailPieces r;
        EXPECT_EQ(G3DTrimRailsAtSection(rail1.t, skew.t, section.t, &r.a, &r.b, &up, 0), G3D_ERR_NOT_COPLANAR);
        EXPECT_EQ(r.a, nullptr);
    }
    {
        RailPieces r;
        EXPECT_EQ(G3DTrimRailsAtSection(rail1.t, point.t, section.t, &r.a, &r.b, &up, 0), G3D_ERR_NO_TRACE);
    }
    {
        // The section's ends do not touch the rails: no piece runs on from them.
        RailPieces r;
        EXPECT_EQ(G3DTrimRailsAtSection(rail1.t, rail2.t, offRails.t, &r.a, &r.b, &up, 0), KRT_ERR_EMPTY);
        EXPECT_EQ(r.a, nullptr);
        EXPECT_EQ(r.b, nullptr);
    }
    {
        // A straight section has no plane normal to take.
        RailPieces r;
        EXPECT_EQ(G3DTrimRailsAtSection(rail1.t, rail2.t, section.t, &r.a, &r.b, &up, 1), KRT_ERR_COLLINEAR);
        expectPoint(up, 0, 0, 1, 0.0);
    }
}

} // namespace
