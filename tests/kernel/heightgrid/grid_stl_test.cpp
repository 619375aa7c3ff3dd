#include "kernel/heightgrid/grid_stl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "kernel/foundation/triangle_query.h"
#include "kernel/heightgrid/grid_window.h"
#include "kernel/heightgrid/mesh_arrays.h"
#include "tests/kernel/kernel_test_support.h"
#include "tests/kernel/stl_check.h"

using namespace kestrova_test;

namespace {

// Heights that vary along j only, with single bumps at least three nodes
// apart along i: every straight run of three nodes along i is level, so the
// block rule merges only triangles that lie in one plane and the solid's
// volume is that of the grid's own triangles. Whole numbers and halves are
// written exactly in the text.
double stlHeight(int i, int j)
{
    const double ground = 1.0 + 0.5 * ((j * j) % 5);
    const bool bump = i % 4 == 1 && j % 3 == 2;
    return bump ? ground + 1.5 + 0.5 * (i % 3) : ground;
}

// Volume between the base height and the grid's surface over the window:
// each cell split along its diagonal from (i, j + 1) to (i + 1, j), except
// the cells of a last odd column or row, split from (i, j) to (i + 1, j + 1);
// heights below the base count as the base.
double volumeUnderGrid(const GBuff* grid, int i0, int i1, int j0, int j1)
{
    auto h = [&](int i, int j) {
        return std::max(0.0, double(grid->heights[GBUFFNodeOffset(grid, i, j)]) - grid->basez);
    };
    const double half = grid->dx * grid->dy / 2;
    double volume = 0;
    for (int i = i0; i < i1; ++i)
        for (int j = j0; j < j1; ++j) {
            const bool leftOver = ((i1 - i0) % 2 == 1 && i == i1 - 1) || ((j1 - j0) % 2 == 1 && j == j1 - 1);
            const double a = h(i, j), b = h(i + 1, j), c = h(i, j + 1), d = h(i + 1, j + 1);
            volume += leftOver ? half * ((a + b + d) + (a + c + d)) / 3 : half * ((a + b + c) + (b + c + d)) / 3;
        }
    return volume;
}

double signedVolume(const std::vector<Facet>& facets)
{
    double six = 0;
    for (const Facet& f : facets) six += dot(f.corner[0], cross(f.corner[1], f.corner[2]));
    return six / 6;
}

TEST(StlText, SmallFlatWindowGivesTopBottomAndWalls)
{
    OwnedGrid grid(makeGrid(3, 3, 1.0, 0, 0, 0, [](int, int) { return 1.0; }));
    TextFile out;
    ASSERT_EQ(GBUFFWriteStlText(out.get(), grid, 0, 2, 0, 2), KRT_OK);
    const std::string text = out.text();
    // The two top facets of the planar block, both facing up.
    const std::string top = "SOLID\n"
                            " FACET NORMAL 0.000000e+00 0.000000e+00 1.000000e+00\n"
                            "   OUTER LOOP\n"
                            "     VERTEX   0.000000e+00 2.000000e+00 1.000000e+00\n"
                            "     VERTEX   2.000000e+00 0.000000e+00 1.000000e+00\n"
                            "     VERTEX   2.000000e+00 2.000000e+00 1.000000e+00\n"
                            "   ENDLOOP\n"
                            " ENDFACET\n"
                            " FACET NORMAL 0.000000e+00 0.000000e+00 1.000000e+00\n"
                            "   OUTER LOOP\n"
                            "     VERTEX   0.000000e+00 2.000000e+00 1.000000e+00\n"
                            "     VERTEX   0.000000e+00 0.000000e+00 1.000000e+00\n"
                            "     VERTEX   2.000000e+00 0.000000e+00 1.000000e+00\n"
                            "   ENDLOOP\n"
                            " ENDFACET\n"
                            " FACET NORMAL 0.000000e+00 0.000000e+00 -1.000000e+00\n";
    EXPECT_EQ(text.substr(0, top.size()), top);
    const std::vector<Facet> facets = parseStl(text);
    EXPECT_EQ(facets.size(), 2u + 2u + 4u * 2u);
    expectClosedSolid(facets, true);
    EXPECT_NEAR(signedVolume(facets), 4.0, 1e-12);
}

TEST(StlText, GridOnItsBaseWritesAnEmptySolid)
{
    OwnedGrid grid(makeGrid(5, 4, 1.0, 0, 0, 2.5));
    setHeight(grid, 1, 1, 1.0); // below the base counts as on it
    TextFile out;
    ASSERT_EQ(GBUFFWriteStlText(out.get(), grid, 0, 4, 0, 3), KRT_OK);
    EXPECT_EQ(out.text(), "SOLID\nENDSOLID\n");
}

TEST(StlText, WindowsOfEveryShapeAreClosedSolidsHoldingTheVolumeUnderTheGrid)
{
    struct Row {
        const char* what;
        int i0, i1, j0, j1;
    };
    const Row rows[] = {
        {"whole grid, even cell counts", 0, 12, 0, 10},
        {"odd column count", 0, 11, 0, 10},
        {"odd row count", 0, 12, 0, 9},
        {"both odd, inner window", 1, 10, 2, 9},
        {"one cell", 3, 4, 5, 6},
        {"one column of cells", 2, 3, 0, 10},
        {"one row of cells", 0, 12, 7, 8},
    };
    OwnedGrid grid(makeGrid(13, 11, 0.5, -3, 4, 0.5, [](int i, int j) { return 0.5 + stlHeight(i, j); }));
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        TextFile out;
        ASSERT_EQ(GBUFFWriteStlText(out.get(), grid, r.i0, r.i1, r.j0, r.j1), KRT_OK);
        const std::vector<Facet> facets = parseStl(out.text());
        expectClosedSolid(facets, true);
        const double want = volumeUnderGrid(grid, r.i0, r.i1, r.j0, r.j1);
        EXPECT_NEAR(signedVolume(facets), want, 1e-9 * want);
        // Top facets face up, bottom facets down, walls sideways.
        for (const Facet& f : facets) {
            int onBase = 0;
            for (const Point3& c : f.corner) onBase += c.z == grid->basez;
            if (onBase == 0) {
                EXPECT_GT(f.normal.z, 0.0);
            } else if (onBase == 3) {
                EXPECT_EQ(f.normal.z, -1.0);
            } else {
                EXPECT_NEAR(f.normal.z, 0.0, 1e-12);
            }
        }
    }
}

