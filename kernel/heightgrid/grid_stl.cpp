#include "kernel/heightgrid/grid_stl.h"

#include <cstdint>
#include <new>
#include <unordered_map>
#include <utility>
#include <vector>

#include "kernel/foundation/status.h"
#include "kernel/foundation/stl_text.h"
#include "kernel/foundation/triangle_query.h"
#include "kernel/heightgrid/grid_window.h"

namespace {

struct NodeTri {
    GBuffNode a, b, c;
};

// The facet with its unit normal; nothing for a triangle without a plane.
void writeFacet(StlTextWriter& out, const Point3& p0, const Point3& p1, const Point3& p2)
{
    Point3 normal{};
    if (G3DTriangleNormal(&p0, &p1, &p2, &normal)) out.facet(normal, p0, p1, p2);
}

// Node position with a height below the base raised to it.
Point3 raisedPosition(const GBuff* grid, GBuffNode n)
{
    Point3 p = GBUFFNodePosition(grid, n);
    if (!(p.z >= grid->basez)) p.z = grid->basez;
    return p;
}

Point3 basePosition(const GBuff* grid, GBuffNode n)
{
    Point3 p = GBUFFNodePosition(grid, n);
    p.z = grid->basez;
    return p;
}

// A triangle that lies wholly on the base height has neither top nor bottom.
bool standsAboveBase(const GBuff* grid, const NodeTri& t)
{
    for (GBuffNode n : {t.a, t.b, t.c})
        if (GBUFFNodePosition(grid, n).z > grid->basez) return true;
    return false;
}

void writeTop(StlTextWriter& out, const GBuff* grid, const NodeTri& t)
{
    if (!standsAboveBase(grid, t)) return;
    Point3 p0 = raisedPosition(grid, t.a), p1 = raisedPosition(grid, t.b), p2 = raisedPosition(grid, t.c);
    // Facing up: a clockwise order (seen from +z) is written the other way round.
    const double turn = (p1.x - p0.x) * (p2.y - p0.y) - (p1.y - p0.y) * (p2.x - p0.x);
    if (turn < 0) std::swap(p1, p2);
    writeFacet(out, p0, p1, p2);
}

void writeBottom(StlTextWriter& out, const GBuff* grid, const NodeTri& t)
{
    if (!standsAboveBase(grid, t)) return;
    writeFacet(out, basePosition(grid, t.a), basePosition(grid, t.c), basePosition(grid, t.b));
}

// The wall below an outer edge p -> q of a top triangle that runs
// counter-clockwise: outside lies to the right of p -> q. Where p or q lies
// on the base height the wall is a single triangle; the other has no plane.
void writeWall(StlTextWriter& out, const GBuff* grid, GBuffNode p, GBuffNode q)
{
    const Point3 pTop = raisedPosition(grid, p), qTop = raisedPosition(grid, q);
    const Point3 pBase = basePosition(grid, p), qBase = basePosition(grid, q);
    if (qTop.z > qBase.z) writeFacet(out, pBase, qBase, qTop);
    if (pTop.z > pBase.z) writeFacet(out, pBase, qTop, pTop);
}

int collectSink(void* context, const GBuff*, GBuffNode a, GBuffNode b, GBuffNode c)
{
    static_cast<std::vector<NodeTri>*>(context)->push_back({a, b, c});
    return KRT_OK;
}

int64_t edgeKey(const GBuff* grid, GBuffNode p, GBuffNode q)
{
    const int64_t nodes = static_cast<int64_t>(grid->nx) * grid->ny;
    const int64_t a = static_cast<int64_t>(p.i) * grid->ny + p.j, b = static_cast<int64_t>(q.i) * grid->ny + q.j;
    return a < b ? a * nodes + b : b * nodes + a;
}

// Walls under every edge that only one top triangle has: the window's rim.
void writeWalls(StlTextWriter& out, const GBuff* grid, const std::vector<NodeTri>& tris)
{
    std::unordered_map<int64_t, int> uses;
    for (const NodeTri& t : tris) {
        ++uses[edgeKey(grid, t.a, t.b)];
        ++uses[edgeKey(grid, t.b, t.c)];
        ++uses[edgeKey(grid, t.c, t.a)];
    }
    for (const NodeTri& t : tris) {
        const GBuffNode corners[3] = {t.a, t.b, t.c};
        for (int k = 0; k < 3; ++k) {
            const GBuffNode p = corners[k], q = corners[(k + 1) % 3];
            if (uses[edgeKey(grid, p, q)] == 1) writeWall(out, grid, p, q);
        }
    }
}

int writeSolid(StlTextWriter& out, const GBuff* grid, int i0, int i1, int j0, int j1)
{
    std::vector<NodeTri> tris;
    const int status = GBUFFForEachWindowTriangle(grid, i0, i1, j0, j1, collectSink, &tris);
    if (status != KRT_OK) return status;
    for (const NodeTri& t : tris) writeTop(out, grid, t);
    for (const NodeTri& t : tris) writeBottom(out, grid, t);
    writeWalls(out, grid, tris);
    return KRT_OK;
}

} // namespace

int GBUFFWriteStlText(std::FILE* file, const GBuff* grid, int i0, int i1, int j0, int j1)
{
    if (!file || !GBUFFWindowInGrid(grid, i0, i1, j0, j1)) return KRT_ERR_ARG;
    StlTextWriter out(file);
    out.line("SOLID\n");
    int status = KRT_OK;
    try {
        status = writeSolid(out, grid, i0, i1, j0, j1);
    } catch (const std::bad_alloc&) {
        status = KRT_ERR_NOMEM;
    }
    out.line("ENDSOLID\n");
    const int written = out.status();
    return status != KRT_OK ? status : written;
}

int GBUFFWriteStlFacet(std::FILE* file, const GBuff* grid, GBuffNode a, GBuffNode b, GBuffNode c)
{
    if (!file || !grid || !grid->heights || !GBUFFNodeInGrid(grid, a) || !GBUFFNodeInGrid(grid, b) ||
        !GBUFFNodeInGrid(grid, c))
        return KRT_ERR_ARG;
    StlTextWriter out(file);
    writeTop(out, grid, {a, b, c});
    return out.status();
}
