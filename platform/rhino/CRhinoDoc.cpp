/*
 * Holds a document's objects and takes each change through the same path: check the thread and the
 * object, change it, record the step in the open undo record, then tell the event watchers. A
 * deleted object stays in the list with a flag so that it can come back. m_named counts the
 * recorded steps that mention an object, and a deleted object is freed once no step does. Undo and
 * Redo run a record's steps with recording off and move the record to the other list. The bounding
 * box functions and the iterator at the end work on the objects without changing them.
 */
#include "platform/rhino/CRhinoDoc.h"

#include <algorithm>
#include <unordered_set>
#include <utility>

#include "platform/opennurbs/ON_ArcCurve.h"
#include "platform/opennurbs/ON_Brep.h"
#include "platform/opennurbs/ON_Curve.h"
#include "platform/opennurbs/ON_LineCurve.h"
#include "platform/opennurbs/ON_Point.h"
#include "platform/opennurbs/ON_PolylineCurve.h"
#include "platform/opennurbs/ON_UserData.h"
#include "platform/rhino/CRhinoApp.h"
#include "platform/rhino/CRhinoEventWatcher.h"
#include "platform/rhino/CRhinoView.h"

namespace {

bool finiteBox(const ON_BoundingBox& box) { return box.IsValid(); }

} // namespace

CRhinoDoc::CRhinoDoc() : m_layers(*this) {}

CRhinoDoc::~CRhinoDoc()
{
    // Deleted objects are still in this list, so they are freed here along with the live ones.
    for (CRhinoObject* object : m_objects) delete object;
    delete m_open_record;
}

bool CRhinoDoc::CanChange() const
{
    if (RhinoApp().IsInterfaceThread()) return true;
    // The exchange lets just the first refused change print the message, even when several threads
    // try at once.
    if (!m_said_wrong_thread.exchange(true))
        RhinoApp().Print(L"The document can only be changed on the interface thread.\n");
    return false;
}

bool CRhinoDoc::IsLiveHere(const CRhinoObject* object) const
{
    // The flag alone is not enough: an object not yet added, or one of another document, is not
    // live here either.
    return object && object->m_doc == this && !object->m_deleted;
}

bool CRhinoDoc::Insert(CRhinoObject* object, bool keep_id)
{
    ON_UUID& id = object->m_attributes.m_uuid;
    // A given id is kept when no live object has it; a deleted object with the same id does not
    // count, which Replace relies on. A newly made id is also checked against m_ids, which keeps
    // the ids of deleted and purged objects until Clear.
    if (!keep_id || ON_UuidIsNil(id) || LookupObject(id)) {
        do {
            if (!ON_CreateUuid(id)) return false;
        } while (m_ids.count(id) != 0);
    }
    m_ids.insert(id);
    // A layer index outside the table falls back to the current layer: with 3 layers, both -1 and
    // 3 do.
    if (object->m_attributes.m_layer_index < 0 || object->m_attributes.m_layer_index >= m_layers.LayerCount())
        object->m_attributes.m_layer_index = m_layers.CurrentLayerIndex();
    object->m_doc = this;
    object->m_serial_number = m_next_serial_number++;
    object->m_deleted = false;
    object->m_select_state = 0;
    // New objects go to the end, which is where LookupObject by id starts its search.
    m_objects.push_back(object);
    return true;
}

void CRhinoDoc::Record(const UndoAction& action)
{
    // Steps made while Undo or Redo runs are not recorded, because the record being run describes
    // them already.
    if (m_undoing || !m_undo_enabled || !m_open_record) return;
    m_open_record->actions.push_back(action);
    // Each recorded step holds its objects, so Purge leaves them alone until the step is
    // forgotten.
    Name(action, +1);
}

void CRhinoDoc::Name(const UndoAction& action, int by, std::vector<CRhinoObject*>* unnamed)
{
    // An object added and then deleted in one record has a count of 2. Taking both steps away
    // brings it to 0; the entry is then erased and the object handed to the caller as one that may
    // be freed.
    for (CRhinoObject* object : {action.object, action.new_object}) {
        if (!object) continue;
        const auto found = m_named.find(object);
        const int count = (found == m_named.end() ? 0 : found->second) + by;
        if (count > 0) {
            m_named[object] = count;
            continue;
        }
        if (found != m_named.end()) m_named.erase(found);
        if (unnamed) unnamed->push_back(object);
    }
}

void CRhinoDoc::Unname(const UndoRecord& record, std::vector<CRhinoObject*>& unnamed)
{
    for (const UndoAction& action : record.actions) Name(action, -1, &unnamed);
}

void CRhinoDoc::Purge(const std::vector<CRhinoObject*>& objects)
{
    std::vector<CRhinoObject*> going;
    std::unordered_set<const CRhinoObject*> gone;
    // An object may be listed twice, once from a forgotten record and once from m_unrecorded; the
    // set lets it through once, so it is not freed twice. Objects that are live again or still
    // named by a step are passed over.
    for (CRhinoObject* object : objects)
        if (object && object->m_doc == this && object->m_deleted && !IsRecorded(object) && gone.insert(object).second)
            going.push_back(object);
    if (going.empty()) return;
    // The pointers leave this list too, or a later Rest would look at freed objects.
    std::erase_if(m_unrecorded, [&gone](const CRhinoObject* object) { return gone.count(object) != 0; });
    // Every one is announced while all still stand, so that a watcher may look at any of them; then they go.
    for (CRhinoObject* object : going)
        RhinoDispatchEvent([&](CRhinoEventWatcher& w) { w.OnPurgeObject(*this, *object); });
    // The objects leave the document's list before they are freed, so the list holds no dangling
    // pointer while destructors run.
    std::erase_if(m_objects, [&gone](const CRhinoObject* object) { return gone.count(object) != 0; });
    for (CRhinoObject* object : going) delete object;
}

