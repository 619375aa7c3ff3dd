/*
 * Builds dialog windows from templates and runs their keyboard navigation. Creation measures the
 * font's base units, maps the template to pixels, makes the hidden frame and then its controls,
 * and sends WM_INITDIALOG before showing anything. Afterwards a message loop offers messages to
 * IsDialogMessageW, which turns Tab, arrows, Enter and Escape into focus moves or WM_COMMAND and
 * dispatches the rest. DefDlgProcW gives the dialog procedure the first say and supplies the
 * defaults. Both sides learn what a control wants through WM_GETDLGCODE, and the tab order comes
 * from one depth-first walk of the usable children.
 */
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cwchar>
#include <cwctype>
#include <string>

#include "platform/win32/controls_internal.h"
#include "platform/win32/dialog.h"
#include "platform/win32/gdi.h"
#include "platform/win32/message_box.h"
#include "platform/win32/system_metrics.h"

namespace win32_internal {

namespace {

// A dialog shows its edit and list boxes sunken: a plain border in their template becomes a client edge, as
// the classic three-dimensional dialogs do.
void SunkenBorder(LPCWSTR className, DWORD* style, DWORD* exStyle)
{
    if (className == nullptr || !(*style & WS_BORDER)) return;
    if (!MatchesText(className, WC_EDIT, false) && !MatchesText(className, WC_LISTBOX, false)) return;
    *style &= ~WS_BORDER;
    *exStyle |= WS_EX_CLIENTEDGE;
}

// What the dialog class keeps of a dialog.
struct DialogState {
    // A value of 0 also serves as "none", so a DM_SETDEFID with 0 returns the dialog to searching
    // its controls for the default button.
    int defaultId = 0; // set by DM_SETDEFID; 0: the child with BS_DEFPUSHBUTTON
};

// Tests the window's own style bits, not whether its parents show. CreateDialogIndirectParamW
// depends on this: it looks for the first tab stop while the dialog is still hidden.
bool Usable(HWND window)
{
    const DWORD style = StyleOf(window);
    return (style & WS_VISIBLE) && !(style & WS_DISABLED);
}

bool IsControlParent(HWND window)
{
    return (static_cast<DWORD>(GetWindowLongPtrW(window, GWL_EXSTYLE)) & WS_EX_CONTROLPARENT) != 0;
}

// Every visible, enabled window under `parent` in depth-first z order, entering control parents.
void CollectUsable(HWND parent, std::vector<HWND>& out)
{
    for (HWND child : ChildWindows(parent)) {
        // A hidden or disabled container is skipped together with everything inside it, since the
        // walk never enters it.
        if (!Usable(child)) continue;
        out.push_back(child);
        if (IsControlParent(child)) CollectUsable(child, out);
    }
}

// Asks a control which keys it wants. With a message at hand, its key goes in wParam and the
// message itself in lParam, so a control can decide key by key; without one the question is a
// general one. A null window wants nothing.
UINT DialogCode(HWND window, const MSG* msg = nullptr)
{
    return window != nullptr ? static_cast<UINT>(SendMessageW(window, WM_GETDLGCODE, msg != nullptr ? msg->wParam : 0,
                                                              reinterpret_cast<LPARAM>(msg)))
                             : 0;
}

// The id set by DM_SETDEFID wins over the buttons' own styles. Otherwise the first usable control
// that reports itself as the default push button is taken, and 0 means that there is none.
int DefaultId(HWND dialog)
{
    std::shared_ptr<DialogState> state = StateOf<DialogState>(dialog);
    if (state && state->defaultId != 0) return state->defaultId;
    std::vector<HWND> all;
    CollectUsable(dialog, all);
    for (HWND control : all)
        if (DialogCode(control) & DLGC_DEFPUSHBUTTON) return GetDlgCtrlID(control);
    return 0;
}

// Finds a control by id among the dialog's descendants (its own children first).
HWND FindControl(HWND dialog, int id)
{
    if (HWND direct = GetDlgItem(dialog, id)) return direct;
    std::vector<HWND> all;
    CollectUsable(dialog, all);
    for (HWND control : all)
        if (GetDlgCtrlID(control) == id) return control;
    return nullptr;
}

bool IsInDialog(HWND dialog, HWND window) { return window != nullptr && (window == dialog || IsChild(dialog, window)); }

} // namespace

// The group runs from the nearest sibling with WS_GROUP at or before the control up to, but not
// including, the next one. With WS_GROUP on siblings 0 and 3 of five, control 1 gives 0 to 2 and
// control 3 gives 3 and 4. Without any WS_GROUP it is all the siblings.
std::vector<HWND> GroupOf(HWND control)
{
    const std::vector<HWND> siblings = ChildWindows(GetAncestor(control, GA_PARENT));
    std::size_t index = 0;
    while (index < siblings.size() && siblings[index] != control) ++index;
    if (index == siblings.size()) return {control};
    std::size_t first = index;
    while (first > 0 && !(StyleOf(siblings[first]) & WS_GROUP)) --first;
    std::size_t last = index + 1;
    while (last < siblings.size() && !(StyleOf(siblings[last]) & WS_GROUP)) ++last;
    return std::vector<HWND>(siblings.begin() + static_cast<std::ptrdiff_t>(first),
                             siblings.begin() + static_cast<std::ptrdiff_t>(last));
}

} // namespace win32_internal

