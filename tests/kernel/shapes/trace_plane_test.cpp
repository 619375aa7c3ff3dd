/*
 * Checks how traces are sorted into point, straight, planar and bent, how plane frames are built
 * from points and from one to three traces, and the centroid and arc fitting that depend on a
 * trace being planar. Expected normals and centroids come from small helpers here rather than from
 * the kernel, so an error in the kernel cannot confirm itself. Plane normals are mostly compared
 * by absolute value, because a plane may be described from either side. Many outputs start at
 * sentinel values, which shows what a failing call writes and what it leaves alone.
 */
#include "kernel/shapes/trace_plane.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "tests/kernel/kernel_test_support.h"
#include "kernel/curves/trace_element.h"
#include "kernel/foundation/status.h"

using namespace kestrova_test;

namespace {

// The rows of the matrix are the x, y and z axes, so m[6] to m[8] hold the normal that later tests
// read or clear. For z = (0, 0, 1) the result is x = (0, -1, 0) and y = (1, 0, 0). A zero z has no
// direction and must not be passed.
Csys frameOf(const Point3& origin, const Point3& z)
{
    // An orthonormal frame with the given z, built here without the kernel.
    const Point3 zu = unit(z);
    // The helper must not be parallel to z, or the cross product below would vanish. World x
    // serves until z leans strongly towards it, then world y takes over.
    const Point3 helper = std::fabs(zu.x) < 0.9 ? Point3{1, 0, 0} : Point3{0, 1, 0};
    const Point3 x = unit(cross(helper, zu));
    const Point3 y = cross(zu, x);
    return Csys{origin, Matrix3{{x.x, x.y, x.z, y.x, y.y, y.z, zu.x, zu.y, zu.z}}};
}

// Newell's normal of a closed polygon: an independent plane normal.
Point3 newellNormal(const std::vector<Point3>& pts)
{
    // Summing over the edges gives a vector along the normal with twice the polygon's area as its
    // length. The four corners of a 2 by 2 square in z = 0, taken counterclockwise, give (0, 0, 8)
    // before scaling; the reverse direction flips the sign.
    Point3 n{0, 0, 0};
    for (size_t i = 0; i < pts.size(); ++i) {
        const Point3& a = pts[i];
        // The modulo joins the last vertex to the first, so callers pass the vertices without
        // repeating the first one.
        const Point3& b = pts[(i + 1) % pts.size()];
        n.x += (a.y - b.y) * (a.z + b.z);
        n.y += (a.z - b.z) * (a.x + b.x);
        n.z += (a.x - b.x) * (a.y + b.y);
    }
    return unit(n);
}

// A trace is closed by repeating its first point, so this square has five points.
const std::vector<TP> kSquareZ0 = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {0, 0, 0}};

// Two points count as straight, yet three points on one line are reported as degenerate rather
// than straight. The last case lifts one corner by 1 out of the plane of the other three.
TEST(TracePlane, ClassifyKinds)
{
    struct {
        const char* name;
        std::vector<TP> pts;
        int status, kind;
    } cases[] = {
        {"one point", {{1, 2, 3}}, KRT_OK, TRACE_PLANE_POINT},
        {"two points", {{0, 0, 0}, {1, 1, 1}}, KRT_OK, TRACE_PLANE_STRAIGHT},
        {"three collinear points", {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}}, KRT_ERR_DEGENERATE, -7},
        {"square", kSquareZ0, KRT_OK, TRACE_PLANE_PLANAR},
        {"bent out of its plane", {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 1}}, KRT_OK, TRACE_PLANE_NOT_PLANAR},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OwnedTrace tr(c.pts);
        int kind = -7;
        Point3 n{0, 0, 0};
        EXPECT_EQ(G3DClassifyTrace(tr.t, &kind, &n), c.status);
        // A -7 in the table means that the kind is not checked for that case, only the status.
        if (c.kind != -7) {
            EXPECT_EQ(kind, c.kind);
        }
    }
    int kind = -7;
    Point3 n{};
    EXPECT_EQ(G3DClassifyTrace(nullptr, &kind, &n), KRT_ERR_ARG);
    // The sentinel survives a null trace, so kind is not written on this failure.
    EXPECT_EQ(kind, -7);
}

