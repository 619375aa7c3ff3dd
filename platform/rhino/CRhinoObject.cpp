/*
 * Holds what an object of the host document is: its geometry, attributes, selection and highlight
 * state, and the meshes made from it for rendering. Geometry enters through SetGeometry, which
 * frees an owned predecessor and drops the render meshes; GetMeshes makes them again on demand,
 * copying a mesh object's mesh or laying a grid over each untrimmed brep face. Selection,
 * highlight and render meshes are mutable, so const objects can still change them. In a document,
 * selecting goes through the document, and watchers hear when the first part is selected or the
 * last one released. The point, curve, mesh and brep kinds add no data, only typed access to the
 * shared geometry pointer.
 */
#include "platform/rhino/CRhinoObject.h"

#include <algorithm>
#include <cmath>
#include <cwchar>

#include "platform/opennurbs/ON_Brep.h"
#include "platform/opennurbs/ON_Curve.h"
#include "platform/opennurbs/ON_NurbsSurface.h"
#include "platform/opennurbs/ON_Point.h"
#include "platform/rhino/CRhinoDoc.h"
#include "platform/rhino/CRhinoEventWatcher.h"

ON_OBJECT_IMPLEMENT(CRhinoObject, "ON_Object", "4B186460-4241-4FAC-94BC-852645BBCCE9")
ON_OBJECT_IMPLEMENT(CRhinoPointObject, "CRhinoObject", "C213473E-3AB1-41EF-9561-670D8CA72DF2")
ON_OBJECT_IMPLEMENT(CRhinoCurveObject, "CRhinoObject", "2E02BBDE-336A-4B2C-84C2-0E42961F9B1B")
ON_OBJECT_IMPLEMENT(CRhinoMeshObject, "CRhinoObject", "19BC7499-BB9C-49F4-B6D9-67729471E786")
ON_OBJECT_IMPLEMENT(CRhinoBrepObject, "CRhinoObject", "2E058F29-752D-48F1-B6BE-84F6C50461C3")

