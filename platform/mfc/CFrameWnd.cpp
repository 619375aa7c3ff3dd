/*
 * Keeps a frame window's bars in place around its client area and paints and updates the status
 * bar. A resize, a dock or a show/hide ends in RecalcLayout, whose WM_SIZEPARENT messages carry
 * one shared rectangle: each visible bar or dock site cuts its strip off that rectangle, so what
 * one takes is gone for those asked later. At idle a visible bar looks up the frame above it and
 * lets command handlers set the state of its items; for the status bar they write through a small
 * adapter into the pane list, which GetItemRect and OnPaint then read.
 */
#include "platform/mfc/CFrameWnd.h"

#include <algorithm>

#include "platform/mfc/CDC.h"
#include "platform/mfc/afx_module_state.h"
#include "platform/mfc/afx_state.h"

// DYNAMIC_DOWNCAST in GetParentFrame, DockControlBar and Bars walks this class information, so
// each class must name its direct base here or those casts give null.
IMPLEMENT_DYNCREATE(CFrameWnd, CWnd)
IMPLEMENT_DYNAMIC(CControlBar, CWnd)
IMPLEMENT_DYNAMIC(CStatusBar, CControlBar)
IMPLEMENT_DYNAMIC(CDockBar, CWnd)

BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
ON_WM_SIZE()
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CDockBar, CWnd)
ON_MESSAGE(WM_SIZEPARENT, OnSizeParent)
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CControlBar, CWnd)
ON_MESSAGE(WM_SIZEPARENT, OnSizeParent)
ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdateCmdUI)
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CStatusBar, CControlBar)
ON_WM_PAINT()
END_MESSAGE_MAP()

namespace {

// A status bar is as high as a line of the GUI font with room around it; panes sit inside its border.
constexpr int paneBorder = 2;
// Stands after each pane, the last one included.
constexpr int paneGap = 2;

// A pane's state as an update handler sets it.
class StatusCmdUI : public CCmdUI {
public:
    explicit StatusCmdUI(CStatusBar* bar) : m_bar(bar) {}
    void Enable(BOOL on) override
    {
        m_bEnableChanged = TRUE;
        Restyle(SBPS_DISABLED, !on);
    }
    void SetCheck(int check) override { Restyle(SBPS_POPOUT, check != 0); }
    void SetText(LPCWSTR text) override
    {
        // Update handlers run again and again at idle, and SetPaneText repaints at once, so an
        // unchanged text is not written again. Null counts as empty.
        if (m_bar->GetPaneText(static_cast<int>(m_nIndex)) != (text != nullptr ? text : L""))
            m_bar->SetPaneText(static_cast<int>(m_nIndex), text != nullptr ? text : L"");
    }

private:
    // Sets or clears one style bit and keeps the pane's id and width. Disabling the usual first
    // pane turns 0x08000100 into 0x0C000100. SetPaneInfo invalidates the whole bar, so it is
    // called only when the style really changes.
    void Restyle(UINT bit, bool set)
    {
        UINT id = 0, style = 0;
        int width = 0;
        m_bar->GetPaneInfo(static_cast<int>(m_nIndex), id, style, width);
        const UINT next = set ? style | bit : style & ~bit;
        if (next != style) m_bar->SetPaneInfo(static_cast<int>(m_nIndex), id, next, width);
    }
    CStatusBar* m_bar;
};

} // namespace

// Starts at the parent, so a frame never gets itself. GA_PARENT follows parents and not owners: a
// popup merely owned by a frame does not find that frame.
CFrameWnd* CWnd::GetParentFrame() const
{
    for (HWND window = ::GetAncestor(m_hWnd, GA_PARENT); window != nullptr; window = ::GetAncestor(window, GA_PARENT))
        if (auto* frame = DYNAMIC_DOWNCAST(CFrameWnd, FromHandlePermanent(window))) return frame;
    return nullptr;
}

CFrameWnd::CFrameWnd() = default;

CFrameWnd::~CFrameWnd() = default;

CWnd* CFrameWnd::GetMessageBar() { return GetDescendantWindow(static_cast<int>(AFX_IDW_STATUS_BAR), TRUE); }

// Frames must therefore be made with new, and no pointer to one may be used once its window has
// been destroyed.
void CFrameWnd::PostNcDestroy()
{
    // A frame window owns itself: it goes with its window.
    delete this;
}

