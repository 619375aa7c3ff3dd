// The standard controls as a table: a control, a user action, the
// notifications its parent gets in order, the state after.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/win32/windows.h"
#include "window_support.h"

using win32_test::NotificationLog;
using win32_test::Pump;
using win32_test::WindowText;

namespace {

// Drives the standard Win32 controls through messages and checks what their parent hears and what
// state they end in. The first test runs a table of rows: each row's control is created, prepared
// if need be, given one posted action, pumped, and compared with the expected log lines and state.
// The later tests look closer at radio groups, action queries, lists, ranges and edit text. They
// all create their controls through the fixture's Control as children of m_parent, and read one
// shared NotificationLog, so anything logged by the set-up must be cleared before the action under
// test.
struct ControlCase {
    const char* name;
    LPCWSTR className;
    DWORD style;
    // May be null, as the loop tests it before the call. The other two functions are called
    // without a test, so each row must set them: calling an empty std::function throws.
    std::function<void(HWND)> prepare;      // sets the control up before the action
    std::function<void(HWND)> act;          // posts the user action
    // Compared as a whole, so order, count and the number after each name all matter. An empty
    // list demands that the parent hears nothing. For command notifications the number is the
    // control's id, 100; for scroll messages it is the position.
    std::vector<std::string> notifications; // what the parent hears, in order
    std::function<void(HWND)> check;        // the state after
};

// Serves combo and list boxes alike, because CB_ADDSTRING and LB_ADDSTRING both take the text in
// lParam. Without a sort style the entries keep this order, and the tests count on it: Create is
// 0, Unite 1, Subtract 2 and Intersect 3.
void AddEntries(HWND control, UINT message)
{
    for (LPCWSTR text : {L"Create", L"Unite", L"Subtract", L"Intersect"})
        SendMessageW(control, message, 0, reinterpret_cast<LPARAM>(text));
}

class ControlsTest : public win32_test::NotifyingParentTest {
protected:
    // Each control is 20 pixels high, so a test that needs several side by side passes values of y
    // at least 20 apart to keep them from overlapping.
    HWND Control(LPCWSTR className, DWORD style, int id, int y = 10)
    {
        // For a child window the menu parameter carries the control id. The id is widened to
        // pointer size first so that the cast to HMENU is well formed on 64-bit builds.
        return CreateWindowExW(0, className, nullptr, style | WS_CHILD | WS_VISIBLE, 10, y, 100, 20, m_parent,
                               reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), nullptr, nullptr);
    }
};

} // namespace

