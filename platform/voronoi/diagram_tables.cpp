// The sites' validity check and the node and edge tables of a diagram.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/voronoi/kit_state.h"

namespace vdkit {
namespace {

// Exact integer geometry on rounded kit places (|coordinate| <= 2^28, so products stay within 64 bits).
struct IPt {
    int64_t x, y;
};

// The cast drops any fraction towards zero, so the exactness of the tests below rests on places
// that already hold whole numbers.
IPt ipt(Pt p) { return {static_cast<int64_t>(p.x), static_cast<int64_t>(p.y)}; }

// Gives +1 when c lies to the left of the direction a to b, -1 to the right and 0 on the line. For
// a (0, 0), b (4, 0) and c (0, 3) the value is 4 * 3 - 0 * 0 = 12, so +1.
int orient(IPt a, IPt b, IPt c)
{
    const int64_t v = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    // Only the sign goes back, so callers can multiply two results without overflow.
    return (v > 0) - (v < 0);
}

// p collinear with a-b lies within their box.
bool within(IPt p, IPt a, IPt b)
{
    return std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= p.y &&
           p.y <= std::max(a.y, b.y);
}

// Closed segments a-b and c-d meet anywhere.
bool meet(IPt a, IPt b, IPt c, IPt d)
{
    const int o1 = orient(a, b, c), o2 = orient(a, b, d), o3 = orient(c, d, a), o4 = orient(c, d, b);
    // Each segment's ends lie strictly on opposite sides of the other: a proper crossing. With a
    // (0, 0), b (4, 4), c (0, 4), d (4, 0) the signs are 1, -1, -1, 1, so both products are
    // negative.
    if (o1 * o2 < 0 && o3 * o4 < 0) return true;
    // A zero sign puts an end on the other segment's line, and the box test tells touching it from
    // lying beyond it. Collinear overlaps are found here too, since one of the two then has an end
    // inside the other.
    return (o1 == 0 && within(c, a, b)) || (o2 == 0 && within(d, a, b)) || (o3 == 0 && within(a, c, d)) ||
           (o4 == 0 && within(b, c, d));
}

// Two segments may share one end (and nothing else); anything more leaves the diagram undefined.
bool segmentsConflict(const std::vector<Pt>& places, const VDSegment& s, const VDSegment& q)
{
    const IPt a = ipt(places[static_cast<std::size_t>(s.i1)]), b = ipt(places[static_cast<std::size_t>(s.i2)]);
    const IPt c = ipt(places[static_cast<std::size_t>(q.i1)]), d = ipt(places[static_cast<std::size_t>(q.i2)]);
    int shared = -1, otherS = 0, otherQ = 0;
    // Sharing is judged by index, not by place: ends that coincide under different indices go on
    // to meet() and count as a conflict.
    if (s.i1 == q.i1 || s.i1 == q.i2) shared = s.i1, otherS = s.i2, otherQ = s.i1 == q.i1 ? q.i2 : q.i1;
    if (s.i2 == q.i1 || s.i2 == q.i2) {
        if (shared >= 0) return true; // the same segment twice
        shared = s.i2, otherS = s.i1, otherQ = s.i2 == q.i1 ? q.i2 : q.i1;
    }
    if (shared < 0) return meet(a, b, c, d);
    // From a shared end they meet again only when they leave it along one direction.
    const IPt bp = ipt(places[static_cast<std::size_t>(shared)]);
    const IPt ap = ipt(places[static_cast<std::size_t>(otherS)]), cp = ipt(places[static_cast<std::size_t>(otherQ)]);
    // A zero cross product with a positive dot product means the same direction. From (0, 0), ends
    // (4, 0) and (2, 0) give a dot of 8 and conflict, while (4, 0) and (-2, 0) give -8 and merely
    // continue each other.
    return orient(bp, ap, cp) == 0 && (ap.x - bp.x) * (cp.x - bp.x) + (ap.y - bp.y) * (cp.y - bp.y) > 0;
}

// The bounding box of one site, so that segments and lone points go through the same sweep.
struct Item {
    int64_t x0, x1, y0, y1;
    int segment; // index into the segment table, or -1 for a lone point
    int point;   // the lone point
};

} // namespace

// Boxes weed out the pairs that cannot touch, and the exact integer tests decide the rest; the
// first conflict found ends the check. The indices in both lists must be valid in `places`.
int checkSites(const std::vector<Pt>& places, const std::vector<VDSegment>& segments, const std::vector<int>& lone)
{
    std::vector<Item> items;
    items.reserve(segments.size() + lone.size());
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const VDSegment& s = segments[i];
        // With both ends at one index there is no line to test against: orient() would be 0 for
        // every third point.
        if (s.i1 == s.i2) continue;
        const IPt a = ipt(places[static_cast<std::size_t>(s.i1)]), b = ipt(places[static_cast<std::size_t>(s.i2)]);
        items.push_back(
            {std::min(a.x, b.x), std::max(a.x, b.x), std::min(a.y, b.y), std::max(a.y, b.y), static_cast<int>(i), -1});
    }
    for (int p : lone) {
        const IPt q = ipt(places[static_cast<std::size_t>(p)]);
        items.push_back({q.x, q.x, q.y, q.y, -1, p});
    }
    // A sweep in x: each item meets only the items that begin before it ends.
    std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.x0 < b.x0; });
    for (std::size_t i = 0; i < items.size(); ++i) {
        const Item& a = items[i];
        // Items are sorted by x0, so the first one that begins beyond a.x1 ends the search for a.
        // The comparison includes equality: an item starting at 10 is still tested against one
        // ending at 10, as they may touch there.
        for (std::size_t j = i + 1; j < items.size() && items[j].x0 <= a.x1; ++j) {
            const Item& b = items[j];
            // Strict comparisons, so boxes that only touch in y still reach the exact tests.
            if (b.y1 < a.y0 || a.y1 < b.y0) continue;
            if (a.segment >= 0 && b.segment >= 0) {
                if (segmentsConflict(places, segments[static_cast<std::size_t>(a.segment)],
                                     segments[static_cast<std::size_t>(b.segment)]))
                    return VD_ERR_DEGENERATE;
                continue;
            }
            if (a.segment < 0 && b.segment < 0) continue; // lone points are distinct places
            // The sort order does not say which of the two is the segment, so the roles are picked
            // here.
            const Item& s = a.segment >= 0 ? a : b;
            const Item& p = a.segment >= 0 ? b : a;
            const VDSegment& seg = segments[static_cast<std::size_t>(s.segment)];
            const IPt q = ipt(places[static_cast<std::size_t>(p.point)]);
            const IPt e1 = ipt(places[static_cast<std::size_t>(seg.i1)]);
            const IPt e2 = ipt(places[static_cast<std::size_t>(seg.i2)]);
            // Both ends of the segment count as on it, so a lone point at the place of an end is a
            // conflict as well.
            if (orient(e1, e2, q) == 0 && within(q, e1, e2)) return VD_ERR_DEGENERATE;
        }
    }
    return VD_OK;
}

