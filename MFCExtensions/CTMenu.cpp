/*
 * Puts a bold caption at the top of a menu. AddTitle stores the text and inserts an owner-drawn
 * item; the system then asks for its size through MeasureItem and for its picture through
 * DrawItem. Both select the font made in the constructor, and keep the DC's current font if there
 * is none.
 */
#include "MFCExtensions/CTMenu.h"

#include "platform/win32/gdi.h"
#include "platform/win32/system_metrics.h"

namespace {

// Space between the check-mark column and the title, and beyond the title.
constexpr int kTitleIndent = 8;
constexpr int kTitlePad = 2;

} // namespace

CTMenu::CTMenu()
{
    HGDIOBJ stock = ::GetStockObject(ANSI_VAR_FONT);
    LOGFONTW font{};
    // GetObject returns the number of bytes written, so any other count means no complete LOGFONT;
    // the font then stays without a handle and HasTitleFont answers FALSE.
    if (stock == nullptr || ::GetObjectW(stock, sizeof font, &font) != static_cast<int>(sizeof font)) return;
    font.lfWeight = FW_BOLD;
    m_titleFont.CreateFontIndirect(&font);
}

CTMenu::~CTMenu() { m_titleFont.DeleteObject(); }

void CTMenu::AddTitle(LPCWSTR title)
{
    m_title = title;
    InsertMenu(0, MF_BYPOSITION | MF_OWNERDRAW | MF_DISABLED, 0, nullptr);
}

void CTMenu::MeasureItem(LPMEASUREITEMSTRUCT measure)
{
    HDC screen = ::GetDC(nullptr);
    if (screen == nullptr) return;
    CDC dc;
    dc.Attach(screen);
    CFont* previous = HasTitleFont() ? dc.SelectObject(&m_titleFont) : nullptr;
    const CSize size = dc.GetTextExtent(m_title, m_title.GetLength());
    if (previous != nullptr) dc.SelectObject(previous);
    // Detached first, since a CDC still holding the handle would delete a DC that has to be
    // released.
    dc.Detach();
    ::ReleaseDC(nullptr, screen);
    // Text 60 wide with a check mark of 15 gives 60 + 15 + 8 + 2 = 85.
    measure->itemWidth = static_cast<UINT>(size.cx + ::GetSystemMetrics(SM_CXMENUCHECK) + kTitleIndent + kTitlePad);
    measure->itemHeight = static_cast<UINT>(size.cy + kTitlePad);
}

void CTMenu::DrawItem(LPDRAWITEMSTRUCT draw)
{
    CDC* dc = CDC::FromHandle(draw->hDC);
    CRect rect(draw->rcItem);
    const COLORREF previousBack = dc->SetBkColor(::GetSysColor(COLOR_ACTIVECAPTION));
    // With ETO_OPAQUE and no characters this just fills the rectangle with the background colour
    // set above.
    dc->ExtTextOut(0, 0, ETO_OPAQUE, &rect, L"", 0, nullptr);
    dc->DrawEdge(&rect, BDR_SUNKENINNER, BF_RECT);
    const int previousMode = dc->SetBkMode(TRANSPARENT);
    const COLORREF previousText = dc->SetTextColor(::GetSysColor(COLOR_CAPTIONTEXT));
    CFont* previousFont = HasTitleFont() ? dc->SelectObject(&m_titleFont) : nullptr;
    rect.left += ::GetSystemMetrics(SM_CXMENUCHECK) + kTitleIndent;
    dc->DrawText(m_title, &rect, DT_SINGLELINE | DT_VCENTER);
    if (previousFont != nullptr) dc->SelectObject(previousFont);
    dc->SetBkMode(previousMode);
    dc->SetBkColor(previousBack);
    dc->SetTextColor(previousText);
}