TEST_F(ControlsTest, UserActionsGiveTheirNotificationsInOrder)
{
    // Some rows pin down limits. With a text limit of 3, "12345" is cut to "123" and adds
    // EN_MAXTEXT. The vertical slider runs from -20 to 0, so sliding to 5 ends at 0. The spin
    // without a range of its own counts down when spun up, from 50 to 49. The spin with range 0 to
    // 10 still reports a delta of -1 at 0, but its position stays 0.
    const ControlCase cases[] = {
        {"edit set",
         WC_EDIT,
         ES_AUTOHSCROLL,
         nullptr,
         [](HWND c) { PostUserText(c, L"2.5"); },
         {"EN_SETFOCUS 100", "EN_UPDATE 100", "EN_CHANGE 100", "EN_KILLFOCUS 100"},
         [](HWND c) {
             EXPECT_EQ(WindowText(c), L"2.5");
             // Text entered as a user action marks the edit as modified.
             EXPECT_EQ(SendMessageW(c, EM_GETMODIFY, 0, 0), TRUE);
             // The loop removed the focus before the action. The edit takes it for the input and
             // gives it up again, which is why EN_SETFOCUS and EN_KILLFOCUS frame the row's list.
             EXPECT_EQ(GetFocus(), nullptr);
         }},
        {"edit set past its limit",
         WC_EDIT,
         0,
         [](HWND c) { SendMessageW(c, EM_LIMITTEXT, 3, 0); },
         [](HWND c) { PostUserText(c, L"12345"); },
         {"EN_SETFOCUS 100", "EN_UPDATE 100", "EN_CHANGE 100", "EN_MAXTEXT 100", "EN_KILLFOCUS 100"},
         [](HWND c) { EXPECT_EQ(WindowText(c), L"123"); }},
        {"push button click",
         WC_BUTTON,
         BS_PUSHBUTTON,
         nullptr,
         [](HWND c) { PostUserAction(c, UA_CLICK, 0); },
         {"BN_CLICKED 100"},
         [](HWND c) { EXPECT_EQ(GetFocus(), c); }},
        {"check box check",
         WC_BUTTON,
         BS_AUTOCHECKBOX,
         nullptr,
         [](HWND c) { PostUserAction(c, UA_CHECK, 0); },
         {"BN_CLICKED 100"},
         [](HWND c) { EXPECT_EQ(SendMessageW(c, BM_GETCHECK, 0, 0), BST_CHECKED); }},
        {"check box already checked",
         WC_BUTTON,
         BS_AUTOCHECKBOX,
         [](HWND c) { SendMessageW(c, BM_SETCHECK, BST_CHECKED, 0); },
         [](HWND c) { PostUserAction(c, UA_CHECK, 0); },
         {},
         [](HWND c) { EXPECT_EQ(SendMessageW(c, BM_GETCHECK, 0, 0), BST_CHECKED); }},
        {"check box uncheck",
         WC_BUTTON,
         BS_AUTOCHECKBOX,
         [](HWND c) { SendMessageW(c, BM_SETCHECK, BST_CHECKED, 0); },
         [](HWND c) { PostUserAction(c, UA_UNCHECK, 0); },
         {"BN_CLICKED 100"},
         [](HWND c) { EXPECT_EQ(SendMessageW(c, BM_GETCHECK, 0, 0), BST_UNCHECKED); }},
        {"combo choose",
         WC_COMBOBOX,
         CBS_DROPDOWN,
         [](HWND c) { AddEntries(c, CB_ADDSTRING); },
         [](HWND c) { PostUserAction(c, UA_CHOOSE, 2); },
         {"CBN_SETFOCUS 100", "CBN_DROPDOWN 100", "CBN_SELCHANGE 100", "CBN_CLOSEUP 100", "CBN_SELENDOK 100"},
         [](HWND c) {
             EXPECT_EQ(SendMessageW(c, CB_GETCURSEL, 0, 0), 2);
             // Choosing an entry also copies its text into the combo's edit field.
             EXPECT_EQ(WindowText(c), L"Subtract");
         }},
        {"combo typed text",
         WC_COMBOBOX,
         CBS_DROPDOWN,
         [](HWND c) {
             AddEntries(c, CB_ADDSTRING);
             // Selects Unite beforehand, so that the check proves typing drops the selection even
             // when the typed text equals the selected entry.
             SendMessageW(c, CB_SETCURSEL, 1, 0);
         },
         [](HWND c) { PostUserText(c, L"Unite"); },
         {"CBN_SETFOCUS 100", "CBN_EDITUPDATE 100", "CBN_EDITCHANGE 100", "CBN_KILLFOCUS 100"},
         [](HWND c) {
             EXPECT_EQ(SendMessageW(c, CB_GETCURSEL, 0, 0), CB_ERR); // typed text selects no entry
             EXPECT_EQ(WindowText(c), L"Unite");
         }},
        {"list box choose",
         WC_LISTBOX,
         LBS_NOTIFY,
         [](HWND c) { AddEntries(c, LB_ADDSTRING); },
         [](HWND c) { PostUserAction(c, UA_CHOOSE, 3); },
         {"LBN_SETFOCUS 100", "LBN_SELCHANGE 100"},
         [](HWND c) { EXPECT_EQ(SendMessageW(c, LB_GETCURSEL, 0, 0), 3); }},
        {"list box without notify",
         WC_LISTBOX,
         0,
         [](HWND c) { AddEntries(c, LB_ADDSTRING); },
         [](HWND c) { PostUserAction(c, UA_CHOOSE, 0); },
         {},
         [](HWND c) { EXPECT_EQ(SendMessageW(c, LB_GETCURSEL, 0, 0), 0); }},
        {"slider slide",
         TRACKBAR_CLASS,
         TBS_AUTOTICKS,
         [](HWND c) { SendMessageW(c, TBM_SETRANGE, TRUE, MAKELPARAM(0, 20)); },
         [](HWND c) { PostUserAction(c, UA_SLIDE, 7); },
         {"WM_HSCROLL TB_THUMBTRACK 7", "WM_HSCROLL TB_THUMBPOSITION 7", "WM_HSCROLL TB_ENDTRACK 0",
          "NM_RELEASEDCAPTURE 100"},
         [](HWND c) { EXPECT_EQ(SendMessageW(c, TBM_GETPOS, 0, 0), 7); }},
        {"vertical slider past its end",
         TRACKBAR_CLASS,
         TBS_VERT,
         [](HWND c) { SendMessageW(c, TBM_SETRANGE, TRUE, MAKELPARAM(static_cast<WORD>(-20), 0)); },
         [](HWND c) { PostUserAction(c, UA_SLIDE, 5); },
         {"WM_VSCROLL TB_THUMBTRACK 0", "WM_VSCROLL TB_THUMBPOSITION 0", "WM_VSCROLL TB_ENDTRACK 0",
          "NM_RELEASEDCAPTURE 100"},
         [](HWND c) { EXPECT_EQ(SendMessageW(c, TBM_GETPOS, 0, 0), 0); }},
        {"spin up with the standard range",
         UPDOWN_CLASS,
         0,
         [](HWND c) { SendMessageW(c, UDM_SETPOS, 0, 50); },
         [](HWND c) { PostUserAction(c, UA_SPIN_UP, 0); },
         {"UDN_DELTAPOS 100 -1", "WM_VSCROLL TB_THUMBPOSITION 49", "WM_VSCROLL TB_ENDTRACK 49"},
         [](HWND c) { EXPECT_EQ(LOWORD(SendMessageW(c, UDM_GETPOS, 0, 0)), 49); }},
        {"spin down with a rising range",
         UPDOWN_CLASS,
         0,
         [](HWND c) { SendMessageW(c, UDM_SETRANGE32, 0, 10); },
         [](HWND c) { PostUserAction(c, UA_SPIN_DOWN, 0); },
         {"UDN_DELTAPOS 100 -1", "WM_VSCROLL TB_THUMBPOSITION 0", "WM_VSCROLL TB_ENDTRACK 0"},
         [](HWND c) { EXPECT_EQ(SendMessageW(c, UDM_GETPOS32, 0, 0), 0); }},
        {"tab click",
         WC_TABCONTROL,
         0,
         [](HWND c) {
             for (LPCWSTR caption : {L"Image Edits", L"Parameter Edits"}) {
                 // The text pointer is not const because the same structure also serves for
                 // reading captions back; inserting only reads from it.
                 TCITEMW item{TCIF_TEXT, 0, 0, const_cast<LPWSTR>(caption), 0, 0, 0};
                 // Index 9 lies past the end, so each insertion appends: Image Edits becomes tab 0
                 // and Parameter Edits tab 1. The first one inserted is the current tab, which
                 // makes selecting tab 1 a real change.
                 SendMessageW(c, TCM_INSERTITEMW, 9, reinterpret_cast<LPARAM>(&item));
             }
         },
         [](HWND c) { PostUserAction(c, UA_SELECT_TAB, 1); },
         {"TCN_SELCHANGING 100", "TCN_SELCHANGE 100"},
         [](HWND c) { EXPECT_EQ(SendMessageW(c, TCM_GETCURSEL, 0, 0), 1); }},
    };
    for (const ControlCase& c : cases) {
        // Names the row in every failure message, since all rows fail at the same source lines.
        SCOPED_TRACE(c.name);
        HWND control = Control(c.className, c.style, 100);
        ASSERT_NE(control, nullptr);
        if (c.prepare) c.prepare(control);
        // Handles whatever creation and preparation left in the queue; otherwise it would be
        // pumped together with the action and could end up in the compared log.
        Pump();
        // Gives each row the same start, without focus. The focus notifications in the lists
        // depend on it.
        SetFocus(nullptr);
        // Has to come after the pump and the focus change, because both can make the control
        // notify its parent.
        NotificationLog::Clear();
        c.act(control);
        // The action was only posted, so nothing has happened to the control until the queue is
        // pumped.
        Pump();
        EXPECT_EQ(NotificationLog::Lines(), c.notifications);
        c.check(control);
        // Comes last because the check still queries the control. It frees id 100 and the same
        // spot for the next row.
        DestroyWindow(control);
    }
}

