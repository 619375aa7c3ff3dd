// The browser: the dock bar made as the plug-in's load makes it, its client
// dialog's build, the routing of every broadcast to the trees and tabs, the
// tab clicks that swap the tool bars, the tool tips and the layout.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <memory>
#include <string>
#include <vector>

#include "database/MDataBase.h"
#include "framework/KdrDoc.h"
#include "kernel/foundation/ring.h"
#include "kernel/foundation/status.h"
#include "platform/mfc/CObList.h"
#include "platform/mfc/afx_module_state.h"
#include "platform/mfc/afxwin.h"
#include "platform/rhino/rhino_test_support.h"
#include "platform/win32/gdi.h"
#include "plugin/BrowserControlBar.h"
#include "plugin/KestrovaCmdHandler.h"
#include "plugin/KestrovaPlugIn.h"
#include "project/ROpman.h"
#include "project/Rop.h"
#include "resources/dialog_templates.h"
#include "rop_blocks.h"

namespace {

const ON_UUID kBrowserPlugInId = ON_UuidFromString("900B004D-582D-44B7-A17E-E9DC3504DCF0");

using rop_blocks::MakeOperation;

void FreeOperation(Rop* op)
{
    if (op == nullptr) return;
    op->FreeData();
    std::free(op);
}

std::vector<UINT> Buttons(const CToolBar& bar)
{
    std::vector<UINT> ids;
    for (int i = 0; i < bar.GetCount(); ++i) ids.push_back(bar.GetItemID(i));
    return ids;
}

CRect RectIn(const CWnd& window, const CWnd& parent)
{
    CRect rect;
    window.GetWindowRect(&rect);
    parent.ScreenToClient(&rect);
    return rect;
}

// What a tree shows: its item count and its caret.
struct TreeState {
    UINT count;
    HTREEITEM caret;
    bool operator==(const TreeState& other) const { return count == other.count && caret == other.caret; }
};

TreeState StateOf(CTreeCtrl& tree) { return TreeState{tree.GetCount(), tree.GetSelectedItem()}; }

class BrowserTest : public rhino_test::DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        frame = RhinoApp().CreateMainFrame();
        ASSERT_NE(frame, nullptr);
        frame->MoveWindow(0, 0, 1000, 900, TRUE);
        // As the load makes it: by its class, for the plug-in, on the left; then shown.
        bar = static_cast<CBrowserControlBar*>(CRhinoUiDockBarManager::CreateRhinoDockBar(
            RUNTIME_CLASS(CBrowserControlBar), kBrowserPlugInId, false, AFX_IDW_DOCKBAR_LEFT));
        ASSERT_NE(bar, nullptr);
        plugIn().m_browserBar = bar;
        dialog = plugIn().GetBrowserDlg();
        ASSERT_NE(dialog, nullptr);
        handler = CKestrovaCmdHandler::GetInstance();
        ASSERT_NE(handler, nullptr);
    }
    void TearDown() override
    {
        if (bar != nullptr && CRhinoUiDockBarManager::FindDockBar(bar->DockBarID()) == bar) bar->DestroyWindow();
        plugIn().m_browserBar = nullptr;
        if (handler != nullptr) handler->opman->ClearOperations();
        CKestrovaCmdHandler::ReleaseInstance();
        DocumentTest::TearDown();
    }
    static CKestrovaPlugIn& plugIn() { return CKestrovaPlugIn::GetInstance(); }
    int Redraws() const
    {
        int count = 0;
        for (const std::string& line : watcher.lines) count += line == "redraw" ? 1 : 0;
        return count;
    }
    // The user's click on a tab: the tab control's own notifications.
    void ClickTab(int index) { dialog->tabCtrl.SendMessage(WM_USERACTION, UA_SELECT_TAB, index); }
    // A project W1 in the Projects tree and a traced-curves operation V1 in the Vectors tree, both listed.
    void SeedBothTrees(Rop** projectOp, Rop** vectorOp)
    {
        *projectOp = MakeOperation(ROP_WORKSPACE, L"W1");
        *vectorOp = MakeOperation(ROP_RASTER_TO_VECTOR, L"V1");
        dialog->projects.OnUpdate(nullptr, HINT_OPERATION_ADDED, *projectOp);
        dialog->vectors.OnUpdate(nullptr, HINT_OPERATION_ADDED, *vectorOp);
    }
    bool Listed(const Rop* op) const
    {
        Ring* list = handler->GetOperationList();
        return list != nullptr &&
               LSTFindNode(list->head, [op](RNode* node) { return RopFromNode(node) == op; }) != nullptr;
    }

    CRhinoMainFrame* frame = nullptr;
    CBrowserControlBar* bar = nullptr;
    CBrowserControlBarDlg* dialog = nullptr;
    CKestrovaCmdHandler* handler = nullptr;
};

