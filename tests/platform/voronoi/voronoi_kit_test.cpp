// The Voronoi kit: its frame, the sites it refuses, the node and edge tables
// of its diagrams, offset curves traced through them, arcs as chords, and one
// kit per thread.

#include <cmath>
#include <numbers>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/platform/voronoi/kit_fixture.h"

namespace {

using namespace kittest;

// Signed area of the element vertices of one offset curve (model units).
double curveArea(const Kit& kit, const VDOffsetCurve& c)
{
    // The shoelace sum: each pair of neighbouring vertices adds the cross product of their
    // positions, and half the total is the area, positive for a counter-clockwise curve. Arcs
    // count as their chords, so the result is exact only for curves made of lines.
    double area = 0;
    for (int i = c.first; i <= c.last; ++i) {
        const VDOffsetElement& a = kit.t().elements[i];
        // `last` is inclusive, and the vertex after it is the first one again, which closes the
        // curve. A curve of one element pairs with itself and adds nothing.
        const VDOffsetElement& b = kit.t().elements[i < c.last ? i + 1 : c.first];
        const XY p = kit.model(a.x, a.y), q = kit.model(b.x, b.y);
        area += p.x * q.y - q.x * p.y;
    }
    return area / 2;
}

// The smallest distance from p to the segments of the tables (model units).
double nearestSegment(const Kit& kit, XY p)
{
    double best = INFINITY;
    // A segment whose ends share an index has no length and is passed over. Point sites are not
    // looked at, and tables without a proper segment give infinity.
    for (const VDSegment& s : kit.t().segments)
        if (s.i1 != s.i2) best = std::min(best, segDist(p, kit.point(s.i1), kit.point(s.i2)));
    return best;
}

// A star-shaped polygon of n corners at random radii in [0.5, 1.5] about (cx, cy), counter-clockwise.
std::vector<XY> starPolygon(unsigned seed, int n, double cx = 0, double cy = 0)
{
    // The generator is seeded by the caller, so the same seed gives the same corners on every run
    // with a given standard library.
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> radius(0.5, 1.5);
    std::vector<XY> corners;
    for (int i = 0; i < n; ++i) {
        // The angles rise by equal steps through one full turn, so with three corners or more the
        // outline goes round the centre once and cannot cross itself, whatever the radii. That
        // matters because crossing segments are refused as sites.
        const double a = 2 * std::numbers::pi * i / n;
        const double r = radius(rng);
        corners.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    return corners;
}

// Where a segment ends at a point site, the two sites' edge is straight too.
bool straightEdge(const Kit& kit, const VDEdge& e)
{
    // Two points, or two segments, are parted by a straight line. A point and a segment are parted
    // by a parabola, unless the point is the segment's own end: there the edge is the
    // perpendicular through that end.
    if (e.site1.kind == e.site2.kind) return true;
    const VDSiteRef& seg = e.site1.kind == VD_SITE_SEGMENT ? e.site1 : e.site2;
    const VDSiteRef& pnt = e.site1.kind == VD_SITE_SEGMENT ? e.site2 : e.site1;
    const VDSegment& s = kit.t().segments[seg.index];
    // Comparing indices is enough, since ends that coincide after rounding share one entry in the
    // point table.
    return s.i1 == pnt.index || s.i2 == pnt.index;
}

// Whether p lies in the cell of `site` rather than of `other`: nearer to it, or, where a segment and its own end are
// equally near, on the side of the end's perpendicular the site's cell lies on.
bool nearer(const Kit& kit, XY p, const VDSiteRef& site, const VDSiteRef& other)
{
    const double a = siteDist(kit, p, site), b = siteDist(kit, p, other);
    // Beyond a segment's end, the nearest place on the segment is that end, so both distances
    // agree up to rounding and cannot decide. The 1e-12 separates such ties from real differences;
    // what follows is for a segment against its own end.
    if (std::fabs(a - b) > 1e-12) return a < b;
    const VDSiteRef& seg = site.kind == VD_SITE_SEGMENT ? site : other;
    const VDSegment& s = kit.t().segments[seg.index];
    const XY s1 = kit.point(s.i1), s2 = kit.point(s.i2);
    // The foot of the perpendicular from p, as a fraction of the way from s1 to s2. For the
    // segment (0, 0) to (4, 0) and p = (-1, 2), u is -4 / 16 = -0.25: p lies off the end, in the
    // end point's cell, though both distances are the root of 5.
    const double u = ((p.x - s1.x) * (s2.x - s1.x) + (p.y - s1.y) * (s2.y - s1.y)) /
                     ((s2.x - s1.x) * (s2.x - s1.x) + (s2.y - s1.y) * (s2.y - s1.y));
    const bool overSegment = u > 0 && u < 1;
    // True for the segment when p stands over it, and for the end point when p does not.
    return overSegment == (site.kind == VD_SITE_SEGMENT);
}

// The scale must be the power of two that brings the box's larger side into [2^27, 2^28). A side
// of 1000 gets 2^18, which makes it 262144000, just below 2^28 = 268435456.
TEST(VoronoiKitFrame, ScaleIsAPowerOfTwoPuttingTheLargerSideNearTwoToThe28)
{
    struct Case {
        const char* name;
        double x0, y0, w, h;
    };
    const Case cases[] = {
        {"unit square", 0, 0, 1, 1},
        {"long rectangle far from the origin", 1e6, -5e5, 1000, 3},
        {"tall rectangle", -2, -3, 0.5, 70},
        {"tiny box", 1e-3, 1e-3, 1e-4, 1e-4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Kit kit;
        addPolygon({{c.x0, c.y0}, {c.x0 + c.w, c.y0}, {c.x0 + c.w, c.y0 + c.h}, {c.x0, c.y0 + c.h}});
        ASSERT_EQ(API_ComputeDiagram(1.0), VD_OK);
        int e = 0;
        // frexp returns a fraction in [0.5, 1), and exactly 0.5 only for a power of two.
        EXPECT_EQ(std::frexp(kit.t().scale, &e), 0.5);
        const double side = std::max(c.w, c.h) * kit.t().scale;
        EXPECT_GE(side, std::ldexp(1.0, 27) * (1 - 1e-12));
        EXPECT_LT(side, std::ldexp(1.0, 28));
        // The shift is the centre of the box. The tolerance grows with the coordinate, because a
        // double near 1e6 is coarser than one near 0.
        EXPECT_NEAR(kit.t().shiftX, c.x0 + c.w / 2, 1e-9 * (1 + std::fabs(c.x0)));
        EXPECT_NEAR(kit.t().shiftY, c.y0 + c.h / 2, 1e-9 * (1 + std::fabs(c.y0)));
        // In the scaled frame the sites sit on whole numbers. One step of that grid is 2^-27,
        // about 7.5e-9, in the unit square.
        for (const VDPoint& p : kit.t().points) {
            EXPECT_EQ(p.x, std::round(p.x));
            EXPECT_EQ(p.y, std::round(p.y));
        }
        // The frame's corners lie one larger side around the box.
        const double m = std::max(c.w, c.h);
        // Nodes 0 and 2 are opposite corners of the frame. For the unit square they are (-1, -1)
        // and (2, 2).
        const XY lo = kit.node(0), hi = kit.node(2);
        EXPECT_NEAR(lo.x, c.x0 - m, 1e-6 * m);
        EXPECT_NEAR(lo.y, c.y0 - m, 1e-6 * m);
        EXPECT_NEAR(hi.x, c.x0 + c.w + m, 1e-6 * m);
        EXPECT_NEAR(hi.y, c.y0 + c.h + m, 1e-6 * m);
    }
}

// The box here is about 1 across, so a grid step is about 7.5e-9 and ends 1e-12 apart round to the
// same place. They must then be one point, or the square would not be closed.
TEST(VoronoiKitFrame, EndsEqualAfterRoundingShareAnIndexAndEmptySegmentsDrop)
{
    Kit kit;
    // The square closes 1e-12 off its start, and a speck of a segment sits inside it.
    API_AddSegmentSite(0, 0, 1, 0);
    API_AddSegmentSite(1, 0, 1, 1);
    API_AddSegmentSite(1, 1, 0, 1);
    API_AddSegmentSite(0, 1, 1e-12, -1e-12);
    API_AddSegmentSite(0.5, 0.5, 0.5 + 1e-12, 0.5);
    ASSERT_EQ(API_ComputeDiagram(1.0), VD_OK);
    const auto& segs = kit.t().segments;
    EXPECT_EQ(segs[3].i2, segs[0].i1);
    EXPECT_EQ(segs[0].i2, segs[1].i1);
    // The speck keeps its place in the segment table, with both ends on one index, so the indices
    // of the other segments do not move.
    EXPECT_EQ(segs[4].i1, segs[4].i2);
    // The first four edges are the frame's and have no sites. Among the rest, neither the speck
    // nor the point it shrank to may own a cell.
    for (std::size_t i = 4; i < kit.t().edges.size(); ++i) {
        const VDEdge& e = kit.t().edges[i];
        for (const VDSiteRef& s : {e.site1, e.site2}) {
            EXPECT_FALSE(s.kind == VD_SITE_SEGMENT && s.index == 4) << "edge " << i;
            EXPECT_FALSE(s.kind == VD_SITE_POINT && s.index == segs[4].i1) << "edge " << i;
        }
    }
}

TEST(VoronoiKitSites, UndefinedInputFailsAndLeavesNoDiagram)
{
    struct Case {
        const char* name;
        std::vector<std::vector<double>> segments; // x1 y1 x2 y2
        std::vector<XY> points;
        int status;
    };
    const Case cases[] = {
        {"crossing", {{0, 0, 1, 1}, {0, 1, 1, 0}}, {}, VD_ERR_DEGENERATE},
        {"end on the other's inside", {{0, 0, 2, 0}, {1, 0, 1, 1}}, {}, VD_ERR_DEGENERATE},
        {"collinear overlap", {{0, 0, 2, 0}, {1, 0, 3, 0}}, {}, VD_ERR_DEGENERATE},
        {"the same segment twice", {{0, 0, 2, 0}, {0, 0, 2, 0}}, {}, VD_ERR_DEGENERATE},
        {"the same segment reversed", {{0, 0, 2, 0}, {2, 0, 0, 0}}, {}, VD_ERR_DEGENERATE},
        {"folding back from a shared end", {{0, 0, 2, 0}, {2, 0, 1, 0}}, {}, VD_ERR_DEGENERATE},
        {"a point on a segment", {{0, 0, 2, 0}}, {{1, 0}}, VD_ERR_DEGENERATE},
        {"a bow tie", {{0, 0, 1, 1}, {1, 1, 1, 0}, {1, 0, 0, 1}, {0, 1, 0, 0}}, {}, VD_ERR_DEGENERATE},
        {"a square corner", {{0, 1, 0, 0}, {0, 0, 1, 0}}, {}, VD_OK},
        {"collinear end to end", {{0, 0, 1, 0}, {1, 0, 2, 0}}, {}, VD_OK},
        {"a point beside a segment", {{0, 0, 2, 0}}, {{1, 1e-3}}, VD_OK},
        {"a point on a segment's end", {{0, 0, 2, 0}}, {{2, 0}}, VD_OK},
        {"no site", {}, {}, VD_ERR_EMPTY},
        {"one empty segment", {{1, 1, 1, 1}}, {}, VD_ERR_EMPTY},
        {"a coordinate that is not finite", {{0, 0, NAN, 1}}, {}, VD_ERR_ARG},
        {"a coordinate beyond the bound", {{0, 0, 1e200, 1}}, {}, VD_ERR_ARG},
        {"a box of 1e150", {{-1e150, 0, 1e150, 1e150}, {1e150, 1e150, -1e150, 3e149}}, {}, VD_OK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The API calls take no kit: they act on the calling thread's own. A fresh Kit per case
        // matters, because a site left over from the case before would change the outcome.
        Kit kit;
        for (const auto& s : c.segments) API_AddSegmentSite(s[0], s[1], s[2], s[3]);
        for (const XY& p : c.points) API_AddPointSite(p.x, p.y);
        EXPECT_EQ(API_ComputeDiagram(1.0), c.status);
        if (c.status == VD_OK) {
            // Four edges belong to the frame alone, so a real diagram has more.
            EXPECT_GT(kit.t().edges.size(), 4u);
            EXPECT_EQ(API_ComputeOff(0.1, 1, 1), VD_OK);
        } else {
            // A failed computation must leave no partial tables behind, and asking for offsets
            // afterwards reports an empty diagram instead of tracing.
            EXPECT_TRUE(kit.t().edges.empty());
            EXPECT_EQ(API_ComputeOff(0.1, 1, 1), VD_ERR_EMPTY);
        }
    }
}

TEST(VoronoiKitEdges, NodesAreEquidistantFromBothSitesAndSiteOneLiesOnTheRight)
{
    Kit kit;
    // An L shape with a lone point in its foot.
    addPolygon({{0, 0}, {4, 0}, {4, 1}, {1, 1}, {1, 3}, {0, 3}});
    API_AddPointSite(3, 0.5);
    ASSERT_EQ(API_ComputeDiagram(1.0), VD_OK);
    const auto& edges = kit.t().edges;
    int checkedSides = 0;
    // The frame's edges are marked by a site index of -1 and run head to tail in a closed ring,
    // the fourth ending where the first starts.
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(edges[i].site1.index, -1);
        EXPECT_EQ(edges[i].end, edges[(i + 1) % 4].start);
    }
    for (std::size_t i = 4; i < edges.size(); ++i) {
        const VDEdge& e = edges[i];
        SCOPED_TRACE("edge " + std::to_string(i));
        ASSERT_GE(e.site1.index, 0);
        ASSERT_GE(e.site2.index, 0);
        for (int n : {e.start, e.end}) {
            const XY p = kit.node(n);
            // A node's r is its clearance in scaled units, so it is divided by the scale before it
            // is compared with model distances.
            const double r = kit.t().nodes[n].r / kit.t().scale;
            EXPECT_NEAR(siteDist(kit, p, e.site1), r, 1e-7);
            EXPECT_NEAR(siteDist(kit, p, e.site2), r, 1e-7);
        }
        // A step to the right of the middle of a straight edge enters site 1's cell.
        const XY a = kit.node(e.start), b = kit.node(e.end);
        const double len = dist(a, b);
        // On a curved edge the middle of the chord is not on the edge, so the side test would
        // prove nothing there. Edges not much longer than the step, and deleted ones, are left out
        // as well.
        if (!straightEdge(kit, e) || len < 1e-3 || e.deleted) continue;
        const double step = 1e-4;
        // The right of a direction (dx, dy) is (dy, -dx). For an edge from (0, 0) to (0, 2) the
        // probe lands at (0.0001, 1).
        const XY right{(a.x + b.x) / 2 + step * (b.y - a.y) / len, (a.y + b.y) / 2 - step * (b.x - a.x) / len};
        EXPECT_TRUE(nearer(kit, right, e.site1, e.site2));
        ++checkedSides;
    }
    // Guards against the skips above emptying the test: enough edges must really have been probed.
    EXPECT_GT(checkedSides, 8);
}

// Where the previous test compares a node with the two sites of an edge, this one searches all the
// sites, so it also catches a node whose own sites agree while a third lies closer.
TEST(VoronoiKitEdges, NoSiteLiesNearerToANodeThanItsClearance)
{
    struct Case {
        const char* name;
        std::vector<std::vector<double>> segments; // x1 y1 x2 y2
        std::vector<XY> points;
    };
    // The second case once gave a vertex that a nearer segment end contradicted: the kit builds it again turned.
    const Case cases[] = {
        {"L shape with a point",
         {{0, 0, 4, 0}, {4, 0, 4, 1}, {4, 1, 1, 1}, {1, 1, 1, 3}, {1, 3, 0, 3}, {0, 3, 0, 0}},
         {{3, 0.5}}},
        {"a near-upright stub beside long segments",
         {{0, -256, -1, 255}, {-28014, 9289, 9289, 146}, {0, 0, 255, 100}},
         {{0, 100}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Kit kit;
        for (const auto& s : c.segments) API_AddSegmentSite(s[0], s[1], s[2], s[3]);
        for (const XY& p : c.points) API_AddPointSite(p.x, p.y);
        ASSERT_EQ(API_ComputeDiagram(1.0), VD_OK);
        for (std::size_t n = 4; n < kit.t().nodes.size(); ++n) {
            const XY p = kit.node(static_cast<int>(n));
            double nearest = INFINITY;
            // Distances are taken from the input, not from the kit's rounded points. That is fair
            // because these inputs fall on the grid: the second case is 37303 wide, gets the scale
            // 2^12, and its whole and half coordinates stay whole.
            for (const auto& s : c.segments) nearest = std::min(nearest, segDist(p, {s[0], s[1]}, {s[2], s[3]}));
            for (const XY& q : c.points) nearest = std::min(nearest, dist(p, q));
            const double r = kit.t().nodes[n].r / kit.t().scale;
            EXPECT_NEAR(nearest, r, 1e-6 * (1 + r)) << "node " << n;
        }
    }
}

TEST(VoronoiKitOffsets, UnitSquareInsideAndOutside)
{
    Kit kit;
    addPolygon(unitSquare());
    ASSERT_EQ(API_ComputeDiagram(1.0), VD_OK);

    ASSERT_EQ(API_ComputeOff(0.1, 1, 0), VD_OK);
    ASSERT_EQ(kit.t().curves.size(), 1u);
    // Copied, because the next call to API_ComputeOff replaces the curve table. `last` is
    // inclusive, so a difference of 3 means four elements.
    const VDOffsetCurve inside = kit.t().curves[0];
    ASSERT_EQ(inside.last - inside.first, 3);
    for (int i = inside.first; i <= inside.last; ++i) EXPECT_EQ(kit.t().elements[i].kind, VD_OFF_LINE);
    // Moving four sides in by 0.1 leaves a square of side 0.8, and 0.8 * 0.8 = 0.64.
    EXPECT_NEAR(curveArea(kit, inside), 0.64, 1e-12); // counter-clockwise

    ASSERT_EQ(API_ComputeOff(0.1, 0, 1), VD_OK);
    ASSERT_EQ(kit.t().curves.size(), 1u);
    const VDOffsetCurve outside = kit.t().curves[0];
    // Eight elements: the four sides moved out, and an arc round each of the four corners joining
    // them.
    ASSERT_EQ(outside.last - outside.first, 7);
    int arcs = 0;
    for (int i = outside.first; i <= outside.last; ++i) {
        const VDOffsetElement& e = kit.t().elements[i];
        if (e.kind != VD_OFF_POINT_ARC) continue;
        ++arcs;
        // For an arc, `site` is an index into the points, and the element's own x and y are where
        // it starts, one offset distance from that corner.
        EXPECT_NEAR(dist(kit.model(e.x, e.y), kit.point(e.site)), 0.1, 1e-12);
    }
    EXPECT_EQ(arcs, 4);
    EXPECT_LT(curveArea(kit, outside), 0); // clockwise

    ASSERT_EQ(API_ComputeOff(0.1, 1, 1), VD_OK);
    EXPECT_EQ(kit.t().curves.size(), 2u);
    // Tiny, zero and negative distances are not errors but give no curve. Inside the square the
    // greatest clearance is 0.5, at the centre, so anything beyond it leaves nothing either.
    for (double d : {1e-11, 0.0, -1.0, 0.5 + 1e-9, 3.0}) {
        SCOPED_TRACE(d);
        ASSERT_EQ(API_ComputeOff(d, 1, 0), VD_OK);
        EXPECT_TRUE(kit.t().curves.empty());
    }
    EXPECT_EQ(API_ComputeOff(NAN, 1, 0), VD_ERR_ARG);
    ASSERT_EQ(API_ComputeOff(3.0, 0, 1), VD_OK);
    EXPECT_EQ(kit.t().curves.size(), 1u); // outwards there is no limit
}

TEST(VoronoiKitOffsets, ADistanceTheFrameCannotHoldIsRefused)
{
    // Sites 1e-300 across get the largest scale; a distance of a million would overflow the tracing's squares.
    Kit kit;
    API_AddSegmentSite(1e-300, 0, 1e-300, 1e-300);
    API_AddSegmentSite(1e-300, 1e-300, 0, 0);
    ASSERT_EQ(API_ComputeDiagram(1.0), VD_OK);
    EXPECT_EQ(API_ComputeOff(1e6, 1, 1), VD_ERR_ARG);
    EXPECT_TRUE(kit.t().curves.empty());
}

TEST(VoronoiKitOffsets, EveryPieceKeepsItsDistanceFromTheBoundary)
{
    for (unsigned seed : {1u, 2u, 3u}) {
        Kit kit;
        const std::vector<XY> star = starPolygon(seed, 13);
        addPolygon(star);
        ASSERT_EQ(API_ComputeDiagram(1.0), VD_OK);
        for (double d : {0.05, 0.2, 0.4}) {
            for (int left : {0, 1}) {
                SCOPED_TRACE("seed " + std::to_string(seed) + " distance " + std::to_string(d) + " left " +
                             std::to_string(left));
                ASSERT_EQ(API_ComputeOff(d, left, !left), VD_OK);
                // Inwards at 0.4 there may be nothing left, as corners can be as near as 0.5 to
                // the centre. Outwards there must be a curve at each distance.
                if (!left || d < 0.4) {
                    EXPECT_FALSE(kit.t().curves.empty());
                }
                for (const VDOffsetCurve& c : kit.t().curves) {
                    // The star runs counter-clockwise, so its left is its inside: curves there
                    // have positive area, and those outside negative.
                    EXPECT_EQ(curveArea(kit, c) > 0, left == 1);
                    for (int i = c.first; i <= c.last; ++i) {
                        const VDOffsetElement& e = kit.t().elements[i];
                        const VDOffsetElement& next = kit.t().elements[i < c.last ? i + 1 : c.first];
                        const XY p = kit.model(e.x, e.y), q = kit.model(next.x, next.y);
                        EXPECT_NEAR(nearestSegment(kit, p), d, 1e-8);
                        // The middle of a line keeps the distance d, but an arc's chord cuts
                        // inside the arc and comes closer to the corner. A quarter arc at d = 0.2
                        // has its chord's middle at about 0.141, hence an upper bound only.
                        EXPECT_LE(nearestSegment(kit, {(p.x + q.x) / 2, (p.y + q.y) / 2}), d + 1e-8);
                        if (e.kind == VD_OFF_POINT_ARC) {
                            EXPECT_NEAR(dist(p, kit.point(e.site)), d, 1e-8);
                        }
                        if (e.kind == VD_OFF_LINE) {
                            // For a line, `site` indexes the segments instead of the points, so
                            // the kind must be tested before it is used. Here the line's far end
                            // is held to its own segment, not just to the nearest one.
                            const VDSegment& s = kit.t().segments[e.site];
                            EXPECT_NEAR(segDist(q, kit.point(s.i1), kit.point(s.i2)), d, 1e-8);
                        }
                    }
                }
            }
        }
    }
}

TEST(VoronoiKitOffsets, LonePointsAndOpenChains)
{
    {
        Kit kit;
        API_AddPointSite(2, 3);
        ASSERT_EQ(API_ComputeDiagram(1.0), VD_OK);
        ASSERT_EQ(API_ComputeOff(0.5, 1, 0), VD_OK);
        ASSERT_EQ(kit.t().curves.size(), 1u);
        const VDOffsetCurve c = kit.t().curves[0];
        // A whole circle is a single arc element that ends where it starts. It is given although
        // only one side was asked for.
        EXPECT_EQ(c.first, c.last);
        const VDOffsetElement& e = kit.t().elements[c.first];
        EXPECT_EQ(e.kind, VD_OFF_POINT_ARC);
        EXPECT_NEAR(dist(kit.model(e.x, e.y), {2, 3}), 0.5, 1e-12);
    }
    {
        // The curve round an open chain lies on both of its sides: given only when both are asked for.
        Kit kit;
        API_AddSegmentSite(0, 0, 1, 0);
        API_AddSegmentSite(1, 0, 1, 1);
        ASSERT_EQ(API_ComputeDiagram(1.0), VD_OK);
        ASSERT_EQ(API_ComputeOff(0.1, 1, 0), VD_OK);
        EXPECT_TRUE(kit.t().curves.empty());
        ASSERT_EQ(API_ComputeOff(0.1, 1, 1), VD_OK);
        EXPECT_EQ(kit.t().curves.size(), 1u);
    }
}

TEST(VoronoiKitArcs, ArcSitesBecomeChordsWithinTheTolerance)
{
    struct Case {
        const char* name;
        XY start, end, centre;
        int orientation;
        double tolerance;
    };
    const Case cases[] = {
        {"quarter, counter-clockwise", {10, 0}, {0, 10}, {0, 0}, 1, 0.01},
        {"quarter, clockwise", {0, 10}, {10, 0}, {0, 0}, -1, 0.01},
        {"three quarters, clockwise", {10, 0}, {0, 10}, {0, 0}, -1, 0.001},
        {"coarse tolerance", {11, 2}, {1, 12}, {1, 2}, 1, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Kit kit;
        API_AddArcSite(c.start.x, c.start.y, c.end.x, c.end.y, c.centre.x, c.centre.y, c.orientation, c.tolerance);
        // The tables are read before any diagram is computed: an arc is recorded and cut into
        // chords as it is added.
        ASSERT_EQ(kit.t().arcs.size(), 1u);
        const VDArc& arc = kit.t().arcs[0];
        EXPECT_EQ(arc.orientation, c.orientation);
        EXPECT_DOUBLE_EQ(arc.radius, 10.0);
        ASSERT_FALSE(kit.t().segments.empty());
        EXPECT_EQ(kit.t().segments.front().i1, arc.i1);
        EXPECT_EQ(kit.t().segments.back().i2, arc.i2);
        double turned = 0;
        for (const VDSegment& s : kit.t().segments) {
            const XY a = kit.point(s.i1), b = kit.point(s.i2);
            EXPECT_NEAR(dist(a, c.centre), 10.0, 1e-9);
            // The gap between chord and arc is widest in the middle: the radius less the centre's
            // distance from the chord. With radius 10 and tolerance 0.01 a chord may turn about
            // 0.0894 radians, so a quarter needs at least 18.
            EXPECT_LE(10.0 - dist({(a.x + b.x) / 2, (a.y + b.y) / 2}, c.centre), c.tolerance);
            const double cross = (a.x - c.centre.x) * (b.y - c.centre.y) - (a.y - c.centre.y) * (b.x - c.centre.x);
            EXPECT_EQ(cross > 0 ? 1 : -1, c.orientation);
            // The cross product is the radius squared, 100, times the sine of the chord's angle.
            // asin recovers angles up to a quarter turn, so a chord spanning more would make the
            // sum fall short.
            turned += std::asin(std::fabs(cross) / 100);
        }
        // The expected turn is picked by the start of the case's name, so renaming a case can
        // change what is checked.
        const double expected =
            std::string(c.name).starts_with("three") ? 1.5 * std::numbers::pi : std::numbers::pi / 2;
        EXPECT_NEAR(turned, expected, 1e-9);
        ASSERT_EQ(API_ComputeDiagram(1.0), VD_OK);
    }
}

TEST(VoronoiKitThreads, EachThreadHasItsOwnKit)
{
    Kit kit;
    addPolygon(unitSquare());
    ASSERT_EQ(API_ComputeDiagram(1.0), VD_OK);
    const std::size_t edges = kit.t().edges.size();
    std::size_t otherEdges = 0, otherSegments = 0;
    std::thread other([&] {
        Kit mine;
        // A triangle against the square: a different number of sites, so the two kits' tables can
        // be told apart by their sizes.
        addPolygon({{0, 0}, {5, 0}, {0, 5}});
        if (API_ComputeDiagram(1.0) == VD_OK) otherEdges = mine.t().edges.size();
        otherSegments = mine.t().segments.size();
    });
    // The join comes before the captured counts are read, so the other thread has finished writing
    // them.
    other.join();
    EXPECT_EQ(otherSegments, 3u);
    EXPECT_GT(otherEdges, 4u);
    EXPECT_NE(otherEdges, edges);
    // The first thread's diagram must still be there, unchanged by the sites and the computation
    // of the other.
    EXPECT_EQ(kit.t().edges.size(), edges);
    EXPECT_EQ(kit.t().segments.size(), 4u);
}

} // namespace
