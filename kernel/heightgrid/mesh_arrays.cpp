#include "kernel/heightgrid/mesh_arrays.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "kernel/foundation/run_state.h"
#include "kernel/foundation/status.h"

namespace {

// Grow step of both arrays.
constexpr int kGrowStep = 10;

// A triangle of the block rule by its corners.
struct BlockTri {
    GBuffNode a, b, c;
};

// The nine nodes of the block centred on (i, j); N is +y, E is +x.
struct Block {
    GBuffNode nw, nn, ne, ww, cc, ee, sw, ss, se;
};

Block blockAround(int i, int j)
{
    return {{i - 1, j + 1}, {i, j + 1},     {i + 1, j + 1}, {i - 1, j},    {i, j},
            {i + 1, j},     {i - 1, j - 1}, {i, j - 1},     {i + 1, j - 1}};
}

// Hands out triangles in order; the first failing sink ends it.
int emit(const BlockTri* tris, int count, const GBuff* grid, GBuffTriangleSink sink, void* context)
{
    for (int k = 0; k < count; ++k) {
        const int status = sink(context, grid, tris[k].a, tris[k].b, tris[k].c);
        if (status != KRT_OK) return status;
    }
    return KRT_OK;
}

// Appends the three vertex numbers of a triangle.
int appendTriangle(ElemArray* indices, int32_t ka, int32_t kb, int32_t kc)
{
    const int32_t corners[3] = {ka, kb, kc};
    for (int32_t k : corners) {
        const int status = ARRAppend(&k, indices);
        if (status != KRT_OK) return status;
    }
    return KRT_OK;
}

// Appends a triangle turned counter-clockwise seen from +z. The lattice's
// spacings are positive, so the turn in node indices is the turn in space.
int appendTriangleUp(const GBuff* grid, GBuffNode a, GBuffNode b, GBuffNode c, ElemArray* indices)
{
    const long long turn =
        static_cast<long long>(b.i - a.i) * (c.j - a.j) - static_cast<long long>(b.j - a.j) * (c.i - a.i);
    return turn < 0 ? lAddTriIndices(grid, a, c, b, indices) : lAddTriIndices(grid, a, b, c, indices);
}

// Block-rule sink that appends to an index array.
int appendSink(void* context, const GBuff* grid, GBuffNode a, GBuffNode b, GBuffNode c)
{
    return appendTriangleUp(grid, a, b, c, static_cast<ElemArray*>(context));
}

// The node count as an int, or 0 when the grid has no usable nodes.
int nodeCountOf(const GBuff* grid)
{
    if (!grid || !grid->heights || grid->nx < 1 || grid->ny < 1) return 0;
    const int64_t n = static_cast<int64_t>(grid->nx) * grid->ny;
    return n <= grid->nnodes ? static_cast<int>(n) : 0;
}

// Index capacity: six per cell (an upper bound for both forms), at least one.
int indexCapacity(const GBuff* grid, int* capacity)
{
    const int64_t cells = static_cast<int64_t>(grid->nx - 1) * (grid->ny - 1);
    if (cells * 6 > INT32_MAX) return KRT_ERR_NOMEM;
    *capacity = cells > 0 ? static_cast<int>(cells * 6) : 1;
    return KRT_OK;
}

// Node (i, j) as a vertex: its position with its height.
Point3 nodeVertex(const GBuff* grid, int i, int j)
{
    Point3 p = GBUFFNodePoint(grid, i, j);
    p.z = grid->heights[GBUFFNodeOffset(grid, i, j)];
    return p;
}

// Vertex array of every node, node (i, j) as vertex i * ny + j.
int buildVertices(const GBuff* grid, int nodes, ElemArray** out)
{
    ElemArray* vertices = nullptr;
    int status = ARRCreate(sizeof(Point3), nodes, kGrowStep, &vertices);
    if (status != KRT_OK) return status;
    for (int i = 0; i < grid->nx && status == KRT_OK; ++i) {
        if (KRTIsAborted()) status = KRT_ERR_ABORTED;
        for (int j = 0; j < grid->ny && status == KRT_OK; ++j) {
            const Point3 p = nodeVertex(grid, i, j);
            status = ARRAppend(&p, vertices);
        }
    }
    if (status != KRT_OK) {
        ARRFree(vertices);
        return status;
    }
    *out = vertices;
    return KRT_OK;
}

// The six vertex numbers of cell (i, j)'s two triangles, split along the diagonal from (i, j + 1) to (i + 1, j).
void cellTriangles(const GBuff* grid, int i, int j, int32_t corners[6])
{
    const int32_t k00 = GBUFFNodeOffset(grid, i, j), k01 = k00 + 1;
    const int32_t k10 = GBUFFNodeOffset(grid, i + 1, j), k11 = k10 + 1;
    const int32_t both[6] = {k00, k10, k01, k10, k11, k01};
    std::copy(both, both + 6, corners);
}

// Two triangles for cell (i, j).
int appendCell(const GBuff* grid, int i, int j, ElemArray* indices)
{
    int32_t k[6];
    cellTriangles(grid, i, j, k);
    const int status = appendTriangle(indices, k[0], k[1], k[2]);
    return status != KRT_OK ? status : appendTriangle(indices, k[3], k[4], k[5]);
}

// Two triangles per cell over the whole grid.
int appendAllCells(const GBuff* grid, ElemArray* indices)
{
    for (int i = 0; i + 1 < grid->nx; ++i) {
        if (KRTIsAborted()) return KRT_ERR_ABORTED;
        for (int j = 0; j + 1 < grid->ny; ++j) {
            const int status = appendCell(grid, i, j, indices);
            if (status != KRT_OK) return status;
        }
    }
    return KRT_OK;
}

// The blocks of 2 x 2 cells, then the last column and row of cells that the
// blocks leave over when a count of cells is odd, two triangles each.
int appendAdaptive(const GBuff* grid, double tol, ElemArray* indices)
{
    for (int i = 1; i < grid->nx - 1; i += 2) {
        if (KRTIsAborted()) return KRT_ERR_ABORTED;
        for (int j = 1; j < grid->ny - 1; j += 2) {
            const int status = GBUFFApplyBlockRule(grid, i, j, tol, appendSink, indices);
            if (status != KRT_OK) return status;
        }
    }
    const bool oddColumns = (grid->nx - 1) % 2 == 1;
    const bool oddRows = (grid->ny - 1) % 2 == 1;
    int status = KRT_OK;
    if (oddColumns)
        for (int j = 0; j + 1 < grid->ny && status == KRT_OK; ++j) status = appendCell(grid, grid->nx - 2, j, indices);
    if (oddRows) {
        const int lastI = oddColumns ? grid->nx - 2 : grid->nx - 1; // the corner cell is made once
        for (int i = 0; i < lastI && status == KRT_OK; ++i) status = appendCell(grid, i, grid->ny - 2, indices);
    }
    return status;
}

// Builds both arrays with the given way of making the triangles.
template <typename Fill>
int buildArrays(const GBuff* grid, Fill fill, ElemArray** vertices, ElemArray** indices)
{
    const int nodes = nodeCountOf(grid);
    if (nodes == 0 || !vertices || !indices) return KRT_ERR_ARG;
    int capacity = 0;
    int status = indexCapacity(grid, &capacity);
    if (status != KRT_OK) return status;
    ElemArray* tris = nullptr;
    status = ARRCreate(sizeof(int32_t), capacity, kGrowStep, &tris);
    if (status != KRT_OK) return status;
    ElemArray* verts = nullptr;
    status = buildVertices(grid, nodes, &verts);
    if (status == KRT_OK) status = fill(grid, tris);
    if (status != KRT_OK) {
        ARRFree(tris);
        ARRFree(verts);
        return status;
    }
    *vertices = verts;
    *indices = tris;
    return KRT_OK;
}

} // namespace

