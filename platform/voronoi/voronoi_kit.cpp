// The kit's run: per-thread state, site input, the frame and the diagram
// computation over Boost.Polygon.

#include "platform/voronoi/voronoi_kit.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <new>
#include <numbers>

#include "platform/voronoi/kit_state.h"

namespace vdkit {

// Sites gather in one state per thread, in model units, with arcs entered as chords. A computation
// works on a rounded copy of the tables, feeds it to the library's integer builder and moves the
// copy into the state once a diagram passes its check; lookups from cells to sites, clearances and
// edge lines read that state. Offsets are traced over the diagram held there, so the order is
// reset, enter sites, compute, offset. After a successful computation the site tables hold kit
// units, so new model coordinates need a reset first.
State& state()
{
    thread_local State kit;
    return kit;
}

// About 1.3e152. The difference of two coordinates within this bound squares to at most about
// 7e304, still below the largest double, near 1.8e308, so squared lengths do not overflow.
double defaultBound() { return std::sqrt(DBL_MAX) / 100.0; }

Pt pointAt(const State& s, int index)
{
    const VDPoint& p = s.tables.points[static_cast<std::size_t>(index)];
    return {p.x, p.y};
}

// The library numbers its input in insertion order, and both maps are indexed by that number, with
// -1 in the map that does not apply. The cell of a segment's end is answered as the point the
// segment names there, so segments with a common canonical end lead to the same point index.
VDSiteRef siteOf(const State& s, const Cell& cell)
{
    using namespace boost::polygon;
    const std::size_t input = cell.source_index();
    if (cell.contains_segment()) return {s.inputToSegment[input], VD_SITE_SEGMENT};
    switch (cell.source_category()) {
    case SOURCE_CATEGORY_SEGMENT_START_POINT:
        return {s.tables.segments[static_cast<std::size_t>(s.inputToSegment[input])].i1, VD_SITE_POINT};
    case SOURCE_CATEGORY_SEGMENT_END_POINT:
        return {s.tables.segments[static_cast<std::size_t>(s.inputToSegment[input])].i2, VD_SITE_POINT};
    default: return {s.inputToPoint[input], VD_SITE_POINT};
    }
}

// The distance to a segment is taken to its nearest point, not to its endless line. For the
// segment (0,0)-(10,0) and q = (13,4), u comes out as 1.3, is clamped to 1, and the distance is
// hypot(3,4) = 5.
double clearanceTo(const State& s, const VDSiteRef& site, Pt q)
{
    if (site.kind == VD_SITE_POINT) {
        const Pt p = pointAt(s, site.index);
        return std::hypot(q.x - p.x, q.y - p.y);
    }
    const VDSegment& seg = s.tables.segments[static_cast<std::size_t>(site.index)];
    const Pt a = pointAt(s, seg.i1), b = pointAt(s, seg.i2);
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len2 = dx * dx + dy * dy;
    // A segment without length has no direction to project on; u = 0 then measures to its start
    // and avoids dividing by zero.
    double u = len2 > 0.0 ? ((q.x - a.x) * dx + (q.y - a.y) * dy) / len2 : 0.0;
    u = std::clamp(u, 0.0, 1.0);
    return std::hypot(q.x - (a.x + u * dx), q.y - (a.y + u * dy));
}

// Gives a point, a unit direction along the edge from start to end, and the parameter range it
// covers; the range is infinite on a side without a vertex. With both vertices present it is the
// straight line between them, whatever the edge's shape. On false the line is left unwritten,
// because the edge has no direction.
bool edgeLine(const State& s, const Edge& e, EdgeLine* line)
{
    const Vertex* v0 = e.vertex0();
    const Vertex* v1 = e.vertex1();
    if (v0 && v1) {
        const Pt a = vertexAt(s, v0), b = vertexAt(s, v1);
        const double dx = b.x - a.x, dy = b.y - a.y;
        const double len = std::hypot(dx, dy);
        if (!(len > 0.0)) return false;
        *line = {a, {dx / len, dy / len}, 0.0, len};
        return true;
    }
    // An edge reaching infinity is the bisector of two points, or the normal of a segment through its own end.
    const VDSiteRef left = siteOf(s, *e.cell());
    const VDSiteRef right = siteOf(s, *e.twin()->cell());
    Pt on{}, dir{};
    if (left.kind == VD_SITE_POINT && right.kind == VD_SITE_POINT) {
        const Pt pl = pointAt(s, left.index), pr = pointAt(s, right.index);
        const double vx = pl.x - pr.x, vy = pl.y - pr.y;
        const double len = std::hypot(vx, vy);
        if (!(len > 0.0)) return false;
        // The vector from the right site to the left one, turned clockwise by a quarter turn,
        // keeps the left site on the left. With left at (0,2) and right at (0,0) it is (0,2), and
        // the direction becomes (1,0).
        dir = {vy / len, -vx / len};
        on = {(pl.x + pr.x) / 2, (pl.y + pr.y) / 2};
    } else if (left.kind != right.kind) {
        const bool segmentOnLeft = left.kind == VD_SITE_SEGMENT;
        const VDSegment& seg = s.tables.segments[static_cast<std::size_t>(segmentOnLeft ? left.index : right.index)];
        const Pt p = pointAt(s, segmentOnLeft ? right.index : left.index);
        const Pt a = pointAt(s, seg.i1), b = pointAt(s, seg.i2);
        const double len = std::hypot(b.x - a.x, b.y - a.y);
        if (!(len > 0.0)) return false;
        dir = {-(b.y - a.y) / len, (b.x - a.x) / len};
        // The cross product is positive when the segment's midpoint lies left of the line through
        // p. For the segment (0,0)-(10,0) with p at its start, dir is (0,1) and side is -5, so the
        // segment is on the right; if the edge has it on the left, dir is flipped to (0,-1).
        const double side = dir.x * ((a.y + b.y) / 2 - p.y) - dir.y * ((a.x + b.x) / 2 - p.x);
        if ((side > 0.0) != segmentOnLeft) dir = {-dir.x, -dir.y};
        on = p;
    } else {
        return false;
    }
    // The direction runs along the edge in each case, so a lone end vertex sits at parameter 0
    // with the range reaching backwards from it.
    if (v0) {
        *line = {vertexAt(s, v0), dir, 0.0, INFINITY};
    } else if (v1) {
        *line = {vertexAt(s, v1), dir, -INFINITY, 0.0};
    } else {
        *line = {on, dir, -INFINITY, INFINITY};
    }
    return true;
}

namespace {

// The frame of a computation: a power of two, and the box centre.
struct Frame {
    double scale = 1.0, shiftX = 0.0, shiftY = 0.0;
};

Frame frameOf(const std::vector<VDPoint>& points)
{
    double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    for (const VDPoint& p : points) {
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    }
    Frame f;
    f.shiftX = x0 + (x1 - x0) / 2;
    f.shiftY = y0 + (y1 - y0) / 2;
    const double side = std::max(x1 - x0, y1 - y0);
    // When the points all fall on one place there is no side to scale by; the scale stays 1 and
    // the place becomes the origin.
    if (side > 0.0) {
        // The larger side spans [2^27, 2^28) units; the exponent stays where the scale is a normal double.
        const int e = std::clamp(27 - std::ilogb(side), -1000, 1000);
        f.scale = std::ldexp(1.0, e);
    }
    return f;
}

bool withinBound(double v, double bound) { return std::isfinite(v) && std::fabs(v) <= bound; }

// The tables rewritten into the frame, with rounded points, canonical ends and segment lines.
struct Converted {
    // The point table keeps its size and order, so indices handed out while sites were entered
    // remain valid; merged points are skipped through the canonical indices, not removed.
    std::vector<VDPoint> points;
    std::vector<VDSegment> segments;
    std::vector<VDArc> arcs;
    std::vector<int> canonical;
    std::vector<int> lone; // canonical indices of lone point sites, each once
};

// Reads the state without changing it, so a computation that fails later still has the sites as
// they were entered. Points must be rounded first, since merging, segment lines and the choice of
// lone sites rest on the rounded places.
void convert(const State& s, const std::vector<char>& loneSite, const Frame& f, Converted* out)
{
    out->points.resize(s.tables.points.size());
    out->canonical.resize(s.tables.points.size());
    std::vector<std::pair<std::pair<double, double>, int>> order;
    order.reserve(s.tables.points.size());
    for (std::size_t i = 0; i < s.tables.points.size(); ++i) {
        const VDPoint& p = s.tables.points[i];
        out->points[i] = {std::nearbyint((p.x - f.shiftX) * f.scale), std::nearbyint((p.y - f.shiftY) * f.scale)};
        order.push_back({{out->points[i].x, out->points[i].y}, static_cast<int>(i)});
    }
    // Equal places share the first index entered there.
    std::sort(order.begin(), order.end());
    // Sorting by place and then by index puts the lowest index first in each run of equal places.
    // If points 0 and 2 both round to (5,5) and point 1 to (7,7), the canonical indices are 0, 1,
    // 0.
    for (std::size_t i = 0; i < order.size();) {
        std::size_t j = i;
        while (j < order.size() && order[j].first == order[i].first) ++j;
        for (std::size_t k = i; k < j; ++k) out->canonical[static_cast<std::size_t>(order[k].second)] = order[i].second;
        i = j;
    }
    std::vector<char> isEnd(out->points.size(), 0);
    out->segments = s.tables.segments;
    for (VDSegment& seg : out->segments) {
        seg.i1 = out->canonical[static_cast<std::size_t>(seg.i1)];
        seg.i2 = out->canonical[static_cast<std::size_t>(seg.i2)];
        const VDPoint& a = out->points[static_cast<std::size_t>(seg.i1)];
        const VDPoint& b = out->points[static_cast<std::size_t>(seg.i2)];
        const double len = std::hypot(b.x - a.x, b.y - a.y);
        seg.a = len > 0.0 ? -(b.y - a.y) / len : 0.0;
        seg.b = len > 0.0 ? (b.x - a.x) / len : 0.0;
        seg.c = -(seg.a * a.x + seg.b * a.y);
        // Segments whose ends fell together stay in the table with i1 == i2, which keeps the other
        // segments' indices, but they do not claim their point as an end.
        if (seg.i1 != seg.i2) isEnd[static_cast<std::size_t>(seg.i1)] = isEnd[static_cast<std::size_t>(seg.i2)] = 1;
    }
    out->arcs = s.tables.arcs;
    for (VDArc& arc : out->arcs) {
        arc.i1 = out->canonical[static_cast<std::size_t>(arc.i1)];
        arc.i2 = out->canonical[static_cast<std::size_t>(arc.i2)];
        // Centres are moved into the frame but not rounded, as they are no input to the library.
        arc.cx = (arc.cx - f.shiftX) * f.scale;
        arc.cy = (arc.cy - f.shiftY) * f.scale;
        arc.radius *= f.scale;
    }
    std::vector<char> taken(out->points.size(), 0);
    for (std::size_t i = 0; i < loneSite.size(); ++i) {
        const int c = out->canonical[i];
        // A lone point on a segment's end is already present as that end, and a second one on the
        // same place would be a duplicate site; both are left out.
        if (!loneSite[i] || isEnd[static_cast<std::size_t>(c)] || taken[static_cast<std::size_t>(c)]) continue;
        taken[static_cast<std::size_t>(c)] = 1;
        out->lone.push_back(c);
    }
}

// The segments meeting at each point, sorted by the angle at which they leave it.
void buildRays(State& s)
{
    // Needs the converted tables: with canonical ends, the segments meeting at one place gather
    // under one index. The second value of a ray is 1 where the segment starts and 0 where it
    // ends.
    s.rays.assign(s.tables.points.size(), {});
    for (const VDSegment& seg : s.tables.segments) {
        if (seg.i1 == seg.i2) continue;
        const Pt a = pointAt(s, seg.i1), b = pointAt(s, seg.i2);
        s.rays[static_cast<std::size_t>(seg.i1)].push_back({std::atan2(b.y - a.y, b.x - a.x), 1});
        s.rays[static_cast<std::size_t>(seg.i2)].push_back({std::atan2(a.y - b.y, a.x - b.x), 0});
    }
    for (auto& list : s.rays)
        std::sort(list.begin(), list.end(), [](const Ray& p, const Ray& q) { return p.angle < q.angle; });
}

// Earlier results are dropped before the first check, so a failing call leaves no diagram behind.
// The site tables are replaced only after a diagram has been accepted.
int computeDiagram(State& s, double frameFactor)
{
    s.diagram.reset();
    s.tables.nodes.clear();
    s.tables.edges.clear();
    s.tables.curves.clear();
    s.tables.elements.clear();
    // Written as a negated comparison so that NaN, for which comparisons are false, is refused
    // too.
    if (!(frameFactor >= 0.0) || !std::isfinite(frameFactor)) return VD_ERR_ARG;
    if (s.tables.points.empty()) return VD_ERR_EMPTY;
    for (const VDPoint& p : s.tables.points)
        if (!withinBound(p.x, s.bound) || !withinBound(p.y, s.bound)) return VD_ERR_ARG;
    for (const VDArc& a : s.tables.arcs)
        if (!withinBound(a.cx, s.bound) || !withinBound(a.cy, s.bound)) return VD_ERR_ARG;

    // Lone point sites are the points no segment or arc entered.
    std::vector<char> loneSite(s.tables.points.size(), 1);
    for (const VDSegment& seg : s.tables.segments)
        loneSite[static_cast<std::size_t>(seg.i1)] = loneSite[static_cast<std::size_t>(seg.i2)] = 0;
    for (const VDArc& arc : s.tables.arcs)
        loneSite[static_cast<std::size_t>(arc.i1)] = loneSite[static_cast<std::size_t>(arc.i2)] = 0;

    const Frame f = frameOf(s.tables.points);
    Converted c;
    convert(s, loneSite, f, &c);
    std::size_t kept = 0;
    // Rounding can collapse segments, so the test for an empty input is repeated on what is left
    // after conversion.
    for (const VDSegment& seg : c.segments) kept += seg.i1 != seg.i2 ? 1 : 0;
    if (kept == 0 && c.lone.empty()) return VD_ERR_EMPTY;

    std::vector<Pt> places(c.points.size());
    for (std::size_t i = 0; i < c.points.size(); ++i) places[i] = {c.points[i].x, c.points[i].y};
    int status = checkSites(places, c.segments, c.lone);
    if (status != VD_OK) return status;

    // The library's diagram is checked against the sites; one that fails is built again from the input turned by a
    // quarter turn, which changes the order the library sweeps it in.
    std::unique_ptr<Diagram> diagram;
    std::vector<int> inputToPoint, inputToSegment;
    int turns = 0;
    for (; turns < 4; ++turns) {
        boost::polygon::voronoi_builder<int> builder;
        inputToPoint.clear();
        inputToSegment.clear();
        for (int p : c.lone) {
            const Pt q =
                turned({c.points[static_cast<std::size_t>(p)].x, c.points[static_cast<std::size_t>(p)].y}, turns);
            // The coordinates were rounded to whole units and fit an int, so the cast loses
            // nothing.
            builder.insert_point(static_cast<int>(q.x), static_cast<int>(q.y));
            inputToPoint.push_back(p);
            // Each insertion adds to both maps, which keeps them in step with the library's
            // numbering. Skipped segments add to neither, and the stored i still names the
            // segment's place in the table.
            inputToSegment.push_back(-1);
        }
        for (std::size_t i = 0; i < c.segments.size(); ++i) {
            const VDSegment& seg = c.segments[i];
            if (seg.i1 == seg.i2) continue;
            const VDPoint& pa = c.points[static_cast<std::size_t>(seg.i1)];
            const VDPoint& pb = c.points[static_cast<std::size_t>(seg.i2)];
            const Pt a = turned({pa.x, pa.y}, turns), b = turned({pb.x, pb.y}, turns);
            builder.insert_segment(static_cast<int>(a.x), static_cast<int>(a.y), static_cast<int>(b.x),
                                   static_cast<int>(b.y));
            inputToPoint.push_back(-1);
            inputToSegment.push_back(static_cast<int>(i));
        }
        diagram = std::make_unique<Diagram>();
        builder.construct(diagram.get());
        // Cells are resolved through the maps in the state, so they are stored before the state
        // goes to the check.
        s.inputToPoint = inputToPoint;
        s.inputToSegment = inputToSegment;
        if (diagramHolds(s, *diagram, turns, c.points, c.segments, c.lone)) break;
    }
    if (turns == 4) {
        s.inputToPoint.clear();
        s.inputToSegment.clear();
        return VD_ERR_DEGENERATE;
    }

    // From here the state takes over the converted tables. The rays and edge tables are built from
    // the state, so the moves have to come first.
    s.tables.points = std::move(c.points);
    s.tables.segments = std::move(c.segments);
    s.tables.arcs = std::move(c.arcs);
    s.tables.scale = f.scale;
    s.tables.shiftX = f.shiftX;
    s.tables.shiftY = f.shiftY;
    s.canonical = std::move(c.canonical);
    // The diagram was built from turned input, so its vertices can be read back only together with
    // this number of turns.
    s.turns = turns;
    s.diagram = std::move(diagram);
    buildRays(s);
    buildEdgeTables(s, frameFactor);
    return VD_OK;
}

void clearAll(State& s)
{
    s.tables = VDTables{};
    s.diagram.reset();
    s.inputToPoint.clear();
    s.inputToSegment.clear();
    s.canonical.clear();
    s.rays.clear();
}

// No search for an equal point is made here; points on one place are joined by the conversion.
int addPoint(State& s, double x, double y)
{
    s.tables.points.push_back({x, y});
    return static_cast<int>(s.tables.points.size()) - 1;
}

// Chords of the arc from the start point to the end point, each straying at most tol from the arc.
void addChords(State& s, int start, int end, double cx, double cy, double radius, double a0, double sweep, double tol)
{
    // A chord of angle w strays r (1 - cos(w / 2)) from its arc.
    // A tolerance that is not positive means the finest deviation, 1e-6; an arc gets at most 100000 chords.
    if (!(tol > 0.0)) tol = 1e-6;
    int n = 1;
    if (tol < radius) {
        // With radius 10 and tolerance 0.1, acos(0.99) is about 0.1415, so a chord may span 0.283
        // radians and a half circle takes ceil(11.1) = 12 chords. A tolerance of the radius or
        // more leaves a single chord.
        const double w = 2.0 * std::acos(1.0 - tol / radius);
        n = std::max(1, static_cast<int>(std::min(std::ceil(std::fabs(sweep) / w), 100000.0)));
    }
    int from = start;
    for (int i = 1; i < n; ++i) {
        // Each angle is computed from the start rather than by adding steps, so rounding errors do
        // not build up along the arc.
        const double a = a0 + sweep * i / n;
        const int to = addPoint(s, cx + radius * std::cos(a), cy + radius * std::sin(a));
        s.tables.segments.push_back({from, to, 0.0, 0.0, 0.0});
        from = to;
    }
    // The last chord goes to the end point as entered, not to a computed one, so the arc meets its
    // neighbours exactly.
    s.tables.segments.push_back({from, end, 0.0, 0.0, 0.0});
}

} // namespace
} // namespace vdkit

