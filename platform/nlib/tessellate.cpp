// Tessellation of trimmed surfaces. Every loop becomes a polygon in (u, v) whose pieces lie within tol1 of their
// curves on the surface; points nearer than tol3 become one point, so loops that meet share their point. After the
// loops are checked (no crossing, no collapse, holes inside their outer loop and apart), each hole is bridged into
// its outer polygon and the weakly simple polygon that results is ear-clipped. Triangles then go through
// longest-edge bisection along their longest-edge propagation path (Rivara), which splits a triangle only together
// with the neighbour sharing that edge, so the mesh stays conforming while it is refined to tol2.
//
// Scratch lives in vectors; only the results go onto the caller's stack.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/nlib/nlib_alloc.h"
#include "platform/nlib/nlib_detail.h"
#include "platform/nlib/nlib_tess.h"

// A triangle table (third set) or an edge table (third null), on the stack of the tessellation.
struct NlibTessellation {
    int32_t h;   // highest item index
    int* first;  // first point of each item, 0..h
    int* second; // second point
    int* third;  // third point of a triangle; null for edges
};

namespace {

using nlib_detail::CurveView;
using nlib_detail::SurfaceView;

// Limits that keep a hostile tolerance or curve from exhausting memory: past them the tessellation fails.
constexpr int kMaxPoints = 1 << 22;
constexpr int kMaxTriangles = 1 << 23;
// Halvings of one curve piece; a piece this short is taken as it is.
constexpr int kMaxCurveDepth = 40;

struct UV {
    double u, v;
};

double cross(const UV& a, const UV& b, const UV& c) { return (b.u - a.u) * (c.v - a.v) - (b.v - a.v) * (c.u - a.u); }

double distance(const NlibPoint& a, const NlibPoint& b) { return std::hypot(a.x - b.x, a.y - b.y, a.z - b.z); }

// Distance from p to the segment a-b.
double segmentDistance(const NlibPoint& p, const NlibPoint& a, const NlibPoint& b)
{
    const double dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
    const double len2 = dx * dx + dy * dy + dz * dz;
    double t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy + (p.z - a.z) * dz) / len2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return distance(p, {a.x + t * dx, a.y + t * dy, a.z + t * dz});
}

// Turns whose sine is below this count as straight: points evaluated along one straight trim stray from their line
// by rounding alone, and an ear taken there would be a sliver with a point on its long side.
constexpr double kFlatSine = 1e-10;

// True when a, b, c turn left by more than rounding.
bool leftTurn(const UV& a, const UV& b, const UV& c)
{
    return cross(a, b, c) > kFlatSine * std::hypot(b.u - a.u, b.v - a.v) * std::hypot(c.u - b.u, c.v - b.v);
}

// True when p lies inside the counter-clockwise triangle a, b, c, on its sides, or off them by no more than rounding.
bool inTriangle(const UV& a, const UV& b, const UV& c, const UV& p)
{
    const UV* corners[3] = {&a, &b, &c};
    for (int k = 0; k < 3; ++k) {
        const UV &s = *corners[k], &e = *corners[(k + 1) % 3];
        const double slack = kFlatSine * std::hypot(e.u - s.u, e.v - s.v) * std::hypot(p.u - s.u, p.v - s.v);
        if (cross(s, e, p) < -slack) return false;
    }
    return true;
}

bool samePlace(const UV& a, const UV& b) { return a.u == b.u && a.v == b.v; }

// Everything one tessellation builds before it hands the result out.
class Tessellator {
public:
    Tessellator(const SurfaceView& s, double tol1, double tol2, double tol3)
        : s_(s), tol1_(tol1), tol2_(tol2), tol3_(tol3)
    {
        umin_ = s.U[s.p];
        umax_ = s.U[s.mu - s.p];
        vmin_ = s.V[s.q];
        vmax_ = s.V[s.mv - s.q];
        const double extent = std::max(
            {umax_ - umin_, vmax_ - vmin_, std::fabs(umin_), std::fabs(umax_), std::fabs(vmin_), std::fabs(vmax_)});
        cell_ = std::max({tol3, extent * 1e-14, 1e-300});
        tiny_ = std::max(umax_ - umin_, vmax_ - vmin_) * 1e-13;
    }

    // A loop of the curves as point indices; false when a curve is malformed or the points run out.
    bool addLoop(NlibCurve* const* curves, int hCurves, std::vector<int>* loop)
    {
        for (int k = 0; k <= hCurves; ++k) {
            CurveView c;
            if (!curves[k] || !nlib_detail::viewOf(curves[k], &c)) return false;
            if (!polygonise(c, loop)) return false;
        }
        while (loop->size() > 1 && loop->back() == loop->front()) loop->pop_back();
        return true;
    }

