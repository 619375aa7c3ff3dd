#pragma once
// Helpers of the kit tests: a kit reset on entry and released on exit, polygons
// entered as segments, and the tables read back in model units.

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "platform/voronoi/voronoi_kit.h"

namespace kittest {

struct XY {
    double x, y;
};

// A reset kit for the length of a test, released at its end.
struct Kit {
    Kit()
    {
        API_ResetInput();
        API_CheckThresholds();
    }
    ~Kit() { API_FreeAll(); }
    Kit(const Kit&) = delete;
    Kit& operator=(const Kit&) = delete;
    VDTables& t() const { return *API_Tables(); }
    XY model(double x, double y) const { return {x / t().scale + t().shiftX, y / t().scale + t().shiftY}; }
    XY node(int i) const { return model(t().nodes[i].x, t().nodes[i].y); }
    XY point(int i) const { return model(t().points[i].x, t().points[i].y); }
};

// A closed polygon entered as segments from each corner to the next.
inline void addPolygon(const std::vector<XY>& corners)
{
    for (std::size_t i = 0; i < corners.size(); ++i) {
        const XY& a = corners[i];
        const XY& b = corners[(i + 1) % corners.size()];
        API_AddSegmentSite(a.x, a.y, b.x, b.y);
    }
}

// The unit square, counter-clockwise.
inline std::vector<XY> unitSquare() { return {{0, 0}, {1, 0}, {1, 1}, {0, 1}}; }

inline double dist(XY a, XY b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Distance from p to the segment a-b.
inline double segDist(XY p, XY a, XY b)
{
    const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
    double u = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0;
    u = u < 0 ? 0 : (u > 1 ? 1 : u);
    return dist(p, {a.x + u * dx, a.y + u * dy});
}

// Distance from p (model) to a site of the tables (model units).
inline double siteDist(const Kit& kit, XY p, const VDSiteRef& site)
{
    if (site.kind == VD_SITE_POINT) return dist(p, kit.point(site.index));
    const VDSegment& s = kit.t().segments[site.index];
    return segDist(p, kit.point(s.i1), kit.point(s.i2));
}

} // namespace kittest
