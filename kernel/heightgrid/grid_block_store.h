#pragma once
// The block triangle store of a height grid. `blockaux` holds the records
// behind a small header that remembers how many there are and for which
// block step they were made; `blocktris` holds one pointer per record. Every
// read goes through these functions, which never reach past the records the
// store holds, whatever `nblocktris` says.

#include <cstdint>

#include "kernel/heightgrid/gbuff.h"

struct GBuffBlockTri;

// ---- Making and releasing the store ----
// Makes the store hold the record count of the grid's block step (new records empty), keeping a fitting one; 0, KRT_ERR_ARG, KRT_ERR_NOMEM.
int GBUFFEnsureBlockStore(GBuff* grid);
// Frees both arrays of the store and nulls them; nblocktris is left to the caller.
void GBUFFReleaseBlockStore(GBuff* grid);
// 1 when the grid has a store made for its block step and node counts, else 0.
int GBUFFBlockStoreFits(const GBuff* grid);
// 0 and the record count the grid's block step gives: ((nx - 1) / d) * ((ny - 1) / d) * 8; KRT_ERR_ARG (step < 1 or too many).
int GBUFFBlockRecordCount(const GBuff* grid, int64_t* count);

// ---- Reading records ----
// 1 with the eight records of block (bi, bj) in recs, or 0 when the block is outside the store.
int GBUFFBlockRecords(const GBuff* grid, int bi, int bj, GBuffBlockTri* recs[8]);
// Record `index` of the store, or null outside it.
GBuffBlockTri* GBUFFBlockRecordAt(const GBuff* grid, int64_t index);
// Number of records the grid's store holds; 0 without a store.
int64_t GBUFFBlockStoreSize(const GBuff* grid);
