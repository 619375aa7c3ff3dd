// The browser bar's side of the watcher: host object events and the lists a
// host command or an opening collected, applied to the model database
// through the document, and the host's selection mirrored in the model's.
//
// Kept apart from the rest of the bar: the plug-in object's forwarders reach
// these operations without bringing the bar's dialog and trees into a library
// that has no browser.

#include <cwchar>

#include "database/MDataBase.h"
#include "framework/KdrDoc.h"
#include "platform/mfc/CObList.h"
#include "platform/mfc/afx_module_state.h"
#include "platform/opennurbs/ON_3dmObjectAttributes.h"
#include "platform/opennurbs/ON_Layer.h"
#include "platform/rhino/CRhinoApp.h"
#include "platform/rhino/CRhinoDoc.h"
#include "platform/rhino/CRhinoEventWatcher.h"
#include "platform/rhino/CRhinoLayerTable.h"
#include "platform/rhino/CRhinoObject.h"
#include "plugin/BrowserControlBar.h"
#include "plugin/KestrovaCmdHandler.h"

namespace {

// Null when there is no command handler or it has no database. Callers test for that: ApplyLists
// then skips the guard's notices, and the attribute and layer handlers return early.
MDataBase* ModelDataBase()
{
    CKestrovaCmdHandler* handler = CKestrovaCmdHandler::GetInstance();
    return handler != nullptr ? handler->GetModelDataBase() : nullptr;
}

// The host objects selected now (normal or locked, active) in the active document.
int SelectedHostCount()
{
    CRhinoDoc* doc = RhinoApp().ActiveDoc();
    if (doc == nullptr) return 0;
    CRhinoObjectIterator it(*doc, CRhinoObjectIterator::normal_or_locked_objects, CRhinoObjectIterator::active_objects);
    it.EnableSelectedObjectFilter(true);
    int count = 0;
    for (CRhinoObject* object = it.First(); object != nullptr; object = it.Next()) ++count;
    return count;
}

// An array of pointers does not convert to an array of pointers to const, which SelectHostObjects
// takes, so the pointers are copied one by one in the same order. The objects themselves are not
// copied.
ON_SimpleArray<const CRhinoObject*> ConstArray(const ON_SimpleArray<CRhinoObject*>& objects)
{
    ON_SimpleArray<const CRhinoObject*> out(objects.Count());
    for (int i = 0; i < objects.Count(); ++i) out.Append(objects[i]);
    return out;
}

// The model selection made that of the selected host objects.
void MirrorSelection(CKdrDoc& document, const ON_SimpleArray<CRhinoObject*>& selected)
{
    // Cleared first, so models of objects no longer selected in the host do not stay selected; an
    // empty list therefore leaves nothing selected.
    document.SelectAll(false);
    if (selected.Count() > 0) document.SelectHostObjects(true, ConstArray(selected), true);
}

// Steps shared by the end of a command and the end of an opening; the guard is told only for a command, and
// only then is an object that was also deleted left out of the additions.
void ApplyLists(const ON_SimpleArray<CRhinoObject*>& deleted, const ON_SimpleArray<CRhinoObject*>& undeleted,
                const ON_SimpleArray<CRhinoObject*>& added, const ON_SimpleArray<CRhinoObject*>& selected,
                bool afterCommand)
{
    CKdrDoc* document = CKdrDoc::GetInstance();
    MDataBase* db = ModelDataBase();
    // One list serves all the calls and is emptied before each, so nothing left by one object
    // reaches the next. The 10 is the list's allocation block size, not a limit on its length.
    CObList scratch(10);
    for (int i = 0; i < deleted.Count(); ++i) {
        scratch.RemoveAll();
        document->OnHostObjectDeleted(deleted[i], &scratch);
        // The document hears of the delete before the database does, the same order the watcher
        // keeps for a delete outside commands.
        if (afterCommand && db != nullptr) db->NotifyHostObjectDeleting(deleted[i]);
    }
    for (int i = 0; i < undeleted.Count(); ++i) {
        scratch.RemoveAll();
        document->OnHostObjectUndeleted(undeleted[i], &scratch);
    }
    for (int i = 0; i < added.Count(); ++i) {
        // With A and B added and A also deleted, a command's end passes A through the delete loop
        // only and adds B. After an opening both would be added.
        if (afterCommand && deleted.Search(added[i]) >= 0) continue;
        scratch.RemoveAll();
        document->OnHostObjectAdded(added[i], &scratch);
        if (afterCommand && db != nullptr) db->NotifyHostObjectAdded(added[i]);
    }
    // Last, because the selected objects may be among those just added or undeleted.
    MirrorSelection(*document, selected);
}

} // namespace

