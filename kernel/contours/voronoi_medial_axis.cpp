// The medial axis: the edges of the kit's diagram as traces, pruned at
// shallow corners and wherever a segment meets its own end point.

#include "kernel/contours/voronoi_bridge.h"

#include <algorithm>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "kernel/curves/arc.h"
#include "kernel/curves/curve_sampling.h"
#include "kernel/curves/segment.h"
#include "kernel/curves/trace_clean.h"
#include "kernel/curves/trace_list.h"
#include "kernel/foundation/point_math.h"
#include "kernel/foundation/status.h"
#include "kernel/foundation/vector.h"
#include "kernel/shapes/trace_build.h"
#include "platform/voronoi/voronoi_kit.h"

namespace {

// The sharpest corner the axis keeps, three quarters of a half turn.
constexpr double kWidestCorner = 2.356194490192345;

Point3 toModel(const VDTables& kit, double x, double y)
{
    return {x / kit.scale + kit.shiftX, y / kit.scale + kit.shiftY, 0.0};
}

bool validIndex(int index, std::size_t size) { return index >= 0 && static_cast<std::size_t>(index) < size; }

// An edge whose nodes and sites the tables hold (hand-made tables may not).
const VDEdge* edgeAt(const VDTables& kit, int index)
{
    if (!validIndex(index, kit.edges.size())) return nullptr;
    const VDEdge& e = kit.edges[static_cast<std::size_t>(index)];
    if (!validIndex(e.start, kit.nodes.size()) || !validIndex(e.end, kit.nodes.size())) return nullptr;
    for (const VDSiteRef* site : {&e.site1, &e.site2}) {
        const std::size_t size = site->kind == VD_SITE_SEGMENT ? kit.segments.size()
                                 : site->kind == VD_SITE_POINT ? kit.points.size()
                                                               : kit.arcs.size();
        if (site->index != -1 && !validIndex(site->index, size)) return nullptr;
    }
    for (const VDSiteRef* site : {&e.site1, &e.site2}) {
        if (site->kind != VD_SITE_SEGMENT) continue;
        const VDSegment& s = kit.segments[static_cast<std::size_t>(site->index)];
        if (!validIndex(s.i1, kit.points.size()) || !validIndex(s.i2, kit.points.size())) return nullptr;
    }
    return &e;
}

Point3 pointModel(const VDTables& kit, int index)
{
    const VDPoint& p = kit.points[static_cast<std::size_t>(index)];
    return toModel(kit, p.x, p.y);
}

// The corner of two segments that share an end: B the shared point, A and C the far ends of site 1 and site 2.
bool sharedCorner(const VDSegment& s1, const VDSegment& s2, int* a, int* b, int* c)
{
    if (s1.i1 == s2.i1)
        *b = s1.i1, *a = s1.i2, *c = s2.i2;
    else if (s1.i1 == s2.i2)
        *b = s1.i1, *a = s1.i2, *c = s2.i1;
    else if (s1.i2 == s2.i1)
        *b = s1.i2, *a = s1.i1, *c = s2.i2;
    else if (s1.i2 == s2.i2)
        *b = s1.i2, *a = s1.i1, *c = s2.i1;
    else
        return false;
    return true;
}

// A corner edge stays when the corner is deep (B far enough from A-C), bulges enough (the circle through A, B, C
// rises above the threshold over one of its sides) and is no wider than three quarters of a half turn.
bool cornerKept(const VDTables& kit, const VDEdge& e, double threshold, int ia, int ib, int ic)
{
    const Point3 a = pointModel(kit, ia), b = pointModel(kit, ib), c = pointModel(kit, ic);
    Arc arc{};
    if (ARCFrom3Points2D(&a, &b, &c, &arc) != KRT_OK) return false;
    Point3 foot{};
    double param = 0.0, depth = 0.0;
    SEGClosestPoint2D(&b, &a, &c, &foot, &param, &depth);
    if (!(threshold + 1e-6 <= depth)) return false;
    const double d1 = ptDistXY(arc.centre, ptMid(a, b));
    const double d2 = ptDistXY(arc.centre, ptMid(b, c));
    if (!(threshold < arc.radius - d1 || threshold < arc.radius - d2)) return false;
    const Point3 u = pm::sub(b, a), w = pm::sub(b, c);
    const Point3 axis{0.0, 0.0, 1.0};
    const VDNode& start = kit.nodes[static_cast<std::size_t>(e.start)];
    const bool fromCorner = ptDistXY(toModel(kit, start.x, start.y), b) <= 1e-14;
    double angle = 0.0;
    const int status = fromCorner ? VECAngleBetween(&u, &w, &axis, &angle) : VECAngleBetween(&w, &u, &axis, &angle);
    return status == KRT_OK && angle <= kWidestCorner;
}

int newTrace(Trace** trace) { return LSTCreate(sizeof(TracePt), trace); }

// Links a trace that holds points at the tail of the list; an empty one is destroyed.
int linkTrace(Trace** trace, TraceNode** list)
{
    if (LSTCount(*trace) == 0) {
        LSTDestroy(trace);
        return KRT_OK;
    }
    TraceNode* node = nullptr;
    const int status = SHAPEMakeTraceNode(*trace, &node);
    if (status != KRT_OK) {
        LSTDestroy(trace);
        return status;
    }
    *trace = nullptr;
    LSTNodeAppend(node, list);
    return KRT_OK;
}

// A straight trace between two kit points.
int appendLine(double x1, double y1, double x2, double y2, TraceNode** list)
{
    Trace* trace = nullptr;
    int status = newTrace(&trace);
    if (status == KRT_OK) status = VDOFFAppendEdgeLine(x1, y1, x2, y2, trace);
    if (status == KRT_OK) return linkTrace(&trace, list);
    LSTDestroy(&trace);
    return status;
}

// The sampled parabola between the clearances `from` and `to` (ascending), from the kit point `first` to `last`.
int appendSampled(const Parabola& parabola, double threshold, double from, double to, double x1, double y1, double x2,
                  double y2, TraceNode** list)
{
    if (!(from < to)) return KRT_OK;
    // Sampling finer than a millionth of the parabola's own reach follows nothing the diagram holds and would only
    // multiply the points of a long parabola beyond any use. A threshold of 0 asks for the chord tolerance.
    const double finest = 1e-6 * to / API_Tables()->scale;
    const double tolerance = threshold == 0.0 ? 0.0 : std::max(threshold / 2, finest);
    double* clearances = nullptr;
    int count = 0;
    Parabola copy = parabola;
    int status = SEGTessellateCurve({&copy, tolerance, from, to, &clearances, &count, VDOFFParabolaPoint, nullptr});
    if (status == KRT_OK) status = VDOFFAppendSampledEdge(&parabola, x1, y1, x2, y2, clearances, count, list);
    std::free(clearances);
    return status;
}

enum class Walk { Filtered, All };

int walkEdges(double threshold, Walk walk, TraceNode** list)
{
    const VDTables& kit = *API_Tables();
    int status = KRT_OK;
    for (int i = 4; status == KRT_OK && static_cast<std::size_t>(i) < kit.edges.size(); ++i) {
        const VDEdge* e = edgeAt(kit, i);
        if (!e || e->deleted || e->site1.index == -1 || e->site2.index == -1) continue;
        const int k1 = e->site1.kind, k2 = e->site2.kind;
        if (k1 == VD_SITE_ARC || k2 == VD_SITE_ARC) continue;
        if (walk == Walk::Filtered && !VDOFFIsMedialAxisEdge(threshold, i)) continue;
        const VDNode& a = kit.nodes[static_cast<std::size_t>(e->start)];
        const VDNode& b = kit.nodes[static_cast<std::size_t>(e->end)];
        if (k1 == k2)
            status = appendLine(a.x, a.y, b.x, b.y, list);
        else
            status = VDOFFParabolaEdgeToTraces(threshold, i, a.r, b.r, a.x, a.y, b.x, b.y, list);
    }
    return status;
}

} // namespace

