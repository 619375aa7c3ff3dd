// The list control on its own: columns and items, sub-item texts, deleting with its notifications, selection by
// state and by a click, extended styles, and its picture: header, rows, full-row highlight and grid lines.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/mfc/afxwin.h"
#include "platform/mfc/snap_support.h"

namespace {

// These tests drive a CListCtrl that sits in a dialog and check it from outside. ListDialog
// creates the list while it initialises; the list's WM_NOTIFY messages go through the dialog's
// message map to OnListNotify, which turns each handled one into a string in heard. A test
// therefore clears heard just before the step it examines, then compares the whole sequence.
// ListTest builds and shows the dialog for each test and reads the cells back as one string, while
// the last test compares single pixels of a picture with system colours.
constexpr UINT idListCtrl = 510, idListEdit = 610;

const DialogItemTemplate listItems[] = {{WC_EDIT, L"", ES_LEFT | WS_VISIBLE, 0, 170, 10, 50, 12, idListEdit}};
// The list is not in the template, only the edit field is. The closing 1 counts the entries of
// listItems and has to follow that array.
const DialogTemplate listTemplate{4741, WS_POPUP | WS_CAPTION, 0, 10, 10, 240, 160, L"List Test", nullptr, listItems,
                                  1};

// A dialog holding a report list; it records the list's notifications.
class ListDialog : public CDialog {
public:
    ListDialog() { InitModalIndirect(&listTemplate); }
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        // The id chosen here ties things together: the message map filters on it and the drawing
        // test takes its picture by the same number, 510. The width of 200 leaves free space right
        // of columns that end at 150.
        list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(5, 5, 205, 155), this, idListCtrl);
        return TRUE;
    }
    // TRUE ends the routing of the notification, and FALSE leaves it as unhandled. The value the
    // control itself receives travels separately through result, so it is zeroed first and only
    // LVN_DELETEALLITEMS may raise it.
    BOOL OnListNotify(UINT, NMHDR* header, LRESULT* result)
    {
        *result = 0;
        // The wider NMLISTVIEW fields are read only for item changes and deletions, the codes that
        // carry that structure; the other cases use the code alone.
        const auto* nm = reinterpret_cast<const NMLISTVIEW*>(header);
        switch (header->code) {
        case LVN_ITEMCHANGED:
            // States are written as decimal bits: LVIS_FOCUSED is 1 and LVIS_SELECTED is 2. So
            // "changed 2 0>3" means that row 2 gained both, and "changed 0 2>0" that row 0 lost
            // its selection.
            heard.push_back("changed " + std::to_string(nm->iItem) + " " + std::to_string(nm->uOldState) + ">" +
                            std::to_string(nm->uNewState));
            break;
        case LVN_DELETEITEM: heard.push_back("delete " + std::to_string(nm->iItem)); break;
        case LVN_DELETEALLITEMS:
            // A result of 1 tells the control to skip the LVN_DELETEITEM for each row; with 0 they
            // follow.
            heard.push_back("delete all");
            *result = quietDeleteAll ? 1 : 0;
            break;
        case NM_CLICK: heard.push_back("click"); break;
        case NM_DBLCLK: heard.push_back("double click"); break;
        default: return FALSE;
        }
        return TRUE;
    }
    CListCtrl list;
    std::vector<std::string> heard;
    bool quietDeleteAll = false;
    DECLARE_MESSAGE_MAP()
};

// Every code needs its own entry, here with a range of one id. A case added to the switch in
// OnListNotify stays silent until its code is entered here as well.
BEGIN_MESSAGE_MAP(ListDialog, CDialog)
ON_NOTIFY_EX_RANGE(LVN_ITEMCHANGED, idListCtrl, idListCtrl, OnListNotify)
ON_NOTIFY_EX_RANGE(LVN_DELETEITEM, idListCtrl, idListCtrl, OnListNotify)
ON_NOTIFY_EX_RANGE(LVN_DELETEALLITEMS, idListCtrl, idListCtrl, OnListNotify)
ON_NOTIFY_EX_RANGE(NM_CLICK, idListCtrl, idListCtrl, OnListNotify)
ON_NOTIFY_EX_RANGE(NM_DBLCLK, idListCtrl, idListCtrl, OnListNotify)
END_MESSAGE_MAP()

std::string NarrowCString(const CString& text)
{
    // Each wide character is simply converted to a char, which keeps the text intact only for
    // plain ASCII such as these tests use.
    const std::wstring wide(text.GetString());
    return std::string(wide.begin(), wide.end());
}

