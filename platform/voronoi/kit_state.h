#pragma once
// What one thread's kit keeps between its calls: the tables callers read and
// the library's diagram that the offsets are traced through, with the maps
// between the library's sites and the tables' indices.

#include <memory>
#include <vector>

#include <boost/polygon/voronoi.hpp>

#include "platform/voronoi/voronoi_kit.h"

namespace vdkit {

using Diagram = boost::polygon::voronoi_diagram<double>;
using Cell = Diagram::cell_type;
using Edge = Diagram::edge_type;
using Vertex = Diagram::vertex_type;

// A point of the plane in kit units.
struct Pt {
    double x, y;
};

// One segment or point at a diagram end: the ray a segment leaves from a point site (outgoing or incoming).
struct Ray {
    double angle; // direction from the point towards the segment's other end
    int outgoing; // 1 when the segment starts at the point
};

struct State {
    VDTables tables;
    double bound = 0.0;                 // largest coordinate accepted
    int turns = 0;                      // quarter turns the library's input was rotated by (its vertices turn back)
    std::unique_ptr<Diagram> diagram;   // the library's diagram of the last computation; null without one
    std::vector<int> inputToPoint;      // the library's input index of a lone point -> point index
    std::vector<int> inputToSegment;    // the library's input index of a segment -> segment index
    std::vector<int> canonical;         // point index -> the first index at the same rounded place
    std::vector<std::vector<Ray>> rays; // canonical point index -> the segments meeting there, by angle
};

// This thread's kit.
State& state();
// The largest coordinate API_CheckThresholds sets.
double defaultBound();

// The table site of a diagram cell (point or segment, with the point index made canonical).
VDSiteRef siteOf(const State& s, const Cell& cell);
// Where a site lies: a point site's place, or a segment site's end points.
Pt pointAt(const State& s, int index);

// A place turned by quarter turns counter-clockwise about the origin (exact on whole kit units).
inline Pt turned(Pt p, int turns)
{
    switch (turns & 3) {
    case 1: return {-p.y, p.x};
    case 2: return {-p.x, -p.y};
    case 3: return {p.y, -p.x};
    default: return p;
    }
}
// A vertex of the library's diagram in the kit's frame.
inline Pt vertexAt(const State& s, const Vertex* v) { return turned({v->x(), v->y()}, 4 - s.turns); }

// Index of a half-edge in the diagram's edge array (twins are 2k and 2k + 1).
inline std::size_t edgeIndex(const Diagram& d, const Edge* e) { return static_cast<std::size_t>(e - &d.edges()[0]); }
// Index of a vertex in the diagram's vertex array.
inline std::size_t vertexIndex(const Diagram& d, const Vertex* v)
{
    return static_cast<std::size_t>(v - &d.vertices()[0]);
}

// Clearance of a place to a site of the tables (kit units).
double clearanceTo(const State& s, const VDSiteRef& site, Pt q);

// The line a half-edge lies on when it is straight: a place on it and its unit direction (the left cell's site on
// its left), with the parameter range along it ([-inf, +inf] for a line with no vertex).
struct EdgeLine {
    Pt origin;
    Pt dir;
    double lo, hi;
};
// The line of a straight half-edge; false when it has no length.
bool edgeLine(const State& s, const Edge& e, EdgeLine* line);

// ---- Steps of the computations ----
// VD_OK or VD_ERR_DEGENERATE: no two segments cross or overlap, no lone point lies on a segment (integer places).
int checkSites(const std::vector<Pt>& places, const std::vector<VDSegment>& segments, const std::vector<int>& lone);
// True when no site lies nearer to a vertex of the diagram than the sites it was made from: the library's circles
// are not exact, and for some near-degenerate inputs it places vertices that a nearer site contradicts.
bool diagramHolds(const State& s, const Diagram& d, int turns, const std::vector<VDPoint>& points,
                  const std::vector<VDSegment>& segments, const std::vector<int>& lone);
// Fills the node and edge tables from the diagram.
void buildEdgeTables(State& s, double frameFactor);
// Fills the offset tables at distance t (kit units) on the sides asked.
void traceOffsets(State& s, double t, int leftSide, int rightSide);

} // namespace vdkit
