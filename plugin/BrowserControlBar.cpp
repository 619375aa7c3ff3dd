/*
 * Puts two operation trees behind tabs in a dock bar and joins them to the document and the
 * command handler. The bar creates the dialog, whose OnInitDialog builds the pages, then the tool
 * bar, and loads the host's objects last. Broadcasts go from the bar through ClientDialog to the
 * dialog's UpdateBrowser, which picks the trees that get them; commands go to the handler's
 * instance or to the tree of the current tab. Both paths rely on tab 0 being the Projects page and
 * tab 1 the Vectors page. Strings, bitmaps and tool bars are loaded under the plug-in's module
 * state, so that they come from its resources and not the host's.
 */
#include "plugin/BrowserControlBar.h"

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <string>

#include "framework/KdrDoc.h"
#include "platform/mfc/CDataExchange.h"
#include "platform/mfc/afx_module_state.h"
#include "platform/rhino/CRhinoApp.h"
#include "platform/rhino/CRhinoDoc.h"
#include "platform/win32/wide_text.h"
#include "plugin/KestrovaCmdHandler.h"
#include "project/Rop.h"
#include "resources/dialog_templates.h"
#include "resources/pictures.h"

IMPLEMENT_DYNCREATE(CBrowserControlBarDlg, CRhinoUiDockBarDialog)
IMPLEMENT_DYNCREATE(CBrowserControlBar, CRhinoUiDockBar)

BEGIN_MESSAGE_MAP(CBrowserControlBarDlg, CRhinoUiDockBarDialog)
ON_WM_SIZE()
ON_NOTIFY(TCN_SELCHANGING, IDC_BROWSER_TABS, OnTabChanging)
ON_NOTIFY(TCN_SELCHANGE, IDC_BROWSER_TABS, OnTabChanged)
ON_NOTIFY_EX_RANGE(TTN_NEEDTEXTW, 0, 0xFFFF, OnToolTipText)
ON_NOTIFY_EX_RANGE(TTN_NEEDTEXTA, 0, 0xFFFF, OnToolTipText)
ON_COMMAND(33001, OnSetupWorkspace)
ON_COMMAND(33266, OnCreateRelief)
ON_COMMAND(33285, OnCreatePuff)
ON_COMMAND(33273, OnCreateSweep)
ON_COMMAND(33270, OnCreateVectors)
ON_COMMAND(33002, OnExport)
ON_COMMAND(33010, OnPreferences)
ON_UPDATE_COMMAND_UI(33001, OnUpdateAlwaysEnabled)
ON_UPDATE_COMMAND_UI(33266, OnUpdateAlwaysEnabled)
ON_UPDATE_COMMAND_UI(33285, OnUpdateAlwaysEnabled)
ON_UPDATE_COMMAND_UI(33273, OnUpdateAlwaysEnabled)
ON_UPDATE_COMMAND_UI(33270, OnUpdateAlwaysEnabled)
ON_UPDATE_COMMAND_UI(33002, OnUpdateAlwaysEnabled)
ON_COMMAND_RANGE(CKesViewDlg::cmdEdit, CKesViewDlg::cmdEdit, OnTreeCommand)
ON_COMMAND_RANGE(CKesViewDlg::cmdRename, CKesViewDlg::cmdRename, OnTreeCommand)
ON_COMMAND_RANGE(CKesViewDlg::cmdDelete, CKesViewDlg::cmdDelete, OnTreeCommand)
ON_COMMAND_RANGE(CKesViewDlg::cmdCut, CKesViewDlg::cmdCut, OnTreeCommand)
ON_COMMAND_RANGE(CKesViewDlg::cmdCopy, CKesViewDlg::cmdCopy, OnTreeCommand)
ON_COMMAND_RANGE(CKesViewDlg::cmdPaste, CKesViewDlg::cmdPaste, OnTreeCommand)
ON_COMMAND_RANGE(CKesViewDlg::cmdRegenerate, CKesViewDlg::cmdRegenerateAll, OnRegenerate)
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CBrowserControlBar, CRhinoUiDockBar)
ON_WM_WINDOWPOSCHANGED()
END_MESSAGE_MAP()

