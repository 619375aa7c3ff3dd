/*
 * Divides a surface's (u, v) domain into a tree of rectangular cells, cutting until a cell's
 * corners stand for the surface within a tolerance or the depth limit is met. Split values from
 * the knots and fixed divisions come first; then flatness and twist tests decide on cuts at the
 * middle. For a trimmed surface the tree is refined afterwards around the loops' boxes. A node has
 * four slots, SW, SE, NE, NW; a cut in one direction puts each child in two of them, so walks go
 * through the distinct children. Neighbour queries rest on this slot layout and the parent links.
 * The tree owns its cells, and the rings handed out borrow them.
 */
#include "kernel/curves/quadtree.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <vector>

#include "kernel/curves/segment.h"
#include "kernel/curves/trace_box.h"
#include "kernel/curves/triangle_distance.h"
#include "kernel/foundation/ring.h"
#include "kernel/foundation/status.h"
#include "kernel/foundation/triangle_query.h"
#include "kernel/foundation/vector.h"
#include "platform/nlib/nlib_query.h"

namespace {

constexpr double kBoxSlack = 1e-6;
constexpr double kShortLine = 1e-14;

Point3 surfacePoint(const NlibSurface* surface, double u, double v)
{
    // A failed evaluation leaves the origin: the flatness tests read whatever comes back.
    NlibPoint p{};
    N_surevn(surface, u, v, 1, 2, &p);
    return {p.x, p.y, p.z};
}

double distanceToLine(const Point3& p, const Point3& a, const Point3& b)
{
    const double dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
    // A line this short has no usable direction, as on a side where the surface closes to a point,
    // so the distance to its middle is taken.
    if (std::sqrt(dx * dx + dy * dy + dz * dz) < kShortLine) {
        const Point3 mid{(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2};
        return std::sqrt((p.x - mid.x) * (p.x - mid.x) + (p.y - mid.y) * (p.y - mid.y) + (p.z - mid.z) * (p.z - mid.z));
    }
    Point3 foot{};
    double t = 0.0, dist = 0.0;
    SEGProjectToLine3D(&p, &a, &b, &foot, &t, &dist);
    return dist;
}

double squaredLength(const Point3& a, const Point3& b)
{
    return (b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y) + (b.z - a.z) * (b.z - a.z);
}

// A NaN tolerance would make the comparisons in the flatness tests false and pass any cell as
// flat; an infinite one would do so through the chord test; zero would cut curved cells down to
// the depth limit.
bool tolerancePositive(double tolerance) { return std::isfinite(tolerance) && tolerance > 0.0; }

// Where one direction of a cell is sampled. The base values (fractions of [lo, hi]) serve a cell inside one knot
// span, where the surface is one polynomial piece. A cell over several spans can hide a feature narrower than itself
// between those few values, so there every interior knot and the given fractions of each span piece are sampled
// too.
std::vector<double> sampleValues(const NlibSurface* surface, int direction, double lo, double hi,
                                 std::initializer_list<double> fractions)
{
    // For [0, 1] with a knot at 0.5 and fractions 0.25, 0.5, 0.75, the base values are followed by
    // 0.125, 0.25, 0.375, 0.5, 0.625, 0.75, 0.875. A base value may come up again among the rest,
    // which costs an evaluation and changes no result.
    std::vector<double> values;
    for (double f : fractions) values.push_back(lo + (hi - lo) * f);
    int m = 0, n = 0;
    double* U = nullptr;
    double* V = nullptr;
    U_surknt(surface, &m, &n, &U, &V);
    const double* knots = direction == 1 ? U : V;
    const int last = direction == 1 ? m : n;
    if (!knots) return values;
    std::vector<double> breaks{lo};
    // m and n are the highest knot indices, so the loop includes `last`. A repeated knot adds a
    // single break, as a value must exceed the one before.
    for (int i = 0; i <= last; ++i)
        if (lo < knots[i] && knots[i] < hi && knots[i] > breaks.back()) breaks.push_back(knots[i]);
    if (breaks.size() < 2) return values;
    breaks.push_back(hi);
    for (size_t k = 0; k + 1 < breaks.size(); ++k) {
        if (k > 0) values.push_back(breaks[k]);
        for (double f : fractions) values.push_back(breaks[k] + (breaks[k + 1] - breaks[k]) * f);
    }
    // The base values stay first; the rest in order, without repeats.
    const auto extra = values.begin() + static_cast<std::ptrdiff_t>(fractions.size());
    std::sort(extra, values.end());
    values.erase(std::unique(extra, values.end()), values.end());
    return values;
}

// Appends a list copy of the value, creating the list (capacity 4, grow step 1) when there is none.
int appendValue(double value, ElemArray** list)
{
    if (!*list) {
        const int status = ARRCreate(sizeof(double), 4, 1, list);
        if (status != KRT_OK) return status;
    }
    return ARRAppend(&value, *list);
}

// Cusps of one direction: the interior knots for degree 1, else each run of equal knots at least p long.
int directionCusps(int degree, int m, const double* knots, ElemArray** list)
{
    *list = nullptr;
    // With clamped knots the two ends of the domain get into the list as well, so a count of up to
    // 2 means that no interior value was found; FACETSurfaceSplitValues relies on this. Degree 2
    // with knots 0 0 0 0.5 0.5 1 1 1 has runs of 3, 2 and 3 and gives 0, 0.5, 1.
    int status = KRT_OK;
    if (degree == 1) {
        for (int i = 1; i <= m - 1 && status == KRT_OK; ++i) status = appendValue(knots[i], list);
    } else {
        int run = 1;
        // The step to m + 1 closes the last run; i <= m is tested first, so no knot past the end
        // is read.
        for (int i = 1; i <= m + 1 && status == KRT_OK; ++i) {
            if (i <= m && knots[i] == knots[i - 1]) {
                ++run;
                continue;
            }
            if (run >= degree) status = appendValue(knots[i - 1], list);
            run = 1;
        }
    }
    if (status != KRT_OK) {
        ARRFree(*list);
        *list = nullptr;
    }
    return status;
}

// A u-only cut stores the left child in slots 0 and 3 and the right one in 1 and 2, which gives
// two entries here. Going through the slots themselves would visit, count or free such children
// twice. `out` needs room for four.
int distinctCount(const QuadNode* node, const QuadNode* out[4])
{
    int count = 0;
    if (!node) return 0;
    for (int slot = 0; slot < 4; ++slot) {
        const QuadNode* child = node->children[slot];
        if (!child) continue;
        bool seen = false;
        for (int k = 0; k < count; ++k) seen = seen || out[k] == child;
        if (!seen) out[count++] = child;
    }
    return count;
}

// Counts the cuts in one direction above `node`; a cut of the node itself is not included.
int depthIn(const QuadNode* node, int direction)
{
    int depth = 0;
    for (const QuadNode* p = node ? node->parent : nullptr; p; p = p->parent)
        depth += direction == 1 ? FACETQuadIsSplitU(p) : FACETQuadIsSplitV(p);
    return depth;
}

int appendCell(QuadNode* cell, QuadRingNode** ring)
{
    auto* node = static_cast<QuadRingNode*>(std::calloc(1, sizeof(QuadRingNode)));
    if (!node) return KRT_ERR_NOMEM;
    node->cell = cell;
    return LSTNodeAppend(node, ring);
}

void freeSubtree(QuadNode* node)
{
    const QuadNode* kids[4] = {};
    const int count = distinctCount(node, kids);
    for (int k = 0; k < count; ++k) freeSubtree(const_cast<QuadNode*>(kids[k]));
    std::free(node);
}

// The depths come down as arguments because a child enters its parent's slots after it has been
// built: until then the parent does not show its cut, and depthIn could not count it. The slot is
// written on success alone, so a failed child leaves a null there and freeSubtree releases just
// what was finished.
int buildNode(double tolerance, const NlibSurface* surface, double ulo, double uhi, double vlo, double vhi,
              const ElemArray* uList, const ElemArray* vList, QuadNode** slot, QuadNode* parent, int depthU, int depthV)
{
    auto* cell = static_cast<QuadNode*>(std::calloc(1, sizeof(QuadNode)));
    if (!cell) return KRT_ERR_NOMEM;
    cell->parent = parent;
    int cutU = 0, cutV = 0;
    double cu = 0.0, cv = 0.0, chordU = 0.0, chordV = 0.0;
    int status = FACETCellCuts(tolerance, surface, ulo, uhi, vlo, vhi, uList, vList, depthU, depthV, &cutU, &cu, &cutV,
                               &cv, &chordU, &chordV);
    if (status != KRT_OK) {
        std::free(cell);
        return status;
    }
    // The centre is the cut point, not necessarily the middle: a cell [0, 1] cut at a listed 0.3
    // gets left 0.3 and right 0.7. An uncut direction gets the middle, where FACETQuadSplitLeaf
    // may cut later.
    cell->centreU = cutU ? cu : (ulo + uhi) / 2;
    cell->centreV = cutV ? cv : (vlo + vhi) / 2;
    cell->right = uhi - cell->centreU;
    cell->left = cell->centreU - ulo;
    cell->top = vhi - cell->centreV;
    cell->bottom = cell->centreV - vlo;
    for (int& id : cell->cornerIds) id = -1;
    const double mu = cell->centreU, mv = cell->centreV;
    // After a failure the remaining calls do nothing. slotB is the second slot of a child that
    // spans both halves, or -1 in a four-way cut; du and dv say which depths this cut raises.
    auto child = [&](double a, double b, double c, double d, int slotA, int slotB, int du, int dv) {
        if (status != KRT_OK) return;
        status = buildNode(tolerance, surface, a, b, c, d, uList, vList, &cell->children[slotA], cell, depthU + du,
                           depthV + dv);
        if (status == KRT_OK && slotB >= 0) cell->children[slotB] = cell->children[slotA];
    };
    if (cutU && cutV) {
        child(ulo, mu, vlo, mv, 0, -1, 1, 1);
        child(mu, uhi, vlo, mv, 1, -1, 1, 1);
        child(mu, uhi, mv, vhi, 2, -1, 1, 1);
        child(ulo, mu, mv, vhi, 3, -1, 1, 1);
    } else if (cutU) {
        child(ulo, mu, vlo, vhi, 0, 3, 1, 0);
        child(mu, uhi, vlo, vhi, 1, 2, 1, 0);
    } else if (cutV) {
        child(ulo, uhi, vlo, mv, 0, 1, 0, 1);
        child(ulo, uhi, mv, vhi, 3, 2, 0, 1);
    }
    if (status != KRT_OK) {
        freeSubtree(cell);
        return status;
    }
    *slot = cell;
    return KRT_OK;
}

// The split lists serve the construction alone and are freed whatever its outcome; *root is
// written on success only.
int buildTree(int mode, double tolerance, const KdrSurface* surface, QuadNode** root)
{
    if (!surface || !surface->surface || !root) return KRT_ERR_EMPTY;
    if (!tolerancePositive(tolerance)) return KRT_ERR_ARG;
    ElemArray* uList = nullptr;
    ElemArray* vList = nullptr;
    int status = FACETSurfaceSplitValues(mode, surface->surface, &uList, &vList);
    if (status != KRT_OK) return status;
    double umin = 0, umax = 0, vmin = 0, vmax = 0;
    U_surpar(surface->surface, &umin, &umax, &vmin, &vmax);
    QuadNode* built = nullptr;
    status = FACETBuildQuadNode(tolerance, surface->surface, umin, umax, vmin, vmax, uList, vList, &built, nullptr);
    ARRFree(uList);
    ARRFree(vList);
    if (status == KRT_OK) *root = built;
    return status;
}

// Collects the leaves on the side of `node` that faces back against `direction`: for a southern
// neighbour (0) they lie along its north side, slots 3 and 2. Where that side is not cut, both
// slots hold the same child, so the second is skipped. A null ring counts without storing.
int collect(int direction, const QuadNode* node, QuadRingNode** ring, int* count)
{
    if (FACETQuadIsLeaf(node)) {
        ++*count;
        return ring ? appendCell(const_cast<QuadNode*>(node), ring) : KRT_OK;
    }
    int status = collect(direction, node->children[(direction + 3) % 4], ring, count);
    const bool sideSplit = direction % 2 == 0 ? FACETQuadIsSplitU(node) : FACETQuadIsSplitV(node);
    if (status == KRT_OK && sideSplit) status = collect(direction, node->children[(direction + 2) % 4], ring, count);
    return status;
}

int listLeaves(const QuadNode* node, QuadRingNode** ring)
{
    if (FACETQuadIsLeaf(node)) return appendCell(const_cast<QuadNode*>(node), ring);
    const QuadNode* kids[4] = {};
    const int count = distinctCount(node, kids);
    for (int k = 0; k < count; ++k) {
        const int status = listLeaves(kids[k], ring);
        if (status != KRT_OK) return status;
    }
    return KRT_OK;
}

int countNodes(const QuadNode* node)
{
    const QuadNode* kids[4] = {};
    const int count = distinctCount(node, kids);
    int total = 1;
    for (int k = 0; k < count; ++k) total += countNodes(kids[k]);
    return total;
}

// The corner array lives on this stack frame, so `visit` must copy what it wants to keep; a status
// other than KRT_OK from it ends the walk.
int walkCells(const QuadNode* node, int (*visit)(const QuadNode*, const Point3[4], void*), void* context)
{
    if (FACETQuadIsLeaf(node)) {
        Point3 corners[4];
        for (int c = 0; c < 4; ++c) FACETQuadCorner(c, node, &corners[c]);
        return visit ? visit(node, corners, context) : KRT_OK;
    }
    const QuadNode* kids[4] = {};
    const int count = distinctCount(node, kids);
    for (int k = 0; k < count; ++k) {
        const int status = walkCells(kids[k], visit, context);
        if (status != KRT_OK) return status;
    }
    return KRT_OK;
}

// Corner ids 0..3 are c0..c3 (SW, SE, NE, NW), 4..7 the middle vertices m0..m3 (south, east, north, west).
enum : int8_t { C0, C1, C2, C3, M0, M1, M2, M3 };

} // namespace

// Triangles of a leaf by which of its sides carry a middle vertex: bit 0 south, bit 1 east, bit 2
// north, bit 3 west, so entry 3 uses M0 and M1. Each middle adds one triangle to the plain two, up
// to six in entry 15, and the triangles run counterclockwise in (u, v). FACETCellIsTwisted needs
// the plain pair to stay in entry 0.
const QuadFan kQuadFans[16] = {
    {2, {{C0, C1, C2}, {C2, C3, C0}}},
    {3, {{C0, M0, C3}, {C3, M0, C2}, {C2, M0, C1}}},
    {3, {{C1, M1, C0}, {C0, M1, C3}, {C3, M1, C2}}},
    {4, {{C0, M0, C3}, {M1, C3, M0}, {M0, C1, M1}, {C3, M1, C2}}},
    {3, {{C2, M2, C1}, {C1, M2, C0}, {C0, M2, C3}}},
    {4, {{C0, M2, C3}, {M2, C0, M0}, {M0, C2, M2}, {C2, M0, C1}}},
    {4, {{C1, M1, C0}, {M2, C0, M1}, {M1, C2, M2}, {C0, M2, C3}}},
    {5, {{C0, M2, C3}, {M2, C0, M0}, {M0, M1, M2}, {M0, C1, M1}, {M1, C2, M2}}},
    {3, {{C3, M3, C2}, {C2, M3, C1}, {C1, M3, C0}}},
    {4, {{C3, M3, C2}, {M0, C2, M3}, {M3, C0, M0}, {C2, M0, C1}}},
    {4, {{C1, M3, C0}, {M3, C1, M1}, {M1, C3, M3}, {C3, M1, C2}}},
    {5, {{C3, M1, C2}, {M1, C3, M3}, {M3, M0, M1}, {M3, C0, M0}, {M0, C1, M1}}},
    {4, {{C2, M2, C1}, {M3, C1, M2}, {M2, C3, M3}, {C1, M3, C0}}},
    {5, {{C2, M0, C1}, {M0, C2, M2}, {M2, M3, M0}, {M2, C3, M3}, {M3, C0, M0}}},
    {5, {{C1, M3, C0}, {M3, C1, M1}, {M1, M2, M3}, {M1, C2, M2}, {M2, C3, M3}}},
    {6, {{M3, C0, M0}, {M2, M3, M0}, {M2, C3, M3}, {M0, C1, M1}, {M0, M1, M2}, {M1, C2, M2}}},
};

// ---- Builders ----

int FACETBuildUntrimmedQuadtree(double tolerance, const KdrSurface* surface, QuadNode** root)
{
    return buildTree(0, tolerance, surface, root);
}

int FACETBuildTrimmedQuadtree(double tolerance, const KdrSurface* surface, TraceNode* loops, QuadNode** root)
{
    if (!loops) return KRT_ERR_EMPTY;
    QuadNode* built = nullptr;
    // The tree is held back in `built` until the refinement succeeds; on failure it is freed whole
    // and *root stays as it was.
    int status = buildTree(1, tolerance, surface, &built);
    if (status == KRT_OK) status = FACETQuadRefineAroundTraces(built, loops);
    if (status != KRT_OK) {
        FACETFreeQuadtree(&built);
        return status;
    }
    *root = built;
    return KRT_OK;
}

void FACETFreeQuadtree(QuadNode** tree)
{
    if (!tree || !*tree) return;
    freeSubtree(*tree);
    *tree = nullptr;
}

// ---- Steps of the builders ----

int FACETSurfaceCusps(const NlibSurface* surface, ElemArray** uList, ElemArray** vList)
{
    if (!surface || !uList || !vList) return KRT_ERR_EMPTY;
    int m = 0, n = 0;
    double* U = nullptr;
    double* V = nullptr;
    int16_t p = 0, q = 0;
    U_surknt(surface, &m, &n, &U, &V);
    U_surdeg(surface, &p, &q);
    if (p < 1 || q < 1 || m < 3 || n < 3 || !U || !V) return KRT_ERR_TOO_FEW;
    ElemArray* us = nullptr;
    ElemArray* vs = nullptr;
    int status = directionCusps(p, m, U, &us);
    if (status == KRT_OK) status = directionCusps(q, n, V, &vs);
    if (status != KRT_OK) {
        ARRFree(us);
        return status;
    }
    *uList = us;
    *vList = vs;
    return KRT_OK;
}

int FACETSurfaceSplitValues(int mode, const NlibSurface* surface, ElemArray** uList, ElemArray** vList)
{
    ElemArray* lists[2] = {};
    int status = FACETSurfaceCusps(surface, &lists[0], &lists[1]);
    if (status != KRT_OK) return status;
    int16_t degrees[2] = {};
    U_surdeg(surface, &degrees[0], &degrees[1]);
    int divisions[2] = {1, 1};
    // A list of at most two values has no interior one (see directionCusps), so no listed value
    // would cut the direction. Two divisions add its middle, three add its thirds.
    for (int d = 0; d < 2; ++d)
        if (U_issurc(surface, d + 1) && ARRCount(lists[d]) <= 2) divisions[d] = 2;
    const bool bothLinear = degrees[0] == 1 && degrees[1] == 1;
    const bool oneLinear = (degrees[0] == 1) != (degrees[1] == 1);
    for (int d = 0; d < 2; ++d) {
        // Mode 1 adds thirds to both directions of a surface linear in both; in either mode a
        // surface linear in one direction alone gets them there, unless halving was chosen above.
        const bool wanted = (mode == 1 && bothLinear) || (oneLinear && degrees[d] == 1);
        if (wanted && ARRCount(lists[d]) <= 2 && divisions[d] <= 1) divisions[d] = 3;
    }
    double lo[2] = {}, hi[2] = {};
    U_surpar(surface, &lo[0], &hi[0], &lo[1], &hi[1]);
    for (int d = 0; d < 2 && status == KRT_OK; ++d) {
        // Over [0, 3] with 3 divisions this appends 1 and 2 behind the values already there. The
        // list need not stay in order, as FACETFindSplitValue reads it through.
        const double step = (hi[d] - lo[d]) / divisions[d];
        double value = lo[d];
        for (int k = 1; k < divisions[d] && status == KRT_OK; ++k) {
            value += step;
            status = appendValue(value, &lists[d]);
        }
    }
    if (status != KRT_OK) {
        ARRFree(lists[0]);
        ARRFree(lists[1]);
        return status;
    }
    *uList = lists[0];
    *vList = lists[1];
    return KRT_OK;
}

// The bounds are strict, so neither half is empty, and a value used for a cut lies on the border
// of the cells below and is not found again. That ends the listed cuts without a depth limit. The
// first match in list order is taken, not the most central.
int FACETFindSplitValue(const ElemArray* list, double lo, double hi, double* value)
{
    if (!list || !value) return 0;
    const auto* values = static_cast<const double*>(list->data);
    for (int i = 0; i < list->count; ++i) {
        if (lo < values[i] && values[i] < hi) {
            *value = values[i];
            return 1;
        }
    }
    return 0;
}

int FACETCellIsFlat(double tolerance, const NlibSurface* surface, int direction, double ulo, double uhi, double vlo,
                    double vhi, int* flat, double* chord2, int* small)
{
    if (direction != 1 && direction != 2) return KRT_ERR_ARG;
    *flat = 1;
    *small = 0;
    // Direction 2 is direction 1 with u and v exchanged: S(a, b) below reads (a, b) as (along, across).
    const bool alongU = direction == 1;
    const double alo = alongU ? ulo : vlo, ahi = alongU ? uhi : vhi;
    const double clo = alongU ? vlo : ulo, chi = alongU ? vhi : uhi;
    auto S = [&](double along, double across) {
        return alongU ? surfacePoint(surface, along, across) : surfacePoint(surface, across, along);
    };
    const Point3 p00 = S(alo, clo), p10 = S(ahi, clo), p01 = S(alo, chi), p11 = S(ahi, chi);
    const double a2 = squaredLength(p00, p10), b2 = squaredLength(p01, p11);
    *chord2 = a2 > b2 ? a2 : b2;
    const double t2 = tolerance * tolerance;
    // Both chords are within the tolerance, so the cell is too short in this direction to be worth
    // cutting and passes as flat without sampling.
    if (t2 >= a2 && t2 >= b2) {
        *small = 1;
        return KRT_OK;
    }
    // The three iso-lines first, each at the quarter points, so that a cell within one span stops where it did.
    const std::vector<double> alongAt = sampleValues(surface, direction, alo, ahi, {0.25, 0.5, 0.75});
    const std::vector<double> acrossAt = sampleValues(surface, 3 - direction, clo, chi, {0.0, 0.5, 1.0});
    // An iso-line is measured against the chord between its own ends. Corners are reused where the
    // sample falls on a border, which saves evaluations; a value that misses the border through
    // rounding is evaluated instead.
    for (double across : acrossAt) {
        const Point3 start = across == clo ? p00 : across == chi ? p01 : S(alo, across);
        const Point3 end = across == clo ? p10 : across == chi ? p11 : S(ahi, across);
        for (double along : alongAt)
            if (distanceToLine(S(along, across), start, end) > tolerance) {
                *flat = 0;
                return KRT_OK;
            }
    }
    // Straight iso-lines do not exclude a fold along the diagonal, so the normals of the two
    // corner triangles are compared. For unit normals a tolerance of 0.01 sets the limit at 0.98,
    // about 11.5 degrees.
    Point3 na{}, nb{};
    G3DTriangleNormal(&p00, &p10, &p11, &na);
    G3DTriangleNormal(&p00, &p11, &p01, &nb);
    if (na.x * nb.x + na.y * nb.y + na.z * nb.z < 1.0 - 2.0 * tolerance) *flat = 0;
    return KRT_OK;
}

int FACETCellIsTwisted(double tolerance, const NlibSurface* surface, double ulo, double uhi, double vlo, double vhi,
                       int* twisted)
{
    if (!surface || !twisted) return KRT_ERR_ARG;
    *twisted = 0;
    // The corners, then the sides' midpoints, in the fans' vertex slots.
    const double um = (ulo + uhi) / 2, vm = (vlo + vhi) / 2;
    // Indexed like C0..C3 and M0..M3, so the ids in kQuadFans pick the positions directly. The
    // middles are evaluated later, once the corner tests have passed, to spare surface calls.
    const double su[8] = {ulo, uhi, uhi, ulo, um, uhi, um, ulo}, sv[8] = {vlo, vlo, vhi, vhi, vlo, vm, vhi, vm};
    Point3 at[8];
    for (int c = 0; c < 4; ++c) at[c] = surfacePoint(surface, su[c], sv[c]);
    // The surface at the weighted (u, v) of a triangle: against the triangle's own point there (sameSpot), or
    // against the nearest point of the flat triangle.
    auto strays = [&](const int8_t ids[3], const double w[3], bool sameSpot) {
        // The weights sum to 1, so (u, v) and flatPoint are the same mix of the corners. Without
        // sameSpot the distance to the triangle counts; the same-spot comparison is then the
        // fallback when the normal or the distance call fails.
        double u = 0, v = 0;
        Point3 flatPoint{};
        for (int k = 0; k < 3; ++k) {
            u += w[k] * su[ids[k]];
            v += w[k] * sv[ids[k]];
            flatPoint.x += w[k] * at[ids[k]].x;
            flatPoint.y += w[k] * at[ids[k]].y;
            flatPoint.z += w[k] * at[ids[k]].z;
        }
        const Point3 p = surfacePoint(surface, u, v);
        const Point3 corners[3] = {at[ids[0]], at[ids[1]], at[ids[2]]};
        Point3 normal{}, nearest{};
        double dist = 0.0;
        if (!sameSpot && G3DTriangleNormal(&corners[0], &corners[1], &corners[2], &normal) &&
            G3DRayTriangleDistance(corners, &normal, &p, &dist, &nearest) == KRT_OK)
            return dist > tolerance;
        return squaredLength(p, flatPoint) > tolerance * tolerance;
    };
    // The middle of the diagonal C0-C2 against the surface at the cell's centre; the third id has
    // weight 0. On z = u v over the unit cell the iso-lines are straight, yet the diagonal's
    // middle is at 0.5 and the surface at 0.25.
    const int8_t diagonal[3] = {C0, C2, C0};
    const double centre[3] = {0.5, 0.5, 0.0};
    if (strays(diagonal, centre, true)) {
        *twisted = 1;
        return KRT_OK;
    }
    const double weights[4][3] = {{1.0 / 3, 1.0 / 3, 1.0 / 3}, {0.5, 0.25, 0.25}, {0.25, 0.5, 0.25}, {0.25, 0.25, 0.5}};
    for (int t = 0; t < kQuadFans[0].count; ++t)
        for (const auto& w : weights)
            if (strays(kQuadFans[0].ids[t], w, true)) {
                *twisted = 1;
                return KRT_OK;
            }
    // Which fan a leaf gets is known only after balancing, and a triangle from a side's middle to the far corners
    // can stray where the plain pair does not: every other triangle of the sixteen fans is sampled alike, once,
    // against its flat triangle (its corners' (u, v) spacing need not match the surface's, so the same-spot test
    // would cut a plane).
    for (int c = 4; c < 8; ++c) at[c] = surfacePoint(surface, su[c], sv[c]);
    bool seen[256] = {};
    for (const QuadFan& fan : kQuadFans)
        for (int t = 0; t < fan.count; ++t) {
            const int8_t* ids = fan.ids[t];
            // The three ids as bits: C0, C1, C2 give 1 + 2 + 4 = 7, and ids up to 7 keep the key
            // below 256. Order does not matter, so a triangle shared by several fans is sampled
            // once. The plain pair is marked as seen without a second sampling.
            const int key = (1 << ids[0]) | (1 << ids[1]) | (1 << ids[2]);
            const bool plain = &fan == &kQuadFans[0];
            if (seen[key]) continue;
            seen[key] = true;
            if (plain) continue;
            for (const auto& w : weights)
                if (strays(ids, w, false)) {
                    *twisted = 1;
                    return KRT_OK;
                }
        }
    return KRT_OK;
}

int FACETCellCuts(double tolerance, const NlibSurface* surface, double ulo, double uhi, double vlo, double vhi,
                  const ElemArray* uList, const ElemArray* vList, int depthU, int depthV, int* cutU, double* atU,
                  int* cutV, double* atV, double* chordU, double* chordV)
{
    *cutU = *cutV = 0;
    *chordU = *chordV = 0.0;
    bool testedU = false, testedV = false;
    const double ranges[2][4] = {{ulo, uhi, vlo, vhi}, {vlo, vhi, ulo, uhi}};
    const ElemArray* lists[2] = {uList, vList};
    const int depths[2] = {depthU, depthV};
    int* cuts[2] = {cutU, cutV};
    double* ats[2] = {atU, atV};
    double* chords[2] = {chordU, chordV};
    bool* tested[2] = {&testedU, &testedV};
    for (int d = 0; d < 2; ++d) {
        const double lo = ranges[d][0], hi = ranges[d][1];
        // A listed value cuts even at the depth limit, and it spares the flatness samples.
        if (FACETFindSplitValue(lists[d], lo, hi, ats[d])) {
            *cuts[d] = 1;
            continue;
        }
        if (depths[d] >= FACET_QUAD_MAX_DEPTH) continue;
        int flat = 1, small = 0;
        const int status = FACETCellIsFlat(tolerance, surface, d + 1, ulo, uhi, vlo, vhi, &flat, chords[d], &small);
        if (status != KRT_OK) return status;
        *tested[d] = true;
        if (!flat) {
            *cuts[d] = 1;
            *ats[d] = (lo + hi) / 2;
        }
    }
    // Twist is looked for when both directions were tested and found flat. A direction at the
    // depth limit has not been tested, so this four-way cut does not push it past
    // FACET_QUAD_MAX_DEPTH.
    if (!*cutU && !*cutV && testedU && testedV) {
        int twisted = 0;
        const int status = FACETCellIsTwisted(tolerance, surface, ulo, uhi, vlo, vhi, &twisted);
        if (status != KRT_OK) return status;
        if (twisted) {
            *cutU = *cutV = 1;
            *atU = (ulo + uhi) / 2;
            *atV = (vlo + vhi) / 2;
        }
    }
    return KRT_OK;
}

int FACETBuildQuadNode(double tolerance, const NlibSurface* surface, double ulo, double uhi, double vlo, double vhi,
                       const ElemArray* uList, const ElemArray* vList, QuadNode** slot, QuadNode* parent)
{
    if (!surface || !slot) return KRT_ERR_ARG;
    return buildNode(tolerance, surface, ulo, uhi, vlo, vhi, uList, vList, slot, parent,
                     depthIn(parent, 1) + (parent && FACETQuadIsSplitU(parent)),
                     depthIn(parent, 2) + (parent && FACETQuadIsSplitV(parent)));
}

// ---- Queries ----

int FACETQuadIsLeaf(const QuadNode* node)
{
    if (!node) return 0;
    for (const QuadNode* child : node->children)
        if (child) return 0;
    return 1;
}

int FACETQuadIsRoot(const QuadNode* node) { return node && !node->parent; }

int FACETQuadIsSplitU(const QuadNode* node)
{
    // In a v-only cut slots 0 and 1 hold the same child, as do 2 and 3, so no u cut is reported; a
    // four-way cut answers yes to both questions.
    return node && !FACETQuadIsLeaf(node) && node->children[0] != node->children[1] &&
           node->children[2] != node->children[3];
}

int FACETQuadIsSplitV(const QuadNode* node)
{
    return node && !FACETQuadIsLeaf(node) && node->children[3] != node->children[0] &&
           node->children[1] != node->children[2];
}

QuadNode* FACETQuadChild(int slot, const QuadNode* node)
{
    if (!node || slot < 0 || slot > 3) return nullptr;
    return node->children[slot];
}

int FACETQuadCorner(int corner, const QuadNode* node, Point3* out)
{
    if (!node || !out || corner < 0 || corner > 3) return KRT_ERR_ARG;
    // The corner comes out as (u, v, 0). Neighbouring cells reach a shared corner from different
    // centres and extents, so the sums can differ in the last bits before VECToFloat.
    Point3 p{};
    p.x = corner == 0 || corner == 3 ? node->centreU - node->left : node->centreU + node->right;
    p.y = corner < 2 ? node->centreV - node->bottom : node->centreV + node->top;
    p.z = 0.0;
    VECToFloat(&p);
    *out = p;
    return KRT_OK;
}

// Directions 0 to 3 are south, east, north, west. The answer is a sibling when the node lies on
// the far side of a cut across the direction; otherwise it is sought from the parent's own
// neighbour. Null means the domain's border or a larger leaf on that side.
QuadNode* FACETQuadNeighbour(int direction, const QuadNode* node)
{
    if (!node || !node->parent || direction < 0 || direction > 3) return nullptr;
    const QuadNode* parent = node->parent;
    const int d = direction;
    const bool crossSplit = d % 2 == 0 ? FACETQuadIsSplitV(parent) : FACETQuadIsSplitU(parent);
    const bool sideSplit = d % 2 == 0 ? FACETQuadIsSplitU(parent) : FACETQuadIsSplitV(parent);
    // Going south (0), a node in slot 2 or 3 has its neighbour in slot 1 or 0 of the same parent.
    if (crossSplit) {
        if (parent->children[(d + 2) % 4] == node) return parent->children[(d + 1) % 4];
        if (parent->children[(d + 3) % 4] == node) return parent->children[d];
    }
    QuadNode* r = FACETQuadNeighbour(d, parent);
    if (!r) return nullptr;
    // A parent not cut along this side is as wide there as the node, so its neighbour is the
    // node's too.
    if (!sideSplit) return r;
    const bool inSlotD = parent->children[d] == node;
    const bool inSlotNext = parent->children[(d + 1) % 4] == node;
    if (!inSlotD && !inSlotNext) return nullptr;
    // Descends r to the half opposite the node: going south, a node in slot 0 gets slot 3 of r. A
    // level of r not cut along the side is passed through by the child touching it. Halves are
    // matched by slot, not by their (u, v) values.
    while (r) {
        if (FACETQuadIsLeaf(r)) return nullptr;
        const bool rSide = d % 2 == 0 ? FACETQuadIsSplitU(r) : FACETQuadIsSplitV(r);
        if (rSide) return inSlotD ? r->children[(d + 3) % 4] : r->children[(d + 2) % 4];
        r = r->children[(d + 2) % 4];
    }
    return nullptr;
}

int FACETQuadCollectSideLeaves(int direction, const QuadNode* node, QuadRingNode** ring, int* count)
{
    if (!node || direction < 0 || direction > 3 || !count) return KRT_ERR_ARG;
    // The count is added to, not reset, so a caller that wants the number for one side clears it
    // first.
    return collect(direction, node, ring, count);
}

int FACETQuadSideLeaves(int direction, const QuadNode* node, QuadRingNode** ring)
{
    if (!node || !ring || direction < 0 || direction > 3) return KRT_ERR_ARG;
    *ring = nullptr;
    const QuadNode* neighbour = FACETQuadNeighbour(direction, node);
    if (!neighbour) return KRT_OK;
    int count = 0;
    const int status = FACETQuadCollectSideLeaves(direction, neighbour, ring, &count);
    if (status != KRT_OK) LSTNodeFreeAll(ring);
    return status;
}

int FACETQuadCountSideLeaves(int direction, const QuadNode* node, int* count)
{
    if (!node || !count || direction < 0 || direction > 3) return KRT_ERR_ARG;
    *count = 0;
    const QuadNode* neighbour = FACETQuadNeighbour(direction, node);
    if (!neighbour) return KRT_OK;
    return FACETQuadCollectSideLeaves(direction, neighbour, nullptr, count);
}

int FACETQuadListLeaves(const QuadNode* root, QuadRingNode** ring)
{
    if (!root || !ring) return KRT_ERR_ARG;
    // Appends to whatever ring the caller passes in, going SW, SE, NE, NW at each level; after a
    // failure the leaves listed so far stay in it.
    return listLeaves(root, ring);
}

int FACETQuadNodeCount(const QuadNode* root, int* count)
{
    if (!root || !count) return KRT_ERR_ARG;
    *count = countNodes(root);
    return KRT_OK;
}

int FACETQuadWalkCells(const QuadNode* root, int (*visit)(const QuadNode*, const Point3[4], void*), void* context)
{
    if (!root) return KRT_ERR_ARG;
    return walkCells(root, visit, context);
}

// ---- Refinement around trim loops ----

int FACETQuadContainsTraceBox(const QuadNode* node, const Box* box)
{
    if (!node || !box) return 0;
    Point3 sw{}, ne{};
    FACETQuadCorner(0, node, &sw);
    FACETQuadCorner(2, node, &ne);
    // The slack lets a box that touches the cell's border, or passes it by rounding, count as
    // inside: a cell ending at 1 takes a box ending at 1.0000005.
    return sw.x - kBoxSlack < box->v[0] && sw.y - kBoxSlack < box->v[1] && ne.x + kBoxSlack > box->v[3] &&
           ne.y + kBoxSlack > box->v[4];
}

int FACETQuadFindLeafForTrace(QuadNode* root, Trace* trace, QuadNode** leaf)
{
    if (!root || !trace || !leaf) return KRT_ERR_ARG;
    *leaf = nullptr;
    Box box{};
    const int status = TRACEGetBox(trace, &box);
    if (status != KRT_OK) return status;
    if (!FACETQuadContainsTraceBox(root, &box)) return KRT_OK;
    QuadNode* node = root;
    while (!FACETQuadIsLeaf(node)) {
        const QuadNode* kids[4] = {};
        const int count = distinctCount(node, kids);
        // The first child that holds the whole box is followed. A box lying across a cut fits in
        // none, and the call ends with KRT_OK and a null leaf, which callers must expect.
        QuadNode* next = nullptr;
        for (int k = 0; k < count && !next; ++k)
            if (FACETQuadContainsTraceBox(kids[k], &box)) next = const_cast<QuadNode*>(kids[k]);
        if (!next) return KRT_OK;
        node = next;
    }
    *leaf = node;
    return KRT_OK;
}

int FACETQuadSplitLeaf(int kind, QuadNode* leaf, QuadRingNode** added)
{
    if (!FACETQuadIsLeaf(leaf) || kind < 1 || kind > 3) return KRT_ERR_ARG;
    // kind is a pair of bits: 1 cuts u, 2 cuts v, 3 both. The cuts pass through the leaf's stored
    // centre.
    const bool inU = kind & 1, inV = kind & 2;
    const int count = inU && inV ? 4 : 2;
    QuadNode* made[4] = {};
    for (int k = 0; k < count; ++k) {
        made[k] = static_cast<QuadNode*>(std::calloc(1, sizeof(QuadNode)));
        if (!made[k]) {
            for (QuadNode* m : made) std::free(m);
            return KRT_ERR_NOMEM;
        }
    }
    // Slot of each new node: four-way SW SE NE NW; u only left (SW, NW) and right (SE, NE); v only lower (SW, SE)
    // and upper (NW, NE).
    const int slots4[4][1] = {{0}, {1}, {2}, {3}};
    const int slotsU[2][2] = {{0, 3}, {1, 2}};
    const int slotsV[2][2] = {{0, 1}, {3, 2}};
    for (int k = 0; k < count; ++k) {
        QuadNode* child = made[k];
        const int slot = count == 4 ? slots4[k][0] : (inU ? slotsU[k][0] : slotsV[k][0]);
        const bool east = slot == 1 || slot == 2, north = slot == 2 || slot == 3;
        child->parent = leaf;
        child->centreU = leaf->centreU;
        child->centreV = leaf->centreV;
        child->left = leaf->left;
        child->right = leaf->right;
        child->bottom = leaf->bottom;
        child->top = leaf->top;
        // Centre 4 with left and right 2 covers 2 to 6; the eastern child gets centre 5 and 1 on
        // either side, covering 4 to 6. A direction that is not cut keeps the leaf's values set
        // above.
        if (inU) {
            child->centreU = east ? leaf->centreU + leaf->right / 2 : leaf->centreU - leaf->left / 2;
            child->left = child->right = (east ? leaf->right : leaf->left) / 2;
        }
        if (inV) {
            child->centreV = north ? leaf->centreV + leaf->top / 2 : leaf->centreV - leaf->bottom / 2;
            child->bottom = child->top = (north ? leaf->top : leaf->bottom) / 2;
        }
        for (int& id : child->cornerIds) id = -1;
    }
    // Nothing is linked until every node exists, so a failed ring append leaves the tree whole.
    for (int k = 0; k < count; ++k) {
        if (count == 4) {
            leaf->children[k] = made[k];
        } else {
            const auto& pair = inU ? slotsU[k] : slotsV[k];
            leaf->children[pair[0]] = leaf->children[pair[1]] = made[k];
        }
    }
    if (added) {
        for (int k = 0; k < count; ++k) {
            const int status = appendCell(made[k], added);
            if (status != KRT_OK) return status;
        }
    }
    return KRT_OK;
}

int FACETQuadSplitTowardTrace(QuadNode* leaf, Trace* trace)
{
    if (!leaf || !trace) return KRT_ERR_ARG;
    Box box{};
    int status = TRACEGetBox(trace, &box);
    if (status != KRT_OK) return status;
    // Cuts towards the trace until a cell's centre lies within its box, then once more through it.
    // With a cell over u 0 to 8 and a box over u 1 to 3, the cut at 4 misses, the left half is
    // taken, and its centre 2 is inside in u.
    QuadNode* node = leaf;
    while (FACETQuadIsLeaf(node)) {
        const double cu = node->centreU, cv = node->centreV;
        const bool outU = cu < box.v[0] || cu > box.v[3];
        const bool outV = cv < box.v[1] || cv > box.v[4];
        int kind = 0;
        // With one coordinate of the centre outside the box, a cut there passes beside the trace
        // and leaves it whole in one child.
        if (outU != outV) {
            kind = outU ? 1 : 2;
        } else {
            // Otherwise the neighbours decide: a u cut ends on the south and north sides, so it is
            // chosen when those meet more leaves; a tie goes to v. A side facing the border or a
            // larger leaf counts 0.
            int counts[4] = {};
            for (int d = 0; d < 4; ++d) {
                status = FACETQuadCountSideLeaves(d, node, &counts[d]);
                if (status != KRT_OK) return status;
            }
            kind = counts[0] + counts[2] > counts[1] + counts[3] ? 1 : 2;
        }
        // The limit is checked for the chosen direction alone; reaching it is a success with the
        // cell left uncut.
        if (depthIn(node, kind) >= FACET_QUAD_MAX_DEPTH) return KRT_OK;
        status = FACETQuadSplitLeaf(kind, node, nullptr);
        if (status != KRT_OK) return status;
        // The centre was within the box, so this cut met the trace's box and there is no side left
        // to follow.
        if (!outU && !outV) return KRT_OK;
        if (kind == 1)
            node = cu > box.v[3] ? node->children[0] : node->children[1];
        else
            node = cv > box.v[4] ? node->children[0] : node->children[3];
    }
    return KRT_OK;
}

int FACETQuadRefineAroundTraces(QuadNode* root, TraceNode* loops)
{
    if (!root || !loops) return KRT_ERR_ARG;
    // The leaf is looked up afresh for each loop, because the loops before it may have cut the
    // tree. An item without a trace, or a trace that fits no single leaf, is passed over with
    // KRT_OK.
    return LSTForEachNodeWhileOk(loops, [&](TraceNode* item) -> int {
        if (!item->trace) return KRT_OK;
        QuadNode* leaf = nullptr;
        const int status = FACETQuadFindLeafForTrace(root, item->trace, &leaf);
        if (status != KRT_OK || !leaf) return status;
        return FACETQuadSplitTowardTrace(leaf, item->trace);
    });
}

int FACETQuadListLeavesForTraces(QuadNode* root, TraceNode* loops, QuadRingNode** ring)
{
    if (!root || !loops || !ring) return KRT_ERR_ARG;
    // The tree is not changed. Two traces in one leaf put it in the ring twice, and a trace whose
    // box lies across a cut adds nothing.
    return LSTForEachNodeWhileOk(loops, [&](TraceNode* item) -> int {
        if (!item->trace) return KRT_OK;
        QuadNode* leaf = nullptr;
        const int status = FACETQuadFindLeafForTrace(root, item->trace, &leaf);
        if (status != KRT_OK || !leaf) return status;
        return appendCell(leaf, ring);
    });
}
