#include "platform/win32/x_desktop.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/win32/cursor.h"
#include "platform/win32/menu.h"
#include "platform/win32/message_queue.h"
#include "platform/win32/system_metrics.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/window_internal.h"
#include "platform/win32/x_clipboard.h"
#include "platform/win32/x_display.h"

namespace {

using win32_internal::PictureLayer;

constexpr bool kLittleEndian = std::endian::native == std::endian::little;
constexpr int kDoubleClickPixels = 4;

// ---- What shows ----

// What a window of a shown tree last showed: where, and which version of its picture.
struct Look {
    RECT clip;
    uint64_t version;
    bool operator==(const Look& other) const
    {
        return std::memcmp(&clip, &other.clip, sizeof clip) == 0 && version == other.version;
    }
};

// A top-level window and the X window that shows it.
struct Shown {
    HWND window = nullptr;
    Window x = 0;
    RECT placed{}; // the X window's rectangle on the screen (the menu bar and the client area)
    int bar = 0;   // the menu bar's height, 0 without one
    std::wstring title;
    std::wstring barLook; // what the menu bar showed (its items' texts and states)
    std::map<HWND, Look> looks;
    bool managed = false;   // a window manager places it (it has a caption)
    bool wmOwned = false;   // a window manager runs and has it (stacks it, and its frame is the root's child)
    bool mapped = false;    // it shows (a manager's window: in the frame the manager made for it)
    bool wholeDirty = true; // everything to be shown again (new, resized or exposed)
    HWND lastFocus = nullptr; // where in it the keyboard last was
};

// A pressed button, for telling a double click.
struct Press {
    HWND window = nullptr;
    unsigned int button = 0;
    Time time = 0;
    POINT at{};
};

struct Desktop {
    Display* display = nullptr;
    DWORD thread = 0;
    Atom protocols = 0, deleteWindow = 0, netName = 0, utf8 = 0;
    Atom windowType = 0, typeNormal = 0, typeDialog = 0;
    std::vector<Shown> shown; // top first
    std::vector<Window> stacked;
    Window topOwned = 0; // the top of the windows a window manager stacks, as last asked for
    Press lastPress;
    HWND pressedWindow = nullptr; // the window of ours the last press was on
    bool keyboardOwed = false;    // a window that had the keyboard went, and no window could take it yet

    // The watcher of the connection: it wakes the interface thread when the connection has something to read and
    // waits until that thread has read it.
    std::thread watcher;
    int stopPipe[2] = {-1, -1};
    std::mutex mutex;
    std::condition_variable drained;
    bool readable = false;
    bool stopping = false;
};

Desktop* desktop = nullptr;

// ---- Geometry ----

LONG Width(const RECT& r) { return r.right - r.left; }
LONG Height(const RECT& r) { return r.bottom - r.top; }
bool Empty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

RECT Union(const RECT& a, const RECT& b)
{
    if (Empty(a)) return b;
    if (Empty(b)) return a;
    return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

RECT Intersect(const RECT& a, const RECT& b)
{
    const RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                 std::min(a.bottom, b.bottom)};
    return Empty(r) ? RECT{} : r;
}

bool Contains(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

DWORD StyleOf(HWND window) { return static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE)); }

// The screen rectangle a top-level window's X window takes: its client area, with the menu bar above it.
RECT PlaceOf(HWND window, int bar)
{
    RECT client{};
    GetClientRect(window, &client);
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    return RECT{origin.x, origin.y - bar, origin.x + client.right, origin.y + client.bottom};
}

std::wstring TitleOf(HWND window)
{
    wchar_t text[512] = {};
    GetWindowTextW(window, text, 512);
    return text;
}

Shown* ShownOf(Window x)
{
    for (Shown& s : desktop->shown)
        if (s.x == x) return &s;
    return nullptr;
}

Shown* ShownOf(HWND window)
{
    for (Shown& s : desktop->shown)
        if (s.window == window) return &s;
    return nullptr;
}

// ---- Pictures onto the screen ----

int ShiftOf(unsigned long mask)
{
    int shift = 0;
    while (mask != 0 && (mask & 1) == 0) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

// Copies `area` (in the picture's coordinates) of a bottom-up blue-green-red picture to (x, y) of the X window.
void PutPicture(Window target, const BYTE* bits, LONG width, LONG height, size_t stride, RECT area, int x, int y)
{
    area.left = std::max<LONG>(area.left, 0);
    area.top = std::max<LONG>(area.top, 0);
    area.right = std::min(area.right, width);
    area.bottom = std::min(area.bottom, height);
    if (Empty(area)) return;
    Display* display = desktop->display;
    Visual* visual = DefaultVisual(display, DefaultScreen(display));
    const int depth = DefaultDepth(display, DefaultScreen(display));
    const int w = Width(area), h = Height(area);
    XImage* image = XCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, 0, nullptr,
                                 static_cast<unsigned>(w), static_cast<unsigned>(h), 32, 0);
    if (image == nullptr) return;
    std::vector<char> data(static_cast<size_t>(image->bytes_per_line) * static_cast<size_t>(h));
    image->data = data.data();
    const int red = ShiftOf(visual->red_mask), green = ShiftOf(visual->green_mask), blue = ShiftOf(visual->blue_mask);
    // The usual screen (32-bit pixels in this machine's byte order) is written directly, a word a pixel; any other
    // goes through XPutPixel.
    const bool direct = image->bits_per_pixel == 32 && image->byte_order == (kLittleEndian ? LSBFirst : MSBFirst);
    for (int row = 0; row < h; ++row) {
        const BYTE* from =
            bits + static_cast<size_t>(height - 1 - (area.top + row)) * stride + static_cast<size_t>(area.left) * 3;
        auto* to = reinterpret_cast<uint32_t*>(data.data() + static_cast<size_t>(row) * image->bytes_per_line);
        for (int column = 0; column < w; ++column, from += 3) {
            const unsigned long pixel = (static_cast<unsigned long>(from[2]) << red) |
                                        (static_cast<unsigned long>(from[1]) << green) |
                                        (static_cast<unsigned long>(from[0]) << blue);
            if (direct)
                to[column] = static_cast<uint32_t>(pixel);
            else
                XPutPixel(image, column, row, pixel);
        }
    }
    XPutImage(display, target, DefaultGC(display, DefaultScreen(display)), image, 0, 0, x + area.left, y + area.top,
              static_cast<unsigned>(w), static_cast<unsigned>(h));
    image->data = nullptr;
    XDestroyImage(image);
}