TEST_F(BrowserTest, TheBarAndItsDialogAreBuiltAsTheHostAndTheTreesNeedThem)
{
    EXPECT_EQ(bar->DockBarID(), ON_UuidFromString("A0EB76F4-F591-4D18-00A9-79853AA50000"));
    EXPECT_STREQ(bar->DockBarName(), L"Kestrova Browser");
    EXPECT_EQ(bar->InitialSizeFloating(), CSize(250, 790));
    EXPECT_EQ(bar->InitialSizeDockedVert(), CSize(250, 790));
    EXPECT_EQ(bar->InitialSizeDockedHorz(), CSize(1000, 270));
    EXPECT_EQ(bar->DockSide(), AFX_IDW_DOCKBAR_LEFT);
    // A new bar waits hidden for the load's last step.
    EXPECT_FALSE(bar->IsWindowVisible());
    EXPECT_FALSE(plugIn().IsControlBarVisible(bar));
    ASSERT_TRUE(CRhinoUiDockBarManager::ShowDockBar(bar, true));
    EXPECT_TRUE(plugIn().IsControlBarVisible(bar));
    EXPECT_EQ(RectIn(*bar, *frame).Width(), 250);

    // The client: a child of the bar without the frame of a pop-up.
    EXPECT_EQ(dialog->GetStyle() & 0x80C80080, 0u);
    EXPECT_NE(dialog->GetStyle() & WS_CHILD, 0u);
    EXPECT_EQ(dialog->GetExStyle() & WS_EX_DLGMODALFRAME, 0u);
    EXPECT_EQ(dialog->GetParent(), bar);
    CRect client;
    bar->GetClientRect(&client);
    EXPECT_EQ(RectIn(*dialog, *bar), client);
    // The tab control, the pages and the tool bar are the dialog's.
    EXPECT_EQ(dialog->tabCtrl.GetDlgCtrlID(), 6000);
    EXPECT_EQ(dialog->projects.GetParent(), dialog);
    EXPECT_EQ(dialog->vectors.GetParent(), dialog);
    EXPECT_EQ(dialog->toolBar.GetParent(), dialog);
    EXPECT_EQ(dialog->toolBar.GetDlgCtrlID(), 0xE800);
    EXPECT_EQ(dialog->toolBar.GetBarStyle() & (CBRS_ALIGN_TOP | CBRS_TOOLTIPS), CBRS_ALIGN_TOP | CBRS_TOOLTIPS);
    EXPECT_EQ(dialog->toolBar.GetToolTips(), &dialog->toolTips);
    EXPECT_NE(dialog->toolTips.GetExStyle() & WS_EX_TOPMOST, 0u);
    EXPECT_EQ(dialog->projectsPage, &dialog->projects);
    EXPECT_EQ(dialog->vectorsPage, &dialog->vectors);
    EXPECT_EQ(dialog->handler, handler);

    // Two tabs with their pictures; the Projects tab is current with tool bar 588.
    ASSERT_EQ(dialog->tabCtrl.GetItemCount(), 2);
    const wchar_t* captions[] = {L"Projects Tree", L"Vectors Tree"};
    for (int i = 0; i < 2; ++i) {
        wchar_t text[32] = {};
        TCITEMW item{};
        item.mask = TCIF_TEXT | TCIF_IMAGE;
        item.pszText = text;
        item.cchTextMax = 32;
        ASSERT_TRUE(dialog->tabCtrl.GetItem(i, &item));
        EXPECT_STREQ(text, captions[i]);
        EXPECT_EQ(item.iImage, i);
    }
    EXPECT_EQ(dialog->tabImages.GetImageCount(), 4);
    EXPECT_EQ(dialog->tabCtrl.GetCurSel(), 0);
    EXPECT_TRUE(dialog->projects.IsWindowVisible());
    EXPECT_FALSE(dialog->vectors.IsWindowVisible());
    EXPECT_EQ(Buttons(dialog->toolBar), (std::vector<UINT>{33001, 0, 33266, 33285, 33273, 0, 33002, 0, 33010}));
    EXPECT_EQ(dialog->toolBar.GetButtonSize(), CSize(31, 31));
}

