#pragma once
// The rectangle pass: covers a grid with axis-parallel rectangles of nodes.
// From node (0, 0) it takes one starting corner at a time, grows from it the
// largest rectangle that the three tolerances and the node kinds allow (one
// column and one row per step, so a node is tested only when its line is
// added), makes it a face of the subdivision and queues the face's top-left
// and bottom-right corners as further starting corners, breadth first.
//
// Tolerances: the aspect ratio (shorter over longer side, in cells), the
// limiting length (largest diagonal, model units; a one-cell rectangle is
// never refused by it) and the chordal deviation (largest distance of a node
// of the rectangle from the chord of its side or from the plane of its
// corner triangle, split along the diagonal from (i0, j0) to (i1, j1)).
//
// Node kinds: a seed is relief (mask entry not 0), boundary (a flat node
// whose boundary flag an earlier face set) or flat. A relief rectangle ends
// on the first flat nodes, a boundary rectangle takes in relief and boundary
// nodes, a flat rectangle stops before the first relief node. A seed whose
// grown rectangle keeps no extent in x or in y gets the one cell above and to
// the right of it, so the grid is always covered. A grown rectangle that
// would reach into an existing face (the scans end at the first node of the
// wrong kind, so a column or row can pass unexamined) gives up the lines that
// do.
//
// The builder borrows the decimator's point list and edge maps and fills
// them; the points and edges it makes belong to the decimator. Point ids run
// from 0 in creation order and equal positions in the point list.

#include <functional>
#include <vector>

#include "decimation/DecimatorGrid.h"
#include "decimation/DecimatorRecords.h"

class CRectangleBuilder {
public:
    // Creates the seed point at node (0, 0) (id 0) in the empty point list and queues it.
    CRectangleBuilder(CDecimatorGrid* grid, double aspectRatio, double limitingLength, double chordalDeviation,
                      std::vector<CDecimatorPoint*>* points, CDecimatorEdgeMap* columnEdges,
                      CDecimatorEdgeMap* rowEdges);
    CRectangleBuilder(const CRectangleBuilder&) = delete;
    CRectangleBuilder& operator=(const CRectangleBuilder&) = delete;

    // ---- Entry points ----

    // Grows a face from every queued corner and appends it to faces; abort is polled per seed.
    // KRT_OK, KRT_ERR_ABORTED, or KRT_ERR_EMPTY when a covered node lies on no edge (a broken subdivision).
    int Run(std::vector<CDecimatorFace*>* faces, const std::function<bool()>& abort);
    // True when every seed kept the rectangle it grew (none needed the one-cell fallback).
    bool Succeeded() const { return m_success; }
    // Replaces face by smaller faces (appended to pieces) because node (iw, jw) lies too far from its
    // triangles: cut across the line of that node, moved toward the middle as the aspect ratio needs; pieces
    // that still break the aspect ratio are halved again. The face is unlinked and deleted. KRT_OK, or
    // KRT_ERR_EMPTY when a cut's end lies on no edge.
    int SplitFace(CDecimatorFace* face, int iw, int jw, std::vector<CDecimatorFace*>* pieces);
    // The faces whose sides changed since the last call (a point split one of their edges), possibly repeated.
    std::vector<CDecimatorFace*> TakeTouchedFaces();

    // ---- Topology ----

    // The edge of p's line (y-edges: its column; x-edges: its row) that holds p, or null.
    CDecimatorEdge* FindEdgeAt(const CDecimatorPoint& p, int dir) const;
    // The point at node (i, j): a new one at an uncovered node, else the existing one or one that splits the
    // edge through it. Null when a covered node lies on no edge.
    CDecimatorPoint* GetNodePoint(int i, int j);
    // The edges of one side from a to b (a before b on one line): existing edges shared, gaps bridged by new ones.
    std::vector<CDecimatorEdge*> BuildSide(CDecimatorPoint* a, CDecimatorPoint* b, int dir);
    // A new face on the corners seed (i0, j0), c10 (i1, j0), c11 (i1, j1), c01 (i0, j1) with its four sides.
    CDecimatorFace* CreateFace(CDecimatorPoint* seed, CDecimatorPoint* c10, CDecimatorPoint* c11, CDecimatorPoint* c01,
                               unsigned char kind);

    // ---- Growth from one seed ----

