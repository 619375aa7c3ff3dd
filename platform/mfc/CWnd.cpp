/*
 * Binds window objects to window handles and routes messages between them. A window made through
 * CreateEx is caught by a thread hook while it is being created, attached to its object and given
 * AfxWndProc, which finds the object by handle and calls WindowProc; OnWndMsg then looks for a
 * handler and DefWindowProc takes what is left. Notifications from a control go first to the
 * control's own object and then to the parent. Attached objects sit in one locked, process-wide
 * map, while temporary objects, the stack of running messages and the creation request belong to a
 * thread. WM_NCDESTROY ends the binding.
 */
#include "platform/mfc/CWnd.h"

#include <cassert>
#include <cstdio>
#include <deque>
#include <mutex>
#include <string>
#include <unordered_map>

#include "platform/mfc/CButton.h"
#include "platform/mfc/CComboBox.h"
#include "platform/mfc/CDC.h"
#include "platform/mfc/CDataExchange.h"
#include "platform/mfc/CEdit.h"
#include "platform/mfc/CException.h"
#include "platform/mfc/CListBox.h"
#include "platform/mfc/CMenu.h"
#include "platform/mfc/CProgressCtrl.h"
#include "platform/mfc/CSliderCtrl.h"
#include "platform/mfc/CSpinButtonCtrl.h"
#include "platform/mfc/CStatic.h"
#include "platform/mfc/CTabCtrl.h"
#include "platform/mfc/CTreeCtrl.h"
#include "platform/mfc/afx_message_box.h"
#include "platform/mfc/afx_state.h"
#include "platform/win32/wide_text.h"

IMPLEMENT_DYNCREATE(CWnd, CCmdTarget)
IMPLEMENT_DYNAMIC(CScrollBar, CWnd)

const CWnd CWnd::wndTop(HWND_TOP);
// These constants present the special z-order handles as objects, so that SetWindowPos can take
// them through the same pointer as a real window.
const CWnd CWnd::wndBottom(HWND_BOTTOM);
const CWnd CWnd::wndTopMost(HWND_TOPMOST);
const CWnd CWnd::wndNoTopMost(HWND_NOTOPMOST);

// Only the final message is mapped here, so that objects whose class handles nothing else are
// still detached when their window goes.
BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
ON_WM_NCDESTROY()
END_MESSAGE_MAP()

using afx_internal::State;

namespace afx_internal {

ThreadState& State()
{
    // One copy per thread: the temporary objects, the message stack, the creation hook and the
    // notification lockout need no lock, and a temporary object found on one thread is unknown to
    // the others.
    thread_local ThreadState state;
    return state;
}

} // namespace afx_internal

namespace {

// Every attached window object by handle, whatever thread owns the window.
struct PermanentMap {
    std::mutex mutex;
    std::unordered_map<HWND, CWnd*> windows;
};

PermanentMap& Permanent()
{
    // Never freed, because window objects destroyed during the exit of the process still look
    // themselves up here.
    static PermanentMap* map = new PermanentMap;
    return *map;
}

bool AddPermanent(HWND window, CWnd* object)
{
    std::lock_guard<std::mutex> lock(Permanent().mutex);
    // An existing entry is not replaced: a second object for the same handle gets false, and
    // Attach then fails.
    return Permanent().windows.emplace(window, object).second;
}

void RemovePermanent(HWND window, const CWnd* object)
{
    std::lock_guard<std::mutex> lock(Permanent().mutex);
    auto it = Permanent().windows.find(window);
    // The entry goes only when it still names this object, so a stale caller cannot remove another
    // object's binding.
    if (it != Permanent().windows.end() && it->second == object) Permanent().windows.erase(it);
}

// A temporary object of the class that fits the window's: a button's is a CButton, so that a caller may use
// it as one.
std::unique_ptr<CWnd> MakeTemporary(HWND window)
{
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    // The whole class name must match, ignoring case, so a control registered under another name
    // gets a plain CWnd even if it behaves like a button.
    auto is = [&name](LPCWSTR className) { return WideCompareNoCase(name, className) == 0; };
    std::unique_ptr<CWnd> object;
    if (is(WC_BUTTON))
        object = std::make_unique<CButton>();
    else if (is(WC_EDIT))
        object = std::make_unique<CEdit>();
    else if (is(WC_STATIC))
        object = std::make_unique<CStatic>();
    else if (is(WC_COMBOBOX))
        object = std::make_unique<CComboBox>();
    else if (is(WC_LISTBOX))
        object = std::make_unique<CListBox>();
    else if (is(TRACKBAR_CLASS))
        object = std::make_unique<CSliderCtrl>();
    else if (is(UPDOWN_CLASS))
        object = std::make_unique<CSpinButtonCtrl>();
    else if (is(PROGRESS_CLASS))
        object = std::make_unique<CProgressCtrl>();
    else if (is(WC_TABCONTROL))
        object = std::make_unique<CTabCtrl>();
    else if (is(WC_TREEVIEW))
        object = std::make_unique<CTreeCtrl>();
    else
        object = std::make_unique<CWnd>();
    // The handle is set directly, without the permanent map or a change of window procedure. The
    // destructor sees that the map does not name this object and leaves the window alone, so
    // freeing a temporary object never destroys its window.
    object->m_hWnd = window;
    return object;
}

LRESULT CreationHook(int code, WPARAM wParam, LPARAM lParam)
{
    afx_internal::ThreadState& state = State();
    // The hook runs before the window gets its first message, so the object also sees WM_NCCREATE
    // and WM_CREATE. The request is cleared before subclassing: children created from those
    // handlers must not be bound to the same object.
    if (code == HCBT_CREATEWND && state.windowInit != nullptr) {
        CWnd* object = state.windowInit;
        state.windowInit = nullptr;
        state.windowInitDone = true;
        object->SubclassWindow(reinterpret_cast<HWND>(wParam));
    }
    return CallNextHookEx(state.creationHook, code, wParam, lParam);
}

// The classes AfxRegisterWndClass has made, by name; their names stay valid for the life of the process.
struct FrameworkClasses {
    std::mutex mutex;
    // A deque does not move its elements when one is added at the end, so the c_str pointers
    // already handed out stay valid; a vector could move short strings and break them.
    std::deque<std::wstring> names;
};

FrameworkClasses& Classes()
{
    static FrameworkClasses* classes = new FrameworkClasses;
    return *classes;
}

UINT_PTR AfxSigOf(const AFX_MSGMAP_ENTRY* entry) { return entry->nSig; }

} // namespace

// ---- Handles and objects ----

CWnd::CWnd() = default;

