#include "platform/win32/message_queue.h"

#include <algorithm>
#include <chrono>
#include <unordered_map>

#include "platform/win32/controls_internal.h"
#include "platform/win32/cursor.h"
#include "platform/win32/threads.h"
#include "platform/win32/window_internal.h"

namespace win32_internal {

namespace {

std::atomic<DWORD> nextThreadId{1};
thread_local DWORD currentThreadId = 0;
std::atomic<DWORD> interfaceThreadId{0};

// Every thread's queue by thread id. Leaked on purpose: threads end after static destructors may have run.
struct QueueRegistry {
    std::mutex mutex;
    std::unordered_map<DWORD, std::weak_ptr<ThreadQueue>> queues;
};

QueueRegistry& Registry()
{
    static QueueRegistry* registry = new QueueRegistry;
    return *registry;
}

void Complete(const std::shared_ptr<ThreadCall>& call, LRESULT result)
{
    if (!call->sender) return;
    {
        std::lock_guard<std::mutex> lock(call->sender->mutex);
        call->result = result;
        call->done = true;
    }
    call->sender->wake.notify_all();
}

// Ends a thread's queue: nothing more is taken or carried out, and senders waiting on it get 0.
void EndQueue(const std::shared_ptr<ThreadQueue>& queue)
{
    std::deque<std::shared_ptr<ThreadCall>> pending;
    std::vector<std::weak_ptr<ThreadQueue>> idleWaiters;
    {
        std::lock_guard<std::mutex> lock(queue->mutex);
        queue->alive = false;
        pending.swap(queue->incoming);
        queue->posted.clear();
        queue->timers.clear();
        idleWaiters.swap(queue->idleWaiters);
    }
    for (const auto& call : pending) Complete(call, 0);
    for (const auto& weak : idleWaiters)
        if (std::shared_ptr<ThreadQueue> waiter = weak.lock()) WakeQueue(*waiter);
    {
        std::lock_guard<std::mutex> lock(Registry().mutex);
        Registry().queues.erase(queue->id);
    }
    ForgetThreadWindows(queue->id);
}

// The calling thread's queue; ended when the thread ends.
struct QueueHolder {
    std::shared_ptr<ThreadQueue> queue;
    ~QueueHolder()
    {
        if (queue) EndQueue(queue);
    }
};
thread_local QueueHolder holder;

// ---- Clock ----
std::atomic<bool> virtualTime{false};
std::atomic<uint64_t> virtualNow{0};

void AdvanceVirtualClock(uint64_t to)
{
    uint64_t now = virtualNow.load();
    while (now < to && !virtualNow.compare_exchange_weak(now, to)) {}
}

// ---- Hooks ----
struct HookRecord {
    HHOOK handle;
    int type;
    HOOKPROC procedure;
    DWORD threadId;
};

struct HookTable {
    std::mutex mutex;
    std::vector<HookRecord> hooks; // newest first
    uintptr_t next = 0x30000;
};

HookTable& Hooks()
{
    static HookTable* table = new HookTable;
    return *table;
}

// The hooks of a type on the calling thread, newest first.
std::vector<HookRecord> HooksOf(int type)
{
    const DWORD self = GetCurrentThreadId();
    std::vector<HookRecord> chain;
    std::lock_guard<std::mutex> lock(Hooks().mutex);
    for (const HookRecord& record : Hooks().hooks)
        if (record.type == type && record.threadId == self) chain.push_back(record);
    return chain;
}

bool IsInstalled(HHOOK handle)
{
    std::lock_guard<std::mutex> lock(Hooks().mutex);
    const auto& hooks = Hooks().hooks;
    return std::any_of(hooks.begin(), hooks.end(), [handle](const HookRecord& r) { return r.handle == handle; });
}

// A call going down a chain of hooks: the chain as it stood when the call began, and the hook whose procedure
// runs now. CallNextHookEx goes on from that hook, whatever handle it is given, as on Windows: a procedure that
// passes null or another's handle, or that unhooked itself meanwhile (a sheet its key closed), still hands the call
// to every older hook still installed.
struct HookCall {
    std::vector<HookRecord> chain; // newest first
    std::size_t at = 0;
};
thread_local HookCall* runningCall = nullptr;

// Runs the first hook of the chain from `from` on that is still installed; 0 when none is.
LRESULT RunChainFrom(HookCall& call, std::size_t from, int code, WPARAM wParam, LPARAM lParam)
{
    while (from < call.chain.size() && !IsInstalled(call.chain[from].handle)) ++from;
    if (from >= call.chain.size()) return 0;
    HookCall* const outer = runningCall;
    const std::size_t outerAt = call.at;
    runningCall = &call;
    call.at = from;
    const LRESULT result = call.chain[from].procedure(code, wParam, lParam);
    runningCall = outer;
    call.at = outerAt;
    return result;
}

LRESULT CallHooks(int type, int code, WPARAM wParam, LPARAM lParam)
{
    HookCall call{HooksOf(type), 0};
    return RunChainFrom(call, 0, code, wParam, lParam);
}

// ---- Taking messages ----
bool PassesFilter(const MSG& msg, HWND window, UINT filterMin, UINT filterMax)
{
    if (window != nullptr && msg.hwnd != window) return false;
    if (filterMin == 0 && filterMax == 0) return true;
    return msg.message >= filterMin && msg.message <= filterMax;
}

bool RangeAllows(UINT message, UINT filterMin, UINT filterMax)
{
    return (filterMin == 0 && filterMax == 0) || (message >= filterMin && message <= filterMax);
}

void NoteKey(const MSG& msg)
{
    BYTE* keys = CurrentInput().keys;
    const int key = static_cast<int>(msg.wParam & 0xFF);
    switch (msg.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        if ((keys[key] & 0x80) == 0) keys[key] ^= 0x01;
        keys[key] |= 0x80;
        break;
    case WM_KEYUP:
    case WM_SYSKEYUP: keys[key] &= static_cast<BYTE>(~0x80); break;
    default: break;
    }
}

// The screen's hooks; set once before the interface thread first takes a message, cleared when the screen goes.
ScreenHooks screenHooks;
thread_local bool inScreenHook = false;

// Runs a screen hook on the interface thread (never inside another: a hook may take messages itself).
void RunScreenHook(void (*hook)())
{
    if (hook == nullptr || inScreenHook || GetCurrentThreadId() != interfaceThreadId.load()) return;
    inScreenHook = true;
    hook();
    inScreenHook = false;
}

bool TakeMessageFromQueue(MSG* out, HWND window, UINT filterMin, UINT filterMax, bool remove);

// Takes the next message for the calling thread, posted first, then WM_PAINT, then a due timer; the screen's
// input is queued first, and what changed goes on the screen when nothing is left to take.
bool TakeMessage(MSG* out, HWND window, UINT filterMin, UINT filterMax, bool remove)
{
    RunScreenHook(screenHooks.takeInput);
    if (TakeMessageFromQueue(out, window, filterMin, filterMax, remove)) return true;
    RunScreenHook(screenHooks.showChanges);
    return false;
}

bool TakeMessageFromQueue(MSG* out, HWND window, UINT filterMin, UINT filterMax, bool remove)
{
    std::shared_ptr<ThreadQueue> self = CurrentQueue();
    for (;;) {
        MSG msg{};
        bool found = false;
        {
            std::lock_guard<std::mutex> lock(self->mutex);
            for (auto it = self->posted.begin(); it != self->posted.end(); ++it) {
                if (!PassesFilter(*it, window, filterMin, filterMax)) continue;
                msg = *it;
                found = true;
                // A message for a dead window goes whether or not the caller takes it.
                if (remove || (msg.hwnd != nullptr && !IsWindow(msg.hwnd))) self->posted.erase(it);
                break;
            }
        }
        if (!found) break;
        if (msg.hwnd != nullptr && !IsWindow(msg.hwnd)) {
            ReleaseMessagePayload(msg);
            continue;
        }
        if (remove) NoteKey(msg);
        *out = msg;
        return true;
    }
    if (RangeAllows(WM_PAINT, filterMin, filterMax)) {
        HWND painting = WindowNeedingPaint();
        if (painting != nullptr && (window == nullptr || window == painting)) {
            *out = MSG{painting, WM_PAINT, 0, 0, static_cast<DWORD>(ClockNow()), {}};
            return true;
        }
    }
    if (RangeAllows(WM_TIMER, filterMin, filterMax)) {
        const uint64_t now = ClockNow();
        std::lock_guard<std::mutex> lock(self->mutex);
        ThreadQueue::Timer* due = nullptr;
        for (ThreadQueue::Timer& timer : self->timers) {
            if (timer.due > now || (window != nullptr && timer.window != window)) continue;
            if (due == nullptr || timer.due < due->due) due = &timer;
        }
        if (due != nullptr) {
            *out = MSG{
                due->window, WM_TIMER, due->id, reinterpret_cast<LPARAM>(due->procedure), static_cast<DWORD>(now), {}};
            if (remove) due->due = now + due->elapse;
            return true;
        }
    }
    return false;
}

// Waits until something arrives after `seen` (an arrival count), a timer of the thread falls due, or the real
// clock passes `deadlineMs` (0: none); false at the deadline. Under virtual time a wait for a timer is a jump.
bool WaitForArrival(uint64_t seen, uint64_t deadlineMs)
{
    std::shared_ptr<ThreadQueue> self = CurrentQueue();
    std::unique_lock<std::mutex> lock(self->mutex);
    for (;;) {
        if (self->generation != seen || !self->incoming.empty()) return true;
        uint64_t wakeAt = deadlineMs;
        if (!self->timers.empty()) {
            uint64_t nextDue = UINT64_MAX;
            for (const ThreadQueue::Timer& timer : self->timers) nextDue = std::min(nextDue, timer.due);
            const uint64_t now = ClockNow();
            if (nextDue <= now) return true;
            if (virtualTime.load()) {
                AdvanceVirtualClock(nextDue);
                return true;
            }
            const uint64_t realDue = RealNow() + (nextDue - now);
            if (wakeAt == 0 || realDue < wakeAt) wakeAt = realDue;
        }
        const uint64_t real = RealNow();
        if (wakeAt != 0 && real >= wakeAt) {
            if (deadlineMs != 0 && real >= deadlineMs) return false;
            continue; // a timer fell due
        }
        // The thread is idle now: those waiting for that hear of it (outside this queue's lock, since they
        // check with their own held), and the arrivals are checked again.
        if (!self->idleWaiters.empty()) {
            std::vector<std::weak_ptr<ThreadQueue>> waiters;
            waiters.swap(self->idleWaiters);
            self->blocked = true;
            lock.unlock();
            for (const auto& weak : waiters)
                if (std::shared_ptr<ThreadQueue> waiter = weak.lock()) WakeQueue(*waiter);
            lock.lock();
            self->blocked = false;
            continue;
        }
        self->blocked = true;
        if (wakeAt == 0)
            self->wake.wait(lock);
        else
            self->wake.wait_for(lock, std::chrono::milliseconds(wakeAt - real));
        self->blocked = false;
    }
}

uint64_t Generation()
{
    std::shared_ptr<ThreadQueue> self = CurrentQueue();
    std::lock_guard<std::mutex> lock(self->mutex);
    return self->generation;
}

BOOL PostTo(const std::shared_ptr<ThreadQueue>& queue, const MSG& msg, bool first = false)
{
    if (!queue) return FALSE;
    {
        std::lock_guard<std::mutex> lock(queue->mutex);
        if (!queue->alive) return FALSE;
        if (first)
            queue->posted.push_front(msg);
        else
            queue->posted.push_back(msg);
        ++queue->generation;
    }
    queue->wake.notify_all();
    return TRUE;
}

MSG MakeMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    POINT cursor{};
    GetCursorPos(&cursor);
    return MSG{window, message, wParam, lParam, static_cast<DWORD>(ClockNow()), cursor};
}

LRESULT SendCall(const std::shared_ptr<ThreadQueue>& target, std::shared_ptr<ThreadCall> call)
{
    if (!target) return 0;
    call->sender = CurrentQueue();
    {
        std::lock_guard<std::mutex> lock(target->mutex);
        if (!target->alive) return 0;
        target->incoming.push_back(call);
        ++target->generation;
    }
    target->wake.notify_all();
    WaitServing([&call] { return call->done; });
    return call->result;
}

} // namespace

