/*
 * Keeps a grid's block triangle records in one allocation, a header followed by the records, with
 * a second array of pointers into it. The count and block step in the header, fixed when the store
 * is made, decide what may be read and whether the store still fits the grid.
 * GBUFFEnsureBlockStore keeps a fitting store or swaps in a new one; lookups by index or by block
 * are then bounded by the header's count.
 */
#include "kernel/heightgrid/grid_block_store.h"

#include <cstdint>
#include <cstdlib>
#include <new>

#include "kernel/foundation/status.h"
#include "kernel/heightgrid/grid_blocks.h"

namespace {

// What the store's allocation starts with; the records follow it.
struct StoreHeader {
    int64_t count;
    int32_t step;
    int32_t unused;
};

static_assert(sizeof(StoreHeader) % alignof(GBuffBlockTri) == 0, "records follow the header aligned");

const StoreHeader* headerOf(const GBuff* grid)
{
    if (!grid || !grid->blocktris || !grid->blockaux) return nullptr;
    return static_cast<const StoreHeader*>(grid->blockaux);
}

GBuffBlockTri* recordsOf(void* aux)
{
    return reinterpret_cast<GBuffBlockTri*>(static_cast<char*>(aux) + sizeof(StoreHeader));
}

// A new store of `count` empty records made for block step `step`; false when memory runs out.
bool allocateStore(int64_t count, int32_t step, void** aux, GBuffBlockTri*** pointers)
{
    const size_t n = static_cast<size_t>(count);
    void* block = std::malloc(sizeof(StoreHeader) + n * sizeof(GBuffBlockTri));
    // malloc(0) may return null, which would pass for running out of memory, so an empty store
    // still gets one slot.
    GBuffBlockTri** slots = static_cast<GBuffBlockTri**>(std::malloc((n > 0 ? n : 1) * sizeof(GBuffBlockTri*)));
    if (!block || !slots) {
        std::free(block);
        std::free(slots);
        return false;
    }
    auto* header = new (block) StoreHeader{count, step, 0};
    GBuffBlockTri* records = recordsOf(header);
    for (size_t k = 0; k < n; ++k) {
        records[k] = {-1, -1, -1, -1, -1, -1};
        slots[k] = &records[k];
    }
    *aux = block;
    *pointers = slots;
    return true;
}

} // namespace

int GBUFFBlockRecordCount(const GBuff* grid, int64_t* count)
{
    if (!grid || !count || grid->blockstep < 1) return KRT_ERR_ARG;
    const int64_t d = 2 * static_cast<int64_t>(grid->blockstep);
    const int64_t alongI = grid->nx > 1 ? (grid->nx - 1) / d : 0;
    const int64_t alongJ = grid->ny > 1 ? (grid->ny - 1) / d : 0;
    // Blocks cut off by the upper edges get no records: nx = 11, ny = 8 and step 2 give d = 4, 2 *
    // 1 blocks and 16 records. As d is at least 2, the product fits in 64 bits.
    const int64_t records = alongI * alongJ * GBUFF_BLOCK_RECORDS;
    // nblocktris is a 32-bit field.
    if (records > INT32_MAX) return KRT_ERR_ARG;
    *count = records;
    return KRT_OK;
}

int64_t GBUFFBlockStoreSize(const GBuff* grid)
{
    const StoreHeader* header = headerOf(grid);
    return header ? header->count : 0;
}

int GBUFFBlockStoreFits(const GBuff* grid)
{
    int64_t count = 0;
    const StoreHeader* header = headerOf(grid);
    if (!header || GBUFFBlockRecordCount(grid, &count) != KRT_OK) return 0;
    // The count alone is not enough: on 9 by 9 nodes, steps 3 and 4 both give one block of 8
    // records, but over different nodes.
    return header->count == count && header->step == grid->blockstep;
}

int GBUFFEnsureBlockStore(GBuff* grid)
{
    int64_t count = 0;
    const int status = GBUFFBlockRecordCount(grid, &count);
    if (status != KRT_OK) return status;
    if (GBUFFBlockStoreFits(grid)) {
        grid->nblocktris = static_cast<int32_t>(count);
        return KRT_OK;
    }
    void* aux = nullptr;
    GBuffBlockTri** pointers = nullptr;
    if (!allocateStore(count, grid->blockstep, &aux, &pointers)) return KRT_ERR_NOMEM;
    // The old store goes only once the new one exists, so a failed allocation leaves the grid
    // unchanged.
    GBUFFReleaseBlockStore(grid);
    grid->blockaux = aux;
    grid->blocktris = pointers;
    grid->nblocktris = static_cast<int32_t>(count);
    return KRT_OK;
}

void GBUFFReleaseBlockStore(GBuff* grid)
{
    if (!grid) return;
    std::free(grid->blocktris);
    std::free(grid->blockaux);
    grid->blocktris = nullptr;
    grid->blockaux = nullptr;
}

GBuffBlockTri* GBUFFBlockRecordAt(const GBuff* grid, int64_t index)
{
    // A null grid or a missing store has size 0, so the pointers below are read only when they
    // exist.
    if (index < 0 || index >= GBUFFBlockStoreSize(grid)) return nullptr;
    return grid->blocktris[index];
}

int GBUFFBlockRecords(const GBuff* grid, int bi, int bj, GBuffBlockTri* recs[8])
{
    if (!grid || grid->blockstep < 1 || bi < 0 || bj < 0) return 0;
    const int64_t d = 2 * static_cast<int64_t>(grid->blockstep);
    const int64_t perRow = grid->ny > 1 ? (grid->ny - 1) / d : 0;
    // A bj past the row would land in the next row's blocks, which the index check cannot notice;
    // a bi too large runs past the count.
    if (bj >= perRow) return 0;
    const int64_t first = (bi * perRow + bj) * GBUFF_BLOCK_RECORDS;
    for (int k = 0; k < GBUFF_BLOCK_RECORDS; ++k) {
        recs[k] = GBUFFBlockRecordAt(grid, first + k);
        if (!recs[k]) return 0;
    }
    return 1;
}