CWnd::~CWnd()
{
    // Temporary objects and detached ones stop here, since only the object in the permanent map is
    // answerable for its window.
    if (m_hWnd == nullptr || FromHandlePermanent(m_hWnd) != this) return;
    // A window can be destroyed only by the thread that made it. On another thread the object just
    // restores the procedure and detaches below. The derived parts are already gone at this point,
    // so virtual calls made during the destruction reach CWnd's own versions.
    if (::IsWindow(m_hWnd) && GetWindowThreadProcessId(m_hWnd, nullptr) == GetCurrentThreadId()) {
        // The window goes with its object; WM_NCDESTROY detaches it.
        ::DestroyWindow(m_hWnd);
    }
    // Normally OnNcDestroy has set the handle to null by now; this covers a window that was
    // already dead or belongs to another thread.
    if (m_hWnd != nullptr) UnsubclassWindow();
}

HWND CWnd::Owned() const
{
#ifndef NDEBUG
    // Debug builds stop when a member is used off the window's thread; release builds just return
    // the handle. Null and dead handles pass unchecked, and the system call that receives them
    // decides the outcome.
    if (m_hWnd != nullptr && ::IsWindow(m_hWnd) && GetWindowThreadProcessId(m_hWnd, nullptr) != GetCurrentThreadId()) {
        std::fprintf(stderr, "interface call on a window of another thread\n");
        assert(!"a CWnd member was called off its window's thread");
    }
#endif
    return m_hWnd;
}

// Prefers the attached object and otherwise makes a temporary one, which is reused for the same
// handle until AfxDeleteTempMap clears it. Callers must therefore not keep the pointer beyond the
// current message, and must not delete it.
CWnd* CWnd::FromHandle(HWND window)
{
    if (window == nullptr) return nullptr;
    if (CWnd* permanent = FromHandlePermanent(window)) return permanent;
    auto& temps = State().tempWindows;
    auto it = temps.find(window);
    if (it != temps.end()) return it->second.get();
    return temps.emplace(window, MakeTemporary(window)).first->second.get();
}

CWnd* CWnd::FromHandlePermanent(HWND window)
{
    if (window == nullptr) return nullptr;
    // The lock covers the lookup only. Whoever uses the pointer on another thread must know by
    // other means that the object stays alive.
    std::lock_guard<std::mutex> lock(Permanent().mutex);
    auto it = Permanent().windows.find(window);
    return it == Permanent().windows.end() ? nullptr : it->second;
}

BOOL CWnd::Attach(HWND window)
{
    // The object must be free and the window alive; together with the unique map entry this keeps
    // one object to one window. On failure nothing has changed.
    if (window == nullptr || m_hWnd != nullptr || !::IsWindow(window)) return FALSE;
    if (!AddPermanent(window, this)) return FALSE;
    m_hWnd = window;
    return TRUE;
}

HWND CWnd::Detach()
{
    // Breaks the binding but leaves the window procedure as it is; UnsubclassWindow is the call
    // that also puts the old one back.
    const HWND window = m_hWnd;
    if (window != nullptr) RemovePermanent(window, this);
    m_hWnd = nullptr;
    return window;
}

BOOL CWnd::SubclassWindow(HWND window)
{
    // The object is attached before the procedure is swapped, so AfxWndProc can find it from the
    // first message on. PreSubclassWindow runs in between, with m_hWnd set but messages still
    // going to the old procedure.
    if (!Attach(window)) return FALSE;
    PreSubclassWindow();
    const WNDPROC old =
        reinterpret_cast<WNDPROC>(SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AfxWndProc)));
    // When the window already used AfxWndProc, storing that as the previous procedure would make
    // DefWindowProc call back into AfxWndProc without end.
    if (old != &AfxWndProc) m_pfnSuper = old;
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent)
{
    if (parent == nullptr) return FALSE;
    HWND control = ::GetDlgItem(parent->m_hWnd, static_cast<int>(id));
    return control != nullptr && SubclassWindow(control);
}

HWND CWnd::UnsubclassWindow()
{
    // The old procedure is put back before the detach, while both the handle and the saved pointer
    // are still known. A dead window is left alone.
    if (m_pfnSuper != nullptr && ::IsWindow(m_hWnd))
        SetWindowLongPtrW(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
    m_pfnSuper = nullptr;
    return Detach();
}

// ---- Creating and destroying ----

BOOL CWnd::PreCreateWindow(CREATESTRUCTW& create)
{
    // Windows created without a class name share one framework class with no styles. An override
    // that fills in its own class must do so before calling this version, or replace the name
    // afterwards.
    if (create.lpszClass == nullptr) create.lpszClass = AfxRegisterWndClass(0);
    return TRUE;
}

void CWnd::PreSubclassWindow() {}

void CWnd::PostNcDestroy() {}

BOOL CWnd::CreateEx(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width,
                    int height, HWND parent, HMENU idOrMenu, LPVOID param)
{
    // The initialiser follows the field order of CREATESTRUCTW, which puts height before width and
    // y before x. PreCreateWindow may change any of these values, so the creation below reads them
    // from the record and not from the parameters.
    CREATESTRUCTW create{param,      nullptr,   idOrMenu, parent, height, width, y, x, static_cast<LONG>(style),
                         windowName, className, exStyle};
    // A refusal still calls PostNcDestroy, so an object that frees itself there is not leaked.
    // After FALSE the caller must not touch an object of that kind.
    if (!PreCreateWindow(create)) {
        PostNcDestroy();
        return FALSE;
    }
    AfxHookWindowCreate(this);
    HWND window = ::CreateWindowExW(create.dwExStyle, create.lpszClass, create.lpszName,
                                    static_cast<DWORD>(create.style), create.x, create.y, create.cx, create.cy,
                                    create.hwndParent, create.hMenu, create.hInstance, create.lpCreateParams);
    // If the window was made and then given up, for example because WM_CREATE answered -1, the
    // hook had already attached the object and WM_NCDESTROY has called PostNcDestroy, so it is not
    // called again.
    if (!AfxUnhookWindowCreate()) PostNcDestroy(); // the window was never made: the object is told so
    // Only the local handle is read, because PostNcDestroy may have deleted the object.
    return window != nullptr;
}

BOOL CWnd::CreateEx(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, const RECT& rect, CWnd* parent,
                    UINT id, LPVOID param)
{
    // The corners become a position and a size: left 10, top 20, right 110, bottom 50 gives x 10,
    // y 20, width 100, height 30. For a child window the menu argument carries the control id.
    return CreateEx(exStyle, className, windowName, style, rect.left, rect.top, rect.right - rect.left,
                    rect.bottom - rect.top, parent != nullptr ? parent->m_hWnd : nullptr,
                    reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), param);
}