namespace {

// Distance from q to a point or to a segment of the given tables.
double pointDistance(const std::vector<VDPoint>& points, int i, Pt q)
{
    const VDPoint& p = points[static_cast<std::size_t>(i)];
    return std::hypot(q.x - p.x, q.y - p.y);
}

double segmentDistance(const std::vector<VDPoint>& points, const VDSegment& seg, Pt q)
{
    const VDPoint& a = points[static_cast<std::size_t>(seg.i1)];
    const VDPoint& b = points[static_cast<std::size_t>(seg.i2)];
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len2 = dx * dx + dy * dy;
    // u is the foot of the perpendicular as a fraction of the segment, clamped to its ends. For
    // (0, 0) to (10, 0) and q (13, 4), 130 / 100 is clamped to 1 and the distance is hypot(3, 4) =
    // 5. A segment without length takes u = 0, which avoids dividing by zero and measures to its
    // first end.
    const double u = len2 > 0.0 ? std::clamp(((q.x - a.x) * dx + (q.y - a.y) * dy) / len2, 0.0, 1.0) : 0.0;
    return std::hypot(q.x - (a.x + u * dx), q.y - (a.y + u * dy));
}

// The sites in a uniform grid of buckets, for "is any site nearer than r to q".
struct SiteGrid {
    // Both tables are held by reference, so they must outlive the grid and stay unchanged while it
    // is in use.
    const std::vector<VDPoint>& points;
    const std::vector<VDSegment>& segments;
    std::vector<int> sitePoints;   // point indices
    std::vector<int> siteSegments; // segment indices
    double x0 = 0, y0 = 0, cell = 1;
    int nx = 1, ny = 1;
    std::vector<std::vector<int>> buckets; // item: >= 0 a point of sitePoints, < 0 a segment ~index
    // The stamp of the last query that looked at each item, points first and then segments.
    // Raising `stamp` marks all items unseen without clearing the array.
    std::vector<unsigned> seen;
    unsigned stamp = 0;

