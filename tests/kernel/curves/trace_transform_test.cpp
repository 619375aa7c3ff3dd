// Rotation, mirroring, scaling, frame mapping and translation of traces and lists.

#include "kernel/curves/trace_transform.h"

#include <cmath>
#include <cstring>
#include <functional>

#include <gtest/gtest.h>

#include "kernel/curves/arc_eval.h"
#include "kernel/foundation/point_math.h"
#include "kernel/foundation/run_state.h"
#include "kernel/curves/trace_translate.h"
#include "tests/kernel/kernel_test_support.h"

using namespace kestrova_test;

namespace {

// A one-point trace whose point has every triple and the scalar set.
Trace* fullPoint(Point3 pos)
{
    // Callers own the returned trace; the tests hand it to an owner object at once.
    Trace* trace = makeTrace({{pos.x, pos.y, pos.z}});
    TracePt* pt = TRACEPointOf(trace->head);
    // Nonzero flags and scalar let a test see whether a transform touched fields that it should
    // leave alone.
    pt->flags = 0x41;
    pt->value = 7.5;
    // The two extra points lie one unit off the position along x and y, so a turn or a frame
    // change moves each of them differently and a mix-up between them shows.
    pt->sidePt = {pos.x + 1, pos.y, pos.z};
    pt->auxPt = {pos.x, pos.y + 1, pos.z};
    pt->normal = {0, 0, 1};
    pt->auxVec = {1, 1, 0};
    return trace;
}

// The pointer aliases the record inside the trace, so a test can fetch it once and read later
// transforms through it.
TracePt* first(Trace* trace) { return TRACEPointOf(trace->head); }

void expectSame(const Point3& got, const Point3& want) { expectPoint(got, want.x, want.y, want.z); }

// Line, arc, line: (0,0) -> (2,0), arc through (3,1) to (2,2), line to (0,2).
Trace* traceWithArc() { return makeTrace({{0, 0, 0.5}, {2, 0, 0.5}, {3, 1, 0.5, true}, {2, 2, 0.5}, {0, 2, 0.5}}); }

} // namespace

// Translation adds the offset to the three stored points. The normal and the auxiliary vector are
// directions, which a shift must not change.
TEST(TraceTransform, TranslateMovesPointsButNotVectors)
{
    OwnedTrace t(fullPoint({1, 1, 1}));
    const Point3 offset = {1, 2, 3};
    XFMTranslateTrace(t.t, &offset);
    TracePt* pt = first(t.t);
    expectSame(pt->pos, {2, 3, 4});
    expectSame(pt->sidePt, {3, 3, 4});
    expectSame(pt->auxPt, {2, 4, 4});
    expectSame(pt->normal, {0, 0, 1});
    expectSame(pt->auxVec, {1, 1, 0});
    EXPECT_EQ(pt->value, 7.5);
    EXPECT_EQ(pt->flags, 0x41);
}

// A quarter turn about z sends (x, y) to (-y, x), so the auxiliary point (1,1,0) lands on
// (-1,1,0). The normal lies along the axis and would survive a turn anyway; the vector (1,1,0) is
// the one that proves directions are not rotated.
TEST(TraceTransform, RotateTurnsPointsCounterClockwiseAboutTheAxis)
{
    OwnedTrace t(fullPoint({1, 0, 0}));
    const Point3 origin = {0, 0, 0}, z = {0, 0, 1};
    XFMRotateTrace(t.t, &origin, &z, M_PI / 2);
    TracePt* pt = first(t.t);
    expectSame(pt->pos, {0, 1, 0});
    expectSame(pt->sidePt, {0, 2, 0});
    expectSame(pt->auxPt, {-1, 1, 0});
    expectSame(pt->normal, {0, 0, 1});
    expectSame(pt->auxVec, {1, 1, 0});

    // The centre's z of 5 must cancel out: (2,1,0) less the centre is (1,0,-5), half a turn makes
    // it (-1,0,-5), and adding the centre back gives (0,1,0).
    const Point3 centre = {1, 1, 5};
    OwnedTrace u(fullPoint({2, 1, 0}));
    XFMRotateTrace(u.t, &centre, &z, M_PI);
    expectSame(first(u.t)->pos, {0, 1, 0});
}

