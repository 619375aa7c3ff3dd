#include "platform/opennurbs/ON_Brep.h"
#include "platform/opennurbs/ON_BoundingBox.h"

#include <cstddef>

ON_OBJECT_IMPLEMENT(ON_Brep, "ON_Object", "1F30A243-8952-40BB-ABF3-29DB92FEE19B")

namespace {

// Makes the index's geometry the user's own: a second user gets a copy appended to the array.
template <typename Geometry, typename Duplicate>
void ownGeometry(std::vector<Geometry*>& array, std::vector<bool>& used, int& index, Duplicate duplicate)
{
    if (index < 0 || index >= static_cast<int>(array.size()) || !array[index]) return;
    if (!used[index]) {
        used[index] = true;
        return;
    }
    array.push_back(duplicate(array[index]));
    used.push_back(true);
    index = static_cast<int>(array.size()) - 1;
}

bool onDomainSide(ON_Surface::ISO iso)
{
    return iso == ON_Surface::W_iso || iso == ON_Surface::S_iso || iso == ON_Surface::E_iso || iso == ON_Surface::N_iso;
}

} // namespace

ON_Brep::ON_Brep() = default;

ON_Brep::~ON_Brep()
{
    for (ON_Curve* curve : m_C2) delete curve;
    for (ON_Curve* curve : m_C3) delete curve;
    for (ON_Surface* surface : m_S) delete surface;
}

void ON_Brep::Standardize()
{
    const auto curveCopy = [](const ON_Curve* curve) { return curve->DuplicateCurve(); };
    std::vector<bool> used3(m_C3.size(), false), used2(m_C2.size(), false), usedS(m_S.size(), false);
    for (ON_BrepEdge& edge : m_E) ownGeometry(m_C3, used3, edge.m_c3i, curveCopy);
    for (ON_BrepTrim& trim : m_T) ownGeometry(m_C2, used2, trim.m_c2i, curveCopy);
    for (ON_BrepFace& face : m_F)
        ownGeometry(m_S, usedS, face.m_si, [](const ON_Surface* surface) { return surface->DuplicateSurface(); });
}

bool ON_Brep::FaceIsSurface(int face_index) const
{
    if (face_index < 0 || face_index >= static_cast<int>(m_F.size())) return false;
    const ON_BrepFace& face = m_F[face_index];
    if (face.m_li.size() != 1) return false;
    const int li = face.m_li[0];
    if (li < 0 || li >= static_cast<int>(m_L.size()) || m_L[li].m_ti.empty()) return false;
    for (int ti : m_L[li].m_ti)
        if (ti < 0 || ti >= static_cast<int>(m_T.size()) || !onDomainSide(m_T[ti].m_iso)) return false;
    return true;
}

ON_Brep* ON_Brep::Cast(ON_Object* object) { return dynamic_cast<ON_Brep*>(object); }

const ON_Brep* ON_Brep::Cast(const ON_Object* object) { return dynamic_cast<const ON_Brep*>(object); }

ON_Brep::ON_Brep(const ON_Brep& other)
    : ON_Object(other), m_V(other.m_V), m_E(other.m_E), m_T(other.m_T), m_L(other.m_L), m_F(other.m_F)
{
    for (const ON_Curve* curve : other.m_C2) m_C2.push_back(curve ? curve->DuplicateCurve() : nullptr);
    for (const ON_Curve* curve : other.m_C3) m_C3.push_back(curve ? curve->DuplicateCurve() : nullptr);
    for (const ON_Surface* surface : other.m_S) m_S.push_back(surface ? surface->DuplicateSurface() : nullptr);
}

ON_Brep& ON_Brep::operator=(const ON_Brep& other)
{
    if (this != &other) {
        ON_Brep copy(other);
        ON_Object::operator=(other);
        m_V.swap(copy.m_V);
        m_E.swap(copy.m_E);
        m_T.swap(copy.m_T);
        m_L.swap(copy.m_L);
        m_F.swap(copy.m_F);
        m_C2.swap(copy.m_C2);
        m_C3.swap(copy.m_C3);
        m_S.swap(copy.m_S);
    }
    return *this;
}

ON_Object* ON_Brep::DuplicateObject() const { return new ON_Brep(*this); }

bool ON_Brep::Transform(const ON_Xform& xform)
{
    // All or nothing: the space curves and surfaces are transformed as copies first. Parameter-plane curves
    // stay as they are.
    ON_Brep moved(*this);
    for (ON_BrepVertex& vertex : moved.m_V) vertex.point = xform * vertex.point;
    for (ON_Curve* curve : moved.m_C3)
        if (curve && !curve->Transform(xform)) return false;
    for (ON_Surface* surface : moved.m_S)
        if (surface && !surface->Transform(xform)) return false;
    m_V.swap(moved.m_V);
    m_C3.swap(moved.m_C3);
    m_S.swap(moved.m_S);
    return true;
}

bool ON_Brep::GetBBox(double* boxmin, double* boxmax, bool grow) const
{
    ON_BoundingBox box;
    for (const ON_BrepVertex& vertex : m_V) box.Set(vertex.point, true);
    for (const ON_Curve* curve : m_C3)
        if (curve) box.Union(curve->BoundingBox());
    for (const ON_BrepFace& face : m_F)
        if (face.m_si >= 0 && face.m_si < static_cast<int>(m_S.size()) && m_S[face.m_si])
            box.Union(m_S[face.m_si]->BoundingBox());
    return ON_BoundingBoxToCorners(box, boxmin, boxmax, grow);
}