BOOL CFrameWnd::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo)
{
    CFrameWnd*& routing = afx_internal::State().routingFrame;
    // Command handling can nest, one frame routing inside another, so the earlier routing frame is
    // kept and put back instead of being set to null.
    CFrameWnd* const previous = routing;
    routing = this;
    const BOOL handled = CWnd::OnCmdMsg(id, code, extra, handlerInfo);
    routing = previous;
    return handled;
}

void CFrameWnd::OnSize(UINT type, int, int)
{
    // A minimized frame has no useful client area, and a layout would squeeze the bars into it;
    // restoring the frame sends another WM_SIZE.
    if (type != SIZE_MINIMIZED) RecalcLayout();
}

void CFrameWnd::RecalcLayout(BOOL)
{
    if (m_hWnd == nullptr) return;
    RepositionBars(AFX_IDW_CONTROLBAR_FIRST, AFX_IDW_CONTROLBAR_LAST, AFX_IDW_PANE_FIRST);
}

void CFrameWnd::ShowControlBar(CControlBar* bar, BOOL show, BOOL)
{
    if (bar == nullptr || bar->GetSafeHwnd() == nullptr) return;
    // SW_SHOWNA shows the bar without activating it. The style must change before the layout,
    // which skips bars lacking WS_VISIBLE.
    bar->ShowWindow(show ? SW_SHOWNA : SW_HIDE);
    // The site the bar sits in gives up or takes back its room.
    RecalcLayout();
}

// Both checks come before any change, so a FALSE answer leaves the bar where it was. Docking a bar
// again in its own site moves it to the end of the order.
BOOL CFrameWnd::DockControlBar(CControlBar* bar, UINT dockBarId)
{
    if (bar == nullptr || bar->GetSafeHwnd() == nullptr) return FALSE;
    auto* site = DYNAMIC_DOWNCAST(CDockBar, GetDlgItem(static_cast<int>(dockBarId)));
    if (site == nullptr) return FALSE;
    // AddBar clears the bar only from the site it is added to, so a different old site has to drop
    // it here or both would place it.
    if (auto* old = DYNAMIC_DOWNCAST(CDockBar, bar->m_pDockBar); old != nullptr && old != site) old->RemoveBar(bar);
    site->AddBar(bar);
    bar->m_pDockSite = this;
    bar->m_pDockBar = site;
    RecalcLayout();
    return TRUE;
}

CControlBar::CControlBar() = default;

CControlBar::~CControlBar()
{
    if (auto* site = DYNAMIC_DOWNCAST(CDockBar, m_pDockBar); site != nullptr && ::IsWindow(site->GetSafeHwnd()))
        site->RemoveBar(this);
}

// Tests the bar's own style bit and not whether it can be seen on screen, so bars get their room
// even while the frame is still hidden.
BOOL CControlBar::IsVisible() const { return m_hWnd != nullptr && (GetStyle() & WS_VISIBLE) != 0; }

CSize CControlBar::CalcFixedLayout(BOOL, BOOL)
{
    CRect rect;
    GetWindowRect(&rect);
    return CSize(rect.Width(), rect.Height());
}

CDockBar::CDockBar() = default;

CDockBar::~CDockBar() = default;

BOOL CDockBar::Create(CFrameWnd* frame, UINT id)
{
    if (frame == nullptr) return FALSE;
    // The site starts with no size; it gets one at the next frame layout, which this method does
    // not start.
    return CreateEx(0, AfxRegisterWndClass(0), nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 0, 0,
                    frame->GetSafeHwnd(), reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)));
}

// An id other than these two counts as vertical, and OnSizeParent puts it on the right unless it
// is the left site's.
BOOL CDockBar::IsHorizontal() const
{
    const UINT id = static_cast<UINT>(GetDlgCtrlID());
    return id == AFX_IDW_DOCKBAR_TOP || id == AFX_IDW_DOCKBAR_BOTTOM;
}

void CDockBar::AddBar(CControlBar* bar)
{
    if (bar == nullptr || bar->GetSafeHwnd() == nullptr) return;
    // Keeps each handle in the list once; otherwise a bar docked twice would get two shares of the
    // length.
    RemoveBar(bar);
    ::SetParent(bar->GetSafeHwnd(), m_hWnd);
    m_bars.push_back(bar->GetSafeHwnd());
}

