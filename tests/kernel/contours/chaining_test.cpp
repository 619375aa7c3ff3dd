// Directed chaining of open traces: joins, the turn rule at junctions, the
// cut of loops out of walks, overlapping departures, the tolerance, and
// pieces of several loops given in random order.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "kernel/contours/chaining.h"
#include "kernel/curves/trace_list.h"
#include "kernel/curves/trace_measure.h"
#include "kernel/foundation/status.h"
#include "tests/kernel/kernel_test_support.h"

using namespace kestrova_test;

namespace {

std::vector<std::vector<Point3>> listPoints(TraceNode* first)
{
    std::vector<std::vector<Point3>> out;
    for (Trace* trace : tracesOf(first)) out.push_back(positionsOf(trace));
    return out;
}

std::vector<Point3> pts(const std::vector<TP>& tps) { return positionsOfPoints(tps); }

void expectPoints(const std::vector<Point3>& got, const std::vector<Point3>& want, const char* what)
{
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_DOUBLE_EQ(got[i].x, want[i].x) << what << " point " << i;
        EXPECT_DOUBLE_EQ(got[i].y, want[i].y) << what << " point " << i;
        EXPECT_DOUBLE_EQ(got[i].z, want[i].z) << what << " point " << i;
    }
}

std::vector<Point3> concat(std::vector<Point3> a, const std::vector<Point3>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Chains the traces given in this order and returns the points of the output traces.
std::vector<std::vector<Point3>> chain(const std::vector<std::vector<TP>>& traces, int leftturns, double tol = 1e-6)
{
    OwnedList list;
    for (const auto& t : traces) list.add(makeTrace(t));
    EXPECT_EQ(CHAINJoinTraces(tol, leftturns, &list.first), KRT_OK);
    return listPoints(list.first);
}

const std::vector<TP> kArrive = {{-1, 0, 0}, {0, 0, 0}};
const std::vector<TP> kLeft = {{0, 0, 0}, {1, 1, 0}};
const std::vector<TP> kRight = {{0, 0, 0}, {1, -1, 0}};

} // namespace

TEST(Chaining, EmptyAndMissingLists)
{
    TraceNode* list = nullptr;
    EXPECT_EQ(CHAINJoinTraces(1e-6, 0, &list), KRT_OK);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(CHAINJoinTraces(1e-6, 0, nullptr), KRT_ERR_ARG);
    EXPECT_EQ(CHAINJoinTraceList(1e-6, &list), KRT_OK);
    EXPECT_EQ(CHAINJoinTraceList(1e-6, nullptr), KRT_ERR_ARG);
}

TEST(Chaining, SingleOpenAndClosedTracesComeBackUnchanged)
{
    for (const auto& shape : {std::vector<TP>{{0, 0, 0}, {1, 0, 0}, {2, 1, 0}},
                              std::vector<TP>{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 0}}}) {
        OwnedList list;
        list.add(makeTrace(shape), 42);
        Trace* trace = list.first->trace;
        ASSERT_EQ(CHAINJoinTraces(1e-6, 0, &list.first), KRT_OK);
        ASSERT_EQ(TRACEListCount(list.first), 1);
        EXPECT_EQ(list.first->trace, trace);
        EXPECT_EQ(list.first->stamp, 0) << "a new list node carries nothing of the old one";
        expectPoints(positionsOf(trace), pts(shape), "unchanged");
    }
}

TEST(Chaining, JoinsEndToStartWithinTheToleranceInXY)
{
    const std::vector<TP> a = {{0, 0, 0}, {1, 0, 0}};
    const std::vector<TP> b = {{1 + 5e-7, 0, 9}, {2, 1, 9}};
    // Given B first: the walk still starts at A's free start.
    auto out = chain({b, a}, 0);
    ASSERT_EQ(out.size(), 1u);
    expectPoints(out[0], concat(pts(a), pts(b)), "A then B, both junction points kept");

    // Ends that meet, or starts that meet, are never joined: no trace is reversed.
    EXPECT_EQ(chain({a, {{2, 1, 0}, {1, 0, 0}}}, 0).size(), 2u);
    EXPECT_EQ(chain({a, {{0, 0, 0}, {-1, 1, 0}}}, 0).size(), 2u);

    // A gap of exactly the tolerance merges; a larger one does not.
    EXPECT_EQ(chain({a, {{1.5, 0, 0}, {2, 1, 0}}}, 0, 0.5).size(), 1u);
    EXPECT_EQ(chain({a, {{1.5000001, 0, 0}, {2, 1, 0}}}, 0, 0.5).size(), 2u);
}

