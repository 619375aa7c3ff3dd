/*
 * Samples grid heights along a segment, and walks point chains to find segments that a callback
 * should change. In both walks a segment passes from the test callback to the probe at four offset
 * positions, then to a direction check against the reference point, and only then to modify. Since
 * modify may relink the ring or move points, the walks reread the links after a change and examine
 * the new segment from the same start node. A non-zero status from test or modify ends a walk at
 * once.
 */
#include "kernel/heightgrid/grid_probe.h"

#include <cfloat>
#include <cmath>

#include "kernel/foundation/status.h"
#include "kernel/foundation/tolerance.h"

namespace {

constexpr double kAlong = 0.866; // |cos| of about 30 degrees

const TracePt* pointOf(const RNode* node) { return static_cast<const TracePt*>(node->data); }

// Raises *highest to the height of node (i, j) when it lies on the lattice.
void raiseTo(const GBuff* grid, double i, double j, double* highest)
{
    // Tested while still doubles, since converting an out-of-range value to int is undefined; the
    // negated form also turns NaN away.
    if (!(i >= 0 && j >= 0 && i < grid->nx && j < grid->ny)) return;
    const double h = grid->heights[GBUFFNodeOffset(grid, static_cast<int>(i), static_cast<int>(j))];
    if (h > *highest) *highest = h;
}

// The unit plan direction of b - a in *u; false when shorter than `least`.
bool planDirection(const Point3& a, const Point3& b, double least, double u[2])
{
    const double dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
    // The threshold must be positive, as it is what keeps a zero length out of the divisions
    // below.
    if (!(len >= least)) return false;
    u[0] = dx / len;
    u[1] = dy / len;
    return true;
}

// Whether the segment p0..p1 runs within about 30 degrees of the line from the reference to p1.
bool alongReference(const Point3& p0, const Point3& p1, const Point3& reference, double least)
{
    double u0[2], u1[2];
    if (!planDirection(p0, p1, least, u0) || !planDirection(reference, p1, least, u1)) return false;
    // The absolute value makes opposite directions count as parallel. A 45 degree angle gives
    // 0.707 and fails; 20 degrees gives 0.940 and passes.
    return std::fabs(u0[0] * u1[0] + u0[1] * u1[1]) >= kAlong;
}

// Whether a modify changed the segment after k0: another next node, or the next point moved.
bool changed(const RNode* k0, const RNode* k1, const Point3& p1)
{
    // k1 is read even when it is no longer linked after k0, so modify must leave that node and its
    // point allocated.
    const Point3& now = pointOf(k1)->pos;
    return k0->next != k1 || now.x != p1.x || now.y != p1.y || now.z != p1.z;
}

} // namespace

int GBUFFSegmentMaxHeight(const Point3* a, const Point3* b, const GBuff* grid, double* highest)
{
    // Set before the checks, so the caller gets a defined value even with an error status.
    if (highest) *highest = -DBL_MAX;
    if (!a || !b || !grid || !highest || !grid->heights) return KRT_ERR_ARG;
    const double dX = b->x - a->x, dY = b->y - a->y;
    if (std::fabs(dX) < 1e-6 && std::fabs(dY) < 1e-6) return KRT_ERR_ARG;
    const double cell = grid->cell;
    const bool xMajor = std::fabs(dY) < std::fabs(dX);
    // Walk from the end with the smaller major coordinate toward the other, along the segment itself.
    const Point3* from = (xMajor ? dX > 0 : dY > 0) ? a : b;
    const Point3* to = from == a ? b : a;
    const double major = xMajor ? std::fabs(dX) : std::fabs(dY);
    // The major axis advances one cell per step and the other in proportion, keeping its sign:
    // from (0, 0) to (4, 2) with cell 1, the steps are 1 and 0.5, n is 4 and the samples lie at x
    // = 0, 1, 2, 3.
    const double sx = xMajor ? cell : (to->x - from->x) / major * cell;
    const double sy = xMajor ? (to->y - from->y) / major * cell : cell;
    const double n = std::ceil(major / cell);
    // Also rejects the infinity or NaN that a zero cell gives, and keeps the cast of n to int in
    // range.
    if (!(n < 1e9)) return KRT_ERR_ARG;
    double x = from->x, y = from->y;
    const double x0 = grid->range[0], y0 = grid->range[2];
    for (int k = 0; k < static_cast<int>(n); ++k) {
        const double i = TOLRound((x - x0) / grid->dx);
        const double j = TOLRound((y - y0) / grid->dy);
        raiseTo(grid, i, j, highest);
        if (xMajor)
            raiseTo(grid, i, y - (y0 + j * grid->dy) > 0.5 * cell ? j - 1 : j + 1, highest);
        else
            raiseTo(grid, x - (x0 + i * grid->dx) > 0.5 * cell ? i - 1 : i + 1, j, highest);
        x += sx;
        y += sy;
    }
    return KRT_OK;
}