using namespace win32_internal;

int MulDiv(int number, int numerator, int denominator)
{
    if (denominator == 0) return -1;
    const long long product = static_cast<long long>(number) * numerator;
    const bool negative = (product < 0) != (denominator < 0);
    // Adding half the denominator before dividing rounds to nearest; doubling both sides keeps
    // that half whole. For 7 * 6 / 4 this is (42 * 2 + 4) / 8 = 11, from 10.5. Working on
    // magnitudes and restoring the sign afterwards makes -7 give -11.
    const long long magnitude = (std::llabs(product) * 2 + std::llabs(denominator)) / (2 * std::llabs(denominator));
    return static_cast<int>(negative ? -magnitude : magnitude);
}

namespace {

// A dialog's base units, as Win32 takes them from the dialog's font: across, half the average width of the
// letters "A" to "Z" and "a" to "z", rounded; down, the font's cell height. A dialog unit is a quarter of the
// first and an eighth of the second.
SIZE BaseUnitsOf(HGDIOBJ font)
{
    static const wchar_t letters[] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    // These units stand when no device context can be had or the font cannot be measured, so
    // callers still get usable factors.
    SIZE units{6, 13};
    HDC dc = CreateCompatibleDC(nullptr);
    if (dc == nullptr) return units;
    HGDIOBJ old = SelectObject(dc, font != nullptr ? font : GetStockObject(DEFAULT_GUI_FONT));
    SIZE extent{};
    TEXTMETRICW metrics{};
    // The 52 letters' width over 26 is twice their average, and adding 1 before halving rounds it.
    // A width of 338 gives 13, then 14 / 2 = 7 pixels across.
    if (GetTextExtentPoint32W(dc, letters, 52, &extent) && GetTextMetricsW(dc, &metrics) && metrics.tmHeight > 0)
        units = SIZE{(extent.cx / 26 + 1) / 2, metrics.tmHeight};
    // The font goes back out before the device context is deleted, as GDI expects of a selected
    // object.
    if (old != nullptr) SelectObject(dc, old);
    DeleteDC(dc);
    return units;
}

// Each edge is rounded by itself, not the size, so controls that touch in the template still touch
// in pixels. With 6 across, a control from 1 to 4 becomes 2 to 6: 4 pixels wide, though 3 units
// alone would round to 5.
void MapWithUnits(const SIZE& units, RECT* rect)
{
    rect->left = MulDiv(rect->left, units.cx, 4);
    rect->right = MulDiv(rect->right, units.cx, 4);
    rect->top = MulDiv(rect->top, units.cy, 8);
    rect->bottom = MulDiv(rect->bottom, units.cy, 8);
}

} // namespace

BOOL MapDialogRect(HWND dialog, LPRECT rect)
{
    if (rect == nullptr) return FALSE;
    HGDIOBJ font = dialog != nullptr ? reinterpret_cast<HGDIOBJ>(SendMessageW(dialog, WM_GETFONT, 0, 0)) : nullptr;
    MapWithUnits(BaseUnitsOf(font), rect);
    return TRUE;
}

LONG GetDialogBaseUnits()
{
    const SIZE units = BaseUnitsOf(GetStockObject(DEFAULT_GUI_FONT));
    return static_cast<LONG>(MAKELONG(static_cast<WORD>(units.cx), static_cast<WORD>(units.cy)));
}

