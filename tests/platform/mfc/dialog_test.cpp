// Dialogs run modally and answered by dialog lines, with their data exchange.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "platform/mfc/afxwin.h"
#include "platform/mfc/snap_support.h"

namespace {

using snap_test::Png;
using snap_test::ReadPng;
using snap_test::Rgb;
using snap_test::TempPng;
using snap_test::Wide;

// The script lines in the tests name controls by these numbers as text, so a change here has to be
// made there as well.
constexpr int idInvert = 1318;
constexpr int idFilterOff = 6042;
constexpr int idFilterOn = 6043;
constexpr int idHeight = 1015;
constexpr int idName = 1016;
constexpr int idDialogUnits = 1001;
constexpr int idShapes = 1147;
constexpr int idSmooth = 1676;
constexpr int idDialogSpin = 1026;
constexpr int idDialogProgress = 1665;
constexpr int idDialogTabs = 12320;
constexpr int idHidden = 1500;
constexpr int idDisabled = 1501;

// Some rectangles are repeated further down: the progress bar's in PictureDialog and the height
// edit's in the template test, so they must change together. WS_GROUP on "Filter Off" and on the
// height edit bounds the radio group that DDX_Radio counts through. The "Hidden" button lacks
// WS_VISIBLE and "Disabled" has WS_DISABLED, for the lines that must be refused.
const DialogItemTemplate everyKind[] = {
    {WC_BUTTON, L"&OK", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, 140, 7, 50, 14, IDOK},
    {WC_BUTTON, L"Cancel", BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, 0, 140, 24, 50, 14, IDCANCEL},
    {WC_BUTTON, L"Invert", BS_AUTOCHECKBOX | WS_TABSTOP | WS_VISIBLE, 0, 7, 7, 60, 10, idInvert},
    {WC_BUTTON, L"Filter Off", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP | WS_VISIBLE, 0, 7, 20, 50, 10, idFilterOff},
    {WC_BUTTON, L"Filter On", BS_AUTORADIOBUTTON | WS_VISIBLE, 0, 7, 32, 50, 10, idFilterOn},
    {WC_EDIT, nullptr, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_GROUP | WS_VISIBLE, 0, 70, 7, 40, 14, idHeight},
    {WC_EDIT, nullptr, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE, 0, 70, 90, 40, 14, idName},
    {WC_STATIC, L"Relief Height:", SS_LEFT | WS_VISIBLE, 0, 70, 24, 60, 8, 0xFFFF},
    {WC_COMBOBOX, nullptr, CBS_DROPDOWN | WS_TABSTOP | WS_VISIBLE, 0, 70, 36, 60, 60, idDialogUnits},
    {WC_LISTBOX, nullptr, LBS_NOTIFY | WS_BORDER | WS_TABSTOP | WS_VISIBLE, 0, 7, 50, 60, 40, idShapes},
    {TRACKBAR_CLASS, nullptr, TBS_AUTOTICKS | WS_TABSTOP | WS_VISIBLE, 0, 70, 52, 60, 15, idSmooth},
    {UPDOWN_CLASS, nullptr, UDS_ARROWKEYS | WS_VISIBLE, 0, 112, 7, 10, 14, idDialogSpin},
    {PROGRESS_CLASS, nullptr, WS_BORDER | WS_VISIBLE, 0, 7, 95, 60, 10, idDialogProgress},
    {WC_TABCONTROL, nullptr, WS_TABSTOP | WS_VISIBLE, 0, 135, 50, 60, 40, idDialogTabs},
    {WC_BUTTON, L"Hidden", BS_PUSHBUTTON | WS_TABSTOP, 0, 140, 95, 50, 14, idHidden},
    {WC_BUTTON, L"Disabled", BS_PUSHBUTTON | WS_TABSTOP | WS_DISABLED | WS_VISIBLE, 0, 140, 110, 50, 14, idDisabled},
};

// The caption is also data for the tests: snap finds the dialog by it, and the quiet limit report
// must contain it.
const DialogTemplate everyKindTemplate{4711,
                                       WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
                                       0,
                                       10,
                                       10,
                                       200,
                                       130,
                                       L"Relief Settings",
                                       nullptr,
                                       everyKind,
                                       static_cast<int>(std::size(everyKind))};

// A dialog whose members are exchanged with every kind of control.
class SettingsDialog : public CDialog {
public:
    // Names the template that DoModal builds the window from. The template is a constant of the
    // file, so it outlives the dialog.
    SettingsDialog() { InitModalIndirect(&everyKindTemplate); }

