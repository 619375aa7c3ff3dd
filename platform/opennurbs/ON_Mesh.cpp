#include "platform/opennurbs/ON_Mesh.h"
#include "platform/opennurbs/ON_BoundingBox.h"
#include "platform/opennurbs/nurbs_detail.h"

#include <algorithm>
#include <cstddef>

ON_OBJECT_IMPLEMENT(ON_Mesh, "ON_Object", "EDF52E89-F635-4093-AF5A-5C31DBE17668")

namespace {

// Squared distance of two vertices, in double precision.
double squaredDistance(const ON_3fPoint& a, const ON_3fPoint& b)
{
    double sum = 0.0;
    for (int c = 0; c < 3; ++c) {
        const double d = static_cast<double>(a[c]) - static_cast<double>(b[c]);
        sum += d * d;
    }
    return sum;
}

} // namespace

ON_Mesh::ON_Mesh() = default;

int ON_Mesh::VertexCount() const { return static_cast<int>(m_V.size()); }

int ON_Mesh::FaceCount() const { return static_cast<int>(m_F.size()); }

int ON_Mesh::TriangleCount() const
{
    return static_cast<int>(std::count_if(m_F.begin(), m_F.end(), [](const ON_MeshFace& f) { return f.IsTriangle(); }));
}

int ON_Mesh::QuadCount() const { return FaceCount() - TriangleCount(); }

bool ON_Mesh::ConvertQuadsToTriangles()
{
    const std::size_t faces = m_F.size();
    const auto inside = [this](int i) { return i >= 0 && i < VertexCount(); };
    for (std::size_t f = 0; f < faces; ++f) {
        ON_MeshFace& face = m_F[f];
        if (face.IsTriangle()) continue;
        const int a = face.vi[0], b = face.vi[1], c = face.vi[2], d = face.vi[3];
        const bool known = inside(a) && inside(b) && inside(c) && inside(d);
        ON_MeshFace second;
        if (!known || squaredDistance(m_V[b], m_V[d]) >= squaredDistance(m_V[a], m_V[c])) {
            face = ON_MeshFace{{a, b, c, c}};
            second = ON_MeshFace{{a, c, d, d}};
        } else {
            face = ON_MeshFace{{a, b, d, d}};
            second = ON_MeshFace{{b, c, d, d}};
        }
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
    m_has_mesh_parameters = true;
    return true;
}

const ON_MeshParameters* ON_Mesh::MeshParameters() const
{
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
    return true;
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
    if (!archive.ReadCount(&vertices, 24)) return false;
    m_V.assign(static_cast<std::size_t>(vertices), ON_3fPoint());
    for (ON_3fPoint& vertex : m_V) {
        double xyz[3];
        if (!archive.ReadDouble(&xyz[0]) || !archive.ReadDouble(&xyz[1]) || !archive.ReadDouble(&xyz[2])) return false;
        vertex = ON_3fPoint(static_cast<float>(xyz[0]), static_cast<float>(xyz[1]), static_cast<float>(xyz[2]));
    }
    if (!archive.ReadCount(&faces, 16)) return false;
    m_F.assign(static_cast<std::size_t>(faces), ON_MeshFace());
    for (ON_MeshFace& face : m_F)
        for (int& index : face.vi)
            if (!archive.ReadInt(&index) || index < 0 || index >= vertices) return false;
    return true;
}