void CRhinoDoc::Rest(std::vector<CRhinoObject*> unnamed)
{
    // Inside a command a watcher may still hold what the command deleted unrecorded: its end frees them.
    if (!RhinoApp().InCommand()) {
        // An object brought back since its deletion may be among these; Purge tests each one
        // again, so the list need not be exact.
        unnamed.insert(unnamed.end(), m_unrecorded.begin(), m_unrecorded.end());
        m_unrecorded.clear();
    }
    Purge(unnamed);
}

void CRhinoDoc::PurgeUnrecordedObjects()
{
    if (CanChange()) Rest({});
}

ON_3dmObjectAttributes CRhinoDoc::DefaultAttributes() const
{
    ON_3dmObjectAttributes attributes;
    attributes.m_layer_index = m_layers.CurrentLayerIndex();
    return attributes;
}

bool CRhinoDoc::AddObject(CRhinoObject* object, bool, bool)
{
    // An object that already belongs to a document is refused. On false the caller still owns the
    // object; on true the document does and will delete it.
    if (!object || object->m_doc || !CanChange()) return false;
    if (!Insert(object, true)) return false;
    // Recorded before the event, so that changes a watcher makes in answer come later in the
    // record and are undone first.
    Record({UndoAction::added, object, nullptr, {}, {}});
    RhinoDispatchEvent([&](CRhinoEventWatcher& w) { w.OnAddObject(*this, *object); });
    return true;
}

CRhinoPointObject* CRhinoDoc::AddPointObject(const ON_3dPoint& point, const ON_3dmObjectAttributes* attributes)
{
    if (!CanChange()) return nullptr;
    CRhinoPointObject* object = new CRhinoPointObject(attributes ? *attributes : DefaultAttributes());
    object->SetPoint(ON_Point(point));
    // The object is deleted here in both cases: when its box is not valid it was not offered to
    // the document, and when AddObject refuses it, it was not taken.
    if (!finiteBox(object->BoundingBox()) || !AddObject(object)) {
        delete object;
        return nullptr;
    }
    return object;
}

CRhinoCurveObject* CRhinoDoc::AddCurveObject(const ON_Curve& curve, const ON_3dmObjectAttributes* attributes)
{
    if (!CanChange() || !finiteBox(curve.BoundingBox())) return nullptr;
    // The document object gets a duplicate; the caller keeps the curve passed in.
    ON_Curve* copy = curve.DuplicateCurve();
    if (!copy) return nullptr;
    CRhinoCurveObject* object = new CRhinoCurveObject(attributes ? *attributes : DefaultAttributes());
    object->SetCurve(copy);
    if (!AddObject(object)) {
        delete object;
        return nullptr;
    }
    return object;
}

CRhinoCurveObject* CRhinoDoc::AddCurveObject(const ON_Line& line, const ON_3dmObjectAttributes* attributes)
{
    // A temporary curve is enough here and in the next three overloads, since the general one
    // duplicates it.
    return AddCurveObject(ON_LineCurve(line), attributes);
}

CRhinoCurveObject* CRhinoDoc::AddCurveObject(const ON_Arc& arc, const ON_3dmObjectAttributes* attributes)
{
    return AddCurveObject(ON_ArcCurve(arc), attributes);
}

CRhinoCurveObject* CRhinoDoc::AddCurveObject(const ON_Circle& circle, const ON_3dmObjectAttributes* attributes)
{
    return AddCurveObject(ON_ArcCurve(circle), attributes);
}

CRhinoCurveObject* CRhinoDoc::AddCurveObject(const ON_Polyline& polyline, const ON_3dmObjectAttributes* attributes)
{
    return AddCurveObject(ON_PolylineCurve(polyline), attributes);
}

CRhinoMeshObject* CRhinoDoc::AddMeshObject(const ON_Mesh& mesh, const ON_3dmObjectAttributes* attributes)
{
    if (!CanChange() || mesh.m_F.empty()) return nullptr;
    // Each face index must name a vertex of the mesh: with 4 vertices, 0 to 3 pass and 4 refuses
    // the whole mesh.
    for (const ON_MeshFace& face : mesh.m_F)
        for (int index : face.vi)
            if (index < 0 || index >= mesh.VertexCount()) return nullptr;
    if (!finiteBox(mesh.BoundingBox())) return nullptr;
    CRhinoMeshObject* object = new CRhinoMeshObject(attributes ? *attributes : DefaultAttributes());
    object->SetMesh(new ON_Mesh(mesh));
    if (!AddObject(object)) {
        delete object;
        return nullptr;
    }
    return object;
}

CRhinoBrepObject* CRhinoDoc::AddBrepObject(const ON_Brep& brep, const ON_3dmObjectAttributes* attributes)
{
    // A brep without faces is refused, as is one whose box is not valid.
    if (!CanChange() || brep.m_F.empty() || !finiteBox(brep.BoundingBox())) return nullptr;
    CRhinoBrepObject* object = new CRhinoBrepObject(attributes ? *attributes : DefaultAttributes());
    object->SetBrep(new ON_Brep(brep));
    if (!AddObject(object)) {
        delete object;
        return nullptr;
    }
    return object;
}

bool CRhinoDoc::DeleteObject(const CRhinoObjRef& ref, bool, bool ignore_modes)
{
    CRhinoObject* object = const_cast<CRhinoObject*>(ref.Object());
    if (!IsLiveHere(object) || !object->IsDeletable() || !CanChange()) return false;
    // Only the lock can be overridden by ignore_modes; the test for being deletable above holds
    // regardless.
    if (!ignore_modes && object->IsLocked()) return false;
    // A deleted object leaves the selection with it; the delete event says so.
    object->m_select_state = 0;
    object->m_deleted = true;
    Record({UndoAction::deleted, object, nullptr, {}, {}});
    // Asked after Record, when the count is up to date. An object no step names cannot come back
    // through Undo, so it is listed for Rest to free.
    if (!IsRecorded(object)) m_unrecorded.push_back(object);
    RhinoDispatchEvent([&](CRhinoEventWatcher& w) { w.OnDeleteObject(*this, *object); });
    return true;
}