// The unnamed list is not read: the model selection is rebuilt whole from `selected`, so
// deselections need no step of their own.
void CBrowserControlBar::SyncObjects(CRhinoDoc*, const ON_SimpleArray<CRhinoObject*>&,
                                     const ON_SimpleArray<CRhinoObject*>& deleted,
                                     const ON_SimpleArray<CRhinoObject*>& undeleted,
                                     const ON_SimpleArray<CRhinoObject*>& added,
                                     const ON_SimpleArray<CRhinoObject*>& selected)
{
    // Makes the plug-in library's MFC state current until the method returns, since the call can
    // arrive while the host's own state is active.
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    ApplyLists(deleted, undeleted, added, selected, true);
}

void CBrowserControlBar::SyncObjectsAfterOpen(CRhinoDoc*, const ON_SimpleArray<CRhinoObject*>&,
                                              const ON_SimpleArray<CRhinoObject*>& deleted,
                                              const ON_SimpleArray<CRhinoObject*>& undeleted,
                                              const ON_SimpleArray<CRhinoObject*>& added,
                                              const ON_SimpleArray<CRhinoObject*>& selected)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    ApplyLists(deleted, undeleted, added, selected, false);
}

// The kinds are the watcher's codes: 1 add, 2 add during an opening, 3 delete, 4 undelete, 5
// select, 6 deselect. The database is not notified here because the watcher does that itself after
// an add or a delete; doing it here too would notify it twice.
void CBrowserControlBar::OnHostObjectEvent(CRhinoDoc*, int kind, CRhinoObject* object)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    if (object == nullptr) return;
    CKdrDoc* document = CKdrDoc::GetInstance();
    CObList scratch(10);
    switch (kind) {
    case 1:
    case 2: document->OnHostObjectAdded(object, &scratch); break;
    case 3: document->OnHostObjectDeleted(object, &scratch); break;
    case 4: document->OnHostObjectUndeleted(object, &scratch); break;
    // The last argument tells whether the host has more than one object selected: false at a count
    // of 1, true at 2.
    case 5: document->SelectHostObject(true, object, SelectedHostCount() > 1); break;
    case 6:
        // A deselection only takes the object's models out of the model selection.
        document->SelectHostObject(false, object, SelectedHostCount() > 1);
        break;
    default: break;
    }
}

// The watcher sends 9 for objects selected, 10 for objects deselected and 11 for everything
// deselected; 8 comes from OnHostObjectsReplaced and is handled as 10.
void CBrowserControlBar::OnHostSelectionEvent(CRhinoDoc*, int kind, const ON_SimpleArray<const CRhinoObject*>& objects)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    CKdrDoc* document = CKdrDoc::GetInstance();
    switch (kind) {
    // True when the host's selection goes beyond this event's objects: 3 objects with 5 selected
    // gives true, 3 with 3 gives false.
    case 9: document->SelectHostObjects(true, objects, SelectedHostCount() > objects.Count()); break;
    case 8:
    case 10: document->SelectHostObjects(false, objects, SelectedHostCount() > 0); break;
    case 11: document->SelectAll(false); break;
    default: break;
    }
}

void CBrowserControlBar::OnHostObjectsReplaced(CRhinoDoc* doc, const ON_SimpleArray<CRhinoObject*>& deselected,
                                               const ON_SimpleArray<CRhinoObject*>& deleted,
                                               const ON_SimpleArray<CRhinoObject*>& added,
                                               const ON_SimpleArray<CRhinoObject*>& selected)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    // Done before the deletes below, while the old objects have not yet been reported deleted to
    // the document.
    if (deselected.Count() > 0) OnHostSelectionEvent(doc, 8, ConstArray(deselected));
    CKdrDoc* document = CKdrDoc::GetInstance();
    CObList scratch(10);
    // Pairs by index; an old object without a new one at its index (a replace the host left unfinished) is
    // only deleted.
    for (int i = 0; i < deleted.Count(); ++i) {
        scratch.RemoveAll();
        document->OnHostObjectDeleted(deleted[i], &scratch);
        // Outside recording the watcher appends unpaired deletes after the pairs: old A, B, C with
        // new D, E rebinds A to D and B to E, and C is only deleted.
        if (i >= added.Count()) continue;
        scratch.RemoveAll();
        document->OnHostObjectAdded(added[i], &scratch);
        // Comes after both the delete and the add, so the document already knows the new object
        // when the old one's models are to be bound to it.
        document->OnHostObjectReplaced(deleted[i], added[i]);
    }
    // At a command's end the watcher passes an empty selection here, which clears the model's; the
    // list hand-over that follows sets it again.
    MirrorSelection(*document, selected);
    document->UpdateAllViews(nullptr, HINT_OBJECTS_MODIFIED, nullptr);
}