TEST(TraceTransform, RotateByZeroLeavesEveryBitAlone)
{
    // Subtracting a centre and adding it back can round values such as 0.1. The byte compare
    // therefore fails if a zero angle still goes through that arithmetic.
    OwnedTrace t(fullPoint({0.1, 0.2, 0.3}));
    TracePt before = *first(t.t);
    const Point3 centre = {3, 4, 5}, axis = {0, 0, 1};
    XFMRotateTrace(t.t, &centre, &axis, 0.0);
    EXPECT_EQ(std::memcmp(&before, first(t.t), sizeof(TracePt)), 0);
}

TEST(TraceTransform, MirrorNegatesOneOffsetOfThePositionOnly)
{
    // Each plane type reflects one coordinate as twice the mirror's value less the old one: x
    // becomes 2 * 5 - 7 = 3, and y becomes 2 * 0 - 1 = -1. Type 3 matches no plane and changes
    // nothing.
    struct Case {
        int type;
        Point3 want;
    } cases[] = {
        {XFM_MIRROR_YZ, {3, 1, 1}},
        {XFM_MIRROR_XZ, {7, -1, 1}},
        {XFM_MIRROR_XY, {7, 1, -1}},
        {3, {7, 1, 1}},
    };
    const Point3 mirror = {5, 0, 0};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        OwnedTrace t(fullPoint({7, 1, 1}));
        XFMMirrorTrace(t.t, c.type, &mirror);
        expectSame(first(t.t)->pos, c.want);
        // The side point and the normal stay as built, so after a mirror they no longer keep their
        // old relation to the position.
        expectSame(first(t.t)->sidePt, {8, 1, 1});
        expectSame(first(t.t)->normal, {0, 0, 1});
    }
}

// Vectors are scaled like points and are not made unit length again, so the normal ends with
// length 2.
TEST(TraceTransform, ScaleMultipliesAllFiveTriplesButNotTheScalar)
{
    OwnedTrace t(fullPoint({1, 2, 3}));
    XFMScaleTraceUniform(t.t, 2.0);
    TracePt* pt = first(t.t);
    expectSame(pt->pos, {2, 4, 6});
    expectSame(pt->sidePt, {4, 4, 6});
    expectSame(pt->auxPt, {2, 6, 6});
    expectSame(pt->normal, {0, 0, 2});
    expectSame(pt->auxVec, {2, 2, 0});
    EXPECT_EQ(pt->value, 7.5);

    // Factors act on the already scaled trace, and a negative one flips that axis. Across both
    // calls x goes 2, 2, 1 and y goes 4, 4, 12.
    XFMScaleTrace(t.t, 1, 1, -1);
    expectSame(pt->pos, {2, 4, -6});
    expectSame(pt->normal, {0, 0, -2});
    XFMScaleTrace(t.t, 0.5, 3, 1);
    expectSame(pt->pos, {1, 12, -6});
    expectSame(pt->auxVec, {1, 6, 0});
}

TEST(TraceTransform, FrameMapGivesFrameCoordinatesOfPointsAndVectors)
{
    OwnedTrace t(fullPoint({1, 3, 2}));
    // The x direction has length 2 and must be normalised, and the third axis is x cross y, here
    // (0,0,1). The position less the origin is (0,1,2), whose components along the three axes are
    // (1,0,2); without normalising, the first would be 2.
    const Point3 origin = {1, 2, 0}, x = {0, 2, 0}, y = {-1, 0, 0};
    ASSERT_EQ(XFMTransformTrace(t.t, &origin, &x, &y), KRT_OK);
    TracePt* pt = first(t.t);
    expectSame(pt->pos, {1, 0, 2});
    expectSame(pt->sidePt, {1, -1, 2});
    expectSame(pt->auxPt, {2, 0, 2});
    // Vectors go through the same point mapping: the origin is subtracted too.
    expectSame(pt->normal, {-2, 1, 1});
    EXPECT_EQ(pt->value, 7.5);
}

