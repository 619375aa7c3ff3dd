#pragma once
// The plug-in object: the one object through which the host knows the
// plug-in, a static object of the library, which the host finds while it
// loads the library. Every other part of the plug-in reaches it through
// GetInstance, and the document's change broadcast reaches the browser
// through it (UpdateBrowser).
//
// The load hook makes the plug-in's face in the host: its menu, the docked
// browser, its settings, its watcher and its draw callbacks; the unload hook
// takes them back in its own order and writes the settings. The browser's
// window is the host's: the plug-in shows and hides it, never deletes it.

#include "platform/mfc/CMenu.h"
#include "platform/opennurbs/ON_3dmUnitsAndTolerances.h"
#include "platform/opennurbs/ON_ClassArray.h"
#include "platform/opennurbs/ON_SimpleArray.h"
#include "platform/opennurbs/ON_wString.h"
#include "platform/rhino/CRhinoPlugIn.h"
#include "platform/win32/registry.h"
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

    // ---- Load and unload ----
    // In the plug-in's module state: the language library, the splash, the menu, the browser bar docked on the
    // left, the settings from the plug-in's registry key, the welcome window when the start-up value is 0, the
    // watcher, the draw callbacks of the open views, then the bar shown. Whatever of it fails, the load goes on:
    // the answer is the host's base load's.
    bool OnLoadPlugIn() override;
    // In the caller's module state: the menu out, the settings written, the browser hidden, the watcher disabled
    // and unregistered, the host's base unload, then the bar no longer counted as made.
    void OnUnloadPlugIn() override;
    // 1: loaded when the host starts.
    int PlugInLoadTime() override;

    // ---- The plug-in menu ----
    // Loads menu 6000 from the current resources (a language's first) and puts its pop-up into the host's
    // menu bar; the host's answer.
    bool InsertPlugInMenu();
    // Takes the pop-up out of the host's menu bar; the menu itself is kept.
    void RemovePlugInMenu();

    // ---- The browser ----
    // The browser bar's client dialog; null while there is no bar.
    CBrowserControlBarDlg* GetBrowserDlg() const;
    // One broadcast of the document (sender, hint, hint object), for the browser bar; it ends here while
    // there is no bar.
    void UpdateBrowser(void* sender, int hint, void* object);
    // True when the host's main frame window exists and the bar is not null, its window exists and is visible;
    // asked in the host's module state.
    bool IsControlBarVisible(CControlBar* bar) const;
    // Hides a visible bar (after broadcasting 2013, so that the trees select their roots) and shows a hidden
    // one; nothing unless the host's main frame and the bar's window exist. In the host's module state.
    void ToggleBrowser(CControlBar* bar);
    // Hides the browser bar under the same conditions.
    void HideBrowser();
    // Shows or hides the browser bar under the same conditions.
    void SetBrowserVisible(bool visible);
    // Shows the browser bar; when the active document's units are neither millimetres nor inches, or not the
    // units the browser last saw (`m_browserUnits`), says so (62613) and empties the projects (hint 6). Then
    // reads every host object into the model again, rebinds the stored ids and redraws (hint 0).
    void CheckUnitsOnShow();
    // Opens the welcome window (template 6006), modeless, centred, without a parent; it deletes itself.
    void ShowWelcomeWindow();

    // ---- The language ----
    // Loads the language library of the user's language, the file "KestrovaResource" + the locale's
    // three-letter abbreviation (LOCALE_SABBREVLANGNAME, "DEU") + ".dll" in the plug-in's folder, and makes it
    // the resource handle of the plug-in's module state: strings, menus, dialog templates, tool bars and
    // bitmaps are then looked up there first, then in the plug-in's own resources. Without the file, or
    // without a folder (a plug-in the host did not load), nothing changes and nothing is shown; a malformed
    // file is refused with its line on standard error. Loaded again, the file is counted, not read again.
    void LoadResourceLibrary();

    // ---- The plug-in menu's hooks ----
    // One of the plug-in's pop-ups opens (`wparam` the pop-up, `lparam` WM_INITMENUPOPUP's second parameter):
    // unless it is a window's system menu, Browser is checked exactly while the browser bar shows.
    void OnInitPlugInMenuPopups(WPARAM wparam, LPARAM lparam) override;
    // Runs the item `wparam` names: Help Topics (the help file, only when it exists), Getting Started (the
    // welcome window), Website, Browser (shows or hides the bar), Unload, About; any other id nothing. Always
    // true.
    bool OnPlugInMenuCommand(WPARAM wparam) override;
    // The Unload item: asks 62620 with OK and Cancel; on OK removes the host's registration, hides the browser,
    // takes the menu out, takes the current operations out of the operations manager's list and frees them,
    // and rebuilds the trees (hint 6). The watcher stays and the library stays loaded.
    void UnloadCommand();
    // The active document's units and tolerances as they were when the Browser item last hid the bar.
    ON_3dmUnitsAndTolerances m_browserUnits;

    // ---- Unregistration (the Unload menu item) ----
    // Removes the host's registration key of the plug-in, so that the host no longer loads it at its next start:
    // reads the host's "MostRecent" (read rights only) and deletes exactly the plug-in's key with its sub-keys.
    // Each registry step is tried five times, 500 ms apart; when the registry cannot be read, or "MostRecent"
    // names no installation, shows message 62633, deletes nothing and answers 1. Otherwise 0, whether or not the
    // key could be deleted (a missing or undeletable key shows 62632).
    int RemoveRegistration();
    // Deletes the value `valueName` of the key `subKey` below `parent`, or with a null name that key and all its
    // sub-keys, deepest first; true when deleted. A key that cannot be opened or deleted shows message 62632.
    // `parent` stays open.
    bool DeleteRegistryTree(LPCWSTR subKey, LPCWSTR valueName, HKEY parent);

    // ---- The projects in the host document ----
    // Whether the document being written gets the plug-in's chunk: not without the browser or without a project,
    // never for a geometry-only write (mode 6), always for a version-3 file (mode 7, which marks the older form),
    // otherwise unless only the selected objects are written (mode 0).
    bool CallWriteDocument(const CRhinoFileWriteOptions& options) override;
    // Notes the older form for a version-3 file and makes sure the document singleton exists; true.
    bool NoteWriteOptions(const CRhinoFileWriteOptions& options) override;
    // Writes the chunk: its version as two integers, (1, 5), or (1, 0) with 8-bit texts for a version-3 file,
    // then every operation. False at the first write that fails, so the host keeps the old file.
    bool WriteDocument(CRhinoDoc& doc, ON_BinaryArchive& archive, const CRhinoFileWriteOptions& options) override;
    // Reads the chunk of an opened document (read mode 1): only versions (1, 0) and (1, 5); another one is
    // named in one line, reads nothing, leaves no projects and answers false. From a template (mode 2) the
    // model and the projects are emptied and nothing is read; a merge reads nothing. Nothing without the
    // browser (false).
    bool ReadDocument(CRhinoDoc& doc, ON_BinaryArchive& archive, const CRhinoFileReadOptions& options) override;
    // Frees every operation, brings the units into step with the active document, reads the chunk's
    // operations (the 1.0 reader while the older form is marked) and announces each (hint 2014). The reader's
    // status (KRT_OK on success); the operations read before a failure stay and are announced.
    int ReadProjectData(ON_BinaryArchive& archive);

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

    // The docked browser (the browser's own bar class once made, reached as its control bar: the views ask only
    // whether it shows); null until the load hook makes it.
    CControlBar* m_browserBar = nullptr;
    // 1 while a chunk of the older form (version 1.0, 8-bit texts) is written or read; 0 again when each
    // document hook ends.
    int m_olderFile = 0;
    // True from a load that made the bar until the unload: the host command and the document's data wait on it.
    bool m_barCreated = false;
    // Host commands the watcher cancels; emptied when a document is opened.
    ON_ClassArray<ON_wString> m_blockedCommands;

    // The plug-in's watcher of the host: registered and enabled by the load, disabled and unregistered by the
    // unload.
    CCommandEventWatcher m_eventWatcher;
    // Menu 6000 once the load inserted it.
    CMenu m_menu;

private:
    // The browser bar `m_browserBar` names while its window lives; null otherwise.
    CControlBar* BrowserBar() const;

    static CKestrovaPlugIn* s_constructed; // the object once constructed, until destroyed
    ON_wString m_version;
};
