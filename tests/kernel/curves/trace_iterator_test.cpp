// The element iterators over traces that mix points, lines, arcs and circles.

#include <gtest/gtest.h>

#include <vector>

#include "kernel/curves/trace.h"
#include "tests/kernel/kernel_test_support.h"

using namespace kestrova_test;

namespace {

// An element as expected: kind, index and the point indexes of its slots.
struct ExpectedElement {
    int kind;
    // Position in the forward walk. The backward walk must report the same number, so it does not
    // count from its own start.
    int index;
    // A single point lists its index twice, a line has two entries, an arc three and a circle
    // four. The first and last entries also name the expected start and end nodes.
    std::vector<int> pts; // indexes into the trace's points, in path order
};

// Checks one handed-out element against its expectation.
void expectElement(const TraceEle& ele, const ExpectedElement& want, const std::vector<RNode*>& nodes)
{
    EXPECT_EQ(ele.kind, want.kind);
    EXPECT_EQ(ele.index, want.index);
    EXPECT_EQ(ele.startNode, nodes[want.pts.front()]);
    EXPECT_EQ(ele.endNode, nodes[want.pts.back()]);
    // Compares addresses, not coordinates: the slots must point at the points stored in the trace,
    // so a copy with equal values would fail.
    for (size_t i = 0; i < want.pts.size(); ++i)
        EXPECT_EQ(ele.pts[i], TRACEPointOf(nodes[want.pts[i]])) << "slot " << i;
}

// Every element a walk hands out; the cursor must end on the node the walk continues from.
std::vector<TraceEle> walk(Trace* trace, bool forward)
{
    std::vector<TraceEle> out;
    TraceEle ele{};
    RNode* cursor = nullptr;
    // A null cursor starts the walk at the first element going forward and at the last going
    // backward. The loop relies on the call returning 0 when nothing is left.
    while (forward ? TRACENextElement(trace, &cursor, &ele) : TRACEPrevElement(trace, &cursor, &ele)) {
        EXPECT_EQ(cursor, forward ? ele.endNode : ele.startNode);
        out.push_back(ele);
    }
    return out;
}

std::vector<TraceEle> walkForward(Trace* trace) { return walk(trace, true); }

std::vector<TraceEle> walkBackward(Trace* trace) { return walk(trace, false); }

struct IteratorCase {
    const char* name;
    std::vector<TP> points;
    std::vector<ExpectedElement> elements; // in forward order
};

// GoogleTest finds this overload by argument type and prints the case name in place of the raw
// bytes of the struct.
void PrintTo(const IteratorCase& c, std::ostream* os) { *os << c.name; }

class IteratorTest : public ::testing::TestWithParam<IteratorCase> {};

// Runs one expectation table against both directions and the element count, so a new case covers
// the three functions at once.
TEST_P(IteratorTest, ForwardAndBackwardHandOutTheSameElements)
{
    const IteratorCase& c = GetParam();
    OwnedTrace trace(c.points);
    std::vector<RNode*> nodes = nodesOf(trace.t);

    std::vector<TraceEle> forward = walkForward(trace.t);
    // Must stop the test on a mismatch, since the loop below indexes the expected elements by the
    // walk's size.
    ASSERT_EQ(forward.size(), c.elements.size());
    for (size_t i = 0; i < forward.size(); ++i) expectElement(forward[i], c.elements[i], nodes);

    std::vector<TraceEle> backward = walkBackward(trace.t);
    ASSERT_EQ(backward.size(), c.elements.size());
    // The backward walk is compared with the table from its end: with four elements, the first one
    // handed out is checked against entry 3, including its index 3.
    for (size_t i = 0; i < backward.size(); ++i)
        expectElement(backward[i], c.elements[c.elements.size() - 1 - i], nodes);

    EXPECT_EQ(TRACECountElements(trace.t), static_cast<int>(c.elements.size()));
}

// Short names keep the table below readable: {A, 3, {5, 6, 7}} is an arc with index 3 that runs
// from point 5 over middle point 6 to point 7.
constexpr int P = TELE_POINT, L = TELE_LINE, A = TELE_ARC, C = TELE_CIRCLE;

// One flagged point between two plain ones makes an arc, two in a row make a circle, and
// neighbouring elements share their boundary point. In ArcArcCircle eight points therefore give
// three elements: 0 to 2, 2 to 4 and 4 to 7. OnePoint is the case where an element starts and ends
// on the same node. The lambda at the end turns the case name into the test name, so names must be
// unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Traces, IteratorTest,
    ::testing::Values(
        IteratorCase{"OnePoint", {{1, 2, 3}}, {{P, 0, {0, 0}}}},
        IteratorCase{
            "Polyline", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{L, 0, {0, 1}}, {L, 1, {1, 2}}, {L, 2, {2, 3}}}},
        IteratorCase{"OneArc", {{0, 0, 0}, {1, 1, 0, true}, {2, 0, 0}}, {{A, 0, {0, 1, 2}}}},
        IteratorCase{"OneCircle", {{1, 0, 0}, {0, 1, 0, true}, {-1, 0, 0, true}, {1, 0, 0}}, {{C, 0, {0, 1, 2, 3}}}},
        // Starts with an arc, then a line, a circle and a line.
        IteratorCase{
            "StartsWithArc",
            {{0, 0, 0}, {1, 1, 0, true}, {2, 0, 0}, {3, 0, 0}, {4, 1, 0, true}, {3, 2, 0, true}, {3, 0, 0}, {5, 0, 0}},
            {{A, 0, {0, 1, 2}}, {L, 1, {2, 3}}, {C, 2, {3, 4, 5, 6}}, {L, 3, {6, 7}}}},
        // Starts with a line, holds a circle and an arc and ends with an arc.
        IteratorCase{"EndsWithArc",
                     {{0, 0, 0},
                      {1, 0, 0},
                      {2, 1, 0, true},
                      {1, 2, 0, true},
                      {1, 0, 0},
                      {2, 0, 0},
                      {3, 1, 0, true},
                      {4, 0, 0},
                      {5, 0, 0},
                      {6, -1, 0, true},
                      {7, 0, 0}},
                     {{L, 0, {0, 1}},
                      {C, 1, {1, 2, 3, 4}},
                      {L, 2, {4, 5}},
                      {A, 3, {5, 6, 7}},
                      {L, 4, {7, 8}},
                      {A, 5, {8, 9, 10}}}},
        // Two arcs back to back and a circle directly after them.
        IteratorCase{"ArcArcCircle",
                     {{0, 0, 0},
                      {1, 1, 0, true},
                      {2, 0, 0},
                      {3, -1, 0, true},
                      {4, 0, 0},
                      {5, 1, 0, true},
                      {6, 0, 0, true},
                      {4, 0, 0}},
                     {{A, 0, {0, 1, 2}}, {A, 1, {2, 3, 4}}, {C, 2, {4, 5, 6, 7}}}},
        // Closing is no wrap-around: five points, four elements.
        IteratorCase{"ClosedSquare",
                     {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}},
                     {{L, 0, {0, 1}}, {L, 1, {1, 2}}, {L, 2, {2, 3}}, {L, 3, {3, 4}}}}),
    [](const ::testing::TestParamInfo<IteratorCase>& info) { return info.param.name; });

