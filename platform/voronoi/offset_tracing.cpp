// Offset curves traced through the diagram.
//
// Inside a cell the clearance is the distance to the cell's site, so the
// curve at clearance t crosses the cell as a line parallel to its segment or
// an arc about its point, entering and leaving where the cell's boundary
// crosses clearance t. Every node is classed once, below t or not (infinity is
// not below): each edge then holds as many crossings as its ends' classes
// demand (one when they differ, two where a clearance that dips under t
// between two ends that do not), so the crossings along a cell's boundary
// alternate however the positions round. Walking the boundary anticlockwise,
// each crossing into the part below t starts a piece of the curve that runs,
// with the site on its right, to the crossing just before it; the crossing
// it ends at starts the next piece in the neighbouring cell.

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/voronoi/kit_state.h"

namespace vdkit {
namespace {

constexpr double kPi = std::numbers::pi;

// What the walk needs of one crossing.
struct Crossing {
    Pt at;
    int risingEven; // 1 when the clearance rises through t along the pair's even half-edge
    int next = -1;  // the crossing that ends the piece this one starts
    int cell = -1;  // the cell of that piece
};

struct Tracer {
    State& s;
    const Diagram& d;
    double t;
    std::vector<Crossing> crossings;
    std::vector<int> pairCrossings; // two slots per edge pair, in the even half-edge's direction; -1 when empty

    bool below(const Vertex* v) const
    {
        return v && s.tables.nodes[4 + vertexIndex(d, v)].r < t; // infinity is never below
    }

    void add(std::size_t pair, Pt at, int rising)
    {
        int* slot = &pairCrossings[2 * pair];
        if (*slot >= 0) ++slot;
        *slot = static_cast<int>(crossings.size());
        crossings.push_back({at, rising});
    }

    // The crossings of a straight edge whose clearance along its line is convex, with roots lo < hi where the
    // clearance equals t (the roots are clamped onto the edge).
    void addStraight(std::size_t pair, const EdgeLine& line, bool fromBelow, bool toBelow, bool dips, double rootLo,
                     double rootHi)
    {
        auto at = [&](double l) {
            l = std::clamp(l, line.lo, line.hi);
            return Pt{line.origin.x + l * line.dir.x, line.origin.y + l * line.dir.y};
        };
        if (fromBelow && !toBelow) {
            add(pair, at(rootHi), 1);
        } else if (!fromBelow && toBelow) {
            add(pair, at(rootLo), 0);
        } else if (!fromBelow && !toBelow && dips) {
            add(pair, at(rootLo), 0);
            add(pair, at(rootHi), 1);
        }
    }

    void straightEdge(std::size_t pair, const Edge& e, bool fromBelow, bool toBelow)
    {
        EdgeLine line{};
        if (!edgeLine(s, e, &line)) {
            // No length: a crossing the classes demand sits on the vertex.
            const Vertex* v = e.vertex0() ? e.vertex0() : e.vertex1();
            if (v && fromBelow != toBelow) add(pair, vertexAt(s, v), fromBelow ? 1 : 0);
            return;
        }
        const VDSiteRef left = siteOf(s, *e.cell()), right = siteOf(s, *e.twin()->cell());
        const VDSiteRef& point = left.kind == VD_SITE_POINT ? left : right;
        double rootLo = 0.0, rootHi = 0.0, mid = 0.0;
        bool real = true;
        if (point.kind == VD_SITE_POINT) {
            // |o + l d - p|^2 = t^2: l = -b +- sqrt(t^2 - h^2), h the distance of p from the line. Taken as b^2 - c,
            // the root would cancel away for a vertex far out on the line.
            const Pt p = pointAt(s, point.index);
            const double ox = line.origin.x - p.x, oy = line.origin.y - p.y;
            const double b = line.dir.x * ox + line.dir.y * oy;
            const double h = line.dir.x * oy - line.dir.y * ox;
            const double disc = (t - h) * (t + h);
            real = disc > 0.0;
            const double root = std::sqrt(std::max(disc, 0.0));
            rootLo = -b - root, rootHi = -b + root, mid = -b;
        } else {
            // Between two segments the clearance is the distance to either line: |alpha + k l| = t.
            const VDSegment& seg = s.tables.segments[static_cast<std::size_t>(left.index)];
            const double alpha = seg.a * line.origin.x + seg.b * line.origin.y + seg.c;
            const double k = seg.a * line.dir.x + seg.b * line.dir.y;
            if (k == 0.0) {
                real = false;
                rootLo = line.lo, rootHi = line.hi;
            } else {
                const double r1 = (t - alpha) / k, r2 = (-t - alpha) / k;
                rootLo = std::min(r1, r2), rootHi = std::max(r1, r2), mid = -alpha / k;
            }
        }
        const bool dips = real && mid > line.lo && mid < line.hi;
        addStraight(pair, line, fromBelow, toBelow, dips, rootLo, rootHi);
    }

