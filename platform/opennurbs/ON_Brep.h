#pragma once
// A boundary representation: faces on surfaces, bounded by loops of trims
// (curves in a surface's parameter plane), trims using edges (curves in space)
// between vertices. Components refer to each other and to the geometry by
// index into the brep's arrays; -1 is "none". The brep owns its curves and
// surfaces.

#include <vector>

#include "platform/opennurbs/ON_3dPoint.h"
#include "platform/opennurbs/ON_Curve.h"
#include "platform/opennurbs/ON_Object.h"
#include "platform/opennurbs/ON_Xform.h"
#include "platform/opennurbs/ON_Surface.h"

// A vertex: a point where edges end.
class ON_BrepVertex {
public:
    ON_3dPoint point; // location
};

// An edge: a curve in space between two vertices, used by one or more trims.
class ON_BrepEdge {
public:
    int m_c3i = -1;         // index into m_C3
    int m_vi[2] = {-1, -1}; // start and end vertex, indices into m_V
    std::vector<int> m_ti;  // the trims using the edge, indices into m_T
};

// A trim: one use of an edge by a loop, as a curve in the face's parameter plane.
class ON_BrepTrim {
public:
    // What the trim is to its neighbours.
    enum TYPE : int {
        unknown = 0,  // not set
        boundary = 1, // on an edge no other trim uses
        mated = 2,    // on an edge another face's trim uses too
        seam = 3,     // on an edge the same face uses twice (a closed surface's seam)
        singular = 4, // on a point of the surface where a whole side collapses; no edge
        crvonsrf = 5, // a curve on the surface, not bounding
        ptonsrf = 6,  // a point on the surface, not bounding
        slit = 7,     // one side of a slit
    };
    int m_c2i = -1;                              // index into m_C2
    int m_ei = -1;                               // the edge, index into m_E; -1 for a singular trim
    int m_vi[2] = {-1, -1};                      // start and end vertex, indices into m_V
    bool m_bRev3d = false;                       // true when the trim runs against its edge's curve
    TYPE m_type = unknown;                       // the trim's type
    ON_Surface::ISO m_iso = ON_Surface::not_iso; // where the trim lies in the parameter plane
};

// A loop: trims in order around a face, the first loop of a face its outer boundary.
class ON_BrepLoop {
public:
    std::vector<int> m_ti; // indices into m_T, in loop order
};

// A face: a surface bounded by loops.
class ON_BrepFace {
public:
    std::vector<int> m_li; // indices into m_L, the outer loop first
    int m_si = -1;         // index into m_S
};

class ON_Brep : public ON_Object {
    ON_OBJECT_DECLARE(ON_Brep);

public:
    ON_Object* DuplicateObject() const override;
    // Moves the geometry by the transform; false, unchanged, when it cannot follow it.
    bool Transform(const ON_Xform& xform) override;
    bool GetBBox(double* boxmin, double* boxmax, bool grow = false) const override;
    unsigned int SizeOf() const override;
    // Vertices, edge curves and the faces' whole surfaces (a trimmed face counts its whole surface).
    ON_BoundingBox TightBox() const override;
    // The body of the object in an archive (see ON_BinaryArchive::WriteObject).
    bool Write(ON_BinaryArchive& archive) const override;
    bool Read(ON_BinaryArchive& archive) override;

public:
    ON_Brep();
    // Deletes the curves and surfaces.
    ~ON_Brep() override;
    // Copies the components and every curve and surface.
    ON_Brep(const ON_Brep& other);
    ON_Brep& operator=(const ON_Brep& other);

    // Gives every edge a 3-D curve of its own, every trim a 2-D curve of its own and every face a surface of its
    // own: where a component uses geometry an earlier component uses too, a copy is appended to the array and the
    // component takes it. Indices outside the arrays and missing geometry are left as they are.
    void Standardize();
    // True when the face is its whole surface: one loop, every trim of it on a side of the surface's domain
    // (W, S, E or N iso); false for an index outside m_F or a bad loop or trim index.
    bool FaceIsSurface(int face_index) const;

    // The object as a brep, or null when it is not one.
    static ON_Brep* Cast(ON_Object* object);
    static const ON_Brep* Cast(const ON_Object* object);

    std::vector<ON_BrepVertex> m_V; // vertices
    std::vector<ON_BrepEdge> m_E;   // edges
    std::vector<ON_BrepTrim> m_T;   // trims
    std::vector<ON_BrepLoop> m_L;   // loops
    std::vector<ON_BrepFace> m_F;   // faces
    std::vector<ON_Curve*> m_C2;    // owned curves in parameter planes (may hold null)
    std::vector<ON_Curve*> m_C3;    // owned curves in space (may hold null)
    std::vector<ON_Surface*> m_S;   // owned surfaces (may hold null)
};
