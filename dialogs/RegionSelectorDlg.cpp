/*
 * Fills a modeless list from the model database's curve selection and ties the plug-in's busy
 * state to the open window. OnInitDialog enters that state, and OnOK and OnClose leave it before
 * they destroy the window. A timer started at opening fires once and creates a getter that is
 * dropped again. Tool tip texts are loaded from the string resources and returned in the ANSI or
 * wide form that was asked for.
 */
#include "dialogs/RegionSelectorDlg.h"

#include <algorithm>
#include <cstring>

#include "database/MDataBase.h"
#include "platform/win32/wide_text.h"
#include "plugin/KestrovaCmdHandler.h"
#include "plugin/KestrovaPlugIn.h"

namespace {

constexpr int columnWidth = 167;
// Points and curves.
constexpr unsigned int pointsAndCurves = 5;

// Does nothing when the plug-in is not found, so it can be called on any way out.
void LeaveBusy()
{
    if (CKestrovaPlugIn* plugIn = CKestrovaPlugIn::Find()) plugIn->LeaveBusyState();
}

} // namespace

BEGIN_MESSAGE_MAP(CRegionSelectorDlg, CRhinoDialog)
ON_WM_TIMER()
ON_WM_CLOSE()
ON_WM_DESTROY()
ON_WM_SIZE()
ON_NOTIFY_EX_RANGE(TTN_NEEDTEXTW, 0, 0xFFFF, OnToolTipText)
ON_NOTIFY_EX_RANGE(TTN_NEEDTEXTA, 0, 0xFFFF, OnToolTipText)
ON_COMMAND(32885, OnIgnoredCommand)
ON_COMMAND(32889, OnIgnoredCommand)
ON_COMMAND(32890, OnIgnoredCommand)
ON_COMMAND(32976, OnIgnoredCommand)
ON_COMMAND(32979, OnIgnoredCommand)
END_MESSAGE_MAP()

CRegionSelectorDlg::CRegionSelectorDlg(CWnd* parent) : CRhinoDialog(IDD, parent), m_pParent(parent) {}

CRegionSelectorDlg::~CRegionSelectorDlg() = default;

BOOL CRegionSelectorDlg::OnInitDialog()
{
    CRhinoDialog::OnInitDialog();
    // The list is attached only once, since a CWnd that already has a window must not be attached
    // to another.
    if (m_list.GetSafeHwnd() == nullptr) m_list.SubclassDlgItem(IDC_REGION_LIST, this);
    m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
    m_list.DeleteAllItems();
    CString title;
    title.LoadString(IDS_REGIONS);
    m_list.InsertColumn(0, title, LVCFMT_LEFT, columnWidth);
    CKestrovaCmdHandler* handler = CKestrovaCmdHandler::GetInstance();
    if (MDataBase* base = handler != nullptr ? handler->GetModelDataBase() : nullptr) {
        CMObList* selected = base->GetCurveSelection();
        for (int row = 0; row < static_cast<int>(selected->GetCount()); ++row) m_list.InsertItem(row, L"Region");
    }
    CPoint cursor;
    ::GetCursorPos(&cursor);
    CRect own;
    // MoveWindow sets position and size together, so the present size is measured here and passed
    // back unchanged.
    GetWindowRect(&own);
    ::MoveWindow(m_hWnd, cursor.x, cursor.y, own.Width(), own.Height(), TRUE);
    SetTimer(timerId, timerPeriod, nullptr);
    if (CKestrovaPlugIn* plugIn = CKestrovaPlugIn::Find()) plugIn->EnterBusyState();
    return TRUE;
}

void CRegionSelectorDlg::OnTimer(UINT_PTR id)
{
    // Timers with another id belong to the base class.
    if (id != timerId) {
        CRhinoDialog::OnTimer(id);
        return;
    }
    // A Windows timer repeats until it is killed. Killing it before anything else makes this a
    // single run.
    KillTimer(timerId);
    // A getter for points and curves, made and let go again: nothing is picked.
    CRhinoGetObject getter;
    getter.SetGeometryFilter(pointsAndCurves);
}

void CRegionSelectorDlg::OnOK()
{
    // The base class's OnOK is not called: in MFC it calls EndDialog, which only hides a modeless
    // dialog. The window has to be destroyed instead.
    LeaveBusy();
    DestroyWindow();
}

void CRegionSelectorDlg::OnClose()
{
    LeaveBusy();
    DestroyWindow();
}

void CRegionSelectorDlg::OnDestroy()
{
    CRhinoDialog::OnDestroy();
    // The parent need not be a CRegionSelectorOwner, hence the checked cast. The pointer is
    // cleared only while it still names this dialog, so another selector kept there meanwhile is
    // not lost.
    if (auto* owner = dynamic_cast<CRegionSelectorOwner*>(m_pParent); owner != nullptr && owner->m_pRegionSelector == this)
        owner->m_pRegionSelector = nullptr;
}

void CRegionSelectorDlg::OnSize(UINT type, int cx, int cy) { CRhinoDialog::OnSize(type, cx, cy); }

BOOL CRegionSelectorDlg::OnToolTipText(UINT, NMHDR* header, LRESULT* result)
{
    UINT_PTR id = header->idFrom;
    const UINT flags = header->code == TTN_NEEDTEXTA ? reinterpret_cast<NMTTDISPINFOA*>(header)->uFlags
                                                     : reinterpret_cast<NMTTDISPINFOW*>(header)->uFlags;
    // With this flag idFrom holds the control's window handle, not its id, so the id has to be
    // asked for before it can name a string.
    if (flags & TTF_IDISHWND) id = static_cast<UINT_PTR>(::GetDlgCtrlID(reinterpret_cast<HWND>(id)));
    // No id means no text; FALSE lets the notification go on to other handlers.
    if (id == 0) return FALSE;
    CString text;
    text.LoadString(static_cast<UINT>(id));
    // Cut to the room the notification has, always terminated.
    if (header->code == TTN_NEEDTEXTA) {
        const std::string narrow = Utf8FromWide(text.GetString());
        char* out = reinterpret_cast<NMTTDISPINFOA*>(header)->szText;
        // The field holds 80 characters, one of them the terminator. If the cut falls inside a
        // character, the count moves back to its first byte: for a three-byte character in bytes
        // 78 to 80 it goes from 79 to 78, and the whole character is dropped.
        std::size_t count = std::min<std::size_t>(narrow.size(), 79);
        // Never half a character.
        while (count > 0 && count < narrow.size() && (static_cast<unsigned char>(narrow[count]) & 0xC0) == 0x80) --count;
        std::memcpy(out, narrow.data(), count);
        out[count] = '\0';
    } else {
        wchar_t* out = reinterpret_cast<NMTTDISPINFOW*>(header)->szText;
        const std::size_t count = std::min<std::size_t>(static_cast<std::size_t>(text.GetLength()), 79);
        std::wmemcpy(out, text.GetString(), count);
        out[count] = L'\0';
    }
    *result = 0;
    return TRUE;
}

// The empty body still marks the mapped commands as handled, so they are not routed any further.
void CRegionSelectorDlg::OnIgnoredCommand() {}
