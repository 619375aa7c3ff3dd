// Pieces of a trace between places: forward and round a closed trace, halves
// at a point of an arc, cut pieces with their flags, and the wrap-around join.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "kernel/contours/trace_pieces.h"
#include "kernel/contours/trace_split.h"
#include "kernel/curves/trace_list.h"
#include "kernel/foundation/status.h"
#include "tests/kernel/kernel_test_support.h"

using namespace kestrova_test;

namespace {

const std::vector<TP> kSquare4 = {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}, {0, 0, 0}};
const double kCos45 = std::sqrt(0.5);

TraceLoc place(Trace* t, int node, Point3 p, double param)
{
    TraceLoc loc{};
    loc.trace = t;
    loc.startNode = nodesOf(t)[node];
    loc.point = p;
    loc.param = param;
    return loc;
}

std::vector<int> flagsOf(Trace* t)
{
    std::vector<int> out;
    for (RNode* n : nodesOf(t)) out.push_back(TRACEPointOf(n)->flags);
    return out;
}

} // namespace

TEST(TracePieces, PieceBetween)
{
    OwnedTrace sq(kSquare4);
    OwnedTrace piece(nullptr);
    TraceLoc a = place(sq.t, 0, {1, 0, 0}, 0.25), b = place(sq.t, 0, {3, 0, 0}, 0.75);
    ASSERT_EQ(TRCFIXPieceBetween(1, sq.t, &a, &b, &piece.t), KRT_OK);
    expectPositions(piece.t, {{1, 0, 0}, {3, 0, 0}});
    LSTDestroy(&piece.t);

    // Forward from the top edge round the start of the closed trace to the bottom edge.
    TraceLoc top = place(sq.t, 2, {2, 4, 0}, 0.5), bottom = place(sq.t, 0, {2, 0, 0}, 0.5);
    ASSERT_EQ(TRCFIXPieceBetween(1, sq.t, &top, &bottom, &piece.t), KRT_OK);
    expectPositions(piece.t, {{2, 4, 0}, {0, 4, 0}, {0, 0, 0}, {2, 0, 0}});
    LSTDestroy(&piece.t);
    // The other mode: from the bottom forward to the top, reversed so that it begins at the top.
    ASSERT_EQ(TRCFIXPieceBetween(0, sq.t, &top, &bottom, &piece.t), KRT_OK);
    expectPositions(piece.t, {{2, 4, 0}, {4, 4, 0}, {4, 0, 0}, {2, 0, 0}});
    LSTDestroy(&piece.t);

    // A part of an arc gets its own middle point.
    OwnedTrace arc(std::vector<TP>{{0, 0, 0}, {1, 1, 0, true}, {2, 0, 0}});
    TraceLoc s = place(arc.t, 0, {0, 0, 0}, 0.0), e = place(arc.t, 0, {1, 1, 0}, 0.5);
    ASSERT_EQ(TRCFIXPieceBetween(1, arc.t, &s, &e, &piece.t), KRT_OK);
    expectPositions(piece.t, {{0, 0, 0}, {1 - kCos45, kCos45, 0}, {1, 1, 0}}, 1e-9);
    EXPECT_EQ(flagsOf(piece.t)[1], TRACEPT_ARC_MID);
    LSTDestroy(&piece.t);
    EXPECT_EQ(TRCFIXPieceBetween(1, nullptr, &s, &e, &piece.t), KRT_ERR_ARG);
    EXPECT_EQ(piece.t, nullptr);
}

TEST(TracePieces, SplitAtAPointOfAnArc)
{
    OwnedTrace arc(std::vector<TP>{{0, 0, 0}, {1, 1, 0, true}, {2, 0, 0}, {3, 0, 0}});
    OwnedList list;
    const Point3 top{1, 1, 0};
    ASSERT_EQ(TRCFIXSplitAtPoint(arc.t, nodesOf(arc.t)[0], &top, 0.5, &list.first), KRT_OK);
    ASSERT_EQ(TRACEListCount(list.first), 2);
    Trace* first = list.first->trace;
    Trace* second = list.first->next->trace;
    expectPositions(first, {{0, 0, 0}, {1 - kCos45, kCos45, 0}, {1, 1, 0}}, 1e-9);
    expectPositions(second, {{1, 1, 0}, {1 + kCos45, kCos45, 0}, {2, 0, 0}, {3, 0, 0}}, 1e-9);
    EXPECT_EQ(flagsOf(first), (std::vector<int>{0, TRACEPT_ARC_MID, TRACEPT_CUT}));
    EXPECT_EQ(flagsOf(second), (std::vector<int>{TRACEPT_CUT, TRACEPT_ARC_MID, 0, 0}));
    EXPECT_EQ(TRCFIXSplitAtPoint(arc.t, nullptr, &top, 0.5, &list.first), KRT_ERR_ARG);
    EXPECT_EQ(TRCFIXSplitAtPoint(nullptr, nodesOf(arc.t)[0], &top, 0.5, &list.first), KRT_ERR_ARG);
}

