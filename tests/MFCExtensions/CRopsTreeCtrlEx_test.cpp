// The operations tree: drags and drops through script lines keep the
// operations manager's list in the tree's order, drops outside hand the
// operation to the parent's cut-operation slot, and tool tips show the
// operations' display texts.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "MFCExtensions/CRopsTreeCtrlEx.h"
#include "framework/KdrDoc.h"
#include "kernel/foundation/ring.h"
#include "platform/mfc/afxwin.h"
#include "platform/mfc/snap_support.h"
#include "platform/mfc/tool_tip_support.h"
#include "platform/win32/wide_text.h"
#include "plugin/KestrovaCmdHandler.h"
#include "project/ROpman.h"
#include "project/Rop.h"

namespace {

using tip_test::RunLine;

// The script lines in the tests name the tree by this number, so changing it means changing every
// "6001" in them.
constexpr UINT idRopsTree = 6001;

const DialogTemplate pageTemplate{4751, WS_POPUP | WS_CAPTION, 0, 10, 10, 240, 200, L"Projects", nullptr, nullptr, 0};

// A page holding the tree, as the browser's pages do.
class TreePage : public CDialog {
public:
    TreePage() { InitModalIndirect(&pageTemplate); }
    BOOL OnInitDialog() override
    {
        // The base class runs first; the tree is then made as a child of this page, which makes
        // the page the parent that is asked for a slot when an operation is dropped outside.
        CDialog::OnInitDialog();
        tree.CreateTree(WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_LINESATROOT, 0, CRect(5, 5, 225, 285), this,
                        idRopsTree);
        return TRUE;
    }
    CRopsTreeCtrlEx tree;
};

// A page with both slots; `answers` false: it offers none.
class SlotPage : public TreePage, public CRopCutSlots {
public:
    // An operation that has reached a slot belongs to the page, because it is no longer in the
    // manager's list. FreeData releases what the operation holds and std::free the operation
    // itself.
    ~SlotPage() override
    {
        for (Rop* kept : {projectsSlot, vectorsSlot})
            if (kept != nullptr) {
                kept->FreeData();
                std::free(kept);
            }
    }
    // The address of the slot is returned, not its content, so the tree can both see what is there
    // and put another operation in. Every type other than raster to vector shares the projects
    // slot.
    Rop** CutOperationSlot(int ropType) override
    {
        if (!answers) return nullptr;
        return ropType == ROP_RASTER_TO_VECTOR ? &vectorsSlot : &projectsSlot;
    }
    bool answers = true;
    Rop* projectsSlot = nullptr;
    Rop* vectorsSlot = nullptr;
};

// Parameters are prepared for all three types, but only the set that matches the type is passed
// on; the others go in as null.
Rop* MakeOperation(int type, const std::wstring& name)
{
    RopWorkspaceParams workspace{};
    RopReliefParams relief{};
    RopRasVecParams rasVec{};
    // The structures start zeroed and at most ROP_NAME_CHARS - 1 characters are copied, so the
    // last one stays NUL even for a name that is too long.
    std::wcsncpy(relief.imagePath, name.c_str(), ROP_NAME_CHARS - 1);
    std::wcsncpy(rasVec.imagePath, name.c_str(), ROP_NAME_CHARS - 1);
    Rop* rop = nullptr;
    Rop::Create(type, name.c_str(), type == ROP_WORKSPACE ? &workspace : nullptr,
                type == ROP_RELIEF ? &relief : nullptr, type == ROP_RASTER_TO_VECTOR ? &rasVec : nullptr, nullptr,
                nullptr, &rop);
    return rop;
}

std::string Utf8Of(const std::wstring& text) { return Utf8FromWide(text); }

// The list's operations by name: "P1 A B".
std::wstring Listed()
{
    std::wstring text;
    Ring* list = CKestrovaCmdHandler::GetInstance()->GetOperationList();
    // The walk goes by the count and not by a null link, so it does not depend on how the ring's
    // last node is linked.
    RNode* node = list->head;
    for (int k = LSTCount(list); k > 0; --k, node = node->next)
        text += (text.empty() ? L"" : L" ") + std::wstring(RopFromNode(node)->name);
    return text;
}

// The operations of the tree's visible items from the top, by name.
std::wstring Shown(const CTreeCtrl& tree)
{
    // Only items under expanded parents are visited, which is why Open expands everything. Items
    // without an operation, such as the root, carry 0 and are left out, so the result can be
    // compared directly with Listed.
    std::wstring text;
    for (HTREEITEM item = tree.GetFirstVisibleItem(); item != nullptr; item = tree.GetNextVisibleItem(item))
        if (const Rop* rop = reinterpret_cast<const Rop*>(tree.GetItemData(item)))
            text += (text.empty() ? L"" : L" ") + std::wstring(rop->name);
    return text;
}

struct Hint {
    void* sender;
    int hint;
    void* object;
};

void NoteHint(void* context, void* sender, int hint, void* object)
{
    // The context is the address of the fixture's hints vector, handed over in SetUp.
    static_cast<std::vector<Hint>*>(context)->push_back(Hint{sender, hint, object});
}

// An item of the fixture: name, operation type (0: the root, no operation), parent's name.
struct Entry {
    // A parent has to stand before its children in a table, since Open looks it up among the items
    // made so far. A null parent puts the item at the top level.
    const wchar_t* name;
    int type;
    const wchar_t* parent;
};

// [P1, A, B, C, P2, D]: P1 holds A, B and C, P2 holds D.
const std::vector<Entry> projects = {
    {L"Root", 0, nullptr},     {L"P1", ROP_WORKSPACE, L"Root"}, {L"A", ROP_RELIEF, L"P1"}, {L"B", ROP_RELIEF, L"P1"},
    {L"C", ROP_RELIEF, L"P1"}, {L"P2", ROP_WORKSPACE, L"Root"}, {L"D", ROP_RELIEF, L"P2"},
};

// The fixture keeps one page at a time, together with the items and operations made for it by name
// and the hints broadcast since it was opened. A test calls Make, then Open, then Run, and
// compares the list with the tree.
class OperationsTreeTest : public snap_test::ScriptLinesTest {
protected:
    void SetUp() override
    {
        ScriptLinesTest::SetUp();
        ASSERT_NE(CKestrovaCmdHandler::GetInstance(), nullptr);
        // The receiver that was set before is remembered so that TearDown can put it back.
        m_previousReceiver = CKdrDoc::GetInstance()->SetHintReceiver(NoteHint, &hints);
    }
    void TearDown() override
    {
        // The page goes first, because its items carry pointers to the operations that the next
        // line clears.
        Close();
        CKestrovaCmdHandler::GetInstance()->opman->ClearOperations();
        CKdrDoc::GetInstance()->SetHintReceiver(m_previousReceiver, nullptr);
        ScriptLinesTest::TearDown();
    }
    // A new page of kind `Page`, owned by the fixture until the next one or the end of the test.
    template <typename Page>
    Page& Make()
    {
        // The former page is destroyed before the new one is built, so a reference from an earlier
        // Make must not be used after this.
        Close();
        auto page = std::make_unique<Page>();
        // The reference is taken while the pointer still has the page's own type; m_owned knows it
        // only as a TreePage.
        Page& made = *page;
        m_owned = std::move(page);
        return made;
    }
    // Opens `page` with the entries in the list and the tree, everything expanded.
    void Open(TreePage& page, const std::vector<Entry>& entries)
    {
        CKestrovaCmdHandler* handler = CKestrovaCmdHandler::GetInstance();
        handler->opman->ClearOperations();
        ASSERT_TRUE(page.CreateIndirect(&pageTemplate));
        page.ShowWindow(SW_SHOW);
        m_page = &page;
        items.clear();
        ops.clear();
        for (const Entry& e : entries) {
            Rop* rop = e.type != 0 ? MakeOperation(e.type, e.name) : nullptr;
            if (rop != nullptr) {
                // Operations enter the list in the order of the table and items are inserted last
                // under their parent, so list and tree agree before the first drag.
                ASSERT_EQ(handler->opman->AddOperation(rop), 0);
            }
            const HTREEITEM parent = e.parent != nullptr ? items[e.parent] : TVI_ROOT;
            // The item's data is the pointer to its operation, the link through which Shown gets
            // the names.
            items[e.name] = page.tree.InsertItem(TVIF_TEXT | TVIF_PARAM, e.name, 0, 0, 0, 0,
                                                 reinterpret_cast<LPARAM>(rop), parent, TVI_LAST);
            ops[e.name] = rop;
        }
        // Script paths and Shown both need the children in view, so every item that has any is
        // expanded.
        for (const auto& entry : items)
            if (page.tree.ItemHasChildren(entry.second)) page.tree.Expand(entry.second, TVE_EXPAND);
        // Whatever opening the page caused is worked off and forgotten here, so the hints and
        // printed lines a test sees come from its own steps.
        ScriptRunToQuiescence();
        hints.clear();
        lines.printed.clear();
    }
    void Close()
    {
        // The window is destroyed and the waiting messages are handled before the page object is
        // deleted, so no message reaches a deleted page. A second call does nothing more, as both
        // pointers are then null.
        if (m_page != nullptr) m_page->DestroyWindow();
        m_page = nullptr;
        ScriptRunToQuiescence();
        m_owned.reset();
    }
    // Runs the lines; `answer` lines wait in the queue for the question a drop asks. The first failure.
    std::wstring Run(const std::vector<std::wstring>& texts)
    {
        // The answers are queued in a pass of their own because a drop asks its question while its
        // line is still running; an answer added afterwards would come too late.
        for (const std::wstring& text : texts)
            if (text.rfind(L"answer", 0) == 0) lines.Add(text);
        for (const std::wstring& text : texts) {
            if (text.rfind(L"answer", 0) == 0) continue;
            const std::wstring failure = RunLine(text);
            // The text of the failing line is put before the reason, and the lines after it are
            // not run. An empty result means that all of them ran.
            if (!failure.empty()) return text + L": " + failure;
            ScriptRunToQuiescence();
        }
        return L"";
    }

