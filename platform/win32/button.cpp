// The button class: push buttons, check boxes, radio buttons, group boxes
// and owner-drawn buttons.

#include "platform/win32/controls_internal.h"
#include "platform/win32/dialog.h"
#include "platform/win32/image_list.h"

namespace win32_internal {

namespace {

// Keeps the state of each button window and turns window messages into changes of it, repaints and
// notices to the parent. Mouse, space key and user actions set and clear the pressed look and then
// go through one click routine, which updates the check and notifies the parent last. The painters
// only read the state; the button's type is taken from the window style each time, not stored.
// Changes mostly just invalidate the window and are drawn at the next paint, while owner-drawn
// buttons ask their parent to draw presses and focus changes directly.
struct ButtonState {
    int check = BST_UNCHECKED;
    bool pushed = false;
    bool focused = false;
    // The image handle, 0 for none. The state does not own it: replacing it hands the old one back
    // to the sender.
    LPARAM image = 0;
    UINT imageType = IMAGE_BITMAP;
};

// The type bits hold a number, not separate flags, so the masked value must be compared as a
// whole.
DWORD TypeOf(HWND button) { return StyleOf(button) & BS_TYPEMASK; }

bool IsCheckType(DWORD type)
{
    return type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_3STATE || type == BS_AUTO3STATE;
}

bool IsRadioType(DWORD type) { return type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON; }

// Windows of other classes use the same low style bits for their own meanings, so a sibling's type
// says nothing until its class is known.
bool IsButton(HWND window)
{
    wchar_t name[16];
    GetClassNameW(window, name, 16);
    return MatchesText(name, WC_BUTTON, false);
}

// Unchecks the other automatic radio buttons of the button's group.
void UncheckGroup(HWND button)
{
    // Each sibling is told by message, so it changes its own state and repaints. BM_SETCHECK
    // neither clears the group nor notifies the parent, so this does not call itself again.
    for (HWND sibling : GroupOf(button))
        if (sibling != button && TypeOf(sibling) == BS_AUTORADIOBUTTON && IsButton(sibling))
            SendMessageW(sibling, BM_SETCHECK, BST_UNCHECKED, 0);
}

bool IsOwnerDrawn(HWND button) { return TypeOf(button) == BS_OWNERDRAW; }

UINT ItemState(HWND button, const ButtonState& state)
{
    return (state.pushed ? ODS_SELECTED : 0) | (state.focused ? ODS_FOCUS : 0) |
           (IsWindowEnabled(button) ? 0 : ODS_DISABLED);
}

// Asks the parent of an owner-drawn button to draw it.
void DrawOwned(HWND button, const ButtonState& state, UINT action, HDC dc = nullptr)
{
    RECT client{};
    GetClientRect(button, &client);
    SendDrawItem(button, dc, ODT_BUTTON, 0, action, ItemState(button, state), client, 0);
}

// A flat button with an image (BM_SETIMAGE, BS_FLAT) shows only the image centred on the button face.
void PaintFlatImage(HWND button, const ButtonState& state, HDC dc)
{
    RECT client{};
    GetClientRect(button, &client);
    // The face is filled here because WM_ERASEBKGND draws nothing; without a readable image the
    // plain face remains.
    FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
    SIZE size{};
    if (!ImageSize(state.image, state.imageType, &size)) return;
    DrawImage(dc, state.image, state.imageType, (client.right - size.cx) / 2, (client.bottom - size.cy) / 2);
}

// Pressing and releasing: an owner-drawn button draws the selection, others paint again.
void SetPushed(HWND button, ButtonState& state, bool pushed)
{
    // Holding the space key repeats WM_KEYDOWN; leaving early when nothing changed keeps the
    // button from being drawn again for each repeat.
    const bool changed = state.pushed != pushed;
    state.pushed = pushed;
    if (!changed) return;
    if (IsOwnerDrawn(button))
        DrawOwned(button, state, ODA_SELECT);
    else
        InvalidateRect(button, nullptr, TRUE);
}

// The caption's format: one line centred vertically unless BS_MULTILINE.
UINT CaptionFormat(HWND button, UINT horizontal)
{
    // DT_VCENTER works only together with DT_SINGLELINE, so wrapped captions start at the top.
    return horizontal | ((StyleOf(button) & BS_MULTILINE) ? DT_WORDBREAK : (DT_SINGLELINE | DT_VCENTER));
}

void PaintPush(HWND button, const ButtonState& state, HDC dc, RECT face)
{
    ControlBrush(button, dc, WM_CTLCOLORBTN);
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    const bool isDefault = TypeOf(button) == BS_DEFPUSHBUTTON;
    if (isDefault) {
        FrameRect(dc, &face, GetSysColorBrush(COLOR_WINDOWFRAME));
        // The face shrinks by the frame's one pixel, so the border, caption and focus mark drawn
        // below all stay inside it.
        face = RECT{face.left + 1, face.top + 1, face.right - 1, face.bottom - 1};
    }
    if (state.pushed) {
        FillRect(dc, &face, GetSysColorBrush(COLOR_BTNFACE));
        FrameRect(dc, &face, GetSysColorBrush(COLOR_BTNSHADOW));
    } else {
        RECT edge = face;
        DrawFrameControl(dc, &edge, DFC_BUTTON, DFCS_BUTTONPUSH);
    }
    // A pressed button moves its content one pixel right and down. In a face 75 wide, a 16 wide
    // image starts at 29, and at 30 while pressed.
    const LONG shift = state.pushed ? 1 : 0;
    SIZE size{};
    if (state.image != 0 && ImageSize(state.image, state.imageType, &size)) {
        DrawImage(dc, state.image, state.imageType, (face.left + face.right - size.cx) / 2 + shift,
                  (face.top + face.bottom - size.cy) / 2 + shift);
    } else {
        RECT text{face.left + 2 + shift, face.top + 2 + shift, face.right - 2 + shift, face.bottom - 2 + shift};
        DrawControlText(dc, StoredText(button), text, CaptionFormat(button, DT_CENTER),
                        IsWindowEnabled(button) != FALSE);
    }
    if (state.focused) {
        const RECT focus{face.left + 3, face.top + 3, face.right - 3, face.bottom - 3};
        DrawFocusRect(dc, &focus);
    }
}

constexpr LONG markSize = 13;
constexpr LONG markGap = 4;

void PaintMarked(HWND button, const ButtonState& state, HDC dc, const RECT& client)
{
    HBRUSH brush = ControlBrush(button, dc, WM_CTLCOLORSTATIC);
    FillRect(dc, &client, brush);
    const DWORD type = TypeOf(button);
    const bool enabled = IsWindowEnabled(button) != FALSE;
    // The three-state look needs both a three-state type and the indeterminate value; DFCS_CHECKED
    // is added below for any value other than unchecked.
    UINT mark = IsRadioType(type) ? DFCS_BUTTONRADIO
                : (type == BS_3STATE || type == BS_AUTO3STATE) && state.check == BST_INDETERMINATE ? DFCS_BUTTON3STATE
                                                                                                   : DFCS_BUTTONCHECK;
    if (state.check != BST_UNCHECKED) mark |= DFCS_CHECKED;
    if (state.pushed) mark |= DFCS_PUSHED;
    if (!enabled) mark |= DFCS_INACTIVE;
    // The radio mark is one pixel smaller than the check box, but the text starts at 13 + 4 = 17
    // for both, so captions in a column line up.
    const LONG size = IsRadioType(type) ? markSize - 1 : markSize;
    // The bottom is filled in on the next line from the computed top. In a client 20 high, a check
    // box runs from 3 to 16.
    RECT box{client.left, client.top + (client.bottom - client.top - size) / 2, client.left + size, 0};
    box.bottom = box.top + size;
    DrawFrameControl(dc, &box, DFC_BUTTON, mark);
    const std::wstring caption = StoredText(button);
    RECT text{client.left + markSize + markGap, client.top, client.right, client.bottom};
    const UINT format = CaptionFormat(button, DT_LEFT);
    DrawControlText(dc, caption, text, format, enabled);
    if (state.focused && !caption.empty()) {
        RECT measured = text;
        // Only measures the text. Vertical centring is taken out so that the height counts from
        // the top; the centring is then redone by hand to place the focus mark around the drawn
        // line.
        DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &measured, (format & ~DT_VCENTER) | DT_CALCRECT);
        const LONG height = measured.bottom - measured.top;
        const LONG top = (format & DT_VCENTER) ? text.top + (text.bottom - text.top - height) / 2 : text.top;
        const RECT focus{text.left - 1, top, std::min(measured.right + 1, client.right), top + height};
        DrawFocusRect(dc, &focus);
    }
}

// The frame starts half a text height down, so its top line runs through the middle of the
// caption: at 8 for a text height of 16. The inside is not filled, since the controls grouped
// there lie within this window's area.
void PaintGroup(HWND button, HDC dc, const RECT& client)
{
    HBRUSH brush = ControlBrush(button, dc, WM_CTLCOLORSTATIC);
    const std::wstring caption = StoredText(button);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    RECT frame{client.left, client.top + metrics.tmHeight / 2, client.right, client.bottom};
    DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
    if (caption.empty()) return;
    RECT text{client.left + 8, client.top, client.right - 8, client.top + metrics.tmHeight};
    RECT measured = text;
    DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &measured, DT_SINGLELINE | DT_CALCRECT);
    // The strip behind the caption is filled after the edge and before the text, which cuts the
    // gap into the frame's top line.
    const RECT behind{text.left - 2, text.top, std::min(measured.right + 2, text.right), text.bottom};
    FillRect(dc, &behind, brush);
    DrawControlText(dc, caption, text, DT_SINGLELINE | DT_LEFT, IsWindowEnabled(button) != FALSE);
}

