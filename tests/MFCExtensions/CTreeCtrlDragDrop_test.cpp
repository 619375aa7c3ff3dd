// The tree with several items selected and drag and drop, driven by script
// lines: selection sequences, drops, copies, searches and the drag image.

#include <gtest/gtest.h>

#include <cwchar>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "MFCExtensions/CTreeCtrlDragDrop.h"
#include "platform/mfc/afxwin.h"
#include "platform/mfc/snap_support.h"
#include "platform/mfc/tool_tip_support.h"
#include "ext_test_support.h"

namespace {

using ext_test::Joined;
using ext_test::Name;
using ext_test::Selected;
using tip_test::RunLine;

// Each wide character is cut to one char, which is enough for the plain ASCII item names it is
// given for trace messages.
std::string NarrowWide(const std::wstring& text) { return std::string(text.begin(), text.end()); }

// The script lines name the tree by this number ("mouse 500 down ..."), and the message map binds
// to it, so all three have to change together.
constexpr UINT idDragTree = 500;

// The style has no WS_VISIBLE, so SetUp has to show the dialog itself.
const DialogTemplate dragTreeTemplate{4741, WS_POPUP | WS_CAPTION, 0, 10, 10, 240, 160, L"Drag Tree", nullptr, nullptr, 0};

// A tree that records its hooks.
class RecordingTree : public CTreeCtrlDragDrop {
public:
    BOOL OnDeleteItem(HTREEITEM item) override
    {
        // The text is read before the base runs, because the item may be gone afterwards. A drop
        // answered "no" leaves this list empty, so the question comes before the hook.
        hooks.push_back(L"delete " + std::wstring(GetItemText(item)));
        return CTreeCtrlDragDrop::OnDeleteItem(item);
    }
    void OnItemMoved(HTREEITEM dragged, HTREEITEM after) override
    {
        // The original is still there while the hook runs.
        const bool present = GetParentItem(dragged) != nullptr || GetRootItem() == dragged ||
                             GetItemText(dragged).GetLength() > 0;
        // A null second item means the dragged one becomes the first child, recorded as "(first)".
        // The suffix tells whether the original could still be read at this moment.
        hooks.push_back(L"moved " + std::wstring(GetItemText(dragged)) + L" after " +
                        (after != nullptr ? std::wstring(GetItemText(after)) : std::wstring(L"(first)")) +
                        (present ? L" original present" : L" original gone"));
    }
    // Outlives the window, since the tests rebuild the window around the same object. A test
    // clears it before the part it wants to compare.
    std::vector<std::wstring> hooks;
};

// A dialog holding the tree; it records the tree notifications that reach it.
class DragTreeDialog : public CDialog {
public:
    // The template is only prepared here; the fixture creates the window modeless with
    // CreateIndirect, so the test body goes on running beside it.
    DragTreeDialog() { InitModalIndirect(&dragTreeTemplate); }
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        // TVS_EDITLABELS is what lets a second click on the caret's label open an edit, which one
        // test expects and the drop test checks does not happen after a drag.
        tree.CreateTree(WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_LINESATROOT | TVS_EDITLABELS, 0,
                        CRect(5, 5, 205, 205), this, idDragTree);
        return TRUE;
    }
    void Note(const wchar_t* what, NMHDR* header)
    {
        std::wstring text = what;
        // Only a key notification carries an NMTVKEYDOWN, so the cast has to stay behind this
        // check. The key code is appended: Shift gives "key16", Up "key38" and Down "key40".
        if (header->code == TVN_KEYDOWN)
            text += std::to_wstring(reinterpret_cast<NMTVKEYDOWN*>(header)->wVKey);
        heard.push_back(text);
    }
    // A result of 0 lets the change go ahead; a nonzero one would veto it, and no selection case
    // could pass. The same holds for expanding and for the start of an edit.
    void OnChanging(NMHDR* h, LRESULT* r) { Note(L"changing", h), *r = 0; }
    void OnChanged(NMHDR* h, LRESULT* r) { Note(L"changed", h), *r = 0; }
    void OnKey(NMHDR* h, LRESULT* r) { Note(L"key", h), *r = 0; }
    // The tests expect this never to be heard: the tree deals with its own begin-drag. The handler
    // is here so that a notice that does slip through shows up in the list.
    void OnBeginDrag(NMHDR* h, LRESULT* r) { Note(L"begindrag", h), *r = 0; }
    void OnExpanding(NMHDR* h, LRESULT* r) { Note(L"expanding", h), *r = 0; }
    void OnExpanded(NMHDR* h, LRESULT* r) { Note(L"expanded", h), *r = 0; }
    void OnBeginEdit(NMHDR* h, LRESULT* r) { Note(L"beginedit", h), *r = 0; }
    // For this notification nonzero means the new text is accepted. A cancelled edit carries no
    // text, so the label stays although the result is still 1.
    void OnEndEdit(NMHDR* h, LRESULT* r)
    {
        Note(L"endedit", h);
        *r = 1;
    }