    // Fills the lists and sets the slider's range before calling the base, whose OnInitDialog
    // writes the members into the controls. The other way round, index 0 would find no entry in
    // the combo box to select.
    BOOL OnInitDialog() override
    {
        auto* units = static_cast<CComboBox*>(GetDlgItem(idDialogUnits));
        units->AddString(L"Millimetres");
        units->AddString(L"Inches");
        auto* shapes = static_cast<CListBox*>(GetDlgItem(idShapes));
        for (LPCWSTR shape : {L"Round", L"Flat", L"Sharp"}) shapes->AddString(shape);
        static_cast<CSliderCtrl*>(GetDlgItem(idSmooth))->SetRange(0, 10);
        initialised = true;
        return CDialog::OnInitDialog();
    }

    // One function for both directions: the exchange object tells whether members go to the
    // controls or come back. The range check directly follows the text exchange of the same edit,
    // since it applies to the control exchanged last.
    void DoDataExchange(CDataExchange* exchange) override
    {
        DDX_Check(exchange, idInvert, invert);
        DDX_Radio(exchange, idFilterOff, filter);
        DDX_Text(exchange, idHeight, height);
        DDV_MinMaxDouble(exchange, height, 0.0, 1000.0);
        DDX_Text(exchange, idName, name);
        DDX_CBIndex(exchange, idDialogUnits, units);
        DDX_LBIndex(exchange, idShapes, shape);
        DDX_Slider(exchange, idSmooth, smooth);
        // Counted at the end, so an exchange cut short by a failed check adds nothing.
        ++exchanges;
    }

    int invert = 0;
    // Index of the checked button within its group, not an id: 0 is "Filter Off" and 1 is "Filter
    // On".
    int filter = 0;
    double height = 0.2;
    CString name = L"Relief";
    int units = 0;
    int shape = 0;
    int smooth = 3;
    int exchanges = 0;
    bool initialised = false;
};

class DialogLinesTest : public snap_test::ScriptLinesTest {};

std::wstring ClassOf(HWND window)
{
    // Starts zeroed, so a failed call gives an empty name. A class name longer than 63 characters
    // would be cut.
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return name;
}

constexpr UINT idCut = 32801;
constexpr UINT idDeep = 32802;
constexpr UINT idGrey = 32803;

// The settings dialog with a half-filled progress bar in colours whose top bytes are not zero, and a pop-up
// menu tracked each time "Invert" is clicked, in the mode the next entry of `modes` names.
class PictureDialog : public SettingsDialog {
public:
    // Prepares the bar for the picture test and notes its place in pixels. The sizes are kept in
    // members because the window is gone when DoModal returns.
    BOOL OnInitDialog() override
    {
        const BOOL result = SettingsDialog::OnInitDialog();
        // The position 50 sent next fills half the bar, which has the standard range of 0 to 100.
        HWND bar = ::GetDlgItem(m_hWnd, idDialogProgress);
        ::SendMessageW(bar, PBM_SETPOS, 50, 0);
        ::SendMessageW(bar, PBM_SETBARCOLOR, 0, 0x330000FF);
        ::SendMessageW(bar, PBM_SETBKCOLOR, 0, 0x4400FF00);
        RECT client{};
        ::GetClientRect(m_hWnd, &client);
        clientSize = {client.right, client.bottom};
        // The progress bar's template rectangle as corners: 7 + 60 = 67 and 95 + 10 = 105.
        // MapDialogRect then turns the dialog units into pixels.
        RECT placed{7, 95, 67, 105};
        ::MapDialogRect(m_hWnd, &placed);
        // Inside the bar's border.
        barClient = RECT{placed.left + 1, placed.top + 1, placed.right - 1, placed.bottom - 1};
        return result;
    }

