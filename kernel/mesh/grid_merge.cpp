// The grid vertex merge: cells sorted by z, keepers in array order taking in
// the copies of their own cell.

#include "kernel/mesh/grid_merge.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "kernel/mesh/entity_grid.h"
#include "kernel/mesh/mesh_finalize.h"
#include "kernel/mesh/part.h"
#include "kernel/foundation/status.h"

namespace {

// Per axis and in distance, vertices this close are one.
constexpr double kTolerance = 1e-6;
// Initial cell of a mesh with and without a unit code.
constexpr double kCellWithUnits = 10.0;
constexpr double kCellWithoutUnits = 0.5;
// The larger side of the box is cut into this many cells at least and at most.
constexpr double kFewestCells = 25.0;
constexpr double kMostCells = 100.0;

// z ascending; a NaN height sorts after every number, so that the order stays strict.
bool zBefore(const MeshVertex* a, const MeshVertex* b)
{
    if (std::isnan(a->z)) return false;
    return std::isnan(b->z) || a->z < b->z;
}

// Calls fn(slot) on the address of every used slot of the list, in index order, walking its blocks once.
template <typename Fn>
void forEachSlot(ChunkPtrArray* list, Fn fn)
{
    RNode* block = list->blocks;
    for (int k = 0; k < list->count && block; block = block->next) {
        void** slots = static_cast<void**>(block->data);
        for (int n = 0; n < list->blockSize && k < list->count; ++n, ++k) fn(slots[n]);
    }
}

bool within(const MeshVertex* v, const MeshVertex* w)
{
    const double dx = v->x - w->x, dy = v->y - w->y, dz = v->z - w->z;
    return std::fabs(dx) <= kTolerance && std::fabs(dy) <= kTolerance &&
           dx * dx + dy * dy + dz * dz <= kTolerance * kTolerance;
}

// The mesh's entries of every cell, each cell's run sorted by z, runs in cell order; the run and the place of
// every vertex of the mesh (or -1 for a vertex the grid does not hold). Positions are full-width, so a cell may
// hold any number of vertices.
struct SortedCells {
    MeshVertex** entries = nullptr; // the runs
    int64_t* runStart = nullptr;    // cell c's run is entries[runStart[c] .. runStart[c + 1])
    int64_t* place = nullptr;       // index in entries of each vertex of the mesh
    int32_t cells = 0;              // number of runs

    ~SortedCells()
    {
        std::free(entries);
        std::free(runStart);
        std::free(place);
    }

    int build(Mesh* mesh, SpatialGrid* grid, PtrArray* scratch)
    {
        int64_t total = 0;
        for (int c = 0; c < grid->ncells; ++c)
            if (ChunkPtrArray* list = grid->cells[c].lists[0]) total += list->count;
        entries = static_cast<MeshVertex**>(std::malloc(sizeof(MeshVertex*) * static_cast<size_t>(total + 1)));
        runStart = static_cast<int64_t*>(std::malloc(sizeof(int64_t) * (static_cast<size_t>(grid->ncells) + 1)));
        place = static_cast<int64_t*>(std::malloc(sizeof(int64_t) * (static_cast<size_t>(mesh->vertexcount) + 1)));
        if (!entries || !runStart || !place) return KRT_ERR_NOMEM;
        cells = grid->ncells;
        for (int k = 0; k < mesh->vertexcount; ++k) place[k] = -1;
        const MeshVertex* first = mesh->vertices;
        const MeshVertex* end = mesh->vertices + mesh->vertexcount;
        int64_t n = 0;
        for (int c = 0; c < grid->ncells; ++c) {
            runStart[c] = n;
            ChunkPtrArray* list = grid->cells[c].lists[0];
            if (!list || list->count == 0) continue;
            const int status = SGRIDSortCellVertices(scratch, list);
            if (status != KRT_OK) return status;
            for (int k = 0; k < scratch->count; ++k) {
                MeshVertex* w = static_cast<MeshVertex*>(scratch->slots[k]);
                // Entries of other meshes of the part are not this merge's to move.
                if (w < first || w >= end) continue;
                place[w - first] = n;
                entries[n++] = w;
            }
        }
        runStart[grid->ncells] = n;
        return KRT_OK;
    }
};

// Merges into v every live vertex of its run within the tolerance, walking down from v, then up, each way
// until z differs by more than the tolerance.
int takeInCopies(Mesh* mesh, const SortedCells& cells, MeshVertex* v, int strideRuns)
{
    const int64_t at = cells.place[v - mesh->vertices];
    // The run holding v: the last run starting at or before its place (a search of a small, cached array
    // costs less than a per-vertex record of cells written and read all over memory).
    // The runs' ends include the total, which lies past every place: the search always finds a next run.
    const int64_t* next = std::upper_bound(cells.runStart, cells.runStart + cells.cells + 1, at);
    const int64_t lo = next[-1], hi = *next;
    for (int step : {-1, 1}) {
        for (int64_t q = at + step; q >= lo && q < hi; q += step) {
            MeshVertex* w = cells.entries[q];
            if (w == v || (w->flags & MESH_VERTEX_DELETED)) continue;
            if (!(std::fabs(v->z - w->z) <= kTolerance)) break;
            if (!within(v, w)) continue;
            const int status = MESHMergeVertexInto(mesh, v, w, strideRuns);
            if (status != KRT_OK) return status;
        }
    }
    return KRT_OK;
}

} // namespace

