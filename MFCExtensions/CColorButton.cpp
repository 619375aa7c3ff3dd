/*
 * Paints an owner-drawn button in colours chosen by its user. Attach binds the object to an
 * existing dialog control and stores the colours and bevel width; DrawItem then paints in layers,
 * face first, then bevel, caption and focus mark, each covering what lies beneath. The drawing
 * helpers take their rectangle by value, so DrawItem can reuse the same one for each layer.
 */
#include "MFCExtensions/CColorButton.h"

#include <cstdlib>

#include "platform/mfc/CDC.h"

IMPLEMENT_DYNAMIC(CColorButton, CButton)

BEGIN_MESSAGE_MAP(CColorButton, CButton)
END_MESSAGE_MAP()

// The colours mean something only after Attach; zero until then keeps a draw before it defined.
CColorButton::CColorButton() : m_crText(0), m_crFace(0), m_crDisabled(0), m_nBevel(0) {}

CColorButton::~CColorButton() = default;

BOOL CColorButton::Attach(UINT id, CWnd* parent, COLORREF face, COLORREF text, COLORREF disabled, int bevel)
{
    // Attached already: the button stays ours and only the colours change.
    const bool attached = m_hWnd != nullptr && parent != nullptr &&
                          ::GetDlgItem(parent->GetSafeHwnd(), static_cast<int>(id)) == m_hWnd;
    // The members are stored only once the control is bound, so a failure leaves the earlier
    // colours in place.
    if (!attached && !SubclassDlgItem(id, parent)) return FALSE;
    m_crText = text;
    m_crFace = face;
    m_crDisabled = disabled;
    m_nBevel = bevel;
    return TRUE;
}

BOOL CColorButton::SetFaceColor(COLORREF colour)
{
    m_crFace = colour;
    Invalidate(TRUE);
    return TRUE;
}

void CColorButton::DrawItem(LPDRAWITEMSTRUCT draw)
{
    CDC* dc = CDC::FromHandle(draw->hDC);
    if (dc == nullptr) return;
    const UINT state = draw->itemState;
    const CRect button(draw->rcItem);
    CRect focus(button);
    focus.DeflateRect(4, 4);
    wchar_t buffer[512] = {};
    GetWindowText(buffer, 512);
    const CString text(buffer);

    FillFace(dc, button, m_crFace);
    DrawBevel(dc, button, m_nBevel);
    DrawCaption(dc, button, text, m_crText);
    if (state & ODS_FOCUS) {
        dc->DrawFocusRect(&focus);
        // A pressed button is painted over from the face up, because the raised bevel is already
        // drawn; bevel -1 gives the sunken look.
        if (state & ODS_SELECTED) {
            FillFace(dc, button, m_crFace);
            DrawBevel(dc, button, -1);
            DrawCaption(dc, button, text, m_crText);
            dc->DrawFocusRect(&focus);
        }
    } else if (state & ODS_DISABLED) {
        // The same text at the same place covers the normal caption, so only its colour appears to
        // change.
        DrawCaption(dc, button, text, m_crDisabled);
    }
}

void CColorButton::FillFace(CDC* dc, CRect rect, COLORREF colour)
{
    CBrush brush(colour);
    dc->FillRect(&rect, &brush);
}

void CColorButton::DrawBevel(CDC* dc, CRect rect, int bevel)
{
    const int rings = std::abs(bevel);
    // Each pass draws one ring and shrinks the rectangle by a pixel; a bevel of 0 draws nothing.
    // For 2, the greys are dark 127 and light 255 outside, then 85 and 223 inside.
    for (int i = 0; i < rings; ++i) {
        const int darkGrey = 255 / (i + 2);
        const int lightGrey = 63 / (i + 1) + 192;
        COLORREF dark = PALETTERGB(darkGrey, darkGrey, darkGrey);
        COLORREF light = PALETTERGB(lightGrey, lightGrey, lightGrey);
        if (rings == 1) {
            light = RGB(255, 255, 255);
            dark = RGB(128, 128, 128);
        }
        // The sign picks the lighting: positive puts light at the top left and looks raised,
        // negative swaps the two and looks sunken.
        const COLORREF topLeft = bevel > 0 ? light : dark;
        COLORREF bottomRight = bevel > 0 ? dark : light;
        if (bevel < -1 && i == rings - 1) bottomRight = RGB(1, 1, 1);
        // LineTo leaves out its end point, so running to right or bottom stops on the last pixel
        // inside. The later two lines start one pixel in, which leaves the shared corners in the
        // top-left colour.
        DrawLine(dc, rect.left, rect.top, rect.right, rect.top, topLeft);
        DrawLine(dc, rect.left, rect.top, rect.left, rect.bottom, topLeft);
        DrawLine(dc, rect.left + 1, rect.bottom - 1, rect.right, rect.bottom - 1, bottomRight);
        DrawLine(dc, rect.right - 1, rect.top + 1, rect.right - 1, rect.bottom, bottomRight);
        rect.DeflateRect(1, 1);
    }
}

void CColorButton::DrawCaption(CDC* dc, CRect rect, const CString& text, COLORREF colour)
{
    const COLORREF old = dc->SetTextColor(colour);
    dc->SetBkMode(TRANSPARENT);
    dc->DrawText(text, &rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    dc->SetTextColor(old);
}

void CColorButton::DrawLine(CDC* dc, long x1, long y1, long x2, long y2, COLORREF colour)
{
    CPen pen(PS_SOLID, 1, colour);
    CPen* old = dc->SelectObject(&pen);
    dc->MoveTo(static_cast<int>(x1), static_cast<int>(y1));
    dc->LineTo(static_cast<int>(x2), static_cast<int>(y2));
    // The old pen goes back first, since a pen must not be destroyed while selected in a device
    // context.
    dc->SelectObject(old);
}

void CColorButton::DrawLine(CDC* dc, CRect ends, COLORREF colour)
{
    DrawLine(dc, ends.left, ends.top, ends.right, ends.bottom, colour);
}
