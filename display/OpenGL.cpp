/*
 * Shows one raster picture in a child window and turns mouse input into the pan and zoom that
 * place it. Each repaint goes through Paint, which makes a rendering context, has DrawImage put
 * the pixels down and deletes the context again, so no OpenGL state carries over between paints.
 * That depends on the pixel format OnCreate gives the window. The mouse handlers change the shared
 * pan or the window's own zoom, then repaint directly or through the owner page. ReplaceImage is
 * the one place where the shown picture and its ownership change.
 */
#include "display/OpenGL.h"

#include <GL/gl.h>

#include <algorithm>

#include "framework/PlugInEnvironment.h"
#include "project/RasterImage.h"

IMPLEMENT_DYNAMIC(COpenGL, CWnd)

BEGIN_MESSAGE_MAP(COpenGL, CWnd)
ON_WM_CREATE()
ON_WM_PAINT()
ON_MESSAGE(WM_NCPAINT, OnNcPaintMessage)
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
ON_WM_MOUSEWHEEL()
ON_WM_RBUTTONDOWN()
ON_WM_RBUTTONUP()
ON_WM_SETFOCUS()
ON_WM_VSCROLL()
ON_MESSAGE(WM_PARENTNOTIFY, OnParentNotifyMessage)
END_MESSAGE_MAP()

namespace {

constexpr float zoomStep = 0.1f;
constexpr float lowestZoom = 0.1f;

} // namespace

float COpenGL::s_panX = 0.0f;
float COpenGL::s_panY = 0.0f;

COpenGL::COpenGL()
{
    // The offset is static, so making another window also recentres the pictures of existing
    // windows at their next paint.
    s_panX = 0.0f;
    s_panY = 0.0f;
}

COpenGL::~COpenGL() { ReplaceImage(nullptr, false); }

void COpenGL::ReplaceImage(CRasterImage* image, bool owned)
{
    // Handing in the picture already shown must not delete it; only the ownership flag then
    // changes.
    if (m_ownsImage && m_image != image) delete m_image;
    m_image = image;
    m_ownsImage = owned && image != nullptr;
}

CRasterImage* COpenGL::SetImage(const CxImage* image)
{
    const unsigned int width = image != nullptr ? image->GetWidth() : 0;
    const unsigned int height = image != nullptr ? image->GetHeight() : 0;
    auto* copy = new CRasterImage(width, height);
    if (image != nullptr) copy->CopyRegion(0, static_cast<int>(width), 0, static_cast<int>(height), image);
    // The old picture is freed only now, after the copy is complete, so the source may be the very
    // picture on show. The pointer returned stays good until the next replacement frees the copy.
    ReplaceImage(copy, true);
    return copy;
}

// Neither this nor SetImage repaints; the new picture appears at the next paint, such as one from
// Redraw or FitImage.
void COpenGL::SetDisplayImage(CRasterImage* image) { ReplaceImage(image, false); }

CRasterImage* COpenGL::GetImage() { return m_image; }

void COpenGL::SetColorToGrayDlg(CImageWindowOwner* page)
{
    m_owner = page;
    // The kind and the pointer change together, so a kind other than none implies a page.
    // OnMouseWheel relies on this when it uses m_owner without a test.
    m_ownerKind = page != nullptr ? OwnerKind::colorToGray : OwnerKind::none;
}

void COpenGL::SetRasterToVectorDlg(CImageWindowOwner* page)
{
    m_owner = page;
    m_ownerKind = page != nullptr ? OwnerKind::rasterToVector : OwnerKind::none;
}

void COpenGL::FitImage()
{
    s_panX = 0.0f;
    s_panY = 0.0f;
    m_zoom = 1.0f;
    m_panScale = 1.0f;
    m_dragging = false;
    const unsigned int width = m_image != nullptr ? m_image->GetWidth() : 0;
    const unsigned int height = m_image != nullptr ? m_image->GetHeight() : 0;
    // Only the window's height counts, whatever its width.
    const unsigned int larger = width > height ? width : height;
    if (larger > 0 && m_hWnd != nullptr) {
        CRect client;
        GetClientRect(&client);
        // A 600 x 400 picture in a window 300 pixels high gets 300 / 600 = 0.5.
        m_zoom = static_cast<float>(client.Height()) / static_cast<float>(larger);
    }
    Paint();
}