TEST(TracePlane, PlaneFramesOfRandomPlanarPolygonsMatchNewell)
{
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> uni(-1.0, 1.0);
    for (int i = 0; i < 50; ++i) {
        const Point3 origin{uni(rng) * 100, uni(rng) * 100, uni(rng) * 100};
        // Adding 1.5 keeps the z component between 0.5 and 2.5, so the normal is never close to a
        // zero vector.
        const Csys f = frameOf(origin, {uni(rng), uni(rng), uni(rng) + 1.5});
        std::vector<Point3> pts;
        const int n = 5 + i % 4;
        for (int k = 0; k < n; ++k) {
            // Radii between 3 and 4 at evenly spaced angles keep the 5 to 8 vertices in order
            // around the origin, so the polygon does not cross itself.
            const double a = 2 * M_PI * k / n, r = 3 + std::fabs(uni(rng));
            const Point3 x = rowOf(f.axes, 0), y = rowOf(f.axes, 1);
            pts.push_back({origin.x + r * std::cos(a) * x.x + r * std::sin(a) * y.x,
                           origin.y + r * std::cos(a) * x.y + r * std::sin(a) * y.y,
                           origin.z + r * std::cos(a) * x.z + r * std::sin(a) * y.z});
        }
        std::vector<Point3> closed = pts;
        closed.push_back(pts[0]);
        // The trace gets the closed list, while newellNormal is given the open one because it
        // joins the ends itself.
        OwnedTrace tr(makePolyline(closed));
        Csys plane{};
        int status = 99;
        ASSERT_EQ(G3DTracePlaneFrame(tr.t, &plane, &status), 1) << "case " << i;
        EXPECT_EQ(status, KRT_OK);
        const Point3 want = newellNormal(pts);
        // The sign of the normal is left open, so only the size of the dot product with Newell's
        // normal is compared.
        EXPECT_NEAR(std::fabs(dot(rowOf(plane.axes, 2), want)), 1.0, 1e-9) << "case " << i;
        expectRightHandedOrthonormal(plane.axes, 1e-9);
        // The frame is anchored at the first point of the trace, not at the centre of the polygon.
        expectNear(plane.origin, pts[0], 1e-12);
    }
    // A straight trace has no plane: the frame cannot be built from its missing normal.
    OwnedTrace line({{0, 0, 0}, {1, 0, 0}});
    // The origin at 5 is a marker: a failed call must leave the caller's frame as it was.
    Csys plane = frameOf({5, 5, 5}, {0, 0, 1});
    int status = 0;
    EXPECT_EQ(G3DTracePlaneFrame(line.t, &plane, &status), 0);
    EXPECT_EQ(status, KRT_ERR_DEGENERATE);
    EXPECT_EQ(plane.origin.x, 5);
}

// The return value and the status answer different questions here. A yes can come with
// KRT_ERR_DEGENERATE when a vector was too short to have a direction, so a caller has to read
// both.
TEST(TracePlane, PerpendicularPointAndLineTests)
{
    Point3 a{3, 0, 0}, b{0, 0, -2};
    int status = 99;
    EXPECT_EQ(G3DArePerpendicular(&a, &b, &status), 1);
    EXPECT_EQ(status, KRT_OK);
    // Both vectors are scaled to unit length in place, so a caller that still needs the lengths
    // must keep its own copies.
    expectNear(a, {1, 0, 0}, 0.0);
    expectNear(b, {0, 0, -1}, 0.0);
    Point3 tiny{1e-15, 0, 0}, c{0, 5, 0};
    // A length of 1e-15 is too small to normalise, so tiny stays as it was while c is still
    // scaled. The answer is 1 nevertheless.
    EXPECT_EQ(G3DArePerpendicular(&tiny, &c, &status), 1);
    EXPECT_EQ(status, KRT_ERR_DEGENERATE);
    EXPECT_EQ(tiny.x, 1e-15);
    expectNear(c, {0, 1, 0}, 0.0);

    const Csys f = frameOf({1, 1, 1}, {0, 0, 1});
    const Point3 inPlane{4, -2, 1}, offPlane{4, -2, 1.001};
    EXPECT_EQ(G3DPointInCsysPlane(&f, &inPlane, &status), 1);
    EXPECT_EQ(G3DPointInCsysPlane(&f, &offPlane, &status), 0);
    // The vector from the frame's origin to the point has no length here. The point still counts
    // as lying in the plane, but the status reports the degenerate vector.
    EXPECT_EQ(G3DPointInCsysPlane(&f, &f.origin, &status), 1);
    EXPECT_EQ(status, KRT_ERR_DEGENERATE);

    Point3 along{2, 2, 0}, up{1, 0, 1};
    // A line lies in the plane when its point does and its direction has no part along the normal.
    // The direction is normalised in place: (2, 2, 0) becomes about (0.707, 0.707, 0).
    EXPECT_EQ(G3DLineInCsysPlane(&f, &inPlane, &along, &status), 1);
    EXPECT_NEAR(along.x, std::sqrt(0.5), 1e-15);
    EXPECT_EQ(G3DLineInCsysPlane(&f, &inPlane, &up, &status), 0);
    // The direction alone would pass; the point 0.001 above the plane makes the answer no.
    EXPECT_EQ(G3DLineInCsysPlane(&f, &offPlane, &along, &status), 0);
    Csys noZ = f;
    // Clearing the third row removes the normal, without which neither test means anything, so the
    // answer is no with a degenerate status.
    for (int i = 6; i < 9; ++i) noZ.axes.m[i] = 0;
    EXPECT_EQ(G3DLineInCsysPlane(&noZ, &inPlane, &along, &status), 0);
    EXPECT_EQ(status, KRT_ERR_DEGENERATE);

    Csys copy{};
    G3DCopyCsys(&f, &copy);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(copy.axes.m[i], f.axes.m[i]);
    expectNear(copy.origin, f.origin, 0.0);
}