int VDOFFAppendEdgeLine(double x1, double y1, double x2, double y2, Trace* trace)
{
    const VDTables& kit = *API_Tables();
    TracePt pt{};
    pt.pos = toModel(kit, x1, y1);
    int status = LSTAppend(trace, &pt);
    pt.pos = toModel(kit, x2, y2);
    if (status == KRT_OK) status = LSTAppend(trace, &pt);
    return status;
}

int VDOFFParabolaPoint(void* parabola, double clearance, Point3* point)
{
    const Parabola& p = *static_cast<const Parabola*>(parabola);
    const double root = p.d * (2 * clearance - p.d);
    double x = 0.0, y = 0.0;
    if (root < 0) {
        x = p.footX + p.d / 2 * p.a, y = p.footY + p.d / 2 * p.b;
    } else {
        const double w = p.side * std::sqrt(root);
        x = p.footX + clearance * p.a + w * p.b, y = p.footY + clearance * p.b - w * p.a;
    }
    *point = toModel(*API_Tables(), x, y);
    return KRT_OK;
}

int VDOFFAppendSampledEdge(const Parabola* parabola, double x1, double y1, double x2, double y2,
                           const double* clearances, int count, TraceNode** list)
{
    if (count <= 0) return KRT_OK;
    const VDTables& kit = *API_Tables();
    Trace* trace = nullptr;
    int status = newTrace(&trace);
    TracePt pt{};
    pt.pos = toModel(kit, x1, y1);
    if (status == KRT_OK) status = LSTAppend(trace, &pt);
    Parabola copy = *parabola;
    for (int i = 1; status == KRT_OK && i < count - 1; ++i) {
        VDOFFParabolaPoint(&copy, clearances[i], &pt.pos);
        status = LSTAppend(trace, &pt);
    }
    pt.pos = toModel(kit, x2, y2);
    if (status == KRT_OK) status = LSTAppend(trace, &pt);
    if (status == KRT_OK) return linkTrace(&trace, list);
    LSTDestroy(&trace);
    return status;
}

