// Editing as a person does it, with key presses and mouse messages taken
// through a loop that translates keys into characters: selection by Shift,
// the mouse and a double click, typing over the selection, the clipboard
// keys, undo; control keys that type no letter; tab controls picked by a
// click and by the keys, with the notifications their parent relies on.

#include <gtest/gtest.h>

#include <cwctype>
#include <sstream>
#include <string>
#include <vector>

#include "picture_support.h"
#include "platform/win32/clipboard.h"
#include "platform/win32/windows.h"
#include "window_support.h"

using win32_test::Bgr;
using win32_test::ClientShot;
using win32_test::FromColour;
using win32_test::NotificationLog;
using win32_test::Pump;
using win32_test::WindowText;

namespace {

// The virtual key of a key's name ("Home", "Left", "a", "Tab", ...); 0 for none.
int KeyOf(const std::string& name)
{
    static const std::pair<const char*, int> named[] = {
        {"Home", VK_HOME},     {"End", VK_END},   {"Left", VK_LEFT},     {"Right", VK_RIGHT},
        {"Up", VK_UP},         {"Down", VK_DOWN}, {"Delete", VK_DELETE}, {"Back", VK_BACK},
        {"Insert", VK_INSERT}, {"Tab", VK_TAB},   {"Return", VK_RETURN}, {"Space", VK_SPACE},
    };
    for (const auto& [text, key] : named)
        if (name == text) return key;
    if (name.size() == 1 && std::isalnum(static_cast<unsigned char>(name[0])))
        return std::toupper(static_cast<unsigned char>(name[0]));
    return 0;
}

// Posts the strokes to the window and pumps them through translation: each word of `strokes` is a key with
// its modifiers ("Shift+Home", "Ctrl+Shift+Left"), or "'text'" typed character by character (capitals with
// Shift).
void Press(HWND window, const std::string& strokes)
{
    std::istringstream words(strokes);
    for (std::string word; words >> word;) {
        std::vector<int> keys;
        if (word.size() >= 2 && word.front() == '\'' && word.back() == '\'') {
            for (char c : word.substr(1, word.size() - 2)) {
                const bool capital = std::isupper(static_cast<unsigned char>(c)) != 0;
                if (capital) PostMessageW(window, WM_KEYDOWN, VK_SHIFT, 1);
                const int key = c == ' ' ? VK_SPACE : std::toupper(static_cast<unsigned char>(c));
                PostMessageW(window, WM_KEYDOWN, static_cast<WPARAM>(key), 1);
                PostMessageW(window, WM_KEYUP, static_cast<WPARAM>(key), 0xC0000001);
                if (capital) PostMessageW(window, WM_KEYUP, VK_SHIFT, 0xC0000001);
            }
            continue;
        }
        std::size_t start = 0;
        for (std::size_t plus; (plus = word.find('+', start)) != std::string::npos; start = plus + 1) {
            const std::string modifier = word.substr(start, plus - start);
            keys.push_back(modifier == "Shift" ? VK_SHIFT : modifier == "Ctrl" ? VK_CONTROL : 0);
        }
        keys.push_back(KeyOf(word.substr(start)));
        for (int key : keys) ASSERT_NE(key, 0) << word;
        for (int key : keys) PostMessageW(window, WM_KEYDOWN, static_cast<WPARAM>(key), 1);
        for (auto it = keys.rbegin(); it != keys.rend(); ++it)
            PostMessageW(window, WM_KEYUP, static_cast<WPARAM>(*it), 0xC0000001);
    }
    Pump();
}

LPARAM Point(int x, int y) { return MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)); }

class Editing : public win32_test::NotifyingParentTest {
protected:
    HWND Edit(const wchar_t* text, DWORD style = ES_AUTOHSCROLL)
    {
        HWND edit = CreateWindowExW(WS_EX_CLIENTEDGE, WC_EDIT, nullptr, style | WS_CHILD | WS_VISIBLE, 10, 10, 200, 22,
                                    m_parent, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(9)), nullptr, nullptr);
        SetWindowTextW(edit, text);
        SetFocus(edit);
        Pump();
        return edit;
    }
    static std::pair<DWORD, DWORD> Selection(HWND edit)
    {
        DWORD from = 0, to = 0;
        SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
        return {from, to};
    }
    // The client point of the boundary before character `index`, halfway down the line.
    static POINT At(HWND edit, int index)
    {
        const LRESULT place = SendMessageW(edit, EM_POSFROMCHAR, static_cast<WPARAM>(index), 0);
        return POINT{static_cast<SHORT>(LOWORD(place)), static_cast<SHORT>(HIWORD(place)) + 6};
    }
};

} // namespace

