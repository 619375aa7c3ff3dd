/*
 * Keeps a modeless property sheet usable while another message loop runs the thread, and decides
 * how long the sheet object lives. OnInitDialog lays the sheet out and hands its window to the
 * keyboard hook; OnDestroy takes it back. All sheets share a count of open ones, which a sheet
 * leaves in OnDestroy or in its destructor, whichever comes first. Self-deletion takes two steps:
 * PostNcDestroy marks the object, and WindowProc deletes it once the outermost message has
 * returned.
 */
#include "dialogs/PickPropertySheet.h"

#include <algorithm>

#include "framework/PlugInEnvironment.h"
#include "kernel/foundation/run_state.h"
#include "platform/mfc/CWinApp.h"
#include "plugin/KestrovaPlugIn.h"

// ---- Keyboard routing ----

CSheetMessageHook& CSheetMessageHook::Record()
{
    // Never freed, so a sheet destroyed late in the process's shutdown still finds the record.
    static CSheetMessageHook* record = new CSheetMessageHook;
    return *record;
}

bool CSheetMessageHook::Install(HWND window)
{
    if (window == nullptr) return false;
    CSheetMessageHook& record = Record();
    // Routed again, it becomes the newest.
    std::erase(record.m_windows, window);
    if (record.m_hook == nullptr) {
        record.m_hook = SetWindowsHookExW(WH_GETMESSAGE, GetMessageProc, nullptr, GetCurrentThreadId());
        if (record.m_hook == nullptr) {
            // Without a hook no listed window could get keys, so the list is emptied too.
            record.m_windows.clear();
            return false;
        }
    }
    record.m_windows.push_back(window);
    return true;
}

void CSheetMessageHook::Remove(HWND window)
{
    CSheetMessageHook& record = Record();
    // Handles of windows already gone are dropped as well, so that a dead one cannot keep the hook
    // installed.
    std::erase_if(record.m_windows, [window](HWND routed) { return routed == window || !::IsWindow(routed); });
    if (record.m_windows.empty() && record.m_hook != nullptr) {
        UnhookWindowsHookEx(record.m_hook);
        record.m_hook = nullptr;
    }
}

LRESULT CSheetMessageHook::GetMessageProc(int code, WPARAM removal, LPARAM message)
{
    CSheetMessageHook& record = Record();
    // Kept: a sheet that handles the key may close and take the hook with it.
    const HHOOK hook = record.m_hook;
    if (hook == nullptr) return 0;
    MSG* msg = reinterpret_cast<MSG*>(message);
    // A message that is only peeked at stays queued and comes by again; acting on it without
    // PM_REMOVE would handle one key twice.
    if (msg != nullptr && code >= 0 && (removal & PM_REMOVE) && msg->message >= WM_KEYFIRST &&
        msg->message <= WM_KEYLAST) {
        // A copy, because a key that closes a sheet makes Remove change m_windows during the loop.
        const std::vector<HWND> newestFirst(record.m_windows.rbegin(), record.m_windows.rend());
        for (HWND window : newestFirst) {
            if (!::IsWindow(window) || !::IsDialogMessageW(window, msg)) continue;
            msg->message = WM_NULL;
            msg->wParam = 0;
            msg->lParam = 0;
            break;
        }
    }
    return CallNextHookEx(hook, code, removal, message);
}

// ---- The sheet ----

IMPLEMENT_DYNAMIC(CPickPropertySheet, CPropertySheet)

BEGIN_MESSAGE_MAP(CPickPropertySheet, CPropertySheet)
ON_WM_CLOSE()
ON_WM_SIZE()
ON_WM_DESTROY()
ON_COMMAND(IDOK, OnOK)
ON_COMMAND(IDCANCEL, OnCancel)
ON_COMMAND(ID_HELP, OnHelp)
ON_WM_SYSCOMMAND()
END_MESSAGE_MAP()

int CPickPropertySheet::s_openSheets = 0;

CPickPropertySheet::CPickPropertySheet(UINT captionId, CWnd* parent, UINT selectPage)
    : CPropertySheet(captionId, parent, selectPage)
{
    m_psh.dwFlags |= PSH_HASHELP;
    CountUp();
}

