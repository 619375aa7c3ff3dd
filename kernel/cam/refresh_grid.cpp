/*
 * Keeps a height grid in step with what it is computed from: a request that still matches the grid
 * returns at once, and a stale one rebuilds the lattice and refills it. The two update calls widen
 * the range, ask GBUFFIsStale, take over the request, fit the arrays and then rasterise a part,
 * drop a cutter on the offsets of a spatial grid, or image a cutter over another grid. The fitted
 * build skips the staleness test and stretches its spacing to end on the range's bounds. A
 * successful build finishes by drawing a new id, against which later change stamps are compared; a
 * failed one goes through failed(), which spoils the content so that the next request rebuilds.
 */
#include "kernel/cam/refresh_grid.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "kernel/foundation/chunk_array.h"
#include "kernel/foundation/run_state.h"
#include "kernel/foundation/spatial_grid.h"
#include "kernel/foundation/status.h"
#include "kernel/foundation/tolerance.h"
#include "kernel/mesh/entity_grid.h"
#include "kernel/mesh/height_query.h"
#include "kernel/mesh/mesh_offsets.h"
#include "kernel/mesh/part_raster.h"
#include "kernel/shapes/tool_geometry.h"

namespace {

// Cells must exceed this. The tests are written as !(cell > kMinCell), so a NaN cell is refused as
// well.
constexpr double kMinCell = 1e-14;
// Node counts and node indices are held in int32_t, so nx * ny may not pass this.
constexpr int64_t kMaxNodes = INT32_MAX;
// Odd, so that the footprint has a centre entry: at most 2048 entries on either side of it.
constexpr int kMaxFootprintSide = 4097;

// Nodes along one axis for the extent: trunc(extent / cell) + 1, or 0 when there is no lattice.
int32_t nodesAlong(double extent, double cell, double roundUp)
{
    // With roundUp 0 a partial last cell is dropped: extent 10 and cell 3 give 3.33, so 4 nodes.
    // With 0.5 the cell count is rounded to the nearest, so an extent a rounding error short of 3
    // cells still gets 4 nodes.
    const double cells = extent / cell + roundUp;
    // Tested while still a double, because converting a NaN or a value beyond int32_t to an
    // integer is undefined.
    if (!std::isfinite(cells) || cells < 0.0 || cells >= static_cast<double>(kMaxNodes - 1)) return 0;
    return static_cast<int32_t>(std::trunc(cells)) + 1;
}

// Resets the grid after a failed rebuild so that every later request rebuilds it.
int failed(GBuff* grid, int status)
{
    GBUFFReset(grid);
    // GBUFFIsStale compares the content first, so -1 matches no real combination of content flags,
    // whatever else the grid still holds.
    grid->content = -1;
    return status;
}

// Fits the arrays to nx x ny nodes: kept and zeroed when they hold enough, else freed for a new allocation.
void fitArrays(GBuff* grid, int32_t nx, int32_t ny)
{
    // The product cannot overflow here: callers have checked it in 64 bits against kMaxNodes.
    const int32_t n = nx * ny;
    // nnodes is the allocated capacity, not the current node count. It stays as it is when a
    // smaller lattice reuses the arrays, so a later larger one may still fit without allocation.
    if (n <= grid->nnodes) {
        GBUFFReset(grid);
    } else {
        std::free(grid->heights);
        std::free(grid->normals);
        std::free(grid->flags);
        grid->heights = nullptr;
        grid->normals = nullptr;
        grid->flags = nullptr;
        // Set before anything is allocated: allocArrays takes its sizes from nnodes, and the null
        // pointers above tell it what to allocate.
        grid->nnodes = n;
    }
    grid->nx = nx;
    grid->ny = ny;
}

// Heights and normals by the content flags, then the flag words.
int allocArrays(int content, GBuff* grid)
{
    // Sized by capacity rather than nx * ny, so an array added later to a reused grid is as long
    // as the ones already there. Arrays that exist are kept, and on failure those already
    // allocated stay with the grid.
    const size_t n = static_cast<size_t>(grid->nnodes);
    if ((content & GBUFF_CONTENT_HEIGHTS) && !grid->heights) {
        grid->heights = static_cast<float*>(std::calloc(n, sizeof(float)));
        if (!grid->heights) return KRT_ERR_NOMEM;
    }
    if ((content & GBUFF_CONTENT_NORMALS) && !grid->normals) {
        grid->normals = static_cast<Point3*>(std::calloc(n, sizeof(Point3)));
        if (!grid->normals) return KRT_ERR_NOMEM;
    }
    return GBUFFAllocFlags(grid);
}

// Change stamp of the origin: a spatial grid's when the request samples through a cutter, else the part's.
int32_t originStamp(const void* origin, const MTool* tool)
{
    // The origin is an untyped pointer and the tool alone decides how it is read, so the caller
    // must pair them: a spatial grid with a tool, a part without one.
    return tool ? static_cast<const SpatialGrid*>(origin)->stamp : static_cast<const PartGeom*>(origin)->stamp;
}

// The z range of every height of the grid.
void heightRange(GBuff* grid)
{
    // Without heights the range stays inverted (DBL_MAX, -DBL_MAX), the same empty form
    // takeRequest writes. Nodes resting at the floor count here, whereas GBUFFSampleCutter and
    // GBUFFCutterImage leave them out of their range.
    double lo = DBL_MAX, hi = -DBL_MAX;
    const int32_t n = grid->nx * grid->ny;
    for (int32_t k = 0; grid->heights && k < n; ++k) {
        lo = std::min(lo, static_cast<double>(grid->heights[k]));
        hi = std::max(hi, static_cast<double>(grid->heights[k]));
    }
    grid->range[4] = lo;
    grid->range[5] = hi;
}

// The lattice of a widened range: node counts and spacings; false when there is none.
bool setLattice(const double R[6], double cell, GBuff* grid)
{
    const int32_t nx = nodesAlong(R[1] - R[0], cell, 0.0);
    const int32_t ny = nodesAlong(R[3] - R[2], cell, 0.0);
    // Multiplied in 64 bits, since two counts that each fit int32_t can have a product that does
    // not.
    if (nx < 1 || ny < 1 || static_cast<int64_t>(nx) * ny > kMaxNodes) return false;
    fitArrays(grid, nx, ny);
    grid->dx = grid->dy = cell;
    return true;
}

// Takes a stale grid's new request: its origin, settings and widened range (z range emptied until heights are
// written), then its lattice; false when the range has none.
bool takeRequest(int content, void* origin, MTool* tool, double tol, GBuff* source, double basez, const double R[6],
                 double cell, GBuff* grid)
{
    // The fields GBUFFIsStale compares are overwritten before the lattice is known to exist, so a
    // caller getting false must pass the grid to failed(). The floor is not taken here; each
    // caller sets it itself.
    grid->origin = origin;
    grid->tol = tol;
    grid->tool = tool;
    grid->content = content;
    grid->source = source;
    grid->basez = basez;
    // Only the x and y bounds are part of the request's identity; the z bounds are a result of the
    // build.
    std::memcpy(grid->range, R, 4 * sizeof(double));
    grid->range[4] = DBL_MAX;
    grid->range[5] = -DBL_MAX;
    grid->cell = cell;
    return setLattice(R, cell, grid);
}

// ---- The cutter dropped on tool offsets ----

struct Dropper {
    const MTool* tool;
    double radius; // cutting radius: the reach of vertex discs and edges
    // Highest tip position offered for the current node; meaningful only while found is true.
    double best;
    bool found;
    // First error met. It is not cleared between nodes, so the caller must read it before using
    // best.
    int status = KRT_OK;

