#pragma once
// Windows: a process-wide table of windows named by handle.
//
// A window is an entry of the table: its class and window procedure, the
// thread that created it (its owner thread), parent and children in creation
// order, id, styles, text and rectangles. There is no screen: windows are
// headless, and what the user would do is done by posting the input
// messages a user's action causes (see the script lines of the MFC layer).
//
// Rules the calls keep:
// - A handle is never reused. A destroyed window's handle names nothing:
//   calls on it fail, messages to it are dropped.
// - A window belongs to its owner thread. SendMessageW from another thread
//   is carried out by the owner thread (see message_queue.h); calls that send
//   messages as they change a window (ShowWindow, SetWindowPos, EnableWindow,
//   SetWindowTextW) are carried out there too. DestroyWindow and SetFocus
//   from another thread fail, as on Windows.
// - A window procedure is never called with a table lock held, and nothing
//   touches a window's entry after its procedure returns, so a procedure may
//   destroy its own window.
// - Rectangles: a child's window rectangle is kept relative to its parent's
//   client area, a top-level window's in screen coordinates. The client area
//   is the window rectangle less the frame its styles give (system_metrics.h).

#include "platform/win32/win_types.h"

// ---- Messages ----
constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_MOVE = 0x0003;
constexpr UINT WM_SIZE = 0x0005;
constexpr UINT WM_ACTIVATE = 0x0006;
constexpr UINT WM_SETFOCUS = 0x0007;
constexpr UINT WM_KILLFOCUS = 0x0008;
constexpr UINT WM_ENABLE = 0x000A;
constexpr UINT WM_SETTEXT = 0x000C;
constexpr UINT WM_GETTEXT = 0x000D;
constexpr UINT WM_GETTEXTLENGTH = 0x000E;
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_ERASEBKGND = 0x0014;
constexpr UINT WM_SHOWWINDOW = 0x0018;
constexpr UINT WM_CHILDACTIVATE = 0x0022;
constexpr UINT WM_QUERYDRAGICON = 0x0037;
constexpr UINT WM_NEXTDLGCTL = 0x0028;
constexpr UINT WM_DRAWITEM = 0x002B;    // lParam: DRAWITEMSTRUCT of an owner-drawn control (controls.h)
constexpr UINT WM_MEASUREITEM = 0x002C; // lParam: MEASUREITEMSTRUCT of an owner-drawn list item (controls.h)
constexpr UINT WM_SETREDRAW = 0x000B; // wParam FALSE: the window stops redrawing itself until TRUE
constexpr UINT WM_SETFONT = 0x0030;
constexpr UINT WM_GETFONT = 0x0031;
constexpr UINT WM_WINDOWPOSCHANGED = 0x0047; // lParam: the WINDOWPOS of the move or resize, sent before WM_MOVE, WM_SIZE
constexpr UINT WM_NOTIFY = 0x004E;
constexpr UINT WM_HELPINFO = 0x0053; // lParam: the HELPINFO of the help asked for (F1); answered TRUE when handled
constexpr UINT WM_NCCREATE = 0x0081;
constexpr UINT WM_NCDESTROY = 0x0082;
constexpr UINT WM_NCPAINT = 0x0085;
constexpr UINT WM_NCMOUSEMOVE = 0x00A0;   // wParam: the hit-test code; lParam: the screen point
constexpr UINT WM_NCLBUTTONDOWN = 0x00A1; // a button going down on the frame (title, border, scroll bars)
constexpr UINT WM_NCLBUTTONUP = 0x00A2;
constexpr UINT WM_NCLBUTTONDBLCLK = 0x00A3;
constexpr UINT WM_NCRBUTTONDOWN = 0x00A4;
constexpr UINT WM_NCMBUTTONDOWN = 0x00A7;
constexpr UINT WM_GETDLGCODE = 0x0087;
constexpr UINT WM_KEYFIRST = 0x0100;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_CHAR = 0x0102;
constexpr UINT WM_SYSKEYDOWN = 0x0104;
constexpr UINT WM_SYSKEYUP = 0x0105;
constexpr UINT WM_SYSCHAR = 0x0106;
constexpr UINT WM_KEYLAST = 0x0108;
constexpr UINT WM_INITDIALOG = 0x0110;
constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT WM_SYSCOMMAND = 0x0112;
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_HSCROLL = 0x0114;
constexpr UINT WM_VSCROLL = 0x0115;
constexpr UINT WM_ENTERIDLE = 0x0121;
// A control about to paint asks its parent for its colours: wParam its device context, lParam the control. The
// parent may set the context's text and background colours and answer a brush for the background; 0 leaves
// the defaults (DefWindowProc's answer): COLOR_WINDOWTEXT text on COLOR_WINDOW for edits and list boxes, on
// COLOR_BTNFACE for the rest. A read-only or disabled edit asks with WM_CTLCOLORSTATIC; a dialog asks itself
// with WM_CTLCOLORDLG for its own background.
constexpr UINT WM_CTLCOLORMSGBOX = 0x0132;
constexpr UINT WM_CTLCOLOREDIT = 0x0133;
constexpr UINT WM_CTLCOLORLISTBOX = 0x0134;
constexpr UINT WM_CTLCOLORBTN = 0x0135;
constexpr UINT WM_CTLCOLORDLG = 0x0136;
constexpr UINT WM_CTLCOLORSCROLLBAR = 0x0137;
constexpr UINT WM_CTLCOLORSTATIC = 0x0138;
constexpr UINT WM_MOUSEFIRST = 0x0200;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
constexpr UINT WM_RBUTTONDOWN = 0x0204;
constexpr UINT WM_RBUTTONUP = 0x0205;
constexpr UINT WM_RBUTTONDBLCLK = 0x0206;
constexpr UINT WM_MBUTTONDOWN = 0x0207;
constexpr UINT WM_MBUTTONUP = 0x0208;
constexpr UINT WM_MBUTTONDBLCLK = 0x0209;
constexpr UINT WM_MOUSEWHEEL = 0x020A;
constexpr UINT WM_MOUSELAST = 0x020A;
constexpr UINT WM_PARENTNOTIFY = 0x0210;
constexpr UINT WM_CAPTURECHANGED = 0x0215;
constexpr UINT WM_USER = 0x0400; // first message id free for a window class's own use
constexpr UINT WM_APP = 0x8000;  // first message id free for the application's own use

