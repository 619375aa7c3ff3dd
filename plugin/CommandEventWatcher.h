#pragma once
// The plug-in's one watcher of the host, embedded in the plug-in object: the
// load registers and enables it, the unload disables and unregisters it.
// Through it the plug-in learns what happens in the host: the objects a host
// command adds, deletes, replaces or undeletes are collected while the
// command runs (recording) and handed to the browser when it ends; outside
// commands each object event is handed over at once.
//
// The host's objects in the lists are not owned: they are the document's.

#include "platform/opennurbs/ON_3dmUnitsAndTolerances.h"
#include "platform/opennurbs/ON_SimpleArray.h"
#include "platform/rhino/CRhinoEventWatcher.h"

class CRhinoObject;

class CCommandEventWatcher : public CRhinoEventWatcher {
public:
    // Every list empty, both flags and the expected count zero, not recording.
    CCommandEventWatcher();
    ~CCommandEventWatcher() override;

private:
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
    // The document's units and tolerances remembered at the start of an options command.
    ON_3dmUnitsAndTolerances m_units;
    // Set while the host's Undo or Redo runs.
    unsigned char m_undoRedo = 0;
    // Set from the start of opening a document to its end.
    unsigned char m_opening = 0;
};
