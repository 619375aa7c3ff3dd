#pragma once
// The browser: the plug-in's main window, a dock bar of the host docked on
// the left whose client is CBrowserControlBarDlg, a dialog with a tool bar
// on top and a tab control below it holding the "Projects Tree" and
// "Vectors Tree" pages.
//
// The tool bar starts the operation commands; the trees' edit commands come
// back here from their menus and keys and go to the tree of the current tab.
// Every broadcast of the document reaches the trees through UpdateBrowser,
// which also shows the tab of the operation a hint carries. Only hints 58,
// 2011 and 2014 carry an operation: any other hint's object (a selection
// trio, the plug-in object of a document read) is never read as one, and
// such a hint reaches both trees without its object.
//
// A tab the user picks swaps the tool bar (588 for Projects, 6016 for
// Vectors) and makes the caret item of the tree being left current; a tab
// UpdateBrowser picks shows its page but keeps the tool bar and the
// selection.

#include "MFCExtensions/CDlgBars.h"
#include "platform/mfc/CImageList.h"
#include "platform/mfc/CToolTipCtrl.h"
#include "platform/opennurbs/ON_SimpleArray.h"
#include "platform/rhino/CRhinoUiDockBar.h"
#include "plugin/KesRasvecDlg.h"
#include "plugin/KesViewDlg.h"

class CKestrovaCmdHandler;
class CRhinoDoc;
class CRhinoLayerTable;
class CRhinoObject;
class ON_3dmObjectAttributes;
class ON_Layer;

class CBrowserControlBarDlg : public CRhinoUiDockBarDialog {
    DECLARE_DYNCREATE(CBrowserControlBarDlg)
public:
    // The tool bars: the Projects tab's (loaded at start) and the Vectors tab's.
    static constexpr UINT projectsToolBar = 588;
    static constexpr UINT vectorsToolBar = 6016;

    CBrowserControlBarDlg();
    ~CBrowserControlBarDlg() override;

    // Routes one broadcast of the document to the trees (see the top of this file); hint 2016 then shows the
    // Projects tab, hint 0 redraws the host's active document.
    void UpdateBrowser(void* sender, int hint, void* object);
    // The tab control, the pages, the tab pictures, the tool bar with its tool tips, the command handler and
    // the host objects loaded into the model database; FALSE when the tool bar cannot be made or loaded.
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* exchange) override;
    // The client is the dock bar's child: no pop-up, caption, system menu or modal frame, before the
    // framework takes the window's messages.
    void PreSubclassWindow() override;

    // The tree of the current tab: the Vectors tree when it is not tab 0.
    CRhinoUiTabCtrlPage* ActiveTree();

    // ---- Members, in order ----
    CImageList tabImages;          // bitmap 6003, pictures 24 wide, grow 2, see-through 0xC0C0C0
    CRhinoUiTabPageCtrl tabCtrl;   // control 6000
    CKesViewDlg* projectsPage;     // &projects
    CKesRasvecDlg* vectorsPage;    // &vectors
    CKestrovaCmdHandler* handler;  // the command handler, from OnInitDialog
    CKesViewDlg projects;          // "Projects Tree"
    CKesRasvecDlg vectors;         // "Vectors Tree"
    CDlgToolBar toolBar;           // id 0xE800
    CToolTipCtrl toolTips;         // the tool bar's tips

protected:
    // The tool bar keeps its top, left and height and reaches the right edge; the tab control takes the rest
    // from 2 pixels below it.
    void OnSize(UINT type, int cx, int cy);
    // Before the user's tab change: the other tool bar, the left tree's caret made current, hint 0.
    void OnTabChanging(NMHDR* header, LRESULT* result);
    void OnTabChanged(NMHDR* header, LRESULT* result);
    // The tip of a command: the part after the newline of its string (at most 80 characters).
    BOOL OnToolTipText(UINT id, NMHDR* header, LRESULT* result);
    // The operation commands of the buttons: project setup (33001), relief from a picture (33266).
    void OnSetupWorkspace();
    void OnCreateRelief();
    void OnCreatePuff();
    void OnCreateSweep();
    void OnCreateVectors();
    void OnExport();
    void OnPreferences();
    // The buttons 33001, 33266, 33285, 33273, 33270 and 33002 are always enabled.
    void OnUpdateAlwaysEnabled(CCmdUI* state);
    // The edit commands of the trees' menus and keys go to the tree of the current tab.
    void OnTreeCommand(UINT id);
    // Regenerate and Regenerate All, when there is an operation to regenerate.
    void OnRegenerate(UINT id);
    DECLARE_MESSAGE_MAP()
};