    // Turns an interval into bucket indices, clamped to the grid. With origin 0, cell 10 and n 5,
    // the interval -30 to 27 gives 0 to 2. Clamping happens before the cast to int, so a diagram
    // vertex very far out does not overflow it.
    void range(double lo, double hi, double origin, int n, int* a, int* b) const
    {
        *a = static_cast<int>(std::clamp(std::floor((lo - origin) / cell), 0.0, static_cast<double>(n - 1)));
        *b = static_cast<int>(std::clamp(std::floor((hi - origin) / cell), 0.0, static_cast<double>(n - 1)));
    }

    // Run this after both site lists are filled and before anyNearer(). The grid's box is taken
    // from the points alone, which suffices because diagramHolds() lists the segments' ends among
    // them.
    void build()
    {
        double x1 = -INFINITY, y1 = -INFINITY;
        x0 = y0 = INFINITY;
        for (int p : sitePoints) {
            const VDPoint& q = points[static_cast<std::size_t>(p)];
            x0 = std::min(x0, q.x), x1 = std::max(x1, q.x), y0 = std::min(y0, q.y), y1 = std::max(y1, q.y);
        }
        const double count = static_cast<double>(sitePoints.size() + siteSegments.size());
        // Aims at about one bucket a site, with at most about 1024 along an axis and no cell under
        // one unit. For 100 sites over 1000 by 500 the cell is max(100, 50, ...) = 100, which
        // makes 11 by 6 buckets.
        cell = std::max(
            {(x1 - x0) / std::sqrt(count), (y1 - y0) / std::sqrt(count), (x1 - x0) / 1024, (y1 - y0) / 1024, 1.0});
        // The extra bucket holds sites exactly on the far side: in that example x = 1000 falls in
        // bucket 10.
        nx = static_cast<int>((x1 - x0) / cell) + 1;
        ny = static_cast<int>((y1 - y0) / cell) + 1;
        buckets.assign(static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny), {});
        // Files an item in every bucket its box touches. A slanting segment also lands in buckets
        // it does not cross, which costs time but cannot hide it from a query.
        auto put = [&](int item, double ax, double ay, double bx, double by) {
            int i0, i1, j0, j1;
            range(std::min(ax, bx), std::max(ax, bx), x0, nx, &i0, &i1);
            range(std::min(ay, by), std::max(ay, by), y0, ny, &j0, &j1);
            for (int i = i0; i <= i1; ++i)
                for (int j = j0; j <= j1; ++j) buckets[static_cast<std::size_t>(i) * ny + j].push_back(item);
        };
        for (std::size_t k = 0; k < sitePoints.size(); ++k) {
            const VDPoint& q = points[static_cast<std::size_t>(sitePoints[k])];
            put(static_cast<int>(k), q.x, q.y, q.x, q.y);
        }
        for (std::size_t k = 0; k < siteSegments.size(); ++k) {
            const VDSegment& g = segments[static_cast<std::size_t>(siteSegments[k])];
            const VDPoint& a = points[static_cast<std::size_t>(g.i1)];
            const VDPoint& b = points[static_cast<std::size_t>(g.i2)];
            // ~k is negative even for k = 0 (it gives -1), so the first segment cannot be mistaken
            // for the first point.
            put(~static_cast<int>(k), a.x, a.y, b.x, b.y);
        }
        seen.assign(sitePoints.size() + siteSegments.size(), 0);
    }

