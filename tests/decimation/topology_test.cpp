// Points, edges and faces of the subdivision: shared borders, corners that
// split a neighbour's side, the edge maps, and faces cut in two.

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "tests/decimation/topology_fixture.h"

namespace {

using dectest::sideNodes;
using dectest::Topology;
using Nodes = std::vector<std::pair<int, int>>;

TEST(DecimatorTopology, FaceAboveSharesTheEdgesOfItsBottomSide)
{
    Topology t(6, 6);
    CDecimatorFace* a = t.face(0, 0, 2, 2);
    ASSERT_EQ(t.points.size(), 4u);
    CDecimatorFace* b = t.face(0, 2, 3, 4);
    EXPECT_EQ(t.points.size(), 7u); // (0, 2) and (2, 2) were there already
    ASSERT_EQ(b->bottom.size(), 2u);
    EXPECT_EQ(b->bottom[0], a->top[0]); // shared, not duplicated
    EXPECT_EQ(a->top[0]->highFace, a);
    EXPECT_EQ(a->top[0]->lowFace, b);
    EXPECT_EQ(sideNodes(b->bottom), (Nodes{{0, 2}, {2, 2}, {3, 2}}));
    EXPECT_EQ(t.rows[2].size(), 2u);
    EXPECT_TRUE(t.consistent());
}

TEST(DecimatorTopology, CornerInsideAnEdgeSplitsItForBothFaces)
{
    Topology t(6, 6);
    CDecimatorFace* a = t.face(0, 0, 4, 2);
    CDecimatorFace* b = t.face(0, 2, 4, 4);
    ASSERT_EQ(a->top.size(), 1u);
    const CDecimatorEdge* old = a->top[0];
    const std::size_t before = t.points.size();
    CDecimatorPoint* m = t.builder->GetNodePoint(2, 2);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->id, static_cast<int>(before)); // the next id, appended at once
    EXPECT_EQ(t.points.back(), m);
    EXPECT_EQ(sideNodes(a->top), (Nodes{{0, 2}, {2, 2}, {4, 2}}));
    EXPECT_EQ(sideNodes(b->bottom), (Nodes{{0, 2}, {2, 2}, {4, 2}}));
    EXPECT_EQ(a->top, b->bottom);
    ASSERT_EQ(t.rows[2].size(), 2u);
    for (const auto& [at, e] : t.rows[2]) EXPECT_NE(e, old);
    // A corner exactly on a point returns that point.
    EXPECT_EQ(t.builder->GetNodePoint(2, 2), m);
    EXPECT_EQ(t.builder->GetNodePoint(4, 2), a->UpperRight());
    EXPECT_EQ(t.points.size(), before + 1);
    EXPECT_TRUE(t.consistent());
    // Both faces changed sides: the builder reports them.
    const std::vector<CDecimatorFace*> touched = t.builder->TakeTouchedFaces();
    EXPECT_NE(std::find(touched.begin(), touched.end(), a), touched.end());
    EXPECT_NE(std::find(touched.begin(), touched.end(), b), touched.end());
}

TEST(DecimatorTopology, CoveredNodeOnNoEdgeHasNoPoint)
{
    Topology t(5, 5);
    t.face(0, 0, 4, 4);
    EXPECT_EQ(t.builder->GetNodePoint(2, 2), nullptr); // inside the face
}

TEST(DecimatorTopology, LocateAndPassability)
{
    Topology t(8, 6);
    t.face(1, 1, 5, 3);
    const CDecimatorEdge* bottom = t.rows[1].begin()->second;
    struct Case {
        int i, j, expected;
    };
    const Case cases[] = {{3, 1, 0}, {1, 1, 2}, {5, 1, 3}, {6, 1, 1}, {0, 1, 1}, {3, 2, 1}};
    for (const Case& c : cases) {
        const CDecimatorPoint p(0, 0, 0, -1, c.i, c.j);
        EXPECT_EQ(CDecimatorEdge::Locate(p, *bottom, DEC_ALONG_X), c.expected) << c.i << "," << c.j;
    }
    // A row scan may step onto the end of a row edge, never onto its start or inside it.
    EXPECT_FALSE(t.builder->IsPassable(1, 3, DEC_ALONG_X));
    EXPECT_FALSE(t.builder->IsPassable(3, 3, DEC_ALONG_X));
    EXPECT_TRUE(t.builder->IsPassable(5, 3, DEC_ALONG_X));
    EXPECT_TRUE(t.builder->IsPassable(3, 4, DEC_ALONG_X)); // a line without edges
    EXPECT_FALSE(t.builder->IsPassable(5, 2, DEC_ALONG_Y));
    EXPECT_TRUE(t.builder->IsPassable(5, 3, DEC_ALONG_Y));
}

TEST(DecimatorTopology, OutlineListsEveryPointOnceCounterClockwise)
{
    Topology t(8, 8);
    CDecimatorFace* f = t.face(2, 2, 5, 5);
    t.face(2, 0, 3, 2); // (3, 2) on the bottom side
    t.face(5, 2, 7, 3); // (5, 3) on the right side
    t.face(0, 3, 2, 4); // (2, 3) and (2, 4) on the left side
    std::vector<std::pair<int, int>> outline;
    for (const CDecimatorPoint* p : f->GetOutline()) outline.push_back({p->i, p->j});
    EXPECT_EQ(outline, (Nodes{{2, 2}, {3, 2}, {5, 2}, {5, 3}, {5, 5}, {2, 5}, {2, 4}, {2, 3}}));
    EXPECT_TRUE(t.consistent());
}

TEST(DecimatorTopology, SplitFaceCutsAtTheWorstNodeAndKeepsNeighboursWhole)
{
    Topology t(10, 8);
    CDecimatorFace* a = t.face(0, 0, 8, 3);
    CDecimatorFace* above = t.face(0, 3, 8, 6);
    t.builder->TakeTouchedFaces();
    // An inner node: the cut runs across the longer side through it.
    EXPECT_EQ(t.split(a, 3, 1), (std::vector<std::array<int, 4>>{{0, 0, 3, 3}, {3, 0, 8, 3}}));
    EXPECT_EQ(sideNodes(above->bottom), (Nodes{{0, 3}, {3, 3}, {8, 3}}));
    const std::vector<CDecimatorFace*> touched = t.builder->TakeTouchedFaces();
    EXPECT_NE(std::find(touched.begin(), touched.end(), above), touched.end());
    EXPECT_TRUE(t.consistent());
}

TEST(DecimatorTopology, SplitFaceKeepsTheAspectRatio)
{
    // A node next to the left side of an 8 x 4 face: a cut there would leave a 1 x 4 piece.
    Topology t(10, 6, 0.5);
    CDecimatorFace* a = t.face(0, 0, 8, 4);
    EXPECT_EQ(t.split(a, 1, 2), (std::vector<std::array<int, 4>>{{0, 0, 2, 4}, {2, 0, 8, 4}}));
    EXPECT_TRUE(t.consistent());
}

TEST(DecimatorTopology, SplitFaceHalvesPiecesUntilTheyHoldTheAspectRatio)
{
    // Squares only: a 3 x 3 face can only become cells and one 2 x 2.
    Topology t(5, 5, 1.0);
    CDecimatorFace* a = t.face(0, 0, 3, 3);
    int area = 0;
    for (const auto& r : t.split(a, 1, 1)) {
        EXPECT_EQ(r[2] - r[0], r[3] - r[1]);
        area += (r[2] - r[0]) * (r[3] - r[1]);
    }
    EXPECT_EQ(area, 9);
    EXPECT_TRUE(t.consistent());
}

} // namespace