uint64_t RealNow()
{
    static const auto start = std::chrono::steady_clock::now();
    return static_cast<uint64_t>(
               std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
                   .count()) +
           1;
}

uint64_t ClockNow() { return virtualTime.load() ? virtualNow.load() : RealNow(); }

void SetScreenHooks(const ScreenHooks& hooks) { screenHooks = hooks; }

void NoteTopLevelChanged() { RunScreenHook(screenHooks.topLevelChanged); }

bool InputWaiting()
{
    std::shared_ptr<ThreadQueue> self = CurrentQueue();
    std::lock_guard<std::mutex> lock(self->mutex);
    return std::any_of(self->posted.begin(), self->posted.end(), [](const MSG& msg) {
        return (msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST) ||
               (msg.message >= WM_MOUSEFIRST && msg.message <= WM_MOUSELAST) ||
               (msg.message >= WM_NCMOUSEMOVE && msg.message <= WM_NCMBUTTONDBLCLK);
    });
}

std::shared_ptr<ThreadQueue> CurrentQueue()
{
    if (!holder.queue) {
        auto queue = std::make_shared<ThreadQueue>(GetCurrentThreadId());
        {
            std::lock_guard<std::mutex> lock(Registry().mutex);
            Registry().queues[queue->id] = queue;
        }
        holder.queue = queue;
    }
    return holder.queue;
}