namespace {

// Largest quads per direction the tolerance may ask for.
constexpr int MAX_GRID_COUNT = 256;

// Parameter range of a surface, indexed by direction: 0 is u, 1 is v.
struct GridDomain {
    double low[2], high[2];
};

// The indices are doubles so that callers can ask for points between vertices. With a domain of 0
// to 10 and countU 4, i = 1.5 gives u = 3.75; i = 0 and i = countU give the two ends.
ON_3dPoint gridPoint(const ON_NurbsSurface& nurbs, const GridDomain& domain, double i, int countU, double j, int countV)
{
    return nurbs.PointAt(domain.low[0] + (domain.high[0] - domain.low[0]) * i / countU,
                         domain.low[1] + (domain.high[1] - domain.low[1]) * j / countV);
}

// The largest distance, over the grid lines of one direction, between the surface midway between two neighbouring
// vertices and the straight segment joining them.
double gridLineDeviation(const ON_NurbsSurface& nurbs, const GridDomain& domain, int countU, int countV, int dir)
{
    double worst = 0.0;
    // Each of the across + 1 grid lines is walked through its `along` segments, both border lines
    // included.
    const int along = dir == 0 ? countU : countV, across = dir == 0 ? countV : countU;
    for (int k = 0; k <= across; ++k)
        for (int i = 0; i < along; ++i) {
            const auto at = [&](double t) {
                return dir == 0 ? gridPoint(nurbs, domain, t, countU, k, countV)
                                : gridPoint(nurbs, domain, k, countU, t, countV);
            };
            const ON_3dPoint a = at(i), b = at(i + 1), mid = at(i + 0.5);
            // The surface point is compared with the chord's middle at the same parameter, not
            // with the nearest point of the chord, so an uneven parametrization along a straight
            // line counts as deviation too. A half circle of radius 1 spanned by one segment, with
            // its top at the middle parameter, gives 1.
            const ON_3dPoint chord((a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2);
            worst = std::max(worst, std::hypot(mid.x - chord.x, mid.y - chord.y, mid.z - chord.z));
        }
    return worst;
}

// A grid mesh over the surface's whole domain, fine enough for the parameters; empty without a NURBS form.
ON_Mesh surfaceGridMesh(const ON_Surface& surface, const ON_MeshParameters& parameters)
{
    ON_Mesh mesh;
    // Set before the early return, so that an empty mesh remembers its parameters too.
    mesh.SetMeshParameters(parameters);
    ON_NurbsSurface nurbs;
    const int start = parameters.m_grid_min_count;
    // A start count below 1 would divide by zero in gridPoint, and the knot lookups below need
    // control points in both directions.
    if (start < 1 || !surface.GetNurbForm(nurbs) || nurbs.CVCount(0) < 1 || nurbs.CVCount(1) < 1) return mesh;
    GridDomain domain;
    for (int dir = 0; dir < 2; ++dir) {
        // A knot vector here has order + CV count - 2 knots, without the extra one at each end
        // that some texts use, so the domain runs from knot order - 2 to knot CV count - 1. A
        // cubic (order 4) with 7 control points has knots 0 to 8 and its domain between knots 2
        // and 6.
        domain.low[dir] = nurbs.Knot(dir, nurbs.Order(dir) - 2);
        domain.high[dir] = nurbs.Knot(dir, nurbs.CVCount(dir) - 1);
    }
    int count[2] = {std::min(start, MAX_GRID_COUNT), std::min(start, MAX_GRID_COUNT)};
    // Without a tolerance the grid keeps its start count.
    if (parameters.m_tolerance > 0.0) {
        // Doubling one direction adds grid lines on which the other is measured, so passes repeat
        // until neither direction changes. The second direction is already measured with the first
        // one's new count. The cap makes the loop end: from 10 a direction can go 20, 40, 80, 160,
        // 256.
        for (bool refined = true; refined;) {
            refined = false;
            for (int dir = 0; dir < 2; ++dir)
                if (count[dir] < MAX_GRID_COUNT &&
                    gridLineDeviation(nurbs, domain, count[0], count[1], dir) > parameters.m_tolerance) {
                    count[dir] = std::min(2 * count[dir], MAX_GRID_COUNT);
                    refined = true;
                }
        }
    }
    const int countU = count[0], countV = count[1];
    // Vertices are stored with v running fastest, so vertex (i, j) has index i * (countV + 1) + j;
    // the faces below rely on this order. A closed surface gets its seam vertices twice, once from
    // each end of the domain.
    for (int i = 0; i <= countU; ++i)
        for (int j = 0; j <= countV; ++j) {
            const ON_3dPoint p = gridPoint(nurbs, domain, i, countU, j, countV);
            mesh.m_V.push_back(ON_3fPoint(static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)));
        }
    for (int i = 0; i < countU; ++i)
        for (int j = 0; j < countV; ++j) {
            ON_MeshFace face;
            // With countV 3, the quad at i = 1, j = 2 has corner 6 and vertices 6, 10, 11, 7.
            // Going along u first and then v turns the face's normal to the side of the u
            // derivative crossed with the v derivative.
            const int corner = i * (countV + 1) + j;
            face.vi[0] = corner;
            face.vi[1] = corner + countV + 1;
            face.vi[2] = corner + countV + 2;
            face.vi[3] = corner + 1;
            mesh.m_F.push_back(face);
        }
    return mesh;
}

} // namespace

CRhinoObject::CRhinoObject() = default;

CRhinoObject::CRhinoObject(const ON_3dmObjectAttributes& attributes) : m_attributes(attributes) {}

// The members not listed start from their defaults, which leaves the copy outside any document and
// without render meshes; GetMeshes makes those when asked. The id is part of the attributes, so
// the copy has the same id as its source.
CRhinoObject::CRhinoObject(const CRhinoObject& other)
    : ON_Object(other), m_owns_geometry(other.m_owns_geometry), m_bbox(other.m_bbox), m_attributes(other.m_attributes)
{
    // A subclass that keeps its geometry as a member points m_geometry at its own member itself.
    if (other.m_owns_geometry && other.m_geometry) m_geometry = other.m_geometry->DuplicateObject();
}

CRhinoObject::~CRhinoObject()
{
    if (m_owns_geometry) delete m_geometry;
}

// Each kind overrides this; a derived class that does not would be duplicated as its base kind,
// losing its own type.
ON_Object* CRhinoObject::DuplicateObject() const { return new CRhinoObject(*this); }