// Each broadcast of the document, from either tab: the tab after it, the trees it reaches and the host's
// redraws for the hint itself (besides those the trees ask for with hints 0 of their own). A tree is reached when the hint changes what it shows (each tree starts with one operation as its
// caret, unless the case starts them empty).
TEST_F(BrowserTest, EveryHintReachesTheTreesAndTheTabOfItsOperation)
{
    ASSERT_TRUE(CRhinoUiDockBarManager::ShowDockBar(bar, true));
    enum Object { none, trio, plugInObject, workspace, relief, rasvec, sweep, puff };
    struct Case {
        int hint;
        Object object;
        bool seeded; // each tree holds one operation, its caret
        int tabBefore, tabAfter;
        const char* reached; // "P" the Projects tree, "V" the Vectors tree
        int redraws;
    };
    const Case cases[] = {
        // Without an object both trees hear it.
        {HINT_REBUILD_TREES, none, true, 0, 0, "PV", 0},
        {HINT_REBUILD_TREES, none, true, 1, 1, "PV", 0},
        {HINT_SELECT_NEXT_ITEM, none, true, 1, 1, "PV", 0},
        {HINT_REDRAW, none, true, 0, 0, "", 1},
        {HINT_REDRAW, none, true, 1, 1, "", 1},
        // Objects that are not operations are not read as one: both trees, no tab change.
        {HINT_REBUILD_TREES, plugInObject, true, 1, 1, "PV", 0},
        {HINT_SELECT_NEXT_ITEM, trio, true, 1, 1, "PV", 0},
        {HINT_CURVE_SELECTION, trio, true, 1, 1, "", 0},
        {HINT_SURFACE_SELECTION, trio, true, 0, 0, "", 0},
        // An operation: its kind's tree only, whose tab shows.
        {HINT_OPERATION_ADDED, workspace, true, 1, 0, "P", 0},
        {HINT_OPERATION_ADDED, relief, true, 1, 0, "P", 0},
        {HINT_OPERATION_ADDED, sweep, true, 0, 0, "P", 0},
        {HINT_OPERATION_ADDED, puff, true, 1, 0, "P", 0},
        {HINT_OPERATION_ADDED, rasvec, true, 0, 1, "V", 0},
        {HINT_OPERATION_ADDED, rasvec, true, 1, 1, "V", 0},
        {HINT_OPERATION_READ, relief, true, 1, 0, "P", 0},
        {HINT_OPERATION_READ, rasvec, true, 0, 1, "V", 0},
        {HINT_OPERATION_SHOWN, rasvec, true, 0, 1, "", 0},
        {HINT_OPERATION_SHOWN, workspace, true, 1, 0, "", 0},
        // An operation hint without its operation reaches both trees.
        {HINT_OPERATION_SHOWN, none, true, 1, 1, "", 0},
        // 2016 always ends on the Projects tab, whatever object comes with it.
        {HINT_DOCUMENT_OPENED, none, false, 1, 0, "", 0},
        {HINT_DOCUMENT_OPENED, rasvec, false, 1, 0, "", 0},
        {HINT_DOCUMENT_OPENED, trio, false, 0, 0, "", 0},
    };
    const wchar_t* names[] = {L"-", L"-", L"-", L"W2", L"R2", L"V2", L"S2", L"P2"};
    const int types[] = {0, 0, 0, ROP_WORKSPACE, ROP_RELIEF, ROP_RASTER_TO_VECTOR, ROP_SWEEP, ROP_PUFF};
    int row = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE("case " + std::to_string(row++) + ": hint " + std::to_string(c.hint));
        handler->opman->ClearOperations();
        dialog->projects.RebuildTree();
        dialog->vectors.RebuildTree();
        if (c.seeded) {
            Rop* projectOp = nullptr;
            Rop* vectorOp = nullptr;
            SeedBothTrees(&projectOp, &vectorOp);
            for (CTreeCtrl* tree : {static_cast<CTreeCtrl*>(&dialog->projects.tree),
                                    static_cast<CTreeCtrl*>(&dialog->vectors.tree)}) {
                HTREEITEM first = tree->GetChildItem(tree->GetRootItem());
                ASSERT_NE(first, nullptr);
                tree->SelectItem(first);
            }
        }
        dialog->tabCtrl.SetCurSel(c.tabBefore);
        const TreeState projectsBefore = StateOf(dialog->projects.tree);
        const TreeState vectorsBefore = StateOf(dialog->vectors.tree);
        const int redrawsBefore = Redraws();
        int zeroHints = 0; // broadcasts of hint 0 meanwhile: the case's own and the trees' reactions
        const KdrHintReceiverFn previous = CKdrDoc::GetInstance()->SetHintReceiver(
            [](void* count, void*, int hint, void*) { *static_cast<int*>(count) += hint == HINT_REDRAW ? 1 : 0; },
            &zeroHints);

        std::unique_ptr<CObList> left(new CObList), stayed(new CObList), added(new CObList);
        auto change = std::make_unique<SelectionChange>(SelectionChange{left.get(), stayed.get(), added.get()});
        Rop* op = types[c.object] != 0 ? MakeOperation(types[c.object], names[c.object]) : nullptr;
        void* object = op;
        if (c.object == trio) object = change.get();
        if (c.object == plugInObject) object = &plugIn();
        CKdrDoc::GetInstance()->UpdateAllViews(nullptr, c.hint, object);
        CKdrDoc::GetInstance()->SetHintReceiver(previous, nullptr);

        EXPECT_EQ(dialog->tabCtrl.GetCurSel(), c.tabAfter);
        // The page of the tab shows; the tool bar is not swapped by the program's tab change.
        EXPECT_TRUE((c.tabAfter == 0 ? static_cast<CWnd&>(dialog->projects) : dialog->vectors).IsWindowVisible());
        EXPECT_EQ(dialog->toolBar.GetItemID(0), 33001u);
        const std::string reached = std::string(StateOf(dialog->projects.tree) == projectsBefore ? "" : "P") +
                                    (StateOf(dialog->vectors.tree) == vectorsBefore ? "" : "V");
        EXPECT_EQ(reached, c.reached);
        // Each hint 0 redraws the host document once: a tree that redraws after its change asks for it so.
        const int treesRedraws = zeroHints - (c.hint == HINT_REDRAW ? 1 : 0);
        EXPECT_EQ(Redraws() - redrawsBefore - treesRedraws, c.redraws);
        if (op != nullptr && !Listed(op)) FreeOperation(op);
    }
}