// Coinciding is a matter of the planes, not the frames: another origin within the plane and a
// reversed normal still match.
TEST(TracePlane, PlanesCoincide)
{
    const Csys a = frameOf({0, 0, 5}, {0, 0, 1});
    EXPECT_EQ(G3DCsysPlanesCoincide(&a, &a), 1);
    const Csys opposite = frameOf({3, -4, 5}, {0, 0, -1});
    // A gap of 1e-10 along the normal is already enough to make the planes differ, so this test is
    // much stricter than ordinary drawing tolerances.
    const Csys parallel = frameOf({3, -4, 5 + 1e-10}, {0, 0, 1});
    // This frame shares its origin with a, so only the 45 degree tilt of the normal can tell them
    // apart.
    const Csys tilted = frameOf({0, 0, 5}, {0, 1, 1});
    EXPECT_EQ(G3DCsysPlanesCoincide(&a, &opposite), 1);
    EXPECT_EQ(G3DCsysPlanesCoincide(&a, &parallel), 0);
    EXPECT_EQ(G3DCsysPlanesCoincide(&a, &tilted), 0);
    Csys flat = a;
    for (int i = 6; i < 9; ++i) flat.axes.m[i] = 0;
    // A frame without a normal matches nothing, although its origin lies in the plane.
    EXPECT_EQ(G3DCsysPlanesCoincide(&a, &flat), 0);
}

TEST(TracePlane, PlaneFromThreePoints)
{
    const Point3 p{0, 0, 0}, q{1, 1, 1}, r{2, 2, 2}, s{1, 0, 3};
    Csys plane = frameOf({9, 9, 9}, {0, 0, 1});
    Point3 lp{}, ld{};
    int status = 0;
    // Points on one line fix no plane, so the call hands back that line instead: the first point,
    // and a direction that is not scaled to unit length. The frame keeps its old origin.
    EXPECT_EQ(G3DPlaneFrameFrom3Points(&p, &q, &r, &plane, &lp, &ld, &status), 0);
    EXPECT_EQ(status, KRT_ERR_COLLINEAR);
    expectNear(lp, p, 0.0);
    expectNear(ld, {1, 1, 1}, 0.0);
    EXPECT_EQ(plane.origin.x, 9);
    ASSERT_EQ(G3DPlaneFrameFrom3Points(&p, &q, &s, &plane, &lp, &ld, &status), 1);
    EXPECT_EQ(status, KRT_OK);
    // The frame is anchored at the third point, not the first. Its normal is then checked against
    // the two edges from p, (1, 1, 1) and (1, 0, 3).
    expectNear(plane.origin, s, 0.0);
    const Point3 z = rowOf(plane.axes, 2);
    EXPECT_NEAR(dot(z, {1, 1, 1}), 0.0, 1e-14);
    EXPECT_NEAR(dot(z, {1, 0, 3}), 0.0, 1e-14);
}

