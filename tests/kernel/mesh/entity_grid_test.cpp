// The entity grid over a part: layout, reuse, reset, the vertex filler,
// cells, the cell point lookup and the statistics lines.

#include "kernel/mesh/entity_grid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "kernel/foundation/box.h"
#include "kernel/foundation/report.h"
#include "mesh_fixture.h"

namespace {

using namespace meshtest;

// Owner for the raw pointer the create calls write through &grid.g. The destructor also runs when
// an ASSERT leaves a test early, and copying is barred because two owners would free one grid
// twice.
struct OwnedEntityGrid {
    SpatialGrid* g = nullptr;
    OwnedEntityGrid() = default;
    OwnedEntityGrid(const OwnedEntityGrid&) = delete;
    OwnedEntityGrid& operator=(const OwnedEntityGrid&) = delete;
    ~OwnedEntityGrid() { SGRIDFree(&g); }
    SpatialGrid* operator->() const { return g; }
};

// The three minima come first, then the three maxima, so v[0] is the x minimum, v[4] the y maximum
// and v[5] the z maximum.
Box boxOf(double x0, double y0, double z0, double x1, double y1, double z1) { return Box{{x0, y0, z0, x1, y1, z1}}; }

// Cells across are the box extent over the cell size, rounded up, plus a border cell on either
// side: 4.5 by 1 gives 5 + 2 = 7. When the longer side would need more than 100 cells the cell
// grows instead, so 1000 by 1 becomes 100 cells of 10, plus 2.
TEST(EntityGrid, LayoutFollowsTheBoxAndTheCapOfCellsAcross)
{
    struct Row {
        const char* what;
        Box box;
        double cell;
        double wantCell;
        int nx, ny;
    };
    const Row rows[] = {
        {"a box of zero plan extent", boxOf(3, 4, 0, 3, 4, 1), 0.5, 0.5, 2, 2},
        {"1000 by 10 with a cell of 1: capped to 10", boxOf(0, 0, 0, 1000, 10, 0), 1, 10, 102, 3},
        {"10 by 1000: the y cap", boxOf(0, 0, 0, 10, 1000, 0), 1, 10, 3, 102},
        {"a whole number of cells", boxOf(0, 0, 0, 4, 2, 0), 1, 1, 6, 4},
        {"a quotient just past a whole number", boxOf(0, 0, 0, 4.5, 2, 0), 1, 1, 7, 4},
        {"a larger cell than needed is kept", boxOf(0, 0, 0, 1, 1, 0), 5, 5, 3, 3},
    };
    // The part stays empty for all rows, because the layout comes from the box and not from what
    // the part holds.
    NewPart part;
    for (const Row& r : rows) {
        OwnedEntityGrid grid;
        ASSERT_EQ(SGRIDCreate(GRID_VERTICES, part.p, &r.box, r.cell, nullptr, &grid.g), KRT_OK) << r.what;
        EXPECT_DOUBLE_EQ(grid->cell, r.wantCell) << r.what;
        EXPECT_EQ(grid->nx, r.nx) << r.what;
        EXPECT_EQ(grid->ny, r.ny) << r.what;
        // One cell of margin in plan, two in z when no z range is given. For the 1000 by 10 row
        // the final cell of 10 counts, not the 1 asked for: xmin is -10, ymax 20, zmin -20 and
        // zmax 20.
        EXPECT_DOUBLE_EQ(grid->xmin, r.box.v[0] - r.wantCell) << r.what;
        EXPECT_DOUBLE_EQ(grid->ymax, r.box.v[4] + r.wantCell) << r.what;
        EXPECT_DOUBLE_EQ(grid->zmin, r.box.v[2] - 2 * r.wantCell) << r.what;
        EXPECT_DOUBLE_EQ(grid->zmax, r.box.v[5] + 2 * r.wantCell) << r.what;
        EXPECT_EQ(grid->part, part.p);
        EXPECT_EQ(grid->ncells, r.nx * r.ny);

        // A grid made for a box alone has the same layout but no part, no kinds, a z range of zero
        // and no lists in its cells.
        OwnedEntityGrid plain;
        ASSERT_EQ(SGRIDCreateForBox(&r.box, r.cell, &plain.g), KRT_OK) << r.what;
        EXPECT_EQ(plain->nx, r.nx) << r.what;
        EXPECT_EQ(plain->part, nullptr);
        EXPECT_EQ(plain->kinds, 0);
        EXPECT_EQ(plain->zmin, 0.0);
        EXPECT_EQ(plain->zmax, 0.0);
        EXPECT_EQ(plain->cells[0].lists[0], nullptr);
    }
}

TEST(EntityGrid, CreateMakesListsOfTheKindsAskedAndRefusesBadRequests)
{
    NewPart part;
    // 3000 triangles over about 40 cells: blocks of 75 pointers; none at all: the smallest block.
    std::vector<Tri> tris(3000, Tri{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    ASSERT_EQ(PARTAddMesh(addTriangles(tris), part.p), KRT_OK);
    // 4 + 2 columns by 6 + 2 rows make the 48 cells expected below.
    const Box box = boxOf(0, 0, 0, 4, 6, 1);
    // A z range given by the caller is taken as it stands, without the two cells of margin.
    const double zrange[2] = {-1, 3};
    OwnedEntityGrid grid;
    ASSERT_EQ(SGRIDCreate(GRID_VERTICES | GRID_TRIANGLES, part.p, &box, 1, zrange, &grid.g), KRT_OK);
    EXPECT_EQ(grid->nx * grid->ny, 48);
    EXPECT_EQ(grid->zmin, -1.0);
    EXPECT_EQ(grid->zmax, 3.0);
    // List k belongs to the kind with bit 4 * k, so vertices use list 0 and triangles list 2; the
    // slots of kinds not asked for stay null. The block size is the triangle count over the cell
    // count in integer division, 3000 / 48 = 62.
    for (int c = 0; c < grid->ncells; ++c) {
        ASSERT_NE(grid->cells[c].lists[0], nullptr);
        EXPECT_EQ(grid->cells[c].lists[0]->blockSize, 3000 / 48);
        EXPECT_EQ(grid->cells[c].lists[1], nullptr);
        ASSERT_NE(grid->cells[c].lists[2], nullptr);
        for (int k = 3; k < GRID_LIST_COUNT; ++k) EXPECT_EQ(grid->cells[c].lists[k], nullptr);
    }
    NewPart empty;
    OwnedEntityGrid sparse;
    ASSERT_EQ(SGRIDCreate(GRID_EDGE_OFFSETS, empty.p, &box, 1, nullptr, &sparse.g), KRT_OK);
    EXPECT_EQ(sparse->cells[0].lists[4]->blockSize, SGRID_MIN_BLOCK);

    // A marker that is never dereferenced: it is still there at the end, which shows that neither
    // the null box nor the refusals write to the output pointer.
    SpatialGrid* untouched = reinterpret_cast<SpatialGrid*>(0x1);
    EXPECT_EQ(SGRIDCreate(GRID_VERTICES, part.p, nullptr, 1, nullptr, &untouched), KRT_OK); // no box: nothing
    // NaN needs its own case because it compares false with everything, so a plain test for cell
    // <= 0 would let it through.
    for (double cell : {0.0, -1.0, double(NAN), double(INFINITY)})
        EXPECT_EQ(SGRIDCreate(GRID_VERTICES, part.p, &box, cell, nullptr, &untouched), KRT_ERR_ARG) << cell;
    EXPECT_EQ(SGRIDCreate(GRID_VERTICES, nullptr, &box, 1, nullptr, &untouched), KRT_ERR_ARG);
    // A box that BOXInit has just set up is an error, while a null box above is an accepted
    // request for nothing.
    Box empty0;
    BOXInit(&empty0);
    EXPECT_EQ(SGRIDCreate(GRID_VERTICES, part.p, &empty0, 1, nullptr, &untouched), KRT_ERR_ARG);
    EXPECT_EQ(SGRIDCreateForBox(&box, 0, &untouched), KRT_ERR_ARG);
    EXPECT_EQ(untouched, reinterpret_cast<SpatialGrid*>(0x1));
}

TEST(EntityGrid, PrepareReusesAGridOnlyForTheSameRequestAndAnUnchangedPart)
{
    NewPart part;
    ASSERT_EQ(PARTAddMesh(finalised({{{0, 0, 0}, {4, 0, 1}, {0, 4, 2}}}), part.p), KRT_OK);
    // A copy, so the later requests keep this box even after the part has grown.
    const Box box = part.p->box;
    OwnedEntityGrid grid;
    ASSERT_EQ(SGRIDPrepare(GRID_VERTICES, part.p, &box, 1, &grid.g), KRT_OK);
    SpatialGrid* first = grid.g;
    const int stamp = grid->stamp;
    // Reads through the owner at the time of the call, so it also counts the grid that replaces
    // this one. A vertex is filed in one cell, which makes the sum the number of vertices.
    auto listed = [&] {
        int n = 0;
        for (int c = 0; c < grid->ncells; ++c) n += grid->cells[c].lists[0]->count;
        return n;
    };
    EXPECT_EQ(listed(), 3);
    // A smaller or equal cell: the same grid, emptied and filled again under a new stamp.
    ASSERT_EQ(SGRIDPrepare(GRID_VERTICES, part.p, &box, 0.5, &grid.g), KRT_OK);
    // The count stays 3 rather than 6 because the lists are emptied before the refill, and the
    // cell stays 1 although 0.5 was asked for.
    EXPECT_EQ(grid.g, first);
    EXPECT_GT(grid->stamp, stamp);
    EXPECT_EQ(listed(), 3);
    EXPECT_EQ(grid->cell, 1.0);

    struct Row {
        const char* what;
        int kinds;
        bool otherPart;
        double cell;
        int rebuild;
    };
    // The cell size is compared one way only: the grid of cell 1 serves a request for 0.25 but not
    // one for 2.
    const Row rows[] = {
        {"the same request", GRID_VERTICES, false, 1, 0}, {"a smaller cell", GRID_VERTICES, false, 0.25, 0},
        {"a larger cell", GRID_VERTICES, false, 2, 1},    {"other kinds", GRID_VERTICES | GRID_EDGES, false, 1, 1},
        {"another part", GRID_VERTICES, true, 1, 1},
    };
    NewPart other;
    for (const Row& r : rows)
        EXPECT_EQ(SGRIDNeedsRebuild(r.kinds, r.otherPart ? other.p : part.p, &box, r.cell, grid.g), r.rebuild)
            << r.what;
    EXPECT_EQ(SGRIDNeedsRebuild(GRID_VERTICES, part.p, &box, 1, nullptr), 1);
    // A change of the part since: rebuilt.
    ASSERT_EQ(PARTAddMesh(finalised({{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}}), part.p), KRT_OK);
    // Kinds, box and cell all match the grid, so the answer comes from the added mesh alone.
    EXPECT_EQ(SGRIDNeedsRebuild(GRID_VERTICES, part.p, &box, 1, grid.g), 1);
    ASSERT_EQ(SGRIDPrepare(GRID_VERTICES, part.p, &box, 2, &grid.g), KRT_OK);
    EXPECT_EQ(grid->cell, 2.0);
    // Two triangles of three vertices each; the corner they share at the origin belongs to two
    // meshes and is counted twice.
    EXPECT_EQ(listed(), 6);

    // A kind the grid does not carry is refused rather than left empty.
    EXPECT_EQ(SGRIDFill(GRID_TRIANGLES, part.p, grid.g), KRT_ERR_ARG);
    // A null grid to fill or a null box means there is nothing to do, but Prepare without a place
    // for its result is an error.
    EXPECT_EQ(SGRIDFill(GRID_VERTICES, part.p, nullptr), KRT_OK);
    EXPECT_EQ(SGRIDPrepare(GRID_VERTICES, part.p, nullptr, 1, &grid.g), KRT_OK);
    EXPECT_EQ(SGRIDPrepare(GRID_VERTICES, part.p, &box, 1, nullptr), KRT_ERR_ARG);
    // A failed rebuild leaves the caller's pointer null, the old grid freed.
    EXPECT_EQ(SGRIDPrepare(GRID_VERTICES, part.p, &box, 100, &grid.g), KRT_OK);
    // The pointer has to be cleared along with the free, or the owner's destructor would free the
    // old grid a second time.
    EXPECT_EQ(SGRIDPrepare(GRID_VERTICES, nullptr, &box, 100, &grid.g), KRT_ERR_ARG);
    EXPECT_EQ(grid.g, nullptr);
}

TEST(EntityGrid, AddVertexKeepsTheZRangeAndSkipsDeletedVertices)
{
    NewPart part;
    const Box box = boxOf(0, 0, 0, 10, 10, 1);
    const double zrange[2] = {0, 1};
    OwnedEntityGrid grid;
    ASSERT_EQ(SGRIDCreate(GRID_VERTICES, part.p, &box, 1, zrange, &grid.g), KRT_OK);
    struct Row {
        const char* what;
        double z;
        uint32_t flags;
        bool added;
    };
    // The z range 0 to 1 is widened by about 1e-14, enough for rounding and no more. A vertex that
    // is outside it, NaN or deleted is skipped with KRT_OK, so only the list count tells the rows
    // apart.
    const Row rows[] = {
        {"on the z maximum", 1, 0, true},
        {"1e-14 above it", 1 + 1e-14, 0, true},
        {"2e-14 above it", 1 + 2e-14, 0, false},
        {"on the z minimum", 0, 0, true},
        {"below it", -1e-13, 0, false},
        {"a NaN height", NAN, 0, false},
        {"deleted", 0.5, MESH_VERTEX_DELETED, false},
    };
    for (const Row& r : rows) {
        MeshVertex v{};
        v.x = 5;
        v.y = 5;
        v.z = r.z;
        v.flags = r.flags;
        int i = 0, j = 0;
        // The address of x is passed as the start of an x, y pair, so y must directly follow x in
        // MeshVertex.
        SGRIDCellOfVertex(grid.g, &v.x, &i, &j);
        ChunkPtrArray* list = SGRIDCellList(grid.g, i, j, GRID_VERTICES);
        const int before = list->count;
        EXPECT_EQ(SGRIDAddVertex(grid.g, &v), KRT_OK) << r.what;
        EXPECT_EQ(list->count - before, r.added ? 1 : 0) << r.what;
        // All rows share one plan position and so one list; clearing it lets the next row start
        // from empty.
        ARRChunkPtrClear(list);
    }
    OwnedEntityGrid noVertices;
    // A grid without vertex lists refuses the vertex with an error, unlike a skipped vertex or a
    // null grid.
    ASSERT_EQ(SGRIDCreate(GRID_EDGES, part.p, &box, 1, zrange, &noVertices.g), KRT_OK);
    MeshVertex v{};
    EXPECT_EQ(SGRIDAddVertex(noVertices.g, &v), KRT_ERR_ARG);
    EXPECT_EQ(SGRIDAddVertex(nullptr, &v), KRT_OK);
}

TEST(EntityGrid, CellsCountABoundaryPointIntoTheLowerCellAndClamp)
{
    NewPart part;
    const Box box = boxOf(0, 0, 0, 8, 8, 0);
    OwnedEntityGrid grid;
    ASSERT_EQ(SGRIDCreate(GRID_VERTICES, part.p, &box, 1, nullptr, &grid.g), KRT_OK); // cells from -1, 10 across
    struct Row {
        double x, y;
        int i, j;
    };
    // Cell i spans i - 1 to i, so x = 1 is exactly 2 cells from the edge at -1 and would fall in
    // cell 2 without the bias to the lower one. Points outside clamp to 0 or 9, and NaN goes to 0.
    const Row rows[] = {
        {0.5, 0.5, 1, 1},        {1.0, 0.5, 1, 1},        // on the boundary x = 1: the lower cell
        {1.0 + 5e-7, 0.5, 1, 1}, {1.0 + 2e-6, 0.5, 2, 1}, // within 1e-6 of a cell above it, still lower
        {-50, 0.5, 0, 1},        {50, 99, 9, 9},          {NAN, 0.5, 0, 1},
    };
    for (const Row& r : rows) {
        const double xy[2] = {r.x, r.y};
        // Starting at -1, which is no valid cell, exposes an output that was not written.
        int i = -1, j = -1;
        SGRIDCellOfVertex(grid.g, xy, &i, &j);
        EXPECT_EQ(i, r.i) << r.x;
        EXPECT_EQ(j, r.j) << r.y;
    }
    // Columns run from 0 to 9, so 10 is one past the end; 0x2 is not the bit of any list.
    EXPECT_EQ(SGRIDCellList(grid.g, 10, 0, GRID_VERTICES), nullptr);
    EXPECT_EQ(SGRIDCellList(grid.g, 0, 0, 0x2), nullptr);
}

TEST(EntityGrid, FindOrAddCellPointLooksOnlyInTheCellUnderThePoint)
{
    OwnedEntityGrid grid;
    const Box box = boxOf(0, 0, 0, 8, 8, 0);
    ASSERT_EQ(SGRIDCreateForBox(&box, 1, &grid.g), KRT_OK);
    // The caller owns the points: the call appends to this table and raises count, while the cells
    // list pointers into it. The table must therefore stay in place as long as the grid is used.
    MeshVertex table[8] = {};
    int count = 0;
    struct Row {
        Point3 p;
        int index;
        int count;
    };
    // The last two points lie 2e-7 apart, well within the tolerance, yet the boundary x = 1 runs
    // between them. The second is looked up in cell 2, is not found there and becomes entry 3.
    const Row rows[] = {
        {{2.5, 2.5, 1}, 0, 1},        {{2.5 + 9e-7, 2.5, 1 - 9e-7}, 0, 1}, // within 1e-6 per axis
        {{2.5, 2.5, 1 + 2e-6}, 1, 2}, {{1.0 - 1e-7, 0.5, 0}, 2, 3},        // no bias: the cell below x = 1
        {{1.0 + 1e-7, 0.5, 0}, 3, 4},                                      // within 1e-6, but in the next cell
    };
    for (const Row& r : rows) {
        MeshVertex* found = nullptr;
        ASSERT_EQ(SGRIDFindOrAddCellPoint(grid.g, 4, table, &count, &r.p, &found), KRT_OK);
        EXPECT_EQ(found - table, r.index);
        EXPECT_EQ(count, r.count);
    }
    // Cells are stored column by column as i * ny + j. The point at 2.5 is 3.5 cells from -1,
    // hence column 3 and row 3, and its list took the block size of 4 passed in.
    EXPECT_EQ(grid->cells[3 * grid->ny + 3].lists[0]->blockSize, 4);
    // Set to something non-null first, so the null below is known to come from the refused call.
    MeshVertex* found = table;
    EXPECT_EQ(SGRIDFindOrAddCellPoint(nullptr, 4, table, &count, &rows[0].p, &found), KRT_ERR_ARG);
    EXPECT_EQ(found, nullptr);
    // A point hash has no cells to look in.
    SpatialGrid* hash = nullptr;
    ASSERT_EQ(SGRIDCreateHash(7, &hash), KRT_OK);
    EXPECT_EQ(SGRIDFindOrAddCellPoint(hash, 4, table, &count, &rows[0].p, &found), KRT_ERR_ARG);
    SGRIDFree(&hash);
}

TEST(EntityGrid, StatisticsLines)
{
    // The process id keeps test runs going on at the same time from sharing a log file.
    const std::string path = ::testing::TempDir() + "kestrova_grid_log_" + std::to_string(getpid());
    ASSERT_EQ(KRTSetLogFile(std::filesystem::path(path).wstring().c_str()), KRT_OK);
    NewPart part;
    const Box box = boxOf(0, 0, 0, 2, 1, 0);
    OwnedEntityGrid grid;
    ASSERT_EQ(SGRIDCreate(GRID_VERTICES | GRID_EDGE_OFFSETS, part.p, &box, 1, nullptr, &grid.g), KRT_OK);
    // Only the addresses are filed, to give the lists a length; the values are never read.
    int dummy[3];
    ASSERT_EQ(ARRChunkPtrAppend(&dummy[0], grid->cells[0].lists[4]), KRT_OK);
    ASSERT_EQ(ARRChunkPtrAppend(&dummy[1], grid->cells[0].lists[4]), KRT_OK);
    ASSERT_EQ(ARRChunkPtrAppend(&dummy[2], grid->cells[5].lists[4]), KRT_OK);
    // Cells with an empty list are left out of the minimum, so cells 0 and 5 give a maximum of 2
    // and a minimum of 1. With no triangles or vertices filed, those minima stay at their starting
    // value of 1000000.
    SGRIDLogStatistics(grid.g);
    SGRIDLogStatistics(nullptr);
    KRTSetLogFile(L"");
    std::ifstream in(path);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove(path);
    // 4 x 3 cells of 32 bytes, and twelve edge-offset lists of one block of 20: 24 + 4 x 20 + 12 bytes each.
    const int kb = (32 * 12 + 12 * (24 + 4 * 20 + 12)) / 1024;
    // 384 bytes of cells and 12 x 116 = 1392 of lists make 1776, which integer division turns into
    // 1 Kb.
    for (const std::string& line :
         {std::string("Grid Statistics: 4 X 3 "), std::string("Maxtcount: 0, Maxecount: 2, Maxvcount: 0"),
          std::string("Mintcount: 1000000, Minecount: 1, Minvcount: 1000000"),
          "Memory for Grid Cells:  " + std::to_string(kb) + "  Kb"})
        EXPECT_NE(text.find(line), std::string::npos) << line << "\nin\n" << text;
}

} // namespace