void CBrowserControlBar::OnHostObjectAttributes(CRhinoDoc*, CRhinoObject* object,
                                                const ON_3dmObjectAttributes& old_attributes)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    MDataBase* db = ModelDataBase();
    if (object == nullptr || db == nullptr) return;
    const ON_3dmObjectAttributes& now = object->Attributes();
    // A change of the object's own visibility decides alone; a layer change made in the same event
    // is then not looked at.
    if (now.IsVisible() != old_attributes.IsVisible()) {
        db->ShowHostObjectModels(now.IsVisible(), object);
        return;
    }
    if (now.m_layer_index == old_attributes.m_layer_index) return;
    CRhinoDoc* active = RhinoApp().ActiveDoc();
    if (active == nullptr) return;
    const CRhinoLayerTable& layers = active->LayerTable();
    const int from = old_attributes.m_layer_index;
    const int to = now.m_layer_index;
    // An index outside the table names no layer to compare.
    if (from < 0 || to < 0 || from >= layers.LayerCount() || to >= layers.LayerCount()) return;
    // Only a move between layers of different visibility matters: from a shown layer to a hidden
    // one hides the models, between two shown layers nothing happens.
    if (layers[from].IsVisible() != layers[to].IsVisible()) db->ShowHostObjectModels(layers[to].IsVisible(), object);
}

void CBrowserControlBar::OnHostLayerEvent(CRhinoDoc*, int event, const CRhinoLayerTable& layer_table, int layer_index,
                                          const ON_Layer* old_settings)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    MDataBase* db = ModelDataBase();
    if (db == nullptr) return;
    // Without old settings or with an index outside the table there is nothing to compare, but the
    // colour step below still runs.
    if (event == CRhinoEventWatcher::layer_modified && old_settings != nullptr && layer_index >= 0 &&
        layer_index < layer_table.LayerCount()) {
        const CRhinoLayer& layer = layer_table[layer_index];
        if (layer.IsVisible() != old_settings->IsVisible()) {
            if (CRhinoDoc* active = RhinoApp().ActiveDoc()) {
                ON_SimpleArray<CRhinoObject*> objects;
                active->LookupObject(layer, objects);
                for (int i = 0; i < objects.Count(); ++i) db->ShowHostObjectModels(layer.IsVisible(), objects[i]);
            }
        }
    }
    // Runs for every kind of layer event, since either a new current layer or a new colour on it
    // changes what the database should hold.
    const int current = layer_table.CurrentLayerIndex();
    if (layer_table.LayerCount() > 0 && current >= 0 && current < layer_table.LayerCount()) {
        const ON_Color colour = layer_table[current].Color();
        db->SetLayerColor(static_cast<unsigned short>(colour.Red()), static_cast<unsigned short>(colour.Green()),
                          static_cast<unsigned short>(colour.Blue()));
    }
}

// Gives 0 or more for a match and -1 for none, so callers must test the sign, not for zero.
// Matching is case-sensitive.
int CBrowserControlBar::CheckTypeName(const wchar_t* type_name)
{
    if (type_name == nullptr) return -1;
    // Equality with the start of the name accepts these words only as a prefix: "Curve" gives 0,
    // while "Open Curve" goes on to the next test.
    for (const wchar_t* word : {L"Curve", L"Polyline", L"Circle", L"Arc", L"Line"})
        if (std::wcsstr(type_name, word) == type_name) return 0;
    // "Polygon" may stand anywhere and its offset is returned: "Closed Polygon" gives 7, "Mesh"
    // gives -1.
    const wchar_t* polygon = std::wcsstr(type_name, L"Polygon");
    return polygon != nullptr ? static_cast<int>(polygon - type_name) : -1;
}
