// The spatial grid record and its point hash.

#include "kernel/foundation/spatial_grid.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "kernel/foundation/run_state.h"
#include "kernel/foundation/status.h"

namespace {

// Points closer than this on every axis are one point of the hash.
constexpr double kHashTolerance = 1e-6;

// Bits of the coordinate rounded to single precision; both zeros give the bits of +0 so that they share a bucket.
uint32_t floatBits(double v)
{
    float f = static_cast<float>(v);
    if (f == 0.0f) f = 0.0f;
    uint32_t bits = 0;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

// Axis by axis, in x, y, z order, each within the tolerance (equality included).
bool samePoint(const Point3& p, const MeshVertex* e)
{
    return std::fabs(p.x - e->x) <= kHashTolerance && std::fabs(p.y - e->y) <= kHashTolerance &&
           std::fabs(p.z - e->z) <= kHashTolerance;
}

MeshVertex* findInList(ChunkPtrArray* list, const Point3& p)
{
    for (int i = 0; i < list->count; ++i) {
        MeshVertex* e = static_cast<MeshVertex*>(ARRChunkPtrGetAt(list, i));
        if (e && samePoint(p, e)) return e;
    }
    return nullptr;
}

} // namespace

int SGRIDCreateHash(int buckets, SpatialGrid** out)
{
    if (!out || buckets < 1) return KRT_ERR_ARG;
    SpatialGrid* hash = static_cast<SpatialGrid*>(calloc(1, sizeof(SpatialGrid)));
    if (!hash) return KRT_ERR_NOMEM;
    hash->cells = static_cast<GridCell*>(calloc(static_cast<size_t>(buckets), sizeof(GridCell)));
    if (!hash->cells) {
        free(hash);
        return KRT_ERR_NOMEM;
    }
    hash->ncells = buckets;
    hash->stamp = KRTNextId();
    *out = hash;
    return KRT_OK;
}

unsigned SGRIDHashPoint(unsigned buckets, const Point3* point)
{
    if (buckets == 0 || !point) return 0;
    const uint32_t sum = floatBits(point->x) / 13u + floatBits(point->y) / 11u + floatBits(point->z) / 7u;
    return sum % buckets;
}

int SGRIDFindOrAddPoint(SpatialGrid* hash, int buckets, MeshVertex* table, int* count, const Point3* point,
                        MeshVertex** found)
{
    if (found) *found = nullptr;
    if (!hash || !hash->cells || !table || !count || !point || !found) return KRT_ERR_ARG;
    if (buckets < 1 || buckets != hash->ncells) return KRT_ERR_ARG;
    ChunkPtrArray** list = &hash->cells[SGRIDHashPoint(static_cast<unsigned>(buckets), point)].lists[0];
    return SGRIDFindOrAddInList(list, 10, table, count, point, found);
}

int SGRIDFindOrAddInList(ChunkPtrArray** list, int blockSize, MeshVertex* table, int* count, const Point3* point,
                         MeshVertex** found)
{
    if (found) *found = nullptr;
    if (!list || !table || !count || !point || !found) return KRT_ERR_ARG;
    // The point may be an entry of the table itself (a caller compacting in place): read it before writing.
    const Point3 p = *point;
    if (!*list) {
        const int status = ARRChunkPtrCreate(blockSize, list);
        if (status != KRT_OK) return status;
    } else if (MeshVertex* match = findInList(*list, p)) {
        *found = match;
        return KRT_OK;
    }
    MeshVertex* entry = &table[*count];
    entry->x = p.x;
    entry->y = p.y;
    entry->z = p.z;
    const int status = ARRChunkPtrAppend(entry, *list);
    if (status != KRT_OK) return status;
    ++*count;
    *found = entry;
    return KRT_OK;
}

void SGRIDFree(SpatialGrid** grid)
{
    if (!grid || !*grid) return;
    SpatialGrid* g = *grid;
    if (g->cells) {
        for (int i = 0; i < g->ncells; ++i)
            for (ChunkPtrArray*& list : g->cells[i].lists) {
                ARRChunkPtrFree(list);
                list = nullptr;
            }
    }
    free(g->cells);
    free(g);
    *grid = nullptr;
}
