// The plain pick geometry as tables (feet on lines, the mirrored foot, segment crossings, the failures at
// 1e-14, points in regions), and the view interface's snaps and dimension hit tests in the host's top view:
// the crossing snap only for curves in parallel planes, the nearest crossing; ties keep the earlier candidate;
// the arc hit test by its kind word.

#include "display/PickGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "database/MCurve.h"
#include "database/MDataBase.h"
#include "dimensions/DimensionObject.h"
#include "display/MDBaseViewInterface.h"
#include "display/SnapResult.h"
#include "display/ViewState.h"
#include "display/pick_view.h"
#include "framework/Layer.h"
#include "kernel/kernel_test_support.h"
#include "platform/rhino/CRhinoView.h"
#include "platform/rhino/rhino_test_support.h"

using namespace kestrova_test;

namespace {

// Compares each coordinate on its own, so tol bounds the error per axis and not the distance. A
// failure is reported from in here, so callers with a table set a SCOPED_TRACE first to show which
// row failed.
void ExpectPointNear(const Point3& got, const Point3& want, double tol = 1e-9)
{
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
    EXPECT_NEAR(got.z, want.z, tol);
}

// The limit itself fails: a length of 1e-13 is still scaled to 1, while 1e-14 is refused. A
// refused vector must keep its old value, which is why the failing rows repeat the input as the
// output.
TEST(PickGeometry, NormalizeFailsAtOrBelowTheSmallestLength)
{
    struct Case {
        Point3 in;
        bool ok;
        Point3 out;
    };
    const Case cases[] = {
        {{3, 4, 0}, true, {0.6, 0.8, 0}},
        {{0, 0, -2}, true, {0, 0, -1}},
        {{1e-13, 0, 0}, true, {1, 0, 0}},
        {{1e-14, 0, 0}, false, {1e-14, 0, 0}},
        {{0, 0, 0}, false, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in.x);
        Point3 v = c.in;
        EXPECT_EQ(PICKNormalizeVector(&v), c.ok);
        // The tolerance has to be far below 1e-14 here: with the default 1e-9, a refused vector
        // that had been set to zero would pass as unchanged.
        ExpectPointNear(v, c.out, 1e-15);
    }
    EXPECT_FALSE(PICKNormalizeVector(nullptr));
}

// The line runs on past its second point, and the offset is the unit vector from the returned foot
// to the point. For the mirrored foot that gives (-3, 4, 0) - (3, 0, 0) = (-6, 4, 0), of length
// sqrt 52, so the offset is not square to the line in that row.
TEST(PickGeometry, FootOfAPointOnALine)
{
    struct Case {
        const char* name;
        Point3 a, b, p;
        bool ok;
        Point3 foot, direction, offset;
    };
    const Case cases[] = {
        {"above the line", {0, 0, 0}, {10, 0, 0}, {3, 4, 0}, true, {3, 0, 0}, {1, 0, 0}, {0, 1, 0}},
        {"a slanted line", {1, 1, 1}, {1, 1, 5}, {4, 1, 3}, true, {1, 1, 3}, {0, 0, 1}, {1, 0, 0}},
        {"behind the start: the mirrored foot ahead of it", {0, 0, 0}, {10, 0, 0}, {-3, 4, 0}, true, {3, 0, 0},
         {1, 0, 0}, {-6 / std::sqrt(52.0), 4 / std::sqrt(52.0), 0}},
        {"beyond the end", {0, 0, 0}, {2, 0, 0}, {7, -1, 0}, true, {7, 0, 0}, {1, 0, 0}, {0, -1, 0}},
        {"just off the start", {0, 0, 0}, {10, 0, 0}, {0, 1e-13, 0}, true, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Point3 foot{}, direction{}, offset{};
        EXPECT_EQ(PICKProjectPointToLine(&c.a, &c.b, &c.p, &foot, &direction, &offset), c.ok);
        ExpectPointNear(foot, c.foot);
        ExpectPointNear(direction, c.direction);
        ExpectPointNear(offset, c.offset);
    }
    struct Failure {
        const char* name;
        Point3 a, b, p;
    };
    // In each row one of the needed vectors has no usable length: start to point in the first two,
    // start to end in the third, foot to point in the last, where no offset direction exists. Only
    // the return value is checked; what the outputs hold after a failure is left open.
    const Failure failures[] = {
        {"the point at the start", {1, 1, 1}, {5, 1, 1}, {1, 1, 1}},
        {"the point within 1e-14 of the start", {0, 0, 0}, {5, 0, 0}, {0, 1e-15, 0}},
        {"start and end together", {2, 2, 2}, {2, 2, 2}, {3, 4, 5}},
        {"the point on the line", {0, 0, 0}, {5, 0, 0}, {3, 0, 0}},
    };
    for (const Failure& f : failures) {
        SCOPED_TRACE(f.name);
        Point3 foot{}, direction{}, offset{};
        EXPECT_FALSE(PICKProjectPointToLine(&f.a, &f.b, &f.p, &foot, &direction, &offset));
    }
}

TEST(PickGeometry, SegmentCrossingALine)
{
    struct Case {
        const char* name;
        Point3 a, b, l0, l1;
        bool ok;
        Point3 crossing;
    };
    // The first row crosses a quarter of the way along: y goes from -1 to 3, so x is 2 / 4 = 0.5.
    // In the second row the crossing at x 10 lies well outside the two points given, and is found
    // because the line is lengthened first. An end that only touches the line is no crossing.
    const Case cases[] = {
        {"across the x axis", {0, -1, 0}, {2, 3, 0}, {0, 0, 0}, {1, 0, 0}, true, {0.5, 0, 0}},
        {"the line given far from the crossing", {10, -2, 0}, {10, 2, 0}, {-3, 0, 0}, {-2, 0, 0}, true, {10, 0, 0}},
        {"an end on the line", {0, 0, 0}, {2, 3, 0}, {0, 0, 0}, {1, 0, 0}, false, {}},
        {"an end within 1e-14 of the line", {0, 1e-15, 0}, {2, 3, 0}, {0, 0, 0}, {1, 0, 0}, false, {}},
        {"a segment of no length", {1, 1, 0}, {1, 1, 0}, {0, 0, 0}, {1, 0, 0}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The line's points are copied because the call moves them, and the untouched originals in
        // the table are needed for the checks below.
        Point3 l0 = c.l0, l1 = c.l1, crossing{-7, -7, -7};
        EXPECT_EQ(PICKProjectSegmentToLine(&c.a, &c.b, &l0, &l1, &crossing), c.ok);
        // The looser tolerance allows for line ends about 1e8 away, where neighbouring doubles are
        // already some 1.5e-8 apart.
        if (c.ok) ExpectPointNear(crossing, c.crossing, 1e-6);
        // The line is pushed apart in place.
        const Point3 d{c.l1.x - c.l0.x, c.l1.y - c.l0.y, c.l1.z - c.l0.z};
        // For (0, 0, 0) to (1, 0, 0) the ends become x -99999999 and x 100000000. This is expected
        // in the failing rows too, so a caller that needs its line again must pass copies whatever
        // the call returns.
        ExpectPointNear(l0, {c.l0.x - 99999999 * d.x, c.l0.y - 99999999 * d.y, c.l0.z - 99999999 * d.z}, 1e-6);
        ExpectPointNear(l1, {c.l1.x + 99999999 * d.x, c.l1.y + 99999999 * d.y, c.l1.z + 99999999 * d.z}, 1e-6);
    }
}

TEST(PickGeometry, FrameMappingRoundTripsAndPointsInRegions)
{
    // A frame turned a quarter about z and moved.
    const Csys frame{{10, 0, 0}, {{0, 1, 0, -1, 0, 0, 0, 0, 1}}};
    // With 0 the points go from world to frame: the origin is taken off, then each axis row is
    // applied. (10, 2, 0) becomes (0, 2, 0) and, as the frame's x axis is world y, (2, 0, 0). With
    // 1 they go back.
    Point3 p1{10, 2, 0}, p2{9, 0, 5}, p3{0, 0, 0};
    PICKMapThreePoints(0, &frame, &p1, &p2, &p3);
    ExpectPointNear(p1, {2, 0, 0});
    ExpectPointNear(p2, {0, 1, 5});
    ExpectPointNear(p3, {0, 10, 0});
    PICKMapThreePoints(1, &frame, &p1, &p2, &p3);
    ExpectPointNear(p1, {10, 2, 0});
    ExpectPointNear(p3, {0, 0, 0});
    // Directions are turned only, without the origin: world x is the frame's negative y, so (1, 0,
    // 0) becomes (0, -1, 0).
    Point3 v1{1, 0, 0}, v2{0, 1, 0}, v3{0, 0, 1};
    PICKTurnThreeVectors(0, &frame, &v1, &v2, &v3);
    ExpectPointNear(v1, {0, -1, 0});
    ExpectPointNear(v2, {1, 0, 0});
    ExpectPointNear(v3, {0, 0, 1});

    // The region is a square 0..4 in the frame: world x 6..10, y 0..4.
    OwnedTrace region(makePolyline({{10, 0, 0}, {10, 4, 0}, {6, 4, 0}, {6, 0, 0}, {10, 0, 0}}));
    // Taken before any region call and compared after the last one, so a change made by either
    // function shows up.
    const std::vector<Point3> regionBefore = positionsOf(region.t);
    struct Case {
        const char* name;
        std::vector<Point3> points;
        int status;
        bool selected;
    };
    // The height above the region's plane does not count, as z 3 and z -2 in the first row show.
    // One point outside is enough to refuse the whole list.
    const Case cases[] = {
        {"every point inside", {{9, 1, 3}, {7, 3, -2}}, 0, true},
        {"one outside", {{9, 1, 0}, {11, 1, 0}}, 0, false},
        {"an empty list selects nothing", {}, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ElemArray* points = nullptr;
        ASSERT_EQ(ARRCreate(sizeof(Point3), 5, 5, &points), 0);
        for (const Point3& p : c.points) ARRAppend(&p, points);
        // Starts as the opposite of the expected answer, so a call that returned without writing
        // its result would fail in every row.
        bool selected = !c.selected;
        EXPECT_EQ(PICKPointsInRegion(&frame, region.t, 0, points, &selected), c.status);
        EXPECT_EQ(selected, c.selected);
        // The caller's points and region stay as they were to the last bit.
        for (size_t i = 0; i < c.points.size(); ++i)
            EXPECT_EQ(std::memcmp(&static_cast<Point3*>(points->data)[i], &c.points[i], sizeof(Point3)), 0);
        ARRFree(points);
    }
    // Missing input is an error, -9, unlike the empty list above, which gives status 0. The flag
    // starts true to show that the error path clears it as well.
    bool selected = true;
    EXPECT_EQ(PICKPointsInRegion(&frame, nullptr, 0, nullptr, &selected), -9);
    EXPECT_FALSE(selected);

    struct ArcCase {
        int kind;
        Point3 p1, p2, p3;
        bool selected;
    };
    // The kind word decides which of the three points count and what is drawn through them. The
    // circle about (8, 1) with radius 1 just reaches y 0, the region's edge, and still counts as
    // inside; with radius 1.5 it reaches y -0.5 and does not, though its upper arc, y 1 to 2.5,
    // does.
    const ArcCase arcs[] = {
        {0x100, {9, 1, 0}, {8, 2, 0}, {7, 1, 0}, true},  // a small arc inside
        {0x40, {9, 1, 0}, {8, 2, 0}, {7, 1, 0}, true},   // its circle, radius 1 about (8, 1)
        {0x20, {9.5, 1, 0}, {8, 2.5, 0}, {6.5, 1, 0}, false}, // a circle reaching below y 0
        {0x100, {9.5, 1, 0}, {8, 2.5, 0}, {6.5, 1, 0}, true}, // the upper arc of it stays inside
        {0x10, {9, 1, 0}, {7, 3, 0}, {50, 50, 0}, true},   // straight kinds read p1 and p2 only
        {0x4, {9, 1, 0}, {11, 3, 0}, {7, 1, 0}, false},
        {0x2000, {9, 1, 0}, {50, 50, 0}, {50, 50, 0}, true}, // p1 alone
        {0x400, {9, 1, 0}, {8, 2, 0}, {7, 1, 0}, false},     // never selected
        {0, {9, 1, 0}, {8, 2, 0}, {7, 1, 0}, false},
    };
    for (const ArcCase& c : arcs) {
        SCOPED_TRACE(c.kind);
        Point3 a = c.p1, b = c.p2, d = c.p3;
        bool in = !c.selected;
        // The status is 0 for every kind in the table, also for those that are never selected, so
        // a caller can't tell an unknown kind from an arc outside by the status.
        EXPECT_EQ(PICKArcPointsInRegion(&frame, region.t, c.kind, &a, &b, &d, &in), 0);
        EXPECT_EQ(in, c.selected);
        EXPECT_EQ(std::memcmp(&a, &c.p1, sizeof a), 0);
        EXPECT_EQ(std::memcmp(&d, &c.p3, sizeof d), 0);
    }
    // Compared byte by byte, which tells even 0.0 from -0.0, so no tolerance can hide a region
    // that was moved into the frame and back.
    const std::vector<Point3> regionAfter = positionsOf(region.t);
    ASSERT_EQ(regionAfter.size(), regionBefore.size());
    for (size_t i = 0; i < regionAfter.size(); ++i)
        EXPECT_EQ(std::memcmp(&regionAfter[i], &regionBefore[i], sizeof(Point3)), 0);

    ElemArray* member = nullptr;
    ElemArray* source = nullptr;
    ASSERT_EQ(ARRCreate(sizeof(Point3), 2, 2, &source), 0);
    for (const Point3& p : {Point3{1, 2, 3}, Point3{4, 5, 6}, Point3{7, 8, 9}}) ARRAppend(&p, source);
    // The destination starts as null and the call creates the array, which the test must then free
    // besides the source. The count follows the source, while the capacity is 50 and not 3. A null
    // destination is refused with -9.
    ASSERT_EQ(PICKCopyPointArray(&member, source), 0);
    ASSERT_NE(member, nullptr);
    EXPECT_EQ(member->count, 3);
    EXPECT_EQ(member->capacity, 50);
    ExpectPointNear(static_cast<Point3*>(member->data)[2], {7, 8, 9});
    EXPECT_EQ(PICKCopyPointArray(nullptr, source), -9);
    ARRFree(member);
    ARRFree(source);
}

// Snaps and hit tests measured in the top view.
class ViewSnaps : public rhino_test::DocumentTest {
protected:
    // A fatal failure in here keeps the test body from running, so the tests can use view_ without
    // a check. The fixed scale turns world distances into known pixel distances: a port 320 pixels
    // wide shows 40 units.
    void SetUp() override
    {
        DocumentTest::SetUp();
        ASSERT_TRUE(RhinoApp().CreateStandardViews(320, 240));
        view_ = RhinoApp().FindView(L"Top");
        ASSERT_NE(view_, nullptr);
        ASSERT_TRUE(EightPixelsAUnit(view_));
        viewInterface_.SetView(view_);
    }
    // The pick context at the screen position of a world point.
    PickContext At(const Point3& p)
    {
        // The interface under test was given this same state, so each call also points it at the
        // view the pick was measured in.
        state_.SetPickView(view_);
        PickContext pick;
        // This can't be an ASSERT, since gtest's fatal checks need a function that returns void.
        // After a failure the test goes on with whatever the pick then holds.
        EXPECT_TRUE(state_.ProjectToScreen(p, &pick.x, &pick.y));
        return pick;
    }

    // Must stay above viewInterface_, which takes its address: members are built in the order
    // declared and destroyed in reverse, so the state outlives the interface.
    CViewState state_;
    MDBaseViewInterface viewInterface_{nullptr, &state_};
    CRhinoView* view_ = nullptr;
};

TEST_F(ViewSnaps, CurveCandidatesInTheirOrderTiesKeepTheEarlier)
{
    OwnedTrace line(makePolyline({{0, 0, 0}, {10, 0, 0}}));
    struct Case {
        const char* name;
        int modes;
        Point3 near;
        bool found;
        Point3 point;
        int kind;
    };
    // At (5, 3) both ends are sqrt 34 units away, and (10, 0, 0) wins because a later candidate
    // has to be strictly nearer. The middle is only 3 units away and so beats both. Those ends are
    // some 47 pixels from the pick, so a snap is not limited to the close surroundings of the
    // cursor.
    const Case cases[] = {
        {"equally far from both ends: the end point, tested first", SNAP_END, {5, 3, 0}, true, {10, 0, 0}, 1},
        {"nearer the start", SNAP_END, {2, 1, 0}, true, {0, 0, 0}, 1},
        {"the middle", SNAP_END | SNAP_MIDDLE, {5, 3, 0}, true, {5, 0, 0}, 2},
        {"no mode asked", 0, {5, 0, 0}, false, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PickContext pick = At(c.near);
        SnapResult result;
        // A value that no snap here reports, so a record written to without a find would be
        // noticed.
        result.kind = -5;
        EXPECT_EQ(viewInterface_.SnapCurve(c.modes, &pick, line.t, &result), c.found);
        if (!c.found) {
            EXPECT_EQ(result.kind, -5) << "nothing found leaves the record alone";
            continue;
        }
        ExpectPointNear(result.point, c.point);
        EXPECT_EQ(result.kind, c.kind);
    }
    OwnedTrace circle(makeCircle(0, 0, 5));
    const struct {
        int modes;
        Point3 near;
        Point3 point;
        int kind;
    } circleCases[] = {
        {SNAP_QUADRANT, {4.9, 0.3, 0}, {5, 0, 0}, 32},
        {SNAP_QUADRANT, {0.2, -4.6, 0}, {0, -5, 0}, 32},
        {SNAP_CENTRE, {0.3, 0.2, 0}, {0, 0, 0}, 4},
    };
    for (const auto& c : circleCases) {
        SCOPED_TRACE(c.kind);
        const PickContext pick = At(c.near);
        SnapResult result;
        ASSERT_TRUE(viewInterface_.SnapCurve(c.modes, &pick, circle.t, &result));
        ExpectPointNear(result.point, c.point, 1e-6);
        EXPECT_EQ(result.kind, c.kind);
    }
    SnapResult result;
    EXPECT_FALSE(viewInterface_.SnapCurve(SNAP_END, nullptr, line.t, &result)) << "no pick, nothing measured";
}

TEST_F(ViewSnaps, CrossingSnapOnlyForParallelPlanesAndTheNearestCrossing)
{
    // A zigzag crossing the y axis twice, at (0, 0) and (0, 4).
    OwnedTrace zigzag(makePolyline({{-5, -5, 0}, {5, 5, 0}, {-3, 5, 0}, {3, 3, 0}}));
    // The zigzag's legs meet this line in the order (0, 0), (0, 5), (0, 4). The pick at (0.2, 3.6)
    // is about 0.45 units from the last and 1.4 from the second, so taking the first or any
    // earlier crossing would fail that row.
    OwnedTrace axis(makePolyline({{0, -8, 0}, {0, 8, 0}}));
    // The third point is what fixes the plane, since two points alone would leave it open. Seen
    // from the top the trace still lies over the y axis, so only the plane test can turn it down.
    OwnedTrace raised(makePolyline({{0, -8, 2}, {0, 8, 2}, {0, 8, 6}})); // in the plane x = 0
    OwnedTrace away(makePolyline({{20, -8, 0}, {20, 8, 0}}));
    struct Case {
        const char* name;
        int modes;
        Trace* other;
        Point3 near;
        bool found;
        Point3 point;
    };
    const Case cases[] = {
        {"the crossing near the pick", 0x10, axis.t, {0.5, 0.5, 0}, true, {0, 0, 0}},
        {"the crossing nearest the pick of three", 0x10, axis.t, {0.2, 3.6, 0}, true, {0, 4, 0}},
        {"without the crossing mode", 0x7, axis.t, {0.5, 0.5, 0}, false, {}},
        {"planes not parallel, though crossing in the view", 0x10, raised.t, {0.5, 0.5, 0}, false, {}},
        {"no crossing", 0x10, away.t, {0.5, 0.5, 0}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PickContext pick = At(c.near);
        SnapResult result;
        result.kind = -5;
        EXPECT_EQ(viewInterface_.SnapCurveIntersection(nullptr, c.modes, &pick, zigzag.t, c.other, &result),
                  c.found);
        if (!c.found) {
            EXPECT_EQ(result.kind, -5);
            continue;
        }
        EXPECT_EQ(result.kind, 16);
        EXPECT_NEAR(result.point.x, c.point.x, 1e-9);
        EXPECT_NEAR(result.point.y, c.point.y, 1e-9);
        // Both picks that find something lie beside their crossing, (0.5, 0.5) for instance about
        // 0.7 units from (0, 0), so a distance of zero would mean that none was measured.
        EXPECT_GT(result.distance, 0.0);
    }
}

TEST_F(ViewSnaps, ArcHitTestByKindWord)
{
    // The upper half of the circle of radius 5 about (5, 0): p1 start, p2 top, p3 end.
    const Point3 p1{0, 0, 0}, p2{5, 5, 0}, p3{10, 0, 0};
    struct Case {
        int kind;
        bool atTop, atBottom, atStart;
    };
    const Case cases[] = {
        {0x100, true, false, true}, {0x200, true, false, true},  // the arc
        {0x40, true, true, true},   {0x20, true, true, true},    // the full circle
        {0x10, true, false, true},  {0x8, true, false, true},    // the segment p1-p2
        {0x1, true, false, true},   {0x2, true, false, true},   {0x4, true, false, true},
        {0x2000, false, false, true},                            // p1 alone
        {0x400, false, false, true},                             // the box of p1-p2, else p1
        {0, false, false, false},
    };
    // The picks at the top and bottom are 0.2 units, 1.6 pixels, outside the circle, and the third
    // is about 1.1 pixels from p1. The bottom one is near nothing but the full circle, which
    // separates circle kinds from arc kinds. For 0x400 the third lies just outside the box, so its
    // hit comes from p1.
    const PickContext top = At({5, 5.2, 0}), bottom = At({5, -5.2, 0}), start = At({0.1, -0.1, 0});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        double distance = -3;
        EXPECT_EQ(viewInterface_.HitTestArc(c.kind, &p1, &p2, &p3, 0, &top, &distance), c.atTop);
        EXPECT_EQ(viewInterface_.HitTestArc(c.kind, &p1, &p2, &p3, 0, &bottom, &distance), c.atBottom);
        EXPECT_EQ(viewInterface_.HitTestArc(c.kind, &p1, &p2, &p3, 0, &start, &distance), c.atStart);
    }
    // Inside the screen box of p1-p2 but more than 5 pixels from the segment: the box alone makes the hit.
    const PickContext inBox = At({1.5, 3.5, 0});
    // From (1.5, 3.5) to the segment along y = x is about 1.41 units, or 11 pixels.
    double distance = -3;
    EXPECT_TRUE(viewInterface_.HitTestArc(0x400, &p1, &p2, &p3, 0, &inBox, &distance));
    EXPECT_FALSE(viewInterface_.HitTestArc(0x10, &p1, &p2, &p3, 0, &inBox, &distance));
    // Set again because the calls above may have written to it.
    distance = -3;
    EXPECT_FALSE(viewInterface_.HitTestArc(0x100, &p1, &p2, &p3, 0, nullptr, &distance));
    EXPECT_EQ(distance, -3) << "no pick, nothing measured";
}

} // namespace

namespace {

// Dimension objects of the four kinds in the database, picked and found in regions through the database's view
// interface in the top view, and neither once their layer is off (the pick distance then reads -1.0).
TEST_F(ViewSnaps, DimensionObjectsPickAndLieInRegionsBehindTheirLayer)
{
    // Declared before the dimension objects, which are given its address, so that it is destroyed
    // after them; the same holds for the layer and the circle.
    MDataBase db;
    db.GetViewInterface()->SetView(view_);
    CLayer layer(L"Dims", true, true, ColorRGB16{0, 200, 0}, 0, true, true);
    MDimensionObjLinear linear(&db);
    linear.m_points[0] = Point3{0, 0, 0};
    linear.m_points[1] = Point3{3, 4, 0};
    linear.m_points[2] = Point3{0, 6, 0};
    linear.m_points[12] = Point3{0, 0, 1};
    // The layout has to be computed once the points are set, and again after any change to them.
    // The leader and the angle below get no such call: they are picked from the points set by
    // hand.
    ASSERT_TRUE(linear.ComputeLayout());
    ElemArray* vertices = nullptr;
    ASSERT_EQ(ARRCreate(sizeof(Point3), 4, 4, &vertices), 0);
    for (const Point3& p : {Point3{0, 0, 0}, Point3{2, 0, 0}, Point3{2, 1, 0}}) ARRAppend(&p, vertices);
    MDimensionObjPolygon leader(&db);
    leader.m_kind = 0x1000;
    leader.m_pointList = vertices;
    MCurve circle;
    circle.AddTypeFlags(0x200);
    // The arc dimension's leader starts on this circle, at 3 / sqrt 2 = 2.12132 in x and y, and
    // runs to (5, 5). Its middle, (3.56066, 3.56066), is used as a pick below, so a new radius or
    // centre means a new pick.
    circle.SetRadius(3.0);
    const Point3 origin{0, 0, 0};
    circle.SetCenter(&origin);
    MDimensionObjArc arc(&db);
    arc.m_kind = 0x8;
    arc.m_sourceCurve = &circle;
    arc.m_points[2] = Point3{5, 5, 0};
    arc.m_points[12] = Point3{0, 0, 1};
    ASSERT_TRUE(arc.ComputeLayout());
    // The drawn arc of radius sqrt 2 from +x to +y.
    const double r2 = std::sqrt(2.0);
    MDimensionObjAngle angle(&db);
    angle.m_kind = 0x100;
    // Mind the order of the indices: 3 is the start, 5 the point midway and 4 the end.
    angle.m_points[3] = Point3{r2, 0, 0};
    angle.m_points[5] = Point3{1, 1, 0};
    angle.m_points[4] = Point3{0, r2, 0};
    for (MDimensionObj* object : std::initializer_list<MDimensionObj*>{&linear, &leader, &arc, &angle})
        object->SetLayer(&layer);

    struct Case {
        const char* name;
        MGraphic* object;
        Point3 at;
        bool hit;
    };
    // The misses keep clear of the drawn lines by a known margin: (1.5, 3) is 12 pixels from both
    // extension lines, (1, 1) is 8 pixels from both legs of the leader, and (0.5, 0.5) about 5.7
    // pixels inside the angle's arc. The hit on that arc is at 22.5 degrees: sqrt 2 times its
    // cosine and sine.
    const Case picks[] = {
        {"linear: on the dimension line", &linear, {1.5, 6, 0}, true},
        {"linear: on the first extension line", &linear, {0, 3.2, 0}, true},
        {"linear: between the extension lines", &linear, {1.5, 3, 0}, false},
        {"leader: its first leg", &leader, {1, 0, 0}, true},
        {"leader: its second leg", &leader, {2, 0.5, 0}, true},
        {"leader: beside it", &leader, {1, 1, 0}, false},
        {"arc: the leader's middle", &arc, {3.56066, 3.56066, 0}, true},
        {"arc: the shoulder", &arc, {5.1, 5, 0}, true},
        {"arc: beside the leader", &arc, {3, 5, 0}, false},
        {"angle: on its arc", &angle, {1.30656, 0.54120, 0}, true},
        {"angle: inside its arc", &angle, {0.5, 0.5, 0}, false},
    };
    // Holds the dimension line at y 6 but neither measured point, (0, 0) or (3, 4), so the linear
    // dimension counts as inside without them.
    OwnedTrace aroundLine(makePolyline({{-1, 5, 0}, {4, 5, 0}, {4, 7, 0}, {-1, 7, 0}, {-1, 5, 0}}));
    OwnedTrace aroundLeader(makePolyline({{-1, -1, 0}, {3, -1, 0}, {3, 2, 0}, {-1, 2, 0}, {-1, -1, 0}}));
    // The leader from (2.12, 2.12) to (5, 5) fits in here, while the measured circle, which
    // reaches x -3, does not and need not.
    OwnedTrace aroundArc(makePolyline({{1, 1, 0}, {6, 1, 0}, {6, 6, 0}, {1, 6, 0}, {1, 1, 0}}));
    OwnedTrace elsewhere(makePolyline({{20, 20, 0}, {30, 20, 0}, {30, 30, 0}, {20, 30, 0}, {20, 20, 0}}));
    // One shared layer switches all four objects, so the second pass repeats the same picks and
    // regions with nothing changed but the display flag.
    for (const bool displayed : {true, false}) {
        SCOPED_TRACE(displayed ? "layer on" : "layer off");
        layer.SetDisplay(displayed);
        for (const Case& c : picks) {
            SCOPED_TRACE(c.name);
            const PickContext pick = At(c.at);
            double distance = -3;
            EXPECT_EQ(c.object->Pick(&pick, &distance), displayed && c.hit);
            if (!displayed) {
                EXPECT_EQ(distance, -1.0);
            }
        }
        EXPECT_EQ(linear.IsInRegion(aroundLine.t), displayed);
        EXPECT_EQ(leader.IsInRegion(aroundLeader.t), displayed);
        EXPECT_EQ(angle.IsInRegion(aroundLeader.t), displayed);
        EXPECT_EQ(arc.IsInRegion(aroundArc.t), displayed);
        for (MGraphic* object : std::initializer_list<MGraphic*>{&linear, &leader, &arc, &angle})
            EXPECT_FALSE(object->IsInRegion(elsewhere.t));
    }
    db.GetViewInterface()->SetView(nullptr);
    ARRFree(vertices);
}

} // namespace
