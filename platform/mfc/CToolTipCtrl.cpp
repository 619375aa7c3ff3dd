// CToolTipCtrl, and the tool tips windows give of themselves
// (CWnd::EnableToolTips): the hit test and the filter that shows one tip per
// thread over the tool under the mouse.

#include "platform/mfc/CToolTipCtrl.h"

#include <vector>

#include "platform/mfc/CToolBar.h"
#include "platform/mfc/afx_module_state.h"
#include "platform/mfc/afx_state.h"

IMPLEMENT_DYNAMIC(CToolTipCtrl, CWnd)

namespace {

// The range runs from WM_MOUSEMOVE to the middle button's double click, so wheel and non-client
// messages are left out.
bool IsMouseMessage(UINT message) { return message >= WM_MOUSEFIRST && message <= WM_MBUTTONDBLCLK; }

// Two cleared structures also compare equal, so moving on over no tool counts as no change.
bool SameTool(const TOOLINFOW& a, const TOOLINFOW& b) { return a.hwnd == b.hwnd && a.uId == b.uId; }

// The thread's tip for windows' own tool tips, made on first use; it has no owner, so it outlives them.
HWND ThreadToolTip()
{
    afx_internal::ThreadState& state = afx_internal::State();
    // The stored handle may outlast its window, hence IsWindow; a new tip is then made in its
    // place.
    if (state.toolTip == nullptr || !::IsWindow(state.toolTip))
        state.toolTip = ::CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, TOOLTIPS_CLASS, nullptr,
                                          WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, 0, 0, 0, 0, nullptr, nullptr,
                                          nullptr, nullptr);
    return state.toolTip;
}

// The window whose tool tips the mouse is over: the nearest from `window` up with tips turned on.
CWnd* TipOwner(HWND window)
{
    // GA_PARENT does not go from a popup to its owner, so a dialog does not pick up tips from the
    // window that opened it.
    for (HWND at = window; at != nullptr; at = ::GetAncestor(at, GA_PARENT)) {
        // Windows without a lasting C++ object have no flags to read and are stepped over.
        CWnd* object = CWnd::FromHandlePermanent(at);
        if (object != nullptr && (object->m_nFlags & (CWnd::WF_TOOLTIPS | CWnd::WF_TRACKINGTOOLTIPS))) return object;
    }
    return nullptr;
}

// Takes the last tool out of the tip it was added to.
void DropLastTool(afx_internal::ThreadState& state)
{
    // The delete goes to toolTipShown, the control the tool was added to, which may be a tool
    // bar's own tip and not the thread's.
    if (state.lastTool.hwnd != nullptr && ::IsWindow(state.toolTipShown))
        ::SendMessageW(state.toolTipShown, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&state.lastTool));
    // Cleared even when the tip window is gone, because a null hwnd here is the sign that no tool
    // is registered.
    state.lastTool = TOOLINFOW{};
}

} // namespace

// ---- CToolTipCtrl ----

CToolTipCtrl::CToolTipCtrl() = default;

CToolTipCtrl::~CToolTipCtrl() = default;

BOOL CToolTipCtrl::Create(CWnd* parent, DWORD style)
{
    return CWnd::CreateEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, TOOLTIPS_CLASS, nullptr, WS_POPUP | style, 0, 0, 0, 0,
                          parent != nullptr ? parent->GetSafeHwnd() : nullptr, nullptr);
}

// Builds the key that the other methods use to name a tool. The control finds a tool by hwnd and
// uId, so later calls must pass the same window and id that it was added under.
TOOLINFOW CToolTipCtrl::Named(CWnd* window, UINT_PTR toolId) const
{
    TOOLINFOW info{};
    info.cbSize = sizeof info;
    HWND handle = window != nullptr ? window->GetSafeHwnd() : nullptr;
    if (toolId == 0) {
        // The window is the tool; its parent hears of it.
        HWND parent = ::GetAncestor(handle, GA_PARENT);
        // A window without a parent is named under itself.
        info.hwnd = parent != nullptr ? parent : handle;
        info.uId = reinterpret_cast<UINT_PTR>(handle);
        info.uFlags = TTF_IDISHWND;
    } else {
        info.hwnd = handle;
        info.uId = toolId;
    }
    return info;
}

