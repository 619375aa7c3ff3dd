#include "kernel/heightgrid/grid_window.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <vector>

#include "kernel/foundation/status.h"

namespace {

struct NodeTri {
    GBuffNode a, b, c;
};

// The unit edges along the lattice that one block's triangles run along, as bits: along j, bit (di + 1) * 2 +
// half for the column i = ci + di and the lower (0) or upper (1) half of the block; along i, bit 6 + (dj + 1) * 2
// + half for the row j = cj + dj and the western or eastern half. A two-cell edge of a triangle is cut at its
// middle node exactly where some triangle runs along one of its halves, and only the triangles of the block on
// either side of it (or the left-over cells beside the last blocks) can.
using EdgeMarks = uint16_t;

constexpr EdgeMarks kAlongJ = 0;
constexpr EdgeMarks kAlongI = 6;

EdgeMarks markBit(EdgeMarks along, int offset, int half) { return EdgeMarks(1u << (along + (offset + 1) * 2 + half)); }

// The mark of a unit edge p-q along the lattice within the block centred on (ci, cj); 0 for any other edge.
EdgeMarks unitEdgeMark(int ci, int cj, GBuffNode p, GBuffNode q)
{
    const int di = q.i - p.i, dj = q.j - p.j;
    if (di == 0 && (dj == 1 || dj == -1)) return markBit(kAlongJ, p.i - ci, std::min(p.j, q.j) - (cj - 1));
    if (dj == 0 && (di == 1 || di == -1)) return markBit(kAlongI, p.j - cj, std::min(p.i, q.i) - (ci - 1));
    return 0;
}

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

// One column of blocks: each block's triangles as its rule gave them, and the edges they run along.
struct BlockColumn {
    std::vector<NodeTri> tris;    // block by block
    std::vector<int> firstTri;    // per block, where its triangles start in tris; one more entry at the end
    std::vector<EdgeMarks> marks; // per block
};

struct RuleSink {
    BlockColumn& column;
    int ci, cj;
};

int ruleSink(void* context, const GBuff*, GBuffNode a, GBuffNode b, GBuffNode c)
{
    auto* sink = static_cast<RuleSink*>(context);
    sink->column.tris.push_back({a, b, c});
    sink->column.marks.back() |= unitEdgeMark(sink->ci, sink->cj, a, b) | unitEdgeMark(sink->ci, sink->cj, b, c) |
                                 unitEdgeMark(sink->ci, sink->cj, c, a);
    return KRT_OK;
}

// The window's blocks (2 x 2 cells after the block rule with a tenth of the grid tolerance) walked column by
// column: a column's triangles are handed on once the columns on either side are known, for where they cut it.
class WindowWalk {
public:
    WindowWalk(const GBuff* grid, int i0, int i1, int j0, int j1, GBuffTriangleSink sink, void* context)
        : m_grid(grid), m_i0(i0), m_i1(i1), m_j0(j0), m_j1(j1), m_blocksI((i1 - i0) / 2), m_blocksJ((j1 - j0) / 2),
          m_oddColumns((i1 - i0) % 2 == 1), m_oddRows((j1 - j0) % 2 == 1), m_sink(sink), m_context(context)
    {
    }

    int run()
    {
        int status = m_blocksI > 0 ? readColumn(0) : KRT_OK;
        for (int bi = 0; bi < m_blocksI && status == KRT_OK; ++bi) {
            if (bi + 1 < m_blocksI) status = readColumn(bi + 1);
            if (status == KRT_OK) status = emitColumn(bi);
        }
        return status == KRT_OK ? emitLeftOverCells() : status;
    }

private:
    int centreI(int bi) const { return m_i0 + 1 + 2 * bi; }
    int centreJ(int bj) const { return m_j0 + 1 + 2 * bj; }
    BlockColumn& column(int bi) { return m_columns[bi % 3]; }
    // Marks of a block of the three columns kept; 0 outside the window's blocks.
    EdgeMarks marksOf(int bi, int bj)
    {
        return bi >= 0 && bj >= 0 && bi < m_blocksI && bj < m_blocksJ ? column(bi).marks[size_t(bj)] : 0;
    }