    // Orients the loops of one region (outer counter-clockwise, holes clockwise); false when one collapses.
    bool orient(std::vector<std::vector<int>>& region)
    {
        for (size_t k = 0; k < region.size(); ++k) {
            std::vector<int>& loop = region[k];
            if (loop.size() < 3) return false;
            double area = 0, perimeter = 0;
            for (size_t i = 0; i < loop.size(); ++i) {
                const UV& a = uv_[loop[i]];
                const UV& b = uv_[loop[(i + 1) % loop.size()]];
                area += a.u * b.v - b.u * a.v;
                perimeter += std::hypot(b.u - a.u, b.v - a.v);
            }
            area *= 0.5;
            // A loop narrower than the merge distance has collapsed.
            if (!(std::fabs(area) > 0) || 2 * std::fabs(area) / perimeter < tol3_) return false;
            if ((k == 0) != (area > 0)) std::reverse(loop.begin(), loop.end());
        }
        return true;
    }

    // False when two pieces of any loops cross, touch away from a shared point, or run along each other.
    bool loopsApart(const std::vector<std::vector<std::vector<int>>>& regions) const
    {
        struct Piece {
            int a, b;
            double lo, hi;
        };
        std::vector<Piece> pieces;
        for (const auto& region : regions)
            for (const auto& loop : region)
                for (size_t i = 0; i < loop.size(); ++i) {
                    const int a = loop[i], b = loop[(i + 1) % loop.size()];
                    pieces.push_back({a, b, std::min(uv_[a].u, uv_[b].u), std::max(uv_[a].u, uv_[b].u)});
                }
        std::sort(pieces.begin(), pieces.end(), [](const Piece& x, const Piece& y) { return x.lo < y.lo; });
        for (size_t i = 0; i < pieces.size(); ++i)
            for (size_t j = i + 1; j < pieces.size() && pieces[j].lo <= pieces[i].hi; ++j)
                if (meet(pieces[i].a, pieces[i].b, pieces[j].a, pieces[j].b)) return false;
        return true;
    }

    // False when a hole lies outside its outer loop or inside another hole, or an outer loop inside another.
    bool nestingSound(const std::vector<std::vector<std::vector<int>>>& regions) const
    {
        for (size_t r = 0; r < regions.size(); ++r) {
            const auto& region = regions[r];
            for (size_t h = 1; h < region.size(); ++h) {
                if (insideOf(region[h], region[0]) != 1) return false;
                for (size_t g = 1; g < region.size(); ++g)
                    if (g != h && insideOf(region[h], region[g]) == 1) return false;
            }
            for (size_t o = 0; o < regions.size(); ++o)
                if (o != r && insideOf(region[0], regions[o][0]) == 1) return false;
        }
        return true;
    }

    // Bridges the holes into the outer polygon and ear-clips it; false when no ear is left to clip.
    bool triangulate(const std::vector<std::vector<int>>& region)
    {
        nodes_.clear();
        int start = makeRing(region[0]);
        std::vector<size_t> order;
        for (size_t h = 1; h < region.size(); ++h) order.push_back(h);
        std::sort(order.begin(), order.end(), [&](size_t x, size_t y) {
            const UV a = uv_[rightmost(region[x])], b = uv_[rightmost(region[y])];
            return a.u > b.u || (a.u == b.u && a.v > b.v);
        });
        for (size_t h : order)
            if (!bridge(start, region[h])) return false;
        return clipEars(start);
    }

    // Splits triangles until each lies within tol2 of the surface; false when the triangle limit is reached.
    bool refine()
    {
        if (!linkNeighbours()) return false;
        std::vector<int> queue;
        for (int t = 0; t < static_cast<int>(tris_.size()); ++t) queue.push_back(t);
        std::vector<int> changed;
        while (!queue.empty()) {
            const int t = queue.back();
            queue.pop_back();
            if (!needsSplit(t)) continue;
            changed.clear();
            if (!splitAlongPath(t, &changed)) return false;
            queue.insert(queue.end(), changed.begin(), changed.end());
        }
        return true;
    }