bool CRhinoDoc::UndeleteObject(const CRhinoObject* constObject)
{
    CRhinoObject* object = const_cast<CRhinoObject*>(constObject);
    if (!object || object->m_doc != this || !object->m_deleted || !CanChange()) return false;
    // Another live object may carry the id by now, such as the one that replaced this object. Two
    // live objects with one id are not allowed, so this one stays deleted.
    if (LookupObject(object->m_attributes.m_uuid)) return false;
    object->m_deleted = false;
    // Recorded as an add, because undoing it must delete the object again. The object may still be
    // listed in m_unrecorded; Purge skips it while it is live.
    Record({UndoAction::added, object, nullptr, {}, {}});
    RhinoDispatchEvent([&](CRhinoEventWatcher& w) { w.OnUnDeleteObject(*this, *object); });
    return true;
}

bool CRhinoDoc::PurgeObject(CRhinoObject*& object)
{
    // An object some undo or redo step still names cannot be purged, since running that step would
    // touch freed memory.
    if (!object || object->m_doc != this || !object->m_deleted || IsRecorded(object) || !CanChange()) return false;
    if (std::find(m_objects.begin(), m_objects.end(), object) == m_objects.end()) return false;
    Purge({object});
    // The caller's pointer is cleared, as the object it named has been freed.
    object = nullptr;
    return true;
}

bool CRhinoDoc::IsRecorded(const CRhinoObject* object) const { return m_named.count(object) != 0; }

void CRhinoDoc::CarryUserData(const CRhinoObject& old_object, CRhinoObject& new_object)
{
    for (ON_UserData* data = old_object.FirstUserData(); data; data = data->Next()) {
        // Data with a copy count of zero or less is not meant to be copied, and data the new
        // object already has under the same id wins over the old one's.
        if (data->m_userdata_copycount <= 0 || new_object.GetUserData(data->m_userdata_uuid)) continue;
        ON_UserData* copy = dynamic_cast<ON_UserData*>(data->DuplicateObject());
        if (copy && !new_object.AttachUserData(copy))
            delete copy;
        else if (!copy)
            delete copy;
    }
}

// Returns -1 on failure, otherwise the selection state the old object had. A result of 0 therefore
// means replaced and not selected. On failure the caller still owns the new object.
int CRhinoDoc::Replace(CRhinoObject& old_object, CRhinoObject& new_object, bool select_now)
{
    if (!IsLiveHere(&old_object) || new_object.m_doc || !CanChange()) return -1;
    const int selected = old_object.m_select_state;
    CarryUserData(old_object, new_object);
    // The new object takes the old one's id, which only a deleted object may share.
    old_object.m_deleted = true;
    new_object.m_attributes.m_uuid = old_object.m_attributes.m_uuid;
    if (!Insert(&new_object, true)) {
        // Nothing has been recorded or announced at this point, so making the old object live
        // again is enough to step back.
        old_object.m_deleted = false;
        return -1;
    }
    Record({UndoAction::replaced, &old_object, &new_object, {}, {}});
    // With no step naming it, the old object is left for Rest to free.
    if (!IsRecorded(&old_object)) m_unrecorded.push_back(&old_object);
    // The replace is announced while the old object still stands as it was (live, selected or not), as the host
    // announces it before it takes the old object out; then come the old object's delete and the new one's add.
    old_object.m_deleted = false;
    RhinoDispatchEvent([&](CRhinoEventWatcher& w) { w.OnReplaceObject(*this, old_object, new_object); });
    old_object.m_deleted = true;
    old_object.m_select_state = 0;
    RhinoDispatchEvent([&](CRhinoEventWatcher& w) { w.OnDeleteObject(*this, old_object); });
    RhinoDispatchEvent([&](CRhinoEventWatcher& w) { w.OnAddObject(*this, new_object); });
    // Selecting comes after the add event, so watchers hear of the new object before they hear it
    // is selected.
    if (select_now && selected) SetSelection(new_object, selected, true);
    return selected;
}

bool CRhinoDoc::ReplaceObject(const CRhinoObjRef& ref, CRhinoObject* new_object)
{
    CRhinoObject* old_object = const_cast<CRhinoObject*>(ref.Object());
    if (!old_object || !new_object || old_object == new_object) return false;
    return Replace(*old_object, *new_object, true) >= 0;
}

bool CRhinoDoc::ReplaceObject(const CRhinoObjRef& ref, const ON_Curve& curve)
{
    const CRhinoObject* old_object = ref.Object();
    if (!IsLiveHere(old_object) || !finiteBox(curve.BoundingBox())) return false;
    ON_Curve* copy = curve.DuplicateCurve();
    if (!copy) return false;
    // The new object starts with the old one's attributes, so layer, mode and the rest carry over
    // to the new curve.
    CRhinoCurveObject* object = new CRhinoCurveObject(old_object->Attributes());
    object->SetCurve(copy);
    if (!ReplaceObject(ref, object)) {
        delete object;
        return false;
    }
    return true;
}

