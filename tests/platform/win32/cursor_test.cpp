// Cursors: loading the system's and a module's, the current cursor, and WM_SETCURSOR as a moving mouse sends
// it and as the default procedure answers it.

#include <gtest/gtest.h>

#include "platform/win32/windows.h"
#include "window_support.h"

namespace {

using win32_test::RecordingClass;

const char* const squareRows[] = {"###", "#.#", "###"};
const ResourceCursor cursors[] = {{77, 3, 3, 1, 1, squareRows}};
const ResourceString noStrings[] = {{1, L"one"}};
const ResourceModule cursorModule{noStrings, 1, nullptr, 0, nullptr, 0, nullptr, 0, cursors, 1};

TEST(Cursors, LoadFromTheSystemAndFromModules)
{
    const HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
    ASSERT_NE(arrow, nullptr);
    EXPECT_EQ(LoadCursorW(nullptr, IDC_ARROW), arrow); // the same handle each time
    EXPECT_NE(LoadCursorW(nullptr, IDC_IBEAM), arrow);
    EXPECT_EQ(CursorId(arrow), 32512u);
    EXPECT_EQ(LoadCursorW(nullptr, MAKEINTRESOURCEW(77)), nullptr); // not a system cursor
    EXPECT_EQ(LoadCursorW(nullptr, L"arrow"), nullptr);            // names are not ids

    const HCURSOR square = LoadCursorW(&cursorModule, MAKEINTRESOURCEW(77));
    ASSERT_NE(square, nullptr);
    EXPECT_EQ(LoadCursorW(&cursorModule, MAKEINTRESOURCEW(77)), square);
    EXPECT_EQ(LoadCursorW(&cursorModule, MAKEINTRESOURCEW(78)), nullptr);
    EXPECT_EQ(LoadCursorW(&cursorModule, IDC_ARROW), nullptr); // a module has only its own
    int width = 0, height = 0;
    POINT hot{};
    const char* const* rows = nullptr;
    ASSERT_TRUE(CursorPicture(square, &width, &height, &hot, &rows));
    EXPECT_EQ(width, 3);
    EXPECT_EQ(height, 3);
    EXPECT_EQ(hot.x, 1);
    EXPECT_EQ(rows, squareRows);
    EXPECT_FALSE(CursorPicture(nullptr, &width, &height, &hot, &rows));
    EXPECT_FALSE(CursorPicture(reinterpret_cast<HCURSOR>(&width), &width, &height, &hot, &rows));
    EXPECT_EQ(CursorId(reinterpret_cast<HCURSOR>(&width)), 0u);

    const HCURSOR before = SetCursor(square);
    EXPECT_EQ(GetCursor(), square);
    EXPECT_EQ(SetCursor(arrow), square);
    EXPECT_EQ(GetCursor(), arrow);
    SetCursor(before);
}

TEST(Cursors, AMouseMoveAsksTheWindowUnderItUnlessCaptured)
{
    RecordingClass::Clear();
    const HWND window = win32_test::MakeRecordingWindow(WS_POPUP | WS_VISIBLE);
    ASSERT_NE(window, nullptr);
    PostMessageW(window, WM_MOUSEMOVE, 0, MAKELPARAM(5, 6));
    win32_test::Pump();
    auto asked = RecordingClass::Of(window, WM_SETCURSOR);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].wParam, reinterpret_cast<WPARAM>(window));
    EXPECT_EQ(LOWORD(static_cast<DWORD_PTR>(asked[0].lParam)), HTCLIENT);
    EXPECT_EQ(HIWORD(static_cast<DWORD_PTR>(asked[0].lParam)), WM_MOUSEMOVE);
    // Before the move itself.
    const std::vector<UINT> order = RecordingClass::MessagesOf(window);
    std::vector<UINT> mouse;
    for (UINT m : order)
        if (m == WM_SETCURSOR || m == WM_MOUSEMOVE) mouse.push_back(m);
    EXPECT_EQ(mouse, (std::vector<UINT>{WM_SETCURSOR, WM_MOUSEMOVE}));

    // A press is no move, and while a window holds the capture nobody is asked.
    RecordingClass::Clear();
    PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 6));
    SetCapture(window);
    PostMessageW(window, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(7, 6));
    win32_test::Pump();
    EXPECT_TRUE(RecordingClass::Of(window, WM_SETCURSOR).empty());
    EXPECT_EQ(RecordingClass::Of(window, WM_MOUSEMOVE).size(), 1u);
    ReleaseCapture();
    DestroyWindow(window);
}

TEST(Cursors, TheDefaultAnswerOffersTheParentThenShowsTheClassCursor)
{
    RecordingClass::Clear();
    const HWND parent = win32_test::MakeRecordingWindow(WS_POPUP | WS_VISIBLE);
    const HWND child = CreateWindowExW(0, WC_STATIC, L"label", WS_CHILD | WS_VISIBLE, 0, 0, 50, 20, parent,
                                       reinterpret_cast<HMENU>(5), nullptr, nullptr);
    const HWND edit = CreateWindowExW(0, WC_EDIT, L"", WS_CHILD | WS_VISIBLE, 0, 30, 50, 20, parent,
                                      reinterpret_cast<HMENU>(6), nullptr, nullptr);
    ASSERT_NE(child, nullptr);
    const HCURSOR previous = GetCursor();
    const HCURSOR other = LoadCursorW(nullptr, IDC_WAIT);
    const struct {
        HWND window;
        LRESULT parentAnswer;
        int hitTest;
        LRESULT expected;
        HCURSOR cursor;
    } cases[] = {
        {child, TRUE, HTCLIENT, TRUE, other},                     // the parent chose: nothing else happens
        {child, FALSE, HTCLIENT, FALSE, LoadCursorW(nullptr, IDC_ARROW)}, // the static's class: the arrow
        {edit, FALSE, HTCLIENT, FALSE, LoadCursorW(nullptr, IDC_IBEAM)},  // an edit's: the I-beam
        {child, FALSE, HTCAPTION, FALSE, other},                  // outside the client area: left alone
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hitTest);
        RecordingClass::Clear();
        RecordingClass::Answer(WM_SETCURSOR) = c.parentAnswer;
        SetCursor(other);
        const LRESULT answer =
            SendMessageW(c.window, WM_SETCURSOR, reinterpret_cast<WPARAM>(c.window), MAKELPARAM(c.hitTest, WM_MOUSEMOVE));
        EXPECT_EQ(answer, c.expected);
        EXPECT_EQ(GetCursor(), c.cursor);
        const auto offered = RecordingClass::Of(parent, WM_SETCURSOR);
        ASSERT_EQ(offered.size(), 1u);
        EXPECT_EQ(offered[0].wParam, reinterpret_cast<WPARAM>(c.window));
    }
    RecordingClass::Answer(WM_SETCURSOR) = 0;
    // Asking the edit to bring its caret into view succeeds: it always shows all its text.
    EXPECT_EQ(SendMessageW(edit, EM_SCROLLCARET, 0, 0), TRUE);
    SetCursor(previous);
    DestroyWindow(parent);
}

} // namespace
