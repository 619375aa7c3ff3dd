#pragma once
// Message queues, one per thread: posting, sending across threads, taking
// and dispatching, timers on a real or virtual clock, and message hooks.
//
// - PostMessageW queues on the window's owner thread (a null window: the
//   calling thread). PostThreadMessageW names the thread.
// - SendMessageW to a window of another thread is carried out by that
//   thread the next time it takes a message, waits in a modal loop, sends a
//   message itself or joins a thread. While a thread waits for its own send
//   or for a join it carries out the messages sent to it, so two threads
//   sending to each other, or a worker sending to the thread that joins it,
//   never deadlock.
// - A thread takes, in this order: messages sent to it (carried out at
//   once), posted messages in order, WM_PAINT for its windows that need
//   painting, then WM_TIMER for a timer that is due. A timer has at most one
//   WM_TIMER pending: the next interval starts when one is taken.
// - Timers run on the process clock: real milliseconds, or virtual time,
//   which jumps to the next due timer whenever a thread would wait only for
//   it. SetTimer on another thread's window fails.
// - A message taken for a dead window is dropped.

#include "platform/win32/window.h"

constexpr UINT PM_NOREMOVE = 0x0000;
constexpr UINT PM_REMOVE = 0x0001;
constexpr UINT PM_NOYIELD = 0x0002;

// One queued message.
struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time; // the clock when it was posted
    POINT pt;   // the cursor when it was posted
};
typedef MSG* LPMSG;

// ---- Threads ----
// The calling thread's id: non-zero, never reused in the process.
DWORD GetCurrentThreadId();
// Records the thread that shows the user interface (the application's thread); 0 forgets it.
void SetInterfaceThreadId(DWORD threadId);
// The thread recorded by SetInterfaceThreadId, or 0.
DWORD GetInterfaceThreadId();

// ---- Posting and sending ----
// Queues a message on the window's owner thread (a null window: the calling thread); FALSE for a dead window.
BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Queues a message with no window on the thread's queue; FALSE when the thread has no queue.
BOOL PostThreadMessageW(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam);
// Queues WM_QUIT with the exit code on the calling thread's queue.
void PostQuitMessage(int exitCode);
// Runs `function(context)` on the given thread as a sent message would run (at once on the calling thread),
// and returns its result; 0 when the thread has ended or has no queue.
LRESULT SendThreadCall(DWORD threadId, LRESULT (*function)(void* context), void* context);

// ---- Taking and dispatching ----
// Waits for the next message of the window (null: any) within the range (0, 0: any) and takes it;
// FALSE for WM_QUIT, TRUE otherwise.
BOOL GetMessageW(LPMSG msg, HWND window, UINT filterMin, UINT filterMax);
// Copies the next waiting message, taking it off the queue with PM_REMOVE; FALSE when none is waiting.
BOOL PeekMessageW(LPMSG msg, HWND window, UINT filterMin, UINT filterMax, UINT removeFlags);
// Waits until a message is posted or sent to the calling thread or one of its timers is due.
BOOL WaitMessage();
// Waits like WaitMessage, but at most until the real clock passes `deadlineMs` (GetRealTickCount);
// TRUE when something arrived, FALSE at the deadline.
BOOL WaitMessageUntil(uint64_t deadlineMs);
// Waits, carrying out what is sent to the calling thread, until the thread `threadId` waits for a message with
// nothing posted or sent to it left to take (everything posted to it before has been taken and handled), or
// has ended. FALSE at the timeout (INFINITE: none), and at once for the calling thread itself. A thread whose
// timers fall due under virtual time never waits, so it is idle only once they are gone.
BOOL WaitForThreadIdle(DWORD threadId, DWORD milliseconds);
// Calls the window's procedure with the message (a WM_TIMER with a timer procedure: the procedure);
// its answer, 0 without a live window.
LRESULT DispatchMessageW(const MSG* msg);
// For a key press, posts the character it types on a US keyboard (WM_CHAR), with Control held its control
// character (Ctrl+A gives 1, ..., Ctrl+Z 26; Ctrl with a digit or a punctuation key gives none); TRUE when it did.
BOOL TranslateMessage(const MSG* msg);
// TRUE while the calling thread is carrying out a message sent from another thread.
BOOL InSendMessage();
// TRUE when a mouse-button or keyboard message waits for the calling thread: posted and not yet taken, or, on the
// interface thread of windows shown on a screen (x_desktop.h), a press, release or key the screen has sent and the
// thread has not yet taken (asked of the screen's server, so that what it sent up to now counts).
BOOL GetInputState();

