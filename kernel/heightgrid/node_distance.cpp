// Nearest distances from the inside nodes of a grid: tiles, bounds and threads.

#include "kernel/heightgrid/node_distance.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <new>
#include <vector>

#include "kernel/curves/segment.h"
#include "kernel/foundation/work_crew.h"
#include "kernel/foundation/point_math.h"
#include "kernel/foundation/run_state.h"
#include "kernel/foundation/status.h"

#if defined(_OPENMP) && !defined(__clang__)
// The candidates of a node are measured side by side; the least is the reduction. (clang cannot vectorise the
// least of doubles without giving up the order of NaNs, and warns where asked to.)
#define KRT_SIMD_LEAST _Pragma("omp simd reduction(min : best)")
#else
#define KRT_SIMD_LEAST
#endif

namespace {

constexpr double kFar = 1e10; // the distance of a node no element measures less from, as the element walk has it
constexpr double kPlainReach = 1e100; // coordinates up to this are measured by the fast formula without overflow
// Leaf tiles of 4 x 4 nodes: an outline of many short elements (a traced picture's) leaves a leaf of 8 x 8 with
// several times the candidates each node must be measured against, for little saved in the tiles above.
constexpr int kLeafShift = 2;
constexpr int kLeafSide = 1 << kLeafShift; // nodes along each side of a leaf tile
constexpr int kTaskLevels = 4;             // tiles of kLeafSide << kTaskLevels nodes are the threads' units of work
constexpr double kInf = std::numeric_limits<double>::infinity();

// Work below these sizes is done on the calling thread: waking a sleeping thread costs tens of microseconds, far
// more on a busy machine, and a region of a few thousand nodes is measured in less.
constexpr long kNodesPerThread = 32768;      // nodes summarised by each thread, at least
constexpr long kMeasuresPerThread = 1 << 20; // node-element measures by each thread, at least

// The line elements of the traces. Those with every coordinate finite and within kPlainReach are "plain": kept as
// coordinate arrays (start a, direction e = b - a, 1 / |e|^2) for the fast measure, and as points for the exact
// one. The others are measured exactly for every node, as the walk measures them.
struct Segments {
    std::vector<double> ax, ay, az, ex, ey, ez, inv;
    std::vector<Point3> a, b;       // the plain elements' end points, for SEGClosestPoint3D
    std::vector<Point3> oddA, oddB; // the other elements' end points
    bool flat = true;               // every plain element lies at one height, flatZ
    double flatZ = 0.0;
    double reach = 0.0;   // largest coordinate of a plain element, in size
    double longest = 0.0; // longest plain element
    int count() const { return static_cast<int>(a.size()); }
};

bool plainPoint(const Point3& p)
{
    return std::fabs(p.x) <= kPlainReach && std::fabs(p.y) <= kPlainReach && std::fabs(p.z) <= kPlainReach;
}

// Collects the line elements; KRT_ERR_ARG for an arc or circle, which only the walk measures.
int collectSegments(Trace* const* traces, int ntraces, Segments* s)
{
    for (int k = 0; k < ntraces; ++k) {
        RNode* cursor = nullptr;
        TraceEle e{};
        while (traces[k] && TRACENextElement(traces[k], &cursor, &e)) {
            if (e.kind == TELE_ARC || e.kind == TELE_CIRCLE) return KRT_ERR_ARG;
            if (e.kind != TELE_LINE) continue;
            const Point3 a = e.pts[0]->pos, b = e.pts[1]->pos;
            if (!plainPoint(a) || !plainPoint(b)) {
                s->oddA.push_back(a);
                s->oddB.push_back(b);
                continue;
            }
            const Point3 d = pm::sub(b, a);
            // Elements the exact measure takes as points (length at most 1e-14) are measured from their start.
            const double len = pm::length(d);
            s->ax.push_back(a.x);
            s->ay.push_back(a.y);
            s->az.push_back(a.z);
            s->ex.push_back(d.x);
            s->ey.push_back(d.y);
            s->ez.push_back(d.z);
            s->inv.push_back(len <= 1e-14 ? 0.0 : 1.0 / pm::dot(d, d));
            s->a.push_back(a);
            s->b.push_back(b);
            if (s->count() == 1) s->flatZ = a.z;
            s->flat = s->flat && a.z == s->flatZ && b.z == s->flatZ;
            s->reach = std::max({s->reach, std::fabs(a.x), std::fabs(a.y), std::fabs(a.z), std::fabs(b.x),
                                 std::fabs(b.y), std::fabs(b.z)});
            s->longest = std::max(s->longest, len);
        }
    }
    return KRT_OK;
}

// The distance of p from plain element k by the exact measure.
double exactDistance(const Segments& s, int k, const Point3& p)
{
    Point3 foot;
    double t = 0.0, d = kFar;
    SEGClosestPoint3D(&p, &s.a[k], &s.b[k], &foot, &t, &d);
    return d;
}

// The square of the distance of (px, py, pz) from plain element k by the fast measure: the foot's parameter clamped
// to the element, no snapping at its ends.
inline double fastSquare(const double* ax, const double* ay, const double* az, const double* ex, const double* ey,
                         const double* ez, const double* inv, int k, double px, double py, double pz)
{
    const double wx = px - ax[k], wy = py - ay[k], wz = pz - az[k];
    const double t = std::min(std::max((wx * ex[k] + wy * ey[k] + wz * ez[k]) * inv[k], 0.0), 1.0);
    const double qx = wx - t * ex[k], qy = wy - t * ey[k], qz = wz - t * ez[k];
    return qx * qx + qy * qy + qz * qz;
}

// The same in the plane of a flat set: the height difference is added once per node.
inline double fastSquareXY(const double* ax, const double* ay, const double* ex, const double* ey, const double* inv,
                           int k, double px, double py)
{
    const double wx = px - ax[k], wy = py - ay[k];
    const double t = std::min(std::max((wx * ex[k] + wy * ey[k]) * inv[k], 0.0), 1.0);
    const double qx = wx - t * ex[k], qy = wy - t * ey[k];
    return qx * qx + qy * qy;
}

// Candidate elements copied side by side for the nodes of one leaf tile.
struct Packed {
    std::vector<double> ax, ay, az, ex, ey, ez, inv;
    std::vector<int> index; // the element each slot holds
    void resize(size_t n)
    {
        for (std::vector<double>* v : {&ax, &ay, &az, &ex, &ey, &ez, &inv}) v->resize(n);
        index.resize(n);
    }
};

// The least fast distance of p from the packed candidates 0..n-1 (infinity for none).
double leastFast(const Packed& c, int n, bool flat, double flatZ, const Point3& p)
{
    const double *ax = c.ax.data(), *ay = c.ay.data(), *az = c.az.data(), *ex = c.ex.data(), *ey = c.ey.data(),
                 *ez = c.ez.data(), *inv = c.inv.data();
    double best = kInf;
    if (flat) {
        KRT_SIMD_LEAST
        for (int k = 0; k < n; ++k) best = std::min(best, fastSquareXY(ax, ay, ex, ey, inv, k, p.x, p.y));
        const double dz = p.z - flatZ;
        return std::sqrt(best + dz * dz);
    }
    KRT_SIMD_LEAST
    for (int k = 0; k < n; ++k) best = std::min(best, fastSquare(ax, ay, az, ex, ey, ez, inv, k, p.x, p.y, p.z));
    return std::sqrt(best);
}

// A node's distance and the bounds of it the largest distance is found from: lo <= the distance <= hi.
struct NodeResult {
    float height;
    double lo, hi;
};

// What every node's measure needs.
struct Context {
    GBuff* grid;
    const Segments* segs;
    double margin;                      // bound of the error of either measure against the true distance
    int first, end;                     // the node columns measured: first up to (not including) end
    int low, top;                       // the node rows measured: low up to (not including) top
    int lx, ly;                         // leaf tiles along x and y, from column first and row low
    std::vector<double> tileLo, tileHi; // per leaf tile: the largest lo and hi of its nodes
    std::vector<float> heights; // the heights before the pass of the nodes measured, column by column, when they differ
    float commonZ = 0.0f;       // the height of every inside node otherwise
};

// The least exact distance of p from the odd elements, kFar when none is nearer (NaN distances pass, as in the walk).
double oddLeast(const Segments& s, const Point3& p)
{
    double least = kFar;
    for (size_t k = 0; k < s.oddA.size(); ++k) {
        Point3 foot;
        double t = 0.0, d = kFar;
        SEGClosestPoint3D(&p, &s.oddA[k], &s.oddB[k], &foot, &t, &d);
        if (d < least) least = d;
    }
    return least;
}

// The exact distance of p: the odd elements' least, lowered by every plain element that the fast measure cannot put
// beyond the least fast distance `fast` (elements given by index, all when index is null).
double exactLeast(const Context& c, const Point3& p, double fast, const int* index, int n)
{
    const Segments& s = *c.segs;
    double least = oddLeast(s, p);
    for (int m = 0; m < n; ++m) {
        const int k = index ? index[m] : m;
        const double f = std::sqrt(fastSquare(s.ax.data(), s.ay.data(), s.az.data(), s.ex.data(), s.ey.data(),
                                              s.ez.data(), s.inv.data(), k, p.x, p.y, p.z));
        if (!(f <= fast + 4.0 * c.margin)) continue;
        const double d = exactDistance(s, k, p);
        if (d < least) least = d;
    }
    return least;
}

// The exact distance of p from every element.
double exactFromAll(const Context& c, const Point3& p)
{
    const Segments& s = *c.segs;
    double fast = kInf;
    for (int k = 0; k < s.count(); ++k)
        fast = std::min(fast, std::sqrt(fastSquare(s.ax.data(), s.ay.data(), s.az.data(), s.ex.data(), s.ey.data(),
                                                   s.ez.data(), s.inv.data(), k, p.x, p.y, p.z)));
    return exactLeast(c, p, fast, nullptr, s.count());
}

NodeResult exactResult(double d) { return {static_cast<float>(d), d, d}; }

// A node's distance from the packed candidates of its tile, which hold every element that can be nearest to it.
NodeResult measureNode(const Context& c, const Packed& packed, int n, const Point3& p)
{
    if (!std::isfinite(p.z)) return exactResult(exactFromAll(c, p));
    const double fast = leastFast(packed, n, c.segs->flat, c.segs->flatZ, p);
    const double odd = oddLeast(*c.segs, p);
    // The exact least of the candidates lies within 2 margins of the fast one.
    const double lo = fast - 2.0 * c.margin, hi = fast + 2.0 * c.margin;
    if (odd < lo) return exactResult(odd);
    // Where every value the exact least can take rounds to one float, that float is the height.
    if (odd > hi && static_cast<float>(lo) == static_cast<float>(hi)) return {static_cast<float>(fast), lo, hi};
    return exactResult(std::min(odd, exactLeast(c, p, fast, packed.index.data(), n)));
}

// A tile of the quadtree: level 0 holds leaf tiles of kLeafSide nodes a side, level k tiles of kLeafSide << k.
struct Tile {
    int level, ti, tj;
};

// Per tile: inside nodes, the least and largest finite height among them, and whether any height is not finite.
struct Summary {
    int32_t inside = 0;
    float zmin = std::numeric_limits<float>::infinity();
    float zmax = -std::numeric_limits<float>::infinity();
    bool wild = false;
};

// The nodes a pass measures, columns first up to end and rows low up to top: the tiles are laid from (first, low).
struct Columns {
    int first, end, low, top;
};

// The node range of a tile, clamped to the nodes measured.
void nodeRange(Columns cols, const Tile& t, int* i0, int* i1, int* j0, int* j1)
{
    const int side = kLeafSide << t.level;
    *i0 = cols.first + t.ti * side;
    *j0 = cols.low + t.tj * side;
    *i1 = std::min(*i0 + side, cols.end);
    *j1 = std::min(*j0 + side, cols.top);
}

bool isInside(const GBuff* g, size_t n) { return !(g->flags[n] & GBUFF_OUTSIDE); }

Point3 nodePoint(const GBuff* g, int i, int j, double z)
{
    return {g->range[0] + i * g->dx, g->range[2] + j * g->dy, z};
}

// The summaries of every level, leaves first.
std::vector<std::vector<Summary>> summarise(const GBuff* g, Columns cols, int lx, int ly, int levels)
{
    std::vector<std::vector<Summary>> pyramid(levels);
    pyramid[0].resize(static_cast<size_t>(lx) * ly);
    const long nodes = static_cast<long>(cols.end - cols.first) * (cols.top - cols.low);
    CREWForEach(lx, CREWHelpersFor(nodes, kNodesPerThread), 8, [&](long column) {
        const int ti = static_cast<int>(column);
        for (int tj = 0; tj < ly; ++tj) {
            int i0, i1, j0, j1;
            nodeRange(cols, {0, ti, tj}, &i0, &i1, &j0, &j1);
            Summary s;
            for (int i = i0; i < i1; ++i)
                for (int j = j0; j < j1; ++j) {
                    const size_t n = GBUFFNodeOffset(g, i, j);
                    if (!isInside(g, n)) continue;
                    ++s.inside;
                    const float z = g->heights[n];
                    if (!std::isfinite(z)) {
                        s.wild = true;
                        continue;
                    }
                    s.zmin = std::min(s.zmin, z);
                    s.zmax = std::max(s.zmax, z);
                }
            pyramid[0][static_cast<size_t>(ti) * ly + tj] = s;
        }
    });
    for (int k = 1; k < levels; ++k) {
        const int px = (lx + (1 << (k - 1)) - 1) >> (k - 1), py = (ly + (1 << (k - 1)) - 1) >> (k - 1);
        const int qx = (px + 1) / 2, qy = (py + 1) / 2;
        pyramid[k].resize(static_cast<size_t>(qx) * qy);
        for (int ti = 0; ti < qx; ++ti)
            for (int tj = 0; tj < qy; ++tj) {
                Summary s;
                for (int ci = 2 * ti; ci < std::min(2 * ti + 2, px); ++ci)
                    for (int cj = 2 * tj; cj < std::min(2 * tj + 2, py); ++cj) {
                        const Summary& c = pyramid[k - 1][static_cast<size_t>(ci) * py + cj];
                        s.inside += c.inside;
                        s.zmin = std::min(s.zmin, c.zmin);
                        s.zmax = std::max(s.zmax, c.zmax);
                        s.wild = s.wild || c.wild;
                    }
                pyramid[k][static_cast<size_t>(ti) * qy + tj] = s;
            }
    }
    return pyramid;
}

// Tiles along y at a level.
int tilesAlongY(int ly, int level) { return (ly + (1 << level) - 1) >> level; }
int tilesAlongX(int lx, int level) { return (lx + (1 << level) - 1) >> level; }

// Keeps of the candidates (indices into the elements) those that can be nearest to a node of the tile: an element
// whose fast distance from the tile's centre exceeds the least by more than the tile's diameter (and the margins)
// is farther from every node than that least one. Returns how many were kept, at the front of `out`.
int keepNear(const Context& c, const Summary& sum, const Tile& t, const int* in, int n, int* out, double* scratch)
{
    const GBuff* g = c.grid;
    int i0, i1, j0, j1;
    nodeRange({c.first, c.end, c.low, c.top}, t, &i0, &i1, &j0, &j1);
    const Point3 lo = nodePoint(g, i0, j0, sum.zmin), hi = nodePoint(g, i1 - 1, j1 - 1, sum.zmax);
    const Point3 centre = ptMid(lo, hi);
    // Every node of the tile lies within this of the centre (a hair more, for the rounding of the sum).
    const double radius = 0.5 * pm::length(pm::sub(hi, lo)) * (1.0 + 1e-12);
    const Segments& s = *c.segs;
    double least = kInf;
    for (int m = 0; m < n; ++m) {
        scratch[m] = std::sqrt(fastSquare(s.ax.data(), s.ay.data(), s.az.data(), s.ex.data(), s.ey.data(), s.ez.data(),
                                          s.inv.data(), in[m], centre.x, centre.y, centre.z));
        least = std::min(least, scratch[m]);
    }
    const double bound = least + 2.0 * radius + 8.0 * c.margin;
    int kept = 0;
    for (int m = 0; m < n; ++m)
        if (scratch[m] <= bound) out[kept++] = in[m];
    return kept;
}

// One thread's buffers: a candidate list and the centre distances per level below the task level, and the packed
// candidates of a leaf tile.
struct ThreadScratch {
    std::vector<std::vector<int>> lists;
    std::vector<double> centre;
    Packed packed;
};

void measureLeaf(Context& c, const Tile& t, const int* list, int n, Packed& packed)
{
    const Segments& s = *c.segs;
    for (int m = 0; m < n; ++m) {
        const int k = list[m];
        packed.ax[m] = s.ax[k];
        packed.ay[m] = s.ay[k];
        packed.az[m] = s.az[k];
        packed.ex[m] = s.ex[k];
        packed.ey[m] = s.ey[k];
        packed.ez[m] = s.ez[k];
        packed.inv[m] = s.inv[k];
        packed.index[m] = k;
    }
    GBuff* g = c.grid;
    int i0, i1, j0, j1;
    nodeRange({c.first, c.end, c.low, c.top}, t, &i0, &i1, &j0, &j1);
    double tileLo = -kInf, tileHi = -kInf;
    for (int i = i0; i < i1; ++i)
        for (int j = j0; j < j1; ++j) {
            const size_t node = GBUFFNodeOffset(g, i, j);
            if (!isInside(g, node)) continue;
            const NodeResult r = measureNode(c, packed, n, nodePoint(g, i, j, g->heights[node]));
            g->heights[node] = r.height;
            tileLo = std::max(tileLo, r.lo);
            tileHi = std::max(tileHi, r.hi);
        }
    const size_t leaf = static_cast<size_t>(t.ti) * c.ly + t.tj;
    c.tileLo[leaf] = tileLo;
    c.tileHi[leaf] = tileHi;
}

// Measures the nodes of the tile from its candidates, splitting it down to leaf tiles.
void descend(Context& c, const std::vector<std::vector<Summary>>& pyramid, const Tile& t, const int* list, int n,
             ThreadScratch& scratch)
{
    if (t.level == 0) {
        measureLeaf(c, t, list, n, scratch.packed);
        return;
    }
    const int child = t.level - 1;
    const int cx = tilesAlongX(c.lx, child), cy = tilesAlongY(c.ly, child);
    int* out = scratch.lists[child].data();
    for (int ci = 2 * t.ti; ci < std::min(2 * t.ti + 2, cx); ++ci)
        for (int cj = 2 * t.tj; cj < std::min(2 * t.tj + 2, cy); ++cj) {
            const Summary& sum = pyramid[child][static_cast<size_t>(ci) * cy + cj];
            if (sum.inside == 0) continue;
            const Tile ct{child, ci, cj};
            const int kept = keepNear(c, sum, ct, list, n, out, scratch.centre.data());
            descend(c, pyramid, ct, out, kept, scratch);
        }
}

// A tile of the task level with its candidates.
struct Task {
    Tile tile{-1, 0, 0}; // level -1: no tile
    std::vector<int> list;
};

// The tiles of the task level that hold inside nodes, with their candidates, found level by level from the top.
// Runs before any height is written, so that running out of memory here (std::bad_alloc) changes nothing.
std::vector<Task> taskTiles(const Context& c, const std::vector<std::vector<Summary>>& pyramid, int top, int task)
{
    std::vector<Task> level;
    if (pyramid[top][0].inside > 0) {
        level.resize(1);
        level[0].tile = {top, 0, 0};
        for (int k = 0; k < c.segs->count(); ++k) level[0].list.push_back(k);
    }
    for (int k = top; k > task; --k) {
        const int cx = tilesAlongX(c.lx, k - 1), cy = tilesAlongY(c.ly, k - 1);
        std::vector<Task> next(4 * level.size());
        std::atomic<bool> failed{false};
        long measures = 0;
        for (const Task& t : level) measures += 4 * static_cast<long>(t.list.size());
        CREWForEach(static_cast<long>(level.size()), CREWHelpersFor(measures, kMeasuresPerThread / 16), 1, [&](long p) {
            const Task& parent = level[p];
            const int n = static_cast<int>(parent.list.size());
            try {
                std::vector<double> centre(n);
                for (int q = 0; q < 4; ++q) {
                    const int ci = 2 * parent.tile.ti + q / 2, cj = 2 * parent.tile.tj + q % 2;
                    if (ci >= cx || cj >= cy) continue;
                    const Summary& sum = pyramid[k - 1][static_cast<size_t>(ci) * cy + cj];
                    if (sum.inside == 0) continue;
                    Task& t = next[4 * p + q];
                    t.list.resize(n);
                    t.list.resize(
                        keepNear(c, sum, {k - 1, ci, cj}, parent.list.data(), n, t.list.data(), centre.data()));
                    t.tile = {k - 1, ci, cj};
                }
            } catch (const std::bad_alloc&) {
                failed.store(true, std::memory_order_relaxed);
            }
        });
        if (failed.load()) throw std::bad_alloc();
        level.clear();
        for (Task& t : next)
            if (t.tile.level >= 0) level.push_back(std::move(t));
    }
    return level;
}

// The largest distance: the largest exact distance of the nodes that may hold it. A node's exact distance lies
// between the lo and hi its tile recorded, and its float height is that distance rounded, so only nodes of tiles
// whose hi reaches the largest lo, and whose height rounds from at least that lo, are measured again.
double largestDistance(const Context& c)
{
    double floor = -kInf;
    for (double lo : c.tileLo) floor = std::max(floor, lo);
    if (floor == -kInf) return 0.0; // no inside node
    const GBuff* g = c.grid;
    // The leaves to measure again are few (those near the deepest nodes): found first, so that threads are woken
    // only for many.
    std::vector<size_t> leaves;
    for (size_t leaf = 0; leaf < c.tileHi.size(); ++leaf)
        if (c.tileHi[leaf] >= floor) leaves.push_back(leaf);
    const long measures = static_cast<long>(leaves.size()) * kLeafSide * kLeafSide * c.segs->count();
    const int helpers = CREWHelpersFor(measures, kMeasuresPerThread);
    // One largest per part; the largest of them does not depend on which thread measured which leaf.
    std::vector<double> largestOf(static_cast<size_t>(helpers) + 1, 0.0);
    CREWRunEach(helpers + 1, helpers, [&](int part) {
        double largest = 0.0;
        for (size_t m = static_cast<size_t>(part); m < leaves.size(); m += static_cast<size_t>(helpers) + 1) {
            const size_t leaf = leaves[m];
            int i0, i1, j0, j1;
            nodeRange({c.first, c.end, c.low, c.top}, {0, static_cast<int>(leaf / c.ly), static_cast<int>(leaf % c.ly)},
                      &i0, &i1, &j0, &j1);
            for (int i = i0; i < i1; ++i)
                for (int j = j0; j < j1; ++j) {
                    const size_t node = GBUFFNodeOffset(g, i, j);
                    if (!isInside(g, node)) continue;
                    // The exact distance lies below the next float above the height it rounded to.
                    if (static_cast<double>(std::nextafter(g->heights[node], std::numeric_limits<float>::infinity())) <
                        floor)
                        continue;
                    const float z = c.heights.empty() ? c.commonZ
                                                      : c.heights[static_cast<size_t>(i - c.first) * (c.top - c.low) +
                                                                  static_cast<size_t>(j - c.low)];
                    largest = std::max(largest, exactFromAll(c, nodePoint(g, i, j, z)));
                }
        }
        largestOf[static_cast<size_t>(part)] = largest;
    });
    return *std::max_element(largestOf.begin(), largestOf.end());
}

} // namespace