CPickPropertySheet::CPickPropertySheet(LPCWSTR caption, CWnd* parent, UINT selectPage)
    : CPropertySheet(caption, parent, selectPage)
{
    m_psh.dwFlags |= PSH_HASHELP;
    CountUp();
}

CPickPropertySheet::~CPickPropertySheet()
{
    // Set before the window goes: DestroyWindow sends its messages through WindowProc, which would
    // otherwise delete the object a second time.
    m_deleting = true;
    // Deleted with its window open: the window goes now, while this object still handles its messages.
    if (m_hWnd != nullptr && ::IsWindow(m_hWnd)) ::DestroyWindow(m_hWnd);
    CountDown();
}

void CPickPropertySheet::CountUp()
{
    // Asked, never brought in: a library whose sheets open under a plug-in object of its own holds no second one.
    if (CKestrovaPlugIn* plugIn = CKestrovaPlugIn::Find()) plugIn->EnterBusyState();
    // The plug-in's busy state is entered for each sheet, the kernel operation only on the step
    // from 0 to 1. With two sheets open, closing one takes the count from 2 to 1 and the operation
    // runs on.
    if (s_openSheets++ == 0) KRTBeginOperation();
    m_counted = true;
}

void CPickPropertySheet::CountDown()
{
    // Both OnDestroy and the destructor come here; the second call does nothing.
    if (!m_counted) return;
    m_counted = false;
    if (CKestrovaPlugIn* plugIn = CKestrovaPlugIn::Find()) plugIn->LeaveBusyState();
    if (--s_openSheets == 0) KRTEndOperation();
}

void CPickPropertySheet::SetHelpId(int id) { m_helpId = id; }

void CPickPropertySheet::DestroySheet()
{
    if (m_hWnd == nullptr) return;
    for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child != nullptr;) {
        // Fetched first, since a destroyed window can no longer name its sibling. The loop stops
        // at the first child that is not a live property page; the children left go with the
        // sheet's window.
        const HWND next = ::GetWindow(child, GW_HWNDNEXT);
        auto* page = DYNAMIC_DOWNCAST(CPropertyPage, CWnd::FromHandlePermanent(child));
        if (page == nullptr || page->m_hWnd == nullptr) break;
        page->DestroyWindow();
        child = next;
    }
    // Must stay the last statement: outside a message handler, a modeless sheet has deleted itself
    // when this returns.
    DestroyWindow();
}

BOOL CPickPropertySheet::Create(CWnd* parent, DWORD style, DWORD exStyle)
{
    // A failed creation can destroy the window before returning. The flag stops WindowProc from
    // deleting an object that the caller still holds, and clearing m_windowGone below stops a
    // later message from doing so.
    m_creating = true;
    const BOOL made = CPropertySheet::Create(parent, style, exStyle);
    m_creating = false;
    if (!made) m_windowGone = false;
    return made;
}

BOOL CPickPropertySheet::OnInitDialog()
{
    CSheetMessageHook::Remove(m_hWnd);
    HWND tabs = ::GetDlgItem(m_hWnd, AFX_IDC_TAB_CONTROL);
    if (tabs != nullptr && !m_bStacked)
        ::SetWindowLongPtrW(tabs, GWL_STYLE,
                            ::GetWindowLongPtrW(tabs, GWL_STYLE) & ~static_cast<LONG_PTR>(TCS_MULTILINE));
    if (tabs != nullptr && !(m_psh.dwFlags & (PSH_WIZARD | PSH_WIZARD97))) {
        // The layout starts from a tab control no higher than 32 dialog units; the framework's own initialisation
        // then gives it the height its pages need.
        CRect tab;
        ::GetWindowRect(tabs, &tab);
        ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<LPPOINT>(&tab), 2);
        CRect lowest(0, 0, 0, 32);
        ::MapDialogRect(m_hWnd, &lowest);
        if (lowest.bottom < tab.bottom) SetTabControlHeight(lowest.bottom);
    }
    const BOOL result = CPropertySheet::OnInitDialog();
    // The framework's modeless sheet hides its buttons; this one keeps them.
    for (int id : {IDOK, IDCANCEL, ID_APPLY_NOW, ID_HELP}) {
        if (id == ID_APPLY_NOW && (m_psh.dwFlags & PSH_NOAPPLYNOW)) continue;
        HWND button = ::GetDlgItem(m_hWnd, id);
        if (button == nullptr) continue;
        ::ShowWindow(button, SW_SHOW);
        ::EnableWindow(button, TRUE);
    }
    CRect own;
    ::GetWindowRect(m_hWnd, &own);
    // Without a main window the sheet keeps its own position and only becomes topmost.
    CRect place = own;
    if (CWnd* main = AfxGetMainWnd(); main != nullptr && main->GetSafeHwnd() != nullptr)
        ::GetWindowRect(main->GetSafeHwnd(), &place);
    ::SetWindowPos(m_hWnd, HWND_TOPMOST, place.left, place.top, own.Width(), own.Height(), SWP_SHOWWINDOW);
    // A modal sheet runs its own message loop and needs no routing.
    if (m_bModeless) CSheetMessageHook::Install(m_hWnd);
    return result;
}