    double heightAt(double d)
    {
        double h = 0.0;
        // Clamped because distances computed through a square root can land a rounding error
        // beyond the cutting radius at the ends of an edge's stretch.
        const int s = TOOLGetHeightAtRadius(tool, std::min(std::max(d, 0.0), radius), &h);
        if (s != KRT_OK && status == KRT_OK) status = s;
        return h;
    }

    void offer(double z)
    {
        // The first offer replaces best whatever its value, so clearing found is enough to start a
        // new node.
        if (!found || z > best) best = z;
        found = true;
    }

    void triangle(TriangleOffset* off, double x, double y)
    {
        Point3 c[3], m[3];
        const int s = MOFFGetOffsetTriangle(off, c, m);
        if (s != KRT_OK) {
            if (status == KRT_OK) status = s;
            return;
        }
        // Twice the signed plan area. A triangle that is vertical or collapsed in plan has no
        // single height over a point and would divide by zero below.
        const double area = (m[1].x - m[0].x) * (m[2].y - m[0].y) - (m[1].y - m[0].y) * (m[2].x - m[0].x);
        if (std::fabs(area) <= 1e-300) return;
        // Barycentric weights; dividing by the signed area makes them independent of the winding.
        // For corners (0,0), (4,0), (0,4) and the point (1,1) the area is 16 and the weights are
        // 0.5, 0.25 and 0.25.
        const double w0 = ((m[1].x - x) * (m[2].y - y) - (m[1].y - y) * (m[2].x - x)) / area;
        const double w1 = ((m[2].x - x) * (m[0].y - y) - (m[2].y - y) * (m[0].x - x)) / area;
        const double w2 = 1.0 - w0 - w1;
        // Slightly negative, so that a node on a side shared by two triangles is not lost to
        // rounding by both.
        constexpr double kSlack = -1e-12;
        if (w0 < kSlack || w1 < kSlack || w2 < kSlack) return;
        offer(w0 * m[0].z + w1 * m[1].z + w2 * m[2].z);
    }