HWND CreateDialogIndirectParamW(HINSTANCE instance, const DialogTemplate* dialog, HWND parent, DLGPROC procedure,
                                LPARAM param)
{
    if (dialog == nullptr) return nullptr;
    DWORD style = dialog->style;
    DWORD exStyle = dialog->exStyle;
    if (style & DS_MODALFRAME) exStyle |= WS_EX_DLGMODALFRAME;
    // A dialog used as a control loses its title bar, and as a control parent it lets the outer
    // dialog's Tab walk reach the controls inside it.
    if (style & DS_CONTROL) {
        style &= ~(WS_CAPTION | WS_SYSMENU);
        exStyle |= WS_EX_CONTROLPARENT;
    }
    // Every dialog shows in the stock GUI font: its units are measured once for the dialog and all its controls.
    const HFONT font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    const SIZE units = BaseUnitsOf(font);
    // The template gives the client size, so the frame is grown by its borders and caption after
    // the conversion to pixels; converting the grown rectangle would scale the borders too.
    RECT frame{0, 0, dialog->cx, dialog->cy};
    MapWithUnits(units, &frame);
    AdjustWindowRectEx(&frame, style, FALSE, exStyle);
    RECT place{dialog->x, dialog->y, 0, 0};
    MapWithUnits(units, &place);
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    POINT origin{0, 0};
    // A dialog that is not a child is placed in screen coordinates, so the owner's client origin
    // is added. A child's position is already relative to its parent's client area and keeps an
    // origin of 0.
    if (parent != nullptr && !(style & WS_CHILD)) ClientToScreen(parent, &origin);
    int x = origin.x + place.left;
    int y = origin.y + place.top;
    // Centring replaces the template's position: in the parent's client area for a child, over the
    // owner's window otherwise, or on the screen without a parent. A width of 300 in an area from
    // 0 to 800 starts at 250.
    if (style & DS_CENTER) {
        RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
        if (parent != nullptr) {
            if (style & WS_CHILD)
                GetClientRect(parent, &area);
            else
                GetWindowRect(parent, &area);
        }
        x = area.left + (area.right - area.left - width) / 2;
        y = area.top + (area.bottom - area.top - height) / 2;
    }
    const LPCWSTR className = dialog->className != nullptr ? dialog->className : WC_DIALOG;
    // The frame is made without WS_VISIBLE so that it does not appear half built; the template's
    // own style is looked at again at the end to decide whether to show it.
    HWND window = CreateWindowExW(exStyle, className, dialog->caption, style & ~WS_VISIBLE, x, y, width, height, parent,
                                  nullptr, instance, nullptr);
    if (window == nullptr) return nullptr;
    // The procedure is attached once the frame exists, so messages sent during the frame's
    // creation get the default handling only. Notifications from the controls made below can reach
    // it before WM_INITDIALOG does.
    SetWindowLongPtrW(window, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(procedure));
    SetTemplateId(window, dialog->id);
    SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    for (int i = 0; i < dialog->itemCount; ++i) {
        const DialogItemTemplate& item = dialog->items[i];
        RECT r{item.x, item.y, item.x + item.cx, item.y + item.cy};
        MapWithUnits(units, &r);
        // The border change is made on copies because the template is shared, constant data.
        DWORD itemStyle = item.style, itemExStyle = item.exStyle;
        SunkenBorder(item.className, &itemStyle, &itemExStyle);
        HWND control = CreateWindowExW(itemExStyle, item.className, item.text, itemStyle | WS_CHILD, r.left, r.top,
                                       r.right - r.left, r.bottom - r.top, window,
                                       reinterpret_cast<HMENU>(static_cast<UINT_PTR>(item.id)), instance, nullptr);
        if (control == nullptr) {
            // Destroying the frame takes the controls made so far with it, so no partial dialog is
            // left behind.
            DestroyWindow(window);
            return nullptr;
        }
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    }
    HWND first = GetNextDlgTabItem(window, nullptr, FALSE);
    const LRESULT focus = SendMessageW(window, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), param);
    // The procedure may have destroyed the dialog, or only the first control, while handling
    // WM_INITDIALOG. Both handles are therefore tested before use, and the dialog's once more at
    // the end, since focus and showing also send messages.
    if (!IsWindow(window)) return nullptr;
    if (focus != 0 && first != nullptr && IsWindow(first)) SetFocus(first);
    if (dialog->style & WS_VISIBLE) ShowWindow(window, SW_SHOWNORMAL);
    return IsWindow(window) ? window : nullptr;
}