    // A site nearer than r has a place inside the square of half side r about q, so the buckets
    // under that square are enough. They may hold farther sites too, hence the exact distance test
    // on each item.
    bool anyNearer(Pt q, double r)
    {
        int i0, i1, j0, j1;
        range(q.x - r, q.x + r, x0, nx, &i0, &i1);
        range(q.y - r, q.y + r, y0, ny, &j0, &j1);
        // Raised before the search, so the zeros set by build() never match a query's stamp.
        ++stamp;
        for (int i = i0; i <= i1; ++i) {
            for (int j = j0; j <= j1; ++j) {
                for (int item : buckets[static_cast<std::size_t>(i) * ny + j]) {
                    const std::size_t slot = item >= 0 ? static_cast<std::size_t>(item)
                                                       : sitePoints.size() + static_cast<std::size_t>(~item);
                    if (seen[slot] == stamp) continue;
                    seen[slot] = stamp;
                    const double dist =
                        item >= 0 ? pointDistance(points, sitePoints[static_cast<std::size_t>(item)], q)
                                  : segmentDistance(points, segments[static_cast<std::size_t>(siteSegments[~item])], q);
                    if (dist < r) return true;
                }
            }
        }
        return false;
    }
};

} // namespace

// Compares each vertex's distance to one of its own sites with the distance to the other sites.
// From `s` it reads only the input maps; the diagram, its turns and the tables come from the
// arguments, so s.diagram and s.turns play no part.
bool diagramHolds(const State& s, const Diagram& d, int turns, const std::vector<VDPoint>& points,
                  const std::vector<VDSegment>& segments, const std::vector<int>& lone)
{
    SiteGrid grid{points, segments, {}, {}, 0, 0, 1, 1, 1, {}, {}, 0};
    // The flags keep a point shared by several segments from entering the grid more than once.
    std::vector<char> isSite(points.size(), 0);
    for (int p : lone) isSite[static_cast<std::size_t>(p)] = 1;
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const VDSegment& g = segments[i];
        if (g.i1 == g.i2) continue;
        grid.siteSegments.push_back(static_cast<int>(i));
        isSite[static_cast<std::size_t>(g.i1)] = isSite[static_cast<std::size_t>(g.i2)] = 1;
    }
    for (std::size_t i = 0; i < points.size(); ++i)
        if (isSite[i]) grid.sitePoints.push_back(static_cast<int>(i));
    grid.build();
    using namespace boost::polygon;
    for (const Vertex& v : d.vertices()) {
        // A vertex is equally far from the sites of all cells around it, so any one of them gives
        // the radius.
        const Cell& cell = *v.incident_edge()->cell();
        const std::size_t input = cell.source_index();
        // Four less the turns undoes the rotation: (1, 0) turned once is (0, 1), and three more
        // turns bring back (1, 0).
        const Pt q = turned({v.x(), v.y()}, 4 - turns);
        double r = 0.0;
        if (cell.contains_segment()) {
            r = segmentDistance(points, segments[static_cast<std::size_t>(s.inputToSegment[input])], q);
        } else if (cell.source_category() == SOURCE_CATEGORY_SINGLE_POINT) {
            r = pointDistance(points, s.inputToPoint[input], q);
        } else {
            // The library gives a segment's end point the input index of the segment itself, so
            // the segment map is the right one, and the category tells which end.
            const VDSegment& g = segments[static_cast<std::size_t>(s.inputToSegment[input])];
            r = pointDistance(points, cell.source_category() == SOURCE_CATEGORY_SEGMENT_START_POINT ? g.i1 : g.i2, q);
        }
        // The library's vertices are good to far better than this; a contradicting site is nearer by much more.
        const double limit = r - std::max(1.0, r * 1e-9);
        // The slack is one unit, or a billionth of r when that is more. With r = 100 a site at
        // 99.5 is tolerated and one at 98 fails the diagram. When r is within the slack there is
        // nothing left to test.
        if (limit > 0.0 && grid.anyNearer(q, limit)) return false;
    }
    return true;
}