// wParam of WM_SIZE.
constexpr UINT SIZE_RESTORED = 0;
constexpr UINT SIZE_MINIMIZED = 1;
constexpr UINT SIZE_MAXIMIZED = 2;

// wParam of WM_SYSCOMMAND.
constexpr UINT SC_MINIMIZE = 0xF020;
constexpr UINT SC_MAXIMIZE = 0xF030;
constexpr UINT SC_CLOSE = 0xF060;
constexpr UINT SC_RESTORE = 0xF120;

// Mouse-key flags in the wParam of mouse messages.
constexpr UINT MK_LBUTTON = 0x0001;
constexpr UINT MK_RBUTTON = 0x0002;
constexpr UINT MK_SHIFT = 0x0004;
constexpr UINT MK_CONTROL = 0x0008;
constexpr UINT MK_MBUTTON = 0x0010;
constexpr int WHEEL_DELTA = 120;

// ---- Styles ----
constexpr DWORD WS_OVERLAPPED = 0x00000000;
constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_MINIMIZE = 0x20000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_DISABLED = 0x08000000;
constexpr DWORD WS_CLIPSIBLINGS = 0x04000000;
constexpr DWORD WS_CLIPCHILDREN = 0x02000000;
constexpr DWORD WS_MAXIMIZE = 0x01000000;
constexpr DWORD WS_BORDER = 0x00800000;
constexpr DWORD WS_DLGFRAME = 0x00400000;
constexpr DWORD WS_CAPTION = WS_BORDER | WS_DLGFRAME;
constexpr DWORD WS_VSCROLL = 0x00200000;
constexpr DWORD WS_HSCROLL = 0x00100000;
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr DWORD WS_THICKFRAME = 0x00040000;
constexpr DWORD WS_GROUP = 0x00020000;
constexpr DWORD WS_TABSTOP = 0x00010000;
constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;
constexpr DWORD WS_OVERLAPPEDWINDOW =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;

