#pragma once
// Triangulation of one face: its outline (the four corners and every point
// that neighbouring faces put on its sides, counter-clockwise) is cut into
// ears in node units. First right-angle corners next to side points, then
// the neighbours of nearly straight nodes, then always the sharpest
// remaining ear; among equal angles the outline order from the face's
// bottom-right corner decides, so a face of four corners is cut along its
// diagonal from (i0, j0) to (i1, j1), the one its growth test measured.
//
// The outline is weakly convex, so every ear lies inside it; only the last
// ear can come out flat in plan (three points of one side), a sliver.

#include <vector>

#include "decimation/DecimatorGeometry.h"
#include "decimation/DecimatorGrid.h"
#include "decimation/DecimatorRecords.h"

struct CEarCandidate;

// A remaining outline node.
struct CEarNode {
    int i = 0, j = 0;                   // node indices of the outline point
    int position = 0;                   // the point's index in the face outline
    CEarCandidate* candidate = nullptr; // its candidate; owned by the clipper
};

// A node as a candidate ear, with its interior angle.
struct CEarCandidate {
    CEarNode* node = nullptr; // owned by the clipper
    double angle = 0.0;       // interior angle at the node, radians
};

// A cut triangle: outline positions of the previous node, the ear node and the next node.
struct CEar {
    int prev = 0, ear = 0, next = 0;
};

class CEarClipper {
public:
    // One node per outline point, in outline order; ties of angle go by outline order starting at position first.
    CEarClipper(const std::vector<CIndexPair>& outline, int first);
    CEarClipper(const CEarClipper&) = delete;
    CEarClipper& operator=(const CEarClipper&) = delete;

    // Cuts the outline into ears; true when it ends with the last three nodes cut as one triangle.
    bool Triangulate();
    // The ears cut so far, in cutting order.
    const std::vector<CEar>& Ears() const { return m_ears; }

    // ---- Steps ----

    // Interior angle at node k of the remaining outline: pi/2 at a convex corner, pi in the middle of a side.
    double AngleAt(int k) const;
    // Cuts the ear at node e (neighbours next and prev, candidate c); with four or more nodes left removes it,
    // refreshes its neighbours' angles and, with resort, sorts the candidates.
    void ClipEar(int e, int next, int prev, int c, bool resort);
    // Cuts right-angle corners with both (flag set) or one straight neighbour until none is left.
    void ClipRightAngles(bool bothNeighbours);
    // Cuts the sharper neighbour of nodes within five degrees of straight until none is left.
    void ClipNearStraight();
    // Number of nodes not yet cut away.
    int Remaining() const { return static_cast<int>(m_nodes.size()); }

private:
    void SortCandidates();
    bool IsStraight(int k) const;

    std::vector<CEarNode> m_nodeStore;           // one per outline point
    std::vector<CEarCandidate> m_candidateStore; // one per outline point
    std::vector<CEarNode*> m_nodes;              // the remaining outline, in outline order
    std::vector<CEarCandidate*> m_candidates;    // one per remaining node
    std::vector<CEar> m_ears;                    // the triangles cut so far
    int m_first;                                 // outline position that leads among equal angles
};

// The triangles of a triangulation pass that are flat in plan, with the face each came from.
class CSliverList {
public:
    // Records triangle (written at position `index` of the triangle list) of face.
    void Add(CDecimatorTriangle* triangle, CDecimatorFace* face, int index);
    int Count() const { return static_cast<int>(m_triangles.size()); }
    CDecimatorTriangle* Triangle(int k) const { return m_triangles[k]; }
    CDecimatorFace* Face(int k) const { return m_faces[k]; }
    int Index(int k) const { return m_indices[k]; }
    // Turns every sliver to face the up normal of its face: exchanges its second and third corners, in the
    // record and in its three entries of indices, when its normal points away from that normal.
    void Reorient(const CDecimatorGrid& grid, std::vector<int>* indices);

private:
    std::vector<CDecimatorTriangle*> m_triangles; // borrowed from the decimator
    std::vector<CDecimatorFace*> m_faces;         // borrowed from the decimator
    std::vector<int> m_indices;                   // position of each in the triangle list
};
