// The document between the host and the model database: host object events
// handed to the host bridge, host selections made model selections, the
// broadcast's model steps (the host selection following a model selection)
// and its forward to the browser, the host views' display mode and the
// maker's web page.

#include <string_view>

#include "MFCExtensions/CWorkerDialog.h"
#include "database/CMObjId.h"
#include "database/MDataBase.h"
#include "framework/KdrDoc.h"
#include "platform/mfc/CString.h"
#include "platform/opennurbs/ON_SimpleArray.h"
#include "platform/rhino/CRhinoApp.h"
#include "platform/rhino/CRhinoDoc.h"
#include "platform/rhino/CRhinoView.h"
#include "platform/win32/shell_execute.h"
#include "platform/win32/window.h"
#include "plugin/KestrovaCmdHandler.h"
#include "plugin/KestrovaPlugIn.h"

namespace {

// The handler and its database are looked up afresh on each call and never cached, so callers must
// be ready for null when no command handler exists.
MDataBase* modelDataBase()
{
    CKestrovaCmdHandler* handler = CKestrovaCmdHandler::GetInstance();
    return handler ? handler->GetModelDataBase() : nullptr;
}

// A null list counts as empty, so a SelectionChange may leave out any of its three lists.
bool hasEntries(const CObList* list) { return list && !list->IsEmpty(); }

// The string of the maker's web page.
constexpr UINT IDS_WEB_SITE = 62103;

} // namespace

// ---- The broadcast ----

void CKdrDoc::UpdateAllViews(void* sender, int hint, void* object)
{
    // On the interface thread the broadcast runs synchronously: the views' model steps, the
    // browser and the receiver are done before the caller goes on.
    if (RhinoApp().IsInterfaceThread()) {
        Broadcast(sender, hint, object);
        return;
    }
    // Off the interface thread only an object-free hint goes on, and only after the worker has been joined:
    // the host document, the host selection and the browser's windows belong to the interface thread.
    if (object != nullptr) return;
    // The lambda keeps the raw sender pointer until it runs, so the sender must outlive the
    // worker. A thread that has no worker dialog has nobody to hand the hint to, and the hint is
    // dropped.
    if (CWorkerDialog* dialog = CWorkerDialog::OfCallingWorker())
        dialog->HandToInterface([this, sender, hint] { Broadcast(sender, hint, nullptr); });
}

// Brings the host in line with a model change first and only then tells the browser and the
// receiver, so both find the host selection already updated. Must run on the interface thread;
// UpdateAllViews sees to that.
void CKdrDoc::Broadcast(void* sender, int hint, void* object)
{
    switch (hint) {
    case HINT_SELECTION_CHANGED:
    case HINT_SELECTION_CHANGED_ALT:
    case HINT_SURFACE_SELECTION:
    case HINT_CURVE_SELECTION: {
        // A null change means that nothing changed. Returning here, rather than breaking, also
        // keeps the hint from the browser and the receiver; SelectHostObject and the other
        // selection methods rely on this when they pass on a null change.
        if (!object) return;
        const auto* change = static_cast<const SelectionChange*>(object);
        if (MDataBase* db = modelDataBase()) {
            // Objects that left are handled before those that stayed or were added, so the later
            // calls have the last word on a host object that occurs in more than one list.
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
            // Surface and curve hints skip the full document redraw. They are sent in pairs by the
            // selection methods below, and the listed objects have been drawn one list at a time
            // above.
            if (hint == HINT_SELECTION_CHANGED || hint == HINT_SELECTION_CHANGED_ALT)
                if (CRhinoDoc* doc = RhinoApp().ActiveDoc()) doc->Redraw();
        }
        break;
    }
    case HINT_OBJECTS_SELECTED: {
        if (!object) return;
        const auto* change = static_cast<const SelectionChange*>(object);
        MDataBase* db = modelDataBase();
        // Only the departed objects are treated for this hint; the stayed and added lists are not
        // read here. Without a database the step is skipped, but the hint still goes on to the
        // browser and the receiver.
        if (db && hasEntries(change->left)) {
            db->SelectObjectsInHost(change->left, 0, 2005);
            db->DrawObjects(change->left, 1);
        }
        break;
    }
    default:
        break;
    }
    // Hints without a case of their own arrive here directly, with whatever object they carry,
    // null included. The plug-in is looked up on each broadcast and passed over when there is
    // none.
    if (CKestrovaPlugIn* plugIn = CKestrovaPlugIn::Find()) plugIn->UpdateBrowser(sender, hint, object);
    if (m_hintReceiver) m_hintReceiver(m_hintContext, sender, hint, object);
}

