// Triangle rasterisation by column and row scan.

#include "kernel/heightgrid/rasterise.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <new>
#include <vector>

#include "kernel/curves/seg_intersect.h"
#include "kernel/foundation/run_state.h"
#include "kernel/foundation/status.h"

namespace {

constexpr double kMinEdge2 = 1e-14;   // squared XY edge length below which an edge is passed over
constexpr double kParamSlack = 1e-14; // slack on edge and scan-line parameters
constexpr double kSpanTol = 1e-14;    // span shorter than this along the scan line counts as a point

bool Finite(const Point3* p) { return std::isfinite(p->x) && std::isfinite(p->y) && std::isfinite(p->z); }

// Scan line across the grid: the whole node column (axis 0) or node row (axis 1) number k.
void ScanLine(const GBuff* grid, int axis, int k, Point3* start, Point3* end)
{
    const double x0 = grid->range[0];
    const double y0 = grid->range[2];
    if (axis == 0) {
        *start = {x0 + k * grid->dx, y0, 0.0};
        *end = {x0 + k * grid->dx, y0 + (grid->ny - 1) * grid->dy, 0.0};
    } else {
        *start = {x0, y0 + k * grid->dy, 0.0};
        *end = {x0 + (grid->nx - 1) * grid->dx, y0 + k * grid->dy, 0.0};
    }
}

// Index of the first and last scan line the triangle's extent [lo, hi] along the axis can reach, clamped.
void LineRange(const GBuff* grid, int axis, double lo, double hi, int* first, int* last)
{
    const double origin = grid->range[2 * axis];
    const int n = axis == 0 ? grid->nx : grid->ny;
    const double limit = static_cast<double>(n) + 1.0;
    const double a = std::clamp(std::trunc((lo - origin) / grid->cell), -1.0, limit);
    const double b = std::clamp(std::trunc((hi - origin) / grid->cell), -1.0, limit);
    *first = std::max(0, static_cast<int>(a));
    *last = std::min(n - 1, static_cast<int>(b));
}

// Height at position v along the scan line's varying axis between the entry and the exit.
double SpanHeight(const Point3& minpt, const Point3& maxpt, int across, double v)
{
    const double span = maxpt[across] - minpt[across];
    if (std::fabs(span) <= kSpanTol) return std::max(minpt.z, maxpt.z);
    const double u = std::clamp((v - minpt[across]) / span, 0.0, 1.0);
    return minpt.z + (maxpt.z - minpt.z) * u;
}

// Raises node (i, j) to h when it lies below.
void Raise(GBuff* grid, int i, int j, double h)
{
    float& stored = grid->heights[GBUFFNodeOffset(grid, i, j)];
    const float value = static_cast<float>(h);
    if (stored < value) stored = value;
}

// Node window a triangle is written into: node columns i0..i1 and rows j0..j1.
struct Window {
    int i0, i1, j0, j1;
};

// Writes the triangle along scan lines of the given axis (0 columns, 1 rows), only inside the window. Every node's
// height depends on its own scan line alone, never on the window, so split windows write what one whole one would.
int ScanTriangle(const Point3* const tri[3], int axis, double lo, double hi, const Window& win, GBuff* grid)
{
    const int across = 1 - axis;
    int first = 0;
    int last = -1;
    LineRange(grid, axis, lo, hi, &first, &last);
    first = std::max(first, axis == 0 ? win.i0 : win.j0);
    last = std::min(last, axis == 0 ? win.i1 : win.j1);
    const int clipLo = across == 0 ? win.i0 : win.j0;
    const int clipHi = across == 0 ? win.i1 : win.j1;
    for (int k = first; k <= last; ++k) {
        Point3 start;
        Point3 end;
        ScanLine(grid, axis, k, &start, &end);
        double mint;
        double maxt;
        Point3 minpt{};
        Point3 maxpt{};
        const int status = GBUFFScanTriangle(tri, &start, &end, &mint, &maxt, &minpt, &maxpt);
        if (status != 0) return status;
        if (mint > 1.0 + kParamSlack || maxt < -kParamSlack) continue;
        const double pmin[2] = {minpt.x, minpt.y};
        const double pmax[2] = {maxpt.x, maxpt.y};
        int nlo = 0;
        int nhi = -1;
        GBUFFIndexRange(across, grid, pmin, pmax, &nlo, &nhi);
        nlo = std::max(nlo, clipLo);
        nhi = std::min(nhi, clipHi);
        const double origin = grid->range[2 * across];
        const double step = across == 0 ? grid->dx : grid->dy;
        for (int n = nlo; n <= nhi; ++n) {
            const double h = SpanHeight(minpt, maxpt, across, origin + n * step);
            if (axis == 0)
                Raise(grid, k, n, h);
            else
                Raise(grid, n, k, h);
        }
    }
    return 0;
}

// The scan axis of a triangle: columns (0) for triangles wider than tall, else rows (1); its extent along it.
int ScanAxis(const Point3* const tri[3], double* lo, double* hi)
{
    const double xmin = std::min({tri[0]->x, tri[1]->x, tri[2]->x});
    const double xmax = std::max({tri[0]->x, tri[1]->x, tri[2]->x});
    const double ymin = std::min({tri[0]->y, tri[1]->y, tri[2]->y});
    const double ymax = std::max({tri[0]->y, tri[1]->y, tri[2]->y});
    const bool columns = ymax - ymin < xmax - xmin;
    *lo = columns ? xmin : ymin;
    *hi = columns ? xmax : ymax;
    return columns ? 0 : 1;
}

} // namespace