// Written so that a zoom that is not a number also ends at the lowest value. Nothing is repainted
// here.
void COpenGL::SetZoom(float zoom) { m_zoom = zoom > lowestZoom ? zoom : lowestZoom; }

void COpenGL::Redraw() { Paint(); }

void COpenGL::ZoomByWheel(short delta)
{
    // Only the sign of the delta counts, so 240 is still one step. Zooming out from 0.15 would
    // give 0.05 and is held at 0.1.
    m_zoom = std::max(lowestZoom, m_zoom + (delta >= 0 ? zoomStep : -zoomStep));
    Paint();
}

int COpenGL::OnCreate(LPCREATESTRUCTW create)
{
    if (CWnd::OnCreate(create) == -1) return -1;
    PIXELFORMATDESCRIPTOR wanted{};
    wanted.nSize = sizeof(PIXELFORMATDESCRIPTOR);
    wanted.nVersion = 1;
    // Double buffering goes with the SwapBuffers call in Paint. Windows lets a window's pixel
    // format be set only once, which is why it is done at creation and not at each paint.
    wanted.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    wanted.iPixelType = PFD_TYPE_RGBA;
    wanted.cColorBits = 24;
    wanted.cDepthBits = 32;
    wanted.iLayerType = PFD_MAIN_PLANE;
    HDC dc = ::GetDC(m_hWnd);
    const int format = ChoosePixelFormat(dc, &wanted);
    // A failure is reported but the window is still created. Without a pixel format no rendering
    // context can be made, and Paint then draws nothing.
    if (format == 0)
        ::MessageBoxW(m_hWnd, L"ChoosePixelFormat Failed", L"", MB_OK);
    else if (!SetPixelFormat(dc, format, &wanted))
        ::MessageBoxW(m_hWnd, L"SetPixelFormat Failed", L"", MB_OK);
    ::ReleaseDC(m_hWnd, dc);
    // A picture set before the window was created is kept.
    if (m_image == nullptr) {
        // Looked for beside the plug-in, never in whatever folder the host happens to run in; absent, the window
        // starts empty.
        auto* image = new CRasterImage;
        const CString path = CPlugInEnvironment::GetInstance()->GetPlugInFolder() + L"Default.bmp";
        // After a failed load the emptied object is still installed and owned; DrawImage skips it
        // for having no pixels.
        if (!image->Load(path.GetString(), CXIMAGE_FORMAT_UNKNOWN)) image->Destroy();
        ReplaceImage(image, true);
    }
    return 0;
}

void COpenGL::OnPaint()
{
    PAINTSTRUCT paint{};
    ::BeginPaint(m_hWnd, &paint);
    // BeginPaint marks the window as up to date, which stops further WM_PAINT messages. The
    // drawing uses a device context of its own, so it covers the whole client area and not just
    // the invalid part.
    Paint();
    ::EndPaint(m_hWnd, &paint);
}

void COpenGL::Paint()
{
    if (m_hWnd == nullptr) return;
    HDC dc = ::GetDC(m_hWnd);
    HGLRC context = dc != nullptr ? wglCreateContext(dc) : nullptr;
    if (context != nullptr && wglMakeCurrent(dc, context)) {
        CRect client;
        GetClientRect(&client);
        const int width = client.Width(), height = client.Height();
        glClearColor(0.0f, 0.247f, 0.5f, 0.5f);
        glClear(GL_COLOR_BUFFER_BIT);
        glViewport(0, 0, width, height);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // One unit is one pixel with the origin at the lower left, so pan and zoom can be used as
        // pixel values without conversion.
        glOrtho(0.0, width, 0.0, height, -100.0, 100.0);
        DrawImage(width, height);
        glFlush();
        SwapBuffers(dc);
    }
    // Also reached when a step above failed. The context is detached first, before its device
    // context is released and it is deleted.
    wglMakeCurrent(nullptr, nullptr);
    if (dc != nullptr) ::ReleaseDC(m_hWnd, dc);
    if (context != nullptr) wglDeleteContext(context);
}

