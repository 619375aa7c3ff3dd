#pragma once
// CWnd: a window object. It names its window by handle (m_hWnd) and takes
// the window's messages through its message map: the window's procedure is
// replaced by the framework's (subclassing), which calls WindowProc; what
// the map leaves goes to the procedure the window had before (m_pfnSuper).
//
// - Windows a CWnd creates are attached before their first message.
//   FromHandle gives the attached object, or a temporary one of the class
//   matching the window's (a button's is a CButton) that lives until the
//   thread's next idle time.
// - WM_COMMAND and WM_NOTIFY from a child go first to the child's own map
//   (reflection, ON_CONTROL_REFLECT / ON_NOTIFY_REFLECT), then to this
//   window's map. While UpdateData runs, the notifications its own changes
//   cause are not dispatched.
// - A window object is never touched after its handler returns: a handler may
//   destroy the window, and PostNcDestroy may delete the object.
// - In debug builds, calling a CWnd member other than SendMessage,
//   PostMessage, GetSafeHwnd and IsWindow from another thread than the
//   window's asserts: interface work belongs on the interface thread.

#include "platform/mfc/CCmdTarget.h"
#include "platform/mfc/CRect.h"
#include "platform/win32/windows.h"

class CDC;
class CFont;
class CFrameWnd;
class CDataExchange;
class CScrollBar;
struct CCreateContext;

// Control bars answer WM_SIZEPARENT: each takes its place from `rect` and moves there unless `bQuery`.
constexpr UINT WM_SIZEPARENT = 0x0361;
struct AFX_SIZEPARENTPARAMS {
    HANDLE hDWP;
    RECT rect; // the client area still free; each bar takes its part
    SIZE sizeTotal;
    BOOL bStretch;
    BOOL bQuery; // only measure
};

// A tool as a window's tool-tip hit test describes it (controls.h).
typedef TOOLINFOW TOOLINFO;
inline LPWSTR const LPSTR_TEXTCALLBACK = LPSTR_TEXTCALLBACKW;

// Flags of RunModalLoop.
constexpr DWORD MLF_NOIDLEMSG = 0x0001;
constexpr DWORD MLF_NOKICKIDLE = 0x0002;
constexpr DWORD MLF_SHOWONIDLE = 0x0004;

class CWnd : public CCmdTarget {
    DECLARE_DYNCREATE(CWnd)
public:
    CWnd();
    ~CWnd() override;

    HWND m_hWnd = nullptr;

    // What SetWindowPos takes for the z order: the top, the bottom, topmost, no longer topmost.
    static const CWnd wndTop;
    static const CWnd wndBottom;
    static const CWnd wndTopMost;
    static const CWnd wndNoTopMost;

    enum RepositionFlags : UINT { reposDefault = 0, reposQuery = 1, reposExtra = 2 };

    // ---- Handles and objects ----
    HWND GetSafeHwnd() const { return m_hWnd; }
    operator HWND() const { return GetSafeHwnd(); }
    // The object attached to `window`, or a temporary one; null for a null handle.
    static CWnd* FromHandle(HWND window);
    // The object attached to `window`; null when none is.
    static CWnd* FromHandlePermanent(HWND window);
    // Attaches the object to an existing window without taking its messages.
    BOOL Attach(HWND window);
    HWND Detach();
    // Attaches the object and takes the window's messages.
    BOOL SubclassWindow(HWND window);
    // Takes the messages of the child control `id` of `parent`.
    BOOL SubclassDlgItem(UINT id, CWnd* parent);
    HWND UnsubclassWindow();

    // ---- Creating and destroying ----
    virtual BOOL Create(LPCWSTR className, LPCWSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                        CCreateContext* context = nullptr);
    virtual BOOL CreateEx(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width,
                          int height, HWND parent, HMENU idOrMenu, LPVOID param = nullptr);
    BOOL CreateEx(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, const RECT& rect, CWnd* parent,
                  UINT id, LPVOID param = nullptr);
    virtual BOOL DestroyWindow();
    virtual BOOL PreCreateWindow(CREATESTRUCTW& create);
    virtual void PreSubclassWindow();
    // Called after the window is gone (WM_NCDESTROY); nothing here. Classes that own themselves delete here.
    virtual void PostNcDestroy();