    void vertex(const VertexOffset* off, double x, double y)
    {
        const MeshVertex* v = off->vertex;
        if (!v) return;
        const double d = std::hypot(x - v->x, y - v->y);
        if (d > radius) return;
        // The cutter's surface at distance d from its axis stands h(d) above the tip, so touching
        // the vertex puts the tip that much below it.
        offer(v->z - heightAt(d));
    }

    // The highest tip position of the cutter touching the edge somewhere along it: z - h(d) is concave along the
    // edge for every standard cutter, so a golden-section search over the stretch within reach finds it.
    void edge(EdgeOffset* off, double x, double y)
    {
        Point3 q[4];
        if (!off->edge || MOFFGetEdgeOffsetCorners(off, q) != KRT_OK) return;
        const double ux = q[1].x - q[0].x, uy = q[1].y - q[0].y; // across
        const double vx = q[2].x - q[0].x, vy = q[2].y - q[0].y; // along
        const double px = x - q[0].x, py = y - q[0].y;
        const double lu = ux * ux + uy * uy, lv = vx * vx + vy * vy;
        // Position of the node in the edge's offset area, by projection on its two sides: 0 to 1
        // in both directions is inside. A side without length gives 0 and so rejects nothing.
        const double su = lu > 0 ? (px * ux + py * uy) / lu : 0.0;
        const double sv = lv > 0 ? (px * vx + py * vy) / lv : 0.0;
        constexpr double kSlack = 1e-9;
        if (su < -kSlack || su > 1 + kSlack || sv < -kSlack || sv > 1 + kSlack) return;
        const MeshVertex* a = off->edge->vert0;
        const MeshVertex* b = off->edge->vert1;
        const double ex = b->x - a->x, ey = b->y - a->y, L2 = ex * ex + ey * ey;
        // An edge that is vertical in plan has no direction to search along.
        if (L2 <= 1e-28) return;
        // t0 is the foot of the node's perpendicular on the edge's plan line, as a fraction of the
        // edge; it may lie outside 0 to 1. perp2 is the squared distance to that line, held at 0
        // when rounding would make it negative.
        const double t0 = ((x - a->x) * ex + (y - a->y) * ey) / L2;
        const double perp2 = std::max(0.0, (x - a->x) * (x - a->x) + (y - a->y) * (y - a->y) - t0 * t0 * L2);
        if (perp2 > radius * radius) return;
        // Half the stretch within reach, as a fraction of the edge. For an edge of length 10,
        // radius 5 and a node 3 off the line with its foot at 0.4, w = sqrt((25 - 9) / 100) = 0.4,
        // so the search runs from 0 to 0.8.
        const double w = std::sqrt((radius * radius - perp2) / L2);
        double lo = std::max(0.0, t0 - w), hi = std::min(1.0, t0 + w);
        if (lo > hi) return;
        auto f = [&](double t) {
            const double d = std::sqrt(perp2 + (t - t0) * (t - t0) * L2);
            return a->z + t * (b->z - a->z) - heightAt(d);
        };
        // The ends are evaluated separately because the search only samples inside the stretch,
        // while the maximum may sit at an end.
        double top = std::max(f(lo), f(hi));
        constexpr double g = 0.6180339887498949;
        // The golden ratio lets one of the two inner points be reused after each cut, so a step
        // costs one new evaluation and keeps about 0.618 of the stretch.
        double m1 = hi - g * (hi - lo), m2 = lo + g * (hi - lo);
        double f1 = f(m1), f2 = f(m2);
        for (int it = 0; it < 80 && hi - lo > 1e-15; ++it) {
            // With a concave f, a lower value at m1 means the maximum cannot lie left of it, so
            // that part is cut off; otherwise the part right of m2 goes.
            if (f1 < f2) {
                lo = m1;
                m1 = m2;
                f1 = f2;
                m2 = lo + g * (hi - lo);
                f2 = f(m2);
            } else {
                hi = m2;
                m2 = m1;
                f2 = f1;
                m1 = hi - g * (hi - lo);
                f1 = f(m1);
            }
        }
        offer(std::max({top, f1, f2}));
    }
};

// Visits every entity of one kind listed in the cell.
template <typename Visit>
void eachListed(const SpatialGrid* sg, int i, int j, int kind, Visit visit)
{
    ChunkPtrArray* list = SGRIDCellList(sg, i, j, kind);
    // A cell without a list of this kind counts as empty.
    if (!list) return;
    for (int k = 0; k < list->count; ++k) visit(ARRChunkPtrGetAt(list, k));
}

} // namespace

