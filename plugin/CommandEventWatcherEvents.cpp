// What the plug-in's watcher does with each event of the host.
//
// While a host command runs (and while a document is opened) the objects it
// adds, deletes and undeletes are only collected; the command's end hands the
// lists to the browser, which applies them to the model. Outside commands
// each object event is handed over at once. A replace is a delete and an add
// that belong together: once the objects the replace is expected to involve
// have arrived (one at its add, several at the first select after them), the
// models of the old objects are rebound to the new ones, so an operation that
// uses a moved curve keeps it; a replace still open when the command ends (an
// Undo replaces the objects of its step, not the selected ones the count is
// taken from) is completed then. The command's end computes the operation
// again from the curve where it now is, as a step of the command's record.

#include "plugin/CommandEventWatcher.h"

#include <algorithm>
#include <cwctype>
#include <string>
#include <utility>
#include <vector>

#include "database/MDBaseMopsInterface.h"
#include "database/MDataBase.h"
#include "framework/KdrDoc.h"
#include "framework/PlugInEnvironment.h"
#include "kernel/foundation/run_state.h"
#include "kernel/foundation/status.h"
#include "platform/mfc/CObList.h"
#include "platform/mfc/afx_message_box.h"
#include "platform/mfc/afx_module_state.h"
#include "platform/rhino/CRhinoApp.h"
#include "platform/rhino/CRhinoDoc.h"
#include "platform/rhino/CRhinoObject.h"
#include "plugin/KestrovaCmdHandler.h"
#include "plugin/KestrovaPlugIn.h"
#include "plugin/ProjectStep.h"
#include "project/ROpman.h"
#include "project/Rop.h"
#include "resources/string_table.h"

namespace {

constexpr UINT IDS_UNITS_NOT_SUPPORTED = 62613;
constexpr UINT IDS_OPERATION_RUNNING = 62050;

MDataBase* ModelDataBase()
{
    CKestrovaCmdHandler* handler = CKestrovaCmdHandler::GetInstance();
    return handler != nullptr ? handler->GetModelDataBase() : nullptr;
}

bool IsPhantom(const CRhinoObject& object)
{
    MDataBase* db = ModelDataBase();
    return db != nullptr && db->IsPhantomObject(&object);
}

std::wstring Lower(const wchar_t* text)
{
    std::wstring lower;
    for (; text != nullptr && *text != 0; ++text) lower += static_cast<wchar_t>(std::towlower(*text));
    return lower;
}

bool SameWithoutCase(const wchar_t* a, const wchar_t* b) { return Lower(a) == Lower(b); }

const wchar_t* EnglishName(const CRhinoCommand& command)
{
    // The host hands the command as const; asking its name changes nothing.
    const wchar_t* name = const_cast<CRhinoCommand&>(command).EnglishCommandName();
    return name != nullptr ? name : L"";
}

// The commands whose end may find the document's units changed.
bool ChangesUnits(const wchar_t* name)
{
    return Lower(name) == L"options" || std::wstring(name) == L"DocumentPropertiesPage";
}

void Broadcast(int hint)
{
    if (CKdrDoc* document = CKdrDoc::GetInstance()) document->UpdateAllViews(nullptr, hint, nullptr);
}

// Whether host objects about to be deleted may go: when curves that operations use are among them, the operation
// guard asks, and No refuses the whole step. The host cannot stop a step half way, so the question comes before it
// starts.
bool GuardAllowsDeleting(const ON_SimpleArray<const CRhinoObject*>& going)
{
    MDataBase* db = ModelDataBase();
    MDBaseMopsInterface* guard = db != nullptr ? db->GetMopsInterface() : nullptr;
    if (guard == nullptr || going.Count() == 0) return true;
    CObList curves(10);
    CObList found(10);
    for (int i = 0; i < going.Count(); ++i) {
        if (IsPhantom(*going[i]) || !db->CollectObjectsOfHostUuid(going[i]->ModelObjectId(), &found)) continue;
        curves.AddTail(&found);
    }
    return guard->ConfirmDeleteUsedObjects(&curves) != 1;
}

// Whether the host's next undo (redo) may go ahead: it asks when it would delete curves that operations use.
bool GuardAllowsUndoStep(bool redo)
{
    CRhinoDoc* doc = RhinoApp().ActiveDoc();
    ON_SimpleArray<const CRhinoObject*> going;
    if (doc == nullptr || doc->ObjectsDeletedByNext(redo, going) == 0) return true;
    return GuardAllowsDeleting(going);
}

// Whether the host's Delete may delete the selected objects: it asks, as its Redo would, when curves that
// operations use are among them.
bool GuardAllowsDeleteCommand()
{
    CRhinoDoc* doc = RhinoApp().ActiveDoc();
    if (doc == nullptr) return true;
    ON_SimpleArray<const CRhinoObject*> going;
    CRhinoObjectIterator it(*doc, CRhinoObjectIterator::normal_or_locked_objects, CRhinoObjectIterator::active_objects);
    it.EnableSelectedObjectFilter(true);
    for (CRhinoObject* object = it.First(); object != nullptr; object = it.Next()) going.Append(object);
    return GuardAllowsDeleting(going);
}

CROpman* Manager()
{
    CKestrovaCmdHandler* handler = CKestrovaCmdHandler::GetInstance();
    return handler != nullptr ? handler->opman : nullptr;
}

} // namespace

