// The project display mesh: heights, normals and colours of a project's
// workspace arrays from the grid of one of its operations.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "kernel/foundation/point_math.h"
#include "kernel/foundation/run_state.h"
#include "kernel/foundation/status.h"
#include "kernel/heightgrid/gbuff.h"
#include "plugin/KestrovaCmdHandler.h"
#include "project/ROpman.h"
#include "project/Rop.h"

namespace {

// A display-mesh status: the arguments do not fit together.
constexpr int MESH_REFUSED = -1;

// Nodes of the grid when it can be shown in the project's arrays; 0 when it cannot.
int64_t meshNodes(const GBuff* shown, const Rop* project)
{
    if (!shown || !project || !project->grid) return 0;
    const GBuff& grid = *shown;
    if (grid.nx != project->grid->nx || grid.ny != project->grid->ny) return 0;
    const int64_t nodes = static_cast<int64_t>(grid.nx) * grid.ny;
    if (grid.nx < 1 || grid.ny < 1 || !grid.heights || grid.nnodes < nodes) return 0;
    return nodes;
}

// True when the array holds x, y, z (or r, g, b) of every node.
template <typename T>
bool holdsNodes(const std::vector<T>* entries, int64_t nodes)
{
    return entries && static_cast<int64_t>(entries->size()) >= 3 * nodes;
}

// Channel `shift` of a COLORREF as 0..1.
float channel(COLORREF colour, int shift) { return static_cast<float>(((colour >> shift) & 0xFFu) / 255.0); }

// v / |v|, or the zero vector for a zero v.
Point3 unit(const Point3& v)
{
    const double length = pm::length(v);
    return length > 0.0 ? pm::scale(v, 1.0 / length) : Point3{0.0, 0.0, 0.0};
}

// Node (i, j) of the grid with its height.
Point3 nodeAt(const GBuff& grid, int i, int j)
{
    Point3 p = GBUFFNodePoint(&grid, i, j);
    p.z = grid.heights[GBUFFNodeOffset(&grid, i, j)];
    return p;
}

// n := (n + contribution) / 2 for the normal of node (i, j).
void blend(std::vector<double>& normals, const GBuff& grid, int i, int j, const Point3& contribution)
{
    double* n = &normals[3 * static_cast<std::size_t>(GBUFFNodeOffset(&grid, i, j))];
    n[0] = (n[0] + contribution.x) * 0.5;
    n[1] = (n[1] + contribution.y) * 0.5;
    n[2] = (n[2] + contribution.z) * 0.5;
}

// True when the mesh was built as showing `grid` and its heights are `heights` (the grid's own, or those a run's
// join will give it).
bool meshHolds(const RopWorkspaceParams& block, const GBuff& grid, const float* heights)
{
    if (block.meshGrid != &grid || block.meshGridId != grid.id || !block.meshVertices || !heights) return false;
    const int64_t nodes = static_cast<int64_t>(grid.nx) * grid.ny;
    if (!holdsNodes(block.meshVertices, nodes)) return false;
    // Compared rather than trusted to the id: not every change of a grid's heights takes a new one.
    const double* vertices = block.meshVertices->data();
    for (int64_t k = 0; k < nodes; ++k)
        if (vertices[3 * k + 2] != double(heights[k])) return false;
    return true;
}

} // namespace

bool RopMeshShowsGrid(const RopWorkspaceParams& block, const GBuff& grid)
{
    return meshHolds(block, grid, grid.heights);
}

int CROpman::SetVertexColors(Rop* op, Rop* project, COLORREF reliefColor, COLORREF baseColor, double baseHeight,
                             int byHeight)
{
    return ColourMesh(op != nullptr ? op->grid : nullptr, project, reliefColor, baseColor, baseHeight, byHeight);
}

int CROpman::ColourMesh(const GBuff* shown, Rop* project, COLORREF reliefColor, COLORREF baseColor, double baseHeight,
                        int byHeight)
{
    const int64_t nodes = meshNodes(shown, project);
    if (nodes == 0 || !project->workspace || !holdsNodes(project->workspace->meshColors, nodes)) return MESH_REFUSED;
    const float relief[3] = {channel(reliefColor, 0), channel(reliefColor, 8), channel(reliefColor, 16)};
    const float base[3] = {channel(baseColor, 0), channel(baseColor, 8), channel(baseColor, 16)};
    // Heights are single precision: a height stored from the base height itself must compare equal to
    // it, or a node at exactly -baseHeight would read as below it.
    const float limit = static_cast<float>(baseHeight);
    const float* heights = shown->heights;
    std::lock_guard<std::recursive_mutex> hold(displayArraysLock);
    RopWorkspaceParams& block = *project->workspace;
    float* colours = block.meshColors->data();
    // Written only where they differ, so that colours that stay keep their stamp and need not be sent again.
    bool changed = false;
    for (int64_t k = 0; k < nodes; ++k) {
        const float h = heights[k];
        const float* colour = !byHeight || h > limit || h < -limit ? relief : base;
        float* node = colours + 3 * k;
        if (node[0] == colour[0] && node[1] == colour[1] && node[2] == colour[2]) continue;
        std::copy(colour, colour + 3, node);
        changed = true;
    }
    if (changed) block.coloursStamp = KRTNextId();
    return KRT_OK;
}