    RecordingTree tree;
    // Holds the notifications in order of arrival. Filling the tree expands items and may add
    // entries, so the tests clear it before the step they check.
    std::vector<std::wstring> heard;
    DECLARE_MESSAGE_MAP()
};

// A notification without an entry here is not recorded, and expected lists naming it would fail.
// The codes are the wide ones, for a tree that notifies in Unicode.
BEGIN_MESSAGE_MAP(DragTreeDialog, CDialog)
ON_NOTIFY(TVN_SELCHANGINGW, idDragTree, OnChanging)
ON_NOTIFY(TVN_SELCHANGEDW, idDragTree, OnChanged)
ON_NOTIFY(TVN_KEYDOWN, idDragTree, OnKey)
ON_NOTIFY(TVN_BEGINDRAGW, idDragTree, OnBeginDrag)
ON_NOTIFY(TVN_ITEMEXPANDINGW, idDragTree, OnExpanding)
ON_NOTIFY(TVN_ITEMEXPANDEDW, idDragTree, OnExpanded)
ON_NOTIFY(TVN_BEGINLABELEDITW, idDragTree, OnBeginEdit)
ON_NOTIFY(TVN_ENDLABELEDITW, idDragTree, OnEndEdit)
END_MESSAGE_MAP()

// Three levels, everything expanded:  A (A1 (A1a, A1b), A2, A3), B (B1). Each item's data is its index.
const wchar_t* const names[] = {L"A", L"A1", L"A1a", L"A1b", L"A2", L"A3", L"B", L"B1"};

// Parents are looked up by name among the items already made, so a parent has to stand before its
// children in names. For i = 3, A1b goes under A1, which was made at i = 1.
void Fill(CTreeCtrl& tree)
{
    std::map<std::wstring, HTREEITEM> made;
    const wchar_t* parents[] = {nullptr, L"A", L"A1", L"A1", L"A", L"A", nullptr, L"B"};
    for (int i = 0; i < 8; ++i) {
        const HTREEITEM parent = parents[i] == nullptr ? TVI_ROOT : made[parents[i]];
        // The mask names only text and param, so the zeros for images and state are ignored. The
        // param i is what Item later searches for.
        made[names[i]] = tree.InsertItem(TVIF_TEXT | TVIF_PARAM, names[i], 0, 0, 0, 0, i, parent, TVI_LAST);
    }
    // Expanding waits until the children exist, since an item without children cannot be expanded.
    for (const auto& entry : made)
        if (tree.ItemHasChildren(entry.second)) tree.Expand(entry.second, TVE_EXPAND);
}

// The tree in pre-order: "A(A1(A1a,A1b),A2,A3),B(B1)".
std::wstring Shape(const CTreeCtrl& tree, HTREEITEM first)
{
    std::wstring text;
    // The walk starts at the given item and takes only later siblings, so the root item has to be
    // passed to get the whole tree.
    for (HTREEITEM item = first; item != nullptr; item = tree.GetNextSiblingItem(item)) {
        if (!text.empty()) text += L",";
        text += Name(tree, item);
        // Parentheses appear only around existing children, so a leaf is just its name: B with its
        // one child gives "B(B1)", and B1 alone "B1".
        if (HTREEITEM child = tree.GetChildItem(item)) text += L"(" + Shape(tree, child) + L")";
    }
    return text;
}

