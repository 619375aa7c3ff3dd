#pragma once
// The calling thread's message queue: post, peek and take messages.

#include "platform/win32/window.h"

constexpr UINT PM_NOREMOVE = 0x0000;
constexpr UINT PM_REMOVE = 0x0001;

// One queued message.
struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// Queues a message for a window on the calling thread's queue; TRUE.
BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Queues WM_QUIT with the exit code on the calling thread's queue.
void PostQuitMessage(int exitCode);
// Copies the first waiting message (any window and range when filters are 0) into `msg`,
// taking it off the queue with PM_REMOVE; FALSE when none is waiting.
BOOL PeekMessageW(MSG* msg, HWND window, UINT filterMin, UINT filterMax, UINT removeFlags);
// Sends a taken message to its window; the window's answer (0 without a window).
LRESULT DispatchMessageW(const MSG* msg);
