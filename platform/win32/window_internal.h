#pragma once
// Inside the Win32 substitute: the window table, the thread queues and the
// per-thread input state that the window, queue, dialog and control sources
// share. Nothing outside platform/win32 includes this.
//
// Locking: one table mutex guards every window entry and the class list;
// each thread queue has its own mutex. Code never calls a window procedure,
// a hook or a timer procedure while holding either, and never takes a queue
// mutex while holding the table mutex (the other order is allowed).

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/win32/gdi.h"
#include "platform/win32/message_queue.h"

namespace win32_internal {

// ---- Thread queues ----

// A message sent to a window of another thread, or a function to run there; the owner thread carries it out.
struct ThreadCall {
    HWND window = nullptr; // null: run `function`
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    LRESULT (*function)(void*) = nullptr;
    void* context = nullptr;
    LRESULT result = 0;
    bool done = false; // set under the sender's queue mutex
    std::shared_ptr<struct ThreadQueue> sender;
};

// One thread's queue: what is posted and sent to it and its timers.
struct ThreadQueue {
    explicit ThreadQueue(DWORD threadId) : id(threadId) {}

    struct Timer {
        HWND window;         // null for a thread timer
        UINT_PTR id;         // the timer's id
        UINT elapse;         // milliseconds between WM_TIMERs
        uint64_t due;        // clock value of the next WM_TIMER
        TIMERPROC procedure; // called by DispatchMessageW instead of the window procedure, or null
    };

