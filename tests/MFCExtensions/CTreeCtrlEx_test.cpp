// The multiple-selection tree without drag and drop, driven by script lines:
// click and key selection, label editing, right clicks, the drag notice and
// the free item search.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "MFCExtensions/CTreeCtrlEx.h"
#include "platform/mfc/afxwin.h"
#include "platform/mfc/snap_support.h"
#include "platform/mfc/tool_tip_support.h"
#include "ext_test_support.h"

namespace {

using ext_test::Joined;
using ext_test::Name;
using ext_test::Selected;
using tip_test::RunLine;

// Differs from no script line below: "mouse 510 ..." and "collapse 510 ..." address the tree by
// this number.
constexpr UINT idExTree = 510;

const DialogTemplate exTreeTemplate{4761, WS_POPUP | WS_CAPTION, 0,       10,      10, 240,
                                  160,  L"Selection Tree",     nullptr, nullptr, 0};

// A dialog holding the tree (no TVS_EDITLABELS); it records the tree notifications that reach it.
class ExTreeDialog : public CDialog {
public:
    ExTreeDialog() { InitModalIndirect(&exTreeTemplate); }
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        // The styles leave out TVS_EDITLABELS, yet a Ctrl-click on the caret's label is expected
        // to open an edit, so editing here does not hang on the caller passing that style.
        tree.CreateTree(WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_LINESATROOT, 0, CRect(5, 5, 205, 205), this,
                        idExTree);
        return TRUE;
    }
    void Note(const wchar_t* what) { heard.push_back(what); }
    void OnChanging(NMHDR*, LRESULT* r) { Note(L"changing"), *r = 0; }
    void OnChanged(NMHDR*, LRESULT* r) { Note(L"changed"), *r = 0; }
    // The key code is part of the entry, so that Shift (key16) can be told from the arrow that
    // follows it (key38 or key40).
    void OnKey(NMHDR* h, LRESULT* r)
    {
        heard.push_back(L"key" + std::to_wstring(reinterpret_cast<NMTVKEYDOWN*>(h)->wVKey));
        *r = 0;
    }
    // In this tree the notice does reach the parent, and the drag test counts on hearing it
    // exactly once.
    void OnBeginDrag(NMHDR*, LRESULT* r) { Note(L"begindrag"), *r = 0; }
    void OnBeginEdit(NMHDR*, LRESULT* r) { Note(L"beginedit"), *r = 0; }

    CTreeCtrlEx tree;
    std::vector<std::wstring> heard;
    DECLARE_MESSAGE_MAP()
};

// Expanding and collapsing have no entries, so the collapse case hears only the selection change
// it causes.
BEGIN_MESSAGE_MAP(ExTreeDialog, CDialog)
ON_NOTIFY(TVN_SELCHANGINGW, idExTree, OnChanging)
ON_NOTIFY(TVN_SELCHANGEDW, idExTree, OnChanged)
ON_NOTIFY(TVN_KEYDOWN, idExTree, OnKey)
ON_NOTIFY(TVN_BEGINDRAGW, idExTree, OnBeginDrag)
ON_NOTIFY(TVN_BEGINLABELEDITW, idExTree, OnBeginEdit)
END_MESSAGE_MAP()

// A (A1 (A1a, A1b), A2, A3), B (B1), everything expanded; each item's data is its index.
const wchar_t* const itemLabels[] = {L"A", L"A1", L"A1a", L"A1b", L"A2", L"A3", L"B", L"B1"};