std::shared_ptr<ThreadQueue> QueueOfThread(DWORD threadId)
{
    std::lock_guard<std::mutex> lock(Registry().mutex);
    auto it = Registry().queues.find(threadId);
    return it == Registry().queues.end() ? nullptr : it->second.lock();
}

std::shared_ptr<ThreadQueue> MakeQueueForNewThread(DWORD* threadId)
{
    *threadId = nextThreadId.fetch_add(1);
    auto queue = std::make_shared<ThreadQueue>(*threadId);
    std::lock_guard<std::mutex> lock(Registry().mutex);
    Registry().queues[*threadId] = queue;
    return queue;
}

void AdoptQueue(const std::shared_ptr<ThreadQueue>& queue)
{
    currentThreadId = queue->id;
    holder.queue = queue;
}

void WakeQueue(ThreadQueue& queue)
{
    {
        std::lock_guard<std::mutex> lock(queue.mutex);
        ++queue.generation;
    }
    queue.wake.notify_all();
}

void ServeIncoming()
{
    std::shared_ptr<ThreadQueue> self = CurrentQueue();
    for (;;) {
        std::shared_ptr<ThreadCall> call;
        {
            std::lock_guard<std::mutex> lock(self->mutex);
            if (self->incoming.empty()) return;
            call = self->incoming.front();
            self->incoming.pop_front();
        }
        ThreadInput& input = CurrentInput();
        ++input.sendDepth;
        const LRESULT result = call->window != nullptr
                                   ? CallProcedure(call->window, call->message, call->wParam, call->lParam)
                                   : call->function(call->context);
        --input.sendDepth;
        Complete(call, result);
    }
}

