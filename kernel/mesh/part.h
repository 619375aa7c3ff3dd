#pragma once
// Part geometry: the kernel's named part, an owning collection of triangle
// meshes together with the NLib breps and faces they may come from, the NLib
// stack those records live on, a box and a change stamp. Spatial queries walk
// its meshes with a per-part visit mark.

#include <cstdint>

#include "kernel/foundation/ring.h"
#include "kernel/foundation/types.h"
#include "kernel/mesh/mesh.h"

// Characters of a part name, the terminator included.
constexpr int PART_NAME_UNITS = 256;

// Creator codes of a part (`type`).
enum PartType : int32_t {
    PART_TYPE_SHAPE = 0,   // shape parts, and the temporary part of the grid vertex merge
    PART_TYPE_FILE = 2,    // a part created for a file
    PART_TYPE_WORK = 7,    // the model database's work part
    PART_TYPE_DXF = 8,     // a DXF import
    PART_TYPE_VOLUME = 99, // puff and swept-volume builds, the cylinder stock
};

// A named part, allocated zero-filled.
struct PartGeom {
    int32_t queryStamp;            // current visit mark of spatial queries over the meshes
    wchar_t name[PART_NAME_UNITS]; // zero-terminated name; empty at creation
    int32_t type;                  // PartType of the creator
    int32_t units;                 // UnitCode of the geometry; 0 when unset
    Ring* meshes;                  // owned: Mesh pointers, and every mesh in them; made with the part
    Ring* breps;                   // owned: NlibBrep pointers and the breps' lists; null until the first brep
    Ring* faces;                   // owned ring of NlibFace pointers (the faces live with their breps); may be null
    NlibStack* nlibStack;          // owned: the stack the part's NLib records are built on; may be null
    Box box;                       // box of the meshes; empty at creation
    int32_t stamp;                 // change stamp from KRTNextId, renewed by every change
};

// ---- Life cycle ----
// 0 and *out a new part with an empty mesh ring, an empty box and a new stamp; KRT_ERR_ARG for a null out;
// KRT_ERR_NOMEM (out untouched).
int PARTCreate(int units, int type, PartGeom** out);
// Frees the meshes, the breps, the rings and the NLib stack, then the part, and nulls *part; nothing for null.
void PARTFree(PartGeom** part);

// ---- Meshes ----
// 0 and the mesh appended (the part takes it over), the box widened by the mesh's, a new stamp; 0 and nothing
// for a null mesh; KRT_ERR_ARG without a part; the append's status (mesh left with the caller).
int PARTAddMesh(Mesh* mesh, PartGeom* part);
// Number of meshes; 0 for no part or no mesh ring.
int PARTCountMeshes(const PartGeom* part);
