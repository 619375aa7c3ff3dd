#pragma once
// Watchers of what happens in the host. Registered, enabled watchers get each
// event in registration order; a callback may register, disable or unregister
// watchers (itself included): dispatch runs over the watchers registered when
// the event began and skips those gone or disabled since.

#include "platform/opennurbs/ON_SimpleArray.h"
#include "platform/rhino/CRhinoCommand.h"

class CRhinoDoc;
class CRhinoLayerTable;
class CRhinoObject;
class CRhinoObjectAttributes;
class CRhinoView;
class ON_Layer;

class CRhinoEventWatcher {
public:
    // What happened to a layer.
    enum layer_event : int {
        layer_added = 0,
        layer_deleted = 1,
        layer_undeleted = 2,
        layer_modified = 3,
        layer_sorted = 4,
        current_layer = 5,
    };
    // What happened to the document's undo history: a record closed with changes and kept (a record with none is
    // dropped unannounced), the newest record undone, the newest undone record redone. Each comes once the
    // record's changes (and their events) are all made.
    enum undo_event : int {
        end_recording = 2,
        end_undo = 4,
        end_redo = 6,
    };

    CRhinoEventWatcher();
    // Unregisters.
    virtual ~CRhinoEventWatcher();
    CRhinoEventWatcher(const CRhinoEventWatcher&) = delete;
    CRhinoEventWatcher& operator=(const CRhinoEventWatcher&) = delete;

    // Joins the end of the watcher list (enabled); nothing when registered already.
    void Register();
    // Leaves the list.
    void UnRegister();
    void Enable(bool enable = true);
    bool IsEnabled() const;
    bool IsRegistered() const;

    virtual void OnCloseDocument(CRhinoDoc& doc);
    virtual void OnNewDocument(CRhinoDoc& doc);
    virtual void OnBeginOpenDocument(CRhinoDoc& doc, const wchar_t* filename, bool merge, bool reference);
    virtual void OnEndOpenDocument(CRhinoDoc& doc, const wchar_t* filename, bool merge, bool reference);
    virtual void OnBeginSaveDocument(CRhinoDoc& doc, const wchar_t* filename, bool export_selected);
    virtual void OnEndSaveDocument(CRhinoDoc& doc, const wchar_t* filename, bool export_selected);
    virtual void OnBeginCommand(const CRhinoCommand& command, const CRhinoCommandContext& context);
    virtual void OnEndCommand(const CRhinoCommand& command, const CRhinoCommandContext& context,
                              CRhinoCommand::result result);
    virtual void OnAddObject(CRhinoDoc& doc, CRhinoObject& object);
    virtual void OnDeleteObject(CRhinoDoc& doc, CRhinoObject& object);
    virtual void OnReplaceObject(CRhinoDoc& doc, CRhinoObject& old_object, CRhinoObject& new_object);
    virtual void OnUnDeleteObject(CRhinoDoc& doc, CRhinoObject& object);
    // A deleted object leaves the document for good (no undo or redo record can bring it back any more): it is
    // freed once every watcher has heard, so nothing may keep a pointer to it.
    virtual void OnPurgeObject(CRhinoDoc& doc, CRhinoObject& object);
    virtual void OnSelectObject(CRhinoDoc& doc, const CRhinoObject& object);
    virtual void OnSelectObjects(CRhinoDoc& doc, const ON_SimpleArray<const CRhinoObject*>& objects);
    virtual void OnDeselectObject(CRhinoDoc& doc, const CRhinoObject& object);
    virtual void OnDeselectObjects(CRhinoDoc& doc, const ON_SimpleArray<const CRhinoObject*>& objects);
    virtual void OnDeselectAllObjects(CRhinoDoc& doc, int count);
    virtual void OnModifyObjectAttributes(CRhinoDoc& doc, CRhinoObject& object,
                                          const CRhinoObjectAttributes& old_attributes);
    virtual void LayerTableEvent(layer_event event, const CRhinoLayerTable& layer_table, int layer_index,
                                 const ON_Layer* old_settings);
    virtual void UndoEvent(CRhinoDoc& doc, undo_event type, unsigned int undo_record_sn);
    // The document asked for a redraw (CRhinoDoc::Redraw), in order with the other events.
    virtual void OnDocumentRedraw(CRhinoDoc& doc);
    // A view was opened on a document, whenever that happens: also after every plug-in has loaded, as the
    // host's own views are opened at its start.
    virtual void OnCreateView(CRhinoView* view);

private:
    bool m_enabled = true;
};

// Calls the event on every registered, enabled watcher in registration order (see above).
template <typename Call>
void RhinoDispatchEvent(Call call);

namespace rhino_detail {
// The watchers registered now, in order.
ON_SimpleArray<CRhinoEventWatcher*> RegisteredWatchers();
} // namespace rhino_detail

template <typename Call>
void RhinoDispatchEvent(Call call)
{
    const ON_SimpleArray<CRhinoEventWatcher*> snapshot = rhino_detail::RegisteredWatchers();
    for (int i = 0; i < snapshot.Count(); ++i) {
        CRhinoEventWatcher* watcher = snapshot[i];
        if (watcher->IsRegistered() && watcher->IsEnabled()) call(*watcher);
    }
}