    // Records menu commands that reach the dialog and, on a click on "Invert", builds and tracks a
    // pop-up menu. The base is called in either case, so OK and Cancel still work.
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        const UINT id = LOWORD(wParam);
        if (id == idCut || id == idDeep) commands.push_back(id);
        // With no mode left a click tracks nothing, so the number of entries in `modes` sets how
        // many menus open.
        if (id == static_cast<UINT>(idInvert) && HIWORD(wParam) == BN_CLICKED && !modes.empty()) {
            HMENU popup = CreatePopupMenu(), inner = CreatePopupMenu();
            // The menu line says "Cut": the "&" and the shortcut after the tab are not part of the
            // name it looks for.
            AppendMenuW(popup, MF_STRING, idCut, L"Cu&t\tCtrl+X");
            AppendMenuW(popup, MF_STRING | MF_GRAYED, idGrey, L"Grey");
            AppendMenuW(inner, MF_STRING, idDeep, L"Deep");
            // The inner menu now belongs to the outer one, so the single DestroyMenu below frees
            // both.
            AppendMenuW(popup, MF_POPUP, reinterpret_cast<UINT_PTR>(inner), L"&More");
            const UINT mode = modes.front();
            // Taken out before tracking starts, so a click handled while the menu is up could not
            // use the same mode twice.
            modes.erase(modes.begin());
            // With TPM_RETURNCMD the result is the id chosen, or 0 for none. Without it the result
            // just tells success, and the choice reaches the window as a command.
            results.push_back(TrackPopupMenu(popup, mode, 0, 0, 0, m_hWnd, nullptr));
            DestroyMenu(popup);
        }
        return SettingsDialog::OnCommand(wParam, lParam);
    }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // The low word is the position of the pop-up in its parent menu, so "&More", the third
        // item, gives 2.
        if (message == WM_INITMENUPOPUP) opened.push_back(LOWORD(lParam));
        return SettingsDialog::WindowProc(message, wParam, lParam);
    }

    SIZE clientSize{};
    RECT barClient{};
    std::vector<UINT> modes;
    // What TrackPopupMenu returned, in the order of the clicks.
    std::vector<BOOL> results;
    std::vector<UINT> commands;
    std::vector<int> opened; // positions of the pop-ups opened
};

} // namespace

// Takes pictures of the dialog by ".", of the bar by id and of the dialog by caption, then reads
// the files back and compares single pixels. Three further lines must fail without ending the
// dialog.
TEST_F(DialogLinesTest, SnapWritesWhatADialogShowsAndFailsForBadTargetsAndPaths)
{
    const std::string whole = TempPng("dialog"), bar = TempPng("bar"), byCaption = TempPng("caption");
    // The failures below begin with a line's place in this list: the fourth names no window, the
    // fifth a folder that does not exist, and the sixth gives no file. The last line cancels the
    // dialog, so DoModal returns.
    for (const std::wstring& line :
         {L"snap . " + Wide(whole), L"snap 1665 " + Wide(bar), L"snap \"Relief Settings\" " + Wide(byCaption),
          Wide("snap 4242 " + bar), Wide("snap . /nonexistent-folder/x.png"), std::wstring(L"snap ."),
          std::wstring(L"click 2")})
        lines.Add(line);
    PictureDialog dialog;
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    ASSERT_EQ(lines.failures.size(), 3u);
    EXPECT_EQ(lines.failures[0], L"4: snap: no window 4242");
    EXPECT_EQ(lines.failures[1].rfind(L"5: snap: the picture could not be written", 0), 0u) << lines.failures[1];
    EXPECT_EQ(lines.failures[2].rfind(L"6: snap: usage", 0), 0u) << lines.failures[2];

    Png png;
    ASSERT_TRUE(ReadPng(whole, &png));
    EXPECT_EQ(png.width, dialog.clientSize.cx);
    EXPECT_EQ(png.height, dialog.clientSize.cy);
    const RECT& b = dialog.barClient;
    // The first pixel of the unfilled part: the bar is half full, and the division rounds down for
    // an odd width.
    const int half = b.left + (b.right - b.left) / 2;
    // The bar's colours with their top bytes ignored, at the bar's place; the dialog's face around it.
    for (int y : {static_cast<int>(b.top), static_cast<int>(b.bottom) - 1}) {
        // A COLORREF keeps red in its lowest byte, so 0x330000FF is plain red once the top byte is
        // dropped. The checks at half - 1 and half pin the edge between the colours to the pixel.
        EXPECT_EQ(png.At(b.left, y), Rgb(RGB(255, 0, 0)));
        EXPECT_EQ(png.At(half - 1, y), Rgb(RGB(255, 0, 0)));
        EXPECT_EQ(png.At(half, y), Rgb(RGB(0, 255, 0)));
        EXPECT_EQ(png.At(b.right - 1, y), Rgb(RGB(0, 255, 0)));
    }
    // The points lie outside the one-pixel border. On the left and top that means two pixels away;
    // right and bottom are exclusive, so right is the border itself and right + 1 is past it.
    for (auto [x, y] : {std::pair<int, int>{0, 0}, {b.left - 2, b.top}, {half, b.top - 2}, {b.right + 1, b.bottom}})
        EXPECT_EQ(png.At(x, y), Rgb(GetSysColor(COLOR_BTNFACE))) << x << ", " << y;

    Png own, again;
    ASSERT_TRUE(ReadPng(bar, &own));
    // The bar's own picture covers its inside without the border, so its first and last pixels
    // already show the two colours.
    EXPECT_EQ(own.width, b.right - b.left);
    EXPECT_EQ(own.height, b.bottom - b.top);
    EXPECT_EQ(own.At(0, 0), Rgb(RGB(255, 0, 0)));
    EXPECT_EQ(own.At(own.width - 1, own.height - 1), Rgb(RGB(0, 255, 0)));
    ASSERT_TRUE(ReadPng(byCaption, &again));
    // Equal pixels show that "." and the caption reached the same window.
    EXPECT_EQ(again.rgb, png.rgb) << "by caption: the same dialog";
    for (const std::string& file : {whole, bar, byCaption}) std::remove(file.c_str());
}

