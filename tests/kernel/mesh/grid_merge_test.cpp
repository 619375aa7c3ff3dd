// The grid vertex merge: against a NumPy weld of the stored corners and
// against the all-pairs merge on height fields and triangle soups, a cell of
// more vertices than 16 bits can number, the tolerance and the cell rules.

#include "kernel/mesh/grid_merge.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "kernel/mesh/entity_grid.h"
#include "kernel/mesh/mesh_validate.h"
#include "kernel/mesh/part.h"
#include "mesh_fixture.h"

namespace {

using namespace meshtest;

// Two counter-clockwise triangles per cell of an nx x ny lattice of spacing h from (x0, y0), heights z(i, j).
template <typename Z>
std::vector<Tri> heightField(int nx, int ny, double h, Z z, double x0 = 0, double y0 = 0)
{
    std::vector<Tri> tris;
    auto node = [&](int i, int j) { return Point3{x0 + i * h, y0 + j * h, z(i, j)}; };
    for (int i = 0; i < nx; ++i)
        for (int j = 0; j < ny; ++j) {
            tris.push_back({node(i, j), node(i + 1, j), node(i + 1, j + 1)});
            tris.push_back({node(i, j), node(i + 1, j + 1), node(i, j + 1)});
        }
    return tris;
}

double wavy(int i, int j) { return std::sin(i * 0.37) * std::cos(j * 0.23) * 3 + 0.01 * i; }

// Triangles whose corners are three distinct points drawn from a pool of random points.
std::vector<Tri> soup(int triangles, int poolSize, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> coord(-50, 50);
    std::vector<Point3> pool(poolSize);
    for (Point3& p : pool) p = {coord(rng), coord(rng), coord(rng)};
    std::uniform_int_distribution<int> pick(0, poolSize - 1);
    std::vector<Tri> tris;
    while (static_cast<int>(tris.size()) < triangles) {
        const int a = pick(rng), b = pick(rng), c = pick(rng);
        if (a != b && b != c && a != c) tris.push_back({pool[a], pool[b], pool[c]});
    }
    return tris;
}

// The NumPy weld of each mesh's stored corners, in corner order (3t + c).
struct Weld {
    int count = 0;
    std::vector<int32_t> labels;
};

// One run of the script over all meshes (Python starts once); false when NumPy cannot run.
bool weldWithNumpy(const std::vector<const Mesh*>& meshes, std::vector<Weld>* welds)
{
    const std::string dir = ::testing::TempDir();
    std::vector<std::string> files;
    std::string cmd = "/usr/bin/python3 " KESTROVA_TEST_TOOLS "/mesh_weld.py";
    bool ok = true;
    for (const Mesh* mesh : meshes) {
        std::string corners = dir + "kestrova_cornersXXXXXX", labels = dir + "kestrova_labelsXXXXXX";
        const int fd = mkstemp(corners.data()), fdLabels = mkstemp(labels.data());
        if (fd < 0 || fdLabels < 0) return false;
        close(fdLabels);
        std::vector<double> xyz;
        for (int k = 0; k < mesh->vertexcount; ++k)
            xyz.insert(xyz.end(), {mesh->vertices[k].x, mesh->vertices[k].y, mesh->vertices[k].z});
        const size_t bytes = xyz.size() * sizeof(double);
        ok = ok && write(fd, xyz.data(), bytes) == static_cast<ssize_t>(bytes);
        close(fd);
        files.push_back(corners);
        files.push_back(labels);
        cmd += " " + corners + " " + labels;
    }
    FILE* pipe = ok ? popen(cmd.c_str(), "r") : nullptr;
    welds->assign(meshes.size(), Weld{});
    for (Weld& w : *welds) ok = ok && pipe && std::fscanf(pipe, "%d", &w.count) == 1;
    const int rc = pipe ? pclose(pipe) : -1;
    ok = ok && WIFEXITED(rc) && WEXITSTATUS(rc) == 0;
    for (size_t m = 0; ok && m < meshes.size(); ++m) {
        Weld& w = (*welds)[m];
        w.labels.assign(meshes[m]->vertexcount, -1);
        FILE* f = std::fopen(files[2 * m + 1].c_str(), "rb");
        ok = f && std::fread(w.labels.data(), sizeof(int32_t), w.labels.size(), f) == w.labels.size();
        if (f) std::fclose(f);
    }
    for (const std::string& f : files) std::remove(f.c_str());
    return ok;
}

// Per corner 3t + c, the index of the live vertex the finalised mesh gives it.
std::vector<int32_t> cornerVertices(const Mesh* mesh)
{
    std::vector<int32_t> labels;
    for (int t = 0; t < mesh->trianglecount; ++t)
        for (int v : cornerIndices(mesh, t)) labels.push_back(v);
    return labels;
}

// True when the two labellings group the corners alike (a one-to-one map between their labels).
::testing::AssertionResult sameGrouping(const std::vector<int32_t>& a, const std::vector<int32_t>& b)
{
    if (a.size() != b.size()) return ::testing::AssertionFailure() << a.size() << " labels against " << b.size();
    std::map<int32_t, int32_t> ab, ba;
    for (size_t k = 0; k < a.size(); ++k) {
        const auto [i, newA] = ab.emplace(a[k], b[k]);
        const auto [j, newB] = ba.emplace(b[k], a[k]);
        if (i->second != b[k] || j->second != a[k])
            return ::testing::AssertionFailure() << "corner " << k << " is grouped differently";
    }
    return ::testing::AssertionSuccess();
}

// The steps of MESHFinalize with the all-pairs merge in place of the grid.
void finaliseByAllPairs(Mesh* mesh)
{
    ASSERT_EQ(MESHMergeVerticesBrute(mesh), KRT_OK);
    ASSERT_EQ(MESHFlagCollapsedEdges(mesh), KRT_OK);
    ASSERT_EQ(MESHLinkEdges(mesh), KRT_OK);
    ASSERT_EQ(MESHComputeNormals(mesh), KRT_OK);
}

struct MergeCase {
    const char* what;
    std::vector<Tri> tris;
    bool allPairs; // small enough to compare with the all-pairs merge
    int units = 0; // the mesh's unit code: it sets the merge's first cell size
};

TEST(GridMerge, AgreesWithANumpyWeldAndTheAllPairsMerge)
{
    const MergeCase cases[] = {
        {"height field, 1008 vertices", heightField(12, 14, 0.5, wavy), true},
        {"height field with a unit code, 4800 vertices", heightField(20, 40, 2.5, wavy), true, 2},
        {"flat height field, 9600 vertices", heightField(40, 40, 1.0, [](int, int) { return 0.0; }), false},
        {"height field, 99 600 vertices", heightField(100, 166, 0.1, wavy), false},
        {"soup, 1002 vertices", soup(334, 200, 1), true},
        {"soup, 6000 vertices", soup(2000, 900, 2), true},
        {"soup, 100 002 vertices", soup(33334, 5000, 3), false},
    };
    std::vector<OwnedMesh> meshes(std::size(cases));
    std::vector<const Mesh*> built;
    for (size_t k = 0; k < meshes.size(); ++k) {
        meshes[k].m = addTriangles(cases[k].tris, cases[k].units);
        ASSERT_NE(meshes[k].m, nullptr);
        ASSERT_GT(meshes[k]->vertexcount, MESH_BRUTE_MERGE_LIMIT);
        built.push_back(meshes[k].m);
    }
    std::vector<Weld> welds;
    const bool haveNumpy = weldWithNumpy(built, &welds);
    for (size_t k = 0; k < meshes.size(); ++k) {
        const MergeCase& c = cases[k];
        Mesh* mesh = meshes[k].m;
        SCOPED_TRACE(c.what);
        ASSERT_EQ(MESHFinalize(mesh), KRT_OK);
        const std::vector<int32_t> grid = cornerVertices(mesh);
        if (haveNumpy) {
            EXPECT_EQ(liveVertices(mesh), welds[k].count);
            EXPECT_TRUE(sameGrouping(grid, welds[k].labels));
        }
        expectLinksHold(mesh);
        EXPECT_EQ(stdoutOf([&] { EXPECT_EQ(MESHValidate(mesh), KRT_OK); }), "");
        if (!c.allPairs) continue;
        OwnedMesh reference(addTriangles(c.tris, c.units));
        finaliseByAllPairs(reference.m);
        EXPECT_EQ(liveVertices(mesh), liveVertices(reference.m));
        EXPECT_EQ(liveEdges(mesh), liveEdges(reference.m));
        EXPECT_TRUE(sameGrouping(grid, cornerVertices(reference.m)));
    }
    const bool numpyRan = haveNumpy;
    if (!numpyRan) GTEST_SKIP() << "python3 with numpy is not available: the all-pairs comparisons ran alone";
}

TEST(GridMerge, ACellOfMoreThan65536Vertices)
{
    // 12 500 distinct points in a square of 1e-3 around the origin, 75 000 corners, and one triangle far away:
    // the cell is about 10 wide, so the whole cluster shares one cell.
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> height(0, 10);
    std::vector<double> z(101 * 126);
    for (double& v : z) v = height(rng);
    std::vector<Tri> tris = heightField(100, 125, 8e-6, [&](int i, int j) { return z[i * 126 + j]; });
    tris.push_back({{1000, 1000, 0}, {1001, 1000, 0}, {1000, 1001, 0}});
    OwnedMesh mesh(addTriangles(tris));
    ASSERT_NE(mesh.m, nullptr);
    std::vector<Weld> welds;
    const bool haveNumpy = weldWithNumpy({mesh.m}, &welds);
    ASSERT_EQ(MESHFinalize(mesh.m), KRT_OK);
    EXPECT_EQ(liveVertices(mesh.m), 101 * 126 + 3);
    if (haveNumpy) {
        EXPECT_EQ(liveVertices(mesh.m), welds[0].count);
        EXPECT_TRUE(sameGrouping(cornerVertices(mesh.m), welds[0].labels));
    }
    expectLinksHold(mesh.m);
    EXPECT_EQ(stdoutOf([&] { EXPECT_EQ(MESHValidate(mesh.m), KRT_OK); }), "");
}

// Filler triangles far from the probes, so that the mesh passes 1000 vertices; the box runs 0..25 in x and y.
std::vector<Tri> filler()
{
    return heightField(
        14, 12, 1.0, [](int, int) { return 0.0; }, 11, 13);
}

TEST(GridMerge, ToleranceAndCellRules)
{
    struct Probe {
        const char* what;
        Point3 first, second;
        bool merged;
    };
    // With no unit code and a box 25 wide the cell is 0.5 and the grid starts at -0.5: x = 2 is a cell boundary,
    // and a point above it by less than 1e-6 of a cell still counts into the lower cell.
    const Probe probes[] = {
        {"copies 9.5e-7 apart in one cell", {2.2, 3.3, 1}, {2.2 + 9e-7, 3.3, 1}, true},
        {"copies 9.5e-7 apart across a cell boundary", {2 - 2e-7, 3.3, 1}, {2 + 7e-7, 3.3, 1}, false},
        {"just above the boundary counts into the lower cell", {2 - 2e-7, 3.3, 1}, {2 + 2.4e-7, 3.3, 1}, true},
        {"copies 2e-6 apart in z", {2.2, 3.3, 1}, {2.2, 3.3, 1 + 2e-6}, false},
        {"1e-6 apart per axis but 1.7e-6 in distance", {2.2, 3.3, 1}, {2.2 + 1e-6, 3.3 + 1e-6, 1 + 1e-6}, false},
    };
    for (const Probe& p : probes) {
        std::vector<Tri> tris = filler();
        tris.push_back({p.first, {0, 0, 0}, {0.2, 0, 0}});
        tris.push_back({p.second, {0, 5, 0}, {0.2, 5, 0}});
        OwnedMesh mesh(finalised(tris));
        ASSERT_NE(mesh.m, nullptr);
        const int first = mesh->vertexcount - 6, second = mesh->vertexcount - 3;
        EXPECT_FALSE(mesh->vertices[first].flags & MESH_VERTEX_DELETED) << p.what;
        EXPECT_EQ((mesh->vertices[second].flags & MESH_VERTEX_DELETED) != 0, p.merged) << p.what;
    }
}

TEST(GridMerge, CopiesMergeIntoTheFirstCopyInArrayOrder)
{
    // Four copies of a corner within 1e-6 of each other (stored values near 0.5 are 6e-8 apart), added in an
    // order that their z does not follow.
    std::vector<Tri> tris = filler();
    const double dz[4] = {4e-7, 0, 6e-7, 2e-7};
    for (int k = 0; k < 4; ++k) tris.push_back({{0.5, 0.5, 0.5 + dz[k]}, {k + 1.0, 0, 0}, {k + 1.0, 1, 0}});
    OwnedMesh mesh(finalised(tris));
    ASSERT_NE(mesh.m, nullptr);
    const int base = mesh->vertexcount - 12;
    MeshVertex* keeper = &mesh->vertices[base];
    EXPECT_FALSE(keeper->flags & MESH_VERTEX_DELETED);
    for (int k = 1; k < 4; ++k) EXPECT_TRUE(mesh->vertices[base + 3 * k].flags & MESH_VERTEX_DELETED) << k;
    EXPECT_EQ(keeper->edgelistcount, 8);
    for (int t = mesh->trianglecount - 4; t < mesh->trianglecount; ++t) EXPECT_EQ(cornerIndices(mesh.m, t)[0], base);
    expectLinksHold(mesh.m);
}

TEST(GridMerge, AVertexWithSevenEdgesIsMergedIntoALaterCopy)
{
    std::vector<Tri> tris = filler();
    tris.push_back({{1, 1, 1}, {2, 1, 1}, {1, 2, 1}});
    tris.push_back({{1, 1, 1}, {1, 2, 1}, {0, 1, 1}});
    OwnedMesh mesh(addTriangles(tris));
    ASSERT_NE(mesh.m, nullptr);
    // The first copy gets five more entries by hand: seven in all, one short of its eight slots.
    MeshVertex* first = &mesh->vertices[mesh->vertexcount - 6];
    MeshVertex* second = &mesh->vertices[mesh->vertexcount - 3];
    for (int k = 0; k < 5; ++k) first->edgelist[2 + k] = first->edgelist[0];
    first->edgelistcount = 7;
    ASSERT_EQ(SGRIDMergeMeshVertices(mesh.m), KRT_OK);
    EXPECT_TRUE(first->flags & MESH_VERTEX_DELETED);
    EXPECT_FALSE(second->flags & MESH_VERTEX_DELETED);
    // The keeper had 2 and took 7: past its 8 slots its list is a block of its own.
    EXPECT_EQ(second->edgelistcount, 9);
    EXPECT_TRUE(second->flags & MESH_VERTEX_OWNS_LIST);
    EXPECT_EQ(second->visitstamp, 1);
}

TEST(GridMerge, BoxWithoutPlanExtentKeepsItsCell)
{
    // Every corner on the z axis: the merge still runs, in one cell; the triangles are collinear and flagged.
    std::vector<Tri> tris;
    for (int k = 0; k < 400; ++k) tris.push_back({{0, 0, k * 0.25}, {0, 0, k * 0.25 + 0.25}, {0, 0, k * 0.25 + 0.5}});
    OwnedMesh mesh(finalised(tris));
    ASSERT_NE(mesh.m, nullptr);
    EXPECT_EQ(liveVertices(mesh.m), 402);
    EXPECT_EQ(liveTriangles(mesh.m), 0);
}

TEST(GridMerge, StepsRefuseWhatTheyCannotWorkOn)
{
    EXPECT_EQ(SGRIDMergeMeshVertices(nullptr), KRT_ERR_EMPTY);
    OwnedMesh mesh(addTriangles(filler()));
    EXPECT_EQ(SGRIDMergeGridVertices(nullptr, nullptr), KRT_ERR_EMPTY);
    EXPECT_EQ(SGRIDMergeGridVertices(mesh.m, nullptr), KRT_ERR_ARG);
    // A grid over the mesh's box whose z range holds none of its vertices.
    PartGeom* part = nullptr;
    ASSERT_EQ(PARTCreate(0, PART_TYPE_SHAPE, &part), KRT_OK);
    const double zrange[2] = {100, 200};
    SpatialGrid* grid = nullptr;
    ASSERT_EQ(SGRIDCreate(GRID_VERTICES, part, &mesh->box, 1.0, zrange, &grid), KRT_OK);
    EXPECT_EQ(SGRIDFill(GRID_VERTICES, part, grid), KRT_OK);
    EXPECT_EQ(SGRIDMergeGridVertices(mesh.m, grid), KRT_ERR_ARG);
    SGRIDFree(&grid);
    PARTFree(&part);
    // A mesh whose box is not finite cannot be laid out.
    OwnedMesh far(addTriangles(filler()));
    far->box.v[3] = INFINITY;
    EXPECT_EQ(MESHFinalize(far.m), KRT_ERR_ARG);
}

TEST(GridMerge, CellSortAndListGrowth)
{
    MeshVertex v[5] = {};
    const double z[5] = {3, -1, 2, NAN, -1};
    ChunkPtrArray* list = nullptr;
    ASSERT_EQ(ARRChunkPtrCreate(2, &list), KRT_OK);
    for (int k = 0; k < 5; ++k) {
        v[k].z = z[k];
        ASSERT_EQ(ARRChunkPtrAppend(&v[k], list), KRT_OK);
    }
    PtrArray* scratch = nullptr;
    ASSERT_EQ(ARRPtrCreate(1, 10, &scratch), KRT_OK);
    ASSERT_EQ(SGRIDSortCellVertices(scratch, list), KRT_OK);
    const double want[5] = {-1, -1, 2, 3};
    for (int k = 0; k < 4; ++k) EXPECT_EQ(static_cast<MeshVertex*>(ARRChunkPtrGetAt(list, k))->z, want[k]) << k;
    EXPECT_TRUE(std::isnan(static_cast<MeshVertex*>(ARRChunkPtrGetAt(list, 4))->z)); // a NaN sorts last
    EXPECT_EQ(scratch->count, 5);
    EXPECT_EQ(scratch->slots[4], ARRChunkPtrGetAt(list, 4));
    EXPECT_EQ(SGRIDSortCellVertices(nullptr, list), KRT_ERR_ARG);
    ARRPtrFree(scratch);
    ARRChunkPtrFree(list);

    struct Row {
        double a, b;
        int result;
    };
    for (const Row& r : {Row{2, 1, 1}, Row{1, 2, -1}, Row{1, 1, 0}}) {
        MeshVertex a{}, b{};
        a.z = r.a;
        b.z = r.b;
        const MeshVertex *pa = &a, *pb = &b;
        EXPECT_EQ(SGRIDCompareVertexZ(&pa, &pb), r.result);
    }

    // A list of a vertex's own grows by doubling its room: entries stay in order across every regrowth.
    MeshEdge edges[40] = {};
    MeshEdge** owned = nullptr;
    int32_t count = 0;
    for (MeshEdge& e : edges) ASSERT_EQ(SGRIDAppendVertexEdge(&e, &owned, &count), KRT_OK);
    EXPECT_EQ(count, 40);
    for (int k = 0; k < 40; ++k) EXPECT_EQ(owned[k], &edges[k]);
    EXPECT_EQ(SGRIDAppendVertexEdge(nullptr, &owned, &count), KRT_ERR_EMPTY);
    for (const auto& [n, room] : {std::pair{0, 16}, {9, 16}, {16, 16}, {17, 32}, {33, 64}})
        EXPECT_EQ(MESHOwnedListRoom(n), room) << n;
    std::free(owned);
}

} // namespace