    // Grows the rectangle from the seed at (i0, j0) of the given kind; the far corner is then I1(), J1().
    void GrowRectangle(CDecimatorPoint* seed, bool relief, bool boundary);
    int I1() const { return m_i1; }
    int J1() const { return m_j1; }
    // Adds column i0 + step when columns still grow and scans it.
    void ExtendColumn(int step, const CDecimatorPoint* columnCorner);
    // Adds row j0 + step when rows still grow and scans it.
    void ExtendRow(int step, const CDecimatorPoint* rowCorner);
    // False when an edge of the node's line (its column for dir y, its row for x) has it inside or at its start.
    bool IsPassable(int i, int j, int dir) const;
    // The three tolerances on the rectangle i0..i1 x j0..j1.
    bool CheckRectangle(int i0, int j0, int i1, int j1);
    // Nodes `from`..`to` of row (dir x) or column (dir y) `line` within the chordal deviation of the chord a-b,
    // measured in the line's vertical plane.
    bool CheckChord(const CVec3d& a, const CVec3d& b, int dir, int line, int from, int to) const;
    // Nodes of the rectangle other than its corners within the chordal deviation of the corner triangle they
    // lie in, or, when the rectangle is nearly flat, between the lowest and highest corner.
    bool CheckInterior(int i0, int j0, int i1, int j1);
    // Sets the boundary flags the new face's top-left and bottom-right corners call for.
    void MarkBoundary(const CDecimatorFace* face, bool relief);

private:
    bool AspectHolds(int w, int h) const;
    void RetestAfterShrink();
    bool CheckCurrent();
    void SettleColumns();
    void ExtendLine(bool columns, int step, const CDecimatorPoint* corner);
    bool KindStops(int i, int j, bool* hit) const;
    void HeightRange(int i0, int j0, int i1, int j1, float* lo, float* hi);
    CDecimatorPoint* NewPoint(int i, int j);
    CDecimatorPoint* CornerAlong(CDecimatorPoint* seed, CDecimatorPoint* corner, int target, int dir);
    void Queue(CDecimatorPoint* p);
    void CoverRectangle(int i0, int j0, int i1, int j1);
    bool KeepOffFaces();
    void MarkAlongChains(const CDecimatorPoint* corner);
    int CutFace(CDecimatorFace* face, bool acrossColumns, int at, CDecimatorFace** first, CDecimatorFace** second);
    int CutPosition(int lo, int hi, int worst, int across) const;

    CDecimatorGrid* m_grid;                    // borrowed from the decimator
    double m_aspectRatio;                      // smallest accepted shorter/longer side, in cells
    double m_limitingLength;                   // largest accepted diagonal, model units
    double m_chordalDeviation;                 // largest accepted node distance, model units
    bool m_growColumns = true;                 // the rectangle may still gain columns
    bool m_growRows = true;                    // the rectangle may still gain rows
    int m_i1 = 0, m_j1 = 0;                    // far corner
    int m_i0 = 0, m_j0 = 0;                    // seed corner
    int m_columnStop = -1;                     // row offset at which the last column scan met a node of the wrong kind
    int m_rowStop = -1;                        // column offset at which the last row scan met a node of the wrong kind
    int m_columnLimit = -1;                    // column offset of the end of the +x edge chain from the seed
    int m_rowLimit = -1;                       // row offset of the end of the +y edge chain from the seed
    int m_lastColumn;                          // nx - 1
    int m_lastRow;                             // ny - 1
    bool m_columnHit = false;                  // a flat seed's column scan met a relief node
    bool m_rowHit = false;                     // a flat seed's row scan met a relief node
    bool m_reliefSeed = false;                 // kind of the current seed
    bool m_boundarySeed = false;               // kind of the current seed when flat
    CDecimatorPoint* m_columnCorner = nullptr; // first point of the +x chain from the seed that starts a y-edge
    CDecimatorPoint* m_rowCorner = nullptr;    // first point of the +y chain from the seed that starts an x-edge
    int m_testedI1 = -1;                       // far corner of the last rectangle that passed its test
    int m_testedJ1 = -1;
    bool m_success = true;
    int m_nextId = 0;                        // the point id counter
    std::vector<CDecimatorPoint*> m_work;    // corners still to grow from; borrowed pointers
    std::vector<char> m_queued;              // by point id: the point is in the work list
    std::vector<CDecimatorPoint*>* m_points; // the decimator's point list
    CDecimatorEdgeMap* m_columnEdges;        // the decimator's y-edges by column
    CDecimatorEdgeMap* m_rowEdges;           // the decimator's x-edges by row
    std::vector<CDecimatorFace*> m_touched;  // faces whose sides a split changed
    std::vector<bool> m_cellTaken;           // cell (i, j) at i * (ny - 1) + j lies inside a face
    struct RangeCache {                      // heights range of the last rectangle measured
        int i0 = -1, j0 = -1, i1 = -1, j1 = -1;
        float lo = 0, hi = 0;
    } m_range;
};
