/*
 * Implements a tool bar that lays out, paints and presses its own buttons on a window class whose
 * procedure is plain DefWindowProcW. The button vector is the shared state: SetButtons and
 * LoadToolBar fill it, GetItemRect derives positions from it, and hit testing and painting both
 * use those rectangles, so they agree. Mouse clicks and scripted actions meet in Press, which
 * updates the check state and then sends the command to the owner. Changes to buttons, sizes or
 * images repaint the bar only once it has a window, so it can be filled before or after it is
 * created.
 */
#include "platform/mfc/CToolBar.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/mfc/afx_module_state.h"
#include "platform/win32/wide_text.h"

IMPLEMENT_DYNAMIC(CToolBar, CControlBar)

BEGIN_MESSAGE_MAP(CToolBar, CControlBar)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_MESSAGE(WM_USERACTION, OnUserAction)
ON_NOTIFY_EX_RANGE(TTN_NEEDTEXTW, 0, 0xFFFF, OnToolTipText)
ON_NOTIFY_EX_RANGE(TTN_NEEDTEXTA, 0, 0xFFFF, OnToolTipText)
END_MESSAGE_MAP()

namespace {

constexpr int gap = 2;             // between the borders and the buttons
constexpr int separatorWidth = 8;  // a separator's width unless given
const COLORREF faceInBitmap = RGB(192, 192, 192);

// A button's state as an update handler sets it.
class ToolCmdUI : public CCmdUI {
public:
    explicit ToolCmdUI(CToolBar* bar) : m_bar(bar) {}
    void Enable(BOOL on) override
    {
        // MFC's DoUpdate reads this flag to learn that a handler chose the state, and then does
        // not disable the item itself.
        m_bEnableChanged = TRUE;
        const UINT style = m_bar->GetButtonStyle(Index());
        // Only the disabled bit changes; the kind, check and pressed bits keep their values.
        m_bar->SetButtonStyle(Index(), on ? style & ~TBBS_DISABLED : style | TBBS_DISABLED);
    }
    void SetCheck(int check) override
    {
        // A button given a check becomes a check button.
        UINT style = (m_bar->GetButtonStyle(Index()) & ~(TBBS_CHECKED | TBBS_INDETERMINATE)) | TBBS_CHECKBOX;
        // A check of 0 sets neither bit, since both were cleared above.
        if (check == 1) style |= TBBS_CHECKED;
        if (check == 2) style |= TBBS_INDETERMINATE;
        m_bar->SetButtonStyle(Index(), style);
    }
    void SetText(LPCWSTR) override {}

private:
    int Index() const { return static_cast<int>(m_nIndex); }
    CToolBar* m_bar;
};

void RegisterToolBarClass()
{
    static std::once_flag once;
    // Bars may be made on several threads; call_once registers the class a single time and makes
    // the other callers wait until that is done.
    std::call_once(once, [] {
        WNDCLASSW info{};
        info.lpfnWndProc = DefWindowProcW;
        info.lpszClassName = TOOLBARCLASSNAME;
        info.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        RegisterClassW(&info);
    });
}

// The text after the first '\n' of the command's string; empty when there is none.
std::wstring TipOfCommand(UINT id)
{
    LPCWSTR text = AfxFindString(id);
    if (text == nullptr) return std::wstring();
    const wchar_t* newline = std::wcschr(text, L'\n');
    // For "Open a file\nOpen" this gives "Open".
    return newline != nullptr ? std::wstring(newline + 1) : std::wstring();
}

} // namespace

CToolBar::CToolBar() { m_dwStyle = CBRS_TOP; }

CToolBar::~CToolBar() = default;

BOOL CToolBar::Create(CWnd* parent, DWORD style, UINT id) { return CreateEx(parent, 0, style, CRect(0, 0, 0, 0), id); }

