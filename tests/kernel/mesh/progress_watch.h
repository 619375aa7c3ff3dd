#pragma once
// A test fixture that watches the kernel's status-bar progress bar.

#include <gtest/gtest.h>

#include <cwchar>

#include "kernel/foundation/progress_bar.h"
#include "kernel/foundation/run_state.h"
#include "platform/mfc/CWinApp.h"

namespace meshtest {

// A main frame with a status bar, so that the bar has a control; every progress control made meanwhile is
// watched: the range it is given, its steps (an abort is requested at the step numbered abortAtStep), and its end.
class ProgressWatch : public ::testing::Test {
protected:
    void SetUp() override
    {
        frame = new CFrameWnd;
        ASSERT_TRUE(frame->CreateEx(0, AfxRegisterWndClass(0), L"Main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 640,
                                    480, nullptr, nullptr));
        ASSERT_TRUE(statusBar.Create(frame));
        const UINT panes[] = {ID_SEPARATOR};
        ASSERT_TRUE(statusBar.SetIndicators(panes, 1));
        app.m_pMainWnd = frame;
        watcher = this;
        hook = SetWindowsHookExW(WH_CBT, &ProgressWatch::onCbt, nullptr, 0);
        ASSERT_NE(hook, nullptr);
    }
    void TearDown() override
    {
        UnhookWindowsHookEx(hook);
        watcher = nullptr;
        KRTProgressDestroy();
        app.m_pMainWnd = nullptr;
        if (::IsWindow(frame->GetSafeHwnd())) frame->DestroyWindow();
    }

    static LRESULT onCbt(int code, WPARAM wParam, LPARAM lParam)
    {
        if (code == HCBT_CREATEWND) {
            const auto* create = reinterpret_cast<CBT_CREATEWNDW*>(lParam);
            const LPCWSTR cls = create->lpcs->lpszClass;
            if (cls && std::wcscmp(cls, PROGRESS_CLASS) == 0) {
                watcher->bar = reinterpret_cast<HWND>(wParam);
                ++watcher->barsMade;
                watcher->previous = reinterpret_cast<WNDPROC>(
                    SetWindowLongPtrW(watcher->bar, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ProgressWatch::onBar)));
            }
        }
        if (code == HCBT_DESTROYWND && watcher->bar == reinterpret_cast<HWND>(wParam)) ++watcher->barsDestroyed;
        return CallNextHookEx(watcher->hook, code, wParam, lParam);
    }
    static LRESULT onBar(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (message == PBM_SETRANGE32) {
            watcher->lower = static_cast<int>(wParam);
            watcher->upper = static_cast<int>(lParam);
        }
        if (message == PBM_STEPIT && ++watcher->steps == watcher->abortAtStep) KRTRequestAbort();
        return CallWindowProcW(watcher->previous, window, message, wParam, lParam);
    }

    static inline ProgressWatch* watcher = nullptr;
    CWinApp app{L"Relief"};
    CFrameWnd* frame = nullptr;
    CStatusBar statusBar;
    HHOOK hook = nullptr;
    HWND bar = nullptr;
    WNDPROC previous = nullptr;
    int barsMade = 0, barsDestroyed = 0, lower = -1, upper = -1, steps = 0, abortAtStep = -1;
};

} // namespace meshtest