TEST(TraceTransform, FrameMapRefusesDirectionsThatMakeNoFrame)
{
    const Point3 origin = {0, 0, 0}, x = {1, 0, 0};
    // In turn these are not perpendicular to x, without length, and parallel to x.
    const Point3 badY[] = {{1, 1, 0}, {0, 0, 0}, {2, 0, 0}};
    for (const Point3& y : badY) {
        OwnedTrace t(fullPoint({1, 3, 2}));
        TracePt before = *first(t.t);
        EXPECT_NE(XFMTransformTrace(t.t, &origin, &x, &y), KRT_OK);
        // A refused frame must be found before any point is written, so the record stays identical
        // to the last bit.
        EXPECT_EQ(std::memcmp(&before, first(t.t), sizeof(TracePt)), 0);

        OwnedList list;
        list.add(fullPoint({1, 3, 2}), 4);
        EXPECT_NE(XFMTransformTraceList(list.first, &origin, &x, &y), KRT_OK);
        // The list form must fail before it renews the head stamp, or the list would look changed
        // when it is not.
        EXPECT_EQ(list.first->stamp, 4);
        EXPECT_EQ(std::memcmp(&before, first(list.first->trace), sizeof(TracePt)), 0);
    }
}

// Each transform applied to a trace with an arc, beside the same map of a bare point.
struct TransformedArcCase {
    const char* name;
    // Returns nothing because a gtest ASSERT inside the lambda leaves it with a plain return.
    std::function<void(Trace*)> onTrace;
    // Gives the expected image of a single point by a separate formula, so the kernel is not
    // checked against itself.
    std::function<Point3(Point3)> onPoint;
};

TEST(TraceTransform, AnArcStaysTheArcThroughItsThreeTransformedPoints)
{
    // The axis has unit length, since 0.36 + 0.64 = 1; the formula below holds for a unit axis
    // only.
    const Point3 offset = {-3, 4, 1}, centre = {1, -2, 0}, axis = {0, 0.6, 0.8}, mirror = {1, 1, 1};
    const Point3 origin = {1, 1, 0}, xDir = {0, 1, 0}, yDir = {0, 0, 1};
    const double angle = 0.7;
    // Rodrigues' formula about the unit axis, independent of the rotation matrix.
    auto rotate = [&](Point3 v) {
        return pm::add(pm::add(pm::scale(v, std::cos(angle)), pm::scale(pm::cross(axis, v), std::sin(angle))),
                       pm::scale(axis, pm::dot(axis, v) * (1 - std::cos(angle))));
    };
    const TransformedArcCase cases[] = {
        {"translate", [&](Trace* t) { XFMTranslateTrace(t, &offset); }, [&](Point3 p) { return pm::add(p, offset); }},
        {"rotate", [&](Trace* t) { XFMRotateTrace(t, &centre, &axis, angle); },
         [&](Point3 p) { return pm::add(rotate(pm::sub(p, centre)), centre); }},
        {"mirror", [&](Trace* t) { XFMMirrorTrace(t, XFM_MIRROR_YZ, &mirror); },
         [&](Point3 p) {
             return Point3{2 * mirror.x - p.x, p.y, p.z};
         }},
        {"scale", [&](Trace* t) { XFMScaleTraceUniform(t, -1.5); }, [&](Point3 p) { return pm::scale(p, -1.5); }},
        {"frame", [&](Trace* t) { ASSERT_EQ(XFMTransformTrace(t, &origin, &xDir, &yDir), KRT_OK); },
         [&](Point3 p) {
             // The third frame axis is y cross z, which is x, so subtracting the origin (1,1,0)
             // and reordering the coordinates gives the whole map.
             return Point3{p.y - 1, p.z, p.x - 1};
         }},
    };
    for (const TransformedArcCase& c : cases) {
        SCOPED_TRACE(c.name);
        OwnedTrace before(traceWithArc());
        OwnedTrace after(traceWithArc());
        c.onTrace(after.t);
        const std::vector<RNode*> a = nodesOf(before.t), b = nodesOf(after.t);
        // A differing node count has to stop here, as the loop indexes both vectors with one
        // counter.
        ASSERT_EQ(a.size(), b.size());
        for (size_t i = 0; i < a.size(); ++i) {
            EXPECT_EQ(TRACEPointOf(b[i])->flags, TRACEPointOf(a[i])->flags);
            expectSame(TRACEPointOf(b[i])->pos, c.onPoint(TRACEPointOf(a[i])->pos));
        }
        // These maps keep circles circles: the arc through the mapped points passes the mapped arc points.
        const Point3* p = &TRACEPointOf(a[1])->pos;
        const Point3* q = &TRACEPointOf(b[1])->pos;
        // Nodes 1 to 3 are the arc's start, middle and end, on a circle of radius 1 about (2,1).
        // Comparing at equal parameters also shows that the map keeps the way the arc is run
        // through.
        for (double t : {0.2, 0.5, 0.9}) {
            Point3 was, now, tangent;
            ASSERT_EQ(ARCEvalPointTangent(ARC_KIND_ARC, &p[0], &TRACEPointOf(a[2])->pos, &TRACEPointOf(a[3])->pos, t,
                                          &was, &tangent),
                      KRT_OK);
            ASSERT_EQ(ARCEvalPointTangent(ARC_KIND_ARC, &q[0], &TRACEPointOf(b[2])->pos, &TRACEPointOf(b[3])->pos, t,
                                          &now, &tangent),
                      KRT_OK);
            const Point3 want = c.onPoint(was);
            expectPoint(now, want.x, want.y, want.z, 1e-9);
        }
    }
}

