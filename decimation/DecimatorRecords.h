#pragma once
// The decimator's subdivision of a grid into axis-parallel rectangles of
// nodes. A point sits at a node and knows it by its indices; an edge is the
// piece of one grid line between two consecutive points of that line, along
// +x (an x-edge, in a row) or along +y (a y-edge, in a column); a face is an
// accepted rectangle with its four sides as edge lists. Neighbouring faces
// share the edges of their common border, so a corner of one face may lie in
// the middle of a neighbour's side (the neighbour's side then holds two edges
// there). Every topological decision compares node indices, never
// coordinates.
//
// Every edge is filed under its grid line in one of two edge maps: y-edges
// by column, x-edges by row. Within a line the edges never overlap and are
// kept by the node index (along the line) at which they start.

#include <map>
#include <vector>

#include "decimation/DecimatorGeometry.h"

class CDecimatorGrid;
struct CDecimatorEdge;
struct CDecimatorFace;

// The edges of one grid line, keyed by the index (along the line) of their start.
using CDecimatorEdgeLine = std::map<int, CDecimatorEdge*>;
// Edge lines by column (y-edges) or by row (x-edges).
using CDecimatorEdgeMap = std::map<int, CDecimatorEdgeLine>;

// Direction of an edge or a grid line.
enum CDecimatorDirection : int {
    DEC_ALONG_X = 0, // an x-edge, filed by row
    DEC_ALONG_Y = 1, // a y-edge, filed by column
};

// One mesh vertex.
struct CDecimatorPoint {
    float x = 0, y = 0, z = 0;          // position
    int id = -1;                        // position in the point list, in creation order
    int i = 0, j = 0;                   // the node it sits at
    CDecimatorEdge* upOut = nullptr;    // the y-edge that starts here
    CDecimatorEdge* upIn = nullptr;     // the y-edge that ends here
    CDecimatorEdge* rightOut = nullptr; // the x-edge that starts here
    CDecimatorEdge* rightIn = nullptr;  // the x-edge that ends here

    CDecimatorPoint() = default;
    CDecimatorPoint(float ax, float ay, float az, int aid, int ai, int aj) : x(ax), y(ay), z(az), id(aid), i(ai), j(aj)
    {
    }
    CDecimatorPoint(const CVec3f& p, int aid, int ai, int aj) : CDecimatorPoint(p.x, p.y, p.z, aid, ai, aj) {}
    CVec3f Position() const { return {x, y, z}; }
    // Index along a line of the direction: the column for x, the row for y.
    int Along(int dir) const { return dir == DEC_ALONG_X ? i : j; }
    // The line of the direction through the point: its row for x, its column for y.
    int Line(int dir) const { return dir == DEC_ALONG_X ? j : i; }
};

// One edge; linked from its start's out link and its end's in link of its direction.
struct CDecimatorEdge {
    CDecimatorFace* highFace = nullptr; // the face whose top (x-edge) or right (y-edge) side holds it
    CDecimatorFace* lowFace = nullptr;  // the face whose bottom (x-edge) or left (y-edge) side holds it
    CDecimatorPoint* start = nullptr;   // the end with the smaller column (x-edge) or row (y-edge)
    CDecimatorPoint* end = nullptr;     // the other end

    CDecimatorEdge(CDecimatorPoint* s, CDecimatorPoint* e) : start(s), end(e) {}
    int Direction() const { return start->j == end->j ? DEC_ALONG_X : DEC_ALONG_Y; }

    // A new edge from start to end in the direction, linked into both points.
    static CDecimatorEdge* Connect(CDecimatorPoint* start, CDecimatorPoint* end, int dir);
    // Clears the start's out link and the end's in link of the edge's direction, then deletes the edge.
    static void UnlinkAndDelete(CDecimatorEdge* edge);
    // Where p lies on the edge's line: 0 strictly inside, 2 at the start, 3 at the end, 1 elsewhere.
    static int Locate(const CDecimatorPoint& p, const CDecimatorEdge& edge, int dir);
    // Splits the edge, filed under key in map, at the new point n (made by the caller at a node strictly inside
    // it): the two pieces take its place in the map and in the sides of both its faces, which are appended to
    // touched when given; the edge is deleted. Returns n.
    static CDecimatorPoint* Split(CDecimatorEdge* edge, CDecimatorPoint* n, int dir, int key, CDecimatorEdgeMap& map,
                                  std::vector<CDecimatorFace*>* touched);
};

// The sides of a face.
enum CDecimatorSide : int {
    DEC_SIDE_LEFT = 0,
    DEC_SIDE_BOTTOM = 1,
    DEC_SIDE_RIGHT = 2,
    DEC_SIDE_TOP = 3,
};

// An accepted rectangle with corners at nodes (i0, j0), (i1, j0), (i1, j1), (i0, j1), i0 < i1, j0 < j1.
struct CDecimatorFace {
    std::vector<CDecimatorEdge*> left;   // column i0, from (i0, j0) up to (i0, j1); borrowed from the edge maps
    std::vector<CDecimatorEdge*> bottom; // row j0, from (i0, j0) to (i1, j0)
    std::vector<CDecimatorEdge*> right;  // column i1, from (i1, j0) up to (i1, j1)
    std::vector<CDecimatorEdge*> top;    // row j1, from (i0, j1) to (i1, j1)
    unsigned char kind = 0;              // 1 when it grew from a relief node, else 0

    std::vector<CDecimatorEdge*>& Side(int side);
    const std::vector<CDecimatorEdge*>& Side(int side) const;
    void SetSide(int side, const std::vector<CDecimatorEdge*>& edges) { Side(side) = edges; }
    void SetKind(unsigned char k) { kind = k; }

    CDecimatorPoint* LowerLeft() const { return bottom.front()->start; }
    CDecimatorPoint* LowerRight() const { return bottom.back()->end; }
    CDecimatorPoint* UpperLeft() const { return top.front()->start; }
    CDecimatorPoint* UpperRight() const { return top.back()->end; }

    // Removes edge from the left, right, bottom or top side (searched in that order); false when absent.
    bool RemoveEdge(const CDecimatorEdge* edge, int* side, int* position);
    // Inserts edges, in order, at position of the side.
    void InsertEdges(int side, int position, const std::vector<CDecimatorEdge*>& edges);
    // The outline, counter-clockwise from (i0, j0): every point of every side once.
    std::vector<CDecimatorPoint*> GetOutline() const;
    // Clears this face from the face pointers of every edge of its sides.
    void Unlink();
    // The upward normal (B - A) x (C - A) of A (i0, j0), B (i0, j1), C (i1, j1) in grid-local coordinates, turned
    // to point up; false when it is horizontal.
    bool GetUpNormal(const CDecimatorGrid& grid, CVec3d* normal) const;
};

// One emitted triangle: its corners in the order its indices were written.
struct CDecimatorTriangle {
    CDecimatorPoint* corner[3] = {nullptr, nullptr, nullptr}; // borrowed from the point list
};

// ---- Edge maps ----

// Files the edges under the line key (creating its entry when absent).
void DECAddEdges(CDecimatorEdgeMap& map, int key, const std::vector<CDecimatorEdge*>& edges);
// Removes one edge from the line key; false when it is not there.
bool DECRemoveEdge(CDecimatorEdgeMap& map, int key, const CDecimatorEdge* edge);
// The edge of the line key that holds point p (inside or at an end), or null.
CDecimatorEdge* DECEdgeHolding(const CDecimatorEdgeMap& map, int key, const CDecimatorPoint& p, int dir);
// Deletes every edge of the map and empties it.
void DECDeleteEdges(CDecimatorEdgeMap& map);