    // Hands out points, triangles and edges on the stack; false (nothing kept) without memory.
    bool handOut(double** u, double** v, int* hPoints, NlibTessellation** triangulation, NlibTessellation** companion,
                 NlibStack* stack) const
    {
        const int nPoints = static_cast<int>(uv_.size()), nTris = static_cast<int>(tris_.size());
        int nEdges = 0;
        for (int t = 0; t < nTris; ++t)
            for (int k = 0; k < 3; ++k)
                if (tris_[t].nb[k] < t) ++nEdges;
        double* us = S_getr1d(nPoints - 1, stack);
        double* vs = S_getr1d(nPoints - 1, stack);
        NlibTessellation* tri = makeTable(nTris - 1, true, stack);
        NlibTessellation* edges = makeTable(nEdges - 1, false, stack);
        if (!us || !vs || !tri || !edges) {
            nlib_detail::releaseBlock(stack, NLIB_CHAIN_DOUBLES, us);
            nlib_detail::releaseBlock(stack, NLIB_CHAIN_DOUBLES, vs);
            releaseTable(tri, stack);
            releaseTable(edges, stack);
            return false;
        }
        for (int i = 0; i < nPoints; ++i) {
            us[i] = uv_[i].u;
            vs[i] = uv_[i].v;
        }
        int e = 0;
        for (int t = 0; t < nTris; ++t) {
            const Tri& x = tris_[t];
            tri->first[t] = x.v[0];
            tri->second[t] = x.v[1];
            tri->third[t] = x.v[2];
            for (int k = 0; k < 3; ++k)
                if (x.nb[k] < t) {
                    edges->first[e] = x.v[k];
                    edges->second[e] = x.v[(k + 1) % 3];
                    ++e;
                }
        }
        *u = us;
        *v = vs;
        *hPoints = nPoints - 1;
        *triangulation = tri;
        *companion = edges;
        return true;
    }

    static NlibTessellation* makeTable(int h, bool triangles, NlibStack* stack)
    {
        if (h < 0) return nullptr;
        auto* table = static_cast<NlibTessellation*>(
            nlib_detail::allocBlock(stack, NLIB_CHAIN_FIRST_SPARE, sizeof(NlibTessellation)));
        if (!table) return nullptr;
        table->h = h;
        table->first = S_geti1d(h, stack);
        table->second = S_geti1d(h, stack);
        table->third = triangles ? S_geti1d(h, stack) : nullptr;
        if (!table->first || !table->second || (triangles && !table->third)) {
            releaseTable(table, stack);
            return nullptr;
        }
        return table;
    }

    static void releaseTable(NlibTessellation* table, NlibStack* stack)
    {
        if (!table) return;
        nlib_detail::releaseBlock(stack, NLIB_CHAIN_INTS, table->first);
        nlib_detail::releaseBlock(stack, NLIB_CHAIN_INTS, table->second);
        nlib_detail::releaseBlock(stack, NLIB_CHAIN_INTS, table->third);
        nlib_detail::releaseBlock(stack, NLIB_CHAIN_FIRST_SPARE, table);
    }

private:
    struct Node {
        int point;
        int prev, next;
    };
    // Edge k joins v[k] and v[(k + 1) % 3]; nb[k] is the triangle across it, -1 on the boundary.
    struct Tri {
        int v[3];
        int nb[3];
    };

    // ---- Points ----

    UV clampUV(UV p) const { return {std::clamp(p.u, umin_, umax_), std::clamp(p.v, vmin_, vmax_)}; }

    NlibPoint surfaceAt(const UV& p) const { return nlib_detail::euclidean(nlib_detail::surfacePoint(s_, p.u, p.v)); }

    long long cellOf(double x) const { return static_cast<long long>(std::floor(x / cell_)); }

    static unsigned long long keyOf(long long i, long long j)
    {
        return static_cast<unsigned long long>(i) * 0x9E3779B97F4A7C15ull ^ static_cast<unsigned long long>(j);
    }

    // The index of a point nearer than tol3 (or at the same place), else of a new point; -1 past the limit.
    int pointAt(const UV& p)
    {
        const long long ci = cellOf(p.u), cj = cellOf(p.v);
        int found = -1;
        for (long long i = ci - 1; i <= ci + 1 && found < 0; ++i)
            for (long long j = cj - 1; j <= cj + 1 && found < 0; ++j) {
                auto it = grid_.find(keyOf(i, j));
                if (it == grid_.end()) continue;
                for (int k : it->second) {
                    const double d = std::hypot(uv_[k].u - p.u, uv_[k].v - p.v);
                    if (d < tol3_ || d == 0) {
                        found = k;
                        break;
                    }
                }
            }
        if (found >= 0) return found;
        if (static_cast<int>(uv_.size()) >= kMaxPoints) return -1;
        uv_.push_back(p);
        xyz_.push_back(surfaceAt(p));
        grid_[keyOf(ci, cj)].push_back(static_cast<int>(uv_.size()) - 1);
        return static_cast<int>(uv_.size()) - 1;
    }

    bool append(const UV& p, std::vector<int>* loop)
    {
        const int k = pointAt(p);
        if (k < 0) return false;
        if (loop->empty() || loop->back() != k) loop->push_back(k);
        return true;
    }