class ListTest : public snap_test::ScriptLinesTest {
protected:
    void SetUp() override
    {
        // The base fixture is set up before the dialog exists and torn down after the dialog is
        // destroyed, so TearDown mirrors this order.
        ScriptLinesTest::SetUp();
        ASSERT_TRUE(dialog.CreateIndirect(&listTemplate));
        dialog.ShowWindow(SW_SHOW);
        ScriptRunToQuiescence();
    }
    void TearDown() override
    {
        dialog.DestroyWindow();
        ScriptRunToQuiescence();
        ScriptLinesTest::TearDown();
    }
    // Every row's texts joined with "|", rows with ";".
    std::string Rows()
    {
        // Empty cells still get their separator, so a text in the wrong column shows: with two
        // columns, a row holding only "a" reads "a|", and "|a" if the text had slipped to the
        // second.
        std::string text;
        for (int item = 0; item < list().GetItemCount(); ++item) {
            if (item > 0) text += ";";
            for (int column = 0; column < list().GetColumnCount(); ++column)
                text += (column > 0 ? "|" : "") + NarrowCString(list().GetItemText(item, column));
        }
        return text;
    }
    CListCtrl& list() { return dialog.list; }

    ListDialog dialog;
};

} // namespace

TEST_F(ListTest, ItemsAndSubItemsKeepTheirColumnsAsColumnsAndRowsComeAndGo)
{
    EXPECT_EQ(list().InsertColumn(0, L"Name", LVCFMT_LEFT, 80), 0);
    EXPECT_EQ(list().InsertColumn(1, L"Size", LVCFMT_RIGHT, 50), 1);
    EXPECT_EQ(list().InsertItem(0, L"b"), 0);
    // Inserting at 0 pushes "b" down to row 1, which is why the size set below at row 1 belongs to
    // "b".
    EXPECT_EQ(list().InsertItem(0, L"a"), 0);
    // An index past the end appends.
    EXPECT_EQ(list().InsertItem(9, L"c"), 2);
    EXPECT_TRUE(list().SetItemText(1, 1, L"2 kB"));
    // Rows are 0 to 2 here. Unlike an insertion, setting a text past the end is refused and adds
    // no row.
    EXPECT_FALSE(list().SetItemText(3, 1, L"no such row"));
    EXPECT_EQ(Rows(), "a|;b|2 kB;c|");
    // A column put in front moves the texts with their columns.
    EXPECT_EQ(list().InsertColumn(0, L"Kind", LVCFMT_LEFT, 40), 0);
    EXPECT_EQ(Rows(), "|a|;|b|2 kB;|c|");
    // Removing the front column shifts the others back, so index 1 is "Size" again with its width
    // of 50.
    EXPECT_TRUE(list().DeleteColumn(0));
    EXPECT_EQ(list().GetColumnWidth(1), 50);
    LVCOLUMNW column{};
    wchar_t title[16] = {};
    // The mask names the fields GetColumn fills in; for the text the caller also supplies the
    // buffer and its size.
    column.mask = LVCF_TEXT | LVCF_FMT | LVCF_WIDTH;
    column.pszText = title;
    column.cchTextMax = 16;
    ASSERT_TRUE(list().GetColumn(1, &column));
    EXPECT_EQ(std::wstring(title), L"Size");
    EXPECT_EQ(column.fmt, LVCFMT_RIGHT);
    // A sub-item cannot be inserted as an item; an item's text is cut to the room given, always terminated.
    LVITEMW sub{};
    sub.mask = LVIF_TEXT;
    sub.iSubItem = 1;
    sub.pszText = const_cast<LPWSTR>(L"x");
    EXPECT_EQ(list().InsertItem(&sub), -1);
    // The buffer starts full of question marks, so the terminator found afterwards must have been
    // written by the control. Two places hold "b" and its terminator, and the answer 1 counts the
    // character alone.
    wchar_t two[2] = {L'?', L'?'};
    LVITEMW get{};
    get.pszText = two;
    get.cchTextMax = 2;
    EXPECT_EQ(list().SendMessage(LVM_GETITEMTEXTW, 1, reinterpret_cast<LPARAM>(&get)), 1);
    EXPECT_EQ(std::wstring(two), L"b");
    EXPECT_TRUE(list().SetItemData(2, 77));
    EXPECT_EQ(list().GetItemData(2), 77u);

    dialog.heard.clear();
    EXPECT_TRUE(list().DeleteItem(1));
    EXPECT_EQ(Rows(), "a|;c|");
    EXPECT_TRUE(list().DeleteAllItems());
    EXPECT_EQ(list().GetItemCount(), 0);
    // The first entry comes from DeleteItem(1). DeleteAllItems then announces itself once and
    // names the two remaining rows by the indices 0 and 1, as they stood before the deletion.
    EXPECT_EQ(dialog.heard, (std::vector<std::string>{"delete 1", "delete all", "delete 0", "delete 1"}));
    // A parent that answers the first notification hears no more.
    list().InsertItem(0, L"a");
    list().InsertItem(1, L"b");
    // The four entries of the earlier deletions are still in the log and would spoil the next
    // comparison.
    dialog.heard.clear();
    dialog.quietDeleteAll = true;
    EXPECT_TRUE(list().DeleteAllItems());
    EXPECT_EQ(dialog.heard, std::vector<std::string>{"delete all"});
    EXPECT_EQ(list().GetItemCount(), 0);
}

