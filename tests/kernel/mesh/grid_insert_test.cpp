// Filing edges, triangles and tool offsets into the entity grid: every cell
// a filed entity's plan shape meets lists it, once, and no cell lists it out
// of reach; the z bounds, the border cells and the refusals.

#include "kernel/mesh/grid_insert.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <utility>
#include <vector>

#include "kernel/curves/grid_cells.h"
#include "kernel/foundation/point_math.h"
#include "kernel/mesh/entity_grid.h"
#include "kernel/mesh/mesh_query.h"
#include "offsets_fixture.h"

namespace {

using namespace offsettest;

constexpr int kAllKinds =
    GRID_VERTICES | GRID_EDGES | GRID_TRIANGLES | GRID_TRI_OFFSETS | GRID_EDGE_OFFSETS | GRID_VERTEX_OFFSETS;

// True when the convex plan polygon (or segment, two corners) meets the closed square of centre c.
bool meetsSquare(const std::vector<Point3>& poly, const Point3& c, double half)
{
    // The corners go round in order, so corner m and corner (m + 1) % 4 always bound a side.
    const Point3 sq[4] = {{c.x - half, c.y - half, 0},
                          {c.x + half, c.y - half, 0},
                          {c.x + half, c.y + half, 0},
                          {c.x - half, c.y + half, 0}};
    // Three tests together cover the ways to meet: a corner of the shape in the square, a corner
    // of the square in the shape, or crossing sides. The first alone finds a shape lying wholly
    // inside the square, the second a square wholly inside the shape.
    for (const Point3& p : poly)
        if (std::fabs(p.x - c.x) <= half && std::fabs(p.y - c.y) <= half) return true;
    if (poly.size() >= 3)
        for (const Point3& s : sq)
            for (size_t k = 2; k < poly.size(); ++k) {
                // A fan from the first corner, which covers the polygon exactly only because it is
                // convex.
                const Point3 t[3] = {poly[0], poly[k - 1], poly[k]};
                if (inTriangle(s, t)) return true;
            }
    // The wrap closes the polygon; for a two-point segment it just tests the same side again in
    // reverse.
    for (size_t k = 0; k < poly.size(); ++k)
        for (int m = 0; m < 4; ++m)
            if (segmentsMeet(poly[k], poly[(k + 1) % poly.size()], sq[m], sq[(m + 1) % 4])) return true;
    return false;
}

double squareDistance(const Point3& p, const Point3& c, double half)
{
    // Zero along an axis where the point lies within the square's span. With a centre at the
    // origin and a half side of 0.5, the point (2, 0.3) gives 1.5 and 0, so 1.5.
    const double dx = std::max(0.0, std::fabs(p.x - c.x) - half), dy = std::max(0.0, std::fabs(p.y - c.y) - half);
    return std::hypot(dx, dy);
}

// Every (kind, entity) the grid lists, with the cells listing it (repeats kept).
std::map<std::pair<int, void*>, std::vector<int>> listings(const SpatialGrid* grid)
{
    std::map<std::pair<int, void*>, std::vector<int>> out;
    // Vertices are left out, so a grid that also carries them does not upset the comparison with
    // the admitted entities.
    for (int kind : {GRID_EDGES, GRID_TRIANGLES, GRID_TRI_OFFSETS, GRID_EDGE_OFFSETS, GRID_VERTEX_OFFSETS})
        for (int i = 0; i < grid->nx; ++i)
            for (int j = 0; j < grid->ny; ++j) {
                // Null when the grid does not carry the kind, which the loop below takes as an
                // empty list.
                ChunkPtrArray* list = SGRIDCellList(grid, i, j, kind);
                for (int k = 0; list && k < list->count; ++k)
                    out[{kind, ARRChunkPtrGetAt(list, k)}].push_back(i * grid->ny + j);
            }
    return out;
}

TEST(GridInsert, EveryCellAFiledShapeMeetsListsItOnce)
{
    // A fixed seed, so a failing trial comes back the same on the next run.
    std::mt19937 rng(41);
    for (int trial = 0; trial < 3; ++trial) {
        NewPart part;
        Mesh* a = part.add(terrain(rng, 9, 7, 0, 0, 0.8, 0, 3));
        Mesh* b = part.add(terrain(rng, 5, 6, 2.3, -1.1, 0.9, 1, 2));
        ASSERT_TRUE(a && b);
        // One triangle and one edge deleted: never filed.
        a->triangles[3].flags |= MESH_TRIANGLE_FLAGGED;
        OwnedCutter ball;
        makeBall(0.3 + 0.3 * trial, &ball);
        // The offsets have to be built before SGRIDPrepare, which files what it finds on the
        // meshes at that moment.
        ASSERT_EQ(MOFFBuild(0.02, ball.t, a, &a->offsets), KRT_OK);
        ASSERT_EQ(MOFFBuild(0.02, ball.t, b, &b->offsets), KRT_OK);
        OwnedSpatialGrid grid;
        // Ball and cell grow together over the trials: 0.3 with 0.45, 0.6 with 0.7, 0.9 with 0.95.
        ASSERT_EQ(SGRIDPrepare(kAllKinds, part.p, &part.p->box, 0.45 + 0.25 * trial, &grid.g), KRT_OK);
        const auto listed = listings(grid.g);
        const double c = grid->cell, reach = SGRIDCellReach(grid.g);

        // What should be filed, by kind.
        std::vector<std::pair<int, void*>> admitted;
        for (Mesh* m : {a, b}) {
            // An edge is filed only when it carries an offset, so the flag decides here and not
            // the mere presence of the edge.
            for (int k = 0; k < m->edgecount; ++k)
                if (m->edges[k].flags & MESH_EDGE_HAS_OFFSET) admitted.push_back({GRID_EDGES, &m->edges[k]});
            for (int k = 0; k < m->trianglecount; ++k)
                if (MESHIsLiveTriangle(&m->triangles[k])) admitted.push_back({GRID_TRIANGLES, &m->triangles[k]});
            for (int k = 0; k < m->offsets->triangleOffsets->count; ++k) {
                auto* o = static_cast<TriangleOffset*>(ARRChunkGetAt(m->offsets->triangleOffsets, k));
                if (!MESHIsLiveTriangle(o->triangle)) continue;
                // Triangle offsets are the one kind checked against the z range here, as they can
                // lie outside the box of the part. Touching either bound still counts as inside.
                double lo = HUGE_VAL, hi = -HUGE_VAL;
                for (const Point3& p : shapeOf(GRID_TRI_OFFSETS, o)) {
                    lo = std::min(lo, p.z);
                    hi = std::max(hi, p.z);
                }
                if (lo <= grid->zmax && hi >= grid->zmin) admitted.push_back({GRID_TRI_OFFSETS, o});
            }
            // Edge and vertex offsets are expected whatever their height, so no z test is made.
            for (int k = 0; k < m->offsets->edgeOffsets->count; ++k)
                admitted.push_back({GRID_EDGE_OFFSETS, ARRChunkGetAt(m->offsets->edgeOffsets, k)});
            for (int k = 0; k < m->offsets->vertexOffsets->count; ++k)
                admitted.push_back({GRID_VERTEX_OFFSETS, ARRChunkGetAt(m->offsets->vertexOffsets, k)});
        }
        // Equal sizes alone could hide one entity missing and another too many. An admitted entity
        // without listings has no cells below and fails at the first cell its shape meets.
        EXPECT_EQ(listed.size(), admitted.size()) << "only admitted entities are filed";
        for (const auto& [kind, entity] : admitted) {
            const auto found = listed.find({kind, entity});
            std::vector<int> cells = found == listed.end() ? std::vector<int>{} : found->second;
            // Both adjacent_find, which spots a repeated cell, and binary_search further down rely
            // on this order.
            std::sort(cells.begin(), cells.end());
            EXPECT_EQ(std::adjacent_find(cells.begin(), cells.end()), cells.end()) << "kind " << kind << " twice";
            const std::vector<Point3> shape = shapeOf(kind, entity);
            // Cast for every kind but read only for vertex offsets; for the others it does not
            // point at a disc.
            auto* disc = static_cast<VertexOffset*>(entity);
            for (int i = 0; i < grid->nx; ++i)
                for (int j = 0; j < grid->ny; ++j) {
                    const Point3 centre = SGRIDCellCentre(grid.g, i, j);
                    const bool isListed = std::binary_search(cells.begin(), cells.end(), i * grid->ny + j);
                    // A disc meets the cell when the closed square comes within its radius, so its
                    // distance is measured to the square and not to the centre.
                    const bool meets = kind == GRID_VERTEX_OFFSETS ? squareDistance({disc->centreX, disc->centreY, 0},
                                                                                    centre, c / 2) <= disc->radius
                                                                   : meetsSquare(shape, centre, c / 2);
                    if (meets) {
                        EXPECT_TRUE(isListed) << "kind " << kind << " cell " << i << "," << j;
                    }
                    // Triangles are filed by their plan box, so a cell at a corner of that box may
                    // be listed far from the triangle itself and has no upper bound on its
                    // distance.
                    if (!isListed || kind == GRID_TRIANGLES) continue;
                    // A listed cell lies within reach of the shape.
                    const double d = kind == GRID_VERTEX_OFFSETS
                                         ? std::hypot(centre.x - disc->centreX, centre.y - disc->centreY) - disc->radius
                                     : shape.size() == 2 ? planDistance(centre, shape[0], shape[1])
                                                         : polygonSegmentDistance(shape, centre, centre);
                    // The distance runs from the cell centre to the rim of a disc, to a segment or
                    // to a polygon; passing the centre twice makes the polygon call measure from a
                    // point. The 1e-9 absorbs rounding.
                    EXPECT_LE(d, reach + 1e-9) << "kind " << kind << " cell " << i << "," << j;
                }
        }
    }
}

// A grid over (0, 0)..(4, 4) with cells of 1: x and y from -1 to 5, z range 0..1 as given.
struct SmallGrid {
    NewPart part;
    OwnedSpatialGrid grid;
    SmallGrid(int kinds = kAllKinds)
    {
        // Cell i spans i - 1 to i both ways, which makes 6 by 6 cells with the border. EXPECT is
        // used because a fatal ASSERT returns from the function, which a constructor does not
        // allow.
        const Box box{{0, 0, 0, 4, 4, 1}};
        const double zrange[2] = {0, 1};
        EXPECT_EQ(SGRIDCreate(kinds, part.p, &box, 1, zrange, &grid.g), KRT_OK);
    }
    int count(int kind) const
    {
        // Counts listings and not entities: one triangle listed in nine cells adds nine. The shift
        // turns a list index into its kind bit.
        int n = 0;
        for (int c = 0; c < grid->ncells; ++c)
            for (int k = 0; k < GRID_LIST_COUNT; ++k)
                if (grid->cells[c].lists[k] && (1 << (4 * k)) == kind) n += grid->cells[c].lists[k]->count;
        return n;
    }
    bool listedIn(int kind, int i, int j, const void* entity) const
    {
        // A cell outside the grid or a kind it does not carry gives a null list and so false.
        ChunkPtrArray* list = SGRIDCellList(grid.g, i, j, kind);
        for (int k = 0; list && k < list->count; ++k)
            if (ARRChunkPtrGetAt(list, k) == entity) return true;
        return false;
    }
};

TEST(GridInsert, ZBoundsBordersAndRefusals)
{
    // Triangles: one touching z maximum exactly is filed, one just above is not.
    {
        // Each block makes its own grid, so its counts start from zero.
        SmallGrid g;
        OwnedMesh touching(finalised({{{1, 1, 1}, {2, 1, 1}, {1, 2, 3}}}));
        OwnedMesh above(finalised({{{1, 1, 1.001}, {2, 1, 2}, {1, 2, 3}}}));
        OwnedMesh below(finalised({{{1, 1, -2}, {2, 1, -0.001}, {1, 2, -1}}}));
        ASSERT_TRUE(touching.m && above.m && below.m);
        EXPECT_EQ(SGRIDAddTriangle(g.grid.g, &touching->triangles[0]), KRT_OK);
        EXPECT_EQ(SGRIDAddTriangle(g.grid.g, &above->triangles[0]), KRT_OK);
        EXPECT_EQ(SGRIDAddTriangle(g.grid.g, &below->triangles[0]), KRT_OK);
        EXPECT_TRUE(g.listedIn(GRID_TRIANGLES, 2, 2, &touching->triangles[0]));
        // The plan box 1..2 x 1..2 touches cells 1 to 3 each way.
        EXPECT_EQ(g.count(GRID_TRIANGLES), 9);
    }
    // An edge without an edge offset is never filed; with one, it is, in cells near it.
    {
        SmallGrid g;
        MeshVertex v[2] = {{0.5, 0.5, 0.5, nullptr, 0, 1, 0}, {3.5, 0.5, 0.5, nullptr, 0, 1, 0}};
        MeshEdge e = edgeOf(&v[0], &v[1]);
        EXPECT_EQ(SGRIDAddEdge(g.grid.g, &e), KRT_OK);
        EXPECT_EQ(g.count(GRID_EDGES), 0);
        // Set by hand without any offset record: filing the edge goes by the flag alone.
        e.flags |= MESH_EDGE_HAS_OFFSET;
        EXPECT_EQ(SGRIDAddEdge(g.grid.g, &e), KRT_OK);
        EXPECT_GT(g.count(GRID_EDGES), 0);
        // The deleted flag wins over the offset flag, and the call still returns KRT_OK.
        e.flags |= MESH_EDGE_DELETED;
        const int before = g.count(GRID_EDGES);
        EXPECT_EQ(SGRIDAddEdge(g.grid.g, &e), KRT_OK);
        EXPECT_EQ(g.count(GRID_EDGES), before);
    }
    // Edge and vertex offsets whatever their z; a radius-0 disc on a cell centre lands in that cell.
    {
        SmallGrid g;
        // A height of 50 is far above the z maximum of 1, which would keep a triangle out.
        MeshVertex v[2] = {{0.5, 0.5, 50, nullptr, 0, 1, 0}, {3.5, 0.5, 50, nullptr, 0, 1, 0}};
        MeshEdge e = edgeOf(&v[0], &v[1]);
        EdgeOffset rect{&e, 0, 3, -0.2f, 0.2f};
        EXPECT_EQ(SGRIDAddEdgeOffset(g.grid.g, &rect), KRT_OK);
        EXPECT_TRUE(g.listedIn(GRID_EDGE_OFFSETS, 1, 1, &rect));
        // With no radius the disc is a single point, so its own cell must be found by a test that
        // accepts a distance of zero.
        VertexOffset disc{&v[0], 1.5f, 2.5f, 0.0f}; // the centre of cell (2, 3)
        EXPECT_EQ(SGRIDAddVertexOffset(g.grid.g, &disc), KRT_OK);
        EXPECT_TRUE(g.listedIn(GRID_VERTEX_OFFSETS, 2, 3, &disc));
    }
    // Beyond x maximum: an empty range; less than a cell below x minimum: still column 0.
    {
        SmallGrid g;
        MeshVertex v{0, 0, 0, nullptr, 0, 1, 0};
        // Its left rim is at 5.4, beyond the x maximum of 5, so nothing is listed and the call
        // still succeeds.
        VertexOffset beyond{&v, 5.5f, 2.5f, 0.1f};
        // Its right rim is at -1.2, short of the grid's edge at -1, yet the disc is listed in the
        // border column.
        VertexOffset under{&v, -1.5f, 2.5f, 0.3f};
        EXPECT_EQ(SGRIDAddVertexOffset(g.grid.g, &beyond), KRT_OK);
        EXPECT_EQ(g.count(GRID_VERTEX_OFFSETS), 0);
        EXPECT_EQ(SGRIDAddVertexOffset(g.grid.g, &under), KRT_OK);
        EXPECT_TRUE(g.listedIn(GRID_VERTEX_OFFSETS, 0, 3, &under));
    }
    // Refusals: missing records, and a kind the grid does not carry.
    {
        SmallGrid g(GRID_TRIANGLES);
        MeshVertex v{1.5, 1.5, 0, nullptr, 0, 1, 0};
        VertexOffset disc{&v, 1.5f, 1.5f, 0.2f};
        VertexOffset orphan{nullptr, 1.5f, 1.5f, 0.2f};
        EdgeOffset noEdge{nullptr, 0, 1, 0, 1};
        // The record is sound; the error comes from the grid, which carries triangles only.
        EXPECT_EQ(SGRIDAddVertexOffset(g.grid.g, &disc), KRT_ERR_ARG);
        EXPECT_EQ(SGRIDAddVertexOffset(g.grid.g, &orphan), KRT_ERR_ARG);
        EXPECT_EQ(SGRIDAddVertexOffset(nullptr, &disc), KRT_ERR_ARG);
        EXPECT_EQ(SGRIDAddEdgeOffset(g.grid.g, &noEdge), KRT_ERR_ARG);
        EXPECT_EQ(SGRIDAddEdgeOffset(g.grid.g, nullptr), KRT_ERR_ARG);
        // For edges, triangles and triangle offsets a null entity means nothing to do, while the
        // edge and vertex offset calls report it as an error.
        EXPECT_EQ(SGRIDAddEdge(g.grid.g, nullptr), KRT_OK);
        EXPECT_EQ(SGRIDAddTriangle(nullptr, nullptr), KRT_OK);
        EXPECT_EQ(SGRIDAddTriangleOffset(g.grid.g, nullptr), KRT_OK);
        // The same call failed above for the missing kind. A deleted vertex is passed over before
        // the kind is looked at, so now it succeeds.
        v.flags |= MESH_VERTEX_DELETED;
        EXPECT_EQ(SGRIDAddVertexOffset(g.grid.g, &disc), KRT_OK);
    }
}

TEST(GridInsert, OffsetFillersPassOverMeshesWithoutOffsets)
{
    std::mt19937 rng(3);
    NewPart part;
    Mesh* with = part.add(terrain(rng, 3, 3, 0, 0, 1, 0, 1));
    Mesh* without = part.add(terrain(rng, 3, 3, 0, 0, 1, 0, 1));
    ASSERT_TRUE(with && without);
    OwnedCutter ball;
    makeBall(0.5, &ball);
    // Only the first mesh gets offsets, so the fillers meet a mesh that has none and must go on
    // without an error.
    ASSERT_EQ(MOFFBuild(0.01, ball.t, with, &with->offsets), KRT_OK);
    OwnedSpatialGrid grid;
    ASSERT_EQ(SGRIDPrepare(kAllKinds, part.p, &part.p->box, 1, &grid.g), KRT_OK);
    for (const auto& [key, cells] : listings(grid.g)) {
        if (key.first == GRID_TRI_OFFSETS) {
            // The triangles of a mesh lie in one array, so an address within it shows which mesh
            // the offset came from.
            const MeshTriangle* t = static_cast<TriangleOffset*>(key.second)->triangle;
            EXPECT_TRUE(t >= with->triangles && t < with->triangles + with->trianglecount);
        }
        EXPECT_FALSE(cells.empty());
    }
    // A missing mesh or grid is accepted as nothing to file.
    EXPECT_EQ(SGRIDAddMeshTriangleOffsets(nullptr, grid.g), KRT_OK);
    EXPECT_EQ(SGRIDAddMeshEdges(part.p, nullptr), KRT_OK);
}

} // namespace
