/*
 * Keeps dialog controls attached to chosen edges while the dialog changes size. Add measures a
 * control once, as distances to the client edges plus a size, and Resize works out each position
 * afresh from those stored numbers, so clamping in a small window leaves no lasting error. The
 * page hands its WM_SIZE to its resizer. Controls have to be added once the window exists, since
 * Add measures live windows.
 */
#include "platform/rhino/CRhinoUiTabCtrlPage.h"

IMPLEMENT_DYNAMIC(CRhinoUiTabCtrlPage, CDialog)

BEGIN_MESSAGE_MAP(CRhinoUiTabCtrlPage, CDialog)
ON_WM_SIZE()
END_MESSAGE_MAP()

BOOL CRhinoUiDialogItemResizer::Add(CWnd* dialog, UINT id, UINT flags)
{
    if (dialog == nullptr || dialog->GetSafeHwnd() == nullptr) return FALSE;
    HWND control = ::GetDlgItem(dialog->GetSafeHwnd(), static_cast<int>(id));
    if (control == nullptr) return FALSE;
    RECT client{}, rect{};
    ::GetClientRect(dialog->GetSafeHwnd(), &client);
    ::GetWindowRect(control, &rect);
    // In a client 200 wide, a control from x 150 to 190 gets left margin 150, right margin 10 and
    // width 40.
    POINT corners[2] = {{rect.left, rect.top}, {rect.right, rect.bottom}};
    ::ScreenToClient(dialog->GetSafeHwnd(), &corners[0]);
    ::ScreenToClient(dialog->GetSafeHwnd(), &corners[1]);
    Item item{id, flags,
              RECT{corners[0].x, corners[0].y, client.right - corners[1].x, client.bottom - corners[1].y},
              SIZE{corners[1].x - corners[0].x, corners[1].y - corners[0].y}};
    // Adding an id again replaces its flags and measurements, so each id has one entry.
    for (Item& known : m_items)
        if (known.id == id) {
            known = item;
            return TRUE;
        }
    m_items.push_back(item);
    return TRUE;
}

void CRhinoUiDialogItemResizer::Resize(CWnd* dialog, int cx, int cy)
{
    if (dialog == nullptr || dialog->GetSafeHwnd() == nullptr) return;
    for (const Item& item : m_items) {
        HWND control = ::GetDlgItem(dialog->GetSafeHwnd(), static_cast<int>(item.id));
        if (control == nullptr) continue;
        // Along each axis: held at both ends it stretches; at the far end only it moves; else it stays.
        const auto place = [](bool nearHeld, bool farHeld, long nearMargin, long farMargin, long size, int extent,
                              long* from, long* to) {
            if (farHeld && !nearHeld) {
                *to = extent - farMargin;
                *from = *to - size;
            } else {
                *from = nearMargin;
                *to = farHeld ? extent - farMargin : nearMargin + size;
                // With margins of 10 and 10 in an extent of 15, the far side would land at 5; it
                // is raised to 10 and the control gets zero width, not a negative one.
                if (*to < *from) *to = *from;
            }
        };
        long left = 0, right = 0, top = 0, bottom = 0;
        place((item.flags & anchor_left) != 0, (item.flags & anchor_right) != 0, item.margins.left, item.margins.right,
              item.size.cx, cx, &left, &right);
        place((item.flags & anchor_top) != 0, (item.flags & anchor_bottom) != 0, item.margins.top, item.margins.bottom,
              item.size.cy, cy, &top, &bottom);
        ::MoveWindow(control, static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
                     static_cast<int>(bottom - top), TRUE);
    }
}

CRhinoUiTabCtrlPage::CRhinoUiTabCtrlPage(UINT templateId, CWnd* parent) : CDialog(templateId, parent) {}

CRhinoUiTabCtrlPage::~CRhinoUiTabCtrlPage() = default;

BOOL CRhinoUiTabCtrlPage::CreatePage(CWnd* parent) { return Create(m_nIDTemplate, parent); }

void CRhinoUiTabCtrlPage::OnSize(UINT type, int cx, int cy)
{
    CDialog::OnSize(type, cx, cy);
    // A minimized window reports an empty client area, which would collapse the stretching
    // controls.
    if (type != SIZE_MINIMIZED) m_Resize.Resize(this, cx, cy);
}