    // ---- Loops ----

    UV curveUV(const CurveView& c, double t) const
    {
        const NlibPoint p = nlib_detail::euclidean(nlib_detail::curvePoint(c, t));
        return clampUV({p.x, p.y});
    }

    // Appends the curve's polygon, start and end included, halving each piece until the curve on the surface
    // lies within tol1 of the piece's chord at its quarter points.
    bool polygonise(const CurveView& c, std::vector<int>* loop)
    {
        std::vector<double> breaks;
        for (int k = c.p; k <= c.m - c.p; ++k)
            if (breaks.empty() || c.U[k] > breaks.back()) breaks.push_back(c.U[k]);
        if (breaks.size() < 2) return false;
        // Curved spans start as two pieces, so that a symmetric span cannot hide its bulge from the midpoint.
        const int first = c.p == 1 ? 1 : 2;
        if (!append(curveUV(c, breaks[0]), loop)) return false;
        struct Piece {
            double t0, t1;
            int depth;
        };
        std::vector<Piece> todo;
        for (size_t s = 0; s + 1 < breaks.size(); ++s) {
            for (int k = first - 1; k >= 0; --k) {
                const double a = breaks[s], b = breaks[s + 1];
                const double t0 = k == 0 ? a : a + (b - a) * k / first;
                const double t1 = k + 1 == first ? b : a + (b - a) * (k + 1) / first;
                todo.push_back({t0, t1, 0});
            }
            while (!todo.empty()) {
                const Piece piece = todo.back();
                todo.pop_back();
                if (piece.depth < kMaxCurveDepth && !withinTol1(c, piece.t0, piece.t1)) {
                    const double mid = 0.5 * (piece.t0 + piece.t1);
                    todo.push_back({mid, piece.t1, piece.depth + 1});
                    todo.push_back({piece.t0, mid, piece.depth + 1});
                    continue;
                }
                if (!append(curveUV(c, piece.t1), loop)) return false;
            }
        }
        return true;
    }

    bool withinTol1(const CurveView& c, double t0, double t1) const
    {
        const NlibPoint a = surfaceAt(curveUV(c, t0)), b = surfaceAt(curveUV(c, t1));
        for (double f : {0.25, 0.5, 0.75})
            if (segmentDistance(surfaceAt(curveUV(c, t0 + f * (t1 - t0))), a, b) > tol1_) return false;
        return true;
    }

    // True when pieces a-b and c-d meet other than at one shared end.
    bool meet(int a, int b, int c, int d) const
    {
        if ((a == c && b == d) || (a == d && b == c)) return true;
        int shared = -1, p = -1, q = -1;
        if (a == c || a == d) shared = a, p = b, q = a == c ? d : c;
        if (b == c || b == d) shared = b, p = a, q = b == c ? d : c;
        if (shared >= 0) {
            // Two pieces from one point meet elsewhere only when they run the same way along one line.
            const UV &o = uv_[shared], &x = uv_[p], &y = uv_[q];
            return cross(o, x, y) == 0 && (x.u - o.u) * (y.u - o.u) + (x.v - o.v) * (y.v - o.v) > 0;
        }
        const UV &A = uv_[a], &B = uv_[b], &C = uv_[c], &D = uv_[d];
        const double o1 = cross(A, B, C), o2 = cross(A, B, D), o3 = cross(C, D, A), o4 = cross(C, D, B);
        if (((o1 > 0 && o2 < 0) || (o1 < 0 && o2 > 0)) && ((o3 > 0 && o4 < 0) || (o3 < 0 && o4 > 0))) return true;
        return (o1 == 0 && onSegment(A, B, C)) || (o2 == 0 && onSegment(A, B, D)) || (o3 == 0 && onSegment(C, D, A)) ||
               (o4 == 0 && onSegment(C, D, B));
    }

    static bool onSegment(const UV& a, const UV& b, const UV& p)
    {
        return std::min(a.u, b.u) <= p.u && p.u <= std::max(a.u, b.u) && std::min(a.v, b.v) <= p.v &&
               p.v <= std::max(a.v, b.v);
    }

    // 1 when a point of `loop` that is not a point of `other` lies inside `other`, 0 when outside, -1 when every
    // point is shared.
    int insideOf(const std::vector<int>& loop, const std::vector<int>& other) const
    {
        for (int k : loop) {
            if (std::find(other.begin(), other.end(), k) != other.end()) continue;
            const UV& p = uv_[k];
            bool in = false;
            for (size_t i = 0, j = other.size() - 1; i < other.size(); j = i++) {
                const UV &a = uv_[other[i]], &b = uv_[other[j]];
                if ((a.v > p.v) != (b.v > p.v) && p.u < (b.u - a.u) * (p.v - a.v) / (b.v - a.v) + a.u) in = !in;
            }
            return in ? 1 : 0;
        }
        return -1;
    }