// The position of the window's menu bar item whose pop-up shows; -1 when none's does.
int OpenBarItem(HWND window)
{
    int position = -1;
    return win32_internal::TrackedMenuBar(&position) == window ? position : -1;
}

// The menu bar's items as they would show, for telling when it changed.
std::wstring BarLook(HWND window, HMENU bar)
{
    std::wstring look = std::to_wstring(Width(PlaceOf(window, 0))) + L'|' + std::to_wstring(OpenBarItem(window));
    const int count = GetMenuItemCount(bar);
    for (int i = 0; i < count; ++i) {
        wchar_t text[256] = {};
        GetMenuStringW(bar, static_cast<UINT>(i), text, 256, MF_BYPOSITION);
        look += L'|';
        look += text;
        look += std::to_wstring(GetMenuState(bar, static_cast<UINT>(i), MF_BYPOSITION) & (MF_GRAYED | MF_DISABLED));
    }
    return look;
}

// Draws the menu bar in the button face with its items' texts, as the bar's item rectangles lay them out.
void PaintBar(Shown& s)
{
    HMENU bar = GetMenu(s.window);
    const LONG width = Width(s.placed);
    if (bar == nullptr || width <= 0) return;
    BITMAPINFO info{};
    info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), width, s.bar, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (dc == nullptr || bitmap == nullptr) {
        if (bitmap != nullptr) DeleteObject(bitmap);
        if (dc != nullptr) DeleteDC(dc);
        return;
    }
    HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    HGDIOBJ oldFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    RECT whole{0, 0, width, s.bar};
    FillRect(dc, &whole, GetSysColorBrush(COLOR_BTNFACE));
    SetBkMode(dc, TRANSPARENT);
    const int openItem = OpenBarItem(s.window);
    const int count = GetMenuItemCount(bar);
    for (int i = 0; i < count; ++i) {
        RECT item{};
        if (!GetMenuItemRect(s.window, bar, static_cast<UINT>(i), &item)) continue;
        item = RECT{item.left - s.placed.left, item.top - s.placed.top, item.right - s.placed.left,
                    item.bottom - s.placed.top};
        wchar_t text[256] = {};
        GetMenuStringW(bar, static_cast<UINT>(i), text, 256, MF_BYPOSITION);
        const UINT state = GetMenuState(bar, static_cast<UINT>(i), MF_BYPOSITION);
        // The item whose pop-up shows stands out in the selection's colours.
        const bool open = i == openItem;
        if (open) FillRect(dc, &item, GetSysColorBrush(COLOR_HIGHLIGHT));
        SetTextColor(dc, GetSysColor((state & (MF_GRAYED | MF_DISABLED)) != 0 ? COLOR_GRAYTEXT
                                     : open                                  ? COLOR_HIGHLIGHTTEXT
                                                                             : COLOR_BTNTEXT));
        DrawTextW(dc, text, -1, &item, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
    }
    SelectObject(dc, oldFont);
    SelectObject(dc, oldBitmap);
    DeleteDC(dc);
    const LONG stride = (width * 3 + 3) / 4 * 4;
    PutPicture(s.x, static_cast<const BYTE*>(bits), width, s.bar, static_cast<size_t>(stride), RECT{0, 0, width, s.bar},
               0, 0);
    DeleteObject(bitmap);
}

// The area of the window's client picture that changed since it last showed, in its client coordinates.
RECT ChangedArea(Shown& s)
{
    std::map<HWND, Look> looks;
    RECT changed{};
    for (const PictureLayer& layer : win32_internal::ClientPictureLayers(s.window)) {
        // A child's frame (its border rings and scroll bars) shows around its client area.
        const Look look{Union(layer.clip, Intersect(layer.frame, layer.frameClip)),
                        win32_internal::ClientPictureVersion(layer.window)};
        looks[layer.window] = look;
        auto before = s.looks.find(layer.window);
        if (before == s.looks.end()) {
            changed = Union(changed, look.clip);
        } else if (!(before->second == look)) {
            changed = Union(Union(changed, look.clip), before->second.clip);
        }
    }
    for (const auto& [window, look] : s.looks)
        if (looks.find(window) == looks.end()) changed = Union(changed, look.clip);
    s.looks = std::move(looks);
    return changed;
}

void ShowPicture(Shown& s)
{
    const std::wstring barLook = s.bar > 0 ? BarLook(s.window, GetMenu(s.window)) : L"";
    if (s.bar > 0 && (s.wholeDirty || barLook != s.barLook)) {
        PaintBar(s);
        s.barLook = barLook;
    }
    RECT area = ChangedArea(s);
    RECT client{};
    GetClientRect(s.window, &client);
    if (s.wholeDirty) area = client;
    s.wholeDirty = false;
    if (Empty(area)) return;
    HBITMAP picture = CopyClientPicture(s.window);
    if (picture == nullptr) return;
    DIBSECTION section{};
    GetObjectW(picture, sizeof section, &section);
    const BITMAP& bits = section.dsBm;
    PutPicture(s.x, static_cast<const BYTE*>(bits.bmBits), bits.bmWidth, bits.bmHeight,
               static_cast<size_t>(bits.bmWidthBytes), area, 0, s.bar);
    DeleteObject(picture);
}

// ---- X windows for top-level windows ----

void SetTitle(const Shown& s)
{
    const std::string title = Utf8FromWide(s.title);
    Display* display = desktop->display;
    XStoreName(display, s.x, title.c_str());
    XChangeProperty(display, s.x, desktop->netName, desktop->utf8, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(title.data()), static_cast<int>(title.size()));
}

