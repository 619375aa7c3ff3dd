#pragma once
// Two containers over a part's indexes. A layered grid (Grid3d) stacks entity
// grids (kernel/mesh/entity_grid.h) over the same plan cells, one per
// horizontal layer of the part's box, lowest first; each layer lists the
// entities whose z range meets it. A tree holder (RGrid) keeps a part's
// oriented-box tree (part_tree.h) beside a pointer list. Both follow the
// entity grid's life cycle: prepared for a request, reused when they can
// serve it, freed through the address of the caller's pointer.

#include <cstdint>

#include "kernel/cam/part_tree.h"
#include "kernel/foundation/chunk_array.h"
#include "kernel/foundation/spatial_grid.h"
#include "kernel/foundation/types.h"
#include "kernel/mesh/part.h"

// Most layers a box's height is cut into (one more when the height is a whole number of layers).
constexpr int GRID3D_MAX_LAYERS = 25;
// Block size of a tree holder's pointer list.
constexpr int RGRID_LIST_BLOCK = 100;

// A stack of entity grids over one part, allocated zero-filled.
struct Grid3d {
    int32_t stamp;        // from KRTNextId at creation
    int32_t kinds;        // GridKind bits of every layer
    PartGeom* part;       // the indexed part; borrowed
    double cell;          // plan cell edge after the entity grid's cap of cells across the box
    double layerHeight;   // height of one layer after the cap of GRID3D_MAX_LAYERS
    double xmin, xmax;    // plan x range: the box widened by one cell on each side
    double ymin, ymax;    // plan y range, likewise
    double zmin, zmax;    // the box's own z range
    int32_t nx, ny;       // plan cells, as every layer has them
    SpatialGrid** layers; // owned: one grid per layer, layer k covering zmin + k h to zmin + (k + 1) h
    int32_t layerCount;   // entries of layers
};

// A part's tree and a pointer list, allocated zero-filled.
struct RGrid {
    PartTree* tree;      // owned: the part's oriented-box tree
    ChunkPtrArray* list; // owned: a pointer list of block size RGRID_LIST_BLOCK, made empty
};

// ---- Layered grids ----
// 0 and *grid ready for the request: reset and refilled when it can serve it, else made anew and filled; 0 and
// nothing for a null box; KRT_ERR_ARG for a null address; a creation's or fill's status (a grid that could not be
// reused is freed first).
int GRID3DPrepare(int kinds, PartGeom* part, const Box* box, double cell, double layerHeight, Grid3d** grid);
// 0 and *out a new layered grid with empty lists; 0 and nothing for a null box; KRT_ERR_ARG for a null part or out,
// or a layer height not finite and above 0; a layer's creation status (nothing kept); KRT_ERR_NOMEM.
int GRID3DCreate(int kinds, PartGeom* part, const Box* box, double cell, double layerHeight, Grid3d** out);
// 1 when the grid cannot serve the request: none, another part or kinds, a larger cell or layer height, or a part
// changed since the grid was made; else 0.
int GRID3DNeedsRebuild(int kinds, const PartGeom* part, const Box* box, double cell, double layerHeight,
                       const Grid3d* grid);
// Empties the lists of the kinds in every layer; nothing for null.
void GRID3DReset(int kinds, Grid3d* grid);
// Fills every layer: 0, the first failing layer's status, or KRT_ERR_ARG for a null grid.
int GRID3DFill(int kinds, PartGeom* part, Grid3d* grid);
// Frees every layer, the layer array and the record, and nulls *grid; nothing for a null address or grid.
void GRID3DFree(Grid3d** grid);

// ---- Tree holders ----
// 0 and *out a holder with the part's tree (OBBBuildPartTree) and an empty list; KRT_ERR_ARG for a null out; the
// tree build's status (OBB_TREE_EMPTY for a part without live triangles) or KRT_ERR_NOMEM, nothing kept.
int RGRIDCreate(PartGeom* part, RGrid** out);
// A holder never serves another request: 1.
int RGRIDNeedsRebuild(const PartGeom* part, const RGrid* holder);
// Frees the holder *holder may hold and creates a new one: RGRIDCreate's status; KRT_ERR_ARG for a null address.
int RGRIDPrepare(PartGeom* part, RGrid** holder);
// Frees the tree, the list and the holder and nulls *holder; nothing for a null address or holder.
void RGRIDFree(RGrid** holder);

// ---- Triangles ----
// *normal = the triangle's stored normal; nothing when either is null.
void SGRIDGetTriangleNormal(const MeshTriangle* triangle, Point3* normal);