// The broadcast is dropped while there is no dialog, and once the bar's window is gone.
TEST_F(BrowserTest, ABroadcastWithoutTheBrowserIsDropped)
{
    const int before = Redraws();
    plugIn().m_browserBar = nullptr;
    CKdrDoc::GetInstance()->UpdateAllViews(nullptr, HINT_REDRAW, nullptr);
    EXPECT_EQ(Redraws(), before);
    EXPECT_EQ(plugIn().GetBrowserDlg(), nullptr);

    plugIn().m_browserBar = bar;
    CKdrDoc::GetInstance()->UpdateAllViews(nullptr, HINT_REDRAW, nullptr);
    EXPECT_EQ(Redraws(), before + 1);

    // The host closes the bar: its object goes with it, and the plug-in's pointer reaches nothing.
    bar->DestroyWindow();
    CKdrDoc::GetInstance()->UpdateAllViews(nullptr, HINT_REDRAW, nullptr);
    EXPECT_EQ(Redraws(), before + 1);
    EXPECT_EQ(plugIn().GetBrowserDlg(), nullptr);
    bar = nullptr;
}

TEST_F(BrowserTest, ClickingATabSwapsTheToolBarAndAppliesTheLeftTreesSelection)
{
    ASSERT_TRUE(CRhinoUiDockBarManager::ShowDockBar(bar, true));
    Rop* projectOp = nullptr;
    Rop* vectorOp = nullptr;
    SeedBothTrees(&projectOp, &vectorOp);
    ASSERT_TRUE(dialog->projects.ContainsOperation(projectOp));
    handler->SetCurrentOperation(nullptr);

    struct Step {
        int tab;
        std::vector<UINT> buttons;
        const Rop* current; // made current from the tree being left
    };
    const std::vector<UINT> projectsButtons{33001, 0, 33266, 33285, 33273, 0, 33002, 0, 33010};
    const std::vector<UINT> vectorsButtons{33270, 0, 33002};
    const Step steps[] = {{1, vectorsButtons, vectorOp}, {0, projectsButtons, projectOp}, {1, vectorsButtons, vectorOp}};
    for (const Step& step : steps) {
        SCOPED_TRACE("to tab " + std::to_string(step.tab));
        handler->SetCurrentOperation(nullptr);
        const int redraws = Redraws();
        ClickTab(step.tab);
        EXPECT_EQ(dialog->tabCtrl.GetCurSel(), step.tab);
        EXPECT_EQ(Buttons(dialog->toolBar), step.buttons);
        EXPECT_EQ(dialog->ActiveTree(), step.tab == 0 ? static_cast<CRhinoUiTabCtrlPage*>(&dialog->projects)
                                                      : &dialog->vectors);
        EXPECT_TRUE(dialog->ActiveTree()->IsWindowVisible());
        EXPECT_EQ(handler->GetCurrentOperation(), step.current);
        EXPECT_GE(Redraws() - redraws, 1);
    }
}