TEST(Chaining, MergingComparesWithTheSurvivingNodeOnly)
{
    // B's start lies within the tolerance of A's end, C's start within it of B's start but not of A's end.
    const std::vector<TP> a = {{-5, 0, 0}, {0, 0, 0}};
    const std::vector<TP> b = {{0.6, 0, 0}, {0.6, 5, 0}};
    const std::vector<TP> c = {{1.2, 0, 0}, {1.2, -5, 0}};
    auto out = chain({a, b, c}, 0, 1.0);
    ASSERT_EQ(out.size(), 2u);
    expectPoints(out[0], concat(pts(a), pts(b)), "A then B");
    expectPoints(out[1], pts(c), "C alone");
}

TEST(Chaining, TheTurnRuleDecidesAtAJunction)
{
    auto right = chain({kArrive, kLeft, kRight}, 0);
    ASSERT_EQ(right.size(), 2u);
    expectPoints(right[0], concat(pts(kArrive), pts(kRight)), "right turn taken");
    expectPoints(right[1], pts(kLeft), "left branch alone");
    auto left = chain({kArrive, kRight, kLeft}, 1);
    ASSERT_EQ(left.size(), 2u);
    expectPoints(left[0], concat(pts(kArrive), pts(kLeft)), "left turn taken");
    expectPoints(left[1], pts(kRight), "right branch alone");
}

TEST(Chaining, ALoopIsCutOutOfTheWalkThatReachesIt)
{
    const std::vector<TP> a = {{-3, 0, 0}, {0, 0, 0}};           // free start to P
    const std::vector<TP> b = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}}; // P to Q
    const std::vector<TP> c = {{2, 2, 0}, {0, 2, 0}, {0, 0, 0}}; // Q back to P
    auto out = chain({a, b, c}, 0);
    ASSERT_EQ(out.size(), 2u);
    expectPoints(out[0], concat(pts(b), pts(c)), "the loop first");
    expectPoints(out[1], pts(a), "the lead-in after it");
}

TEST(Chaining, DeparturesAlongOneTangentTurnOffToThePreferredSide)
{
    const std::vector<TP> longLeft = {{0, 0, 0}, {2, 0, 0}, {3, 1, 0}};
    const std::vector<TP> shortRight = {{0, 0, 0}, {1, 0, 0}, {2, -1, 0}};
    for (int order = 0; order < 2; ++order) {
        const auto& first = order == 0 ? longLeft : shortRight;
        const auto& second = order == 0 ? shortRight : longLeft;
        auto r = chain({kArrive, first, second}, 0);
        ASSERT_EQ(r.size(), 2u);
        expectPoints(r[0], concat(pts(kArrive), pts(shortRight)), "right turns: the one parting to the right");
        auto l = chain({kArrive, first, second}, 1);
        ASSERT_EQ(l.size(), 2u);
        expectPoints(l[0], concat(pts(kArrive), pts(longLeft)), "left turns: the one parting to the left");
    }
    // The shorter lies along the longer throughout: the first in the junction's ring stays.
    const std::vector<TP> along = {{0, 0, 0}, {1, 0, 0}};
    for (int lt : {0, 1}) {
        auto a = chain({kArrive, longLeft, along}, lt);
        expectPoints(a[0], concat(pts(kArrive), pts(longLeft)), "first of the ring");
        auto b = chain({kArrive, along, longLeft}, lt);
        expectPoints(b[0], concat(pts(kArrive), pts(along)), "first of the ring");
    }
}

TEST(Chaining, TurnAngles)
{
    OwnedTrace in(kArrive), straight(std::vector<TP>{{0, 0, 0}, {1, 0, 0}}),
        back(std::vector<TP>{{0, 0, 0}, {-1, 0, 0}}), left(kLeft), right(kRight);
    ChainBranch from{};
    from.trace = in.t;
    struct Case {
        Trace* to;
        double degrees;
    };
    for (const Case& c : {Case{straight.t, 0}, Case{back.t, 180}, Case{left.t, 45}, Case{right.t, -45}}) {
        ChainBranch to{};
        to.trace = c.to;
        double angle = 99;
        EXPECT_EQ(CHAINTurnAngle(&from, &to, &angle), KRT_OK);
        EXPECT_NEAR(angle, c.degrees, 1e-12);
    }
}