// Goes by the geometry actually held, so an object without any is unknown. The four kinds override
// this with a fixed answer, which they give even while empty.
ON::object_type CRhinoObject::ObjectType() const
{
    if (ON_Point::Cast(m_geometry)) return ON::point_object;
    if (ON_Curve::Cast(m_geometry)) return ON::curve_object;
    if (ON_Mesh::Cast(m_geometry)) return ON::mesh_object;
    if (ON_Brep::Cast(m_geometry)) return ON::brep_object;
    return ON::unknown_object_type;
}

// A box set by a subclass is not enough by itself: without geometry the object is invalid.
bool CRhinoObject::IsValid() const { return m_geometry && BoundingBox().IsValid(); }

void CRhinoObject::Dump(ON_wString& text) const
{
    // The box and the description come from virtual calls, so a derived kind reports its own.
    const ON_BoundingBox box = BoundingBox();
    wchar_t line[256];
    std::swprintf(line, 256, L"%ls %u id %s box (%g, %g, %g) - (%g, %g, %g)\n", ShortDescription(false),
                  m_serial_number, ON_UuidToString(m_attributes.m_uuid).c_str(), box.m_min.x, box.m_min.y, box.m_min.z,
                  box.m_max.x, box.m_max.y, box.m_max.z);
    text += line;
}

unsigned int CRhinoObject::SizeOf() const
{
    std::size_t more = ON_SizeOfArray(m_render_meshes);
    // The array's size already counts the ON_Mesh structures themselves, so only what each mesh
    // holds beyond its structure is added.
    for (const ON_Mesh& mesh : m_render_meshes) more += mesh.SizeOf() - sizeof(ON_Mesh);
    if (m_geometry && m_owns_geometry) more += m_geometry->SizeOf();
    return SizeOfWith(sizeof(CRhinoObject), more);
}

bool CRhinoObject::Write(ON_BinaryArchive&) const { return true; }

bool CRhinoObject::Read(ON_BinaryArchive&) { return true; }

bool CRhinoObject::IsDeletable() const { return true; }

// The flags lift only the layer's lock and visibility and the test for being selected already. An
// object hidden or locked by its own mode stays unselectable whatever is passed, and the grips
// argument has no effect.
bool CRhinoObject::IsSelectable(bool ignore_selection_state, bool, bool ignore_layer_locking,
                                bool ignore_layer_visibility) const
{
    if (!m_doc || m_deleted || m_attributes.Mode() != ON::normal_object) return false;
    if (!ignore_selection_state && m_select_state != 0) return false;
    const CRhinoLayer* layer = ObjectLayer();
    if (layer && !ignore_layer_visibility && !layer->IsVisible()) return false;
    if (layer && !ignore_layer_locking && layer->IsLocked()) return false;
    return true;
}

// A valid box set by a subclass wins over the geometry's. SetGeometry leaves that box alone, so a
// subclass that sets one has to renew it when its geometry changes.
ON_BoundingBox CRhinoObject::BoundingBox() const
{
    if (m_bbox.IsValid()) return m_bbox;
    return m_geometry ? m_geometry->BoundingBox() : ON_BoundingBox();
}

ON_BoundingBox CRhinoObject::BoundingBox(const CRhinoViewport*) const { return BoundingBox(); }

// The plane is left untouched when the answer is false.
bool CRhinoObject::GetFrame(ON_Plane& plane) const
{
    const ON_BoundingBox box = BoundingBox();
    if (!box.IsValid()) return false;
    plane = ON_xy_plane;
    plane.SetOrigin(box.Center());
    return true;
}

const wchar_t* CRhinoObject::ShortDescription(bool plural) const { return plural ? L"objects" : L"object"; }

const ON_Object* CRhinoObject::Geometry() const { return m_geometry; }

const CRhinoObjectAttributes& CRhinoObject::Attributes() const { return m_attributes; }

const CRhinoLayer* CRhinoObject::ObjectLayer() const
{
    if (!m_doc) return nullptr;
    const CRhinoLayerTable& table = m_doc->LayerTable();
    const int index = m_attributes.m_layer_index;
    // Index -1, or 7 in a table of 3 layers, falls back to layer 0, so the table must hold at
    // least one layer. The pointer refers to the table's own entry.
    return &table[index >= 0 && index < table.LayerCount() ? index : 0];
}