TEST_F(DialogLinesTest, ATrackedPopUpTakesTheNextMenuLineInBothModes)
{
    // A click opens the pop-up, and the line after it is what the menu takes while it is tracked.
    // The places in this list are the numbers that begin the failures: "menu Grey" is the sixth
    // line.
    Add({L"click 1318", L"menu Cut",       // returned
         L"click 1318", L"menu \"&Deep\"", // posted, from the inner pop-up
         L"click 1318", L"menu Grey",      // disabled: taken, fails, nothing chosen
         L"click 1318", L"menu Nothing",   // no such item
         L"click 1318", L"menu More",      // a pop-up is no item
         L"click 1318",                    // no menu line next: nothing, line left
         L"click 2"});
    PictureDialog dialog;
    // One mode per click, six in all. The second and fourth are 0, where the command is sent to
    // the window instead of returned.
    dialog.modes = {TPM_RETURNCMD, 0, TPM_RETURNCMD, 0, TPM_RETURNCMD, TPM_RETURNCMD};
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    // In order: the id of "Cut", success in the sending mode, 0 for the disabled item, FALSE for
    // the unknown one, 0 for "More", and 0 for the last click, whose next line is no menu line.
    EXPECT_EQ(dialog.results, (std::vector<BOOL>{static_cast<BOOL>(idCut), TRUE, 0, FALSE, 0, 0}));
    EXPECT_EQ(dialog.commands, (std::vector<UINT>{idDeep})) << "only the posted mode sends the command";
    ASSERT_EQ(lines.failures.size(), 3u);
    EXPECT_EQ(lines.failures[0], L"6: menu: menu item \"Grey\" is disabled");
    EXPECT_EQ(lines.failures[1], L"8: menu: the pop-up menu has no item \"Nothing\"");
    EXPECT_EQ(lines.failures[2], L"10: menu: the pop-up menu has no item \"More\"");
    // Each tracked pop-up opened (position 0), and the inner one on the way to "Deep" (position 2).
    EXPECT_EQ(dialog.opened, (std::vector<int>{0, 0, 2, 0, 0, 0, 0}));
    // The last pop-up left "click 2" alone, and the dialog then used it to cancel.
    EXPECT_EQ(lines.Remaining(), 0);
}

