#include "kernel/heightgrid/grid_stl.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "kernel/foundation/status.h"
#include "kernel/foundation/stl_text.h"
#include "kernel/foundation/triangle_query.h"
#include "kernel/heightgrid/grid_window.h"
#include "platform/win32/large_block.h"

// The window's covering triangles are gathered once, three nodes each (a tenth of what their text takes), and
// written as tops, then bottoms, then walls. Every corner's text ("x y z") is put together from the text of
// its column's x, its row's y and its height, so that a number is formatted once for all the facets that share
// it: the text, not the walk, is the cost of a large solid.

namespace {

// A triangle by its nodes, counter-clockwise seen from +z.
struct NodeTri {
    GBuffNode a, b, c;
};

// The covering triangles, at most two a cell (eight a block, or two with a split on each side) and so made at
// their most at once, in a large block: huge pages where the system has them, or a block the process kept, so
// that even a list of millions costs a few page faults and is never copied to grow.
class TriList {
public:
    explicit TriList(size_t most)
        : m_tris(static_cast<NodeTri*>(LargeBlockAlloc(most * sizeof(NodeTri), false))), m_most(most)
    {
        if (!m_tris) throw std::bad_alloc();
    }
    ~TriList() { LargeBlockRelease(m_tris); }
    TriList(const TriList&) = delete;
    TriList& operator=(const TriList&) = delete;

    // False when the list is full (a triangle past the most a window holds).
    bool add(const NodeTri& t)
    {
        if (m_count == m_most) return false;
        m_tris[m_count++] = t;
        return true;
    }
    const NodeTri* begin() const { return m_tris; }
    const NodeTri* end() const { return m_tris + m_count; }

private:
    NodeTri* m_tris;
    size_t m_most;
    size_t m_count = 0;
};

// One number's text, in room copied whole (see compose).
struct NumberText {
    uint8_t chars = 0;
    char text[STL_NUMBER_MAX_CHARS + 1];
};

// A corner's text, kept with the node it belongs to.
struct CornerSlot {
    GBuffNode node{-1, -1};
    uint8_t chars = 0;
    char text[STL_CORNER_ROOM];
};

NumberText numberText(double value)
{
    NumberText t{};
    t.chars = static_cast<uint8_t>(STLFormatNumber(t.text, value) - t.text);
    return t;
}

// Corner positions of the grid's nodes, on the base height or raised to it, and their text.
class Corners {
public:
    explicit Corners(const GBuff* grid)
        : m_grid(grid), m_ny(grid->ny), m_base(numberText(grid->basez)), m_x(size_t(grid->nx)), m_y(size_t(grid->ny)),
          m_columnsX(size_t(grid->nx)), m_rowsY(size_t(grid->ny)), m_raised(size_t(kCachedColumns) * size_t(grid->ny))
    {
        for (int i = 0; i < grid->nx; ++i) {
            m_x[size_t(i)] = GBUFFNodePoint(grid, i, 0).x;
            m_columnsX[size_t(i)] = numberText(m_x[size_t(i)]);
        }
        for (int j = 0; j < grid->ny; ++j) {
            m_y[size_t(j)] = GBUFFNodePoint(grid, 0, j).y;
            m_rowsY[size_t(j)] = numberText(m_y[size_t(j)]);
        }
    }

    double baseHeight() const { return m_grid->basez; }
    int64_t offset(GBuffNode n) const { return GBUFFNodeOffset(m_grid, n.i, n.j); }
    double height(GBuffNode n) const { return m_grid->heights[offset(n)]; }

    // The node's position with a height below the base (or none) raised to it.
    Point3 raised(GBuffNode n) const
    {
        Point3 p = base(n);
        const double z = height(n);
        if (z >= m_grid->basez) p.z = z;
        return p;
    }
    Point3 base(GBuffNode n) const { return {m_x[size_t(n.i)], m_y[size_t(n.j)], m_grid->basez}; }

