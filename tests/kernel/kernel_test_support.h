#pragma once
// What the kernel tests share: owners that free what a test made however the
// test ends (a failed ASSERT returns at once, and the sanitizer run reports
// anything left behind), builders of traces, lists, loops and grids, walkers
// that turn rings into vectors for comparison, and a few checks.
//
// Builders make plain records, zero in every field they do not name, and hand
// them to the caller; an owner takes whatever it holds when the test ends, so
// a test may free or replace the record earlier itself. Walkers only read. The
// arithmetic near the end is written without the kernel's own helpers, so that
// results are checked against a separate computation.
//
// Sections: points; traces (makeTrace, makePolyline, makePolygon, makeRectangle,
// makeSquare, makeCircle, OwnedTrace); walking rings (ringNodes, nodesOf,
// positionsOf, elementsOf); trace lists and groups (makeNode, OwnedList,
// tracesOf, stampsOf, makeGroup, OwnedGroups); arrays (OwnedArray,
// OwnedPtrArray, compareInts, OwnedIntersections); regions (makeLoop, freeLoopTree,
// OwnedLoops, Region); grids (OwnedGrid, makeGrid, row, the raster-to-vector
// callbacks); tolerances (PresetScope); arithmetic; checks.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "kernel/contours/region_tree.h"
#include "kernel/curves/cut_group.h"
#include "kernel/curves/intersections.h"
#include "kernel/curves/trace.h"
#include "kernel/curves/trace_closest.h"
#include "kernel/curves/trace_groups.h"
#include "kernel/curves/trace_list.h"
#include "kernel/foundation/array.h"
#include "kernel/foundation/status.h"
#include "kernel/foundation/tolerance.h"
#include "kernel/foundation/types.h"
#include "kernel/heightgrid/gbuff.h"