// The outcome depends on the kind of trace: a planar one must already contain the point, a
// straight one spans a plane with it, and a single point leaves only a line.
TEST(TracePlane, PlaneOfPointAndTrace)
{
    OwnedTrace square(kSquareZ0);
    Csys plane{};
    Point3 dir{};
    int kind = 99;
    const Point3 inPlane{5, 7, 0}, above{5, 7, 1};
    ASSERT_EQ(G3DPlaneOfPointAndTrace(&inPlane, square.t, &kind, &plane, &dir), KRT_OK);
    EXPECT_EQ(kind, TRACE_PLANE_PLANAR);
    expectNear(plane.origin, {0, 0, 0}, 0.0);
    EXPECT_NEAR(std::fabs(plane.axes.m[8]), 1.0, 1e-15);
    // The square fixes the plane z = 0, and a point 1 above it cannot be taken in.
    EXPECT_EQ(G3DPlaneOfPointAndTrace(&above, square.t, &kind, &plane, &dir), G3D_ERR_NOT_COPLANAR);
    // The point on the trace's start: the plane is anchored at the element's end.
    const Point3 atStart{0, 0, 0};
    ASSERT_EQ(G3DPlaneOfPointAndTrace(&atStart, square.t, &kind, &plane, &dir), KRT_OK);
    expectNear(plane.origin, {2, 0, 0}, 0.0);

    OwnedTrace line({{0, 0, 0}, {1, 0, 0}});
    ASSERT_EQ(G3DPlaneOfPointAndTrace(&above, line.t, &kind, &plane, &dir), KRT_OK);
    EXPECT_EQ(kind, TRACE_PLANE_STRAIGHT);
    expectNear(plane.origin, above, 0.0);
    // The line direction (1, 0, 0) crossed with (5, 7, 1), the offset of the point from the line's
    // start, gives (0, -1, 7).
    EXPECT_NEAR(std::fabs(dot(rowOf(plane.axes, 2), unit({0, -1, 7}))), 1.0, 1e-14);
    const Point3 onLine{3, 0, 0};
    // A point on the extended line adds no second direction, so only the line's direction comes
    // back.
    EXPECT_EQ(G3DPlaneOfPointAndTrace(&onLine, line.t, &kind, &plane, &dir), KRT_ERR_COLLINEAR);
    expectNear(dir, {1, 0, 0}, 0.0);

    OwnedTrace single({{1, 1, 1}});
    EXPECT_EQ(G3DPlaneOfPointAndTrace(&above, single.t, &kind, &plane, &dir), KRT_ERR_COLLINEAR);
    EXPECT_EQ(kind, TRACE_PLANE_POINT);
    // With a single-point trace the direction runs from it to the given point, (5, 7, 1) - (1, 1,
    // 1) = (4, 6, 0), unscaled.
    expectNear(dir, {4, 6, 0}, 0.0);

    OwnedTrace bent({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 1}});
    EXPECT_EQ(G3DPlaneOfPointAndTrace(&above, bent.t, &kind, &plane, &dir), G3D_ERR_NOT_COPLANAR);
    EXPECT_EQ(G3DPlaneOfPointAndTrace(&above, nullptr, &kind, &plane, &dir), KRT_ERR_ARG);
    // Even with a null trace the kind is written, so it does not keep the value of the call
    // before.
    EXPECT_EQ(kind, TRACE_PLANE_NONE);
}

// Runs the two-trace query; the plane and line start as sentinels.
struct PairOutcome {
    // None of these start values is an expected answer, so an output the query failed to write
    // shows up in the checks.
    int yes = -1, status = 99, k1 = 99, k2 = 99;
    Csys plane{{-7, -7, -7}, {}};
    Point3 lp{-7, -7, -7}, ld{-7, -7, -7};
};

// A fresh outcome for each query keeps results of an earlier pair from passing for results of this
// one.
PairOutcome common(Trace* a, Trace* b)
{
    PairOutcome o;
    o.yes = G3DCommonPlaneOfTraces(a, b, &o.k1, &o.k2, &o.plane, &o.lp, &o.ld, &o.status);
    return o;
}

