#pragma once
// The parameter-domain quadtree of a NURBS face: its (u, v) rectangle cut
// into cells, each flat enough for a few triangles within the chord
// tolerance, plus the neighbour search the crack-free meshing rests on.
//
// A cell is split where the surface has a cusp (a knot run as long as the
// degree) or a division value, else where the flatness test fails in a
// direction; a cell flat both ways is still split four ways when the surface
// at its centre or at seven points of its two triangles strays more than the
// tolerance from the flat triangles (iso-line tests let twisted cells
// through). Splitting stops 40 levels deep in a direction.
//
// Slots and corners: 0 SW, 1 SE, 2 NE, 3 NW. Directions: 0 south (v falling),
// 1 east (u rising), 2 north, 3 west; side d runs from corner d to corner
// (d + 1) mod 4. A split in one direction only fills both slots of each half
// with the same node; walks and frees visit each distinct child once.
// Node rings handed out own their nodes (free them with LSTNodeFreeAll),
// never the cells.

#include "kernel/curves/trace.h"
#include "kernel/foundation/array.h"
#include "kernel/foundation/types.h"
#include "kernel/curves/nlib_records.h"
#include "platform/nlib/nlib_types.h"

// One cell of the tree; zero-filled on the heap, owned by its parent (the root by the caller).
struct QuadNode {
    double centreU;        // split point in u (the midpoint when not split in u)
    double centreV;        // split point in v
    double centreZ;        // always 0
    double top;            // centre v to the upper v bound
    double bottom;         // centre v to the lower v bound
    double left;           // centre u to the lower u bound
    double right;          // centre u to the upper u bound
    int32_t cornerIds[4];  // mesh vertex id of the SW, SE, NE, NW corner; -1 while none
    QuadNode* parent;      // null for the root; borrowed
    QuadNode* children[4]; // SW, SE, NE, NW; all null in a leaf; each distinct child owned once
};

// A node of the rings of cells the queries hand out.
struct QuadRingNode {
    QuadRingNode* next; // ring links; the caller owns the nodes
    QuadRingNode* prev;
    QuadNode* cell; // borrowed from the tree
};

// The triangles a leaf is meshed with, one fan per cell type (bit d set: side d touches two leaves). Vertex slots
// 0..3 are the corners SW, SE, NE, NW, 4..7 the middle vertices of the sides S, E, N, W; every triangle runs
// counter-clockwise in (u, v). The flatness test reads them too: a leaf must hold whichever fan it is given.
struct QuadFan {
    int count;
    int8_t ids[6][3];
};
extern const QuadFan kQuadFans[16];

// Deepest level a direction is split to; a cell there stays a leaf in that direction.
constexpr int FACET_QUAD_MAX_DEPTH = 40;

// ---- Builders ----
// 0 and *root the tree of the surface's whole domain; KRT_ERR_EMPTY without the record or its NLib surface,
// KRT_ERR_ARG for a tolerance not positive and finite, KRT_ERR_TOO_FEW for a degree below 1 or a highest knot
// index below 3, KRT_ERR_NOMEM; nothing handed out on failure.
int FACETBuildUntrimmedQuadtree(double tolerance, const KdrSurface* surface, QuadNode** root);
// As the untrimmed builder with the trimmed division values, then refined so that no loop's box lies inside one
// leaf; KRT_ERR_EMPTY also without a loop list.
int FACETBuildTrimmedQuadtree(double tolerance, const KdrSurface* surface, TraceNode* loops, QuadNode** root);
// Frees the tree (each distinct child once, depth first) and nulls the pointer; nothing for null.
void FACETFreeQuadtree(QuadNode** tree);

// ---- Steps of the builders ----
// 0 and per direction a new list of doubles of the cusp values (degree 1: the interior knots; else each run of
// equal knots at least the degree long, by its value), null for a direction without any; KRT_ERR_EMPTY for no
// surface, KRT_ERR_TOO_FEW, KRT_ERR_NOMEM.
int FACETSurfaceCusps(const NlibSurface* surface, ElemArray** uList, ElemArray** vList);
// The cusps followed by the division values (mode 0 untrimmed, 1 trimmed): a closed direction with at most two
// cusps is halved; a degree-1 direction (both in mode 1) with at most two cusps is cut in three. A direction
// without cusps gets a list when it gets division values. Failures as FACETSurfaceCusps, lists freed.
int FACETSurfaceSplitValues(int mode, const NlibSurface* surface, ElemArray** uList, ElemArray** vList);
// 1 and *value the first value of the list, in list order, strictly inside (lo, hi); 0 otherwise or for no list.
int FACETFindSplitValue(const ElemArray* list, double lo, double hi, double* value);
// 0 and the flatness of the cell along direction 1 (u) or 2 (v): *flat, the larger squared chord of the
// direction, *small 1 when both chords are within the tolerance; KRT_ERR_ARG for another direction.
int FACETCellIsFlat(double tolerance, const NlibSurface* surface, int direction, double ulo, double uhi, double vlo,
                    double vhi, int* flat, double* chord2, int* small);
// 0 and *twisted 1 when the surface at the cell's centre, or at the centroid and the points (1/2, 1/4, 1/4) and
// rotations of the triangles SW SE NE and NE NW SW, lies farther than the tolerance from the flat triangle's
// point of the same (u, v); else 0.
int FACETCellIsTwisted(double tolerance, const NlibSurface* surface, double ulo, double uhi, double vlo, double vhi,
                       int* twisted);