TEST_F(ControlsTest, ARadioGroupKeepsOneChecked)
{
    // WS_GROUP opens a group that lasts until the next control with that style, so this button and
    // the following one belong together.
    HWND off = Control(WC_BUTTON, BS_AUTORADIOBUTTON | WS_GROUP, 6042, 10);
    HWND on = Control(WC_BUTTON, BS_AUTORADIOBUTTON, 6043, 30);
    HWND other = Control(WC_BUTTON, BS_AUTORADIOBUTTON | WS_GROUP, 7000, 50); // the next group
    // BM_SETCHECK changes the state without a click and without telling the parent, so neither of
    // these two calls shows up in the log compared at the end.
    SendMessageW(off, BM_SETCHECK, BST_CHECKED, 0);
    SendMessageW(other, BM_SETCHECK, BST_CHECKED, 0);
    PostUserAction(on, UA_CHECK, 0);
    Pump();
    EXPECT_EQ(SendMessageW(on, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(SendMessageW(off, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_EQ(SendMessageW(other, BM_GETCHECK, 0, 0), BST_CHECKED);
    // Only the newly checked button reports. The one that loses its check does so silently.
    EXPECT_EQ(NotificationLog::Lines(), (std::vector<std::string>{"BN_CLICKED 6043"}));
}

TEST_F(ControlsTest, ControlsAnswerWhetherTheyTakeAnAction)
{
    struct Query {
        LPCWSTR className;
        DWORD style;
        WPARAM action;
        LPARAM argument;
        // Compared exactly, so a control that takes the action must answer 1, not just something
        // other than zero.
        LRESULT takes;
    };
    // The answer depends on style and content as well as class. A radio button can be checked but
    // not unchecked by the user, and a read-only edit refuses text. The combo holds four entries,
    // so index 3 is taken and 4 is not, and a tab control without tabs has no tab 0 to select.
    const Query queries[] = {
        {WC_BUTTON, BS_PUSHBUTTON, UA_CLICK, 0, 1},
        {WC_BUTTON, BS_PUSHBUTTON, UA_CHECK, 0, 0},
        {WC_BUTTON, BS_AUTORADIOBUTTON, UA_CHECK, 0, 1},
        {WC_BUTTON, BS_AUTORADIOBUTTON, UA_UNCHECK, 0, 0},
        {WC_BUTTON, BS_GROUPBOX, UA_CLICK, 0, 0},
        {WC_EDIT, ES_READONLY, UA_SETTEXT, 0, 0},
        {WC_EDIT, 0, UA_SETTEXT, 0, 1},
        {WC_COMBOBOX, CBS_DROPDOWNLIST, UA_SETTEXT, 0, 0},
        {WC_COMBOBOX, CBS_DROPDOWN, UA_CHOOSE, 4, 0},
        {WC_COMBOBOX, CBS_DROPDOWN, UA_CHOOSE, 3, 1},
        {WC_STATIC, 0, UA_CLICK, 0, 0},
        {WC_STATIC, SS_NOTIFY, UA_CLICK, 0, 1},
        {UPDOWN_CLASS, 0, UA_SLIDE, 0, 0},
        {TRACKBAR_CLASS, 0, UA_SLIDE, 0, 1},
        {WC_TABCONTROL, 0, UA_SELECT_TAB, 0, 0},
        {PROGRESS_CLASS, 0, UA_CLICK, 0, 0},
    };
    for (const Query& q : queries) {
        HWND control = Control(q.className, q.style, 100);
        // Compares the characters rather than the pointers. The combo needs its entries before the
        // query, or no index could be chosen.
        if (std::wstring(q.className) == WC_COMBOBOX) AddEntries(control, CB_ADDSTRING);
        // Sent rather than posted, because the answer is the return value. UA_QUERY is combined
        // with the action in wParam. On failure the class name is narrowed character by character,
        // which is enough for these plain ASCII names.
        EXPECT_EQ(SendMessageW(control, WM_USERACTION, q.action | UA_QUERY, q.argument), q.takes)
            << std::string(q.className, q.className + std::wcslen(q.className)) << " " << q.action;
        DestroyWindow(control);
    }
}

TEST_F(ControlsTest, ListsSortFindAndKeepTheirSelection)
{
    // The entries are added as pear, Apple, banana, and sorting without regard to case makes them
    // Apple 0, banana 1, pear 2.
    HWND combo = Control(WC_COMBOBOX, CBS_DROPDOWNLIST | CBS_SORT, 1);
    for (LPCWSTR text : {L"pear", L"Apple", L"banana"})
        SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    // CB_GETLBTEXT is not told the size of the buffer, so it must hold the longest entry and its
    // terminator.
    wchar_t buffer[16];
    SendMessageW(combo, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(buffer));
    EXPECT_STREQ(buffer, L"Apple");
    // A start of -1 searches from the first entry. CB_FINDSTRING matches a prefix in any case, so
    // BAN finds banana at 1, while the exact search below needs the whole text.
    EXPECT_EQ(SendMessageW(combo, CB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(L"BAN")), 1);
    EXPECT_EQ(SendMessageW(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(L"BAN")),
              CB_ERR);
    EXPECT_EQ(SendMessageW(combo, CB_SETCURSEL, 2, 0), 2);
    // CB_INSERTSTRING ignores the sort order and puts cherry at 0, which moves the selected pear
    // from 2 to 3.
    SendMessageW(combo, CB_INSERTSTRING, 0, reinterpret_cast<LPARAM>(L"cherry")); // the selection follows its entry
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 3);
    // Removes the selected entry itself, which leaves nothing selected and the list as cherry,
    // Apple, banana.
    SendMessageW(combo, CB_DELETESTRING, 3, 0);
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), CB_ERR);
    EXPECT_EQ(SendMessageW(combo, CB_SETCURSEL, 10, 0), CB_ERR);
    SetWindowTextW(combo, L"banana"); // a drop-down list shows only entries: the text selects one
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 2);
    SendMessageW(combo, CB_SETITEMDATA, 1, 4711);
    EXPECT_EQ(SendMessageW(combo, CB_GETITEMDATA, 1, 0), 4711);

    HWND list = Control(WC_LISTBOX, LBS_MULTIPLESEL, 2, 40);
    AddEntries(list, LB_ADDSTRING);
    // LB_SETSEL takes the new state in wParam and the index in lParam.
    SendMessageW(list, LB_SETSEL, TRUE, 1);
    SendMessageW(list, LB_SETSEL, TRUE, 3);
    EXPECT_EQ(SendMessageW(list, LB_GETSELCOUNT, 0, 0), 2);
    int selected[4] = {};
    // The 4 is the room in the array. The return value is the number of indices written, here 1
    // and 3 in ascending order.
    EXPECT_EQ(SendMessageW(list, LB_GETSELITEMS, 4, reinterpret_cast<LPARAM>(selected)), 2);
    EXPECT_EQ(selected[1], 3);
    EXPECT_EQ(SendMessageW(list, LB_SETCURSEL, 0, 0), LB_ERR); // not for multiple selection
}