// Returns 1 when the grid must be rebuilt for this request, else 0. The range must be the one
// stored by the build, that is, already widened and, for an aligned grid, snapped; comparison is
// exact, so the callers compute it the same way each time. Its z bounds are not compared.
int GBUFFIsStale(int content, void* origin, const MTool* tool, const double range[6], double floorz, double tol,
                 double cell, const GBuff* source, const GBuff* grid)
{
    if (!grid) return 1;
    if (grid->content != content) return 1;
    if (grid->cell != cell || grid->tol != tol) return 1;
    if (grid->floorz != floorz) return 1;
    for (int k = 0; k < 4; ++k)
        if (grid->range[k] != range[k]) return 1;
    if (origin != grid->origin) return 1;
    // Stamps and grid ids are compared as one rising sequence: an origin changed after the build
    // carries a stamp above the grid's id.
    if (origin && originStamp(origin, tool) > grid->id) return 1;
    if (tool != grid->tool) return 1;
    if (tool && (!TOOLCompare(tool, grid->tool) || tool->id > grid->id)) return 1;
    if (source != grid->source) return 1;
    if (source) {
        if (grid->kind == GBUFF_KIND_CUTTER_IMAGE && source->id > grid->id) return 1;
        // The source is tested against its own stored settings, so what this finds is a change in
        // the source's origin or tool since it was built. The grid cannot be current if its source
        // is not.
        if (GBUFFIsStale(source->content, source->origin, source->tool, source->range, source->floorz, source->tol,
                         source->cell, nullptr, source))
            return 1;
    }
    return 0;
}