// Tests with a table of cases call TearDown and SetUp themselves between cases, so both have to
// work repeatedly on the same fixture object.
class DragDropTreeTest : public snap_test::ScriptLinesTest {
protected:
    void SetUp() override
    {
        ScriptLinesTest::SetUp();
        ASSERT_TRUE(dialog.CreateIndirect(&dragTreeTemplate));
        dialog.ShowWindow(SW_SHOW);
        Fill(dialog.tree);
        // Messages left from creating and filling are handled now, so that they do not mix with
        // the first script line.
        ScriptRunToQuiescence();
    }
    void TearDown() override
    {
        // The window goes first and its remaining messages are run, while the script support of
        // the base class is still up.
        dialog.DestroyWindow();
        ScriptRunToQuiescence();
        ScriptLinesTest::TearDown();
    }
    // Runs lines one after the other, each followed by the queue; the first failure.
    std::wstring Run(const std::vector<std::wstring>& texts)
    {
        // The queue is emptied after each line, so the next one meets the finished effect of the
        // last. An empty result means success; otherwise the failing line is put before its
        // message, and later lines do not run.
        for (const std::wstring& text : texts) {
            const std::wstring failure = RunLine(text);
            if (!failure.empty()) return text + L": " + failure;
            ScriptRunToQuiescence();
        }
        return L"";
    }
    // Finds by data and not by label, so it still works after a label has been edited. With
    // duplicates the first in pre-order wins, which is the original A and not its copy under B.
    HTREEITEM Item(const wchar_t* name) { return dialog.tree.FindItemByData(IndexOf(name), nullptr); }
    static DWORD_PTR IndexOf(const wchar_t* name)
    {
        for (DWORD_PTR i = 0; i < 8; ++i)
            if (std::wstring(names[i]) == name) return i;
        // Outside the indexes 0 to 7 that Fill hands out, so an unknown name matches no item.
        return 99;
    }

    // One object serves all cases of a test, so its members keep their contents when the window is
    // destroyed and created again.
    DragTreeDialog dialog;
};

} // namespace