CRhinoDoc* CRhinoObject::Document() const { return m_doc; }

ON_UUID CRhinoObject::ModelObjectId() const { return m_attributes.m_uuid; }

unsigned int CRhinoObject::RuntimeSerialNumber() const { return m_serial_number; }

int CRhinoObject::Select(bool on, bool sync_highlight, bool persistent_select, bool, bool ignore_layer_locking,
                         bool ignore_layer_visibility) const
{
    // Only the step from unselected to selected is checked; deselecting, or going between states 1
    // and 2, is not. An object in no document is not selectable, so selecting it ends here.
    if (on && m_select_state == 0 && !IsSelectable(false, false, ignore_layer_locking, ignore_layer_visibility))
        return m_select_state;
    const int state = on ? (persistent_select ? 2 : 1) : 0;
    if (m_doc) {
        // The document sets the state itself and may refuse; the highlight then stays as it was
        // too.
        if (!m_doc->SetSelection(*this, state, true)) return m_select_state;
    } else {
        m_select_state = state;
    }
    if (sync_highlight) m_highlighted = on;
    return m_select_state;
}

int CRhinoObject::IsSelected(bool check_subobjects) const
{
    // 3 appears only while the object as a whole is unselected; otherwise the whole object's 1 or
    // 2 is answered even if parts are selected as well.
    if (m_select_state == 0 && check_subobjects && !m_selected_parts.empty()) return 3;
    return m_select_state;
}

bool CRhinoObject::Highlight(bool on) const
{
    m_highlighted = on;
    return true;
}

bool CRhinoObject::IsHighlighted(bool check_subobjects) const
{
    return m_highlighted || (check_subobjects && !m_highlighted_parts.empty());
}

int CRhinoObject::SelectSubObject(const ON_COMPONENT_INDEX& component, bool select, bool sync_highlight) const
{
    // Passing true ignores the selection state, so parts can be selected while the whole object
    // is. Deselecting a part needs no such check.
    if (select && !IsSelectable(true)) return static_cast<int>(m_selected_parts.size());
    if (m_doc && !m_doc->CanChange()) return static_cast<int>(m_selected_parts.size());
    // Selecting a first part takes this from 0 to 3 and is announced; a second part keeps it at 3
    // and is not. While the whole object is selected, part changes are never announced, since the
    // answer stays 1 or 2.
    const bool before = IsSelected(true) != 0;
    if (select)
        m_selected_parts.insert(component);
    else
        m_selected_parts.erase(component);
    if (sync_highlight) HighlightSubObject(component, select);
    // The object enters the selection with its first selected part and leaves it with its last.
    const bool after = IsSelected(true) != 0;
    if (m_doc && before != after) {
        CRhinoDoc& doc = *m_doc;
        if (after)
            RhinoDispatchEvent([&](CRhinoEventWatcher& w) { w.OnSelectObject(doc, *this); });
        else
            RhinoDispatchEvent([&](CRhinoEventWatcher& w) { w.OnDeselectObject(doc, *this); });
    }
    // Counted after the watchers have run, so changes they made to the parts are included.
    // Selecting the same part twice counts once.
    return static_cast<int>(m_selected_parts.size());
}

bool CRhinoObject::HighlightSubObject(const ON_COMPONENT_INDEX& component, bool highlight) const
{
    if (highlight)
        m_highlighted_parts.insert(component);
    else
        m_highlighted_parts.erase(component);
    return true;
}

bool CRhinoObject::IsSubObjectSelected(const ON_COMPONENT_INDEX& component) const
{
    return m_selected_parts.count(component) != 0;
}

bool CRhinoObject::IsSubObjectHighlighted(const ON_COMPONENT_INDEX& component) const
{
    return m_highlighted_parts.count(component) != 0;
}

// Not the opposite of IsHidden, which looks at the object's own mode only: an object on a hidden
// layer is neither visible nor hidden.
bool CRhinoObject::IsVisible() const
{
    if (m_deleted || !m_attributes.IsVisible()) return false;
    const CRhinoLayer* layer = ObjectLayer();
    return !layer || layer->IsVisible();
}