TEST(TraceIterator, EmptyAndMissingTracesYieldNothing)
{
    // The vector type is spelled out because a bare {} could also initialise the constructor's
    // Trace pointer, which would test a missing trace and not an empty one.
    OwnedTrace empty(std::vector<TP>{});
    TraceEle ele{};
    RNode* cursor = nullptr;
    EXPECT_EQ(TRACENextElement(empty.t, &cursor, &ele), 0);
    EXPECT_EQ(TRACEPrevElement(empty.t, &cursor, &ele), 0);
    EXPECT_EQ(TRACENextElement(nullptr, &cursor, &ele), 0);
    EXPECT_EQ(TRACEPrevElement(nullptr, &cursor, &ele), 0);
    EXPECT_EQ(TRACECountElements(nullptr), 0);
    EXPECT_EQ(TRACECountElements(empty.t), 0);
}

// The line from 0 to 1 is complete. The next element would start at node 1 with the flagged point
// as its middle, but no end point follows, so the walk returns 0 and leaves the cursor on node 1.
TEST(TraceIterator, FlaggedLastPointEndsBeforeTheIncompleteArc)
{
    OwnedTrace trace({{0, 0, 0}, {1, 0, 0}, {2, 1, 0, true}});
    std::vector<RNode*> nodes = nodesOf(trace.t);
    TraceEle ele{};
    RNode* cursor = nullptr;
    ASSERT_EQ(TRACENextElement(trace.t, &cursor, &ele), 1);
    EXPECT_EQ(ele.kind, TELE_LINE);
    EXPECT_EQ(TRACENextElement(trace.t, &cursor, &ele), 0);
    // Callers can't take the index as the number of the last element once the walk has returned 0.
    EXPECT_EQ(ele.index, 1) << "the index was advanced before the walk stopped";
    EXPECT_EQ(cursor, nodes[1]);
    EXPECT_EQ(TRACECountElements(trace.t), 1);
}

// A circle needs a fourth point after its two middles. The pair is not read as an arc from 0 to 2
// either, so the count is 0.
TEST(TraceIterator, TwoFlaggedPointsAtTheEndAreNoCircle)
{
    OwnedTrace trace({{0, 0, 0}, {1, 1, 0, true}, {2, 0, 0, true}});
    EXPECT_EQ(TRACECountElements(trace.t), 0);
}

