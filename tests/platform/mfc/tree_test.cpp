// The tree control on its own (walks, caret, expansion, hit tests, default
// mouse and key processing, label editing, redraw, pictures), image lists,
// and the script lines for trees, typing and hovering.

#include <gtest/gtest.h>

#include <cwchar>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/mfc/afxwin.h"
#include "ocr_support.h"
#include "platform/mfc/snap_support.h"
#include "tool_tip_support.h"

namespace {

using tip_test::RunLine;

// Puts a tree control in a small dialog, works it by direct calls and by script lines, and checks
// its notifications, item states, geometry and pixels. The dialog turns the tree's notifications
// into short words in `heard`; the fixture builds the same eight items before a test and then
// empties that list, so a test sees only what it caused. Script lines are followed by a run of the
// message queue, which lets posted work finish before the next line. The image list tests need no
// dialog and compare pixels read back from memory bitmaps. Wide names are cut to narrow ones for
// failure messages, which works for ASCII only.
std::string NarrowWide(const std::wstring& text) { return std::string(text.begin(), text.end()); }

// The script lines name controls by these numbers, as in `mouse 500 down A/A2` or `type 600 "x"`,
// so a change here has to be made in those strings too.
constexpr UINT idTree = 500, idTreeEdit = 600, idButton = 1001;

const DialogItemTemplate treeItems[] = {
    {WC_EDIT, L"", ES_LEFT | WS_VISIBLE, 0, 160, 10, 60, 12, idTreeEdit},
    {WC_BUTTON, L"Press", BS_PUSHBUTTON | WS_VISIBLE, 0, 160, 30, 50, 14, idButton},
};
// The last value is the number of entries in treeItems. The tree is not among them, since
// OnInitDialog creates it.
const DialogTemplate treeTemplate{4740, WS_POPUP | WS_CAPTION, 0, 10, 10, 240, 160, L"Tree Test", nullptr, treeItems, 2};

// A dialog holding a plain tree; it records the tree's notifications with the items they name.
class TreeDialog : public CDialog {
public:
    TreeDialog() { InitModalIndirect(&treeTemplate); }
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        // The styles matter to the tests: lines at the root push level 0 one indent to the right,
        // and without TVS_SHOWSELALWAYS the selection disappears when the focus leaves. The
        // control is 200 by 200 pixels, from which the scrolling test derives its rows.
        tree.Create(WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_LINESATROOT | TVS_EDITLABELS, CRect(5, 5, 205, 205),
                    this, idTree);
        return TRUE;
    }
    // No item reads as "-", so a first selection of A2 is recorded as "changing ->A2", with the
    // dash standing for the old caret.
    std::wstring Name(HTREEITEM item) const { return item == nullptr ? L"-" : std::wstring(tree.GetItemText(item)); }
    // Writes one word or phrase for a notification into `heard` and sets the result the tree acts
    // on. Codes without a case return FALSE and leave no trace.
    BOOL OnTreeNotify(UINT, NMHDR* header, LRESULT* result)
    {
        *result = 0;
        if (header->idFrom != idTree) return FALSE;
        // The cast is right only for the codes that carry an NMTREEVIEWW. Key and label
        // notifications bring other structures and are cast again in their own cases; the mouse
        // codes read nothing beyond the header.
        const auto* nm = reinterpret_cast<NMTREEVIEWW*>(header);
        std::wstring text;
        switch (header->code) {
        case TVN_SELCHANGINGW:
            // The number after the slash is the cause: 0 for a call from the program, 1 for the
            // mouse, 2 for the keyboard. A nonzero result forbids the change.
            text = L"changing " + Name(nm->itemOld.hItem) + L">" + Name(nm->itemNew.hItem) + L"/" +
                   std::to_wstring(nm->action);
            *result = refuseSelection ? 1 : 0;
            break;
        case TVN_SELCHANGEDW: text = L"changed " + Name(nm->itemOld.hItem) + L">" + Name(nm->itemNew.hItem); break;
        case TVN_ITEMEXPANDINGW:
            // Here the number is the action, 1 for collapsing and 2 for expanding; a toggle
            // arrives as whichever of the two it amounts to. A nonzero result forbids it.
            text = L"expanding " + Name(nm->itemNew.hItem) + L"/" + std::to_wstring(nm->action);
            *result = refuseExpansion ? 1 : 0;
            break;
        case TVN_ITEMEXPANDEDW: text = L"expanded " + Name(nm->itemNew.hItem); break;
        case TVN_BEGINDRAGW:
            // ptDrag is where the button went down, not where the mouse was when the drag was
            // noticed.
            text = L"begindrag " + Name(nm->itemNew.hItem) + L"@" + std::to_wstring(nm->ptDrag.x) + L"," +
                   std::to_wstring(nm->ptDrag.y);
            break;
        case TVN_BEGINRDRAGW: text = L"beginrdrag " + Name(nm->itemNew.hItem); break;
        case TVN_KEYDOWN: text = L"key" + std::to_wstring(reinterpret_cast<NMTVKEYDOWN*>(header)->wVKey); break;
        case TVN_BEGINLABELEDITW: text = L"beginedit"; break;
        case TVN_ENDLABELEDITW: {
            const auto* info = reinterpret_cast<NMTVDISPINFOW*>(header);
            // The text is null when the editing was cancelled. Result 1 accepts the new label;
            // with 0 the tree would keep the old one.
            text = L"endedit " + (info->item.pszText != nullptr ? std::wstring(info->item.pszText) : L"(null)");
            *result = 1;
            break;
        }
        // The item on its way out is in itemOld, and its text can still be read at this moment.
        case TVN_DELETEITEMW: text = L"delete " + Name(nm->itemOld.hItem); break;
        case NM_CLICK: text = L"click"; break;
        case NM_RCLICK: text = L"rclick"; break;
        case NM_DBLCLK: text = L"dblclick"; break;
        case NM_RDBLCLK: text = L"rdblclick"; break;
        default: return FALSE;
        }
        heard.push_back(text);
        return TRUE;
    }
    void OnEditChange() { ++changes; }
    BOOL OnTip(UINT, NMHDR* header, LRESULT* result)
    {
        auto* info = reinterpret_cast<NMTTDISPINFOW*>(header);
        // The same text for whatever tool asks, since the hover test needs just one tip.
        wcscpy(info->szText, L"Press it");
        *result = 0;
        return TRUE;
    }

    CTreeCtrl tree;
    std::vector<std::wstring> heard;
    // Set by a test to make the dialog forbid the next changes; the attempt is still recorded in
    // `heard`.
    bool refuseSelection = false, refuseExpansion = false;
    int changes = 0;
    DECLARE_MESSAGE_MAP()
};