void CCommandEventWatcher::ResetForDocument()
{
    if (CKestrovaPlugIn* plugIn = CKestrovaPlugIn::Find()) plugIn->m_eventWatcher.m_curvesUsed.clear();
    if (CPlugInEnvironment* environment = CPlugInEnvironment::GetInstance()) {
        environment->RemoveViewCallbacks();
        environment->InitViewCallbacks();
    }
    CKestrovaCmdHandler* handler = CKestrovaCmdHandler::GetInstance();
    MDataBase* db = handler != nullptr ? handler->GetModelDataBase() : nullptr;
    if (db == nullptr) return;
    handler->ClearSurfaceSelection();
    handler->ClearCurveSelection();
    db->ResetContents(true);
    // The host objects of the document before are gone: so are the model objects deleted with them and the
    // twins retired when they were replaced.
    db->PurgeDeletedObjects();
    handler->ResetOperations();
    Broadcast(HINT_REBUILD_TREES);
}

// ---- Units ----

bool CCommandEventWatcher::SupportedUnits(ON::unit_system units)
{
    return units == ON::inches || units == ON::millimeters;
}

void CCommandEventWatcher::ShowUnitsNotSupported()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    AfxMessageBox(IDS_UNITS_NOT_SUPPORTED, MB_OK);
}

// ---- Recording ----

void CCommandEventWatcher::StartRecording()
{
    m_deselected.Empty();
    m_selected.Empty();
    m_deleted.Empty();
    m_added.Empty();
    m_undeleted.Empty();
    m_replaced.clear();
    m_recording = true;
}

void CCommandEventWatcher::CollectSelected(CRhinoDoc& doc)
{
    m_selected.Empty();
    CRhinoObjectIterator it(doc, CRhinoObjectIterator::normal_or_locked_objects, CRhinoObjectIterator::active_objects);
    it.EnableSelectedObjectFilter(true);
    for (CRhinoObject* object = it.First(); object != nullptr; object = it.Next())
        if (object->Geometry() != nullptr) m_selected.Append(object);
}