CRhinoObject* CRhinoDoc::TransformedCopy(const CRhinoObject& object, const ON_Xform& xform) const
{
    CRhinoObject* moved = dynamic_cast<CRhinoObject*>(object.DuplicateObject());
    if (!moved) return nullptr;
    // The geometry is the object's own copy unless a subclass keeps it as a member.
    ON_Object* geometry = moved->m_geometry;
    // Just the copy has been touched so far, so a geometry that cannot be transformed leaves the
    // document as it was.
    if (!geometry || !geometry->Transform(xform)) {
        delete moved;
        return nullptr;
    }
    // User data can hang on the geometry and on the object itself, and both must follow the
    // transform.
    geometry->TransformUserData(xform);
    moved->TransformUserData(xform);
    moved->DestroyMeshes();
    if (moved->m_bbox.IsValid()) {
        ON_BoundingBox box;
        const ON_3dPoint corners[2] = {moved->m_bbox.m_min, moved->m_bbox.m_max};
        // The bits of i pick the corner: bit 0 for x, bit 1 for y, bit 2 for z, so i = 5 takes the
        // largest x, smallest y and largest z. All eight are needed, since a rotation can make any
        // of them the outermost. The new box surrounds the moved corners: a unit square turned by
        // 45 degrees gets a width of about 1.41.
        for (int i = 0; i < 8; ++i)
            box.Set(xform * ON_3dPoint(corners[i & 1].x, corners[(i >> 1) & 1].y, corners[(i >> 2) & 1].z), true);
        moved->m_bbox = box;
    }
    return moved;
}

CRhinoObject* CRhinoDoc::TransformObject(const CRhinoObjRef& ref, const ON_Xform& xform, bool delete_original,
                                         bool ignore_modes, bool)
{
    CRhinoObject* old_object = const_cast<CRhinoObject*>(ref.Object());
    if (!IsLiveHere(old_object) || !CanChange()) return nullptr;
    if (!ignore_modes && old_object->IsLocked()) return nullptr;
    CRhinoObject* moved = TransformedCopy(*old_object, xform);
    if (!moved) return nullptr;
    if (delete_original) {
        // The moved object takes over the id and, if the old one was selected, its selection.
        if (Replace(*old_object, *moved, true) < 0) {
            delete moved;
            return nullptr;
        }
        return moved;
    }
    // The original stays live with its id, so the copy gives its own up and Insert makes a new
    // one.
    moved->m_attributes.m_uuid = ON_nil_uuid;
    if (!AddObject(moved)) {
        delete moved;
        return nullptr;
    }
    return moved;
}

int CRhinoDoc::TransformObjects(const ON_SimpleArray<const CRhinoObject*>& objects, const ON_Xform& xform)
{
    // Every object is replaced first, each still selected when its replace is announced; the selection of the
    // new objects follows, as one step after the other.
    std::vector<std::pair<CRhinoObject*, int>> selected;
    int count = 0;
    for (int i = 0; i < objects.Count(); ++i) {
        CRhinoObject* old_object = const_cast<CRhinoObject*>(objects[i]);
        // An object listed twice is handled once, because its first pass left it deleted. Locked
        // objects are skipped without failing the rest.
        if (!IsLiveHere(old_object) || old_object->IsLocked() || !CanChange()) continue;
        CRhinoObject* moved = TransformedCopy(*old_object, xform);
        if (!moved) continue;
        const int state = Replace(*old_object, *moved, false);
        if (state < 0) {
            delete moved;
            continue;
        }
        ++count;
        // The exact state is kept with the object, not just whether it was selected, so that the
        // new one is selected in the same way.
        if (state) selected.emplace_back(moved, state);
    }
    for (const auto& [object, state] : selected) SetSelection(*object, state, true);
    return count;
}

void CRhinoDoc::ApplyAttributes(CRhinoObject& object, const CRhinoObjectAttributes& attributes)
{
    // Copied before the change, because the event gives watchers the attributes from before as
    // well as the object.
    const CRhinoObjectAttributes old_attributes = object.m_attributes;
    object.m_attributes = attributes;
    RhinoDispatchEvent([&](CRhinoEventWatcher& w) { w.OnModifyObjectAttributes(*this, object, old_attributes); });
}

bool CRhinoDoc::ModifyObjectAttributes(const CRhinoObjRef& ref, const CRhinoObjectAttributes& attributes, bool)
{
    CRhinoObject* object = const_cast<CRhinoObject*>(ref.Object());
    if (!IsLiveHere(object) || !CanChange()) return false;
    if (attributes.m_layer_index < 0 || attributes.m_layer_index >= m_layers.LayerCount()) return false;
    CRhinoObjectAttributes changed = attributes;
    // The id is not open to change here: whatever id the caller's attributes carry, the object
    // keeps its own.
    changed.m_uuid = object->m_attributes.m_uuid;
    // An object that is about to be hidden or locked is deselected first, while its mode still
    // allows it to be selected. The deselection is not a recorded step.
    if (changed.Mode() != ON::normal_object && object->m_select_state) SetSelection(*object, 0, true);
    // The step holds both sets of attributes: Undo applies the first and Redo the second.
    Record({UndoAction::attributes, object, nullptr, object->m_attributes, changed});
    ApplyAttributes(*object, changed);
    return true;
}

bool CRhinoDoc::HideObject(const CRhinoObjRef& ref, bool)
{
    const CRhinoObject* object = ref.Object();
    if (!IsLiveHere(object)) return false;
    // Already hidden counts as success, and leaves neither a recorded step nor an event.
    if (object->IsHidden()) return true;
    CRhinoObjectAttributes attributes = object->Attributes();
    attributes.SetMode(ON::hidden_object);
    return ModifyObjectAttributes(ref, attributes);
}

bool CRhinoDoc::ShowObject(const CRhinoObjRef& ref, bool)
{
    const CRhinoObject* object = ref.Object();
    if (!IsLiveHere(object)) return false;
    // A locked object is not hidden, so it stays locked and the call still succeeds.
    if (!object->IsHidden()) return true;
    CRhinoObjectAttributes attributes = object->Attributes();
    attributes.SetMode(ON::normal_object);
    return ModifyObjectAttributes(ref, attributes);
}