// A tree notification is heard only when it is listed here and also has a case in OnTreeNotify.
// Adding it in one place alone gives no error, just silence.
BEGIN_MESSAGE_MAP(TreeDialog, CDialog)
ON_NOTIFY_EX_RANGE(TVN_SELCHANGINGW, idTree, idTree, OnTreeNotify)
ON_NOTIFY_EX_RANGE(TVN_SELCHANGEDW, idTree, idTree, OnTreeNotify)
ON_NOTIFY_EX_RANGE(TVN_ITEMEXPANDINGW, idTree, idTree, OnTreeNotify)
ON_NOTIFY_EX_RANGE(TVN_ITEMEXPANDEDW, idTree, idTree, OnTreeNotify)
ON_NOTIFY_EX_RANGE(TVN_BEGINDRAGW, idTree, idTree, OnTreeNotify)
ON_NOTIFY_EX_RANGE(TVN_BEGINRDRAGW, idTree, idTree, OnTreeNotify)
ON_NOTIFY_EX_RANGE(TVN_KEYDOWN, idTree, idTree, OnTreeNotify)
ON_NOTIFY_EX_RANGE(TVN_BEGINLABELEDITW, idTree, idTree, OnTreeNotify)
ON_NOTIFY_EX_RANGE(TVN_ENDLABELEDITW, idTree, idTree, OnTreeNotify)
ON_NOTIFY_EX_RANGE(TVN_DELETEITEMW, idTree, idTree, OnTreeNotify)
ON_NOTIFY_EX_RANGE(NM_CLICK, idTree, idTree, OnTreeNotify)
ON_NOTIFY_EX_RANGE(NM_RCLICK, idTree, idTree, OnTreeNotify)
ON_NOTIFY_EX_RANGE(NM_DBLCLK, idTree, idTree, OnTreeNotify)
ON_NOTIFY_EX_RANGE(NM_RDBLCLK, idTree, idTree, OnTreeNotify)
ON_EN_CHANGE(idTreeEdit, OnEditChange)
ON_NOTIFY_EX_RANGE(TTN_NEEDTEXTW, 0, 0xFFFF, OnTip)
END_MESSAGE_MAP()

// Three levels, everything expanded:  A (A1 (A1a, A1b), A2, A3), B (B1).
const wchar_t* const names[] = {L"A", L"A1", L"A1a", L"A1b", L"A2", L"A3", L"B", L"B1"};

std::wstring Joined(const std::vector<std::wstring>& words)
{
    std::wstring text;
    // The separator goes before a word only once there is text, so an empty list gives an empty
    // string and not a stray bar.
    for (const std::wstring& w : words) text += (text.empty() ? L"" : L" | ") + w;
    return text;
}

// Besides the tree, the base class supplies `lines`, through which tests queue script lines and
// read back failures and printed output. Two tests call TearDown and SetUp themselves to give each
// case a fresh tree.
class TreeTest : public snap_test::ScriptLinesTest {
protected:
    void SetUp() override
    {
        ScriptLinesTest::SetUp();
        ASSERT_TRUE(dialog.CreateIndirect(&treeTemplate));
        dialog.ShowWindow(SW_SHOW);
        // Runs parallel to `names`. A parent has to stand before its children, because its handle
        // is looked up while the child is inserted: A1a at index 2 needs A1 from index 1.
        const wchar_t* parents[] = {nullptr, L"A", L"A1", L"A1", L"A", L"A", nullptr, L"B"};
        for (int i = 0; i < 8; ++i) {
            const HTREEITEM parent = parents[i] == nullptr ? TVI_ROOT : items[parents[i]];
            items[names[i]] = dialog.tree.InsertItem(TVIF_TEXT | TVIF_PARAM, names[i], 0, 0, 0, 0, i, parent, TVI_LAST);
        }
        // Expanding comes after all insertions, as an item without children refuses to expand.
        for (const wchar_t* n : {L"A", L"A1", L"B"}) dialog.tree.Expand(items[n], TVE_EXPAND);
        ScriptRunToQuiescence();
        // Building and expanding sent notifications of their own; they are dropped here, after the
        // queue has run empty.
        dialog.heard.clear();
    }
    void TearDown() override
    {
        dialog.DestroyWindow();
        ScriptRunToQuiescence();
        ScriptLinesTest::TearDown();
    }
    // Runs lines in order and stops at the first that fails, giving "line: reason"; an empty
    // string means that all succeeded. The queue is emptied after a line, so the next one meets
    // the settled state.
    std::wstring Run(const std::vector<std::wstring>& texts)
    {
        for (const std::wstring& text : texts) {
            const std::wstring failure = RunLine(text);
            if (!failure.empty()) return text + L": " + failure;
            ScriptRunToQuiescence();
        }
        return L"";
    }
    std::wstring Name(HTREEITEM item) { return dialog.Name(item); }
    // The rectangle of the label alone, not of the whole row. For a hidden item the check fails,
    // but the test goes on.
    RECT Label(const wchar_t* name)
    {
        RECT rect{};
        EXPECT_TRUE(dialog.tree.GetItemRect(items[name], &rect, TRUE)) << NarrowWide(name);
        return rect;
    }

    TreeDialog dialog;
    // Looked up with operator[], so a misspelt name quietly gives a null handle instead of an
    // error.
    std::map<std::wstring, HTREEITEM> items;
};

} // namespace

