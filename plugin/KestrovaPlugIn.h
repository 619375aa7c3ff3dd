#pragma once
// The plug-in object: the one object through which the host knows the
// plug-in, a static object of the library, which the host finds while it
// loads the library. Every other part of the plug-in reaches it through
// GetInstance, and the document's change broadcast reaches the browser
// through it (UpdateBrowser).

#include "platform/opennurbs/ON_ClassArray.h"
#include "platform/opennurbs/ON_SimpleArray.h"
#include "platform/opennurbs/ON_wString.h"
#include "platform/rhino/CRhinoPlugIn.h"
#include "plugin/CommandEventWatcher.h"

class CBrowserControlBar;
class CBrowserControlBarDlg;
class CControlBar;
class CRhinoDoc;
class CRhinoLayerTable;
class CRhinoObject;
class ON_3dmObjectAttributes;
class ON_Layer;

class CKestrovaPlugIn : public CRhinoUtilityPlugIn {
public:
    CKestrovaPlugIn();
    ~CKestrovaPlugIn() override;

    // The one plug-in object.
    static CKestrovaPlugIn& GetInstance();
    // The plug-in object when the library holds it, else null: what only passes news on to the plug-in (the
    // document's broadcast) asks this, so that it never brings the object into a library that has a plug-in
    // object of its own.
    static CKestrovaPlugIn* Find();

    // {900B004D-582D-44B7-A17E-E9DC3504DCF0}.
    ON_UUID PlugInID() const override;
    // "Kestrova".
    const wchar_t* PlugInName() const override;
    // The build stamp: the build date and time, "Mar 27 2007  10:14:09".
    const wchar_t* PlugInVersion() const override;

    // ---- The browser ----
    // The browser bar's client dialog; null while there is no bar.
    CBrowserControlBarDlg* GetBrowserDlg() const;
    // One broadcast of the document (sender, hint, hint object), for the browser bar; it ends here while
    // there is no bar.
    void UpdateBrowser(void* sender, int hint, void* object);
    // True when the host's main frame window exists and the bar is not null, its window exists and is visible;
    // asked in the host's module state.
    bool IsControlBarVisible(CControlBar* bar) const;

    // Hooks around the life of a parameter sheet and around host commands; nothing happens in them.
    void EnterBusyState();
    void LeaveBusyState();

    // ---- Host objects, from the watcher to the browser ----
    // Each calls the browser bar's operation of the same role (SyncObjects, SyncObjectsAfterOpen,
    // OnHostObjectEvent, OnHostSelectionEvent, OnHostObjectsReplaced, OnHostObjectAttributes, OnHostLayerEvent)
    // with its arguments unchanged; nothing while there is no bar.
    void UpdateBrowserObjects(CRhinoDoc* doc, const ON_SimpleArray<CRhinoObject*>& deselected,
                              const ON_SimpleArray<CRhinoObject*>& deleted, const ON_SimpleArray<CRhinoObject*>& undeleted,
                              const ON_SimpleArray<CRhinoObject*>& added, const ON_SimpleArray<CRhinoObject*>& selected);
    void UpdateBrowserObjectsAfterOpen(CRhinoDoc* doc, const ON_SimpleArray<CRhinoObject*>& deselected,
                                       const ON_SimpleArray<CRhinoObject*>& deleted,
                                       const ON_SimpleArray<CRhinoObject*>& undeleted,
                                       const ON_SimpleArray<CRhinoObject*>& added,
                                       const ON_SimpleArray<CRhinoObject*>& selected);
    void NotifyHostObjectEvent(CRhinoDoc* doc, int kind, CRhinoObject* object);
    void NotifyHostSelectionEvent(CRhinoDoc* doc, int kind, const ON_SimpleArray<const CRhinoObject*>& objects);
    void NotifyHostObjectsReplaced(CRhinoDoc* doc, const ON_SimpleArray<CRhinoObject*>& deselected,
                                   const ON_SimpleArray<CRhinoObject*>& deleted, const ON_SimpleArray<CRhinoObject*>& added,
                                   const ON_SimpleArray<CRhinoObject*>& selected);
    void NotifyHostObjectAttributes(CRhinoDoc* doc, CRhinoObject* object, const ON_3dmObjectAttributes& old_attributes);
    void NotifyHostLayerEvent(CRhinoDoc* doc, int event, const CRhinoLayerTable& layer_table, int layer_index,
                              const ON_Layer* old_settings);

    // Host command names the watcher cancels, compared without regard to case; emptied when a document is
    // opened, filled by nothing.
    ON_ClassArray<ON_wString> m_blockedCommands;

    // The docked browser (the browser's own bar class once made, reached as its control bar: the views ask only
    // whether it shows); null until the load hook makes it.
    CControlBar* m_browserBar = nullptr;

    // The plug-in's watcher of the host: registered and enabled by the load, disabled and unregistered by the
    // unload.
    CCommandEventWatcher m_eventWatcher;

private:
    // The browser bar `m_browserBar` names while its window lives; null otherwise.
    CControlBar* BrowserBar() const;

    static CKestrovaPlugIn* s_constructed; // the object once constructed, until destroyed
    ON_wString m_version;
};