CRhinoObject* CRhinoDoc::LookupObject(const ON_UUID& id) const
{
    if (ON_UuidIsNil(id)) return nullptr;
    // After replaces, several objects in the list can share one id, at most one of them live.
    // Deleted ones are skipped, and the search goes from the newest back.
    for (auto it = m_objects.rbegin(); it != m_objects.rend(); ++it)
        if (!(*it)->m_deleted && (*it)->m_attributes.m_uuid == id) return *it;
    return nullptr;
}

int CRhinoDoc::LookupObject(const CRhinoLayer& layer, ON_SimpleArray<CRhinoObject*>& objects) const
{
    int found = 0;
    const int index = layer.LayerIndex();
    if (index < 0) return 0;
    // The objects found are added to whatever the caller's array already holds, and the count
    // returned covers just the added ones.
    for (CRhinoObject* object : m_objects)
        if (!object->m_deleted && object->m_attributes.m_layer_index == index) {
            objects.Append(object);
            ++found;
        }
    return found;
}

CRhinoObject* CRhinoDoc::LookupObjectByRuntimeSerialNumber(unsigned int serial_number) const
{
    // Deleted objects are found as well, unlike in the lookup by id, for as long as they have not
    // been purged.
    for (CRhinoObject* object : m_objects)
        if (object->m_serial_number == serial_number) return object;
    return nullptr;
}

const std::vector<CRhinoObject*>& CRhinoDoc::Objects() const { return m_objects; }

uint64_t CRhinoDoc::SizeOfDeletedObjects() const
{
    uint64_t bytes = 0;
    for (const CRhinoObject* object : m_objects)
        if (object->m_deleted) bytes += object->SizeOf();
    return bytes;
}

bool CRhinoDoc::SetSelection(const CRhinoObject& constObject, int state, bool announce)
{
    CRhinoObject& object = const_cast<CRhinoObject&>(constObject);
    if (!IsLiveHere(&object) || !CanChange()) return false;
    // Parts selected count as the object selected; deselecting the object deselects its parts.
    const bool was = object.IsSelected(true) != 0;
    object.m_select_state = state;
    if (state == 0) object.m_selected_parts.clear();
    // Events tell of a change between selected and not selected. Going from state 1 to 2, or
    // selecting an object that has selected parts, changes the state silently.
    if (!announce || was == (state != 0)) return true;
    if (state)
        RhinoDispatchEvent([&](CRhinoEventWatcher& w) { w.OnSelectObject(*this, object); });
    else
        RhinoDispatchEvent([&](CRhinoEventWatcher& w) { w.OnDeselectObject(*this, object); });
    return true;
}

int CRhinoDoc::SelectObjects(const ON_SimpleArray<const CRhinoObject*>& objects, bool select)
{
    if (!CanChange()) return 0;
    ON_SimpleArray<const CRhinoObject*> changed;
    for (int i = 0; i < objects.Count(); ++i) {
        const CRhinoObject* object = objects[i];
        // An object listed twice is taken once, so neither the event nor the returned count
        // includes it again.
        if (!IsLiveHere(object) || changed.Search(object) >= 0) continue;
        if (select ? object->IsSelectable() : object->IsSelected(true) != 0) changed.Append(object);
    }
    // A single object is announced by the event for one object, and several by one event for them
    // all.
    if (changed.Count() == 1) {
        SetSelection(*changed[0], select ? 2 : 0, true);
        if (select)
            changed[0]->m_highlighted = true;
        else
            changed[0]->m_highlighted = false;
        return 1;
    }
    if (changed.Count() == 0) return 0;
    // The states are set directly, without SetSelection, so that watchers get one event after all
    // the objects have changed.
    for (int i = 0; i < changed.Count(); ++i) {
        changed[i]->m_select_state = select ? 2 : 0;
        changed[i]->m_highlighted = select;
        if (!select) changed[i]->m_selected_parts.clear();
    }
    if (select)
        RhinoDispatchEvent([&](CRhinoEventWatcher& w) { w.OnSelectObjects(*this, changed); });
    else
        RhinoDispatchEvent([&](CRhinoEventWatcher& w) { w.OnDeselectObjects(*this, changed); });
    return changed.Count();
}

int CRhinoDoc::SelectAll()
{
    ON_SimpleArray<const CRhinoObject*> objects;
    for (const CRhinoObject* object : m_objects)
        if (object->IsSelectable()) objects.Append(object);
    // SelectObjects gives state 2, so these selections survive an UnselectAll that passes over
    // persistent ones.
    return SelectObjects(objects, true);
}

int CRhinoDoc::UnselectAll(bool ignore_persistent_selections)
{
    if (!CanChange()) return 0;
    int count = 0;
    for (CRhinoObject* object : m_objects) {
        if (object->m_deleted || object->IsSelected(true) == 0) continue;
        // State 2 is the persistent selection that SelectObjects makes; it is left in place when
        // the caller asks for that.
        if (ignore_persistent_selections && object->m_select_state == 2) continue;
        object->m_select_state = 0;
        object->m_highlighted = false;
        object->m_selected_parts.clear();
        object->m_highlighted_parts.clear();
        ++count;
    }
    // One event covers all the objects, and none is sent when nothing was selected.
    if (count > 0) RhinoDispatchEvent([&](CRhinoEventWatcher& w) { w.OnDeselectAllObjects(*this, count); });
    return count;
}

void CRhinoDoc::Redraw()
{
    CRhinoView::InvalidateViews(*this);
    RhinoDispatchEvent([&](CRhinoEventWatcher& w) { w.OnDocumentRedraw(*this); });
}

int CRhinoDoc::GetViewList(ON_SimpleArray<CRhinoView*>& views, bool standard_views, bool) const
{
    int count = 0;
    if (!standard_views) return 0;
    for (CRhinoView* view : CRhinoView::OpenViews()) {
        if (view->Document() != this) continue;
        views.Append(view);
        ++count;
    }
    return count;
}

CRhinoDocProperties& CRhinoDoc::Properties() { return m_properties; }