HWND CreateDialogParamW(HINSTANCE instance, UINT id, HWND parent, DLGPROC procedure, LPARAM param)
{
    return CreateDialogIndirectParamW(instance, FindResourceDialog(instance, id), parent, procedure, param);
}

UINT GetDialogTemplateId(HWND dialog) { return TemplateIdOf(dialog); }

LRESULT DefDlgProcW(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    const DLGPROC procedure = reinterpret_cast<DLGPROC>(GetWindowLongPtrW(dialog, DWLP_DLGPROC));
    if (procedure != nullptr) {
        const INT_PTR handled = procedure(dialog, message, wParam, lParam);
        if (handled != 0) {
            // These answer with the procedure's own value, a brush for the colour messages.
            if (message == WM_INITDIALOG || message == WM_QUERYDRAGICON ||
                (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC))
                return handled;
            // A non-zero answer only says that the message was handled; the result for the sender
            // is what the procedure stored in DWLP_MSGRESULT.
            return GetWindowLongPtrW(dialog, DWLP_MSGRESULT);
        }
    }
    switch (message) {
    case WM_NCCREATE:
        // The state must exist before DM_SETDEFID can store an id. An existing one is kept, so a
        // repeated WM_NCCREATE does not lose it.
        if (!StateOf<DialogState>(dialog)) SetWindowState(dialog, std::make_shared<DialogState>());
        return TRUE;
    case WM_INITDIALOG: return TRUE;
    case WM_ERASEBKGND: {
        // The background is the brush the dialog answers for itself.
        HDC dc = reinterpret_cast<HDC>(wParam);
        // The question goes back through this dialog's own window procedure, so a dialog procedure
        // that answers WM_CTLCOLORDLG with a brush also sets the background.
        HBRUSH brush = reinterpret_cast<HBRUSH>(
            SendMessageW(dialog, WM_CTLCOLORDLG, wParam, reinterpret_cast<LPARAM>(dialog)));
        RECT client{};
        GetClientRect(dialog, &client);
        return FillRect(dc, &client, brush != nullptr ? brush : GetSysColorBrush(COLOR_BTNFACE)) != 0 ? 1 : 0;
    }
    case WM_CLOSE: {
        // Closing a dialog is pressing its Cancel button, unless that button is disabled.
        HWND cancel = GetDlgItem(dialog, IDCANCEL);
        if (cancel != nullptr && !IsWindowEnabled(cancel)) {
            MessageBeep(0);
            return 0;
        }
        // Posted, not sent: the command runs from the message loop after WM_CLOSE has returned. It
        // goes out even when the dialog has no Cancel button, with a null handle in lParam.
        PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
        return 0;
    }
    case DM_GETDEFID: {
        const int id = DefaultId(dialog);
        // The high word marks that the low word holds an id, which tells a real answer from a
        // plain 0.
        return id != 0 ? MAKELRESULT(static_cast<DWORD>(id), DC_HASDEFID) : 0;
    }
    case DM_SETDEFID: {
        // The old default must be found before the new id is stored, or its button would keep the
        // default look. The dialog codes are checked first so that BM_SETSTYLE goes to push
        // buttons and not to another kind of control with that id.
        const int old = DefaultId(dialog);
        if (HWND oldButton = FindControl(dialog, old);
            oldButton != nullptr && (DialogCode(oldButton) & DLGC_DEFPUSHBUTTON))
            SendMessageW(oldButton, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
        if (HWND button = FindControl(dialog, static_cast<int>(wParam));
            button != nullptr && (DialogCode(button) & DLGC_UNDEFPUSHBUTTON))
            SendMessageW(button, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
        if (std::shared_ptr<DialogState> state = StateOf<DialogState>(dialog))
            state->defaultId = static_cast<int>(wParam);
        return TRUE;
    }
    case WM_NEXTDLGCTL: {
        // A non-zero low word of lParam makes wParam the window to focus; otherwise wParam gives
        // the direction, non-zero for backwards.
        HWND target = LOWORD(static_cast<DWORD_PTR>(lParam)) != 0 ? reinterpret_cast<HWND>(wParam)
                                                                  : GetNextDlgTabItem(dialog, GetFocus(), wParam != 0);
        if (target != nullptr && IsInDialog(dialog, target)) {
            SetFocus(target);
            // Selecting the whole text on arrival lets the next typed character replace it.
            if (DialogCode(target) & DLGC_HASSETSEL) SendMessageW(target, EM_SETSEL, 0, -1);
        }
        return 0;
    }
    case WM_SETFOCUS: {
        HWND first = GetNextDlgTabItem(dialog, nullptr, FALSE);
        if (first != nullptr) SetFocus(first);
        return 0;
    }
    default: return DefWindowProcW(dialog, message, wParam, lParam);
    }
}

BOOL IsDialogMessageW(HWND dialog, LPMSG msg)
{
    if (msg == nullptr || dialog == nullptr || !IsInDialog(dialog, msg->hwnd)) return FALSE;
    // The control the message is meant for is asked first, so that it can claim the key. A
    // multi-line edit answers DLGC_WANTALLKEYS and so receives Enter, Tab and Escape itself.
    const UINT code = DialogCode(msg->hwnd, msg);
    if (msg->message == WM_KEYDOWN && !(code & DLGC_WANTALLKEYS)) {
        const int key = static_cast<int>(msg->wParam);
        HWND focus = GetFocus();
        // Focus outside the dialog counts as none: Tab then starts at the first or last stop, and
        // the arrows are left to normal dispatch.
        if (!IsInDialog(dialog, focus)) focus = nullptr;
        switch (key) {
        case VK_TAB:
            if (code & DLGC_WANTTAB) break;
            if (HWND next = GetNextDlgTabItem(dialog, focus, GetKeyState(VK_SHIFT) < 0))
                SendMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(next), TRUE);
            return TRUE;
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN: {
            if ((code & DLGC_WANTARROWS) || focus == nullptr) break;
            HWND next = GetNextDlgGroupItem(dialog, focus, key == VK_LEFT || key == VK_UP);
            if (next != nullptr && next != focus) {
                SetFocus(next);
                // The button type is a value in the low style bits, not a flag, so it is masked
                // and compared. The click makes the arrow key check the radio button as well as
                // focus it.
                if ((DialogCode(next) & DLGC_RADIOBUTTON) && (StyleOf(next) & BS_TYPEMASK) == BS_AUTORADIOBUTTON)
                    SendMessageW(next, BM_CLICK, 0, 0);
            }
            return TRUE;
        }
        case VK_RETURN: {
            int id = IDOK;
            HWND button = nullptr;
            // A focused push button takes Enter ahead of the default one. Otherwise the dialog is
            // asked for its default, and IDOK is used when it names none, even if no control has
            // that id.
            if (focus != nullptr && (DialogCode(focus) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))) {
                id = GetDlgCtrlID(focus);
                button = focus;
            } else {
                const LRESULT defaultId = SendMessageW(dialog, DM_GETDEFID, 0, 0);
                if (HIWORD(static_cast<DWORD_PTR>(defaultId)) == DC_HASDEFID)
                    id = LOWORD(static_cast<DWORD_PTR>(defaultId));
                button = FindControl(dialog, id);
            }
            if (button != nullptr && !IsWindowEnabled(button)) {
                MessageBeep(0);
                return TRUE;
            }
            SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED),
                         reinterpret_cast<LPARAM>(button));
            return TRUE;
        }
        case VK_ESCAPE:
            SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                         reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDCANCEL)));
            return TRUE;
        default: break;
        }
    } else if (msg->message == WM_CHAR && !(code & DLGC_WANTALLKEYS)) {
        // The characters of keys the dialog has handled go no further.
        if (msg->wParam == L'\t' && !(code & DLGC_WANTTAB)) return TRUE;
        if (msg->wParam == L'\r' || msg->wParam == 0x1B) return TRUE;
    }
    // Keys not handled above come here. Translating after the navigation means that a key the
    // dialog used produces no character from this call.
    TranslateMessage(msg);
    DispatchMessageW(msg);
    return TRUE;
}

HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous)
{
    std::vector<HWND> all;
    CollectUsable(dialog, all);
    const int count = static_cast<int>(all.size());
    // Starting just outside the list makes the first step land on the first or last entry. A
    // control that is null, hidden or disabled is not in the list and gets the same start.
    int start = previous ? count : -1;
    for (int i = 0; i < count; ++i)
        if (all[static_cast<std::size_t>(i)] == control) start = i;
    for (int step = 1; step <= count; ++step) {
        int index = previous ? start - step : start + step;
        // The added count keeps the index from going negative: with 4 entries, going back from 0
        // gives -1, then 3. The last step returns to the start, so a lone tab stop yields itself.
        index = ((index % count) + count) % count;
        HWND candidate = all[static_cast<std::size_t>(index)];
        if ((StyleOf(candidate) & WS_TABSTOP) && !IsControlParent(candidate)) return candidate;
    }
    return nullptr;
}

HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous)
{
    if (control == nullptr || !IsInDialog(dialog, control)) return GetNextDlgTabItem(dialog, nullptr, previous);
    std::vector<HWND> group;
    // The control itself stays in the list even when it is unusable, because its position is where
    // the step starts.
    for (HWND member : GroupOf(control))
        if (member == control || Usable(member)) group.push_back(member);
    const int count = static_cast<int>(group.size());
    int index = 0;
    while (index < count && group[static_cast<std::size_t>(index)] != control) ++index;
    if (count <= 1 || index == count) return control;
    // Adding count before subtracting keeps the remainder positive: in a group of 3, the one
    // before index 0 is (0 + 3 - 1) % 3 = 2.
    index = previous ? (index + count - 1) % count : (index + 1) % count;
    return group[static_cast<std::size_t>(index)];
}