// The tip of each button is the part of its string after the newline, blanks kept, in either form; a tool
// named by its window takes the window's id.
TEST_F(BrowserTest, EachButtonsToolTipIsTheSecondPartOfItsString)
{
    struct Case {
        UINT id;
        const wchar_t* tip;
    };
    const Case cases[] = {{33001, L" Project Setup "},        {33266, L" Create 3D Relief"},
                          {33285, L" Create Puffed Volume"},   {33273, L" Create Swept Volume"},
                          {33270, L" Create Curves from Image"}, {33002, L" Export to Rhino "},
                          {33010, L"Preferences"},             {32972, L"Edit"},
                          {62169, L""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        NMTTDISPINFOW wide{};
        wide.hdr.hwndFrom = dialog->toolTips.GetSafeHwnd();
        wide.hdr.idFrom = c.id;
        wide.hdr.code = TTN_NEEDTEXTW;
        dialog->SendMessage(WM_NOTIFY, c.id, reinterpret_cast<LPARAM>(&wide));
        EXPECT_STREQ(wide.lpszText, c.tip);
        NMTTDISPINFOA narrow{};
        narrow.hdr = wide.hdr;
        narrow.hdr.code = TTN_NEEDTEXTA;
        dialog->SendMessage(WM_NOTIFY, c.id, reinterpret_cast<LPARAM>(&narrow));
        ASSERT_NE(narrow.lpszText, nullptr);
        std::wstring back;
        for (const char* p = narrow.lpszText; *p; ++p) back += static_cast<wchar_t>(*p);
        EXPECT_EQ(back, c.tip);
    }
    CWnd named;
    ASSERT_TRUE(named.CreateEx(0, AfxRegisterWndClass(0), nullptr, WS_CHILD, 0, 0, 4, 4, dialog->GetSafeHwnd(),
                               reinterpret_cast<HMENU>(static_cast<UINT_PTR>(33266))));
    NMTTDISPINFOW byWindow{};
    byWindow.hdr.hwndFrom = dialog->toolTips.GetSafeHwnd();
    byWindow.hdr.idFrom = reinterpret_cast<UINT_PTR>(named.GetSafeHwnd());
    byWindow.hdr.code = TTN_NEEDTEXTW;
    byWindow.uFlags = TTF_IDISHWND;
    dialog->SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&byWindow));
    EXPECT_STREQ(byWindow.lpszText, L" Create 3D Relief");
    named.DestroyWindow();
}

// A tip longer than the notification's buffer is cut to what the buffer holds with its terminator, the narrow
// form never inside a character's bytes.
TEST_F(BrowserTest, ALongTipIsCutToItsBuffer)
{
    const std::wstring tip = std::wstring(78, L'a') + L"\u00e9b" + std::wstring(20, L'c');
    const std::wstring text = L"Long\n" + tip;
    const ResourceString strings[] = {{57001, text.c_str()}};
    const ResourceModule longTips{strings, 1};
    AFX_MODULE_STATE* host = AfxGetAppModuleState();
    const HINSTANCE previous = host->m_hCurrentResourceHandle;
    host->m_hCurrentResourceHandle = const_cast<ResourceModule*>(&longTips);

    NMTTDISPINFOW wide{};
    std::wmemset(wide.szText, L'#', 80);
    wide.hdr.hwndFrom = dialog->toolTips.GetSafeHwnd();
    wide.hdr.idFrom = 57001;
    wide.hdr.code = TTN_NEEDTEXTW;
    dialog->SendMessage(WM_NOTIFY, 57001, reinterpret_cast<LPARAM>(&wide));
    NMTTDISPINFOA narrow{};
    std::memset(narrow.szText, '#', 80);
    narrow.hdr = wide.hdr;
    narrow.hdr.code = TTN_NEEDTEXTA;
    dialog->SendMessage(WM_NOTIFY, 57001, reinterpret_cast<LPARAM>(&narrow));
    host->m_hCurrentResourceHandle = previous;

    EXPECT_EQ(std::wstring(wide.szText), tip.substr(0, 79));
    // 78 letters fit; the two bytes of the accented letter would end past the 79th.
    EXPECT_EQ(std::string(narrow.szText), std::string(78, 'a'));
}