const CRhinoDocProperties& CRhinoDoc::Properties() const { return m_properties; }

CRhinoLayerTable& CRhinoDoc::LayerTable() { return m_layers; }

const CRhinoLayerTable& CRhinoDoc::LayerTable() const { return m_layers; }

bool CRhinoDoc::EnableUndoRecording(bool enable)
{
    // The previous setting is returned so that a caller can switch recording off for a while and
    // then put it back. An open record stays open and just gains no steps meanwhile.
    const bool previous = m_undo_enabled;
    m_undo_enabled = enable;
    return previous;
}

bool CRhinoDoc::UndoRecordingIsEnabled() const { return m_undo_enabled; }

bool CRhinoDoc::UndoRecordingIsActive() const { return m_undo_enabled && m_open_record && !m_undoing; }

unsigned int CRhinoDoc::BeginUndoRecord(const wchar_t* description)
{
    // Records do not nest: a call made while one is open gets 0, and the steps go on into the
    // record that is already open.
    if (!m_undo_enabled || m_open_record || m_undoing) return 0;
    m_open_record = new UndoRecord;
    m_open_record->serial_number = m_next_undo_sn++;
    m_open_record->description = description ? description : L"";
    return m_open_record->serial_number;
}

bool CRhinoDoc::EndUndoRecord(unsigned int undo_record_sn)
{
    // The number must match the open record, so whoever got 0 from BeginUndoRecord does not close
    // someone else's.
    if (!m_open_record || m_open_record->serial_number != undo_record_sn) return false;
    // A record without steps is dropped: no undo entry, no event, and what Redo can make again
    // stays.
    const bool kept = !m_open_record->actions.empty();
    std::vector<CRhinoObject*> unnamed;
    if (kept) {
        m_undo.push_back(std::move(*m_open_record));
        // A new step ends what Redo could make again, and with it the objects only Redo could bring back.
        for (const UndoRecord& record : m_redo) Unname(record, unnamed);
        m_redo.clear();
    }
    delete m_open_record;
    m_open_record = nullptr;
    // Called for an empty record too, so that objects deleted while nothing was recorded are freed
    // then, unless a command is running.
    Rest(std::move(unnamed));
    if (kept)
        RhinoDispatchEvent(
            [&](CRhinoEventWatcher& w) { w.UndoEvent(*this, CRhinoEventWatcher::end_recording, undo_record_sn); });
    return true;
}

bool CRhinoDoc::AddCustomUndoEvent(CRhinoUndoEventHandler* handler)
{
    // On false the caller keeps the handler; once accepted it belongs to the step.
    if (!handler || !UndoRecordingIsActive() || !CanChange()) return false;
    UndoAction action{UndoAction::custom, nullptr, nullptr, {}, {}};
    action.handler.reset(handler);
    // Added to the record directly, since a custom step names no object that would need counting.
    m_open_record->actions.push_back(std::move(action));
    return true;
}

void CRhinoDoc::SwapObjects(CRhinoObject& current, CRhinoObject& restored)
{
    // The restored object takes the user data the current one carries now, replacing its own copies.
    for (ON_UserData* data = current.FirstUserData(); data; data = data->Next()) {
        if (data->m_userdata_copycount <= 0) continue;
        ON_UserData* copy = dynamic_cast<ON_UserData*>(data->DuplicateObject());
        if (!copy) continue;
        // The older copy with the same id has to go first, so that the data carried over can take
        // its place.
        if (ON_UserData* old = restored.GetUserData(copy->m_userdata_uuid)) {
            restored.DetachUserData(old);
            delete old;
        }
        if (!restored.AttachUserData(copy)) delete copy;
    }
    const int selected = current.m_select_state;
    restored.m_deleted = false;
    // The restored object is announced unselected. SetSelection at the end then sees a real change
    // and sends the select event.
    restored.m_select_state = 0;
    // Announced while the current object still stands as it was, as a replace is (see Replace).
    RhinoDispatchEvent([&](CRhinoEventWatcher& w) { w.OnReplaceObject(*this, current, restored); });
    current.m_deleted = true;
    current.m_select_state = 0;
    RhinoDispatchEvent([&](CRhinoEventWatcher& w) { w.OnDeleteObject(*this, current); });
    RhinoDispatchEvent([&](CRhinoEventWatcher& w) { w.OnAddObject(*this, restored); });
    if (selected) SetSelection(restored, selected, true);
}

void CRhinoDoc::RunRecord(UndoRecord& record, bool undo)
{
    // While this is set, Record ignores steps and BeginUndoRecord refuses, so changes made by
    // watchers and handlers during the run enter no record.
    m_undoing = true;
    const std::size_t count = record.actions.size();
    for (std::size_t k = 0; k < count; ++k) {
        // Undo goes backwards because later steps build on earlier ones. If A was added and then
        // replaced by B, the swap back to A must come before A is removed.
        UndoAction& action = record.actions[undo ? count - 1 - k : k];
        CRhinoObject* object = action.object;
        switch (action.kind) {
        case UndoAction::added:
        case UndoAction::deleted: {
            // Undoing an add and redoing a delete both delete; the others bring the object back. A step whose
            // object was changed since with recording off is passed over.
            const bool remove = (action.kind == UndoAction::added) == undo;
            if (remove && IsLiveHere(object)) {
                object->m_select_state = 0;
                object->m_deleted = true;
                RhinoDispatchEvent([&](CRhinoEventWatcher& w) { w.OnDeleteObject(*this, *object); });
            } else if (!remove && object->m_deleted && !LookupObject(object->m_attributes.m_uuid)) {
                object->m_deleted = false;
                RhinoDispatchEvent([&](CRhinoEventWatcher& w) { w.OnUnDeleteObject(*this, *object); });
            }
            break;
        }
        case UndoAction::replaced: {
            CRhinoObject* current = undo ? action.new_object : action.object;
            CRhinoObject* restored = undo ? action.object : action.new_object;
            // Both conditions are needed: the object to go must be live and the one to return
            // deleted. Otherwise the pair was changed in some other way since, and the step is
            // passed over.
            if (IsLiveHere(current) && restored->m_deleted) SwapObjects(*current, *restored);
            break;
        }
        case UndoAction::attributes:
            if (IsLiveHere(object)) {
                // The selection goes when the attributes about to be applied hide or lock the
                // object, as in ModifyObjectAttributes.
                if (object->m_select_state && (undo ? action.before : action.after).Mode() != ON::normal_object)
                    SetSelection(*object, 0, true);
                ApplyAttributes(*object, undo ? action.before : action.after);
            }
            break;
        case UndoAction::custom:
            if (undo)
                action.handler->Undo(*this);
            else
                action.handler->Redo(*this);
            break;
        }
    }
    m_undoing = false;
}