    // A parabola between a point and a segment: the place at clearance t on one branch of it.
    void parabolaEdge(std::size_t pair, const Edge& e, bool fromBelow, bool toBelow)
    {
        const Vertex* v0 = e.vertex0();
        const Vertex* v1 = e.vertex1();
        if (!v0 || !v1) return;
        const VDSiteRef left = siteOf(s, *e.cell()), right = siteOf(s, *e.twin()->cell());
        const VDSiteRef& point = left.kind == VD_SITE_POINT ? left : right;
        const VDSiteRef& segment = left.kind == VD_SITE_POINT ? right : left;
        const VDSegment& seg = s.tables.segments[static_cast<std::size_t>(segment.index)];
        const Pt p = pointAt(s, point.index);
        double a = seg.a, b = seg.b;
        double dist = a * p.x + b * p.y + seg.c;
        if (dist < 0) a = -a, b = -b, dist = -dist;
        if (!(dist > 0.0)) return;
        const Pt foot{p.x - dist * a, p.y - dist * b};
        auto branch = [&](const Vertex* v) {
            const Pt q = vertexAt(s, v);
            const double l = b * (q.x - p.x) - a * (q.y - p.y);
            return (l > 0) - (l < 0);
        };
        auto at = [&](int side) {
            const double w = std::sqrt(std::max(0.0, dist * (2 * t - dist)));
            return Pt{foot.x + t * a + side * w * b, foot.y + t * b - side * w * a};
        };
        int s0 = branch(v0), s1 = branch(v1);
        if (s0 == 0) s0 = s1;
        if (s1 == 0) s1 = s0;
        if (s0 == s1) {
            if (fromBelow != toBelow) add(pair, at(s0), fromBelow ? 1 : 0);
        } else if (fromBelow && !toBelow) {
            add(pair, at(s1), 1);
        } else if (!fromBelow && toBelow) {
            add(pair, at(s0), 0);
        } else if (!fromBelow && !toBelow && dist / 2 < t) {
            // Through the apex, whose clearance is dist / 2.
            add(pair, at(s0), 0);
            add(pair, at(s1), 1);
        }
    }

    void findCrossings()
    {
        const auto& edges = d.edges();
        pairCrossings.assign(edges.size() + 1, -1);
        for (std::size_t k = 0; k + 1 < edges.size(); k += 2) {
            const Edge& e = edges[k];
            const bool fromBelow = below(e.vertex0()), toBelow = below(e.vertex1());
            if (e.is_curved())
                parabolaEdge(k / 2, e, fromBelow, toBelow);
            else
                straightEdge(k / 2, e, fromBelow, toBelow);
        }
    }

    // Links every crossing into the part below t to the crossing before it on its cell's boundary.
    void linkPieces()
    {
        std::vector<std::pair<int, int>> walk; // crossing, 1 when rising along this cell's boundary
        const auto& cells = d.cells();
        for (std::size_t c = 0; c < cells.size(); ++c) {
            const Edge* first = cells[c].incident_edge();
            if (!first) continue;
            walk.clear();
            const Edge* h = first;
            std::size_t guard = 0;
            do {
                const std::size_t index = edgeIndex(d, h);
                const int* slots = &pairCrossings[2 * (index / 2)];
                const bool even = index % 2 == 0;
                for (int i = 0; i < 2; ++i) {
                    const int id = slots[even ? i : 1 - i];
                    if (id >= 0) walk.push_back({id, even ? crossings[id].risingEven : 1 - crossings[id].risingEven});
                }
                h = h->next();
            } while (h && h != first && ++guard <= d.edges().size());
            const std::size_t n = walk.size();
            for (std::size_t i = 0; i < n; ++i) {
                if (walk[i].second) continue;
                const auto& before = walk[(i + n - 1) % n];
                if (!before.second || before.first == walk[i].first) continue;
                crossings[walk[i].first].next = before.first;
                crossings[walk[i].first].cell = static_cast<int>(c);
            }
        }
    }

    // Which side of the sites a place about a point lies on, from the segments meeting there: +1 left, -1 right,
    // 0 when they do not agree (an open end) or there are none (a lone point).
    int sideAtPoint(int point, double angle) const
    {
        const std::vector<Ray>& rays = s.rays[static_cast<std::size_t>(point)];
        if (rays.empty()) return 0;
        auto it = std::upper_bound(rays.begin(), rays.end(), angle, [](double a, const Ray& r) { return a < r.angle; });
        const Ray& anticlockwise = it == rays.end() ? rays.front() : *it;
        const Ray& clockwise = it == rays.begin() ? rays.back() : *(it - 1);
        const int fromClockwise = clockwise.outgoing ? 1 : -1;
        const int fromAnticlockwise = anticlockwise.outgoing ? -1 : 1;
        return fromClockwise == fromAnticlockwise ? fromClockwise : 0;
    }