constexpr DWORD WS_EX_DLGMODALFRAME = 0x00000001;
constexpr DWORD WS_EX_NOPARENTNOTIFY = 0x00000004;
constexpr DWORD WS_EX_TOPMOST = 0x00000008;
constexpr DWORD WS_EX_TRANSPARENT = 0x00000020;
constexpr DWORD WS_EX_TOOLWINDOW = 0x00000080;
constexpr DWORD WS_EX_WINDOWEDGE = 0x00000100;
constexpr DWORD WS_EX_CLIENTEDGE = 0x00000200;
constexpr DWORD WS_EX_CONTEXTHELP = 0x00000400;
constexpr DWORD WS_EX_CONTROLPARENT = 0x00010000; // keyboard navigation enters the window's children
constexpr DWORD WS_EX_STATICEDGE = 0x00020000;

constexpr int CW_USEDEFAULT = static_cast<int>(0x80000000);

// ---- Window values (Get/SetWindowLongPtrW) ----
constexpr int GWLP_WNDPROC = -4;
constexpr int GWL_WNDPROC = GWLP_WNDPROC;
constexpr int GWLP_HINSTANCE = -6;
constexpr int GWLP_HWNDPARENT = -8;
constexpr int GWLP_ID = -12;
constexpr int GWL_ID = GWLP_ID;
constexpr int GWL_STYLE = -16;
constexpr int GWL_EXSTYLE = -20;
constexpr int GWLP_USERDATA = -21;
// A dialog's own values.
constexpr int DWLP_MSGRESULT = 0;
constexpr int DWLP_DLGPROC = static_cast<int>(sizeof(LRESULT));
constexpr int DWLP_USER = DWLP_DLGPROC + static_cast<int>(sizeof(void*));

// ---- ShowWindow, SetWindowPos, GetWindow, GetAncestor, RedrawWindow ----
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_NORMAL = 1;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_SHOWMAXIMIZED = 3;
constexpr int SW_MAXIMIZE = 3;
constexpr int SW_SHOWNOACTIVATE = 4;
constexpr int SW_SHOW = 5;
constexpr int SW_MINIMIZE = 6;
constexpr int SW_SHOWMINNOACTIVE = 7;
constexpr int SW_SHOWNA = 8;
constexpr int SW_RESTORE = 9;

constexpr UINT SWP_NOSIZE = 0x0001;
constexpr UINT SWP_NOMOVE = 0x0002;
constexpr UINT SWP_NOZORDER = 0x0004;
constexpr UINT SWP_NOREDRAW = 0x0008;
constexpr UINT SWP_NOACTIVATE = 0x0010;
constexpr UINT SWP_FRAMECHANGED = 0x0020;
constexpr UINT SWP_SHOWWINDOW = 0x0040;
constexpr UINT SWP_HIDEWINDOW = 0x0080;
constexpr UINT SWP_NOOWNERZORDER = 0x0200;

inline const HWND HWND_TOP = nullptr;
inline const HWND HWND_BOTTOM = reinterpret_cast<HWND>(1);
inline const HWND HWND_TOPMOST = reinterpret_cast<HWND>(-1);

// What WM_WINDOWPOSCHANGED tells: the window's new place and size in its parent's client coordinates (the
// screen for a top-level window) and the SWP_* flags of the call.
struct WINDOWPOS {
    HWND hwnd;
    HWND hwndInsertAfter;
    int x;
    int y;
    int cx;
    int cy;
    UINT flags;
};
inline const HWND HWND_NOTOPMOST = reinterpret_cast<HWND>(-2);

constexpr UINT GW_HWNDFIRST = 0;
constexpr UINT GW_HWNDLAST = 1;
constexpr UINT GW_HWNDNEXT = 2;
constexpr UINT GW_HWNDPREV = 3;
constexpr UINT GW_OWNER = 4;
constexpr UINT GW_CHILD = 5;

constexpr UINT GA_PARENT = 1;
constexpr UINT GA_ROOT = 2;
constexpr UINT GA_ROOTOWNER = 3;