void CPickPropertySheet::OnOK()
{
    // The page goes first, while its controls still exist: ending a modeless sheet destroys the
    // windows.
    if (CPropertyPage* page = GetActivePage(); page != nullptr && page->m_hWnd != nullptr) page->OnOK();
    EndDialog(IDOK);
}

void CPickPropertySheet::OnCancel()
{
    if (CPropertyPage* page = GetActivePage(); page != nullptr && page->m_hWnd != nullptr) page->OnCancel();
    EndDialog(IDCANCEL);
}

void CPickPropertySheet::OnSize(UINT type, int cx, int cy)
{
    CPropertySheet::OnSize(type, cx, cy);
    // GetParent also returns the owner of a popup window, so only a sheet with neither parent nor
    // owner passes the restore on. The size sent is the sheet's client size, not the page's.
    if (type != SIZE_RESTORED || ::GetParent(m_hWnd) != nullptr) return;
    if (CPropertyPage* page = GetActivePage(); page != nullptr && page->m_hWnd != nullptr)
        ::SendMessageW(page->m_hWnd, WM_SIZE, type, MAKELPARAM(static_cast<DWORD>(cx), static_cast<DWORD>(cy)));
}

void CPickPropertySheet::OnSysCommand(UINT id, LPARAM lParam)
{
    // The system uses the low four bits of the command itself: 0xF063 masked gives 0xF060, which
    // is SC_CLOSE.
    if ((id & 0xFFF0) != SC_CLOSE) {
        CPropertySheet::OnSysCommand(id, lParam);
        return;
    }
    if (CPropertyPage* page = GetActivePage(); page != nullptr && page->m_hWnd != nullptr) page->OnCancel();
    DestroySheet();
}

void CPickPropertySheet::OnDestroy()
{
    CSheetMessageHook::Remove(m_hWnd);
    CPropertySheet::OnDestroy();
    // Counted out with the window, so the flag does not wait for an object that outlives it.
    CountDown();
}

void CPickPropertySheet::OnHelp()
{
    if (m_helpId == -1) return;
    const CString path = CPlugInEnvironment::GetInstance()->GetHelpFilePath();
    CWnd* main = AfxGetMainWnd();
    HtmlHelpW(main != nullptr ? main->GetSafeHwnd() : nullptr, path.GetString(), HH_HELP_CONTEXT,
              static_cast<DWORD_PTR>(m_helpId));
}

LRESULT CPickPropertySheet::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Closing from the system menu shows why depth counts: WM_SYSCOMMAND runs at depth 1 and the
    // window's last message at depth 2. The object is marked at 2, survives the return to 1, and
    // is deleted at 0, after OnSysCommand has finished with it.
    ++m_depth;
    const LRESULT result = CPropertySheet::WindowProc(message, wParam, lParam);
    // Nothing touches the object after this: the dispatch that called here never does.
    if (--m_depth == 0 && m_windowGone && !m_creating && !m_deleting) delete this;
    return result;
}

void CPickPropertySheet::PostNcDestroy()
{
    CPropertySheet::PostNcDestroy();
    // Only a mark, as handlers further up the stack may still use the object. A modal sheet is
    // left to its caller.
    if (m_bModeless && !m_deleting) m_windowGone = true;
}