// Where a cell is cut: *cutU 1 and *atU the first split value inside (ulo, uhi), else the midpoint when the cell
// is not flat in u and less than FACET_QUAD_MAX_DEPTH deep in u; the same in v; a cell cut neither way is cut
// both ways at its midpoint when it is twisted. The larger squared chords go to chordU and chordV (0 where no
// test ran). 0 or the flatness test's status.
int FACETCellCuts(double tolerance, const NlibSurface* surface, double ulo, double uhi, double vlo, double vhi,
                  const ElemArray* uList, const ElemArray* vList, int depthU, int depthV, int* cutU, double* atU,
                  int* cutV, double* atV, double* chordU, double* chordV);
// 0 and *slot the cell over the rectangle with the given parent, built with its whole subtree; the first failing
// status (nothing handed out, the partial subtree freed).
int FACETBuildQuadNode(double tolerance, const NlibSurface* surface, double ulo, double uhi, double vlo, double vhi,
                       const ElemArray* uList, const ElemArray* vList, QuadNode** slot, QuadNode* parent);

// ---- Queries (a null node answers false or null) ----
// 1 for a node without children.
int FACETQuadIsLeaf(const QuadNode* node);
// 1 for a node without a parent.
int FACETQuadIsRoot(const QuadNode* node);
// 1 when the node is split at a constant u (SW differs from SE and NE from NW).
int FACETQuadIsSplitU(const QuadNode* node);
// 1 when the node is split at a constant v (NW differs from SW and SE from NE).
int FACETQuadIsSplitV(const QuadNode* node);
// The child in the slot (0..3); null outside.
QuadNode* FACETQuadChild(int slot, const QuadNode* node);
// 0 and the corner (0..3) as (u, v, 0), each coordinate rounded to single precision; KRT_ERR_ARG for a null node,
// corner outside or null out.
int FACETQuadCorner(int corner, const QuadNode* node, Point3* out);
// The cell of the same extent along side d across it, or null (root, domain edge, coarser neighbour).
QuadNode* FACETQuadNeighbour(int direction, const QuadNode* node);
// 0 and *ring the leaves across side d that touch it, counter-clockwise around the node; empty without a
// neighbour; KRT_ERR_ARG for a null node or direction outside, KRT_ERR_NOMEM (ring freed).
int FACETQuadSideLeaves(int direction, const QuadNode* node, QuadRingNode** ring);
// 0 and the number FACETQuadSideLeaves would list; KRT_ERR_ARG as it.
int FACETQuadCountSideLeaves(int direction, const QuadNode* node, int* count);
// The walk of FACETQuadSideLeaves from the neighbour down: appends (ring non-null) or counts every leaf found.
int FACETQuadCollectSideLeaves(int direction, const QuadNode* node, QuadRingNode** ring, int* count);
// 0 and every leaf appended to *ring (which may hold nodes), depth first in visit order; KRT_ERR_ARG without a root.
int FACETQuadListLeaves(const QuadNode* root, QuadRingNode** ring);
// 0 and the number of distinct nodes; KRT_ERR_ARG without a root.
int FACETQuadNodeCount(const QuadNode* root, int* count);
// 0 with *leaf the visited leaf for every leaf in visit order, corners computed; KRT_ERR_ARG without a root; draws
// nothing.
int FACETQuadWalkCells(const QuadNode* root, int (*visit)(const QuadNode* leaf, const Point3 corners[4], void* context),
                       void* context);

// ---- Refinement around trim loops ----
// 1 when the box lies in the node's rounded rectangle widened by 1e-6.
int FACETQuadContainsTraceBox(const QuadNode* node, const Box* box);
// 0 and *leaf the leaf that holds the trace's box, null when none does; KRT_ERR_ARG without root or trace, the
// box's status.
int FACETQuadFindLeafForTrace(QuadNode* root, Trace* trace, QuadNode** leaf);
// 0 once a cut passes through the trace's box (splitting the leaf and its halves at their centres; at
// FACET_QUAD_MAX_DEPTH in the direction wanted it stops); KRT_ERR_NOMEM.
int FACETQuadSplitTowardTrace(QuadNode* leaf, Trace* trace);
// 0 after every trace of the list whose box lies in the domain has a cut through it; KRT_ERR_ARG without root or
// list, the first failing status.
int FACETQuadRefineAroundTraces(QuadNode* root, TraceNode* loops);
// 0 and, for each trace of the list, the leaf holding its box appended to *ring when there is one; KRT_ERR_ARG
// without root or list.
int FACETQuadListLeavesForTraces(QuadNode* root, TraceNode* loops, QuadRingNode** ring);

// ---- Splits of a leaf (shared with the balancing) ----
// 0 with the leaf cut at a constant u (direction 1), a constant v (2) or both (3): each child centred at the
// parent's centre shifted by half the distance toward its side, the distances of the cut directions halved;
// KRT_ERR_ARG for a non-leaf or another kind, KRT_ERR_NOMEM (leaf unchanged). With *added non-null, the new
// distinct children are appended to it.
int FACETQuadSplitLeaf(int kind, QuadNode* leaf, QuadRingNode** added);