BOOL CToolBar::CreateEx(CWnd* parent, DWORD controlStyle, DWORD style, CRect margins, UINT id)
{
    RegisterToolBarClass();
    const DWORD windowStyle = TakeBarStyle(style);
    // The alignment must be settled here because the MoveWindow call below chooses the bar's edge
    // from it.
    if (!(m_dwStyle & CBRS_ALIGN_ANY)) m_dwStyle |= CBRS_ALIGN_TOP;
    m_controlStyle = controlStyle;
    if (controlStyle & TBSTYLE_TOOLTIPS) m_nFlags |= WF_TOOLTIPS;
    m_margins = margins;
    CRect client;
    if (parent != nullptr) parent->GetClientRect(&client);
    // The window starts with height 0 and gets its real height from BarHeight below.
    if (!CWnd::CreateEx(0, TOOLBARCLASSNAME, nullptr, windowStyle | WS_CHILD, client.left, client.top, client.Width(),
                        0, parent != nullptr ? parent->GetSafeHwnd() : nullptr,
                        reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id))))
        return FALSE;
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
    const int height = BarHeight();
    // A bar not aligned to the top sits on the bottom edge: a client bottom of 400 and a bar
    // height of 26 give y = 374.
    MoveWindow(client.left, (m_dwStyle & CBRS_ALIGN_TOP) ? client.top : client.bottom - height, client.Width(), height,
               FALSE);
    return TRUE;
}

