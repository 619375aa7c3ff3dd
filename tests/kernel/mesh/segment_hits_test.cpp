// Entities and tool offsets near a plan segment: nothing that meets the
// segment is missed, nothing is recorded twice or from far away, and no
// visit mark outlives a query.

#include "kernel/mesh/segment_hits.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "kernel/curves/grid_cells.h"
#include "kernel/foundation/array.h"
#include "kernel/mesh/entity_grid.h"
#include "kernel/mesh/mesh_query.h"
#include "offsets_fixture.h"

namespace {

using namespace offsettest;

// Six kinds in all; the first test expects to meet each of them at least once, so a change here
// must be matched by the count it checks.
constexpr int kAllHitKinds =
    GRID_VERTICES | GRID_EDGES | GRID_TRIANGLES | GRID_TRI_OFFSETS | GRID_EDGE_OFFSETS | GRID_VERTEX_OFFSETS;

// Owns a list sized for GridHit records. Copying is deleted because two copies would free the same
// array. The index given to at() is not checked, so it must stay below a->count.
struct Hits {
    ElemArray* a = nullptr;
    Hits() { EXPECT_EQ(ARRCreate(sizeof(GridHit), 16, 16, &a), KRT_OK); }
    Hits(const Hits&) = delete;
    Hits& operator=(const Hits&) = delete;
    ~Hits() { ARRFree(a); }
    const GridHit* at(int k) const { return static_cast<const GridHit*>(a->data) + k; }
};

// True when no entity of the meshes carries a query mark.
bool noMarks(const std::vector<Mesh*>& meshes)
{
    // The arrays are scanned whole, deleted and unused entities included, so a mark left on one of
    // those is found too. Triangles carry their offset mark under a different bit from vertices
    // and edges.
    for (const Mesh* m : meshes) {
        for (int k = 0; k < m->vertexcount; ++k)
            if (m->vertices[k].flags & (MESH_MARK | MESH_OFFSET_MARK)) return false;
        for (int k = 0; k < m->edgecount; ++k)
            if (m->edges[k].flags & (MESH_MARK | MESH_OFFSET_MARK)) return false;
        for (int k = 0; k < m->trianglecount; ++k)
            if (m->triangles[k].flags & (MESH_MARK | MESH_TRIANGLE_OFFSET_MARK)) return false;
    }
    return true;
}

// A part of two random height fields with offsets for a ball, and a grid of every kind over it.
struct HitScene {
    // Members are destroyed in reverse order, so the grid goes before the part it was prepared
    // over. The checks in the constructor cannot abort a test, which is why each test first
    // asserts that grid.g is not null.
    NewPart part;
    OwnedCutter ball;
    OwnedSpatialGrid grid;
    std::vector<Mesh*> meshes;
    explicit HitScene(std::mt19937& rng)
    {
        meshes.push_back(part.add(terrain(rng, 8, 8, 0, 0, 0.7, 0, 0.6)));
        meshes.push_back(part.add(terrain(rng, 5, 4, 1.9, 2.3, 0.8, 0.2, 0.9)));
        // Set before the offsets and the grid are built, so both steps meet a triangle that is out
        // of use.
        meshes[0]->triangles[5].flags |= MESH_TRIANGLE_FLAGGED;
        makeBall(0.35, &ball);
        // The offsets have to exist before the grid is prepared, since three of the kinds it files
        // are offsets.
        for (Mesh* m : meshes) EXPECT_EQ(MOFFBuild(0.01, ball.t, m, &m->offsets), KRT_OK);
        EXPECT_EQ(SGRIDPrepare(kAllHitKinds, part.p, &part.p->box, 0.5, &grid.g), KRT_OK);
    }
};

// Plan distance from an entity's shape to segment ab.
double distanceTo(int kind, void* entity, const Point3& a, const Point3& b)
{
    // A vertex offset is a disc in plan. With its centre 0.2 from the segment and a radius of 0.35
    // the difference is -0.15, raised to 0: the segment meets the disc.
    if (kind == GRID_VERTEX_OFFSETS) {
        auto* o = static_cast<VertexOffset*>(entity);
        return std::max(0.0, planDistance({o->centreX, o->centreY, 0}, a, b) - o->radius);
    }
    const std::vector<Point3> shape = shapeOf(kind, entity);
    return shape.size() == 1 ? planDistance(shape[0], a, b) : polygonSegmentDistance(shape, a, b);
}

// Every entity the grid could record, by kind: what the query filters on, the grid's z range aside.
std::vector<std::pair<int, void*>> candidates(const HitScene& s)
{
    // Five kinds are gathered. Plain vertices are not among them and enter the checks only through
    // what the query records.
    std::vector<std::pair<int, void*>> out;
    for (Mesh* m : s.meshes) {
        for (int k = 0; k < m->edgecount; ++k)
            if (m->edges[k].flags & MESH_EDGE_HAS_OFFSET) out.push_back({GRID_EDGES, &m->edges[k]});
        for (int k = 0; k < m->trianglecount; ++k)
            if (MESHIsLiveTriangle(&m->triangles[k])) out.push_back({GRID_TRIANGLES, &m->triangles[k]});
        for (int k = 0; k < m->offsets->triangleOffsets->count; ++k) {
            // An offset outlives its triangle's use in the list, so the triangle is asked whether
            // it is still live. Edge and vertex offsets are taken unfiltered.
            auto* o = static_cast<TriangleOffset*>(ARRChunkGetAt(m->offsets->triangleOffsets, k));
            if (MESHIsLiveTriangle(o->triangle)) out.push_back({GRID_TRI_OFFSETS, o});
        }
        for (int k = 0; k < m->offsets->edgeOffsets->count; ++k)
            out.push_back({GRID_EDGE_OFFSETS, ARRChunkGetAt(m->offsets->edgeOffsets, k)});
        for (int k = 0; k < m->offsets->vertexOffsets->count; ++k)
            out.push_back({GRID_VERTEX_OFFSETS, ARRChunkGetAt(m->offsets->vertexOffsets, k)});
    }
    return out;
}

// Compares the query with a brute force search: every candidate is measured against every random
// segment, and those at distance 0 must be among the hits. The reverse check is looser, as hits
// may lie a little way off.
TEST(SegmentHits, NothingThatMeetsTheSegmentIsMissedAndEachIsRecordedOnce)
{
    std::mt19937 rng(1060);
    HitScene s(rng);
    ASSERT_NE(s.grid.g, nullptr);
    const SpatialGrid* g = s.grid.g;
    const std::vector<std::pair<int, void*>> all = candidates(s);
    // Plan boxes of the candidates, so that only those near a segment are measured.
    std::vector<Box> boxes;
    for (const auto& [kind, entity] : all) {
        // Starts inside out, so the first point sets all four plan limits. Slots 0 and 1 hold the
        // lower x and y, 3 and 4 the upper; the z slots stay 0 and are not read.
        Box box{{HUGE_VAL, HUGE_VAL, 0, -HUGE_VAL, -HUGE_VAL, 0}};
        auto grow = [&](double x, double y, double r) {
            box.v[0] = std::min(box.v[0], x - r);
            box.v[1] = std::min(box.v[1], y - r);
            box.v[3] = std::max(box.v[3], x + r);
            box.v[4] = std::max(box.v[4], y + r);
        };
        if (kind == GRID_VERTEX_OFFSETS) {
            const auto* o = static_cast<VertexOffset*>(entity);
            grow(o->centreX, o->centreY, o->radius);
        } else {
            for (const Point3& p : shapeOf(kind, entity)) grow(p.x, p.y, 0);
        }
        boxes.push_back(box);
    }
    const double reach = SGRIDCellReach(g);
    std::uniform_real_distribution<double> ux(g->xmin, g->xmax), uy(g->ymin, g->ymax), unit(0, 1);
    int recorded = 0, met = 0;
    std::set<int> kindsSeen;
    for (int trial = 0; trial < 2000; ++trial) {
        // Segments inside the grid, short and long, some of zero length.
        const Point3 a{ux(rng), uy(rng), 0};
        // Every fiftieth trial has length 0, odd trials reach up to 0.3 and the other even ones up
        // to 3. The angle t is drawn in each case.
        const double len = trial % 50 == 0 ? 0 : (trial % 2 ? 0.3 : 3) * unit(rng), t = 2 * M_PI * unit(rng);
        Point3 b{a.x + len * std::cos(t), a.y + len * std::sin(t), 0};
        // Each coordinate is clamped on its own, so a segment that would leave the grid is bent
        // back inside rather than cut at the border.
        b.x = std::clamp(b.x, g->xmin + 1e-9, g->xmax - 1e-9);
        b.y = std::clamp(b.y, g->ymin + 1e-9, g->ymax - 1e-9);
        Hits hits;
        ASSERT_EQ(SGRIDCollectSegmentHits(kAllHitKinds, &a, &b, s.grid.g, hits.a), KRT_OK);
        std::set<std::pair<int, void*>> got;
        for (int k = 0; k < hits.a->count; ++k) {
            const GridHit* h = hits.at(k);
            // The pair of kind and entity is the identity of a hit; insert reports false when the
            // same pair came before.
            EXPECT_TRUE(got.insert({h->kind, h->entity}).second) << "recorded twice, trial " << trial;
            EXPECT_EQ(h->reserved0, 0.0);
            EXPECT_EQ(h->reserved1, 0.0);
            kindsSeen.insert(h->kind);
            // Triangles are exempt from the distance limit. Other hits may be up to twice the cell
            // reach away, with 1e-9 for rounding.
            if (h->kind != GRID_TRIANGLES) {
                EXPECT_LE(distanceTo(h->kind, h->entity, a, b), 2 * reach + 1e-9)
                    << "kind " << h->kind << " trial " << trial;
            }
        }
        recorded += hits.a->count;
        for (size_t k = 0; k < all.size(); ++k) {
            const auto& [kind, entity] = all[k];
            const Box& box = boxes[k];
            // The cheap box test comes first and drops only boxes strictly apart: a segment ending
            // at x 1.2 skips a box starting at 1.5, but touching boxes go on to the exact
            // distance. What is left at distance 0 must have been recorded.
            if (std::max(a.x, b.x) < box.v[0] || std::min(a.x, b.x) > box.v[3] || std::max(a.y, b.y) < box.v[1] ||
                std::min(a.y, b.y) > box.v[4] || distanceTo(kind, entity, a, b) > 0)
                continue;
            ++met;
            EXPECT_TRUE(got.count({kind, entity})) << "missed kind " << kind << " trial " << trial;
        }
        // Fatal, because the meshes are shared by all trials and a leftover mark would carry over
        // into the next query.
        ASSERT_TRUE(noMarks(s.meshes)) << "trial " << trial;
    }
    // Keeps the loop from passing on nothing: over 2000 trials more than 2.5 entities a trial must
    // be met on average. There must also be more hits than entities met, since near ones are
    // recorded too.
    EXPECT_GT(met, 5000);
    EXPECT_GT(recorded, met);
    EXPECT_EQ(kindsSeen.size(), 6u);
}

TEST(SegmentHits, KindsAskedOnlyAndBorderCells)
{
    std::mt19937 rng(7);
    HitScene s(rng);
    ASSERT_NE(s.grid.g, nullptr);
    const Point3 a{0.5, 0.5, 0}, b{3.5, 2.0, 0};
    Hits hits;
    ASSERT_EQ(SGRIDCollectSegmentHits(GRID_EDGE_OFFSETS | GRID_VERTICES, &a, &b, s.grid.g, hits.a), KRT_OK);
    ASSERT_GT(hits.a->count, 0);
    for (int k = 0; k < hits.a->count; ++k) {
        const int kind = hits.at(k)->kind;
        EXPECT_TRUE(kind == GRID_EDGE_OFFSETS || kind == GRID_VERTICES);
        // Vertices without an offset are left out by the query, just as candidates() leaves out
        // edges without one.
        if (kind == GRID_VERTICES) {
            EXPECT_TRUE(static_cast<MeshVertex*>(hits.at(k)->entity)->flags & MESH_VERTEX_HAS_OFFSET);
        }
    }

    // A segment wholly outside the grid still examines the nearest border cells.
    const SpatialGrid* g = s.grid.g;
    // Five units left of the grid, yet level with it in y, so the nearest cells are those of the
    // left border.
    const Point3 c{g->xmin - 5, g->ymin + 2, 0}, d{g->xmin - 5, g->ymin + 2.4, 0};
    Hits outside;
    ASSERT_EQ(SGRIDCollectSegmentHits(kAllHitKinds, &c, &d, s.grid.g, outside.a), KRT_OK);
    EXPECT_EQ(outside.a->count, 0) << "border cells examined, but their centres lie beyond reach";
    // Only 0.1 outside the border this time, and the triangles filed there are now returned.
    const Point3 e{g->xmin - 0.1, g->ymin + 1.5, 0}, f{g->xmin - 0.1, g->ymin + 3.5, 0};
    Hits near;
    ASSERT_EQ(SGRIDCollectSegmentHits(GRID_TRIANGLES, &e, &f, s.grid.g, near.a), KRT_OK);
    EXPECT_GT(near.a->count, 0) << "the triangles on the part's border, filed in the border cells";
    EXPECT_TRUE(noMarks(s.meshes));
}

TEST(SegmentHits, AFailedAppendLeavesNoMarkAndBadArgumentsAreRefused)
{
    std::mt19937 rng(9);
    HitScene s(rng);
    ASSERT_NE(s.grid.g, nullptr);
    const Point3 a{0.5, 0.5, 0}, b{3.5, 2.0, 0};
    Hits hits;
    // A list whose count is corrupt refuses every append.
    hits.a->count = -1;
    EXPECT_EQ(SGRIDCollectSegmentHits(kAllHitKinds, &a, &b, s.grid.g, hits.a), KRT_ERR_ARG);
    // Restored so that the list is valid again for the refusals below and for its destructor; the
    // final count check also relies on this 0.
    hits.a->count = 0;
    EXPECT_TRUE(noMarks(s.meshes));

    ElemArray* wrong = nullptr;
    // Elements of int size cannot hold a GridHit, so the list is refused by its element size.
    ASSERT_EQ(ARRCreate(sizeof(int), 4, 4, &wrong), KRT_OK);
    EXPECT_EQ(SGRIDCollectSegmentHits(kAllHitKinds, &a, &b, s.grid.g, wrong), KRT_ERR_ARG);
    ARRFree(wrong);
    EXPECT_EQ(SGRIDCollectSegmentHits(kAllHitKinds, nullptr, &b, s.grid.g, hits.a), KRT_ERR_ARG);
    EXPECT_EQ(SGRIDCollectSegmentHits(kAllHitKinds, &a, &b, nullptr, hits.a), KRT_ERR_ARG);
    EXPECT_EQ(hits.a->count, 0);
}

TEST(SegmentHits, PrepareForSegmentCoversThePlanBoxWithTwoCellsOfHeight)
{
    std::mt19937 rng(11);
    NewPart part;
    Mesh* low = part.add(terrain(rng, 4, 4, 0, 0, 1, 0, 0.5));
    Mesh* high = part.add(terrain(rng, 4, 4, 0, 0, 1, 5, 6));
    ASSERT_TRUE(low && high);
    // The x values run downwards from a to b, and the heights 7 and -7 lie far outside the
    // expected range, which shows that the segment's own z plays no part in it.
    const Point3 a{3, 0.5, 7}, b{0.5, 3, -7};
    OwnedSpatialGrid grid;
    ASSERT_EQ(SGRIDPrepareForSegment(GRID_TRIANGLES, part.p, &a, &b, 0.5, &grid.g), KRT_OK);
    ASSERT_NE(grid.g, nullptr);
    EXPECT_DOUBLE_EQ(grid->xmin, 0.5 - 0.5);
    EXPECT_DOUBLE_EQ(grid->xmax, 3 + 0.5);
    // Two cells of 0.5 either side of z = 0 give -1 to 1, while in plan the box grows by 0.5: x
    // from 0.5 to 3 becomes 0 to 3.5.
    EXPECT_DOUBLE_EQ(grid->zmin, -1);
    EXPECT_DOUBLE_EQ(grid->zmax, 1);
    // Only the low mesh's triangles lie in the z range.
    Hits hits;
    ASSERT_EQ(SGRIDCollectSegmentHits(GRID_TRIANGLES, &a, &b, grid.g, hits.a), KRT_OK);
    ASSERT_GT(hits.a->count, 0);
    for (int k = 0; k < hits.a->count; ++k) {
        const auto* t = static_cast<const MeshTriangle*>(hits.at(k)->entity);
        // Triangles lie in one array per mesh, so the address alone tells which mesh a hit belongs
        // to.
        EXPECT_TRUE(t >= low->triangles && t < low->triangles + low->trianglecount);
    }
    EXPECT_EQ(SGRIDPrepareForSegment(GRID_TRIANGLES, part.p, nullptr, &b, 0.5, &grid.g), KRT_ERR_ARG);
}

} // namespace