TEST(StlText, FacetCountFollowsTheBlocksAndTheRim)
{
    // A plane: every block gives two triangles. 4 x 2 blocks = 16 top
    // facets, 16 bottom facets; the rim has 12 block edges, each wall of two.
    OwnedGrid grid(makeGrid(9, 5, 1.0, 0, 0, 0, [](int i, int j) { return 1.0 + 0.5 * i + 0.25 * j; }));
    TextFile out;
    ASSERT_EQ(GBUFFWriteStlText(out.get(), grid, 0, 8, 0, 4), KRT_OK);
    const std::vector<Facet> facets = parseStl(out.text());
    EXPECT_EQ(facets.size(), 16u + 16u + 12u * 2u);
    expectClosedSolid(facets, true);
    // A bump at a block's centre makes eight triangles there; its neighbours'
    // whole block edges are split where the bumped block cuts them.
    setHeight(grid, 3, 1, 9.0);
    TextFile bumped;
    ASSERT_EQ(GBUFFWriteStlText(bumped.get(), grid, 0, 8, 0, 4), KRT_OK);
    const std::vector<Facet> more = parseStl(bumped.text());
    expectClosedSolid(more, true);
    EXPECT_GT(more.size(), facets.size());
    EXPECT_NEAR(signedVolume(more), volumeUnderGrid(grid, 0, 8, 0, 4), 1e-9);
}

