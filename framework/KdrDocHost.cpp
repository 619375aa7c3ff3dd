// The document between the host and the model database: host object events
// handed to the host bridge, host selections made model selections, and the
// broadcast's model steps (the host selection following a model selection).

#include "database/CMObjId.h"
#include "database/MDataBase.h"
#include "framework/KdrDoc.h"
#include "platform/opennurbs/ON_SimpleArray.h"
#include "platform/rhino/CRhinoApp.h"
#include "platform/rhino/CRhinoDoc.h"
#include "plugin/KestrovaCmdHandler.h"

namespace {

MDataBase* modelDataBase()
{
    CKestrovaCmdHandler* handler = CKestrovaCmdHandler::GetInstance();
    return handler ? handler->GetModelDataBase() : nullptr;
}

bool hasEntries(const CObList* list) { return list && !list->IsEmpty(); }

} // namespace

// ---- The broadcast ----

void CKdrDoc::UpdateAllViews(void* sender, int hint, void* object)
{
    switch (hint) {
    case HINT_SELECTION_CHANGED:
    case HINT_SELECTION_CHANGED_ALT:
    case HINT_SURFACE_SELECTION:
    case HINT_CURVE_SELECTION: {
        if (!object) return;
        const auto* change = static_cast<const SelectionChange*>(object);
        if (MDataBase* db = modelDataBase()) {
            if (hasEntries(change->left)) {
                db->SelectObjectsInHost(change->left, 0, 2006);
                db->DrawObjects(change->left, 1);
            }
            if (hasEntries(change->stayed)) {
                db->SelectObjectsInHost(change->stayed, 0, 2005);
                db->RedrawObjects(change->stayed, 1);
            }
            if (hasEntries(change->added)) {
                db->SelectObjectsInHost(change->added, 0, 2005);
                db->RedrawObjects(change->added, 1);
            }
            if (hint == HINT_SELECTION_CHANGED || hint == HINT_SELECTION_CHANGED_ALT)
                if (CRhinoDoc* doc = RhinoApp().ActiveDoc()) doc->Redraw();
        }
        break;
    }
    case HINT_OBJECTS_SELECTED: {
        if (!object) return;
        const auto* change = static_cast<const SelectionChange*>(object);
        MDataBase* db = modelDataBase();
        if (db && hasEntries(change->left)) {
            db->SelectObjectsInHost(change->left, 0, 2005);
            db->DrawObjects(change->left, 1);
        }
        break;
    }
    default:
        break;
    }
    if (m_hintReceiver) m_hintReceiver(m_hintContext, sender, hint, object);
}

KdrHintReceiverFn CKdrDoc::SetHintReceiver(KdrHintReceiverFn receiver, void* context)
{
    const KdrHintReceiverFn previous = m_hintReceiver;
    m_hintReceiver = receiver;
    m_hintContext = receiver ? context : nullptr;
    return previous;
}

// ---- Host object events ----

bool CKdrDoc::OnHostObjectAdded(CRhinoObject* host, CObList* objects)
{
    MDataBase* db = modelDataBase();
    if (!db) return false;
    db->AddHostObject(host, objects);
    return true;
}

bool CKdrDoc::OnHostObjectDeleted(CRhinoObject* host, CObList* objects)
{
    MDataBase* db = modelDataBase();
    return db && db->OnHostObjectDeleted(host, objects);
}

bool CKdrDoc::OnHostObjectUndeleted(CRhinoObject* host, CObList* objects)
{
    MDataBase* db = modelDataBase();
    return db && db->OnHostObjectUndeleted(host, objects);
}

bool CKdrDoc::OnHostObjectReplaced(CRhinoObject* oldHost, CRhinoObject* newHost)
{
    MDataBase* db = modelDataBase();
    return db && db->OnHostObjectReplaced(oldHost, newHost);
}

// ---- Host selections ----

void CKdrDoc::CollectSelectionOfHostObject(const CRhinoObject* host, CObList* surfaces, CObList* curves)
{
    MDataBase* db = modelDataBase();
    const CMObjId* link = host ? CMObjId::Find(host) : nullptr;
    if (!db || !link) return;
    if (link->m_kind == HOST_LINK_CURVES && curves)
        db->GetCurveObjectsFrom(link->m_firstIndex, link->m_count, curves);
    else if (link->m_kind == HOST_LINK_SURFACES && surfaces)
        db->GetSurfaceObjectsFrom(link->m_firstIndex, link->m_count, surfaces);
}

void CKdrDoc::CollectSelectionOfHostObjects(const ON_SimpleArray<const CRhinoObject*>& hosts, CObList* surfaces,
                                            CObList* curves)
{
    for (int i = 0; i < hosts.Count(); ++i) CollectSelectionOfHostObject(hosts[i], surfaces, curves);
}

void CKdrDoc::ApplyHostSelection(bool select, CObList* surfaces, CObList* curves, bool add)
{
    MDataBase* db = modelDataBase();
    if (!db) return;
    SelectionChange* surfaceChange = nullptr;
    SelectionChange* curveChange = nullptr;
    if (!select) {
        // A host deselection takes its objects out of the model selection, whatever else stays selected.
        db->DeselectSurfacesWithReport(surfaces, &surfaceChange);
        db->DeselectCurvesWithReport(curves, &curveChange);
    } else if (add) {
        db->ToggleSurfaceSelection(surfaces, &surfaceChange);
        db->ToggleCurveSelection(curves, &curveChange);
    } else {
        db->SelectSurfaces(surfaces, &surfaceChange);
        db->SelectCurves(curves, &curveChange);
    }
    UpdateAllViews(this, HINT_SURFACE_SELECTION, surfaceChange);
    UpdateAllViews(this, HINT_CURVE_SELECTION, curveChange);
}

void CKdrDoc::SelectHostObject(bool select, const CRhinoObject* host, bool add)
{
    CObList surfaces(10), curves(10);
    CollectSelectionOfHostObject(host, &surfaces, &curves);
    if (surfaces.IsEmpty() && curves.IsEmpty()) return;
    ApplyHostSelection(select, &surfaces, &curves, add);
}

void CKdrDoc::SelectHostObjects(bool select, const ON_SimpleArray<const CRhinoObject*>& hosts, bool add)
{
    CObList surfaces(10), curves(10);
    CollectSelectionOfHostObjects(hosts, &surfaces, &curves);
    if (surfaces.IsEmpty() && curves.IsEmpty()) return;
    ApplyHostSelection(select, &surfaces, &curves, add);
}

void CKdrDoc::SelectAll(bool select)
{
    MDataBase* db = modelDataBase();
    if (!db) return;
    if (!select) {
        db->ClearSurfaceSelection();
        db->ClearCurveSelection();
        return;
    }
    // Live objects only: a deleted one would be reported as added and its deleted host object selected.
    CObList surfaces(10), curves(10);
    for (CMObList* list : {&db->m_surfaceList, &db->m_curveList})
        for (POSITION at = list->GetHeadPosition(); at != nullptr;) {
            auto* object = static_cast<MObject*>(list->GetNext(at));
            if (object && object->IsLive()) (list == &db->m_curveList ? curves : surfaces).AddTail(object);
        }
    SelectionChange* surfaceChange = nullptr;
    SelectionChange* curveChange = nullptr;
    db->SelectSurfaces(&surfaces, &surfaceChange);
    db->SelectCurves(&curves, &curveChange);
    UpdateAllViews(this, HINT_SURFACE_SELECTION, surfaceChange);
    UpdateAllViews(this, HINT_CURVE_SELECTION, curveChange);
}