TEST_F(DragDropTreeTest, ClicksAndShiftArrowsSelectAndTellTheParentOnce)
{
    // The selected names are listed from the top of the tree down, separated by spaces, and "-"
    // stands for no item. The setup lines run first; heard covers only the step.
    struct Case {
        const char* what;
        std::vector<std::wstring> setup, step;
        const wchar_t* selected;
        const wchar_t* caret;
        const wchar_t* anchor;
        const wchar_t* heard;
    };
    // In the Shift+arrow cases "changing" stands between key16 and the arrow's code: the selection
    // starts to move before the parent hears of the arrow. At either end of the tree nothing
    // changes and only the two keys are heard. In the collapse case A takes over selection and
    // caret, but the anchor stays on the hidden A1a.
    const Case cases[] = {
        // First: the tree object has had no anchor yet.
        {"a Shift-click with neither caret nor anchor selects the item alone", {},
         {L"mouse 500 down A/A2 shift", L"mouse 500 up A/A2 shift"}, L"A2", L"A2", L"-", L"changing changed"},
        {"a click", {}, {L"mouse 500 down A/A2", L"mouse 500 up A/A2"}, L"A2", L"A2", L"A2", L"changing changed"},
        {"a Ctrl-click adds", {L"mouse 500 down A/A2", L"mouse 500 up A/A2"},
         {L"mouse 500 down A/A3 ctrl", L"mouse 500 up A/A3 ctrl"}, L"A2 A3", L"A3", L"A2",
         L"changing changing changed"},
        {"a Shift-click selects the range", {L"mouse 500 down A/A2", L"mouse 500 up A/A2"},
         {L"mouse 500 down A/A1/A1b shift", L"mouse 500 up A/A1/A1b shift"}, L"A1b A2", L"A1b", L"A2",
         L"changing changed"},
        {"Shift+Down in the middle", {L"mouse 500 down A/A1", L"mouse 500 up A/A1"}, {L"key shift+down"},
         L"A1 A1a", L"A1a", L"A1", L"key16 changing key40"},
        {"Shift+Up in the middle", {L"mouse 500 down A/A2", L"mouse 500 up A/A2"}, {L"key shift+up"},
         L"A1b A2", L"A1b", L"A2", L"key16 changing key38"},
        {"Shift+Down at the last item", {L"mouse 500 down B/B1", L"mouse 500 up B/B1"}, {L"key shift+down"}, L"B1",
         L"B1", L"B1", L"key16 key40"},
        {"Shift+Up at the first item", {L"mouse 500 down A", L"mouse 500 up A"}, {L"key shift+up"}, L"A", L"A", L"A",
         L"key16 key38"},
        {"a press and release on a selected item of several",
         {L"mouse 500 down A/A2", L"mouse 500 up A/A2", L"mouse 500 down A/A3 ctrl", L"mouse 500 up A/A3 ctrl"},
         {L"mouse 500 down A/A2", L"mouse 500 up A/A2"}, L"A2", L"A2", L"A2", L"changing changing changed"},
        {"a Ctrl press and release on a selected item toggles it",
         {L"mouse 500 down A/A2", L"mouse 500 up A/A2", L"mouse 500 down A/A3 ctrl", L"mouse 500 up A/A3 ctrl"},
         {L"mouse 500 down A/A2 ctrl", L"mouse 500 up A/A2 ctrl"}, L"A3", L"A3", L"A2", L"changing changed"},
        {"a collapse over selected descendants",
         {L"mouse 500 down A/A1/A1a", L"mouse 500 up A/A1/A1a", L"mouse 500 down A/A2 ctrl",
          L"mouse 500 up A/A2 ctrl"},
         {L"collapse 500 A"}, L"A", L"A", L"A1a", L"expanding changing changed expanded"},
        {"a click on the caret's label, selected alone, selects nothing anew",
         {L"mouse 500 down A/A2", L"mouse 500 up A/A2"}, {L"mouse 500 down A/A2", L"mouse 500 up A/A2"}, L"A2", L"A2",
         L"A2", L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The framework has already run SetUp, so each case first takes down the tree before it;
        // the last tree is left to the framework's own TearDown.
        TearDown();
        dialog.tree.hooks.clear();
        SetUp();
        dialog.heard.clear();
        ASSERT_EQ(Run(c.setup), L"");
        // Drops what the setup clicks caused, so that the comparison sees the step alone.
        dialog.heard.clear();
        ASSERT_EQ(Run(c.step), L"");
        CTreeCtrlDragDrop& tree = dialog.tree;
        EXPECT_EQ(Selected(tree), c.selected);
        EXPECT_EQ(Name(tree, tree.GetSelectedItem()), c.caret);
        EXPECT_EQ(Name(tree, tree.GetAnchor()), c.anchor);
        EXPECT_EQ(Joined(dialog.heard), c.heard);
    }
}

// A second click on the caret's label edits it once the double-click time has passed; the edit ends with the text
// typed when the parent agrees.
TEST_F(DragDropTreeTest, EditingALabelEndsWithTheTextTypedWhenTheParentAgrees)
{
    // With virtual time the double-click wait passes on request and the test does not depend on
    // real time.
    tip_test::VirtualTime virtualTime;
    // The first click only makes A2 the caret, selected alone. The click after the clearing is the
    // one that asks for an edit.
    ASSERT_EQ(Run({L"mouse 500 down A/A2", L"mouse 500 up A/A2"}), L"");
    dialog.heard.clear();
    ASSERT_EQ(Run({L"mouse 500 down A/A2", L"mouse 500 up A/A2"}), L"");
    EXPECT_EQ(dialog.tree.GetEditControl(), nullptr) << "before the double-click time has passed";
    tip_test::LetTimersPass();
    // Just the edit is announced: A2 was already the caret and the only selection, so nothing
    // changes there.
    EXPECT_EQ(Joined(dialog.heard), L"beginedit");
    CEdit* edit = dialog.tree.GetEditControl();
    ASSERT_NE(edit, nullptr);
    // Setting the text stands in for typing. FALSE then ends the edit without cancelling it, and
    // the parent's result of 1 lets the text through.
    edit->SetWindowText(L"Renamed");
    EXPECT_TRUE(dialog.tree.EndEditLabelNow(FALSE));
    EXPECT_EQ(Name(dialog.tree, Item(L"A2")), L"Renamed");
    EXPECT_EQ(dialog.tree.GetEditControl(), nullptr);
    // Cancelled: the text stays.
    dialog.tree.EditLabel(Item(L"A3"));
    // This edit was opened directly by EditLabel, so no timer has to pass before its control
    // exists.
    dialog.tree.GetEditControl()->SetWindowText(L"Other");
    dialog.tree.EndEditLabelNow(TRUE);
    EXPECT_EQ(Name(dialog.tree, Item(L"A3")), L"A3");
}

TEST_F(DragDropTreeTest, DropsMoveAnItemOnlyAmongItsSiblingsOrFirstUnderItsParent)
{
    // The shape is in the notation of Shape, hooks come from RecordingTree, and printed holds the
    // message box text the script reports.
    struct Case {
        const char* what;
        std::vector<std::wstring> lines;
        const wchar_t* shape;
        const wchar_t* hooks;
        const wchar_t* printed;
    };
    const wchar_t* unchanged = L"A(A1(A1a,A1b),A2,A3),B(B1)";
    // For A1 dropped on A3 the children A1, A2, A3 become A2, A3, A1, and A1 keeps its own two
    // children. For A3 dropped on A they become A3, A1, A2. A move records no "delete", so taking
    // away the original does not pass through OnDeleteItem, while a drop outside does.
    const Case cases[] = {
        {"onto a sibling: just after it", {L"drag 500 A/A1 A/A3"}, L"A(A2,A3,A1(A1a,A1b)),B(B1)",
         L"moved A1 after A3 original present", L""},
        {"onto the parent: first under it", {L"drag 500 A/A3 A"}, L"A(A3,A1(A1a,A1b),A2),B(B1)",
         L"moved A3 after (first) original present", L""},
        {"onto itself", {L"drag 500 A/A2 A/A2"}, unchanged, L"", L""},
        {"onto a descendant", {L"drag 500 A/A1 A/A1/A1b"}, unchanged, L"", L""},
        {"onto another parent's child", {L"drag 500 A/A2 B/B1"}, unchanged, L"", L""},
        {"outside, answered no", {L"drag 500 A/A2 outside", L"answer no"}, unchanged, L"",
         L"message: Okay to Delete ?"},
        {"outside, answered yes", {L"drag 500 A/A2 outside", L"answer yes"}, L"A(A1(A1a,A1b),A3),B(B1)",
         L"delete A2", L"message: Okay to Delete ?"},
        {"with two items selected",
         {L"mouse 500 down A/A2", L"mouse 500 up A/A2", L"mouse 500 down A/A3 ctrl", L"mouse 500 up A/A3 ctrl",
          L"drag 500 A/A3 A/A1"},
         unchanged, L"", L""},
        // The caret, selected alone, pressed again and dragged: it moves, and no edit of its label follows.
        {"the caret onto a sibling", {L"mouse 500 down A/A1", L"mouse 500 up A/A1", L"drag 500 A/A1 A/A3"},
         L"A(A2,A3,A1(A1a,A1b)),B(B1)", L"moved A1 after A3 original present", L""},
    };
    tip_test::VirtualTime virtualTime;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        // Cleared after the rebuild, so that nothing from taking down the previous tree counts for
        // this case.
        dialog.tree.hooks.clear();
        lines.printed.clear();
        // An `answer` line waits in the queue for the question the drop asks.
        std::vector<std::wstring> direct;
        // Answers are queued before the direct lines run, because the question comes up while the
        // drag line is still being carried out. The rfind from position 0 is a test for the
        // prefix.
        for (const std::wstring& line : c.lines)
            if (line.rfind(L"answer", 0) == 0)
                lines.Add(line.c_str());
            else
                direct.push_back(line);
        ASSERT_EQ(Run(direct), L"");
        EXPECT_EQ(Shape(dialog.tree, dialog.tree.GetRootItem()), c.shape);
        EXPECT_EQ(Joined(dialog.tree.hooks), c.hooks);
        EXPECT_EQ(Joined(lines.printed), c.printed);
        // Moved, refused or deleted, a drop has to leave nothing of the drag behind: no dragging
        // state, no mouse capture and no drag image.
        EXPECT_FALSE(dialog.tree.IsDragging());
        EXPECT_EQ(::GetCapture(), nullptr);
        EXPECT_EQ(ImageList_GetDragImage(nullptr, nullptr), nullptr);
        // An answer left in the queue would mean that the question was not asked.
        EXPECT_EQ(lines.Remaining(), 0);
        EXPECT_TRUE(lines.failures.empty());
        // A press on the caret's label can have an edit waiting for the double-click time. Letting
        // the time pass would bring it out if the drag had not cancelled it.
        tip_test::LetTimersPass();
        EXPECT_EQ(dialog.tree.GetEditControl(), nullptr);
    }
}