// Holds one receiver at a time, a new one replacing the old. Only the earlier function is
// returned, not its context, so a caller that wants to put it back must know that context itself.
KdrHintReceiverFn CKdrDoc::SetHintReceiver(KdrHintReceiverFn receiver, void* context)
{
    const KdrHintReceiverFn previous = m_hintReceiver;
    m_hintReceiver = receiver;
    // Clearing the receiver also drops its context, so no pointer to a departed owner is kept.
    m_hintContext = receiver ? context : nullptr;
    return previous;
}

// ---- Host object events ----

bool CKdrDoc::OnHostObjectAdded(CRhinoObject* host, CObList* objects)
{
    MDataBase* db = modelDataBase();
    if (!db) return false;
    db->AddHostObject(host, objects);
    // True says only that a database was there to take the object; what AddHostObject made of it
    // shows in the objects list. The other three event handlers return the database's own answer.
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

void CKdrDoc::GatherLinkedObjects(const CRhinoObject* host, CObList* surfaces, CObList* curves)
{
    // One host object can stand for a run of model objects: its CMObjId link holds the kind, the
    // first index and the count. A null host, a host without a link or a link of another kind adds
    // nothing to either list.
    MDataBase* db = modelDataBase();
    const CMObjId* link = host ? CMObjId::Find(host) : nullptr;
    if (!db || !link) return;
    if (link->m_kind == HOST_LINK_CURVES)
        db->GetCurveObjectsFrom(link->m_firstIndex, link->m_count, curves);
    else if (link->m_kind == HOST_LINK_SURFACES)
        db->GetSurfaceObjectsFrom(link->m_firstIndex, link->m_count, surfaces);
}

// Both out pointers are cleared before any test, so an early return hands back null changes, which
// Broadcast ignores. When no linked object was gathered the model selection stays as it is, even
// for a plain, non-adding selection. The add flag has no effect on a deselection.
void CKdrDoc::ApplyHostSelection(bool select, CObList* surfaces, CObList* curves, bool add,
                                 SelectionChange** surfaceChange, SelectionChange** curveChange)
{
    *surfaceChange = nullptr;
    *curveChange = nullptr;
    MDataBase* db = modelDataBase();
    if (!db || (surfaces->IsEmpty() && curves->IsEmpty())) return;
    if (!select) {
        // A host deselection takes its objects out of the model selection, whatever else stays selected.
        db->DeselectSurfacesWithReport(surfaces, surfaceChange);
        db->DeselectCurvesWithReport(curves, curveChange);
    } else if (add) {
        db->ToggleSurfaceSelection(surfaces, surfaceChange);
        db->ToggleCurveSelection(curves, curveChange);
    } else {
        // Both calls are made even if one list is empty: a host linked to curves alone still
        // passes its empty surface list to SelectSurfaces.
        db->SelectSurfaces(surfaces, surfaceChange);
        db->SelectCurves(curves, curveChange);
    }
}

void CKdrDoc::CollectSelectionOfHostObject(const CRhinoObject* host, bool select, bool add,
                                           SelectionChange** surfaceChange, SelectionChange** curveChange)
{
    CObList surfaces(10), curves(10);
    GatherLinkedObjects(host, &surfaces, &curves);
    ApplyHostSelection(select, &surfaces, &curves, add, surfaceChange, curveChange);
}

void CKdrDoc::CollectSelectionOfHostObjects(const ON_SimpleArray<const CRhinoObject*>& hosts, bool select, bool add,
                                            SelectionChange** surfaceChange, SelectionChange** curveChange)
{
    CObList surfaces(10), curves(10);
    // The same two lists go to every host, so the whole group reaches the model as one selection.
    // Applying the hosts singly with add false would make a separate plain selection for each.
    for (int i = 0; i < hosts.Count(); ++i) GatherLinkedObjects(hosts[i], &surfaces, &curves);
    ApplyHostSelection(select, &surfaces, &curves, add, surfaceChange, curveChange);
}

void CKdrDoc::SelectHostObject(bool select, const CRhinoObject* host, bool add)
{
    SelectionChange* surfaceChange = nullptr;
    SelectionChange* curveChange = nullptr;
    CollectSelectionOfHostObject(host, select, add, &surfaceChange, &curveChange);
    // Surfaces and curves are reported under separate hints, and if only one kind changed the
    // other change is null and stops in Broadcast.
    UpdateAllViews(this, HINT_SURFACE_SELECTION, surfaceChange);
    UpdateAllViews(this, HINT_CURVE_SELECTION, curveChange);
}

// Sends at most one surface hint and one curve hint that reach the views, however many hosts are
// passed.
void CKdrDoc::SelectHostObjects(bool select, const ON_SimpleArray<const CRhinoObject*>& hosts, bool add)
{
    SelectionChange* surfaceChange = nullptr;
    SelectionChange* curveChange = nullptr;
    CollectSelectionOfHostObjects(hosts, select, add, &surfaceChange, &curveChange);
    UpdateAllViews(this, HINT_SURFACE_SELECTION, surfaceChange);
    UpdateAllViews(this, HINT_CURVE_SELECTION, curveChange);
}
void CKdrDoc::SelectAll(bool select)
{
    MDataBase* db = modelDataBase();
    if (!db) return;
    // Clearing goes straight to the database and sends no hint from here, unlike the selecting
    // path below.
    if (!select) {
        db->ClearSurfaceSelection();
        db->ClearCurveSelection();
        return;
    }
    // Live objects only: a deleted one would be reported as added and its deleted host object selected.
    CObList surfaces(10), curves(10);
    // One loop serves both model lists, and the address of the list being walked decides which
    // gathering list an object joins.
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

// Walks the active document's normal and locked objects of the five geometry kinds and hands each
// to the database, gathering into the caller's list.
void CKdrDoc::AddAllHostObjects(CObList* objects)
{
    CRhinoDoc* doc = RhinoApp().ActiveDoc();
    if (!doc) return;
    CRhinoObjectIterator it(*doc, CRhinoObjectIterator::normal_or_locked_objects, CRhinoObjectIterator::active_objects);
    // With this filter off the iterator returns unselected objects too; switched on, it would
    // limit the walk to the host's current selection.
    it.EnableSelectedObjectFilter(false);
    it.SetObjectFilter(ON::point_object | ON::curve_object | ON::surface_object | ON::brep_object | ON::mesh_object);
    for (CRhinoObject* host = it.First(); host != nullptr; host = it.Next()) {
        OnHostObjectAdded(host, objects);
        // Selecting comes after adding because GatherLinkedObjects needs the host's link to find
        // its model objects. Passing add as true takes the toggle calls, so this host is not
        // applied as a plain selection over those before it.
        if (host->IsSelected() > 0) SelectHostObject(true, host, true);
    }
}

// ---- Host views and the web ----

void CKdrDoc::SetViewsWireframe(bool wireframe)
{
    CRhinoDoc* doc = RhinoApp().ActiveDoc();
    if (!doc) return;
    ON_SimpleArray<CRhinoView*> views;
    // The two flags ask for standard views and page views alike.
    doc->GetViewList(views, true, true);
    const ON::display_mode mode = wireframe ? ON::wireframe_display : ON::shaded_display;
    for (int i = 0; i < views.Count(); ++i)
        if (views[i]) views[i]->Viewport().SetDisplayMode(mode);
}

void CKdrDoc::OpenWebSite()
{
    CString address;
    if (!address.LoadString(IDS_WEB_SITE)) return;
    // The page is a web address and nothing else: a string changed to a file or another scheme opens nothing.
    const std::wstring_view text(address.GetString());
    constexpr std::wstring_view scheme = L"https://";
    // The scheme has 8 characters, so a text of 8 or fewer has no address after it and is refused.
    // The test also keeps text[i] within bounds in the loop below.
    if (text.size() <= scheme.size()) return;
    for (std::size_t i = 0; i < scheme.size(); ++i)
        if (static_cast<wchar_t>(towlower(text[i])) != scheme[i]) return;
    ShellExecuteW(nullptr, nullptr, address.GetString(), nullptr, nullptr, SW_SHOWNORMAL);
}