TEST(StlText, LowGroundLeavesTheBaseOpenButTheSolidClosed)
{
    // A block of nodes on the base in one corner and a trench below it along
    // one side: those triangles are left out top and bottom alike.
    OwnedGrid grid(makeGrid(9, 9, 1.0, 0, 0, 0, [](int i, int j) {
        if (i <= 3 && j <= 3) return 0.0;
        if (j == 8) return -2.0;
        return stlHeight(i, j);
    }));
    TextFile out;
    ASSERT_EQ(GBUFFWriteStlText(out.get(), grid, 0, 8, 0, 8), KRT_OK);
    const std::vector<Facet> facets = parseStl(out.text());
    expectClosedSolid(facets, false);
    EXPECT_NEAR(signedVolume(facets), volumeUnderGrid(grid, 0, 8, 0, 8), 1e-9 * volumeUnderGrid(grid, 0, 8, 0, 8));
    for (const Facet& f : facets)
        for (const Point3& c : f.corner) EXPECT_GE(c.z, grid->basez);
}

// ---- The solid as the first writer wrote it, byte for byte ----
// Stored STL files and the host's reader rely on the text as it stands: the writer is checked against this
// plain form of it. Every covering triangle is gathered first, the edges are kept in a set, a triangle is split
// where some triangle has an edge from an end of one of its two-cell edges to that edge's middle, walls stand
// under the edges a single top triangle has, and numbers go through printf's "%e".

using RefTri = std::array<GBuffNode, 3>;

int gatherRefTri(void* context, const GBuff*, GBuffNode a, GBuffNode b, GBuffNode c)
{
    static_cast<std::vector<RefTri>*>(context)->push_back({a, b, c});
    return KRT_OK;
}

std::vector<RefTri> refCoveringTriangles(const GBuff* grid, int i0, int i1, int j0, int j1)
{
    std::vector<RefTri> tris;
    for (int i = i0 + 1; i < i1; i += 2)
        for (int j = j0 + 1; j < j1; j += 2)
            EXPECT_EQ(GBUFFApplyBlockRule(grid, i, j, grid->tol / 10, gatherRefTri, &tris), KRT_OK);
    auto cell = [&](int i, int j) {
        tris.push_back({GBuffNode{i, j}, GBuffNode{i + 1, j}, GBuffNode{i + 1, j + 1}});
        tris.push_back({GBuffNode{i + 1, j + 1}, GBuffNode{i, j + 1}, GBuffNode{i, j}});
    };
    const bool oddColumns = (i1 - i0) % 2 == 1, oddRows = (j1 - j0) % 2 == 1;
    if (oddColumns)
        for (int j = j0; j < j1; ++j) cell(i1 - 1, j);
    if (oddRows)
        for (int i = i0; i < (oddColumns ? i1 - 1 : i1); ++i) cell(i, j1 - 1);
    using Key = std::pair<std::pair<int, int>, std::pair<int, int>>;
    auto key = [](GBuffNode p, GBuffNode q) {
        const std::pair<int, int> a{p.i, p.j}, b{q.i, q.j};
        return a < b ? Key{a, b} : Key{b, a};
    };
    std::set<Key> edges;
    for (const RefTri& t : tris)
        for (int k = 0; k < 3; ++k) edges.insert(key(t[k], t[(k + 1) % 3]));
    std::vector<RefTri> out;
    std::function<void(const RefTri&)> emit = [&](const RefTri& t) {
        for (int k = 0; k < 3; ++k) {
            const GBuffNode p = t[k], q = t[(k + 1) % 3], x = t[(k + 2) % 3];
            const int di = q.i - p.i, dj = q.j - p.j;
            if (!((std::abs(di) == 2 && dj == 0) || (std::abs(dj) == 2 && di == 0))) continue;
            const GBuffNode m{p.i + di / 2, p.j + dj / 2};
            if (edges.count(key(p, m)) || edges.count(key(m, q))) {
                emit({p, m, x});
                emit({m, q, x});
                return;
            }
        }
        const long turn = long(t[1].i - t[0].i) * (t[2].j - t[0].j) - long(t[1].j - t[0].j) * (t[2].i - t[0].i);
        const bool flipped = (grid->dx < 0) != (grid->dy < 0);
        out.push_back((turn < 0) != flipped ? RefTri{t[0], t[2], t[1]} : t);
    };
    for (const RefTri& t : tris) emit(t);
    return out;
}