// Rebuilds the grid only when stale; KRT_OK also means that nothing had to be done. With an origin
// the tool decides between cutter sampling and rasterising, and without one a tool and a source
// give a cutter image.
int GBUFFUpdateGrid(int content, void* origin, MTool* tool, const double range[6], double floorz, double cell,
                    double tol, GBuff* source, GBuff* grid)
{
    if (!grid) return KRT_ERR_ARG;
    if (!range || !(cell > kMinCell)) return failed(grid, KRT_ERR_ARG);
    // Two cells of margin on each side: 0 to 10 with cell 1 becomes -2 to 12, which is 15 nodes.
    // The margin is applied before the staleness test because the grid stores the widened range.
    const double R[6] = {
        range[0] - 2 * cell, range[1] + 2 * cell, range[2] - 2 * cell, range[3] + 2 * cell, range[4], range[5]};
    if (!GBUFFIsStale(content, origin, tool, R, floorz, tol, cell, source, grid)) return KRT_OK;
    // The source is passed as null and recorded only once the cutter image has succeeded.
    if (!takeRequest(content, origin, tool, tol, nullptr, range[4], R, cell, grid)) return failed(grid, KRT_ERR_ARG);
    // Must precede the sampling, which writes this value into nodes the cutter does not touch.
    grid->floorz = floorz;
    // A request for dimensions needs only the lattice, so it ends before anything is allocated or
    // sampled.
    if (content & GBUFF_CONTENT_DIMENSIONS) {
        grid->id = KRTNextId();
        return KRT_OK;
    }
    int status = allocArrays(content, grid);
    if (status != KRT_OK) return failed(grid, status);
    if (tool && origin && !source) {
        grid->kind = GBUFF_KIND_PART_CUTTER;
        status = GBUFFSampleCutter(content, grid);
    } else if (origin) {
        grid->kind = GBUFF_KIND_RASTERISED;
        status = GBUFFRasterisePartMeshes(static_cast<PartGeom*>(origin), grid);
    } else if (tool && source) {
        grid->kind = GBUFF_KIND_CUTTER_IMAGE;
        status = GBUFFCutterImage(tool, source, grid);
        if (status == KRT_OK) grid->source = source;
    } else {
        grid->kind = GBUFF_KIND_NONE;
    }
    if (status != KRT_OK) return failed(grid, status);
    grid->id = KRTNextId();
    return KRT_OK;
}

// Moves the lower x and y bounds onto the lattice through the reference's lower corner, so that
// grids sharing reference and cell have coinciding nodes. The upper bounds stay put.
void GBUFFSnapRange(double cell, const double reference[6], double range[6])
{
    for (int axis = 0; axis < 2; ++axis) {
        // Truncation goes towards zero, hence the extra step for negative counts. With the
        // reference at 0 and cell 2, a bound of 5 gives k = 2 and moves to 4, and -5 gives -2,
        // then -3, and moves to -6.
        double k = std::trunc((range[2 * axis] - reference[2 * axis]) / cell);
        if (k < 0) k -= 1;
        range[2 * axis] = reference[2 * axis] + k * cell;
    }
}

// Like GBUFFUpdateGrid, but on a lattice shared with the reference and with the z range taken over
// all nodes afterwards. The snapping comes before the staleness test, since the snapped range is
// what the grid stores.
int GBUFFUpdateAlignedGrid(int content, void* origin, MTool* tool, double cell, const double range[6],
                           const double reference[6], double floorz, double tol, GBuff* source, GBuff* grid)
{
    if (!grid) return KRT_ERR_ARG;
    if (!range || !reference || !(cell > kMinCell)) return failed(grid, KRT_ERR_ARG);
    double R[6] = {
        range[0] - 2 * cell, range[1] + 2 * cell, range[2] - 2 * cell, range[3] + 2 * cell, range[4], range[5]};
    GBUFFSnapRange(cell, reference, R);
    if (!GBUFFIsStale(content, origin, tool, R, floorz, tol, cell, source, grid)) return KRT_OK;
    if (!takeRequest(content, origin, tool, tol, source, range[4], R, cell, grid)) return failed(grid, KRT_ERR_ARG);
    int status = allocArrays(content, grid);
    if (status != KRT_OK) return failed(grid, status);
    // A working floor, in force only while the heights are written.
    grid->floorz = source ? source->basez : -DBL_MAX;
    if (tool && origin) {
        grid->kind = GBUFF_KIND_PART_CUTTER;
        status = GBUFFSampleCutter(content, grid);
    } else if (origin) {
        grid->kind = GBUFF_KIND_RASTERISED;
        status = GBUFFRasterisePartMeshes(static_cast<PartGeom*>(origin), grid);
    } else if (tool && source) {
        grid->kind = GBUFF_KIND_CUTTER_IMAGE;
        status = GBUFFCutterImage(tool, source, grid);
    } else {
        grid->kind = GBUFF_KIND_NONE;
    }
    if (status != KRT_OK) return failed(grid, status);
    grid->source = source;
    // The requested floor replaces the working one, because GBUFFIsStale compares against the
    // request.
    grid->floorz = floorz;
    heightRange(grid);
    grid->id = KRTNextId();
    return KRT_OK;
}