int GBUFFProbeToolPositions(double x, const Point3* p0, const Point3* p1, int key, GBuffProbeFn probe, void* context)
{
    if (!p0 || !p1 || !probe) return 0;
    Point3 d = {p1->x - p0->x, p1->y - p0->y, p1->z - p0->z};
    const double len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    if (len <= 1e-14) return 0;
    d = {d.x / len, d.y / len, d.z / len};
    const Point3 m = {(p0->x + p1->x) * 0.5, (p0->y + p1->y) * 0.5, (p0->z + p1->z) * 0.5};
    const double slen = std::hypot(d.y, d.x);
    // A vertical segment has no sideways direction in plan, and slen is the divisor below.
    if (slen <= 1e-14) return 0;
    // The direction turned clockwise in plan: for (0, 0, 0) to (10, 0, 0) and x = 2, the midpoint
    // is (5, 0, 0), before and after are (3, 0, 0) and (7, 0, 0), right is (5, -2, 0) and left is
    // (5, 2, 0).
    const Point3 s = {d.y / slen, -d.x / slen, 0.0};
    const Point3 before = {m.x - x * d.x, m.y - x * d.y, m.z - x * d.z};
    const Point3 after = {m.x + x * d.x, m.y + x * d.y, m.z + x * d.z};
    const Point3 right = {m.x + x * s.x, m.y + x * s.y, m.z};
    const Point3 left = {m.x - x * s.x, m.y - x * s.y, m.z};
    return probe(key, &before, &after, &right, &left, context);
}

int GBUFFSubdivideChain(double unused, double x, int key, GBuffProbeFn probe, int modifyKey, GBuffChainModifyFn modify,
                        int testKey, GBuffChainTestFn test, const TracePt* reference, RNode** head)
{
    (void)unused;
    if (!head || !*head || !reference) return KRT_OK;
    const RNode* start = *head;
    RNode* k0 = *head;
    RNode* k1 = k0->next;
    RNode* k2 = k1->next;
    for (;;) {
        // Recomputed each round from *head, which modify may replace. The last segment skips the
        // test and goes straight to the probe with subdivide still 1; other segments need a test
        // that asks for it.
        const bool last = k1 == (*head)->prev && k2 == *head;
        int subdivide = 1;
        if (!last && test) {
            // The argument order is P0, P2, P1: the segment's own end point comes last.
            const int status = test(testKey, pointOf(k0), pointOf(k2), pointOf(k1), &subdivide);
            if (status != KRT_OK) return status;
        }
        if (subdivide && !last && !test) subdivide = 0;
        if (subdivide) {
            // Copies, because modify may move the points and changed() needs the old position of
            // k1.
            const Point3 p0 = pointOf(k0)->pos, p1 = pointOf(k1)->pos;
            const int r = GBUFFProbeToolPositions(x, &p0, &p1, key, probe, const_cast<TracePt*>(reference));
            if (r != 0 && modify && alongReference(p0, p1, reference->pos, 1e-14)) {
                const int status = modify(modifyKey, head, reference, k0);
                if (status != KRT_OK) return status;
                // Stays on k0 with its new successor, so the walk moves on only once the test, the
                // probe, the direction check or modify leaves the segment as it is.
                if (changed(k0, k1, p1)) {
                    k1 = k0->next;
                    k2 = k1->next;
                    continue;
                }
            }
        }
        if (last) return KRT_OK;
        k0 = k1;
        k1 = k0->next;
        if (k1 == start) return KRT_OK;
        k2 = k1->next;
    }
}

int GBUFFSubdivideTrace(double T, double x, int key, GBuffProbeFn probe, int modifyKey, GBuffTraceModifyFn modify,
                        int testKey, GBuffTraceTestFn test, const TracePt* reference, Trace* trace)
{
    if (!trace || !trace->head || !trace->head->next || !reference) return KRT_OK;
    RNode* k0 = trace->head;
    RNode* k1 = k0->next;
    if (k1 == trace->head) return KRT_OK;
    for (;;) {
        const Point3 p0 = pointOf(k0)->pos, p1 = pointOf(k1)->pos;
        bool again = false;
        // Skipped only when short in both x and y: with T = 10 the limit is 0.1, so a step of 0.05
        // by 0.2 is still tested.
        if (!(std::fabs(p1.x - p0.x) < 0.01 * T && std::fabs(p1.y - p0.y) < 0.01 * T)) {
            int subdivide = 0;
            if (test) {
                const int status = test(testKey, pointOf(k0), pointOf(k1), &subdivide);
                if (status != KRT_OK) return status;
            }
            // The probe runs even without a modify callback. The length limit here is wider than
            // the one above: with T = 10, a segment 0.5 long in plan is tested and can be probed
            // but never reaches modify, which needs 1.
            if (subdivide && GBUFFProbeToolPositions(x, &p0, &p1, key, probe, const_cast<TracePt*>(reference)) != 0 &&
                modify && alongReference(p0, p1, reference->pos, 0.1 * T)) {
                const int status = modify(modifyKey, trace, reference, k0);
                if (status != KRT_OK) return status;
                again = changed(k0, k1, p1);
            }
        }
        if (again) {
            k1 = k0->next;
            // Modify may have left k0 as the last node; its next segment would then be the closing
            // one, which this walk leaves out.
            if (k1 == trace->head) return KRT_OK;
            continue;
        }
        k0 = k1;
        if (k0 == trace->head) return KRT_OK;
        k1 = k0->next;
        if (k1 == trace->head) return KRT_OK;
    }
}