namespace {

// The style bits a dialog loses and gains as the dock bar's child.
constexpr DWORD popupFrameStyles = 0x80C80080; // WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME
constexpr DWORD toolBarStyle = 0x50002030;     // WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP | CBRS_FLYBY | CBRS_TOOLTIPS
constexpr COLORREF tabMask = RGB(192, 192, 192);
constexpr int tipChars = 80;     // a notification's text buffer
constexpr int stringChars = 256; // the longest command string read

// Only these hints carry an operation (an Rop) as their object.
bool CarriesOperation(int hint)
{
    return hint == HINT_OPERATION_SHOWN || hint == HINT_OPERATION_ADDED || hint == HINT_OPERATION_READ;
}

// The second newline-separated part of the string of `id`, read in the plug-in's module state.
std::wstring TipOf(UINT id)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    CString text;
    if (!text.LoadString(id)) return std::wstring();
    std::wstring whole(text.GetString());
    // The cut to 255 characters comes before the search, so a newline further on is not found and
    // a tip that crosses the limit is shortened.
    if (whole.size() > static_cast<std::size_t>(stringChars - 1)) whole.resize(stringChars - 1);
    const std::size_t from = whole.find(L'\n');
    if (from == std::wstring::npos) return std::wstring();
    const std::size_t to = whole.find(L'\n', from + 1);
    // "Long text\nTip" gives "Tip", and so does "Long text\nTip\nmore"; a string without a newline
    // has given an empty tip above.
    return whole.substr(from + 1, to == std::wstring::npos ? std::wstring::npos : to - from - 1);
}

// The longest start of `text` that fits `bytes` bytes without cutting a UTF-8 sequence.
std::size_t FittingBytes(const std::string& text, std::size_t bytes)
{
    if (text.size() <= bytes) return text.size();
    // text[end] is the first byte left out. While it is a continuation byte the cut lies inside a
    // character, so the loop below steps back to that character's first byte. With 79 bytes
    // allowed and a three-byte character starting at offset 78, end goes from 79 to 78 and the
    // whole character is dropped.
    std::size_t end = bytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return end;
}

// The plug-in object's way to the bar, set as this file is linked in.
struct ReachRegistration {
    // Runs during static initialisation, through the object defined with the struct. The lambdas
    // capture nothing, which lets them convert to plain function pointers. Their casts are
    // unchecked, so a caller must pass a bar that really is a CBrowserControlBar.
    ReachRegistration()
    {
        theBrowserReach.dialogOf = [](CControlBar* bar) {
            return static_cast<CBrowserControlBar*>(bar)->ClientDialog();
        };
        theBrowserReach.update = [](CControlBar* bar, void* sender, int hint, void* object) {
            static_cast<CBrowserControlBar*>(bar)->UpdateBrowser(sender, hint, object);
        };
    }
} theReachRegistration;

} // namespace

// ---- The client dialog ----

CBrowserControlBarDlg::CBrowserControlBarDlg()
    : CRhinoUiDockBarDialog(IDD_BROWSER), projectsPage(nullptr), vectorsPage(nullptr), handler(nullptr),
      projects(this), vectors(this)
{
}

CBrowserControlBarDlg::~CBrowserControlBarDlg() = default;

void CBrowserControlBarDlg::PreSubclassWindow()
{
    ModifyStyle(popupFrameStyles, WS_CHILD);
    ModifyStyleEx(WS_EX_DLGMODALFRAME, 0);
    CRhinoUiDockBarDialog::PreSubclassWindow();
}

void CBrowserControlBarDlg::DoDataExchange(CDataExchange* exchange)
{
    CRhinoUiDockBarDialog::DoDataExchange(exchange);
    DDX_Control(exchange, IDC_BROWSER_TABS, tabCtrl);
}