TEST_F(ControlsTest, SlidersSpinsAndTabsKeepTheirRanges)
{
    HWND slider = Control(TRACKBAR_CLASS, TBS_AUTOTICKS, 1);
    SendMessageW(slider, TBM_SETRANGE, FALSE, MAKELPARAM(50, 150));
    EXPECT_EQ(SendMessageW(slider, TBM_GETPOS, 0, 0), 50); // pulled into the range
    SendMessageW(slider, TBM_SETTICFREQ, 10, 0);
    // One tick every 10 from 50 to 150, both ends included: 100 / 10 + 1 = 11.
    EXPECT_EQ(SendMessageW(slider, TBM_GETNUMTICS, 0, 0), 11);
    SendMessageW(slider, TBM_SETPOS, TRUE, 400);
    EXPECT_EQ(SendMessageW(slider, TBM_GETPOS, 0, 0), 150);
    // The call returns the previous page size, which by default is a fifth of the range: 100 / 5 =
    // 20.
    EXPECT_EQ(SendMessageW(slider, TBM_SETPAGESIZE, 0, 5), 20);

    HWND spin = Control(UPDOWN_CLASS, UDS_SETBUDDYINT | UDS_WRAP, 2, 40);
    HWND buddy = Control(WC_EDIT, 0, 3, 70);
    // Must precede the position change below, as UDS_SETBUDDYINT writes the position into the
    // buddy that is set at that time.
    SendMessageW(spin, UDM_SETBUDDY, reinterpret_cast<WPARAM>(buddy), 0);
    SendMessageW(spin, UDM_SETRANGE, 0, MAKELPARAM(5, 1)); // upper 5, lower 1
    EXPECT_EQ(SendMessageW(spin, UDM_GETRANGE, 0, 0), MAKELRESULT(5, 1));
    SendMessageW(spin, UDM_SETPOS, 0, 5);
    EXPECT_EQ(WindowText(buddy), L"5");
    PostUserAction(spin, UA_SPIN_UP, 0); // wraps past the upper end
    Pump();
    EXPECT_EQ(LOWORD(SendMessageW(spin, UDM_GETPOS, 0, 0)), 1);
    EXPECT_EQ(WindowText(buddy), L"1");
    // A nonzero answer to UDN_DELTAPOS stops the change, so the next spin leaves the position at 1
    // instead of moving it to 2.
    NotificationLog::NotifyAnswer(UDN_DELTAPOS) = 1; // the parent refuses the change
    PostUserAction(spin, UA_SPIN_UP, 0);
    Pump();
    EXPECT_EQ(LOWORD(SendMessageW(spin, UDM_GETPOS, 0, 0)), 1);

    HWND tabs = Control(WC_TABCONTROL, 0, 4, 100);
    for (LPCWSTR caption : {L"One", L"Two"}) {
        TCITEMW item{TCIF_TEXT | TCIF_PARAM, 0, 0, const_cast<LPWSTR>(caption), 0, 0, 7};
        SendMessageW(tabs, TCM_INSERTITEMW, 5, reinterpret_cast<LPARAM>(&item));
    }
    EXPECT_EQ(SendMessageW(tabs, TCM_GETCURSEL, 0, 0), 0);
    NotificationLog::NotifyAnswer(TCN_SELCHANGING) = 1; // the parent keeps the current tab
    NotificationLog::Clear();
    // Set after the clear, so the refusal is in force for the action whatever the clear resets.
    NotificationLog::NotifyAnswer(TCN_SELCHANGING) = 1;
    PostUserAction(tabs, UA_SELECT_TAB, 1);
    Pump();
    EXPECT_EQ(SendMessageW(tabs, TCM_GETCURSEL, 0, 0), 0);
    // A refusal at TCN_SELCHANGING ends the matter: no TCN_SELCHANGE follows.
    EXPECT_EQ(NotificationLog::Lines(), (std::vector<std::string>{"TCN_SELCHANGING 4"}));
    wchar_t caption[8];
    // For reading, the text pointer is the destination and the 8 after it is its size in
    // characters.
    TCITEMW read{TCIF_TEXT | TCIF_PARAM, 0, 0, caption, 8, 0, 0};
    SendMessageW(tabs, TCM_GETITEMW, 1, reinterpret_cast<LPARAM>(&read));
    EXPECT_STREQ(caption, L"Two");
    EXPECT_EQ(read.lParam, 7);
    RECT area{0, 0, 200, 100};
    // FALSE turns a window rectangle into the display area below the tabs, and TRUE goes the other
    // way, so the two calls together bring the top back to 0.
    SendMessageW(tabs, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&area));
    EXPECT_EQ(area.top, TAB_ROW_HEIGHT + TAB_DISPLAY_INSET);
    SendMessageW(tabs, TCM_ADJUSTRECT, TRUE, reinterpret_cast<LPARAM>(&area));
    EXPECT_EQ(area.top, 0);
}

