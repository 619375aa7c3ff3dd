#pragma once
// Frame windows and control bars: CFrameWnd finds its message bar (the
// status bar); CControlBar takes its place in its parent's client area
// (RepositionBars) and, at idle (WM_IDLEUPDATECMDUI), asks the frame it sits
// in for the state of its items (OnUpdateCmdUI); CStatusBar shows panes of
// text. CToolBar is in CToolBar.h.
//
// Docking: a frame's dock sites (CDockBar, AFX_IDW_DOCKBAR_*) hold bars
// along its sides; DockControlBar puts a bar in one, ShowControlBar shows or
// hides it, and both lay the frame out again (RecalcLayout, also on WM_SIZE).
//
// A bar's style word (GetBarStyle) holds the CBRS_* bits given with the
// window style to Create: they are taken out of the window's own style.
// CBRS_TOOLTIPS turns the bar's tool tips on (CWnd::EnableToolTips).
//
// A status bar paints itself: the button face, each pane not SBPS_NOBORDERS
// in a sunken one-pixel frame (BTNSHADOW top and left, BTNHIGHLIGHT bottom
// and right), its text in the bar's font left-aligned 2 pixels inside the
// pane and centred vertically, unless the pane is SBPS_DISABLED.

#include <vector>

#include "platform/mfc/CWnd.h"

constexpr UINT AFX_IDW_CONTROLBAR_FIRST = 0xE800;
constexpr UINT AFX_IDW_CONTROLBAR_LAST = 0xE8FF;
constexpr UINT AFX_IDW_TOOLBAR = 0xE800;
constexpr UINT AFX_IDW_STATUS_BAR = 0xE801;
constexpr UINT AFX_IDW_DOCKBAR_TOP = 0xE81B;
constexpr UINT AFX_IDW_DOCKBAR_LEFT = 0xE81C;
constexpr UINT AFX_IDW_DOCKBAR_RIGHT = 0xE81D;
constexpr UINT AFX_IDW_DOCKBAR_BOTTOM = 0xE81E;
constexpr UINT AFX_IDW_PANE_FIRST = 0xE900;
constexpr UINT ID_SEPARATOR = 0;

// Control bar styles.
constexpr DWORD CBRS_SIZE_FIXED = 0x0002;
constexpr DWORD CBRS_SIZE_DYNAMIC = 0x0004;
constexpr DWORD CBRS_TOOLTIPS = 0x0010; // tool tips for the bar's items
constexpr DWORD CBRS_FLYBY = 0x0020;    // a tool tip's text also goes to the status bar (nothing here)
constexpr DWORD CBRS_BORDER_LEFT = 0x0100;
constexpr DWORD CBRS_BORDER_TOP = 0x0200;
constexpr DWORD CBRS_BORDER_RIGHT = 0x0400;
constexpr DWORD CBRS_BORDER_BOTTOM = 0x0800;
constexpr DWORD CBRS_BORDER_ANY = 0x0F00;
constexpr DWORD CBRS_ALIGN_LEFT = 0x1000;
constexpr DWORD CBRS_ALIGN_TOP = 0x2000;
constexpr DWORD CBRS_ALIGN_RIGHT = 0x4000;
constexpr DWORD CBRS_ALIGN_BOTTOM = 0x8000;
constexpr DWORD CBRS_ALIGN_ANY = 0xF000;
constexpr DWORD CBRS_TOP = CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM;
constexpr DWORD CBRS_BOTTOM = CBRS_ALIGN_BOTTOM | CBRS_BORDER_TOP;
constexpr DWORD CBRS_ALL = 0x0040FFFF;

// Status bar pane styles.
constexpr UINT SBPS_NORMAL = 0x0000;
constexpr UINT SBPS_NOBORDERS = 0x0100;
constexpr UINT SBPS_POPOUT = 0x0200;
constexpr UINT SBPS_DISABLED = 0x04000000;
constexpr UINT SBPS_STRETCH = 0x08000000;

class CControlBar;

class CFrameWnd : public CWnd {
    DECLARE_DYNCREATE(CFrameWnd)
public:
    CFrameWnd();
    ~CFrameWnd() override;
    // Shows or hides the bar and lays the frame out again; `delay` is not needed here (the layout is cheap).
    void ShowControlBar(CControlBar* bar, BOOL show, BOOL delay);
    // Moves the bar into the dock site `dockBarId` (AFX_IDW_DOCKBAR_*), a child of the frame, after the bars
    // docked there already, and lays the frame out again; FALSE when the frame has no such site.
    BOOL DockControlBar(CControlBar* bar, UINT dockBarId = AFX_IDW_DOCKBAR_LEFT);
    // Gives the control bars and dock sites their places (RepositionBars over the control bar ids), the
    // pane AFX_IDW_PANE_FIRST what is left.
    virtual void RecalcLayout(BOOL notify = TRUE);
    // The status bar showing the frame's messages: its descendant AFX_IDW_STATUS_BAR; null when none.
    virtual CWnd* GetMessageBar();
    void PostNcDestroy() override;
    // Routes through the frame's map, naming the frame as the routing frame meanwhile (GetRoutingFrame).
    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override;

protected:
    // The bars follow the frame's size.
    void OnSize(UINT type, int cx, int cy);
    DECLARE_MESSAGE_MAP()
};

