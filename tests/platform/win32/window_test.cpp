// The window table: handles, creation and destruction, placement, showing,
// minimising and restoring, focus.

#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "platform/win32/windows.h"
#include "window_support.h"

using win32_test::MakeRecordingWindow;
using win32_test::Pump;
using win32_test::RecordingClass;

namespace {

// Calls the windowing functions on windows of the recording class and checks three things: the
// values returned, the state read back, and the messages the windows logged. The log and the
// preset answers are static, so the fixture clears them around each test, and a test empties the
// log again just before the step it measures. Windows made through the fixture's `Make` are
// destroyed in `TearDown`; a test that calls `MakeRecordingWindow` directly destroys its window
// itself or expects none to be made.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override { RecordingClass::Clear(); }
    // Windows go first and the log last, because destroying and pumping can still record messages
    // that the next test must not find. A window the test has already destroyed may still be in
    // the list: `DestroyWindow` just returns FALSE for it.
    void TearDown() override
    {
        for (HWND window : m_made) DestroyWindow(window);
        Pump();
        RecordingClass::Clear();
    }
    HWND Make(DWORD style = WS_OVERLAPPED, HWND parent = nullptr, int id = 0)
    {
        HWND window = MakeRecordingWindow(style, parent, id);
        // Only windows without WS_CHILD are kept for `TearDown`, since a child is destroyed along
        // with its parent.
        if (!(style & WS_CHILD)) m_made.push_back(window);
        return window;
    }
    std::vector<HWND> m_made;
};

} // namespace

TEST_F(WindowTest, HandlesAreNeverReusedAndDeadHandlesAnswerNothing)
{
    std::set<HWND> seen;
    for (int i = 0; i < 50; ++i) {
        HWND window = MakeRecordingWindow();
        ASSERT_NE(window, nullptr);
        // The set keeps the handles of windows already destroyed, so `second` is false as soon as
        // one of the fifty repeats an earlier one.
        EXPECT_TRUE(seen.insert(window).second) << "handle reused";
        EXPECT_TRUE(IsWindow(window));
        EXPECT_TRUE(DestroyWindow(window));
        EXPECT_FALSE(IsWindow(window));
    }
    HWND dead = *seen.begin();
    RecordingClass::Clear();
    // With 7 preset, the 0 expected from `SendMessageW` can't be an answer from the window
    // procedure.
    RecordingClass::Answer(WM_USER) = 7;
    EXPECT_EQ(SendMessageW(dead, WM_USER, 0, 0), 0);
    EXPECT_FALSE(PostMessageW(dead, WM_USER, 0, 0));
    EXPECT_FALSE(DestroyWindow(dead));
    EXPECT_FALSE(SetWindowTextW(dead, L"x"));
    RECT rect{};
    EXPECT_FALSE(GetWindowRect(dead, &rect));
    EXPECT_TRUE(RecordingClass::Log().empty());
}

TEST_F(WindowTest, AMessagePostedToAWindowThatDiesBeforeItIsTakenIsDropped)
{
    HWND window = MakeRecordingWindow();
    PostMessageW(window, WM_USER + 3, 0, 0);
    DestroyWindow(window);
    // Drops what creation and destruction recorded, so that anything in the log at the end could
    // only come from the posted message.
    RecordingClass::Clear();
    MSG msg;
    // The range WM_USER to WM_USER + 10 takes in the posted WM_USER + 3, so the message would be
    // found here if it were still queued.
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, WM_USER, WM_USER + 10, PM_REMOVE));
    EXPECT_TRUE(RecordingClass::Log().empty());
}