int GBUFFNearestDistances(GBuff* grid, Trace* const* traces, int ntraces, double* dmax)
{
    if (!grid) return KRT_ERR_ARG;
    return GBUFFNearestDistancesInColumns(grid, 0, grid->nx - 1, traces, ntraces, dmax);
}

int GBUFFNearestDistancesInColumns(GBuff* grid, int first, int last, Trace* const* traces, int ntraces, double* dmax)
{
    if (!grid) return KRT_ERR_ARG;
    return GBUFFNearestDistancesInBox(grid, first, last, 0, grid->ny - 1, traces, ntraces, dmax);
}

int GBUFFNearestDistancesInBox(GBuff* grid, int first, int last, int low, int high, Trace* const* traces, int ntraces,
                               double* dmax)
{
    if (!grid || !grid->heights || !grid->flags || !dmax || (!traces && ntraces > 0)) return KRT_ERR_ARG;
    first = std::max(first, 0);
    last = std::min(last, grid->nx - 1);
    low = std::max(low, 0);
    high = std::min(high, grid->ny - 1);
    if (last < first || high < low) {
        *dmax = 0.0;
        return KRT_OK;
    }
    Segments segs;
    Context c{grid, &segs, 0.0, first, last + 1, low, high + 1, 0, 0, {}, {}, {}, 0.0f};
    std::vector<std::vector<Summary>> pyramid;
    std::vector<Task> tasks;
    std::vector<ThreadScratch> scratch;
    int task = 0, workers = 1;
    try {
        if (const int status = collectSegments(traces, ntraces, &segs); status != KRT_OK) return status;
        c.lx = (c.end - c.first + kLeafSide - 1) / kLeafSide;
        c.ly = (c.top - c.low + kLeafSide - 1) / kLeafSide;
        int top = 0;
        while (tilesAlongX(c.lx, top) > 1 || tilesAlongY(c.ly, top) > 1) ++top;
        pyramid = summarise(grid, {c.first, c.end, c.low, c.top}, c.lx, c.ly, top + 1);
        const Summary& root = pyramid[top][0];
        // Either measure is within a few units in 2^-53 of the coordinates' size of the true distance, and the
        // exact one moves a foot by at most 1e-14 of an element's length where it snaps to an end: 2^-45 of the
        // size and length together bounds both with room to spare.
        double size = std::max({segs.reach, std::fabs(grid->range[0]), std::fabs(grid->range[1]),
                                std::fabs(grid->range[2]), std::fabs(grid->range[3])});
        if (root.zmin <= root.zmax) size = std::max({size, std::fabs(double{root.zmin}), std::fabs(double{root.zmax})});
        c.margin = 0x1p-45 * (size + segs.longest) + 2e-14;
        // The largest distance is measured again from the nodes' heights, which the pass replaces.
        if (root.wild || root.zmin != root.zmax) {
            c.heights.reserve(static_cast<size_t>(c.end - c.first) * (c.top - c.low));
            for (int i = c.first; i < c.end; ++i)
                c.heights.insert(c.heights.end(), grid->heights + GBUFFNodeOffset(grid, i, c.low),
                                 grid->heights + GBUFFNodeOffset(grid, i, c.low) + (c.top - c.low));
        } else
            c.commonZ = root.zmin;
        c.tileLo.assign(static_cast<size_t>(c.lx) * c.ly, -kInf);
        c.tileHi.assign(static_cast<size_t>(c.lx) * c.ly, -kInf);
        task = std::min(kTaskLevels, top);
        tasks = taskTiles(c, pyramid, top, task);
        size_t longestList = 1;
        for (const Task& t : tasks) longestList = std::max(longestList, t.list.size());
        long measures = 0;
        for (const Task& t : tasks) measures += static_cast<long>(t.list.size()) << (2 * (task + kLeafShift));
        workers = CREWHelpersFor(measures, kMeasuresPerThread) + 1;
        scratch.resize(static_cast<size_t>(workers));
        for (ThreadScratch& s : scratch) {
            s.lists.assign(task, std::vector<int>(longestList));
            s.centre.resize(longestList);
            s.packed.resize(longestList);
        }
    } catch (const std::bad_alloc&) {
        return KRT_ERR_NOMEM;
    }
    // Each worker has its own scratch and takes tiles until none is left; a worker whose thread came late finds
    // them all taken.
    // A tile is at most 64 nodes a side: an abort is seen within a tile's measures, and the tiles not begun are
    // left.
    std::atomic<size_t> nextTask{0};
    std::atomic<bool> aborted{false};
    CREWRunEach(workers, workers - 1, [&](int worker) {
        for (size_t t; (t = nextTask.fetch_add(1, std::memory_order_relaxed)) < tasks.size();) {
            if (KRTIsAborted()) {
                aborted.store(true, std::memory_order_relaxed);
                return;
            }
            descend(c, pyramid, tasks[t].tile, tasks[t].list.data(), static_cast<int>(tasks[t].list.size()),
                    scratch[static_cast<size_t>(worker)]);
        }
    });
    if (aborted.load()) return KRT_ERR_ABORTED;
    *dmax = largestDistance(c);
    return KRT_OK;
}