// Keys on "Relief Operation": what the text and the selection are after them.
TEST_F(Editing, KeysSelectTypeOverTheSelectionCopyPasteAndUndo)
{
    struct Case {
        const char* strokes;
        std::wstring text;
        DWORD from, to;
    };
    const Case cases[] = {
        {"End Shift+Home 'X'", L"X", 1, 1},
        {"Ctrl+A 'Y'", L"Y", 1, 1},
        {"Ctrl+A", L"Relief Operation", 0, 16},
        {"Home Shift+Right Shift+Right Shift+Left", L"Relief Operation", 0, 1},
        {"End Shift+Left Shift+Left Left", L"Relief Operation", 14, 14}, // Left ends the selection at its start
        {"Home Ctrl+Right Shift+End 'Job'", L"Relief Job", 10, 10},
        {"End Ctrl+Shift+Left Delete", L"Relief ", 7, 7},
        {"Home Shift+Ctrl+Right Ctrl+C End Ctrl+V", L"Relief OperationRelief ", 23, 23},
        {"Home Shift+Ctrl+Right Ctrl+X", L"Operation", 0, 0},
        {"Home Shift+Ctrl+Right Ctrl+X End Ctrl+V", L"OperationRelief ", 16, 16},
        {"Home Shift+Ctrl+Right Shift+Delete End Shift+Insert", L"OperationRelief ", 16, 16},
        {"End 'abc' Ctrl+Z", L"Relief Operation", 16, 16},           // a typed run is one change
        {"End 'abc' Ctrl+Z Ctrl+Z", L"Relief Operationabc", 19, 19}, // undoing the undo
        {"Ctrl+A Delete Ctrl+Z", L"Relief Operation", 0, 16},
        {"End Back Back Left", L"Relief Operati", 13, 13},
        // Control with a key types no letter.
        {"End Ctrl+Q Ctrl+W Ctrl+E Ctrl+1", L"Relief Operation", 16, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.strokes);
        SetClipboardText(L"");
        HWND edit = Edit(L"Relief Operation");
        Press(edit, c.strokes);
        EXPECT_EQ(WindowText(edit), c.text);
        EXPECT_EQ(Selection(edit), std::make_pair(c.from, c.to));
        DestroyWindow(edit);
    }
}

TEST_F(Editing, CopyAndPasteFollowTheEditsKind)
{
    // A password is never copied.
    SetClipboardText(L"kept");
    HWND secret = Edit(L"hidden", ES_PASSWORD);
    Press(secret, "Ctrl+A Ctrl+C Ctrl+X");
    std::wstring clipboard;
    ASSERT_TRUE(GetClipboardText(&clipboard));
    EXPECT_EQ(clipboard, L"kept");
    EXPECT_EQ(WindowText(secret), L"hidden");
    DestroyWindow(secret);

    // A read-only edit copies but changes nothing: cut, paste, typing and undo leave it.
    HWND shown = Edit(L"fixed text", ES_READONLY);
    Press(shown, "Ctrl+A Ctrl+C Ctrl+X Ctrl+V 'q' Back Ctrl+Z");
    ASSERT_TRUE(GetClipboardText(&clipboard));
    EXPECT_EQ(clipboard, L"fixed text");
    EXPECT_EQ(WindowText(shown), L"fixed text");
    DestroyWindow(shown);

    // A single-line edit takes the first line of what is pasted; a number edit refuses anything but digits.
    SetClipboardText(L"12\r\nsecond line");
    HWND line = Edit(L"");
    Press(line, "Ctrl+V");
    EXPECT_EQ(WindowText(line), L"12");
    DestroyWindow(line);
    HWND number = Edit(L"7", ES_NUMBER);
    SetClipboardText(L"4x");
    Press(number, "End Ctrl+V");
    EXPECT_EQ(WindowText(number), L"7");
    SetClipboardText(L"45");
    Press(number, "End Ctrl+V");
    EXPECT_EQ(WindowText(number), L"745");
    // Every change a person makes tells the parent.
    NotificationLog::Clear();
    Press(number, "Ctrl+Z");
    EXPECT_EQ(WindowText(number), L"7");
    EXPECT_EQ(NotificationLog::Lines(), (std::vector<std::string>{"EN_UPDATE 9", "EN_CHANGE 9"}));
    // A program's text leaves nothing to undo.
    SetWindowTextW(number, L"3");
    EXPECT_EQ(SendMessageW(number, EM_CANUNDO, 0, 0), FALSE);
    Press(number, "Ctrl+Z");
    EXPECT_EQ(WindowText(number), L"3");
    DestroyWindow(number);
}