TEST_F(TreeTest, WalksFollowTheHierarchyAndTheVisibleItems)
{
    CTreeCtrl& tree = dialog.tree;
    // Hides B1, which is what separates the walks by hierarchy from the walks by visible rows in
    // the cases below.
    tree.Expand(items[L"B"], TVE_COLLAPSE);
    struct Case {
        const wchar_t* from; // null: no item
        UINT code;
        const wchar_t* to;
    };
    // Sibling walks stay under one parent: A3 has no next. Visible walks cross branches: A1b leads
    // to A2, A3 to B. The hidden B1 cannot be reached that way, so B is the last visible item.
    // With no item given, TVGN_CHILD starts at the root.
    const Case cases[] = {
        {nullptr, TVGN_ROOT, L"A"},        {nullptr, TVGN_CHILD, L"A"},          {L"A", TVGN_CHILD, L"A1"},
        {L"A1b", TVGN_PARENT, L"A1"},      {L"A", TVGN_PARENT, L"-"},            {L"A1", TVGN_NEXT, L"A2"},
        {L"A3", TVGN_NEXT, L"-"},          {L"A2", TVGN_PREVIOUS, L"A1"},        {L"A1", TVGN_PREVIOUS, L"-"},
        {L"A1b", TVGN_NEXTVISIBLE, L"A2"}, {L"A1", TVGN_PREVIOUSVISIBLE, L"A"},  {L"A3", TVGN_NEXTVISIBLE, L"B"},
        {L"B", TVGN_NEXTVISIBLE, L"-"},    {L"B1", TVGN_NEXTVISIBLE, L"-"},      {nullptr, TVGN_LASTVISIBLE, L"B"},
        {L"A1a", TVGN_NEXT, L"A1b"},       {nullptr, TVGN_CARET, L"-"},          {nullptr, TVGN_DROPHILITE, L"-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(NarrowWide(std::wstring(c.from != nullptr ? c.from : L"(none)") + L" " + std::to_wstring(c.code)));
        EXPECT_EQ(Name(tree.GetNextItem(c.from != nullptr ? items[c.from] : nullptr, c.code)), c.to);
    }
    // The count includes B1, hidden though it is.
    EXPECT_EQ(tree.GetCount(), 8u);
    EXPECT_TRUE(tree.ItemHasChildren(items[L"B"]));
    EXPECT_FALSE(tree.ItemHasChildren(items[L"B1"]));
}

TEST_F(TreeTest, ANewCaretTakesTheSelectedBitWithNotificationsTheParentMayRefuse)
{
    CTreeCtrl& tree = dialog.tree;
    ASSERT_TRUE(tree.SelectItem(items[L"A2"]));
    ASSERT_TRUE(tree.SelectItem(items[L"A3"]));
    // Two notifications per change, the question before and the report after; both carry the old
    // and the new item.
    EXPECT_EQ(Joined(dialog.heard), L"changing ->A2/0 | changed ->A2 | changing A2>A3/0 | changed A2>A3");
    EXPECT_EQ(tree.GetItemState(items[L"A2"], TVIS_SELECTED), 0u);
    EXPECT_EQ(tree.GetItemState(items[L"A3"], TVIS_SELECTED), TVIS_SELECTED);
    dialog.heard.clear();
    EXPECT_TRUE(tree.SelectItem(items[L"A3"]));
    EXPECT_TRUE(dialog.heard.empty()) << "the caret again changes nothing";
    dialog.refuseSelection = true;
    // Refused by the dialog, the call returns FALSE and the caret stays on A3, as the next line
    // checks.
    EXPECT_FALSE(tree.SelectItem(items[L"B1"]));
    EXPECT_EQ(Name(tree.GetSelectedItem()), L"A3");
    dialog.refuseSelection = false;
    // A hidden item made the caret is shown.
    tree.Expand(items[L"B"], TVE_COLLAPSE);
    ASSERT_TRUE(tree.SelectItem(items[L"B1"]));
    EXPECT_EQ(tree.GetItemState(items[L"B"], TVIS_EXPANDED), TVIS_EXPANDED);
    // The drop highlight moves its own bit.
    tree.SelectDropTarget(items[L"A1"]);
    tree.SelectDropTarget(items[L"A2"]);
    EXPECT_EQ(tree.GetItemState(items[L"A1"], TVIS_DROPHILITED), 0u);
    EXPECT_EQ(tree.GetItemState(items[L"A2"], TVIS_DROPHILITED), TVIS_DROPHILITED);
    EXPECT_EQ(Name(tree.GetDropHilightItem()), L"A2");
}

TEST_F(TreeTest, CollapsingOverTheCaretMakesTheCollapsedItemTheCaret)
{
    CTreeCtrl& tree = dialog.tree;
    tree.SelectItem(items[L"A1b"]);
    dialog.heard.clear();
    ASSERT_TRUE(tree.Expand(items[L"A"], TVE_COLLAPSE));
    // The caret moves between the two expansion notifications, so by the time the parent hears
    // "expanded" no hidden item is the caret.
    EXPECT_EQ(Joined(dialog.heard), L"expanding A/1 | changing A1b>A/0 | changed A1b>A | expanded A");
    // One look at both bits: the answer must hold the selected bit and lack the expanded one.
    EXPECT_EQ(tree.GetItemState(items[L"A"], TVIS_SELECTED | TVIS_EXPANDED), TVIS_SELECTED);
    dialog.heard.clear();
    EXPECT_FALSE(tree.Expand(items[L"B1"], TVE_EXPAND)) << "no children";
    dialog.refuseExpansion = true;
    EXPECT_FALSE(tree.Expand(items[L"A"], TVE_EXPAND));
    EXPECT_EQ(tree.GetItemState(items[L"A"], TVIS_EXPANDED), 0u);
    dialog.refuseExpansion = false;
    EXPECT_TRUE(tree.Expand(items[L"A"], TVE_TOGGLE));
    // The refused attempt left its "expanding A/2", then the toggle added its own pair. Trying to
    // expand B1 left nothing, as an item without children is turned down before the parent is
    // asked.
    EXPECT_EQ(Joined(dialog.heard), L"expanding A/2 | expanding A/2 | expanded A");
}

TEST_F(TreeTest, DeletingABranchTellsEachItemAndForgetsTheCaret)
{
    CTreeCtrl& tree = dialog.tree;
    tree.SelectItem(items[L"A1a"]);
    dialog.heard.clear();
    ASSERT_TRUE(tree.DeleteItem(items[L"A1"]));
    // The parent is told before its children. Although the caret A1a goes too, no selection change
    // is announced.
    EXPECT_EQ(Joined(dialog.heard), L"delete A1 | delete A1a | delete A1b");
    EXPECT_EQ(tree.GetSelectedItem(), nullptr);
    // Eight items less A1 and its two children.
    EXPECT_EQ(tree.GetCount(), 5u);
    // The handle is stale on purpose: the control has to recognise that it names no item and
    // answer FALSE.
    EXPECT_FALSE(tree.DeleteItem(items[L"A1"])) << "gone already";
    EXPECT_EQ(Name(tree.GetChildItem(items[L"A"])), L"A2");
}

TEST_F(TreeTest, HitTestsAndRectanglesFollowTheFixedLayout)
{
    CTreeCtrl& tree = dialog.tree;
    CRect client;
    tree.GetClientRect(&client);
    // A: row 0, level 0 with lines at the root; A2: row 4, level 1.
    const RECT a = Label(L"A"), a2 = Label(L"A2");
    // With lines at the root, a label on level n starts n + 1 indents from the left: one for A,
    // two for A2.
    EXPECT_EQ(a.left, TREE_INDENT);
    EXPECT_EQ(a.top, 0);
    EXPECT_EQ(a.bottom, TREE_ITEM_HEIGHT);
    EXPECT_EQ(a2.left, 2 * TREE_INDENT);
    EXPECT_EQ(a2.top, 4 * TREE_ITEM_HEIGHT);
    RECT row{};
    ASSERT_TRUE(tree.GetItemRect(items[L"A2"], &row, FALSE));
    EXPECT_EQ(row.left, 0);
    EXPECT_EQ(row.right, client.right);
    struct Case {
        POINT point;
        UINT flags;
        const wchar_t* item;
    };
    // The middle of the expand button, which is itself centred in its indent column.
    const int button = (TREE_INDENT - TREE_BUTTON_SIZE) / 2 + TREE_BUTTON_SIZE / 2;
    // The same spot in the indent column is a button for A but plain indent for A2, which has no
    // children. All eight items are visible, so a point just below 8 rows is inside the control
    // yet on no item, while points outside the client area report the side they lie on.
    const Case cases[] = {
        {{button, TREE_ITEM_HEIGHT / 2}, TVHT_ONITEMBUTTON, L"A"},
        {{1, 1}, TVHT_ONITEMINDENT, L"A"},
        {{(a.left + a.right) / 2, 9}, TVHT_ONITEMLABEL, L"A"},
        {{a.right + 2, 9}, TVHT_ONITEMRIGHT, L"A"},
        {{TREE_INDENT + button, 4 * TREE_ITEM_HEIGHT + 9}, TVHT_ONITEMINDENT, L"A2"},
        {{50, 8 * TREE_ITEM_HEIGHT + 2}, TVHT_NOWHERE, L"-"},
        {{50, -3}, TVHT_ABOVE, L"-"},
        {{client.right + 3, 9}, TVHT_TORIGHT, L"-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.point.x) + "," + std::to_string(c.point.y));
        UINT flags = 0;
        EXPECT_EQ(Name(tree.HitTest(c.point, &flags)), c.item);
        EXPECT_EQ(flags, c.flags);
    }
    // Image lists put their pictures before the label.
    CImageList normal, states;
    ASSERT_TRUE(normal.Create(16, 16, ILC_COLOR24 | ILC_MASK, 1, 1));
    ASSERT_TRUE(states.Create(12, 12, ILC_COLOR24, 1, 1));
    tree.SetImageList(&normal, TVSIL_NORMAL);
    tree.SetImageList(&states, TVSIL_STATE);
    // The state image's number is kept in the item's state bits, counted from 1; 0 means that the
    // item has none and gets no room for it.
    tree.SetItemState(items[L"A"], INDEXTOSTATEIMAGEMASK(1), TVIS_STATEIMAGEMASK);
    UINT flags = 0;
    // From the start of the label column, the state image takes the first 12 pixels and the normal
    // image the next 16. An offset of 5 therefore hits the state image, and 12 + 5 = 17 the icon.
    EXPECT_EQ(Name(tree.HitTest(CPoint(TREE_INDENT + 5, 9), &flags)), L"A");
    EXPECT_EQ(flags, TVHT_ONITEMSTATEICON);
    EXPECT_EQ(Name(tree.HitTest(CPoint(TREE_INDENT + 12 + 5, 9), &flags)), L"A");
    EXPECT_EQ(flags, TVHT_ONITEMICON);
    // A moves right by 12 + 16 = 28 pixels; A1 below it only by 16.
    EXPECT_EQ(Label(L"A").left, TREE_INDENT + 12 + 16);
    EXPECT_EQ(Label(L"A1").left, 2 * TREE_INDENT + 16) << "no state image on A1";
    // The lists are locals that end with this test, while the tree lives until TearDown, so they
    // are detached first.
    tree.SetImageList(nullptr, TVSIL_NORMAL);
    tree.SetImageList(nullptr, TVSIL_STATE);
    // Hidden items have no rectangle.
    tree.Expand(items[L"B"], TVE_COLLAPSE);
    EXPECT_FALSE(tree.GetItemRect(items[L"B1"], &row, TRUE));
}

TEST_F(TreeTest, TheControlsOwnMouseAndKeyProcessing)
{
    struct Case {
        const char* what;
        std::vector<std::wstring> lines;
        std::wstring heard;
        const wchar_t* caret;
    };
    const RECT a2 = Label(L"A2");
    // Five pixels right of the press point, enough to pass the drag threshold.
    const std::wstring past = std::to_wstring((a2.left + a2.right) / 2 + 5) + L" " + std::to_wstring(a2.top + 9);
    // Where a line naming A/A2 presses: the middle of the label, 9 pixels down in a row of 18. The
    // drag must report this point and not `past`.
    const std::wstring press = std::to_wstring((a2.left + a2.right) / 2) + L"," + std::to_wstring(a2.top + 9);
    // The slash numbers tell the source or the action: /1 after a selection is the mouse and /2
    // the keyboard, while /1 after "expanding" is a collapse, since the tree starts fully
    // expanded. Right clicks leave the caret where it was, and a click on the button changes the
    // expansion without selecting.
    const Case cases[] = {
        {"a click", {L"mouse 500 down A/A2", L"mouse 500 up A/A2"}, L"changing ->A2/1 | changed ->A2 | click", L"A2"},
        {"a press dragged", {L"mouse 500 down A/A2", L"mouse 500 move " + past},
         L"changing ->A2/1 | changed ->A2 | begindrag A2@" + press, L"A2"},
        {"a right click", {L"mouse 500 rdown A/A2", L"mouse 500 rup A/A2"}, L"rclick", L"-"},
        {"a double click toggles the item hit", {L"mouse 500 dblclick A/A1", L"mouse 500 up A/A1"},
         L"expanding A1/1 | expanded A1 | dblclick", L"-"},
        {"a right double click only tells", {L"mouse 500 rdblclick A/A1", L"mouse 500 rup A/A1"}, L"rdblclick", L"-"},
        {"the button", {L"mouse 500 down 9 9"}, L"expanding A/1 | expanded A", L"-"},
        {"Down from nothing, then Down", {L"key down", L"key down"},
         L"key40 | changing ->A/2 | changed ->A | key40 | changing A>A1/2 | changed A>A1", L"A1"},
        {"End, then Up", {L"key end", L"key up"},
         L"key35 | changing ->B1/2 | changed ->B1 | key38 | changing B1>B/2 | changed B1>B", L"B"},
        {"Left collapses, then goes up", {L"key home", L"key down", L"key left", L"key left"},
         L"key36 | changing ->A/2 | changed ->A | key40 | changing A>A1/2 | changed A>A1 | key37 | expanding A1/1 | "
         L"expanded A1 | key37 | changing A1>A/2 | changed A1>A",
         L"A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh tree for each case, since the lines change the caret and the expansion. The
        // calls stay balanced: the first TearDown answers the framework's SetUp, and the
        // framework's TearDown answers the last SetUp here.
        TearDown();
        items.clear();
        SetUp();
        // Keys go to the window with the focus. Whatever taking the focus causes is cleared from
        // `heard` before the lines run.
        dialog.tree.SetFocus();
        ScriptRunToQuiescence();
        dialog.heard.clear();
        ASSERT_EQ(Run(c.lines), L"");
        EXPECT_EQ(Joined(dialog.heard), c.heard);
        EXPECT_EQ(Name(dialog.tree.GetSelectedItem()), c.caret);
    }
}

TEST_F(TreeTest, LabelEditingEndsWithEnterEscapeOrTheFocusLeaving)
{
    CTreeCtrl& tree = dialog.tree;
    struct Case {
        const char* what;
        const wchar_t* line; // ends the editing; null: the focus goes elsewhere
        const wchar_t* heard;
        const wchar_t* text;
    };
    const Case cases[] = {
        {"Enter", L"key enter", L"endedit Changed", L"Changed"},
        {"Escape", L"key escape", L"endedit (null)", L"A2"},
        {"the focus leaving", nullptr, L"endedit Changed", L"Changed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The Enter case leaves "Changed" behind, so the label is put back for the next case.
        tree.SetItemText(items[L"A2"], L"A2");
        CEdit* edit = tree.EditLabel(items[L"A2"]);
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(::GetFocus(), edit->GetSafeHwnd());
        edit->SetWindowText(L"Changed");
        // Drops the "beginedit" that EditLabel caused, leaving the end of the editing alone to be
        // compared.
        dialog.heard.clear();
        if (c.line != nullptr)
            ASSERT_EQ(Run({c.line}), L"");
        else
            dialog.GetDlgItem(idTreeEdit)->SetFocus();
        ScriptRunToQuiescence();
        EXPECT_EQ(Joined(dialog.heard), c.heard);
        // Only Escape keeps the old label: the null text tells the dialog that nothing is to be
        // stored. Losing the focus counts as accepting.
        EXPECT_EQ(std::wstring(tree.GetItemText(items[L"A2"])), c.text);
        EXPECT_EQ(tree.GetEditControl(), nullptr);
    }
}

// With TVS_EDITLABELS a click on the caret's label edits it as a desktop tree does: only once the double-click time
// has passed with nothing else in between. A press that moves drags instead, a second click makes a double click,
// a key acts on the item; the focus going elsewhere, another item clicked or a right click leave the label alone.
TEST_F(TreeTest, AClickOnTheCaretsLabelEditsItOnceTheDoubleClickTimeHasPassed)
{
    // The double-click time passes on the virtual clock, so nothing can fall due while the lines
    // run and the later wait costs no real time.
    tip_test::VirtualTime virtualTime;
    const RECT a2 = Label(L"A2");
    const std::wstring past = std::to_wstring((a2.left + a2.right) / 2 + 5) + L" " + std::to_wstring(a2.top + 9);
    const std::wstring press = std::to_wstring((a2.left + a2.right) / 2) + L"," + std::to_wstring(a2.top + 9);
    const std::wstring click[] = {L"mouse 500 down A/A2", L"mouse 500 up A/A2"};
    struct Case {
        const char* what;
        std::vector<std::wstring> lines;
        std::wstring heard; // by the end of the lines; "beginedit" follows once the time has passed when `edits`
        bool edits;
        bool editLabels = true; // the tree's TVS_EDITLABELS
    };
    // In the case of A3 the press itself makes A3 the caret; as it was not the caret beforehand,
    // the click selects and does not edit. Typing into control 600 takes the focus from the tree,
    // which drops the pending edit.
    const Case cases[] = {
        {"a click", {click[0], click[1]}, L"click", true},
        {"a press that moves past the threshold", {click[0], L"mouse 500 move " + past, L"mouse 500 up A/A2"},
         L"begindrag A2@" + press, false},
        {"a double click", {click[0], click[1], L"mouse 500 dblclick A/A2", click[1]}, L"click | dblclick", false},
        {"a key before the time", {click[0], click[1], L"key delete"}, L"click | key46", false},
        {"the focus going elsewhere", {click[0], click[1], L"type 600 \"x\""}, L"click", false},
        {"a click on another item", {L"mouse 500 down A/A3", L"mouse 500 up A/A3"},
         L"changing A2>A3/1 | changed A2>A3 | click", false},
        {"a right click", {L"mouse 500 rdown A/A2", L"mouse 500 rup A/A2"}, L"rclick", false},
        {"a click without TVS_EDITLABELS", {click[0], click[1]}, L"click", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        items.clear();
        SetUp();
        CTreeCtrl& tree = dialog.tree;
        if (!c.editLabels) tree.ModifyStyle(TVS_EDITLABELS, 0);
        // A2 has to be the caret before the click. Otherwise the click would merely select it, and
        // no case could start an edit.
        tree.SelectItem(items[L"A2"]);
        tree.SetFocus();
        ScriptRunToQuiescence();
        dialog.heard.clear();
        ASSERT_EQ(Run(c.lines), L"");
        EXPECT_EQ(Joined(dialog.heard), c.heard) << "before the double-click time has passed";
        EXPECT_EQ(tree.GetEditControl(), nullptr);
        tip_test::LetTimersPass();
        // Cases that must not edit are checked after the same wait, which shows that the edit was
        // called off and not just late.
        EXPECT_EQ(Joined(dialog.heard), c.heard + (c.edits ? L" | beginedit" : L""));
        EXPECT_EQ(tree.GetEditControl() != nullptr, c.edits);
        // Cancels the editing, so that no label editor is open when the next TearDown destroys the
        // dialog.
        if (tree.GetEditControl() != nullptr) tree.EndEditLabelNow(TRUE);
    }
}

TEST_F(TreeTest, TheTreeDrawsItsLabelsWhereItSaysAndSelectedOnesHighlighted)
{
    CTreeCtrl& tree = dialog.tree;
    tree.SetFocus();
    tree.SelectItem(items[L"A2"]);
    // Sets the selected bit without moving the caret, so A2 and B are highlighted together; the
    // drop target A1a makes a third.
    tree.SetItemState(items[L"B"], TVIS_SELECTED, TVIS_SELECTED);
    tree.SelectDropTarget(items[L"A1a"]);
    snap_test::Png png;
    ASSERT_TRUE(snap_test::Snap(L"500", "tree", &png));
    const std::vector<int> highlight = snap_test::Rgb(GetSysColor(COLOR_HIGHLIGHT));
    const std::vector<int> window = snap_test::Rgb(GetSysColor(COLOR_WINDOW));
    for (const wchar_t* name : names) {
        SCOPED_TRACE(NarrowWide(name));
        const RECT label = Label(name);
        const std::wstring n = name;
        // The three items lit above for different reasons; they must look the same.
        const bool lit = n == L"A2" || n == L"B" || n == L"A1a";
        const std::vector<int>& back = lit ? highlight : window;
        // The label's padding shows its background; inside, text of another colour.
        EXPECT_EQ(png.At(label.left, label.top + 1), back);
        EXPECT_EQ(png.At(label.right - 1, label.bottom - 2), back);
        bool text = false;
        // Looks for one pixel unlike the background, starting 2 pixels inside the label, and stops
        // at the first.
        for (int x = label.left + 2; x < label.right - 2 && !text; ++x)
            for (int y = label.top; y < label.bottom && !text; ++y) text = png.At(x, y) != back;
        EXPECT_TRUE(text);
        // A rectangle's right edge is exclusive, so this is the first pixel outside the label,
        // where the highlight must have ended.
        EXPECT_EQ(png.At(label.right, label.top + 1), window) << "right of the label";
    }
    // Without the focus the selection is not shown (no TVS_SHOWSELALWAYS); the drop highlight is.
    dialog.GetDlgItem(idTreeEdit)->SetFocus();
    ScriptRunToQuiescence();
    ASSERT_TRUE(snap_test::Snap(L"500", "tree_unfocused", &png));
    EXPECT_EQ(png.At(Label(L"A2").left, Label(L"A2").top + 1), window);
    EXPECT_EQ(png.At(Label(L"A1a").left, Label(L"A1a").top + 1), highlight);
}

TEST_F(TreeTest, WithRedrawOffTheControlKeepsItsPictureUntilRedrawComesBack)
{
    CTreeCtrl& tree = dialog.tree;
    snap_test::Png png;
    ASSERT_TRUE(snap_test::Snap(L"500", "before", &png));
    const std::vector<int> window = snap_test::Rgb(GetSysColor(COLOR_WINDOW));
    tree.SetRedraw(FALSE);
    // The ninth row ends at 9 * 18 = 162 pixels, still within the control's 200, so the new item
    // would be seen at once if drawing were on.
    const HTREEITEM added = tree.InsertItem(L"Added Item With A Long Label");
    RECT label{};
    // The layout follows the insertion even with drawing off; only the picture stays behind.
    ASSERT_TRUE(tree.GetItemRect(added, &label, TRUE));
    // True when a pixel inside the new label's rectangle differs from the window colour.
    auto hasText = [&](const snap_test::Png& p) {
        for (int x = label.left + 2; x < label.right - 2; ++x)
            for (int y = label.top; y < label.bottom; ++y)
                if (p.At(x, y) != window) return true;
        return false;
    };
    ASSERT_TRUE(snap_test::Snap(L"500", "off", &png));
    EXPECT_FALSE(hasText(png));
    tree.SetRedraw(TRUE);
    ASSERT_TRUE(snap_test::Snap(L"500", "on", &png));
    EXPECT_TRUE(hasText(png));
}

TEST_F(TreeTest, AnItemsDragImageIsItsLabel)
{
    CTreeCtrl& tree = dialog.tree;
    // The caller owns the image list that CreateDragImage returns, hence the unique_ptr.
    std::unique_ptr<CImageList> image(tree.CreateDragImage(items[L"A2"]));
    ASSERT_NE(image, nullptr);
    const RECT label = Label(L"A2");
    int cx = 0, cy = 0;
    ImageList_GetIconSize(*image, &cx, &cy);
    EXPECT_EQ(cx, label.right - label.left);
    EXPECT_EQ(cy, label.bottom - label.top);
    EXPECT_EQ(image->GetImageCount(), 1);
    tree.Expand(items[L"A"], TVE_COLLAPSE);
    EXPECT_EQ(tree.CreateDragImage(items[L"A2"]), nullptr) << "a hidden item has none";
}

namespace {

// A 24-bit bitmap from colours given top-down, row by row.
HBITMAP MakeBitmap(int width, int height, const std::vector<COLORREF>& colours)
{
    // Rows of such a bitmap are padded to an even number of bytes: 3 pixels take 9 bytes and are
    // stored in 10, while 2 pixels take exactly 6.
    const size_t row = ((static_cast<size_t>(width) * 3 + 1) / 2) * 2;
    std::vector<BYTE> bits(row * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const COLORREF c = colours[static_cast<size_t>(y) * width + x];
            BYTE* p = &bits[row * y + 3 * x];
            // The bytes of a pixel lie in the order blue, green, red, the reverse of RGB's
            // arguments; DrawnOn turns them round again when reading.
            p[0] = GetBValue(c);
            p[1] = GetGValue(c);
            p[2] = GetRValue(c);
        }
    return CreateBitmap(width, height, 1, 24, bits.data());
}

// Draws with `draw` onto a width x height memory bitmap filled with `fill`; the pixels, top-down.
template <typename Draw>
std::vector<COLORREF> DrawnOn(int width, int height, COLORREF fill, Draw draw)
{
    HDC memory = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateBitmap(width, height, 1, 24, nullptr);
    // The bitmap selected before is kept, to be put back once the drawing is done.
    HGDIOBJ old = SelectObject(memory, bitmap);
    HBRUSH brush = CreateSolidBrush(fill);
    const RECT all{0, 0, width, height};
    FillRect(memory, &all, brush);
    DeleteObject(brush);
    draw(memory);
    // Takes the bitmap out of the device context before its bits are read; a bitmap still selected
    // could not be deleted either.
    SelectObject(memory, old);
    const size_t row = ((static_cast<size_t>(width) * 3 + 1) / 2) * 2;
    std::vector<BYTE> bits(row * height);
    // The rows come back with the same even padding that MakeBitmap writes, so the row size is
    // worked out in the same way.
    GetBitmapBits(bitmap, static_cast<LONG>(bits.size()), bits.data());
    std::vector<COLORREF> pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const BYTE* p = &bits[row * y + 3 * x];
            pixels.push_back(RGB(p[2], p[1], p[0]));
        }
    DeleteObject(bitmap);
    DeleteDC(memory);
    return pixels;
}

} // namespace

TEST(ImageList, MaskedPicturesDrawTheirOpaquePixelsOnly)
{
    const COLORREF red = RGB(200, 0, 0), green = RGB(0, 255, 0), yellow = RGB(250, 250, 0), blue = RGB(0, 0, 255);
    // Two 2 x 2 pictures side by side; green is the mask colour.
    const std::vector<COLORREF> strip = {red, green, yellow, yellow, green, red, green, green};
    HBITMAP bitmap = MakeBitmap(4, 2, strip);
    CImageList list;
    ASSERT_TRUE(list.Create(2, 2, ILC_COLOR24 | ILC_MASK, 2, 1));
    CBitmap* wrapped = CBitmap::FromHandle(bitmap);
    // One call adds both pictures, since the bitmap is 4 wide and a picture 2, and it returns the
    // index of the first.
    EXPECT_EQ(list.Add(wrapped, green), 0);
    EXPECT_EQ(list.GetImageCount(), 2);
    struct Case {
        const char* what;
        int index;
        COLORREF background; // of the list
        UINT style;
        std::vector<COLORREF> expected;
    };
    // The target is filled with blue, so blue in a result marks a pixel that was not drawn. In the
    // mask itself, black stands for opaque and white for transparent pixels.
    const Case cases[] = {
        {"transparent", 0, CLR_NONE, ILD_NORMAL, {red, blue, blue, red}},
        {"second picture", 1, CLR_NONE, ILD_NORMAL, {yellow, yellow, blue, blue}},
        {"a background colour fills the mask", 0, RGB(1, 2, 3), ILD_NORMAL, {red, RGB(1, 2, 3), RGB(1, 2, 3), red}},
        {"ILD_TRANSPARENT ignores it", 0, RGB(1, 2, 3), ILD_TRANSPARENT, {red, blue, blue, red}},
        {"the mask", 0, CLR_NONE, ILD_MASK, {RGB(0, 0, 0), RGB(255, 255, 255), RGB(255, 255, 255), RGB(0, 0, 0)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        list.SetBkColor(c.background);
        EXPECT_EQ(DrawnOn(2, 2, blue, [&](HDC dc) { list.Draw(CDC::FromHandle(dc), c.index, POINT{0, 0}, c.style); }),
                  c.expected);
    }
    list.SetBkColor(CLR_NONE);
    // An icon taken out draws as the picture does.
    HICON icon = list.ExtractIcon(1);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(DrawnOn(2, 2, blue, [&](HDC dc) { DrawIconEx(dc, 0, 0, icon, 0, 0, 0, nullptr, DI_NORMAL); }),
              (std::vector<COLORREF>{yellow, yellow, blue, blue}));
    // Two pictures are in the list already, so the icon becomes number 2.
    EXPECT_EQ(list.Add(icon), 2);
    EXPECT_TRUE(DestroyIcon(icon));
    // The handle is gone after the first call, and a second call has to report failure.
    EXPECT_FALSE(DestroyIcon(icon));
    // A list without a mask draws every pixel; a bitmap narrower than a picture adds nothing.
    CImageList plain;
    ASSERT_TRUE(plain.Create(2, 2, ILC_COLOR24, 1, 1));
    // Without a mask the colour argument has no effect, and green is drawn like any other. That
    // green is still there also shows that the first Add left the bitmap's pixels alone.
    EXPECT_EQ(plain.Add(wrapped, green), 0);
    EXPECT_EQ(DrawnOn(2, 2, blue, [&](HDC dc) { plain.Draw(CDC::FromHandle(dc), 0, POINT{0, 0}, ILD_NORMAL); }),
              (std::vector<COLORREF>{red, green, green, red}));
    CImageList wide;
    ASSERT_TRUE(wide.Create(8, 2, ILC_COLOR24, 1, 1));
    // A bitmap 4 wide holds 4 / 8 = 0 whole pictures, so the answer is -1 and not an index.
    EXPECT_EQ(wide.Add(wrapped, green), -1);
    DeleteObject(bitmap);
}

TEST(ImageList, TheDragImageIsACopyThatFollowsTheDragCalls)
{
    CImageList list;
    ASSERT_TRUE(list.Create(3, 3, ILC_COLOR24, 1, 1));
    HBITMAP bitmap = MakeBitmap(3, 3, std::vector<COLORREF>(9, RGB(9, 9, 9)));
    // The cast picks the overload that takes a mask bitmap; a bare null could not be told from a
    // colour.
    ASSERT_EQ(list.Add(CBitmap::FromHandle(bitmap), static_cast<CBitmap*>(nullptr)), 0);
    // The list has its own copy of the pixels by now, so the source can go before the drag starts.
    DeleteObject(bitmap);
    EXPECT_FALSE(list.BeginDrag(5, CPoint(0, 0))) << "no such picture";
    ASSERT_TRUE(list.BeginDrag(0, CPoint(1, 2)));
    POINT point{}, hot{};
    HIMAGELIST dragged = ImageList_GetDragImage(&point, &hot);
    ASSERT_NE(dragged, nullptr);
    // The drag works on a list of its own, which is why ending it can destroy that one and leave
    // `list` whole.
    EXPECT_NE(dragged, list.m_hImageList);
    EXPECT_EQ(hot.x, 1);
    EXPECT_EQ(hot.y, 2);
    // BeginDrag only prepares the image; it appears with DragEnter.
    EXPECT_FALSE(ImageList_DragShowing());
    EXPECT_TRUE(CImageList::DragEnter(nullptr, CPoint(40, 50)));
    EXPECT_TRUE(ImageList_DragShowing());
    EXPECT_TRUE(CImageList::DragMove(CPoint(60, 70)));
    ImageList_GetDragImage(&point, nullptr);
    EXPECT_EQ(point.x, 60);
    EXPECT_EQ(point.y, 70);
    // Hides and shows the image in mid-drag without ending it, as is done around drawing
    // underneath it.
    CImageList::DragShowNolock(FALSE);
    EXPECT_FALSE(ImageList_DragShowing());
    CImageList::DragShowNolock(TRUE);
    CImageList::DragLeave(nullptr);
    EXPECT_FALSE(ImageList_DragShowing());
    CImageList::EndDrag();
    // With the drag over there is no drag image to ask for, and both pointers may be null.
    EXPECT_EQ(ImageList_GetDragImage(nullptr, nullptr), nullptr);
    EXPECT_EQ(ImageList_GetImageCount(dragged), 0) << "the copy went with the drag";
    EXPECT_EQ(list.GetImageCount(), 1) << "the list itself stays";
}

TEST_F(TreeTest, FailingLinesAreReportedWithTheirLineNumbers)
{
    // Makes "B/B1" an existing but hidden item, a different failure from a path that names
    // nothing.
    dialog.tree.Expand(items[L"B"], TVE_COLLAPSE);
    struct Case {
        const wchar_t* line;
        const wchar_t* reason;
    };
    const Case cases[] = {
        {L"mouse 500 down A/Zed", L"has no item \"A/Zed\""},
        {L"mouse 500 down B/B1", L"item \"B/B1\" of tree 500 is hidden"},
        {L"mouse 500 down A alt", L"\"alt\" is not a modifier"},
        {L"mouse 600 down A", L"\"A\" is not a point"},
        {L"drag 500 A/A2 Q", L"has no item \"Q\""},
        {L"drag 600 A B", L"is not a tree"},
        {L"expand 500 A/A2", L"has no children"},
        {L"hover 500 Nowhere", L"has no item \"Nowhere\""},
        {L"type 600 \"\u00e9\"", L"cannot be typed"},
    };
    // All lines are queued before the first is taken, so their numbers run from 1 in the order of
    // `cases`.
    for (const Case& c : cases) lines.Add(c.line);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        // Emptied for each line, so the size check below proves that the line gave exactly one
        // failure.
        lines.failures.clear();
        ASSERT_TRUE(ScriptTakeAnswer());
        ASSERT_EQ(lines.failures.size(), 1u);
        const std::wstring& failure = lines.failures[0];
        // Searching backwards from position 0 is a test for a prefix: the first line's failure
        // must start with "1: ".
        EXPECT_EQ(failure.rfind(std::to_wstring(i + 1) + L": ", 0), 0u) << NarrowWide(failure);
        EXPECT_NE(failure.find(cases[i].reason), std::wstring::npos) << NarrowWide(failure);
    }
}

TEST_F(TreeTest, ExpandAndCollapseLinesRunTheTreesOwnProcessing)
{
    ASSERT_EQ(Run({L"collapse 500 A"}), L"");
    EXPECT_EQ(dialog.tree.GetItemState(items[L"A"], TVIS_EXPANDED), 0u);
    // RunLine is called directly, as this line is meant to fail. It sends nothing to the tree, so
    // the list compared below holds the two expansions alone.
    EXPECT_NE(RunLine(L"mouse 500 down A/A2"), L"") << "hidden now";
    ASSERT_EQ(Run({L"expand 500 A"}), L"");
    EXPECT_EQ(Joined(dialog.heard), L"expanding A/1 | expanded A | expanding A/2 | expanded A");
    EXPECT_EQ(RunLine(L"mouse 500 move A/A2"), L"");
}

namespace {

// An edit that records the keys and characters it is given.
class KeyEdit : public CWnd {
public:
    // Notes keys going down and characters, then passes the message on, so the edit still receives
    // its text. Key releases are not noted.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_KEYDOWN) seen.push_back(L"down" + std::to_wstring(wParam));
        if (message == WM_CHAR) seen.push_back(std::wstring(L"char") + static_cast<wchar_t>(wParam));
        return CWnd::WindowProc(message, wParam, lParam);
    }
    std::vector<std::wstring> seen;
};

} // namespace

TEST_F(TreeTest, TypeGivesEachCharacterAsKeysAndACharacter)
{
    KeyEdit edit;
    ASSERT_TRUE(edit.SubclassDlgItem(idTreeEdit, &dialog));
    ASSERT_EQ(Run({L"type 600 \"a=B?\""}), L"");
    CString text;
    dialog.GetDlgItemText(idTreeEdit, text);
    EXPECT_EQ(std::wstring(text), L"a=B?");
    // One change notification for each of the four characters.
    EXPECT_EQ(dialog.changes, 4);
    // 65 and 66 are the letter keys, 187 the key with = and 191 the one with ?, as on a US
    // keyboard. Shift, 16, goes down anew before B and before ?, and a lower-case a comes from the
    // same key code as a capital would.
    EXPECT_EQ(Joined(edit.seen), L"down65 | chara | down187 | char= | down16 | down66 | charB | down16 | down191 | char?");
    EXPECT_EQ(::GetFocus(), edit.GetSafeHwnd());
    // Gives the window its former procedure back before `edit`, a local, goes out of scope; the
    // dialog's control lives on until TearDown.
    edit.UnsubclassWindow();
}

TEST_F(TreeTest, HoverPrintsTheTipThatShowsOrNone)
{
    tip_test::VirtualTime virtualTime;
    dialog.EnableToolTips(TRUE);
    ScriptRunToQuiescence();
    lines.printed.clear();
    // The hover line itself waits for a tip and prints the outcome, so no PumpUntil is needed
    // here; the virtual clock makes that wait a jump.
    ASSERT_EQ(RunLine(L"hover . 470 5"), L"");
    ASSERT_EQ(RunLine(L"hover 1001 5 5"), L"");
    EXPECT_EQ(Joined(lines.printed), L"tooltip: none | tooltip: Press it");
}

TEST_F(TreeTest, ATreeOfTwoHundredItemsScrollsToItsLastItemAndDrawsIt)
{
    CTreeCtrl& tree = dialog.tree;
    // The fixture's eight items go, so the handles in `items` are dead for the rest of this test.
    tree.DeleteAllItems();
    std::vector<HTREEITEM> rows;
    for (int i = 0; i < 200; ++i)
        rows.push_back(tree.InsertItem((L"Item " + std::to_wstring(i)).c_str(), TVI_ROOT, TVI_LAST));
    ScriptRunToQuiescence();
    // 200 pixels high: 11 whole rows of 18, so the last page starts at row 189; the bar takes 17 pixels.
    RECT client{};
    tree.GetClientRect(&client);
    EXPECT_EQ(client.right, 200 - 17);
    // Client width 183 plus 8 is 191, the middle of the scroll bar's 17 pixels.
    const std::wstring thumb = std::to_wstring(client.right + 8);
    struct Case {
        const char* how;
        std::vector<std::wstring> lines;
        std::function<void()> act;
    };
    // The ways down overshoot on purpose, to show that scrolling stops at the last page. Twenty
    // Page Downs cover 200 rows even at ten a press, -24000 is 200 wheel notches of 120, and the
    // thumb is dragged 200 pixels below the control. In the last case, y 195 is on the bottom
    // arrow and y 150 on the track.
    const Case cases[] = {
        {"TVM_ENSUREVISIBLE", {}, [&] { tree.EnsureVisible(rows.back()); }},
        {"the End key", {L"key end"}, nullptr},
        {"Page Down, again and again", std::vector<std::wstring>(20, L"key pagedown"), nullptr},
        {"the wheel", {L"wheel 500 -24000"}, nullptr},
        {"the thumb dragged down", {L"mouse 500 down " + thumb + L" 20", L"mouse 500 move " + thumb + L" 400",
                                    L"mouse 500 up " + thumb + L" 400"},
         nullptr},
        {"the down arrow pressed, and the track below the thumb", 
         {L"mouse 500 down " + thumb + L" 195", L"mouse 500 up " + thumb + L" 195",
          L"mouse 500 down " + thumb + L" 150", L"mouse 500 up " + thumb + L" 150"},
         nullptr},
    };
    std::vector<std::filesystem::path> pictures;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        // Each case starts from the top with the first item as the caret; the keys would otherwise
        // begin where the case before ended.
        tree.SelectItem(rows.front());
        tree.EnsureVisible(rows.front());
        tree.SetFocus();
        ScriptRunToQuiescence();
        ASSERT_EQ(tree.GetFirstVisibleItem(), rows.front());
        ASSERT_EQ(Run(c.lines), L"");
        // The function is empty in the cases that work by script lines alone, and calling it then
        // would throw.
        if (c.act) c.act();
        ScriptRunToQuiescence();
        // This case is recognised by the start of its description, so rewording that text would
        // send it to the wrong checks. It ends in mid-list and takes no picture.
        if (std::string(c.how).rfind("the down arrow", 0) == 0) {
            // One row, then a page of 11: the first row shown is 12.
            EXPECT_EQ(tree.GetItemText(tree.GetFirstVisibleItem()), CString(L"Item 12"));
            continue;
        }
        // 200 items less the 11 whole rows of a page make 189 the last possible first row, and the
        // scroll position counts in rows too.
        EXPECT_EQ(tree.GetFirstVisibleItem(), rows[189]);
        EXPECT_EQ(tree.GetScrollPos(SB_VERT), 189);
        RECT last{};
        ASSERT_TRUE(tree.GetItemRect(rows.back(), &last, TRUE));
        // Item 199 is ten rows below item 189, so its top is at 180 and its bottom at 198, just
        // inside the 200 pixels.
        EXPECT_EQ(last.top, 10 * 18) << "the last row stands at the bottom of the page";
        // Without the focus the caret is not highlighted: every row reads as plain text.
        dialog.GetDlgItem(idTreeEdit)->SetFocus();
        ScriptRunToQuiescence();
        // The name takes the number of pictures so far, which keeps the cases from overwriting one
        // another's files.
        pictures.push_back(snap_test::TempPng(("tree_end_" + std::to_string(pictures.size())).c_str()));
        ASSERT_TRUE(snap_test::SnapTo(L"500", pictures.back().string()));
    }
    // The pictures read back with the last item in them, and without the rows scrolled away.
    std::map<std::string, std::string> texts;
    std::string error;
    // All pictures are read in one call, and the texts come back under the path strings used as
    // keys below.
    ASSERT_TRUE(kestrova_test::OcrRead(pictures, &texts, &error)) << error;
    for (const std::filesystem::path& picture : pictures) {
        const std::string& text = texts[picture.string()];
        // Folded as OCR tells glyphs apart: the thin capital I touching the t may go unread.
        const std::string folded = kestrova_test::OcrFold(text);
        EXPECT_NE(folded.find(kestrova_test::OcrFold("Item 199")), std::string::npos) << picture << " reads " << text;
        // Item 188 is the row directly above the first one shown; reading it would mean that old
        // rows were left in the picture.
        EXPECT_EQ(folded.find(kestrova_test::OcrFold("Item 188")), std::string::npos) << picture << " reads " << text;
        std::filesystem::remove(picture);
    }
}