LRESULT RunOnOwnerThread(HWND window, LRESULT (*call)(void*), void* context)
{
    std::shared_ptr<WindowEntry> entry = FindEntry(window);
    if (!entry) return 0;
    if (entry->threadId == GetCurrentThreadId()) return call(context);
    return SendThreadCall(entry->threadId, call, context);
}

LRESULT CallCbtHooks(int code, WPARAM wParam, LPARAM lParam) { return CallHooks(WH_CBT, code, wParam, lParam); }

void KillWindowTimers(HWND window)
{
    std::shared_ptr<WindowEntry> entry = FindEntry(window);
    std::shared_ptr<ThreadQueue> queue = entry ? entry->queue.lock() : CurrentQueue();
    if (!queue) return;
    std::lock_guard<std::mutex> lock(queue->mutex);
    auto& timers = queue->timers;
    timers.erase(std::remove_if(timers.begin(), timers.end(),
                                [window](const ThreadQueue::Timer& timer) { return timer.window == window; }),
                 timers.end());
}

} // namespace win32_internal

using namespace win32_internal;

DWORD GetCurrentThreadId()
{
    if (currentThreadId == 0) currentThreadId = nextThreadId.fetch_add(1);
    return currentThreadId;
}

void SetInterfaceThreadId(DWORD threadId)
{
    // A worker may send to the interface thread before that thread first waits or pumps: its queue must exist
    // from now on, or the send finds no queue and the call runs on the worker.
    if (threadId != 0 && threadId == GetCurrentThreadId()) CurrentQueue();
    interfaceThreadId.store(threadId);
}

DWORD GetInterfaceThreadId() { return interfaceThreadId.load(); }

BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (window == nullptr) return PostTo(CurrentQueue(), MakeMessage(nullptr, message, wParam, lParam));
    std::shared_ptr<WindowEntry> entry = FindEntry(window);
    if (!entry) return FALSE;
    return PostTo(entry->queue.lock(), MakeMessage(window, message, wParam, lParam));
}

