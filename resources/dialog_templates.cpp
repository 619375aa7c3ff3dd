#include "resources/dialog_templates.h"

#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
#include "platform/win32/message_box.h"
#include "platform/win32/window.h"

namespace {

constexpr DWORD progressDialogStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;

// "Processing...": the bar across the top, Abort centred below it.
const DialogItemTemplate kesProgressItems[] = {
    {WC_BUTTON, L"Abort", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, 103, 26, 50, 14, IDC_KES_PROGRESS_ABORT},
    {PROGRESS_CLASS, nullptr, WS_BORDER | WS_VISIBLE, 0, 7, 7, 243, 12, IDC_PROGRESS_BAR},
};

// The toolkit's own: the same arrangement with Cancel.
const DialogItemTemplate progressCtrlItems[] = {
    {PROGRESS_CLASS, nullptr, WS_BORDER | WS_VISIBLE, 0, 7, 7, 186, 12, IDC_PROGRESS_BAR},
    {WC_BUTTON, L"Cancel", BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, 75, 26, 50, 14, IDC_PROGRESS_CANCEL},
};

// The colour picker. Its field, bar, swatches and custom boxes are painted at fixed pixels (up to x = 251
// left of y = 262, the swatches at y 29 to 50 from x = 271); the controls stay right of x = 255 and below
// y = 52, the two labels above the swatches, and all above the bottom band that starts at y = 263.
constexpr DWORD editStyle = ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE;
constexpr DWORD labelStyle = SS_LEFT | WS_VISIBLE;
const DialogItemTemplate selColorItems[] = {
    {WC_STATIC, L"Current Colour:", labelStyle, 0, 181, 7, 50, 8, 0xFFFF},
    {WC_STATIC, L"New Colour:", labelStyle, 0, 238, 7, 38, 8, 0xFFFF},
    {WC_STATIC, L"Hu&e:", labelStyle, 0, 170, 38, 22, 8, 0xFFFF},
    {WC_EDIT, nullptr, editStyle, 0, 193, 36, 22, 12, IDC_SEL_HUE},
    {WC_STATIC, L"&Sat:", labelStyle, 0, 170, 54, 22, 8, 0xFFFF},
    {WC_EDIT, nullptr, editStyle, 0, 193, 52, 22, 12, IDC_SEL_SATURATION},
    {WC_STATIC, L"&Lum:", labelStyle, 0, 170, 70, 22, 8, 0xFFFF},
    {WC_EDIT, nullptr, editStyle, 0, 193, 68, 22, 12, IDC_SEL_LUMINANCE},
    {WC_STATIC, L"&Red:", labelStyle, 0, 221, 38, 24, 8, 0xFFFF},
    {WC_EDIT, nullptr, editStyle, 0, 246, 36, 24, 12, IDC_SEL_RED},
    {WC_STATIC, L"&Green:", labelStyle, 0, 221, 54, 24, 8, 0xFFFF},
    {WC_EDIT, nullptr, editStyle, 0, 246, 52, 24, 12, IDC_SEL_GREEN},
    {WC_STATIC, L"&Blue:", labelStyle, 0, 221, 70, 24, 8, 0xFFFF},
    {WC_EDIT, nullptr, editStyle, 0, 246, 68, 24, 12, IDC_SEL_BLUE},
    {WC_STATIC, L"Ref:", labelStyle, 0, 170, 88, 22, 8, 0xFFFF},
    {WC_EDIT, nullptr, editStyle, 0, 193, 86, 40, 12, IDC_SEL_HEX},
    {WC_BUTTON, L"<< &Add Custom Colour", BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, 170, 106, 100, 14,
     IDC_SEL_ADD_CUSTOM},
    {WC_BUTTON, L"&OK", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, 170, 140, 48, 14, IDOK},
    {WC_BUTTON, L"&Cancel", BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, 222, 140, 48, 14, IDCANCEL},
};

} // namespace

const DialogTemplate kestrovaDialogTemplates[] = {
    {IDD_KES_PROGRESS, progressDialogStyle, 0, 0, 0, 257, 47, L"Processing...", nullptr, kesProgressItems, 2},
    {IDD_PROGRESS_CTRL, progressDialogStyle, 0, 0, 0, 200, 47, L"Working...", nullptr, progressCtrlItems, 2},
    {IDD_SEL_COLOR, progressDialogStyle, 0, 0, 0, 277, 183, L"Select Colour", nullptr, selColorItems,
     static_cast<int>(sizeof(selColorItems) / sizeof(selColorItems[0]))},
};
const int kestrovaDialogTemplateCount =
    static_cast<int>(sizeof(kestrovaDialogTemplates) / sizeof(kestrovaDialogTemplates[0]));
