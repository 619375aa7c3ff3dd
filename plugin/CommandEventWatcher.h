#pragma once
// The plug-in's one watcher of the host, embedded in the plug-in object: the
// load registers and enables it, the unload disables and unregisters it.
// Through it the plug-in learns what happens in the host: the objects a host
// command adds, deletes, replaces or undeletes are collected while the
// command runs (recording) and handed to the browser when it ends; outside
// commands each object event is handed over at once.
//
// The host's objects in the lists are not owned: they are the document's.

#include <utility>
#include <vector>

#include "platform/opennurbs/ON_3dmUnitsAndTolerances.h"
#include "platform/opennurbs/ON_SimpleArray.h"
#include "platform/rhino/CRhinoEventWatcher.h"

class CRhinoObject;
struct Rop;

class CCommandEventWatcher : public CRhinoEventWatcher {
public:
    // Every list empty, both flags and the expected count zero, not recording.
    CCommandEventWatcher();
    ~CCommandEventWatcher() override;

    // Empties the deleted, added, undeleted, selected and deselected lists and starts recording.
    void StartRecording();
    // While recording: the selected list rebuilt from the host's selection, every list handed to the browser
    // (UpdateBrowserObjects), recording ended and the deleted, added and undeleted lists emptied. Also called
    // by the export after it added objects to the host document.
    void FlushObjectChanges();
    // False while no operation runs; else the wait message is shown, the running host command is cancelled
    // and the answer is true.
    bool CheckBusy();
    // Every visible host object recorded as added and every selected one as selected, handed to the browser as
    // after an opening; recording is restarted before and after.
    void ResyncAllObjects();
    // The units projects can be kept in: millimetres and inches.
    static bool SupportedUnits(ON::unit_system units);
    // Message 62613: the document's units are none the plug-in can work in.
    static void ShowUnitsNotSupported();
    // The plug-in made ready for the document as it now is: the views' draw callbacks made again, and the
    // model and the projects emptied. The load runs it for the document the host already has, as the new and
    // open events do for the next ones.
    static void ResetForDocument();

    // True while host object changes are being collected (tests read it).
    bool IsRecording() const { return m_recording; }

    // ---- The host's events ----
    void OnNewDocument(CRhinoDoc& doc) override;
    void OnBeginOpenDocument(CRhinoDoc& doc, const wchar_t* filename, bool merge, bool reference) override;
    void OnEndOpenDocument(CRhinoDoc& doc, const wchar_t* filename, bool merge, bool reference) override;
    void OnBeginSaveDocument(CRhinoDoc& doc, const wchar_t* filename, bool export_selected) override;
    void OnEndSaveDocument(CRhinoDoc& doc, const wchar_t* filename, bool export_selected) override;
    void OnBeginCommand(const CRhinoCommand& command, const CRhinoCommandContext& context) override;
    void OnEndCommand(const CRhinoCommand& command, const CRhinoCommandContext& context,
                      CRhinoCommand::result result) override;
    void OnAddObject(CRhinoDoc& doc, CRhinoObject& object) override;
    void OnDeleteObject(CRhinoDoc& doc, CRhinoObject& object) override;
    void OnReplaceObject(CRhinoDoc& doc, CRhinoObject& old_object, CRhinoObject& new_object) override;
    void OnUnDeleteObject(CRhinoDoc& doc, CRhinoObject& object) override;
    // The host frees a deleted object for good: the model lets go of it (hearing first of its delete when the
    // lists still hold that), and the lists drop it.
    void OnPurgeObject(CRhinoDoc& doc, CRhinoObject& object) override;
    // A step of the host's history ended (recorded, undone or redone): what its deleted objects keep counts in the
    // memory share with what Undo keeps of the projects (CProjectStep::KeepWithinShare).
    void UndoEvent(CRhinoDoc& doc, undo_event type, unsigned int undo_record_sn) override;
    void OnSelectObject(CRhinoDoc& doc, const CRhinoObject& object) override;
    void OnSelectObjects(CRhinoDoc& doc, const ON_SimpleArray<const CRhinoObject*>& objects) override;
    void OnDeselectObject(CRhinoDoc& doc, const CRhinoObject& object) override;
    void OnDeselectObjects(CRhinoDoc& doc, const ON_SimpleArray<const CRhinoObject*>& objects) override;
    void OnDeselectAllObjects(CRhinoDoc& doc, int count) override;
    void OnModifyObjectAttributes(CRhinoDoc& doc, CRhinoObject& object,
                                  const CRhinoObjectAttributes& old_attributes) override;
    void LayerTableEvent(layer_event event, const CRhinoLayerTable& layer_table, int layer_index,
                         const ON_Layer* old_settings) override;
    // A view opened after the load (the host opens its own after loading the plug-ins) gets its draw callback.
    void OnCreateView(CRhinoView* view) override;

private:
    // The selected list refilled with every selected host object (normal or locked, active) that has geometry.
    void CollectSelected(CRhinoDoc& doc);
    // Hands the replaces whose objects have arrived to the browser, each old object with its own new one, with the
    // deselected and selected lists, and empties those two. While recording, the other deleted and added objects
    // stay for the command's end; otherwise they go with the replaces (a deleted one without a new one is deleted).
    void ApplyReplace(CRhinoDoc& doc);
    // Takes the announced replaces whose old object's delete and new object's add have both arrived out of the
    // replace, deleted and added lists, into `olds` and `news` in the order they were announced.
    void TakeArrivedReplaces(ON_SimpleArray<CRhinoObject*>& olds, ON_SimpleArray<CRhinoObject*>& news);

    // Set by a replace event: the delete and add events that follow belong to the replace.
    bool m_replacePending = false;
    // Host objects deselected while recording or while a replace is pending.
    ON_SimpleArray<CRhinoObject*> m_deselected;
    // Host objects selected while recording; rebuilt from the host's selection when handed over.
    ON_SimpleArray<CRhinoObject*> m_selected;
    // Host objects deleted while recording or while a replace is pending.
    ON_SimpleArray<CRhinoObject*> m_deleted;
    // Host objects added while recording or while a replace is pending.
    ON_SimpleArray<CRhinoObject*> m_added;
    // Host objects undeleted while recording.
    ON_SimpleArray<CRhinoObject*> m_undeleted;
    // From the start of recording until the lists are handed over.
    bool m_recording = false;
    // How many host objects a pending replace is expected to involve.
    int m_expectedCount = 0;
    // The replaces announced and not handed over yet: each old host object with the new one that takes its place.
    // A replace pairs its own two objects, whatever the selection counted for the expected count.
    std::vector<std::pair<CRhinoObject*, CRhinoObject*>> m_replaced;
    // The document's units and tolerances remembered at the start of an options command.
    ON_3dmUnitsAndTolerances m_units;
    // Set while the host's Undo or Redo runs.
    unsigned char m_undoRedo = 0;
    // The host objects behind the curves each listed operation computed from at the start of the running command
    // (CROpman::CurveHosts): one whose list differs at its end lost curves the command deleted, or has curves the
    // command moved or edited.
    std::vector<std::pair<Rop*, std::vector<int>>> m_curvesUsed;
    // The operations whose curves the command now ending (named `command`) deleted or changed, as one step of its
    // record (CProjectStep): one left without curves is not computed and keeps no grid, one that still has some is
    // computed again with them under the progress dialog, and their projects are combined again, as a document saved
    // now would open. An Abort leaves the one it stopped and those after it not computed (Rop::stopped).
    void FollowChangedCurves(const wchar_t* command);
    // Set from the start of opening a document to its end.
    unsigned char m_opening = 0;
};