class CBrowserControlBar : public CRhinoUiDockBar {
    DECLARE_DYNCREATE(CBrowserControlBar)
public:
    CBrowserControlBar();
    ~CBrowserControlBar() override;

    // {A0EB76F4-F591-4D18-00A9-79853AA50000}.
    ON_UUID DockBarID() const override;
    // "Kestrova Browser".
    const wchar_t* DockBarName() const override;
    // The client dialog on template 6000; TRUE.
    bool CreateDockBarControls() override;
    void OnShowDockBar(bool) override {}
    void OnDockBarPositionChanged(UINT) override {}

    // The broadcast, for the client dialog; dropped while there is none.
    void UpdateBrowser(void* sender, int hint, void* object);
    // The client dialog while its window lives; null before the bar made it.
    CBrowserControlBarDlg* ClientDialog() const;

    // ---- Host objects into the model (the host document comes first and is only passed through) ----
    // They keep no state of the bar: the plug-in calls them only while its bar exists.
    // The end of a host command: each deleted object's models deleted (and the operation guard told), each
    // undeleted one's undeleted, each added one not also deleted imported (the guard told); then the model
    // selection is the models of the selected objects. The deselected list is not used.
    static void SyncObjects(CRhinoDoc* doc, const ON_SimpleArray<CRhinoObject*>& deselected,
                     const ON_SimpleArray<CRhinoObject*>& deleted, const ON_SimpleArray<CRhinoObject*>& undeleted,
                     const ON_SimpleArray<CRhinoObject*>& added, const ON_SimpleArray<CRhinoObject*>& selected);
    // The end of an opening: the same without the guard and with every added object imported.
    static void SyncObjectsAfterOpen(CRhinoDoc* doc, const ON_SimpleArray<CRhinoObject*>& deselected,
                              const ON_SimpleArray<CRhinoObject*>& deleted,
                              const ON_SimpleArray<CRhinoObject*>& undeleted,
                              const ON_SimpleArray<CRhinoObject*>& added,
                              const ON_SimpleArray<CRhinoObject*>& selected);
    // One host object event at once: 1 and 2 added, 3 deleted, 4 undeleted, 5 selected, 6 deselected.
    static void OnHostObjectEvent(CRhinoDoc* doc, int kind, CRhinoObject* object);
    // A selection event of several objects: 9 selected, 8 and 10 deselected, 11 all deselected.
    static void OnHostSelectionEvent(CRhinoDoc* doc, int kind, const ON_SimpleArray<const CRhinoObject*>& objects);
    // A replace of old objects by new ones (same order): the models of each old object rebound to its new one,
    // the deselected objects' models deselected, the model selection made that of the selected ones; hint 59.
    static void OnHostObjectsReplaced(CRhinoDoc* doc, const ON_SimpleArray<CRhinoObject*>& deselected,
                               const ON_SimpleArray<CRhinoObject*>& deleted, const ON_SimpleArray<CRhinoObject*>& added,
                               const ON_SimpleArray<CRhinoObject*>& selected);
    // An object hidden or shown, itself or through a move to a layer of other visibility: its models follow.
    static void OnHostObjectAttributes(CRhinoDoc* doc, CRhinoObject* object, const ON_3dmObjectAttributes& old_attributes);
    // A layer's visibility changed (event 3): the models of its objects follow; every event stores the current
    // layer's colour in the model database.
    static void OnHostLayerEvent(CRhinoDoc* doc, int event, const CRhinoLayerTable& layer_table, int layer_index,
                          const ON_Layer* old_settings);
    // 0 when the type text begins with "Curve", "Polyline", "Circle", "Arc" or "Line"; else the position of
    // "Polygon" in it, -1 when absent (and for no text). Nothing calls it.
    static int CheckTypeName(const wchar_t* type_name);

    // The bar's client dialog (null until the bar creates its controls).
    CBrowserControlBarDlg* m_dlg;

protected:
    void OnWindowPosChanged(WINDOWPOS* position);
    DECLARE_MESSAGE_MAP()
};

// How the plug-in object reaches a browser bar without naming its class, so that a library holding the object
// layer takes the browser (with its commands and their sheets) only when it makes one: this file fills these in
// when it is linked; without it no browser bar can exist. Defined beside the plug-in object.
struct BrowserReach {
    CBrowserControlBarDlg* (*dialogOf)(CControlBar* bar);                  // ClientDialog
    void (*update)(CControlBar* bar, void* sender, int hint, void* object); // UpdateBrowser
};
extern BrowserReach theBrowserReach;