void CCommandEventWatcher::FlushObjectChanges()
{
    if (!m_recording) return;
    CRhinoDoc* doc = RhinoApp().ActiveDoc();
    m_deselected.Empty();
    CKestrovaPlugIn* plugIn = CKestrovaPlugIn::Find();
    if (doc != nullptr && plugIn != nullptr) {
        // A replace the expected count did not complete (an Undo replaces the objects of its step, whatever the
        // selection counted) is still an old object whose new one takes its place: handed over as a delete and an
        // add, its curve would leave every operation that uses it.
        ON_SimpleArray<CRhinoObject*> olds, news;
        TakeArrivedReplaces(olds, news);
        if (olds.Count() != 0)
            plugIn->NotifyHostObjectsReplaced(doc, m_deselected, olds, news, ON_SimpleArray<CRhinoObject*>());
        CollectSelected(*doc);
        plugIn->UpdateBrowserObjects(doc, m_deselected, m_deleted, m_undeleted, m_added, m_selected);
    }
    m_recording = false;
    m_deleted.Empty();
    m_added.Empty();
    m_undeleted.Empty();
    m_replaced.clear();
    // What a replace left unfinished has just been handed over (a new object never added: its old one as a
    // delete): the replace is over, so the next events are applied again instead of waiting for a select that may
    // never come.
    m_replacePending = false;
    m_expectedCount = 0;
}

void CCommandEventWatcher::TakeArrivedReplaces(ON_SimpleArray<CRhinoObject*>& olds, ON_SimpleArray<CRhinoObject*>& news)
{
    for (auto replace = m_replaced.begin(); replace != m_replaced.end();) {
        const int deleted = m_deleted.Search(replace->first);
        const int added = m_added.Search(replace->second);
        if (deleted < 0 || added < 0) {
            ++replace;
            continue;
        }
        m_deleted.Remove(deleted);
        m_added.Remove(added);
        olds.Append(replace->first);
        news.Append(replace->second);
        replace = m_replaced.erase(replace);
    }
}

void CCommandEventWatcher::ApplyReplace(CRhinoDoc& doc)
{
    m_expectedCount = 0;
    ON_SimpleArray<CRhinoObject*> olds, news;
    TakeArrivedReplaces(olds, news);
    if (!m_recording) {
        // Nothing hands the other objects over later: a deleted one goes with the replaces, as a delete.
        for (int i = 0; i < m_deleted.Count(); ++i) olds.Append(m_deleted[i]);
        m_deleted.Empty();
        m_added.Empty();
        m_replaced.clear();
    }
    if (CKestrovaPlugIn* plugIn = CKestrovaPlugIn::Find())
        plugIn->NotifyHostObjectsReplaced(&doc, m_deselected, olds, news, m_selected);
    m_deselected.Empty();
    m_selected.Empty();
}

bool CCommandEventWatcher::CheckBusy()
{
    if (!KRTIsOperationRunning()) return false;
    AfxMessageBox(KESTROVA_WAIT_MESSAGE, MB_OK);
    RhinoApp().RunScript(L"!", 1);
    return true;
}

void CCommandEventWatcher::ResyncAllObjects()
{
    StartRecording();
    CRhinoDoc* doc = RhinoApp().ActiveDoc();
    if (doc != nullptr) {
        CRhinoObjectIterator it(*doc, CRhinoObjectIterator::normal_or_locked_objects,
                                CRhinoObjectIterator::active_objects);
        it.EnableVisibleFilter(true);
        for (CRhinoObject* object = it.First(); object != nullptr; object = it.Next()) {
            if (IsPhantom(*object)) continue;
            m_added.Append(object);
            if (object->IsSelected() > 0) m_selected.Append(object);
        }
        if (CKestrovaPlugIn* plugIn = CKestrovaPlugIn::Find())
            plugIn->UpdateBrowserObjectsAfterOpen(doc, m_deselected, m_deleted, m_undeleted, m_added, m_selected);
    }
    StartRecording();
}

// ---- Documents ----

void CCommandEventWatcher::OnNewDocument(CRhinoDoc&)
{
    m_replacePending = false;
    StartRecording();
    m_undoRedo = 0;
    m_expectedCount = 0;
    ResetForDocument();
}

void CCommandEventWatcher::OnBeginOpenDocument(CRhinoDoc&, const wchar_t*, bool merge, bool reference)
{
    StartRecording();
    m_opening = 1;
    if (merge || reference) return;
    if (CKestrovaPlugIn* plugIn = CKestrovaPlugIn::Find()) plugIn->m_blockedCommands.Empty();
    ResetForDocument();
}

