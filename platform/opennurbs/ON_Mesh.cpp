/*
 * Builds, checks, moves, measures and archives a mesh kept in four arrays. Faces refer to vertices
 * by index, vertex normals run parallel to m_V and face normals parallel to m_F. The setters
 * accept the current count as an index and append there, so a mesh is filled in ascending order,
 * and they don't look at a face's corner indices. IsValid judges those afterwards, while
 * ComputeFaceNormals and ConvertQuadsToTriangles test them again for themselves before touching
 * m_V. Face normals are derived data: Transform computes them anew and Read drops them.
 */
#include "platform/opennurbs/ON_Mesh.h"
#include "platform/opennurbs/ON_BoundingBox.h"
#include "platform/opennurbs/nurbs_detail.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

ON_OBJECT_IMPLEMENT(ON_Mesh, "ON_Object", "EDF52E89-F635-4093-AF5A-5C31DBE17668")

namespace {

// Squared distance of two vertices, in double precision.
double squaredDistance(const ON_3fPoint& a, const ON_3fPoint& b)
{
    double sum = 0.0;
    for (int c = 0; c < 3; ++c) {
        // Both coordinates are widened before the subtraction, so the difference isn't rounded to
        // single precision. Leaving out the square root doesn't change which of two distances is
        // the shorter.
        const double d = static_cast<double>(a[c]) - static_cast<double>(b[c]);
        sum += d * d;
    }
    return sum;
}

} // namespace

ON_Mesh::ON_Mesh() = default;

ON_Mesh::ON_Mesh(int faces, int vertices, bool has_vertex_normals, bool)
{
    // A negative capacity counts as 0, since cast to size_t it would become a huge request. Only
    // room is reserved: the counts stay 0 and the first SetVertex or SetTriangle must use index 0.
    m_F.reserve(faces > 0 ? static_cast<std::size_t>(faces) : 0);
    m_V.reserve(vertices > 0 ? static_cast<std::size_t>(vertices) : 0);
    if (has_vertex_normals) m_N.reserve(vertices > 0 ? static_cast<std::size_t>(vertices) : 0);
}

bool ON_Mesh::SetVertex(int i, const ON_3dPoint& point)
{
    // With 3 vertices, 0 to 2 replace, 3 appends and 4 is refused, so the array never gets a gap.
    if (i < 0 || i > VertexCount()) return false;
    const ON_3fPoint vertex(static_cast<float>(point.x), static_cast<float>(point.y), static_cast<float>(point.z));
    if (i == VertexCount())
        m_V.push_back(vertex);
    else
        m_V[static_cast<std::size_t>(i)] = vertex;
    return true;
}

bool ON_Mesh::SetVertexNormal(int i, const ON_3dVector& normal)
{
    if (i < 0 || i > static_cast<int>(m_N.size())) return false;
    // Tested before any scaling, so that a NaN or infinity never reaches m_N. A zero-length normal
    // passes, because the result of Unitize isn't checked here.
    if (!std::isfinite(normal.x) || !std::isfinite(normal.y) || !std::isfinite(normal.z)) return false;
    ON_3dVector unit = normal;
    unit.Unitize();
    const ON_3fVector stored(static_cast<float>(unit.x), static_cast<float>(unit.y), static_cast<float>(unit.z));
    if (i == static_cast<int>(m_N.size()))
        m_N.push_back(stored);
    else
        m_N[static_cast<std::size_t>(i)] = stored;
    return true;
}

bool ON_Mesh::SetTriangle(int i, int a, int b, int c)
{
    if (i < 0 || i > FaceCount()) return false;
    // The third corner is repeated as the fourth, which is what IsTriangle looks for. The corners
    // may name vertices that are not set yet.
    const ON_MeshFace face{{a, b, c, c}};
    if (i == FaceCount())
        m_F.push_back(face);
    else
        m_F[static_cast<std::size_t>(i)] = face;
    return true;
}