TEST(TraceTransform, ListFormsTransformEveryTraceAndRenewOnlyTheHeadStamp)
{
    OwnedList list;
    // The x positions are 1, 2, 3 and the stamps 100, 101, 102, so a value found on the wrong node
    // is recognisable.
    for (int i = 0; i < 3; ++i) list.add(fullPoint({1.0 + i, 0, 0}), 100 + i);
    XFMScaleTraceListXYZ(list.first, 2, 1, 1);
    const int afterScale = list.first->stamp;
    EXPECT_NE(afterScale, 100);
    EXPECT_EQ(list.first->next->stamp, 101);
    // The list is circular: the head's prev is the last node.
    EXPECT_EQ(list.first->prev->stamp, 102);
    TraceNode* node = list.first;
    for (int i = 0; i < 3; ++i, node = node->next) expectSame(first(node->trace)->pos, {2.0 + 2 * i, 0, 0});

    const Point3 o = {0, 0, 0}, z = {0, 0, 1}, mirrorPt = {0, 0, 0}, x = {1, 0, 0}, y = {0, 1, 0};
    // These four calls undo the scaling above. An x of 2 turns to -2, mirrors back to 2 and halves
    // to 1, and the last frame is the identity.
    XFMRotateTraceList(list.first, &o, &z, M_PI);
    XFMMirrorTraceList(list.first, XFM_MIRROR_YZ, &mirrorPt);
    XFMScaleTraceList(list.first, 0.5);
    EXPECT_EQ(XFMTransformTraceList(list.first, &o, &x, &y), KRT_OK);
    node = list.first;
    for (int i = 0; i < 3; ++i, node = node->next) expectSame(first(node->trace)->pos, {1.0 + i, 0, 0});
    // Stamps come from a rising counter, so a later transform leaves a larger one on the head.
    EXPECT_GT(list.first->stamp, afterScale);
    EXPECT_EQ(list.first->next->stamp, 101);

    // A single node is the head: it is renewed too. A null list draws no id.
    OwnedList one;
    one.add(fullPoint({1, 0, 0}), -1);
    // A factor of 1 moves nothing but still counts as a change for the stamp.
    XFMScaleTraceList(one.first, 1.0);
    EXPECT_GT(one.first->stamp, afterScale);
    // Reading the counter draws an id itself, so two reads differ by exactly 1 unless one of the
    // null calls drew another in between.
    const int before = KRTNextId();
    XFMScaleTraceList(nullptr, 2.0);
    XFMRotateTraceList(nullptr, &o, &z, 1.0);
    EXPECT_EQ(XFMTransformTraceList(nullptr, &o, &x, &y), KRT_OK);
    EXPECT_EQ(KRTNextId(), before + 1);
}
