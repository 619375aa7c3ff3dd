// Triangle rasterisation by column and row scan.

#include "kernel/heightgrid/rasterise.h"

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cmath>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "kernel/curves/seg_intersect.h"
#include "kernel/foundation/point_math.h"
#include "kernel/foundation/ring_nodes.h"
#include "kernel/foundation/run_state.h"
#include "kernel/foundation/status.h"
#include "kernel/foundation/work_crew.h"
#include "platform/win32/large_block.h"

namespace {

constexpr double kMinEdge2 = 1e-14;   // squared XY edge length below which an edge is passed over
constexpr double kParamSlack = 1e-14; // slack on edge and scan-line parameters
constexpr double kSpanTol = 1e-14;    // span shorter than this along the scan line counts as a point

// The grid's own limits on a cell and on a node index's rounding (gbuff.cpp).
constexpr double kMinCell = 1e-14;
constexpr double kCellSlack = 1e-12;

// std::fmin and std::fmax (a NaN gives way to the other value) without a call into the maths library: the
// scan of a triangle asks for a node range per line. Where the two differ, in which zero of two signed zeros
// they give, the index ranges below come out the same.
inline double minOf(double a, double b) { return b < a || std::isnan(a) ? b : a; }
inline double maxOf(double a, double b) { return b > a || std::isnan(a) ? b : a; }

// std::floor of a value clamped to an int's range, without a call into the maths library.
inline double floorWithin(double x)
{
    const double t = static_cast<double>(static_cast<long long>(x));
    return t > x ? t - 1.0 : t;
}

// GBUFFIndexRange, here so that the scan of a triangle, which asks for a node range per line, has it inline.
[[gnu::always_inline]] inline void IndexRange(int axis, const GBuff* grid, const double* p, const double* q, int* lo,
                                              int* hi)
{
    if (!lo || !hi) return;
    if (!grid || !p || !q || (axis != 0 && axis != 1) || !(grid->cell > kMinCell)) {
        *lo = 0;
        *hi = -1;
        return;
    }
    const double m = grid->range[2 * axis];
    const int n = axis == 0 ? grid->nx : grid->ny;
    const double a = minOf(p[axis], q[axis]);
    const double b = maxOf(p[axis], q[axis]);
    const double fa = (a - m) / grid->cell;
    const double fb = (b - m) / grid->cell;
    // Clamp before converting so that far-off intervals cannot overflow an
    // int. Rounding down (not toward zero) keeps an interval that ends
    // before the first node from reporting node 0.
    const double limit = static_cast<double>(n) + 1.0;
    const double ca = maxOf(minOf(fa, limit), -limit);
    double first = floorWithin(ca);
    if (ca - first > kCellSlack) first += 1.0;
    const double last = floorWithin(maxOf(minOf(fb + kCellSlack, limit), -limit));
    int l = static_cast<int>(first);
    int h = static_cast<int>(last);
    if (l < 0) l = 0;
    if (h >= n) h = n - 1;
    *lo = l;
    *hi = h;
}

bool Finite(const Point3* p) { return std::isfinite(p->x) && std::isfinite(p->y) && std::isfinite(p->z); }

// Fixed coordinate of scan line k of the axis (x of node column k, y of node row k).
double LineAt(const GBuff* grid, int axis, int k)
{
    return axis == 0 ? grid->range[0] + k * grid->dx : grid->range[2] + k * grid->dy;
}

// Scan line across the grid: the whole node column (axis 0) or node row (axis 1) number k.
void ScanLine(const GBuff* grid, int axis, int k, Point3* start, Point3* end)
{
    const double x0 = grid->range[0];
    const double y0 = grid->range[2];
    const double at = LineAt(grid, axis, k);
    if (axis == 0) {
        *start = {at, y0, 0.0};
        *end = {at, y0 + (grid->ny - 1) * grid->dy, 0.0};
    } else {
        *start = {x0, at, 0.0};
        *end = {x0 + (grid->nx - 1) * grid->dx, at, 0.0};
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

// Raises the node at offset `at` to h when it lies below.
void Raise(GBuff* grid, int at, double h)
{
    float& stored = grid->heights[at];
    const float value = static_cast<float>(h);
    if (stored < value) stored = value;
}

// The nodes a gathered triangle leaves alone: those a plateau overwrote after the triangle was gathered, as if the
// triangle had been written before the plateau.
struct PlateauFilter {
    const int32_t* stamps = nullptr; // per node, the number of the last plateau over it (0 none); null: none at all
    int32_t stamp = 0;               // plateaus written before the triangle was gathered
    bool leaves(int at) const { return stamps && stamps[at] > stamp; }
};

// The crossings of one triangle with every scan line of one axis, as GBUFFScanTriangle finds them through
// ISECTSegmentSegment, computed with the very same operations on the very same values (so bit for bit the same),
// but with what depends only on the edge and on the axis worked out once per triangle rather than once per line.
// The scan lines of an axis all share one direction, so the parallel test and the denominators are per edge. The
// axis is a template argument, so that every coordinate the lines pick is a field, not a branch.
template <int Axis>
class AxisLineScanner {
public:
    // False when the scan lines have no length (one node across), where only the general path applies.
    bool prepare(const Point3* const tri[3], const GBuff* grid)
    {
        constexpr int axis = Axis;
        Point3 start;
        Point3 end;
        ScanLine(grid, axis, 0, &start, &end);
        dB_ = {end.x - start.x, end.y - start.y, 0.0};
        const double lenB = ptLenXY(dB_);
        if (lenB <= kIsectZero) return false;
        origin_ = grid->range[2 * (1 - axis)];
        perCell_ = 1.0 / grid->cell;
        heightSlack_ = 1e-12 * std::max({std::fabs(tri[0]->z), std::fabs(tri[1]->z), std::fabs(tri[2]->z)});
        // Grid lines are exactly parallel to their axis: the lines' own axis is always the one found here.
        const int axisB = std::fabs(dB_.x) <= kIsectZero ? 0 : std::fabs(dB_.y) <= kIsectZero ? 1 : -1;
        if (axisB != Axis) return false;
        for (int k = 0; k < 3; ++k) {
            Edge& e = edges_[k];
            e.a = tri[k];
            e.b = tri[(k + 1) % 3];
            const double ex = e.b->x - e.a->x;
            const double ey = e.b->y - e.a->y;
            e.used = !(ex * ex + ey * ey <= kMinEdge2);
            if (!e.used) continue;
            e.dA = {e.b->x - e.a->x, e.b->y - e.a->y, 0.0};
            const double lenA = ptLenXY(e.dA);
            // Edges this short were passed over above; a parallel pair never yields a crossing.
            const double sine = (dB_.x / lenB) * (e.dA.y / lenA) - (dB_.y / lenB) * (e.dA.x / lenA);
            if (lenA <= kIsectZero || std::fabs(sine) <= kIsectZero) {
                e.used = false;
                continue;
            }
            e.axisA = std::fabs(e.dA.x) <= kIsectZero ? 0 : std::fabs(e.dA.y) <= kIsectZero ? 1 : -1;
            e.den = dB_.x * e.dA.y - dB_.y * e.dA.x;
            reachAlong(e);
        }
        return true;
    }

    // False only when the line at fixed coordinate c (start[axis] of a scan line) certainly writes no node of
    // clipLo..clipHi across it, so that its crossings need not be computed (a third of the lines of a sweep's
    // slivers); else the nodes *first..*last across it hold every node it can write, and no height it writes
    // exceeds *top. Each edge within reach bounds, in node units across, where a crossing it gives can lie, and how
    // high.
    bool mayWrite(double c, int clipLo, int clipHi, int* first, int* last, double* top) const
    {
        double lo = DBL_MAX;
        double hi = -DBL_MAX;
        *top = -DBL_MAX;
        for (const Edge& e : edges_) {
            if (!e.used || !(c >= e.reachLo && c <= e.reachHi)) continue;
            const double at = e.nodeAt0 + c * e.nodePerUnit;
            lo = std::min(lo, at - e.nodePad);
            hi = std::max(hi, at + e.nodePad);
            *top = std::max(*top, e.zAt0 + c * e.zPerUnit + e.zPad);
        }
        const double from = std::max(lo, static_cast<double>(clipLo));
        const double to = std::min(hi, static_cast<double>(clipHi));
        if (!(from <= to)) return false; // no edge within reach: no crossing either
        *first = -static_cast<int>(floorWithin(-from));
        *last = static_cast<int>(floorWithin(to));
        return *first <= *last;
    }

    // GBUFFScanTriangle for the scan line start..end.
    void scan(const Point3& start, const Point3& end, double* mint, double* maxt, Point3* minpt, Point3* maxpt) const
    {
        *mint = DBL_MAX;
        *maxt = -DBL_MAX;
        for (const Edge& e : edges_) {
            if (!e.used) continue;
            if (!(start[Axis] >= e.reachLo && start[Axis] <= e.reachHi)) continue;
            Point3 p{};
            double s = 0.0;
            double t = 0.0;
            cross(e, start, end, &p, &s, &t);
            if (s < -kParamSlack || s > 1.0 + kParamSlack) continue;
            p.z = e.a->z + s * (e.b->z - e.a->z);
            if (t < *mint) {
                *mint = t;
                *minpt = p;
            }
            if (t > *maxt) {
                *maxt = t;
                *maxpt = p;
            }
        }
    }

private:
    static constexpr double kIsectZero = 1e-14;
    static constexpr double kIsectSnap = 2e-14;

    struct Edge {
        const Point3* a;
        const Point3* b;
        bool used;
        Point3 dA;
        int axisA; // 0: dA.x within zero, 1: dA.y within zero, -1: neither
        double den;
        double reachLo, reachHi; // scan lines beyond these (their fixed coordinate) cannot cross the edge
        // For mayWrite: the node position across (in cells from the first node, as IndexRange counts them) of
        // the edge's line at fixed coordinate c is about nodeAt0 + c * nodePerUnit; a crossing the scan accepts
        // lies within nodePad of it.
        double nodeAt0, nodePerUnit, nodePad;
        double zAt0, zPerUnit, zPad; // the same for the height of a crossing, an upper bound
    };

    // The lines an edge can cross. A line at c, a margin m beyond the edge's ends a and b along the lines' fixed
    // axis, gets the edge parameter (c - a) / (b - a) within a few roundings: at least m / |b - a| below 0 or
    // above 1. With m = 1e-9 max(|a|, |b|) + 1e-12, never less than half of 1e-9 |b - a|, that lies far outside
    // the 1e-14 slack on either side, and no end lies within the 2e-14 snap of the line: the crossing would be
    // dropped. Such lines skip the edge with all its divisions; every other line computes it as before.
    void reachAlong(Edge& e) const
    {
        const double a = (*e.a)[Axis];
        const double b = (*e.b)[Axis];
        const double margin = 1e-9 * std::max(std::fabs(a), std::fabs(b)) + 1e-12;
        e.reachLo = std::min(a, b) - margin;
        e.reachHi = std::max(a, b) + margin;
        nodeBounds(e, margin);
        heightBounds(e, margin);
    }

    // The bounds mayWrite takes for an edge. An accepted crossing lies on the edge's line within the reach margin
    // of the scan line along the lines, so within margin * |slope| across, give or take a few roundings of the
    // edge parameter (relative 1e-16 and the 2e-14 snap, of the edge's extent); IndexRange keeps a node within
    // 1e-12 cells and a few roundings of the span's ends. The pad covers each of these a thousand times over. An
    // edge without a finite slope keeps its whole extent across.
    void nodeBounds(Edge& e, double margin) const
    {
        const double a = (*e.a)[Axis];
        const double b = (*e.b)[Axis];
        const double acrossA = (*e.a)[1 - Axis];
        const double acrossB = (*e.b)[1 - Axis];
        const double scale = std::max({std::fabs(acrossA), std::fabs(acrossB), std::fabs(origin_)}) * perCell_;
        const double extent = std::fabs(acrossB - acrossA) * perCell_;
        const double rounding = 1e-11 + 1e-12 * scale + 1e-9 * extent;
        const double slope = (acrossB - acrossA) / (b - a);
        if (!std::isfinite(slope) || !std::isfinite(slope * perCell_ * std::max(std::fabs(a), std::fabs(b)))) {
            e.nodeAt0 = ((acrossA + acrossB) / 2 - origin_) * perCell_;
            e.nodePerUnit = 0.0;
            e.nodePad = extent / 2 + rounding;
            return;
        }
        e.nodePerUnit = slope * perCell_;
        e.nodeAt0 = (acrossA - origin_) * perCell_ - a * e.nodePerUnit;
        const double reach = std::max(std::fabs(a), std::fabs(b)) + margin;
        e.nodePad = (std::fabs(slope) * margin) * perCell_ + rounding +
                    1e-12 * (std::fabs(e.nodeAt0) + std::fabs(e.nodePerUnit) * reach);
    }

    // The height of a crossing, like its place across, is the edge's line at the scan line give or take the same
    // roundings; the interpolation between two crossings adds a few more of the triangle's heights' size. An edge
    // without a finite height slope takes its higher end.
    void heightBounds(Edge& e, double margin) const
    {
        const double a = (*e.a)[Axis];
        const double b = (*e.b)[Axis];
        const double za = e.a->z;
        const double zb = e.b->z;
        const double rounding = heightSlack_ + 1e-9 * std::fabs(zb - za) + 1e-300;
        const double slope = (zb - za) / (b - a);
        const double reach = std::max(std::fabs(a), std::fabs(b)) + margin;
        if (!std::isfinite(slope) || !std::isfinite(slope * reach) || !std::isfinite(za - a * slope)) {
            e.zAt0 = std::max(za, zb) + rounding;
            e.zPerUnit = 0.0;
            e.zPad = 0.0;
            return;
        }
        e.zPerUnit = slope;
        e.zAt0 = za - a * slope;
        e.zPad = std::fabs(slope) * margin + rounding + 1e-12 * (std::fabs(e.zAt0) + std::fabs(slope) * reach);
    }

    static double snap(double t)
    {
        if (std::fabs(t) <= kIsectSnap) return 0.0;
        if (std::fabs(1.0 - t) <= kIsectSnap) return 1.0;
        return t;
    }

    // An end of o0..o1 on the axis-parallel line of s0..s1 becomes the crossing; true on a hit.
    [[gnu::always_inline]] static bool endOnAxisLine(const Point3* s0, const Point3* s1, const Point3* o0,
                                                     const Point3* o1, int axis, Point3* p, double* tSeg,
                                                     double* tOther)
    {
        const int along = 1 - axis;
        bool hit = false;
        const Point3* ends[2] = {o0, o1};
        for (int i = 0; i < 2; ++i) {
            if (std::fabs((*ends[i])[axis] - (*s0)[axis]) <= kIsectSnap) {
                *tOther = i;
                *tSeg = ((*ends[i])[along] - (*s0)[along]) / ((*s1)[along] - (*s0)[along]);
                *p = *ends[i];
                hit = true;
            }
        }
        return hit;
    }

    // The crossing of the edge's line with the scan line: edge parameter *s, scan-line parameter *t.
    void cross(const Edge& e, const Point3& start, const Point3& end, Point3* p, double* s, double* t) const
    {
        bool hit = false;
        if (e.axisA >= 0) hit = endOnAxisLine(e.a, e.b, &start, &end, e.axisA, p, s, t) || hit;
        hit = endOnAxisLine(&start, &end, e.a, e.b, Axis, p, t, s) || hit;
        if (hit) return;
        const double ex = start.x - e.a->x;
        const double ey = start.y - e.a->y;
        *s = snap((ey * dB_.x - ex * dB_.y) / e.den);
        *t = snap((ey * e.dA.x - ex * e.dA.y) / e.den);
        Point3 q = {e.a->x + *s * e.dA.x, e.a->y + *s * e.dA.y, 0.0};
        if (e.b->x == e.a->x) q.x = e.a->x;
        if (e.b->y == e.a->y) q.y = e.a->y;
        if (end.x == start.x) q.x = start.x;
        if (end.y == start.y) q.y = start.y;
        *p = q;
    }

    Point3 dB_{};
    double origin_ = 0.0;  // first node's coordinate across the lines
    double perCell_ = 0.0; // nodes per unit across the lines, as IndexRange counts them
    double heightSlack_ = 0.0; // far above a rounding of the triangle's largest height
    Edge edges_[3]; // set by prepare, each field an edge's scans read (left unset: made once per triangle per strip)
};

// True when every node first..last across scan line k of the axis is at or above h or left alone for plateaus: a
// height of at most h raises none of them. A NaN node is never at or above h (it never rises either).
template <int Axis>
bool atLeast(const GBuff* grid, int k, int first, int last, float h, const PlateauFilter& plateaus)
{
    for (int n = first; n <= last; ++n) {
        const int at = Axis == 0 ? GBUFFNodeOffset(grid, k, n) : GBUFFNodeOffset(grid, n, k);
        if (!(grid->heights[at] >= h) && !plateaus.leaves(at)) return false;
    }
    return true;
}

// Node window a triangle is written into: node columns i0..i1 and rows j0..j1.
struct Window {
    int i0, i1, j0, j1;
};

// Writes the triangle along scan lines of the given axis (0 columns, 1 rows), only inside the window. Every node's
// height depends on its own scan line alone, never on the window, so split windows write what one whole one would.
// With `prepared` the crossings come from an AxisLineScanner, else from GBUFFScanTriangle line by line.
template <int Axis>
int ScanTriangleOn(const Point3* const tri[3], double lo, double hi, const Window& win, bool prepared, GBuff* grid,
                   const PlateauFilter& plateaus, float bound)
{
    constexpr int axis = Axis;
    constexpr int across = 1 - axis;
    int first = 0;
    int last = -1;
    LineRange(grid, axis, lo, hi, &first, &last);
    first = std::max(first, axis == 0 ? win.i0 : win.j0);
    last = std::min(last, axis == 0 ? win.i1 : win.j1);
    const int clipLo = across == 0 ? win.i0 : win.j0;
    const int clipHi = across == 0 ? win.i1 : win.j1;
    AxisLineScanner<Axis> scanner;
    prepared = prepared && first <= last && scanner.prepare(tri, grid);
    for (int k = first; k <= last; ++k) {
        if (prepared) {
            int nodeLo = 0;
            int nodeHi = -1;
            double top = 0.0;
            if (!scanner.mayWrite(LineAt(grid, axis, k), clipLo, clipHi, &nodeLo, &nodeHi, &top)) continue;
            const float lineTop = top >= static_cast<double>(FLT_MAX) ? HUGE_VALF : static_cast<float>(top);
            if (atLeast<Axis>(grid, k, nodeLo, nodeHi, std::min(bound, lineTop), plateaus)) continue;
        }
        Point3 start;
        Point3 end;
        ScanLine(grid, axis, k, &start, &end);
        double mint;
        double maxt;
        Point3 minpt{};
        Point3 maxpt{};
        if (prepared) {
            scanner.scan(start, end, &mint, &maxt, &minpt, &maxpt);
        } else {
            const int status = GBUFFScanTriangle(tri, &start, &end, &mint, &maxt, &minpt, &maxpt);
            if (status != 0) return status;
        }
        if (mint > 1.0 + kParamSlack || maxt < -kParamSlack) continue;
        const double pmin[2] = {minpt.x, minpt.y};
        const double pmax[2] = {maxpt.x, maxpt.y};
        int nlo = 0;
        int nhi = -1;
        IndexRange(across, grid, pmin, pmax, &nlo, &nhi);
        nlo = std::max(nlo, clipLo);
        nhi = std::min(nhi, clipHi);
        const double origin = grid->range[2 * across];
        const double step = across == 0 ? grid->dx : grid->dy;
        for (int n = nlo; n <= nhi; ++n) {
            const int at = axis == 0 ? GBUFFNodeOffset(grid, k, n) : GBUFFNodeOffset(grid, n, k);
            if (plateaus.leaves(at)) continue;
            Raise(grid, at, SpanHeight(minpt, maxpt, across, origin + n * step));
        }
    }
    return 0;
}

// With `prepared`, a line whose nodes are all at or above `bound` (no height the triangle writes exceeds it) or
// left alone for plateaus is passed over: it could raise none of them.
int ScanTriangle(const Point3* const tri[3], int axis, double lo, double hi, const Window& win, bool prepared,
                 GBuff* grid, const PlateauFilter& plateaus = {}, float bound = HUGE_VALF)
{
    return axis == 0 ? ScanTriangleOn<0>(tri, lo, hi, win, prepared, grid, plateaus, bound)
                     : ScanTriangleOn<1>(tri, lo, hi, win, prepared, grid, plateaus, bound);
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
    return ScanTriangle(tri, axis, lo, hi, Window{0, grid->nx - 1, 0, grid->ny - 1}, false, grid);
}

void GBUFFIndexRange(int axis, const GBuff* grid, const double* p, const double* q, int* lo, int* hi)
{
    IndexRange(axis, grid, p, q, lo, hi);
}

// ---- Tile raster ----

namespace {

// Triangles gathered before a flush: enough that the threads meet seldom. The batch starts small and doubles, so
// that a sweep of a few triangles asks for little memory.
constexpr size_t kBatchTriangles = size_t{1} << 16;
constexpr size_t kFirstBatch = size_t{1} << 10;

// A gathered triangle with what binning and skipping need (all but the corners and the stamp worked out when binned).
struct RasterTri {
    Point3 p[3];
    double lo, hi; // extent along the scan axis
    float bound;   // no height the triangle writes exceeds this
    int axis;      // scan axis (0 columns, 1 rows)
    int32_t stamp; // plateaus written before the triangle was gathered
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

// A triangle in a strip's bin: its number in the batch and the run of tiles across the strip it is scanned in.
struct BinItem {
    int tri;
    int first, last;
};

// What a raster gathers and bins its triangles in. Sweeps come one after another with batches of about one size,
// and these arrays, fresh, cost a page fault per page first touched (on a virtual machine, more than binning the
// triangles) and the batch a copy at each doubling: a freed raster leaves them to the next. Each array only ever
// grows; a flush reads no further than its own batch's entries.
struct RasterWork {
    RasterTri* batch = nullptr;    // batchCapacity slots
    size_t batchCapacity = 0;      // kFirstBatch, doubling up to kBatchTriangles
    size_t count = 0;              // triangles gathered
    std::vector<int> ranges;       // per gathered triangle: its strips and its tiles across them
    std::vector<int> partCounts;   // per part of the binning pass and bin: its entries, then its first entry
    std::vector<int> binStart;     // per bin, its first entry in binItems; one more entry at the end
    std::vector<BinItem> binItems; // entries, bin after bin, up to binStart's last entry
    std::vector<int> activeBins;   // bins with entries

    RasterWork() = default;
    RasterWork(const RasterWork&) = delete;
    RasterWork& operator=(const RasterWork&) = delete;
    ~RasterWork() { std::free(batch); }
};

// The working arrays freed rasters left, the largest kept: a raster uses two while it writes a batch beside the
// caller.
constexpr size_t kSpareWorks = 2;

struct SpareWork {
    std::mutex lock;
    std::unique_ptr<RasterWork> works[kSpareWorks]; // null where none is kept
};

SpareWork& spareWork()
{
    // Never destroyed: a raster may be freed while other statics are torn down.
    static SpareWork* spare = new SpareWork();
    return *spare;
}

// The spare working arrays, else new ones with a first batch; null without memory.
std::unique_ptr<RasterWork> takeWork()
{
    SpareWork& spare = spareWork();
    {
        std::lock_guard<std::mutex> guard(spare.lock);
        for (std::unique_ptr<RasterWork>& kept : spare.works)
            if (kept) return std::move(kept);
    }
    std::unique_ptr<RasterWork> work(new (std::nothrow) RasterWork);
    if (!work) return nullptr;
    work->batch = static_cast<RasterTri*>(RNODEAllocLarge(sizeof(RasterTri) * kFirstBatch));
    if (!work->batch) return nullptr;
    work->batchCapacity = kFirstBatch;
    return work;
}

// Entries a kept raster's arrays hold on to at most: a sweep of a few large triangles, each binned in many strips,
// can leave far more than the next sweep is likely to need.
constexpr size_t kKeptBinItems = size_t{1} << 21;

void keepWork(std::unique_ptr<RasterWork> work)
{
    if (!work) return;
    work->count = 0;
    if (work->binItems.capacity() > kKeptBinItems) std::vector<BinItem>().swap(work->binItems);
    SpareWork& spare = spareWork();
    std::lock_guard<std::mutex> guard(spare.lock);
    // An empty slot, else the smallest kept gives way to a larger one.
    std::unique_ptr<RasterWork>* slot = &spare.works[0];
    for (std::unique_ptr<RasterWork>& kept : spare.works)
        if (!kept || (*slot && kept->batchCapacity < (*slot)->batchCapacity)) slot = &kept;
    if (!*slot || (*slot)->batchCapacity < work->batchCapacity) *slot = std::move(work);
}

// A plateau asked for while a full batch is written beside the caller, written as asked once that batch is done. The
// grid's flags change meanwhile (the next region's fill), so the block's are copied.
struct PendingPlateau {
    float h;
    int32_t stamp;                // 0: not stamped
    Window block;                 // within the grid
    std::vector<uint8_t> outside; // per node of the block, column after column: 1 where it is outside
};

} // namespace

// Bins: one per column strip (the tiles of one tile column, for triangles scanned by columns), then one per row
// strip (for triangles scanned by rows). A thread owns a whole strip, so each scan line is crossed once; column
// strips and row strips are never scanned at the same time.
struct GBuffTileRaster {
    GBuff* grid = nullptr;         // borrowed
    int tilesX = 0;                // tiles along x (node columns)
    int tilesY = 0;                // tiles along y (node rows)
    std::vector<float> tileMin;    // lowest height of each tile, tile (ti, tj) at ti * tilesY + tj
    std::vector<uint8_t> saved;    // 1 where the tile's heights are in the backup
    float* backup = nullptr;       // the heights of saved tiles as they were; node-indexed, made at first save; owned
    int32_t* plateauStamps = nullptr; // per node, the number of the last stamped plateau over it; owned
    int32_t plateaus = 0;             // plateaus stamped
    std::unique_ptr<RasterWork> work; // the batch being gathered; never null
    std::unique_ptr<RasterWork> written; // the full batch being written beside the caller, else spare; may be null
    CrewTask* writer = nullptr;          // writes `written` beside the caller, from its hand-off until waited for
    int writerStatus = KRT_OK;           // what writing `written` gave; read once the writer is waited for
    std::vector<PendingPlateau> pending; // plateaus asked for while the writer ran, in turn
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
        std::copy(r->grid->heights + at, r->grid->heights + at + (w.j1 - w.j0 + 1), r->backup + at);
    }
    r->saved[tile] = 1;
}

// The backup and the plateau stamps are as large as the grid but written only where the sweep goes: as fresh
// memory each page they touch costs a fault, which on a virtual machine took longer than the plateaus and the scans
// that write them. They are taken from, and given back to, the blocks the process keeps for the next sweep.
int ensureBackup(GBuffTileRaster* r)
{
    // Left uninitialised: only the tiles saved are ever written or read.
    if (!r->backup) r->backup = static_cast<float*>(LargeBlockAlloc(sizeof(float) * r->grid->nx * r->grid->ny, false));
    return r->backup ? KRT_OK : KRT_ERR_NOMEM;
}

// Node columns or rows a triangle can write, widened by one node for crossings a rounding beyond its box.
void nodeSpan(const GBuff* grid, int axis, double lo, double hi, int* first, int* last)
{
    const double p[2] = {lo, lo};
    const double q[2] = {hi, hi};
    IndexRange(axis, grid, p, q, first, last);
    const int n = axis == 0 ? grid->nx : grid->ny;
    *first = std::max(0, *first - 1);
    *last = std::min(n - 1, *last + 1);
}

// Tile (ti, tj) of a strip (column strip for axis 0, row strip for axis 1) and a tile index across it.
int stripTile(const GBuffTileRaster* r, int axis, int strip, int across)
{
    return axis == 0 ? strip * r->tilesY + across : across * r->tilesY + strip;
}

// Triangles binned by one part of the binning pass; parts are runs of the batch in order, so that each bin's entries
// come out in batch order whatever the thread count.
constexpr long kBinPart = 4096;

// The scan axis, extent along it and height bound of a gathered triangle, and its strips and tiles across them.
void prepareTriangle(const GBuffTileRaster* r, RasterTri* tri, int* range)
{
    const GBuff* grid = r->grid;
    const Point3* const corners[3] = {&tri->p[0], &tri->p[1], &tri->p[2]};
    tri->axis = ScanAxis(corners, &tri->lo, &tri->hi);
    tri->bound = heightBound(tri->p[0], tri->p[1], tri->p[2]);
    const int across = 1 - tri->axis;
    const double clo = std::min({tri->p[0][across], tri->p[1][across], tri->p[2][across]});
    const double chi = std::max({tri->p[0][across], tri->p[1][across], tri->p[2][across]});
    int k0 = 0, k1 = -1, n0 = 0, n1 = -1;
    nodeSpan(grid, tri->axis, tri->lo, tri->hi, &k0, &k1);
    nodeSpan(grid, across, clo, chi, &n0, &n1);
    range[0] = k0 / GBUFF_RASTER_TILE;
    range[1] = k1 < k0 ? -1 : k1 / GBUFF_RASTER_TILE;
    range[2] = n0 / GBUFF_RASTER_TILE;
    range[3] = n1 < n0 ? -1 : n1 / GBUFF_RASTER_TILE;
}

// Calls f(bin, first, last) for each strip of the triangle's scan axis it can raise, with the run of tiles across
// the strip between its first and last tile not already at or above its highest corner.
template <typename F>
void forEachStrip(const GBuffTileRaster* r, const RasterTri& tri, const int* range, F&& f)
{
    const int binBase = tri.axis == 0 ? 0 : r->tilesX;
    for (int strip = range[0]; strip <= range[1]; ++strip) {
        int first = range[3] + 1;
        int last = range[2] - 1;
        for (int c = range[2]; c <= range[3]; ++c)
            if (!(tri.bound <= r->tileMin[stripTile(r, tri.axis, strip, c)])) {
                first = std::min(first, c);
                last = c;
            }
        if (first <= last) f(binBase + strip, first, last);
    }
}

// Bins every gathered triangle: each part of the batch prepares its triangles and counts its entries per bin, the
// parts' counts become offsets, then each part writes its entries at its own offsets.
int binTriangles(GBuffTileRaster* r, RasterWork& w)
{
    const int bins = r->tilesX + r->tilesY;
    const int parts = static_cast<int>((static_cast<long>(w.count) + kBinPart - 1) / kBinPart);
    const int helpers = CREWHelpersFor(static_cast<long>(w.count), kBinPart);
    try {
        if (w.ranges.size() < w.count * 4) w.ranges.resize(w.count * 4);
        w.partCounts.assign(static_cast<size_t>(parts) * bins, 0);
        w.binStart.assign(static_cast<size_t>(bins) + 1, 0);
        w.activeBins.reserve(static_cast<size_t>(bins));
    } catch (const std::bad_alloc&) {
        return KRT_ERR_NOMEM;
    }
    const auto partTriangles = [&w](int part, auto&& each) {
        const size_t end = std::min(w.count, static_cast<size_t>(part + 1) * kBinPart);
        for (size_t t = static_cast<size_t>(part) * kBinPart; t < end; ++t) each(t, &w.ranges[4 * t]);
    };
    CREWRunEach(parts, helpers, [&](int part) {
        int* counts = &w.partCounts[static_cast<size_t>(part) * bins];
        partTriangles(part, [&](size_t t, int* range) {
            prepareTriangle(r, &w.batch[t], range);
            forEachStrip(r, w.batch[t], range, [counts](int bin, int, int) { ++counts[bin]; });
        });
    });
    // Each part's counts become its first entry in every bin.
    w.activeBins.clear();
    int total = 0;
    for (int bin = 0; bin < bins; ++bin) {
        w.binStart[bin] = total;
        for (int part = 0; part < parts; ++part) {
            int& count = w.partCounts[static_cast<size_t>(part) * bins + bin];
            const int at = total;
            total += count;
            count = at;
        }
        if (total > w.binStart[bin]) w.activeBins.push_back(bin);
    }
    w.binStart[bins] = total;
    try {
        if (w.binItems.size() < static_cast<size_t>(total)) w.binItems.resize(static_cast<size_t>(total));
    } catch (const std::bad_alloc&) {
        return KRT_ERR_NOMEM;
    }
    CREWRunEach(parts, helpers, [&](int part) {
        int* fill = &w.partCounts[static_cast<size_t>(part) * bins];
        partTriangles(part, [&](size_t t, const int* range) {
            forEachStrip(r, w.batch[t], range, [&](int bin, int first, int last) {
                w.binItems[fill[bin]++] = {static_cast<int>(t), first, last};
            });
        });
    });
    return KRT_OK;
}

// Scans the bin's triangles inside its strip, each within its run of tiles; the strip's tiles are saved before
// their first change and their minima brought up to date after.
void scanBin(GBuffTileRaster* r, const RasterWork& work, int bin)
{
    const int axis = bin < r->tilesX ? 0 : 1;
    const int strip = axis == 0 ? bin : bin - r->tilesX;
    const int acrossNodes = axis == 0 ? r->grid->ny : r->grid->nx;
    const int k0 = strip * GBUFF_RASTER_TILE;
    const int k1 = std::min(k0 + GBUFF_RASTER_TILE, axis == 0 ? r->grid->nx : r->grid->ny) - 1;
    int lowest = INT32_MAX;
    int highest = -1;
    for (int k = work.binStart[bin]; k < work.binStart[bin + 1]; ++k) {
        const BinItem& item = work.binItems[k];
        for (int c = item.first; c <= item.last; ++c) saveTile(r, stripTile(r, axis, strip, c));
        lowest = std::min(lowest, item.first);
        highest = std::max(highest, item.last);
        const RasterTri& tri = work.batch[item.tri];
        const Point3* const corners[3] = {&tri.p[0], &tri.p[1], &tri.p[2]};
        const int n0 = item.first * GBUFF_RASTER_TILE;
        const int n1 = std::min((item.last + 1) * GBUFF_RASTER_TILE, acrossNodes) - 1;
        const Window w = axis == 0 ? Window{k0, k1, n0, n1} : Window{n0, n1, k0, k1};
        ScanTriangle(corners, tri.axis, tri.lo, tri.hi, w, true, r->grid, PlateauFilter{r->plateauStamps, tri.stamp},
                     tri.bound);
    }
    for (int c = lowest; c <= highest; ++c) {
        const int tile = stripTile(r, axis, strip, c);
        r->tileMin[tile] = windowMin(r->grid, tileWindow(r, tile));
    }
}

// Threads are woken only for passes that repay a wake-up: at least this many nodes (read or written) each.
constexpr long kNodesPerThread = 65536;
constexpr long kTileChunk = 64; // tiles handed out at a time in the passes over every tile

int tileHelpers(const GBuff* grid) { return CREWHelpersFor(static_cast<long>(grid->nx) * grid->ny, kNodesPerThread); }

// The nodes the bins' triangles may write, at most: their runs of tiles.
int binHelpers(const RasterWork& work)
{
    long nodes = 0;
    for (int k = 0; k < work.binStart.back(); ++k)
        nodes += static_cast<long>(work.binItems[k].last - work.binItems[k].first + 1);
    return CREWHelpersFor(nodes * GBUFF_RASTER_TILE * GBUFF_RASTER_TILE, kNodesPerThread);
}

// Scans the bin unless an abort was asked for, now or by another strip; the abort flag is polled once per strip.
void scanBinUnlessAborted(GBuffTileRaster* r, const RasterWork& work, int bin, std::atomic<bool>* aborted)
{
    if (aborted->load(std::memory_order_relaxed)) return;
    if (KRTIsAborted()) {
        aborted->store(true, std::memory_order_relaxed);
        return;
    }
    scanBin(r, work, bin);
}

// Writes the work's gathered triangles into the grid: binned, then the column strips and the row strips in turn.
int writeBatch(GBuffTileRaster* r, RasterWork& work)
{
    if (work.count == 0) return KRT_OK;
    int status = ensureBackup(r);
    if (status == KRT_OK) status = binTriangles(r, work);
    if (status != KRT_OK) {
        work.count = 0;
        return status;
    }
    const std::vector<int>& active = work.activeBins;
    const auto split = std::partition_point(active.begin(), active.end(), [r](int bin) { return bin < r->tilesX; });
    const int columnBins = static_cast<int>(split - active.begin());
    const int allBins = static_cast<int>(active.size());
    std::atomic<bool> aborted{false};
    // Column strips first, then row strips (the two sets share nodes): the second pass starts when the first is done.
    const int helpers = binHelpers(work);
    CREWForEach(columnBins, helpers, 1, [&](long k) { scanBinUnlessAborted(r, work, active[k], &aborted); });
    CREWForEach(allBins - columnBins, helpers, 1,
                [&](long k) { scanBinUnlessAborted(r, work, active[columnBins + k], &aborted); });
    work.count = 0;
    return aborted.load() ? KRT_ERR_ABORTED : KRT_OK;
}

int ensureStamps(GBuffTileRaster* r)
{
    if (!r->plateauStamps) {
        const size_t nodes = static_cast<size_t>(r->grid->nx) * r->grid->ny;
        r->plateauStamps = static_cast<int32_t*>(LargeBlockAlloc(nodes * sizeof(int32_t), true));
    }
    return r->plateauStamps ? KRT_OK : KRT_ERR_NOMEM;
}

// Sets the nodes of the block (within the grid) that outside(i, j) does not leave to h, stamped with `stamp` unless 0.
// The block's tiles, column of tiles after column of tiles (tile (ti, tj) is ti * tilesY + tj), are each written
// whole, as when every tile of the columns is visited.
template <typename Outside>
void writePlateau(GBuffTileRaster* r, float h, int32_t stamp, const Window& block, Outside&& outside)
{
    GBuff* grid = r->grid;
    const int ti0 = block.i0 / GBUFF_RASTER_TILE, tj0 = block.j0 / GBUFF_RASTER_TILE;
    const int down = block.j1 / GBUFF_RASTER_TILE - tj0 + 1;
    const int tiles = (block.i1 / GBUFF_RASTER_TILE - ti0 + 1) * down;
    const int helpers =
        CREWHelpersFor(static_cast<long>(tiles) * GBUFF_RASTER_TILE * GBUFF_RASTER_TILE, kNodesPerThread);
    CREWForEach(tiles, helpers, kTileChunk, [&](long at) {
        const int tile = (ti0 + static_cast<int>(at) / down) * r->tilesY + tj0 + static_cast<int>(at) % down;
        const Window w = tileWindow(r, tile);
        bool changed = false;
        for (int i = w.i0; i <= w.i1; ++i)
            for (int j = w.j0; j <= w.j1; ++j) {
                if (outside(i, j)) continue;
                if (!changed) saveTile(r, tile);
                changed = true;
                const int n = GBUFFNodeOffset(grid, i, j);
                grid->heights[n] = h;
                if (stamp) r->plateauStamps[n] = stamp;
            }
        if (changed) r->tileMin[tile] = windowMin(grid, w);
    });
}

// The batch written beside the caller, if one is, done.
void awaitWriter(GBuffTileRaster* r)
{
    CREWWaitBeside(r->writer);
    r->writer = nullptr;
}

// Waits for the batch written beside the caller, if one is, then writes the plateaus asked for meanwhile (the batch's
// writing made the backup they save their tiles in); what the batch's writing gave (the plateaus are dropped when it
// failed).
int finishWriting(GBuffTileRaster* r)
{
    if (!r->writer) return KRT_OK;
    awaitWriter(r);
    int status = r->writerStatus;
    for (const PendingPlateau& p : r->pending) {
        if (status == KRT_OK && p.stamp) status = ensureStamps(r);
        if (status != KRT_OK) break;
        const Window& b = p.block;
        const int down = b.j1 - b.j0 + 1;
        // The block's tiles reach beyond it, where the caller had every node outside.
        writePlateau(r, p.h, p.stamp, b, [&p, &b, down](int i, int j) {
            return i < b.i0 || i > b.i1 || j < b.j0 || j > b.j1 ||
                   p.outside[static_cast<size_t>(i - b.i0) * down + (j - b.j0)] != 0;
        });
    }
    r->pending.clear();
    return status;
}

// Writes the full batch that is being gathered. With threads to spare it is handed to a crew thread, which writes it
// with the caller's threads but one while the caller gathers the next batch; without, it is written here.
int handOff(GBuffTileRaster* r)
{
    const int status = finishWriting(r);
    if (status != KRT_OK) {
        r->work->count = 0;
        return status;
    }
    // An abort asked for by now is seen here, as by a batch written at once.
    const int threads = CREWThreads();
    if (threads < 2 || KRTIsAborted()) return writeBatch(r, *r->work);
    if (!r->written) r->written = takeWork();
    if (!r->written) return writeBatch(r, *r->work);
    std::swap(r->work, r->written);
    r->writer = CREWStartBeside(
        r,
        [](void* raster, int) {
            GBuffTileRaster* self = static_cast<GBuffTileRaster*>(raster);
            self->writerStatus = writeBatch(self, *self->written);
        },
        threads - 1);
    if (r->writer) return KRT_OK;
    std::swap(r->work, r->written);
    return writeBatch(r, *r->work);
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
        r->work = takeWork();
        if (!r->work) throw std::bad_alloc();
    } catch (const std::bad_alloc&) {
        GBUFFTileRasterFree(&r);
        return KRT_ERR_NOMEM;
    }
    CREWForEach(tiles, tileHelpers(grid), kTileChunk,
                [&](long tile) { r->tileMin[tile] = windowMin(grid, tileWindow(r, static_cast<int>(tile))); });
    *out = r;
    return KRT_OK;
}

void GBUFFTileRasterFree(GBuffTileRaster** raster)
{
    if (!raster || !*raster) return;
    awaitWriter(*raster);
    LargeBlockRelease((*raster)->backup);
    LargeBlockRelease((*raster)->plateauStamps);
    keepWork(std::move((*raster)->work));
    keepWork(std::move((*raster)->written));
    delete *raster;
    *raster = nullptr;
}

int GBUFFTileRasterAdd(GBuffTileRaster* raster, const Point3* p, const Point3* q, const Point3* r)
{
    if (!raster || !p || !q || !r || !Finite(p) || !Finite(q) || !Finite(r)) return KRT_ERR_ARG;
    // Its axis, extent and bound are worked out when the batch is binned, by several threads.
    const RasterTri tri{{*p, *q, *r}, 0.0, 0.0, 0.0f, 0, raster->plateaus};
    if (raster->work->count == raster->work->batchCapacity) {
        RasterWork& work = *raster->work;
        if (work.batchCapacity >= kBatchTriangles) {
            const int status = handOff(raster);
            if (status != KRT_OK) return status;
        } else {
            auto* grown = static_cast<RasterTri*>(RNODEAllocLarge(sizeof(RasterTri) * work.batchCapacity * 2));
            if (!grown) return KRT_ERR_NOMEM;
            std::copy(work.batch, work.batch + work.count, grown);
            std::free(work.batch);
            work.batch = grown;
            work.batchCapacity *= 2;
        }
    }
    RasterWork& work = *raster->work; // another one after a hand-off
    work.batch[work.count++] = tri;
    return KRT_OK;
}

int GBUFFTileRasterFlush(GBuffTileRaster* raster)
{
    if (!raster) return KRT_ERR_ARG;
    const int status = finishWriting(raster);
    if (status != KRT_OK) {
        raster->work->count = 0;
        return status;
    }
    return writeBatch(raster, *raster->work);
}

int GBUFFTileRasterFlatten(GBuffTileRaster* raster, float h)
{
    if (!raster) return KRT_ERR_ARG;
    return GBUFFTileRasterFlattenColumns(raster, h, 0, raster->grid->nx - 1);
}

int GBUFFTileRasterFlattenColumns(GBuffTileRaster* raster, float h, int first, int last)
{
    return GBUFFTileRasterFlattenBlock(raster, h, first, last, 0, INT_MAX);
}

int GBUFFTileRasterFlattenBlock(GBuffTileRaster* raster, float h, int first, int last, int low, int high)
{
    if (!raster) return KRT_ERR_ARG;
    GBuff* grid = raster->grid;
    if (!grid->flags) return KRT_ERR_ARG;
    // The triangles gathered so far stay gathered: they will leave the plateau's nodes alone (their stamps), so
    // that a picture of many small regions is written in a few large flushes rather than one per region. With none
    // gathered the plateau needs no stamps: every triangle gathered later writes over it.
    if (KRTIsAborted()) return KRT_ERR_ABORTED;
    const bool stamped = raster->work->count > 0;
    const bool later = raster->writer != nullptr; // written once the batch written beside is done
    if (!later) {
        int status = ensureBackup(raster);
        if (status == KRT_OK && stamped) status = ensureStamps(raster);
        if (status != KRT_OK) return status;
    }
    const int32_t stamp = stamped ? ++raster->plateaus : 0;
    const Window block{std::max(first, 0), std::min(last, grid->nx - 1), std::max(low, 0),
                       std::min(high, grid->ny - 1)};
    if (block.i1 < block.i0 || block.j1 < block.j0) return KRT_OK;
    if (!later) {
        writePlateau(raster, h, stamp, block,
                     [grid](int i, int j) { return (grid->flags[GBUFFNodeOffset(grid, i, j)] & GBUFF_OUTSIDE) != 0; });
        return KRT_OK;
    }
    try {
        PendingPlateau p{h, stamp, block, {}};
        const int down = block.j1 - block.j0 + 1;
        p.outside.resize(static_cast<size_t>(block.i1 - block.i0 + 1) * down);
        for (int i = block.i0; i <= block.i1; ++i)
            for (int j = block.j0; j <= block.j1; ++j)
                p.outside[static_cast<size_t>(i - block.i0) * down + (j - block.j0)] =
                    (grid->flags[GBUFFNodeOffset(grid, i, j)] & GBUFF_OUTSIDE) != 0;
        raster->pending.push_back(std::move(p));
    } catch (const std::bad_alloc&) {
        return KRT_ERR_NOMEM;
    }
    return KRT_OK;
}

int GBUFFTileRasterRestore(GBuffTileRaster* raster)
{
    if (!raster) return KRT_ERR_ARG;
    // A batch being written beside is finished first: its tiles are saved by then, and it writes nothing after.
    awaitWriter(raster);
    raster->pending.clear();
    raster->work->count = 0;
    const int tiles = raster->tilesX * raster->tilesY;
    GBuff* grid = raster->grid;
    CREWForEach(tiles, tileHelpers(grid), kTileChunk, [&](long at) {
        const int tile = static_cast<int>(at);
        if (!raster->saved[tile]) return;
        const Window w = tileWindow(raster, tile);
        for (int i = w.i0; i <= w.i1; ++i) {
            const int at = GBUFFNodeOffset(grid, i, w.j0);
            std::copy(raster->backup + at, raster->backup + at + (w.j1 - w.j0 + 1), grid->heights + at);
        }
        raster->saved[tile] = 0;
        raster->tileMin[tile] = windowMin(grid, w);
    });
    return KRT_OK;
}