int GBUFFScanTriangle(const Point3* const triangle[3], const Point3* start, const Point3* end, double* mint,
                      double* maxt, Point3* minpt, Point3* maxpt)
{
    *mint = DBL_MAX;
    *maxt = -DBL_MAX;
    int status = 0;
    for (int k = 0; k < 3; ++k) {
        const Point3* a = triangle[k];
        const Point3* b = triangle[(k + 1) % 3];
        const double ex = b->x - a->x;
        const double ey = b->y - a->y;
        if (ex * ex + ey * ey <= kMinEdge2) continue;
        Point3 p{};
        Point3 p2{};
        double s = 0.0, t = 0.0, s2 = 0.0, t2 = 0.0;
        int kind = ISECT_NONE;
        status = ISECTSegmentSegment(a, b, start, end, &p, &s, &t, &p2, &s2, &t2, &kind);
        if (status != 0) continue;
        if (kind != ISECT_CROSS && kind != ISECT_LINES_CROSS) continue;
        if (s < -kParamSlack || s > 1.0 + kParamSlack) continue;
        p.z = a->z + s * (b->z - a->z);
        if (t < *mint) {
            *mint = t;
            *minpt = p;
        }
        if (t > *maxt) {
            *maxt = t;
            *maxpt = p;
        }
    }
    return status;
}

int GBUFFRasteriseTriangle(const Point3* p, const Point3* q, const Point3* r, GBuff* grid)
{
    if (!p || !q || !r || !grid || !grid->heights || grid->nx <= 0 || grid->ny <= 0 || !(grid->cell > 0.0)) return -2;
    if (!Finite(p) || !Finite(q) || !Finite(r)) return -2;
    const Point3* const tri[3] = {p, q, r};
    double lo = 0.0;
    double hi = 0.0;
    const int axis = ScanAxis(tri, &lo, &hi);
    return ScanTriangle(tri, axis, lo, hi, Window{0, grid->nx - 1, 0, grid->ny - 1}, grid);
}

// ---- Tile raster ----