BOOL CWnd::Create(LPCWSTR className, LPCWSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                  CCreateContext*)
{
    // WS_CHILD is added whatever the caller passes, and the creation context is not used here.
    return CreateEx(0, className, windowName, style | WS_CHILD, rect, parent, id);
}

BOOL CWnd::DestroyWindow()
{
    if (m_hWnd == nullptr) return FALSE;
    return ::DestroyWindow(Owned());
}

void AfxHookWindowCreate(CWnd* window)
{
    afx_internal::ThreadState& state = State();
    // The hook is installed once per thread and then stays. Between requests windowInit is null,
    // and the hook only passes its calls on.
    if (state.creationHook == nullptr)
        state.creationHook = SetWindowsHookExW(WH_CBT, CreationHook, nullptr, GetCurrentThreadId());
    state.windowInit = window;
    state.windowInitDone = false;
}

BOOL AfxUnhookWindowCreate()
{
    afx_internal::ThreadState& state = State();
    // Tells whether the hook took up the request. The value is read before the reset so that a
    // request that was never met cannot catch a later, unrelated window.
    const bool done = state.windowInitDone;
    state.windowInit = nullptr;
    state.windowInitDone = false;
    return done ? TRUE : FALSE;
}

LPCWSTR AfxRegisterWndClass(UINT classStyle, HCURSOR cursor, HBRUSH background, HICON icon)
{
    wchar_t name[96];
    // The four values form the name, so equal arguments find the same class and it is registered
    // once. The lock is held from the search to the insertion, which keeps two threads from
    // registering the same name.
    std::swprintf(name, 96, L"Afx:%x:%p:%p:%p", classStyle, static_cast<void*>(cursor), static_cast<void*>(background),
                  static_cast<void*>(icon));
    std::lock_guard<std::mutex> lock(Classes().mutex);
    for (const std::wstring& known : Classes().names)
        if (known == name) return known.c_str();
    WNDCLASSW info{};
    info.style = classStyle;
    info.lpfnWndProc = DefWindowProcW;
    info.hCursor = cursor;
    info.hbrBackground = background;
    info.hIcon = icon;
    info.lpszClassName = name;
    RegisterClassW(&info);
    Classes().names.emplace_back(name);
    return Classes().names.back().c_str();
}

// Ends the life of the temporary objects of this thread. The idle processing calls it, so pointers
// from FromHandle do not last from one message to a later one.
void AfxDeleteTempMap()
{
    afx_internal::ThreadState& state = State();
    // Nothing is freed while a handler runs: its caller may still hold a temporary object.
    if (!state.current.empty()) return;
    state.tempWindows.clear();
    state.tempObjects.clear();
}

// ---- Messages ----

LRESULT AfxWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Only attached objects get messages this way; once the object has been detached, the window
    // falls back to the system's default handling.
    CWnd* object = CWnd::FromHandlePermanent(window);
    if (object == nullptr) return DefWindowProcW(window, message, wParam, lParam);
    afx_internal::ThreadState& state = State();
    // Default reads the message from the top of this stack. If a handler for WM_SIZE sends another
    // message, that one lies on top until it returns, and then WM_SIZE is the current message
    // again.
    state.current.push_back(MSG{window, message, wParam, lParam, 0, {}});
    const LRESULT result = object->WindowProc(message, wParam, lParam);
    // The handler may have deleted the object, so from here on it is used only after the map has
    // confirmed it.
    state.current.pop_back();
    // A handler of WM_NCDESTROY that did not pass it on leaves the object attached: detach it here. The object
    // is still alive exactly when it is still in the map.
    if (message == WM_NCDESTROY && CWnd::FromHandlePermanent(window) == object) {
        object->Detach();
        object->m_pfnSuper = nullptr;
        object->PostNcDestroy();
    }
    return result;
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) const
{
    // The handle is used without the thread check, because sending and posting are the calls meant
    // to work from other threads.
    return ::SendMessageW(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) const
{
    return ::PostMessageW(m_hWnd, message, wParam, lParam);
}

LRESULT CWnd::SendDlgItemMessage(int id, UINT message, WPARAM wParam, LPARAM lParam) const
{
    return ::SendDlgItemMessageW(Owned(), id, message, wParam, lParam);
}

void CWnd::SendMessageToDescendants(UINT message, WPARAM wParam, LPARAM lParam, BOOL deep, BOOL onlyPermanent) const
{
    for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT)) {
        // With onlyPermanent a child without an attached object gets no message, but its own
        // children are still visited below.
        if (!onlyPermanent || FromHandlePermanent(child) != nullptr) ::SendMessageW(child, message, wParam, lParam);
        // The handler of the message may have destroyed the child.
        if (deep && ::IsWindow(child)) {
            // A throwaway object gives the recursion a `this` for a child that may have none. Its
            // handle is cleared afterwards, so the destructor finds nothing to do.
            CWnd temporary;
            temporary.m_hWnd = child;
            temporary.SendMessageToDescendants(message, wParam, lParam, deep, onlyPermanent);
            temporary.m_hWnd = nullptr;
        }
    }
}

BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

LRESULT CWnd::Default()
{
    // Repeats the current message with its original arguments, so changes a handler made to its
    // own parameters are not seen by the default procedure. Outside any message the answer is 0.
    const std::vector<MSG>& current = State().current;
    if (current.empty()) return 0;
    // Copied, not referenced: the default procedure may cause nested messages, and pushing them
    // can move the vector's storage.
    const MSG msg = current.back();
    return DefWindowProc(msg.message, msg.wParam, msg.lParam);
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    // FALSE from OnWndMsg means that nobody handled the message, which is what sends it to the
    // default procedure; an answer of 0 in `result` alone does not.
    if (!OnWndMsg(message, wParam, lParam, &result)) result = DefWindowProc(message, wParam, lParam);
    return result;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // A subclassed control keeps its native behaviour through the procedure it had before; windows
    // of the framework's own classes go straight to the system default.
    if (m_pfnSuper != nullptr) return CallWindowProcW(m_pfnSuper, m_hWnd, message, wParam, lParam);
    return ::DefWindowProcW(m_hWnd, message, wParam, lParam);
}

