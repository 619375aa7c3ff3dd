// The static class: labels, group frames, icons and pictures.

#include "platform/win32/controls_internal.h"
#include "platform/win32/dialog.h"

namespace win32_internal {

namespace {

struct StaticState {
    LPARAM image = 0; // the icon or bitmap handle shown
};

bool IsTextType(DWORD type)
{
    return type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT || type == SS_SIMPLE || type == SS_LEFTNOWORDWRAP;
}

// Turns the style bits into DrawText flags. SS_CENTERIMAGE returns early because DT_VCENTER works
// only on a single line, so such a label never wraps.
UINT TextFormat(DWORD style)
{
    const DWORD type = style & SS_TYPEMASK;
    UINT format = (style & SS_NOPREFIX) ? DT_NOPREFIX : 0;
    if (type == SS_CENTER) format |= DT_CENTER;
    if (type == SS_RIGHT) format |= DT_RIGHT;
    if (style & SS_CENTERIMAGE) return format | DT_SINGLELINE | DT_VCENTER;
    if (type != SS_SIMPLE && type != SS_LEFTNOWORDWRAP) format |= DT_WORDBREAK;
    return format;
}

void FillColour(HDC dc, const RECT& rect, int index) { FillRect(dc, &rect, GetSysColorBrush(index)); }

// The rectangles and frames of a plain colour.
void PaintShape(HDC dc, RECT client, DWORD type)
{
    // The order follows the SS_ values, black, grey, white, for rectangles and frames alike:
    // SS_GRAYFRAME - SS_BLACKFRAME is 1 and picks COLOR_BTNSHADOW.
    static const int colours[] = {COLOR_WINDOWFRAME, COLOR_BTNSHADOW, COLOR_WINDOW};
    if (type >= SS_BLACKRECT && type <= SS_WHITERECT) {
        FillColour(dc, client, colours[type - SS_BLACKRECT]);
        return;
    }
    // Only frame types may get here, as any other value would index outside the table. The frame
    // is four strips one pixel thick, and right and bottom are exclusive, hence the - 1.
    const int colour = colours[type - SS_BLACKFRAME];
    FillColour(dc, RECT{client.left, client.top, client.right, client.top + 1}, colour);
    FillColour(dc, RECT{client.left, client.bottom - 1, client.right, client.bottom}, colour);
    FillColour(dc, RECT{client.left, client.top, client.left + 1, client.bottom}, colour);
    FillColour(dc, RECT{client.right - 1, client.top, client.right, client.bottom}, colour);
}

void PaintEtched(HDC dc, RECT client, DWORD type)
{
    // A line type is cut to two pixels at the top or left edge, so it stays a thin groove however
    // large the control is.
    if (type == SS_ETCHEDHORZ) client.bottom = client.top + 2;
    if (type == SS_ETCHEDVERT) client.right = client.left + 2;
    const UINT sides = type == SS_ETCHEDHORZ ? (BF_TOP | BF_BOTTOM) : type == SS_ETCHEDVERT ? (BF_LEFT | BF_RIGHT) : BF_RECT;
    DrawEdge(dc, &client, EDGE_ETCHED, sides);
}

void Paint(HWND label, const StaticState& state)
{
    ControlPainter painter(label);
    HDC dc = painter.dc();
    if (dc == nullptr) return;
    const DWORD style = StyleOf(label);
    const DWORD type = style & SS_TYPEMASK;
    RECT client = painter.client();
    HBRUSH brush = ControlBrush(label, dc, WM_CTLCOLORSTATIC);
    // BF_ADJUST shrinks client by the sunken border, so everything drawn afterwards stays inside
    // it.
    if (style & SS_SUNKEN) DrawEdge(dc, &client, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
    if (type >= SS_BLACKRECT && type <= SS_WHITEFRAME) {
        PaintShape(dc, client, type);
        return;
    }
    if (type >= SS_ETCHEDHORZ && type <= SS_ETCHEDFRAME) {
        PaintEtched(dc, client, type);
        return;
    }
    // The background is filled here because WM_ERASEBKGND is answered without painting.
    FillRect(dc, &client, brush);
    if (IsTextType(type)) {
        DrawControlText(dc, StoredText(label), client, TextFormat(style), IsWindowEnabled(label) != FALSE);
        return;
    }
    if (type != SS_ICON && type != SS_BITMAP) return;
    const UINT imageType = type == SS_ICON ? IMAGE_ICON : IMAGE_BITMAP;
    SIZE size{};
    if (state.image == 0 || !ImageSize(state.image, imageType, &size)) return;
    POINT at{client.left, client.top};
    // Half the spare room goes before the image: 100 pixels of width and a 32 pixel icon give an
    // offset of 34. An image larger than the client area gets a negative offset and overhangs both
    // sides.
    if (style & SS_CENTERIMAGE)
        at = POINT{client.left + (client.right - client.left - size.cx) / 2,
                   client.top + (client.bottom - client.top - size.cy) / 2};
    DrawImage(dc, state.image, imageType, at.x, at.y);
}

} // namespace

LRESULT StaticProc(HWND label, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The shared pointer keeps the state alive until this call returns, even if a handler reached
    // through NotifyCommand destroys the control.
    std::shared_ptr<StaticState> state = ControlState<StaticState>(label);
    if (!state) return DefWindowProcW(label, message, wParam, lParam);
    switch (message) {
    // The icon's handle comes in wParam, whereas STM_SETIMAGE carries its handle in lParam. Both
    // store into the same field and hand back the previous handle; neither destroys it, so that
    // remains with the caller.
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
    // Invalidating before the text is stored is fine: it only marks the area, and the painting
    // comes with a later WM_PAINT.
    case WM_SETTEXT: InvalidateRect(label, nullptr, TRUE); return DefWindowProcW(label, message, wParam, lParam);
    case WM_PAINT: Paint(label, *state); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_ENABLE: InvalidateRect(label, nullptr, TRUE); return 0;
    case WM_GETDLGCODE: return DLGC_STATIC;
    case WM_LBUTTONUP:
        if (StyleOf(label) & SS_NOTIFY) NotifyCommand(label, STN_CLICKED);
        return 0;
    // UA_QUERY is a flag on top of the action, so it is masked off before comparing. With it set,
    // the answer tells whether a click would be taken and nothing is sent; without it, the click
    // notifies just as a button release does.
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
