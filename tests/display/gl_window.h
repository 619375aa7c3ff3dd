#pragma once
// A visible top-level window of the Win32 substitute that OpenGL draws into
// through WGL: a double-buffered RGBA pixel format with a depth buffer and a
// rendering context on its device context. Without an X display there is no
// pixel format and the window reports it cannot draw.

#include <gtest/gtest.h>

#include "platform/win32/windows.h"

class GLWindow {
public:
    GLWindow(LPCWSTR caption, int width, int height)
    {
        m_hwnd = CreateWindowExW(0, ClassName(), caption, WS_POPUP | WS_VISIBLE, 0, 0, width, height, nullptr,
                                 nullptr, nullptr, nullptr);
        if (!m_hwnd) return;
        // The window's first paint is done before anything draws, so that it cannot cover the frame.
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        m_dc = GetDC(m_hwnd);
        PIXELFORMATDESCRIPTOR wanted{};
        wanted.nSize = sizeof wanted;
        wanted.nVersion = 1;
        wanted.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
        wanted.iPixelType = PFD_TYPE_RGBA;
        wanted.cColorBits = 24;
        wanted.cDepthBits = 24;
        const int format = ChoosePixelFormat(m_dc, &wanted);
        if (format && SetPixelFormat(m_dc, format, &wanted)) m_rc = wglCreateContext(m_dc);
    }
    ~GLWindow()
    {
        if (m_rc) wglDeleteContext(m_rc);
        if (m_dc) ReleaseDC(m_hwnd, m_dc);
        if (m_hwnd) DestroyWindow(m_hwnd);
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    }
    GLWindow(const GLWindow&) = delete;
    GLWindow& operator=(const GLWindow&) = delete;

    // False without a display (no pixel format): the caller skips.
    bool CanDraw() const { return m_rc != nullptr; }
    HWND Window() const { return m_hwnd; }
    HDC DC() const { return m_dc; }
    HGLRC RC() const { return m_rc; }

private:
    // Plain windows with no background brush: nothing but OpenGL draws into their pictures.
    static LPCWSTR ClassName()
    {
        static const bool registered = [] {
            WNDCLASSW info{};
            info.lpfnWndProc = DefWindowProcW;
            info.lpszClassName = L"KestrovaGLTestWindow";
            return RegisterClassW(&info) != 0;
        }();
        EXPECT_TRUE(registered);
        return L"KestrovaGLTestWindow";
    }

    HWND m_hwnd = nullptr;
    HDC m_dc = nullptr;
    HGLRC m_rc = nullptr;
};