// Three outcomes are told apart: a shared plane, no shared plane (G3D_ERR_NOT_COPLANAR), and
// traces that fix only a line (KRT_ERR_COLLINEAR, with lp and ld set). The order of the two
// arguments can change the outcome.
TEST(TracePlane, CommonPlaneOfTwoTraces)
{
    OwnedTrace square(kSquareZ0);
    OwnedTrace lineInPlane({{5, 0, 0}, {5, 3, 0}});
    OwnedTrace vertical({{5, 0, 0}, {5, 0, 3}});
    OwnedTrace squareAbove({{0, 0, 1}, {2, 0, 1}, {2, 2, 1}, {0, 2, 1}, {0, 0, 1}});
    OwnedTrace squareSamePlane({{7, 7, 0}, {8, 7, 0}, {8, 8, 0}, {7, 7, 0}});
    OwnedTrace point({{9, 1, 0}});
    OwnedTrace pointAbove({{9, 1, 4}});
    OwnedTrace pointOnSquare({{1, 0, 0}});
    OwnedTrace crossingLine({{5, 1, -2}, {5, 1, 3}});
    OwnedTrace parallelLine({{0, 7, 0}, {0, 8, 0}});
    OwnedTrace bent({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 1}});

    PairOutcome o = common(lineInPlane.t, square.t);
    EXPECT_EQ(o.yes, 1);
    EXPECT_EQ(o.status, KRT_OK);
    EXPECT_NEAR(std::fabs(o.plane.axes.m[8]), 1.0, 1e-15);
    EXPECT_EQ(o.plane.origin.z, 0.0);
    // The vertical line starts in the plane z = 0 and then leaves it, so touching the plane at one
    // point is not enough.
    o = common(vertical.t, square.t);
    EXPECT_EQ(o.yes, 0);
    EXPECT_EQ(o.status, G3D_ERR_NOT_COPLANAR);

    EXPECT_EQ(common(square.t, squareSamePlane.t).yes, 1);
    o = common(square.t, squareAbove.t);
    EXPECT_EQ(o.yes, 0);
    EXPECT_EQ(o.status, G3D_ERR_NOT_COPLANAR);
    EXPECT_EQ(common(bent.t, square.t).status, G3D_ERR_NOT_COPLANAR);

    o = common(nullptr, nullptr);
    EXPECT_EQ(o.yes, 0);
    EXPECT_EQ(o.status, G3D_ERR_NO_TRACE);

    // One trace: a planar one hands out its own plane; a straight one its line.
    o = common(nullptr, square.t);
    EXPECT_EQ(o.yes, 1);
    EXPECT_EQ(o.k1, TRACE_PLANE_NONE);
    EXPECT_EQ(o.k2, TRACE_PLANE_PLANAR);
    expectNear(o.plane.origin, {0, 0, 0}, 0.0);
    // The line's own start and its unit direction come back, the length of 3 divided out.
    o = common(lineInPlane.t, nullptr);
    EXPECT_EQ(o.status, KRT_ERR_COLLINEAR);
    expectNear(o.lp, {5, 0, 0}, 0.0);
    expectNear(o.ld, {0, 1, 0}, 1e-15);
    EXPECT_EQ(common(point.t, nullptr).status, KRT_ERR_COLLINEAR);

    // A point given first always yields the line through the two first points.
    o = common(point.t, square.t);
    EXPECT_EQ(o.status, KRT_ERR_COLLINEAR);
    expectNear(o.lp, {9, 1, 0}, 0.0);
    expectNear(o.ld, {-9, -1, 0}, 0.0);

    // Two straight traces.
    o = common(lineInPlane.t, crossingLine.t);
    EXPECT_EQ(o.yes, 1);
    expectNear(o.plane.origin, {5, 1, -2}, 0.0);
    EXPECT_NEAR(std::fabs(o.plane.axes.m[6]), 1.0, 1e-15);
    // Parallel lines span one plane; lines on one line only give that line; skew lines share no plane.
    o = common(lineInPlane.t, parallelLine.t);
    EXPECT_EQ(o.yes, 1);
    EXPECT_NEAR(std::fabs(o.plane.axes.m[8]), 1.0, 1e-15);
    OwnedTrace sameLine({{5, 7, 0}, {5, 9, 0}});
    o = common(lineInPlane.t, sameLine.t);
    EXPECT_EQ(o.status, KRT_ERR_COLLINEAR);
    expectNear(o.lp, {5, 7, 0}, 0.0);
    OwnedTrace skew({{0, 5, 3}, {0, 15, 3}}), across({{0, 0, 0}, {10, 0, 0}});
    // One line runs along x at z = 0, the other along y at z = 3. They are neither parallel nor do
    // they meet.
    o = common(across.t, skew.t);
    EXPECT_EQ(o.yes, 0);
    EXPECT_EQ(o.status, G3D_ERR_NOT_COPLANAR);

    // A planar trace and a point.
    EXPECT_EQ(common(square.t, point.t).yes, 1);
    EXPECT_EQ(common(square.t, pointAbove.t).status, G3D_ERR_NOT_COPLANAR);
    // The point (1, 0, 0) is on the square's first side. The pair is then reported as that side's
    // line, even though the square by itself has a plane.
    o = common(square.t, pointOnSquare.t);
    EXPECT_EQ(o.status, KRT_ERR_COLLINEAR);
    expectNear(o.ld, {1, 0, 0}, 1e-15);

    // A straight trace and a point.
    o = common(lineInPlane.t, pointAbove.t);
    EXPECT_EQ(o.yes, 1);
    expectNear(o.plane.origin, {5, 0, 0}, 0.0);
    OwnedTrace pointOnLine({{5, 9, 0}});
    o = common(lineInPlane.t, pointOnLine.t);
    EXPECT_EQ(o.status, KRT_ERR_COLLINEAR);
    // The direction has length 3 and runs from the line's end back to its start; unlike the
    // direction of a lone line, it is not normalised.
    expectNear(o.ld, {0, -3, 0}, 0.0);

    // Planar and straight in either order.
    EXPECT_EQ(common(square.t, lineInPlane.t).yes, 1);
    EXPECT_EQ(common(square.t, vertical.t).status, G3D_ERR_NOT_COPLANAR);
}