bool CRhinoObject::IsHidden() const { return m_attributes.Mode() == ON::hidden_object; }

bool CRhinoObject::IsLocked() const
{
    if (m_attributes.Mode() == ON::locked_object) return true;
    const CRhinoLayer* layer = ObjectLayer();
    return layer && layer->IsLocked();
}

bool CRhinoObject::IsDeleted() const { return m_deleted; }

int CRhinoObject::CreateMeshes()
{
    return CreateMeshes(ON::render_mesh, m_doc ? m_doc->Properties().RenderMeshParameters() : ON_MeshParameters());
}

int CRhinoObject::CreateMeshes(ON::mesh_type type, const ON_MeshParameters& parameters, bool)
{
    // Another type leaves the render meshes already kept untouched.
    if (type != ON::render_mesh) return 0;
    m_render_meshes.clear();
    // Set even when nothing gets made, so that GetMeshes does not try again each time for a point
    // or a curve.
    m_have_render_meshes = true;
    if (const ON_Mesh* mesh = ON_Mesh::Cast(m_geometry)) {
        m_render_meshes.push_back(*mesh);
        // The copied mesh may bring user data along; the render copy does without it.
        m_render_meshes.back().PurgeUserData();
        m_render_meshes.back().SetMeshParameters(parameters);
    } else if (const ON_Brep* brep = ON_Brep::Cast(m_geometry)) {
        for (int face = 0; face < static_cast<int>(brep->m_F.size()); ++face) {
            // A surface index out of range leaves the surface null, and the face then gets an
            // empty mesh like a trimmed one.
            const int si = brep->m_F[face].m_si;
            const ON_Surface* surface = si >= 0 && si < static_cast<int>(brep->m_S.size()) ? brep->m_S[si] : nullptr;
            // Trimmed faces are not meshed here: they get an empty mesh, so that meshes still match faces.
            if (surface && brep->FaceIsSurface(face)) {
                m_render_meshes.push_back(surfaceGridMesh(*surface, parameters));
            } else {
                m_render_meshes.emplace_back();
                m_render_meshes.back().SetMeshParameters(parameters);
            }
        }
    }
    return static_cast<int>(m_render_meshes.size());
}

int CRhinoObject::GetMeshes(ON_SimpleArray<const ON_Mesh*>& meshes) const
{
    // Casting const away is possible here because CreateMeshes writes only to mutable members.
    if (!m_have_render_meshes) const_cast<CRhinoObject*>(this)->CreateMeshes();
    // The pointers lead into the object's own vector: they stay valid until the meshes are made
    // again or destroyed, which SetGeometry does too, and the caller must not delete them.
    for (const ON_Mesh& mesh : m_render_meshes) meshes.Append(&mesh);
    return static_cast<int>(m_render_meshes.size());
}

int CRhinoObject::GetMeshes(ON::mesh_type type, ON_SimpleArray<const ON_Mesh*>& meshes) const
{
    // The default mesh type is answered with the render meshes. Unlike the other overload, this
    // one finds nothing until they have been made.
    if (type != ON::render_mesh && type != ON::default_mesh) return 0;
    for (const ON_Mesh& mesh : m_render_meshes) meshes.Append(&mesh);
    return static_cast<int>(m_render_meshes.size());
}

void CRhinoObject::DestroyMeshes()
{
    m_render_meshes.clear();
    m_have_render_meshes = false;
}

void CRhinoObject::SetGeometry(ON_Object* geometry, bool owned)
{
    // Setting the same pointer again is allowed: the geometry survives, the ownership can change,
    // and the render meshes are still dropped.
    if (m_owns_geometry && m_geometry != geometry) delete m_geometry;
    m_geometry = geometry;
    m_owns_geometry = owned;
    DestroyMeshes();
}

void CRhinoObject::SetBoundingBox(const ON_BoundingBox& box) { m_bbox = box; }

// Geometry, attributes with the id, and render meshes stay; only what ties the object to a
// document is reset.
void CRhinoObject::ClearDocumentState()
{
    m_doc = nullptr;
    m_serial_number = 0;
    m_deleted = false;
    m_select_state = 0;
    m_highlighted = false;
    m_selected_parts.clear();
    m_highlighted_parts.clear();
}