class CControlBar : public CWnd {
    DECLARE_DYNAMIC(CControlBar)
public:
    CControlBar();
    ~CControlBar() override;
    // The window exists and is shown.
    BOOL IsVisible() const;
    // The bar sits in no dock site of a frame.
    BOOL IsFloating() const { return m_pDockBar == nullptr; }
    // The size the bar asks for docked along a horizontal side (`horz`) or a vertical one: its window's size
    // unless a bar class knows better.
    virtual CSize CalcFixedLayout(BOOL stretch, BOOL horz);
    DWORD GetBarStyle() const { return m_dwStyle; }
    // Sets the CBRS_* bits (CBRS_TOOLTIPS turns tool tips on or off).
    void SetBarStyle(DWORD style);
    // The height the bar takes at the top or bottom of its parent.
    virtual int BarHeight() const;
    // Asks `target` for the state of each item of the bar (ON_UPDATE_COMMAND_UI), the bar's own map first;
    // an item without a handler is disabled when `disableIfNoHandler` and nothing handles its command.
    virtual void OnUpdateCmdUI(CCmdTarget* target, BOOL disableIfNoHandler);

    DWORD m_dwStyle = 0;
    CFrameWnd* m_pDockSite = nullptr; // the frame whose dock site holds the bar; null while floating
    CWnd* m_pDockBar = nullptr;       // that dock site's window; null while floating

protected:
    // Splits the window style given to a Create into the bar's CBRS_* bits and the window's own style.
    DWORD TakeBarStyle(DWORD style);
    LRESULT OnSizeParent(WPARAM wParam, LPARAM lParam);
    // At idle, when visible: OnUpdateCmdUI with the frame the bar sits in (none: nothing), wParam the flag.
    LRESULT OnIdleUpdateCmdUI(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()
};

class CStatusBar : public CControlBar {
    DECLARE_DYNAMIC(CStatusBar)
public:
    CStatusBar();
    ~CStatusBar() override;

    // Makes the bar at the bottom of `parent` with id `id`; FALSE on failure.
    virtual BOOL Create(CWnd* parent, DWORD style = WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, UINT id = AFX_IDW_STATUS_BAR);
    // One pane per id: ID_SEPARATOR for a pane of text (the first one stretches), others show their string.
    BOOL SetIndicators(const UINT* ids, int count);
    int GetCount() const { return static_cast<int>(m_panes.size()); }
    int CommandToIndex(UINT id) const;
    // Each pane's text, enable (SBPS_DISABLED) and check (SBPS_POPOUT) from `target`; a pane is never disabled
    // for want of a handler: it shows what is, it runs nothing.
    void OnUpdateCmdUI(CCmdTarget* target, BOOL disableIfNoHandler) override;
    UINT GetItemID(int index) const;
    // The pane's rectangle in the bar's client coordinates.
    void GetItemRect(int index, LPRECT rect) const;
    CString GetPaneText(int index) const;
    BOOL SetPaneText(int index, LPCWSTR text, BOOL update = TRUE);
    void GetPaneInfo(int index, UINT& id, UINT& style, int& width) const;
    void SetPaneInfo(int index, UINT id, UINT style, int width);
    int BarHeight() const override;

protected:
    void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    struct Pane {
        UINT id;
        UINT style;
        int width; // for panes that do not stretch
        CString text;
    };
    std::vector<Pane> m_panes;
};

// A dock site: a strip along one side of a frame (its id AFX_IDW_DOCKBAR_TOP, _LEFT, _RIGHT or _BOTTOM) that
// holds control bars. In the frame's layout it takes, from the room left, as much as its widest visible bar
// asks for docked there (the highest, along the top and bottom), none without one; its visible bars share
// its length in the order they were docked.
class CDockBar : public CWnd {
    DECLARE_DYNAMIC(CDockBar)
public:
    CDockBar();
    ~CDockBar() override;
    // Makes the site as a child of `frame` with the id; FALSE on failure.
    BOOL Create(CFrameWnd* frame, UINT id);
    // Along the top or the bottom of the frame.
    BOOL IsHorizontal() const;
    // Appends the bar (reparented into the site); removes it from the site it was in.
    void AddBar(CControlBar* bar);
    void RemoveBar(CControlBar* bar);
    // The bars docked here whose windows still exist, in docking order.
    std::vector<CControlBar*> Bars() const;

protected:
    LRESULT OnSizeParent(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    std::vector<HWND> m_bars; // named by handle: a destroyed bar drops out
};