BOOL CToolTipCtrl::AddTool(CWnd* window, LPCWSTR text, LPCRECT rect, UINT_PTR toolId)
{
    if (window == nullptr || window->GetSafeHwnd() == nullptr) return FALSE;
    // Without a rectangle the whole window becomes the tool and `toolId` is dropped, so later
    // calls must name it with id 0.
    TOOLINFOW info = Named(window, rect != nullptr ? toolId : 0);
    if (rect != nullptr) info.rect = *rect;
    // Lets the control watch the window's mouse messages itself, without RelayEvent.
    info.uFlags |= TTF_SUBCLASS;
    info.lpszText = const_cast<LPWSTR>(text);
    return static_cast<BOOL>(SendMessage(TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info)));
}

BOOL CToolTipCtrl::AddTool(CWnd* window, UINT textId, LPCRECT rect, UINT_PTR toolId)
{
    LPCWSTR text = AfxFindString(textId);
    // An id without a string still adds the tool, with an empty text.
    return AddTool(window, text != nullptr ? text : L"", rect, toolId);
}

void CToolTipCtrl::DelTool(CWnd* window, UINT_PTR toolId)
{
    TOOLINFOW info = Named(window, toolId);
    SendMessage(TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&info));
}

void CToolTipCtrl::Activate(BOOL activate) { SendMessage(TTM_ACTIVATE, activate, 0); }

void CToolTipCtrl::RelayEvent(LPMSG msg) { SendMessage(TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(msg)); }

void CToolTipCtrl::GetText(CString& text, CWnd* window, UINT_PTR toolId) const
{
    // The buffer's size goes along as wParam, so the control knows to stop within these 1024
    // characters.
    std::vector<wchar_t> buffer(1024, L'\0');
    TOOLINFOW info = Named(window, toolId);
    info.lpszText = buffer.data();
    text = ::SendMessageW(m_hWnd, TTM_GETTEXTW, buffer.size(), reinterpret_cast<LPARAM>(&info)) ? buffer.data()
                                                                                              : L"";
}

void CToolTipCtrl::UpdateTipText(LPCWSTR text, CWnd* window, UINT_PTR toolId)
{
    TOOLINFOW info = Named(window, toolId);
    info.lpszText = const_cast<LPWSTR>(text);
    SendMessage(TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&info));
}

void CToolTipCtrl::UpdateTipText(UINT textId, CWnd* window, UINT_PTR toolId)
{
    LPCWSTR text = AfxFindString(textId);
    UpdateTipText(text != nullptr ? text : L"", window, toolId);
}

void CToolTipCtrl::SetToolRect(CWnd* window, UINT_PTR toolId, LPCRECT rect)
{
    // No rectangle leaves the tool's old one in force.
    if (rect == nullptr) return;
    TOOLINFOW info = Named(window, toolId);
    info.rect = *rect;
    SendMessage(TTM_NEWTOOLRECTW, 0, reinterpret_cast<LPARAM>(&info));
}

int CToolTipCtrl::GetToolCount() const { return static_cast<int>(::SendMessageW(m_hWnd, TTM_GETTOOLCOUNT, 0, 0)); }

void CToolTipCtrl::SetDelayTime(DWORD which, int milliseconds)
{
    SendMessage(TTM_SETDELAYTIME, which, MAKELPARAM(static_cast<WORD>(milliseconds), 0));
}

int CToolTipCtrl::GetDelayTime(DWORD which) const
{
    return static_cast<int>(::SendMessageW(m_hWnd, TTM_GETDELAYTIME, which, 0));
}

void CToolTipCtrl::Pop() { SendMessage(TTM_POP, 0, 0); }

// ---- A window's own tool tips ----

BOOL CWnd::EnableToolTips(BOOL enable)
{
    if (enable) {
        m_nFlags |= WF_TOOLTIPS;
    } else {
        m_nFlags &= ~WF_TOOLTIPS;
        afx_internal::ThreadState& state = afx_internal::State();
        // Without this, a tool already registered for the window would stay in the tip until a
        // later mouse message dropped it.
        if (state.lastTool.hwnd == m_hWnd) DropLastTool(state);
    }
    return TRUE;
}

BOOL CWnd::EnableTrackingToolTips(BOOL enable)
{
    if (enable)
        m_nFlags |= WF_TRACKINGTOOLTIPS;
    else
        m_nFlags &= ~WF_TRACKINGTOOLTIPS;
    return TRUE;
}

