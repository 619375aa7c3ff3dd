#include "resources/dialog_templates.h"

#include "platform/win32/controls.h"
#include "platform/win32/dialog.h"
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

} // namespace

const DialogTemplate kestrovaDialogTemplates[] = {
    {IDD_KES_PROGRESS, progressDialogStyle, 0, 0, 0, 257, 47, L"Processing...", nullptr, kesProgressItems, 2},
    {IDD_PROGRESS_CTRL, progressDialogStyle, 0, 0, 0, 200, 47, L"Working...", nullptr, progressCtrlItems, 2},
};
const int kestrovaDialogTemplateCount =
    static_cast<int>(sizeof(kestrovaDialogTemplates) / sizeof(kestrovaDialogTemplates[0]));