bool ON_Mesh::IsValid() const
{
    if (m_V.empty() || m_F.empty()) return false;
    if (!m_N.empty() && m_N.size() != m_V.size()) return false;
    if (!m_FN.empty() && m_FN.size() != m_F.size()) return false;
    for (const ON_3fPoint& v : m_V)
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) return false;
    for (const ON_MeshFace& face : m_F) {
        for (int index : face.vi)
            if (index < 0 || index >= VertexCount()) return false;
        const int* vi = face.vi;
        // The first three corners must differ for both kinds of face. For a quad IsQuad has
        // already shown that the fourth differs from the third, which leaves two comparisons: (4,
        // 7, 9, 9) passes as a triangle, (4, 7, 9, 4) fails as a quad.
        if (vi[0] == vi[1] || vi[1] == vi[2] || vi[0] == vi[2]) return false;
        if (face.IsQuad() && (vi[3] == vi[0] || vi[3] == vi[1])) return false;
    }
    return true;
}

bool ON_Mesh::ComputeFaceNormals()
{
    // Every entry starts as zero, so a face skipped below still has its slot and m_FN stays
    // parallel to m_F.
    m_FN.assign(m_F.size(), ON_3fVector());
    bool all = true;
    const auto at = [this](int i) {
        const ON_3fPoint& v = m_V[static_cast<std::size_t>(i)];
        return ON_3dPoint(v.x, v.y, v.z);
    };
    for (std::size_t f = 0; f < m_F.size(); ++f) {
        const int* vi = m_F[f].vi;
        bool inside = true;
        // Must come before the corners are fetched, because the lambda indexes m_V unchecked.
        for (int k = 0; k < 4; ++k) inside = inside && vi[k] >= 0 && vi[k] < VertexCount();
        ON_3dVector normal;
        // For the unit square (0,0), (1,0), (1,1), (0,1) the diagonals are (1,1,0) and (-1,1,0);
        // their product (0,0,2) becomes the unit normal (0,0,1). The triangle of its first three
        // corners gives the same direction.
        if (inside)
            normal = m_F[f].IsTriangle() ? ON_CrossProduct(at(vi[1]) - at(vi[0]), at(vi[2]) - at(vi[0]))
                                         : ON_CrossProduct(at(vi[2]) - at(vi[0]), at(vi[3]) - at(vi[1]));
        if (!inside || !normal.Unitize()) {
            all = false;
            continue;
        }
        m_FN[f] = ON_3fVector(static_cast<float>(normal.x), static_cast<float>(normal.y), static_cast<float>(normal.z));
    }
    return all;
}

int ON_Mesh::VertexCount() const { return static_cast<int>(m_V.size()); }

int ON_Mesh::FaceCount() const { return static_cast<int>(m_F.size()); }

int ON_Mesh::TriangleCount() const
{
    return static_cast<int>(std::count_if(m_F.begin(), m_F.end(), [](const ON_MeshFace& f) { return f.IsTriangle(); }));
}

// Taken as the remainder, so triangles and quads always add up to FaceCount.
int ON_Mesh::QuadCount() const { return FaceCount() - TriangleCount(); }

bool ON_Mesh::ConvertQuadsToTriangles()
{
    // The count is fixed before the loop, so the triangles appended during it are not visited.
    const std::size_t faces = m_F.size();
    const auto inside = [this](int i) { return i >= 0 && i < VertexCount(); };
    for (std::size_t f = 0; f < faces; ++f) {
        ON_MeshFace& face = m_F[f];
        if (face.IsTriangle()) continue;
        const int a = face.vi[0], b = face.vi[1], c = face.vi[2], d = face.vi[3];
        const bool known = inside(a) && inside(b) && inside(c) && inside(d);
        ON_MeshFace second;
        // An index outside m_V must be caught first, as it stops the distances from being read. On
        // a unit square both squared diagonals are 2, and the tie goes to A-C.
        if (!known || squaredDistance(m_V[b], m_V[d]) >= squaredDistance(m_V[a], m_V[c])) {
            face = ON_MeshFace{{a, b, c, c}};
            second = ON_MeshFace{{a, c, d, d}};
        } else {
            // Cut along B-D, the quad (0, 1, 2, 3) becomes (0, 1, 3, 3) in place and (1, 2, 3, 3)
            // at the end; both keep the quad's winding.
            face = ON_MeshFace{{a, b, d, d}};
            second = ON_MeshFace{{b, c, d, d}};
        }
        // Must stay the last step of the pass: growing m_F can move its storage, after which the
        // reference face no longer holds.
        m_F.push_back(second);
    }
    return QuadCount() == 0;
}

ON_Mesh* ON_Mesh::Cast(ON_Object* object) { return dynamic_cast<ON_Mesh*>(object); }

const ON_Mesh* ON_Mesh::Cast(const ON_Object* object) { return dynamic_cast<const ON_Mesh*>(object); }