bool CRhinoDoc::Undo()
{
    if (m_undo.empty() || !CanChange()) return false;
    // The record is in neither list while it runs, so the record counts leave it out. Its objects
    // stay counted in m_named and cannot be purged meanwhile.
    UndoRecord record = std::move(m_undo.back());
    m_undo.pop_back();
    RunRecord(record, true);
    const unsigned int sn = record.serial_number;
    // The same record goes to the other list with its steps in their original order; RunRecord
    // picks the direction.
    m_redo.push_back(std::move(record));
    RhinoDispatchEvent([&](CRhinoEventWatcher& w) { w.UndoEvent(*this, CRhinoEventWatcher::end_undo, sn); });
    return true;
}

bool CRhinoDoc::Redo()
{
    if (m_redo.empty() || !CanChange()) return false;
    UndoRecord record = std::move(m_redo.back());
    m_redo.pop_back();
    RunRecord(record, false);
    const unsigned int sn = record.serial_number;
    m_undo.push_back(std::move(record));
    RhinoDispatchEvent([&](CRhinoEventWatcher& w) { w.UndoEvent(*this, CRhinoEventWatcher::end_redo, sn); });
    return true;
}

template <typename Visit>
void CRhinoDoc::WalkNext(bool redo, Visit visit) const
{
    // Both lists keep the next record to run at the back, so this looks at what Undo or Redo would
    // take, without running it.
    const std::vector<UndoRecord>& records = redo ? m_redo : m_undo;
    if (records.empty()) return;
    const std::vector<UndoAction>& actions = records.back().actions;
    const std::size_t count = actions.size();
    // In the order RunRecord walks the record: backwards for an undo.
    for (std::size_t k = 0; k < count; ++k) visit(actions[redo ? k : count - 1 - k]);
}

int CRhinoDoc::ObjectsDeletedByNext(bool redo, ON_SimpleArray<const CRhinoObject*>& objects) const
{
    int found = 0;
    WalkNext(redo, [&](const UndoAction& action) {
        // Undo removes what a step added, and Redo removes what a step deleted. Objects swapped by
        // a replace are not reported.
        const bool removes = action.kind == (redo ? UndoAction::deleted : UndoAction::added);
        // Tested against the present state: an object added and then deleted in the same record is
        // not live now, so undoing that record does not count as deleting it.
        if (!removes || !IsLiveHere(action.object) || objects.Search(action.object) >= 0) return;
        objects.Append(action.object);
        ++found;
    });
    return found;
}

int CRhinoDoc::CustomUndoEventsOfNext(bool redo, ON_SimpleArray<const CRhinoUndoEventHandler*>& handlers) const
{
    int found = 0;
    WalkNext(redo, [&](const UndoAction& action) {
        if (action.kind != UndoAction::custom || !action.handler) return;
        // The pointers are lent: the handlers go on belonging to the record and are gone once it
        // is forgotten.
        handlers.Append(action.handler.get());
        ++found;
    });
    return found;
}

bool CRhinoDoc::ForgetOldestUndoRecord()
{
    if (m_undo.empty() || !CanChange()) return false;
    // Taken out of the list before its parts go: a part's destructor may ask about the history.
    UndoRecord oldest = std::move(m_undo.front());
    m_undo.erase(m_undo.begin());
    std::vector<CRhinoObject*> unnamed;
    // Objects that no other step names are handed to Rest, which frees those that are deleted and
    // leaves live ones alone.
    Unname(oldest, unnamed);
    Rest(std::move(unnamed));
    return true;
}

bool CRhinoDoc::ForgetFarthestRedoRecord()
{
    if (m_redo.empty() || !CanChange()) return false;
    // Undo appends to this list, so the front holds the record that Redo would reach last.
    UndoRecord farthest = std::move(m_redo.front());
    m_redo.erase(m_redo.begin());
    std::vector<CRhinoObject*> unnamed;
    Unname(farthest, unnamed);
    Rest(std::move(unnamed));
    return true;
}

int CRhinoDoc::UndoRecordCount() const { return static_cast<int>(m_undo.size()); }

int CRhinoDoc::RedoRecordCount() const { return static_cast<int>(m_redo.size()); }

void CRhinoDoc::ClearUndoRecords()
{
    std::vector<CRhinoObject*> unnamed;
    // The counts are taken back before the records are cleared, because the steps are what tells
    // which objects to count down.
    for (const std::vector<UndoRecord>* records : {&m_undo, &m_redo})
        for (const UndoRecord& record : *records) Unname(record, unnamed);
    if (m_open_record) Unname(*m_open_record, unnamed);
    m_undo.clear();
    m_redo.clear();
    // The open record keeps its number and stays open, so its EndUndoRecord still matches; if no
    // new step is added it is then dropped as empty.
    if (m_open_record) m_open_record->actions.clear();
    Rest(std::move(unnamed));
}

