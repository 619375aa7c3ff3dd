// Dialogs from templates and the dialog manager's keyboard handling.

#include <gtest/gtest.h>

#include <string>

#include "platform/win32/windows.h"
#include "window_support.h"

using win32_test::NotificationLog;
using win32_test::Pump;
using win32_test::WindowText;

namespace {

// Creates dialogs from templates in memory and checks their layout, focus, keyboard handling and
// access by id. Most tests call Make, which builds a dialog from this table with CountInit as its
// procedure; Press then posts keys and runs them through IsDialogMessageW. The dialog uses the
// window class of NotificationLog, so button presses end up in that shared log. The order of the
// entries matters: it is the order of creation and of the Tab key, and it decides where the radio
// group that starts at 6042 ends.
const DialogItemTemplate everyKind[] = {
    {WC_BUTTON, L"&OK", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, 140, 7, 50, 14, IDOK},
    {WC_BUTTON, L"Cancel", BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, 140, 24, 50, 14, IDCANCEL},
    {WC_BUTTON, L"Invert", BS_AUTOCHECKBOX | WS_TABSTOP | WS_VISIBLE, 0, 7, 7, 60, 10, 1318},
    {WC_BUTTON, L"Filter Off", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP | WS_VISIBLE, 0, 7, 20, 50, 10, 6042},
    {WC_BUTTON, L"Filter On", BS_AUTORADIOBUTTON | WS_VISIBLE, 0, 7, 32, 50, 10, 6043},
    {WC_EDIT, L"0.2", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_GROUP | WS_VISIBLE, 0, 70, 7, 40, 14, 1015},
    {WC_STATIC, L"Relief Height:", SS_LEFT | WS_VISIBLE, 0, 70, 24, 60, 8, 0xFFFF},
    {WC_COMBOBOX, nullptr, CBS_DROPDOWN | WS_TABSTOP | WS_VISIBLE, 0, 70, 36, 60, 60, 1001},
    {WC_LISTBOX, nullptr, LBS_NOTIFY | WS_BORDER | WS_TABSTOP | WS_VISIBLE, 0, 7, 50, 60, 40, 1147},
    {TRACKBAR_CLASS, nullptr, TBS_AUTOTICKS | WS_TABSTOP | WS_VISIBLE, 0, 70, 52, 60, 15, 1676},
    {UPDOWN_CLASS, nullptr, UDS_ARROWKEYS | WS_VISIBLE, 0, 112, 7, 10, 14, 1026},
    {PROGRESS_CLASS, nullptr, WS_BORDER | WS_VISIBLE, 0, 7, 95, 120, 10, 1665},
    {WC_TABCONTROL, nullptr, WS_TABSTOP | WS_VISIBLE, 0, 135, 50, 60, 40, 12320},
};

// The dialog is always 200 by 110 dialog units, and the layout test works out its expected client
// size from these numbers. The count must match the array behind items.
DialogTemplate MakeTemplate(const DialogItemTemplate* items, int count, DWORD style)
{
    return DialogTemplate{4711, style, 0, 10, 10, 200, 110, L"Every Kind", NotificationLog::ClassName(), items, count};
}

constexpr DWORD popupStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;

// Names longer than 63 characters would be cut to fit the buffer with its terminator.
std::wstring ClassOf(HWND window)
{
    wchar_t buffer[64];
    GetClassNameW(window, buffer, 64);
    return buffer;
}

// Holds the last creation parameter, not a count, and is not reset between tests.
INT_PTR countingInit = 0;

// Answering TRUE to WM_INITDIALOG lets the dialog manager put the focus on the first tab stop.
// FALSE for the rest leaves those messages to the default handling.
INT_PTR CountInit(HWND, UINT message, WPARAM, LPARAM lParam)
{
    if (message == WM_INITDIALOG) countingInit = lParam;
    return message == WM_INITDIALOG ? TRUE : FALSE;
}

class DialogTest : public ::testing::Test {
protected:
    void SetUp() override { NotificationLog::Clear(); }
    // The order matters: destroying the dialog can still queue or log something, so the queue is
    // pumped next and the log cleared last. Tests that made no dialog leave m_dialog null.
    void TearDown() override
    {
        if (m_dialog != nullptr) DestroyWindow(m_dialog);
        Pump();
        NotificationLog::Clear();
    }
    HWND Make(DWORD style = popupStyle | WS_VISIBLE)
    {
        // Kept in a member rather than a local, so the template lives at least as long as the
        // dialog made from it.
        m_template = MakeTemplate(everyKind, static_cast<int>(std::size(everyKind)), style);
        // The 77 arrives as lParam of WM_INITDIALOG, where CountInit stores it.
        m_dialog = CreateDialogIndirectParamW(nullptr, &m_template, nullptr, CountInit, 77);
        return m_dialog;
    }
    // Posts a key press to the focus window, as typing it does, and pumps it through the dialog manager.
    void Press(int key, bool shift = false)
    {
        // Chosen once, so the key's release goes to the same window as its press even if the press
        // moves the focus. Without a focus window the dialog gets the keys.
        HWND target = GetFocus() != nullptr ? GetFocus() : m_dialog;
        // Shift goes down before the key and up after it, so the dialog manager finds it held when
        // it handles the key.
        if (shift) PostMessageW(target, WM_KEYDOWN, VK_SHIFT, 0);
        PostMessageW(target, WM_KEYDOWN, static_cast<WPARAM>(key), 0);
        PostMessageW(target, WM_KEYUP, static_cast<WPARAM>(key), 0);
        if (shift) PostMessageW(target, WM_KEYUP, VK_SHIFT, 0);
        MSG msg;
        // A message the dialog manager has taken must not be dispatched as well, or the key would
        // act twice.
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            if (!IsDialogMessageW(m_dialog, &msg)) DispatchMessageW(&msg);
    }
    HWND Item(int id) const { return GetDlgItem(m_dialog, id); }