int CROpman::BuildDisplayMesh(Rop* op, Rop* project)
{
    if (meshNodes(op != nullptr ? op->grid : nullptr, project) == 0) return MESH_REFUSED;
    // The mesh shows one project: another project's workspace is not drawn into it.
    if (op->type == ROP_WORKSPACE && op != project) return KRT_OK;
    return BuildMesh(*op->grid, *op->grid, project);
}

int CROpman::BuildMesh(const GBuff& grid, const GBuff& shownAs, Rop* project)
{
    const int64_t nodes = meshNodes(&grid, project);
    if (nodes == 0) return MESH_REFUSED;
    RopWorkspaceParams* block = project->workspace;
    if (!handler || !block || !holdsNodes(block->meshVertices, nodes) || !holdsNodes(block->meshNormals, nodes) ||
        !holdsNodes(block->meshColors, nodes))
        return MESH_REFUSED;

    // Colours, heights and normals change together: a view sees the old mesh or the new one.
    std::lock_guard<std::recursive_mutex> hold(displayArraysLock);
    const int status = ColourMesh(&grid, project, handler->colorRelief, handler->colorBase, handler->baseZHeight,
                                  handler->reliefDisplayType);
    if (status != KRT_OK) return status;

    std::vector<double>& vertices = *block->meshVertices;
    // Built from this grid as it stands already (the operation just computed, then selected): built again, its
    // normals would only be blended once more with the same cells.
    if (meshHolds(*block, shownAs, grid.heights)) return KRT_OK;
    bool moved = false;
    for (int64_t k = 0; k < nodes; ++k) {
        const double z = grid.heights[k];
        moved = moved || vertices[3 * k + 2] != z;
        vertices[3 * k + 2] = z;
    }
    if (moved) block->verticesStamp = KRTNextId();

    // Each cell blends two normals into its corners: that of the triangle over its first three corners,
    // then that of its two diagonals. The result leans towards the last cells and is not of unit length;
    // the display draws it as it is. Blended from nothing, so that a mesh shows its grid and not the grids it
    // showed before: an operation taken out of the project leaves no trace in the shading.
    std::vector<double>& normals = *block->meshNormals;
    if (grid.nx > 1 && grid.ny > 1) std::fill(normals.begin(), normals.begin() + 3 * nodes, 0.0);
    // On a progress run's worker an Abort stops the normals between columns: the mesh then shows no grid, and is
    // built again from the project's grid after the run.
    const bool stoppable = OnWorker();
    for (int i = 0; i + 1 < grid.nx; ++i) {
        if (stoppable && KRTIsAborted()) {
            block->normalsStamp = KRTNextId();
            block->meshGrid = nullptr;
            return KRT_ERR_ABORTED;
        }
        for (int j = 0; j + 1 < grid.ny; ++j) {
            const Point3 p1 = nodeAt(grid, i, j);
            const Point3 p2 = nodeAt(grid, i + 1, j);
            const Point3 p3 = nodeAt(grid, i + 1, j + 1);
            const Point3 p4 = nodeAt(grid, i, j + 1);
            const Point3 n1 = unit(pm::cross(unit(pm::sub(p2, p1)), unit(pm::sub(p3, p2))));
            blend(normals, grid, i, j, n1);
            blend(normals, grid, i + 1, j, n1);
            blend(normals, grid, i + 1, j + 1, n1);
            const Point3 n2 = unit(pm::cross(unit(pm::sub(p3, p1)), unit(pm::sub(p4, p2))));
            blend(normals, grid, i, j, n2);
            blend(normals, grid, i + 1, j + 1, n2);
            blend(normals, grid, i, j + 1, n2);
        }
    }
    block->normalsStamp = KRTNextId();
    block->meshGrid = &shownAs;
    block->meshGridId = shownAs.id;
    return KRT_OK;
}

int CROpman::ShowProject(Rop* op)
{
    Rop* project = op != nullptr && op->type == ROP_WORKSPACE ? op : FindProject(op);
    return BuildDisplayMesh(project, project);
}
