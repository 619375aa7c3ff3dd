/*
 * Paints a check box as a small picture: opaque then transparent caption, colour swatch, frame,
 * optional mark, then focus or disabled state. DrawItem does the drawing through FillSwatch,
 * DrawMark and a polyline helper, and the setters just store what the next draw will use. The
 * checked flag is kept in the object, so SetCheck must be called for the picture to change.
 * DrawItem also remembers the last item state, which the next draw compares to see a change of
 * focus.
 */
#include "MFCExtensions/CColorCheck.h"

#include <cstdint>
#include <initializer_list>

#include "platform/mfc/CDC.h"

IMPLEMENT_DYNAMIC(CColorCheck, CButton)

BEGIN_MESSAGE_MAP(CColorCheck, CButton)
END_MESSAGE_MAP()

namespace {

// A one-pixel solid polyline; the pen is selected out before it goes.
void Polyline(CDC& dc, COLORREF colour, std::initializer_list<POINT> points)
{
    CPen pen(PS_SOLID, 1, colour);
    CPen* old = dc.SelectObject(&pen);
    const POINT* p = points.begin();
    // The polyline needs at least one point. LineTo leaves its end pixel undrawn, so the last
    // point given stays untouched.
    dc.MoveTo(p->x, p->y);
    for (++p; p != points.end(); ++p) dc.LineTo(p->x, p->y);
    dc.SelectObject(old);
}

} // namespace

CColorCheck::CColorCheck() = default;

CColorCheck::~CColorCheck() = default;

void CColorCheck::SetColor(COLORREF colour)
{
    // RGB(230, 0, 0) is 230, so the mark becomes 25, RGB(25, 0, 0). The subtraction borrows across
    // the channels: RGB(0, 0, 255) gives RGB(255, 0, 1).
    m_crSwatch = colour;
    // 32-bit integer arithmetic, wrapping as the value would.
    m_nMarkColor = static_cast<int>(static_cast<std::uint32_t>(255u - colour));
}

void CColorCheck::SetMarkColor(COLORREF colour) { m_nMarkColor = static_cast<int>(colour); }

void CColorCheck::SetCaptionColor(COLORREF colour) { m_crCaption = colour; }

void CColorCheck::SetCheck(int state)
{
    m_nChecked = state == 1 ? 1 : 0;
    SendMessage(BM_SETCHECK, static_cast<WPARAM>(state));
}

int CColorCheck::GetCheck() const { return m_nChecked == 1 ? 1 : 0; }

void CColorCheck::FillSwatch(CDC& dc) const
{
    CBrush brush(m_crSwatch);
    dc.FillRect(CRect(2, 2, 13, 13), &brush);
}

void CColorCheck::DrawMark(CDC& dc) const
{
    const COLORREF mark = static_cast<COLORREF>(m_nMarkColor);
    Polyline(dc, mark, {{4, 7}, {7, 11}, {10, 3}});
    Polyline(dc, mark, {{4, 8}, {7, 9}, {9, 4}});
}

void CColorCheck::DrawItem(LPDRAWITEMSTRUCT draw)
{
    CDC* dc = CDC::FromHandle(draw->hDC);
    if (dc == nullptr) return;
    m_crGreyCaption = RGB(100, 100, 100);
    wchar_t caption[513] = {};
    // At most 512 characters and the terminator; a longer caption is cut.
    GetWindowText(caption, 513);
    const int cx = dc->GetTextExtent(caption, static_cast<int>(wcslen(caption))).cx;
    // With cx = 40 the rectangle runs from 16 to 60, so the centred text has two pixels to spare
    // on either side.
    CRect textRect(16, 1, cx + 20, 15);
    const CRect focusRect(18, 1, cx + 24, 15);
    constexpr UINT centred = DT_CENTER | DT_VCENTER | DT_SINGLELINE;

    CGdiObject* oldBrush = dc->SelectStockObject(NULL_BRUSH);
    const COLORREF oldText = dc->GetTextColor();
    const int oldMode = dc->GetBkMode();
    dc->DrawText(caption, -1, &textRect, centred);
    dc->SetTextColor(m_crCaption);
    dc->SetBkMode(TRANSPARENT);
    dc->DrawText(caption, -1, &textRect, centred);

    FillSwatch(*dc);
    Polyline(*dc, RGB(80, 80, 80), {{1, 13}, {1, 1}, {13, 1}});
    Polyline(*dc, RGB(100, 100, 100), {{0, 14}, {0, 0}, {14, 0}});
    Polyline(*dc, RGB(255, 255, 255), {{14, 0}, {14, 14}, {0, 14}});
    Polyline(*dc, RGB(180, 180, 180), {{13, 1}, {13, 13}, {1, 13}});
    if (m_nChecked) {
        // The swatch is filled before the mark because the fill would cover it.
        FillSwatch(*dc);
        DrawMark(*dc);
    }

    // Pressed or released: the state a click would give.
    if (draw->itemAction & ODA_SELECT) {
        // Refilling removes a mark drawn just above, so a checked box shows empty here and an
        // unchecked one shows the mark. m_nChecked itself stays as it is.
        FillSwatch(*dc);
        if (!m_nChecked) DrawMark(*dc);
    }

    const int state = static_cast<int>(draw->itemState);
    // DrawFocusRect inverts pixels, so drawing it again when the focus leaves takes the rectangle
    // away. The disabled look is reached only when the focus is neither held nor changed.
    if (((state ^ m_nLastState) & ODS_FOCUS) || (state & ODS_FOCUS)) {
        dc->DrawFocusRect(&focusRect);
    } else if (state & ODS_DISABLED) {
        CBrush grey(RGB(192, 192, 192));
        dc->FillRect(CRect(2, 2, 13, 14), &grey);
        dc->SetTextColor(m_crGreyCaption);
        dc->DrawText(caption, -1, &textRect, centred);
    }
    dc->SetTextColor(oldText);
    dc->SetBkMode(oldMode);
    if (oldBrush != nullptr) dc->SelectObject(oldBrush);

    // Stored last, since the focus test above needs the state of the previous draw.
    m_nLastState = state;
    m_nLastAction = static_cast<int>(draw->itemAction);
}