TEST_F(Editing, TheMouseSelectsByDragByShiftClickAndAWordByDoubleClick)
{
    HWND edit = Edit(L"Relief Operation 37.5");
    // A press at "O", a drag to the end of "Operation".
    const POINT o = At(edit, 7), end = At(edit, 16);
    SendMessageW(edit, WM_LBUTTONDOWN, MK_LBUTTON, Point(o.x, o.y));
    EXPECT_EQ(GetCapture(), edit) << "the edit follows the drag";
    SendMessageW(edit, WM_MOUSEMOVE, MK_LBUTTON, Point((o.x + end.x) / 2, o.y));
    SendMessageW(edit, WM_MOUSEMOVE, MK_LBUTTON, Point(end.x, end.y));
    SendMessageW(edit, WM_LBUTTONUP, 0, Point(end.x, end.y));
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(Selection(edit), std::make_pair(DWORD{7}, DWORD{16}));
    // The selection shows in the highlight colours over the selected text, not over the rest.
    Pump();
    {
        ClientShot shot(edit);
        const Bgr highlight = FromColour(GetSysColor(COLOR_HIGHLIGHT));
        EXPECT_EQ(shot.At((o.x + end.x) / 2, o.y), highlight);
        EXPECT_NE(shot.At(At(edit, 3).x, o.y), highlight);
    }
    // A move without the button pressed selects nothing more.
    SendMessageW(edit, WM_MOUSEMOVE, 0, Point(At(edit, 2).x, o.y));
    EXPECT_EQ(Selection(edit), std::make_pair(DWORD{7}, DWORD{16}));
    // Shift with a press extends from where the selection began.
    SendMessageW(edit, WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, Point(At(edit, 3).x, o.y));
    SendMessageW(edit, WM_LBUTTONUP, MK_SHIFT, Point(At(edit, 3).x, o.y));
    EXPECT_EQ(Selection(edit), std::make_pair(DWORD{3}, DWORD{7}));
    // A double click selects the word under it, a number whole; typing replaces it.
    for (const auto& [index, from, to] : {std::tuple{2, 0, 6}, std::tuple{12, 7, 16}, std::tuple{19, 17, 21}}) {
        const POINT p = At(edit, index);
        SendMessageW(edit, WM_LBUTTONDOWN, MK_LBUTTON, Point(p.x + 1, p.y));
        SendMessageW(edit, WM_LBUTTONUP, 0, Point(p.x + 1, p.y));
        SendMessageW(edit, WM_LBUTTONDBLCLK, MK_LBUTTON, Point(p.x + 1, p.y));
        SendMessageW(edit, WM_LBUTTONUP, 0, Point(p.x + 1, p.y));
        EXPECT_EQ(Selection(edit), std::make_pair(static_cast<DWORD>(from), static_cast<DWORD>(to))) << index;
    }
    Press(edit, "'40'");
    EXPECT_EQ(WindowText(edit), L"Relief Operation 40");
    DestroyWindow(edit);
}