// What a window manager reads of the window's place and size. It places a new window itself; later moves we ask
// for name where the client area goes (the static gravity), which is where the window says it is. A window
// without a sizing border keeps its size (no manager stretches a dialog laid out for one size).
void SetSizeHints(const Shown& s)
{
    XSizeHints hints{};
    hints.flags = PSize | PWinGravity | (s.wmOwned ? 0 : USPosition);
    hints.x = s.placed.left;
    hints.y = s.placed.top;
    hints.width = Width(s.placed);
    hints.height = Height(s.placed);
    hints.win_gravity = StaticGravity;
    if (!(StyleOf(s.window) & WS_THICKFRAME)) {
        hints.flags |= PMinSize | PMaxSize;
        hints.min_width = hints.max_width = hints.width;
        hints.min_height = hints.max_height = hints.height;
    }
    XSetWMNormalHints(desktop->display, s.x, &hints);
}

// The window a dialog belongs to: its owner's top-level window, else the first shown window that is neither a
// pop-up nor owned (the application's main window); null when there is none.
HWND DialogOwner(HWND window)
{
    if (HWND owner = GetWindow(window, GW_OWNER)) return GetAncestor(owner, GA_ROOT);
    for (auto it = desktop->shown.rbegin(); it != desktop->shown.rend(); ++it)
        if (it->window != window && !(StyleOf(it->window) & WS_POPUP) && GetWindow(it->window, GW_OWNER) == nullptr)
            return it->window;
    return nullptr;
}

// Whether a window manager runs: it is the one client that redirects the root's children's requests to itself.
bool WindowManagerRuns()
{
    Display* display = desktop->display;
    XWindowAttributes root{};
    return XGetWindowAttributes(display, DefaultRootWindow(display), &root) != 0 &&
           (root.all_event_masks & SubstructureRedirectMask) != 0;
}

Shown MakeShown(HWND window)
{
    Display* display = desktop->display;
    Shown s;
    s.window = window;
    s.bar = GetMenu(window) != nullptr ? GetSystemMetrics(SM_CYMENU) : 0;
    s.placed = PlaceOf(window, s.bar);
    s.title = TitleOf(window);
    s.managed = (StyleOf(window) & WS_CAPTION) == WS_CAPTION;
    s.wmOwned = s.managed && WindowManagerRuns();
    XSetWindowAttributes attributes{};
    attributes.override_redirect = s.managed ? False : True;
    attributes.background_pixel = WhitePixel(display, DefaultScreen(display));
    attributes.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | KeyPressMask |
                            KeyReleaseMask | StructureNotifyMask | FocusChangeMask;
    s.x = XCreateWindow(display, DefaultRootWindow(display), s.placed.left, s.placed.top,
                        static_cast<unsigned>(std::max<LONG>(1, Width(s.placed))),
                        static_cast<unsigned>(std::max<LONG>(1, Height(s.placed))), 0, CopyFromParent, InputOutput,
                        CopyFromParent, CWOverrideRedirect | CWBackPixel | CWEventMask, &attributes);
    XSetWMProtocols(display, s.x, &desktop->deleteWindow, 1);
    SetSizeHints(s);
    XWMHints wmHints{};
    wmHints.flags = InputHint;
    wmHints.input = True;
    XSetWMHints(display, s.x, &wmHints);
    // A dialog (a sheet, a message box) stays above the window it belongs to and is placed over it: its owner,
    // else the application's main window.
    const bool dialog = (StyleOf(window) & WS_POPUP) != 0 || GetWindow(window, GW_OWNER) != nullptr;
    if (dialog)
        if (const Shown* above = ShownOf(DialogOwner(window))) XSetTransientForHint(display, s.x, above->x);
    if (s.managed) {
        const Atom type = dialog ? desktop->typeDialog : desktop->typeNormal;
        XChangeProperty(display, s.x, desktop->windowType, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&type), 1);
    }
    // The window's class names the X window's class, so that tools find pop-up menus ("#32768") and tips.
    wchar_t className[256] = {};
    GetClassNameW(window, className, 256);
    std::string instanceName = "kestrova", classText = Utf8FromWide(className);
    XClassHint classHint{instanceName.data(), classText.data()};
    XSetClassHint(display, s.x, &classHint);
    SetTitle(s);
    XMapWindow(display, s.x);
    // A window with a caption that shows takes the keyboard, as a window manager gives it to a new window.
    if (s.managed && !s.wmOwned) {
        XSetInputFocus(display, s.x, RevertToPointerRoot, CurrentTime);
        desktop->keyboardOwed = false;
    }
    return s;
}

// The top-level windows to show, top first: the interface thread's visible ones with a client area.
std::vector<HWND> WindowsToShow()
{
    std::vector<HWND> windows;
    for (HWND top : win32_internal::TopLevelWindows()) {
        if (!IsWindowVisible(top) || IsIconic(top) || GetWindowThreadProcessId(top, nullptr) != desktop->thread)
            continue;
        RECT client{};
        if (!GetClientRect(top, &client) || Empty(client)) continue;
        windows.push_back(top);
    }
    return windows;
}

// The root's child that holds the X window: the window manager's frame around it, or itself; 0 when it is gone.
Window RootChildOf(Window x)
{
    Display* display = desktop->display;
    for (;;) {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display, x, &root, &parent, &children, &count)) return 0;
        if (children != nullptr) XFree(children);
        if (parent == root || parent == 0) return x;
        x = parent;
    }
}