// Only the list changes: the bar's parent window and its m_pDockBar stay as they are, and the
// caller sets them anew.
void CDockBar::RemoveBar(CControlBar* bar)
{
    if (bar == nullptr) return;
    m_bars.erase(std::remove(m_bars.begin(), m_bars.end(), bar->GetSafeHwnd()), m_bars.end());
}

// Handles without a living window and permanent bar object are passed over here but stay in
// m_bars.
std::vector<CControlBar*> CDockBar::Bars() const
{
    std::vector<CControlBar*> bars;
    for (HWND window : m_bars)
        if (auto* bar = DYNAMIC_DOWNCAST(CControlBar, FromHandlePermanent(window)); bar != nullptr && ::IsWindow(window))
            bars.push_back(bar);
    return bars;
}

// For a top site with room (0,0)-(800,600) and visible bars 26 and 30 high, depth is 30: the site
// gets (0,0)-(800,30) and the room left starts at y 30.
LRESULT CDockBar::OnSizeParent(WPARAM, LPARAM lParam)
{
    auto* layout = reinterpret_cast<AFX_SIZEPARENTPARAMS*>(lParam);
    if (layout == nullptr) return 0;
    const bool horizontal = IsHorizontal();
    std::vector<CControlBar*> shown;
    int depth = 0; // how far the site reaches into the frame
    for (CControlBar* bar : Bars())
        if (bar->IsVisible()) {
            shown.push_back(bar);
            const CSize size = bar->CalcFixedLayout(FALSE, horizontal);
            depth = std::max(depth, static_cast<int>(horizontal ? size.cy : size.cx));
        }
    CRect free(layout->rect);
    CRect place(free);
    const UINT id = static_cast<UINT>(GetDlgCtrlID());
    // Never takes more than is left: with 20 pixels of room a depth of 30 becomes 20, so the
    // rectangle does not turn inside out.
    depth = std::min(depth, static_cast<int>(horizontal ? free.Height() : free.Width()));
    if (id == AFX_IDW_DOCKBAR_TOP) {
        place.bottom = place.top + depth;
        layout->rect.top += depth;
    } else if (id == AFX_IDW_DOCKBAR_BOTTOM) {
        place.top = place.bottom - depth;
        layout->rect.bottom -= depth;
    } else if (id == AFX_IDW_DOCKBAR_LEFT) {
        place.right = place.left + depth;
        layout->rect.left += depth;
    } else {
        place.left = place.right - depth;
        layout->rect.right -= depth;
    }
    // A query wants only the rectangle that would remain, which is already reduced, so no window
    // moves.
    if (layout->bQuery) return 0;
    MoveWindow(&place, TRUE);
    // The shown bars share the site's length, the last taking what the division leaves.
    const int count = static_cast<int>(shown.size());
    const int length = horizontal ? place.Width() : place.Height();
    for (int i = 0; i < count; ++i) {
        // Each end is computed like the next start, so rounding leaves no gaps: length 100 with
        // three bars gives 0-33, 33-66 and 66-100. With no bars the loop does not run, so nothing
        // is divided by zero.
        const int from = length * i / count, to = length * (i + 1) / count;
        if (horizontal)
            shown[static_cast<std::size_t>(i)]->MoveWindow(from, 0, to - from, depth, TRUE);
        else
            shown[static_cast<std::size_t>(i)]->MoveWindow(0, from, depth, to - from, TRUE);
    }
    return 0;
}

void CControlBar::SetBarStyle(DWORD style)
{
    m_dwStyle = style & CBRS_ALL;
    if (m_dwStyle & CBRS_TOOLTIPS)
        m_nFlags |= WF_TOOLTIPS;
    else
        m_nFlags &= ~WF_TOOLTIPS;
}

// The default status bar style 0x50008200 splits into bar style 0x8200 and window style
// 0x50000000. Window styles that share bits with CBRS_ALL, such as WS_DLGFRAME, are taken out too.
DWORD CControlBar::TakeBarStyle(DWORD style)
{
    SetBarStyle(style);
    return style & ~CBRS_ALL;
}

// A plain bar has no items to update; bar classes with items override this.
void CControlBar::OnUpdateCmdUI(CCmdTarget*, BOOL) {}

