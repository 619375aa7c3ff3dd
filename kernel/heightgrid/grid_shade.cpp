#include "kernel/heightgrid/grid_shade.h"

#include <GL/gl.h>

#include "display/gldraw.h"
#include "kernel/foundation/status.h"
#include "kernel/heightgrid/contour_trace.h"
#include "kernel/heightgrid/grid_window.h"

namespace {

// Heights within this of the base height count as lying on it.
constexpr double kBaseMargin = 1e-6 + 1e-14;
// A corner must be this much higher than a contour corner to count as above it.
constexpr double kAboveContour = 0.001;

int cornerType(const GBuff* grid, GBuffNode n)
{
    if (!grid->flags) return GBUFF_CORNER_PLAIN;
    const uint32_t state = GBUFFCellState(grid, n.i, n.j);
    if (state == GBUFF_TS_BLOCKED) return GBUFF_CORNER_BLOCKED;
    return state == GBUFF_TS_PASSED ? GBUFF_CORNER_ON_CONTOUR : GBUFF_CORNER_PLAIN;
}

// The triangle lies on the contour or runs up from it: every corner is on
// it, or the corners off it all rise more than the margin above those on it.
bool risesFromContour(const Point3 p[3], const bool on[3])
{
    const int count = on[0] + on[1] + on[2];
    if (count == 3) return true;
    if (count == 0) return false;
    for (int off = 0; off < 3; ++off) {
        if (on[off]) continue;
        for (int k = 0; k < 3; ++k)
            if (on[k] && !(p[off].z - p[k].z > kAboveContour)) return false;
    }
    return true;
}

int shadedSink(void*, const GBuff* grid, GBuffNode a, GBuffNode b, GBuffNode c)
{
    GBUFFDrawShadedTriangle(grid, a, b, c);
    return KRT_OK;
}

} // namespace

int GBUFFShadedCorners(const GBuff* grid, GBuffNode a, GBuffNode b, GBuffNode c, Point3 p[3], int types[3])
{
    if (!grid || !grid->heights || !p || !types) return 0;
    const GBuffNode nodes[3] = {a, b, c};
    for (const GBuffNode& n : nodes)
        if (!GBUFFNodeInGrid(grid, n)) return 0;
    for (int k = 0; k < 3; ++k) {
        p[k] = GBUFFNodePosition(grid, nodes[k]);
        types[k] = cornerType(grid, nodes[k]);
    }
    return 1;
}

int GBUFFDrawShadedBlocks(const GBuff* grid, int i0, int i1, int j0, int j1)
{
    if (!GBUFFWindowInGrid(grid, i0, i1, j0, j1)) return KRT_ERR_ARG;
    glBegin(GL_TRIANGLES);
    const int status = GBUFFForEachWindowTriangle(grid, i0, i1, j0, j1, shadedSink, nullptr);
    glEnd();
    return status;
}

void GBUFFDrawShadedTriangle(const GBuff* grid, GBuffNode a, GBuffNode b, GBuffNode c)
{
    Point3 p[3];
    int types[3];
    if (!GBUFFShadedCorners(grid, a, b, c, p, types)) return;
    const double base = grid->basez;
    if (p[0].z < base - kBaseMargin && p[1].z < base - kBaseMargin && p[2].z < base - kBaseMargin) return;
    Point3 raised[3] = {p[0], p[1], p[2]};
    for (Point3& q : raised)
        if (q.z < base) q.z = base;
    GBUFFDrawColouredTriangle(raised[0], raised[1], raised[2], types[0], types[1], types[2]);
    if (p[0].z >= base + kBaseMargin && p[1].z >= base + kBaseMargin && p[2].z >= base + kBaseMargin) {
        Point3 bottom[3] = {p[0], p[1], p[2]};
        for (Point3& q : bottom) q.z = base;
        GBUFFDrawColouredTriangle(bottom[0], bottom[2], bottom[1], GBUFF_CORNER_PLAIN, GBUFF_CORNER_PLAIN,
                                  GBUFF_CORNER_PLAIN);
    }
}

void GBUFFDrawColouredTriangle(Point3 p0, Point3 p1, Point3 p2, int t0, int t1, int t2)
{
    const Point3 p[3] = {p0, p1, p2};
    const bool on[3] = {t0 != GBUFF_CORNER_PLAIN, t1 != GBUFF_CORNER_PLAIN, t2 != GBUFF_CORNER_PLAIN};
    int colour = 0;
    if (t0 == GBUFF_CORNER_BLOCKED || t1 == GBUFF_CORNER_BLOCKED || t2 == GBUFF_CORNER_BLOCKED)
        colour = 2;
    else if (risesFromContour(p, on))
        colour = 1;
    // Always set: a triangle must not take whatever colour the last one left.
    GLDRAWSetColor(colour);
    GLDRAWTriangle(&p0, &p1, &p2);
}
