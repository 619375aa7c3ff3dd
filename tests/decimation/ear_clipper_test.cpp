// Triangulation of face outlines and the re-orientation of slivers.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <vector>

#include "decimation/EarClipper.h"
#include "tests/decimation/decimation_fixtures.h"
#include "tests/decimation/topology_fixture.h"

namespace {

std::vector<CIndexPair> outline(const std::vector<std::pair<int, int>>& nodes)
{
    std::vector<CIndexPair> pairs(nodes.size());
    for (std::size_t k = 0; k < nodes.size(); ++k) pairs[k].Set(nodes[k].first, nodes[k].second);
    return pairs;
}

std::vector<std::array<int, 3>> ears(const CEarClipper& c)
{
    std::vector<std::array<int, 3>> out;
    for (const CEar& e : c.Ears()) out.push_back({e.prev, e.ear, e.next});
    return out;
}

TEST(EarClipper, FourCornersAreCutAlongTheDiagonalFromTheFirstCorner)
{
    // (i0, j0), (i1, j0), (i1, j1), (i0, j1); ties begin at the bottom-right corner, position 1.
    CEarClipper c(outline({{0, 0}, {3, 0}, {3, 2}, {0, 2}}), 1);
    EXPECT_TRUE(c.Triangulate());
    EXPECT_EQ(ears(c), (std::vector<std::array<int, 3>>{{0, 1, 2}, {0, 2, 3}}));
}

TEST(EarClipper, CornerBesideASidePointIsCutFirst)
{
    // M = (2, 0) in the middle of the bottom side.
    CEarClipper c(outline({{0, 0}, {2, 0}, {4, 0}, {4, 3}, {0, 3}}), 2);
    EXPECT_TRUE(c.Triangulate());
    const auto cut = ears(c);
    ASSERT_EQ(cut.size(), 3u);
    EXPECT_EQ(cut[0], (std::array<int, 3>{4, 0, 1}));
    int withM = 0;
    for (const auto& e : cut) withM += e[0] == 1 || e[1] == 1 || e[2] == 1;
    EXPECT_GE(withM, 2);
}

TEST(EarClipper, AnglesOfACounterClockwiseOutline)
{
    CEarClipper c(outline({{0, 0}, {2, 0}, {4, 0}, {4, 3}, {0, 3}}), 2);
    EXPECT_DOUBLE_EQ(c.AngleAt(0), M_PI / 2);
    EXPECT_DOUBLE_EQ(c.AngleAt(1), M_PI);
    EXPECT_DOUBLE_EQ(c.AngleAt(3), M_PI / 2);
}

// Rectangles with random points on their sides, as neighbours leave them: every outline is cut into n - 2
// counter-clockwise triangles that fill it exactly; none is flat, since no straight node survives the passes
// before the main loop and cutting an ear only sharpens its neighbours.
TEST(EarClipper, RandomOutlinesFillTheRectangleWithoutSlivers)
{
    dectest::Random r(17);
    for (int trial = 0; trial < 3000; ++trial) {
        const int w = 1 + r.next() % 9, h = 1 + r.next() % 9;
        std::vector<std::pair<int, int>> nodes{{0, 0}};
        for (int i = 1; i < w; ++i)
            if (r.next() % 2) nodes.push_back({i, 0});
        const int first = static_cast<int>(nodes.size());
        nodes.push_back({w, 0});
        for (int j = 1; j < h; ++j)
            if (r.next() % 2) nodes.push_back({w, j});
        nodes.push_back({w, h});
        for (int i = w - 1; i > 0; --i)
            if (r.next() % 2) nodes.push_back({i, h});
        nodes.push_back({0, h});
        for (int j = h - 1; j > 0; --j)
            if (r.next() % 2) nodes.push_back({0, j});
        const std::vector<CIndexPair> o = outline(nodes);
        CEarClipper c(o, first);
        ASSERT_TRUE(c.Triangulate());
        ASSERT_EQ(c.Ears().size(), nodes.size() - 2);
        long long twiceArea = 0;
        for (const CEar& e : c.Ears()) {
            const CIndexPair &a = o[e.prev], &b = o[e.ear], &d = o[e.next];
            const long long cross = 1LL * (b.i - a.i) * (d.j - a.j) - 1LL * (b.j - a.j) * (d.i - a.i);
            ASSERT_GT(cross, 0) << "trial " << trial;
            twiceArea += cross;
        }
        EXPECT_EQ(twiceArea, 2LL * w * h) << "trial " << trial;
    }
}

TEST(SliverList, SliversTurnToFaceTheirFacesUpNormal)
{
    dectest::Topology t(4, 4);
    // A face rising toward +y: its up normal leans toward -y.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) t.heights[i * 4 + j] = static_cast<float>(j);
    CDecimatorFace* f = t.face(0, 0, 3, 3);
    CDecimatorPoint* a = t.at(0, 0);
    CDecimatorPoint* b = t.at(3, 0);
    // Two slivers along the bottom side, whose node (1, 0) stands higher: one facing -y, one facing +y.
    t.heights[1 * 4 + 0] = 0.5f;
    CDecimatorPoint mid(1, 0, 0.5f, 99, 1, 0);
    CDecimatorTriangle towardMinusY{{a, b, &mid}}, towardPlusY{{a, &mid, b}};
    // (b - a) x (mid - a) = (3, 0, 0) x (1, 0, 0.5): its y component is -1.5.
    std::vector<int> indices{0, 1, 99, 0, 99, 1};
    CSliverList slivers;
    slivers.Add(&towardMinusY, f, 0);
    slivers.Add(&towardPlusY, f, 1);
    slivers.Reorient(t.grid, &indices);
    EXPECT_EQ(towardMinusY.corner[1], b);
    EXPECT_EQ(towardMinusY.corner[2], &mid);
    EXPECT_EQ(towardPlusY.corner[1], b);
    EXPECT_EQ(towardPlusY.corner[2], &mid);
    EXPECT_EQ(indices, (std::vector<int>{0, 1, 99, 0, 1, 99}));
}

} // namespace