// Sorts a message by kind: commands and notifications have their own routes, owner-draw and scroll
// messages are offered to the control they concern, and the rest are looked up in the message map.
// TRUE stops default processing, with the handler's answer in *result.
BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    LRESULT answer = 0;
    if (message == WM_COMMAND) {
        if (!OnCommand(wParam, lParam)) return FALSE;
        answer = 1;
    } else if (message == WM_NOTIFY) {
        const NMHDR* header = reinterpret_cast<const NMHDR*>(lParam);
        // A notification without a header or a sender cannot be routed and is left to the default
        // procedure.
        if (header == nullptr || header->hwndFrom == nullptr || !OnNotify(wParam, lParam, &answer)) return FALSE;
    } else if ((message == WM_DRAWITEM || message == WM_MEASUREITEM) && lParam != 0 &&
               // CtlType leads both records.
               *reinterpret_cast<const UINT*>(lParam) == ODT_MENU) {
        // An owner-drawn item of a tracked pop-up: the menu object that holds the pop-up draws or sizes it (the
        // record names the menu when drawing; while measuring it is the pop-up being tracked).
        if (message == WM_DRAWITEM) {
            auto* draw = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
            // Only a menu object attached to the handle can draw the item; for any other menu the
            // message counts as not handled.
            CMenu* menu = CMenu::FromHandlePermanent(reinterpret_cast<HMENU>(draw->hwndItem));
            if (menu == nullptr) return FALSE;
            menu->DrawItem(draw);
        } else {
            CMenu* menu = CMenu::FromHandlePermanent(::GetTrackedPopupMenu());
            if (menu == nullptr) return FALSE;
            menu->MeasureItem(reinterpret_cast<MEASUREITEMSTRUCT*>(lParam));
        }
        answer = TRUE;
    } else if (message == WM_DRAWITEM && lParam != 0 &&
               ReflectLastMsg(reinterpret_cast<const DRAWITEMSTRUCT*>(lParam)->hwndItem, message, wParam, lParam,
                              &answer)) {
        // the owner-drawn control drew itself
    } else if (message == WM_MEASUREITEM && lParam != 0 &&
               ReflectLastMsg(::GetDlgItem(m_hWnd, static_cast<int>(reinterpret_cast<const MEASUREITEMSTRUCT*>(lParam)->CtlID)),
                              message, wParam, lParam, &answer)) {
        // the owner-drawn list measured its item
    } else if ((message == WM_HSCROLL || message == WM_VSCROLL) && lParam != 0 &&
               ReflectLastMsg(reinterpret_cast<HWND>(lParam), message, wParam, lParam, &answer)) {
        // the control handled its own scroll message
    } else {
        // Draw, measure and scroll messages that the control did not take also arrive here,
        // because their conditions above were false, so the parent's own handlers come second.
        const AFX_MSGMAP_ENTRY* entry = FindEntry(GetMessageMap(), message, 0, 0);
        if (entry == nullptr) return FALSE;
        const AFX_PMSG pfn = entry->pfn;
        const UINT low = LOWORD(static_cast<DWORD_PTR>(wParam));
        // Signed, because a wheel can turn both ways: a high word of 0xFF88 becomes -120.
        const short high = static_cast<short>(HIWORD(static_cast<DWORD_PTR>(wParam)));
        // The map stores all handlers under one pointer type, and nSig tells which type to cast
        // back to before the call. Each case must match the signature with which its macro stored
        // the handler; calling through a different type is undefined.
        switch (AfxSigOf(entry)) {
        case AfxSig_wv_v: (this->*AfxHandlerFrom<afx_signatures::WVoid CWnd::*>(pfn))(); break;
        case AfxSig_i_create:
            answer =
                (this->*AfxHandlerFrom<afx_signatures::Create CWnd::*>(pfn))(reinterpret_cast<LPCREATESTRUCTW>(lParam));
            break;
        case AfxSig_v_pos:
            (this->*AfxHandlerFrom<afx_signatures::PosChanged CWnd::*>(pfn))(reinterpret_cast<WINDOWPOS*>(lParam));
            break;
        case AfxSig_v_u_i_i:
            (this->*AfxHandlerFrom<afx_signatures::Size CWnd::*>(pfn))(static_cast<UINT>(wParam),
                                                                       LOWORD(static_cast<DWORD_PTR>(lParam)),
                                                                       HIWORD(static_cast<DWORD_PTR>(lParam)));
            break;
        // Positions are signed, unlike the sizes above: a low word of 0xFFF6 gives x = -10, for a
        // window placed left of the origin, where LOWORD would give 65526.
        case AfxSig_v_i_i:
            (this->*AfxHandlerFrom<afx_signatures::Move CWnd::*>(pfn))(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
            break;
        case AfxSig_b_dc:
            answer = (this->*AfxHandlerFrom<afx_signatures::Erase CWnd::*>(pfn))(
                CDC::FromHandle(reinterpret_cast<HDC>(wParam)));
            break;
        case AfxSig_v_uptr:
            (this->*AfxHandlerFrom<afx_signatures::Timer CWnd::*>(pfn))(static_cast<UINT_PTR>(wParam));
            break;
        case AfxSig_v_u_l:
            (this->*AfxHandlerFrom<afx_signatures::SysCommand CWnd::*>(pfn))(static_cast<UINT>(wParam), lParam);
            break;
        // The position keeps its sign by passing through int: 0xFFFF becomes -1 and then the UINT
        // 0xFFFFFFFF, which a handler can cast back to -1.
        case AfxSig_v_u_u_scroll:
            (this->*AfxHandlerFrom<afx_signatures::Scroll CWnd::*>(pfn))(
                low, static_cast<UINT>(static_cast<int>(high)),
                // The control is passed as the scroll bar it is for most senders; handlers of sliders cast it
                // back to what it is, so it is handed over without a checked conversion.
                reinterpret_cast<CScrollBar*>(lParam != 0 ? FromHandle(reinterpret_cast<HWND>(lParam)) : nullptr));
            break;
        case AfxSig_v_u_pt:
            (this->*AfxHandlerFrom<afx_signatures::Mouse CWnd::*>(pfn))(static_cast<UINT>(wParam), CPoint(lParam));
            break;
        case AfxSig_b_u_s_pt:
            answer = (this->*AfxHandlerFrom<afx_signatures::Wheel CWnd::*>(pfn))(low, high, CPoint(lParam));
            break;
        case AfxSig_v_wnd:
            (this->*AfxHandlerFrom<afx_signatures::Focus CWnd::*>(pfn))(FromHandle(reinterpret_cast<HWND>(wParam)));
            break;
        case AfxSig_v_b_u:
            (this->*AfxHandlerFrom<afx_signatures::Show CWnd::*>(pfn))(static_cast<BOOL>(wParam),
                                                                       static_cast<UINT>(lParam));
            break;
        case AfxSig_v_b: (this->*AfxHandlerFrom<afx_signatures::Enable CWnd::*>(pfn))(static_cast<BOOL>(wParam)); break;
        case AfxSig_h_v:
            answer = reinterpret_cast<LRESULT>((this->*AfxHandlerFrom<afx_signatures::DragIcon CWnd::*>(pfn))());
            break;
        case AfxSig_v_u_u_u:
            (this->*AfxHandlerFrom<afx_signatures::Key CWnd::*>(pfn))(static_cast<UINT>(wParam),
                                                                      LOWORD(static_cast<DWORD_PTR>(lParam)),
                                                                      HIWORD(static_cast<DWORD_PTR>(lParam)));
            break;
        case AfxSig_u_v: answer = (this->*AfxHandlerFrom<afx_signatures::DlgCode CWnd::*>(pfn))(); break;
        case AfxSig_b_wnd_u_u:
            answer = (this->*AfxHandlerFrom<afx_signatures::SetCursor CWnd::*>(pfn))(
                FromHandle(reinterpret_cast<HWND>(wParam)), LOWORD(static_cast<DWORD_PTR>(lParam)),
                HIWORD(static_cast<DWORD_PTR>(lParam)));
            break;
        // The general form: the handler gets both raw parameters and its answer is passed on
        // unchanged.
        case AfxSig_l_w_l:
            answer = (this->*AfxHandlerFrom<afx_signatures::Message CWnd::*>(pfn))(wParam, lParam);
            break;
        // An entry with a signature not listed here counts as not handled, so the message gets its
        // default processing.
        default: return FALSE;
        }
    }
    // Reflected calls may pass no place for the answer.
    if (result != nullptr) *result = answer;
    return TRUE;
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(static_cast<DWORD_PTR>(wParam));
    const int code = HIWORD(static_cast<DWORD_PTR>(wParam));
    HWND control = reinterpret_cast<HWND>(lParam);
    if (control != nullptr) {
        // While UpdateData runs here, the notifications its own changes cause are not handled.
        if (State().lockoutNotify == m_hWnd) return TRUE;
        // A control with an attached object gets the first chance at its own notification; when it
        // handles it, the parent's map is not searched.
        if (ReflectLastMsg(control, WM_COMMAND, wParam, lParam, nullptr)) return TRUE;
    }
    // Code 0, which a menu item or a button click sends, is looked up as CN_COMMAND. Other codes
    // are packed with the message number: EN_CHANGE, 0x0300, with WM_COMMAND, 0x0111, gives
    // 0x01110300, so it cannot be confused with a notification of another kind.
    return OnCmdMsg(id, code == 0 ? CN_COMMAND : static_cast<int>(MAKELONG(static_cast<DWORD>(code), WM_COMMAND)),
                    nullptr, nullptr);
}

