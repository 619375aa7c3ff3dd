#include "kernel/heightgrid/grid_window.h"

#include <cstdint>
#include <new>
#include <unordered_set>
#include <vector>

#include "kernel/foundation/status.h"

namespace {

struct NodeTri {
    GBuffNode a, b, c;
};

using TriList = std::vector<NodeTri>;

int collectSink(void* context, const GBuff*, GBuffNode a, GBuffNode b, GBuffNode c)
{
    static_cast<TriList*>(context)->push_back({a, b, c});
    return KRT_OK;
}

// Two triangles of cell (i, j), split along its diagonal from (i, j) to (i + 1, j + 1).
void addCell(TriList& tris, int i, int j)
{
    tris.push_back({{i, j}, {i + 1, j}, {i + 1, j + 1}});
    tris.push_back({{i + 1, j + 1}, {i, j + 1}, {i, j}});
}

int collectWindow(const GBuff* grid, int i0, int i1, int j0, int j1, TriList& tris)
{
    const double tol = grid->tol / 10.0;
    for (int i = i0 + 1; i < i1; i += 2)
        for (int j = j0 + 1; j < j1; j += 2) {
            const int status = GBUFFApplyBlockRule(grid, i, j, tol, collectSink, &tris);
            if (status != KRT_OK) return status;
        }
    const bool oddColumns = (i1 - i0) % 2 == 1;
    const bool oddRows = (j1 - j0) % 2 == 1;
    if (oddColumns)
        for (int j = j0; j < j1; ++j) addCell(tris, i1 - 1, j);
    if (oddRows) {
        const int rowEnd = oddColumns ? i1 - 1 : i1; // the corner cell is already made
        for (int i = i0; i < rowEnd; ++i) addCell(tris, i, j1 - 1);
    }
    return KRT_OK;
}

// Undirected edges between nodes, keyed by their node numbers.
class EdgeSet {
public:
    explicit EdgeSet(const GBuff* grid) : ny_(grid->ny), nodes_(static_cast<int64_t>(grid->nx) * grid->ny) {}
    void add(GBuffNode p, GBuffNode q) { edges_.insert(key(p, q)); }
    bool has(GBuffNode p, GBuffNode q) const { return edges_.count(key(p, q)) != 0; }

private:
    int64_t number(GBuffNode n) const { return static_cast<int64_t>(n.i) * ny_ + n.j; }
    int64_t key(GBuffNode p, GBuffNode q) const
    {
        const int64_t a = number(p), b = number(q);
        return a < b ? a * nodes_ + b : b * nodes_ + a;
    }
    int64_t ny_;
    int64_t nodes_;
    std::unordered_set<int64_t> edges_;
};

// True with the middle node of an edge two cells long along i or j.
bool middleNode(GBuffNode p, GBuffNode q, GBuffNode* m)
{
    const int di = q.i - p.i, dj = q.j - p.j;
    const bool alongI = (di == 2 || di == -2) && dj == 0;
    const bool alongJ = (dj == 2 || dj == -2) && di == 0;
    if (!alongI && !alongJ) return false;
    *m = {p.i + di / 2, p.j + dj / 2};
    return true;
}

// Counter-clockwise seen from +z: the turn in node indices, times the signs
// of the spacings.
NodeTri facingUp(const GBuff* grid, const NodeTri& t)
{
    const int64_t turn =
        static_cast<int64_t>(t.b.i - t.a.i) * (t.c.j - t.a.j) - static_cast<int64_t>(t.b.j - t.a.j) * (t.c.i - t.a.i);
    const bool flipped = (grid->dx < 0) != (grid->dy < 0);
    return (turn < 0) != flipped ? NodeTri{t.a, t.c, t.b} : t;
}

struct Emitter {
    const GBuff* grid;
    const EdgeSet& edges;
    GBuffTriangleSink sink;
    void* context;

    // Splits the triangle at a middle node that a neighbour's edges run to,
    // else hands it on.
    int emit(const NodeTri& t) const
    {
        const GBuffNode corners[3] = {t.a, t.b, t.c};
        for (int k = 0; k < 3; ++k) {
            const GBuffNode p = corners[k], q = corners[(k + 1) % 3], x = corners[(k + 2) % 3];
            GBuffNode m{};
            if (middleNode(p, q, &m) && (edges.has(p, m) || edges.has(m, q))) {
                const int status = emit({p, m, x});
                return status != KRT_OK ? status : emit({m, q, x});
            }
        }
        const NodeTri up = facingUp(grid, t);
        return sink(context, grid, up.a, up.b, up.c);
    }
};

int emitConforming(const GBuff* grid, const TriList& tris, GBuffTriangleSink sink, void* context)
{
    EdgeSet edges(grid);
    for (const NodeTri& t : tris) {
        edges.add(t.a, t.b);
        edges.add(t.b, t.c);
        edges.add(t.c, t.a);
    }
    const Emitter emitter{grid, edges, sink, context};
    for (const NodeTri& t : tris) {
        const int status = emitter.emit(t);
        if (status != KRT_OK) return status;
    }
    return KRT_OK;
}

} // namespace

int GBUFFNodeInGrid(const GBuff* grid, GBuffNode n)
{
    return grid && n.i >= 0 && n.j >= 0 && n.i < grid->nx && n.j < grid->ny;
}

Point3 GBUFFNodePosition(const GBuff* grid, GBuffNode n)
{
    Point3 p = GBUFFNodePoint(grid, n.i, n.j);
    p.z = grid->heights[GBUFFNodeOffset(grid, n.i, n.j)];
    return p;
}

int GBUFFWindowInGrid(const GBuff* grid, int i0, int i1, int j0, int j1)
{
    if (!grid || !grid->heights || static_cast<int64_t>(grid->nx) * grid->ny > grid->nnodes) return 0;
    return i0 >= 0 && j0 >= 0 && i0 <= i1 && j0 <= j1 && i1 < grid->nx && j1 < grid->ny;
}

int GBUFFForEachWindowTriangle(const GBuff* grid, int i0, int i1, int j0, int j1, GBuffTriangleSink sink, void* context)
{
    if (!sink || !GBUFFWindowInGrid(grid, i0, i1, j0, j1)) return KRT_ERR_ARG;
    try {
        TriList tris;
        const int status = collectWindow(grid, i0, i1, j0, j1, tris);
        if (status != KRT_OK) return status;
        return emitConforming(grid, tris, sink, context);
    } catch (const std::bad_alloc&) {
        return KRT_ERR_NOMEM;
    }
}