TEST(Chaining, JoinTraceListSetsZeroLengthTracesAside)
{
    OwnedList list;
    list.add(makeTrace({{5, 5, 0}, {5, 5, 0}}));
    list.add(makeTrace({{1, 0, 0}, {2, 0, 0}}));
    list.add(makeTrace({{0, 0, 0}, {1, 0, 0}}));
    ASSERT_EQ(CHAINJoinTraceList(1e-6, &list.first), KRT_OK);
    auto out = listPoints(list.first);
    ASSERT_EQ(out.size(), 2u);
    expectPoints(out[0], {{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {2, 0, 0}}, "joined");
    expectPoints(out[1], {{5, 5, 0}, {5, 5, 0}}, "set aside, at the end");
}

namespace {

// Consecutive points closer than tol dropped, and the closing repeat of the first.
std::vector<Point3> corners(const std::vector<Point3>& points, double tol)
{
    std::vector<Point3> out;
    for (const Point3& p : points)
        if (out.empty() || std::hypot(p.x - out.back().x, p.y - out.back().y) > tol) out.push_back(p);
    if (out.size() > 1 && std::hypot(out.front().x - out.back().x, out.front().y - out.back().y) <= tol) out.pop_back();
    return out;
}

// Whether b is a rotation of a, point by point within tol.
bool sameCycle(const std::vector<Point3>& a, const std::vector<Point3>& b, double tol)
{
    if (a.size() != b.size()) return false;
    for (size_t shift = 0; shift < a.size(); ++shift) {
        bool all = true;
        for (size_t i = 0; i < a.size() && all; ++i) {
            const Point3& p = a[i];
            const Point3& q = b[(i + shift) % b.size()];
            all = std::hypot(p.x - q.x, p.y - q.y) <= tol;
        }
        if (all) return true;
    }
    return false;
}

} // namespace

TEST(Chaining, PiecesOfSeveralLoopsInRandomOrderJoinIntoTheLoops)
{
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> jitter(-3e-7, 3e-7);
    for (int round = 0; round < 20; ++round) {
        // Loops far apart, each run in a random direction: polygons of 3 to 8 corners on circles.
        std::vector<std::vector<Point3>> loops;
        for (int k = 0; k < 4; ++k) {
            const int n = 3 + static_cast<int>(rng() % 6);
            std::vector<Point3> loop;
            for (int i = 0; i < n; ++i) {
                const double a = 6.283185307179586 * (i + 0.3 * (rng() % 3)) / n;
                loop.push_back({20.0 * k + 3 * std::cos(a), 5 * round + 2 * std::sin(a), 0});
            }
            if (rng() % 2) std::reverse(loop.begin(), loop.end());
            loops.push_back(loop);
        }
        // Cut every loop into pieces of one to three edges, ends nudged within the tolerance.
        std::vector<std::vector<TP>> pieces;
        for (const auto& loop : loops) {
            const size_t n = loop.size();
            size_t i = 0;
            while (i < n) {
                const size_t len = std::min<size_t>(1 + rng() % 3, n - i);
                std::vector<TP> piece;
                for (size_t j = i; j <= i + len; ++j) {
                    const Point3& p = loop[j % n];
                    piece.push_back({p.x + jitter(rng), p.y + jitter(rng), 0});
                }
                pieces.push_back(piece);
                i += len;
            }
        }
        std::shuffle(pieces.begin(), pieces.end(), rng);
        auto out = chain(pieces, static_cast<int>(round % 2));
        ASSERT_EQ(out.size(), loops.size()) << "round " << round;
        std::vector<bool> matched(loops.size(), false);
        for (const auto& trace : out) {
            const std::vector<Point3> c = corners(trace, 1e-5);
            bool found = false;
            for (size_t k = 0; k < loops.size() && !found; ++k)
                if (!matched[k] && sameCycle(loops[k], c, 1e-5)) matched[k] = found = true;
            EXPECT_TRUE(found) << "round " << round;
            EXPECT_LE(std::hypot(trace.front().x - trace.back().x, trace.front().y - trace.back().y), 1e-6);
        }
    }
}

namespace {

// Frees a graph however the test ends.
struct OwnedGraph {
    ChainNode* nodes = nullptr;
    OwnedGraph() = default;
    OwnedGraph(const OwnedGraph&) = delete;
    OwnedGraph& operator=(const OwnedGraph&) = delete;
    ~OwnedGraph() { CHAINFreeGraph(&nodes); }
};

std::vector<ChainNode*> graphNodes(ChainNode* first) { return ringNodes(first); }

// The list index of the trace each branch of the ring carries, in ring order.
std::vector<int> branchTraces(ChainBranch* ring, const std::vector<Trace*>& traces)
{
    std::vector<int> out;
    for (ChainBranch* b : ringNodes(ring))
        out.push_back(static_cast<int>(std::find(traces.begin(), traces.end(), b->trace) - traces.begin()));
    return out;
}

bool samePosition(const Point3& a, const Point3& b) { return std::memcmp(&a, &b, sizeof(Point3)) == 0; }

// Traces between random points of a small lattice, each with a middle point off the line: the graph gets free
// starts, pass-through nodes, junctions of several ways in and out, loops and lead-ins into loops.
void addLatticeTraces(std::mt19937& rng, int count, int side, double jitter, OwnedList& list)
{
    std::uniform_int_distribution<int> corner(0, side - 1);
    std::uniform_real_distribution<double> nudge(-jitter, jitter), bend(-0.3, 0.3);
    for (int k = 0; k < count; ++k) {
        const double x0 = corner(rng), y0 = corner(rng);
        double x1 = corner(rng), y1 = corner(rng);
        if (x1 == x0 && y1 == y0) x1 += 1; // no trace of zero length
        list.add(makeTrace({{x0 + nudge(rng), y0 + nudge(rng)},
                            {(x0 + x1) / 2 + bend(rng), (y0 + y1) / 2 + bend(rng)},
                            {x1 + nudge(rng), y1 + nudge(rng)}}));
    }
}

} // namespace

// Every trace gives a start node at its first point and an end node at its last, the points the end measure gives:
// heights kept, arcs and degenerate elements at either end, one-point and empty traces (the origin at both ends).
TEST(ChainingGraph, NodesStandAtTheTraceEndsTheMeasureGives)
{
    struct Case {
        const char* name;
        std::vector<TP> points;
    };
    const Case cases[] = {
        {"polyline with heights", {{0, 0, 1}, {1, 2, 3}, {4, 1, -2}, {5, 5, 7}}},
        {"arcs at both ends", {{0, 0, 0}, {1, 1, 0, true}, {2, 0, 0}, {3, 0, 1}, {4, 1, 0, true}, {5, 0, 2}}},
        {"repeated points at both ends", {{1, 1, 0}, {1, 1, 0}, {2, 3, 0}, {4, 4, 5}, {4, 4, 5}}},
        {"closed circle", {{3, 0, 2}, {0, 3, 2, true}, {-3, 0, 2, true}, {3, 0, 2}}},
        {"one point", {{7, -3, 2}}},
        {"empty", {}},
    };
    OwnedList list;
    for (const Case& c : cases) list.add(makeTrace(c.points));
    OwnedGraph graph;
    ASSERT_EQ(CHAINBuildGraph(list.first, &graph.nodes), KRT_OK);
    const std::vector<ChainNode*> nodes = graphNodes(graph.nodes);
    const std::vector<Trace*> traces = tracesOf(list.first);
    ASSERT_EQ(nodes.size(), 2 * traces.size());
    for (size_t t = 0; t < traces.size(); ++t) {
        SCOPED_TRACE(cases[t].name);
        for (int end : {0, 1}) {
            Point3 want{}, tangent{};
            TRACEGetPointTangent(end, traces[t], &want, &tangent);
            EXPECT_TRUE(samePosition(nodes[2 * t + end]->pt, want)) << "end " << end;
        }
        ASSERT_TRUE(nodes[2 * t]->outbranches);
        EXPECT_EQ(nodes[2 * t]->outbranches->trace, traces[t]);
        EXPECT_EQ(nodes[2 * t]->outbranches->endnode, nodes[2 * t + 1]);
    }
    EXPECT_TRUE(samePosition(nodes[10]->pt, Point3{}));
    EXPECT_TRUE(samePosition(nodes[11]->pt, Point3{}));
}

// The merge against the rule it keeps, compared pair by pair here: a node merges into the earliest surviving node
// within the tolerance in XY, the survivors keep their ring order, and each holds its own branches followed by those
// of the nodes merged into it, in ring order. Exact distances at the tolerance, repeated points, wild coordinates
// and tolerances that merge nothing or everything included.
TEST(ChainingMerge, EqualsThePairwiseRule)
{
    const double nan = std::nan(""), inf = INFINITY;
    struct Case {
        const char* name;
        double tol;
        double spread; // x offsets in steps of spread / 4 tolerances (of 0.25 when tol is not a usable width)
        bool wild;     // some coordinates NaN, infinite or beyond any grid
    };
    const Case cases[] = {
        {"clusters at the chaining tolerance", 1e-6, 3.0, false},
        {"tolerance far below the finest cell", 1e-12, 3.0, false},
        {"offsets of exactly the tolerance", 0.25, 2.0, false},
        {"zero tolerance, repeated points", 0.0, 0.0, false},
        {"wild coordinates", 0.25, 2.0, true},
        {"tolerance wider than the spread", 1e3, 1.0, true},
        {"infinite tolerance", inf, 1.0, true},
        {"negative tolerance", -1.0, 1.0, false},
        {"NaN tolerance", nan, 1.0, false},
    };
    std::mt19937 rng(5);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const double unit = std::isfinite(c.tol) && c.tol > 0 ? c.tol : 0.25;
        // Clusters about centres on a 1/1024 lattice over 32 units, which sums with the offsets exactly; the extent is
        // small enough for cells of a few tolerances, so that clusters straddle cell sides.
        std::uniform_int_distribution<int> centre(0, 32 * 1024 - 1), cluster(0, 59), steps(-3, 3), pick(0, 19);
        std::vector<Point3> centres;
        for (int k = 0; k < 60; ++k) centres.push_back({centre(rng) / 1024.0, centre(rng) / 1024.0, 0});
        std::vector<Point3> at; // node k of the built graph: start (even k) or end (odd k) of trace k / 2
        for (int k = 0; k < 800; ++k) {
            const Point3& o = centres[cluster(rng)];
            Point3 p{o.x + steps(rng) * unit * c.spread / 4, o.y + steps(rng) * unit / 4, 0};
            if (c.wild && pick(rng) == 0) {
                const double wild[] = {nan, inf, -inf, 1e300, -3e17};
                (pick(rng) % 2 ? p.x : p.y) = wild[pick(rng) % 5];
            }
            at.push_back(p);
        }
        OwnedList list;
        for (size_t t = 0; t < at.size(); t += 2) list.add(makeTrace({{at[t].x, at[t].y}, {at[t + 1].x, at[t + 1].y}}));
        const std::vector<Trace*> traces = tracesOf(list.first);
        OwnedGraph graph;
        ASSERT_EQ(CHAINBuildGraph(list.first, &graph.nodes), KRT_OK);
        const std::vector<ChainNode*> before = graphNodes(graph.nodes);
        ASSERT_EQ(before.size(), at.size());
        for (size_t k = 0; k < at.size(); ++k) ASSERT_TRUE(samePosition(before[k]->pt, at[k])) << k;

        std::vector<int> into(at.size(), -1); // the survivor each node merges into; -1 for a survivor
        for (size_t b = 0; b < at.size(); ++b)
            for (size_t a = 0; a < b; ++a) {
                const double dx = at[a].x - at[b].x, dy = at[a].y - at[b].y;
                if (into[a] < 0 && std::sqrt(dx * dx + dy * dy) <= c.tol) {
                    into[b] = static_cast<int>(a);
                    break;
                }
            }
        ASSERT_EQ(CHAINMergeNodes(c.tol, &graph.nodes), KRT_OK);

        const std::vector<ChainNode*> after = graphNodes(graph.nodes);
        size_t next = 0;
        int merged = 0;
        for (size_t a = 0; a < at.size(); ++a) {
            if (into[a] >= 0) {
                ++merged;
                continue;
            }
            ASSERT_LT(next, after.size());
            ChainNode* node = after[next++];
            ASSERT_EQ(node, before[a]) << "survivor " << a;
            std::vector<int> outs, ins;
            for (size_t b = a; b < at.size(); ++b)
                if (b == a || into[b] == static_cast<int>(a)) (b % 2 ? ins : outs).push_back(static_cast<int>(b / 2));
            EXPECT_EQ(branchTraces(node->outbranches, traces), outs) << "survivor " << a;
            EXPECT_EQ(branchTraces(node->inbranches, traces), ins) << "survivor " << a;
            for (ChainBranch* b : ringNodes(node->outbranches)) EXPECT_EQ(b->twin->startnode, node);
            for (ChainBranch* b : ringNodes(node->inbranches)) EXPECT_EQ(b->twin->endnode, node);
        }
        EXPECT_EQ(next, after.size());
        if (c.tol >= 0 && c.tol < 1e3) {
            EXPECT_GT(merged, 50) << "the case must merge";
        }
    }
}