BOOL CWnd::OnNotify(WPARAM, LPARAM lParam, LRESULT* result)
{
    NMHDR* header = reinterpret_cast<NMHDR*>(lParam);
    // During UpdateData the notifications to this window are reported as handled, without reaching
    // any handler.
    if (State().lockoutNotify == m_hWnd) return TRUE;
    if (ReflectLastMsg(header->hwndFrom, WM_NOTIFY, header->idFrom, lParam, result)) return TRUE;
    // The handler gets the result pointer together with the header, so it can set the answer of
    // WM_NOTIFY itself.
    AFX_NOTIFY notify{result, header};
    // A tool tip's idFrom names a tool (a command, or a window with TTF_IDISHWND): its notifications are looked
    // up under the tip's own id.
    wchar_t sender[32] = {};
    ::GetClassNameW(header->hwndFrom, sender, 32);
    const UINT id = WideCompareNoCase(sender, TOOLTIPS_CLASS) == 0 ? static_cast<UINT>(::GetDlgCtrlID(header->hwndFrom))
                                                                  : static_cast<UINT>(header->idFrom);
    // The codes are negative numbers, and the cast keeps their low 16 bits: NM_CLICK, -2, becomes
    // 0xFFFE and with WM_NOTIFY, 0x004E, gives 0x004EFFFE. The map entries must be packed the same
    // way to match.
    return OnCmdMsg(id, static_cast<int>(MAKELONG(static_cast<WORD>(header->code), WM_NOTIFY)), &notify, nullptr);
}

BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    // Runs on the control's object, not the parent's. A control class that draws or measures
    // itself does so by overriding this and answering TRUE.
    return ReflectChildNotify(message, wParam, lParam, result);
}

BOOL CWnd::ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    switch (message) {
    case WM_COMMAND: {
        const int code = HIWORD(static_cast<DWORD_PTR>(wParam));
        // Reflected entries are stored under id 0 and a message number raised by WM_REFLECT_BASE,
        // which keeps them apart from the entries for the control's own children. The qualified
        // call goes past any override of OnCmdMsg that would route the command on to other
        // objects.
        if (CCmdTarget::OnCmdMsg(0, static_cast<int>(MAKELONG(static_cast<DWORD>(code), WM_REFLECT_BASE + WM_COMMAND)),
                                 nullptr, nullptr)) {
            if (result != nullptr) *result = 1;
            return TRUE;
        }
        return FALSE;
    }
    case WM_NOTIFY: {
        NMHDR* header = reinterpret_cast<NMHDR*>(lParam);
        AFX_NOTIFY notify{result, header};
        return CCmdTarget::OnCmdMsg(
            0, static_cast<int>(MAKELONG(static_cast<WORD>(header->code), WM_REFLECT_BASE + WM_NOTIFY)), &notify,
            nullptr);
    }
    case WM_HSCROLL:
    // The raised number no longer equals WM_HSCROLL or WM_VSCROLL, so OnWndMsg looks it up in the
    // map and does not try to reflect it again.
    case WM_VSCROLL: return OnWndMsg(WM_REFLECT_BASE + message, wParam, lParam, result);
    // Owner-draw messages come here too and count as not handled, which hands them back to the
    // parent.
    default: return FALSE;
    }
}

BOOL CWnd::ReflectLastMsg(HWND child, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    // Temporary objects are not consulted, since they have no handlers of their own; a null or
    // unattached child leaves the message to the parent.
    CWnd* object = FromHandlePermanent(child);
    return object != nullptr && object->OnChildNotify(message, wParam, lParam, result);
}