// Stores nothing until every pixel has been read, so a failure leaves the earlier images in place.
// LoadToolBar depends on this to keep the bar unchanged.
bool CToolBar::ReadBitmap(UINT id)
{
    CBitmap bitmap;
    DIBSECTION section{};
    // GetObject fills a whole DIBSECTION only for a bitmap whose bits are in memory; a shorter
    // answer means there is no bmBits to read.
    if (!bitmap.LoadBitmap(id) || bitmap.GetObject(sizeof section, &section) != static_cast<int>(sizeof section))
        return false;
    const BITMAP& bits = section.dsBm;
    std::vector<COLORREF> pixels(static_cast<size_t>(bits.bmWidth) * static_cast<size_t>(bits.bmHeight));
    for (LONG y = 0; y < bits.bmHeight; ++y) {
        // A loaded bitmap's rows run bottom-up.
        const BYTE* row = static_cast<const BYTE*>(bits.bmBits) +
                          static_cast<size_t>(bits.bmHeight - 1 - y) * static_cast<size_t>(bits.bmWidthBytes);
        // Each pixel is read as blue, green and red bytes. Rows are stepped by bmWidthBytes above,
        // because that includes the padding at a row's end.
        for (LONG x = 0; x < bits.bmWidth; ++x)
            pixels[static_cast<size_t>(y) * bits.bmWidth + x] = RGB(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
    }
    m_pixels = std::move(pixels);
    m_bitmapSize = CSize(bits.bmWidth, bits.bmHeight);
    if (m_hWnd != nullptr) Invalidate();
    return true;
}

BOOL CToolBar::LoadBitmap(UINT id) { return ReadBitmap(id) ? TRUE : FALSE; }

BOOL CToolBar::LoadToolBar(UINT id)
{
    const ResourceToolBar* resource = AfxFindResourceToolBar(id);
    // ReadBitmap comes last in the test because it is the one step that changes the bar; a missing
    // resource or an empty image size returns before it.
    if (resource == nullptr || resource->width == 0 || resource->height == 0 || !ReadBitmap(id)) return FALSE;
    // An image of 16 x 15 gives buttons of 23 x 22.
    SetSizes(CSize(resource->width + 7, resource->height + 7), CSize(resource->width, resource->height));
    std::vector<UINT> ids(resource->items, resource->items + resource->itemCount);
    return SetButtons(ids.data(), static_cast<int>(ids.size()));
}

BOOL CToolBar::SetButtons(const UINT* ids, int count)
{
    if (count < 0) return FALSE;
    m_buttons.clear();
    // Counts images apart from buttons, as separators use none: a button, a separator and a button
    // get images 0 and 1 for the two buttons, although the second stands at index 2.
    int image = 0;
    for (int i = 0; i < count; ++i) {
        // A separator's image field is its width; the 0 stored here makes GetItemRect use
        // separatorWidth.
        if (ids == nullptr || ids[i] == ID_SEPARATOR)
            m_buttons.push_back(Button{ID_SEPARATOR, TBBS_SEPARATOR, 0});
        else
            m_buttons.push_back(Button{ids[i], TBBS_BUTTON, image++});
    }
    // An index kept from the old row could lie past the end of the new one, and OnLButtonUp uses
    // it without a range check.
    m_pressed = -1;
    if (m_hWnd != nullptr) Invalidate();
    return TRUE;
}

void CToolBar::SetSizes(SIZE button, SIZE image)
{
    m_button = button;
    m_image = image;
    if (m_hWnd != nullptr) Invalidate();
}

int CToolBar::CommandToIndex(UINT id) const
{
    // Separators are passed over, so asking for ID_SEPARATOR does not find one. When two buttons
    // share an id, the first wins.
    for (std::size_t i = 0; i < m_buttons.size(); ++i)
        if (m_buttons[i].id == id && !(m_buttons[i].style & TBBS_SEPARATOR)) return static_cast<int>(i);
    return -1;
}

UINT CToolBar::GetItemID(int index) const
{
    return index >= 0 && index < GetCount() ? m_buttons[static_cast<std::size_t>(index)].id : 0;
}

void CToolBar::GetItemRect(int index, LPRECT rect) const
{
    *rect = RECT{0, 0, 0, 0};
    if (index < 0 || index >= GetCount()) return;
    LONG x = gap + m_margins.left + ((m_dwStyle & CBRS_BORDER_LEFT) ? 1 : 0);
    const LONG top = gap + m_margins.top + ((m_dwStyle & CBRS_BORDER_TOP) ? 1 : 0);
    // Widths differ, so the position is summed from the first button on. With the first sizes and
    // no margins or borders, a button spans x 2 to 25, a separator after it 25 to 33 and the next
    // button 33 to 56.
    for (int i = 0; i <= index; ++i) {
        const Button& button = m_buttons[static_cast<std::size_t>(i)];
        // A hidden button takes no room, so later ones move left; asked for itself, it leaves the
        // rectangle at zeros.
        if (button.style & TBBS_HIDDEN) continue;
        const LONG width =
            (button.style & TBBS_SEPARATOR) ? (button.image > 0 ? button.image : separatorWidth) : m_button.cx;
        if (i == index) *rect = RECT{x, top, x + width, top + m_button.cy};
        x += width;
    }
}

UINT CToolBar::GetButtonStyle(int index) const
{
    return index >= 0 && index < GetCount() ? m_buttons[static_cast<std::size_t>(index)].style : 0;
}

void CToolBar::SetButtonStyle(int index, UINT style)
{
    if (index < 0 || index >= GetCount()) return;
    UINT& current = m_buttons[static_cast<std::size_t>(index)].style;
    // Update handlers set styles over and over, mostly to the same value; returning here spares a
    // repaint each time.
    if (current == style) return;
    current = style;
    if (m_hWnd != nullptr) Invalidate();
}

void CToolBar::GetButtonInfo(int index, UINT& id, UINT& style, int& image) const
{
    // Cleared first, so a bad index gives zeros and not the caller's old values.
    id = style = 0;
    image = 0;
    if (index < 0 || index >= GetCount()) return;
    const Button& button = m_buttons[static_cast<std::size_t>(index)];
    id = button.id;
    style = button.style;
    image = button.image;
}

void CToolBar::SetButtonInfo(int index, UINT id, UINT style, int image)
{
    if (index < 0 || index >= GetCount()) return;
    // Replaces the whole entry, pressed and checked bits included. For a separator, `image` is the
    // width in pixels.
    m_buttons[static_cast<std::size_t>(index)] = Button{id, style, image};
    if (m_hWnd != nullptr) Invalidate();
}

int CToolBar::BarHeight() const
{
    // The first button height of 22 with no margins gives 26, and one more for each of the top and
    // bottom border lines.
    return m_button.cy + 2 * gap + m_margins.top + m_margins.bottom + ((m_dwStyle & CBRS_BORDER_TOP) ? 1 : 0) +
           ((m_dwStyle & CBRS_BORDER_BOTTOM) ? 1 : 0);
}

void CToolBar::OnUpdateCmdUI(CCmdTarget* target, BOOL disableIfNoHandler)
{
    ToolCmdUI state(this);
    state.m_pOther = this;
    state.m_nIndexMax = static_cast<UINT>(GetCount());
    // The count is read again on each pass, and `button` is not used once a handler has run,
    // because a handler may rebuild the row.
    for (int i = 0; i < GetCount(); ++i) {
        const Button& button = m_buttons[static_cast<std::size_t>(i)];
        if (button.style & TBBS_SEPARATOR) continue;
        state.m_nIndex = static_cast<UINT>(i);
        state.m_nID = button.id;
        // The bar's own handlers first, then the target's.
        if (CCmdTarget::OnCmdMsg(state.m_nID, CN_UPDATE_COMMAND_UI, &state, nullptr)) continue;
        // Reached only when the bar's own map did not handle the id, so `disableIfNoHandler` has
        // no say over buttons that map answers for.
        state.DoUpdate(target, disableIfNoHandler);
    }
}

int CToolBar::HitButton(CPoint point) const
{
    for (int i = 0; i < GetCount(); ++i) {
        // Disabled buttons do count as hit, so they still show a tip; the click handlers test
        // TBBS_DISABLED themselves.
        if (m_buttons[static_cast<std::size_t>(i)].style & (TBBS_SEPARATOR | TBBS_HIDDEN)) continue;
        CRect rect;
        GetItemRect(i, &rect);
        // The right and bottom edges are outside: x = 25 belongs to the item that starts there,
        // not to the one that ends there.
        if (rect.PtInRect(point)) return i;
    }
    return -1;
}

INT_PTR CToolBar::OnToolHitTest(CPoint point, TOOLINFO* info) const
{
    const int index = HitButton(point);
    if (index < 0) return -1;
    // The command id serves as the tool's id, and comes back as idFrom when the tip asks
    // OnToolTipText for its text.
    const UINT id = m_buttons[static_cast<std::size_t>(index)].id;
    if (info != nullptr) {
        info->hwnd = m_hWnd;
        info->uId = id;
        GetItemRect(index, &info->rect);
        // Makes the tip ask for the text by notification instead of storing one.
        info->lpszText = LPSTR_TEXTCALLBACK;
    }
    return id;
}

void CToolBar::Press(int index)
{
    // The index must already be valid and the button enabled; OnLButtonUp and OnUserAction check
    // both before calling.
    Button& button = m_buttons[static_cast<std::size_t>(index)];
    // The comparison needs both bits: TBBS_CHECKGROUP is 4 | 2, and a plain check button has only
    // the 2.
    if ((button.style & TBBS_CHECKGROUP) == TBBS_CHECKGROUP) {
        // One checked button in a run of group buttons.
        int first = index, last = index;
        auto inGroup = [this](int i) {
            return i >= 0 && i < GetCount() &&
                   (m_buttons[static_cast<std::size_t>(i)].style & TBBS_CHECKGROUP) == TBBS_CHECKGROUP;
        };
        while (inGroup(first - 1)) --first;
        while (inGroup(last + 1)) ++last;
        // With group buttons at 3 to 5, pressing 4 finds first 3 and last 5, clears all three and
        // then checks 4. A separator without the group bits ends a run, so it divides neighbouring
        // groups.
        for (int i = first; i <= last; ++i) m_buttons[static_cast<std::size_t>(i)].style &= ~TBBS_CHECKED;
        button.style |= TBBS_CHECKED;
    } else if (button.style & TBBS_CHECKBOX) {
        button.style ^= TBBS_CHECKED;
    }
    Invalidate();
    // Copied to a local because `button` refers into the bar's own vector, which goes away with
    // the bar.
    const UINT id = button.id;
    HWND self = m_hWnd;
    CWnd* owner = GetOwner();
    // The owner may destroy the bar while it handles the command: nothing here is touched after.
    if (owner != nullptr && owner->GetSafeHwnd() != self)
        ::SendMessageW(owner->GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(id, 0), reinterpret_cast<LPARAM>(self));
}

void CToolBar::OnLButtonDown(UINT, CPoint point)
{
    const int index = HitButton(point);
    if (index < 0 || (m_buttons[static_cast<std::size_t>(index)].style & TBBS_DISABLED)) return;
    m_pressed = index;
    m_buttons[static_cast<std::size_t>(index)].style |= TBBS_PRESSED;
    // With the capture, the button-up message arrives here even when the mouse is released outside
    // the bar, so the pressed look is taken back.
    SetCapture();
    Invalidate();
}

void CToolBar::OnLButtonUp(UINT, CPoint point)
{
    // A release whose press did not start on an enabled button here is ignored.
    if (m_pressed < 0) return;
    const int index = m_pressed;
    m_pressed = -1;
    m_buttons[static_cast<std::size_t>(index)].style &= ~TBBS_PRESSED;
    ::ReleaseCapture();
    Invalidate();
    // Must stay last, since Press may end with the bar destroyed. A release over another place
    // cancels the press, and the disabled bit is tested again because it may have been set while
    // the mouse was down.
    if (HitButton(point) == index && !(m_buttons[static_cast<std::size_t>(index)].style & TBBS_DISABLED)) Press(index);
}

LRESULT CToolBar::OnUserAction(WPARAM wParam, LPARAM lParam)
{
    // UA_QUERY is a flag added to the action, so it is masked out before the comparison; other
    // actions are left unanswered with 0.
    if ((wParam & ~UA_QUERY) != UA_PRESS_BUTTON) return 0;
    const int index = CommandToIndex(static_cast<UINT>(lParam));
    LRESULT answer = UA_NO_BUTTON;
    if (index >= 0 && !(m_buttons[static_cast<std::size_t>(index)].style & TBBS_HIDDEN))
        answer = (m_buttons[static_cast<std::size_t>(index)].style & TBBS_DISABLED) ? UA_BUTTON_DISABLED : UA_TAKEN;
    // A query tells what a press would meet and changes nothing: no such visible button, a
    // disabled one, or one that takes it.
    if (wParam & UA_QUERY) return answer;
    if (answer == UA_TAKEN) Press(index);
    // The answer to a real press is 0 whether or not a button took it; only a query tells the
    // cases apart.
    return 0;
}

BOOL CToolBar::OnToolTipText(UINT, NMHDR* header, LRESULT* result)
{
    // The owner may name the tip itself; the same notification goes there first.
    CWnd* owner = GetOwner();
    // Without the handle test, a bar that is its own owner would send the notification back to
    // this handler without end.
    if (owner != nullptr && owner->GetSafeHwnd() != m_hWnd)
        ::SendMessageW(owner->GetSafeHwnd(), WM_NOTIFY, header->idFrom, reinterpret_cast<LPARAM>(header));
    const UINT id = static_cast<UINT>(header->idFrom);
    if (header->code == TTN_NEEDTEXTW) {
        auto* info = reinterpret_cast<NMTTDISPINFOW*>(header);
        // The owner wrote its answer into this same structure. A null pointer, the callback marker
        // and an empty string each count as no answer.
        const bool given = info->lpszText != nullptr && info->lpszText != LPSTR_TEXTCALLBACKW && info->lpszText[0] != 0;
        if (!given) {
            const std::wstring tip = TipOfCommand(id);
            // One element is held back for the terminator; a longer tip is cut.
            const size_t length = std::min<size_t>(tip.size(), std::size(info->szText) - 1);
            std::wmemcpy(info->szText, tip.c_str(), length);
            info->szText[length] = L'\0';
            info->lpszText = info->szText;
        }
    } else {
        auto* info = reinterpret_cast<NMTTDISPINFOA*>(header);
        const bool given = info->lpszText != nullptr && info->lpszText != LPSTR_TEXTCALLBACKA && info->lpszText[0] != 0;
        if (!given) {
            // Cut at a character's start so that the text stays UTF-8.
            const std::string tip = Utf8FromWide(TipOfCommand(id));
            // A byte of the form 10xxxxxx continues a character, so the loop steps back to that
            // character's first byte. With an 80-byte szText the limit is 79; a two-byte character
            // at 78 and 79 has its second byte there, so the length drops to 78. A tip that fits
            // is left whole.
            size_t length = std::min<size_t>(tip.size(), sizeof info->szText - 1);
            while (length > 0 && length < tip.size() && (static_cast<unsigned char>(tip[length]) & 0xC0) == 0x80)
                --length;
            std::memcpy(info->szText, tip.data(), length);
            info->szText[length] = '\0';
            info->lpszText = info->szText;
        }
    }
    if (result != nullptr) *result = 0;
    // Ends the routing, even when the tip found was empty.
    return TRUE;
}

// OnPaint fills the whole client area, so erasing first would only cause flicker.
BOOL CToolBar::OnEraseBkgnd(CDC*) { return TRUE; }

void CToolBar::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(&client, GetSysColor(COLOR_BTNFACE));
    const COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT), shadow = GetSysColor(COLOR_BTNSHADOW);
    // Later lines win where two meet, so the bottom left and top right corners take the shadow
    // colour.
    if (m_dwStyle & CBRS_BORDER_TOP) dc.FillSolidRect(client.left, client.top, client.Width(), 1, light);
    if (m_dwStyle & CBRS_BORDER_LEFT) dc.FillSolidRect(client.left, client.top, 1, client.Height(), light);
    if (m_dwStyle & CBRS_BORDER_BOTTOM) dc.FillSolidRect(client.left, client.bottom - 1, client.Width(), 1, shadow);
    if (m_dwStyle & CBRS_BORDER_RIGHT) dc.FillSolidRect(client.right - 1, client.top, 1, client.Height(), shadow);
    for (int i = 0; i < GetCount(); ++i) DrawButton(dc, i);
}

