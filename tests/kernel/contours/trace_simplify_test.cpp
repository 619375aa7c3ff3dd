// Trace thinning: the tolerance boundary, runs from one anchor, arcs judged
// as arcs, degenerate circles, the callback, random traces kept within the
// tolerance, and the split of traces at marked points.

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "kernel/contours/trace_simplify.h"
#include "kernel/curves/arc_eval.h"
#include "kernel/curves/trace_closest.h"
#include "kernel/curves/trace_list.h"
#include "kernel/foundation/status.h"
#include "tests/kernel/kernel_test_support.h"

using namespace kestrova_test;

namespace {

// Runs the thinning call on traces built from literal point lists and compares the positions that
// survive. The table tests feed input, tolerance and expected output through one helper; the
// random test instead samples the untouched input and measures how far the thinned copy has
// drifted from it. Thinning works in place, so a test that needs the input afterwards builds a
// second trace from the same points. The last test covers the step that cuts traces at points
// carrying the remove mark.
std::vector<Point3> simplified(const std::vector<TP>& points, double tol)
{
    OwnedTrace t(points);
    EXPECT_EQ(TRCFIXSimplify(tol, 0, nullptr, t.t), KRT_OK);
    // Points chosen for removal must be gone from the trace and no survivor may still carry the
    // mark, because TRCFIXSplitAtMarks cuts wherever it finds it.
    for (RNode* n : nodesOf(t.t)) EXPECT_NE(TRACEPointOf(n)->flags, TRCFIX_REMOVE_MARK);
    return positionsOf(t.t);
}

std::vector<Point3> xyz(const std::vector<TP>& points) { return positionsOfPoints(points); }

// Positions are compared with tolerance 0.0, since thinning may drop points but must not move the
// ones it keeps. The size check leaves this helper on a mismatch, so the loop cannot run past the
// shorter list; the calling test carries on with its next case.
void expectSame(const std::vector<Point3>& got, const std::vector<Point3>& want, const char* what)
{
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < got.size(); ++i) expectPoint(got[i], want[i].x, want[i].y, want[i].z, 0.0);
}

// One thinning case: input, tolerance and the expected output.
struct SimplifyCase {
    const char* name;
    std::vector<TP> in;
    double tol;
    // Only positions are compared, so the middle flags of these points have no effect and may be
    // left out.
    std::vector<TP> out;
};

void expectSimplified(const std::vector<SimplifyCase>& cases)
{
    for (const SimplifyCase& c : cases) expectSame(simplified(c.in, c.tol), xyz(c.out), c.name);
}

// Circle of radius 1 about (3, 0): the point at the given angle in degrees.
TP onCircle(double degrees, bool mid = false)
{
    const double a = degrees * 3.141592653589793 / 180.0;
    return {3 + std::cos(a), std::sin(a), 0, mid};
}

} // namespace

TEST(TraceSimplify, LinePoints)
{
    // In the fifth case B = (1, 0.1) is 0.1 from AC and goes. Stretching the run to D = (3, -0.15)
    // would still suit C, about 0.1 from AD, but B would then be about 0.15 away, above 0.12. So
    // the run ends at C, which shows that points already dropped are measured again each time the
    // run grows. In the case with the z offset, the middle point is collinear in XY and only its
    // height of 0.3 keeps it.
    expectSimplified({
        {"collinear middle goes", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, 1e-9, {{0, 0, 0}, {2, 0, 0}}},
        {"a point at exactly tol goes", {{0, 0, 0}, {1, 0.5, 0}, {2, 0, 0}}, 0.5, {{0, 0, 0}, {2, 0, 0}}},
        {"a point just beyond tol stays",
         {{0, 0, 0}, {1, 0.5000001, 0}, {2, 0, 0}},
         0.5,
         {{0, 0, 0}, {1, 0.5000001, 0}, {2, 0, 0}}},
        {"a run grows from one anchor while every point fits",
         {{0, 0, 0}, {1, 0.01, 0}, {2, -0.01, 0}, {3, 0, 0}},
         0.05,
         {{0, 0, 0}, {3, 0, 0}}},
        {"B goes, C stays: B lies too far from AD",
         {{0, 0, 0}, {1, 0.1, 0}, {2, 0, 0}, {3, -0.15, 0}},
         0.12,
         {{0, 0, 0}, {2, 0, 0}, {3, -0.15, 0}}},
        {"distances are in space", {{0, 0, 0}, {1, 0, 0.3}, {2, 0, 0}}, 0.2, {{0, 0, 0}, {1, 0, 0.3}, {2, 0, 0}}},
        {"two points stay", {{0, 0, 0}, {0, 0, 0}}, 1.0, {{0, 0, 0}, {0, 0, 0}}},
    });
}