BOOL AfxPreTranslateMessage(MSG* msg)
{
    AfxFilterToolTipMessage(msg);
    // Goes from the target window outwards, so the innermost object has the first say. The first
    // TRUE ends the walk, and PumpMessage then neither translates nor dispatches the message.
    for (HWND window = msg->hwnd; window != nullptr; window = ::GetAncestor(window, GA_PARENT)) {
        CWnd* object = CWnd::FromHandlePermanent(window);
        if (object != nullptr && object->PreTranslateMessage(msg)) return TRUE;
    }
    return FALSE;
}

// ---- Relatives ----

CWnd* CWnd::GetParent() const { return FromHandle(::GetParent(Owned())); }

CWnd* CWnd::SetParent(CWnd* parent)
{
    return FromHandle(::SetParent(Owned(), parent != nullptr ? parent->m_hWnd : nullptr));
}

CWnd* CWnd::GetOwner() const
{
    // An owned pop-up answers with its owner; a window without one, such as a child, answers with
    // its parent.
    HWND owner = ::GetWindow(Owned(), GW_OWNER);
    return FromHandle(owner != nullptr ? owner : ::GetAncestor(m_hWnd, GA_PARENT));
}

CWnd* CWnd::GetTopLevelParent() const { return FromHandle(::GetAncestor(Owned(), GA_ROOT)); }

CWnd* CWnd::GetWindow(UINT command) const { return FromHandle(::GetWindow(Owned(), command)); }

CWnd* CWnd::GetDlgItem(int id) const { return FromHandle(::GetDlgItem(Owned(), id)); }

int CWnd::GetDlgCtrlID() const { return ::GetDlgCtrlID(Owned()); }

int CWnd::SetDlgCtrlID(int id) { return static_cast<int>(SetWindowLongPtrW(Owned(), GWLP_ID, id)); }

CWnd* CWnd::GetDescendantWindow(int id, BOOL onlyPermanent) const
{
    // Searches depth first: a child is tested, then everything below it, then its next sibling.
    // With onlyPermanent a matching child that has no attached object is passed over and the
    // search goes on.
    for (HWND child = ::GetWindow(Owned(), GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT)) {
        if (::GetDlgCtrlID(child) == id) {
            CWnd* found = onlyPermanent ? FromHandlePermanent(child) : FromHandle(child);
            if (found != nullptr) return found;
        }
        CWnd temporary;
        temporary.m_hWnd = child;
        CWnd* found = temporary.GetDescendantWindow(id, onlyPermanent);
        temporary.m_hWnd = nullptr;
        if (found != nullptr) return found;
    }
    return nullptr;
}

BOOL CWnd::IsChild(const CWnd* window) const { return window != nullptr && ::IsChild(Owned(), window->m_hWnd); }

// ---- Text ----

void CWnd::SetWindowText(LPCWSTR text) { ::SetWindowTextW(Owned(), text); }

int CWnd::GetWindowText(LPWSTR buffer, int bufferSize) const { return ::GetWindowTextW(Owned(), buffer, bufferSize); }

void CWnd::GetWindowText(CString& text) const
{
    const int length = ::GetWindowTextLengthW(Owned());
    // One more element than the length, for the terminator. Empty text gives a buffer of one zero
    // and so an empty string.
    std::vector<wchar_t> buffer(static_cast<std::size_t>(length) + 1, L'\0');
    ::GetWindowTextW(m_hWnd, buffer.data(), length + 1);
    text = buffer.data();
}

int CWnd::GetWindowTextLength() const { return ::GetWindowTextLengthW(Owned()); }

void CWnd::SetDlgItemText(int id, LPCWSTR text) { ::SetDlgItemTextW(Owned(), id, text); }

int CWnd::GetDlgItemText(int id, CString& text) const
{
    // Emptied first, so a missing control leaves an empty string and not the caller's old text.
    text.Empty();
    HWND control = ::GetDlgItem(Owned(), id);
    if (control == nullptr) return 0;
    FromHandle(control)->GetWindowText(text);
    return text.GetLength();
}

void CWnd::SetDlgItemInt(int id, UINT value, BOOL isSigned) { ::SetDlgItemInt(Owned(), id, value, isSigned); }

UINT CWnd::GetDlgItemInt(int id, BOOL* translated, BOOL isSigned) const
{
    return ::GetDlgItemInt(Owned(), id, translated, isSigned);
}

void CWnd::CheckDlgButton(int id, UINT check) { ::CheckDlgButton(Owned(), id, check); }

UINT CWnd::IsDlgButtonChecked(int id) const { return ::IsDlgButtonChecked(Owned(), id); }

void CWnd::CheckRadioButton(int first, int last, int check) { ::CheckRadioButton(Owned(), first, last, check); }

int CWnd::GetCheckedRadioButton(int first, int last) const
{
    // Both ends are included and the lowest checked id wins. The answer 0 means that none is
    // checked, so 0 is no use as an id in such a group.
    for (int id = first; id <= last; ++id)
        if (::IsDlgButtonChecked(Owned(), id) == BST_CHECKED) return id;
    return 0;
}

void CWnd::SetFont(CFont* font, BOOL redraw)
{
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font != nullptr ? font->m_hObject : nullptr), redraw);
}

CFont* CWnd::GetFont() const
{
    return CFont::FromHandle(reinterpret_cast<HFONT>(::SendMessageW(Owned(), WM_GETFONT, 0, 0)));
}

// ---- Rectangles and placement ----

void CWnd::GetWindowRect(LPRECT rect) const { ::GetWindowRect(Owned(), rect); }

void CWnd::GetClientRect(LPRECT rect) const { ::GetClientRect(Owned(), rect); }

void CWnd::ClientToScreen(LPPOINT point) const { ::ClientToScreen(Owned(), point); }

// A RECT is laid out as two POINTs, left-top and right-bottom, so each corner is converted in
// place. ScreenToClient relies on the same layout, and MapWindowPoints passes it as an array of
// two points.
void CWnd::ClientToScreen(LPRECT rect) const
{
    ::ClientToScreen(Owned(), reinterpret_cast<LPPOINT>(&rect->left));
    ::ClientToScreen(m_hWnd, reinterpret_cast<LPPOINT>(&rect->right));
}

void CWnd::ScreenToClient(LPPOINT point) const { ::ScreenToClient(Owned(), point); }

void CWnd::ScreenToClient(LPRECT rect) const
{
    ::ScreenToClient(Owned(), reinterpret_cast<LPPOINT>(&rect->left));
    ::ScreenToClient(m_hWnd, reinterpret_cast<LPPOINT>(&rect->right));
}

void CWnd::MapWindowPoints(CWnd* to, LPRECT rect) const
{
    ::MapWindowPoints(Owned(), to != nullptr ? to->m_hWnd : nullptr, reinterpret_cast<LPPOINT>(rect), 2);
}