BOOL CBrowserControlBarDlg::OnInitDialog()
{
    CRhinoUiDockBarDialog::OnInitDialog();
    m_Resize.Add(this, IDC_BROWSER_TABS,
                 CRhinoUiDialogItemResizer::anchor_left | CRhinoUiDialogItemResizer::anchor_right |
                     CRhinoUiDialogItemResizer::anchor_top | CRhinoUiDialogItemResizer::anchor_bottom);

    // These point at members of this dialog, so they own nothing and must not be deleted.
    projectsPage = &projects;
    vectorsPage = &vectors;
    tabCtrl.AddPage(projectsPage, L"Projects Tree");
    tabCtrl.AddPage(vectorsPage, L"Vectors Tree");
    tabCtrl.ActivatePage(1);
    // Page 0 is activated last so that the dialog opens on the Projects tree, which matches the
    // tool bar loaded below.
    tabCtrl.ActivatePage(0);

    {
        AFX_MANAGE_STATE(AfxGetStaticModuleState());
        // The tab control only refers to the image list and does not take it over, so the list is
        // a member that lasts as long as the control.
        if (tabImages.Create(IDB_BROWSER_TABS, 24, 2, tabMask)) tabCtrl.SetImageList(&tabImages);
    }
    // Pictures for four tabs; only the first two exist, and the others' SetItem fails harmlessly.
    for (int i = 0; i < 4; ++i) {
        TCITEMW item{};
        item.mask = TCIF_IMAGE;
        item.iImage = i;
        tabCtrl.SetItem(i, &item);
    }

    if (!toolBar.CreateEx(this, TBSTYLE_FLAT, toolBarStyle, CRect(0, 0, 0, 0), AFX_IDW_TOOLBAR)) return FALSE;
    if (toolTips.Create(this, TTS_ALWAYSTIP)) {
        toolTips.SetWindowPos(&CWnd::wndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        toolTips.Activate(TRUE);
        toolBar.SetToolTips(&toolTips);
    }
    {
        AFX_MANAGE_STATE(AfxGetStaticModuleState());
        if (!toolBar.LoadToolBar(projectsToolBar)) return FALSE;
    }
    CRect free;
    RepositionBars(AFX_IDW_CONTROLBAR_FIRST, AFX_IDW_CONTROLBAR_LAST, 0, reposQuery, &free);
    // This call does the placing; the query before it moves nothing. The tool bar was created with
    // an empty rectangle, and its id lies in the range given here.
    RepositionBars(AFX_IDW_CONTROLBAR_FIRST, AFX_IDW_CONTROLBAR_LAST, 0);

    // Reached only once the tool bar is loaded. After an earlier FALSE the member stays null,
    // which OnRegenerate checks for.
    handler = CKestrovaCmdHandler::GetInstance();
    if (handler != nullptr) {
        // The model database starts with every object the host document already holds.
        CObList loaded;
        handler->LoadHostObjects(&loaded);
    }
    return TRUE;
}

void CBrowserControlBarDlg::OnSize(UINT type, int cx, int cy)
{
    CRhinoUiDockBarDialog::OnSize(type, cx, cy);
    // A size message can arrive before the data exchange has attached the tab control; there is
    // nothing to lay out then.
    if (tabCtrl.GetSafeHwnd() == nullptr) return;
    CRect bar;
    if (toolBar.GetSafeHwnd() != nullptr) {
        toolBar.GetWindowRect(&bar);
        // GetWindowRect answers in screen coordinates, while MoveWindow places a child in its
        // parent's client coordinates.
        ScreenToClient(&bar);
        toolBar.MoveWindow(bar.left, bar.top, cx - bar.left, bar.Height(), TRUE);
    }
    const int top = bar.bottom + 2;
    // With a tool bar whose bottom is at 30, top is 32, and a client area of 250 by 790 leaves the
    // tabs 250 by 758. A client area lower than top gives height 0 instead of a negative one.
    tabCtrl.MoveWindow(0, top, cx, std::max(0, cy - top), TRUE);
}

CRhinoUiTabCtrlPage* CBrowserControlBarDlg::ActiveTree()
{
    if (tabCtrl.GetSafeHwnd() != nullptr && tabCtrl.GetCurSel() != 0) return &vectors;
    return &projects;
}

void CBrowserControlBarDlg::UpdateBrowser(void* sender, int hint, void* object)
{
    if (hint == HINT_OPERATION_LEAVING) {
        // Either tree may show the operation; the tab shown stays.
        projects.OnUpdate(sender, hint, object);
        vectors.OnUpdate(sender, hint, object);
        return;
    }
    // The object is cast only for hints known to carry an Rop. For the others op stays null, and
    // so it does for such a hint sent without an object; both cases take the branch that tells
    // both trees.
    Rop* op = CarriesOperation(hint) ? static_cast<Rop*>(object) : nullptr;
    if (op == nullptr) {
        projects.OnUpdate(sender, hint, nullptr);
        vectors.OnUpdate(sender, hint, nullptr);
    } else if (op->type == ROP_RASTER_TO_VECTOR) {
        // Selecting a tab in code sends no TCN_SELCHANGING, so OnTabChanging does not run and the
        // tool bar is left alone. The tab is switched before the tree gets the hint, so the page
        // is already in front when it updates.
        if (tabCtrl.GetSafeHwnd() != nullptr && tabCtrl.GetCurSel() != 1) tabCtrl.SetCurSel(1);
        vectors.OnUpdate(sender, hint, op);
    } else {
        if (tabCtrl.GetSafeHwnd() != nullptr && tabCtrl.GetCurSel() != 0) tabCtrl.SetCurSel(0);
        projects.OnUpdate(sender, hint, op);
    }
    // Comes after the trees have had the hint, and overrides whichever tab was current.
    if (hint == HINT_DOCUMENT_OPENED && tabCtrl.GetSafeHwnd() != nullptr) tabCtrl.SetCurSel(0);
    // OnTabChanging broadcasts this hint, so a tab picked by the user also redraws the host's
    // document. Without an active document nothing is drawn.
    if (hint == HINT_REDRAW)
        if (CRhinoDoc* doc = RhinoApp().ActiveDoc()) doc->Redraw();
}

void CBrowserControlBarDlg::OnTabChanging(NMHDR*, LRESULT* result)
{
    // While TCN_SELCHANGING is handled the control still reports the tab being left. That is why
    // the tests below look reversed: old 0 means the Vectors tab is coming, so its tool bar is
    // loaded.
    const int old = tabCtrl.GetCurSel();
    {
        AFX_MANAGE_STATE(AfxGetStaticModuleState());
        if (old == 0)
            toolBar.LoadToolBar(vectorsToolBar);
        else if (old == 1)
            toolBar.LoadToolBar(projectsToolBar);
    }
    if (old != 0)
        projects.ApplySelection();
    else
        vectors.ApplySelection();
    CKdrDoc::GetInstance()->UpdateAllViews(this, HINT_REDRAW, nullptr);
    *result = 0;
}

void CBrowserControlBarDlg::OnTabChanged(NMHDR*, LRESULT* result) { *result = 0; }

BOOL CBrowserControlBarDlg::OnToolTipText(UINT, NMHDR* header, LRESULT* result)
{
    // FALSE tells the message routing that the notification was not handled here, so it goes on to
    // other handlers.
    if (GetRoutingFrame() != nullptr) return FALSE;
    UINT_PTR id = header->idFrom;
    // The wide and narrow structures have text buffers of different byte sizes, so uFlags lies at
    // different offsets and has to be read through the matching type.
    const UINT flags = header->code == TTN_NEEDTEXTW ? reinterpret_cast<NMTTDISPINFOW*>(header)->uFlags
                                                     : reinterpret_cast<NMTTDISPINFOA*>(header)->uFlags;
    // With this flag idFrom is a window handle and not an id. The control's id is taken instead,
    // because TipOf looks the string up by number.
    if (flags & TTF_IDISHWND) id = static_cast<UINT_PTR>(::GetDlgCtrlID(reinterpret_cast<HWND>(id)));
    const std::wstring tip = TipOf(static_cast<UINT>(id));
    // The buffer holds 80 characters with the terminator: a longer tip is cut, never written past it.
    if (header->code == TTN_NEEDTEXTW) {
        auto* info = reinterpret_cast<NMTTDISPINFOW*>(header);
        const std::size_t count = std::min(tip.size(), static_cast<std::size_t>(tipChars - 1));
        std::wmemcpy(info->szText, tip.c_str(), count);
        info->szText[count] = L'\0';
        // The text pointer refers to the structure's own buffer, which outlives this call; the
        // local tip does not.
        info->lpszText = info->szText;
    } else {
        auto* info = reinterpret_cast<NMTTDISPINFOA*>(header);
        const std::string narrow = Utf8FromWide(tip);
        // The limit counts bytes here, not characters: 79 of them and the terminator fill the
        // buffer. A tip with non-ASCII letters therefore holds fewer characters than the wide
        // form.
        const std::size_t count = FittingBytes(narrow, tipChars - 1);
        std::memcpy(info->szText, narrow.data(), count);
        info->szText[count] = '\0';
        info->lpszText = info->szText;
    }
    *result = 0;
    ::SetWindowPos(header->hwndFrom, HWND_TOP, 0, 0, 0, 0, SWP_NOACTIVATE | SWP_NOSIZE | SWP_NOMOVE);
    return TRUE;
}

void CBrowserControlBarDlg::OnUpdateAlwaysEnabled(CCmdUI* state) { state->Enable(TRUE); }

void CBrowserControlBarDlg::OnSetupWorkspace()
{
    // The instance is asked for at each command instead of using the member, so the command does
    // not depend on how far OnInitDialog got. Without an instance the click does nothing; the
    // handlers below work the same way.
    if (CKestrovaCmdHandler* commands = CKestrovaCmdHandler::GetInstance()) commands->SetupWorkspace();
}

void CBrowserControlBarDlg::OnCreateRelief()
{
    if (CKestrovaCmdHandler* commands = CKestrovaCmdHandler::GetInstance()) commands->CreateRelief();
}

void CBrowserControlBarDlg::OnCreatePuff()
{
    if (CKestrovaCmdHandler* commands = CKestrovaCmdHandler::GetInstance()) commands->CreatePuff();
}

void CBrowserControlBarDlg::OnCreateSweep()
{
    if (CKestrovaCmdHandler* commands = CKestrovaCmdHandler::GetInstance()) commands->CreateSweep();
}

void CBrowserControlBarDlg::OnCreateVectors()
{
    if (CKestrovaCmdHandler* commands = CKestrovaCmdHandler::GetInstance()) commands->CreateVectors();
}

void CBrowserControlBarDlg::OnExport()
{
    if (CKestrovaCmdHandler* commands = CKestrovaCmdHandler::GetInstance()) commands->ExportToRhino();
}

void CBrowserControlBarDlg::OnPreferences()
{
    if (CKestrovaCmdHandler* commands = CKestrovaCmdHandler::GetInstance()) commands->EditPreferences();
}

void CBrowserControlBarDlg::OnTreeCommand(UINT id)
{
    // The same choice as ActiveTree: any tab but 0 means the Vectors tree, and without a tab
    // control the command goes to Projects.
    if (tabCtrl.GetSafeHwnd() != nullptr && tabCtrl.GetCurSel() != 0)
        vectors.RunCommand(id);
    else
        projects.RunCommand(id);
}

void CBrowserControlBarDlg::OnRegenerate(UINT id)
{
    // Both regenerate commands stop here when the dialog has no handler or the handler names no
    // operations; otherwise they take the same way as the edit commands.
    if (handler == nullptr || handler->GetCurrentOrAllOperations() == nullptr) return;
    OnTreeCommand(id);
}

// ---- The bar ----

CBrowserControlBar::CBrowserControlBar() : m_dlg(nullptr)
{
    SetInitialSizeFloating(CSize(250, 790));
    SetInitialSizeDockedVert(CSize(250, 790));
    SetInitialSizeDockedHorz(CSize(1000, 270));
}

CBrowserControlBar::~CBrowserControlBar() = default;

ON_UUID CBrowserControlBar::DockBarID() const { return ON_UuidFromString("A0EB76F4-F591-4D18-00A9-79853AA50000"); }

const wchar_t* CBrowserControlBar::DockBarName() const { return L"Kestrova Browser"; }

bool CBrowserControlBar::CreateDockBarControls()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    CreateDockBarClientDialog(IDD_BROWSER, RUNTIME_CLASS(CBrowserControlBarDlg));
    // The cast gives null when the client window is missing or of another class. The method still
    // reports success, and broadcasts are then dropped because ClientDialog returns null.
    m_dlg = DYNAMIC_DOWNCAST(CBrowserControlBarDlg, DockBarClientWnd());
    return true;
}

CBrowserControlBarDlg* CBrowserControlBar::ClientDialog() const
{
    // The pointer kept is trusted only while the bar's client window is still that dialog.
    CWnd* client = DockBarClientWnd();
    // m_dlg is only compared here, not dereferenced, so a pointer left over from a client that is
    // gone does no harm: the result is null unless the current client is that same window.
    return client != nullptr && client == m_dlg ? m_dlg : nullptr;
}

void CBrowserControlBar::UpdateBrowser(void* sender, int hint, void* object)
{
    if (CBrowserControlBarDlg* dialog = ClientDialog()) dialog->UpdateBrowser(sender, hint, object);
}

void CBrowserControlBar::OnWindowPosChanged(WINDOWPOS* position) { CRhinoUiDockBar::OnWindowPosChanged(position); }