// Builds unconditionally over exactly the given range, without margin. The origin is read as a
// spatial grid with or without a tool, and the content must include heights, which both samplers
// require.
int GBUFFBuildFittedGrid(int content, void* origin, MTool* tool, const double range[6], double cell, double tol,
                         GBuff* grid)
{
    if (!grid) return KRT_ERR_ARG;
    if (!range || !(cell > kMinCell)) return failed(grid, KRT_ERR_ARG);
    grid->origin = origin;
    grid->tol = tol;
    grid->tool = tool;
    grid->content = content;
    std::memcpy(grid->range, range, sizeof(grid->range));
    const int32_t nx = nodesAlong(range[1] - range[0], cell, 0.5);
    const int32_t ny = nodesAlong(range[3] - range[2], cell, 0.5);
    // Two nodes are the least, as the spacing divides by the node count less one.
    if (nx < 2 || ny < 2 || static_cast<int64_t>(nx) * ny > kMaxNodes) return failed(grid, KRT_ERR_ARG);
    fitArrays(grid, nx, ny);
    int status = allocArrays(content, grid);
    if (status != KRT_OK) return failed(grid, status);
    // The spacing is refitted so that the last node falls on the upper bound: a 10 by 5 range with
    // cell 1.2 gets 9 by 5 nodes, both spaced 1.25.
    grid->dx = (range[1] - range[0]) / (nx - 1);
    grid->dy = (range[3] - range[2]) / (ny - 1);
    // The spacings of a square lattice differ only by the rounding of the coordinates they come from.
    double largest = 0.0;
    for (int k = 0; k < 4; ++k) largest = std::max(largest, std::fabs(range[k]));
    // Four units in the last place of the largest coordinate. Sides that do not give a common
    // spacing are refused, because the grid carries a single cell size that GBUFFCutterImage uses
    // for both axes.
    const double allowed = std::max(1e-14, 4.0 * (std::nextafter(largest, DBL_MAX) - largest));
    if (std::fabs(grid->dx - grid->dy) > allowed) return failed(grid, KRT_ERR_ARG);
    grid->cell = grid->dx;
    grid->floorz = -DBL_MAX;
    status = tool ? GBUFFSampleCutter(content, grid) : GBUFFPierceAll(grid);
    if (status != KRT_OK) return failed(grid, status);
    grid->id = KRTNextId();
    return KRT_OK;
}

// Stops at the first failing node; nodes already pierced keep their new heights.
int GBUFFPierceAll(GBuff* grid)
{
    if (!grid) return KRT_ERR_ARG;
    auto* sg = static_cast<SpatialGrid*>(grid->origin);
    for (int i = 0; i < grid->nx; ++i)
        for (int j = 0; j < grid->ny; ++j) {
            const int status = GBUFFPierceNode(grid, sg, i, j);
            if (status != KRT_OK) return status;
        }
    return KRT_OK;
}

// Sets one node to the highest z of the spatial grid's surface above or below it. It depends on no
// other node, so it can also renew a single one.
int GBUFFPierceNode(GBuff* grid, SpatialGrid* sgrid, int i, int j)
{
    if (!grid || !sgrid || !grid->heights || !grid->flags || i < 0 || j < 0 || i >= grid->nx || j >= grid->ny)
        return KRT_ERR_ARG;
    const Point3 p = {grid->range[0] + i * grid->dx, grid->range[2] + j * grid->dy, 0.0};
    Point3 hit{};
    int found = 0;
    const int status = SGRIDGetMaxZAtPoint(&p, sgrid, &hit, &found);
    if (status != KRT_OK) return status;
    const int n = GBUFFNodeOffset(grid, i, j);
    grid->heights[n] = static_cast<float>(found ? hit.z : grid->floorz);
    // The flag records the hit separately, since a height equal to the floor would not tell the
    // two cases apart. The node's other flag bits are preserved.
    if (found)
        grid->flags[n] |= GBUFF_TOUCHED;
    else
        grid->flags[n] &= ~static_cast<uint32_t>(GBUFF_TOUCHED);
    return KRT_OK;
}