void Paint(HWND button, const ButtonState& state)
{
    ControlPainter painter(button);
    HDC dc = painter.dc();
    if (dc == nullptr) return;
    const DWORD type = TypeOf(button);
    // The order decides: an owner-drawn button leaves all drawing to its parent, and a flat image
    // replaces the look of whatever type comes after it.
    if (IsOwnerDrawn(button))
        DrawOwned(button, state, ODA_DRAWENTIRE, dc);
    else if (state.image != 0 && (StyleOf(button) & BS_FLAT))
        PaintFlatImage(button, state, dc);
    else if (type == BS_GROUPBOX)
        PaintGroup(button, dc, painter.client());
    else if (IsCheckType(type) || IsRadioType(type))
        PaintMarked(button, state, dc, painter.client());
    else
        PaintPush(button, state, dc, painter.client());
}

// What a click does: automatic buttons change their check, then BN_CLICKED goes to the parent.
void Click(HWND button, ButtonState& state)
{
    switch (TypeOf(button)) {
    case BS_AUTOCHECKBOX: state.check = state.check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED; break;
    // Cycles 0, 1, 2, 0: unchecked, checked, indeterminate. The types without automatic behaviour
    // keep their check, which is left to the parent to change.
    case BS_AUTO3STATE: state.check = (state.check + 1) % 3; break;
    case BS_AUTORADIOBUTTON:
        state.check = BST_CHECKED;
        UncheckGroup(button);
        break;
    default: break;
    }
    // An owner-drawn button has drawn its press and release already.
    if (!IsOwnerDrawn(button)) InvalidateRect(button, nullptr, TRUE);
    // Comes last so that a parent asking for the check while handling the notice gets the new
    // value.
    NotifyCommand(button, BN_CLICKED);
}