BOOL PostThreadMessageW(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam)
{
    return PostTo(QueueOfThread(threadId), MakeMessage(nullptr, message, wParam, lParam));
}

void PostQuitMessage(int exitCode)
{
    PostTo(CurrentQueue(), MakeMessage(nullptr, WM_QUIT, static_cast<WPARAM>(exitCode), 0));
}

LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    std::shared_ptr<WindowEntry> entry = FindEntry(window);
    if (!entry) return 0;
    if (entry->threadId == GetCurrentThreadId()) return CallProcedure(window, message, wParam, lParam);
    auto call = std::make_shared<ThreadCall>();
    call->window = window;
    call->message = message;
    call->wParam = wParam;
    call->lParam = lParam;
    return SendCall(entry->queue.lock(), std::move(call));
}

LRESULT SendThreadCall(DWORD threadId, LRESULT (*function)(void* context), void* context)
{
    if (function == nullptr) return 0;
    if (threadId == GetCurrentThreadId()) return function(context);
    auto call = std::make_shared<ThreadCall>();
    call->function = function;
    call->context = context;
    return SendCall(QueueOfThread(threadId), std::move(call));
}

BOOL PeekMessageW(LPMSG msg, HWND window, UINT filterMin, UINT filterMax, UINT removeFlags)
{
    ServeIncoming();
    MSG taken{};
    if (!TakeMessage(&taken, window, filterMin, filterMax, (removeFlags & PM_REMOVE) != 0)) return FALSE;
    CallHooks(WH_GETMESSAGE, HC_ACTION, removeFlags & PM_REMOVE, reinterpret_cast<LPARAM>(&taken));
    if (msg != nullptr) *msg = taken;
    return TRUE;
}

BOOL GetMessageW(LPMSG msg, HWND window, UINT filterMin, UINT filterMax)
{
    for (;;) {
        ServeIncoming();
        const uint64_t seen = Generation();
        MSG taken{};
        if (TakeMessage(&taken, window, filterMin, filterMax, true)) {
            CallHooks(WH_GETMESSAGE, HC_ACTION, PM_REMOVE, reinterpret_cast<LPARAM>(&taken));
            if (msg != nullptr) *msg = taken;
            return taken.message != WM_QUIT;
        }
        WaitForArrival(seen, 0);
    }
}

BOOL WaitMessageUntil(uint64_t deadlineMs)
{
    ServeIncoming();
    const uint64_t seen = Generation();
    MSG waiting{};
    if (TakeMessage(&waiting, nullptr, 0, 0, false)) return TRUE;
    return WaitForArrival(seen, deadlineMs) ? TRUE : FALSE;
}

BOOL WaitMessage() { return WaitMessageUntil(0); }

BOOL WaitForThreadIdle(DWORD threadId, DWORD milliseconds)
{
    if (threadId == GetCurrentThreadId()) return FALSE;
    std::shared_ptr<ThreadQueue> target = QueueOfThread(threadId);
    if (!target) return TRUE;
    std::shared_ptr<ThreadQueue> self = CurrentQueue();
    // Checked with the calling thread's queue locked, then the target's: the target wakes its waiters only
    // after letting its own lock go, so the two never wait for each other.
    auto idle = [&target, &self] {
        std::lock_guard<std::mutex> lock(target->mutex);
        if (!target->alive || (target->blocked && target->posted.empty() && target->incoming.empty())) return true;
        bool registered = false;
        for (const auto& weak : target->idleWaiters)
            if (weak.lock() == self) registered = true;
        if (!registered) target->idleWaiters.push_back(self);
        return false;
    };
    const uint64_t deadline = milliseconds == INFINITE ? 0 : RealNow() + std::max<DWORD>(milliseconds, 1);
    return WaitServing(idle, deadline) ? TRUE : FALSE;
}