// The query is built on pairs: 1-2 and 2-3 can each give a plane or only a line, and the results
// have to agree. Callers get a status only, with no line handed back.
TEST(TracePlane, CommonPlaneOfThreeTraces)
{
    OwnedTrace square(kSquareZ0);
    OwnedTrace square2({{7, 7, 0}, {8, 7, 0}, {8, 8, 0}, {7, 7, 0}});
    OwnedTrace squareAbove({{0, 0, 1}, {2, 0, 1}, {2, 2, 1}, {0, 2, 1}, {0, 0, 1}});
    OwnedTrace p1({{0, 0, 3}}), p2({{1, 0, 3}}), p3({{0, 1, 4}});
    OwnedTrace line({{5, 0, 0}, {5, 3, 0}});
    Csys plane{{-7, -7, -7}, {}};

    EXPECT_EQ(G3DCommonPlaneOfThreeTraces(square.t, line.t, square2.t, &plane), KRT_OK);
    EXPECT_NEAR(std::fabs(plane.axes.m[8]), 1.0, 1e-15);
    // The first pair still shares z = 0; the third trace, raised by 1, spoils the result.
    EXPECT_EQ(G3DCommonPlaneOfThreeTraces(square.t, line.t, squareAbove.t, &plane), G3D_ERR_NOT_COPLANAR);

    // Three points: both pairs give lines; the plane of the three first points.
    ASSERT_EQ(G3DCommonPlaneOfThreeTraces(p1.t, p2.t, p3.t, &plane), KRT_OK);
    expectNear(plane.origin, {0, 0, 3}, 0.0);
    // The edges (1, 0, 0) and (0, 1, 1) from p1 have the cross product (0, -1, 1).
    EXPECT_NEAR(std::fabs(dot(rowOf(plane.axes, 2), unit({0, -1, 1}))), 1.0, 1e-14);
    // Three points in line: no plane.
    OwnedTrace q3({{2, 0, 3}});
    // Three points in line are reported as not coplanar here, whereas the two-trace query calls
    // such input collinear.
    EXPECT_EQ(G3DCommonPlaneOfThreeTraces(p1.t, p2.t, q3.t, &plane), G3D_ERR_NOT_COPLANAR);
    // Only lines and a missing trace: a failure, not success with an unset plane.
    plane = Csys{{-7, -7, -7}, {}};
    EXPECT_EQ(G3DCommonPlaneOfThreeTraces(nullptr, p1.t, p2.t, &plane), KRT_ERR_COLLINEAR);
    EXPECT_EQ(plane.origin.x, -7);

    // The line of pair 1-2 lying in the plane of pair 2-3, and the other way round.
    OwnedTrace pointInPlane({{9, 9, 0}});
    EXPECT_EQ(G3DCommonPlaneOfThreeTraces(pointInPlane.t, line.t, square.t, &plane), KRT_OK);
    // The line from (0, 0, 3) to the line trace's start (5, 0, 0) leaves the plane z = 0, so it
    // cannot lie in the plane of the second pair.
    EXPECT_EQ(G3DCommonPlaneOfThreeTraces(p1.t, line.t, square.t, &plane), G3D_ERR_NOT_COPLANAR);
    EXPECT_EQ(G3DCommonPlaneOfThreeTraces(square.t, pointInPlane.t, line.t, &plane), KRT_OK);
}

} // namespace