int GBUFFBuildMeshArrays(const GBuff* grid, ElemArray** vertices, ElemArray** indices)
{
    return buildArrays(grid, appendAllCells, vertices, indices);
}

int64_t GBUFFMeshIndexCount(const GBuff* grid)
{
    if (nodeCountOf(grid) == 0) return 0;
    return 6 * static_cast<int64_t>(grid->nx - 1) * (grid->ny - 1);
}

int GBUFFWriteMeshVertices(const GBuff* grid, double* xyz)
{
    if (nodeCountOf(grid) == 0 || !xyz) return KRT_ERR_ARG;
    for (int i = 0; i < grid->nx; ++i)
        for (int j = 0; j < grid->ny; ++j, xyz += 3) {
            const Point3 p = nodeVertex(grid, i, j);
            xyz[0] = p.x;
            xyz[1] = p.y;
            xyz[2] = p.z;
        }
    return KRT_OK;
}

int GBUFFWriteMeshIndices(const GBuff* grid, int32_t* indices)
{
    if (nodeCountOf(grid) == 0 || !indices) return KRT_ERR_ARG;
    for (int i = 0; i + 1 < grid->nx; ++i)
        for (int j = 0; j + 1 < grid->ny; ++j, indices += 6) cellTriangles(grid, i, j, indices);
    return KRT_OK;
}