TEST_F(DragDropTreeTest, ADragStartsOnlyWithOneItemSelectedAndCapturesTheMouse)
{
    // Press and move past the threshold, without releasing.
    ASSERT_EQ(Run({L"mouse 500 down A/A2", L"mouse 500 up A/A2"}), L"");
    dialog.heard.clear();
    // Pressing the unselected A3 moves the selection there from A2, so exactly one item is
    // selected when the drag begins.
    ASSERT_EQ(Run({L"mouse 500 down A/A3"}), L"");
    RECT label{};
    dialog.tree.GetItemRect(Item(L"A3"), &label, TRUE);
    // The moves keep the height of the label's centre, so only the horizontal distance can reach
    // the threshold: 3 pixels are too few and 5 are enough.
    const int y = (label.top + label.bottom) / 2, x = (label.left + label.right) / 2;
    // The threshold counts from this press.
    ASSERT_EQ(Run({L"mouse 500 move " + std::to_wstring(x + 3) + L" " + std::to_wstring(y)}), L"");
    EXPECT_FALSE(dialog.tree.IsDragging());
    ASSERT_EQ(Run({L"mouse 500 move " + std::to_wstring(x + 5) + L" " + std::to_wstring(y)}), L"");
    EXPECT_TRUE(dialog.tree.IsDragging());
    // The capture keeps mouse moves coming to the tree after the pointer leaves it, which a drop
    // outside relies on.
    EXPECT_EQ(::GetCapture(), dialog.tree.GetSafeHwnd());
    EXPECT_NE(ImageList_GetDragImage(nullptr, nullptr), nullptr);
    EXPECT_TRUE(ImageList_DragShowing());
    EXPECT_EQ(Joined(dialog.heard), L"changing changing changed") << "the tree handles its begin-drag itself";
    // Releasing over the dragged item itself changes nothing in the tree, but it still has to end
    // the drag and give up the capture.
    ASSERT_EQ(Run({L"mouse 500 up A/A3"}), L"");
    EXPECT_FALSE(dialog.tree.IsDragging());
    EXPECT_EQ(::GetCapture(), nullptr);
}