// Carries the windows' z order over to their X windows. Those a window manager has are inside its frames and are
// no siblings of ours: the manager stacks them (keeping each above its owner) and is only asked to raise the top
// one when another came to the top. Ours alone (pop-ups, and every window when no manager runs) go, top first,
// each under the window above it in the z order: under its frame when the manager has that one.
void Restack()
{
    Display* display = desktop->display;
    std::vector<Window> stacked;
    for (const Shown& s : desktop->shown) stacked.push_back(s.x);
    if (stacked == desktop->stacked || stacked.empty()) return;
    desktop->stacked = stacked;
    Window topOwned = 0;
    for (const Shown& s : desktop->shown)
        if (s.wmOwned && topOwned == 0) topOwned = s.x;
    if (topOwned != 0 && topOwned != desktop->topOwned) XRaiseWindow(display, topOwned);
    desktop->topOwned = topOwned;
    Window above = 0;
    for (const Shown& s : desktop->shown) {
        if (s.wmOwned) {
            // Until the manager shows it, its frame may still be made: only a shown one is stacked against.
            if (s.mapped) above = RootChildOf(s.x);
            continue;
        }
        if (above == 0) {
            XRaiseWindow(display, s.x);
        } else {
            XWindowChanges changes{};
            changes.sibling = above;
            changes.stack_mode = Below;
            XConfigureWindow(display, s.x, CWSibling | CWStackMode, &changes);
        }
        above = s.x;
    }
}

// Without a window manager, the keyboard of a window that went goes to the top window left that takes it (a
// dialog's owner, the main window), as a manager gives it, rather than to whatever lies under the pointer. A
// modal dialog goes while its owner is still disabled: the keyboard then waits until the owner is enabled.
void PassOwedKeyboard()
{
    if (!desktop->keyboardOwed) return;
    for (const Shown& s : desktop->shown)
        if (s.managed && IsWindowEnabled(s.window)) {
            XSetInputFocus(desktop->display, s.x, RevertToPointerRoot, CurrentTime);
            desktop->keyboardOwed = false;
            return;
        }
}

// Sends what was asked of the display. Reading the replies asked for before takes whatever events came before
// them off the connection into Xlib's queue, where the watcher, which waits on the connection, never sees them:
// the thread, which waits next, is woken to take them first. (A click's release read so would wait for the next
// thing the person does.)
void FlushAndWake()
{
    XFlush(desktop->display);
    if (XQLength(desktop->display) > 0)
        if (std::shared_ptr<win32_internal::ThreadQueue> queue = win32_internal::QueueOfThread(desktop->thread))
            win32_internal::WakeQueue(*queue);
}

// Destroys the X windows of the windows that no longer show.
void RemoveGone(const std::vector<HWND>& windows)
{
    Display* display = desktop->display;
    std::vector<Shown> kept;
    for (Shown& s : desktop->shown) {
        if (std::find(windows.begin(), windows.end(), s.window) != windows.end()) {
            kept.push_back(std::move(s));
            continue;
        }
        // Asked before the window goes, which gives the keyboard back to the pointer's window.
        if (s.managed && !s.wmOwned && !desktop->keyboardOwed) {
            Window focus = 0;
            int revert = 0;
            XGetInputFocus(display, &focus, &revert);
            desktop->keyboardOwed = focus == s.x;
        }
        XDestroyWindow(display, s.x);
    }
    desktop->shown = std::move(kept);
}

// A window hidden or destroyed leaves the screen at once, as on Windows, not when the thread next waits, and the
// keyboard it had passes on as soon as a window can take it (a modal dialog's owner once it is enabled again): a
// progress dialog that has ended shows no Abort while the work after it runs, and what is typed meanwhile goes
// where the typing goes once the thread is free again.
void TakeOffGone()
{
    if (desktop == nullptr) return;
    const std::size_t before = desktop->shown.size();
    const bool owed = desktop->keyboardOwed;
    RemoveGone(WindowsToShow());
    if (desktop->shown.size() == before && !owed) return;
    PassOwedKeyboard();
    FlushAndWake();
}

// Makes the X windows match the top-level windows: new ones made, gone ones destroyed, moves, sizes, titles
// and the stacking order carried over.
void MatchWindows()
{
    Display* display = desktop->display;
    const std::vector<HWND> windows = WindowsToShow();
    RemoveGone(windows);
    std::vector<Shown> ordered;
    for (HWND window : windows) {
        Shown* existing = ShownOf(window);
        if (existing == nullptr) {
            ordered.push_back(MakeShown(window));
            continue;
        }
        Shown s = std::move(*existing);
        s.bar = GetMenu(window) != nullptr ? GetSystemMetrics(SM_CYMENU) : 0;
        const RECT placed = PlaceOf(window, s.bar);
        if (std::memcmp(&placed, &s.placed, sizeof placed) != 0) {
            const bool sized = Width(placed) != Width(s.placed) || Height(placed) != Height(s.placed);
            s.placed = placed;
            if (sized) {
                s.wholeDirty = true;
                SetSizeHints(s);
            }
            XMoveResizeWindow(display, s.x, placed.left, placed.top,
                              static_cast<unsigned>(std::max<LONG>(1, Width(placed))),
                              static_cast<unsigned>(std::max<LONG>(1, Height(placed))));
        }
        const std::wstring title = TitleOf(window);
        if (title != s.title) {
            s.title = title;
            SetTitle(s);
        }
        ordered.push_back(std::move(s));
    }
    desktop->shown = std::move(ordered);
    Restack();
    PassOwedKeyboard();
}

void ShowChanges()
{
    if (desktop == nullptr) return;
    MatchWindows();
    // Where the keyboard is in its window, to be given back when the window takes the keyboard again.
    if (HWND focus = GetFocus())
        for (Shown& s : desktop->shown)
            if (focus == s.window || IsChild(s.window, focus)) s.lastFocus = focus;
    for (Shown& s : desktop->shown) ShowPicture(s);
    FlushAndWake();
}

// ---- Input ----

// Whether the window and all it lies in are enabled: a disabled one (a modal dialog's owner) takes no input.
bool TakesInput(HWND window)
{
    for (HWND w = window; w != nullptr; w = GetAncestor(w, GA_PARENT))
        if (!IsWindowEnabled(w)) return false;
    return true;
}