std::string refFacet(const Point3& p0, const Point3& p1, const Point3& p2)
{
    Point3 n{};
    if (!G3DTriangleNormal(&p0, &p1, &p2, &n)) return "";
    char text[512];
    auto line = [&](const char* keyword, const Point3& v) {
        std::snprintf(text, sizeof text, "%s %e %e %e\n", keyword, v.x + 0.0, v.y + 0.0, v.z + 0.0);
        return std::string(text);
    };
    return line(" FACET NORMAL", n) + "   OUTER LOOP\n" + line("     VERTEX  ", p0) + line("     VERTEX  ", p1) +
           line("     VERTEX  ", p2) + "   ENDLOOP\n ENDFACET\n";
}

std::string referenceSolid(const GBuff* grid, int i0, int i1, int j0, int j1)
{
    const std::vector<RefTri> tris = refCoveringTriangles(grid, i0, i1, j0, j1);
    auto raised = [&](GBuffNode n) {
        Point3 p = GBUFFNodePosition(grid, n);
        if (!(p.z >= grid->basez)) p.z = grid->basez;
        return p;
    };
    auto based = [&](GBuffNode n) {
        Point3 p = GBUFFNodePosition(grid, n);
        p.z = grid->basez;
        return p;
    };
    auto above = [&](const RefTri& t) {
        for (GBuffNode n : t)
            if (GBUFFNodePosition(grid, n).z > grid->basez) return true;
        return false;
    };
    std::string text = "SOLID\n";
    for (const RefTri& t : tris) {
        if (!above(t)) continue;
        Point3 p0 = raised(t[0]), p1 = raised(t[1]), p2 = raised(t[2]);
        if ((p1.x - p0.x) * (p2.y - p0.y) - (p1.y - p0.y) * (p2.x - p0.x) < 0) std::swap(p1, p2);
        text += refFacet(p0, p1, p2);
    }
    std::map<std::pair<long, long>, int> uses, standingUses;
    auto edge = [&](GBuffNode p, GBuffNode q) {
        const long a = long(p.i) * grid->ny + p.j, b = long(q.i) * grid->ny + q.j;
        return std::make_pair(std::min(a, b), std::max(a, b));
    };
    auto onBase = [&](GBuffNode n) { return !(GBUFFNodePosition(grid, n).z > grid->basez); };
    for (const RefTri& t : tris)
        if (above(t))
            for (int k = 0; k < 3; ++k) ++standingUses[edge(t[k], t[(k + 1) % 3])];
    // A bottom beside an edge on the base that two standing triangles share is cut in two at the edge's middle.
    for (const RefTri& t : tris) {
        if (!above(t)) continue;
        int cut = -1;
        for (int k = 0; k < 3; ++k)
            if (onBase(t[k]) && onBase(t[(k + 1) % 3]) && standingUses[edge(t[k], t[(k + 1) % 3])] == 2) cut = k;
        if (cut < 0) {
            text += refFacet(based(t[0]), based(t[2]), based(t[1]));
            continue;
        }
        const Point3 p = based(t[cut]), q = based(t[(cut + 1) % 3]), x = based(t[(cut + 2) % 3]);
        const Point3 m{(p.x + q.x) / 2, (p.y + q.y) / 2, grid->basez};
        text += refFacet(p, x, m) + refFacet(m, x, q);
    }
    for (const RefTri& t : tris)
        for (int k = 0; k < 3; ++k) ++uses[edge(t[k], t[(k + 1) % 3])];
    for (const RefTri& t : tris)
        for (int k = 0; k < 3; ++k) {
            const GBuffNode p = t[k], q = t[(k + 1) % 3];
            if (uses[edge(p, q)] != 1) continue;
            const Point3 pTop = raised(p), qTop = raised(q), pBase = based(p), qBase = based(q);
            if (qTop.z > qBase.z) text += refFacet(pBase, qBase, qTop);
            if (pTop.z > pBase.z) text += refFacet(pBase, qTop, pTop);
        }
    return text + "ENDSOLID\n";
}