void COpenGL::DrawImage(int width, int height)
{
    if (m_image == nullptr || m_image->GetWidth() < 1 || m_image->GetHeight() < 1 || m_image->GetBits() == nullptr)
        return;
    // The pixels are read as 24-bit blue-green-red rows: a picture of another depth is drawn from a converted
    // copy, never read past its end.
    CxImage converted;
    const CxImage* shown = m_image;
    if (m_image->GetBpp() != 24) {
        converted.Copy(*m_image);
        if (!converted.IncreaseBpp(24) || converted.GetBpp() != 24) return;
        shown = &converted;
    }
    const float w = static_cast<float>(shown->GetWidth()), h = static_cast<float>(shown->GetHeight());
    // The pan is added after scaling, so 30 moves the picture 30 screen pixels at any zoom. A
    // window 401 wide with a 100-pixel picture at zoom 2 and no pan gives 200 - 100 = 100.
    const float x0 = static_cast<float>(width / 2) - w * m_zoom / 2.0f + s_panX;
    const float y0 = static_cast<float>(height / 2) - h * m_zoom / 2.0f + s_panY;
    // Bitmap rows are padded to 4 bytes: 5 pixels take 15 bytes and are stored in 16. Another
    // alignment would shear the picture.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelZoom(m_zoom, m_zoom);
    // An empty bitmap moves the raster position, which stays valid even when the corner lies outside the window.
    glRasterPos2i(0, 0);
    glBitmap(0, 0, 0.0f, 0.0f, x0, y0, nullptr);
    glDrawPixels(static_cast<GLsizei>(shown->GetWidth()), static_cast<GLsizei>(shown->GetHeight()), GL_BGR_EXT,
                 GL_UNSIGNED_BYTE, shown->GetBits());
}

// Returning 0 without the default handling leaves the non-client area undrawn.
LRESULT COpenGL::OnNcPaintMessage(WPARAM, LPARAM) { return 0; }

LRESULT COpenGL::OnParentNotifyMessage(WPARAM, LPARAM) { return Default(); }

void COpenGL::OnLButtonDown(UINT flags, CPoint point)
{
    m_dragging = true;
    m_lastPoint = point;
    CWnd::OnLButtonDown(flags, point);
}

void COpenGL::OnMouseMove(UINT flags, CPoint point)
{
    // Nothing is painted here directly. Without an owner page the moved picture appears at the
    // next paint, at the latest when the button comes up.
    if (m_dragging) {
        // Window y grows downward, OpenGL's upward: the picture follows the mouse.
        s_panX += static_cast<float>(point.x - m_lastPoint.x) * m_panScale;
        s_panY += static_cast<float>(m_lastPoint.y - point.y) * m_panScale;
        // Each step adds only its own movement; without this the earlier part of the drag would be
        // added again.
        m_lastPoint = point;
        if (m_owner != nullptr) m_owner->RedrawPreviews();
    }
    CWnd::OnMouseMove(flags, point);
}

void COpenGL::OnLButtonUp(UINT flags, CPoint point)
{
    m_dragging = false;
    Paint();
    CWnd::OnLButtonUp(flags, point);
}

BOOL COpenGL::OnMouseWheel(UINT flags, short delta, CPoint point)
{
    switch (m_ownerKind) {
    case OwnerKind::colorToGray:
        ZoomByWheel(delta);
        // The partner is zoomed through ZoomByWheel and not through its wheel handler, so the step
        // cannot bounce back. The test against this window prevents a double step.
        if (COpenGL* other = m_owner->OtherImageWindow(this); other != nullptr && other != this)
            other->ZoomByWheel(delta);
        break;
    case OwnerKind::rasterToVector:
        // The page zooms both windows when the wheel reaches it.
        break;
    case OwnerKind::none: ZoomByWheel(delta); break;
    }
    // The default handling passes the wheel message on to the parent window, which is how a
    // raster-to-vector page receives it.
    return CWnd::OnMouseWheel(flags, delta, point);
}