// The start cursors of a walk against the scan of the whole ring, as finished chains use up branches: each call
// finds the start the scan would find, whatever else got used in between.
TEST(ChainingStarts, CursorsAgreeWithTheScanAsBranchesGetUsed)
{
    std::mt19937 rng(3);
    for (int round = 0; round < 30; ++round) {
        SCOPED_TRACE(round);
        OwnedList list;
        addLatticeTraces(rng, 60, 5, 3e-7, list);
        OwnedGraph graph;
        ASSERT_EQ(CHAINBuildGraph(list.first, &graph.nodes), KRT_OK);
        ASSERT_EQ(CHAINMergeNodes(1e-6, &graph.nodes), KRT_OK);
        std::vector<ChainBranch*> outs;
        for (ChainNode* n : graphNodes(graph.nodes))
            for (ChainBranch* b : ringNodes(n->outbranches)) outs.push_back(b);
        ChainStarts starts{};
        ASSERT_EQ(CHAINStartsBuild(graph.nodes, &starts), KRT_OK);
        int found = 0;
        for (;;) {
            ChainNode *scanNode = nullptr, *cursorNode = nullptr;
            ChainBranch *scanBranch = nullptr, *cursorBranch = nullptr;
            CHAINStartOpenFirst(nullptr, graph.nodes, &scanNode, &scanBranch);
            CHAINStartsNext(&starts, &cursorNode, &cursorBranch);
            ASSERT_EQ(cursorNode, scanNode) << "start " << found;
            ASSERT_EQ(cursorBranch, scanBranch) << "start " << found;
            if (!scanBranch) break;
            ++found;
            // The chain from here uses this branch and, often, others anywhere in the graph.
            scanBranch->used = scanBranch->twin->used = 1;
            for (int extra = static_cast<int>(rng() % 3); extra > 0; --extra) {
                ChainBranch* b = outs[rng() % outs.size()];
                b->used = b->twin->used = 1;
            }
        }
        CHAINStartsFree(&starts);
        EXPECT_GT(found, 5);
    }
}