// With Control held a key gives its control character, as Windows gives it, or none: never the letter.
TEST(TranslateMessage, ControlWithAKeyGivesItsControlCharacterOrNone)
{
    HWND window = win32_test::MakeRecordingWindow();
    const std::pair<int, WPARAM> cases[] = {
        {'A', 0x01},      {'C', 0x03}, {'V', 0x16},        {'X', 0x18}, {'Z', 0x1A},
        {VK_OEM_4, 0x1B}, {'1', 0},    {VK_OEM_PERIOD, 0}, {VK_F1, 0},
    };
    for (const auto& [key, expected] : cases) {
        SCOPED_TRACE(key);
        win32_test::RecordingClass::Clear();
        PostMessageW(window, WM_KEYDOWN, VK_CONTROL, 1);
        PostMessageW(window, WM_KEYDOWN, static_cast<WPARAM>(key), 1);
        PostMessageW(window, WM_KEYUP, static_cast<WPARAM>(key), 0xC0000001);
        PostMessageW(window, WM_KEYUP, VK_CONTROL, 0xC0000001);
        Pump();
        const std::vector<win32_test::Seen> chars = win32_test::RecordingClass::Of(window, WM_CHAR);
        if (expected == 0) {
            EXPECT_TRUE(chars.empty());
        } else {
            ASSERT_EQ(chars.size(), 1u);
            EXPECT_EQ(chars[0].wParam, expected);
        }
    }
    // Without Control the letter comes as typed.
    win32_test::RecordingClass::Clear();
    PostMessageW(window, WM_KEYDOWN, 'A', 1);
    Pump();
    ASSERT_EQ(win32_test::RecordingClass::Of(window, WM_CHAR).size(), 1u);
    EXPECT_EQ(win32_test::RecordingClass::Of(window, WM_CHAR)[0].wParam, WPARAM{L'a'});
    DestroyWindow(window);
}

// A click on a tab, the arrows and Ctrl+Tab pick tabs as `tab` does: TCN_SELCHANGING, then TCN_SELCHANGE.
TEST_F(Editing, TabsArePickedByAClickAndByTheKeys)
{
    HWND tabs = CreateWindowExW(0, WC_TABCONTROL, nullptr, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 10, 10, 300, 100,
                                m_parent, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(12)), nullptr, nullptr);
    for (const wchar_t* caption : {L"Image Edits", L"Parameter Edits", L"Vector Edits"}) {
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = const_cast<LPWSTR>(caption);
        SendMessageW(tabs, TCM_INSERTITEMW, 99, reinterpret_cast<LPARAM>(&item));
    }
    RECT second{};
    SendMessageW(tabs, TCM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&second));
    const LPARAM onSecond = Point((second.left + second.right) / 2, (second.top + second.bottom) / 2);
    TCHITTESTINFO hit{POINT{(second.left + second.right) / 2, (second.top + second.bottom) / 2}, 0};
    EXPECT_EQ(SendMessageW(tabs, TCM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)), 1);
    EXPECT_EQ(hit.flags, TCHT_ONITEM);

    NotificationLog::Clear();
    PostMessageW(tabs, WM_LBUTTONDOWN, MK_LBUTTON, onSecond);
    PostMessageW(tabs, WM_LBUTTONUP, 0, onSecond);
    Pump();
    EXPECT_EQ(SendMessageW(tabs, TCM_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(GetFocus(), tabs) << "a click gives the tabs the keyboard";
    EXPECT_EQ(NotificationLog::Lines(), (std::vector<std::string>{"TCN_SELCHANGING 12", "TCN_SELCHANGE 12"}));

    struct Step {
        const char* strokes;
        int current;
    };
    for (const Step& step : {Step{"Right", 2}, Step{"Right", 2}, Step{"Left", 1}, Step{"Ctrl+Tab", 2},
                             Step{"Ctrl+Tab", 0}, Step{"Ctrl+Shift+Tab", 2}, Step{"Home", 0}, Step{"End", 2}}) {
        SCOPED_TRACE(step.strokes);
        Press(tabs, step.strokes);
        EXPECT_EQ(SendMessageW(tabs, TCM_GETCURSEL, 0, 0), step.current);
    }
    // A parent that answers TCN_SELCHANGING with non-zero keeps the tab; the click on the current tab sends nothing.
    NotificationLog::Clear();
    NotificationLog::NotifyAnswer(TCN_SELCHANGING) = 1;
    PostMessageW(tabs, WM_LBUTTONDOWN, MK_LBUTTON, onSecond);
    Pump();
    EXPECT_EQ(SendMessageW(tabs, TCM_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(NotificationLog::Lines(), (std::vector<std::string>{"TCN_SELCHANGING 12"}));
    NotificationLog::NotifyAnswer(TCN_SELCHANGING) = 0;
    RECT third{};
    SendMessageW(tabs, TCM_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&third));
    NotificationLog::Clear();
    PostMessageW(tabs, WM_LBUTTONDOWN, MK_LBUTTON, Point(third.left + 4, third.top + 6));
    Pump();
    EXPECT_TRUE(NotificationLog::Lines().empty());
    DestroyWindow(tabs);
}