LRESULT SendDlgItemMessageW(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND control = GetDlgItem(dialog, id);
    return control != nullptr ? SendMessageW(control, message, wParam, lParam) : 0;
}

BOOL SetDlgItemTextW(HWND dialog, int id, LPCWSTR text) { return SetWindowTextW(GetDlgItem(dialog, id), text); }

UINT GetDlgItemTextW(HWND dialog, int id, LPWSTR buffer, int bufferSize)
{
    HWND control = GetDlgItem(dialog, id);
    if (control == nullptr) {
        // A missing control leaves an empty string, so the caller does not read an uninitialized
        // buffer.
        if (buffer != nullptr && bufferSize > 0) buffer[0] = L'\0';
        return 0;
    }
    return static_cast<UINT>(GetWindowTextW(control, buffer, bufferSize));
}

BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned)
{
    const std::wstring text = isSigned ? std::to_wstring(static_cast<int>(value)) : std::to_wstring(value);
    return SetDlgItemTextW(dialog, id, text.c_str());
}

UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned)
{
    if (translated != nullptr) *translated = FALSE;
    wchar_t buffer[64];
    // An empty text from an existing control goes on to the parser, which finds no digits and
    // reports failure there.
    if (GetDlgItemTextW(dialog, id, buffer, 64) == 0 && GetDlgItem(dialog, id) == nullptr) return 0;
    const wchar_t* p = buffer;
    while (std::iswspace(static_cast<wint_t>(*p))) ++p;
    if (!isSigned && *p == L'-') return 0;
    wchar_t* end = nullptr;
    errno = 0;
    const long long value = std::wcstoll(p, &end, 10);
    // No digits leave `end` at the start, and a number too large for long long sets errno, which
    // is why it was cleared before the call.
    if (end == p || errno != 0) return 0;
    while (std::iswspace(static_cast<wint_t>(*end))) ++end;
    if (*end != L'\0') return 0;
    // 4294967295 passes as unsigned but not as signed. A signed -5 is returned as 4294967291,
    // which the caller turns back by casting to int.
    if (isSigned ? (value < INT32_MIN || value > INT32_MAX) : (value < 0 || value > UINT32_MAX)) return 0;
    if (translated != nullptr) *translated = TRUE;
    return static_cast<UINT>(value);
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check)
{
    HWND control = GetDlgItem(dialog, id);
    if (control == nullptr) return FALSE;
    SendMessageW(control, BM_SETCHECK, check, 0);
    return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id)
{
    return static_cast<UINT>(SendDlgItemMessageW(dialog, id, BM_GETCHECK, 0, 0));
}

BOOL CheckRadioButton(HWND dialog, int first, int last, int check)
{
    // Ids without a control are skipped, and a `check` outside the range leaves every button in it
    // unchecked.
    for (int id = first; id <= last; ++id)
        if (HWND control = GetDlgItem(dialog, id))
            SendMessageW(control, BM_SETCHECK, id == check ? BST_CHECKED : BST_UNCHECKED, 0);
    return TRUE;
}