// Heights that make the block rule take every branch: level plateaus and planes (two triangles a block), a
// plane on one half of a block and not the other (two and four), bumps (eight), ground on and below the base,
// and values that no short decimal writes.
double mixedHeight(int i, int j, unsigned seed)
{
    unsigned state = (unsigned(i) * 73856093u) ^ (unsigned(j) * 19349663u) ^ (seed * 83492791u);
    state = state * 1103515245u + 12345u;
    const int zone = (i / 5 + 2 * (j / 4) + int(seed)) % 5;
    switch (zone) {
    case 0: return 2.5;                                                        // plateau
    case 1: return 0.75 + 0.125 * i - 0.0625 * j;                              // plane
    case 2: return j % 2 == 0 ? 1.0 + 0.25 * i : 3.0 + 0.1 * (state >> 24);    // rows alternately plane and rough
    case 3: return (state >> 20) % 3 == 0 ? 0.0 : -1.0 + (state >> 24) / 51.0; // on or below the base, some up
    default: return 1.0 + std::sin(i * 0.7) * std::cos(j * 1.3) + (state >> 28) * 1e-3; // rough
    }
}

TEST(StlText, TextIsByteForByteThatOfTheFirstWriter)
{
    struct Row {
        const char* what;
        int nx, ny;
        double cell;
        unsigned seed;
        int i0, i1, j0, j1;
    };
    const Row rows[] = {
        {"whole grid, even", 41, 33, 0.2, 1, 0, 40, 0, 32},
        {"whole grid, odd columns and rows", 40, 32, 0.25, 2, 0, 39, 0, 31},
        {"inner window, odd columns", 37, 29, 0.5, 3, 3, 30, 2, 26},
        {"inner window, odd rows", 37, 29, 0.5, 4, 2, 32, 1, 26},
        {"one column of blocks", 25, 25, 1.0, 5, 4, 6, 0, 24},
        {"one row of cells", 25, 25, 1.0, 6, 0, 24, 7, 8},
        {"three cells a side", 12, 12, 0.1, 7, 5, 8, 5, 8},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        OwnedGrid grid(makeGrid(r.nx, r.ny, r.cell, -4.25, 1.5, 0.5,
                                [&](int i, int j) { return 0.5 + mixedHeight(i, j, r.seed); }));
        TextFile out;
        ASSERT_EQ(GBUFFWriteStlText(out.get(), grid, r.i0, r.i1, r.j0, r.j1), KRT_OK);
        const std::string want = referenceSolid(grid, r.i0, r.i1, r.j0, r.j1);
        ASSERT_GT(want.size(), 1000u) << "the grid stands above its base";
        EXPECT_TRUE(out.text() == want)
            << "first difference at byte "
            << std::mismatch(want.begin(), want.end(), out.text().begin(), out.text().end()).first - want.begin();
    }
    // Spacings that run the other way: the facets keep facing up.
    OwnedGrid turned(makeGrid(21, 17, 0.5, 0, 0, 0.5, [](int i, int j) { return 0.5 + mixedHeight(i, j, 9); }));
    turned->dx = -0.5;
    TextFile out;
    ASSERT_EQ(GBUFFWriteStlText(out.get(), turned, 0, 20, 0, 16), KRT_OK);
    EXPECT_TRUE(out.text() == referenceSolid(turned, 0, 20, 0, 16));
    // Cells ten million times longer than wide: each bottom's normal is worked out on its own.
    turned->dy = 0.5e-7;
    TextFile thin;
    ASSERT_EQ(GBUFFWriteStlText(thin.get(), turned, 0, 20, 0, 16), KRT_OK);
    EXPECT_TRUE(thin.text() == referenceSolid(turned, 0, 20, 0, 16));
}