namespace {

constexpr size_t kBatchTriangles = size_t{1} << 16; // triangles gathered before a flush
constexpr int kMinRefresh = 16;                     // triangles scanned in a tile between refreshes of its minimum

// A gathered triangle with what binning and skipping need.
struct RasterTri {
    Point3 p[3];
    double lo, hi; // extent along the scan axis
    float bound;   // no height the triangle writes exceeds this
    int axis;      // scan axis (0 columns, 1 rows)
};

// Lowest height of the nodes of the window; NaN heights never rise, so they are left out (+inf when all are).
float windowMin(const GBuff* grid, const Window& w)
{
    float m = HUGE_VALF;
    for (int i = w.i0; i <= w.i1; ++i) {
        const float* column = grid->heights + GBUFFNodeOffset(grid, i, 0);
        for (int j = w.j0; j <= w.j1; ++j) m = column[j] < m ? column[j] : m;
    }
    return m;
}

// A float no written height exceeds. The edge crossings are taken at edge parameters up to 1e-14 beyond the
// ends and every interpolation rounds; the margin covers both many times over, and a float cast never
// passes a larger bound.
float heightBound(const Point3& a, const Point3& b, const Point3& c)
{
    const double zmax = std::max({a.z, b.z, c.z});
    const double zmin = std::min({a.z, b.z, c.z});
    const double margin = 1e-12 * (zmax - zmin) + 1e-12 * std::max(std::fabs(zmax), std::fabs(zmin));
    const double bound = zmax + margin;
    return bound >= static_cast<double>(FLT_MAX) ? HUGE_VALF : static_cast<float>(bound);
}

} // namespace

struct GBuffTileRaster {
    GBuff* grid = nullptr;        // borrowed
    int tilesX = 0;               // tiles along x (node columns)
    int tilesY = 0;               // tiles along y (node rows)
    std::vector<float> tileMin;   // lowest height of each tile, tile (ti, tj) at ti * tilesY + tj
    std::vector<uint8_t> saved;   // 1 where the tile's heights are in the backup
    std::vector<float> backup;    // the heights of saved tiles as they were; node-indexed, sized at first save
    std::vector<RasterTri> batch; // gathered triangles
    std::vector<int> binStart;    // per tile, its first entry in binItems; one more entry at the end
    std::vector<int> binItems;    // triangle numbers, bin after bin
    std::vector<int> activeTiles; // tiles with a non-empty bin
};