    // The text of the raised corner, kept for the last few columns of nodes: the triangles come column by column,
    // each within three columns.
    StlCornerText raisedText(GBuffNode n)
    {
        CornerSlot& slot = m_raised[size_t(n.i % kCachedColumns) * size_t(m_ny) + size_t(n.j)];
        if (slot.node.i != n.i || slot.node.j != n.j) {
            slot.node = n;
            const double z = height(n);
            slot.chars = compose(slot.text, n, numberText(z >= m_grid->basez ? z : m_grid->basez));
        }
        return {slot.text, slot.chars};
    }

    // The text of the corner on the base height, in `room`.
    StlCornerText baseText(GBuffNode n, char (&room)[STL_CORNER_ROOM]) const
    {
        return {room, compose(room, n, m_base)};
    }

private:
    static constexpr int kCachedColumns = 4;

    // "x y z" into STL_CORNER_ROOM bytes at `text`: each number's whole room is copied, the next written over
    // what lies past its text (the last ends within the room: 15 + 1 + 15 + 1 + 16 bytes).
    uint8_t compose(char* text, GBuffNode n, const NumberText& z) const
    {
        const NumberText& x = m_columnsX[size_t(n.i)];
        const NumberText& y = m_rowsY[size_t(n.j)];
        char* at = text;
        std::memcpy(at, x.text, sizeof x.text);
        at += x.chars;
        *at++ = ' ';
        std::memcpy(at, y.text, sizeof y.text);
        at += y.chars;
        *at++ = ' ';
        std::memcpy(at, z.text, sizeof z.text);
        return static_cast<uint8_t>(at + z.chars - text);
    }

    const GBuff* m_grid;
    int32_t m_ny;
    NumberText m_base;
    std::vector<double> m_x, m_y; // the lattice's x by column and y by row, as GBUFFNodePoint gives them
    std::vector<NumberText> m_columnsX, m_rowsY;
    std::vector<CornerSlot> m_raised;
};

// A triangle that lies wholly on the base height has neither top nor bottom.
bool standsAboveBase(const Corners& corners, const NodeTri& t)
{
    const double base = corners.baseHeight();
    return corners.height(t.a) > base || corners.height(t.b) > base || corners.height(t.c) > base;
}

// The facet with its unit normal; nothing for a triangle without a plane.
void writeFacet(StlTextWriter& out, const Point3 (&p)[3], const StlCornerText (&text)[3])
{
    Point3 normal{};
    if (G3DTriangleNormal(&p[0], &p[1], &p[2], &normal)) out.facet(normal, text[0], text[1], text[2]);
}

void writeTop(StlTextWriter& out, Corners& corners, const NodeTri& t)
{
    if (!standsAboveBase(corners, t)) return;
    Point3 p[3] = {corners.raised(t.a), corners.raised(t.b), corners.raised(t.c)};
    StlCornerText text[3] = {corners.raisedText(t.a), corners.raisedText(t.b), corners.raisedText(t.c)};
    // Facing up: a clockwise order (seen from +z) is written the other way round.
    const double turn = (p[1].x - p[0].x) * (p[2].y - p[0].y) - (p[1].y - p[0].y) * (p[2].x - p[0].x);
    if (turn < 0) {
        std::swap(p[1], p[2]);
        std::swap(text[1], text[2]);
    }
    writeFacet(out, p, text);
}

// The normal the bottoms share. Every bottom lies in the base plane facing down, so G3DTriangleNormal gives each
// (0, 0, -1), its zeros of either sign and its -1 within a unit of the last place, which all print alike: the first
// one serves them all on a grid whose spacings lie within a factor of a million of each other, where no lattice
// triangle comes near having no plane. Elsewhere each bottom has its own.
class BottomNormal {
public:
    explicit BottomNormal(const GBuff* grid)
    {
        const double dx = std::fabs(grid->dx), dy = std::fabs(grid->dy);
        m_shared = std::fmin(dx, dy) > 1e-6 * std::fmax(dx, dy);
    }