TEST_F(ListTest, ExtendedStylesAreReplacedOrMaskedAndTheOldOnesAnswered)
{
    EXPECT_EQ(list().GetExtendedStyle(), 0u);
    // SetExtendedStyle replaces the whole set and answers the previous one, which is what lets the
    // drawing test switch from case to case without clearing.
    EXPECT_EQ(list().SetExtendedStyle(LVS_EX_GRIDLINES), 0u);
    // With the raw message wParam is a mask: only the bits named there change. Full-row selection
    // is added while the grid lines stay; further down a mask of the grid lines with value 0
    // removes just those.
    EXPECT_EQ(list().SendMessage(LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT),
              static_cast<LRESULT>(LVS_EX_GRIDLINES));
    EXPECT_EQ(list().GetExtendedStyle(), LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
    EXPECT_EQ(list().SendMessage(LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_GRIDLINES, 0),
              static_cast<LRESULT>(LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT));
    EXPECT_EQ(list().GetExtendedStyle(), LVS_EX_FULLROWSELECT);
}

TEST_F(ListTest, AClickSelectsTheRowUnderItAloneAndBelowTheRowsNothing)
{
    list().InsertColumn(0, L"Name", LVCFMT_LEFT, 100);
    for (const wchar_t* name : {L"a", L"b", L"c"}) list().InsertItem(list().GetItemCount(), name);
    // This selects row 0 without giving it the focus, so its state is 2 and the click later
    // reports "2>0", not "3>0".
    EXPECT_TRUE(list().SetItemState(0, LVIS_SELECTED, LVIS_SELECTED));
    dialog.heard.clear();
    // Row 2 lies LIST_HEADER_HEIGHT + 2 rows down; its middle.
    const int y = LIST_HEADER_HEIGHT + 2 * LIST_ITEM_HEIGHT + LIST_ITEM_HEIGHT / 2;
    list().SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, y));
    // The order matters: the old row is released before the new one is selected and focused, and
    // the click is told last, when the selection is already final.
    EXPECT_EQ(dialog.heard, (std::vector<std::string>{"changed 0 2>0", "changed 2 0>3", "click"}));
    EXPECT_EQ(list().GetSelectedCount(), 1u);
    EXPECT_EQ(list().GetNextItem(-1, LVNI_SELECTED), 2);
    EXPECT_EQ(list().GetNextItem(-1, LVNI_FOCUSED), 2);
    RECT rect{};
    ASSERT_TRUE(list().GetItemRect(2, &rect, LVIR_BOUNDS));
    EXPECT_EQ(rect.top, LIST_HEADER_HEIGHT + 2 * LIST_ITEM_HEIGHT);
    // The row's bounds end with the last column, 100 wide here, and not at the edge of the
    // control.
    EXPECT_EQ(rect.right, 100);
    dialog.heard.clear();
    // Five rows down lies beyond the three that exist. The click still reaches the parent, but row
    // 2 loses selection and focus together, 3>0.
    list().SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, LIST_HEADER_HEIGHT + 5 * LIST_ITEM_HEIGHT));
    EXPECT_EQ(dialog.heard, (std::vector<std::string>{"changed 2 3>0", "click"}));
    EXPECT_EQ(list().GetSelectedCount(), 0u);
}

// On a desktop the second press of a double click comes as WM_LBUTTONDBLCLK (the class asks for double clicks):
// it selects as a press does, and the parent hears of the double click.
TEST_F(ListTest, ADoubleClickSelectsTheRowAndTellsTheParent)
{
    WNDCLASSW info{};
    // Without CS_DBLCLKS in the class Windows would deliver the second press as another
    // WM_LBUTTONDOWN and the path tested below would not be taken.
    ASSERT_TRUE(GetClassInfoW(nullptr, WC_LISTVIEW, &info));
    EXPECT_NE(info.style & CS_DBLCLKS, 0u);
    list().InsertColumn(0, L"Name", LVCFMT_LEFT, 100);
    for (const wchar_t* name : {L"a", L"b"}) list().InsertItem(list().GetItemCount(), name);
    const int y = LIST_HEADER_HEIGHT + LIST_ITEM_HEIGHT + LIST_ITEM_HEIGHT / 2;
    list().SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, y));
    list().SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(20, y));
    // The first press left row 1 in state 3. Taking only the selection away leaves the focus,
    // state 1, so the double click has a change to report: 1>3.
    list().SetItemState(1, 0, LVIS_SELECTED);
    dialog.heard.clear();
    list().SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(20, y));
    EXPECT_EQ(dialog.heard, (std::vector<std::string>{"changed 1 1>3", "click", "double click"}));
    EXPECT_EQ(list().GetNextItem(-1, LVNI_SELECTED), 1);
}