namespace {

Window tileWindow(const GBuffTileRaster* r, int tile)
{
    const int ti = tile / r->tilesY;
    const int tj = tile % r->tilesY;
    const int i0 = ti * GBUFF_RASTER_TILE;
    const int j0 = tj * GBUFF_RASTER_TILE;
    return {i0, std::min(i0 + GBUFF_RASTER_TILE, r->grid->nx) - 1, j0,
            std::min(j0 + GBUFF_RASTER_TILE, r->grid->ny) - 1};
}

// Copies the tile's heights aside before its first change; only the thread that owns the tile calls this.
void saveTile(GBuffTileRaster* r, int tile)
{
    if (r->saved[tile]) return;
    const Window w = tileWindow(r, tile);
    for (int i = w.i0; i <= w.i1; ++i) {
        const int at = GBUFFNodeOffset(r->grid, i, w.j0);
        std::copy(r->grid->heights + at, r->grid->heights + at + (w.j1 - w.j0 + 1), r->backup.data() + at);
    }
    r->saved[tile] = 1;
}

int ensureBackup(GBuffTileRaster* r)
{
    if (!r->backup.empty()) return KRT_OK;
    try {
        r->backup.resize(static_cast<size_t>(r->grid->nx) * r->grid->ny);
    } catch (const std::bad_alloc&) {
        return KRT_ERR_NOMEM;
    }
    return KRT_OK;
}

// Node columns or rows a triangle can write, widened by one node for crossings a rounding beyond its box.
void nodeSpan(const GBuff* grid, int axis, double lo, double hi, int* first, int* last)
{
    const double p[2] = {lo, lo};
    const double q[2] = {hi, hi};
    GBUFFIndexRange(axis, grid, p, q, first, last);
    const int n = axis == 0 ? grid->nx : grid->ny;
    *first = std::max(0, *first - 1);
    *last = std::min(n - 1, *last + 1);
}

// Bins every gathered triangle to the tiles it can raise: counts, offsets, then entries.
int binTriangles(GBuffTileRaster* r)
{
    const GBuff* grid = r->grid;
    const int tiles = r->tilesX * r->tilesY;
    try {
        r->binStart.assign(static_cast<size_t>(tiles) + 1, 0);
        std::vector<int> ranges(r->batch.size() * 4);
        for (size_t t = 0; t < r->batch.size(); ++t) {
            const RasterTri& tri = r->batch[t];
            const double xlo = std::min({tri.p[0].x, tri.p[1].x, tri.p[2].x});
            const double xhi = std::max({tri.p[0].x, tri.p[1].x, tri.p[2].x});
            const double ylo = std::min({tri.p[0].y, tri.p[1].y, tri.p[2].y});
            const double yhi = std::max({tri.p[0].y, tri.p[1].y, tri.p[2].y});
            int i0 = 0, i1 = -1, j0 = 0, j1 = -1;
            nodeSpan(grid, 0, xlo, xhi, &i0, &i1);
            nodeSpan(grid, 1, ylo, yhi, &j0, &j1);
            int* range = &ranges[4 * t];
            range[0] = i0 / GBUFF_RASTER_TILE;
            range[1] = i1 < i0 ? -1 : i1 / GBUFF_RASTER_TILE;
            range[2] = j0 / GBUFF_RASTER_TILE;
            range[3] = j1 < j0 ? -1 : j1 / GBUFF_RASTER_TILE;
            for (int ti = range[0]; ti <= range[1]; ++ti)
                for (int tj = range[2]; tj <= range[3]; ++tj)
                    if (!(tri.bound <= r->tileMin[ti * r->tilesY + tj])) ++r->binStart[ti * r->tilesY + tj + 1];
        }
        r->activeTiles.clear();
        for (int tile = 0; tile < tiles; ++tile) {
            if (r->binStart[tile + 1] > 0) r->activeTiles.push_back(tile);
            r->binStart[tile + 1] += r->binStart[tile];
        }
        r->binItems.resize(static_cast<size_t>(r->binStart[tiles]));
        std::vector<int> fill(r->binStart.begin(), r->binStart.end() - 1);
        for (size_t t = 0; t < r->batch.size(); ++t) {
            const RasterTri& tri = r->batch[t];
            const int* range = &ranges[4 * t];
            for (int ti = range[0]; ti <= range[1]; ++ti)
                for (int tj = range[2]; tj <= range[3]; ++tj) {
                    const int tile = ti * r->tilesY + tj;
                    if (!(tri.bound <= r->tileMin[tile])) r->binItems[fill[tile]++] = static_cast<int>(t);
                }
        }
    } catch (const std::bad_alloc&) {
        return KRT_ERR_NOMEM;
    }
    return KRT_OK;
}

// Scans the tile's bin inside the tile, skipping triangles that stay at or below the tile's lowest node.
void scanTile(GBuffTileRaster* r, int tile)
{
    const Window w = tileWindow(r, tile);
    saveTile(r, tile);
    float low = r->tileMin[tile];
    int sinceRefresh = 0;
    for (int k = r->binStart[tile]; k < r->binStart[tile + 1]; ++k) {
        const RasterTri& tri = r->batch[r->binItems[k]];
        if (tri.bound <= low) continue;
        const Point3* const corners[3] = {&tri.p[0], &tri.p[1], &tri.p[2]};
        ScanTriangle(corners, tri.axis, tri.lo, tri.hi, w, r->grid);
        if (++sinceRefresh == kMinRefresh) {
            low = windowMin(r->grid, w);
            sinceRefresh = 0;
        }
    }
    r->tileMin[tile] = windowMin(r->grid, w);
}

} // namespace

int GBUFFTileRasterCreate(GBuff* grid, GBuffTileRaster** out)
{
    if (!out) return KRT_ERR_ARG;
    *out = nullptr;
    if (!grid || !grid->heights || grid->nx <= 0 || grid->ny <= 0 || !(grid->cell > 0.0)) return KRT_ERR_ARG;
    GBuffTileRaster* r = new (std::nothrow) GBuffTileRaster;
    if (!r) return KRT_ERR_NOMEM;
    r->grid = grid;
    r->tilesX = (grid->nx + GBUFF_RASTER_TILE - 1) / GBUFF_RASTER_TILE;
    r->tilesY = (grid->ny + GBUFF_RASTER_TILE - 1) / GBUFF_RASTER_TILE;
    const int tiles = r->tilesX * r->tilesY;
    try {
        r->tileMin.resize(static_cast<size_t>(tiles));
        r->saved.assign(static_cast<size_t>(tiles), 0);
        r->batch.reserve(kBatchTriangles);
    } catch (const std::bad_alloc&) {
        delete r;
        return KRT_ERR_NOMEM;
    }
#pragma omp parallel for schedule(static)
    for (int tile = 0; tile < tiles; ++tile) r->tileMin[tile] = windowMin(grid, tileWindow(r, tile));
    *out = r;
    return KRT_OK;
}