// As the table test calls SetUp and TearDown once per case, the pair has to leave the fixture
// ready for another round.
class SelectionTreeTest : public snap_test::ScriptLinesTest {
protected:
    void SetUp() override
    {
        ScriptLinesTest::SetUp();
        ASSERT_TRUE(dialog.CreateIndirect(&exTreeTemplate));
        dialog.ShowWindow(SW_SHOW);
        const wchar_t* parents[] = {nullptr, L"A", L"A1", L"A1", L"A", L"A", nullptr, L"B"};
        for (int i = 0; i < 8; ++i) {
            // The parent is read from items, so it has to be inserted earlier in the loop: A1a at
            // i = 2 finds A1 from i = 1.
            const HTREEITEM parent = parents[i] == nullptr ? TVI_ROOT : items[parents[i]];
            items[itemLabels[i]] = dialog.tree.InsertItem(TVIF_TEXT | TVIF_PARAM, itemLabels[i], 0, 0, 0, 0, i, parent, TVI_LAST);
        }
        for (const auto& entry : items)
            if (dialog.tree.ItemHasChildren(entry.second)) dialog.tree.Expand(entry.second, TVE_EXPAND);
        ScriptRunToQuiescence();
        // Cleared last, after the queue has run, so a test starts without notices from the
        // filling.
        dialog.heard.clear();
    }
    void TearDown() override
    {
        dialog.DestroyWindow();
        ScriptRunToQuiescence();
        ScriptLinesTest::TearDown();
    }
    std::wstring Run(const std::vector<std::wstring>& texts)
    {
        for (const std::wstring& text : texts) {
            // Stops at the first line that fails and returns it with its message; the queue runs
            // after each good line so that the next sees its effect.
            const std::wstring failure = RunLine(text);
            if (!failure.empty()) return text + L": " + failure;
            ScriptRunToQuiescence();
        }
        return L"";
    }

    ExTreeDialog dialog;
    // The handles belong to the current window's tree. After a rebuild they are stale, so the map
    // is emptied before SetUp fills it again.
    std::map<std::wstring, HTREEITEM> items;
};

} // namespace