int SGRIDMergeMeshVertices(Mesh* mesh)
{
    if (!mesh) return KRT_ERR_EMPTY;
    double cell = mesh->units != 0 ? kCellWithUnits : kCellWithoutUnits;
    const double e = std::max(mesh->box.v[3] - mesh->box.v[0], mesh->box.v[4] - mesh->box.v[1]);
    // A box without x and y extent keeps the initial cell: one cell then holds every vertex.
    if (e > 0) {
        const double n = std::trunc(e / cell);
        if (n > kMostCells)
            cell = e / kMostCells;
        else if (n < kFewestCells)
            cell = e / kFewestCells;
    }
    PartGeom* part = nullptr;
    SpatialGrid* grid = nullptr;
    int status = PARTCreate(mesh->units, PART_TYPE_SHAPE, &part);
    if (status == KRT_OK) status = PARTAddMesh(mesh, part);
    if (status == KRT_OK) status = SGRIDPrepare(GRID_VERTICES, part, &mesh->box, cell, &grid);
    if (status == KRT_OK) status = SGRIDMergeGridVertices(mesh, grid);
    SGRIDFree(&grid);
    if (part) {
        // The mesh stays the caller's: the part lets go of it before it is freed.
        LSTClear(part->meshes);
        PARTFree(&part);
    }
    return status;
}

int SGRIDMergeGridVertices(Mesh* mesh, SpatialGrid* grid)
{
    if (!mesh) return KRT_ERR_EMPTY;
    if (!grid || !grid->cells) return KRT_ERR_ARG;
    int most = 0;
    for (int c = 0; c < grid->ncells; ++c)
        if (ChunkPtrArray* list = grid->cells[c].lists[0]) most = std::max(most, list->count);
    if (most == 0) return KRT_ERR_ARG;
    PtrArray* scratch = nullptr;
    int status = ARRPtrCreate(most, 10, &scratch);
    if (status == KRT_OK) {
        SortedCells cells;
        status = cells.build(mesh, grid, scratch);
        const int strideRuns = MESHHasStrideRuns(mesh);
        // The last vertex is never a keeper.
        for (int k = 0; status == KRT_OK && k + 1 < mesh->vertexcount; ++k) {
            MeshVertex* v = &mesh->vertices[k];
            if ((v->flags & MESH_VERTEX_DELETED) || v->edgelistcount == mesh->edgestride - 1) continue;
            if (cells.place[k] < 0) continue;
            status = takeInCopies(mesh, cells, v, strideRuns);
        }
    }
    ARRPtrFree(scratch);
    MESHResetVisitStamps(mesh);
    return status;
}

int SGRIDSortCellVertices(PtrArray* scratch, ChunkPtrArray* list)
{
    if (!scratch || !list) return KRT_ERR_ARG;
    if (list->count > scratch->capacity) {
        const int status = ARRPtrGrow(scratch, list->count);
        if (status != KRT_OK) return status;
    }
    const int before = scratch->count;
    int n = 0;
    forEachSlot(list, [&](void*& slot) { scratch->slots[n++] = slot; });
    for (int k = n; k < before; ++k) scratch->slots[k] = nullptr;
    scratch->count = n;
    if (n > scratch->highWater) scratch->highWater = n;
    MeshVertex** first = reinterpret_cast<MeshVertex**>(scratch->slots);
    std::sort(first, first + n, [](const MeshVertex* a, const MeshVertex* b) { return zBefore(a, b); });
    n = 0;
    forEachSlot(list, [&](void*& slot) { slot = scratch->slots[n++]; });
    return KRT_OK;
}

int SGRIDCompareVertexZ(const void* first, const void* second)
{
    const MeshVertex* a = *static_cast<MeshVertex* const*>(first);
    const MeshVertex* b = *static_cast<MeshVertex* const*>(second);
    return zBefore(b, a) ? 1 : (zBefore(a, b) ? -1 : 0);
}

int SGRIDAppendVertexEdge(MeshEdge* edge, MeshEdge*** list, int32_t* count)
{
    if (!list || !edge || !count) return KRT_ERR_EMPTY;
    const int32_t c = *count;
    // A full list doubles its room: a keeper taking in copies one edge at a time allocates once or twice, not
    // once per edge (which was as costly as the rest of the merge on a height field).
    if (!*list || c + 1 > MESHOwnedListRoom(c)) {
        const size_t room = static_cast<size_t>(MESHOwnedListRoom(c + 1));
        MeshEdge** grown = static_cast<MeshEdge**>(std::realloc(*list, sizeof(MeshEdge*) * room));
        if (!grown) return KRT_ERR_NOMEM;
        *list = grown;
    }
    (*list)[c] = edge;
    *count = c + 1;
    return KRT_OK;
}
