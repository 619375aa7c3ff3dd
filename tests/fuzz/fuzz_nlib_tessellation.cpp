// Fuzz target: the NLib tessellation on arbitrary trim loops - crossing,
// touching, repeated and collapsed points, holes outside or inside each other,
// several regions - over a plane or a curved patch. A tessellation must either
// fail or hand out tables that name only its points, with every triangle
// counter-clockwise in (u, v) and every edge used at most once each way.
//
// Input: byte 0 picks the surface (bit 0) and the tolerance (bits 1-3: 0.2 /
// 2^k); then records, each a tag byte: tag % 4 = 0 starts a new region (its
// outer loop), 1 starts a hole of the current region, 2 adds a point (two
// bytes, u and v in 1/255 steps, bytes up to 255 reaching past the domain),
// 3 adds a circle loop (centre and radius bytes) to the current region.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <utility>
#include <vector>

#include "platform/nlib/nlib.h"

namespace {

// Turns the input bytes into regions of loops, builds each loop as an NLib curve, and passes the
// nested curve arrays to N_tessur with a plane or a curved patch. On success the triangle and edge
// tables are extracted and checked against the points and each other, and Check aborts on a broken
// rule. Curves, surface and tables are all made on one NlibStack, so they are used only between
// N_inurbs and N_enurbs. NLib takes and returns highest indexes, not counts, hence the many "- 1"
// and "<=" here.
void Check(bool holds)
{
    if (!holds) std::abort();
}

// Both limits apply to the whole input, not to each region.
constexpr size_t kMaxLoops = 12;
constexpr size_t kMaxPoints = 64;

struct LoopSpec {
    std::vector<NlibPoint> points; // a closed polyline through these
    bool circle = false;
    double cu = 0, cv = 0, r = 0;
};

// Needs at least one point, since the first is repeated to close the loop. Degree 1 with its end
// knots doubled: three points become four, with knots 0 0 1 2 3 3, highest index 5. A single point
// gives a collapsed loop of two equal points.
NlibCurve* polylineCurve(const std::vector<NlibPoint>& points, NlibStack* stack)
{
    std::vector<NlibPoint> closed = points;
    closed.push_back(points.front());
    std::vector<NlibHPoint> Pw;
    for (const NlibPoint& p : closed) Pw.push_back({p.x, p.y, 0, 1});
    std::vector<double> knots{0};
    for (size_t k = 0; k < closed.size(); ++k) knots.push_back(static_cast<double>(k));
    knots.push_back(static_cast<double>(closed.size() - 1));
    NlibCurve* curve = S_getcus(stack);
    if (!curve || U_makcu2(curve, Pw.data(), static_cast<int>(Pw.size()) - 1, 1, knots.data(),
                           static_cast<int>(knots.size()) - 1, stack) != NLIB_OK)
        return nullptr;
    return curve;
}

// The 9-point rational circle.
NlibCurve* circleCurve(double cu, double cv, double r, NlibStack* stack)
{
    const double w = 0.70710678118654752;
    const double xs[] = {1, 1, 0, -1, -1, -1, 0, 1, 1}, ys[] = {0, 1, 1, 1, 0, -1, -1, -1, 0};
    std::vector<NlibHPoint> Pw;
    for (int k = 0; k < 9; ++k) {
        // Odd points are the corners of the square around the circle and carry weight cos 45°.
        // Coordinates are stored multiplied by the weight: centre 0.5, 0.5 and radius 0.1 put
        // point 1 at 0.6, 0.6, stored as about 0.424, 0.424 with weight 0.707.
        const double weight = k % 2 ? w : 1.0;
        Pw.push_back({weight * (cu + r * xs[k]), weight * (cv + r * ys[k]), 0, weight});
    }
    const double knots[] = {0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 4};
    NlibCurve* curve = S_getcus(stack);
    if (!curve || U_makcu2(curve, Pw.data(), 8, 2, knots, 11, stack) != NLIB_OK) return nullptr;
    return curve;
}

NlibSurface* makeSurface(bool curved, NlibStack* stack)
{
    // There is one more control point than the degree each way, so the surface is a single patch
    // over 0 to 1 in u and v: knots 0 0 1 1 for the plane, 0 0 0 0 1 1 1 1 for the curved one.
    const int n = curved ? 4 : 2, p = curved ? 3 : 1;
    NlibHPoint** rows = S_getc2d(n - 1, n - 1, stack);
    if (!rows) return nullptr;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            const double x = 10.0 * i / (n - 1), y = 10.0 * j / (n - 1);
            // Heights on the curved patch cycle through 0, 2 and 4: row 1, column 1 gives 4, and
            // row 2, column 1 gives 0.
            rows[i][j] = {x, y, curved ? ((i + j) % 3) * 2.0 : 0.0, 1.0};
        }
    std::vector<double> knots(p + 1, 0.0);
    knots.insert(knots.end(), p + 1, 1.0);
    NlibSurface* surface = S_getsus(stack);
    const int m = static_cast<int>(knots.size()) - 1;
    if (!surface || U_maksu2(surface, rows, n - 1, n - 1, static_cast<int16_t>(p), static_cast<int16_t>(p),
                             knots.data(), knots.data(), m, m, stack) != NLIB_OK)
        return nullptr;
    return surface;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    const bool curved = data[0] & 1;
    // A first byte of 7 selects the curved patch and k = 3, so the tolerance is 0.2 / 8 = 0.025.
    const double tol = 0.2 / (1 << ((data[0] >> 1) & 7));
    std::vector<std::vector<LoopSpec>> regions;
    size_t points = 0, loops = 0;
    for (size_t at = 1; at < size;) {
        const uint8_t tag = data[at++] % 4;
        if (tag == 0 || (tag == 1 && !regions.empty())) {
            // The thirteenth loop started by tag 0 or 1 ends the parsing; what was gathered before
            // it is still tessellated.
            if (++loops > kMaxLoops) break;
            if (tag == 0) regions.emplace_back();
            regions.back().emplace_back();
        } else if (tag == 2 && !regions.empty() && at + 2 <= size && points < kMaxPoints) {
            // Byte 250 maps to 1.0, the edge of the domain, and 255 to 1.02, just outside it.
            regions.back().back().points.push_back({data[at] / 250.0, data[at + 1] / 250.0, 0});
            at += 2;
            ++points;
        } else if (tag == 3 && !regions.empty() && at + 3 <= size && loops < kMaxLoops) {
            ++loops;
            LoopSpec circle;
            circle.circle = true;
            circle.cu = data[at] / 250.0;
            circle.cv = data[at + 1] / 250.0;
            circle.r = data[at + 2] / 500.0;
            regions.back().push_back(circle);
            at += 3;
        } else {
            // A record that cannot be used, such as a point before any region, also drops the byte
            // after its tag.
            at += 1;
        }
    }
    if (regions.empty()) return 0;