// The kinds: each a geometry class of its own.

CRhinoPointObject::CRhinoPointObject() { SetGeometry(new ON_Point()); }

// A point object starts with a default point rather than null, because Point() dereferences its
// geometry without a check.
CRhinoPointObject::CRhinoPointObject(const ON_3dmObjectAttributes& attributes) : CRhinoObject(attributes)
{
    SetGeometry(new ON_Point());
}

ON_Object* CRhinoPointObject::DuplicateObject() const { return new CRhinoPointObject(*this); }

ON::object_type CRhinoPointObject::ObjectType() const { return ON::point_object; }

const wchar_t* CRhinoPointObject::ShortDescription(bool plural) const { return plural ? L"points" : L"point"; }

// The new point is built before SetGeometry deletes the old one, so passing the object's own
// Point() works.
void CRhinoPointObject::SetPoint(const ON_Point& point) { SetGeometry(new ON_Point(point)); }

// Holds as long as the geometry is an ON_Point, which the constructors and SetPoint ensure; a
// derived class must not set null or another type. The reference ends with the next SetPoint.
const ON_Point& CRhinoPointObject::Point() const { return *ON_Point::Cast(m_geometry); }

CRhinoCurveObject::CRhinoCurveObject() = default;

CRhinoCurveObject::CRhinoCurveObject(const ON_3dmObjectAttributes& attributes) : CRhinoObject(attributes) {}

ON_Object* CRhinoCurveObject::DuplicateObject() const { return new CRhinoCurveObject(*this); }

ON::object_type CRhinoCurveObject::ObjectType() const { return ON::curve_object; }

const wchar_t* CRhinoCurveObject::ShortDescription(bool plural) const { return plural ? L"curves" : L"curve"; }

// The object will delete the curve, so it must come from new and must not be owned elsewhere.
void CRhinoCurveObject::SetCurve(ON_Curve* curve) { SetGeometry(curve); }

const ON_Curve* CRhinoCurveObject::Curve() const { return ON_Curve::Cast(m_geometry); }

CRhinoMeshObject::CRhinoMeshObject() = default;

CRhinoMeshObject::CRhinoMeshObject(const ON_3dmObjectAttributes& attributes) : CRhinoObject(attributes) {}

ON_Object* CRhinoMeshObject::DuplicateObject() const { return new CRhinoMeshObject(*this); }

ON::object_type CRhinoMeshObject::ObjectType() const { return ON::mesh_object; }

const wchar_t* CRhinoMeshObject::ShortDescription(bool plural) const { return plural ? L"meshes" : L"mesh"; }

// After changing the held mesh in place, passing the same pointer again drops the outdated render
// copy without deleting the mesh.
void CRhinoMeshObject::SetMesh(ON_Mesh* mesh) { SetGeometry(mesh); }

const ON_Mesh* CRhinoMeshObject::Mesh() const { return ON_Mesh::Cast(m_geometry); }

CRhinoBrepObject::CRhinoBrepObject() = default;

CRhinoBrepObject::CRhinoBrepObject(const ON_3dmObjectAttributes& attributes) : CRhinoObject(attributes) {}

ON_Object* CRhinoBrepObject::DuplicateObject() const { return new CRhinoBrepObject(*this); }

ON::object_type CRhinoBrepObject::ObjectType() const { return ON::brep_object; }

const wchar_t* CRhinoBrepObject::ShortDescription(bool plural) const
{
    return plural ? L"polysurfaces" : L"polysurface";
}

void CRhinoBrepObject::SetBrep(ON_Brep* brep) { SetGeometry(brep); }

const ON_Brep* CRhinoBrepObject::Brep() const { return ON_Brep::Cast(m_geometry); }

// The id is taken now and kept, so later changes to the object's attributes do not reach it; a
// null object gives the nil id. The pointer is not owned and does not keep the object alive.
CRhinoObjRef::CRhinoObjRef(const CRhinoObject* object)
    : m_object(object), m_uuid(object ? object->ModelObjectId() : ON_nil_uuid)
{
}

const CRhinoObject* CRhinoObjRef::Object() const { return m_object; }

ON_UUID CRhinoObjRef::ObjectUuid() const { return m_uuid; }