    DialogTemplate m_template{};
    HWND m_dialog = nullptr;
};

} // namespace

TEST_F(DialogTest, ATemplateGivesControlsWithTheirIdsClassesTextsAndPixelRectangles)
{
    ASSERT_NE(Make(), nullptr);
    EXPECT_EQ(countingInit, 77);
    EXPECT_TRUE(IsWindowVisible(m_dialog));
    EXPECT_EQ(WindowText(m_dialog), L"Every Kind");
    RECT client{};
    GetClientRect(m_dialog, &client);
    EXPECT_EQ(client.right, 300);  // 200 * 6 / 4
    EXPECT_EQ(client.bottom, 179); // 110 * 13 / 8 = 178.75
    int index = 0;
    // Children are visited in the order of creation, so index runs along the template's entries.
    for (HWND child = GetWindow(m_dialog, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT), ++index) {
        // Stops the test before the table is read past its end, should there be more children than
        // entries.
        ASSERT_LT(index, static_cast<int>(std::size(everyKind)));
        const DialogItemTemplate& item = everyKind[index];
        EXPECT_EQ(GetDlgCtrlID(child), item.id) << index;
        EXPECT_EQ(ClassOf(child), item.className) << index;
        EXPECT_EQ(WindowText(child), item.text != nullptr ? item.text : L"") << index;
        RECT rect{};
        GetWindowRect(child, &rect);
        POINT origin{rect.left, rect.top};
        // GetWindowRect answers in screen coordinates, while the template's are relative to the
        // client area.
        ScreenToClient(m_dialog, &origin);
        EXPECT_EQ(origin.x, MulDiv(item.x, 6, 4)) << index;
        EXPECT_EQ(origin.y, MulDiv(item.y, 13, 8)) << index;
        // A size is the distance between two rounded edges, not the rounded size. The check box at
        // y 7 with height 10 runs from pixel 11 to 28 and is 17 high, where 10 units alone would
        // give 16.
        EXPECT_EQ(rect.right - rect.left, MulDiv(item.x + item.cx, 6, 4) - MulDiv(item.x, 6, 4)) << index;
        // A drop-down combo stands as high as its field (the font's cell, a pixel above and below, the edge); the
        // template's height is its dropped list's.
        const bool dropDown = ClassOf(child) == WC_COMBOBOX && (item.style & 0x3) != CBS_SIMPLE;
        EXPECT_EQ(rect.bottom - rect.top, dropDown ? win32_test::StockCellHeight() + 2 + 6
                                                   : MulDiv(item.y + item.cy, 13, 8) - MulDiv(item.y, 13, 8))
            << index;
    }
    // The loop alone would pass with too few children; this catches missing ones.
    EXPECT_EQ(index, static_cast<int>(std::size(everyKind)));
    // The first control with WS_TABSTOP has the focus after WM_INITDIALOG answered TRUE.
    EXPECT_EQ(GetFocus(), Item(IDOK));
    EXPECT_EQ(MulDiv(7, 6, 4), 11); // halves round away from zero
    EXPECT_EQ(MulDiv(-7, 6, 4), -11);
    // Division by zero is answered with -1 instead of a fault.
    EXPECT_EQ(MulDiv(1, 1, 0), -1);
}