namespace {

// Area centroid of a planar polygon in space, independently: a fan of triangles from the first vertex, each
// weighted by its signed area along the polygon's Newell normal.
Point3 polygonCentroid3D(const std::vector<Point3>& pts)
{
    // Measuring areas along this normal lets triangles that fall outside a non-convex polygon
    // count as negative and cancel out. For a 2 by 2 square the two triangles weigh 2 each, with
    // centroids (4/3, 2/3) and (2/3, 4/3), which average to (1, 1).
    const Point3 n = newellNormal(pts);
    double total = 0;
    Point3 sum{0, 0, 0};
    for (size_t i = 1; i + 1 < pts.size(); ++i) {
        const Point3 e1{pts[i].x - pts[0].x, pts[i].y - pts[0].y, pts[i].z - pts[0].z};
        const Point3 e2{pts[i + 1].x - pts[0].x, pts[i + 1].y - pts[0].y, pts[i + 1].z - pts[0].z};
        const double a = 0.5 * dot(cross(e1, e2), n);
        total += a;
        sum.x += a * (pts[0].x + pts[i].x + pts[i + 1].x) / 3;
        sum.y += a * (pts[0].y + pts[i].y + pts[i + 1].y) / 3;
        sum.z += a * (pts[0].z + pts[i].z + pts[i + 1].z) / 3;
    }
    // The total must not be zero, so the polygon needs a real area.
    return {sum.x / total, sum.y / total, sum.z / total};
}

TEST(TraceCentroid3D, TiltedAndRaisedSquares)
{
    // A square of side 2 in the plane x + z = 1, tilted 45 degrees: its centre.
    const double h = std::sqrt(2.0);
    // The slanted sides run by (h, 0, -h), which has length 2, so the figure is a true square and
    // its centre is midway between opposite corners.
    OwnedTrace tilted({{0, 0, 1}, {h, 0, 1 - h}, {h, 2, 1 - h}, {0, 2, 1}, {0, 0, 1}});
    Point3 c{9, 9, 9};
    ASSERT_EQ(G3DTraceCentroid(tilted.t, &c), KRT_OK);
    expectNear(c, {h / 2, 1, 1 - h / 2}, 1e-12);
    // A flat square away from z = 0 shows that the height of the plane is carried into the result.
    OwnedTrace raised({{0, 0, 5}, {2, 0, 5}, {2, 2, 5}, {0, 2, 5}, {0, 0, 5}});
    ASSERT_EQ(G3DTraceCentroid(raised.t, &c), KRT_OK);
    expectNear(c, {1, 1, 5}, 1e-12);
}

TEST(TraceCentroid3D, RandomPolygonsInRandomPlanesMatchAFanComputation)
{
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> uni(-1.0, 1.0);
    for (int i = 0; i < 60; ++i) {
        const Point3 origin{uni(rng) * 50, uni(rng) * 50, uni(rng) * 50};
        const Csys f = frameOf(origin, {uni(rng), uni(rng), uni(rng)});
        const Point3 x = rowOf(f.axes, 0), y = rowOf(f.axes, 1);
        // A star-shaped (often non-convex) polygon around a point of the plane, either direction.
        std::vector<Point3> pts;
        const int n = 5 + i % 7;
        // Alternating the direction of travel shows that the centroid does not depend on the sign
        // of the area.
        const double dir = (i % 2) ? 1.0 : -1.0;
        for (int k = 0; k < n; ++k) {
            const double a = dir * 2 * M_PI * k / n, r = 1 + 3 * std::fabs(uni(rng));
            // The polygon is built around (2, -1) in plane coordinates, so a centroid that merely
            // fell back to the frame's origin would be caught.
            const double u = 2 + r * std::cos(a), v = -1 + r * std::sin(a);
            pts.push_back({origin.x + u * x.x + v * y.x, origin.y + u * x.y + v * y.y, origin.z + u * x.z + v * y.z});
        }
        std::vector<Point3> closed = pts;
        closed.push_back(pts[0]);
        OwnedTrace tr(makePolyline(closed));
        Point3 c{};
        ASSERT_EQ(G3DTraceCentroid(tr.t, &c), KRT_OK) << "case " << i;
        expectNear(c, polygonCentroid3D(pts), 1e-9, "random polygon");
    }
}

TEST(TraceCentroid3D, CircleInATiltedPlaneAndFailures)
{
    // A full circle of radius 2 about (1, 2, 3) in a tilted plane: its centre, within the stroke tolerance.
    const Csys f = frameOf({1, 2, 3}, {1, 2, 2});
    const Point3 x = rowOf(f.axes, 0), y = rowOf(f.axes, 1);
    // Gives the point of the circle at angle a, using the frame's x and y rows as the axes of the
    // tilted plane.
    auto at = [&](double a) {
        return TP{1 + 2 * (std::cos(a) * x.x + std::sin(a) * y.x), 2 + 2 * (std::cos(a) * x.y + std::sin(a) * y.y),
                  3 + 2 * (std::cos(a) * x.z + std::sin(a) * y.z)};
    };
    TP m1 = at(2 * M_PI / 3), m2 = at(4 * M_PI / 3);
    // The two points at 120 and 240 degrees are flagged as mid points, so they shape the arc
    // between the coinciding ends instead of being corners of a triangle.
    m1.mid = m2.mid = true;
    OwnedTrace circle({at(0), m1, m2, at(0)});
    Point3 c{};
    ASSERT_EQ(G3DTraceCentroid(circle.t, &c), KRT_OK);
    expectNear(c, {1, 2, 3}, 0.004);

    // Bent out of its plane: not planar, centroid zero.
    OwnedTrace bent({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 1}, {0, 0, 0}});
    // The nines make sure that the zero centroid is written by the failing call and not left over.
    c = {9, 9, 9};
    EXPECT_EQ(G3DTraceCentroid(bent.t, &c), KRT_ERR_ARG);
    expectNear(c, {0, 0, 0}, 0.0);
    c = {9, 9, 9};
    OwnedTrace straight({{0, 0, 0}, {1, 1, 1}});
    // A straight trace has its own status, distinct from the one for a bent trace, but the
    // centroid is zeroed in the same way.
    EXPECT_EQ(G3DTraceCentroid(straight.t, &c), KRT_ERR_COLLINEAR);
    expectNear(c, {0, 0, 0}, 0.0);
    EXPECT_EQ(G3DTraceCentroid(nullptr, &c), KRT_ERR_ARG);
}

} // namespace