    NlibStack stack{};
    N_inurbs(&stack);
    NlibSurface* surface = makeSurface(curved, &stack);
    Check(surface != nullptr);
    std::vector<std::vector<NlibCurve*>> curves; // one array of one curve per loop
    std::vector<NlibCurve**> outer;
    std::vector<std::vector<NlibCurve**>> holes(regions.size());
    std::vector<NlibCurve***> inner;
    std::vector<int> hOuterCurves, hInner;
    std::vector<std::vector<int>> holeCurves(regions.size());
    std::vector<int*> hInnerCurves;
    curves.reserve(kMaxLoops + 1);
    // One loop without points, or a circle of radius 0, makes the whole input unusable; the
    // tessellation is skipped but N_enurbs still runs.
    bool usable = true;
    for (size_t r = 0; r < regions.size() && usable; ++r)
        for (const LoopSpec& loop : regions[r]) {
            NlibCurve* c = nullptr;
            if (loop.circle)
                c = loop.r > 0 ? circleCurve(loop.cu, loop.cv, loop.r, &stack) : nullptr;
            else if (!loop.points.empty())
                c = polylineCurve(loop.points, &stack);
            if (!c) {
                usable = false;
                break;
            }
            curves.push_back({c});
        }
    if (usable) {
        // Walks curves in the order they were pushed, region by region with the outer loop first.
        // If region 0 has one hole, its curves are 0 and 1, and region 1 starts at 2.
        size_t k = 0;
        for (size_t r = 0; r < regions.size(); ++r) {
            outer.push_back(curves[k++].data());
            hOuterCurves.push_back(0);
            // Highest hole index: an outer loop alone gives -1, an outer loop with two holes gives
            // 1.
            hInner.push_back(static_cast<int>(regions[r].size()) - 2);
            for (size_t h = 1; h < regions[r].size(); ++h) {
                holes[r].push_back(curves[k++].data());
                holeCurves[r].push_back(0);
            }
        }
        // The hole arrays are complete by now; a later push_back could move them and leave these
        // pointers dangling.
        for (size_t r = 0; r < regions.size(); ++r) {
            inner.push_back(holes[r].empty() ? nullptr : holes[r].data());
            hInnerCurves.push_back(holeCurves[r].empty() ? nullptr : holeCurves[r].data());
        }
        double *u = nullptr, *v = nullptr;
        int hPoints = -1;
        NlibTessellation *triangulation = nullptr, *companion = nullptr;
        const int16_t result = N_tessur(surface, outer.data(), inner.data(), static_cast<int>(regions.size()) - 1,
                                        hOuterCurves.data(), hInner.data(), hInnerCurves.data(), tol, tol, 1e-9, &u, &v,
                                        &hPoints, &triangulation, &companion, &stack);
        Check(result == NLIB_OK || result == NLIB_FAILED);
        if (result == NLIB_OK) {
            // A highest index of 2 means at least three points, the fewest that make a triangle.
            Check(hPoints >= 2 && u && v);
            int *a = nullptr, *b = nullptr, *c = nullptr, hTris = -1, hEdges = -1;
            Check(N_tesbat(triangulation, companion, hPoints, &a, &b, &c, &hTris, &stack) == NLIB_OK);
            std::set<std::pair<int, int>> directed;
            for (int t = 0; t <= hTris; ++t) {
                const int tri[3] = {a[t], b[t], c[t]};
                for (int k = 0; k < 3; ++k) {
                    Check(tri[k] >= 0 && tri[k] <= hPoints);
                    // Neighbours cross a shared edge in opposite directions: triangles 0 1 2 and 2
                    // 1 3 use 1 to 2 and 2 to 1. A second use of 1 to 2 makes the insert fail,
                    // which catches overlaps and repeated triangles.
                    Check(directed.insert({tri[k], tri[(k + 1) % 3]}).second);
                }
                // Twice the signed area in (u, v): corners (0,0), (1,0), (0,1) give 1, and the
                // reverse order gives -1. The strict test below also rejects collapsed triangles.
                const double area = (u[tri[1]] - u[tri[0]]) * (v[tri[2]] - v[tri[0]]) -
                                    (v[tri[1]] - v[tri[0]]) * (u[tri[2]] - u[tri[0]]);
                Check(area > 0);
            }
            // Reuses a and b for the edge ends, so the triangle loop has to be finished first.
            Check(N_tesbae(triangulation, companion, hPoints, &a, &b, &hEdges, &stack) == NLIB_OK);
            for (int e = 0; e <= hEdges; ++e)
                Check(directed.count({a[e], b[e]}) == 1 || directed.count({b[e], a[e]}) == 1);
        }
    }
    N_enurbs(&stack);
    return 0;
}