TEST_F(DialogLinesTest, ATemplateGivesControlsWithTheirIdsClassesTextsAndPixelRectangles)
{
    SettingsDialog dialog;
    // Created without a modal loop, so the controls can be looked at directly and no script line
    // is needed.
    ASSERT_TRUE(dialog.CreateIndirect(&everyKindTemplate));
    struct Expected {
        int id;
        LPCWSTR className;
        LPCWSTR text;
    };
    // The two edits have no text in the template. "0.2" and "Relief" come from the members through
    // the first exchange, and "Millimetres" is the entry that index 0 selects.
    const Expected expected[] = {
        {IDOK, WC_BUTTON, L"&OK"},         {idInvert, WC_BUTTON, L"Invert"}, {idFilterOn, WC_BUTTON, L"Filter On"},
        {idHeight, WC_EDIT, L"0.2"},       {idName, WC_EDIT, L"Relief"},     {idDialogUnits, WC_COMBOBOX, L"Millimetres"},
        {idShapes, WC_LISTBOX, L""},       {idSmooth, TRACKBAR_CLASS, L""},  {idDialogSpin, UPDOWN_CLASS, L""},
        {idDialogProgress, PROGRESS_CLASS, L""}, {idDialogTabs, WC_TABCONTROL, L""},     {idHidden, WC_BUTTON, L"Hidden"},
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.id);
        CWnd* control = dialog.GetDlgItem(e.id);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->GetDlgCtrlID(), e.id);
        EXPECT_EQ(ClassOf(control->GetSafeHwnd()), e.className);
        CString text;
        control->GetWindowText(text);
        EXPECT_STREQ(text, e.text);
    }
    // Dialog units become pixels by the dialog font's base units: the edit at (70, 7) 40 x 14.
    RECT expectedRect{70, 7, 110, 21};
    MapDialogRect(dialog.GetSafeHwnd(), &expectedRect);
    CRect rect;
    // GetWindowRect answers in screen coordinates, so the rectangle has to be moved into the
    // dialog's before it can be compared.
    dialog.GetDlgItem(idHeight)->GetWindowRect(&rect);
    dialog.ScreenToClient(&rect);
    EXPECT_EQ(rect, CRect(expectedRect));
    // Unscaled units would give exactly 40, so this shows that a conversion took place.
    EXPECT_GT(rect.Width(), 40);
    EXPECT_TRUE(dialog.initialised);
    dialog.DestroyWindow();
}

TEST_F(DialogLinesTest, AnsweredLinesGiveOkWithEveryValueExchanged)
{
    // The lines change the seven exchanged members from their start values, so one that was not
    // read back would show. "click 1" presses OK, whose id is 1.
    Add({L"set 1015 12.5", L"set 1016 \"Big Relief\"", L"check 1318", L"check 6043", L"choose 1001 Inches",
         L"choose 1147 2", L"slide 1676 7", L"click 1"});
    SettingsDialog dialog;
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_TRUE(lines.failures.empty());
    EXPECT_EQ(lines.Remaining(), 0);
    EXPECT_DOUBLE_EQ(dialog.height, 12.5);
    EXPECT_STREQ(dialog.name, L"Big Relief");
    EXPECT_EQ(dialog.invert, 1);
    // "Filter On" is the second button of its group, hence 1 and not its id.
    EXPECT_EQ(dialog.filter, 1);
    EXPECT_EQ(dialog.units, 1);
    EXPECT_EQ(dialog.shape, 2);
    EXPECT_EQ(dialog.smooth, 7);
    EXPECT_EQ(dialog.exchanges, 2); // written once at the start, read once by OK
    // The window is gone, yet the members can still be read; they were filled while it was open.
    EXPECT_EQ(dialog.GetSafeHwnd(), nullptr);
}

TEST_F(DialogLinesTest, ANonNumberInADoubleEditShowsTheMessageKeepsTheValueAndStaysOpen)
{
    // The first click is OK, which the text "tall" must stop. The second is Cancel, id 2, which
    // needs the dialog still open.
    Add({L"set 1015 tall", L"click 1", L"click 2"});
    SettingsDialog dialog;
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    ASSERT_EQ(lines.printed.size(), 1u);
    EXPECT_EQ(lines.printed[0], L"message: Enter a number.");
    EXPECT_DOUBLE_EQ(dialog.height, 0.2);
    EXPECT_TRUE(lines.failures.empty());
    EXPECT_EQ(lines.Remaining(), 0); // the dialog stayed open for the Cancel after the refused OK
}

TEST_F(DialogLinesTest, AValueOutOfRangeIsRefusedWithTheRangeInTheMessage)
{
    // 2000 lies above the limit of 1000, so the first OK is refused. 5 lies inside, so the second
    // one closes the dialog, and a single message is printed.
    Add({L"set 1015 2000", L"click 1", L"set 1015 5", L"click 1"});
    SettingsDialog dialog;
    EXPECT_EQ(dialog.DoModal(), IDOK);
    ASSERT_EQ(lines.printed.size(), 1u);
    // The limits 0.0 and 1000.0 appear in the message without decimals.
    EXPECT_EQ(lines.printed[0], L"message: Enter a number between 0 and 1000.");
    EXPECT_DOUBLE_EQ(dialog.height, 5.0);
}

