/*
 * Checks how a face's loops of trim curves become a list of (u, v) traces, one for each loop that
 * is kept. The fixture puts the face on a plane, and each test then adds loops of plain or
 * compound curves and compares the resulting points with expected ones. Besides the whole
 * conversion, the tests call two narrower functions directly: the one that appends a single trim
 * curve to a trace, and the one that clamps a trace to a curve's box or the surface's domain.
 */
#include "kernel/shapes/face_loops.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "kernel/curves/trace_list.h"
#include "kernel/foundation/nlib_data.h"
#include "kernel/foundation/ring.h"
#include "kernel/foundation/status.h"
#include "tests/kernel/curves/surface_fixture.h"
#include "tests/kernel/kernel_test_support.h"
#include "tests/kernel/shapes/trimmed_face_fixture.h"

namespace {

using namespace surface_test;
using kestrova_test::makePolyline;
using kestrova_test::OwnedList;
using kestrova_test::OwnedTrace;
using kestrova_test::positionsOf;

using face_test::pointerRing;

// A face over the plane, its loops added by each test.
class FaceLoops : public face_test::TrimmedFaceTest {
protected:
    void SetUp() override { useSurface(plane(stack)); }
};

std::vector<std::vector<Point3>> positionsOfTraces(TraceNode* list)
{
    std::vector<std::vector<Point3>> out;
    LSTForEachNode(list, [&](TraceNode* n) { out.push_back(positionsOf(n->trace)); });
    return out;
}

// Compares x and y only, so a test that cares about z must check it separately. The size assertion
// leaves just this helper, which keeps the loop from indexing past the shorter vector, but the
// calling test goes on.
void expectPoints(const std::vector<Point3>& got, const std::vector<Point3>& want)
{
    ASSERT_EQ(got.size(), want.size());
    for (size_t k = 0; k < got.size(); ++k) {
        EXPECT_NEAR(got[k].x, want[k].x, 1e-12) << k;
        EXPECT_NEAR(got[k].y, want[k].y, 1e-12) << k;
    }
}

TEST_F(FaceLoops, FaceWithoutLoopsGivesNoList)
{
    OwnedList list;
    ASSERT_EQ(FACETFaceLoopsToTraces(0.01, &face, &list.first), KRT_OK);
    EXPECT_EQ(list.first, nullptr);
    face.loops = pointerRing();
    // A ring that holds no loop has to give the same null list and success code as before.
    ASSERT_EQ(FACETFaceLoopsToTraces(0.01, &face, &list.first), KRT_OK);
    EXPECT_EQ(list.first, nullptr);
    // A loop whose only trim is a curve without NLib curve gives nothing either, even with points.
    addLoop({compound({}, {{0.1, 0.1, 0}, {0.5, 0.5, 0}, {0.1, 0.1, 0}})});
    ASSERT_EQ(FACETFaceLoopsToTraces(0.01, &face, &list.first), KRT_OK);
    EXPECT_EQ(list.first, nullptr);
}

// Eight points go into the first trace: two from first, four from group and two from last. Three
// of them repeat the point before, at (0.9, 0.1), (0.9, 0.9) and (0.1, 0.9), which leaves five.
TEST_F(FaceLoops, TrimsAndSubCurvesAreConcatenatedInOrderWithJointsRemoved)
{
    KdrCurve* first = plain({{0.1, 0.1, 0}, {0.9, 0.1, 0}});
    KdrCurve* group = compound({plain({{0.9, 0.1, 0}, {0.9, 0.9, 0}}), plain({{0.9, 0.9, 0}, {0.1, 0.9, 0}})});
    // Has points but no sub-curves, so it adds nothing and (0.5, 0.5) must not turn up in the
    // result.
    KdrCurve* ghost = compound({}, {{0.1, 0.9, 0}, {0.5, 0.5, 0}});
    // Its plain curve sits one level deeper than those of group once both are inside whole, and at
    // that depth it is no longer collected.
    KdrCurve* deep = compound({compound({plain({{0.5, 0.5, 0}, {0.6, 0.6, 0}})})});
    KdrCurve* whole = compound({first, group, ghost, deep});
    KdrCurve* last = plain({{0.1, 0.9, 0}, {0.1, 0.1, 0}});
    addLoop({whole, last});
    addLoop({plain({{0.3, 0.3, 0}, {0.4, 0.35, 0}})});
    OwnedList list;
    ASSERT_EQ(FACETFaceLoopsToTraces(0.01, &face, &list.first), KRT_OK);
    const auto traces = positionsOfTraces(list.first);
    ASSERT_EQ(traces.size(), 2u);
    expectPoints(traces[0], {{0.1, 0.1, 0}, {0.9, 0.1, 0}, {0.9, 0.9, 0}, {0.1, 0.9, 0}, {0.1, 0.1, 0}});
    expectPoints(traces[1], {{0.3, 0.3, 0}, {0.4, 0.35, 0}}); // an open loop goes in unchanged
}

TEST_F(FaceLoops, ClosedLoopOfAreaExactlyTheSquaredKnotToleranceIsDropped)
{
    // A plane a micrometre across has a knot tolerance large enough for loops that survive degenerate removal.
    const Net net{{{0, 0, 0}, {0, 1e-6, 0}}, {{1e-6, 0, 0}, {1e-6, 1e-6, 0}}};
    useSurface(makeSurface(stack, 1, 1, {0, 0, 1, 1}, {0, 0, 1, 1}, net));
    double t = 0;
    ASSERT_EQ(NLIBGetSurfaceKnotTol(surface.surface, &t), KRT_OK);
    ASSERT_GT(t, 1e-3);
    const double exact = t * t;
    // The rectangle is 1 high, so its area equals its width. The second width is the next double
    // above the first, which tells a "not greater than" test from a "less than" one: equality
    // drops the loop, the smallest excess keeps it.
    for (const double width : {exact, std::nextafter(exact, 1.0)}) {
        SCOPED_TRACE(width);
        // Corners on x = 0 and y in {0, 1} keep every area product exact.
        const std::vector<Point3> rect{{0, 0, 0}, {width, 0, 0}, {width, 1, 0}, {0, 1, 0}, {0, 0, 0}};
        std::vector<NlibPoint> uv;
        for (const Point3& p : rect) uv.push_back({p.x, p.y, 0});
        // The previous rectangle must go first, or the second pass would convert two loops and the
        // null check would no longer speak for one width.
        LSTDestroy(&face.loops);
        addLoop({plain(uv, rect)});
        OwnedList list;
        ASSERT_EQ(FACETFaceLoopsToTraces(0.01, &face, &list.first), KRT_OK);
        EXPECT_EQ(list.first == nullptr, width == exact);
    }
}

// The curve's box is 0.2 to 0.6 in both u and v. Of its stored points only (0.7, 0.1) lies
// outside, and it comes out as (0.6, 0.2).
TEST_F(FaceLoops, CopiedTraceIsStillClampedToItsCurvesBox)
{
    const std::vector<Point3> points{{0.2, 0.2, 0}, {0.7, 0.1, 0}, {0.6, 0.6, 0}, {0.2, 0.2, 0}};
    KdrCurve* c = plain({{0.2, 0.2, 0}, {0.6, 0.2, 0}, {0.6, 0.6, 0}, {0.2, 0.2, 0}}, points);
    Trace* loop = nullptr;
    ASSERT_EQ(FACETAppendTrimCurve(0.01, &face, c, &loop), KRT_OK);
    OwnedTrace owned(loop);
    expectPoints(positionsOf(loop), {{0.2, 0.2, 0}, {0.6, 0.2, 0}, {0.6, 0.6, 0}, {0.2, 0.2, 0}});
    expectPoints(positionsOf(c->uvTrace), points); // the curve's own points stay as they were
    // A second curve is appended behind the first.
    ASSERT_EQ(FACETAppendTrimCurve(0.01, &face, plain({{0.2, 0.2, 0}, {0.3, 0.25, 0}}), &owned.t), KRT_OK);
    // Four points plus two: the shared point (0.2, 0.2) is still there twice, since appending a
    // curve does not remove joints.
    EXPECT_EQ(positionsOf(owned.t).size(), 6u);
}

// Each direction is decided by itself. In the first case the box spans u 2 to 3, outside the
// domain 0 to 1, so u = 5 is clamped to the domain and becomes 1, while v = 0.9 still follows the
// box and becomes 0.4.
TEST_F(FaceLoops, ClampFallsBackToTheDomainWhereTheBoxMissesIt)
{
    const struct {
        const char* name;
        std::vector<NlibPoint> box;
        Point3 in, out;
    } cases[] = {
        {"box beyond the domain in u", {{2, 0.2, 0}, {3, 0.4, 0}}, {5, 0.9, 0}, {1, 0.4, 0}},
        {"the same below", {{2, 0.2, 0}, {3, 0.4, 0}}, {-1, 0.1, 0}, {0, 0.2, 0}},
        {"box inside", {{0.2, 0.3, 0}, {0.4, 0.5, 0}}, {0.1, 0.45, 0}, {0.2, 0.45, 0}},
        {"box beyond in v", {{0.2, -3, 0}, {0.4, -2, 0}}, {0.3, 1.5, 0}, {0.3, 1, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OwnedTrace trace(makePolyline({c.in, c.in}));
        const NlibCurve* curve = nlib_test::makePolyline(stack, c.box);
        EXPECT_EQ(NLIBClampTraceToDomain(surface.surface, curve, trace.t), KRT_OK);
        expectPoints(positionsOf(trace.t), {c.out, c.out});
    }
    // Without a curve there is no box, so the domain alone limits u and v: 1.5 becomes 1 and -0.5
    // becomes 0. The height 7 must pass through untouched.
    OwnedTrace free(makePolyline({{1.5, -0.5, 7}}));
    EXPECT_EQ(NLIBClampTraceToDomain(surface.surface, nullptr, free.t), KRT_OK);
    EXPECT_EQ(positionsOf(free.t)[0].z, 7.0);
    expectPoints(positionsOf(free.t), {{1, 0, 7}});
}

TEST_F(FaceLoops, RefusesAFaceWithoutSurface)
{
    TraceNode* list = nullptr;
    face.surface = nullptr;
    EXPECT_EQ(FACETFaceLoopsToTraces(0.01, &face, &list), KRT_ERR_EMPTY);
    Trace* loop = nullptr;
    EXPECT_EQ(FACETAppendTrimCurve(0.01, &face, plain({{0, 0, 0}, {1, 1, 0}}), &loop), KRT_ERR_EMPTY);
    EXPECT_EQ(loop, nullptr);
    // With a surface in place again, the negative tolerance is the only thing left to refuse, so
    // the error code changes from KRT_ERR_EMPTY to KRT_ERR_ARG.
    useSurface(plane(stack));
    EXPECT_EQ(FACETAppendTrimCurve(-1.0, &face, plain({{0, 0, 0}, {1, 1, 0}}), &loop), KRT_ERR_ARG);
    EXPECT_EQ(loop, nullptr);
}

} // namespace
