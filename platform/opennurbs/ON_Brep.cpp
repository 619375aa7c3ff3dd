/*
 * Keeps a boundary representation as flat arrays whose records refer to each other by index: faces
 * list loops, loops list trims, and edges, trims and faces pick their curve or surface. The brep
 * owns that geometry through raw pointers, so copying duplicates it and destruction deletes it.
 * Assignment, Transform and Read do their work on a second brep and swap arrays in at the end,
 * which leaves this one unchanged when a step fails. Array positions must therefore survive every
 * copy and every trip through the archive, null entries included.
 */
#include "platform/opennurbs/ON_Brep.h"
#include "platform/opennurbs/ON_BoundingBox.h"
#include "platform/opennurbs/nurbs_detail.h"

#include <cstddef>

ON_OBJECT_IMPLEMENT(ON_Brep, "ON_Object", "1F30A243-8952-40BB-ABF3-29DB92FEE19B")

namespace {

// Makes the index's geometry the user's own: a second user gets a copy appended to the array.
template <typename Geometry, typename Duplicate>
void ownGeometry(std::vector<Geometry*>& array, std::vector<bool>& used, int& index, Duplicate duplicate)
{
    // An index that points at no geometry has nothing to claim and stays as it is.
    if (index < 0 || index >= static_cast<int>(array.size()) || !array[index]) return;
    if (!used[index]) {
        used[index] = true;
        return;
    }
    // If two edges both have m_c3i 0 and the array holds two curves, the first edge keeps curve 0
    // and the second gets a copy at index 2. The used flags grow along with the array so that both
    // keep the same length.
    array.push_back(duplicate(array[index]));
    used.push_back(true);
    index = static_cast<int>(array.size()) - 1;
}

// True for a trim that runs along one of the four sides of the surface's domain.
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

// Gives every edge, trim and face geometry that it shares with no other record of its kind.
// Existing entries keep their positions, and those that no record uses stay in the arrays.
void ON_Brep::Standardize()
{
    const auto curveCopy = [](const ON_Curve* curve) { return curve->DuplicateCurve(); };
    std::vector<bool> used3(m_C3.size(), false), used2(m_C2.size(), false), usedS(m_S.size(), false);
    for (ON_BrepEdge& edge : m_E) ownGeometry(m_C3, used3, edge.m_c3i, curveCopy);
    for (ON_BrepTrim& trim : m_T) ownGeometry(m_C2, used2, trim.m_c2i, curveCopy);
    for (ON_BrepFace& face : m_F)
        ownGeometry(m_S, usedS, face.m_si, [](const ON_Surface* surface) { return surface->DuplicateSurface(); });
}

// Tells whether the face is its whole surface, judged from the trims' iso flags alone. A second
// loop, such as a hole, rules it out, and so does any trim off the domain's sides. Indices out of
// range and an empty loop give false.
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

// The records are copied as they are, since their indices fit the duplicated arrays too. Null
// entries are copied as null so that the positions do not shift.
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
        // The copy is made before anything here changes. After the swaps it holds the old geometry
        // and deletes it on leaving the block.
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
    // Only what lies in space is taken over. The edges, trims, loops, faces and parameter curves
    // stay, and their indices still fit because the copy keeps the array order. The old curves and
    // surfaces are deleted together with the copy.
    m_V.swap(moved.m_V);
    m_C3.swap(moved.m_C3);
    m_S.swap(moved.m_S);
    return true;
}

unsigned int ON_Brep::SizeOf() const
{
    std::size_t bytes = ON_SizeOfArray(m_V) + ON_SizeOfArray(m_E) + ON_SizeOfArray(m_T) + ON_SizeOfArray(m_L) +
                        ON_SizeOfArray(m_F) + ON_SizeOfArray(m_C2) + ON_SizeOfArray(m_C3) + ON_SizeOfArray(m_S);
    // The sums above cover the arrays themselves, with geometry counted as pointers. The index
    // lists inside the records and the curves and surfaces are added separately.
    for (const ON_BrepEdge& edge : m_E) bytes += ON_SizeOfArray(edge.m_ti);
    for (const ON_BrepLoop& loop : m_L) bytes += ON_SizeOfArray(loop.m_ti);
    for (const ON_BrepFace& face : m_F) bytes += ON_SizeOfArray(face.m_li);
    for (const std::vector<ON_Curve*>* curves : {&m_C2, &m_C3})
        for (const ON_Curve* curve : *curves)
            if (curve) bytes += curve->SizeOf();
    for (const ON_Surface* surface : m_S)
        if (surface) bytes += surface->SizeOf();
    return SizeOfWith(sizeof(ON_Brep), bytes);
}