// The whole chaining against the walk composed of the same steps with the chooser that scans the ring for every
// chain: the same traces, point for point, in the same order, for both turn preferences.
TEST(ChainingWalk, JoinTracesEqualsTheWalkWithTheScanningChooser)
{
    int loops = 0;
    for (int round = 0; round < 40; ++round) {
        for (int leftturns : {0, 1}) {
            SCOPED_TRACE(::testing::Message() << "round " << round << " leftturns " << leftturns);
            OwnedList joined, reference;
            std::mt19937 same(round);
            addLatticeTraces(same, 50, 5, 3e-7, joined);
            same.seed(round);
            addLatticeTraces(same, 50, 5, 3e-7, reference);
            ASSERT_EQ(CHAINJoinTraces(1e-6, leftturns, &joined.first), KRT_OK);

            OwnedGraph graph;
            OwnedPtrArray path, chains;
            ASSERT_EQ(ARRPtrCreate(50, 10, &path.a), KRT_OK);
            ASSERT_EQ(ARRPtrCreate(50, 10, &chains.a), KRT_OK);
            ASSERT_EQ(CHAINBuildGraph(reference.first, &graph.nodes), KRT_OK);
            ASSERT_EQ(CHAINMergeNodes(1e-6, &graph.nodes), KRT_OK);
            int context = leftturns;
            ASSERT_EQ(CHAINWalkGraph(&context, CHAINStartOpenFirst, CHAINNextByTurn, &graph.nodes, path.a, chains.a),
                      KRT_OK);
            ASSERT_EQ(CHAINChainsToTraceList(chains.a, &reference.first), KRT_OK);

            const auto got = listPoints(joined.first), want = listPoints(reference.first);
            ASSERT_EQ(got.size(), want.size());
            for (size_t k = 0; k < got.size(); ++k) {
                ASSERT_EQ(got[k].size(), want[k].size()) << "trace " << k;
                for (size_t i = 0; i < got[k].size(); ++i) ASSERT_TRUE(samePosition(got[k][i], want[k][i]));
                const Point3 &first = got[k].front(), &last = got[k].back();
                if (got[k].size() > 3 && std::hypot(first.x - last.x, first.y - last.y) <= 1e-6) ++loops;
            }
            EXPECT_LT(got.size(), 50u) << "traces must join";
        }
    }
    EXPECT_GT(loops, 20) << "walks must close loops";
}