// Makes a square table of what to add to a surface height to get the tip height when the cutter
// touches there. On success the caller owns *image and releases it with free; on failure *image is
// null if the arguments were accepted far enough to clear it, and *size is untouched.
int GBUFFCutterFootprint(const MTool* tool, double radius, double cell, double** image, int* size)
{
    if (!tool || !image || !size || !std::isfinite(radius) || !(radius > 0.0) || !(cell > kMinCell)) return KRT_ERR_ARG;
    *image = nullptr;
    const double half = std::ceil(radius / cell);
    // Written as a negated test and made before the conversion to int, so an infinite quotient is
    // refused too.
    if (!(half <= (kMaxFootprintSide - 1) / 2)) return KRT_ERR_ARG;
    const int h = static_cast<int>(half);
    // Radius 5 and cell 2 give half 3 and side 7: the centre is entry (3, 3), and a corner, about
    // 8.5 away, is out of reach.
    const int side = 2 * h + 1;
    auto* entries = static_cast<double*>(std::malloc(sizeof(double) * side * side));
    if (!entries) return KRT_ERR_NOMEM;
    for (int a = 0; a < side; ++a)
        for (int b = 0; b < side; ++b) {
            const double d = std::hypot((a - h) * cell, (b - h) * cell);
            double& e = entries[a * side + b];
            // Marks an entry beyond the cutting radius; GBUFFCutterImage tests for this exact
            // value.
            e = -DBL_MAX;
            if (d > radius) continue;
            double height = 0.0;
            const int status = TOOLGetHeightAtRadius(tool, d, &height);
            if (status != KRT_OK) {
                std::free(entries);
                return status;
            }
            e = -height;
        }
    *image = entries;
    *size = side;
    return KRT_OK;
}

// Stamps the cutter's footprint on the grid around each source node above the floor and keeps the
// highest tip position per node. Both grids are expected to share the cell size, as the footprint
// is laid out with the grid's cell. Any failure also resets the grid.
int GBUFFCutterImage(const MTool* tool, const GBuff* source, GBuff* grid)
{
    if (!grid) return KRT_ERR_ARG;
    if (!tool || !source || !source->heights || !grid->heights || !grid->flags) return failed(grid, KRT_ERR_ARG);
    double* image = nullptr;
    int size = 0;
    const int status = GBUFFCutterFootprint(tool, MOFFCuttingRadius(tool), grid->cell, &image, &size);
    if (status != KRT_OK) return failed(grid, status);
    const int h = (size - 1) / 2;
    const int32_t n = grid->nx * grid->ny;
    const float floor = static_cast<float>(source->floorz);
    for (int32_t k = 0; k < n; ++k) grid->heights[k] = floor;
    for (int i = 0; i < source->nx; ++i)
        for (int j = 0; j < source->ny; ++j) {
            const double z = source->heights[GBUFFNodeOffset(source, i, j)];
            if (!(z > source->floorz)) continue;
            const double x = source->range[0] + i * source->cell;
            const double y = source->range[2] + j * source->cell;
            // The nearest node of this grid, which may lie outside it: a source node beyond the
            // border still counts if its footprint reaches in.
            const double ci = TOLRound((x - grid->range[0]) / grid->dx);
            const double cj = TOLRound((y - grid->range[2]) / grid->dy);
            // Compared as doubles, so a far-off position is dropped before it is converted to int.
            if (!(ci + h >= 0 && ci - h <= grid->nx - 1 && cj + h >= 0 && cj - h <= grid->ny - 1)) continue;
            const int k0 = static_cast<int>(std::max(ci - h, 0.0));
            const int k1 = static_cast<int>(std::min(ci + h, static_cast<double>(grid->nx - 1)));
            const int l0 = static_cast<int>(std::max(cj - h, 0.0));
            const int l1 = static_cast<int>(std::min(cj + h, static_cast<double>(grid->ny - 1)));
            for (int k = k0; k <= k1; ++k)
                for (int l = l0; l <= l1; ++l) {
                    // The offset from the centre node, shifted by h, picks the entry. With ci = 1
                    // and h = 3 the columns start at k = 0, which reads row 2 of the table.
                    const double m = image[(k - static_cast<int>(ci) + h) * size + (l - static_cast<int>(cj) + h)];
                    const float candidate = static_cast<float>(m == -DBL_MAX ? source->floorz : z + m);
                    float& stored = grid->heights[GBUFFNodeOffset(grid, k, l)];
                    if (candidate > stored) stored = candidate;
                }
        }
    std::free(image);
    double lo = DBL_MAX, hi = -DBL_MAX;
    for (int32_t k = 0; k < n; ++k) {
        // An exact comparison works because the heights started at this same float and were only
        // ever raised. The z range thus covers touched nodes only and stays inverted when there
        // are none.
        if (grid->heights[k] == floor) {
            grid->flags[k] &= ~static_cast<uint32_t>(GBUFF_TOUCHED);
            continue;
        }
        grid->flags[k] |= GBUFF_TOUCHED;
        lo = std::min(lo, static_cast<double>(grid->heights[k]));
        hi = std::max(hi, static_cast<double>(grid->heights[k]));
    }
    grid->range[4] = lo;
    grid->range[5] = hi;
    return KRT_OK;
}