    int rightmost(const std::vector<int>& loop) const
    {
        int best = loop[0];
        for (int k : loop)
            if (uv_[k].u > uv_[best].u || (uv_[k].u == uv_[best].u && uv_[k].v > uv_[best].v)) best = k;
        return best;
    }

    // ---- Polygon rings ----

    int newNode(int point)
    {
        nodes_.push_back({point, -1, -1});
        return static_cast<int>(nodes_.size()) - 1;
    }

    int makeRing(const std::vector<int>& loop)
    {
        const int first = static_cast<int>(nodes_.size());
        const int n = static_cast<int>(loop.size());
        for (int i = 0; i < n; ++i) {
            const int k = newNode(loop[i]);
            nodes_[k].prev = first + (i + n - 1) % n;
            nodes_[k].next = first + (i + 1) % n;
        }
        return first;
    }

    const UV& at(int node) const { return uv_[nodes_[node].point]; }

    // True when the point lies in the polygon's inside right at the node (its sector).
    bool locallyInside(int node, const UV& p) const
    {
        const UV &a = at(nodes_[node].prev), &o = at(node), &b = at(nodes_[node].next);
        if (cross(a, o, b) >= 0) return cross(a, o, p) > 0 && cross(o, b, p) > 0;
        return cross(a, o, p) > 0 || cross(o, b, p) > 0;
    }

    // Splices the hole into the polygon through a bridge from its rightmost point, or through a point both share.
    bool bridge(int start, const std::vector<int>& hole)
    {
        const int ring = makeRing(hole);
        const int n = static_cast<int>(hole.size());
        std::vector<int> polygon;
        int node = start;
        do {
            polygon.push_back(node);
            node = nodes_[node].next;
        } while (node != start);
        // A hole touching the polygon at a shared point joins it there, without a bridge.
        for (int i = 0; i < n; ++i) {
            const int m = ring + i;
            for (int p : polygon) {
                if (nodes_[p].point != nodes_[m].point) continue;
                const UV &a = at(nodes_[m].next), &b = at(m);
                if (!locallyInside(p, {0.5 * (a.u + b.u), 0.5 * (a.v + b.v)})) continue;
                splice(p, m, false);
                return true;
            }
        }
        int m = ring;
        for (int i = 0; i < n; ++i)
            if (at(ring + i).u > at(m).u || (at(ring + i).u == at(m).u && at(ring + i).v > at(m).v)) m = ring + i;
        const UV M = at(m);
        // The nearest crossing of the ray from M towards +u with the polygon.
        double best = INFINITY;
        int candidate = -1;
        for (int a : polygon) {
            const int b = nodes_[a].next;
            const UV &A = at(a), &B = at(b);
            if (A.v == B.v || (A.v > M.v) == (B.v > M.v)) {
                if (A.v == M.v && A.u >= M.u && A.u < best) best = A.u, candidate = a;
                continue;
            }
            const double x = A.u + (M.v - A.v) * (B.u - A.u) / (B.v - A.v);
            if (x >= M.u && x < best) best = x, candidate = A.u > B.u ? a : b;
        }
        if (candidate < 0) return false;
        const UV I{best, M.v};
        const UV P = at(candidate);
        // A polygon point inside the triangle M, I, P would hide P: take the one seen at the smallest angle.
        int chosen = -1;
        double bestTan = INFINITY;
        for (int p : polygon) {
            const UV& Q = at(p);
            if (Q.u < M.u) continue;
            const bool inside = samePlace(Q, P) || (P.v >= M.v ? inTriangle(M, I, P, Q) : inTriangle(M, P, I, Q));
            if (!inside || !locallyInside(p, M)) continue;
            const double tan = Q.u > M.u ? std::fabs(Q.v - M.v) / (Q.u - M.u) : INFINITY;
            if (chosen < 0 || tan < bestTan || (tan == bestTan && Q.u > at(chosen).u)) chosen = p, bestTan = tan;
        }
        if (chosen < 0) return false;
        splice(chosen, m, true);
        return true;
    }