TEST_F(ListTest, TheListDrawsItsHeaderRowsHighlightAndGridLines)
{
    list().InsertColumn(0, L"Regions", LVCFMT_LEFT, 90);
    list().InsertColumn(1, L"Size", LVCFMT_LEFT, 60);
    for (const wchar_t* name : {L"Region", L"Region", L"Region"}) list().InsertItem(list().GetItemCount(), name);
    // Only row 0 gets a second text. Row 1's second cell stays empty, so a pixel taken there shows
    // pure background.
    list().SetItemText(0, 1, L"12");
    const std::vector<int> highlight = snap_test::Rgb(GetSysColor(COLOR_HIGHLIGHT));
    const std::vector<int> window = snap_test::Rgb(GetSysColor(COLOR_WINDOW));
    const std::vector<int> face = snap_test::Rgb(GetSysColor(COLOR_BTNFACE));
    const std::vector<int> shadow = snap_test::Rgb(GetSysColor(COLOR_BTNSHADOW));
    const struct {
        const char* name;
        DWORD extended;
        bool fullRowLit; // the second cell of the selected row highlighted
        bool grid;
    } cases[] = {
        {"plain", 0, false, false},
        {"fullrow", LVS_EX_FULLROWSELECT, true, false},
        {"grid", LVS_EX_GRIDLINES, false, true},
        {"both", LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT, true, true},
    };
    // A standard list view shows the selection in COLOR_HIGHLIGHT only while it has the focus.
    list().SetFocus();
    list().SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        list().SetExtendedStyle(c.extended);
        ScriptRunToQuiescence();
        snap_test::Png png;
        ASSERT_TRUE(snap_test::Snap(L"510", c.name, &png));
        // The header band, its bottom line and the line at the first column's edge; its title drawn.
        EXPECT_EQ(png.At(150, 3), face);
        EXPECT_EQ(png.At(150, LIST_HEADER_HEIGHT - 1), shadow);
        // The first column is 90 wide and covers x 0 to 89, so its edge line is the pixel column
        // 89.
        EXPECT_EQ(png.At(89, 3), shadow);
        bool title = false;
        // The exact glyphs are not compared: one pixel unlike the header's face is enough. The
        // search stops short of the edge line at 89 and of the bottom line, which would otherwise
        // count as text.
        for (int x = LIST_TEXT_PAD; x < 60 && !title; ++x)
            for (int y = 2; y < LIST_HEADER_HEIGHT - 2 && !title; ++y) title = png.At(x, y) != face;
        EXPECT_TRUE(title);
        // Row 1 selected: its first cell lit; its second only with full-row selection.
        const int row1 = LIST_HEADER_HEIGHT + LIST_ITEM_HEIGHT;
        EXPECT_EQ(png.At(2, row1 + 2), highlight);
        EXPECT_EQ(png.At(140, row1 + 2), c.fullRowLit ? highlight : window);
        // Three pixels above row 1 is still inside row 0 and misses a grid line on that row's last
        // pixel line.
        EXPECT_EQ(png.At(2, row1 - 3), window) << "row 0 unlit";
        // Row 0's texts drawn in both cells.
        for (int left : {0, 90}) {
            bool text = false;
            for (int x = left + LIST_TEXT_PAD; x < left + 40 && !text; ++x)
                for (int y = LIST_HEADER_HEIGHT; y < row1 && !text; ++y) text = png.At(x, y) != window;
            EXPECT_TRUE(text) << left;
        }
        // Grid lines under the rows, far below the last row too, and at the columns' edges.
        const int emptyRowLine = LIST_HEADER_HEIGHT + 5 * LIST_ITEM_HEIGHT - 1;
        // This is the last pixel line of the row with index 4, where no item exists; x 120 lies
        // within the second column.
        EXPECT_EQ(png.At(120, emptyRowLine), c.grid ? face : window);
        // The second column spans 90 to 149. Five pixels above the horizontal line, only the
        // vertical one can colour this point.
        EXPECT_EQ(png.At(149, emptyRowLine - 5), c.grid ? face : window);
        EXPECT_EQ(png.At(170, emptyRowLine), window) << "right of the last column";
    }
}