// A radio button can be checked but not unchecked by the user, as it is cleared by choosing
// another of its group.
bool TakesAction(DWORD type, WPARAM action)
{
    switch (action) {
    case UA_CLICK: return type != BS_GROUPBOX;
    case UA_CHECK: return IsCheckType(type) || IsRadioType(type);
    case UA_UNCHECK: return IsCheckType(type);
    default: return false;
    }
}

} // namespace

LRESULT ButtonProc(HWND button, UINT message, WPARAM wParam, LPARAM lParam)
{
    // This shared pointer keeps the state alive until the message is done, even if the parent
    // destroys the button while handling a notice.
    std::shared_ptr<ButtonState> state = ControlState<ButtonState>(button);
    if (!state) return DefWindowProcW(button, message, wParam, lParam);
    const DWORD type = TypeOf(button);
    switch (message) {
    case BM_GETCHECK: return (IsCheckType(type) || IsRadioType(type)) ? state->check : BST_UNCHECKED;
    case BM_SETCHECK:
        if (IsCheckType(type) || IsRadioType(type)) {
            const bool threeState = type == BS_3STATE || type == BS_AUTO3STATE;
            // A two-state button has no indeterminate look, so that value is stored as checked.
            state->check = (wParam == BST_INDETERMINATE && !threeState) ? BST_CHECKED : static_cast<int>(wParam & 3);
            InvalidateRect(button, nullptr, TRUE);
        }
        return 0;
    // The check takes the low two bits and the flags lie above: a checked button with the focus
    // gives 1 | 8 = 9.
    case BM_GETSTATE: return state->check | (state->pushed ? BST_PUSHED : 0) | (state->focused ? BST_FOCUS : 0);
    case BM_SETSTATE: SetPushed(button, *state, wParam != 0); return 0;
    case BM_SETSTYLE:
        // Only the low word, which holds the button styles, is replaced; the window styles above
        // it stay, so 0x50010000 with a new style of 1 becomes 0x50010001.
        SetWindowLongPtrW(button, GWL_STYLE, static_cast<LONG>((StyleOf(button) & 0xFFFF0000u) | (wParam & 0xFFFF)));
        if (lParam != 0) InvalidateRect(button, nullptr, TRUE);
        return 0;
    case BM_CLICK:
        if (IsWindowEnabled(button) && type != BS_GROUPBOX) Click(button, *state);
        return 0;
    case BM_SETIMAGE: {
        const LPARAM old = state->image;
        state->image = lParam;
        state->imageType = wParam == IMAGE_ICON ? IMAGE_ICON : IMAGE_BITMAP;
        InvalidateRect(button, nullptr, TRUE);
        return old;
    }
    case WM_CREATE:
        // A group box overlaps the controls placed in it; with this style the system paints it
        // after the siblings beneath.
        if (type == BS_GROUPBOX)
            SetWindowLongPtrW(button, GWL_EXSTYLE, GetWindowLongPtrW(button, GWL_EXSTYLE) | WS_EX_TRANSPARENT);
        return 0;
    case WM_PAINT: Paint(button, *state); return 0;
    // Reports the background as handled, because the painters fill what they need themselves,
    // which avoids flicker.
    case WM_ERASEBKGND: return 1;
    // Invalidating only queues a paint, so the default procedure has stored the new text by the
    // time it is drawn.
    case WM_SETTEXT: InvalidateRect(button, nullptr, TRUE); return DefWindowProcW(button, message, wParam, lParam);
    case WM_ENABLE: InvalidateRect(button, nullptr, TRUE); return 0;
    case BM_GETIMAGE: return state->image;
    case WM_LBUTTONDOWN:
        if (type == BS_GROUPBOX) return 0;
        SetFocus(button);
        // With the capture, the release reaches this button even when the pointer has left it.
        SetCapture(button);
        SetPushed(button, *state, true);
        return 0;
    case WM_LBUTTONUP:
        if (state->pushed) {
            SetPushed(button, *state, false);
            // The capture is given up before the click, since the parent may open a dialog from
            // the notice and that needs the mouse.
            ReleaseCapture();
            Click(button, *state);
        }
        return 0;
    case WM_KEYDOWN:
        if (wParam == VK_SPACE) SetPushed(button, *state, true);
        return 0;
    case WM_KEYUP:
        // A release counts only when the press was seen here; a space pressed elsewhere before the
        // focus arrived does nothing.
        if (wParam == VK_SPACE && state->pushed) {
            SetPushed(button, *state, false);
            Click(button, *state);
        }
        return 0;
    case WM_GETDLGCODE:
        if (type == BS_GROUPBOX) return DLGC_STATIC;
        if (IsRadioType(type)) return DLGC_BUTTON | DLGC_RADIOBUTTON;
        if (IsCheckType(type)) return DLGC_BUTTON;
        // The dialog code tells the dialog which push button is its current default, so that it
        // can move that role with the focus.
        return DLGC_BUTTON | (type == BS_DEFPUSHBUTTON ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
    case WM_SETFOCUS:
        // The flag changes before the drawing, because an owner-drawn button passes it to the
        // parent in the item state.
        state->focused = true;
        if (IsOwnerDrawn(button))
            DrawOwned(button, *state, ODA_FOCUS);
        else
            InvalidateRect(button, nullptr, TRUE);
        if (StyleOf(button) & BS_NOTIFY) NotifyCommand(button, BN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        state->focused = false;
        if (IsOwnerDrawn(button))
            DrawOwned(button, *state, ODA_FOCUS);
        else
            InvalidateRect(button, nullptr, TRUE);
        if (StyleOf(button) & BS_NOTIFY) NotifyCommand(button, BN_KILLFOCUS);
        return 0;
    case WM_USERACTION: {
        // With the query bit set, the message only answers whether the action applies to this type
        // and changes nothing.
        if (wParam & UA_QUERY) return TakesAction(type, wParam & ~UA_QUERY) ? 1 : 0;
        if (!TakesAction(type, wParam)) return 0;
        // A button already in the wanted state is left alone, so the parent gets no BN_CLICKED for
        // it.
        if (wParam == UA_CHECK && state->check == BST_CHECKED) return 0;
        if (wParam == UA_UNCHECK && state->check == BST_UNCHECKED) return 0;
        SetFocus(button);
        // The user's click: pressed, released, then the notification.
        SetPushed(button, *state, true);
        SetPushed(button, *state, false);
        Click(button, *state);
        return 0;
    }
    default: return DefWindowProcW(button, message, wParam, lParam);
    }
}

} // namespace win32_internal