void CCommandEventWatcher::OnEndOpenDocument(CRhinoDoc& doc, const wchar_t*, bool merge, bool reference)
{
    CKestrovaCmdHandler* handler = CKestrovaCmdHandler::GetInstance();
    if (handler == nullptr || handler->GetModelDataBase() == nullptr) return;
    const ON_3dmUnitsAndTolerances units = doc.Properties().UnitsAndTolerances();
    if (!m_recording) {
        m_opening = 0;
        return;
    }
    if (!SupportedUnits(units.m_unit_system)) {
        // The objects read stay recorded (and the opening flag set): the next command's end applies them.
        ShowUnitsNotSupported();
        return;
    }
    m_deselected.Empty();
    CollectSelected(doc);
    if (CKestrovaPlugIn* plugIn = CKestrovaPlugIn::Find())
        plugIn->UpdateBrowserObjectsAfterOpen(&doc, m_deselected, m_deleted, m_undeleted, m_added, m_selected);
    m_recording = false;
    m_deleted.Empty();
    m_added.Empty();
    m_undeleted.Empty();
    if (!merge && !reference) {
        handler->RebindObjectIds();
        if (handler->regenOnLoad != 0) Broadcast(HINT_DOCUMENT_OPENED);
    }
    m_opening = 0;
}

void CCommandEventWatcher::OnBeginSaveDocument(CRhinoDoc&, const wchar_t*, bool) {}

void CCommandEventWatcher::OnEndSaveDocument(CRhinoDoc&, const wchar_t*, bool) {}

// ---- Commands ----

void CCommandEventWatcher::OnBeginCommand(const CRhinoCommand& command, const CRhinoCommandContext&)
{
    const wchar_t* name = EnglishName(command);
    CKestrovaPlugIn* plugIn = CKestrovaPlugIn::Find();
    if (plugIn != nullptr) {
        for (int i = 0; i < plugIn->m_blockedCommands.Count(); ++i) {
            if (!SameWithoutCase(plugIn->m_blockedCommands[i], name)) continue;
            RhinoApp().RunScript(L"!", 1);
            if (CheckBusy()) return;
            break;
        }
    }
    const std::wstring lower = Lower(name);
    if (lower == L"kestrova") return;
    const bool undoRedo = lower == L"undo" || lower == L"redo";
    m_undoRedo = undoRedo ? 1 : 0;
    if (CKdrDoc* document = CKdrDoc::GetInstance()) document->SetUndoRedoFlag(undoRedo);
    if (ChangesUnits(name))
        if (CRhinoDoc* doc = RhinoApp().ActiveDoc()) m_units = doc->Properties().UnitsAndTolerances();
    // An opening that stopped at unsupported units left its objects recorded: this command's end applies
    // them, so its start keeps them.
    if (!(m_recording && m_opening != 0)) StartRecording();
    if (plugIn != nullptr && RhinoApp().InCommand(false)) plugIn->EnterBusyState();
    if (undoRedo) {
        const bool redo = lower == L"redo";
        if (KRTIsOperationRunning() && CProjectStep::NextIsPlugInStep(redo)) {
            // An open sheet edits a copy of an operation that the step may change or take out: the step waits until
            // the sheet is closed, and the user is told why.
            AFX_MANAGE_STATE(AfxGetStaticModuleState());
            AfxMessageBox(IDS_OPERATION_RUNNING, MB_OK);
            RhinoApp().RunScript(L"!", 1);
        } else if (!GuardAllowsUndoStep(redo)) {
            RhinoApp().RunScript(L"!", 1);
        }
        return;
    }
    if (lower == L"delete" && !GuardAllowsDeleteCommand()) {
        RhinoApp().RunScript(L"!", 1);
        return;
    }
    // What each operation computes from now: the command's end tells which curves it deleted or changed.
    m_curvesUsed.clear();
    if (CROpman* manager = Manager())
        for (Rop* op : manager->Order()) m_curvesUsed.emplace_back(op, CROpman::CurveHosts(*op));
}