void CToolBar::DrawButton(CDC& dc, int index)
{
    const Button& button = m_buttons[static_cast<std::size_t>(index)];
    if (button.style & TBBS_HIDDEN) return;
    CRect rect;
    GetItemRect(index, &rect);
    const COLORREF face = GetSysColor(COLOR_BTNFACE), light = GetSysColor(COLOR_BTNHIGHLIGHT),
                   shadow = GetSysColor(COLOR_BTNSHADOW);
    const bool flat = (m_controlStyle & TBSTYLE_FLAT) != 0;
    if (button.style & TBBS_SEPARATOR) {
        if (flat) {
            // For a separator from x 25 to 33, middle is 25 + 4 - 1 = 28: the shadow column is 28
            // and the light one 29.
            const int middle = rect.left + rect.Width() / 2 - 1;
            dc.FillSolidRect(middle, rect.top + 2, 1, rect.Height() - 4, shadow);
            dc.FillSolidRect(middle + 1, rect.top + 2, 1, rect.Height() - 4, light);
        }
        return;
    }
    const bool greyed = (button.style & (TBBS_DISABLED | TBBS_INDETERMINATE)) != 0;
    // Greyed outranks checked, so a disabled button loses its light fill and, unless pressed, its
    // sunken frame, though its check bit stays set.
    const bool checked = (button.style & TBBS_CHECKED) != 0 && !greyed;
    const bool pressed = (button.style & TBBS_PRESSED) != 0;
    const COLORREF behind = checked ? light : face;
    if (checked) dc.FillSolidRect(rect.left + 1, rect.top + 1, rect.Width() - 2, rect.Height() - 2, light);
    if (pressed || checked)
        dc.Draw3dRect(&rect, shadow, light);
    else if (!flat && !greyed)
        dc.Draw3dRect(&rect, light, shadow);
    // The image, composed on the colour behind it and copied in one block.
    const int shift = pressed || checked ? 1 : 0;
    const int width = m_image.cx, height = m_image.cy;
    if (width <= 0 || height <= 0) return;
    // CreateBitmap takes rows padded to an even number of bytes: 15 pixels need 45 and get 46, 16
    // pixels need 48 and stay at 48.
    const int stride = (width * 3 + 1) / 2 * 2;
    std::vector<BYTE> rows(static_cast<size_t>(stride) * static_cast<size_t>(height), 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Images lie side by side in the bitmap: image 2 at a width of 16 starts at column 32.
            // Columns or rows past the bitmap's edge keep the colour behind, so a bitmap that is
            // too small leaves blanks.
            const int sx = button.image * width + x;
            COLORREF colour = behind;
            if (sx < m_bitmapSize.cx && y < m_bitmapSize.cy) {
                const COLORREF pixel = m_pixels[static_cast<size_t>(y) * m_bitmapSize.cx + sx];
                // A face pixel also keeps the colour behind, which lets a checked button's light
                // fill show through.
                if (pixel != faceInBitmap) colour = greyed ? shadow : pixel;
            }
            BYTE* at = &rows[static_cast<size_t>(y) * stride + static_cast<size_t>(x) * 3];
            at[0] = GetBValue(colour);
            at[1] = GetGValue(colour);
            at[2] = GetRValue(colour);
        }
    CBitmap image;
    CDC memory;
    if (!image.CreateBitmap(width, height, 1, 24, rows.data()) || !memory.CreateCompatibleDC(&dc)) return;
    CBitmap* old = memory.SelectObject(&image);
    // A 16 x 15 image in a 23 x 22 button starts 3 pixels in each way, or 4 when shifted.
    dc.BitBlt(rect.left + (rect.Width() - width) / 2 + shift, rect.top + (rect.Height() - height) / 2 + shift, width,
              height, &memory, 0, 0, SRCCOPY);
    // Puts the DC's first bitmap back, so that `image` is no longer selected when it is deleted.
    memory.SelectObject(old);
}