// ---- Timers and the clock ----
typedef void (*TIMERPROC)(HWND window, UINT message, UINT_PTR id, DWORD time);
// Starts or restarts a timer of a window of the calling thread (or, with a null window, a thread timer whose
// id is made here). The id (1 for id 0 of a window), or 0 on failure.
UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC procedure);
// Stops a timer of the calling thread; a due WM_TIMER not yet taken never comes.
BOOL KillTimer(HWND window, UINT_PTR id);
// The process clock in milliseconds (virtual when virtual time is on).
DWORD GetTickCount();
uint64_t GetTickCount64();
// The real clock in milliseconds, whatever the process clock is.
uint64_t GetRealTickCount();
// Switches the process clock to virtual time (it starts at the real clock's value) or back.
void SetVirtualTime(BOOL on);
BOOL IsVirtualTime();

// ---- Hooks ----
constexpr int WH_GETMESSAGE = 3;
constexpr int WH_CBT = 5;
constexpr int HC_ACTION = 0;
constexpr int HCBT_CREATEWND = 3;
constexpr int HCBT_DESTROYWND = 4;

typedef LRESULT (*HOOKPROC)(int code, WPARAM wParam, LPARAM lParam);

// lParam of HCBT_CREATEWND: the window is in the table, no message has reached it yet.
struct CBT_CREATEWNDW {
    CREATESTRUCTW* lpcs;
    HWND hwndInsertAfter;
};

// Installs a hook on a thread (0: the calling thread); hooks of every thread are not offered and fail.
// WH_GETMESSAGE sees each message GetMessageW or PeekMessageW takes (wParam PM_REMOVE or PM_NOREMOVE, lParam
// the MSG, which it may change); WH_CBT sees window creation (non-zero refuses) and destruction.
HHOOK SetWindowsHookExW(int type, HOOKPROC procedure, HINSTANCE module, DWORD threadId);
BOOL UnhookWindowsHookEx(HHOOK hook);
// Passes the call on to the hook installed before the one whose procedure runs (`hook` is only looked at outside
// a hook procedure, as Windows ignores it); 0 when there is none.
LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam);

// ---- Keyboard state ----
constexpr int VK_BACK = 0x08;
constexpr int VK_TAB = 0x09;
constexpr int VK_RETURN = 0x0D;
constexpr int VK_SHIFT = 0x10;
constexpr int VK_CONTROL = 0x11;
constexpr int VK_MENU = 0x12;
constexpr int VK_ESCAPE = 0x1B;
constexpr int VK_SPACE = 0x20;
constexpr int VK_PRIOR = 0x21;
constexpr int VK_NEXT = 0x22;
constexpr int VK_END = 0x23;
constexpr int VK_HOME = 0x24;
constexpr int VK_LEFT = 0x25;
constexpr int VK_UP = 0x26;
constexpr int VK_RIGHT = 0x27;
constexpr int VK_DOWN = 0x28;
constexpr int VK_INSERT = 0x2D;
constexpr int VK_DELETE = 0x2E;
constexpr int VK_F1 = 0x70;
constexpr int VK_F4 = 0x73;
// The punctuation keys of a US keyboard.
constexpr int VK_OEM_1 = 0xBA;      // ; :
constexpr int VK_OEM_PLUS = 0xBB;   // = +
constexpr int VK_OEM_COMMA = 0xBC;  // , <
constexpr int VK_OEM_MINUS = 0xBD;  // - _
constexpr int VK_OEM_PERIOD = 0xBE; // . >
constexpr int VK_OEM_2 = 0xBF;      // / ?
constexpr int VK_OEM_3 = 0xC0;      // ` ~
constexpr int VK_OEM_4 = 0xDB;      // [ {
constexpr int VK_OEM_5 = 0xDC;      // \ |
constexpr int VK_OEM_6 = 0xDD;      // ] }
constexpr int VK_OEM_7 = 0xDE;      // ' "

// The key's state as of the last input message the calling thread took: negative while down.
SHORT GetKeyState(int virtualKey);
