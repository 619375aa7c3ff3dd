// The button class: push buttons, check boxes, radio buttons, group boxes
// and owner-drawn buttons.

#include "platform/win32/controls_internal.h"
#include "platform/win32/cursor.h"
#include "platform/win32/dialog.h"
#include "platform/win32/image_list.h"

namespace win32_internal {

namespace {

struct ButtonState {
    int check = BST_UNCHECKED;
    bool pushed = false;
    bool focused = false;
    LPARAM image = 0;
    UINT imageType = IMAGE_BITMAP;
};

DWORD TypeOf(HWND button) { return StyleOf(button) & BS_TYPEMASK; }

bool IsCheckType(DWORD type)
{
    return type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_3STATE || type == BS_AUTO3STATE;
}

bool IsRadioType(DWORD type) { return type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON; }

bool IsButton(HWND window)
{
    wchar_t name[16];
    GetClassNameW(window, name, 16);
    return MatchesText(name, WC_BUTTON, false);
}

// Unchecks the other automatic radio buttons of the button's group.
void UncheckGroup(HWND button)
{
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

// Pressing and releasing an owner-drawn button: each draws the selection.
void SetPushed(HWND button, ButtonState& state, bool pushed)
{
    const bool changed = state.pushed != pushed;
    state.pushed = pushed;
    if (changed && IsOwnerDrawn(button)) DrawOwned(button, state, ODA_SELECT);
}

// A button with an image (BM_SETIMAGE) shows it centred on the button face.
void PaintImage(HWND button, const ButtonState& state, HDC dc)
{
    RECT client{};
    GetClientRect(button, &client);
    FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
    int width = 0, height = 0;
    if (state.imageType == IMAGE_ICON) {
        HICON icon = reinterpret_cast<HICON>(state.image);
        if (!GetIconSize(icon, &width, &height)) return;
        DrawIconEx(dc, (client.right - width) / 2, (client.bottom - height) / 2, icon, 0, 0, 0, nullptr, DI_NORMAL);
        return;
    }
    HBITMAP bitmap = reinterpret_cast<HBITMAP>(state.image);
    BITMAP info{};
    if (GetObjectW(bitmap, sizeof info, &info) == 0) return;
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(memory, bitmap);
    if (old != nullptr) {
        BitBlt(dc, (client.right - info.bmWidth) / 2, (client.bottom - info.bmHeight) / 2, info.bmWidth,
               info.bmHeight, memory, 0, 0, SRCCOPY);
        SelectObject(memory, old);
    }
    DeleteDC(memory);
}

// What a click does: automatic buttons change their check, then BN_CLICKED goes to the parent.
void Click(HWND button, ButtonState& state)
{
    switch (TypeOf(button)) {
    case BS_AUTOCHECKBOX: state.check = state.check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED; break;
    case BS_AUTO3STATE: state.check = (state.check + 1) % 3; break;
    case BS_AUTORADIOBUTTON:
        state.check = BST_CHECKED;
        UncheckGroup(button);
        break;
    default: break;
    }
    // An owner-drawn button has drawn its press and release already.
    if (!IsOwnerDrawn(button)) InvalidateRect(button, nullptr, TRUE);
    NotifyCommand(button, BN_CLICKED);
}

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
    std::shared_ptr<ButtonState> state = ControlState<ButtonState>(button);
    if (!state) return DefWindowProcW(button, message, wParam, lParam);
    const DWORD type = TypeOf(button);
    switch (message) {
    case BM_GETCHECK: return (IsCheckType(type) || IsRadioType(type)) ? state->check : BST_UNCHECKED;
    case BM_SETCHECK:
        if (IsCheckType(type) || IsRadioType(type)) {
            const bool threeState = type == BS_3STATE || type == BS_AUTO3STATE;
            state->check = (wParam == BST_INDETERMINATE && !threeState) ? BST_CHECKED : static_cast<int>(wParam & 3);
            InvalidateRect(button, nullptr, TRUE);
        }
        return 0;
    case BM_GETSTATE: return state->check | (state->pushed ? BST_PUSHED : 0) | (state->focused ? BST_FOCUS : 0);
    case BM_SETSTATE: SetPushed(button, *state, wParam != 0); return 0;
    case BM_SETSTYLE:
        SetWindowLongPtrW(button, GWL_STYLE, static_cast<LONG>((StyleOf(button) & 0xFFFF0000u) | (wParam & 0xFFFF)));
        if (lParam != 0) InvalidateRect(button, nullptr, TRUE);
        return 0;
    case BM_CLICK:
        if (IsWindowEnabled(button) && type != BS_GROUPBOX) Click(button, *state);
        return 0;
    case WM_NCHITTEST:
        // A group box lies over the controls it frames: a click goes through it to them.
        return type == BS_GROUPBOX ? HTTRANSPARENT : HTCLIENT;
    case BM_SETIMAGE: {
        const LPARAM old = state->image;
        state->image = lParam;
        state->imageType = wParam == IMAGE_ICON ? IMAGE_ICON : IMAGE_BITMAP;
        InvalidateRect(button, nullptr, TRUE);
        return old;
    }
    case WM_PAINT: {
        if (!IsOwnerDrawn(button) && state->image == 0) return DefWindowProcW(button, message, wParam, lParam);
        PAINTSTRUCT paint{};
        HDC dc = BeginPaint(button, &paint);
        if (dc == nullptr) return 0;
        if (IsOwnerDrawn(button))
            DrawOwned(button, *state, ODA_DRAWENTIRE, dc);
        else
            PaintImage(button, *state, dc);
        EndPaint(button, &paint);
        return 0;
    }
    case WM_ENABLE:
        if (IsOwnerDrawn(button) || state->image != 0) InvalidateRect(button, nullptr, TRUE);
        return 0;
    case BM_GETIMAGE: return state->image;
    case WM_LBUTTONDOWN:
        if (type == BS_GROUPBOX) return 0;
        SetFocus(button);
        SetCapture(button);
        SetPushed(button, *state, true);
        return 0;
    case WM_LBUTTONUP:
        if (state->pushed) {
            SetPushed(button, *state, false);
            ReleaseCapture();
            Click(button, *state);
        }
        return 0;
    case WM_KEYDOWN:
        if (wParam == VK_SPACE) SetPushed(button, *state, true);
        return 0;
    case WM_KEYUP:
        if (wParam == VK_SPACE && state->pushed) {
            SetPushed(button, *state, false);
            Click(button, *state);
        }
        return 0;
    case WM_GETDLGCODE:
        if (type == BS_GROUPBOX) return DLGC_STATIC;
        if (IsRadioType(type)) return DLGC_BUTTON | DLGC_RADIOBUTTON;
        if (IsCheckType(type)) return DLGC_BUTTON;
        return DLGC_BUTTON | (type == BS_DEFPUSHBUTTON ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
    case WM_SETFOCUS:
        state->focused = true;
        if (IsOwnerDrawn(button)) DrawOwned(button, *state, ODA_FOCUS);
        if (StyleOf(button) & BS_NOTIFY) NotifyCommand(button, BN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        state->focused = false;
        if (IsOwnerDrawn(button)) DrawOwned(button, *state, ODA_FOCUS);
        if (StyleOf(button) & BS_NOTIFY) NotifyCommand(button, BN_KILLFOCUS);
        return 0;
    case WM_USERACTION: {
        if (wParam & UA_QUERY) return TakesAction(type, wParam & ~UA_QUERY) ? 1 : 0;
        if (!TakesAction(type, wParam)) return 0;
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