TEST_F(DialogLinesTest, WithoutAnAnswerTheQuietLimitCancelsAndReportsIt)
{
    // No line is queued, so nothing answers the dialog and DoModal returns just because the limit
    // cancels it.
    SettingsDialog dialog;
    dialog.height = 3.0;
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    ASSERT_EQ(lines.failures.size(), 1u);
    EXPECT_NE(lines.failures[0].find(L"quiet limit"), std::wstring::npos);
    EXPECT_NE(lines.failures[0].find(L"Relief Settings"), std::wstring::npos);
    EXPECT_DOUBLE_EQ(dialog.height, 3.0);
}

TEST_F(DialogLinesTest, HiddenDisabledAndMissingControlsRefuseNamingThemselves)
{
    // In order: a hidden button, a disabled one, an id that no control has, and text for a check
    // box, which takes none. These four are used up and reported.
    Add({L"click 1500", L"click 1501", L"click 4242", L"set 1318 x", L"frobnicate 1", L"click 2"});
    SettingsDialog dialog;
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    // "frobnicate" is no dialog line: the loop leaves it to the script, and cancels at the quiet limit.
    ASSERT_EQ(lines.failures.size(), 5u);
    EXPECT_NE(lines.failures[0].find(L"Hidden"), std::wstring::npos);
    EXPECT_NE(lines.failures[0].find(L"hidden"), std::wstring::npos);
    EXPECT_NE(lines.failures[1].find(L"Disabled"), std::wstring::npos);
    EXPECT_NE(lines.failures[1].find(L"disabled"), std::wstring::npos);
    EXPECT_NE(lines.failures[2].find(L"4242"), std::wstring::npos);
    EXPECT_EQ(lines.failures[3].rfind(L"4: ", 0), 0u);
    EXPECT_NE(lines.failures[4].find(L"quiet limit"), std::wstring::npos);
    // "frobnicate 1" stays in the queue and blocks "click 2" behind it, so of the six lines two
    // are left.
    EXPECT_EQ(lines.Remaining(), 2);
}

// Covers the three ways a box can end: by a fitting answer, with no line waiting, and by an answer
// naming a button the box does not have.
TEST_F(DialogLinesTest, AMessageBoxTakesAnAnswerLineElseItsDefaultButton)
{
    Add({L"answer no"});
    EXPECT_EQ(AfxMessageBox(L"Replace the relief?", MB_YESNOCANCEL), IDNO);
    // The queue is empty by now, so the default button decides. MB_DEFBUTTON2 makes that the
    // second one, No.
    EXPECT_EQ(AfxMessageBox(L"Again?", MB_YESNO | MB_DEFBUTTON2), IDNO);
    Add({L"answer retry"});
    // A box with OK and Cancel has no Retry. The line is used up and reported, and the default
    // button OK is returned.
    EXPECT_EQ(AfxMessageBox(L"Sure?", MB_OKCANCEL), IDOK);
    // The text is printed for each box, whether a line answered it or not.
    EXPECT_EQ(lines.printed,
              (std::vector<std::wstring>{L"message: Replace the relief?", L"message: Again?", L"message: Sure?"}));
    ASSERT_EQ(lines.failures.size(), 1u);
    EXPECT_NE(lines.failures[0].find(L"retry"), std::wstring::npos);
}

TEST(DialogLineSplit, WordsQuotesEscapesAndComments)
{
    struct Case {
        LPCWSTR text;
        std::vector<std::wstring> words;
        bool ok;
    };
    // Quotes keep the blanks inside a word and let a word be empty, and a backslash keeps the
    // quote or backslash after it. A line with just a comment succeeds and gives no words, while a
    // quote left open fails.
    const Case cases[] = {
        {L"set 1015 12.5", {L"set", L"1015", L"12.5"}, true},
        {L"  click   \"&OK\"  # press it", {L"click", L"&OK"}, true},
        {L"set 1016 \"say \\\"hi\\\" \\\\ now\"", {L"set", L"1016", L"say \"hi\" \\ now"}, true},
        {L"set 1016 \"\"", {L"set", L"1016", L""}, true},
        {L"# only a comment", {}, true},
        {L"set 1016 \"open", {}, false},
    };
    for (const Case& c : cases) {
        // Identifies the row by the length of its text.
        SCOPED_TRACE(std::wstring(c.text).size());
        std::vector<std::wstring> words;
        std::wstring reason;
        EXPECT_EQ(ScriptSplitLine(c.text, &words, &reason), c.ok);
        // The words are compared just after a successful split; a failed one has to give a reason
        // instead.
        if (c.ok)
            EXPECT_EQ(words, c.words);
        else
            EXPECT_FALSE(reason.empty());
    }
}
