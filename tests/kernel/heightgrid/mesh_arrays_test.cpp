#include "kernel/heightgrid/mesh_arrays.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <ostream>
#include <vector>

#include "kernel/foundation/run_state.h"
#include "kernel/foundation/status.h"
#include "tests/kernel/kernel_test_support.h"

using namespace kestrova_test;

namespace {

// A grid of nx x ny nodes from (1, 2) at spacing 0.5 and 0.25, heights h(i, j).
GBuff* meshGrid(int nx, int ny, const std::function<float(int, int)>& h = nullptr)
{
    GBuff* grid = h ? makeGrid(nx, ny, 0.5, 1, 2, 0, [&h](int i, int j) { return double(h(i, j)); })
                    : makeGrid(nx, ny, 0.5, 1, 2);
    grid->dy = 0.25; // unequal spacings show that positions follow dx and dy
    return grid;
}

// The arrays of one build, freed at the end.
struct Mesh {
    ElemArray* vertices = nullptr;
    ElemArray* indices = nullptr;
    ~Mesh()
    {
        ARRFree(vertices);
        ARRFree(indices);
    }
    const Point3& vertex(int k) const { return static_cast<const Point3*>(vertices->data)[k]; }
    int32_t index(int k) const { return static_cast<const int32_t*>(indices->data)[k]; }
    int triangles() const { return indices->count / 3; }
    // Twice the signed plan area of triangle t (positive counter-clockwise seen from +z).
    double turn(int t) const
    {
        const Point3 &a = vertex(index(3 * t)), &b = vertex(index(3 * t + 1)), &c = vertex(index(3 * t + 2));
        return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    }
    bool covers(int t, double x, double y) const
    {
        const Point3 &a = vertex(index(3 * t)), &b = vertex(index(3 * t + 1)), &c = vertex(index(3 * t + 2));
        auto side = [&](const Point3& p, const Point3& q) { return (q.x - p.x) * (y - p.y) - (q.y - p.y) * (x - p.x); };
        return side(a, b) > 0 && side(b, c) > 0 && side(c, a) > 0;
    }
};

// Every triangle faces up, the triangles' plan areas add up to the grid's and
// sample points inside every cell lie in exactly one triangle: no holes, no overlaps.
void expectCoverUp(const GBuff* grid, const Mesh& mesh)
{
    double area = 0;
    for (int t = 0; t < mesh.triangles(); ++t) {
        EXPECT_GT(mesh.turn(t), 0) << "triangle " << t << " faces down";
        area += mesh.turn(t) / 2;
    }
    EXPECT_NEAR(area, (grid->nx - 1) * grid->dx * (grid->ny - 1) * grid->dy, 1e-9);
    const double offsets[2][2] = {{0.31, 0.17}, {0.73, 0.41}};
    for (int i = 0; i + 1 < grid->nx; ++i)
        for (int j = 0; j + 1 < grid->ny; ++j)
            for (const auto& o : offsets) {
                const double x = grid->range[0] + (i + o[0]) * grid->dx, y = grid->range[2] + (j + o[1]) * grid->dy;
                int hits = 0;
                for (int t = 0; t < mesh.triangles(); ++t) hits += mesh.covers(t, x, y) ? 1 : 0;
                EXPECT_EQ(hits, 1) << "cell " << i << "," << j;
            }
}

struct GridSize {
    int nx, ny;
};

void PrintTo(const GridSize& s, std::ostream* os) { *os << s.nx << "x" << s.ny; }

class PlainMesh : public ::testing::TestWithParam<GridSize> {};

TEST_P(PlainMesh, EveryNodeAVertexAndTwoUpwardTrianglesPerCell)
{
    const GridSize s = GetParam();
    OwnedGrid grid(meshGrid(s.nx, s.ny, [](int i, int j) { return float(i * i - 3 * j); }));
    Mesh mesh;
    ASSERT_EQ(GBUFFBuildMeshArrays(grid, &mesh.vertices, &mesh.indices), KRT_OK);
    ASSERT_EQ(mesh.vertices->count, s.nx * s.ny);
    ASSERT_EQ(mesh.indices->count, 6 * (s.nx - 1) * (s.ny - 1));
    EXPECT_EQ(mesh.vertices->elemSize, int(sizeof(Point3)));
    EXPECT_EQ(mesh.indices->elemSize, int(sizeof(int32_t)));
    for (int i = 0; i < s.nx; ++i)
        for (int j = 0; j < s.ny; ++j) {
            const Point3& v = mesh.vertex(i * s.ny + j);
            EXPECT_DOUBLE_EQ(v.x, 1 + 0.5 * i);
            EXPECT_DOUBLE_EQ(v.y, 2 + 0.25 * j);
            EXPECT_DOUBLE_EQ(v.z, i * i - 3 * j);
        }
    expectCoverUp(grid, mesh);

    // Written into the caller's arrays: the same vertices and triangles in the same order.
    ASSERT_EQ(GBUFFMeshIndexCount(grid), int64_t(mesh.indices->count));
    std::vector<double> xyz(3 * size_t(s.nx * s.ny), -1.0);
    std::vector<int32_t> indices(size_t(GBUFFMeshIndexCount(grid)) + 1, -1);
    ASSERT_EQ(GBUFFWriteMeshVertices(grid, xyz.data()), KRT_OK);
    ASSERT_EQ(GBUFFWriteMeshIndices(grid, indices.data()), KRT_OK);
    for (int k = 0; k < s.nx * s.ny; ++k) {
        EXPECT_EQ(xyz[3 * k], mesh.vertex(k).x) << k;
        EXPECT_EQ(xyz[3 * k + 1], mesh.vertex(k).y) << k;
        EXPECT_EQ(xyz[3 * k + 2], mesh.vertex(k).z) << k;
    }
    for (int k = 0; k < mesh.indices->count; ++k) EXPECT_EQ(indices[k], mesh.index(k)) << k;
    EXPECT_EQ(indices.back(), -1) << "nothing written past the count";
}

INSTANTIATE_TEST_SUITE_P(Sizes, PlainMesh,
                         ::testing::Values(GridSize{2, 2}, GridSize{3, 5}, GridSize{6, 4}, GridSize{1, 4},
                                           GridSize{4, 1}, GridSize{1, 1}));

TEST(PlainMesh, TwoByTwoGridIndices)
{
    OwnedGrid grid(meshGrid(2, 2));
    Mesh mesh;
    ASSERT_EQ(GBUFFBuildMeshArrays(grid, &mesh.vertices, &mesh.indices), KRT_OK);
    ASSERT_EQ(mesh.indices->count, 6);
    // Split along the diagonal from (0, 1) to (1, 0), both counter-clockwise.
    const int32_t expected[6] = {0, 2, 1, 2, 3, 1};
    for (int k = 0; k < 6; ++k) EXPECT_EQ(mesh.index(k), expected[k]);
}

TEST(MeshArrays, RefuseGridsWithoutNodes)
{
    ElemArray* v = reinterpret_cast<ElemArray*>(0x10);
    ElemArray* t = reinterpret_cast<ElemArray*>(0x10);
    EXPECT_EQ(GBUFFBuildMeshArrays(nullptr, &v, &t), KRT_ERR_ARG);
    EXPECT_EQ(v, reinterpret_cast<ElemArray*>(0x10)); // untouched
    EXPECT_EQ(GBUFFBuildAdaptiveMeshArrays(nullptr, &v, &t), KRT_ERR_ARG);
    EXPECT_EQ(v, nullptr); // nulled first
    EXPECT_EQ(t, nullptr);
    GBuff empty{};
    GBUFFInit(&empty);
    EXPECT_EQ(GBUFFBuildMeshArrays(&empty, &v, &t), KRT_ERR_ARG);
    EXPECT_EQ(GBUFFBuildAdaptiveMeshArrays(&empty, &v, &t), KRT_ERR_ARG);
    double xyz[3];
    int32_t indices[6];
    EXPECT_EQ(GBUFFMeshIndexCount(&empty), 0);
    EXPECT_EQ(GBUFFWriteMeshVertices(&empty, xyz), KRT_ERR_ARG);
    EXPECT_EQ(GBUFFWriteMeshIndices(nullptr, indices), KRT_ERR_ARG);
    OwnedGrid grid(meshGrid(2, 2));
    EXPECT_EQ(GBUFFWriteMeshVertices(grid, nullptr), KRT_ERR_ARG);
}

// A project's mesh is made while the progress dialog runs: both forms stop at an abort, handing out nothing.
TEST(MeshArrays, BothFormsStopAtAnAbort)
{
    OwnedGrid g(meshGrid(64, 64));
    KRTBeginOperation();
    KRTRequestAbort();
    ElemArray* v = reinterpret_cast<ElemArray*>(0x10);
    ElemArray* t = reinterpret_cast<ElemArray*>(0x10);
    EXPECT_EQ(GBUFFBuildMeshArrays(g, &v, &t), KRT_ERR_ABORTED);
    EXPECT_EQ(v, reinterpret_cast<ElemArray*>(0x10));
    EXPECT_EQ(GBUFFBuildAdaptiveMeshArrays(g, &v, &t), KRT_ERR_ABORTED);
    EXPECT_EQ(v, nullptr);
    EXPECT_EQ(t, nullptr);
    KRTEndOperation();
    Mesh mesh;
    EXPECT_EQ(GBUFFBuildMeshArrays(g, &mesh.vertices, &mesh.indices), KRT_OK) << "the next operation runs";
}

TEST(MeshArrays, FlagWordsMakeNoDifference)
{
    auto h = [](int i, int j) { return float((i * 7 + j * 3) % 5); };
    OwnedGrid plain(meshGrid(5, 6, h));
    OwnedGrid flagged(meshGrid(5, 6, h));
    for (int k = 0; k < flagged->nnodes; ++k)
        flagged->flags[k] = (k % 3 ? GBUFF_MARK : GBUFF_OUTSIDE) | (uint32_t(k % 7) << GBUFF_TRACESTATE_SHIFT);
    for (auto build : {GBUFFBuildMeshArrays, GBUFFBuildAdaptiveMeshArrays}) {
        Mesh a, b;
        ASSERT_EQ(build(plain, &a.vertices, &a.indices), KRT_OK);
        ASSERT_EQ(build(flagged, &b.vertices, &b.indices), KRT_OK);
        ASSERT_EQ(a.indices->count, b.indices->count);
        for (int k = 0; k < a.indices->count; ++k) EXPECT_EQ(a.index(k), b.index(k));
    }
}

TEST(AdaptiveMesh, FlatBlocksTakeTwoTrianglesAlongTheNorthWestDiagonal)
{
    OwnedGrid grid(meshGrid(5, 5, [](int, int) { return 2.0f; }));
    Mesh mesh;
    ASSERT_EQ(GBUFFBuildAdaptiveMeshArrays(grid, &mesh.vertices, &mesh.indices), KRT_OK);
    EXPECT_EQ(mesh.vertices->count, 25);
    ASSERT_EQ(mesh.triangles(), 8);
    // Every triangle has two corners a block's diagonal apart from NW to SE: (+2, -2) in node steps.
    for (int t = 0; t < 8; ++t) {
        bool diagonal = false;
        for (int p = 0; p < 3; ++p)
            for (int q = 0; q < 3; ++q) {
                const int a = mesh.index(3 * t + p), b = mesh.index(3 * t + q);
                diagonal = diagonal || (b / 5 - a / 5 == 2 && b % 5 - a % 5 == -2);
            }
        EXPECT_TRUE(diagonal) << "triangle " << t;
    }
    expectCoverUp(grid, mesh);
}

TEST(AdaptiveMesh, ConstantSlopeMergesRoughSurfaceDoesNot)
{
    OwnedGrid slope(meshGrid(5, 5, [](int i, int j) { return 0.5f * i + 0.25f * j; }));
    OwnedGrid rough(meshGrid(5, 5, [](int i, int j) { return float((i * 3 + j * j) % 4); }));
    Mesh a, b;
    ASSERT_EQ(GBUFFBuildAdaptiveMeshArrays(slope, &a.vertices, &a.indices), KRT_OK);
    ASSERT_EQ(GBUFFBuildAdaptiveMeshArrays(rough, &b.vertices, &b.indices), KRT_OK);
    EXPECT_EQ(a.triangles(), 8);
    EXPECT_GT(b.triangles(), 8);
    expectCoverUp(slope, a);
    expectCoverUp(rough, b);
}

class AdaptiveCover : public ::testing::TestWithParam<GridSize> {};

// Odd cell counts leave a last column or row of cells beside the blocks; it
// is covered cell by cell, so the mesh has no holes.
TEST_P(AdaptiveCover, NoHolesForAnyCellCount)
{
    const GridSize s = GetParam();
    for (bool flat : {true, false}) {
        OwnedGrid grid(meshGrid(s.nx, s.ny, [flat](int i, int j) { return flat ? 1.0f : float((i * j) % 3); }));
        Mesh mesh;
        ASSERT_EQ(GBUFFBuildAdaptiveMeshArrays(grid, &mesh.vertices, &mesh.indices), KRT_OK);
        EXPECT_EQ(mesh.vertices->count, s.nx * s.ny);
        expectCoverUp(grid, mesh);
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, AdaptiveCover,
                         ::testing::Values(GridSize{2, 2}, GridSize{2, 5}, GridSize{4, 4}, GridSize{6, 7},
                                           GridSize{7, 6}, GridSize{5, 8}, GridSize{1, 3}));

// Records the triangles the block rule hands out.
int recordTriangle(void* context, const GBuff*, GBuffNode a, GBuffNode b, GBuffNode c)
{
    static_cast<std::vector<std::vector<int>>*>(context)->push_back({a.i, a.j, b.i, b.j, c.i, c.j});
    return KRT_OK;
}

int refuseTriangle(void*, const GBuff*, GBuffNode, GBuffNode, GBuffNode) { return KRT_ERR_NOMEM; }

TEST(BlockRule, StraightMiddleRowSplitsEachHalfByItsOuterRow)
{
    // Middle and top rows straight, bottom row and the sides not.
    const float h[3][3] = {{0, 0, 0}, {0, 1, 2}, {0, 2, 0}}; // h[2 - j][i]: top, middle, bottom rows
    OwnedGrid grid(meshGrid(3, 3, [&](int i, int j) { return h[2 - j][i]; }));
    std::vector<std::vector<int>> tris;
    ASSERT_EQ(GBUFFApplyBlockRule(grid, 1, 1, 1e-4, recordTriangle, &tris), KRT_OK);
    const std::vector<std::vector<int>> expected = {
        {0, 2, 2, 1, 2, 2}, {0, 2, 2, 1, 0, 1},  // upper half: (NW, EE, NE), (NW, EE, WW)
        {0, 1, 1, 0, 1, 1}, {0, 1, 1, 0, 0, 0},  // lower half: first (WW, SS, CC), (WW, SS, SW) of E8
        {1, 1, 2, 0, 2, 1}, {1, 1, 2, 0, 1, 0}}; // then (CC, SE, EE), (CC, SE, SS)
    EXPECT_EQ(tris, expected);
}

TEST(BlockRule, PlanarBlockTwoTrianglesInTheRulesOrder)
{
    OwnedGrid grid(meshGrid(3, 3, [](int, int) { return 0.0f; }));
    std::vector<std::vector<int>> tris;
    ASSERT_EQ(GBUFFApplyBlockRule(grid, 1, 1, 1e-4, recordTriangle, &tris), KRT_OK);
    const std::vector<std::vector<int>> expected = {{0, 2, 2, 0, 2, 2}, {0, 2, 2, 0, 0, 0}};
    EXPECT_EQ(tris, expected);
    // The other diagonal when only it is straight.
    OwnedGrid ridge(meshGrid(3, 3, [](int i, int j) { return (i + j == 2) ? 0.0f : (i == 0 ? 1.0f : -1.0f); }));
    tris.clear();
    ASSERT_EQ(GBUFFApplyBlockRule(ridge, 1, 1, 1e-4, recordTriangle, &tris), KRT_OK);
    EXPECT_EQ(tris.size(), 8u); // sides not straight, middle row not straight: E8
    EXPECT_EQ(GBUFFApplyBlockRule(grid, 1, 1, 1e-4, refuseTriangle, nullptr), KRT_ERR_NOMEM);
    EXPECT_EQ(GBUFFApplyBlockRule(grid, 0, 1, 1e-4, recordTriangle, &tris), KRT_ERR_ARG);
}

TEST(StraightRun, SecondDifferenceBelowTheToleranceStrictly)
{
    OwnedGrid grid(meshGrid(3, 1, [](int i, int) { return float(i * i); })); // 0, 1, 4
    const GBuffNode a{0, 0}, b{1, 0}, c{2, 0};
    EXPECT_EQ(GBUFFIsStraightRun(grid, a, b, c, 2.0), 0); // |1 - 3| = 2 is not below 2
    EXPECT_EQ(GBUFFIsStraightRun(grid, a, b, c, 2.0001), 1);
    EXPECT_EQ(GBUFFIsStraightRun(grid, c, b, a, 2.0001), 1);
}

TEST(AddTriIndices, AppendsVertexNumbersInTheGivenOrder)
{
    OwnedGrid grid(meshGrid(3, 4));
    Mesh mesh; // owns the index array
    ElemArray*& indices = mesh.indices;
    ASSERT_EQ(ARRCreate(sizeof(int32_t), 3, 10, &indices), KRT_OK);
    ASSERT_EQ(lAddTriIndices(grid, GBuffNode{2, 1}, GBuffNode{0, 3}, GBuffNode{1, 0}, indices), KRT_OK);
    ASSERT_EQ(indices->count, 3);
    const int32_t* k = static_cast<const int32_t*>(indices->data);
    EXPECT_EQ(k[0], 9);
    EXPECT_EQ(k[1], 3);
    EXPECT_EQ(k[2], 4);
    EXPECT_EQ(lAddTriIndices(grid, GBuffNode{0, 0}, GBuffNode{0, 0}, GBuffNode{0, 0}, nullptr), KRT_ERR_ARG);
}

} // namespace
