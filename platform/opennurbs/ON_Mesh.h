#pragma once
// A polygon mesh of triangles and quads over single-precision vertices. Every
// face has four vertex indices; a triangle repeats its third as its fourth.

#include <vector>

#include "platform/opennurbs/ON_3fPoint.h"
#include "platform/opennurbs/ON_MeshParameters.h"
#include "platform/opennurbs/ON_Object.h"
#include "platform/opennurbs/ON_Xform.h"

// One face: vertex indices into the mesh's m_V, counter-clockwise seen from the front.
class ON_MeshFace {
public:
    int vi[4] = {0, 0, 0, 0};

    // True when the third and fourth indices are equal.
    bool IsTriangle() const { return vi[2] == vi[3]; }
    // True when they differ.
    bool IsQuad() const { return vi[2] != vi[3]; }
};

class ON_Mesh : public ON_Object {
    ON_OBJECT_DECLARE(ON_Mesh);

public:
    ON_Object* DuplicateObject() const override;
    // Moves the geometry by the transform; false, unchanged, when it cannot follow it.
    bool Transform(const ON_Xform& xform) override;
    bool GetBBox(double* boxmin, double* boxmax, bool grow = false) const override;
    // The body of the object in an archive (see ON_BinaryArchive::WriteObject).
    bool Write(ON_BinaryArchive& archive) const override;
    bool Read(ON_BinaryArchive& archive) override;

public:
    ON_Mesh();

    // Number of vertices.
    int VertexCount() const;
    // Number of faces.
    int FaceCount() const;
    // Number of faces that are triangles.
    int TriangleCount() const;
    // Number of faces that are quads.
    int QuadCount() const;
    // Splits every quad along its shorter diagonal (A-C on a tie, and for a quad with an index outside m_V):
    // the quad becomes the triangle holding its first corner and the second triangle is appended to m_F.
    // True when the mesh then holds no quad.
    bool ConvertQuadsToTriangles();

    // The parameters the mesh was made with, kept with it (copied with the mesh, not written to archives); true.
    bool SetMeshParameters(const ON_MeshParameters& parameters);
    // Those parameters, or null for a mesh not made from a surface.
    const ON_MeshParameters* MeshParameters() const;
    void DeleteMeshParameters();

    // The object as a mesh, or null when it is not one.
    static ON_Mesh* Cast(ON_Object* object);
    static const ON_Mesh* Cast(const ON_Object* object);

    std::vector<ON_3fPoint> m_V;  // vertices
    std::vector<ON_MeshFace> m_F; // faces

private:
    ON_MeshParameters m_mesh_parameters;
    bool m_has_mesh_parameters = false;
};