TEST(TraceIterator, FlaggedFirstPointIsABoundaryForwardButStopsTheBackwardWalk)
{
    OwnedTrace trace({{0, 0, 0, true}, {1, 0, 0}, {2, 0, 0}});
    std::vector<RNode*> nodes = nodesOf(trace.t);
    std::vector<TraceEle> forward = walkForward(trace.t);
    ASSERT_EQ(forward.size(), 2u);
    EXPECT_EQ(forward[0].kind, TELE_LINE);
    EXPECT_EQ(forward[0].startNode, nodes[0]);

    // Backwards the first line would need the flagged first point as an arc middle: the walk stops before it.
    std::vector<TraceEle> backward = walkBackward(trace.t);
    ASSERT_EQ(backward.size(), 1u);
    EXPECT_EQ(backward[0].kind, TELE_LINE);
    EXPECT_EQ(backward[0].startNode, nodes[1]);
}

TEST(TraceIterator, CircleEndPointIsNotExamined)
{
    // The fourth point of a circle is taken whatever its flags.
    OwnedTrace trace({{1, 0, 0}, {0, 1, 0, true}, {-1, 0, 0, true}, {1, 0, 0, true}, {2, 0, 0}});
    std::vector<TraceEle> forward = walkForward(trace.t);
    // Only the first element is pinned down here. What the walk makes of the flagged point as the
    // start of a next element is left open.
    ASSERT_GE(forward.size(), 1u);
    EXPECT_EQ(forward[0].kind, TELE_CIRCLE);
    EXPECT_EQ(forward[0].endNode, nodesOf(trace.t)[3]);
}

