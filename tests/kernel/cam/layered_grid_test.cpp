// Layered grids (layer sizes, entities in every layer they meet, reuse,
// refusals), the tree holder and a triangle's normal.

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "kernel/cam/layered_grid.h"
#include "kernel/foundation/run_state.h"
#include "kernel/mesh/entity_grid.h"
#include "tests/kernel/cam/tree_fixture.h"

namespace {

using namespace treetest;

// Owns one layered grid for the length of a test. Tests hand &grid.g to the kernel calls as the
// out pointer, and the destructor frees whatever is there on every way out, a failed ASSERT
// included. Copying is deleted because two owners would free the same grid.
struct OwnedGrid3d {
    Grid3d* g = nullptr;
    OwnedGrid3d() = default;
    OwnedGrid3d(const OwnedGrid3d&) = delete;
    OwnedGrid3d& operator=(const OwnedGrid3d&) = delete;
    ~OwnedGrid3d() { GRID3DFree(&g); }
    Grid3d* operator->() const { return g; }
};

// The same ownership for a tree holder: the out pointer is h, and a second owner would free it
// twice.
struct OwnedHolder {
    RGrid* h = nullptr;
    OwnedHolder() = default;
    OwnedHolder(const OwnedHolder&) = delete;
    OwnedHolder& operator=(const OwnedHolder&) = delete;
    ~OwnedHolder() { RGRIDFree(&h); }
    RGrid* operator->() const { return h; }
};

// A part with one soup mesh in the box 0..10 x 0..10 x zlo..zhi.
void fillPart(PartGeom* part, std::mt19937& rng, int n, double zlo, double zhi)
{
    // The z arguments follow from the slab: 0..20 gives an extent of 19 about the middle 10. A
    // slab must be more than 1 high, or the extent drops to zero or below.
    std::vector<Tri> tris = randomTriangles(rng, n, {9, 9, zhi - zlo - 1}, 0.9, {5, 5, 0.5 * (zlo + zhi)});
    // A fatal assertion in a helper leaves only the helper, so after a failure here the calling
    // test still goes on with the part as it is.
    ASSERT_EQ(PARTAddMesh(meshtest::addTriangles(tris), part), KRT_OK);
}

// Counts how often the vertex is filed in the grid, by address and not by position. A result of 1
// means one entry in one cell; a vertex filed twice, in one cell or in two, gives 2. Cells without
// a list count as empty.
int listed(const SpatialGrid* grid, const MeshVertex* v)
{
    int n = 0;
    for (int c = 0; c < grid->ncells; ++c)
        if (ChunkPtrArray* list = grid->cells[c].lists[0])
            for (int k = 0; k < list->count; ++k) n += ARRChunkPtrGetAt(list, k) == v;
    return n;
}

// A requested layer height is raised to a 25th of the box's height when it is smaller, and the
// count is the whole layers that fit plus one. Height 100 with 1 requested gives 4 and 25 + 1 = 26
// layers; height 10 with 3 gives 3 + 1 = 4.
TEST(LayeredGrid, LayerHeightIsCappedAt25Layers)
{
    NewPart part;
    struct Case {
        double height, requested, layerHeight;
        int layers;
    };
    // The flat box of height 0 still gets one layer, and a layer higher than the box, 100 against
    // 7, is kept as requested.
    const Case cases[] = {{100, 1, 4, 26}, {100, 10, 10, 11}, {10, 3, 3, 4}, {0, 1, 1, 1}, {7, 100, 100, 1}};
    for (const Case& c : cases) {
        const Box box{{0, 0, -3, 10, 20, -3 + c.height}};
        OwnedGrid3d grid;
        ASSERT_EQ(GRID3DCreate(GRID_VERTICES, part.p, &box, 0.5, c.requested, &grid.g), KRT_OK);
        EXPECT_DOUBLE_EQ(grid->layerHeight, c.layerHeight) << c.height;
        // Fatal, because the loop below indexes the layers by this count.
        ASSERT_EQ(grid->layerCount, c.layers) << c.height;
        // Every layer has the plan layout of one entity grid over the box and its own z slice.
        SpatialGrid* plain = nullptr;
        ASSERT_EQ(SGRIDCreate(GRID_VERTICES, part.p, &box, 0.5, nullptr, &plain), KRT_OK);
        EXPECT_EQ(grid->nx, plain->nx);
        EXPECT_EQ(grid->ny, plain->ny);
        EXPECT_EQ(grid->cell, plain->cell);
        EXPECT_EQ(grid->xmin, plain->xmin);
        EXPECT_EQ(grid->zmin, -3);
        EXPECT_EQ(grid->zmax, -3 + c.height);
        SGRIDFree(&plain);
        // Neighbouring slices share a boundary, and the last may pass the box's top: with height
        // 10 and layers of 3 it runs from 6 to 9 while the box ends at 7. The grid's own zmax
        // stays at the box's.
        for (int k = 0; k < grid->layerCount; ++k) {
            EXPECT_DOUBLE_EQ(grid->layers[k]->zmin, -3 + k * c.layerHeight);
            EXPECT_DOUBLE_EQ(grid->layers[k]->zmax, -3 + (k + 1) * c.layerHeight);
        }
    }
}

TEST(LayeredGrid, VertexLandsInEveryLayerItsHeightMeets)
{
    std::mt19937 rng(12);
    NewPart part;
    fillPart(part.p, rng, 300, 0, 20);
    // Vertices exactly on layer boundaries belong to both layers.
    Mesh* edges = meshtest::addTriangles({{{1, 1, 3}, {2, 1, 7}, {1, 2, 11}}});
    ASSERT_EQ(PARTAddMesh(edges, part.p), KRT_OK);
    // Layers of 4 from z = -1 have their boundaries at 3, 7, 11 and so on, exactly the heights of
    // the three vertices added above.
    const Box box{{-1, -1, -1, 11, 11, 23}};
    OwnedGrid3d grid;
    ASSERT_EQ(GRID3DPrepare(GRID_VERTICES, part.p, &box, 1.0, 4.0, &grid.g), KRT_OK);
    // At least four layers are needed for the boundary at 11 to have a layer on both sides.
    ASSERT_GT(grid->layerCount, 3);
    int onBoundary = 0;
    LSTForEachNode(part.p->meshes->head, [&](RNode* node) {
        // The list's nodes hold pointers to meshes, not meshes, hence the double indirection.
        const Mesh* mesh = *static_cast<Mesh**>(node->data);
        for (int v = 0; v < mesh->vertexcount; ++v) {
            const MeshVertex* vertex = &mesh->vertices[v];
            int meets = 0;
            for (int k = 0; k < grid->layerCount; ++k) {
                // The bounds are closed at both ends, with a little slack for rounding. A vertex
                // at z = 3 is therefore inside layer 0, which ends there, and layer 1, which
                // starts there.
                const bool inside =
                    vertex->z >= grid->layers[k]->zmin - 1e-14 && vertex->z <= grid->layers[k]->zmax + 1e-14;
                meets += inside;
                EXPECT_EQ(listed(grid->layers[k], vertex), inside ? 1 : 0) << "z " << vertex->z << " layer " << k;
            }
            EXPECT_GE(meets, 1);
            onBoundary += meets == 2;
        }
    });
    // The three vertices placed on boundaries are certain; a random vertex may add to them.
    EXPECT_GE(onBoundary, 3);
}

TEST(LayeredGrid, PreparedTwiceIsReused)
{
    std::mt19937 rng(13);
    NewPart part;
    fillPart(part.p, rng, 50, 0, 10);
    // A copy, so that the part's later growth cannot change the box passed below and only the part
    // itself differs.
    const Box box = part.p->box;
    OwnedGrid3d grid;
    ASSERT_EQ(GRID3DPrepare(GRID_VERTICES, part.p, &box, 1.0, 2.0, &grid.g), KRT_OK);
    Grid3d* first = grid.g;
    const int count = grid->layers[0]->ncells;
    int filled = 0;
    for (int c = 0; c < count; ++c) filled += grid->layers[0]->cells[c].lists[0]->count;
    ASSERT_EQ(GRID3DPrepare(GRID_VERTICES, part.p, &box, 1.0, 2.0, &grid.g), KRT_OK);
    // Reuse shows in the unchanged address; the entry counts then show that the second call
    // emptied the lists before filling them.
    EXPECT_EQ(grid.g, first);
    // Refilled, not filled twice.
    int again = 0;
    for (int c = 0; c < count; ++c) again += grid->layers[0]->cells[c].lists[0]->count;
    EXPECT_EQ(again, filled);
    // A smaller layer height or cell is served too; a larger one, or a changed part, is not.
    EXPECT_EQ(GRID3DNeedsRebuild(GRID_VERTICES, part.p, &box, 0.5, 1.0, grid.g), 0);
    EXPECT_EQ(GRID3DNeedsRebuild(GRID_VERTICES, part.p, &box, 1.0, 3.0, grid.g), 1);
    EXPECT_EQ(GRID3DNeedsRebuild(GRID_VERTICES, part.p, &box, 2.0, 2.0, grid.g), 1);
    // Each remaining call changes one thing against the request that was served: the entity kind,
    // the grid, and last the part, which gains a mesh after the grid was filled.
    EXPECT_EQ(GRID3DNeedsRebuild(GRID_EDGES, part.p, &box, 1.0, 2.0, grid.g), 1);
    EXPECT_EQ(GRID3DNeedsRebuild(GRID_VERTICES, part.p, &box, 1.0, 2.0, nullptr), 1);
    fillPart(part.p, rng, 5, 0, 10);
    EXPECT_EQ(GRID3DNeedsRebuild(GRID_VERTICES, part.p, &box, 1.0, 2.0, grid.g), 1);
}

TEST(LayeredGrid, RefusalsAndFailures)
{
    std::mt19937 rng(14);
    NewPart part;
    fillPart(part.p, rng, 20, 0, 10);
    const Box box = part.p->box;
    OwnedGrid3d grid;
    // NaN needs its own case because each ordered comparison with it is false, so a plain test for
    // h <= 0 would let it pass.
    for (double h : {0.0, -1.0, std::nan(""), double(INFINITY)})
        EXPECT_EQ(GRID3DCreate(GRID_VERTICES, part.p, &box, 1.0, h, &grid.g), KRT_ERR_ARG) << h;
    EXPECT_EQ(grid.g, nullptr);
    // Without a box the call succeeds but makes no grid, so a caller has to look at the pointer as
    // well as the status.
    EXPECT_EQ(GRID3DCreate(GRID_VERTICES, part.p, nullptr, 1.0, 1.0, &grid.g), KRT_OK);
    EXPECT_EQ(grid.g, nullptr);
    EXPECT_EQ(GRID3DPrepare(GRID_VERTICES, part.p, nullptr, 1.0, 1.0, &grid.g), KRT_OK);
    EXPECT_EQ(GRID3DPrepare(GRID_VERTICES, part.p, &box, 1.0, 1.0, nullptr), KRT_ERR_ARG);
    EXPECT_EQ(GRID3DFill(GRID_VERTICES, part.p, nullptr), KRT_ERR_ARG);
    // Edges fill beside vertices; a kind the layers do not carry: the layers' failure comes back.
    ASSERT_EQ(GRID3DCreate(GRID_VERTICES | GRID_EDGES, part.p, &box, 1.0, 2.0, &grid.g), KRT_OK);
    EXPECT_EQ(GRID3DFill(GRID_VERTICES | GRID_EDGES, part.p, grid.g), KRT_OK);
    EXPECT_EQ(GRID3DFill(GRID_TRIANGLES, part.p, grid.g), KRT_ERR_ARG);
    // Freeing also clears the pointer, which lets the owner's destructor run afterwards without
    // freeing the grid again.
    GRID3DFree(&grid.g);
    EXPECT_EQ(grid.g, nullptr);
    GRID3DFree(nullptr);
}

TEST(TreeHolder, HoldsThePartsTree)
{
    std::mt19937 rng(15);
    NewPart part;
    fillPart(part.p, rng, 120, 0, 5);
    OwnedHolder holder;
    ASSERT_EQ(RGRIDCreate(part.p, &holder.h), KRT_OK);
    ASSERT_NE(holder->tree, nullptr);
    EXPECT_EQ(holder->tree->count, 120);
    EXPECT_EQ(holder->tree->state, PART_TREE_BUILT);
    // The holder comes with a result list that exists but is empty.
    ASSERT_NE(holder->list, nullptr);
    EXPECT_EQ(holder->list->count, 0);
    // Building the tree must not leave an operation marked as running.
    EXPECT_EQ(KRTIsOperationRunning(), 0);
    // Prepare always builds anew.
    EXPECT_EQ(RGRIDNeedsRebuild(part.p, holder.h), 1);
    ASSERT_EQ(RGRIDPrepare(part.p, &holder.h), KRT_OK);
    ASSERT_NE(holder.h, nullptr);
    EXPECT_EQ(holder->tree->count, 120);
    EXPECT_EQ(RGRIDPrepare(part.p, nullptr), KRT_ERR_ARG);
}

TEST(TreeHolder, PartWithoutTrianglesGivesNoHolder)
{
    NewPart part;
    OwnedHolder holder;
    // An empty part has a status of its own, apart from the argument error, and leaves the out
    // pointer null.
    EXPECT_EQ(RGRIDCreate(part.p, &holder.h), OBB_TREE_EMPTY);
    EXPECT_EQ(holder.h, nullptr);
    EXPECT_EQ(RGRIDCreate(nullptr, &holder.h), KRT_ERR_ARG);
    EXPECT_EQ(RGRIDCreate(part.p, nullptr), KRT_ERR_ARG);
    RGRIDFree(&holder.h);
    RGRIDFree(nullptr);
}

TEST(TreeHolder, TriangleNormalIsCopied)
{
    MeshTriangle t{};
    t.normal = {0.6, 0, -0.8};
    // Starts from values unlike the normal's, so that the zero in y is seen to be written too.
    Point3 n{9, 9, 9};
    SGRIDGetTriangleNormal(&t, &n);
    EXPECT_EQ(n.x, 0.6);
    EXPECT_EQ(n.y, 0);
    EXPECT_EQ(n.z, -0.8);
    // A null triangle leaves the output as the call before set it.
    SGRIDGetTriangleNormal(nullptr, &n);
    EXPECT_EQ(n.x, 0.6);
}

} // namespace