    std::vector<Hint> hints;
    std::map<std::wstring, HTREEITEM> items;
    std::map<std::wstring, Rop*> ops;

private:
    TreePage* m_page = nullptr;
    std::unique_ptr<TreePage> m_owned;
    KdrHintReceiverFn m_previousReceiver = nullptr;
};

// The dash lets the tables below write "no operation" as a text.
std::wstring NameOf(const Rop* rop) { return rop == nullptr ? L"-" : std::wstring(rop->name); }

} // namespace

// An operation dropped on another lands just after it: C onto A turns A B C into A C B. Dropped on
// its own project it becomes the first: C A B. A project moves with all its operations, after the
// project it is dropped on or to the front when dropped on the root. Drops on a place of the wrong
// kind or in another project change nothing.
TEST_F(OperationsTreeTest, DropsMoveOperationsAndWholeProjectsInTheListAsInTheTree)
{
    struct Case {
        const char* what;
        std::vector<std::wstring> lines;
        const wchar_t* listed;
        const wchar_t* slot; // the Projects slot's operation
        int broadcasts;      // hint-0 broadcasts
    };
    const wchar_t* unchanged = L"P1 A B C P2 D";
    const Case cases[] = {
        {"the third operation onto the first", {L"drag 6001 Root/P1/C Root/P1/A"}, L"P1 A C B P2 D", L"-", 0},
        {"the first operation onto the third", {L"drag 6001 Root/P1/A Root/P1/C"}, L"P1 B C A P2 D", L"-", 0},
        {"an operation onto its project", {L"drag 6001 Root/P1/C Root/P1"}, L"P1 C A B P2 D", L"-", 0},
        {"the first operation onto its project", {L"drag 6001 Root/P2/D Root/P2"}, unchanged, L"-", 0},
        {"outside, answered yes", {L"drag 6001 Root/P1/B outside", L"answer yes"}, L"P1 A C P2 D", L"B", 1},
        {"outside, answered no", {L"drag 6001 Root/P1/B outside", L"answer no"}, unchanged, L"-", 0},
        {"a project onto the next", {L"drag 6001 Root/P1 Root/P2"}, L"P2 D P1 A B C", L"-", 0},
        {"a project onto the root", {L"drag 6001 Root/P2 Root"}, L"P2 D P1 A B C", L"-", 0},
        {"the first project onto the root", {L"drag 6001 Root/P1 Root"}, unchanged, L"-", 0},
        {"a project outside, answered yes", {L"drag 6001 Root/P1 outside", L"answer yes"}, L"P2 D", L"P1", 1},
        {"onto another project's operation", {L"drag 6001 Root/P1/C Root/P2/D"}, unchanged, L"-", 0},
        {"onto another project", {L"drag 6001 Root/P1/C Root/P2"}, unchanged, L"-", 0},
        {"a project onto an operation", {L"drag 6001 Root/P2 Root/P1/A"}, unchanged, L"-", 0},
        {"the root onto a project", {L"drag 6001 Root Root/P2"}, unchanged, L"-", 0},
        {"the root outside", {L"drag 6001 Root outside"}, unchanged, L"-", 0},
        {"two steps", {L"drag 6001 Root/P1/C Root/P1", L"drag 6001 Root/P2 Root"}, L"P2 D P1 C A B", L"-", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a new page and a refilled list, so no case depends on the one
        // before.
        SlotPage& page = Make<SlotPage>();
        Open(page, projects);
        ASSERT_EQ(Run(c.lines), L"");
        EXPECT_EQ(Listed(), c.listed);
        EXPECT_EQ(Shown(page.tree), Listed()) << "the tree shows the list's order";
        EXPECT_EQ(NameOf(page.projectsSlot), c.slot);
        // The fixture has only projects and reliefs, and neither may end up in the slot for
        // vectors.
        EXPECT_EQ(page.vectorsSlot, nullptr);
        // Only an operation leaving the list is broadcast; moves within it are silent.
        ASSERT_EQ(static_cast<int>(hints.size()), c.broadcasts);
        for (const Hint& h : hints) {
            EXPECT_EQ(h.sender, nullptr);
            EXPECT_EQ(h.hint, 0);
            EXPECT_EQ(h.object, nullptr);
        }
        // An answer left in the queue would mean that the drop never asked its question.
        EXPECT_EQ(lines.Remaining(), 0);
        EXPECT_TRUE(lines.failures.empty());
    }
}

TEST_F(OperationsTreeTest, EveryStepOfASessionKeepsTheListInTheTreesOrder)
{
    SlotPage& page = Make<SlotPage>();
    Open(page, projects);
    // The steps build on each other. From P1 A B C P2 D the list becomes P1 B A C P2 D, then P2 D
    // P1 B A C, then P2 D P1 C B A. The fourth step changes nothing, as P1 already follows P2; the
    // fifth gives P2 D P1 C A B, the sixth again nothing, and the last P1 C A B P2 D.
    const std::vector<std::wstring> steps = {
        L"drag 6001 Root/P1/A Root/P1/B", L"drag 6001 Root/P2 Root",        L"drag 6001 Root/P1/C Root/P1",
        L"drag 6001 Root/P1 Root/P2",     L"drag 6001 Root/P1/B Root/P1/A", L"drag 6001 Root/P2/D Root/P2",
        L"drag 6001 Root/P2 Root/P1",
    };
    for (const std::wstring& step : steps) {
        SCOPED_TRACE(Utf8Of(step));
        ASSERT_EQ(Run({step}), L"");
        // The comparison is made after every step, so a list and tree that drift apart and later
        // happen to agree are still caught.
        EXPECT_EQ(Shown(page.tree), Listed());
    }
    EXPECT_EQ(Listed(), L"P1 C A B P2 D");
}

TEST_F(OperationsTreeTest, TheSlotKeepsOnlyTheLastOperationDroppedOutside)
{
    SlotPage& page = Make<SlotPage>();
    Open(page, projects);
    // The first is freed when the second comes: the sanitiser sees the first neither leaked nor used again.
    ASSERT_EQ(Run({L"drag 6001 Root/P1/A outside", L"answer yes"}), L"");
    EXPECT_EQ(NameOf(page.projectsSlot), L"A");
    ASSERT_EQ(Run({L"drag 6001 Root/P1/B outside", L"answer yes"}), L"");
    EXPECT_EQ(NameOf(page.projectsSlot), L"B");
    EXPECT_EQ(Listed(), L"P1 C P2 D");
    // One broadcast for each of the two drops.
    EXPECT_EQ(hints.size(), 2u);
    // The caret moved to the deleted item's previous sibling, else its next one.
    EXPECT_EQ(page.tree.GetSelectedItem(), items[L"C"]);
    // A project's only operation: the root becomes the caret.
    ASSERT_EQ(Run({L"drag 6001 Root/P2/D outside", L"answer yes"}), L"");
    EXPECT_EQ(page.tree.GetSelectedItem(), items[L"Root"]);
    EXPECT_EQ(NameOf(page.projectsSlot), L"D");
    // P2 stays in the list and the tree although it has no operations left.
    EXPECT_EQ(Listed(), L"P1 C P2");
    EXPECT_EQ(Shown(page.tree), Listed());
}

TEST_F(OperationsTreeTest, RasterToVectorOperationsGoToTheVectorsSlotAndFirstAfterTheirProject)
{
    // P1 is first in the table, so the list has a project in front of the two raster to vector
    // operations, which stand under a root of their own.
    const std::vector<Entry> vectors = {
        {L"P1", ROP_WORKSPACE, nullptr},
        {L"Root", 0, nullptr},
        {L"R1", ROP_RASTER_TO_VECTOR, L"Root"},
        {L"R2", ROP_RASTER_TO_VECTOR, L"Root"},
    };
    SlotPage& page = Make<SlotPage>();
    Open(page, vectors);
    // P1 stands in the tree but not under the root: the page's projects are in the other tree.
    page.tree.DeleteItem(items[L"P1"]);
    ASSERT_EQ(Run({L"drag 6001 Root/R2 Root"}), L"");
    // Dropped on the root, R2 comes before the other operation of its tree but stays behind P1.
    // The front of the tree is thus not the front of the list.
    EXPECT_EQ(Listed(), L"P1 R2 R1");
    EXPECT_EQ(Shown(page.tree), L"R2 R1");
    ASSERT_EQ(Run({L"drag 6001 Root/R1 outside", L"answer yes"}), L"");
    EXPECT_EQ(NameOf(page.vectorsSlot), L"R1");
    EXPECT_EQ(page.projectsSlot, nullptr);
    // R1 has left the list for its slot; P1, which this tree does not show, is untouched.
    EXPECT_EQ(Listed(), L"P1 R2");
}

TEST_F(OperationsTreeTest, WithoutASlotTheDropOutsideChangesNothing)
{
    struct Case {
        const char* what;
        bool slots;
    };
    // In the first case the parent has the slot interface but answers null; in the second it does
    // not have the interface at all. Both must end the same way.
    const Case cases[] = {{"a parent that offers no slot", true}, {"a parent without slots", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SlotPage* withSlots = nullptr;
        TreePage* plain = nullptr;
        if (c.slots) {
            withSlots = &Make<SlotPage>();
            // This has to be set before the drag, since the page is asked for its slot during the
            // drop.
            withSlots->answers = false;
        } else {
            plain = &Make<TreePage>();
        }
        TreePage& page = c.slots ? *withSlots : *plain;
        Open(page, projects);
        ASSERT_EQ(Run({L"drag 6001 Root/P1/B outside", L"answer yes"}), L"");
        EXPECT_EQ(Listed(), L"P1 A B C P2 D");
        EXPECT_EQ(Shown(page.tree), Listed());
        EXPECT_TRUE(hints.empty());
        // The question is still asked and answered yes; it is the lack of a slot that keeps the
        // operation in place.
        EXPECT_EQ(lines.printed, std::vector<std::wstring>{L"message: Okay to Delete ?"});
        if (withSlots != nullptr) {
            EXPECT_EQ(withSlots->projectsSlot, nullptr);
        }
        Close();
    }
}

TEST_F(OperationsTreeTest, AnOperationLeavingTheListStopsBeingCurrent)
{
    struct Case {
        const char* what;
        const wchar_t* current;
        const wchar_t* dropped;
        const wchar_t* currentAfter;
    };
    // A is never dragged itself in the second case: dropping P1 takes its operations along, so A
    // must stop being current too. In the third case D belongs to P2 and stays current while B
    // leaves.
    const Case cases[] = {
        {"the dropped operation", L"B", L"Root/P1/B", L"-"},
        {"an operation of a dropped project", L"A", L"Root/P1", L"-"},
        {"another operation", L"D", L"Root/P1/B", L"D"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SlotPage& page = Make<SlotPage>();
        Open(page, projects);
        CKestrovaCmdHandler* handler = CKestrovaCmdHandler::GetInstance();
        ASSERT_EQ(handler->SetCurrentOperation(ops[c.current]), 0);
        ASSERT_EQ(Run({L"drag 6001 " + std::wstring(c.dropped) + L" outside", L"answer yes"}), L"");
        EXPECT_EQ(NameOf(handler->GetCurrentOperation()), c.currentAfter);
        // The third case leaves D current, so this is reset before the page and its operations go.
        handler->SetCurrentOperation(nullptr);
        Close();
    }
}

TEST_F(OperationsTreeTest, OnlyOneSelectedItemOtherThanTheRootCanBeDragged)
{
    // All cases share one page, so each plain click has to replace the selection left by the case
    // before.
    SlotPage& page = Make<SlotPage>();
    Open(page, projects);
    CRopsTreeCtrlEx& tree = page.tree;
    struct Case {
        const char* what;
        std::vector<std::wstring> select;
        const wchar_t* item;
        BOOL draggable;
    };
    // In the last case the click with ctrl adds B to the selected A. B could be dragged alone but
    // is refused as one of two.
    const Case cases[] = {
        {"an operation alone", {L"mouse 6001 down Root/P1/A", L"mouse 6001 up Root/P1/A"}, L"A", TRUE},
        {"a project alone", {L"mouse 6001 down Root/P1", L"mouse 6001 up Root/P1"}, L"P1", TRUE},
        {"the root alone", {L"mouse 6001 down Root", L"mouse 6001 up Root"}, L"Root", FALSE},
        {"one of two",
         {L"mouse 6001 down Root/P1/A", L"mouse 6001 up Root/P1/A", L"mouse 6001 down Root/P1/B ctrl",
          L"mouse 6001 up Root/P1/B ctrl"},
         L"B",
         FALSE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(Run(c.select), L"");
        // The tree is asked directly, with no drag started, so this tests the rule itself and not
        // a drop that had no effect.
        EXPECT_EQ(tree.CanDragItem(items[c.item]), c.draggable);
    }
    EXPECT_STREQ(tree.GetRuntimeClass()->m_lpszClassName, "CRopsTreeCtrlEx");
}

TEST_F(OperationsTreeTest, ToolTipsShowTheDisplayTextOverALabelOnly)
{
    tip_test::VirtualTime virtualTime;
    SlotPage& page = Make<SlotPage>();
    Open(page, projects);
    page.tree.EnableToolTips(TRUE);
    RECT label{};
    // TRUE asks for the rectangle of the text alone and not of the whole row, so label.right is
    // where the label ends.
    page.tree.GetItemRect(items[L"A"], &label, TRUE);
    const int y = (label.top + label.bottom) / 2;
    // A point on the same row, 30 pixels past the end of the label.
    const std::wstring blank = std::to_wstring(label.right + 30) + L" " + std::to_wstring(y);
    struct Case {
        const char* what;
        std::wstring line;
        std::wstring printed;
    };
    const Case cases[] = {
        {"over a label", L"hover 6001 Root/P1/A", L"tooltip: " + std::wstring(ops[L"A"]->GetDisplayText())},
        {"over a project's label", L"hover 6001 Root/P2", L"tooltip: P2"},
        {"on the row's blank part", L"hover 6001 " + blank, L"tooltip: none"},
        {"below every item", L"hover 6001 20 270", L"tooltip: none"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        lines.printed.clear();
        // The pointer first goes to a spot below the items, so each hover starts from outside any
        // label and not from the place of the case before.
        ASSERT_EQ(Run({L"mouse 6001 move 200 270", c.line}), L"");
        ASSERT_FALSE(lines.printed.empty());
        EXPECT_EQ(lines.printed.back(), c.printed);
    }
    // A text of more than 100 characters shows what fits the tip's field: 79 characters.
    std::wcsncpy(ops[L"D"]->relief->imagePath, std::wstring(100, L'y').c_str(), ROP_NAME_CHARS - 1);
    const std::wstring display = std::wstring(ops[L"D"]->GetDisplayText());
    // This makes sure that the text really is too long, as otherwise the cut at 79 would not be
    // tested.
    ASSERT_GT(display.size(), 100u);
    lines.printed.clear();
    ASSERT_EQ(Run({L"mouse 6001 move 200 270", L"hover 6001 Root/P2/D"}), L"");
    ASSERT_FALSE(lines.printed.empty());
    // The tip's own field has room for 80 characters, one of them the closing NUL.
    EXPECT_EQ(lines.printed.back(), L"tooltip: " + display.substr(0, 79));
}

TEST_F(OperationsTreeTest, TheTipsTextFitsItsFieldWideAndNarrow)
{
    SlotPage& page = Make<SlotPage>();
    Open(page, projects);
    // A path of 100 characters with a two-byte character where the narrow field ends.
    Rop* a = ops[L"A"];
    const std::wstring display0 = std::wstring(a->GetDisplayText());
    std::wstring path(100, L'x');
    // Until now the path is the single character "A", so everything in the display text but its
    // last character comes before the path.
    const std::size_t prefix = display0.size() - 1; // the display text ends with the path ("A")
    // The index is chosen so that the accented letter falls at position 78 of the whole display
    // text: the prefix fills positions 0 to prefix - 1 and the path goes on from there.
    path[78 - prefix] = L'\u00e9';
    std::wcsncpy(a->relief->imagePath, path.c_str(), ROP_NAME_CHARS - 1);
    const std::wstring display = std::wstring(a->GetDisplayText());
    ASSERT_GT(display.size(), 100u);
    ASSERT_EQ(display[78], L'\u00e9');
    // The control serves only to put a real window handle into the notifications, which the test
    // sends itself.
    CToolTipCtrl tip;
    ASSERT_TRUE(tip.Create(&page));
    RECT label{}, rootLabel{};
    page.tree.GetItemRect(items[L"A"], &label, TRUE);
    page.tree.GetItemRect(items[L"Root"], &rootLabel, TRUE);
    const int y = (label.top + label.bottom) / 2;
    auto at = [](int x, int y) { return std::to_wstring(x) + L" " + std::to_wstring(y); };
    struct Case {
        const char* what;
        std::wstring point;
        bool narrow;
        std::wstring text; // "junk": the notification was left unanswered
    };
    // In the narrow text the 78 characters before the accented letter take bytes 0 to 77. The
    // letter needs bytes 78 and 79, but byte 79 must hold the NUL, so it is dropped whole. The
    // root's label is answered with an empty text because it has no operation, while a point off
    // every item is not answered at all.
    const Case cases[] = {
        {"a label, wide", at(label.left + 2, y), false, display.substr(0, 79)},
        // 78 bytes: the two-byte character would end past the 79th.
        {"a label, narrow", at(label.left + 2, y), true, display.substr(0, 78)},
        {"the row's blank part", at(label.right + 30, y), false, L""},
        {"the root's label", at(rootLabel.left + 2, (rootLabel.top + rootLabel.bottom) / 2), true, L""},
        {"off every item", at(20, 270), false, L"junk"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The notification carries no position, so the pointer has to be on the spot before it is
        // sent.
        ASSERT_EQ(Run({L"mouse 6001 move " + c.point}), L"");
        std::wstring got;
        if (c.narrow) {
            NMTTDISPINFOA info{};
            info.hdr = NMHDR{tip.GetSafeHwnd(), 0, TTN_NEEDTEXTA};
            // The text put in beforehand tells a notification that was not answered from one
            // answered with an empty text.
            std::strcpy(info.szText, "junk");
            info.lpszText = info.szText;
            // hinst is the member that follows szText, so a text running past its field would
            // change this mark.
            info.hinst = reinterpret_cast<HINSTANCE>(0x5A5A);
            page.tree.SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&info));
            EXPECT_EQ(info.hinst, reinterpret_cast<HINSTANCE>(0x5A5A)) << "nothing written past the field";
            // The search for the NUL is limited to the field, so a text without an end is reported
            // and not read beyond the array.
            const char* end = static_cast<const char*>(std::memchr(info.szText, 0, sizeof info.szText));
            ASSERT_NE(end, nullptr);
            // The conversion back from UTF-8 fails on half a character, so it also checks where
            // the text was cut.
            ASSERT_TRUE(WideFromUtf8(std::string_view(info.szText, static_cast<std::size_t>(end - info.szText)), got))
                << "whole characters only";
        } else {
            NMTTDISPINFOW info{};
            info.hdr = NMHDR{tip.GetSafeHwnd(), 0, TTN_NEEDTEXTW};
            std::wcscpy(info.szText, L"junk");
            info.lpszText = info.szText;
            info.hinst = reinterpret_cast<HINSTANCE>(0x5A5A);
            page.tree.SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&info));
            EXPECT_EQ(info.hinst, reinterpret_cast<HINSTANCE>(0x5A5A)) << "nothing written past the field";
            // The field has 80 wide characters; one of them must be the NUL before the text is
            // taken as a string below.
            ASSERT_NE(std::wmemchr(info.szText, 0, 80), nullptr);
            got = info.szText;
        }
        EXPECT_EQ(got, c.text);
    }
    // The tip was created with the page as its parent, so it is destroyed while the page still
    // exists.
    tip.DestroyWindow();
}