TEST_F(SelectionTreeTest, ClicksKeysAndRightClicksSelectAsTheRulesSay)
{
    const std::vector<std::wstring> clickA2 = {L"mouse 510 down A/A2", L"mouse 510 up A/A2"};
    // Leaves A2, A3 and B selected, with the caret on B and the anchor still on A2, since a
    // Ctrl-click does not move the anchor.
    const std::vector<std::wstring> threeFromA2 = {L"mouse 510 down A/A2",      L"mouse 510 up A/A2",
                                                   L"mouse 510 down A/A3 ctrl", L"mouse 510 up A/A3 ctrl",
                                                   L"mouse 510 down B ctrl",    L"mouse 510 up B ctrl"};
    struct Case {
        const char* what;
        std::vector<std::wstring> setup, step;
        const wchar_t* selected;
        const wchar_t* caret;
        const wchar_t* anchor;
        const wchar_t* heard;
    };
    // A plain click gives "changing changed" from the tree itself and one more "changed" for the
    // click. On one of several selected items the pair comes twice, as the selection is cut down
    // to that item. Shift+Down from A1 goes over A1a and A1b to A2, and Shift+Up then drops A2
    // again. Plain Down moves from B to B1 and leaves the anchor on A2.
    const Case cases[] = {
        {"a click: the tree's own notices pass, then the click's own",
         {},
         clickA2,
         L"A2",
         L"A2",
         L"A2",
         L"changing changed changed"},
        {"a Ctrl-click adds and moves the caret",
         clickA2,
         {L"mouse 510 down A/A3 ctrl", L"mouse 510 up A/A3 ctrl"},
         L"A2 A3",
         L"A3",
         L"A2",
         L"changing changed changed"},
        {"a Ctrl-click on a selected item deselects it and makes it the caret",
         {L"mouse 510 down A/A2", L"mouse 510 up A/A2", L"mouse 510 down A/A3 ctrl", L"mouse 510 up A/A3 ctrl"},
         {L"mouse 510 down A/A2 ctrl", L"mouse 510 up A/A2 ctrl"},
         L"A3",
         L"A2",
         L"A2",
         L"changing changed changed"},
        {"a Shift-click selects from the anchor",
         clickA2,
         {L"mouse 510 down A/A1/A1a shift", L"mouse 510 up A/A1/A1a shift"},
         L"A1a A1b A2",
         L"A1a",
         L"A2",
         L"changing changed changed"},
        {"a press and release on one of several selected keeps it alone",
         threeFromA2,
         {L"mouse 510 down A/A3", L"mouse 510 up A/A3"},
         L"A3",
         L"A3",
         L"A3",
         L"changing changed changing changed changed"},
        {"a click on the caret's label under Ctrl edits it",
         clickA2,
         {L"mouse 510 down A/A2 ctrl"},
         L"A2",
         L"A2",
         L"A2",
         L"beginedit"},
        {"Shift+Down three times selects four items",
         {L"mouse 510 down A/A1", L"mouse 510 up A/A1"},
         {L"key shift+down", L"key shift+down", L"key shift+down"},
         L"A1 A1a A1b A2",
         L"A2",
         L"A1",
         L"key16 changing changed key40 key16 changing changed key40 key16 changing changed key40"},
        {"then Shift+Up deselects the last",
         {L"mouse 510 down A/A1", L"mouse 510 up A/A1", L"key shift+down", L"key shift+down", L"key shift+down"},
         {L"key shift+up"},
         L"A1 A1a A1b",
         L"A1b",
         L"A1",
         L"key16 changing changed key38"},
        {"Down without Shift leaves the caret alone selected",
         threeFromA2,
         {L"key down"},
         L"B1",
         L"B1",
         L"A2",
         L"key40 changing changed"},
        {"a collapse takes the selection from the items it hides",
         {L"mouse 510 down A/A1/A1a", L"mouse 510 up A/A1/A1a", L"mouse 510 down A/A2 ctrl", L"mouse 510 up A/A2 ctrl"},
         {L"collapse 510 A"},
         L"A",
         L"A",
         L"A1a",
         L"changing changed"},
        {"a right click among three selected changes nothing",
         threeFromA2,
         {L"mouse 510 rdown A/A1"},
         L"A2 A3 B",
         L"B",
         L"A2",
         L""},
        {"a right click with one selected moves the caret",
         clickA2,
         {L"mouse 510 rdown A/A1"},
         L"A1",
         L"A1",
         L"A2",
         L"changing changed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        // The old handles died with the window that TearDown destroyed.
        items.clear();
        SetUp();
        ASSERT_EQ(Run(c.setup), L"");
        dialog.heard.clear();
        ASSERT_EQ(Run(c.step), L"");
        CTreeCtrlEx& tree = dialog.tree;
        EXPECT_EQ(Selected(tree), c.selected);
        EXPECT_EQ(Name(tree, tree.GetSelectedItem()), c.caret);
        EXPECT_EQ(Name(tree, tree.GetAnchor()), c.anchor);
        EXPECT_EQ(Joined(dialog.heard), c.heard);
        // An edit control may be open only in the case that expects "beginedit"; in the others a
        // leftover edit is a failure.
        EXPECT_EQ(tree.GetEditControl() != nullptr, std::wstring(c.heard) == L"beginedit");
        // Some steps end with a button still down, such as the right clicks and the Ctrl press
        // that edits. Both buttons are let go before the next case, and the result is not checked
        // because not every case needs it.
        Run({L"mouse 510 rup A", L"mouse 510 up A"});
    }
}

TEST_F(SelectionTreeTest, ADragPastTheThresholdOnlyTellsTheParent)
{
    // Two items are selected, so that the press on A2 that follows meets an item already selected
    // among several.
    ASSERT_EQ(
        Run({L"mouse 510 down A/A2", L"mouse 510 up A/A2", L"mouse 510 down A/A3 ctrl", L"mouse 510 up A/A3 ctrl"}),
        L"");
    dialog.heard.clear();
    RECT label{};
    dialog.tree.GetItemRect(items[L"A2"], &label, TRUE);
    const int x = (label.left + label.right) / 2, y = (label.top + label.bottom) / 2;
    // Builds a move to dx pixels right of the centre of A2's label at the same height, so only the
    // horizontal threshold matters.
    auto move = [&](int dx) { return L"mouse 510 move " + std::to_wstring(x + dx) + L" " + std::to_wstring(y); };
    // A press on a selected item waits for the release; the threshold counts from this press.
    ASSERT_EQ(Run({L"mouse 510 down A/A2", move(GetSystemMetrics(SM_CXDRAG))}), L"");
    // Exactly SM_CXDRAG pixels are not yet a drag. With a value of 4, a move of 4 is silent and
    // one of 5 sends the notice.
    EXPECT_EQ(Joined(dialog.heard), L"");
    ASSERT_EQ(Run({move(GetSystemMetrics(SM_CXDRAG) + 1), L"mouse 510 up A/A2"}), L"");
    EXPECT_EQ(Joined(dialog.heard), L"begindrag") << "and the release selects nothing";
    EXPECT_EQ(Selected(dialog.tree), L"A2 A3");
    // The parent is only told of the drag; the tree must not keep the mouse after the release.
    EXPECT_EQ(::GetCapture(), nullptr);
    // Once the drag began, further moves tell nothing more.
    dialog.heard.clear();
    ASSERT_EQ(Run({move(40)}), L"");
    EXPECT_EQ(Joined(dialog.heard), L"");
    // A press on an unselected item far below counts from itself too, not from the last press.
    RECT far{};
    dialog.tree.GetItemRect(items[L"B1"], &far, TRUE);
    // One pixel beside the centre of B1 is within the threshold of this press but far from the
    // earlier press on A2. Measured from the old point, it would wrongly start a drag.
    const std::wstring nudge = L"mouse 510 move " + std::to_wstring((far.left + far.right) / 2 + 1) + L" " +
                               std::to_wstring((far.top + far.bottom) / 2);
    ASSERT_EQ(Run({L"mouse 510 down B/B1", nudge, L"mouse 510 up B/B1"}), L"");
    // No "begindrag" among them: the press and the release select B1 like an ordinary click.
    EXPECT_EQ(Joined(dialog.heard), L"changing changed changing changed changed");
    EXPECT_EQ(Selected(dialog.tree), L"B1");
}

TEST_F(SelectionTreeTest, FindItemByDataAndMoveCaret)
{
    CTreeCtrlEx& tree = dialog.tree;
    EXPECT_EQ(FindItemByData(&tree, 4, nullptr), items[L"A2"]);
    // The search from A3 leaves A's branch and goes on into B. The next one, for A1 from A1b,
    // finds nothing because A1 lies before the start.
    EXPECT_EQ(FindItemByData(&tree, 7, items[L"A3"]), items[L"B1"]);
    EXPECT_EQ(FindItemByData(&tree, 1, items[L"A1b"]), nullptr);
    // A null tree is answered with null and not dereferenced.
    EXPECT_EQ(FindItemByData(nullptr, 4, nullptr), nullptr);
    EXPECT_EQ(tree.FindItemByData(6, nullptr), items[L"B"]);

    ASSERT_EQ(Run({L"mouse 510 down A/A2", L"mouse 510 up A/A2"}), L"");
    // TRUE keeps what is selected, so B joins A2, and both caret and anchor move to B.
    EXPECT_TRUE(tree.MoveCaret(items[L"B"], TRUE));
    EXPECT_EQ(Selected(tree), L"A2 B");
    EXPECT_EQ(tree.GetAnchor(), items[L"B"]);
    EXPECT_FALSE(tree.MoveCaret(items[L"B"], TRUE)) << "the caret again, kept";
    // The same item with FALSE does count as a change: it leaves the tree without a caret, where
    // TRUE just before returned FALSE and kept it.
    EXPECT_TRUE(tree.MoveCaret(items[L"B"], FALSE));
    EXPECT_EQ(tree.GetSelectedItem(), nullptr);
    // The name comes from the runtime class, so it would differ if the class lost its own dynamic
    // declaration and fell back to its base's.
    EXPECT_STREQ(tree.GetRuntimeClass()->m_lpszClassName, "CTreeCtrlEx");
}
