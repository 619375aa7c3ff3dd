// OpenGL drawing of a grid's block triangulation.
#include <GL/gl.h>

#include "kernel/foundation/status.h"
#include "kernel/heightgrid/grid_block_store.h"
#include "kernel/heightgrid/grid_blocks.h"
#include "kernel/heightgrid/grid_shade.h"

namespace {

// The records of every block of a widened window.
void drawWindowBlocks(const GBuff* grid, int i0, int i1, int j0, int j1)
{
    const int d = 2 * grid->blockstep;
    GBuffBlockTri* recs[GBUFF_BLOCK_RECORDS];
    // Stops at i1 - d because a block also needs its far nodes: with blockstep 1, d is 2 and a
    // window 0..4 visits I = 0 and 2. The limits must already be widened to multiples of d for I /
    // d to name the right block.
    for (int I = i0; I <= i1 - d; I += d)
        for (int M = j0; M <= j1 - d; M += d) {
            if (!GBUFFBlockRecords(grid, I / d, M / d, recs)) continue;
            for (const GBuffBlockTri* rec : recs) GBUFFDrawBlockTriangle(grid, rec);
        }
}

} // namespace

int GBUFFDrawBlockTriangles(const GBuff* grid)
{
    if (!grid) return KRT_ERR_ARG;
    const int64_t size = GBUFFBlockStoreSize(grid);
    // The smaller count bounds the loop, so neither the store size nor nblocktris is overrun;
    // empty records within it are skipped by the draw call.
    const int64_t count = size < grid->nblocktris ? size : grid->nblocktris;
    if (count <= 0) return KRT_OK;
    glBegin(GL_TRIANGLES);
    for (int64_t k = 0; k < count; ++k) GBUFFDrawBlockTriangle(grid, GBUFFBlockRecordAt(grid, k));
    glEnd();
    return KRT_OK;
}

int GBUFFDrawBlockTrianglesIn(const GBuff* grid, int i0, int i1, int j0, int j1)
{
    // Taken before GBUFFBlockWindow widens the limits in place, after which a one-node window
    // could no longer be recognised; such a window draws nothing but still returns the status.
    const bool oneNode = i0 == i1 && j0 == j1;
    const int status = GBUFFBlockWindow(grid, &i0, &i1, &j0, &j1);
    if (status != KRT_OK || oneNode || GBUFFBlockStoreSize(grid) == 0) return status;
    glBegin(GL_TRIANGLES);
    drawWindowBlocks(grid, i0, i1, j0, j1);
    glEnd();
    return KRT_OK;
}

void GBUFFDrawBlockTriangle(const GBuff* grid, const GBuffBlockTri* tri)
{
    if (!grid || !grid->heights || !tri || tri->i0 == -1) return;
    const GBuffNode a{tri->i0, tri->j0}, b{tri->i1, tri->j1}, c{tri->i2, tri->j2};
    Point3 p[3];
    int types[3];
    if (!GBUFFShadedCorners(grid, a, b, c, p, types)) return;
    // One corner above basez is enough: with basez 0, heights 0, 0, 0.5 are drawn and 0, 0, 0 are
    // not.
    if (!(p[0].z > grid->basez) && !(p[1].z > grid->basez) && !(p[2].z > grid->basez)) return;
    // Only a contour through a corner matters here; a blocked cell is not singled out.
    for (int& type : types) type = type == GBUFF_CORNER_ON_CONTOUR ? GBUFF_CORNER_ON_CONTOUR : GBUFF_CORNER_PLAIN;
    GBUFFDrawColouredTriangle(p[0], p[1], p[2], types[0], types[1], types[2]);
}
