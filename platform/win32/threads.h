#pragma once
// Threads on std::thread, named by handles that can be waited for.
//
// A thread is never terminated from outside: it ends by returning. Waiting
// for a thread (WaitForSingleObject) carries out the messages sent to the
// waiting thread meanwhile, so a thread that sends to its joiner still ends.
// JoinAllThreads, called at exit, waits for every thread still running.

#include "platform/win32/win_types.h"

constexpr DWORD INFINITE = 0xFFFFFFFF;
constexpr DWORD WAIT_OBJECT_0 = 0x00000000;
constexpr DWORD WAIT_TIMEOUT = 0x00000102;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFF;
constexpr DWORD STILL_ACTIVE = 259;
constexpr DWORD CREATE_SUSPENDED = 0x00000004;

constexpr int THREAD_PRIORITY_LOWEST = -2;
constexpr int THREAD_PRIORITY_BELOW_NORMAL = -1;
constexpr int THREAD_PRIORITY_NORMAL = 0;
constexpr int THREAD_PRIORITY_ABOVE_NORMAL = 1;
constexpr int THREAD_PRIORITY_HIGHEST = 2;

typedef DWORD (*LPTHREAD_START_ROUTINE)(LPVOID parameter);

// Starts `start(parameter)` on a new thread with its own message queue (held until ResumeThread with
// CREATE_SUSPENDED); its handle, and its id through `threadId`. Null when no thread can be made.
HANDLE CreateThread(void* security, SIZE_T stackSize, LPTHREAD_START_ROUTINE start, LPVOID parameter, DWORD flags,
                    LPDWORD threadId);
// Lets a thread made with CREATE_SUSPENDED run; its previous suspend count (1), or 0 when it was running.
DWORD ResumeThread(HANDLE thread);
// Waits until the thread has ended or `milliseconds` of real time passed (INFINITE: no limit), carrying out
// the messages sent to the waiting thread meanwhile. WAIT_OBJECT_0, WAIT_TIMEOUT, or WAIT_FAILED for a bad
// handle or a thread waiting for itself.
DWORD WaitForSingleObject(HANDLE thread, DWORD milliseconds);
// The thread's exit code, or STILL_ACTIVE while it runs; FALSE for a bad handle.
BOOL GetExitCodeThread(HANDLE thread, LPDWORD exitCode);
// The id of the thread a handle names; 0 for a bad handle.
DWORD GetThreadId(HANDLE thread);
// Asks for `callback(context)` to run once, on the joining thread, right after the thread has been joined (by
// WaitForSingleObject or JoinAllThreads); a null callback cancels it. The framework deletes thread objects so.
void SetThreadJoinCallback(HANDLE thread, void (*callback)(void*), void* context);
// Forgets a thread handle. A thread still running goes on and is joined by JoinAllThreads.
BOOL CloseHandle(HANDLE handle);
// Waits for every thread made by CreateThread that has not been joined, serving sent messages meanwhile.
void JoinAllThreads();