void CRhinoDoc::Clear()
{
    // The histories are emptied without counting down, as every object goes anyway. No purge or
    // delete event is sent for them.
    m_undo.clear();
    m_redo.clear();
    if (m_open_record) m_open_record->actions.clear();
    // This table and the next list refer to objects by pointer, so they are emptied before the
    // objects are freed.
    m_named.clear();
    m_unrecorded.clear();
    for (CRhinoObject* object : m_objects) delete object;
    m_objects.clear();
    m_ids.clear();
    // Serial numbers count from 1 again in the new document: its objects are the only ones named by them.
    m_next_serial_number = 1;
    m_layers.Reset();
    m_properties = CRhinoDocProperties();
    m_kept_chunks.clear();
    m_kept_objects.clear();
    m_refused_chunks.clear();
    m_path.clear();
}

std::vector<std::vector<unsigned char>>& CRhinoDoc::KeptChunks() { return m_kept_chunks; }

std::vector<std::vector<unsigned char>>& CRhinoDoc::KeptObjects() { return m_kept_objects; }

std::vector<CRhinoDoc::RefusedChunk>& CRhinoDoc::RefusedChunks() { return m_refused_chunks; }

const std::wstring& CRhinoDoc::PathName() const { return m_path; }

void CRhinoDoc::SetPathName(const std::wstring& path) { m_path = path; }

bool RhinoGetTightBoundingBox(const ON_SimpleArray<const CRhinoObject*>& objects, ON_BoundingBox& box, bool grow,
                              const ON_Plane* plane, bool)
{
    if (plane && !plane->IsValid()) return false;
    const ON_Xform toPlane = plane ? plane->WorldToPlane() : ON_Xform::Identity();
    // The result is built apart from the caller's box, which is written at the very end and so
    // stays as it was on failure.
    ON_BoundingBox result;
    if (grow) result = box;
    bool any = false;
    for (int i = 0; i < objects.Count(); ++i) {
        if (!objects[i]) continue;
        ON_BoundingBox objectBox;
        const ON_Object* geometry = objects[i]->Geometry();
        const ON_BoundingBox own = objects[i]->BoundingBox();
        // Geometry gives a tight box directly in the plane's frame. An object that keeps its own
        // box, or has no geometry, is measured by the corners of that box instead.
        if (geometry && !objects[i]->HasOwnBoundingBox()) {
            // An object whose geometry gives no box is left out, and the others still count.
            if (!geometry->GetTightBoundingBox(objectBox, false, plane ? &toPlane : nullptr)) continue;
        } else {
            // A box the object keeps itself: its corners in the frame.
            if (!own.IsValid()) continue;
            // As in TransformedCopy, each bit picks the smallest or largest value of one axis:
            // corner 6 has the smallest x and the largest y and z.
            for (int corner = 0; corner < 8; ++corner) {
                const ON_3dPoint point((corner & 1) ? own.m_max.x : own.m_min.x,
                                       (corner & 2) ? own.m_max.y : own.m_min.y,
                                       (corner & 4) ? own.m_max.z : own.m_min.z);
                objectBox.Set(plane ? toPlane * point : point, true);
            }
        }
        if (!objectBox.IsValid()) continue;
        result.Union(objectBox);
        any = true;
    }
    // With grow set, the starting box alone is not enough: at least one object must add a valid
    // box for the call to succeed.
    if (!any) return false;
    box = result;
    return true;
}

bool RhinoGetTightBoundingBox(const ON_SimpleArray<CRhinoObject*>& objects, ON_BoundingBox& box, bool grow,
                              const ON_Plane* plane, bool ignore)
{
    ON_SimpleArray<const CRhinoObject*> constObjects;
    for (int i = 0; i < objects.Count(); ++i) constObjects.Append(objects[i]);
    return RhinoGetTightBoundingBox(constObjects, box, grow, plane, ignore);
}

CRhinoObjectIterator::CRhinoObjectIterator(CRhinoDoc& doc, object_state state, object_category category)
    : m_doc(doc), m_state(state), m_category(category)
{
}

void CRhinoObjectIterator::EnableSelectedObjectFilter(bool enable) { m_selected_only = enable; }

void CRhinoObjectIterator::EnableVisibleFilter(bool enable) { m_visible_only = enable; }

void CRhinoObjectIterator::SetObjectFilter(unsigned int object_types) { m_types = object_types; }

bool CRhinoObjectIterator::Passes(const CRhinoObject* object) const
{
    // Every object here is active: the document holds no reference objects.
    if (!object || object->IsDeleted() || !(m_category & active_objects)) return false;
    // Each object falls under one kind, with hidden tested before locked, and that kind's bit must
    // be in the wanted states.
    const unsigned int kind =
        object->IsHidden() ? hidden_objects : (object->IsLocked() ? locked_objects : normal_objects);
    if (!(m_state & kind)) return false;
    if (m_selected_only && !object->IsSelected()) return false;
    if (m_visible_only && !object->IsVisible()) return false;
    // With all bits set there is no filter by type, so even an object whose type has no bits
    // passes.
    if (m_types != 0xFFFFFFFF && !(object->ObjectType() & m_types)) return false;
    return true;
}

CRhinoObject* CRhinoObjectIterator::First()
{
    // Starts again from the beginning, so one iterator can be used for several passes, also after
    // its filters have changed.
    m_next = 0;
    return Next();
}

CRhinoObject* CRhinoObjectIterator::Next()
{
    // The place is kept as an index and the list is fetched on each call, so objects added during
    // the walk are reached too, even if the list has moved in memory.
    const std::vector<CRhinoObject*>& objects = m_doc.Objects();
    while (m_next < objects.size()) {
        // The index moves on before the test, so the next call continues after this object whether
        // it passed or not.
        CRhinoObject* object = objects[m_next++];
        if (Passes(object)) return object;
    }
    return nullptr;
}