int GBUFFBuildAdaptiveMeshArrays(const GBuff* grid, ElemArray** vertices, ElemArray** indices)
{
    if (vertices) *vertices = nullptr;
    if (indices) *indices = nullptr;
    if (!grid) return KRT_ERR_ARG;
    // A thousandth of the grid tolerance: only blocks planar to that
    // precision (flat areas, constant slopes) are merged.
    const double tol = grid->tol / 1000.0;
    auto fill = [tol](const GBuff* g, ElemArray* tris) { return appendAdaptive(g, tol, tris); };
    return buildArrays(grid, fill, vertices, indices);
}

int GBUFFIsStraightRun(const GBuff* grid, GBuffNode n1, GBuffNode n2, GBuffNode n3, double tol)
{
    const double h1 = grid->heights[GBUFFNodeOffset(grid, n1.i, n1.j)];
    const double h2 = grid->heights[GBUFFNodeOffset(grid, n2.i, n2.j)];
    const double h3 = grid->heights[GBUFFNodeOffset(grid, n3.i, n3.j)];
    return std::fabs((h2 - h1) - (h3 - h2)) < tol ? 1 : 0;
}

int lAddTriIndices(const GBuff* grid, GBuffNode a, GBuffNode b, GBuffNode c, ElemArray* indices)
{
    if (!grid || !indices) return KRT_ERR_ARG;
    return appendTriangle(indices, GBUFFNodeOffset(grid, a.i, a.j), GBUFFNodeOffset(grid, b.i, b.j),
                          GBUFFNodeOffset(grid, c.i, c.j));
}

int GBUFFApplyBlockRule(const GBuff* grid, int i, int j, double tol, GBuffTriangleSink sink, void* context)
{
    if (!grid || !grid->heights || !sink || i < 1 || j < 1 || i + 1 >= grid->nx || j + 1 >= grid->ny)
        return KRT_ERR_ARG;
    const Block b = blockAround(i, j);
    auto straight = [&](GBuffNode p, GBuffNode q, GBuffNode r) { return GBUFFIsStraightRun(grid, p, q, r, tol); };
    // Each quarter split along its diagonal parallel to NW-SE; upper half first.
    const BlockTri e8[8] = {{b.nw, b.cc, b.nn}, {b.nw, b.cc, b.ww}, {b.nn, b.ee, b.ne}, {b.nn, b.ee, b.cc},
                            {b.ww, b.ss, b.cc}, {b.ww, b.ss, b.sw}, {b.cc, b.se, b.ee}, {b.cc, b.se, b.ss}};
    const bool northStraight = straight(b.nw, b.nn, b.ne);
    if (northStraight && straight(b.ne, b.ee, b.se) && straight(b.sw, b.ss, b.se) && straight(b.nw, b.ww, b.sw)) {
        if (straight(b.nw, b.cc, b.se)) {
            const BlockTri two[2] = {{b.nw, b.se, b.ne}, {b.nw, b.se, b.sw}};
            return emit(two, 2, grid, sink, context);
        }
        if (straight(b.sw, b.cc, b.ne)) {
            const BlockTri two[2] = {{b.sw, b.ne, b.nw}, {b.sw, b.ne, b.se}};
            return emit(two, 2, grid, sink, context);
        }
        return emit(e8, 8, grid, sink, context);
    }
    if (!straight(b.ww, b.cc, b.ee)) return emit(e8, 8, grid, sink, context);
    const BlockTri upper[2] = {{b.nw, b.ee, b.ne}, {b.nw, b.ee, b.ww}};
    int status = northStraight ? emit(upper, 2, grid, sink, context) : emit(e8, 4, grid, sink, context);
    if (status != KRT_OK) return status;
    const BlockTri lower[2] = {{b.ww, b.se, b.ee}, {b.ww, b.se, b.sw}};
    return straight(b.sw, b.ss, b.se) ? emit(lower, 2, grid, sink, context) : emit(e8 + 4, 4, grid, sink, context);
}