TEST_F(WindowTest, CreationSendsItsMessagesInOrderAndARefusalLeavesNoWindow)
{
    HWND window = Make(WS_OVERLAPPED | WS_VISIBLE);
    EXPECT_EQ(RecordingClass::MessagesOf(window),
              (std::vector<UINT>{WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW}));
    EXPECT_TRUE(IsWindowVisible(window));

    // An answer of -1 to WM_CREATE refuses the creation: the half-made window is destroyed and the
    // caller gets null.
    RecordingClass::Answer(WM_CREATE) = -1;
    // Only the log is emptied, because the answer just set has to last through the next creation.
    RecordingClass::Log().clear();
    EXPECT_EQ(MakeRecordingWindow(), nullptr);
    ASSERT_FALSE(RecordingClass::Log().empty());
    // The caller never receives the refused window's handle, so it is read from the first message
    // that window logged.
    const HWND refused = RecordingClass::Log().front().window;
    EXPECT_FALSE(IsWindow(refused));
    EXPECT_EQ(RecordingClass::MessagesOf(refused),
              (std::vector<UINT>{WM_NCCREATE, WM_CREATE, WM_DESTROY, WM_NCDESTROY}));
    EXPECT_EQ(CreateWindowExW(0, L"NoSuchClass", nullptr, 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(
        CreateWindowExW(0, RecordingClass::Name(), nullptr, WS_CHILD, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr),
        nullptr); // a child needs a parent
}

TEST_F(WindowTest, DestructionGoesParentFirstThenChildrenFirstAndTakesOwnedWindows)
{
    HWND top = MakeRecordingWindow();
    HWND child = Make(WS_CHILD, top, 5);
    HWND grandchild = Make(WS_CHILD, child, 6);
    HWND owned = MakeRecordingWindow(WS_POPUP, top);
    EXPECT_EQ(GetParent(child), top);
    EXPECT_EQ(GetParent(owned), top); // a pop-up's parent is its owner
    EXPECT_EQ(GetWindow(owned, GW_OWNER), top);
    EXPECT_EQ(GetDlgItem(top, 5), child);
    EXPECT_EQ(GetDlgCtrlID(grandchild), 6);
    EXPECT_TRUE(IsChild(top, grandchild));
    RecordingClass::Log().clear();
    EXPECT_TRUE(DestroyWindow(top));
    std::vector<std::pair<HWND, UINT>> order;
    for (const auto& seen : RecordingClass::Log())
        if (seen.message == WM_DESTROY || seen.message == WM_NCDESTROY) order.emplace_back(seen.window, seen.message);
    // The owned pop-up is gone completely before `top` hears anything. Then WM_DESTROY runs down
    // from `top` to `child` to `grandchild`, and WM_NCDESTROY comes back up in the opposite order.
    const std::vector<std::pair<HWND, UINT>> expected = {
        {owned, WM_DESTROY},      {owned, WM_NCDESTROY},      {top, WM_DESTROY},     {child, WM_DESTROY},
        {grandchild, WM_DESTROY}, {grandchild, WM_NCDESTROY}, {child, WM_NCDESTROY}, {top, WM_NCDESTROY}};
    EXPECT_EQ(order, expected);
    for (HWND window : {top, child, grandchild, owned}) EXPECT_FALSE(IsWindow(window));
}

TEST_F(WindowTest, ChildRectanglesAreKeptInTheParentsClientArea)
{
    HWND top = Make(WS_OVERLAPPED | WS_CAPTION);
    // The distance from the window's corner to its client area's corner: one frame width across,
    // one frame height plus the caption down.
    const POINT frame = {GetSystemMetrics(SM_CXDLGFRAME),
                         GetSystemMetrics(SM_CYDLGFRAME) + GetSystemMetrics(SM_CYCAPTION)};
    RECT rect{};
    ASSERT_TRUE(GetWindowRect(top, &rect));
    EXPECT_EQ(rect.left, 10);
    EXPECT_EQ(rect.top, 20);
    EXPECT_EQ(rect.right, 310);
    ASSERT_TRUE(GetClientRect(top, &rect));
    EXPECT_EQ(rect.right, 300 - 2 * GetSystemMetrics(SM_CXDLGFRAME));
    EXPECT_EQ(rect.bottom, 200 - GetSystemMetrics(SM_CYCAPTION) - 2 * GetSystemMetrics(SM_CYDLGFRAME));
    HWND child = CreateWindowExW(0, RecordingClass::Name(), nullptr, WS_CHILD, 5, 7, 40, 30, top,
                                 reinterpret_cast<HMENU>(1), nullptr, nullptr);
    ASSERT_TRUE(GetWindowRect(child, &rect));
    EXPECT_EQ(rect.left, 10 + frame.x + 5);
    EXPECT_EQ(rect.top, 20 + frame.y + 7);
    POINT point{0, 0};
    ClientToScreen(child, &point);
    EXPECT_EQ(point.x, rect.left);
    // Mapping from the screen (null) to the client area of `top` undoes the step above, giving
    // back the 5 and 7 the child was created with.
    MapWindowPoints(nullptr, top, &point, 1);
    EXPECT_EQ(point.x, 5);
    EXPECT_EQ(point.y, 7);
    RecordingClass::Log().clear();
    // Position and size both change, so one WM_MOVE and one WM_SIZE are due, the latter with width
    // 50 in the low word and height 60 in the high word.
    ASSERT_TRUE(SetWindowPos(child, nullptr, 1, 2, 50, 60, SWP_NOZORDER));
    const auto sizes = RecordingClass::Of(child, WM_SIZE);
    ASSERT_EQ(sizes.size(), 1u);
    EXPECT_EQ(sizes[0].lParam, MAKELPARAM(50, 60));
    ASSERT_EQ(RecordingClass::Of(child, WM_MOVE).size(), 1u);
    RecordingClass::Log().clear();
    MoveWindow(child, 1, 2, 50, 60, TRUE); // no change, no message
    EXPECT_TRUE(RecordingClass::Of(child, WM_SIZE).empty());
}

TEST_F(WindowTest, MinimiseAndRestoreSendWmSizeBeforeShowWindowReturns)
{
    HWND top = Make(WS_OVERLAPPED | WS_VISIBLE);
    RECT before{};
    GetWindowRect(top, &before);
    RecordingClass::Log().clear();
    ShowWindow(top, SW_MINIMIZE);
    auto sizes = RecordingClass::Of(top, WM_SIZE);
    ASSERT_EQ(sizes.size(), 1u);
    EXPECT_EQ(sizes[0].wParam, SIZE_MINIMIZED);
    EXPECT_TRUE(IsIconic(top));
    RECT client{};
    GetClientRect(top, &client);
    EXPECT_EQ(client.right, 0);
    ShowWindow(top, SW_MINIMIZE); // already minimised: nothing more
    EXPECT_EQ(RecordingClass::Of(top, WM_SIZE).size(), 1u);
    ShowWindow(top, SW_RESTORE);
    sizes = RecordingClass::Of(top, WM_SIZE);
    // The log was not cleared after minimising, so the restore's WM_SIZE is the second entry.
    ASSERT_EQ(sizes.size(), 2u);
    EXPECT_EQ(sizes[1].wParam, SIZE_RESTORED);
    EXPECT_EQ(sizes[1].lParam, MAKELPARAM(300, 200));
    EXPECT_FALSE(IsIconic(top));
    RECT after{};
    GetWindowRect(top, &after);
    EXPECT_EQ(after.left, before.left);
    EXPECT_EQ(after.bottom, before.bottom);

    // From another thread the owner thread does it, still before ShowWindow returns there.
    RecordingClass::Log().clear();
    std::thread other([top] { ShowWindow(top, SW_MINIMIZE); });
    // This thread has to keep peeking: the other one stays inside `ShowWindow` until the owner has
    // done the work, so joining straight away would leave both waiting.
    while (RecordingClass::Of(top, WM_SIZE).empty()) {
        MSG msg;
        PeekMessageW(&msg, nullptr, WM_USER, WM_USER, PM_NOREMOVE); // carries out what was sent
    }
    other.join();
    EXPECT_TRUE(IsIconic(top));
    EXPECT_EQ(RecordingClass::Of(top, WM_SIZE)[0].wParam, SIZE_MINIMIZED);
}

TEST_F(WindowTest, HidingShowingAndEnablingTellTheWindow)
{
    HWND top = Make();
    HWND child = Make(WS_CHILD | WS_VISIBLE, top, 3);
    EXPECT_FALSE(IsWindowVisible(child)); // its parent is hidden
    // `ShowWindow` returns whether the window was visible before: FALSE for this first show, TRUE
    // for the hide below.
    EXPECT_FALSE(ShowWindow(top, SW_SHOW));
    EXPECT_TRUE(IsWindowVisible(child));
    EXPECT_TRUE(ShowWindow(top, SW_HIDE));
    EXPECT_EQ(RecordingClass::Of(top, WM_SHOWWINDOW).size(), 2u);
    // `EnableWindow` returns whether the window was disabled before, hence FALSE here and TRUE
    // when it is enabled again.
    EXPECT_FALSE(EnableWindow(child, FALSE));
    EXPECT_FALSE(IsWindowEnabled(child));
    EXPECT_TRUE(EnableWindow(child, TRUE));
    const auto enables = RecordingClass::Of(child, WM_ENABLE);
    ASSERT_EQ(enables.size(), 2u);
    EXPECT_EQ(enables[0].wParam, static_cast<WPARAM>(FALSE));
}

TEST_F(WindowTest, FocusMovesWithKillAndSetFocus)
{
    HWND top = Make(WS_OVERLAPPED | WS_VISIBLE);
    HWND a = Make(WS_CHILD | WS_VISIBLE, top, 1);
    HWND b = Make(WS_CHILD | WS_VISIBLE, top, 2);
    SetFocus(a);
    RecordingClass::Log().clear();
    EXPECT_EQ(SetFocus(b), a);
    EXPECT_EQ(GetFocus(), b);
    ASSERT_EQ(RecordingClass::Of(a, WM_KILLFOCUS).size(), 1u);
    // WM_KILLFOCUS carries the window that gains the focus in wParam.
    EXPECT_EQ(RecordingClass::Of(a, WM_KILLFOCUS)[0].wParam, reinterpret_cast<WPARAM>(b));
    ASSERT_EQ(RecordingClass::Of(b, WM_SETFOCUS).size(), 1u);
    EXPECT_EQ(GetActiveWindow(), top);
    DestroyWindow(b); // the focus leaves a dying window
    EXPECT_EQ(GetFocus(), nullptr);
    std::thread other([a] { EXPECT_EQ(SetFocus(a), nullptr); }); // not from another thread
    other.join();
}

TEST_F(WindowTest, TextStylesAndValuesReadBack)
{
    HWND top = Make();
    EXPECT_TRUE(SetWindowTextW(top, L"Relief"));
    wchar_t buffer[4];
    // The size of 4 counts the terminator, so three characters of "Relief" fit; the length asked
    // for below is still the full 6.
    EXPECT_EQ(GetWindowTextW(top, buffer, 4), 3);
    EXPECT_STREQ(buffer, L"Rel");
    EXPECT_EQ(GetWindowTextLengthW(top), 6);
    SetWindowLongPtrW(top, GWLP_USERDATA, 99);
    EXPECT_EQ(GetWindowLongPtrW(top, GWLP_USERDATA), 99);
    const LONG style = GetWindowLongW(top, GWL_STYLE);
    SetWindowLongW(top, GWL_STYLE, style | WS_DISABLED);
    EXPECT_FALSE(IsWindowEnabled(top));
    wchar_t name[40];
    EXPECT_GT(GetClassNameW(top, name, 40), 0);
    EXPECT_STREQ(name, RecordingClass::Name());
    // Another thread reads the text as kept, without a message.
    std::wstring seen;
    std::thread other([&] {
        wchar_t text[16];
        GetWindowTextW(top, text, 16);
        seen = text;
    });
    // This thread takes no messages while it joins, so a read that had to send one here would
    // never finish. The join also makes `seen` ready to compare.
    other.join();
    EXPECT_EQ(seen, L"Relief");
}

TEST_F(WindowTest, PaintComesWhenNothingIsPostedAndOnlyUntilValidated)
{
    HWND top = Make(WS_OVERLAPPED | WS_VISIBLE);
    // Takes the paint left over from showing the window, so that the log below holds only what the
    // test asks for.
    Pump();
    RecordingClass::Log().clear();
    InvalidateRect(top, nullptr, TRUE);
    // Posted after the invalidation yet expected first, since WM_PAINT is produced only once no
    // posted message is waiting.
    PostMessageW(top, WM_USER, 0, 0);
    Pump();
    // The default procedure paints as BeginPaint does: the pending erase first.
    EXPECT_EQ(RecordingClass::MessagesOf(top), (std::vector<UINT>{WM_USER, WM_PAINT, WM_ERASEBKGND}));
    EXPECT_EQ(Pump(), 0); // the default procedure validated it
    RecordingClass::Log().clear();
    InvalidateRect(top, nullptr, FALSE);
    Pump();
    EXPECT_EQ(RecordingClass::MessagesOf(top), (std::vector<UINT>{WM_PAINT})) << "no erase was asked for";
}