constexpr UINT RDW_INVALIDATE = 0x0001;
constexpr UINT RDW_INTERNALPAINT = 0x0002;
constexpr UINT RDW_ERASE = 0x0004;
constexpr UINT RDW_VALIDATE = 0x0008;
constexpr UINT RDW_NOERASE = 0x0020;
constexpr UINT RDW_ALLCHILDREN = 0x0080;
constexpr UINT RDW_UPDATENOW = 0x0100;
constexpr UINT RDW_ERASENOW = 0x0200;
constexpr UINT RDW_FRAME = 0x0400;

// ---- Window classes ----
typedef LRESULT (*WNDPROC)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// What RegisterClassW records of a class.
struct WNDCLASSW {
    UINT style;
    WNDPROC lpfnWndProc; // the procedure of every window of the class
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCWSTR lpszMenuName;
    LPCWSTR lpszClassName; // compared without regard to case
};

// What a window is created with; WM_NCCREATE and WM_CREATE carry it in lParam.
struct CREATESTRUCTW {
    LPVOID lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu; // a child's id
    HWND hwndParent;
    int cy;
    int cx;
    int y;
    int x;
    LONG style;
    LPCWSTR lpszName;
    LPCWSTR lpszClass;
    DWORD dwExStyle;
};
typedef CREATESTRUCTW* LPCREATESTRUCTW;

// The header of every WM_NOTIFY message.
struct NMHDR {
    HWND hwndFrom;   // the control that notifies
    UINT_PTR idFrom; // its id
    UINT code;       // the notification
};
typedef NMHDR* LPNMHDR;

// What WM_HELPINFO carries: the window or menu item help was asked on.
constexpr int HELPINFO_WINDOW = 0x0001;
constexpr int HELPINFO_MENUITEM = 0x0002;
struct HELPINFO {
    UINT cbSize;         // size of this record
    int iContextType;    // HELPINFO_WINDOW or HELPINFO_MENUITEM
    int iCtrlId;         // the control's or item's id
    HANDLE hItemHandle;  // the control's window or the menu
    DWORD_PTR dwContextId; // the help context of the window or menu
    POINT MousePos;      // the mouse in screen coordinates
};
typedef HELPINFO* LPHELPINFO;

// Registers a class for this process; non-zero on success, 0 when the name is taken or missing.
WORD RegisterClassW(const WNDCLASSW* windowClass);
// Forgets a class; FALSE when a live window still uses it or it does not exist.
BOOL UnregisterClassW(LPCWSTR className, HINSTANCE instance);
// Copies a registered class (the standard control classes included); FALSE when unknown.
BOOL GetClassInfoW(HINSTANCE instance, LPCWSTR className, WNDCLASSW* out);
// Copies the window's class name into `buffer`; the characters copied, 0 for a dead window.
int GetClassNameW(HWND window, LPWSTR buffer, int bufferSize);

// ---- Creating and destroying ----
// Creates a window of a registered class: WM_NCCREATE, WM_CREATE (-1 refuses), WM_SIZE, WM_MOVE,
// then shown when WS_VISIBLE is given. A child (WS_CHILD) takes `menu` as its id. Null on failure.
HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
// Destroys the window, the windows it owns and its children: WM_DESTROY parent first, WM_NCDESTROY children
// first. FALSE for a dead window or a call from another thread.
BOOL DestroyWindow(HWND window);
// TRUE while the handle names a live window.
BOOL IsWindow(HWND window);

// ---- Relatives ----
BOOL IsChild(HWND parent, HWND window);
// A child's parent; a top-level window's owner; null otherwise.
HWND GetParent(HWND window);
// Makes the window a child of `parent` (null: top-level); the old parent, or null on failure.
HWND SetParent(HWND window, HWND parent);
HWND GetAncestor(HWND window, UINT flags);
// First child, siblings in creation order, owner (GW_*).
HWND GetWindow(HWND window, UINT command);
typedef BOOL (*WNDENUMPROC)(HWND window, LPARAM context);
// Calls `callback` for each top-level window in z order (the newest on top unless moved), until it returns FALSE.
BOOL EnumWindows(WNDENUMPROC callback, LPARAM context);
// Calls `callback` for each descendant of `parent`, depth first in z order, until it returns FALSE.
BOOL EnumChildWindows(HWND parent, WNDENUMPROC callback, LPARAM context);
// The first child of `parent` with control id `id`; null when none.
HWND GetDlgItem(HWND parent, int id);
int GetDlgCtrlID(HWND window);
// The thread that created the window, 0 for a dead one; the process id through `processId`.
DWORD GetWindowThreadProcessId(HWND window, LPDWORD processId);