TEST(StlText, RaisedAreasThatMeetOnTheBaseShareNoEdgeAmongFourFacets)
{
    // Raised ground on either side of nodes on the base: the triangles on both sides stand, and the edges between
    // them lie on the base. Each such edge belongs to the two tops alone; the bottoms still close the solid.
    struct Row {
        const char* what;
        int nx, ny;
        double (*height)(int i, int j);
        int sharedEdges; // base edges with a standing triangle on either side
    };
    const Row rows[] = {
        {"a column of nodes on the base between raised ground", 5, 4,
         [](int i, int) { return i == 2 ? 0.0 : 1.0 + 0.25 * i; }, 3},
        {"a row of nodes on the base, with ground below it on one side", 6, 7,
         [](int i, int j) {
             if (j == 3) return 0.0;
             return j == 6 && i > 2 ? -1.0 : 2.0 - 0.5 * (i % 2);
         },
         5},
        {"a cell whose raised corners touch only across its diagonal", 3, 3,
         [](int i, int j) { return (i == 0 && j == 0) || (i == 1 && j == 1) ? 1.0 : 0.0; }, 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        OwnedGrid grid(makeGrid(r.nx, r.ny, 0.5, 2, -1, 0, r.height));
        TextFile out;
        ASSERT_EQ(GBUFFWriteStlText(out.get(), grid, 0, r.nx - 1, 0, r.ny - 1), KRT_OK);
        const std::vector<Facet> facets = parseStl(out.text());
        expectClosedSolid(facets, false);
        const double want = volumeUnderGrid(grid, 0, r.nx - 1, 0, r.ny - 1);
        EXPECT_NEAR(signedVolume(facets), want, 1e-12 * want);
        // Tops and walls have their corners at nodes, each above the base at the node's own height; only bottoms
        // lie wholly on the base.
        int base = 0;
        for (const Facet& f : facets) {
            bool onBase = true;
            for (const Point3& c : f.corner) onBase = onBase && c.z == grid->basez;
            if (onBase) {
                ++base;
                continue;
            }
            for (const Point3& c : f.corner) {
                const double i = (c.x - 2) / 0.5, j = (c.y + 1) / 0.5;
                ASSERT_EQ(i, std::round(i));
                ASSERT_EQ(j, std::round(j));
                if (c.z != grid->basez) {
                    EXPECT_EQ(c.z, r.height(int(i), int(j)));
                }
            }
        }
        // Each shared edge cuts the two bottoms beside it in two.
        std::vector<RefTri> standing;
        for (const RefTri& t : refCoveringTriangles(grid, 0, r.nx - 1, 0, r.ny - 1)) {
            bool stands = false;
            for (GBuffNode n : t) stands = stands || GBUFFNodePosition(grid, n).z > grid->basez;
            if (stands) standing.push_back(t);
        }
        EXPECT_EQ(base, int(standing.size()) + 2 * r.sharedEdges);
    }
}

TEST(StlText, CountedFacetsAreThoseWritten)
{
    OwnedGrid grid(makeGrid(19, 15, 0.5, 0, 0, 0.5, [](int i, int j) { return 0.5 + mixedHeight(i, j, 11); }));
    TextFile out;
    int64_t facets = -1;
    ASSERT_EQ(GBUFFWriteStlTextCounted(out.get(), grid, 0, 18, 0, 14, &facets), KRT_OK);
    EXPECT_EQ(facets, int64_t(parseStl(out.text()).size()));
    EXPECT_GT(facets, 0);
    int64_t none = -1;
    EXPECT_EQ(GBUFFWriteStlTextCounted(out.get(), grid, 0, 19, 0, 14, &none), KRT_ERR_ARG);
    EXPECT_EQ(none, 0);
}

TEST(StlText, NumbersAreWrittenAsTheCLocalesExponentForm)
{
    const double values[] = {0.0, 1.0, -2.5, 123456789.0, 1e-300, -7.77777777e-5, -1e15, 0.1};
    for (double v : values) {
        OwnedGrid grid(makeGrid(2, 2, 1.0, v, 0, 0, [](int, int) { return 1.0; }));
        TextFile out;
        ASSERT_EQ(GBUFFWriteStlFacet(out.get(), grid, {0, 0}, {1, 0}, {0, 1}), KRT_OK);
        char want[64];
        std::snprintf(want, sizeof want, "     VERTEX   %e %e %e\n", grid->range[0], 0.0, 1.0);
        EXPECT_NE(out.text().find(want), std::string::npos) << want << " in\n" << out.text();
    }
}

TEST(StlFacet, WrittenFacingUpOrNotAtAll)
{
    OwnedGrid grid(makeGrid(3, 3, 1.0, 0, 0, 1.0, [](int i, int j) { return i + j == 0 ? 1.0 : 2.0 + i; }));
    TextFile out;
    // Clockwise seen from +z: written the other way round.
    ASSERT_EQ(GBUFFWriteStlFacet(out.get(), grid, {0, 0}, {0, 1}, {1, 0}), KRT_OK);
    const std::vector<Facet> facets = parseStl("SOLID\n" + out.text() + "ENDSOLID\n");
    ASSERT_EQ(facets.size(), 1u);
    EXPECT_GT(facets[0].normal.z, 0.0);
    EXPECT_EQ(facets[0].key[0], "0.000000e+00 0.000000e+00 1.000000e+00");
    EXPECT_EQ(facets[0].key[1], "1.000000e+00 0.000000e+00 3.000000e+00");
    // On the base (node (0, 0) only) or below it: nothing.
    setHeight(grid, 0, 1, 0.5);
    setHeight(grid, 1, 0, 1.0);
    TextFile none;
    EXPECT_EQ(GBUFFWriteStlFacet(none.get(), grid, {0, 0}, {0, 1}, {1, 0}), KRT_OK);
    EXPECT_EQ(none.text(), "");
    EXPECT_EQ(GBUFFWriteStlFacet(none.get(), grid, {0, 0}, {0, 3}, {1, 0}), KRT_ERR_ARG);
    EXPECT_EQ(GBUFFWriteStlFacet(none.get(), nullptr, {0, 0}, {0, 1}, {1, 0}), KRT_ERR_ARG);
    EXPECT_EQ(GBUFFWriteStlFacet(nullptr, grid, {0, 0}, {0, 1}, {1, 0}), KRT_ERR_ARG);
}

TEST(StlText, BadArgumentsWriteNothing)
{
    OwnedGrid grid(makeGrid(4, 4, 1.0, 0, 0, 0, [](int, int) { return 1.0; }));
    TextFile out;
    struct Row {
        int i0, i1, j0, j1;
    };
    for (const Row r : {Row{-1, 3, 0, 3}, Row{0, 4, 0, 3}, Row{0, 3, 0, 4}, Row{2, 1, 0, 3}, Row{0, 3, 3, 2}})
        EXPECT_EQ(GBUFFWriteStlText(out.get(), grid, r.i0, r.i1, r.j0, r.j1), KRT_ERR_ARG);
    EXPECT_EQ(GBUFFWriteStlText(out.get(), nullptr, 0, 3, 0, 3), KRT_ERR_ARG);
    EXPECT_EQ(GBUFFWriteStlText(nullptr, grid, 0, 3, 0, 3), KRT_ERR_ARG);
    EXPECT_EQ(out.text(), "");
    // A one-node window holds no cells.
    EXPECT_EQ(GBUFFWriteStlText(out.get(), grid, 2, 2, 1, 1), KRT_OK);
    EXPECT_EQ(out.text(), "SOLID\nENDSOLID\n");
}

TEST(StlText, WriteFailuresAreReported)
{
    OwnedGrid grid(makeGrid(5, 5, 1.0, 0, 0, 0, [](int, int) { return 1.0; }));
    // A stream opened for reading refuses every write.
    std::FILE* readOnly = std::fopen("/proc/self/cmdline", "r");
    ASSERT_NE(readOnly, nullptr);
    EXPECT_EQ(GBUFFWriteStlText(readOnly, grid, 0, 4, 0, 4), KRT_ERR_WRITE_TEXT);
    EXPECT_EQ(GBUFFWriteStlFacet(readOnly, grid, {0, 0}, {1, 0}, {0, 1}), KRT_ERR_WRITE_TEXT);
    std::fclose(readOnly);
    // A full device: the failure shows when the buffered text is flushed.
    std::FILE* full = std::fopen("/dev/full", "w");
    if (!full) GTEST_SKIP() << "no /dev/full";
    EXPECT_EQ(GBUFFWriteStlText(full, grid, 0, 4, 0, 4), KRT_ERR_WRITE_TEXT);
    std::fclose(full);
}

} // namespace
