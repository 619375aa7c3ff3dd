#pragma once
// A view on a desktop: a child window that shows what its view last drew and
// turns the person's mouse into camera moves and getter answers.
//
// Its size is the view's (a resize gives the view a new pbuffer); after the
// view redraws, the window paints the new frame. In the window:
// - left drag orbits the Perspective view and pans the parallel ones; right
//   drag pans any; the wheel zooms about the cursor (RhinoViewNavigation.h);
//   a press makes the view the active one;
// - while a getter waits: a `point` getter takes the click's point on the
//   view's construction plane, a `rect` getter the rectangle of a drag (or of
//   two clicks) on it, a `pick` getter the object nearest the click or those
//   a drag's window holds wholly (Escape, here as anywhere in the host,
//   cancels the getter: CRhinoCommandWindow). The answer goes to the command
//   line as the line a script would give.

#include <string>

#include "platform/win32/windows.h"

class CRhinoView;

class CRhinoViewWindow {
public:
    // Makes the window for the view as a child of `parent`; null on failure. It lives until its window goes.
    static CRhinoViewWindow* Create(CRhinoView* view, HWND parent);
    // Every view window whose view drew since it last painted paints again.
    static void ShowRedrawnViews();
    // The window of a view, or null.
    static HWND WindowOf(const CRhinoView* view);

    HWND Window() const { return m_window; }
    CRhinoView* View() const;

private:
    enum class Drag { none, orbit, pan, answer };

    explicit CRhinoViewWindow(unsigned int serial) : m_view_serial(serial) {}
    static LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
    void Paint();
    void Press(POINT at, bool left);
    void Move(POINT at);
    void Release(POINT at);
    // The answer a waiting getter takes for a click at `at` (a drag from m_pressed), empty when none.
    std::wstring Answer(POINT at);

    HWND m_window = nullptr;
    unsigned int m_view_serial;
    unsigned int m_shown_redraws = 0;
    Drag m_drag = Drag::none;
    POINT m_pressed{};
    POINT m_last{};
    bool m_have_corner = false; // a `rect` getter has its first corner from an earlier click
    POINT m_corner{};
};
