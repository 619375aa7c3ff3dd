#pragma once
// How far a faceted surface strays from its facets: every triangle of (u, v)
// vertex pairs sampled on a barycentric grid, the surface evaluated at the
// interpolated (u, v) and measured against the flat triangle in space. Shared
// by the faceting tests and the faceting benchmark; needs no test framework.

#include <algorithm>
#include <cmath>
#include <vector>

#include "kernel/foundation/nlib_data.h"
#include "kernel/foundation/types.h"
#include "platform/nlib/nlib_query.h"

namespace facet_deviation {

// The surface point at (u, v), the pair snapped onto the domain when it lies outside (rounded corners do).
inline Point3 surfaceAt(const NlibSurface* surface, double u, double v)
{
    NlibPoint p{};
    if (N_surevn(surface, u, v, 1, 2, &p) != 0) {
        NLIBSnapToSurfaceDomain(surface, &u, &v);
        N_surevn(surface, u, v, 1, 2, &p);
    }
    return {p.x, p.y, p.z};
}

inline Point3 sub(Point3 a, Point3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline double dot(Point3 a, Point3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Point3 along(Point3 a, Point3 d, double t) { return {a.x + t * d.x, a.y + t * d.y, a.z + t * d.z}; }

// Distance from p to the triangle abc: the closest point found by the Voronoi regions of its corners and sides.
inline double triangleDistance(Point3 p, Point3 a, Point3 b, Point3 c)
{
    auto len = [&](Point3 q) { return std::sqrt(dot(sub(p, q), sub(p, q))); };
    const Point3 ab = sub(b, a), ac = sub(c, a), ap = sub(p, a);
    const double d1 = dot(ab, ap), d2 = dot(ac, ap);
    if (d1 <= 0 && d2 <= 0) return len(a);
    const Point3 bp = sub(p, b);
    const double d3 = dot(ab, bp), d4 = dot(ac, bp);
    if (d3 >= 0 && d4 <= d3) return len(b);
    const double vc = d1 * d4 - d3 * d2;
    if (vc <= 0 && d1 >= 0 && d3 <= 0) return len(along(a, ab, d1 / (d1 - d3)));
    const Point3 cp = sub(p, c);
    const double d5 = dot(ab, cp), d6 = dot(ac, cp);
    if (d6 >= 0 && d5 <= d6) return len(c);
    const double vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0) return len(along(a, ac, d2 / (d2 - d6)));
    const double va = d3 * d6 - d5 * d4;
    if (va <= 0 && d4 - d3 >= 0 && d5 - d6 >= 0) return len(along(b, sub(c, b), (d4 - d3) / ((d4 - d3) + (d5 - d6))));
    const double denom = 1.0 / (va + vb + vc);
    return len(along(along(a, ab, vb * denom), ac, vc * denom));
}

// The largest deviation over triangles given as vertex ids (three each) into (u, v) pairs (two values each).
inline double largestDeviation(const NlibSurface* surface, const std::vector<double>& uv, const std::vector<int>& ids,
                               int steps = 6)
{
    const size_t vertices = uv.size() / 2;
    std::vector<Point3> points(vertices);
    for (size_t k = 0; k < vertices; ++k) points[k] = surfaceAt(surface, uv[2 * k], uv[2 * k + 1]);
    double worst = 0.0;
    for (size_t t = 0; t + 2 < ids.size(); t += 3) {
        const int id[3] = {ids[t], ids[t + 1], ids[t + 2]};
        for (int i = 0; i <= steps; ++i)
            for (int j = 0; i + j <= steps; ++j) {
                const double w[3] = {double(i) / steps, double(j) / steps, double(steps - i - j) / steps};
                double u = 0, v = 0;
                for (int k = 0; k < 3; ++k) {
                    u += w[k] * uv[2 * id[k]];
                    v += w[k] * uv[2 * id[k] + 1];
                }
                const double d =
                    triangleDistance(surfaceAt(surface, u, v), points[id[0]], points[id[1]], points[id[2]]);
                worst = std::max(worst, d);
            }
    }
    return worst;
}

} // namespace facet_deviation