// Dialog units come from the dialog's font: a quarter of its letters' average width across, an eighth of its cell
// down. The stock font's are the 6 x 13 the templates were laid out for; a dialog given a font twice as large
// maps the same units to about twice the pixels.
TEST_F(DialogTest, DialogUnitsComeFromTheDialogsFont)
{
    EXPECT_EQ(LOWORD(GetDialogBaseUnits()), 6);
    EXPECT_EQ(HIWORD(GetDialogBaseUnits()), 13);
    RECT stock{0, 0, 200, 80};
    // Without a dialog the stock font's units apply: 200 * 6 / 4 = 300 and 80 * 13 / 8 = 130.
    ASSERT_TRUE(MapDialogRect(nullptr, &stock));
    EXPECT_EQ(stock.right, 300);
    EXPECT_EQ(stock.bottom, 130);

    ASSERT_NE(Make(), nullptr);
    LOGFONTW large{};
    // A negative height asks for the height of the characters, not of the whole cell.
    large.lfHeight = -22;
    HFONT font = CreateFontIndirectW(&large);
    SendMessageW(m_dialog, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    SIZE letters{};
    GetTextExtentPoint32W(dc, L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 52, &letters);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    // The font must be out of the device context before it can be deleted at the end.
    SelectObject(dc, old);
    DeleteDC(dc);
    // The average width of the 52 letters, rounded: the total divided by 26 is twice the average,
    // and adding 1 before halving rounds up. A total of 572 gives 22, then 23 / 2 = 11.
    const int across = (letters.cx / 26 + 1) / 2;
    EXPECT_GE(across, 11);
    RECT mapped{0, 0, 200, 80};
    ASSERT_TRUE(MapDialogRect(m_dialog, &mapped));
    EXPECT_EQ(mapped.right, MulDiv(200, across, 4));
    EXPECT_EQ(mapped.bottom, MulDiv(80, metrics.tmHeight, 8));
    // Takes the font away from the dialog before it is deleted, as the dialog lives on until
    // TearDown.
    SendMessageW(m_dialog, WM_SETFONT, 0, FALSE);
    DeleteObject(font);
}

TEST_F(DialogTest, ATemplateWithAnUnknownControlClassMakesNoDialog)
{
    // One entry of an unknown class is enough to make the whole creation fail.
    const DialogItemTemplate bad[] = {{L"NoSuchControl", nullptr, WS_VISIBLE, 0, 0, 0, 10, 10, 5}};
    const DialogTemplate dialog = MakeTemplate(bad, 1, popupStyle);
    EXPECT_EQ(CreateDialogIndirectParamW(nullptr, &dialog, nullptr, nullptr, 0), nullptr);
    EXPECT_EQ(CreateDialogParamW(nullptr, 4711, nullptr, nullptr, 0), nullptr); // a module without templates
}

TEST_F(DialogTest, TabAndShiftTabWalkTheTabStopsInOrderAndWrap)
{
    Make();
    SetFocus(Item(IDOK));
    // The second radio button, the static text, the up-down and the progress bar have no
    // WS_TABSTOP and are left out. After the tab control the walk wraps to OK.
    const int forward[] = {IDCANCEL, 1318, 6042, 1015, 1001, 1147, 1676, 12320, IDOK};
    for (int id : forward) {
        Press(VK_TAB);
        EXPECT_EQ(GetFocus(), Item(id)) << id;
    }
    Press(VK_TAB, true);
    EXPECT_EQ(GetFocus(), Item(12320));
    EnableWindow(Item(1147), FALSE); // disabled and hidden controls are passed over
    ShowWindow(Item(1676), SW_HIDE);
    // Going back from 12320, the hidden 1676 and the disabled 1147 are skipped, so the focus lands
    // on 1001.
    Press(VK_TAB, true);
    EXPECT_EQ(GetFocus(), Item(1001));
}

TEST_F(DialogTest, ArrowsMoveWithinARadioGroupCheckingAsTheyGo)
{
    Make();
    SetFocus(Item(6042));
    SendMessageW(Item(6042), BM_SETCHECK, BST_CHECKED, 0);
    NotificationLog::Clear();
    // The group runs from 6042 to 6043, because the edit that follows carries WS_GROUP. The arrow
    // moves the focus and clicks the button it reaches, which gives the one logged line.
    Press(VK_DOWN);
    EXPECT_EQ(GetFocus(), Item(6043));
    EXPECT_EQ(SendMessageW(Item(6043), BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(SendMessageW(Item(6042), BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_EQ(NotificationLog::Lines(), (std::vector<std::string>{"BN_CLICKED 6043"}));
    Press(VK_DOWN); // wraps within the group
    EXPECT_EQ(GetFocus(), Item(6042));
    EXPECT_EQ(SendMessageW(Item(6042), BM_GETCHECK, 0, 0), BST_CHECKED);
}

TEST_F(DialogTest, EnterPressesTheDefaultButtonAndEscapeCancels)
{
    Make();
    SetFocus(Item(1015)); // an edit: Enter goes to the default button
    NotificationLog::Clear();
    Press(VK_RETURN);
    Press(VK_ESCAPE);
    EXPECT_EQ(NotificationLog::Lines(), (std::vector<std::string>{"BN_CLICKED 1", "BN_CLICKED 2"}));
    // The low word is the default button's id, and the high word DC_HASDEFID says that there is
    // one.
    EXPECT_EQ(SendMessageW(m_dialog, DM_GETDEFID, 0, 0), MAKELRESULT(IDOK, DC_HASDEFID));
    // Changing the default also swaps the two buttons' styles, as the next checks show.
    SendMessageW(m_dialog, DM_SETDEFID, IDCANCEL, 0);
    EXPECT_EQ(GetWindowLongW(Item(IDCANCEL), GWL_STYLE) & BS_TYPEMASK, static_cast<LONG>(BS_DEFPUSHBUTTON));
    EXPECT_EQ(GetWindowLongW(Item(IDOK), GWL_STYLE) & BS_TYPEMASK, static_cast<LONG>(BS_PUSHBUTTON));
    NotificationLog::Clear();
    Press(VK_RETURN);
    EnableWindow(Item(IDCANCEL), FALSE); // a disabled default button is not pressed
    SetFocus(Item(1015));
    Press(VK_RETURN);
    // The single line comes from the first Enter, pressed while Cancel was still enabled. The
    // second adds nothing.
    EXPECT_EQ(NotificationLog::Lines(), (std::vector<std::string>{"BN_CLICKED 2"}));
}

TEST_F(DialogTest, MessagesForOtherWindowsAreLeftAlone)
{
    Make();
    HWND other = win32_test::MakeRecordingWindow();
    // Built by hand and passed in directly. FALSE means the dialog manager did not handle it and
    // the caller still has to dispatch it.
    MSG msg{other, WM_KEYDOWN, VK_TAB, 0, 0, {}};
    EXPECT_FALSE(IsDialogMessageW(m_dialog, &msg));
    DestroyWindow(other);
}

TEST_F(DialogTest, ClosingADialogPressesItsCancelButton)
{
    Make();
    NotificationLog::Clear();
    SendMessageW(m_dialog, WM_CLOSE, 0, 0);
    // Delivers the button press should it have been posted rather than sent.
    Pump();
    EXPECT_EQ(NotificationLog::Lines(), (std::vector<std::string>{"BN_CLICKED 2"}));
    EXPECT_TRUE(IsWindow(m_dialog)); // ending it is the dialog procedure's business
}

TEST_F(DialogTest, ControlsByIdAndTheirIntegerText)
{
    Make();
    EXPECT_TRUE(SetDlgItemInt(m_dialog, 1015, static_cast<UINT>(-12), TRUE));
    BOOL translated = FALSE;
    EXPECT_EQ(static_cast<int>(GetDlgItemInt(m_dialog, 1015, &translated, TRUE)), -12);
    EXPECT_TRUE(translated);
    // The text is still "-12", so reading it as unsigned fails and reports that through
    // translated, not through the return value.
    GetDlgItemInt(m_dialog, 1015, &translated, FALSE); // no sign without isSigned
    EXPECT_FALSE(translated);
    SetDlgItemTextW(m_dialog, 1015, L" 42 ");
    // Blanks around the number are skipped, whereas the "4x2" below fails as a whole instead of
    // yielding 4.
    EXPECT_EQ(GetDlgItemInt(m_dialog, 1015, &translated, FALSE), 42u);
    EXPECT_TRUE(translated);
    SetDlgItemTextW(m_dialog, 1015, L"4x2");
    GetDlgItemInt(m_dialog, 1015, &translated, TRUE);
    EXPECT_FALSE(translated);
    // The arguments are the first and last id of the group and the one to check; the others in
    // that range are unchecked.
    CheckRadioButton(m_dialog, 6042, 6043, 6043);
    EXPECT_EQ(IsDlgButtonChecked(m_dialog, 6043), static_cast<UINT>(BST_CHECKED));
    EXPECT_EQ(IsDlgButtonChecked(m_dialog, 6042), static_cast<UINT>(BST_UNCHECKED));
    CheckDlgButton(m_dialog, 1318, BST_CHECKED);
    EXPECT_EQ(SendDlgItemMessageW(m_dialog, 1318, BM_GETCHECK, 0, 0), BST_CHECKED);
}