namespace {

// Gives n + 1 points over a half turn, both ends included. A zStep other than 0 raises each point
// by that much over the one before: with 48 steps of 0.5 the last one ends up 24 above the first.
std::vector<TP> sampledArc(double radius, int n, double zStep)
{
    std::vector<TP> pts;
    for (int i = 0; i <= n; ++i) {
        const double a = M_PI * i / n;
        pts.push_back({radius * std::cos(a), radius * std::sin(a), zStep * i});
    }
    return pts;
}

TEST(TracePlaneFit, ArcsAreFittedOnlyIntoPlanarTraces)
{
    OwnedTrace flat(sampledArc(10, 48, 0.0));
    ASSERT_EQ(G3DFitArcsIfPlanar(0.05, 0.0, flat.t), KRT_OK);
    EXPECT_TRUE(TRACEHasArcs(flat.t));
    // Fitted arcs take the place of runs of points, so fewer than the original 49 must remain.
    EXPECT_LT(LSTCount(flat.t), 49);

    // A helix-like run leaves its plane: untouched.
    OwnedTrace rising(sampledArc(10, 48, 0.5));
    // A trace that is not planar is a success without any change, so KRT_OK alone does not tell a
    // caller that arcs were fitted.
    ASSERT_EQ(G3DFitArcsIfPlanar(0.05, 0.0, rising.t), KRT_OK);
    EXPECT_FALSE(TRACEHasArcs(rising.t));
    EXPECT_EQ(LSTCount(rising.t), 49);

    OwnedTrace straight({{0, 0, 0}, {1, 0, 0}});
    // Unlike the rising run, a straight trace is reported as a failure, because it has no single
    // plane to fit in.
    EXPECT_EQ(G3DFitArcsIfPlanar(0.01, 0.1, straight.t), KRT_ERR_COLLINEAR);
    EXPECT_EQ(G3DFitArcsIfPlanar(0.01, 0.1, nullptr), KRT_ERR_ARG);
}

} // namespace