TEST(TraceSimplify, ArcsAndCircles)
{
    // The ends are only about 0.17 apart while the middle lies almost 2 from the chord, so nearly
    // coinciding ends must not make the arc collapse.
    const std::vector<TP> nearlyFull = {onCircle(0), onCircle(180, true), onCircle(350)};
    // The lower half circle from (2, 0) to (4, 0) whose middle point sits 10 degrees from its start, close to the chord.
    const std::vector<TP> lopsided = {onCircle(180), onCircle(190, true), onCircle(360), {5, 0, 0}};
    // Two arcs share the point (2, 0). The second has its middle only 0.17 below the chord, within
    // the tolerance of 0.2, although the arc itself drops a full radius of 1.
    const std::vector<TP> twoArcs = {{0, 0, 0},     {1, 1, 0, true}, {2, 0, 0}, onCircle(190, true),
                                     onCircle(360), {5, 0, 0},       {6, 0, 0}};
    std::vector<TP> twoArcsOut = twoArcs;
    // Index 5 is (5, 0), the line point between the arc end (4, 0) and (6, 0); it is the one point
    // expected to go.
    twoArcsOut.erase(twoArcsOut.begin() + 5);
    // The circle without radius has four equal points: its two middles go, while its start and end
    // both stay as coinciding line points.
    expectSimplified({
        {"a shallow arc becomes a line", {{0, 0, 0}, {1, 0.01, 0, true}, {2, 0, 0}}, 0.02, {{0, 0, 0}, {2, 0, 0}}},
        {"a nearly full arc keeps its middle", nearlyFull, 0.01, nearlyFull},
        {"an arc whose middle point lies near its chord is judged as an arc", lopsided, 0.2, lopsided},
        {"consecutive arcs stay, the line point after them goes", twoArcs, 0.2, twoArcsOut},
        {"a circle without radius loses both middles",
         {{0, 0, 0}, {1, 1, 0}, {1, 1, 0, true}, {1, 1, 0, true}, {1, 1, 0}, {2, 0, 0}},
         1e-9,
         {{0, 0, 0}, {1, 1, 0}, {1, 1, 0}, {2, 0, 0}}},
        {"a real circle stays",
         {{0, 0, 0}, {1, 0, 0, true}, {1, 1, 0, true}, {0, 0, 0}},
         0.1,
         {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 0}}},
        {"collinear arc points become a line",
         {{0, 0, 0}, {1, 0, 0, true}, {2, 0, 0}, {3, 1, 0}},
         1e-9,
         {{0, 0, 0}, {2, 0, 0}, {3, 1, 0}}},
    });
}

