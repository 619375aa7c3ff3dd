/*
 * Shows a view's last drawn frame in a child window and turns mouse messages into camera changes
 * or command line answers. WindowProc finds the object for a window handle in one shared map and
 * hands the message to Handle, which paints, sizes, zooms or runs the press, move and release
 * steps. A press chooses the kind of drag, moves act on it and a release ends it. Camera changes
 * only invalidate the view; its new frame reaches the window once ShowRedrawnViews marks the
 * window for painting.
 */
#include "platform/rhino/CRhinoViewWindow.h"

#include <cstring>
#include <cwchar>
#include <map>

#include "platform/rhino/CRhinoApp.h"
#include "platform/rhino/CRhinoCommandWindow.h"
#include "platform/rhino/CRhinoDoc.h"
#include "platform/rhino/CRhinoObject.h"
#include "platform/rhino/CRhinoView.h"
#include "platform/rhino/RhinoViewNavigation.h"

namespace {

const wchar_t kClassName[] = L"KestrovaView";

std::map<HWND, CRhinoViewWindow*>& Windows()
{
    static auto* windows = new std::map<HWND, CRhinoViewWindow*>;
    return *windows;
}

std::wstring Number(double value)
{
    wchar_t text[64];
    // Six significant digits: 12.3456789 becomes 12.3457, and 1234567 becomes 1.23457e+06.
    std::swprintf(text, 64, L"%.6g", value);
    return text;
}

bool Moved(POINT a, POINT b)
{
    // Strictly more than the system's drag distance on either axis: where that is 4, 4 pixels are
    // still a click and 5 a drag.
    return std::abs(a.x - b.x) > GetSystemMetrics(SM_CXDRAG) || std::abs(a.y - b.y) > GetSystemMetrics(SM_CYDRAG);
}

} // namespace

CRhinoViewWindow* CRhinoViewWindow::Create(CRhinoView* view, HWND parent)
{
    static const bool registered = [] {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = WindowProc;
        windowClass.lpszClassName = kClassName;
        return RegisterClassW(&windowClass) != 0;
    }();
    if (!registered || view == nullptr) return nullptr;
    auto* made = new CRhinoViewWindow(view->RuntimeSerialNumber());
    made->m_window = CreateWindowExW(0, kClassName, view->Name(), WS_CHILD | WS_VISIBLE | WS_BORDER, 0, 0, 1, 1, parent,
                                     nullptr, nullptr, made);
    if (made->m_window == nullptr) {
        delete made;
        return nullptr;
    }
    return made;
}

void CRhinoViewWindow::ShowRedrawnViews()
{
    for (const auto& [window, shown] : Windows()) {
        CRhinoView* view = shown->View();
        // Paint records the redraw count it showed, so a different count means the view has
        // redrawn since. The drawing itself waits for WM_PAINT.
        if (view != nullptr && view->RedrawCount() != shown->m_shown_redraws) InvalidateRect(window, nullptr, FALSE);
    }
}

HWND CRhinoViewWindow::WindowOf(const CRhinoView* view)
{
    for (const auto& [window, shown] : Windows())
        if (shown->View() == view) return window;
    return nullptr;
}

// Looked up by serial number on each call, with no pointer kept, so callers check for null first.
CRhinoView* CRhinoViewWindow::View() const { return CRhinoView::FromRuntimeSerialNumber(m_view_serial); }

LRESULT CRhinoViewWindow::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        auto* made = static_cast<CRhinoViewWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        // Set here because Handle uses m_window for messages sent before CreateWindowExW returns.
        made->m_window = window;
        Windows()[window] = made;
    }
    auto found = Windows().find(window);
    if (found == Windows().end()) return DefWindowProcW(window, message, wParam, lParam);
    CRhinoViewWindow* self = found->second;
    // The last message a window gets, so the object ends here; after the delete only the
    // function's own arguments are used.
    if (message == WM_NCDESTROY) {
        Windows().erase(found);
        delete self;
        return DefWindowProcW(window, message, wParam, lParam);
    }
    return self->Handle(message, wParam, lParam);
}

LRESULT CRhinoViewWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam)
{
    const POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    CRhinoView* view = View();
    switch (message) {
    case WM_SIZE:
        if (view != nullptr && LOWORD(lParam) > 0 && HIWORD(lParam) > 0) view->SetSize(LOWORD(lParam), HIWORD(lParam));
        return 0;
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: Paint(); return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN: Press(at, message == WM_LBUTTONDOWN); return 0;
    case WM_MOUSEMOVE: Move(at); return 0;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP: Release(at); return 0;
    case WM_CAPTURECHANGED: m_drag = Drag::none; return 0;
    case WM_MOUSEWHEEL: {
        POINT client{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        // The wheel message carries screen coordinates, unlike the button and move messages.
        ScreenToClient(m_window, &client);
        // The high word is signed: -240 with a WHEEL_DELTA of 120 gives -2 notches.
        const double notches = static_cast<SHORT>(HIWORD(wParam)) / static_cast<double>(WHEEL_DELTA);
        if (view == nullptr) return 0;
        ON_Viewport vp = view->Viewport().VP();
        if (RhinoViewZoomAt(vp, notches, client.x, client.y) && view->Viewport().SetVP(vp)) view->Invalidate();
        return 0;
    }
    case WM_KEYDOWN: return 0;
    default: return DefWindowProcW(m_window, message, wParam, lParam);
    }
}

void CRhinoViewWindow::Paint()
{
    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(m_window, &paint);
    if (dc == nullptr) return;
    CRhinoView* view = View();
    RECT client{};
    GetClientRect(m_window, &client);
    const std::vector<unsigned char>* frame = view != nullptr ? &view->LastFrame() : nullptr;
    if (frame == nullptr || frame->empty()) {
        FillRect(dc, &client, GetSysColorBrush(COLOR_BTNSHADOW));
        EndPaint(m_window, &paint);
        return;
    }
    const int width = view->Width(), height = view->Height();
    BITMAPINFO info{};
    // A positive height makes the rows run from the bottom up, so the frame's first row is the
    // picture's lowest.
    info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), width, height, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HDC memory = CreateCompatibleDC(dc);
    HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap != nullptr && bits != nullptr) {
        // Copies the lesser of the frame's length and stride times height, so a frame shorter than
        // that is not read past its end.
        std::memcpy(bits, frame->data(),
                    std::min<std::size_t>(frame->size(), static_cast<std::size_t>(CRhinoView::FrameStride(width)) *
                                                             static_cast<std::size_t>(height)));
        HGDIOBJ old = SelectObject(memory, bitmap);
        BitBlt(dc, 0, 0, width, height, memory, 0, 0, SRCCOPY);
        // A bitmap still selected into a device context cannot be deleted, so the old one goes
        // back first.
        SelectObject(memory, old);
    }
    if (bitmap != nullptr) DeleteObject(bitmap);
    DeleteDC(memory);
    m_shown_redraws = view->RedrawCount();
    EndPaint(m_window, &paint);
}