    // Joins the hole ring at m into the polygon at p: p, m, the hole round to m again, back to p. Without a
    // bridge the two share a point and are joined once.
    void splice(int p, int m, bool withBridge)
    {
        const int pNext = nodes_[p].next, mPrev = nodes_[m].prev;
        if (!withBridge) {
            // p's point is m's point: p, the hole after m round to m's predecessor, m, then on.
            nodes_[p].next = nodes_[m].next;
            nodes_[nodes_[m].next].prev = p;
            nodes_[mPrev].next = m;
            nodes_[m].prev = mPrev;
            nodes_[m].next = pNext;
            nodes_[pNext].prev = m;
            return;
        }
        const int p2 = newNode(nodes_[p].point), m2 = newNode(nodes_[m].point);
        nodes_[p].next = m;
        nodes_[m].prev = p;
        nodes_[mPrev].next = m2;
        nodes_[m2].prev = mPrev;
        nodes_[m2].next = p2;
        nodes_[p2].prev = m2;
        nodes_[p2].next = pNext;
        nodes_[pNext].prev = p2;
    }

    bool isEar(int node) const
    {
        const int pa = nodes_[node].prev, pc = nodes_[node].next;
        const UV &a = at(pa), &b = at(node), &c = at(pc);
        if (!leftTurn(a, b, c)) return false;
        for (int p = nodes_[pc].next; p != pa; p = nodes_[p].next) {
            const UV& q = at(p);
            if (samePlace(q, a) || samePlace(q, b) || samePlace(q, c)) continue;
            // Only a point that is not strictly convex can lie inside an ear of a simple polygon.
            if (leftTurn(at(nodes_[p].prev), q, at(nodes_[p].next))) continue;
            if (inTriangle(a, b, c, q)) return false;
        }
        return true;
    }

    bool clipEars(int start)
    {
        int count = 1;
        for (int k = nodes_[start].next; k != start; k = nodes_[k].next) ++count;
        int node = start, misses = 0;
        while (count > 3) {
            if (misses > count) return false;
            const int prev = nodes_[node].prev, next = nodes_[node].next;
            if (!isEar(node)) {
                node = next;
                ++misses;
                continue;
            }
            tris_.push_back({{nodes_[prev].point, nodes_[node].point, nodes_[next].point}, {-1, -1, -1}});
            nodes_[prev].next = next;
            nodes_[next].prev = prev;
            --count;
            misses = 0;
            node = next;
        }
        const int prev = nodes_[node].prev, next = nodes_[node].next;
        if (!leftTurn(at(prev), at(node), at(next))) return false;
        tris_.push_back({{nodes_[prev].point, nodes_[node].point, nodes_[next].point}, {-1, -1, -1}});
        return static_cast<int>(tris_.size()) <= kMaxTriangles;
    }

    // ---- Refinement ----

    static unsigned long long edgeKey(int a, int b)
    {
        return static_cast<unsigned long long>(static_cast<uint32_t>(a)) << 32 | static_cast<uint32_t>(b);
    }

    bool linkNeighbours()
    {
        std::unordered_map<unsigned long long, int> directed;
        for (int t = 0; t < static_cast<int>(tris_.size()); ++t)
            for (int k = 0; k < 3; ++k)
                if (!directed.emplace(edgeKey(tris_[t].v[k], tris_[t].v[(k + 1) % 3]), t).second) return false;
        for (int t = 0; t < static_cast<int>(tris_.size()); ++t)
            for (int k = 0; k < 3; ++k) {
                auto it = directed.find(edgeKey(tris_[t].v[(k + 1) % 3], tris_[t].v[k]));
                tris_[t].nb[k] = it == directed.end() ? -1 : it->second;
            }
        return true;
    }

    // Largest distance of the surface from the flat triangle at sample points, stopping once past tol2.
    bool needsSplit(int t) const
    {
        static constexpr double kSamples[][3] = {{0.5, 0.5, 0},
                                                 {0, 0.5, 0.5},
                                                 {0.5, 0, 0.5},
                                                 {1.0 / 3, 1.0 / 3, 1.0 / 3},
                                                 {2.0 / 3, 1.0 / 6, 1.0 / 6},
                                                 {1.0 / 6, 2.0 / 3, 1.0 / 6},
                                                 {1.0 / 6, 1.0 / 6, 2.0 / 3}};
        const Tri& x = tris_[t];
        const UV &a = uv_[x.v[0]], &b = uv_[x.v[1]], &c = uv_[x.v[2]];
        const NlibPoint &A = xyz_[x.v[0]], &B = xyz_[x.v[1]], &C = xyz_[x.v[2]];
        if (longestUV(x) <= tiny_) return false;
        for (const auto& w : kSamples) {
            const UV p{w[0] * a.u + w[1] * b.u + w[2] * c.u, w[0] * a.v + w[1] * b.v + w[2] * c.v};
            const NlibPoint flat{w[0] * A.x + w[1] * B.x + w[2] * C.x, w[0] * A.y + w[1] * B.y + w[2] * C.y,
                                 w[0] * A.z + w[1] * B.z + w[2] * C.z};
            if (distance(surfaceAt(clampUV(p)), flat) > tol2_) return true;
        }
        return false;
    }