// The deepest visible window under the screen point, children before their parent, the top of each z order
// first; windows that let clicks through are passed over.
HWND WindowAt(HWND window, POINT screen)
{
    for (HWND child = GetWindow(window, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        if (!(StyleOf(child) & WS_VISIBLE)) continue;
        RECT rect{};
        GetWindowRect(child, &rect);
        if (!Contains(rect, screen)) continue;
        if (HWND inner = WindowAt(child, screen)) return inner;
    }
    RECT rect{};
    GetWindowRect(window, &rect);
    if (!Contains(rect, screen)) return nullptr;
    if (GetAncestor(window, GA_PARENT) != nullptr &&
        SendMessageW(window, WM_NCHITTEST, 0, MAKELPARAM(static_cast<WORD>(screen.x), static_cast<WORD>(screen.y))) ==
            HTTRANSPARENT)
        return nullptr;
    return window;
}

WPARAM KeysOf(unsigned int state)
{
    WPARAM keys = 0;
    if (state & Button1Mask) keys |= MK_LBUTTON;
    if (state & Button2Mask) keys |= MK_MBUTTON;
    if (state & Button3Mask) keys |= MK_RBUTTON;
    if (state & ShiftMask) keys |= MK_SHIFT;
    if (state & ControlMask) keys |= MK_CONTROL;
    return keys;
}

WPARAM ButtonKey(unsigned int button)
{
    return button == Button1 ? MK_LBUTTON : button == Button2 ? MK_MBUTTON : button == Button3 ? MK_RBUTTON : 0;
}

LPARAM PointParam(POINT p) { return MAKELPARAM(static_cast<WORD>(p.x), static_cast<WORD>(p.y)); }

void PostMouse(HWND window, UINT message, WPARAM keys, POINT screen)
{
    POINT client = screen;
    ScreenToClient(window, &client);
    PostMessageW(window, message, keys, PointParam(client));
}

bool IsDoubleClick(const XButtonEvent& event, HWND window, POINT screen)
{
    const Press& last = desktop->lastPress;
    WNDCLASSW info{};
    wchar_t name[256] = {};
    GetClassNameW(window, name, 256);
    if (!GetClassInfoW(nullptr, name, &info) || !(info.style & CS_DBLCLKS)) return false;
    return last.window == window && last.button == event.button && event.time - last.time <= GetDoubleClickTime() &&
           std::abs(last.at.x - screen.x) <= kDoubleClickPixels && std::abs(last.at.y - screen.y) <= kDoubleClickPixels;
}

// The keyboard to a window pressed on: one with a caption (menus and tips never take it). When it goes, the
// keyboard follows the pointer until another takes it, so no typing is lost to the screen's root.
void GiveXFocus(const Shown& s)
{
    // A window manager gives the keyboard to the window clicked itself.
    XWindowAttributes attributes{};
    if (s.managed && !s.wmOwned && XGetWindowAttributes(desktop->display, s.x, &attributes) &&
        attributes.map_state == IsViewable) {
        XSetInputFocus(desktop->display, s.x, RevertToPointerRoot, CurrentTime);
        desktop->keyboardOwed = false;
    }
}

// The screen point of a point of the X window: where it lies on the window it shows. (A window manager's frame
// puts the X window elsewhere on the screen than the window thinks it is until its move is taken.)
POINT ScreenPoint(const Shown& s, int x, int y)
{
    const RECT place = PlaceOf(s.window, s.bar);
    return POINT{place.left + x, place.top + y};
}

void Button(const XButtonEvent& event, bool press)
{
    Shown* s = ShownOf(event.window);
    if (s == nullptr) return;
    const POINT screen = ScreenPoint(*s, event.x, event.y);
    SetCursorPos(screen.x, screen.y);
    if (event.button == Button4 || event.button == Button5) {
        if (!press) return;
        HWND under = GetCapture() != nullptr ? GetCapture() : WindowAt(s->window, screen);
        if (under == nullptr || !TakesInput(under)) return;
        const int delta = event.button == Button4 ? WHEEL_DELTA : -WHEEL_DELTA;
        PostMessageW(under, WM_MOUSEWHEEL, MAKEWPARAM(static_cast<WORD>(KeysOf(event.state)), static_cast<WORD>(delta)),
                     PointParam(screen));
        return;
    }
    if (press) {
        GiveXFocus(*s);
        desktop->pressedWindow = s->window;
    }
    if (event.y < s->bar && GetCapture() == nullptr) {
        if (press && event.button == Button1 && TakesInput(s->window))
            PostMessageW(s->window, WM_NCLBUTTONDOWN, HTMENU, PointParam(screen));
        return;
    }
    HWND target = GetCapture() != nullptr ? GetCapture() : WindowAt(s->window, screen);
    if (target == nullptr || !TakesInput(target)) return;
    const WPARAM button = ButtonKey(event.button);
    if (button == 0) return;
    WPARAM keys = KeysOf(event.state);
    keys = press ? (keys | button) : (keys & ~button);
    const UINT down = event.button == Button1   ? WM_LBUTTONDOWN
                      : event.button == Button2 ? WM_MBUTTONDOWN
                                                : WM_RBUTTONDOWN;
    if (!press) {
        PostMouse(target, down + 1, keys, screen);
        return;
    }
    const bool twice = IsDoubleClick(event, target, screen);
    desktop->lastPress = twice ? Press{} : Press{target, event.button, event.time, screen};
    PostMouse(target, twice ? down + 2 : down, keys, screen);
}

void Motion(XMotionEvent event)
{
    // Hovering, only the latest of the moves waiting matters; a drag's moves all count (a drag begins past a
    // threshold and ends where the last move before the release was).
    XEvent next;
    if ((event.state & (Button1Mask | Button2Mask | Button3Mask)) == 0)
        while (XCheckTypedWindowEvent(desktop->display, event.window, MotionNotify, &next)) {
            if (next.xmotion.state & (Button1Mask | Button2Mask | Button3Mask)) {
                XPutBackEvent(desktop->display, &next);
                break;
            }
            event = next.xmotion;
        }
    Shown* s = ShownOf(event.window);
    if (s == nullptr) return;
    const POINT screen = ScreenPoint(*s, event.x, event.y);
    SetCursorPos(screen.x, screen.y);
    // Over the menu bar, the window is told where on its frame the pointer is, as a pop-up of the bar that shows
    // follows the pointer to another of its items.
    if (event.y < s->bar && GetCapture() == nullptr) {
        if (TakesInput(s->window)) PostMessageW(s->window, WM_NCMOUSEMOVE, HTMENU, PointParam(screen));
        return;
    }
    HWND target = GetCapture() != nullptr ? GetCapture() : WindowAt(s->window, screen);
    if (target == nullptr || !TakesInput(target)) return;
    PostMouse(target, WM_MOUSEMOVE, KeysOf(event.state), screen);
}

// The virtual key of an X key (its unshifted symbol); 0 for one Windows has no key for.
int VirtualKey(KeySym symbol)
{
    if (symbol >= XK_a && symbol <= XK_z) return static_cast<int>('A' + (symbol - XK_a));
    if (symbol >= XK_0 && symbol <= XK_9) return static_cast<int>('0' + (symbol - XK_0));
    if (symbol >= XK_F1 && symbol <= XK_F12) return static_cast<int>(VK_F1 + (symbol - XK_F1));
    static const std::pair<KeySym, int> keys[] = {
        {XK_Return, VK_RETURN},
        {XK_KP_Enter, VK_RETURN},
        {XK_Tab, VK_TAB},
        {XK_ISO_Left_Tab, VK_TAB},
        {XK_Escape, VK_ESCAPE},
        {XK_BackSpace, VK_BACK},
        {XK_Delete, VK_DELETE},
        {XK_space, VK_SPACE},
        {XK_Left, VK_LEFT},
        {XK_Right, VK_RIGHT},
        {XK_Up, VK_UP},
        {XK_Down, VK_DOWN},
        {XK_Home, VK_HOME},
        {XK_End, VK_END},
        {XK_Prior, VK_PRIOR},
        {XK_Next, VK_NEXT},
        {XK_Shift_L, VK_SHIFT},
        {XK_Shift_R, VK_SHIFT},
        {XK_Control_L, VK_CONTROL},
        {XK_Control_R, VK_CONTROL},
        {XK_Alt_L, VK_MENU},
        {XK_Alt_R, VK_MENU},
        {XK_semicolon, VK_OEM_1},
        {XK_equal, VK_OEM_PLUS},
        {XK_comma, VK_OEM_COMMA},
        {XK_minus, VK_OEM_MINUS},
        {XK_period, VK_OEM_PERIOD},
        {XK_slash, VK_OEM_2},
        {XK_grave, VK_OEM_3},
        {XK_bracketleft, VK_OEM_4},
        {XK_backslash, VK_OEM_5},
        {XK_bracketright, VK_OEM_6},
        {XK_apostrophe, VK_OEM_7},
    };
    for (const auto& [x, vk] : keys)
        if (x == symbol) return vk;
    return 0;
}

// Whether the top-level window is owned by `owner`, directly or through the windows it is owned by.
bool OwnedBy(HWND window, HWND owner)
{
    HWND w = GetWindow(window, GW_OWNER);
    for (int depth = 0; w != nullptr && depth < 64; ++depth, w = GetWindow(w, GW_OWNER)) {
        w = GetAncestor(w, GA_ROOT);
        if (w == owner) return true;
    }
    return false;
}

void Key(XKeyEvent event, bool press)
{
    Shown* s = ShownOf(event.window);
    if (s == nullptr) return;
    const int key = VirtualKey(XLookupKeysym(&event, 0));
    if (key == 0) return;
    // The keys go where the input before them left the focus, as the thread's keyboard does on Windows: in the
    // window they came to; in the shown window of ours last pressed on, when its click gave it the focus before
    // the display's keyboard followed it there; in a modal dialog that keeps the window from input, from the
    // first key after the one that opened it, though it shows only when the thread next waits.
    HWND focus = GetFocus();
    HWND root = focus != nullptr && TakesInput(focus) ? GetAncestor(focus, GA_ROOT) : nullptr;
    HWND target = nullptr;
    if (root != nullptr && (root == s->window || (root == desktop->pressedWindow && IsWindowVisible(root)) ||
                            (!TakesInput(s->window) && OwnedBy(root, s->window)))) {
        target = focus;
    } else if (TakesInput(s->window)) {
        target = s->window;
    } else {
        // Else the dialog that keeps the window from input.
        for (const Shown& other : desktop->shown)
            if (target == nullptr && TakesInput(other.window) && OwnedBy(other.window, s->window))
                target = other.window;
        if (target == nullptr) return;
    }
    PostMessageW(target, press ? WM_KEYDOWN : WM_KEYUP, static_cast<WPARAM>(key), press ? 1 : 0xC0000001);
}

// A window manager moved or sized the X window: the window follows, so that it gets WM_MOVE and WM_SIZE. A
// manager's own notice (sent, when it moves the frame or refuses a move) gives the place on the screen; the
// server's gives it inside the parent, the manager's frame once it has one, so it is looked up on the screen.
void Configured(const XConfigureEvent& event)
{
    Shown* s = ShownOf(event.window);
    if (s == nullptr || !s->managed) return;
    int x = event.x, y = event.y;
    if (!event.send_event) {
        Window child = 0;
        if (!XTranslateCoordinates(desktop->display, event.window, DefaultRootWindow(desktop->display), 0, 0, &x, &y,
                                   &child))
            return;
    }
    const RECT placed{x, y, x + event.width, y + event.height};
    if (std::memcmp(&placed, &s->placed, sizeof placed) == 0) return;
    const HWND window = s->window;
    const bool sized = Width(placed) != Width(s->placed) || Height(placed) != Height(s->placed);
    const RECT frame =
        win32_internal::FrameOf(StyleOf(window), static_cast<DWORD>(GetWindowLongPtrW(window, GWL_EXSTYLE)));
    s->placed = placed;
    if (sized) s->wholeDirty = true;
    // The window's own rectangle around that client area (and menu bar).
    SetWindowPos(window, nullptr, placed.left - frame.left, placed.top + s->bar - frame.top,
                 Width(placed) + frame.left + frame.right, Height(placed) - s->bar + frame.top + frame.bottom,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

// What shows for the first time, or again, is painted again, as an exposed window is on Windows: the window and
// its children get WM_PAINT (after WM_ERASEBKGND), so that none shows the black of a picture never drawn.
void Exposed(Shown& s)
{
    s.wholeDirty = true;
    RedrawWindow(s.window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void Handle(XEvent& event)
{
    switch (event.type) {
    case Expose:
        if (Shown* s = ShownOf(event.xexpose.window)) Exposed(*s);
        break;
    case MapNotify:
        if (Shown* s = ShownOf(event.xmap.window)) {
            s->mapped = true;
            Exposed(*s);
            // A window manager has stacked the frame it maps among its own: ours go where they belong again.
            if (s->wmOwned) desktop->stacked.clear();
        }
        break;
    case ButtonPress: Button(event.xbutton, true); break;
    case ButtonRelease: Button(event.xbutton, false); break;
    case MotionNotify: Motion(event.xmotion); break;
    case KeyPress: Key(event.xkey, true); break;
    case KeyRelease: Key(event.xkey, false); break;
    case ConfigureNotify: Configured(event.xconfigure); break;
    case DestroyNotify:
        // Another client destroyed the X window of a window that still shows: a new one shows it again.
        for (auto it = desktop->shown.begin(); it != desktop->shown.end(); ++it)
            if (it->x == event.xdestroywindow.window) {
                desktop->shown.erase(it);
                desktop->stacked.clear();
                break;
            }
        break;
    case UnmapNotify:
        if (Shown* s = ShownOf(event.xunmap.window)) s->mapped = false;
        break;
    case ReparentNotify:
        // A window manager that started after the window was made takes it into a frame now.
        if (Shown* s = ShownOf(event.xreparent.window))
            if (s->managed) {
                s->wmOwned = event.xreparent.parent != DefaultRootWindow(desktop->display);
                desktop->stacked.clear();
            }
        break;
    case FocusIn:
        if (Shown* s = ShownOf(event.xfocus.window)) {
            HWND focus = GetFocus();
            if (!TakesInput(s->window) || focus == s->window || IsChild(s->window, focus)) break;
            // Given the keyboard (by the window manager, or back after a window that had it went), the window
            // has its focus where it last was, as an activated window on Windows: typing goes on there. The
            // pointer merely passing into it while the keyboard follows the pointer moves nothing.
            if (event.xfocus.detail == NotifyPointer || event.xfocus.detail == NotifyPointerRoot ||
                event.xfocus.detail == NotifyDetailNone) {
                SetActiveWindow(s->window);
            } else if (s->lastFocus != nullptr && IsChild(s->window, s->lastFocus) && TakesInput(s->lastFocus) &&
                       IsWindowVisible(s->lastFocus)) {
                SetFocus(s->lastFocus);
            } else {
                SetFocus(s->window);
            }
        }
        break;
    case ClientMessage:
        if (event.xclient.message_type == desktop->protocols &&
            static_cast<Atom>(event.xclient.data.l[0]) == desktop->deleteWindow)
            if (Shown* s = ShownOf(event.xclient.window); s != nullptr && TakesInput(s->window))
                PostMessageW(s->window, WM_SYSCOMMAND, SC_CLOSE, 0);
        break;
    default: XClipboardHandleEvent(event); break;
    }
}

bool IsInput(const XEvent& event)
{
    switch (event.type) {
    case ButtonPress:
    case ButtonRelease:
    case MotionNotify:
    case KeyPress:
    case KeyRelease: return true;
    default: return false;
    }
}

void TakeInput()
{
    if (desktop == nullptr) return;
    Display* display = desktop->display;
    bool readable = false;
    {
        std::lock_guard<std::mutex> lock(desktop->mutex);
        readable = desktop->readable;
    }
    if (!readable && XQLength(display) == 0) return;
    while (XPending(display) > 0) {
        XEvent event;
        XPeekEvent(display, &event);
        // The rest waits in the connection's queue until the input before it has been taken: a click's focus or
        // capture is given when its message is handled, and the keys and moves after it go where it left them.
        if (IsInput(event) && win32_internal::InputWaiting()) break;
        XNextEvent(display, &event);
        Handle(event);
        if (desktop == nullptr) return;
    }
    {
        std::lock_guard<std::mutex> lock(desktop->mutex);
        desktop->readable = false;
    }
    desktop->drained.notify_all();
}

// Whether a press, release or key (not the wheel) has come and is not taken yet. The round trip brings everything
// the server sent before it into Xlib's queue, where the events are looked at without being taken; the thread is
// woken to take them, since the watcher no longer sees them on the connection.
bool ButtonOrKeyWaiting()
{
    if (desktop == nullptr) return false;
    Display* display = desktop->display;
    XSync(display, False);
    bool waiting = false;
    XEvent unused;
    XCheckIfEvent(
        display, &unused,
        [](Display*, XEvent* event, XPointer found) -> Bool {
            const bool wheel = (event->type == ButtonPress || event->type == ButtonRelease) &&
                               (event->xbutton.button == Button4 || event->xbutton.button == Button5);
            if (!wheel && (event->type == ButtonPress || event->type == ButtonRelease || event->type == KeyPress ||
                           event->type == KeyRelease))
                *reinterpret_cast<bool*>(found) = true;
            return False;
        },
        reinterpret_cast<XPointer>(&waiting));
    FlushAndWake();
    return waiting;
}

// The watcher thread: no Xlib call, only a wait on the connection's socket.
void Watch(Desktop* d)
{
    const int fd = ConnectionNumber(d->display);
    for (;;) {
        pollfd fds[2] = {{fd, POLLIN, 0}, {d->stopPipe[0], POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) continue;
        if (fds[1].revents != 0) return;
        {
            std::lock_guard<std::mutex> lock(d->mutex);
            d->readable = true;
        }
        if (std::shared_ptr<win32_internal::ThreadQueue> queue = win32_internal::QueueOfThread(d->thread))
            win32_internal::WakeQueue(*queue);
        std::unique_lock<std::mutex> lock(d->mutex);
        d->drained.wait(lock, [d] { return !d->readable || d->stopping; });
        if (d->stopping) return;
    }
}

// ---- Tracked pop-ups ----

// The item of the menu bar whose pop-up shows that lies under the screen point, on that bar's window; -1 when
// no bar's pop-up shows or no item is there.
int TrackedBarItemAt(const MSG& msg)
{
    HWND bar = win32_internal::TrackedMenuBar(nullptr);
    if (bar == nullptr || msg.hwnd != bar || msg.wParam != HTMENU) return -1;
    return MenuItemFromPoint(bar, GetMenu(bar), POINT{GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)});
}

// A press on an enabled item and the release on it choose it; a press elsewhere, a menu bar press or Escape
// choose nothing. While a pop-up of a menu bar shows, pointing at another of the bar's items, pressing it, or
// Left and Right close it for that item's pop-up (the one before or after, round the bar); a press on its own
// item closes it when a press opened it, else keeps it.
UINT ChooseWithMouse(HMENU menu, HWND owner, BOOL, void*)
{
    HWND popup = GetTrackedPopupWindow();
    bool pressedInside = false;
    MSG msg;
    while (IsWindow(popup) && GetMessageW(&msg, nullptr, 0, 0)) {
        const bool onPopup = msg.hwnd == popup;
        switch (msg.message) {
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            if (!onPopup) return 0;
            pressedInside = true;
            continue;
        case WM_NCLBUTTONDOWN:
            if (win32_internal::PressMenuBarItem(TrackedBarItemAt(msg))) return 0;
            continue;
        case WM_NCMOUSEMOVE:
            if (win32_internal::OpenMenuBarItemNext(TrackedBarItemAt(msg))) return 0;
            continue;
        case WM_LBUTTONUP:
        case WM_RBUTTONUP: {
            if (!onPopup || !pressedInside) continue;
            const int position = MenuItemFromPoint(popup, menu, msg.pt);
            if (position < 0) continue;
            const UINT state = GetMenuState(menu, static_cast<UINT>(position), MF_BYPOSITION);
            if (HMENU inner = GetSubMenu(menu, position)) {
                RECT item{};
                GetMenuItemRect(popup, menu, static_cast<UINT>(position), &item);
                if (const UINT chosen = static_cast<UINT>(
                        TrackPopupMenu(inner, TPM_RETURNCMD, item.right, item.top, 0, owner, nullptr)))
                    return chosen;
                if (win32_internal::MenuBarItemAsked()) return 0;
                continue;
            }
            if (state & (MF_SEPARATOR | MF_GRAYED | MF_DISABLED)) continue;
            return GetMenuItemID(menu, position);
        }
        case WM_KEYDOWN:
            if (msg.wParam == VK_ESCAPE) return 0;
            if (msg.wParam == VK_LEFT || msg.wParam == VK_RIGHT) {
                int shown = -1;
                if (HWND bar = win32_internal::TrackedMenuBar(&shown)) {
                    const int count = GetMenuItemCount(GetMenu(bar));
                    if (win32_internal::OpenMenuBarItemNext((shown + (msg.wParam == VK_LEFT ? count - 1 : 1)) % count))
                        return 0;
                }
            }
            continue;
        default: TranslateMessage(&msg); DispatchMessageW(&msg);
        }
    }
    if (msg.message == WM_QUIT) PostQuitMessage(static_cast<int>(msg.wParam));
    return 0;
}

} // namespace

BOOL XDesktopStart(std::wstring* reason)
{
    std::wstring ignored;
    std::wstring& why = reason != nullptr ? *reason : ignored;
    if (desktop != nullptr) {
        why = L"the windows already show";
        return FALSE;
    }
    Display* display = GetXDisplay();
    if (display == nullptr) {
        why = L"no X display (set DISPLAY)";
        return FALSE;
    }
    if (GetInterfaceThreadId() != GetCurrentThreadId()) {
        why = L"the windows show only from the interface thread";
        return FALSE;
    }
    auto* d = new Desktop;
    d->display = display;
    d->thread = GetCurrentThreadId();
    d->protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    d->deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
    d->netName = XInternAtom(display, "_NET_WM_NAME", False);
    d->utf8 = XInternAtom(display, "UTF8_STRING", False);
    d->windowType = XInternAtom(display, "_NET_WM_WINDOW_TYPE", False);
    d->typeNormal = XInternAtom(display, "_NET_WM_WINDOW_TYPE_NORMAL", False);
    d->typeDialog = XInternAtom(display, "_NET_WM_WINDOW_TYPE_DIALOG", False);
    if (pipe(d->stopPipe) != 0) {
        delete d;
        why = L"no pipe for the display's watcher";
        return FALSE;
    }
    desktop = d;
    d->watcher = std::thread(Watch, d);
    win32_internal::SetScreenHooks(win32_internal::ScreenHooks{TakeInput, ShowChanges, TakeOffGone, ButtonOrKeyWaiting});
    SetPopupMenuChooser(ChooseWithMouse, nullptr);
    ShowChanges();
    return TRUE;
}

void XDesktopStop()
{
    if (desktop == nullptr) return;
    Desktop* d = desktop;
    win32_internal::SetScreenHooks(win32_internal::ScreenHooks{});
    SetPopupMenuChooser(nullptr, nullptr);
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        d->stopping = true;
    }
    d->drained.notify_all();
    const char stop = 1;
    if (write(d->stopPipe[1], &stop, 1) != 1) std::perror("kestrova: the display's watcher");
    d->watcher.join();
    close(d->stopPipe[0]);
    close(d->stopPipe[1]);
    for (const Shown& s : d->shown) XDestroyWindow(d->display, s.x);
    XFlush(d->display);
    desktop = nullptr;
    delete d;
}

BOOL XDesktopShowing() { return desktop != nullptr ? TRUE : FALSE; }

void XDesktopShowChanges() { ShowChanges(); }

unsigned long XDesktopWindowOf(HWND window)
{
    if (desktop == nullptr) return 0;
    const Shown* s = ShownOf(window);
    return s != nullptr ? s->x : 0;
}
