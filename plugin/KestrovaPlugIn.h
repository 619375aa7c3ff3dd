#pragma once
// The plug-in object: the one object through which the host knows the
// plug-in, a static object of the library, which the host finds while it
// loads the library. Every other part of the plug-in reaches it through
// GetInstance, and the document's change broadcast reaches the browser
// through it (UpdateBrowser).

#include "platform/opennurbs/ON_wString.h"
#include "platform/rhino/CRhinoPlugIn.h"
#include "platform/win32/registry.h"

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

    // Hooks around the life of a parameter sheet and around host commands; nothing happens in them.
    void EnterBusyState();
    void LeaveBusyState();

    // The docked browser (the browser's own bar class once made, reached as its control bar: the views ask only
    // whether it shows); null until the load hook makes it.
    CControlBar* m_browserBar = nullptr;

private:
    // The browser bar `m_browserBar` names while its window lives; null otherwise.
    CControlBar* BrowserBar() const;

    static CKestrovaPlugIn* s_constructed; // the object once constructed, until destroyed
    ON_wString m_version;
};
