#pragma once
// The plug-in object: the one object through which the host knows the
// plug-in, a static object of the library, which the host finds while it
// loads the library. Every other part of the plug-in reaches it through
// GetInstance, and the document's change broadcast reaches the browser
// through it (UpdateBrowser).

#include "platform/opennurbs/ON_wString.h"
#include "platform/rhino/CRhinoPlugIn.h"
#include "plugin/CommandEventWatcher.h"

class CBrowserControlBar;
class CBrowserControlBarDlg;
class CControlBar;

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

    // ---- The language ----
    // Loads the language library of the user's language, the file "KestrovaResource" + the locale's
    // three-letter abbreviation (LOCALE_SABBREVLANGNAME, "DEU") + ".dll" in the plug-in's folder, and makes it
    // the resource handle of the plug-in's module state: strings, menus, dialog templates, tool bars and
    // bitmaps are then looked up there first, then in the plug-in's own resources. Without the file, or
    // without a folder (a plug-in the host did not load), nothing changes and nothing is shown; a malformed
    // file is refused with its line on standard error. Loaded again, the file is counted, not read again.
    void LoadResourceLibrary();

    // Hooks around the life of a parameter sheet and around host commands; nothing happens in them.
    void EnterBusyState();
    void LeaveBusyState();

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