void CCommandEventWatcher::FollowChangedCurves(const wchar_t* command)
{
    CROpman* manager = Manager();
    std::vector<Rop*> changed;
    for (const auto& [op, hosts] : m_curvesUsed)
        if (manager != nullptr && manager->ContainsOperation(op) && CROpman::CurveHosts(*op) != hosts)
            changed.push_back(op);
    m_curvesUsed.clear();
    if (changed.empty()) return;
    CKestrovaCmdHandler* handler = CKestrovaCmdHandler::GetInstance();
    Rop* current = handler != nullptr ? handler->GetCurrentOperation() : nullptr;
    // Part of the command's own record: its Undo gives the curves and the grids back together, and whatever a
    // Generate made from the changed curves since goes with them.
    auto* step = new CProjectStep(command);
    std::vector<Rop*> computing, projects;
    for (Rop* op : changed) {
        step->TakeGrid(op);
        // A sweep or a puff left without curves has nothing to compute; a relief without containment curves is
        // the whole picture. An operation of a project without a grid (read and not generated) waits for it; one
        // whose project has a grid, generated or not, is computed into it, as the document saved now opens.
        Rop* project = manager->FindProject(op);
        if ((op->type != ROP_RELIEF && CROpman::CurvesUsed(*op) == 0) || project == nullptr || project->grid == nullptr)
            continue;
        computing.push_back(op);
        if (std::find(projects.begin(), projects.end(), project) == projects.end()) projects.push_back(project);
    }
    // Their projects' grids without them first, which is quick: the display mesh a run's worker makes of its grid as
    // the run leaves it is then the one the project shows at the end (unless an operation after it in the project
    // combines differently), and is not made again here.
    for (Rop* project : projects) manager->CombineProjectGrid(project);
    // Under the progress dialog, as Generate computes. The change stays made whatever Abort stops: the operation
    // stopped, and those after it, are left not computed until they are generated, and Undo takes the change back
    // with their grids from before it.
    bool aborted = false;
    for (Rop* op : computing) {
        if (aborted) {
            op->stopped = 1;
            continue;
        }
        Rop* computed = op;
        aborted = manager->RunWithProgress(&computed) == KRT_ERR_ABORTED;
    }
    CProjectStep::Keep(step, true, current);
}

void CCommandEventWatcher::OnEndCommand(const CRhinoCommand& command, const CRhinoCommandContext&,
                                        CRhinoCommand::result)
{
    const wchar_t* name = EnglishName(command);
    const std::wstring lower = Lower(name);
    if (CKdrDoc* document = CKdrDoc::GetInstance()) document->SetUndoRedoFlag(false);
    CKestrovaPlugIn* plugIn = CKestrovaPlugIn::Find();
    CRhinoDoc* doc = RhinoApp().ActiveDoc();
    if (ChangesUnits(name) && doc != nullptr) {
        const ON_3dmUnitsAndTolerances units = doc->Properties().UnitsAndTolerances();
        CKestrovaCmdHandler* handler = CKestrovaCmdHandler::GetInstance();
        if (SupportedUnits(units.m_unit_system)) {
            if (units.m_unit_system != m_units.m_unit_system && handler != nullptr) {
                bool switched = true;
                if (m_units.m_unit_system == ON::millimeters)
                    handler->SetUnitsInches();
                else if (m_units.m_unit_system == ON::inches)
                    handler->SetUnitsMillimetres();
                else
                    switched = false;
                if (switched) Broadcast(HINT_REBUILD_TREES);
            }
        } else {
            ShowUnitsNotSupported();
            m_curvesUsed.clear();
            if (handler != nullptr) handler->ResetOperations();
            // The host lets a watcher be unregistered from inside its own event.
            if (plugIn != nullptr) plugIn->OnUnloadPlugIn();
            Broadcast(HINT_REBUILD_TREES);
            Broadcast(HINT_REDRAW);
        }
        m_units = units;
    }
    if (lower == L"open")
        if (CKdrDoc* document = CKdrDoc::GetInstance()) document->SetViewsWireframe(false);
    FlushObjectChanges();
    // The steps an Undo or Redo runs hold what the operations lost or gained by them.
    if (m_undoRedo == 0) FollowChangedCurves(name);
    m_curvesUsed.clear();
    Broadcast(HINT_OBJECTS_MODIFIED);
    if (plugIn != nullptr) plugIn->LeaveBusyState();
    // What the objects an Undo or Redo brought back or took made the plug-in compute is that step's own.
    m_undoRedo = 0;
}