// ---- Values ----
LONG_PTR GetWindowLongPtrW(HWND window, int index);
// Sets a value; returns the previous one (0 for a dead window or an unknown index).
LONG_PTR SetWindowLongPtrW(HWND window, int index, LONG_PTR value);
LONG GetWindowLongW(HWND window, int index);
LONG SetWindowLongW(HWND window, int index, LONG value);

// ---- Text ----
BOOL SetWindowTextW(HWND window, LPCWSTR text);
// Copies the text (cut to bufferSize - 1, terminated); the characters copied.
int GetWindowTextW(HWND window, LPWSTR buffer, int bufferSize);
int GetWindowTextLengthW(HWND window);

// ---- Rectangles and placement ----
BOOL GetWindowRect(HWND window, LPRECT rect); // in screen coordinates
BOOL GetClientRect(HWND window, LPRECT rect); // left and top 0
BOOL ClientToScreen(HWND window, LPPOINT point);
BOOL ScreenToClient(HWND window, LPPOINT point);
// Maps `count` points from one window's client coordinates to another's (null: the screen).
int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count);
// Grows a client rectangle to the window rectangle the styles give.
BOOL AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD exStyle);
// Moves, sizes, shows, hides or reorders (SWP_*); WM_MOVE and WM_SIZE follow a change.
BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags);
BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint);
// Shows, hides, minimises or restores (SW_*); minimising sends WM_SIZE SIZE_MINIMIZED, restoring WM_SIZE
// SIZE_RESTORED, both before it returns. TRUE when the window was visible before.
BOOL ShowWindow(HWND window, int command);
// TRUE when the window and all its parents are visible.
BOOL IsWindowVisible(HWND window);
BOOL IsIconic(HWND window);
BOOL IsZoomed(HWND window);
BOOL BringWindowToTop(HWND window);

// ---- Enabling, focus, activation, capture ----
// Enables or disables (WM_ENABLE); TRUE when the window was disabled before.
BOOL EnableWindow(HWND window, BOOL enable);
BOOL IsWindowEnabled(HWND window);
// Gives the calling thread's keyboard focus to a window of that thread (null: none): WM_KILLFOCUS to the old,
// WM_SETFOCUS to the new. Returns the old focus; null on failure.
HWND SetFocus(HWND window);
HWND GetFocus();
HWND SetActiveWindow(HWND window);
HWND GetActiveWindow();
BOOL SetForegroundWindow(HWND window);
HWND GetForegroundWindow();
HWND SetCapture(HWND window);
BOOL ReleaseCapture();
HWND GetCapture();
// The last mouse point given by an input message, in screen coordinates.
BOOL GetCursorPos(LPPOINT point);
BOOL SetCursorPos(int x, int y);

// ---- Painting ----
// Marks the window as needing WM_PAINT (WM_ERASEBKGND first when `erase`).
BOOL InvalidateRect(HWND window, LPCRECT rect, BOOL erase);
BOOL ValidateRect(HWND window, LPCRECT rect);
// Sends WM_PAINT now when the window needs painting.
BOOL UpdateWindow(HWND window);
BOOL RedrawWindow(HWND window, LPCRECT rect, void* region, UINT flags);
// TRUE when the window needs painting; its whole client rectangle through `rect`.
BOOL GetUpdateRect(HWND window, LPRECT rect, BOOL erase);

// ---- Procedures ----
// What a window does with a message its procedure leaves alone. WM_PAINT: BeginPaint and EndPaint;
// WM_ERASEBKGND: the client area filled with the class background brush (an HBRUSH or COLOR_x + 1), 0
// when the class has none.
LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CallWindowProcW(WNDPROC procedure, HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Calls the window's procedure and returns its answer; from another thread the owner thread answers
// (message_queue.h). 0 for a dead window.
LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