    // The element a piece becomes, and the side it lies on.
    VDOffsetElement element(int from, int* side) const
    {
        const Crossing& x = crossings[from];
        const Pt end = crossings[x.next].at;
        const VDSiteRef site = siteOf(s, d.cells()[static_cast<std::size_t>(x.cell)]);
        if (site.kind == VD_SITE_SEGMENT) {
            const VDSegment& seg = s.tables.segments[static_cast<std::size_t>(site.index)];
            const Pt a = pointAt(s, seg.i1), b = pointAt(s, seg.i2);
            const double cross = (b.x - a.x) * (x.at.y - a.y) - (b.y - a.y) * (x.at.x - a.x);
            *side = (cross > 0) - (cross < 0);
            return {site.index, VD_OFF_LINE, x.at.x, x.at.y};
        }
        const Pt p = pointAt(s, site.index);
        const double from0 = std::atan2(x.at.y - p.y, x.at.x - p.x);
        double sweep = from0 - std::atan2(end.y - p.y, end.x - p.x);
        sweep = std::fmod(sweep + 4 * kPi, 2 * kPi);
        // Where segments meet, a cell spans half a turn at most: a sweep near a full turn is a vanishing piece
        // whose ends crossed over in rounding.
        if (!s.rays[static_cast<std::size_t>(site.index)].empty() && sweep > 1.5 * kPi) {
            *side = 0;
            return {-1, VD_OFF_LINE, x.at.x, x.at.y};
        }
        double middle = from0 - sweep / 2;
        if (middle <= -kPi) middle += 2 * kPi;
        *side = sideAtPoint(site.index, middle);
        return {site.index, VD_OFF_POINT_ARC, x.at.x, x.at.y};
    }

    void emitCurves(int leftSide, int rightSide)
    {
        std::vector<char> seen(crossings.size(), 0);
        std::vector<VDOffsetElement> curve;
        for (std::size_t start = 0; start < crossings.size(); ++start) {
            if (seen[start] || crossings[start].next < 0) continue;
            curve.clear();
            bool closed = false, onLeft = false, onRight = false;
            int x = static_cast<int>(start);
            while (!seen[static_cast<std::size_t>(x)] && crossings[x].next >= 0) {
                seen[static_cast<std::size_t>(x)] = 1;
                int side = 0;
                curve.push_back(element(x, &side));
                onLeft |= side > 0;
                onRight |= side < 0;
                x = crossings[x].next;
                if (x == static_cast<int>(start)) {
                    closed = true;
                    break;
                }
            }
            if (!closed || (onLeft && !leftSide) || (onRight && !rightSide)) continue;
            const int first = static_cast<int>(s.tables.elements.size());
            s.tables.elements.insert(s.tables.elements.end(), curve.begin(), curve.end());
            s.tables.curves.push_back({first, static_cast<int>(s.tables.elements.size()) - 1});
        }
    }

    // A lone point whose cell holds the whole circle of radius t: one element about it.
    void emitCircles()
    {
        const auto& cells = d.cells();
        for (const Cell& cell : cells) {
            if (!cell.contains_point() || cell.source_category() != boost::polygon::SOURCE_CATEGORY_SINGLE_POINT)
                continue;
            const Edge* first = cell.incident_edge();
            if (!first && cells.size() > 1) continue;
            bool crossed = false, belowSeen = false;
            const Edge* h = first;
            std::size_t guard = 0;
            while (h) {
                const std::size_t index = edgeIndex(d, h);
                crossed |= pairCrossings[2 * (index / 2)] >= 0;
                belowSeen |= below(h->vertex0());
                h = h->next();
                if (h == first || ++guard > d.edges().size()) break;
            }
            if (crossed || belowSeen) continue;
            const VDSiteRef site = siteOf(s, cell);
            const Pt p = pointAt(s, site.index);
            const int at = static_cast<int>(s.tables.elements.size());
            s.tables.elements.push_back({site.index, VD_OFF_POINT_ARC, p.x + t, p.y});
            s.tables.curves.push_back({at, at});
        }
    }
};

} // namespace

void traceOffsets(State& s, double t, int leftSide, int rightSide)
{
    if (!leftSide && !rightSide) return;
    Tracer tracer{s, *s.diagram, t, {}, {}};
    tracer.findCrossings();
    tracer.linkPieces();
    tracer.emitCurves(leftSide, rightSide);
    tracer.emitCircles();
}

} // namespace vdkit
