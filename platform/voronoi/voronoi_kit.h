#pragma once
// The Voronoi kit: the Voronoi diagram of a planar boundary made of point,
// segment and arc sites, and the one-sided offset curves of that boundary,
// over Boost.Polygon's segment Voronoi diagram.
//
// A run: reset, enter sites, compute the diagram, then read its tables or ask
// for offsets and read those; release all when done. Sites are entered in
// model units; the computation chooses the kit's frame
//     kit value = (model value - shift) * scale,
// a power-of-two scale that puts the larger side of the input box onto about
// 2^28 units around the box's centre, and rewrites every table in kit units.
// Points are then rounded to whole kit units (the library works on 32-bit
// integers): ends equal after rounding share one point index and segments
// left without length are dropped. Arcs are recorded in the arc table and
// enter the diagram as chords, so every diagram site is a point or a segment.
//
// Edges: one per pair of Voronoi half-edges. An edge runs from its start node
// to its end node with site 1 on its right and site 2 on its left. Edges 0 to
// 3 are the sides of the clipping frame (no sites): it lies one frame factor
// of the box's larger side around the input box, and edges running to infinity
// end where they leave it; an edge wholly outside the frame is marked deleted.
//
// Offsets at a distance t are the curves at clearance t, traced through the
// diagram cell by cell: a straight piece beside a segment, an arc about a
// point. Each curve keeps its sites on its right, so arcs about points turn
// clockwise, a curve on the left of the sites' direction runs with them and
// one on the right against them. A curve is given for a side when none of its
// pieces lies on the other side: pieces about a lone point belong to neither,
// and a curve round the open end of a chain lies on both.
//
// The tables are per thread: each thread has its own kit. Nothing here throws;
// failures are the status numbers below, the kernel's numbers for the same
// faults.

#include <vector>

// Statuses of the kit's computations.
enum VDStatus : int {
    VD_OK = 0,
    VD_ERR_ARG = -2,        // a coordinate or distance that is not finite or lies beyond the coordinate bound
    VD_ERR_DEGENERATE = -3, // segments cross or overlap, or a point lies on a segment: the diagram is undefined;
                            // or the library gave no diagram that holds in any of four quarter turns
    VD_ERR_NOMEM = -7,      // out of memory
    VD_ERR_EMPTY = -9,      // no site to build a diagram of, or no diagram to offset
};

// Site kinds named by the edges.
enum VDSiteKind : int {
    VD_SITE_SEGMENT = 0,
    VD_SITE_ARC = 1,
    VD_SITE_POINT = 2,
};

// Kinds of the piece that leaves an offset element's vertex.
enum VDOffsetKind : int {
    VD_OFF_LINE = 0,      // straight
    VD_OFF_POINT_ARC = 2, // arc about a point site, clockwise
    VD_OFF_ARC_CCW = 6,   // arc about an arc site's centre, counter-clockwise
    VD_OFF_ARC_CW = 7,    // arc about an arc site's centre, clockwise
};

// A point site, or the end of a segment or arc.
struct VDPoint {
    double x, y; // model units while sites are entered, kit units after the computation
};

// A segment site.
struct VDSegment {
    int i1, i2;     // start and end: indices into the point table
    double a, b, c; // its line a x + b y + c = 0, (a, b) the unit normal on its left; set by the computation
};

// An arc site, as entered.
struct VDArc {
    int i1, i2;      // start and end: indices into the point table
    double cx, cy;   // centre
    double radius;   // distance from the start to the centre
    int orientation; // +1 counter-clockwise from start to end, -1 clockwise
};

// A node of the diagram.
struct VDNode {
    double x, y; // kit units
    double r;    // clearance: distance to the sites it is equidistant from (0 for the frame's corners)
};

// One of the two sites an edge separates.
struct VDSiteRef {
    int index; // into the point, segment or arc table; -1 for none
    int kind;  // VDSiteKind
};

// An edge of the diagram.
struct VDEdge {
    int start, end;  // indices into the node table
    VDSiteRef site1; // the site on the right of start -> end
    VDSiteRef site2; // the site on the left
    int deleted;     // 1 when the edge lies wholly outside the frame
};

// An offset curve: a closed run of elements.
struct VDOffsetCurve {
    int first, last; // its first and last element, both inclusive
};

// One element of an offset curve: the piece from its vertex to the next element's (after the last: the first's).
struct VDOffsetElement {
    int site;    // the point (kind 2), arc (kinds 6, 7) or segment (kind 0) it keeps its distance from; -1 for a
                 // straight piece too short to turn about its point
    int kind;    // VDOffsetKind
    double x, y; // the vertex, kit units
};

// Everything the kit holds that callers read; kernel tests may fill the tables by hand.
struct VDTables {
    double scale = 1.0;  // kit units per model unit
    double shiftX = 0.0; // model x of kit x = 0
    double shiftY = 0.0; // model y of kit y = 0
    std::vector<VDPoint> points;
    std::vector<VDSegment> segments;
    std::vector<VDArc> arcs;
    std::vector<VDNode> nodes;
    std::vector<VDEdge> edges;
    std::vector<VDOffsetCurve> curves;
    std::vector<VDOffsetElement> elements;
};

// ---- The run ----
// Empties sites, diagram and offsets of this thread's kit; scale 1, shifts 0.
void API_ResetInput();
// Sets the coordinate bound to the square root of the largest double divided by 100.
void API_CheckThresholds();
// Frees every table of this thread's kit (as API_ResetInput, memory given back).
void API_FreeAll();
// This thread's tables.
VDTables* API_Tables();

// ---- Sites (model units) ----
// One point site.
void API_AddPointSite(double x, double y);
// Its two end points and one segment site between them.
void API_AddSegmentSite(double x1, double y1, double x2, double y2);
// The arc recorded in the arc table and entered as chords that stray at most chordTolerance from it.
void API_AddArcSite(double x1, double y1, double x2, double y2, double cx, double cy, int orientation,
                    double chordTolerance);

// ---- Computations ----
// The diagram of the sites entered, clipped at frameFactor box sizes around them, each vertex checked against the
// sites; VD_OK, VD_ERR_EMPTY no site, VD_ERR_ARG a coordinate beyond the bound, VD_ERR_DEGENERATE, VD_ERR_NOMEM.
// A failure leaves no diagram.
int API_ComputeDiagram(double frameFactor);
// Discards the offset curves of an earlier request.
void API_ResetOffsets();
// The closed curves at the distance (model units) on the left and/or right of the sites; none for a distance of
// 1e-11 or less; VD_OK, VD_ERR_EMPTY no diagram, VD_ERR_ARG a distance that is not finite or so large against the
// sites (2^72 times their extent) that the frame cannot hold it, VD_ERR_NOMEM.
int API_ComputeOff(double distance, int leftSide, int rightSide);
