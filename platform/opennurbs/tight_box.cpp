#include "platform/opennurbs/tight_box.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace on_detail {
namespace {

// A grid of homogeneous points, count0 x count1.
struct Grid {
    int count0 = 0;
    int count1 = 0;
    std::vector<double> cv;
    double* at(int i, int j) { return &cv[(static_cast<size_t>(i) * count1 + j) * 4]; }
    const double* at(int i, int j) const { return &cv[(static_cast<size_t>(i) * count1 + j) * 4]; }
};

// Inserts t once into direction `dir` (Boehm's algorithm); U is that direction's full knot sequence.
void insertKnot(Grid& grid, std::vector<double>& U, int order, int dir, double t)
{
    const int p = order - 1;
    const int n = dir == 0 ? grid.count0 : grid.count1;
    // The last non-empty span starting at or before t.
    int k = static_cast<int>(std::upper_bound(U.begin(), U.end(), t) - U.begin()) - 1;
    k = std::min(k, n);
    Grid out;
    out.count0 = grid.count0 + (dir == 0 ? 1 : 0);
    out.count1 = grid.count1 + (dir == 1 ? 1 : 0);
    out.cv.resize(static_cast<size_t>(out.count0) * out.count1 * 4);
    const int other = dir == 0 ? grid.count1 : grid.count0;
    for (int line = 0; line < other; ++line) {
        auto src = [&](int i) { return dir == 0 ? grid.at(i, line) : grid.at(line, i); };
        auto dst = [&](int i) { return dir == 0 ? out.at(i, line) : out.at(line, i); };
        for (int i = 0; i <= n; ++i) {
            double* q = dst(i);
            if (i <= k - p) {
                std::copy_n(src(i), 4, q);
            } else if (i > k) {
                std::copy_n(src(i - 1), 4, q);
            } else {
                const double span = U[i + p] - U[i];
                const double a = span > 0.0 ? (t - U[i]) / span : 0.0;
                if (a <= 0.0) // t on U[i]: point i is not needed (and past the end when i = n)
                    std::copy_n(src(i - 1), 4, q);
                else
                    for (int c = 0; c < 4; ++c) q[c] = (1.0 - a) * src(i - 1)[c] + a * src(i)[c];
            }
        }
    }
    U.insert(U.begin() + k + 1, t);
    grid = std::move(out);
}

// Gives every knot value of the domain multiplicity `order - 1` at least, so each span is a Bezier span.
void splitIntoSpans(Grid& grid, std::vector<double>& U, int order, int dir)
{
    const int p = order - 1;
    if (p < 1) return;
    const int n = dir == 0 ? grid.count0 : grid.count1;
    std::vector<double> values;
    for (int i = p; i <= n; ++i)
        if (values.empty() || U[i] != values.back()) values.push_back(U[i]);
    for (double t : values) {
        int multiplicity = static_cast<int>(std::count(U.begin(), U.end(), t));
        for (; multiplicity < p; ++multiplicity) insertKnot(grid, U, order, dir, t);
    }
}

// The Bezier span starting at knot index k (its points k - p .. k) of each direction.
std::vector<int> spanStarts(const std::vector<double>& U, int order, int count)
{
    std::vector<int> starts;
    const int p = order - 1;
    for (int k = p; k < count; ++k)
        if (U[k] < U[k + 1]) starts.push_back(k - p);
    if (starts.empty()) starts.push_back(0); // a degenerate domain: the one span there is
    return starts;
}

struct Patch {
    Grid grid;
    int depth = 0;
};

ON_3dPoint euclid(const double* h) { return {h[0] / h[3], h[1] / h[3], h[2] / h[3]}; }

// Halves the patch in the direction (de Casteljau at 1/2 along each line).
void halve(const Patch& patch, int dir, Patch& low, Patch& high)
{
    const Grid& g = patch.grid;
    low = high = Patch{g, patch.depth + 1};
    const int n = dir == 0 ? g.count0 : g.count1;
    const int other = dir == 0 ? g.count1 : g.count0;
    std::vector<double> work(static_cast<size_t>(n) * 4);
    for (int line = 0; line < other; ++line) {
        for (int i = 0; i < n; ++i)
            std::copy_n(dir == 0 ? g.at(i, line) : g.at(line, i), 4, &work[static_cast<size_t>(i) * 4]);
        for (int r = 0; r < n; ++r) {
            // After r rounds, work[0] is low's point r and work[n - 1 - r] is high's point n - 1 - r.
            double* l = dir == 0 ? low.grid.at(r, line) : low.grid.at(line, r);
            double* h = dir == 0 ? high.grid.at(n - 1 - r, line) : high.grid.at(line, n - 1 - r);
            std::copy_n(&work[0], 4, l);
            std::copy_n(&work[static_cast<size_t>(n - 1 - r) * 4], 4, h);
            for (int i = 0; i < n - 1 - r; ++i)
                for (int c = 0; c < 4; ++c) work[i * 4 + c] = 0.5 * (work[i * 4 + c] + work[(i + 1) * 4 + c]);
        }
    }
}

} // namespace