    // The normal of the bottom with corners p; false where it has no plane.
    bool of(const Point3 (&p)[3], Point3* normal)
    {
        if (m_known) {
            *normal = m_normal;
            return true;
        }
        if (!G3DTriangleNormal(&p[0], &p[1], &p[2], normal)) return false;
        m_normal = *normal;
        m_known = m_shared;
        return true;
    }

private:
    bool m_shared = false;
    bool m_known = false;
    Point3 m_normal{};
};

void writeBottom(StlTextWriter& out, const Corners& corners, BottomNormal& bottoms, const NodeTri& t)
{
    if (!standsAboveBase(corners, t)) return;
    const Point3 p[3] = {corners.base(t.a), corners.base(t.c), corners.base(t.b)};
    Point3 normal{};
    if (!bottoms.of(p, &normal)) return;
    char room[3][STL_CORNER_ROOM];
    out.facet(normal, corners.baseText(t.a, room[0]), corners.baseText(t.c, room[1]), corners.baseText(t.b, room[2]));
}

// The bottom of a standing triangle whose edge `edge` (from corner edge to the next) lies on the base height and is
// shared with another standing triangle: in two halves that meet at the edge's middle, each facing down, so that
// the edge itself belongs to the two tops alone.
void writeCutBottom(StlTextWriter& out, const Corners& corners, BottomNormal& bottoms, const NodeTri& t, int edge)
{
    const GBuffNode ends[3] = {t.a, t.b, t.c};
    const Point3 p = corners.base(ends[edge]), q = corners.base(ends[(edge + 1) % 3]);
    const Point3 x = corners.base(ends[(edge + 2) % 3]);
    const Point3 m{(p.x + q.x) / 2, (p.y + q.y) / 2, corners.baseHeight()};
    // Counter-clockwise seen from +z the halves are p, m, x and m, q, x: written the other way round.
    const Point3 halves[2][3] = {{p, x, m}, {m, x, q}};
    for (const auto& half : halves) {
        Point3 normal{};
        if (bottoms.of(half, &normal)) out.facet(normal, half[0], half[1], half[2]);
    }
}

// A standing triangle's edge on the base height that another standing triangle shares: the triangle by its place
// in the walk's order, the edge by its first corner.
struct SharedBaseEdge {
    size_t tri;
    int edge;
};

// The standing triangles with an edge on the base height that another standing triangle shares, in the walk's
// order. Such an edge runs along a gap one node wide between raised areas (or across a cell whose raised corners
// touch only diagonally); were both bottoms written whole, four facets would meet along it, two tops and two
// bottoms, and a mesh with such an edge is no manifold. A standing triangle has at most one edge on the base height
// (its third corner stands above it), and an edge two triangles at most.
std::vector<SharedBaseEdge> sharedBaseEdges(const Corners& corners, const TriList& tris)
{
    struct BaseEdge {
        int64_t low, high; // the nodes' offsets in the grid, the lower first
        SharedBaseEdge at;
    };
    std::vector<BaseEdge> edges;
    const double base = corners.baseHeight();
    for (const NodeTri* t = tris.begin(); t != tris.end(); ++t) {
        if (!standsAboveBase(corners, *t)) continue;
        const GBuffNode ends[3] = {t->a, t->b, t->c};
        for (int k = 0; k < 3; ++k) {
            const GBuffNode p = ends[k], q = ends[(k + 1) % 3];
            if (corners.height(p) > base || corners.height(q) > base) continue;
            const int64_t a = corners.offset(p), b = corners.offset(q);
            edges.push_back({std::min(a, b), std::max(a, b), {size_t(t - tris.begin()), k}});
        }
    }
    const auto byNodes = [](const BaseEdge& u, const BaseEdge& v) {
        return u.low != v.low ? u.low < v.low : u.high < v.high;
    };
    std::sort(edges.begin(), edges.end(), byNodes);
    std::vector<SharedBaseEdge> shared;
    for (size_t k = 0; k + 1 < edges.size(); ++k)
        if (!byNodes(edges[k], edges[k + 1])) {
            shared.push_back(edges[k].at);
            shared.push_back(edges[k + 1].at);
            ++k;
        }
    std::sort(shared.begin(), shared.end(),
              [](const SharedBaseEdge& u, const SharedBaseEdge& v) { return u.tri < v.tri; });
    return shared;
}

// The wall below an outer edge p -> q of a top triangle that runs
// counter-clockwise: outside lies to the right of p -> q. Where p or q lies
// on the base height the wall is a single triangle; the other has no plane.
void writeWall(StlTextWriter& out, Corners& corners, GBuffNode p, GBuffNode q)
{
    const Point3 pTop = corners.raised(p), qTop = corners.raised(q);
    const Point3 pBase = corners.base(p), qBase = corners.base(q);
    char room[2][STL_CORNER_ROOM];
    const StlCornerText pBaseText = corners.baseText(p, room[0]), qBaseText = corners.baseText(q, room[1]);
    if (qTop.z > qBase.z) writeFacet(out, {pBase, qBase, qTop}, {pBaseText, qBaseText, corners.raisedText(q)});
    if (pTop.z > pBase.z)
        writeFacet(out, {pBase, qTop, pTop}, {pBaseText, corners.raisedText(q), corners.raisedText(p)});
}

// A window's rim. The covering triangles share every inner edge whole, so an edge along the window's border is
// the one edge that a single top triangle has alone: walls stand under these.
struct Rim {
    int i0, i1, j0, j1;
    bool holds(GBuffNode p, GBuffNode q) const
    {
        return (p.i == q.i && (p.i == i0 || p.i == i1)) || (p.j == q.j && (p.j == j0 || p.j == j1));
    }
};

int gatherSink(void* context, const GBuff*, GBuffNode a, GBuffNode b, GBuffNode c)
{
    return static_cast<TriList*>(context)->add({a, b, c}) ? KRT_OK : KRT_ERR_FAIL;
}

// The tops in the walk's order, then the bottoms in the same order, then the walls under the rim's edges, taken
// from the top triangles in their order and each triangle's edges in turn.
int writeSolid(StlTextWriter& out, const GBuff* grid, int i0, int i1, int j0, int j1)
{
    TriList tris(2 * size_t(i1 - i0) * size_t(j1 - j0));
    const int status = GBUFFForEachWindowTriangle(grid, i0, i1, j0, j1, gatherSink, &tris);
    if (status != KRT_OK) return status;
    Corners corners(grid);
    for (const NodeTri& t : tris) writeTop(out, corners, t);
    BottomNormal bottoms(grid);
    const std::vector<SharedBaseEdge> shared = sharedBaseEdges(corners, tris);
    auto cut = shared.begin();
    for (const NodeTri* t = tris.begin(); t != tris.end(); ++t) {
        if (cut != shared.end() && cut->tri == size_t(t - tris.begin()))
            writeCutBottom(out, corners, bottoms, *t, (cut++)->edge);
        else
            writeBottom(out, corners, bottoms, *t);
    }
    const Rim rim{i0, i1, j0, j1};
    for (const NodeTri& t : tris) {
        const GBuffNode ends[3] = {t.a, t.b, t.c};
        for (int k = 0; k < 3; ++k)
            if (rim.holds(ends[k], ends[(k + 1) % 3])) writeWall(out, corners, ends[k], ends[(k + 1) % 3]);
    }
    return KRT_OK;
}

} // namespace

int GBUFFWriteStlText(std::FILE* file, const GBuff* grid, int i0, int i1, int j0, int j1)
{
    return GBUFFWriteStlTextCounted(file, grid, i0, i1, j0, j1, nullptr);
}

int GBUFFWriteStlTextCounted(std::FILE* file, const GBuff* grid, int i0, int i1, int j0, int j1, int64_t* facets)
{
    if (facets) *facets = 0;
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
    if (facets) *facets = out.facets();
    return status != KRT_OK ? status : written;
}

int GBUFFWriteStlFacet(std::FILE* file, const GBuff* grid, GBuffNode a, GBuffNode b, GBuffNode c)
{
    if (!file || !grid || !grid->heights || !GBUFFNodeInGrid(grid, a) || !GBUFFNodeInGrid(grid, b) ||
        !GBUFFNodeInGrid(grid, c))
        return KRT_ERR_ARG;
    StlTextWriter out(file);
    try {
        Corners corners(grid);
        writeTop(out, corners, {a, b, c});
    } catch (const std::bad_alloc&) {
        return KRT_ERR_NOMEM;
    }
    return out.status();
}