// Drops the cutter at each node on the offsets listed in the spatial grid, whose triangles, edges
// and vertices are the areas where the cutter would touch them. Only cells under the node are
// read, which relies on a cell listing every offset that reaches into it.
int GBUFFSampleCutter(int content, GBuff* grid)
{
    (void)content;
    if (!grid || !grid->heights || !grid->flags || !grid->tool || !grid->origin) return KRT_ERR_ARG;
    const auto* sg = static_cast<const SpatialGrid*>(grid->origin);
    if (!sg->cells || sg->nx < 1 || sg->ny < 1 || !(sg->cell > 0.0)) return KRT_ERR_ARG;
    Dropper drop{grid->tool, MOFFCuttingRadius(grid->tool), 0.0, false};
    double lo = DBL_MAX, hi = -DBL_MAX;
    for (int i = 0; i < grid->nx; ++i)
        for (int j = 0; j < grid->ny; ++j) {
            const double x = grid->range[0] + i * grid->dx;
            const double y = grid->range[2] + j * grid->dy;
            drop.found = false;
            // A node on a cell boundary reads the cells on both sides.
            constexpr double kEdge = 1e-9;
            const double u = (x - sg->xmin) / sg->cell, v = (y - sg->ymin) / sg->cell;
            // In units of cells: u = 3 reads cells 2 and 3, u = 3.5 only cell 3. An entity listed
            // in both is tried twice without effect, as only the highest offer counts. Nodes
            // outside the spatial grid read its border cells.
            const int ci0 = std::clamp(static_cast<int>(std::floor(u - kEdge)), 0, sg->nx - 1);
            const int ci1 = std::clamp(static_cast<int>(std::floor(u + kEdge)), 0, sg->nx - 1);
            const int cj0 = std::clamp(static_cast<int>(std::floor(v - kEdge)), 0, sg->ny - 1);
            const int cj1 = std::clamp(static_cast<int>(std::floor(v + kEdge)), 0, sg->ny - 1);
            for (int ci = ci0; ci <= ci1; ++ci)
                for (int cj = cj0; cj <= cj1; ++cj) {
                    eachListed(sg, ci, cj, GRID_TRI_OFFSETS,
                               [&](void* e) { drop.triangle(static_cast<TriangleOffset*>(e), x, y); });
                    eachListed(sg, ci, cj, GRID_EDGE_OFFSETS,
                               [&](void* e) { drop.edge(static_cast<EdgeOffset*>(e), x, y); });
                    eachListed(sg, ci, cj, GRID_VERTEX_OFFSETS,
                               [&](void* e) { drop.vertex(static_cast<VertexOffset*>(e), x, y); });
                }
            // Checked before storing, since an offer made after a failed height lookup is not
            // usable.
            if (drop.status != KRT_OK) return drop.status;
            const int n = GBUFFNodeOffset(grid, i, j);
            if (drop.found) {
                grid->heights[n] = static_cast<float>(drop.best);
                grid->flags[n] |= GBUFF_TOUCHED;
                // Taken from the stored float rather than from best, so the range bounds the
                // heights exactly as a reader sees them.
                lo = std::min(lo, static_cast<double>(grid->heights[n]));
                hi = std::max(hi, static_cast<double>(grid->heights[n]));
            } else {
                grid->heights[n] = static_cast<float>(grid->floorz);
                grid->flags[n] &= ~static_cast<uint32_t>(GBUFF_TOUCHED);
            }
        }
    grid->range[4] = lo;
    grid->range[5] = hi;
    return KRT_OK;
}
