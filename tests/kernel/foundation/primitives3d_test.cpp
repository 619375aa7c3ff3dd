/*
 * Checks the kernel's plane, line, cylinder, sphere and flat rectangle routines against results
 * worked out by hand. Many tests walk a table of rows: the outputs are first filled with a marker
 * such as 42 or -1, the G3D function is called, and its return value, flag and outputs are
 * compared with the row. A marker that survives shows that the function left that output alone, so
 * the tables also fix what happens on parallel, missed and zero-length input. The tests share only
 * constants and helpers, so they do not depend on their order.
 */
#include "kernel/foundation/primitives3d.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "tests/kernel/kernel_test_support.h"
#include "kernel/foundation/status.h"

using namespace kestrova_test;

namespace {

// Preloaded into output points, so that a result still equal to it shows the function wrote
// nothing there. No real crossing in the tables has 42 as a coordinate.
const Point3 kUntouched{42, 42, 42};

TEST(LinePlane, Crossings)
{
    const Point3 q{0, 0, 1}, up{0, 0, 1};
    struct Row {
        const char* what;
        Point3 p0, p1;
        int flag;
        double t;
        Point3 x;
    };
    // The parameter t runs from 0 at p0 to 1 at p1 and is not limited to that span. From z = 0 to
    // 0.25 the plane z = 1 is reached at 1 / 0.25 = 4; from z = 3 to 5 it is reached at (1 - 3) /
    // 2 = -1. A line lying in the plane gets flag 0 just like a parallel one outside it.
    const Row rows[] = {
        {"through", {0, 0, 0}, {0, 0, 2}, 1, 0.5, {0, 0, 1}},
        {"plane beyond p1", {1, 2, 0}, {1, 2, 0.25}, 1, 4.0, {1, 2, 1}},
        {"behind p0", {0, 0, 3}, {1, 0, 5}, 1, -1.0, {-1, 0, 1}},
        {"in the plane", {0, 0, 1}, {5, 3, 1}, 0, 0, {}},
        {"parallel", {0, 0, 0}, {5, 3, 0}, 0, 0, {}},
        {"p0 equals p1", {0, 0, 0}, {0, 0, 0}, 0, 0, {}},
    };
    for (const Row& r : rows) {
        Point3 x = kUntouched;
        double t = 42;
        // Neither valid flag value, so the check below also proves that the flag is written when
        // there is no crossing.
        int flag = -1;
        EXPECT_EQ(G3DLinePlane(&r.p0, &r.p1, &q, &up, &x, &t, &flag), KRT_OK) << r.what;
        EXPECT_EQ(flag, r.flag) << r.what;
        // Without a crossing the call still returns KRT_OK, and t and x must keep their markers;
        // the flag alone tells the caller whether they hold a result.
        EXPECT_NEAR(t, r.flag ? r.t : 42.0, 1e-15) << r.what;
        expectNear(x, r.flag ? r.x : kUntouched, 1e-15, r.what);
    }
}

TEST(Planes, EquationsHaveOppositeSigns)
{
    const Point3 p0{0, 0, 2}, p1{1, 0, 2}, p2{0, 1, 2}, n{0, 0, 1};
    double fromPoints[4], fromNormal[4];
    ASSERT_EQ(G3DPlaneFrom3Points(&p0, &p1, &p2, fromPoints), KRT_OK);
    G3DPlaneEquation(&p0, &n, fromNormal);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(fromPoints[i], fromNormal[i]);
    // G3DPlaneFrom3Points stores d for n·p = d, while G3DPlaneEquation stores it for n·p + d = 0.
    // For the plane z = 2 that gives 2 and -2 with the same normal, so the two forms cannot be
    // swapped without turning the sign of the last element.
    EXPECT_EQ(fromPoints[3], 2.0);
    EXPECT_EQ(fromNormal[3], -2.0);
    // the normal is used unchanged by G3DPlaneEquation
    const Point3 n3{0, 0, 3};
    G3DPlaneEquation(&p0, &n3, fromNormal);
    // With a normal of length 3 the last element scales along: -(3 * 2) = -6. A caller who wants
    // true distances has to pass a unit normal.
    EXPECT_EQ(fromNormal[2], 3.0);
    EXPECT_EQ(fromNormal[3], -6.0);
}

TEST(Planes, FromThreePointsSatisfiesEveryPoint)
{
    const Point3 sets[][3] = {{{250, 10, 3}, {260, 12, 4}, {251, 30, -2}},                 // millimetres
                              {{9.8, 0.4, 0.1}, {10.2, 0.5, 0.2}, {9.9, 1.2, -0.1}},       // inches
                              {{0.0001, 0, 0}, {0.0004, 0.0001, 0}, {0, 0.0003, 0.0002}}}; // sub-mm
    for (const auto& s : sets) {
        double eq[4];
        ASSERT_EQ(G3DPlaneFrom3Points(&s[0], &s[1], &s[2], eq), KRT_OK);
        // The normal comes back with length 1 whatever the size of the triangle, so the
        // sub-millimetre set must be normalised as well as the large one.
        EXPECT_NEAR(eq[0] * eq[0] + eq[1] * eq[1] + eq[2] * eq[2], 1.0, 1e-15);
        for (const Point3& p : s) EXPECT_NEAR(eq[0] * p.x + eq[1] * p.y + eq[2] * p.z, eq[3], 1e-12);
    }
}

TEST(Planes, FromThreePointsRefusesDegenerateInput)
{
    struct Row {
        Point3 p0, p1, p2;
    };
    // In order: p1 equal to p0, p2 equal to p0, three points on one line, and a first side of only
    // 1e-7. In none of them do the points fix a usable normal.
    const Row rows[] = {
        {{0, 0, 0}, {0, 0, 0}, {1, 1, 0}},
        {{0, 0, 0}, {1, 1, 0}, {0, 0, 0}},
        {{0, 0, 0}, {1, 0, 0}, {3, 0, 0}},
        {{0, 0, 0}, {1e-7, 0, 0}, {0, 1, 0}}, // shorter than the distance tolerance
    };
    for (const Row& r : rows) {
        // On refusal the four elements are set to zero rather than left alone, so the starting
        // value must be something other than 0 for the check to mean anything.
        double eq[4] = {9, 9, 9, 9};
        EXPECT_EQ(G3DPlaneFrom3Points(&r.p0, &r.p1, &r.p2, eq), KRT_ERR_DEGENERATE);
        for (double v : eq) EXPECT_EQ(v, 0.0);
    }
}

TEST(Planes, PointPlaneDistance)
{
    const Point3 p0{0, 0, 0}, n{0, 0, 1};
    struct Row {
        Point3 q;
        double dist;
        Point3 proj;
    };
    // The distance carries no sign: the point 0.0002 below the plane gives +0.0002, so it cannot
    // tell on which side a point lies.
    const Row rows[] = {
        {{3, 4, 2}, 2, {3, 4, 0}},
        {{3, 4, -0.0002}, 0.0002, {3, 4, 0}},
        {{0, 0, 0}, 0, {0, 0, 0}},
        {{5, 6, 0}, 0, {5, 6, 0}},
    };
    for (const Row& r : rows) {
        double d = -1;
        Point3 proj;
        EXPECT_EQ(G3DPointPlaneDistance(&p0, &n, &r.q, &d, &proj), KRT_OK);
        // 1e-18 is far below the spacing of doubles near 3 or 4, so this tolerance in effect asks
        // for exact results on these axis-aligned rows.
        EXPECT_NEAR(d, r.dist, 1e-18);
        expectNear(proj, r.proj, 1e-18);
    }
}

TEST(Planes, PlanePlaneLine)
{
    const Point3 origin{0, 0, 0}, z{0, 0, 1}, x{1, 0, 0}, five{5, 0, 0};
    Point3 at = kUntouched, dir = kUntouched;
    int flag = -1;
    // The planes z = 0 and x = 5 meet in a line along y. The direction follows the order of the
    // planes, z × x = (0, 1, 0); the swapped order would turn it round.
    ASSERT_EQ(G3DPlanePlaneLine(&origin, &z, &five, &x, &at, &dir, &flag), KRT_OK);
    EXPECT_EQ(flag, 1);
    expectNear(at, {5, 0, 0}, 1e-15);
    expectNear(dir, {0, 1, 0}, 1e-15);

    // nearly parallel unit normals: the threshold is on the squared length
    struct Row {
        double angle;
        int flag;
    };
    // The cross product of two unit normals has the length sin(angle). Squared, the rows give
    // about 2.5e-15 and 1e-12, and the limit has to lie between them: the first pair counts as
    // parallel, the second still yields a line.
    for (const Row& r : {Row{5e-8, 0}, Row{1e-6, 1}}) {
        const Point3 tilted{std::sin(r.angle), 0, std::cos(r.angle)};
        // A point off the first plane, so the nearly parallel pair are two separate planes and not
        // one plane given twice.
        const Point3 raised{0, 0, 1};
        at = kUntouched;
        dir = kUntouched;
        EXPECT_EQ(G3DPlanePlaneLine(&origin, &z, &raised, &tilted, &at, &dir, &flag), KRT_OK);
        EXPECT_EQ(flag, r.flag) << r.angle;
        if (!r.flag) {
            expectNear(at, kUntouched, 0);
            expectNear(dir, kUntouched, 0);
        }
    }

    // general planes: the line point lies on both and is nearest the origin
    const Point3 pa{1, 2, 3}, na = unit({1, -1, 2}), pb{-4, 0.5, 1}, nb = unit({0.3, 2, -1});
    ASSERT_EQ(G3DPlanePlaneLine(&pa, &na, &pb, &nb, &at, &dir, &flag), KRT_OK);
    ASSERT_EQ(flag, 1);
    EXPECT_NEAR(dot(na, {at.x - pa.x, at.y - pa.y, at.z - pa.z}), 0.0, 1e-12);
    EXPECT_NEAR(dot(nb, {at.x - pb.x, at.y - pb.y, at.z - pb.z}), 0.0, 1e-12);
    // The point of a line nearest the origin is the one whose position vector is perpendicular to
    // the direction, hence a zero dot product.
    EXPECT_NEAR(dot(at, dir), 0.0, 1e-12);
}

TEST(Cylinder, SegmentCrossings)
{
    const Point3 base{0, 0, 0}, axis{0, 0, 1};
    struct Row {
        const char* what;
        Point3 p0, p1;
        double r;
        int result;
        double tin, tout;
        Point3 xin, xout;
        // True where the function writes xin and xout; on the other rows both points must keep
        // their marker.
        bool points;
    };
    // The parameters are fractions of the segment: from x = -2 to 2 the unit cylinder is entered
    // at 1 / 4 = 0.25. At y = 0.6 the half chord is sqrt(1 - 0.36) = 0.8, so entry is at (2 - 0.8)
    // / 4 = 0.3. Values past 1 are reported, not refused. A miss leaves 42 in both, but a segment
    // parallel to the axis gets 0 and 1 without points, and there the result is 1 on the surface
    // and 0 inside.
    const Row rows[] = {
        {"across", {-2, 0, 0}, {2, 0, 0}, 1, 1, 0.25, 0.75, {-1, 0, 0}, {1, 0, 0}, true},
        {"across, oblique to axis", {-2, 0, -2}, {2, 0, 2}, 1, 1, 0.25, 0.75, {-1, 0, -1}, {1, 0, 1}, true},
        {"off-centre chord", {-2, 0.6, 0}, {2, 0.6, 0}, 1, 1, 0.3, 0.7, {-0.8, 0.6, 0}, {0.8, 0.6, 0}, true},
        {"line misses", {-2, 1.5, 0}, {2, 1.5, 0}, 1, 0, 42, 42, {}, {}, false},
        {"segment short of it still reports", {-3, 0, 0}, {-2, 0, 0}, 1, 1, 2.0, 4.0, {-1, 0, 0}, {1, 0, 0}, true},
        {"parallel on surface", {1, 0, -1}, {1, 0, 3}, 1, 1, 0, 1, {}, {}, false},
        {"parallel inside", {0.5, 0, -1}, {0.5, 0, 3}, 1, 0, 0, 1, {}, {}, false},
        {"sub-mm cylinder",
         {-0.002, 0, 0.0001},
         {0.002, 0, 0.0001},
         0.001,
         1,
         0.25,
         0.75,
         {-0.001, 0, 0.0001},
         {0.001, 0, 0.0001},
         true},
    };
    for (const Row& r : rows) {
        double tin = 42, tout = 42;
        Point3 xin = kUntouched, xout = kUntouched;
        EXPECT_EQ(G3DSegmentCylinder(&r.p0, &r.p1, &base, &axis, r.r, &tin, &tout, &xin, &xout), r.result) << r.what;
        EXPECT_NEAR(tin, r.tin, 1e-14) << r.what;
        EXPECT_NEAR(tout, r.tout, 1e-14) << r.what;
        expectNear(xin, r.points ? r.xin : kUntouched, 1e-14, r.what);
        expectNear(xout, r.points ? r.xout : kUntouched, 1e-14, r.what);
    }
    // A segment of no length has no direction to solve along: the result is 0 and tin keeps its
    // marker.
    const Point3 same{1, 1, 1};
    double tin = 42, tout = 42;
    Point3 xin = kUntouched, xout = kUntouched;
    EXPECT_EQ(G3DSegmentCylinder(&same, &same, &base, &axis, 1, &tin, &tout, &xin, &xout), 0);
    EXPECT_EQ(tin, 42);
}

TEST(Sphere, LineCrossings)
{
    const Point3 centre{0, 0, 0};
    struct Row {
        const char* what;
        Point3 o, d;
        double r;
        int count;
        double t1, t2;
    };
    // The larger parameter comes first, so t1 is the far crossing: from x = -3 the unit sphere is
    // left at 4 and entered at 2. Parameters count lengths of d, so doubling d halves them to 2
    // and 1. A tangent counts once but fills both values, and a zero direction counts as no
    // crossing even from the centre.
    const Row rows[] = {
        {"through centre", {-3, 0, 0}, {1, 0, 0}, 1, 2, 4, 2}, {"long direction", {-3, 0, 0}, {2, 0, 0}, 1, 2, 2, 1},
        {"tangent", {-3, 1, 0}, {1, 0, 0}, 1, 1, 3, 3},        {"misses", {-3, 1.5, 0}, {1, 0, 0}, 1, 0, 42, 42},
        {"from inside", {0, 0, 0}, {0, 0, 1}, 2, 2, 2, -2},    {"zero direction", {0, 0, 0}, {0, 0, 0}, 1, 0, 42, 42},
    };
    for (const Row& r : rows) {
        double t1 = 42, t2 = 42;
        Point3 x1 = kUntouched, x2 = kUntouched;
        EXPECT_EQ(G3DLineSphere(&r.o, &r.d, &centre, r.r, &t1, &t2, &x1, &x2), r.count) << r.what;
        EXPECT_NEAR(t1, r.t1, 1e-14) << r.what;
        EXPECT_NEAR(t2, r.t2, 1e-14) << r.what;
        // A tangent also passes here, so x1 and x2 must both be written when the count is 1.
        if (r.count > 0) {
            expectNear(x1, {r.o.x + r.t1 * r.d.x, r.o.y + r.t1 * r.d.y, r.o.z + r.t1 * r.d.z}, 1e-14, r.what);
            expectNear(x2, {r.o.x + r.t2 * r.d.x, r.o.y + r.t2 * r.d.y, r.o.z + r.t2 * r.d.z}, 1e-14, r.what);
        } else {
            expectNear(x1, kUntouched, 0, r.what);
        }
    }
}

TEST(RayPlane, HitsAndParallel)
{
    const Point3 p{0, 0, 5}, n{0, 0, 1};
    struct Row {
        Point3 o, d;
        int hit;
        double t;
        Point3 x;
    };
    // The parameter is measured in lengths of d and keeps its sign: with d.z = -2 the plane z = 5
    // lies at 5 / -2 = -2.5. These values are exact in binary, so the checks below use no
    // tolerance.
    const Row rows[] = {
        {{1, 1, 0}, {0, 0, 1}, 1, 5, {1, 1, 5}},
        {{1, 1, 0}, {0, 0, -2}, 1, -2.5, {1, 1, 5}}, // behind the origin: reported, not clamped
        {{1, 1, 0}, {1, 0, 0}, 0, 42, {42, 42, 42}},
    };
    for (const Row& r : rows) {
        double t = 42;
        Point3 x = kUntouched;
        EXPECT_EQ(G3DRayPlane(&r.o, &r.d, &p, &n, &t, &x), r.hit);
        EXPECT_EQ(t, r.t);
        expectNear(x, r.x, 0);
    }
}

TEST(Rectangles, CornersRoundTrip)
{
    const double a = 0.5; // turn of the rectangle
    const double c = std::cos(a), s = std::sin(a);
    const Point3 centre{10, -4, 7}, half{3, 1.5, 0};
    const double m[4] = {c, -s, s, c}; // columns: x axis (c, s), y axis (-s, c)
    Point3 corners[4];
    G3DOrientedRectCorners(m, &centre, &half, corners);
    // The corners run (-x, -y), (+x, -y), (+x, +y), (-x, +y) along the rectangle's own axes, which
    // the way back relies on. The centre's z of 7 is dropped: corners lie at z = 0.
    const Point3 want[4] = {{10 - 3 * c + 1.5 * s, -4 - 3 * s - 1.5 * c, 0},
                            {10 + 3 * c + 1.5 * s, -4 + 3 * s - 1.5 * c, 0},
                            {10 + 3 * c - 1.5 * s, -4 + 3 * s + 1.5 * c, 0},
                            {10 - 3 * c - 1.5 * s, -4 - 3 * s + 1.5 * c, 0}};
    for (int i = 0; i < 4; ++i) expectNear(corners[i], want[i], 1e-14);

    Matrix3 axes;
    Point3 back, backHalf;
    G3DOrientedRectFromCorners(corners, &axes, &back, &backHalf);
    expectNear(back, {10, -4, 0}, 1e-14);
    expectNear(backHalf, half, 1e-14);
    // Only the upper left 2 by 2 block is filled; the third row and column stay zero, including
    // the last diagonal element, so this is not a full rotation matrix.
    const double expected[9] = {c, -s, 0, s, c, 0, 0, 0, 0};
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(axes.m[i], expected[i], 1e-15) << i;
}

TEST(Rectangles, DegenerateSidesKeepZeroAxes)
{
    // The first two corners coincide, so the x side has length 0 while the y side runs from 1 to
    // 3, giving a half size of 1.
    const Point3 corners[4] = {{1, 1, 0}, {1, 1, 0}, {1, 3, 0}, {1, 3, 0}};
    Matrix3 axes;
    Point3 centre, half;
    G3DOrientedRectFromCorners(corners, &axes, &centre, &half);
    EXPECT_EQ(half.x, 0.0);
    EXPECT_EQ(half.y, 1.0);
    // A side without length has no direction, and its axis stays zero instead of being divided by
    // that length.
    EXPECT_EQ(axes.m[0], 0.0);
    EXPECT_EQ(axes.m[4], 1.0);
    expectNear(centre, {1, 2, 0}, 0);
}

TEST(Rectangles, Disjoint)
{
    const double h = 0.7071067811865476;
    const Matrix3 identity{{1, 0, 0, 0, 1, 0, 0, 0, 1}};
    const Matrix3 turned{{h, -h, 0, h, h, 0, 0, 0, 1}};
    const Point3 one{1, 1, 0}, thin{2, 0.1, 0};
    struct Row {
        const char* what;
        const Matrix3* r;
        Point3 t;
        Point3 ha, hb;
        int expected;
    };
    // Rectangles are disjoint only if an axis shows a real gap; touching at 2 = 1 + 1 is not one.
    // In the turned row that is apart, the offset along the second rectangle's y axis is 2.4 *
    // 0.7071 = 1.697, more than 1.414 + 0.1. Along the first one's axes the offset is 1.2 against
    // 2.485, so testing those alone would miss the gap.
    const Row rows[] = {
        {"touching edges", &identity, {2, 0, 0}, one, one, 0},
        {"apart", &identity, {2.1, 0, 0}, one, one, 1},
        {"apart in y", &identity, {0, -2.1, 0}, one, one, 1},
        {"turned, separated on its y", &turned, {1.2, -1.2, 0}, one, thin, 1},
        {"turned, overlapping", &turned, {1.2, 1.2, 0}, one, thin, 0},
        {"sub-mm apart", &identity, {0.00021, 0, 0}, {0.0001, 0.0001, 0}, {0.0001, 0.0001, 0}, 1},
        {"sub-mm overlap", &identity, {0.00019, 0, 0}, {0.0001, 0.0001, 0}, {0.0001, 0.0001, 0}, 0},
    };
    for (const Row& r : rows) EXPECT_EQ(G3DOrientedRectsDisjoint(r.r, &r.t, &r.ha, &r.hb), r.expected) << r.what;
}

} // namespace