LRESULT DispatchMessageW(const MSG* msg)
{
    if (msg == nullptr) return 0;
    if (msg->message == WM_TIMER && msg->lParam != 0) {
        reinterpret_cast<TIMERPROC>(msg->lParam)(msg->hwnd, WM_TIMER, msg->wParam, GetTickCount());
        return 0;
    }
    if (msg->hwnd == nullptr) return 0;
    if (!IsWindow(msg->hwnd)) {
        ReleaseMessagePayload(*msg);
        return 0;
    }
    // A press on a scroll bar takes the mouse until the button goes up.
    if (ScrollBarTakesMouse(*msg)) return 0;
    // The window under a moving mouse chooses the cursor first, unless a window holds the capture.
    if (msg->message == WM_MOUSEMOVE && GetCapture() == nullptr) {
        SendMessageW(msg->hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(msg->hwnd), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        if (!IsWindow(msg->hwnd)) return 0;
    }
    return CallProcedure(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

// The character a key gives on a US keyboard, with Shift or without; 0 for none.
WCHAR TypedCharacter(int key, bool shift)
{
    if (key >= 'A' && key <= 'Z') return static_cast<WCHAR>(shift ? key : key - 'A' + 'a');
    if (key >= '0' && key <= '9') return shift ? L")!@#$%^&*("[key - '0'] : static_cast<WCHAR>(key);
    if (key == VK_SPACE || key == VK_TAB || key == VK_RETURN || key == VK_ESCAPE || key == VK_BACK)
        return static_cast<WCHAR>(key);
    struct Punctuation {
        int key;
        WCHAR plain, shifted;
    };
    static const Punctuation keys[] = {
        {VK_OEM_1, L';', L':'},      {VK_OEM_PLUS, L'=', L'+'}, {VK_OEM_COMMA, L',', L'<'}, {VK_OEM_MINUS, L'-', L'_'},
        {VK_OEM_PERIOD, L'.', L'>'}, {VK_OEM_2, L'/', L'?'},    {VK_OEM_3, L'`', L'~'},     {VK_OEM_4, L'[', L'{'},
        {VK_OEM_5, L'\\', L'|'},     {VK_OEM_6, L']', L'}'},    {VK_OEM_7, L'\'', L'"'},
    };
    for (const Punctuation& p : keys)
        if (p.key == key) return shift ? p.shifted : p.plain;
    return 0;
}

// The character a key gives with Control held, as Windows gives it: a letter its control code (Ctrl+A 1 to
// Ctrl+Z 26), the brackets and backslash theirs, Enter a line feed, Backspace DEL, Space a space; every other key
// none, so that no control key types a letter.
WCHAR ControlCharacter(int key)
{
    if (key >= 'A' && key <= 'Z') return static_cast<WCHAR>(key - 'A' + 1);
    switch (key) {
    case VK_OEM_4: return 0x1B;
    case VK_OEM_5: return 0x1C;
    case VK_OEM_6: return 0x1D;
    case VK_RETURN: return 0x0A;
    case VK_BACK: return 0x7F;
    case VK_SPACE: return L' ';
    case VK_ESCAPE: return 0x1B;
    default: return 0;
    }
}

BOOL TranslateMessage(const MSG* msg)
{
    if (msg == nullptr || msg->message != WM_KEYDOWN || msg->hwnd == nullptr) return FALSE;
    const int key = static_cast<int>(msg->wParam);
    const WCHAR typed =
        GetKeyState(VK_CONTROL) < 0 ? ControlCharacter(key) : TypedCharacter(key, GetKeyState(VK_SHIFT) < 0);
    if (typed == 0) return FALSE;
    // The character comes next, before whatever was posted after the key.
    std::shared_ptr<WindowEntry> entry = FindEntry(msg->hwnd);
    if (!entry) return FALSE;
    return PostTo(entry->queue.lock(), MakeMessage(msg->hwnd, WM_CHAR, typed, msg->lParam), true);
}

BOOL InSendMessage() { return CurrentInput().sendDepth > 0; }

BOOL GetInputState()
{
    {
        std::shared_ptr<ThreadQueue> self = CurrentQueue();
        std::lock_guard<std::mutex> lock(self->mutex);
        const bool posted = std::any_of(self->posted.begin(), self->posted.end(), [](const MSG& msg) {
            return (msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST) ||
                   (msg.message > WM_MOUSEMOVE && msg.message < WM_MOUSEWHEEL) ||
                   (msg.message > WM_NCMOUSEMOVE && msg.message <= WM_NCMBUTTONDBLCLK);
        });
        if (posted) return TRUE;
    }
    const auto fromScreen = screenHooks.buttonOrKeyWaiting;
    if (fromScreen == nullptr || inScreenHook || GetCurrentThreadId() != interfaceThreadId.load()) return FALSE;
    inScreenHook = true;
    const bool waiting = fromScreen();
    inScreenHook = false;
    return waiting ? TRUE : FALSE;
}

UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC procedure)
{
    if (window != nullptr && !OnOwnerThread(window)) return 0;
    elapse = std::clamp<UINT>(elapse, 10, 0x7FFFFFFF);
    std::shared_ptr<ThreadQueue> self = CurrentQueue();
    std::lock_guard<std::mutex> lock(self->mutex);
    if (window == nullptr) {
        // A thread timer: a fresh id unless an existing thread timer is named.
        bool exists = false;
        for (const auto& timer : self->timers) exists = exists || (timer.window == nullptr && timer.id == id);
        if (!exists) id = ++self->nextThreadTimerId;
    }
    const uint64_t due = ClockNow() + elapse;
    for (ThreadQueue::Timer& timer : self->timers) {
        if (timer.window == window && timer.id == id) {
            timer = ThreadQueue::Timer{window, id, elapse, due, procedure};
            return window != nullptr && id == 0 ? 1 : id;
        }
    }
    self->timers.push_back(ThreadQueue::Timer{window, id, elapse, due, procedure});
    return window != nullptr && id == 0 ? 1 : id;
}

BOOL KillTimer(HWND window, UINT_PTR id)
{
    if (window != nullptr && !OnOwnerThread(window)) return FALSE;
    std::shared_ptr<ThreadQueue> self = CurrentQueue();
    std::lock_guard<std::mutex> lock(self->mutex);
    auto& timers = self->timers;
    auto it = std::find_if(timers.begin(), timers.end(),
                           [&](const ThreadQueue::Timer& timer) { return timer.window == window && timer.id == id; });
    if (it == timers.end()) return FALSE;
    timers.erase(it);
    return TRUE;
}

uint64_t GetTickCount64() { return ClockNow(); }

DWORD GetTickCount() { return static_cast<DWORD>(ClockNow()); }

uint64_t GetRealTickCount() { return RealNow(); }

void SetVirtualTime(BOOL on)
{
    if (on) {
        if (!virtualTime.load()) {
            AdvanceVirtualClock(RealNow());
            virtualTime.store(true);
        }
    } else {
        virtualTime.store(false);
    }
}

BOOL IsVirtualTime() { return virtualTime.load() ? TRUE : FALSE; }

HHOOK SetWindowsHookExW(int type, HOOKPROC procedure, HINSTANCE, DWORD threadId)
{
    if (procedure == nullptr || (type != WH_GETMESSAGE && type != WH_CBT)) return nullptr;
    if (threadId == 0) threadId = GetCurrentThreadId();
    if (threadId != GetCurrentThreadId() && !QueueOfThread(threadId)) return nullptr;
    std::lock_guard<std::mutex> lock(Hooks().mutex);
    const HHOOK handle = reinterpret_cast<HHOOK>(Hooks().next);
    Hooks().next += 4;
    Hooks().hooks.insert(Hooks().hooks.begin(), HookRecord{handle, type, procedure, threadId});
    return handle;
}

BOOL UnhookWindowsHookEx(HHOOK hook)
{
    std::lock_guard<std::mutex> lock(Hooks().mutex);
    auto& hooks = Hooks().hooks;
    auto it = std::find_if(hooks.begin(), hooks.end(), [hook](const HookRecord& r) { return r.handle == hook; });
    if (it == hooks.end()) return FALSE;
    hooks.erase(it);
    return TRUE;
}

LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam)
{
    if (runningCall != nullptr) return RunChainFrom(*runningCall, runningCall->at + 1, code, wParam, lParam);
    // Outside a hook procedure: on from the hook named.
    int type = 0;
    {
        std::lock_guard<std::mutex> lock(Hooks().mutex);
        for (const HookRecord& record : Hooks().hooks)
            if (record.handle == hook) type = record.type;
    }
    if (type == 0) return 0;
    HookCall call{HooksOf(type), 0};
    std::size_t at = 0;
    while (at < call.chain.size() && call.chain[at].handle != hook) ++at;
    return RunChainFrom(call, at + 1, code, wParam, lParam);
}
SHORT GetKeyState(int virtualKey)
{
    const BYTE state = CurrentInput().keys[virtualKey & 0xFF];
    return static_cast<SHORT>(((state & 0x80) ? 0x8000 : 0) | (state & 0x01));
}
