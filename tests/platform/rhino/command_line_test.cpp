// The host's command line as a person types into it: the line is edited as an
// edit box is (selection, Ctrl+A, undo, no letter from a control key), Enter
// hands it over as a script line, Escape clears it (or, while a getter waits,
// cancels it, wherever in the host it is pressed), and keys sent to the
// window itself (the main frame passes its keys on) reach the line.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/mfc/afxwin.h"
#include "platform/rhino/CRhinoCommandWindow.h"

namespace {

// Posts the keys (each with its modifiers held) to the focus and takes them through translation.
void Press(std::initializer_list<std::vector<int>> strokes)
{
    for (const std::vector<int>& keys : strokes) {
        HWND focus = GetFocus();
        for (int key : keys) PostMessageW(focus, WM_KEYDOWN, static_cast<WPARAM>(key), 1);
        for (auto it = keys.rbegin(); it != keys.rend(); ++it)
            PostMessageW(focus, WM_KEYUP, static_cast<WPARAM>(*it), 0xC0000001);
    }
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

// Types lower-case letters, digits and spaces.
void Type(const std::string& text)
{
    for (char c : text) Press({{c == ' ' ? VK_SPACE : std::toupper(static_cast<unsigned char>(c))}});
}

class CommandLine : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_parent = CreateWindowExW(0, WC_DIALOG, L"frame", WS_POPUP | WS_VISIBLE, 0, 0, 600, 120, nullptr, nullptr,
                                   nullptr, nullptr);
        ASSERT_NE(m_parent, nullptr);
        ASSERT_TRUE(line.Create(m_parent));
        MoveWindow(line.Window(), 0, 0, 600, CRhinoCommandWindow::PreferredHeight(), TRUE);
        SetFocus(line.Window());
    }
    void TearDown() override { DestroyWindow(m_parent); }

    CRhinoCommandWindow line;
    HWND m_parent = nullptr;
};

} // namespace

TEST_F(CommandLine, TheLineIsEditedAsAnEditBoxAndEnterHandsItOver)
{
    EXPECT_EQ(GetFocus(), line.Edit()) << "the window passes the keyboard to its line";
    Type("circle 0 0 0 5");
    EXPECT_EQ(line.Typed(), L"circle 0 0 0 5");
    // Shift+Home, then a letter: the letter replaces the line; Ctrl+Z brings it back; Ctrl with a key types none.
    Press({{VK_SHIFT, VK_HOME}});
    Type("x");
    EXPECT_EQ(line.Typed(), L"x");
    Press({{VK_CONTROL, 'Z'}, {VK_CONTROL, 'Q'}});
    EXPECT_EQ(line.Typed(), L"circle 0 0 0 5");
    // Ctrl+A, then a new line over it.
    Press({{VK_CONTROL, 'A'}});
    Type("list");
    EXPECT_EQ(line.Typed(), L"list");
    Press({{VK_RETURN}});
    EXPECT_EQ(line.Typed(), L"");
    ScriptLine taken;
    ASSERT_TRUE(line.PeekLine(&taken));
    EXPECT_EQ(taken.words, std::vector<std::wstring>{L"list"});
    line.TakeLine();
    ASSERT_FALSE(line.History().empty());
    EXPECT_EQ(line.History().back(), L"Command: list");
    // Escape with nothing waiting for an answer clears the line; an empty line hands over nothing.
    Type("zoom");
    Press({{VK_ESCAPE}, {VK_RETURN}});
    EXPECT_EQ(line.Typed(), L"");
    EXPECT_FALSE(line.PeekLine(&taken));
}

TEST_F(CommandLine, KeysSentToTheWindowReachTheLine)
{
    SetFocus(nullptr);
    for (wchar_t c : std::wstring(L"echo")) SendMessageW(line.Window(), WM_CHAR, c, 1);
    EXPECT_EQ(line.Typed(), L"echo");
    SendMessageW(line.Window(), WM_KEYDOWN, VK_RETURN, 1);
    ScriptLine taken;
    ASSERT_TRUE(line.PeekLine(&taken));
    EXPECT_EQ(taken.words, std::vector<std::wstring>{L"echo"});
}

// Escape pressed in another window of the host (an edit beside the line, with the keyboard) while a getter waits for
// its answer cancels the getter, as Escape in the line does; with no getter waiting it is that window's. A line typed
// after it (x, Return) comes second, or first when the Escape was not taken.
TEST_F(CommandLine, EscapeAnywhereInTheHostCancelsAWaitingGetter)
{
    HWND other = CreateWindowExW(0, WC_EDIT, L"", WS_CHILD | WS_VISIBLE, 0, 90, 200, 20, m_parent, nullptr, nullptr,
                                 nullptr);
    ASSERT_NE(other, nullptr);
    const struct {
        const char* what;
        std::vector<std::wstring> verbs; // what the waiter takes
        std::vector<std::wstring> first; // the first line handed over
    } cases[] = {
        {"a pick waits", {L"pick", L"cancel", L"!"}, {L"cancel"}},
        {"a point waits", {L"point", L"cancel", L"!"}, {L"cancel"}},
        {"no getter waits", {}, {L"x"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (ScriptLine left; line.PeekLine(&left);) line.TakeLine();
        SetFocus(other);
        PostMessageW(other, WM_KEYDOWN, VK_ESCAPE, 1);
        PostMessageW(line.Edit(), WM_CHAR, L'x', 1);
        PostMessageW(line.Edit(), WM_KEYDOWN, VK_RETURN, 1);
        ScriptLine waited;
        line.WaitLine(&waited, c.verbs);
        ScriptLine first;
        ASSERT_TRUE(line.PeekLine(&first));
        EXPECT_EQ(first.words, c.first);
    }
}
