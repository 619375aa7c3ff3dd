#pragma once
// The host's dock bars: windows that plug-ins add to the main frame's sides.
//
// A plug-in derives its bar from CRhinoUiDockBar with DECLARE_DYNCREATE and
// asks the manager to make one by its run-time class
// (CRhinoUiDockBarManager::CreateRhinoDockBar): the manager constructs it,
// makes its window in the main frame, lets it create its controls
// (CreateDockBarControls), docks it in the site asked for and keeps it by its
// id (DockBarID). A new bar is hidden until the frame's ShowControlBar shows
// it. The frame gives a docked bar the size it asks for across its site (the
// width along the left and right, the height along the top and bottom, from
// the initial sizes), its site's length along it.
//
// A bar's client is usually a dialog (CRhinoUiDockBarDialog) made with
// CreateDockBarClientDialog: a child of the bar laid over the bar's whole
// client area whenever the bar is moved or resized (OnWindowPosChanged).
// The bar object goes with its window; the client dialog's object with its.

#include <vector>

#include "platform/mfc/CFrameWnd.h"
#include "platform/opennurbs/ON_UUID.h"
#include "platform/rhino/CRhinoUiDialog.h"

class CRhinoUiDockBarDialog;

class CRhinoUiDockBar : public CControlBar {
    DECLARE_DYNAMIC(CRhinoUiDockBar)
public:
    CRhinoUiDockBar();
    ~CRhinoUiDockBar() override;

    // ---- What a bar class gives ----
    // The bar's id, by which the host knows it.
    virtual ON_UUID DockBarID() const = 0;
    // The caption the host shows for it.
    virtual const wchar_t* DockBarName() const = 0;
    // Makes the bar's controls once its window exists; FALSE stops the bar being made.
    virtual bool CreateDockBarControls() { return true; }
    // Told after the bar has been shown or hidden through the host.
    virtual void OnShowDockBar(bool show) { (void)show; }
    // Told after the bar has been docked in the site `dockBarId` (AFX_IDW_DOCKBAR_*).
    virtual void OnDockBarPositionChanged(UINT dockBarId) { (void)dockBarId; }

    // ---- Sizes: floating, docked along a left or right side, along the top or bottom ----
    void SetInitialSizeFloating(CSize size) { m_sizeFloating = size; }
    void SetInitialSizeDockedVert(CSize size) { m_sizeDockedVert = size; }
    void SetInitialSizeDockedHorz(CSize size) { m_sizeDockedHorz = size; }
    CSize InitialSizeFloating() const { return m_sizeFloating; }
    CSize InitialSizeDockedVert() const { return m_sizeDockedVert; }
    CSize InitialSizeDockedHorz() const { return m_sizeDockedHorz; }
    // The docked size along the side asked for; floating, the floating size.
    CSize CalcFixedLayout(BOOL stretch, BOOL horz) override;

    // ---- Docking ----
    // The site the bar sits in (AFX_IDW_DOCKBAR_*), 0 while floating.
    UINT DockSide() const;
    // The plug-in that made the bar.
    ON_UUID PlugInID() const { return m_plugInId; }

    // ---- The client ----
    // Makes the client dialog: an object of `dialogClass` (a CRhinoUiDockBarDialog made by its run-time class)
    // on template `templateId`, a child of the bar over its client area, shown. FALSE, with nothing made, when
    // the class is not such a dialog, a client exists already or the window cannot be made.
    bool CreateDockBarClientDialog(UINT templateId, CRuntimeClass* dialogClass);
    // The client window; null until one is made or after it is gone.
    CWnd* DockBarClientWnd() const;
    // Lays the client over the client area.
    void OnWindowPosChanged(WINDOWPOS* position);

protected:
    // The button face, where no client covers the bar.
    BOOL OnEraseBkgnd(CDC* dc);
    // The object goes with its window: the manager made it.
    void PostNcDestroy() override;
    DECLARE_MESSAGE_MAP()

private:
    friend class CRhinoUiDockBarManager;
    CSize m_sizeFloating{200, 300};
    CSize m_sizeDockedVert{200, 300};
    CSize m_sizeDockedHorz{300, 200};
    HWND m_client = nullptr; // named by handle: a client destroyed on its own is no longer reached
    ON_UUID m_plugInId{};
};

class CRhinoUiDockBarDialog : public CRhinoUiDialog {
    DECLARE_DYNCREATE(CRhinoUiDockBarDialog)
public:
    explicit CRhinoUiDockBarDialog(UINT templateId = 0, CWnd* parent = nullptr);
    ~CRhinoUiDockBarDialog() override;

    // A client dialog stays: Enter and Escape close nothing.
    void OnOK() override {}
    void OnCancel() override {}
    // A dialog that is a child by now (its template's style, or a derived class's change before this) becomes
    // the bar's child at once, before it makes its controls.
    void PreSubclassWindow() override;

protected:
    // The object goes with its window: the bar made it by its run-time class.
    void PostNcDestroy() override;
};

class CRhinoUiDockBarManager {
public:
    // Makes a dock bar of `barClass` (a CRhinoUiDockBar creatable by run-time class) for the plug-in in the
    // main frame, docked in the site `dockBarId` (AFX_IDW_DOCKBAR_*), hidden unless `visible`. Null, with
    // nothing left behind, without a main frame, for another class, for an id already in use, for a site the
    // frame lacks, or when the bar's controls cannot be made. `allowedSides` (CBRS_ALIGN_*) are the sides the bar
    // may dock on: a site outside them is refused. `barStyle` gives the bar's CBRS_* style beside the alignment
    // of its site (CBRS_TOOLTIPS turns its tool tips on).
    static CRhinoUiDockBar* CreateRhinoDockBar(CRuntimeClass* barClass, ON_UUID plugInId, bool visible = false,
                                               UINT dockBarId = AFX_IDW_DOCKBAR_LEFT,
                                               DWORD allowedSides = CBRS_ALIGN_ANY, DWORD barStyle = 0);
    // The live bar with the id; null when there is none.
    static CRhinoUiDockBar* FindDockBar(ON_UUID barId);
    // Shows or hides the bar through its frame and tells the bar; false for a bar that is not live.
    static bool ShowDockBar(CRhinoUiDockBar* bar, bool show);
    // The live bars in the order they were made.
    static std::vector<CRhinoUiDockBar*> DockBars();
};