INT_PTR CWnd::OnToolHitTest(CPoint point, TOOLINFO* info) const
{
    // The topmost visible child under the point: the z order runs from the first child down.
    HWND hit = nullptr;
    for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child != nullptr && hit == nullptr;
         child = ::GetWindow(child, GW_HWNDNEXT)) {
        // Hidden children are passed over, while disabled ones can still be hit and so can have a
        // tip.
        if (!(::GetWindowLongPtrW(child, GWL_STYLE) & WS_VISIBLE)) continue;
        // GetWindowRect answers in screen coordinates; both corners are converted so that they
        // compare with the client point.
        RECT rect{};
        ::GetWindowRect(child, &rect);
        ::ScreenToClient(m_hWnd, reinterpret_cast<LPPOINT>(&rect.left));
        ::ScreenToClient(m_hWnd, reinterpret_cast<LPPOINT>(&rect.right));
        if (point.x >= rect.left && point.x < rect.right && point.y >= rect.top && point.y < rect.bottom) hit = child;
    }
    const int id = hit != nullptr ? ::GetDlgCtrlID(hit) : 0;
    // -1 means no tool. Static controls commonly have the id -1 or 0xFFFF, and since the search
    // has stopped at the topmost child, one of them also hides the tips of children beneath it.
    if (hit == nullptr || id == 0 || id == -1 || id == 0xFFFF) return -1;
    if (info != nullptr) {
        info->hwnd = m_hWnd;
        // The tool is named by the child's handle, as TTF_IDISHWND requires, while the return
        // value is its control id.
        info->uId = reinterpret_cast<UINT_PTR>(hit);
        info->uFlags |= TTF_IDISHWND;
        info->lpszText = LPSTR_TEXTCALLBACK;
    }
    return id;
}

void AfxFilterToolTipMessage(const MSG* msg)
{
    // The window is tested too, as a message may be filtered after its window was destroyed.
    if (msg == nullptr || !IsMouseMessage(msg->message) || !::IsWindow(msg->hwnd)) return;
    afx_internal::ThreadState& state = afx_internal::State();
    CWnd* owner = TipOwner(msg->hwnd);
    if (owner == nullptr) {
        // Off every window with tips: the last tip hides.
        if (state.lastTool.hwnd != nullptr) {
            HWND tip = state.toolTipShown;
            DropLastTool(state);
            if (::IsWindow(tip)) ::SendMessageW(tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(msg));
        }
        return;
    }
    // A tool bar given a tip control of its own shows its tips there.
    HWND tip = nullptr;
    if (auto* bar = DYNAMIC_DOWNCAST(CToolBar, owner); bar != nullptr && bar->GetToolTips() != nullptr)
        tip = bar->GetToolTips()->GetSafeHwnd();
    // Falls back to the thread's tip when the bar's control has no window, or none any longer.
    if (tip == nullptr || !::IsWindow(tip)) tip = ThreadToolTip();
    if (tip == nullptr) return;
    // These macros keep the sign: a captured mouse left of or above the window gives negative
    // coordinates.
    POINT point{GET_X_LPARAM(msg->lParam), GET_Y_LPARAM(msg->lParam)};
    ::MapWindowPoints(msg->hwnd, owner->GetSafeHwnd(), &point, 1);
    TOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    // A virtual call, so a tool bar answers with its buttons and other windows, by default, with
    // their children. It works in the owner's client coordinates, hence the mapping above.
    const INT_PTR hit = owner->OnToolHitTest(CPoint(point), &tool);
    // Throws away what the hit test may have written, so that the comparison below sees no tool.
    if (hit == -1) tool = TOOLINFOW{};
    if (hit != -1 && (owner->m_nFlags & CWnd::WF_TRACKINGTOOLTIPS)) tool.uFlags |= TTF_TRACK;
    // The same tool in the same tip is left alone, so moving within one button does not restart
    // its tip. A change of tip control counts as a change even when the tool is the same.
    if (!SameTool(tool, state.lastTool) || tip != state.toolTipShown) {
        DropLastTool(state);
        if (hit != -1 && tool.hwnd != nullptr) {
            ::SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
            // Kept for the next message's comparison and for DropLastTool, which needs the same
            // hwnd and uId to remove the tool.
            state.lastTool = tool;
            state.lastTool.lpszText = nullptr; // the tip holds its own copy
            state.toolTipShown = tip;
        }
    }
    ::SendMessageW(tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(msg));
}