using vdkit::state;

void API_ResetInput()
{
    vdkit::State& s = state();
    const double bound = s.bound;
    vdkit::clearAll(s);
    s.bound = bound > 0.0 ? bound : vdkit::defaultBound();
}

void API_CheckThresholds() { state().bound = vdkit::defaultBound(); }

void API_FreeAll()
{
    vdkit::State& s = state();
    const double bound = s.bound;
    // Swapping with empty containers gives their memory back.
    vdkit::State empty;
    // The old contents leave with the local state when the function returns. The tables object
    // itself stays in place, so a pointer from API_Tables still points to it.
    std::swap(s.tables, empty.tables);
    std::swap(s.inputToPoint, empty.inputToPoint);
    std::swap(s.inputToSegment, empty.inputToSegment);
    std::swap(s.canonical, empty.canonical);
    std::swap(s.rays, empty.rays);
    s.diagram.reset();
    s.bound = bound > 0.0 ? bound : vdkit::defaultBound();
}

// The pointer stays the same for the life of the calling thread, but pointers into the vectors are
// lost when those grow or are replaced.
VDTables* API_Tables() { return &state().tables; }

void API_AddPointSite(double x, double y)
{
    try {
        vdkit::addPoint(state(), x, y);
    } catch (const std::bad_alloc&) {
    }
}