TEST(TracePieces, ExtractPiece)
{
    OwnedTrace t(std::vector<TP>{{0, 0, 0}, {2, 0, 0}, {3, 1, 0, true}, {4, 0, 0}, {5, 0, 0}});
    const auto nodes = nodesOf(t.t);
    TRACEPointOf(nodes[1])->flags |= TRACEPT_CUT; // an old cut point inside the piece
    Trace* none = reinterpret_cast<Trace*>(0x1);
    const Point3 p0{1, 0, 0}, p1{1, 0, 0};
    // Both places at one parameter of one element: no piece.
    ASSERT_EQ(TRCFIXExtractPiece(t.t, nodes[0], &p0, 0.5, nodes[0], &p1, 0.5, &none), KRT_OK);
    EXPECT_EQ(none, nullptr);
    OwnedTrace piece(nullptr);

    // The second place on the vertex where its element begins: the piece ends there, moved and flagged.
    const Point3 v{2, 0, 0};
    ASSERT_EQ(TRCFIXExtractPiece(t.t, nodes[0], &p0, 0.5, nodes[1], &v, 0.0, &piece.t), KRT_OK);
    expectPositions(piece.t, {{1, 0, 0}, {2, 0, 0}});
    EXPECT_EQ(flagsOf(piece.t), (std::vector<int>{TRACEPT_CUT, TRACEPT_CUT}));
    EXPECT_EQ(TRACEPointOf(nodes[1])->flags & TRACEPT_CUT, 0) << "the cut flag also leaves the source";
    LSTDestroy(&piece.t);

    // Into the arc: its first part gets a middle point, the end is a copy of the arc's start vertex.
    const Point3 top{3, 1, 0};
    ASSERT_EQ(TRCFIXExtractPiece(t.t, nodes[0], &p0, 0.5, nodes[1], &top, 0.5, &piece.t), KRT_OK);
    expectPositions(piece.t, {{1, 0, 0}, {2, 0, 0}, {3 - kCos45, kCos45, 0}, {3, 1, 0}}, 1e-9);
    EXPECT_EQ(flagsOf(piece.t), (std::vector<int>{TRACEPT_CUT, 0, TRACEPT_ARC_MID, TRACEPT_CUT}));
    LSTDestroy(&piece.t);

    // From the very start of the arc: the arc keeps a middle point and stays an arc.
    const Point3 onLine{4.5, 0, 0};
    ASSERT_EQ(TRCFIXExtractPiece(t.t, nodes[1], &v, 0.0, nodes[3], &onLine, 0.5, &piece.t), KRT_OK);
    expectPositions(piece.t, {{2, 0, 0}, {3, 1, 0}, {4, 0, 0}, {4.5, 0, 0}}, 1e-9);
    EXPECT_EQ(flagsOf(piece.t), (std::vector<int>{TRACEPT_CUT, TRACEPT_ARC_MID, 0, TRACEPT_CUT}));
    LSTDestroy(&piece.t);

    // Within one arc element: its middle at the mean parameter.
    const Point3 a{2, 0, 0}, b{4, 0, 0};
    ASSERT_EQ(TRCFIXExtractPiece(t.t, nodes[1], &a, 0.0, nodes[1], &b, 1.0, &piece.t), KRT_OK);
    expectPositions(piece.t, {{2, 0, 0}, {3, 1, 0}, {4, 0, 0}}, 1e-9);
}

TEST(TracePieces, JoinWrapAround)
{
    OwnedList list;
    list.add(makeTrace({{0, 0, 0}, {1, 0, 0}}));
    list.add(makeTrace({{5, 5, 0}, {0, 0, 0}}));
    ASSERT_EQ(TRCFIXJoinWrapAround(&list.first), KRT_OK);
    ASSERT_EQ(TRACEListCount(list.first), 1);
    expectPositions(list.first->trace, {{5, 5, 0}, {0, 0, 0}, {1, 0, 0}});

    OwnedList apart;
    apart.add(makeTrace({{0, 0, 0}, {1, 0, 0}}));
    apart.add(makeTrace({{5, 5, 0}, {0, 1e-13, 0}}));
    ASSERT_EQ(TRCFIXJoinWrapAround(&apart.first), KRT_OK);
    EXPECT_EQ(TRACEListCount(apart.first), 2);
    OwnedList one;
    one.add(makeTrace({{0, 0, 0}, {1, 0, 0}, {0, 0, 0}}));
    ASSERT_EQ(TRCFIXJoinWrapAround(&one.first), KRT_OK);
    EXPECT_EQ(TRACEListCount(one.first), 1);
    EXPECT_EQ(LSTCount(one.first->trace), 3);
    EXPECT_EQ(TRCFIXJoinWrapAround(nullptr), KRT_ERR_ARG);
}
