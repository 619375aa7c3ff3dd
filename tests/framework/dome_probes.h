#pragma once
// Probes of the dome project's pictures (dome_project.h), placed through a
// view's own world-to-screen transform: the shaded footprint, the wire
// lattice, the red traces. The tests in this process take the transform from
// the view; the host session takes the one the test plug-in prints.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "framework/dome_project.h"
#include "platform/rhino/view_picture.h"

namespace dome_probes {

using rhino_test::Picture;
using rhino_test::Rgb;

inline ON_3dPoint Project(const ON_Xform& toScreen, const ON_3dPoint& world) { return toScreen * world; }

inline ON_3dPoint Node(int i, int j)
{
    const double x = dome_project::kSpacing * i, y = dome_project::kSpacing * j;
    return {x, y, dome_project::Dome(x, y)};
}

// Screen points of the relief: with edges, every lattice edge sampled at seven points between its nodes (heights
// along it interpolated); without, the middle of every cell at half the dome's height there.
inline std::vector<ON_3dPoint> Sampled(const ON_Xform& toScreen, bool edges)
{
    using dome_project::Dome;
    constexpr double h = dome_project::kSpacing;
    std::vector<ON_3dPoint> out;
    for (int i = 0; i < dome_project::kNx; ++i)
        for (int j = 0; j < dome_project::kNy; ++j) {
            const double x = h * i, y = h * j;
            if (!edges) {
                if (i + 1 < dome_project::kNx && j + 1 < dome_project::kNy)
                    out.push_back(Project(toScreen, {x + h / 2, y + h / 2, Dome(x + h / 2, y + h / 2) * 0.5}));
                continue;
            }
            for (int k = 1; k < 8; ++k) {
                const double t = h * k / 8, f = t / h;
                if (i + 1 < dome_project::kNx)
                    out.push_back(Project(toScreen, {x + t, y, (1 - f) * Dome(x, y) + f * Dome(x + h, y)}));
                if (j + 1 < dome_project::kNy)
                    out.push_back(Project(toScreen, {x, y + t, (1 - f) * Dome(x, y) + f * Dome(x, y + h)}));
            }
        }
    return out;
}

// Lattice samples without a pixel of the colour within one pixel.
inline int LatticeMissed(const Picture& picture, const ON_Xform& toScreen, const Rgb& colour)
{
    int missed = 0;
    for (const ON_3dPoint& s : Sampled(toScreen, true))
        if (!picture.Near(s, colour)) ++missed;
    return missed;
}

// Points along every traced curve (eleven a segment, at z 0) without a pixel of the colour within one pixel.
inline int TracesMissed(const Picture& picture, const ON_Xform& toScreen, const Rgb& colour)
{
    int missed = 0;
    for (const std::vector<Point3>& trace : dome_project::TracedCurves())
        for (size_t k = 1; k < trace.size(); ++k)
            for (int s = 0; s <= 10; ++s) {
                const double t = s / 10.0;
                const Point3 &a = trace[k - 1], &b = trace[k];
                if (!picture.Near(Project(toScreen, {a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), 0}), colour))
                    ++missed;
            }
    return missed;
}

// Pixels not of the background farther than two pixels from every traced curve (at z 0): what else was drawn.
inline int DrawnAwayFromTraces(const Picture& picture, const ON_Xform& toScreen, const Rgb& background)
{
    const int w = picture.width, hgt = picture.height;
    std::vector<unsigned char> near(size_t(w) * hgt, 0);
    for (const std::vector<Point3>& trace : dome_project::TracedCurves())
        for (size_t k = 1; k < trace.size(); ++k) {
            const ON_3dPoint a = Project(toScreen, {trace[k - 1].x, trace[k - 1].y, 0});
            const ON_3dPoint b = Project(toScreen, {trace[k].x, trace[k].y, 0});
            const int steps = 1 + int(4 * std::hypot(b.x - a.x, b.y - a.y)); // a quarter pixel apart
            for (int s = 0; s <= steps; ++s) {
                const double t = double(s) / steps;
                const int cx = int(std::floor(a.x + t * (b.x - a.x))), cy = int(std::floor(a.y + t * (b.y - a.y)));
                for (int y = std::max(0, cy - 2); y <= std::min(hgt - 1, cy + 2); ++y)
                    for (int x = std::max(0, cx - 2); x <= std::min(w - 1, cx + 2); ++x) near[size_t(y) * w + x] = 1;
            }
        }
    int drawn = 0;
    for (int y = 0; y < hgt; ++y)
        for (int x = 0; x < w; ++x)
            if (!near[size_t(y) * w + x] && !(picture.At(x, y) == background)) ++drawn;
    return drawn;
}

