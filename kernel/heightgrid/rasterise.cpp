// Triangle rasterisation by column and row scan.

#include "kernel/heightgrid/rasterise.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "kernel/curves/seg_intersect.h"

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

// Writes the triangle along scan lines of the given axis (0 columns, 1 rows).
int ScanTriangle(const Point3* const tri[3], int axis, double lo, double hi, GBuff* grid)
{
    const int across = 1 - axis;
    int first = 0;
    int last = -1;
    LineRange(grid, axis, lo, hi, &first, &last);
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
    const double xmin = std::min({p->x, q->x, r->x});
    const double xmax = std::max({p->x, q->x, r->x});
    const double ymin = std::min({p->y, q->y, r->y});
    const double ymax = std::max({p->y, q->y, r->y});
    if (ymax - ymin < xmax - xmin) return ScanTriangle(tri, 0, xmin, xmax, grid);
    return ScanTriangle(tri, 1, ymin, ymax, grid);
}