    double longestUV(const Tri& x) const
    {
        double best = 0;
        for (int k = 0; k < 3; ++k) {
            const UV &a = uv_[x.v[k]], &b = uv_[x.v[(k + 1) % 3]];
            best = std::max(best, std::hypot(b.u - a.u, b.v - a.v));
        }
        return best;
    }

    // Edges ordered by length on the surface, then in (u, v), then by their points: a strict order, so that the
    // propagation path ends.
    bool longer(int a, int b, int c, int d) const
    {
        const double l1 = distance(xyz_[a], xyz_[b]), l2 = distance(xyz_[c], xyz_[d]);
        if (l1 != l2) return l1 > l2;
        const double m1 = std::hypot(uv_[a].u - uv_[b].u, uv_[a].v - uv_[b].v);
        const double m2 = std::hypot(uv_[c].u - uv_[d].u, uv_[c].v - uv_[d].v);
        if (m1 != m2) return m1 > m2;
        const auto key1 = std::minmax(a, b), key2 = std::minmax(c, d);
        return key1 > key2;
    }

    int longestEdge(int t) const
    {
        const Tri& x = tris_[t];
        int best = 0;
        for (int k = 1; k < 3; ++k)
            if (longer(x.v[k], x.v[(k + 1) % 3], x.v[best], x.v[(best + 1) % 3])) best = k;
        return best;
    }

    int edgeTowards(int t, int neighbour) const
    {
        for (int k = 0; k < 3; ++k)
            if (tris_[t].nb[k] == neighbour) return k;
        return -1;
    }

    void relink(int t, int from, int to)
    {
        if (t < 0) return;
        for (int& n : tris_[t].nb)
            if (n == from) n = to;
    }

    // Splits t along its longest-edge propagation path: the neighbour across t's longest edge is split first
    // until the two share their longest edge, which is then halved in both.
    bool splitAlongPath(int t, std::vector<int>* changed)
    {
        std::vector<int> path{t};
        while (!path.empty()) {
            const int top = path.back();
            const int k = longestEdge(top);
            const int n = tris_[top].nb[k];
            if (n >= 0 && longestEdge(n) != edgeTowards(n, top)) {
                path.push_back(n);
                continue;
            }
            if (!bisect(top, k, changed)) return false;
            path.pop_back();
        }
        return true;
    }

    // Halves edge k of t and, when it has one, the neighbour across it at the same new point.
    bool bisect(int t, int k, std::vector<int>* changed)
    {
        const int n = tris_[t].nb[k];
        const int total = static_cast<int>(tris_.size()) + (n >= 0 ? 2 : 1);
        if (total > kMaxTriangles || static_cast<int>(uv_.size()) >= kMaxPoints) return false;
        const Tri T = tris_[t];
        const int a = T.v[k], b = T.v[(k + 1) % 3], c = T.v[(k + 2) % 3];
        const int nbc = T.nb[(k + 1) % 3], nca = T.nb[(k + 2) % 3];
        const UV mid{0.5 * (uv_[a].u + uv_[b].u), 0.5 * (uv_[a].v + uv_[b].v)};
        const int m = static_cast<int>(uv_.size());
        uv_.push_back(mid);
        xyz_.push_back(surfaceAt(clampUV(mid)));
        const int t2 = static_cast<int>(tris_.size());
        const int n2 = n >= 0 ? t2 + 1 : -1;
        tris_.push_back({});
        if (n >= 0) tris_.push_back({});
        tris_[t] = {{a, m, c}, {n2, t2, nca}};
        tris_[t2] = {{m, b, c}, {n, nbc, t}};
        relink(nbc, t, t2);
        changed->push_back(t);
        changed->push_back(t2);
        if (n >= 0) {
            const Tri N = tris_[n];
            const int kn = edgeTowards(n, t);
            const int d = N.v[(kn + 2) % 3];
            const int nad = N.nb[(kn + 1) % 3], ndb = N.nb[(kn + 2) % 3];
            tris_[n] = {{b, m, d}, {t2, n2, ndb}};
            tris_[n2] = {{m, a, d}, {t, nad, n}};
            relink(nad, n, n2);
            changed->push_back(n);
            changed->push_back(n2);
        }
        return true;
    }

