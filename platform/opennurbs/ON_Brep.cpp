#include "platform/opennurbs/ON_Brep.h"

#include <cstddef>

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
