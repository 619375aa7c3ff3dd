/*
 * Writes a part's triangles into a height grid, tracking which nodes each triangle changes. For
 * each triangle it works out a window of nodes around the plan box, copies the heights there, runs
 * the rasteriser and compares the window with the copy. Nodes whose height changed feed the
 * running z extremes and take the triangle's upward normal. The extremes build up over the whole
 * part and reach the grid only after the last triangle, so an early return leaves the old z range
 * in place.
 */
#include "kernel/mesh/part_raster.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

#include "kernel/foundation/ring.h"
#include "kernel/foundation/status.h"
#include "kernel/heightgrid/rasterise.h"
#include "kernel/mesh/mesh_finalize.h"

namespace {

// Node window a triangle's plan box can reach, one node of slack each side, clamped.
void nodeWindow(const GBuff* grid, const Point3 c[3], int* i0, int* i1, int* j0, int* j1)
{
    const double xlo = std::min({c[0].x, c[1].x, c[2].x});
    const double xhi = std::max({c[0].x, c[1].x, c[2].x});
    const double ylo = std::min({c[0].y, c[1].y, c[2].y});
    const double yhi = std::max({c[0].y, c[1].y, c[2].y});
    // Clamping happens in double because casting an out-of-range double to int is undefined. The
    // limits -1 and n let a window far off the grid come out empty: with nx = 10, a column of 20
    // clamps to 10, so i0 = 10 exceeds i1 = 9.
    auto index = [](double v, int n) { return static_cast<int>(std::clamp(v, -1.0, static_cast<double>(n))); };
    *i0 = std::max(0, index(std::floor((xlo - grid->range[0]) / grid->dx) - 1, grid->nx));
    *i1 = std::min(grid->nx - 1, index(std::ceil((xhi - grid->range[0]) / grid->dx) + 1, grid->nx));
    *j0 = std::max(0, index(std::floor((ylo - grid->range[2]) / grid->dy) - 1, grid->ny));
    *j1 = std::min(grid->ny - 1, index(std::ceil((yhi - grid->range[2]) / grid->dy) + 1, grid->ny));
}

// Tracks which nodes one triangle raised: their heights go into the running extremes, their normals are set.
struct WriteTracker {
    std::vector<float> before;
    double lowest = DBL_MAX;
    double highest = -DBL_MAX;

    void save(const GBuff* grid, int i0, int i1, int j0, int j1)
    {
        before.clear();
        for (int i = i0; i <= i1; ++i)
            for (int j = j0; j <= j1; ++j) before.push_back(grid->heights[GBUFFNodeOffset(grid, i, j)]);
    }

    void collect(GBuff* grid, int i0, int i1, int j0, int j1, const Point3& up)
    {
        // k must step through the window in the same order as save, or heights are compared with
        // those of other nodes.
        size_t k = 0;
        for (int i = i0; i <= i1; ++i)
            for (int j = j0; j <= j1; ++j, ++k) {
                const int n = GBUFFNodeOffset(grid, i, j);
                const float h = grid->heights[n];
                // Exact comparison is enough, since an untouched node still holds the very float
                // that was copied.
                if (h == before[k]) continue;
                lowest = std::min(lowest, static_cast<double>(h));
                highest = std::max(highest, static_cast<double>(h));
                if (grid->normals) grid->normals[n] = up;
            }
    }
};

} // namespace

int GBUFFRasterisePartMeshes(PartGeom* part, GBuff* grid)
{
    if (!part || !grid || !grid->heights || grid->nx < 1 || grid->ny < 1) return KRT_ERR_ARG;
    const int n = grid->nx * grid->ny;
    for (int k = 0; k < n; ++k) grid->heights[k] = static_cast<float>(grid->floorz);
    WriteTracker tracker;
    RNode* first = part->meshes ? part->meshes->head : nullptr;
    // The ring is circular, so the walk ends when next comes back to the first node.
    for (RNode* node = first; node; node = node->next == first ? nullptr : node->next) {
        Mesh* mesh = *static_cast<Mesh**>(node->data);
        if (!mesh) continue;
        for (int t = 0; t < mesh->trianglecount; ++t) {
            const MeshTriangle* tri = &mesh->triangles[t];
            if ((tri->flags & 0x1) || std::fabs(tri->normal.z) < 1e-14) continue;
            MeshVertex* v[3];
            int status = MESHGetTriangleVertices(tri, v);
            if (status != KRT_OK) return status;
            const Point3 c[3] = {{v[0]->x, v[0]->y, v[0]->z}, {v[1]->x, v[1]->y, v[1]->z}, {v[2]->x, v[2]->y, v[2]->z}};
            int i0, i1, j0, j1;
            nodeWindow(grid, c, &i0, &i1, &j0, &j1);
            if (i0 > i1 || j0 > j1) continue;
            tracker.save(grid, i0, i1, j0, j1);
            status = GBUFFRasteriseTriangle(&c[0], &c[1], &c[2], grid);
            if (status != KRT_OK) return status;
            // Facing down or up makes no difference to the height, so a normal such as (0, 0, -1)
            // is stored as (0, 0, 1).
            const Point3 up = tri->normal.z < 0 ? Point3{-tri->normal.x, -tri->normal.y, -tri->normal.z} : tri->normal;
            tracker.collect(grid, i0, i1, j0, j1, up);
        }
    }
    grid->basez = part->box.v[2];
    grid->range[4] = tracker.lowest;
    grid->range[5] = tracker.highest;
    return KRT_OK;
}