ON_Object* ON_Mesh::DuplicateObject() const { return new ON_Mesh(*this); }

bool ON_Mesh::SetMeshParameters(const ON_MeshParameters& parameters)
{
    m_mesh_parameters = parameters;
    // The flag, not the values, tells whether parameters were set, so a mesh given default
    // parameters still reports them.
    m_has_mesh_parameters = true;
    return true;
}

const ON_MeshParameters* ON_Mesh::MeshParameters() const
{
    // The pointer leads into the mesh itself, so it must not outlive the mesh.
    return m_has_mesh_parameters ? &m_mesh_parameters : nullptr;
}

void ON_Mesh::DeleteMeshParameters()
{
    m_mesh_parameters = ON_MeshParameters();
    m_has_mesh_parameters = false;
}

bool ON_Mesh::Transform(const ON_Xform& xform)
{
    for (ON_3fPoint& vertex : m_V) {
        const ON_3dPoint moved = xform * ON_3dPoint(vertex.x, vertex.y, vertex.z);
        vertex = ON_3fPoint(static_cast<float>(moved.x), static_cast<float>(moved.y), static_cast<float>(moved.z));
    }
    // Normals follow the transform's linear part, made unit again.
    for (ON_3fVector& normal : m_N) {
        ON_3dVector turned(xform.TransformVector(ON_3dPoint(normal.x, normal.y, normal.z)));
        turned.Unitize();
        normal = ON_3fVector(static_cast<float>(turned.x), static_cast<float>(turned.y), static_cast<float>(turned.z));
    }
    // Computed from the moved vertices, and only when the mesh had face normals before.
    if (!m_FN.empty()) ComputeFaceNormals();
    return true;
}

unsigned int ON_Mesh::SizeOf() const
{
    return SizeOfWith(sizeof(ON_Mesh),
                      ON_SizeOfArray(m_V) + ON_SizeOfArray(m_F) + ON_SizeOfArray(m_N) + ON_SizeOfArray(m_FN));
}

bool ON_Mesh::GetBBox(double* boxmin, double* boxmax, bool grow) const
{
    ON_BoundingBox box;
    for (const ON_3fPoint& vertex : m_V) box.Set(ON_3dPoint(vertex.x, vertex.y, vertex.z), true);
    return ON_BoundingBoxToCorners(box, boxmin, boxmax, grow);
}

bool ON_Mesh::Write(ON_BinaryArchive& archive) const
{
    // Vertices are kept as floats and written as doubles, which hold them exactly.
    if (!archive.WriteInt(VertexCount())) return false;
    for (const ON_3fPoint& vertex : m_V)
        if (!archive.WriteDouble(vertex.x) || !archive.WriteDouble(vertex.y) || !archive.WriteDouble(vertex.z))
            return false;
    if (!archive.WriteInt(FaceCount())) return false;
    for (const ON_MeshFace& face : m_F)
        for (int index : face.vi)
            if (!archive.WriteInt(index)) return false;
    return true;
}

bool ON_Mesh::Read(ON_BinaryArchive& archive)
{
    int vertices = 0, faces = 0;
    // The archive carries no normals, so old ones must go or they would be paired with the new
    // vertices and faces.
    m_N.clear();
    m_FN.clear();
    // Three 8-byte doubles make the 24 bytes of a vertex. What follows is read straight into the
    // members, so after false the mesh holds whatever was read up to then.
    if (!archive.ReadCount(&vertices, 24)) return false;
    m_V.assign(static_cast<std::size_t>(vertices), ON_3fPoint());
    for (ON_3fPoint& vertex : m_V) {
        double xyz[3];
        if (!archive.ReadDouble(&xyz[0]) || !archive.ReadDouble(&xyz[1]) || !archive.ReadDouble(&xyz[2])) return false;
        vertex = ON_3fPoint(static_cast<float>(xyz[0]), static_cast<float>(xyz[1]), static_cast<float>(xyz[2]));
    }
    if (!archive.ReadCount(&faces, 16)) return false;
    m_F.assign(static_cast<std::size_t>(faces), ON_MeshFace());
    // Each index is checked against the vertex count just read, which is why the vertices have to
    // come first.
    for (ON_MeshFace& face : m_F)
        for (int& index : face.vi)
            if (!archive.ReadInt(&index) || index < 0 || index >= vertices) return false;
    return true;
}