// ---- Objects ----

void CCommandEventWatcher::OnAddObject(CRhinoDoc& doc, CRhinoObject& object)
{
    if (IsPhantom(object)) return;
    if (m_replacePending || m_recording) {
        m_added.Append(&object);
        if (m_expectedCount == 1 && m_deselected.Count() == 0) {
            m_replacePending = false;
            if (m_deleted.Count() == 1 && m_added.Count() == 1) ApplyReplace(doc);
        }
        return;
    }
    if (CKestrovaPlugIn* plugIn = CKestrovaPlugIn::Find())
        plugIn->NotifyHostObjectEvent(&doc, m_opening ? 2 : 1, &object);
    if (MDataBase* db = ModelDataBase()) db->NotifyHostObjectAdded(&object);
}

void CCommandEventWatcher::OnDeleteObject(CRhinoDoc& doc, CRhinoObject& object)
{
    if (IsPhantom(object)) return;
    if (m_replacePending || m_recording) {
        m_deleted.Append(&object);
        return;
    }
    if (CKestrovaPlugIn* plugIn = CKestrovaPlugIn::Find()) plugIn->NotifyHostObjectEvent(&doc, 3, &object);
    if (MDataBase* db = ModelDataBase()) db->NotifyHostObjectDeleting(&object);
}

void CCommandEventWatcher::OnReplaceObject(CRhinoDoc& doc, CRhinoObject& old_object, CRhinoObject& new_object)
{
    // The phantoms' events are passed over: a replace of one would wait for a delete and an add that are.
    if (IsPhantom(old_object) || IsPhantom(new_object)) return;
    m_replacePending = true;
    m_replaced.emplace_back(&old_object, &new_object);
    if (m_deleted.Count() != 0 || m_added.Count() != 0) return;
    int count = 0;
    CRhinoObjectIterator it(doc, CRhinoObjectIterator::normal_or_locked_objects, CRhinoObjectIterator::active_objects);
    it.EnableSelectedObjectFilter(true);
    for (CRhinoObject* object = it.First(); object != nullptr; object = it.Next())
        if (!IsPhantom(*object) && object->Geometry() != nullptr) ++count;
    m_expectedCount = count != 0 ? count : 1;
    m_deselected.Empty();
    m_selected.Empty();
    m_deleted.Empty();
    m_added.Empty();
}

void CCommandEventWatcher::OnUnDeleteObject(CRhinoDoc& doc, CRhinoObject& object)
{
    if (IsPhantom(object)) return;
    if (m_recording) {
        m_undeleted.Append(&object);
        return;
    }
    if (CKestrovaPlugIn* plugIn = CKestrovaPlugIn::Find()) plugIn->NotifyHostObjectEvent(&doc, 4, &object);
}

void CCommandEventWatcher::OnPurgeObject(CRhinoDoc&, CRhinoObject& object)
{
    if (MDataBase* db = ModelDataBase()) db->OnHostObjectPurged(&object);
    for (ON_SimpleArray<CRhinoObject*>* list : {&m_deselected, &m_selected, &m_deleted, &m_added, &m_undeleted})
        for (int i = list->Count(); i-- > 0;)
            if ((*list)[i] == &object) list->Remove(i);
    // A replace naming it can no longer be paired: its address may be given to a new object.
    std::erase_if(m_replaced, [&object](const auto& replace) {
        return replace.first == &object || replace.second == &object;
    });
}

void CCommandEventWatcher::UndoEvent(CRhinoDoc&, undo_event, unsigned int) { CProjectStep::KeepWithinShare(); }