    // ---- Messages ----
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    LRESULT SendDlgItemMessage(int id, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    // Sends to every child (and with `deep` their children); with `onlyPermanent` only to attached ones.
    void SendMessageToDescendants(UINT message, WPARAM wParam = 0, LPARAM lParam = 0, BOOL deep = TRUE,
                                  BOOL onlyPermanent = FALSE) const;
    virtual BOOL PreTranslateMessage(MSG* msg);
    // Calls the procedure the window had before with the current message.
    LRESULT Default();
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result);
    // A notification of this control, offered to it before its parent; TRUE when it handled it.
    virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    BOOL ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    // Offers a child's notification to the child's object; TRUE when it handled it.
    static BOOL ReflectLastMsg(HWND child, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);

    // ---- Relatives ----
    CWnd* GetParent() const;
    CWnd* SetParent(CWnd* parent);
    CWnd* GetOwner() const;
    CWnd* GetTopLevelParent() const;
    CWnd* GetWindow(UINT command) const;
    CWnd* GetNextWindow(UINT command = GW_HWNDNEXT) const { return GetWindow(command); }
    CWnd* GetDlgItem(int id) const;
    void GetDlgItem(int id, HWND* out) const { *out = ::GetDlgItem(m_hWnd, id); }
    int GetDlgCtrlID() const;
    int SetDlgCtrlID(int id);
    // The nearest ancestor that is a frame window (a CFrameWnd object); null when none is.
    CFrameWnd* GetParentFrame() const;
    // The first descendant with the id (depth first); with `onlyPermanent` only attached ones.
    CWnd* GetDescendantWindow(int id, BOOL onlyPermanent = FALSE) const;
    BOOL IsChild(const CWnd* window) const;
    BOOL IsWindow() const { return ::IsWindow(m_hWnd); }

    // ---- Text ----
    void SetWindowText(LPCWSTR text);
    int GetWindowText(LPWSTR buffer, int bufferSize) const;
    void GetWindowText(CString& text) const;
    int GetWindowTextLength() const;
    void SetDlgItemText(int id, LPCWSTR text);
    int GetDlgItemText(int id, CString& text) const;
    void SetDlgItemInt(int id, UINT value, BOOL isSigned = TRUE);
    UINT GetDlgItemInt(int id, BOOL* translated = nullptr, BOOL isSigned = TRUE) const;
    void CheckDlgButton(int id, UINT check);
    UINT IsDlgButtonChecked(int id) const;
    void CheckRadioButton(int first, int last, int check);
    int GetCheckedRadioButton(int first, int last) const;
    void SetFont(CFont* font, BOOL redraw = TRUE);
    CFont* GetFont() const;