bool VDOFFIsMedialAxisEdge(double threshold, int edge)
{
    const VDTables& kit = *API_Tables();
    const VDEdge* e = edgeAt(kit, edge);
    if (!e || e->site1.index == -1 || e->site2.index == -1) return false;
    const VDSiteRef& s1 = e->site1;
    const VDSiteRef& s2 = e->site2;
    if (s1.kind == VD_SITE_ARC || s2.kind == VD_SITE_ARC) return false;
    if (s1.kind == VD_SITE_POINT && s2.kind == VD_SITE_POINT) return s1.index != s2.index;
    if (s1.kind == VD_SITE_SEGMENT && s2.kind == VD_SITE_SEGMENT) {
        const VDSegment& g1 = kit.segments[static_cast<std::size_t>(s1.index)];
        const VDSegment& g2 = kit.segments[static_cast<std::size_t>(s2.index)];
        int a = 0, b = 0, c = 0;
        if (!sharedCorner(g1, g2, &a, &b, &c)) return true;
        return cornerKept(kit, *e, threshold, a, b, c);
    }
    // A segment and a point: not where the point ends the segment.
    const VDSiteRef& seg = s1.kind == VD_SITE_SEGMENT ? s1 : s2;
    const VDSiteRef& pnt = s1.kind == VD_SITE_SEGMENT ? s2 : s1;
    const VDSegment& g = kit.segments[static_cast<std::size_t>(seg.index)];
    return pnt.index != g.i1 && pnt.index != g.i2;
}