LRESULT CControlBar::OnIdleUpdateCmdUI(WPARAM wParam, LPARAM)
{
    if (!(GetStyle() & WS_VISIBLE)) return 0;
    if (CFrameWnd* frame = GetParentFrame()) OnUpdateCmdUI(frame, static_cast<BOOL>(wParam));
    return 0;
}

int CControlBar::BarHeight() const
{
    CRect rect;
    GetWindowRect(&rect);
    return rect.Height();
}

LRESULT CControlBar::OnSizeParent(WPARAM, LPARAM lParam)
{
    auto* layout = reinterpret_cast<AFX_SIZEPARENTPARAMS*>(lParam);
    if (layout == nullptr || !(GetStyle() & WS_VISIBLE)) return 0;
    const int height = BarHeight();
    CRect place(layout->rect);
    // Without CBRS_ALIGN_TOP the bar goes to the bottom, whatever its other bits: 24 high in a
    // room ending at y 600, it takes 576 to 600 and leaves 576 as the new bottom.
    if (m_dwStyle & CBRS_ALIGN_TOP) {
        place.bottom = place.top + height;
        layout->rect.top += height;
    } else {
        place.top = place.bottom - height;
        layout->rect.bottom -= height;
    }
    if (!layout->bQuery) MoveWindow(&place, TRUE);
    return 0;
}

CStatusBar::CStatusBar() { m_dwStyle = CBRS_BOTTOM; }

CStatusBar::~CStatusBar() = default;

int CStatusBar::BarHeight() const
{
    CClientDC dc(const_cast<CStatusBar*>(this));
    // The line height plus 4 pixels above and below: a 16-pixel line gives a bar of 24.
    return dc.GetTextExtent(L"Xy", 2).cy + 2 * (paneBorder + 2);
}

BOOL CStatusBar::Create(CWnd* parent, DWORD style, UINT id)
{
    const DWORD windowStyle = TakeBarStyle(style);
    // A style that names no side would leave the bar without an alignment bit, so it gets the
    // bottom.
    if (!(m_dwStyle & CBRS_ALIGN_ANY)) m_dwStyle |= CBRS_ALIGN_BOTTOM;
    CRect client;
    if (parent != nullptr) parent->GetClientRect(&client);
    if (!CWnd::CreateEx(0, AfxRegisterWndClass(0), nullptr, windowStyle | WS_CHILD, client.left,
                        client.bottom, client.Width(), 0, parent != nullptr ? parent->GetSafeHwnd() : nullptr,
                        reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id))))
        return FALSE;
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
    // Measuring text needs the window's device context, so the bar is created with height 0 and
    // gets its real height only now.
    const int height = BarHeight();
    MoveWindow(client.left, m_dwStyle & CBRS_ALIGN_TOP ? client.top : client.bottom - height, client.Width(), height,
               FALSE);
    return TRUE;
}

BOOL CStatusBar::SetIndicators(const UINT* ids, int count)
{
    m_panes.clear();
    CClientDC dc(this);
    for (int i = 0; i < count; ++i) {
        // The first pane stretches and has no border whatever its id. For the others the string
        // resource only sets the width; the text stays empty until SetPaneText.
        Pane pane{ids[i], i == 0 ? SBPS_STRETCH | SBPS_NOBORDERS : SBPS_NORMAL, 0, CString()};
        if (ids[i] != ID_SEPARATOR) {
            LPCWSTR text = AfxFindString(ids[i]);
            if (text == nullptr) return FALSE;
            pane.width = dc.GetTextExtent(text, static_cast<int>(std::wcslen(text))).cx;
        }
        m_panes.push_back(pane);
    }
    Invalidate();
    return TRUE;
}

int CStatusBar::CommandToIndex(UINT id) const
{
    // With duplicate ids, such as several separators, the first pane is found.
    for (std::size_t i = 0; i < m_panes.size(); ++i)
        if (m_panes[i].id == id) return static_cast<int>(i);
    return -1;
}

UINT CStatusBar::GetItemID(int index) const
{
    // The 0 for a bad index equals ID_SEPARATOR, so callers cannot tell the two apart by the
    // answer.
    return index >= 0 && index < GetCount() ? m_panes[static_cast<std::size_t>(index)].id : 0;
}

