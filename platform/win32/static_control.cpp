// The static class: labels, group frames, icons and pictures.

#include "platform/win32/controls_internal.h"
#include "platform/win32/cursor.h"
#include "platform/win32/dialog.h"

namespace win32_internal {

namespace {

struct StaticState {
    LPARAM image = 0; // the icon or bitmap handle shown
};

} // namespace

LRESULT StaticProc(HWND label, UINT message, WPARAM wParam, LPARAM lParam)
{
    std::shared_ptr<StaticState> state = ControlState<StaticState>(label);
    if (!state) return DefWindowProcW(label, message, wParam, lParam);
    switch (message) {
    case STM_SETICON: {
        const LPARAM old = state->image;
        state->image = static_cast<LPARAM>(wParam);
        InvalidateRect(label, nullptr, TRUE);
        return old;
    }
    case STM_SETIMAGE: {
        const LPARAM old = state->image;
        state->image = lParam;
        InvalidateRect(label, nullptr, TRUE);
        return old;
    }
    case STM_GETICON:
    case STM_GETIMAGE: return state->image;
    case WM_SETTEXT: InvalidateRect(label, nullptr, TRUE); return DefWindowProcW(label, message, wParam, lParam);
    case WM_GETDLGCODE: return DLGC_STATIC;
    case WM_NCHITTEST: return HTTRANSPARENT; // a click on a label goes to what lies beneath it
    case WM_LBUTTONUP:
        if (StyleOf(label) & SS_NOTIFY) NotifyCommand(label, STN_CLICKED);
        return 0;
    case WM_USERACTION: {
        const bool takes = (wParam & ~UA_QUERY) == UA_CLICK && (StyleOf(label) & SS_NOTIFY);
        if (wParam & UA_QUERY) return takes ? 1 : 0;
        if (takes) NotifyCommand(label, STN_CLICKED);
        return 0;
    }
    default: return DefWindowProcW(label, message, wParam, lParam);
    }
}

} // namespace win32_internal