TEST_F(ControlsTest, AnEditTakesTypedCharactersAndItsTextWasChangedByAProgram)
{
    HWND edit = Control(WC_EDIT, ES_NUMBER, 9);
    NotificationLog::Clear();
    SetWindowTextW(edit, L"12");
    // Text set by a program is reported at once, without pumping, and without the focus
    // notifications that user input causes.
    EXPECT_EQ(NotificationLog::Lines(), (std::vector<std::string>{"EN_UPDATE 9", "EN_CHANGE 9"}));
    // Puts the caret behind "12", so the typed characters are appended.
    SendMessageW(edit, EM_SETSEL, 2, 2);
    for (WPARAM c : {WPARAM('3'), WPARAM('x'), WPARAM(0x08)}) SendMessageW(edit, WM_CHAR, c, 0);
    EXPECT_EQ(WindowText(edit), L"12"); // 3 typed, x refused by ES_NUMBER, backspace took the 3
    SendMessageW(edit, EM_SETSEL, 0, -1);
    // Both start at 9, a value the edit cannot report here, so the checks show that EM_GETSEL
    // wrote them.
    DWORD start = 9, end = 9;
    SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 0u);
    EXPECT_EQ(end, 2u);
    // The whole text is still selected, so "7" replaces it instead of being inserted.
    SendMessageW(edit, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(L"7"));
    EXPECT_EQ(WindowText(edit), L"7");
}