void API_AddSegmentSite(double x1, double y1, double x2, double y2)
{
    vdkit::State& s = state();
    try {
        const int a = vdkit::addPoint(s, x1, y1);
        const int b = vdkit::addPoint(s, x2, y2);
        s.tables.segments.push_back({a, b, 0.0, 0.0, 0.0});
    } catch (const std::bad_alloc&) {
    }
}

void API_AddArcSite(double x1, double y1, double x2, double y2, double cx, double cy, int orientation,
                    double chordTolerance)
{
    vdkit::State& s = state();
    try {
        const int a = vdkit::addPoint(s, x1, y1);
        const int b = vdkit::addPoint(s, x2, y2);
        const double radius = std::hypot(x1 - cx, y1 - cy);
        // An orientation of 0 counts as counter-clockwise.
        const int turn = orientation < 0 ? -1 : 1;
        s.tables.arcs.push_back({a, b, cx, cy, radius, turn});
        const double a0 = std::atan2(y1 - cy, x1 - cx);
        double sweep = std::atan2(y2 - cy, x2 - cx) - a0;
        // The sweep in the arc's own sense, in [0, 2 pi).
        const double twoPi = 2.0 * std::numbers::pi;
        // Adding two full turns makes the argument of fmod positive. From 90 degrees to 0, a
        // counter-clockwise arc gets 270 degrees and a clockwise one -90. Equal ends give 0, so a
        // full circle has to be entered as at least two arcs.
        sweep = turn > 0 ? std::fmod(sweep + 2 * twoPi, twoPi) : -std::fmod(-sweep + 2 * twoPi, twoPi);
        if (!std::isfinite(sweep) || !std::isfinite(radius)) sweep = 0.0;
        vdkit::addChords(s, a, b, cx, cy, radius, a0, sweep, chordTolerance);
    } catch (const std::bad_alloc&) {
    }
}