    const DWORD id;
    std::mutex mutex;
    std::condition_variable wake; // signalled on every post, send, completion, invalidation and thread end
    std::deque<MSG> posted;
    std::deque<std::shared_ptr<ThreadCall>> incoming;
    std::vector<Timer> timers;
    uint64_t generation = 0; // counts arrivals, so that a waiter can tell something new came
    bool alive = true;       // false once the thread has ended
    bool blocked = false;    // the thread waits for a message with nothing left to take (WaitForThreadIdle)
    std::vector<std::weak_ptr<ThreadQueue>> idleWaiters; // queues to wake when the thread next waits idle
    UINT_PTR nextThreadTimerId = 0x7F00;
};

// The calling thread's queue, made on first use.
std::shared_ptr<ThreadQueue> CurrentQueue();
// The queue of a thread, or null when it has none or has ended.
std::shared_ptr<ThreadQueue> QueueOfThread(DWORD threadId);
// Makes the queue of a thread that is about to start; CreateThread hands it to the new thread.
std::shared_ptr<ThreadQueue> MakeQueueForNewThread(DWORD* threadId);
// Makes `queue` the calling thread's (the first thing a new thread does).
void AdoptQueue(const std::shared_ptr<ThreadQueue>& queue);
// Wakes the queue's thread: counts an arrival and signals.
void WakeQueue(ThreadQueue& queue);
// Carries out everything sent to the calling thread so far.
void ServeIncoming();
// Waits, serving what is sent to the calling thread, until `ready()` (checked with the calling thread's queue
// mutex held) is true or the real clock passes `deadlineMs` (0: no deadline); false at the deadline.
template <typename Ready>
bool WaitServing(Ready ready, uint64_t deadlineMs = 0);
// The real clock in milliseconds.
uint64_t RealNow();
// The process clock in milliseconds.
uint64_t ClockNow();

// ---- Windows ----

// A registered class.
struct WindowClass {
    WNDCLASSW info;    // as registered; the strings point into the members below
    std::wstring name; // the name as registered
    std::wstring key;  // the name folded to lower case
    std::wstring menu; // the menu name
};

// One window. Fields are read and written under the table mutex.
struct WindowEntry {
    HWND handle = nullptr;
    std::shared_ptr<const WindowClass> windowClass;
    WNDPROC procedure = nullptr;
    DWORD threadId = 0;
    std::weak_ptr<ThreadQueue> queue;
    HWND parent = nullptr;      // a child's parent
    HWND owner = nullptr;       // a top-level window's owner
    std::vector<HWND> children; // in creation (z) order
    UINT_PTR id = 0;            // a child's control id
    DWORD style = 0;
    DWORD exStyle = 0;
    std::wstring text;
    RECT rect{};         // relative to the parent's client area; screen coordinates at the top level
    RECT restoredRect{}; // the rectangle before minimising
    bool iconic = false;
    bool zoomed = false;
    HINSTANCE instance = nullptr;
    LONG_PTR userData = 0;
    LONG_PTR dialogValues[3] = {}; // DWLP_MSGRESULT, DWLP_DLGPROC, DWLP_USER
    std::shared_ptr<void> state;   // a standard control's or dialog's own state
    HFONT font = nullptr;
    bool needsPaint = false;
    bool needsErase = false;
    bool needsFramePaint = true; // WM_NCPAINT is due with the next BeginPaint
    bool destroying = false;
    UINT templateId = 0; // the dialog template the window was made from, 0 otherwise
};

// The table mutex.
std::mutex& TableMutex();
// The live entry of a handle, or null; call with the table mutex held.
WindowEntry* EntryLocked(HWND window);
// The live entry of a handle, or null; takes the table mutex itself. The entry stays valid (not live) after.
std::shared_ptr<WindowEntry> FindEntry(HWND window);
// TRUE when the calling thread owns the live window.
bool OnOwnerThread(HWND window);
// The top-level windows in z order, the top first.
std::vector<HWND> TopLevelWindows();
// The list of top-level windows itself; call with the table mutex held.
std::vector<HWND>& TopLevelWindowsLocked();
// The children of a window in z order (a copy).
std::vector<HWND> ChildWindows(HWND window);
// The frame a window's styles give, from each side of its window rectangle to its client area, without its
// scroll bars (AdjustWindowRectEx's frame).
RECT FrameOf(DWORD style, DWORD exStyle);
// The frame with the scroll bars the styles show: from each side of the window rectangle to the client area.
RECT NonClientOf(DWORD style, DWORD exStyle);
// One ring of a child window's frame, one pixel wide: its colour on the left and top sides, and on the right
// and bottom sides (which take the top-right and bottom-left corners).
struct FrameRing {
    COLORREF topLeft, bottomRight;
};
// The rings a child window's frame is drawn with, from the outside in, in the classic look: a WS_BORDER line
// in COLOR_WINDOWFRAME (a dialog frame or thick frame as a raised edge and face), then a client edge as a
// sunken edge (BTNSHADOW / BTNHIGHLIGHT, 3DDKSHADOW / 3DLIGHT), then a static edge (BTNSHADOW /
// BTNHIGHLIGHT). As many pixels on each side as FrameOf gives, less a caption.
std::vector<FrameRing> FrameRingsOf(DWORD style, DWORD exStyle);
// Calls the window's procedure on the calling thread; 0 for a dead window.
LRESULT CallProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Runs `call(context)` on the window's owner thread (here when it is the calling thread); 0 when dead.
LRESULT RunOnOwnerThread(HWND window, LRESULT (*call)(void*), void* context);
// The state a standard control or dialog keeps in its window; null for a dead window.
std::shared_ptr<void> WindowState(HWND window);
void SetWindowState(HWND window, std::shared_ptr<void> state);
template <typename T>
std::shared_ptr<T> StateOf(HWND window)
{
    return std::static_pointer_cast<T>(WindowState(window));
}
// Records the dialog template a window was made from.
void SetTemplateId(HWND window, UINT templateId);
UINT TemplateIdOf(HWND window);

// ---- Per-thread input state ----
struct ThreadInput {
    HWND focus = nullptr;
    HWND active = nullptr;
    HWND capture = nullptr;
    BYTE keys[256] = {};
    int sendDepth = 0; // > 0 while carrying out a message sent from another thread
};
ThreadInput& CurrentInput();
// Forgets a dying window in the calling thread's input state (focus moves to nothing, capture ends).
void ForgetInput(HWND window);
// Counts windows of the thread that need painting; the queue's thread takes WM_PAINT for them.
void NotePaintNeeded(HWND window);
// A window of the calling thread that needs painting, or null.
HWND WindowNeedingPaint();
// Records the cursor point of a mouse message (screen coordinates).
void NoteCursor(POINT screenPoint);
// Calls the WH_CBT hooks of the calling thread; non-zero refuses.
LRESULT CallCbtHooks(int code, WPARAM wParam, LPARAM lParam);
// Forgets every window of an ended thread, without messages: nothing can carry them out any more.
void ForgetThreadWindows(DWORD threadId);
// Kills every timer of a dying window.
void KillWindowTimers(HWND window);
// Registers the standard control classes and the dialog class (once).
void EnsureStandardClasses();

// ---- Frames ----

// Whether the window's frame has something for WM_NCPAINT to draw, so that it is sent: shown scroll bars. Call
// with the table mutex held.
bool ShowsFrameLocked(const WindowEntry& entry);
// Marks the frame as needing WM_NCPAINT and the window as needing painting.
void InvalidateFrame(HWND window);
// What DefWindowProcW does for WM_NCPAINT: the window's scroll bars, drawn afresh through GetWindowDC into its
// frame picture.
void PaintFrame(HWND window);
// What DefWindowProcW answers to WM_NCHITTEST at a screen point.
LRESULT HitTestFrame(HWND window, POINT screen);
// The rectangles of the shown scroll bars and of the corner between them, in window coordinates (from the
// window rectangle's top-left); empty when not shown.
void ScrollBarRects(HWND window, RECT* vertical, RECT* horizontal, RECT* corner);
// Draws the window's shown scroll bars into a context of its whole window (scroll_bar.cpp).
void PaintScrollBars(HWND window, HDC windowDc);
// Starts a press on a scroll bar (WM_NCLBUTTONDOWN with HTVSCROLL or HTHSCROLL at a screen point).
void PressScrollBar(HWND window, int hit, POINT screen);
// Takes a mouse message that belongs to a press on a scroll bar of the calling thread; false for others.
bool ScrollBarTakesMouse(const MSG& msg);
// Forgets a dying window's scroll bars.
void ForgetScrollBars(HWND window);

// ---- Client pictures ----

// Fills the part of `rect` (client coordinates) inside the client area of the device context's window with
// the colour (its top byte ignored); false for a dead context or one of no window.
bool FillDeviceRect(HDC dc, const RECT& rect, COLORREF colour);
// The window's class background brush (an HBRUSH or COLOR_x + 1); null when the class has none.
HBRUSH ClassBackgroundBrush(HWND window);
// The cursor of its class; null when the class has none.
HCURSOR ClassCursor(HWND window);
// Drops the picture of a dying window.
void ForgetClientPicture(HWND window);
// Drops the frame picture of a window (what its WM_NCPAINT drew).
void ForgetFramePicture(HWND window);
// The window a live device context draws into; false for a dead context or one of no window.
bool DeviceContextWindow(HDC dc, HWND* window);
// Replaces the window's picture with a width x height frame of bottom-up blue-green-red rows `stride` bytes apart.
void SetClientPicture(HWND window, LONG width, LONG height, const BYTE* bottomUpBgr, size_t stride);
// Frees the OpenGL surface of a dying window (wgl.cpp).
void ForgetWindowSurface(HWND window);
// A window's place in the picture of the top window it lies in.
struct PictureLayer {
    HWND window;
    POINT origin;   // its client origin in the root's client coordinates
    RECT clip;      // the part of its client area that shows, in the root's client coordinates
    RECT frame;     // its window rectangle, in the root's client coordinates (a child's frame lies around its client)
    RECT frameClip; // the part of the frame that may show: its parent's visible client part
    RECT placed;    // its client area, in the root's client coordinates (where the frame picture does not show)
};
// The window and its visible descendants bottom-up (a parent below its children, the bottom of each z order
// first), each clipped to its parent's visible part: how its picture is composed (CopyClientPicture). The root's
// frame is not in its client picture: its frame rectangles are empty.
std::vector<PictureLayer> ClientPictureLayers(HWND window);
// A number that changes whenever the window's client or frame picture is drawn into or replaced; 0 for a window
// without either.
uint64_t ClientPictureVersion(HWND window);

// ---- A screen ----

// What shows the interface thread's windows on a screen (x_desktop.cpp) hooks into that thread's taking of
// messages: `takeInput` turns the screen's waiting input into posted messages before the thread looks at its
// queue, `showChanges` puts what changed on the screen when the thread finds nothing to take (before it idles
// or waits), and `topLevelChanged` takes a top-level window that was hidden or destroyed off the screen at once
// and passes on the keyboard it had once a window can take it. All run only on the interface thread, none inside
// another, and none while a table or queue mutex is held.
struct ScreenHooks {
    void (*takeInput)() = nullptr;
    void (*showChanges)() = nullptr;
    void (*topLevelChanged)() = nullptr;
    // Whether a button press or release or a key has come from the screen and is not yet a posted message: what the
    // screen's server sent up to the moment of asking counts (a round trip), what it was read into or not.
    bool (*buttonOrKeyWaiting)() = nullptr;
};
void SetScreenHooks(const ScreenHooks& hooks);
// A visible top-level window was hidden or is being destroyed, or a top-level window was enabled: the screen's
// `topLevelChanged` runs.
void NoteTopLevelChanged();
// Whether the calling thread's queue still holds posted mouse or keyboard messages (client or frame, the
// characters TranslateMessage made included): the screen takes its next input only once these have been taken,
// so that the focus and capture the earlier input leaves decide where the later goes, as on Windows.
bool InputWaiting();
// Tracks the pop-up of the window's menu bar item under the screen point (menu.cpp), then the pop-up of each
// other item of the bar that the chooser asks for while one shows (OpenMenuBarItemNext), until one closes without
// asking.
void TrackMenuBar(HWND window, POINT screen);
// The window whose menu bar has a pop-up tracked on this thread, and the position of the item whose pop-up shows;
// null (and -1) when none has.
HWND TrackedMenuBar(int* position);
// Asks for the pop-up of the bar's item at `position` to show once the chooser has closed the one showing; false
// (nothing asked) when no bar's pop-up is tracked, or that item's shows already or is none.
bool OpenMenuBarItemNext(int position);
// What a press on the bar's item at `position` (-1: elsewhere) does while a pop-up tracked shows; true when that
// pop-up is to close: a press on another of the bar's items asks for its pop-up next; one on the item whose
// pop-up shows closes it when a press opened it, else keeps it (and the next press closes it); any other closes.
bool PressMenuBarItem(int position);
// Whether another item's pop-up has been asked for: an inner pop-up's chooser that closed for it closes the
// pop-ups it lies in too.
bool MenuBarItemAsked();

// ---- Template ----

template <typename Ready>
bool WaitServing(Ready ready, uint64_t deadlineMs)
{
    std::shared_ptr<ThreadQueue> self = CurrentQueue();
    for (;;) {
        ServeIncoming();
        std::unique_lock<std::mutex> lock(self->mutex);
        if (ready()) return true;
        if (!self->incoming.empty()) continue;
        if (deadlineMs == 0) {
            self->wake.wait(lock);
        } else {
            const uint64_t now = RealNow();
            if (now >= deadlineMs) return false;
            self->wake.wait_for(lock, std::chrono::milliseconds(deadlineMs - now));
        }
    }
}

} // namespace win32_internal