// Vertices and all space curves count, but a surface counts only through a face that uses it, so a
// leftover surface does not widen the box. Parameter curves are left out because their coordinates
// are not in space.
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

// Gathers the same parts as GetBBox but asks each curve and surface for its tight box.
ON_BoundingBox ON_Brep::TightBox() const
{
    ON_BoundingBox box;
    for (const ON_BrepVertex& vertex : m_V) box.Set(vertex.point, true);
    for (const ON_Curve* curve : m_C3)
        if (curve) box.Union(curve->TightBox());
    for (const ON_BrepFace& face : m_F)
        if (face.m_si >= 0 && face.m_si < static_cast<int>(m_S.size()) && m_S[face.m_si])
            box.Union(m_S[face.m_si]->TightBox());
    return box;
}

namespace {

bool writeInts(ON_BinaryArchive& archive, const std::vector<int>& values)
{
    if (!archive.WriteInt(static_cast<int>(values.size()))) return false;
    for (int value : values)
        if (!archive.WriteInt(value)) return false;
    return true;
}

bool readInts(ON_BinaryArchive& archive, std::vector<int>& values)
{
    int count = 0;
    if (!archive.ReadCount(&count, 4)) return false;
    values.assign(static_cast<std::size_t>(count), 0);
    for (int& value : values)
        if (!archive.ReadInt(&value)) return false;
    return true;
}

// An array of owned geometry: a count, then per entry 0 for none or 1 and the object.
template <typename Geometry>
bool writeGeometry(ON_BinaryArchive& archive, const std::vector<Geometry*>& array)
{
    // Null entries are written too, because edges, trims and faces refer to geometry by position.
    // For a curve, a null and a curve the archive gets 3, 1, the curve, 0, 1, the curve.
    if (!archive.WriteInt(static_cast<int>(array.size()))) return false;
    for (const Geometry* geometry : array)
        if (!archive.WriteInt(geometry ? 1 : 0) || (geometry && !archive.WriteObject(*geometry))) return false;
    return true;
}

template <typename Geometry>
bool readGeometry(ON_BinaryArchive& archive, std::vector<Geometry*>& array)
{
    int count = 0;
    if (!archive.ReadCount(&count, 4)) return false;
    for (int i = 0; i < count; ++i) {
        int present = 0;
        // A presence value other than 0 or 1 is taken as damage.
        if (!archive.ReadInt(&present) || (present != 0 && present != 1)) return false;
        if (!present) {
            array.push_back(nullptr);
            continue;
        }
        ON_Object* object = nullptr;
        if (archive.ReadObject(&object) != 1) return false;
        Geometry* geometry = Geometry::Cast(object);
        // An object of the wrong kind, say a surface among the curves, still belongs to this
        // function and is deleted here. Once appended, an object belongs to the brep being read,
        // whose destructor frees it if a later step fails.
        if (!geometry) {
            delete object;
            return false;
        }
        array.push_back(geometry);
    }
    return true;
}

} // namespace

// The geometry arrays go first, then vertices, edges, trims, loops and faces. Nothing marks where
// one array ends and the next begins except the counts, so Read must follow exactly this order.
bool ON_Brep::Write(ON_BinaryArchive& archive) const
{
    if (!writeGeometry(archive, m_C2) || !writeGeometry(archive, m_C3) || !writeGeometry(archive, m_S)) return false;
    if (!archive.WriteInt(static_cast<int>(m_V.size()))) return false;
    for (const ON_BrepVertex& vertex : m_V)
        if (!on_detail::writePoint(archive, vertex.point)) return false;
    if (!archive.WriteInt(static_cast<int>(m_E.size()))) return false;
    for (const ON_BrepEdge& edge : m_E)
        if (!archive.WriteInt(edge.m_c3i) || !archive.WriteInt(edge.m_vi[0]) || !archive.WriteInt(edge.m_vi[1]) ||
            !writeInts(archive, edge.m_ti))
            return false;
    if (!archive.WriteInt(static_cast<int>(m_T.size()))) return false;
    for (const ON_BrepTrim& trim : m_T)
        if (!archive.WriteInt(trim.m_c2i) || !archive.WriteInt(trim.m_ei) || !archive.WriteInt(trim.m_vi[0]) ||
            !archive.WriteInt(trim.m_vi[1]) || !archive.WriteInt(trim.m_bRev3d ? 1 : 0) ||
            !archive.WriteInt(trim.m_type) || !archive.WriteInt(trim.m_iso))
            return false;
    if (!archive.WriteInt(static_cast<int>(m_L.size()))) return false;
    for (const ON_BrepLoop& loop : m_L)
        if (!writeInts(archive, loop.m_ti)) return false;
    if (!archive.WriteInt(static_cast<int>(m_F.size()))) return false;
    for (const ON_BrepFace& face : m_F)
        if (!writeInts(archive, face.m_li) || !archive.WriteInt(face.m_si)) return false;
    return true;
}

