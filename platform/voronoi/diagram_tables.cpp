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

IPt ipt(Pt p) { return {static_cast<int64_t>(p.x), static_cast<int64_t>(p.y)}; }

int orient(IPt a, IPt b, IPt c)
{
    const int64_t v = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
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
    if (o1 * o2 < 0 && o3 * o4 < 0) return true;
    return (o1 == 0 && within(c, a, b)) || (o2 == 0 && within(d, a, b)) || (o3 == 0 && within(a, c, d)) ||
           (o4 == 0 && within(b, c, d));
}

// Two segments may share one end (and nothing else); anything more leaves the diagram undefined.
bool segmentsConflict(const std::vector<Pt>& places, const VDSegment& s, const VDSegment& q)
{
    const IPt a = ipt(places[static_cast<std::size_t>(s.i1)]), b = ipt(places[static_cast<std::size_t>(s.i2)]);
    const IPt c = ipt(places[static_cast<std::size_t>(q.i1)]), d = ipt(places[static_cast<std::size_t>(q.i2)]);
    int shared = -1, otherS = 0, otherQ = 0;
    if (s.i1 == q.i1 || s.i1 == q.i2) shared = s.i1, otherS = s.i2, otherQ = s.i1 == q.i1 ? q.i2 : q.i1;
    if (s.i2 == q.i1 || s.i2 == q.i2) {
        if (shared >= 0) return true; // the same segment twice
        shared = s.i2, otherS = s.i1, otherQ = s.i2 == q.i1 ? q.i2 : q.i1;
    }
    if (shared < 0) return meet(a, b, c, d);
    // From a shared end they meet again only when they leave it along one direction.
    const IPt bp = ipt(places[static_cast<std::size_t>(shared)]);
    const IPt ap = ipt(places[static_cast<std::size_t>(otherS)]), cp = ipt(places[static_cast<std::size_t>(otherQ)]);
    return orient(bp, ap, cp) == 0 && (ap.x - bp.x) * (cp.x - bp.x) + (ap.y - bp.y) * (cp.y - bp.y) > 0;
}

struct Item {
    int64_t x0, x1, y0, y1;
    int segment; // index into the segment table, or -1 for a lone point
    int point;   // the lone point
};

} // namespace

int checkSites(const std::vector<Pt>& places, const std::vector<VDSegment>& segments, const std::vector<int>& lone)
{
    std::vector<Item> items;
    items.reserve(segments.size() + lone.size());
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const VDSegment& s = segments[i];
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
        for (std::size_t j = i + 1; j < items.size() && items[j].x0 <= a.x1; ++j) {
            const Item& b = items[j];
            if (b.y1 < a.y0 || a.y1 < b.y0) continue;
            if (a.segment >= 0 && b.segment >= 0) {
                if (segmentsConflict(places, segments[static_cast<std::size_t>(a.segment)],
                                     segments[static_cast<std::size_t>(b.segment)]))
                    return VD_ERR_CROSSING;
                continue;
            }
            if (a.segment < 0 && b.segment < 0) continue; // lone points are distinct places
            const Item& s = a.segment >= 0 ? a : b;
            const Item& p = a.segment >= 0 ? b : a;
            const VDSegment& seg = segments[static_cast<std::size_t>(s.segment)];
            const IPt q = ipt(places[static_cast<std::size_t>(p.point)]);
            const IPt e1 = ipt(places[static_cast<std::size_t>(seg.i1)]);
            const IPt e2 = ipt(places[static_cast<std::size_t>(seg.i2)]);
            if (orient(e1, e2, q) == 0 && within(q, e1, e2)) return VD_ERR_CROSSING;
        }
    }
    return VD_OK;
}

void buildEdgeTables(State& s, double frameFactor)
{
    const Diagram& d = *s.diagram;
    VDTables& t = s.tables;
    double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    for (const VDPoint& p : t.points) {
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    }
    const double margin = frameFactor * std::max({x1 - x0, y1 - y0, 1.0});
    x0 -= margin, y0 -= margin, x1 += margin, y1 += margin;

    t.nodes.clear();
    t.edges.clear();
    t.nodes.reserve(4 + d.vertices().size());
    t.nodes.push_back({x0, y0, 0.0});
    t.nodes.push_back({x1, y0, 0.0});
    t.nodes.push_back({x1, y1, 0.0});
    t.nodes.push_back({x0, y1, 0.0});
    for (int i = 0; i < 4; ++i) t.edges.push_back({i, (i + 1) % 4, {-1, -1}, {-1, -1}, 0});
    for (const Vertex& v : d.vertices()) {
        const Pt q{v.x(), v.y()};
        t.nodes.push_back({q.x, q.y, clearanceTo(s, siteOf(s, *v.incident_edge()->cell()), q)});
    }

    auto nodeOf = [&](const Vertex* v) { return static_cast<int>(4 + vertexIndex(d, v)); };
    auto addNode = [&](Pt q, const VDSiteRef& site) {
        t.nodes.push_back({q.x, q.y, clearanceTo(s, site, q)});
        return static_cast<int>(t.nodes.size()) - 1;
    };
    const auto& edges = d.edges();
    for (std::size_t k = 0; k + 1 < edges.size(); k += 2) {
        const Edge& e = edges[k];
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
            if (dir[a] == 0.0) {
                if (o[a] < lower[a] || o[a] > upper[a]) lo = INFINITY;
                continue;
            }
            const double u = (lower[a] - o[a]) / dir[a], w = (upper[a] - o[a]) / dir[a];
            lo = std::max(lo, std::min(u, w));
            hi = std::min(hi, std::max(u, w));
        }
        const double from = std::max(lo, line.lo), to = std::min(hi, line.hi);
        auto at = [&](double l) { return Pt{line.origin.x + l * line.dir.x, line.origin.y + l * line.dir.y}; };
        if (!straight || !(from < to)) {
            // Wholly outside the frame: kept with both ends at its one vertex, or at a place on its line.
            const Vertex* v = e.vertex0() ? e.vertex0() : e.vertex1();
            out.start = out.end = v ? nodeOf(v) : addNode(line.origin, out.site2);
            out.deleted = 1;
        } else {
            out.start = e.vertex0() ? nodeOf(e.vertex0()) : addNode(at(from), out.site2);
            out.end = e.vertex1() ? nodeOf(e.vertex1()) : addNode(at(to), out.site2);
        }
        t.edges.push_back(out);
    }
}

} // namespace vdkit