    // ---- Rectangles and placement ----
    void GetWindowRect(LPRECT rect) const;
    void GetClientRect(LPRECT rect) const;
    void ClientToScreen(LPPOINT point) const;
    void ClientToScreen(LPRECT rect) const;
    void ScreenToClient(LPPOINT point) const;
    void ScreenToClient(LPRECT rect) const;
    void MapWindowPoints(CWnd* to, LPRECT rect) const;
    void MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE);
    void MoveWindow(LPCRECT rect, BOOL repaint = TRUE);
    BOOL SetWindowPos(const CWnd* insertAfter, int x, int y, int width, int height, UINT flags);
    void CenterWindow(CWnd* alternateOwner = nullptr);
    BOOL ShowWindow(int command);
    BOOL IsWindowVisible() const;
    BOOL IsIconic() const;
    BOOL IsZoomed() const;
    void BringWindowToTop();
    // The layout of control bars (ids `first` to `last`) in the client area; without bars the whole client area.
    void RepositionBars(UINT first, UINT last, UINT leftOver, UINT flags = 0, LPRECT param = nullptr,
                        LPCRECT clientRect = nullptr, BOOL stretch = TRUE);

    // ---- Styles, enabling, focus, capture ----
    DWORD GetStyle() const;
    DWORD GetExStyle() const;
    BOOL ModifyStyle(DWORD remove, DWORD add, UINT flags = 0);
    BOOL ModifyStyleEx(DWORD remove, DWORD add, UINT flags = 0);
    BOOL EnableWindow(BOOL enable = TRUE);
    BOOL IsWindowEnabled() const;
    CWnd* SetFocus();
    static CWnd* GetFocus();
    CWnd* SetActiveWindow();
    static CWnd* GetActiveWindow();
    BOOL SetForegroundWindow();
    CWnd* SetCapture();
    static CWnd* GetCapture();

    // ---- Scroll bars (the window's own, SB_HORZ and SB_VERT) ----
    BOOL SetScrollInfo(int bar, LPSCROLLINFO info, BOOL redraw = TRUE)
    {
        if (info == nullptr || !::IsWindow(m_hWnd) || (bar != SB_HORZ && bar != SB_VERT)) return FALSE;
        ::SetScrollInfo(m_hWnd, bar, info, redraw);
        return TRUE;
    }
    BOOL GetScrollInfo(int bar, LPSCROLLINFO info, UINT mask = SIF_ALL)
    {
        if (info == nullptr) return FALSE;
        info->cbSize = sizeof(SCROLLINFO);
        info->fMask = mask;
        return ::GetScrollInfo(m_hWnd, bar, info);
    }
    int SetScrollPos(int bar, int position, BOOL redraw = TRUE) { return ::SetScrollPos(m_hWnd, bar, position, redraw); }
    int GetScrollPos(int bar) const { return ::GetScrollPos(m_hWnd, bar); }
    void SetScrollRange(int bar, int minimum, int maximum, BOOL redraw = TRUE)
    {
        ::SetScrollRange(m_hWnd, bar, minimum, maximum, redraw);
    }
    void GetScrollRange(int bar, LPINT minimum, LPINT maximum) const
    {
        ::GetScrollRange(m_hWnd, bar, minimum, maximum);
    }
    void ShowScrollBar(UINT bar, BOOL show = TRUE) { ::ShowScrollBar(m_hWnd, static_cast<int>(bar), show); }
    BOOL EnableScrollBar(int bar, UINT arrows = ESB_ENABLE_BOTH) { return ::EnableScrollBar(m_hWnd, bar, arrows); }

    // ---- Painting ----
    void Invalidate(BOOL erase = TRUE);
    void InvalidateRect(LPCRECT rect, BOOL erase = TRUE);
    void ValidateRect(LPCRECT rect);
    void UpdateWindow();
    BOOL RedrawWindow(LPCRECT rect = nullptr, void* region = nullptr,
                      UINT flags = RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
    CDC* GetDC();
    int ReleaseDC(CDC* dc);
    // WM_SETREDRAW: FALSE keeps a control from redrawing itself until TRUE.
    void SetRedraw(BOOL redraw = TRUE) { SendMessage(WM_SETREDRAW, redraw); }

    // ---- Tool tips ----
    // The window's own tool tips: while the mouse moves over the window (or a descendant that has none of its
    // own), OnToolHitTest names the tool under it, and after the initial delay its tip shows. The text of a
    // tool given as LPSTR_TEXTCALLBACK is asked of the tool's window with TTN_NEEDTEXTW (ON_NOTIFY_EX_RANGE
    // for ids 0 to 0xFFFF: a tip's notifications are looked up under the tip's own id, 0). Tracking tips
    // follow the mouse while it stays over one tool. TRUE.
    BOOL EnableToolTips(BOOL enable = TRUE);
    BOOL EnableTrackingToolTips(BOOL enable = TRUE);
    // The tool under `point` (client coordinates), filling `info` when not null; -1 when none. Here: the
    // visible child under the point with a control id other than 0 and -1: its id, the tool being that child's
    // window (TTF_IDISHWND, hwnd this window, text LPSTR_TEXTCALLBACK).
    virtual INT_PTR OnToolHitTest(CPoint point, TOOLINFO* info) const;

    // ---- Timers ----
    UINT_PTR SetTimer(UINT_PTR id, UINT elapse, TIMERPROC procedure = nullptr);
    BOOL KillTimer(UINT_PTR id);

    // ---- Data exchange and command state ----
    // Controls into members (TRUE, validating) or members into controls (FALSE); FALSE when validation failed.
    BOOL UpdateData(BOOL saveAndValidate = TRUE);
    virtual void DoDataExchange(CDataExchange* exchange);
    // Asks `target` for the state of every child control with an id (ON_UPDATE_COMMAND_UI).
    void UpdateDialogControls(CCmdTarget* target, BOOL disableIfNoHandler);

    // ---- Modal loops ----
    // Runs the queue until EndModalLoop: dispatches, idles, takes script answers, waits; ends a dialog nobody
    // answers at the quiet limit with IDCANCEL. The result given to EndModalLoop.
    int RunModalLoop(DWORD flags = 0);
    virtual BOOL ContinueModal();
    virtual void EndModalLoop(int result);

    static const AFX_MSGMAP* GetThisMessageMap();
    const AFX_MSGMAP* GetMessageMap() const override;

    // Window-message handlers of the base class (what a derived handler passes on to).
    int OnCreate(LPCREATESTRUCTW create);
    void OnSize(UINT type, int cx, int cy);
    void OnMove(int x, int y);
    void OnPaint();
    BOOL OnEraseBkgnd(CDC* dc);
    void OnDestroy();
    void OnNcDestroy();
    void OnClose();
    void OnTimer(UINT_PTR id);
    void OnSysCommand(UINT id, LPARAM lParam);
    void OnChildActivate();
    void OnHScroll(UINT code, UINT position, CScrollBar* scrollBar);
    void OnVScroll(UINT code, UINT position, CScrollBar* scrollBar);
    void OnMouseMove(UINT flags, CPoint point);
    void OnLButtonDown(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    void OnLButtonDblClk(UINT flags, CPoint point);
    void OnRButtonDown(UINT flags, CPoint point);
    void OnRButtonUp(UINT flags, CPoint point);
    void OnRButtonDblClk(UINT flags, CPoint point);
    void OnMButtonDown(UINT flags, CPoint point);
    void OnMButtonUp(UINT flags, CPoint point);
    void OnMButtonDblClk(UINT flags, CPoint point);
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
    void OnSetFocus(CWnd* oldWindow);
    void OnKillFocus(CWnd* newWindow);
    void OnShowWindow(BOOL show, UINT status);
    void OnEnable(BOOL enable);
    HCURSOR OnQueryDragIcon();
    void OnKeyDown(UINT key, UINT repeat, UINT flags);
    void OnKeyUp(UINT key, UINT repeat, UINT flags);
    void OnChar(UINT character, UINT repeat, UINT flags);
    UINT OnGetDlgCode();
    BOOL OnSetCursor(CWnd* window, UINT hitTest, UINT message);

    WNDPROC m_pfnSuper = nullptr; // the window's procedure before the framework took its messages
    int m_nModalResult = -1;
    enum : UINT { WF_MODALLOOP = 0x0001, WF_CONTINUEMODAL = 0x0002, WF_TOOLTIPS = 0x0004, WF_TRACKINGTOOLTIPS = 0x0008 };
    UINT m_nFlags = 0;

protected:
    // The window handle, after checking (debug builds) that the calling thread owns the window.
    HWND Owned() const;

private:
    explicit CWnd(HWND special) : m_hWnd(special) {}
};

// A scroll bar control; scroll handlers receive it for WM_HSCROLL and WM_VSCROLL from controls.
class CScrollBar : public CWnd {
    DECLARE_DYNAMIC(CScrollBar)
};

// The framework's window procedure: gives each message to the attached object's WindowProc.
LRESULT AfxWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Makes the next window the calling thread creates attach to `window` before its first message.
void AfxHookWindowCreate(CWnd* window);
// Stops waiting for that window; FALSE when it was never made (the creation failed).
BOOL AfxUnhookWindowCreate();
// Registers (once) a window class of the framework with those values; its name.
LPCWSTR AfxRegisterWndClass(UINT classStyle, HCURSOR cursor = nullptr, HBRUSH background = nullptr,
                            HICON icon = nullptr);
// Offers a message to PreTranslateMessage of its window and the window's parents up to the top level; TRUE
// when one of them handled it.
BOOL AfxPreTranslateMessage(MSG* msg);
// Lets the tool tips of the windows under a mouse message see it (CWnd::EnableToolTips); the message goes on.
void AfxFilterToolTipMessage(const MSG* msg);
// Frees the calling thread's temporary window objects (FromHandle); done at idle.
void AfxDeleteTempMap();

// ---- Window messages ----
namespace afx_signatures {
typedef void WVoid();
typedef int Create(LPCREATESTRUCTW);
typedef void Size(UINT, int, int);
typedef void Move(int, int);
typedef BOOL Erase(CDC*);
typedef void Timer(UINT_PTR);
typedef void SysCommand(UINT, LPARAM);
typedef void Scroll(UINT, UINT, CScrollBar*);
typedef void Mouse(UINT, CPoint);
typedef BOOL Wheel(UINT, short, CPoint);
typedef void Focus(CWnd*);
typedef void Show(BOOL, UINT);
typedef void Enable(BOOL);
typedef HCURSOR DragIcon();
typedef void Key(UINT, UINT, UINT);
typedef UINT DlgCode();
typedef BOOL SetCursor(CWnd*, UINT, UINT);
typedef void PosChanged(WINDOWPOS*);
} // namespace afx_signatures

#define AFX_WM_ENTRY(message, sig, type, memberFxn) {message, 0, 0, 0, sig, AFX_HANDLER(CWnd, type, memberFxn)},
#define ON_WM_CREATE() AFX_WM_ENTRY(WM_CREATE, AfxSig_i_create, afx_signatures::Create, OnCreate)
#define ON_WM_SIZE() AFX_WM_ENTRY(WM_SIZE, AfxSig_v_u_i_i, afx_signatures::Size, OnSize)
#define ON_WM_MOVE() AFX_WM_ENTRY(WM_MOVE, AfxSig_v_i_i, afx_signatures::Move, OnMove)
#define ON_WM_PAINT() AFX_WM_ENTRY(WM_PAINT, AfxSig_wv_v, afx_signatures::WVoid, OnPaint)
#define ON_WM_ERASEBKGND() AFX_WM_ENTRY(WM_ERASEBKGND, AfxSig_b_dc, afx_signatures::Erase, OnEraseBkgnd)
#define ON_WM_DESTROY() AFX_WM_ENTRY(WM_DESTROY, AfxSig_wv_v, afx_signatures::WVoid, OnDestroy)
#define ON_WM_NCDESTROY() AFX_WM_ENTRY(WM_NCDESTROY, AfxSig_wv_v, afx_signatures::WVoid, OnNcDestroy)
#define ON_WM_CLOSE() AFX_WM_ENTRY(WM_CLOSE, AfxSig_wv_v, afx_signatures::WVoid, OnClose)
#define ON_WM_TIMER() AFX_WM_ENTRY(WM_TIMER, AfxSig_v_uptr, afx_signatures::Timer, OnTimer)
#define ON_WM_SYSCOMMAND() AFX_WM_ENTRY(WM_SYSCOMMAND, AfxSig_v_u_l, afx_signatures::SysCommand, OnSysCommand)
#define ON_WM_CHILDACTIVATE() AFX_WM_ENTRY(WM_CHILDACTIVATE, AfxSig_wv_v, afx_signatures::WVoid, OnChildActivate)
#define ON_WM_HSCROLL() AFX_WM_ENTRY(WM_HSCROLL, AfxSig_v_u_u_scroll, afx_signatures::Scroll, OnHScroll)
#define ON_WM_VSCROLL() AFX_WM_ENTRY(WM_VSCROLL, AfxSig_v_u_u_scroll, afx_signatures::Scroll, OnVScroll)
#define ON_WM_MOUSEMOVE() AFX_WM_ENTRY(WM_MOUSEMOVE, AfxSig_v_u_pt, afx_signatures::Mouse, OnMouseMove)
#define ON_WM_LBUTTONDOWN() AFX_WM_ENTRY(WM_LBUTTONDOWN, AfxSig_v_u_pt, afx_signatures::Mouse, OnLButtonDown)
#define ON_WM_LBUTTONUP() AFX_WM_ENTRY(WM_LBUTTONUP, AfxSig_v_u_pt, afx_signatures::Mouse, OnLButtonUp)
#define ON_WM_LBUTTONDBLCLK() AFX_WM_ENTRY(WM_LBUTTONDBLCLK, AfxSig_v_u_pt, afx_signatures::Mouse, OnLButtonDblClk)
#define ON_WM_RBUTTONDOWN() AFX_WM_ENTRY(WM_RBUTTONDOWN, AfxSig_v_u_pt, afx_signatures::Mouse, OnRButtonDown)
#define ON_WM_RBUTTONUP() AFX_WM_ENTRY(WM_RBUTTONUP, AfxSig_v_u_pt, afx_signatures::Mouse, OnRButtonUp)
#define ON_WM_RBUTTONDBLCLK() AFX_WM_ENTRY(WM_RBUTTONDBLCLK, AfxSig_v_u_pt, afx_signatures::Mouse, OnRButtonDblClk)
#define ON_WM_MBUTTONDOWN() AFX_WM_ENTRY(WM_MBUTTONDOWN, AfxSig_v_u_pt, afx_signatures::Mouse, OnMButtonDown)
#define ON_WM_MBUTTONUP() AFX_WM_ENTRY(WM_MBUTTONUP, AfxSig_v_u_pt, afx_signatures::Mouse, OnMButtonUp)
#define ON_WM_MBUTTONDBLCLK() AFX_WM_ENTRY(WM_MBUTTONDBLCLK, AfxSig_v_u_pt, afx_signatures::Mouse, OnMButtonDblClk)
#define ON_WM_MOUSEWHEEL() AFX_WM_ENTRY(WM_MOUSEWHEEL, AfxSig_b_u_s_pt, afx_signatures::Wheel, OnMouseWheel)
#define ON_WM_SETFOCUS() AFX_WM_ENTRY(WM_SETFOCUS, AfxSig_v_wnd, afx_signatures::Focus, OnSetFocus)
#define ON_WM_KILLFOCUS() AFX_WM_ENTRY(WM_KILLFOCUS, AfxSig_v_wnd, afx_signatures::Focus, OnKillFocus)
#define ON_WM_SHOWWINDOW() AFX_WM_ENTRY(WM_SHOWWINDOW, AfxSig_v_b_u, afx_signatures::Show, OnShowWindow)
#define ON_WM_ENABLE() AFX_WM_ENTRY(WM_ENABLE, AfxSig_v_b, afx_signatures::Enable, OnEnable)
#define ON_WM_QUERYDRAGICON() AFX_WM_ENTRY(WM_QUERYDRAGICON, AfxSig_h_v, afx_signatures::DragIcon, OnQueryDragIcon)
#define ON_WM_KEYDOWN() AFX_WM_ENTRY(WM_KEYDOWN, AfxSig_v_u_u_u, afx_signatures::Key, OnKeyDown)
#define ON_WM_KEYUP() AFX_WM_ENTRY(WM_KEYUP, AfxSig_v_u_u_u, afx_signatures::Key, OnKeyUp)
#define ON_WM_CHAR() AFX_WM_ENTRY(WM_CHAR, AfxSig_v_u_u_u, afx_signatures::Key, OnChar)
#define ON_WM_SETCURSOR() AFX_WM_ENTRY(WM_SETCURSOR, AfxSig_b_wnd_u_u, afx_signatures::SetCursor, OnSetCursor)
#define ON_WM_WINDOWPOSCHANGED()                                                                                       \
    AFX_WM_ENTRY(WM_WINDOWPOSCHANGED, AfxSig_v_pos, afx_signatures::PosChanged, OnWindowPosChanged)
#define ON_WM_GETDLGCODE() AFX_WM_ENTRY(WM_GETDLGCODE, AfxSig_u_v, afx_signatures::DlgCode, OnGetDlgCode)