    const SurfaceView& s_;
    double tol1_, tol2_, tol3_;
    double umin_ = 0, umax_ = 0, vmin_ = 0, vmax_ = 0;
    double cell_ = 1, tiny_ = 0;
    std::vector<UV> uv_;
    std::vector<NlibPoint> xyz_;
    std::unordered_map<unsigned long long, std::vector<int>> grid_;
    std::vector<Node> nodes_;
    std::vector<Tri> tris_;
};

bool finiteTolerances(double tol1, double tol2, double tol3)
{
    return std::isfinite(tol1) && std::isfinite(tol2) && std::isfinite(tol3) && tol1 > 0 && tol2 > 0 && tol3 >= 0;
}

} // namespace

int16_t N_tessur(NlibSurface* surface, NlibCurve*** outer, NlibCurve**** inner, int hOuter, int* hOuterCurves,
                 int* hInner, int** hInnerCurves, double tol1, double tol2, double tol3, double** u, double** v,
                 int* hPoints, NlibTessellation** triangulation, NlibTessellation** companion, NlibStack* stack)
{
    SurfaceView s;
    if (!nlib_detail::viewOf(surface, &s) || !outer || hOuter < 0 || !hOuterCurves || !hInner || !u || !v || !hPoints ||
        !triangulation || !companion || !stack || !finiteTolerances(tol1, tol2, tol3))
        return NLIB_FAILED;
    return nlib_detail::guarded([&]() -> int16_t {
        Tessellator tess(s, tol1, tol2, tol3);
        std::vector<std::vector<std::vector<int>>> regions(static_cast<size_t>(hOuter) + 1);
        for (int o = 0; o <= hOuter; ++o) {
            if (!outer[o] || hOuterCurves[o] < 0 || hInner[o] < -1) return NLIB_FAILED;
            if (hInner[o] >= 0 && (!inner || !inner[o] || !hInnerCurves || !hInnerCurves[o])) return NLIB_FAILED;
            auto& region = regions[o];
            region.resize(static_cast<size_t>(hInner[o]) + 2);
            if (!tess.addLoop(outer[o], hOuterCurves[o], &region[0])) return NLIB_FAILED;
            for (int i = 0; i <= hInner[o]; ++i) {
                if (!inner[o][i] || hInnerCurves[o][i] < 0) return NLIB_FAILED;
                if (!tess.addLoop(inner[o][i], hInnerCurves[o][i], &region[i + 1])) return NLIB_FAILED;
            }
            if (!tess.orient(region)) return NLIB_FAILED;
        }
        if (!tess.loopsApart(regions) || !tess.nestingSound(regions)) return NLIB_FAILED;
        for (const auto& region : regions)
            if (!tess.triangulate(region)) return NLIB_FAILED;
        if (!tess.refine()) return NLIB_FAILED;
        return tess.handOut(u, v, hPoints, triangulation, companion, stack) ? NLIB_OK : NLIB_FAILED;
    });
}

namespace {

// Copies of a table's columns onto the stack, the indices checked against the points; false writes nothing.
bool copyColumns(const NlibTessellation* table, int hPoints, int columns, int** out[3], int* h, NlibStack* stack)
{
    if (!table || !h || !stack || hPoints < 0) return false;
    int* const source[3] = {table->first, table->second, table->third};
    for (int c = 0; c < columns; ++c) {
        if (!out[c] || !source[c]) return false;
        for (int i = 0; i <= table->h; ++i)
            if (source[c][i] < 0 || source[c][i] > hPoints) return false;
    }
    int* copies[3] = {nullptr, nullptr, nullptr};
    for (int c = 0; c < columns; ++c) {
        copies[c] = S_geti1d(table->h, stack);
        if (!copies[c]) {
            for (int k = 0; k < c; ++k) nlib_detail::releaseBlock(stack, NLIB_CHAIN_INTS, copies[k]);
            return false;
        }
        std::copy(source[c], source[c] + table->h + 1, copies[c]);
    }
    for (int c = 0; c < columns; ++c) *out[c] = copies[c];
    *h = table->h;
    return true;
}

} // namespace

int16_t N_tesbat(NlibTessellation* triangulation, NlibTessellation* /*companion*/, int hPoints, int** alfT, int** betT,
                 int** gamT, int* hTriangles, NlibStack* stack)
{
    int** out[3] = {alfT, betT, gamT};
    return copyColumns(triangulation, hPoints, 3, out, hTriangles, stack) ? NLIB_OK : NLIB_FAILED;
}

int16_t N_tesbae(NlibTessellation* /*triangulation*/, NlibTessellation* companion, int hPoints, int** alfE, int** betE,
                 int* hEdges, NlibStack* stack)
{
    int** out[3] = {alfE, betE, nullptr};
    return copyColumns(companion, hPoints, 2, out, hEdges, stack) ? NLIB_OK : NLIB_FAILED;
}