TEST_F(DragDropTreeTest, CopiesKeepTextImagesDataAndStateThroughThreeLevels)
{
    CTreeCtrlDragDrop& tree = dialog.tree;
    const HTREEITEM a1 = Item(L"A1"), a1a = Item(L"A1a");
    // The plain and the selected image get different numbers, so a copy that swaps or drops one of
    // them is noticed.
    tree.SetItemImage(a1, 3, 4);
    tree.SetItemState(a1, INDEXTOSTATEIMAGEMASK(2), TVIS_STATEIMAGEMASK);
    tree.SetItemImage(a1a, 5, 6);
    // A1a is a leaf, so its expanded bit is set by hand. Its masked state becomes 0x3020: state
    // image 3 in the bits from 12 up, plus 0x20 for expanded.
    tree.SetItemState(a1a, INDEXTOSTATEIMAGEMASK(3) | TVIS_EXPANDED, TVIS_STATEIMAGEMASK | TVIS_EXPANDED);
    // A is now collapsed while A1 inside it is still expanded, so the copy has to take over each
    // item's own state and not one state for the whole branch.
    tree.Expand(Item(L"A"), TVE_COLLAPSE);
    const HTREEITEM copy = tree.CopyBranch(Item(L"A"), Item(L"B"), TVI_LAST);
    ASSERT_NE(copy, nullptr);
    // A still stands in its old place: the branch was copied after B1, not moved.
    EXPECT_EQ(Shape(tree, tree.GetRootItem()), L"A(A1(A1a,A1b),A2,A3),B(B1,A(A1(A1a,A1b),A2,A3))");
    struct Pair {
        HTREEITEM original, copied;
    };
    std::vector<Pair> pairs;
    // Walk both branches side by side.
    std::vector<Pair> todo{{Item(L"A"), copy}};
    while (!todo.empty()) {
        // Taken by value, since pop_back ends the element and the later push_back may move the
        // vector's storage.
        Pair p = todo.back();
        todo.pop_back();
        pairs.push_back(p);
        HTREEITEM o = tree.GetChildItem(p.original), c = tree.GetChildItem(p.copied);
        for (; o != nullptr && c != nullptr; o = tree.GetNextSiblingItem(o), c = tree.GetNextSiblingItem(c))
            todo.push_back({o, c});
        // The loop stops when either side runs out. Both are null only if the two items have the
        // same number of children.
        EXPECT_EQ(o, c) << "as many children";
    }
    // Six pairs: A, A1, A1a, A1b, A2 and A3. Without this count a walk that stopped early would
    // pass unnoticed.
    ASSERT_EQ(pairs.size(), 6u);
    for (const Pair& p : pairs) {
        SCOPED_TRACE(NarrowWide(std::wstring(tree.GetItemText(p.original))));
        int image = 0, selected = 0, copiedImage = 0, copiedSelected = 0;
        tree.GetItemImage(p.original, image, selected);
        tree.GetItemImage(p.copied, copiedImage, copiedSelected);
        EXPECT_EQ(tree.GetItemText(p.copied), tree.GetItemText(p.original));
        EXPECT_EQ(copiedImage, image);
        EXPECT_EQ(copiedSelected, selected);
        EXPECT_EQ(tree.GetItemData(p.copied), tree.GetItemData(p.original));
        // The mask 0xF020 takes the state image bits and the expanded bit. Others, such as the
        // selected bit, are left out because they may rightly differ.
        EXPECT_EQ(tree.GetItemState(p.copied, 0xF020), tree.GetItemState(p.original, 0xF020));
    }
}