    int readColumn(int bi)
    {
        BlockColumn& c = column(bi);
        c.tris.clear();
        c.firstTri.assign(1, 0);
        c.marks.clear();
        const double tol = m_grid->tol / 10.0;
        for (int bj = 0; bj < m_blocksJ; ++bj) {
            c.marks.push_back(0);
            RuleSink sink{c, centreI(bi), centreJ(bj)};
            const int status = GBUFFApplyBlockRule(m_grid, sink.ci, sink.cj, tol, ruleSink, &sink);
            if (status != KRT_OK) return status;
            c.firstTri.push_back(int(c.tris.size()));
        }
        return KRT_OK;
    }

    int emitColumn(int bi)
    {
        const BlockColumn& c = column(bi);
        for (int bj = 0; bj < m_blocksJ; ++bj)
            for (int k = c.firstTri[size_t(bj)]; k < c.firstTri[size_t(bj) + 1]; ++k) {
                const int status = emit(bi, bj, c.tris[size_t(k)]);
                if (status != KRT_OK) return status;
            }
        return KRT_OK;
    }

    // True when a triangle of the window runs along a half of the two-cell edge p-q of a triangle of block (bi,
    // bj): one of the block's own, of the block across the edge, or a left-over cell's.
    bool halfRunAlong(int bi, int bj, GBuffNode p, GBuffNode q)
    {
        const bool alongJ = p.i == q.i;
        const int offset = alongJ ? p.i - centreI(bi) : p.j - centreJ(bj);
        const EdgeMarks along = alongJ ? kAlongJ : kAlongI;
        if (marksOf(bi, bj) & (markBit(along, offset, 0) | markBit(along, offset, 1))) return true;
        if (offset == 0) return false; // through the block's centre: no other triangle reaches it
        const int across = alongJ ? bi + offset : bj + offset;
        if (across == (alongJ ? m_blocksI : m_blocksJ)) return alongJ ? m_oddColumns : m_oddRows;
        const EdgeMarks facing = markBit(along, -offset, 0) | markBit(along, -offset, 1);
        return ((alongJ ? marksOf(across, bj) : marksOf(bi, across)) & facing) != 0;
    }

    // Splits the triangle at a middle node that a neighbour's edges run to, else hands it on.
    int emit(int bi, int bj, const NodeTri& t)
    {
        const GBuffNode corners[3] = {t.a, t.b, t.c};
        for (int k = 0; k < 3; ++k) {
            const GBuffNode p = corners[k], q = corners[(k + 1) % 3], x = corners[(k + 2) % 3];
            GBuffNode m{};
            if (middleNode(p, q, &m) && halfRunAlong(bi, bj, p, q)) {
                const int status = emit(bi, bj, {p, m, x});
                return status != KRT_OK ? status : emit(bi, bj, {m, q, x});
            }
        }
        return handOn(t);
    }

    int handOn(const NodeTri& t)
    {
        const NodeTri up = facingUp(m_grid, t);
        return m_sink(m_context, m_grid, up.a, up.b, up.c);
    }

    // Two triangles of cell (i, j), split along its diagonal from (i, j) to (i + 1, j + 1).
    int emitCell(int i, int j)
    {
        const int status = handOn({{i, j}, {i + 1, j}, {i + 1, j + 1}});
        return status != KRT_OK ? status : handOn({{i + 1, j + 1}, {i, j + 1}, {i, j}});
    }

    // The left-over cells: the last column's, then the last row's (the corner cell once, with the column).
    int emitLeftOverCells()
    {
        int status = KRT_OK;
        if (m_oddColumns)
            for (int j = m_j0; j < m_j1 && status == KRT_OK; ++j) status = emitCell(m_i1 - 1, j);
        if (m_oddRows) {
            const int rowEnd = m_oddColumns ? m_i1 - 1 : m_i1;
            for (int i = m_i0; i < rowEnd && status == KRT_OK; ++i) status = emitCell(i, m_j1 - 1);
        }
        return status;
    }

    const GBuff* m_grid;
    const int m_i0, m_i1, m_j0, m_j1;
    const int m_blocksI, m_blocksJ; // block centres i0 + 1, i0 + 3, ... below i1, and alike along j
    const bool m_oddColumns;        // a last column of cells left over, two triangles each
    const bool m_oddRows;           // a last row of cells left over
    GBuffTriangleSink m_sink;
    void* m_context;
    BlockColumn m_columns[3]; // the columns bi - 1, bi and bi + 1 by bi % 3
};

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
        WindowWalk walk(grid, i0, i1, j0, j1, sink, context);
        return walk.run();
    } catch (const std::bad_alloc&) {
        return KRT_ERR_NOMEM;
    }
}
