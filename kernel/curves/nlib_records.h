#pragma once
// Kernel records over NLib data: curves (one NLib curve or a compound of
// sub-curves), surfaces, and breps converted from the host with their
// vertices, trims, edges, loops and faces; their release and scaling.
//
// Records are zero-filled heap blocks; their NLib curves and surfaces live on
// an NlibStack (kernel/foundation/nlib_data.h) and are never freed with the
// records: the stack's owner releases it after the records. Every list is a
// Ring whose elements are record pointers. A record is owned by exactly one
// list, the one its comment names; every other reference borrows it. A brep
// owns its eight lists and every record in them; records only borrow each
// other.

#include <cstdint>

#include "kernel/curves/trace.h"
#include "kernel/foundation/colour.h"
#include "kernel/foundation/ring.h"
#include "platform/nlib/nlib_types.h"

struct Mesh;
struct NlibBrep;

// A curve: a plain curve (NLib curve set, no sub-curves) or a compound (NLib
// curve null, sub-curves set). A converted point is a plain curve whose four
// flags stay 0.
struct KdrCurve {
    int32_t dimension; // the host curve's dimension (2 or 3)
    int32_t rational;  // 1 when the curve has weights, else 0
    int32_t closed;    // the host's closed flag
    int32_t periodic;  // the host's periodic flag
    NlibCurve* curve;  // on a stack, not owned; null for a compound
    Ring* subcurves;   // owned: KdrCurve pointers, the pieces of a compound in order; may be null
    void* source;      // borrowed: the host object's reference of a work curve; null otherwise
    Trace* uvTrace;    // owned: a trim's (u, v) points, used instead of approximating the NLib curve; may be null
    Trace* xyzTrace;   // owned: the 3-D trace of a rebuilt trim; may be null
};

// A surface over one NLib surface.
struct KdrSurface {
    int32_t dimension;    // the host surface's dimension
    int32_t rational;     // 1 when the surface has weights
    int32_t closedU;      // the host's closed flag in u
    int32_t closedV;      // the host's closed flag in v
    int32_t periodicU;    // the host's periodic flag in u
    int32_t periodicV;    // the host's periodic flag in v
    NlibSurface* surface; // on a stack, not owned
};

// A brep vertex.
struct NlibVertex {
    double x, y, z; // the host vertex point
};

struct NlibEdge;
struct NlibLoop;

// A trim: the use of an edge by a loop, with its curve in the surface's (u, v) domain.
struct NlibTrim {
    int32_t type;            // the host trim type, unchanged
    int32_t reversed;        // 1 when the trim runs against its edge's 3-D curve
    KdrCurve* paramCurve;    // borrowed from the brep's parcurves
    NlibEdge* edge;          // borrowed from the brep's edges; null for a trim without an edge
    NlibVertex* startVertex; // borrowed from the brep's vertices
    NlibVertex* endVertex;   // borrowed from the brep's vertices
    NlibLoop* loop;          // the loop holding the trim (borrowed)
};

// An edge of the brep.
struct NlibEdge {
    KdrCurve* curve;         // the 3-D curve, borrowed from the brep's edgecurves
    NlibVertex* startVertex; // borrowed
    NlibVertex* endVertex;   // borrowed
    Ring* trims;             // owned list of borrowed NlibTrim pointers: the trims using the edge, in host order
};

// A trim loop; a node of a node ring (the island ring of its face's first loop).
struct NlibLoop {
    NlibLoop* next; // node-ring links
    NlibLoop* prev;
    NlibLoop* islands; // head of the ring of the face's other loops; set on a face's first loop only
    Ring* trims;       // owned list of borrowed NlibTrim pointers, in loop order
    Ring* edges;       // owned list of borrowed NlibEdge pointers of those trims; a run on one edge gives it once
};

// The display material of a face.
struct FaceMaterial {
    ColorRGB colour;      // 0..255 per channel
    ColorRGBA colours[4]; // four colours, 0..1 per channel
    int32_t shininess;    // 1..128
    double level;         // 0..1
};

// One face of a brep: the unit the faceting meshes.
struct NlibFace {
    int32_t untrimmed;     // 1 when the face is its whole surface without trimming
    KdrSurface* surface;   // borrowed from the brep's surfaces
    Ring* loops;           // owned list of borrowed NlibLoop pointers; the first is the host's first loop
    NlibBrep* owner;       // the brep holding the face
    FaceMaterial material; // display material
    Mesh* mesh;            // the faceting's mesh, owned by the part's mesh list; null until faceted
};

// A brep converted from the host: eight lists in host index order, all owned.
struct NlibBrep {
    Ring* surfaces;   // KdrSurface
    Ring* vertices;   // NlibVertex
    Ring* edgecurves; // KdrCurve: the 3-D curves of the edges
    Ring* parcurves;  // KdrCurve: the trims' curves in the (u, v) domains
    Ring* trims;      // NlibTrim
    Ring* edges;      // NlibEdge
    Ring* loops;      // NlibLoop
    Ring* faces;      // NlibFace
};

// ---- Walking lists ----
// Calls fn(T*&) on the slot of every element of a ring of T pointers, in order; nothing for no ring.
template <typename T, typename Fn>
void NLIBForEachSlot(Ring* list, Fn fn)
{
    if (!list || !list->head) return;
    RNode* node = list->head;
    do {
        fn(*static_cast<T**>(node->data));
        node = node->next;
    } while (node != list->head);
}

// ---- Faces and materials ----
// 0 and *out a new face with the default material; -7 (out untouched).
int NLIBCreateFace(NlibFace** out);
// Colour (255, 0, 0), all four colours (1, 1, 1, 1), shininess 128, level 1.
void NLIBDefaultFaceMaterial(FaceMaterial* material);
// Sets every field: channels clamped as CLRSetRGB and CLRSetRGBA do, shininess into 1..128, level into 0..1.
void NLIBSetFaceMaterial(int16_t red, int16_t green, int16_t blue, const double colours[4][4], int32_t shininess,
                         double level, FaceMaterial* material);

// ---- Release ----
// Frees the curve, its traces and, depth first in list order, its sub-curves with their list; never its NLib curve
// or its source; nothing for null.
void NLIBFreeCurve(KdrCurve* curve);
// Frees the brep's lists (surfaces, vertices, edgecurves, parcurves, trims, edges, loops, faces), their records and
// the lists those records own, then the brep; never a face's mesh; the last list release's status; 0 for null.
int NLIBFreeBrep(NlibBrep* brep);
// Frees every brep of the list, then the list, and nulls the pointer; 0; nothing for null.
int NLIBFreeBrepList(Ring** list);

// ---- Scaling about the origin ----
// Scales the brep's surfaces, vertices and 3-D edge curves by the factor (parameter curves stay).
void NLIBScaleBrep(double factor, NlibBrep* brep);
// Scales the NLib curve, or each sub-curve of a compound; 0 or NLib's first failure; 0 for null.
int NLIBScaleCurve(double factor, KdrCurve* curve);
// Scales the NLib surface; NLib's result; 0 for null.
int NLIBScaleSurface(double factor, KdrSurface* surface);
// Multiplies x, y and z by the factor; nothing for null.
void NLIBScaleVertex(double factor, NlibVertex* vertex);