TEST_F(DragDropTreeTest, FindItemByDataWalksInPreOrderFromTheRootOrAnItem)
{
    CTreeCtrlDragDrop& tree = dialog.tree;
    tree.SetItemData(Item(L"B1"), 4); // A2's data as well
    struct Case {
        DWORD_PTR data;
        const wchar_t* start;
        const wchar_t* found;
    };
    // With 4 on both A2 and B1, a search from the root meets A2 first, while one from A3 climbs
    // out of A and reaches B1. A1 lies before A1b, so searching for 1 from there finds nothing:
    // the walk does not wrap round.
    const Case cases[] = {
        {4, nullptr, L"A2"}, {2, nullptr, L"A1a"}, {6, nullptr, L"B"}, {4, L"A3", L"B1"},
        {1, L"A1b", L"-"},   {5, L"A1b", L"A3"},   {77, nullptr, L"-"},
    };
    std::map<std::wstring, HTREEITEM> byName;
    for (const wchar_t* n : {L"A3", L"A1b"}) byName[n] = Item(n);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        const HTREEITEM start = c.start != nullptr ? byName[c.start] : nullptr;
        EXPECT_EQ(Name(tree, tree.FindItemByData(c.data, start)), c.found);
    }
}

TEST_F(DragDropTreeTest, TheDragImageIsTheUnionOfTheSelectedLabelsOnItsMaskColour)
{
    ASSERT_EQ(Run({L"mouse 500 down A/A1/A1b", L"mouse 500 up A/A1/A1b", L"mouse 500 down A/A3 ctrl",
                   L"mouse 500 up A/A3 ctrl"}),
              L"");
    RECT first{}, second{};
    dialog.tree.GetItemRect(Item(L"A1b"), &first, TRUE);
    dialog.tree.GetItemRect(Item(L"A3"), &second, TRUE);
    // A1b stands above A3, so the top comes from the first and the bottom from the second. Left
    // and right need the minimum and maximum because the labels differ in indent and width.
    const RECT whole{std::min(first.left, second.left), first.top, std::max(first.right, second.right), second.bottom};
    // The caller owns the returned image list, so the smart pointer has to delete it.
    std::unique_ptr<CImageList> image(dialog.tree.CreateSelectionDragImage());
    ASSERT_NE(image, nullptr);
    int cx = 0, cy = 0;
    ImageList_GetIconSize(*image, &cx, &cy);
    EXPECT_EQ(cx, whole.right - whole.left);
    EXPECT_EQ(cy, whole.bottom - whole.top);
    // Drawn onto blue: blue wherever no label lies (the mask colour), the labels' own colours where they do.
    HDC screen = ::GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    ::ReleaseDC(nullptr, screen);
    HBITMAP bitmap = ::CreateCompatibleBitmap(memory, cx, cy);
    HGDIOBJ old = SelectObject(memory, bitmap);
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    const RECT all{0, 0, cx, cy};
    FillRect(memory, &all, blue);
    // With ILD_TRANSPARENT the masked pixels are not drawn, so the blue laid down before shows
    // through there.
    ASSERT_TRUE(image->Draw(CDC::FromHandle(memory), 0, POINT{0, 0}, ILD_TRANSPARENT));
    // The bitmap has to be out of the device context before it can be deleted at the end.
    SelectObject(memory, old);
    // Three bytes per pixel, with each row rounded up to an even number of bytes: a width of 5
    // gives 15 and is stored as 16, a width of 4 stays at 12.
    const size_t row = ((static_cast<size_t>(cx) * 3 + 1) / 2) * 2;
    std::vector<BYTE> bits(row * cy);
    GetBitmapBits(bitmap, static_cast<LONG>(bits.size()), bits.data());
    auto at = [&](int x, int y) {
        // The bytes lie in the order blue, green, red, so they are turned round for RGB.
        const BYTE* p = &bits[row * y + 3 * x];
        return RGB(p[2], p[1], p[0]);
    };
    const RECT rows[] = {first, second};
    for (const RECT& r : rows) {
        // One pixel below the label's top edge, in the padding, where no letter should colour the
        // sample.
        const int y = r.top - whole.top + 1;
        EXPECT_EQ(at(r.left - whole.left, y), GetSysColor(COLOR_WINDOW)) << "a label's padding";
        // The right edge is exclusive, so this is the first pixel past the label. The label that
        // reaches the edge of the whole image has no such pixel and is skipped.
        if (r.right < whole.right) {
            EXPECT_EQ(at(r.right - whole.left, y), RGB(0, 0, 255)) << "beside a label";
        }
        if (r.left > whole.left) {
            EXPECT_EQ(at(r.left - whole.left - 1, y), RGB(0, 0, 255)) << "before a label";
        }
    }
    DeleteObject(blue);
    DeleteObject(bitmap);
    DeleteDC(memory);
}