void CStatusBar::GetItemRect(int index, LPRECT rect) const
{
    *rect = RECT{0, 0, 0, 0};
    if (index < 0 || index >= GetCount()) return;
    CRect client;
    GetClientRect(&client);
    // Fixed panes stand at the right in order; the stretching pane takes what is left at the left.
    int fixed = 0;
    // Example: a client 300 wide with a stretching pane and fixed ones of 40 and 30. The fixed
    // ones need 46 + 36 = 82, so the first pane spans 0-216, the others 218-262 and 264-298, and
    // the last gap ends at 300.
    for (const Pane& pane : m_panes)
        if (!(pane.style & SBPS_STRETCH)) fixed += pane.width + 2 * paneBorder + paneGap;
    int x = client.left;
    for (int i = 0; i < GetCount(); ++i) {
        const Pane& pane = m_panes[static_cast<std::size_t>(i)];
        const int width =
            (pane.style & SBPS_STRETCH) ? std::max(0, client.Width() - fixed - paneGap) : pane.width + 2 * paneBorder;
        if (i == index) {
            *rect = RECT{x, client.top + paneBorder, x + width, client.bottom - paneBorder};
            return;
        }
        x += width + paneGap;
    }
}

CString CStatusBar::GetPaneText(int index) const
{
    return index >= 0 && index < GetCount() ? m_panes[static_cast<std::size_t>(index)].text : CString();
}

BOOL CStatusBar::SetPaneText(int index, LPCWSTR text, BOOL update)
{
    if (index < 0 || index >= GetCount()) return FALSE;
    m_panes[static_cast<std::size_t>(index)].text = text;
    // UpdateWindow paints at once, so the text shows even while the thread is busy and handles no
    // messages. Without `update` it shows at the next paint.
    if (update) {
        Invalidate();
        UpdateWindow();
    }
    return TRUE;
}

void CStatusBar::GetPaneInfo(int index, UINT& id, UINT& style, int& width) const
{
    // Cleared first so that a bad index still gives defined values.
    id = style = 0;
    width = 0;
    if (index < 0 || index >= GetCount()) return;
    const Pane& pane = m_panes[static_cast<std::size_t>(index)];
    id = pane.id;
    style = pane.style;
    width = pane.width;
}

// The width is taken as given, not measured, and the text is kept. The repaint waits for the next
// WM_PAINT.
void CStatusBar::SetPaneInfo(int index, UINT id, UINT style, int width)
{
    if (index < 0 || index >= GetCount()) return;
    Pane& pane = m_panes[static_cast<std::size_t>(index)];
    pane.id = id;
    pane.style = style;
    pane.width = width;
    Invalidate();
}

void CStatusBar::OnUpdateCmdUI(CCmdTarget* target, BOOL)
{
    StatusCmdUI state(this);
    // Tells handlers that the item belongs to a window and not to a menu.
    state.m_pOther = this;
    state.m_nIndexMax = static_cast<UINT>(GetCount());
    for (int i = 0; i < GetCount(); ++i) {
        state.m_nIndex = static_cast<UINT>(i);
        state.m_nID = GetItemID(i);
        // The bar's own handlers first, then the target's.
        if (state.m_nID == ID_SEPARATOR || CCmdTarget::OnCmdMsg(state.m_nID, CN_UPDATE_COMMAND_UI, &state, nullptr))
            continue;
        state.DoUpdate(target, FALSE);
    }
}

void CStatusBar::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(&client, GetSysColor(COLOR_BTNFACE));
    CFont* font = GetFont();
    // The old font is kept so that it can be selected back at the end: a font still selected into
    // a device context cannot be deleted.
    CFont* old = font != nullptr ? dc.SelectObject(font) : nullptr;
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(GetSysColor(COLOR_BTNTEXT));
    for (int i = 0; i < GetCount(); ++i) {
        const Pane& pane = m_panes[static_cast<std::size_t>(i)];
        CRect rect;
        GetItemRect(i, &rect);
        if (!(pane.style & SBPS_NOBORDERS)) dc.Draw3dRect(&rect, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
        // Comes after the frame is drawn, so a disabled pane keeps its border and loses only its
        // text.
        if (pane.style & SBPS_DISABLED) continue;
        CRect text(rect.left + 2, rect.top, rect.right - 2, rect.bottom);
        // DT_VCENTER works only together with DT_SINGLELINE; DT_NOPREFIX shows an '&' in the text
        // as it is.
        dc.DrawText(pane.text, &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
    if (old != nullptr) dc.SelectObject(old);
}
