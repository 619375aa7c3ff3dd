/*
 * Draws a child window with OpenGL. OnCreate sets the pixel format, and each paint goes through
 * RenderNow, which builds a context, calls DrawScene, swaps the buffers and deletes the context.
 */
#include "MFCExtensions/COGLChildWnd.h"

#include "platform/mfc/CDC.h"

BEGIN_MESSAGE_MAP(COGLChildWnd, CWnd)
ON_WM_CREATE()
ON_WM_PAINT()
END_MESSAGE_MAP()

COGLChildWnd::COGLChildWnd() = default;

COGLChildWnd::~COGLChildWnd() = default;

void COGLChildWnd::DrawScene() {}

BOOL COGLChildWnd::SetupPixelFormat(HDC dc)
{
    PIXELFORMATDESCRIPTOR wanted{};
    wanted.nSize = 40;
    wanted.nVersion = 1;
    wanted.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    wanted.iPixelType = PFD_TYPE_RGBA;
    wanted.cColorBits = 24;
    wanted.cDepthBits = 32;
    wanted.iLayerType = PFD_MAIN_PLANE;
    const int format = ChoosePixelFormat(dc, &wanted);
    return format != 0 && SetPixelFormat(dc, format, &wanted);
}

int COGLChildWnd::OnCreate(LPCREATESTRUCTW create)
{
    if (CWnd::OnCreate(create) == -1) return -1;
    HDC dc = ::GetDC(m_hWnd);
    // A window without a pixel format stays a window: its paints then draw nothing.
    SetupPixelFormat(dc);
    ::ReleaseDC(m_hWnd, dc);
    return 0;
}

void COGLChildWnd::OnPaint()
{
    // CPaintDC validates the update region; without it Windows would keep sending WM_PAINT. The
    // picture itself goes through the device context RenderNow gets.
    CPaintDC paint(this);
    RenderNow();
}

void COGLChildWnd::RenderNow()
{
    if (m_hWnd == nullptr) return;
    HDC dc = ::GetDC(m_hWnd);
    HGLRC context = wglCreateContext(dc);
    if (context != nullptr && wglMakeCurrent(dc, context)) {
        DrawScene();
        SwapBuffers(dc);
    }
    // The context is made non-current before its device context is released and before it is
    // deleted.
    wglMakeCurrent(nullptr, nullptr);
    ::ReleaseDC(m_hWnd, dc);
    if (context != nullptr) wglDeleteContext(context);
}