// The shaded relief against its footprint: the mesh's triangles projected through the transform, with the cells
// split along one diagonal and along the other (whichever the mesh uses). A pixel whose centre lies in the
// footprint either way, and whose neighbours within two pixels all do, must show the mesh; a pixel farther than two
// pixels from both footprints must show the background.
struct Footprint {
    int inside = 0;             // pixels of the eroded footprint
    int insideBackground = 0;   // of those, showing the background
    int outsideDrawn = 0;       // pixels outside the dilated footprint not showing the background
};

inline Footprint ShadedFootprint(const Picture& picture, const ON_Xform& toScreen, const Rgb& background)
{
    const int w = picture.width, hgt = picture.height;
    std::vector<unsigned char> cover(size_t(w) * hgt, 0);
    const auto edge = [](const ON_3dPoint& a, const ON_3dPoint& b, double x, double y) {
        return (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x);
    };
    const auto inTriangle = [&](const std::array<ON_3dPoint, 3>& t, double x, double y) {
        const double e0 = edge(t[0], t[1], x, y), e1 = edge(t[1], t[2], x, y), e2 = edge(t[2], t[0], x, y);
        return (e0 >= 0 && e1 >= 0 && e2 >= 0) || (e0 <= 0 && e1 <= 0 && e2 <= 0);
    };
    for (int i = 0; i + 1 < dome_project::kNx; ++i)
        for (int j = 0; j + 1 < dome_project::kNy; ++j) {
            const ON_3dPoint p00 = Project(toScreen, Node(i, j)), p10 = Project(toScreen, Node(i + 1, j)),
                             p11 = Project(toScreen, Node(i + 1, j + 1)), p01 = Project(toScreen, Node(i, j + 1));
            const std::array<std::array<ON_3dPoint, 3>, 2> splitA = {{{p00, p10, p11}, {p00, p11, p01}}};
            const std::array<std::array<ON_3dPoint, 3>, 2> splitB = {{{p00, p10, p01}, {p10, p11, p01}}};
            const int x0 = std::max(0, int(std::floor(std::min({p00.x, p10.x, p11.x, p01.x}))));
            const int x1 = std::min(w - 1, int(std::ceil(std::max({p00.x, p10.x, p11.x, p01.x}))));
            const int y0 = std::max(0, int(std::floor(std::min({p00.y, p10.y, p11.y, p01.y}))));
            const int y1 = std::min(hgt - 1, int(std::ceil(std::max({p00.y, p10.y, p11.y, p01.y}))));
            for (int y = y0; y <= y1; ++y)
                for (int x = x0; x <= x1; ++x) {
                    const double cx = x + 0.5, cy = y + 0.5;
                    const bool a = inTriangle(splitA[0], cx, cy) || inTriangle(splitA[1], cx, cy);
                    const bool b = inTriangle(splitB[0], cx, cy) || inTriangle(splitB[1], cx, cy);
                    // Bit 1: covered with every cell split one way; bit 2: the other way.
                    cover[size_t(y) * w + x] |= (a ? 1 : 0) | (b ? 2 : 0);
                }
        }
    std::vector<unsigned char> some(cover.size()), both(cover.size());
    for (size_t k = 0; k < cover.size(); ++k) {
        some[k] = cover[k] != 0;
        both[k] = cover[k] == 3;
    }
    // Two pixels either way: every neighbour within the 5 x 5 square (erosion), or any (dilation).
    const auto around = [&](const std::vector<unsigned char>& mask, int x, int y, bool all) {
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx) {
                const int nx = x + dx, ny = y + dy;
                const bool set = nx >= 0 && ny >= 0 && nx < w && ny < hgt && mask[size_t(ny) * w + nx];
                if (all && !set) return false;
                if (!all && set) return true;
            }
        return all;
    };
    Footprint result;
    for (int y = 0; y < hgt; ++y)
        for (int x = 0; x < w; ++x) {
            const bool isBackground = picture.At(x, y) == background;
            if (around(both, x, y, true)) {
                ++result.inside;
                if (isBackground) ++result.insideBackground;
            } else if (!around(some, x, y, false) && !isBackground) {
                ++result.outsideDrawn;
            }
        }
    return result;
}

} // namespace dome_probes
