/*
 * Shows a colour dialog with three number fields, laid out by a template held in memory. The
 * colour is kept in m_cc.rgbResult: the constructor and SetCurrentColor store it, OnInitDialog
 * copies it to the fields, and OnOK reads the fields back.
 */
#include "platform/mfc/CColorDialog.h"

#include <algorithm>

namespace {

constexpr DWORD labelStyle = SS_LEFT | WS_VISIBLE;
constexpr DWORD numberStyle = ES_LEFT | ES_NUMBER | WS_BORDER | WS_TABSTOP | WS_VISIBLE;

// Order matters: a label's access key moves the focus to the control after it, so each label comes
// just before its edit.
const DialogItemTemplate colorItems[] = {
    {WC_STATIC, L"&Red:", labelStyle, 0, 7, 9, 30, 8, 0xFFFF},
    {WC_EDIT, nullptr, numberStyle, 0, 40, 7, 30, 12, COLOR_RED},
    {WC_STATIC, L"&Green:", labelStyle, 0, 7, 25, 30, 8, 0xFFFF},
    {WC_EDIT, nullptr, numberStyle, 0, 40, 23, 30, 12, COLOR_GREEN},
    {WC_STATIC, L"Bl&ue:", labelStyle, 0, 7, 41, 30, 8, 0xFFFF},
    {WC_EDIT, nullptr, numberStyle, 0, 40, 39, 30, 12, COLOR_BLUE},
    {WC_BUTTON, L"OK", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, 7, 60, 50, 14, IDOK},
    {WC_BUTTON, L"Cancel", BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, 63, 60, 50, 14, IDCANCEL},
};

const DialogTemplate colorTemplate{0,        WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
                                   0,        0,
                                   0,        120,
                                   81,       L"Color",
                                   nullptr,  colorItems,
                                   static_cast<int>(sizeof(colorItems) / sizeof(colorItems[0]))};

// The number in an edit, cut to a colour component.
int Component(const CWnd& dialog, int id)
{
    BOOL translated = FALSE;
    const int value = static_cast<int>(dialog.GetDlgItemInt(id, &translated, TRUE));
    // An empty or unreadable field gives 0, and 300 gives 255.
    return translated ? std::clamp(value, 0, 255) : 0;
}

} // namespace

IMPLEMENT_DYNAMIC(CColorDialog, CDialog)

BEGIN_MESSAGE_MAP(CColorDialog, CDialog)
END_MESSAGE_MAP()

CColorDialog::CColorDialog(COLORREF initial, DWORD flags, CWnd* parent)
{
    m_cc.lStructSize = sizeof(m_cc);
    // Black leaves the flag unset, but OnInitDialog then starts from 0, which is black too.
    m_cc.Flags = flags | (initial != 0 ? CC_RGBINIT : 0);
    m_cc.rgbResult = initial;
    InitModalIndirect(&colorTemplate, parent);
}

void CColorDialog::SetCurrentColor(COLORREF colour)
{
    m_cc.rgbResult = colour;
    m_cc.Flags |= CC_RGBINIT;
    // Before the window exists the stored colour is enough, as OnInitDialog fills the fields from
    // it.
    if (m_hWnd == nullptr) return;
    SetDlgItemInt(COLOR_RED, GetRValue(colour), FALSE);
    SetDlgItemInt(COLOR_GREEN, GetGValue(colour), FALSE);
    SetDlgItemInt(COLOR_BLUE, GetBValue(colour), FALSE);
}

BOOL CColorDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    const COLORREF start = (m_cc.Flags & CC_RGBINIT) ? m_cc.rgbResult : 0;
    SetDlgItemInt(COLOR_RED, GetRValue(start), FALSE);
    SetDlgItemInt(COLOR_GREEN, GetGValue(start), FALSE);
    SetDlgItemInt(COLOR_BLUE, GetBValue(start), FALSE);
    return TRUE;
}

void CColorDialog::OnOK()
{
    // The fields are read before the base class ends the dialog. With 300, an empty field and 16
    // the result is RGB(255, 0, 16).
    m_cc.rgbResult = RGB(Component(*this, COLOR_RED), Component(*this, COLOR_GREEN), Component(*this, COLOR_BLUE));
    CDialog::OnOK();
}