// The commands of the trees' menus and keys go to the tree of the current tab.
TEST_F(BrowserTest, EditCommandsGoToTheTreeOfTheCurrentTab)
{
    ASSERT_TRUE(CRhinoUiDockBarManager::ShowDockBar(bar, true));
    Rop* projectOp = nullptr;
    Rop* vectorOp = nullptr;
    SeedBothTrees(&projectOp, &vectorOp);
    // Delete with the Vectors tab current cuts the vector operation, not the project.
    ClickTab(1);
    dialog->SendMessage(WM_COMMAND, MAKEWPARAM(CKesViewDlg::cmdDelete, 0), 0);
    EXPECT_FALSE(Listed(vectorOp));
    EXPECT_TRUE(Listed(projectOp));
    ASSERT_EQ(dialog->vectors.clipboard.size(), 1u) << "a copy of what was cut, kept for Paste";
    EXPECT_EQ(std::wstring(RopStoredName(*dialog->vectors.clipboard.front())), std::wstring(RopStoredName(*vectorOp)));
    EXPECT_TRUE(dialog->projects.clipboard.empty());
}

// After a resize the tool bar reaches the right edge and the tab control starts 2 pixels below it and
// reaches the bottom: its frame lines lie on the client's last column and row.
TEST_F(BrowserTest, AfterAResizeTheToolBarAndTabsFillTheDialog)
{
    ASSERT_TRUE(CRhinoUiDockBarManager::ShowDockBar(bar, true));
    for (const CSize& size : {CSize(1000, 900), CSize(800, 600)}) {
        SCOPED_TRACE(size.cy);
        frame->MoveWindow(0, 0, size.cx, size.cy, TRUE);
        CRect client;
        dialog->GetClientRect(&client);
        EXPECT_EQ(client.Width(), 250);
        const CRect tools = RectIn(dialog->toolBar, *dialog);
        const CRect tabs = RectIn(dialog->tabCtrl, *dialog);
        EXPECT_EQ(tools.left, 0);
        EXPECT_EQ(tools.top, 0);
        EXPECT_EQ(tools.right, client.right);
        EXPECT_EQ(tabs, CRect(0, tools.bottom + 2, client.right, client.bottom));

        ::RedrawWindow(dialog->GetSafeHwnd(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
        HBITMAP picture = CopyClientPicture(dialog->GetSafeHwnd());
        ASSERT_NE(picture, nullptr);
        DIBSECTION section{};
        ASSERT_EQ(GetObjectW(picture, sizeof section, &section), static_cast<int>(sizeof section));
        const auto at = [&section](int x, int y) {
            const BYTE* row = static_cast<const BYTE*>(section.dsBm.bmBits) +
                              static_cast<size_t>(section.dsBm.bmHeight - 1 - y) * section.dsBm.bmWidthBytes;
            return RGB(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
        };
        const COLORREF face = GetSysColor(COLOR_BTNFACE), light = GetSysColor(COLOR_BTNHIGHLIGHT),
                       dark = GetSysColor(COLOR_3DDKSHADOW);
        const int row = tabs.top + TAB_ROW_HEIGHT; // the display area's top line
        const int middle = (row + client.bottom) / 2;
        EXPECT_EQ(at(client.right - 1, middle), dark);   // right edge
        EXPECT_EQ(at(0, middle), light);                 // left edge
        EXPECT_EQ(at(client.right / 2, client.bottom - 1), dark); // bottom edge
        EXPECT_EQ(at(client.right - 3, row), light);     // top line of the display area, past the tabs
        // Between the tool bar and the tabs: the face; the first tab's top line 2 pixels into the tab control.
        EXPECT_EQ(at(client.right - 3, tools.bottom), face);
        EXPECT_EQ(at(client.right - 3, tools.bottom + 1), face);
        DeleteObject(picture);
    }
}

} // namespace