void CWnd::MoveWindow(int x, int y, int width, int height, BOOL repaint)
{
    ::MoveWindow(Owned(), x, y, width, height, repaint);
}

void CWnd::MoveWindow(LPCRECT rect, BOOL repaint)
{
    MoveWindow(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, repaint);
}

BOOL CWnd::SetWindowPos(const CWnd* insertAfter, int x, int y, int width, int height, UINT flags)
{
    // A null insertAfter is the same value as HWND_TOP and raises the window, unless the flags
    // hold SWP_NOZORDER.
    return ::SetWindowPos(Owned(), insertAfter != nullptr ? insertAfter->m_hWnd : nullptr, x, y, width, height, flags);
}

void CWnd::CenterWindow(CWnd* alternateOwner)
{
    CRect area(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    // Centres on the given window, else on the parent or owner, and on the whole screen when there
    // is neither.
    HWND around = alternateOwner != nullptr ? alternateOwner->m_hWnd : ::GetParent(Owned());
    if (around != nullptr) ::GetWindowRect(around, &area);
    CRect own;
    GetWindowRect(&own);
    // In screen coordinates: a 400 by 300 window on a 1920 by 1080 screen goes to (1920 - 400) / 2
    // = 760 and (1080 - 300) / 2 = 390. A window larger than the area gets a position before its
    // left or top edge.
    CPoint place(area.left + (area.Width() - own.Width()) / 2, area.top + (area.Height() - own.Height()) / 2);
    // Child windows are placed relative to their parent's client area, so the screen position has
    // to be converted first.
    if (GetStyle() & WS_CHILD) {
        CWnd* parent = GetParent();
        if (parent != nullptr) parent->ScreenToClient(&place);
    }
    SetWindowPos(nullptr, place.x, place.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL CWnd::ShowWindow(int command) { return ::ShowWindow(Owned(), command); }

BOOL CWnd::IsWindowVisible() const { return ::IsWindowVisible(Owned()); }

BOOL CWnd::IsIconic() const { return ::IsIconic(Owned()); }

BOOL CWnd::IsZoomed() const { return ::IsZoomed(Owned()); }

void CWnd::BringWindowToTop() { ::BringWindowToTop(Owned()); }

void CWnd::RepositionBars(UINT first, UINT last, UINT leftOver, UINT flags, LPRECT param, LPCRECT clientRect,
                          BOOL stretch)
{
    // The record is shared by all the bars: each one cuts its strip from `rect` before the next is
    // asked, so the order of the children decides the layout. In an 800 by 600 area, a bar taking
    // 30 at the top and one taking 20 at the bottom leave 0, 30, 800, 580.
    AFX_SIZEPARENTPARAMS layout{};
    if (clientRect != nullptr)
        layout.rect = *clientRect;
    else
        ::GetClientRect(Owned(), &layout.rect);
    layout.bStretch = stretch;
    layout.bQuery = (flags & reposQuery) != 0;
    HWND leftOverWindow = nullptr;
    for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT)) {
        const UINT id = static_cast<UINT>(::GetDlgCtrlID(child));
        // Tested before the range, so the window that gets the remaining space is not asked to
        // size itself as a bar even when its id lies between first and last.
        if (id == leftOver)
            leftOverWindow = child;
        else if (id >= first && id <= last)
            ::SendMessageW(child, WM_SIZEPARENT, 0, reinterpret_cast<LPARAM>(&layout));
    }
    // A query only reports the remaining area; the bars see bQuery in the record, and the leftover
    // window is not moved.
    if (layout.bQuery) {
        if (param != nullptr) *param = layout.rect;
        return;
    }
    if (leftOverWindow != nullptr)
        ::MoveWindow(leftOverWindow, layout.rect.left, layout.rect.top, layout.rect.right - layout.rect.left,
                     layout.rect.bottom - layout.rect.top, TRUE);
}

// ---- Styles, enabling, focus, capture ----

DWORD CWnd::GetStyle() const { return static_cast<DWORD>(GetWindowLongPtrW(Owned(), GWL_STYLE)); }

DWORD CWnd::GetExStyle() const { return static_cast<DWORD>(GetWindowLongPtrW(Owned(), GWL_EXSTYLE)); }

BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT flags)
{
    const DWORD old = GetStyle();
    // Bits are removed before others are added, so a bit named in both ends up set. FALSE means
    // that the style was already as asked and nothing was touched.
    const DWORD next = (old & ~remove) | add;
    if (next == old) return FALSE;
    SetWindowLongPtrW(m_hWnd, GWL_STYLE, static_cast<LONG>(next));
    // Some style changes show only after the frame is recalculated; a caller asks for that by
    // passing SWP_FRAMECHANGED. With 0 the window is not repositioned or redrawn here.
    if (flags != 0)
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | flags);
    return TRUE;
}

BOOL CWnd::ModifyStyleEx(DWORD remove, DWORD add, UINT flags)
{
    const DWORD old = GetExStyle();
    const DWORD next = (old & ~remove) | add;
    if (next == old) return FALSE;
    SetWindowLongPtrW(m_hWnd, GWL_EXSTYLE, static_cast<LONG>(next));
    if (flags != 0)
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | flags);
    return TRUE;
}

BOOL CWnd::EnableWindow(BOOL enable) { return ::EnableWindow(Owned(), enable); }

BOOL CWnd::IsWindowEnabled() const { return ::IsWindowEnabled(Owned()); }

// The answer is the window that had the focus before, null when there was none. It may be a
// temporary object.
CWnd* CWnd::SetFocus() { return FromHandle(::SetFocus(Owned())); }

CWnd* CWnd::GetFocus() { return FromHandle(::GetFocus()); }

CWnd* CWnd::SetActiveWindow() { return FromHandle(::SetActiveWindow(Owned())); }

CWnd* CWnd::GetActiveWindow() { return FromHandle(::GetActiveWindow()); }

BOOL CWnd::SetForegroundWindow() { return ::SetForegroundWindow(Owned()); }

CWnd* CWnd::SetCapture() { return FromHandle(::SetCapture(Owned())); }

CWnd* CWnd::GetCapture() { return FromHandle(::GetCapture()); }

// ---- Painting ----

void CWnd::Invalidate(BOOL erase) { ::InvalidateRect(Owned(), nullptr, erase); }

void CWnd::InvalidateRect(LPCRECT rect, BOOL erase) { ::InvalidateRect(Owned(), rect, erase); }

void CWnd::ValidateRect(LPCRECT rect) { ::ValidateRect(Owned(), rect); }

