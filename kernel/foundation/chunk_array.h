#pragma once
// Chunk arrays: growable arrays kept in a ring of equal blocks, so that an
// element's address stays valid for the life of the array. `ChunkArray` holds
// element copies (element k of a block at byte 2 x k x elemSize), and
// `ChunkPtrArray` holds pointers it does not own. Negative indexes are refused.

#include <cstdint>

#include "kernel/foundation/array.h"
#include "kernel/foundation/ring.h"

// Element copies in a ring of blocks of `blockSize` slots.
struct ChunkArray {
    RNode* blocks;     // block nodes in index order, each node's data its block; owned with the blocks
    int32_t elemSize;  // bytes per element
    int32_t count;     // elements in use
    int32_t highWater; // largest count since creation or the last clear
    int32_t capacity;  // blocks x blockSize
    int32_t blockSize; // elements per block, positive
};

// Pointers in a ring of blocks of `blockSize` slots.
struct ChunkPtrArray {
    RNode* blocks;     // block nodes in index order; owned with the blocks, never what the slots point to
    int32_t count;     // pointers in use
    int32_t highWater; // largest count since creation or the last clear
    int32_t capacity;  // blocks x blockSize
    int32_t blockSize; // pointers per block, positive
};

// ---- Making and freeing ----
// New array with one block; KRT_ERR_ARG for a size or block size not positive; KRT_ERR_NOMEM; *outArray set only on success.
int ARRChunkCreate(int elemSize, int blockSize, ChunkArray** outArray);
// New pointer array with one block; KRT_ERR_ARG for a block size not positive; KRT_ERR_NOMEM.
int ARRChunkPtrCreate(int blockSize, ChunkPtrArray** outArray);
// Frees every block, block node and the header; nothing for null.
void ARRChunkFree(ChunkArray* array);
// Frees every block, block node and the header (never what the slots point to); nothing for null.
void ARRChunkPtrFree(ChunkPtrArray* array);

// ---- Growing ----
// Copies the element to the end, adding a block when full; KRT_ERR_ARG for null arguments; KRT_ERR_NOMEM.
int ARRChunkAppend(const void* element, ChunkArray* array);
// Stores a non-null pointer at the end, adding a block when full; KRT_ERR_ARG for null arguments; KRT_ERR_NOMEM.
int ARRChunkPtrAppend(void* pointer, ChunkPtrArray* array);
// Adds a block at the end of the block ring; 0; KRT_ERR_ARG for null; KRT_ERR_NOMEM with the array unchanged.
int ARRChunkAddBlock(ChunkArray* array);
// Adds a pointer block at the end of the block ring; 0; KRT_ERR_ARG for null; KRT_ERR_NOMEM with the array unchanged.
int ARRChunkPtrAddBlock(ChunkPtrArray* array);

// ---- Reading and writing slots ----
// Address of element `index`; null for an index outside 0..count-1.
void* ARRChunkGetAt(ChunkArray* array, int index);
// The pointer stored at `index`; null for an index outside 0..count-1.
void* ARRChunkPtrGetAt(ChunkPtrArray* array, int index);
// Overwrites the pointer at an index inside 0..count-1; other indexes change nothing.
void ARRChunkPtrSetAt(ChunkPtrArray* array, int index, void* pointer);
// Address of element `index` given that of element index - 1 (no block lookup); null for a negative index or no block.
void* ARRChunkNextAt(ChunkArray* array, int index, void* previous);

// ---- Reordering and emptying ----
// Selection-sorts the elements (the comparator gets element addresses); KRT_ERR_EMPTY for null.
int ARRChunkSort(ARRCompareFn compare, ChunkArray* array);
// Selection-sorts the pointers (the comparator gets the stored pointers); KRT_ERR_EMPTY for null.
int ARRChunkPtrSort(ARRCompareFn compare, ChunkPtrArray* array);
// Empties the array, zeroing every block; blocks kept.
void ARRChunkClear(ChunkArray* array);
// Empties the array, nulling every slot; blocks kept.
void ARRChunkPtrClear(ChunkPtrArray* array);
// Exchanges two elements; KRT_ERR_ARG for null or an index outside 0..count-1; KRT_ERR_NOMEM.
int ARRChunkSwap(ChunkArray* array, int first, int second);
// Exchanges two pointers; KRT_ERR_ARG for null or an index outside 0..count-1.
int ARRChunkPtrSwap(ChunkPtrArray* array, int first, int second);

// ---- Statistics ----
// Statistics figure in bytes: header plus, per block, its nominal size and one block node; 0 for null.
int ARRChunkMemory(ChunkArray* array);
// Statistics figure in bytes of the stored 32-bit layout: 24 + per block 4 x blockSize + 12; 0 for null.
int ARRChunkPtrMemory(ChunkPtrArray* array);