TEST(TraceSimplify, TheCallbackDecidesLineRemovals)
{
    struct Seen {
        int calls = 0;
        Point3 candidate{}, anchor{}, kept{};
    };
    // A static local can be used in the lambda without a capture, and only a lambda without
    // captures converts to a plain function pointer. The reset below matters when the test is
    // repeated in one process.
    static Seen seen;
    seen = Seen{};
    auto veto = [](int user, TracePt* candidate, TracePt* anchor, TracePt* kept) {
        ++seen.calls;
        seen.candidate = candidate->pos;
        seen.anchor = anchor->pos;
        seen.kept = kept->pos;
        // The user value comes back as the verdict: 0 keeps the candidate, 1 lets it go. The two
        // calls below use this to run both outcomes on the same trace.
        return user;
    };
    OwnedTrace t(std::vector<TP>{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
    ASSERT_EQ(TRCFIXSimplify(0.1, 0, veto, t.t), KRT_OK);
    EXPECT_EQ(LSTCount(t.t), 3);
    EXPECT_EQ(seen.calls, 1);
    expectPoint(seen.candidate, 1, 0, 0);
    expectPoint(seen.anchor, 0, 0, 0);
    expectPoint(seen.kept, 2, 0, 0);
    ASSERT_EQ(TRCFIXSimplify(0.1, 1, veto, t.t), KRT_OK);
    EXPECT_EQ(LSTCount(t.t), 2);
    EXPECT_EQ(TRCFIXSimplify(0.1, 0, nullptr, nullptr), KRT_ERR_ARG);
}

namespace {

// Points along every element of the trace: line ends and midpoints, 16 points per arc or circle.
std::vector<Point3> samples(Trace* trace)
{
    std::vector<Point3> out;
    RNode* cursor = nullptr;
    TraceEle ele{};
    while (TRACENextElement(trace, &cursor, &ele)) {
        if (ele.kind == TELE_LINE) {
            const Point3 &a = ele.pts[0]->pos, &b = ele.pts[1]->pos;
            for (double t : {0.0, 0.25, 0.5, 0.75, 1.0})
                out.push_back({a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z)});
            continue;
        }
        const int kind = ele.kind == TELE_ARC ? ARC_KIND_ARC : ARC_KIND_CIRCLE;
        // Sixteen steps give the parameters 0, 1/16 up to 1, so both ends are sampled.
        for (int i = 0; i <= 16; ++i) {
            Point3 p{}, tangent{};
            ARCEvalPointTangent(kind, &ele.pts[0]->pos, &ele.pts[1]->pos, &ele.pts[2]->pos, i / 16.0, &p, &tangent);
            out.push_back(p);
        }
    }
    return out;
}

// The arcs of a trace as triples of positions.
std::vector<std::vector<Point3>> arcsOf(Trace* trace)
{
    std::vector<std::vector<Point3>> out;
    RNode* cursor = nullptr;
    TraceEle ele{};
    while (TRACENextElement(trace, &cursor, &ele))
        if (ele.kind == TELE_ARC) out.push_back({ele.pts[0]->pos, ele.pts[1]->pos, ele.pts[2]->pos});
    return out;
}

// Exact and in order: a kept arc must have the same three points in the same direction, not merely
// lie on the same circle.
bool sameTriple(const std::vector<Point3>& a, const std::vector<Point3>& b)
{
    for (int i = 0; i < 3; ++i)
        if (a[i].x != b[i].x || a[i].y != b[i].y || a[i].z != b[i].z) return false;
    return true;
}

} // namespace

TEST(TraceSimplify, RandomTracesStayWithinTheToleranceAndKeepTheirArcs)
{
    // The fixed seed makes runs repeatable with one standard library. The distributions may yield
    // other values with another library, which matters for the count thresholds at the end.
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> noise(-0.004, 0.004), bulge(-0.6, 0.6);
    int thinned = 0, arcsCollapsed = 0;
    for (int round = 0; round < 40; ++round) {
        // Tolerances cycle through 0.005, 0.01, 0.015, 0.02 and 0.025, eight rounds each.
        const double tol = 0.005 + 0.005 * (round % 5);
        std::vector<TP> points;
        double x = 0, y = 0;
        points.push_back({x, y, 0});
        for (int i = 0; i < 30; ++i) {
            // Each step moves x forward by 0.05, 0.15 or 0.25, so the chord length divided by
            // below is never zero.
            const double nx = x + 0.05 + 0.1 * (rng() % 3), ny = y + noise(rng) + 0.02 * std::sin(i * 0.7);
            if (rng() % 4 == 0) {
                // An arc element: its middle off the chord by a random bulge.
                const double mx = (x + nx) / 2, my = (y + ny) / 2, dx = nx - x, dy = ny - y;
                // The product of two draws within 0.6 keeps the offset at or below 0.36 of the
                // chord and favours small values, so some arcs are flat enough to collapse into
                // lines.
                const double len = std::hypot(dx, dy), b = bulge(rng) * bulge(rng) * len;
                points.push_back({mx - dy / len * b, my + dx / len * b, noise(rng), true});
            }
            points.push_back({nx, ny, noise(rng)});
            x = nx, y = ny;
        }
        OwnedTrace input(points);
        OwnedTrace result(points);
        ASSERT_EQ(TRCFIXSimplify(tol, 0, nullptr, result.t), KRT_OK);
        thinned += LSTCount(result.t) < LSTCount(input.t);
        arcsCollapsed += arcsOf(result.t).size() < arcsOf(input.t).size();
        // Samples come from the input and distances go to the result, so this bounds how far
        // thinning strays from the original shape. The added 1e-9 absorbs rounding.
        for (const Point3& s : samples(input.t)) {
            Point3 c{};
            double d = 0, t = 0;
            TracePt *a = nullptr, *b = nullptr;
            RNode *n0 = nullptr, *n1 = nullptr;
            TRACEClosestPoint3D(&s, result.t, &c, &d, &t, &a, &b, &n0, &n1);
            ASSERT_LE(d, tol + 1e-9) << "round " << round << " at " << s.x << " " << s.y;
        }
        const auto before = arcsOf(input.t);
        for (const auto& arc : arcsOf(result.t)) {
            bool found = false;
            for (const auto& original : before) found = found || sameTriple(arc, original);
            EXPECT_TRUE(found) << "round " << round << ": every kept arc is an arc of the input, on its circle";
        }
        expectSame({positionsOf(result.t).front(), positionsOf(result.t).back()},
                   {positionsOf(input.t).front(), positionsOf(input.t).back()}, "ends stay");
    }
    // Without these counts a call that removed nothing would pass the checks above. More than 30
    // of the 40 rounds must lose points and more than 5 must lose arcs.
    EXPECT_GT(thinned, 30);
    EXPECT_GT(arcsCollapsed, 5);
}

TEST(TraceSimplify, SimplifyListKeepsOrderAndDropsEmptyTraces)
{
    OwnedList list;
    list.add(makeTrace({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}), 1);
    Trace* empty = nullptr;
    ASSERT_EQ(LSTCreate(sizeof(TracePt), &empty), KRT_OK);
    list.add(empty, 2);
    list.add(makeTrace({{0, 0, 0}, {0, 1, 0}, {0, 2, 0}, {1, 2, 0}}), 3);
    ASSERT_EQ(TRCFIXSimplifyList(1e-9, 0, nullptr, &list.first), KRT_OK);
    // The count is asserted first because the checks below follow first->next.
    ASSERT_EQ(TRACEListCount(list.first), 2);
    EXPECT_EQ(list.first->stamp, 1);
    EXPECT_EQ(LSTCount(list.first->trace), 2);
    EXPECT_EQ(list.first->next->stamp, 3);
    EXPECT_EQ(LSTCount(list.first->next->trace), 3);
}

TEST(TraceSimplify, SplitAtMarks)
{
    auto marked = [](const std::vector<TP>& points, const std::vector<int>& marks) {
        Trace* t = makeTrace(points);
        std::vector<RNode*> nodes = nodesOf(t);
        for (int i : marks) TRACEPointOf(nodes[i])->flags = TRCFIX_REMOVE_MARK;
        return t;
    };
    const std::vector<TP> seven = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}, {5, 0, 0}, {6, 0, 0}};
    OwnedList list;
    // Marked points are dropped, not shared by the neighbouring pieces: marks 2, 3 and 6 leave 0-1
    // and 4-5, with no empty piece between 2 and 3 or after 6. A fully marked trace vanishes,
    // while a single unmarked point survives as a trace of its own.
    list.add(marked(seven, {2, 3, 6}));
    list.add(marked(seven, {0, 1, 2, 3, 4, 5, 6}));
    list.add(marked({{9, 9, 0}}, {}));
    list.add(marked({{8, 8, 0}}, {0}));
    list.add(marked(seven, {0, 6}));
    list.add(marked(seven, {}));
    ASSERT_EQ(TRCFIXSplitAtMarks(&list.first), KRT_OK);
    std::vector<std::vector<double>> xs;
    for (Trace* trace : tracesOf(list.first)) {
        std::vector<double> row;
        for (const Point3& p : positionsOf(trace)) row.push_back(p.x);
        xs.push_back(row);
    }
    const std::vector<std::vector<double>> want = {{0, 1}, {4, 5}, {9}, {1, 2, 3, 4, 5}, {0, 1, 2, 3, 4, 5, 6}};
    EXPECT_EQ(xs, want);
    EXPECT_EQ(TRCFIXSplitAtMarks(nullptr), KRT_OK);
}