// Needs s.diagram and the filled point table. Nodes come in a fixed order: four frame corners, the
// diagram's vertices in the library's order, then the ends made for open edges. The offset tracer
// reads vertex i at node 4 + i, so this order must hold. Edges are the four sides of the frame,
// then exactly one for each pair of half-edges.
void buildEdgeTables(State& s, double frameFactor)
{
    const Diagram& d = *s.diagram;
    VDTables& t = s.tables;
    double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    for (const VDPoint& p : t.points) {
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    }
    // The frame grows on each side by a share of the larger extent. Points spanning 100 by 40 with
    // a factor of 0.5 get a margin of 50, so a frame of 200 by 140. The floor of 1.0 stops a
    // single point from giving a frame without area.
    const double margin = frameFactor * std::max({x1 - x0, y1 - y0, 1.0});
    x0 -= margin, y0 -= margin, x1 += margin, y1 += margin;

    t.nodes.clear();
    t.edges.clear();
    t.nodes.reserve(4 + d.vertices().size());
    t.nodes.push_back({x0, y0, 0.0});
    t.nodes.push_back({x1, y0, 0.0});
    t.nodes.push_back({x1, y1, 0.0});
    t.nodes.push_back({x0, y1, 0.0});
    // The frame's sides run anticlockwise from the lower left corner and have no site on either
    // side, hence the -1 entries.
    for (int i = 0; i < 4; ++i) t.edges.push_back({i, (i + 1) % 4, {-1, -1}, {-1, -1}, 0});
    for (const Vertex& v : d.vertices()) {
        const Pt q = vertexAt(s, &v);
        t.nodes.push_back({q.x, q.y, clearanceTo(s, siteOf(s, *v.incident_edge()->cell()), q)});
    }

    auto nodeOf = [&](const Vertex* v) { return static_cast<int>(4 + vertexIndex(d, v)); };
    auto addNode = [&](Pt q, const VDSiteRef& site) {
        t.nodes.push_back({q.x, q.y, clearanceTo(s, site, q)});
        return static_cast<int>(t.nodes.size()) - 1;
    };
    const auto& edges = d.edges();
    // Twins are neighbours in the array, so a step of two visits each line once.
    for (std::size_t k = 0; k + 1 < edges.size(); k += 2) {
        const Edge& e = edges[k];
        // A half-edge's own cell is on its left, so the first site is the one on the right and
        // site2 the one on the left.
        VDEdge out{0, 0, siteOf(s, *e.twin()->cell()), siteOf(s, *e.cell()), 0};
        if (e.vertex0() && e.vertex1()) {
            out.start = nodeOf(e.vertex0());
            out.end = nodeOf(e.vertex1());
            t.edges.push_back(out);
            continue;
        }
        EdgeLine line{};
        const bool straight = edgeLine(s, e, &line);
        // Where the line is inside the frame: the slab of each axis.
        double lo = -INFINITY, hi = INFINITY;
        const double o[2] = {line.origin.x, line.origin.y}, dir[2] = {line.dir.x, line.dir.y};
        const double lower[2] = {x0, y0}, upper[2] = {x1, y1};
        for (int a = 0; a < 2 && straight; ++a) {
            // Parallel to this axis's two walls, the line is between them everywhere or nowhere;
            // an infinite lo makes the range empty in the second case.
            if (dir[a] == 0.0) {
                if (o[a] < lower[a] || o[a] > upper[a]) lo = INFINITY;
                continue;
            }
            // The parameters at which the line meets the two walls, in either order. From 5 with
            // direction -1 between walls 0 and 20 they are 5 and -15, so this axis allows -15 to
            // 5.
            const double u = (lower[a] - o[a]) / dir[a], w = (upper[a] - o[a]) / dir[a];
            lo = std::max(lo, std::min(u, w));
            hi = std::min(hi, std::max(u, w));
        }
        // The part inside the frame is cut down to the edge's own range, which ends at its vertex
        // if it has one.
        const double from = std::max(lo, line.lo), to = std::min(hi, line.hi);
        auto at = [&](double l) { return Pt{line.origin.x + l * line.dir.x, line.origin.y + l * line.dir.y}; };
        if (!straight || !(from < to)) {
            // Wholly outside the frame: kept with both ends at its one vertex, or at a place on its line.
            const Vertex* v = e.vertex0() ? e.vertex0() : e.vertex1();
            out.start = out.end = v ? nodeOf(v) : addNode(line.origin, out.site2);
            // The edge keeps its row although it is not drawn in the frame, so the place of a pair
            // in the table still follows from its number.
            out.deleted = 1;
        } else {
            // Only an open end is cut at the frame; an end at a vertex keeps that vertex's node
            // even when it lies outside. Both sites are equally far from a place on the edge, so
            // site2 serves for the new node's clearance.
            out.start = e.vertex0() ? nodeOf(e.vertex0()) : addNode(at(from), out.site2);
            out.end = e.vertex1() ? nodeOf(e.vertex1()) : addNode(at(to), out.site2);
        }
        t.edges.push_back(out);
    }
}

} // namespace vdkit