namespace kestrova_test {

// ---- Points ----

constexpr double kPi = std::numbers::pi;

// One point of a test trace: position and whether it is an arc middle point. {x, y} leaves z at 0.
struct TP {
    double x, y, z = 0.0;
    bool mid = false;
};

// The positions of the points, flags dropped.
inline std::vector<Point3> positionsOfPoints(const std::vector<TP>& points)
{
    std::vector<Point3> out;
    for (const TP& p : points) out.push_back({p.x, p.y, p.z});
    return out;
}

// Plain points (no arc middles) at the positions.
inline std::vector<TP> pointsAt(const std::vector<Point3>& positions)
{
    std::vector<TP> out;
    for (const Point3& p : positions) out.push_back({p.x, p.y, p.z});
    return out;
}

// A zero-filled trace point at (x, y, z), flagged TRACEPT_ARC_MID when mid is set.
inline TracePt tracePoint(double x, double y, double z, bool mid = false)
{
    TracePt p{};
    p.flags = mid ? TRACEPT_ARC_MID : 0;
    p.pos = {x, y, z};
    return p;
}

// The box from corner (x0, y0, z0) to corner (x1, y1, z1), as given.
inline Box makeBox(double x0, double y0, double z0, double x1, double y1, double z1)
{
    return Box{{x0, y0, z0, x1, y1, z1}};
}

// The point at `degrees` on the circle of radius r about (cx, cy), in the XY plane.
inline Point3 polar(double cx, double cy, double r, double degrees)
{
    return {cx + r * std::cos(degrees * kPi / 180.0), cy + r * std::sin(degrees * kPi / 180.0), 0.0};
}

// ---- Traces ----
// Every builder returns a new trace, or null after a failed check when it
// cannot be allocated; the caller owns it, most often through an OwnedTrace or
// an OwnedList.

// A trace of the given points in order (flags TRACEPT_ARC_MID where mid is set).
inline Trace* makeTrace(const std::vector<TP>& points)
{
    Trace* trace = nullptr;
    const int created = LSTCreate(sizeof(TracePt), &trace);
    EXPECT_EQ(created, KRT_OK);
    if (created != KRT_OK) return nullptr;
    for (const TP& p : points) {
        const TracePt pt = tracePoint(p.x, p.y, p.z, p.mid);
        EXPECT_EQ(LSTAppend(trace, &pt), KRT_OK);
    }
    return trace;
}

// A trace of lines through the positions (closed when the caller repeats the first).
inline Trace* makePolyline(const std::vector<Point3>& positions) { return makeTrace(pointsAt(positions)); }

// The closed polygon through the corners: the first corner repeated at the end.
inline Trace* makePolygon(std::vector<TP> corners)
{
    if (!corners.empty()) corners.push_back(corners.front());
    return makeTrace(corners);
}

// The closed rectangle x0..x1, y0..y1 at height z, counter-clockwise from (x0, y0) when x0 < x1 and y0 < y1.
inline Trace* makeRectangle(double x0, double y0, double x1, double y1, double z = 0)
{
    return makePolygon({{x0, y0, z}, {x1, y0, z}, {x1, y1, z}, {x0, y1, z}});
}

// The closed square of the given side from (x0, y0), counter-clockwise.
inline Trace* makeSquare(double x0, double y0, double side) { return makeRectangle(x0, y0, x0 + side, y0 + side); }

// The full circle of radius r about (cx, cy) at height z: from (cx + r, cy) counter-clockwise through
// the middles (cx, cy + r) and (cx - r, cy) back to its start.
inline Trace* makeCircle(double cx, double cy, double r, double z = 0)
{
    return makeTrace({{cx + r, cy, z}, {cx, cy + r, z, true}, {cx - r, cy, z, true}, {cx + r, cy, z}});
}

// Owns a trace for the length of a test; destroys whatever it holds at the end.
struct OwnedTrace {
    Trace* t = nullptr;
    explicit OwnedTrace(Trace* trace) : t(trace) {}
    OwnedTrace(const std::vector<TP>& points) : t(makeTrace(points)) {}
    OwnedTrace(const OwnedTrace&) = delete;
    OwnedTrace& operator=(const OwnedTrace&) = delete;
    ~OwnedTrace() { LSTDestroy(&t); }
};

// Owns a ring of any records (a trace is a ring of TracePt) for the length of a test.
using OwnedRing = OwnedTrace;

// ---- Walking rings ----

// The nodes of a ring (a trace's points, a trace list, a ring of loops or of cut groups) in order from the
// first; none for a null ring.
template <typename Node>
std::vector<Node*> ringNodes(Node* first)
{
    std::vector<Node*> nodes;
    if (!first) return nodes;
    Node* node = first;
    do {
        nodes.push_back(node);
        node = node->next;
    } while (node != first);
    return nodes;
}

// The nodes of a trace in path order.
inline std::vector<RNode*> nodesOf(Trace* trace) { return ringNodes(trace ? trace->head : nullptr); }

// The positions of a trace in path order.
inline std::vector<Point3> positionsOf(Trace* trace)
{
    std::vector<Point3> out;
    for (RNode* node : nodesOf(trace)) out.push_back(TRACEPointOf(node)->pos);
    return out;
}

// The elements of a trace in iterator order.
inline std::vector<TraceEle> elementsOf(Trace* trace)
{
    std::vector<TraceEle> out;
    TraceEle ele{};
    RNode* cursor = nullptr;
    while (TRACENextElement(trace, &cursor, &ele)) out.push_back(ele);
    return out;
}

// ---- Trace lists and groups ----

// A list node owning the trace, zero-filled and linked to itself as list nodes are made.
inline TraceNode* makeNode(Trace* trace, int stamp = 0)
{
    TraceNode* node = static_cast<TraceNode*>(std::calloc(1, sizeof(TraceNode)));
    node->next = node->prev = node;
    node->trace = trace;
    node->stamp = stamp;
    return node;
}

// Owns a trace list for the length of a test: every node and every trace left on it is freed at the end.
struct OwnedList {
    TraceNode* first = nullptr;
    OwnedList() = default;
    // A list of the traces in order, stamps 0.
    explicit OwnedList(const std::vector<Trace*>& traces)
    {
        for (Trace* trace : traces) add(trace);
    }
    OwnedList(const OwnedList&) = delete;
    OwnedList& operator=(const OwnedList&) = delete;
    ~OwnedList() { TRACEListFree(&first); }
    void add(Trace* trace, int stamp = 0) { LSTNodeAppend(makeNode(trace, stamp), &first); }
};

// The traces of a list, or of a ring of loops, in order.
template <typename Node>
std::vector<Trace*> tracesOf(Node* first)
{
    std::vector<Trace*> out;
    for (Node* node : ringNodes(first)) out.push_back(node->trace);
    return out;
}

// The stamps of a list's nodes in order, to check which nodes a list routine kept and in what order.
inline std::vector<int> stampsOf(TraceNode* first)
{
    std::vector<int> out;
    for (TraceNode* node : ringNodes(first)) out.push_back(node->stamp);
    return out;
}

// A zero-filled cut group linked to itself, holding the traces in nodes of its own (a null entry gives a
// node without a trace); TRACEListFreeGroups frees it with them.
inline CutGroup* makeGroup(const std::vector<Trace*>& traces)
{
    CutGroup* group = static_cast<CutGroup*>(std::calloc(1, sizeof(CutGroup)));
    group->next = group->prev = group;
    for (Trace* trace : traces) LSTNodeAppend(makeNode(trace), &group->traces);
    return group;
}

// Owns a ring of cut groups for the length of a test: every group, its nodes and their traces are freed at the end.
struct OwnedGroups {
    CutGroup* first = nullptr;
    OwnedGroups() = default;
    OwnedGroups(const OwnedGroups&) = delete;
    OwnedGroups& operator=(const OwnedGroups&) = delete;
    ~OwnedGroups() { TRACEListFreeGroups(&first); }
    void add(CutGroup* group) { LSTNodeAppend(group, &first); }
};

// ---- Arrays ----

// Owns an ElemArray of T for the length of a test; a test that checks the creation creates it into `a`.
template <typename T>
struct OwnedArray {
    ElemArray* a = nullptr;
    OwnedArray() = default;
    explicit OwnedArray(ElemArray* array) : a(array) {}
    OwnedArray(const OwnedArray&) = delete;
    OwnedArray& operator=(const OwnedArray&) = delete;
    ~OwnedArray() { ARRFree(a); }
    int count() const { return a->count; }
    const T& at(int i) const { return static_cast<const T*>(a->data)[i]; }
    const T& operator[](int i) const { return at(i); }
};

// Owns a PtrArray for the length of a test; what its slots point to stays with its owners.
struct OwnedPtrArray {
    PtrArray* a = nullptr;
    OwnedPtrArray() = default;
    explicit OwnedPtrArray(PtrArray* array) : a(array) {}
    OwnedPtrArray(const OwnedPtrArray&) = delete;
    OwnedPtrArray& operator=(const OwnedPtrArray&) = delete;
    ~OwnedPtrArray() { ARRPtrFree(a); }
};

// Orders two ints for the arrays' sort calls.
inline int compareInts(const void* a, const void* b) { return *static_cast<const int*>(a) - *static_cast<const int*>(b); }

// An ElemArray of Intersection (capacity 10, grow step 10) freed at the end of the test.
struct OwnedIntersections : OwnedArray<Intersection> {
    OwnedIntersections() { ARRCreate(sizeof(Intersection), 10, 10, &a); }
};

// ---- Regions ----

// A zero-filled loop on the trace, linked to itself; the trace stays the caller's. Free it with std::free
// or freeLoopTree.
inline Loop* makeLoop(Trace* trace)
{
    Loop* loop = static_cast<Loop*>(std::calloc(1, sizeof(Loop)));
    loop->next = loop->prev = loop;
    loop->trace = trace;
    return loop;
}

// Frees the loop nodes of a tree at every depth, never the traces they borrow; the ring is empty afterwards.
inline void freeLoopTree(Loop** ring)
{
    while (*ring) {
        Loop* loop = nullptr;
        LSTNodePop(ring, &loop);
        freeLoopTree(&loop->innerloops);
        std::free(loop);
    }
}

// Owns the loop nodes of a tree for the length of a test; the traces stay with their owners.
struct OwnedLoops {
    Loop* first = nullptr;
    OwnedLoops() = default;
    OwnedLoops(const OwnedLoops&) = delete;
    OwnedLoops& operator=(const OwnedLoops&) = delete;
    ~OwnedLoops() { freeLoopTree(&first); }
};

// A region of one outer boundary and its islands, each a trace of the points as given; owns its loops and
// traces. The outer loop lives in the record: pass &outer.
struct Region {
    Loop outer{};
    std::vector<Loop*> islands;
    explicit Region(const std::vector<TP>& boundary, const std::vector<std::vector<TP>>& holes = {})
    {
        outer.next = outer.prev = &outer;
        outer.trace = makeTrace(boundary);
        for (const auto& hole : holes) {
            Loop* island = makeLoop(makeTrace(hole));
            LSTNodeAppend(island, &outer.innerloops);
            islands.push_back(island);
        }
    }
    Region(const Region&) = delete;
    Region& operator=(const Region&) = delete;
    ~Region()
    {
        LSTDestroy(&outer.trace);
        for (Loop* island : islands) {
            LSTDestroy(&island->trace);
            std::free(island);
        }
    }
};

// ---- Grids ----

// Owns one grid for the length of a test.
struct OwnedGrid {
    GBuff* grid = nullptr;
    OwnedGrid() = default;
    explicit OwnedGrid(GBuff* g) : grid(g) {}
    OwnedGrid(const OwnedGrid&) = delete;
    OwnedGrid& operator=(const OwnedGrid&) = delete;
    ~OwnedGrid() { GBUFFFree(&grid); }
    GBuff* operator->() const { return grid; }
    operator GBuff*() const { return grid; }
};

// A zero-filled grid record made ready for updates, as a caller's calloc and GBUFFInit make it.
inline GBuff* freshGrid() { return GBUFFInit(static_cast<GBuff*>(std::calloc(1, sizeof(GBuff)))); }

// nx x ny nodes at spacing `cell` from (x0, y0), with flag words (all clear), base and floor height `base`
// and heights h(i, j) (default: base).
inline GBuff* makeGrid(int nx, int ny, double cell = 1.0, double x0 = 0.0, double y0 = 0.0, double base = 0.0,
                       const std::function<double(int, int)>& h = nullptr)
{
    const Box box{{x0, y0, base, x0 + cell * (nx - 1), y0 + cell * (ny - 1), base + 1}};
    GBuff* grid = nullptr;
    EXPECT_EQ(GBUFFBuildExactRangeBuff(&box, Point3{}, 0.1, cell, cell * (nx - 1), cell * (ny - 1), &grid), KRT_OK);
    EXPECT_EQ(grid->nx, nx);
    EXPECT_EQ(grid->ny, ny);
    EXPECT_EQ(GBUFFAllocFlags(grid), KRT_OK);
    for (int i = 0; i < nx; ++i)
        for (int j = 0; j < ny; ++j)
            grid->heights[GBUFFNodeOffset(grid, i, j)] = static_cast<float>(h ? h(i, j) : base);
    return grid;
}

// Heights with bumps, ridges, planar slopes and flat parts: small whole
// numbers and halves, so that straight runs are exact and every value is
// written exactly in STL text.
inline double bumpyHeight(int i, int j)
{
    const int pattern = (i * 7 + j * 3 + (i * j) % 5) % 9;
    if (i < 4 && j < 4) return 2.0;            // a flat corner
    if (i >= 8 && j < 6) return 1.0 + 0.5 * i; // a planar slope
    return 1.0 + 0.5 * (pattern % 4) + (pattern == 7 ? 2.0 : 0.0);
}

// Sets the height of node (i, j).
inline void setHeight(GBuff* grid, int i, int j, double h)
{
    grid->heights[GBUFFNodeOffset(grid, i, j)] = static_cast<float>(h);
}

// Sets the tracer's state bits of node (i, j), keeping its other flags.
inline void setTraceState(GBuff* grid, int i, int j, uint32_t state)
{
    uint32_t& word = grid->flags[GBUFFNodeOffset(grid, i, j)];
    word = (word & ~static_cast<uint32_t>(GBUFF_TRACESTATE)) | (state << GBUFF_TRACESTATE_SHIFT);
}

// The height of the node nearest (x, y).
inline float heightAt(const GBuff* g, double x, double y)
{
    const int i = static_cast<int>(std::lround((x - g->range[0]) / g->dx));
    const int j = static_cast<int>(std::lround((y - g->range[2]) / g->dy));
    return g->heights[GBUFFNodeOffset(g, i, j)];
}

// Every height of the grid is a finite number.
inline void expectAllFinite(const GBuff* g)
{
    for (int n = 0; n < g->nx * g->ny; ++n) ASSERT_TRUE(std::isfinite(g->heights[n])) << "node " << n;
}

// Whether node (i, j) lies inside the filled region (its GBUFF_OUTSIDE bit clear).
inline bool inside(const GBuff* grid, int i, int j) { return !(grid->flags[i * grid->ny + j] & GBUFF_OUTSIDE); }

// Row j as a string of '#' (inside) and '.' (outside), column 0 first: a fill reads "..#######..".
inline std::string row(const GBuff* grid, int j)
{
    std::string s;
    for (int i = 0; i < grid->nx; ++i) s += inside(grid, i, j) ? '#' : '.';
    return s;
}

// The raster-to-vector edge test for GBUFFTraceContours: not both outside, exactly one marked.
inline int markEdge(void*, GBuff* grid, int i1, int j1, int i2, int j2)
{
    const uint32_t a = grid->flags[GBUFFNodeOffset(grid, i1, j1)], b = grid->flags[GBUFFNodeOffset(grid, i2, j2)];
    if ((a & GBUFF_OUTSIDE) && (b & GBUFF_OUTSIDE)) return 0;
    return ((a ^ b) & GBUFF_MARK) ? 1 : 0;
}

// The point emitter for GBUFFTraceContours: appends the middle of the cell edge, as the raster-to-vector
// tracing places its points. With a countdown (an int) as context it fails once the countdown reaches 0.
inline int midpointEmitter(void* context, GBuff* grid, int i, int j, int edge, Trace** trace)
{
    if (context && (*static_cast<int*>(context))-- <= 0) return 0;
    static const int di[5] = {0, 0, 1, 1, 0}, dj[5] = {0, 0, 0, 1, 1};
    const int a = edge, b = edge % 4 + 1;
    const Point3 pa = GBUFFNodePoint(grid, i + di[a], j + dj[a]);
    const Point3 pb = GBUFFNodePoint(grid, i + di[b], j + dj[b]);
    TracePt pt{};
    pt.pos = Point3{(pa.x + pb.x) / 2, (pa.y + pb.y) / 2, 0};
    if (!*trace && LSTCreate(sizeof(TracePt), trace) != KRT_OK) return 0;
    return LSTAppend(*trace, &pt) == KRT_OK;
}

// ---- Tolerances ----

constexpr int PRESET_INCH = 0;
constexpr int PRESET_MM = 1;

// Loads a tolerance preset for one test and restores the inch preset after it.
struct PresetScope {
    explicit PresetScope(int preset) { TOLLoadPreset(preset); }
    ~PresetScope() { TOLLoadPreset(PRESET_INCH); }
};

// ---- Arithmetic, written without the kernel ----

inline double dot(const Point3& a, const Point3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Point3 cross(const Point3& a, const Point3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline Point3 unit(const Point3& a)
{
    const double l = std::sqrt(dot(a, a));
    return {a.x / l, a.y / l, a.z / l};
}
inline Point3 rowOf(const Matrix3& m, int i) { return {m.m[3 * i], m.m[3 * i + 1], m.m[3 * i + 2]}; }

// Rodrigues' rotation formula: v cos t + (k x v) sin t + k (k . v)(1 - cos t), k unit.
inline Point3 rodrigues(const Point3& v, const Point3& k, double t)
{
    const Point3 kv = cross(k, v);
    const double kd = dot(k, v) * (1.0 - std::cos(t));
    const double c = std::cos(t), s = std::sin(t);
    return {v.x * c + kv.x * s + k.x * kd, v.y * c + kv.y * s + k.y * kd, v.z * c + kv.z * s + k.z * kd};
}

// Distance in XY from p to the segment a..b.
inline double segmentDistanceXY(const Point3& p, const Point3& a, const Point3& b)
{
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0.0;
    t = std::fmax(0.0, std::fmin(1.0, t));
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// ---- Checks ----

// The least distance from p to the traces, by the kernel's walk over every element of each: the reference
// for the faster searches.
inline double nearestByWalk(const std::vector<Trace*>& traces, const Point3& p)
{
    double best = 1e300;
    for (Trace* t : traces) {
        Point3 c;
        double d, param;
        TracePt *a, *b;
        RNode *s, *e;
        TRACEClosestPoint3D(&p, t, &c, &d, &param, &a, &b, &s, &e);
        if (d < best) best = d;
    }
    return best;
}

// Each coordinate of got within tol of want.
inline void expectNear(const Point3& got, const Point3& want, double tol, const char* what = "")
{
    EXPECT_NEAR(got.x, want.x, tol) << what;
    EXPECT_NEAR(got.y, want.y, tol) << what;
    EXPECT_NEAR(got.z, want.z, tol) << what;
}

// Each coordinate of got within tol of (x, y, z).
inline void expectPoint(const Point3& got, double x, double y, double z, double tol = 1e-12)
{
    expectNear(got, Point3{x, y, z}, tol);
}

// The positions of a trace, one by one, within tol of those wanted.
inline void expectPositions(Trace* trace, const std::vector<Point3>& want, double tol = 1e-12)
{
    const std::vector<Point3> got = positionsOf(trace);
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(i);
        expectPoint(got[i], want[i].x, want[i].y, want[i].z, tol);
    }
}

// Rows unit length, mutually perpendicular and right-handed (x cross y = z).
inline void expectRightHandedOrthonormal(const Matrix3& m, double tol, const char* what = "")
{
    const Point3 x = rowOf(m, 0), y = rowOf(m, 1), z = rowOf(m, 2);
    EXPECT_NEAR(dot(x, x), 1.0, tol) << what;
    EXPECT_NEAR(dot(y, y), 1.0, tol) << what;
    EXPECT_NEAR(dot(z, z), 1.0, tol) << what;
    EXPECT_NEAR(dot(x, y), 0.0, tol) << what;
    EXPECT_NEAR(dot(y, z), 0.0, tol) << what;
    EXPECT_NEAR(dot(x, z), 0.0, tol) << what;
    expectNear(cross(x, y), z, tol, what);
}

} // namespace kestrova_test
