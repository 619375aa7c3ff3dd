// The highest surface point under a plan position, through the entity grid.

#include "kernel/mesh/height_query.h"

#include <cfloat>

#include "kernel/curves/grid_cells.h"
#include "kernel/foundation/status.h"
#include "kernel/foundation/triangle_query.h"
#include "kernel/mesh/entity_grid.h"
#include "kernel/mesh/mesh_finalize.h"
#include "kernel/mesh/mesh_query.h"
#include "kernel/mesh/part.h"

namespace {

// Half the side of the query box around the point.
constexpr double kQueryHalf = 1e-6;
// A triangle whose top lies this far below the best height cannot beat it.
constexpr double kBelowBest = 1e-6;
// Twice a plan area below this is no plan area.
constexpr double kNoArea = 1e-6;
// Visit stamps fit 16 bits; the counter is reset past this.
constexpr int32_t kLastCounter = 65536;

bool overlaps(double lo0, double hi0, double lo1, double hi1) { return !(hi0 < lo1) && !(hi1 < lo0); }

// The next query stamp of the part, from its counter.
int32_t nextStamp(PartGeom* part)
{
    if (part->queryStamp == 0 || part->queryStamp > kLastCounter) PARTResetVisitStamps(part);
    part->queryStamp += 1;
    return part->queryStamp;
}

} // namespace

int SGRIDGetMaxZAtPoint(const Point3* point, SpatialGrid* grid, Point3* hit, int* found)
{
    if (found) *found = 0;
    if (!point || !grid || !hit || !found) return KRT_ERR_ARG;
    if (!(grid->kinds & GRID_TRIANGLES) || !grid->cells || grid->nx < 1 || grid->ny < 1) return KRT_OK;
    if (!grid->part) return KRT_ERR_ARG;
    const double box[4] = {point->x - kQueryHalf, point->x + kQueryHalf, point->y - kQueryHalf, point->y + kQueryHalf};
    const int32_t stamp = nextStamp(grid->part);
    int i0 = 0, i1 = 0, j0 = 0, j1 = 0;
    SGRIDGetCellRange(grid, box[0], box[1], box[2], box[3], &i0, &i1, &j0, &j1);
    double best = -DBL_MAX;
    Point3 top{};
    const int status = SGRIDGetMaxZInCells(grid, i0, i1, j0, j1, point, box, stamp, &top, &best);
    if (status == KRT_OK && best != -DBL_MAX) {
        *hit = top;
        *found = 1;
    }
    return status;
}

int SGRIDGetMaxZInCells(const SpatialGrid* grid, int i0, int i1, int j0, int j1, const Point3* point,
                        const double box[4], int32_t stamp, Point3* hit, double* bestZ)
{
    if (!grid || !point || !box || !hit || !bestZ) return KRT_ERR_ARG;
    for (int i = i0; i <= i1; ++i)
        for (int j = j0; j <= j1; ++j) {
            ChunkPtrArray* list = SGRIDCellList(grid, i, j, GRID_TRIANGLES);
            if (!list) continue;
            for (int k = 0; k < list->count; ++k) {
                auto* t = static_cast<MeshTriangle*>(ARRChunkPtrGetAt(list, k));
                // The field holds 16 bits: stamps 65536 and 65537 never match, and such triangles are cut once
                // per cell, to the same answer.
                if (t->visitstamp == stamp) continue;
                t->visitstamp = static_cast<uint16_t>(stamp);
                Box tbox{};
                int status = MESHGetTriangleBox(t, &tbox);
                if (status != KRT_OK) return status;
                if (tbox.v[5] < *bestZ - kBelowBest || !overlaps(tbox.v[0], tbox.v[3], box[0], box[1]) ||
                    !overlaps(tbox.v[1], tbox.v[4], box[2], box[3]))
                    continue;
                MeshVertex* v[3] = {};
                status = MESHGetTriangleVertices(t, v);
                if (status != KRT_OK) return status;
                const Point3 corners[3] = {
                    {v[0]->x, v[0]->y, v[0]->z}, {v[1]->x, v[1]->y, v[1]->z}, {v[2]->x, v[2]->y, v[2]->z}};
                if (G3DTriangleArea2XY(&corners[0], &corners[1], &corners[2]) < kNoArea) continue;
                int inside = 0;
                status = G3DPointInTriangle(point, corners, &inside);
                if (status != KRT_OK) return status;
                if (!inside) continue;
                Point3 x{};
                int cut = 0;
                status = G3DVerticalHitPlane(point, &corners[0], &t->normal, &x, &cut);
                if (status != KRT_OK) return status;
                if (cut && x.z >= *bestZ) {
                    *hit = x;
                    *bestZ = x.z;
                }
            }
        }
    return KRT_OK;
}