bool ON_Brep::Read(ON_BinaryArchive& archive)
{
    // Read into a fresh brep, so that a damaged body leaves this one as it was.
    ON_Brep read;
    int count = 0;
    if (!readGeometry(archive, read.m_C2) || !readGeometry(archive, read.m_C3) || !readGeometry(archive, read.m_S))
        return false;
    // The second argument is the least size of one entry in bytes, here three doubles of 8 bytes
    // each.
    if (!archive.ReadCount(&count, 24)) return false;
    read.m_V.resize(static_cast<std::size_t>(count));
    for (ON_BrepVertex& vertex : read.m_V)
        if (!on_detail::readPoint(archive, vertex.point)) return false;
    // An edge takes at least 16 bytes: the curve index, two vertex indices and the count of its
    // trim list, at 4 bytes each.
    if (!archive.ReadCount(&count, 16)) return false;
    read.m_E.resize(static_cast<std::size_t>(count));
    for (ON_BrepEdge& edge : read.m_E)
        if (!archive.ReadInt(&edge.m_c3i) || !archive.ReadInt(&edge.m_vi[0]) || !archive.ReadInt(&edge.m_vi[1]) ||
            !readInts(archive, edge.m_ti))
            return false;
    // A trim has a fixed size of seven ints, which makes 28 bytes.
    if (!archive.ReadCount(&count, 28)) return false;
    read.m_T.resize(static_cast<std::size_t>(count));
    for (ON_BrepTrim& trim : read.m_T) {
        int reversed = 0, type = 0, iso = 0;
        if (!archive.ReadInt(&trim.m_c2i) || !archive.ReadInt(&trim.m_ei) || !archive.ReadInt(&trim.m_vi[0]) ||
            !archive.ReadInt(&trim.m_vi[1]) || !archive.ReadInt(&reversed) || !archive.ReadInt(&type) ||
            !archive.ReadInt(&iso))
            return false;
        // Type and iso are checked while they are still plain ints, so that no value outside the
        // enums reaches the casts below.
        if (type < ON_BrepTrim::unknown || type > ON_BrepTrim::slit || iso < ON_Surface::not_iso ||
            iso > ON_Surface::N_iso)
            return false;
        trim.m_bRev3d = reversed != 0;
        trim.m_type = static_cast<ON_BrepTrim::TYPE>(type);
        trim.m_iso = static_cast<ON_Surface::ISO>(iso);
    }
    if (!archive.ReadCount(&count, 4)) return false;
    read.m_L.resize(static_cast<std::size_t>(count));
    for (ON_BrepLoop& loop : read.m_L)
        if (!readInts(archive, loop.m_ti)) return false;
    // A face takes at least 8 bytes: the count of its loop list and the surface index.
    if (!archive.ReadCount(&count, 8)) return false;
    read.m_F.resize(static_cast<std::size_t>(count));
    for (ON_BrepFace& face : read.m_F)
        if (!readInts(archive, face.m_li) || !archive.ReadInt(&face.m_si)) return false;
    // Reached only when the whole body has been read. The previous contents move into the local
    // brep, which deletes the old geometry on return.
    m_V.swap(read.m_V);
    m_E.swap(read.m_E);
    m_T.swap(read.m_T);
    m_L.swap(read.m_L);
    m_F.swap(read.m_F);
    m_C2.swap(read.m_C2);
    m_C3.swap(read.m_C3);
    m_S.swap(read.m_S);
    return true;
}