ON_BoundingBox tightNurbsBox(std::vector<double> cv, int count0, int count1, int order0, int order1,
                             std::vector<double> knots0, std::vector<double> knots1)
{
    Grid grid{count0, count1, std::move(cv)};
    splitIntoSpans(grid, knots0, order0, 0);
    if (count1 > 1) splitIntoSpans(grid, knots1, order1, 1);
    const std::vector<int> starts0 = spanStarts(knots0, order0, grid.count0);
    const std::vector<int> starts1 = count1 > 1 ? spanStarts(knots1, order1, grid.count1) : std::vector<int>{0};
    const int size0 = order0;
    const int size1 = count1 > 1 ? order1 : 1;

    std::vector<Patch> pending;
    ON_BoundingBox hull;
    for (int s0 : starts0)
        for (int s1 : starts1) {
            Patch patch{Grid{size0, size1, std::vector<double>(static_cast<size_t>(size0) * size1 * 4)}, 0};
            for (int i = 0; i < size0; ++i)
                for (int j = 0; j < size1; ++j) {
                    std::copy_n(grid.at(s0 + i, s1 + j), 4, patch.grid.at(i, j));
                    const double* h = patch.grid.at(i, j);
                    if (h[3] > 0.0) hull.Set(euclid(h), true);
                }
            pending.push_back(std::move(patch));
        }
    if (!hull.IsValid()) return hull;
    const double side =
        std::max({hull.m_max.x - hull.m_min.x, hull.m_max.y - hull.m_min.y, hull.m_max.z - hull.m_min.z});
    const double tolerance = std::max(1e-12 * side, 1e-300);

    // inner: the box of geometry points found; outer: what retired spans may still reach.
    ON_BoundingBox inner, outer;
    auto corners = [&](const Grid& g) {
        for (int i : {0, g.count0 - 1})
            for (int j : {0, g.count1 - 1})
                if (g.at(i, j)[3] > 0.0) inner.Set(euclid(g.at(i, j)), true);
    };
    for (const Patch& patch : pending) corners(patch.grid);
    constexpr int kMaxDepth = 90;
    while (!pending.empty()) {
        Patch patch = std::move(pending.back());
        pending.pop_back();
        ON_BoundingBox box;
        bool positive = true;
        for (size_t i = 0; i < patch.grid.cv.size(); i += 4) {
            positive = positive && patch.grid.cv[i + 3] > 0.0;
            if (patch.grid.cv[i + 3] > 0.0) box.Set(euclid(&patch.grid.cv[i]), true);
        }
        bool reaches = false;
        for (int c = 0; c < 3; ++c)
            reaches = reaches || box.m_max[c] > inner.m_max[c] + tolerance || box.m_min[c] < inner.m_min[c] - tolerance;
        if (!positive || !reaches || patch.depth >= kMaxDepth) {
            outer.Union(box);
            continue;
        }
        // A surface is halved across u and v in turn.
        const int dir = patch.grid.count1 > 1 && patch.depth % 2 == 1 ? 1 : 0;
        Patch low, high;
        halve(patch, dir, low, high);
        corners(low.grid);
        corners(high.grid);
        pending.push_back(std::move(low));
        pending.push_back(std::move(high));
    }
    // Spans retired early could only reach within the tolerance of what later ones found; clip to the hull so
    // the answer is never looser than the control points' box.
    ON_BoundingBox result = inner;
    result.Union(outer);
    for (int c = 0; c < 3; ++c) {
        result.m_min[c] = std::max(result.m_min[c], hull.m_min[c]);
        result.m_max[c] = std::min(result.m_max[c], hull.m_max[c]);
    }
    return result;
}

} // namespace on_detail