int VDOFFParabolaEdgeToTraces(double threshold, int edge, double rStart, double rEnd, double x1, double y1, double x2,
                              double y2, TraceNode** list)
{
    const VDTables& kit = *API_Tables();
    const VDEdge* e = edgeAt(kit, edge);
    if (!e) return KRT_OK;
    const VDSiteRef& s1 = e->site1;
    const VDSiteRef& s2 = e->site2;
    const bool segmentFirst = s1.kind == VD_SITE_SEGMENT && s2.kind == VD_SITE_POINT;
    if (!segmentFirst && !(s1.kind == VD_SITE_POINT && s2.kind == VD_SITE_SEGMENT)) return KRT_OK;
    const VDSegment& seg = kit.segments[static_cast<std::size_t>(segmentFirst ? s1.index : s2.index)];
    const int pointIndex = segmentFirst ? s2.index : s1.index;
    if (pointIndex == seg.i1 || pointIndex == seg.i2) return appendLine(x1, y1, x2, y2, list);

    const VDPoint& p = kit.points[static_cast<std::size_t>(pointIndex)];
    double a = seg.a, b = seg.b, c = seg.c;
    double d = a * p.x + b * p.y + c;
    if (d < 0) a = -a, b = -b, c = -c, d = -d;
    Parabola parabola{p.x - d * a, p.y - d * b, a, b, 0, d};
    auto sideOf = [&](double x, double y) {
        const double l = b * (x - p.x) - a * (y - p.y);
        return (l > 0) - (l < 0);
    };
    const int side1 = sideOf(x1, y1), side2 = sideOf(x2, y2);
    if (side1 == -side2) {
        // Through the apex, at clearance d / 2: one trace from it to each node.
        const double apexX = parabola.footX + d / 2 * a, apexY = parabola.footY + d / 2 * b;
        parabola.side = d == 0.0 ? 0 : side1;
        int status = appendSampled(parabola, threshold, d / 2, rStart, apexX, apexY, x1, y1, list);
        if (status != KRT_OK) return status;
        parabola.side = d == 0.0 ? 0 : -side1;
        return appendSampled(parabola, threshold, d / 2, rEnd, apexX, apexY, x2, y2, list);
    }
    parabola.side = d == 0.0 ? 0 : (side1 != 0 ? side1 : side2);
    if (rStart <= rEnd) return appendSampled(parabola, threshold, rStart, rEnd, x1, y1, x2, y2, list);
    return appendSampled(parabola, threshold, rEnd, rStart, x2, y2, x1, y1, list);
}

int VDOFFMedialAxisEdges(double threshold, TraceNode** list)
{
    if (!list) return KRT_ERR_ARG;
    return walkEdges(threshold, Walk::Filtered, list);
}

int VDOFFAllVoronoiEdges(double threshold, TraceNode** list)
{
    if (!list) return KRT_ERR_ARG;
    const VDTables& kit = *API_Tables();
    // The frame's sides are drawn from their end node, one input-width or input-height along.
    double dx = 0.0, dy = 0.0;
    if (!kit.points.empty()) {
        dx = kit.points.back().x - kit.points.front().x;
        dy = kit.points.back().y - kit.points.front().y;
    }
    int status = KRT_OK;
    for (int i = 0; status == KRT_OK && i < 4; ++i) {
        const VDEdge* e = edgeAt(kit, i);
        if (!e) continue;
        const VDNode& s = kit.nodes[static_cast<std::size_t>(e->start)];
        const VDNode& t = kit.nodes[static_cast<std::size_t>(e->end)];
        const double x[4] = {t.x - dx, s.x, t.x + dx, s.x};
        const double y[4] = {s.y, t.y + dy, s.y, t.y - dy};
        status = appendLine(t.x, t.y, x[i], y[i], list);
    }
    if (status == KRT_OK) status = walkEdges(threshold, Walk::All, list);
    return status;
}

int VDOFFMedialAxis(double threshold, TraceNode** list)
{
    if (!list) return KRT_ERR_ARG;
    // Half the threshold is the sampling tolerance: a negative one would never be met.
    if (!(threshold >= 0.0) || !std::isfinite(threshold)) return KRT_ERR_ARG;
    TraceNode* axis = nullptr;
    int status = VDOFFMedialAxisEdges(threshold, &axis);
    if (status == KRT_OK) status = TRACEListRemoveDegenerate(&axis);
    LSTNodeConcat(axis, list);
    return status;
}