void CWnd::UpdateWindow() { ::UpdateWindow(Owned()); }

BOOL CWnd::RedrawWindow(LPCRECT rect, void* region, UINT flags) { return ::RedrawWindow(Owned(), rect, region, flags); }

// Each call needs a matching ReleaseDC on the same window; the CDC returned only wraps the handle.
CDC* CWnd::GetDC() { return CDC::FromHandle(::GetDC(Owned())); }

int CWnd::ReleaseDC(CDC* dc) { return dc != nullptr ? ::ReleaseDC(Owned(), dc->m_hDC) : 0; }

// ---- Timers ----

UINT_PTR CWnd::SetTimer(UINT_PTR id, UINT elapse, TIMERPROC procedure)
{
    return ::SetTimer(Owned(), id, elapse, procedure);
}

BOOL CWnd::KillTimer(UINT_PTR id) { return ::KillTimer(Owned(), id); }

// ---- Data exchange and command state ----

BOOL CWnd::UpdateData(BOOL saveAndValidate)
{
    CDataExchange exchange(this, saveAndValidate);
    afx_internal::ThreadState& state = State();
    // The earlier value is saved, not assumed to be null, so an exchange that runs inside another
    // window's exchange restores the outer lockout when it ends.
    const HWND oldLockout = state.lockoutNotify;
    state.lockoutNotify = Owned();
    BOOL ok = FALSE;
    // The handler for CUserException must stand before the one for its base class CException, or
    // it would never be reached. Both delete the exception, since it was thrown as a pointer.
    try {
        DoDataExchange(&exchange);
        ok = TRUE;
    } catch (CUserException* e) {
        // The user has been told already.
        e->Delete();
    } catch (CException* e) {
        wchar_t text[256];
        // Used when the exception has no text of its own, so the box is not shown empty.
        if (!e->GetErrorMessage(text, 256)) std::swprintf(text, 256, L"The data exchange failed.");
        e->Delete();
        AfxMessageBox(text, MB_OK | MB_ICONSTOP);
    }
    // Reached after success and after both handled failures, so the window's notifications work
    // again before the caller goes on.
    state.lockoutNotify = oldLockout;
    return ok;
}

void CWnd::DoDataExchange(CDataExchange*) {}

void CWnd::UpdateDialogControls(CCmdTarget* target, BOOL disableIfNoHandler)
{
    CCmdUI update;
    for (HWND child = ::GetWindow(Owned(), GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT)) {
        const int id = ::GetDlgCtrlID(child);
        // These ids are given to labels and other controls that stand for no command, so there is
        // no state to update.
        if (id == 0 || id == 0xFFFF || id == -1) continue;
        CWnd* control = FromHandle(child);
        update.m_nID = static_cast<UINT>(id);
        update.m_pOther = control;
        // The control's own map first, then this window's, then the target's.
        if (CWnd* own = FromHandlePermanent(child);
            own != nullptr &&
            own->CCmdTarget::OnCmdMsg(0, static_cast<int>(MAKELONG(0xFFFF, WM_REFLECT_BASE + WM_COMMAND)), &update,
                                      nullptr))
            continue;
        // This window's map is tried directly, without the routing of an OnCmdMsg override;
        // `target` gets its turn in DoUpdate below.
        if (CCmdTarget::OnCmdMsg(update.m_nID, CN_UPDATE_COMMAND_UI, &update, nullptr)) continue;
        BOOL disable = disableIfNoHandler;
        if (disable) {
            // Only push buttons are disabled for want of a handler: check boxes and radio buttons work alone.
            if (!(control->SendMessage(WM_GETDLGCODE) & DLGC_BUTTON)) {
                disable = FALSE;
            } else {
                // The kind of button is a number in the low style bits, not a set of flags, so it
                // is masked out and compared as a whole.
                const DWORD type = control->GetStyle() & BS_TYPEMASK;
                if (type == BS_AUTOCHECKBOX || type == BS_AUTO3STATE || type == BS_GROUPBOX ||
                    type == BS_AUTORADIOBUTTON)
                    disable = FALSE;
            }
        }
        update.DoUpdate(target, disable);
    }
}

// ---- Base handlers ----

int CWnd::OnCreate(LPCREATESTRUCTW) { return static_cast<int>(Default()); }
// The base handlers ignore their parameters and pass the current message on through Default. An
// override that calls its base version therefore gets the native behaviour for the original
// arguments, and leaving the call out suppresses it.
void CWnd::OnSize(UINT, int, int) { Default(); }
void CWnd::OnMove(int, int) { Default(); }
void CWnd::OnPaint() { Default(); }
BOOL CWnd::OnEraseBkgnd(CDC*) { return static_cast<BOOL>(Default()); }
void CWnd::OnDestroy() { Default(); }
void CWnd::OnClose() { Default(); }
void CWnd::OnTimer(UINT_PTR) { Default(); }
void CWnd::OnSysCommand(UINT, LPARAM) { Default(); }
void CWnd::OnChildActivate() { Default(); }
void CWnd::OnHScroll(UINT, UINT, CScrollBar*) { Default(); }
void CWnd::OnVScroll(UINT, UINT, CScrollBar*) { Default(); }
void CWnd::OnMouseMove(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnLButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnRButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnMButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnMButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnMButtonDblClk(UINT, CPoint) { Default(); }
BOOL CWnd::OnMouseWheel(UINT, short, CPoint) { return static_cast<BOOL>(Default()); }
void CWnd::OnSetFocus(CWnd*) { Default(); }
void CWnd::OnKillFocus(CWnd*) { Default(); }
void CWnd::OnShowWindow(BOOL, UINT) { Default(); }
void CWnd::OnEnable(BOOL) { Default(); }
HCURSOR CWnd::OnQueryDragIcon() { return reinterpret_cast<HCURSOR>(Default()); }

BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT) { return static_cast<BOOL>(Default()); }
void CWnd::OnKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnKeyUp(UINT, UINT, UINT) { Default(); }
void CWnd::OnChar(UINT, UINT, UINT) { Default(); }
UINT CWnd::OnGetDlgCode() { return static_cast<UINT>(Default()); }

void CWnd::OnNcDestroy()
{
    // The default procedure goes first because it still needs the handle and the saved previous
    // procedure, both of which are cleared next.
    Default();
    // The window is gone: the object lets go of it, then may free itself.
    Detach();
    m_pfnSuper = nullptr;
    // Must stay last: an override may delete the object here, so no member can be used afterwards.
    // With the object out of the map, AfxWndProc does not repeat these steps.
    PostNcDestroy();
}