// ---- Selection ----

void CCommandEventWatcher::OnSelectObject(CRhinoDoc& doc, const CRhinoObject& object)
{
    if (CKdrDoc::GetInstance()->IsSelectingInHost()) return;
    if (IsPhantom(object)) {
        if (object.IsSelected() > 0) object.Select(false, true, true, false);
        return;
    }
    // The lists hold the host's objects as its other events hand them over.
    auto& host = const_cast<CRhinoObject&>(object);
    if (m_replacePending) {
        m_selected.Append(&host);
        m_replacePending = false;
        if (m_deleted.Count() == m_expectedCount && m_added.Count() == m_expectedCount) ApplyReplace(doc);
        return;
    }
    if (m_recording) {
        m_selected.Append(&host);
        return;
    }
    if (CKestrovaPlugIn* plugIn = CKestrovaPlugIn::Find()) plugIn->NotifyHostObjectEvent(&doc, 5, &host);
}

void CCommandEventWatcher::OnSelectObjects(CRhinoDoc& doc, const ON_SimpleArray<const CRhinoObject*>& objects)
{
    if (CKdrDoc::GetInstance()->IsSelectingInHost()) return;
    for (int i = 0; i < objects.Count(); ++i)
        if (objects[i] != nullptr && IsPhantom(*objects[i]) && objects[i]->IsSelected() > 0)
            objects[i]->Select(false, true, true, false);
    if (CKestrovaPlugIn* plugIn = CKestrovaPlugIn::Find()) plugIn->NotifyHostSelectionEvent(&doc, 9, objects);
}

void CCommandEventWatcher::OnDeselectObject(CRhinoDoc& doc, const CRhinoObject& object)
{
    if (CKdrDoc::GetInstance()->IsSelectingInHost() || IsPhantom(object)) return;
    auto& host = const_cast<CRhinoObject&>(object);
    if (m_replacePending || m_recording) {
        m_deselected.Append(&host);
        return;
    }
    if (CKestrovaPlugIn* plugIn = CKestrovaPlugIn::Find()) plugIn->NotifyHostObjectEvent(&doc, 6, &host);
}

void CCommandEventWatcher::OnDeselectObjects(CRhinoDoc& doc, const ON_SimpleArray<const CRhinoObject*>& objects)
{
    if (CKdrDoc::GetInstance()->IsSelectingInHost()) return;
    if (CKestrovaPlugIn* plugIn = CKestrovaPlugIn::Find()) plugIn->NotifyHostSelectionEvent(&doc, 10, objects);
}

void CCommandEventWatcher::OnDeselectAllObjects(CRhinoDoc& doc, int)
{
    if (CKdrDoc::GetInstance()->IsSelectingInHost()) return;
    if (CKestrovaPlugIn* plugIn = CKestrovaPlugIn::Find())
        plugIn->NotifyHostSelectionEvent(&doc, 11, ON_SimpleArray<const CRhinoObject*>());
}

// ---- Attributes and layers ----

void CCommandEventWatcher::OnModifyObjectAttributes(CRhinoDoc& doc, CRhinoObject& object,
                                                    const CRhinoObjectAttributes& old_attributes)
{
    if (IsPhantom(object)) return;
    if (CKestrovaPlugIn* plugIn = CKestrovaPlugIn::Find())
        plugIn->NotifyHostObjectAttributes(&doc, &object, old_attributes);
}

void CCommandEventWatcher::LayerTableEvent(layer_event event, const CRhinoLayerTable& layer_table, int layer_index,
                                           const ON_Layer* old_settings)
{
    if (CKestrovaPlugIn* plugIn = CKestrovaPlugIn::Find())
        plugIn->NotifyHostLayerEvent(RhinoApp().ActiveDoc(), event, layer_table, layer_index, old_settings);
}

// ---- Views ----

void CCommandEventWatcher::OnCreateView(CRhinoView*)
{
    if (CPlugInEnvironment* environment = CPlugInEnvironment::GetInstance()) environment->UpdateViewCallbacks();
}