// The walk holds no state beyond the cursor and the element. A point put in behind node 1 after
// the first step becomes the end of the second line, which now runs from 1 to 1.5, and the trace
// counts three elements.
TEST(TraceIterator, InsertedPointsAfterTheCursorAreSeen)
{
    OwnedTrace trace({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
    TraceEle ele{};
    RNode* cursor = nullptr;
    ASSERT_EQ(TRACENextElement(trace.t, &cursor, &ele), 1);
    TracePt extra{};
    extra.pos = {1.5, 0, 0};
    ASSERT_EQ(LSTInsertAfter(cursor, trace.t, &extra), KRT_OK);
    ASSERT_EQ(TRACENextElement(trace.t, &cursor, &ele), 1);
    EXPECT_DOUBLE_EQ(ele.pts[1]->pos.x, 1.5);
    EXPECT_EQ(TRACECountElements(trace.t), 3);
}

// The element that holds a node, taken on every node of a circle and an arc.
TEST(TraceIterator, ElementAtNodeFindsTheElementFromAnyOfItsNodes)
{
    OwnedTrace trace({{0, 0, 0},
                      {1, 0, 0},
                      {2, 1, 0, true},
                      {1, 2, 0, true},
                      {1, 0, 0},
                      {2, 0, 0},
                      {3, 1, 0, true},
                      {4, 0, 0},
                      {5, 0, 0}});
    std::vector<RNode*> nodes = nodesOf(trace.t);
    struct Case {
        int node;
        int kind;
        int start;
        // The cursor is moved to the element's end, the node from which a forward walk would go
        // on.
        int cursorAfter;
        // Only the slots listed here are checked; the circle rows leave out the fourth, and the
        // cursor check covers the circle's end node.
        std::vector<int> pts;
    };
    // A boundary node answers with the element that starts there, not the one that ends there:
    // node 1 also ends the first line but yields the circle, and node 7 also ends the arc but
    // yields the line.
    const Case cases[] = {
        {1, TELE_CIRCLE, 1, 4, {1, 2, 3}}, // boundary before a circle
        {2, TELE_CIRCLE, 1, 4, {1, 2, 3}}, // first middle point
        {3, TELE_CIRCLE, 1, 4, {1, 2, 3}}, // second middle point
        {5, TELE_ARC, 5, 7, {5, 6, 7}},    // boundary before an arc
        {6, TELE_ARC, 5, 7, {5, 6, 7}},    // arc middle point
        {7, TELE_LINE, 7, 8, {7, 8}},      // boundary before a line
        {0, TELE_LINE, 0, 1, {0, 1}},
    };
    for (const Case& c : cases) {
        TraceEle ele{};
        // A value the lookup would not produce by itself, so the check below shows that the index
        // was not written.
        ele.index = 42;
        RNode* cursor = nodes[c.node];
        TRACEElementAtNode(&cursor, &ele);
        EXPECT_EQ(ele.kind, c.kind) << "node " << c.node;
        EXPECT_EQ(ele.startNode, nodes[c.start]) << "node " << c.node;
        EXPECT_EQ(cursor, nodes[c.cursorAfter]) << "node " << c.node;
        for (size_t i = 0; i < c.pts.size(); ++i) EXPECT_EQ(ele.pts[i], TRACEPointOf(nodes[c.pts[i]]));
        EXPECT_EQ(ele.index, 42) << "the index is left as it was";
        EXPECT_EQ(ele.endNode, nullptr) << "the end node is left as it was";
    }
}

TEST(TraceIterator, ElementsEqualComparesKindAndNodes)
{
    OwnedTrace trace({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
    TraceEle a{}, b{};
    RNode* ca = nullptr;
    RNode* cb = nullptr;
    TRACENextElement(trace.t, &ca, &a);
    TRACENextElement(trace.t, &cb, &b);
    b.index = 7;
    EXPECT_EQ(TRACEElementsEqual(&a, &b), 1);
    TRACENextElement(trace.t, &cb, &b);
    EXPECT_EQ(TRACEElementsEqual(&a, &b), 0);
    // The copy keeps the nodes and changes only the kind, which is enough to make the two unequal.
    TraceEle c = a;
    c.kind = TELE_ARC;
    EXPECT_EQ(TRACEElementsEqual(&a, &c), 0);
}

// Points 0..5 where the lines 1-2 and 3-4 have zero length.
class ValidElementTest : public ::testing::Test {
protected:
    OwnedTrace trace{{{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 0, 0}, {3, 0, 0}}};
    // Must stay declared after the trace: members are initialised in order of declaration, and
    // this one reads the trace.
    std::vector<RNode*> nodes = nodesOf(trace.t);
};

// The four lines have lengths 0, 1, 1 and 0, so the first valid one starts at node 1 and the last
// ends at node 3. A tolerance of 5 exceeds them all, and both searches then report an argument
// error.
TEST_F(ValidElementTest, FirstAndLastSkipShortElements)
{
    OwnedTrace shortEnds({{0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 0, 0}});
    std::vector<RNode*> n = nodesOf(shortEnds.t);
    TraceEle ele{};
    ASSERT_EQ(TRACEFirstValidElement(1e-14, shortEnds.t, &ele), KRT_OK);
    EXPECT_EQ(ele.startNode, n[1]);
    ASSERT_EQ(TRACELastValidElement(1e-14, shortEnds.t, &ele), KRT_OK);
    EXPECT_EQ(ele.endNode, n[3]);
    EXPECT_EQ(TRACEFirstValidElement(5.0, shortEnds.t, &ele), KRT_ERR_ARG);
    EXPECT_EQ(TRACELastValidElement(5.0, shortEnds.t, &ele), KRT_ERR_ARG);
}

TEST_F(ValidElementTest, NextValidSkipsZeroLengthAndAcceptsExactTolerance)
{
    TraceEle ele{};
    RNode* cursor = nodes[1];
    ASSERT_EQ(TRACENextValidElement(1e-14, trace.t, &cursor, &ele), KRT_OK);
    EXPECT_EQ(ele.startNode, nodes[2]);
    ASSERT_EQ(TRACENextValidElement(1e-14, trace.t, &cursor, &ele), KRT_OK);
    EXPECT_EQ(ele.startNode, nodes[4]);
    EXPECT_EQ(TRACENextValidElement(1e-14, trace.t, &cursor, &ele), KRT_ERR_ARG);
    // A null cursor starts again from the first element.
    cursor = nullptr;
    ASSERT_EQ(TRACENextValidElement(1.0, trace.t, &cursor, &ele), KRT_OK) << "length >= tol is accepted";
    EXPECT_EQ(ele.startNode, nodes[0]);
}

// The valid lines are 0 to 1, 2 to 3 and 4 to 5. The second follows the first although a
// zero-length line lies between them; the third does not, because a valid one comes before it.
TEST_F(ValidElementTest, NextValidElementIs)
{
    TraceEle first{}, second{}, third{};
    RNode* cursor = nullptr;
    ASSERT_EQ(TRACENextValidElement(1e-14, trace.t, &cursor, &first), KRT_OK);
    ASSERT_EQ(TRACENextValidElement(1e-14, trace.t, &cursor, &second), KRT_OK);
    ASSERT_EQ(TRACENextValidElement(1e-14, trace.t, &cursor, &third), KRT_OK);
    EXPECT_EQ(TRACENextValidElementIs(1e-14, trace.t, &first, &second), 1);
    EXPECT_EQ(TRACENextValidElementIs(1e-14, trace.t, &first, &third), 0);
    EXPECT_EQ(TRACENextValidElementIs(1e-14, trace.t, &third, &first), 0) << "none follows the last";
}

} // namespace