void CRhinoViewWindow::Press(POINT at, bool left)
{
    CRhinoView* view = View();
    if (view == nullptr) return;
    RhinoApp().SetActiveView(view);
    CRhinoCommandWindow* line = CRhinoCommandWindow::Current();
    const bool answering = left && line != nullptr && line->AwaitsGetter();
    // The waiting getter is tested first, so it takes the left button from orbiting and panning;
    // the right button still pans meanwhile.
    m_drag = answering ? Drag::answer : left && view->Kind() == CRhinoView::perspective_view ? Drag::orbit : Drag::pan;
    m_pressed = m_last = at;
    // With the capture held, moves and the release arrive even when the cursor leaves the window.
    SetCapture(m_window);
}

void CRhinoViewWindow::Move(POINT at)
{
    CRhinoView* view = View();
    if (view == nullptr || m_drag == Drag::none || m_drag == Drag::answer) return;
    const int dx = at.x - m_last.x, dy = at.y - m_last.y;
    if (dx == 0 && dy == 0) return;
    // Each move counts from the previous one: x going 100, 103, 107 gives dx of 3, then 4.
    m_last = at;
    ON_Viewport vp = view->Viewport().VP();
    if ((m_drag == Drag::orbit ? RhinoViewOrbit(vp, dx, dy) : RhinoViewPan(vp, dx, dy)) && view->Viewport().SetVP(vp))
        view->Invalidate();
}

void CRhinoViewWindow::Release(POINT at)
{
    // Read before ReleaseCapture, whose WM_CAPTURECHANGED resets m_drag. The same reset ends a
    // drag without an answer when the capture is taken away.
    const Drag drag = m_drag;
    m_drag = Drag::none;
    if (GetCapture() == m_window) ReleaseCapture();
    if (drag != Drag::answer) return;
    const std::wstring answer = Answer(at);
    if (CRhinoCommandWindow* line = CRhinoCommandWindow::Current(); line != nullptr && !answer.empty())
        line->Submit(answer);
}

std::wstring CRhinoViewWindow::Answer(POINT at)
{
    CRhinoView* view = View();
    CRhinoCommandWindow* line = CRhinoCommandWindow::Current();
    if (view == nullptr || line == nullptr) return L"";
    const ON_Viewport& vp = view->Viewport().VP();
    const bool dragged = Moved(m_pressed, at);
    // The getter kinds are tried in order and the first awaited one decides. An empty result
    // submits nothing, so the getter goes on waiting.
    if (line->Awaits(L"point")) {
        ON_3dPoint point;
        if (!RhinoViewPlanePoint(vp, at.x, at.y, &point)) return L"";
        return L"point " + Number(point.x) + L" " + Number(point.y) + L" " + Number(point.z);
    }
    if (line->Awaits(L"rect")) {
        // A drag spans press to release. A click at (40,40) is only stored; a second at (200,120)
        // then gives the rectangle between them.
        POINT from = m_pressed;
        if (!dragged) {
            // Two clicks: the first gives a corner, the second the opposite one.
            if (!m_have_corner) {
                m_have_corner = true;
                m_corner = at;
                return L"";
            }
            from = m_corner;
        }
        // Cleared before the projection, so the next rectangle starts afresh even if a point
        // misses the plane.
        m_have_corner = false;
        ON_3dPoint a, b;
        if (!RhinoViewPlanePoint(vp, from.x, from.y, &a) || !RhinoViewPlanePoint(vp, at.x, at.y, &b)) return L"";
        return L"rect " + Number(a.x) + L" " + Number(a.y) + L" " + Number(b.x) + L" " + Number(b.y);
    }
    if (line->Awaits(L"pick")) {
        const CRhinoDoc& doc = *RhinoApp().ActiveDoc();
        std::vector<const CRhinoObject*> picked;
        if (dragged) {
            picked = RhinoViewObjectsInside(vp, doc, m_pressed.x, m_pressed.y, at.x, at.y);
        } else if (const auto near = RhinoViewObjectsNear(vp, doc, at.x, at.y); !near.empty()) {
            picked.push_back(near.front());
        }
        if (picked.empty()) return L"";
        std::wstring answer = L"pick";
        // Serial numbers 12 and 15 give "pick 12 15".
        for (const CRhinoObject* object : picked) answer += L" " + std::to_wstring(object->RuntimeSerialNumber());
        return answer;
    }
    return L"";
}
