#pragma once
// A polygon mesh of triangles and quads over single-precision vertices. Every
// face has four vertex indices; a triangle repeats its third as its fourth.
// Vertex normals (m_N, parallel to m_V) and face normals (m_FN, parallel to
// m_F) are kept in memory only: the archive form holds vertices and faces,
// and a mesh read back has neither.

#include <vector>

#include "platform/opennurbs/ON_3dPoint.h"
#include "platform/opennurbs/ON_3dVector.h"
#include "platform/opennurbs/ON_3fPoint.h"
#include "platform/opennurbs/ON_3fVector.h"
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
    unsigned int SizeOf() const override;
    // The body of the object in an archive (see ON_BinaryArchive::WriteObject).
    bool Write(ON_BinaryArchive& archive) const override;
    bool Read(ON_BinaryArchive& archive) override;

public:
    ON_Mesh();
    // An empty mesh with room for the faces and vertices (and as many vertex normals when asked). Texture
    // coordinates are not kept.
    ON_Mesh(int initial_face_array_capacity, int initial_vertex_array_capacity, bool has_vertex_normals,
            bool has_texture_coordinates);
    // Vertex i becomes the point (in single precision); an index equal to the vertex count appends. False for
    // any other index.
    bool SetVertex(int vertex_index, const ON_3dPoint& point);
    // The normal of vertex i, made unit when it can be; an index equal to the normal count appends. False for
    // any other index or a normal that is not finite.
    bool SetVertexNormal(int vertex_index, const ON_3dVector& normal);
    // Face i becomes the triangle (a, b, c); an index equal to the face count appends. False for any other index.
    bool SetTriangle(int face_index, int a, int b, int c);
    // At least one vertex and one face; every index inside the vertices and the corners of a face distinct; the
    // vertices finite; vertex normals none or one per vertex, face normals none or one per face.
    bool IsValid() const;
    // One unit normal per face, (v1 - v0) x (v2 - v0) for a triangle, the diagonals' product for a quad; true
    // when every face has one (a degenerate face gets the zero vector).
    bool ComputeFaceNormals();
    bool HasVertexNormals() const { return !m_V.empty() && m_N.size() == m_V.size(); }
    bool HasFaceNormals() const { return !m_F.empty() && m_FN.size() == m_F.size(); }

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
    std::vector<ON_3fVector> m_N;  // unit vertex normals, parallel to m_V; empty when the mesh has none
    std::vector<ON_3fVector> m_FN; // unit face normals, parallel to m_F; empty until computed

private:
    ON_MeshParameters m_mesh_parameters;
    bool m_has_mesh_parameters = false;
};