int API_ComputeDiagram(double frameFactor)
{
    vdkit::State& s = state();
    if (!(s.bound > 0.0)) s.bound = vdkit::defaultBound();
    try {
        return vdkit::computeDiagram(s, frameFactor);
    } catch (const std::bad_alloc&) {
        // Memory can run out after the diagram was stored, while the tables are built from it, so
        // the diagram is dropped along with the partial tables.
        s.diagram.reset();
        s.tables.nodes.clear();
        s.tables.edges.clear();
        return VD_ERR_NOMEM;
    }
}

void API_ResetOffsets()
{
    vdkit::State& s = state();
    s.tables.curves.clear();
    s.tables.elements.clear();
}

int API_ComputeOff(double distance, int leftSide, int rightSide)
{
    vdkit::State& s = state();
    // Old curves go before the checks, so a refused call does not leave the curves of another
    // distance.
    s.tables.curves.clear();
    s.tables.elements.clear();
    if (!s.diagram) return VD_ERR_EMPTY;
    if (std::isnan(distance)) return VD_ERR_ARG;
    if (distance <= 1e-11) return VD_OK;
    // The frame holds the sites within 2^28 units; a distance past 2^100 units would overflow the squares the tracing
    // takes.
    const double t = distance * s.tables.scale;
    // The negated test also refuses NaN and infinity. The exponent 100 is the 28 of the frame's
    // extent plus 72.
    if (!(t <= std::ldexp(1.0, 100))) return VD_ERR_ARG;
    try {
        vdkit::traceOffsets(s, t, leftSide, rightSide);
    } catch (const std::bad_alloc&) {
        s.tables.curves.clear();
        s.tables.elements.clear();
        return VD_ERR_NOMEM;
    }
    return VD_OK;
}
