#pragma once
// Part geometry: the kernel's named part, an owning collection of triangle
// meshes together with the NLib breps and faces they may come from, the NLib
// stack those records live on, a box and a change stamp. Spatial queries walk
// its meshes with a per-part visit mark.

#include <cstdint>

#include "kernel/foundation/ring.h"
#include "kernel/foundation/types.h"
#include "kernel/mesh/mesh.h"

struct NlibBrep;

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
// Frees the first mesh of the ring that is `mesh` and removes its node, then recomputes the box and renews the
// stamp, found or not; always 0 (nothing without a part).
int PARTRemoveMesh(Mesh* mesh, PartGeom* part);
// Frees and removes the mesh at the 0-based position of the mesh ring and the brep at the same position of the
// brep ring, each when there is one (a negative position names none), and renews the stamp; the box stays as
// it was; always 0 (nothing without a part).
int PARTRemoveAt(int position, PartGeom* part);

// ---- Parts together ----
// Moves everything of *source into *target and frees the source (*source nulled): breps, meshes and faces go
// to the ends of the target's rings, the NLib stacks merge, the box becomes the union and the target takes a
// new stamp. An empty *target simply receives the source part as it is. 0; KRT_ERR_ARG when source, *source
// or target is missing or both name one part; a ring merge's status at once.
int PARTMerge(PartGeom** source, PartGeom** target);

// ---- NLib records ----
// 0 and the part's NLib stack created; KRT_ERR_NOMEM. The part must not have one yet.
int PARTCreateNlibStack(PartGeom* part);
// 0 with the brep pointer appended (the brep ring made on first use; the part then owns the brep) and a new
// stamp; 0 and nothing for a null brep; KRT_ERR_ARG without a part; KRT_ERR_NOMEM (brep left with the caller).
int PARTAddBrep(NlibBrep* brep, PartGeom* part);
// 0 with the rings of brep and face pointers taken over (each becomes the part's ring, or is merged onto the
// end of it) and *breps, *faces nulled, then a new stamp; 0 and nothing done when either ring is missing;
// KRT_ERR_ARG without a part; a ring merge's status. The records were built on the part's stack.
int PARTAddFaces(Ring** breps, Ring** faces, PartGeom* part);

// ---- Boxes and visit marks ----
// Sets the box to the union of the mesh boxes (empty without meshes); nothing without a part or mesh ring.
void PARTUpdateBox(PartGeom* part);
// 0 and a copy of the part's box; KRT_ERR_ARG without a part or box.
int PARTGetBox(const PartGeom* part, Box* box);
// Sets *box to the union of every mesh's box of live triangles taken into the frame (world coordinates for a
// null frame); empty without meshes; a mesh whose corners cannot be read adds nothing. *box may be the part's
// own box. Nothing without a part, mesh ring or box.
void PARTGetFrameBox(const Csys* frame, PartGeom* part, Box* box);
// The centre of the box and half the length of its diagonal; the part must have a box.
void PARTGetBoundingSphere(const PartGeom* part, Point3* centre, double* radius);
// Resets the visit stamps of every mesh and every mesh entity to 1 and sets queryStamp to 1; 0 (nothing
// without a part).
int PARTResetVisitStamps(PartGeom* part);

// ---- Files ----
// 0 and *out an empty part of type PART_TYPE_FILE and units 0 when the named file opens for binary reading
// (nothing is read); KRT_ERR_NOFILE when it does not; KRT_ERR_ARG for a null name or out; PARTCreate's status.
int PARTCreateForFile(const wchar_t* fileName, PartGeom** out);