void GBUFFTileRasterFree(GBuffTileRaster** raster)
{
    if (!raster) return;
    delete *raster;
    *raster = nullptr;
}

int GBUFFTileRasterAdd(GBuffTileRaster* raster, const Point3* p, const Point3* q, const Point3* r)
{
    if (!raster || !p || !q || !r || !Finite(p) || !Finite(q) || !Finite(r)) return KRT_ERR_ARG;
    RasterTri tri{{*p, *q, *r}, 0.0, 0.0, heightBound(*p, *q, *r), 0};
    const Point3* const corners[3] = {p, q, r};
    tri.axis = ScanAxis(corners, &tri.lo, &tri.hi);
    raster->batch.push_back(tri); // capacity reserved at creation, kept by clear()
    if (raster->batch.size() >= kBatchTriangles) return GBUFFTileRasterFlush(raster);
    return KRT_OK;
}

int GBUFFTileRasterFlush(GBuffTileRaster* raster)
{
    if (!raster) return KRT_ERR_ARG;
    if (raster->batch.empty()) return KRT_OK;
    int status = ensureBackup(raster);
    if (status == KRT_OK) status = binTriangles(raster);
    if (status != KRT_OK) {
        raster->batch.clear();
        return status;
    }
    const int active = static_cast<int>(raster->activeTiles.size());
    int aborted = 0;
#pragma omp parallel for schedule(dynamic, 1) reduction(| : aborted)
    for (int k = 0; k < active; ++k) {
        if (aborted || KRTIsAborted()) {
            aborted = 1;
            continue;
        }
        scanTile(raster, raster->activeTiles[k]);
    }
    raster->batch.clear();
    return aborted ? KRT_ERR_ABORTED : KRT_OK;
}

int GBUFFTileRasterFlatten(GBuffTileRaster* raster, float h)
{
    if (!raster) return KRT_ERR_ARG;
    GBuff* grid = raster->grid;
    if (!grid->flags) return KRT_ERR_ARG;
    int status = GBUFFTileRasterFlush(raster);
    if (status == KRT_OK) status = ensureBackup(raster);
    if (status != KRT_OK) return status;
    const int tiles = raster->tilesX * raster->tilesY;
#pragma omp parallel for schedule(static)
    for (int tile = 0; tile < tiles; ++tile) {
        const Window w = tileWindow(raster, tile);
        bool changed = false;
        for (int i = w.i0; i <= w.i1; ++i)
            for (int j = w.j0; j <= w.j1; ++j) {
                const int n = GBUFFNodeOffset(grid, i, j);
                if (grid->flags[n] & GBUFF_OUTSIDE) continue;
                if (!changed) saveTile(raster, tile);
                changed = true;
                grid->heights[n] = h;
            }
        if (changed) raster->tileMin[tile] = windowMin(grid, w);
    }
    return KRT_OK;
}

int GBUFFTileRasterRestore(GBuffTileRaster* raster)
{
    if (!raster) return KRT_ERR_ARG;
    raster->batch.clear();
    const int tiles = raster->tilesX * raster->tilesY;
    GBuff* grid = raster->grid;
#pragma omp parallel for schedule(static)
    for (int tile = 0; tile < tiles; ++tile) {
        if (!raster->saved[tile]) continue;
        const Window w = tileWindow(raster, tile);
        for (int i = w.i0; i <= w.i1; ++i) {
            const int at = GBUFFNodeOffset(grid, i, w.j0);
            std::copy(raster->backup.data() + at, raster->backup.data() + at + (w.j1 - w.j0 + 1), grid->heights + at);
        }
        raster->saved[tile] = 0;
        raster->tileMin[tile] = windowMin(grid, w);
    }
    return KRT_OK;
}
